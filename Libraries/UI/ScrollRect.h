#pragma once
#include "Libraries/UI/Scrollbar.h"
#include "Libraries/UI/UIBehaviour.h"
#include "Libraries/UI/UIInterfaces.h"
#include "ScriptApi/Core/Events.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/UI/UIScriptClasses.h"

struct ScriptImage;

// TevloEngine.UI.ScrollRect: the scroll view. It moves a content rect inside
// its own rect (the view) by drags and the wheel; released, the content
// keeps moving with inertia and springs back (or is held) at its edges. Two
// optional scrollbars follow the content and move it. The per-frame work
// runs in LateUpdate on unscaled time.
namespace TevloEngine::UI
{
// A callback list with one 2D vector argument: the normalised position.
struct ScrollRectEvent : Events::TevloEvent
{
};

struct ScrollRect : EventSystems::UIBehaviour
{
    enum MovementType : int32_t
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2,
    };

    // The values a loaded field that is not a number reads as.
    static constexpr float kDefaultElasticity = 0.1f;
    static constexpr float kDefaultDecelerationRate = 0.135f;
    static constexpr float kDefaultScrollSensitivity = 1.0f;

    RectTransform* m_Content;
    bool m_Horizontal;
    bool m_Vertical;
    MovementType m_MovementType;
    float m_Elasticity;
    bool m_Inertia;
    float m_DecelerationRate;
    float m_ScrollSensitivity;
    Scrollbar* m_HorizontalScrollbar;
    Scrollbar* m_VerticalScrollbar;
    ScrollRectEvent* m_OnValueChanged;
    Vector2 m_PointerStartLocalCursor;
    Vector2 m_ContentStartPosition;
    RectTransform* m_ViewRect;
    Bounds m_ContentBounds;
    Bounds m_ViewBounds;
    Vector2 m_Velocity;
    bool m_Dragging;
    Vector2 m_PrevPosition;
    Bounds m_PrevContentBounds;
    Bounds m_PrevViewBounds;
    bool m_HasRebuiltLayout;
    ScriptArrayOf<Vector3>* m_Corners;

    void Construct();
    RectTransform* get_content() { return m_Content; }
    void set_content(RectTransform* value) { m_Content = value; }
    bool get_horizontal() { return m_Horizontal; }
    void set_horizontal(bool value) { m_Horizontal = value; }
    bool get_vertical() { return m_Vertical; }
    void set_vertical(bool value) { m_Vertical = value; }
    // A movement type loaded from outside the three counts as Elastic.
    MovementType get_movementType() { return m_MovementType >= Unrestricted && m_MovementType <= Clamped ? m_MovementType : Elastic; }
    void set_movementType(MovementType value) { m_MovementType = value; }
    float get_elasticity() { return m_Elasticity; }
    void set_elasticity(float value) { m_Elasticity = value; }
    bool get_inertia() { return m_Inertia; }
    void set_inertia(bool value) { m_Inertia = value; }
    float get_decelerationRate() { return m_DecelerationRate; }
    void set_decelerationRate(float value) { m_DecelerationRate = value; }
    float get_scrollSensitivity() { return m_ScrollSensitivity; }
    void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
    Scrollbar* get_horizontalScrollbar() { return m_HorizontalScrollbar; }
    void set_horizontalScrollbar(Scrollbar* value);
    Scrollbar* get_verticalScrollbar() { return m_VerticalScrollbar; }
    void set_verticalScrollbar(Scrollbar* value);
    ScrollRectEvent* get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(ScrollRectEvent* value) { m_OnValueChanged = value; }
    Vector2 get_velocity() { return m_Velocity; }
    void set_velocity(Vector2 value) { m_Velocity = value; }
    RectTransform* get_viewRect();
    Vector2 get_normalizedPosition();
    void set_normalizedPosition(Vector2 value);
    float get_horizontalNormalizedPosition();
    void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float get_verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    // The scrollbars' listeners: a handle moved by the user moves the
    // content; the scroll view's own writes to its scrollbars do not.
    void SetHorizontalNormalizedPosition(float value);
    void SetVerticalNormalizedPosition(float value);

    void StopMovement() { m_Velocity = Vector2{0.0f, 0.0f}; }
    bool IsActive();
    void Rebuild(CanvasUpdate executing);
    void OnScroll(EventSystems::PointerEventData* data);
    void OnInitializePotentialDrag(EventSystems::PointerEventData* eventData);
    void OnBeginDrag(EventSystems::PointerEventData* eventData);
    void OnEndDrag(EventSystems::PointerEventData* eventData);
    void OnDrag(EventSystems::PointerEventData* eventData);
    void SetContentAnchoredPosition(Vector2 position);
    void LateUpdate();
    void OnEnable();
    void OnDisable();
    Transform* get_elementTransform() { return get_transform(); }
    bool IsDestroyedElement() { return !Object::op_Implicit(this); }

    void EnsureLayoutHasRebuilt();
    void UpdatePrevData();
    void UpdateScrollbars(Vector2 offset);
    void SetNormalizedPosition(float value, int32_t axis);
    float NormalizedPosition(int32_t axis);
    void UpdateBounds();
    Bounds GetBounds();
    Vector2 CalculateOffset(Vector2 delta);
    static float RubberDelta(float overStretching, float viewSize);
    // Loaded values that would poison the motion take their defaults.
    void KeepFieldsInRange();
};

void RegisterScrollRectClasses(ScriptImage* image);
} // namespace TevloEngine::UI
