/*
 * Carries a click or submit through InternalToggle into Set, which stores the new state, lets the
 * group correct it, then updates the graphic and invokes the event. Toggle and ToggleGroup call
 * each other: Set asks the group to switch the other members off, and that re-enters Set on each
 * toggle that is on, so the winner's m_IsOn must be true before the group is told. Membership in
 * m_Toggles follows enabling and disabling, while m_Group itself survives a disable.
 * ActiveToggleSequence walks that same list lazily. The registration at the end needs the base
 * classes and interfaces registered beforehand.
 */
#include "Libraries/UI/Toggle.h"
#include <string>
#include <vector>
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/Graphic.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine::UI
{
namespace toggle_detail
{
// Also false for a reference still held to an object whose engine side is gone, so a plain null
// test cannot replace it.
bool Live(Object* o) { return Object::op_Implicit(o); }
// Goes through virtual dispatch, so an override of IsActive in a derived class is honoured.
bool Active(EventSystems::UIBehaviour* b) { return Support::Virtual<&EventSystems::UIBehaviour::IsActive>(b); }

// The one-argument generic event class closed over bool, used as the script base of ToggleEvent.
ScriptClass* BoolEventBase()
{
    ScriptClass* b = ScriptGetCorlib().booleanClass;
    return Events::GetTevloEventClass(&b, 1);
}

// Text for error messages: a null object gives "null", and a ToString that returns null gives an
// empty string.
std::string TextOf(Object* o)
{
    if (o == nullptr)
        return "null";
    ScriptString* s = o->ToString();
    return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string();
}

void Append(ScriptList* list, ScriptObject* item)
{
    // The item is a reference type, so the argument slot holds the object pointer itself, not the
    // address of a variable.
    void* args[] = {item};
    // Calling the list's own Add leaves growth of the backing array and the version count to the
    // list.
    ScriptMethod* add = ScriptClassFindMethod(list->klass, "Add", 1, kScriptFindInstance);
    add->thunk(add, list, args);
}
} // namespace toggle_detail
using namespace toggle_detail;

// ---- Toggle

void Toggle::Construct()
{
    toggleTransition = Fade;
    onValueChanged = static_cast<ToggleEvent*>(Events::NewTevloEvent(ScriptClassSlot<ToggleEvent>::klass));
    Selectable::Construct();
}

// A value equal to the current one returns at once, with no group call, fade or event. Otherwise
// the final state may differ from the one asked for, because the group can refuse to have its last
// toggle switched off.
void Toggle::Set(bool value, bool sendCallback)
{
    if (m_IsOn == value)
        return;
    // Stored before the group is asked, so that AnyTogglesOn no longer counts this toggle when it
    // is being switched off.
    m_IsOn = value;
    // Example: A is the one toggle on and switch-off is not allowed. Set(false) stores false,
    // AnyTogglesOn finds none, and A is put back to true. If B had just come on, AnyTogglesOn
    // would find B and A would stay off.
    if (Live(m_Group) && Active(this))
        if (m_IsOn || (!m_Group->AnyTogglesOn() && !m_Group->m_AllowSwitchOff))
        {
            m_IsOn = true;
            m_Group->NotifyToggleOn(this);
        }
    // Comes after the group's decision, so the graphic shows the state that was settled on.
    PlayEffect(toggleTransition == ToggleNone);
    if (sendCallback && onValueChanged != nullptr)
    {
        // Read again from the field, since the group may have reversed the request; listeners get
        // the settled state, not the argument.
        bool on = m_IsOn;
        onValueChanged->Invoke1(ScriptValueBox(ScriptGetCorlib().booleanClass, &on));
    }
}

void Toggle::set_group(ToggleGroup* value)
{
    SetToggleGroup(value, true);
    PlayEffect(true);
}

// Leaves the old group, optionally stores the new one, then joins whatever m_Group now holds if
// this toggle is active. OnEnable and OnDisable pass false for setMemberValue, which keeps the
// assigned group across a disable.
void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue)
{
    ToggleGroup* old = m_Group;
    if (Live(old))
        old->UnregisterToggle(this);
    if (setMemberValue)
        m_Group = newGroup;
    if (Live(m_Group) && Active(this))
        m_Group->RegisterToggle(this);
    // Entering a different group while on switches its other members off. Registration must come
    // first, because NotifyToggleOn raises for a toggle that is not a member. On enable the old
    // and new groups are the same, so this step is skipped.
    if (Live(newGroup) && newGroup != old && m_IsOn && Active(this))
        m_Group->NotifyToggleOn(this);
}

void Toggle::PlayEffect(bool instant)
{
    if (!Live(graphic))
        return;
    graphic->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::InternalToggle()
{
    // Applies to user input only; set_isOn called from code works on an inactive or
    // non-interactable toggle too.
    if (!Active(this) || !CallIsInteractable())
        return;
    set_isOn(!m_IsOn);
}

void Toggle::OnPointerClick(EventSystems::PointerEventData* eventData)
{
    if (ScriptNullCheck(eventData)->get_button() != EventSystems::PointerEventData::Left)
        return;
    InternalToggle();
}

void Toggle::OnSubmit(EventSystems::BaseEventData*) { InternalToggle(); }

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    SetToggleGroup(m_Group, false);
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    // Passing null with false leaves the group's list but keeps m_Group, from which OnEnable
    // registers again.
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

// ---- ToggleGroup

void ToggleGroup::Construct()
{
    MonoBehaviour::Construct();
    m_Toggles = static_cast<ScriptListOf<Toggle*>*>(ScriptNullCheck(ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<Toggle>::klass))));
}

bool ToggleGroup::Contains(Toggle* toggle)
{
    for (int32_t i = 0; i < m_Toggles->_size; ++i)
        if (m_Toggles->Items()->Data()[i] == toggle)
            return true;
    return false;
}

// Registering twice has no effect, so a toggle holds at most one place in the list.
void ToggleGroup::RegisterToggle(Toggle* toggle)
{
    if (!Contains(toggle))
        Append(m_Toggles, toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle)
{
    // The array pointer can be kept for the whole method because removal never grows the list.
    Toggle** data = m_Toggles->Items()->Data();
    for (int32_t i = 0; i < m_Toggles->_size; ++i)
        if (data[i] == toggle)
        {
            // Closes the gap while keeping the order: removing A from [A, B, C] gives [B, C, null]
            // with a size of 2.
            for (int32_t j = i; j + 1 < m_Toggles->_size; ++j)
                data[j] = data[j + 1];
            // The vacated slot is cleared so that the array does not keep the last toggle
            // referenced.
            data[--m_Toggles->_size] = nullptr;
            // Direct edits bypass the list's own methods, so the version is raised here for
            // enumerators that check it.
            ++m_Toggles->_version;
            return;
        }
}

// Switches off all live members except the given one, which must be registered and already on.
// With [A on, B on] and B given, A's Set finds B on through AnyTogglesOn and so stays off.
void ToggleGroup::NotifyToggleOn(Toggle* toggle)
{
    if (toggle == nullptr || !Contains(toggle))
    {
        const std::string message = "Toggle " + TextOf(toggle) + " is not part of ToggleGroup " + TextOf(this);
        ScriptRaiseCorlib("System", "ArgumentException", message.c_str());
    }
    // Callbacks of the toggles switched off may unregister others: walk the
    // members as they were and skip those that have left since.
    std::vector<int32_t> members;
    for (int32_t i = 0; i < m_Toggles->_size; ++i)
        if (Toggle* t = m_Toggles->Items()->Data()[i])
            members.push_back(t->GetInstanceID());
    for (int32_t id : members)
    {
        // The id is looked up in the current list each time, so a toggle that an earlier callback
        // removed is not found and is passed over.
        Toggle* t = nullptr;
        for (int32_t i = 0; i < m_Toggles->_size && t == nullptr; ++i)
            if (m_Toggles->Items()->Data()[i] != nullptr && m_Toggles->Items()->Data()[i]->GetInstanceID() == id)
                t = m_Toggles->Items()->Data()[i];
        if (t == nullptr || t == toggle || !Live(t))
            continue;
        t->set_isOn(false);
    }
}

bool ToggleGroup::AnyTogglesOn()
{
    for (int32_t i = 0; i < m_Toggles->_size; ++i)
        if (Toggle* t = m_Toggles->Items()->Data()[i]; t != nullptr && t->m_IsOn)
            return true;
    return false;
}

namespace
{
// Sets the group alone; MoveNext relies on the index starting at 0 and the current toggle at null.
ActiveToggleSequence* NewSequence(ToggleGroup* group)
{
    auto* sequence = Support::NewObject<ActiveToggleSequence>();
    sequence->m_Group = group;
    return sequence;
}
} // namespace

ScriptEnumerableOf<Toggle*>* ToggleGroup::ActiveToggles()
{
    return reinterpret_cast<ScriptEnumerableOf<Toggle*>*>(NewSequence(this));
}

ScriptEnumeratorOf<Toggle*>* ActiveToggleSequence::GetEnumerator()
{
    // Every walk starts afresh, however far another has gone.
    return reinterpret_cast<ScriptEnumeratorOf<Toggle*>*>(NewSequence(m_Group));
}

// The index is a position in the live list and the list's version is not checked, so a change
// during the walk does not raise. For [off, on, off] the first call stops at position 1 and leaves
// the index at 2; the second reaches 3 and returns false.
bool ActiveToggleSequence::MoveNext()
{
    ScriptListOf<Toggle*>* toggles = ScriptNullCheck(m_Group)->m_Toggles;
    while (toggles != nullptr && m_Index < toggles->_size)
    {
        Toggle* t = toggles->Items()->Data()[m_Index++];
        if (t != nullptr && t->get_isOn())
        {
            m_Current = t;
            return true;
        }
    }
    m_Current = nullptr;
    return false;
}

void ActiveToggleSequence::Reset()
{
    m_Index = 0;
    m_Current = nullptr;
}

void ToggleGroup::SetAllTogglesOff()
{
    const bool allow = m_AllowSwitchOff;
    // Without this, Set would turn the last toggle back on, since none of the others would be on
    // by then. The previous setting returns after the loop.
    m_AllowSwitchOff = true;
    for (int32_t i = 0; i < m_Toggles->_size; ++i)
        if (Toggle* t = m_Toggles->Items()->Data()[i]; Live(t))
            t->set_isOn(false);
    m_AllowSwitchOff = allow;
}

void RegisterToggleClasses(ScriptImage* image)
{
    constexpr const char* ns = "TevloEngine.UI";
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    using EventSystems::EventKind;
    using EventSystems::ExecuteEvents;
    // Comes before Toggle, whose onValueChanged field has this class as its type.
    ScriptClassBuilder<ToggleEvent>(image, ns, "Toggle/ToggleEvent", BoolEventBase(), kScriptClassPublic | kScriptClassSerializable);
    ScriptRegisterEnum<Toggle::ToggleTransition>(image, ns, "Toggle/ToggleTransition", {{"None", Toggle::ToggleNone}, {"Fade", Toggle::Fade}});
    using T = Toggle;
    // The two Set methods form one overloaded script name, with SetPlain as the one-argument form.
    // get_elementTransform and IsDestroyedElement take the names that ICanvasElement requires. The
    // former name m_IsActive lets data saved under it still load into m_IsOn.
    ScriptClassBuilder<T>(image, ns, "Toggle", ScriptClassSlot<Selectable>::klass)
        .Interface(ExecuteEvents::InterfaceOf(EventKind::PointerClick))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::Submit))
        .Interface(ScriptClassSlot<ICanvasElement>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<RectTransform>))
        .Record(AddComponentMenuRecord("UI/Toggle", 35))
        .Field("toggleTransition", &T::toggleTransition, kScriptFieldPublic)
        .Field("graphic", &T::graphic, kScriptFieldPublic)
        .Field("m_Group", &T::m_Group, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("onValueChanged", &T::onValueChanged, kScriptFieldPublic)
        .Field("m_IsOn", &T::m_IsOn, kScriptFieldPrivate)
        .FieldRecord(FormerlySerializedAsRecord("m_IsActive"))
        .FieldRecord(TooltipRecord("Is the toggle currently on or off?"))
        .FieldRecord(SerializeFieldRecord())
        .Method<&T::Construct>(".ctor", kScriptMethodFamily)
        .Method<&T::get_isOn>("get_isOn")
        .Method<&T::set_isOn>("set_isOn")
        .Method<&T::SetPlain>("Set", kScriptMethodPrivate)
        .Method<&T::Set>("Set", kScriptMethodPrivate)
        .Method<&T::get_group>("get_group")
        .Method<&T::set_group>("set_group")
        .Method<&T::SetToggleGroup>("SetToggleGroup", kScriptMethodPrivate)
        .Method<&T::PlayEffect>("PlayEffect", kScriptMethodPrivate)
        .Method<&T::InternalToggle>("InternalToggle", kScriptMethodPrivate)
        .Method<&T::OnPointerClick>("OnPointerClick", kVirtual)
        .Method<&T::OnSubmit>("OnSubmit", kVirtual)
        .Method<&T::Rebuild>("Rebuild", kVirtual)
        .Method<&T::get_elementTransform>("get_transform", kVirtual)
        .Method<&T::IsDestroyedElement>("IsDestroyed", kVirtual)
        .Method<&T::OnEnable>("OnEnable", kHook)
        .Method<&T::Start>("Start", kHook)
        .Method<&T::OnDisable>("OnDisable", kHook);
    using G = ToggleGroup;
    ScriptClassBuilder<G>(image, ns, "ToggleGroup", ScriptClassSlot<EventSystems::UIBehaviour>::klass)
        .Record(AddComponentMenuRecord("UI/Toggle Group", 36))
        .Field("m_AllowSwitchOff", &G::m_AllowSwitchOff, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Toggles", &G::m_Toggles, kScriptFieldPrivate)
        .Method<&G::Construct>(".ctor", kScriptMethodFamily)
        .Method<&G::get_allowSwitchOff>("get_allowSwitchOff")
        .Method<&G::set_allowSwitchOff>("set_allowSwitchOff")
        .Method<&G::RegisterToggle>("RegisterToggle")
        .Method<&G::UnregisterToggle>("UnregisterToggle")
        .Method<&G::NotifyToggleOn>("NotifyToggleOn")
        .Method<&G::AnyTogglesOn>("AnyTogglesOn")
        .Method<&G::ActiveToggles>("ActiveToggles")
        .Method<&G::SetAllTogglesOff>("SetAllTogglesOff");
    // After the group: the sequence's interfaces finish the toggle's class,
    // whose group field must be known by then.
    using Q = ActiveToggleSequence;
    constexpr uint32_t kSlot = kScriptMethodPublic | kScriptMethodVirtual;
    // Filled by the Toggle builder above; the two generic interfaces below are closed over it.
    ScriptClass* toggleClass = ScriptClassSlot<Toggle>::klass;
    ScriptClassBuilder<Q>(image, ns, "ToggleGroup/ActiveToggleSequence", ScriptGetCorlib().objectClass, kScriptClassSealed)
        .Interface(ScriptGetGenericEnumerableClass(toggleClass))
        .Interface(ScriptGetGenericEnumeratorClass(toggleClass))
        .Field("m_Group", &Q::m_Group, kScriptFieldPrivate)
        .Field("m_Index", &Q::m_Index, kScriptFieldPrivate)
        .Field("m_Current", &Q::m_Current, kScriptFieldPrivate)
        .Method<&Q::GetEnumerator>("GetEnumerator", kSlot)
        .Method<&Q::MoveNext>("MoveNext", kSlot)
        .Method<&Q::get_Current>("get_Current", kSlot)
        .Method<&Q::Reset>("Reset", kSlot)
        .Method<&Q::Dispose>("Dispose", kSlot);
}
} // namespace TevloEngine::UI
