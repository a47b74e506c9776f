#include "shell/velmont.h"

// Placeholder until saving lands.
void VelMont::on_pushButton_3_clicked() {}
