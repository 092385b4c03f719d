#pragma once
// Start-up shared by the fuzzers that read the player's manager classes: the
// runtime, a silent console and the class tables with the player's classes.
#include <cstdarg>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"

inline int SilenceConsoleForFuzzing(int, const char*, va_list)
{
    return 0;
}

inline void StartPlayerClassesForFuzzing()
{
    InitializePlayerRuntime();
    SetConsolePrintIntercept(SilenceConsoleForFuzzing);
    RegisterPlayerClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
}

template<class T>
T* ProduceForFuzzing()
{
    return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}
