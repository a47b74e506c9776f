// SPDX-License-Identifier: GPL-3.0-or-later
// The serial reception over a real pseudo-terminal: the window opens the slave side by name, the
// test plays the instrument on the master side.

#include "acquisition/reception.h"
#include "acquisition/savefile.h"
#include "acquisition/serialport.h"
#include "fixture.h"
#include "shell/velmont.h"
#include "textfile.h"
#include "tools/ptylink/ptylink.h"
#include "velmontseam.h"

#include <QProcess>
#include <QSerialPort>
#include <QStatusBar>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

class TestSerial : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<WorkDir> work;
    std::unique_ptr<PtyLink> link;
    std::unique_ptr<VelMont> window;

    // A window whose reads are driven by the test: its own poll thread is stopped.
    void makeWindow(bool realPollThread = false)
    {
        window = std::make_unique<VelMont>();
        if (!realPollThread)
            seam(*window).stopPollThread();
    }

    // Presses the start button on the test's line.
    void arm()
    {
        QTest::mouseClick(seam(*window).ui().pushButton_2, Qt::LeftButton);
        QVERIFY(seam(*window).serialPort().load() != nullptr);
        QVERIFY(window->reception().waitingForData());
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
    }

    void cleanup()
    {
        window.reset();
        link.reset();
        work.reset();
        qunsetenv("KORVAL_IR_SERIAL_DEVICE");
    }

    void startClearsConsoleAndWaits()
    {
        makeWindow();
        receiveText(*window, QStringLiteral("old"));
        arm();
        QCOMPARE(consoleText(*window), QString::fromLatin1(WaitingMessage) + "\n");
        QCOMPARE(consoleTextInColour(*window, Green), QString::fromLatin1(WaitingMessage) + "\n");
        QVERIFY(window->reception().receptionBuffer().isEmpty());
        QSerialPort* port = seam(*window).serialPort().load();
        QCOMPARE("/dev/" + port->portName(), link->deviceName());
        QCOMPARE(port->baudRate(), 9600);
        QCOMPARE(port->dataBits(), QSerialPort::Data8);
        QCOMPARE(port->parity(), QSerialPort::NoParity);
        QCOMPARE(port->stopBits(), QSerialPort::OneStop);
        QCOMPARE(port->flowControl(), QSerialPort::HardwareControl);
        QCOMPARE(port->openMode(), QIODevice::ReadWrite);
        // The status bar names the device listened on.
        QCOMPARE(window->statusBar()->currentMessage(),
                 QString::fromUtf8("En écoute sur le port ") + link->deviceName());
    }

    void transmissionInSeveralChunks()
    {
        makeWindow();
        arm();
        const QByteArray text = demoJcamp("10 %", 1000, "\r\n");
        const int pieces = 5;
        const int size = text.size() / pieces + 1;
        for (int i = 0; i < pieces; ++i) {
            deliver(text.mid(i * size, size));
            if (i < pieces - 1) {
                QVERIFY(window->reception().waitingForData());
                QVERIFY(consoleTextInColour(*window, Blue).isEmpty());
            }
        }
        QCOMPARE(window->reception().receptionBuffer(), QString::fromLatin1(text));
        QVERIFY(!window->reception().waitingForData());
        QVERIFY(seam(*window).serialPort().load() != nullptr);
        // The carriage returns of the text end the console's lines like line feeds.
        QString expected = QString::fromLatin1(text + "\n");
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(consoleTextInColour(*window, Blue), expected);
        QCOMPARE(consoleText(*window).count(QStringLiteral("##TITLE=")), 1);

        // A later poll event still moves what comes into the buffer, without showing it again.
        deliver("trailing\n");
        QCOMPARE(window->reception().receptionBuffer(), QString::fromLatin1(text + "trailing\n"));
        QCOMPARE(consoleText(*window).count(QStringLiteral("##TITLE=")), 1);
    }

    void largeChunkReadInSteps()
    {
        makeWindow();
        arm();
        const QByteArray text = "##TITLE=big\n" + QByteArray(3 * MaxReadBytes, '$') + "\n##END=\n";
        QSerialPort* port = seam(*window).serialPort().load();
        QVERIFY(link->send(text));
        QTRY_COMPARE(port->bytesAvailable(), qint64(text.size()));
        pollOnce(*window);
        QCOMPARE(window->reception().receptionBuffer().size(), MaxReadBytes);
        QCOMPARE(port->bytesAvailable(), qint64(text.size() - MaxReadBytes));
        while (window->reception().waitingForData() && port->bytesAvailable() > 0)
            pollOnce(*window);
        QCOMPARE(window->reception().receptionBuffer(), QString::fromLatin1(text));
        QVERIFY(!window->reception().waitingForData());
    }

    // A line that sends more than the reception holds without an end label: the reception stops
    // once, the port is released, what came is kept and the save refuses it.
    void receptionCapOverRealLine()
    {
        makeWindow();
        arm();
        QSerialPort* port = seam(*window).serialPort().load();
        QCOMPARE(port->readBufferSize(), qint64(ReceptionCapacity));
        QPointer<QSerialPort> watch(port);
        const QByteArray head = "##TITLE=sans fin\r\n";
        QByteArray piece;
        while (piece.size() < 64 * 1024)
            piece += "4400 12 34 56 78 90 12 34 56 78 90\r\n";
        QVERIFY(link->send(head));
        qint64 sent = head.size();
        const qint64 limit = ReceptionCapacity + 4 * piece.size();
        while (seam(*window).serialPort().load() && sent < limit) {
            QVERIFY(link->send(piece));
            sent += piece.size();
            // Read steps take what the port holds, as the poll events would.
            QCoreApplication::processEvents();
            while (seam(*window).serialPort().load() &&
                   seam(*window).serialPort().load()->bytesAvailable() > 0)
                pollOnce(*window);
        }
        QCOMPARE(seam(*window).serialPort().load(), nullptr);
        QTRY_VERIFY(watch.isNull());
        QVERIFY(!window->reception().waitingForData());
        // 16 MiB, as the message says and the README tells.
        QCOMPARE(window->reception().receptionBuffer().size(), 16 * 1024 * 1024);
        QVERIFY(window->reception().receptionBuffer().startsWith(QString::fromLatin1(head + piece)));
        QCOMPARE(consoleTextInColour(*window, Red),
                 QString::fromUtf8("Réception interrompue : plus de 16 Mio reçus sans ##END=\n"));
        QVERIFY(consoleTextInColour(*window, Blue).isEmpty());
        // No spectrum was received: the status bar does not say one was.
        QCOMPARE(window->statusBar()->currentMessage(), QString());
        pollOnce(*window); // a poll event still queued finds no port
        QCOMPARE(window->reception().receptionBuffer().size(), ReceptionCapacity);

        QVERIFY(selectSaveItem(*window, "A.JDX"));
        QTest::mouseClick(seam(*window).ui().pushButton_3, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists("data/A.JDX"));
        QVERIFY(consoleText(*window).endsWith("\n" + QString::fromUtf8(IncompleteReceptionMessage) + "\n" +
                                              QString::fromUtf8(RetransmitMessage) + "\n"));
    }

    void splitEndLabel()
    {
        makeWindow();
        arm();
        deliver("##TITLE=split\n1 2 3\n##EN");
        QVERIFY(window->reception().waitingForData());
        deliver("D=\n");
        QVERIFY(!window->reception().waitingForData());
        QCOMPARE(consoleTextInColour(*window, Blue), QStringLiteral("##TITLE=split\n1 2 3\n##END=\n\n"));
    }

    void bytesAfterEndLabel()
    {
        makeWindow();
        arm();
        deliver("##TITLE=t\n##END=\n$$ after");
        QCOMPARE(window->reception().receptionBuffer(), QStringLiteral("##TITLE=t\n##END=\n$$ after"));
        QCOMPARE(consoleTextInColour(*window, Blue), QStringLiteral("##TITLE=t\n##END=\n$$ after\n"));
    }

    void nulByteDropped()
    {
        makeWindow();
        arm();
        const char first[] = "##TITLE=n\n12\0"
                             "34\n";
        const char second[] = "\0##END=\n";
        deliver(QByteArray(first, sizeof first - 1));
        deliver(QByteArray(second, sizeof second - 1));
        QCOMPARE(window->reception().receptionBuffer(), QStringLiteral("##TITLE=n\n1234\n##END=\n"));
        QVERIFY(!window->reception().waitingForData());
    }

    void startDuringReception()
    {
        makeWindow();
        arm();
        deliver("##TITLE=first\n1 2 3\n");
        QVERIFY(!window->reception().receptionBuffer().isEmpty());
        QSerialPort* first = seam(*window).serialPort().load();
        QPointer<QSerialPort> watch(first);
        arm();
        QVERIFY(watch.isNull()); // the first port object was released
        QVERIFY(window->reception().receptionBuffer().isEmpty());
        QCOMPARE(consoleText(*window), QString::fromLatin1(WaitingMessage) + "\n");
        deliver("##TITLE=second\n##END=\n");
        QCOMPARE(window->reception().receptionBuffer(), QStringLiteral("##TITLE=second\n##END=\n"));
        QCOMPARE(consoleTextInColour(*window, Blue), QStringLiteral("##TITLE=second\n##END=\n\n"));
    }

    // A start that fails says, below the line of the bench's instructions, which device was used
    // and why it did not open; the status bar no longer says the program listens.
    void startFailureNamesPortAndReason_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("hint");
        QTest::newRow("absent") << "no-such-tty" << QString::fromUtf8("périphérique absent")
                                << "--list-ports";
        QTest::newRow("not a serial port")
            << "plain-file" << QString::fromUtf8("n'accepte pas les réglages d'un port série") << "";
        QTest::newRow("held by another program")
            << "" << QString::fromUtf8("utilisé par un autre programme")
            << QString::fromUtf8("le port est utilisé par un autre programme");
    }
    void startFailureNamesPortAndReason()
    {
        QFETCH(QString, device);
        QFETCH(QString, reason);
        QFETCH(QString, hint);
        std::unique_ptr<VelMont> holder;
        if (device.isEmpty()) {
            // Another program has the line: its lock on the device keeps the window out.
            holder = std::make_unique<VelMont>();
            seam(*holder).stopPollThread();
            QTest::mouseClick(seam(*holder).ui().pushButton_2, Qt::LeftButton);
            QVERIFY(seam(*holder).serialPort().load() != nullptr);
            device = link->deviceName();
        } else {
            device = work->filePath(device);
            if (device.endsWith("plain-file"))
                QVERIFY(writeTextFile(device, "not a line\n"));
        }
        qputenv("KORVAL_IR_SERIAL_DEVICE", QFile::encodeName(device));
        makeWindow();
        window->statusBar()->showMessage(QString::fromUtf8("Réception en cours : 12 octets reçus"));
        for (int press = 0; press < 2; ++press) {
            receiveText(*window, QStringLiteral("stale"));
            QTest::mouseClick(seam(*window).ui().pushButton_2, Qt::LeftButton);
            const QStringList lines = consoleTextInColour(*window, Red).split('\n');
            QCOMPARE(consoleText(*window), consoleTextInColour(*window, Red));
            QVERIFY2(lines.size() >= 3, qPrintable(consoleText(*window)));
            QCOMPARE(lines[0], QString::fromLatin1(ConnectionErrorMessage));
            QCOMPARE(lines[1], QString::fromUtf8("Port utilisé : %1 (%2)").arg(device, reason));
            QVERIFY2(lines.mid(2).join('\n').contains(hint), qPrintable(consoleText(*window)));
            QCOMPARE(window->statusBar()->currentMessage(), QString());
            QCOMPARE(seam(*window).serialPort().load(), nullptr);
            QVERIFY(!window->reception().waitingForData());
            QVERIFY(window->reception().receptionBuffer().isEmpty());
        }
        if (holder)
            QVERIFY(seam(*holder).serialPort().load()->isOpen());
    }

    // An armed reception left for a missing device: the old port is released too.
    void failedStartReleasesTheArmedPort()
    {
        makeWindow();
        arm();
        qputenv("KORVAL_IR_SERIAL_DEVICE", QFile::encodeName(work->filePath("no-such-tty")));
        QTest::mouseClick(seam(*window).ui().pushButton_2, Qt::LeftButton);
        QCOMPARE(seam(*window).serialPort().load(), nullptr);
        pollOnce(*window); // a poll event still queued finds no port
        QVERIFY(window->reception().receptionBuffer().isEmpty());
    }

    void deviceWithoutRights()
    {
        makeWindow();
        const QByteArray device = link->deviceName().toLocal8Bit();
        struct stat before {
        };
        QCOMPARE(::stat(device.constData(), &before), 0);
        QCOMPARE(::chmod(device.constData(), 0600), 0);
        if (!AsUnprivilegedUser::needed())
            QCOMPARE(::chmod(device.constData(), 0), 0);
        {
            AsUnprivilegedUser nobody;
            QVERIFY(lacksDeviceRights(link->deviceName()));
            QTest::mouseClick(seam(*window).ui().pushButton_2, Qt::LeftButton);
        }
        ::chmod(device.constData(), before.st_mode & 07777);
        QCOMPARE(consoleTextInColour(*window, Red),
                 QString::fromLatin1(ConnectionErrorMessage) + "\n" +
                     QString::fromUtf8("Port utilisé : %1 (accès refusé)\n").arg(link->deviceName()) +
                     QString::fromUtf8(DialoutMessage) + "\n");
        QCOMPARE(seam(*window).serialPort().load(), nullptr);
        QVERIFY(!lacksDeviceRights(link->deviceName()));
        QVERIFY(!lacksDeviceRights(work->filePath("no-such-tty")));
    }

    // A program of another user killed outright left the port's lock: the serial port cannot take
    // it over, and the lines say so rather than blame a program that does not run.
    void lockLeftByAnotherUsersProgram()
    {
        if (!AsUnprivilegedUser::needed())
            QSKIP("planting another user's lock takes the root user");
        makeWindow();
        QProcess gone;
        gone.start(QStringLiteral("true"), QStringList());
        QVERIFY(gone.waitForStarted());
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        const QString lock = "/var/lock/LCK.." + link->deviceName().mid(5).replace('/', '_');
        QVERIFY(writeTextFile(lock, QByteArray::number(deadPid) + "\nKORVAL_IR\n" +
                                        QSysInfo::machineHostName().toUtf8() + "\n"));
        const QByteArray device = QFile::encodeName(link->deviceName());
        struct stat before {
        };
        QCOMPARE(::stat(device.constData(), &before), 0);
        QCOMPARE(::chmod(device.constData(), 0666), 0);
        {
            AsUnprivilegedUser nobody;
            QVERIFY(nobody.switched());
            QTest::mouseClick(seam(*window).ui().pushButton_2, Qt::LeftButton);
        }
        ::chmod(device.constData(), before.st_mode & 07777);
        const bool lockStayed = QFile::remove(lock);
        QVERIFY(lockStayed);
        const QStringList lines = consoleTextInColour(*window, Red).split('\n');
        QCOMPARE(lines.value(0), QString::fromLatin1(ConnectionErrorMessage));
        QCOMPARE(lines.value(1),
                 QString::fromUtf8("Port utilisé : %1 (verrou laissé par un programme arrêté)")
                     .arg(link->deviceName()));
        QVERIFY2(lines.value(2).contains("sudo rm " + lock), qPrintable(lines.value(2)));
        QCOMPARE(seam(*window).serialPort().load(), nullptr);
    }

    void readStepWithoutUsablePort()
    {
        makeWindow();
        receiveText(*window, QStringLiteral("kept"));
        pollOnce(*window); // no port object at all
        QCOMPARE(window->reception().receptionBuffer(), QStringLiteral("kept"));

        arm();
        deliver("##TITLE=x\n");
        // A port that is no longer open answers the read with an error: nothing is appended.
        seam(*window).serialPort().load()->close();
        QVERIFY(link->send("more\n"));
        pollOnce(*window);
        QCOMPARE(window->reception().receptionBuffer(), QStringLiteral("##TITLE=x\n"));
    }

    void cablePulledMidTransfer()
    {
        makeWindow();
        arm();
        deliver("##TITLE=cut\n1 2 3\n");
        QVERIFY(link->send("4 5 6\n"));
        QTRY_COMPARE(seam(*window).serialPort().load()->bytesAvailable(), qint64(6));
        QPointer<QSerialPort> watch(seam(*window).serialPort().load());
        link->pullCable();
        QTRY_COMPARE(seam(*window).serialPort().load(), nullptr);
        QVERIFY(!window->reception().waitingForData());
        QTRY_VERIFY(watch.isNull());
        // Reported once, with the device that went; what had arrived, read or not yet read, is kept.
        QCOMPARE(consoleTextInColour(*window, Red),
                 QString::fromLatin1(ConnectionErrorMessage) + "\n" +
                     QString::fromUtf8("Port utilisé : %1 (connexion perdue)\n").arg(link->deviceName()));
        // The status bar says the reception is over, not that it goes on.
        QCOMPARE(
            window->statusBar()->currentMessage(),
            QString::fromUtf8("Connexion perdue sur le port %1 : 24 octets reçus").arg(link->deviceName()));
        QCOMPARE(window->reception().receptionBuffer(), QStringLiteral("##TITLE=cut\n1 2 3\n4 5 6\n"));
        QCoreApplication::processEvents(); // whatever the lost port still had to say
        pollOnce(*window);
        QCOMPARE(consoleText(*window).count(QString::fromLatin1(ConnectionErrorMessage)), 1);

        // What was received stays in the buffer, but a cut transmission is not filed.
        QVERIFY2(selectSaveItem(*window, "A.JDX"), "the save combo box lacks its items");
        QTest::mouseClick(seam(*window).ui().pushButton_3, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists("data/A.JDX"));
        QVERIFY(consoleText(*window).endsWith("\n" + QString::fromUtf8(IncompleteReceptionMessage) + "\n" +
                                              QString::fromUtf8(RetransmitMessage) + "\n"));
    }

    void cablePulledAfterReception()
    {
        makeWindow();
        arm();
        deliver("##TITLE=done\n##END=\n");
        link->pullCable();
        QTRY_COMPARE(seam(*window).serialPort().load(), nullptr);
        // The spectrum had come in whole: no error line below it.
        QVERIFY(consoleTextInColour(*window, Red).isEmpty());
        QCOMPARE(window->reception().receptionBuffer(), QStringLiteral("##TITLE=done\n##END=\n"));
    }

    // The real poll thread serves an armed reception on its own.
    void realPollThread()
    {
        makeWindow(true);
        arm();
        const QByteArray text = demoJcamp("thread", 500);
        QVERIFY(link->send(text));
        QTRY_VERIFY_WITH_TIMEOUT(!window->reception().waitingForData(), 15000);
        QCOMPARE(window->reception().receptionBuffer(), QString::fromLatin1(text));
        QCOMPARE(consoleText(*window).count(QStringLiteral("##TITLE=thread")), 1);
    }

    // Destroying the window while the thread is posting must stop it first: no event may reach
    // a window that is gone.
    void destroyWhileArmed()
    {
        makeWindow(true);
        arm();
        QVERIFY(link->send("##TITLE=pending\n"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->reception().receptionBuffer().isEmpty(), 5000);
        QVERIFY(link->send("1 2 3\n"));
        window.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        // Also right after construction, when the thread has barely started.
        for (int i = 0; i < 3; ++i) {
            makeWindow(true);
            arm();
            window.reset();
        }
        QCoreApplication::processEvents();
    }

    // A device that fails as the window goes (an adapter pulled at the moment the program is
    // closed) reports its error while the port is closed; nothing of the window may be used then.
    void destroyWhileDeviceFails()
    {
        makeWindow();
        arm();
        deliver("##TITLE=last\n");
        QSerialPort* port = seam(*window).serialPort().load();
        QPointer<QTextBrowser> console(seam(*window).ui().textBrowser_2);
        bool closedBeforeWidgets = false;
        connect(port, &QIODevice::aboutToClose, port, [port, console, &closedBeforeWidgets] {
            closedBeforeWidgets = !console.isNull();
            emit port->errorOccurred(QSerialPort::ResourceError);
        });
        window.reset();
        QVERIFY(closedBeforeWidgets);
    }

    // The simulator sends a file over its own pseudo-terminal when Enter is pressed.
    // The road the README shows: the simulator sends a spectrum of the demo bench when Enter is
    // pressed, the window receives it and saves it.
    void instrumentSimulator()
    {
        const QString demo = QStringLiteral(KORVAL_SOURCE_DIR "/examples/bench/data/10.JDX");
        const QByteArray text = textFile(demo);
        QVERIFY(text.contains("##END="));
        QProcess sim;
        sim.start(QStringLiteral(KORVAL_BINARY_DIR "/tools/instrument-sim/instrument-sim"),
                  {demo, QStringLiteral("--rate"), QStringLiteral("50000")});
        QVERIFY(sim.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 5000);
        const QString first = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QVERIFY2(first.startsWith("Serial device: "), qPrintable(first));
        qputenv("KORVAL_IR_SERIAL_DEVICE", first.mid(15).toLocal8Bit());

        makeWindow();
        arm();
        sim.write("\n");
        QTRY_VERIFY_WITH_TIMEOUT((pollOnce(*window), !window->reception().waitingForData()), 10000);
        QCOMPARE(window->reception().receptionBuffer(), QString::fromLatin1(text));
        QVERIFY(consoleTextInColour(*window, Blue).startsWith("##TITLE="));

        sim.closeWriteChannel();
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 0);
        QVERIFY(QString::fromLocal8Bit(sim.readAllStandardOutput())
                    .contains(QStringLiteral("Sent %1 bytes.").arg(text.size())));

        QVERIFY(selectSaveItem(*window, "10.JDX"));
        QTest::mouseClick(seam(*window).ui().pushButton_3, Qt::LeftButton);
        QCOMPARE(textFile("data/10.JDX"), text + "\n");
        QCOMPARE(textFile("data/10.TXT").count('\n'), PointCount);
        QCOMPARE(window->shownFlag(Ref10), 1);
    }

    void instrumentSimulatorUsage()
    {
        QProcess sim;
        sim.start(QStringLiteral(KORVAL_BINARY_DIR "/tools/instrument-sim/instrument-sim"),
                  {QStringLiteral("demo.JDX"), QStringLiteral("--rate"), QStringLiteral("0")});
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 2);
        sim.start(QStringLiteral(KORVAL_BINARY_DIR "/tools/instrument-sim/instrument-sim"),
                  {QStringLiteral("missing.JDX")});
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 1);
    }
};

QTEST_MAIN(TestSerial)
#include "tst_serial.moc"
