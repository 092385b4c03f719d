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

// ---- Internal calls (registered in MathBindings.cpp)
bool Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const AABB* m, const Vector3f* point);
float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const AABB* m, const Vector3f* point);
bool Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(const Ray* ray, const AABB* bounds, float* dist);
int Mathf_CUSTOM_NextPowerOfTwo(int value);
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f* m);
bool Matrix4x4_CUSTOM_INTERNAL_CALL_Invert(const Matrix4x4f* inMatrix, Matrix4x4f* dest);
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f* m);
bool Matrix4x4_Get_Custom_PropIsIdentity(const Matrix4x4f* self);
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f* pos, const Quaternionf* q, const Vector3f* s);
Matrix4x4f Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
Matrix4x4f Matrix4x4_CUSTOM_Perspective(float fov, float aspect, float zNear, float zFar);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f* fromDirection, const Vector3f* toDirection);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* upwards);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf* from, const Quaternionf* to, float t);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Lerp(const Quaternionf* from, const Quaternionf* to, float t);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf* rotation);
Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler);
Vector3f Vector3_CUSTOM_INTERNAL_CALL_Slerp(const Vector3f* a, const Vector3f* b, float t);
Vector3f Vector3_CUSTOM_INTERNAL_CALL_RotateTowards(const Vector3f* current, const Vector3f* target, float maxRadiansDelta, float maxMagnitudeDelta);
