#pragma once
#include <cstddef>

// The size classes of the allocators' per-thread caches of small blocks:
// 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, ... bytes, four per power of two,
// so that rounding a request up to its class wastes at most a quarter.
namespace SmallBlockClasses
{
// Under AddressSanitizer every block goes back to the C library at once, so
// that its checks of use after release and of overruns see every block.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kThreadCachesEnabled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kThreadCachesEnabled = false;
#else
constexpr bool kThreadCachesEnabled = true;
#endif
#else
constexpr bool kThreadCachesEnabled = true;
#endif

// The class of the smallest size that holds `size` bytes.
constexpr int ClassOf(size_t size)
{
    if (size <= 32)
        return 0;
    const int high = 63 - __builtin_clzll(size - 1); // 2^high < size <= 2^(high + 1)
    const int shift = high - 2;
    const size_t quarters = ((size - 1) >> shift) + 1; // 5 to 8 quarters of 2^high
    return ((shift - 3) << 2) + int(quarters - 4);
}

constexpr size_t ClassSize(int index)
{
    return size_t(4 + (index & 3)) << ((index >> 2) + 3);
}

// The largest class whose size fits in `size` bytes, or -1 below the first.
constexpr int ClassWithin(size_t size)
{
    if (size < 32)
        return -1;
    const int index = ClassOf(size);
    return ClassSize(index) == size ? index : index - 1;
}

// Hands every block that the calling thread keeps in the allocators' caches
// (the default allocators' and the new/delete allocator's) back to the C
// library, so that a request the C library refused can be tried once more.
// Other threads' caches stay: only their owners touch them without a lock.
// True when any block went back.
bool ReleaseCallingThreadCaches();

static_assert(ClassSize(0) == 32 && ClassSize(ClassOf(33)) == 40 && ClassSize(ClassOf(64)) == 64 && ClassSize(ClassOf(65)) == 80);
static_assert(ClassWithin(31) == -1 && ClassWithin(32) == 0 && ClassWithin(39) == 0 && ClassWithin(40) == 1 && ClassWithin(79) == 4);
}
