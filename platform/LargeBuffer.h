// Memory for large arrays that are filled once, on huge pages where the system offers them.
// On small pages, mapping fresh memory costs more than filling it: a listing or a comparison
// of a large file spends most of its time in page faults otherwise.
#pragma once
#include <cstddef>

inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;
// Blocks from this size on are mapped on their own in whole huge pages, aligned to and advised
// for them; smaller ones come from the heap, as they would leave most of a huge page empty.
inline constexpr std::size_t kLargeBufferMinimum = kHugePageSize / 2;

void* LargeAllocate(std::size_t bytes);
// bytes: the size given to LargeAllocate.
void LargeRelease(void* p, std::size_t bytes) noexcept;

// Memory mapped on small pages of its own, whose pages can be moved elsewhere without copying
// their bytes. bytes need not be a multiple of the page size.
void* MapPages(std::size_t bytes);
void UnmapPages(void* p, std::size_t bytes) noexcept;
std::size_t PageSize();
// Moves the pages from .. from + bytes (page-aligned, of memory from MapPages) to to (aligned, in
// memory from MapPages); what stood at to is gone. from stays mapped and reads as zeros. False
// when the system refuses: nothing moved, so the caller copies instead.
bool MovePages(void* from, void* to, std::size_t bytes) noexcept;

template <typename T>
struct TLargeAllocator {
    using value_type = T;
    TLargeAllocator() = default;
    template <typename U>
    TLargeAllocator(const TLargeAllocator<U>&)
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(LargeAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { LargeRelease(p, n * sizeof(T)); }
    friend bool operator==(const TLargeAllocator&, const TLargeAllocator&) { return true; }
};
