/*
 * Describes an object's fields as TypeTree nodes without moving any data. A class calls Transfer
 * for each field; this opens a node, lets SerializeTraits fill it in and closes it again. The
 * traits work on the active node, so they depend on being called between BeginField and EndField.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"

// The description transfer: moves no data, builds one TypeTree node per field.
class TypeTreeTransfer
{
public:
    TypeTreeTransfer(uint32_t flags, TypeTree& root, void* objectAddress, size_t objectSize);

    uint32_t GetFlags() const { return m_Flags; }
    // The first three answer false, so branches in a class that belong to reading, writing or
    // remapping are skipped during a description.
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsRemapping() const { return false; }
    bool IsDescribing() const { return true; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }

    void BeginField(const char* name, const char* typeName, void* data, uint32_t metaFlags);
    void EndField();
    void BeginArrayField(const char* name, const char* typeName, void* countAddress, uint32_t metaFlags);
    void EndArrayField();
    void SetVersion(int version);
    void Align();
    void TransferTypelessSize(const char* name, uint32_t metaFlags = 0);
    void TransferTypelessData();

    // The node being described; the caller sets its byte size for plain values.
    TypeTree* GetActiveNode() { return m_ActiveFather; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        BeginField(name, SerializeTraits<T>::GetTypeString(), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndField();
    }
    // Opens the object's root node: "Base" with the class name as type.
    template<class T>
    void TransferRoot(T& object, const char* className)
    {
        // The node becomes the root only if no field is open at this point.
        BeginField("Base", className, &object, 0);
        object.Transfer(*this);
        EndField();
    }

    // Sets the size of the open node, which must exist. The value itself is not looked at.
    template<class T>
    void TransferBasicData(T&) { m_ActiveFather->m_ByteSize = int32_t(sizeof(T)); }

    template<class StringType>
    void TransferString(StringType& data)
    {
        // Count and element are locals that give the nodes a type, so a string's text and length
        // do not affect the tree.
        int32_t count = 0;
        BeginArrayField("Array", "Array", &count, kHideInEditorMask);
        char element = 0;
        Transfer(element, "data");
        EndArrayField();
        // Runs after the array is closed, so the align flag falls on "Array" and not on "data".
        Align();
    }

    template<class VectorType>
    void TransferVector(VectorType& data)
    {
        int32_t count = 0;
        BeginArrayField("Array", "Array", &count, 0);
        // A default-made element is described in place of a real one, so an empty vector gives the
        // same tree as a full one.
        typename VectorType::value_type element{};
        Transfer(element, "data");
        EndArrayField();
    }

    // An object reference: "m_FileID" and "m_PathID", both int.
    void TransferPPtrID(int32_t& instanceID);

private:
    uint32_t m_Flags;
    TypeTree* m_Root;
    // Null before the root is opened and again after it is closed.
    TypeTree* m_ActiveFather = nullptr;
    char* m_ObjectAddress;
    size_t m_ObjectSize;
    // The next number to hand out, counted in the order in which fields are opened.
    int32_t m_Index = 0;
    bool m_InsideTypeless = false;
};
