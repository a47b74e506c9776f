#pragma once

class QPrinter;
class QWidget;
class QwtPlot;

// Renders the plot on the printer, filling the page width, with everything but the
// backgrounds: title, legend, scales, canvas frame and items are printed; the plot's and the
// canvas's backgrounds are not.
void renderPlotToPrinter(QwtPlot* plot, QPrinter* printer);

// The print procedure of both programs: a printer in screen resolution, a modal print dialog
// with the given parent, and the plot rendered when the dialog is accepted. Returns true when
// the plot went to the printer, false when the dialog was cancelled or the printer failed.
bool printPlotWithDialog(QwtPlot* plot, QWidget* dialogParent);
