// databuilder <folder>: writes the files of the project's default Data folder.
#include <cstdio>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Tools/DataBuilder/DataBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: databuilder <folder>\n");
        return 2;
    }
    InitializePlayerRuntime();
    // Objects are made through the class factory: the class tables come first.
    // The script manager, script assets and script components are written
    // through the bridge's own classes.
    RegisterPlayerClasses();
    RegisterScriptingEngineClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    bool ok = BuildDefaultDataFolder(argv[1]);
    Object::CleanupAllClasses();
    ShutdownPlayerRuntime();
    if (!ok)
    {
        std::fprintf(stderr, "databuilder: could not write the data folder '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
