#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/TevloEngineObjects.h"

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
// Methods are passed as the runtime's method records (`const ScriptMethod*`)
// where reflection would pass a MethodInfo.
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
    static BaseInvokableCall* GetObjectCall(TevloEngine::Object* target, const ScriptMethod* method, ArgumentCache* arguments);
};

struct PersistentCallGroup : ScriptObject
{
    ScriptListOf<PersistentCall*>* m_Calls;

    void Construct();
    void Initialize(InvokableCallList* invokableList, TevloEventBase* tevloEventBase);
};

// Every callable: the delegate it calls. The typed forms take their argument
// types from their generic instance class.
struct BaseInvokableCall : ScriptObject
{
    ScriptMulticastDelegate* Delegate;

    // Checks and converts the arguments for the call's types, then calls
    // the delegate when AllowInvoke admits it.
    void Invoke(ScriptArray* args);
    bool Find(ScriptObject* targetObj, const ScriptMethod* method);
    static bool AllowInvoke(ScriptDelegate* d);
    static void ThrowOnInvalidArg(ScriptObject* arg, ScriptClass* type);
};
struct CachedInvokableCall : BaseInvokableCall
{
    ScriptArray* m_Arg1;
};

struct InvokableCallList : ScriptObject
{
    ScriptListOf<BaseInvokableCall*>* m_PersistentCalls;
    ScriptListOf<BaseInvokableCall*>* m_RuntimeCalls;
    ScriptListOf<BaseInvokableCall*>* m_ExecutingCalls;
    // Set while a pass uses m_ExecutingCalls: a nested pass gets its own list.
    bool m_Executing;

    void Construct();
    void AddPersistentInvokableCall(BaseInvokableCall* call);
    void AddListener(BaseInvokableCall* call);
    void RemoveListener(ScriptObject* targetObj, const ScriptMethod* method);
    void ClearPersistent();
    void Invoke(ScriptArray* parameters);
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
    void RemoveListener(ScriptObject* targetObj, const ScriptMethod* method);
    void Invoke(ScriptArray* parameters);
    const ScriptMethod* FindMethod(PersistentCall* call);
    const ScriptMethod* FindMethodForMode(ScriptString* name, ScriptObject* listener, PersistentListenerMode mode,
        ScriptClass* argumentType);
    // The event's own argument types come from its generic base (none for
    // TevloEvent).
    const ScriptMethod* FindMethod_Impl(ScriptString* name, ScriptObject* targetObj);
    BaseInvokableCall* GetDelegate(ScriptObject* target, const ScriptMethod* theFunction);
    static const ScriptMethod* GetValidMethodInfo(ScriptObject* obj, ScriptString* functionName, ScriptClass* const* argumentTypes,
        int count);
};

// TevloEvent and TevloEvent<T0..T3>: the argument array made once.
struct TevloEvent : TevloEventBase
{
    ScriptArray* m_InvokeArray;

    void Construct();
    // Runtime listeners: a delegate of TevloAction (or of TevloAction<T0>
    // for the one-argument form, whose value is given boxed when T0 is a
    // value type).
    void AddListener(ScriptMulticastDelegate* call);
    void RemoveListener(ScriptMulticastDelegate* call);
    void Invoke0();
    void Invoke1(ScriptObject* boxedValue);
};

// The classes of the generic forms for their argument classes (made on first
// use): TevloEvent`1..`4, TevloAction`1..`4, InvokableCall`1..`4 and
// CachedInvokableCall`1.
ScriptClass* GetTevloEventClass(ScriptClass* const* arguments, int count);
ScriptClass* GetTevloActionClass(ScriptClass* const* arguments, int count);
ScriptClass* GetInvokableCallClass(ScriptClass* const* arguments, int count);
ScriptClass* GetCachedInvokableCallClass(ScriptClass* argument);

// A new callable over target and method of the class given (InvokableCall
// or one of its generic forms); raises ArgumentNullException for a null
// target or method.
BaseInvokableCall* NewInvokableCall(ScriptClass* callClass, ScriptObject* target, const ScriptMethod* method);
// A callable over an existing delegate (TevloEvent<T0>.GetDelegate(action)).
BaseInvokableCall* NewInvokableCallForAction(ScriptClass* callClass, ScriptMulticastDelegate* action);
// A new event of `eventClass` (TevloEvent, a generic form or a class derived
// from them) with its constructor run.
TevloEventBase* NewTevloEvent(ScriptClass* eventClass);

void RegisterEventScriptClasses(ScriptImage* image);
} // namespace TevloEngine::Events
