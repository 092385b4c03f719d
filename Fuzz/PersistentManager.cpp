// Hands fuzzed bytes to the persistent manager as a memory-block stream,
// bulk-loads every object of it (with or without preallocated instance IDs),
// integrates them, follows their references and unloads everything again.
// The first byte chooses the use: bit 0 preallocates IDs; with bit 1 the rest
// is a whole file, otherwise a well-formed file is built around three
// objects whose local identifiers (four bytes each) and data come from the
// input, with externals naming another file and the file itself.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
// A reference as it is serialized: the fields hold a bare instance ID, and TransferPPtrID does the
// work in each direction. The ID starts at 0 and stays there if no transfer writes it.
struct FuzzRef
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template<class T> void Transfer(T& transfer) { transfer.TransferPPtrID(instanceID); }
};

class FuzzLinked : public Object
{
public:
    static constexpr int kClassID = 7;
    FuzzLinked(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    int GetClassID() const override { return kClassID; }
    // The order of these calls is the order in which an object's data fills the fields, so the
    // input reaches m_Value first, then the two references, then the name. A TypeTreeTransfer
    // takes the non-template overload below instead, which overload resolution prefers.
    template<class T> void TransferFields(T& transfer)
    {
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_First, "m_First");
        transfer.Transfer(m_Second, "m_Second");
        transfer.Transfer(m_Name, "m_Name");
    }
    // No type tree: the class describes nothing.
    void TransferFields(TypeTreeTransfer&) {}
    TEVLO_INLINE_TRANSFERS();

    int32_t m_Value = 0;
    FuzzRef m_First;
    FuzzRef m_Second;
    std::string m_Name;
};

void RegisterFuzzLinked()
{
    Object::RegisterClass(FuzzLinked::kClassID, 0, "FuzzLinked", int(sizeof(FuzzLinked)), &ProduceObjectOfClass<FuzzLinked>, false);
}

int Silence(int, const char*, va_list)
{
    return 0;
}

// Reads in the machine's byte order and moves both data and size past what it took. Short input is
// no error: the bytes that are missing stay zero, so 05 01 alone gives 261 on a little-endian
// machine, and no input gives 0.
int32_t ReadInt32(const uint8_t*& data, size_t& size)
{
    int32_t value = 0;
    size_t take = size < 4 ? size : 4;
    std::memcpy(&value, data, take);
    data += take;
    size -= take;
    return value;
}

void BuildFile(const uint8_t* data, size_t size, ByteVector& bytes)
{
    std::vector<SerializedFileWriterObject> objects;
    std::set<int32_t> used;
    for (int i = 0; i < 3; ++i)
    {
        SerializedFileWriterObject object;
        object.localIdentifier = ReadInt32(data, size);
        // Local identifiers stay unique within the file. A repeated one costs its four bytes but
        // takes no data, which is left for the next object. With no input at all the three
        // identifiers are 0, so one object without data remains.
        if (!used.insert(object.localIdentifier).second)
            continue;
        object.classID = FuzzLinked::kClassID;
        object.typeID = object.classID;
        // An equal share of what is left for the objects still to come; the last takes the rest.
        // From 30 bytes: 4 for the identifier and 26 / 3 = 8 of data, then 4 and 14 / 2 = 7, then
        // 4 and the final 3.
        size_t take = size / size_t(3 - i);
        object.data.assign(data, data + take);
        data += take;
        size -= take;
        objects.push_back(std::move(object));
    }
    SerializedFileIdentifier other;
    other.pathName = "sharedassets0.assets";
    SerializedFileIdentifier self;
    // The same name the stream is loaded under below, so a reference through this external leads
    // back into the file being read.
    self.pathName = "fuzz";
    BuildSerializedFileBytes(objects, {other, self}, SerializedFileWriterLayout(), bytes);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializePlayerRuntime();
    SetConsolePrintIntercept(Silence);
    // References into other files find nothing on disk.
    SetBaseDirectoryForRelativePaths("/nonexistent-tevlo-fuzz-data");
    // The class has to be announced before the tables are built two calls further on, or its
    // objects could not be produced by class ID.
    ClassID(FuzzLinked::kClassID, &RegisterFuzzLinked, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool preallocate = (data[0] & 1) != 0;
    ByteVector bytes;
    if ((data[0] & 2) != 0)
        bytes.assign(data + 1, data + size);
    else
        BuildFile(data + 1, size - 1, bytes);
    // A whole-file input of one byte leaves nothing here, and there would be no block to hand
    // over.
    if (bytes.empty())
        return 0;

    // The blocks point into bytes and copy nothing, so bytes must not be resized while the stream
    // is in use. The last block may be short: two and a half blocks of data give three pointers,
    // and the total size passed along marks the end.
    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < bytes.size(); offset += kMemoryBlockStreamBlockSize)
        blocks.push_back(bytes.data() + offset);

    // Taken before the manager exists, so that whatever this input creates shows up as the
    // difference at the end.
    std::vector<int> before;
    Object::FindAllDerivedObjectIDs(0, &before, true);
    PersistentManager* manager = CreatePersistentManager();
    manager->EnsureMinimumInstanceID();
    if (manager->LoadMemoryBlockStream("fuzz", blocks.data(), 0, bytes.size()))
    {
        LoadProgress progress;
        manager->LoadFileCompletelyThreaded("fuzz", nullptr, nullptr, -1, preallocate, progress);
        manager->IntegrateAllThreadedObjects();
        std::vector<int> loaded;
        Object::FindAllDerivedObjectIDs(FuzzLinked::kClassID, &loaded, true);
        // The walk goes over IDs and looks each object up afresh, since following a reference may
        // change which objects exist. An ID without an object gives null, which the cast passes on
        // and the test skips.
        for (int id : loaded)
            if (FuzzLinked* linked = dynamic_cast<FuzzLinked*>(Object::FindObjectByInstanceID(id)))
            {
                InstanceIDToObject(linked->m_First.instanceID);
                InstanceIDToObject(linked->m_Second.instanceID);
            }
        manager->UnloadUnusedStreams();
    }
    std::vector<int> after;
    Object::FindAllDerivedObjectIDs(0, &after, true);
    std::set<int> existing(before.begin(), before.end());
    // Runs even when the stream was refused, and while the manager still exists. Objects from
    // before the run are kept; the rest go, so that the next input meets the same set.
    for (int id : after)
        if (existing.count(id) == 0)
            Object::DestroyImmediate(Object::FindObjectByInstanceID(id));
    manager->UnloadStream("fuzz");
    DestroyPersistentManager();
    return 0;
}
