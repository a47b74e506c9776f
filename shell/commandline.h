// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// KORVAL_IR's command line: --port NAME chooses the spectrometer's serial port (and is remembered
// for the runs after it), --list-ports prints the ports the system sees and the one chosen, then
// quits, --help prints the options and quits; --documents works in the user's own folder
// (shell/workfolder.h).
struct CommandLine {
    enum class Action { Start, ListPorts, Help, Error };
    Action action = Action::Start;
    QString port;    // from --port, empty when not given (with --list-ports too)
    bool documents = false; // --documents
    QString message; // the help text, or the error, to print
};

// The help line of --documents, which both programs take.
QString documentsOptionHelp();

// Reads the arguments, the program's name first.
CommandLine parseCommandLine(const QStringList& arguments);

// Whether the arguments ask only for text on the console (--list-ports, --help): then the program
// needs no window system.
bool wantsConsoleOnly(const QStringList& arguments);
