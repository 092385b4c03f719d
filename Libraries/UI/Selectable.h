/*
 * Keeps the settings and state a widget needs to choose how it looks and where selection moves
 * next. Colours, sprites and navigation are plain values copied in and out, while the animation
 * triggers are an object reached by pointer. Changes reported through OnSetProperty, including
 * those made by animation, lead to one evaluation of the selection state, run without the instant
 * flag. Navigation mode and transition are stored as given and checked when read, so code should
 * read them through their getters.
 */
#pragma once
#include <cstdint>
#include "Libraries/UI/EventData.h"

struct ScriptImage;

namespace TevloEngine
{
struct Sprite;
struct Animator;
struct CanvasGroup;
struct RectTransform;
} // namespace TevloEngine

// TevloEngine.UI.Selectable: the base of every interactive widget. One
// visual state from pointer and selection events, shown by a colour tint,
// a sprite swap or animator triggers; interactability from its flag and the
// canvas groups above; navigation to neighbouring selectables.
namespace TevloEngine::UI
{
struct Graphic;
struct Image;
struct Selectable;

// Passed by value: editing the block that Selectable::get_colors returns changes only that copy,
// and the edit reaches the widget when the block is handed back through set_colors.
struct ColorBlock
{
    Color m_NormalColor;
    Color m_HighlightedColor;
    Color m_PressedColor;
    Color m_DisabledColor;
    float m_ColorMultiplier;
    float m_FadeDuration;

    static ColorBlock get_defaultColorBlock();
    Color get_normalColor() { return m_NormalColor; }
    void set_normalColor(Color v) { m_NormalColor = v; }
    Color get_highlightedColor() { return m_HighlightedColor; }
    void set_highlightedColor(Color v) { m_HighlightedColor = v; }
    Color get_pressedColor() { return m_PressedColor; }
    void set_pressedColor(Color v) { m_PressedColor = v; }
    Color get_disabledColor() { return m_DisabledColor; }
    void set_disabledColor(Color v) { m_DisabledColor = v; }
    float get_colorMultiplier() { return m_ColorMultiplier; }
    void set_colorMultiplier(float v) { m_ColorMultiplier = v; }
    float get_fadeDuration() { return m_FadeDuration; }
    void set_fadeDuration(float v) { m_FadeDuration = v; }
};

// Has no sprite for the Normal state; its three entries match the other three values of
// SelectionState. The pointers are plain references, and nothing in this struct releases them.
struct SpriteState
{
    Sprite* m_HighlightedSprite;
    Sprite* m_PressedSprite;
    Sprite* m_DisabledSprite;
    Sprite* get_highlightedSprite() { return m_HighlightedSprite; }
    void set_highlightedSprite(Sprite* v) { m_HighlightedSprite = v; }
    Sprite* get_pressedSprite() { return m_PressedSprite; }
    void set_pressedSprite(Sprite* v) { m_PressedSprite = v; }
    Sprite* get_disabledSprite() { return m_DisabledSprite; }
    void set_disabledSprite(Sprite* v) { m_DisabledSprite = v; }
};

// A ScriptObject held by pointer, unlike the two blocks above. Setting a trigger on the object
// from get_animationTriggers changes it for its holder at once, with no call to
// set_animationTriggers.
struct AnimationTriggers : ScriptObject
{
    ScriptString* m_NormalTrigger;
    ScriptString* m_HighlightedTrigger;
    ScriptString* m_PressedTrigger;
    ScriptString* m_DisabledTrigger;
    void Construct();
    ScriptString* get_normalTrigger() { return m_NormalTrigger; }
    void set_normalTrigger(ScriptString* v) { m_NormalTrigger = v; }
    ScriptString* get_highlightedTrigger() { return m_HighlightedTrigger; }
    void set_highlightedTrigger(ScriptString* v) { m_HighlightedTrigger = v; }
    ScriptString* get_pressedTrigger() { return m_PressedTrigger; }
    void set_pressedTrigger(ScriptString* v) { m_PressedTrigger = v; }
    ScriptString* get_disabledTrigger() { return m_DisabledTrigger; }
    void set_disabledTrigger(ScriptString* v) { m_DisabledTrigger = v; }
};

struct Navigation
{
    // The numbers matter: get_mode tests the range from None to Explicit, so a mode added at the
    // end must move that upper bound. Automatic also equals Horizontal | Vertical (1 | 2 = 3), so
    // a bit test for either of them matches it too.
    enum Mode : int32_t
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Automatic = 3,
        Explicit = 4,
    };
    // Holds the raw number, since set_mode does not check it. A stored 7 stays 7 here but reads as
    // Automatic through get_mode.
    Mode m_Mode;
    Selectable* m_SelectOnUp;
    Selectable* m_SelectOnDown;
    Selectable* m_SelectOnLeft;
    Selectable* m_SelectOnRight;

    static Navigation get_defaultNavigation();
    // A mode loaded from outside the five counts as Automatic.
    Mode get_mode() { return m_Mode >= None && m_Mode <= Explicit ? m_Mode : Automatic; }
    void set_mode(Mode v) { m_Mode = v; }
    Selectable* get_selectOnUp() { return m_SelectOnUp; }
    void set_selectOnUp(Selectable* v) { m_SelectOnUp = v; }
    Selectable* get_selectOnDown() { return m_SelectOnDown; }
    void set_selectOnDown(Selectable* v) { m_SelectOnDown = v; }
    Selectable* get_selectOnLeft() { return m_SelectOnLeft; }
    void set_selectOnLeft(Selectable* v) { m_SelectOnLeft = v; }
    Selectable* get_selectOnRight() { return m_SelectOnRight; }
    void set_selectOnRight(Selectable* v) { m_SelectOnRight = v; }
};

struct Selectable : EventSystems::UIBehaviour
{
    // get_transition relies on these running unbroken from 0 to 3. A value added after Animation
    // would read back as ColorTint until the upper bound there moves with it.
    enum Transition : int32_t
    {
        TransitionNone = 0,
        ColorTint = 1,
        SpriteSwap = 2,
        Animation = 3,
    };
    enum SelectionState : int32_t
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3,
    };

    // Static, so one list serves the whole class rather than one per widget.
    static ScriptListOf<Selectable*>* s_List;

    Navigation m_Navigation;
    Transition m_Transition;
    ColorBlock m_Colors;
    SpriteState m_SpriteState;
    AnimationTriggers* m_AnimationTriggers;
    // The widget's own setting, kept apart from m_GroupsAllowInteraction so that either can change
    // without losing the other. get_interactable reports this flag alone; IsInteractable combines
    // both.
    bool m_Interactable;
    Graphic* m_TargetGraphic;
    bool m_GroupsAllowInteraction;
    SelectionState m_CurrentSelectionState;
    ScriptListOf<CanvasGroup*>* m_CanvasGroupCache;
    // The setters of these three flags only store the value; they start no state transition
    // themselves.
    bool m_IsPointerInside;
    bool m_IsPointerDown;
    bool m_HasSelection;

    void Construct();
    static ScriptListOf<Selectable*>* get_allSelectables();
    Navigation get_navigation() { return m_Navigation; }
    void set_navigation(Navigation v);
    // A transition loaded from outside the four counts as ColorTint.
    Transition get_transition() { return m_Transition >= TransitionNone && m_Transition <= Animation ? m_Transition : ColorTint; }
    void set_transition(Transition v);
    ColorBlock get_colors() { return m_Colors; }
    void set_colors(ColorBlock v);
    SpriteState get_spriteState() { return m_SpriteState; }
    void set_spriteState(SpriteState v);
    AnimationTriggers* get_animationTriggers() { return m_AnimationTriggers; }
    void set_animationTriggers(AnimationTriggers* v);
    Graphic* get_targetGraphic() { return m_TargetGraphic; }
    void set_targetGraphic(Graphic* v);
    bool get_interactable() { return m_Interactable; }
    void set_interactable(bool v);
    Image* get_image();
    // Image is only forward declared here, so its relation to Graphic is not visible and the cast
    // has to be spelled out. It holds only while the Graphic part sits at the very start of an
    // Image.
    void set_image(Image* v) { m_TargetGraphic = reinterpret_cast<Graphic*>(v); }
    Animator* get_animator();
    SelectionState get_currentSelectionState() { return m_CurrentSelectionState; }
    bool get_isPointerInside() { return m_IsPointerInside; }
    void set_isPointerInside(bool v) { m_IsPointerInside = v; }
    bool get_isPointerDown() { return m_IsPointerDown; }
    void set_isPointerDown(bool v) { m_IsPointerDown = v; }
    bool get_hasSelection() { return m_HasSelection; }
    void set_hasSelection(bool v) { m_HasSelection = v; }

    void Awake();
    // A derived class with its own version must call this one by its qualified name, as Slider
    // does in both OnEnable and OnDisable.
    void OnEnable();
    void OnDisable();
    void OnDidApplyAnimationProperties() { OnSetProperty(); }
    void OnCanvasGroupChanged();
    void OnPointerEnter(EventSystems::PointerEventData* eventData);
    void OnPointerExit(EventSystems::PointerEventData* eventData);
    void OnPointerDown(EventSystems::PointerEventData* eventData);
    void OnPointerUp(EventSystems::PointerEventData* eventData);
    void OnSelect(EventSystems::BaseEventData* eventData);
    void OnDeselect(EventSystems::BaseEventData* eventData);
    void OnMove(EventSystems::AxisEventData* eventData);
    // Reads just the two flags. Code that must respect a derived class's own answer goes through
    // CallIsInteractable, as Slider::MayDrag does.
    bool IsInteractable() { return m_GroupsAllowInteraction && m_Interactable; }
    void InstantClearState();
    void DoStateTransition(SelectionState state, bool instant);
    Selectable* FindSelectableOnLeft();
    Selectable* FindSelectableOnRight();
    Selectable* FindSelectableOnUp();
    Selectable* FindSelectableOnDown();
    void Select();

    bool IsPressed();
    // Ignores the event, so a null argument gives the same answer as IsPressed.
    bool IsPressedWith(EventSystems::BaseEventData*) { return IsPressed(); }
    bool IsHighlighted(EventSystems::BaseEventData* eventData);
    void UpdateSelectionState(EventSystems::BaseEventData* eventData);
    void EvaluateAndTransitionToSelectionState(EventSystems::BaseEventData* eventData);
    void InternalEvaluateAndTransitionToSelectionState(bool instant);
    void OnSetProperty() { InternalEvaluateAndTransitionToSelectionState(false); }
    void StartColorTween(Color targetColor, bool instant);
    void DoSpriteSwap(Sprite* newSprite);
    void TriggerAnimation(ScriptString* triggername);
    Selectable* FindSelectable(Vector3 dir);
    static Vector3 GetPointOnRectEdge(RectTransform* rect, Vector2 dir);
    void Navigate(EventSystems::AxisEventData* eventData, Selectable* sel);

    // Through the class's own implementation.
    bool CallIsInteractable();
    void CallDoStateTransition(SelectionState state, bool instant);
};

// Has to run before RegisterSliderClasses, which reads Selectable's class slot as the base of
// Slider.
void RegisterSelectableClasses(ScriptImage* image);
} // namespace TevloEngine::UI
