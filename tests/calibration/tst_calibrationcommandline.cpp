// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration program's command line, run as a process without any window system: --help
// prints the help and quits; anything else on the line is refused.
#include <QProcess>
#include <QtTest>

// Starts the calibration program once per data row and checks how it ended, its exit code and both
// output streams. A row with an empty expected output or error text demands that the stream stay
// silent, so help must not write to stderr and a refusal must not write to stdout.
class CalibrationCommandLineTest : public QObject
{
    Q_OBJECT

  private slots:
    void printsWithoutWindowSystem_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("out");
        QTest::addColumn<QString>("err");
        const QStringList help{"--help", "inconnu.TXT", "3018 cm-1", "Options"};
        QTest::newRow("--help") << QStringList{"--help"} << 0 << help << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << help << QString();
        // Only the option's name is looked for here, while the stray argument below must be
        // reported with its full French wording.
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 64 << QStringList() << "bogus";
        QTest::newRow("stray argument")
            << QStringList{"0.TXT"} << 64 << QStringList() << "Argument inattendu : 0.TXT";
    }
    void printsWithoutWindowSystem()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, out);
        QFETCH(QString, err);

        // No display of any kind: a program that needed one would abort here.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CALIBRATION_PATH), arguments);
        QVERIFY(program.waitForFinished(30000));
        const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        for (const QString& text : out)
            QVERIFY2(stdOut.contains(text), qPrintable(stdOut));
        // The loop above passes trivially for an empty list, so this line is what catches
        // unexpected output on a refusal.
        QVERIFY2(out.isEmpty() == stdOut.isEmpty(), qPrintable(stdOut));
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        // Every string contains the empty string, so for the help rows the check above proves
        // nothing and this one requires an empty stderr.
        QVERIFY2(err.isEmpty() == stdErr.isEmpty(), qPrintable(stdErr));
    }
};

QTEST_GUILESS_MAIN(CalibrationCommandLineTest)
#include "tst_calibrationcommandline.moc"
