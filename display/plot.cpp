// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/plot.h"

#include "display/plotexport.h"
#include "display/plotstyle.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_symbol.h>

namespace
{

// The wavenumber axis: labels as plain integers ("4000", not "4,000" or "4 000"), and a label that
// would run into the one drawn before it is left out. The log scale squeezes its high end, where
// the automatic step of 500 cm-1 puts labels closer than their width.
class WavenumberScaleDraw : public QwtScaleDraw
{
  public:
    // It replaces the scale draw styled with the others, so it drops the backbone itself.
    WavenumberScaleDraw() { enableComponent(QwtAbstractScaleDraw::Backbone, false); }

    QwtText label(double value) const override { return QString::number(value, 'f', 0); }

    void draw(QPainter* painter, const QPalette& palette) const override
    {
        lastLabel = QRect();
        QwtScaleDraw::draw(painter, palette);
    }

  protected:
    void drawLabel(QPainter* painter, double value) const override
    {
        const QRect rect = boundingLabelRect(painter->font(), value);
        const int gap = painter->fontMetrics().averageCharWidth();
        if (!lastLabel.isNull() && rect.adjusted(-gap, 0, gap, 0).intersects(lastLabel))
            return;
        lastLabel = rect;
        QwtScaleDraw::drawLabel(painter, value);
    }

  private:
    mutable QRect lastLabel;
};

} // namespace

namespace display
{

Plot::Plot() : QwtPlot(nullptr) {}

Plot::~Plot()
{
    // Curves and markers are deleted here, while the plot is whole; a deleted item detaches
    // itself, so QwtPlot's own clean-up does not meet them again.
    deleteCurves();
    for (QwtPlotMarker*& marker : peakMarkers) {
        delete marker;
        marker = nullptr;
    }
}

void Plot::setupPlot()
{
    pointCount = PointCount;
    // Qwt 6 has no global device clipping: each curve switches off its own clipping
    // (createCurves), and the canvas its caching here.
    disablePlotPaintCaching(this);
    insertLegend(new QwtLegend(), QwtPlot::BottomLegend, -1.0);
    setupCanvasAndAxes();

    setAxisTitle(QwtPlot::xBottom, QStringLiteral("Nombre d'onde (cm-1)"));
    // Lower bound above upper bound: wavenumbers fall from left to right.
    setAxisScale(QwtPlot::xBottom, 4400.0, 450.0);
    setAxisScaleEngine(QwtPlot::xBottom, new QwtLogScaleEngine(10));
    setAxisScaleDraw(QwtPlot::xBottom, new WavenumberScaleDraw);
    setAxisTitle(QwtPlot::yLeft, QStringLiteral("A ou T"));
    setAxisScale(QwtPlot::yLeft, -10.0, 10.0);
    addPlotPictureShortcuts(this);
}

void Plot::setupCanvasAndAxes()
{
    styleCanvasAndAxes(this);
}

void Plot::createCurves()
{
    if (hasData())
        return;

    const auto points = static_cast<size_t>(std::max(0, pointCount));
    abscissa.resize(points);
    for (size_t i = 0; i < points; ++i)
        abscissa[i] = static_cast<double>(wavenumberOfPoint(static_cast<int>(i)));
    for (std::vector<double>& array : ordinates)
        array.assign(points, 0.0);

    for (int k = 0; k < SpectrumCount; ++k) {
        const CatalogueEntry& entry = catalogueEntry(spectrumAtStorage(k));
        curves[static_cast<size_t>(k)] = new QwtPlotCurve(QString::fromUtf8(entry.legend));
        curves[static_cast<size_t>(k)]->attach(this);
    }
    for (int k = 0; k < SpectrumCount; ++k) {
        const CatalogueEntry& entry = catalogueEntry(spectrumAtStorage(k));
        QwtPlotCurve* curve = curves[static_cast<size_t>(k)];
        curve->setPen(QColor(entry.pen), 0.0, Qt::SolidLine);
        if (entry.crossSymbols) {
            curve->setSymbol(new QwtSymbol(QwtSymbol::Cross, QBrush(), QPen(Qt::darkRed), QSize(2, 2)));
            curve->setStyle(QwtPlotCurve::Lines);
        }
        curve->setRenderHint(QwtPlotItem::RenderAntialiased, entry.antialiased);
        disableCurveClipping(curve);
        showCurveInLegend(curve);
        curve->setVisible(false);
        // Raw samples: the curve reads the arrays in place, so they live exactly as long as it.
        curve->setRawSamples(abscissa.data(), ordinates[static_cast<size_t>(k)].data(),
                             static_cast<int>(points));
    }
    setAxisScale(QwtPlot::yLeft, -10.0, 10.0);
}

void Plot::deleteCurves()
{
    if (!hasData())
        return;

    // Curves first, so that no curve ever refers to a freed array.
    for (QwtPlotCurve*& curve : curves) {
        delete curve;
        curve = nullptr;
    }
    for (std::vector<double>& array : ordinates)
        array = std::vector<double>();
    abscissa = std::vector<double>();
}

void Plot::setOrdinates(SpectrumId id, std::vector<double> values)
{
    if (!hasData())
        return;
    const auto k = static_cast<size_t>(catalogueEntry(id).storageIndex);
    values.resize(abscissa.size(), 0.0);
    // The curve moves to the new array before the old one is freed, at the end of this call.
    ordinates[k].swap(values);
    curves[k]->setRawSamples(abscissa.data(), ordinates[k].data(), static_cast<int>(abscissa.size()));
}

void Plot::setVerticalRange(double low, double high)
{
    yMin = low;
    yMax = high;
}

void Plot::createPeakMarkers()
{
    if (peakMarkers[0] != nullptr)
        return;
    for (QwtPlotMarker*& marker : peakMarkers) {
        marker = new QwtPlotMarker();
        marker->setLineStyle(QwtPlotMarker::VLine);
        marker->setLinePen(QColor(Qt::blue), 0.0, Qt::SolidLine);
        marker->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    }
}

void Plot::setCurveShown(SpectrumId id, bool shown)
{
    QwtPlotCurve* curve = curveOf(id);
    if (shown) {
        curve->attach(this);
        curve->setVisible(true);
    } else {
        curve->detach();
        curve->setVisible(false);
    }
}

} // namespace display
