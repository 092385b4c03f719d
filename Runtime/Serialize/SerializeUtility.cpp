/*
 * Runs an object's own Transfer method against different transfers to describe its fields, write
 * them to a buffer, read them back or visit its references. CopySerialized chains these: it
 * compares type trees where the layout can differ per instance, then writes the source to a buffer
 * and reads that into the destination. The reference collector hands itself to a
 * ReferenceRemapTransfer as the ID functor, so GenerateInstanceID is both the entry point of the
 * walk and its callback.
 */
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

void GenerateObjectTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    const ClassRecord* record = Object::GetClassRecord(object.GetClassID());
    size_t size = record != nullptr ? size_t(record->size) : 0;
    TypeTreeTransfer transfer(flags, tree, &object, size);
    transfer.BeginField("Base", Object::ClassIDToString(object.GetClassID()), &object, 0);
    object.Transfer(transfer);
    transfer.EndField();
}

void WriteObjectToBuffer(Object& object, ByteVector& buffer, uint32_t flags)
{
    ByteVector().swap(buffer);
    MemoryCacheWriter storage(buffer);
    BinaryWriteTransfer transfer(flags, kRunningTargetPlatform, 0);
    CachedWriter& writer = transfer.GetCachedWriter();
    writer.InitWrite(storage);
    object.Transfer(transfer);
    size_t end = writer.GetPosition();
    // The position is taken before CompleteWriting and must equal the number of bytes that reached
    // the buffer, which is why the buffer has to start out empty.
    if (!writer.CompleteWriting() || end != buffer.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromBuffer(Object& object, const ByteVector& buffer, uint32_t flags)
{
    MemoryCacheReader storage(buffer);
    BinaryReadTransfer transfer(flags, 0);
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(storage, 0, buffer.size());
    object.Transfer(transfer);
    size_t end = reader.EndRead();
    if (end > buffer.size())
        ErrorString("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // For such objects an equal class ID does not prove an equal layout, and with different fields
    // the destination would misread the source's bytes.
    if (source.HasInstanceSpecificLayout())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        GenerateObjectTypeTree(source, sourceTree, kPerformUnloadDependencyTracking);
        GenerateObjectTypeTree(destination, destinationTree, kPerformUnloadDependencyTracking);
        if (sourceTree != destinationTree)
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    ByteVector buffer;
    WriteObjectToBuffer(source, buffer, kPerformUnloadDependencyTracking);
    ReadObjectFromBuffer(destination, buffer, kPerformUnloadDependencyTracking);
    destination.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kStrongPPtrMask) == 0)
        return instanceID;
    if (m_Pending != nullptr)
    {
        // Met while visiting an object's references: visited by the loop below.
        m_Pending->push_back(instanceID);
        return instanceID;
    }
    std::vector<int32_t> pending{instanceID};
    // A set m_Pending marks the outer call: nested calls append to the list and return, so the
    // depth of the stack does not grow with the hierarchy. It points to a local vector and must be
    // null again before this call returns.
    m_Pending = &pending;
    while (!pending.empty())
    {
        const int32_t next = pending.back();
        pending.pop_back();
        Object* object = InstanceIDToObject(next);
        // The insert fails for an ID collected before, so shared objects and reference cycles are
        // visited once. An ID without an object is not collected.
        if (object == nullptr || !m_Collected.insert(next).second)
            continue;
        ReferenceRemapTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        object->Transfer(transfer);
    }
    m_Pending = nullptr;
    return instanceID;
}

void CollectStrongReferences(Object& object, std::set<int32_t>& collected)
{
    IDCollectorFunctor collector(collected);
    collector.GenerateInstanceID(object.GetInstanceID(), kStrongPPtrMask);
}
