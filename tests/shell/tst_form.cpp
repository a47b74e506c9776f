// SPDX-License-Identifier: GPL-3.0-or-later
// The designer form of the main window: widgets, layouts, fonts, texts, the manual and the
// connection of every button to its slot.
#include "manualtext.h"
#include "shell/velmont.h"
#include "velmontseam.h"
#include "workdir.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMetaMethod>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>
#include <memory>

// Builds the main window and compares its designer form with expectations written out here. Tables
// of rows name a layout or widget by its object name, the test finds it in the window with
// findChild and checks its contents, font, text or size policy. These checks share one window,
// created once and only read, so their order does not matter. The two tests that click buttons or
// cut connections each build a window of their own, since they change it. The metatype declared
// here lets a size policy travel as a column of a test table, from addColumn to QFETCH.
Q_DECLARE_METATYPE(QSizePolicy::Policy)

namespace
{

// "name" for a widget or layout, "spacer" for a spacer, with "@row,column" in a grid layout.
QStringList layoutContents(QLayout* layout)
{
    // Items are listed in the order the layout holds them, which is not the visual order in a
    // grid: gridLayout6 gives "hboxLayout2@1,0" before "label_3@0,0", although the label sits in
    // the row above.
    QStringList items;
    // Null for a box layout, whose items then get no "@row,column" suffix.
    auto* grid = qobject_cast<QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        QString name;
        // An item is a widget, a nested layout or a spacer, and the accessors for the other kinds
        // return null. Spacers have no object name, so their size hint and the numbers of their
        // two policies stand in for one.
        if (item->widget())
            name = item->widget()->objectName();
        else if (item->layout())
            name = item->layout()->objectName();
        else if (QSpacerItem* spacer = item->spacerItem())
            name = QStringLiteral("spacer %1x%2 %3,%4")
                       .arg(spacer->sizeHint().width())
                       .arg(spacer->sizeHint().height())
                       .arg(spacer->sizePolicy().horizontalPolicy())
                       .arg(spacer->sizePolicy().verticalPolicy());
        if (grid) {
            int row, column, rowSpan, columnSpan;
            // The index is the same as for itemAt(), so the position belongs to the item just
            // named. The spans have to be received but are left out of the text: an item that
            // covers more cells reads the same.
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            name += QStringLiteral("@%1,%2").arg(row).arg(column);
        }
        items << name;
    }
    return items;
}

// Asks a newly built widget of the class for its policy, so the expected value follows the Qt in
// use instead of being written down here. It needs a running QApplication, as it creates real
// widgets.
QSizePolicy defaultPolicy(const QString& className)
{
    if (className == "QPushButton")
        return QPushButton().sizePolicy();
    if (className == "QLabel")
        return QLabel().sizePolicy();
    if (className == "QComboBox")
        return QComboBox().sizePolicy();
    if (className == "QTextBrowser")
        return QTextBrowser().sizePolicy();
    // Any class name not listed above ends here, so a row with a new widget class needs its own
    // branch, or it is compared with a table view's policy.
    return QTableView().sizePolicy();
}

// Must be spelled exactly as layoutContents() spells a spacer. With Minimum as 1 and Expanding as
// 7 it reads "spacer 20x40 1,7". It is built before QApplication exists, which works because it
// uses only strings and enum values.
const QString expandingSpacer =
    QStringLiteral("spacer 20x40 %1,%2").arg(QSizePolicy::Minimum).arg(QSizePolicy::Expanding);

} // namespace

class FormTest : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test runs this once, before the first test. The working folder is made before the window,
    // so the window is built with the folder already in place.
    void initTestCase()
    {
        work = std::make_unique<WorkDir>();
        window = std::make_unique<VelMont>();
    }
    // Runs once after the last test and undoes initTestCase() in reverse: the window goes while
    // its working folder still exists.
    void cleanupTestCase()
    {
        window.reset();
        work.reset();
    }

    // The icons are tested by their available sizes because an icon made from a file name is not
    // null even when the file cannot be loaded; an empty size list shows that there is no picture
    // behind it.
    void windowSettings()
    {
        // The object name comes from the form and differs in case from the C++ class VelMont,
        // whose name slotTable() checks.
        QCOMPARE(window->objectName(), QStringLiteral("Velmont"));
        QCOMPARE(window->windowTitle(), QStringLiteral("KORVAL IR v1.1"));
        QCOMPARE(window->size(), QSize(588, 666));
        QVERIFY(!window->windowIcon().availableSizes().isEmpty());
        QVERIFY(!seam(*window).ui().pushButton_15->icon().availableSizes().isEmpty());
        QCOMPARE(window->centralWidget(), seam(*window).ui().centralwidget);
    }

    void tabs()
    {
        QTabWidget* tabs = seam(*window).ui().tabWidget;
        QCOMPARE(tabs->count(), 4);
        // Page names in tab order. The numbers in them do not follow that order, so the position
        // in this list is what ties a page to its title in the next one.
        const QStringList pages = {"tab", "tab_11", "tab_3", "tab_2"};
        const QStringList texts = {"Réception des spectres", "Affichage des spectres", "Tableur",
                                   "Mode d'emploi"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), pages[i]);
            QCOMPARE(tabs->tabText(i), texts[i]);
        }
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(tabs->isEnabled());
        QCOMPARE(tabs->minimumSize(), QSize(0, 0));
        QCOMPARE(tabs->font().pointSize(), 11);
        QVERIFY(!tabs->acceptDrops());
        QCOMPARE(tabs->layoutDirection(), Qt::LeftToRight);
        QVERIFY(!tabs->autoFillBackground());
        QCOMPARE(tabs->tabPosition(), QTabWidget::North);
        QCOMPARE(tabs->elideMode(), Qt::ElideNone);
        QVERIFY(tabs->usesScrollButtons());
        // The first page sets its own 8 point font, which wins over the 11 points it would
        // otherwise inherit from the tab widget.
        QCOMPARE(seam(*window).ui().tab->font().pointSize(), 8);
        QCOMPARE(seam(*window).ui().tab->minimumSize(), QSize(0, 0));
    }

    // One row per layout, whose object name also serves as the row's name. The contents are in the
    // order and notation of layoutContents(), so moving an item in the form means moving it here
    // as well.
    void layouts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("spacing"); // -1: the style's
        QTest::addColumn<int>("margin");  // -1: not checked
        QTest::addColumn<QStringList>("contents");
        auto row = [](const char* name, int spacing, int margin, const QStringList& contents) {
            QTest::newRow(name) << QString::fromLatin1(name) << spacing << margin << contents;
        };
        row("gridLayout", 3, 3, {"tabWidget@0,0"});
        row("gridLayout1", 3, 3, {"vboxLayout@0,0"});
        row("vboxLayout", -1, -1, {"textBrowser_2", "frame_2", "line", "frame"});
        row("gridLayout2", 3, 3, {"pushButton_2@0,0"});
        row("gridLayout3", 3, 3, {"hboxLayout@0,0"});
        row("hboxLayout", -1, -1, {"comboBox", "pushButton_3"});
        row("gridLayout4", 3, 3, {"vboxLayout1@0,0"});
        // A spacing and margin of 0 are real values and are checked; only negative numbers skip a
        // check. The same spacer text appears three times, because spacers can be told apart only
        // by their place in the list.
        row("vboxLayout1", 0, 0,
            {"frame_3", "frame_7", expandingSpacer, "frame_4", expandingSpacer, "frame_5", expandingSpacer,
             "line_4", "pushButton_5", "frame_6"});
        row("gridLayout5", 0, 0, {"hboxLayout1@0,0"});
        // An empty list is an expectation too: this layout must exist and hold nothing, so adding
        // an item to it makes the row fail.
        row("hboxLayout1", -1, -1, {});
        row("gridLayout6", 3, 3, {"hboxLayout2@1,0", "label_3@0,0"});
        row("hboxLayout2", 6, -1, {"pushButton_16", "pushButton_17"});
        row("gridLayout7", 3, 3, {"vboxLayout2@1,0", "label_2@0,0"});
        row("vboxLayout2", -1, -1, {"hboxLayout3", "hboxLayout4"});
        row("hboxLayout3", 3, -1, {"pushButton_6", "pushButton_7"});
        row("hboxLayout4", -1, -1, {"pushButton_8", "pushButton_9"});
        row("gridLayout8", 3, 3, {"label@0,0", "verticalLayout@1,0"});
        row("verticalLayout", -1, -1,
            {"hboxLayout5", "hboxLayout6", "horizontalLayout_2", "horizontalLayout", "pushButton"});
        row("hboxLayout5", -1, -1, {"pushButton_10", "pushButton_11"});
        row("hboxLayout6", -1, -1, {"pushButton_12", "pushButton_13"});
        row("horizontalLayout_2", -1, -1, {"pushButton_4", "pushButton_14"});
        row("horizontalLayout", -1, -1, {"pushButton_19", "pushButton_20"});
        row("gridLayout9", 3, 3, {"hboxLayout7@0,0"});
        row("hboxLayout7", -1, -1, {"pushButton_18", "pushButton_15"});
        row("gridLayout10", 3, 3, {"tableView@0,0"});
        row("gridLayout11", 3, 3, {"textBrowser@0,0"});
    }
    // Contents are compared as a whole list, so a missing, extra or reordered item fails. The
    // margin is one number for all four sides: 3 stands for QMargins(3, 3, 3, 3).
    void layouts()
    {
        QFETCH(QString, name);
        QFETCH(int, spacing);
        QFETCH(int, margin);
        QFETCH(QStringList, contents);
        auto* layout = window->findChild<QLayout*>(name);
        QVERIFY(layout);
        QCOMPARE(layoutContents(layout), contents);
        if (spacing >= 0)
            QCOMPARE(layout->spacing(), spacing);
        if (margin >= 0)
            QCOMPARE(layout->contentsMargins(), QMargins(margin, margin, margin, margin));
    }

    // One row per widget. The text column is read according to the class: a caption for buttons
    // and labels, the current entry for the combo box. For text browsers and the table view it is
    // left empty and not compared.
    void widgets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("ownPolicy");
        QTest::addColumn<QSizePolicy::Policy>("horizontal");
        QTest::addColumn<QSizePolicy::Policy>("vertical");
        const auto M = QSizePolicy::Minimum;
        const auto E = QSizePolicy::Expanding;
        const auto P = QSizePolicy::Preferred;
        // The two policies count only when own is true. Rows that stop at the font size leave own
        // false, and their Preferred defaults are then ignored in favour of the class's own
        // policy.
        auto row = [](const char* name, const char* cls, const char* text, int size, bool own = false,
                      QSizePolicy::Policy h = QSizePolicy::Preferred,
                      QSizePolicy::Policy v = QSizePolicy::Preferred) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls)
                                << QString::fromUtf8(text) << size << own << h << v;
        };
        row("pushButton_2", "QPushButton", "Démarrage de l'interface PC / Spectromètre", 18);
        row("pushButton_3", "QPushButton", "Sauver", 15);
        row("comboBox", "QComboBox", "Choix du fichier à sauvegarder", 15);
        row("label_3", "QLabel", "Etude préliminaire", 15);
        row("pushButton_16", "QPushButton", "Background (totalement vide)", 15);
        row("pushButton_17", "QPushButton", "Cuve vide", 15);
        row("label_2", "QLabel", "Analyse quantitative", 15);
        row("pushButton_6", "QPushButton", "Solution 0% (Solvant CCl4)", 14, true, M, E);
        row("pushButton_7", "QPushButton", "Solution 10%", 15, true, M, E);
        row("pushButton_8", "QPushButton", "Solution % inconnue", 15, true, M, E);
        row("pushButton_9", "QPushButton", "Solution 20%", 15, true, M, E);
        row("label", "QLabel", "Analyse qualitative", 15);
        row("pushButton_10", "QPushButton", "Solution A", 15, true, M, E);
        row("pushButton_11", "QPushButton", "Solution B", 15, true, M, E);
        row("pushButton_12", "QPushButton", "Solution C", 15, true, M, E);
        row("pushButton_13", "QPushButton", "Solution D", 15, true, M, E);
        row("pushButton_4", "QPushButton", "Sol A - CCL4", 15);
        row("pushButton_14", "QPushButton", "Sol B - CCL4", 15);
        row("pushButton_19", "QPushButton", "Sol C - CCL4", 15);
        row("pushButton_20", "QPushButton", "Sol D - CCL4", 15);
        row("pushButton", "QPushButton", "Trouver les principaux pics", 12);
        // The one row with its own policy that does not expand vertically: Minimum across and
        // Preferred down, where the solution buttons with their own policy have Minimum and
        // Expanding.
        row("pushButton_5", "QPushButton", "Afficher la fenêtre avec le graphique", 16, true, M, P);
        row("pushButton_18", "QPushButton", "Recadrer le graph", 15);
        row("pushButton_15", "QPushButton", "Impression", 15);
        row("textBrowser_2", "QTextBrowser", "", 9);
        row("textBrowser", "QTextBrowser", "", 11);
        row("tableView", "QTableView", "", 11);
    }
    void widgets()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QFETCH(int, pointSize);
        QFETCH(bool, ownPolicy);
        QFETCH(QSizePolicy::Policy, horizontal);
        QFETCH(QSizePolicy::Policy, vertical);
        auto* widget = window->findChild<QWidget*>(name);
        QVERIFY(widget);
        // Compares the exact class name, so replacing a widget by a subclass fails here even
        // though the casts below would still accept it.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        QCOMPARE(widget->font().pointSize(), pointSize);
        // At most one of these three casts succeeds for a row, and a null result skips the block.
        // That is how one test serves every widget class in the table.
        if (auto* button = qobject_cast<QPushButton*>(widget))
            QCOMPARE(button->text(), text);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->alignment(), Qt::AlignCenter);
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            QCOMPARE(combo->currentText(), text);

        QSizePolicy expected;
        if (ownPolicy) {
            expected = QSizePolicy(horizontal, vertical);
        } else {
            // The widget keeps its class's own policy.
            expected = defaultPolicy(className);
        }
        // The policy is compared part by part, so a failure tells which part differs. Both
        // stretches must be 0 whichever way the expected policy was obtained.
        const QSizePolicy policy = widget->sizePolicy();
        QCOMPARE(policy.horizontalPolicy(), expected.horizontalPolicy());
        QCOMPARE(policy.verticalPolicy(), expected.verticalPolicy());
        QCOMPARE(policy.horizontalStretch(), 0);
        QCOMPARE(policy.verticalStretch(), 0);
        QCOMPARE(policy.hasHeightForWidth(), expected.hasHeightForWidth());
    }

    // Holds the settings that belong to single widgets and fit no column of the widgets() table:
    // the console's font and scroll bars, the start button's flags, and the frames and lines.
    void widgetSettings()
    {
        const Ui::Velmont& ui = seam(*window).ui();
        const QFont console = ui.textBrowser_2->font();
        QCOMPARE(console.family(), QStringLiteral("Courier"));
        QCOMPARE(console.pointSize(), 9);
        QCOMPARE(console.weight(), 50);
        QVERIFY(!console.italic());
        QVERIFY(!console.underline());
        QVERIFY(!console.strikeOut());
        QCOMPARE(ui.textBrowser_2->frameShadow(), QFrame::Plain);
        QCOMPARE(ui.textBrowser_2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(ui.textBrowser_2->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        QVERIFY(!ui.pushButton_2->autoFillBackground());
        QVERIFY(!ui.pushButton_2->autoDefault());
        QVERIFY(!ui.pushButton_2->isDefault());
        QVERIFY(!ui.pushButton_2->isFlat());

        // With NoFrame nothing is drawn, so the Raised shadow cannot be seen; it is checked as a
        // stored form property.
        for (QFrame* frame :
             {ui.frame, ui.frame_2, ui.frame_3, ui.frame_4, ui.frame_5, ui.frame_6, ui.frame_7}) {
            QCOMPARE(frame->frameShape(), QFrame::NoFrame);
            QCOMPARE(frame->frameShadow(), QFrame::Raised);
        }
        for (QFrame* line : {ui.line, ui.line_4}) {
            QCOMPARE(line->frameShape(), QFrame::HLine);
            QCOMPARE(line->frameShadow(), QFrame::Sunken);
        }
        // Widgets belong to the window; the pages were handed to the tab widget.
        for (QWidget* page : {ui.tab, ui.tab_11, ui.tab_3, ui.tab_2})
            QVERIFY(window->isAncestorOf(page));
    }

    // Fixes the entries and their order, because the catalogue refers to them by index. Entry 0 is
    // the prompt shown at the start, so the first file name, BACKGROUND.JDX, has index 1.
    void comboItems()
    {
        QComboBox* combo = seam(*window).ui().comboBox;
        const QStringList expected = {"Choix du fichier à sauvegarder",
                                      "BACKGROUND.JDX",
                                      "CUVE_VIDE.JDX",
                                      "0.JDX",
                                      "10.JDX",
                                      "INCONNU.JDX",
                                      "20.JDX",
                                      "A.JDX",
                                      "B.JDX",
                                      "C.JDX",
                                      "D.JDX"};
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, expected);
        QCOMPARE(combo->currentIndex(), 0);
        // Both names come from one catalogue: the combo and the save path agree.
        for (const CatalogueEntry& entry : catalogue()) {
            // A negative index marks a catalogue entry without a line in the combo box, and it is
            // skipped. An index past the end gives an empty text from itemText() and so fails the
            // comparison.
            if (entry.comboIndex >= 0)
                QCOMPARE(combo->itemText(entry.comboIndex), QString::fromUtf8(entry.comboText));
        }
    }

    // The same manual is shown in two browsers that differ in font family. The console flag adds a
    // check that applies only to textBrowser_2.
    void manual_data()
    {
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("console");
        QTest::newRow("console") << "textBrowser_2"
                                 << "Courier" << true;
        QTest::newRow("tab") << "textBrowser"
                             << "MS Shell Dlg 2" << false;
    }
    // Walks the document block by block next to the list from manualParagraphs(). The block count
    // is compared first, and a failed QCOMPARE leaves the function, so paragraphs[i] stays within
    // the list during the walk.
    void manual()
    {
        QFETCH(QString, browser);
        QFETCH(QString, family);
        QFETCH(bool, console);
        auto* text = window->findChild<QTextBrowser*>(browser);
        QVERIFY(text);
        const QStringList paragraphs = manualParagraphs();
        QTextDocument* document = text->document();
        // No line break after the last paragraph: exactly one block per paragraph.
        QCOMPARE(document->blockCount(), paragraphs.size());
        QVERIFY(!document->toPlainText().endsWith(QLatin1Char('\n')));
        int i = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++i) {
            QCOMPARE(block.text(), paragraphs[i]);
            const QTextBlockFormat format = block.blockFormat();
            QCOMPARE(format.topMargin(), 0.0);
            QCOMPARE(format.bottomMargin(), 0.0);
            QCOMPARE(format.leftMargin(), 0.0);
            QCOMPARE(format.rightMargin(), 0.0);
            QCOMPARE(format.indent(), 0);
            QCOMPARE(format.textIndent(), 0.0);
            // A block may hold several runs of text with different formats, and each run must have
            // the expected font.
            QList<QTextCharFormat> formats;
            for (auto it = block.begin(); !it.atEnd(); ++it)
                formats << it.fragment().charFormat();
            // An empty paragraph has no fragments. Its block's own character format is taken
            // instead, otherwise the loop below would check nothing for it.
            if (formats.isEmpty())
                formats << block.charFormat();
            for (const QTextCharFormat& chars : formats) {
                QCOMPARE(chars.font().family(), family);
                QCOMPARE(chars.font().pointSize(), 11);
                // Only the first paragraph, the heading, is bold and underlined; for every later
                // one the comparison demands false.
                QCOMPARE(chars.font().bold(), i == 0);
                QCOMPARE(chars.fontUnderline(), i == 0);
                // bold() holds for more than one weight, so the heading's weight is also pinned to
                // a number: 600 / 8 gives 75.
                if (i == 0)
                    QCOMPARE(chars.fontWeight(), 600 / 8);
            }
        }
        if (console) {
            // The text around the paragraphs is in the console's own 9 point Courier.
            QVERIFY(text->toHtml().contains(QStringLiteral("font-family:'Courier'; font-size:9pt;")));
        }
    }

    // Compares the window's own slots with a full list, in declaration order. Adding, renaming or
    // moving a slot in the class means changing this list too.
    void slotTable()
    {
        const QStringList expected = {
            "on_pushButton_2_clicked()",  "on_pushButton_3_clicked()",  "on_pushButton_5_clicked()",
            "on_pushButton_6_clicked()",  "on_pushButton_7_clicked()",  "on_pushButton_8_clicked()",
            "on_pushButton_9_clicked()",  "on_pushButton_10_clicked()", "on_pushButton_11_clicked()",
            "on_pushButton_12_clicked()", "on_pushButton_13_clicked()", "on_pushButton_4_clicked()",
            "on_pushButton_14_clicked()", "on_pushButton_19_clicked()", "on_pushButton_20_clicked()",
            "on_pushButton_15_clicked()", "on_pushButton_16_clicked()", "on_pushButton_17_clicked()",
            "on_pushButton_18_clicked()", "on_pushButton_clicked()"};
        const QMetaObject& meta = VelMont::staticMetaObject;
        QCOMPARE(QString::fromLatin1(meta.className()), QStringLiteral("VelMont"));
        QStringList slotNames;
        // Starting at methodOffset() leaves out the methods inherited from the Qt base classes.
        // Each remaining method must be a slot, so a signal declared in the class fails the test
        // as well.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            QCOMPARE(meta.method(i).methodType(), QMetaMethod::Slot);
            slotNames << QString::fromLatin1(meta.method(i).methodSignature());
        }
        QCOMPARE(slotNames, expected);
    }

    // Clicking a button runs its slot: each click shows an effect of that slot.
    void clickingRunsTheSlot_data()
    {
        // Rows come from the catalogue, so a button added there is tested without a change here.
        // Four further buttons are named by hand, and the test has a branch for each of them.
        QTest::addColumn<QString>("button");
        for (const CatalogueEntry& entry : catalogue())
            QTest::newRow(entry.button) << QString::fromLatin1(entry.button);
        for (const char* button : {"pushButton_5", "pushButton", "pushButton_18", "pushButton_2"})
            QTest::newRow(button) << QString::fromLatin1(button);
    }
    void clickingRunsTheSlot()
    {
        QFETCH(QString, button);
        // Points the serial device at a path under the working folder that this test does not
        // create, before the window exists, so that clicking pushButton_2 is directed there. The
        // variable stays set for the tests that follow.
        qputenv("KORVAL_IR_SERIAL_DEVICE", QFile::encodeName(work->path() + "/no-such-tty"));
        VelMont probe;
        auto* widget = probe.findChild<QPushButton*>(button);
        QVERIFY(widget);
        // Stays null for the four buttons named by hand; that is what selects the branch after the
        // click.
        const CatalogueEntry* entry = nullptr;
        for (const CatalogueEntry& e : catalogue()) {
            if (button == QLatin1String(e.button))
                entry = &e;
        }
        // The state before the click is recorded or set up here, so that each branch can show a
        // change. The axis is made to start at 3000, which means that a start of 4400 afterwards
        // must come from the slot.
        const QString manual = seam(probe).ui().textBrowser_2->toPlainText();
        seam(probe).plot().setAxisScale(QwtPlot::xBottom, 3000, 2000);
        const int peaks = seam(probe).peaksEnabled();
        QTest::mouseClick(widget, Qt::LeftButton);
        if (entry) {
            // The window is new, so this is the button's first click: it must show its "on"
            // caption and set the spectrum's flag to 1.
            QCOMPARE(widget->text(), QString::fromUtf8(entry->onCaption));
            QCOMPARE(probe.shownFlag(entry->id), 1);
        } else if (button == "pushButton_5") {
            QVERIFY(seam(probe).plot().isVisible());
        } else if (button == "pushButton") {
            // The setting is 0 or 1, and 1 - peaks is the other value, so the test holds whichever
            // one the window starts with.
            QCOMPARE(seam(probe).peaksEnabled(), 1 - peaks);
        } else if (button == "pushButton_18") {
            // The axis runs from high to low, so minValue() is its starting end, the larger
            // number.
            QCOMPARE(seam(probe).plot().axisInterval(QwtPlot::xBottom).minValue(), 4400.0);
        } else if (button == "pushButton_2") {
            // The text may change only after events have been processed, so the test waits for it.
            // The second check makes sure that the manual's words are gone, not merely followed by
            // new text.
            QTRY_VERIFY(seam(probe).ui().textBrowser_2->toPlainText() != manual);
            QVERIFY(!seam(probe).ui().textBrowser_2->toPlainText().contains(QStringLiteral("Mode d'emploi")));
        }
        seam(probe).plot().hide();
    }

    // Every button's clicked() reaches the slot named after it, and only that one: the form's
    // connection by name is undone exactly once.
    void buttonsReachTheirSlots()
    {
        VelMont probe;
        const QMetaObject& meta = VelMont::staticMetaObject;
        // Goes through the window's own slots and works back from each to its button, so a slot
        // whose button is missing from the form fails at the findChild check.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QByteArray slot = meta.method(i).methodSignature();
            const QString button =
                QString::fromLatin1(slot.mid(3, slot.size() - 3 - int(strlen("_clicked()"))));
            auto* widget = probe.findChild<QPushButton*>(button);
            QVERIFY2(widget, qPrintable(button));
            // clicked() is the form of clicked(bool) without its argument. It is looked up in the
            // button's own meta-object because disconnect() needs the signal and the slot as
            // QMetaMethod objects.
            const QMetaMethod clicked =
                widget->metaObject()->method(widget->metaObject()->indexOfSignal("clicked()"));
            // disconnect() returns true only when it found a connection to remove, which proves
            // that the button was linked to this slot. It also destroys the link, so the test uses
            // a window of its own.
            QVERIFY2(QObject::disconnect(widget, clicked, &probe, meta.method(i)), slot.constData());
            QVERIFY2(!QObject::disconnect(widget, clicked, &probe, meta.method(i)), slot.constData());
            // clicked(bool) is not connected to anything else of the window.
            QVERIFY(!QObject::disconnect(widget, nullptr, &probe, nullptr));
        }
    }

  private:
    // Declared before the window, so that even without cleanupTestCase() the folder is destroyed
    // after it: members go in reverse order.
    std::unique_ptr<WorkDir> work;
    std::unique_ptr<VelMont> window;
};

// Creates the QApplication before the test object, as the widgets require. The .moc file is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(FormTest)
#include "tst_form.moc"
