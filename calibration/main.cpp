#include "calibration/calibrationcommandline.h"
#include "calibration/captureimage.h"
#include "shell/consoleonly.h"
#include "shell/qttranslations.h"

#include <QApplication>
#include <QStyle>

int main(int argc, char* argv[])
{
    // --help needs no window system, so that it also works over a remote shell.
    if (parseCalibrationCommandLine(argumentsOf(argc, argv)).action !=
        CalibrationCommandLine::Action::Start) {
        QCoreApplication app(argc, argv);
        installQtFrenchTranslations(app);
        const CalibrationCommandLine line = parseCalibrationCommandLine(QCoreApplication::arguments());
        return printOnConsole(line.message, line.status());
    }

    Q_INIT_RESOURCE(calibration);
    QApplication app(argc, argv);
    installQtFrenchTranslations(app);
    CaptureImage window;
    // The plastique style comes from a plugin; without it the platform's style stays.
    if (QStyle* style = QApplication::setStyle(QStringLiteral("plastique")))
        window.setStyle(style);
    window.show();
    return QApplication::exec();
}
