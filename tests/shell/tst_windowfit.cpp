// SPDX-License-Identifier: GPL-3.0-or-later
// Where the windows open, without windows: sizes fitted to the room of a screen, the main window
// placed to leave room for its companion, the companion beside it or over it.
#include "shell/windowfit.h"

#include <QtTest>

using namespace windowfit;

namespace
{

// A 1366x768 screen and a 1920x1080 one at 200 %, each without a task bar of 40 pixels.
const QRect Laptop(0, 0, 1366, 728);
// In device independent pixels: 1920 / 2 = 960 wide, and 1080 / 2 - 40 = 500 high.
const QRect Double(0, 0, 960, 500);
// QMargins takes left, top, right, bottom, so the frame adds 8 to a window's width and 34 to its
// height.
const QMargins Frame(4, 30, 4, 4);

} // namespace

// Each test slot runs once per row of its _data slot; QFETCH finds a column by name and type, so
// the two must change together.
class WindowFitTest : public QObject
{
    Q_OBJECT

  private slots:
    void fittedSize_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("size");
        QTest::newRow("room enough") << QSize(588, 666) << QSize(579, 526) << Laptop << QSize(588, 666);
        QTest::newRow("lower, above the minimum")
            << QSize(600, 600) << QSize(332, 124) << Double << QSize(600, 466);
        // The screen wins over the minimum: 500 - 34 = 466 is the height left inside the frame,
        // though 526 is asked for.
        QTest::newRow("lower than the minimum")
            << QSize(588, 666) << QSize(579, 526) << Double << QSize(588, 466);
        QTest::newRow("grown to the minimum")
            << QSize(100, 100) << QSize(579, 526) << Laptop << QSize(579, 526);
        // Both directions give way here: 400 - 8 = 392 and 300 - 34 = 266.
        QTest::newRow("narrower than the minimum")
            << QSize(588, 666) << QSize(579, 526) << QRect(0, 0, 400, 300) << QSize(392, 266);
    }
    void fittedSize()
    {
        QFETCH(QSize, wanted);
        QFETCH(QSize, minimum);
        QFETCH(QRect, area);
        QFETCH(QSize, size);
        // Qualified, because inside the class the slot of the same name hides the namespace's
        // function.
        QCOMPARE(windowfit::fittedSize(wanted, minimum, Frame, area), size);
    }

    void mainWindowLeavesRoom_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("companion");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("position");
        // 596 + 8 + 608 = 1212 of 1366: the pair centred.
        QTest::newRow("both fit") << QSize(596, 700) << QSize(608, 634) << Laptop << QPoint(77, 14);
        // The same pair on a second screen: the result moves with the area's origin, 77 + 1366 and
        // 14 + 40.
        QTest::newRow("both fit, area off the origin")
            << QSize(596, 700) << QSize(608, 634) << Laptop.translated(1366, 40) << QPoint(1443, 54);
        // 1212 is more than 960, so centring would put the main window at a negative x.
        QTest::newRow("too wide for both: at the left")
            << QSize(596, 500) << QSize(608, 500) << Double << QPoint(0, 0);
    }
    void mainWindowLeavesRoom()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, companion);
        QFETCH(QRect, area);
        QFETCH(QPoint, position);
        QCOMPARE(mainFramePosition(frame, companion, area), position);
    }

    void companionBeside_data()
    {
        QTest::addColumn<QRect>("mainFrame");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("frame");
        // The companion starts 8 pixels after the main frame, 77 + 596 + 8 = 681, and shares its
        // top.
        QTest::newRow("right") << QRect(77, 14, 596, 700) << QSize(608, 634) << Laptop
                               << QRect(681, 14, 608, 634);
        // Only 62 pixels remain at the right, so it goes to the left: 700 - 8 - 608 = 84.
        QTest::newRow("left, the main window at the right")
            << QRect(700, 0, 596, 700) << QSize(608, 634) << Laptop << QRect(84, 0, 608, 634);
        QTest::newRow("narrower at the right")
            << QRect(0, 0, 596, 500) << QSize(608, 500) << Double << QRect(604, 0, 356, 500);
        // The right has 800 - 604 = 196 pixels, under the 300 passed by the test, and the left
        // none; the full width is kept and ends at the edge, 800 - 608 = 192.
        QTest::newRow("no room: over it, at the right edge")
            << QRect(0, 0, 596, 600) << QSize(608, 600) << QRect(0, 0, 800, 600) << QRect(192, 0, 608, 600);
        // Level with the main window it would end at 934, so its top becomes 728 - 634 = 94.
        QTest::newRow("moved up into the area")
            << QRect(77, 300, 596, 400) << QSize(608, 634) << Laptop << QRect(681, 94, 608, 634);
        QTest::newRow("larger than the area, then narrower")
            << QRect(0, 0, 596, 500) << QSize(1200, 900) << Double << QRect(604, 0, 356, 500);
    }
    void companionBeside()
    {
        QFETCH(QRect, mainFrame);
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        QFETCH(QRect, frame);
        // 300 is the width below which the companion is not narrowed: the 356 of the rows above is
        // accepted, 196 is not.
        QCOMPARE(besideFrame(mainFrame, size, 300, area), frame);
    }

    void movedInside_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("moved");
        QTest::newRow("inside already") << QRect(10, 10, 100, 100) << QRect(10, 10, 100, 100);
        // 1366 - 100 = 1266 and 728 - 100 = 628; the size stays as it was.
        QTest::newRow("past the right and bottom")
            << QRect(1300, 700, 100, 100) << QRect(1266, 628, 100, 100);
        QTest::newRow("above and left") << QRect(-50, -20, 100, 100) << QRect(0, 0, 100, 100);
        // Aligning the right and bottom edges would give -34 and -72; the top left corner takes
        // precedence.
        QTest::newRow("larger: its top left corner in") << QRect(-5, 10, 1400, 800) << QRect(0, 0, 1400, 800);
    }
    void movedInside()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, moved);
        QCOMPARE(windowfit::movedInside(frame, Laptop), moved);
    }
};

// Only rectangles are computed, so no GUI application or display is needed.
QTEST_GUILESS_MAIN(WindowFitTest)
#include "tst_windowfit.moc"
