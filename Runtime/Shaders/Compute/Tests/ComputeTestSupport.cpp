/*
 * Starts the engine once for the test program, without graphics, and reads a built file back into
 * a live object. The environment installs services and registers classes before initialization,
 * which the reads in the tests depend on.
 */
#include "Runtime/Shaders/Compute/Tests/ComputeTestSupport.h"
#include <gtest/gtest.h>
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Compute/ComputeShaderClasses.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
// The engine as the player starts it, with these assets' classes.
class ComputeClassesEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        InstallPlayerEngineServices();
        RegisterPlayerClasses();
        RegisterScriptingEngineClasses();
        RegisterComputeShaderClasses();
        InitializeEngineWithoutGraphics();
    }
};

// Registered during static initialization, before main runs the tests; the test framework owns and
// deletes the environment.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ComputeClassesEnvironment);
} // namespace

Object* ReadBuiltObject(const DataFolderBuilder& builder, const std::string& fileName)
{
    ByteVector bytes;
    if (!builder.BuildFile(fileName, bytes))
        return nullptr;
    SerializedFile file;
    if (!file.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(bytes), 0))
        return nullptr;
    std::vector<int32_t> ids;
    file.GetAllFileIDs(ids);
    // More than one object would leave it unclear which to return, so that counts as a failure
    // too.
    if (ids.size() != 1)
        return nullptr;
    Object* object = nullptr;
    file.ReadObject(ids[0], 0, kCreateObjectDefault, false, nullptr, object);
    // ReadObject fills the fields; AwakeFromLoad then builds what derives from them.
    if (object != nullptr)
        object->AwakeFromLoad(kDidLoadFromDisk);
    return object;
}
