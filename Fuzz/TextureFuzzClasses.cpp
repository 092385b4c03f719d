// The class tables for the texture fuzzer, apart from the graphics headers
// (see TextureModule.h).
#include <cstdarg>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Textures/TextureModule.h"

namespace
{
int Silence(int, const char*, va_list) { return 0; }
}

void StartTextureClassesForFuzzing()
{
    InitializePlayerRuntime();
    SetConsolePrintIntercept(Silence);
    InstallTextureModule();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
}
