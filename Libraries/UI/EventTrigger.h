/*
 * Declares the behaviour that receives the UI events and hands them to stored callbacks. Each
 * event method only adds its own EventTriggerType and passes the data on to Execute, which picks
 * the matching entries from the delegates list.
 */
#pragma once
#include <cstdint>
#include "Libraries/UI/EventData.h"
#include "ScriptApi/Core/Events.h"

struct ScriptImage;

// TevloEngine.EventSystems.EventTrigger: a plain behaviour that takes every
// UI event and forwards it to the callback lists stored for its kind.
namespace TevloEngine::EventSystems
{
// The numbers are stored in entries, so changing one would make existing entries answer another
// event. They also differ from the order of EventKind: 5 is Drag here but InitializePotentialDrag
// there, so a cast between the two enums gives the wrong event.
enum EventTriggerType : int32_t
{
    TriggerPointerEnter = 0,
    TriggerPointerExit = 1,
    TriggerPointerDown = 2,
    TriggerPointerUp = 3,
    TriggerPointerClick = 4,
    TriggerDrag = 5,
    TriggerDrop = 6,
    TriggerScroll = 7,
    TriggerUpdateSelected = 8,
    TriggerSelect = 9,
    TriggerDeselect = 10,
    TriggerMove = 11,
    TriggerInitializePotentialDrag = 12,
    TriggerBeginDrag = 13,
    TriggerEndDrag = 14,
    TriggerSubmit = 15,
    TriggerCancel = 16,
};

// A callback list with one BaseEventData argument.
struct TriggerEvent : Events::TevloEvent
{
};

// Pairs one event kind with the callback to run for it. An entry whose callback is null is
// skipped.
struct EventTriggerEntry : ScriptObject
{
    EventTriggerType eventID;
    TriggerEvent* callback;
    void Construct();
};

struct EventTrigger : MonoBehaviour
{
    // May be null, which Execute treats as an empty list. The order of the entries is the order of
    // their calls.
    ScriptListOf<EventTriggerEntry*>* delegates;

    void Execute(EventTriggerType id, BaseEventData* eventData);
    // The pointer and axis records are passed as BaseEventData, so a callback that needs the
    // pointer fields has to cast its argument back.
    void OnPointerEnter(PointerEventData* d) { Execute(TriggerPointerEnter, d); }
    void OnPointerExit(PointerEventData* d) { Execute(TriggerPointerExit, d); }
    void OnDrag(PointerEventData* d) { Execute(TriggerDrag, d); }
    void OnDrop(PointerEventData* d) { Execute(TriggerDrop, d); }
    void OnPointerDown(PointerEventData* d) { Execute(TriggerPointerDown, d); }
    void OnPointerUp(PointerEventData* d) { Execute(TriggerPointerUp, d); }
    void OnPointerClick(PointerEventData* d) { Execute(TriggerPointerClick, d); }
    void OnSelect(BaseEventData* d) { Execute(TriggerSelect, d); }
    void OnDeselect(BaseEventData* d) { Execute(TriggerDeselect, d); }
    void OnScroll(PointerEventData* d) { Execute(TriggerScroll, d); }
    void OnMove(AxisEventData* d) { Execute(TriggerMove, d); }
    void OnUpdateSelected(BaseEventData* d) { Execute(TriggerUpdateSelected, d); }
    void OnInitializePotentialDrag(PointerEventData* d) { Execute(TriggerInitializePotentialDrag, d); }
    void OnBeginDrag(PointerEventData* d) { Execute(TriggerBeginDrag, d); }
    void OnEndDrag(PointerEventData* d) { Execute(TriggerEndDrag, d); }
    void OnSubmit(BaseEventData* d) { Execute(TriggerSubmit, d); }
    void OnCancel(BaseEventData* d) { Execute(TriggerCancel, d); }
};

// Call it after RegisterExecuteEventsClasses, whose interface table it reads.
void RegisterEventTriggerClasses(ScriptImage* image);
} // namespace TevloEngine::EventSystems
