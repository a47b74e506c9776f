#pragma once

class QPrinter;
class QWidget;
class QwtPlot;
class QwtPlotRenderer;

// The look of the plot on paper, shared by the print and the saved and copied pictures: title,
// legend, scales, canvas frame and items are drawn; the plot's and the canvas's backgrounds are
// not, and the scales form a frame around the canvas.
void setPrintLook(QwtPlotRenderer& renderer);

// Renders the plot on the printer, filling the page width, with the print look.
void renderPlotToPrinter(QwtPlot* plot, QPrinter* printer);

// The print procedure of both programs: a printer in screen resolution, its job named after the
// plot's title (plotFileStem), a modal print dialog with the given parent, and the plot rendered
// when the dialog is accepted. Returns true when
// the plot went to the printer, false when the dialog was cancelled or the printer failed.
bool printPlotWithDialog(QwtPlot* plot, QWidget* dialogParent);
