// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of the "Tableur" tab. Copying a block of the value table for a spreadsheet: the text
// itself for a given selection and decimal point, and the copy key of the view, which an open cell
// editor keeps. Going to a wavenumber: the question Ctrl+G asks and the row it selects.
#include "dataset/catalogue.h"
#include "dataset/tablecopy.h"
#include "dataset/tablecopyfilter.h"
#include "dataset/valuetable.h"
#include "modaldialog.h"
#include "shell/velmont.h"
#include "tooltip.h"
#include "velmontseam.h"
#include "workdir.h"

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QtTest>
#include <memory>

namespace
{

// A small table shaped like the window's: wavenumbers as vertical headers, catalogue headers on
// top, and cells of every kind the table holds (the integer 0 of the start, loaded doubles).
std::unique_ptr<QStandardItemModel> smallTable()
{
    auto model = std::make_unique<QStandardItemModel>(5, 6);
    const char* headers[] = {"Background", "Cuve vide", "0%", "10%", "? %", "20%"};
    for (int k = 0; k < 6; ++k)
        model->setHeaderData(k, Qt::Horizontal, QString::fromUtf8(headers[k]), Qt::EditRole);
    for (int i = 0; i < 5; ++i)
        model->setHeaderData(i, Qt::Vertical, QString::number(wavenumberOfPoint(i)), Qt::EditRole);
    fillValueTable(*model, QVariant(0));
    const double values[3][4] = {
        {0.25, -1.5, 0.123456789, 0.0}, {12.5, 1.5e-05, -0.04692, 100.0}, {3.0, 0.5, 2.0 / 3.0, -7.25}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            model->setData(model->index(1 + r, 2 + c), values[r][c], Qt::EditRole);
    return model;
}

// Cells as (column, row) points.
using Cells = QVector<QPoint>;

Cells block(int top, int left, int rows, int columns)
{
    Cells cells;
    for (int r = top; r < top + rows; ++r)
        for (int c = left; c < left + columns; ++c)
            cells.append(QPoint(c, r));
    return cells;
}

const QString Block3x4 = QStringLiteral("abscisse\t0%\t10%\t? %\t20%\n"
                                        "4398\t0.25\t-1.5\t0.123457\t0\n"
                                        "4396\t12.5\t1.5e-05\t-0.04692\t100\n"
                                        "4394\t3\t0.5\t0.666667\t-7.25\n");

} // namespace

Q_DECLARE_METATYPE(Cells)

class TableCopyTest : public QObject
{
    Q_OBJECT

  private slots:
    void init() { work = std::make_unique<WorkDir>(); }
    void cleanup() { work.reset(); }

    void selectionText_data()
    {
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<QChar>("decimalPoint");
        QTest::addColumn<QString>("expected");
        QString comma = Block3x4;
        comma.replace(QLatin1Char('.'), QLatin1Char(','));
        QTest::newRow("3 x 4, point") << block(1, 2, 3, 4) << QChar('.') << Block3x4;
        QTest::newRow("3 x 4, comma") << block(1, 2, 3, 4) << QChar(',') << comma;
        Cells reversed = block(1, 2, 3, 4);
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("3 x 4, selected from the bottom right") << reversed << QChar('.') << Block3x4;
        // Rows and columns touched, in table order, the unselected cells left empty.
        QTest::newRow("two separate cells")
            << Cells{QPoint(4, 3), QPoint(0, 1)} << QChar(',')
            << QStringLiteral("abscisse\tBackground\t? %\n4398\t0\t\n4394\t\t0,666667\n");
        QTest::newRow("L shape") << Cells{QPoint(2, 1), QPoint(2, 2), QPoint(3, 2)} << QChar('.')
                                 << QStringLiteral("abscisse\t0%\t10%\n4398\t0.25\t\n4396\t12.5\t1.5e-05\n");
        QTest::newRow("nothing selected") << Cells{} << QChar('.') << QString();
    }
    void selectionText()
    {
        QFETCH(Cells, cells);
        QFETCH(QChar, decimalPoint);
        QFETCH(QString, expected);
        const auto model = smallTable();
        QModelIndexList selected;
        for (const QPoint& cell : cells)
            selected.append(model->index(cell.y(), cell.x()));
        QCOMPARE(tableSelectionText(*model, selected, decimalPoint), expected);
    }

    void decimalPointOfTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QChar>("decimalPoint");
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << QChar(',');
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QChar(',');
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << QChar('.');
        QTest::newRow("C") << QLocale::c() << QChar('.');
        // Neither a comma nor a point: a point, which spreadsheets read everywhere else.
        QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt) << QChar('.');
    }
    void decimalPointOfTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QChar, decimalPoint);
        QCOMPARE(spreadsheetDecimalPoint(locale), decimalPoint);
    }

    // The real key on the view copies the block, not the current cell as the view itself would,
    // with the decimal point of the system's language. CTest runs this executable under
    // LC_ALL=fr_FR.UTF-8 and under LC_ALL=C (tests/dataset/CMakeLists.txt).
    void copyKeyOnTheView()
    {
        const QByteArray locale = qgetenv("LC_ALL");
        QString expected;
        if (locale == "fr_FR.UTF-8")
            expected = QStringLiteral("abscisse\t0%\t10%\t? %\t20%\n"
                                      "4398\t0,25\t-1,5\t0,123457\t0\n"
                                      "4396\t12,5\t1,5e-05\t-0,04692\t100\n"
                                      "4394\t3\t0,5\t0,666667\t-7,25\n");
        else if (locale == "C")
            expected = Block3x4;
        else
            QFAIL(qPrintable(QStringLiteral("run under LC_ALL=fr_FR.UTF-8 or LC_ALL=C, not \"%1\"")
                                 .arg(QString::fromLocal8Bit(locale))));

        VelMont window;
        showTable(window);
        QTableView* view = seam(window).ui().tableView;
        fillBlock(window);
        view->setCurrentIndex(seam(window).valueModel()->index(1, Solvent));
        view->selectionModel()->select(QItemSelection(seam(window).valueModel()->index(1, Solvent),
                                                      seam(window).valueModel()->index(3, Ref20)),
                                       QItemSelectionModel::ClearAndSelect);
        QApplication::clipboard()->setText(QStringLiteral("before"));

        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);

        QCOMPARE(QApplication::clipboard()->text(), expected);
    }

    // In an open cell editor Ctrl+C copies the editor's selected text, and the editor stays open.
    void copyKeyInTheCellEditor()
    {
        VelMont window;
        showTable(window);
        QTableView* view = seam(window).ui().tableView;
        fillBlock(window);
        view->selectionModel()->select(QItemSelection(seam(window).valueModel()->index(1, Solvent),
                                                      seam(window).valueModel()->index(3, Ref20)),
                                       QItemSelectionModel::ClearAndSelect);
        const QModelIndex cell = seam(window).valueModel()->index(2, Unknown);
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* editor = qobject_cast<QDoubleSpinBox*>(view->indexWidget(cell));
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        auto* line = editor->findChild<QLineEdit*>();
        QVERIFY(line);
        line->selectAll();
        QVERIFY(!line->selectedText().isEmpty());
        QApplication::clipboard()->setText(QStringLiteral("before"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);

        QCOMPARE(QApplication::clipboard()->text(), line->selectedText());
        QCOMPARE(view->indexWidget(cell), editor);
        QVERIFY(editor->hasFocus());
    }

    // Ctrl+G asks for a wavenumber, from the view or from the tab bar, and selects the nearest row
    // of the grid, in view, keeping the column; cancelled, it changes nothing.
    void goToWavenumber_data()
    {
        QTest::addColumn<bool>("fromTabBar");
        QTest::addColumn<QString>("typed"); // empty: the question is cancelled
        QTest::addColumn<int>("row");
        QTest::newRow("on the grid") << false << "3018" << 691;
        QTest::newRow("odd: the row above") << false << "3017" << 691;
        QTest::newRow("last row") << false << "450" << 1975;
        QTest::newRow("from the tab bar") << true << "1000" << 1700;
        QTest::newRow("cancelled") << false << QString() << 2;
    }
    void goToWavenumber()
    {
        QFETCH(bool, fromTabBar);
        QFETCH(QString, typed);
        QFETCH(int, row);
        VelMont window;
        showTable(window);
        QTableView* view = seam(window).ui().tableView;
        const QModelIndex start = seam(window).valueModel()->index(2, Ref10);
        view->setCurrentIndex(start);
        QWidget* focus = view;
        if (fromTabBar) {
            focus = seam(window).ui().tabWidget->tabBar();
            focus->setFocus();
            QTRY_VERIFY(focus->hasFocus());
        }

        bool asked = false;
        QObject answerer;
        whenModal<QInputDialog>(
            [&](QInputDialog* dialog) {
                asked = true;
                QCOMPARE(dialog->labelText(), QStringLiteral("Aller au nombre d'onde (cm-1) :"));
                // It starts from the current row's wavenumber.
                QCOMPARE(dialog->intValue(), 4396);
                if (typed.isEmpty()) {
                    dialog->reject();
                    return;
                }
                auto* box = dialog->findChild<QSpinBox*>();
                QVERIFY(box);
                box->selectAll();
                QTest::keyClicks(box, typed);
                QTest::keyClick(box, Qt::Key_Return);
            },
            &answerer);
        QTest::keyClick(focus, Qt::Key_G, Qt::ControlModifier);
        QTRY_VERIFY(asked);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        const QModelIndex target = seam(window).valueModel()->index(row, Ref10);
        QCOMPARE(view->currentIndex(), target);
        if (typed.isEmpty()) {
            QVERIFY(!view->selectionModel()->isRowSelected(row, QModelIndex()));
            return;
        }
        QVERIFY(view->selectionModel()->isRowSelected(row, QModelIndex()));
        QCOMPARE(view->selectionModel()->selectedIndexes().size(), SpectrumCount);
        QVERIFY(view->viewport()->rect().contains(view->visualRect(target)));
        // The view takes the keys that follow (Ctrl+C copies the row) once the window is active again.
        QCOMPARE(window.focusWidget(), view);
    }

    // Elsewhere in the window the key asks nothing.
    void goToWavenumberOnlyInTheTable()
    {
        VelMont window;
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bool asked = false;
        QObject answerer;
        whenModal<QInputDialog>(
            [&](QInputDialog* dialog) {
                asked = true;
                dialog->reject();
            },
            &answerer);
        QTest::keyClick(&window, Qt::Key_G, Qt::ControlModifier);
        QTest::qWait(200);
        QVERIFY(!asked);
    }

    // The view names its two keys over its cells.
    void keysNamedInTooltip()
    {
        VelMont window;
        showTable(window);
        QTableView* view = seam(window).ui().tableView;
        const QRect cell = view->visualRect(seam(window).valueModel()->index(3, Ref10));
        const QString tip = toolTipShownAt(view->viewport(), cell.center());
        QVERIFY2(tip.contains(QStringLiteral("Ctrl+C")) && tip.contains(QStringLiteral("Ctrl+G")),
                 qPrintable(tip));
    }

  private:
    static void showTable(VelMont& window)
    {
        seam(window).ui().tabWidget->setCurrentWidget(seam(window).ui().tab_3);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        seam(window).ui().tableView->setFocus();
        QTRY_VERIFY(seam(window).ui().tableView->hasFocus());
    }

    // The values of smallTable's block, in the window's rows 1 to 3 and columns 0% to 20%.
    static void fillBlock(VelMont& window)
    {
        const auto small = smallTable();
        for (int r = 1; r <= 3; ++r)
            for (int c = 2; c <= 5; ++c)
                seam(window).valueModel()->setData(seam(window).valueModel()->index(r, c),
                                                   small->data(small->index(r, c), Qt::EditRole),
                                                   Qt::EditRole);
    }

    std::unique_ptr<WorkDir> work;
};

QTEST_MAIN(TableCopyTest)
#include "tst_tablecopy.moc"
