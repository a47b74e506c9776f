// Choosing the spectrometer's port without the environment: KORVAL_IR --port NAME, the port
// remembered in the settings, the environment variable and the platform's first port, in that
// order of precedence; KORVAL_IR --list-ports and --help. Over a real pseudo-terminal.

#include "acquisition/reception.h"
#include "acquisition/serialport.h"
#include "fixture.h"
#include "shell/commandline.h"
#include "shell/velmont.h"
#include "tools/ptylink/ptylink.h"
#include "velmontseam.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(CommandLine::Action)

namespace
{

const QString Missing = QStringLiteral("/dev/no-such-serial-port");

// Runs the real program with the arguments; its settings go to settingsHome.
struct Run {
    int status = -1;
    QString out;
    QString err;
};
Run runProgram(const QStringList& arguments, const QString& settingsHome)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsHome);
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

  private slots:
    void init()
    {
        work = std::make_unique<WorkDir>();
        link = std::make_unique<PtyLink>();
        QVERIFY(link->isOpen());
        setPortOption(QString());
        qunsetenv("KORVAL_IR_SERIAL_DEVICE");
        QSettings(QStringLiteral("KORVAL"), QStringLiteral("KORVAL_IR")).clear();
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
        QTest::addColumn<QString>("chosen");
        QTest::newRow("option first") << "/dev/ttyUSB0"
                                      << "/dev/ttyUSB1"
                                      << "/dev/ttyUSB2"
                                      << "/dev/ttyUSB0";
        QTest::newRow("then the environment") << ""
                                              << "/dev/ttyUSB1"
                                              << "/dev/ttyUSB2"
                                              << "/dev/ttyUSB1";
        QTest::newRow("then the setting") << ""
                                          << ""
                                          << "COM3"
                                          << "COM3";
        QTest::newRow("then the platform's first port") << ""
                                                        << ""
                                                        << "" << defaultPortName();
    }
    void precedence()
    {
        QFETCH(QString, option);
        QFETCH(QString, environment);
        QFETCH(QString, remembered);
        QFETCH(QString, chosen);
        QCOMPARE(choosePort(option, environment, remembered), chosen);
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
        QTest::newRow("setting") << "setting";
    }
    void startButtonOpensTheChosenPort()
    {
        QFETCH(QString, way);
        const QString device = link->deviceName();
        if (way == "option") {
            setPortOption(device);
            qputenv("KORVAL_IR_SERIAL_DEVICE", QFile::encodeName(Missing));
            rememberPort(Missing);
        } else if (way == "environment") {
            qputenv("KORVAL_IR_SERIAL_DEVICE", QFile::encodeName(device));
            rememberPort(Missing);
        } else {
            rememberPort(device);
        }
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

    // The real program: --port is remembered for the runs after it; --list-ports prints what the
    // system sees; --help says both; a wrong option is refused.
    void theProgram()
    {
        QTemporaryDir settings;
        QVERIFY(settings.isValid());

        const Run list = runProgram({"--list-ports"}, settings.path());
        QCOMPARE(list.status, 0);
        QCOMPARE(list.out, serialPortListing().join("\n") + "\n");
        QVERIFY2(
            list.out.startsWith(QString::fromUtf8("Port (nom pour --port) | Description | Fabricant\n")) ||
                list.out.startsWith(QString::fromUtf8("Aucun port série trouvé.\n")),
            qPrintable(list.out));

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
