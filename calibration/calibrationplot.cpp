// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibrationplot.h"

#include "calibration/calibrationstats.h"
#include "display/plotexport.h"
#include "display/plotreadout.h"
#include "display/plotstyle.h"
#include "display/readout.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <qwt_legend.h>
#include <qwt_picker_machine.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_panner.h>
#include <qwt_plot_picker.h>
#include <qwt_plot_textlabel.h>
#include <qwt_scale_map.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

namespace calibration
{

namespace
{

// The statistics label goes to a corner where it hides none of the points, whatever the data and
// the window size: the corner is chosen again at every drawing, on screen and on paper. Where no
// corner will do, the label is left out until the window is made larger.
class StatisticsLabel : public QwtPlotTextLabel
{
  public:
    QRectF textRect(const QRectF& rect, const QSizeF& textSize) const override
    {
        return cornerRect(rect, textSize, corner);
    }

  protected:
    void draw(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
              const QRectF& canvasRect) const override
    {
        QVector<QRectF> marks;
        QPolygonF line;
        for (const QwtPlotItem* item : plot()->itemList(QwtPlotItem::Rtti_PlotCurve)) {
            const auto* curve = static_cast<const QwtPlotCurve*>(item);
            QPointF previous;
            for (size_t i = 0; i < curve->dataSize(); ++i) {
                const QPointF sample = curve->sample(static_cast<int>(i));
                const QPointF point(xMap.transform(sample.x()), yMap.transform(sample.y()));
                if (const QwtSymbol* symbol = curve->symbol()) {
                    const QSizeF size = symbol->size();
                    marks.append(QRectF(point - QPointF(size.width() / 2, size.height() / 2), size));
                } else if (i > 0) {
                    const int steps = 32;
                    for (int k = 0; k <= steps; ++k)
                        line.append(previous + (point - previous) * k / steps);
                }
                previous = point;
            }
        }
        const int m = margin();
        corner =
            labelCorner(canvasRect.adjusted(m, m, -m, -m), text().textSize(painter->font()), marks, line);
        if (corner)
            QwtPlotTextLabel::draw(painter, xMap, yMap, canvasRect);
    }

  private:
    mutable Qt::Alignment corner;
};

} // namespace

QRectF cornerRect(const QRectF& area, const QSizeF& size, Qt::Alignment corner)
{
    if (!corner)
        return QRectF();
    QRectF rect(area.topLeft(), size);
    if (corner & Qt::AlignRight)
        rect.moveRight(area.right());
    if (corner & Qt::AlignBottom)
        rect.moveBottom(area.bottom());
    return rect;
}

Qt::Alignment labelCorner(const QRectF& area, const QSizeF& labelSize, const QVector<QRectF>& marks,
                          const QPolygonF& linePoints)
{
    if (labelSize.width() > area.width() || labelSize.height() > area.height())
        return Qt::Alignment();
    const Qt::Alignment corners[] = {Qt::AlignLeft | Qt::AlignTop, Qt::AlignRight | Qt::AlignBottom,
                                     Qt::AlignRight | Qt::AlignTop, Qt::AlignLeft | Qt::AlignBottom};
    Qt::Alignment best;
    int bestCover = INT_MAX;
    for (Qt::Alignment corner : corners) {
        const QRectF rect = cornerRect(area, labelSize, corner);
        const bool hidesMark = std::any_of(marks.begin(), marks.end(),
                                           [&](const QRectF& mark) { return rect.intersects(mark); });
        if (hidesMark)
            continue;
        const int cover = static_cast<int>(std::count_if(linePoints.begin(), linePoints.end(),
                                                         [&](const QPointF& p) { return rect.contains(p); }));
        if (cover < bestCover) {
            best = corner;
            bestCover = cover;
        }
    }
    return best;
}

Plot::Plot() : QwtPlot(nullptr) {}

QString Plot::readoutAt(double concentration) const
{
    // The references under their names in the spectra's value table, then the unknown solution.
    const char* const names[] = {"0%", "10%", "20%"};
    QString name;
    double x = 0.0;
    double y = 0.0;
    double distance = std::numeric_limits<double>::infinity();
    const auto consider = [&](const QString& pointName, double px, double py) {
        // A zero slope leaves the unknown's concentration not a number: that point is not drawn.
        if (std::isfinite(px) && std::abs(px - concentration) < distance) {
            distance = std::abs(px - concentration);
            name = pointName;
            x = px;
            y = py;
        }
    };
    for (size_t i = 0; i < refX.size() && i < 3; ++i)
        consider(QString::fromUtf8(names[i]), refX[i], refY[i]);
    if (!sampleX.empty())
        consider(QStringLiteral("? %"), sampleX[0], sampleY[0]);
    if (name.isEmpty() || lineX.size() < 2 || lineX[1] == lineX[0])
        return QString();
    const double line = lineY[0] + (lineY[1] - lineY[0]) * (x - lineX[0]) / (lineX[1] - lineX[0]);
    const QLocale locale;
    return readoutText(readoutNumber(x, locale) + QStringLiteral(" mol/L"),
                       {{name, y}, {QStringLiteral("droite"), line}}, locale);
}

Plot::~Plot()
{
    // Hidden while it is whole: a plot still on screen would be hidden by the widget's own
    // destructor, whose hide event reaches the read-out of the values under the pointer, which
    // sets this plot's footer.
    hide();
    // The curves and their arrays go here; the label, the picker and the panner go with the plot.
    clearCurves();
}

void Plot::setupPlot()
{
    disablePlotPaintCaching(this);
    insertLegend(new QwtLegend(), QwtPlot::BottomLegend, -1.0);
    styleCanvasAndAxes(this);

    setAxisTitle(QwtPlot::xBottom, QStringLiteral("Concentration de la solution en % de volume"));
    setAxisScale(QwtPlot::xBottom, xMin, xMax);
    setAxisTitle(QwtPlot::yLeft, QStringLiteral("Abs"));
    setAxisScale(QwtPlot::yLeft, yMin, yMax);
    addPlotPictureShortcuts(this);
}

void Plot::clearCurves()
{
    if (!refCurve)
        return;
    // Curves first, so that none refers to a freed array. Deleting a curve detaches it from the
    // plot and from the legend.
    delete refCurve;
    delete lineCurve;
    delete sampleCurve;
    refCurve = lineCurve = sampleCurve = nullptr;
    for (std::vector<double>* array : {&refX, &refY, &lineX, &lineY, &sampleX, &sampleY})
        *array = std::vector<double>();
}

void Plot::createCurves()
{
    if (refCurve)
        return;
    refX.assign(static_cast<size_t>(refCount), 0.0);
    refY.assign(static_cast<size_t>(refCount), 0.0);
    lineX.assign(static_cast<size_t>(lineCount), 0.0);
    lineY.assign(static_cast<size_t>(lineCount), 0.0);
    sampleX.assign(static_cast<size_t>(sampleCount), 0.0);
    sampleY.assign(static_cast<size_t>(sampleCount), 0.0);

    refCurve = new QwtPlotCurve(QStringLiteral("Points des solutions de Référence"));
    lineCurve = new QwtPlotCurve(QStringLiteral("Droite de régression linéaire"));
    sampleCurve = new QwtPlotCurve(QStringLiteral("Point de la solution Inconnue"));

    // The symbols keep the library's default fill; only their outline and size are set.
    auto* cross = new QwtSymbol(QwtSymbol::XCross);
    cross->setPen(QPen(Qt::red));
    cross->setSize(10, 10);
    refCurve->setSymbol(cross);
    refCurve->setStyle(QwtPlotCurve::NoCurve);
    auto* circle = new QwtSymbol(QwtSymbol::Ellipse);
    circle->setPen(QPen(Qt::blue));
    circle->setSize(10, 10);
    sampleCurve->setSymbol(circle);
    sampleCurve->setStyle(QwtPlotCurve::NoCurve);

    refCurve->attach(this);
    lineCurve->attach(this);
    sampleCurve->attach(this);

    refCurve->setPen(QPen(Qt::red));
    lineCurve->setPen(QPen(Qt::black));
    sampleCurve->setPen(QPen(Qt::blue));

    // Device clipping is off for this plot as for the spectrum plot.
    for (QwtPlotCurve* curve : {refCurve, lineCurve, sampleCurve}) {
        disableCurveClipping(curve);
        showCurveInLegend(curve);
    }

    refCurve->setRawSamples(refX.data(), refY.data(), refCount);
    lineCurve->setRawSamples(lineX.data(), lineY.data(), lineCount);
    sampleCurve->setRawSamples(sampleX.data(), sampleY.data(), sampleCount);
}

void Plot::setCalibration(double a0, double a10, double a20, double au, long double intercept,
                          long double slope, double concentration)
{
    xMin = 0.0;
    yMax = a20;
    refCount = 3;
    lineCount = 2;
    sampleCount = 1;
    yMin = a0;
    xMax = 2.5;
    setAxisScale(QwtPlot::xBottom, xMin, xMax);
    // The points drawn from here on are mol/L concentrations; the % title only fits the empty
    // 0 to 20 scale of the set-up.
    setAxisTitle(QwtPlot::xBottom, QStringLiteral("Concentration de la solution en mol/L"));

    clearCurves();
    createCurves();

    // The curves read the arrays in place, so they are filled in place.
    refX[0] = 0.0;
    refX[1] = 1.25;
    refX[2] = 2.5;
    refY[0] = a0;
    refY[1] = a10;
    refY[2] = a20;
    sampleX[0] = concentration;
    sampleY[0] = au;
    lineX[0] = 0.0;
    lineX[1] = 2.5;
    lineY[0] = static_cast<double>(intercept);
    lineY[1] = static_cast<double>(intercept + slope * 2.5L);

    // The range spans the references and the line's ends, without margin; the unknown point may
    // fall outside it.
    if (a0 > lineY[0])
        yMin = lineY[0];
    if (lineY[1] > a20)
        yMax = lineY[1];
    setAxisScale(QwtPlot::yLeft, yMin, yMax);

    if (!panner) {
        panner = new QwtPlotPanner(canvas());
        panner->setMouseButton(Qt::MiddleButton);
        picker = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::CrossRubberBand,
                                   QwtPicker::AlwaysOn, canvas());
        picker->setStateMachine(new QwtPickerDragPointMachine());
        picker->setRubberBandPen(QPen(Qt::green));
        picker->setTrackerPen(QPen(Qt::black));
        // The values under the pointer in a line between the bottom axis and the legend, kept (blank) while the pointer
        // is elsewhere so that the canvas does not move; printing and pictures leave it blank.
        const auto footerText = [this](const QString& text) {
            QwtText footer(text.isEmpty() ? QStringLiteral(" ") : text);
            footer.setRenderFlags(Qt::AlignCenter | Qt::TextSingleLine);
            setFooter(footer);
        };
        footerText(QString());
        followPointer(
            this, [this](double x) { return readoutAt(x); }, footerText);
    }

    if (!statsLabel) {
        statsLabel = new StatisticsLabel();
        statsLabel->setMargin(8);
        statsLabel->attach(this);
    }
    const CalibrationStatistics statistics = calibrationStatistics(
        refX.data(), refY.data(), refCount, static_cast<double>(slope), static_cast<double>(intercept), au);
    QwtText text(calibrationLabelText(statistics));
    text.setRenderFlags(Qt::AlignLeft | Qt::AlignTop);
    text.setBackgroundBrush(QBrush(QColor(255, 255, 255, 220)));
    text.setBorderPen(QPen(Qt::gray));
    statsLabel->setText(text);

    replot();
}

} // namespace calibration
