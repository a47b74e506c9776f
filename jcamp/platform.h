// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Everything the reader and the programs' file writes need from the operating system, behind one
// small interface: reading a whole file, replacing a file atomically with every write checked and
// flushed to disk, and cleaning up what a killed writer left behind. What is done the same way
// everywhere is in platform.cpp, over a few primitives that each system gives in its own file;
// nothing outside them calls the system directly.
//
// Paths are narrow strings: the system's own bytes on POSIX systems, UTF-8 on Windows.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform
{

// Why a file operation failed, in terms a user can act on.
enum class Failure {
    None,
    DiskFull,     // no space left on the disk, or the quota is used up
    AccessDenied, // no right to read or write there
    ReadOnly,     // the disk or the file system is read-only
    NotFound,     // the file or its folder does not exist
    IsFolder,     // the path names a folder
    NotAFile,     // a socket, a device or another object that is not written as a file
    NoReader,     // a pipe that no program reads
    InUse,        // held by another program
    InputOutput,  // the disk reported an error
    Exists,       // the name is taken
    Other,
};

// The failure in French, as the programs and jdx2txt show it: "disque plein", "accès refusé"...
const char* failureText(Failure failure);

// An open file as the system knows it.
#ifdef _WIN32
using FileHandle = void*; // a HANDLE
constexpr FileHandle NoFileHandle = nullptr;
#else
using FileHandle = int; // a file descriptor
constexpr FileHandle NoFileHandle = -1;
#endif

// Reads the whole file at path into out. False when it cannot be opened or read; why says why.
bool readWholeFile(const std::string& path, std::string& out, Failure* why = nullptr);

// The same for a file that must be a regular file (a link to one is followed): a pipe, a device
// or a socket is refused once opened, without waiting for a writer or reading without end, so a
// file swapped for one after it was looked up does not hang the caller. why is NotAFile then.
bool readRegularFile(const std::string& path, std::string& out, Failure* why = nullptr);

// Whether path names a regular file itself, not through a link; size (when given) gets its size.
bool isPlainRegularFile(const std::string& path, std::uint64_t* size = nullptr);

// Writes a file so that it ends up holding either the whole new content or, after any failure
// (a full disk, a crash, a kill), exactly what it held before. The content goes to a temporary
// file in the same folder, which is flushed to disk and then renamed over the old file; a link at
// the path is replaced, never written through. A folder, a device, a pipe or any other special
// file at the path is refused, and so is any path in the system's device folder (/dev). The
// temporary file has no name while it is written where the system offers that; otherwise it is
// named after the file, and a writer that is killed leaves it behind until the next writer of the
// same file removes it.
class FileWriter
{
  public:
    FileWriter() = default;
    ~FileWriter(); // an unfinished write is abandoned: the old file stays, the temporary goes
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    [[nodiscard]] bool open(const std::string& path);
    [[nodiscard]] bool write(const char* data, std::size_t size);
    // Flushes what was written to disk without putting it in place yet, so that a caller can do
    // what must happen just before the replacement knowing that the new content is safe. False
    // if anything failed since open; commit then fails too.
    [[nodiscard]] bool flush();
    // Flushes the content to disk (as flush does) and puts it in place. False if anything failed
    // since open.
    [[nodiscard]] bool commit();

    Failure failure() const { return why; }

  private:
    bool fail(Failure f);
    void abandon();

    std::string target;
    std::string temporary; // its name, once it has one
    FileHandle handle = NoFileHandle;
    Failure why = Failure::None;
};

// Writes content to path with a FileWriter, except that a regular file at path (not a link) that
// already holds exactly that content is left as it is, its date included. False (and why) when
// the file could not be replaced; the old file is then as it was.
bool replaceFileIfChanged(const std::string& path, const char* data, std::size_t size,
                          Failure* why = nullptr);

// Whether path leads, itself or through links, to something that is neither a regular file nor a
// folder: a device or a pipe (/dev/null, a terminal, a named pipe), a socket. A command-line
// tool's user who names one as the output expects it written in place (writeInPlace), not
// replaced.
bool isSpecialFile(const std::string& path);

// Writes data into the device or pipe that path leads to, creating nothing. A pipe that no program
// reads is refused at once (NoReader) rather than waited on; anything else than a character
// device or a pipe is refused (NotAFile).
bool writeInPlace(const std::string& path, const char* data, std::size_t size, Failure* why = nullptr);

// Creates the folder at path (its parent must exist); true as well when it is there already. A
// file of that name is a failure with why Exists.
bool makeFolder(const std::string& path, Failure* why = nullptr);

// Gives a file or a link (moved as a link, whatever it leads to) another name on the same disk,
// never replacing what bears that name already (then false, with why Exists) and never copying.
bool moveWithoutReplacing(const std::string& from, const std::string& to, Failure* why = nullptr);

// Gives the file or link at from (a link is kept as a link) a second name, to, never replacing what
// bears that name already (then false, with why Exists). A hard link where the disk has them, so
// that both names are the same file; elsewhere (FAT) a copy with the same date, written to a new
// temporary file beside to, flushed to disk and only then given the name. A failure leaves nothing
// at to.
bool linkOrCopy(const std::string& from, const std::string& to, Failure* why = nullptr);

// Removes the temporary files that writers of path itself left beside it when they were killed:
// only those named after that very file, owned by the user this program runs as, named after a
// process that no longer runs and held by no writer. Nothing else in the folder is touched, and
// nothing at all in the system's device folder (/dev). FileWriter::open does this itself.
void sweepStaleTemporaryFiles(const std::string& path);

// Whether a file name is one of the temporary names FileWriter gives.
bool isTemporaryName(const std::string& name);

// The process id that a temporary name FileWriter gives for a file named fileName holds
// (".NAME.tmpPID-N-A"); false when name is not one of those.
bool temporaryNameProcess(const std::string& name, const std::string& fileName, std::uint64_t* process);

// Writes bytes to the standard output as they are (no line-end translation).
bool writeStandardOutput(const char* data, std::size_t size, Failure* why = nullptr);

// Whether path is a link that leads to this program's own standard output, the very file, pipe or
// terminal it writes to (/dev/stdout, /dev/fd/1, /proc/self/fd/1, or any link to them or to the
// file the output was sent to), so that a tool writes there instead of replacing the link.
bool leadsToStandardOutput(const std::string& path);

// Whether a process of that id runs on this computer, as any user (this process included).
bool processRuns(std::uint64_t id);

#ifdef _WIN32
// A command-line argument of the wide-character entry point in UTF-8.
std::string utf8FromWide(const wchar_t* text);
// Lets the console show the UTF-8 text the tools print (Windows consoles start with another code
// page).
void showUtf8OnConsole();
#endif

} // namespace platform
