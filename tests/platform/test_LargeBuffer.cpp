// Large buffers: every size usable to its last byte, the mapped ones on huge-page boundaries,
// and a vector growing across the threshold keeping its items.
#include "platform/LargeBuffer.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <vector>

TEST(LargeBuffer, EverySizeIsUsableAndTheMappedOnesStartOnAHugePage)
{
    for (const std::size_t bytes : {std::size_t{1}, kLargeBufferMinimum - 1, kLargeBufferMinimum, kHugePageSize,
                                    kHugePageSize + 1, 3 * kHugePageSize - 7}) {
        char* p = static_cast<char*>(LargeAllocate(bytes));
        ASSERT_NE(p, nullptr) << bytes;
        std::memset(p, 0x5A, bytes);
        EXPECT_EQ(p[bytes - 1], 0x5A) << bytes;
        if (bytes >= kLargeBufferMinimum) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kHugePageSize, 0u) << bytes;
        }
        LargeRelease(p, bytes);
    }
    LargeRelease(nullptr, kHugePageSize);
}

TEST(LargeBuffer, AVectorGrowingAcrossTheThresholdKeepsItsItems)
{
    std::vector<uint32_t, TLargeAllocator<uint32_t>> v;
    const auto n = static_cast<uint32_t>(kHugePageSize); // 8 MB of items: small, then mapped
    for (uint32_t i = 0; i < n; ++i)
        v.push_back(i * 2654435761u);
    for (uint32_t i = 0; i < n; i += 4099)
        ASSERT_EQ(v[i], i * 2654435761u) << i;
    EXPECT_EQ(v.back(), (n - 1) * 2654435761u);
}
