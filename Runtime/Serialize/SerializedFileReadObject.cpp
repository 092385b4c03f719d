// The part of SerializedFile that produces engine objects.
#include <cstdio>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Serialize/SerializedFile.h"

namespace
{
constexpr int kMonoBehaviourClassID = 114;
}

// A null object is produced here from the entry's class, and a non-null one is filled in place. An
// identifier that is not in the table or is marked destroyed leaves object as it was passed in,
// with no error.
void SerializedFile::ReadObject(int32_t localIdentifier, int32_t instanceID, int creationMode, bool persistent,
    bool* didChangeLayout, Object*& object)
{
    const SerializedObjectInfo* found = FindObject(localIdentifier);
    if (found == nullptr || found->isDestroyed != 0)
        return;
    // A copy: destroying an object while this one is read marks it in the
    // table, which may move the entries.
    const SerializedObjectInfo entry = *found;
    const SerializedObjectInfo* info = &entry;

    if (object == nullptr)
    {
        object = Object::Produce(info->classID, instanceID, kMemBaseObject, ObjectCreationMode(creationMode));
        if (object == nullptr)
        {
            ErrorString("Could not produce class with ID " + std::to_string(info->classID));
            return;
        }
    }
    // Comes before Transfer, so code that runs during the read already finds the flag set.
    object->SetIsPersistent(persistent);

    if (!m_BigEndian)
    {
        uint32_t flags = m_Options | kReadWriteFromSerializedFile;
        if (creationMode == kCreateObjectFromNonMainThread)
            flags |= kLoadingOnNonMainThread;
        BinaryReadTransfer transfer(flags, 0);
        CachedReader& reader = transfer.GetCachedReader();
        // byteStart already includes the data offset; m_BaseOffset adds the place where the
        // serialized file begins in the source. With a base of 100 and a byteStart of 4096 the
        // read starts at 4196.
        const size_t start = size_t(m_BaseOffset) + size_t(info->byteStart);
        reader.InitRead(m_ReadSource, start, size_t(info->byteSize));
        reader.SetResourceImages(m_ResourceImages);
        object->Transfer(transfer);
        size_t end = reader.EndRead();
        // A refused read leaves the position at the last valid place, so an overrun can show up as
        // a short count. For 16 bytes at 8, a four-byte read from 23 is refused, EndRead returns
        // 23 and read is 15.
        int64_t read = int64_t(end) - int64_t(start);
        if (read != info->byteSize)
        {
            char text[512];
            if (info->classID == kMonoBehaviourClassID)
                std::snprintf(text, sizeof(text),
                    "A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\n"
                    "Did you #ifdef TEVLO_EDITOR a section of your serialized properties in any of your scripts?",
                    int(read), int(info->byteSize));
            else
                std::snprintf(text, sizeof(text), "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                    Object::ClassIDToString(info->classID), int(read), int(info->byteSize));
            ErrorString(text);
        }
        if (didChangeLayout != nullptr)
            *didChangeLayout = false;
    }

    // Shifting the mask down to bit 0 gives the field's highest value, which sets every hide flag.
    if ((m_Options & kIsBuiltinResourcesFile) != 0)
        object->SetHideFlags(int(Object::kHideFlagsMask >> Object::kHideFlagsShift));
}

// Appends in table order and does not clear output first.
void SerializedFile::GetAllFileIDs(std::vector<int32_t>& output) const
{
    for (const SerializedObjectInfo& info : m_Objects)
    {
        if (info.isDestroyed != 0)
            continue;
        // Without a record or a factory the class cannot be produced, so its objects are not
        // listed.
        const ClassRecord* record = Object::GetClassRecord(info.classID);
        if (record != nullptr && record->factory != nullptr)
            output.push_back(info.localIdentifier);
    }
}
