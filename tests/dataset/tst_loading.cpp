// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the text files into the window's value table and plot arrays, and the CSV file that
// every load writes.
#include "dataset/catalogue.h"
#include "shell/velmont.h"
#include "textfile.h"
#include "velmontseam.h"
#include "workdir.h"

#include <QDoubleSpinBox>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>
#include <functional>
#include <memory>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#ifdef Q_OS_UNIX
#include "smalldisk.h"
#include "specialfiles.h"
#include "unprivileged.h"
#include <sys/stat.h>
#endif

namespace
{

// The names are joined by " ; " and nothing follows the last one, whereas each value row does end
// in " ; ". The spelling differs from the table view's headers ("BACKGROUND" against "Background",
// "% inconnu" against "? %"), so the two lists have to be kept in step by hand.
const QByteArray csvHeader =
    "abscisse ; BACKGROUND ; CUVE VIDE ; 0% ; 10% ; % inconnu ; 20% ; A ; B ; C ; D ; "
    "A - CCL4 ; B - CCL4 ; C - CCL4 ; D - CCL4\n";

// Makes the content of a spectrum file on the program's own grid: line i stands at 4400 - 2 * i,
// so i = 1975 gives 450. Values keep six significant digits, so a test should pick numbers that
// survive this. The overload taking a path reads a file back instead.
QByteArray textFile(int n, const std::function<double(int)>& value)
{
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += QByteArray::number(4400 - 2 * i) + ';' + QByteArray::number(value(i), 'g', 6) + '\n';
    return text;
}

// The CSV file expected for a table whose cell (row, column) holds cell(row, column).
QByteArray expectedCsv(const std::function<double(int, int)>& cell)
{
    QByteArray csv = csvHeader;
    for (int i = 0; i < PointCount; ++i) {
        // The separator follows the abscissa and each of the values, the last included, so a row
        // ends in " ; " before its newline.
        csv += QByteArray::number(4400 - 2 * i) + " ; ";
        for (int k = 0; k < SpectrumCount; ++k)
            csv += QString::number(cell(i, k), 'g', 6).toLatin1() + " ; ";
        csv += '\n';
    }
    return csv;
}

double cell(const VelMont& window, int row, SpectrumId id)
{
    const QStandardItemModel* model = seam(window).valueModel();
    return model->data(model->index(row, catalogueEntry(id).column), Qt::DisplayRole).toDouble();
}

// Puts a value in the model directly, without a file behind it. Tests use it to mark cells and see
// whether a later load keeps or overwrites them.
void setCell(VelMont& window, int row, SpectrumId id, double value)
{
    seam(window).valueModel()->setData(seam(window).valueModel()->index(row, catalogueEntry(id).column),
                                       value, Qt::EditRole);
}

// The lines the program has written into the console after the form's help text, which all must
// be red: a line that is not ends the list with "(not red)".
QStringList redLines(VelMont& window)
{
    // A second, unused form supplies the help text as the designer file sets it, so the tests hold
    // no copy of it.
    QMainWindow bare;
    Ui::Velmont form;
    form.setupUi(&bare);
    const QString help = form.textBrowser_2->toPlainText();
    QString text = seam(window).ui().textBrowser_2->toPlainText();
    if (!text.startsWith(help))
        return {QStringLiteral("(help text changed)")};
    // This offset into the plain text also serves as a document position below, since a block end
    // counts as one character in both.
    const int from = help.size();
    text = text.mid(from);
    // Only one closing newline goes, so an empty line written on purpose stays in the list.
    if (text.endsWith('\n'))
        text.chop(1);
    // Splitting an empty string would give a list with one empty entry, and callers checking
    // isEmpty() would then fail on a silent console.
    QStringList lines = text.isEmpty() ? QStringList() : text.split('\n');
    const QTextDocument* document = seam(window).ui().textBrowser_2->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A fragment ending exactly at the offset is still help text and may have any colour.
            // One that reaches even a character past it contains program output and has to be red.
            if (fragment.position() + fragment.length() > from &&
                fragment.charFormat().foreground().color() != QColor(255, 0, 0))
                return lines << QStringLiteral("(not red)");
        }
    }
    return lines;
}

// Whether no file has reached any cell of the table: each still holds the integer 0 of the start.
[[maybe_unused]] bool tableUntouched(const VelMont& window)
{
    // The only caller is compiled on Unix alone, hence the maybe_unused on this function.
    const QStandardItemModel* model = seam(window).valueModel();
    for (int i = 0; i < PointCount; ++i)
        for (int k = 0; k < SpectrumCount; ++k)
            if (model->data(model->index(i, k), Qt::EditRole) != QVariant(0))
                return false;
    return true;
}

// What the console line starts with when the save fails; the tests append the expected reason to
// it.
const QString csvFailure = QString::fromUtf8("Échec de l'écriture de data/tableau_valeurs.CSV : ");

} // namespace

// Constructing a VelMont already performs a load and, where the data folder exists, writes the CSV
// file. Each test therefore lays out its files first, then creates the window, and calls
// loadSpectra() only for a second load.
class LoadingTest : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // files left by another.
    void init() { work = std::make_unique<WorkDir>(); }
    // The windows are locals of the test functions, so they are gone by the time the folder object
    // is destroyed, also after a failed check or a skip, which merely return from the test.
    void cleanup() { work.reset(); }

    void startsWithoutDataFolder()
    {
        VelMont window;
        // Checked after construction: starting up must not create the folder by itself.
        QVERIFY(!QFileInfo::exists("data"));
        QVERIFY(redLines(window).isEmpty()); // a normal start: the first save makes the folder
        QCOMPARE(seam(window).plot().verticalRange(), QwtInterval(0.0, 0.0));
        QCOMPARE(cell(window, 0, Solvent), 0.0);
    }

    void emptyDataFolderGivesZeros()
    {
        QDir().mkpath("data");
        VelMont window;
        // The CSV file is written even though no spectrum was found, because there is no earlier
        // file holding this table.
        QCOMPARE(textFile("data/tableau_valeurs.CSV"), expectedCsv([](int, int) { return 0.0; }));
        QCOMPARE(seam(window).plot().verticalRange(), QwtInterval(0.0, 0.0));
    }

    void tableShape()
    {
        VelMont window;
        QStandardItemModel* model = seam(window).valueModel();
        QCOMPARE(model->rowCount(), PointCount);
        QCOMPARE(model->columnCount(), SpectrumCount);
        QCOMPARE(seam(window).ui().tableView->model(), model);
        QCOMPARE(seam(window).ui().tableView->itemDelegate(), &seam(window).delegate());
        const QStringList headers = {"Background", "Cuve vide", "0%",       "10%",     "? %",
                                     "20%",        "A",         "B",        "C",       "D",
                                     "A - CCL4",   "B - CCL4",  "C - CCL4", "D - CCL4"};
        for (int k = 0; k < SpectrumCount; ++k)
            QCOMPARE(model->headerData(k, Qt::Horizontal).toString(), headers[k]);
        // Row r is labelled 4400 - 2 * r, so the last row, 1975, is 450.
        QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("4400"));
        QCOMPARE(model->headerData(1, Qt::Vertical).toString(), QStringLiteral("4398"));
        QCOMPARE(model->headerData(1975, Qt::Vertical).toString(), QStringLiteral("450"));
        // Cells no file has reached still hold the integer 0 of the start.
        const QVariant start = model->data(model->index(1975, 13), Qt::EditRole);
        QCOMPARE(start.userType(), int(QMetaType::Int));
        QCOMPARE(start.toInt(), 0);
    }

    void fillsTheTable()
    {
        // Four lines more than the table has rows: the last ones, 448 down to 442, lie below the
        // grid and must be dropped without disturbing row 1975.
        writeTextFile("data/0.TXT", textFile(1980, [](int i) { return 0.001 * i; }));
        // Four kinds of line: a good one for row 0, one without a separator, an empty one, and one
        // for row 3 (4400 - 2 * 3 = 4394) whose value is not a number.
        writeTextFile("data/INCONNU.TXT", "4400;0.25\n0.5\n\n4394;abc\n");
        // The lower-case name checks that spectrum files are found whatever their letter case;
        // other tests use A.TXT for the same column.
        writeTextFile("data/a.txt", textFile(PointCount, [](int i) { return 0.002 * i; }));
        VelMont window;
        QCOMPARE(cell(window, 0, Solvent), 0.0);
        QCOMPARE(cell(window, 1975, Solvent), 1.975);
        // Column 2 is the 0% column. A loaded cell holds a double, unlike the integer 0 of a cell
        // no file has reached.
        QCOMPARE(
            seam(window).valueModel()->data(seam(window).valueModel()->index(7, 2), Qt::EditRole).userType(),
            int(QMetaType::Double));
        // A line without abscissa has no row; a row whose value is not a number holds 0.
        QCOMPARE(cell(window, 0, Unknown), 0.25);
        QCOMPARE(cell(window, 1, Unknown), 0.0);
        QCOMPARE(cell(window, 2, Unknown), 0.0);
        QCOMPARE(cell(window, 3, Unknown), 0.0);
        // The table keeps the raw difference everywhere, also below 862 cm-1.
        QCOMPARE(cell(window, 1769, DiffA), 0.002 * 1769 - 0.001 * 1769);
        QCOMPARE(cell(window, 1770, DiffA), 0.002 * 1770 - 0.001 * 1770);
        QCOMPARE(cell(window, 1975, DiffA), 3.95 - 1.975);
        // There is no B file, so its difference is not computed, although the solvent is present.
        QCOMPARE(cell(window, 5, DiffB), 0.0);
    }

    // A file that was read rewrites its whole column, with 0 beyond its last line; a missing file's
    // column, and a difference that is not computed, keep their cells.
    void shortFileAfterALongOneLeavesZeros()
    {
        writeTextFile("data/0.TXT", textFile(PointCount, [](int) { return 0.5; }));
        writeTextFile("data/A.TXT", textFile(PointCount, [](int) { return 2.0; }));
        VelMont window;
        QCOMPARE(cell(window, 1975, Solvent), 0.5);
        QCOMPARE(cell(window, 1975, DiffA), 1.5);
        // Neither cell is reached by the second load: there is no background file, and no B file
        // to take a difference from. Values other than 0 show that they are kept rather than
        // rewritten.
        setCell(window, 10, Background, 3.25);
        setCell(window, 10, DiffB, 4.5);
        // A hundred lines end at 4400 - 198 = 4202, which leaves 1976 - 100 = 1876 rows without a
        // value, the number in the warning checked at the end.
        writeTextFile("data/0.TXT", textFile(100, [](int) { return 0.25; }));
        window.loadSpectra();
        QCOMPARE(cell(window, 99, Solvent), 0.25);
        QCOMPARE(cell(window, 100, Solvent), 0.0);
        QCOMPARE(cell(window, 1975, Solvent), 0.0);
        QCOMPARE(cell(window, 99, DiffA), 1.75);
        // A still has 2.0 in this row, but the solvent has no reading. The difference is then 0,
        // not 2.0 - 0.
        QCOMPARE(cell(window, 100, DiffA), 0.0);
        QCOMPARE(cell(window, 1975, SolA), 2.0);
        QCOMPARE(cell(window, 10, Background), 3.25);
        QCOMPARE(cell(window, 10, DiffB), 4.5);
        // The CSV file is written after the load has overwritten what it reaches.
        QCOMPARE(textFile("data/tableau_valeurs.CSV"), expectedCsv([](int i, int k) {
                     if (k == catalogueEntry(Solvent).column)
                         return i < 100 ? 0.25 : 0.0;
                     if (k == catalogueEntry(SolA).column)
                         return 2.0;
                     if (k == catalogueEntry(DiffA).column)
                         return i < 100 ? 1.75 : 0.0;
                     if (i == 10 && k == catalogueEntry(Background).column)
                         return 3.25;
                     if (i == 10 && k == catalogueEntry(DiffB).column)
                         return 4.5;
                     return 0.0;
                 }));
        // The short file is off the grid, and the load says so after it.
        QCOMPARE(redLines(window),
                 QStringList{QString::fromUtf8("Attention : 0.TXT n'est pas sur la grille 4400 à 450 cm-1 "
                                               "par pas de 2 ; 1876 lignes du tableau restent à 0")});
    }

    // A file off the grid has each value at its own wavenumber in the table, the plot and the
    // CSV file, whichever way it runs; each such file is named once a load.
    void gridWarningsInTheConsole()
    {
        // Each value is its own wavenumber divided by 10000, so a value that lands in the wrong
        // row is recognised at once: 3018 must carry 0.3018.
        auto grid = [](int n, int first, int step) {
            QByteArray text;
            for (int i = 0; i < n; ++i)
                text += QByteArray::number(first + step * i) + ';' +
                        QByteArray::number((first + step * i) / 10000.0) + '\n';
            return text;
        };
        writeTextFile("data/0.TXT", textFile(PointCount, [](int) { return 0.25; }));
        // Every second grid point, from 4400 to 452: 988 rows get a value and the other 988 stay
        // at 0.
        writeTextFile("data/b.txt", grid(988, 4400, -4));
        // Runs from 4000 to 50. The rows from 4400 to 4002 get nothing, which makes 200, and the
        // lines below 450 have no row.
        writeTextFile("data/20.TXT", grid(PointCount, 4000, -2));
        // The whole grid in rising order. It leaves no row empty, yet is still reported, with a
        // count of 0, because its lines do not run in the grid's order.
        writeTextFile("data/C.TXT", grid(PointCount, 450, 2));
        VelMont window;
        const QString off = QString::fromUtf8(" n'est pas sur la grille 4400 à 450 cm-1 par pas de 2 ; %1 "
                                              "lignes du tableau restent à 0");
        // The warnings follow the column order, not the order in which the files were written
        // above, and give each name in the letter case it has on disk. 0.TXT fits the grid and is
        // not mentioned.
        QCOMPARE(redLines(window),
                 (QStringList{"Attention : 20.TXT" + off.arg(200), "Attention : b.txt" + off.arg(988),
                              "Attention : C.TXT" + off.arg(0)}));
        // Row (4400 - 3018) / 2 = 691. The B file steps by 4 and has no point here, so only the
        // other two are compared.
        const int at3018 = pointOfWavenumber(3018);
        const QList<QByteArray> csv = textFile("data/tableau_valeurs.CSV").split('\n');
        // The 1 added to the row skips the header line; the 1 added to the column further down
        // skips the abscissa field.
        const QList<QByteArray> csv3018 = csv[1 + at3018].split(';');
        for (SpectrumId id : {Ref20, SolC}) {
            QCOMPARE(cell(window, at3018, id), 0.3018);
            QCOMPARE(seam(window).plot().ordinatesOf(id)[at3018], 0.3018);
            QCOMPARE(csv3018[1 + catalogueEntry(id).column].trimmed(), QByteArray("0.3018"));
        }
        QCOMPARE(cell(window, 0, Ref20), 0.0);
        // The rising file has 4400 on its last line, and that value must still arrive in the first
        // row.
        QCOMPARE(cell(window, 0, SolC), 0.44);
        QCOMPARE(cell(window, 2, SolB), 0.4396);
        QCOMPARE(cell(window, 1, SolB), 0.0);
        QCOMPARE(cell(window, 2, DiffB), 0.4396 - 0.25);
        // The solvent is 0.25 at 4398 but B has no point there, so the difference is 0 rather than
        // -0.25.
        QCOMPARE(cell(window, 1, DiffB), 0.0);
    }

    // A load tells the table view about its changes column by column, not cell by cell.
    void loadUpdatesTheTableInBulk()
    {
        writeTextFile("data/0.TXT", textFile(PointCount, [](int i) { return 0.001 * i; }));
        writeTextFile("data/A.TXT", textFile(PointCount, [](int i) { return 0.002 * i; }));
        VelMont window;
        // Attached after the constructor's load, so it counts only the signals of the load below.
        QSignalSpy changes(seam(window).valueModel(), &QAbstractItemModel::dataChanged);
        window.loadSpectra();
        QVERIFY(changes.count() >= 1);
        // Three columns are filled here: 0%, A and their difference. One signal per cell would
        // give 3 * 1976 = 5928 of them, far above this bound.
        QVERIFY(changes.count() <= SpectrumCount);
        QCOMPARE(cell(window, 1975, DiffA), 0.002 * 1975 - 0.001 * 1975);
    }

    void verticalRange()
    {
        // Climbs from 0.2 to 0.2 + 1.3 = 1.5 at the last point. The range ends at that maximum but
        // starts at 0, not at the minimum.
        writeTextFile("data/0.TXT", textFile(PointCount, [](int i) { return 0.2 + 1.3 * i / 1975.0; }));
        VelMont window;
        QCOMPARE(seam(window).plot().verticalRange(), QwtInterval(0.0, 1.5));
        QCOMPARE(seam(window).plot().axisScaleDiv(QwtPlot::yLeft).lowerBound(), 0.0);
        QCOMPARE(seam(window).plot().axisScaleDiv(QwtPlot::yLeft).upperBound(), 1.5);
        const QwtScaleDiv bottom = seam(window).plot().axisScaleDiv(QwtPlot::xBottom);
        // The axis runs from high to low wavenumber, so its lower bound is the larger number.
        QCOMPARE(bottom.lowerBound(), 4400.0);
        QCOMPARE(bottom.upperBound(), 450.0);
    }

    void exactCsvBytes()
    {
        writeTextFile("data/0.TXT", "4400;0.25\n4398;0.5\n4396;1.234567\n");
        // At 4396 the difference is -0.000012345678 - 1.234567 = -1.234579..., written as
        // -1.23458. It is taken from the full values, not from the rounded ones in the CSV file.
        // At 4394 only A has a reading, so the difference is 0.
        writeTextFile("data/A.TXT", "4400;1\n4398;2.50\n4396;-0.000012345678\n4394;3\n");
        writeTextFile("data/20.TXT", "4400;123456789\n");
        VelMont window;
        const QByteArray csv = textFile("data/tableau_valeurs.CSV");
        QVERIFY(csv.startsWith(
            csvHeader + "4400 ; 0 ; 0 ; 0.25 ; 0 ; 0 ; 1.23457e+08 ; 1 ; 0 ; 0 ; 0 ; 0.75 ; 0 ; 0 ; 0 ; \n"
                        "4398 ; 0 ; 0 ; 0.5 ; 0 ; 0 ; 0 ; 2.5 ; 0 ; 0 ; 0 ; 2 ; 0 ; 0 ; 0 ; \n"
                        "4396 ; 0 ; 0 ; 1.23457 ; 0 ; 0 ; 0 ; -1.23457e-05 ; 0 ; 0 ; 0 ; "
                        "-1.23458 ; 0 ; 0 ; 0 ; \n"
                        "4394 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 3 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; \n"
                        "4392 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; \n"));
        QVERIFY(csv.endsWith("\n450 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; \n"));
        // One header line and 1976 rows, each closed by a newline.
        QCOMPARE(csv.count('\n'), PointCount + 1);
        // Line ends are a bare newline on every platform, so the file must not be written in text
        // mode on Windows.
        QVERIFY(!csv.contains('\r'));
    }

    void csvReplacesTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::newRow("same name") << "data/tableau_valeurs.CSV";
        QTest::newRow("other letter case") << "data/TABLEAU_VALEURS.csv";
    }
    void csvReplacesTheOldFileWhole()
    {
        QFETCH(QString, existing);
        writeTextFile(existing, QByteArray(100000, 'x'));
        VelMont window;
        QCOMPARE(textFile(existing), expectedCsv([](int, int) { return 0.0; }));
        // The folder holds one file and it keeps the name it had. With the other letter case, a
        // second CSV file beside the old one would fail here.
        QCOMPARE(QDir("data").entryList(QDir::Files), QStringList{QFileInfo(existing).fileName()});
        // A second load rewrites it once more, not after the first.
        window.loadSpectra();
        QCOMPARE(textFile(existing).size(), expectedCsv([](int, int) { return 0.0; }).size());
    }

    // A load that gives the same table leaves the file as it is; a changed cell replaces it.
    void csvIsRewrittenOnlyWhenTheTableChanged()
    {
        const QString csv = QStringLiteral("data/tableau_valeurs.CSV");
        writeTextFile("data/0.TXT", "4400;0.25\n");
        VelMont window;
        const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(1000000000);
        // Tells whether the file was replaced. A new file put in place of the old one has another
        // inode, even where the two times happen to agree.
        auto identity = [&csv] {
#ifdef Q_OS_UNIX
            struct stat st = {};
            ::stat(QFile::encodeName(csv).constData(), &st);
            return std::make_pair(st.st_ino, QFileInfo(csv).lastModified());
#else
            // No inode number: a replaced file shows by its time alone.
            return std::make_pair(0, QFileInfo(csv).lastModified());
#endif
        };
        auto backdate = [&csv, &longAgo] {
            QFile file(csv);
            // ReadWrite keeps the content; WriteOnly alone would truncate the file, and the next
            // load would then find a different table.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
        };
        // A failed QVERIFY inside the lambda leaves only the lambda. The comparison of
        // before.second just below is what stops the test if the date was not set.
        backdate();
        const auto before = identity();
        QCOMPARE(before.second, longAgo);
        window.loadSpectra();
        QCOMPARE(identity(), before);

        setCell(window, 5, SolC, 0.5); // no file reaches this cell
        window.loadSpectra();
#ifdef Q_OS_UNIX
        QVERIFY(identity().first != before.first);
#endif
        QVERIFY(identity().second != longAgo);
        QCOMPARE(textFile(csv), expectedCsv([](int i, int k) {
                     return i == 0 && k == catalogueEntry(Solvent).column ? 0.25
                            : i == 5 && k == catalogueEntry(SolC).column  ? 0.5
                                                                          : 0.0;
                 }));
        QCOMPARE(QDir("data").entryList(QDir::Files), (QStringList{"0.TXT", "tableau_valeurs.CSV"}));
    }

    void editedCellIsOverwrittenByTheNextLoad()
    {
        writeTextFile("data/0.TXT", "4400;0.25\n");
        VelMont window;
        // The file has a value for this cell, so the edit is lost on reload, unlike an edit in a
        // cell that no file reaches.
        setCell(window, 0, Solvent, 0.5);
        window.loadSpectra();
        QCOMPARE(cell(window, 0, Solvent), 0.25);
        QVERIFY(textFile("data/tableau_valeurs.CSV").contains("\n4400 ; 0 ; 0 ; 0.25 ; "));
    }

    void delegateLimitsTheEditor()
    {
        VelMont window;
        // Beyond the editor's limit on purpose: the model itself accepts 150, and only the spin
        // box narrows it.
        setCell(window, 3, SolB, 150.0);
        const QModelIndex index = seam(window).valueModel()->index(3, catalogueEntry(SolB).column);
        // The editor is also a child of the viewport. Being declared after the window it is
        // destroyed first and leaves its parent, so it is not deleted twice.
        std::unique_ptr<QWidget> editor(seam(window).delegate().createEditor(
            seam(window).ui().tableView->viewport(), QStyleOptionViewItem(), index));
        auto* spin = qobject_cast<QDoubleSpinBox*>(editor.get());
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), -100.0);
        QCOMPARE(spin->maximum(), 100.0);
        seam(window).delegate().setEditorData(spin, index);
        QCOMPARE(spin->value(), 100.0);
        // Opening and committing the editor without typing therefore changes 150 to 100 in the
        // table.
        seam(window).delegate().setModelData(spin, seam(window).valueModel(), index);
        QCOMPARE(seam(window).valueModel()->data(index, Qt::EditRole), QVariant(100.0));
    }

    // The plot's arrays: differences drawn down to 862 cm-1 only, zeros beyond a short file.
    void plotArrays()
    {
        writeTextFile("data/0.TXT", textFile(PointCount, [](int) { return 0.25; }));
        writeTextFile("data/A.TXT", textFile(PointCount, [](int) { return 1.0; }));
        writeTextFile("data/10.TXT", textFile(100, [](int) { return 0.5; }));
        VelMont window;
        QCOMPARE(int(seam(window).plot().wavenumbers().size()), PointCount);
        QCOMPARE(seam(window).plot().wavenumbers()[0], 4400.0);
        QCOMPARE(seam(window).plot().wavenumbers()[1975], 450.0);
        // Entries without a file also have arrays of full length, so any curve can be drawn
        // against the shared wavenumbers.
        for (const CatalogueEntry& entry : catalogue())
            QCOMPARE(int(seam(window).plot().ordinatesOf(entry.id).size()), PointCount);
        // Row 1769 is 862 cm-1, the last point drawn. From row 1770 on the plot holds 0, while the
        // table keeps 1.0 - 0.25 = 0.75.
        QCOMPARE(seam(window).plot().ordinatesOf(DiffA)[1769], 0.75);
        QCOMPARE(seam(window).plot().ordinatesOf(DiffA)[1770], 0.0);
        QCOMPARE(cell(window, 1770, DiffA), 0.75);
        QCOMPARE(seam(window).plot().ordinatesOf(SolA)[1975], 1.0);
        QCOMPARE(seam(window).plot().ordinatesOf(Ref10)[99], 0.5);
        QCOMPARE(seam(window).plot().ordinatesOf(Ref10)[100], 0.0);
        QCOMPARE(seam(window).plot().ordinatesOf(Background)[0], 0.0);
        // Hidden entries have their curves detached after the load.
        for (const CatalogueEntry& entry : catalogue())
            QVERIFY(!seam(window).plot().curveOf(entry.id)->plot());
    }

    // A CSV file that cannot be written is reported with its reason, and the old one stays whole.
    void csvFailureIsReported_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
#ifdef Q_OS_UNIX
        QTest::newRow("full disk") << "full disk"
                                   << "disque plein";
        QTest::newRow("read-only folder") << "read-only folder" << QString::fromUtf8("accès refusé");
        QTest::newRow("pipe at its name") << "pipe"
                                          << "ce n'est pas un fichier ordinaire";
#endif
        QTest::newRow("folder at its name") << "folder"
                                            << "c'est un dossier";
    }
    void csvFailureIsReported()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        const QString csv = QStringLiteral("data/tableau_valeurs.CSV");
#ifdef Q_OS_UNIX
        // Declared before the window, so that the disk outlives it.
        std::unique_ptr<SmallDisk> disk;
        if (obstacle == "full disk") {
            // Set up before any file is written, so that the spectrum and the first CSV file land
            // on it. It needs room for both, as the constructor's save has to succeed.
            disk = std::make_unique<SmallDisk>("data", "256k");
            if (!disk->valid())
                QSKIP("mounting a small full disk needs root");
        }
#endif
        writeTextFile("data/0.TXT", textFile(PointCount, [](int) { return 0.25; }));
        VelMont window;
        const QByteArray before = textFile(csv);
        QCOMPARE(before,
                 expectedCsv([](int, int k) { return k == catalogueEntry(Solvent).column ? 0.25 : 0.0; }));
        setCell(window, 7, SolD, 0.5); // so that the next load has a new table to write
        const QStringList linesBefore = redLines(window);

#ifdef Q_OS_UNIX
        bool asNobody = false;
        if (obstacle == "full disk") {
            disk->fill();
        } else if (obstacle == "read-only folder") {
            // The unprivileged user must be able to pass through the work folder to reach data at
            // all; otherwise the load would fail for a different reason.
            QCOMPARE(::chmod(QFile::encodeName(work->path()).constData(), 0755), 0);
            // Without write permission no file can be created or replaced in the folder, though
            // its files can still be read.
            QCOMPARE(::chmod("data", 0555), 0);
            asNobody = true;
        } else {
            // The CSV file of the first load has to go before something else can take its name.
            QVERIFY(QFile::remove(csv));
            QVERIFY(obstacle == "pipe" ? ::mkfifo("data/tableau_valeurs.CSV", 0644) == 0 : QDir().mkdir(csv));
        }
        {
            // The inner block ends the switch of user before the permissions of data are restored.
            std::unique_ptr<AsUnprivilegedUser> nobody;
            if (asNobody)
                nobody = std::make_unique<AsUnprivilegedUser>();
            // Root may write in a read-only folder, so without a switch the save would succeed and
            // the row would prove nothing.
            if (asNobody && AsUnprivilegedUser::needed() && !nobody->switched())
                QSKIP("cannot switch to an unprivileged user to find the folder read-only");
            window.loadSpectra();
        }
        ::chmod("data", 0755);
#else
        QVERIFY(QFile::remove(csv));
        QVERIFY(QDir().mkdir(csv));
        window.loadSpectra();
#endif

        // The report is an empty line followed by the message, added after what the console
        // already held.
        QCOMPARE(redLines(window), linesBefore + QStringList({"", csvFailure + reason}));
        if (obstacle == "full disk" || obstacle == "read-only folder")
            QCOMPARE(textFile(csv), before);
        // No temporary file is left behind (the full disk's filler aside).
        QStringList files = QDir("data").entryList(QDir::Files | QDir::Hidden | QDir::System);
        files.removeOne(".filler");
        // A folder is not listed among files, so only the spectrum remains in that row. A pipe is
        // listed, through QDir::System.
        const QStringList expected =
            obstacle == "folder" ? QStringList{"0.TXT"} : QStringList{"0.TXT", "tableau_valeurs.CSV"};
        QCOMPARE(files, expected);
    }

#ifdef Q_OS_UNIX
    // A link at the CSV file's name is replaced by the file; what it led to is left alone.
    void csvReplacesALink_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("sameTable"); // the file led to already holds the table
        QTest::newRow("to another file") << "outside.CSV" << false;
        // Comparing contents through the link would find nothing to change and leave the link
        // there. It must be replaced even so.
        QTest::newRow("to a file holding the same table") << "outside.CSV" << true;
        // Reading this device never reaches an end, so the program must not try to read the old
        // table through the link.
        QTest::newRow("to /dev/zero") << "/dev/zero" << false;
        QTest::newRow("to nothing") << "nowhere.CSV" << false;
    }
    void csvReplacesALink()
    {
        QFETCH(QString, target);
        QFETCH(bool, sameTable);
        const QByteArray table = expectedCsv([](int, int) { return 0.0; });
        const QByteArray outside = sameTable ? table : QByteArray("des notes à garder\n");
        writeTextFile("outside.CSV", outside);
        const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(1000000000);
        {
            QFile file("outside.CSV");
            QVERIFY(file.open(QIODevice::ReadWrite));
            // An old date makes any write to the file show, even one that puts back the same
            // bytes.
            QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
        QDir().mkpath("data");
        // A relative link target is resolved from the link's own folder, data, so the path is made
        // absolute to reach the file beside that folder.
        QVERIFY(QFile::link(QFileInfo(target).isRelative() ? QDir::current().filePath(target) : target,
                            "data/tableau_valeurs.CSV"));
        VelMont window;
        const QFileInfo csv("data/tableau_valeurs.CSV");
        QVERIFY(!csv.isSymLink());
        QVERIFY(csv.isFile());
        QCOMPARE(textFile(csv.filePath()), table);
        QCOMPARE(textFile("outside.CSV"), outside);
        QCOMPARE(QFileInfo("outside.CSV").lastModified(), longAgo);
        // Writing through the dangling link would have created this file.
        QVERIFY(!QFileInfo::exists("nowhere.CSV"));
        QVERIFY(redLines(window).isEmpty());
    }
#endif

#ifdef Q_OS_UNIX
    // A pipe or a device named like a spectrum file hangs no start-up: it is taken for a missing file.
    void specialFilesAreMissingFiles_data()
    {
        QTest::addColumn<Special>("kind");
        QTest::addColumn<QString>("name");
        // One name that would be converted and two that would be loaded directly, the last with a
        // different letter case.
        for (const char* name : {"10.JDX", "0.TXT", "inconnu.TXT"})
            addHangingSpecialRows(QString::fromLatin1(name));
    }
    void specialFilesAreMissingFiles()
    {
        QFETCH(Special, kind);
        QFETCH(QString, name);
        QDir().mkpath("data");
        if (!makeSpecial(kind, "data/" + name))
            QSKIP("this kind of file cannot be made here (a device needs root)");
        VelMont window;
        // Nothing converted, nothing loaded, nothing said, as for a missing file.
        QVERIFY(redLines(window).isEmpty());
        QVERIFY(tableUntouched(window));
        // For 10.JDX this also shows that no converted text file was made. QDir::System is needed
        // for pipes and devices to be listed.
        QCOMPARE(QDir("data").entryList(QDir::Files | QDir::System),
                 (QStringList{name, "tableau_valeurs.CSV"}));
        QCOMPARE(textFile("data/tableau_valeurs.CSV"), expectedCsv([](int, int) { return 0.0; }));
    }
#endif

  private:
    // A pointer, so that init() can make a new folder for each run and cleanup() can destroy it.
    std::unique_ptr<WorkDir> work;
};

// Provides the application object that the widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(LoadingTest)
#include "tst_loading.moc"
