// The engine's vector value types ("TevloEngine.dll"): constructors,
// conversions, indexers, operators, products, interpolation and formatting.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace VectorInventory
{
// Lists the fields, constructors, operators and helper functions of the three vector structures in
// one table and passes it to the inventory macro for the engine assembly. Operators appear under
// their .NET metadata names, such as op_Addition, with both operands in the parameter string
// because they are static. Almost all rows describe managed members; only a few name internal
// calls.
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
// Equals takes this type, so its rows describe the override inherited from System.Object and not a
// comparison typed to the vector.
#define O "System.Object"
#define V2 TE "Vector2"
// Normalize exists twice: a static form that takes a vector and returns one, and an instance form
// with no parameters that returns Void. The row kind, Static or Method, has to match the form.
#define V3 TE "Vector3"
#define V4 TE "Vector4"

// Conversions are told apart by parameter and result: Vector2 declares op_Implicit both from
// Vector3 and to it. The conversion from Vector3 to Vector4 belongs to Vector4, although its row
// stands among those of Vector3. Indexers use Method, since get_Item takes an Int32 and set_Item
// an Int32 and a Single. Slerp and RotateTowards pass their vectors by reference in the internal
// call and their Singles by value. SmoothDamp takes a vector reference as third parameter in both
// overloads, and the get_deltaTime row after them belongs to Time.
const InventoryRow kRows[] = {
    // ---- Vector2
    ValueType(V2),
    Field(V2, "x", F),
    Field(V2, "y", F),
    StaticField(V2, "kEpsilon", F),
    Method(V2, ".ctor", F "," F, V),
    Method(V2, "get_Item", I, F),
    Method(V2, "set_Item", I "," F, V),
    Static(V2, "op_Implicit", V3, V2),
    Static(V2, "op_Implicit", V2, V3),
    Static(V2, "op_Addition", V2 "," V2, V2),
    Static(V2, "op_Subtraction", V2 "," V2, V2),
    Static(V2, "op_UnaryNegation", V2, V2),
    Static(V2, "op_Multiply", V2 "," F, V2),
    Static(V2, "op_Division", V2 "," F, V2),
    Static(V2, "op_Equality", V2 "," V2, B),
    Static(V2, "op_Inequality", V2 "," V2, B),
    Static(V2, "Dot", V2 "," V2, F),
    Get(V2, "get_sqrMagnitude", F),
    Static(V2, "SqrMagnitude", V2, F),
    Get(V2, "get_magnitude", F),
    Static(V2, "Distance", V2 "," V2, F),
    Static(V2, "Scale", V2 "," V2, V2),
    Static(V2, "get_zero", "", V2),
    Static(V2, "get_one", "", V2),
    Static(V2, "get_up", "", V2),
    Method(V2, "Equals", O, B),
    Method(V2, "GetHashCode", "", I),
    Method(V2, "ToString", "", S),

    // ---- Vector3
    ValueType(V3),
    Field(V3, "x", F),
    Field(V3, "y", F),
    Field(V3, "z", F),
    StaticField(V3, "kEpsilon", F),
    Method(V3, ".ctor", F "," F "," F, V),
    Method(V3, ".ctor", F "," F, V),
    Static(V4, "op_Implicit", V3, V4),
    Method(V3, "get_Item", I, F),
    Method(V3, "set_Item", I "," F, V),
    Static(V3, "op_Addition", V3 "," V3, V3),
    Static(V3, "op_Subtraction", V3 "," V3, V3),
    Static(V3, "op_UnaryNegation", V3, V3),
    Static(V3, "op_Multiply", V3 "," F, V3),
    Static(V3, "op_Multiply", F "," V3, V3),
    Static(V3, "op_Division", V3 "," F, V3),
    Static(V3, "op_Equality", V3 "," V3, B),
    Static(V3, "op_Inequality", V3 "," V3, B),
    Static(V3, "Dot", V3 "," V3, F),
    Get(V3, "get_sqrMagnitude", F),
    Static(V3, "SqrMagnitude", V3, F),
    Get(V3, "get_magnitude", F),
    Static(V3, "Magnitude", V3, F),
    Static(V3, "Distance", V3 "," V3, F),
    Static(V3, "Scale", V3 "," V3, V3),
    Static(V3, "Cross", V3 "," V3, V3),
    Static(V3, "Min", V3 "," V3, V3),
    Static(V3, "Max", V3 "," V3, V3),
    Static(V3, "Normalize", V3, V3),
    Method(V3, "Normalize", "", V),
    Get(V3, "get_normalized", V3),
    Static(V3, "ClampMagnitude", V3 "," F, V3),
    Static(V3, "Project", V3 "," V3, V3),
    Static(V3, "Angle", V3 "," V3, F),
    Static(V3, "Lerp", V3 "," V3 "," F, V3),
    Static(V3, "Slerp", V3 "," V3 "," F, V3),
    InternalCall(V3, "INTERNAL_CALL_Slerp(TevloEngine.Vector3&,TevloEngine.Vector3&,System.Single)"),
    Static(V3, "RotateTowards", V3 "," V3 "," F "," F, V3),
    InternalCall(V3, "INTERNAL_CALL_RotateTowards(TevloEngine.Vector3&,TevloEngine.Vector3&,System.Single,System.Single)"),
    Static(V3, "SmoothDamp", V3 "," V3 "," V3 "&," F "," F "," F, V3),
    Static(V3, "SmoothDamp", V3 "," V3 "," V3 "&," F, V3),
    InternalCall(TE "Time", "get_deltaTime()"),
    Static(V3, "get_zero", "", V3),
    Static(V3, "get_forward", "", V3),
    Static(V3, "get_back", "", V3),
    Static(V3, "get_up", "", V3),
    Static(V3, "get_down", "", V3),
    Static(V3, "get_left", "", V3),
    Static(V3, "get_right", "", V3),
    Method(V3, "Equals", O, B),
    Method(V3, "GetHashCode", "", I),
    Method(V3, "ToString", "", S),
    Method(V3, "ToString", S, S),

    // ---- Vector4
    ValueType(V4),
    Field(V4, "x", F),
    Field(V4, "y", F),
    Field(V4, "z", F),
    Field(V4, "w", F),
    StaticField(V4, "kEpsilon", F),
    Method(V4, ".ctor", F "," F "," F "," F, V),
    Method(V4, "get_Item", I, F),
    Method(V4, "set_Item", I "," F, V),
    Static(V4, "op_Subtraction", V4 "," V4, V4),
    Static(V4, "op_Multiply", V4 "," F, V4),
    Static(V4, "op_Division", V4 "," F, V4),
    Static(V4, "op_Equality", V4 "," V4, B),
    Static(V4, "Dot", V4 "," V4, F),
    Get(V4, "get_sqrMagnitude", F),
    Static(V4, "SqrMagnitude", V4, F),
    Static(V4, "get_zero", "", V4),
    Method(V4, "Equals", O, B),
    Method(V4, "GetHashCode", "", I),
    Method(V4, "ToString", "", S),
};
} // namespace VectorInventory

// One table serves all three structures because their conversions refer to each other.
TEVLO_INVENTORY_MEMBERS(Vectors, "TevloEngine", VectorInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef O
#undef V2
#undef V3
#undef V4
