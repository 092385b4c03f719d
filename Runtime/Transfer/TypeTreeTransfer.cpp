/*
 * Builds a type tree from nested begin and end calls. m_ActiveFather is the innermost open node:
 * BeginField hangs a new node below it and makes that the active one, and EndField adds the
 * finished node's size to its father and steps back up. Array, typeless and reference fields are
 * fixed sequences of these calls, so each begin needs its matching end.
 */
#include "Runtime/Transfer/TypeTreeTransfer.h"

TypeTreeTransfer::TypeTreeTransfer(uint32_t flags, TypeTree& root, void* objectAddress, size_t objectSize)
    : m_Flags(flags), m_Root(&root), m_ObjectAddress(static_cast<char*>(objectAddress)), m_ObjectSize(objectSize)
{
}

void TypeTreeTransfer::BeginField(const char* name, const char* typeName, void* data, uint32_t metaFlags)
{
    TypeTree* node;
    if (m_ActiveFather == nullptr)
    {
        // With no field open, the caller's root node is used instead of a new one. Its children
        // and offset are not cleared, so it should come in fresh.
        node = m_Root;
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    else
    {
        m_ActiveFather->m_Children.emplace_back();
        node = &m_ActiveFather->m_Children.back();
        node->m_Father = m_ActiveFather;
        // Attributes flow down to the members; "some child aligns" does not.
        node->m_MetaFlag = (metaFlags | m_ActiveFather->m_MetaFlag) & ~uint32_t(kAnyChildUsesAlignBytesFlag);
    }
    node->m_Type = typeName;
    node->m_Name = name;
    // A new node defaults to -1, which means variable; the sum built by EndField has to start from
    // 0.
    node->m_ByteSize = 0;

    if ((node->m_MetaFlag & kDontNumberInTree) != 0 && (m_Flags & kIgnoreDebugPropertiesForIndex) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_Index++;

    m_ActiveFather = node;
    char* address = static_cast<char*>(data);
    if (m_ObjectAddress != nullptr && address != nullptr && address >= m_ObjectAddress &&
        size_t(address - m_ObjectAddress) < m_ObjectSize)
        node->m_ByteOffset = int32_t(address - m_ObjectAddress);
    node->m_DirectPtr = data;
}

void TypeTreeTransfer::EndField()
{
    TypeTree* child = m_ActiveFather;
    if (child == nullptr)
        return;
    TypeTree* parent = child->m_Father;
    m_ActiveFather = parent;
    if (parent == nullptr)
        return;
    // Once variable, a node stays variable: sizes 4 and 1 add up to 5, but 5 and -1 give -1.
    if (child->m_ByteSize == -1 || parent->m_ByteSize == -1)
        parent->m_ByteSize = -1;
    else
        parent->m_ByteSize += child->m_ByteSize;
    if ((child->m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0)
        parent->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

// Leaves the array node open after its "size" child, so that the caller can add "data" and then
// call EndArrayField.
void TypeTreeTransfer::BeginArrayField(const char* name, const char* typeName, void* countAddress, uint32_t metaFlags)
{
    BeginField(name, typeName, nullptr, metaFlags);
    m_ActiveFather->m_IsArray = 1;
    BeginField("size", "int", countAddress, 0);
    m_ActiveFather->m_ByteSize = 4;
    EndField();
}

void TypeTreeTransfer::EndArrayField()
{
    if (m_ActiveFather == nullptr)
        return;
    // Replaces the sum of count and one element, because the real length depends on the data.
    m_ActiveFather->m_ByteSize = -1;
    EndField();
}

void TypeTreeTransfer::SetVersion(int version)
{
    if (m_ActiveFather != nullptr)
        m_ActiveFather->m_Version = version;
}

// Acts on the child closed last, so it has to follow that field's EndField. EndField carries the
// second flag on to the higher ancestors.
void TypeTreeTransfer::Align()
{
    if (m_ActiveFather == nullptr || m_ActiveFather->m_Children.empty())
        return;
    m_ActiveFather->m_Children.back().m_MetaFlag |= kAlignBytesFlag;
    m_ActiveFather->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::TransferTypelessSize(const char* name, uint32_t metaFlags)
{
    BeginArrayField(name, "TypelessData", nullptr, metaFlags);
    BeginField("data", "UInt8", nullptr, metaFlags);
    m_ActiveFather->m_ByteSize = 1;
    EndField();
    m_InsideTypeless = true;
    EndArrayField();
    // The blob is closed by now, so its father is active and the blob is the last child.
    Align();
}

void TypeTreeTransfer::TransferTypelessData()
{
    m_InsideTypeless = false;
}

void TypeTreeTransfer::TransferPPtrID(int32_t& instanceID)
{
    // The file ID has no member behind it, so its node gets no offset; m_PathID takes that of
    // instanceID.
    int32_t fileID = 0;
    BeginField("m_FileID", "int", &fileID, kHideInEditorMask);
    m_ActiveFather->m_ByteSize = 4;
    EndField();
    BeginField("m_PathID", "int", &instanceID, kHideInEditorMask);
    m_ActiveFather->m_ByteSize = 4;
    EndField();
}
