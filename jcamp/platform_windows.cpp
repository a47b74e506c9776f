// SPDX-License-Identifier: GPL-3.0-or-later
// The platform unit's primitives on Windows. Paths arrive in UTF-8 and are opened as UTF-16, files
// are binary (no line-end translation, no end-of-file byte), handles are not inherited.

#include "jcamp/platform_system.h"

#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace platform
{

namespace
{

std::wstring wide(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrowText(const wchar_t* text)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return std::string();
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

Failure failureOf(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Failure::DiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return Failure::AccessDenied;
    case ERROR_WRITE_PROTECT:
        return Failure::ReadOnly;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return Failure::NotFound;
    case ERROR_DIRECTORY:
        return Failure::IsFolder;
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:
        return Failure::NoReader;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return Failure::InUse;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
        return Failure::InputOutput;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return Failure::Exists;
    default:
        return Failure::Other;
    }
}

Failure lastFailure()
{
    return failureOf(::GetLastError());
}

// The handles of CreateFileW, with NoFileHandle for none.
FileHandle opened(HANDLE h)
{
    return h == INVALID_HANDLE_VALUE ? NoFileHandle : h;
}

// What the path leads to, a file on a disk or another kind (FILE_TYPE_CHAR for "NUL" or "CON",
// FILE_TYPE_PIPE), asked of a handle that may only read its attributes: opening it so takes
// nothing from its owner or from a program that holds it. FILE_TYPE_UNKNOWN when nothing is there.
DWORD typeOf(const std::string& path)
{
    HANDLE h = ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FILE_TYPE_UNKNOWN;
    const DWORD type = ::GetFileType(h);
    ::CloseHandle(h);
    return type;
}

// Whether the file at path belongs to the user this program runs as: its owner is that user, or
// the owner this program gives its new files (the Administrators group for an elevated program).
// A disk that records no owners (FAT) leaves every file to whoever may delete it.
bool ownedByThisUser(const std::wstring& path)
{
    DWORD needed = 0;
    if (!::GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &needed) &&
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return ::GetLastError() == ERROR_NOT_SUPPORTED || ::GetLastError() == ERROR_INVALID_FUNCTION;
    std::vector<unsigned char> descriptor(needed);
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!::GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, descriptor.data(), needed, &needed) ||
        !::GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted))
        return false;
    if (!owner)
        return true;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    bool mine = false;
    for (const TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
        DWORD size = 0;
        ::GetTokenInformation(token, kind, nullptr, 0, &size);
        std::vector<unsigned char> info(size);
        if (size == 0 || !::GetTokenInformation(token, kind, info.data(), size, &size))
            continue;
        const PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid
                                           : reinterpret_cast<TOKEN_OWNER*>(info.data())->Owner;
        mine = mine || ::EqualSid(sid, owner);
    }
    ::CloseHandle(token);
    return mine;
}

// Windows refuses to replace a file that a program holds open with "access denied", as it does a
// read-only one: only the first cannot be opened for deletion while all else is shared.
bool heldByAnotherProgram(const std::string& path)
{
    HANDLE h =
        ::CreateFileW(wide(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(h);
    return false;
}

} // namespace

namespace sys
{

// Windows takes both "\" and "/" between folders, and a drive letter before the first.
std::size_t nameStart(const std::string& path)
{
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string::npos)
        return separator + 1;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

std::uint64_t processId()
{
    return ::GetCurrentProcessId();
}

bool processRuns(std::uint64_t id)
{
    // It can be opened and has not ended, or it exists but belongs to somebody else.
    if (id == 0 || id > MAXDWORD)
        return false;
    const DWORD pid = static_cast<DWORD>(id);
    if (pid == ::GetCurrentProcessId())
        return true;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

FileHandle openForReading(const std::string& path, bool regularOnly, Failure& why)
{
    HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        why = lastFailure();
        return NoFileHandle;
    }
    // A folder opens as well (with backup semantics), and reads as nothing: refused.
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD type = ::GetFileType(h);
    why = type == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) &&
                  (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
              ? Failure::IsFolder
          : regularOnly && type != FILE_TYPE_DISK ? Failure::NotAFile
                                                  : Failure::None;
    if (why != Failure::None) {
        ::CloseHandle(h);
        return NoFileHandle;
    }
    return h;
}

std::size_t sizeOf(FileHandle handle)
{
    LARGE_INTEGER size;
    return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size) && size.QuadPart > 0
               ? static_cast<std::size_t>(size.QuadPart)
               : 0;
}

Failure readSome(FileHandle handle, char* data, std::size_t size, std::size_t& got)
{
    DWORD n = 0;
    got = 0;
    if (::ReadFile(handle, data, size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size), &n, nullptr)) {
        got = n;
        return Failure::None;
    }
    // The writing end of a pipe closed: its end.
    return ::GetLastError() == ERROR_BROKEN_PIPE ? Failure::None : lastFailure();
}

Failure checkReplaceable(const std::string& path, int& permissions)
{
    permissions = -1; // Windows files take their rights from their folder
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Failure::None; // a link, replaced
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Failure::IsFolder;
    // A device or a pipe ("NUL", "CON", "\\.\pipe\...") is no file on a disk.
    const DWORD type = typeOf(path);
    return type == FILE_TYPE_UNKNOWN || type == FILE_TYPE_DISK ? Failure::None : Failure::NotAFile;
}

FileHandle createUnnamed(const std::string&, int)
{
    return NoFileHandle; // every file has a name from the start
}

Failure nameUnnamed(FileHandle, const std::string&)
{
    return Failure::Other; // never asked: see createUnnamed
}

Failure createNew(const std::string& path, int, FileHandle& handle)
{
    // Not shared for deletion: while it is open, no sweep can take it.
    handle = opened(::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    return handle == NoFileHandle ? lastFailure() : Failure::None;
}

Failure writeAll(FileHandle handle, const char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(handle, data, chunk, &written, nullptr))
            return lastFailure();
        data += written;
        size -= written;
    }
    return Failure::None;
}

Failure flush(FileHandle handle)
{
    return ::FlushFileBuffers(handle) ? Failure::None : lastFailure();
}

Failure close(FileHandle handle)
{
    return ::CloseHandle(handle) ? Failure::None : lastFailure();
}

Failure renameOver(const std::string& from, const std::string& to)
{
    // Another program (a spreadsheet, an antivirus) may hold the old file for a moment.
    DWORD error = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return Failure::None;
        error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
            break;
        ::Sleep(50);
    }
    return error == ERROR_ACCESS_DENIED && heldByAnotherProgram(to) ? Failure::InUse : failureOf(error);
}

void remove(const std::string& path)
{
    (void)::DeleteFileW(wide(path).c_str());
}

FileHandle standardOutput()
{
    return opened(::GetStdHandle(STD_OUTPUT_HANDLE));
}

FileHandle openInPlace(const std::string& path, Failure& why)
{
    const DWORD type = typeOf(path);
    why = type == FILE_TYPE_UNKNOWN ? Failure::NotFound
          : type == FILE_TYPE_DISK  ? Failure::NotAFile
                                    : Failure::None;
    if (why != Failure::None)
        return NoFileHandle;
    // Whatever was put at the path meanwhile is written only if it is no file on a disk either.
    HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    why = h == INVALID_HANDLE_VALUE            ? lastFailure()
          : ::GetFileType(h) == FILE_TYPE_DISK ? Failure::NotAFile
                                               : Failure::None;
    if (why != Failure::None) {
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
        return NoFileHandle;
    }
    return h;
}

Failure link(const std::string& from, const std::string& to, bool& noHardLinks)
{
    if (::CreateHardLinkW(wide(to).c_str(), wide(from).c_str(), nullptr))
        return Failure::None;
    // No hard links on this disk (FAT), none between two disks, or too many.
    const DWORD error = ::GetLastError();
    noHardLinks = error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
                  error == ERROR_NOT_SAME_DEVICE || error == ERROR_TOO_MANY_LINKS;
    return failureOf(error);
}

void copyAttributes(FileHandle from, FileHandle to)
{
    FILETIME written;
    if (::GetFileTime(from, nullptr, nullptr, &written))
        (void)::SetFileTime(to, nullptr, nullptr, &written);
}

std::vector<std::string> namesIn(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = ::FindFirstFileW(wide(folder + prefix + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(narrowText(entry.cFileName));
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
}

void removeIfAbandoned(const std::string& path)
{
    // A writer keeps its temporary file open without letting others delete it: what can be
    // deleted here belongs to nobody any more.
    const std::wstring file = wide(path);
    if (ownedByThisUser(file))
        (void)::DeleteFileW(file.c_str());
}

} // namespace sys

bool isPlainRegularFile(const std::string& path, std::uint64_t* size)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)))
        return false;
    if (size)
        *size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

bool isSpecialFile(const std::string& path)
{
    const DWORD type = typeOf(path);
    return type != FILE_TYPE_UNKNOWN && type != FILE_TYPE_DISK;
}

bool makeFolder(const std::string& path, Failure* why)
{
    if (::CreateDirectoryW(wide(path).c_str(), nullptr))
        return true;
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    if (why)
        *why = failureOf(error);
    return false;
}

bool moveWithoutReplacing(const std::string& from, const std::string& to, Failure* why)
{
    // Without MOVEFILE_REPLACE_EXISTING a taken name is refused; without MOVEFILE_COPY_ALLOWED the
    // file is never copied; a link is moved as a link.
    if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    if (why)
        *why = lastFailure();
    return false;
}

bool leadsToStandardOutput(const std::string& path)
{
    // A link is a reparse point; what it leads to is compared with the file the output goes to by
    // its disk and its number on that disk.
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        output == INVALID_HANDLE_VALUE || output == nullptr || ::GetFileType(output) != FILE_TYPE_DISK)
        return false;
    HANDLE named =
        ::CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION a, b;
    const bool same = ::GetFileInformationByHandle(named, &a) && ::GetFileInformationByHandle(output, &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                      a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    ::CloseHandle(named);
    return same;
}

std::string utf8FromWide(const wchar_t* text)
{
    return narrowText(text);
}

void showUtf8OnConsole()
{
    ::SetConsoleOutputCP(CP_UTF8);
}

} // namespace platform
