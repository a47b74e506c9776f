#include "shell/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtFrenchTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    const QString dirs[] = {QStringLiteral(KORVAL_QT_TRANSLATIONS_DIR),
                            QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
    for (const QString& dir : dirs) {
        if (translator->load(QStringLiteral("qtbase_fr"), dir)) {
            app.installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}
