// TevloEngine.Events: persistent and runtime listeners of events.
#include "ScriptApi/Events.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/AttributeRecords.h"

namespace TevloEngine::Events
{
namespace
{
// Keeps the listeners of script events and runs them. Stored listeners are resolved by method name
// from serialized records, and runtime listeners arrive as delegates; both end up as a
// BaseInvokableCall whose Delegate receives an object array of arguments. An invocation passes
// from TevloEvent to TevloEventBase, which first rebuilds the stored calls if they are marked
// dirty, and then to InvokableCallList, which runs stored calls before runtime ones. Argument
// types are found by comparing a class and its bases with the generic definitions kept here, so
// RegisterEventScriptClasses has to run before events are made or invoked.
const char* const kNs = "TevloEngine.Events";
// Sizes the definition tables and the local argument arrays. Raising it also needs longer name
// lists in RegisterEventScriptClasses.
constexpr int kMaxArguments = 4;

// Slot n holds the form with n + 1 arguments. The forms without arguments are ordinary classes and
// have no slot.
ScriptClass* g_EventDefinitions[kMaxArguments] = {};
ScriptClass* g_ActionDefinitions[kMaxArguments] = {};
ScriptClass* g_CallDefinitions[kMaxArguments] = {};
// Kept apart from the tables because the cached form takes exactly one argument.
// BaseInvokableCall::Invoke also compares against it to recognise a cached call.
ScriptClass* g_CachedCallDefinition = nullptr;

// TevloAction: a delegate without arguments.
struct TevloActionObject : ScriptMulticastDelegate
{
};

const ScriptCorlibClasses& Corlib() { return ScriptGetCorlib(); }
ScriptClass* EngineObjectClass() { return ScriptClassSlot<TevloEngine::Object>::klass; }
ScriptClass* CallClass() { return ScriptClassSlot<BaseInvokableCall>::klass; }

// ---- Lists of calls (System.Collections.Generic.List`1 of BaseInvokableCall)

using CallList = ScriptListOf<BaseInvokableCall*>;

CallList* NewCallList() { return static_cast<CallList*>(ScriptCollectionNew(ScriptGetGenericListClass(CallClass()))); }

// No bounds check: callers keep the index below _size.
BaseInvokableCall* At(CallList* list, int32_t i) { return list->Items()->Data()[i]; }

void Append(CallList* list, BaseInvokableCall* call)
{
    ScriptNullCheck(list);
    const int32_t capacity = int32_t(ScriptArrayLength(list->_items));
    if (list->_size == capacity)
    {
        // Capacity goes from anything below 4 to 4 and then doubles, so the fifth call moves the
        // list to 8 slots.
        ScriptArray* grown = ScriptArrayNew(CallClass(), capacity < 4 ? 4 : intptr_t(capacity) * 2);
        if (grown == nullptr)
            ScriptRaiseCorlib("System", "OutOfMemoryException", "Out of memory");
        for (int32_t i = 0; i < list->_size; ++i)
            ScriptArraySetReference(grown, uintptr_t(i), At(list, i));
        list->_items = grown;
    }
    ScriptArraySetReference(list->_items, uintptr_t(list->_size), call);
    ++list->_size;
    ++list->_version;
}

void Clear(CallList* list)
{
    // The slots are emptied so that the backing array does not keep dropped calls reachable for
    // the collector. This has to happen before _size is reset, since _size bounds the loop. The
    // array itself stays for reuse.
    for (int32_t i = 0; i < list->_size; ++i)
        ScriptArraySetReference(list->_items, uintptr_t(i), nullptr);
    list->_size = 0;
    ++list->_version;
}

// ---- Classes of the generic forms

void PopulateNothing(ScriptClass*) {}

// TevloEvent`n: the argument array lives in the definition's layout.
void PopulateEvent(ScriptClass* instance)
{
    // The offset is that of the C++ member, so script code and TevloEvent see the same array. The
    // definitions are registered with the size of TevloEvent, which leaves room for it.
    ScriptClassAddField(instance, "m_InvokeArray", kScriptFieldPrivate | kScriptFieldNotSerialized,
        ScriptMakeType<ScriptArrayOf<ScriptObject*>*>(), ScriptMemberOffset(&TevloEvent::m_InvokeArray),
        int32_t(sizeof(ScriptArray*)), int32_t(alignof(ScriptArray*)), nullptr);
}

// CachedInvokableCall`1 derives from InvokableCall`1 of the same argument.
void PopulateCachedCall(ScriptClass* instance)
{
    ScriptClass* argument = instance->genericArguments[0];
    // Without this parent, ArgumentsFrom would find no entry of g_CallDefinitions above a cached
    // call, and Invoke would treat it as a call without arguments.
    if (ScriptClass* parent = GetInvokableCallClass(&argument, 1))
        instance->parent = parent;
    ScriptClassAddField(instance, "m_Arg1", kScriptFieldPrivate, ScriptMakeType<ScriptArrayOf<ScriptObject*>*>(),
        ScriptMemberOffset(&CachedInvokableCall::m_Arg1), int32_t(sizeof(ScriptArray*)), int32_t(alignof(ScriptArray*)), nullptr);
}

// A count outside 1 to 4 gives null, so a caller that can have no arguments must handle that case
// itself.
ScriptClass* Instance(ScriptClass* const* definitions, ScriptClass* const* arguments, int count, void (*populate)(ScriptClass*))
{
    if (count < 1 || count > kMaxArguments)
        return nullptr;
    return ScriptGetGenericInstanceClass(definitions[count - 1], arguments, count, populate);
}

// The argument classes a class takes from the nearest generic form of
// `definitions` among itself and its bases; 0 when it has none.
int ArgumentsFrom(const ScriptClass* klass, ScriptClass* const* definitions, ScriptClass** out)
{
    // The walk starts at the class itself, so an event class derived from TevloEvent`1 of int
    // yields one argument, int. The test for a null definition keeps plain classes from matching a
    // table slot that is still empty.
    for (const ScriptClass* c = klass; c != nullptr; c = c->parent)
        for (int n = 0; n < kMaxArguments; ++n)
            if (c->genericDefinitionClass != nullptr && c->genericDefinitionClass == definitions[n])
            {
                for (int i = 0; i <= n; ++i)
                    out[i] = c->genericArguments[size_t(i)];
                return n + 1;
            }
    return 0;
}

std::string Utf8(const ScriptString* s) { return s != nullptr ? ScriptStringToUtf8(s).c_str() : std::string(); }
bool IsNullOrEmpty(const ScriptString* s) { return ScriptStringLength(s) == 0; }

// The engine-object truth test: a destroyed object counts as null.
bool Alive(TevloEngine::Object* o) { return TevloEngine::Object::op_Implicit(o); }

// The declared argument type of an object-mode listener: TevloEngine.Object
// unless the record names another class. A name that resolves to a class
// outside TevloEngine.Object is scene data that would let a call pass a
// foreign object as an engine object: it is refused (null).
ScriptClass* ObjectArgumentType(ArgumentCache* arguments)
{
    ScriptNullCheck(arguments);
    ScriptClass* type = EngineObjectClass();
    if (!IsNullOrEmpty(arguments->m_ObjectArgumentAssemblyTypeName))
    {
        // A name that finds no class leaves the type at the engine object class. Only a class that
        // was found and lies outside it gives null.
        if (ScriptClass* named = ScriptTypeFindByQualifiedName(Utf8(arguments->m_ObjectArgumentAssemblyTypeName).c_str()))
            type = ScriptClassIsSubclassOf(named, EngineObjectClass()) ? named : nullptr;
    }
    return type;
}

// Marked noreturn so that callers can go on using the tested value without another branch.
[[noreturn]] void RaiseArgumentNull(const char* parameter)
{
    ScriptRaiseCorlib("System", "ArgumentNullException", (std::string("Value cannot be null.\nParameter name: ") + parameter).c_str());
}
} // namespace

// Has no form for zero arguments: a count of 0 returns null.
ScriptClass* GetTevloEventClass(ScriptClass* const* arguments, int count)
{
    return Instance(g_EventDefinitions, arguments, count, &PopulateEvent);
}
ScriptClass* GetTevloActionClass(ScriptClass* const* arguments, int count)
{
    return Instance(g_ActionDefinitions, arguments, count, &PopulateNothing);
}
ScriptClass* GetInvokableCallClass(ScriptClass* const* arguments, int count)
{
    // The form without arguments is not generic, so it is looked up by the name it is registered
    // under.
    if (count == 0)
        return ScriptClassFromName(CallClass()->image, kNs, "InvokableCall");
    return Instance(g_CallDefinitions, arguments, count, &PopulateNothing);
}
ScriptClass* GetCachedInvokableCallClass(ScriptClass* argument)
{
    return argument != nullptr ? ScriptGetGenericInstanceClass(g_CachedCallDefinition, &argument, 1, &PopulateCachedCall) : nullptr;
}

// ---- Callables

BaseInvokableCall* NewInvokableCall(ScriptClass* callClass, ScriptObject* target, const ScriptMethod* method)
{
    // Both checks come before the allocation, and a missing target is reported before a missing
    // method.
    if (target == nullptr)
        RaiseArgumentNull("target");
    if (method == nullptr)
        RaiseArgumentNull("function");
    auto* call = static_cast<BaseInvokableCall*>(ScriptObjectNew(ScriptNullCheck(callClass)));
    ScriptNullCheck(call);
    ScriptClass* arguments[kMaxArguments];
    // A cached call gets its count through the parent set by PopulateCachedCall. InvokableCall`2
    // leads to TevloAction`2, and a count of 0 to the plain TevloAction.
    const int count = ArgumentsFrom(callClass, g_CallDefinitions, arguments);
    ScriptClass* actionClass = count == 0 ? ScriptClassFromName(callClass->image, kNs, "TevloAction") : GetTevloActionClass(arguments, count);
    call->Delegate = ScriptDelegateCombine(call->Delegate, ScriptDelegateNew(actionClass, target, method));
    return call;
}

// Wraps a delegate the caller already has. Its target and method stay readable through Delegate,
// which is what Find compares when the listener is removed.
BaseInvokableCall* NewInvokableCallForAction(ScriptClass* callClass, ScriptMulticastDelegate* action)
{
    auto* call = static_cast<BaseInvokableCall*>(ScriptObjectNew(ScriptNullCheck(callClass)));
    ScriptNullCheck(call)->Delegate = ScriptDelegateCombine(call->Delegate, action);
    return call;
}

bool BaseInvokableCall::AllowInvoke(ScriptDelegate* d)
{
    const ScriptMethod* m = ScriptDelegateGetMethod(ScriptNullCheck(d));
    // A static method needs no target, while an instance method without one is skipped quietly.
    // The target is compared by reference only and does not go through Alive.
    return (m != nullptr && (m->flags & kScriptMethodStatic) != 0) || d->_target != nullptr;
}

void BaseInvokableCall::ThrowOnInvalidArg(ScriptObject* arg, ScriptClass* type)
{
    // Null passes for any type. For a value type it is caught later, when
    // BaseInvokableCall::Invoke unboxes the element.
    if (arg == nullptr || ScriptClassIsSubclassOf(arg->klass, type))
        return;
    const std::string text = "Passed argument 'args[0]' is of the wrong type. Type:" + std::string(arg->klass->fullName.c_str()) +
        " Expected:" + type->fullName.c_str();
    ScriptRaiseCorlib("System", "ArgumentException", text.c_str());
}

// Checks the argument array against the call's own generic arguments, unpacks it and runs the
// delegate. A call without arguments ignores the array.
void BaseInvokableCall::Invoke(ScriptArray* args)
{
    ScriptClass* types[kMaxArguments];
    const int count = ArgumentsFrom(klass, g_CallDefinitions, types);
    // A cached call runs with its stored argument, whatever the event passes.
    if (g_CachedCallDefinition != nullptr && klass->genericDefinitionClass == g_CachedCallDefinition)
        args = static_cast<CachedInvokableCall*>(this)->m_Arg1;
    // This lets a listener without parameters sit on an event that passes some: the array is not
    // even looked at.
    if (count == 0)
    {
        if (AllowInvoke(Delegate))
            ScriptDelegateInvoke(Delegate, nullptr);
        return;
    }
    ScriptNullCheck(args);
    // The size must match exactly. An InvokableCall`2 given one element raises instead of running
    // with a gap.
    if (ScriptArrayLength(args) != uintptr_t(count))
        ScriptRaiseCorlib("System", "ArgumentException",
            ("Passed argument 'args' is invalid size. Expected size is " + std::to_string(count)).c_str());
    ScriptObject** elements = reinterpret_cast<ScriptObject**>(ScriptArrayData(args));
    // The whole array is checked before anything is unpacked. Since this also precedes
    // AllowInvoke, a wrong argument raises even when the delegate would have been skipped.
    for (int i = 0; i < count; ++i)
        ThrowOnInvalidArg(elements[i], types[i]);
    if (!AllowInvoke(Delegate))
        return;
    void* values[kMaxArguments];
    // A value type is passed as a pointer to the data inside its box, a reference type as the
    // object itself.
    for (int i = 0; i < count; ++i)
        values[i] = types[i]->valueType ? ScriptObjectUnbox(ScriptNullCheck(elements[i])) : static_cast<void*>(elements[i]);
    ScriptDelegateInvoke(Delegate, values);
}

// Compares target and method, not the delegate object, so a newly made delegate for the same
// method still finds the listener.
bool BaseInvokableCall::Find(ScriptObject* targetObj, const ScriptMethod* method)
{
    return Delegate != nullptr && Delegate->_target == targetObj && ScriptDelegateGetMethod(Delegate) == method;
}

// ---- The list of an event's calls

void InvokableCallList::Construct()
{
    m_PersistentCalls = NewCallList();
    m_RuntimeCalls = NewCallList();
    m_ExecutingCalls = NewCallList();
}

void InvokableCallList::AddPersistentInvokableCall(BaseInvokableCall* call) { Append(m_PersistentCalls, call); }
void InvokableCallList::AddListener(BaseInvokableCall* call) { Append(m_RuntimeCalls, call); }

void InvokableCallList::RemoveListener(ScriptObject* targetObj, const ScriptMethod* method)
{
    // Builds a new list instead of deleting in place, which keeps the order of the rest. Every
    // match is dropped, so a listener added twice disappears with one call.
    CallList* kept = NewCallList();
    for (int32_t i = 0; i < m_RuntimeCalls->_size; ++i)
        if (!At(m_RuntimeCalls, i)->Find(targetObj, method))
            Append(kept, At(m_RuntimeCalls, i));
    m_RuntimeCalls = kept;
}

void InvokableCallList::ClearPersistent() { Clear(m_PersistentCalls); }

void InvokableCallList::Invoke(ScriptArray* parameters)
{
    // One list per pass: a listener that invokes the event again runs its
    // own pass without touching this one, and a listener that throws leaves
    // nothing behind to run again at the next invocation.
    const bool reuse = !m_Executing;
    // The outermost pass borrows the shared list and saves an allocation, while a nested pass gets
    // a list of its own.
    CallList* executing = reuse ? m_ExecutingCalls : NewCallList();
    struct Pass
    {
        InvokableCallList* owner;
        CallList* list;
        bool reuse;
        // Runs on every way out of Invoke. Only the pass that set m_Executing resets it, so a
        // nested pass that ends leaves the outer one marked as running.
        ~Pass()
        {
            Clear(list);
            if (reuse)
                owner->m_Executing = false;
        }
    } pass{this, executing, reuse};
    if (reuse)
        m_Executing = true;
    // Stored calls are copied first, then runtime calls, and that is the order they run in. The
    // copy is complete before the first call runs: a listener added during the pass waits for the
    // next invocation, and one removed during it still runs this time.
    for (int32_t i = 0; i < m_PersistentCalls->_size; ++i)
        Append(executing, At(m_PersistentCalls, i));
    for (int32_t i = 0; i < m_RuntimeCalls->_size; ++i)
        Append(executing, At(m_RuntimeCalls, i));
    // A listener that raises ends the pass, and the calls after it do not run.
    for (int32_t i = 0; i < executing->_size; ++i)
        At(executing, i)->Invoke(parameters);
}

// ---- Stored listeners

void PersistentCall::Construct()
{
    m_Arguments = static_cast<ArgumentCache*>(ScriptObjectNew(ScriptClassSlot<ArgumentCache>::klass));
    // A new record passes on the event's own arguments until another mode is chosen.
    m_Mode = PersistentListenerMode::EventDefined;
    m_CallState = TevloEventCallState::RuntimeOnly;
}

// Tests with Alive, so a listener whose target was destroyed is left out just like one without a
// target.
bool PersistentCall::IsValid() { return Alive(m_Target) && !IsNullOrEmpty(m_MethodName); }

// Turns a stored record into a runnable call. Null means there is nothing to run: the record is
// off, its method cannot be found, or its mode is unknown. PersistentCallGroup::Initialize skips
// such records.
BaseInvokableCall* PersistentCall::GetRuntimeCall(TevloEventBase* theEvent)
{
    // Off is the only call state that is filtered out here.
    if (m_CallState == TevloEventCallState::Off || theEvent == nullptr)
        return nullptr;
    const ScriptMethod* method = theEvent->FindMethod(this);
    if (method == nullptr)
        return nullptr;
    ScriptClass* corlibType = nullptr;
    switch (m_Mode)
    {
    case PersistentListenerMode::EventDefined:
        // The only mode that receives the arguments of the invocation. The others take no argument
        // or a stored one.
        return theEvent->GetDelegate(m_Target, method);
    case PersistentListenerMode::Void:
        return NewInvokableCall(GetInvokableCallClass(nullptr, 0), m_Target, method);
    case PersistentListenerMode::Object:
        return GetObjectCall(m_Target, method, m_Arguments);
    // The four constant modes choose a class here and share the code after the switch.
    case PersistentListenerMode::Int: corlibType = Corlib().int32Class; break;
    case PersistentListenerMode::Float: corlibType = Corlib().singleClass; break;
    case PersistentListenerMode::String: corlibType = Corlib().stringClass; break;
    case PersistentListenerMode::Bool: corlibType = Corlib().booleanClass; break;
    // Serialized data can hold a number outside the enum. Such a record is dropped without an
    // error.
    default: return nullptr;
    }
    ScriptNullCheck(m_Arguments);
    ScriptObject* value = nullptr;
    switch (m_Mode)
    {
    case PersistentListenerMode::Int: value = ScriptValueBox(corlibType, &m_Arguments->m_IntArgument); break;
    case PersistentListenerMode::Float: value = ScriptValueBox(corlibType, &m_Arguments->m_FloatArgument); break;
    case PersistentListenerMode::Bool: value = ScriptValueBox(corlibType, &m_Arguments->m_BoolArgument); break;
    // Only String can reach this branch, because the first switch has returned for the remaining
    // modes. A string is already an object and needs no box.
    default: value = m_Arguments->m_StringArgument; break;
    }
    // Strings share the object form of the cached call.
    ScriptClass* cachedArgument = m_Mode == PersistentListenerMode::String ? Corlib().objectClass : corlibType;
    auto* call = static_cast<CachedInvokableCall*>(NewInvokableCall(GetCachedInvokableCallClass(cachedArgument), m_Target, method));
    // One element matches the single argument that Invoke expects of a cached call. With 7 stored
    // in Int mode, the listener receives 7 even when the event is invoked with 3.
    call->m_Arg1 = ScriptArrayNew(Corlib().objectClass, 1);
    ScriptArraySetReference(ScriptNullCheck(call->m_Arg1), 0, value);
    return call;
}

BaseInvokableCall* PersistentCall::GetObjectCall(TevloEngine::Object* target, const ScriptMethod* method, ArgumentCache* arguments)
{
    ScriptClass* type = ObjectArgumentType(arguments);
    // The declared type was refused, so the listener is dropped.
    if (type == nullptr)
        return nullptr;
    TevloEngine::Object* value = arguments->m_ObjectArgument;
    // A live value of another class is replaced by null, which ThrowOnInvalidArg lets through, so
    // the listener runs with null instead of raising.
    if (Alive(value) && !ScriptClassIsSubclassOf(value->klass, type))
        value = nullptr;
    auto* call = static_cast<CachedInvokableCall*>(NewInvokableCall(GetCachedInvokableCallClass(type), target, method));
    call->m_Arg1 = ScriptArrayNew(Corlib().objectClass, 1);
    ScriptArraySetReference(ScriptNullCheck(call->m_Arg1), 0, value);
    return call;
}

void PersistentCallGroup::Construct()
{
    m_Calls = static_cast<ScriptListOf<PersistentCall*>*>(
        ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<PersistentCall>::klass)));
}

// Resolves the stored records in order and appends the results. It does not clear the list first,
// so the caller must have emptied it or the listeners would run twice.
void PersistentCallGroup::Initialize(InvokableCallList* invokableList, TevloEventBase* tevloEventBase)
{
    if (m_Calls == nullptr)
        return;
    for (int32_t i = 0; i < m_Calls->_size; ++i)
    {
        PersistentCall* call = m_Calls->Items()->Data()[i];
        // Covers empty list entries as well as records whose target is gone or whose method name
        // is blank.
        if (call == nullptr || !call->IsValid())
            continue;
        if (BaseInvokableCall* runtimeCall = call->GetRuntimeCall(tevloEventBase))
            invokableList->AddPersistentInvokableCall(runtimeCall);
    }
}

// ---- Events

void TevloEventBase::Construct()
{
    // Starts dirty so that the first invocation resolves the stored listeners.
    m_CallsDirty = true;
    m_Calls = static_cast<InvokableCallList*>(ScriptObjectNew(ScriptClassSlot<InvokableCallList>::klass));
    ScriptNullCheck(m_Calls)->Construct();
    m_PersistentCalls = static_cast<PersistentCallGroup*>(ScriptObjectNew(ScriptClassSlot<PersistentCallGroup>::klass));
    ScriptNullCheck(m_PersistentCalls)->Construct();
    // Uses the class of the object itself, so a derived event stores its own name and not that of
    // this base.
    m_TypeName = ScriptStringNew(ScriptClassGetAssemblyQualifiedName(klass).c_str());
}

// Gives the default object text followed by the type name. As both are the full name, it appears
// twice with a space between.
ScriptString* TevloEventBase::ToString()
{
    // The default object text is the full type name.
    const std::string name = klass->fullName.c_str();
    return ScriptStringNew((name + " " + name).c_str());
}

void TevloEventBase::OnAfterDeserialize()
{
    // Data read into a constructed event keeps its runtime listeners; an
    // event the reader made without its constructor gets its call list here.
    if (m_Calls == nullptr)
    {
        m_Calls = static_cast<InvokableCallList*>(ScriptObjectNew(ScriptClassSlot<InvokableCallList>::klass));
        ScriptNullCheck(m_Calls)->Construct();
    }
    // Needs m_Calls, which is why the list is made above. The records may have changed, so calls
    // resolved from the old ones must go.
    DirtyPersistentCalls();
    m_TypeName = ScriptStringNew(ScriptClassGetAssemblyQualifiedName(klass).c_str());
}

// Both steps belong together. Without the clearing, the next rebuild would add the listeners a
// second time; without the flag, the stored listeners would stay gone. Runtime listeners are not
// touched.
void TevloEventBase::DirtyPersistentCalls()
{
    m_Calls->ClearPersistent();
    m_CallsDirty = true;
}

// Looking up methods by name is put off until an invocation needs it and is then skipped until the
// calls are marked dirty again.
void TevloEventBase::RebuildPersistentCallsIfNeeded()
{
    if (!m_CallsDirty)
        return;
    // An event without a group simply has no stored listeners, and the flag is still reset.
    if (m_PersistentCalls != nullptr)
        m_PersistentCalls->Initialize(m_Calls, this);
    m_CallsDirty = false;
}

void TevloEventBase::AddCall(BaseInvokableCall* call) { m_Calls->AddListener(call); }
void TevloEventBase::RemoveListener(ScriptObject* targetObj, const ScriptMethod* method) { m_Calls->RemoveListener(targetObj, method); }

void TevloEventBase::Invoke(ScriptArray* parameters)
{
    // Has to come first, or the pass would run without the stored listeners that were cleared when
    // the event was marked dirty.
    RebuildPersistentCallsIfNeeded();
    m_Calls->Invoke(parameters);
}

// Picks the argument type for the search and leaves the rest to FindMethodForMode. The declared
// class matters only in Object mode; the other modes take their type from the mode itself.
const ScriptMethod* TevloEventBase::FindMethod(PersistentCall* call)
{
    ScriptNullCheck(call);
    ScriptClass* argumentType = EngineObjectClass();
    if (call->m_Mode == PersistentListenerMode::Object)
    {
        argumentType = ObjectArgumentType(call->m_Arguments);
        // A refused argument type ends as "no method", so GetRuntimeCall returns null and the
        // listener is skipped.
        if (argumentType == nullptr)
            return nullptr;
    }
    else
        ScriptNullCheck(call->m_Arguments);
    return FindMethodForMode(call->m_MethodName, call->m_Target, call->m_Mode, argumentType);
}

// Maps a mode to the signature to search for. The name "SetLevel" in Float mode looks for SetLevel
// with one single-precision parameter, and in Void mode for SetLevel without parameters.
const ScriptMethod* TevloEventBase::FindMethodForMode(ScriptString* name, ScriptObject* listener, PersistentListenerMode mode,
    ScriptClass* argumentType)
{
    ScriptClass* type = nullptr;
    switch (mode)
    {
    // Here the event's own generic arguments form the signature, so an event with two arguments
    // needs a method with two parameters.
    case PersistentListenerMode::EventDefined: return FindMethod_Impl(name, listener);
    case PersistentListenerMode::Void: return GetValidMethodInfo(listener, name, nullptr, 0);
    case PersistentListenerMode::Object: type = argumentType != nullptr ? argumentType : EngineObjectClass(); break;
    case PersistentListenerMode::Int: type = Corlib().int32Class; break;
    case PersistentListenerMode::Float: type = Corlib().singleClass; break;
    case PersistentListenerMode::String: type = Corlib().stringClass; break;
    case PersistentListenerMode::Bool: type = Corlib().booleanClass; break;
    default: return nullptr;
    }
    return GetValidMethodInfo(listener, name, &type, 1);
}

// An event without generic arguments gives a count of 0 and therefore searches for a method
// without parameters.
const ScriptMethod* TevloEventBase::FindMethod_Impl(ScriptString* name, ScriptObject* targetObj)
{
    ScriptClass* types[kMaxArguments];
    const int count = ArgumentsFrom(klass, g_EventDefinitions, types);
    return GetValidMethodInfo(targetObj, name, types, count);
}

BaseInvokableCall* TevloEventBase::GetDelegate(ScriptObject* target, const ScriptMethod* theFunction)
{
    ScriptClass* types[kMaxArguments];
    const int count = ArgumentsFrom(klass, g_EventDefinitions, types);
    // The call takes its argument types from the event, so the array built for an invocation fits
    // it.
    return NewInvokableCall(GetInvokableCallClass(types, count), target, theFunction);
}

// Searches from the object's own class up through its bases, so the most derived match wins.
// Returns null when none fits.
const ScriptMethod* TevloEventBase::GetValidMethodInfo(ScriptObject* obj, ScriptString* functionName, ScriptClass* const* argumentTypes,
    int count)
{
    const std::string name = Utf8(ScriptNullCheck(functionName));
    // Methods that are not public are candidates too, but static ones are not.
    constexpr uint32_t kFlags = kScriptBindingInstance | kScriptBindingPublic | kScriptBindingNonPublic;
    for (ScriptClass* type = ScriptNullCheck(obj)->klass; type != nullptr && type != Corlib().objectClass; type = type->parent)
    {
        const ScriptMethod* m = ScriptClassFindMethodByTypes(type, name.c_str(), argumentTypes, count, kFlags);
        // The root type's own methods are never candidates.
        if (m == nullptr || m->klass == Corlib().objectClass)
            continue;
        bool match = true;
        // Primitive parameters pair only with primitive arguments. A method taking an object is
        // refused for an int argument, and the search then goes on in the base class.
        for (int i = 0; i < count && match; ++i)
            match = ScriptClassIsPrimitive(m->parameters[size_t(i)].klass) == ScriptClassIsPrimitive(argumentTypes[i]);
        if (match)
            return m;
    }
    return nullptr;
}

void TevloEvent::Construct()
{
    ScriptClass* types[kMaxArguments];
    const int count = ArgumentsFrom(klass, g_EventDefinitions, types);
    // One slot per generic argument of the event, so the length is the one
    // BaseInvokableCall::Invoke asks for.
    m_InvokeArray = ScriptArrayNew(Corlib().objectClass, count);
    TevloEventBase::Construct();
}

void TevloEvent::AddListener(ScriptMulticastDelegate* call)
{
    ScriptClass* types[kMaxArguments];
    const int count = ArgumentsFrom(klass, g_EventDefinitions, types);
    // The call class follows the event's arguments, not the delegate's own class.
    AddCall(NewInvokableCallForAction(GetInvokableCallClass(types, count), call));
}

void TevloEvent::RemoveListener(ScriptMulticastDelegate* call)
{
    // The base class is named because this method hides the one that takes a target and a method.
    // Delegates with the same target and method count as the same listener.
    TevloEventBase::RemoveListener(ScriptDelegateGetTarget(ScriptNullCheck(call)), ScriptDelegateGetMethod(call));
}

// The array may still be null here: calls without arguments ignore it, and cached calls replace it
// with their own.
void TevloEvent::Invoke0() { TevloEventBase::Invoke(m_InvokeArray); }

// The caller boxes the value. The slot is overwritten at each invocation, so the array is
// allocated once per event.
void TevloEvent::Invoke1(ScriptObject* boxedValue)
{
    // An event read from scene data was made without its constructor.
    if (m_InvokeArray == nullptr)
        m_InvokeArray = ScriptArrayNew(Corlib().objectClass, 1);
    ScriptArraySetReference(ScriptNullCheck(m_InvokeArray), 0, boxedValue);
    TevloEventBase::Invoke(m_InvokeArray);
}

// Works for the plain event and for its generic forms alike, because they share the layout of
// TevloEvent and Construct reads the argument count from the class.
TevloEventBase* NewTevloEvent(ScriptClass* eventClass)
{
    auto* e = static_cast<TevloEvent*>(ScriptObjectNew(ScriptNullCheck(eventClass)));
    ScriptNullCheck(e)->Construct();
    return e;
}

// ---- Registration

void RegisterEventScriptClasses(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kSerializable = kScriptClassPublic | kScriptClassSerializable;
    constexpr uint32_t kPrivate = kScriptFieldPrivate;
    // For fields that are rebuilt at run time and must not be written with the scene, such as the
    // call list and its dirty flag.
    constexpr uint32_t kTransient = kScriptFieldPrivate | kScriptFieldNotSerialized;
    ScriptRegisterEnum<PersistentListenerMode>(image, kNs, "PersistentListenerMode");
    ScriptRegisterEnum<TevloEventCallState>(image, kNs, "TevloEventCallState");

    // A FieldRecord belongs to the field registered just before it. The former names let data
    // saved under an older key still reach the field, so removing one loses such values.
    ScriptClassBuilder<ArgumentCache>(image, kNs, "ArgumentCache", corlib.objectClass, kSerializable)
        .Field("m_ObjectArgument", &ArgumentCache::m_ObjectArgument, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("objectArgument"))
        .Field("m_ObjectArgumentAssemblyTypeName", &ArgumentCache::m_ObjectArgumentAssemblyTypeName, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("objectArgumentAssemblyTypeName"))
        .Field("m_IntArgument", &ArgumentCache::m_IntArgument, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("intArgument"))
        .Field("m_FloatArgument", &ArgumentCache::m_FloatArgument, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("floatArgument"))
        .Field("m_StringArgument", &ArgumentCache::m_StringArgument, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("stringArgument"))
        .Field("m_BoolArgument", &ArgumentCache::m_BoolArgument, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Method<&ArgumentCache::get_tevloObjectArgument>("get_tevloObjectArgument")
        .Method<&ArgumentCache::get_tevloObjectArgumentAssemblyTypeName>("get_tevloObjectArgumentAssemblyTypeName")
        .Method<&ArgumentCache::get_intArgument>("get_intArgument")
        .Method<&ArgumentCache::get_floatArgument>("get_floatArgument")
        .Method<&ArgumentCache::get_stringArgument>("get_stringArgument")
        .Method<&ArgumentCache::get_boolArgument>("get_boolArgument");
    // The call state answers to two former names, so data written under either one still sets it.
    ScriptClassBuilder<PersistentCall>(image, kNs, "PersistentCall", corlib.objectClass, kSerializable)
        .Field("m_Target", &PersistentCall::m_Target, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("instance"))
        .Field("m_MethodName", &PersistentCall::m_MethodName, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("methodName"))
        .Field("m_Mode", &PersistentCall::m_Mode, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("mode"))
        .Field("m_Arguments", &PersistentCall::m_Arguments, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("arguments"))
        .Field("m_CallState", &PersistentCall::m_CallState, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("m_Enabled"))
        .FieldRecord(FormerlySerializedAsRecord("enabled"))
        .Method<&PersistentCall::Construct>(".ctor")
        .Method<&PersistentCall::get_target>("get_target")
        .Method<&PersistentCall::get_methodName>("get_methodName")
        .Method<&PersistentCall::get_mode>("get_mode")
        .Method<&PersistentCall::get_arguments>("get_arguments")
        .Method<&PersistentCall::IsValid>("IsValid");
    ScriptClassBuilder<PersistentCallGroup>(image, kNs, "PersistentCallGroup", corlib.objectClass, kSerializable)
        .Field("m_Calls", &PersistentCallGroup::m_Calls, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("m_Listeners"))
        .Method<&PersistentCallGroup::Construct>(".ctor");

    ScriptClass* multicast = corlib.multicastDelegateClass;
    ScriptClassBuilder<TevloActionObject>(image, kNs, "TevloAction", multicast, kScriptClassPublic | kScriptClassSealed);
    ScriptClass* base = ScriptClassBuilder<BaseInvokableCall>(image, kNs, "BaseInvokableCall", corlib.objectClass,
        kScriptClassPublic | kScriptClassAbstract)
                            .Field("Delegate", &BaseInvokableCall::Delegate, kPrivate);
    // This class adds nothing to BaseInvokableCall, so it borrows its size and alignment.
    // GetInvokableCallClass finds it by exactly this name.
    ScriptClassCreate(image, kNs, "InvokableCall", base, kScriptClassPublic, kScriptTypeClass, int32_t(sizeof(BaseInvokableCall)),
        false, 0, int32_t(alignof(BaseInvokableCall)));
    // These lists are parallel to the definition tables: position n names the form with n + 1
    // arguments, the number after the backtick.
    static const char* const kActionNames[] = {"TevloAction`1", "TevloAction`2", "TevloAction`3", "TevloAction`4"};
    static const char* const kCallNames[] = {"InvokableCall`1", "InvokableCall`2", "InvokableCall`3", "InvokableCall`4"};
    static const char* const kEventNames[] = {"TevloEvent`1", "TevloEvent`2", "TevloEvent`3", "TevloEvent`4"};
    auto definition = [&](const char* name, ScriptClass* parent, size_t size, uint32_t flags) {
        ScriptClass* k = ScriptClassCreate(image, kNs, name, parent, flags, kScriptTypeClass, int32_t(size), false, 0,
            int32_t(alignof(void*)));
        // Marks the class as an open generic form. The usable classes are made from it on demand
        // by ScriptGetGenericInstanceClass.
        k->genericDefinition = true;
        return k;
    };
    for (int n = 0; n < kMaxArguments; ++n)
    {
        g_ActionDefinitions[n] = definition(kActionNames[n], multicast, sizeof(ScriptMulticastDelegate), kScriptClassPublic | kScriptClassSealed);
        g_CallDefinitions[n] = definition(kCallNames[n], base, sizeof(BaseInvokableCall), kScriptClassPublic);
    }
    // The parent given here is only the common base. PopulateCachedCall replaces it in each
    // instance with InvokableCall`1 of the same argument.
    g_CachedCallDefinition = definition("CachedInvokableCall`1", base, sizeof(CachedInvokableCall), kScriptClassPublic);
    ScriptClassBuilder<InvokableCallList>(image, kNs, "InvokableCallList", corlib.objectClass)
        .Field("m_PersistentCalls", &InvokableCallList::m_PersistentCalls, kPrivate)
        .Field("m_RuntimeCalls", &InvokableCallList::m_RuntimeCalls, kPrivate)
        .Field("m_ExecutingCalls", &InvokableCallList::m_ExecutingCalls, kPrivate)
        .Field("m_Executing", &InvokableCallList::m_Executing, kPrivate)
        .Method<&InvokableCallList::Construct>(".ctor")
        .Method<&InvokableCallList::ClearPersistent>("ClearPersistent");

    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    // The base must exist before TevloEvent and the generic events below name it as their parent.
    // The callback interface's slot is read here, so it has to be filled earlier.
    ScriptClass* eventBase = ScriptClassBuilder<TevloEventBase>(image, kNs, "TevloEventBase", corlib.objectClass,
        kSerializable | kScriptClassAbstract)
                                 .Field("m_Calls", &TevloEventBase::m_Calls, kTransient)
                                 .Field("m_PersistentCalls", &TevloEventBase::m_PersistentCalls, kPrivate)
                                 .FieldRecord(SerializeFieldRecord())
                                 .FieldRecord(FormerlySerializedAsRecord("m_PersistentListeners"))
                                 .Field("m_TypeName", &TevloEventBase::m_TypeName, kPrivate)
                                 .FieldRecord(SerializeFieldRecord())
                                 .Field("m_CallsDirty", &TevloEventBase::m_CallsDirty, kTransient)
                                 .Method<&TevloEventBase::ToString>("ToString", kVirtual)
                                 .Method<&TevloEventBase::OnBeforeSerialize>("OnBeforeSerialize", kVirtual)
                                 .Method<&TevloEventBase::OnAfterDeserialize>("OnAfterDeserialize", kVirtual)
                                 .Interface(ScriptClassSlot<ISerializationCallbackReceiver>::klass);
    ScriptClassBuilder<TevloEvent>(image, kNs, "TevloEvent", eventBase, kSerializable)
        .Field("m_InvokeArray", &TevloEvent::m_InvokeArray, kTransient)
        .Method<&TevloEvent::Construct>(".ctor")
        .Method<&TevloEvent::AddListener>("AddListener")
        .Method<&TevloEvent::RemoveListener>("RemoveListener")
        .Method<&TevloEvent::Invoke0>("Invoke");
    // The generic events derive from the event base and not from TevloEvent, yet they are given
    // its size so that m_InvokeArray has its place in them.
    for (int n = 0; n < kMaxArguments; ++n)
        g_EventDefinitions[n] = definition(kEventNames[n], eventBase, sizeof(TevloEvent), kSerializable);
}
} // namespace TevloEngine::Events
