#pragma once
#include <cstddef>
#include <cstdint>

// The one-word header that the default allocators and the fall-back heap put
// directly before every block they hand out: the caller's size shifted left by
// one, with bit 0 set when alignment padding lies before the header. In that
// case the word before the header holds the padding in bytes, so the raw block
// starts at pointer - padding - header.
namespace AllocationHeader
{
constexpr size_t kHeaderSize = sizeof(size_t);

// Bytes to take from the raw source for a block of `size` at `align`, or 0 when
// that does not fit in size_t. Raw blocks are at least kHeaderSize aligned.
inline size_t GetRequiredSize(size_t size, size_t align)
{
    const size_t extra = align + kHeaderSize - 1;
    return size > SIZE_MAX - extra ? 0 : size + extra;
}

inline size_t GetPadding(const void* raw, size_t align)
{
    return (size_t(0) - (reinterpret_cast<uintptr_t>(raw) + kHeaderSize)) & (align - 1);
}

inline void* Write(void* raw, size_t size, size_t align)
{
    const size_t padding = GetPadding(raw, align);
    char* header = static_cast<char*>(raw) + padding;
    if (padding != 0)
        reinterpret_cast<size_t*>(header)[-1] = padding;
    *reinterpret_cast<size_t*>(header) = (size << 1) | (padding != 0 ? 1u : 0u);
    return header + kHeaderSize;
}

inline size_t GetHeaderWord(const void* ptr)
{
    return reinterpret_cast<const size_t*>(ptr)[-1];
}

inline size_t GetSize(const void* ptr)
{
    return GetHeaderWord(ptr) >> 1;
}

inline size_t GetPaddingOf(const void* ptr)
{
    const size_t word = GetHeaderWord(ptr);
    return (word & 1) ? reinterpret_cast<const size_t*>(ptr)[-2] : 0;
}

inline void* GetRaw(const void* ptr)
{
    return const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize - GetPaddingOf(ptr);
}
}
