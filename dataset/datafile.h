// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>

// File names under data/ (and those the calibration reads) are matched without regard to letter
// case, as on the bench's original file system. These helpers look a name up in its directory.

// The path of an existing file whose name matches the last component of path without regard to
// case, or an empty string when there is none. Only regular files and links to regular files
// count: a pipe, a device or a socket of that name is no spectrum and is passed over like a
// missing file. Every spelling of a name gives the same file (the first match in name order).
// The directory part is taken as it is.
QString findExistingFile(const QString& path);

// Reads the whole file at path (taken as it is) into content. False when it cannot be opened or
// read, or when it is not a regular file once opened: a pipe or a device put in its place after
// it was looked up is refused at once rather than waited on or read without end.
bool readDataFile(const QString& path, std::string& content);

// The path to open for path: the existing match when there is one, otherwise path itself, so that
// writing to a name replaces an existing file of another case instead of creating a second one.
QString resolveDataPath(const QString& path);

// Replaces the file at path (taken as it is) with content, atomically and checked to the end: the
// content is flushed to disk before it takes the old file's place, a link at the path is replaced
// rather than written through, and anything other than a regular file or a link there (a folder,
// a pipe, a device) is refused. A step runs once the new content is on disk and just before it
// takes the old file's place (keeping the old file in a backup folder, say); when that step
// returns false, with its own reason, nothing is replaced and false is returned. On failure the
// old file is as it was, false is returned and reason (when given) says why in French ("disque
// plein", "accès refusé"...).
bool replaceDataFile(const QString& path, const QByteArray& content, QString* reason,
                     const std::function<bool(QString* reason)>& beforeReplace);

// The same without a step, except that a regular file at path that already holds exactly that
// content is left as it is: writing the same bytes again would change only its date, and each
// replacement costs a flush to disk. A link is replaced whatever it leads to.
bool replaceDataFileIfChanged(const QString& path, const QByteArray& content, QString* reason = nullptr);

// A path as the platform layer takes it: the system's own bytes, UTF-8 on Windows.
std::string nativePath(const QString& path);
