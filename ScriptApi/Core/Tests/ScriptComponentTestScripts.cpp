/*
 * Supplies script classes written in C++ that record the calls they receive, so that tests can
 * compare the order of events. RegisterBehavioursAssembly builds the classes once and stores them
 * in g_Classes, where GetTestScriptClass and AddScript find them by TestScript value, so it has to
 * run before either. Script methods append text to g_Events through Rec, and tests read and clear
 * that list through ScriptEvents. Coroutine methods return enumerator objects whose MoveNext runs
 * a numbered program. ScriptFrameDriver supplies the clock and runs the delayed calls and
 * behaviour managers one frame at a time.
 */
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptComponentTestScripts.h"
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"

namespace
{
using ScriptMonoBehaviour = TevloEngine::MonoBehaviour;
std::vector<std::string> g_Events;
double g_Time = 0.0;
int g_Frame = 0;

void Rec(const std::string& text) { g_Events.push_back(text); }
// A GC handle to the object that program 9 and the self-stopping enumerators yield; 0 means none.
// SetSharedYield owns it and frees the old handle when it is replaced.
uint32_t g_SharedYield = 0;

::MonoBehaviour* Native(ScriptObject* self)
{
    // The cast is unchecked, so self must be the wrapper of a MonoBehaviour.
    return static_cast<::MonoBehaviour*>(GetCachedPtrFromScriptingObject(self));
}

// The enumerator interface as a C++ type, so methods can return it.
struct IEnumeratorRef : ScriptObject
{
};
// An interface that one script implements.
struct ITestInterface : ScriptObject
{
};

// Records the bare message names; ThrowingAwakeScript and others put a prefix in front, so the
// entries of two scripts on one object can be told apart. It is also the class registered with
// ITestInterface.
struct LifecycleScript : ScriptMonoBehaviour
{
    void Awake() { Rec("Awake"); }
    void OnEnable() { Rec("OnEnable"); }
    void Start() { Rec("Start"); }
    void Update() { Rec("Update"); }
    void LateUpdate() { Rec("LateUpdate"); }
    void FixedUpdate() { Rec("FixedUpdate"); }
    void OnDisable() { Rec("OnDisable"); }
    void OnDestroy() { Rec("OnDestroy"); }
    void OnLevelWasLoaded(int32_t level) { Rec("OnLevelWasLoaded:" + std::to_string(level)); }
    void OnBecameVisible() { Rec("OnBecameVisible"); }
    void OnWillRenderObject() { Rec("OnWillRenderObject"); }
};

// Awake records its entry before it raises, so the event list shows that it was entered. The other
// methods do nothing but record, which lets a test see which messages still arrive after the
// failure.
struct ThrowingAwakeScript : ScriptMonoBehaviour
{
    void Awake()
    {
        Rec("Throwing.Awake");
        RaiseArgumentException("awake failed");
    }
    void OnEnable() { Rec("Throwing.OnEnable"); }
    void Update() { Rec("Throwing.Update"); }
    void OnDestroy() { Rec("Throwing.OnDestroy"); }
};

struct AwakeDestroysObjectScript : ScriptMonoBehaviour
{
    void Awake()
    {
        Rec("Destroyer.Awake");
        // The component destroys its own game object in the middle of its Awake. Rec comes first,
        // so the entry exists whatever becomes of the component; OnEnable and Start would show up
        // if they ran after it.
        DestroyObjectChecked(Native(this)->GetGameObjectPtr(), false);
    }
    void OnEnable() { Rec("Destroyer.OnEnable"); }
    void Start() { Rec("Destroyer.Start"); }
};

// Pairs several message names with parameter lists or return types that differ from those of the
// other scripts: Update takes an int, OnApplicationPause a second argument, OnCollisionEnter a
// Transform instead of a Collision. Two entries do match: OnLevelWasLoaded has the form used in
// LifecycleScript, and Start returns an enumerator as in CoroutineStartScript.
struct BadSignaturesScript : ScriptMonoBehaviour
{
    void Update(int32_t) { Rec("Bad.Update"); }
    IEnumeratorRef* OnDisable() { return nullptr; }
    IEnumeratorRef* Start() { return nullptr; }
    void OnCollisionEnter(TevloEngine::Transform*) {}
    void OnCollisionExit(ScriptObject*) {}
    void OnBecameVisible(int32_t) {}
    void OnApplicationPause(bool, int32_t) {}
    void OnLevelWasLoaded(int32_t) {}
    void OnRenderImage(int32_t) {}
};

struct AbstractScript : ScriptMonoBehaviour
{
};

// Update, Helper and StaticHelper are public in C++ but registered as private, which is what the
// script runtime sees. Update is not virtual, so Base and Derived each register a method of that
// name.
struct BaseScript : ScriptMonoBehaviour
{
    void Update() { Rec("Base.Update"); }
    void Helper() { Rec("Base.Helper"); }
    static void StaticHelper() { Rec("Base.StaticHelper"); }
    void Takes(int32_t) { Rec("Base.Takes"); }
};

struct DerivedScript : BaseScript
{
    void Update() { Rec("Derived.Update"); }
    void Ping() { Rec("Derived.Ping:" + std::to_string(Native(this)->GetInstanceID())); }
    void TakesInt(int32_t value) { Rec("Derived.TakesInt:" + std::to_string(value)); }
    void TakesFloat(float value) { Rec("Derived.TakesFloat:" + std::to_string(int(value * 10))); }
    void TakesString(ScriptString* value) { Rec("Derived.TakesString:" + std::string(ScriptStringToUtf8(value).c_str())); }
    void TakesTwo(int32_t, int32_t) { Rec("Derived.TakesTwo"); }
    void TakesLong(int64_t value) { Rec("Derived.TakesLong:" + std::to_string(value)); }
    void DestroyOwner()
    {
        Rec("Derived.DestroyOwner");
        DestroyObjectChecked(Native(this)->GetGameObjectPtr(), false);
    }
    void Throws()
    {
        Rec("Derived.Throws");
        RaiseArgumentException("invoked method failed");
    }
};

// Steps a small program; what it yields depends on the program number.
struct StepEnumerator : ScriptObject
{
    int32_t program;
    // Make does not set step or current, so the count relies on ScriptObjectNew handing out zeroed
    // memory.
    int32_t step;
    // A plain native pointer kept as void*, not a managed reference: it does not keep the
    // component alive. Program 5 uses it, so the component must still exist when that program
    // takes its first step.
    void* owner;
    ScriptObject* current;

    bool MoveNext();
    ScriptObject* get_Current() { return current; }
};

struct CoroutineScript : ScriptMonoBehaviour
{
    // Builds the enumerator that a coroutine method returns. It reads the class from
    // ScriptClassSlot, so registration must have run, and the cast holds because StepEnumerator is
    // registered with the runtime's enumerator interface. Make itself is not registered, so it
    // cannot be started by name.
    IEnumeratorRef* Make(int program)
    {
        auto* e = static_cast<StepEnumerator*>(ScriptObjectNew(ScriptClassSlot<StepEnumerator>::klass));
        e->program = program;
        e->owner = Native(this);
        return reinterpret_cast<IEnumeratorRef*>(e);
    }
    IEnumeratorRef* YieldNull() { return Make(0); }
    IEnumeratorRef* YieldSeconds() { return Make(1); }
    IEnumeratorRef* YieldEndOfFrame() { return Make(2); }
    IEnumeratorRef* YieldFixed() { return Make(3); }
    IEnumeratorRef* EndsAtOnce() { return Make(4); }
    IEnumeratorRef* WaitsForAnother() { return Make(5); }
    IEnumeratorRef* YieldBoxedZero() { return Make(6); }
    IEnumeratorRef* Forever() { return Make(7); }
    IEnumeratorRef* Throws() { return Make(8); }
    // Both names give program 9, so two coroutines with different method names can yield the same
    // shared object.
    IEnumeratorRef* YieldShared() { return Make(9); }
    IEnumeratorRef* YieldShared2() { return Make(9); }
};

struct PlainScript : ScriptMonoBehaviour
{
    void Ping() { Rec("Plain.Ping"); }
};

// A scriptable object: its component has no game object.
struct ConfigAsset : TevloEngine::ScriptableObject
{
    void Awake() { Rec("Config.Awake"); }
    void OnEnable() { Rec("Config.OnEnable"); }
    void OnDisable() { Rec("Config.OnDisable"); }
    void OnDestroy() { Rec("Config.OnDestroy"); }
};

// 0 lets OnGUI finish, 1 raises an argument exception and 2 leaves through ExitGUI. It is shared
// by the GUIScript components and keeps its value until SetGUIScriptThrows changes it.
int g_GUIThrows = 0;

struct GUIScript : ScriptMonoBehaviour
{
    void Start() { Rec("GUI.Start"); }
    void OnGUI()
    {
        Rec("OnGUI");
        if (g_GUIThrows == 1)
            RaiseArgumentException("gui failed");
        if (g_GUIThrows == 2)
            TevloEngine::GUIUtility::ExitGUI();
    }
};

std::string NameOf(ScriptObject* o) { return o != nullptr ? o->klass->name.c_str() : "null"; }

struct FiltersScript : ScriptMonoBehaviour
{
    void Start() { Rec("Filters.Start"); }
    void OnRenderImage(ScriptObject* source, ScriptObject* destination) { Rec("OnRenderImage:" + NameOf(source) + "," + NameOf(destination)); }
    // The body does nothing; having a method of this name is what makes the component ask for an
    // audio filter unit.
    void OnAudioFilterRead(ScriptArrayOf<float>*, int32_t) {}
};

struct MessagesScript : ScriptMonoBehaviour
{
    void OnApplicationPause(bool paused) { Rec(std::string("OnApplicationPause:") + (paused ? "true" : "false")); }
    void OnJointBreak(float force) { Rec("OnJointBreak:" + std::to_string(int(force * 100))); }
    void OnCollisionEnter(TevloEngine::Collision* collision)
    {
        // A null collision is recorded as -1, so a call without a record can be told from one that
        // carries a velocity of 0.
        Rec("OnCollisionEnter:" + std::to_string(collision ? int(collision->m_RelativeVelocity.x) : -1));
    }
    void OnCollisionEnter2D() { Rec("OnCollisionEnter2D"); }
    void OnControllerColliderHit(TevloEngine::Transform* hit) { Rec("OnControllerColliderHit:" + NameOf(hit)); }
    // Writes the receiver first and the other object second: a message about Emitter sent to Wall
    // gives "OnParticleCollision:Wall<-Emitter". A missing receiver shows as "?", and an argument
    // that resolves to no game object as "null".
    void OnParticleCollision(TevloEngine::GameObject* other)
    {
        ::GameObject* go = ScriptingObjectToObjectOrNull<::GameObject>(reinterpret_cast<ScriptingObjectPtr>(other));
        ::GameObject* self = Native(this) != nullptr ? Native(this)->GetGameObjectPtr() : nullptr;
        Rec("OnParticleCollision:" + std::string(self != nullptr ? self->GetName() : "?") + "<-" +
            std::string(go != nullptr ? go->GetName() : "null"));
    }
};

// Receiving "OnParticleCollision" activates the inactive children of its
// game object.
struct ActivatorScript : ScriptMonoBehaviour
{
    void OnParticleCollision(TevloEngine::GameObject*)
    {
        Rec("Activator.OnParticleCollision");
        Transform* t = Native(this)->GetGameObjectPtr()->QueryTransform();
        // The child count is read again on every pass, so children that an activation adds at the
        // end are visited too. Children that are already active themselves are left alone.
        for (int i = 0; i < t->GetChildrenCount(); ++i)
            if (::GameObject* child = t->GetChild(i).GetGameObjectPtr(); child != nullptr && !child->IsSelfActive())
                child->Activate();
    }
};

struct CoroutineStartScript : ScriptMonoBehaviour
{
    IEnumeratorRef* Start()
    {
        Rec("CoStart.Start");
        auto* e = static_cast<StepEnumerator*>(ScriptObjectNew(ScriptClassSlot<StepEnumerator>::klass));
        e->program = 0;
        e->owner = Native(this);
        return reinterpret_cast<IEnumeratorRef*>(e);
    }
};

bool StepEnumerator::MoveNext()
{
    // s is the number of this call, counted from 0, and step is already one ahead. The test s < 1
    // in the programs below gives one yield and then the end: program 1 records "P1:0" and returns
    // true, then records "P1:1" and returns false.
    const int s = step++;
    Rec("P" + std::to_string(program) + ":" + std::to_string(s));
    // Cleared on each call, so a program that sets nothing yields null and an object from an
    // earlier step is not yielded again.
    current = nullptr;
    const CommonScriptingClasses& c = GetCommonScriptingClasses();
    switch (program)
    {
        case 0: return s < 1;
        case 1:
            if (s == 0)
            {
                auto* wait = static_cast<TevloEngine::WaitForSeconds*>(ScriptObjectNew(c.waitForSeconds));
                wait->m_Seconds = 1.0f;
                current = wait;
            }
            return s < 1;
        case 2:
            if (s == 0)
                current = ScriptObjectNew(c.waitForEndOfFrame);
            return s < 1;
        case 3:
            if (s == 0)
                current = ScriptObjectNew(c.waitForFixedUpdate);
            return s < 1;
        case 4: return false;
        case 5:
            // Starts a second coroutine on the same component and yields its managed object, so
            // this one waits for the other. "P5:0" is already recorded by then and comes before
            // the entries of the inner one.
            if (s == 0)
                current = static_cast<::MonoBehaviour*>(owner)->StartCoroutineByNameManaged("YieldNull", nullptr);
            return s < 1;
        case 6:
            if (s == 0)
            {
                int32_t zero = 0;
                // A boxed 0 is a real object, so the yield is not null although its value is zero.
                current = ScriptValueBox(ScriptGetCorlib().int32Class, &zero);
            }
            return s < 1;
        case 7: return true;
        // The exception leaves MoveNext here, so control does not run on into the next case.
        // "P8:0" was recorded before it.
        case 8: RaiseArgumentException("coroutine failed");
        case 9:
            if (s == 0)
                current = ScriptGCHandleGetTarget(g_SharedYield);
            return s < 1;
        default: return false;
    }
}

// Indexed by TestScript and filled by RegisterClasses; until then the entries are null. A new enum
// value needs an assignment there, or GetTestScriptClass returns null for it.
ScriptClass* g_Classes[int(TestScript::Count)] = {};
ScriptClass* g_Interface = nullptr;
void RegisterSelfStoppingClasses(ScriptImage* image, ScriptClass* monoBehaviour);

void RegisterClasses(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptClassSlot<IEnumeratorRef>::klass = corlib.enumeratorInterface;
    // The engine's own MonoBehaviour class has to be registered by now, since this slot is passed
    // on as the parent of the component scripts.
    ScriptClass* mb = ScriptClassSlot<ScriptMonoBehaviour>::klass;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    const char* ns = "Behaviours";

    g_Interface = ScriptClassBuilder<ITestInterface>(image, ns, "ITestInterface", nullptr,
        kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract);
    g_Classes[int(TestScript::Lifecycle)] = ScriptClassBuilder<LifecycleScript>(image, ns, "LifecycleScript", mb)
        .Method<&LifecycleScript::Awake>("Awake")
        .Method<&LifecycleScript::OnEnable>("OnEnable")
        .Method<&LifecycleScript::Start>("Start")
        .Method<&LifecycleScript::Update>("Update")
        .Method<&LifecycleScript::LateUpdate>("LateUpdate")
        .Method<&LifecycleScript::FixedUpdate>("FixedUpdate")
        .Method<&LifecycleScript::OnDisable>("OnDisable")
        .Method<&LifecycleScript::OnDestroy>("OnDestroy")
        .Method<&LifecycleScript::OnLevelWasLoaded>("OnLevelWasLoaded")
        .Method<&LifecycleScript::OnBecameVisible>("OnBecameVisible")
        .Method<&LifecycleScript::OnWillRenderObject>("OnWillRenderObject")
        .Interface(g_Interface);
    g_Classes[int(TestScript::ThrowingAwake)] = ScriptClassBuilder<ThrowingAwakeScript>(image, ns, "ThrowingAwakeScript", mb)
        .Method<&ThrowingAwakeScript::Awake>("Awake")
        .Method<&ThrowingAwakeScript::OnEnable>("OnEnable")
        .Method<&ThrowingAwakeScript::Update>("Update")
        .Method<&ThrowingAwakeScript::OnDestroy>("OnDestroy");
    g_Classes[int(TestScript::AwakeDestroysObject)] =
        ScriptClassBuilder<AwakeDestroysObjectScript>(image, ns, "AwakeDestroysObjectScript", mb)
            .Method<&AwakeDestroysObjectScript::Awake>("Awake")
            .Method<&AwakeDestroysObjectScript::OnEnable>("OnEnable")
            .Method<&AwakeDestroysObjectScript::Start>("Start");
    g_Classes[int(TestScript::BadSignatures)] = ScriptClassBuilder<BadSignaturesScript>(image, ns, "BadSignaturesScript", mb)
        .Method<&BadSignaturesScript::Update>("Update")
        .Method<&BadSignaturesScript::OnDisable>("OnDisable")
        .Method<&BadSignaturesScript::Start>("Start")
        .Method<&BadSignaturesScript::OnCollisionEnter>("OnCollisionEnter")
        .Method<&BadSignaturesScript::OnCollisionExit>("OnCollisionExit")
        .Method<&BadSignaturesScript::OnBecameVisible>("OnBecameVisible")
        .Method<&BadSignaturesScript::OnApplicationPause>("OnApplicationPause")
        .Method<&BadSignaturesScript::OnLevelWasLoaded>("OnLevelWasLoaded")
        .Method<&BadSignaturesScript::OnRenderImage>("OnRenderImage");
    g_Classes[int(TestScript::Abstract)] =
        ScriptClassBuilder<AbstractScript>(image, ns, "AbstractScript", mb, kScriptClassPublic | kScriptClassAbstract);
    // Must come before DerivedScript, which takes the returned class as its parent. With Helper
    // and StaticHelper private here, looking them up on the derived class meets inherited private
    // methods.
    ScriptClass* base = ScriptClassBuilder<BaseScript>(image, ns, "BaseScript", mb)
        .Method<&BaseScript::Update>("Update", kScriptMethodPrivate)
        .Method<&BaseScript::Helper>("Helper", kScriptMethodPrivate)
        .Method<&BaseScript::StaticHelper>("StaticHelper", kScriptMethodPrivate)
        .Method<&BaseScript::Takes>("Takes");
    g_Classes[int(TestScript::Base)] = base;
    g_Classes[int(TestScript::Derived)] = ScriptClassBuilder<DerivedScript>(image, ns, "DerivedScript", base)
        .Method<&DerivedScript::Update>("Update")
        .Method<&DerivedScript::Ping>("Ping")
        .Method<&DerivedScript::TakesInt>("TakesInt")
        .Method<&DerivedScript::TakesFloat>("TakesFloat")
        .Method<&DerivedScript::TakesString>("TakesString")
        .Method<&DerivedScript::TakesTwo>("TakesTwo")
        .Method<&DerivedScript::TakesLong>("TakesLong")
        .Method<&DerivedScript::DestroyOwner>("DestroyOwner")
        .Method<&DerivedScript::Throws>("Throws");
    ScriptClassBuilder<StepEnumerator>(image, ns, "StepEnumerator", corlib.objectClass)
        .Field("program", &StepEnumerator::program)
        .Field("step", &StepEnumerator::step)
        .Field("owner", &StepEnumerator::owner)
        .Field("current", &StepEnumerator::current)
        .Method<&StepEnumerator::MoveNext>("MoveNext", kVirtual)
        .Method<&StepEnumerator::get_Current>("get_Current", kVirtual)
        .Interface(corlib.enumeratorInterface);
    g_Classes[int(TestScript::Coroutines)] = ScriptClassBuilder<CoroutineScript>(image, ns, "CoroutineScript", mb)
        .Method<&CoroutineScript::YieldNull>("YieldNull")
        .Method<&CoroutineScript::YieldSeconds>("YieldSeconds")
        .Method<&CoroutineScript::YieldEndOfFrame>("YieldEndOfFrame")
        .Method<&CoroutineScript::YieldFixed>("YieldFixed")
        .Method<&CoroutineScript::EndsAtOnce>("EndsAtOnce")
        .Method<&CoroutineScript::WaitsForAnother>("WaitsForAnother")
        .Method<&CoroutineScript::YieldBoxedZero>("YieldBoxedZero")
        .Method<&CoroutineScript::Forever>("Forever")
        .Method<&CoroutineScript::Throws>("Throws")
        .Method<&CoroutineScript::YieldShared>("YieldShared")
        .Method<&CoroutineScript::YieldShared2>("YieldShared2");
    g_Classes[int(TestScript::Plain)] = ScriptClassBuilder<PlainScript>(image, ns, "PlainScript", mb).Method<&PlainScript::Ping>("Ping");
    g_Classes[int(TestScript::CoroutineStart)] =
        ScriptClassBuilder<CoroutineStartScript>(image, ns, "CoroutineStartScript", mb).Method<&CoroutineStartScript::Start>("Start");
    g_Classes[int(TestScript::GUI)] = ScriptClassBuilder<GUIScript>(image, ns, "GUIScript", mb)
        .Method<&GUIScript::Start>("Start")
        .Method<&GUIScript::OnGUI>("OnGUI");
    g_Classes[int(TestScript::Filters)] = ScriptClassBuilder<FiltersScript>(image, ns, "FiltersScript", mb)
        .Method<&FiltersScript::Start>("Start")
        .Method<&FiltersScript::OnRenderImage>("OnRenderImage")
        .Method<&FiltersScript::OnAudioFilterRead>("OnAudioFilterRead");
    g_Classes[int(TestScript::Messages)] = ScriptClassBuilder<MessagesScript>(image, ns, "MessagesScript", mb)
        .Method<&MessagesScript::OnApplicationPause>("OnApplicationPause")
        .Method<&MessagesScript::OnJointBreak>("OnJointBreak")
        .Method<&MessagesScript::OnCollisionEnter>("OnCollisionEnter")
        .Method<&MessagesScript::OnCollisionEnter2D>("OnCollisionEnter2D")
        .Method<&MessagesScript::OnControllerColliderHit>("OnControllerColliderHit")
        .Method<&MessagesScript::OnParticleCollision>("OnParticleCollision");
    g_Classes[int(TestScript::Activator)] = ScriptClassBuilder<ActivatorScript>(image, ns, "ActivatorScript", mb)
        .Method<&ActivatorScript::OnParticleCollision>("OnParticleCollision");
    g_Classes[int(TestScript::Scriptable)] =
        ScriptClassBuilder<ConfigAsset>(image, ns, "ConfigAsset", ScriptClassSlot<TevloEngine::ScriptableObject>::klass)
            .Method<&ConfigAsset::Awake>("Awake")
            .Method<&ConfigAsset::OnEnable>("OnEnable")
            .Method<&ConfigAsset::OnDisable>("OnDisable")
            .Method<&ConfigAsset::OnDestroy>("OnDestroy");
    g_Classes[int(TestScript::LinkTarget)] = ScriptClassBuilder<LinkTargetScript>(image, ns, "LinkTarget", mb);
    g_Classes[int(TestScript::Linker)] = ScriptClassBuilder<LinkerScript>(image, ns, "Linker", mb)
        .Field("target", &LinkerScript::target)
        .Field("neighbour", &LinkerScript::neighbour)
        .Field("behaviour", &LinkerScript::behaviour)
        .Field("component", &LinkerScript::component)
        .Field("place", &LinkerScript::place)
        .Field("holder", &LinkerScript::holder)
        .Field("targets", &LinkerScript::targets)
        .Field("targetList", &LinkerScript::targetList);
    RegisterSelfStoppingClasses(image, mb);
}

// DelayedCallTimeSource takes plain functions, so the clock lives in globals and two drivers at
// once would share it.
double GetTime() { return g_Time; }
int GetFrame() { return g_Frame; }
} // namespace

std::vector<std::string>& ScriptEvents() { return g_Events; }

void SetSharedYield(ScriptingObjectPtr object)
{
    // The handle in use is freed before a new one is taken, so repeated calls do not pile up
    // handles. Passing null releases the last one and leaves 0.
    if (g_SharedYield != 0)
        ScriptGCHandleFree(g_SharedYield);
    g_SharedYield = object != nullptr ? ScriptGCHandleNew(object, true) : 0;
}

void RegisterBehavioursAssembly()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the attempt, so a failed registration is reported once and not tried again by
    // later suites.
    registered = true;
    RtString error;
    ASSERT_NE(ScriptRegisterAssembly("Behaviours.dll", &RegisterClasses, &error), nullptr) << error.c_str();
}

ScriptingClassPtr GetTestScriptClass(TestScript which) { return g_Classes[int(which)]; }
ScriptingClassPtr GetTestInterfaceClass() { return g_Interface; }
void SetGUIScriptThrows(int mode) { g_GUIThrows = mode; }

ScriptFrameDriver::ScriptFrameDriver()
{
    // Each driver restarts the shared clock at time 10 and frame 1, so tests do not depend on how
    // many frames earlier ones ran.
    g_Time = 10.0;
    g_Frame = 1;
    SetDelayedCallTimeSource(DelayedCallTimeSource{&GetTime, &GetFrame});
    m_Manager = static_cast<DelayedCallManager*>(Object::Produce(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    GetManagerTable().SetManager(kDelayedCallManagerSlot, m_Manager);
}

ScriptFrameDriver::~ScriptFrameDriver()
{
    // The slot is emptied first, so that nothing can find the manager through the table once it is
    // destroyed. The time source goes last, after its user.
    GetManagerTable().SetManager(kDelayedCallManagerSlot, nullptr);
    Object::DestroyImmediate(m_Manager);
    SetDelayedCallTimeSource(DelayedCallTimeSource{});
}

// Plays one frame by hand in a fixed order: clock, startup and fixed-rate delayed calls, fixed
// update, update, late update and end of frame. On a new driver Frame(0.5) runs all of this at
// time 10.5 and frame 2. The fixed step runs once per call, whatever deltaTime is.
void ScriptFrameDriver::Frame(double deltaTime)
{
    g_Time += deltaTime;
    ++g_Frame;
    m_Manager->Update(kRunStartupFrame);
    m_Manager->Update(kRunFixedFrameRate);
    GetFixedBehaviourManager().Update();
    GetBehaviourManager().Update();
    m_Manager->Update(kRunDynamicFrameRate);
    GetLateBehaviourManager().Update();
    // Delayed calls are run a second time, so one that LateUpdate queued and that is already due
    // need not wait for the next frame.
    m_Manager->Update(kRunDynamicFrameRate);
    m_Manager->Update(kEndOfFrame);
}

GameObject& NewTestGameObject(const char* name, bool active)
{
    return CreateGameObjectWithComponentList(name, active, 0, "Transform", nullptr);
}

::MonoBehaviour* AddScript(GameObject& go, TestScript which)
{
    std::string error;
    Component* c = AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, GetTestScriptClass(which), &error);
    EXPECT_TRUE(error.empty()) << error;
    return static_cast<::MonoBehaviour*>(c);
}

// ---- Scripts that stop their own coroutine, and one that grows its hierarchy

namespace
{
enum StopKind : int32_t
{
    kStopAll,
    kStopByName,
    kDeactivate,
};

// Program 0: yields the shared object, then stops its own coroutine in the
// next MoveNext and still asks for more. Programs 1 and 2: the Current
// getter stops it, then throws (1) or answers the shared object (2).
struct SelfStoppingEnumerator : ScriptObject
{
    int32_t program;
    int32_t how;
    int32_t step;
    void* owner;

    void StopOwn()
    {
        auto* behaviour = static_cast<::MonoBehaviour*>(owner);
        switch (how)
        {
            case kStopAll: behaviour->StopAllCoroutines(); break;
            // The name is fixed, so this choice stops the right coroutine only when it was started
            // by the name StopByNameAfterYield, the one method that passes kStopByName.
            case kStopByName: behaviour->StopCoroutine("StopByNameAfterYield"); break;
            case kDeactivate: behaviour->GetGameObjectPtr()->SetActive(false); break;
        }
    }
    bool MoveNext()
    {
        const int s = step++;
        Rec("S" + std::to_string(program) + ":" + std::to_string(s));
        if (program == 0 && s == 1)
            StopOwn();
        // Program 0 asks for more on every call, so it is the stop alone that ends it. With the
        // stop made at s = 1 its last entry is "S0:1"; an "S0:2" would mean that the coroutine was
        // resumed afterwards.
        return program == 0 || s < 1;
    }
    ScriptObject* get_Current()
    {
        // MoveNext has already raised step, so 1 means the first yield. Later reads answer null,
        // which keeps the shared object from being yielded twice.
        if (program == 0)
            return step == 1 ? ScriptGCHandleGetTarget(g_SharedYield) : nullptr;
        // The stop happens while the caller is still reading Current, between MoveNext's true and
        // the use of the yielded value, so the caller has to cope with a coroutine that is already
        // stopped.
        StopOwn();
        if (program == 1)
            RaiseArgumentException("current failed");
        return ScriptGCHandleGetTarget(g_SharedYield);
    }
};

struct SelfStoppingScript : ScriptMonoBehaviour
{
    IEnumeratorRef* Make(int32_t program, int32_t how)
    {
        auto* e = static_cast<SelfStoppingEnumerator*>(ScriptObjectNew(ScriptClassSlot<SelfStoppingEnumerator>::klass));
        e->program = program;
        e->how = how;
        e->owner = Native(this);
        return reinterpret_cast<IEnumeratorRef*>(e);
    }
    IEnumeratorRef* StopAllAfterYield() { return Make(0, kStopAll); }
    IEnumeratorRef* StopByNameAfterYield() { return Make(0, kStopByName); }
    IEnumeratorRef* DeactivateAfterYield() { return Make(0, kDeactivate); }
    IEnumeratorRef* StopInCurrentThenThrow() { return Make(1, kStopAll); }
    IEnumeratorRef* StopInCurrentThenYield() { return Make(2, kStopAll); }
};

// Receiving "Spawn" adds a sibling game object with another spawner.
struct SpawnerScript : ScriptMonoBehaviour
{
    void Spawn()
    {
        Rec("Spawner.Spawn");
        Transform* parent = Native(this)->GetGameObjectPtr()->QueryTransform()->GetParent();
        if (parent == nullptr)
            return;
        GameObject& sibling = NewTestGameObject("Spawned");
        // Parented before the script is added, so the new spawner is already in the hierarchy when
        // it awakes. It has the same Spawn method: a walk over the parent's children that reads
        // the count afresh would reach it and add another, without end.
        sibling.QueryTransform()->SetParent(parent);
        AddScript(sibling, TestScript::Spawner);
    }
};

void RegisterSelfStoppingClasses(ScriptImage* image, ScriptClass* monoBehaviour)
{
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    const char* ns = "Behaviours";
    ScriptClassBuilder<SelfStoppingEnumerator>(image, ns, "SelfStoppingEnumerator", ScriptGetCorlib().objectClass)
        .Field("program", &SelfStoppingEnumerator::program)
        .Field("how", &SelfStoppingEnumerator::how)
        .Field("step", &SelfStoppingEnumerator::step)
        .Field("owner", &SelfStoppingEnumerator::owner)
        .Method<&SelfStoppingEnumerator::MoveNext>("MoveNext", kVirtual)
        .Method<&SelfStoppingEnumerator::get_Current>("get_Current", kVirtual)
        .Interface(ScriptGetCorlib().enumeratorInterface);
    g_Classes[int(TestScript::SelfStopping)] = ScriptClassBuilder<SelfStoppingScript>(image, ns, "SelfStoppingScript", monoBehaviour)
        .Method<&SelfStoppingScript::StopAllAfterYield>("StopAllAfterYield")
        .Method<&SelfStoppingScript::StopByNameAfterYield>("StopByNameAfterYield")
        .Method<&SelfStoppingScript::DeactivateAfterYield>("DeactivateAfterYield")
        .Method<&SelfStoppingScript::StopInCurrentThenThrow>("StopInCurrentThenThrow")
        .Method<&SelfStoppingScript::StopInCurrentThenYield>("StopInCurrentThenYield");
    g_Classes[int(TestScript::Spawner)] =
        ScriptClassBuilder<SpawnerScript>(image, ns, "SpawnerScript", monoBehaviour).Method<&SpawnerScript::Spawn>("Spawn");
}
} // namespace
