// The immediate-mode GUI's font, element and layout classes and its skin
// ("TevloEngine.dll"): Font, GUIElement and GUILayer, automatic layout
// (GUILayout, GUILayoutUtility, the entries and groups), GUIUtility's frame
// of the OnGUI pass, GUISkin and GUISettings.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace GUISkinAndLayoutInventory
{
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
#define O "System.Object"
#define STYLE TE "GUIStyle"
#define CONTENT TE "GUIContent"
#define OPTIONS TE "GUILayoutOption[]"
#define ENTRY TE "GUILayoutEntry"
#define GROUP TE "GUILayoutGroup"
#define UTIL TE "GUILayoutUtility"
#define SKIN TE "GUISkin"

// The twenty built-in styles of a skin: field, getter and setter each.
#define SKIN_STYLE(field, property)                                                                                    \
    Field(SKIN, field, STYLE), Get(SKIN, "get_" property, STYLE), Method(SKIN, "set_" property, STYLE, V)

const InventoryRow kRows[] = {
    // ---- Font
    Base(TE "Font", TE "Object"),
    Field(TE "Font", "textureRebuildCallback", TE "Font/FontTextureRebuildCallback"),
    Base(TE "Font/FontTextureRebuildCallback", "System.MulticastDelegate"),
    Method(TE "Font/FontTextureRebuildCallback", "Invoke", "", V),
    Get(TE "Font", "get_material", TE "Material"),
    Method(TE "Font", "HasCharacter", "System.Char", B),
    Get(TE "Font", "get_dynamic", B),
    Get(TE "Font", "get_fontSize", I),
    Method(TE "Font", "InvokeTextureRebuilt_Internal", "", V),

    // ---- GUI elements and the layer that draws them
    Base(TE "GUIElement", TE "Behaviour"),
    Base(TE "GUILayer", TE "Behaviour"),
    Base(TE "GUIText", TE "GUIElement"),
    Base(TE "GUITexture", TE "GUIElement"),
    Method(TE "GUIElement", "HitTest", TE "Vector3," TE "Camera", B),
    Method(TE "GUIElement", "HitTest", TE "Vector3", B),
    Static(TE "GUIElement", "INTERNAL_CALL_HitTest", TE "GUIElement," TE "Vector3&," TE "Camera", B),
    Method(TE "GUILayer", "HitTest", TE "Vector3", TE "GUIElement"),
    Static(TE "GUILayer", "INTERNAL_CALL_HitTest", TE "GUILayer," TE "Vector3&", TE "GUIElement"),

    // ---- Layout options
    ReferenceType(TE "GUILayoutOption"),
    Field(TE "GUILayoutOption", "type", TE "GUILayoutOption/Type"),
    Field(TE "GUILayoutOption", "value", O),
    Enum(TE "GUILayoutOption/Type"),
    EnumValue(TE "GUILayoutOption/Type", "fixedWidth", "0"),
    EnumValue(TE "GUILayoutOption/Type", "fixedHeight", "1"),
    EnumValue(TE "GUILayoutOption/Type", "minWidth", "2"),
    EnumValue(TE "GUILayoutOption/Type", "maxWidth", "3"),
    EnumValue(TE "GUILayoutOption/Type", "minHeight", "4"),
    EnumValue(TE "GUILayoutOption/Type", "maxHeight", "5"),
    EnumValue(TE "GUILayoutOption/Type", "stretchWidth", "6"),
    EnumValue(TE "GUILayoutOption/Type", "stretchHeight", "7"),
    EnumValue(TE "GUILayoutOption/Type", "alignStart", "8"),
    EnumValue(TE "GUILayoutOption/Type", "alignMiddle", "9"),
    EnumValue(TE "GUILayoutOption/Type", "alignEnd", "10"),
    EnumValue(TE "GUILayoutOption/Type", "alignJustify", "11"),
    EnumValue(TE "GUILayoutOption/Type", "equalSize", "12"),
    EnumValue(TE "GUILayoutOption/Type", "spacing", "13"),

    // ---- Entries
    ReferenceType(ENTRY),
    Field(ENTRY, "minWidth", F),
    Field(ENTRY, "maxWidth", F),
    Field(ENTRY, "minHeight", F),
    Field(ENTRY, "maxHeight", F),
    Field(ENTRY, "rect", TE "Rect"),
    Field(ENTRY, "stretchWidth", I),
    Field(ENTRY, "stretchHeight", I),
    Field(ENTRY, "m_Style", STYLE),
    StaticField(ENTRY, "kDummyRect", TE "Rect"),
    StaticField(ENTRY, "indent", I),
    Method(ENTRY, ".ctor", F "," F "," F "," F "," STYLE, V),
    Method(ENTRY, ".ctor", F "," F "," F "," F "," STYLE "," OPTIONS, V),
    Method(ENTRY, "ToString", "", S),
    Get(ENTRY, "get_margin", TE "RectOffset"),
    Method(ENTRY, "CalcWidth", "", V),
    Method(ENTRY, "CalcHeight", "", V),
    Method(ENTRY, "SetHorizontal", F "," F, V),
    Method(ENTRY, "SetVertical", F "," F, V),
    Method(ENTRY, "ApplyStyleSettings", STYLE, V),
    Method(ENTRY, "ApplyOptions", OPTIONS, V),

    // ---- Groups
    Base(GROUP, ENTRY),
    Field(GROUP, "entries", "System.Collections.Generic.List`1[" ENTRY "]"),
    Field(GROUP, "isVertical", B),
    Field(GROUP, "resetCoords", B),
    Field(GROUP, "spacing", F),
    Field(GROUP, "sameSize", B),
    Field(GROUP, "isWindow", B),
    Field(GROUP, "windowID", I),
    Field(GROUP, "cursor", I),
    Field(GROUP, "stretchableCountX", I),
    Field(GROUP, "stretchableCountY", I),
    Field(GROUP, "userSpecifiedWidth", B),
    Field(GROUP, "userSpecifiedHeight", B),
    Field(GROUP, "childMinWidth", F),
    Field(GROUP, "childMaxWidth", F),
    Field(GROUP, "childMinHeight", F),
    Field(GROUP, "childMaxHeight", F),
    Field(GROUP, "m_Margin", TE "RectOffset"),
    Method(GROUP, ".ctor", "", V),
    Method(GROUP, "Add", ENTRY, V),
    Method(GROUP, "ResetCursor", "", V),
    Method(GROUP, "GetNext", "", ENTRY),
    Base(TE "GUIScrollGroup", GROUP),
    Field(TE "GUIScrollGroup", "calcMinWidth", F),
    Field(TE "GUIScrollGroup", "calcMaxWidth", F),
    Field(TE "GUIScrollGroup", "calcMinHeight", F),
    Field(TE "GUIScrollGroup", "calcMaxHeight", F),
    Field(TE "GUIScrollGroup", "clientWidth", F),
    Field(TE "GUIScrollGroup", "clientHeight", F),
    Field(TE "GUIScrollGroup", "allowHorizontalScroll", B),
    Field(TE "GUIScrollGroup", "allowVerticalScroll", B),
    Field(TE "GUIScrollGroup", "needsHorizontalScrollbar", B),
    Field(TE "GUIScrollGroup", "needsVerticalScrollbar", B),
    Field(TE "GUIScrollGroup", "horizontalScrollbar", STYLE),
    Field(TE "GUIScrollGroup", "verticalScrollbar", STYLE),
    Method(TE "GUIScrollGroup", ".ctor", "", V),
    Base(TE "GUIWordWrapSizer", ENTRY),
    Field(TE "GUIWordWrapSizer", "content", CONTENT),
    Field(TE "GUIWordWrapSizer", "forcedMinHeight", F),
    Field(TE "GUIWordWrapSizer", "forcedMaxHeight", F),
    Method(TE "GUIWordWrapSizer", ".ctor", STYLE "," CONTENT "," OPTIONS, V),

    // ---- The layout trees
    Field(UTIL "/LayoutCache", "topLevel", GROUP),
    Field(UTIL "/LayoutCache", "windows", GROUP),
    Method(UTIL "/LayoutCache", ".ctor", "", V),
    StaticField(UTIL, "current", UTIL "/LayoutCache"),
    StaticField(UTIL, "kDummyRect", TE "Rect"),
    StaticField(UTIL, "s_SpaceStyle", STYLE),
    Static(UTIL, "SelectIDList", I "," B, UTIL "/LayoutCache"),
    Static(UTIL, "Begin", I, V),
    Static(UTIL, "BeginWindow", I "," STYLE "," OPTIONS, V),
    Static(UTIL, "Layout", "", V),
    Static(UTIL, "LayoutFromEditorWindow", "", V),
    Static(UTIL, "LayoutFreeGroup", GROUP, V),
    Static(UTIL, "LayoutSingleGroup", GROUP, V),
    Static(UTIL, "BeginLayoutGroup", STYLE "," OPTIONS ",System.Type", GROUP),
    Static(UTIL, "EndLayoutGroup", "", V),
    Static(UTIL, "CreateGUILayoutGroupInstanceOfType", "System.Type", GROUP),
    Static(UTIL, "GetRect", CONTENT "," STYLE "," OPTIONS, TE "Rect"),
    Static(UTIL, "GetRect", F "," F "," STYLE "," OPTIONS, TE "Rect"),
    Static(UTIL, "DoGetRect", CONTENT "," STYLE "," OPTIONS, TE "Rect"),
    Static(UTIL, "DoGetRect", F "," F "," F "," F "," STYLE "," OPTIONS, TE "Rect"),
    Static(UTIL, "get_spaceStyle", "", STYLE),
    Static(UTIL, "EndGroup", S, V),
    Static(UTIL, "Internal_GetWindowRect", I, TE "Rect"),
    Static(UTIL, "Internal_MoveWindow", I "," TE "Rect", V),
    Static(UTIL, "INTERNAL_CALL_Internal_MoveWindow", I "," TE "Rect&", V),

    // ---- GUILayout
    Static(TE "GUILayout", "Label", TE "Texture," OPTIONS, V),
    Static(TE "GUILayout", "Label", S "," OPTIONS, V),
    Static(TE "GUILayout", "DoLabel", CONTENT "," STYLE "," OPTIONS, V),
    Static(TE "GUILayout", "Button", S "," OPTIONS, B),
    Static(TE "GUILayout", "DoButton", CONTENT "," STYLE "," OPTIONS, B),
    Static(TE "GUILayout", "Space", F, V),
    Static(TE "GUILayout", "FlexibleSpace", "", V),
    Static(TE "GUILayout", "Width", F, TE "GUILayoutOption"),
    Static(TE "GUILayout", "Height", F, TE "GUILayoutOption"),
    Static(TE "GUILayout", "ExpandWidth", B, TE "GUILayoutOption"),
    Static(TE "GUILayout", "ExpandHeight", B, TE "GUILayoutOption"),
    Static(TE "GUILayout", "BeginHorizontal", OPTIONS, V),
    Static(TE "GUILayout", "BeginHorizontal", STYLE "," OPTIONS, V),
    Static(TE "GUILayout", "BeginHorizontal", CONTENT "," STYLE "," OPTIONS, V),
    Static(TE "GUILayout", "EndHorizontal", "", V),
    Static(TE "GUILayout", "BeginVertical", OPTIONS, V),
    Static(TE "GUILayout", "BeginVertical", CONTENT "," STYLE "," OPTIONS, V),
    Static(TE "GUILayout", "EndVertical", "", V),

    // ---- GUIUtility's frame of the OnGUI pass
    StaticField(TE "GUIUtility", "s_SkinMode", I),
    StaticField(TE "GUIUtility", "s_OriginalID", I),
    Static(TE "GUIUtility", "BeginGUI", I "," I "," I, V),
    Static(TE "GUIUtility", "EndGUI", I, V),
    Static(TE "GUIUtility", "EndGUIFromException", "System.Exception", B),
    Static(TE "GUIUtility", "CheckOnGUI", "", V),
    Static(TE "GUIUtility", "GetDefaultSkin", "", SKIN),
    Static(TE "GUIUtility", "GetControlID", I "," TE "FocusType", I),
    Static(TE "GUIUtility", "GetControlID", I "," TE "FocusType," TE "Rect", I),
    Static(TE "GUIUtility", "get_systemCopyBuffer", "", S),
    Static(TE "GUIUtility", "set_systemCopyBuffer", S, V),
    Static(TE "GUIUtility", "Internal_GetGUIDepth", "", I),
    Static(TE "GUIUtility", "Internal_GetDefaultSkin", I, SKIN),
    Static(TE "GUIUtility", "INTERNAL_CALL_Internal_GetNextControlID2", I "," TE "FocusType," TE "Rect&", I),
    Static(TE "GUIUtility", "Internal_ExitGUI", "", V),
    Base(TE "ExitGUIException", "System.Exception"),

    // ---- GUISkin and GUISettings
    Base(SKIN, TE "ScriptableObject"),
    Field(SKIN, "m_Font", TE "Font"),
    SKIN_STYLE("m_box", "box"),
    SKIN_STYLE("m_button", "button"),
    SKIN_STYLE("m_toggle", "toggle"),
    SKIN_STYLE("m_label", "label"),
    SKIN_STYLE("m_textField", "textField"),
    SKIN_STYLE("m_textArea", "textArea"),
    SKIN_STYLE("m_window", "window"),
    SKIN_STYLE("m_horizontalSlider", "horizontalSlider"),
    SKIN_STYLE("m_horizontalSliderThumb", "horizontalSliderThumb"),
    SKIN_STYLE("m_verticalSlider", "verticalSlider"),
    SKIN_STYLE("m_verticalSliderThumb", "verticalSliderThumb"),
    SKIN_STYLE("m_horizontalScrollbar", "horizontalScrollbar"),
    SKIN_STYLE("m_horizontalScrollbarThumb", "horizontalScrollbarThumb"),
    SKIN_STYLE("m_horizontalScrollbarLeftButton", "horizontalScrollbarLeftButton"),
    SKIN_STYLE("m_horizontalScrollbarRightButton", "horizontalScrollbarRightButton"),
    SKIN_STYLE("m_verticalScrollbar", "verticalScrollbar"),
    SKIN_STYLE("m_verticalScrollbarThumb", "verticalScrollbarThumb"),
    SKIN_STYLE("m_verticalScrollbarUpButton", "verticalScrollbarUpButton"),
    SKIN_STYLE("m_verticalScrollbarDownButton", "verticalScrollbarDownButton"),
    SKIN_STYLE("m_ScrollView", "scrollView"),
    Field(SKIN, "m_CustomStyles", STYLE "[]"),
    Field(SKIN, "m_Settings", TE "GUISettings"),
    StaticField(SKIN, "current", SKIN),
    StaticField(SKIN, "ms_Error", STYLE),
    StaticField(SKIN, "m_SkinChanged", SKIN "/SkinChangedDelegate"),
    Method(SKIN "/SkinChangedDelegate", "Invoke", "", V),
    Get(SKIN, "get_font", TE "Font"),
    Method(SKIN, "set_font", TE "Font", V),
    Get(SKIN, "get_customStyles", STYLE "[]"),
    Method(SKIN, "set_customStyles", STYLE "[]", V),
    Get(SKIN, "get_settings", TE "GUISettings"),
    Static(SKIN, "get_error", "", STYLE),
    Method(SKIN, "OnEnable", "", V),
    Method(SKIN, "Apply", "", V),
    Method(SKIN, "BuildStyleCache", "", V),
    Method(SKIN, "GetStyle", S, STYLE),
    Method(SKIN, "FindStyle", S, STYLE),
    Method(SKIN, "MakeCurrent", "", V),
    Method(SKIN, "GetEnumerator", "", "System.Collections.IEnumerator"),
    ReferenceType(TE "GUISettings"),
    Field(TE "GUISettings", "m_DoubleClickSelectsWord", B),
    Field(TE "GUISettings", "m_TripleClickSelectsLine", B),
    Field(TE "GUISettings", "m_CursorColor", TE "Color"),
    Field(TE "GUISettings", "m_CursorFlashSpeed", F),
    Field(TE "GUISettings", "m_SelectionColor", TE "Color"),
};
} // namespace GUISkinAndLayoutInventory

TEVLO_INVENTORY_MEMBERS(GUISkinAndLayout, "TevloEngine", GUISkinAndLayoutInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef O
#undef STYLE
#undef CONTENT
#undef OPTIONS
#undef ENTRY
#undef GROUP
#undef UTIL
#undef SKIN
#undef SKIN_STYLE
