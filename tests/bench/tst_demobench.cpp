// SPDX-License-Identifier: GPL-3.0-or-later
// The committed demo bench (examples/bench/data) is checked the way the programs use it: converted
// with AsciiExport, difference spectra formed as the acquisition program forms them, the eight peak
// windows searched, and the calibration's readings at 3018 cm-1.
#include "calibration/calibrationreport.h"
#include "dataset/catalogue.h"
#include "display/peaksearch.h"
#include "jcamp/asciiexport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <map>
#include <vector>

namespace
{

const QString BenchData = QStringLiteral(KORVAL_SOURCE_DIR "/examples/bench/data");
const QStringList BenchFiles = {"BACKGROUND.JDX", "CUVE_VIDE.JDX", "0.JDX", "10.JDX", "INCONNU.JDX",
                                "20.JDX",         "A.JDX",         "B.JDX", "C.JDX",  "D.JDX"};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The value of a text-file line as the programs take it: what follows the first ";".
double ordinateOf(const QByteArray& line)
{
    const int sep = line.indexOf(';');
    return (sep < 0 ? line : line.mid(sep + 1)).trimmed().toDouble();
}

} // namespace

Q_DECLARE_METATYPE(std::vector<int>)

class DemoBenchTest : public QObject
{
    Q_OBJECT

    QTemporaryDir work;
    std::map<QString, QList<QByteArray>> lines; // text-file lines by JCAMP-DX name
    std::map<QString, std::vector<double>> values;

  private slots:
    void initTestCase();
    void filesAreWhatTheGeneratorWrites();
    void everySpectrumIsOnTheGrid();
    void differencePeaks_data();
    void differencePeaks();
    void calibrationSeriesIsLinear();
};

void DemoBenchTest::initTestCase()
{
    QVERIFY(work.isValid());
    for (const QString& name : BenchFiles) {
        const QString txt = work.filePath(QFileInfo(name).completeBaseName() + ".TXT");
        const QByteArray jdx = QFile::encodeName(BenchData + "/" + name);
        QCOMPARE(AsciiExport(jdx.constData(), QFile::encodeName(txt).constData(), ";"), 0);
        QList<QByteArray> l = readAll(txt).split('\n');
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        std::vector<double> v;
        for (const QByteArray& line : l)
            v.push_back(ordinateOf(line));
        lines[name] = l;
        values[name] = v;
    }
}

void DemoBenchTest::filesAreWhatTheGeneratorWrites()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess mkbench;
    mkbench.start(QStringLiteral(MKBENCH_PATH), {out.path()});
    QVERIFY(mkbench.waitForFinished(60000));
    QCOMPARE(mkbench.exitStatus(), QProcess::NormalExit);
    QCOMPARE(mkbench.exitCode(), 0);
    QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    QStringList committed = QDir(BenchData).entryList({"*.JDX"}, QDir::Files, QDir::Name);
    QCOMPARE(written, committed);
    QStringList expected = BenchFiles;
    expected.sort();
    QCOMPARE(written, expected);
    for (const QString& name : written) {
        const QByteArray fresh = readAll(out.filePath(name));
        QVERIFY2(!fresh.isEmpty(), qPrintable(name));
        QVERIFY2(fresh == readAll(BenchData + "/" + name),
                 qPrintable(name + " differs from what mkbench writes now; regenerate the bench"));
    }
}

void DemoBenchTest::everySpectrumIsOnTheGrid()
{
    for (const QString& name : BenchFiles) {
        const QList<QByteArray>& l = lines[name];
        QCOMPARE(l.size(), PointCount);
        for (int i = 0; i < PointCount; ++i) {
            const QByteArray x = l[i].left(l[i].indexOf(';'));
            QVERIFY2(x.toDouble() == wavenumberOfPoint(i), qPrintable(name + ": " + l[i]));
        }
        // Absorbances an instrument with a little stray light can show.
        for (double a : values[name])
            QVERIFY2(a > -0.05 && a < 3.5, qPrintable(name));
    }
    // The solvent's C-Cl stretch near 790 cm-1 saturates; nothing absorbs in an empty beam.
    QVERIFY(values["0.JDX"][(4400 - 790) / 2] > 2.0);
    for (double a : values["BACKGROUND.JDX"])
        QVERIFY(std::abs(a) < 0.05);
}

// Expected peak per window (in the order of peakWindows()), -1 for none, and how far the found
// wavenumber may lie from the band's centre.
void DemoBenchTest::differencePeaks_data()
{
    QTest::addColumn<QString>("solution");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::addColumn<int>("tolerance");
    //                                                     CH3 O-H   C-O   C=O   CH3  C=O  C-O   C-O-C
    QTest::newRow("A, methanol") << "A.JDX" << std::vector<int>{-1, 3345, 1030, -1, -1, -1, -1, -1} << 12;
    QTest::newRow("B, acetone") << "B.JDX" << std::vector<int>{-1, -1, -1, 1715, 1362, -1, -1, -1} << 2;
    QTest::newRow("C, ethyl acetate")
        << "C.JDX" << std::vector<int>{1373, -1, -1, -1, -1, 1742, 1240, -1} << 2;
    QTest::newRow("D, diethyl ether") << "D.JDX" << std::vector<int>{1383, -1, -1, -1, -1, -1, -1, 1122} << 2;
}

void DemoBenchTest::differencePeaks()
{
    QFETCH(QString, solution);
    QFETCH(std::vector<int>, expected);
    QFETCH(int, tolerance);

    const auto& windows = peakWindows();
    const int lows[8] = {1370, 3230, 1000, 1700, 1355, 1735, 1170, 1060};
    for (int w = 0; w < 8; ++w)
        QCOMPARE(windows[w].low, lows[w]);

    // The difference curve as the plot holds it: solution - solvent, 0 from point 1770 on.
    const std::vector<double>& sol = values[solution];
    const std::vector<double>& solvent = values["0.JDX"];
    std::vector<double> diff(PointCount, 0.0);
    for (int i = 0; i <= DiffPlotLastPoint; ++i)
        diff[i] = sol[i] - solvent[i];

    for (int w = 0; w < 8; ++w) {
        const int found = findPeakIn(diff.data(), windows[w].low, windows[w].high, windows[w].threshold);
        const QString what = QString("window %1-%2: found %3, expected %4")
                                 .arg(windows[w].low)
                                 .arg(windows[w].high)
                                 .arg(found)
                                 .arg(expected[w]);
        if (expected[w] < 0)
            QVERIFY2(found == -1, qPrintable(what));
        else
            QVERIFY2(found != -1 && std::abs(found - expected[w]) <= tolerance, qPrintable(what));
    }
}

// The calibration takes the first line containing "3018"; that must be the point at 3018 cm-1,
// and the chloroform series must rise linearly through it, the unknown at 14 %.
void DemoBenchTest::calibrationSeriesIsLinear()
{
    std::map<QString, double> a;
    for (const char* file : {"0.JDX", "10.JDX", "INCONNU.JDX", "20.JDX"}) {
        const QString name = file;
        const QList<QByteArray>& l = lines[name];
        int taken = 0;
        while (taken < l.size() && !l[taken].contains("3018"))
            ++taken;
        QCOMPARE(taken, (4400 - 3018) / 2);
        QVERIFY(l[taken].startsWith("3018;"));
        a[name] = ordinateOf(l[taken]);
    }
    const double a0 = a["0.JDX"], a10 = a["10.JDX"], au = a["INCONNU.JDX"], a20 = a["20.JDX"];
    QVERIFY(a0 < a10);
    QVERIFY(a10 < au);
    QVERIFY(au < a20);
    // Least-squares line through (0, a0), (10, a10), (20, a20).
    const double slope = (a20 - a0) / 20.0;
    const double intercept = (a0 + a10 + a20) / 3.0 - slope * 10.0;
    QVERIFY2(std::abs(a10 - (slope * 10.0 + intercept)) < 0.03 * (a20 - a0), "10 % lies off the line");
    const double unknown = (au - intercept) / slope;
    QVERIFY2(std::abs(unknown - 14.0) < 1.0, qPrintable(QString::number(unknown)));

    // The calibration program itself, run on the converted files, finds the same readings and
    // reports the unknown near 14 % (1.75 mol/L).
    const QVector<AbsorbanceReading> readings = readCalibrationInputs(work.path());
    QCOMPARE(readings.size(), 4);
    const double expected[4] = {a0, a10, a20, au};
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(readings[k].status, ReadStatus::Found);
        QCOMPARE(readings[k].absorbance, expected[k]);
    }
    const CalibrationReport report = composeCalibrationReport(readings);
    QVERIFY(report.complete);
    QVERIFY2(std::abs(report.concentration - 1.75) < 0.125,
             qPrintable(QString::number(report.concentration)));
}

QTEST_GUILESS_MAIN(DemoBenchTest)
#include "tst_demobench.moc"
