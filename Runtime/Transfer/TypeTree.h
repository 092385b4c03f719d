#pragma once
#include <cstdint>
#include <list>
#include <string>
#include "Runtime/Core/MemoryManager.h"

using TypeTreeString = std::basic_string<char, std::char_traits<char>, StlAllocatorWithLabel<char, kMemTypeTree>>;

// One node per serialized field: what the field is called, what type it has,
// how many bytes it takes and where it lives inside the described object.
class TypeTree
{
public:
    using Children = std::list<TypeTree, StlAllocatorWithLabel<TypeTree, kMemTypeTree>>;

    TypeTree();
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);
    ~TypeTree() = default;

    Children m_Children;
    TypeTree* m_Father = nullptr;
    TypeTreeString m_Type;
    TypeTreeString m_Name;
    int32_t m_ByteSize = -1;
    int32_t m_Index = -1;
    int32_t m_IsArray = 0;
    int32_t m_Version = 1;
    uint32_t m_MetaFlag = 0;
    int32_t m_ByteOffset = -1;
    void* m_DirectPtr = nullptr;

    // Resets the node to a freshly constructed one.
    void Reset();
    // Byte size, names, version, the align bit and the children, in order.
    bool IsEqual(const TypeTree& other) const;

private:
    void CopyFrom(const TypeTree& other);
};

inline bool operator==(const TypeTree& a, const TypeTree& b) { return a.IsEqual(b); }
inline bool operator!=(const TypeTree& a, const TypeTree& b) { return !a.IsEqual(b); }

// Walks from `root` one component of a dotted path ("m_Rect.x") at a time;
// null when some component names no child.
const TypeTree* FindTypeTreeNodeByPath(const TypeTree& root, const char* path);
