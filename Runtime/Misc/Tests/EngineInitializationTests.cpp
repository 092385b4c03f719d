/*
 * Runs one complete engine life, from start-up through a repeated graphics start to clean-up, and
 * checks the order of its steps. The engine services are replaced by lambdas that append their
 * names to g_Steps, which is compared as one joined string after each phase. Failed checks gather
 * as text in g_Problems, because the run happens in a child process that reports through its exit
 * code and stderr. A separate small test checks the platform code.
 */
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Misc/Tests/EngineFixture.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/TestMain/LogCapture.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <regex>

namespace
{
std::vector<std::string> g_Steps;
std::string g_Problems;

// A failed check does not stop the run, so one run can report several problems. Any text collected
// here makes the child process exit with 1.
void Check(bool condition, const std::string& what)
{
    if (!condition)
        g_Problems += what + "\n";
}

// The comma depends on the text so far and not on the position: {"a", "b"} gives "a,b", while
// empty items at the front leave no trace.
template<class T>
std::string Join(const std::vector<T>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

// The lambda captures nothing, so it converts to a plain function pointer; the name therefore has
// to be a literal.
#define STEP(name) [] { g_Steps.push_back(name); }

void InstallRecordingServices()
{
    EngineServices& s = GetEngineServices();
    s.isGfxDevice = [] { return true; };
    s.finishRendering = STEP("finishRendering");
    s.initPrismcode = STEP("initPrismcode");
    // Answers null, so graphics start-up has to succeed without a default shader.
    s.getDefaultShader = []() -> Object* {
        g_Steps.push_back("getDefaultShader");
        return nullptr;
    };
    s.cleanupShaderModule = STEP("cleanupShaderModule");
    s.resetGrabPassTextures = STEP("resetGrabPassTextures");
    s.createTempRenderTexturePool = STEP("createTempRenderTexturePool");
    s.destroyTempRenderTexturePool = STEP("destroyTempRenderTexturePool");
    s.releaseAllTempRenderTextures = STEP("releaseAllTempRenderTextures");
    s.initGUIManager = STEP("initGUIManager");
    // The job scheduler, which has no service, goes between these two.
    s.cleanupGUIManager = [] { g_Steps.push_back(GetJobScheduler() != nullptr ? "cleanupGUIManager" : "cleanupGUIManager(without jobs)"); };
    s.flushTextMeshGenerators = STEP("flushTextMeshGenerators");
    s.initializeScreenManager = STEP("initializeScreenManager");
    s.releaseScreenManager = STEP("releaseScreenManager");
    // The recorded name changes if the scheduler still exists here, or if it is already gone in
    // cleanupGUIManager. The plain comparison of the clean-up order thus also proves that the
    // scheduler is destroyed between these two steps.
    s.releaseCursorManager = [] { g_Steps.push_back(GetJobScheduler() == nullptr ? "releaseCursorManager" : "releaseCursorManager(with jobs)"); };
    s.waitForScreenShotWriter = STEP("waitForScreenShotWriter");
}

// Runs the whole engine life in a fresh process; answers the problems found.
void RunEngineLifecycle()
{
    // Services, test classes and the graphics callback are put in place before the first
    // initialiser, which already calls some of the services and builds the class tables.
    InstallRecordingServices();
    RecordEngineTestClasses();
    GetGlobalCallbackList(kDidInitializeGraphicsCallbacks).Register(STEP("graphicsCallbacks"));

    Check(InitializeEngineWithoutGraphics(), "initialise without graphics answered false");
    Check(Join(g_Steps) == "createTempRenderTexturePool,initializeScreenManager,initGUIManager", "start-up order: " + Join(g_Steps));
    Check(Object::AreClassTablesBuilt() && GetMessageDispatcherPtr() != nullptr, "classes or dispatcher missing");
    Check(GetManagerTable().classIDs[kTimeManagerSlot] == 5, "manager table not initialised");

    g_Steps.clear();
    {
        LogCapture console;
        Check(InitializeEngineGraphics(), "graphics initialisation answered false");
        std::string text = console.AllText();
        std::regex version("Initialize engine version: 4\\.6\\.6f2 \\([0-9a-f]{12}\\)\n");
        // regex_match has to cover the whole text, so any further line printed during graphics
        // start-up fails this check too.
        Check(std::regex_match(text, version), "version line: '" + text + "'");
    }
    Check(Join(g_Steps) == "initPrismcode,getDefaultShader,graphicsCallbacks", "graphics order: " + Join(g_Steps));
    JobScheduler* scheduler = GetJobScheduler();
    Check(scheduler != nullptr, "no job scheduler");
    Check(GetMessageDispatcher().IsInitialized(), "message tables not built");
    Check(GetBuiltinResourceManager().IsReady() && GetBuiltinResourceManager().GetResources().size() == 68, "built-in table not ready");
    {
        LogCapture console;
        // The second call must answer true and do nothing: no output, no step, and the same
        // scheduler object as before.
        g_Steps.clear();
        Check(InitializeEngineGraphics(), "second graphics initialisation answered false");
        Check(console.AllText().empty() && g_Steps.empty() && GetJobScheduler() == scheduler, "second graphics initialisation did work");
    }

    // Objects of every kind the passes tell apart.
    MakeLabelledObject("scene");
    GameObject& kept = MakeLabelledObject("dontsave", kDontSave);
    GameObject& persistent = MakeLabelledObject("persistent");
    persistent.SetIsPersistent(true);
    // The flag belongs to each object separately, so the components are marked along with their
    // game object.
    for (int i = 0; i < persistent.GetComponentCount(); ++i)
        persistent.GetComponentPtrAtIndex(i)->SetIsPersistent(true);
    Check(kept.IsActive(), "kept object inactive");
    ManagerTable& table = GetManagerTable();
    // Replace the managers of four slots by probes; the others were never made here.
    const int slots[] = {0, 7, 20, 21};
    // The slots are filled upwards and are expected to be emptied downwards, from 21 to 0.
    for (int slot : slots)
    {
        auto* manager = static_cast<ProbeManager*>(Object::Produce(kProbeManagerClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->label = "slot" + std::to_string(slot);
        table.SetManager(slot, manager);
    }
    // This manager sits in no slot, so clearing the table does not reach it and clean-up has to
    // find it among the remaining objects.
    Object* loose = Object::Produce(kProbeManagerClassID, 0, kMemBaseObject, kCreateObjectDefault);
    static_cast<ProbeManager*>(loose)->label = "loose";

    g_Steps.clear();
    // Cleared right before clean-up, so the list holds just the objects that clean-up itself
    // destroys.
    DeletionOrder().clear();
    CleanupEngine();
    const std::string order = Join(DeletionOrder());
    // The groups have a fixed order: scene object, DontSave object, persistent object, then the
    // slots from the highest down. Only "loose" and "slot0" may change places, so both results are
    // accepted.
    Check(order == "scene,dontsave,persistent,slot21,slot20,slot7,slot0,loose" || order == "scene,dontsave,persistent,slot21,slot20,slot7,loose,slot0",
        "deletion order: " + order);
    // flushTextMeshGenerators is expected twice in a row; a single flush fails the comparison.
    Check(Join(g_Steps) ==
              "finishRendering,flushTextMeshGenerators,flushTextMeshGenerators,releaseAllTempRenderTextures,resetGrabPassTextures,"
              "waitForScreenShotWriter,cleanupShaderModule,destroyTempRenderTexturePool,cleanupGUIManager,releaseCursorManager,releaseScreenManager",
        "clean-up order: " + Join(g_Steps));
    Check(Object::GetLoadedObjectCount() == 0, "objects left: " + std::to_string(Object::GetLoadedObjectCount()));
    Check(GetJobScheduler() == nullptr, "job scheduler left");
    Check(GetMessageDispatcherPtr() == nullptr, "dispatcher left");
    Check(Object::GetClassCallbacks(1) == nullptr, "class callbacks left");
    // The reference was taken before clean-up and is still used here, so the manager table itself
    // has to outlive CleanupEngine with its slots emptied.
    for (int slot = 0; slot < kManagerCount; ++slot)
        Check(table.GetManagerIfExists(slot) == nullptr, "slot left: " + std::to_string(slot));
}
}

TEST(EngineLifecycle, StartsAndCleansUpInOrder)
{
    // The whole life runs in a process of its own, started for this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The "threadsafe" style starts the test binary anew for the child, so the engine is not yet
    // started there even if earlier tests in this process started it. _Exit skips static
    // destructors, which keeps them from affecting the exit code. On a wrong code the test
    // framework shows the child's stderr, and with it the problem list.
    EXPECT_EXIT(
        {
            RunEngineLifecycle();
            std::fputs(g_Problems.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(g_Problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(EngineLifecycle, RuntimePlatformIsThePlayerCode)
{
    EXPECT_EQ(GetRuntimePlatform(), 8);
}
