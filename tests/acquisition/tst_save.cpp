// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a received spectrum: the file written, the old one kept aside, the overwrite question
// answered in its real message box, what is refused, what a full disk or a link does, and what
// the conversion, the load and the plot make of the saved file.

#include "acquisition/savefile.h"
#include "fixture.h"
#include "modaldialog.h"
#include "shell/velmont.h"
#include "smalldisk.h"
#include "textfile.h"
#include "tools/ptylink/ptylink.h"
#include "velmontseam.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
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
    QString details; // the informative text below the question
    QString defaultButton;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons standard;
};

enum class Answer { Accept, CancelButton, Enter, Escape, Close };

// A received spectrum as the instrument sends it, and the file a save makes of it.
QString received(const QString& title, int base)
{
    return QString::fromLatin1(demoJcamp(title, base, "\r\n"));
}
QByteArray savedFile(const QString& title, int base)
{
    return demoJcamp(title, base) + "\n";
}

// Where data line k of a received text begins (0 is the first line after the XYDATA label).
int dataLineStart(const QString& text, int k)
{
    int at = text.indexOf("\n", text.indexOf("##XYDATA=")) + 1;
    for (int i = 0; i < k; ++i)
        at = text.indexOf("\n", at) + 1;
    return at;
}

// The entries of a folder, hidden ones and links included, in name order.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// What is wrong with the layout of the question's box, once shown: each of its two texts must lie
// in a visible label inside the box, large enough for all its lines as it wraps them, with no word
// wider than the label (a word that cannot break would be cut off), and the two labels must not
// overlap. An empty list when all is well.
QStringList questionLayoutFaults(QMessageBox* box)
{
    QStringList faults;
    QList<QLabel*> labels;
    for (const QString& text : {box->text(), box->informativeText()}) {
        QLabel* found = nullptr;
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text() == text)
                found = label;
        if (!found) {
            faults << "no label shows " + text;
            continue;
        }
        labels << found;
        const QRect g = found->geometry();
        const QString name = labels.size() == 1 ? "text" : "informative text";
        if (!found->isVisible())
            faults << name + " not shown";
        if (!box->rect().contains(g))
            faults << QString("%1 at %2,%3 %4x%5 outside the box %6x%7")
                          .arg(name)
                          .arg(g.x())
                          .arg(g.y())
                          .arg(g.width())
                          .arg(g.height())
                          .arg(box->width())
                          .arg(box->height());
        // Wrapped, its lines at its width; or each paragraph on one line, as wide as the label.
        const QSize needed =
            found->wordWrap() ? QSize(0, found->heightForWidth(g.width())) : found->sizeHint();
        if (g.width() < needed.width() || g.height() < needed.height())
            faults << QString("%1 is %2x%3 for %4x%5")
                          .arg(name)
                          .arg(g.width())
                          .arg(g.height())
                          .arg(needed.width())
                          .arg(needed.height());
        const QFontMetrics metrics(found->font());
        for (const QString& word : text.split(QRegularExpression("[\\s\\x{200B}]+"), Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > found->contentsRect().width())
                faults
                    << QString("%1: \"%2\" wider than %3").arg(name, word).arg(found->contentsRect().width());
    }
    if (labels.size() == 2 && labels[0]->geometry().intersects(labels[1]->geometry()))
        faults << "the two texts overlap";
    return faults;
}

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestSave : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<WorkDir> work;
    std::unique_ptr<VelMont> window;
    QuestionSeen seen;
    // Owns the answerer still waiting for a question: replaced, it gives up.
    std::unique_ptr<QObject> answerer;

    void makeWindow()
    {
        window = std::make_unique<VelMont>();
        seam(*window).stopPollThread();
    }

    // Answers the next modal message box the way given, noting what it showed.
    void answerNextQuestion(Answer answer)
    {
        seen = QuestionSeen();
        answerer = std::make_unique<QObject>();
        whenModal<QMessageBox>([this, answer](QMessageBox* box) { noteAndAnswer(box, answer); },
                               answerer.get());
    }
    void noteAndAnswer(QMessageBox* box, Answer answer)
    {
        seen.asked = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.details = box->informativeText();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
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
        case Answer::Enter:
            QTest::keyClick(box, Qt::Key_Return);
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
        QTest::mouseClick(seam(*window).ui().pushButton_3, Qt::LeftButton);
    }

    // The console's last line is the given red line, after an empty one that ends what came
    // before (the manual text of start-up, or the last line).
    bool endsWithRedLine(const QString& line) const
    {
        return consoleTextInColour(*window, Red).endsWith(line + "\n") &&
               consoleText(*window).endsWith("\n" + line + "\n");
    }
    bool endsWithSaved() const { return endsWithRedLine(QString::fromUtf8(SavedMessage)); }
    bool neverSaidSaved() const { return !consoleText(*window).contains(QString::fromUtf8(SavedMessage)); }

    // The data lines of the CSV file, split into fields.
    static QList<QStringList> csvRows()
    {
        QList<QStringList> rows;
        const QList<QByteArray> lines = textFile("data/tableau_valeurs.CSV").split('\n');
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
        answerer.reset();
        window.reset();
        work.reset();
    }

    // With the prompt item chosen the button does nothing; with nothing received since the start
    // button it says so. Neither asks, writes or changes the name saved last.
    void nothingToSave_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("said");
        QTest::newRow("prompt item") << QString::fromUtf8("Choix du fichier à sauvegarder") << "##TITLE=x\n"
                                     << QString();
        QTest::newRow("empty buffer")
            << "10.JDX" << QString()
            << QString::fromUtf8(
                   "\nRien à enregistrer : aucun spectre n'a été reçu depuis le dernier Démarrage\n");
    }
    void nothingToSave()
    {
        QFETCH(QString, item);
        QFETCH(QString, buffer);
        QFETCH(QString, said);
        writeTextFile("data/10.TXT", "4400;1\n"); // would ask the question if it got that far
        makeWindow();
        receiveText(*window, buffer);
        const QString console = consoleText(*window);
        const QString lastSaved = seam(*window).lastSavedName();
        answerNextQuestion(Answer::Accept);
        save(item);
        QVERIFY(!seen.asked);
        QCOMPARE(consoleText(*window), console + said);
        if (!said.isEmpty())
            QVERIFY(endsWithRedLine(said.trimmed()));
        QCOMPARE(seam(*window).lastSavedName(), lastSaved);
        QCOMPARE(QDir("data").entryList(QDir::Files).contains("10.JDX"), false);
    }

    // A cut or garbled transmission is not filed: no question, no file touched, and the student
    // is told to send it again.
    void refusedReception_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("message");
        const QString incomplete = QString::fromUtf8(IncompleteReceptionMessage);
        const QString notJcamp = QString::fromUtf8(NotJcampReceptionMessage);
        const QString whole = received("Solution 10 %", 700);
        QTest::newRow("cut in its data") << whole.left(whole.size() / 2) << incomplete;
        QTest::newRow("cut in its end label") << whole.left(whole.indexOf("##END=") + 5) << incomplete;
        QTest::newRow("end label in lower case") << QString(whole).replace("##END=", "##end=") << incomplete;
        QTest::newRow("no title first") << "garbage\r\n" + whole << notJcamp;
        QTest::newRow("no data block") << "##TITLE=a\r\n1 2\r\n##END=\r\n" << notJcamp;
        QTest::newRow("only the end label") << "##END=\r\n" << notJcamp;
        // Texts that lost something in the middle but end properly. Data line k is line 13 + k of
        // the text; each holds 10 points.
        const QString altered =
            QString::fromUtf8("Échec de l'enregistrement : la transmission est altérée (%1)");
        const auto at = [&whole](int k) { return dataLineStart(whole, k); };
        QTest::newRow("three lines lost") << whole.left(at(100)) + whole.mid(at(103))
                                          << altered.arg("1946 points reçus pour NPOINTS = 1976");
        QTest::newRow("cut after 29 data lines, then the end label")
            << whole.left(at(29)) + "##END=\r\n"
            << altered.arg("291 points reçus pour NPOINTS = 1976");
        // The 500 bytes took the end of line 60 and about 13 lines after it.
        QTest::newRow("500 bytes lost from the middle of a line")
            << whole.left(at(60) + 7) + whole.mid(at(60) + 507)
            << altered.arg("1840 points reçus pour NPOINTS = 1976");
        QString x = whole;
        x.replace(at(50), 4, "3420"); // the line of 3400 cm-1
        QTest::newRow("an abscissa garbled")
            << x << altered.arg(QString::fromUtf8("contrôle de la ligne 63 en échec"));
        QString y = whole;
        const int sqz = at(50) + 4; // the line's first ordinate, a SQZ letter and its digits
        y[sqz] = QChar(y[sqz].unicode() + 1);
        QTest::newRow("an ordinate garbled")
            << y << altered.arg(QString::fromUtf8("contrôle de la ligne 62 en échec"));
    }
    void refusedReception()
    {
        QFETCH(QString, buffer);
        QFETCH(QString, message);
        writeTextFile("data/10.JDX", demoJcamp("old 10 %", 100));
        makeWindow(); // converts it: data/10.TXT exists, so the question would come
        QVERIFY(QFile::exists("data/10.TXT"));
        const QStringList files = entriesOf("data");
        const QByteArray text = textFile("data/10.TXT");
        seam(*window).lastSavedName() = QStringLiteral("0.JDX");
        receiveText(*window, buffer);
        answerNextQuestion(Answer::Accept);
        save("10.JDX");
        QVERIFY(!seen.asked);
        const QString lines = message + "\n" + QString::fromUtf8(RetransmitMessage) + "\n";
        QCOMPARE(consoleTextInColour(*window, Red), lines);
        QVERIFY(consoleText(*window).endsWith("\n" + lines));
        QVERIFY(neverSaidSaved());
        QCOMPARE(textFile("data/10.JDX"), demoJcamp("old 10 %", 100));
        QCOMPARE(textFile("data/10.TXT"), text);
        QCOMPARE(entriesOf("data"), files);
        QCOMPARE(seam(*window).lastSavedName(), QStringLiteral("0.JDX"));
        QCOMPARE(window->reception().receptionBuffer(), buffer);
    }

    void saveWithoutQuestion()
    {
        makeWindow();
        receiveText(*window, received("b", 300));
        answerNextQuestion(Answer::CancelButton);
        save("B.JDX");
        QVERIFY(!seen.asked);
        QCOMPARE(textFile("data/B.JDX"), savedFile("b", 300));
        QVERIFY(endsWithSaved());
        QCOMPARE(seam(*window).lastSavedName(), QStringLiteral("B.JDX"));
        QVERIFY(!QFileInfo::exists("data/anciens")); // nothing was replaced
        // The buffer is left as it was, ready to be saved under another name.
        QCOMPARE(window->reception().receptionBuffer(), received("b", 300));
    }

    // What goes wrong after the spectrum is written (here the CSV file, whose name a folder
    // holds) is said after the success line, never before it.
    void laterFailureComesAfterTheSuccessLine()
    {
        QVERIFY(QDir().mkpath("data/tableau_valeurs.CSV"));
        makeWindow();
        receiveText(*window, received("b", 300));
        save("B.JDX");
        QCOMPARE(textFile("data/B.JDX"), savedFile("b", 300));
        QVERIFY2(consoleText(*window).endsWith(
                     QString::fromUtf8("\nDonnees sauvegardees\n\nÉchec de l'écriture de "
                                       "data/tableau_valeurs.CSV : c'est un dossier\n")),
                 qPrintable(consoleText(*window).right(300)));
    }

    // A save whose text file cannot be written leaves the old text file on show under the new
    // spectrum's name: the console says so after the conversion's failure.
    void oldValuesOnShowAreSaidToBeOld()
    {
        SmallDisk disk("data", "1m");
        if (!disk.valid())
            QSKIP("a real full disk needs root, to mount a small tmpfs as data/");
        writeTextFile("data/20.JDX", demoJcamp("old 20 %", 100));
        makeWindow();
        const QByteArray oldText = textFile("data/20.TXT");
        QVERIFY(oldText.size() > 16 * 1024);
        receiveText(*window, received("new 20 %", 900));
        // Room for the new spectrum, not for its text file as well.
        disk.fill();
        QFile filler("data/.filler");
        QVERIFY(filler.resize(filler.size() - savedFile("new 20 %", 900).size() - 8 * 1024));
        answerNextQuestion(Answer::Accept);
        save("20.JDX");
        QCOMPARE(textFile("data/20.JDX"), savedFile("new 20 %", 900));
        QCOMPARE(textFile("data/20.TXT"), oldText);
        const QString console = consoleText(*window);
        const QString saved = QString::fromUtf8("\nDonnees sauvegardees\n");
        const QString failed = QString::fromUtf8(
            "\nErreur enregistrement de 20.TXT\nMerci de refaire l enregistrement du spectre sur "
            "l'ordinateur\nimpossible d'écrire data/20.TXT : disque plein\n"
            "Les valeurs affichées pour 20.JDX sont celles de l'ancien spectre\n");
        QVERIFY2(console.contains(saved + failed), qPrintable(console.right(600)));
        // What is on show is indeed the old spectrum.
        const QStandardItemModel* model = seam(*window).valueModel();
        QCOMPARE(model->data(model->index(7, catalogueEntry(Ref20).column)).toDouble(), demoOrdinate(100, 7));
    }

    // The question depends on the text file only: a lone .JDX is replaced without asking, and
    // kept all the same.
    void jdxWithoutTextFileReplaced()
    {
        writeTextFile("data/C.JDX", "old\n");
        makeWindow();
        receiveText(*window, received("new", 500));
        answerNextQuestion(Answer::CancelButton);
        save("C.JDX");
        QVERIFY(!seen.asked);
        QCOMPARE(textFile("data/C.JDX"), savedFile("new", 500));
        const QStringList kept = entriesOf("data/anciens");
        QCOMPARE(kept.size(), 1);
        QVERIFY2(QRegularExpression("^C-\\d{8}-\\d{6}\\.JDX$").match(kept[0]).hasMatch(),
                 qPrintable(kept[0]));
        QCOMPARE(textFile("data/anciens/" + kept[0]), QByteArray("old\n"));
    }

    // The question's two texts wrap inside the box, each label as high as its wrapped lines, one
    // under the other, whatever the titles: words, an unbroken run, or longer than the box shows.
    void questionTextsWrapApart_data()
    {
        QTest::addColumn<QString>("oldTitle");
        QTest::addColumn<QString>("newTitle");
        QTest::newRow("short") << "10%"
                               << "10% bis";
        const QString words = QStringLiteral("Solution 10% de CHCl3 dans CCl4, cuve de 0,1 mm, ");
        QTest::newRow("long words") << words.repeated(2) << words.repeated(3);
        QTest::newRow("wide unbroken") << QString(200, QLatin1Char('W')) << QString(200, QLatin1Char('M'));
        QTest::newRow("mixed") << "A" + QString(60, QLatin1Char('-')) + " B"
                               << words + QString(90, QLatin1Char('W'));
    }
    void questionTextsWrapApart()
    {
        QFETCH(QString, oldTitle);
        QFETCH(QString, newTitle);
        writeTextFile("data/10.JDX", demoJcamp(oldTitle, 100));
        writeTextFile("data/10.TXT", "4400;0.1\n");
        makeWindow();
        receiveText(*window, received(newTitle, 200));
        QStringList faults;
        QString details;
        answerer = std::make_unique<QObject>();
        whenModal<QMessageBox>(
            [&](QMessageBox* box) {
                faults = questionLayoutFaults(box);
                if (box->width() > box->screen()->availableGeometry().width())
                    faults << "the box is wider than the screen";
                details = box->informativeText();
                box->reject();
            },
            answerer.get());
        save("10.JDX");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        // The breaks allowed in long runs are invisible: the words read as they were written.
        details.remove(QChar(0x200B));
        QVERIFY2(details.contains(QString::fromUtf8("« ") + oldTitle.left(80)), qPrintable(details));
        QVERIFY2(details.contains(QString::fromUtf8("reçu « ") + newTitle.left(80)), qPrintable(details));
    }

    void overwriteQuestion_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("accepted") << Answer::Accept << true;
        QTest::newRow("cancel button") << Answer::CancelButton << false;
        QTest::newRow("enter") << Answer::Enter << false;
        QTest::newRow("escape") << Answer::Escape << false;
        QTest::newRow("closed") << Answer::Close << false;
    }
    void overwriteQuestion()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, written);
        // Only the text file is there: the question is asked all the same.
        writeTextFile("data/D.TXT", "4400;1\n");
        makeWindow();
        seam(*window).lastSavedName() = QStringLiteral("0.JDX");
        receiveText(*window, received("d", 400));
        answerNextQuestion(answer);
        save("D.JDX");
        QVERIFY(seen.asked);
        QCOMPARE(seen.title, QStringLiteral("Attention"));
        QCOMPARE(seen.text, overwriteQuestionText("D.JDX"));
        QCOMPARE(seen.defaultButton, QString::fromUtf8("Annuler l'enregistrement"));
        QCOMPARE(seen.details,
                 QString::fromUtf8("Le fichier data/D.JDX est absent : seul le spectre converti "
                                   "data/D.TXT existe. Il sera remplacé par la conversion du "
                                   "spectre reçu « d »."));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.buttons.size(), 2);
        QVERIFY(seen.buttons.contains("Oui, continuer"));
        QVERIFY(seen.buttons.contains(QString::fromUtf8("Annuler l'enregistrement")));
        QCOMPARE(seen.standard, QMessageBox::StandardButtons(QMessageBox::NoButton));

        if (written) {
            QCOMPARE(textFile("data/D.JDX"), savedFile("d", 400));
            QCOMPARE(seam(*window).lastSavedName(), QStringLiteral("D.JDX"));
            QVERIFY(endsWithSaved());
        } else {
            QVERIFY(!QFile::exists("data/D.JDX"));
            QCOMPARE(textFile("data/D.TXT"), QByteArray("4400;1\n"));
            QCOMPARE(seam(*window).lastSavedName(), QStringLiteral("0.JDX"));
            QVERIFY(endsWithRedLine(QString::fromUtf8(SaveCancelledMessage)));
            QVERIFY(neverSaidSaved());
        }
    }

    // The question reads the title and the date of the file on disk and the title received;
    // Enter cancels, "Oui, continuer" replaces and keeps the old file.
    void questionAboutStoredSpectrum()
    {
        writeTextFile("data/10.JDX", demoJcamp("Ancien 10 %", 100));
        {
            QFile file("data/10.JDX");
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 20), QTime(16, 45)),
                                     QFileDevice::FileModificationTime));
        }
        makeWindow();
        receiveText(*window, received("Nouveau 10 %", 200));
        const QString details =
            QString::fromUtf8("Le spectre « Ancien 10 % » (fichier data/10.JDX, modifié le "
                              "20/12/2026 à 16:45) sera remplacé par le spectre reçu "
                              "« Nouveau 10 % ».\nL'ancien fichier sera gardé dans "
                              "data/anciens/.");
        answerNextQuestion(Answer::Enter);
        save("10.JDX");
        QVERIFY(seen.asked);
        QCOMPARE(seen.details, details);
        QCOMPARE(textFile("data/10.JDX"), demoJcamp("Ancien 10 %", 100));
        QVERIFY(!QFileInfo::exists("data/anciens"));
        QVERIFY(endsWithRedLine(QString::fromUtf8(SaveCancelledMessage)));

        answerNextQuestion(Answer::Accept);
        save("10.JDX");
        QCOMPARE(seen.details, details);
        QCOMPARE(textFile("data/10.JDX"), savedFile("Nouveau 10 %", 200));
        const QStringList kept = entriesOf("data/anciens");
        QCOMPARE(kept.size(), 1);
        QCOMPARE(textFile("data/anciens/" + kept[0]), demoJcamp("Ancien 10 %", 100));
        QVERIFY(endsWithSaved());
    }

    // Every replaced version stays in data/anciens/, however quickly the saves follow.
    void replacedSpectraKept()
    {
        makeWindow();
        const QStringList titles{"premier", "second", "troisième"};
        for (int i = 0; i < titles.size(); ++i) {
            receiveText(*window, received(titles[i], 100 * i));
            answerNextQuestion(Answer::Accept);
            save("A.JDX");
            QCOMPARE(seen.asked, i > 0); // the first save made A.TXT
            QVERIFY(endsWithSaved());
        }
        QCOMPARE(textFile("data/A.JDX"), savedFile(titles[2], 200));
        QList<QByteArray> kept;
        for (const QString& name : entriesOf("data/anciens")) {
            QVERIFY2(QRegularExpression("^A-\\d{8}-\\d{6}(-\\d+)?\\.JDX$").match(name).hasMatch(),
                     qPrintable(name));
            kept << textFile("data/anciens/" + name);
        }
        std::sort(kept.begin(), kept.end());
        QList<QByteArray> expected{savedFile(titles[0], 0), savedFile(titles[1], 100)};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(kept, expected);
    }

    void missingDataFolderCreated()
    {
        QVERIFY(QDir("data").removeRecursively());
        makeWindow();
        receiveText(*window, received("x", 0));
        save("A.JDX");
        QCOMPARE(textFile("data/A.JDX"), savedFile("x", 0));
        QVERIFY(endsWithSaved());
    }

    // A file that cannot be written is reported, and the spectrum already filed stays whole.
    void writeFailureKeepsOldSpectrum()
    {
        writeTextFile("data/20.JDX", "old spectrum\n");
        makeWindow();
        receiveText(*window, received("new", 0));
        QVERIFY(selectSaveItem(*window, "20.JDX"));
        QCOMPARE(::chmod(QFile::encodeName(work->path()).constData(), 0755), 0);
        QCOMPARE(::chmod("data", 0555), 0);
        {
            AsUnprivilegedUser nobody;
            QTest::mouseClick(seam(*window).ui().pushButton_3, Qt::LeftButton);
        }
        ::chmod("data", 0755);
        QCOMPARE(textFile("data/20.JDX"), QByteArray("old spectrum\n"));
        QCOMPARE(QDir("data").entryList(QDir::Files),
                 QStringList{"20.JDX"} + QDir("data").entryList({"*.CSV"}));
        QVERIFY2(
            endsWithRedLine(QString::fromUtf8("Échec de l'enregistrement : impossible d'écrire le fichier "
                                              "data/20.JDX : accès refusé")),
            qPrintable(consoleText(*window)));
        QVERIFY(neverSaidSaved());
    }

    // A full disk: the old spectrum stays whole and the reason is given. Once there is room
    // again the same save goes through.
    void fullDiskKeepsOldSpectrum()
    {
        SmallDisk disk("data", "1m");
        if (!disk.valid())
            QSKIP("a real full disk needs root, to mount a small tmpfs as data/");
        writeTextFile("data/20.JDX", demoJcamp("old 20 %", 100));
        makeWindow();
        receiveText(*window, received("new 20 %", 900));
        disk.fill();
        answerNextQuestion(Answer::Accept);
        save("20.JDX");
        QVERIFY(seen.asked);
        QVERIFY2(
            endsWithRedLine(QString::fromUtf8("Échec de l'enregistrement : impossible d'écrire le fichier "
                                              "data/20.JDX : disque plein")),
            qPrintable(consoleText(*window)));
        QVERIFY(neverSaidSaved());
        QCOMPARE(textFile("data/20.JDX"), demoJcamp("old 20 %", 100));
        QVERIFY(!QFileInfo::exists("data/anciens"));

        disk.empty();
        answerNextQuestion(Answer::Accept);
        save("20.JDX");
        QVERIFY2(endsWithSaved(), qPrintable(consoleText(*window).right(600)));
        QVERIFY(!consoleText(*window).contains(QStringLiteral("CSV")));
        QCOMPARE(textFile("data/20.JDX"), savedFile("new 20 %", 900));
        QCOMPARE(entriesOf("data/anciens").size(), 1);
    }

    // When the old file cannot be set aside nothing is replaced, and nothing is left behind.
    void oldFileCannotBeKept_data()
    {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file named anciens")
            << false << QString::fromUtf8("un fichier de ce nom existe déjà");
        QTest::newRow("read-only folder") << true << QString::fromUtf8("accès refusé");
    }
    void oldFileCannotBeKept()
    {
        QFETCH(bool, folderReadOnly);
        QFETCH(QString, reason);
        writeTextFile("data/B.JDX", "old spectrum\n");
        // Rights apply to the user the save runs as; data/ itself is open to it.
        QCOMPARE(::chmod(QFile::encodeName(work->path()).constData(), 0755), 0);
        QCOMPARE(::chmod("data", 0777), 0);
        if (folderReadOnly) {
            QVERIFY(QDir().mkdir("data/anciens"));
            QCOMPARE(::chmod("data/anciens", 0555), 0);
        } else {
            writeTextFile("data/anciens", "not a folder\n");
        }
        makeWindow();
        const QStringList files = entriesOf("data");
        receiveText(*window, received("b", 0));
        QVERIFY(selectSaveItem(*window, "B.JDX"));
        {
            AsUnprivilegedUser nobody;
            QTest::mouseClick(seam(*window).ui().pushButton_3, Qt::LeftButton);
        }
        ::chmod("data/anciens", 0755);
        QVERIFY2(
            endsWithRedLine(QString::fromUtf8("Échec de l'enregistrement : impossible de mettre l'ancien "
                                              "fichier data/B.JDX de côté dans data/anciens/ : ") +
                            reason),
            qPrintable(consoleText(*window).right(300)));
        QVERIFY(neverSaidSaved());
        QCOMPARE(textFile("data/B.JDX"), QByteArray("old spectrum\n"));
        QCOMPARE(entriesOf("data"), files);
        if (folderReadOnly)
            QVERIFY(entriesOf("data/anciens").isEmpty());
    }

    // A link planted at the spectrum's path is replaced by the new file, never written through,
    // and kept as a link.
    void linkAtSpectrumPath_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("to a file") << "outside.JDX";
        QTest::newRow("dangling") << "nowhere.JDX";
    }
    void linkAtSpectrumPath()
    {
        QFETCH(QString, target);
        writeTextFile("outside.JDX", "outside\n");
        const QString pointed = work->filePath(target);
        QVERIFY(QFile::link(pointed, "data/10.JDX"));
        makeWindow();
        receiveText(*window, received("10 %", 0));
        answerNextQuestion(Answer::Accept);
        save("10.JDX");
        QVERIFY(endsWithSaved());
        QCOMPARE(textFile("outside.JDX"), QByteArray("outside\n"));
        QVERIFY(!QFileInfo::exists("nowhere.JDX"));
        const QFileInfo saved("data/10.JDX");
        QVERIFY(!saved.isSymbolicLink());
        QVERIFY(saved.isFile());
        QCOMPARE(textFile("data/10.JDX"), savedFile("10 %", 0));
        const QStringList kept = entriesOf("data/anciens");
        QCOMPARE(kept.size(), 1);
        const QFileInfo backup("data/anciens/" + kept[0]);
        QVERIFY(backup.isSymbolicLink());
        QCOMPARE(backup.symLinkTarget(), pointed);
    }

    // "INCONNU.JDX" lands on the unknown solution's files whatever their letter case.
    void unknownSolutionLetterCase()
    {
        writeTextFile("data/inconnu.JDX", demoJcamp("old unknown", 100));
        writeTextFile("data/inconnu.TXT", "4400;0.1\n");
        makeWindow();
        receiveText(*window, QString::fromLatin1(demoJcamp("unknown", 3000)));
        answerNextQuestion(Answer::Accept);
        save("INCONNU.JDX");
        QVERIFY(seen.asked);
        QCOMPARE(seen.text, overwriteQuestionText("INCONNU.JDX"));
        QVERIFY2(seen.details.contains(
                     QString::fromUtf8("« old unknown » (fichier data/inconnu.JDX, modifié le ")),
                 qPrintable(seen.details));
        QCOMPARE(textFile("data/inconnu.JDX"), demoJcamp("unknown", 3000) + "\n");
        QVERIFY(!QDir("data").entryList(QDir::Files).contains("INCONNU.JDX"));
        const QStringList kept = entriesOf("data/anciens");
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept[0].startsWith("inconnu-"), qPrintable(kept[0]));
        QCOMPARE(textFile("data/anciens/" + kept[0]), demoJcamp("old unknown", 100));
        QCOMPARE(seam(*window).lastSavedName(), QStringLiteral("INCONNU.JDX"));
        // The conversion read it back and the loader found its text file.
        const QStringList txt = QDir("data").entryList({"inconnu.txt"}, QDir::Files);
        QCOMPARE(txt.size(), 1);
        QCOMPARE(QString::fromLatin1(textFile("data/" + txt[0])).split('\n').first(),
                 QStringLiteral("4400;3"));
        const QModelIndex cell = seam(*window).valueModel()->index(5, catalogueEntry(Unknown).column);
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
        receiveText(*window, QString::fromLatin1(demoJcamp(e.comboText, base, "\r\n")));
        save(e.comboText);
        QVERIFY(endsWithSaved());

        for (int i : {0, 1, 987, 1975})
            QCOMPARE(seam(*window).valueModel()->index(i, e.column).data().toDouble(), demoOrdinate(base, i));
        const QList<QStringList> rows = csvRows();
        QCOMPARE(rows.size(), 1976);
        QCOMPARE(rows[0][0], QStringLiteral("4400"));
        QCOMPARE(rows[0][1 + e.column].toDouble(), demoOrdinate(base, 0));
        QCOMPARE(rows[1975][1 + e.column].toDouble(), demoOrdinate(base, 1975));

        const bool shownBySave = entry <= Ref20;
        QCOMPARE(window->shownFlag(e.id), shownBySave ? 1 : 0);
        QwtPlotCurve* curve = seam(*window).plot().curveOf(e.id);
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
        QTest::mouseClick(seam(*window).ui().pushButton_2, Qt::LeftButton);
        QVERIFY(seam(*window).serialPort().load());

        // Two seconds of the line at a time, each taken by read steps as the poll events come.
        const QByteArray text = demoJcamp("Solution 10 %", 1234, "\r\n");
        const int piece = 960 * 2;
        QVERIFY2(text.size() > 3 * piece, QByteArray::number(text.size()));
        for (int at = 0; at < text.size(); at += piece) {
            QVERIFY(link.send(text.mid(at, piece)));
            // The line hands the bytes over in its own time: wait until all sent so far are in.
            const qint64 sent = qMin(at + piece, text.size());
            QTRY_COMPARE(window->reception().receptionBuffer().size() +
                             seam(*window).serialPort().load()->bytesAvailable(),
                         sent);
            while (seam(*window).serialPort().load()->bytesAvailable() > 0)
                pollOnce(*window);
        }
        qunsetenv("KORVAL_IR_SERIAL_DEVICE");
        QVERIFY(!window->reception().waitingForData());
        QCOMPARE(window->reception().receptionBuffer(), QString::fromLatin1(text));
        QString shown = QString::fromLatin1(text + "\n");
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(consoleTextInColour(*window, Blue), shown);

        save("10.JDX");
        QVERIFY(endsWithSaved());
        QByteArray expected = text;
        expected.replace("\r", "");
        QCOMPARE(textFile("data/10.JDX"), expected + "\n");

        // The text file, the CSV column and the curve hold every point of the spectrum.
        const QList<QByteArray> lines = textFile("data/10.TXT").split('\n');
        QCOMPARE(lines.size(), PointCount + 1);
        const QList<QStringList> rows = csvRows();
        QCOMPARE(rows.size(), PointCount);
        QCOMPARE(window->shownFlag(Ref10), 1);
        QwtPlotCurve* curve = seam(*window).plot().curveOf(Ref10);
        QVERIFY(curve->plot() != nullptr && curve->isVisible());
        QVERIFY(seam(*window).plot().isVisible());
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
