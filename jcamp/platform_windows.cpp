// The platform unit on Windows. Paths arrive in UTF-8 and are opened as UTF-16, files are binary
// (no line-end translation, no end-of-file byte), handles are not inherited.

#include "jcamp/platform.h"

#include <atomic>
#include <cstdlib>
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

// Windows takes both "\" and "/" between folders, and a drive letter before the first.
std::size_t nameStart(const std::string& path)
{
    std::size_t start = path.find_last_of("\\/");
    start = start == std::string::npos ? 0 : start + 1;
    if (start == 0 && path.size() >= 2 && path[1] == ':')
        start = 2;
    return start;
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, nameStart(path));
}

std::string nameOf(const std::string& path)
{
    return path.substr(nameStart(path));
}

std::string temporaryNameFor(const std::string& path, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    return folderOf(path) + "." + nameOf(path) + ".tmp" + std::to_string(::GetCurrentProcessId()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(attempt);
}

bool writeAll(HANDLE h, const char* data, std::size_t size, DWORD& error)
{
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(h, data, chunk, &written, nullptr)) {
            error = ::GetLastError();
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Whether a process of that id runs: it can be opened and has not ended, or it exists but belongs
// to somebody else. Its temporary files may be waiting for their rename.
bool processRuns(std::uint64_t id)
{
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

namespace
{

// Reads an open file whole into out and closes it; what is not a file on a disk is refused when
// regularOnly is set.
bool readAndClose(HANDLE h, bool regularOnly, std::string& out, Failure* why)
{
    const auto refuse = [&](Failure failure) {
        ::CloseHandle(h);
        out.clear();
        if (why)
            *why = failure;
        return false;
    };
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return refuse(Failure::IsFolder);
    if (regularOnly && ::GetFileType(h) != FILE_TYPE_DISK)
        return refuse(Failure::NotAFile);
    LARGE_INTEGER size;
    std::size_t used = 0;
    out.resize(::GetFileSizeEx(h, &size) && size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) + 1
                                                              : std::size_t(1) << 16);
    for (;;) {
        if (used == out.size())
            out.resize(2 * out.size());
        const std::size_t room = out.size() - used;
        DWORD got = 0;
        if (!::ReadFile(h, &out[used], room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room), &got,
                        nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE)
                break; // the writing end of a pipe closed: its end
            return refuse(failureOf(error));
        }
        if (got == 0)
            break;
        used += got;
    }
    ::CloseHandle(h);
    out.resize(used);
    return true;
}

HANDLE openForReading(const std::string& path, Failure* why)
{
    HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE && why)
        *why = failureOf(::GetLastError());
    return h;
}

} // namespace

bool readWholeFile(const std::string& path, std::string& out, Failure* why)
{
    out.clear();
    HANDLE h = openForReading(path, why);
    return h != INVALID_HANDLE_VALUE && readAndClose(h, false, out, why);
}

bool readRegularFile(const std::string& path, std::string& out, Failure* why)
{
    out.clear();
    HANDLE h = openForReading(path, why);
    return h != INVALID_HANDLE_VALUE && readAndClose(h, true, out, why);
}

bool isPlainRegularFile(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

void sweepStaleTemporaryFiles(const std::string& path)
{
    const std::string folder = folderOf(path);
    const std::string target = nameOf(path);
    if (target.empty())
        return;
    WIN32_FIND_DATAW entry;
    HANDLE find = ::FindFirstFileW(wide(folder + "." + target + ".tmp*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = narrowText(entry.cFileName);
        std::uint64_t process = 0;
        if (!temporaryNameProcess(name, target, &process) || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            processRuns(process))
            continue;
        // A writer keeps its temporary file open without letting others delete it: what can be
        // deleted here belongs to nobody any more.
        const std::wstring file = wide(folder + name);
        if (ownedByThisUser(file))
            (void)::DeleteFileW(file.c_str());
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
}

bool writeStandardOutput(const char* data, std::size_t size, Failure* why)
{
    DWORD error = 0;
    if (writeAll(::GetStdHandle(STD_OUTPUT_HANDLE), data, size, error))
        return true;
    if (why)
        *why = failureOf(error);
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
    HANDLE named = ::CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION a, b;
    const bool same = ::GetFileInformationByHandle(named, &a) && ::GetFileInformationByHandle(output, &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                      a.nFileIndexLow == b.nFileIndexLow;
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

void FileWriter::abandon()
{
    if (fd >= 0)
        ::CloseHandle(reinterpret_cast<HANDLE>(fd));
    fd = -1;
    if (!temporary.empty())
        (void)::DeleteFileW(wide(temporary).c_str());
    temporary.clear();
}

bool FileWriter::open(const std::string& path)
{
    abandon();
    target = path;
    inPlace = unnamed = false;
    why = Failure::None;

    const std::wstring wtarget = wide(path);
    const DWORD attributes = ::GetFileAttributesW(wtarget.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return fail(Failure::IsFolder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // A device or a pipe ("NUL", "CON", "\\.\pipe\...") is no file on a disk.
        HANDLE h = ::CreateFileW(wtarget.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_DISK) {
            if (devices == Devices::Refuse) {
                ::CloseHandle(h);
                return fail(Failure::NotAFile);
            }
            fd = reinterpret_cast<std::intptr_t>(h);
            inPlace = true;
            return true;
        }
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    }

    sweepStaleTemporaryFiles(path);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryNameFor(path, attempt);
        // Not shared for deletion: while it is open, no sweep can take it.
        HANDLE h = ::CreateFileW(wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            return fail(failureOf(error));
        }
        fd = reinterpret_cast<std::intptr_t>(h);
        temporary = name;
        return true;
    }
    return fail(Failure::Other);
}

bool FileWriter::write(const char* data, std::size_t size)
{
    if (fd < 0 || why != Failure::None)
        return false;
    DWORD error = 0;
    if (!writeAll(reinterpret_cast<HANDLE>(fd), data, size, error))
        return fail(failureOf(error));
    return true;
}

bool FileWriter::flush()
{
    if (fd < 0 || why != Failure::None)
        return fail(why == Failure::None ? Failure::Other : why);
    if (!inPlace && !::FlushFileBuffers(reinterpret_cast<HANDLE>(fd)))
        return fail(failureOf(::GetLastError()));
    return true;
}

bool FileWriter::commit()
{
    // Only content that is on the disk may replace the old file, and a file that is still open
    // cannot be moved over it.
    if (!flush())
        return false;
    HANDLE h = reinterpret_cast<HANDLE>(fd);
    if (inPlace) {
        fd = -1;
        return ::CloseHandle(h) || fail(failureOf(::GetLastError()));
    }
    const bool closed = ::CloseHandle(h);
    fd = -1;
    if (!closed)
        return fail(failureOf(::GetLastError()));
    // Another program (a spreadsheet, an antivirus) may hold the old file for a moment.
    DWORD error = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (::MoveFileExW(wide(temporary).c_str(), wide(target).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            temporary.clear();
            return true;
        }
        error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
            break;
        ::Sleep(50);
    }
    return fail(error == ERROR_ACCESS_DENIED && heldByAnotherProgram(target) ? Failure::InUse
                                                                             : failureOf(error));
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

bool linkOrCopy(const std::string& from, const std::string& to, Failure* why)
{
    const auto failed = [why](Failure failure) {
        if (why)
            *why = failure;
        return false;
    };
    if (::CreateHardLinkW(wide(to).c_str(), wide(from).c_str(), nullptr))
        return true;
    const DWORD error = ::GetLastError();
    // No hard links on this disk (FAT), none between two disks, or too many: a copy.
    if (error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED && error != ERROR_NOT_SAME_DEVICE &&
        error != ERROR_TOO_MANY_LINKS)
        return failed(failureOf(error));
    if (::GetFileAttributesW(wide(to).c_str()) != INVALID_FILE_ATTRIBUTES)
        return failed(Failure::Exists);
    std::string content;
    Failure readFailure = Failure::None;
    WIN32_FILE_ATTRIBUTE_DATA dates;
    if (!::GetFileAttributesExW(wide(from).c_str(), GetFileExInfoStandard, &dates))
        return failed(failureOf(::GetLastError()));
    if (!readRegularFile(from, content, &readFailure))
        return failed(readFailure);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = temporaryNameFor(to, attempt);
        HANDLE h = ::CreateFileW(wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD createError = ::GetLastError();
            if (createError == ERROR_FILE_EXISTS || createError == ERROR_ALREADY_EXISTS)
                continue;
            return failed(failureOf(createError));
        }
        // The copy keeps the old file's date, and is on the disk before it takes its name.
        DWORD copyError = 0;
        bool copied = writeAll(h, content.data(), content.size(), copyError);
        if (copied)
            (void)::SetFileTime(h, nullptr, nullptr, &dates.ftLastWriteTime);
        if (copied && !::FlushFileBuffers(h)) {
            copyError = ::GetLastError();
            copied = false;
        }
        ::CloseHandle(h);
        Failure moved = copied ? Failure::None : failureOf(copyError);
        if (copied && moveWithoutReplacing(temporary, to, &moved))
            return true;
        (void)::DeleteFileW(wide(temporary).c_str());
        return failed(moved);
    }
    return failed(Failure::Other);
}

bool moveWithoutReplacing(const std::string& from, const std::string& to, Failure* why)
{
    // Without MOVEFILE_REPLACE_EXISTING a taken name is refused; without MOVEFILE_COPY_ALLOWED the
    // file is never copied; a link is moved as a link.
    if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    if (why)
        *why = failureOf(::GetLastError());
    return false;
}

} // namespace platform
