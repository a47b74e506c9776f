// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum plot's set-up, arrays and curves, and the two compiled-in images.
#include "displayfixture.h"
#include "velmontseam.h"

#include "display/plot.h"
#include "legendicon.h"

#include <QImage>
#include <QPushButton>
#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_marker.h>
#include <qwt_point_data.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>

// Checks the plot widget on its own, then as part of the window. A plot goes through setupPlot(),
// which sets axes and style but allocates nothing, then createCurves(), which makes the wavenumber
// array, the ordinate arrays and the curves that draw straight from them; deleteCurves() takes
// these away again and leaves the peak markers. Most tests follow that order on a local plot and
// read the state back through Qwt, and a few render to an image and count pixels.
class PlotTest : public QObject
{
    Q_OBJECT

  private slots:
    void setupBeforeAnyLoad();
    void canvasAndAxesStyle();
    void wavenumberLabelsArePlainIntegers();
    void createCurvesBuildsArraysAndCurves();
    void curvesDrawFromTheArraysWithoutCopy();
    void curvePens_data();
    void curvePens();
    // Shares the rows of curvePens(), so the columns id, pen and crosses must keep their names and
    // types for both tests.
    void legendIconsDrawTheCurves_data() { curvePens_data(); }
    void legendIconsDrawTheCurves();
    void createTwiceAllocatesOnceAndDeleteIsSafe();
    void peakMarkers();
    void windowHoldsPlotOfItsOwn();
    void images_data();
    void images();
};

void PlotTest::setupBeforeAnyLoad()
{
    display::Plot plot;
    // The range starts inverted, minimum above maximum, and yet updateAxes() below gives the left
    // axis -10 to 10.
    QCOMPARE(plot.verticalRange().minValue(), 10.0);
    QCOMPARE(plot.verticalRange().maxValue(), -10.0);
    QVERIFY(!plot.hasData());
    plot.setupPlot();
    // Setting up is not yet allocating: the arrays come with createCurves().
    QVERIFY(!plot.hasData());
    QVERIFY(plot.wavenumbers().empty());
    QVERIFY(plot.title().isEmpty());

    plot.updateAxes();
    QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QStringLiteral("Nombre d'onde (cm-1)"));
    QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QStringLiteral("A ou T"));

    // Wavenumbers fall from left to right on a base-10 logarithmic scale.
    const QwtScaleDiv& x = plot.axisScaleDiv(QwtPlot::xBottom);
    // In a falling scale the lower bound is the value at the left edge, not the smaller number.
    QCOMPARE(x.lowerBound(), 4400.0);
    QCOMPARE(x.upperBound(), 450.0);
    // Scale engines are not QObjects, so qobject_cast cannot be used here as it is for the legend.
    auto* engine = dynamic_cast<QwtLogScaleEngine*>(plot.axisScaleEngine(QwtPlot::xBottom));
    QVERIFY(engine != nullptr);
    // base() is unsigned, and QCOMPARE wants the same type on both sides.
    QCOMPARE(engine->base(), 10u);
    const QwtScaleDiv& y = plot.axisScaleDiv(QwtPlot::yLeft);
    QCOMPARE(y.lowerBound(), -10.0);
    QCOMPARE(y.upperBound(), 10.0);

    QVERIFY(qobject_cast<QwtLegend*>(plot.legend()) != nullptr);
    QCOMPARE(plot.plotLayout()->legendPosition(), QwtPlot::BottomLegend);

    // On screen: 4400 at the left edge, 450 at the right, 2000 where a log scale puts it.
    plot.resize(600, 600);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    // Brings scales and layout up to date before the map is read, since the map depends on the
    // canvas width.
    plot.replot();
    const QwtScaleMap map = plot.canvasMap(QwtPlot::xBottom);
    const double left = map.transform(4400.0);
    const double right = map.transform(450.0);
    QVERIFY(left < right);
    // On the log scale 2000 lies at log10(2.2) / log10(9.78), about 0.346 of the width; a linear
    // scale would put it at 2400 / 3950, about 0.608, far outside the tolerance.
    const double fraction = (map.transform(2000.0) - left) / (right - left);
    const double logFraction = std::log10(4400.0 / 2000.0) / std::log10(4400.0 / 450.0);
    QVERIFY(std::abs(fraction - logFraction) < 0.01);
}

void PlotTest::wavenumberLabelsArePlainIntegers()
{
    // No thousands separator, whatever the locale: "4000", as spectroscopists write it.
    const QLocale previous;
    for (const QLocale& locale : {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English)}) {
        // A label formatted through the default locale would read "4,000" in English and have a
        // grouping space in French.
        QLocale::setDefault(locale);
        display::Plot plot;
        plot.setupPlot();
        const QwtScaleDraw* draw = plot.axisScaleDraw(QwtPlot::xBottom);
        QCOMPARE(draw->label(4000.0).text(), QStringLiteral("4000"));
        QCOMPARE(draw->label(450.0).text(), QStringLiteral("450"));
        // The left axis keeps the library's labels.
        QCOMPARE(plot.axisScaleDraw(QwtPlot::yLeft)->label(0.5).text(), locale.toString(0.5));
    }
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(previous);
}

void PlotTest::canvasAndAxesStyle()
{
    display::Plot plot;
    plot.setupPlot();
    auto* canvas = qobject_cast<QwtPlotCanvas*>(plot.canvas());
    QVERIFY(canvas != nullptr);
    QCOMPARE(canvas->frameStyle(), int(QFrame::Box | QFrame::Plain));
    QCOMPARE(canvas->lineWidth(), 1);
    // Without the backing store the canvas draws its items at each paint instead of copying a
    // stored picture.
    QVERIFY(!canvas->testPaintAttribute(QwtPlotCanvas::BackingStore));
    QVERIFY(!canvas->testPaintAttribute(QwtPlotCanvas::Opaque));
    // Qt erases the canvas background before the canvas paints, as for any widget.
    QVERIFY(!canvas->testAttribute(Qt::WA_OpaquePaintEvent));
    // Covers the four axes, whether they are displayed or not.
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        QCOMPARE(plot.axisWidget(axis)->margin(), 0);
        QVERIFY(!plot.axisScaleDraw(axis)->hasComponent(QwtAbstractScaleDraw::Backbone));
    }

    // Without the cache the canvas still shows its background and the curves.
    plot.createCurves();
    // Curves are created hidden, with ordinates of 0.
    plot.curveOf(Solvent)->setVisible(true);
    // A range symmetric about 0 puts the flat line at half the canvas height.
    plot.setAxisScale(QwtPlot::yLeft, -1.0, 1.0);
    plot.resize(600, 600);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.replot();
    const QImage image = canvas->grab().toImage();
    // The solvent's line at 0, halfway up, in red and dark red (its crosses).
    int redPixels = 0;
    // Seven rows allow for rounding of the line's position, and five pixels at each side keep the
    // frame out of the count.
    for (int y = image.height() / 2 - 3; y <= image.height() / 2 + 3; ++y)
        for (int x = 5; x < image.width() - 5; ++x)
            redPixels += qRed(image.pixel(x, y)) > 100 && qGreen(image.pixel(x, y)) < 60 ? 1 : 0;
    QVERIFY(redPixels > image.width() / 2);
    // Near the corner but inside the frame, this pixel is away from the line and shows the bare
    // background.
    QCOMPARE(QColor(image.pixel(5, 5)), canvas->palette().color(canvas->backgroundRole()));
}

void PlotTest::createCurvesBuildsArraysAndCurves()
{
    display::Plot plot;
    plot.setupPlot();
    // A range other than the default, so that the -10 to 10 found at the end must come from
    // updateAxes().
    plot.setAxisScale(QwtPlot::yLeft, 0.0, 1.0);
    plot.createCurves();
    QVERIFY(plot.hasData());
    // One point every 2 from 4400 down to 450, both ends included: 3950 / 2 + 1 = 1976. Point k
    // lies at 4400 - 2k.
    QCOMPARE(int(plot.wavenumbers().size()), 1976);
    QCOMPARE(plot.wavenumbers()[0], 4400.0);
    QCOMPARE(plot.wavenumbers()[1], 4398.0);
    QCOMPARE(plot.wavenumbers()[1975], 450.0);
    for (const CatalogueEntry& entry : catalogue())
        QCOMPARE(plot.ordinatesOf(entry.id), std::vector<double>(1976, 0.0));

    // All fourteen attached in storage order, hidden, each with its legend.
    const QwtPlotItemList items = plot.itemList(QwtPlotItem::Rtti_PlotCurve);
    QCOMPARE(items.size(), SpectrumCount);
    // The order is that of storage, which spectrumAtStorage() maps to ids; a change of that order
    // must be made here too.
    const char* legends[SpectrumCount] = {"0%",        "10%",      "% inconnu et Background",
                                          "20%",       "A",        "B",
                                          "C",         "D",        "Background",
                                          "Cuve vide", "A - CCL4", "B - CCL4",
                                          "C - CCL4",  "D - CCL4"};
    for (int k = 0; k < SpectrumCount; ++k) {
        const QwtPlotCurve* curve = plot.curveOf(spectrumAtStorage(k));
        // Qwt sorts items by their z value and keeps the order of attachment among equals, so the
        // position also proves that order.
        QCOMPARE(items[k], static_cast<const QwtPlotItem*>(curve));
        QCOMPARE(curve->title().text(), QString::fromUtf8(legends[k]));
        QVERIFY(!curve->isVisible());
        QCOMPARE(int(curve->dataSize()), 1976);
        // Handed unclipped to the painter, the Qwt 6 form of device clipping switched off.
        QVERIFY(!curve->testPaintAttribute(QwtPlotCurve::ClipPolygons));
    }
    plot.updateAxes();
    QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), -10.0);
    QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 10.0);
}

void PlotTest::curvesDrawFromTheArraysWithoutCopy()
{
    display::Plot plot;
    plot.setupPlot();
    plot.setOrdinates(SolB, {1.0}); // no curves yet: nothing to set
    QVERIFY(plot.ordinatesOf(SolB).empty());
    plot.createCurves();
    // Compares addresses, not values: the curve's data must point into the plot's own vectors. A
    // vector that moved its storage without the curve being told would leave it drawing from freed
    // memory, hence the check after each setOrdinates().
    auto drawsInPlace = [&plot](SpectrumId id) {
        auto* data = dynamic_cast<const QwtCPointerData*>(plot.curveOf(id)->data());
        return data && data->size() == 1976 && data->xData() == plot.wavenumbers().data() &&
               data->yData() == plot.ordinatesOf(id).data();
    };
    for (const CatalogueEntry& entry : catalogue())
        QVERIFY2(drawsInPlace(entry.id), entry.legend);

    // One call sets an entry's ordinates: what the curve draws from then on, in place, cut or
    // padded with 0 to the 1976 points.
    std::vector<double> values(1976, 0.25);
    values[123] = 0.75;
    plot.setOrdinates(SolB, values);
    QCOMPARE(plot.ordinatesOf(SolB), values);
    QVERIFY(drawsInPlace(SolB));
    // Point 123 lies 2 x 123 = 246 below 4400, at 4154.
    QCOMPARE(plot.curveOf(SolB)->sample(123), QPointF(4400 - 246, 0.75));
    // Two values for 1976 points: points 0 and 1 take them, and from point 2 on, at 4396, the
    // ordinates are 0.
    plot.setOrdinates(DiffC, {1.0, -2.0});
    QCOMPARE(int(plot.ordinatesOf(DiffC).size()), 1976);
    QVERIFY(drawsInPlace(DiffC));
    QCOMPARE(plot.curveOf(DiffC)->sample(1), QPointF(4398, -2.0));
    QCOMPARE(plot.curveOf(DiffC)->sample(2), QPointF(4396, 0.0));
    // The 1024 values beyond the last point are dropped.
    plot.setOrdinates(DiffC, std::vector<double>(3000, 0.5));
    QCOMPARE(plot.ordinatesOf(DiffC), std::vector<double>(1976, 0.5));
    QVERIFY(drawsInPlace(DiffC));
    // The others are untouched.
    QCOMPARE(plot.ordinatesOf(SolA), std::vector<double>(1976, 0.0));
}

void PlotTest::curvePens_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QColor>("pen");
    QTest::addColumn<bool>("crosses");
    QTest::addColumn<bool>("antialiased");
    const QColor black(Qt::black);
    QTest::newRow("Background") << int(Background) << black << false << false;
    QTest::newRow("EmptyCell") << int(EmptyCell) << black << false << false;
    QTest::newRow("Solvent") << int(Solvent) << QColor(Qt::red) << true << false;
    QTest::newRow("Ref10") << int(Ref10) << black << false << false;
    QTest::newRow("Unknown") << int(Unknown) << black << false << false;
    QTest::newRow("Ref20") << int(Ref20) << black << false << false;
    // From here on the rows expect smooth lines; the six spectra above are drawn without
    // antialiasing.
    QTest::newRow("SolA") << int(SolA) << black << false << true;
    QTest::newRow("SolB") << int(SolB) << black << false << true;
    QTest::newRow("SolC") << int(SolC) << black << false << true;
    QTest::newRow("SolD") << int(SolD) << black << false << true;
    QTest::newRow("DiffA") << int(DiffA) << black << false << true;
    QTest::newRow("DiffB") << int(DiffB) << black << false << true;
    QTest::newRow("DiffC") << int(DiffC) << black << false << true;
    QTest::newRow("DiffD") << int(DiffD) << black << false << true;
}

void PlotTest::curvePens()
{
    QFETCH(int, id);
    QFETCH(QColor, pen);
    QFETCH(bool, crosses);
    QFETCH(bool, antialiased);
    display::Plot plot;
    plot.setupPlot();
    plot.createCurves();
    const QwtPlotCurve* curve = plot.curveOf(SpectrumId(id));
    QCOMPARE(curve->pen().color(), pen);
    // Width 0 is Qt's cosmetic pen, one pixel wide whatever the scaling of the painter.
    QCOMPARE(curve->pen().widthF(), 0.0);
    QCOMPARE(curve->pen().style(), Qt::SolidLine);
    QCOMPARE(curve->style(), QwtPlotCurve::Lines);
    QCOMPARE(curve->testRenderHint(QwtPlotItem::RenderAntialiased), antialiased);
    if (crosses) {
        QVERIFY(curve->symbol() != nullptr);
        QCOMPARE(curve->symbol()->style(), QwtSymbol::Cross);
        QCOMPARE(curve->symbol()->pen().color(), QColor(Qt::darkRed));
        QCOMPARE(curve->symbol()->size(), QSize(2, 2));
    } else {
        QVERIFY(curve->symbol() == nullptr);
    }
}

void PlotTest::legendIconsDrawTheCurves()
{
    // Each entry shows the curve's line in its pen; the solvent's entry its small crosses too.
    QFETCH(int, id);
    QFETCH(QColor, pen);
    QFETCH(bool, crosses);
    display::Plot plot;
    plot.setupPlot();
    plot.createCurves();
    const QImage icon = legendIcon(plot, plot.curveOf(SpectrumId(id)));
    QVERIFY(!icon.isNull());
    QVERIFY(drawsLineAcross(icon, pen));
    // The smallest rectangle around the dark red pixels, empty when the icon has none.
    const QRect cross = colourBounds(icon, QColor(Qt::darkRed));
    if (crosses) {
        // The symbol at its size on the plot (2 x 2), at the middle of the line.
        QVERIFY2(cross.width() >= 2 && cross.width() <= 4 && cross.height() >= 2 && cross.height() <= 4,
                 qPrintable(QStringLiteral("cross %1 x %2").arg(cross.width()).arg(cross.height())));
        // One pixel of play, as the middle of an even width falls between two pixels.
        QVERIFY(std::abs(cross.center().x() - icon.width() / 2) <= 1);
    } else {
        QVERIFY(cross.isEmpty());
    }
}

void PlotTest::createTwiceAllocatesOnceAndDeleteIsSafe()
{
    display::Plot plot;
    plot.setupPlot();
    plot.deleteCurves(); // nothing allocated: nothing happens
    QVERIFY(!plot.hasData());

    plot.createCurves();
    std::vector<double> values(1976, 0.0);
    // A value other than 0 shows whether the second createCurves() clears the arrays.
    values[7] = 0.5;
    plot.setOrdinates(Solvent, values);
    // These addresses are kept to show that the second call neither reallocates nor makes new
    // curves.
    const double* const firstArray = plot.ordinatesOf(Solvent).data();
    const double* const abscissa = plot.wavenumbers().data();
    QwtPlotCurve* const firstCurve = plot.curveOf(Solvent);
    plot.createCurves();
    QCOMPARE(plot.ordinatesOf(Solvent).data(), firstArray);
    QCOMPARE(plot.wavenumbers().data(), abscissa);
    QCOMPARE(plot.curveOf(Solvent), firstCurve);
    QCOMPARE(plot.ordinatesOf(Solvent)[7], 0.5);
    QCOMPARE(plot.itemList(QwtPlotItem::Rtti_PlotCurve).size(), SpectrumCount);

    plot.createPeakMarkers();
    // Markers are created unattached, so one is attached by hand to see whether it survives
    // deleteCurves().
    plot.peakMarker(3)->attach(&plot);
    plot.deleteCurves();
    QVERIFY(!plot.hasData());
    QVERIFY(plot.wavenumbers().empty());
    for (const CatalogueEntry& entry : catalogue()) {
        QVERIFY(plot.ordinatesOf(entry.id).empty());
        QVERIFY(plot.curveOf(entry.id) == nullptr);
    }
    QVERIFY(plot.itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
    // The markers outlive the curves.
    QCOMPARE(plot.itemList(QwtPlotItem::Rtti_PlotMarker).size(), 1);
    plot.deleteCurves();

    // A new allocation after a delete gives fresh zeros.
    plot.createCurves();
    // This point held 0.5 before the delete.
    QCOMPARE(plot.ordinatesOf(Solvent)[7], 0.0);
}

void PlotTest::peakMarkers()
{
    display::Plot plot;
    plot.setupPlot();
    for (int k = 0; k < PeakWindowCount; ++k)
        QVERIFY(plot.peakMarker(k) == nullptr);
    plot.createPeakMarkers();
    QwtPlotMarker* const first = plot.peakMarker(0);
    plot.createPeakMarkers();
    // The second call keeps the existing markers, so pointers to them remain valid.
    QCOMPARE(plot.peakMarker(0), first);
    for (int k = 0; k < PeakWindowCount; ++k) {
        const QwtPlotMarker* marker = plot.peakMarker(k);
        QVERIFY(marker != nullptr);
        // A vertical line is placed by its x value alone, the wavenumber of the peak.
        QCOMPARE(marker->lineStyle(), QwtPlotMarker::VLine);
        QCOMPARE(marker->linePen().color(), QColor(Qt::blue));
        QCOMPARE(marker->linePen().widthF(), 0.0);
        QCOMPARE(marker->linePen().style(), Qt::SolidLine);
        QCOMPARE(marker->labelAlignment(), Qt::AlignRight | Qt::AlignTop);
        // Creating a marker does not show it; attaching it to the plot does.
        QVERIFY(marker->plot() == nullptr);
    }
}

void PlotTest::windowHoldsPlotOfItsOwn()
{
    // Declared before the window, so it is destroyed after it and is there for the window's whole
    // life.
    WorkDir folder;
    QVERIFY(folder.isValid());
    VelMont w;
    // Without a parent widget the plot is a window of its own, hidden when the main window is
    // built.
    QVERIFY(seam(w).plot().parentWidget() == nullptr);
    QVERIFY(seam(w).plot().isHidden());
    QCOMPARE(seam(w).plot().size(), QSize(600, 600));
    // The arrays are there before any load, so building the window already creates the curves.
    QCOMPARE(int(seam(w).plot().wavenumbers().size()), 1976);
    QVERIFY(dynamic_cast<QwtLogScaleEngine*>(seam(w).plot().axisScaleEngine(QwtPlot::xBottom)) != nullptr);
}

void PlotTest::images_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("print icon") << QStringLiteral("print3.png");
    QTest::newRow("window icon") << QStringLiteral("ico-korval.png");
}

void PlotTest::images()
{
    QFETCH(QString, name);
    // Read from the source tree; the path literals are joined at compile time, and "PNG" fixes the
    // format whatever the suffix.
    const QImage image(QStringLiteral(KORVAL_SOURCE_DIR "/resources/") + name, "PNG");
    QCOMPARE(image.size(), QSize(48, 48));
    // A drawing, not a flat placeholder: many colours, some of them opaque.
    QSet<QRgb> colours;
    int opaque = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // A set keeps each colour once, so its size is the number of different colours.
            colours.insert(image.pixel(x, y));
            opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
        }
    QVERIFY(colours.size() > 8);
    // More than a quarter of the picture, over 576 of its 2304 pixels, must be fully opaque.
    QVERIFY(opaque > 48 * 48 / 4);
}

QTEST_MAIN(PlotTest)
#include "test_plot.moc"
