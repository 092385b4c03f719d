// Reads fuzzed bytes as the data of one compute shader or program text asset
// inside a well-formed serialized file, then prepares it as a load would; the
// first byte picks the class.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Compute/CGProgram.h"
#include "Runtime/Shaders/Compute/ComputeShader.h"
#include "Runtime/Shaders/Compute/ComputeShaderClasses.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
// Swallows each console message, so rejected inputs print nothing.
int Silence(int, const char*, va_list)
{
    return 0;
}
const int kClasses[] = {ComputeShader::kClassID, CGProgram::kClassID};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializePlayerRuntime();
    SetConsolePrintIntercept(Silence);
    RegisterScriptingEngineClasses();
    // Classes are registered before the tables are built and the classes initialised, so both
    // types in kClasses are known by the time an input asks for one.
    RegisterComputeShaderClasses();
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
    // An even first byte selects ComputeShader and an odd one CGProgram: 7 % 2 is 1, the second
    // entry.
    object.classID = int16_t(kClasses[data[0] % 2]);
    object.typeID = object.classID;
    // The selector byte is left out of the object's data. A one-byte input therefore gives an
    // object with an empty body.
    object.data.assign(data + 1, data + size);
    ByteVector bytes;
    BuildSerializedFileBytes({object}, {}, SerializedFileWriterLayout(), bytes);
    SerializedFile file;
    if (file.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(bytes), 0))
    {
        Object* read = nullptr;
        // The 1 is the localIdentifier given to the written object; the two must stay equal for
        // the read to find it.
        file.ReadObject(1, 0, kCreateObjectDefault, false, nullptr, read);
        if (read != nullptr)
        {
            read->AwakeFromLoad(kDidLoadFromDisk);
            // One process runs many inputs, so the object is destroyed here rather than piling up.
            Object::DestroyImmediate(read);
        }
    }
    return 0;
}
