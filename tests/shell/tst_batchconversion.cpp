// SPDX-License-Identifier: GPL-3.0-or-later
// The batch conversion without the window: its table of steps, its messages, the letter case of
// file names, the rule that shows a spectrum just saved, and the conversion of a data file.
#include "conversionfiles.h"
#include "jcamp/batchconversion.h"
#include "workdir.h"

#include <QtTest>
#include <memory>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Runs the batch conversion on files written under the relative folder data/ and checks what it
// asks of its callbacks. A Recorder supplies those callbacks: it notes conversions, red console
// lines and toggled spectra, and can make one chosen file fail. Tests about reading or decoding
// put the real convertDataFile in place of the recorded conversion and keep the other callbacks.
// The usual order is to write the files, set up the Recorder, run, then compare its lists.
// SpectrumId is declared as a metatype so that it can be a column type in the test tables.
Q_DECLARE_METATYPE(SpectrumId)

namespace
{

// Records what the batch conversion asks of its surroundings.
struct Recorder {
    // Attempts are noted here before the outcome is decided, so a conversion that fails is listed
    // too.
    QStringList converted; // "jdx -> txt"
    QStringList redLines;
    // What isShown answers. A test fills it before the run, and show does not add to it, so it
    // stays the state at the start.
    QList<SpectrumId> shown;
    QList<SpectrumId> toggled;
    // Left empty, it matches no file and every recorded conversion succeeds.
    QString failing; // the JCAMP-DX file name whose conversion fails
    int failStatus = 4;
    QString failReason;

    // The callbacks capture this, so the Recorder must outlive the returned hooks and stay at the
    // same address while they are in use.
    ConversionHooks hooks()
    {
        ConversionHooks h;
        h.convert = [this](const QString& jdx, const QString& txt) {
            converted << jdx + " -> " + txt;
            ConversionOutcome outcome;
            // Only the file name is compared, without regard to letter case, so a test can name
            // the file without its folder or its exact spelling.
            if (QFileInfo(jdx).fileName().compare(failing, Qt::CaseInsensitive) == 0) {
                outcome.status = failStatus;
                outcome.reason = failReason;
            }
            return outcome;
        };
        h.appendRed = [this](const QString& line) { redLines << line; };
        h.isShown = [this](SpectrumId id) { return shown.contains(id); };
        // Only notes the request: one entry here stands for one toggle of the spectrum's button.
        h.show = [this](SpectrumId id) { toggled << id; };
        return h;
    }
};

} // namespace

class BatchConversionTest : public QObject
{
    Q_OBJECT

  private:
    // Held by pointer so that each test, and each row of a table, gets a new folder from init()
    // and gives it up in cleanup().
    std::unique_ptr<WorkDir> work;

  private slots:
    void init() { work = std::make_unique<WorkDir>(); }
    void cleanup() { work.reset(); }

    void steps_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<SpectrumId>("id");
        QTest::addColumn<QString>("jdx");
        QTest::addColumn<QString>("txt");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("savedName");
        // The row takes its name from the JCAMP-DX path, so a failure report names the file. The
        // literals become QString here because the stream must match the column types exactly.
        auto row = [](int step, SpectrumId id, const char* jdx, const char* txt, const char* message,
                      const char* saved) {
            QTest::newRow(jdx) << step << id << QString(jdx) << QString(txt) << QString(message)
                               << QString(saved);
        };
        row(0, Background, "data/BACKGROUND.JDX", "data/BACKGROUND.TXT",
            "Erreur enregistrement de BACKGROUND.TXT", "BACKGROUND.JDX");
        row(1, EmptyCell, "data/CUVE_VIDE.JDX", "data/CUVE_VIDE.TXT",
            "Erreur enregistrement de CUVE_VIDE.TXT", "CUVE_VIDE.JDX");
        row(2, Solvent, "data/0.JDX", "data/0.TXT", "Erreur enregistrement de 0.TXT", "0.JDX");
        row(3, Ref10, "data/10.JDX", "data/10.TXT", "Erreur enregistrement de 10.TXT", "10.JDX");
        // The saved name is in capitals while both paths are in lower case, so the one cannot be
        // derived from the other.
        row(4, Unknown, "data/inconnu.JDX", "data/inconnu.TXT", "Erreur enregistrement de inconnu.TXT",
            "INCONNU.JDX");
        row(5, Ref20, "data/20.JDX", "data/20.TXT", "Erreur enregistrement de 20.TXT", "20.JDX");
        // The four solutions A to D have an empty saved name: this is why saving one of them does
        // not bring it onto the plot.
        row(6, SolA, "data/A.JDX", "data/A.TXT", "Erreur enregistrement de A.TXT", "");
        row(7, SolB, "data/B.JDX", "data/B.TXT", "Erreur enregistrement de B.TXT", "");
        row(8, SolC, "data/C.JDX", "data/C.TXT", "Erreur enregistrement de C.TXT", "");
        row(9, SolD, "data/D.JDX", "data/D.TXT", "Erreur enregistrement de D.TXT", "");
    }

    void steps()
    {
        QFETCH(int, step);
        QFETCH(SpectrumId, id);
        QFETCH(QString, jdx);
        QFETCH(QString, txt);
        QFETCH(QString, message);
        QFETCH(QString, savedName);
        // Comes before the indexing below: a failed QCOMPARE leaves the function, so a shorter
        // table is reported instead of being read past its end.
        QCOMPARE(int(conversionSteps().size()), 10);
        const ConversionStep& s = conversionSteps()[size_t(step)];
        QCOMPARE(s.id, id);
        QCOMPARE(s.jdxPath, jdx);
        QCOMPARE(s.txtPath, txt);
        QCOMPARE(s.failureMessage, message);
        QCOMPARE(s.savedName, savedName);
        // The empty first line matters in the console, where text continues the last paragraph
        // until an empty append closes it.
        QCOMPARE(conversionFailureLines(s), QStringList({QString(), message, retryLine}));
    }

    void emptyDataDoesNothing()
    {
        QDir().mkpath("data");
        Recorder r;
        // A name is passed as just saved to check that nothing is shown either when its file is
        // not there.
        runBatchConversion(QStringLiteral("10.JDX"), r.hooks());
        QVERIFY(r.converted.isEmpty());
        QVERIFY(r.redLines.isEmpty());
        QVERIFY(r.toggled.isEmpty());
    }

    void convertsOnlyStoredFilesInOrder()
    {
        // Written in the opposite order to the table, A before 10, so the expected result can only
        // come from the order of the steps. The content "x" is enough because the Recorder does
        // not read the files.
        writeTextFile("data/A.JDX", "x");
        writeTextFile("data/10.JDX", "x");
        writeTextFile("data/BACKGROUND.TXT", "x"); // a text file alone is nothing to convert
        Recorder r;
        runBatchConversion(QString(), r.hooks());
        QCOMPARE(r.converted, QStringList({"data/10.JDX -> data/10.TXT", "data/A.JDX -> data/A.TXT"}));
    }

    void failureGivesThreeRedLinesAndGoesOn_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("lines");
        const QString message = QStringLiteral("Erreur enregistrement de inconnu.TXT");
        QTest::newRow("not JCAMP-DX") << 4 << QString() << QStringList{QString(), message, retryLine};
        QTest::newRow("memory") << 1 << QString() << QStringList{QString(), message, retryLine};
        // A reason adds a fourth line, which names the text file that could not be written; with
        // an empty reason there are only three, whatever the status.
        QTest::newRow("disk full") << 3 << QString::fromUtf8("disque plein")
                                   << QStringList{QString(), message, retryLine,
                                                  QString::fromUtf8(
                                                      "impossible d'écrire data/inconnu.TXT : disque plein")};
    }

    void failureGivesThreeRedLinesAndGoesOn()
    {
        QFETCH(int, status);
        QFETCH(QString, reason);
        QFETCH(QStringList, lines);
        writeAllJcamp();
        Recorder r;
        r.failing = QStringLiteral("inconnu.JDX");
        r.failStatus = status;
        r.failReason = reason;
        runBatchConversion(QString(), r.hooks());
        // The file that fails is step 4 of 0 to 9, so ten attempts show that the five after it
        // were still made.
        QCOMPARE(r.converted.size(), 10);
        QCOMPARE(r.redLines, lines);
    }

    // A file the reader cannot convert gets its reason after the usual lines.
    void unreadableFileGivesItsReason_data()
    {
        QTest::addColumn<QByteArray>("jdx");
        QTest::addColumn<QString>("reason");
        const QByteArray whole = validJcamp("10 %");
        QByteArray crOnly = whole;
        // Leaves no line feed in the file at all, so that a reader splitting on LF would see one
        // single line.
        crOnly.replace('\n', '\r');
        QByteArray tooLong = whole;
        // One more than the limit is the smallest count refused. Only the header changes: the file
        // still holds five points, so the refusal rests on the declared number.
        tooLong.replace("##NPOINTS=5", "##NPOINTS=" + QByteArray::number(JcampMaxPoints + 1));
        QTest::newRow("empty") << QByteArray() << "le fichier est vide";
        QTest::newRow("CR-only line ends")
            << crOnly << "ses lignes finissent par un retour chariot seul (CR), sans saut de ligne (LF)";
        QTest::newRow("beyond the point limit")
            << tooLong << QString("le spectre a plus de %1 points, la limite du lecteur").arg(JcampMaxPoints);
        // The added line feed makes the first line empty and pushes a correct title to the second.
        QTest::newRow("no title first") << "\n" + whole << "le fichier ne commence pas par ##TITLE=";
        QTest::newRow("no data block") << QByteArray("##TITLE=x\n##END=\n")
                                       << QString::fromUtf8("le fichier ne contient aucun bloc de données");
    }
    void unreadableFileGivesItsReason()
    {
        QFETCH(QByteArray, jdx);
        QFETCH(QString, reason);
        writeTextFile("data/0.JDX", jdx);
        Recorder r;
        ConversionHooks hooks = r.hooks();
        // The real converter replaces the recorded one, so r.converted stays empty and the red
        // lines are what there is to check.
        hooks.convert = convertDataFile;
        runBatchConversion(QString(), hooks);
        // The reason line names the JCAMP-DX file here, since reading failed; a failure to write
        // names the text file instead.
        QCOMPARE(r.redLines, (QStringList{QString(), QStringLiteral("Erreur enregistrement de 0.TXT"),
                                          retryLine, QStringLiteral("data/0.JDX : ") + reason}));
        // A refused file must not leave an empty or partial text file for the loader to find.
        QVERIFY(!QFileInfo::exists("data/0.TXT"));
    }

    // A failed conversion of the spectrum just saved leaves its old text file to the load: the
    // console says that the values shown under its name are the old spectrum's.
    void failedConversionOfTheSavedSpectrum_data()
    {
        QTest::addColumn<QString>("lastSaved");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("oldTextFile"); // none when empty
        QTest::addColumn<QString>("staleLine");
        const QString stale =
            QString::fromUtf8("Les valeurs affichées pour %1 sont celles de l'ancien spectre");
        QTest::newRow("saved, old text file") << "A.JDX"
                                              << "A.JDX"
                                              << "data/A.TXT" << stale.arg("A.JDX");
        // The old text file is in capitals and the JCAMP-DX file in lower case: the warning must
        // still find it, and names the spectrum as it was saved.
        QTest::newRow("unknown saved, old text file") << "INCONNU.JDX"
                                                      << "inconnu.JDX"
                                                      << "data/INCONNU.TXT" << stale.arg("INCONNU.JDX");
        // With no old text file there are no old values to show, so the extra line is not
        // expected.
        QTest::newRow("saved, no text file") << "A.JDX"
                                             << "A.JDX" << QString() << QString();
        QTest::newRow("another one saved") << "B.JDX"
                                           << "A.JDX"
                                           << "data/A.TXT" << QString();
        // At start-up nothing has just been saved, so an old text file alone does not bring the
        // extra line.
        QTest::newRow("start-up") << QString() << "A.JDX"
                                  << "data/A.TXT" << QString();
    }
    void failedConversionOfTheSavedSpectrum()
    {
        QFETCH(QString, lastSaved);
        QFETCH(QString, failing);
        QFETCH(QString, oldTextFile);
        QFETCH(QString, staleLine);
        writeAllJcamp();
        // The Recorder writes no text file, so this one exists only if the row asks for it.
        if (!oldTextFile.isEmpty())
            writeTextFile(oldTextFile, "4400;0.75\n");
        Recorder r;
        r.failing = failing;
        r.failStatus = 3;
        r.failReason = QString::fromUtf8("disque plein");
        runBatchConversion(lastSaved, r.hooks());
        // The failure's four lines, then the one about the values shown.
        QCOMPARE(r.redLines.size(), staleLine.isEmpty() ? 4 : 5);
        QVERIFY(r.redLines[1].startsWith(QStringLiteral("Erreur enregistrement de ")));
        if (!staleLine.isEmpty())
            QCOMPARE(r.redLines.last(), staleLine);
    }

    // A file damaged on disk is converted as the reader decodes it, and the console says it seems
    // damaged and must be recorded again. The data lines of validJcamp are lines 15 and 16.
    void damagedFileIsConvertedWithAWarning_data()
    {
        QTest::addColumn<QByteArray>("jdx");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QByteArray>("txt");
        const QByteArray whole = validJcamp("10 %");
        QByteArray nul = whole;
        nul.replace("4400 100 200", QByteArray("4400 100\0 200", 14));
        QByteArray lost = whole;
        lost.replace("4394 400 500\n", "");
        QByteArray moved = whole;
        moved.replace("4394 400 500", "4396 400 500");
        // The abscissa step is (4392 - 4400) / 4 = -2 and the factor 0.001, so 100 at 4400 gives
        // 0.1. The line stops at the NUL, which loses 200 and 300; 400 and 500 then take the next
        // places, 4398 and 4396. The two missing points are written as 0.
        QTest::newRow("a NUL byte in a data line")
            << nul << "NPOINTS = 5, 3 points lus"
            << QByteArray("4400;0.1\n4398;0.4\n4396;0.5\n4394;0\n4392;0\n");
        // The first data line gives 0.1 to 0.3 as usual; the last two abscissas, which have no
        // value left, get 0.
        QTest::newRow("a data line lost") << lost << "NPOINTS = 5, 3 points lus"
                                          << QByteArray("4400;0.1\n4398;0.2\n4396;0.3\n4394;0\n4392;0\n");
        QTest::newRow("a line's abscissa changed")
            << moved << QString::fromUtf8("contrôle de la ligne 16 en échec")
            << QByteArray("4400;0.1\n4398;0.2\n4396;0.3\n4394;0.4\n4392;0.5\n");
    }
    void damagedFileIsConvertedWithAWarning()
    {
        QFETCH(QByteArray, jdx);
        QFETCH(QString, found);
        QFETCH(QByteArray, txt);
        // The nine other files are valid and converted in the same run; they must add no red line
        // to the single one expected.
        writeAllJcamp();
        writeTextFile("data/10.JDX", jdx);
        Recorder r;
        ConversionHooks hooks = r.hooks();
        hooks.convert = convertDataFile;
        runBatchConversion(QString(), hooks);
        // Since the conversion succeeded, neither the empty line nor the failure message comes
        // before the warning.
        QCOMPARE(r.redLines,
                 QStringList{QString::fromUtf8("Attention : data/10.JDX semble endommagé (") + found +
                             QString::fromUtf8(") : refaites l'enregistrement de ce spectre")});
        QCOMPARE(textFile("data/10.TXT"), txt);
    }

#ifdef Q_OS_UNIX
    // A text file of data/ must be a real file: whatever else has its name is refused, and why.
    void dataFileThatIsNoFileIsRefused()
    {
        writeTextFile("data/0.JDX", validJcamp("solvant"));
        QVERIFY(QDir().mkdir("data/0.TXT"));
        ConversionOutcome outcome = convertDataFile("data/0.JDX", "data/0.TXT");
        QCOMPARE(outcome.status, 3);
        QCOMPARE(outcome.reason, QString::fromUtf8("c'est un dossier"));
        QVERIFY(QFileInfo("data/0.TXT").isDir());
        // A plain open of a FIFO for writing waits for a reader, so a converter that opened its
        // target that way would hang here instead of returning.
        QVERIFY(::mkfifo("data/10.TXT", 0644) == 0);
        outcome = convertDataFile("data/0.JDX", "data/10.TXT");
        QCOMPARE(outcome.status, 3);
        QCOMPARE(outcome.reason, QString::fromUtf8("ce n'est pas un fichier ordinaire"));
        // The same source converts to a free name, so the two refusals above come from the target
        // and not from the spectrum.
        QCOMPARE(convertDataFile("data/0.JDX", "data/20.TXT").status, 0);
        // A missing source has its own status, 2, apart from the 3 of a target that cannot be
        // written.
        QCOMPARE(convertDataFile("data/missing.JDX", "data/20.TXT").status, 2);
    }
#endif

    void letterCase_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        // The stored spelling is used to read, while a text file that does not exist yet gets the
        // table's spelling.
        QTest::newRow("as saved") << QStringList{"data/INCONNU.JDX"}
                                  << "data/INCONNU.JDX -> data/inconnu.TXT";
        // A text file already there in the other case is written over, so the folder does not end
        // up with two differing only in case.
        QTest::newRow("text of the loader's case")
            << QStringList{"data/INCONNU.JDX", "data/INCONNU.TXT"} << "data/INCONNU.JDX -> data/INCONNU.TXT";
        QTest::newRow("lower-case extension") << QStringList{"data/10.jdx"} << "data/10.jdx -> data/10.TXT";
        QTest::newRow("both exact") << QStringList{"data/inconnu.JDX", "data/inconnu.TXT"}
                                    << "data/inconnu.JDX -> data/inconnu.TXT";
    }

    void letterCase()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        for (const QString& file : files)
            writeTextFile(file, "x");
        Recorder r;
        runBatchConversion(QString(), r.hooks());
        QCOMPARE(r.converted, QStringList{expected});
    }

    void showsTheSpectrumJustSaved_data()
    {
        QTest::addColumn<QString>("lastSaved");
        QTest::addColumn<QList<SpectrumId>>("alreadyShown");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QList<SpectrumId>>("toggled");
        using L = QList<SpectrumId>;
        QTest::newRow("start-up") << QString() << L{} << QString() << L{};
        QTest::newRow("10 % hidden") << "10.JDX" << L{} << QString() << L{Ref10};
        // Asking again would hide the spectrum, because show is a toggle; hence no request for one
        // that is already shown.
        QTest::newRow("10 % shown") << "10.JDX" << L{Ref10} << QString() << L{};
        QTest::newRow("other shown") << "10.JDX" << L{Solvent, Ref20} << QString() << L{Ref10};
        QTest::newRow("background") << "BACKGROUND.JDX" << L{} << QString() << L{Background};
        QTest::newRow("empty cell") << "CUVE_VIDE.JDX" << L{} << QString() << L{EmptyCell};
        QTest::newRow("solvent") << "0.JDX" << L{} << QString() << L{Solvent};
        QTest::newRow("unknown") << "INCONNU.JDX" << L{} << QString() << L{Unknown};
        QTest::newRow("20 %") << "20.JDX" << L{} << QString() << L{Ref20};
        QTest::newRow("solution A") << "A.JDX" << L{} << QString() << L{};
        QTest::newRow("solution D") << "D.JDX" << L{} << QString() << L{};
        // Finding files ignores letter case, but the name just saved must equal the step's
        // savedName exactly.
        QTest::newRow("letter case differs") << "10.jdx" << L{} << QString() << L{};
        QTest::newRow("lower-case unknown") << "inconnu.JDX" << L{} << QString() << L{};
        // Showing it would put values on the plot that are not those of the spectrum just saved.
        QTest::newRow("failed conversion") << "20.JDX" << L{} << "20.JDX" << L{};
    }

    void showsTheSpectrumJustSaved()
    {
        QFETCH(QString, lastSaved);
        QFETCH(QList<SpectrumId>, alreadyShown);
        QFETCH(QString, failing);
        QFETCH(QList<SpectrumId>, toggled);
        // Every file is stored, so the saved name, what is shown and the failure alone decide the
        // result.
        writeAllJcamp();
        Recorder r;
        r.shown = alreadyShown;
        r.failing = failing;
        runBatchConversion(lastSaved, r.hooks());
        QCOMPARE(r.toggled, toggled);
    }
};

// The conversion reaches its surroundings through callbacks, so a QCoreApplication without windows
// is enough here.
QTEST_GUILESS_MAIN(BatchConversionTest)
#include "tst_batchconversion.moc"
