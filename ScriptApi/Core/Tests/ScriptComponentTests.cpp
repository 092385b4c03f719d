/*
 * Runs script components through a simulated player frame loop and checks, through events the
 * scripts record and captured log text, how the engine calls them. Most tests make a game object,
 * attach a test script, advance ScriptFrameDriver and compare what Take() returns, so the exact
 * order of events is the main evidence. The coroutine tests also follow reference counts and
 * pending delayed calls, because a resumed, stopped or destroyed coroutine has to give back what
 * it held. Hooks, hosts, the shared yield object and script assets are global to the process, so a
 * test that installs or creates them undoes that before it ends.
 */
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/Hash.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Mono/ScriptMessageCache.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Player/CoroutineAsyncOperations.h"
#include "Runtime/Network/iPhoneWWW.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "ScriptApi/Core/Tests/InternalCallHelpers.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "ScriptApi/Core/Tests/ScriptComponentTestScripts.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Tools/TestMain/LogCapture.h"
#include <array>
#include <map>

namespace
{
using Events = std::vector<std::string>;

// gtest builds a new fixture object for each test, so a driver serves one test only. As a member
// it is constructed after the base fixture and destroyed before it.
class ScriptComponentTest : public ScriptComponentFixture
{
protected:
    ScriptFrameDriver m_Driver;
};

// Compares the pointer without following it, so o may already be destroyed. The caller has to read
// the ID while the object still exists.
bool Alive(Object* o, int id) { return Object::FindObjectByInstanceID(id) == o; }

// Reads the native record out of the managed Coroutine's pointer field. The result is null once
// Finalize has run on that object, so a test that still needs the record fetches it first.
ScriptCoroutine* RecordOf(ScriptingObjectPtr coroutineObject)
{
    return static_cast<ScriptCoroutine*>(static_cast<TevloEngine::Coroutine*>(coroutineObject)->m_Ptr);
}

// What the collector does with an unreachable managed Coroutine.
void Finalize(ScriptingObjectPtr coroutineObject)
{
    // The finalizer is called directly like a method without arguments, so the tests decide when
    // it runs instead of waiting for a collection. A failing ASSERT here leaves only this helper;
    // the calling test goes on.
    ScriptingMethodPtr finalizer = ScriptingObjectGetClass(coroutineObject)->finalizer;
    ASSERT_NE(finalizer, nullptr);
    ScriptingObjectPtr exception = nullptr;
    ScriptingInvokeMethod(finalizer, coroutineObject, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
}

// ---- Life cycle

TEST_F(ScriptComponentTest, MessagesArriveInLifeCycleOrder)
{
    GameObject& go = Make("Hero");
    MonoBehaviour* b = AddScript(go, TestScript::Lifecycle);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->IsInstanceAlive());
    // The object is active, so both messages are sent inside AddScript, before any frame has run.
    EXPECT_EQ(Take(), (Events{"Awake", "OnEnable"}));

    m_Driver.Frame();
    // Start comes with the first frame, ahead of that frame's fixed step. The second frame below
    // shows that it is not sent again.
    EXPECT_EQ(Take(), (Events{"Start", "FixedUpdate", "Update", "LateUpdate"}));
    m_Driver.Frame();
    EXPECT_EQ(Take(), (Events{"FixedUpdate", "Update", "LateUpdate"}));

    b->SetEnabled(false);
    EXPECT_EQ(Take(), (Events{"OnDisable"}));
    // A disabled component gets none of the frame messages, not even FixedUpdate.
    m_Driver.Frame();
    EXPECT_TRUE(Take().empty());
    b->SetEnabled(true);
    EXPECT_EQ(Take(), (Events{"OnEnable"}));

    DestroyObjectChecked(&go, false);
    // The component was enabled again above, so destroying its object sends OnDisable before
    // OnDestroy.
    EXPECT_EQ(Take(), (Events{"OnDisable", "OnDestroy"}));
}

TEST_F(ScriptComponentTest, DisabledComponentAwakesOnceAndStartsWhenEnabled)
{
    // The object starts inactive, so AddScript creates the instance but sends it no message. That
    // leaves time to disable the component before its first Awake.
    GameObject& go = Make("Sleeper", false);
    MonoBehaviour* b = AddScript(go, TestScript::Lifecycle);
    b->SetEnabled(false);
    EXPECT_TRUE(Take().empty());
    go.Activate();
    // Awake depends on the object being active, OnEnable also on the component's own flag.
    // Activation therefore yields Awake alone here.
    EXPECT_EQ(Take(), (Events{"Awake"}));
    m_Driver.Frame();
    EXPECT_TRUE(Take().empty());
    b->SetEnabled(true);
    m_Driver.Frame();
    // OnEnable comes from SetEnabled and the other four from the frame that follows. Awake is
    // missing because it already ran at activation, and Start was held back through the earlier
    // frame while the component was disabled.
    EXPECT_EQ(Take(), (Events{"OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
}

TEST_F(ScriptComponentTest, NoOnDestroyWithoutAwake)
{
    GameObject& go = Make("Never", false);
    MonoBehaviour* b = AddScript(go, TestScript::Lifecycle);
    // The object is inactive, so Awake has not run, and a component that was not awakened gets no
    // OnDestroy either.
    DestroyObjectChecked(b, false);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ScriptComponentTest, ThrowingAwakeDisablesOnlyThatComponent)
{
    GameObject& bad = Make("Bad");
    GameObject& good = Make("Good");
    // The capture has to exist before AddScript, because Awake runs and throws inside that call.
    LogCapture log;
    MonoBehaviour* thrower = AddScript(bad, TestScript::ThrowingAwake);
    AddScript(good, TestScript::Lifecycle);
    EXPECT_TRUE(log.Contains("awake failed"));
    // An exception in Awake leaves the component in place but switches it off, which is why the
    // frame below brings no event from it.
    EXPECT_FALSE(thrower->GetEnabled());
    m_Driver.Frame();
    // One Take covers both components: the first event is the thrower's, the rest are the full
    // sequence of the healthy one, which the exception did not disturb.
    EXPECT_EQ(Take(), (Events{"Throwing.Awake", "Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
    DestroyObjectChecked(&bad, false);
    // Awake was entered, even though it threw, so OnDestroy is still due.
    EXPECT_EQ(Take(), (Events{"Throwing.OnDestroy"}));
}

TEST_F(ScriptComponentTest, AwakeThatDestroysItsObjectStopsTheSequence)
{
    GameObject& go = Make("Doomed");
    // The ID is read now because go refers to a destroyed object after the next call.
    const int id = go.GetInstanceID();
    // The script destroys its own object during Awake, so there is no component left to return and
    // AddScript gives null.
    EXPECT_EQ(AddScript(go, TestScript::AwakeDestroysObject), nullptr);
    EXPECT_FALSE(Alive(&go, id));
    m_Driver.Frame();
    // Neither OnEnable nor Start follows, and the frame must cope with the object being gone.
    EXPECT_EQ(Take(), (Events{"Destroyer.Awake"}));
}

TEST_F(ScriptComponentTest, StartReturningEnumeratorRunsAsCoroutine)
{
    GameObject& go = Make("CoStart");
    MonoBehaviour* b = AddScript(go, TestScript::CoroutineStart);
    m_Driver.Frame();
    // The Start message and the coroutine's first step, up to its first yield, happen in the same
    // frame. In these events the number after the colon is the step: 0 before the first yield, 1
    // after it.
    EXPECT_EQ(Take(), (Events{"CoStart.Start", "P0:0"}));
    EXPECT_EQ(b->GetCoroutineCount(), 1);
    m_Driver.Frame();
    EXPECT_EQ(Take(), (Events{"P0:1"}));
    // The second step ran to the end of the method, and an ended coroutine is no longer counted by
    // its component.
    EXPECT_EQ(b->GetCoroutineCount(), 0);
}

TEST_F(ScriptComponentTest, AbstractOrMissingClassMakesNoInstance)
{
    GameObject& go = Make("Empty");
    LogCapture log;
    MonoBehaviour* b = AddScript(go, TestScript::Abstract);
    ASSERT_NE(b, nullptr);
    // The component itself is created and stays on the object; only the script instance behind it
    // is absent.
    EXPECT_FALSE(b->IsInstanceAlive());
    EXPECT_EQ(b->GetScriptType(), kScriptStatusAbstract);
    EXPECT_TRUE(log.Contains("The class named 'Behaviours.AbstractScript' is abstract. The script class can't be abstract!"));

    // Made directly, without a game object, to reach the path for a missing script: instance ID 0
    // refers to no asset.
    MonoBehaviour* none = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(none->SetScript(0), nullptr);
    EXPECT_TRUE(log.Contains("The referenced script on this Behaviour is missing!"));
    Object::DestroyImmediate(none);
}

TEST_F(ScriptComponentTest, DerivedUpdateWinsOverPrivateBaseUpdate)
{
    GameObject& go = Make("Derived");
    AddScript(go, TestScript::Derived);
    m_Driver.Frame();
    // A single event proves that the base class's Update is not run in addition to the derived
    // one.
    EXPECT_EQ(Take(), (Events{"Derived.Update"}));
}

// ---- Message-method table

TEST_F(ScriptComponentTest, FixedEntriesInOrder)
{
    // The position in this list is the entry number, so reordering it breaks lookups by constant.
    // Start and Main appear twice, at 4 and 5 and again at 10 and 11; code asks for Start under
    // both kScriptStart and kScriptCoroutineStart. There are 21 names, and if the count grew, the
    // unfilled places would be null and the comparison would fail there.
    const char* expected[kMessageMethodCount] = {"Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject",
        "OnEnable", "OnDisable", "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate",
        "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead", "OnDidApplyAnimationProperties"};
    for (int i = 0; i < kMessageMethodCount; ++i)
        EXPECT_STREQ(GetScriptMessageEntryName(i), expected[i]) << i;

    // Building returns a registered cache without handing over a reference. The AddRef keeps it
    // during the checks, and the Release at the end pairs with it.
    MonoScriptCache* cache = BuildMonoScriptCache(GetTestScriptClass(TestScript::Lifecycle), nullptr);
    MonoScriptCache::AddRef(cache);
    EXPECT_EQ(cache->status, kScriptStatusMonoBehaviour);
    // The fixed entries come first and the dispatcher's messages follow, so the handler of an
    // engine message sits at kMessageMethodCount plus its messageID, as used a few lines below.
    EXPECT_EQ(cache->methods.size(), size_t(kMessageMethodCount + GetMessageDispatcher().GetMessageCount()));
    for (int entry : {kScriptUpdate, kScriptLateUpdate, kScriptFixedUpdate, kScriptAwake, kScriptStart, kScriptOnEnable,
             kScriptOnDisable, kScriptCoroutineStart, kScriptOnDestroy})
        ASSERT_NE(cache->GetMethod(entry), nullptr) << entry;
    EXPECT_STREQ(ScriptingMethodGetName(cache->GetMethod(kScriptStart)), "Start");
    // The class has no OnGUI method, and a missing method is a null entry rather than a shorter
    // table.
    EXPECT_EQ(cache->GetMethod(kScriptOnGUI), nullptr);
    EXPECT_NE(cache->GetMethod(kMessageMethodCount + kOnLevelWasLoaded.messageID), nullptr);
    EXPECT_EQ(cache->key, "Behaviours:Behaviours:LifecycleScript");
    MonoScriptCache::Release(cache);
}

TEST_F(ScriptComponentTest, WrongSignaturesAreReportedOnceAndLeftOut)
{
    // The class mixes rejected and accepted methods. Checking both kinds in the log and in the
    // table shows that an error removes just the method it names.
    ScriptingClassPtr klass = GetTestScriptClass(TestScript::BadSignatures);
    LogCapture log;
    MonoScriptCache* cache = BuildMonoScriptCache(klass, nullptr);
    MonoScriptCache::AddRef(cache);
    const auto messages = log.Messages();
    // Matches any part of a message. For the negative checks below this is strict: has("Start")
    // would be true if that word occurred anywhere in the captured text.
    auto has = [&](const std::string& text) {
        for (const std::string& m : messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("Script error (BadSignaturesScript): Update() can not take parameters."));
    EXPECT_TRUE(has("Script error (BadSignaturesScript): OnDisable() can not be a coroutine."));
    EXPECT_TRUE(has("Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be ignored."));
    EXPECT_TRUE(has("Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored."));
    EXPECT_TRUE(has("Script error: OnApplicationPause\nThe message must have 0 or 1 parameters.\nThe message will be ignored."));
    EXPECT_TRUE(has("Script error (BadSignaturesScript): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored."));
    // These three are accepted and must not be mentioned at all. Start is still absent from its
    // ordinary entry further down, since it is filed only under the coroutine entry.
    EXPECT_FALSE(has("Start"));
    EXPECT_FALSE(has("OnCollisionExit"));
    EXPECT_FALSE(has("OnLevelWasLoaded"));
    for (const auto& entry : log.LogEntries())
    {
        // Other output may be captured too, so the mode is checked only for lines that begin with
        // the script error prefix.
        if (entry.text.find("Script error") == 0)
        {
            EXPECT_EQ(entry.mode, 2052);
        }
    }

    // A rejected method leaves a null entry, which is how callers come to skip it.
    EXPECT_EQ(cache->GetMethod(kScriptUpdate), nullptr);
    EXPECT_EQ(cache->GetMethod(kScriptOnDisable), nullptr);
    EXPECT_EQ(cache->GetMethod(kScriptStart), nullptr);
    EXPECT_NE(cache->GetMethod(kScriptCoroutineStart), nullptr);
    EXPECT_EQ(cache->GetMethod(kScriptOnRenderImage), nullptr);
    EXPECT_EQ(cache->GetMethod(kMessageMethodCount + kOnCollisionEnter.messageID), nullptr);
    EXPECT_NE(cache->GetMethod(kMessageMethodCount + kOnCollisionExit.messageID), nullptr);
    EXPECT_NE(cache->GetMethod(kMessageMethodCount + kOnLevelWasLoaded.messageID), nullptr);

    // Shared while held: a second request builds nothing and logs nothing.
    const size_t before = log.Count();
    // Returning the same pointer adds no reference: after three builds and one AddRef, the single
    // Release below is enough to unregister the cache.
    EXPECT_EQ(BuildMonoScriptCache(klass, nullptr), cache);
    EXPECT_EQ(log.Count(), before);
    // The registry knows a cache by its key ("image:namespace:name"), not by
    // the class record: a second record of the same class finds it too.
    ScriptClass twin;
    // Only the three parts of the key are filled in. The twin is a local variable, so the lookup
    // has to return the existing cache and not build one around this record.
    twin.image = klass->image;
    twin.nameSpace = klass->nameSpace;
    twin.name = klass->name;
    // The hash covers the characters of the key without a terminator; the seed has to match the
    // one the cache code uses.
    EXPECT_EQ(cache->keyHash, MurmurHash2A(cache->key.data(), cache->key.size(), 0xd00dd00du));
    EXPECT_TRUE(IsMonoScriptCacheRegistered(&twin));
    EXPECT_EQ(BuildMonoScriptCache(&twin, nullptr), cache);
    EXPECT_EQ(log.Count(), before);
    MonoScriptCache::Release(cache);
    // Asks by class and not through cache, because the last reference has just been given up and
    // the pointer may no longer be used.
    EXPECT_FALSE(IsMonoScriptCacheRegistered(klass));
}

TEST_F(ScriptComponentTest, UpdateWithAParameterIsNeverCalled)
{
    GameObject& go = Make("Rejected");
    LogCapture log;
    MonoBehaviour* b = AddScript(go, TestScript::BadSignatures);
    // Bad signatures do not stop the instance from being created; the component exists and lacks
    // only the rejected methods.
    ASSERT_TRUE(b->IsInstanceAlive());
    m_Driver.Frame();
    m_Driver.Frame();
    // Two full frames bring no event, so neither the rejected Update nor the rejected OnDisable is
    // reached by way of the frame loop.
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(b->GetMethod(kScriptUpdate), nullptr);
}

TEST_F(ScriptComponentTest, StatusTexts)
{
    // The numbers are written out so that a change of the status values shows up here. An empty
    // class name turns into 'Unknown', the text for -7 does not use the name at all, and 0 stands
    // for no complaint and gives an empty string.
    EXPECT_EQ(MonoScriptCache::StatusMessage(-2, "Foo"), "The class named 'Foo' is not derived from MonoBehaviour or ScriptableObject!");
    EXPECT_EQ(MonoScriptCache::StatusMessage(-6, ""), "The class named 'Unknown' is generic. Generic MonoBehaviours are not supported!");
    EXPECT_EQ(MonoScriptCache::StatusMessage(-7, "Foo"), "The referenced script on this Behaviour is missing!");
    EXPECT_EQ(MonoScriptCache::StatusMessage(0, "Foo"), "");
    // Not registered: the one reference is the caller's.
    MonoScriptCache* interfaceCache = BuildMonoScriptCache(GetTestInterfaceClass(), nullptr);
    EXPECT_EQ(interfaceCache->status, kScriptStatusInterface);
    EXPECT_FALSE(IsMonoScriptCacheRegistered(GetTestInterfaceClass()));
    // Released without an AddRef before it, unlike the registered caches in the other tests, which
    // need one.
    MonoScriptCache::Release(interfaceCache);
}

// ---- Engine messages

TEST_F(ScriptComponentTest, EngineMessagesReachScriptHandlers)
{
    GameObject& go = Make("Receiver");
    MonoBehaviour* b = AddScript(go, TestScript::Lifecycle);
    // Throws away Awake and OnEnable so that the next comparison sees only the message sent here.
    Take();
    // The answer follows the method table: the script has a handler for the first message and none
    // for the second.
    EXPECT_TRUE(b->CanHandleMessage(kOnLevelWasLoaded.messageID));
    EXPECT_FALSE(b->CanHandleMessage(kOnApplicationQuit.messageID));
    // The integer travels with the message into the script method, which records it after the
    // colon.
    MessageData level(kMessageParameterInt, 3);
    SendMessageToObject(*b, kOnLevelWasLoaded, level);
    EXPECT_EQ(Take(), (Events{"OnLevelWasLoaded:3"}));
    MessageData none;
    b->SetEnabled(false);
    Take();
    SendMessageToObject(*b, kOnBecameVisible, none);
    SendMessageToObject(*b, kOnWillRenderObject, none);
    // The component is disabled at this point. OnBecameVisible still gets through, while
    // OnWillRenderObject leaves no event. The list is read directly, so it is not cleared.
    EXPECT_EQ(ScriptEvents(), (Events{"OnBecameVisible"}));
    EXPECT_EQ(b->GetSupportedMessages(), 16);
}

// ---- Coroutines

TEST_F(ScriptComponentTest, CoroutinesResumeAfterEachYield)
{
    // Splits the expected events by when the coroutine resumes: in the rest of the frame it was
    // started in, or in a later one. That split is what tells the kinds of yield apart.
    struct Case
    {
        const char* method;
        Events startFrame; // events of the frame in which it starts, after the first step
        Events nextFrames; // events of the following frames until it ends
        double delta;
    };
    // The step length matters only for YieldSeconds. Four frames of 0.02 add up to 0.08 seconds,
    // too short for its wait, whereas with 0.6 the clock stands at 1.2 after two frames and the
    // wait is over.
    const Case cases[] = {
        {"YieldNull", {}, {"P0:1"}, 0.02},
        {"YieldBoxedZero", {}, {"P6:1"}, 0.02},
        {"YieldEndOfFrame", {"P2:1"}, {}, 0.02},
        {"YieldFixed", {"P3:1"}, {}, 0.02},
        {"YieldSeconds", {}, {"P1:1"}, 0.6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        GameObject& go = Make("Runner");
        MonoBehaviour* b = AddScript(go, TestScript::Coroutines);
        // Empties the list so that nothing from attaching the script, or from the previous case,
        // is counted for this one.
        ScriptEvents().clear();
        ASSERT_NE(b->StartCoroutineByName(c.method, nullptr), nullptr);
        // The first step runs inside the start call, so one event is there before any pass of the
        // frame.
        EXPECT_EQ(Take().size(), 1u);
        // The rest of the frame in which it started.
        m_Driver.Calls().Update(kRunFixedFrameRate);
        // The passes are run by hand in frame order: fixed, dynamic, end of frame. YieldFixed
        // resumes in the first and YieldEndOfFrame in the last. YieldNull stays suspended although
        // the dynamic pass runs, because it has to wait for the next frame.
        m_Driver.Calls().Update(kRunDynamicFrameRate);
        m_Driver.Calls().Update(kEndOfFrame);
        EXPECT_EQ(Take(), c.startFrame);
        Events later;
        // More frames than the coroutines need, so that one resumed twice would add an extra event
        // and fail the comparison.
        for (int i = 0; i < 4; ++i)
        {
            m_Driver.Frame(c.delta);
            for (const std::string& e : Take())
                later.push_back(e);
        }
        EXPECT_EQ(later, c.nextFrames);
        EXPECT_EQ(b->GetCoroutineCount(), 0);
    }
}

TEST_F(ScriptComponentTest, WaitForSecondsWaitsItsTime)
{
    GameObject& go = Make("Waiter");
    MonoBehaviour* b = AddScript(go, TestScript::Coroutines);
    b->StartCoroutineByName("YieldSeconds", nullptr);
    Take();
    m_Driver.Frame(0.5);
    // The clock has moved 0.5 + 0.4 = 0.9 seconds and the coroutine must still be waiting. The
    // next frame takes it to 1.1, which is past the wait.
    m_Driver.Frame(0.4);
    EXPECT_TRUE(Take().empty());
    m_Driver.Frame(0.2);
    EXPECT_EQ(Take(), (Events{"P1:1"}));
}

TEST_F(ScriptComponentTest, CoroutineThatEndsAtOnceReturnsNone)
{
    GameObject& go = Make("Quick");
    MonoBehaviour* b = AddScript(go, TestScript::Coroutines);
    // The method finishes within its first step, so nothing remains to be waited for or stopped.
    // The null result therefore does not by itself mean failure; the two calls below return null
    // as well but also log.
    EXPECT_EQ(b->StartCoroutineByName("EndsAtOnce", nullptr), nullptr);
    EXPECT_EQ(b->GetCoroutineCount(), 0);
    LogCapture log;
    EXPECT_EQ(b->StartCoroutineByName("Throws", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("coroutine failed"));
    EXPECT_EQ(b->StartCoroutineByName("NoSuchMethod", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Coroutine 'NoSuchMethod' couldn't be started!"));
}

TEST_F(ScriptComponentTest, CoroutineWaitsForAnotherCoroutine)
{
    GameObject& go = Make("Chain");
    MonoBehaviour* b = AddScript(go, TestScript::Coroutines);
    ASSERT_NE(b->StartCoroutineByName("WaitsForAnother", nullptr), nullptr);
    // The outer coroutine records its step first and then starts the inner one, whose first step
    // runs nested inside that of the outer.
    EXPECT_EQ(Take(), (Events{"P5:0", "P0:0"}));
    m_Driver.Frame();
    // The awaited one ends and its waiter resumes in the same step.
    EXPECT_EQ(Take(), (Events{"P0:1", "P5:1"}));
    EXPECT_EQ(b->GetCoroutineCount(), 0);
}

TEST_F(ScriptComponentTest, SecondWaiterIsRefused)
{
    GameObject& go = Make("Crowd");
    MonoBehaviour* b = AddScript(go, TestScript::Coroutines);
    // The managed variant returns the Coroutine object itself, which is needed here as something
    // other coroutines can yield.
    ScriptingObjectPtr held = b->StartCoroutineByNameManaged("YieldSeconds", nullptr);
    ASSERT_NE(held, nullptr);
    SetSharedYield(held);
    LogCapture log;
    // The first waiter is accepted silently. A coroutine has room for one waiter, so the second
    // start below logs an error.
    b->StartCoroutineByName("YieldShared", nullptr);
    EXPECT_FALSE(log.Contains("Another coroutine"));
    b->StartCoroutineByName("YieldShared", nullptr);
    EXPECT_TRUE(log.Contains("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!"));
    // Both YieldShared coroutines ran up to their yield; the refusal comes only when the yielded
    // object is looked at.
    EXPECT_EQ(Take(), (Events{"P1:0", "P9:0", "P9:0"}));
    m_Driver.Frame(1.1);
    m_Driver.Frame(0.1);
    // Only one P9:1 appears: the accepted waiter resumes together with the end of the awaited
    // coroutine, and the refused one does not continue.
    EXPECT_EQ(Take(), (Events{"P1:1", "P9:1"}));

    // Yielding a coroutine that already ended continues in the same step.
    b->StartCoroutineByName("YieldShared", nullptr);
    EXPECT_EQ(Take(), (Events{"P9:0", "P9:1"}));
    // Finalized while SetSharedYield still keeps the object alive. Clearing the shared yield first
    // would leave held without anything that protects it from collection.
    Finalize(held);
    SetSharedYield(nullptr);
}

TEST_F(ScriptComponentTest, StopByNameAndAll)
{
    GameObject& go = Make("Stopper");
    MonoBehaviour* b = AddScript(go, TestScript::Coroutines);
    b->StartCoroutineByName("Forever", nullptr);
    b->StartCoroutineByName("YieldNull", nullptr);
    b->StartCoroutineByName("Forever", nullptr);
    EXPECT_EQ(b->GetCoroutineCount(), 3);
    Take();
    // A name stops all running coroutines started under it: of the three, both Forever ones go and
    // YieldNull remains.
    b->StopCoroutine("Forever");
    EXPECT_EQ(b->GetCoroutineCount(), 1);
    m_Driver.Frame();
    EXPECT_EQ(Take(), (Events{"P0:1"}));

    b->StartCoroutineByName("Forever", nullptr);
    b->StartCoroutineByName("Forever", nullptr);
    // Disabling the component does not stop its coroutines; both go on in the next frame.
    // Deactivating the game object does stop them, as the next test shows.
    b->SetEnabled(false);
    Take();
    m_Driver.Frame();
    EXPECT_EQ(Take(), (Events{"P7:1", "P7:1"}));
    b->StopAllCoroutines();
    EXPECT_EQ(b->GetCoroutineCount(), 0);
    m_Driver.Frame();
    EXPECT_TRUE(Take().empty());
    // Stopping also has to remove the delayed calls that would have resumed the coroutines, or
    // records would pile up.
    EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 0u);
}

TEST_F(ScriptComponentTest, DeactivationStopsCoroutinesAndInactiveObjectsStartNone)
{
    GameObject& go = Make("Deactivated");
    MonoBehaviour* b = AddScript(go, TestScript::Coroutines);
    b->StartCoroutineByName("Forever", nullptr);
    go.SetActive(false);
    // The count drops inside SetActive, without waiting for a frame.
    EXPECT_EQ(b->GetCoroutineCount(), 0);
    LogCapture log;
    EXPECT_EQ(b->StartCoroutineByName("Forever", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Coroutine 'Forever' couldn't be started because the the game object 'Deactivated' is inactive!"));
    // The coroutine's first step was recorded when it started, before the deactivation; it is
    // discarded so that the check covers only the frame below.
    Take();
    m_Driver.Frame();
    EXPECT_TRUE(Take().empty());
}

TEST_F(ScriptComponentTest, DestroyingTheComponentEndsItsCoroutines)
{
    GameObject& go = Make("Gone");
    MonoBehaviour* b = AddScript(go, TestScript::Coroutines);
    ScriptingObjectPtr held = b->StartCoroutineByNameManaged("Forever", nullptr);
    // The managed object is used after its component is destroyed, and a local pointer is not
    // relied on to keep it alive, so a handle does that until the end.
    uint32_t handle = ScriptingGCHandleNew(held);
    DestroyObjectChecked(&go, false);
    Take();
    m_Driver.Frame();
    EXPECT_TRUE(Take().empty());
    ScriptCoroutine* record = RecordOf(held);
    // The record outlives the component because the managed object still holds it. It is marked
    // finished and its pointer to the component is cleared, so nothing can reach the destroyed
    // component through it.
    EXPECT_TRUE(record->finished);
    EXPECT_EQ(record->behaviour, nullptr);
    // Gives the record back while the handle still protects the object; only then is the handle
    // freed.
    Finalize(held);
    ScriptingGCHandleFree(handle);
}
} // namespace

namespace
{
TEST_F(ScriptComponentTest, NewComponentBindsThroughTheClassScriptAsset)
{
    MonoScript* script = MonoScript::CreateForClass(GetTestScriptClass(TestScript::CoroutineStart));
    ASSERT_NE(script, nullptr);
    // The test manager does not list this assembly: the class is given directly.
    script->SetClass(GetTestScriptClass(TestScript::CoroutineStart));
    GameObject& go = Make("Asset");
    MonoBehaviour* b = AddScript(go, TestScript::CoroutineStart);
    // AddScript was given a class and no asset, so the component must have found the asset for
    // that class by itself.
    EXPECT_EQ(b->GetScriptInstanceID(), script->GetInstanceID());
    EXPECT_EQ(b->GetScript(), script);
    EXPECT_EQ(b->GetScriptClassName(), "CoroutineStartScript");
    // The component goes first, since it refers to the asset that is destroyed next.
    DestroyObjectChecked(&go, true);
    Object::DestroyImmediate(script);
    // A full walk lets the script manager forget the destroyed asset.
    FindMonoScriptByClassName("");
}

TEST_F(ScriptComponentTest, FieldRenamesAreRegistered)
{
    // The lookup goes by type name and current field name and yields the older names under which
    // data may have stored the field. Without such an entry, data saved under the old name would
    // not find its field.
    const auto* old = GetFieldNameConversions("MonoBehaviour", "m_ScriptingClassIdentifier");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->count("m_EditorClassIdentifier"), 1u);
    ASSERT_NE(GetFieldNameConversions("GUISkin", "m_CustomStyles"), nullptr);
}

TEST_F(ScriptComponentTest, ScriptComponentRoundTripsItsOwnFields)
{
    MonoScript* script = MonoScript::CreateForClass(GetTestScriptClass(TestScript::Plain));
    script->SetClass(GetTestScriptClass(TestScript::Plain));
    GameObject& go = Make("Saved");
    MonoBehaviour* b = AddScript(go, TestScript::Plain);
    // AddScript leaves a component enabled, so false is the value that shows the flag was really
    // carried over.
    b->SetEnabled(false);
    ByteVector bytes;
    {
        // The writer lives in its own scope, so it is finished and gone before the bytes are read.
        // CompleteWriting must succeed first; until then the cached writer may not have delivered
        // all its data.
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer transfer(0, 0, 0);
        transfer.GetCachedWriter().InitWrite(storage);
        b->Transfer(transfer);
        ASSERT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    }
    // The receiving component starts with neither script nor class. Transfer alone has to set the
    // flag, resolve the asset from its instance ID and build the script instance.
    MonoBehaviour* read = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    {
        MemoryCacheReader storage(bytes);
        BinaryReadTransfer transfer(0, 0);
        transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
        read->Transfer(transfer);
    }
    EXPECT_FALSE(read->GetEnabled());
    EXPECT_EQ(read->GetScriptInstanceID(), script->GetInstanceID());
    EXPECT_EQ(read->GetClass(), GetTestScriptClass(TestScript::Plain));
    EXPECT_TRUE(read->IsInstanceAlive());
    // Both components are destroyed before the asset they refer to.
    Object::DestroyImmediate(read);
    DestroyObjectChecked(&go, true);
    Object::DestroyImmediate(script);
    // A full walk lets the script manager forget the destroyed asset.
    FindMonoScriptByClassName("");
}
} // namespace


namespace
{
// An operation under the test's control: it sets done and then calls RunCompletionCallback itself,
// which makes the moment of completion exact.
class TestOperation : public AsyncOperation
{
public:
    bool done = false;
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
};

// Stores the bare native pointer in a managed AsyncOperation and takes no reference. The creator's
// one reference stays the test's to release, and the operation has to outlive its use through the
// wrapper.
ScriptingObjectPtr WrapOperation(AsyncOperation* operation)
{
    ScriptingObjectPtr wrapper = ScriptingObjectNew(GetCommonScriptingClasses().asyncOperation);
    SetScriptingPointerField(wrapper, operation);
    return wrapper;
}

TEST_F(ScriptComponentTest, CoroutineWaitsForAnAsynchronousOperation)
{
    // The hooks are global. The last line of the test puts empty ones back so that later tests do
    // not inherit them.
    InstallCoroutineAsyncOperationHooks();
    ASSERT_NE(GetCommonScriptingClasses().asyncOperation, nullptr);
    auto* operation = new TestOperation();
    GameObject& go = Make("Loader");
    MonoBehaviour* b = AddScript(go, TestScript::Coroutines);
    SetSharedYield(WrapOperation(operation));
    b->StartCoroutineByName("YieldShared", nullptr);
    // One reference belongs to the test and one to the waiting coroutine.
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    EXPECT_TRUE(operation->HasCompletionCallback());
    LogCapture log;
    // The operation has a single completion callback, already taken by the first coroutine. The
    // second logs an error, does not replace that callback and is treated as if it had yielded for
    // one frame.
    b->StartCoroutineByName("YieldShared2", nullptr);
    EXPECT_TRUE(log.Contains("This asynchronous operation is already being yielded from another coroutine."));
    m_Driver.Frame();
    // The second resumes in the next frame; the first waits for completion.
    EXPECT_EQ(Take(), (Events{"P9:0", "P9:0", "P9:1"}));
    operation->done = true;
    // The waiter resumes inside this call, without a frame in between, and gives back its
    // reference when it ends: the count goes from 2 to 1.
    operation->RunCompletionCallback();
    EXPECT_EQ(Take(), (Events{"P9:1"}));
    EXPECT_EQ(b->GetCoroutineCount(), 0);
    EXPECT_EQ(operation->GetReferenceCount(), 1);

    // Stopping a waiting coroutine clears the operation's callback.
    operation->done = false;
    b->StartCoroutineByName("YieldShared", nullptr);
    b->StopAllCoroutines();
    EXPECT_FALSE(operation->HasCompletionCallback());
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    // The shared wrapper still contains the pointer to the operation, so it is dropped before the
    // last reference is released.
    SetSharedYield(nullptr);
    operation->Release();
    SetCoroutineAsyncOperationHooks(CoroutineAsyncOperationHooks{});
}
} // namespace

namespace
{
TEST_F(ScriptComponentTest, ScriptFieldsFollowTheComponentFields)
{
    ScriptingClassPtr player = GetTestClass("Game", "Player");
    MonoScript* script = MonoScript::CreateForClass(player);
    // Unlike the Behaviours classes, this class is found by name through the script manager, so no
    // SetClass call is needed. The read below relies on that to resolve the class again.
    ASSERT_EQ(script->GetClass(), player);
    MonoBehaviour* source = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    source->SetScript(script->GetInstanceID());
    ASSERT_TRUE(source->IsInstanceAlive());
    ScriptingFieldPtr field = ScriptingClassGetFieldFromName(player, "health");
    ASSERT_NE(field, nullptr);
    // Reads the field straight from the instance's memory at the offset the runtime reports, which
    // is counted from the start of the object. The class must be player or the offset means
    // nothing.
    auto healthOf = [field](MonoBehaviour* b) {
        return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(b->GetInstance()) + ScriptingFieldGetOffset(field));
    };
    *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(source->GetInstance()) + ScriptingFieldGetOffset(field)) = 42;

    ByteVector bytes;
    {
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer transfer(0, 0, 0);
        transfer.GetCachedWriter().InitWrite(storage);
        source->Transfer(transfer);
        ASSERT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    }
    MonoBehaviour* read = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    {
        MemoryCacheReader storage(bytes);
        BinaryReadTransfer transfer(0, 0);
        transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
        read->Transfer(transfer);
    }
    // Must hold before healthOf is called, since that follows the instance pointer without a
    // check.
    ASSERT_TRUE(read->IsInstanceAlive());
    // The value 42 was written only to the source's memory, so it can have arrived only through
    // the stream: the script's fields are saved along with the component's own.
    EXPECT_EQ(healthOf(read), 42);
    Object::DestroyImmediate(read);
    Object::DestroyImmediate(source);
    Object::DestroyImmediate(script);
    FindMonoScriptByClassName("");
}
} // namespace

TEST_F(ScriptComponentTest, CopyingBetweenScriptClassesChecksTheLayout)
{
    ScriptingClassPtr player = GetTestClass("Game", "Player");
    ScriptingClassPtr camera = GetTestClass("", "Camera");
    MonoScript* script = MonoScript::CreateForClass(player);
    auto make = [] { return static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault)); };
    MonoBehaviour* source = make();
    MonoBehaviour* same = make();
    MonoBehaviour* other = make();
    source->SetScript(script->GetInstanceID());
    same->SetScript(script->GetInstanceID());
    // Gets its class directly and has no asset, which makes it a component of an unrelated script
    // class for the refused copy.
    other->RebuildInstance(camera, nullptr);
    ASSERT_TRUE(source->IsInstanceAlive() && same->IsInstanceAlive() && other->IsInstanceAlive());
    EXPECT_TRUE(source->HasInstanceSpecificLayout());
    ScriptingFieldPtr field = ScriptingClassGetFieldFromName(player, "health");
    // Returns a reference, so the same lambda serves to set the value and to compare it. It may be
    // used only on source and same, whose class is player; the offset does not apply to other.
    auto health = [field](MonoBehaviour* b) -> int32_t& {
        return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(b->GetInstance()) + ScriptingFieldGetOffset(field));
    };
    health(source) = 17;

    LogCapture log;
    // The layouts differ, so the copy is refused with an error and the destination keeps its
    // class. Writing the fields of one class over an instance of the other would corrupt its
    // memory.
    CopySerialized(*source, *other);
    EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));
    EXPECT_EQ(other->GetClass(), camera);
    CopySerialized(*source, *same);
    // The count is still the 1 from the refused copy, so the matching copy logged nothing.
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(health(same), 17);
    for (MonoBehaviour* b : {source, same, other})
        Object::DestroyImmediate(b);
    Object::DestroyImmediate(script);
    FindMonoScriptByClassName("");
}

TEST_F(ScriptComponentTest, CloneOfAComponentWithoutScriptAssetBindsThroughTheClassAsset)
{
    ScriptingClassPtr plain = GetTestScriptClass(TestScript::Plain);
    auto make = [] { return static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault)); };
    MonoBehaviour* source = make();
    source->RebuildInstance(plain, nullptr);
    // The order matters: the source is bound to its class before an asset for that class is
    // created, so it has none. The clone is made afterwards and can pick up the new asset.
    ASSERT_EQ(source->GetScript(), nullptr);
    MonoScript* script = MonoScript::CreateForClass(plain);
    script->SetClass(plain);
    MonoBehaviour* clone = make();
    // The source offers no asset to copy, so the clone finds one through the source's class and
    // builds its own instance from it.
    clone->CopyScriptFrom(*source);
    EXPECT_EQ(clone->GetScript(), script);
    EXPECT_EQ(clone->GetClass(), plain);
    EXPECT_TRUE(clone->IsInstanceAlive());
    Object::DestroyImmediate(clone);
    Object::DestroyImmediate(source);
    Object::DestroyImmediate(script);
    FindMonoScriptByClassName("");
}

TEST_F(ScriptComponentTest, ScriptAssetHoldsTheSharedCacheOfItsClass)
{
    MonoScript* script = MonoScript::CreateForClass(GetTestScriptClass(TestScript::Plain));
    script->SetClass(GetTestScriptClass(TestScript::Plain));
    // SetClass is enough to give the asset its cache; no component has to exist.
    ASSERT_NE(script->GetScriptCache(), nullptr);
    EXPECT_EQ(script->GetScriptType(), int(kScriptStatusMonoBehaviour));
    // Components of the class share the asset's cache.
    EXPECT_EQ(BuildMonoScriptCache(script->GetClass(), script), script->GetScriptCache());

    // Without a class the asset holds the shared "no class" cache.
    script->SetClass(nullptr);
    ASSERT_NE(script->GetScriptCache(), nullptr);
    EXPECT_EQ(script->GetScriptCache()->key, "ClassNotFound");
    EXPECT_EQ(script->GetScriptType(), int(kScriptStatusNoClass));
    // Asking for a cache without a class returns the same shared object, so components without a
    // class and assets without one agree on their status.
    EXPECT_EQ(BuildMonoScriptCache(nullptr, nullptr), script->GetScriptCache());
    Object::DestroyImmediate(script);

    // An asset naming a class the assemblies lack answers the same on its own.
    auto* missing = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
    missing->Init("Gone", "Gone", "Game", "Tests.dll", false);
    // Loading is the point at which the names given to Init are looked up. The class is not found,
    // which leaves a valid asset with a null class rather than an error.
    missing->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(missing->GetClass(), nullptr);
    EXPECT_EQ(missing->GetScriptType(), int(kScriptStatusNoClass));
    Object::DestroyImmediate(missing);
}

namespace
{
// The script stops itself while the operation's completion callback is still running its step, so
// both the stop and the end of the step see the same references. If each of them released, the
// counts would fall too low; if neither did, the operation would leak. Three ways of stopping are
// tried, with and without a managed holder.
TEST_F(ScriptComponentTest, CoroutineThatStopsItselfAfterAnOperationResumedItReleasesOnlyItsOwnReferences)
{
    InstallCoroutineAsyncOperationHooks();
    for (const char* method : {"StopAllAfterYield", "StopByNameAfterYield", "DeactivateAfterYield"})
    {
        for (bool held : {false, true})
        {
            SCOPED_TRACE(std::string(method) + (held ? " held" : ""));
            auto* operation = new TestOperation();
            GameObject& go = Make("SelfStopper");
            MonoBehaviour* b = AddScript(go, TestScript::SelfStopping);
            SetSharedYield(WrapOperation(operation));
            ScriptingObjectPtr wrapper = nullptr;
            if (held)
                wrapper = b->StartCoroutineByNameManaged(method, nullptr);
            else
                b->StartCoroutineByName(method, nullptr);
            // One reference is the test's and one is the wait's. After the callback it must be
            // exactly 1 again: 0 would have freed the operation under the test, 2 would be a leak.
            EXPECT_EQ(operation->GetReferenceCount(), 2);
            operation->done = true;
            operation->RunCompletionCallback();
            // S0:1 is recorded after the resumption and before the script stops itself; nothing of
            // the coroutine runs after that.
            EXPECT_EQ(Take(), (Events{"S0:0", "S0:1"}));
            EXPECT_EQ(b->GetCoroutineCount(), 0);
            EXPECT_EQ(operation->GetReferenceCount(), 1);
            if (held)
            {
                // Every reference came back exactly once.
                ScriptCoroutine* record = RecordOf(wrapper);
                ASSERT_NE(record, nullptr);
                EXPECT_TRUE(record->finished);
                // The managed object's hold is not part of refCount. The count can therefore be 0
                // while the record still exists, and it is Finalize that frees it.
                EXPECT_EQ(record->refCount, 0);
                EXPECT_EQ(record->asyncOperation, nullptr);
                Finalize(wrapper);
            }
            m_Driver.Frame();
            // An extra frame shows that no resumption was left behind that would touch the stopped
            // coroutine.
            EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 0u);
            SetSharedYield(nullptr);
            operation->Release();
        }
    }
    SetCoroutineAsyncOperationHooks(CoroutineAsyncOperationHooks{});
}

// Reading the yielded value runs script code, which can stop the very coroutine being stepped. The
// step has to notice this afterwards, both when the getter throws and when it returns a value.
TEST_F(ScriptComponentTest, CurrentGetterThatStopsItsCoroutineEndsTheStep)
{
    GameObject& go = Make("Getter");
    MonoBehaviour* b = AddScript(go, TestScript::SelfStopping);
    {
        LogCapture log;
        EXPECT_EQ(b->StartCoroutineByName("StopInCurrentThenThrow", nullptr), nullptr);
        bool logged = false;
        for (const auto& entry : log.LogEntries())
            if (entry.text.find("current failed") != std::string::npos)
            {
                logged = true;
                // The exception is still reported although the coroutine is already stopped, and
                // it is tied to the component the coroutine ran on.
                EXPECT_EQ(entry.instanceID, b->GetInstanceID());
            }
        EXPECT_TRUE(logged);
    }

    // What a stopped coroutine yields is not looked at: here an operation
    // that another coroutine already waits for.
    InstallCoroutineAsyncOperationHooks();
    auto* operation = new TestOperation();
    SetSharedYield(WrapOperation(operation));
    // A second component occupies the operation's one callback. If the stopped coroutine's yield
    // were looked at, it would log that the operation is already being waited for.
    MonoBehaviour* waiter = AddScript(Make("Waiter"), TestScript::Coroutines);
    waiter->StartCoroutineByName("YieldShared", nullptr);
    ASSERT_TRUE(operation->HasCompletionCallback());
    {
        LogCapture log;
        EXPECT_EQ(b->StartCoroutineByName("StopInCurrentThenYield", nullptr), nullptr);
        // An empty log is the proof that the yielded operation was ignored.
        EXPECT_EQ(log.Count(), 0u);
    }
    EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 0u);
    EXPECT_EQ(b->GetCoroutineCount(), 0);
    waiter->StopAllCoroutines();
    SetSharedYield(nullptr);
    // Only the waiter ever took a reference, and stopping it returned that one.
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    operation->Release();
    SetCoroutineAsyncOperationHooks(CoroutineAsyncOperationHooks{});
}

TEST_F(ScriptComponentTest, NoNameStopsACoroutineStartedFromAnEnumerator)
{
    GameObject& go = Make("Unnamed");
    MonoBehaviour* b = AddScript(go, TestScript::Coroutines);
    ScriptingObjectPtr exception = nullptr;
    // Calls the iterator method directly, so the coroutine is started from an enumerator and no
    // method name is known for it.
    ScriptingObjectPtr enumerator =
        ScriptingInvokeMethod(ScriptingClassFindMethod(b->GetClass(), "Forever", 0, 0), b->GetInstance(), nullptr, &exception);
    ASSERT_NE(enumerator, nullptr);
    ScriptingObjectPtr held = b->StartCoroutineFromEnumerator(enumerator);
    ASSERT_NE(held, nullptr);
    // An empty and a null name, from native code and through the script binding, must not match a
    // coroutine without a name. Otherwise one such call would stop all the unnamed ones.
    b->StopCoroutine("");
    b->StopCoroutine(nullptr);
    auto stopByName = DeclaredCall<&TevloEngine::MonoBehaviour_CUSTOM_StopCoroutine>("TevloEngine.MonoBehaviour::StopCoroutine");
    stopByName(b->GetInstance(), nullptr);
    EXPECT_EQ(b->GetCoroutineCount(), 1);
    // Its pending resumption survived too.
    Take();
    m_Driver.Frame();
    EXPECT_EQ(Take(), (Events{"P7:1"}));

    // The enumerator object identifies the coroutine here, and stopping it this way also removes
    // its pending resumption.
    b->StopCoroutineViaEnumerator(enumerator);
    EXPECT_EQ(b->GetCoroutineCount(), 0);
    EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 0u);
    Finalize(held);
}

TEST_F(ScriptComponentTest, ManagedCoroutineFinalizerReleasesTheRecord)
{
    ScriptingClassPtr klass = GetCommonScriptingClasses().coroutine;
    ASSERT_NE(klass, nullptr);
    EXPECT_TRUE(klass->hasFinalizer);
    GameObject& go = Make("Holder");
    MonoBehaviour* b = AddScript(go, TestScript::Coroutines);

    // Still running: the record only forgets its holder and is freed when
    // the coroutine ends.
    ScriptingObjectPtr running = b->StartCoroutineByNameManaged("YieldNull", nullptr);
    // Fetched before Finalize, because the managed object loses its pointer to the record there.
    ScriptCoroutine* record = RecordOf(running);
    ASSERT_NE(record, nullptr);
    Finalize(running);
    EXPECT_EQ(RecordOf(running), nullptr);
    // The record can still be read because the running coroutine keeps it. After the next frame
    // ends the coroutine the record is freed, so it must not be used beyond that point.
    EXPECT_FALSE(record->heldByManagedObject);
    m_Driver.Frame();
    EXPECT_EQ(b->GetCoroutineCount(), 0);

    // Finished: freed at once; a second run finds nothing to release.
    ScriptingObjectPtr finished = b->StartCoroutineByNameManaged("Forever", nullptr);
    b->StopAllCoroutines();
    ASSERT_TRUE(RecordOf(finished)->finished);
    LogCapture log;
    // The first run frees the record and clears the object's pointer, so the second finds null and
    // returns. Freeing twice is what this guards against.
    Finalize(finished);
    Finalize(finished);
    // An object that never had a record.
    Finalize(ScriptingObjectNew(klass));
    EXPECT_EQ(log.Count(), 0u);
}

// A download the test completes by hand; the web layer's poll is one
// delayed call that resumes the waiter when the download is done.
struct FakeDownload
{
    // Set by the test alone; the functions below only read it. waiting, in contrast, is true from
    // CallWhenDownloadDone until FinishWait.
    bool done = false;
    bool waiting = false;
    void (*callback)(Object*, void*) = nullptr;
    void* userData = nullptr;
    void (*cleanup)(void*) = nullptr;
    int cleanups = 0;
};

// Ends a wait and runs the coroutine's clean-up once. waiting is cleared before the call, so a
// second attempt for the same wait returns at the check, and cleanups counts one for each finished
// wait.
void FinishWait(FakeDownload& download)
{
    if (!download.waiting)
        return;
    download.waiting = false;
    ++download.cleanups;
    download.cleanup(download.userData);
}

// Resumes the waiter if the download is done, and otherwise does nothing. It leaves waiting set:
// ending the wait is the job of CleanupPoll, which the delayed call runs both after firing and
// when it is cancelled.
void PollDownload(Object* target, void* request)
{
    auto& download = *static_cast<FakeDownload*>(request);
    if (download.done && download.waiting)
        download.callback(target, download.userData);
}

void CleanupPoll(void* request)
{
    FinishWait(*static_cast<FakeDownload*>(request));
}

// The callWhenDone hook: it remembers the one waiter and schedules the poll. The poll is tied to
// the target's instance ID rather than to a pointer, and kWaitForNextFrame keeps it out of the
// frame in which the coroutine yielded. A second call before the first wait ends would overwrite
// the waiter.
void CallWhenDownloadDone(void* request, void (*callback)(Object*, void*), Object* target, void* userData, void (*cleanup)(void*))
{
    auto& download = *static_cast<FakeDownload*>(request);
    download.waiting = true;
    download.callback = callback;
    download.userData = userData;
    download.cleanup = cleanup;
    GetDelayedCallManager().Schedule(&PollDownload, target->GetInstanceID(), 0.0f, request, 0.0f, &CleanupPoll,
        kRunDynamicFrameRate | kWaitForNextFrame);
}

TEST_F(ScriptComponentTest, CoroutineWaitsForAWebRequest)
{
    ScriptingClassPtr wwwClass = GetCommonScriptingClasses().www;
    ASSERT_NE(wwwClass, nullptr);
    CoroutineWebRequestHooks hooks;
    hooks.callWhenDone = &CallWhenDownloadDone;
    // Names the same function that CallWhenDownloadDone schedules, the delayed call that
    // StopAllCoroutines cancels further down.
    hooks.pollCallback = &PollDownload;
    SetCoroutineWebRequestHooks(hooks);
    // A local variable whose address goes into a delayed call. All waits have to be over before
    // the test returns, which the record counts of 0 confirm.
    FakeDownload download;
    ScriptingObjectPtr www = ScriptingObjectNew(wwwClass);
    SetScriptingPointerField(www, &download);
    SetSharedYield(www);
    GameObject& go = Make("Downloader");
    MonoBehaviour* b = AddScript(go, TestScript::Coroutines);

    // Resumed once the download is done.
    b->StartCoroutineByName("YieldShared", nullptr);
    EXPECT_TRUE(download.waiting);
    download.done = true;
    m_Driver.Frame();
    EXPECT_EQ(Take(), (Events{"P9:0", "P9:1"}));
    EXPECT_EQ(b->GetCoroutineCount(), 0);
    // One wait, one clean-up: the poll fired, resumed the coroutine and was then cleaned up.
    EXPECT_EQ(download.cleanups, 1);

    // Stopped by name: the completion stays pending and then finds no
    // coroutine to continue.
    download.done = false;
    b->StartCoroutineByName("YieldShared", nullptr);
    b->StopCoroutine("YieldShared");
    EXPECT_EQ(b->GetCoroutineCount(), 0);
    // The poll is still scheduled, unlike after StopAllCoroutines. When it fires it finds the
    // coroutine stopped, logs the failure and still runs its clean-up, which brings the count to
    // 2.
    EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 1u);
    download.done = true;
    {
        LogCapture log;
        m_Driver.Frame();
        EXPECT_TRUE(log.Contains("Coroutine continue failure"));
    }
    EXPECT_EQ(Take(), (Events{"P9:0"}));
    EXPECT_EQ(download.cleanups, 2);

    // Stopping all coroutines cancels the poll as well.
    download.done = false;
    b->StartCoroutineByName("YieldShared", nullptr);
    b->StopAllCoroutines();
    EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 0u);
    // Cancelling the poll runs its clean-up as well, so the count rises from 2 to 3 without a
    // frame.
    EXPECT_EQ(download.cleanups, 3);

    // A download object without a request does not resume its coroutine.
    SetScriptingPointerField(www, nullptr);
    Take();
    b->StartCoroutineByName("YieldShared", nullptr);
    EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 0u);
    // With no native request there is nothing to wait for. The coroutine is dropped after its
    // first step, with neither a poll nor a record left.
    EXPECT_EQ(b->GetCoroutineCount(), 0);
    SetSharedYield(nullptr);
    SetCoroutineWebRequestHooks(CoroutineWebRequestHooks{});
}
} // namespace

namespace
{
// A transfer that never moves by itself: the test ends it.
class StillHost : public WWWDelegateHost
{
public:
    // Keeps the download that is being started, so that the test can deliver its events, and
    // returns the same pointer as the transfer's handle.
    void* StartWWWGet(iPhoneWWW* download, const WWWHeaderList&, const char*) override { return started = download; }
    void* StartWWWPost(iPhoneWWW* download, const WWWHeaderList&, const char*, const char*, int) override { return started = download; }
    void DestroyWWWDelegate(void*) override {}
    const uint8_t* GetWWWDelegateBytes(void*) override { return nullptr; }
    uint64_t GetWWWDelegateLength(void*) override { return 0; }
    const char* GetWWWDelegateURL(void*) override { return "http://127.0.0.1/"; }
    void AbortWWWDelegate(void*) override {}
    // The test delivers every event itself.
    void PumpWWWDelegates() override {}
    // The download started last. A second Create replaces it, so the test uses it before it
    // creates another one.
    iPhoneWWW* started = nullptr;
};

TEST_F(ScriptComponentTest, CoroutineYieldingADownloadResumesOnceItIsDone)
{
    // This test uses the real web request hooks in place of the fake ones of the previous test.
    InstallWWWCoroutineHooks();
    StillHost host;
    // The host is a local variable, so it has to be uninstalled before the test returns.
    SetWWWDelegateHost(&host);
    ::WWW* download = ::WWW::Create("http://127.0.0.1/", nullptr, -1, {});
    ScriptingObjectPtr www = ScriptingObjectNew(GetCommonScriptingClasses().www);
    SetScriptingPointerField(www, download);
    SetSharedYield(www);
    GameObject& go = Make("Downloader");
    MonoBehaviour* b = AddScript(go, TestScript::Coroutines);
    b->StartCoroutineByName("YieldShared", nullptr);
    EXPECT_EQ(download->GetReferenceCount(), 2) << "the wait holds the download";
    m_Driver.Frame();
    m_Driver.Frame();
    // Two frames pass without the transfer finishing, and the coroutine stays at its yield.
    // Waiting does not end after a single poll.
    EXPECT_EQ(Take(), (Events{"P9:0"}));
    // Finishing the transfer only marks the download as done; the coroutine resumes during the
    // next frame, when the wait is checked again.
    host.started->OnFinished();
    m_Driver.Frame();
    EXPECT_EQ(Take(), (Events{"P9:1"}));
    EXPECT_EQ(b->GetCoroutineCount(), 0);
    EXPECT_EQ(download->GetReferenceCount(), 1);

    // Stopping the coroutines cancels the wait and lets its reference go.
    ::WWW* second = ::WWW::Create("http://127.0.0.1/", nullptr, -1, {});
    SetScriptingPointerField(www, second);
    b->StartCoroutineByName("YieldShared", nullptr);
    EXPECT_EQ(second->GetReferenceCount(), 2);
    b->StopAllCoroutines();
    // Stopping returns the reference at once, without a frame, and the pending check is removed
    // with it.
    EXPECT_EQ(second->GetReferenceCount(), 1);
    EXPECT_EQ(m_Driver.Calls().GetRecordCount(), 0u);

    // The wrapper lets go of its pointer before the downloads are released, and the host is
    // removed only after them, so a download still has its host while it is being destroyed.
    SetScriptingPointerField(www, nullptr);
    SetSharedYield(nullptr);
    download->Release();
    second->Release();
    SetWWWDelegateHost(nullptr);
    SetCoroutineWebRequestHooks(CoroutineWebRequestHooks{});
}
} // namespace

namespace
{
// The enabled flag is hidden in the inspector and shown as the component's
// check box: meta flags 0x101, one byte, aligned after.
TEST_F(ScriptComponentTest, EnabledFlagIsDescribedAsTheComponentCheckBox)
{
    GameObject& go = Make("Described");
    MonoBehaviour* b = AddScript(go, TestScript::Lifecycle);
    ASSERT_NE(b, nullptr);
    TypeTree tree;
    // Builds the tree from a live component, the way its serialized layout is described, so the
    // node reflects what Transfer really declares.
    GenerateObjectTypeTree(*b, tree, 0);
    const TypeTree* enabled = FindTypeTreeNodeByPath(tree, "m_Enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(enabled->m_Type, "UInt8");
    EXPECT_EQ(enabled->m_ByteSize, 1);
    // The alignment bit is masked out, so this line compares only the remaining flags with 0x101.
    EXPECT_EQ(enabled->m_MetaFlag & ~uint32_t(kAlignBytesFlag), 0x101u);
}
}

namespace
{
// What a reference of the linker on the root points at; the same role names
// the object's counterpart in a copy of the root. The outside object is never
// copied.
enum class Link
{
    // The values are used as indices into LinkObjects, so their order has to match the list that
    // LinkRoles returns. None stands for a null reference and Count gives the array its size.
    None,
    Linker,
    RootTarget,
    Child,
    ChildTransform,
    ChildTarget,
    Outside,
    Count,
};
using LinkObjects = std::array<Object*, size_t(Link::Count)>;

// Finds the objects by position: component 0 is the Transform, 1 the LinkTarget and 2, on the
// root, the Linker. A copy keeps this arrangement, so the same function applied to the copy yields
// the counterparts. It requires a root with a first child, and scripts added in that order.
LinkObjects LinkRoles(GameObject& root, MonoBehaviour* outside)
{
    GameObject& child = root.QueryTransform()->GetChild(0).GetGameObject();
    return {nullptr, root.GetComponentPtrAtIndex(2), root.GetComponentPtrAtIndex(1), &child, child.QueryTransform(),
        child.GetComponentPtrAtIndex(1), outside};
}

// Every reference slot of a linker, in the order of the table below.
std::vector<ScriptingObjectPtr*> LinkerSlots(LinkerScript& linker)
{
    // Returns the addresses of the references, so the test can write through them as well as read.
    // They point into the instance and its arrays and lose their meaning if targets or the list's
    // items are replaced.
    std::vector<ScriptingObjectPtr*> slots = {reinterpret_cast<ScriptingObjectPtr*>(&linker.target),
        reinterpret_cast<ScriptingObjectPtr*>(&linker.neighbour), reinterpret_cast<ScriptingObjectPtr*>(&linker.behaviour),
        reinterpret_cast<ScriptingObjectPtr*>(&linker.component), reinterpret_cast<ScriptingObjectPtr*>(&linker.place),
        reinterpret_cast<ScriptingObjectPtr*>(&linker.holder)};
    // A missing array or list counts as length 0. For the list its _size is used and not the
    // length of its item array: here 3 of 4 places are in use. Together that gives 6 fields + 4 +
    // 3 = 13 slots.
    const std::pair<ScriptingArrayPtr, int32_t> arrays[] = {
        {linker.targets, linker.targets ? ScriptingArrayGetLength(linker.targets) : 0},
        {linker.targetList ? linker.targetList->_items : nullptr, linker.targetList ? linker.targetList->_size : 0}};
    for (const auto& [array, length] : arrays)
        for (int32_t i = 0; array != nullptr && i < length; ++i)
            slots.push_back(ScriptingArrayGetPointerElementAddress(array, i));
    return slots;
}

Object* Referenced(ScriptingObjectPtr wrapper)
{
    // Goes through the instance ID and not through a cached native pointer, so the result is the
    // object registered under that ID now. A null reference gives null.
    return wrapper ? Object::FindObjectByInstanceID(GetInstanceIDFromScriptingObject(wrapper)) : nullptr;
}

// A copy's references to objects inside it point at their counterparts in the
// copy and the others stay, whether the script components have script assets
// (as loaded scenes and prefabs do) or only their classes (as components added
// from code).
TEST_F(ScriptComponentTest, InstantiatePointsScriptFieldsAtTheCopyInsideItAndLeavesOutsideReferences)
{
    struct Case
    {
        const char* slot;
        Link points;
    };
    // Row i describes slot i of LinkerSlots, 13 rows in all, so both have to change together. The
    // mix covers inside and outside references, a null in the middle of the array, a
    // self-reference and objects that occur more than once.
    const Case cases[] = {
        {"target: a script class, on the child", Link::ChildTarget},
        {"neighbour: a script class, on the same object", Link::RootTarget},
        {"behaviour: the script component base, outside", Link::Outside},
        {"component: a component, the linker itself", Link::Linker},
        {"place: a transform", Link::ChildTransform},
        {"holder: a game object", Link::Child},
        {"targets[0]", Link::ChildTarget},
        {"targets[1]", Link::Outside},
        {"targets[2]", Link::None},
        {"targets[3]", Link::RootTarget},
        {"targetList[0]", Link::Outside},
        {"targetList[1]", Link::RootTarget},
        {"targetList[2]", Link::ChildTarget},
    };
    ScriptingClassPtr targetClass = GetTestScriptClass(TestScript::LinkTarget);
    ScriptingClassPtr linkerClass = GetTestScriptClass(TestScript::Linker);
    // Both ways of binding a script are tested, because a copy finds its class differently in
    // each: through the asset, or from the source component directly.
    for (bool withScriptAssets : {true, false})
    {
        SCOPED_TRACE(withScriptAssets ? "with script assets" : "without script assets");
        std::vector<MonoScript*> scripts;
        if (withScriptAssets)
            for (ScriptingClassPtr klass : {targetClass, linkerClass})
            {
                scripts.push_back(MonoScript::CreateForClass(klass));
                scripts.back()->SetClass(klass);
            }
        GameObject& root = Make("LinkRoot");
        GameObject& child = Make("LinkChild");
        GameObject& outsider = Make("LinkOutside");
        Parent(child, root);
        // The linker is made last: its run-time ID is the lowest, so a copy
        // takes its data before that of any object it points at.
        MonoBehaviour* outside = AddScript(outsider, TestScript::LinkTarget);
        // The target goes on the root before the linker does, since LinkRoles expects it at
        // component 1 and the linker at 2.
        ASSERT_NE(AddScript(root, TestScript::LinkTarget), nullptr);
        ASSERT_NE(AddScript(child, TestScript::LinkTarget), nullptr);
        MonoBehaviour* linker = AddScript(root, TestScript::Linker);
        ASSERT_TRUE(linker != nullptr && linker->IsInstanceAlive() && outside != nullptr);
        EXPECT_EQ(linker->GetScript() != nullptr, withScriptAssets);
        const LinkObjects source = LinkRoles(root, outside);

        LinkerScript& fields = *static_cast<LinkerScript*>(linker->GetInstance());
        fields.targets = static_cast<ScriptArrayOf<LinkTargetScript*>*>(ScriptingArrayNew(targetClass, int(sizeof(void*)), 4));
        // The list is built by hand: its item array has four places but _size says three, so the
        // fourth is not part of its contents.
        fields.targetList = static_cast<ScriptListOf<LinkTargetScript*>*>(ScriptingObjectNew(ScriptGetGenericListClass(targetClass)));
        fields.targetList->_items = ScriptingArrayNew(targetClass, int(sizeof(void*)), 4);
        fields.targetList->_size = 3;
        // Gathered only after the arrays exist and have their lengths; earlier the result would
        // hold just the six plain fields.
        std::vector<ScriptingObjectPtr*> sourceSlots = LinkerSlots(fields);
        ASSERT_EQ(sourceSlots.size(), std::size(cases));
        // Row 0, for example, writes the wrapper of the child's LinkTarget into target, and the
        // row for targets[2] leaves a null there.
        for (size_t i = 0; i < std::size(cases); ++i)
            *sourceSlots[i] = source[size_t(cases[i].points)] ? ObjectToScriptingObject(source[size_t(cases[i].points)]) : nullptr;

        Object* copied = InstantiateObject(root);
        ASSERT_NE(copied, nullptr);
        GameObject& copy = static_cast<GameObject&>(*copied);
        // The copy was not created through Make, so it is added to the fixture's list by hand,
        // together with its ID.
        m_Objects.emplace_back(&copy, copy.GetInstanceID());
        // The outside object is passed in unchanged, so for Link::Outside the expected object in
        // the copy is the original one. The other roles resolve to objects of the copy.
        LinkObjects counterpart = LinkRoles(copy, outside);
        auto* copiedLinker = static_cast<MonoBehaviour*>(counterpart[size_t(Link::Linker)]);
        ASSERT_TRUE(copiedLinker->IsInstanceAlive());
        ASSERT_NE(copiedLinker, linker);
        EXPECT_EQ(copiedLinker->GetClass(), linkerClass);

        std::vector<ScriptingObjectPtr*> copySlots = LinkerSlots(*static_cast<LinkerScript*>(copiedLinker->GetInstance()));
        ASSERT_EQ(copySlots.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            Object* expected = counterpart[size_t(cases[i].points)];
            EXPECT_EQ(Referenced(*copySlots[i]), expected) << cases[i].slot;
            // Equal IDs are not enough: the slot has to hold the very wrapper the object hands
            // out, or comparing references in script code would fail. Null entries have no wrapper
            // to compare.
            if (expected != nullptr)
            {
                EXPECT_EQ(*copySlots[i], ObjectToScriptingObject(expected)) << cases[i].slot << ": the counterpart's own wrapper";
            }
            // Copying must not redirect the source's references, so these are still checked
            // against the original objects.
            EXPECT_EQ(Referenced(*sourceSlots[i]), source[size_t(cases[i].points)]) << cases[i].slot << ": the original is untouched";
        }

        // The child is not listed because it is destroyed together with its root. The script
        // assets follow after the components that use them.
        for (GameObject* go : {&copy, &root, &outsider})
            DestroyObjectChecked(go, true);
        for (MonoScript* script : scripts)
            Object::DestroyImmediate(script);
        FindMonoScriptByClassName("");
    }
}
} // namespace
