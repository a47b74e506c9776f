// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/plotstyle.h"

#include <QFrame>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>

void disablePlotPaintCaching(QwtPlot* plot)
{
    if (auto* canvas = qobject_cast<QwtPlotCanvas*>(plot->canvas())) {
        // BackingStore: the canvas paints into a pixmap and repaints from it (for instance under a
        // moving rubber band) instead of redrawing its items. Off: every repaint draws the curves.
        canvas->setPaintAttribute(QwtPlotCanvas::BackingStore, false);
        // Opaque: the canvas fills its whole rectangle itself, background and contents in one
        // pass, so Qt need not erase it first. Off: Qt paints the background as for any widget.
        // Switching the attribute on set Qt's opaque-paint flag, and switching it off leaves that
        // flag set, so the flag is cleared here too.
        canvas->setPaintAttribute(QwtPlotCanvas::Opaque, false);
        canvas->setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
}

void disableCurveClipping(QwtPlotCurve* curve)
{
    // ClipPolygons: the curve cuts its polyline to the canvas rectangle before painting it, which
    // keeps far-away points of a deep zoom out of the paint engine. Off: the whole polyline goes
    // to the painter, whose own clip to the canvas keeps the picture the same.
    curve->setPaintAttribute(QwtPlotCurve::ClipPolygons, false);
}

void styleCanvasAndAxes(QwtPlot* plot)
{
    if (auto* canvas = qobject_cast<QwtPlotCanvas*>(plot->canvas())) {
        canvas->setFrameStyle(QFrame::Box | QFrame::Plain);
        canvas->setLineWidth(1);
    }
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        if (QwtScaleWidget* widget = plot->axisWidget(axis))
            widget->setMargin(0);
        if (QwtScaleDraw* draw = plot->axisScaleDraw(axis))
            draw->enableComponent(QwtAbstractScaleDraw::Backbone, false);
    }
}

void showCurveInLegend(QwtPlotCurve* curve)
{
    // Without legend attributes Qwt 6 fills the icon with the pen's colour, which tells a line
    // from a set of points by nothing but its colour.
    const QwtSymbol* symbol = curve->symbol();
    const bool hasSymbol = symbol != nullptr && symbol->style() != QwtSymbol::NoSymbol;
    const bool hasLine = curve->style() != QwtPlotCurve::NoCurve;
    curve->setLegendAttribute(QwtPlotCurve::LegendShowLine, hasLine);
    curve->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, hasSymbol);
    // Qwt stretches the icon's drawing to the icon. A line spans the width, and the symbol over it
    // keeps its plot size in an icon as tall as the symbol's bounding rectangle; a symbol alone
    // fills the height, which is therefore the symbol's own. A line alone gets an odd height,
    // which puts it on one row of pixels and keeps an antialiased pen sharp.
    int height = 9;
    if (hasSymbol)
        height = hasLine ? symbol->boundingRect().height() : symbol->size().height();
    curve->setLegendIconSize(QSize(20, height));
}
