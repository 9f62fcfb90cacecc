#include "platform/LargeBuffer.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MREMAP_DONTUNMAP
#define MREMAP_DONTUNMAP 4
#endif

namespace {

std::size_t MappedSize(std::size_t bytes)
{
    return (bytes + kHugePageSize - 1) & ~(kHugePageSize - 1);
}

} // namespace

void* LargeAllocate(std::size_t bytes)
{
    if (bytes < kLargeBufferMinimum)
        return ::operator new(bytes);
    const std::size_t size = MappedSize(bytes);
    // One huge page more, trimmed so that the block starts on a huge-page boundary.
    void* raw = mmap(nullptr, size + kHugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    char* const base = static_cast<char*>(raw);
    char* const start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(base) + kHugePageSize - 1) &
                                                ~uintptr_t{kHugePageSize - 1});
    if (start > base)
        munmap(base, static_cast<std::size_t>(start - base));
    if (base + kHugePageSize > start)
        munmap(start + size, static_cast<std::size_t>(base + kHugePageSize - start));
    // Only a hint: where it is not taken, the block works on small pages.
    madvise(start, size, MADV_HUGEPAGE);
    return start;
}

void LargeRelease(void* p, std::size_t bytes) noexcept
{
    if (p == nullptr)
        return;
    if (bytes < kLargeBufferMinimum)
        ::operator delete(p);
    else
        munmap(p, MappedSize(bytes));
}

std::size_t PageSize()
{
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void* MapPages(std::size_t bytes)
{
    void* p = mmap(nullptr, bytes == 0 ? 1 : bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return p;
}

void UnmapPages(void* p, std::size_t bytes) noexcept
{
    if (p != nullptr)
        munmap(p, bytes == 0 ? 1 : bytes);
}

bool MovePages(void* from, void* to, std::size_t bytes) noexcept
{
    if (bytes == 0)
        return true;
    // Leaving the old range mapped keeps it the caller's: nothing else can be mapped into the hole.
    return mremap(from, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, to) != MAP_FAILED;
}
