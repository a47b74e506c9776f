// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataset/catalogue.h"
#include "display/peaksearch.h"

#include <array>
#include <qwt_interval.h>
#include <qwt_plot.h>
#include <vector>

class QwtPlotCurve;
class QwtPlotMarker;

namespace display
{

// The spectrum plot: a top-level window of its own that owns the fourteen ordinate arrays (in
// storage order), the shared abscissa, the curves that draw them without copying, and one peak
// marker per peak window.
class Plot : public QwtPlot
{
  public:
    Plot();
    ~Plot() override;

    void setupPlot();
    void setupCanvasAndAxes();
    // Builds the arrays (the abscissa 4400 - 2i, every ordinate 0) and the fourteen curves, attached
    // in storage order and hidden, when there are none.
    void createCurves();
    // Deletes the curves, then frees their arrays, when there are any. The peak markers stay.
    void deleteCurves();
    void createPeakMarkers();

    // A load's data, one call per entry: its ordinates become values, cut or padded with 0 to the
    // plot's point count, and its curve draws them from the next replot on. Nothing happens while
    // there are no curves.
    void setOrdinates(SpectrumId id, std::vector<double> values);
    // The vertical range of the data loaded last, which zooming out and rescaling come back to.
    void setVerticalRange(double low, double high);

    bool hasData() const { return curves[0] != nullptr; }
    // What the curves draw, read in place: the wavenumbers and an entry's ordinates, one value per
    // point each, empty while there are no curves.
    const std::vector<double>& wavenumbers() const { return abscissa; }
    const std::vector<double>& ordinatesOf(SpectrumId id) const
    {
        return ordinates[static_cast<size_t>(catalogueEntry(id).storageIndex)];
    }
    QwtPlotCurve* curveOf(SpectrumId id) const
    {
        return curves[static_cast<size_t>(catalogueEntry(id).storageIndex)];
    }
    // The marker of peak window k, in window order; null until createPeakMarkers.
    QwtPlotMarker* peakMarker(int k) const { return peakMarkers[static_cast<size_t>(k)]; }
    QwtInterval verticalRange() const { return QwtInterval(yMin, yMax); }
    // Shown: the entry's curve attached (at the end of the legend if it was not) and visible.
    // Hidden: detached and invisible.
    void setCurveShown(SpectrumId id, bool shown);

  private:
    std::array<std::vector<double>, SpectrumCount> ordinates;
    std::array<QwtPlotCurve*, SpectrumCount> curves{};
    std::array<QwtPlotMarker*, PeakWindowCount> peakMarkers{};
    int pointCount = 0;
    std::vector<double> abscissa;
    double yMin = 10.0;
    double yMax = -10.0;
};

} // namespace display
