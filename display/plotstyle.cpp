#include "display/plotstyle.h"

#include <QFrame>
#include <qwt_painter.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>

void disablePlotPaintCaching(QwtPlot* plot)
{
    // Qwt 5 clipped every polyline to the paint device itself (device clipping). Qwt 6 leaves
    // clipping to the paint engine; what remains of that switch is the splitting of long
    // polylines into pieces, which we switch off the same way.
    QwtPainter::setPolylineSplitting(false);
    if (auto* canvas = qobject_cast<QwtPlotCanvas*>(plot->canvas())) {
        // Qwt 5's PaintCached kept a pixmap copy of the canvas for repaints: BackingStore.
        canvas->setPaintAttribute(QwtPlotCanvas::BackingStore, false);
        // Qwt 5's PaintPacked painted the background together with the contents: Opaque.
        canvas->setPaintAttribute(QwtPlotCanvas::Opaque, false);
    }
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
