// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the programs say on the console alone (--help and the like), without a window system.

// The command line as Qt reads it, the program's name first, from main()'s arguments.
QStringList argumentsOf(int argc, char* argv[]);

// Prints the text on the standard output, or on the standard error for a failure (a status other
// than 0), and returns the status, or 74 when the text could not be written whole (a full disk
// behind a redirection, say). A windowed program on Windows writes to the file or pipe it was
// redirected to, else to the console it was started from (shell/windowsconsole.h).
int printOnConsole(const QString& text, int status);
