#include "shell/velmont.h"

// Placeholders until the serial reception lands.
int pollSerial(void*) { return 0; }

bool VelMont::event(QEvent* e) { return QMainWindow::event(e); }

void VelMont::readSerialData() {}

void VelMont::on_pushButton_2_clicked() {}

void VelMont::startPollThread() {}

void VelMont::stopPollThread() {}
