/*
 * Sizes flow up and positions flow down: input passes store minimum, preferred and flexible totals
 * for one axis at a time, the getters hand those totals to whoever queries the group as an
 * element, and the layout passes then place the children. Horizontal input has to come first,
 * because it is the step that collects the child list. Axis 0 means width and x throughout, while
 * any other value is taken as height and y. Property changes, lifecycle events and hierarchy
 * events are routed to the dirty calls instead of placing anything on the spot.
 */
#pragma once
#include <cstdint>
#include "Libraries/UI/LayoutRebuilder.h"
#include "Libraries/UI/UIBehaviour.h"
#include "Platform/ScriptRuntime/ScriptFuncDelegate.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Text/TextScriptClasses.h"

struct ScriptImage;

// Automatic layout: LayoutUtility combines what the layout elements on a
// rect report, LayoutElement overrides it, and layout groups place their
// children: the base's child list, alignment offset and per-axis placement,
// and the horizontal and vertical groups' min → preferred → flexible share.
namespace TevloEngine::UI
{
struct LayoutUtility : ScriptObject
{
    static float GetMinWidth(RectTransform* rect);
    static float GetPreferredWidth(RectTransform* rect);
    static float GetFlexibleWidth(RectTransform* rect);
    static float GetMinHeight(RectTransform* rect);
    static float GetPreferredHeight(RectTransform* rect);
    static float GetFlexibleHeight(RectTransform* rect);
    // There is no range check on the axis: 0 picks the width query and everything else, including
    // a stray 2 or -1, picks the height query.
    static float GetMinSize(RectTransform* rect, int32_t axis) { return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect); }
    static float GetPreferredSize(RectTransform* rect, int32_t axis) { return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect); }
    static float GetFlexibleSize(RectTransform* rect, int32_t axis) { return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect); }
    // The highest priority that specifies a value wins; among equals, the
    // largest value. `property` is the ILayoutElement getter's name.
    static float GetLayoutProperty(RectTransform* rect, const char* property, float defaultValue);
    // The same over a script's own reading of each element; `source` is the
    // element that supplied the value, or none.
    using PropertyReader = ScriptFuncOf<ILayoutElement*, float>;
    static float GetLayoutPropertyBy(RectTransform* rect, PropertyReader* property, float defaultValue);
    static float GetLayoutPropertyFrom(RectTransform* rect, PropertyReader* property, float defaultValue, ILayoutElement** source);
};

// Holds sizes that are set directly instead of measured, which is why both input passes are empty
// and the getters return the fields as they stand.
struct LayoutElement : EventSystems::UIBehaviour
{
    bool m_IgnoreLayout;
    float m_MinWidth;
    float m_MinHeight;
    float m_PreferredWidth;
    float m_PreferredHeight;
    float m_FlexibleWidth;
    float m_FlexibleHeight;

    // The fields have no initialisers in the declaration, so their starting values have to come
    // from here or from the allocation.
    void Construct();
    bool get_ignoreLayout() { return m_IgnoreLayout; }
    void set_ignoreLayout(bool v);
    void CalculateLayoutInputHorizontal() {}
    void CalculateLayoutInputVertical() {}
    float get_minWidth() { return m_MinWidth; }
    void set_minWidth(float v);
    float get_minHeight() { return m_MinHeight; }
    void set_minHeight(float v);
    float get_preferredWidth() { return m_PreferredWidth; }
    void set_preferredWidth(float v);
    float get_preferredHeight() { return m_PreferredHeight; }
    void set_preferredHeight(float v);
    float get_flexibleWidth() { return m_FlexibleWidth; }
    void set_flexibleWidth(float v);
    float get_flexibleHeight() { return m_FlexibleHeight; }
    void set_flexibleHeight(float v);
    // One above the 0 that layout groups report, so a value specified here beats a group on the
    // same rect even when it is smaller: with a preferred width of 200 from the group and 120 from
    // this element, the result is 120.
    int32_t get_layoutPriority() { return 1; }
    void OnEnable() { SetDirty(); }
    void OnDisable() { SetDirty(); }
    void OnTransformParentChanged() { SetDirty(); }
    // Runs while the old parent is still in place, whereas the callback above runs under the new
    // one. Both are needed, since a move changes the layout on each side.
    void OnBeforeTransformParentChanged() { SetDirty(); }
    // Animation can write the fields without going through the setters, so the change has to be
    // signalled here.
    void OnDidApplyAnimationProperties() { SetDirty(); }
    void SetDirty();
    void SetFloat(float& field, float v);
};

struct LayoutGroup : EventSystems::UIBehaviour
{
    RectOffset* m_Padding;
    TextAnchor m_ChildAlignment;
    RectTransform* m_Rect;
    DrivenRectTransformTracker m_Tracker;
    // Results of the latest input passes, with width in x and height in y. The size getters only
    // read them and never measure, so they are as old as the last pass for that axis.
    Vector2 m_TotalMinSize;
    Vector2 m_TotalPreferredSize;
    Vector2 m_TotalFlexibleSize;
    ScriptListOf<RectTransform*>* m_RectChildren;

    void Construct();
    RectOffset* get_padding() { return m_Padding; }
    void set_padding(RectOffset* v);
    TextAnchor get_childAlignment() { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor v);
    RectTransform* get_rectTransform();
    // The children the last horizontal input pass collected, live: a
    // script-side group places exactly these.
    ScriptListOf<RectTransform*>* get_rectChildren() { return m_RectChildren; }
    void CalculateLayoutInputHorizontal();
    float get_minWidth() { return m_TotalMinSize.x; }
    float get_preferredWidth() { return m_TotalPreferredSize.x; }
    float get_flexibleWidth() { return m_TotalFlexibleSize.x; }
    float get_minHeight() { return m_TotalMinSize.y; }
    float get_preferredHeight() { return m_TotalPreferredSize.y; }
    float get_flexibleHeight() { return m_TotalFlexibleSize.y; }
    int32_t get_layoutPriority() { return 0; }
    float GetTotalMinSize(int32_t axis) { return axis == 0 ? m_TotalMinSize.x : m_TotalMinSize.y; }
    float GetTotalPreferredSize(int32_t axis) { return axis == 0 ? m_TotalPreferredSize.x : m_TotalPreferredSize.y; }
    float GetTotalFlexibleSize(int32_t axis) { return axis == 0 ? m_TotalFlexibleSize.x : m_TotalFlexibleSize.y; }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    // The caller leaves padding out of the required space, as the parameter name says; adding it
    // beforehand would count it twice.
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
    void SetChildAlongAxis(RectTransform* rect, int32_t axis, float pos, float size);
    bool get_isRootLayoutGroup();
    void OnEnable() { SetDirty(); }
    void OnDisable();
    void OnRectTransformDimensionsChange();
    // Adding or removing a child only marks the group dirty here; the collected list is renewed by
    // the next horizontal input pass.
    void OnTransformChildrenChanged() { SetDirty(); }
    void OnDidApplyAnimationProperties() { SetDirty(); }
    void SetDirty();
    int32_t PaddingSum(int32_t axis);
    int32_t NearPadding(int32_t axis);
};

struct HorizontalOrVerticalLayoutGroup : LayoutGroup
{
    float m_Spacing;
    bool m_ChildForceExpandWidth;
    bool m_ChildForceExpandHeight;

    void Construct();
    float get_spacing() { return m_Spacing; }
    void set_spacing(float v);
    bool get_childForceExpandWidth() { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool v);
    bool get_childForceExpandHeight() { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool v);
    // The axis says which dimension is being worked on, and isVertical says which way the children
    // are stacked. The two agree for (0, false) and (1, true), where children share the length one
    // after another; (1, false) and (0, true) are the cross axis, where they lie side by side in
    // the other dimension.
    void CalcAlongAxis(int32_t axis, bool isVertical);
    void SetChildrenAlongAxis(int32_t axis, bool isVertical);
};

struct HorizontalLayoutGroup : HorizontalOrVerticalLayoutGroup
{
    void CalculateLayoutInputHorizontal()
    {
        // The base call must stay first: it collects the children that the next line measures.
        // Swapped, the totals would come from the previous pass's list.
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, false);
    }
    // Does not collect children again, so it relies on the horizontal input pass having run since
    // the last change to them.
    void CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() { SetChildrenAlongAxis(1, false); }
};

// Differs from the horizontal group only in passing true for the stacking direction, so here
// height (axis 1) is the shared length and width (axis 0) is the cross axis. The order of calls is
// the same.
struct VerticalLayoutGroup : HorizontalOrVerticalLayoutGroup
{
    void CalculateLayoutInputHorizontal()
    {
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, true);
    }
    void CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
    // Needs the width totals from the horizontal input pass; placing children before it would use
    // stale sizes.
    void SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() { SetChildrenAlongAxis(1, true); }
};

void RegisterLayoutGroupClasses(ScriptImage* image);
} // namespace TevloEngine::UI
