// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on its working folder: one KORVAL_IR at a time files spectra there. A second one
// started on the same folder writes nothing, says which program holds the folder and ends with a
// failure status; the lock of a program killed outright is taken over; a program told to end
// (SIGTERM) removes its lock.
#include "workdir.h"

#include <QProcess>
#include <QtTest>
#include <memory>

namespace
{

const QString LockPath = QStringLiteral("data/.KORVAL_IR.lock");

// The process that holds the folder's lock, as the lock file names it; 0 when there is none.
qint64 lockHolder()
{
    QFile lock(LockPath);
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    return lock.readLine().trimmed().toLongLong();
}

// Everything in data/, hidden files included.
QStringList dataEntries()
{
    return QDir(QStringLiteral("data"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class FolderLockTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<WorkDir> work;
    QTemporaryDir settings;

    // Starts KORVAL_IR offscreen in the working folder, with settings of the test's own.
    void start(QProcess& program)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(work->path());
        program.start(QStringLiteral(KORVAL_IR_PATH), QStringList());
        QVERIFY(program.waitForStarted());
    }

    // Ends the program as a logout or a kill does; it must end cleanly, its lock removed.
    void endCleanly(QProcess& program)
    {
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 128 + 15);
        QVERIFY(!QFileInfo::exists(LockPath));
    }

  private slots:
    void init()
    {
        work = std::make_unique<WorkDir>();
        QVERIFY(work->isValid());
        QVERIFY(settings.isValid());
    }
    void cleanup() { work.reset(); }

    // With a data/ folder and a spectrum, or without data/ (the first program then makes data/
    // once its start-up is done, empty but for the lock: no text file, no CSV).
    void secondProgramOnTheSameFolder_data()
    {
        QTest::addColumn<bool>("withData");
        QTest::newRow("data/ with a spectrum") << true;
        QTest::newRow("no data/ at start") << false;
    }
    void secondProgramOnTheSameFolder()
    {
        QFETCH(bool, withData);
        if (withData) {
            QVERIFY(QDir().mkdir("data"));
            QVERIFY(QFile::copy(KORVAL_SOURCE_DIR "/examples/bench/data/0.JDX", "data/0.JDX"));
        }
        QProcess first;
        start(first);
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), first.processId(), 20000);
        if (withData) {
            // Once its start-up is done, what it wrote goes: a second program must not write it again.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists("data/tableau_valeurs.CSV"), 20000);
            QVERIFY(QFile::remove("data/tableau_valeurs.CSV") && QFile::remove("data/0.TXT"));
            QCOMPARE(dataEntries(), QStringList({".KORVAL_IR.lock", "0.JDX"}));
        } else {
            QCOMPARE(dataEntries(), QStringList(".KORVAL_IR.lock"));
        }

        QProcess second;
        start(second);
        const QString text = QString::fromUtf8("KORVAL_IR est déjà ouvert sur ce dossier (programme n° %1) : "
                                               "fermez-le avant de le rouvrir.")
                                 .arg(first.processId());
        QString said;
        QTRY_VERIFY_WITH_TIMEOUT((said += QString::fromUtf8(second.readAllStandardError())).contains(text),
                                 20000);
        // Its box is on screen; told to end, it closes it and ends with a failure status.
        QVERIFY(second.state() == QProcess::Running);
        second.terminate();
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(dataEntries(),
                 withData ? QStringList({".KORVAL_IR.lock", "0.JDX"}) : QStringList(".KORVAL_IR.lock"));
        QCOMPARE(lockHolder(), first.processId());

        endCleanly(first);
    }

    // A program killed outright leaves its lock; the next start on the folder takes it over.
    void lockOfAKilledProgramIsTakenOver()
    {
        QVERIFY(QDir().mkdir("data"));
        QProcess killed;
        start(killed);
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), killed.processId(), 20000);
        const qint64 stale = killed.processId();
        killed.kill();
        QVERIFY(killed.waitForFinished(20000));
        QCOMPARE(lockHolder(), stale);

        QProcess next;
        start(next);
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), next.processId(), 20000);
        endCleanly(next);
    }
};

QTEST_MAIN(FolderLockTest)
#include "tst_folderlock.moc"
