#include "Libraries/UI/ExecuteEvents.h"
#include <string>
#include "Libraries/UI/Collections.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "ScriptApi/Player/ApplicationApi.h"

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

void AddReference(ScriptList* list, ScriptObject* item)
{
    void* args[] = {item};
    ScriptMethod* add = ScriptClassFindMethod(list->klass, "Add", 1, kScriptFindInstance);
    add->thunk(add, list, args);
}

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
    if (expected == nullptr || data == nullptr || ScriptClassIsSubclassOf(data->klass, expected))
        return;
    const std::string message = "Invalid type: " + FullName(data->klass) + " passed to event expecting " + FullName(expected);
    ScriptRaiseCorlib("System", "ArgumentException", message.c_str());
}

// Enabled behaviours and plain components of the interface.
bool ShouldSendToComponent(Component* component, ScriptClass* handlerInterface)
{
    if (component == nullptr || !ScriptClassIsSubclassOf(component->klass, handlerInterface))
        return false;
    if (ScriptClassIsSubclassOf(component->klass, ScriptClassSlot<Behaviour>::klass))
    {
        auto* behaviour = static_cast<Behaviour*>(component);
        return behaviour->get_enabled() && behaviour->get_isActiveAndEnabled();
    }
    return true;
}

ScriptClass* HandlerClass() { return ScriptClassSlot<IEventSystemHandler>::klass; }
ScriptClass* TransformClass() { return ScriptClassSlot<Transform>::klass; }

void GetEventList(GameObject* go, ScriptClass* handlerInterface, ScriptListOf<Component*>* results)
{
    if (!IsLive(go) || !go->get_activeInHierarchy())
        return;
    ScriptListOf<Component*>* components = UI::ComponentListPool::Get();
    go->GetComponents<Component>(components);
    for (int32_t i = 0; i < components->_size; ++i)
    {
        Component* c = components->Items()->Data()[i];
        if (ShouldSendToComponent(c, handlerInterface))
            AddReference(results, c);
    }
    UI::ComponentListPool::Release(components);
}

ScriptListOf<Component*>* TakeHandlerList()
{
    return static_cast<ScriptListOf<Component*>*>(UI::ListPoolGet(HandlerClass()));
}
void ReturnHandlerList(ScriptListOf<Component*>* list) { UI::ListPoolRelease(HandlerClass(), list); }

// Root first, then each parent to the top. Each dispatch takes its own list,
// so a handler that dispatches again leaves the outer walk untouched.
ScriptListOf<Transform*>* TakeChain(GameObject* root)
{
    auto* chain = static_cast<ScriptListOf<Transform*>*>(UI::ListPoolGet(TransformClass()));
    if (!IsLive(root))
        return chain;
    for (Transform* t = root->get_transform(); IsLive(t); t = t->get_parent())
        AddReference(chain, t);
    return chain;
}
void ReturnChain(ScriptListOf<Transform*>* chain) { UI::ListPoolRelease(TransformClass(), chain); }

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

bool ExecuteEvents::Execute(GameObject* target, BaseEventData* eventData, EventKind kind)
{
    const int k = int(kind);
    ScriptListOf<Component*>* handlers = TakeHandlerList();
    GetEventList(target, g_Interfaces[k], handlers);
    const int32_t count = handlers->_size;
    for (int32_t i = 0; i < count && i < handlers->_size; ++i)
    {
        Component* handler = handlers->Items()->Data()[i];
        // A handler destroyed by an earlier one of this dispatch is not called.
        if (!IsLive(handler))
            continue;
        try
        {
            ValidateEventData(eventData, kKinds[k].data);
            UI::Support::CallOverride<void>(handler, g_Operations[k], eventData);
        }
        catch (const ScriptException& e)
        {
            Debug::LogException(static_cast<ScriptExceptionObject*>(e.Get()));
        }
    }
    ReturnHandlerList(handlers);
    return count > 0;
}

GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* root, BaseEventData* eventData, EventKind kind)
{
    ScriptListOf<Transform*>* chain = TakeChain(root);
    GameObject* result = nullptr;
    for (int32_t i = 0; i < chain->_size; ++i)
    {
        Transform* t = chain->Items()->Data()[i];
        if (!IsLive(t))
            continue;
        GameObject* go = t->get_gameObject();
        if (Execute(go, eventData, kind))
        {
            result = go;
            break;
        }
    }
    ReturnChain(chain);
    return result;
}

bool ExecuteEvents::CanHandleEvent(GameObject* go, ScriptClass* handlerInterface)
{
    if (handlerInterface == nullptr)
        return false;
    ScriptListOf<Component*>* handlers = TakeHandlerList();
    GetEventList(go, handlerInterface, handlers);
    const int32_t count = handlers->_size;
    ReturnHandlerList(handlers);
    return count != 0;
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
