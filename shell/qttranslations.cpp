// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

// Finds Qt's French catalogue in an ordered list of folders and installs it on the application,
// which carries on untranslated when none loads.
QStringList qtTranslationFolders()
{
    QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                        QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
    const QString configured = QStringLiteral(KORVAL_QT_TRANSLATIONS_DIR);
    if (!configured.isEmpty())
        folders << configured;
    return folders;
}

bool loadQtFrenchTranslations(QTranslator& translator, const QStringList& folders)
{
    // Folder order outranks file name: qtbase_fr in the first folder wins over qt_fr in the
    // second. A catalogue that loads but is empty is passed over.
    for (const QString& folder : folders)
        for (const QString& name : {QStringLiteral("qt_fr"), QStringLiteral("qtbase_fr")})
            if (translator.load(name, folder) && !translator.isEmpty())
                return true;
    return false;
}

bool installQtFrenchTranslations(QCoreApplication& app)
{
    // Owned by the application, because installTranslator() does not take ownership.
    auto* translator = new QTranslator(&app);
    if (loadQtFrenchTranslations(*translator, qtTranslationFolders())) {
        app.installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}
