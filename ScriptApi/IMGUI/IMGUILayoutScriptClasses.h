#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptHashedCollection;

// Automatic layout: the options scripts pass, the entries and groups a
// Layout event records, the per-script and per-window trees and the
// GUILayout controls. The virtual operations of entries are dispatched on
// the entry's class (entry, group, word-wrap sizer).
namespace TevloEngine
{
struct GUILayoutOption : ScriptObject
{
    enum Type : int32_t
    {
        fixedWidth = 0, fixedHeight, minWidth, maxWidth, minHeight, maxHeight, stretchWidth, stretchHeight, alignStart,
        alignMiddle, alignEnd, alignJustify, equalSize, spacing,
    };
    Type type;
    ScriptObject* value;
};

struct GUILayoutAxis;

struct GUILayoutEntry : ScriptObject
{
    float minWidth, maxWidth, minHeight, maxHeight;
    Rect rect;
    int32_t stretchWidth, stretchHeight;
    GUIStyle* m_Style;

    // Read only by the text dumps: the depth of the group being printed.
    static inline int32_t indent = 0;

    void Init(float minW, float maxW, float minH, float maxH, GUIStyle* style);
    void InitWithOptions(float minW, float maxW, float minH, float maxH, GUIStyle* style, ScriptArrayOf<GUILayoutOption*>* options);
    // The virtual operations.
    RectOffset* get_margin();
    void CalcWidth();
    void CalcHeight();
    void SetHorizontal(float x, float width);
    void SetVertical(float y, float height);
    void ApplyStyleSettings(GUIStyle* style);
    void ApplyOptions(ScriptArrayOf<GUILayoutOption*>* options);
    void EntryApplyOptions(ScriptArrayOf<GUILayoutOption*>* options);
    // The entry's sizes and rectangle as one line (a group answers with its
    // own override).
    ScriptString* ToString();
};

struct GUILayoutGroup : GUILayoutEntry
{
    ScriptListOf<GUILayoutEntry*>* entries;
    bool isVertical;
    bool resetCoords;
    float spacing;
    bool sameSize;
    bool isWindow;
    int32_t windowID;
    int32_t cursor;
    int32_t stretchableCountX, stretchableCountY;
    bool userSpecifiedWidth, userSpecifiedHeight;
    float childMinWidth, childMaxWidth, childMinHeight, childMaxHeight;
    RectOffset* m_Margin;

    void Construct();
    // The group's line and margin figure, then its children's texts indented
    // below it between braces.
    ScriptString* ToString();
    void Add(GUILayoutEntry* entry);
    void ResetCursor() { cursor = 0; }
    GUILayoutEntry* GetNext();
    // A script may have cleared the list: none counts as empty.
    int32_t EntryCount() const { return entries != nullptr ? entries->_size : 0; }
    void GroupCalcWidth();
    void GroupCalcHeight();
    void GroupSetHorizontal(float x, float width);
    void GroupSetVertical(float y, float height);
    // Both directions share one measuring and one placing pass.
    void GroupCalc(const GUILayoutAxis& axis);
    void GroupSet(const GUILayoutAxis& axis, float start, float size);
};

// A group whose contents may be larger than its view: it measures the
// contents in full (calc sizes), asks for at most 32 pixels itself where it
// scrolls, and places the contents at their full size when the view is
// smaller, noting which scroll bar that needs.
struct GUIScrollGroup : GUILayoutGroup
{
    float calcMinWidth, calcMaxWidth, calcMinHeight, calcMaxHeight;
    float clientWidth, clientHeight;
    bool allowHorizontalScroll, allowVerticalScroll;
    bool needsHorizontalScrollbar, needsVerticalScrollbar;
    GUIStyle* horizontalScrollbar;
    GUIStyle* verticalScrollbar;

    void Construct();
    void ScrollCalcWidth();
    void ScrollSetHorizontal(float x, float width);
    void ScrollCalcHeight();
    void ScrollSetVertical(float y, float height);
};

struct GUIWordWrapSizer : GUILayoutEntry
{
    GUIContent* content;
    float forcedMinHeight, forcedMaxHeight;

    void Construct(GUIStyle* style, GUIContent* content, ScriptArrayOf<GUILayoutOption*>* options);
    void SizerCalcWidth();
    void SizerCalcHeight();
};

struct LayoutCache : ScriptObject
{
    GUILayoutGroup* topLevel;
    ScriptArrayOf<GUILayoutGroup*>* layoutGroups;
    int32_t layoutGroupCount;
    GUILayoutGroup* windows;

    void Construct();
    void Push(GUILayoutGroup* group);
    GUILayoutGroup* Pop();
    void ClearStack() { layoutGroupCount = 0; }
};

// GUILayoutUtility's members in the order of its method rows; the window
// rectangle calls reach the native windows of the GUI state (their bodies
// are expanded in IMGUIBindings.cpp).
#define TEVLO_GUI_LAYOUT_UTILITY_MEMBERS(X) \
    X(GUILayoutUtility, StaticRow, Private, LayoutCache*, SelectIDList, (int32_t instanceID, bool isWindow), (instanceID, isWindow)) \
    X(GUILayoutUtility, StaticRow, Private, void, Begin, (int32_t instanceID), (instanceID)) \
    X(GUILayoutUtility, StaticRow, Private, void, BeginWindow, (int32_t windowID, GUIStyle * style, ScriptArrayOf<GUILayoutOption*> * options), \
        (windowID, style, options)) \
    X(GUILayoutUtility, StaticRow, Private, void, Layout, (), ()) \
    X(GUILayoutUtility, StaticRow, Private, void, LayoutFromEditorWindow, (), ()) \
    X(GUILayoutUtility, StaticRow, Private, void, LayoutFreeGroup, (GUILayoutGroup * toplevel), (toplevel)) \
    X(GUILayoutUtility, StaticRow, Private, void, LayoutSingleGroup, (GUILayoutGroup * i), (i)) \
    X(GUILayoutUtility, StaticNamedRow, Private, GUILayoutGroup*, BeginLayoutGroupOfType, \
        (GUIStyle * style, ScriptArrayOf<GUILayoutOption*> * options, ScriptTypeObject * layoutType), (style, options, layoutType), BeginLayoutGroup) \
    X(GUILayoutUtility, StaticRow, Private, void, EndLayoutGroup, (), ()) \
    X(GUILayoutUtility, StaticRow, Private, GUILayoutGroup*, CreateGUILayoutGroupInstanceOfType, (ScriptTypeObject * layoutType), (layoutType)) \
    X(GUILayoutUtility, Record, , , , , , SecuritySafeCriticalRecord()) \
    X(GUILayoutUtility, StaticRow, Public, Rect, GetRect, (GUIContent * content, GUIStyle * style, ScriptArrayOf<GUILayoutOption*> * options), \
        (content, style, options)) \
    X(GUILayoutUtility, Record, , , , , , ParamArrayRecord(), 2) \
    X(GUILayoutUtility, StaticNamedRow, Public, Rect, GetRectSized, \
        (float width, float height, GUIStyle * style, ScriptArrayOf<GUILayoutOption*> * options), (width, height, style, options), GetRect) \
    X(GUILayoutUtility, Record, , , , , , ParamArrayRecord(), 3) \
    X(GUILayoutUtility, StaticRow, Private, Rect, DoGetRect, (GUIContent * content, GUIStyle * style, ScriptArrayOf<GUILayoutOption*> * options), \
        (content, style, options)) \
    X(GUILayoutUtility, StaticNamedRow, Private, Rect, DoGetRectLimits, \
        (float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle * style, ScriptArrayOf<GUILayoutOption*> * options), \
        (minWidth, maxWidth, minHeight, maxHeight, style, options), DoGetRect) \
    X(GUILayoutUtility, StaticRow, Private, GUIStyle*, get_spaceStyle, (), ()) \
    X(GUILayoutUtility, StaticRow, Public, void, EndGroup, (ScriptString * groupName), (groupName)) \
    X(GUILayoutUtility, StaticCall, Private, Rect, Internal_GetWindowRect, (int32_t windowID), (windowID), \
        { return ScriptRectOf(::GetWindowRect(GetGUIState(), windowID)); }) \
    X(GUILayoutUtility, StaticCall, Private, void, INTERNAL_CALL_Internal_MoveWindow, (int32_t windowID, Rect * rect), (windowID, rect), \
        { ::MoveWindow(GetGUIState(), windowID, ScriptValueAs<Rectf>(ScriptingNullCheck(rect))); }) \
    X(GUILayoutUtility, StaticRow, Private, void, Internal_MoveWindow, (int32_t windowID, Rect r), (windowID, r))

struct GUILayoutUtility : ScriptObject
{
    // Dictionary<int, LayoutCache> each.
    static inline ScriptObject* storedLayouts = nullptr;
    static inline ScriptObject* storedWindows = nullptr;
    static inline LayoutCache* current = nullptr;
    static inline GUIStyle* s_SpaceStyle = nullptr;
    static inline Rect kDummyRect = {0, 0, 1, 1};

    static LayoutCache* SelectIDList(int32_t instanceID, bool isWindow);
    static void Begin(int32_t instanceID);
    static void BeginWindow(int32_t windowID, GUIStyle* style, ScriptArrayOf<GUILayoutOption*>* options);
    static void Layout();
    // As Layout, over the whole screen whatever the root's limits.
    static void LayoutFromEditorWindow();
    static void LayoutFreeGroup(GUILayoutGroup* toplevel);
    static void LayoutSingleGroup(GUILayoutGroup* i);
    // A plain group, for the library's own rows and columns.
    static GUILayoutGroup* BeginLayoutGroup(GUIStyle* style, ScriptArrayOf<GUILayoutOption*>* options);
    // A group of the given class (a GUILayoutGroup or a class below it).
    static GUILayoutGroup* BeginLayoutGroupOfType(GUIStyle* style, ScriptArrayOf<GUILayoutOption*>* options, ScriptTypeObject* layoutType);
    static void EndLayoutGroup();
    static GUILayoutGroup* CreateGUILayoutGroupInstanceOfType(ScriptTypeObject* layoutType);
    static Rect GetRect(GUIContent* content, GUIStyle* style, ScriptArrayOf<GUILayoutOption*>* options);
    static Rect GetRectSized(float width, float height, GUIStyle* style, ScriptArrayOf<GUILayoutOption*>* options);
    static Rect DoGetRect(GUIContent* content, GUIStyle* style, ScriptArrayOf<GUILayoutOption*>* options);
    static Rect DoGetRectLimits(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
        ScriptArrayOf<GUILayoutOption*>* options);
    static GUIStyle* get_spaceStyle();
    static void EndGroup(ScriptString* groupName) {}
    static void Internal_MoveWindow(int32_t windowID, Rect r) { INTERNAL_CALL_Internal_MoveWindow(windowID, &r); }
    TEVLO_GUI_LAYOUT_UTILITY_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_GUI_LAYOUT_UTILITY_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct GUILayout : ScriptObject
{
    static GUILayoutOption* Width(float width);
    static GUILayoutOption* Height(float height);
    static GUILayoutOption* ExpandWidth(bool expand);
    static GUILayoutOption* ExpandHeight(bool expand);
    static void Label(ScriptString* text, ScriptArrayOf<GUILayoutOption*>* options);
    static void LabelImage(Texture* image, ScriptArrayOf<GUILayoutOption*>* options);
    static void DoLabel(GUIContent* content, GUIStyle* style, ScriptArrayOf<GUILayoutOption*>* options);
    static bool Button(ScriptString* text, ScriptArrayOf<GUILayoutOption*>* options);
    static bool DoButton(GUIContent* content, GUIStyle* style, ScriptArrayOf<GUILayoutOption*>* options);
    static void Space(float pixels);
    static void FlexibleSpace();
    static void BeginHorizontal(ScriptArrayOf<GUILayoutOption*>* options);
    static void BeginHorizontalStyled(GUIStyle* style, ScriptArrayOf<GUILayoutOption*>* options);
    static void BeginHorizontalContent(GUIContent* content, GUIStyle* style, ScriptArrayOf<GUILayoutOption*>* options);
    static void EndHorizontal();
    static void BeginVertical(ScriptArrayOf<GUILayoutOption*>* options);
    static void BeginVerticalContent(GUIContent* content, GUIStyle* style, ScriptArrayOf<GUILayoutOption*>* options);
    static void EndVertical();
};

void RegisterIMGUILayoutScriptClasses(ScriptImage* image);
} // namespace TevloEngine
