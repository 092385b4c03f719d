#pragma once
// The main of a benchmark that makes real game objects and components: the
// runtime, one module installed (before the class tables, as the player
// does), the class tables, the managers and the message dispatcher, then
// every benchmark of the file, then the shutdown.
#include <benchmark/benchmark.h>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"

inline int RunEngineBenchmarks(int argc, char** argv, void (*installModule)(), void (*afterStart)() = nullptr,
    void (*beforeShutdown)() = nullptr)
{
    InitializePlayerRuntime();
    installModule();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    InitializeManagerTable();
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    Object::PostInitializeAllClasses();
    GetMessageDispatcher().Initialize();
    if (afterStart != nullptr)
        afterStart();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeShutdown != nullptr)
        beforeShutdown();
    ShutdownPlayerRuntime();
    return 0;
}
