/*
 * Exercises the native side of the scripting backend: wrappers made for class IDs, object
 * references read on the main thread and on a loading thread, class lookup that depends on the
 * script manager's first assembly, and the log preprocessor that goes away with its manager. The
 * tests swap shared state, namely the manager in force, the persistent object hooks and the log
 * preprocessor, and set it back at the end because later tests run in the same process. Stub read
 * functions count their calls in globals, which tells a test which loading path was taken.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/PersistentObjectHooks.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Gives the expected class through the test environment. It is also used while another manager is
// in force, when GetEngineScriptingClass cannot find the same class.
ScriptingClassPtr EngineClass(const char* name) { return GetTestClass("TevloEngine", name); }

// Runs `f` on a thread of its own that is attached to the script runtime, as
// the loading thread is, and waits for it.
template<class F>
void OnAttachedThread(F f)
{
    // The join is needed twice over: destroying a std::thread that is still joinable ends the
    // process, and waiting here lets `f` use the caller's locals by reference.
    std::thread([&] {
        ScriptingThreadPtr thread = ScriptingThreadAttach();
        f();
        ScriptingThreadDetach(thread);
    }).join();
}
} // namespace

// The search starts at the native class and climbs through its bases until one has a managed
// class. An ID that is not registered has nowhere to start, so the result is null.
TEST(ScriptingBackendObjects, WrapperForAClassIDTakesTheNearestManagedClass)
{
    struct Case
    {
        const char* what;
        int classID;
        const char* managedClass; // null: no wrapper
    };
    const Case cases[] = {
        {"the root class itself", Object::kClassID, "Object"},
        {"a class with its own managed class", Transform::kClassID, "Transform"},
        {"a sealed managed class", GameObject::kClassID, "GameObject"},
        {"a class without one takes its base's", MonoScript::kClassID, "TextAsset"},
        {"an unregistered class ID", 99'999, nullptr},
        {"a negative class ID", -3, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptingObjectPtr wrapper = CreateScriptingObjectForClassID(c.classID);
        if (c.managedClass == nullptr)
        {
            EXPECT_EQ(wrapper, nullptr);
            continue;
        }
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(ScriptingObjectGetClass(wrapper), EngineClass(c.managedClass));
        // Made without a constructor and bound to nothing yet.
        EXPECT_EQ(GetInstanceIDFromScriptingObject(wrapper), 0);
        EXPECT_EQ(GetCachedPtrFromScriptingObject(wrapper), nullptr);
    }

    // Without a script manager there is no class table to ask.
    ScriptingManager* manager = GetScriptingManagerPtr();
    SetScriptingManagerPtr(nullptr);
    EXPECT_EQ(CreateScriptingObjectForClassID(Transform::kClassID), nullptr);
    SetScriptingManagerPtr(manager);
}

namespace
{
// Atomic because the stub writes these on the loading thread and the test reads them on the main
// thread.
std::atomic<int> g_ThreadedReads{0};
std::atomic<int> g_ThreadedReadID{0};
// A plain pointer is enough here. It is set before the thread starts or by that thread itself, and
// starting and joining a thread put those accesses in order.
Object* g_ThreadedResult = nullptr;
// Takes the place of the loading-thread read. It records the ID asked for and answers with
// whatever object the test has set, or null for a file without that object.
Object* ReadObjectThreadedForTest(int instanceID)
{
    ++g_ThreadedReads;
    g_ThreadedReadID = instanceID;
    return g_ThreadedResult;
}
// Counts loads on the main-thread path, apart from the threaded count, so that a call to the wrong
// hook is noticed.
int g_MainReads = 0;
Object* ReadObjectForTest(int instanceID)
{
    ++g_MainReads;
    return nullptr;
}
} // namespace

// Passes instance IDs with different flags; the kLoadingOnNonMainThread bit decides which of the
// two load hooks is asked when an object is not in memory.
TEST(ScriptingBackendObjects, TransferReadsObjectReferencesAsWrappers)
{
    GameObject& go = CreateGameObject("Referenced", "Transform", nullptr);
    Transform* transform = go.QueryTransform();
    GameObject& doomed = CreateGameObject("Gone", "Transform", nullptr);
    // Kept from before the destruction, to ask later for an object that no longer exists.
    int doomedID = doomed.GetInstanceID();
    Object::DestroyImmediate(doomed.QueryTransform());
    Object::DestroyImmediate(&doomed);
    ScriptingObjectPtr goWrapper = ObjectToScriptingObject(&go);
    ASSERT_NE(goWrapper, nullptr);

    PersistentObjectHooks saved = GetPersistentObjectHooks();
    // Starting from a copy of the saved hooks leaves the other hooks as they were; only the two
    // read functions are replaced.
    PersistentObjectHooks hooks = saved;
    hooks.readObject = &ReadObjectForTest;
    hooks.readObjectThreaded = &ReadObjectThreadedForTest;
    SetPersistentObjectHooks(hooks);

    // On the main thread (no thread flag) the object map, then the main-thread load.
    EXPECT_EQ(TransferInstanceIDToScriptingObject(0, kReadWriteFromSerializedFile), nullptr);
    EXPECT_EQ(TransferInstanceIDToScriptingObject(go.GetInstanceID(), kReadWriteFromSerializedFile), goWrapper);
    EXPECT_EQ(TransferInstanceIDToScriptingObject(go.GetInstanceID(), nullptr, 0), goWrapper); // field class unused
    g_MainReads = 0;
    // No object has this ID, so the main-thread stub is asked, counts the call and returns null.
    EXPECT_EQ(TransferInstanceIDToScriptingObject(4'000'002, 0), nullptr);
    EXPECT_EQ(g_MainReads, 1);
    EXPECT_EQ(g_ThreadedReads.load(), 0);

    // On the loading thread: under the lock, and a missing object through the
    // loading-thread read; a found object gets its one wrapper there too.
    ScriptingObjectPtr existing = nullptr;
    ScriptingObjectPtr fresh = nullptr;
    ScriptingObjectPtr loaded = nullptr;
    // The three results expected to be null start out non-null, so a call that never stored its
    // result would fail the checks. The ones expected to be non-null start as null for the same
    // reason.
    ScriptingObjectPtr missingFile = goWrapper;
    ScriptingObjectPtr destroyed = goWrapper;
    ScriptingObjectPtr none = goWrapper;
    g_ThreadedResult = transform;
    OnAttachedThread([&] {
        existing = TransferInstanceIDToScriptingObject(go.GetInstanceID(), kLoadingOnNonMainThread);
        fresh = TransferInstanceIDToScriptingObject(transform->GetInstanceID(), kLoadingOnNonMainThread);
        loaded = TransferInstanceIDToScriptingObject(6'000'002, kLoadingOnNonMainThread);
        // The stub answered 6'000'002 with the transform; from here on it answers null, as for an
        // object that its file does not hold.
        g_ThreadedResult = nullptr;
        missingFile = TransferInstanceIDToScriptingObject(8'000'002, kLoadingOnNonMainThread);
        // A run-time object (negative ID) that is gone has no file to come from.
        destroyed = TransferInstanceIDToScriptingObject(doomedID, kLoadingOnNonMainThread | kReadWriteFromSerializedFile);
        none = TransferInstanceIDToScriptingObject(0, kLoadingOnNonMainThread);
    });
    // Set back before the ASSERT below, which leaves the test on failure and would otherwise keep
    // the stubs installed.
    SetPersistentObjectHooks(saved);

    EXPECT_EQ(existing, goWrapper);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(fresh), EngineClass("Transform"));
    EXPECT_EQ(GetInstanceIDFromScriptingObject(fresh), transform->GetInstanceID());
    EXPECT_EQ(GetCachedPtrFromScriptingObject(fresh), transform);
    EXPECT_EQ(transform->GetManagedWrapper(), fresh);
    EXPECT_EQ(loaded, fresh); // the object the loading-thread read gave
    EXPECT_EQ(missingFile, nullptr);
    // Only 6'000'002 and 8'000'002 reached the loading-thread stub, which makes two reads. The
    // game object and the transform were found in memory, and neither the destroyed object's ID
    // nor 0 got as far as the hook, so the last ID seen is still 8'000'002.
    EXPECT_EQ(g_ThreadedReadID.load(), 8'000'002);
    EXPECT_LT(doomedID, 0);
    EXPECT_EQ(g_ThreadedReads.load(), 2);
    EXPECT_EQ(destroyed, nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(g_MainReads, 1); // the main-thread load is never used there

    Object::DestroyImmediate(transform);
    Object::DestroyImmediate(&go);
}

TEST(ScriptingBackendObjects, EngineClassesAndTevloExceptionComeFromTheManagersFirstImage)
{
    // A manager whose first assembly is not "TevloEngine.dll": the engine
    // lookups follow it and no longer find the engine's classes by name.
    MonoManager& inForce = GetTestMonoManager();
    MonoManager* other = nullptr;
    {
        LogCapture log;
        other = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
        ASSERT_NE(other, nullptr);
        // The first entry decides which image the engine lookups use. TevloEngine.dll stays in the
        // list as the second entry, so that a lookup by assembly name can still reach it.
        other->GetAssemblyNames() = {"Tests.dll", "TevloEngine.dll"};
        other->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    SetScriptingManagerPtr(other);
    EXPECT_EQ(GetEngineScriptingImage(), ScriptImageFind("Tests.dll"));
    EXPECT_EQ(GetEngineScriptingClassInNamespace("Player", "Game", true), GetTestClass("Game", "Player"));
    {
        LogCapture log;
        // Transform lives in the second image now, so the lookup gives null and logs one message.
        EXPECT_EQ(GetEngineScriptingClass("Transform"), nullptr);
        EXPECT_EQ(log.Count(), 1u);
    }
    // The first image has no TevloException: the raise falls back to System.Exception.
    EXPECT_EQ(RaisedBy([] { RaiseTevloException("lost %d", 1); }), "System.Exception: lost 1");
    // Classes by assembly still search every listed image.
    EXPECT_EQ(FindScriptingClass("TevloEngine.dll", "TevloEngine", "Transform"), EngineClass("Transform"));

    // The switch comes before the destruction, so the manager destroyed is not the one in force.
    // That matters, because a manager in force takes the log preprocessor with it when it goes.
    SetScriptingManagerPtr(&inForce);
    Object::DestroyImmediate(other);
    EXPECT_EQ(GetScriptingManagerPtr(), &inForce);
    EXPECT_EQ(GetEngineScriptingImage(), ScriptImageFind("TevloEngine.dll"));
    EXPECT_EQ(GetEngineScriptingClass("Transform"), EngineClass("Transform"));
    EXPECT_EQ(RaisedBy([] { RaiseTevloException("bad %s", "call"); }), "TevloEngine.TevloException: bad call");
}

namespace
{
int g_PreprocessorCalls = 0;
// Leaves the message and all output parameters as they are and only counts the call.
void CountingPreprocessor(const std::string&, std::string&, std::string&, int, std::string&, int&, int, int)
{
    ++g_PreprocessorCalls;
}

// The new manager is neither awoken nor put in force; the test decides the latter. Null is handed
// on if the creation fails, so callers check the result.
MonoManager* MakeManager()
{
    LogCapture log;
    auto* m = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
    if (m != nullptr)
        m->GetAssemblyNames() = {"TevloEngine.dll"};
    return m;
}
} // namespace

// One message is logged after each destruction. With a bystander manager destroyed, the
// preprocessor is still installed and counts 1; with the manager in force destroyed, it has been
// removed and counts 0.
TEST(ScriptingBackendObjects, TheManagerInForceRemovesItsLogPreprocessorWhenDestroyed)
{
    MonoManager& inForce = GetTestMonoManager();
    struct Case
    {
        const char* what;
        bool inForceWhenDestroyed;
        int callsAfter;
    };
    const Case cases[] = {
        {"a manager beside the one in force", false, 1},
        {"the manager in force", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MonoManager* m = MakeManager();
        ASSERT_NE(m, nullptr);
        SetScriptingManagerPtr(c.inForceWhenDestroyed ? m : &inForce);
        // Installed anew in each round, so the count depends only on the destruction that follows.
        SetLogMessagePreprocessor(&CountingPreprocessor);
        Object::DestroyImmediate(m);
        SetScriptingManagerPtr(&inForce);
        // Zeroed only now, so that messages logged while destroying or switching managers do not
        // count.
        g_PreprocessorCalls = 0;
        {
            LogCapture log;
            LogString("after the manager went");
        }
        EXPECT_EQ(g_PreprocessorCalls, c.callsAfter);
    }
    // The last case leaves no preprocessor installed, so the one for script stack traces is set
    // again for the tests that follow.
    SetLogMessagePreprocessor(&ExtractScriptingStacktraceForLog);
}
