// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration's numbers without a window: the least-squares routine, the reading of the
// absorbance at 3018 cm-1, the report text and the statistics of the plot's corner label.
#include "calibration/calibrationreport.h"
#include "calibration/calibrationstats.h"
#include "calibration/page2.h"
#include "dataset/loader.h"
#include "examplereport.h"
#include "spectrumfiles.h"
#include "textfile.h"
#include "workdir.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <cmath>
#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <vector>

using LongVector = std::vector<long double>;
// QTest stores the cells of a data table as QVariant, so the vector type must be known to the
// meta-type system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(LongVector)

namespace
{

const QString title = QStringLiteral("On récupère les valeurs en absorbance en 3018 cm-1");

// Readings that all succeeded, for tests that need no files. The order is the one
// readCalibrationInputs() gives: 0 %, 10 %, 20 %, then the unknown.
QVector<AbsorbanceReading> found(std::initializer_list<double> absorbances)
{
    QVector<AbsorbanceReading> readings;
    for (double a : absorbances)
        readings.append({ReadStatus::Found, a});
    return readings;
}

#ifdef Q_OS_UNIX
// Runs the fit in a child process and returns its exit signal and what it wrote on stderr.
int regressionInChild(int degre, int debut, int fin, QByteArray* diagnostics)
{
    int pipeEnds[2];
    // -1 is no signal number, so a caller that expects SIGABRT fails when the pipe cannot be made.
    if (pipe(pipeEnds) != 0)
        return -1;
    // A failed assert aborts the whole process. In a forked child it ends only the child, and the
    // test program lives on to inspect the result.
    const pid_t child = fork();
    if (child == 0) {
        // The assert message goes to stderr, which from here on is the pipe the parent reads.
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        const long double x[4] = {0, 1, 2, 3}, y[4] = {1, 2, 3, 4};
        long double coefficients[4] = {0, 0, 0, 0};
        regression(degre, coefficients, x, y, debut, fin);
        // Reached only when no assertion fired. _exit skips the exit handlers and the flushing of
        // stdio buffers copied from the parent, which could otherwise print test output twice.
        _exit(0);
    }
    // The parent has to give up its own write end, or the read loop below would never see the end
    // of the data after the child has died.
    close(pipeEnds[1]);
    char buffer[512];
    ssize_t n;
    // The pipe is drained before waitpid, so a child with a long message cannot block on a full
    // pipe while the parent waits for it.
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        diagnostics->append(buffer, static_cast<int>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // 0 stands for a child that ended without a signal, meaning that regression() returned
    // normally.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}
#endif

} // namespace

// Tests the calibration from the inside out: regression() on plain arrays, then readings taken
// from files in temporary folders, then the report composed from those readings, and last the
// statistics and text of the plot's label. Most report tests write a complete set of four good
// files giving 0.1, 0.3, 0.5 and 0.18, damage or rename one part, and compare the result with
// exampleReport() or its leading lines. Readings and report are tested as a chain, because reading
// stops at the first bad file and the report has to end with the matching error line.
class TestCalibrationNumeric : public QObject
{
    Q_OBJECT

  private slots:
    void regressionFits_data();
    void regressionFits();
    void regressionReturnsEarlyOnTooFewPoints_data();
    void regressionReturnsEarlyOnTooFewPoints();
#ifdef Q_OS_UNIX
    void regressionAssertions_data();
    void regressionAssertions();
#endif

    void fullReport();
    void reportIgnoresTheProcessLocale();
    void numberFormatting_data();
    void numberFormatting();
    void missingFileStopsTheReport_data();
    void missingFileStopsTheReport();
    void absorbanceIsTakenAtAbscissa3018_data();
    void absorbanceIsTakenAtAbscissa3018();
    void fileWithoutUsableValueStopsTheReport_data();
    void fileWithoutUsableValueStopsTheReport();
#ifdef Q_OS_UNIX
    void unreadableFileStopsTheReport();
#endif
    void zeroSlopeGivesNoConcentration_data();
    void zeroSlopeGivesNoConcentration();
    void fileNamesIgnoreLetterCase();

    void statisticsAgainstHandComputation();
    void labelText();
};

// Expected coefficients are in ascending powers, so a straight line lists its intercept first and
// its slope second. debut and fin are the first and last index used, both included: 0 and 2 cover
// three points.
void TestCalibrationNumeric::regressionFits_data()
{
    QTest::addColumn<int>("degre");
    QTest::addColumn<LongVector>("x");
    QTest::addColumn<LongVector>("y");
    QTest::addColumn<int>("debut");
    QTest::addColumn<int>("fin");
    QTest::addColumn<LongVector>("expected");

    QTest::newRow("percent example") << 1 << LongVector{0, 10, 20} << LongVector{0.1L, 0.3L, 0.5L} << 0 << 2
                                     << LongVector{0.1L, 0.02L};
    QTest::newRow("mol/L example") << 1 << LongVector{0, 1.25L, 2.5L} << LongVector{0.1L, 0.3L, 0.5L} << 0
                                   << 2 << LongVector{0.1L, 0.16L};
    QTest::newRow("exact line") << 1 << LongVector{1, 2, 3, 4, 5} << LongVector{1, 4, 7, 10, 13} << 0 << 4
                                << LongVector{-2, 3};
    // Only indices 1 to 3 take part: (1, 1), (2, 3) and (3, 5) lie on y = 2x - 1. The values 100
    // and -100 outside the range would ruin the fit if either were read.
    QTest::newRow("sub-range only") << 1 << LongVector{0, 1, 2, 3, 4} << LongVector{100, 1, 3, 5, -100} << 1
                                    << 3 << LongVector{-1, 2};
    // The points lie on 1 + 2x + 3x², for instance 1 + 4 + 12 = 17 at x = 2. Four points are given
    // because three are too few for a parabola here, as the early-return test below shows.
    QTest::newRow("exact parabola") << 2 << LongVector{-1, 0, 1, 2} << LongVector{2, 1, 6, 17} << 0 << 3
                                    << LongVector{1, 2, 3};

    // Noisy points against the closed-form straight line a = Sxy / Sxx, b = mean y - a mean x.
    const LongVector x{0, 0.5L, 1.25L, 2, 2.5L, 3.1L, 4};
    // Fixed offsets rather than random ones, so each run fits the same points. They move the
    // points off the line, and the expected values therefore come from the formula and not from
    // 0.16 and 0.1.
    const LongVector noise{0.013L, -0.021L, 0.008L, 0.017L, -0.011L, -0.004L, 0.019L};
    LongVector y;
    for (std::size_t i = 0; i < x.size(); ++i)
        y.push_back(0.16L * x[i] + 0.1L + noise[i]);
    long double xMean = 0, yMean = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        xMean += x[i] / x.size();
        yMean += y[i] / x.size();
    }
    long double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - xMean) * (y[i] - yMean);
        sxx += (x[i] - xMean) * (x[i] - xMean);
    }
    const long double a = sxy / sxx;
    QTest::newRow("noisy points") << 1 << x << y << 0 << 6 << LongVector{yMean - a * xMean, a};
}

void TestCalibrationNumeric::regressionFits()
{
    QFETCH(int, degre);
    QFETCH(LongVector, x);
    QFETCH(LongVector, y);
    QFETCH(int, debut);
    QFETCH(int, fin);
    QFETCH(LongVector, expected);

    // The start value is far from every expected coefficient, so one that regression() leaves
    // unwritten is caught.
    LongVector coefficients(expected.size(), -999.0L);
    regression(degre, coefficients.data(), x.data(), y.data(), debut, fin);
    for (std::size_t k = 0; k < expected.size(); ++k) {
        // The normal matrix is solved in double precision.
        const long double error = std::fabs(coefficients[k] - expected[k]);
        QVERIFY2(error < 1e-12L, qPrintable(QStringLiteral("coefficient %1: %2 instead of %3")
                                                .arg(k)
                                                .arg(static_cast<double>(coefficients[k]), 0, 'g', 17)
                                                .arg(static_cast<double>(expected[k]), 0, 'g', 17)));
    }
}

// Each row has at most degre + 1 points, counted as fin - debut + 1. Two points for a line or
// three for a parabola would fix the curve exactly, yet regression() is expected to return for
// them too; it wants at least one point more than there are coefficients.
void TestCalibrationNumeric::regressionReturnsEarlyOnTooFewPoints_data()
{
    QTest::addColumn<int>("degre");
    QTest::addColumn<int>("debut");
    QTest::addColumn<int>("fin");
    QTest::newRow("two points, line") << 1 << 0 << 1;
    QTest::newRow("three points, parabola") << 2 << 1 << 3;
    QTest::newRow("three points, cubic") << 3 << 0 << 2;
}

void TestCalibrationNumeric::regressionReturnsEarlyOnTooFewPoints()
{
    QFETCH(int, degre);
    QFETCH(int, debut);
    QFETCH(int, fin);
    const long double x[4] = {0, 1, 2, 3}, y[4] = {1, 3, 5, 7};
    // All four slots are checked afterwards, so an early return must leave the caller's array
    // wholly untouched, with neither results nor zeros written to it.
    long double coefficients[4] = {-7, -7, -7, -7};
    regression(degre, coefficients, x, y, debut, fin);
    for (long double c : coefficients)
        QCOMPARE(static_cast<double>(c), -7.0);
}

#ifdef Q_OS_UNIX
void TestCalibrationNumeric::regressionAssertions_data()
{
    QTest::addColumn<int>("degre");
    QTest::addColumn<int>("debut");
    QTest::addColumn<int>("fin");
    QTest::addColumn<QByteArray>("expression");
    QTest::newRow("empty range") << 1 << 2 << 2 << QByteArray("fin>debut");
    // Both arguments are wrong in this row, the degree 0 and the range 3 to 1. The message must
    // name the range, which pins the order of the two assertions.
    QTest::newRow("range checked first") << 0 << 3 << 1 << QByteArray("fin>debut");
    QTest::newRow("degree 0") << 0 << 0 << 3 << QByteArray("degre>0");
}

void TestCalibrationNumeric::regressionAssertions()
{
    QFETCH(int, degre);
    QFETCH(int, debut);
    QFETCH(int, fin);
    QFETCH(QByteArray, expression);
    QByteArray diagnostics;
    QCOMPARE(regressionInChild(degre, debut, fin, &diagnostics), SIGABRT);
    // The C library quotes the failed expression between a backquote and an apostrophe, so the
    // spelling of the assertion in the source, spaces included, is part of what is checked.
    QVERIFY2(diagnostics.contains("`" + expression + "'"), diagnostics.constData());
    QVERIFY2(diagnostics.contains("page2"), diagnostics.constData());
}
#endif

void TestCalibrationNumeric::fullReport()
{
    QTemporaryDir dir;
    writeCalibrationFiles(QDir(dir.path()), 0.1, 0.3, 0.5, 0.18);
    const CalibrationReport report = composeCalibrationReport(readCalibrationInputs(dir.path()));
    QCOMPARE(report.lines, exampleReport());
    QCOMPARE(report.lines.size(), 30);
    QVERIFY(report.complete);
    // The report carries the fit in mol/L, hence a slope of 0.16 and not the 0.02 of the percent
    // fit; the concentration of 0.5 is in mol/L as well.
    QCOMPARE(static_cast<double>(report.slope), 0.16);
    QCOMPARE(static_cast<double>(report.intercept), 0.1);
    QCOMPARE(report.concentration, 0.5);
    QCOMPARE(report.absorbances[3], 0.18);
}

void TestCalibrationNumeric::reportIgnoresTheProcessLocale()
{
    QTemporaryDir dir;
    writeCalibrationFiles(QDir(dir.path()), 0.1, 0.3, 0.5, 0.18);
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale is changed.
    const QByteArray previous = std::setlocale(LC_ALL, nullptr);
    // Its name on POSIX systems, then on Windows.
    QVERIFY(std::setlocale(LC_ALL, "fr_FR.UTF-8") || std::setlocale(LC_ALL, "French_France.1252"));
    // Qt keeps its own default locale apart from the C library's. Both are made French, where the
    // decimal sign is a comma, so that a parse or a print through either one would show up as a
    // changed report.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const CalibrationReport report = composeCalibrationReport(readCalibrationInputs(dir.path()));
    // Both locales are reset before the comparison, because a failing QCOMPARE leaves the function
    // at once and the French settings would leak into the tests that follow.
    std::setlocale(LC_ALL, previous.constData());
    QLocale::setDefault(QLocale::c());
    QCOMPARE(report.lines, exampleReport());
}

void TestCalibrationNumeric::numberFormatting_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("six digits") << 0.123456789 << "0.123457";
    QTest::newRow("trailing zeros dropped") << 2.5 << "2.5";
    QTest::newRow("integer") << 4.0 << "4";
    QTest::newRow("small fixed") << 0.00012 << "0.00012";
    QTest::newRow("small exponent") << 0.0000123456 << "1.23456e-05";
    QTest::newRow("large fixed") << 123456.0 << "123456";
    QTest::newRow("large exponent") << 1234567.0 << "1.23457e+06";
    QTest::newRow("negative") << -0.0125 << "-0.0125";
}

void TestCalibrationNumeric::numberFormatting()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatReportNumber(value), text);
}

void TestCalibrationNumeric::missingFileStopsTheReport_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QStringList>("expected");
    const QStringList lines = exampleReport();
    QTest::newRow("0%") << "0.TXT"
                        << QStringList{title, QStringLiteral("Erreur, la solution 0% n'a pas été trouvée")};
    // The report keeps what was read before the gap: the title and the 0 % line, then the error.
    // Each later file in the reading order leaves one more line in place.
    QTest::newRow("10%") << "10.TXT"
                         << (QStringList(lines.mid(0, 2))
                             << QStringLiteral("Erreur, la solution 10% n'a pas été trouvée"));
    QTest::newRow("20%") << "20.TXT"
                         << (QStringList(lines.mid(0, 3))
                             << QStringLiteral("Erreur, la solution 20% n'a pas été trouvée"));
    QTest::newRow("unknown") << "inconnu.TXT"
                             << (QStringList(lines.mid(0, 4))
                                 << QStringLiteral("Erreur, la solution inconnue n'a pas été trouvée"));
}

void TestCalibrationNumeric::missingFileStopsTheReport()
{
    QFETCH(QString, missing);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    writeCalibrationFiles(QDir(dir.path()), 0.1, 0.3, 0.5, 0.18);
    QVERIFY(QFile::remove(QDir(dir.path()).filePath(missing)));
    const QVector<AbsorbanceReading> readings = readCalibrationInputs(dir.path());
    // Nothing after the missing file is read.
    QCOMPARE(readings.size(), expected.size() - 1);
    // The missing file still gets an entry of its own, which is why the readings number one fewer
    // than the lines: only the title has no reading. Without 10.TXT there are two readings and
    // three lines.
    QCOMPARE(readings.last().status, ReadStatus::Missing);
    const CalibrationReport report = composeCalibrationReport(readings);
    QCOMPARE(report.lines, expected);
    QVERIFY(!report.complete);
}

void TestCalibrationNumeric::absorbanceIsTakenAtAbscissa3018_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<double>("absorbance");
    // The first line of this text is 4400;0.301812, so a search for the characters 3018 anywhere
    // in a line would stop there and return 0.301812 in place of 0.25.
    QTest::newRow("ordinate digits before the point") << spectrumText(0.25) << 0.25;
    // Both decoys contain the digits 3018 within a longer abscissa, one at its start and one at
    // its end, so neither a prefix nor a suffix match is enough.
    QTest::newRow("abscissa digits in a longer number")
        << QByteArray("30180;0.9\n13018;0.8\n3018;0.42\n") << 0.42;
    QTest::newRow("windows line ends") << QByteArray("3020;0.301812\r\n3018;0.125\r\n3016;0.2\r\n") << 0.125;
    QTest::newRow("spaces and decimals") << QByteArray(" 3018.000 ; 1.5e-3 \n") << 0.0015;
    QTest::newRow("first of two") << QByteArray("3018;0.3\n3018;0.4\n") << 0.3;
    // Files off the acquisition program's grid: the value at 3018 cm-1 is the same in both programs.
    auto lines = [](int n, double first, double step) {
        // Each ordinate is its abscissa divided by 10000, so the value tells which line it was
        // taken from: 0.3018 can only come from 3018, whatever the line's position in the file.
        QByteArray text;
        for (int i = 0; i < n; ++i)
            text += QByteArray::number(first + step * i, 'g', 10) + ';' +
                    QByteArray::number((first + step * i) / 10000.0, 'g', 10) + '\n';
        return text;
    };
    QTest::newRow("from 4000 down") << lines(1976, 4000, -2) << 0.3018;
    QTest::newRow("upwards") << lines(1976, 450, 2) << 0.3018;
    QTest::newRow("steps of 1") << lines(3951, 4400, -1) << 0.3018;
    // 3018.02 is 0.02 away and must be passed over although it comes first; 3017.991 is 0.009 away
    // and counts as 3018.
    QTest::newRow("within 0.01 cm-1") << QByteArray("3018.02;0.9\n3017.991;0.5\n") << 0.5;
}

void TestCalibrationNumeric::absorbanceIsTakenAtAbscissa3018()
{
    QFETCH(QByteArray, contents);
    QFETCH(double, absorbance);
    WorkDir work;
    // readSpectrumSet() is given no folder, so the file is written under a relative path and the
    // two readers are run on the same one.
    writeTextFile(QStringLiteral("data/20.TXT"), contents);
    const AbsorbanceReading reading = readAbsorbanceAt3018(QStringLiteral("data/20.TXT"));
    QCOMPARE(reading.status, ReadStatus::Found);
    QCOMPARE(reading.absorbance, absorbance);
    // What KORVAL_IR puts in its 3018 row for the same file.
    QCOMPARE(readSpectrumSet().values[Ref20][size_t(pointOfWavenumber(3018))], absorbance);
}

void TestCalibrationNumeric::fileWithoutUsableValueStopsTheReport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("errorLine");
    const QString noValue10 = QStringLiteral("Erreur, la solution 10% n'a pas de valeur en 3018 cm-1");
    QTest::newRow("empty file") << "10.TXT" << QByteArray() << noValue10;
    // The digits 3018 occur only in an ordinate, and the abscissas on either side are 2 cm-1 away.
    // Neither a neighbour nor an interpolated value may stand in for the missing point.
    QTest::newRow("no point at 3018") << "10.TXT" << QByteArray("3020;0.3018\n3016;0.4\n") << noValue10;
    QTest::newRow("ordinate not a number") << "10.TXT" << QByteArray("3018;abc\n") << noValue10;
    QTest::newRow("no separator") << "10.TXT" << QByteArray("3018\n") << noValue10;
    QTest::newRow("unknown solution")
        << "inconnu.TXT" << QByteArray("garbage\n")
        << QStringLiteral("Erreur, la solution inconnue n'a pas de valeur en 3018 cm-1");
}

void TestCalibrationNumeric::fileWithoutUsableValueStopsTheReport()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QString, errorLine);
    QTemporaryDir dir;
    writeCalibrationFiles(QDir(dir.path()), 0.1, 0.3, 0.5, 0.18);
    // Replaces one of the four good files, so whatever goes wrong is due to these contents alone.
    writeTextFile(QDir(dir.path()).filePath(file), contents);
    const QVector<AbsorbanceReading> readings = readCalibrationInputs(dir.path());
    QCOMPARE(readings.last().status, ReadStatus::NoValueAt3018);
    const CalibrationReport report = composeCalibrationReport(readings);
    QCOMPARE(report.lines.last(), errorLine);
    // The title plus one line per reading, the failed one included: a bad 10.TXT gives two
    // readings and three lines, a bad inconnu.TXT four and five.
    QCOMPARE(report.lines.size(), readings.size() + 1);
    QVERIFY(!report.complete);
}

#ifdef Q_OS_UNIX
void TestCalibrationNumeric::unreadableFileStopsTheReport()
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    writeCalibrationFiles(d, 0.1, 0.3, 0.5, 0.18);
    // The good file has to go first, since QFile::link does not replace an existing file.
    QVERIFY(QFile::remove(d.filePath(QStringLiteral("0.TXT"))));
    // A file that exists but whose reading fails, even for root: the first page of the process's
    // own memory is never mapped, so reading it gives an input/output error.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), d.filePath(QStringLiteral("0.TXT"))));
    const QVector<AbsorbanceReading> readings = readCalibrationInputs(dir.path());
    // 0.TXT is the first file read, so its failure leaves a single reading. The status differs
    // from Missing, and the report words it differently too.
    QCOMPARE(readings.size(), 1);
    QCOMPARE(readings[0].status, ReadStatus::Unreadable);
    QCOMPARE(composeCalibrationReport(readings).lines,
             (QStringList{title, QStringLiteral("Erreur, la solution 0% n'a pas pu être lue")}));

    // Root may read a file whatever its permission bits say, so this part would fail when the
    // tests run as root.
    if (geteuid() != 0) {
        // Without root, a file without read permission cannot be opened.
        QVERIFY(QFile::remove(d.filePath(QStringLiteral("0.TXT"))));
        writeTextFile(d.filePath(QStringLiteral("0.TXT")), spectrumText(0.1));
        QVERIFY(QFile::setPermissions(d.filePath(QStringLiteral("0.TXT")), QFileDevice::WriteOwner));
        QCOMPARE(readAbsorbanceAt3018(d.filePath(QStringLiteral("0.TXT"))).status, ReadStatus::Unreadable);
    }
}
#endif

void TestCalibrationNumeric::zeroSlopeGivesNoConcentration_data()
{
    QTest::addColumn<double>("a10");
    QTest::newRow("three equal references") << 0.3;
    // With references at 0, 10 and 20 the slope only depends on the two outer ones.
    QTest::newRow("equal outer references") << 0.45;
}

void TestCalibrationNumeric::zeroSlopeGivesNoConcentration()
{
    QFETCH(double, a10);
    const CalibrationReport report = composeCalibrationReport(found({0.3, a10, 0.3, 0.18}));
    QVERIFY(!report.complete);
    // The title, four readings, two empty lines, the regression heading, a, b and the error make
    // 11. The report breaks off in its percent half, before any concentration is printed.
    QCOMPARE(report.lines.size(), 11);
    QCOMPARE(report.lines.mid(0, 2), exampleReport().mid(0, 2).replaceInStrings("0.1", "0.3"));
    QCOMPARE(report.lines[7], QStringLiteral("Regression lineaire : y = a.x + b"));
    // Only the start of the line is compared, because rounding may leave a tiny slope in place of
    // an exact 0. The intercept differs between the rows: it is the mean of the references, 0.3 or
    // 0.35.
    QVERIFY(report.lines[8].startsWith(QStringLiteral("a = ")));
    QVERIFY(report.lines[9].startsWith(QStringLiteral("b = ")));
    QCOMPARE(
        report.lines[10],
        QStringLiteral("Erreur, la pente de la droite est nulle : la concentration inconnue ne peut pas être "
                       "calculée"));
    // Dividing by a zero slope would give an infinity or a NaN; no line may show one.
    for (const QString& line : report.lines) {
        QVERIFY2(!line.contains(QStringLiteral("inf")) && !line.contains(QStringLiteral("nan")),
                 qPrintable(line));
    }
}

// Three of the four names differ in case from those writeCalibrationFiles() uses. On a
// case-sensitive file system, opening the fixed names directly would miss them.
void TestCalibrationNumeric::fileNamesIgnoreLetterCase()
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    writeTextFile(d.filePath(QStringLiteral("0.txt")), spectrumText(0.1));
    writeTextFile(d.filePath(QStringLiteral("10.Txt")), spectrumText(0.3));
    writeTextFile(d.filePath(QStringLiteral("20.TXT")), spectrumText(0.5));
    writeTextFile(d.filePath(QStringLiteral("INCONNU.TXT")), spectrumText(0.18));
    const CalibrationReport report = composeCalibrationReport(readCalibrationInputs(dir.path()));
    QCOMPARE(report.lines, exampleReport());
}

void TestCalibrationNumeric::statisticsAgainstHandComputation()
{
    // Worked by hand in fractions: mean x = 5/4, mean y = 23/75, Sxx = 25/8, a = 4/25, b = 8/75,
    // residuals (-1, 2, -1)/150, so SSres = 1/3750, SStot = 301/3750 and R^2 = 300/301;
    // x0 = (9/50 - 8/75) / (4/25) = 11/24 and the root's argument is 1 + 1/3 + 0.2 ... = 2761/1800.
    const double x[3] = {0.0, 1.25, 2.5};
    const double y[3] = {0.1, 0.32, 0.5};
    // The slope and intercept are handed in, not fitted again, so they must belong to the same
    // points; 8/75 is the exact intercept for these three.
    const CalibrationStatistics s = calibrationStatistics(x, y, 3, 0.16, 8.0 / 75.0, 0.18);
    QCOMPARE(s.rSquared, 300.0 / 301.0);
    // Three points less two fitted coefficients leave one degree of freedom, so the sum of squares
    // is divided by 1.
    QCOMPARE(s.residualSd, std::sqrt(1.0 / 3750.0));
    QCOMPARE(s.concentration, 11.0 / 24.0);
    QCOMPARE(s.uncertainty, std::sqrt(1.0 / 3750.0) / 0.16 * std::sqrt(2761.0 / 1800.0));
    // A check against a plain decimal, so that a slip shared by the code and the fractions above
    // would still be noticed: 0.0163299 / 0.16 * 1.238503 = 0.126404.
    QVERIFY(std::fabs(s.uncertainty - 0.126404) < 1e-6);

    // Points on the line (up to the rounding of 0.1 and 0.16): R^2 is 1 and nothing is uncertain.
    const double onLine[3] = {0.1, 0.3, 0.5};
    const CalibrationStatistics exact = calibrationStatistics(x, onLine, 3, 0.16, 0.1, 0.18);
    QCOMPARE(exact.rSquared, 1.0);
    // QCOMPARE allows a relative difference, which against 0.0 leaves no room at all. The rounding
    // residue of points on the line must therefore come out as exactly zero.
    QCOMPARE(exact.uncertainty, 0.0);
}

void TestCalibrationNumeric::labelText()
{
    CalibrationStatistics s;
    s.slope = 0.16;
    // A negative intercept must appear as "- 0.0125" with its sign turned into the operator, not
    // as "+ -0.0125". The uncertainty is cut to three digits, 0.126404 to 0.126, while the other
    // numbers keep six.
    s.intercept = -0.0125;
    s.rSquared = 0.996678;
    s.concentration = 0.458333;
    s.uncertainty = 0.126404;
    QCOMPARE(calibrationLabelText(s),
             QStringLiteral("y = 0.16 x - 0.0125\nR² = 0.996678\nc = 0.458333 mol/L, u(c) = 0.126 mol/L"));
    s.intercept = 0.1;
    QVERIFY(calibrationLabelText(s).startsWith(QStringLiteral("y = 0.16 x + 0.1\n")));
}

QTEST_GUILESS_MAIN(TestCalibrationNumeric)
#include "tst_calibrationnumeric.moc"
