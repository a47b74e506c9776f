#include "calibration/captureimage.h"
#include "shell/qttranslations.h"

#include <QApplication>
#include <QStyle>

int main(int argc, char* argv[])
{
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
