/*
 * Turns polled mouse, touch, axis and button input into pointer and navigation events on game
 * objects. Pointer records sit in a dictionary keyed by pointer id and outlive the frame, because
 * movement, click series and drags are measured against what an earlier frame stored. In a frame a
 * record is first refreshed with position, delta and raycast hit, then goes through press
 * handling, then hover, then drag. The standalone module feeds that path from three mouse buttons
 * and adds navigation for the selected object; the touch module feeds it from fingers, or from the
 * left mouse button where touch is not supported. Mouse reading, hover and drag are called through
 * script methods so that overrides take part, and the registration at the end supplies those
 * methods, so it has to run before any processing.
 */
#include "Libraries/UI/InputModules.h"
#include <cmath>
#include <limits>
#include <vector>
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace TevloEngine::EventSystems
{
namespace inputmodules_detail
{
using UI::Support::Virtual;

// These three are handed to CallOverride by the Call wrappers further down. They stay null until
// RegisterInputModuleClasses has looked them up by name.
const ScriptMethod* g_GetMousePointerEventData = nullptr;
const ScriptMethod* g_ProcessMove = nullptr;
const ScriptMethod* g_ProcessDrag = nullptr;

// Asks the engine's own conversion whether an object counts as present, which is a different
// question from the plain nullptr tests used elsewhere in this code. Keep the two kinds apart when
// editing a condition.
bool Here(Object* o) { return Object::op_Implicit(o); }
bool Same(Object* a, Object* b) { return Object::op_Equality(a, b); }

// Presses of one object closer together than this count as a series.
constexpr float kClickSeriesSeconds = 0.3f;

// Click series and navigation repeats both read this clock, so a changed time scale alters neither
// of them.
float UnscaledNow() { return Time::get_unscaledTime(); }

Vector2 MousePosition()
{
    const Vector3 p = Input::get_mousePosition();
    return Vector2{p.x, p.y};
}

// Left squared because callers only compare it with zero or with a squared threshold, so no root
// is needed.
float SquaredLength(Vector2 v) { return v.x * v.x + v.y * v.y; }

// A name loaded as nothing names no button or axis.
bool ButtonDown(ScriptString* name) { return name != nullptr && Input::GetButtonDown(name); }
float AxisRaw(ScriptString* name) { return name != nullptr ? Input::GetAxisRaw(name) : 0.0f; }

// Construct is a separate step: callers that need it run it on the result themselves, as is done
// for MouseState and PointerEventData.
template<class T>
T* Make()
{
    return UI::Support::NewObject<T>();
}
} // namespace inputmodules_detail
using namespace inputmodules_detail;

// ---- MouseState

void MouseState::Construct()
{
    // The list type is built from the registered ButtonState class, so that class must be
    // registered before a MouseState is constructed.
    m_TrackedButtons = static_cast<ScriptListOf<ButtonState*>*>(
        ScriptNullCheck(ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<ButtonState>::klass))));
}

// Finds the entry by linear search, skipping null items, and appends a new one when the button has
// none yet. The result is therefore never null and a button gets no second entry. A new entry also
// receives its event data at once, so SetButtonState can write through m_EventData directly.
ButtonState* MouseState::GetButtonState(PointerEventData::InputButton button)
{
    ScriptListOf<ButtonState*>* list = ScriptNullCheck(m_TrackedButtons);
    for (int32_t i = 0; i < list->_size; ++i)
        if (list->Items()->Data()[i] != nullptr && list->Items()->Data()[i]->m_Button == button)
            return list->Items()->Data()[i];
    auto* state = Make<ButtonState>();
    state->m_Button = button;
    state->m_EventData = Make<MouseButtonEventData>();
    void* args[] = {state};
    // Appending goes through the list's own Add method, which grows the storage and keeps the
    // count right; writing into Items() here would do neither.
    ScriptMethod* add = ScriptClassFindMethod(list->klass, "Add", 1, kScriptFindInstance);
    add->thunk(add, list, args);
    return state;
}

void MouseState::SetButtonState(PointerEventData::InputButton button, PointerEventData::FramePressState stateForMouseButton, PointerEventData* data)
{
    ButtonState* state = GetButtonState(button);
    // Only the pointer to the record is stored, not a copy. Later changes to the record, such as
    // the delta cleared by ProcessPress, are visible through the button state too.
    state->m_EventData->buttonState = stateForMouseButton;
    state->m_EventData->buttonData = data;
}

// Relies on list entries being non-null and carrying event data, which GetButtonState provides for
// those it adds. An empty list gives false.
bool MouseState::AnyPressesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->_size; ++i)
        if (m_TrackedButtons->Items()->Data()[i]->m_EventData->PressedThisFrame())
            return true;
    return false;
}

bool MouseState::AnyReleasesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->_size; ++i)
        if (m_TrackedButtons->Items()->Data()[i]->m_EventData->ReleasedThisFrame())
            return true;
    return false;
}

// ---- PointerInputModule

void PointerInputModule::Construct()
{
    BaseInputModule::Construct();
    // Maps a pointer id to its record. Mouse buttons use the three fixed ids and touches use their
    // finger id, so all pointers share one table.
    m_PointerData = static_cast<ScriptDictionaryOf<int32_t, PointerEventData*>*>(ScriptNullCheck(
        ScriptCollectionNew(ScriptGetGenericDictionaryClass(ScriptGetCorlib().int32Class, ScriptClassSlot<PointerEventData>::klass))));
    m_MouseState = Make<MouseState>();
    // Without this call the tracked button list would be null and the first GetButtonState would
    // fail its null check.
    m_MouseState->Construct();
}

// Returns true only when this call made the record, not when one was found. With create set, the
// first call for an id gives true and the next gives false with the same record. Without create, a
// missing id gives false and a null record, so such callers must test the pointer and not the
// return value.
bool PointerInputModule::GetPointerData(int32_t id, PointerEventData** data, bool create)
{
    const int32_t entry = ScriptHashedFind(m_PointerData, &id);
    if (entry >= 0)
    {
        *data = *static_cast<PointerEventData**>(ScriptHashedValueAt(m_PointerData, entry));
        return false;
    }
    if (!create)
    {
        *data = nullptr;
        return false;
    }
    PointerEventData* record = Make<PointerEventData>();
    // The record is tied to the event system and given its id before it enters the table, because
    // RemovePointerData later finds the entry through the id stored in the record.
    record->Construct(m_EventSystem);
    record->set_pointerId(id);
    ScriptHashedAdd(m_PointerData, &id, &record, true);
    *data = record;
    return true;
}

// Removal goes by id, not by reference: whatever record is stored under this record's id is
// dropped. A null argument is caught by the null check before anything is removed.
void PointerInputModule::RemovePointerData(PointerEventData* data)
{
    const int32_t id = ScriptNullCheck(data)->get_pointerId();
    ScriptHashedRemove(m_PointerData, &id);
}

// Refreshes the record of one finger and reports whether it went down or up. The old position must
// be read for the delta before it is overwritten: a stored (100, 50) and a touch at (104, 53) give
// a delta of (4, 3).
PointerEventData* PointerInputModule::GetTouchPointerEventData(Touch input, bool* pressed, bool* released)
{
    PointerEventData* data = nullptr;
    // A finger without a record counts as pressed whatever its phase, so a touch first noticed
    // while already moving still gets a full press. A canceled touch is released just like an
    // ended one.
    const bool created = GetPointerData(input.m_FingerId, &data, true);
    data->Reset();
    *pressed = created || input.m_Phase == TouchPhase::Began;
    *released = input.m_Phase == TouchPhase::Canceled || input.m_Phase == TouchPhase::Ended;
    if (created)
        data->set_position(input.m_Position);
    // On a press the delta is forced to zero, since a distance from an earlier position would look
    // like a drag.
    if (*pressed)
        data->set_delta(Vector2{0.0f, 0.0f});
    else
        data->set_delta(Vector2{input.m_Position.x - data->get_position().x, input.m_Position.y - data->get_position().y});
    data->set_position(input.m_Position);
    data->set_button(PointerEventData::Left);
    // With no event system nothing is added to the cache, and the first hit is then taken from the
    // empty list that the previous use left behind.
    if (Here(m_EventSystem))
        m_EventSystem->RaycastAll(data, m_RaycastResultCache);
    data->set_pointerCurrentRaycast(FindFirstRaycast(m_RaycastResultCache));
    // The hit is taken before the shared cache is emptied; leftovers would otherwise mix into the
    // next pointer's raycast. Raising the version marks the list as modified for an enumerator
    // still walking it, as the list's own Clear would.
    m_RaycastResultCache->_size = 0;
    ++m_RaycastResultCache->_version;
    return data;
}

// Copies only what the mouse buttons share: place, movement, scroll, raycast hit and hovered
// object. Press target, drag target, click count, button and pointer id are left alone, so each
// button keeps its own press and drag going.
void PointerInputModule::CopyFromTo(PointerEventData* from, PointerEventData* to)
{
    to->set_position(from->get_position());
    to->set_delta(from->get_delta());
    to->set_scrollDelta(from->get_scrollDelta());
    to->set_pointerCurrentRaycast(from->get_pointerCurrentRaycast());
    to->set_pointerEnter(from->get_pointerEnter());
}

// A button can go down and up between two frames, and the combined state keeps both halves so that
// the click is not lost. For that reason the pair has to be tested before the single cases.
PointerEventData::FramePressState PointerInputModule::StateForMouseButton(int32_t buttonId)
{
    const bool down = Input::GetMouseButtonDown(buttonId);
    const bool up = Input::GetMouseButtonUp(buttonId);
    if (down && up)
        return PointerEventData::PressedAndReleased;
    if (down)
        return PointerEventData::Pressed;
    if (up)
        return PointerEventData::Released;
    return PointerEventData::NotChanged;
}

// Refreshes the three mouse records from one position and one raycast. The returned MouseState is
// the same object on every call, so its contents hold only until the next call.
MouseState* PointerInputModule::GetMousePointerEventData()
{
    PointerEventData* left = nullptr;
    const bool created = GetPointerData(kMouseLeftId, &left, true);
    left->Reset();
    // A new record is first placed at the pointer, which makes the delta computed below come out
    // as zero instead of a jump from the record's initial position.
    if (created)
        left->set_position(MousePosition());
    const Vector2 position = MousePosition();
    left->set_delta(Vector2{position.x - left->get_position().x, position.y - left->get_position().y});
    left->set_position(position);
    left->set_scrollDelta(Input::get_mouseScrollDelta());
    left->set_button(PointerEventData::Left);
    if (Here(m_EventSystem))
        m_EventSystem->RaycastAll(left, m_RaycastResultCache);
    left->set_pointerCurrentRaycast(FindFirstRaycast(m_RaycastResultCache));
    m_RaycastResultCache->_size = 0;
    ++m_RaycastResultCache->_version;

    // The right and middle records are reset every frame as well, so a
    // handler's Use on one of them does not stick to later frames.
    PointerEventData* right = nullptr;
    GetPointerData(kMouseRightId, &right, true);
    right->Reset();
    // The copy has to wait until the left record holds this frame's position, delta and hit, or
    // the other buttons would work with the previous frame's values. The button itself is not
    // copied and is set afterwards.
    CopyFromTo(left, right);
    right->set_button(PointerEventData::Right);
    PointerEventData* middle = nullptr;
    GetPointerData(kMouseMiddleId, &middle, true);
    middle->Reset();
    CopyFromTo(left, middle);
    middle->set_button(PointerEventData::Middle);

    m_MouseState->SetButtonState(PointerEventData::Left, StateForMouseButton(0), left);
    m_MouseState->SetButtonState(PointerEventData::Right, StateForMouseButton(1), right);
    m_MouseState->SetButtonState(PointerEventData::Middle, StateForMouseButton(2), middle);
    return m_MouseState;
}

// A pure lookup that never creates a record, so asking about an unknown id leaves the table
// unchanged and gives null.
PointerEventData* PointerInputModule::GetLastPointerEventData(int32_t id)
{
    PointerEventData* data = nullptr;
    GetPointerData(id, &data, false);
    return data;
}

// Compares squares to avoid a root, and the limit itself counts as reached. A press at (10, 10)
// with the pointer now at (13, 14) gives 9 + 16 = 25, which meets a threshold of 5 because 5 * 5 =
// 25. With the threshold switched off the distance is not looked at.
bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    const Vector2 d{pressPos.x - currentPos.x, pressPos.y - currentPos.y};
    return SquaredLength(d) >= threshold * threshold;
}

// The hover target comes from the raycast stored in the record, so the record must have been
// refreshed in this frame before the call.
void PointerInputModule::ProcessMove(PointerEventData* pointerEvent)
{
    HandlePointerExitAndEnter(pointerEvent, pointerEvent->get_pointerCurrentRaycast().m_GameObject);
}

// Starts a drag once the pointer has gone far enough, then reports each further movement. With a
// threshold of 5 and a press at (100, 100), moving to (103, 102) gives 13, below 25, and nothing
// is sent; moving on to (104, 104) gives 32, so BeginDrag and the first Drag go out in the same
// call.
void PointerInputModule::ProcessDrag(PointerEventData* pointerEvent)
{
    // A pointer that did not move sends nothing, even during a drag. The negated comparison also
    // returns for a delta that is not a number.
    if (!(SquaredLength(pointerEvent->get_delta()) > 0.0f))
        return;
    const float threshold = Here(m_EventSystem) ? float(m_EventSystem->get_pixelDragThreshold()) : 5.0f;
    if (Here(pointerEvent->get_pointerDrag()) && !pointerEvent->get_dragging() &&
        ShouldStartDrag(pointerEvent->get_pressPosition(), pointerEvent->get_position(), threshold, pointerEvent->get_useDragThreshold()))
    {
        // The flag is set after the event, so a BeginDrag handler still sees dragging as false,
        // and the flag keeps the event from being sent twice for one drag.
        ExecuteEvents::Execute(pointerEvent->get_pointerDrag(), pointerEvent, EventKind::BeginDrag);
        pointerEvent->set_dragging(true);
    }
    // The drag target is checked again because the BeginDrag handler has run in between and may
    // have changed the record.
    if (pointerEvent->get_dragging() && Here(pointerEvent->get_pointerDrag()))
    {
        // Dragging an object other than the pressed one ends the press early: the pressed object
        // gets its PointerUp now and the later release can no longer click it. If both are the
        // same object the press stays open, and a click on release remains possible.
        if (!Same(pointerEvent->get_pointerPress(), pointerEvent->get_pointerDrag()))
        {
            ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, EventKind::PointerUp);
            pointerEvent->set_eligibleForClick(false);
            pointerEvent->set_pointerPress(nullptr);
            pointerEvent->set_rawPointerPress(nullptr);
        }
        ExecuteEvents::Execute(pointerEvent->get_pointerDrag(), pointerEvent, EventKind::Drag);
    }
}

// Answers from the hover state last stored for the pointer, without a new raycast. A pointer with
// no record is over nothing.
bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
{
    PointerEventData* data = GetLastPointerEventData(pointerId);
    return data != nullptr && Here(data->get_pointerEnter());
}

// Ends hovering for all known pointers, empties the table and drops the selection. The exits come
// first because they need the records that the table holds.
void PointerInputModule::ClearSelection()
{
    BaseEventData* base = GetBaseEventData();
    // Exit handlers may add or drop records: walk what the cache held.
    std::vector<uint32_t> handles;
    // A plain vector is not known to the garbage collector, so handles keep the records alive even
    // if a handler removes them from the table during the walk below.
    for (int32_t e = ScriptHashedNextEntry(m_PointerData, 0); e >= 0; e = ScriptHashedNextEntry(m_PointerData, e + 1))
        if (auto* record = *static_cast<PointerEventData**>(ScriptHashedValueAt(m_PointerData, e)))
            handles.push_back(ScriptGCHandleNew(record, false));
    for (uint32_t h : handles)
    {
        auto* record = static_cast<PointerEventData*>(ScriptGCHandleGetTarget(h));
        try
        {
            HandlePointerExitAndEnter(record, nullptr);
        }
        catch (...)
        {
            // A throwing handler must not leave handles behind, since each one would keep its
            // record alive for good. The rethrow also means that the table and the selection stay
            // as they are in that case.
            for (uint32_t k : handles)
                ScriptGCHandleFree(k);
            throw;
        }
    }
    for (uint32_t h : handles)
        ScriptGCHandleFree(h);
    // After this, the next refresh of a pointer builds a new record and reports it as created, so
    // its movement starts again from zero.
    ScriptHashedClear(m_PointerData);
    if (Here(m_EventSystem))
        m_EventSystem->SetSelectedGameObject(nullptr, base);
}

// Compares the select handler found for the object, not the object itself, with the current
// selection. Pressing where there is no such handler therefore clears an existing selection. This
// method only clears; choosing a new selection is left to the handlers of the press.
void PointerInputModule::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData* pointerEvent)
{
    GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (Here(m_EventSystem) && !Same(selectHandler, m_EventSystem->get_currentSelectedGameObject()))
        m_EventSystem->SetSelectedGameObject(nullptr, pointerEvent);
}

ScriptString* PointerInputModule::ToString()
{
    std::string text = "<b>Pointer Input Module of type: </b>";
    // Takes the name from the runtime class, so a derived module shows its own name.
    text += klass->name.c_str();
    text += "\n";
    for (int32_t e = ScriptHashedNextEntry(m_PointerData, 0); e >= 0; e = ScriptHashedNextEntry(m_PointerData, e + 1))
    {
        auto* record = *static_cast<PointerEventData**>(ScriptHashedValueAt(m_PointerData, e));
        if (record == nullptr)
            continue;
        text += "<B>Pointer:</b> " + std::to_string(*static_cast<int32_t*>(ScriptHashedKeyAt(m_PointerData, e))) + "\n";
        text += ScriptStringToUtf8(ScriptNullCheck(record->ToString())).c_str();
        text += "\n";
    }
    return ScriptStringNewWithLength(text.data(), text.size());
}

// Runs the press half before the release half, so a button that went down and up within one frame
// gets PointerDown, PointerUp and possibly a click from a single call. The touch flag decides who
// looks after hovering: for touches it begins and ends here, for the mouse it outlives the press.
void PointerInputModule::ProcessPress(PointerEventData* pointerEvent, bool pressed, bool released, bool touch)
{
    GameObject* currentOverGo = pointerEvent->get_pointerCurrentRaycast().m_GameObject;
    if (pressed)
    {
        pointerEvent->set_eligibleForClick(true);
        // The cleared delta makes the ProcessDrag call that follows in the same frame return at
        // once, so a drag cannot begin in the frame of its press.
        pointerEvent->set_delta(Vector2{0.0f, 0.0f});
        pointerEvent->set_dragging(false);
        pointerEvent->set_useDragThreshold(true);
        pointerEvent->set_pressPosition(pointerEvent->get_position());
        pointerEvent->set_pointerPressRaycast(pointerEvent->get_pointerCurrentRaycast());
        // The old selection is dropped before PointerDown is sent; done afterwards, it could undo
        // a selection made by that handler.
        DeselectIfSelectionChanged(currentOverGo, pointerEvent);
        // A finger does not hover before it lands, so the enter event is sent here, ahead of
        // PointerDown. The mouse gets its enter events from ProcessMove.
        if (touch && !Same(pointerEvent->get_pointerEnter(), currentOverGo))
        {
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
            pointerEvent->set_pointerEnter(currentOverGo);
        }
        GameObject* newPressed = ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, EventKind::PointerDown);
        // If nothing handles PointerDown, the click handler becomes the press target, so an object
        // that only handles clicks still matches on release.
        if (newPressed == nullptr)
            newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        const float time = UnscaledNow();
        if (Same(newPressed, pointerEvent->get_lastPress()))
        {
            // The time is measured from the previous press, not from the start of the series.
            // Presses of one object at 1.0, 1.2 and 1.6 seconds count 1, 2 and 1, since the gaps
            // are 0.2 and 0.4.
            const float diff = time - pointerEvent->get_clickTime();
            pointerEvent->set_clickCount(diff < kClickSeriesSeconds ? pointerEvent->get_clickCount() + 1 : 1);
            pointerEvent->set_clickTime(time);
        }
        else
            pointerEvent->set_clickCount(1);
        pointerEvent->set_pointerPress(newPressed);
        pointerEvent->set_rawPointerPress(currentOverGo);
        pointerEvent->set_clickTime(time);
        // The drag target is fixed at the press, so the drag stays with this object when the
        // pointer leaves it.
        pointerEvent->set_pointerDrag(ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo));
        // Sent before any movement. Since the threshold was switched on above, a handler can still
        // switch it off here for this one drag.
        if (pointerEvent->get_pointerDrag() != nullptr)
            ExecuteEvents::Execute(pointerEvent->get_pointerDrag(), pointerEvent, EventKind::InitializePotentialDrag);
    }
    if (released)
    {
        // PointerUp goes to the object that was pressed, wherever the pointer is now.
        ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, EventKind::PointerUp);
        GameObject* upHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        // A click needs the release to be over the same click handler as the press, with no drag
        // of another object having cancelled it. Otherwise, if there is a drag target, the object
        // under the pointer is offered a Drop.
        if (Same(pointerEvent->get_pointerPress(), upHandler) && pointerEvent->get_eligibleForClick())
            ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, EventKind::PointerClick);
        else if (pointerEvent->get_pointerDrag() != nullptr)
            ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, EventKind::Drop);
        pointerEvent->set_eligibleForClick(false);
        pointerEvent->set_pointerPress(nullptr);
        pointerEvent->set_rawPointerPress(nullptr);
        // EndDrag comes after Drop, and the drag target is cleared only after it, because both
        // events may need to know what was being dragged.
        if (pointerEvent->get_pointerDrag() != nullptr && pointerEvent->get_dragging())
            ExecuteEvents::Execute(pointerEvent->get_pointerDrag(), pointerEvent, EventKind::EndDrag);
        pointerEvent->set_dragging(false);
        pointerEvent->set_pointerDrag(nullptr);
        if (touch)
        {
            // The finger has left the screen, so whatever it was over gets its exit and the hover
            // is forgotten.
            ExecuteEvents::ExecuteHierarchy(pointerEvent->get_pointerEnter(), pointerEvent, EventKind::PointerExit);
            pointerEvent->set_pointerEnter(nullptr);
        }
        else if (!Same(currentOverGo, pointerEvent->get_pointerEnter()))
        {
            // Passing null first ends the old hover completely; the second call then enters the
            // current object from a clean start.
            HandlePointerExitAndEnter(pointerEvent, nullptr);
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        }
    }
}

// The module code uses this wrapper and the two below instead of the plain methods, because a
// direct call would pass by an override written in script.
MouseState* PointerInputModule::CallGetMousePointerEventData()
{
    return UI::Support::CallOverride<MouseState*>(this, g_GetMousePointerEventData);
}
void PointerInputModule::CallProcessMove(PointerEventData* pointerEvent) { UI::Support::CallOverride<void>(this, g_ProcessMove, pointerEvent); }
void PointerInputModule::CallProcessDrag(PointerEventData* pointerEvent) { UI::Support::CallOverride<void>(this, g_ProcessDrag, pointerEvent); }

// ---- StandaloneInputModule

void StandaloneInputModule::Construct()
{
    // The base step creates the pointer table and the mouse state that the rest of the class works
    // on.
    PointerInputModule::Construct();
    m_HorizontalAxis = ScriptStringNew("Horizontal");
    m_VerticalAxis = ScriptStringNew("Vertical");
    m_SubmitButton = ScriptStringNew("Submit");
    m_CancelButton = ScriptStringNew("Cancel");
    // Ten actions a second means that a held direction repeats every 0.1 seconds.
    m_InputActionsPerSecond = 10.0f;
}

// The old position has to be saved before the new one is read; ShouldActivateModule takes the
// difference of the two as movement.
void StandaloneInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MousePosition();
}

bool StandaloneInputModule::IsModuleSupported() { return m_AllowActivationOnMobileDevice || Input::get_mousePresent(); }

// One sign of use is enough: submit or cancel, a deflected axis, a moved mouse or a press of the
// left button. The other mouse buttons do not activate the module.
bool StandaloneInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    const Vector2 moved{m_MousePosition.x - m_LastMousePosition.x, m_MousePosition.y - m_LastMousePosition.y};
    return ButtonDown(m_SubmitButton) || ButtonDown(m_CancelButton) || !Mathf::Approximately(AxisRaw(m_HorizontalAxis), 0.0f) ||
        !Mathf::Approximately(AxisRaw(m_VerticalAxis), 0.0f) || SquaredLength(moved) > 0.0f || Input::GetMouseButtonDown(0);
}

void StandaloneInputModule::ActivateModule()
{
    // Both positions are set alike, so movement from before the activation is not taken for new
    // movement.
    m_MousePosition = MousePosition();
    m_LastMousePosition = m_MousePosition;
    if (!Here(m_EventSystem))
        return;
    GameObject* toSelect = m_EventSystem->get_currentSelectedGameObject();
    // An existing selection is kept, and the event system's first choice is used only when there
    // is none.
    if (toSelect == nullptr)
        toSelect = m_EventSystem->get_firstSelectedGameObject();
    m_EventSystem->SetSelectedGameObject(toSelect, GetBaseEventData());
}

// The selected object sees its update event first and can use it up, which skips navigation for
// this frame. A used move likewise holds back submit and cancel. The mouse is processed in either
// case.
void StandaloneInputModule::Process()
{
    const bool used = SendUpdateEventToSelectedObject();
    if (Here(m_EventSystem) && m_EventSystem->get_sendNavigationEvents() && !used)
        if (!SendMoveEventToSelectedObject())
            SendSubmitEventToSelectedObject();
    ProcessMouseEvent();
}

// Returns whether a handler used the event. Without an event system or a selection it returns
// false, which leaves navigation free to run.
bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    if (!Here(m_EventSystem) || m_EventSystem->get_currentSelectedGameObject() == nullptr)
        return false;
    BaseEventData* data = GetBaseEventData();
    ExecuteEvents::Execute(m_EventSystem->get_currentSelectedGameObject(), data, EventKind::UpdateSelected);
    return data->get_used();
}

// A fresh press goes through at once, while a held direction waits for the time set after the last
// move. The comparison is strict, so an infinite m_NextAction blocks repeats completely.
bool StandaloneInputModule::AllowMoveEventProcessing(float time)
{
    return ButtonDown(m_HorizontalAxis) || ButtonDown(m_VerticalAxis) || time > m_NextAction;
}

// In the frame of a press an axis may have risen only part of the way, so its sign is stretched to
// full strength: 0.2 becomes 1 and -0.3 becomes -1. A reading of exactly 0 has no direction and
// stays 0.
Vector2 StandaloneInputModule::GetRawMoveVector()
{
    Vector2 move{AxisRaw(m_HorizontalAxis), AxisRaw(m_VerticalAxis)};
    if (ButtonDown(m_HorizontalAxis))
        move.x = move.x < 0.0f ? -1.0f : (move.x > 0.0f ? 1.0f : move.x);
    if (ButtonDown(m_VerticalAxis))
        move.y = move.y < 0.0f ? -1.0f : (move.y > 0.0f ? 1.0f : move.y);
    return move;
}

bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    const float time = UnscaledNow();
    if (!AllowMoveEventProcessing(time))
        return false;
    const Vector2 v = GetRawMoveVector();
    AxisEventData* data = GetAxisEventData(v.x, v.y, 0.6f);
    // No event is sent for a move vector of zero, so idle axes do not reach the selected object.
    if (!Mathf::Approximately(data->get_moveVector().x, 0.0f) || !Mathf::Approximately(data->get_moveVector().y, 0.0f))
        ExecuteEvents::Execute(Here(m_EventSystem) ? m_EventSystem->get_currentSelectedGameObject() : nullptr, data, EventKind::Move);
    // A rate that is not positive repeats nothing: only new presses move.
    const float rate = m_InputActionsPerSecond;
    // At a rate of 10 and a time of 2.0 the next repeat is allowed after 2.1. The test of the rate
    // also keeps a zero from being divided by.
    m_NextAction = rate > 0.0f ? time + 1.0f / rate : std::numeric_limits<float>::infinity();
    return data->get_used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    if (!Here(m_EventSystem) || m_EventSystem->get_currentSelectedGameObject() == nullptr)
        return false;
    BaseEventData* data = GetBaseEventData();
    if (ButtonDown(m_SubmitButton))
        ExecuteEvents::Execute(m_EventSystem->get_currentSelectedGameObject(), data, EventKind::Submit);
    // The selection is read again because the Submit handler may have changed it. Both events
    // share one data object, so the result is true if either was used.
    if (ButtonDown(m_CancelButton))
        ExecuteEvents::Execute(m_EventSystem->get_currentSelectedGameObject(), data, EventKind::Cancel);
    return data->get_used();
}

// Lets an idle mouse skip the whole event path. The left record is enough for movement and
// scrolling, as the other two hold copies of its values.
bool StandaloneInputModule::UseMouse(bool pressed, bool released, PointerEventData* pointerData)
{
    return pressed || released || pointerData->IsPointerMoving() || pointerData->IsScrolling();
}

// Presses of all three buttons are handled, but hover and scroll belong to the left record alone,
// so they are not reported three times.
void StandaloneInputModule::ProcessMouseEvent()
{
    MouseState* mouse = CallGetMousePointerEventData();
    const bool pressed = mouse->AnyPressesThisFrame();
    const bool released = mouse->AnyReleasesThisFrame();
    MouseButtonEventData* left = mouse->GetButtonData(PointerEventData::Left);
    if (!UseMouse(pressed, released, left->buttonData))
        return;
    // Press handling comes before the drag call: a press must set the drag target first, and a
    // release has already cleared it, so no Drag follows an EndDrag.
    ProcessMousePress(left);
    CallProcessMove(left->buttonData);
    CallProcessDrag(left->buttonData);
    MouseButtonEventData* right = mouse->GetButtonData(PointerEventData::Right);
    ProcessMousePress(right);
    CallProcessDrag(right->buttonData);
    MouseButtonEventData* middle = mouse->GetButtonData(PointerEventData::Middle);
    ProcessMousePress(middle);
    CallProcessDrag(middle->buttonData);
    if (!Mathf::Approximately(SquaredLength(left->buttonData->get_scrollDelta()), 0.0f))
    {
        // Scrolling goes to the handler found for the object under the pointer, whatever is
        // selected.
        GameObject* target = ExecuteEvents::GetEventHandler<IScrollHandler>(left->buttonData->get_pointerCurrentRaycast().m_GameObject);
        ExecuteEvents::ExecuteHierarchy(target, left->buttonData, EventKind::Scroll);
    }
}

void StandaloneInputModule::ProcessMousePress(MouseButtonEventData* data)
{
    ProcessPress(data->buttonData, data->PressedThisFrame(), data->ReleasedThisFrame(), false);
}

// ---- TouchInputModule

bool TouchInputModule::UseFakeInput() { return !Input::get_touchSupported(); }

// These positions matter only for faked input; real touches bring their own.
void TouchInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MousePosition();
}

bool TouchInputModule::IsModuleSupported() { return m_AllowActivationOnStandalone || Input::get_touchSupported(); }

// With faked input a left press or any mouse movement activates the module. With real touches a
// finger must be on the screen: one that has just ended or was canceled does not count.
bool TouchInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    if (UseFakeInput())
    {
        const Vector2 moved{m_MousePosition.x - m_LastMousePosition.x, m_MousePosition.y - m_LastMousePosition.y};
        return Input::GetMouseButtonDown(0) || SquaredLength(moved) > 0.0f;
    }
    const int32_t count = Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const TouchPhase phase = Input::GetTouch(i).m_Phase;
        if (phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary)
            return true;
    }
    return false;
}

void TouchInputModule::Process()
{
    if (UseFakeInput())
        FakeTouches();
    else
        ProcessTouchEvents();
}

void TouchInputModule::ProcessTouchEvents()
{
    const int32_t count = Input::get_touchCount();
    // Handlers run inside the loop, so the current count is checked again before a touch is read
    // by index. The count taken at the start keeps the loop from growing.
    for (int32_t i = 0; i < count && i < Input::get_touchCount(); ++i)
    {
        bool pressed = false, released = false;
        PointerEventData* pointer = GetTouchPointerEventData(Input::GetTouch(i), &pressed, &released);
        ProcessTouchPress(pointer, pressed, released);
        // The record goes only after the press handling has sent the final events from it. A later
        // touch that reuses the finger id then starts with a new record, and a lifted finger gets
        // no move or drag.
        if (released)
            RemovePointerData(pointer);
        else
        {
            CallProcessMove(pointer);
            CallProcessDrag(pointer);
        }
    }
}

// Plays one finger with the left button; the other buttons are read but send nothing. Unlike a
// finger's record, the mouse record is kept after the release.
void TouchInputModule::FakeTouches()
{
    MouseState* mouse = CallGetMousePointerEventData();
    MouseButtonEventData* left = mouse->GetButtonData(PointerEventData::Left);
    if (left->PressedThisFrame())
        left->buttonData->set_delta(Vector2{0.0f, 0.0f});
    ProcessTouchPress(left->buttonData, left->PressedThisFrame(), left->ReleasedThisFrame());
    // Hover and drag run only while the button is held, because a finger that is not down cannot
    // hover over anything.
    if (Input::GetMouseButton(0))
    {
        CallProcessMove(left->buttonData);
        CallProcessDrag(left->buttonData);
    }
}

void TouchInputModule::ProcessTouchPress(PointerEventData* pointerEvent, bool pressed, bool released)
{
    ProcessPress(pointerEvent, pressed, released, true);
}

ScriptString* TouchInputModule::ToString()
{
    const bool fake = UseFakeInput();
    std::string text = fake ? "Input: Faked" : "Input: Touch";
    // A missing record becomes empty text, so its touch line still shows the id.
    auto recordText = [](PointerEventData* record) {
        return record != nullptr ? std::string(ScriptStringToUtf8(ScriptNullCheck(record->ToString())).c_str()) : std::string();
    };
    for (int32_t e = ScriptHashedNextEntry(m_PointerData, 0); e >= 0; e = ScriptHashedNextEntry(m_PointerData, e + 1))
    {
        const int32_t id = *static_cast<int32_t*>(ScriptHashedKeyAt(m_PointerData, e));
        auto* record = *static_cast<PointerEventData**>(ScriptHashedValueAt(m_PointerData, e));
        // Faked: the left mouse record alone; touches: each (id, record)
        // pair as a pair shows itself.
        if (fake)
        {
            if (id == kMouseLeftId && record != nullptr)
                text += "\n" + recordText(record);
            continue;
        }
        text += "\n[" + std::to_string(id) + ", " + recordText(record) + "]";
    }
    return ScriptStringNewWithLength(text.data(), text.size());
}

namespace
{
// The pointer ids of the mouse buttons as scripts read them.
int32_t g_MouseLeftId = PointerInputModule::kMouseLeftId;
int32_t g_MouseRightId = PointerInputModule::kMouseRightId;
int32_t g_MouseMiddleId = PointerInputModule::kMouseMiddleId;
} // namespace

// The order matters: a class has to exist before another names it as its parent, so the shared
// pointer module is built before the two concrete ones, and BaseInputModule must already be
// registered when this runs.
void RegisterInputModuleClasses(ScriptImage* image)
{
    constexpr uint32_t kConstant = kScriptFieldPublic | kScriptFieldStatic | kScriptFieldLiteral;
    constexpr const char* ns = "TevloEngine.EventSystems";
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    // Hooks are the protected virtual methods that a script subclass replaces. The Call wrappers
    // look for overrides of exactly these.
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    constexpr uint32_t kRun = kScriptFieldPrivate;
    constexpr uint32_t kStored = kScriptFieldFamily;

    ScriptClassBuilder<MouseButtonEventData>(image, ns, "PointerInputModule/MouseButtonEventData", ScriptGetCorlib().objectClass)
        .Field("buttonState", &MouseButtonEventData::buttonState, kScriptFieldPublic)
        .Field("buttonData", &MouseButtonEventData::buttonData, kScriptFieldPublic)
        .Method<&MouseButtonEventData::PressedThisFrame>("PressedThisFrame")
        .Method<&MouseButtonEventData::ReleasedThisFrame>("ReleasedThisFrame");
    ScriptClassBuilder<ButtonState>(image, ns, "PointerInputModule/ButtonState", ScriptGetCorlib().objectClass)
        .Field("m_Button", &ButtonState::m_Button, kRun)
        .Field("m_EventData", &ButtonState::m_EventData, kRun)
        .Method<&ButtonState::get_button>("get_button")
        .Method<&ButtonState::set_button>("set_button")
        .Method<&ButtonState::get_eventData>("get_eventData")
        .Method<&ButtonState::set_eventData>("set_eventData");
    ScriptClassBuilder<MouseState>(image, ns, "PointerInputModule/MouseState", ScriptGetCorlib().objectClass)
        .Field("m_TrackedButtons", &MouseState::m_TrackedButtons, kRun)
        .Method<&MouseState::Construct>(".ctor")
        .Method<&MouseState::GetButtonState>("GetButtonState")
        .Method<&MouseState::SetButtonState>("SetButtonState")
        .Method<&MouseState::AnyPressesThisFrame>("AnyPressesThisFrame")
        .Method<&MouseState::AnyReleasesThisFrame>("AnyReleasesThisFrame");

    using P = PointerInputModule;
    // The id constants are registered through variables because StaticField takes an address to
    // read the value from.
    ScriptClass* pointer = ScriptClassBuilder<P>(image, ns, "PointerInputModule", ScriptClassSlot<BaseInputModule>::klass,
        kScriptClassPublic | kScriptClassAbstract)
                               .Field("m_PointerData", &P::m_PointerData, kScriptFieldFamily)
                               .Field("m_MouseState", &P::m_MouseState, kRun)
                               .StaticField("kMouseLeftId", &g_MouseLeftId, kConstant)
                               .StaticField("kMouseRightId", &g_MouseRightId, kConstant)
                               .StaticField("kMouseMiddleId", &g_MouseMiddleId, kConstant)
                               .Method<&P::Construct>(".ctor", kScriptMethodFamily)
                               .Method<&P::GetMousePointerEventData>("GetMousePointerEventData", kHook)
                               .Method<&P::ProcessMove>("ProcessMove", kHook)
                               .Method<&P::ProcessDrag>("ProcessDrag", kHook)
                               .Method<&P::IsPointerOverGameObject>("IsPointerOverGameObject", kVirtual)
                               .Method<&P::ToString>("ToString", kVirtual)
                               .Method<&P::GetPointerData>("GetPointerData", kScriptMethodFamily)
                               .Method<&P::RemovePointerData>("RemovePointerData", kScriptMethodFamily)
                               .Method<&P::GetTouchPointerEventData>("GetTouchPointerEventData", kScriptMethodFamily)
                               .Method<&P::CopyFromTo>("CopyFromTo", kScriptMethodFamily)
                               .Method<&P::StateForMouseButton>("StateForMouseButton", kScriptMethodFamily)
                               .Method<&P::GetLastPointerEventData>("GetLastPointerEventData", kScriptMethodFamily)
                               .Method<&P::ShouldStartDrag>("ShouldStartDrag", kScriptMethodPrivate)
                               .Method<&P::ClearSelection>("ClearSelection", kScriptMethodFamily)
                               .Method<&P::DeselectIfSelectionChanged>("DeselectIfSelectionChanged", kScriptMethodFamily);
    // The lookup goes by name and argument count, so both must match the registrations above.
    // Renaming one of these methods on one side only would leave the wrapper without its method.
    g_GetMousePointerEventData = ScriptClassFindMethod(pointer, "GetMousePointerEventData", 0, kScriptFindInstance);
    g_ProcessMove = ScriptClassFindMethod(pointer, "ProcessMove", 1, kScriptFindInstance);
    g_ProcessDrag = ScriptClassFindMethod(pointer, "ProcessDrag", 1, kScriptFindInstance);

    using S = StandaloneInputModule;
    constexpr const char* kModeNote = "Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.";
    ScriptClass* inputMode =
        ScriptRegisterEnum<S::InputMode>(image, ns, "StandaloneInputModule/InputMode", {{"Mouse", S::Mouse}, {"Buttons", S::Buttons}});
    // The record and its class are added together, one to each list, which keeps the two lists in
    // step. Nothing is added if either the record or the enum is missing.
    if (ScriptAttributeRecord* record = ObsoleteRecord(kModeNote); record != nullptr && inputMode != nullptr)
    {
        inputMode->records.push_back(record);
        inputMode->attributes.push_back(record->attributeClass);
    }
    // A FieldRecord or MethodRecord belongs to the entry just before it, so the pairs must stay
    // together when the chain is changed. The names, rate and activation flag carry the serialize
    // record; the repeat time and mouse positions are working state and do not.
    ScriptClassBuilder<S>(image, ns, "StandaloneInputModule", pointer)
        .Record(AddComponentMenuRecord("Event/Standalone Input Module"))
        .Field("m_NextAction", &S::m_NextAction, kRun)
        .Field("m_LastMousePosition", &S::m_LastMousePosition, kRun)
        .Field("m_MousePosition", &S::m_MousePosition, kRun)
        .Field("m_HorizontalAxis", &S::m_HorizontalAxis, kRun)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_VerticalAxis", &S::m_VerticalAxis, kRun)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_SubmitButton", &S::m_SubmitButton, kRun)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_CancelButton", &S::m_CancelButton, kRun)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_InputActionsPerSecond", &S::m_InputActionsPerSecond, kRun)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_AllowActivationOnMobileDevice", &S::m_AllowActivationOnMobileDevice, kRun)
        .FieldRecord(SerializeFieldRecord())
        .Method<&S::Construct>(".ctor", kScriptMethodFamily)
        .Method<&S::get_inputMode>("get_inputMode")
        .MethodRecord(ObsoleteRecord(kModeNote))
        .Method<&S::get_horizontalAxis>("get_horizontalAxis")
        .Method<&S::set_horizontalAxis>("set_horizontalAxis")
        .Method<&S::get_verticalAxis>("get_verticalAxis")
        .Method<&S::set_verticalAxis>("set_verticalAxis")
        .Method<&S::get_submitButton>("get_submitButton")
        .Method<&S::set_submitButton>("set_submitButton")
        .Method<&S::get_cancelButton>("get_cancelButton")
        .Method<&S::set_cancelButton>("set_cancelButton")
        .Method<&S::get_inputActionsPerSecond>("get_inputActionsPerSecond")
        .Method<&S::set_inputActionsPerSecond>("set_inputActionsPerSecond")
        .Method<&S::get_allowActivationOnMobileDevice>("get_allowActivationOnMobileDevice")
        .Method<&S::set_allowActivationOnMobileDevice>("set_allowActivationOnMobileDevice")
        .Method<&S::UpdateModule>("UpdateModule", kVirtual)
        .Method<&S::IsModuleSupported>("IsModuleSupported", kVirtual)
        .Method<&S::ShouldActivateModule>("ShouldActivateModule", kVirtual)
        .Method<&S::ActivateModule>("ActivateModule", kVirtual)
        .Method<&S::DeactivateModule>("DeactivateModule", kVirtual)
        .Method<&S::Process>("Process", kVirtual);

    using T = TouchInputModule;
    ScriptClassBuilder<T>(image, ns, "TouchInputModule", pointer)
        .Record(AddComponentMenuRecord("Event/Touch Input Module"))
        .Field("m_LastMousePosition", &T::m_LastMousePosition, kRun)
        .Field("m_MousePosition", &T::m_MousePosition, kRun)
        .Field("m_AllowActivationOnStandalone", &T::m_AllowActivationOnStandalone, kStored)
        .FieldRecord(SerializeFieldRecord())
        .Method<&T::get_allowActivationOnStandalone>("get_allowActivationOnStandalone")
        .Method<&T::set_allowActivationOnStandalone>("set_allowActivationOnStandalone")
        .Method<&T::UpdateModule>("UpdateModule", kVirtual)
        .Method<&T::IsModuleSupported>("IsModuleSupported", kVirtual)
        .Method<&T::ShouldActivateModule>("ShouldActivateModule", kVirtual)
        .Method<&T::DeactivateModule>("DeactivateModule", kVirtual)
        .Method<&T::Process>("Process", kVirtual)
        .Method<&T::ToString>("ToString", kVirtual);
}
} // namespace TevloEngine::EventSystems
