#pragma once
// Start-up shared by the fuzzers that read the player's manager classes: the
// runtime, a silent console and the class tables with the player's classes.
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"

inline void StartPlayerClassesForFuzzing()
{
    StartRuntimeForFuzzing();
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
