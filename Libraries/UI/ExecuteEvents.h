#pragma once
#include <cstdint>
#include "Libraries/UI/EventData.h"

struct ScriptImage;
struct ScriptClass;
struct ScriptMethod;

// TevloEngine.EventSystems.ExecuteEvents: the seventeen handler interfaces
// and the dispatcher that calls them on the enabled components of one game
// object, or of the first object up the hierarchy that has any.
namespace TevloEngine::EventSystems
{
// The marker every handler interface extends.
struct IEventSystemHandler : ScriptObject
{
};
struct IPointerEnterHandler : IEventSystemHandler
{
};
struct IPointerExitHandler : IEventSystemHandler
{
};
struct IPointerDownHandler : IEventSystemHandler
{
};
struct IPointerUpHandler : IEventSystemHandler
{
};
struct IPointerClickHandler : IEventSystemHandler
{
};
struct IInitializePotentialDragHandler : IEventSystemHandler
{
};
struct IBeginDragHandler : IEventSystemHandler
{
};
struct IDragHandler : IEventSystemHandler
{
};
struct IEndDragHandler : IEventSystemHandler
{
};
struct IDropHandler : IEventSystemHandler
{
};
struct IScrollHandler : IEventSystemHandler
{
};
struct IUpdateSelectedHandler : IEventSystemHandler
{
};
struct ISelectHandler : IEventSystemHandler
{
};
struct IDeselectHandler : IEventSystemHandler
{
};
struct IMoveHandler : IEventSystemHandler
{
};
struct ISubmitHandler : IEventSystemHandler
{
};
struct ICancelHandler : IEventSystemHandler
{
};

// The event kinds in the order the dispatcher declares them.
enum class EventKind : int32_t
{
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
    Drop,
    Scroll,
    UpdateSelected,
    Select,
    Deselect,
    Move,
    Submit,
    Cancel,
    Count,
};

// ExecuteEvents.EventFunction<T>: a delegate taking (T handler,
// BaseEventData eventData). The seventeen built-in ones point at the
// dispatcher's own per-interface Execute overloads, which the dispatch
// recognises and runs without the delegate call; any other one, over a
// handler interface a script declares, is called once per handler.
struct EventFunction : ScriptMulticastDelegate
{
};
struct ExecuteEvents : ScriptObject
{
    // Sends the event to every enabled handler of `target`, each failure
    // logged on its own; true when at least one handler was found.
    static bool Execute(GameObject* target, BaseEventData* eventData, EventKind kind);
    // Sends it to the first object from `root` up whose components handle
    // it; that object, or null.
    static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData* eventData, EventKind kind);
    // The first object from `root` up with an enabled component of
    // `handlerInterface`; nothing is sent.
    static GameObject* GetEventHandler(GameObject* root, ScriptClass* handlerInterface);
    static bool CanHandleEvent(GameObject* go, ScriptClass* handlerInterface);
    template<class T>
    static GameObject* GetEventHandler(GameObject* root)
    {
        return GetEventHandler(root, ScriptClassSlot<T>::klass);
    }
    template<class T>
    static bool CanHandleEvent(GameObject* go)
    {
        return CanHandleEvent(go, ScriptClassSlot<T>::klass);
    }

    // The interface an event kind calls.
    static ScriptClass* InterfaceOf(EventKind kind);

    // The script forms: the handlers are those implementing
    // `handlerInterface` (the call's type argument), each called through
    // `functor`.
    static bool ExecuteFunction(GameObject* target, BaseEventData* eventData, EventFunction* functor, ScriptClass* handlerInterface);
    static GameObject* ExecuteHierarchyFunction(GameObject* root, BaseEventData* eventData, EventFunction* functor,
        ScriptClass* handlerInterface);
    // The built-in event function of a kind, made once.
    static EventFunction* FunctionOf(EventKind kind);
    // EventFunction<T> for a handler interface.
    static ScriptClass* EventFunctionClass(ScriptClass* handlerInterface);
    // An event function over a static method taking (handler, BaseEventData):
    // how a script makes one for an interface of its own.
    static EventFunction* NewEventFunction(ScriptClass* handlerInterface, const ScriptMethod* method);
    // `data` as `expected` (PointerEventData, AxisEventData or any other
    // class of event data); an ArgumentException "Invalid type: {0} passed to
    // event expecting {1}" otherwise.
    static BaseEventData* ValidateEventData(BaseEventData* data, ScriptClass* expected);
};

void RegisterExecuteEventsClasses(ScriptImage* image);
} // namespace TevloEngine::EventSystems
