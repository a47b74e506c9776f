#include "display/plotprint.h"

#include <QPrintDialog>
#include <QPrinter>
#include <qwt_plot.h>
#include <qwt_plot_renderer.h>

void setPrintLook(QwtPlotRenderer& renderer)
{
    // Both backgrounds stay white paper; everything else (title, legend, footer, canvas frame)
    // is printed.
    renderer.setDiscardFlags(QwtPlotRenderer::DiscardBackground | QwtPlotRenderer::DiscardCanvasBackground);
    // The scales are printed as a frame around the canvas with the ticks on it.
    renderer.setLayoutFlag(QwtPlotRenderer::FrameWithScales, true);
}

void renderPlotToPrinter(QwtPlot* plot, QPrinter* printer)
{
    QwtPlotRenderer renderer;
    setPrintLook(renderer);
    renderer.renderTo(plot, *printer);
}

bool printPlotWithDialog(QwtPlot* plot, QWidget* dialogParent)
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    renderPlotToPrinter(plot, &printer);
    return printer.printerState() != QPrinter::Error;
}
