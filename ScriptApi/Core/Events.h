#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Platform/ScriptRuntime/ScriptReflectionObjects.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptMethod;

// TevloEngine.Events: events with stored (persistent) listeners, kept with
// the scene as plain records and turned into calls the first time the event
// is invoked by looking the method up on the target's run-time type, and
// runtime listeners that scripts add and remove. Invoking an event calls the
// persistent listeners in stored order, then the runtime ones in the order
// they were added. Main thread only.
//
// The generic forms (TevloEvent`1..`4, TevloAction`1..`4, InvokableCall`1..`4,
// CachedInvokableCall`1) are classes of the runtime, made for their argument
// classes on first use; each shares the C++ body of its non-generic form,
// which takes the argument types from the object's class.
namespace TevloEngine::Events
{
enum class PersistentListenerMode : int32_t
{
    EventDefined = 0,
    Void = 1,
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};

enum class TevloEventCallState : int32_t
{
    Off = 0,
    EditorAndRuntime = 1,
    RuntimeOnly = 2,
};

struct ArgumentCache : ScriptObject
{
    TevloEngine::Object* m_ObjectArgument;
    ScriptString* m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument;
    float m_FloatArgument;
    ScriptString* m_StringArgument;
    bool m_BoolArgument;

    TevloEngine::Object* get_tevloObjectArgument() { return m_ObjectArgument; }
    ScriptString* get_tevloObjectArgumentAssemblyTypeName() { return m_ObjectArgumentAssemblyTypeName; }
    int32_t get_intArgument() { return m_IntArgument; }
    float get_floatArgument() { return m_FloatArgument; }
    ScriptString* get_stringArgument() { return m_StringArgument; }
    bool get_boolArgument() { return m_BoolArgument; }
};

struct BaseInvokableCall;
struct InvokableCallList;
struct TevloEventBase;
using MethodInfo = ScriptMethodInfoObject;
// The argument arrays of events and calls: System.Object[].
using ObjectArray = ScriptArrayOf<ScriptObject*>;

// TevloAction: a delegate without arguments (the generic forms take one to
// four).
struct TevloAction : ScriptMulticastDelegate
{
    void Invoke();
};

struct PersistentCall : ScriptObject
{
    TevloEngine::Object* m_Target;
    ScriptString* m_MethodName;
    PersistentListenerMode m_Mode;
    ArgumentCache* m_Arguments;
    TevloEventCallState m_CallState;

    void Construct();
    TevloEngine::Object* get_target() { return m_Target; }
    ScriptString* get_methodName() { return m_MethodName; }
    PersistentListenerMode get_mode() { return m_Mode; }
    ArgumentCache* get_arguments() { return m_Arguments; }
    bool IsValid();
    BaseInvokableCall* GetRuntimeCall(TevloEventBase* theEvent);
    static BaseInvokableCall* GetObjectCall(TevloEngine::Object* target, MethodInfo* method, ArgumentCache* arguments);
};

struct PersistentCallGroup : ScriptObject
{
    ScriptListOf<PersistentCall*>* m_Calls;

    void Construct();
    void Initialize(InvokableCallList* invokableList, TevloEventBase* tevloEventBase);
};

// The abstract base of every callable. Invoke and Find reach the object's
// own class's implementation (a script may derive its own calls).
struct BaseInvokableCall : ScriptObject
{
    void Construct() {}
    // The checks of the constructor that takes a target and a method.
    void ConstructWithTarget(ScriptObject* target, MethodInfo* function);
    void Invoke(ObjectArray* args);
    bool Find(ScriptObject* targetObj, MethodInfo* method);
    static bool AllowInvoke(ScriptDelegate* d);
    // ThrowOnInvalidArg<T> with T given as its class.
    static void ThrowOnInvalidArg(ScriptObject* arg, ScriptClass* type);
};

// InvokableCall and InvokableCall<T0..T3>: `Delegate` is of the matching
// TevloAction type; the typed forms check and convert the arguments for
// their types before the delegate runs.
struct InvokableCall : BaseInvokableCall
{
    ScriptMulticastDelegate* Delegate;

    // A method that does not fit the call's argument types or target raises
    // ArgumentException, as binding a delegate to it would.
    void Construct(ScriptObject* target, MethodInfo* theFunction);
    // A delegate of another TevloAction type raises ArgumentException.
    void ConstructWithAction(ScriptMulticastDelegate* action);
    void InvokeCall(ObjectArray* args);
    bool FindCall(ScriptObject* targetObj, MethodInfo* method);
};
// CachedInvokableCall<T>: runs with its stored argument, whatever the event
// passes.
struct CachedInvokableCall : InvokableCall
{
    ObjectArray* m_Arg1;
};

struct InvokableCallList : ScriptObject
{
    ScriptListOf<BaseInvokableCall*>* m_PersistentCalls;
    ScriptListOf<BaseInvokableCall*>* m_RuntimeCalls;
    ScriptListOf<BaseInvokableCall*>* m_ExecutingCalls;

    void Construct();
    void AddPersistentInvokableCall(BaseInvokableCall* call);
    void AddListener(BaseInvokableCall* call);
    void RemoveListener(ScriptObject* targetObj, MethodInfo* method);
    void ClearPersistent();
    void Invoke(ObjectArray* parameters);
};

struct TevloEventBase : ScriptObject
{
    InvokableCallList* m_Calls;
    PersistentCallGroup* m_PersistentCalls;
    ScriptString* m_TypeName;
    bool m_CallsDirty;

    void Construct();
    ScriptString* ToString();
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();
    void DirtyPersistentCalls();
    void RebuildPersistentCallsIfNeeded();
    void AddCall(BaseInvokableCall* call);
    void RemoveListener(ScriptObject* targetObj, MethodInfo* method);
    void Invoke(ObjectArray* parameters);
    MethodInfo* FindMethod(PersistentCall* call);
    MethodInfo* FindMethodForMode(ScriptString* name, ScriptObject* listener, PersistentListenerMode mode, ScriptTypeObject* argumentType);
    // Both reach the object's own class's implementation; the events of this
    // library share the bodies below.
    MethodInfo* FindMethod_Impl(ScriptString* name, ScriptObject* targetObj);
    BaseInvokableCall* GetDelegate(ScriptObject* target, MethodInfo* theFunction);
    // The event's own argument types come from its generic form (none for
    // TevloEvent).
    MethodInfo* FindEventMethod(ScriptString* name, ScriptObject* targetObj);
    BaseInvokableCall* GetEventDelegate(ScriptObject* target, MethodInfo* theFunction);
    static MethodInfo* GetValidMethodInfo(ScriptObject* obj, ScriptString* functionName, ScriptArrayOf<ScriptTypeObject*>* argumentTypes);
    static MethodInfo* GetValidMethodInfoForClasses(ScriptObject* obj, ScriptString* functionName, ScriptClass* const* argumentTypes,
        int count);
};

// TevloEvent and TevloEvent<T0..T3>: the argument array made once.
struct TevloEvent : TevloEventBase
{
    ObjectArray* m_InvokeArray;

    void Construct();
    // Runtime listeners: a delegate of the event's TevloAction type (another
    // type raises ArgumentException).
    void AddListener(TevloAction* call) { AddAction(call); }
    void RemoveListener(TevloAction* call) { RemoveAction(call); }
    void AddAction(ScriptMulticastDelegate* call);
    void RemoveAction(ScriptMulticastDelegate* call);
    void Invoke0();
    // The arguments as objects (value types boxed), one per type argument of
    // the event; another count raises ArgumentException.
    void InvokeWith(ScriptObject* const* arguments, int count);
    void Invoke1(ScriptObject* boxedValue) { InvokeWith(&boxedValue, 1); }
};

// The classes of the generic forms for their argument classes (made on first
// use): TevloEvent`1..`4, TevloAction`1..`4, InvokableCall`1..`4 and
// CachedInvokableCall`1; a count of 0 gives TevloAction and InvokableCall.
ScriptClass* GetTevloEventClass(ScriptClass* const* arguments, int count);
ScriptClass* GetTevloActionClass(ScriptClass* const* arguments, int count);
ScriptClass* GetInvokableCallClass(ScriptClass* const* arguments, int count);
ScriptClass* GetCachedInvokableCallClass(ScriptClass* argument);

// A new callable over target and method of the class given (InvokableCall
// or one of its generic forms); raises ArgumentNullException for a null
// target or method.
BaseInvokableCall* NewInvokableCall(ScriptClass* callClass, ScriptObject* target, MethodInfo* method);
// A callable over an existing delegate (TevloEvent<T0>.GetDelegate(action)).
BaseInvokableCall* NewInvokableCallForAction(ScriptClass* callClass, ScriptMulticastDelegate* action);
// A new event of `eventClass` (TevloEvent, a generic form or a class derived
// from them) with its constructor run.
TevloEventBase* NewTevloEvent(ScriptClass* eventClass);

void RegisterEventScriptClasses(ScriptImage* image);
} // namespace TevloEngine::Events
