// Start-up and shut-down of the main window: the program ends when its last window closes,
// whichever that is, without crash or hang.
#include "shell/endrequests.h"
#include "shell/qttranslations.h"
#include "shell/velmont.h"
#include "tools/ptylink/ptylink.h"
#include "velmontseam.h"
#include "workdir.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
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

    void endsWhenThePlotClosesLast()
    {
        auto window = std::make_unique<VelMont>();
        window->show();
        seam(*window).plot().show();
        bool plotStillOpen = false;
        bool plotClosed = false;
        const int result = runEventLoop([&] {
            window->close();
            // The loop must still run with only the plot window on screen.
            QTimer::singleShot(100, [&] {
                plotStillOpen = seam(*window).plot().isVisible();
                plotClosed = true;
                seam(*window).plot().close();
            });
        });
        QCOMPARE(result, 0);
        QVERIFY(plotClosed);
        QVERIFY(plotStillOpen);
        window.reset();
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

    // Killed, logged out or interrupted, the program closes its windows and lets go of the serial
    // port: the port's lock goes with it, so that the next user's start can open the port.
    void endsCleanlyOnSignal_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void endsCleanlyOnSignal()
    {
        QFETCH(int, number);
        PtyLink link;
        QVERIFY(link.isOpen());
        qputenv("KORVAL_IR_SERIAL_DEVICE", QFile::encodeName(link.deviceName()));
        // The device's lock, where the system's serial ports keep theirs.
        const QString lock = "/var/lock/LCK.." + link.deviceName().mid(5).replace('/', '_');
        auto window = std::make_unique<VelMont>();
        window->show();
        seam(*window).plot().show();
        QTest::mouseClick(seam(*window).ui().pushButton_2, Qt::LeftButton);
        qunsetenv("KORVAL_IR_SERIAL_DEVICE");
        QVERIFY(seam(*window).serialPort().load() != nullptr);
        QVERIFY2(QFileInfo::exists(lock), qPrintable(lock));
        int result = -1;
        {
            EndRequests requests;
            result = runEventLoop([number] { ::raise(number); });
        }
        QCOMPARE(result, 128 + number);
        QVERIFY(!window->isVisible());
        QVERIFY(!seam(*window).plot().isVisible());
        window.reset();
        QVERIFY(!QFileInfo::exists(lock));
    }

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
