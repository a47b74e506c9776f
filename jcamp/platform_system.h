// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The primitives that platform.cpp is written over, one implementation in each system's file
// (platform_posix.cpp, platform_windows.cpp), and the little that those files take from
// platform.cpp. Not for use outside the platform unit.

#include "jcamp/platform.h"

#include <string>
#include <vector>

namespace platform
{

// Taken from platform.cpp by the systems' files.

// The folder part of a path, with its final separator ("" for a bare name), and the name after it.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

namespace sys
{

// Where the name of a file begins in its path: after the last folder separator.
std::size_t nameStart(const std::string& path);
std::uint64_t processId();
// Whether a process of that id runs (as any user): the temporary files it names may be in use.
bool processRuns(std::uint64_t id);

// Opens a file to read; NoFileHandle (and why) when it cannot be. With regularOnly, anything else
// than a regular file is refused (NotAFile) once open, without waiting on a pipe.
FileHandle openForReading(const std::string& path, bool regularOnly, Failure& why);
// The size of an open regular file, 0 for anything else.
std::size_t sizeOf(FileHandle handle);
// Reads at most size bytes; got is 0 at the end.
Failure readSome(FileHandle handle, char* data, std::size_t size, std::size_t& got);

// Failure::None when a new file may take the place of what is at path: nothing, a regular file or
// a link. A regular file's permissions are put in permissions, for the new file (-1 otherwise).
Failure checkReplaceable(const std::string& path, int& permissions);
// A file without a name in the folder, open for writing and held for its writer, where the system
// offers that; NoFileHandle otherwise. permissions as for createNew.
FileHandle createUnnamed(const std::string& folder, int permissions);
// Gives the unnamed file its name; Exists when the name is taken.
Failure nameUnnamed(FileHandle handle, const std::string& name);
// A new file at path, open for writing and held so that no sweep removes it; Exists when the name
// is taken. It gets the permissions given (unless -1) where the system and the disk keep them.
Failure createNew(const std::string& path, int permissions, FileHandle& handle);
Failure writeAll(FileHandle handle, const char* data, std::size_t size);
// Flushes what was written to the disk itself.
Failure flush(FileHandle handle);
Failure close(FileHandle handle);
// Renames from over to, which it replaces in one step, and puts the rename on the disk.
Failure renameOver(const std::string& from, const std::string& to);
void remove(const std::string& path);
FileHandle standardOutput();
// Opens the character device or pipe that path leads to for writing, as writeInPlace describes.
FileHandle openInPlace(const std::string& path, Failure& why);

// A second name for the file at from, to, which must not exist (Exists otherwise): a hard link, or
// for a link where the disk has no hard links, a new link to the same place. When the disk has
// neither, noHardLinks is set besides the failure.
Failure link(const std::string& from, const std::string& to, bool& noHardLinks);
// Gives a copy the date of the original and, where the system keeps them, its permissions; a disk
// that keeps neither still keeps the copy.
void copyAttributes(FileHandle from, FileHandle to);

// The names in folder that begin with prefix, as the sweep sees them (none in /dev).
std::vector<std::string> namesIn(const std::string& folder, const std::string& prefix);
// Removes the temporary file at path if no writer holds it and it belongs to this user.
void removeIfAbandoned(const std::string& path);

} // namespace sys

} // namespace platform
