// SPDX-License-Identifier: GPL-3.0-or-later
// The working folder a first start makes from the demo bench (the Start menu's --documents, the
// programs started in their own folder): which folder is chosen, how it is filled and when it is
// left alone; and the calibration's text files made from their spectra there.
#include "calibration/calibrationtexts.h"
#include "shell/workfolder.h"

#include <QtTest>
#ifdef Q_OS_UNIX
#include "unprivileged.h"
#endif

namespace
{

const QString Bench = QStringLiteral(KORVAL_SOURCE_DIR "/examples/bench/data");

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TestWorkFolder : public QObject
{
    Q_OBJECT

  private slots:
    void prepare_data();
    void prepare();
    void prepareFailure();
    void choice_data();
    void choice();
    void choiceOnAFolderItMayNotWrite();
    void calibrationTexts();
};

void TestWorkFolder::prepare_data()
{
    // How the folder is before the start, and whether data/ is then the demo bench.
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("filled");
    QTest::newRow("missing folder") << "missing" << true;
    QTest::newRow("empty folder") << "empty" << true;
    QTest::newRow("folder with other files, no data/") << "other" << true;
    QTest::newRow("data/ emptied by the user") << "empty data" << false;
    QTest::newRow("data/ with the user's spectra") << "spectra" << false;
}

void TestWorkFolder::prepare()
{
    QFETCH(QString, before);
    QFETCH(bool, filled);
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString folder = top.filePath(QStringLiteral("KORVAL IR"));
    const QString data = folder + QStringLiteral("/data");
    if (before != QLatin1String("missing"))
        QVERIFY(QDir().mkdir(folder));
    if (before == QLatin1String("other"))
        writeFile(folder + QStringLiteral("/notes.txt"), "à garder");
    if (before == QLatin1String("empty data") || before == QLatin1String("spectra"))
        QVERIFY(QDir().mkdir(data));
    if (before == QLatin1String("spectra"))
        writeFile(data + QStringLiteral("/10.JDX"), "##TITLE=mesure de l'élève");

    QString reason;
    QVERIFY2(prepareWorkFolder(folder, Bench, &reason), qPrintable(reason));

    const QStringList benchFiles = entries(Bench);
    QVERIFY(benchFiles.contains(QStringLiteral("10.JDX")));
    if (filled) {
        QCOMPARE(entries(data), benchFiles);
        for (const QString& name : benchFiles)
            QVERIFY2(contentOf(data + '/' + name) == contentOf(Bench + '/' + name), qPrintable(name));
    } else if (before == QLatin1String("spectra")) {
        QCOMPARE(entries(data), QStringList{QStringLiteral("10.JDX")});
        QCOMPARE(contentOf(data + QStringLiteral("/10.JDX")), QByteArray("##TITLE=mesure de l'élève"));
    } else {
        QCOMPARE(entries(data), QStringList());
    }
    // Nothing else is left in the folder: no temporary copy of the bench.
    QStringList expected{QStringLiteral("data")};
    if (before == QLatin1String("other"))
        expected.append(QStringLiteral("notes.txt"));
    QCOMPARE(entries(folder), expected);
    if (before == QLatin1String("other"))
        QCOMPARE(contentOf(folder + QStringLiteral("/notes.txt")), QByteArray("à garder"));

    // A second start changes nothing.
    const QStringList after = entries(data);
    QVERIFY(prepareWorkFolder(folder, Bench, &reason));
    QCOMPARE(entries(data), after);
}

void TestWorkFolder::prepareFailure()
{
    // A folder whose parent is a file cannot be made: the reason is said, nothing is made.
    QTemporaryDir top;
    writeFile(top.filePath(QStringLiteral("Documents")), "un fichier");
    const QString folder = top.filePath(QStringLiteral("Documents/KORVAL IR"));
    QString reason;
    QVERIFY(!prepareWorkFolder(folder, Bench, &reason));
    QVERIFY(!reason.isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
}

void TestWorkFolder::choice_data()
{
    QTest::addColumn<bool>("documents");
    QTest::addColumn<bool>("inProgramFolder");
    QTest::addColumn<bool>("benchBeside");
    QTest::addColumn<QString>("expected"); // "documents", "program" or "" (where it was started)
    QTest::newRow("Start menu (--documents)") << true << false << true << "documents";
    QTest::newRow("--documents in the program's folder") << true << true << true << "documents";
    QTest::newRow("double click in the unpacked zip") << false << true << true << "program";
    QTest::newRow("in the build folder, no bench beside") << false << true << false << "";
    QTest::newRow("in any other folder") << false << false << true << "";
}

void TestWorkFolder::choice()
{
    QFETCH(bool, documents);
    QFETCH(bool, inProgramFolder);
    QFETCH(bool, benchBeside);
    QFETCH(QString, expected);
    QTemporaryDir program, elsewhere;
    if (benchBeside)
        QVERIFY(QDir().mkpath(::benchBeside(program.path())));
    const QString documentsFolder = elsewhere.filePath(QStringLiteral("Documents/KORVAL IR"));
    const QString chosen = chosenWorkFolder(documents, inProgramFolder ? program.path() : elsewhere.path(),
                                            program.path(), documentsFolder);
    if (expected == QLatin1String("documents"))
        QCOMPARE(chosen, documentsFolder);
    else if (expected == QLatin1String("program"))
        QCOMPARE(QDir(chosen), QDir(program.path()));
    else
        QCOMPARE(chosen, QString());
}

void TestWorkFolder::choiceOnAFolderItMayNotWrite()
{
#ifdef Q_OS_UNIX
    // The unpacked folder on a disk the user may not write to (a locked USB stick, a folder of
    // the administrator's): the user's Documents instead.
    QTemporaryDir program;
    QVERIFY(QDir().mkpath(benchBeside(program.path())));
    QVERIFY(QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    QString chosen;
    {
        AsUnprivilegedUser user;
        if (AsUnprivilegedUser::needed() && !user.switched())
            QSKIP("cannot run as an unprivileged user");
        chosen = chosenWorkFolder(false, program.path(), program.path(),
                                  QStringLiteral("/home/eleve/Documents/KORVAL IR"));
    }
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(chosen, QStringLiteral("/home/eleve/Documents/KORVAL IR"));
#else
    QSKIP("file rights are tried on POSIX systems (scripts/package tries a read-only folder under wine)");
#endif
}

void TestWorkFolder::calibrationTexts()
{
    // The four spectra the calibration reads: a text file missing (one spectrum named in small
    // letters), one newer than its spectrum, one older; the other spectra are not converted.
    QTemporaryDir data;
    for (const char* name : {"0.JDX", "20.JDX", "INCONNU.JDX", "A.JDX"})
        QVERIFY(QFile::copy(Bench + '/' + name, data.filePath(QString::fromLatin1(name))));
    QVERIFY(QFile::copy(Bench + QStringLiteral("/10.JDX"), data.filePath(QStringLiteral("10.jdx"))));
    const QDateTime spectra = QFileInfo(data.filePath(QStringLiteral("20.JDX"))).lastModified();
    writeFile(data.filePath(QStringLiteral("20.TXT")), "plus récent");
    writeFile(data.filePath(QStringLiteral("inconnu.txt")), "plus ancien");
    for (const auto& [name, time] :
         {std::pair{"20.TXT", spectra.addSecs(60)}, std::pair{"inconnu.txt", spectra.addSecs(-60)}}) {
        QFile file(data.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    refreshCalibrationTexts(data.path());

    for (const char* name : {"0.TXT", "10.TXT", "inconnu.txt"}) {
        const QByteArray text = contentOf(data.filePath(QString::fromLatin1(name)));
        QVERIFY2(text.startsWith("4400;") && text.count('\n') == 1976, name);
    }
    QCOMPARE(contentOf(data.filePath(QStringLiteral("20.TXT"))), QByteArray("plus récent"));
    QVERIFY(!entries(data.path()).contains(QStringLiteral("INCONNU.TXT")));
    QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("A.TXT"))));
}

QTEST_GUILESS_MAIN(TestWorkFolder)
#include "tst_workfolder.moc"
