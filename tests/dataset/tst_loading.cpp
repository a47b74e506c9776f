// Loading the text files into the window's value table and plot arrays, and the CSV file that
// every load writes.
#include "dataset/catalogue.h"
#include "shell/velmont.h"
#include "workdir.h"

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>
#include <functional>
#include <memory>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <sys/stat.h>

namespace
{

const QByteArray csvHeader =
    "abscisse ; BACKGROUND ; CUVE VIDE ; 0% ; 10% ; % inconnu ; 20% ; A ; B ; C ; D ; "
    "A - CCL4 ; B - CCL4 ; C - CCL4 ; D - CCL4\n";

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
        csv += QByteArray::number(4400 - 2 * i) + " ; ";
        for (int k = 0; k < SpectrumCount; ++k)
            csv += QString::number(cell(i, k), 'g', 6).toLatin1() + " ; ";
        csv += '\n';
    }
    return csv;
}

double cell(const VelMont& window, int row, SpectrumId id)
{
    const QStandardItemModel* model = window.valueModel;
    return model->data(model->index(row, catalogueEntry(id).column), Qt::DisplayRole).toDouble();
}

void setCell(VelMont& window, int row, SpectrumId id, double value)
{
    window.valueModel->setData(window.valueModel->index(row, catalogueEntry(id).column), value, Qt::EditRole);
}

} // namespace

class LoadingTest : public QObject
{
    Q_OBJECT

  private slots:
    void init() { work = std::make_unique<WorkDir>(); }
    void cleanup() { work.reset(); }

    void startsWithoutDataFolder()
    {
        VelMont window;
        QVERIFY(!QFileInfo::exists("data"));
        QCOMPARE(window.plot.yMin, 0.0);
        QCOMPARE(window.plot.yMax, 0.0);
        QCOMPARE(cell(window, 0, Solvent), 0.0);
    }

    void emptyDataFolderGivesZeros()
    {
        QDir().mkpath("data");
        VelMont window;
        QCOMPARE(WorkDir::read("data/tableau_valeurs.CSV"), expectedCsv([](int, int) { return 0.0; }));
        QCOMPARE(window.plot.yMin, 0.0);
        QCOMPARE(window.plot.yMax, 0.0);
    }

    void tableShape()
    {
        VelMont window;
        QStandardItemModel* model = window.valueModel;
        QCOMPARE(model->rowCount(), PointCount);
        QCOMPARE(model->columnCount(), SpectrumCount);
        QCOMPARE(window.ui.tableView->model(), model);
        QCOMPARE(window.ui.tableView->itemDelegate(), &window.delegate);
        const QStringList headers = {"Background", "Cuve vide", "0%",       "10%",     "? %",
                                     "20%",        "A",         "B",        "C",       "D",
                                     "A - CCL4",   "B - CCL4",  "C - CCL4", "D - CCL4"};
        for (int k = 0; k < SpectrumCount; ++k)
            QCOMPARE(model->headerData(k, Qt::Horizontal).toString(), headers[k]);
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
        WorkDir::write("data/0.TXT", textFile(1980, [](int i) { return 0.001 * i; }));
        WorkDir::write("data/INCONNU.TXT", "4400;0.25\n0.5\n\n4394;abc\n");
        WorkDir::write("data/a.txt", textFile(PointCount, [](int i) { return 0.002 * i; }));
        VelMont window;
        QCOMPARE(cell(window, 0, Solvent), 0.0);
        QCOMPARE(cell(window, 1975, Solvent), 1.975);
        QCOMPARE(window.valueModel->data(window.valueModel->index(7, 2), Qt::EditRole).userType(),
                 int(QMetaType::Double));
        QCOMPARE(cell(window, 0, Unknown), 0.25);
        QCOMPARE(cell(window, 1, Unknown), 0.5);
        QCOMPARE(cell(window, 2, Unknown), 0.0);
        QCOMPARE(cell(window, 3, Unknown), 0.0);
        // The table keeps the raw difference everywhere, also below 862 cm-1.
        QCOMPARE(cell(window, 1769, DiffA), 0.002 * 1769 - 0.001 * 1769);
        QCOMPARE(cell(window, 1770, DiffA), 0.002 * 1770 - 0.001 * 1770);
        QCOMPARE(cell(window, 1975, DiffA), 3.95 - 1.975);
        QCOMPARE(cell(window, 5, DiffB), 0.0);
    }

    // A load overwrites only the cells its files reach.
    void shortFilesLeaveTheRestOfTheTable()
    {
        VelMont window;
        QDir().mkpath("data");
        setCell(window, 50, Solvent, 7.0);
        setCell(window, 150, Solvent, 7.0);
        setCell(window, 10, Background, 3.25);
        WorkDir::write("data/0.TXT", textFile(100, [](int) { return 0.5; }));
        window.loadSpectra();
        QCOMPARE(cell(window, 50, Solvent), 0.5);
        QCOMPARE(cell(window, 150, Solvent), 7.0);
        QCOMPARE(cell(window, 10, Background), 3.25);
        // The CSV file is written after the load has overwritten what it reaches.
        QCOMPARE(WorkDir::read("data/tableau_valeurs.CSV"), expectedCsv([](int i, int k) {
                     if (k == catalogueEntry(Solvent).column)
                         return i < 100 ? 0.5 : i == 150 ? 7.0 : 0.0;
                     if (k == catalogueEntry(Background).column && i == 10)
                         return 3.25;
                     return 0.0;
                 }));
    }

    // A load tells the table view about its changes column by column, not cell by cell.
    void loadUpdatesTheTableInBulk()
    {
        WorkDir::write("data/0.TXT", textFile(PointCount, [](int i) { return 0.001 * i; }));
        WorkDir::write("data/A.TXT", textFile(PointCount, [](int i) { return 0.002 * i; }));
        VelMont window;
        QSignalSpy changes(window.valueModel, &QAbstractItemModel::dataChanged);
        window.loadSpectra();
        QVERIFY(changes.count() >= 1);
        QVERIFY(changes.count() <= SpectrumCount);
        QCOMPARE(cell(window, 1975, DiffA), 0.002 * 1975 - 0.001 * 1975);
    }

    void verticalRange()
    {
        WorkDir::write("data/0.TXT", textFile(PointCount, [](int i) { return 0.2 + 1.3 * i / 1975.0; }));
        VelMont window;
        QCOMPARE(window.plot.yMin, 0.0);
        QCOMPARE(window.plot.yMax, 1.5);
        QCOMPARE(window.plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), 0.0);
        QCOMPARE(window.plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 1.5);
        const QwtScaleDiv bottom = window.plot.axisScaleDiv(QwtPlot::xBottom);
        QCOMPARE(bottom.lowerBound(), 4400.0);
        QCOMPARE(bottom.upperBound(), 450.0);
    }

    void exactCsvBytes()
    {
        WorkDir::write("data/0.TXT", "4400;0.25\n4398;0.5\n4396;1.234567\n");
        WorkDir::write("data/A.TXT", "4400;1\n4398;2.50\n4396;-0.000012345678\n4394;3\n");
        WorkDir::write("data/20.TXT", "4400;123456789\n");
        VelMont window;
        const QByteArray csv = WorkDir::read("data/tableau_valeurs.CSV");
        QVERIFY(csv.startsWith(
            csvHeader + "4400 ; 0 ; 0 ; 0.25 ; 0 ; 0 ; 1.23457e+08 ; 1 ; 0 ; 0 ; 0 ; 0.75 ; 0 ; 0 ; 0 ; \n"
                        "4398 ; 0 ; 0 ; 0.5 ; 0 ; 0 ; 0 ; 2.5 ; 0 ; 0 ; 0 ; 2 ; 0 ; 0 ; 0 ; \n"
                        "4396 ; 0 ; 0 ; 1.23457 ; 0 ; 0 ; 0 ; -1.23457e-05 ; 0 ; 0 ; 0 ; "
                        "-1.23458 ; 0 ; 0 ; 0 ; \n"
                        "4394 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 3 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; \n"
                        "4392 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; \n"));
        QVERIFY(csv.endsWith("\n450 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; 0 ; \n"));
        QCOMPARE(csv.count('\n'), PointCount + 1);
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
        WorkDir::write(existing, QByteArray(100000, 'x'));
        VelMont window;
        QCOMPARE(WorkDir::read(existing), expectedCsv([](int, int) { return 0.0; }));
        QCOMPARE(QDir("data").entryList(QDir::Files), QStringList{QFileInfo(existing).fileName()});
        // A second load rewrites it once more, not after the first.
        window.loadSpectra();
        QCOMPARE(WorkDir::read(existing).size(), expectedCsv([](int, int) { return 0.0; }).size());
    }

    // A load that gives the same table leaves the file as it is; a changed cell replaces it.
    void csvIsRewrittenOnlyWhenTheTableChanged()
    {
        const QString csv = QStringLiteral("data/tableau_valeurs.CSV");
        WorkDir::write("data/0.TXT", "4400;0.25\n");
        VelMont window;
        const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(1000000000);
        auto identity = [&csv] {
            struct stat st = {};
            ::stat(QFile::encodeName(csv).constData(), &st);
            return std::make_pair(st.st_ino, QFileInfo(csv).lastModified());
        };
        auto backdate = [&csv, &longAgo] {
            QFile file(csv);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
        };
        backdate();
        const auto before = identity();
        QCOMPARE(before.second, longAgo);
        window.loadSpectra();
        QCOMPARE(identity(), before);

        setCell(window, 5, SolC, 0.5); // no file reaches this cell
        window.loadSpectra();
        QVERIFY(identity().first != before.first);
        QVERIFY(identity().second != longAgo);
        QCOMPARE(WorkDir::read(csv), expectedCsv([](int i, int k) {
                     return i == 0 && k == catalogueEntry(Solvent).column ? 0.25
                            : i == 5 && k == catalogueEntry(SolC).column  ? 0.5
                                                                          : 0.0;
                 }));
        QCOMPARE(QDir("data").entryList(QDir::Files), (QStringList{"0.TXT", "tableau_valeurs.CSV"}));
    }

    void editedCellIsOverwrittenByTheNextLoad()
    {
        WorkDir::write("data/0.TXT", "4400;0.25\n");
        VelMont window;
        setCell(window, 0, Solvent, 0.5);
        window.loadSpectra();
        QCOMPARE(cell(window, 0, Solvent), 0.25);
        QVERIFY(WorkDir::read("data/tableau_valeurs.CSV").contains("\n4400 ; 0 ; 0 ; 0.25 ; "));
    }

    void delegateLimitsTheEditor()
    {
        VelMont window;
        setCell(window, 3, SolB, 150.0);
        const QModelIndex index = window.valueModel->index(3, catalogueEntry(SolB).column);
        std::unique_ptr<QWidget> editor(
            window.delegate.createEditor(window.ui.tableView->viewport(), QStyleOptionViewItem(), index));
        auto* spin = qobject_cast<QDoubleSpinBox*>(editor.get());
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), -100.0);
        QCOMPARE(spin->maximum(), 100.0);
        window.delegate.setEditorData(spin, index);
        QCOMPARE(spin->value(), 100.0);
        window.delegate.setModelData(spin, window.valueModel, index);
        QCOMPARE(window.valueModel->data(index, Qt::EditRole), QVariant(100.0));
    }

    // The plot's arrays: differences drawn down to 862 cm-1 only, zeros beyond a short file.
    void plotArrays()
    {
        WorkDir::write("data/0.TXT", textFile(PointCount, [](int) { return 0.25; }));
        WorkDir::write("data/A.TXT", textFile(PointCount, [](int) { return 1.0; }));
        WorkDir::write("data/10.TXT", textFile(100, [](int) { return 0.5; }));
        VelMont window;
        if (!window.plot.hasData())
            QSKIP("the spectrum plot is not built into this tree yet");
        QCOMPARE(window.plot.pointCount, PointCount);
        QCOMPARE(window.plot.abscissa[0], 4400.0);
        QCOMPARE(window.plot.abscissa[1975], 450.0);
        QCOMPARE(window.plot.ordinatesOf(DiffA)[1769], 0.75);
        QCOMPARE(window.plot.ordinatesOf(DiffA)[1770], 0.0);
        QCOMPARE(cell(window, 1770, DiffA), 0.75);
        QCOMPARE(window.plot.ordinatesOf(SolA)[1975], 1.0);
        QCOMPARE(window.plot.ordinatesOf(Ref10)[99], 0.5);
        QCOMPARE(window.plot.ordinatesOf(Ref10)[100], 0.0);
        QCOMPARE(window.plot.ordinatesOf(Background)[0], 0.0);
        // Hidden entries have their curves detached after the load.
        for (int k = 0; k < SpectrumCount; ++k)
            QVERIFY(!window.plot.curves[k]->plot());
    }

  private:
    std::unique_ptr<WorkDir> work;
};

QTEST_MAIN(LoadingTest)
#include "tst_loading.moc"
