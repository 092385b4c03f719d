/*
 * Stores appended integers in growing cells and copies them into one block on demand. Collapse
 * leaves the cells in place, so appending can go on and a later Collapse gives the longer list.
 */
#include "Runtime/Meshes/ChunkedIntArray.h"
#include <algorithm>
#include <cstring>

ChunkedIntArray::~ChunkedIntArray()
{
    for (const Cell& cell : m_Cells)
        TEVLO_FREE(kMemTempAlloc, cell.data);
    if (m_Collapsed != nullptr)
        TEVLO_FREE(kMemTempAlloc, m_Collapsed);
}

void ChunkedIntArray::Append(int32_t value)
{
    if (m_Cells.empty() || m_Cells.back().used == m_Cells.back().capacity)
    {
        // The first cell holds 4096 / 4 = 1024 values and the next 2048, so the 1025th value opens
        // the second cell.
        const size_t capacity = m_Cells.empty() ? kFirstCellBytes / sizeof(int32_t) : m_Cells.back().capacity * 2;
        m_Cells.push_back(Cell{static_cast<int32_t*>(TEVLO_MALLOC(kMemTempAlloc, capacity * sizeof(int32_t))), capacity, 0});
    }
    Cell& cell = m_Cells.back();
    cell.data[cell.used++] = value;
    ++m_Count;
}

void ChunkedIntArray::Append(const int32_t* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Append(values[i]);
}

const int32_t* ChunkedIntArray::Collapse()
{
    if (m_Collapsed != nullptr)
    {
        TEVLO_FREE(kMemTempAlloc, m_Collapsed);
        m_Collapsed = nullptr;
    }
    if (m_Count == 0)
        return nullptr;
    m_Collapsed = static_cast<int32_t*>(TEVLO_MALLOC(kMemTempAlloc, m_Count * sizeof(int32_t)));
    size_t at = 0;
    for (const Cell& cell : m_Cells)
    {
        // Cells are copied in the order they were filled, each up to its used count, since the
        // last may be part full.
        std::memcpy(m_Collapsed + at, cell.data, cell.used * sizeof(int32_t));
        at += cell.used;
    }
    return m_Collapsed;
}
