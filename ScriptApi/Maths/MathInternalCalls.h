#pragma once
#include <cstddef>
#include <cstdint>
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptInternalCallSlot;

// Typed calls through the internal-call slots of the maths value types.
// Script code only: a call that no engine function answers raises
// System.MissingMethodException.
namespace TevloEngine
{
namespace MathCalls
{
Vector3 Vector3Slerp(const Vector3& a, const Vector3& b, float t);
Vector3 Vector3RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta, float maxMagnitudeDelta);
float TimeDeltaTime();
Quaternion QuaternionAngleAxis(float angle, const Vector3& axis);
Quaternion QuaternionFromToRotation(const Vector3& from, const Vector3& to);
Quaternion QuaternionLookRotation(const Vector3& forward, const Vector3& upwards);
Quaternion QuaternionSlerp(const Quaternion& from, const Quaternion& to, float t);
Quaternion QuaternionLerp(const Quaternion& from, const Quaternion& to, float t);
Quaternion QuaternionInverse(const Quaternion& rotation);
Vector3 QuaternionToEulerRad(const Quaternion& rotation);
Quaternion QuaternionFromEulerRad(const Vector3& euler);
Matrix4x4 MatrixInverse(const Matrix4x4& m);
Matrix4x4 MatrixTranspose(const Matrix4x4& m);
bool MatrixInvert(const Matrix4x4& in, Matrix4x4& dest);
bool MatrixIsIdentity(const Matrix4x4& m);
Matrix4x4 MatrixTRS(const Vector3& pos, const Quaternion& q, const Vector3& s);
Matrix4x4 MatrixOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
Matrix4x4 MatrixPerspective(float fov, float aspect, float zNear, float zFar);
bool BoundsContains(const Bounds& m, const Vector3& point);
float BoundsSqrDistance(const Bounds& m, const Vector3& point);
bool BoundsIntersectRay(const Ray& ray, const Bounds& bounds, float& distance);
int32_t MathfNextPowerOfTwo(int32_t value);
} // namespace MathCalls

// Every slot above, for the test that each resolves.
ScriptInternalCallSlot* const* GetMathInternalCallSlots(size_t& count);
} // namespace TevloEngine
