// Reads fuzzed bytes as the data of one text asset, script asset or script
// manager inside a well-formed serialized file; the first byte picks the class.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
int Silence(int, const char*, va_list)
{
    return 0;
}
const int kClasses[] = {TextAsset::kClassID, MonoScript::kClassID, MonoManager::kClassID};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializePlayerRuntime();
    SetConsolePrintIntercept(Silence);
    RegisterScriptingEngineClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SerializedFileWriterObject object;
    object.localIdentifier = 1;
    object.classID = kClasses[data[0] % 3];
    object.typeID = object.classID;
    object.data.assign(data + 1, data + size);
    ByteVector bytes;
    BuildSerializedFileBytes({object}, {}, SerializedFileWriterLayout(), bytes);
    SerializedFile file;
    if (file.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(bytes), 0))
    {
        Object* read = nullptr;
        file.ReadObject(1, 0, kCreateObjectDefault, false, nullptr, read);
        if (read != nullptr)
            Object::DestroyImmediate(read);
    }
    return 0;
}
