// The retained UI's image with its fill enumerations, and the layout
// protocol: the layout interfaces, the rebuilder that redoes a layout from
// its root and LayoutUtility ("TevloUserInterface.dll").
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace UIImageAndLayoutRebuildInventory
{
// Lists the image class with its fill enumerations, the layout interfaces, the layout rebuilder
// and the layout utility, and adds a second, smaller table of property values for the image. Both
// tables go to the inventory macro together. The namespace prefix and the assembly name differ:
// these types are named "TevloEngine.UI." but are looked up in "TevloUserInterface", while the
// sprites, cameras and rectangles in their signatures carry the plain engine prefix.
#define UI "TevloEngine.UI."
#define TE "TevloEngine."
// Used as the prefix for nested enumerations too: IMG "/FillMethod" gives
// "TevloEngine.UI.Image/FillMethod".
#define IMG UI "Image"
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
// The root type of the layout rows: the rebuilder stores one, and each LayoutUtility row takes one
// as its first parameter.
#define RT TE "RectTransform"
// Makes a getter row and a setter row from one name, with no internal call, as the image's
// properties rest on fields. The ten uses follow the order of the ten m_ fields above them, so a
// property without its field, or the reverse, is easy to spot.
#define PROPERTY(klass, name, type) Get(klass, "get_" name, type), Method(klass, "set_" name, type, V)

// The fill origin is an Int32, not an enumeration, and its number means different things in
// different Origin enumerations: 1 is Left in Origin180 but Right in Origin360, and 3 is the
// reverse. Interface rows have to stay in slot order; Image lists the same nine layout members in
// that order. In GetLayoutProperty the comma inside "Func`2[...]" separates type arguments, not
// parameters, so the first overload has three parameters and the second four, the last being an
// ILayoutElement reference.
const InventoryRow kRows[] = {
    // ---- Image and the names of its fill values
    Base(IMG, UI "MaskableGraphic"),
    Enum(IMG "/Type"),
    EnumValue(IMG "/Type", "Simple", "0"),
    EnumValue(IMG "/Type", "Sliced", "1"),
    EnumValue(IMG "/Type", "Tiled", "2"),
    EnumValue(IMG "/Type", "Filled", "3"),
    Enum(IMG "/FillMethod"),
    EnumValue(IMG "/FillMethod", "Horizontal", "0"),
    EnumValue(IMG "/FillMethod", "Vertical", "1"),
    EnumValue(IMG "/FillMethod", "Radial90", "2"),
    EnumValue(IMG "/FillMethod", "Radial180", "3"),
    EnumValue(IMG "/FillMethod", "Radial360", "4"),
    Enum(IMG "/OriginHorizontal"),
    EnumValue(IMG "/OriginHorizontal", "Left", "0"),
    EnumValue(IMG "/OriginHorizontal", "Right", "1"),
    Enum(IMG "/OriginVertical"),
    EnumValue(IMG "/OriginVertical", "Bottom", "0"),
    EnumValue(IMG "/OriginVertical", "Top", "1"),
    Enum(IMG "/Origin90"),
    EnumValue(IMG "/Origin90", "BottomLeft", "0"),
    EnumValue(IMG "/Origin90", "TopLeft", "1"),
    EnumValue(IMG "/Origin90", "TopRight", "2"),
    EnumValue(IMG "/Origin90", "BottomRight", "3"),
    Enum(IMG "/Origin180"),
    EnumValue(IMG "/Origin180", "Bottom", "0"),
    EnumValue(IMG "/Origin180", "Left", "1"),
    EnumValue(IMG "/Origin180", "Top", "2"),
    EnumValue(IMG "/Origin180", "Right", "3"),
    Enum(IMG "/Origin360"),
    EnumValue(IMG "/Origin360", "Bottom", "0"),
    EnumValue(IMG "/Origin360", "Right", "1"),
    EnumValue(IMG "/Origin360", "Top", "2"),
    EnumValue(IMG "/Origin360", "Left", "3"),
    Field(IMG, "m_Sprite", TE "Sprite"),
    Field(IMG, "m_OverrideSprite", TE "Sprite"),
    Field(IMG, "m_Type", IMG "/Type"),
    Field(IMG, "m_PreserveAspect", B),
    Field(IMG, "m_FillCenter", B),
    Field(IMG, "m_FillMethod", IMG "/FillMethod"),
    Field(IMG, "m_FillAmount", F),
    Field(IMG, "m_FillClockwise", B),
    Field(IMG, "m_FillOrigin", I),
    Field(IMG, "m_EventAlphaThreshold", F),
    StaticField(IMG, "s_VertScratch", TE "Vector2[]"),
    StaticField(IMG, "s_UVScratch", TE "Vector2[]"),
    StaticField(IMG, "s_Xy", TE "Vector2[]"),
    StaticField(IMG, "s_Uv", TE "Vector2[]"),
    PROPERTY(IMG, "sprite", TE "Sprite"),
    PROPERTY(IMG, "overrideSprite", TE "Sprite"),
    PROPERTY(IMG, "type", IMG "/Type"),
    PROPERTY(IMG, "preserveAspect", B),
    PROPERTY(IMG, "fillCenter", B),
    PROPERTY(IMG, "fillMethod", IMG "/FillMethod"),
    PROPERTY(IMG, "fillAmount", F),
    PROPERTY(IMG, "fillClockwise", B),
    PROPERTY(IMG, "fillOrigin", I),
    PROPERTY(IMG, "eventAlphaThreshold", F),
    Get(IMG, "get_mainTexture", TE "Texture"),
    Get(IMG, "get_hasBorder", B),
    Get(IMG, "get_pixelsPerUnit", F),
    Method(IMG, "OnBeforeSerialize", "", V),
    Method(IMG, "OnAfterDeserialize", "", V),
    Method(IMG, "SetNativeSize", "", V),
    Method(IMG, "CalculateLayoutInputHorizontal", "", V),
    Method(IMG, "CalculateLayoutInputVertical", "", V),
    Get(IMG, "get_minWidth", F),
    Get(IMG, "get_preferredWidth", F),
    Get(IMG, "get_flexibleWidth", F),
    Get(IMG, "get_minHeight", F),
    Get(IMG, "get_preferredHeight", F),
    Get(IMG, "get_flexibleHeight", F),
    Get(IMG, "get_layoutPriority", I),
    Method(IMG, "IsRaycastLocationValid", TE "Vector2," TE "Camera", B),

    // ---- The layout protocol's interfaces, in slot order
    Interface(UI "ILayoutElement"),
    Method(UI "ILayoutElement", "CalculateLayoutInputHorizontal", "", V),
    Method(UI "ILayoutElement", "CalculateLayoutInputVertical", "", V),
    Get(UI "ILayoutElement", "get_minWidth", F),
    Get(UI "ILayoutElement", "get_preferredWidth", F),
    Get(UI "ILayoutElement", "get_flexibleWidth", F),
    Get(UI "ILayoutElement", "get_minHeight", F),
    Get(UI "ILayoutElement", "get_preferredHeight", F),
    Get(UI "ILayoutElement", "get_flexibleHeight", F),
    Get(UI "ILayoutElement", "get_layoutPriority", I),
    Interface(UI "ILayoutController"),
    Method(UI "ILayoutController", "SetLayoutHorizontal", "", V),
    Method(UI "ILayoutController", "SetLayoutVertical", "", V),
    Interface(UI "ILayoutGroup"),
    Interface(UI "ILayoutSelfController"),
    Interface(UI "ILayoutIgnorer"),
    Get(UI "ILayoutIgnorer", "get_ignoreLayout", B),

    // ---- The rebuilder: a small value type compared by its root
    ValueType(UI "LayoutRebuilder"),
    Field(UI "LayoutRebuilder", "m_ToRebuild", RT),
    Field(UI "LayoutRebuilder", "m_CachedHashFromTransform", I),
    Method(UI "LayoutRebuilder", ".ctor", RT, V),
    Static(UI "LayoutRebuilder", "MarkLayoutForRebuild", RT, V),
    Method(UI "LayoutRebuilder", "Rebuild", UI "CanvasUpdate", V),
    Get(UI "LayoutRebuilder", "get_transform", TE "Transform"),
    Method(UI "LayoutRebuilder", "IsDestroyed", "", B),
    Method(UI "LayoutRebuilder", "Equals", "System.Object", B),
    Method(UI "LayoutRebuilder", "GetHashCode", "", I),
    Method(UI "LayoutRebuilder", "ToString", "", S),
    Static(UI "LayoutRebuilder", "ReapplyDrivenProperties", RT, V),

    // ---- LayoutUtility
    Static(UI "LayoutUtility", "GetMinWidth", RT, F),
    Static(UI "LayoutUtility", "GetPreferredWidth", RT, F),
    Static(UI "LayoutUtility", "GetFlexibleWidth", RT, F),
    Static(UI "LayoutUtility", "GetMinHeight", RT, F),
    Static(UI "LayoutUtility", "GetPreferredHeight", RT, F),
    Static(UI "LayoutUtility", "GetFlexibleHeight", RT, F),
    Static(UI "LayoutUtility", "GetMinSize", RT "," I, F),
    Static(UI "LayoutUtility", "GetPreferredSize", RT "," I, F),
    Static(UI "LayoutUtility", "GetFlexibleSize", RT "," I, F),
    Static(UI "LayoutUtility", "GetLayoutProperty", RT ",System.Func`2[" UI "ILayoutElement,System.Single]," F, F),
    Static(UI "LayoutUtility", "GetLayoutProperty", RT ",System.Func`2[" UI "ILayoutElement,System.Single]," F "," UI "ILayoutElement&", F),
};

// Each row names a property without its get_ or set_ prefix and gives its value as text, whatever
// the type: a Single, an enumeration name, a Boolean or an Int32. The type is given as "Filled",
// which has to match an EnumValue name in the table above, while fillOrigin is a bare number
// because its property is an Int32. Only one row fills the last column: fillAmount 3 is paired
// with 1, while 0.25 is paired with nullptr.
const PropertyRow kProperties[] = {
    {IMG, "fillAmount", "0.25", nullptr},
    {IMG, "fillAmount", "3", "1"},
    {IMG, "type", "Filled", nullptr},
    {IMG, "fillClockwise", "false", nullptr},
    {IMG, "fillOrigin", "2", nullptr},
};
} // namespace UIImageAndLayoutRebuildInventory

// This form takes the property rows as a fourth argument, which TEVLO_INVENTORY_MEMBERS has no
// place for.
TEVLO_INVENTORY_TABLE(UIImageAndLayoutRebuild, "TevloUserInterface", UIImageAndLayoutRebuildInventory::kRows,
    UIImageAndLayoutRebuildInventory::kProperties)

#undef UI
#undef TE
#undef IMG
#undef V
#undef B
#undef I
#undef F
#undef S
#undef RT
#undef PROPERTY
