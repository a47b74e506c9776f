// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qwt_plot_zoomer.h>

// Rubber-band zoom on the plot canvas: drag with the left button to zoom in, right click to go
// back one step, Ctrl + right click to go back to the zoom base.
class Zoomer : public QwtPlotZoomer
{
  public:
    Zoomer(int xAxis, int yAxis, QWidget* canvas);
    ~Zoomer() override;
};
