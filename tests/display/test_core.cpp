// SPDX-License-Identifier: GPL-3.0-or-later
// The display's core without the window: the band windows and the peak search over an array, and
// the plot title composed from the shown flags.
#include "dataset/catalogue.h"
#include "display/peaksearch.h"
#include "display/plottitle.h"
#include "display/readout.h"

#include <QPointF>
#include <QVector>
#include <QtTest>
#include <vector>

using Flags = std::array<bool, SpectrumCount>;
// Makes the alias usable as a test data column, as titleComposition_data and QFETCH need. The
// macro takes the alias because the comma inside std::array<bool, SpectrumCount> would split it
// into two macro arguments.
Q_DECLARE_METATYPE(Flags)

namespace
{

// A flat spectrum of the bench's 1976 points.
std::vector<double> flat(double level = 0.0)
{
    // The parentheses choose the count-and-value constructor; braces would build a two-element
    // list.
    return std::vector<double>(PointCount, level);
}

Flags flagsOf(std::initializer_list<SpectrumId> ids)
{
    // The empty braces set every flag to false. Without them the array would hold indeterminate
    // values.
    Flags flags{};
    for (SpectrumId id : ids)
        flags[static_cast<size_t>(id)] = true;
    return flags;
}

} // namespace

// Qt Test runs each slot that has a _data partner once per row of that partner, and readoutLine,
// which has none, once. The column names given to addColumn must match the variable names and
// types in the QFETCH calls.
class DisplayCoreTest : public QObject
{
    Q_OBJECT

  private slots:
    void windowTable_data();
    void windowTable();
    void acceptance_data();
    void acceptance();
    void titleComposition_data();
    void titleComposition();
    void readoutNumbers_data();
    void readoutNumbers();
    void readoutLine();
};

void DisplayCoreTest::windowTable_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("firstPoint");
    QTest::addColumn<int>("lastPoint");
    // Point i lies at 4400 - 2 * i, and the search reaches one point past each converted bound.
    // Here (4400 - 1385) / 2 gives 1507 in whole numbers, less one is 1506; (4400 - 1370) / 2
    // gives 1515, plus one is 1516.
    QTest::newRow("1 CH3") << 0 << 1370 << 1385 << 0.2 << 1506 << 1516;
    QTest::newRow("2 alcohols") << 1 << 3230 << 3550 << 0.015 << 424 << 586;
    QTest::newRow("3 alcohols") << 2 << 1000 << 1075 << 0.2 << 1661 << 1701;
    QTest::newRow("4 ketones") << 3 << 1700 << 1725 << 0.2 << 1336 << 1351;
    QTest::newRow("5 ketones") << 4 << 1355 << 1362 << 0.1 << 1518 << 1523;
    QTest::newRow("6 esters") << 5 << 1735 << 1750 << 0.2 << 1324 << 1333;
    QTest::newRow("7 esters") << 6 << 1170 << 1250 << 0.2 << 1574 << 1616;
    QTest::newRow("8 ethers") << 7 << 1060 << 1150 << 0.2 << 1624 << 1671;
}

void DisplayCoreTest::windowTable()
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
        // A fresh baseline for each case, so that the band of the previous case cannot be found in
        // its place.
        std::vector<double> p = flat();
        // 0.5 is above every threshold in the table and above the 0.1 a maximum must exceed, so
        // only the position decides the result.
        p[static_cast<size_t>(c.point)] = 0.5;
        // Only a pointer is passed, with no length, so the array must cover the whole grid. The
        // wavenumber returned can lie just outside the bounds: for window 1, point 1506 gives
        // 1388, though high is 1385.
        QCOMPARE(findPeakIn(p.data(), low, high, threshold), c.found ? 4400 - 2 * c.point : -1);
    }
}

void DisplayCoreTest::acceptance_data()
{
    // Each row: a spectrum built from (point, value) pairs on a baseline, a search window and
    // threshold, and the expected result. Window 1 is 1370..1385 (points 1506..1516).
    QTest::addColumn<double>("baseline");
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("expected");
    // (4400 - 1378) / 2 = 1511, the middle of the points searched for 1370..1385.
    const int d = pointOfWavenumber(1378);
    auto at = [](int point, double value) { return QPointF(point, value); };

    QTest::newRow("sharp band 0.5 at 1378")
        << 0.0 << QVector<QPointF>{at(d, 0.5)} << 1370 << 1385 << 0.2 << 1378;
    // 0.15 would pass the 0.1 minimum height; it is the drop to the baseline, smaller than 0.2,
    // that rejects it.
    QTest::newRow("band 0.15 below its threshold")
        << 0.0 << QVector<QPointF>{at(d, 0.15)} << 1370 << 1385 << 0.2 << -1;
    // The reverse case: the drop of 0.09 is well over the threshold of 0.015, but the height
    // itself does not exceed 0.1.
    QTest::newRow("band 0.09 in window 2: not above 0.1")
        << 0.0 << QVector<QPointF>{at(pointOfWavenumber(3400), 0.09)} << 3230 << 3550 << 0.015 << -1;
    QTest::newRow("band 0.11 in window 2")
        << 0.0 << QVector<QPointF>{at(pointOfWavenumber(3400), 0.11)} << 3230 << 3550 << 0.015 << 3400;
    // 0.75, 0.5 and 0.25 are exact in binary, so the drop equals the threshold with no rounding
    // and shows that the comparison is strict. Point d - 10 is 1501, outside the points searched
    // for the maximum, yet it still counts as the flank.
    QTest::newRow("left flank exactly threshold below")
        << 0.0 << QVector<QPointF>{at(d, 0.75), at(d - 10, 0.5)} << 1370 << 1385 << 0.25 << -1;
    QTest::newRow("left flank just more than threshold below")
        << 0.0 << QVector<QPointF>{at(d, 0.75), at(d - 10, 0.49)} << 1370 << 1385 << 0.25 << 1378;
    // The same on the other side, at point 1521. The left flank is flat here, so one failing flank
    // is enough to reject the band.
    QTest::newRow("right flank exactly threshold below")
        << 0.0 << QVector<QPointF>{at(d, 0.75), at(d + 10, 0.5)} << 1370 << 1385 << 0.25 << -1;
    QTest::newRow("right flank just more than threshold below")
        << 0.0 << QVector<QPointF>{at(d, 0.75), at(d + 10, 0.49)} << 1370 << 1385 << 0.25 << 1378;
    // The maximum at the window's first point, its outer neighbour just as high.
    QTest::newRow("left neighbour not lower")
        << 0.0 << QVector<QPointF>{at(1505, 0.5), at(1506, 0.5)} << 1370 << 1385 << 0.2 << -1;
    // The maximum's immediate neighbour is as high as itself, so the plateau is refused even
    // though both flanks fall by 0.5.
    QTest::newRow("flat top 1380 1378 1376")
        << 0.0
        << QVector<QPointF>{at(pointOfWavenumber(1380), 0.5), at(pointOfWavenumber(1378), 0.5),
                            at(pointOfWavenumber(1376), 0.5)}
        << 1370 << 1385 << 0.2 << -1;
    // Points 1510 and 1513 are equal but separated by baseline, so each is a proper peak. The
    // lower point index, hence the higher wavenumber, is kept.
    QTest::newRow("equal maxima: the higher wavenumber wins")
        << 0.0 << QVector<QPointF>{at(pointOfWavenumber(1380), 0.5), at(pointOfWavenumber(1374), 0.5)} << 1370
        << 1385 << 0.2 << 1380;
    QTest::newRow("all values at -10") << -10.0 << QVector<QPointF>{} << 1370 << 1385 << 0.2 << -1;
    // The band stands 1.0 above its baseline, more than the threshold, but a maximum of -11 is not
    // above 0.1.
    QTest::newRow("all values below -10")
        << -12.0 << QVector<QPointF>{at(d, -11.0)} << 1370 << 1385 << 0.2 << -1;
    QTest::newRow("negative baseline, band above 0.1")
        << -1.0 << QVector<QPointF>{at(d, 0.2)} << 1370 << 1385 << 0.2 << 1378;
    // 4500 is beyond the grid's start at 4400. The result is -1 even though the band, at point 3
    // or 4394, lies between the two bounds.
    QTest::newRow("window off the grid") << 0.0 << QVector<QPointF>{at(3, 0.5)} << 4390 << 4500 << 0.2 << -1;
}

void DisplayCoreTest::acceptance()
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

void DisplayCoreTest::titleComposition_data()
{
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QString>("title");
    // With no flag set the title is a general one, not an empty string.
    QTest::newRow("nothing shown") << flagsOf({}) << "Spectres IR des solutions";
    QTest::newRow("one") << flagsOf({Unknown}) << "Sol inconnue";
    // The flags are given in reverse here and in the next row: an array of flags keeps no order,
    // so the title follows the catalogue's sequence, with the solvent first.
    QTest::newRow("solvent and DiffB") << flagsOf({DiffB, Solvent}) << "Sol CCL4 + Sol B-CCL4";
    QTest::newRow("SolD and DiffA") << flagsOf({DiffA, SolD}) << "Sol D + Sol A-CCL4";
    QTest::newRow("last only") << flagsOf({DiffD}) << "Sol D-CCL4";
    QTest::newRow("all fourteen")
        << flagsOf({Background, EmptyCell, Solvent, Ref10, Unknown, Ref20, SolA, SolB, SolC, SolD, DiffA,
                    DiffB, DiffC, DiffD})
        << "BACKGROUND + CUVE VIDE + Sol CCL4 + Sol 10% + Sol inconnue + Sol 20% + Sol A + Sol B + Sol C + "
           "Sol D + Sol A-CCL4 + Sol B-CCL4 + Sol C-CCL4 + Sol D-CCL4";
}

void DisplayCoreTest::titleComposition()
{
    QFETCH(Flags, flags);
    QFETCH(QString, title);
    QCOMPARE(plotTitleFor(flags), title);
}

void DisplayCoreTest::readoutNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("french");
    QTest::addColumn<QString>("c");
    QTest::newRow("five digits") << 0.16706 << "0,16706"
                                 << "0.16706";
    QTest::newRow("trailing zeros dropped") << 0.2857 << "0,2857"
                                            << "0.2857";
    // The limit counts significant digits and rounds the last one: 0.123456789 becomes 0.123457.
    QTest::newRow("six digits at most") << 0.123456789 << "0,123457"
                                        << "0.123457";
    QTest::newRow("negative") << -0.04692 << "-0,04692"
                              << "-0.04692";
    // QLocale groups thousands by default, so this row fails if the formatting lets the locale's
    // separator through.
    QTest::newRow("no group separator") << 12345.5 << "12345,5"
                                        << "12345.5";
    QTest::newRow("small") << 1.5e-05 << "1,5e-05"
                           << "1.5e-05";
    QTest::newRow("zero") << 0.0 << "0"
                          << "0";
}

void DisplayCoreTest::readoutNumbers()
{
    QFETCH(double, value);
    QFETCH(QString, french);
    QFETCH(QString, c);
    // Both locales are passed explicitly, so the result does not depend on the language of the
    // machine running the test.
    QCOMPARE(readoutNumber(value, QLocale(QLocale::French, QLocale::France)), french);
    QCOMPARE(readoutNumber(value, QLocale::c()), c);
}

void DisplayCoreTest::readoutLine()
{
    const QVector<ReadoutValue> values = {{"10%", 0.16706}, {"? %", 0.21074}, {"20%", 0.2857}};
    QCOMPARE(readoutText("3018 cm-1", values, QLocale(QLocale::French, QLocale::France)),
             QStringLiteral("3018 cm-1 : 10% 0,16706 ; ? % 0,21074 ; 20% 0,2857"));
    QCOMPARE(readoutText("3018 cm-1", values, QLocale::c()),
             QStringLiteral("3018 cm-1 : 10% 0.16706 ; ? % 0.21074 ; 20% 0.2857"));
    // With no values the position stands alone, without the " : " that otherwise introduces them.
    QCOMPARE(readoutText("450 cm-1", {}, QLocale::c()), QStringLiteral("450 cm-1"));
}

// No widget is created in these tests, so a QCoreApplication is enough and they run without a
// display.
QTEST_GUILESS_MAIN(DisplayCoreTest)
#include "test_core.moc"
