#pragma once
// Engine headers that name what the script namespace names too come first,
// before any source of the batch opens that namespace.
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Maths/MathTypes.h"

// Short forms of the vector arithmetic the sample scripts write as operators.
namespace SampleMath
{
using TevloEngine::Quaternion;
using TevloEngine::Vector3;
inline Vector3 Add(Vector3 a, Vector3 b) { return Vector3::op_Addition(a, b); }
inline Vector3 Sub(Vector3 a, Vector3 b) { return Vector3::op_Subtraction(a, b); }
inline Vector3 Mul(Vector3 a, float d) { return Vector3::op_Multiply(a, d); }
inline Vector3 Rotate(Quaternion q, Vector3 v) { return Quaternion::op_MultiplyPoint(q, v); }
inline Quaternion Mul(Quaternion a, Quaternion b) { return Quaternion::op_Multiply(a, b); }
// One component of a vector by index, 0 to 2.
inline float& Axis(Vector3& v, int index) { return index == 0 ? v.x : (index == 1 ? v.y : v.z); }
} // namespace SampleMath
