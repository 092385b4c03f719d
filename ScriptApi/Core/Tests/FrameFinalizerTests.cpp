#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Misc/LevelIntegration.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"

namespace
{
int g_Generation = 0;
int g_Finalized = 0;

struct FrameFinalizable : ScriptObject
{
    int32_t generation;
    // Objects of an earlier run may be finalized late; they do not count.
    void Finalize()
    {
        if (generation == g_Generation)
            ++g_Finalized;
    }
};

ScriptClass* g_Class = nullptr;

void RegisterClasses(ScriptImage* image)
{
    g_Class = ScriptClassBuilder<FrameFinalizable>(image, "Frames", "FrameFinalizable", ScriptGetCorlib().objectClass)
                  .Field("generation", &FrameFinalizable::generation)
                  .Method<&FrameFinalizable::Finalize>("Finalize", kScriptMethodFamily | kScriptMethodVirtual);
}

// Out of line, so that no pointer to the objects stays in the test's frame.
__attribute__((noinline)) void AllocateUnreachable(int count)
{
    for (int i = 0; i < count; ++i)
        if (auto* object = static_cast<FrameFinalizable*>(ScriptObjectNew(g_Class)))
            object->generation = g_Generation;
}
bool EnsureFramesAssembly()
{
    static bool registered = false;
    if (!registered)
    {
        RtString error;
        registered = ScriptRegisterAssembly("Frames.dll", &RegisterClasses, &error) != nullptr;
        EXPECT_TRUE(registered) << error.c_str();
    }
    return registered;
}
} // namespace

TEST(FrameFinalizers, UnreachableScriptObjectsAreFinalizedAtTheEndOfTheFrame)
{
    GetTestMonoManager();
    ASSERT_TRUE(EnsureFramesAssembly());
    ++g_Generation;
    g_Finalized = 0;
    constexpr int kCount = 1000;
    AllocateUnreachable(kCount);
    ScriptGCCollect();
    // Collected objects wait for the frame; the collector runs none itself.
    EXPECT_EQ(g_Finalized, 0);
    ASSERT_TRUE(PlayerLoop(true, false, nullptr));
    // The collector is conservative: most, not necessarily all, are found.
    EXPECT_GT(g_Finalized, kCount / 2);
}

// The level integration collects the script heap once a load is in: with the
// player's services installed, objects the old level left unreachable are
// collected by the load, not at some later allocation.
TEST(FrameFinalizers, ALevelLoadCollectsUnreachableScriptObjects)
{
    GetTestMonoManager();
    ASSERT_TRUE(EnsureFramesAssembly());
    InstallPlayerEngineServices();
    ASSERT_NE(GetEngineServices().scriptingGarbageCollect, nullptr);

    ++g_Generation;
    constexpr int kCount = 1000;
    AllocateUnreachable(kCount);
    // What the allocations themselves happened to collect does not count.
    ScriptRunPendingFinalizers();
    const int early = g_Finalized;
    g_Finalized = 0;

    PostLevelLoadCleanup();
    ScriptRunPendingFinalizers();
    EXPECT_GT(g_Finalized, (kCount - early) / 2) << early << " were collected before the load";
}
