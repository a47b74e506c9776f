// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "jcamp/jcamp.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Pure pieces of saving a received spectrum, kept apart from the window so that tests can call
// them.

// Console texts of the save (UTF-8).
extern const char* const SaveCancelledMessage;
extern const char* const SavedMessage;
extern const char* const IncompleteReceptionMessage;
extern const char* const NotJcampReceptionMessage;
extern const char* const RetransmitMessage;
extern const char* const NothingReceivedMessage;

// The converted text file of a combo item: "data/" followed by the name, with every "JDX"
// (letter case included) replaced by "TXT"; "10.JDX" gives "data/10.TXT".
QString textPathForName(const QString& name);

// The JCAMP-DX file a combo item is saved to: "data/" followed by the name.
QString spectrumPathForName(const QString& name);

// The overwrite question asked when the converted text file of name already exists.
QString overwriteQuestionText(const QString& name);

// The file content for a received text: carriage returns removed, one line end added.
QByteArray spectrumFileContent(const QString& received);

// What the program's own reader makes of the content about to be saved. Only a text that holds
// the end label, converts and passes the reader's checks of its data lines is saved: anything
// else is a cut, garbled or altered transmission.
struct ReceivedSpectrum {
    enum class Problem { None, NoEndLabel, NotJcamp, Altered };
    Problem problem = Problem::None;
    QString title;      // the title record's text, when problem is None
    JcampDamage damage; // what the checks found, when problem is Altered
};
ReceivedSpectrum examineReceivedText(const QByteArray& content);

// The red line for a received text that is not saved (empty for Problem::None).
QString receptionProblemMessage(const ReceivedSpectrum& received);

// The spectrum on file that a save would replace.
struct StoredSpectrum {
    bool exists = false;   // a file or a link is at the path
    bool hasTitle = false; // its first line is a title record
    QString title;
    QDateTime modified; // invalid when unknown
};
StoredSpectrum describeStoredSpectrum(const QString& path);

// What the overwrite question adds below its text: which spectrum is replaced by which, and
// where the old file goes. jdxPath is the file written, txtPath the text file that exists.
QString overwriteDetailsText(const QString& jdxPath, const QString& txtPath, const StoredSpectrum& stored,
                             const QString& receivedTitle);

// The folder where replaced spectra are kept: "anciens/" beside the file ("data/anciens/").
QString backupFolderFor(const QString& path);

// The name under which the old file at path is kept when a save at when replaces it:
// "data/anciens/20-20261221-140312.JDX" for the first attempt, then "...-140312-2.JDX"...
QString backupPathFor(const QString& path, const QDateTime& when, int attempt);

// What became of a save.
struct SaveOutcome {
    enum class Result { Written, WriteFailed, KeepFailed };
    Result result = Result::WriteFailed;
    QString reason;     // why it failed, in French
    QString backupPath; // where the old file is kept, when there was one
};

// Writes content to path, creating its folder when it is missing, in one step: the new content is
// written beside path and flushed to disk, an existing file (or link) at path is then kept in the
// backup folder under backupPathFor's name (a second name of the same file, or a copy on the disk
// where there are no such names), and only then does the new file take path's place with a
// rename. At every moment path holds the old content or the new one: after any failure, or a crash
// at any point, it holds the old one unless the rename was done, and the old one is in the backup
// folder whenever it was replaced.
SaveOutcome saveSpectrumFile(const QString& path, const QByteArray& content, const QDateTime& when);

// The red line that reports a save: "Donnees sauvegardees", or why nothing was replaced.
QString saveOutcomeMessage(const QString& path, const SaveOutcome& outcome);
