#include "Tools/DataBuilder/DataBuilder.h"
#include <algorithm>
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
// The script manager of "mainData": the engine's script assembly comes
// first, it is the image the engine classes are looked up in.
void AddScriptManager(DataFolderBuilder& builder)
{
    RegisterScriptingEngineClasses();
    // Building data must not replace the manager of a running engine.
    Object* inForce = GetManagerTable().GetManagerIfExists(kMonoManagerSlot);
    MonoManager* manager = builder.Create<MonoManager>("mainData");
    GetManagerTable().SetManager(kMonoManagerSlot, inForce);
    if (manager != nullptr)
        manager->GetAssemblyNames() = {"TevloEngine.dll"};
}
} // namespace

void AddDefaultDataObjects(DataFolderBuilder& builder)
{
    AddScriptManager(builder);
}

bool BuildDefaultDataFolder(const std::string& folder)
{
    DataFolderBuilder builder;
    AddDefaultDataObjects(builder);
    if (!builder.WriteFolder(folder))
        return false;
    // Files no subsystem filled are still written, empty, so that the player
    // finds its start-up files.
    const std::vector<std::string> names = builder.GetFileNames();
    for (const char* name : {"mainData", "sharedassets0.assets"})
    {
        if (std::find(names.begin(), names.end(), name) != names.end())
            continue;
        ByteVector bytes;
        BuildSerializedFileBytes({}, {}, SerializedFileWriterLayout(), bytes);
        if (!WriteBytesToFile(folder + "/" + name, bytes))
            return false;
    }
    return true;
}
