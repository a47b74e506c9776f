// SPDX-License-Identifier: GPL-3.0-or-later
// The platform unit's primitives on POSIX systems (Linux, the BSDs, macOS).

#include "jcamp/platform_system.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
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

Failure lastFailure()
{
    return failureOf(errno);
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

bool isRegular(mode_t mode)
{
    return S_ISREG(mode);
}

bool isDeviceOrPipe(mode_t mode)
{
    return S_ISCHR(mode) || S_ISFIFO(mode);
}

// Opens path (O_RDONLY or O_WRONLY) if it is of the kind wanted once open. Opening a pipe without
// O_NONBLOCK waits for the other end; with it, the open returns at once, and once the file is seen
// to be what was wanted it is read or written as usual.
int openOfKind(const std::string& path, int access, bool (*wanted)(mode_t), Failure& why)
{
    const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = lastFailure();
        return NoFileHandle;
    }
    struct stat st;
    why = Failure::None;
    if (::fstat(fd, &st) != 0) {
        why = lastFailure();
    } else if (!wanted(st.st_mode)) {
        why = Failure::NotAFile;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            why = lastFailure();
    }
    if (why == Failure::None)
        return fd;
    ::close(fd);
    return NoFileHandle;
}

// The permissions the old file had. A disk that keeps none (FAT) refuses to change them: the file
// is written all the same.
Failure keepPermissions(int fd, int permissions)
{
    if (permissions < 0 || ::fchmod(fd, static_cast<mode_t>(permissions)) == 0 || errno == EPERM ||
        errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOTSUP)
        return Failure::None;
    return lastFailure();
}

} // namespace

namespace sys
{

std::size_t nameStart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::uint64_t processId()
{
    return static_cast<std::uint64_t>(::getpid());
}

bool processRuns(std::uint64_t id)
{
    // An id no process can have runs nowhere.
    if (id == 0 || id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()))
        return false;
    const pid_t pid = static_cast<pid_t>(id);
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

FileHandle openForReading(const std::string& path, bool regularOnly, Failure& why)
{
    if (regularOnly)
        return openOfKind(path, O_RDONLY, isRegular, why);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        why = lastFailure();
    return fd;
}

std::size_t sizeOf(FileHandle handle)
{
    struct stat st;
    return ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
               ? static_cast<std::size_t>(st.st_size)
               : 0;
}

Failure readSome(FileHandle handle, char* data, std::size_t size, std::size_t& got)
{
    for (;;) {
        const ssize_t n = ::read(handle, data, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return Failure::None;
        }
        if (errno != EINTR)
            return lastFailure();
    }
}

Failure checkReplaceable(const std::string& path, int& permissions)
{
    permissions = -1;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Failure::IsFolder;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return Failure::NotAFile;
        if (S_ISREG(st.st_mode))
            permissions = static_cast<int>(st.st_mode & 07777);
    } else if (errno != ENOENT) {
        return lastFailure();
    }
    // Only devices already there are ever written in the device folder: no file is put there.
    return inDeviceFolder(folderOf(path)) ? Failure::NotAFile : Failure::None;
}

FileHandle createUnnamed(const std::string& folder, int permissions)
{
#ifdef O_TMPFILE
    // The file is given its name through /proc: without it, files are named from the start.
    static const bool nameable = ::access("/proc/self/fd", X_OK) == 0;
    if (!nameable)
        return NoFileHandle;
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return NoFileHandle; // not offered here, or failing as a named file will, saying why
    // Held for the moment it is named, just before the rename.
    if (::flock(fd, LOCK_EX) != 0 || keepPermissions(fd, permissions) != Failure::None) {
        ::close(fd);
        return NoFileHandle;
    }
    return fd;
#else
    (void)folder;
    (void)permissions;
    return NoFileHandle;
#endif
}

Failure nameUnnamed(FileHandle handle, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? Failure::None
                                                                                            : lastFailure();
}

Failure createNew(const std::string& path, int permissions, FileHandle& handle)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return lastFailure();
    // Locked before anything is written. A sweep may have taken it between its creation and the
    // lock: then it is gone, and another name is tried.
    struct stat own;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &own) != 0 || own.st_nlink == 0) {
        ::close(fd);
        return Failure::Exists;
    }
    const Failure kept = keepPermissions(fd, permissions);
    if (kept != Failure::None) {
        ::close(fd);
        ::unlink(path.c_str());
        return kept;
    }
    handle = fd;
    return Failure::None;
}

Failure writeAll(FileHandle handle, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t w = ::write(handle, data, size);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            return lastFailure();
        data += w;
        size -= static_cast<std::size_t>(w);
    }
    return Failure::None;
}

Failure flush(FileHandle handle)
{
    return ::fsync(handle) == 0 ? Failure::None : lastFailure();
}

Failure close(FileHandle handle)
{
    return ::close(handle) == 0 ? Failure::None : lastFailure();
}

Failure renameOver(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return lastFailure();
    syncFolder(to);
    return Failure::None;
}

void remove(const std::string& path)
{
    (void)::unlink(path.c_str());
}

FileHandle standardOutput()
{
    return STDOUT_FILENO;
}

FileHandle openInPlace(const std::string& path, Failure& why)
{
    struct stat st;
    why = ::stat(path.c_str(), &st) != 0 ? lastFailure()
          : !isDeviceOrPipe(st.st_mode)  ? Failure::NotAFile
                                         : Failure::None;
    if (why != Failure::None)
        return NoFileHandle;
    // Without a reader, a pipe refuses at once rather than leaving the writer waiting. Whatever was
    // put at the path meanwhile is written only if it is a device or a pipe too.
    return openOfKind(path, O_WRONLY, isDeviceOrPipe, why);
}

Failure link(const std::string& from, const std::string& to, bool& noHardLinks)
{
    // Without AT_SYMLINK_FOLLOW a link gets the second name itself.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
        syncFolder(to);
        return Failure::None;
    }
    // EPERM as well for a user who may not link another user's file.
    noHardLinks = errno == EPERM || errno == EOPNOTSUPP || errno == ENOTSUP || errno == EXDEV ||
                  errno == EMLINK || errno == ENOSYS;
    const Failure failure = lastFailure();
    struct stat st;
    if (!noHardLinks || ::lstat(from.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return failure;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(from.c_str(), target, sizeof target - 1);
    if (n < 0)
        return lastFailure();
    target[n] = '\0';
    if (::symlink(target, to.c_str()) != 0)
        return lastFailure();
    syncFolder(to);
    return Failure::None;
}

void copyAttributes(FileHandle from, FileHandle to)
{
    struct stat st;
    if (::fstat(from, &st) != 0)
        return;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)keepPermissions(to, static_cast<int>(st.st_mode & 07777));
    (void)::futimens(to, times);
}

std::vector<std::string> namesIn(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    if (inDeviceFolder(folder))
        return names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
        if (std::string(entry->d_name).compare(0, prefix.size(), prefix) == 0)
            names.push_back(entry->d_name);
    ::closedir(dir);
    return names;
}

void removeIfAbandoned(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    // A running writer holds a lock on its temporary file; a killed one held it no longer. The
    // name is looked at again under the lock: it must still be the file that was locked.
    struct stat locked, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
        locked.st_uid == ::geteuid() && ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
        named.st_dev == locked.st_dev && named.st_ino == locked.st_ino)
        (void)::unlink(path.c_str());
    ::close(fd);
}

} // namespace sys

bool isPlainRegularFile(const std::string& path, std::uint64_t* size)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (size)
        *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool isSpecialFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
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
    const auto failed = [why](Failure failure) {
        if (why)
            *why = failure;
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
        return failed(lastFailure());
#endif
    // A second name, then the first one goes.
    bool noHardLinks = false;
    const Failure linked = sys::link(from, to, noHardLinks);
    if (linked == Failure::None) {
        if (::unlink(from.c_str()) == 0)
            return moved();
        const Failure failure = lastFailure();
        (void)::unlink(to.c_str());
        return failed(failure);
    }
    if (!noHardLinks)
        return failed(linked);
    // A disk without hard links (FAT): a plain rename once the name is seen free. Only another
    // program taking the name in between could be replaced.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return failed(Failure::Exists);
    return ::rename(from.c_str(), to.c_str()) == 0 ? moved() : failed(lastFailure());
}

bool leadsToStandardOutput(const std::string& path)
{
    struct stat named, output;
    return ::lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode) &&
           ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
           named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

} // namespace platform
