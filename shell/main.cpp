#include "shell/qttranslations.h"
#include "shell/velmont.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    Q_INIT_RESOURCE(korval);
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_NativeWindows, true);
    installQtFrenchTranslations(app);
    int result = 0;
    {
        VelMont window;
        window.show();
        result = QApplication::exec();
    }
    return result;
}
