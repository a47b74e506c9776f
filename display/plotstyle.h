#pragma once

class QwtPlot;

// The canvas and axis styling both programs' plots share: a plain box frame of width 1 around
// the canvas, no margin on the scale widgets and no backbone line on the scales.
void styleCanvasAndAxes(QwtPlot* plot);

// The painting switches both plots set before styling: no polyline splitting (what Qwt 6 keeps
// of device clipping), no backing store and no packed background painting on the canvas.
void disablePlotPaintCaching(QwtPlot* plot);
