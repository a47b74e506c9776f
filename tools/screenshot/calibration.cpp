// SPDX-License-Identifier: GPL-3.0-or-later
// screenshot-calibration ROOT DATA_DIR: opens the calibration window on the text files of DATA_DIR
// (those of the demo bench, as screenshot runs it) and writes its pictures under ROOT: the
// results panel and the calibration plot. A program of its own: the calibration window and the
// acquisition window each have a class Plot, and they cannot live in one executable.
#include "calibration/captureimage.h"
#include "shell/qttranslations.h"
#include "tools/screenshot/pictures.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QTextBrowser>
#include <cstdio>
#include <qwt_plot.h>
#include <qwt_text_label.h>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: screenshot-calibration ROOT DATA_DIR\n");
        return 2;
    }
    if (!pictures::inPictureLocale("screenshot-calibration"))
        return 1;
    Q_INIT_RESOURCE(calibration);
    QApplication app(argc, argv);
    installQtFrenchTranslations(app);
    const QString root = QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
    // The program reads its files in its working folder.
    if (!QDir::setCurrent(QFile::decodeName(argv[2]))) {
        std::fprintf(stderr, "screenshot-calibration: no folder %s\n", argv[2]);
        return 1;
    }
    pictures::pointAway();

    pictures::PictureWriter writer(root, pictures::calibrationPictures());
    CaptureImage window;
    // As the program's own start: the plastique style where its plugin is installed.
    if (QStyle* style = QApplication::setStyle(QStringLiteral("plastique")))
        window.setStyle(style);
    window.move(0, 0);
    window.resize(527, 625);
    window.show();

    QwtPlot* plot = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QwtPlot*>(widget))
            plot = candidate;
    if (!plot) {
        std::fprintf(stderr, "screenshot-calibration: the plot window is missing\n");
        return 1;
    }
    plot->move(540, 0);
    plot->resize(600, 600);
    auto* results = window.findChild<QTextBrowser*>(QStringLiteral("textBrowser"));
    if (!results || !results->toPlainText().contains(QStringLiteral("Concentration inconnue"))) {
        std::fprintf(stderr, "screenshot-calibration: the calibration did not complete\n");
        return 1;
    }
    pictures::settle(500);
    plot->replot();
    pictures::settle(200);
    if (!writer.grab(QStringLiteral("docs/images/calibration-resultats.png"), &window))
        return 1;
    // The pointer just above the 10 % solution's point (1.25 mol/L): the line below the legend reads
    // that point and the fitted line there.
    pictures::pointAt(plot, 1.25, 0.19);
    const auto* footer = plot->footerLabel();
    if (!pictures::waitUntil(
            [&] { return footer->text().text().startsWith(QStringLiteral("1,25 mol/L : ")); }, 5000)) {
        std::fprintf(stderr, "screenshot-calibration: the plot reads \"%s\" under the pointer\n",
                     qPrintable(footer->text().text()));
        return 1;
    }
    pictures::settle(200);
    const bool done =
        writer.grab(QStringLiteral("docs/images/calibration-graphique.png"), plot) && writer.complete();
    // Closed as the user closes it, which hides the plot while it still reads under the pointer.
    window.close();
    return done ? 0 : 1;
}
