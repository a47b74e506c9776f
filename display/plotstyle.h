// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QwtPlot;
class QwtPlotCurve;

// The canvas and axis styling both programs' plots share: a plain box frame of width 1 around
// the canvas, no margin on the scale widgets and no backbone line on the scales.
void styleCanvasAndAxes(QwtPlot* plot);

// The painting switches both plots set before styling: the canvas keeps no backing store and
// does not claim to paint its whole area itself.
void disablePlotPaintCaching(QwtPlot* plot);

// The per-curve half of the same switches: the curve hands its polyline to the painter without
// clipping it to the canvas first. Call it on every curve the plot draws.
void disableCurveClipping(QwtPlotCurve* curve);

// The legend entry draws the curve as the plot does: its line across the icon when the curve has
// one, and its symbol at the size it has on the plot. Call it once the curve's pen, style and
// symbol are set.
void showCurveInLegend(QwtPlotCurve* curve);
