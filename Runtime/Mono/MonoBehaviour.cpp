/*
 * Connects a native component to the managed instance of its script and drives that script's life:
 * binding, Awake, Start, frame updates, messages, GUI, audio filter and serialization. SetScript
 * or CreateScriptableObjectInstance leads to CreateInstance, which builds the method table;
 * AddToManager then links the component into the lists its script has methods for. Script code can
 * delete the component or replace its instance in the middle of a call, so the life-cycle methods
 * take the instance ID first and test IsAlive and IsInstanceAlive after invoking. Optional modules
 * are reached through hook tables set from outside.
 */
#include "Runtime/Mono/MonoBehaviour.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Objects/ComponentSetSerial.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptMessageCache.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// These tables are shared by all script components. An entry is tested for null before it is
// called, so a component still works when the module behind a hook is absent.
MonoBehaviourListHooks g_ListHooks;
MonoBehaviourGUIHooks g_GUIHooks;
MonoBehaviourAudioHooks g_AudioHooks;
MonoBehaviourCollisionHooks g_CollisionHooks;

// The class ID of cameras, whose image filters script components join.
constexpr int kCameraClassID = 20;

// Tells whether the object still exists after script code ran. The pointer is only compared, never
// followed, so it may already dangle; the ID must therefore be read before the call that could
// delete the object. A new object at the same address does not pass, because the old ID no longer
// leads to it.
bool IsAlive(const Object* object, int instanceID)
{
    return Object::FindObjectByInstanceID(instanceID) == object;
}

// The delayed-call form of CallStart, scheduled by AddToManager and cancelled by
// RemoveFromManager. Both must name this same function, since the cancel call passes it along with
// the instance ID.
void CallStartDelayed(Object* object, void*)
{
    if (object != nullptr && object->GetCachedClassID() == MonoBehaviour::kClassID)
        static_cast<MonoBehaviour*>(object)->CallStart();
}

// Invokes on the instance and logs what it throws against the component.
ScriptingObjectPtr InvokeLogged(ScriptingMethodPtr method, ScriptingObjectPtr instance, void** args, int contextID,
    ScriptingObjectPtr* thrown = nullptr)
{
    // The context is an ID and not a pointer because the method may have deleted the component
    // before its exception is logged. A null result can mean an exception or a method that
    // returned null; a caller that must tell them apart passes thrown.
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingInvokeMethod(method, instance, args, &exception);
    if (thrown != nullptr)
        *thrown = exception;
    if (exception != nullptr)
    {
        LogScriptingException(exception, contextID);
        return nullptr;
    }
    return result;
}

// Gives 0 for a missing class or type, which PrepareArgument treats as a code without a
// conversion.
int TypeCodeOfClass(ScriptingClassPtr klass)
{
    ScriptingTypePtr type = klass != nullptr ? ScriptingClassGetType(klass) : nullptr;
    return type != nullptr ? ScriptingTypeGetTypeCode(type) : 0;
}

// Storage for an argument converted to the parameter's primitive type.
union ConvertedValue
{
    int32_t i;
    float f;
    double d;
    unsigned char bytes[16];
};

// Truncates toward zero like the managed conversion, but a NaN gives 0 and
// values beyond the range stop at its ends instead of being undefined.
int32_t SaturatingInt32(double value)
{
    if (std::isnan(value))
        return 0;
    // Both limits have an exact double value, so these comparisons do not round. 3e9 stops at
    // 2147483647, while -2.7 passes both tests and truncates to -2.
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

// The argument pointer for a one-parameter method, or null when the argument
// cannot be prepared for that parameter.
void* PrepareArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument, ConvertedValue& storage)
{
    // The form of the pointer depends on the parameter: value types are passed as the address of
    // their data, either inside the box or in storage, and reference types as the object itself.
    // The method must have a parameter and argument must not be null; CallMethod checks both.
    ScriptingTypePtr parameter = ScriptingMethodGetParameterType(method, 0);
    const int code = parameter != nullptr ? ScriptingTypeGetTypeCode(parameter) : 0;
    ScriptingClassPtr parameterClass = parameter != nullptr ? ScriptingTypeGetClass(parameter) : nullptr;
    ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
    if (code >= kScriptTypeBoolean && code <= kScriptTypeR8)
    {
        const int argumentCode = TypeCodeOfClass(argumentClass);
        if (!ScriptingClassIsValueType(argumentClass))
            return nullptr;
        // The same type needs no conversion, so the method reads straight from the boxed value.
        if (argumentCode == code)
            return ScriptObjectUnbox(argument);
        // Different primitive types convert only among int, float and double, by way of a double,
        // which holds each 32-bit integer exactly. A float 2.9 sent to an int parameter arrives as
        // 2. Other pairs return null, and CallMethod then hands the conversion to the managed
        // side.
        void* payload = ScriptObjectUnbox(argument);
        double value = 0;
        if (argumentCode == kScriptTypeI4)
            value = *static_cast<int32_t*>(payload);
        else if (argumentCode == kScriptTypeR4)
            value = *static_cast<float*>(payload);
        else if (argumentCode == kScriptTypeR8)
            value = *static_cast<double*>(payload);
        else
            return nullptr;
        if (code == kScriptTypeI4)
            storage.i = SaturatingInt32(value);
        else if (code == kScriptTypeR4)
            storage.f = float(value);
        else if (code == kScriptTypeR8)
            storage.d = value;
        else
            return nullptr;
        // The result points into the caller's variable, so storage has to live until the method
        // has been invoked.
        return &storage;
    }
    switch (code)
    {
        // Strings are matched by class identity, with no subclass test.
        case kScriptTypeString:
            return argumentClass != nullptr && argumentClass == GetCommonScriptingClasses().systemString ? argument : nullptr;
        // An object parameter takes the argument as it is, so a boxed value stays boxed.
        case kScriptTypeObject: return argument;
        case kScriptTypeValueType:
        {
            // Structures must match exactly; they are passed as the address of the data in the
            // box.
            if (argumentClass == parameterClass)
                return ScriptObjectUnbox(argument);
            // An enumeration takes a value of its underlying type, as
            // messages with flags send them.
            ScriptingTypePtr base = parameterClass != nullptr && ScriptingClassIsEnum(parameterClass) ? ScriptingClassGetEnumBaseType(parameterClass) : nullptr;
            if (base != nullptr && ScriptingClassIsValueType(argumentClass) && ScriptingTypeGetTypeCode(base) == TypeCodeOfClass(argumentClass))
                return ScriptObjectUnbox(argument);
            return nullptr;
        }
        case kScriptTypeClass:
        case kScriptTypeSzArray:
            // The class test keeps an unrelated object from reaching the method as if it had the
            // declared type. A null return sends the call to the managed fallback.
            return parameterClass != nullptr && ScriptingClassIsSubclassOf(argumentClass, parameterClass) ? argument : nullptr;
        default: return nullptr;
    }
}

// The shape text says what was passed and required what the method takes, as in "with 1 parameter
// but the function requires 2". Names too long for the buffer are cut off by snprintf.
void LogCallShapeError(MonoBehaviour& behaviour, ScriptingMethodPtr method, const char* shape, int required)
{
    const char* name = ScriptingMethodGetName(method);
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "Failed to call function %s of class %s\nCalling function %s with %s but the function requires %d.",
        name, behaviour.GetScriptClassName().c_str(), name, shape, required);
    ErrorStringObject(buffer, behaviour.GetInstanceID());
}

// The cast is unchecked, so the caller must pass a script component.
bool IsScriptComponentBeingDestroyed(Component& component)
{
    return static_cast<MonoBehaviour&>(component).IsDestroying();
}

ScriptClass* GetComponentScriptClass(Component* component)
{
    if (component == nullptr || component->GetCachedClassID() != MonoBehaviour::kClassID)
        return nullptr;
    return static_cast<MonoBehaviour*>(component)->GetClass();
}

// A null script becomes ID 0, which GetScript treats as having no script.
void SetScriptHook(Component* component, Object* script)
{
    if (component != nullptr && component->GetCachedClassID() == MonoBehaviour::kClassID)
        static_cast<MonoBehaviour*>(component)->SetScript(script != nullptr ? script->GetInstanceID() : 0);
}

void CreateScriptableObjectInstanceHook(Component* component, ScriptClass* klass)
{
    if (component != nullptr && component->GetCachedClassID() == MonoBehaviour::kClassID)
        CreateScriptableObjectInstance(*static_cast<MonoBehaviour*>(component), klass, nullptr);
}

// A copy takes its original's script before any data is copied, so that its
// managed instance exists for the references other copies make to it. An
// original without a script class is left to the copied data, which reports
// the missing script once.
void CloneScriptComponentHook(Component& source, Component& clone)
{
    if (source.GetCachedClassID() != MonoBehaviour::kClassID || clone.GetCachedClassID() != MonoBehaviour::kClassID)
        return;
    MonoBehaviour& original = static_cast<MonoBehaviour&>(source);
    if (original.GetClass() != nullptr)
        static_cast<MonoBehaviour&>(clone).CopyScriptFrom(original);
}

// The unchecked casts here and in ScriptCanHandleMessage rely on InitializeClass registering both
// callbacks under the script component's own class ID.
void ScriptHandleMessage(Object* receiver, int messageIndex, MessageData& data)
{
    static_cast<MonoBehaviour*>(receiver)->HandleMessage(messageIndex, data);
}

bool ScriptCanHandleMessage(Object* receiver, int messageIndex)
{
    return static_cast<MonoBehaviour*>(receiver)->CanHandleMessage(messageIndex);
}
} // namespace

// Replaces the whole table, so a caller that wants to change a single entry starts from the result
// of GetMonoBehaviourListHooks.
void SetMonoBehaviourListHooks(const MonoBehaviourListHooks& hooks)
{
    g_ListHooks = hooks;
}
const MonoBehaviourListHooks& GetMonoBehaviourListHooks() { return g_ListHooks; }


void SetMonoBehaviourGUIHooks(const MonoBehaviourGUIHooks& hooks)
{
    g_GUIHooks = hooks;
}

void SetMonoBehaviourAudioHooks(const MonoBehaviourAudioHooks& hooks)
{
    g_AudioHooks = hooks;
}

void SetMonoBehaviourCollisionHooks(const MonoBehaviourCollisionHooks& hooks)
{
    g_CollisionHooks = hooks;
}

const MonoBehaviourCollisionHooks& GetMonoBehaviourCollisionHooks() { return g_CollisionHooks; }

// A new component has no script, no method table and no managed instance; it stays inert until
// SetScript or a read transfer binds one. Each list node gets the component as its owner, so
// linking and unlinking later needs no allocation here.
MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Script(0)
    , m_ScriptCache(nullptr)
    , m_Methods(nullptr)
    , m_AwakeCalled(0)
    , m_StartCalled(0)
    , m_UseGUILayout(1)
    , m_Destroying(0)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
    , m_LateUpdateNode(this)
    , m_GUINode(this)
    , m_RenderObjectNode(this)
    , m_GUIState(nullptr)
    , m_AudioFilter(nullptr)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // Deletion runs under the object-creation lock already (the loading
    // thread takes it when it looks up wrappers), so the instance is
    // released here without taking it again.
    StopAllCoroutines();
    // Drops the wrapper and this component's reference to the script cache. The coroutines are
    // stopped first, while the instance is still connected.
    ReleaseInstance();
    if (m_GUIState != nullptr && g_GUIHooks.destroyObjectGUIState != nullptr)
        g_GUIHooks.destroyObjectGUIState(m_GUIState);
    m_GUIState = nullptr;
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    // Normally gone with the main-thread resources already.
    if (m_AudioFilter != nullptr && g_AudioHooks.releaseFilterUnit != nullptr)
        g_AudioHooks.releaseFilterUnit(m_AudioFilter);
}

// Gives up what must go before the destructor runs. Clearing m_Methods makes GetInstance return
// null from here on, so no script method is reached through it, and clearing the other pointers
// keeps the destructor from releasing the filter or the cache a second time.
bool MonoBehaviour::ReleaseMainThreadResources()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    if (m_AudioFilter != nullptr && g_AudioHooks.releaseFilterUnit != nullptr)
        g_AudioHooks.releaseFilterUnit(m_AudioFilter);
    m_AudioFilter = nullptr;
    MonoScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
    m_Methods = nullptr;
    return true;
}

// Returns the wrapper only when a valid method table exists and the wrapper still points back to
// this component. A wrapper that has been disconnected, or that now belongs to another object,
// counts as no instance.
ScriptingObjectPtr MonoBehaviour::GetInstance() const
{
    ScriptingObjectPtr wrapper = static_cast<ScriptingObjectPtr>(GetManagedWrapper());
    if (wrapper == nullptr || m_Methods == nullptr || GetCachedPtrFromScriptingObject(wrapper) != this)
        return nullptr;
    return wrapper;
}

// Returns null both for a script without this method and for a component without a usable script,
// so callers need a single test. Entries below kMessageMethodCount are the fixed life-cycle
// methods; the messages follow from there.
ScriptingMethodPtr MonoBehaviour::GetMethod(int entry) const
{
    if (m_Methods == nullptr || m_ScriptCache == nullptr)
        return nullptr;
    return m_ScriptCache->GetMethod(entry);
}

// The script is kept as an instance ID, so this may load the asset. The class ID check makes an ID
// that leads to some other kind of object count as no script.
MonoScript* MonoBehaviour::GetScript() const
{
    if (m_Script == 0)
        return nullptr;
    Object* object = FindOrLoadObjectFromAnyThread(m_Script);
    return object != nullptr && object->GetCachedClassID() == MonoScript::kClassID ? static_cast<MonoScript*>(object) : nullptr;
}

ScriptingClassPtr MonoBehaviour::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

// Prefers the script asset's name and falls back on the bound class, which covers objects created
// from a class without an asset.
std::string MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptClassName();
    if (ScriptingClassPtr klass = GetClass())
        return ScriptingClassGetName(klass);
    return "";
}

int MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->status : kScriptStatusNotBuilt;
}

bool MonoBehaviour::IsGameObjectActive() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

// Without a script asset the order is 0.
int MonoBehaviour::GetExecutionOrder() const
{
    MonoScript* script = GetScript();
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

// On a game object the name comes from the base class; an object without one, such as a scriptable
// object, uses its own m_Name. SetName makes the same choice, so the two stay in step.
const char* MonoBehaviour::GetName() const
{
    if (GetGameObjectPtr() != nullptr)
        return Behaviour::GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr() != nullptr)
        Behaviour::SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

void MonoBehaviour::Reset()
{
    // The player always runs in play mode, where resetting calls nothing.
}

// ---- Binding

ScriptingClassPtr MonoBehaviour::SetScript(int scriptInstanceID, ScriptingObjectPtr instance)
{
    // Setting the current script again rebuilds nothing and keeps the instance with its field
    // values. It only reports a script whose class could not be bound.
    if (scriptInstanceID == m_Script)
    {
        if (ScriptingClassPtr klass = GetClass())
            return klass;
        WarningStringObject("The referenced script on this Behaviour is missing!", GetInstanceID());
        return nullptr;
    }
    // The ID must be stored before GetScript is called, which looks the asset up by it.
    // RebuildInstance also reads it through GetScript.
    m_Script = scriptInstanceID;
    MonoScript* script = GetScript();
    RebuildInstance(script != nullptr ? script->GetClass() : nullptr, instance);
    return GetClass();
}

// Replaces the instance while the component may be in use. It leaves the managers first, so that
// OnDisable runs on the old instance with the old method table, and joins them again afterwards,
// so that the lists match the methods of the new class.
void MonoBehaviour::RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    const int id = GetInstanceID();
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
    {
        // OnDisable runs in here and can delete the component, after which no member may be
        // touched.
        RemoveFromManager();
        if (!IsAlive(this, id))
            return;
    }
    CreateInstance(klass, instance, GetScript());
    // The constructor of the new instance runs script code too, so both conditions are tested
    // again before joining the managers.
    if (wasAdded && IsAlive(this, id) && IsAddedToManager())
        AddToManager();
}

// The wrapper, the method table and the cache go together: m_Methods points into the cache's data,
// so it must not outlive the reference.
void MonoBehaviour::ReleaseInstance()
{
    SetManagedWrapper(nullptr);
    m_Methods = nullptr;
    MonoScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
}

void MonoBehaviour::CreateInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script)
{
    ReleaseInstance();
    // The object's script class is about to change: lookups by class start over.
    ComponentSetSerial::CountChange();
    // The script asset's class wins over klass, which counts only when there is no asset.
    ScriptingClassPtr cacheClass = script != nullptr ? script->GetClass() : klass;
    m_ScriptCache = BuildMonoScriptCache(cacheClass, this);
    MonoScriptCache::AddRef(m_ScriptCache);
    // A class that cannot be used leaves the cache in place, so its status can still be read
    // through GetScriptType, but m_Methods stays null and GetInstance therefore finds nothing.
    if (!IsValidScriptStatus(m_ScriptCache->status))
    {
        std::string name;
        if (script != nullptr)
            name = script->GetScriptFullClassName();
        else if (cacheClass != nullptr)
        {
            const char* ns = ScriptingClassGetNamespace(cacheClass);
            name = (ns != nullptr && ns[0] != 0) ? std::string(ns) + "." + ScriptingClassGetName(cacheClass) : ScriptingClassGetName(cacheClass);
        }
        WarningStringObject(MonoScriptCache::StatusMessage(m_ScriptCache->status, name.c_str()), GetInstanceID());
        return;
    }
    m_Methods = m_ScriptCache->methods.data();
    // A caller that already has the managed object, for instance one created from script code,
    // gets it connected; its constructor is not run here.
    if (instance != nullptr)
    {
        ConnectScriptingWrapper(instance, *this);
        return;
    }
    ScriptingObjectPtr created = ScriptingObjectNew(m_ScriptCache->klass);
    if (created == nullptr)
    {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), "The script behaviour '%s' could not be instantiated!", ScriptingClassGetName(m_ScriptCache->klass));
        WarningStringObject(buffer, GetInstanceID());
        m_Methods = nullptr;
        return;
    }
    // The wrapper is connected before the constructor runs, so constructor code can already reach
    // the native object through it. An exception is logged, and the instance stays connected.
    ConnectScriptingWrapper(created, *this);
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectRunDefaultConstructor(created, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, GetInstanceIDFromScriptingObject(created));
}

// A source without a script asset, bound to a class alone, is copied through that class; otherwise
// the copy refers to the same asset.
void MonoBehaviour::CopyScriptFrom(MonoBehaviour& source)
{
    if (source.GetScript() == nullptr)
        CreateScriptableObjectInstance(*this, source.GetClass(), nullptr);
    else
        SetScript(source.m_Script);
}

void MonoBehaviour::ResetAndAwake()
{
    Reset();
    AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// ---- Life cycle

bool MonoBehaviour::CallAwakeChecked()
{
    const int id = GetInstanceID();
    // Set before the call, so that an Awake which leads back here by enabling or activating
    // something does not run twice.
    m_AwakeCalled = 1;
    if (ScriptingMethodPtr awake = GetMethod(kScriptAwake))
    {
        ScriptingObjectPtr thrown = nullptr;
        InvokeLogged(awake, GetInstance(), nullptr, id, &thrown);
        // An Awake that throws disables the component, since its setup did not finish. The
        // liveness test comes first because the method may have deleted the component before
        // throwing.
        if (thrown != nullptr && IsAlive(this, id))
            SetEnabled(false);
    }
    return IsAlive(this, id) && IsInstanceAlive() && GetEnabled();
}

void MonoBehaviour::AwakeFromLoad(int awakeMode)
{
    const int id = GetInstanceID();
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr)
        go->RecomputeMessageMask();
    const bool active = IsGameObjectActive();
    // The animation callback runs only when bit 16 of awakeMode is set, and only on an active
    // object.
    if (IsInstanceAlive() && (awakeMode & 16) != 0 && active)
    {
        if (ScriptingMethodPtr method = GetMethod(kScriptOnDidApplyAnimationProperties))
        {
            InvokeLogged(method, GetInstance(), nullptr, id);
            if (!IsAlive(this, id))
                return;
        }
    }
    // A scriptable object has no game object and never joins the update lists from here, so its
    // Awake and OnEnable are called in this branch, once for its lifetime thanks to m_AwakeCalled.
    if (IsInstanceAlive() && go == nullptr && GetScriptType() == kScriptStatusScriptableObject)
    {
        if (!m_AwakeCalled)
        {
            m_AwakeCalled = 1;
            if (ScriptingMethodPtr awake = GetMethod(kScriptAwake))
                InvokeLogged(awake, GetInstance(), nullptr, id);
            if (!IsAlive(this, id) || !IsInstanceAlive())
                return;
            if (ScriptingMethodPtr enable = GetMethod(kScriptOnEnable))
                InvokeLogged(enable, GetInstance(), nullptr, id);
            if (!IsAlive(this, id))
                return;
        }
    }
    else if (IsInstanceAlive() && !m_AwakeCalled && active && !GetEnabled())
    {
        // A disabled component on an active object is awoken but not enabled.
        CallAwakeChecked();
        if (!IsAlive(this, id))
            return;
    }
    Behaviour::AwakeFromLoad(awakeMode);
}

void MonoBehaviour::AddToManager()
{
    if (!IsInstanceAlive())
        return;
    const int id = GetInstanceID();
    // Start is scheduled as a delayed call for scripts that have no update method to trigger it.
    // An update, render or GUI call that comes earlier runs it through CallStart, and
    // m_StartCalled keeps it to one run.
    if (GetMethod(kScriptCoroutineStart) != nullptr || GetMethod(kScriptCoroutineMain) != nullptr)
        if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
            manager->Schedule(&CallStartDelayed, id, -10.0f, nullptr, 0.0f, nullptr,
                kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame);

    // Only lists for which the script has a method are joined, so a script without Update costs
    // nothing per frame. The three behaviour managers take the execution order; the render and GUI
    // lists do not.
    const int order = GetExecutionOrder();
    if (GetMethod(kScriptUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kScriptFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kScriptLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kScriptOnRenderObject) != nullptr && g_ListHooks.addToRenderObjectList != nullptr)
        g_ListHooks.addToRenderObjectList(m_RenderObjectNode);
    if (GetMethod(kScriptOnGUI) != nullptr && g_ListHooks.addToGUIList != nullptr)
        g_ListHooks.addToGUIList(m_GUINode);

    // The nodes are linked before Awake and OnEnable run, so script code that disables the
    // component in either of them finds the nodes in place for RemoveFromManager to unlink.
    if (!m_AwakeCalled && !CallAwakeChecked())
        return;
    if (ScriptingMethodPtr enable = GetMethod(kScriptOnEnable))
    {
        // Awake may have deactivated the game object, in which case OnEnable is not called.
        if (IsGameObjectActive())
            InvokeLogged(enable, GetInstance(), nullptr, id);
        // A component disabled by its own OnEnable must not go on to add its image filter or
        // switch its audio filter on, as its removal may already have taken place.
        if (!IsAlive(this, id) || !IsInstanceAlive() || !GetEnabled())
            return;
    }
    AddImageFilter();
    SetDSPBypass(false);
}

void MonoBehaviour::RemoveFromManager()
{
    // Unlinking comes before the instance test, so a component that lost its script still leaves
    // all lists.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    if (!IsInstanceAlive())
        return;
    const int id = GetInstanceID();
    RemoveImageFilter();
    // OnDisable goes only to a script that has been awoken. The internal handler follows the
    // public one, and each may delete the component, so both are checked before going on.
    if (m_AwakeCalled)
    {
        if (ScriptingMethodPtr disable = GetMethod(kScriptOnDisable))
        {
            InvokeLogged(disable, GetInstance(), nullptr, id);
            if (!IsAlive(this, id) || !IsInstanceAlive())
                return;
        }
        if (ScriptingMethodPtr disable = GetMethod(kScriptOnDisableInternal))
        {
            InvokeLogged(disable, GetInstance(), nullptr, id);
            if (!IsAlive(this, id) || !IsInstanceAlive())
                return;
        }
    }
    // Withdraws a Start that has not run yet, under the same condition that scheduled it. Joining
    // the managers again schedules it anew, and CallStart ignores it if Start has already run.
    if (GetMethod(kScriptCoroutineStart) != nullptr || GetMethod(kScriptCoroutineMain) != nullptr)
        if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
            manager->Cancel(id, &CallStartDelayed, nullptr, nullptr);
    SetDSPBypass(true);
}

// Coroutines end with deactivation, whereas RemoveFromManager alone does not stop them.
void MonoBehaviour::Deactivate(int deactivateMode)
{
    StopAllCoroutines();
    Behaviour::Deactivate(deactivateMode);
}

void MonoBehaviour::WillDestroyComponent()
{
    // Destroying the component again from its own OnDisable or OnDestroy arrives here a second
    // time; the flag stops the handlers from being repeated, and the error reports it.
    if (m_Destroying)
    {
        ErrorStringObject("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour", GetInstanceID());
        return;
    }
    m_Destroying = 1;
    // A script that was never awoken gets no OnDestroy either.
    if (!IsInstanceAlive() || !m_AwakeCalled)
        return;
    const int id = GetInstanceID();
    // Scriptable objects get their disable calls here; ordinary components get theirs in
    // RemoveFromManager. In both cases OnDisable comes before OnDestroy.
    if (GetScriptType() == kScriptStatusScriptableObject)
    {
        if (ScriptingMethodPtr disable = GetMethod(kScriptOnDisable))
            InvokeLogged(disable, GetInstance(), nullptr, id);
        if (!IsAlive(this, id) || !IsInstanceAlive())
            return;
        if (ScriptingMethodPtr disable = GetMethod(kScriptOnDisableInternal))
            InvokeLogged(disable, GetInstance(), nullptr, id);
    }
    if (IsAlive(this, id) && IsInstanceAlive())
        if (ScriptingMethodPtr destroy = GetMethod(kScriptOnDestroy))
            InvokeLogged(destroy, GetInstance(), nullptr, id);
}

void MonoBehaviour::CallStart()
{
    // Safe to call repeatedly: updates, rendering, GUI and the delayed call all come through here,
    // and the first one runs Start. The flag is set before the invocation, so a Start that causes
    // another of these calls is not entered twice.
    if (m_StartCalled || !IsInstanceAlive())
        return;
    m_StartCalled = 1;
    const int id = GetInstanceID();
    if (ScriptingMethodPtr method = GetMethod(kScriptCoroutineMain))
    {
        // CallMethod is used instead of InvokeLogged because these methods may return an
        // enumerator, which it then runs as a coroutine. Main goes before Start and may delete the
        // component or its instance.
        CallMethod(*this, method, nullptr);
        if (!IsAlive(this, id) || !IsInstanceAlive())
            return;
    }
    if (ScriptingMethodPtr method = GetMethod(kScriptCoroutineStart))
        CallMethod(*this, method, nullptr);
}

void MonoBehaviour::CallUpdateMethod(int entry)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    const int id = GetInstanceID();
    // Once Start has run, nothing runs before the message, so the instance
    // found above is the one it goes to. Otherwise Start runs first, and the
    // liveness look-up (a map probe) is needed only when it deleted objects.
    if (!m_StartCalled)
    {
        // The serial changes when objects are deleted. If it is the same after Start, the
        // component must still exist and the look-up by ID can be skipped.
        const unsigned deleted = Object::GetDeletedObjectSerial();
        CallStart();
        if (Object::GetDeletedObjectSerial() != deleted && !IsAlive(this, id))
            return;
        // Start can replace the script, so both the instance and the method below are looked up
        // again after it.
        instance = GetInstance();
        if (instance == nullptr)
            return;
    }
    ScriptingMethodPtr method = GetMethod(entry);
    // Start may also have deactivated the game object, in which case this frame's message is
    // dropped.
    if (method != nullptr && IsGameObjectActive())
        InvokeLogged(method, instance, nullptr, id);
}

// Returns false when the component or its instance is gone. True does not mean that the method
// ran: it is also returned when the script has none or the object is inactive.
bool MonoBehaviour::CallOnRenderObject()
{
    if (!IsInstanceAlive())
        return false;
    const int id = GetInstanceID();
    const unsigned deleted = Object::GetDeletedObjectSerial();
    CallStart();
    if (Object::GetDeletedObjectSerial() != deleted && !IsAlive(this, id))
        return false;
    if (!IsInstanceAlive())
        return false;
    ScriptingMethodPtr method = GetMethod(kScriptOnRenderObject);
    if (method != nullptr && IsGameObjectActive())
        InvokeLogged(method, GetInstance(), nullptr, id);
    return true;
}

// Finds instance methods by name alone, since a parameter count of -1 is passed. Unlike GetMethod
// it searches the class on each call, so it suits names that are not in the method table.
ScriptingMethodPtr MonoBehaviour::FindMethod(const char* name) const
{
    if (!IsInstanceAlive() || name == nullptr)
        return nullptr;
    return ScriptingClassFindMethod(GetClass(), name, -1, kScriptFindInstance);
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    ScriptingClassPtr klass = GetClass();
    if (klass == nullptr || name == nullptr || !IsInstanceAlive())
        return false;
    ScriptingMethodPtr method = ScriptingClassFindMethod(klass, name, -1, kScriptFindNoParameters);
    if (method == nullptr)
        return false;
    // A static method is invoked without an instance.
    InvokeLogged(method, ScriptingMethodIsInstance(method) ? GetInstance() : nullptr, nullptr, GetInstanceID());
    return true;
}

// Runs the disable handlers of a scriptable object ahead of unloading. False means that a handler
// deleted the object or left it without an instance; an object with nothing to disable gives true.
bool MonoBehaviour::DisableForUnload()
{
    if (GetScript() == nullptr || !IsInstanceAlive())
        return true;
    if (GetScriptType() == kScriptStatusScriptableObject)
    {
        const int id = GetInstanceID();
        if (ScriptingMethodPtr disable = GetMethod(kScriptOnDisable))
            InvokeLogged(disable, GetInstance(), nullptr, id);
        if (!IsAlive(this, id))
            return false;
        if (IsInstanceAlive())
            if (ScriptingMethodPtr disable = GetMethod(kScriptOnDisableInternal))
                InvokeLogged(disable, GetInstance(), nullptr, id);
        if (!IsAlive(this, id))
            return false;
    }
    return IsInstanceAlive();
}

// Builds a mask of the message groups the script handles. Enter and Exit share bit 2 while Stay
// has its own bit 1: a script with OnCollisionEnter and OnCollisionStay yields 3. The three 2D
// collision messages share bit 256.
int MonoBehaviour::GetSupportedMessages()
{
    if (!IsInstanceAlive())
        return 0;
    // Message methods sit behind the fixed methods in the table, so message 3 is entry
    // kMessageMethodCount + 3.
    auto has = [this](const MessageDescriptor& m) { return GetMethod(kMessageMethodCount + m.messageID) != nullptr; };
    int mask = 0;
    if (has(kOnCollisionStay))
        mask |= 1;
    if (has(kOnCollisionEnter) || has(kOnCollisionExit))
        mask |= 2;
    if (has(kOnWillRenderObject))
        mask |= 16;
    if (has(kOnAnimatorMove))
        mask |= 64;
    if (has(kOnAnimatorIK))
        mask |= 128;
    if (has(kOnCollisionEnter2D) || has(kOnCollisionExit2D) || has(kOnCollisionStay2D))
        mask |= 256;
    return mask;
}

bool MonoBehaviour::CanHandleMessage(int messageID) const
{
    return IsInstanceAlive() && GetMethod(kMessageMethodCount + messageID) != nullptr;
}

void MonoBehaviour::HandleMessage(int messageID, MessageData& data)
{
    if (!IsInstanceAlive())
        return;
    ScriptingMethodPtr method = GetMethod(kMessageMethodCount + messageID);
    MessageDispatcher* dispatcher = GetMessageDispatcherPtr();
    if (method == nullptr || dispatcher == nullptr)
        return;
    MessageDescriptor message = dispatcher->GetMessageDescriptor(messageID);
    // A disabled component still receives messages unless the message's options exclude it.
    if (!GetEnabled() && (message.options & kDontSendToDisabled) != 0)
        return;
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptingObjectPtr argument = nullptr;
    // Turns the raw payload into a managed object according to the parameter kind the message
    // declares. CallMethod then fits that object to the handler's own parameter, or drops it for a
    // handler without parameters.
    switch (message.parameterClassID)
    {
        case kMessageParameterNone: break;
        case kMessageParameterInt:
        {
            int32_t value = int32_t(data.data);
            // A handler may take the value as the message's own script type,
            // which holds it as its one field (a NetworkPlayer is its ID).
            ScriptingClassPtr boxAs = corlib.int32Class;
            // The handler's parameter type must be the very type the message names; otherwise the
            // value is boxed as a plain int and PrepareArgument decides whether it fits.
            if (message.scriptParameterName != nullptr && message.scriptParameterName[0] != 0 &&
                ScriptingMethodGetParameterCount(method) == 1)
                if (ScriptingClassPtr named = GetEngineScriptingClassInNamespace(message.scriptParameterName, "TevloEngine", true))
                    if (ScriptingTypeGetClass(ScriptingMethodGetParameterType(method, 0)) == named)
                        boxAs = named;
            argument = ScriptValueBox(boxAs, &value);
            break;
        }
        case kMessageParameterBool:
        {
            uint8_t value = data.data != 0 ? 1 : 0;
            argument = ScriptValueBox(corlib.booleanClass, &value);
            break;
        }
        case kMessageParameterFloat:
        {
            float value;
            // The payload carries the float's bit pattern, so it is copied and not converted: the
            // bits 0x3F800000 arrive as 1.0.
            std::memcpy(&value, &data.data, sizeof(value));
            argument = ScriptValueBox(corlib.singleClass, &value);
            break;
        }
        case kMessageParameterControllerHit:
        {
            // The payload already is a managed object, so it is checked against the handler's
            // parameter type here and a mismatch is logged with both class names.
            argument = reinterpret_cast<ScriptingObjectPtr>(data.data);
            ScriptingClassPtr expected = ScriptingMethodGetParameterCount(method) == 1
                                             ? ScriptingTypeGetClass(ScriptingMethodGetParameterType(method, 0))
                                             : nullptr;
            if (expected != nullptr && argument != nullptr && !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(argument), expected))
            {
                char buffer[512];
                std::snprintf(buffer, sizeof(buffer), "%s couldn't be called because the expected parameter %s doesn't match %s.",
                    ScriptingMethodGetName(method), ScriptingClassGetName(expected), ScriptingClassGetName(ScriptingObjectGetClass(argument)));
                ErrorStringObject(buffer, GetInstanceID());
                return;
            }
            break;
        }
        case kMessageParameterCollision:
        case kMessageParameterCollision2D:
        {
            // The physics modules make these records; without them only a
            // handler without parameters can be called.
            auto make = message.parameterClassID == kMessageParameterCollision ? g_CollisionHooks.createCollision
                                                                              : g_CollisionHooks.createCollision2D;
            if (make != nullptr)
                argument = make(data);
            else if (ScriptingMethodGetParameterCount(method) != 0)
                return;
            break;
        }
        default:
            // Other parameter kinds carry a native object pointer, which is passed to the script
            // as its managed wrapper.
            argument = ObjectToScriptingObject(reinterpret_cast<Object*>(data.data));
            break;
    }
    CallMethod(*this, method, argument);
}

// ---- Image filters, GUI and the audio filter

Component* MonoBehaviour::FindCamera() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent(kCameraClassID) : nullptr;
}

// Registers the script with the camera on the same game object, if there is one. The two
// attributes on OnRenderImage are read here and handed over as flags, so that the list does not
// have to query the method itself.
void MonoBehaviour::AddImageFilter()
{
    ScriptingMethodPtr method = GetMethod(kScriptOnRenderImage);
    Component* camera = FindCamera();
    if (method == nullptr || camera == nullptr || g_ListHooks.addImageFilter == nullptr)
        return;
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    const bool toLDR = classes.imageEffectTransformsToLDR != nullptr && ScriptingMethodHasAttribute(method, classes.imageEffectTransformsToLDR);
    const bool opaque = classes.imageEffectOpaque != nullptr && ScriptingMethodHasAttribute(method, classes.imageEffectOpaque);
    g_ListHooks.addImageFilter(*camera, *this, &MonoBehaviour::ImageFilterCallback, toLDR, opaque);
}

// Has the same conditions as AddImageFilter and passes the same component and callback, which
// together identify the entry. It must run while the method table is still present, hence its
// place at the start of RemoveFromManager.
void MonoBehaviour::RemoveImageFilter()
{
    Component* camera = FindCamera();
    if (GetMethod(kScriptOnRenderImage) == nullptr || camera == nullptr || g_ListHooks.removeImageFilter == nullptr)
        return;
    g_ListHooks.removeImageFilter(*camera, *this, &MonoBehaviour::ImageFilterCallback);
}

// Called with a plain object, so the class is checked before the cast. Start runs first if it has
// not yet, and may delete the component; the method is looked up only after that.
void MonoBehaviour::ImageFilterCallback(Object* object, Object* source, Object* destination)
{
    if (object == nullptr || object->GetCachedClassID() != kClassID)
        return;
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
    if (!behaviour.IsInstanceAlive())
        return;
    const int id = behaviour.GetInstanceID();
    behaviour.CallStart();
    if (!IsAlive(&behaviour, id) || !behaviour.IsInstanceAlive())
        return;
    ScriptingMethodPtr method = behaviour.GetMethod(kScriptOnRenderImage);
    if (method == nullptr)
        return;
    void* args[2] = {ObjectToScriptingObject(source), ObjectToScriptingObject(destination)};
    InvokeLogged(method, behaviour.GetInstance(), args, id);
}

namespace
{
// All six entries are required together, because DoGUI has to be able to finish a pass that it
// began.
bool GUIHooksInstalled()
{
    return g_GUIHooks.createObjectGUIState != nullptr && g_GUIHooks.destroyObjectGUIState != nullptr &&
           g_GUIHooks.beginOnGUI != nullptr && g_GUIHooks.endOnGUI != nullptr && g_GUIHooks.endOnGUIThroughException != nullptr &&
           g_GUIHooks.isCurrentEventUsed != nullptr;
}

// GUIUtility's frame calls: static, int arguments, the exception handed
// back rather than logged.
void InvokeGUIUtility(ScriptingMethodPtr method, std::initializer_list<int> values, ScriptingObjectPtr* exception)
{
    ScriptingInvocation invocation(method);
    for (int value : values)
        invocation.Arguments().AddInt(value);
    invocation.logException = false;
    invocation.Invoke(exception);
}
} // namespace

// Runs one GUI pass and returns whether the current event was used. After beginOnGUI, each path
// ends in exactly one of endOnGUI and endOnGUIThroughException.
bool MonoBehaviour::DoGUI(int layoutType, int skinMode)
{
    ScriptingMethodPtr onGUI = GetMethod(kScriptOnGUI);
    if (!IsInstanceAlive() || onGUI == nullptr || !GUIHooksInstalled())
        return false;
    const int id = GetInstanceID();
    CallStart();
    if (!IsAlive(this, id) || !IsInstanceAlive())
        return false;
    // The GUI state is created on the first pass and kept until the destructor, so it carries over
    // between passes.
    if (m_GUIState == nullptr)
        m_GUIState = g_GUIHooks.createObjectGUIState();
    if (m_GUIState == nullptr)
        return false;
    g_GUIHooks.beginOnGUI(*m_GUIState);

    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    ScriptingObjectPtr exception = nullptr;
    if (classes.beginGUI != nullptr)
        InvokeGUIUtility(classes.beginGUI, {skinMode, id, layoutType}, &exception);
    // The exception is collected and not logged yet, because it may turn out to be an orderly end.
    // OnGUI may also delete the component: after this call only locals and hooks are used, and no
    // member.
    if (exception == nullptr)
        ScriptingInvokeMethod(onGUI, GetInstance(), nullptr, &exception);
    if (exception == nullptr)
    {
        if (classes.endGUI != nullptr)
            InvokeGUIUtility(classes.endGUI, {layoutType}, &exception);
        if (exception == nullptr)
        {
            g_GUIHooks.endOnGUI();
            return g_GUIHooks.isCurrentEventUsed();
        }
    }

    // The managed side decides whether the exception was an orderly end of
    // the pass (which is not reported).
    bool orderly = false;
    if (ScriptingMethodPtr fromException = FindScriptingMethodByName("TevloEngine.dll", "TevloEngine", "GUIUtility", "EndGUIFromException", 0))
    {
        ScriptingInvocation invocation(fromException);
        invocation.Arguments().AddObject(exception);
        invocation.logException = false;
        ScriptingObjectPtr inner = nullptr;
        // If the method is missing, or gives no true answer, the exception counts as a real error
        // and is logged. Whatever this call itself throws goes into inner and is not reported.
        orderly = InvokeReturningBool(invocation, &inner);
    }
    g_GUIHooks.endOnGUIThroughException();
    if (orderly)
        return g_GUIHooks.isCurrentEventUsed();
    LogScriptingException(exception, id);
    return false;
}

// Creates the filter on first demand, and only for a script with OnAudioFilterRead on an active
// object. A null result is not remembered, so a later call tries again.
AudioFilterUnit* MonoBehaviour::GetOrCreateDSP()
{
    if (m_AudioFilter != nullptr)
        return m_AudioFilter;
    if (g_AudioHooks.createFilterUnit == nullptr || GetMethod(kScriptOnAudioFilterRead) == nullptr || !IsGameObjectActive())
        return nullptr;
    m_AudioFilter = g_AudioHooks.createFilterUnit(*this);
    return m_AudioFilter;
}

// May create the filter through GetOrCreateDSP; for a script without an audio method it does
// nothing.
void MonoBehaviour::SetDSPBypass(bool bypass)
{
    if (g_AudioHooks.setBypass == nullptr)
        return;
    if (AudioFilterUnit* unit = GetOrCreateDSP())
        g_AudioHooks.setBypass(unit, bypass);
}

void* MonoBehaviour::GetCustomFilter()
{
    AudioFilterUnit* unit = GetOrCreateDSP();
    return unit != nullptr && g_AudioHooks.getCustomFilter != nullptr ? g_AudioHooks.getCustomFilter(unit) : nullptr;
}

// ---- Transfers

template<class T>
void MonoBehaviour::TransferFields(T& transfer)
{
    Behaviour::Transfer(transfer);
    PPtr<MonoScript> script;
    script.SetInstanceID(m_Script);
    transfer.Transfer(script, "m_Script");
    // A remap pass only visits references, so the name is left out of it. Other transfers align
    // after the string, whose length varies, so that the following data starts at an aligned
    // position.
    if constexpr (!std::is_same_v<T, ReferenceRemapTransfer>)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
    }
    // Reading binds the script at this point because its fields come next in the data and need an
    // instance to be read into.
    if constexpr (std::is_same_v<T, BinaryReadTransfer>)
        SetScript(script.GetInstanceID());
    // A remap changes the script only when it stores its results; a pass that merely collects
    // references leaves the binding alone.
    if constexpr (std::is_same_v<T, ReferenceRemapTransfer>)
        if (transfer.GetStoreResults())
            SetScript(script.GetInstanceID());
    // The script's own serialized fields follow, when there is an instance.
    if (ScriptingObjectPtr instance = GetInstance())
        TransferScriptFields(transfer, instance, GetClass(), &m_ScriptCache->serializationCommands);
}

TEVLO_IMPLEMENT_TRANSFERS(MonoBehaviour);

// ---- Registration

void MonoBehaviour::InitializeClass()
{
    // The callbacks are registered only while the dispatcher is not yet initialized.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
            dispatcher->RegisterAllMessagesCallback(kClassID, &ScriptHandleMessage, &ScriptCanHandleMessage);

    // Earlier names of fields that script components and skins serialize.
    RegisterFieldNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    RegisterFieldNameConversion("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");

    DestroyObjectHooks destroyHooks;
    destroyHooks.isScriptComponentBeingDestroyed = &IsScriptComponentBeingDestroyed;
    SetDestroyObjectHooks(destroyHooks);

    // Reads the current hooks and changes three of them, so entries set elsewhere survive.
    ScriptingObjectHooks hooks = GetScriptingObjectHooks();
    hooks.getComponentScriptClass = &GetComponentScriptClass;
    hooks.setScript = &SetScriptHook;
    hooks.createScriptableObjectInstance = &CreateScriptableObjectInstanceHook;
    SetScriptingObjectHooks(hooks);
    SetCloneScriptComponentFunction(&CloneScriptComponentHook);

    RegisterMonoBehaviourPropertyBinding();
}

void MonoBehaviour::CleanupClass()
{
    SetCloneScriptComponentFunction(nullptr);
    CleanupMonoBehaviourPropertyBinding();
}

void CreateScriptableObjectInstance(MonoBehaviour& behaviour, ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        // Passing the component's own script ID changes nothing; SetScript merely logs the warning
        // when the class is missing.
        behaviour.SetScript(behaviour.GetScriptInstanceID());
        return;
    }
    // With a usable script asset the object is bound through it, so that the reference can be
    // serialized. Without one, or after one of the errors below, the instance is built from the
    // class alone at the end.
    if (MonoScript* script = FindMonoScriptForClass(klass))
    {
        char buffer[1024];
        const char* name = ScriptingClassGetName(klass);
        if (script->GetClass() == nullptr)
        {
            std::snprintf(buffer, sizeof(buffer), "Instance of %s couldn't be created. All script needs to successfully compile first!", name);
            ErrorStringObject(buffer, behaviour.GetInstanceID());
        }
        else
        {
            // The asset holds its class's cache, so its status is known
            // without building (and reporting) the table again.
            if (IsValidScriptStatus(script->GetScriptType()))
            {
                behaviour.SetScript(script->GetInstanceID(), instance);
                return;
            }
            std::snprintf(buffer, sizeof(buffer), "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                name);
            ErrorStringObject(buffer, behaviour.GetInstanceID());
        }
    }
    behaviour.RebuildInstance(klass, instance);
}

// ---- Calls with one argument

ScriptCoroutine* CallMethod(MonoBehaviour& behaviour, ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    // Invokes a method that takes no parameter or one, fitting the argument to it, and starts a
    // coroutine if an enumerator comes back. Used for Start and Main without an argument and for
    // messages with one.
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (instance == nullptr || method == nullptr)
        return nullptr;
    const int id = behaviour.GetInstanceID();
    const int count = ScriptingMethodGetParameterCount(method);
    ScriptingObjectPtr self = ScriptingMethodIsInstance(method) ? instance : nullptr;
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = nullptr;
    // A handler without parameters can be called whatever the message carries; the argument is
    // simply dropped.
    if (count == 0)
    {
        result = ScriptingInvokeMethod(method, self, nullptr, &exception);
    }
    else if (argument == nullptr)
    {
        LogCallShapeError(behaviour, method, "no parameters", count);
        return nullptr;
    }
    else if (count >= 2)
    {
        LogCallShapeError(behaviour, method, "1 parameter", count);
        return nullptr;
    }
    else
    {
        // Declared here because prepared may point into it, and it has to last until the
        // invocation returns.
        ConvertedValue storage;
        std::memset(&storage, 0, sizeof(storage));
        void* prepared = PrepareArgument(method, argument, storage);
        if (prepared != nullptr)
        {
            void* args[1] = {prepared};
            result = ScriptingInvokeMethod(method, self, args, &exception);
        }
        else if (ScriptingMethodPtr invokeMember = GetCommonScriptingClasses().setupCoroutineInvokeMember)
        {
            // The managed side converts what the engine cannot.
            ScriptingStringPtr name = ScriptingStringNew(ScriptingMethodGetName(method));
            void* args[3] = {instance, name, argument};
            // This helper is static, so the instance travels as its first argument, followed by
            // the method name and the unconverted value.
            result = ScriptingInvokeMethod(invokeMember, nullptr, args, &exception);
        }
        else
        {
            return nullptr;
        }
    }
    if (exception != nullptr)
    {
        LogScriptingException(exception, id);
        return nullptr;
    }
    // The method may have deleted the component, which must exist to own a coroutine.
    if (result == nullptr || !IsAlive(&behaviour, id))
        return nullptr;
    return behaviour.TryCreateAndRunCoroutine(result, method);
}

ScriptCoroutine* MonoBehaviour::TryCreateAndRunCoroutine(ScriptingObjectPtr returned, ScriptingMethodPtr method)
{
    ScriptingClassPtr enumerator = GetCommonScriptingClasses().iEnumerator;
    ScriptingTypePtr type = method != nullptr ? ScriptingMethodGetReturnType(method) : nullptr;
    // Decided by the declared return type, which must be the enumerator interface itself. A method
    // declared to return object starts no coroutine, even if the value it returns is an
    // enumerator.
    if (returned == nullptr || enumerator == nullptr || type == nullptr || ScriptingTypeGetClass(type) != enumerator)
        return nullptr;
    return CreateCoroutine(returned, method);
}
