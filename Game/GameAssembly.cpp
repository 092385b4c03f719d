#include "Game/GameAssembly.h"
#include <string>
#include "Game/Battle/BattleScripts.h"
#include "Game/Items/ItemsScripts.h"
#include "Game/Map/MapScripts.h"
#include "Game/Screens/ScreensScripts.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
ScriptImage* g_Image = nullptr;
}

void RegisterGameClasses(ScriptImage* image)
{
    RegisterScreensScripts(image);
    RegisterBattleScripts(image);
    RegisterMapScripts(image);
    RegisterItemsScripts(image);
}

ScriptImage* RegisterGameAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    // A host may have registered the classes under the assembly's name
    // already (the tests' start-up does).
    g_Image = ScriptImageFind(kGameAssembly);
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kGameAssembly, &RegisterGameClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kGameAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
