// Script components as the later subsystems reach them: image and audio
// filters, the GUI pass, the enabled-flag animation binding and the
// message arguments that physics modules make.
#include <gtest/gtest.h>
#include <cstring>
#include <tuple>
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/ScriptMessageCache.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "Tools/TestMain/LogCapture.h"

// The audio module's unit as the tests stand in for it.
struct AudioFilterUnit
{
    int id;
};

namespace
{
using Events = std::vector<std::string>;
Events g_Hooks;

// The hook tables are global to the engine, so SetUp and TearDown bracket each test: one empties
// the record and remembers the collision hooks, the other puts back what the tests below change.
// The hook functions write to g_Hooks while the scripts write to ScriptEvents, so a test reads the
// two records apart.
class ScriptComponentHooksTest : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        g_Hooks.clear();
        m_InstalledCollisionHooks = GetMonoBehaviourCollisionHooks();
    }
    void TearDown() override
    {
        // The base class goes first: it destroys the test's objects while the hooks are still
        // installed, so a filter unit or GUI state that a component holds is given back through
        // the functions that made it.
        ScriptComponentFixture::TearDown();
        SetMonoBehaviourListHooks(MonoBehaviourListHooks{});
        SetMonoBehaviourGUIHooks(MonoBehaviourGUIHooks{});
        SetMonoBehaviourAudioHooks(MonoBehaviourAudioHooks{});
        // The physics modules' collision makers stay for the tests after these.
        SetMonoBehaviourCollisionHooks(m_InstalledCollisionHooks);
        // The throw mode is a global of the script classes and stays set after a test, so it goes
        // back to 0 for the next GUI script.
        SetGUIScriptThrows(0);
    }
    // Restoring from here also covers a test that leaves at a failed ASSERT before it reaches its
    // own restoring call.
    MonoBehaviourCollisionHooks m_InstalledCollisionHooks;
    static Events Hooks()
    {
        Events e = g_Hooks;
        g_Hooks.clear();
        return e;
    }
    Component* AddCamera(GameObject& go)
    {
        std::string error;
        Component* camera = AddComponentOfClassOrScript(go, 20, nullptr, &error);
        EXPECT_TRUE(error.empty()) << error;
        return camera;
    }

    // As a member the driver is built before SetUp and destroyed after TearDown, so the delayed
    // call manager is still in place while the test's objects are destroyed.
    ScriptFrameDriver m_Driver;
};

// ---- Image filters

ImageFilterFunction g_Filter = nullptr;
Object* g_FilterOwner = nullptr;

// Keeps the callback and its owner so that the test can play the camera and RemoveFilter can
// compare. The record holds the class ID of the component passed in and the two flags, so "add:20"
// means class 20 with neither flag set.
void AddFilter(Component& camera, Object& owner, ImageFilterFunction callback, bool toLDR, bool opaque)
{
    g_Filter = callback;
    g_FilterOwner = &owner;
    g_Hooks.push_back(std::string("add:") + std::to_string(camera.GetClassID()) + (toLDR ? ",ldr" : "") + (opaque ? ",opaque" : ""));
}
// Removal has to name the same owner and callback as the last add; anything else is recorded as
// "remove:other" and fails the comparison.
void RemoveFilter(Component&, Object& owner, ImageFilterFunction callback)
{
    g_Hooks.push_back(std::string("remove") + (&owner == g_FilterOwner && callback == g_Filter ? "" : ":other"));
}

TEST_F(ScriptComponentHooksTest, ImageFilterJoinsTheCameraWhileEnabled)
{
    MonoBehaviourListHooks hooks;
    hooks.addImageFilter = &AddFilter;
    hooks.removeImageFilter = &RemoveFilter;
    SetMonoBehaviourListHooks(hooks);

    GameObject& plain = Make("NoCamera");
    AddScript(plain, TestScript::Filters);
    EXPECT_TRUE(Hooks().empty());

    GameObject& go = Make("Eye");
    Component* camera = AddCamera(go);
    ASSERT_NE(camera, nullptr);
    MonoBehaviour* b = AddScript(go, TestScript::Filters);
    EXPECT_EQ(Hooks(), (Events{"add:20"}));
    EXPECT_EQ(g_FilterOwner, b);

    // The camera's call runs the start step first, then OnRenderImage with
    // the wrappers of both textures.
    ASSERT_NE(g_Filter, nullptr);
    Take();
    // OnRenderImage takes plain script objects and records their class names, so a transform and a
    // game object can serve as the two textures.
    g_Filter(b, go.QueryTransform(), &go);
    EXPECT_EQ(Take(), (Events{"Filters.Start", "OnRenderImage:Transform,GameObject"}));
    g_Filter(b, nullptr, nullptr);
    EXPECT_EQ(Take(), (Events{"OnRenderImage:null,null"}));

    b->SetEnabled(false);
    EXPECT_EQ(Hooks(), (Events{"remove"}));
    b->SetEnabled(true);
    EXPECT_EQ(Hooks(), (Events{"add:20"}));
}

// ---- Audio filter

AudioFilterUnit g_Unit{7};
int g_CustomFilter = 0;

AudioFilterUnit* CreateUnit(MonoBehaviour& behaviour)
{
    g_Hooks.push_back("create:" + std::string(behaviour.GetScriptClassName()));
    return &g_Unit;
}
void ReleaseUnit(AudioFilterUnit* unit) { g_Hooks.push_back("release:" + std::to_string(unit->id)); }
void SetBypass(AudioFilterUnit* unit, bool bypass) { g_Hooks.push_back("bypass:" + std::to_string(unit->id) + (bypass ? ",on" : ",off")); }
void* CustomFilter(AudioFilterUnit*) { return &g_CustomFilter; }

TEST_F(ScriptComponentHooksTest, AudioFilterUnitFollowsTheComponent)
{
    GameObject& go = Make("Speaker");
    // Without an audio module nothing is made and nothing fails.
    MonoBehaviour* silent = AddScript(go, TestScript::Filters);
    EXPECT_EQ(silent->GetOrCreateDSP(), nullptr);
    EXPECT_EQ(silent->GetCustomFilter(), nullptr);

    MonoBehaviourAudioHooks hooks;
    hooks.createFilterUnit = &CreateUnit;
    hooks.releaseFilterUnit = &ReleaseUnit;
    hooks.setBypass = &SetBypass;
    hooks.getCustomFilter = &CustomFilter;
    SetMonoBehaviourAudioHooks(hooks);

    // A script without OnAudioFilterRead gets no unit.
    AddScript(go, TestScript::Plain);
    // The empty record also shows that installing the hooks makes no unit for the earlier silent
    // component, which does have OnAudioFilterRead.
    EXPECT_TRUE(Hooks().empty());

    MonoBehaviour* b = AddScript(go, TestScript::Filters);
    // The unit is made as soon as the script is added, and its bypass is then set from the enabled
    // flag: enabled gives off.
    EXPECT_EQ(Hooks(), (Events{"create:FiltersScript", "bypass:7,off"}));
    EXPECT_EQ(b->GetOrCreateDSP(), &g_Unit);
    EXPECT_EQ(b->GetCustomFilter(), &g_CustomFilter);
    // Disabling keeps the unit and just bypasses it. The list below would also show a second
    // "create" if GetOrCreateDSP had not returned the existing unit.
    b->SetEnabled(false);
    EXPECT_EQ(Hooks(), (Events{"bypass:7,on"}));
    DestroyObjectChecked(b, false);
    EXPECT_EQ(Hooks(), (Events{"release:7"}));
}

// ---- GUI pass

struct ObjectGUIStateRecord
{
    int serial;
};
ObjectGUIStateRecord g_States[4];
int g_StateCount = 0;
bool g_EventUsed = false;

ObjectGUIState* CreateState()
{
    g_Hooks.push_back("createState");
    // The functions here never look inside a state, so the address of a record is enough. The
    // counter runs on across tests and the index wraps: the fifth state gets g_States[0] again.
    return reinterpret_cast<ObjectGUIState*>(&g_States[g_StateCount++ % 4]);
}
void DestroyState(ObjectGUIState*) { g_Hooks.push_back("destroyState"); }
// The GUI state's nesting is real, so that GUIUtility's frame sees an OnGUI
// call in progress.
IDList g_IDList;
void BeginOnGUI(ObjectGUIState&)
{
    g_Hooks.push_back("begin");
    GetGUIState().BeginOnGUI(g_IDList);
}
void EndOnGUI()
{
    g_Hooks.push_back("end");
    GetGUIState().EndOnGUI();
}
// Undoes the nesting exactly as EndOnGUI does; only the recorded word differs, which tells a test
// in which of the two ways a pass ended.
void EndThroughException()
{
    g_Hooks.push_back("endThroughException");
    GetGUIState().EndOnGUI();
}
bool IsUsed() { return g_EventUsed; }

MonoBehaviourGUIHooks GUIHooks()
{
    MonoBehaviourGUIHooks hooks;
    hooks.createObjectGUIState = &CreateState;
    hooks.destroyObjectGUIState = &DestroyState;
    hooks.beginOnGUI = &BeginOnGUI;
    hooks.endOnGUI = &EndOnGUI;
    hooks.endOnGUIThroughException = &EndThroughException;
    hooks.isCurrentEventUsed = &IsUsed;
    return hooks;
}

TEST_F(ScriptComponentHooksTest, GUIPassFramesOnGUIAndAnswersWhetherTheEventWasUsed)
{
    GameObject& go = Make("Panel");
    MonoBehaviour* b = AddScript(go, TestScript::GUI);
    MonoBehaviour* plain = AddScript(go, TestScript::Plain);
    Take();
    // Without the GUI subsystem nothing runs.
    EXPECT_FALSE(b->DoGUI(1, 0));
    EXPECT_TRUE(Take().empty());

    SetMonoBehaviourGUIHooks(GUIHooks());
    // The GUI manager makes the dispatched event current before each pass.
    GetGUIState().SetEvent(InputEvent());
    // A script without OnGUI answers false and leaves no hook entry: Hooks() is first read after
    // the next pass and holds the entries of that pass alone.
    EXPECT_FALSE(plain->DoGUI(1, 0));
    g_EventUsed = true;
    EXPECT_TRUE(b->DoGUI(1, 0));
    EXPECT_EQ(Take(), (Events{"GUI.Start", "OnGUI"}));
    EXPECT_EQ(Hooks(), (Events{"createState", "begin", "end"}));
    // GUIUtility.BeginGUI took the skin mode and the component's ID.
    EXPECT_EQ(TevloEngine::GUIUtility::s_OriginalID, b->GetInstanceID());
    EXPECT_EQ(TevloEngine::GUIUtility::s_SkinMode, 0);
    EXPECT_EQ(GetGUIState().m_OnGUIDepth, 0);

    // The state is made once; a second event only runs OnGUI.
    g_EventUsed = false;
    // The second argument comes out as the skin mode, 2 here and 0 before. With g_EventUsed false
    // the same OnGUI now gives the answer false.
    EXPECT_FALSE(b->DoGUI(0, 2));
    EXPECT_EQ(Take(), (Events{"OnGUI"}));
    EXPECT_EQ(Hooks(), (Events{"begin", "end"}));
    EXPECT_EQ(TevloEngine::GUIUtility::s_SkinMode, 2);

    DestroyObjectChecked(b, false);
    EXPECT_EQ(Hooks(), (Events{"destroyState"}));
}

TEST_F(ScriptComponentHooksTest, ExceptionsInOnGUIAreReportedUnlessTheyEndThePass)
{
    struct Case
    {
        int throws;
        bool used;
        bool answer;
        bool logged;
        const char* message;
    };
    // Mode 1 raises an ordinary exception: it is logged and the answer is false even though the
    // event was used. Mode 2 calls ExitGUI: nothing is logged and the answer still follows
    // g_EventUsed, as its two rows show.
    const Case cases[] = {
        {1, true, false, true, "gui failed"},
        {2, true, true, false, ""},
        {2, false, false, false, ""},
    };
    SetMonoBehaviourGUIHooks(GUIHooks());
    GetGUIState().SetEvent(InputEvent());
    GameObject& go = Make("Faulty");
    MonoBehaviour* b = AddScript(go, TestScript::GUI);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.throws);
        SetGUIScriptThrows(c.throws);
        g_EventUsed = c.used;
        Hooks();
        // The same component is used for each row, so without this reset its ID from the row
        // before would pass the check below even if BeginGUI had not run.
        TevloEngine::GUIUtility::s_OriginalID = 0;
        LogCapture log;
        EXPECT_EQ(b->DoGUI(1, 0), c.answer);
        EXPECT_EQ(log.Contains("gui failed"), c.logged);
        EXPECT_EQ(log.Count(), c.logged ? 1u : 0u);
        // The pass began, and ends through the exception path.
        EXPECT_EQ(TevloEngine::GUIUtility::s_OriginalID, b->GetInstanceID());
        EXPECT_EQ(GetGUIState().m_OnGUIDepth, 0);
        const Events hooks = Hooks();
        ASSERT_FALSE(hooks.empty());
        EXPECT_EQ(hooks.back(), "endThroughException");
    }
}

// ---- Enabled flag through animation

std::vector<std::tuple<int, int, IAnimationBinding*>> g_Registered;
void RecordRegistration(int classID, int bindingType, IAnimationBinding* binding) { g_Registered.emplace_back(classID, bindingType, binding); }

TEST_F(ScriptComponentHooksTest, EnabledFlagAnimatesThroughItsBinding)
{
    // The recorder is installed just around the registration call and taken out again, so later
    // registrations do not reach g_Registered.
    SetAnimationBindingRegistration(&RecordRegistration);
    RegisterMonoBehaviourPropertyBinding();
    SetAnimationBindingRegistration(nullptr);
    const MonoBehaviourPropertyBinding* binding = GetMonoBehaviourPropertyBinding();
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(g_Registered.size(), 1u);
    EXPECT_EQ(std::get<0>(g_Registered[0]), 114);
    EXPECT_EQ(std::get<1>(g_Registered[0]), 24);
    EXPECT_EQ(std::get<2>(g_Registered[0]), binding);
    g_Registered.clear();

    uint32_t attribute = 0;
    // Three refusals: the right name with the flag set, another name with it clear, and no name at
    // all. The accepted form gives the hash of the name as attribute.
    EXPECT_FALSE(binding->GenerateBinding("m_Enabled", true, attribute));
    EXPECT_FALSE(binding->GenerateBinding("m_Name", false, attribute));
    EXPECT_FALSE(binding->GenerateBinding(nullptr, false, attribute));
    ASSERT_TRUE(binding->GenerateBinding("m_Enabled", false, attribute));
    EXPECT_EQ(attribute, AnimationAttributeHash("m_Enabled"));

    GameObject& go = Make("Animated");
    MonoBehaviour* b = AddScript(go, TestScript::Lifecycle);
    Take();
    uint32_t bound = 0;
    // A successful bind answers 100001 and writes the attribute to bound. The refusals answer -1:
    // the flag set, a different attribute, and a target that is no MonoBehaviour.
    EXPECT_EQ(binding->BindAttribute(*b, attribute, false, bound), 100001);
    EXPECT_EQ(bound, attribute);
    EXPECT_EQ(binding->BindAttribute(*b, attribute, true, bound), -1);
    EXPECT_EQ(binding->BindAttribute(*b, AnimationAttributeHash("m_Name"), false, bound), -1);
    EXPECT_EQ(binding->BindAttribute(*go.QueryTransform(), attribute, false, bound), -1) << "only script components";
    const AnimationBoundCurve curve{attribute, b};
    EXPECT_EQ(binding->GetFloatValue(curve), 1.0f);
    // The sign is ignored and values close to zero count as off: 0.0005 and -0.0009 disable, 0.002
    // and -0.5 enable. The rows alternate from the enabled start, so each of the five writes
    // changes the flag and gives one entry in the event list below.
    const struct
    {
        float value;
        bool enabled;
    } writes[] = {{0.0005f, false}, {-0.5f, true}, {0.0f, false}, {0.002f, true}, {-0.0009f, false}};
    for (const auto& w : writes)
    {
        binding->SetFloatValue(curve, w.value);
        EXPECT_EQ(b->GetEnabled(), w.enabled) << w.value;
        EXPECT_EQ(binding->GetFloatValue(curve), w.enabled ? 1.0f : 0.0f);
    }
    // Switching through the curve runs the usual messages.
    EXPECT_EQ(Take(), (Events{"OnDisable", "OnEnable", "OnDisable", "OnEnable", "OnDisable"}));

    // Other objects are left alone.
    Transform& transform = *go.QueryTransform();
    binding->SetFloatValue(AnimationBoundCurve{attribute, &transform}, 0.0f);
    EXPECT_EQ(binding->GetFloatValue(AnimationBoundCurve{attribute, &transform}), 0.0f);
}

// ---- Message arguments

MessageData FloatData(float value)
{
    MessageData data(kMessageParameterFloat, 0);
    // Copies the float's bytes into the integer field; an assignment would convert the value,
    // turning 2.5 into 2.
    std::memcpy(&data.data, &value, sizeof(value));
    return data;
}

ScriptingObjectPtr MakeCollision(const MessageData& data)
{
    // The message's data stands for the record: it travels in the velocity.
    auto* collision = static_cast<TevloEngine::Collision*>(ScriptingObjectNew(GetCommonScriptingClasses().collision));
    // The record is just the number in the message, so data 7 gives x = 7.0, which the script
    // records as "OnCollisionEnter:7".
    collision->m_RelativeVelocity.x = float(data.data);
    return collision;
}
ScriptingObjectPtr MakeCollision2D(const MessageData&)
{
    g_Hooks.push_back("collision2D");
    return nullptr;
}

TEST_F(ScriptComponentHooksTest, MessageArgumentsFollowTheParameterType)
{
    // Capturing starts before the script is added, so an error about a handler's signature would
    // be seen.
    LogCapture build;
    GameObject& go = Make("Listener");
    MonoBehaviour* b = AddScript(go, TestScript::Messages);
    // The collision handler with a Collision parameter is accepted.
    EXPECT_FALSE(build.Contains("Script error"));
    EXPECT_TRUE(b->CanHandleMessage(kOnCollisionEnter.messageID));
    Take();

    MessageData paused(kMessageParameterBool, 1);
    MessageData resumed(kMessageParameterBool, 0);
    MessageData force = FloatData(2.5f);
    SendMessageToObject(*b, kOnApplicationPause, paused);
    SendMessageToObject(*b, kOnApplicationPause, resumed);
    SendMessageToObject(*b, kOnJointBreak, force);
    EXPECT_EQ(Take(), (Events{"OnApplicationPause:true", "OnApplicationPause:false", "OnJointBreak:250"}));

    // The managed object as is, when its class fits the parameter.
    ScriptingObjectPtr transform = ObjectToScriptingObject(go.QueryTransform());
    // The message data carries the managed pointer itself as an integer. The handler declares a
    // Transform, so the transform is passed on and the string below is refused with a log entry.
    MessageData hit(kMessageParameterControllerHit, reinterpret_cast<intptr_t>(transform));
    SendMessageToObject(*b, kOnControllerColliderHit, hit);
    EXPECT_EQ(Take(), (Events{"OnControllerColliderHit:Transform"}));
    ScriptingObjectPtr text = ScriptingStringNew("not a transform");
    MessageData wrong(kMessageParameterControllerHit, reinterpret_cast<intptr_t>(text));
    LogCapture log;
    SendMessageToObject(*b, kOnControllerColliderHit, wrong);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(log.Contains("OnControllerColliderHit couldn't be called because the expected parameter Transform doesn't match String."));

    // Without the physics modules a handler that takes the record is
    // skipped; a parameterless one is still called. (The modules' makers,
    // installed with the engine classes, are put back afterwards.)
    const MonoBehaviourCollisionHooks installed = GetMonoBehaviourCollisionHooks();
    SetMonoBehaviourCollisionHooks(MonoBehaviourCollisionHooks{});
    MessageData contact(kMessageParameterCollision, 7);
    MessageData contact2D(kMessageParameterCollision2D, 0);
    SendMessageToObject(*b, kOnCollisionEnter, contact);
    SendMessageToObject(*b, kOnCollisionEnter2D, contact2D);
    EXPECT_EQ(Take(), (Events{"OnCollisionEnter2D"}));

    MonoBehaviourCollisionHooks hooks;
    hooks.createCollision = &MakeCollision;
    hooks.createCollision2D = &MakeCollision2D;
    SetMonoBehaviourCollisionHooks(hooks);
    SendMessageToObject(*b, kOnCollisionEnter, contact);
    SendMessageToObject(*b, kOnCollisionEnter2D, contact2D);
    EXPECT_EQ(Take(), (Events{"OnCollisionEnter:7", "OnCollisionEnter2D"}));
    // The 2D maker ran although the handler takes no parameter, and its null result did not stop
    // the call.
    EXPECT_EQ(Hooks(), (Events{"collision2D"}));
    SetMonoBehaviourCollisionHooks(installed);
}
} // namespace
