#include "Libraries/UI/ExecuteEvents.h"
#include <string>
#include <vector>
#include "Libraries/UI/Collections.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/UI/UIEventQueries.h"

namespace TevloEngine::EventSystems
{
namespace
{
constexpr int kKindCount = int(EventKind::Count);

enum class DataKind
{
    Base,
    Pointer,
    Axis,
};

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

ScriptClass* g_Interfaces[kKindCount] = {};
const ScriptMethod* g_Operations[kKindCount] = {};
// The event function objects, made once and kept alive as static fields.
EventFunction* g_Functions[kKindCount] = {};

bool IsLive(Object* o) { return Object::op_Implicit(o); }

std::string FullName(const ScriptClass* k)
{
    std::string name = k->nameSpace.c_str();
    if (!name.empty())
        name += '.';
    return name + k->name.c_str();
}

// The data as the handler's operation takes it; the wrong record raises the
// argument error inside the handler's call.
void ValidateEventData(BaseEventData* data, DataKind kind)
{
    ScriptClass* expected = kind == DataKind::Pointer ? ScriptClassSlot<PointerEventData>::klass
        : kind == DataKind::Axis                      ? ScriptClassSlot<AxisEventData>::klass
                                                      : nullptr;
    if (expected == nullptr || data == nullptr || IsClassOrImplements(data->klass, expected))
        return;
    const std::string message = "Invalid type: " + FullName(data->klass) + " passed to event expecting " + FullName(expected);
    ScriptRaiseCorlib("System", "ArgumentException", message.c_str());
}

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
    ScriptList* Take()
    {
        if (!m_Free.empty())
        {
            ScriptList* list = m_Free.back();
            m_Free.pop_back();
            return list;
        }
        auto* list = static_cast<ScriptList*>(ScriptNullCheck(ScriptCollectionNew(ScriptGetGenericListClass(m_ElementClass()))));
        ScriptGCHandleNew(list, false);
        return list;
    }
    void Give(ScriptList* list)
    {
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
    ListStack& stack;
    ScriptList* list;
    explicit HeldList(ListStack& s) : stack(s), list(s.Take()) {}
    ~HeldList() { stack.Give(list); }
    HeldList(const HeldList&) = delete;
    HeldList& operator=(const HeldList&) = delete;
    template<class E>
    E* Data()
    {
        return static_cast<ScriptArrayOf<E>*>(list->_items)->Data();
    }
};

EventKind KindOf(EventFunction* functor)
{
    ScriptNullCheck(functor);
    if (functor->m_Kind < 0 || functor->m_Kind >= kKindCount)
        ScriptRaiseCorlib("System", "ArgumentException", "Unknown event function");
    return EventKind(functor->m_Kind);
}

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

template<int I>
EventFunction* FunctionAccessor()
{
    return ExecuteEvents::FunctionOf(EventKind(I));
}
} // namespace

ScriptClass* ExecuteEvents::InterfaceOf(EventKind kind) { return g_Interfaces[int(kind)]; }

EventFunction* ExecuteEvents::FunctionOf(EventKind kind)
{
    EventFunction*& f = g_Functions[int(kind)];
    if (f == nullptr)
    {
        f = UI::Support::NewObject<EventFunction>();
        f->m_Kind = int32_t(kind);
    }
    return f;
}

namespace
{
// Calls `count` handlers of an object, in their order. They were copied out
// before the first one runs, so a handler that changes the object model
// leaves the set as it was.
void CallHandlers(ScriptObject* const* handlers, int32_t count, BaseEventData* eventData, EventKind kind)
{
    const int k = int(kind);
    // The implementation of the last handler class seen for each kind: the
    // handlers of one event are mostly of one class.
    struct LastOverride
    {
        const ScriptClass* klass;
        ScriptMethod* method;
    };
    static LastOverride last[kKindCount];
    for (int32_t i = 0; i < count; ++i)
    {
        auto* handler = static_cast<Component*>(handlers[i]);
        // A handler destroyed by an earlier one of this dispatch is not called.
        if (!IsLive(handler))
            continue;
        try
        {
            ValidateEventData(eventData, kKinds[k].data);
            if (last[k].klass != handler->klass)
                last[k] = LastOverride{handler->klass, UI::Support::ResolveOverride(handler, g_Operations[k])};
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
    HeldList handlers(g_HandlerLists);
    if (AppendEventHandlers(target, g_Interfaces[int(kind)], handlers.list) == 0)
        return false;
    CallHandlers(handlers.Data<ScriptObject*>(), handlers.list->_size, eventData, kind);
    return true;
}
} // namespace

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
    auto* go = static_cast<GameObject*>(FindFirstHandlersInHierarchy(root, g_Interfaces[int(kind)], handlers, kInlineHandlers, count));
    if (go == nullptr)
        return nullptr;
    if (count <= kInlineHandlers)
        CallHandlers(handlers, count, eventData, kind);
    else
        ExecuteOnHandlers(go, eventData, kind);
    return go;
}

bool ExecuteEvents::CanHandleEvent(GameObject* go, ScriptClass* handlerInterface)
{
    return handlerInterface != nullptr && HasEventHandler(go, handlerInterface);
}

GameObject* ExecuteEvents::GetEventHandler(GameObject* root, ScriptClass* handlerInterface)
{
    if (!IsLive(root))
        return nullptr;
    for (Transform* t = root->get_transform(); IsLive(t); t = t->get_parent())
    {
        GameObject* go = t->get_gameObject();
        if (CanHandleEvent(go, handlerInterface))
            return go;
    }
    return nullptr;
}

bool ExecuteEvents::ExecuteFunction(GameObject* target, BaseEventData* eventData, EventFunction* functor)
{
    return Execute(target, eventData, KindOf(functor));
}

GameObject* ExecuteEvents::ExecuteHierarchyFunction(GameObject* root, BaseEventData* eventData, EventFunction* functor)
{
    return ExecuteHierarchy(root, eventData, KindOf(functor));
}

void RegisterExecuteEventsClasses(ScriptImage* image)
{
    constexpr const char* ns = "TevloEngine.EventSystems";
    constexpr uint32_t kInterface = kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract;
    ScriptClass* marker = ScriptClassBuilder<IEventSystemHandler>(image, ns, "IEventSystemHandler", nullptr, kInterface);

    auto handler = [&]<class I, class D>(EventKind kind) {
        const KindRow& row = kKinds[int(kind)];
        ScriptClass* k = ScriptClassBuilder<I>(image, ns, row.interfaceName, nullptr, kInterface)
                             .Interface(marker)
                             .template AbstractMethod<void, D*>(row.operation);
        g_Interfaces[int(kind)] = k;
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
    handler.operator()<IUpdateSelectedHandler, BaseEventData>(EventKind::UpdateSelected);
    handler.operator()<ISelectHandler, BaseEventData>(EventKind::Select);
    handler.operator()<IDeselectHandler, BaseEventData>(EventKind::Deselect);
    handler.operator()<IMoveHandler, AxisEventData>(EventKind::Move);
    handler.operator()<ISubmitHandler, BaseEventData>(EventKind::Submit);
    handler.operator()<ICancelHandler, BaseEventData>(EventKind::Cancel);

    ScriptClassBuilder<EventFunction>(image, ns, "ExecuteEvents/EventFunction", ScriptGetCorlib().objectClass, kScriptClassSealed)
        .Field("m_Kind", &EventFunction::m_Kind, kScriptFieldPrivate);

    const ScriptType go = ScriptMakeType<GameObject*>();
    ScriptClassBuilder<ExecuteEvents> events(image, ns, "ExecuteEvents", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed);
    for (int i = 0; i < kKindCount; ++i)
        events.StaticField(kKinds[i].field, &g_Functions[i], kScriptFieldPrivate);
    events.Method<&ExecuteEvents::ExecuteFunction>("Execute")
        .Method<&ExecuteEvents::ExecuteHierarchyFunction>("ExecuteHierarchy")
        .GenericMethod("GetEventHandler", kScriptMethodPublic | kScriptMethodStatic, 1, {go}, go, &GetEventHandlerT)
        .GenericMethod("CanHandleEvent", kScriptMethodPublic | kScriptMethodStatic, 1, {go}, ScriptMakeType<bool>(), &CanHandleEventT)
        .Method<&FunctionAccessor<0>>(kKinds[0].accessor)
        .Method<&FunctionAccessor<1>>(kKinds[1].accessor)
        .Method<&FunctionAccessor<2>>(kKinds[2].accessor)
        .Method<&FunctionAccessor<3>>(kKinds[3].accessor)
        .Method<&FunctionAccessor<4>>(kKinds[4].accessor)
        .Method<&FunctionAccessor<5>>(kKinds[5].accessor)
        .Method<&FunctionAccessor<6>>(kKinds[6].accessor)
        .Method<&FunctionAccessor<7>>(kKinds[7].accessor)
        .Method<&FunctionAccessor<8>>(kKinds[8].accessor)
        .Method<&FunctionAccessor<9>>(kKinds[9].accessor)
        .Method<&FunctionAccessor<10>>(kKinds[10].accessor)
        .Method<&FunctionAccessor<11>>(kKinds[11].accessor)
        .Method<&FunctionAccessor<12>>(kKinds[12].accessor)
        .Method<&FunctionAccessor<13>>(kKinds[13].accessor)
        .Method<&FunctionAccessor<14>>(kKinds[14].accessor)
        .Method<&FunctionAccessor<15>>(kKinds[15].accessor)
        .Method<&FunctionAccessor<16>>(kKinds[16].accessor);
}
} // namespace TevloEngine::EventSystems
