// SPDX-License-Identifier: GPL-3.0-or-later
#include "osutil.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves it to the program to declare this; start() passes it on so that the child gets this
// process's environment.
extern char** environ;
#endif

namespace testutil
{

#ifdef _WIN32

namespace
{

std::wstring wide(const std::string& utf8)
{
    // MultiByteToWideChar reports an error for a length of zero, so the empty string is answered
    // here.
    if (utf8.empty())
        return std::wstring();
    // The first call only measures, the second fills. With an explicit length no terminator is
    // counted, so n is exactly the length of the result.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// One argument as the C runtime's command-line parser splits it back: quoted when needed,
// backslashes doubled only before a quote.
std::wstring quoted(const std::string& utf8)
{
    const std::wstring arg = wide(utf8);
    // An empty argument must still be quoted, or it would vanish from the command line and shift
    // those after it.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring q = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, each backslash is doubled and one more escapes the quote: one backslash
        // and a quote become three backslashes and a quote. Before any other character the
        // backslashes stay as they were.
        q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        q.push_back(c);
    }
    // Trailing backslashes stand before the closing quote, so they are doubled as well; a folder
    // path with a space that ends in one backslash ends in two, and the quote still closes the
    // argument.
    q.append(2 * backslashes, L'\\');
    return q + L"\"";
}

HANDLE inheritable(const wchar_t* path, DWORD access, DWORD creation)
{
    // The TRUE makes the handle inheritable, without which the child could not use it as a
    // standard stream.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    return ::CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, creation,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Returns the process handle, which the caller must close, or null on failure. The out and err
// handles stay the caller's to close.
HANDLE start(const std::string& program, const std::vector<std::string>& args, HANDLE out, HANDLE err)
{
    std::wstring line = quoted(program);
    for (const std::string& a : args)
        line += L" " + quoted(a);
    HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi = {};
    // With no separate application name, the program is taken from the first word of the line,
    // hence its quoting. CreateProcessW may write into the line, so it gets a mutable buffer.
    const bool ok =
        ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::CloseHandle(in);
    if (!ok)
        return nullptr;
    ::CloseHandle(pi.hThread);
    return pi.hProcess;
}

} // namespace

int runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
               const std::string& errPath)
{
    HANDLE out = inheritable(wide(outPath).c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable(wide(errPath).c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    // The child has inherited its own copies of both output handles, so this process can close its
    // own straight after.
    HANDLE process = start(program, args, out, err);
    ::CloseHandle(out);
    ::CloseHandle(err);
    if (!process)
        return -1;
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    const bool exited = ::GetExitCodeProcess(process, &code);
    ::CloseHandle(process);
    return exited ? static_cast<int>(code) : -1;
}

Child::Child(const std::string& program, const std::vector<std::string>& args)
{
    HANDLE null = inheritable(L"NUL", GENERIC_WRITE, OPEN_EXISTING);
    if (HANDLE process = start(program, args, null, null))
        handle = reinterpret_cast<std::intptr_t>(process);
    // Stays true after kill() has reset the handle: it tells whether the program ever started, not
    // whether it still runs.
    started_ = handle != -1;
    ::CloseHandle(null);
}

bool Child::running()
{
    // A wait of zero milliseconds only polls: a timeout means the process has not ended. The
    // handle stays open afterwards, until kill() closes it.
    return handle != -1 && ::WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 0) == WAIT_TIMEOUT;
}

void Child::kill()
{
    if (handle == -1)
        return;
    // TerminateProcess only starts the termination; the wait makes sure the process is gone before
    // this returns.
    HANDLE process = reinterpret_cast<HANDLE>(handle);
    ::TerminateProcess(process, 137);
    ::WaitForSingleObject(process, INFINITE);
    ::CloseHandle(process);
    handle = -1;
}

HeldFile::HeldFile(const std::string& path)
{
    // Others may still read and write the file while it is held, but not delete or rename it.
    HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        handle = reinterpret_cast<std::intptr_t>(h);
}

HeldFile::~HeldFile()
{
    if (handle != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

unsigned long currentProcessId()
{
    return ::GetCurrentProcessId();
}

#else

namespace
{

pid_t start(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
            const std::string& errPath)
{
    // These actions run in the child before the program starts, opening descriptors 0, 1 and 2
    // there, so this process's own streams are untouched.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The casts only satisfy the signature; posix_spawn does not modify the strings. The pointers
    // borrow from program and args, which outlive the call.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number and may leave pid unspecified on failure, so it is set
    // back to -1.
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid)
{
    int status = 0;
    // A signal handled by this process can interrupt the wait, which is then simply repeated.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // An exit with status 3 gives 3; a process ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
               const std::string& errPath)
{
    const pid_t pid = start(program, args, outPath, errPath);
    return pid < 0 ? -1 : waitFor(pid);
}

Child::Child(const std::string& program, const std::vector<std::string>& args)
{
    const pid_t pid = start(program, args, "/dev/null", "/dev/null");
    if (pid > 0)
        handle = pid;
    started_ = handle != -1;
}

bool Child::running()
{
    if (handle == -1)
        return false;
    int status = 0;
    // WNOHANG returns 0 only while the child runs. Any other result, an error included, counts as
    // ended.
    if (::waitpid(static_cast<pid_t>(handle), &status, WNOHANG) == 0)
        return true;
    handle = -1; // waited for: its id may be reused from now on
    return false;
}

void Child::kill()
{
    // An id still in handle has not been waited for, so the system cannot have given it to another
    // process, even if the child has already ended; the signal cannot hit a stranger.
    if (handle == -1)
        return;
    ::kill(static_cast<pid_t>(handle), SIGKILL);
    (void)waitFor(static_cast<pid_t>(handle));
    handle = -1;
}

HeldFile::HeldFile(const std::string& path)
{
    // The lock belongs to the open file, which a spawned program would share through an inherited
    // descriptor, keeping the lock alive after this object goes; O_CLOEXEC prevents that.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Without LOCK_NB this waits until any other holder releases its lock.
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
        handle = fd;
    else if (fd >= 0)
        ::close(fd);
}

HeldFile::~HeldFile()
{
    // Closing the descriptor also releases the lock.
    if (handle != -1)
        ::close(static_cast<int>(handle));
}

unsigned long currentProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

#endif

Child::~Child()
{
    // Does nothing more if kill() has already run, since that leaves handle at -1.
    kill();
}

} // namespace testutil
