// The platform unit on POSIX systems (Linux, the BSDs, macOS).

#include "jcamp/platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

Failure failureOf(int error)
{
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return Failure::DiskFull;
    case EACCES:
    case EPERM:
        return Failure::AccessDenied;
    case EROFS:
        return Failure::ReadOnly;
    case ENOENT:
    case ENOTDIR:
        return Failure::NotFound;
    case EISDIR:
        return Failure::IsFolder;
    case ENXIO:
    case EPIPE:
        return Failure::NoReader;
    case EBUSY:
    case ETXTBSY:
        return Failure::InUse;
    case EIO:
        return Failure::InputOutput;
    case EEXIST:
        return Failure::Exists;
    default:
        return Failure::Other;
    }
}

// The folder part of a path, with its final "/" ("" for a bare name), and the name after it.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.tmpPID-N-A" beside NAME: hidden, and recognisable by isTemporaryName.
std::string temporaryNameFor(const std::string& path, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    return folderOf(path) + "." + nameOf(path) + ".tmp" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(attempt);
}

bool writeAll(int fd, const char* data, std::size_t size, int& error)
{
    while (size > 0) {
        const ssize_t w = ::write(fd, data, size);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += w;
        size -= static_cast<std::size_t>(w);
    }
    return true;
}

// A rename is on disk once the folder's entry is.
void syncFolder(const std::string& path)
{
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// Whether a process of that id runs (as any user): the temporary files it names may still be in
// use. An id no process can have runs nowhere.
bool processRuns(std::uint64_t id)
{
    if (id == 0 || id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()))
        return false;
    const pid_t pid = static_cast<pid_t>(id);
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

// Whether a folder is the system's device folder, /dev, or a folder of its file system: devices
// and the system's links (/dev/stdout, /dev/fd) live there, and no file is ever made or removed
// there. Disks mounted below it (/dev/shm) are ordinary folders.
bool inDeviceFolder(const std::string& folder)
{
    char* resolved = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (!resolved)
        return false;
    const std::string real = resolved;
    ::free(resolved);
    if (real.compare(0, 4, "/dev") != 0 || (real.size() > 4 && real[4] != '/'))
        return false;
    struct stat devices, here;
    return ::stat("/dev", &devices) == 0 && ::stat(real.c_str(), &here) == 0 && devices.st_dev == here.st_dev;
}

#ifdef O_TMPFILE
// An unnamed file is given its name through /proc; without /proc, named temporaries are used.
bool canNameUnnamedFiles()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}
#endif

// Reads the rest of an open file into out and closes it; a file that is not a regular one is
// refused when regularOnly is set.
bool readAndClose(int fd, bool regularOnly, std::string& out, Failure* why)
{
    struct stat st;
    const bool statted = ::fstat(fd, &st) == 0;
    if (regularOnly && (!statted || !S_ISREG(st.st_mode))) {
        const Failure failure = statted ? Failure::NotAFile : failureOf(errno);
        ::close(fd);
        if (why)
            *why = failure;
        return false;
    }
    // Read straight into the text, sized from the file and grown when it is not a regular file or
    // grows meanwhile.
    std::size_t size = 0;
    out.resize(statted && S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1
                                                                : std::size_t(1) << 16);
    for (;;) {
        if (size == out.size())
            out.resize(2 * out.size());
        const ssize_t got = ::read(fd, &out[size], out.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            out.clear();
            if (why)
                *why = failureOf(error);
            return false;
        }
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    out.resize(size);
    ::close(fd);
    return true;
}

} // namespace

bool readWholeFile(const std::string& path, std::string& out, Failure* why)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (why)
            *why = failureOf(errno);
        return false;
    }
    return readAndClose(fd, false, out, why);
}

bool readRegularFile(const std::string& path, std::string& out, Failure* why)
{
    out.clear();
    // Opening a pipe without O_NONBLOCK waits for a writer; with it, the open returns at once and
    // the pipe is refused below. A regular file is read as usual once the flag is cleared.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (why)
            *why = failureOf(errno);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const Failure failure = failureOf(errno);
        ::close(fd);
        if (why)
            *why = failure;
        return false;
    }
    return readAndClose(fd, true, out, why);
}

bool isPlainRegularFile(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void sweepStaleTemporaryFiles(const std::string& path)
{
    const std::string folder = folderOf(path);
    const std::string target = nameOf(path);
    if (target.empty() || inDeviceFolder(folder))
        return;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        std::uint64_t process = 0;
        if (!temporaryNameProcess(name, target, &process) || processRuns(process))
            continue;
        const std::string file = folder + name;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        // A running writer holds a lock on its temporary file; a killed one held it no longer.
        // The name is looked at again under the lock: it must still be the file that was locked.
        struct stat locked, named;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
            locked.st_uid == ::geteuid() && ::lstat(file.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
            named.st_dev == locked.st_dev && named.st_ino == locked.st_ino)
            (void)::unlink(file.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

void FileWriter::abandon()
{
    if (fd >= 0)
        ::close(static_cast<int>(fd));
    fd = -1;
    if (!temporary.empty())
        (void)::unlink(temporary.c_str());
    temporary.clear();
}

bool FileWriter::open(const std::string& path)
{
    abandon();
    target = path;
    inPlace = unnamed = false;
    why = Failure::None;

    mode_t keptMode = 0;
    bool keepMode = false;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        struct stat pointed = st;
        const bool link = S_ISLNK(st.st_mode);
        // A link is replaced like a missing file, unless it leads to a device or pipe to write to;
        // where those are written in place, a link to another special file is refused.
        if (link && ::stat(path.c_str(), &pointed) != 0)
            pointed = st;
        if (S_ISCHR(pointed.st_mode) || S_ISFIFO(pointed.st_mode)) {
            if (devices == Devices::Refuse && !link)
                return fail(Failure::NotAFile);
            if (devices == Devices::WriteInPlace) {
                // Without a reader, a pipe refuses at once rather than leaving the writer waiting.
                fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
                if (fd < 0)
                    return fail(failureOf(errno));
                const int flags = ::fcntl(static_cast<int>(fd), F_GETFL);
                if (flags < 0 || ::fcntl(static_cast<int>(fd), F_SETFL, flags & ~O_NONBLOCK) != 0)
                    return fail(failureOf(errno));
                inPlace = true;
                return true;
            }
        } else if (link && devices == Devices::WriteInPlace && !S_ISREG(pointed.st_mode) &&
                   !S_ISDIR(pointed.st_mode) && !S_ISLNK(pointed.st_mode)) {
            return fail(Failure::NotAFile); // a socket or a block device
        } else if (!link && S_ISDIR(st.st_mode)) {
            return fail(Failure::IsFolder);
        } else if (!link && !S_ISREG(st.st_mode)) {
            return fail(Failure::NotAFile);
        } else if (!link) {
            keptMode = st.st_mode & 07777; // the new file keeps the old one's permissions
            keepMode = true;
        }
    } else if (errno != ENOENT) {
        return fail(failureOf(errno));
    }
    // Only devices already there are written in the device folder: no file is put there.
    if (inDeviceFolder(folderOf(path)))
        return fail(Failure::NotAFile);
    sweepStaleTemporaryFiles(path);

#ifdef O_TMPFILE
    if (canNameUnnamedFiles()) {
        const std::string folder = folderOf(path);
        fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            unnamed = true;
            // Held for the moment it is named, just before the rename.
            (void)::flock(static_cast<int>(fd), LOCK_EX);
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return fail(failureOf(errno));
        }
    }
#endif
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const std::string name = temporaryNameFor(path, attempt);
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fail(failureOf(errno));
        temporary = name;
        // Locked before anything is written. A sweep may have taken it between its creation and
        // the lock: then it is gone, and another name is tried.
        struct stat own;
        if (::flock(static_cast<int>(fd), LOCK_EX | LOCK_NB) != 0 ||
            ::fstat(static_cast<int>(fd), &own) != 0 || own.st_nlink == 0) {
            ::close(static_cast<int>(fd));
            fd = -1;
            temporary.clear();
        }
    }
    if (fd < 0)
        return fail(Failure::Other);
    // A disk that keeps no permissions (FAT) refuses to change them: the file is written all the same.
    if (keepMode && ::fchmod(static_cast<int>(fd), keptMode) != 0 && errno != EPERM && errno != ENOSYS &&
        errno != EOPNOTSUPP && errno != ENOTSUP)
        return fail(failureOf(errno));
    return true;
}

bool FileWriter::write(const char* data, std::size_t size)
{
    if (fd < 0 || why != Failure::None)
        return false;
    int error = 0;
    if (!writeAll(static_cast<int>(fd), data, size, error))
        return fail(failureOf(error));
    return true;
}

bool FileWriter::flush()
{
    if (fd < 0 || why != Failure::None)
        return fail(why == Failure::None ? Failure::Other : why);
    if (!inPlace && ::fsync(static_cast<int>(fd)) != 0)
        return fail(failureOf(errno));
    return true;
}

bool FileWriter::commit()
{
    // Only content that is on the disk may replace the old file.
    if (!flush())
        return false;
    if (inPlace) {
        const int result = ::close(static_cast<int>(fd));
        fd = -1;
        return result == 0 || fail(failureOf(errno));
    }
#ifdef O_TMPFILE
    for (unsigned attempt = 0; unnamed && temporary.empty() && attempt < 100; ++attempt) {
        const std::string name = temporaryNameFor(target, attempt);
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            temporary = name;
        else if (errno != EEXIST)
            return fail(failureOf(errno));
    }
#endif
    if (temporary.empty())
        return fail(Failure::Other);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(failureOf(errno));
    temporary.clear();
    ::close(static_cast<int>(fd)); // the content is on disk already; only the lock goes with it
    fd = -1;
    syncFolder(target);
    return true;
}

bool makeFolder(const std::string& path, Failure* why)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    const int error = errno;
    struct stat st;
    if (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    if (why)
        *why = failureOf(error);
    return false;
}

bool moveWithoutReplacing(const std::string& from, const std::string& to, Failure* why)
{
    const auto failed = [why](int error) {
        if (why)
            *why = failureOf(error);
        return false;
    };
    const auto moved = [&] {
        syncFolder(to);
        syncFolder(from);
        return true;
    };
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return moved();
    if (errno != EINVAL && errno != ENOSYS)
        return failed(errno);
#endif
    // A second name, then the first one goes; without AT_SYMLINK_FOLLOW a link gets the name itself.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
        if (::unlink(from.c_str()) == 0)
            return moved();
        const int error = errno;
        (void)::unlink(to.c_str());
        return failed(error);
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
        return failed(errno);
    // A disk without hard links (FAT): a plain rename once the name is seen free. Only another
    // program taking the name in between could be replaced.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return failed(EEXIST);
    if (errno != ENOENT)
        return failed(errno);
    return ::rename(from.c_str(), to.c_str()) == 0 ? moved() : failed(errno);
}

namespace
{

// Copies the file or link at from to a new file or link at to, made for it alone (Exists when the
// name is taken), a file with from's permissions and date, flushed to disk. A failure after the
// copy was made removes it.
Failure copyExclusively(const std::string& from, const std::string& to)
{
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return failureOf(errno);
    if (S_ISLNK(st.st_mode)) {
        std::string target(256, '\0');
        for (;;) {
            const ssize_t n = ::readlink(from.c_str(), &target[0], target.size());
            if (n < 0)
                return failureOf(errno);
            if (static_cast<std::size_t>(n) < target.size()) {
                target.resize(static_cast<std::size_t>(n));
                break;
            }
            target.resize(2 * target.size());
        }
        return ::symlink(target.c_str(), to.c_str()) == 0 ? Failure::None : failureOf(errno);
    }
    if (!S_ISREG(st.st_mode))
        return Failure::NotAFile;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (in < 0)
        return failureOf(errno);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                           st.st_mode & 07777);
    if (out < 0) {
        const Failure failure = failureOf(errno);
        ::close(in);
        return failure;
    }
    int error = 0;
    std::string buffer(std::size_t(1) << 16, '\0');
    for (;;) {
        const ssize_t got = ::read(in, &buffer[0], buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0 || !writeAll(out, buffer.data(), static_cast<std::size_t>(got), error))
            break;
    }
    ::close(in);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (error == 0)
        (void)::futimens(out, times); // a disk that keeps no such date still keeps the copy
    if (error == 0 && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error == 0)
        return Failure::None;
    (void)::unlink(to.c_str());
    return failureOf(error);
}

} // namespace

bool linkOrCopy(const std::string& from, const std::string& to, Failure* why)
{
    const auto failed = [why](Failure failure) {
        if (why)
            *why = failure;
        return false;
    };
    // Without AT_SYMLINK_FOLLOW a link gets the second name itself.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
        syncFolder(to);
        return true;
    }
    // No hard links on this disk (FAT), none between these two folders, or none allowed to this
    // user on another user's file: a copy.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOTSUP && errno != EXDEV && errno != EMLINK &&
        errno != ENOSYS)
        return failed(failureOf(errno));
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return failed(Failure::Exists);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = temporaryNameFor(to, attempt);
        const Failure copied = copyExclusively(from, temporary);
        if (copied == Failure::Exists)
            continue;
        if (copied != Failure::None)
            return failed(copied);
        Failure moved = Failure::None;
        if (moveWithoutReplacing(temporary, to, &moved))
            return true;
        (void)::unlink(temporary.c_str());
        return failed(moved);
    }
    return failed(Failure::Other);
}

bool writeStandardOutput(const char* data, std::size_t size, Failure* why)
{
    int error = 0;
    if (writeAll(STDOUT_FILENO, data, size, error))
        return true;
    if (why)
        *why = failureOf(error);
    return false;
}

bool leadsToStandardOutput(const std::string& path)
{
    struct stat named, output;
    return ::lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode) && ::stat(path.c_str(), &named) == 0 &&
           ::fstat(STDOUT_FILENO, &output) == 0 && named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

} // namespace platform
