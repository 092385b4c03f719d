/*
 * Turns a left click or a submit into a call of the button's click list, with both paths going
 * through Press, which does nothing unless the button is active and interactable. A submit has no
 * pointer held down to show the Pressed look, so it shows that look itself and starts a small
 * iterator as a coroutine, which waits out the fade time and then returns to the look of the
 * current selection state. The registration at the end makes the event, the iterator and the
 * button known to scripts.
 */
#include "Libraries/UI/Button.h"
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace TevloEngine::UI
{
bool ButtonSubmitFlash::MoveNext()
{
    if (state == -1)
        return false;
    if (state == 0)
    {
        // The duration is read once, at the first step, so a change of the colors during the flash
        // does not alter it. A null owner gives 0, which ends the flash in this same call.
        fadeTime = owner != nullptr ? owner->m_Colors.m_FadeDuration : 0.0f;
        elapsedTime = 0.0f;
        state = 1;
    }
    if (elapsedTime < fadeTime)
    {
        // Unscaled time lets the flash end even while the game is paused with a time scale of 0.
        elapsedTime += Time::get_unscaledDeltaTime();
        current = nullptr;
        return true;
    }
    // Finished before the transition is made, so a further call returns at the top and cannot
    // repeat it.
    state = -1;
    // The button may have been destroyed during the wait. The selection state is read now, not at
    // the submit, so a selection that moved on meanwhile is what gets shown.
    if (owner != nullptr && Object::op_Implicit(owner))
        owner->CallDoStateTransition(owner->m_CurrentSelectionState, false);
    return false;
}

void ButtonSubmitFlash::Reset() { ScriptRaiseCorlib("System", "NotSupportedException", "Specified method is not supported."); }

void Button::Construct()
{
    m_OnClick = static_cast<ButtonClickedEvent*>(Events::NewTevloEvent(ScriptClassSlot<ButtonClickedEvent>::klass));
    Selectable::Construct();
}

void Button::Press()
{
    if (!Support::Virtual<&UIBehaviour::IsActive>(this) || !CallIsInteractable())
        return;
    if (m_OnClick != nullptr)
        m_OnClick->Invoke0();
}

void Button::OnPointerClick(EventSystems::PointerEventData* eventData)
{
    if (ScriptNullCheck(eventData)->get_button() != EventSystems::PointerEventData::Left)
        return;
    Press();
}

void Button::OnSubmit(EventSystems::BaseEventData*)
{
    Press();
    // Press has just run the click listeners, which may have deactivated the button or made it
    // non-interactable, so both are asked again before the flash starts.
    if (!Support::Virtual<&UIBehaviour::IsActive>(this) || !CallIsInteractable())
        return;
    CallDoStateTransition(Pressed, false);
    StartCoroutine_Auto(reinterpret_cast<IEnumeratorObject*>(OnFinishSubmit()));
}

ScriptObject* Button::OnFinishSubmit()
{
    // The iterator gets just its owner here; the first MoveNext fills in the times.
    auto* flash = Support::NewObject<ButtonSubmitFlash>();
    flash->owner = this;
    return flash;
}

void RegisterButtonClasses(ScriptImage* image)
{
    constexpr const char* ns = "TevloEngine.UI";
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    ScriptClassBuilder<ButtonClickedEvent>(image, ns, "Button/ButtonClickedEvent", ScriptClassSlot<Events::TevloEvent>::klass,
        kScriptClassPublic | kScriptClassSerializable);
    ScriptClassBuilder<ButtonSubmitFlash>(image, ns, "Button/OnFinishSubmitIterator", ScriptGetCorlib().objectClass,
        kScriptClassSealed)
        .Interface(ScriptGetCorlib().enumeratorInterface)
        .Interface(ScriptGetCorlib().disposableInterface)
        .Field("fadeTime", &ButtonSubmitFlash::fadeTime, kScriptFieldPrivate)
        .Field("elapsedTime", &ButtonSubmitFlash::elapsedTime, kScriptFieldPrivate)
        .Field("state", &ButtonSubmitFlash::state, kScriptFieldPrivate)
        .Field("current", &ButtonSubmitFlash::current, kScriptFieldPrivate)
        .Field("owner", &ButtonSubmitFlash::owner, kScriptFieldPrivate)
        .Method<&ButtonSubmitFlash::MoveNext>("MoveNext", kVirtual)
        .Method<&ButtonSubmitFlash::get_Current>("get_Current", kVirtual)
        .Method<&ButtonSubmitFlash::Reset>("Reset", kVirtual)
        .Method<&ButtonSubmitFlash::Dispose>("Dispose", kVirtual);
    using B = Button;
    // The former name "onClick" lets data saved under that name still load into m_OnClick.
    ScriptClassBuilder<B>(image, ns, "Button", ScriptClassSlot<Selectable>::klass)
        .Interface(EventSystems::ExecuteEvents::InterfaceOf(EventSystems::EventKind::PointerClick))
        .Interface(EventSystems::ExecuteEvents::InterfaceOf(EventSystems::EventKind::Submit))
        .Record(AddComponentMenuRecord("UI/Button", 30))
        .Field("m_OnClick", &B::m_OnClick, kScriptFieldPrivate)
        .FieldRecord(FormerlySerializedAsRecord("onClick"))
        .FieldRecord(SerializeFieldRecord())
        .Method<&B::Construct>(".ctor", kScriptMethodFamily)
        .Method<&B::get_onClick>("get_onClick")
        .Method<&B::set_onClick>("set_onClick")
        .Method<&B::Press>("Press", kScriptMethodPrivate)
        .Method<&B::OnPointerClick>("OnPointerClick", kVirtual)
        .Method<&B::OnSubmit>("OnSubmit", kVirtual)
        .Method<&B::OnFinishSubmit>("OnFinishSubmit", kScriptMethodPrivate);
}
} // namespace TevloEngine::UI
