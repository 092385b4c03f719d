/*
 * Turns pointer, selection and move events into one visual state for a control, and finds the
 * neighbour that move input should go to. Event handlers only set flags; the state is then worked
 * out from them, replaced by Disabled when the control is not interactable, and shown as a colour
 * tween, a sprite swap or an animator trigger. Enabling adds the control to a shared list and
 * disabling takes it out, and the directional search walks that list. The last function publishes
 * these types to the script runtime, so it must run before scripts can use them.
 */
#include "Libraries/UI/Selectable.h"
#include <cmath>
#include <limits>
#include "Libraries/UI/Collections.h"
#include "Libraries/UI/EventSystem.h"
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/Graphic.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/UI/UIScriptClasses.h"

namespace TevloEngine::UI
{
// Stays null until Registry() first creates it. OnEnable and OnDisable keep it in step with the
// enabled selectables, in the order they were enabled.
ScriptListOf<Selectable*>* Selectable::s_List = nullptr;

namespace selectable_detail
{
using Support::Virtual;
using EventSystems::EventKind;

bool Exists(Object* o) { return Object::op_Implicit(o); }

// Maps a 0-255 level to a 0-1 float on all three colour channels, so 200 gives about 0.784. Alpha
// is opaque unless passed.
Color Grey(int value, int alpha = 255) { return Color{value / 255.0f, value / 255.0f, value / 255.0f, alpha / 255.0f}; }

// The element class is read from T's class slot at the time of the call, so T must be registered
// with the runtime before the first list is made.
template<class T>
ScriptListOf<T*>* NewReferenceList()
{
    return static_cast<ScriptListOf<T*>*>(ScriptNullCheck(ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<T>::klass))));
}

// Go through this function and not s_List, which may still be null before the first use.
ScriptListOf<Selectable*>* Registry()
{
    if (Selectable::s_List == nullptr)
        Selectable::s_List = NewReferenceList<Selectable>();
    return Selectable::s_List;
}

// Calls the list's own script Add through its thunk, which leaves growing the storage to the list.
// Nothing looks for an existing entry, so each call must be matched by one RemoveSelectable.
void AddSelectable(Selectable* s)
{
    ScriptListOf<Selectable*>* list = Registry();
    // The element is a reference type, so the argument slot holds the reference itself and not the
    // address of a variable.
    void* args[] = {s};
    ScriptMethod* add = ScriptClassFindMethod(list->klass, "Add", 1, kScriptFindInstance);
    add->thunk(add, list, args);
}

// Removes the first match and does nothing if there is none. Later entries move down one place, so
// the order of enabling survives: removing B from [A, B, C] leaves [A, C] with _size 2.
void RemoveSelectable(Selectable* s)
{
    ScriptListOf<Selectable*>* list = Registry();
    Selectable** data = list->Items()->Data();
    for (int32_t i = 0; i < list->_size; ++i)
        if (data[i] == s)
        {
            for (int32_t j = i; j + 1 < list->_size; ++j)
                data[j] = data[j + 1];
            // Clearing the vacated slot stops the backing array from keeping the removed object
            // reachable for the garbage collector.
            data[--list->_size] = nullptr;
            // The version count is how a script enumerator notices that the list changed under it,
            // so an edit made behind the list's back has to raise it too.
            ++list->_version;
            return;
        }
}

bool EmptyName(ScriptString* s) { return s == nullptr || ScriptStringLength(s) == 0; }

// Without an event system nothing can be selected: every such call fails
// with a null reference, as a call on the missing system would, and changes
// nothing.
[[noreturn]] void RaiseNoEventSystem()
{
    ScriptRaiseCorlib("System", "NullReferenceException", "There is no current event system: a selectable cannot be selected without one.");
}

// An explicit neighbour whose engine object is gone is none.
Selectable* Explicit(Selectable* s) { return Exists(s) ? s : nullptr; }

// A vector no longer than 1e-5 becomes zero instead of being divided by a tiny length. In
// FindSelectable a zero direction makes each dot product zero, so the search finds nothing.
Vector3 Normalized(Vector3 v)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 1e-5f ? Vector3{v.x / len, v.y / len, v.z / len} : Vector3{0.0f, 0.0f, 0.0f};
}
} // namespace selectable_detail
using namespace selectable_detail;

// The values are positional and must follow the field order: normal, highlighted, pressed,
// disabled, multiplier, fade duration. Disabled has the same grey as pressed but an alpha of
// 128/255, about 0.502.
ColorBlock ColorBlock::get_defaultColorBlock()
{
    return ColorBlock{Grey(255), Grey(245), Grey(200), Grey(200, 128), 1.0f, 0.1f};
}

Navigation Navigation::get_defaultNavigation() { return Navigation{Automatic, nullptr, nullptr, nullptr, nullptr}; }

// These are animator parameter names, not states. A controller needs triggers with the same names
// for the Animation transition to have an effect.
void AnimationTriggers::Construct()
{
    m_NormalTrigger = ScriptStringNew("Normal");
    m_HighlightedTrigger = ScriptStringNew("Highlighted");
    m_PressedTrigger = ScriptStringNew("Pressed");
    m_DisabledTrigger = ScriptStringNew("Disabled");
}

// Sets defaults only. The target graphic is left to Awake, and joining the shared list is left to
// OnEnable.
void Selectable::Construct()
{
    MonoBehaviour::Construct();
    m_Navigation = Navigation::get_defaultNavigation();
    m_Transition = ColorTint;
    m_Colors = ColorBlock::get_defaultColorBlock();
    m_AnimationTriggers = Support::NewObject<AnimationTriggers>();
    // The trigger names are assigned by this call, so creating the object is not enough.
    m_AnimationTriggers->Construct();
    m_Interactable = true;
    // Starts as allowed. OnCanvasGroupChanged compares its result with this value and reports only
    // a difference.
    m_GroupsAllowInteraction = true;
    m_CurrentSelectionState = Normal;
    // One list is kept per control and refilled for each ancestor, which avoids a new allocation
    // at every step of the walk.
    m_CanvasGroupCache = NewReferenceList<CanvasGroup>();
}

// Hands out the live list and not a copy, so it changes under the caller as controls are enabled
// or disabled.
ScriptListOf<Selectable*>* Selectable::get_allSelectables() { return Registry(); }

// The helper does the storing, and its result decides whether OnSetProperty runs. Writing the
// field directly would skip that refresh. The other setters below follow the same pattern.
void Selectable::set_navigation(Navigation v)
{
    if (SetPropertyUtility::SetStruct(m_Navigation, v))
        OnSetProperty();
}
void Selectable::set_transition(Transition v)
{
    if (SetPropertyUtility::SetStruct(m_Transition, v))
        OnSetProperty();
}
void Selectable::set_colors(ColorBlock v)
{
    if (SetPropertyUtility::SetStruct(m_Colors, v))
        OnSetProperty();
}
void Selectable::set_spriteState(SpriteState v)
{
    if (SetPropertyUtility::SetStruct(m_SpriteState, v))
        OnSetProperty();
}
// Compares references, not contents. Changing a name inside the current triggers object does not
// pass through here and causes no refresh.
void Selectable::set_animationTriggers(AnimationTriggers* v)
{
    if (SetPropertyUtility::SetClass(m_AnimationTriggers, v))
        OnSetProperty();
}
void Selectable::set_targetGraphic(Graphic* v)
{
    if (SetPropertyUtility::SetClass(m_TargetGraphic, v))
        OnSetProperty();
}
void Selectable::set_interactable(bool v)
{
    if (SetPropertyUtility::SetStruct(m_Interactable, v))
        OnSetProperty();
}

// Returns the target graphic as an Image, or null if it is absent or of another class. The class
// test is what makes the cast valid. It does not check that the engine object still exists;
// DoSpriteSwap does that itself.
Image* Selectable::get_image()
{
    Graphic* g = m_TargetGraphic;
    return g != nullptr && ScriptClassIsSubclassOf(g->klass, ScriptClassSlot<Image>::klass) ? reinterpret_cast<Image*>(g) : nullptr;
}

// Looked up on the object at each call and not cached, so an animator added later is picked up.
Animator* Selectable::get_animator() { return GetComponent<Animator>(); }

// A graphic that is already assigned is kept. If the object has no Graphic either, the field stays
// empty and the colour and sprite transitions do nothing.
void Selectable::Awake()
{
    if (!Exists(m_TargetGraphic))
        m_TargetGraphic = GetComponent<Graphic>();
}

// The starting state comes from m_HasSelection, because OnSelect records that flag even while the
// control is inactive. The transition is instant, so a control does not fade in from its previous
// look.
void Selectable::OnEnable()
{
    AddSelectable(this);
    m_CurrentSelectionState = m_HasSelection ? Highlighted : Normal;
    InternalEvaluateAndTransitionToSelectionState(true);
}

// Leaves the list first, so a search started while the look is being cleared can no longer return
// this control. The clear goes through virtual dispatch so that a subclass override runs.
void Selectable::OnDisable()
{
    RemoveSelectable(this);
    Virtual<&Selectable::InstantClearState>(this);
}

// Walks from this transform to the root and works out whether the canvas groups permit
// interaction. A group that is not interactable forbids it and ends the walk; one that ignores its
// parents ends the walk without forbidding. For example, an interactable group with
// ignoreParentGroups under a blocked parent still leaves the control allowed.
void Selectable::OnCanvasGroupChanged()
{
    bool allow = true;
    for (Transform* t = get_transform(); Exists(t); t = t->get_parent())
    {
        t->GetComponents<CanvasGroup>(m_CanvasGroupCache);
        bool stop = false;
        for (int32_t i = 0; i < m_CanvasGroupCache->_size; ++i)
        {
            CanvasGroup* group = m_CanvasGroupCache->Items()->Data()[i];
            if (!Exists(group))
                continue;
            if (!group->get_interactable())
            {
                allow = false;
                stop = true;
            }
            if (group->get_ignoreParentGroups())
                stop = true;
        }
        // Tested after the inner loop, so every group on the same object is looked at before the
        // walk ends.
        if (stop)
            break;
    }
    // Refreshes only when the answer changed, as groups can report changes that do not affect this
    // control.
    if (allow != m_GroupsAllowInteraction)
    {
        m_GroupsAllowInteraction = allow;
        OnSetProperty();
    }
}

// Needs the pointer to be both held and inside. Dragging out while holding ends the pressed look,
// and dragging back in restores it, because m_IsPointerDown stays set until the button is
// released.
bool Selectable::IsPressed() { return Virtual<&UIBehaviour::IsActive>(this) && m_IsPointerInside && m_IsPointerDown; }

// Pressed takes precedence, so a pressed control is not highlighted. Having the selection is
// enough on its own; otherwise the answer depends on the pointer flags and on which object the
// pointer is pressing.
bool Selectable::IsHighlighted(EventSystems::BaseEventData* eventData)
{
    if (!Virtual<&UIBehaviour::IsActive>(this) || IsPressed())
        return false;
    bool selected = m_HasSelection;
    if (eventData != nullptr && ScriptClassIsSubclassOf(eventData->klass, ScriptClassSlot<EventSystems::PointerEventData>::klass))
    {
        GameObject* press = static_cast<EventSystems::PointerEventData*>(eventData)->get_pointerPress();
        GameObject* own = get_gameObject();
        // The cases are: pressed here and dragged outside; hovering while this object is still
        // recorded as the pressed one; and hovering with nothing pressed. Hovering while another
        // object is held matches none of them, so dragging across a row of controls does not light
        // them up.
        selected |= (m_IsPointerDown && !m_IsPointerInside && Object::op_Equality(press, own)) ||
            (!m_IsPointerDown && m_IsPointerInside && Object::op_Equality(press, own)) ||
            (!m_IsPointerDown && m_IsPointerInside && press == nullptr);
    }
    else
        selected |= m_IsPointerInside;
    return selected;
}

// Disabled is not stored here. It is applied on top when the state is shown, so the underlying
// state is still known when the control becomes interactable again.
void Selectable::UpdateSelectionState(EventSystems::BaseEventData* eventData)
{
    if (IsPressed())
        m_CurrentSelectionState = Pressed;
    else if (IsHighlighted(eventData))
        m_CurrentSelectionState = Highlighted;
    else
        m_CurrentSelectionState = Normal;
}

// Handlers set their flag before calling this, so the flag is kept even when an inactive control
// returns early. The stored state is then left as it was until OnEnable sets it.
void Selectable::EvaluateAndTransitionToSelectionState(EventSystems::BaseEventData* eventData)
{
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    UpdateSelectionState(eventData);
    InternalEvaluateAndTransitionToSelectionState(false);
}

void Selectable::InternalEvaluateAndTransitionToSelectionState(bool instant)
{
    SelectionState state = m_CurrentSelectionState;
    // Only the local copy becomes Disabled; m_CurrentSelectionState keeps the real state. An
    // inactive control skips the check and passes its stored state on.
    if (Virtual<&UIBehaviour::IsActive>(this) && !CallIsInteractable())
        state = Disabled;
    CallDoStateTransition(state, instant);
}

// First picks the colour, sprite and trigger for the state, then applies only the one that the
// transition mode uses. Subclasses may override it, so internal callers reach it through
// CallDoStateTransition.
void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    Color color;
    Sprite* sprite = nullptr;
    ScriptString* trigger = nullptr;
    AnimationTriggers* names = m_AnimationTriggers;
    switch (state)
    {
    // Normal leaves the sprite null, which removes the override set by an earlier state so that
    // the image shows its own sprite again.
    case Normal:
        color = m_Colors.m_NormalColor;
        trigger = names != nullptr ? names->m_NormalTrigger : nullptr;
        break;
    case Highlighted:
        color = m_Colors.m_HighlightedColor;
        sprite = m_SpriteState.m_HighlightedSprite;
        trigger = names != nullptr ? names->m_HighlightedTrigger : nullptr;
        break;
    case Pressed:
        color = m_Colors.m_PressedColor;
        sprite = m_SpriteState.m_PressedSprite;
        trigger = names != nullptr ? names->m_PressedTrigger : nullptr;
        break;
    case Disabled:
        color = m_Colors.m_DisabledColor;
        sprite = m_SpriteState.m_DisabledSprite;
        trigger = names != nullptr ? names->m_DisabledTrigger : nullptr;
        break;
    default:
        color = Color::get_black();
        break;
    }
    GameObject* go = get_gameObject();
    // Nothing is shown on an object that is inactive in the hierarchy. OnEnable applies the state
    // again later.
    if (go == nullptr || !go->get_activeInHierarchy())
        return;
    switch (get_transition())
    {
    case ColorTint:
    {
        // Every channel, alpha included, and no clamping.
        const float m = m_Colors.m_ColorMultiplier;
        // With a multiplier of 2 the default disabled colour (0.784, 0.784, 0.784, 0.502) becomes
        // about (1.569, 1.569, 1.569, 1.004).
        StartColorTween(Color{color.r * m, color.g * m, color.b * m, color.a * m}, instant);
        break;
    }
    case SpriteSwap:
        DoSpriteSwap(sprite);
        break;
    case Animation:
        TriggerAnimation(trigger);
        break;
    default:
        break;
    }
}

// An instant change is a tween of zero length, so both cases take the same path.
void Selectable::StartColorTween(Color targetColor, bool instant)
{
    if (!Exists(m_TargetGraphic))
        return;
    m_TargetGraphic->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.m_FadeDuration, true, true);
}

// Does nothing unless the target graphic is an Image that still exists. The swap is immediate, so
// this mode has no use for the instant flag.
void Selectable::DoSpriteSwap(Sprite* newSprite)
{
    Image* image = get_image();
    if (Exists(reinterpret_cast<Object*>(image)))
        image->set_overrideSprite(newSprite);
}

// Quietly does nothing without an enabled animator that has a controller, or with an empty name.
// Existence is tested first because the later tests call into the animator.
void Selectable::TriggerAnimation(ScriptString* triggername)
{
    Animator* animator = get_animator();
    if (!Exists(animator) || !animator->get_enabled() || !animator->get_isActiveAndEnabled() ||
        !Exists(reinterpret_cast<Object*>(animator->get_runtimeAnimatorController())) || EmptyName(triggername))
        return;
    AnimationTriggers* names = m_AnimationTriggers;
    if (names != nullptr)
    {
        // A trigger stays set until a transition consumes it, so one left from an earlier state
        // could fire late. All four are therefore cleared before the new one is set; in the
        // reverse order the reset would wipe out the new trigger as well.
        ScriptString* order[] = {names->m_NormalTrigger, names->m_PressedTrigger, names->m_HighlightedTrigger, names->m_DisabledTrigger};
        for (ScriptString* name : order)
            if (name != nullptr)
                animator->ResetTrigger(name);
    }
    animator->SetTrigger(triggername);
}

// Forgets the pointer and selection flags and puts back a neutral look. It applies the look
// directly, since DoStateTransition skips objects that are inactive in the hierarchy. The stored
// state is not touched; OnEnable sets it again.
void Selectable::InstantClearState()
{
    ScriptString* normal = m_AnimationTriggers != nullptr ? m_AnimationTriggers->m_NormalTrigger : nullptr;
    m_IsPointerInside = false;
    m_IsPointerDown = false;
    m_HasSelection = false;
    switch (get_transition())
    {
    case ColorTint:
        // Goes back to plain white, not to m_NormalColor, so no tint from this control remains on
        // the graphic.
        StartColorTween(Color::get_white(), true);
        break;
    case SpriteSwap:
        DoSpriteSwap(nullptr);
        break;
    case Animation:
        TriggerAnimation(normal);
        break;
    default:
        break;
    }
}

// Returns the point, in the rect's local space, where a direction from the centre meets the
// border. Without a rect it returns the local origin.
Vector3 Selectable::GetPointOnRectEdge(RectTransform* rect, Vector2 dir)
{
    if (!Exists(rect))
        return Vector3{0.0f, 0.0f, 0.0f};
    if (dir.x * dir.x + dir.y * dir.y >= 1e-10f)
    {
        // Dividing by the larger component stretches the direction until one axis is exactly 1 or
        // -1, which puts the point on an edge. For a 100 by 40 rect at (0, 0), direction (0.6,
        // 0.3) becomes (1, 0.5) and the point is (100, 30).
        const float m = std::fmax(std::fabs(dir.x), std::fabs(dir.y));
        dir = Vector2{dir.x / m, dir.y / m};
    }
    const Rect r = rect->get_rect();
    const float cx = r.m_XMin + r.m_Width * 0.5f, cy = r.m_YMin + r.m_Height * 0.5f;
    return Vector3{cx + r.m_Width * dir.x * 0.5f, cy + r.m_Height * dir.y * 0.5f, 0.0f};
}

// Finds the best enabled control in a world-space direction, or null if none lies ahead. There is
// no wrapping round to the far side.
Selectable* Selectable::FindSelectable(Vector3 dir)
{
    dir = Normalized(dir);
    Transform* t = get_transform();
    // The edge point is computed in local space, so the world direction has to be turned into that
    // space first.
    const Vector3 local = t->InverseTransformDirection(dir);
    RectTransform* ownRect = ScriptClassIsSubclassOf(t->klass, ScriptClassSlot<RectTransform>::klass) ? static_cast<RectTransform*>(t) : nullptr;
    // Distances are measured from this control's edge and not its centre, so its own size does not
    // count as part of the gap.
    const Vector3 pos = t->TransformPoint(GetPointOnRectEdge(ownRect, Vector2{local.x, local.y}));
    Selectable* best = nullptr;
    float bestScore = -std::numeric_limits<float>::infinity();
    ScriptListOf<Selectable*>* list = Registry();
    for (int32_t i = 0; i < list->_size; ++i)
    {
        Selectable* sel = list->Items()->Data()[i];
        if (sel == this || !Exists(sel))
            continue;
        // Navigation mode None also takes a control out of other controls' searches, not just its
        // own. An explicit link can still lead to it.
        if (!sel->CallIsInteractable() || sel->m_Navigation.get_mode() == Navigation::None)
            continue;
        Transform* st = sel->get_transform();
        // A rect is judged by its centre, because the transform's origin is its pivot and may lie
        // at a corner. Other transforms use their origin.
        Vector3 centre{0.0f, 0.0f, 0.0f};
        if (ScriptClassIsSubclassOf(st->klass, ScriptClassSlot<RectTransform>::klass))
        {
            const Rect r = static_cast<RectTransform*>(st)->get_rect();
            centre = Vector3{r.m_XMin + r.m_Width * 0.5f, r.m_YMin + r.m_Height * 0.5f, 0.0f};
        }
        const Vector3 w = st->TransformPoint(centre);
        const Vector3 v{w.x - pos.x, w.y - pos.y, w.z - pos.z};
        const float d = Vector3::Dot(dir, v);
        // Drops candidates behind or exactly beside the start point. It also drops one at the
        // start point itself, whose zero distance would be the divisor below, and NaN positions,
        // which fail the comparison.
        if (!(d > 0.0f))
            continue;
        // This equals the cosine of the angle divided by the distance, so it favours both near and
        // well-aligned controls. Looking right, a control 100 units straight ahead scores 0.01.
        // One at (60, 60) scores about 0.0083 and loses, while one at (40, 40) scores 0.0125 and
        // wins.
        const float score = d / (v.x * v.x + v.y * v.y + v.z * v.z);
        // The strict comparison means that on a tie the control enabled earlier is kept.
        if (score > bestScore)
        {
            bestScore = score;
            best = sel;
        }
    }
    return best;
}

namespace selectable_detail
{
// Turns one of the control's own axes into a world direction, so that left on a rotated control
// follows its rotation.
Vector3 Rotated(Transform* t, Vector3 v) { return t->TransformDirection(v); }
} // namespace selectable_detail

// In Explicit mode the assigned neighbour is the whole answer: if it is missing the result is
// null, with no fallback to a search.
Selectable* Selectable::FindSelectableOnLeft()
{
    if (m_Navigation.get_mode() == Navigation::Explicit)
        return Explicit(m_Navigation.m_SelectOnLeft);
    // A mask test, so a mode holding both axis bits passes here and in the vertical methods.
    // Explicit has already returned above, so its bits do not matter.
    if ((m_Navigation.get_mode() & Navigation::Horizontal) != 0)
        return FindSelectable(Rotated(get_transform(), Vector3{-1.0f, 0.0f, 0.0f}));
    return nullptr;
}
Selectable* Selectable::FindSelectableOnRight()
{
    if (m_Navigation.get_mode() == Navigation::Explicit)
        return Explicit(m_Navigation.m_SelectOnRight);
    if ((m_Navigation.get_mode() & Navigation::Horizontal) != 0)
        return FindSelectable(Rotated(get_transform(), Vector3{1.0f, 0.0f, 0.0f}));
    return nullptr;
}
// Up and down look at the vertical bit, so a control limited to Horizontal returns null here.
Selectable* Selectable::FindSelectableOnUp()
{
    if (m_Navigation.get_mode() == Navigation::Explicit)
        return Explicit(m_Navigation.m_SelectOnUp);
    if ((m_Navigation.get_mode() & Navigation::Vertical) != 0)
        return FindSelectable(Rotated(get_transform(), Vector3{0.0f, 1.0f, 0.0f}));
    return nullptr;
}
Selectable* Selectable::FindSelectableOnDown()
{
    if (m_Navigation.get_mode() == Navigation::Explicit)
        return Explicit(m_Navigation.m_SelectOnDown);
    if ((m_Navigation.get_mode() & Navigation::Vertical) != 0)
        return FindSelectable(Rotated(get_transform(), Vector3{0.0f, -1.0f, 0.0f}));
    return nullptr;
}

// A missing or inactive target is ignored before the event system is looked at, so a missing
// system raises only when there is somewhere to go. The system comes from the event and not from
// get_current().
void Selectable::Navigate(EventSystems::AxisEventData* eventData, Selectable* sel)
{
    if (!Exists(sel) || !Virtual<&UIBehaviour::IsActive>(sel))
        return;
    auto* system = reinterpret_cast<EventSystems::EventSystem*>(ScriptNullCheck(eventData)->m_EventSystem);
    if (!Exists(system))
        RaiseNoEventSystem();
    system->SetSelectedGameObject(sel->get_gameObject(), eventData);
}

void Selectable::Select()
{
    EventSystems::EventSystem* system = EventSystems::EventSystem::get_current();
    if (!Exists(system))
        RaiseNoEventSystem();
    // A request made while the event system is in the middle of changing the selection is dropped,
    // which prevents nested selection changes from select and deselect handlers.
    if (system->get_alreadySelecting())
        return;
    system->SetSelectedGameObject(get_gameObject(), system->get_baseEventDataCache());
}

// Only the left button presses a control. On one that is not interactable the flag is still set
// and Pressed is stored, but Disabled is what gets shown.
void Selectable::OnPointerDown(EventSystems::PointerEventData* eventData)
{
    if (ScriptNullCheck(eventData)->get_button() != EventSystems::PointerEventData::Left)
        return;
    if (CallIsInteractable() && m_Navigation.get_mode() != Navigation::None)
    {
        EventSystems::EventSystem* system = EventSystems::EventSystem::get_current();
        if (!Exists(system))
            RaiseNoEventSystem();
        // Selection comes before the pressed flag, so handlers that run during it still see the
        // control as not pressed. If there is no event system, the raise above leaves the flag
        // unset.
        system->SetSelectedGameObject(get_gameObject(), eventData);
    }
    m_IsPointerDown = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

// Releasing does not give up the selection, so a control that was clicked normally goes from
// Pressed to Highlighted and not to Normal.
void Selectable::OnPointerUp(EventSystems::PointerEventData* eventData)
{
    if (ScriptNullCheck(eventData)->get_button() != EventSystems::PointerEventData::Left)
        return;
    m_IsPointerDown = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerEnter(EventSystems::PointerEventData* eventData)
{
    m_IsPointerInside = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

// m_IsPointerDown is left alone, so leaving while the button is held gives the dragged-outside
// case in IsHighlighted.
void Selectable::OnPointerExit(EventSystems::PointerEventData* eventData)
{
    m_IsPointerInside = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

// Records a selection and does not request one; Select() does that.
void Selectable::OnSelect(EventSystems::BaseEventData* eventData)
{
    m_HasSelection = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnDeselect(EventSystems::BaseEventData* eventData)
{
    m_HasSelection = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

// The neighbour lookups are dispatched virtually so that a subclass such as Scrollbar can answer
// differently for its own axis. A move without one of the four directions is ignored.
void Selectable::OnMove(EventSystems::AxisEventData* eventData)
{
    switch (ScriptNullCheck(eventData)->get_moveDir())
    {
    case EventSystems::MoveLeft:
        Navigate(eventData, Virtual<&Selectable::FindSelectableOnLeft>(this));
        break;
    case EventSystems::MoveUp:
        Navigate(eventData, Virtual<&Selectable::FindSelectableOnUp>(this));
        break;
    case EventSystems::MoveRight:
        Navigate(eventData, Virtual<&Selectable::FindSelectableOnRight>(this));
        break;
    case EventSystems::MoveDown:
        Navigate(eventData, Virtual<&Selectable::FindSelectableOnDown>(this));
        break;
    default:
        break;
    }
}

// These wrappers keep internal calls on the virtual path. Calling the methods directly would skip
// overrides in subclasses.
bool Selectable::CallIsInteractable() { return Virtual<&Selectable::IsInteractable>(this); }
void Selectable::CallDoStateTransition(SelectionState state, bool instant) { Virtual<&Selectable::DoStateTransition>(this, state, instant); }

// The class, field and method names given here are what scripts and saved data refer to, so
// renaming one breaks them even though the C++ still builds. UIBehaviour must be registered first,
// because its class slot is read as the base of Selectable.
void RegisterSelectableClasses(ScriptImage* image)
{
    constexpr const char* ns = "TevloEngine.UI";
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    // Family access is the runtime's form of protected: subclasses can override these methods but
    // outside code cannot call them.
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    // Same access as kStored. What gets a private field saved is its SerializeField record, and
    // the kRun fields carry none.
    constexpr uint32_t kRun = kScriptFieldPrivate;
    constexpr uint32_t kStored = kScriptFieldPrivate;
    const ScriptClass* value = ScriptGetCorlib().valueTypeClass;
    constexpr uint32_t kSerializable = kScriptClassPublic | kScriptClassSerializable;

    using C = ColorBlock;
    // The FormerlySerializedAs records let data saved under older keys still load; the highlighted
    // colour accepts two of them. The range of 1 to 5 is metadata for editing, and
    // DoStateTransition uses the stored multiplier as it is.
    ScriptClassBuilder<C>(image, ns, "ColorBlock", const_cast<ScriptClass*>(value), kSerializable)
        .Field("m_NormalColor", &C::m_NormalColor, kStored)
        .FieldRecord(FormerlySerializedAsRecord("normalColor"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_HighlightedColor", &C::m_HighlightedColor, kStored)
        .FieldRecord(FormerlySerializedAsRecord("highlightedColor"))
        .FieldRecord(FormerlySerializedAsRecord("m_SelectedColor"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_PressedColor", &C::m_PressedColor, kStored)
        .FieldRecord(FormerlySerializedAsRecord("pressedColor"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_DisabledColor", &C::m_DisabledColor, kStored)
        .FieldRecord(FormerlySerializedAsRecord("disabledColor"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_ColorMultiplier", &C::m_ColorMultiplier, kStored)
        .FieldRecord(RangeRecord(1.0f, 5.0f))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_FadeDuration", &C::m_FadeDuration, kStored)
        .FieldRecord(FormerlySerializedAsRecord("fadeDuration"))
        .FieldRecord(SerializeFieldRecord())
        .Method<&C::get_defaultColorBlock>("get_defaultColorBlock")
        .Method<&C::get_normalColor>("get_normalColor")
        .Method<&C::set_normalColor>("set_normalColor")
        .Method<&C::get_highlightedColor>("get_highlightedColor")
        .Method<&C::set_highlightedColor>("set_highlightedColor")
        .Method<&C::get_pressedColor>("get_pressedColor")
        .Method<&C::set_pressedColor>("set_pressedColor")
        .Method<&C::get_disabledColor>("get_disabledColor")
        .Method<&C::set_disabledColor>("set_disabledColor")
        .Method<&C::get_colorMultiplier>("get_colorMultiplier")
        .Method<&C::set_colorMultiplier>("set_colorMultiplier")
        .Method<&C::get_fadeDuration>("get_fadeDuration")
        .Method<&C::set_fadeDuration>("set_fadeDuration");

    using S = SpriteState;
    // There is no sprite for the normal state, since DoStateTransition uses a null override for
    // it.
    ScriptClassBuilder<S>(image, ns, "SpriteState", const_cast<ScriptClass*>(value), kSerializable)
        .Field("m_HighlightedSprite", &S::m_HighlightedSprite, kStored)
        .FieldRecord(FormerlySerializedAsRecord("m_SelectedSprite"))
        .FieldRecord(FormerlySerializedAsRecord("highlightedSprite"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_PressedSprite", &S::m_PressedSprite, kStored)
        .FieldRecord(FormerlySerializedAsRecord("pressedSprite"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_DisabledSprite", &S::m_DisabledSprite, kStored)
        .FieldRecord(FormerlySerializedAsRecord("disabledSprite"))
        .FieldRecord(SerializeFieldRecord())
        .Method<&S::get_highlightedSprite>("get_highlightedSprite")
        .Method<&S::set_highlightedSprite>("set_highlightedSprite")
        .Method<&S::get_pressedSprite>("get_pressedSprite")
        .Method<&S::set_pressedSprite>("set_pressedSprite")
        .Method<&S::get_disabledSprite>("get_disabledSprite")
        .Method<&S::set_disabledSprite>("set_disabledSprite");

    using A = AnimationTriggers;
    // Unlike the value types around it this is a reference class with a constructor, so a
    // control's field can be null. That is why the transition code checks it before reading a
    // name.
    ScriptClassBuilder<A>(image, ns, "AnimationTriggers", ScriptGetCorlib().objectClass, kSerializable)
        .Field("m_NormalTrigger", &A::m_NormalTrigger, kStored)
        .FieldRecord(FormerlySerializedAsRecord("normalTrigger"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_HighlightedTrigger", &A::m_HighlightedTrigger, kStored)
        .FieldRecord(FormerlySerializedAsRecord("highlightedTrigger"))
        .FieldRecord(FormerlySerializedAsRecord("m_SelectedTrigger"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_PressedTrigger", &A::m_PressedTrigger, kStored)
        .FieldRecord(FormerlySerializedAsRecord("pressedTrigger"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_DisabledTrigger", &A::m_DisabledTrigger, kStored)
        .FieldRecord(FormerlySerializedAsRecord("disabledTrigger"))
        .FieldRecord(SerializeFieldRecord())
        .Method<&A::Construct>(".ctor")
        .Method<&A::get_normalTrigger>("get_normalTrigger")
        .Method<&A::set_normalTrigger>("set_normalTrigger")
        .Method<&A::get_highlightedTrigger>("get_highlightedTrigger")
        .Method<&A::set_highlightedTrigger>("set_highlightedTrigger")
        .Method<&A::get_pressedTrigger>("get_pressedTrigger")
        .Method<&A::set_pressedTrigger>("set_pressedTrigger")
        .Method<&A::get_disabledTrigger>("get_disabledTrigger")
        .Method<&A::set_disabledTrigger>("set_disabledTrigger");

    using N = Navigation;
    ScriptRegisterEnum<N::Mode>(image, ns, "Navigation/Mode",
        {{"None", N::None}, {"Horizontal", N::Horizontal}, {"Vertical", N::Vertical}, {"Automatic", N::Automatic},
            {"Explicit", N::Explicit}});
    // The mode applies to all directions, while the four targets are read only in Explicit mode.
    ScriptClassBuilder<N>(image, ns, "Navigation", const_cast<ScriptClass*>(value), kSerializable)
        .Field("m_Mode", &N::m_Mode, kStored)
        .FieldRecord(FormerlySerializedAsRecord("mode"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_SelectOnUp", &N::m_SelectOnUp, kStored)
        .FieldRecord(FormerlySerializedAsRecord("selectOnUp"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_SelectOnDown", &N::m_SelectOnDown, kStored)
        .FieldRecord(FormerlySerializedAsRecord("selectOnDown"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_SelectOnLeft", &N::m_SelectOnLeft, kStored)
        .FieldRecord(FormerlySerializedAsRecord("selectOnLeft"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_SelectOnRight", &N::m_SelectOnRight, kStored)
        .FieldRecord(FormerlySerializedAsRecord("selectOnRight"))
        .FieldRecord(SerializeFieldRecord())
        .Method<&N::get_defaultNavigation>("get_defaultNavigation")
        .Method<&N::get_mode>("get_mode")
        .Method<&N::set_mode>("set_mode")
        .Method<&N::get_selectOnUp>("get_selectOnUp")
        .Method<&N::set_selectOnUp>("set_selectOnUp")
        .Method<&N::get_selectOnDown>("get_selectOnDown")
        .Method<&N::set_selectOnDown>("set_selectOnDown")
        .Method<&N::get_selectOnLeft>("get_selectOnLeft")
        .Method<&N::set_selectOnLeft>("set_selectOnLeft")
        .Method<&N::get_selectOnRight>("get_selectOnRight")
        .Method<&N::set_selectOnRight>("set_selectOnRight");

    using Sel = Selectable;
    using EventSystems::EventKind;
    using EventSystems::ExecuteEvents;
    // TransitionNone is the C++ spelling only; scripts see this value as None.
    ScriptRegisterEnum<Sel::Transition>(image, ns, "Selectable/Transition",
        {{"None", Sel::TransitionNone}, {"ColorTint", Sel::ColorTint}, {"SpriteSwap", Sel::SpriteSwap}, {"Animation", Sel::Animation}});
    ScriptRegisterEnum<Sel::SelectionState>(image, ns, "Selectable/SelectionState",
        {{"Normal", Sel::Normal}, {"Highlighted", Sel::Highlighted}, {"Pressed", Sel::Pressed}, {"Disabled", Sel::Disabled}});
    // The interfaces declare which events this class handles, so a new handler needs its interface
    // listed as well as its method. IsPressedWith is published as a second overload of IsPressed
    // and marked obsolete. The methods that evaluate the state are private and not virtual, so
    // subclasses change the look through DoStateTransition.
    ScriptClassBuilder<Sel>(image, ns, "Selectable", ScriptClassSlot<EventSystems::UIBehaviour>::klass)
        .Interface(ExecuteEvents::InterfaceOf(EventKind::Move))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::PointerDown))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::PointerUp))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::PointerEnter))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::PointerExit))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::Select))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::Deselect))
        .Record(SelectionBaseRecord())
        .Record(DisallowMultipleComponentRecord())
        .Record(ExecuteInEditModeRecord())
        .Record(AddComponentMenuRecord("UI/Selectable", 70))
        .StaticField("s_List", &Sel::s_List, kRun)
        .Field("m_Navigation", &Sel::m_Navigation, kStored)
        .FieldRecord(FormerlySerializedAsRecord("navigation"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Transition", &Sel::m_Transition, kStored)
        .FieldRecord(FormerlySerializedAsRecord("transition"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Colors", &Sel::m_Colors, kStored)
        .FieldRecord(FormerlySerializedAsRecord("colors"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_SpriteState", &Sel::m_SpriteState, kStored)
        .FieldRecord(FormerlySerializedAsRecord("spriteState"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_AnimationTriggers", &Sel::m_AnimationTriggers, kStored)
        .FieldRecord(FormerlySerializedAsRecord("animationTriggers"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Interactable", &Sel::m_Interactable, kStored)
        .FieldRecord(TooltipRecord("Can the Selectable be interacted with?"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_TargetGraphic", &Sel::m_TargetGraphic, kStored)
        .FieldRecord(FormerlySerializedAsRecord("m_HighlightGraphic"))
        .FieldRecord(FormerlySerializedAsRecord("highlightGraphic"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_GroupsAllowInteraction", &Sel::m_GroupsAllowInteraction, kRun)
        .Field("m_CurrentSelectionState", &Sel::m_CurrentSelectionState, kRun)
        .Field("m_CanvasGroupCache", &Sel::m_CanvasGroupCache, kRun)
        .Field("<isPointerInside>k__BackingField", &Sel::m_IsPointerInside, kRun)
        .Field("<isPointerDown>k__BackingField", &Sel::m_IsPointerDown, kRun)
        .Field("<hasSelection>k__BackingField", &Sel::m_HasSelection, kRun)
        .Method<&Sel::Construct>(".ctor", kScriptMethodFamily)
        .Method<&Sel::get_allSelectables>("get_allSelectables")
        .Method<&Sel::get_navigation>("get_navigation")
        .Method<&Sel::set_navigation>("set_navigation")
        .Method<&Sel::get_transition>("get_transition")
        .Method<&Sel::set_transition>("set_transition")
        .Method<&Sel::get_colors>("get_colors")
        .Method<&Sel::set_colors>("set_colors")
        .Method<&Sel::get_spriteState>("get_spriteState")
        .Method<&Sel::set_spriteState>("set_spriteState")
        .Method<&Sel::get_animationTriggers>("get_animationTriggers")
        .Method<&Sel::set_animationTriggers>("set_animationTriggers")
        .Method<&Sel::get_targetGraphic>("get_targetGraphic")
        .Method<&Sel::set_targetGraphic>("set_targetGraphic")
        .Method<&Sel::get_interactable>("get_interactable")
        .Method<&Sel::set_interactable>("set_interactable")
        .Method<&Sel::get_image>("get_image")
        .Method<&Sel::set_image>("set_image")
        .Method<&Sel::get_animator>("get_animator")
        .Method<&Sel::get_currentSelectionState>("get_currentSelectionState", kScriptMethodFamily)
        .Method<&Sel::get_isPointerInside>("get_isPointerInside", kScriptMethodFamily)
        .Method<&Sel::set_isPointerInside>("set_isPointerInside", kScriptMethodFamily)
        .Method<&Sel::get_isPointerDown>("get_isPointerDown", kScriptMethodFamily)
        .Method<&Sel::set_isPointerDown>("set_isPointerDown", kScriptMethodFamily)
        .Method<&Sel::get_hasSelection>("get_hasSelection", kScriptMethodFamily)
        .Method<&Sel::set_hasSelection>("set_hasSelection", kScriptMethodFamily)
        .Method<&Sel::Awake>("Awake", kHook)
        .Method<&Sel::OnEnable>("OnEnable", kHook)
        .Method<&Sel::OnDisable>("OnDisable", kHook)
        .Method<&Sel::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kHook)
        .Method<&Sel::OnCanvasGroupChanged>("OnCanvasGroupChanged", kHook)
        .Method<&Sel::OnPointerEnter>("OnPointerEnter", kVirtual)
        .Method<&Sel::OnPointerExit>("OnPointerExit", kVirtual)
        .Method<&Sel::OnPointerDown>("OnPointerDown", kVirtual)
        .Method<&Sel::OnPointerUp>("OnPointerUp", kVirtual)
        .Method<&Sel::OnSelect>("OnSelect", kVirtual)
        .Method<&Sel::OnDeselect>("OnDeselect", kVirtual)
        .Method<&Sel::OnMove>("OnMove", kVirtual)
        .Method<&Sel::IsInteractable>("IsInteractable", kVirtual)
        .Method<&Sel::InstantClearState>("InstantClearState", kHook)
        .Method<&Sel::DoStateTransition>("DoStateTransition", kHook)
        .Method<&Sel::FindSelectableOnLeft>("FindSelectableOnLeft", kVirtual)
        .Method<&Sel::FindSelectableOnRight>("FindSelectableOnRight", kVirtual)
        .Method<&Sel::FindSelectableOnUp>("FindSelectableOnUp", kVirtual)
        .Method<&Sel::FindSelectableOnDown>("FindSelectableOnDown", kVirtual)
        .Method<&Sel::Select>("Select", kVirtual)
        .Method<&Sel::IsPressed>("IsPressed", kScriptMethodFamily)
        .Method<&Sel::IsPressedWith>("IsPressed", kScriptMethodFamily)
        .MethodRecord(ObsoleteRecord("Is Pressed no longer requires eventData"))
        .Method<&Sel::IsHighlighted>("IsHighlighted", kScriptMethodFamily)
        .Method<&Sel::UpdateSelectionState>("UpdateSelectionState", kScriptMethodFamily)
        .Method<&Sel::EvaluateAndTransitionToSelectionState>("EvaluateAndTransitionToSelectionState", kScriptMethodPrivate)
        .Method<&Sel::InternalEvaluateAndTransitionToSelectionState>("InternalEvaluateAndTransitionToSelectionState", kScriptMethodPrivate)
        .Method<&Sel::OnSetProperty>("OnSetProperty", kScriptMethodPrivate)
        .Method<&Sel::StartColorTween>("StartColorTween", kScriptMethodPrivate)
        .Method<&Sel::DoSpriteSwap>("DoSpriteSwap", kScriptMethodPrivate)
        .Method<&Sel::TriggerAnimation>("TriggerAnimation", kScriptMethodPrivate)
        .Method<&Sel::FindSelectable>("FindSelectable")
        .Method<&Sel::GetPointOnRectEdge>("GetPointOnRectEdge", kScriptMethodPrivate)
        .Method<&Sel::Navigate>("Navigate", kScriptMethodPrivate);
}
} // namespace TevloEngine::UI
