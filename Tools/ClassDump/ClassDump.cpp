// classdump player|databuilder: every engine class after the class
// registrations of the player's or the data builder's start-up.
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <string>
#include "Classes/ScriptingStartup.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Modules/EngineModuleList.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Shaders/Compute/ComputeShaderClasses.h"

// Runs one of two registration sequences and prints a line for each class ID that has a record,
// creating one instance where there is a factory to learn which C++ type it yields. Only the exact
// first argument "player" selects the first sequence; anything else, or no argument, takes the
// second. The registrations precede RegisterClassesAndBuildTables, and the loop looks up records
// and callbacks after it.
int main(int argc, char** argv)
{
    const bool player = argc > 1 && std::strcmp(argv[1], "player") == 0;
    InitializePlayerRuntime();
    if (player)
    {
        InstallScriptingStartup();
        InstallEngineModules();
        RegisterComputeShaderClasses();
        RegisterPlayerClasses();
    }
    else
    {
        RegisterPlayerClasses();
        RegisterScriptingEngineClasses();
        InstallEngineModules();
    }
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    for (int id = 0; id < kClassCount; ++id)
    {
        const ClassRecord* r = Object::GetClassRecord(id);
        const ClassCallbacks* c = Object::GetClassCallbacks(id);
        if (r == nullptr)
        {
            // An ID without a record is normally skipped in silence; it gets a line only if at
            // least one callback is set.
            if (c != nullptr && (c->registerClass || c->initialize || c->postInitialize || c->cleanup))
                std::printf("%d callbacks-without-record\n", id);
            continue;
        }
        std::string kind = "none";
        if (r->factory != nullptr)
        {
            Object* o = r->factory(kMemBaseObject, kCreateObjectDefault);
            if (o == nullptr)
                kind = "null";
            else
            {
                // Dereferencing inside typeid gives the dynamic type, so this names the class
                // actually built, in the compiler's own spelling.
                const char* n = typeid(*o).name();
                kind = std::strstr(n, "StandIn") != nullptr ? std::string("standin:") + n : std::string("real:") + n;
                if (o->GetClassID() != id)
                    kind += " WRONG-ID";
            }
        }
        // A class without a base prints base=-1. The cb digits follow the argument order, so
        // cb=1001 means registerClass and cleanup are set.
        std::printf("%d %s base=%d size=%d abstract=%d factory=%s cb=%d%d%d%d\n", id, r->name, r->base ? r->base->classID : -1, r->size,
            int(r->isAbstract), kind.c_str(), c && c->registerClass ? 1 : 0, c && c->initialize ? 1 : 0, c && c->postInitialize ? 1 : 0,
            c && c->cleanup ? 1 : 0);
    }
    return 0;
}
