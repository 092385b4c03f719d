// The engine's colours, scalar functions, random numbers, layer masks and
// gradients ("TevloEngine.dll").
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace ColourMathInventory
{
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
#define O "System.Object"
// Needed for a single row, the implicit conversion from Color to Vector4.
#define V4 TE "Vector4"
// Components are floats here and bytes in Color32, so the two types' constructors and fields
// cannot share rows.
#define COL TE "Color"
// Both implicit conversions are entered under this class. They share the name op_Implicit and are
// told apart by the parameter type, Color in one and Color32 in the other.
#define C32 TE "Color32"
// The rows are static methods, and NextPowerOfTwo alone has an internal call beside it.
#define MF TE "Mathf"
// The integer Range has no internal call; RandomRangeInt has it. The float Range is an internal
// call under its own name.
#define RND TE "Random"
// Converts to and from Int32 through two op_Implicit rows, and is the one type here that also has
// a property row.
#define LM TE "LayerMask"
// Init and Cleanup are each entered twice, as a method and as an internal call; the constructor
// and Finalize are methods only.
#define GR TE "Gradient"
#define GCK TE "GradientColorKey"
#define GAK TE "GradientAlphaKey"
// Joins into one string, "System.Single,System.Single", so it still counts as a single macro
// argument.
#define F2 F "," F
// Shorthands chain with a "," between them. F2 "," F "&," F3 names six parameters, the third by
// reference, which is the longest SmoothDamp overload.
#define F3 F "," F "," F

// Overloads differ only in their parameter text, so Min, Max and Clamp have one row for floats and
// one for integers. SmoothDampAngle has three, of six, five and four parameters. Dropping one F
// from a list would name another overload, not a shorter spelling of the same one.
const InventoryRow kRows[] = {
    // ---- Colours
    ValueType(COL),
    Field(COL, "r", F),
    Field(COL, "g", F),
    Field(COL, "b", F),
    Field(COL, "a", F),
    Method(COL, ".ctor", F "," F "," F "," F, V),
    Method(COL, ".ctor", F3, V),
    Static(COL, "get_white", "", COL),
    Static(COL, "get_black", "", COL),
    Static(COL, "get_red", "", COL),
    Static(COL, "get_green", "", COL),
    Static(COL, "get_blue", "", COL),
    Static(COL, "get_yellow", "", COL),
    Static(COL, "Lerp", COL "," COL "," F, COL),
    Static(COL, "op_Multiply", COL "," F, COL),
    Static(COL, "op_Implicit", COL, V4),
    Method(COL, "Equals", O, B),
    Method(COL, "GetHashCode", "", I),
    Method(COL, "ToString", "", S),
    ValueType(C32),
    Field(C32, "r", "System.Byte"),
    Field(C32, "g", "System.Byte"),
    Field(C32, "b", "System.Byte"),
    Field(C32, "a", "System.Byte"),
    Method(C32, ".ctor", "System.Byte,System.Byte,System.Byte,System.Byte", V),
    Static(C32, "op_Implicit", COL, C32),
    Static(C32, "op_Implicit", C32, COL),
    Method(C32, "ToString", "", S),

    // ---- Mathf
    ReferenceType(MF),
    Static(MF, "Sin", F, F),
    Static(MF, "Cos", F, F),
    Static(MF, "Asin", F, F),
    Static(MF, "Acos", F, F),
    Static(MF, "Atan2", F2, F),
    Static(MF, "Pow", F2, F),
    Static(MF, "Log", F2, F),
    Static(MF, "Sqrt", F, F),
    Static(MF, "Abs", F, F),
    Static(MF, "Min", F2, F),
    Static(MF, "Min", I "," I, I),
    Static(MF, "Max", F2, F),
    Static(MF, "Max", I "," I, I),
    Static(MF, "Clamp", F3, F),
    Static(MF, "Clamp", I "," I "," I, I),
    Static(MF, "Clamp01", F, F),
    Static(MF, "Ceil", F, F),
    Static(MF, "Floor", F, F),
    Static(MF, "Round", F, F),
    Static(MF, "CeilToInt", F, I),
    Static(MF, "FloorToInt", F, I),
    Static(MF, "RoundToInt", F, I),
    Static(MF, "Sign", F, F),
    Static(MF, "Lerp", F3, F),
    Static(MF, "LerpAngle", F3, F),
    Static(MF, "Repeat", F2, F),
    Static(MF, "PingPong", F2, F),
    Static(MF, "DeltaAngle", F2, F),
    Static(MF, "InverseLerp", F3, F),
    Static(MF, "Approximately", F2, B),
    Static(MF, "SmoothDamp", F2 "," F "&," F3, F),
    Static(MF, "SmoothDamp", F2 "," F "&," F, F),
    Static(MF, "SmoothDampAngle", F2 "," F "&," F3, F),
    Static(MF, "SmoothDampAngle", F2 "," F "&," F2, F),
    Static(MF, "SmoothDampAngle", F2 "," F "&," F, F),
    Static(MF, "NextPowerOfTwo", I, I),
    InternalCall(MF, "NextPowerOfTwo(System.Int32)"),

    // ---- Random
    ReferenceType(RND),
    Static(RND, "Range", I "," I, I),
    Static(RND, "RandomRangeInt", I "," I, I),
    Static(RND, "Range", F2, F),
    InternalCall(RND, "RandomRangeInt(System.Int32,System.Int32)"),
    InternalCall(RND, "Range(System.Single,System.Single)"),

    // ---- Layer masks
    ValueType(LM),
    Field(LM, "m_Mask", I),
    Get(LM, "get_value", I),
    Method(LM, "set_value", I, V),
    Static(LM, "op_Implicit", LM, I),
    Static(LM, "op_Implicit", I, LM),
    Static(LM, "LayerToName", I, S),
    Static(LM, "NameToLayer", S, I),
    Static(LM, "GetMask", "System.String[]", I),
    InternalCall(LM, "LayerToName(System.Int32)"),
    InternalCall(LM, "NameToLayer(System.String)"),

    // ---- Gradients
    ReferenceType(GR),
    Field(GR, "m_Ptr", "System.IntPtr"),
    Method(GR, ".ctor", "", V),
    Method(GR, "Init", "", V),
    Method(GR, "Cleanup", "", V),
    Method(GR, "Finalize", "", V),
    InternalCall(GR, "Init()"),
    InternalCall(GR, "Cleanup()"),
    ValueType(GCK),
    Field(GCK, "color", COL),
    Field(GCK, "time", F),
    Method(GCK, ".ctor", COL "," F, V),
    ValueType(GAK),
    Field(GAK, "alpha", F),
    Field(GAK, "time", F),
    Method(GAK, ".ctor", F2, V),
};

// Names the property without the get_ or set_ of its accessor rows. The value is text although the
// property is an Int32, so it has to read as a whole number.
const PropertyRow kProperties[] = {
    {LM, "value", "5", nullptr},
};
} // namespace ColourMathInventory

// Uses the TABLE form because there is a second array to pass; the other tables use the MEMBERS
// form with their rows alone.
TEVLO_INVENTORY_TABLE(ColoursMathsAndMasks, "TevloEngine", ColourMathInventory::kRows, ColourMathInventory::kProperties)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef O
#undef V4
#undef COL
#undef C32
#undef MF
#undef RND
#undef LM
#undef GR
#undef GCK
#undef GAK
#undef F2
#undef F3
