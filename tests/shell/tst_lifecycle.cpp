// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shut-down of the main window: the program ends when its main window closes, or
// when its last window does, or when the system asks it to, without crash or hang, and lets go of
// the serial port.
#include "shell/endrequests.h"
#include "shell/qttranslations.h"
#include "shell/velmont.h"
#include "velmontseam.h"
#include "workdir.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#ifdef Q_OS_UNIX
#include "tools/ptylink/ptylink.h"
#endif
#include <csignal>
#include <functional>
#include <memory>

namespace
{

// Runs the event loop with the given first action; a watchdog ends a loop that would hang.
int runEventLoop(const std::function<void()>& first)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    watchdog.start(20000);
    QTimer::singleShot(0, first);
    return QApplication::exec();
}

#ifdef Q_OS_UNIX
// Presses the window's start button on the link and returns the path of the lock the open port
// holds, where the system's serial ports keep theirs; empty when the port did not open or holds
// no lock there.
QString armOn(const PtyLink& link, VelMont& window)
{
    qputenv("KORVAL_IR_SERIAL_DEVICE", QFile::encodeName(link.deviceName()));
    QTest::mouseClick(seam(window).ui().pushButton_2, Qt::LeftButton);
    qunsetenv("KORVAL_IR_SERIAL_DEVICE");
    const QString lock = "/var/lock/LCK.." + link.deviceName().mid(5).replace('/', '_');
    return seam(window).serialPort().load() && QFileInfo::exists(lock) ? lock : QString();
}
#endif

} // namespace

class LifecycleTest : public QObject
{
    Q_OBJECT

  private slots:
    void init() { work = std::make_unique<WorkDir>(); }
    void cleanup() { work.reset(); }

    void startsWithThePlotHidden()
    {
        VelMont window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(seam(window).plot().isHidden());
        QCOMPARE(seam(window).plot().size(), QSize(600, 600));
        QCOMPARE(seam(window).ui().tabWidget->currentIndex(), 0);
    }

    void endsWhenTheMainWindowClosesLast()
    {
        auto window = std::make_unique<VelMont>();
        window->show();
        seam(*window).plot().show();
        bool mainClosed = false;
        const int result = runEventLoop([&] {
            seam(*window).plot().close();
            QTimer::singleShot(100, [&] {
                mainClosed = true;
                window->close();
            });
        });
        QCOMPARE(result, 0);
        QVERIFY(mainClosed);
        window.reset();
    }

    void endsWhenTheOnlyWindowCloses()
    {
        auto window = std::make_unique<VelMont>();
        window->show();
        const int result = runEventLoop([&] { window->close(); });
        QCOMPARE(result, 0);
        window.reset();
    }

    // Destroying the window while its plot is on screen takes the plot window down with it.
    void destroysWithThePlotOpen()
    {
        auto window = std::make_unique<VelMont>();
        window->show();
        seam(*window).plot().show();
        QVERIFY(QTest::qWaitForWindowExposed(&seam(*window).plot()));
        window.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }));
    }

#ifdef Q_OS_UNIX
    // Closing the main window ends the program, even with the plot window open, and so does the
    // system's request to end it (a kill, a logout, Ctrl+C): the windows close, and the serial port
    // and its lock are let go, so that the next start, of this user or another, can open the port.
    void endsAndLetsGoOfThePort_data()
    {
        QTest::addColumn<int>("signalNumber"); // 0: the user closes the main window
        QTest::newRow("main window closed") << 0;
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void endsAndLetsGoOfThePort()
    {
        QFETCH(int, signalNumber);
        PtyLink link;
        auto window = std::make_unique<VelMont>();
        window->show();
        seam(*window).plot().show();
        const QString lock = armOn(link, *window);
        QVERIFY(!lock.isEmpty());
        int result = -1;
        {
            EndRequests requests;
            result = runEventLoop([&] {
                if (signalNumber == 0)
                    window->close();
                else
                    ::raise(signalNumber);
            });
        }
        QCOMPARE(result, signalNumber == 0 ? 0 : 128 + signalNumber);
        QVERIFY(!window->isVisible());
        QVERIFY(!seam(*window).plot().isVisible());
        QCOMPARE(seam(*window).serialPort().load(), nullptr);
        QVERIFY(!QFileInfo::exists(lock));
        window.reset();
    }
#endif

    // The program installs Qt's own French texts before it builds its window: the standard
    // buttons of dialogs and message boxes read like the rest of the program.
    void qtStandardTextsAreFrench()
    {
        QVERIFY(installQtFrenchTranslations(*qApp));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        const QString cancel = buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QCOMPARE(cancel, QStringLiteral("Annuler"));
    }

  private:
    std::unique_ptr<WorkDir> work;
};

QTEST_MAIN(LifecycleTest)
#include "tst_lifecycle.moc"
