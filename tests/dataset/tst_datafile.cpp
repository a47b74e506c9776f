// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataset/datafile.h"
#ifdef Q_OS_UNIX
#include "specialfiles.h"
#endif
#include "textfile.h"
#include "workdir.h"

#include <QtTest>

// File names under data/ are matched without regard to letter case, and only regular files count.
class DataFileTest : public QObject
{
    Q_OBJECT
  private slots:
    void lookup_data();
    void lookup();
    void everySpellingReachesTheSameFile();
    void resolveKeepsTheNameWhenNothingMatches();
#ifdef Q_OS_UNIX
    void onlyRegularFilesCount_data();
    void onlyRegularFilesCount();
#endif
};

// Each row gives the files to create, the name asked for and the name expected back; an empty last
// column means that nothing is found.
void DataFileTest::lookup_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");

    QTest::newRow("exact") << QStringList{"data/0.TXT"} << "data/0.TXT"
                           << "data/0.TXT";
    QTest::newRow("other case") << QStringList{"data/INCONNU.TXT"} << "data/inconnu.TXT"
                                << "data/INCONNU.TXT";
    // The answer carries the folder's spelling, not the one asked for.
    QTest::newRow("mixed case") << QStringList{"data/Inconnu.jdx"} << "data/INCONNU.JDX"
                                << "data/Inconnu.jdx";
    QTest::newRow("no folder prefix") << QStringList{"inconnu.TXT"} << "INCONNU.TXT"
                                      << "inconnu.TXT";
    QTest::newRow("missing") << QStringList{"data/10.TXT"} << "data/20.TXT"
                             << "";
    // With no file written the folder data is not created either, since writeTextFile is what
    // makes it.
    QTest::newRow("missing folder") << QStringList{} << "data/0.TXT"
                                    << "";
    // Writing "x" below it turns data/0.TXT into a folder, so the name matches in another case but
    // is still refused.
    QTest::newRow("a folder is no file") << QStringList{"data/0.TXT/x"} << "data/0.txt"
                                         << "";
}

void DataFileTest::lookup()
{
    QFETCH(QStringList, present);
    QFETCH(QString, asked);
    QFETCH(QString, found);
    // Has to stand before the writes: the names are relative and land in the working folder.
    WorkDir dir;
    for (const QString& name : present)
        writeTextFile(name, "x");
    QCOMPARE(findExistingFile(asked), found);
}

void DataFileTest::everySpellingReachesTheSameFile()
{
    // With two files differing only in case, the conversion (which writes "data/inconnu.TXT")
    // and the loader (which reads "data/INCONNU.TXT") must still meet on one of them.
    WorkDir dir;
    // Where the file system ignores case, the second write replaces the first file, and the checks
    // below hold for the one that is left.
    writeTextFile("data/INCONNU.TXT", "upper");
    writeTextFile("data/inconnu.TXT", "lower");
    const QString a = findExistingFile("data/inconnu.TXT");
    const QString b = findExistingFile("data/INCONNU.TXT");
    QVERIFY(!a.isEmpty());
    QCOMPARE(a, b);
    // This spelling equals neither file's name, yet it has to lead to the same one.
    QCOMPARE(resolveDataPath("data/Inconnu.txt"), a);
}

void DataFileTest::resolveKeepsTheNameWhenNothingMatches()
{
    WorkDir dir;
    // Unlike findExistingFile, which returns an empty text here, the asked name comes back
    // unchanged.
    QCOMPARE(resolveDataPath("data/INCONNU.JDX"), QString("data/INCONNU.JDX"));
    // The same question now gets the name on disk, so the earlier miss must not be remembered.
    writeTextFile("data/inconnu.jdx", "x");
    QCOMPARE(resolveDataPath("data/INCONNU.JDX"), QString("data/inconnu.jdx"));
}

#ifdef Q_OS_UNIX
void DataFileTest::onlyRegularFilesCount_data()
{
    QTest::addColumn<Special>("kind");
    QTest::addColumn<bool>("counts");
    QTest::newRow("pipe") << Special::Fifo << false;
    QTest::newRow("link to /dev/zero") << Special::LinkToZero << false;
    QTest::newRow("device") << Special::ZeroDevice << false;
    QTest::newRow("dangling link") << Special::DanglingLink << false;
    // The link's target decides: a link to a regular file counts as one.
    QTest::newRow("link to a file") << Special::LinkToFile << true;
}

void DataFileTest::onlyRegularFilesCount()
{
    QFETCH(Special, kind);
    QFETCH(bool, counts);
    WorkDir dir;
    // makeSpecial does not create folders, so without this no kind could be made.
    QDir().mkpath("data");
    if (!makeSpecial(kind, "data/0.TXT"))
        QSKIP("this kind of file cannot be made here (a device needs root)");
    // Asked in lower case, so a refusal cannot come from the spelling alone: the link to a file is
    // found the same way.
    QCOMPARE(findExistingFile("data/0.txt"), counts ? QString("data/0.TXT") : QString());
    std::string content;
    QCOMPARE(readDataFile("data/0.TXT", content), counts);
    // The expected text is makeSpecial's default content, read through the link; a refused file
    // leaves the string empty.
    QCOMPARE(content, counts ? std::string("4400;1\n") : std::string());
    // A regular file of another spelling is found instead of the special one.
    writeTextFile("data/0.txt", "x");
    // In the row that counts, both spellings are now usable and the exact one wins.
    QCOMPARE(findExistingFile("data/0.TXT"), counts ? QString("data/0.TXT") : QString("data/0.txt"));
}
#endif

QTEST_GUILESS_MAIN(DataFileTest)
#include "tst_datafile.moc"
