// SPDX-License-Identifier: GPL-3.0-or-later
// Where KORVAL_IR's windows open on the screen it runs on (offscreen, or a 1366x768 or a 1920x1080
// screen at 200 % when the test runs again on them): inside it, the plot beside the window when
// there is room, every caption whole.
#include "screenplacement.h"
#include "shell/velmont.h"
#include "velmontseam.h"
#include "workdir.h"

#include <QtTest>

class WindowGeometryTest : public QObject
{
    Q_OBJECT

  private slots:
    void windowsOpenInsideTheScreen()
    {
        WorkDir work;
        VelMont window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(seam(window).ui().pushButton_5, Qt::LeftButton);
        display::Plot& plot = seam(window).plot();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        QApplication::processEvents();

        const QStringList faults = placementFaults(&window, &plot, QSize(588, 666), QSize(600, 600));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        // The start button's caption whole, and those of the display tab, where the window is
        // lowered most.
        QPushButton* start = seam(window).ui().pushButton_2;
        QVERIFY(start->isVisible());
        for (QWidget* page : {seam(window).ui().tab, seam(window).ui().tab_11}) {
            seam(window).ui().tabWidget->setCurrentWidget(page);
            QApplication::processEvents();
            const QStringList cut = cutButtons(&window);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        }
        QVERIFY(start->width() >= start->sizeHint().width());
    }
};

QTEST_MAIN(WindowGeometryTest)
#include "tst_windowgeometry.moc"
