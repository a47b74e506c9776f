// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the programs work when they are started from the Windows Start menu (--documents) or in
// their own folder, as a double click in the unpacked zip starts them: a working folder made on
// their first start there, its data/ a copy of the demo bench shipped beside the programs
// (exemple/data), so that a new user sees the demo spectra at once. Started anywhere else, a
// program works in the folder it was started in and makes nothing.

// The user's own working folder: "KORVAL IR" in their Documents.
QString documentsWorkFolder();

// The demo bench shipped beside the programs of programFolder.
QString benchBeside(const QString& programFolder);

// The folder a program started in current works in: documentsFolder with --documents; its own
// folder when it was started there and that folder holds the demo bench, if it may write there
// (a USB stick), else documentsFolder (Program Files, a read-only disk); otherwise empty: the
// current folder, as it is.
QString chosenWorkFolder(bool documents, const QString& current, const QString& programFolder,
                         const QString& documentsFolder);

// Makes folder a working folder if it is not one yet: the folder itself when it is missing (its
// parent must exist) and, when it has no data/, data/ holding a copy of every file of bench. The
// copy is made whole in a temporary folder beside it and only then named data/, so that a crash
// never leaves a half-filled bench and two programs starting at once fill it once. A data/ that
// exists, even empty, is never filled again. False, with why in French, when that fails.
bool prepareWorkFolder(const QString& folder, const QString& bench, QString* reason);

// A program's start: the folder chosen, prepared and made the current folder. The folder is empty
// when the program stays where it was started; error (in French) says what failed.
struct WorkFolderStart {
    QString folder;
    QString error;
};
WorkFolderStart enterWorkFolder(bool documents, const QString& programFolder);
