#include "display/plotprint.h"

#include <QPrintDialog>
#include <QPrinter>
#include <qwt_plot.h>
#include <qwt_plot_renderer.h>

void renderPlotToPrinter(QwtPlot* plot, QPrinter* printer)
{
    QwtPlotRenderer renderer;
    renderer.setDiscardFlags(QwtPlotRenderer::DiscardBackground | QwtPlotRenderer::DiscardCanvasBackground);
    renderer.renderTo(plot, *printer);
}

bool printPlotWithDialog(QwtPlot* plot, QWidget* dialogParent)
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    renderPlotToPrinter(plot, &printer);
    return true;
}
