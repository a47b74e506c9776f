#pragma once

// Large buffers of the reader (the file's text, its line table, the ordinates) are filled once,
// front to back, right after they are allocated. Backed by 4 KiB pages, every page costs a fault
// when first touched, which for a spectrum of a million points is as much time as the decoding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/mman.h>

namespace jcampmem
{

// Asks the kernel to back the whole 2 MiB stretches of a buffer of several megabytes with huge
// pages as they are first touched. Only a hint: nothing changes where the system declines it.
inline void adviseHugePages(const void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t huge = std::uintptr_t(1) << 21;
    if (bytes < 2 * huge)
        return;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (at + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (at + bytes) & ~(huge - 1);
    if (end > begin)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// A byte buffer from allocateBytes.
struct FreeBytes {
    void operator()(char* p) const noexcept { std::free(p); }
};
using Bytes = std::unique_ptr<char[], FreeBytes>;

// n bytes (at least one), uninitialised. A buffer of several megabytes starts on a huge-page
// boundary, so that all of it can be backed by huge pages, and is advised so. Throws
// std::bad_alloc when the memory is not there.
inline Bytes allocateBytes(std::size_t n)
{
    constexpr std::size_t huge = std::size_t(1) << 21;
    n = n > 0 ? n : 1;
    void* p = nullptr;
    if (n >= 2 * huge) {
        const std::size_t rounded = (n + huge - 1) & ~(huge - 1);
        if (rounded < n || ::posix_memalign(&p, huge, rounded) != 0)
            throw std::bad_alloc();
        adviseHugePages(p, rounded);
    } else if (!(p = std::malloc(n))) {
        throw std::bad_alloc();
    }
    return Bytes(static_cast<char*>(p));
}

// The allocator of allocateBytes, for containers of the reader's own.
template <class T> struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return reinterpret_cast<T*>(allocateBytes(n * sizeof(T)).release());
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
    friend bool operator!=(const LargeAllocator&, const LargeAllocator&) { return false; }
};

} // namespace jcampmem
