#pragma once
#include <cstdint>
#include "Runtime/Core/MemoryLabels.h"

// A name in one word: either a pointer to an entry of the common-name table
// (bit 0 clear, nothing owned) or, with bit 0 set, a pointer to heap
// characters preceded by a 32-bit header (reference count in bits 0-15, the
// memory label of the block in bits 16-31).
class RefCountedString
{
public:
    RefCountedString();
    RefCountedString(const RefCountedString& other);
    RefCountedString& operator=(const RefCountedString& other);
    ~RefCountedString();

    void Assign(const char* text, MemoryLabel label);
    void AssignFrom(const RefCountedString& other);
    void CopyConstruct(const RefCountedString& other);
    void Release();

    const char* c_str() const { return m_Word != 0 ? reinterpret_cast<const char*>(m_Word & ~uintptr_t(1)) : ""; }
    bool IsShared() const { return (m_Word & 1u) == 0; }
    // Reference count of a heap string, 0 for a table entry.
    int GetRefCount() const;

    static constexpr int kMaxRefCount = 0xFFFF;

private:
    uintptr_t m_Word;
};

// The common-name table is built by a start-up callback; before that (and
// after shutdown) every name is a heap copy and the empty name a constant.
void InitializeCommonNameTable();
void CleanupCommonNameTable();
// The table's entry array, its entry count and capacity; null without a table.
const char* const* GetCommonNameEntries(int& count, int& capacity);
