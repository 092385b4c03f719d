// The engine's rotation and 4x4 matrix value types ("TevloEngine.dll"), with
// the internal calls their members reach.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace QuaternionMatrixInventory
{
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
#define O "System.Object"
#define V3 TE "Vector3"
#define V4 TE "Vector4"
#define Q TE "Quaternion"
#define M TE "Matrix4x4"

const InventoryRow kRows[] = {
    // ---- Quaternion
    ValueType(Q),
    Field(Q, "x", F),
    Field(Q, "y", F),
    Field(Q, "z", F),
    Field(Q, "w", F),
    StaticField(Q, "kEpsilon", F),
    Static(Q, "get_identity", "", Q),
    Method(Q, ".ctor", F "," F "," F "," F, V),
    Static(Q, "Dot", Q "," Q, F),
    Static(Q, "Angle", Q "," Q, F),
    Get(Q, "get_eulerAngles", V3),
    Static(Q, "Euler", F "," F "," F, Q),
    Static(Q, "Euler", V3, Q),
    Static(Q, "op_Multiply", Q "," Q, Q),
    Static(Q, "op_Multiply", Q "," V3, V3),
    Static(Q, "op_Inequality", Q "," Q, B),
    Method(Q, "Equals", O, B),
    Method(Q, "GetHashCode", "", I),
    Method(Q, "ToString", "", S),
    Static(Q, "AngleAxis", F "," V3, Q),
    InternalCall(Q, "INTERNAL_CALL_AngleAxis(System.Single,TevloEngine.Vector3&)"),
    Static(Q, "FromToRotation", V3 "," V3, Q),
    InternalCall(Q, "INTERNAL_CALL_FromToRotation(TevloEngine.Vector3&,TevloEngine.Vector3&)"),
    Static(Q, "LookRotation", V3 "," V3, Q),
    Static(Q, "LookRotation", V3, Q),
    InternalCall(Q, "INTERNAL_CALL_LookRotation(TevloEngine.Vector3&,TevloEngine.Vector3&)"),
    Static(Q, "Slerp", Q "," Q "," F, Q),
    InternalCall(Q, "INTERNAL_CALL_Slerp(TevloEngine.Quaternion&,TevloEngine.Quaternion&,System.Single)"),
    Static(Q, "Lerp", Q "," Q "," F, Q),
    InternalCall(Q, "INTERNAL_CALL_Lerp(TevloEngine.Quaternion&,TevloEngine.Quaternion&,System.Single)"),
    Static(Q, "Inverse", Q, Q),
    InternalCall(Q, "INTERNAL_CALL_Inverse(TevloEngine.Quaternion&)"),
    Static(Q, "Internal_ToEulerRad", Q, V3),
    InternalCall(Q, "INTERNAL_CALL_Internal_ToEulerRad(TevloEngine.Quaternion&)"),
    Static(Q, "Internal_FromEulerRad", V3, Q),
    InternalCall(Q, "INTERNAL_CALL_Internal_FromEulerRad(TevloEngine.Vector3&)"),

    // ---- Matrix4x4
    ValueType(M),
    Field(M, "m00", F),
    Field(M, "m10", F),
    Field(M, "m20", F),
    Field(M, "m30", F),
    Field(M, "m01", F),
    Field(M, "m11", F),
    Field(M, "m21", F),
    Field(M, "m31", F),
    Field(M, "m02", F),
    Field(M, "m12", F),
    Field(M, "m22", F),
    Field(M, "m32", F),
    Field(M, "m03", F),
    Field(M, "m13", F),
    Field(M, "m23", F),
    Field(M, "m33", F),
    Static(M, "get_zero", "", M),
    Static(M, "get_identity", "", M),
    Method(M, "get_Item", I, F),
    Method(M, "set_Item", I "," F, V),
    Method(M, "get_Item", I "," I, F),
    Method(M, "set_Item", I "," I "," F, V),
    Method(M, "GetColumn", I, V4),
    Method(M, "GetRow", I, V4),
    Method(M, "SetColumn", I "," V4, V),
    Method(M, "SetRow", I "," V4, V),
    Static(M, "op_Multiply", M "," M, M),
    Static(M, "op_Multiply", M "," V4, V4),
    Method(M, "MultiplyPoint", V3, V3),
    Method(M, "MultiplyPoint3x4", V3, V3),
    Method(M, "MultiplyVector", V3, V3),
    Static(M, "Scale", V3, M),
    Method(M, "SetTRS", V3 "," Q "," V3, V),
    Get(M, "get_inverse", M),
    Get(M, "get_transpose", M),
    Static(M, "op_Equality", M "," M, B),
    Static(M, "op_Inequality", M "," M, B),
    Method(M, "Equals", O, B),
    Method(M, "GetHashCode", "", I),
    Method(M, "ToString", "", S),
    Method(M, "ToString", S, S),
    Static(M, "Inverse", M, M),
    InternalCall(M, "INTERNAL_CALL_Inverse(TevloEngine.Matrix4x4&)"),
    Static(M, "Transpose", M, M),
    InternalCall(M, "INTERNAL_CALL_Transpose(TevloEngine.Matrix4x4&)"),
    Static(M, "Invert", M "," M "&", B),
    InternalCall(M, "INTERNAL_CALL_Invert(TevloEngine.Matrix4x4&,TevloEngine.Matrix4x4&)"),
    Get(M, "get_isIdentity", B),
    InternalCall(M, "get_isIdentity()"),
    Static(M, "TRS", V3 "," Q "," V3, M),
    InternalCall(M, "INTERNAL_CALL_TRS(TevloEngine.Vector3&,TevloEngine.Quaternion&,TevloEngine.Vector3&)"),
    Static(M, "Ortho", F "," F "," F "," F "," F "," F, M),
    InternalCall(M, "Ortho(System.Single,System.Single,System.Single,System.Single,System.Single,System.Single)"),
    Static(M, "Perspective", F "," F "," F "," F, M),
    InternalCall(M, "Perspective(System.Single,System.Single,System.Single,System.Single)"),
};
} // namespace QuaternionMatrixInventory

TEVLO_INVENTORY_MEMBERS(QuaternionsAndMatrices, "TevloEngine", QuaternionMatrixInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef O
#undef V3
#undef V4
#undef Q
#undef M
