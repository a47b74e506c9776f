// Peak finding: the band windows, the acceptance rules and the markers on the plot.
#include "displayfixture.h"
#include "velmontseam.h"

#include "display/peaksearch.h"

#include <QPushButton>
#include <qwt_plot_marker.h>
#include <vector>

namespace
{

// A flat spectrum of the bench's 1976 points.
std::vector<double> flat(double level = 0.0)
{
    return std::vector<double>(PointCount, level);
}

QList<QwtPlotMarker*> attachedMarkers(display::Plot& plot)
{
    QList<QwtPlotMarker*> markers;
    for (QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotMarker))
        markers << static_cast<QwtPlotMarker*>(item);
    return markers;
}

} // namespace

class PeaksTest : public QObject
{
    Q_OBJECT

  private slots:
    void init()
    {
        folder.reset(new WorkDir);
        QVERIFY(folder->isValid());
    }
    void cleanup() { folder.reset(); }

    void windowTable_data();
    void windowTable();
    void acceptance_data();
    void acceptance();
    void markerForOneDifferenceSpectrum();
    void twoDifferenceSpectraShowNoMarker();
    void buttonTwiceLeavesNoMarker();
    void noMarkerWithoutDifferenceOrData();
    void loadKeepsMarkers();

  private:
    std::unique_ptr<WorkDir> folder;
};

void PeaksTest::windowTable_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("firstPoint");
    QTest::addColumn<int>("lastPoint");
    QTest::newRow("1 CH3") << 0 << 1370 << 1385 << 0.2 << 1506 << 1516;
    QTest::newRow("2 alcohols") << 1 << 3230 << 3550 << 0.015 << 424 << 586;
    QTest::newRow("3 alcohols") << 2 << 1000 << 1075 << 0.2 << 1661 << 1701;
    QTest::newRow("4 ketones") << 3 << 1700 << 1725 << 0.2 << 1336 << 1351;
    QTest::newRow("5 ketones") << 4 << 1355 << 1362 << 0.1 << 1518 << 1523;
    QTest::newRow("6 esters") << 5 << 1735 << 1750 << 0.2 << 1324 << 1333;
    QTest::newRow("7 esters") << 6 << 1170 << 1250 << 0.2 << 1574 << 1616;
    QTest::newRow("8 ethers") << 7 << 1060 << 1150 << 0.2 << 1624 << 1671;
}

void PeaksTest::windowTable()
{
    QFETCH(int, window);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(double, threshold);
    QFETCH(int, firstPoint);
    QFETCH(int, lastPoint);
    const PeakWindow& w = peakWindows()[static_cast<size_t>(window)];
    QCOMPARE(w.low, low);
    QCOMPARE(w.high, high);
    QCOMPARE(w.threshold, threshold);

    // A band on the first and on the last point searched is found; one point further out is not.
    const struct {
        int point;
        bool found;
    } cases[] = {{firstPoint - 1, false}, {firstPoint, true}, {lastPoint, true}, {lastPoint + 1, false}};
    for (const auto& c : cases) {
        std::vector<double> p = flat();
        p[static_cast<size_t>(c.point)] = 0.5;
        QCOMPARE(findPeakIn(p.data(), low, high, threshold), c.found ? 4400 - 2 * c.point : -1);
    }
}

void PeaksTest::acceptance_data()
{
    // Each row: a spectrum built from (point, value) pairs on a baseline, a search window and
    // threshold, and the expected result. Window 1 is 1370..1385 (points 1506..1516).
    QTest::addColumn<double>("baseline");
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("expected");
    const int d = pointOfWavenumber(1378);
    auto at = [](int point, double value) { return QPointF(point, value); };

    QTest::newRow("sharp band 0.5 at 1378")
        << 0.0 << QVector<QPointF>{at(d, 0.5)} << 1370 << 1385 << 0.2 << 1378;
    QTest::newRow("band 0.15 below its threshold")
        << 0.0 << QVector<QPointF>{at(d, 0.15)} << 1370 << 1385 << 0.2 << -1;
    QTest::newRow("band 0.09 in window 2: not above 0.1")
        << 0.0 << QVector<QPointF>{at(pointOfWavenumber(3400), 0.09)} << 3230 << 3550 << 0.015 << -1;
    QTest::newRow("band 0.11 in window 2")
        << 0.0 << QVector<QPointF>{at(pointOfWavenumber(3400), 0.11)} << 3230 << 3550 << 0.015 << 3400;
    QTest::newRow("left flank exactly threshold below")
        << 0.0 << QVector<QPointF>{at(d, 0.75), at(d - 10, 0.5)} << 1370 << 1385 << 0.25 << -1;
    QTest::newRow("left flank just more than threshold below")
        << 0.0 << QVector<QPointF>{at(d, 0.75), at(d - 10, 0.49)} << 1370 << 1385 << 0.25 << 1378;
    QTest::newRow("right flank exactly threshold below")
        << 0.0 << QVector<QPointF>{at(d, 0.75), at(d + 10, 0.5)} << 1370 << 1385 << 0.25 << -1;
    QTest::newRow("right flank just more than threshold below")
        << 0.0 << QVector<QPointF>{at(d, 0.75), at(d + 10, 0.49)} << 1370 << 1385 << 0.25 << 1378;
    // The maximum at the window's first point, its outer neighbour just as high.
    QTest::newRow("left neighbour not lower")
        << 0.0 << QVector<QPointF>{at(1505, 0.5), at(1506, 0.5)} << 1370 << 1385 << 0.2 << -1;
    QTest::newRow("flat top 1380 1378 1376")
        << 0.0
        << QVector<QPointF>{at(pointOfWavenumber(1380), 0.5), at(pointOfWavenumber(1378), 0.5),
                            at(pointOfWavenumber(1376), 0.5)}
        << 1370 << 1385 << 0.2 << -1;
    QTest::newRow("equal maxima: the higher wavenumber wins")
        << 0.0 << QVector<QPointF>{at(pointOfWavenumber(1380), 0.5), at(pointOfWavenumber(1374), 0.5)} << 1370
        << 1385 << 0.2 << 1380;
    QTest::newRow("all values at -10") << -10.0 << QVector<QPointF>{} << 1370 << 1385 << 0.2 << -1;
    QTest::newRow("all values below -10")
        << -12.0 << QVector<QPointF>{at(d, -11.0)} << 1370 << 1385 << 0.2 << -1;
    QTest::newRow("negative baseline, band above 0.1")
        << -1.0 << QVector<QPointF>{at(d, 0.2)} << 1370 << 1385 << 0.2 << 1378;
    QTest::newRow("window off the grid") << 0.0 << QVector<QPointF>{at(3, 0.5)} << 4390 << 4500 << 0.2 << -1;
}

void PeaksTest::acceptance()
{
    QFETCH(double, baseline);
    QFETCH(QVector<QPointF>, points);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(double, threshold);
    QFETCH(int, expected);
    std::vector<double> p = flat(baseline);
    for (const QPointF& point : points)
        p[static_cast<size_t>(point.x())] = point.y();
    QCOMPARE(findPeakIn(p.data(), low, high, threshold), expected);
}

void PeaksTest::markerForOneDifferenceSpectrum()
{
    VelMont w;
    loadInto(w, 0.0, 0.5, bandOn(DiffA, 1378, 0.5));
    QCOMPARE(w.findPeak(DiffA, 1370, 1385, 0.2), 1378);
    QCOMPARE(w.findPeak(DiffB, 1370, 1385, 0.2), -1);

    seam(w).ui().pushButton->click();
    QCOMPARE(seam(w).peaksEnabled(), 1);
    QCOMPARE(seam(w).ui().pushButton->text(), QStringLiteral("* Trouver les principaux pics *"));
    QVERIFY(attachedMarkers(seam(w).plot()).isEmpty());

    seam(w).ui().pushButton_4->click();
    const QList<QwtPlotMarker*> markers = attachedMarkers(seam(w).plot());
    QCOMPARE(markers.size(), 1);
    QCOMPARE(markers[0], seam(w).plot().peakMarkers[0]);
    QCOMPARE(markers[0]->xValue(), 1378.0);
    QCOMPARE(markers[0]->label().text(), QStringLiteral("1378"));
}

void PeaksTest::twoDifferenceSpectraShowNoMarker()
{
    VelMont w;
    loadInto(w, 0.0, 0.5, [](SpectrumId id, double* p) {
        if (id == DiffA)
            p[pointOfWavenumber(1378)] = 0.5;
        if (id == DiffB)
            p[pointOfWavenumber(1716)] = 0.4; // ketone window 1700..1725
    });
    seam(w).ui().pushButton->click();
    seam(w).ui().pushButton_4->click();
    QCOMPARE(attachedMarkers(seam(w).plot()).size(), 1);
    seam(w).ui().pushButton_14->click();
    QVERIFY(attachedMarkers(seam(w).plot()).isEmpty());
    // With DiffA hidden again, DiffB's band is marked.
    seam(w).ui().pushButton_4->click();
    const QList<QwtPlotMarker*> markers = attachedMarkers(seam(w).plot());
    QCOMPARE(markers.size(), 1);
    QCOMPARE(markers[0], seam(w).plot().peakMarkers[3]);
    QCOMPARE(markers[0]->label().text(), QStringLiteral("1716"));
}

void PeaksTest::buttonTwiceLeavesNoMarker()
{
    VelMont w;
    loadInto(w, 0.0, 0.5, bandOn(DiffC, 1100, 0.6)); // ether window
    seam(w).ui().pushButton_19->click();
    seam(w).ui().pushButton->click();
    QCOMPARE(attachedMarkers(seam(w).plot()).size(), 1);
    QCOMPARE(attachedMarkers(seam(w).plot())[0]->xValue(), 1100.0);
    seam(w).ui().pushButton->click();
    QVERIFY(attachedMarkers(seam(w).plot()).isEmpty());
    QCOMPARE(seam(w).peaksEnabled(), 0);
    QCOMPARE(seam(w).ui().pushButton->text(), QStringLiteral("Trouver les principaux pics"));
}

void PeaksTest::noMarkerWithoutDifferenceOrData()
{
    VelMont w;
    // Peaks on before any data: markers are created but none is placed.
    seam(w).plot().deleteCurves();
    seam(w).ui().pushButton->click();
    QVERIFY(seam(w).plot().peakMarkers[7] != nullptr);
    QVERIFY(attachedMarkers(seam(w).plot()).isEmpty());

    // A band in a measured spectrum is not searched.
    loadInto(w, 0.0, 0.5, bandOn(SolA, 1378, 0.5));
    seam(w).ui().pushButton_10->click();
    w.updatePeakMarkers();
    QVERIFY(attachedMarkers(seam(w).plot()).isEmpty());
}

void PeaksTest::loadKeepsMarkers()
{
    VelMont w;
    loadInto(w, 0.0, 0.5, bandOn(DiffD, 1740, 0.5)); // ester window 1735..1750
    seam(w).ui().pushButton->click();
    seam(w).ui().pushButton_20->click();
    QCOMPARE(attachedMarkers(seam(w).plot()).size(), 1);
    // New data do not move the markers until the next search.
    loadInto(w, 0.0, 0.5, bandOn(DiffD, 1020, 0.5));
    QCOMPARE(attachedMarkers(seam(w).plot()).size(), 1);
    QCOMPARE(attachedMarkers(seam(w).plot())[0]->xValue(), 1740.0);
    w.updatePeakMarkers();
    QCOMPARE(attachedMarkers(seam(w).plot()).size(), 1);
    QCOMPARE(attachedMarkers(seam(w).plot())[0]->xValue(), 1020.0);
}

QTEST_MAIN(PeaksTest)
#include "test_peaks.moc"
