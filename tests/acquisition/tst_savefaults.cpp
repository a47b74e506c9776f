// SPDX-License-Identifier: GPL-3.0-or-later
// A save seen from outside: savechild saves a spectrum over an old one with the fault injector
// loaded, which fails the save's flushes, links and renames or stalls it there until the test kills
// it. After every failure and every kill, data/10.JDX holds the old spectrum or the new one, whole,
// and whenever it holds the new one the old one is in data/anciens/; the next save then puts its
// spectrum in place and leaves no temporary file. A failed flush refuses the replacement.

#include "acquisition/savefile.h"
#include "demospectrum.h"
#include "textfile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct Run {
    bool stalled = false;
    int status = -1;
    QString output;
};

QByteArray spectrum(const char* title, int base)
{
    return demoJcamp(title, base) + "\n";
}

// The backups in data/anciens/, in name order (a copy that was never finished is hidden).
QStringList backups()
{
    return QDir("data/anciens").entryList(QDir::Files, QDir::Name);
}

ino_t inodeOf(const QString& path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// Whether files in data/ can have a second name (not on FAT).
bool hardLinksInData()
{
    writeTextFile("data/probe", "x");
    const bool linked = ::link("data/probe", "data/probe2") == 0;
    ::unlink("data/probe2");
    ::unlink("data/probe");
    return linked;
}

const QString WriteFailed = QString::fromUtf8("Échec de l'enregistrement : impossible d'écrire le fichier "
                                              "data/10.JDX : erreur de lecture ou d'écriture du disque");
const QString KeepFailed =
    QString::fromUtf8("Échec de l'enregistrement : impossible de mettre l'ancien fichier data/10.JDX de côté "
                      "dans data/anciens/ : erreur de lecture ou d'écriture du disque");

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT

  private:
    // The working folder of a case, made under the temporary folder by hand: a FAT disk refuses
    // the permissions QTemporaryDir sets.
    QDir work;
    QString previous;
    int saves = 0;

    // Saves content as data/10.JDX in a program of its own, with the injector's rules when there
    // are any; a save that stalls is killed there. Each save reads its content from a file of its
    // own (see the FAT run's driver in tests/common/onfat).
    Run save(const QByteArray& content, const QString& rules = QString())
    {
        const QString received = work.filePath(QStringLiteral("received-%1").arg(++saves));
        const QString stalled = work.filePath(QStringLiteral("stalled-%1").arg(saves));
        writeTextFile(received, content);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!rules.isEmpty()) {
            env.insert("LD_PRELOAD", FAULTSHIM_PATH);
            env.insert("KORVAL_FAULTS", rules);
            env.insert("KORVAL_FAULT_STALLED", stalled);
        }
        child.setProcessEnvironment(env);
        child.start(SAVECHILD_PATH, {work.path(), "10.JDX", received});
        Run run;
        if (!child.waitForStarted())
            return run;
        QElapsedTimer clock;
        clock.start();
        while (!child.waitForFinished(5) && !QFileInfo::exists(stalled) && clock.elapsed() < 60000) {
        }
        run.stalled = QFileInfo::exists(stalled);
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
        run.output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        run.status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        return run;
    }

  private slots:
    void init()
    {
        static int cases = 0;
        work = QDir(QDir::tempPath() + QStringLiteral("/tst_savefaults-%1-%2").arg(::getpid()).arg(++cases));
        QVERIFY(work.mkpath("data"));
        previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
    }
    void cleanup()
    {
        QDir::setCurrent(previous);
        QVERIFY(work.removeRecursively());
    }

    void faultAtEachStep_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("killed"); // stalled there, then killed
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("replaced"); // data/10.JDX holds the new spectrum afterwards
        QTest::addColumn<bool>("kept");     // the old one is in data/anciens/
        QTest::addColumn<bool>("copied");   // ... as a copy, the disk having no hard links
        QTest::addColumn<bool>("needsHardLinks");
        // The order of a save: the new file written and flushed (its path is under data/, or
        // "data/#123 (deleted)" while it has no name), the old one kept by a hard link into
        // anciens/ or, without hard links, a copy flushed under a hidden name and then named, and
        // the rename of the new file over data/10.JDX.
        const QString saved = QString::fromUtf8(SavedMessage);
        const QString noLinks = QStringLiteral("link:anciens/:fail=EPERM;");
        QTest::newRow("the new file's flush fails")
            << "fsync:/data/:fail=EIO" << false << WriteFailed << false << false << false << false;
        QTest::newRow("the second name fails") << "link:anciens/:fail=EIO" << false << KeepFailed << false
                                               << false << false << false;
        QTest::newRow("no hard links: a copy") << noLinks << false << saved << true << true << true << false;
        QTest::newRow("the copy's flush fails")
            << noLinks + "fsync:anciens/:fail=EIO" << false << KeepFailed << false << false << false << false;
        QTest::newRow("the rename fails")
            << "rename:data/10.JDX:fail=EIO" << false << WriteFailed << false << true << false << false;
        QTest::newRow("killed during the new file's flush")
            << "fsync:/data/:stall" << true << QString() << false << false << false << false;
        QTest::newRow("killed before the second name")
            << "link:anciens/:stall" << true << QString() << false << false << false << false;
        QTest::newRow("killed after the second name")
            << "link:anciens/:stall-after" << true << QString() << false << true << false << true;
        QTest::newRow("killed during the copy's flush")
            << noLinks + "fsync:anciens/:stall" << true << QString() << false << false << false << false;
        QTest::newRow("killed before the copy is named")
            << noLinks + "rename:anciens/:stall" << true << QString() << false << false << false << false;
        QTest::newRow("killed after the copy is named")
            << noLinks + "rename:anciens/:stall-after" << true << QString() << false << true << true << false;
        QTest::newRow("killed before the rename")
            << "rename:data/10.JDX:stall" << true << QString() << false << true << false << false;
        QTest::newRow("killed after the rename")
            << "rename:data/10.JDX:stall-after" << true << QString() << true << true << false << false;
    }
    void faultAtEachStep()
    {
        QFETCH(QString, rules);
        QFETCH(bool, killed);
        QFETCH(QString, message);
        QFETCH(bool, replaced);
        QFETCH(bool, kept);
        QFETCH(bool, copied);
        QFETCH(bool, needsHardLinks);
        const bool hardLinks = hardLinksInData();
        if (needsHardLinks && !hardLinks)
            QSKIP("this step exists only where the disk has hard links");

        const QByteArray old = spectrum("ancien", 100), received = spectrum("nouveau", 200);
        QVERIFY(writeTextFile("data/10.JDX", old));
        const QDateTime date(QDate(2026, 12, 20), QTime(16, 44, 58));
        {
            QFile file("data/10.JDX");
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(date, QFileDevice::FileModificationTime));
        }
        const ino_t oldInode = inodeOf("data/10.JDX");

        const Run run = save(received, rules);
        QCOMPARE(run.stalled, killed);
        if (!killed) {
            QCOMPARE(run.output, message);
            QCOMPARE(run.status, message == QString::fromUtf8(SavedMessage) ? 0 : 1);
        }
        QCOMPARE(textFile("data/10.JDX"), replaced ? received : old);
        QCOMPARE(backups().size(), kept ? 1 : 0);
        if (kept) {
            const QString backup = "data/anciens/" + backups()[0];
            QCOMPARE(textFile(backup), old);
            // (The FAT run's driver dates a file anew when it is renamed, as FAT itself does not.)
            if (hardLinks)
                QCOMPARE(QFileInfo(backup).lastModified(), date);
            if (hardLinks && !copied)
                QCOMPARE(inodeOf(backup), oldInode); // the very file, under a second name
            if (copied)
                QVERIFY(inodeOf(backup) != oldInode);
        }
        if (!killed) // a failure takes its temporary files away
            QCOMPARE(QDir("data").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     kept || QFileInfo::exists("data/anciens") ? (QStringList{"10.JDX", "anciens"})
                                                               : QStringList{"10.JDX"});

        // The next save puts its spectrum in place, removes what the killed one left in data/,
        // and every spectrum is still somewhere.
        const QByteArray next = spectrum("suivant", 300);
        const Run after = save(next);
        QCOMPARE(after.output, QString::fromUtf8(SavedMessage));
        QCOMPARE(after.status, 0);
        QCOMPARE(textFile("data/10.JDX"), next);
        QCOMPARE(QDir("data").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"10.JDX", "anciens"}));
        QList<QByteArray> keptSpectra;
        for (const QString& name : backups())
            keptSpectra << textFile("data/anciens/" + name);
        QVERIFY(keptSpectra.contains(old));
        QCOMPARE(keptSpectra.contains(received), replaced);
    }

    // Where a link at the spectrum's path cannot get a second name (another user's link, a disk
    // that refuses), its backup is a new link to the same place; the file it leads to is left alone.
    void aLinkIsKeptAsALinkWithoutHardLinks()
    {
        writeTextFile("outside.JDX", "outside\n");
        const QString pointed = work.filePath("outside.JDX");
        if (!QFile::link(pointed, "data/10.JDX"))
            QSKIP("this disk has no links");
        const QByteArray received = spectrum("nouveau", 200);
        const Run run = save(received, QStringLiteral("link:anciens/:fail=EPERM"));
        QCOMPARE(run.output, QString::fromUtf8(SavedMessage));
        QCOMPARE(textFile("data/10.JDX"), received);
        QVERIFY(!QFileInfo("data/10.JDX").isSymbolicLink());
        QCOMPARE(textFile("outside.JDX"), QByteArray("outside\n"));
        QCOMPARE(backups().size(), 1);
        const QFileInfo backup("data/anciens/" + backups()[0]);
        QVERIFY(backup.isSymbolicLink());
        QCOMPARE(backup.symLinkTarget(), pointed);
    }
};

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
