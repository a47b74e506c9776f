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
#include <random>
#include <sys/stat.h>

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
    char text[jcampnum::General6MaxLength];
    const char* end = formatCsvNumber(text, v);
    return QString::fromLatin1(text, static_cast<int>(end - text));
}

// Sets the C and Qt locales to French (comma as decimal point) for as long as it lives.
class FrenchLocale
{
  public:
    FrenchLocale() : previous(std::setlocale(LC_ALL, nullptr))
    {
        std::setlocale(LC_ALL, "fr_FR.UTF-8");
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    ~FrenchLocale()
    {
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
        row("decimal comma", "4398,5;1,5", none, 0.0);
        row("second separator", "4398;0.25;7", 4398, 0.0);
        row("words", "nombre d'onde;absorbance", none, 0.0);
        row("number then text", "4398cm;2.5x", none, 0.0);
        row("two signs", "--4398;+-1", none, 0.0);
        row("not a number", "nan;nan", none, 0.0);
        row("infinity", "inf;inf", none, 0.0);
        row("overflow", "1e999;1e999", none, 0.0);
        row("separator only", ";", none, 0.0);
    }
    void parseTextLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(double, abscissa);
        QFETCH(double, ordinate);
        const std::string_view text(line.constData(), size_t(line.size()));
        const TextLine plain = ::parseTextLine(text);
        FrenchLocale french;
        for (const TextLine& parsed : {plain, ::parseTextLine(text)}) {
            QCOMPARE(parsed.ordinate, ordinate);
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
            const QByteArray line = QByteArray("4400;") + number;
            QCOMPARE(::parseTextLine(std::string_view(line.constData(), size_t(line.size()))).ordinate,
                     ok && std::isfinite(viaQt) ? viaQt : 0.0);
        }
        // Decimals of every length up to twenty digits, the point anywhere, as text files hold them.
        std::mt19937_64 random(7);
        for (int n = 0; n < 100000; ++n) {
            QByteArray number = random() % 3 == 0 ? "-" : "";
            const int digits = 1 + int(random() % 20);
            const int point = int(random() % (digits + 2)) - 1; // -1: no point
            for (int k = 0; k < digits; ++k) {
                if (k == point)
                    number += '.';
                number += char('0' + random() % 10);
            }
            if (point == digits)
                number += '.';
            const QByteArray line = "4400;" + number;
            const double viaQt = QString::fromLatin1(number).toDouble();
            const double parsed =
                ::parseTextLine(std::string_view(line.constData(), size_t(line.size()))).ordinate;
            if (std::memcmp(&parsed, &viaQt, sizeof parsed) != 0)
                QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3")
                                     .arg(QString::fromLatin1(number))
                                     .arg(parsed, 0, 'g', 17)
                                     .arg(viaQt, 0, 'g', 17)));
        }
    }

    void parseTextColumns_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("abscissas");
        QTest::addColumn<QString>("ordinates");
        auto row = [](const char* name, const char* text, int maxLines, const char* x, const char* y) {
            QTest::newRow(name) << QByteArray(text) << maxLines << QString(x) << QString(y);
        };
        row("line ends", "4400;1\n4398;2\n", 1976, "4400 4398", "1 2");
        row("no final line end", "4400;1\n4398;2", 1976, "4400 4398", "1 2");
        row("CR LF", "4400;1\r\n4398;2\r\n", 1976, "4400 4398", "1 2");
        row("empty line inside", "1\n\n4396;3\n", 1976, "nan nan 4396", "1 0 3");
        row("one empty line", "\n", 1976, "nan", "0");
        row("empty file", "", 1976, "", "");
        row("line bound", "1;1\n2;2\n3;3\n", 2, "1 2", "1 2");
    }
    void parseTextColumns()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, maxLines);
        QFETCH(QString, abscissas);
        QFETCH(QString, ordinates);
        // Compared as text, where a missing abscissa (NaN) reads "nan" and equals itself.
        auto joined = [](const std::vector<double>& values) {
            QStringList parts;
            for (double v : values)
                parts << QString::number(v);
            return parts.join(' ');
        };
        const TextColumns columns =
            ::parseTextColumns(std::string_view(text.constData(), size_t(text.size())), maxLines);
        QCOMPARE(joined(columns.abscissas), abscissas);
        QCOMPARE(joined(columns.ordinates), ordinates);
    }

    void readsShortLongAndMissingFiles()
    {
        WorkDir work;
        writeTextFile("data/0.TXT", textFile(1980, [](int i) { return 0.001 * i; }));
        writeTextFile("data/10.TXT", textFile(100, [](int i) { return 0.5 + 0.001 * i; }));
        writeTextFile("data/20.TXT", QByteArray());
        const SpectrumSet set = readSpectrumSet(PointCount);
        QCOMPARE(int(set.values[Solvent].size()), PointCount);
        QCOMPARE(set.values[Solvent][1975], 1.975);
        QCOMPARE(int(set.values[Ref10].size()), 100);
        QCOMPARE(set.values[Ref10][99], 0.599);
        QVERIFY(set.values[Ref20].empty());
        QVERIFY(set.values[Background].empty());
        // An empty file is read all the same; a missing one is not.
        QVERIFY(set.loaded[Ref20]);
        QVERIFY(!set.loaded[Background]);
    }

    // Specials of data/ are no spectra, and the reader refuses one even when asked for it by name.
    void specialFilesAreNotRead()
    {
        WorkDir work;
        QDir().mkpath("data");
        QCOMPARE(::mkfifo("data/0.TXT", 0644), 0);
        QVERIFY(QFile::link("/dev/zero", "data/10.TXT"));
        const SpectrumSet set = readSpectrumSet(PointCount);
        QVERIFY(!set.loaded[Solvent]);
        QVERIFY(!set.loaded[Ref10]);
        QVERIFY(!readTextFile("data/0.TXT", PointCount).read);
        std::string content;
        QVERIFY(!readDataFile("data/0.TXT", content));
        QVERIFY(!readDataFile("data/10.TXT", content));
        QVERIFY(content.empty());
    }

    void findsFilesWhateverTheLetterCase()
    {
        WorkDir work;
        writeTextFile("data/inconnu.txt", "4400;0.75\n");
        writeTextFile("data/cuve_vide.TXT", "4400;0.5\n");
        const SpectrumSet set = readSpectrumSet(PointCount);
        QCOMPARE(set.values[Unknown], std::vector<double>{0.75});
        QCOMPARE(set.values[EmptyCell], std::vector<double>{0.5});
    }

    void differences()
    {
        WorkDir work;
        writeTextFile("data/0.TXT", textFile(PointCount, [](int i) { return 0.25 + 0.0001 * i; }));
        writeTextFile("data/A.TXT", textFile(2000, [](int i) { return 1.0 + 0.0002 * i; }));
        writeTextFile("data/B.TXT", textFile(50, [](int) { return 0.125; }));
        writeTextFile("data/D.TXT", "no number\n");
        const SpectrumSet set = readSpectrumSet(PointCount);
        QCOMPARE(int(set.values[DiffA].size()), PointCount);
        for (int i : {0, 1000, 1769, 1770, 1975})
            QCOMPARE(set.values[DiffA][size_t(i)],
                     set.values[SolA][size_t(i)] - set.values[Solvent][size_t(i)]);
        QCOMPARE(int(set.values[DiffB].size()), 50);
        QCOMPARE(set.values[DiffB][0], 0.125 - 0.25);
        QVERIFY(set.values[DiffC].empty());
        QCOMPARE(set.values[DiffD], std::vector<double>{-0.25});
    }

    void differencesStopWithTheShorterFile()
    {
        WorkDir work;
        writeTextFile("data/0.TXT", textFile(30, [](int) { return 0.5; }));
        writeTextFile("data/C.TXT", textFile(100, [](int) { return 2.0; }));
        const SpectrumSet set = readSpectrumSet(PointCount);
        QCOMPARE(set.values[DiffC], std::vector<double>(30, 1.5));
    }

    void noSolventNoDifferences()
    {
        WorkDir work;
        for (const char* name : {"data/A.TXT", "data/B.TXT", "data/C.TXT", "data/D.TXT"})
            writeTextFile(name, textFile(10, [](int) { return 1.0; }));
        const SpectrumSet set = readSpectrumSet(PointCount);
        for (SpectrumId id : {DiffA, DiffB, DiffC, DiffD})
            QVERIFY(set.values[id].empty());
        QCOMPARE(set.values[SolD].size(), size_t(10));
    }

    // A loaded entry's column is rewritten whole, with 0 beyond its lines; a missing one is kept.
    void tableColumns()
    {
        WorkDir work;
        writeTextFile("data/0.TXT", textFile(PointCount, [](int) { return 0.5; }));
        writeTextFile("data/A.TXT", textFile(3, [](int) { return 2.0; }));
        writeTextFile("data/20.TXT", QByteArray());
        const SpectrumSet set = readSpectrumSet(PointCount);
        std::vector<double> expected(PointCount, 0.0);
        expected[0] = expected[1] = expected[2] = 2.0;
        QCOMPARE(tableColumnValues(set, SolA, PointCount), expected);
        expected[0] = expected[1] = expected[2] = 1.5;
        QCOMPARE(tableColumnValues(set, DiffA, PointCount), expected);
        QCOMPARE(tableColumnValues(set, Ref20, PointCount), std::vector<double>(PointCount, 0.0));
        QCOMPARE(tableColumnValues(set, Solvent, PointCount), std::vector<double>(PointCount, 0.5));
        QVERIFY(tableColumnValues(set, SolB, PointCount).empty());
        QVERIFY(tableColumnValues(set, DiffB, PointCount).empty());
    }

    void pointGrid_data()
    {
        QTest::addColumn<std::vector<double>>("abscissas");
        QTest::addColumn<bool>("onGrid");
        auto grid = [](int n, double first, double step) {
            std::vector<double> x(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                x[size_t(i)] = first + step * i;
            return x;
        };
        auto changed = [](std::vector<double> x, int i, double v) {
            x[size_t(i)] = v;
            return x;
        };
        QTest::newRow("exact") << grid(PointCount, 4400, -2) << true;
        QTest::newRow("longer, rest ignored") << changed(grid(1980, 4400, -2), 1978, 0) << true;
        QTest::newRow("988 points at 4 cm-1") << grid(988, 4400, -4) << false;
        QTest::newRow("steps of 4 over 1976 lines") << grid(PointCount, 4400, -4) << false;
        QTest::newRow("starts at 4000") << grid(PointCount, 4000, -2) << false;
        QTest::newRow("ascending") << grid(PointCount, 450, 2) << false;
        QTest::newRow("short") << grid(100, 4400, -2) << false;
        QTest::newRow("one line short") << grid(PointCount - 1, 4400, -2) << false;
        QTest::newRow("empty") << std::vector<double>{} << false;
        QTest::newRow("first within 1 cm-1") << grid(PointCount, 4401, -2) << true;
        QTest::newRow("first 1.5 cm-1 off") << grid(PointCount, 4401.5, -2) << false;
        QTest::newRow("step within 0.01") << grid(PointCount, 4400, -2.000005) << true;
        QTest::newRow("one step of 2.02")
            << changed(grid(PointCount, 4400, -2), 1000, 4400 - 2000.02) << false;
        QTest::newRow("the last line off") << changed(grid(PointCount, 4400, -2), 1975, 452) << false;
        QTest::newRow("a line without abscissa")
            << changed(grid(PointCount, 4400, -2), 7, std::nan("")) << false;
    }
    void pointGrid()
    {
        QFETCH(std::vector<double>, abscissas);
        QFETCH(bool, onGrid);
        QCOMPARE(isOnPointGrid(abscissas), onGrid);
    }

    // Every file read off the grid is named once, in reading order, as its folder spells it.
    void gridWarnings()
    {
        WorkDir work;
        auto onGrid = [](int n, int first, int step) {
            QByteArray text;
            for (int i = 0; i < n; ++i)
                text += QByteArray::number(first + step * i) + ";0.5\n";
            return text;
        };
        writeTextFile("data/0.TXT", onGrid(PointCount, 4400, -2));
        writeTextFile("data/10.TXT", onGrid(PointCount, 4400, -2) + "\r\n" + onGrid(30, 0, 1));
        writeTextFile("data/A.TXT", onGrid(988, 4400, -4));
        writeTextFile("data/B.TXT", onGrid(PointCount, 4000, -2));
        writeTextFile("data/inconnu.txt", onGrid(100, 4400, -2));
        writeTextFile("data/D.TXT", QByteArray());
        const SpectrumSet set = readSpectrumSet(PointCount);
        QCOMPARE(set.offGridFiles, (QStringList{"inconnu.txt", "A.TXT", "B.TXT", "D.TXT"}));
        const QStringList lines = gridWarningLines(set);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0],
                 QString::fromUtf8("Attention : inconnu.txt n'est pas sur la grille 4400 à 450 cm-1 par "
                                   "pas de 2 ; ses valeurs sont placées ligne par ligne"));
        QVERIFY(lines[2].startsWith("Attention : B.TXT n'est pas"));
        // Placed line by line all the same.
        QCOMPARE(set.values[SolA].size(), size_t(988));
        QCOMPARE(set.values[SolB].size(), size_t(PointCount));
    }

    void range_data()
    {
        QTest::addColumn<QByteArray>("solvent");
        QTest::addColumn<QByteArray>("solutionA");
        QTest::addColumn<double>("yMin");
        QTest::addColumn<double>("yMax");
        QTest::newRow("nothing") << QByteArray() << QByteArray() << 0.0 << 0.0;
        QTest::newRow("solvent only, always contains 0")
            << textFile(PointCount, [](int i) { return 0.2 + 1.3 * i / 1975.0; }) << QByteArray() << 0.0
            << 1.5;
        QTest::newRow("negative values")
            << textFile(10, [](int i) { return -0.1 * i; }) << QByteArray() << -0.9 << 0.0;
        // Solvent 2.0 at point 1800 only, solution 0 everywhere: the difference -2.0 there is
        // drawn as 0 but widens the range all the same.
        QTest::newRow("difference below 862 cm-1")
            << textFile(PointCount, [](int i) { return i == 1800 ? 2.0 : 0.0; })
            << textFile(PointCount, [](int) { return 0.0; }) << -2.0 << 2.0;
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
        if (!solvent.isNull())
            writeTextFile("data/0.TXT", solvent);
        if (!solutionA.isNull())
            writeTextFile("data/A.TXT", solutionA);
        const SpectrumSet set = readSpectrumSet(PointCount);
        QCOMPARE(set.yMin, yMin);
        QCOMPARE(set.yMax, yMax);
    }

    void plotCutsTheDifferences()
    {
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
        row("half", 0.5, "0.5");
        row("trailing zero", 2.50, "2.5");
        row("integer", 4400, "4400");
        row("rounded", 1.23456789, "1.23457");
        row("six digits", 999999, "999999");
        row("rounds up to a million", 999999.5, "1e+06");
        row("million", 1e6, "1e+06");
        row("seven digits", 1234567, "1.23457e+06");
        row("ten thousandth", 0.0001, "0.0001");
        row("below ten thousandth", 0.00001, "1e-05");
        row("small", 0.000123456789, "0.000123457");
        row("three-digit exponent", 1e100, "1e+100");
        row("tie rounds away from zero", 123456.5, "123457");
        row("negative tie", -67578.25, "-67578.3");
        row("fraction tie", 705.3125, "705.313");
        row("large tie", 23631450, "2.36315e+07");
        row("near tie below", 0.1234565, "0.123456");
        row("near tie above", 1.0000005, "1");
        row("smallest", 5e-324, "4.94066e-324");
        row("largest", 1.7976931348623157e308, "1.79769e+308");
        row("infinity", HUGE_VAL, "inf");
        row("minus infinity", -HUGE_VAL, "-inf");
        row("nan", std::nan(""), "nan");
        row("negative nan", -std::nan(""), "nan");
    }
    void csvNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(csvNumber(value), expected);
        QCOMPARE(csvNumber(value), QString::number(value, 'g', 6));
    }

    // Every kind of double, and above all the exact ties between two six-digit numbers (whole
    // numbers of 1/1024ths, and seven-digit whole numbers times a power of ten), as Qt writes them.
    void csvNumbersAgreeWithQt()
    {
        std::vector<double> values;
        std::mt19937_64 rng(11);
        for (int k = 0; k < 100000; ++k) {
            const std::uint64_t bits = rng();
            double v;
            std::memcpy(&v, &bits, sizeof v);
            values.push_back(v);
            const double sign = rng() % 2 ? 1.0 : -1.0;
            values.push_back(sign * std::ldexp(static_cast<double>(rng() % 2000000000), -int(rng() % 11)));
            const double tie = static_cast<double>(1000000 + 10 * (rng() % 900000) + 5);
            values.push_back(sign * tie * std::pow(10.0, int(rng() % 16)));
            values.push_back(std::nextafter(tie, 0.0));
            values.push_back(sign * static_cast<double>(rng() % 2000000) * 1e-4);
        }
        int mismatches = 0;
        for (double v : values) {
            if (csvNumber(v) != QString::number(v, 'g', 6) && ++mismatches <= 5)
                QCOMPARE(csvNumber(v), QString::number(v, 'g', 6));
        }
        QCOMPARE(mismatches, 0);
    }

    void csvNumbersIgnoreTheLocale()
    {
        FrenchLocale french;
        QCOMPARE(csvNumber(0.25), QStringLiteral("0.25"));
        QCOMPARE(csvNumber(-1234.5678), QStringLiteral("-1234.57"));
        QCOMPARE(csvNumber(1234567.0), QStringLiteral("1.23457e+06"));
    }

    void csvText()
    {
        QCOMPARE(csvHeaderLine(),
                 QStringLiteral("abscisse ; BACKGROUND ; CUVE VIDE ; 0% ; 10% ; % inconnu ; 20% ; A ; "
                                "B ; C ; D ; A - CCL4 ; B - CCL4 ; C - CCL4 ; D - CCL4"));
        TableColumns columns;
        for (std::vector<double>& column : columns)
            column.assign(PointCount, 0.0);
        QVERIFY(::csvText(columns, PointCount)
                    .endsWith("\n450 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; \n"));
        // A column shorter than the table has 0 in the rows past its end, an empty one 0 in all.
        for (std::vector<double>& column : columns)
            column.clear();
        columns[0] = {0.5, 2.50, -1.23456789};
        columns[13] = {-0.0, 1e-5};
        columns[6] = {123456.5};
        QCOMPARE(::csvText(columns, 3),
                 QByteArray(csvHeaderLine().toUtf8() +
                            "\n4400 ; 0.5 ; 0 ; 0 ; 0 ; 0 ; 0 ; 123457 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; \n"
                            "4398 ; 2.5 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 1e-05 ; \n"
                            "4396 ; -1.23457 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; \n"));
        QCOMPARE(::csvText(columns, 0), QByteArray(csvHeaderLine().toUtf8() + "\n"));
    }
};

QTEST_MAIN(DatasetTest)
#include "tst_dataset.moc"
