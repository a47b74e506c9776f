#pragma once

class QCoreApplication;

// Loads Qt's own French translations so that the print dialog and the standard parts of message
// boxes speak French like the rest of the program. Returns false when none could be loaded.
bool installQtFrenchTranslations(QCoreApplication& app);
