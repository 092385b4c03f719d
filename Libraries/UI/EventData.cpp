/*
 * Holds the event records passed to UI handlers, the raycast result they carry and the shared list
 * of raycasters. Records keep a link to their EventSystem and forward questions about selection
 * and input module to it, while their cameras come from the raycaster stored in a raycast result.
 * A raycaster joins the list in OnEnable and leaves it in OnDisable, and the manager's methods
 * reach that list through one helper that creates it on demand. RegisterEventDataClasses must run
 * first, since it finds the method that EventCamera dispatches on.
 */
#include "Libraries/UI/EventData.h"
#include "Libraries/UI/EventSystem.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/Core/TevloString.h"

namespace TevloEngine::EventSystems
{
// The field is cast back to EventSystem, which holds because Construct takes nothing else. A
// record without an event system stops at the null check.
BaseInputModule* BaseEventData::get_currentInputModule()
{
    return static_cast<EventSystem*>(ScriptNullCheck(m_EventSystem))->get_currentInputModule();
}
// The record stores no selection of its own: it reads the event system's current one, so records
// of the same system agree.
GameObject* BaseEventData::get_selectedObject()
{
    return static_cast<EventSystem*>(ScriptNullCheck(m_EventSystem))->get_currentSelectedGameObject();
}
// Passes this record along as the event data of the selection change.
void BaseEventData::set_selectedObject(GameObject* value)
{
    static_cast<EventSystem*>(ScriptNullCheck(m_EventSystem))->SetSelectedGameObject(value, this);
}

namespace
{
// The abstract get_eventCamera method of BaseRaycaster, looked up during registration and used by
// EventCamera to find the override.
ScriptMethod* g_EventCamera = nullptr;

// False for null and also for an object that was destroyed while its wrapper is still referenced,
// which a plain pointer test would miss.
bool Alive(Object* o) { return Object::op_Implicit(o); }

// A raycast result can outlive its raycaster, so a missing or destroyed module gives no camera
// instead of a call on it.
Camera* CameraOf(BaseRaycaster* module) { return Alive(module) ? module->EventCamera() : nullptr; }

// Creates the list on first use. The manager's methods all go through here, so none of them has to
// handle a null list, whichever is called first.
ScriptListOf<BaseRaycaster*>* Raycasters()
{
    if (RaycasterManager::s_Raycasters == nullptr)
    {
        RaycasterManager::s_Raycasters = static_cast<ScriptListOf<BaseRaycaster*>*>(
            ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<BaseRaycaster>::klass)));
        ScriptNullCheck(RaycasterManager::s_Raycasters);
    }
    return RaycasterManager::s_Raycasters;
}

// An object's own text form; null (or destroyed: the wrapper still
// answers) as nothing, as string concatenation shows it.
std::string TextOf(ScriptObject* o)
{
    if (o == nullptr)
        return std::string();
    // Looked up once, on the root object class; CallOverride then picks the version belonging to
    // the class of the object at hand.
    static const ScriptMethod* toString = ScriptClassFindMethod(ScriptGetCorlib().objectClass, "ToString", 0, kScriptFindInstance);
    ScriptString* s = UI::Support::CallOverride<ScriptString*>(o, toString);
    return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string();
}

// Boxes the value so that its class's own ToString writes it, as for any other object.
template<class V>
std::string ValueText(V value)
{
    return TextOf(ScriptValueBox(ScriptClassSlot<V>::klass, &value));
}

// FormatValue appends to a string it is given; returning that string lets ToString join the pieces
// with +.
std::string NumberText(FormatArg value)
{
    std::string out;
    FormatValue(value, "", out);
    return out;
}

// The capitalised spelling is the one a script Boolean prints.
const char* FlagText(bool value) { return value ? "True" : "False"; }

// Compares pointers, not Object equality, so a raycaster that counts as destroyed can still be
// found and taken out of the list.
int32_t IndexOf(ScriptListOf<BaseRaycaster*>* list, BaseRaycaster* r)
{
    for (int32_t i = 0; i < list->_size; ++i)
        if (list->Items()->Data()[i] == r)
            return i;
    return -1;
}
} // namespace

// ---- RaycastResult

bool RaycastResult::get_isValid() { return Alive(module) && Alive(m_GameObject); }

// Each label is written even when its object is gone; only the value after it is left out. A
// cleared result therefore starts with an empty "Name: ", an empty "module: " and then "distance:
// 0".
ScriptString* RaycastResult::ToString()
{
    std::string text = "Name: ";
    if (Alive(m_GameObject))
        text += ScriptStringToUtf8(m_GameObject->get_name()).c_str();
    text += "\nmodule: ";
    // Prints the camera component found beside the raycaster, not the raycaster itself; without
    // such a camera TextOf adds nothing.
    if (Alive(module))
        text += TextOf(module->GetComponent<Camera>());
    text += "\ndistance: " + NumberText(FormatArg::Single(distance));
    // The index is stored as a float, unlike depth and the sorting values, and is formatted as
    // one.
    text += "\nindex: " + NumberText(FormatArg::Single(index));
    text += "\ndepth: " + NumberText(FormatArg::Int(depth, 4));
    text += "\nworldNormal: " + ValueText(worldNormal);
    text += "\nworldPosition: " + ValueText(worldPosition);
    // A raycaster's priorities come from its class's override.
    text += "\nmodule.sortOrderPriority: ";
    if (Alive(module))
        text += NumberText(FormatArg::Int(module->SortOrderPriority(), 4));
    text += "\nmodule.renderOrderPriority: ";
    if (Alive(module))
        text += NumberText(FormatArg::Int(module->RenderOrderPriority(), 4));
    text += "\nsortingLayer: " + NumberText(FormatArg::Int(sortingLayer, 4));
    text += "\nsortingOrder: " + NumberText(FormatArg::Int(sortingOrder, 4));
    return ScriptStringNewWithLength(text.data(), text.size());
}

// Makes the result invalid, since get_isValid needs both the object and the module. The normal
// goes back to (0, 1, 0), not to zero.
void RaycastResult::Clear()
{
    m_GameObject = nullptr;
    module = nullptr;
    distance = 0.0f;
    index = 0.0f;
    depth = 0;
    sortingLayer = 0;
    sortingOrder = 0;
    worldPosition = Vector3{0.0f, 0.0f, 0.0f};
    worldNormal = Vector3{0.0f, 1.0f, 0.0f};
}

// ---- Records

void BaseEventData::Construct(EventSystem* eventSystem) { m_EventSystem = eventSystem; }

// A fresh move event has no direction: MoveNone must be set explicitly because, in the enum, Left
// may be what a zeroed field would read as.
void AxisEventData::Construct(EventSystem* eventSystem)
{
    BaseEventData::Construct(eventSystem);
    m_MoveVector = Vector2{0.0f, 0.0f};
    m_MoveDir = MoveNone;
}

// Sets the defaults of a pointer that has touched nothing. The two raycasts are reset through
// RaycastResult::Clear, so their normals are (0, 1, 0), whereas the record's own m_WorldNormal is
// zero. Drag threshold is on and the button is Left until the input code says otherwise.
void PointerEventData::Construct(EventSystem* eventSystem)
{
    BaseEventData::Construct(eventSystem);
    m_PointerPress = nullptr;
    m_PointerEnter = nullptr;
    m_LastPress = nullptr;
    m_RawPointerPress = nullptr;
    m_PointerDrag = nullptr;
    m_PointerCurrentRaycast.Clear();
    m_PointerPressRaycast.Clear();
    m_EligibleForClick = false;
    m_PointerId = -1;
    m_Position = m_Delta = m_PressPosition = m_ScrollDelta = Vector2{0.0f, 0.0f};
    m_WorldPosition = m_WorldNormal = Vector3{0.0f, 0.0f, 0.0f};
    m_ClickTime = 0.0f;
    m_ClickCount = 0;
    m_UseDragThreshold = true;
    m_Dragging = false;
    m_Button = Left;
}

// Remembers the previous target in m_LastPress. Setting A, then B, then null leaves B as the last
// press. Setting the current target again changes nothing; without the early return, the last
// press would be overwritten with the same object.
void PointerEventData::set_pointerPress(GameObject* value)
{
    if (Object::op_Equality(m_PointerPress, value))
        return;
    m_LastPress = m_PointerPress;
    m_PointerPress = value;
}

// The camera of the raycaster now under the pointer; it changes as m_PointerCurrentRaycast is
// updated.
Camera* PointerEventData::get_enterEventCamera() { return CameraOf(m_PointerCurrentRaycast.module); }
// The camera of the raycaster that was hit at the press, which can differ from the one above once
// the pointer has moved on.
Camera* PointerEventData::get_pressEventCamera() { return CameraOf(m_PointerPressRaycast.module); }

// Writes a label and a value per line, with a line break after the last one too. The bold tags are
// part of the text. Objects that are null leave an empty value.
ScriptString* PointerEventData::ToString()
{
    std::string text;
    // Appends to the captured text, so the calls below fix the order of the output.
    auto line = [&text](const char* label, const std::string& value) {
        text += label;
        text += value;
        text += "\n";
    };
    line("<b>Position</b>: ", ValueText(m_Position));
    line("<b>delta</b>: ", ValueText(m_Delta));
    line("<b>eligibleForClick</b>: ", FlagText(m_EligibleForClick));
    line("<b>pointerEnter</b>: ", TextOf(m_PointerEnter));
    line("<b>pointerPress</b>: ", TextOf(m_PointerPress));
    line("<b>lastPointerPress</b>: ", TextOf(m_LastPress));
    line("<b>pointerDrag</b>: ", TextOf(m_PointerDrag));
    line("<b>Use Drag Threshold</b>: ", FlagText(m_UseDragThreshold));
    return ScriptStringNewWithLength(text.data(), text.size());
}

// ---- Raycasters

void BaseRaycaster::OnEnable() { RaycasterManager::AddRaycaster(this); }
// The counterpart of OnEnable. An override of either hook has to call the base version, or the
// list no longer matches which raycasters are enabled.
void BaseRaycaster::OnDisable() { RaycasterManager::RemoveRaycasters(this); }

// The base method is abstract, so the call has to be dispatched on the object's own class; this
// works only after registration has set g_EventCamera.
Camera* BaseRaycaster::EventCamera() { return UI::Support::CallOverride<Camera*>(this, g_EventCamera); }
// Native code calls this wrapper instead of get_sortOrderPriority, because a direct call would run
// the base version and miss an override in a script class.
int32_t BaseRaycaster::SortOrderPriority() { return UI::Support::Virtual<&BaseRaycaster::get_sortOrderPriority>(this); }
int32_t BaseRaycaster::RenderOrderPriority() { return UI::Support::Virtual<&BaseRaycaster::get_renderOrderPriority>(this); }

// One list for the whole program, null until Raycasters() first creates it.
ScriptListOf<BaseRaycaster*>* RaycasterManager::s_Raycasters = nullptr;

// Adding a raycaster twice leaves it in the list once. That matters on removal, which takes out a
// single entry.
void RaycasterManager::AddRaycaster(BaseRaycaster* baseRaycaster)
{
    ScriptListOf<BaseRaycaster*>* list = Raycasters();
    if (IndexOf(list, baseRaycaster) >= 0)
        return;
    void* args[] = {baseRaycaster};
    // Goes through the list class's own Add, so growing the array and updating the size stay with
    // the list.
    ScriptMethod* add = ScriptClassFindMethod(list->klass, "Add", 1, kScriptFindInstance);
    add->thunk(add, list, args);
}

// Removes one entry and keeps the order of the rest; an unknown raycaster is ignored. Taking A out
// of [A, B, C] first gives [B, C, C], then the last slot is cleared and the size becomes 2.
void RaycasterManager::RemoveRaycasters(BaseRaycaster* baseRaycaster)
{
    ScriptListOf<BaseRaycaster*>* list = Raycasters();
    const int32_t at = IndexOf(list, baseRaycaster);
    if (at < 0)
        return;
    BaseRaycaster** data = list->Items()->Data();
    // The bound i + 1 < _size keeps the read of the next item inside the used part; for the last
    // item the loop does not run at all.
    for (int32_t i = at; i + 1 < list->_size; ++i)
        data[i] = data[i + 1];
    // Shrinks the list first, so the new size is the index of the freed slot. Clearing it keeps
    // the array from holding on to a removed raycaster.
    data[--list->_size] = nullptr;
    // The items were moved without the list's own methods, so its version is raised here for
    // enumerators to notice the change.
    ++list->_version;
}

// Hands out the live list, not a copy: later enables and disables show up in it, and changes made
// by the caller affect the manager.
ScriptListOf<BaseRaycaster*>* RaycasterManager::GetRaycasters() { return Raycasters(); }
int32_t RaycasterManager::Count() { return Raycasters()->_size; }

// An index outside the list gives null, so a native loop that runs while raycasters are being
// disabled has to check for null rather than expect an error.
BaseRaycaster* RaycasterManager::At(int32_t i)
{
    ScriptListOf<BaseRaycaster*>* list = Raycasters();
    return i >= 0 && i < list->_size ? list->Items()->Data()[i] : nullptr;
}

// Registers the types in order of dependence: enums and RaycastResult before the records with
// fields of those types, and BaseEventData before the two records that take it as their base
// through its class slot.
void RegisterEventDataClasses(ScriptImage* image)
{
    // Each note is used for both the getter and the setter of its property.
    constexpr const char* kWorldPositionNote = "Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition";
    constexpr const char* kWorldNormalNote = "Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal";
    constexpr const char* ns = "TevloEngine.EventSystems";
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    constexpr uint32_t kPrivate = kScriptFieldPrivate;

    // The names are what scripts see; the native enumerators differ from them, as in MoveLeft for
    // Left.
    ScriptRegisterEnum<MoveDirection>(image, ns, "MoveDirection",
        {{"Left", MoveLeft}, {"Up", MoveUp}, {"Right", MoveRight}, {"Down", MoveDown}, {"None", MoveNone}});
    ScriptRegisterEnum<EventHandle>(image, ns, "EventHandle", {{"Unused", Unused}, {"Used", Used}});
    ScriptRegisterEnum<PointerEventData::InputButton>(image, ns, "PointerEventData/InputButton",
        {{"Left", PointerEventData::Left}, {"Right", PointerEventData::Right}, {"Middle", PointerEventData::Middle}});
    ScriptRegisterEnum<PointerEventData::FramePressState>(image, ns, "PointerEventData/FramePressState",
        {{"Pressed", PointerEventData::Pressed}, {"Released", PointerEventData::Released},
            {"PressedAndReleased", PointerEventData::PressedAndReleased}, {"NotChanged", PointerEventData::NotChanged}});

    // A value type, so scripts copy it on assignment. m_GameObject is private and reached through
    // its accessors; the other fields are public.
    ScriptClassBuilder<RaycastResult>(image, ns, "RaycastResult", ScriptGetCorlib().valueTypeClass)
        .Field("m_GameObject", &RaycastResult::m_GameObject, kPrivate)
        .Field("module", &RaycastResult::module, kScriptFieldPublic)
        .Field("distance", &RaycastResult::distance, kScriptFieldPublic)
        .Field("index", &RaycastResult::index, kScriptFieldPublic)
        .Field("depth", &RaycastResult::depth, kScriptFieldPublic)
        .Field("sortingLayer", &RaycastResult::sortingLayer, kScriptFieldPublic)
        .Field("sortingOrder", &RaycastResult::sortingOrder, kScriptFieldPublic)
        .Field("worldPosition", &RaycastResult::worldPosition, kScriptFieldPublic)
        .Field("worldNormal", &RaycastResult::worldNormal, kScriptFieldPublic)
        .Method<&RaycastResult::get_gameObject>("get_gameObject")
        .Method<&RaycastResult::set_gameObject>("set_gameObject")
        .Method<&RaycastResult::get_isValid>("get_isValid")
        .Method<&RaycastResult::Clear>("Clear")
        .Method<&RaycastResult::ToString>("ToString", kVirtual);

    // Construct is registered as .ctor, so creating a record from a script runs the same setup as
    // native code that calls Construct.
    ScriptClassBuilder<BaseEventData>(image, ns, "BaseEventData", ScriptGetCorlib().objectClass)
        .Field("m_EventSystem", &BaseEventData::m_EventSystem, kPrivate)
        .Field("m_Used", &BaseEventData::m_Used, kPrivate)
        .Method<&BaseEventData::Construct>(".ctor")
        .Method<&BaseEventData::Reset>("Reset")
        .Method<&BaseEventData::Use>("Use")
        .Method<&BaseEventData::get_used>("get_used")
        .Method<&BaseEventData::get_currentInputModule>("get_currentInputModule")
        .Method<&BaseEventData::get_selectedObject>("get_selectedObject")
        .Method<&BaseEventData::set_selectedObject>("set_selectedObject");

    // The k__BackingField names are those C# gives the storage of auto properties, so the fields
    // carry the names that lookup by name would expect.
    ScriptClassBuilder<AxisEventData>(image, ns, "AxisEventData", ScriptClassSlot<BaseEventData>::klass)
        .Field("<moveVector>k__BackingField", &AxisEventData::m_MoveVector, kPrivate)
        .Field("<moveDir>k__BackingField", &AxisEventData::m_MoveDir, kPrivate)
        .Method<&AxisEventData::Construct>(".ctor")
        .Method<&AxisEventData::get_moveVector>("get_moveVector")
        .Method<&AxisEventData::set_moveVector>("set_moveVector")
        .Method<&AxisEventData::get_moveDir>("get_moveDir")
        .Method<&AxisEventData::set_moveDir>("set_moveDir");

    using P = PointerEventData;
    // A MethodRecord belongs to the method registered directly before it, so each Obsolete note
    // has to stay right behind its accessor. m_PointerPress has a plain field name because its
    // setter does more than store the value.
    ScriptClassBuilder<P>(image, ns, "PointerEventData", ScriptClassSlot<BaseEventData>::klass)
        .Field("m_PointerPress", &P::m_PointerPress, kPrivate)
        .Field("<pointerEnter>k__BackingField", &P::m_PointerEnter, kPrivate)
        .Field("<lastPress>k__BackingField", &P::m_LastPress, kPrivate)
        .Field("<rawPointerPress>k__BackingField", &P::m_RawPointerPress, kPrivate)
        .Field("<pointerDrag>k__BackingField", &P::m_PointerDrag, kPrivate)
        .Field("<pointerCurrentRaycast>k__BackingField", &P::m_PointerCurrentRaycast, kPrivate)
        .Field("<pointerPressRaycast>k__BackingField", &P::m_PointerPressRaycast, kPrivate)
        .Field("<eligibleForClick>k__BackingField", &P::m_EligibleForClick, kPrivate)
        .Field("<pointerId>k__BackingField", &P::m_PointerId, kPrivate)
        .Field("<position>k__BackingField", &P::m_Position, kPrivate)
        .Field("<delta>k__BackingField", &P::m_Delta, kPrivate)
        .Field("<pressPosition>k__BackingField", &P::m_PressPosition, kPrivate)
        .Field("<worldPosition>k__BackingField", &P::m_WorldPosition, kPrivate)
        .Field("<worldNormal>k__BackingField", &P::m_WorldNormal, kPrivate)
        .Field("<clickTime>k__BackingField", &P::m_ClickTime, kPrivate)
        .Field("<clickCount>k__BackingField", &P::m_ClickCount, kPrivate)
        .Field("<scrollDelta>k__BackingField", &P::m_ScrollDelta, kPrivate)
        .Field("<useDragThreshold>k__BackingField", &P::m_UseDragThreshold, kPrivate)
        .Field("<dragging>k__BackingField", &P::m_Dragging, kPrivate)
        .Field("<button>k__BackingField", &P::m_Button, kPrivate)
        .Method<&P::Construct>(".ctor")
        .Method<&P::get_pointerPress>("get_pointerPress")
        .Method<&P::set_pointerPress>("set_pointerPress")
        .Method<&P::get_pointerEnter>("get_pointerEnter")
        .Method<&P::set_pointerEnter>("set_pointerEnter")
        .Method<&P::get_lastPress>("get_lastPress")
        .Method<&P::set_lastPress>("set_lastPress")
        .Method<&P::get_rawPointerPress>("get_rawPointerPress")
        .Method<&P::set_rawPointerPress>("set_rawPointerPress")
        .Method<&P::get_pointerDrag>("get_pointerDrag")
        .Method<&P::set_pointerDrag>("set_pointerDrag")
        .Method<&P::get_pointerCurrentRaycast>("get_pointerCurrentRaycast")
        .Method<&P::set_pointerCurrentRaycast>("set_pointerCurrentRaycast")
        .Method<&P::get_pointerPressRaycast>("get_pointerPressRaycast")
        .Method<&P::set_pointerPressRaycast>("set_pointerPressRaycast")
        .Method<&P::get_eligibleForClick>("get_eligibleForClick")
        .Method<&P::set_eligibleForClick>("set_eligibleForClick")
        .Method<&P::get_pointerId>("get_pointerId")
        .Method<&P::set_pointerId>("set_pointerId")
        .Method<&P::get_position>("get_position")
        .Method<&P::set_position>("set_position")
        .Method<&P::get_delta>("get_delta")
        .Method<&P::set_delta>("set_delta")
        .Method<&P::get_pressPosition>("get_pressPosition")
        .Method<&P::set_pressPosition>("set_pressPosition")
        .Method<&P::get_worldPosition>("get_worldPosition")
        .MethodRecord(ObsoleteRecord(kWorldPositionNote))
        .Method<&P::set_worldPosition>("set_worldPosition")
        .MethodRecord(ObsoleteRecord(kWorldPositionNote))
        .Method<&P::get_worldNormal>("get_worldNormal")
        .MethodRecord(ObsoleteRecord(kWorldNormalNote))
        .Method<&P::set_worldNormal>("set_worldNormal")
        .MethodRecord(ObsoleteRecord(kWorldNormalNote))
        .Method<&P::get_clickTime>("get_clickTime")
        .Method<&P::set_clickTime>("set_clickTime")
        .Method<&P::get_clickCount>("get_clickCount")
        .Method<&P::set_clickCount>("set_clickCount")
        .Method<&P::get_scrollDelta>("get_scrollDelta")
        .Method<&P::set_scrollDelta>("set_scrollDelta")
        .Method<&P::get_useDragThreshold>("get_useDragThreshold")
        .Method<&P::set_useDragThreshold>("set_useDragThreshold")
        .Method<&P::get_dragging>("get_dragging")
        .Method<&P::set_dragging>("set_dragging")
        .Method<&P::get_button>("get_button")
        .Method<&P::set_button>("set_button")
        .Method<&P::IsPointerMoving>("IsPointerMoving")
        .Method<&P::IsScrolling>("IsScrolling")
        .Method<&P::get_enterEventCamera>("get_enterEventCamera")
        .Method<&P::get_pressEventCamera>("get_pressEventCamera")
        .Method<&P::ToString>("ToString", kVirtual);

    // The class is kept for the lookup below. OnEnable and OnDisable are virtual hooks with family
    // access, while Raycast and get_eventCamera are abstract, so a concrete raycaster has to
    // supply both.
    ScriptClass* raycaster = ScriptClassBuilder<BaseRaycaster>(image, ns, "BaseRaycaster",
        ScriptClassSlot<UIBehaviour>::klass, kScriptClassPublic | kScriptClassAbstract)
                                 .Method<&BaseRaycaster::OnEnable>("OnEnable", kHook)
                                 .Method<&BaseRaycaster::OnDisable>("OnDisable", kHook)
                                 .AbstractMethod<void, PointerEventData*, ScriptListOf<RaycastResult>*>("Raycast")
                                 .AbstractMethod<Camera*>("get_eventCamera")
                                 .Method<&BaseRaycaster::get_priority>("get_priority", kVirtual)
                                 .MethodRecord(ObsoleteRecord("Please use sortOrderPriority and renderOrderPriority"))
                                 .Method<&BaseRaycaster::get_sortOrderPriority>("get_sortOrderPriority", kVirtual)
                                 .Method<&BaseRaycaster::get_renderOrderPriority>("get_renderOrderPriority", kVirtual);
    // Has to follow the builder, since the method exists on the class only once it has been
    // registered.
    g_EventCamera = ScriptClassFindMethod(raycaster, "get_eventCamera", 0, kScriptFindInstance);

    // Abstract and sealed together are how a static class is expressed: it can be neither created
    // nor derived from. Count and At are not registered and serve native callers only.
    ScriptClassBuilder<RaycasterManager>(image, ns, "RaycasterManager", ScriptGetCorlib().objectClass, kScriptClassAbstract | kScriptClassSealed)
        .StaticField("s_Raycasters", &RaycasterManager::s_Raycasters, kPrivate)
        .Method<&RaycasterManager::AddRaycaster>("AddRaycaster")
        .Method<&RaycasterManager::RemoveRaycasters>("RemoveRaycasters")
        .Method<&RaycasterManager::GetRaycasters>("GetRaycasters");
}
} // namespace TevloEngine::EventSystems
