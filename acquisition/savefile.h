#pragma once

#include <QString>

// Pure pieces of saving a received spectrum, kept apart from the window so that tests can call
// them.

// Console texts of the save (UTF-8).
extern const char* const SaveCancelledMessage;
extern const char* const SavedMessage;

// The converted text file of a combo item: "data/" followed by the name, with every "JDX"
// (letter case included) replaced by "TXT"; "10.JDX" gives "data/10.TXT".
QString textPathForName(const QString& name);

// The JCAMP-DX file a combo item is saved to: "data/" followed by the name.
QString spectrumPathForName(const QString& name);

// The overwrite question asked when the converted text file of name already exists.
QString overwriteQuestionText(const QString& name);

// The red line shown when the spectrum file could not be written.
QString saveFailedMessage(const QString& path);

// The file content for a received text: carriage returns removed, one line end added.
QByteArray spectrumFileContent(const QString& received);

// Writes content to path atomically, creating its directory when it is missing. On failure the
// previous file of that name, if any, is left as it was. Returns whether the file was written.
bool writeFileAtomically(const QString& path, const QByteArray& content);
