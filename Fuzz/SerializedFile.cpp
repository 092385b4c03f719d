// Opens fuzzed bytes as a serialized file and reads every object in it.
// The first byte chooses the input's use: odd values take the rest as a whole
// file, even ones as the data of one object inside a well-formed file, so
// that the class transfers see corrupt data too; bits 1-2 of an even byte
// choose that object's class (the test asset, a game object, a transform or
// a plain component).
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
struct FuzzRef
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template<class T> void Transfer(T& transfer) { transfer.TransferPPtrID(instanceID); }
};

struct FuzzPair
{
    std::string key;
    std::vector<float> values;
    static const char* GetTypeString() { return "FuzzPair"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(key, "key");
        transfer.Transfer(values, "values");
    }
};

class FuzzAsset : public Object
{
public:
    static constexpr int kClassID = 7;
    FuzzAsset(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    int GetClassID() const override { return kClassID; }
    template<class T> void TransferFields(T& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(m_Numbers, "m_Numbers");
        transfer.Transfer(m_Pairs, "m_Pairs");
        transfer.Transfer(m_Tags, "m_Tags");
        transfer.Transfer(m_Reference, "m_Reference");
        int32_t blobSize = int32_t(m_Blob.size());
        transfer.TransferTypelessSize(blobSize);
        if constexpr (std::is_same_v<T, BinaryReadTransfer>)
        {
            m_Blob.resize(size_t(blobSize));
            transfer.TransferTypelessData(blobSize, m_Blob.data());
        }
        else
            transfer.TransferTypelessData(blobSize, m_Blob.data());
        transfer.Transfer(m_Wide, "m_Wide");
    }
    // No type tree: the class describes nothing.
    void TransferFields(TypeTreeTransfer&) {}
    TEVLO_INLINE_TRANSFERS();

    std::string m_Name;
    bool m_Flag = false;
    std::vector<int32_t> m_Numbers;
    std::vector<FuzzPair> m_Pairs;
    std::vector<std::string> m_Tags;
    FuzzRef m_Reference;
    std::vector<uint8_t> m_Blob;
    int64_t m_Wide = 0;
};

void RegisterFuzzAsset()
{
    Object::RegisterClass(FuzzAsset::kClassID, 0, "FuzzAsset", int(sizeof(FuzzAsset)), &ProduceObjectOfClass<FuzzAsset>, false);
}

int Silence(int, const char*, va_list)
{
    return 0;
}

void ReadAll(SerializedFile& file)
{
    for (const SerializedObjectInfo& info : file.GetObjects())
    {
        Object* object = nullptr;
        file.ReadObject(info.localIdentifier, 0, kCreateObjectDefault, false, nullptr, object);
        if (object != nullptr)
            Object::DestroyImmediate(object);
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializePlayerRuntime();
    SetConsolePrintIntercept(Silence);
    ClassID(FuzzAsset::kClassID, &RegisterFuzzAsset, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ByteVector bytes;
    if ((data[0] & 1) != 0)
        bytes.assign(data + 1, data + size);
    else
    {
        SerializedFileWriterObject object;
        object.localIdentifier = 1;
        static const int16_t kObjectClasses[] = {FuzzAsset::kClassID, GameObject::kClassID, Transform::kClassID, Component::kClassID};
        object.classID = kObjectClasses[(data[0] >> 1) & 3];
        object.typeID = object.classID;
        object.data.assign(data + 1, data + size);
        SerializedFileIdentifier external;
        external.pathName = "sharedassets0.assets";
        BuildSerializedFileBytes({object}, {external}, SerializedFileWriterLayout(), bytes);
    }
    SerializedFile file;
    if (file.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(bytes), 0))
        ReadAll(file);
    return 0;
}
