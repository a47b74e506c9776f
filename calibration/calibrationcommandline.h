// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The calibration program's command line: --help prints what the program does and quits;
// --documents works in data/ of the user's own folder (shell/workfolder.h). It takes no other
// option or argument.
struct CalibrationCommandLine {
    enum class Action { Start, Help, Error };
    Action action = Action::Start;
    QString message; // the help text, or the error, to print
    bool documents = false; // --documents
    // The program's exit status when it only prints the message.
    int status() const { return action == Action::Error ? 64 : 0; }
};

// Reads the arguments, the program's name first. The help text names the program, which needs the
// application object: without one, the message of Help is empty.
CalibrationCommandLine parseCalibrationCommandLine(const QStringList& arguments);
