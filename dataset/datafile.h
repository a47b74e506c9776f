#pragma once

#include <QString>

// File names under data/ (and those the calibration reads) are matched without regard to letter
// case, as on the bench's original file system. These helpers look a name up in its directory.

// The path of an existing file whose name matches the last component of path without regard to
// case, or an empty string when there is none. Every spelling of a name gives the same file (the
// first match in name order). The directory part is taken as it is.
QString findExistingFile(const QString& path);

// The path to open for path: the existing match when there is one, otherwise path itself, so that
// writing to a name replaces an existing file of another case instead of creating a second one.
QString resolveDataPath(const QString& path);
