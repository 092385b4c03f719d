/*
 * Helpers for tests of serialized objects: they search the direct children of a type tree, read an
 * integer from raw bytes and copy an object through its serialized form, so only what it
 * serializes arrives.
 */
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/TypeTree.h"

// The child of `node` with the name, or null.
inline const TypeTree* FindChild(const TypeTree& node, const char* name)
{
    // The first match wins. The result points into the tree and is valid only while the tree is
    // unchanged.
    for (const TypeTree& child : node.m_Children)
        if (std::strcmp(child.m_Name.c_str(), name) == 0)
            return &child;
    return nullptr;
}

inline std::vector<std::string> ChildNames(const TypeTree& node)
{
    std::vector<std::string> names;
    for (const TypeTree& child : node.m_Children)
        names.emplace_back(child.m_Name.c_str());
    return names;
}

inline int32_t ReadInt32At(const ByteVector& bytes, size_t offset)
{
    int32_t value = 0;
    // Copying allows an unaligned offset. The caller must make sure that four bytes follow it.
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// Writes `source` and reads the bytes into `destination`.
inline void CopyThroughBytes(Object& source, Object& destination)
{
    ByteVector bytes;
    WriteObjectToBuffer(source, bytes, 0);
    ReadObjectFromBuffer(destination, bytes, 0);
}
