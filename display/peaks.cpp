#include "display/peaksearch.h"
#include "shell/velmont.h"

// Placeholders until peak finding lands.
void VelMont::on_pushButton_clicked() {}
void VelMont::updatePeakMarkers() {}
int VelMont::findPeak(SpectrumId, int, int, double) const { return -1; }

const std::array<PeakWindow, 8>& peakWindows()
{
    static const std::array<PeakWindow, 8> windows = {};
    return windows;
}

int findPeakIn(const double*, int, int, double) { return -1; }
