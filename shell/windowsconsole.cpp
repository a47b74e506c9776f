// SPDX-License-Identifier: GPL-3.0-or-later
// <windows.h> is included here alone, away from the project's headers: its macros and names
// (Unknown, ERROR, min, max...) would clash with theirs.
#include "shell/windowsconsole.h"

#include <windows.h>

namespace
{

bool usable(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The console of the process that started this one, opened once; null when it had none.
HANDLE parentConsole()
{
    static const HANDLE console = [] {
        if (!::AttachConsole(ATTACH_PARENT_PROCESS))
            return HANDLE(nullptr);
        const HANDLE output = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        return output == INVALID_HANDLE_VALUE ? HANDLE(nullptr) : output;
    }();
    return console;
}

bool writeBytes(HANDLE handle, const char* data, size_t size)
{
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > 1u << 20 ? 1u << 20 : static_cast<DWORD>(size);
        if (!::WriteFile(handle, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool writeConsole(HANDLE handle, const std::string& text)
{
    if (text.empty())
        return true;
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    const wchar_t* data = wide.data();
    DWORD left = static_cast<DWORD>(wide.size());
    while (left > 0) {
        DWORD written = 0;
        if (!::WriteConsoleW(handle, data, left, &written, nullptr) || written == 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

bool writeToStartingConsole(const std::string& utf8Text, bool error)
{
    // A redirection (a file, a pipe, NUL) is kept: the text goes there as it is, in UTF-8.
    HANDLE handle = ::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (!usable(handle))
        handle = parentConsole();
    if (!handle)
        return false;
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode))
        return writeConsole(handle, utf8Text);
    return writeBytes(handle, utf8Text.data(), utf8Text.size());
}
