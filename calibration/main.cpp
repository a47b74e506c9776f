// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibrationcommandline.h"
#include "calibration/calibrationtexts.h"
#include "calibration/captureimage.h"
#include "shell/consoleonly.h"
#include "shell/qttranslations.h"
#include "shell/workfolder.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStyle>

int main(int argc, char* argv[])
{
    // --help needs no window system, so that it also works over a remote shell.
    const CalibrationCommandLine start = parseCalibrationCommandLine(argumentsOf(argc, argv));
    if (start.action != CalibrationCommandLine::Action::Start) {
        QCoreApplication app(argc, argv);
        installQtFrenchTranslations(app);
        const CalibrationCommandLine line = parseCalibrationCommandLine(QCoreApplication::arguments());
        return printOnConsole(line.message, line.status());
    }

    Q_INIT_RESOURCE(calibration);
    QApplication app(argc, argv);
    installQtFrenchTranslations(app);
    // From the Start menu or in its own folder, the calibration works in data/ of the working
    // folder KORVAL_IR uses, made from the demo bench on a first start, its text files converted.
    const WorkFolderStart folder = enterWorkFolder(start.documents, QCoreApplication::applicationDirPath());
    if (!folder.error.isEmpty()) {
        printOnConsole(folder.error + QStringLiteral("\n"), 1);
        QMessageBox::critical(nullptr, QStringLiteral("Calibration KORVAL IR"), folder.error);
        return 1;
    }
    if (!folder.folder.isEmpty() && QDir::setCurrent(QStringLiteral("data")))
        refreshCalibrationTexts(QStringLiteral("."));
    CaptureImage window;
    // The plastique style comes from a plugin; without it the platform's style stays.
    if (QStyle* style = QApplication::setStyle(QStringLiteral("plastique")))
        window.setStyle(style);
    window.show();
    return QApplication::exec();
}
