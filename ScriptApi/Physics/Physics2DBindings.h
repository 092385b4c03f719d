#pragma once
#include "Runtime/Core/Vector2.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

struct Ray;

// The internal calls of TevloEngine.Physics2D, Rigidbody2D and Collider2D
// over the 2D physics module, declared once (see RegisterAllInternalCalls.h).
struct NativeRaycastHit2D;

// ---- Internal calls (registered in Physics2DBindings.cpp)
void Rigidbody2D_CUSTOM_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector2f* value);
void Rigidbody2D_CUSTOM_INTERNAL_set_velocity(ScriptingObjectPtr self, const Vector2f* value);
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, const Vector2f* force, int32_t mode);
ScriptingObjectPtr Collider2D_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self);
// `hit` is the managed RaycastHit2D (its layout is the native hit's).
void Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance, int32_t layerMask,
    float minDepth, float maxDepth, void* hit);
ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector2f* origin, const Vector2f* direction, float distance,
    int32_t layerMask, float minDepth, float maxDepth);
// `ray`: origin and direction, three floats each.
int32_t Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(const float* ray, ScriptingArrayPtr results, float distance, int32_t layerMask);

InternalCallGroup GetPhysics2DBindings();
