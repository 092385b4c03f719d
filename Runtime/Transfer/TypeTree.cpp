/*
 * Copies, compares and searches trees of field descriptions. Each node owns its children in a list
 * and points back at its father, so copying goes down recursively and sets the father links anew
 * at each level. Equality recurses in the same way, and the path search goes down one level per
 * name.
 */
#include "Runtime/Transfer/TypeTree.h"
#include <cstring>
#include "Runtime/Transfer/TransferFlags.h"

TypeTree::TypeTree() = default;

TypeTree::TypeTree(const TypeTree& other)
{
    CopyFrom(other);
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// Copies all but m_Father, since that link tells where this node sits and not what it describes.
// The source must not be a node below this one, because children are overwritten while it is read.
void TypeTree::CopyFrom(const TypeTree& other)
{
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    m_ByteOffset = other.m_ByteOffset;
    m_DirectPtr = other.m_DirectPtr;

    // Reuse existing children element by element; drop surplus ones and
    // append missing ones, so that a node can be assigned over a bigger tree.
    Children::iterator mine = m_Children.begin();
    Children::const_iterator theirs = other.m_Children.begin();
    for (; mine != m_Children.end() && theirs != other.m_Children.end(); ++mine, ++theirs)
        *mine = *theirs;
    m_Children.erase(mine, m_Children.end());
    for (; theirs != other.m_Children.end(); ++theirs)
        m_Children.push_back(*theirs);
    for (TypeTree& child : m_Children)
        child.m_Father = this;
}

void TypeTree::Reset()
{
    *this = TypeTree();
    m_Father = nullptr;
}

bool TypeTree::IsEqual(const TypeTree& other) const
{
    if (m_ByteSize != other.m_ByteSize || m_Name != other.m_Name || m_Type != other.m_Type || m_Version != other.m_Version)
        return false;
    if ((m_MetaFlag & kAlignBytesFlag) != (other.m_MetaFlag & kAlignBytesFlag))
        return false;
    // Equal counts let the loop below advance both iterators while testing just one.
    if (m_Children.size() != other.m_Children.size())
        return false;
    Children::const_iterator a = m_Children.begin();
    Children::const_iterator b = other.m_Children.begin();
    for (; a != m_Children.end(); ++a, ++b)
    {
        if (!a->IsEqual(*b))
            return false;
    }
    return true;
}

// An empty path gives the root itself, and among children of the same name the first wins. The
// path must not be null.
const TypeTree* FindTypeTreeNodeByPath(const TypeTree& root, const char* path)
{
    const TypeTree* node = &root;
    const char* component = path;
    while (node != nullptr && *component != '\0')
    {
        const char* end = std::strchr(component, '.');
        size_t length = end != nullptr ? size_t(end - component) : std::strlen(component);
        const TypeTree* found = nullptr;
        for (const TypeTree& child : node->m_Children)
        {
            // The component is not terminated at its dot, so the length is compared first:
            // "m_Inner.a" looks for 7 characters, then for 1.
            if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), component, length) == 0)
            {
                found = &child;
                break;
            }
        }
        node = found;
        if (end == nullptr)
            break;
        component = end + 1;
    }
    return node;
}
