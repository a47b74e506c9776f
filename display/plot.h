#pragma once

#include "dataset/catalogue.h"
#include "display/peaksearch.h"

#include <qwt_plot.h>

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
    void createCurves();
    void deleteCurves();
    void createPeakMarkers();

    bool hasData() const { return ordinates[0] != nullptr; }
    double* ordinatesOf(SpectrumId id) const { return ordinates[catalogueEntry(id).storageIndex]; }
    QwtPlotCurve* curveOf(SpectrumId id) const { return curves[catalogueEntry(id).storageIndex]; }
    // Shown: the entry's curve attached (at the end of the legend if it was not) and visible.
    // Hidden: detached and invisible.
    void setCurveShown(SpectrumId id, bool shown);

    double* ordinates[SpectrumCount] = {};
    QwtPlotCurve* curves[SpectrumCount] = {};
    QwtPlotMarker* peakMarkers[PeakWindowCount] = {};
    int pointCount = 0;
    double* abscissa = nullptr;
    double yMin = 10.0;
    double yMax = -10.0;
};

} // namespace display
