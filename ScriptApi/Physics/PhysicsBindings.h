/*
 * Declares the free functions for script calls into 3D physics, together with GetPhysicsBindings,
 * which returns an internal-call group. Apart from the Physics queries, every function takes the
 * managed object as `self` first. Scalars and object handles travel by value, while vectors,
 * quaternions and bounds travel by pointer, const for input and writable for output. These
 * signatures form a binary contract with managed code, so a changed parameter type or order has to
 * be matched on the managed side.
 */
#pragma once
#include <cstdint>
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of TevloEngine.Physics, Rigidbody, Joint, SpringJoint,
// Collider, the shape and mesh colliders and CharacterController over the 3D physics
// module, declared once (see RegisterAllInternalCalls.h).

// ---- Physics (no self). `hitInfo` is the managed RaycastHit, whose layout
// is the native hit's.
void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value);
// `hitInfo` is untyped here, so the compiler cannot check it: the storage must be a whole
// RaycastHit, because the native record is written over it without conversion. `layermask` is a
// bit mask in a signed integer, so negative values are ordinary input; the scripts' default is -5.
bool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, void* hitInfo, float distance, int32_t layermask);
// The hits come back in a managed array rather than in a caller's record, hence no `hitInfo` and
// no bool result.
ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance, int32_t layermask);

// ---- Rigidbody
float Rigidbody_Get_Custom_PropDrag(ScriptingObjectPtr self);
void Rigidbody_Set_Custom_PropDrag(ScriptingObjectPtr self, float value);
float Rigidbody_Get_Custom_PropAngularDrag(ScriptingObjectPtr self);
void Rigidbody_Set_Custom_PropAngularDrag(ScriptingObjectPtr self, float value);
bool Rigidbody_Get_Custom_PropIsKinematic(ScriptingObjectPtr self);
void Rigidbody_Set_Custom_PropIsKinematic(ScriptingObjectPtr self, bool value);
void Rigidbody_Set_Custom_PropFreezeRotation(ScriptingObjectPtr self, bool value);
// `mode` is the number of a ForceMode value. The numbering has a gap, so the range is 0, 1, 2 and
// 5 rather than 0 to 3.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, const Vector3f* force, int32_t mode);
void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(ScriptingObjectPtr self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, const Vector3f* position);
void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, const Quaternionf* rot);

// ---- Joint, SpringJoint
ScriptingObjectPtr Joint_Get_Custom_PropConnectedBody(ScriptingObjectPtr self);
// Both handles are managed objects; `value` has to be turned into a native reference before the
// joint can hold it.
void Joint_Set_Custom_PropConnectedBody(ScriptingObjectPtr self, ScriptingObjectPtr value);
void Joint_CUSTOM_INTERNAL_set_anchor(ScriptingObjectPtr self, const Vector3f* value);
void SpringJoint_Set_Custom_PropSpring(ScriptingObjectPtr self, float value);
void SpringJoint_Set_Custom_PropDamper(ScriptingObjectPtr self, float value);
void SpringJoint_Set_Custom_PropMaxDistance(ScriptingObjectPtr self, float value);

// ---- Collider and the shape colliders. `value` of the bounds: centre and
// extents, three floats each.
ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self);
bool Collider_Get_Custom_PropIsTrigger(ScriptingObjectPtr self);
void Collider_Set_Custom_PropIsTrigger(ScriptingObjectPtr self, bool value);
// The caller's buffer must have room for six floats: the centre goes to value[0] to value[2], the
// extents to value[3] to value[5].
void Collider_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, float* value);
void BoxCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value);
void BoxCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value);
void BoxCollider_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* value);
void BoxCollider_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f* value);
void SphereCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value);
void SphereCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value);
float SphereCollider_Get_Custom_PropRadius(ScriptingObjectPtr self);
void SphereCollider_Set_Custom_PropRadius(ScriptingObjectPtr self, float value);
void CapsuleCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value);
void CapsuleCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value);
float CapsuleCollider_Get_Custom_PropRadius(ScriptingObjectPtr self);
void CapsuleCollider_Set_Custom_PropRadius(ScriptingObjectPtr self, float value);
float CapsuleCollider_Get_Custom_PropHeight(ScriptingObjectPtr self);
void CapsuleCollider_Set_Custom_PropHeight(ScriptingObjectPtr self, float value);
int32_t CapsuleCollider_Get_Custom_PropDirection(ScriptingObjectPtr self);
void CapsuleCollider_Set_Custom_PropDirection(ScriptingObjectPtr self, int32_t value);
ScriptingObjectPtr MeshCollider_Get_Custom_PropSharedMesh(ScriptingObjectPtr self);
void MeshCollider_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr value);
bool MeshCollider_Get_Custom_PropConvex(ScriptingObjectPtr self);
void MeshCollider_Set_Custom_PropConvex(ScriptingObjectPtr self, bool value);

// ---- CharacterController
int32_t CharacterController_CUSTOM_INTERNAL_CALL_Move(ScriptingObjectPtr self, const Vector3f* motion);
bool CharacterController_Get_Custom_PropIsGrounded(ScriptingObjectPtr self);
void CharacterController_CUSTOM_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f* value);
float CharacterController_Get_Custom_PropRadius(ScriptingObjectPtr self);
float CharacterController_Get_Custom_PropHeight(ScriptingObjectPtr self);
void CharacterController_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value);
float CharacterController_Get_Custom_PropSlopeLimit(ScriptingObjectPtr self);
float CharacterController_Get_Custom_PropStepOffset(ScriptingObjectPtr self);

// The group carries a pointer to the slots and their number, which a caller has to keep together
// to walk them.
InternalCallGroup GetPhysicsBindings();
