// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QCoreApplication;
class QTranslator;

// The folders Qt's own French translations are looked for in, first found first: "translations"
// beside the program (where a Windows installation puts them), Qt's own folder, then the folder
// the build was configured with (none in a Windows build).
QStringList qtTranslationFolders();

// Loads Qt's French translations from the first folder that has them: its qt_fr.qm, the catalogue
// a deployment lays out (it loads qtbase_fr.qm and the others beside it), else its qtbase_fr.qm.
// Returns false when no folder has either.
bool loadQtFrenchTranslations(QTranslator& translator, const QStringList& folders);

// Loads Qt's own French translations so that the print dialog and the standard parts of message
// boxes speak French like the rest of the program. Returns false when none could be loaded.
bool installQtFrenchTranslations(QCoreApplication& app);
