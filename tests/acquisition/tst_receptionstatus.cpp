// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's sign of life during a reception over a real pseudo-terminal: the byte count
// while the text arrives, the size and point count once its end label has come.

#include "acquisition/reception.h"
#include "acquisition/receptionstatus.h"
#include "fixture.h"
#include "shell/velmont.h"
#include "tools/ptylink/ptylink.h"
#include "velmontseam.h"

#include <QSerialPort>
#include <QStatusBar>
#include <QtTest>

#include <memory>

namespace
{

QString receiving(qint64 bytes)
{
    return QString::fromUtf8("Réception en cours : %1 octets reçus").arg(bytes);
}

} // namespace

class TestReceptionStatus : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<WorkDir> work;
    std::unique_ptr<PtyLink> link;
    std::unique_ptr<VelMont> window;

    // The status bar the window made at start-up (statusBar() would make one if it had not).
    QStatusBar* statusBar() const { return window->findChild<QStatusBar*>(); }
    QString status() const { return statusBar() ? statusBar()->currentMessage() : QStringLiteral("(none)"); }

    // Presses the start button on the test's line; the window's poll thread is stopped, so that
    // the test drives every read step.
    void arm()
    {
        QTest::mouseClick(seam(*window).ui().pushButton_2, Qt::LeftButton);
        QVERIFY(seam(*window).serialPort().load() != nullptr);
    }

    // Sends bytes and has the window take them in one read step.
    void deliver(const QByteArray& bytes) { QVERIFY(deliverInOneRead(*window, *link, bytes)); }

  private slots:
    void init()
    {
        work = std::make_unique<WorkDir>();
        QVERIFY(work->isValid());
        link = std::make_unique<PtyLink>();
        QVERIFY(link->isOpen());
        qputenv("KORVAL_IR_SERIAL_DEVICE", link->deviceName().toLocal8Bit());
        window = std::make_unique<VelMont>();
        seam(*window).stopPollThread();
    }

    void cleanup()
    {
        window.reset();
        link.reset();
        work.reset();
        qunsetenv("KORVAL_IR_SERIAL_DEVICE");
    }

    void emptyAtStartUp()
    {
        QVERIFY(statusBar());
        QCOMPARE(status(), QString());
    }

    // Each read step that brings bytes shows the count, the end label the size and NPOINTS;
    // nothing of it goes to the console.
    void receptionInSeveralReads()
    {
        arm();
        const QString console = consoleText(*window);
        const QByteArray text = demoJcamp("10 %", 1000, "\r\n");
        const int pieces = 4;
        const int size = text.size() / pieces + 1;
        qint64 sent = 0;
        for (int i = 0; i < pieces; ++i) {
            const QByteArray piece = text.mid(i * size, size);
            deliver(piece);
            sent += piece.size();
            if (i < pieces - 1) {
                QCOMPARE(status(), receiving(sent));
                QCOMPARE(consoleText(*window), console);
            }
        }
        QVERIFY(!window->reception().waitingForData());
        QCOMPARE(status(), QString::fromUtf8("Spectre reçu : %1 octets, NPOINTS = 1976").arg(text.size()));
        QCOMPARE(consoleText(*window).count(QStringLiteral("octets")), 0);

        // A poll event that finds nothing changes nothing; a new press of the start button
        // starts over: the status bar names the device listened on until bytes come.
        pollOnce(*window);
        QCOMPARE(status(), QString::fromUtf8("Spectre reçu : %1 octets, NPOINTS = 1976").arg(text.size()));
        arm();
        QCOMPARE(status(), QString::fromUtf8("En écoute sur le port ") + link->deviceName());
        deliver("##TITLE=next\n");
        QCOMPARE(status(), receiving(13));
    }

    // The count is of the bytes that came over the line, NUL bytes included; a text that gives no
    // point count says so.
    void receptionWithoutPointCount()
    {
        arm();
        deliver(QByteArray("##TITLE=t\n\0", 11));
        QCOMPARE(status(), receiving(11));
        deliver("##END=\n");
        QCOMPARE(status(), QString::fromUtf8("Spectre reçu : 18 octets, NPOINTS absent"));
    }
};

QTEST_MAIN(TestReceptionStatus)
#include "tst_receptionstatus.moc"
