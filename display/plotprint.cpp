// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/plotprint.h"

#include "display/plotexport.h"

#include <QDir>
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

FooterLeftBlank::FooterLeftBlank(QwtPlot* plot) : plot(plot), footer(plot->footer())
{
    if (footer.isEmpty())
        return;
    QwtText blank = footer;
    blank.setText(QStringLiteral(" "));
    plot->setFooter(blank);
}

FooterLeftBlank::~FooterLeftBlank()
{
    if (!footer.isEmpty())
        plot->setFooter(footer);
}

void renderPlotToPrinter(QwtPlot* plot, QPrinter* printer)
{
    const FooterLeftBlank blank(plot);
    QwtPlotRenderer renderer;
    setPrintLook(renderer);
    renderer.renderTo(plot, *printer);
}

bool printPlotWithDialog(QwtPlot* plot, QWidget* dialogParent)
{
    QPrinter printer(QPrinter::ScreenResolution);
    // The print job, and the PDF file a print to a file makes, are named after the plot. Without
    // a printer the dialog can only print to a file: it proposes that one, in the working folder.
    // With printers the printer stays chosen, and Qt's own dialog proposes the same name in the
    // working folder when it lies in the home folder.
    const QString name = plotFileStem(plot->title().text());
    printer.setDocName(name);
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setOutputFileName(QDir::current().absoluteFilePath(name + QStringLiteral(".pdf")));
    QPrintDialog dialog(&printer, dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    renderPlotToPrinter(plot, &printer);
    return printer.printerState() != QPrinter::Error;
}
