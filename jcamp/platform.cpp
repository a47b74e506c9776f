// SPDX-License-Identifier: GPL-3.0-or-later
// What the platform unit does the same way everywhere, over the primitives of platform_system.h.

#include "jcamp/platform_system.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace platform
{

const char* failureText(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return "aucune erreur";
    case Failure::DiskFull:
        return "disque plein";
    case Failure::AccessDenied:
        return "accès refusé";
    case Failure::ReadOnly:
        return "disque en lecture seule";
    case Failure::NotFound:
        return "fichier ou dossier introuvable";
    case Failure::IsFolder:
        return "c'est un dossier";
    case Failure::NotAFile:
        return "ce n'est pas un fichier ordinaire";
    case Failure::NoReader:
        return "aucun programme ne lit ce tube";
    case Failure::InUse:
        return "fichier utilisé par un autre programme";
    case Failure::InputOutput:
        return "erreur de lecture ou d'écriture du disque";
    case Failure::Exists:
        return "un fichier de ce nom existe déjà";
    case Failure::Other:
        break;
    }
    return "erreur du système";
}

bool isTemporaryName(const std::string& name)
{
    // ".NAME.tmpPID-N-A": three runs of digits joined by "-" after ".tmp".
    std::size_t end = name.size();
    for (int run = 0; run < 3; ++run) {
        const std::size_t digitsEnd = end;
        while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9')
            --end;
        if (end == digitsEnd)
            return false;
        if (run < 2) {
            if (end == 0 || name[end - 1] != '-')
                return false;
            --end;
        }
    }
    return end >= 6 && name[0] == '.' && name.compare(end - 4, 4, ".tmp") == 0;
}

bool temporaryNameProcess(const std::string& name, const std::string& fileName, std::uint64_t* process)
{
    const std::string prefix = "." + fileName + ".tmp";
    if (fileName.empty() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    // Exactly "PID-N-A" after the prefix, the process id no longer than an id can be.
    std::uint64_t id = 0;
    std::size_t at = prefix.size();
    for (int run = 0; run < 3; ++run) {
        const std::size_t digits = at;
        for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
            if (run == 0 && id > (UINT64_MAX - 9) / 10)
                return false;
            if (run == 0)
                id = 10 * id + static_cast<std::uint64_t>(name[at] - '0');
        }
        if (at == digits || (run < 2 && (at == name.size() || name[at++] != '-')))
            return false;
    }
    if (at != name.size())
        return false;
    if (process)
        *process = id;
    return true;
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, sys::nameStart(path));
}

std::string nameOf(const std::string& path)
{
    return path.substr(sys::nameStart(path));
}

namespace
{

constexpr std::size_t Piece = std::size_t(1) << 16;

// ".NAME.tmpPID-N-A" beside NAME: hidden, and recognisable by isTemporaryName.
std::string temporaryName(const std::string& path, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    return folderOf(path) + "." + nameOf(path) + ".tmp" + std::to_string(sys::processId()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(attempt);
}

// Makes something under a fresh temporary name beside path with make(name), which returns Exists
// when the name is taken; name gets the name used.
template <typename Make> Failure underFreshName(const std::string& path, std::string& name, Make&& make)
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = temporaryName(path, attempt);
        const Failure failure = make(candidate);
        if (failure == Failure::Exists)
            continue;
        if (failure == Failure::None)
            name = candidate;
        return failure;
    }
    return Failure::Other;
}

bool failed(Failure failure, Failure* why)
{
    if (why)
        *why = failure;
    return false;
}

Failure copyContent(FileHandle from, FileHandle to)
{
    std::vector<char> piece(Piece);
    for (;;) {
        std::size_t got = 0;
        Failure failure = sys::readSome(from, piece.data(), piece.size(), got);
        if (failure == Failure::None && got > 0)
            failure = sys::writeAll(to, piece.data(), got);
        if (failure != Failure::None || got == 0)
            return failure;
    }
}

// Reads the rest of an open file into out and closes it.
bool readAndClose(FileHandle handle, std::string& out, Failure* why)
{
    // Read straight into the text, sized from the file and grown when it is not a regular file or
    // grows meanwhile.
    const std::size_t known = sys::sizeOf(handle);
    out.resize(known > 0 ? known + 1 : Piece);
    std::size_t size = 0;
    for (;;) {
        if (size == out.size())
            out.resize(2 * out.size());
        std::size_t got = 0;
        const Failure failure = sys::readSome(handle, &out[size], out.size() - size, got);
        if (failure != Failure::None) {
            (void)sys::close(handle);
            out.clear();
            return failed(failure, why);
        }
        if (got == 0)
            break;
        size += got;
    }
    out.resize(size);
    (void)sys::close(handle);
    return true;
}

bool readFile(const std::string& path, bool regularOnly, std::string& out, Failure* why)
{
    out.clear();
    Failure failure = Failure::None;
    const FileHandle handle = sys::openForReading(path, regularOnly, failure);
    return handle == NoFileHandle ? failed(failure, why) : readAndClose(handle, out, why);
}

// Whether path is a regular file itself (not a link) that holds exactly these bytes. Its size is
// looked at first; its content is then read a piece at a time, up to the first difference.
bool holdsExactly(const std::string& path, const char* data, std::size_t size)
{
    std::uint64_t held = 0;
    if (!isPlainRegularFile(path, &held) || held != size)
        return false;
    Failure failure = Failure::None;
    const FileHandle handle = sys::openForReading(path, true, failure);
    if (handle == NoFileHandle)
        return false;
    std::vector<char> piece(Piece);
    std::size_t compared = 0;
    bool same = true;
    for (;;) {
        std::size_t got = 0;
        same = sys::readSome(handle, piece.data(), piece.size(), got) == Failure::None &&
               got <= size - compared && std::memcmp(piece.data(), data + compared, got) == 0;
        if (!same || got == 0)
            break;
        compared += got;
    }
    (void)sys::close(handle);
    return same && compared == size;
}

// A copy of the regular file at from, with its date, at to, which must not exist (Exists
// otherwise), flushed to disk. A failure leaves nothing at to.
Failure copyNew(const std::string& from, const std::string& to)
{
    Failure failure = Failure::None;
    const FileHandle in = sys::openForReading(from, true, failure);
    if (in == NoFileHandle)
        return failure;
    FileHandle out = NoFileHandle;
    failure = sys::createNew(to, -1, out);
    if (failure == Failure::None)
        failure = copyContent(in, out);
    if (failure == Failure::None) {
        sys::copyAttributes(in, out);
        failure = sys::flush(out);
    }
    (void)sys::close(in);
    if (out != NoFileHandle) {
        const Failure closed = sys::close(out);
        if (failure == Failure::None)
            failure = closed;
        if (failure != Failure::None)
            sys::remove(to);
    }
    return failure;
}

} // namespace

bool readWholeFile(const std::string& path, std::string& out, Failure* why)
{
    return readFile(path, false, out, why);
}

bool readRegularFile(const std::string& path, std::string& out, Failure* why)
{
    return readFile(path, true, out, why);
}

FileWriter::~FileWriter()
{
    abandon();
}

bool FileWriter::fail(Failure f)
{
    if (why == Failure::None)
        why = f;
    abandon();
    return false;
}

void FileWriter::abandon()
{
    if (handle != NoFileHandle)
        (void)sys::close(handle);
    handle = NoFileHandle;
    if (!temporary.empty())
        sys::remove(temporary);
    temporary.clear();
}

bool FileWriter::open(const std::string& path)
{
    abandon();
    target = path;
    why = Failure::None;
    int permissions = -1; // the new file keeps the old one's
    const Failure refused = sys::checkReplaceable(path, permissions);
    if (refused != Failure::None)
        return fail(refused);
    sweepStaleTemporaryFiles(path);
    handle = sys::createUnnamed(folderOf(path), permissions);
    if (handle != NoFileHandle)
        return true;
    const Failure created = underFreshName(
        path, temporary, [&](const std::string& name) { return sys::createNew(name, permissions, handle); });
    return created == Failure::None || fail(created);
}

bool FileWriter::write(const char* data, std::size_t size)
{
    if (handle == NoFileHandle || why != Failure::None)
        return false;
    const Failure failure = sys::writeAll(handle, data, size);
    return failure == Failure::None || fail(failure);
}

bool FileWriter::flush()
{
    if (handle == NoFileHandle || why != Failure::None)
        return fail(why == Failure::None ? Failure::Other : why);
    const Failure failure = sys::flush(handle);
    return failure == Failure::None || fail(failure);
}

bool FileWriter::commit()
{
    // Only content that is on the disk, and whose every write was checked to its close, may
    // replace the old file. An unnamed file gets its name just before.
    if (!flush())
        return false;
    Failure failure = Failure::None;
    if (temporary.empty())
        failure = underFreshName(target, temporary,
                                 [&](const std::string& name) { return sys::nameUnnamed(handle, name); });
    if (failure != Failure::None)
        return fail(failure);
    failure = sys::close(handle);
    handle = NoFileHandle;
    if (failure == Failure::None)
        failure = sys::renameOver(temporary, target);
    if (failure != Failure::None)
        return fail(failure);
    temporary.clear();
    return true;
}

bool replaceFileIfChanged(const std::string& path, const char* data, std::size_t size, Failure* why)
{
    if (holdsExactly(path, data, size))
        return true;
    FileWriter writer;
    if (writer.open(path) && writer.write(data, size) && writer.commit())
        return true;
    return failed(writer.failure(), why);
}

bool writeInPlace(const std::string& path, const char* data, std::size_t size, Failure* why)
{
    Failure failure = Failure::None;
    const FileHandle handle = sys::openInPlace(path, failure);
    if (handle == NoFileHandle)
        return failed(failure, why);
    failure = sys::writeAll(handle, data, size);
    const Failure closed = sys::close(handle);
    if (failure == Failure::None)
        failure = closed;
    return failure == Failure::None || failed(failure, why);
}

bool linkOrCopy(const std::string& from, const std::string& to, Failure* why)
{
    bool noHardLinks = false;
    const Failure linked = sys::link(from, to, noHardLinks);
    if (linked == Failure::None)
        return true;
    // No hard links on this disk (FAT), none between these two folders, or none allowed to this
    // user on another user's file: a copy, which takes its name only once it is whole on disk.
    if (!noHardLinks)
        return failed(linked, why);
    std::string temporary;
    const Failure copied =
        underFreshName(to, temporary, [&](const std::string& name) { return copyNew(from, name); });
    if (copied != Failure::None)
        return failed(copied, why);
    if (moveWithoutReplacing(temporary, to, why))
        return true;
    sys::remove(temporary);
    return false;
}

void sweepStaleTemporaryFiles(const std::string& path)
{
    const std::string folder = folderOf(path);
    const std::string target = nameOf(path);
    if (target.empty())
        return;
    for (const std::string& name : sys::namesIn(folder, "." + target + ".tmp")) {
        std::uint64_t process = 0;
        if (temporaryNameProcess(name, target, &process) && !sys::processRuns(process))
            sys::removeIfAbandoned(folder + name);
    }
}

bool writeStandardOutput(const char* data, std::size_t size, Failure* why)
{
    const Failure failure = sys::writeAll(sys::standardOutput(), data, size);
    return failure == Failure::None || failed(failure, why);
}

bool processRuns(std::uint64_t id)
{
    return sys::processRuns(id);
}

} // namespace platform
