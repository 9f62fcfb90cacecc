#include "platform/LargeBuffer.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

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
