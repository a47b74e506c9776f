#pragma once

class QPrinter;
class QWidget;
class QwtPlot;

// Renders the plot on the printer with everything but the backgrounds: title, legend, grid,
// scales and frames are printed, the canvas and widget backgrounds are not.
void renderPlotToPrinter(QwtPlot* plot, QPrinter* printer);

// The print procedure of both programs: a printer in screen resolution, a modal print dialog
// with the given parent, and the plot rendered when the dialog is accepted. Returns true when
// something was printed.
bool printPlotWithDialog(QwtPlot* plot, QWidget* dialogParent);
