/*
 * Orders keys byte by byte, lowest byte first, moving ranks and never the keys themselves. One
 * counting pass also tests whether the ranks kept from the last sort already fit. If they do not,
 * scatter passes write them into the second array and swap the two.
 */
#include "Runtime/Meshes/RadixSorter.h"
#include <numeric>
#include <utility>

const uint32_t* RadixSorter::Sort(const uint32_t* keys, uint32_t count, bool isSigned)
{
    if (count > m_Capacity)
    {
        m_Ranks.resize(count);
        m_Scratch.resize(count);
        m_Capacity = count;
        std::iota(m_Ranks.begin(), m_Ranks.begin() + count, 0u);
    }
    else if (count != m_Count)
    {
        // Ranks of a sort of another size may name keys past this count: the
        // order starts afresh instead of reading outside the keys.
        std::iota(m_Ranks.begin(), m_Ranks.begin() + count, 0u);
    }
    m_Count = count;
    if (count == 0)
        return m_Ranks.data();

    // The counts do not depend on the order of the keys, so one pass over them serves all four
    // scatter passes.
    uint32_t histograms[4][256] = {};
    bool sorted = true;
    uint32_t previous = keys[m_Ranks[0]];
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t key = keys[m_Ranks[i]];
        for (int b = 0; b < 4; ++b)
            ++histograms[b][(key >> (8 * b)) & 0xFF];
        if (sorted && i > 0)
            sorted = isSigned ? int32_t(previous) <= int32_t(key) : previous <= key;
        previous = key;
    }
    if (sorted)
        return m_Ranks.data();

    for (int b = 0; b < 4; ++b)
    {
        const uint32_t* histogram = histograms[b];
        int first = 0;
        while (histogram[first] == 0)
            ++first;
        // A byte that all keys share cannot change the order: 5, 3 and 9 differ in the lowest byte
        // alone, so one scatter pass runs.
        if (histogram[first] == count)
            continue;
        uint32_t offsets[256];
        if (isSigned && b == 3)
        {
            // Negative keys (top bit set) come before the others.
            uint32_t running = 0;
            // For keys -1 and 1 the top bytes are 255 and 0: offsets[255] becomes 0 and offsets[0]
            // becomes 1, so -1 lands first.
            for (int k = 128; k < 256; ++k)
            {
                offsets[k] = running;
                running += histogram[k];
            }
            for (int k = 0; k < 128; ++k)
            {
                offsets[k] = running;
                running += histogram[k];
            }
        }
        else
        {
            uint32_t running = 0;
            for (int k = 0; k < 256; ++k)
            {
                offsets[k] = running;
                running += histogram[k];
            }
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t rank = m_Ranks[i];
            m_Scratch[offsets[(keys[rank] >> (8 * b)) & 0xFF]++] = rank;
        }
        std::swap(m_Ranks, m_Scratch);
    }
    return m_Ranks.data();
}
