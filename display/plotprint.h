// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPrinter;
class QWidget;
class QwtPlot;
class QwtPlotRenderer;

#include <qwt_text.h>

// The look of the plot on paper, shared by the print and the saved and copied pictures: title,
// legend, scales, canvas frame and items are drawn; the plot's and the canvas's backgrounds are
// not, and the scales form a frame around the canvas.
void setPrintLook(QwtPlotRenderer& renderer);

// For as long as it lives, the plot's footer, where a plot reads the values under the pointer, is
// blank: a print or a picture made meanwhile keeps its room, laid out as on screen, without what
// the pointer read.
class FooterLeftBlank
{
  public:
    explicit FooterLeftBlank(QwtPlot* plot);
    ~FooterLeftBlank();
    FooterLeftBlank(const FooterLeftBlank&) = delete;
    FooterLeftBlank& operator=(const FooterLeftBlank&) = delete;

  private:
    QwtPlot* plot;
    QwtText footer;
};

// Renders the plot on the printer, filling the page width, with the print look.
void renderPlotToPrinter(QwtPlot* plot, QPrinter* printer);

// The print procedure of both programs: a printer in screen resolution, its job named after the
// plot's title (plotFileStem), a modal print dialog with the given parent, and the plot rendered
// when the dialog is accepted. Returns true when
// the plot went to the printer, false when the dialog was cancelled or the printer failed.
bool printPlotWithDialog(QwtPlot* plot, QWidget* dialogParent);
