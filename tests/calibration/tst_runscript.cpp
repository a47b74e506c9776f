// SPDX-License-Identifier: GPL-3.0-or-later
// scripts/run calibration, pointed at a working folder and at the tests' build folder: it converts
// what it can and always starts the program, which reports a missing or unreadable file itself.
#include "textfile.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace
{

const QString BenchData = QStringLiteral(KORVAL_SOURCE_DIR "/examples/bench/data");

// The program a running process executes and the folder it runs in, from /proc.
QString executableOf(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
}
QString folderOf(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath();
}

} // namespace

class RunScriptTest : public QObject
{
    Q_OBJECT

  private slots:
    void startsTheProgram_data()
    {
        QTest::addColumn<QStringList>("spectra");   // demo spectra copied to data/ beforehand
        QTest::addColumn<bool>("truncated10");      // plus a 10.JDX cut after its first two lines
        QTest::addColumn<QStringList>("converted"); // text files expected in data/
        QTest::addColumn<QString>("failed");        // the conversion stderr must name as failed
        QTest::newRow("incomplete 10.JDX")
            << QStringList{"0.JDX", "20.JDX", "INCONNU.JDX"} << true
            << QStringList{"0.TXT", "20.TXT", "inconnu.TXT"} << QStringLiteral("10.JDX");
        // No working folder yet: it is made from the demo bench.
        QTest::newRow("first use") << QStringList{} << false
                                   << QStringList{"0.TXT", "10.TXT", "20.TXT", "inconnu.TXT"} << QString();
    }
    void startsTheProgram()
    {
        QFETCH(QStringList, spectra);
        QFETCH(bool, truncated10);
        QFETCH(QStringList, converted);
        QFETCH(QString, failed);

        WorkDir tmp;
        QVERIFY(tmp.isValid());
        const QString bench = tmp.filePath("bench");
        if (!spectra.isEmpty() || truncated10)
            QVERIFY(QDir().mkpath(bench + "/data"));
        for (const QString& name : spectra)
            QVERIFY(QFile::copy(BenchData + "/" + name, bench + "/data/" + name));
        if (truncated10) {
            const QList<QByteArray> lines = textFile(BenchData + "/10.JDX").split('\n');
            writeTextFile(bench + "/data/10.JDX", lines[0] + '\n' + lines[1] + '\n');
        }

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVAL_WORK_DIR", "bench"); // relative to where the script is started
        env.insert("KORVAL_BUILD_DIR", KORVAL_BINARY_DIR);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(tmp.path());
        run.start(QStringLiteral(KORVAL_SOURCE_DIR "/scripts/run"), {QStringLiteral("calibration")});
        QVERIFY(run.waitForStarted());
        const qint64 pid = run.processId();
        const QString program = QFileInfo(QStringLiteral(CALIBRATION_PATH)).canonicalFilePath();

        // The script ends by becoming the program, in the working folder's data/.
        QTRY_VERIFY_WITH_TIMEOUT(run.state() != QProcess::Running || executableOf(pid) == program, 60000);
        const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
        QVERIFY2(run.state() == QProcess::Running, qPrintable(errors));
        QCOMPARE(folderOf(pid), QFileInfo(bench + "/data").canonicalFilePath());
        // Its window is up and stays: the program neither fails nor ends on the missing file.
        QVERIFY2(!run.waitForFinished(3000), qPrintable(QString::fromLocal8Bit(run.readAllStandardError())));
        run.kill();
        QVERIFY(run.waitForFinished());

        for (const QString& name : converted)
            QVERIFY2(QFileInfo::exists(bench + "/data/" + name), qPrintable(name));
        const QString report = errors + QString::fromLocal8Bit(run.readAllStandardError());
        if (failed.isEmpty()) {
            QVERIFY2(!report.contains("failed"), qPrintable(report));
        } else {
            QVERIFY(!QFileInfo::exists(bench + "/data/10.TXT"));
            QVERIFY2(report.contains(QStringLiteral("run: converting %1/data/%2 to text failed")
                                         .arg(QFileInfo(bench).absoluteFilePath(), failed)),
                     qPrintable(report));
        }
    }
};

QTEST_GUILESS_MAIN(RunScriptTest)
#include "tst_runscript.moc"
