// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/peaksearch.h"
#include "shell/velmont.h"

#include <QPushButton>
#include <qwt_plot_marker.h>

// Toggles the peak search from a button and redraws its markers: each band window of the single
// shown difference spectrum is searched in the plot's own ordinates, and an accepted peak gets a
// vertical line labelled with its wavenumber.
int VelMont::findPeak(SpectrumId entry, int low, int high, double t) const
{
    return findPeakIn(plot.ordinatesOf(entry).data(), low, high, t);
}

void VelMont::on_pushButton_clicked()
{
    if (peaksEnabled == 1) {
        peaksEnabled = 0;
        ui.pushButton->setText(QStringLiteral("Trouver les principaux pics"));
    } else {
        peaksEnabled = 1;
        ui.pushButton->setText(QStringLiteral("* Trouver les principaux pics *"));
    }
    updatePeakMarkers();
}

void VelMont::updatePeakMarkers()
{
    // Must come before the loop: peakMarker returns null until the markers exist.
    plot.createPeakMarkers();
    // Detaching all of them first clears lines from an earlier spectrum, also when the search is
    // off.
    for (int k = 0; k < PeakWindowCount; ++k)
        plot.peakMarker(k)->detach();

    // Peaks are marked on one difference spectrum only: with two shown, nobody could tell whose
    // peaks the lines are.
    int shownDifferences = 0;
    // Only a placeholder: it is read when exactly one flag is 1, and the loop has then overwritten
    // it.
    SpectrumId difference = DiffA;
    for (SpectrumId id : {DiffA, DiffB, DiffC, DiffD}) {
        if (shownFlag(id) == 1) {
            ++shownDifferences;
            difference = id;
        }
    }
    if (peaksEnabled == 1 && shownDifferences == 1 && plot.hasData()) {
        const std::array<PeakWindow, PeakWindowCount>& windows = peakWindows();
        for (size_t k = 0; k < windows.size(); ++k) {
            const int w = findPeak(difference, windows[k].low, windows[k].high, windows[k].threshold);
            if (w == -1)
                continue;
            QwtPlotMarker* marker = plot.peakMarker(static_cast<int>(k));
            // A maximum at point 1511 gives w = 4400 - 2 * 1511 = 1378.
            marker->setXValue(w);
            marker->setLabel(QwtText(QString::number(w)));
            marker->attach(&plot);
        }
    }
    plot.replot();
}
