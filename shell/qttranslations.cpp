#include "shell/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtFrenchTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    // Beside the program first (where a Windows installation puts them), then Qt's own folder,
    // then the folder the build was configured with.
    const QString dirs[] = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                            QLibraryInfo::location(QLibraryInfo::TranslationsPath),
                            QStringLiteral(KORVAL_QT_TRANSLATIONS_DIR)};
    for (const QString& dir : dirs) {
        if (translator->load(QStringLiteral("qtbase_fr"), dir)) {
            app.installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}
