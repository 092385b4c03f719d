/*
 * Turns a UI event into calls of the callback lists stored for its kind, and registers the
 * trigger's script classes. The behaviour's event methods in the header lead to Execute, which
 * walks the stored entries in list order and invokes the callback of those whose id matches.
 * Registration makes the trigger implement the handler interface of each EventKind, so the
 * dispatch code finds it like another handler component.
 */
#include "Libraries/UI/EventTrigger.h"
#include "Libraries/UI/ExecuteEvents.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine::EventSystems
{
namespace eventtrigger_detail
{
// Closes the one-argument event class over BaseEventData. The class slot is read at the time of
// the call, so BaseEventData has to be registered before this runs.
ScriptClass* TriggerEventBase()
{
    ScriptClass* data = ScriptClassSlot<BaseEventData>::klass;
    return Events::GetTevloEventClass(&data, 1);
}
} // namespace eventtrigger_detail
using namespace eventtrigger_detail;

// A new entry listens for PointerClick and owns a fresh callback object, so Execute can invoke it
// before anything has been added to it.
void EventTriggerEntry::Construct()
{
    eventID = TriggerPointerClick;
    callback = static_cast<TriggerEvent*>(Events::NewTevloEvent(ScriptClassSlot<TriggerEvent>::klass));
}

// Several entries may carry the same id; each of them runs, in list order, with the same eventData
// object. A null list means that nothing is stored.
void EventTrigger::Execute(EventTriggerType id, BaseEventData* eventData)
{
    ScriptListOf<EventTriggerEntry*>* list = delegates;
    if (list == nullptr)
        return;
    // Entries added by a callback wait for the next event.
    const int32_t count = list->_size;
    // The size is read again on each pass because a callback may remove entries. If the first of
    // three callbacks leaves one entry, the loop stops at i = 1 instead of reading past the end.
    for (int32_t i = 0; i < count && i < list->_size; ++i)
    {
        // The array is fetched anew each time, since a list that grows during a callback replaces
        // its array.
        EventTriggerEntry* entry = list->Items()->Data()[i];
        // An id loaded from outside the seventeen kinds equals none of them,
        // so its entry never runs.
        if (entry == nullptr || entry->eventID != id || entry->callback == nullptr)
            continue;
        entry->callback->Invoke1(eventData);
    }
}

void RegisterEventTriggerClasses(ScriptImage* image)
{
    constexpr const char* ns = "TevloEngine.EventSystems";
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    ScriptRegisterEnum<EventTriggerType>(image, ns, "EventTriggerType",
        {{"PointerEnter", TriggerPointerEnter}, {"PointerExit", TriggerPointerExit}, {"PointerDown", TriggerPointerDown},
            {"PointerUp", TriggerPointerUp}, {"PointerClick", TriggerPointerClick}, {"Drag", TriggerDrag}, {"Drop", TriggerDrop},
            {"Scroll", TriggerScroll}, {"UpdateSelected", TriggerUpdateSelected}, {"Select", TriggerSelect},
            {"Deselect", TriggerDeselect}, {"Move", TriggerMove}, {"InitializePotentialDrag", TriggerInitializePotentialDrag},
            {"BeginDrag", TriggerBeginDrag}, {"EndDrag", TriggerEndDrag}, {"Submit", TriggerSubmit}, {"Cancel", TriggerCancel}});
    ScriptClassBuilder<TriggerEvent>(image, ns, "EventTrigger/TriggerEvent", TriggerEventBase(), kScriptClassPublic | kScriptClassSerializable);
    ScriptClassBuilder<EventTriggerEntry>(image, ns, "EventTrigger/Entry", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassSerializable)
        .Field("eventID", &EventTriggerEntry::eventID, kScriptFieldPublic)
        .Field("callback", &EventTriggerEntry::callback, kScriptFieldPublic)
        .Method<&EventTriggerEntry::Construct>(".ctor");
    using T = EventTrigger;
    ScriptClassBuilder<T> trigger(image, ns, "EventTrigger", ScriptClassSlot<MonoBehaviour>::klass);
    // InterfaceOf returns null until RegisterExecuteEventsClasses has filled its table, so that
    // function must run before this one.
    for (int k = 0; k < int(EventKind::Count); ++k)
        trigger.Interface(ExecuteEvents::InterfaceOf(EventKind(k)));
    // The public method names equal the operation names in the kKinds table of ExecuteEvents.cpp.
    // Renaming one here would separate it from the interface operation it implements.
    trigger.Record(AddComponentMenuRecord("Event/Event Trigger"))
        .Field("delegates", &T::delegates, kScriptFieldPublic)
        .Method<&T::Execute>("Execute", kScriptMethodPrivate)
        .Method<&T::OnPointerEnter>("OnPointerEnter", kVirtual)
        .Method<&T::OnPointerExit>("OnPointerExit", kVirtual)
        .Method<&T::OnDrag>("OnDrag", kVirtual)
        .Method<&T::OnDrop>("OnDrop", kVirtual)
        .Method<&T::OnPointerDown>("OnPointerDown", kVirtual)
        .Method<&T::OnPointerUp>("OnPointerUp", kVirtual)
        .Method<&T::OnPointerClick>("OnPointerClick", kVirtual)
        .Method<&T::OnSelect>("OnSelect", kVirtual)
        .Method<&T::OnDeselect>("OnDeselect", kVirtual)
        .Method<&T::OnScroll>("OnScroll", kVirtual)
        .Method<&T::OnMove>("OnMove", kVirtual)
        .Method<&T::OnUpdateSelected>("OnUpdateSelected", kVirtual)
        .Method<&T::OnInitializePotentialDrag>("OnInitializePotentialDrag", kVirtual)
        .Method<&T::OnBeginDrag>("OnBeginDrag", kVirtual)
        .Method<&T::OnEndDrag>("OnEndDrag", kVirtual)
        .Method<&T::OnSubmit>("OnSubmit", kVirtual)
        .Method<&T::OnCancel>("OnCancel", kVirtual);
}
} // namespace TevloEngine::EventSystems
