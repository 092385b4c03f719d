#pragma once
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Ray.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The look rotation of the script API: the rotation whose z axis points along
// `forward` with y towards `up`; for an `up` parallel to `forward` the
// shortest rotation of z onto `forward`. False (and `out` untouched) when
// `forward` is 0.00001 long or shorter.
bool LookRotationForScripts(const Vector3f& forward, const Vector3f& up, Quaternionf& out);

// ---- The native side of the maths value types' internal calls (declared in
// their member lists, ScriptApi/Maths/MathTypes.h). None has an engine
// object, so none raises.
bool NativeBoundsContains(const AABB& m, const Vector3f& point);
float NativeBoundsSqrDistance(const AABB& m, const Vector3f& point);
bool NativeBoundsIntersectRay(const Ray& ray, const AABB& bounds, float& dist);
int NativeMathfNextPowerOfTwo(int value);
Matrix4x4f NativeMatrix4x4Inverse(const Matrix4x4f& m);
bool NativeMatrix4x4Invert(const Matrix4x4f& inMatrix, Matrix4x4f& dest);
Matrix4x4f NativeMatrix4x4Transpose(const Matrix4x4f& m);
bool NativeMatrix4x4IsIdentity(const Matrix4x4f& m);
Matrix4x4f NativeMatrix4x4TRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
Matrix4x4f NativeMatrix4x4Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
Matrix4x4f NativeMatrix4x4Perspective(float fov, float aspect, float zNear, float zFar);
Quaternionf NativeQuaternionAngleAxis(float angle, const Vector3f& axis);
Quaternionf NativeQuaternionFromToRotation(const Vector3f& fromDirection, const Vector3f& toDirection);
Quaternionf NativeQuaternionLookRotation(const Vector3f& forward, const Vector3f& upwards);
Quaternionf NativeQuaternionSlerp(const Quaternionf& from, const Quaternionf& to, float t);
Quaternionf NativeQuaternionLerp(const Quaternionf& from, const Quaternionf& to, float t);
Quaternionf NativeQuaternionInverse(const Quaternionf& rotation);
Vector3f NativeQuaternionToEulerRad(const Quaternionf& rotation);
Quaternionf NativeQuaternionFromEulerRad(const Vector3f& euler);
Vector3f NativeVector3Slerp(const Vector3f& a, const Vector3f& b, float t);
Vector3f NativeVector3RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta);
