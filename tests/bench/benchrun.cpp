// SPDX-License-Identifier: GPL-3.0-or-later
// Both programs on a working folder of the demo bench, as a user runs them, with what they show
// and save written to an output folder: scripts/test-windows runs the Windows build under wine and
// the Linux build on two copies of the bench and compares them.
//
//   benchrun FOLDER OUTPUT      FOLDER holds data/ with the bench's spectra
//   benchrun --picture FILE     prints the size of a PNG picture; fails when it does not open
//
// KORVAL_IR's start converts the spectra into data/*.TXT and writes data/tableau_valeurs.CSV; its
// plot, with the solvent and the first difference shown, is then saved through the Ctrl+S dialog
// (spectres.png) and printed to a PDF file (spectres.pdf). The calibration, started in data/,
// writes its report lines (rapport.txt, UTF-8), and its plot is saved and printed the same way
// (etalonnage.png, etalonnage.pdf).
#include "calibration/calibrationplot.h"
#include "calibration/captureimage.h"
#include "display/plotexport.h"
#include "display/plotprint.h"
#include "modaldialog.h"
#include "plotpicture.h"
#include "shell/qttranslations.h"
#include "shell/velmont.h"
#include "velmontseam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPrinter>
#include <QTextBrowser>
#include <cstdio>

namespace
{

// The Ctrl+S dialog, answered with the path.
bool saveThroughDialog(QwtPlot& plot, const QString& path)
{
    bool answered = false;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        answered = true;
        fillSaveDialog(dialog, 0, path);
    });
    savePlotPictureWithDialog(&plot);
    return answered && QFileInfo(path).size() > 0;
}

bool printToPdf(QwtPlot& plot, const QString& path)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    renderPlotToPrinter(&plot, &printer);
    return printer.printerState() != QPrinter::Error && QFileInfo(path).size() > 0;
}

int fail(const char* what)
{
    std::fprintf(stderr, "benchrun: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    Q_INIT_RESOURCE(korval);
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--picture")) {
        const QImage picture(arguments[2], "PNG");
        if (picture.isNull())
            return fail("the picture does not open");
        std::printf("%dx%d\n", picture.width(), picture.height());
        return 0;
    }
    if (arguments.size() != 3)
        return fail("usage: benchrun FOLDER OUTPUT");
    installQtFrenchTranslations(app);
    const QDir output(QFileInfo(arguments[2]).absoluteFilePath());
    if (!QDir().mkpath(output.path()) || !QDir::setCurrent(arguments[1]))
        return fail("the folders cannot be used");

    {
        VelMont window;
        seam(window).toggleSpectrum(Solvent);
        seam(window).toggleSpectrum(DiffA);
        window.updatePlotTitle();
        QwtPlot& plot = seam(window).plot();
        plot.resize(800, 600);
        if (!saveThroughDialog(plot, output.filePath(QStringLiteral("spectres.png"))))
            return fail("the spectrum plot was not saved");
        if (!printToPdf(plot, output.filePath(QStringLiteral("spectres.pdf"))))
            return fail("the spectrum plot was not printed");
    }

    if (!QDir::setCurrent(QStringLiteral("data")))
        return fail("no data folder");
    CaptureImage calibration;
    QFile report(output.filePath(QStringLiteral("rapport.txt")));
    if (!report.open(QIODevice::WriteOnly) ||
        report.write(calibration.findChild<QTextBrowser*>(QStringLiteral("textBrowser"))->toPlainText().toUtf8()) < 0 ||
        !report.flush())
        return fail("the report was not written");
    calibration::Plot& plot = calibration.calibrationPlot();
    plot.resize(600, 600);
    if (!saveThroughDialog(plot, output.filePath(QStringLiteral("etalonnage.png"))))
        return fail("the calibration plot was not saved");
    if (!printToPdf(plot, output.filePath(QStringLiteral("etalonnage.pdf"))))
        return fail("the calibration plot was not printed");
    return 0;
}
