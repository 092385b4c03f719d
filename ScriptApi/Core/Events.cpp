// TevloEngine.Events: persistent and runtime listeners of events.
#include "ScriptApi/Core/Events.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptAsyncCalls.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine::Events
{
namespace
{
// Turns stored listener records and runtime delegates into callable objects, runs them when an
// event is invoked, and registers the script classes that expose this. An event holds calls built
// from its stored records, rebuilt lazily behind a dirty flag, and calls added at run time; an
// invocation copies both lists into a third and runs that. Generic forms with one to four
// arguments share one native layout per family, and native code learns the argument classes by
// walking an object's class chain to a definition kept in the globals below. Registration fills
// those globals, so it has to run before events, calls or actions are made, and after the
// attribute classes and the serialization interface are registered.
const char* const kNs = "TevloEngine.Events";
// Size of the stack arrays that hold argument classes and values, and of the definition tables.
// Raising it also means extending the three name tables in RegisterEventScriptClasses, which have
// four entries and are indexed up to this bound.
constexpr int kMaxArguments = 4;
// Methods the assembly's own code calls; scripts reach them by reflection.
constexpr uint32_t kInternal = 0x3;
constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;

// Indexed by argument count minus one: TevloEvent`1 sits at 0 and TevloEvent`4 at 3. ArgumentsFrom
// recognises a form by comparing these pointers.
ScriptClass* g_EventDefinitions[kMaxArguments] = {};
ScriptClass* g_ActionDefinitions[kMaxArguments] = {};
ScriptClass* g_CallDefinitions[kMaxArguments] = {};
// A single definition, not a table, since a cached call holds exactly one argument. InvokeCall
// searches the class chain for it to decide where the arguments come from.
ScriptClass* g_CachedCallDefinition = nullptr;
// The forms without arguments. They are ordinary classes, so ArgumentsFrom gives 0 for them and
// the class getters return them directly for a count of 0.
ScriptClass* g_ActionClass = nullptr;
ScriptClass* g_CallClass = nullptr;
// The abstract methods whose implementation the object's class chooses.
ScriptMethod* g_BaseInvoke = nullptr;
ScriptMethod* g_BaseFind = nullptr;
ScriptMethod* g_FindMethodImpl = nullptr;
ScriptMethod* g_GetDelegate = nullptr;

const ScriptCorlibClasses& Corlib() { return ScriptGetCorlib(); }
ScriptClass* EngineObjectClass() { return ScriptClassSlot<TevloEngine::Object>::klass; }
ScriptClass* BaseCallClass() { return ScriptClassSlot<BaseInvokableCall>::klass; }
ScriptClass* ObjectArrayClass() { return ScriptClassGetArrayClass(Corlib().objectClass, 1); }
// The elements are object references, so an argument of a value type has to be boxed before it is
// stored.
ObjectArray* NewObjectArray(intptr_t length) { return static_cast<ObjectArray*>(ScriptArrayNew(Corlib().objectClass, length)); }

[[noreturn]] void RaiseArgument(const std::string& message) { ScriptRaiseCorlib("System", "ArgumentException", message.c_str()); }

[[noreturn]] void RaiseArgumentNull(const char* parameter)
{
    ScriptRaiseCorlib("System", "ArgumentNullException", (std::string("Value cannot be null.\nParameter name: ") + parameter).c_str());
}

// The implementation of `method` that the object's class uses.
ScriptObject* CallVirtual(ScriptObject* self, ScriptMethod* method, void** args)
{
    // The null check sits in the lookup because the error text below reads self->klass. A lookup
    // that gives no method, or one without a thunk, ends in a MissingMethodException naming the
    // class and the method instead of a call through a null pointer.
    ScriptMethod* m = ScriptObjectGetVirtualMethod(ScriptNullCheck(self), method);
    if (m == nullptr || m->thunk == nullptr)
        ScriptRaiseCorlib("System", "MissingMethodException",
            (std::string(self->klass->fullName.c_str()) + " does not implement " + (method ? method->name.c_str() : "?")).c_str());
    return m->thunk(m, self, args);
}

// ---- Lists of calls (System.Collections.Generic.List`1 of BaseInvokableCall)

using CallList = ScriptListOf<BaseInvokableCall*>;

CallList* NewCallList() { return static_cast<CallList*>(ScriptCollectionNew(ScriptGetGenericListClass(BaseCallClass()))); }

// Does no bounds check: the index must be below _size. Slots past _size can be null, because Clear
// keeps the capacity and empties the slots.
BaseInvokableCall* At(CallList* list, int32_t i) { return list->Items()->Data()[i]; }

// Works on the fields of the script list directly, so it has to keep _items, _size and _version
// consistent by itself, as the list's own Add would.
void Append(CallList* list, BaseInvokableCall* call)
{
    ScriptNullCheck(list);
    const int32_t capacity = int32_t(ScriptArrayLength(list->_items));
    if (list->_size == capacity)
    {
        // Capacity goes 0, 4, 8, 16 and so on. The fifth append to a list of capacity 4 allocates
        // 8 slots, copies 4 references and stores the new call at index 4.
        ScriptArray* grown = ScriptArrayNew(BaseCallClass(), capacity < 4 ? 4 : intptr_t(capacity) * 2);
        if (grown == nullptr)
            ScriptRaiseCorlib("System", "OutOfMemoryException", "Out of memory");
        for (int32_t i = 0; i < list->_size; ++i)
            ScriptArraySetReference(grown, uintptr_t(i), At(list, i));
        // The new array replaces the old one only once the copy is complete, since At reads
        // through _items during the loop.
        list->_items = grown;
    }
    ScriptArraySetReference(list->_items, uintptr_t(list->_size), call);
    ++list->_size;
    // Script enumerators of a List compare _version to notice a change made while they run.
    ++list->_version;
}

void Clear(CallList* list)
{
    // The references are dropped while _size still tells how many there are; otherwise the
    // retained array would go on holding the removed calls.
    for (int32_t i = 0; i < list->_size; ++i)
        ScriptArraySetReference(list->_items, uintptr_t(i), nullptr);
    list->_size = 0;
    ++list->_version;
}

// ---- Argument classes of the generic forms

// The argument classes a class takes from the nearest generic form of
// `definitions` among itself and its bases; 0 when it has none.
int ArgumentsFrom(const ScriptClass* klass, ScriptClass* const* definitions, ScriptClass** out)
{
    // Starting at the class itself and going up lets a script class derived from a generic
    // instance be recognised through its parent. For a class derived from TevloEvent<int, string>,
    // the parent matches definitions[1], so two classes are written and 2 is returned. Entries of
    // `out` past the returned count stay unset, and `out` needs room for kMaxArguments.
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

ScriptClass* Instance(ScriptClass* const* definitions, ScriptClass* const* arguments, int count)
{
    // There is no definition for zero arguments, so a count of 0 gives null here; the getters for
    // actions and calls answer that case before they come here. A count of 3 uses definitions[2].
    if (count < 1 || count > kMaxArguments)
        return nullptr;
    return ScriptClassMakeGenericInstance(definitions[count - 1], arguments, count);
}

std::string Utf8(const ScriptString* s) { return s != nullptr ? ScriptStringToUtf8(s).c_str() : std::string(); }
bool IsNullOrEmpty(const ScriptString* s) { return ScriptStringLength(s) == 0; }

// The engine-object truth test: a destroyed object counts as null.
bool Alive(TevloEngine::Object* o) { return TevloEngine::Object::op_Implicit(o); }

// The declared argument type of an object-mode listener: TevloEngine.Object
// unless the record names another class that resolves. Any class will do:
// the typed call checks every argument against it before the listener runs.
ScriptClass* ObjectArgumentType(ArgumentCache* arguments)
{
    // Callers read the same record after this function returns, so this check covers them as well.
    ScriptNullCheck(arguments);
    ScriptClass* type = EngineObjectClass();
    if (!IsNullOrEmpty(arguments->m_ObjectArgumentAssemblyTypeName))
    {
        if (ScriptClass* named = ScriptTypeFindByQualifiedName(Utf8(arguments->m_ObjectArgumentAssemblyTypeName).c_str()))
            type = named;
    }
    return type;
}

ScriptTypeObject* TypeObject(ScriptClass* klass) { return static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(klass)); }

// A delegate of the action class over the method: the method must take the
// action's arguments (a reference argument may go to a base class of it) and
// belong to the target's class, or the thunk would read the arguments or the
// target as what they are not.
ScriptMulticastDelegate* BindAction(ScriptClass* actionClass, ScriptObject* target, const ScriptMethod* method)
{
    ScriptClass* types[kMaxArguments];
    // A plain TevloAction matches no generic definition and gives 0, so only a method without
    // parameters fits it.
    const int count = ArgumentsFrom(actionClass, g_ActionDefinitions, types);
    bool fits = method != nullptr && int(method->parameters.size()) == count;
    for (int i = 0; fits && i < count; ++i)
    {
        const ScriptType& p = method->parameters[size_t(i)];
        // Nothing is converted or boxed on the way to the listener, so value types must be
        // identical: an int argument fits neither a float nor an object parameter. A string
        // argument does fit an object parameter. By-reference parameters are refused.
        fits = !p.byRef && (types[i]->valueType ? p.klass == types[i] : ScriptClassIsSubclassOf(types[i], p.klass));
    }
    const bool isStatic = method != nullptr && (method->flags & kScriptMethodStatic) != 0;
    // A static method has no receiver to check. For an instance method the target is dereferenced
    // here, so it must not be null; InvokableCall::Construct checks that first.
    if (fits && !isStatic)
        fits = ScriptClassIsSubclassOf(target->klass, method->klass);
    if (!fits)
        RaiseArgument("Method arguments are incompatible.");
    ScriptMulticastDelegate* d = ScriptDelegateNew(actionClass, target, method);
    if (d == nullptr)
        RaiseArgument("Method arguments are incompatible.");
    return d;
}

// ---- Thunks of the generic forms' members whose types depend on the form

ScriptObject* ValueArgument(ScriptClass* type, void* arg)
{
    // For a value type the thunk argument is a pointer to the raw value, which is boxed; for a
    // reference type the argument is the object pointer itself, and null passes through.
    return type->valueType ? ScriptValueBox(type, ScriptNullCheck(arg)) : static_cast<ScriptObject*>(arg);
}

// TevloEvent<T0..>.Invoke(T0 ...): each value boxed into the argument array.
ScriptObject* EventInvokeThunk(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // The classes come from the class that declares the method and not from the object's class,
    // because a script class derived from the generic instance need not be an instance itself.
    const RtVector<ScriptClass*>& types = m->klass->genericArguments;
    ScriptObject* values[kMaxArguments] = {};
    const int count = int(types.size());
    for (int i = 0; i < count && i < kMaxArguments; ++i)
        values[i] = ValueArgument(types[size_t(i)], args[i]);
    // The local array lasts only for this call; InvokeWith copies the references into the event's
    // own array before a listener runs.
    ScriptNullCheck(static_cast<TevloEvent*>(static_cast<ScriptObject*>(self)))->InvokeWith(values, count);
    return nullptr;
}

// TevloEvent<T0..>.GetDelegate(TevloAction<T0..>) (static): the class of the
// method gives the argument types, since the action may be null.
ScriptObject* EventActionDelegateThunk(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    const RtVector<ScriptClass*>& types = m->klass->genericArguments;
    return NewInvokableCallForAction(GetInvokableCallClass(types.data(), int(types.size())), static_cast<ScriptMulticastDelegate*>(args[0]));
}

// TevloAction<T0..>.Invoke(T0 ...): the arguments go on as they came.
ScriptObject* ActionInvokeThunk(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // The arguments already have the form that InvokeCall builds for a delegate, a pointer to the
    // value for value types and the object for references, so boxing them here would be wrong.
    ScriptDelegateInvoke(ScriptNullCheck(static_cast<ScriptMulticastDelegate*>(static_cast<ScriptObject*>(self))), args);
    return nullptr;
}

// CachedInvokableCall<T>(target, theFunction, argument).
ScriptObject* CachedCallCtorThunk(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* call = ScriptNullCheck(static_cast<CachedInvokableCall*>(static_cast<ScriptObject*>(self)));
    call->m_Arg1 = NewObjectArray(1);
    call->Construct(static_cast<ScriptObject*>(args[0]), static_cast<MethodInfo*>(args[1]));
    // The value is stored last, so a null target or a method that does not fit raises in Construct
    // before anything is boxed.
    ScriptArraySetReference(ScriptNullCheck(call->m_Arg1), 0, ValueArgument(m->klass->genericArguments[0], args[2]));
    return nullptr;
}

// BaseInvokableCall.ThrowOnInvalidArg<T>(arg).
ScriptObject* ThrowOnInvalidArgThunk(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    // The expected type is the method's own generic argument, since the declaring class is not
    // generic.
    BaseInvokableCall::ThrowOnInvalidArg(static_cast<ScriptObject*>(args[0]), m->genericArguments[0]);
    return nullptr;
}

// ---- Classes of the generic forms

ScriptType TypeOfClass(ScriptClass* klass) { return klass->byValType; }

void AddMethod(ScriptClass* k, const char* name, uint32_t flags, std::initializer_list<ScriptType> parameters, const ScriptType& result,
    ScriptInvokeThunk thunk)
{
    ScriptClassAddMethod(k, name, flags, parameters.begin(), int(parameters.size()), result, thunk);
}

// Fits members whose native signature is the same in each form. Members that take the form's own
// argument types, such as the typed Invoke, need the hand-written thunks above.
template<auto F>
constexpr ScriptInvokeThunk Thunk()
{
    return &ScriptMethodTraits<F>::Invoke;
}

// The declared type differs by form, TevloAction for InvokableCall and TevloAction<int> for
// InvokableCall<int>, while the native field and its offset stay the same.
void AddDelegateField(ScriptClass* k, ScriptClass* actionClass)
{
    ScriptClassAddField(k, "Delegate", kScriptFieldPrivate, TypeOfClass(actionClass), ScriptMemberOffset(&InvokableCall::Delegate),
        int32_t(sizeof(ScriptMulticastDelegate*)), int32_t(alignof(ScriptMulticastDelegate*)), nullptr);
}

void AddObjectArrayField(ScriptClass* k, const char* name, int32_t offset, uint32_t flags)
{
    ScriptClassAddField(k, name, flags, ScriptMakeType<ScriptArrayOf<ScriptObject*>*>(), offset, int32_t(sizeof(ScriptArray*)),
        int32_t(alignof(ScriptArray*)), nullptr);
}

// TevloEvent`n: the argument array lives in the definition's layout.
void PopulateEvent(ScriptClass* instance)
{
    const RtVector<ScriptClass*>& types = instance->genericArguments;
    // The action class with the same arguments is made first because the signatures of
    // AddListener, RemoveListener and the static GetDelegate refer to it.
    ScriptClass* action = GetTevloActionClass(types.data(), int(types.size()));
    const ScriptType none = ScriptMakeType<void>();
    const ScriptType object = ScriptMakeType<ScriptObject*>();
    const ScriptType method = ScriptMakeType<MethodInfo*>();
    const ScriptType call = ScriptMakeType<BaseInvokableCall*>();
    AddObjectArrayField(instance, "m_InvokeArray", ScriptMemberOffset(&TevloEvent::m_InvokeArray), kScriptFieldPrivate | kScriptFieldNotSerialized);
    AddMethod(instance, ".ctor", kScriptMethodPublic, {}, none, Thunk<&TevloEvent::Construct>());
    AddMethod(instance, "AddListener", kScriptMethodPublic, {TypeOfClass(action)}, none, Thunk<&TevloEvent::AddAction>());
    AddMethod(instance, "RemoveListener", kScriptMethodPublic, {TypeOfClass(action)}, none, Thunk<&TevloEvent::RemoveAction>());
    // This method and the virtual GetDelegate below implement the two abstract methods of
    // TevloEventBase, which the native code calls through g_FindMethodImpl and g_GetDelegate.
    // Their names and parameters have to stay in step with those declarations.
    AddMethod(instance, "FindMethod_Impl", kScriptMethodFamily | kScriptMethodVirtual, {ScriptMakeType<ScriptString*>(), object}, method,
        Thunk<&TevloEventBase::FindEventMethod>());
    AddMethod(instance, "GetDelegate", kInternal | kScriptMethodVirtual, {object, method}, call, Thunk<&TevloEventBase::GetEventDelegate>());
    // Shares its name with the virtual method above and differs in its parameters: that one takes
    // a target and a method, this one takes an action and is static.
    AddMethod(instance, "GetDelegate", kScriptMethodPrivate | kScriptMethodStatic, {TypeOfClass(action)}, call, &EventActionDelegateThunk);
    ScriptType values[kMaxArguments];
    for (size_t i = 0; i < types.size() && i < size_t(kMaxArguments); ++i)
        values[i] = TypeOfClass(types[i]);
    // Calls the registration function directly because the number of parameters is known only at
    // run time, while AddMethod takes a fixed initializer list.
    ScriptClassAddMethod(instance, "Invoke", kScriptMethodPublic, values, int(types.size()), none, &EventInvokeThunk);
}

void PopulateAction(ScriptClass* instance)
{
    const RtVector<ScriptClass*>& types = instance->genericArguments;
    ScriptType values[kMaxArguments];
    for (size_t i = 0; i < types.size() && i < size_t(kMaxArguments); ++i)
        values[i] = TypeOfClass(types[i]);
    ScriptClassAddMethod(instance, "Invoke", kVirtual, values, int(types.size()), ScriptMakeType<void>(), &ActionInvokeThunk);
    // Has to follow the registration of Invoke, whose signature the asynchronous methods are made
    // from.
    ScriptDelegateAddAsyncMethodsFromInvoke(instance);
}

// Implements the abstract Invoke and Find of BaseInvokableCall. The same native functions serve
// one to four arguments, since InvokeCall reads the argument classes from the object's class.
void AddCallMembers(ScriptClass* instance)
{
    const ScriptType object = ScriptMakeType<ScriptObject*>();
    const ScriptType method = ScriptMakeType<MethodInfo*>();
    AddMethod(instance, "Invoke", kVirtual, {TypeOfClass(ObjectArrayClass())}, ScriptMakeType<void>(), Thunk<&InvokableCall::InvokeCall>());
    AddMethod(instance, "Find", kVirtual, {object, method}, ScriptMakeType<bool>(), Thunk<&InvokableCall::FindCall>());
}

void PopulateCall(ScriptClass* instance)
{
    const RtVector<ScriptClass*>& types = instance->genericArguments;
    ScriptClass* action = GetTevloActionClass(types.data(), int(types.size()));
    AddDelegateField(instance, action);
    const ScriptType none = ScriptMakeType<void>();
    AddMethod(instance, ".ctor", kScriptMethodPublic, {ScriptMakeType<ScriptObject*>(), ScriptMakeType<MethodInfo*>()}, none,
        Thunk<&InvokableCall::Construct>());
    AddMethod(instance, ".ctor", kScriptMethodPublic, {TypeOfClass(action)}, none, Thunk<&InvokableCall::ConstructWithAction>());
    AddCallMembers(instance);
}

// CachedInvokableCall`1 derives from InvokableCall`1 of the same argument.
void PopulateCachedCall(ScriptClass* instance)
{
    ScriptClass* argument = instance->genericArguments[0];
    // The definition is registered with BaseInvokableCall as its parent, because the real parent
    // is known only with the argument: CachedInvokableCall<int> goes under InvokableCall<int>.
    // Without this step ArgumentsFrom would find no call form for a cached call, give 0, and
    // InvokeCall would run the delegate without its argument.
    if (ScriptClass* parent = GetInvokableCallClass(&argument, 1))
        instance->parent = parent;
    AddObjectArrayField(instance, "m_Arg1", ScriptMemberOffset(&CachedInvokableCall::m_Arg1), kScriptFieldPrivate);
    AddMethod(instance, ".ctor", kScriptMethodPublic,
        {ScriptMakeType<TevloEngine::Object*>(), ScriptMakeType<MethodInfo*>(), TypeOfClass(argument)}, ScriptMakeType<void>(),
        &CachedCallCtorThunk);
    // Registers the same native function as the parent, which tells a cached call from a plain one
    // by itself. Find is not added, as the parent instance already has it.
    AddMethod(instance, "Invoke", kVirtual, {TypeOfClass(ObjectArrayClass())}, ScriptMakeType<void>(), Thunk<&InvokableCall::InvokeCall>());
}

// A cached call made the way its constructor makes it.
CachedInvokableCall* NewCachedCall(ScriptClass* argumentClass, ScriptObject* target, MethodInfo* method, ScriptObject* value)
{
    // The value must already be a reference: callers box numbers and booleans first, and null is
    // accepted. As in the constructor thunk, Construct runs before the value is stored, so a bad
    // target or method raises first.
    auto* call = static_cast<CachedInvokableCall*>(ScriptObjectNew(ScriptNullCheck(GetCachedInvokableCallClass(argumentClass))));
    ScriptNullCheck(call)->m_Arg1 = NewObjectArray(1);
    call->Construct(target, method);
    ScriptArraySetReference(ScriptNullCheck(call->m_Arg1), 0, value);
    return call;
}
} // namespace

ScriptClass* GetTevloEventClass(ScriptClass* const* arguments, int count) { return Instance(g_EventDefinitions, arguments, count); }
ScriptClass* GetTevloActionClass(ScriptClass* const* arguments, int count)
{
    if (count == 0)
        return g_ActionClass;
    return Instance(g_ActionDefinitions, arguments, count);
}
ScriptClass* GetInvokableCallClass(ScriptClass* const* arguments, int count)
{
    if (count == 0)
        return g_CallClass;
    return Instance(g_CallDefinitions, arguments, count);
}
ScriptClass* GetCachedInvokableCallClass(ScriptClass* argument)
{
    return argument != nullptr ? ScriptClassMakeGenericInstance(g_CachedCallDefinition, &argument, 1) : nullptr;
}

// ---- Callables

void TevloAction::Invoke() { ScriptDelegateInvoke(this, nullptr); }

// Only checks its arguments and stores nothing; the derived call keeps the target and the method
// inside its delegate.
void BaseInvokableCall::ConstructWithTarget(ScriptObject* target, MethodInfo* function)
{
    if (target == nullptr)
        RaiseArgumentNull("target");
    if (function == nullptr)
        RaiseArgumentNull("function");
}

void BaseInvokableCall::Invoke(ObjectArray* args)
{
    void* arguments[] = {args};
    CallVirtual(this, g_BaseInvoke, arguments);
}

bool BaseInvokableCall::Find(ScriptObject* targetObj, MethodInfo* method)
{
    void* arguments[] = {targetObj, method};
    ScriptObject* found = CallVirtual(this, g_BaseFind, arguments);
    // The thunk returns its result as an object, so the boolean has to be taken out of its box.
    return *static_cast<bool*>(ScriptObjectUnbox(ScriptNullCheck(found)));
}

// A delegate over a static method may run without a target; otherwise the target must be set. When
// no method can be read from the delegate, the target alone decides.
bool BaseInvokableCall::AllowInvoke(ScriptDelegate* d)
{
    const ScriptMethod* m = ScriptDelegateGetMethod(ScriptNullCheck(d));
    return (m != nullptr && (m->flags & kScriptMethodStatic) != 0) || d->_target != nullptr;
}

void BaseInvokableCall::ThrowOnInvalidArg(ScriptObject* arg, ScriptClass* type)
{
    // Null is accepted here whatever the type. For a value type InvokeCall handles it later, with
    // a null check before unboxing.
    if (arg == nullptr || ScriptClassIsSubclassOf(arg->klass, type))
        return;
    RaiseArgument("Passed argument 'args[0]' is of the wrong type. Type:" + std::string(arg->klass->fullName.c_str()) +
        " Expected:" + type->fullName.c_str());
}

void InvokableCall::Construct(ScriptObject* target, MethodInfo* theFunction)
{
    ConstructWithTarget(target, theFunction);
    ScriptClass* arguments[kMaxArguments];
    // The object's own class determines the delegate class. A CachedInvokableCall<int> reaches
    // InvokableCall<int> through its parent, gives one argument, int, and so binds a
    // TevloAction<int>.
    const int count = ArgumentsFrom(klass, g_CallDefinitions, arguments);
    ScriptClass* actionClass = GetTevloActionClass(arguments, count);
    // Combining with an empty Delegate gives just the new one, which is the case for a newly made
    // call.
    Delegate = ScriptDelegateCombine(Delegate, BindAction(ScriptNullCheck(actionClass), target, ScriptMethodInfoGetMethod(theFunction)));
}

void InvokableCall::ConstructWithAction(ScriptMulticastDelegate* action)
{
    ScriptClass* arguments[kMaxArguments];
    const int count = ArgumentsFrom(klass, g_CallDefinitions, arguments);
    // The class must be exactly the action of this form, since InvokeCall lays out the values by
    // the form's argument classes and a delegate with other parameters would misread them. A null
    // action passes and adds nothing.
    if (action != nullptr && action->klass != GetTevloActionClass(arguments, count))
        RaiseArgument("Delegates must be of the same type.");
    Delegate = ScriptDelegateCombine(Delegate, action);
}

void InvokableCall::InvokeCall(ObjectArray* args)
{
    ScriptClass* types[kMaxArguments];
    const int count = ArgumentsFrom(klass, g_CallDefinitions, types);
    // A cached call replaces the caller's arguments with its stored one. If a TevloEvent<float> is
    // invoked with 1.5 and the record holds the int 5, the listener gets 5. The guard matters
    // because ordinary classes have a null genericDefinitionClass, which would match a definition
    // that is not registered yet.
    if (g_CachedCallDefinition != nullptr)
        for (const ScriptClass* c = klass; c != nullptr; c = c->parent)
            if (c->genericDefinitionClass == g_CachedCallDefinition)
            {
                args = static_cast<CachedInvokableCall*>(this)->m_Arg1;
                break;
            }
    // The call without arguments ignores `args` altogether, neither checking its length nor
    // requiring it. That is how a listener in Void mode can hang on an event that does pass
    // arguments.
    if (count == 0)
    {
        if (AllowInvoke(Delegate))
            ScriptDelegateInvoke(Delegate, nullptr);
        return;
    }
    ScriptNullCheck(args);
    // The length must match exactly, neither more nor less: a call of two arguments given an array
    // of one raises here, before an element is read.
    if (ScriptArrayLength(args) != uintptr_t(count))
        RaiseArgument("Passed argument 'args' is invalid size. Expected size is " + std::to_string(count));
    ScriptObject** elements = reinterpret_cast<ScriptObject**>(ScriptArrayData(args));
    // Each element is checked before any is unboxed, because unboxing reads the raw bytes as the
    // expected type. The check also comes before AllowInvoke, so a wrong argument raises even when
    // the delegate would not be run.
    for (int i = 0; i < count; ++i)
        ThrowOnInvalidArg(elements[i], types[i]);
    if (!AllowInvoke(Delegate))
        return;
    void* values[kMaxArguments];
    // Builds the form a delegate expects: a pointer into the box for a value type, the object
    // pointer for a reference. A null reference goes through to the listener, while a null for a
    // value type is stopped by the check.
    for (int i = 0; i < count; ++i)
        values[i] = types[i]->valueType ? ScriptObjectUnbox(ScriptNullCheck(elements[i])) : static_cast<void*>(elements[i]);
    ScriptDelegateInvoke(Delegate, values);
}

bool InvokableCall::FindCall(ScriptObject* targetObj, MethodInfo* method)
{
    // Both target and method must agree. The underlying runtime methods are compared, so the
    // result does not depend on which MethodInfo object the caller holds.
    return Delegate != nullptr && Delegate->_target == targetObj && ScriptDelegateGetMethod(Delegate) == ScriptMethodInfoGetMethod(method);
}

BaseInvokableCall* NewInvokableCall(ScriptClass* callClass, ScriptObject* target, MethodInfo* method)
{
    if (target == nullptr)
        RaiseArgumentNull("target");
    if (method == nullptr)
        RaiseArgumentNull("function");
    // The class chosen by the caller settles the form: Construct reads it back from the new object
    // to find the action class.
    auto* call = static_cast<InvokableCall*>(ScriptObjectNew(ScriptNullCheck(callClass)));
    ScriptNullCheck(call)->Construct(target, method);
    return call;
}

BaseInvokableCall* NewInvokableCallForAction(ScriptClass* callClass, ScriptMulticastDelegate* action)
{
    auto* call = static_cast<InvokableCall*>(ScriptObjectNew(ScriptNullCheck(callClass)));
    ScriptNullCheck(call)->ConstructWithAction(action);
    return call;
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

void InvokableCallList::RemoveListener(ScriptObject* targetObj, MethodInfo* method)
{
    // Every matching call is left out, not just the first: with A, B, A in the list, removing A
    // leaves B. Building a new list leaves an invocation in progress alone, since that runs from
    // m_ExecutingCalls.
    CallList* kept = NewCallList();
    for (int32_t i = 0; i < m_RuntimeCalls->_size; ++i)
        if (!At(m_RuntimeCalls, i)->Find(targetObj, method))
            Append(kept, At(m_RuntimeCalls, i));
    m_RuntimeCalls = kept;
}

void InvokableCallList::ClearPersistent() { Clear(m_PersistentCalls); }

void InvokableCallList::Invoke(ObjectArray* parameters)
{
    // One executing list for every pass: a listener that invokes the event
    // again appends to it and runs it from the start, and the nested pass
    // empties it, which ends the outer pass after that listener. A listener
    // that throws ends its pass with the list emptied, so nothing of it runs
    // again at the next invocation.
    struct Pass
    {
        CallList* list;
        ~Pass() { Clear(list); }
    } pass{m_ExecutingCalls};
    // Stored listeners run before runtime ones, each group in its own order. Both are copied
    // before the first call, so a listener added or removed during the pass counts from the next
    // invocation on.
    for (int32_t i = 0; i < m_PersistentCalls->_size; ++i)
        Append(m_ExecutingCalls, At(m_PersistentCalls, i));
    for (int32_t i = 0; i < m_RuntimeCalls->_size; ++i)
        Append(m_ExecutingCalls, At(m_RuntimeCalls, i));
    // _size has to be read again at each step. After a nested pass has emptied the list it is 0,
    // so the loop ends at i = 1; with a count saved beforehand it would go on to slots that are
    // now null.
    for (int32_t i = 0; i < m_ExecutingCalls->_size; ++i)
        At(m_ExecutingCalls, i)->Invoke(parameters);
}

// ---- Stored listeners

void PersistentCall::Construct()
{
    // The argument record is needed even in the default mode, which takes no stored value, because
    // FindMethod checks it in each mode.
    m_Arguments = static_cast<ArgumentCache*>(ScriptObjectNew(ScriptClassSlot<ArgumentCache>::klass));
    m_Mode = PersistentListenerMode::EventDefined;
    m_CallState = TevloEventCallState::RuntimeOnly;
}

// A record whose target is missing or destroyed, or that names no method, is passed over by
// Initialize without an error.
bool PersistentCall::IsValid() { return Alive(m_Target) && !IsNullOrEmpty(m_MethodName); }

BaseInvokableCall* PersistentCall::GetRuntimeCall(TevloEventBase* theEvent)
{
    // Only Off is singled out here; EditorAndRuntime and RuntimeOnly are treated alike.
    if (m_CallState == TevloEventCallState::Off || theEvent == nullptr)
        return nullptr;
    // The lookup uses the record's mode, so the method found takes the kind of argument the call
    // below will pass. If the target's class has no such method, the listener is left out and
    // nothing is raised.
    MethodInfo* method = theEvent->FindMethod(this);
    if (method == nullptr)
        return nullptr;
    ScriptClass* corlibType = nullptr;
    // The first switch finishes the modes that need no boxed value and picks the argument class
    // for the others. Int, Float, String and Bool are the only modes that get past it.
    switch (m_Mode)
    {
    case PersistentListenerMode::EventDefined:
        return theEvent->GetDelegate(m_Target, method);
    case PersistentListenerMode::Void:
        return NewInvokableCall(g_CallClass, m_Target, method);
    case PersistentListenerMode::Object:
        return GetObjectCall(m_Target, method, m_Arguments);
    case PersistentListenerMode::Int: corlibType = Corlib().int32Class; break;
    case PersistentListenerMode::Float: corlibType = Corlib().singleClass; break;
    case PersistentListenerMode::String: corlibType = Corlib().stringClass; break;
    case PersistentListenerMode::Bool: corlibType = Corlib().booleanClass; break;
    default: return nullptr;
    }
    ScriptNullCheck(m_Arguments);
    ScriptObject* value = nullptr;
    // Given the modes that reach this point, the default case is String, whose value is already a
    // reference and needs no box.
    switch (m_Mode)
    {
    case PersistentListenerMode::Int: value = ScriptValueBox(corlibType, &m_Arguments->m_IntArgument); break;
    case PersistentListenerMode::Float: value = ScriptValueBox(corlibType, &m_Arguments->m_FloatArgument); break;
    case PersistentListenerMode::Bool: value = ScriptValueBox(corlibType, &m_Arguments->m_BoolArgument); break;
    default: value = m_Arguments->m_StringArgument; break;
    }
    return NewCachedCall(corlibType, m_Target, method, value);
}

BaseInvokableCall* PersistentCall::GetObjectCall(TevloEngine::Object* target, MethodInfo* method, ArgumentCache* arguments)
{
    // Must come before the stored object is read, because it also checks that the argument record
    // exists.
    ScriptClass* type = ObjectArgumentType(arguments);
    TevloEngine::Object* value = arguments->m_ObjectArgument;
    // A live object that is not of the declared class is replaced by null. Passed on as it is, it
    // would make ThrowOnInvalidArg raise at each invocation; with null the listener still runs.
    if (Alive(value) && !ScriptClassIsSubclassOf(value->klass, type))
        value = nullptr;
    return NewCachedCall(type, target, method, value);
}

void PersistentCallGroup::Construct()
{
    m_Calls = static_cast<ScriptListOf<PersistentCall*>*>(
        ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<PersistentCall>::klass)));
}

void PersistentCallGroup::Initialize(InvokableCallList* invokableList, TevloEventBase* tevloEventBase)
{
    // An event can hold a group without a list, when the group was not made through its
    // constructor; it then has no stored listeners.
    if (m_Calls == nullptr)
        return;
    for (int32_t i = 0; i < m_Calls->_size; ++i)
    {
        PersistentCall* call = m_Calls->Items()->Data()[i];
        if (call == nullptr || !call->IsValid())
            continue;
        // A null result means the record is switched off, has an unknown mode or names a method
        // that was not found. The remaining calls keep the order of the records, which is the
        // order they run in.
        if (BaseInvokableCall* runtimeCall = call->GetRuntimeCall(tevloEventBase))
            ScriptNullCheck(invokableList)->AddPersistentInvokableCall(runtimeCall);
    }
}

// ---- Events

void TevloEventBase::Construct()
{
    // Starts dirty so that the first invocation builds the stored listeners, even for an event
    // that was not read from data.
    m_CallsDirty = true;
    m_Calls = static_cast<InvokableCallList*>(ScriptObjectNew(ScriptClassSlot<InvokableCallList>::klass));
    ScriptNullCheck(m_Calls)->Construct();
    m_PersistentCalls = static_cast<PersistentCallGroup*>(ScriptObjectNew(ScriptClassSlot<PersistentCallGroup>::klass));
    ScriptNullCheck(m_PersistentCalls)->Construct();
    m_TypeName = ScriptStringNew(ScriptClassGetAssemblyQualifiedName(klass).c_str());
}

ScriptString* TevloEventBase::ToString()
{
    // The default object text is the full type name.
    const std::string name = ScriptTypeGetName(klass->byValType).c_str();
    // The text is the type name twice with a space between, since the object's default text and
    // its type name are the same string.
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
    // Comes after the call list is ensured, because it clears through that list. The methods
    // themselves are looked up at the next Invoke, not here.
    DirtyPersistentCalls();
    // Overwrites whatever name was read from the data with that of the object's actual class.
    m_TypeName = ScriptStringNew(ScriptClassGetAssemblyQualifiedName(klass).c_str());
}

void TevloEventBase::DirtyPersistentCalls()
{
    // Clearing and marking belong together. Initialize only appends, so a rebuild without the
    // clear would run each stored listener twice.
    ScriptNullCheck(m_Calls)->ClearPersistent();
    m_CallsDirty = true;
}

void TevloEventBase::RebuildPersistentCallsIfNeeded()
{
    if (!m_CallsDirty)
        return;
    // An event without a group of stored listeners has nothing to build, but the flag is still
    // lowered below so that later invocations skip this step.
    if (m_PersistentCalls != nullptr)
        m_PersistentCalls->Initialize(m_Calls, this);
    m_CallsDirty = false;
}

void TevloEventBase::AddCall(BaseInvokableCall* call) { ScriptNullCheck(m_Calls)->AddListener(call); }
void TevloEventBase::RemoveListener(ScriptObject* targetObj, MethodInfo* method) { ScriptNullCheck(m_Calls)->RemoveListener(targetObj, method); }

void TevloEventBase::Invoke(ObjectArray* parameters)
{
    // Has to come first: the list's Invoke copies m_PersistentCalls as it stands and knows nothing
    // of the dirty flag.
    RebuildPersistentCallsIfNeeded();
    ScriptNullCheck(m_Calls)->Invoke(parameters);
}

MethodInfo* TevloEventBase::FindMethod(PersistentCall* call)
{
    ScriptNullCheck(call);
    // This class matters in Object mode only; FindMethodForMode ignores it in the other modes.
    ScriptClass* argumentType = EngineObjectClass();
    if (call->m_Mode == PersistentListenerMode::Object)
    {
        argumentType = ObjectArgumentType(call->m_Arguments);
    }
    else
        ScriptNullCheck(call->m_Arguments);
    return FindMethodForMode(call->m_MethodName, call->m_Target, call->m_Mode, TypeObject(argumentType));
}

MethodInfo* TevloEventBase::FindMethodForMode(ScriptString* name, ScriptObject* listener, PersistentListenerMode mode,
    ScriptTypeObject* argumentType)
{
    ScriptClass* type = nullptr;
    switch (mode)
    {
    case PersistentListenerMode::EventDefined: return FindMethod_Impl(name, listener);
    // Asks for a method without parameters; the class array may be null because a count of 0 means
    // it is not read.
    case PersistentListenerMode::Void: return GetValidMethodInfoForClasses(listener, name, nullptr, 0);
    case PersistentListenerMode::Object:
        type = argumentType != nullptr ? ScriptTypeObjectGetClass(argumentType) : EngineObjectClass();
        break;
    case PersistentListenerMode::Int: type = Corlib().int32Class; break;
    case PersistentListenerMode::Float: type = Corlib().singleClass; break;
    case PersistentListenerMode::String: type = Corlib().stringClass; break;
    case PersistentListenerMode::Bool: type = Corlib().booleanClass; break;
    default: return nullptr;
    }
    // The address of the single class serves as an array of one element.
    return GetValidMethodInfoForClasses(listener, name, &type, 1);
}

MethodInfo* TevloEventBase::FindMethod_Impl(ScriptString* name, ScriptObject* targetObj)
{
    // The order, name and then target, must match the parameters declared for the abstract
    // FindMethod_Impl, since the thunk reads them by position. GetDelegate below passes the target
    // and then the method in the same way.
    void* arguments[] = {name, targetObj};
    return static_cast<MethodInfo*>(CallVirtual(this, g_FindMethodImpl, arguments));
}

BaseInvokableCall* TevloEventBase::GetDelegate(ScriptObject* target, MethodInfo* theFunction)
{
    void* arguments[] = {target, theFunction};
    return static_cast<BaseInvokableCall*>(CallVirtual(this, g_GetDelegate, arguments));
}

MethodInfo* TevloEventBase::FindEventMethod(ScriptString* name, ScriptObject* targetObj)
{
    ScriptClass* types[kMaxArguments];
    // Serves the plain event too: it matches no generic definition, so the count is 0 and a method
    // without parameters is looked for.
    const int count = ArgumentsFrom(klass, g_EventDefinitions, types);
    return GetValidMethodInfoForClasses(targetObj, name, types, count);
}

BaseInvokableCall* TevloEventBase::GetEventDelegate(ScriptObject* target, MethodInfo* theFunction)
{
    ScriptClass* types[kMaxArguments];
    const int count = ArgumentsFrom(klass, g_EventDefinitions, types);
    // A count of 0 gives the plain InvokableCall; a TevloEvent<int> gives InvokableCall<int>,
    // whose constructor binds the method to a TevloAction<int>.
    return NewInvokableCall(GetInvokableCallClass(types, count), target, theFunction);
}

MethodInfo* TevloEventBase::GetValidMethodInfo(ScriptObject* obj, ScriptString* functionName, ScriptArrayOf<ScriptTypeObject*>* argumentTypes)
{
    const uintptr_t count = ScriptArrayLength(ScriptNullCheck(argumentTypes));
    // More types than an event can pass simply find nothing. The test also has to precede the
    // loop, which writes into an array of kMaxArguments entries.
    if (count > uintptr_t(kMaxArguments))
        return nullptr;
    ScriptClass* types[kMaxArguments] = {};
    for (uintptr_t i = 0; i < count; ++i)
        if ((types[i] = ScriptTypeObjectGetClass(argumentTypes->Data()[i])) == nullptr)
            RaiseArgumentNull("types");
    return GetValidMethodInfoForClasses(obj, functionName, types, int(count));
}

MethodInfo* TevloEventBase::GetValidMethodInfoForClasses(ScriptObject* obj, ScriptString* functionName, ScriptClass* const* argumentTypes,
    int count)
{
    const std::string name = Utf8(ScriptNullCheck(functionName));
    // Static methods are not asked for, while private ones are, so a listener may be a private
    // instance method of the target.
    constexpr uint32_t kFlags = kScriptBindingInstance | kScriptBindingPublic | kScriptBindingNonPublic;
    // Searches from the object's class upwards, so a match in a derived class is taken before one
    // in its base.
    for (ScriptClass* type = ScriptNullCheck(obj)->klass; type != nullptr && type != Corlib().objectClass; type = type->parent)
    {
        const ScriptMethod* m = ScriptClassFindMethodByTypes(type, name.c_str(), argumentTypes, count, kFlags);
        // The root type's own methods are never candidates.
        if (m == nullptr || m->klass == Corlib().objectClass)
            continue;
        bool match = true;
        // A parameter and its argument class must both be primitive or both not. An int argument
        // is not matched to an object parameter, which BindAction would refuse later anyway; the
        // search then goes on in the base class.
        for (int i = 0; i < count && match; ++i)
            match = ScriptClassIsPrimitive(m->parameters[size_t(i)].klass) == ScriptClassIsPrimitive(argumentTypes[i]);
        if (match)
            return ScriptMethodGetInfoObject(m);
    }
    return nullptr;
}

void TevloEvent::Construct()
{
    ScriptClass* types[kMaxArguments];
    const int count = ArgumentsFrom(klass, g_EventDefinitions, types);
    // Sized once by the event's own argument count, so that InvokeWith can fill the same array at
    // each invocation.
    m_InvokeArray = NewObjectArray(count);
    TevloEventBase::Construct();
}

void TevloEvent::AddAction(ScriptMulticastDelegate* call)
{
    ScriptClass* types[kMaxArguments];
    const int count = ArgumentsFrom(klass, g_EventDefinitions, types);
    // The form of the call follows the event's argument count. An action of another class raises
    // in ConstructWithAction, before anything is added to the list.
    AddCall(NewInvokableCallForAction(GetInvokableCallClass(types, count), call));
}

void TevloEvent::RemoveAction(ScriptMulticastDelegate* call)
{
    ScriptNullCheck(call);
    // Removal goes by target and method, so a new delegate over the same pair removes an earlier
    // listener. The base name is spelled out because TevloEvent's own RemoveListener hides it.
    TevloEventBase::RemoveListener(ScriptDelegateGetTarget(call), ScriptMethodGetInfoObject(ScriptDelegateGetMethod(call)));
}

void TevloEvent::Invoke0() { InvokeWith(nullptr, 0); }

void TevloEvent::InvokeWith(ScriptObject* const* arguments, int count)
{
    ScriptClass* types[kMaxArguments];
    // Checked before `arguments` is read. Calling Invoke0 on an event of one argument, for
    // instance, compares 0 with 1 and raises.
    if (count != ArgumentsFrom(klass, g_EventDefinitions, types))
        RaiseArgument("The event takes another number of arguments.");
    // An event read from scene data was made without its constructor.
    if (m_InvokeArray == nullptr || ScriptArrayLength(m_InvokeArray) != uintptr_t(count))
        m_InvokeArray = NewObjectArray(count);
    // A listener that invokes the same event again overwrites these values. The outer pass ends
    // after that listener, as InvokableCallList::Invoke arranges, so no later listener of it
    // receives the replaced values.
    for (int i = 0; i < count; ++i)
        ScriptArraySetReference(ScriptNullCheck(m_InvokeArray), uintptr_t(i), arguments[i]);
    TevloEventBase::Invoke(m_InvokeArray);
}

TevloEventBase* NewTevloEvent(ScriptClass* eventClass)
{
    // The cast holds for the plain event, its generic forms and classes derived from them, as they
    // share TevloEvent's layout; the class passed in must be one of these.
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
    constexpr uint32_t kTransient = kScriptFieldPrivate | kScriptFieldNotSerialized;
    using Mode = PersistentListenerMode;
    // Both enumerations come first because the fields and methods of PersistentCall use them as
    // types.
    ScriptRegisterEnum<Mode>(image, kNs, "PersistentListenerMode",
        {{"EventDefined", Mode::EventDefined}, {"Void", Mode::Void}, {"Object", Mode::Object}, {"Int", Mode::Int}, {"Float", Mode::Float},
            {"String", Mode::String}, {"Bool", Mode::Bool}});
    using State = TevloEventCallState;
    ScriptRegisterEnum<State>(image, kNs, "TevloEventCallState",
        {{"Off", State::Off}, {"EditorAndRuntime", State::EditorAndRuntime}, {"RuntimeOnly", State::RuntimeOnly}});

    // A former name is another key under which older data may hold the field, so dropping one of
    // these records would lose values saved under that name.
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
    // Follows ArgumentCache, which is the type of one of its fields, and precedes
    // PersistentCallGroup, which holds a list of it.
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
        .Method<&PersistentCall::IsValid>("IsValid")
        .Method<&PersistentCall::GetRuntimeCall>("GetRuntimeCall")
        .Method<&PersistentCall::GetObjectCall>("GetObjectCall", kScriptMethodPrivate);
    ScriptClassBuilder<PersistentCallGroup>(image, kNs, "PersistentCallGroup", corlib.objectClass, kSerializable)
        .Field("m_Calls", &PersistentCallGroup::m_Calls, kPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("m_Listeners"))
        .Method<&PersistentCallGroup::Construct>(".ctor")
        .Method<&PersistentCallGroup::Initialize>("Initialize");

    ScriptClass* multicast = corlib.multicastDelegateClass;
    g_ActionClass = ScriptClassBuilder<TevloAction>(image, kNs, "TevloAction", multicast, kScriptClassPublic | kScriptClassSealed)
                        .Method<&TevloAction::Invoke>("Invoke", kVirtual);
    // Needs the Invoke registered just above, as PopulateAction does for the generic actions.
    ScriptDelegateAddAsyncMethodsFromInvoke(g_ActionClass);
    constexpr uint32_t kProtected = kScriptMethodFamily;
    ScriptClass* base = ScriptClassBuilder<BaseInvokableCall>(image, kNs, "BaseInvokableCall", corlib.objectClass,
        kScriptClassPublic | kScriptClassAbstract)
                            .Method<&BaseInvokableCall::Construct>(".ctor", kProtected)
                            .Method<&BaseInvokableCall::ConstructWithTarget>(".ctor", kProtected)
                            .AbstractMethod<void, ScriptArrayOf<ScriptObject*>*>("Invoke")
                            .AbstractMethod<bool, ScriptObject*, MethodInfo*>("Find")
                            .Method<&BaseInvokableCall::AllowInvoke>("AllowInvoke", kProtected)
                            .GenericMethod("ThrowOnInvalidArg", kProtected | kScriptMethodStatic, 1, {ScriptMakeType<ScriptObject*>()},
                                ScriptMakeType<void>(), &ThrowOnInvalidArgThunk);
    // Searched in this class only, to get the abstract declaration itself; CallVirtual then picks
    // the implementation by the object's class. Both lookups are needed before a call can be
    // invoked or compared.
    g_BaseInvoke = ScriptClassFindMethod(base, "Invoke", 1, kScriptFindThisClassOnly);
    g_BaseFind = ScriptClassFindMethod(base, "Find", 2, kScriptFindThisClassOnly);
    g_CallClass = ScriptClassBuilder<InvokableCall>(image, kNs, "InvokableCall", base)
                      .Method<&InvokableCall::Construct>(".ctor")
                      .Method<&InvokableCall::InvokeCall>("Invoke", kVirtual)
                      .Method<&InvokableCall::FindCall>("Find", kVirtual);
    // The action class has to exist by now, since it is the declared type of the field.
    AddDelegateField(g_CallClass, g_ActionClass);
    // The number after the backtick is the count of generic parameters. Each table must run from 1
    // upwards, because position n is stored as the definition with n + 1 arguments.
    static const char* const kActionNames[] = {"TevloAction`1", "TevloAction`2", "TevloAction`3", "TevloAction`4"};
    static const char* const kCallNames[] = {"InvokableCall`1", "InvokableCall`2", "InvokableCall`3", "InvokableCall`4"};
    static const char* const kEventNames[] = {"TevloEvent`1", "TevloEvent`2", "TevloEvent`3", "TevloEvent`4"};
    // Makes an open generic class. Its size is that of the native struct, shared by its instances,
    // and `populate` adds the members that depend on the arguments to an instance.
    auto definition = [&](const char* name, ScriptClass* parent, size_t size, uint32_t flags, void (*populate)(ScriptClass*)) {
        ScriptClass* k = ScriptClassCreate(image, kNs, name, parent, flags, kScriptTypeClass, int32_t(size), false, 0,
            int32_t(alignof(void*)));
        k->genericDefinition = true;
        k->genericPopulate = populate;
        return k;
    };
    for (int n = 0; n < kMaxArguments; ++n)
    {
        g_ActionDefinitions[n] =
            definition(kActionNames[n], multicast, sizeof(ScriptMulticastDelegate), kScriptClassPublic | kScriptClassSealed, &PopulateAction);
        g_CallDefinitions[n] = definition(kCallNames[n], base, sizeof(InvokableCall), kScriptClassPublic, &PopulateCall);
    }
    // BaseInvokableCall is only a provisional parent; PopulateCachedCall puts InvokableCall`1 of
    // the same argument in its place for each instance.
    g_CachedCallDefinition = definition("CachedInvokableCall`1", base, sizeof(CachedInvokableCall), kScriptClassPublic, &PopulateCachedCall);
    ScriptClassBuilder<InvokableCallList>(image, kNs, "InvokableCallList", corlib.objectClass)
        .Field("m_PersistentCalls", &InvokableCallList::m_PersistentCalls, kPrivate)
        .Field("m_RuntimeCalls", &InvokableCallList::m_RuntimeCalls, kPrivate)
        .Field("m_ExecutingCalls", &InvokableCallList::m_ExecutingCalls, kPrivate)
        .Method<&InvokableCallList::Construct>(".ctor")
        .Method<&InvokableCallList::AddPersistentInvokableCall>("AddPersistentInvokableCall")
        .Method<&InvokableCallList::AddListener>("AddListener")
        .Method<&InvokableCallList::RemoveListener>("RemoveListener")
        .Method<&InvokableCallList::ClearPersistent>("ClearPersistent")
        .Method<&InvokableCallList::Invoke>("Invoke");

    // What is saved with an event is its stored listeners and its type name. The call list and the
    // dirty flag are marked as not serialized, since OnAfterDeserialize and the rebuild restore
    // them.
    ScriptClass* eventBase = ScriptClassBuilder<TevloEventBase>(image, kNs, "TevloEventBase", corlib.objectClass,
        kSerializable | kScriptClassAbstract)
                                 .Field("m_Calls", &TevloEventBase::m_Calls, kTransient)
                                 .Field("m_PersistentCalls", &TevloEventBase::m_PersistentCalls, kPrivate)
                                 .FieldRecord(SerializeFieldRecord())
                                 .FieldRecord(FormerlySerializedAsRecord("m_PersistentListeners"))
                                 .Field("m_TypeName", &TevloEventBase::m_TypeName, kPrivate)
                                 .FieldRecord(SerializeFieldRecord())
                                 .Field("m_CallsDirty", &TevloEventBase::m_CallsDirty, kTransient)
                                 .Method<&TevloEventBase::Construct>(".ctor", kProtected)
                                 .Method<&TevloEventBase::ToString>("ToString", kVirtual)
                                 .Method<&TevloEventBase::OnBeforeSerialize>("OnBeforeSerialize", kVirtual)
                                 .Method<&TevloEventBase::OnAfterDeserialize>("OnAfterDeserialize", kVirtual)
                                 .AbstractMethod<MethodInfo*, ScriptString*, ScriptObject*>("FindMethod_Impl", kProtected)
                                 .AbstractMethod<BaseInvokableCall*, ScriptObject*, MethodInfo*>("GetDelegate", kInternal)
                                 .Method<&TevloEventBase::DirtyPersistentCalls>("DirtyPersistentCalls", kScriptMethodPrivate)
                                 .Method<&TevloEventBase::RebuildPersistentCallsIfNeeded>("RebuildPersistentCallsIfNeeded",
                                     kScriptMethodPrivate)
                                 .Method<&TevloEventBase::AddCall>("AddCall", kInternal)
                                 .Method<&TevloEventBase::RemoveListener>("RemoveListener", kProtected)
                                 .Method<&TevloEventBase::Invoke>("Invoke", kProtected)
                                 .Method<&TevloEventBase::FindMethod>("FindMethod", kInternal)
                                 .Method<&TevloEventBase::FindMethodForMode>("FindMethod", kInternal)
                                 .Method<&TevloEventBase::GetValidMethodInfo>("GetValidMethodInfo")
                                 .Interface(ScriptClassSlot<ISerializationCallbackReceiver>::klass);
    // As with the call methods, these are the abstract declarations from which CallVirtual starts;
    // the event's class supplies the body.
    g_FindMethodImpl = ScriptClassFindMethod(eventBase, "FindMethod_Impl", 2, kScriptFindThisClassOnly);
    g_GetDelegate = ScriptClassFindMethod(eventBase, "GetDelegate", 2, kScriptFindThisClassOnly);
    // The plain event registers the same native FindEventMethod and GetEventDelegate as the
    // generic forms; for its class they work with an argument count of 0.
    ScriptClassBuilder<TevloEvent>(image, kNs, "TevloEvent", eventBase, kSerializable)
        .Field("m_InvokeArray", &TevloEvent::m_InvokeArray, kTransient)
        .Method<&TevloEvent::Construct>(".ctor")
        .Method<&TevloEvent::AddListener>("AddListener")
        .Method<&TevloEvent::RemoveListener>("RemoveListener")
        .Method<&TevloEventBase::FindEventMethod>("FindMethod_Impl", kProtected | kScriptMethodVirtual)
        .Method<&TevloEventBase::GetEventDelegate>("GetDelegate", kInternal | kScriptMethodVirtual)
        .Method<&TevloEvent::Invoke0>("Invoke");
    // Comes after the base event class, which is the parent of each of these definitions.
    for (int n = 0; n < kMaxArguments; ++n)
        g_EventDefinitions[n] = definition(kEventNames[n], eventBase, sizeof(TevloEvent), kSerializable, &PopulateEvent);
}
} // namespace TevloEngine::Events
