#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

// An append-only list of int32 in a chain of cells (the first 4096 bytes,
// each next one twice the last), so growing never moves what is stored.
// Collapse gives the values as one block, owned by the array until the next
// Collapse or its destruction.
class ChunkedIntArray
{
public:
    ChunkedIntArray() = default;
    ~ChunkedIntArray();
    ChunkedIntArray(const ChunkedIntArray&) = delete;
    ChunkedIntArray& operator=(const ChunkedIntArray&) = delete;

    void Append(int32_t value);
    void Append(const int32_t* values, size_t count);
    size_t GetCount() const { return m_Count; }
    // Null when nothing was appended.
    const int32_t* Collapse();

private:
    struct Cell
    {
        int32_t* data;
        size_t capacity;
        size_t used;
    };
    static constexpr size_t kFirstCellBytes = 4096;
    std::vector<Cell, StlAllocatorWithLabel<Cell, kMemTempAlloc>> m_Cells;
    int32_t* m_Collapsed = nullptr;
    size_t m_Count = 0;
};
