// Saving a received spectrum: the file written, the overwrite question answered in its real
// message box, and what the conversion, the load and the plot make of the saved file.

#include "acquisition/savefile.h"
#include "fixture.h"
#include "ptylink.h"
#include "shell/velmont.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSerialPort>
#include <QStandardItemModel>
#include <QtTest>
#include <qwt_plot_curve.h>

#include <memory>
#include <sys/stat.h>

namespace
{

// What the overwrite question looked like, and how the test answered it.
struct QuestionSeen {
    bool asked = false;
    QString title;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons standard;
};

enum class Answer { Accept, CancelButton, Escape, Close };

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestSave : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<WorkDir> work;
    std::unique_ptr<VelMont> window;
    QuestionSeen seen;
    // Tells the answerers of earlier questions, still looking for a box, to give up.
    int questionRound = 0;

    void makeWindow()
    {
        window = std::make_unique<VelMont>();
        window->stopPollThread();
    }

    // Answers the next modal message box the way given, noting what it showed.
    void answerNextQuestion(Answer answer)
    {
        seen = QuestionSeen();
        const int round = ++questionRound;
        QTimer::singleShot(0, this, [this, answer, round] { answerWhenShown(answer, round, 200); });
    }
    void answerWhenShown(Answer answer, int round, int triesLeft)
    {
        if (round != questionRound)
            return;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                QTimer::singleShot(10, this, [this, answer, round, triesLeft] {
                    answerWhenShown(answer, round, triesLeft - 1);
                });
            return;
        }
        seen.asked = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.standard = box->standardButtons();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        switch (answer) {
        case Answer::Accept:
        case Answer::CancelButton:
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == (answer == Answer::Accept ? QStringLiteral("Oui, continuer")
                                                           : QString::fromUtf8("Annuler l'enregistrement")))
                    QTest::mouseClick(b, Qt::LeftButton);
            }
            break;
        case Answer::Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case Answer::Close:
            box->close();
            break;
        }
    }

    void save(const QString& name)
    {
        QVERIFY2(selectSaveItem(*window, name), "the save combo box lacks its items");
        QTest::mouseClick(window->ui.pushButton_3, Qt::LeftButton);
    }

    // The console's last line is the given red line, after an empty one that ends what came
    // before (the manual text of start-up, or the last line).
    bool endsWithRedLine(const QString& line) const
    {
        return consoleTextInColour(*window, Red).endsWith(line + "\n") &&
               consoleText(*window).endsWith("\n" + line + "\n");
    }
    bool endsWithSaved() const { return endsWithRedLine(QString::fromUtf8(SavedMessage)); }

    // The data lines of the CSV file, split into fields.
    static QList<QStringList> csvRows()
    {
        QList<QStringList> rows;
        const QList<QByteArray> lines = readFile("data/tableau_valeurs.CSV").split('\n');
        for (int i = 1; i < lines.size(); ++i) {
            if (!lines[i].trimmed().isEmpty())
                rows << QString::fromLatin1(lines[i]).trimmed().split(QStringLiteral(" ; "));
        }
        return rows;
    }

  private slots:
    void init()
    {
        work = std::make_unique<WorkDir>();
        QVERIFY(work->isValid());
        QDir().mkdir("data");
    }

    void cleanup()
    {
        ++questionRound;
        window.reset();
        work.reset();
    }

    void textPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("solvent") << "0.JDX"
                                 << "data/0.TXT";
        QTest::newRow("empty cell") << "CUVE_VIDE.JDX"
                                    << "data/CUVE_VIDE.TXT";
        QTest::newRow("unknown") << "INCONNU.JDX"
                                 << "data/INCONNU.TXT";
        QTest::newRow("lower case kept") << "a.jdx"
                                         << "data/a.jdx";
    }
    void textPath()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(textPathForName(name), path);
        QCOMPARE(spectrumPathForName(name), "data/" + name);
    }

    void questionText()
    {
        QCOMPARE(overwriteQuestionText("10.JDX"),
                 QString::fromUtf8("Il existe déjà un spectre portant le nom de 10.JDX. \n Etes-vous sûr de "
                                   "vouloir enregistrer par dessus ce spectre ?"));
    }

    void fileContent()
    {
        QCOMPARE(spectrumFileContent("##TITLE=a\r\n1 2\r\n##END=\r\n"),
                 QByteArray("##TITLE=a\n1 2\n##END=\n\n"));
        QCOMPARE(spectrumFileContent("x\r\ry"), QByteArray("xy\n"));
        QCOMPARE(spectrumFileContent(QString::fromLatin1("\xe9")), QByteArray("\xe9\n"));
    }

    void atomicWrite()
    {
        QVERIFY(writeFileAtomically("new/dir/f.JDX", "one\n"));
        QCOMPARE(readFile("new/dir/f.JDX"), QByteArray("one\n"));
        QVERIFY(writeFileAtomically("new/dir/f.JDX", "two\n"));
        QCOMPARE(readFile("new/dir/f.JDX"), QByteArray("two\n"));
        QCOMPARE(QDir("new/dir").entryList(QDir::Files), QStringList{"f.JDX"});
        // A file named like the folder to create: nothing can be written.
        QVERIFY(writeFile("blocked", "x"));
        QVERIFY(!writeFileAtomically("blocked/f.JDX", "three\n"));
    }

    void nothingToSave_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("buffer");
        QTest::newRow("prompt item") << QString::fromUtf8("Choix du fichier à sauvegarder") << "##TITLE=x\n";
        QTest::newRow("empty buffer") << "10.JDX" << QString();
    }
    void nothingToSave()
    {
        QFETCH(QString, item);
        QFETCH(QString, buffer);
        writeFile("data/10.TXT", "4400;1\n"); // would ask the question if it got that far
        makeWindow();
        window->receptionBuffer = buffer;
        const QString console = consoleText(*window);
        const QString lastSaved = window->lastSavedName;
        answerNextQuestion(Answer::Accept);
        save(item);
        QTest::qWait(50);
        QVERIFY(!seen.asked);
        QCOMPARE(consoleText(*window), console);
        QCOMPARE(window->lastSavedName, lastSaved);
        QCOMPARE(QDir("data").entryList(QDir::Files).contains("10.JDX"), false);
    }

    void saveWithoutQuestion()
    {
        makeWindow();
        window->receptionBuffer = QStringLiteral("##TITLE=a\r\n1 2\r\n##END=\r\n");
        answerNextQuestion(Answer::CancelButton);
        save("B.JDX");
        QTest::qWait(50);
        QVERIFY(!seen.asked);
        QCOMPARE(readFile("data/B.JDX"), QByteArray("##TITLE=a\n1 2\n##END=\n\n"));
        QVERIFY(endsWithSaved());
        QCOMPARE(window->lastSavedName, QStringLiteral("B.JDX"));
        // The buffer is left as it was, ready to be saved under another name.
        QCOMPARE(window->receptionBuffer, QStringLiteral("##TITLE=a\r\n1 2\r\n##END=\r\n"));
    }

    // The question depends on the text file only: a lone .JDX is replaced without asking.
    void jdxWithoutTextFileReplaced()
    {
        writeFile("data/C.JDX", "old\n");
        makeWindow();
        window->receptionBuffer = QStringLiteral("##TITLE=new\n");
        answerNextQuestion(Answer::CancelButton);
        save("C.JDX");
        QTest::qWait(50);
        QVERIFY(!seen.asked);
        QCOMPARE(readFile("data/C.JDX"), QByteArray("##TITLE=new\n\n"));
    }

    void overwriteQuestion_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("accepted") << Answer::Accept << true;
        QTest::newRow("cancel button") << Answer::CancelButton << false;
        QTest::newRow("escape") << Answer::Escape << false;
        QTest::newRow("closed") << Answer::Close << false;
    }
    void overwriteQuestion()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, written);
        // Only the text file is there: the question is asked all the same.
        writeFile("data/D.TXT", "4400;1\n");
        makeWindow();
        window->lastSavedName = QStringLiteral("0.JDX");
        window->receptionBuffer = QStringLiteral("##TITLE=d\n##END=\n");
        answerNextQuestion(answer);
        save("D.JDX");
        QVERIFY(seen.asked);
        QCOMPARE(seen.title, QStringLiteral("Attention"));
        QCOMPARE(seen.text, overwriteQuestionText("D.JDX"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.buttons.size(), 2);
        QVERIFY(seen.buttons.contains("Oui, continuer"));
        QVERIFY(seen.buttons.contains(QString::fromUtf8("Annuler l'enregistrement")));
        QCOMPARE(seen.standard, QMessageBox::StandardButtons(QMessageBox::NoButton));

        if (written) {
            QCOMPARE(readFile("data/D.JDX"), QByteArray("##TITLE=d\n##END=\n\n"));
            QCOMPARE(window->lastSavedName, QStringLiteral("D.JDX"));
            QVERIFY(endsWithSaved());
        } else {
            QVERIFY(!QFile::exists("data/D.JDX"));
            QCOMPARE(readFile("data/D.TXT"), QByteArray("4400;1\n"));
            QCOMPARE(window->lastSavedName, QStringLiteral("0.JDX"));
            QVERIFY(endsWithRedLine(QString::fromUtf8(SaveCancelledMessage)));
            QVERIFY(!consoleText(*window).contains(QString::fromUtf8(SavedMessage)));
        }
    }

    void missingDataFolderCreated()
    {
        QVERIFY(QDir("data").removeRecursively());
        makeWindow();
        window->receptionBuffer = QStringLiteral("##TITLE=x\n##END=\n");
        save("A.JDX");
        QCOMPARE(readFile("data/A.JDX"), QByteArray("##TITLE=x\n##END=\n\n"));
        QVERIFY(endsWithSaved());
    }

    // A file that cannot be written is reported, and the spectrum already filed stays whole.
    void writeFailureKeepsOldSpectrum()
    {
        writeFile("data/20.JDX", "old spectrum\n");
        makeWindow();
        window->receptionBuffer = QStringLiteral("##TITLE=new\n##END=\n");
        QVERIFY(selectSaveItem(*window, "20.JDX"));
        QCOMPARE(::chmod(QFile::encodeName(work->path()).constData(), 0755), 0);
        QCOMPARE(::chmod("data", 0555), 0);
        {
            AsUnprivilegedUser nobody;
            QTest::mouseClick(window->ui.pushButton_3, Qt::LeftButton);
        }
        ::chmod("data", 0755);
        QCOMPARE(readFile("data/20.JDX"), QByteArray("old spectrum\n"));
        QCOMPARE(QDir("data").entryList(QDir::Files),
                 QStringList{"20.JDX"} + QDir("data").entryList({"*.CSV"}));
        QVERIFY2(endsWithRedLine(saveFailedMessage("data/20.JDX")), qPrintable(consoleText(*window)));
        QVERIFY(!consoleText(*window).contains(QString::fromUtf8(SavedMessage)));
    }

    // "INCONNU.JDX" lands on the unknown solution's files whatever their letter case.
    void unknownSolutionLetterCase()
    {
        writeFile("data/inconnu.JDX", demoJcamp("old unknown", 100));
        writeFile("data/inconnu.TXT", "4400;0.1\n");
        makeWindow();
        window->receptionBuffer = QString::fromLatin1(demoJcamp("unknown", 3000));
        answerNextQuestion(Answer::Accept);
        save("INCONNU.JDX");
        QVERIFY(seen.asked);
        QCOMPARE(seen.text, overwriteQuestionText("INCONNU.JDX"));
        QCOMPARE(readFile("data/inconnu.JDX"), demoJcamp("unknown", 3000) + "\n");
        QVERIFY(!QDir("data").entryList(QDir::Files).contains("INCONNU.JDX"));
        QCOMPARE(window->lastSavedName, QStringLiteral("INCONNU.JDX"));
        // The conversion read it back and the loader found its text file.
        const QStringList txt = QDir("data").entryList({"inconnu.txt"}, QDir::Files);
        QCOMPARE(txt.size(), 1);
        QCOMPARE(QString::fromLatin1(readFile("data/" + txt[0])).split('\n').first(),
                 QStringLiteral("4400;3"));
        const QModelIndex cell = window->valueModel->index(5, catalogueEntry(Unknown).column);
        QCOMPARE(cell.data().toDouble(), demoOrdinate(3000, 5));
    }

    // After a save the spectrum is in the table, the CSV file and, for the first six entries,
    // shown on the plot.
    void savedSpectrumEverywhere_data()
    {
        QTest::addColumn<int>("entry");
        for (const CatalogueEntry& e : catalogue()) {
            if (e.comboText)
                QTest::newRow(e.comboText) << int(e.id);
        }
    }
    void savedSpectrumEverywhere()
    {
        QFETCH(int, entry);
        const CatalogueEntry& e = catalogueEntry(SpectrumId(entry));
        makeWindow();
        const int base = 100 * (entry + 1);
        window->receptionBuffer = QString::fromLatin1(demoJcamp(e.comboText, base, "\r\n"));
        save(e.comboText);
        QVERIFY(endsWithSaved());

        for (int i : {0, 1, 987, 1975})
            QCOMPARE(window->valueModel->index(i, e.column).data().toDouble(), demoOrdinate(base, i));
        const QList<QStringList> rows = csvRows();
        QCOMPARE(rows.size(), 1976);
        QCOMPARE(rows[0][0], QStringLiteral("4400"));
        QCOMPARE(rows[0][1 + e.column].toDouble(), demoOrdinate(base, 0));
        QCOMPARE(rows[1975][1 + e.column].toDouble(), demoOrdinate(base, 1975));

        const bool shownBySave = entry <= Ref20;
        QCOMPARE(window->shownFlag(e.id), shownBySave ? 1 : 0);
        QwtPlotCurve* curve = window->plot.curveOf(e.id);
        QVERIFY(curve);
        QCOMPARE(curve->plot() != nullptr && curve->isVisible(), shownBySave);
        QCOMPARE(curve->sample(3).y(), demoOrdinate(base, 3));
    }

    // The whole road: the instrument streams a spectrum, the student saves it as "10.JDX".
    void wholeRoad()
    {
        PtyLink link;
        QVERIFY(link.isOpen());
        qputenv("KORVAL_IR_SERIAL_DEVICE", link.deviceName().toLocal8Bit());
        makeWindow();
        QTest::mouseClick(window->ui.pushButton_2, Qt::LeftButton);
        QVERIFY(window->serialPort.load());

        // Two seconds of the line at a time, each taken by read steps as the poll events come.
        const QByteArray text = demoJcamp("Solution 10 %", 1234, "\r\n");
        const int piece = 960 * 2;
        QVERIFY2(text.size() > 3 * piece, QByteArray::number(text.size()));
        for (int at = 0; at < text.size(); at += piece) {
            QVERIFY(link.send(text.mid(at, piece)));
            // The line hands the bytes over in its own time: wait until all sent so far are in.
            const qint64 sent = qMin(at + piece, text.size());
            QTRY_COMPARE(window->receptionBuffer.size() + window->serialPort.load()->bytesAvailable(), sent);
            while (window->serialPort.load()->bytesAvailable() > 0)
                pollOnce(*window);
        }
        qunsetenv("KORVAL_IR_SERIAL_DEVICE");
        QCOMPARE(window->waitingForData.load(), 0);
        QCOMPARE(window->receptionBuffer, QString::fromLatin1(text));
        QString shown = QString::fromLatin1(text + "\n");
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(consoleTextInColour(*window, Blue), shown);

        save("10.JDX");
        QVERIFY(endsWithSaved());
        QByteArray expected = text;
        expected.replace("\r", "");
        QCOMPARE(readFile("data/10.JDX"), expected + "\n");

        // The text file, the CSV column and the curve hold every point of the spectrum.
        const QList<QByteArray> lines = readFile("data/10.TXT").split('\n');
        QCOMPARE(lines.size(), PointCount + 1);
        const QList<QStringList> rows = csvRows();
        QCOMPARE(rows.size(), PointCount);
        QCOMPARE(window->shownFlag(Ref10), 1);
        QwtPlotCurve* curve = window->plot.curveOf(Ref10);
        QVERIFY(curve->plot() != nullptr && curve->isVisible());
        QVERIFY(window->plot.isVisible());
        QCOMPARE(int(curve->dataSize()), PointCount);
        for (int i = 0; i < PointCount; ++i) {
            const double y = demoOrdinate(1234, i);
            QCOMPARE(lines[i], QByteArray::number(wavenumberOfPoint(i)) + ";" + QByteArray::number(y));
            QCOMPARE(rows[i][0].toInt(), wavenumberOfPoint(i));
            QCOMPARE(rows[i][1 + catalogueEntry(Ref10).column].toDouble(), y);
            QCOMPARE(curve->sample(i), QPointF(wavenumberOfPoint(i), y));
        }
    }
};

QTEST_MAIN(TestSave)
#include "tst_save.moc"
