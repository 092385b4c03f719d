#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

// Bytes an asset either owns or borrows from the resource image of the file it
// was read from. A borrowed array is valid while that file stays open; any
// change through resize() or clear() makes it an owned array again.
template<MemoryLabel Label>
class ByteArrayWithLabel
{
public:
    using value_type = uint8_t;

    const uint8_t* data() const { return m_External != nullptr ? m_External : m_Owned.data(); }
    // Writable bytes; a borrowed array is copied into owned storage first.
    uint8_t* GetWritableData()
    {
        MakeOwned();
        return m_Owned.data();
    }
    size_t size() const { return m_External != nullptr ? m_ExternalSize : m_Owned.size(); }
    bool empty() const { return size() == 0; }
    bool IsExternal() const { return m_External != nullptr; }

    void resize(size_t size)
    {
        MakeOwned();
        m_Owned.resize(size);
    }
    void clear()
    {
        m_External = nullptr;
        m_ExternalSize = 0;
        m_Owned.clear();
    }
    void assign(const uint8_t* begin, const uint8_t* end)
    {
        clear();
        m_Owned.assign(begin, end);
    }
    // Refers to bytes the array does not own.
    void AssignExternal(const uint8_t* bytes, size_t size)
    {
        m_Owned.clear();
        m_External = size != 0 ? bytes : nullptr;
        m_ExternalSize = size != 0 ? size : 0;
    }

private:
    void MakeOwned()
    {
        if (m_External == nullptr)
            return;
        m_Owned.assign(m_External, m_External + m_ExternalSize);
        m_External = nullptr;
        m_ExternalSize = 0;
    }

    std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, Label>> m_Owned;
    const uint8_t* m_External = nullptr;
    size_t m_ExternalSize = 0;
};
