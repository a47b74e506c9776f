// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/endrequests.h"

#include <QApplication>

void EndRequests::end(int status)
{
    // Modal dialogs first, then the windows: each closes as when the user closes it.
    QApplication::closeAllWindows();
    QCoreApplication::exit(status);
}
