// SPDX-License-Identifier: GPL-3.0-or-later
// The fourteen toggles, the plot window button and the plot title.
#include "displayfixture.h"
#include "velmontseam.h"

#include "display/plottitle.h"

#include <QPushButton>

// Clicks the toggles of the main window and checks what each click leaves behind: the shown flag,
// the button's caption, the curve's place on the plot, the plot title and the plot window's
// visibility. Every test builds its own VelMont, and all but the one about the time before a load
// fill it through loadInto first, since the toggles then have curves to act on. The seam gives
// access to the plot, the flags and the buttons behind the window. A fresh WorkDir surrounds each
// test function and each data row.
class TogglesTest : public QObject
{
    Q_OBJECT

  private slots:
    // QtTest calls this before every test function and every data row; a failed check here skips
    // the test itself.
    void init()
    {
        folder.reset(new WorkDir);
        QVERIFY(folder->isValid());
    }
    // Runs after failed tests too. The windows are locals of the test functions, so they are
    // destroyed before the folder goes.
    void cleanup() { folder.reset(); }

    void toggleShowsAndHides_data();
    void toggleShowsAndHides();
    void toggleBeforeAnyLoadChangesNothing();
    void shownCurveMovesToTheEnd();
    void titleFollowsTheButtons();
    void closedPlotWindowComesBack();
    void plotWindowButton();

  private:
    std::unique_ptr<WorkDir> folder;
};

// Each row's name is the object name of its button, and the test looks the button up by that name,
// so a row cannot be renamed freely.
void TogglesTest::toggleShowsAndHides_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("off");
    // Spelled out per row because no single rule derives it from the caption: "Background" becomes
    // "BACKGROUND", while "Solution 10%" becomes "Sol 10%".
    QTest::addColumn<QString>("title");
    QTest::newRow("pushButton_16") << int(Background) << "* Background *"
                                   << "Background"
                                   << "BACKGROUND";
    QTest::newRow("pushButton_17") << int(EmptyCell) << "* Cuve vide *"
                                   << "Cuve vide"
                                   << "CUVE VIDE";
    QTest::newRow("pushButton_6") << int(Solvent) << "* Solution 0% (Solvant CCl4) *"
                                  << "Solution 0% (Solvant CCl4)"
                                  << "Sol CCL4";
    QTest::newRow("pushButton_7") << int(Ref10) << "* Solution 10% *"
                                  << "Solution 10%"
                                  << "Sol 10%";
    QTest::newRow("pushButton_8") << int(Unknown) << "* Solution % inconnue *"
                                  << "Solution % inconnue"
                                  << "Sol inconnue";
    QTest::newRow("pushButton_9") << int(Ref20) << "* Solution 20% *"
                                  << "Solution 20%"
                                  << "Sol 20%";
    QTest::newRow("pushButton_10") << int(SolA) << "* Solution A *"
                                   << "Solution A"
                                   << "Sol A";
    QTest::newRow("pushButton_11") << int(SolB) << "* Solution B *"
                                   << "Solution B"
                                   << "Sol B";
    QTest::newRow("pushButton_12") << int(SolC) << "* Solution C *"
                                   << "Solution C"
                                   << "Sol C";
    QTest::newRow("pushButton_13") << int(SolD) << "* Solution D *"
                                   << "Solution D"
                                   << "Sol D";
    QTest::newRow("pushButton_4") << int(DiffA) << "* Sol A - CCL4 *"
                                  << "Sol A - CCL4"
                                  << "Sol A-CCL4";
    QTest::newRow("pushButton_14") << int(DiffB) << "* Sol B - CCL4 *"
                                   << "Sol B - CCL4"
                                   << "Sol B-CCL4";
    QTest::newRow("pushButton_19") << int(DiffC) << "* Sol C - CCL4 *"
                                   << "Sol C - CCL4"
                                   << "Sol C-CCL4";
    // The only "On" caption without a blank before its closing star.
    QTest::newRow("pushButton_20") << int(DiffD) << "* Sol D - CCL4*"
                                   << "Sol D - CCL4"
                                   << "Sol D-CCL4";
}

// Runs once per row, with two clicks on the same button: the first must show the spectrum, the
// second must undo everything the first did.
void TogglesTest::toggleShowsAndHides()
{
    QFETCH(int, id);
    QFETCH(QString, on);
    QFETCH(QString, off);
    QFETCH(QString, title);
    const SpectrumId entry = SpectrumId(id);
    VelMont w;
    loadInto(w, 0.0, 1.0);
    // findChild gives null when no button has the row's name, hence the check before the first
    // click.
    QPushButton* button = w.findChild<QPushButton*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(button != nullptr);
    QwtPlotCurve* curve = seam(w).plot().curveOf(entry);

    button->click();
    QCOMPARE(w.shownFlag(entry), 1);
    QCOMPARE(button->text(), on);
    // QCOMPARE wants both sides of the same type, hence the cast to the base class. Attachment and
    // visibility are separate states in Qwt, so both are checked.
    QCOMPARE(curve->plot(), static_cast<QwtPlot*>(&seam(w).plot()));
    QVERIFY(curve->isVisible());
    QCOMPARE(seam(w).plot().title().text(), title);
    QVERIFY(seam(w).plot().isVisible());
    // A sample of the other entries must stay hidden. In the Solvent row, for instance, only
    // Background and DiffD are compared.
    for (SpectrumId other : {Background, Solvent, DiffD})
        if (other != entry)
            QCOMPARE(w.shownFlag(other), 0);

    button->click();
    QCOMPARE(w.shownFlag(entry), 0);
    QCOMPARE(button->text(), off);
    QVERIFY(curve->plot() == nullptr);
    QVERIFY(!curve->isVisible());
    // With no spectrum left shown, the title falls back to the general one.
    QCOMPARE(seam(w).plot().title().text(), QStringLiteral("Spectres IR des solutions"));
}

void TogglesTest::toggleBeforeAnyLoadChangesNothing()
{
    VelMont w;
    // Back to the state before the first load, whatever the window loaded at start-up.
    seam(w).plot().deleteCurves();
    // A marker text: if a click recomposed the title, this would be replaced.
    seam(w).plot().setTitle(QStringLiteral("avant"));
    for (const CatalogueEntry& entry : catalogue()) {
        QPushButton* button = buttonOf(w, entry.id);
        QVERIFY(button != nullptr);
        // Sets a known caption first, so that the comparison after the click tells whether the
        // click rewrote it.
        button->setText(QString::fromUtf8(entry.startCaption));
        button->click();
        QCOMPARE(button->text(), QString::fromUtf8(entry.startCaption));
        QCOMPARE(w.shownFlag(entry.id), 0);
    }
    QVERIFY(seam(w).plot().isHidden());
    QCOMPARE(seam(w).plot().title().text(), QStringLiteral("avant"));
    QVERIFY(!seam(w).plot().hasData());
}

// The order goes from SolC, Solvent after two clicks to Solvent alone after the third, then to
// Solvent, SolC after the fourth.
void TogglesTest::shownCurveMovesToTheEnd()
{
    VelMont w;
    loadInto(w, 0.0, 1.0);
    buttonOf(w, SolC)->click();
    buttonOf(w, Solvent)->click();
    buttonOf(w, SolC)->click();
    buttonOf(w, SolC)->click();
    // Shown again last: drawn on top of the solvent and listed after it in the legend.
    const QwtPlotItemList items = seam(w).plot().itemList(QwtPlotItem::Rtti_PlotCurve);
    // Checked before indexing: a failed QCOMPARE leaves the function, so the list is never read
    // past its end.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0], static_cast<QwtPlotItem*>(seam(w).plot().curveOf(Solvent)));
    QCOMPARE(items[1], static_cast<QwtPlotItem*>(seam(w).plot().curveOf(SolC)));
}

void TogglesTest::titleFollowsTheButtons()
{
    VelMont w;
    loadInto(w, 0.0, 1.0);
    buttonOf(w, DiffA)->click();
    buttonOf(w, SolD)->click();
    // DiffA was clicked first but is named last, so the title does not follow the order of the
    // clicks.
    QCOMPARE(seam(w).plot().title().text(), QStringLiteral("Sol D + Sol A-CCL4"));
    buttonOf(w, DiffA)->click();
    QCOMPARE(seam(w).plot().title().text(), QStringLiteral("Sol D"));
    buttonOf(w, SolD)->click();
    QCOMPARE(seam(w).plot().title().text(), QStringLiteral("Spectres IR des solutions"));
}

void TogglesTest::closedPlotWindowComesBack()
{
    VelMont w;
    loadInto(w, 0.0, 1.0);
    buttonOf(w, Ref20)->click();
    QVERIFY(seam(w).plot().isVisible());
    seam(w).plot().close();
    QVERIFY(seam(w).plot().isHidden());
    // Hiding a spectrum also brings the window back.
    buttonOf(w, Ref20)->click();
    QVERIFY(seam(w).plot().isVisible());
    seam(w).plot().close();
    buttonOf(w, Ref10)->click();
    QVERIFY(seam(w).plot().isVisible());
    QCOMPARE(w.shownFlag(Ref10), 1);
    // Ref20 was hidden by its second click, and the window coming back for Ref10 must not show it
    // again.
    QCOMPARE(w.shownFlag(Ref20), 0);
}

// The button must both show the plot window and recompose the title from the flags as they stand
// at that moment.
void TogglesTest::plotWindowButton()
{
    VelMont w;
    loadInto(w, 0.0, 1.0);
    seam(w).shownFlag(SolB) = 1; // as a toggle would leave it, title not yet recomposed
    seam(w).ui().pushButton_5->click();
    QVERIFY(seam(w).plot().isVisible());
    QCOMPARE(seam(w).plot().title().text(), QStringLiteral("Sol B"));
    seam(w).shownFlag(SolB) = 0;
    // The window is still open from the first press, so this one also proves that the button does
    // not close an open window.
    seam(w).ui().pushButton_5->click();
    QVERIFY(seam(w).plot().isVisible());
    QCOMPARE(seam(w).plot().title().text(), QStringLiteral("Spectres IR des solutions"));
}

// Supplies main() with a QApplication, which widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TogglesTest)
#include "test_toggles.moc"
