// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the spectrometer's port: KORVAL_IR --port NAME, the environment variable, the port
// remembered in the user's settings, the port set for the whole computer and the platform's first
// port, in that order of precedence; KORVAL_IR --list-ports and --help. Over a real
// pseudo-terminal; the computer's settings are read from a folder of the test's own.

#include "acquisition/reception.h"
#include "acquisition/serialport.h"
#include "fixture.h"
#include "shell/commandline.h"
#include "shell/velmont.h"
#include "shell/windowfit.h"
#include "tools/ptylink/ptylink.h"
#include "velmontseam.h"

#include <QHostAddress>
#include <QProcess>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(CommandLine::Action)

namespace
{

const QString Missing = QStringLiteral("/dev/no-such-serial-port");

// The computer's settings file under a system configuration folder, as a technician writes it.
bool writeMachinePort(const QString& folder, const QString& port)
{
    return writeTextFile(folder + "/KORVAL/KORVAL_IR.conf",
                         "[serial]\nport=" + QFile::encodeName(port) + "\n");
}

// Runs the real program with the arguments; its settings go to settingsHome, the computer's are
// read from settingsHome/elsewhere (empty), then settingsHome/machine, and device, when given, is its
// KORVAL_IR_SERIAL_DEVICE.
struct Run {
    int status = -1;
    QString out;
    QString err;
};
Run runProgram(const QStringList& arguments, const QString& settingsHome, const QString& device = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsHome);
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"),
                       settingsHome + "/elsewhere:" + settingsHome + "/machine");
    environment.remove(QStringLiteral("KORVAL_IR_SERIAL_DEVICE"));
    if (!device.isEmpty())
        environment.insert(QStringLiteral("KORVAL_IR_SERIAL_DEVICE"), device);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVAL_IR_PATH), arguments);
    Run run;
    if (!process.waitForFinished(30000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The last line of KORVAL_IR --list-ports for the port chosen.
QString chosenLine(const QString& port, bool listed)
{
    return QString::fromUtf8("Port utilisé par KORVAL_IR : ") + port +
           (listed ? QString() : QString::fromUtf8(" (absent de cette liste)"));
}

// The first port the system lists, as --port takes it; empty when it lists none.
QString firstListedPort()
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    return ports.isEmpty() ? QString() : ports.first().systemLocation();
}

// The lock an open serial port holds where the system's serial ports keep theirs.
QString lockOf(const QString& device)
{
    return "/var/lock/LCK.." + device.mid(5).replace('/', '_');
}

// A port of the loopback interface that nothing listens on now.
quint16 freeLocalPort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}

// A viewer of a program shown on Qt's VNC platform: it presses the left button where told, as the
// user's mouse would.
class VncMouse
{
  public:
    // Connects and greets the server (RFB 3.3, no security); false when it does not answer so.
    bool connect(quint16 port)
    {
        for (int i = 0; i < 100 && socket.state() != QAbstractSocket::ConnectedState; ++i) {
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (!socket.waitForConnected(1000)) {
                socket.abort();
                QTest::qWait(100);
            }
        }
        if (!read(12).startsWith("RFB 003.00"))
            return false;
        socket.write("RFB 003.003\n");
        if (read(4) != QByteArray("\0\0\0\1", 4)) // no authentication
            return false;
        socket.write(QByteArray(1, '\1')); // shared
        const QByteArray init = read(24);
        if (init.size() != 24)
            return false;
        screen =
            QSize(qFromBigEndian<quint16>(init.constData()), qFromBigEndian<quint16>(init.constData() + 2));
        const int nameLength = int(qFromBigEndian<quint32>(init.constData() + 20));
        return read(nameLength).size() == nameLength;
    }
    QSize screenSize() const { return screen; }
    void click(const QPoint& at)
    {
        for (quint8 buttons : {0, 1, 0}) {
            QByteArray event(6, '\0');
            event[0] = 5; // pointer event
            event[1] = char(buttons);
            qToBigEndian<quint16>(quint16(at.x()), event.data() + 2);
            qToBigEndian<quint16>(quint16(at.y()), event.data() + 4);
            socket.write(event);
            socket.waitForBytesWritten(1000);
            QTest::qWait(50);
        }
    }

  private:
    QByteArray read(int n)
    {
        QByteArray bytes;
        while (bytes.size() < n && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(5000)))
            bytes += socket.read(n - bytes.size());
        return bytes;
    }
    QTcpSocket socket;
    QSize screen;
};

} // namespace

class PortChoiceTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<WorkDir> work;
    std::unique_ptr<PtyLink> link;

    // The port the start button of a new window opens, or an empty name when it fails.
    QString openedPort()
    {
        VelMont window;
        seam(window).stopPollThread();
        QTest::mouseClick(seam(window).ui().pushButton_2, Qt::LeftButton);
        QSerialPort* port = seam(window).serialPort().load();
        if (!port)
            return QString();
        return consoleText(window) == QString::fromLatin1(WaitingMessage) + "\n" ? port->portName()
                                                                                 : QString();
    }

    // The computer's settings of this process: never the real ones of /etc.
    QTemporaryDir machine;

  private slots:
    void initTestCase()
    {
        QVERIFY(machine.isValid());
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(machine.path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, machine.path());
    }
    void init()
    {
        work = std::make_unique<WorkDir>();
        link = std::make_unique<PtyLink>();
        QVERIFY(link->isOpen());
        setPortOption(QString());
        qunsetenv("KORVAL_IR_SERIAL_DEVICE");
        QSettings(QStringLiteral("KORVAL"), QStringLiteral("KORVAL_IR")).clear();
        QFile::remove(machine.filePath("KORVAL/KORVAL_IR.conf"));
    }
    void cleanup()
    {
        setPortOption(QString());
        qunsetenv("KORVAL_IR_SERIAL_DEVICE");
        link.reset();
        work.reset();
    }

    void precedence_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("option first") << "/dev/ttyUSB0"
                                      << "/dev/ttyUSB1"
                                      << "/dev/ttyUSB2"
                                      << "/dev/ttyUSB3"
                                      << "/dev/ttyUSB0";
        QTest::newRow("then the environment") << ""
                                              << "/dev/ttyUSB1"
                                              << "/dev/ttyUSB2"
                                              << "/dev/ttyUSB3"
                                              << "/dev/ttyUSB1";
        QTest::newRow("then the user's setting") << ""
                                                 << ""
                                                 << "COM3"
                                                 << "COM4"
                                                 << "COM3";
        QTest::newRow("then the computer's setting") << ""
                                                     << ""
                                                     << ""
                                                     << "COM4"
                                                     << "COM4";
        QTest::newRow("then the platform's first port") << ""
                                                        << ""
                                                        << ""
                                                        << "" << defaultPortName();
    }
    void precedence()
    {
        QFETCH(QString, option);
        QFETCH(QString, environment);
        QFETCH(QString, remembered);
        QFETCH(QString, machine);
        QFETCH(QString, chosen);
        QCOMPARE(choosePort(option, environment, remembered, machine), chosen);
#ifdef Q_OS_WIN
        QCOMPARE(defaultPortName(), QStringLiteral("COM1"));
#else
        QCOMPARE(defaultPortName(), QStringLiteral("/dev/ttyS0"));
#endif
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("port");
        using A = CommandLine::Action;
        QTest::newRow("nothing") << QStringList{"KORVAL_IR"} << A::Start << QString();
        QTest::newRow("port") << QStringList{"KORVAL_IR", "--port", "/dev/ttyUSB0"} << A::Start
                              << "/dev/ttyUSB0";
        QTest::newRow("port with =") << QStringList{"KORVAL_IR", "--port=COM3"} << A::Start << "COM3";
        QTest::newRow("list") << QStringList{"KORVAL_IR", "--list-ports"} << A::ListPorts << QString();
        QTest::newRow("list with a port")
            << QStringList{"KORVAL_IR", "--list-ports", "--port", "COM3"} << A::ListPorts << "COM3";
        QTest::newRow("help") << QStringList{"KORVAL_IR", "-h"} << A::Help << QString();
        QTest::newRow("unknown option") << QStringList{"KORVAL_IR", "--bogus"} << A::Error << QString();
        QTest::newRow("port without name") << QStringList{"KORVAL_IR", "--port"} << A::Error << QString();
        QTest::newRow("stray argument") << QStringList{"KORVAL_IR", "COM3"} << A::Error << QString();
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, port);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(line.action, action);
        QCOMPARE(line.port, port);
        QCOMPARE(wantsConsoleOnly(arguments), action != CommandLine::Action::Start);
        if (action == CommandLine::Action::Error)
            QVERIFY(!line.message.isEmpty());
    }

    // --list-ports: a header, then one line per port; a port that says nothing of a device behind
    // it is marked as such rather than shown with empty columns.
    void listing()
    {
        ListedPort usb{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART"),
                       QStringLiteral("FTDI"), true};
        ListedPort bare{QStringLiteral("/dev/ttyS0"), QString(), QString(), false};
        ListedPort makerOnly{QStringLiteral("COM4"), QString(), QStringLiteral("Prolific"), true};
        QCOMPARE(portListingLines({usb, bare, makerOnly}),
                 QStringList({QString::fromUtf8("Port (nom pour --port) | Description | Fabricant"),
                              "/dev/ttyUSB0 | FT232R USB UART | FTDI",
                              QString::fromUtf8("/dev/ttyS0 | (aucun périphérique signalé) | "),
                              "COM4 |  | Prolific"}));
        QCOMPARE(portListingLines({}), QStringList(QString::fromUtf8("Aucun port série trouvé.")));

        // The listing ends with the port the start button opens, marked when the system lacks it.
        setPortOption(Missing);
        QCOMPARE(serialPortListing().last(),
                 QString::fromUtf8("Port utilisé par KORVAL_IR : %1 (absent de cette liste)").arg(Missing));
    }

    // Each way of naming the port reaches the line; a way that comes first and names a missing
    // device would make the start fail, so each row also shows what it takes precedence over.
    void startButtonOpensTheChosenPort_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("option") << "option";
        QTest::newRow("environment") << "environment";
        QTest::newRow("user's setting") << "setting";
        QTest::newRow("computer's setting") << "machine";
    }
    void startButtonOpensTheChosenPort()
    {
        QFETCH(QString, way);
        const QString device = link->deviceName();
        QVERIFY(writeMachinePort(machine.path(), way == "machine" ? device : Missing));
        if (way == "option") {
            setPortOption(device);
            qputenv("KORVAL_IR_SERIAL_DEVICE", QFile::encodeName(Missing));
            rememberPort(Missing);
        } else if (way == "environment") {
            qputenv("KORVAL_IR_SERIAL_DEVICE", QFile::encodeName(device));
            rememberPort(Missing);
        } else if (way == "setting") {
            rememberPort(device);
        }
        // Each lookup reads its own settings only.
        QCOMPARE(rememberedPort(), way == "machine" ? QString() : way == "setting" ? device : Missing);
        QCOMPARE(machinePort(), way == "machine" ? device : Missing);
        QCOMPARE(serialDeviceName(), device);
        QCOMPARE(openedPort(), QSerialPort(device).portName());
    }

    // Whatever the port, the failure is said the way the bench's instructions say it.
    void failureStillNamesCom1()
    {
        setPortOption(Missing);
        VelMont window;
        seam(window).stopPollThread();
        QTest::mouseClick(seam(window).ui().pushButton_2, Qt::LeftButton);
        const QStringList lines = consoleText(window).split('\n');
        QCOMPARE(lines.value(0), QString::fromLatin1(ConnectionErrorMessage));
        // The device really used, so that a wrong remembered port shows.
        QCOMPARE(lines.value(1), QString::fromUtf8("Port utilisé : %1 (périphérique absent)").arg(Missing));
        QCOMPARE(seam(window).serialPort().load(), nullptr);
    }

    // The real program's --list-ports, line by line: a header (or the line saying there is no
    // port), one line per port the system sees, then the port the start button would open.
    void listingOfTheProgram()
    {
        QTemporaryDir settings;
        QVERIFY(settings.isValid());
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        const Run run = runProgram({"--list-ports"}, settings.path(), Missing);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.endsWith('\n'), qPrintable(run.out));
        const QStringList lines = run.out.chopped(1).split('\n');
        QCOMPARE(lines.size(), ports.size() + 2);
        QCOMPARE(lines.first(), ports.isEmpty()
                                    ? QString::fromUtf8("Aucun port série trouvé.")
                                    : QString::fromUtf8("Port (nom pour --port) | Description | Fabricant"));
        for (int i = 0; i < ports.size(); ++i) {
            QVERIFY2(lines[1 + i].startsWith(ports[i].systemLocation() + " | "), qPrintable(lines[1 + i]));
            QVERIFY2(lines[1 + i].endsWith(" | " + ports[i].manufacturer()), qPrintable(lines[1 + i]));
        }
        QCOMPARE(lines.last(), chosenLine(Missing, false));
        QCOMPARE(run.err, QString());

        // A port the system lists is not marked, whether named by its path or through a link.
        const QString listed = firstListedPort();
        if (listed.isEmpty())
            return;
        QCOMPARE(
            runProgram({"--list-ports"}, settings.path(), listed).out.split('\n').value(ports.size() + 1),
            chosenLine(listed, true));
        const QString link = work->filePath("link-to-port");
        QVERIFY(QFile::link(listed, link));
        QCOMPARE(runProgram({"--list-ports"}, settings.path(), link).out.split('\n').value(ports.size() + 1),
                 chosenLine(link, true));
    }

    // The real program given --port and KORVAL_IR_SERIAL_DEVICE at once: its start button, pressed
    // by the mouse of a VNC viewer, opens the device of --port.
    void theProgramOpensThePortOfTheOption()
    {
        QTemporaryDir settings;
        QVERIFY(settings.isValid());
        PtyLink other;
        QVERIFY(other.isOpen());
        // Where the start button is: the window, at its size and without a frame, opens where the
        // plot window fits beside it.
        const QSize screen(1280, 1024);
        QPoint button;
        {
            VelMont window;
            seam(window).stopPollThread();
            QPushButton* start = seam(window).ui().pushButton_2;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.resize(588, 666);
            button = windowfit::mainFramePosition(window.size(), seam(window).plot().size(),
                                                  QRect(QPoint(), screen)) +
                     start->mapTo(&window, start->rect().center());
        }
        const quint16 port = freeLocalPort();
        QVERIFY(port != 0);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
        environment.insert(
            QStringLiteral("QT_QPA_PLATFORM"),
            QStringLiteral("vnc:size=%1x%2:port=%3").arg(screen.width()).arg(screen.height()).arg(port));
        environment.insert(QStringLiteral("KORVAL_IR_SERIAL_DEVICE"), other.deviceName());
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(work->path());
        program.start(QStringLiteral(KORVAL_IR_PATH), {"--port", link->deviceName()});
        QVERIFY(program.waitForStarted());
        VncMouse mouse;
        const bool connected = mouse.connect(port);
        bool opened = false;
        for (int i = 0; connected && i < 50 && !opened; ++i) {
            mouse.click(button);
            opened = QTest::qWaitFor([&] { return QFileInfo::exists(lockOf(link->deviceName())); }, 200);
        }
        const bool otherOpened = QFileInfo::exists(lockOf(other.deviceName()));
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QVERIFY(connected);
        QCOMPARE(mouse.screenSize(), screen);
        QVERIFY2(opened, qPrintable(program.readAllStandardError()));
        QVERIFY(!otherOpened);
        QVERIFY(!QFileInfo::exists(lockOf(link->deviceName())));
    }

    // The real program's order: with the computer's port set in the second folder of
    // XDG_CONFIG_DIRS, a first run takes it; given --port and KORVAL_IR_SERIAL_DEVICE at once, it takes
    // --port and keeps it for the runs after it, which take the environment variable first, then that port
    // before the computer's.
    void theProgramsOrderOfPorts()
    {
        QTemporaryDir settings;
        QVERIFY(settings.isValid());
        const QString option = QStringLiteral("/dev/ttyUSB-of-the-option");
        const QString environment = QStringLiteral("/dev/ttyUSB-of-the-environment");
        const QString computer = QStringLiteral("/dev/ttyUSB-of-the-computer");
        const auto chosen = [&](const QStringList& arguments, const QString& device) {
            const Run run = runProgram(arguments, settings.path(), device);
            return run.status == 0 ? run.out.chopped(1).split('\n').last() : run.err;
        };
        QVERIFY(writeMachinePort(settings.filePath("machine"), computer));
        QCOMPARE(chosen({"--list-ports"}, QString()), chosenLine(computer, false));
        QCOMPARE(chosen({"--port", option, "--list-ports"}, environment), chosenLine(option, false));
        QCOMPARE(chosen({"--list-ports"}, environment), chosenLine(environment, false));
        QCOMPARE(chosen({"--list-ports"}, QString()), chosenLine(option, false));
    }

    // The real program: --port is remembered for the runs after it; --help says both options and
    // the environment variable; a wrong option is refused.
    void theProgram()
    {
        QTemporaryDir settings;
        QVERIFY(settings.isValid());

        const Run help = runProgram({"--help"}, settings.path());
        QCOMPARE(help.status, 0);
        QVERIFY2(help.out.contains("--port") && help.out.contains("--list-ports") &&
                     help.out.contains("KORVAL_IR_SERIAL_DEVICE"),
                 qPrintable(help.out));

        const Run wrong = runProgram({"--bogus"}, settings.path());
        QCOMPARE(wrong.status, 64);
        QVERIFY(wrong.err.contains("bogus"));

        // Started with --port on the line, it keeps the port in its settings.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(work->path());
        program.start(QStringLiteral(KORVAL_IR_PATH), {"--port", link->deviceName()});
        QVERIFY(program.waitForStarted());
        const QString file = settings.path() + "/KORVAL/KORVAL_IR.conf";
        QTRY_VERIFY_WITH_TIMEOUT(QSettings(file, QSettings::IniFormat).value("serial/port").toString() ==
                                     link->deviceName(),
                                 20000);
        program.kill();
        program.waitForFinished();
    }
};

QTEST_MAIN(PortChoiceTest)
#include "tst_portchoice.moc"
