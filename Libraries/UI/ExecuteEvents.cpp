/*
 * Delivers UI events to the handler components of one object, or of the first object up the
 * hierarchy that has some, and registers the script interfaces and generic methods for doing so.
 * Tables indexed by EventKind hold each kind's interface, operation and function object;
 * registration fills the first two, so it must precede any dispatch. A dispatch copies the
 * handlers out, then calls them one by one and logs what each throws. A call that brings its own
 * function object takes the same direct path if that function is a built-in one, and otherwise
 * invokes it as a delegate.
 */
#include "Libraries/UI/ExecuteEvents.h"
#include <string>
#include <utility>
#include <vector>
#include "Libraries/UI/Collections.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/UI/UIEventQueries.h"

namespace TevloEngine::EventSystems
{
namespace
{
constexpr int kKindCount = int(EventKind::Count);

// The record class an event kind requires. Base stands for no check, because the data is already
// typed as BaseEventData.
enum class DataKind
{
    Base,
    Pointer,
    Axis,
};

// The script names that belong to one event kind: its interface with the single operation, and the
// static accessor and field on ExecuteEvents that expose its function object.
struct KindRow
{
    const char* interfaceName;
    const char* operation;
    const char* accessor;
    const char* field;
    DataKind data;
};

// In the order of EventKind.
constexpr KindRow kKinds[kKindCount] = {
    {"IPointerEnterHandler", "OnPointerEnter", "get_pointerEnterHandler", "s_PointerEnterHandler", DataKind::Pointer},
    {"IPointerExitHandler", "OnPointerExit", "get_pointerExitHandler", "s_PointerExitHandler", DataKind::Pointer},
    {"IPointerDownHandler", "OnPointerDown", "get_pointerDownHandler", "s_PointerDownHandler", DataKind::Pointer},
    {"IPointerUpHandler", "OnPointerUp", "get_pointerUpHandler", "s_PointerUpHandler", DataKind::Pointer},
    {"IPointerClickHandler", "OnPointerClick", "get_pointerClickHandler", "s_PointerClickHandler", DataKind::Pointer},
    {"IInitializePotentialDragHandler", "OnInitializePotentialDrag", "get_initializePotentialDrag",
        "s_InitializePotentialDragHandler", DataKind::Pointer},
    {"IBeginDragHandler", "OnBeginDrag", "get_beginDragHandler", "s_BeginDragHandler", DataKind::Pointer},
    {"IDragHandler", "OnDrag", "get_dragHandler", "s_DragHandler", DataKind::Pointer},
    {"IEndDragHandler", "OnEndDrag", "get_endDragHandler", "s_EndDragHandler", DataKind::Pointer},
    {"IDropHandler", "OnDrop", "get_dropHandler", "s_DropHandler", DataKind::Pointer},
    {"IScrollHandler", "OnScroll", "get_scrollHandler", "s_ScrollHandler", DataKind::Pointer},
    {"IUpdateSelectedHandler", "OnUpdateSelected", "get_updateSelectedHandler", "s_UpdateSelectedHandler", DataKind::Base},
    {"ISelectHandler", "OnSelect", "get_selectHandler", "s_SelectHandler", DataKind::Base},
    {"IDeselectHandler", "OnDeselect", "get_deselectHandler", "s_DeselectHandler", DataKind::Base},
    {"IMoveHandler", "OnMove", "get_moveHandler", "s_MoveHandler", DataKind::Axis},
    {"ISubmitHandler", "OnSubmit", "get_submitHandler", "s_SubmitHandler", DataKind::Base},
    {"ICancelHandler", "OnCancel", "get_cancelHandler", "s_CancelHandler", DataKind::Base},
};

// Both tables are indexed by EventKind and hold null until RegisterExecuteEventsClasses runs. The
// operation is the interface's abstract method, which has to be resolved to the handler's own
// method before it can be called.
ScriptClass* g_Interfaces[kKindCount] = {};
const ScriptMethod* g_Operations[kKindCount] = {};
// The event function objects, made once and kept alive as static fields.
EventFunction* g_Functions[kKindCount] = {};

// A pointer can still be non-null after its object has been destroyed, so a plain null test would
// not be enough here.
bool IsLive(Object* o) { return Object::op_Implicit(o); }

// The dot is added only when there is a namespace: TevloEngine.EventSystems and ISelectHandler
// give TevloEngine.EventSystems.ISelectHandler, while a class without a namespace gives just its
// name.
std::string FullName(const ScriptClass* k)
{
    std::string name = k->nameSpace.c_str();
    if (!name.empty())
        name += '.';
    return name + k->name.c_str();
}

// Null tells ValidateEventData that there is nothing to check for this kind.
ScriptClass* ExpectedData(DataKind kind)
{
    return kind == DataKind::Pointer ? ScriptClassSlot<PointerEventData>::klass
        : kind == DataKind::Axis     ? ScriptClassSlot<AxisEventData>::klass
                                     : nullptr;
}

// The data as the handler's operation takes it; the wrong record raises the
// argument error inside the handler's call.
void ValidateEventData(BaseEventData* data, DataKind kind)
{
    if (ScriptClass* expected = ExpectedData(kind))
        ExecuteEvents::ValidateEventData(data, expected);
}

// Passed to ListStack as a function and not as a value: the global stack is constructed before
// registration has filled the class slot, so the slot may only be read when a list is first made.
ScriptClass* HandlerClass() { return ScriptClassSlot<IEventSystemHandler>::klass; }

// The lists of one element class that this file's dispatches use: each
// dispatch takes its own and hands it back emptied, so a handler that
// dispatches again gets another one and the outer walk stays untouched. The
// lists are held by collector handles for the life of the process; taking
// and giving back is a push and a pop.
class ListStack
{
public:
    explicit ListStack(ScriptClass* (*elementClass)()) : m_ElementClass(elementClass) {}
    // The pool grows to the deepest nesting reached. Three dispatches running inside one another
    // need three lists, and later ones reuse them.
    ScriptList* Take()
    {
        if (!m_Free.empty())
        {
            ScriptList* list = m_Free.back();
            m_Free.pop_back();
            return list;
        }
        auto* list = static_cast<ScriptList*>(ScriptNullCheck(ScriptCollectionNew(ScriptGetGenericListClass(m_ElementClass()))));
        // The handle is not kept because nothing ever releases it; a list made here stays in the
        // pool's service.
        ScriptGCHandleNew(list, false);
        return list;
    }
    void Give(ScriptList* list)
    {
        // Clearing comes first so that Take hands out an empty list. Dispatches use the list's
        // size as their handler count, and leftovers would be called again.
        ScriptListClear(list);
        m_Free.push_back(list);
    }

private:
    ScriptClass* (*m_ElementClass)();
    std::vector<ScriptList*> m_Free;
};

ListStack g_HandlerLists(&HandlerClass);

// Hands the list back however the scope is left.
struct HeldList
{
    // The list belongs to this scope from construction to destruction. The destructor also runs
    // when an exception passes through, so the list is not lost to the pool.
    ListStack& stack;
    ScriptList* list;
    explicit HeldList(ListStack& s) : stack(s), list(s.Take()) {}
    ~HeldList() { stack.Give(list); }
    // A copy would give the same list back twice, and two nested dispatches could then fill it at
    // the same time.
    HeldList(const HeldList&) = delete;
    HeldList& operator=(const HeldList&) = delete;
    template<class E>
    E* Data()
    {
        // The caller names the element type, and nothing checks it. The pointer is good only until
        // the list grows, so take it after the last append.
        return static_cast<ScriptArrayOf<E>*>(list->_items)->Data();
    }
};

// The open EventFunction class. EventFunctionClass closes it over a handler interface to get the
// class of an actual function object.
ScriptClass* g_EventFunctionDefinition = nullptr;
// The private static Execute(handler, eventData) overload of each kind, the
// method every built-in event function points at.
const ScriptMethod* g_BuiltinExecute[kKindCount] = {};

// The kind of a built-in event function for the interface it is called
// with; -1 for any other function, which is then called through itself.
int BuiltinKind(const EventFunction* functor, const ScriptClass* handlerInterface)
{
    // A delegate with a previous link is a combination of several functions. The direct path would
    // run only one of them, so it has to be invoked as a delegate.
    if (functor == nullptr || functor->_prev != nullptr)
        return -1;
    // The function is recognised by the method it points at, so a second delegate made on the same
    // built-in method also counts. The built-in drag function called with IDropHandler gives -1,
    // because its method belongs to another interface.
    for (int k = 0; k < kKindCount; ++k)
        if (functor->_method == g_BuiltinExecute[k])
            return g_Interfaces[k] == handlerInterface ? k : -1;
    return -1;
}

// Null when the method has no type argument. The functions that receive it answer null with false
// or a null object, or skip the check.
ScriptClass* GenericArgument(const ScriptMethod* m) { return m->genericArguments.empty() ? nullptr : m->genericArguments[0]; }

ScriptObject* GetEventHandlerT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    return ExecuteEvents::GetEventHandler(static_cast<GameObject*>(args[0]), GenericArgument(m));
}
ScriptObject* CanHandleEventT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    return ScriptBoxResult<bool>(ExecuteEvents::CanHandleEvent(static_cast<GameObject*>(args[0]), GenericArgument(m)));
}

// ExecuteEvents.Execute(handler, eventData) of one built-in kind: the data
// checked for the kind, then the interface operation the handler's class
// implements.
template<int K>
ScriptObject* BuiltinExecuteThunk(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    // Runs when a built-in function object is invoked as a delegate, for example directly from a
    // script. A null handler raises here; null event data is let through to the handler.
    auto* handler = ScriptNullCheck(static_cast<ScriptObject*>(args[0]));
    auto* eventData = static_cast<BaseEventData*>(args[1]);
    ValidateEventData(eventData, kKinds[K].data);
    // The stored operation is abstract, so the method to run is looked up from the handler's
    // actual class.
    ScriptMethod* operation = UI::Support::ResolveOverride(handler, g_Operations[K]);
    // Without this test a class that lacks the method would lead to a call through a null pointer;
    // the script gets an exception naming the operation instead.
    if (operation == nullptr || operation->thunk == nullptr)
        ScriptRaiseCorlib("System", "MissingMethodException", g_Operations[K]->name.c_str());
    void* argv[1] = {eventData};
    operation->thunk(operation, handler, argv);
    return nullptr;
}

// Goes through FunctionOf and not straight to the table, because the function object does not
// exist until it is first asked for.
template<int K>
ScriptObject* FunctionAccessorThunk(const ScriptMethod* m, void*, void**)
{
    ScriptStackFrame frame(m);
    return ExecuteEvents::FunctionOf(EventKind(K));
}

// The kind is a template argument so that each event has its own plain function, which a
// ScriptType can store as its resolver without further data.
template<int K>
ScriptClass* ResolveFunctionClass()
{
    return ExecuteEvents::EventFunctionClass(g_Interfaces[K]);
}

// EventFunction<T>.Invoke(handler, eventData).
ScriptObject* EventFunctionInvokeThunk(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // The arguments are handed on unchanged, so they must already be in the order handler, then
    // event data.
    ScriptDelegateInvoke(ScriptNullCheck(static_cast<ScriptMulticastDelegate*>(static_cast<ScriptObject*>(self))), args);
    return nullptr;
}

void PopulateEventFunction(ScriptClass* instance)
{
    // The first parameter is the interface the class was closed over: for ISelectHandler the
    // method becomes Invoke(ISelectHandler, BaseEventData).
    const ScriptType parameters[2] = {instance->genericArguments[0]->byValType, ScriptMakeType<BaseEventData*>()};
    ScriptClassAddMethod(instance, "Invoke", kScriptMethodPublic | kScriptMethodVirtual, parameters, 2, ScriptMakeType<void>(),
        &EventFunctionInvokeThunk);
}

// Execute<T>, ExecuteHierarchy<T>: the third parameter is EventFunction<T>.
void CloseFunctionParameter(ScriptMethod* instance)
{
    // Index 2 is the function parameter behind the target and the data. If the type argument is
    // missing, the open type stays in place.
    if (ScriptClass* k = ExecuteEvents::EventFunctionClass(GenericArgument(instance)))
        instance->parameters[2] = k->byValType;
}

ScriptObject* ExecuteT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    return ScriptBoxResult<bool>(ExecuteEvents::ExecuteFunction(static_cast<GameObject*>(args[0]), static_cast<BaseEventData*>(args[1]),
        static_cast<EventFunction*>(args[2]), GenericArgument(m)));
}
ScriptObject* ExecuteHierarchyT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    return ExecuteEvents::ExecuteHierarchyFunction(static_cast<GameObject*>(args[0]), static_cast<BaseEventData*>(args[1]),
        static_cast<EventFunction*>(args[2]), GenericArgument(m));
}
ScriptObject* ValidateEventDataT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    return ExecuteEvents::ValidateEventData(static_cast<BaseEventData*>(args[0]), GenericArgument(m));
}
} // namespace

// The kind is used as an index without a check, so it must be below EventKind::Count.
ScriptClass* ExecuteEvents::InterfaceOf(EventKind kind) { return g_Interfaces[int(kind)]; }

ScriptClass* ExecuteEvents::EventFunctionClass(ScriptClass* handlerInterface)
{
    return handlerInterface != nullptr ? ScriptClassMakeGenericInstance(g_EventFunctionDefinition, &handlerInterface, 1) : nullptr;
}

// The delegate has no target object because the methods given to it here are static. A null
// interface raises at the null check.
EventFunction* ExecuteEvents::NewEventFunction(ScriptClass* handlerInterface, const ScriptMethod* method)
{
    return static_cast<EventFunction*>(ScriptDelegateNew(ScriptNullCheck(EventFunctionClass(handlerInterface)), nullptr, method));
}

EventFunction* ExecuteEvents::FunctionOf(EventKind kind)
{
    // A reference to the table slot, so the assignment below fills the static field itself. Later
    // calls return the same object, which lets scripts compare these functions by identity.
    EventFunction*& f = g_Functions[int(kind)];
    if (f == nullptr)
        f = NewEventFunction(g_Interfaces[int(kind)], g_BuiltinExecute[int(kind)]);
    return f;
}

BaseEventData* ExecuteEvents::ValidateEventData(BaseEventData* data, ScriptClass* expected)
{
    // Null data passes, and so does a class derived from the expected one. The data comes back
    // unchanged, so a caller can use the result in place of its argument.
    if (data == nullptr || expected == nullptr || IsClassOrImplements(data->klass, expected))
        return data;
    const std::string message = "Invalid type: " + FullName(data->klass) + " passed to event expecting " + FullName(expected);
    // Raising leaves the function by an exception, which is why no return follows.
    ScriptRaiseCorlib("System", "ArgumentException", message.c_str());
}

namespace
{
// Calls `count` handlers of an object, in their order. They were copied out
// before the first one runs, so a handler that changes the object model
// leaves the set as it was.
void CallHandlers(ScriptObject* const* handlers, int32_t count, BaseEventData* eventData, EventKind kind)
{
    // The handler array is borrowed. The caller keeps it and its objects alive until this returns,
    // either on its own stack or in a held list.
    const int k = int(kind);
    // The implementation of the last handler class seen for each kind: the
    // handlers of one event are mostly of one class.
    struct LastOverride
    {
        const ScriptClass* klass;
        ScriptMethod* method;
    };
    // One remembered class per kind, kept between dispatches. Handlers of classes A, A, B, A cause
    // three lookups: the second A is a hit, and the last A misses because B has replaced it.
    static LastOverride last[kKindCount];
    for (int32_t i = 0; i < count; ++i)
    {
        auto* handler = static_cast<Component*>(handlers[i]);
        // A handler destroyed by an earlier one of this dispatch is not called.
        if (!IsLive(handler))
            continue;
        // The try block covers a single handler, so one that throws is logged and the next still
        // runs. The data check lies inside as well: a wrong record is logged once per live handler
        // and does not reach the caller.
        try
        {
            ValidateEventData(eventData, kKinds[k].data);
            if (last[k].klass != handler->klass)
                last[k] = LastOverride{handler->klass, UI::Support::ResolveOverride(handler, g_Operations[k])};
            // Copied out before the call, since a handler that dispatches the same kind again may
            // replace the remembered entry.
            ScriptMethod* m = last[k].method;
            if (m == nullptr || m->thunk == nullptr)
                ScriptRaiseCorlib("System", "MissingMethodException", g_Operations[k]->name.c_str());
            void* argv[1] = {eventData};
            m->thunk(m, handler, argv);
        }
        catch (const ScriptException& e)
        {
            Debug::LogException(static_cast<ScriptExceptionObject*>(e.Get()));
        }
    }
}

// Execute for an object already known to have handlers of the kind.
bool ExecuteOnHandlers(GameObject* target, BaseEventData* eventData, EventKind kind)
{
    // Taken from the pool for this call alone, so a nested dispatch cannot append to the array
    // being walked below.
    HeldList handlers(g_HandlerLists);
    if (AppendEventHandlers(target, g_Interfaces[int(kind)], handlers.list) == 0)
        return false;
    CallHandlers(handlers.Data<ScriptObject*>(), handlers.list->_size, eventData, kind);
    // True means that handlers were found. It says nothing about whether they succeeded, as their
    // exceptions were logged and dropped.
    return true;
}
} // namespace

// The existence test comes first, so the pooled list is touched only when there is something to
// call.
bool ExecuteEvents::Execute(GameObject* target, BaseEventData* eventData, EventKind kind)
{
    // Most objects handle nothing: they are answered without a list.
    return HasEventHandler(target, g_Interfaces[int(kind)]) && ExecuteOnHandlers(target, eventData, kind);
}

GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* root, BaseEventData* eventData, EventKind kind)
{
    // The object that handles the event is found, and its handlers copied
    // out, before any script code runs: the objects below it handle nothing.
    // The copy lives on this stack, which the collector scans, so it keeps
    // the handlers alive however the dispatch changes the object model; an
    // object with more handlers than it holds takes a pooled list.
    constexpr int kInlineHandlers = 8;
    ScriptObject* handlers[kInlineHandlers];
    int count = 0;
    // The search starts at root itself and moves up. It reports through count whether the object
    // has more handlers than the array can take.
    auto* go = static_cast<GameObject*>(FindFirstHandlersInHierarchy(root, g_Interfaces[int(kind)], handlers, kInlineHandlers, count));
    if (go == nullptr)
        return nullptr;
    // With 8 handlers the array is complete and is used as it is. With 9 it would miss one, so the
    // handlers are collected again into a list that can grow.
    if (count <= kInlineHandlers)
        CallHandlers(handlers, count, eventData, kind);
    else
        ExecuteOnHandlers(go, eventData, kind);
    // The object found is returned even if its handlers threw or destroyed it, so the caller
    // should test it before using it.
    return go;
}

// A null interface is answered here and does not reach the component query.
bool ExecuteEvents::CanHandleEvent(GameObject* go, ScriptClass* handlerInterface)
{
    return handlerInterface != nullptr && HasEventHandler(go, handlerInterface);
}

// Finds the object that would receive the event, without sending it. Root is tested first, then
// its ancestors.
GameObject* ExecuteEvents::GetEventHandler(GameObject* root, ScriptClass* handlerInterface)
{
    if (!IsLive(root))
        return nullptr;
    // The walk ends when the topmost transform has no parent. No script handler runs in between,
    // so the chain of parents stays as it is.
    for (Transform* t = root->get_transform(); IsLive(t); t = t->get_parent())
    {
        GameObject* go = t->get_gameObject();
        if (CanHandleEvent(go, handlerInterface))
            return go;
    }
    return nullptr;
}

namespace
{
// Calls `functor` once per handler, each failure logged on its own, as
// CallHandlers does for the built-in kinds.
void CallThroughFunction(ScriptObject* const* handlers, int32_t count, BaseEventData* eventData, EventFunction* functor,
    ScriptClass* handlerInterface)
{
    for (int32_t i = 0; i < count; ++i)
    {
        auto* handler = static_cast<Component*>(handlers[i]);
        if (!IsLive(handler))
            continue;
        // The function expects an argument of the interface type, so an object that does not
        // implement it is logged and passed over before the delegate could receive it.
        if (!IsClassOrImplements(handler->klass, handlerInterface))
        {
            const std::string message =
                "Type " + std::string(handlerInterface->name.c_str()) + " expected " + handler->klass->name.c_str() + " received.";
            if (ScriptObject* e = ScriptExceptionNew(ScriptGetCorlibImage(), "System", "Exception", message.c_str()))
                Debug::LogException(static_cast<ScriptExceptionObject*>(e));
            continue;
        }
        try
        {
            // Raised inside the try block, so a null function is logged once for each live handler
            // that passes the type test. With two such handlers that makes two log entries, and
            // the caller still gets true.
            if (functor == nullptr)
                ScriptRaiseCorlib("System", "NullReferenceException", "Object reference not set to an instance of an object");
            // This is the parameter order of EventFunction's Invoke: the handler first, the event
            // data second.
            void* argv[2] = {handler, eventData};
            ScriptDelegateInvoke(functor, argv);
        }
        catch (const ScriptException& e)
        {
            Debug::LogException(static_cast<ScriptExceptionObject*>(e.Get()));
        }
    }
}
} // namespace

// The result has the same meaning as in Execute: whether the target had handlers, not whether the
// function ran without error.
bool ExecuteEvents::ExecuteFunction(GameObject* target, BaseEventData* eventData, EventFunction* functor, ScriptClass* handlerInterface)
{
    if (handlerInterface == nullptr)
        return false;
    // A built-in function would end up in the same interface operation anyway, so it skips the
    // delegate and uses the remembered override in CallHandlers.
    const int kind = BuiltinKind(functor, handlerInterface);
    if (kind >= 0)
        return Execute(target, eventData, EventKind(kind));
    // Answers the common empty case before a list is taken from the pool.
    if (!HasEventHandler(target, handlerInterface))
        return false;
    HeldList handlers(g_HandlerLists);
    if (AppendEventHandlers(target, handlerInterface, handlers.list) == 0)
        return false;
    CallThroughFunction(handlers.Data<ScriptObject*>(), handlers.list->_size, eventData, functor, handlerInterface);
    return true;
}

GameObject* ExecuteEvents::ExecuteHierarchyFunction(GameObject* root, BaseEventData* eventData, EventFunction* functor,
    ScriptClass* handlerInterface)
{
    if (handlerInterface == nullptr)
        return nullptr;
    const int kind = BuiltinKind(functor, handlerInterface);
    if (kind >= 0)
        return ExecuteHierarchy(root, eventData, EventKind(kind));
    // As ExecuteHierarchy: the handling object and its handlers are found
    // before any script code runs, and the copy on this stack keeps them.
    constexpr int kInlineHandlers = 8;
    ScriptObject* handlers[kInlineHandlers];
    int count = 0;
    auto* go = static_cast<GameObject*>(FindFirstHandlersInHierarchy(root, handlerInterface, handlers, kInlineHandlers, count));
    if (go == nullptr)
        return nullptr;
    // The array suffices for up to 8 handlers. Beyond that it is incomplete, and the whole set is
    // gathered again into a pooled list.
    if (count <= kInlineHandlers)
        CallThroughFunction(handlers, count, eventData, functor, handlerInterface);
    else
    {
        HeldList all(g_HandlerLists);
        // The result needs no test: the search has just found handlers on this object and no
        // script code has run since.
        AppendEventHandlers(go, handlerInterface, all.list);
        CallThroughFunction(all.Data<ScriptObject*>(), all.list->_size, eventData, functor, handlerInterface);
    }
    return go;
}

// The order matters: the marker interface, the event interfaces, the open function class, the
// generic methods, and last the members made per kind, which use everything before them.
void RegisterExecuteEventsClasses(ScriptImage* image)
{
    constexpr const char* ns = "TevloEngine.EventSystems";
    constexpr uint32_t kInterface = kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract;
    // Registered first because each event interface names it as its parent. The pooled handler
    // lists also use it as their element type.
    ScriptClass* marker = ScriptClassBuilder<IEventSystemHandler>(image, ns, "IEventSystemHandler", nullptr, kInterface);

    auto handler = [&]<class I, class D>(EventKind kind) {
        const KindRow& row = kKinds[int(kind)];
        ScriptClass* k = ScriptClassBuilder<I>(image, ns, row.interfaceName, nullptr, kInterface)
                             .Interface(marker)
                             .template AbstractMethod<void, D*>(row.operation);
        g_Interfaces[int(kind)] = k;
        // The search is limited to the interface itself and to one parameter, so it finds the
        // operation just added. The dispatch code resolves overrides from this method.
        g_Operations[int(kind)] = ScriptClassFindMethod(k, row.operation, 1, kScriptFindThisClassOnly);
    };
    using P = PointerEventData;
    handler.operator()<IPointerEnterHandler, P>(EventKind::PointerEnter);
    handler.operator()<IPointerExitHandler, P>(EventKind::PointerExit);
    handler.operator()<IPointerDownHandler, P>(EventKind::PointerDown);
    handler.operator()<IPointerUpHandler, P>(EventKind::PointerUp);
    handler.operator()<IPointerClickHandler, P>(EventKind::PointerClick);
    handler.operator()<IInitializePotentialDragHandler, P>(EventKind::InitializePotentialDrag);
    handler.operator()<IBeginDragHandler, P>(EventKind::BeginDrag);
    handler.operator()<IDragHandler, P>(EventKind::Drag);
    handler.operator()<IEndDragHandler, P>(EventKind::EndDrag);
    handler.operator()<IDropHandler, P>(EventKind::Drop);
    handler.operator()<IScrollHandler, P>(EventKind::Scroll);
    // The record type given here must agree with the data column of kKinds. One sets the signature
    // that scripts implement, the other the class checked before the call; for Move both are the
    // axis record.
    handler.operator()<IUpdateSelectedHandler, BaseEventData>(EventKind::UpdateSelected);
    handler.operator()<ISelectHandler, BaseEventData>(EventKind::Select);
    handler.operator()<IDeselectHandler, BaseEventData>(EventKind::Deselect);
    handler.operator()<IMoveHandler, AxisEventData>(EventKind::Move);
    handler.operator()<ISubmitHandler, BaseEventData>(EventKind::Submit);
    handler.operator()<ICancelHandler, BaseEventData>(EventKind::Cancel);

    // The suffix in the name marks one type parameter. The size is that of the C++ EventFunction,
    // so closed instances can be used through that struct.
    g_EventFunctionDefinition = ScriptClassCreate(image, ns, "ExecuteEvents/EventFunction`1", ScriptGetCorlib().multicastDelegateClass,
        kScriptClassPublic | kScriptClassSealed, kScriptTypeClass, int32_t(sizeof(EventFunction)), false, 0, int32_t(alignof(void*)));
    g_EventFunctionDefinition->genericDefinition = true;
    // Gives a closed class its Invoke method, whose first parameter is known only once the
    // interface is.
    g_EventFunctionDefinition->genericPopulate = &PopulateEventFunction;

    const ScriptType go = ScriptMakeType<GameObject*>();
    const ScriptType data = ScriptMakeType<BaseEventData*>();
    const ScriptType none = ScriptMakeType<void>();
    // Stands in as the third parameter of Execute and ExecuteHierarchy until
    // CloseFunctionParameter puts the closed class there.
    const ScriptType openFunction = g_EventFunctionDefinition->byValType;
    constexpr uint32_t kPublicStatic = kScriptMethodPublic | kScriptMethodStatic;
    // Abstract together with sealed is how the runtime describes a static class, which can be
    // neither created nor derived from.
    ScriptClassBuilder<ExecuteEvents> events(image, ns, "ExecuteEvents", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed);
    events.GenericMethod("Execute", kPublicStatic, 1, {go, data, openFunction}, ScriptMakeType<bool>(), &ExecuteT, &CloseFunctionParameter)
        .GenericMethod("ExecuteHierarchy", kPublicStatic, 1, {go, data, openFunction}, go, &ExecuteHierarchyT, &CloseFunctionParameter)
        .GenericMethod("GetEventHandler", kPublicStatic, 1, {go}, go, &GetEventHandlerT)
        .GenericMethod("CanHandleEvent", kPublicStatic, 1, {go}, ScriptMakeType<bool>(), &CanHandleEventT)
        .GenericMethod("ValidateEventData", kPublicStatic, 1, {data}, ScriptMakeGenericParameterType(0), &ValidateEventDataT);
    ScriptClass* k = ScriptClassSlot<ExecuteEvents>::klass;
    // Adds three members for one kind: the private field, the private Execute overload and the
    // public accessor. The interface table must be filled by now, as the overload's parameter type
    // is read from it.
    auto kind = [&]<int K>() {
        ScriptType function;
        function.code = kScriptTypeGenericInst;
        function.resolve = &ResolveFunctionClass<K>;
        // The field's storage is the table slot itself, so the object made by FunctionOf is what
        // the script field holds, and that reference keeps it alive.
        ScriptClassAddField(k, kKinds[K].field, kScriptFieldPrivate | kScriptFieldStatic, function, 0, int32_t(sizeof(EventFunction*)),
            int32_t(alignof(EventFunction*)), &g_Functions[K]);
        const ScriptType parameters[2] = {g_Interfaces[K]->byValType, data};
        // The overloads share the name Execute and differ in their first parameter. The method is
        // remembered because FunctionOf builds the delegate on it and BuiltinKind recognises the
        // delegate by it.
        g_BuiltinExecute[K] =
            ScriptClassAddMethod(k, "Execute", kScriptMethodPrivate | kScriptMethodStatic, parameters, 2, none, &BuiltinExecuteThunk<K>);
        ScriptClassAddMethod(k, kKinds[K].accessor, kPublicStatic, nullptr, 0, function, &FunctionAccessorThunk<K>);
    };
    // Expands to one call for each K from 0 to kKindCount - 1, in ascending order. K has to be a
    // compile-time constant because it selects the thunk templates.
    [&]<int... K>(std::integer_sequence<int, K...>) { (kind.template operator()<K>(), ...); }(std::make_integer_sequence<int, kKindCount>());
}
} // namespace TevloEngine::EventSystems
