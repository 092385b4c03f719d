// The engine's geometric value types ("TevloEngine.dll"): the box, the
// rectangle, the ray and the plane, with the box's internal calls.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace GeometryValueInventory
{
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
#define O "System.Object"
#define V2 TE "Vector2"
#define V3 TE "Vector3"
#define BOX TE "Bounds"
#define RECT TE "Rect"
#define RAY TE "Ray"
#define PLANE TE "Plane"
#define PROPERTY(klass, name, type) Get(klass, "get_" name, type), Method(klass, "set_" name, type, V)

const InventoryRow kRows[] = {
    // ---- Bounds
    ValueType(BOX),
    Field(BOX, "m_Center", V3),
    Field(BOX, "m_Extents", V3),
    Method(BOX, ".ctor", V3 "," V3, V),
    PROPERTY(BOX, "center", V3),
    PROPERTY(BOX, "extents", V3),
    PROPERTY(BOX, "size", V3),
    PROPERTY(BOX, "min", V3),
    PROPERTY(BOX, "max", V3),
    Method(BOX, "SetMinMax", V3 "," V3, V),
    Method(BOX, "Encapsulate", V3, V),
    Method(BOX, "Encapsulate", BOX, V),
    Method(BOX, "Expand", F, V),
    Method(BOX, "Expand", V3, V),
    Method(BOX, "Intersects", BOX, B),
    Method(BOX, "Contains", V3, B),
    Method(BOX, "SqrDistance", V3, F),
    Method(BOX, "IntersectRay", RAY, B),
    Method(BOX, "IntersectRay", RAY "," F "&", B),
    Static(BOX, "op_Equality", BOX "," BOX, B),
    Static(BOX, "op_Inequality", BOX "," BOX, B),
    Method(BOX, "Equals", O, B),
    Method(BOX, "GetHashCode", "", I),
    Method(BOX, "ToString", "", S),
    Method(BOX, "ToString", S, S),
    Static(BOX, "Internal_Contains", BOX "," V3, B),
    Static(BOX, "Internal_SqrDistance", BOX "," V3, F),
    Static(BOX, "Internal_IntersectRay", RAY "," BOX "," F "&", B),
    InternalCall(BOX, "INTERNAL_CALL_Internal_Contains(TevloEngine.Bounds&,TevloEngine.Vector3&)"),
    InternalCall(BOX, "INTERNAL_CALL_Internal_SqrDistance(TevloEngine.Bounds&,TevloEngine.Vector3&)"),
    InternalCall(BOX, "INTERNAL_CALL_Internal_IntersectRay(TevloEngine.Ray&,TevloEngine.Bounds&,System.Single&)"),

    // ---- Rect
    ValueType(RECT),
    Field(RECT, "m_XMin", F),
    Field(RECT, "m_YMin", F),
    Field(RECT, "m_Width", F),
    Field(RECT, "m_Height", F),
    Method(RECT, ".ctor", F "," F "," F "," F, V),
    PROPERTY(RECT, "x", F),
    PROPERTY(RECT, "y", F),
    PROPERTY(RECT, "width", F),
    PROPERTY(RECT, "height", F),
    Get(RECT, "get_xMin", F),
    Get(RECT, "get_yMin", F),
    Get(RECT, "get_xMax", F),
    Get(RECT, "get_yMax", F),
    Get(RECT, "get_position", V2),
    Get(RECT, "get_size", V2),
    Get(RECT, "get_center", V2),
    Method(RECT, "Contains", V2, B),
    Method(RECT, "Contains", V3, B),
    Static(RECT, "op_Equality", RECT "," RECT, B),
    Method(RECT, "Equals", O, B),
    Method(RECT, "GetHashCode", "", I),
    Method(RECT, "ToString", "", S),

    // ---- Ray
    ValueType(RAY),
    Field(RAY, "m_Origin", V3),
    Field(RAY, "m_Direction", V3),
    Method(RAY, ".ctor", V3 "," V3, V),
    Get(RAY, "get_origin", V3),
    Get(RAY, "get_direction", V3),
    Method(RAY, "GetPoint", F, V3),
    Method(RAY, "ToString", "", S),

    // ---- Plane
    ValueType(PLANE),
    Field(PLANE, "m_Normal", V3),
    Field(PLANE, "m_Distance", F),
    Method(PLANE, ".ctor", V3 "," V3, V),
    Get(PLANE, "get_normal", V3),
    Get(PLANE, "get_distance", F),
    Method(PLANE, "Raycast", RAY "," F "&", B),
};

const PropertyRow kProperties[] = {
    {BOX, "center", "1,2,3", nullptr},
    {BOX, "extents", "1,2,3", nullptr},
    {BOX, "size", "2,4,6", nullptr},
    {RECT, "x", "2.5", nullptr},
    {RECT, "width", "-3", nullptr},
};

} // namespace GeometryValueInventory

TEVLO_INVENTORY_TABLE(GeometryValues, "TevloEngine", GeometryValueInventory::kRows, GeometryValueInventory::kProperties)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef O
#undef V2
#undef V3
#undef BOX
#undef RECT
#undef RAY
#undef PLANE
#undef PROPERTY
