#include "shell/velmont.h"

// Placeholders until peak finding lands.
void VelMont::on_pushButton_clicked() {}
void VelMont::updatePeakMarkers() {}
int VelMont::findPeak(SpectrumId, int, int, double) const { return -1; }
