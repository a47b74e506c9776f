// SPDX-License-Identifier: GPL-3.0-or-later
#include "winecompletion.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>

namespace
{

using ApcRoutine = VOID(NTAPI*)(PVOID, PIO_STATUS_BLOCK, ULONG);
using IoControlFunction = NTSTATUS(NTAPI*)(HANDLE, HANDLE, ApcRoutine, PVOID, PIO_STATUS_BLOCK, ULONG, PVOID, ULONG,
                                           PVOID, ULONG);
using GetProcAddressFunction = FARPROC(WINAPI*)(HMODULE, LPCSTR);

constexpr ULONG WaitOnMask = 0x1b0048; // IOCTL_SERIAL_WAIT_ON_MASK

// Filled in by getProcAddress before it hands out the address of ioControl, so a caller that got
// ioControl that way finds it set.
IoControlFunction realIoControl = nullptr;
GetProcAddressFunction realGetProcAddress = nullptr;

// One intercepted wait, allocated by ioControl. Once the request is accepted and the waiter thread
// runs, runRoutine frees it after the call, or awaitCompletion does if the routine could not be
// queued.
struct PendingWait {
    HANDLE completed;
    HANDLE thread; // the thread that asked, which gets the routine
    ApcRoutine routine;
    PVOID context;
    PIO_STATUS_BLOCK status;
};

// Runs on the thread that asked, and only when that thread enters an alertable wait, as a native
// completion routine would.
VOID CALLBACK runRoutine(ULONG_PTR data)
{
    auto* wait = reinterpret_cast<PendingWait*>(data);
    wait->routine(wait->context, wait->status, 0);
    delete wait;
}

DWORD WINAPI awaitCompletion(LPVOID data)
{
    auto* wait = static_cast<PendingWait*>(data);
    ::WaitForSingleObject(wait->completed, INFINITE);
    ::CloseHandle(wait->completed);
    // Copied out first: once the call is queued, runRoutine may delete the wait at any moment, so
    // only this local may be used afterwards.
    const HANDLE thread = wait->thread;
    if (!::QueueUserAPC(runRoutine, thread, reinterpret_cast<ULONG_PTR>(wait)))
        delete wait;
    ::CloseHandle(thread);
    return 0;
}

NTSTATUS NTAPI ioControl(HANDLE file, HANDLE event, ApcRoutine routine, PVOID context, PIO_STATUS_BLOCK status,
                         ULONG code, PVOID in, ULONG inLength, PVOID out, ULONG outLength)
{
    // Only a wait that names a routine and no event is taken over; every other request passes
    // through with its arguments untouched.
    if (code != WaitOnMask || routine == nullptr || event != nullptr)
        return realIoControl(file, event, routine, context, status, code, in, inLength, out, outLength);
    auto* wait = new PendingWait{::CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr, routine, context, status};
    // GetCurrentThread gives a pseudo-handle that means whichever thread uses it. Without the
    // duplicate, awaitCompletion would queue the routine to itself.
    if (!wait->completed || !::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                                               &wait->thread, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        if (wait->completed)
            ::CloseHandle(wait->completed);
        delete wait;
        return realIoControl(file, event, routine, context, status, code, in, inLength, out, outLength);
    }
    // The event takes the place of the routine and context, so completion signals it; the caller's
    // status block is still the one filled in.
    const NTSTATUS result = realIoControl(file, wait->completed, nullptr, nullptr, status, code, in, inLength, out,
                                          outLength);
    // Only error codes are negative as NTSTATUS. STATUS_PENDING, 0x103, is positive and goes on to
    // the waiter thread.
    if (result < 0) { // refused at once: no completion will come
        ::CloseHandle(wait->completed);
        ::CloseHandle(wait->thread);
        delete wait;
        return result;
    }
    // Closing the handle does not end the thread, which goes on waiting by itself.
    if (const HANDLE waiter = ::CreateThread(nullptr, 0, awaitCompletion, wait, 0, nullptr))
        ::CloseHandle(waiter);
    return result;
}

FARPROC WINAPI getProcAddress(HMODULE module, LPCSTR name)
{
    const FARPROC function = realGetProcAddress(module, name);
    // Names, not ordinals (whose pointer value is below 0x10000).
    if (function && reinterpret_cast<ULONG_PTR>(name) > 0xffff && std::strcmp(name, "NtDeviceIoControlFile") == 0) {
        realIoControl = reinterpret_cast<IoControlFunction>(reinterpret_cast<void*>(function));
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(ioControl));
    }
    return function;
}

} // namespace

bool completeSerialWaitsForWine()
{
    // QSerialPort looks NtDeviceIoControlFile up through Qt Core's GetProcAddress each time it
    // opens a port: Qt Core's import of GetProcAddress is pointed at the function above.
    const HMODULE core = ::GetModuleHandleW(L"Qt5Core.dll");
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (!core || !kernel)
        return false;
    // Import slots hold resolved addresses once the library is loaded, so the slot is found by
    // comparing with this address, not by name.
    const FARPROC target = ::GetProcAddress(kernel, "GetProcAddress");
    realGetProcAddress = reinterpret_cast<GetProcAddressFunction>(reinterpret_cast<void*>(target));
    auto* base = reinterpret_cast<BYTE*>(core);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    bool installed = false;
    // Both tables end with a zeroed entry: a null Name stops the walk over libraries, a null
    // Function the walk over one library's slots.
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); library->Name;
         ++library) {
        for (auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk); entry->u1.Function;
             ++entry) {
            if (reinterpret_cast<FARPROC>(entry->u1.Function) != target)
                continue;
            DWORD protection = 0;
            // The slot's page may be read-only, so it is made writable for the one store and then
            // given back its former protection.
            if (!::VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, PAGE_READWRITE, &protection))
                return false;
            entry->u1.Function = reinterpret_cast<ULONG_PTR>(getProcAddress);
            ::VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, protection, &protection);
            installed = true;
        }
    }
    return installed;
}
