// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum plot as a picture: Ctrl+S saves it through the file dialog, Ctrl+C copies it.
#include "displayfixture.h"
#include "textfile.h"
#include "velmontseam.h"

#include "display/plotexport.h"
#include "plotpicture.h"
#include "shell/qttranslations.h"
#include "tooltip.h"

#include <QClipboard>
#include <qwt_abstract_legend.h>
#include <qwt_scale_widget.h>
#include <qwt_text_label.h>

// Tests the picture export from the key press down to the written file or the clipboard. Some
// tests call pictureFileName, pictureFormatOf and savePlotPicture directly; the others prepare a
// window, hand whenModal an answer for the coming dialog, press the key in the plot window, and
// then check what was captured and what lies in the folder. Each run has a WorkDir of its own, so
// a check of the folder's file list sees that run's files alone.
class ExportTest : public QObject
{
    Q_OBJECT

  private slots:
    // The dialog speaks French as in the program, which installs Qt's French texts in main().
    void initTestCase() { QVERIFY(installQtFrenchTranslations(*QCoreApplication::instance())); }
    void init()
    {
        folder.reset(new WorkDir);
        QVERIFY(folder->isValid());
    }
    // Emptied here because reset(new WorkDir) in init() builds the new folder before it destroys
    // the old one; this way two of them never exist at once.
    void cleanup() { folder.reset(); }

    void proposedFileName_data();
    void proposedFileName();
    void formatOfFileName_data();
    void formatOfFileName();
    void saveThroughShortcut_data() { addPictureFormatRows(); }
    void saveThroughShortcut();
    void savedPdfHasThePlotsText();
    void theSamePictureLeavesTheFileAsItIs();
    void replacingAFileIsAsked();
    void failedSaveIsReported();
    void copyThroughShortcut();
    void shortcutsNamedInTooltip();

  private:
    // A window whose plot shows the solvent, so that its title is "Sol CCL4".
    void prepare(VelMont& w)
    {
        loadInto(w, 0.0, 1.2, bandOn(Solvent, 3018, 1.0));
        // The click shows the curve and so gives the plot its title, from which the save dialog
        // takes the proposed name "Sol CCL4.png".
        buttonOf(w, Solvent)->click();
        // A failure here leaves prepare() but not the calling test, which goes on with the failure
        // recorded.
        QCOMPARE(seam(w).plot().title().text(), QStringLiteral("Sol CCL4"));
    }
    // Null between tests. While it exists, a relative file name lands in it, as
    // failedSaveIsReported() shows with "data".
    std::unique_ptr<WorkDir> folder;
};

void ExportTest::proposedFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain title") << "Sol CCL4 + Sol A-CCL4"
                                 << "Sol CCL4 + Sol A-CCL4.png";
    QTest::newRow("accents kept") << "Absorption en fonction de la concentration"
                                  << "Absorption en fonction de la concentration.png";
    // Without a title a fixed name stands in, so the dialog does not propose a bare ".png".
    QTest::newRow("no title yet") << ""
                                  << "graphique.png";
    // Spaces and line breaks alone count as no title.
    QTest::newRow("blank title") << "  \n "
                                 << "graphique.png";
    // Each refused character becomes one underscore and the spaces stay: the adjacent > and |
    // before the 2 give "1__2", not "1_2".
    QTest::newRow("characters Windows refuses") << "A/B\\C: x*y? \"z\" <1>|2"
                                                << "A_B_C_ x_y_ _z_ _1__2.png";
    // The line break becomes a space and the final dot goes, which would otherwise give "Spectres
    // IR..png".
    QTest::newRow("line break and trailing dot") << "Spectres\nIR."
                                                 << "Spectres IR.png";
}

void ExportTest::proposedFileName()
{
    QFETCH(QString, title);
    QFETCH(QString, fileName);
    QCOMPARE(pictureFileName(title), fileName);
}

void ExportTest::formatOfFileName_data()
{
    QTest::addColumn<QString>("fileName");
    // The enum travels as an int, a type Qt Test can store and print without a metatype
    // declaration.
    QTest::addColumn<int>("format");
    QTest::newRow("png") << "a/plot.png" << int(PictureFormat::Png);
    QTest::newRow("upper case") << "PLOT.SVG" << int(PictureFormat::Svg);
    // What follows the last dot decides, in either case: here "Pdf", not "5 mol" or "L".
    QTest::newRow("dots in the name") << "Sol 0.5 mol.L.Pdf" << int(PictureFormat::Pdf);
    QTest::newRow("other suffix") << "plot.jpg" << int(PictureFormat::None);
    // After the final slash the file name is empty, so the ".png" before it belongs to a folder.
    QTest::newRow("suffix as a folder") << "plot.png/" << int(PictureFormat::None);
    QTest::newRow("no suffix") << "plot" << int(PictureFormat::None);
}

void ExportTest::formatOfFileName()
{
    QFETCH(QString, fileName);
    QFETCH(int, format);
    QCOMPARE(int(pictureFormatOf(fileName)), format);
}

void ExportTest::saveThroughShortcut()
{
    QFETCH(int, typeIndex);
    QFETCH(QString, typedName);
    QFETCH(QString, format);
    VelMont w;
    prepare(w);

    QString proposedFolder;
    QString proposedName;
    QStringList filters;
    QString titleAndButton;
    // Handed over before the key press, since the dialog opens and closes within that press; the
    // captured values are read once it returns.
    whenModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            // The ampersand marks the button's shortcut letter and is not part of the visible
            // text.
            titleAndButton =
                dialog->windowTitle() + QLatin1Char('/') +
                buttonWithRole(dialog, QDialogButtonBox::AcceptRole)->text().remove(QLatin1Char('&'));
            proposedFolder = dialog->directory().absolutePath();
            // This is the object name Qt gives the name field of its own dialog; a system dialog
            // has no such child.
            proposedName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            filters = dialog->nameFilters();
            // Comes last, as it changes the name and filter that were just read.
            fillSaveDialog(dialog, typeIndex, typedName);
        },
        &w);
    QVERIFY(pressInPlotWindow(seam(w).plot(), Qt::Key_S));
    // Checked out here and not in the handler, where a failed QCOMPARE would only leave the lambda
    // and the dialog would stay open.
    QCOMPARE(titleAndButton, QStringLiteral("Enregistrer le graphique/Enregistrer"));
    QCOMPARE(proposedFolder, QDir(folder->path()).absolutePath());
    QCOMPARE(proposedName, QStringLiteral("Sol CCL4.png"));
    QCOMPARE(filters, (QStringList{QStringLiteral("Image PNG (*.png)"),
                                   QStringLiteral("Image vectorielle SVG (*.svg)"),
                                   QStringLiteral("Document PDF (*.pdf)")}));

    // An empty entry keeps the proposed name, a name with a dot is used as typed, and another gets
    // the format as its suffix: "spectre" with "svg" becomes "spectre.svg".
    const QString name = typedName.isEmpty()                    ? QStringLiteral("Sol CCL4.png")
                         : typedName.contains(QLatin1Char('.')) ? typedName
                                                                : typedName + QLatin1Char('.') + format;
    // Gives back a description of what is wrong with the picture, empty when it is as expected.
    const QString problem = pictureFileProblem(folder->filePath(name), format, seam(w).plot().size(),
                                               seam(w).plot().logicalDpiX());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Nothing but the picture: the temporary file went in its place.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{name});
}

void ExportTest::savedPdfHasThePlotsText()
{
    VelMont w;
    prepare(w);
    const QString pdf = folder->filePath(QStringLiteral("plot.pdf"));
    QString error;
    QVERIFY(savePlotPicture(&seam(w).plot(), pdf, &error));
    // Where the text of a PDF cannot be read, the test ends with the successful save as its
    // result.
    if (!PdfTextReadable)
        return;
    const QString text = pdfText(pdf);
    // The plot title, both axis titles and a legend entry must be found as text, not as mere drawn
    // shapes.
    for (const char* expected : {"Sol CCL4", "Nombre d'onde (cm-1)", "A ou T", "0%"})
        QVERIFY2(text.contains(QLatin1String(expected)), expected);
}

void ExportTest::theSamePictureLeavesTheFileAsItIs()
{
    // Saved again unchanged, a picture keeps its file and date; another picture replaces it.
    VelMont w;
    prepare(w);
    const QString png = folder->filePath(QStringLiteral("plot.png"));
    QString error;
    QVERIFY(savePlotPicture(&seam(w).plot(), png, &error));
    const QByteArray first = textFile(png);
    // Whole seconds, which a file system with coarse time stamps gives back unchanged, and far
    // enough in the past for a new write to show.
    const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(1000000000);
    // setFileTime() needs an open file, and ReadWrite keeps its content, where WriteOnly would
    // empty it.
    const auto backdate = [&png, &longAgo] {
        QFile file(png);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    };
    // Without the old date, a second write within the same clock tick would look like no write.
    backdate();
    QVERIFY(savePlotPicture(&seam(w).plot(), png, &error));
    QCOMPARE(QFileInfo(png).lastModified(), longAgo);
    QCOMPARE(textFile(png), first);

    buttonOf(w, Solvent)->click(); // the curve hidden: another picture
    QVERIFY(savePlotPicture(&seam(w).plot(), png, &error));
    QVERIFY(QFileInfo(png).lastModified() != longAgo);
    QVERIFY(textFile(png) != first);
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{QStringLiteral("plot.png")});
}

void ExportTest::replacingAFileIsAsked()
{
    // Saving twice proposes the same name: the earlier picture is replaced only when the user
    // says so.
    VelMont w;
    prepare(w);
    const QString path = folder->filePath(QStringLiteral("Sol CCL4.png"));
    writeTextFile(path, "earlier picture");

    QString question;
    whenModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            // The answer to the question is set up before the file name is accepted, because
            // accepting it opens the question.
            whenModal<QMessageBox>(
                [&, dialog](QMessageBox* box) {
                    question = box->text();
                    // The file dialog is still busy accepting the name while the question is open,
                    // so its own closing waits for the next turn of the event loop.
                    box->button(QMessageBox::No)->click();
                    // Back in the file dialog, which stays open after a no.
                    QTimer::singleShot(0, dialog, &QFileDialog::reject);
                },
                dialog);
            // An empty entry keeps the proposed name, which is that of the file written above.
            fillSaveDialog(dialog, 0, QString());
        },
        &w);
    QVERIFY(pressInPlotWindow(seam(w).plot(), Qt::Key_S));
    QVERIFY2(question.contains(QStringLiteral("Sol CCL4.png")), qPrintable(question));
    QCOMPARE(textFile(path), QByteArray("earlier picture"));
}

void ExportTest::failedSaveIsReported()
{
    // A "folder" that is a file: the picture cannot be written, and the user is told so in French.
    VelMont w;
    prepare(w);
    writeTextFile(QStringLiteral("data"), "not a folder");
    const QString path = folder->filePath(QStringLiteral("data/plot.png"));

    QString message;
    QWidget* messageParent = nullptr;
    whenModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            whenModal<QMessageBox>(
                [&](QMessageBox* box) {
                    message = box->text();
                    // Noted while the box is open; afterwards the pointer is only compared.
                    messageParent = box->parentWidget();
                    box->accept();
                },
                dialog);
            fillSaveDialog(dialog, 0, path);
        },
        &w);
    QVERIFY(pressInPlotWindow(seam(w).plot(), Qt::Key_S));
    QVERIFY2(message.startsWith(QStringLiteral("Échec de l'enregistrement du graphique dans le fichier ")),
             qPrintable(message));
    QVERIFY(message.contains(QDir::toNativeSeparators(path)));
    QVERIFY2(message.endsWith(QStringLiteral(" : fichier ou dossier introuvable")), qPrintable(message));
    QCOMPARE(messageParent, static_cast<QWidget*>(&seam(w).plot()));
    QCOMPARE(textFile(QStringLiteral("data")), QByteArray("not a folder"));
    // The failed save leaves no temporary file behind.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{QStringLiteral("data")});

    // A name with another suffix is refused before anything is written.
    QString error;
    QVERIFY(!savePlotPicture(&seam(w).plot(), folder->filePath(QStringLiteral("plot.jpg")), &error));
    QVERIFY2(error.contains(QStringLiteral(".png, .svg ou .pdf")), qPrintable(error));
    QVERIFY(!QFile::exists(folder->filePath(QStringLiteral("plot.jpg"))));
}

void ExportTest::copyThroughShortcut()
{
    VelMont w;
    prepare(w);
    // An image left from earlier cannot pass for the new copy.
    QApplication::clipboard()->clear();
    QVERIFY(pressInPlotWindow(seam(w).plot(), Qt::Key_C));
    const QImage image = QApplication::clipboard()->image();
    // The copy has twice the plot's width and height in pixels: 600 x 600 gives 1200 x 1200.
    QCOMPARE(image.size(), seam(w).plot().size() * 2);
    // White paper with the plot drawn on it: white corners, and the solvent's red line and
    // dark red crosses.
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(image.width() - 1, image.height() - 1)), QColor(Qt::white));
    int reddish = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Counts both red (255, 0, 0) and dark red (128, 0, 0); a pixel blended halfway with
            // white has green and blue near 128 and is left out.
            reddish += qRed(p) >= 100 && qGreen(p) <= 60 && qBlue(p) <= 60 ? 1 : 0;
        }
    }
    QVERIFY2(reddish > 1000, qPrintable(QString::number(reddish)));
}

// The title, the legend and the scales name both keys; over the canvas, where the pointer reads
// values, no tooltip hides the curves.
void ExportTest::shortcutsNamedInTooltip()
{
    VelMont w;
    prepare(w);
    display::Plot& plot = seam(w).plot();
    // The casts give the list one element type, which the compiler cannot deduce from three
    // different widget classes.
    for (QWidget* part : {static_cast<QWidget*>(plot.titleLabel()), static_cast<QWidget*>(plot.legend()),
                          static_cast<QWidget*>(plot.axisWidget(QwtPlot::xBottom))}) {
        const QString tip = toolTipShownAt(part, part->rect().center());
        QVERIFY2(tip.contains(QStringLiteral("Ctrl+S")) && tip.contains(QStringLiteral("Ctrl+C")),
                 qPrintable(tip));
    }
    QCOMPARE(toolTipShownAt(plot.canvas(), plot.canvas()->rect().center()), QString());
}

// Makes the QApplication that widgets and the clipboard need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ExportTest)
#include "test_export.moc"
