#include "display/plot.h"

// Placeholders until the plot lands.
Plot::Plot() : QwtPlot(nullptr) {}
Plot::~Plot() = default;
void Plot::setupPlot() { pointCount = PointCount; }
void Plot::setupCanvasAndAxes() {}
void Plot::createCurves() {}
void Plot::deleteCurves() {}
void Plot::createPeakMarkers() {}
