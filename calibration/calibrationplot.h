// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPolygonF>
#include <QRectF>
#include <QVector>
#include <qwt_plot.h>
#include <vector>

class QwtPlotCurve;
class QwtPlotPanner;
class QwtPlotPicker;
class QwtPlotTextLabel;

namespace calibration
{

// The corner of area for a label of labelSize that hides no mark (the symbols' rectangles) and the
// fewest points of the line, trying top left, bottom right, top right and bottom left in that order.
// No alignment (0) when the label does not fit in area or hides a mark in every corner.
Qt::Alignment labelCorner(const QRectF& area, const QSizeF& labelSize, const QVector<QRectF>& marks,
                          const QPolygonF& linePoints);
// The rectangle of the given size in the given corner of area; an empty one for no corner.
QRectF cornerRect(const QRectF& area, const QSizeF& size, Qt::Alignment corner);

// The calibration plot: the three reference points, the fitted line and the unknown solution's
// point, in mol/L. A window of its own (no parent); the curves draw straight from its arrays.
class Plot : public QwtPlot
{
  public:
    Plot();
    ~Plot() override;

    // One-time setup: painting switches, legend, shared styling, axis titles, initial scales and
    // the picture shortcuts.
    void setupPlot();
    // Releases the curves and their arrays, when there are any.
    void clearCurves();
    // Creates the three curves and their arrays from the counts, when there are none.
    void createCurves();
    // Shows a complete mol/L calibration: references (0, a0), (1.25, a10), (2.5, a20), the line
    // y = slope.x + intercept, the unknown solution at (concentration, au) and the statistics
    // label, then redraws.
    void setCalibration(double a0, double a10, double a20, double au, long double intercept,
                        long double slope, double concentration);

    // Read access for the window's tests.
    QwtPlotCurve* referenceCurve() const { return refCurve; }
    QwtPlotCurve* regressionLineCurve() const { return lineCurve; }
    QwtPlotCurve* unknownCurve() const { return sampleCurve; }
    QwtPlotTextLabel* statisticsLabel() const { return statsLabel; }

  private:
    // The read-out under the pointer at a concentration: the point nearest it along the axis (a
    // reference solution or the unknown one), its concentration, and there its absorbance and the
    // line's.
    QString readoutAt(double concentration) const;

    // The curves' arrays, empty while there are no curves; each curve reads its two in place.
    std::vector<double> refY;
    std::vector<double> lineY;
    std::vector<double> sampleY;
    QwtPlotCurve* refCurve = nullptr;
    QwtPlotCurve* lineCurve = nullptr;
    QwtPlotCurve* sampleCurve = nullptr;
    int refCount = 3;
    int lineCount = 2;
    int sampleCount = 1;
    std::vector<double> refX;
    std::vector<double> lineX;
    std::vector<double> sampleX;
    double yMin = 0.0;
    double yMax = 1.0;
    double xMin = 0.0;
    double xMax = 20.0;
    QwtPlotPicker* picker = nullptr;
    QwtPlotPanner* panner = nullptr;
    // Equation, R^2 and uncertainty of the last calibration, in a corner of the canvas where it
    // hides no point.
    QwtPlotTextLabel* statsLabel = nullptr;
};

} // namespace calibration
