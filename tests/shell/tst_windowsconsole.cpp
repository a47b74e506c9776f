// SPDX-License-Identifier: GPL-3.0-or-later
// KORVAL_IR.exe and calibration.exe are windowed programs: started from cmd, their --list-ports,
// --help and error texts reach the files cmd redirects them to, and cmd sees their exit status.
#include "acquisition/serialport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <windows.h>

namespace
{

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class WindowsConsoleTest : public QObject
{
    Q_OBJECT

  private slots:
    void redirectionsAndStatusFromCmd()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // With its drive: cmd runs in another folder, maybe on another drive.
        const QString program = QDir::toNativeSeparators(QFileInfo(QStringLiteral(KORVAL_IR_PATH)).absoluteFilePath());
        const QString calibration =
            QDir::toNativeSeparators(QFileInfo(QStringLiteral(CALIBRATION_PATH)).absoluteFilePath());
        QFile script(dir.filePath(QStringLiteral("run.bat")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        const QString lines[] = {
            QStringLiteral("@echo off"),
            QStringLiteral("\"%1\" --list-ports > ports.txt").arg(program),
            QStringLiteral("echo %ERRORLEVEL%> status.txt"),
            QStringLiteral("\"%1\" --help > help.txt").arg(program),
            QStringLiteral("echo %ERRORLEVEL%>> status.txt"),
            QStringLiteral("\"%1\" --bogus 2> error.txt").arg(program),
            QStringLiteral("echo %ERRORLEVEL%>> status.txt"),
            QStringLiteral("\"%1\" --help > calibration.txt").arg(calibration),
            QStringLiteral("echo %ERRORLEVEL%>> status.txt"),
        };
        for (const QString& line : lines)
            script.write(line.toLocal8Bit() + "\r\n");
        script.close();

        // cmd in a console of its own, as in the window a user types in.
        QProcess cmd;
        cmd.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NEW_CONSOLE; });
        cmd.setWorkingDirectory(dir.path());
        cmd.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("run.bat")});
        QVERIFY(cmd.waitForFinished(60000));
        QCOMPARE(cmd.exitCode(), 0); // the status of its last command

        QCOMPARE(fileText(dir.filePath(QStringLiteral("status.txt"))), QByteArray("0\r\n0\r\n64\r\n0\r\n"));
        QCOMPARE(QString::fromUtf8(fileText(dir.filePath(QStringLiteral("ports.txt")))),
                 serialPortListing().join(QStringLiteral("\n")) + QStringLiteral("\n"));
        const QString help = QString::fromUtf8(fileText(dir.filePath(QStringLiteral("help.txt"))));
        QVERIFY2(help.contains(QStringLiteral("--list-ports")) && help.contains(QStringLiteral("--port")), qPrintable(help));
        QVERIFY2(help.contains(QStringLiteral("reçoit les spectres")), qPrintable(help)); // UTF-8, as written
        QVERIFY(fileText(dir.filePath(QStringLiteral("error.txt"))).contains("bogus"));
        QVERIFY(fileText(dir.filePath(QStringLiteral("calibration.txt"))).contains("--help"));
        // Nothing went to a stdout.txt of SDL's, nor anywhere else.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"calibration.txt", "error.txt", "help.txt", "ports.txt", "run.bat", "status.txt"}));
    }

    // Started by another program with pipes, as QProcess does, the same.
    void pipes()
    {
        QProcess program;
        program.start(QStringLiteral(KORVAL_IR_PATH), {QStringLiteral("--list-ports")});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()),
                 serialPortListing().join(QStringLiteral("\n")) + QStringLiteral("\n"));
        program.start(QStringLiteral(KORVAL_IR_PATH), {QStringLiteral("--bogus")});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 64);
        QVERIFY(program.readAllStandardError().contains("bogus"));
    }
};

QTEST_GUILESS_MAIN(WindowsConsoleTest)
#include "tst_windowsconsole.moc"
