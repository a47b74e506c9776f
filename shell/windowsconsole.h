// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Windows only. KORVAL_IR.exe is a windowed program: Windows gives it no console, and standard
// handles only when its starter redirected them. Writes UTF-8 text to the standard output, or to
// the standard error when error is true: to the file or pipe it was redirected to, else to the
// console of the program that started it (cmd, PowerShell), in UTF-16 so that every console shows
// the accents whatever its code page. False when the text could not be written whole, or there is
// nowhere to write it.
bool writeToStartingConsole(const std::string& utf8Text, bool error);
