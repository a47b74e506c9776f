// SPDX-License-Identifier: GPL-3.0-or-later
// The widget-free part of the data set: ordinate parsing, reading the text files into a spectrum
// set with its differences and range, and the CSV lines and numbers.
#include "dataset/catalogue.h"
#include "dataset/csvexport.h"
#include "dataset/datafile.h"
#include "dataset/loader.h"
#include "jcamp/numbers.h"
#include "textfile.h"
#include "workdir.h"

#include <QLocale>
#include <QtTest>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

Q_DECLARE_METATYPE(std::vector<double>)

namespace
{

// A text file of n lines "wavenumber;value(i)".
QByteArray textFile(int n, const std::function<double(int)>& value)
{
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += QByteArray::number(4400 - 2 * i) + ';' + QByteArray::number(value(i), 'g', 6) + '\n';
    return text;
}

// A number as the CSV file writes it.
QString csvNumber(double v)
{
    // The text is not taken as null-terminated: its length comes from the end pointer that
    // formatCsvNumber returns.
    char text[jcampnum::General6MaxLength];
    const char* end = formatCsvNumber(text, v);
    return QString::fromLatin1(text, static_cast<int>(end - text));
}

// Sets the C and Qt locales to French (comma as decimal point) for as long as it lives.
class FrenchLocale
{
  public:
    // A null name only asks for the current locale. The answer is copied at once, because a later
    // setlocale call may overwrite the text it points to.
    FrenchLocale() : previous(std::setlocale(LC_ALL, nullptr))
    {
        // Its name on POSIX systems, then on Windows.
        if (!std::setlocale(LC_ALL, "fr_FR.UTF-8"))
            std::setlocale(LC_ALL, "French_France.1252");
        // Qt keeps a default locale of its own, which setlocale does not touch. When neither C
        // locale name is installed, the C locale stays as it was and only this one is French.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    ~FrenchLocale()
    {
        // Puts back the C locale under its saved name; the Qt default below becomes the plain C
        // locale.
        std::setlocale(LC_ALL, previous.c_str());
        QLocale::setDefault(QLocale::c());
    }

  private:
    std::string previous;
};

} // namespace

class DatasetTest : public QObject
{
    Q_OBJECT

  private slots:
    // Pairs a line with the two numbers expected from it. The fields fail apart from each other: a
    // bad abscissa gives NaN while the ordinate may still be read, and a bad ordinate gives 0.
    void parseTextLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<double>("abscissa");
        QTest::addColumn<double>("ordinate");
        const double none = std::nan("");
        auto row = [](const char* name, const char* line, double abscissa, double ordinate) {
            QTest::newRow(name) << QByteArray(line) << abscissa << ordinate;
        };
        row("abscissa and ordinate", "4400;0.25", 4400, 0.25);
        // Without a separator the whole line is the ordinate.
        row("no separator", "0.5", none, 0.5);
        row("empty line", "", none, 0.0);
        row("nothing after the separator", "4400;", 4400, 0.0);
        row("blanks around", " 4400.000 ; \t1.5 ", 4400, 1.5);
        row("negative", "4398;-2.5", 4398, -2.5);
        row("plus sign", "+4398;+2.5", 4398, 2.5);
        row("exponent", "4.398e3;1.23457e-05", 4398, 1.23457e-05);
        row("three-digit exponent", "4398;1.234E+003", 4398, 1234.0);
        row("leading point", "4398;.5", 4398, 0.5);
        row("trailing point", "4398;5.", 4398, 5.0);
        // A comma is not a decimal point, and the field is refused whole rather than read up to
        // the comma as 4398 and 1.
        row("decimal comma", "4398,5;1,5", none, 0.0);
        // Only the first separator splits the line: the ordinate field is "0.25;7", which is no
        // number, while the abscissa stays good.
        row("second separator", "4398;0.25;7", 4398, 0.0);
        row("words", "nombre d'onde;absorbance", none, 0.0);
        row("number then text", "4398cm;2.5x", none, 0.0);
        row("two signs", "--4398;+-1", none, 0.0);
        // Texts that many number parsers accept as NaN or infinity count as unreadable here, so
        // the ordinate is 0 and stays finite.
        row("not a number", "nan;nan", none, 0.0);
        row("infinity", "inf;inf", none, 0.0);
        // Too large for a double, so it is treated like any other unreadable number instead of
        // becoming infinite.
        row("overflow", "1e999;1e999", none, 0.0);
        row("separator only", ";", none, 0.0);
    }
    void parseTextLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(double, abscissa);
        QFETCH(double, ordinate);
        const std::string_view text(line.constData(), size_t(line.size()));
        // Parsed before the French locale is set, then once more under it in the loop, so a parser
        // that follows the locale would differ between the two. The leading :: reaches the tested
        // function, which this method's name hides.
        const TextLine plain = ::parseTextLine(text);
        FrenchLocale french;
        for (const TextLine& parsed : {plain, ::parseTextLine(text)}) {
            QCOMPARE(parsed.ordinate, ordinate);
            // NaN is not equal to itself under ==, so it gets a check of its own.
            if (std::isnan(abscissa))
                QVERIFY2(std::isnan(parsed.abscissa), qPrintable(QString::number(parsed.abscissa)));
            else
                QCOMPARE(parsed.abscissa, abscissa);
        }
    }

    // For every finite number, the same value as QString::toDouble gives (which ignores the locale).
    void parseAgreesWithQString()
    {
        const char* numbers[] = {"0",      "-0",   "1",     "0.1", "123.456", "-0.000123457", "1e+06",
                                 "2.5e-5", "4400", "1.5E3", " 7 ", "3.",      "-.25",         "1e-300",
                                 "1,5",    "0x10", "1e",    "--1", "1 000",   "12a",          "4e-320"};
        FrenchLocale french;
        for (const char* number : numbers) {
            bool ok = false;
            const double viaQt = QString::fromLatin1(number).toDouble(&ok);
            // The fixed abscissa puts the number under test into the ordinate field.
            const QByteArray line = QByteArray("4400;") + number;
            QCOMPARE(::parseTextLine(std::string_view(line.constData(), size_t(line.size()))).ordinate,
                     ok && std::isfinite(viaQt) ? viaQt : 0.0);
        }
        // Decimals of every length up to twenty digits, the point anywhere, as text files hold them.
        std::mt19937_64 random(7);
        // The generator's seed is fixed, so each run tries the same 100000 numbers and a failure
        // can be repeated.
        for (int n = 0; n < 100000; ++n) {
            QByteArray number = random() % 3 == 0 ? "-" : "";
            const int digits = 1 + int(random() % 20);
            // Runs from -1 to digits. With three digits, -1 gives "123", 0 gives ".123", 1 gives
            // "1.23" and 3 gives "123.".
            const int point = int(random() % (digits + 2)) - 1; // -1: no point
            for (int k = 0; k < digits; ++k) {
                if (k == point)
                    number += '.';
                number += char('0' + random() % 10);
            }
            // The digit loop ends at digits - 1, so a point after the last digit is added here.
            if (point == digits)
                number += '.';
            const QByteArray line = "4400;" + number;
            const double viaQt = QString::fromLatin1(number).toDouble();
            const double parsed =
                ::parseTextLine(std::string_view(line.constData(), size_t(line.size()))).ordinate;
            // Compares the bits, because QCOMPARE lets doubles differ slightly and takes -0 and 0
            // as equal. A parser that is off in the last digit, or that loses the sign of "-0",
            // fails here.
            if (std::memcmp(&parsed, &viaQt, sizeof parsed) != 0)
                QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3")
                                     .arg(QString::fromLatin1(number))
                                     .arg(parsed, 0, 'g', 17)
                                     .arg(viaQt, 0, 'g', 17)));
        }
    }

    // Each line's value goes to the row of its own wavenumber, within 0.01 cm-1; the first line
    // of a row wins, and rows no line reaches hold 0.
    void placeOnGrid_data()
    {
        // The expected text lists the reached rows as "row=value" in rising row order; rows that
        // no line reaches are left out of it.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("placed");
        auto row = [](const char* name, const char* text, const char* placed) {
            QTest::newRow(name) << QByteArray(text) << QString(placed);
        };
        row("line ends", "4400;1\n4398;2\n", "0=1 1=2");
        row("no final line end", "4400;1\n4398;2", "0=1 1=2");
        row("CR LF", "4400;1\r\n4398;2\r\n", "0=1 1=2");
        // A line's place in the file does not matter: 4396 goes to row (4400 - 4396) / 2 = 2, and
        // row 1 stays unreached.
        row("empty line inside", "4400;1\n\n4396;3\n", "0=1 2=3");
        row("empty file", "", "");
        // An ordinate alone has no wavenumber to place it by, so the file reaches no row.
        row("no abscissa", "0.5\n", "");
        // 450 is row 1975 and 452 is row 1974, so a rising file ends up in the same rows as a
        // falling one.
        row("upwards", "450;1\n452;2\n", "1974=2 1975=1");
        row("from 4000 down", "4000;0.4\n3998;0.3998\n", "200=0.4 201=0.3998");
        // The first line is 0.009 off row 0 and the second 0.01 off row 1, which still counts; the
        // third is 0.011 off row 2 and is dropped.
        row("within 0.01 cm-1", "4399.991;1\n4397.99;2\n4396.011;3\n", "0=1 1=2");
        // 3018 and 3018.005 both belong to row (4400 - 3018) / 2 = 691, and the later value 2 must
        // not replace 1.
        row("first line of a row wins", "3018;1\n3018.005;2\n3016;3\n", "691=1 692=3");
        // 3019 lies midway between rows 690 and 691, and 3017.5 is 0.5 from the nearest row: lines
        // are not rounded to a row.
        row("between rows", "3019;1\n3017.5;2\n", "");
        // 4402 and 448 would be rows -1 and 1976, and 4400.02 is too far from row 0. Only 449.99,
        // 0.01 below the last row, is placed.
        row("beyond the grid", "4402;1\n448;2\n4400.02;3\n449.99;4\n", "1975=4");
        // The abscissa is good, so the row counts as reached although its value is 0.
        row("ordinate not a number", "4400;x\n", "0=0");
    }
    void placeOnGrid()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, placed);
        const GridValues grid = ::placeOnGrid(std::string_view(text.constData(), size_t(text.size())));
        QStringList rows;
        int reached = 0;
        for (int i = 0; i < PointCount; ++i) {
            // The flag tells a 0 that was read from a row that no line reached; the value alone
            // cannot.
            if (grid.reached[size_t(i)]) {
                rows << QString("%1=%2").arg(i).arg(grid.values[size_t(i)]);
                ++reached;
            } else {
                QCOMPARE(grid.values[size_t(i)], 0.0);
            }
        }
        QCOMPARE(rows.join(' '), placed);
        QCOMPARE(grid.emptyRows, PointCount - reached);
    }

    void readsShortLongAndMissingFiles()
    {
        WorkDir work;
        // Four lines more than the grid has rows; they lie below 450 and must not lengthen the
        // column.
        writeTextFile("data/0.TXT", textFile(1980, [](int i) { return 0.001 * i; }));
        writeTextFile("data/10.TXT", textFile(100, [](int i) { return 0.5 + 0.001 * i; }));
        writeTextFile("data/20.TXT", QByteArray());
        const SpectrumSet set = readSpectrumSet();
        QCOMPARE(int(set.values[Solvent].size()), PointCount);
        QCOMPARE(set.values[Solvent][1975], 1.975);
        QCOMPARE(int(set.values[Ref10].size()), PointCount);
        // The last of the 100 lines is 0.5 + 0.001 * 99 = 0.599; the next row is padded with 0.
        QCOMPARE(set.values[Ref10][99], 0.599);
        QCOMPARE(set.values[Ref10][100], 0.0);
        QCOMPARE(set.values[Ref20], std::vector<double>(PointCount, 0.0));
        // A missing file leaves its column without any elements, while the empty 20.TXT above
        // gives a full column of zeros.
        QVERIFY(set.values[Background].empty());
        // An empty file is read all the same; a missing one is not.
        QVERIFY(set.loaded[Ref20]);
        QVERIFY(!set.loaded[Background]);
    }

#ifdef Q_OS_UNIX
    // Specials of data/ are no spectra, and the reader refuses one even when asked for it by name.
    void specialFilesAreNotRead()
    {
        WorkDir work;
        QDir().mkpath("data");
        // Opening a pipe to read waits for a writer and /dev/zero has no end, so a reader that
        // took either for a file would hang this test instead of failing it.
        QCOMPARE(::mkfifo("data/0.TXT", 0644), 0);
        QVERIFY(QFile::link("/dev/zero", "data/10.TXT"));
        const SpectrumSet set = readSpectrumSet();
        QVERIFY(!set.loaded[Solvent]);
        QVERIFY(!set.loaded[Ref10]);
        // The pipe is named directly, so the refusal has to come from the reader and not from the
        // lookup of names.
        QVERIFY(!readTextFile("data/0.TXT").read);
        std::string content;
        QVERIFY(!readDataFile("data/0.TXT", content));
        QVERIFY(!readDataFile("data/10.TXT", content));
        QVERIFY(content.empty());
    }
#endif

    void findsFilesWhateverTheLetterCase()
    {
        WorkDir work;
        writeTextFile("data/inconnu.txt", "4400;0.75\n");
        writeTextFile("data/cuve_vide.TXT", "4400;0.5\n");
        const SpectrumSet set = readSpectrumSet();
        QCOMPARE(set.values[Unknown][0], 0.75);
        QCOMPARE(set.values[EmptyCell][0], 0.5);
    }

    void differences()
    {
        WorkDir work;
        writeTextFile("data/0.TXT", textFile(PointCount, [](int i) { return 0.25 + 0.0001 * i; }));
        writeTextFile("data/A.TXT", textFile(2000, [](int i) { return 1.0 + 0.0002 * i; }));
        writeTextFile("data/B.TXT", textFile(50, [](int) { return 0.125; }));
        // The file is there but reaches no row, so its difference below is a full column of zeros;
        // C.TXT is missing altogether, and its difference is empty.
        writeTextFile("data/D.TXT", "no number\n");
        const SpectrumSet set = readSpectrumSet();
        QCOMPARE(int(set.values[DiffA].size()), PointCount);
        // Points 1769 and 1770 lie on the two sides of the place where plotOrdinate starts to give
        // 0. The stored differences go on past it: the cut belongs to the drawing only.
        for (int i : {0, 1000, 1769, 1770, 1975})
            QCOMPARE(set.values[DiffA][size_t(i)],
                     set.values[SolA][size_t(i)] - set.values[Solvent][size_t(i)]);
        // Only the rows both files reach have a difference.
        QCOMPARE(set.values[DiffB][0], 0.125 - 0.25);
        // The solvent alone reaches row 50, with 0.255. Subtracting regardless would give -0.255
        // here.
        QCOMPARE(set.values[DiffB][50], 0.0);
        QVERIFY(set.values[DiffC].empty());
        QCOMPARE(set.values[DiffD], std::vector<double>(PointCount, 0.0));
    }

    void differencesStopWithTheShorterFile()
    {
        WorkDir work;
        writeTextFile("data/0.TXT", textFile(30, [](int) { return 0.5; }));
        writeTextFile("data/C.TXT", textFile(100, [](int) { return 2.0; }));
        const SpectrumSet set = readSpectrumSet();
        std::vector<double> expected(PointCount, 0.0);
        // The first 30 rows hold 2.0 - 0.5 = 1.5. Rows 30 to 99 have a solution but no solvent,
        // and hold 0 rather than 2.
        std::fill(expected.begin(), expected.begin() + 30, 1.5);
        QCOMPARE(set.values[DiffC], expected);
    }

    void noSolventNoDifferences()
    {
        WorkDir work;
        for (const char* name : {"data/A.TXT", "data/B.TXT", "data/C.TXT", "data/D.TXT"})
            writeTextFile(name, textFile(10, [](int) { return 1.0; }));
        const SpectrumSet set = readSpectrumSet();
        // Without the solvent the differences are empty, not columns of zeros, so they can be told
        // from differences that come out as 0.
        for (SpectrumId id : {DiffA, DiffB, DiffC, DiffD})
            QVERIFY(set.values[id].empty());
        // The solutions do not depend on the solvent and are still read and padded.
        QCOMPARE(set.values[SolD][9], 1.0);
        QCOMPARE(set.values[SolD][10], 0.0);
    }

    // A loaded entry's column is rewritten whole, with 0 beyond its lines; a missing one is kept.
    void tableColumns()
    {
        WorkDir work;
        writeTextFile("data/0.TXT", textFile(PointCount, [](int) { return 0.5; }));
        writeTextFile("data/A.TXT", textFile(3, [](int) { return 2.0; }));
        writeTextFile("data/20.TXT", QByteArray());
        const SpectrumSet set = readSpectrumSet();
        std::vector<double> expected(PointCount, 0.0);
        expected[0] = expected[1] = expected[2] = 2.0;
        QCOMPARE(tableColumnValues(set, SolA, PointCount), expected);
        // The difference takes the same three rows, 2.0 - 0.5, with 0 after them although the
        // solvent goes on to the last row.
        expected[0] = expected[1] = expected[2] = 1.5;
        QCOMPARE(tableColumnValues(set, DiffA, PointCount), expected);
        // An empty file still counts as loaded, so its column is full of zeros and clears what the
        // table held.
        QCOMPARE(tableColumnValues(set, Ref20, PointCount), std::vector<double>(PointCount, 0.0));
        QCOMPARE(tableColumnValues(set, Solvent, PointCount), std::vector<double>(PointCount, 0.5));
        // An empty result stands for a column to leave alone. DiffB is empty too, since it needs
        // SolB.
        QVERIFY(tableColumnValues(set, SolB, PointCount).empty());
        QVERIFY(tableColumnValues(set, DiffB, PointCount).empty());
    }

    void nearestPoint_data()
    {
        QTest::addColumn<double>("wavenumber");
        QTest::addColumn<int>("point");
        QTest::newRow("on the grid") << 3018.0 << 691;
        // (4400 - 3017) / 2 is 691.5, as far from row 691 as from row 692; the tie goes to the
        // higher wavenumber.
        QTest::newRow("odd, halfway: the point above") << 3017.0 << 691;
        // (4400 - 3016.9) / 2 is 691.55, just past the tie, so the next row is nearer.
        QTest::newRow("just below halfway") << 3016.9 << 692;
        QTest::newRow("just above halfway") << 3017.1 << 691;
        QTest::newRow("first") << 4400.0 << 0;
        QTest::newRow("last") << 450.0 << 1975;
        QTest::newRow("above the grid") << 5000.0 << 0;
        QTest::newRow("below the grid") << 449.0 << 1975;
        // The quotient does not fit an int, and converting it would be undefined in C++, so the
        // limits have to be applied while it is still a double.
        QTest::newRow("far below") << -1e300 << 1975;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0;
        // NaN is neither above nor below any limit, so it needs an answer of its own: the first
        // point.
        QTest::newRow("not a number") << std::nan("") << 0;
    }
    void nearestPoint()
    {
        QFETCH(double, wavenumber);
        QFETCH(int, point);
        QCOMPARE(nearestPointOfWavenumber(wavenumber), point);
    }

    // A file is on the grid when its lines are the rows in order; any other is found off it,
    // with the number of rows it leaves at 0.
    void pointGrid_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("onGrid");
        QTest::addColumn<int>("emptyRows");
        // Builds n wavenumbers from first on, in equal steps.
        auto grid = [](int n, double first, double step) {
            std::vector<double> x(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                x[size_t(i)] = first + step * i;
            return x;
        };
        // Takes the vector by value, so the change stays in this copy.
        auto changed = [](std::vector<double> x, int i, double v) {
            x[size_t(i)] = v;
            return x;
        };
        // A NaN is written as an empty field before the separator, a line without abscissa. Twelve
        // digits keep offsets as small as 0.000005.
        auto text = [](const std::vector<double>& x) {
            QByteArray t;
            for (double v : x)
                t += (std::isnan(v) ? QByteArray() : QByteArray::number(v, 'g', 12)) + ";0.5\n";
            return t;
        };
        auto row = [&](const char* name, const std::vector<double>& x, bool onGrid, int emptyRows) {
            QTest::newRow(name) << text(x) << onGrid << emptyRows;
        };
        row("exact", grid(PointCount, 4400, -2), true, 0);
        row("longer, rest ignored", changed(grid(1980, 4400, -2), 1978, 0), true, 0);
        // Steps of 4 reach the even rows only, 0 to 1974: 988 of 1976 rows, which leaves 988
        // empty.
        row("988 points at 4 cm-1", grid(988, 4400, -4), false, 988);
        // The later lines run on below 450, outside the grid, so the extra length fills no more
        // rows.
        row("steps of 4 over 1976 lines", grid(PointCount, 4400, -4), false, 988);
        // 4000 belongs to row 200, so rows 0 to 199 stay empty.
        row("starts at 4000", grid(PointCount, 4000, -2), false, 200);
        // Every row is reached, yet the lines are not in row order. No empty rows is therefore not
        // enough to be on the grid.
        row("upwards, 450 to 4400", grid(PointCount, 450, 2), false, 0);
        row("short", grid(100, 4400, -2), false, 1876);
        row("one line short", grid(PointCount - 1, 4400, -2), false, 1);
        row("empty", {}, false, PointCount);
        // 4401, 4399 and so on are each 1 away from the nearest row, so not one line is placed.
        row("every line 1 cm-1 off", grid(PointCount, 4401, -2), false, PointCount);
        row("every line within 0.01", grid(PointCount, 4400.009, -2), true, 0);
        // The error grows along the file to 1975 * 0.000005 = 0.009875 at the last line, still
        // below 0.01. Each line is held against its own row, not against the line before it.
        row("steps within 0.01", grid(PointCount, 4400, -2.000005), true, 0);
        row("one line 0.02 off", changed(grid(PointCount, 4400, -2), 1000, 4400 - 2000.02), false, 1);
        // 452 is row 1974, which the line before has already taken, so row 1975 gets nothing.
        row("the last line repeats the one before", changed(grid(PointCount, 4400, -2), 1975, 452), false, 1);
        row("a line without abscissa", changed(grid(PointCount, 4400, -2), 7, std::nan("")), false, 1);
    }
    void pointGrid()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, onGrid);
        QFETCH(int, emptyRows);
        const GridValues grid = ::placeOnGrid(std::string_view(text.constData(), size_t(text.size())));
        QCOMPARE(grid.onGrid, onGrid);
        QCOMPARE(grid.emptyRows, emptyRows);
    }

    // Every file read off the grid is named once, in reading order, as its folder spells it, with
    // the rows it leaves at 0; its values are at their own wavenumbers all the same.
    void gridWarnings()
    {
        WorkDir work;
        // The value is the wavenumber divided by 10000, so a value read back tells which line it
        // came from: 0.3018 can only be from 3018.
        auto lines = [](int n, int first, int step) {
            QByteArray text;
            for (int i = 0; i < n; ++i)
                text += QByteArray::number(first + step * i) + ';' +
                        QByteArray::number((first + step * i) / 10000.0) + '\n';
            return text;
        };
        writeTextFile("data/0.TXT", lines(PointCount, 4400, -2));
        // The full grid comes first, so the blank line and the 30 lines after it must not bring a
        // warning.
        writeTextFile("data/10.TXT", lines(PointCount, 4400, -2) + "\r\n" + lines(30, 0, 1));
        writeTextFile("data/A.TXT", lines(988, 4400, -4));
        writeTextFile("data/B.TXT", lines(PointCount, 4000, -2));
        writeTextFile("data/C.TXT", lines(PointCount, 450, 2));
        writeTextFile("data/inconnu.txt", lines(100, 4400, -2));
        writeTextFile("data/D.TXT", QByteArray());
        const SpectrumSet set = readSpectrumSet();
        QStringList names;
        QList<int> empty;
        for (const OffGridFile& file : set.offGridFiles) {
            names << file.name;
            empty << file.emptyRows;
        }
        // The unknown comes before A although its file was written after it, since the order is
        // that of reading. The names lack the folder, and 0.TXT and 10.TXT are absent because they
        // are on the grid.
        QCOMPARE(names, (QStringList{"inconnu.txt", "A.TXT", "B.TXT", "C.TXT", "D.TXT"}));
        QCOMPARE(empty, (QList<int>{1876, 988, 200, 0, PointCount}));
        const QStringList warnings = gridWarningLines(set);
        QCOMPARE(warnings.size(), 5);
        QCOMPARE(warnings[0],
                 QString::fromUtf8("Attention : inconnu.txt n'est pas sur la grille 4400 à 450 cm-1 par "
                                   "pas de 2 ; 1876 lignes du tableau restent à 0"));
        // C.TXT runs upwards: no row is left empty, but it is off the grid and still gets its
        // warning.
        QCOMPARE(warnings[3], QString::fromUtf8("Attention : C.TXT n'est pas sur la grille 4400 à 450 cm-1 "
                                                "par pas de 2 ; 0 lignes du tableau restent à 0"));
        // Each value at its own wavenumber, whichever way the file runs.
        const int at3018 = pointOfWavenumber(3018);
        // SolA is left out on purpose: 3018 is row 691, an odd one, and A.TXT with its steps of 4
        // reaches even rows only.
        for (SpectrumId id : {Solvent, Ref10, SolB, SolC})
            QCOMPARE(set.values[id][size_t(at3018)], 0.3018);
        // B.TXT starts at 4000 and has nothing for row 0, while the last line of C.TXT, 4400,
        // belongs there.
        QCOMPARE(set.values[SolB][0], 0.0);
        QCOMPARE(set.values[SolC][0], 0.44);
        QCOMPARE(set.values[SolA][1], 0.0);
        QCOMPARE(set.values[SolA][2], 0.4396);
        // Both files hold 0.3018 at this row, so 0 is a true difference; in row 0 below it is 0
        // because B.TXT has no line there.
        QCOMPARE(set.values[DiffB][size_t(at3018)], 0.0);
        QCOMPARE(set.values[DiffB][0], 0.0);
    }

    void range_data()
    {
        QTest::addColumn<QByteArray>("solvent");
        QTest::addColumn<QByteArray>("solutionA");
        QTest::addColumn<double>("yMin");
        QTest::addColumn<double>("yMax");
        // A null array means that the file is not written at all, so this row has no spectra and
        // the range falls back to 0 and 0.
        QTest::newRow("nothing") << QByteArray() << QByteArray() << 0.0 << 0.0;
        // The values run from 0.2 up to 0.2 + 1.3 = 1.5, and the lower end is pulled down to 0.
        QTest::newRow("solvent only, always contains 0")
            << textFile(PointCount, [](int i) { return 0.2 + 1.3 * i / 1975.0; }) << QByteArray() << 0.0
            << 1.5;
        // The lowest value is -0.1 * 9 = -0.9, and here it is the upper end that 0 sets.
        QTest::newRow("negative values")
            << textFile(10, [](int i) { return -0.1 * i; }) << QByteArray() << -0.9 << 0.0;
        // Solvent 2.0 at point 1800 only, solution 0 everywhere: the difference -2.0 there is
        // drawn as 0 but widens the range all the same.
        QTest::newRow("difference below 862 cm-1")
            << textFile(PointCount, [](int i) { return i == 1800 ? 2.0 : 0.0; })
            << textFile(PointCount, [](int) { return 0.0; }) << -2.0 << 2.0;
        // The difference is 1 - (-1) = 2, above both spectra, and it sets the upper end; the
        // solvent sets the lower one.
        QTest::newRow("difference above the spectra")
            << textFile(5, [](int) { return -1.0; }) << textFile(5, [](int) { return 1.0; }) << -1.0 << 2.0;
    }
    void range()
    {
        QFETCH(QByteArray, solvent);
        QFETCH(QByteArray, solutionA);
        QFETCH(double, yMin);
        QFETCH(double, yMax);
        WorkDir work;
        QDir().mkpath("data");
        // Tests for null, not for empty: an array that is empty but not null would still write a
        // file.
        if (!solvent.isNull())
            writeTextFile("data/0.TXT", solvent);
        if (!solutionA.isNull())
            writeTextFile("data/A.TXT", solutionA);
        const SpectrumSet set = readSpectrumSet();
        QCOMPARE(set.yMin, yMin);
        QCOMPARE(set.yMax, yMax);
    }

    void plotCutsTheDifferences()
    {
        // Point 1769 is 862 cm-1 and the last one drawn with its own value; from 1770, at 860, a
        // difference is drawn as 0. The last two lines show that spectra are not cut.
        QCOMPARE(plotOrdinate(DiffA, 1769, 0.5), 0.5);
        QCOMPARE(plotOrdinate(DiffA, 1770, 0.5), 0.0);
        QCOMPARE(plotOrdinate(DiffD, 1975, -0.5), 0.0);
        QCOMPARE(plotOrdinate(SolA, 1770, 0.5), 0.5);
        QCOMPARE(plotOrdinate(Solvent, 1975, 0.5), 0.5);
    }

    void csvNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, double v, const char* text) {
            QTest::newRow(name) << v << QString(text);
        };
        row("zero", 0.0, "0");
        row("negative zero", -0.0, "0");
        // The sign of a negative zero is dropped.
        row("half", 0.5, "0.5");
        row("trailing zero", 2.50, "2.5");
        row("integer", 4400, "4400");
        row("rounded", 1.23456789, "1.23457");
        row("six digits", 999999, "999999");
        // Rounding comes before the choice of notation: six digits turn 999999.5 into 1000000,
        // which is too long for the plain form.
        row("rounds up to a million", 999999.5, "1e+06");
        row("million", 1e6, "1e+06");
        row("seven digits", 1234567, "1.23457e+06");
        row("ten thousandth", 0.0001, "0.0001");
        row("below ten thousandth", 0.00001, "1e-05");
        row("small", 0.000123456789, "0.000123457");
        row("three-digit exponent", 1e100, "1e+100");
        // 123456.5 is exact in binary and a true tie. Rounding to the even digit, as C libraries
        // commonly do, would give 123456.
        row("tie rounds away from zero", 123456.5, "123457");
        row("negative tie", -67578.25, "-67578.3");
        row("fraction tie", 705.3125, "705.313");
        // The digits are 2.363145, a tie after the sixth; rounding to even would give 2.36314e+07.
        row("large tie", 23631450, "2.36315e+07");
        // Looks like a tie in decimal, but the double nearest to it is not exactly halfway, so its
        // exact value decides.
        row("near tie below", 0.1234565, "0.123456");
        row("near tie above", 1.0000005, "1");
        row("smallest", 5e-324, "4.94066e-324");
        row("largest", 1.7976931348623157e308, "1.79769e+308");
        row("infinity", HUGE_VAL, "inf");
        row("minus infinity", -HUGE_VAL, "-inf");
        row("nan", std::nan(""), "nan");
        // The sign of a NaN is not written.
        row("negative nan", -std::nan(""), "nan");
    }
    void csvNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(csvNumber(value), expected);
        // Holds the table itself against Qt, so an expected text that Qt would not write fails
        // too.
        QCOMPARE(csvNumber(value), QString::number(value, 'g', 6));
    }

    // Every kind of double, and above all the exact ties between two six-digit numbers (whole
    // numbers of 1/1024ths, and seven-digit whole numbers times a power of ten), as Qt writes them.
    void csvNumbersAgreeWithQt()
    {
        std::vector<double> values;
        std::mt19937_64 rng(11);
        for (int k = 0; k < 100000; ++k) {
            // Random bits taken as a double cover every exponent and can give subnormals,
            // infinities and NaN. Copying the bytes is the defined way to do that.
            const std::uint64_t bits = rng();
            double v;
            std::memcpy(&v, &bits, sizeof v);
            values.push_back(v);
            const double sign = rng() % 2 ? 1.0 : -1.0;
            // Dividing a whole number below 2000000000 by a power of two from 1 to 1024 is exact
            // in a double, so ties stay ties.
            values.push_back(sign * std::ldexp(static_cast<double>(rng() % 2000000000), -int(rng() % 11)));
            // A seven-digit whole number ending in 5, from 1000005 to 9999995, lies exactly
            // between two six-digit results.
            const double tie = static_cast<double>(1000000 + 10 * (rng() % 900000) + 5);
            values.push_back(sign * tie * std::pow(10.0, int(rng() % 16)));
            // One step below the tie has to round down, which catches a formatter that decides on
            // an already rounded value.
            values.push_back(std::nextafter(tie, 0.0));
            values.push_back(sign * static_cast<double>(rng() % 2000000) * 1e-4);
        }
        int mismatches = 0;
        for (double v : values) {
            // A mismatch goes through QCOMPARE so that the failure shows both texts.
            if (csvNumber(v) != QString::number(v, 'g', 6) && ++mismatches <= 5)
                QCOMPARE(csvNumber(v), QString::number(v, 'g', 6));
        }
        QCOMPARE(mismatches, 0);
    }

    void csvNumbersIgnoreTheLocale()
    {
        // In this locale a formatter that follows it would write "0,25", and the file would change
        // with the user's language.
        FrenchLocale french;
        QCOMPARE(csvNumber(0.25), QStringLiteral("0.25"));
        QCOMPARE(csvNumber(-1234.5678), QStringLiteral("-1234.57"));
        QCOMPARE(csvNumber(1234567.0), QStringLiteral("1.23457e+06"));
    }

    void csvText()
    {
        // The names stand in the order of the columns after the abscissa, so A, the seventh of
        // them, is column 6.
        QCOMPARE(csvHeaderLine(),
                 QStringLiteral("abscisse ; BACKGROUND ; CUVE VIDE ; 0% ; 10% ; % inconnu ; 20% ; A ; "
                                "B ; C ; D ; A - CCL4 ; B - CCL4 ; C - CCL4 ; D - CCL4"));
        TableColumns columns;
        for (std::vector<double>& column : columns)
            column.assign(PointCount, 0.0);
        // The last of the 1976 rows is 450, followed by fourteen values, with a separator after
        // the last one as well.
        QVERIFY(::csvText(columns, PointCount)
                    .endsWith("\n450 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; \n"));
        // A column shorter than the table has 0 in the rows past its end, an empty one 0 in all.
        for (std::vector<double>& column : columns)
            column.clear();
        // Fills the first, the last and a middle column to different lengths, so a shifted or
        // swapped column shows in the text below.
        columns[0] = {0.5, 2.50, -1.23456789};
        columns[13] = {-0.0, 1e-5};
        columns[6] = {123456.5};
        // The row count comes from the argument, not from the columns. The -0.0 in the last column
        // is written as 0, and 123456.5 as 123457.
        QCOMPARE(::csvText(columns, 3),
                 QByteArray(csvHeaderLine().toUtf8() +
                            "\n4400 ; 0.5 ; 0 ; 0 ; 0 ; 0 ; 0 ; 123457 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; \n"
                            "4398 ; 2.5 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 1e-05 ; \n"
                            "4396 ; -1.23457 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; \n"));
        // With no rows only the header and its line end remain, although the columns still hold
        // values.
        QCOMPARE(::csvText(columns, 0), QByteArray(csvHeaderLine().toUtf8() + "\n"));
    }
};

QTEST_MAIN(DatasetTest)
#include "tst_dataset.moc"
