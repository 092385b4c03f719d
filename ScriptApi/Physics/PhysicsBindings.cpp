// Internal calls of the 3D physics classes. Hit records are written in the
// managed layout, collider last: first the native pointer, then its wrapper.
#include "ScriptApi/Physics/PhysicsBindings.h"

#include <cmath>
#include <cstddef>
#include <vector>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// What the managed record holds in place of the native collider pointer.
struct ManagedHit
{
    float point[3];
    float normal[3];
    int32_t faceID;
    float distance;
    float uv[2];
    ScriptingObjectPtr collider;
};
static_assert(offsetof(ManagedHit, collider) == offsetof(RaycastHit, m_Collider), "the managed hit record must match the native one");
static_assert(sizeof(ManagedHit) == sizeof(RaycastHit), "the managed hit record must match the native one");

void WriteHit(const RaycastHit& hit, void* destination)
{
    ManagedHit& out = *static_cast<ManagedHit*>(destination);
    out.point[0] = hit.m_Point.x;
    out.point[1] = hit.m_Point.y;
    out.point[2] = hit.m_Point.z;
    out.normal[0] = hit.m_Normal.x;
    out.normal[1] = hit.m_Normal.y;
    out.normal[2] = hit.m_Normal.z;
    out.faceID = hit.m_FaceID;
    out.distance = hit.m_Distance;
    out.uv[0] = hit.m_UVx;
    out.uv[1] = hit.m_UVy;
    out.collider = ObjectToScriptingObject(hit.m_Collider);
}

// The ray of a script query: false for a direction of length 0.00001 or
// less (NaN included), else the origin and the unit direction.
bool MakeRay(const Vector3f* origin, const Vector3f* direction, Ray3& ray)
{
    if (origin == nullptr || direction == nullptr)
        return false;
    const float length = std::sqrt(direction->x * direction->x + direction->y * direction->y + direction->z * direction->z);
    if (!(length > 0.00001f))
        return false;
    ray.origin = *origin;
    ray.direction = *direction / length;
    return true;
}

template<class T>
T& Self(ScriptingObjectPtr self)
{
    return ScriptingObjectToObject<T>(self);
}

// A reference made from the instance ID the managed object carries, without
// looking the object up: null or ID 0 gives an empty reference.
template<class T>
PPtr<T> ReferenceFromScripting(ScriptingObjectPtr value)
{
    PPtr<T> reference;
    reference.SetInstanceID(value != nullptr ? GetInstanceIDFromScriptingObject(value) : 0);
    return reference;
}
} // namespace

// ---- Physics

void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    *value = manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

bool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, void* hitInfo, float distance, int32_t layermask)
{
    if (hitInfo == nullptr)
        return false;
    static_cast<ManagedHit*>(hitInfo)->collider = nullptr;
    Ray3 ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr || !MakeRay(origin, direction, ray))
        return false;
    RaycastHit hit;
    if (!manager->Raycast(ray, distance, uint32_t(layermask), hit) || hit.m_Collider == nullptr)
        return false;
    WriteHit(hit, hitInfo);
    return true;
}

ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance, int32_t layermask)
{
    // The hits are copied out of the manager's buffer first: wrapping a
    // collider may run managed code that casts again.
    std::vector<RaycastHit> hits;
    Ray3 ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && MakeRay(origin, direction, ray))
        hits = manager->RaycastAll(ray, distance, uint32_t(layermask));
    ScriptingClassPtr klass = GetCommonScriptingClasses().raycastHit;
    const int count = static_cast<int>(hits.size());
    ScriptingArrayPtr array = ScriptingArrayNew(klass, int(sizeof(ManagedHit)), count);
    if (array == nullptr)
        RaiseTevloException("Physics.RaycastAll: no array of %d hits could be made", count);
    for (int i = 0; i < count; ++i)
        WriteHit(hits[size_t(i)], ScriptingArrayGetElementAddress(array, i, int(sizeof(ManagedHit))));
    return array;
}

// ---- Rigidbody

float Rigidbody_Get_Custom_PropDrag(ScriptingObjectPtr self) { return Self<Rigidbody>(self).GetDrag(); }
void Rigidbody_Set_Custom_PropDrag(ScriptingObjectPtr self, float value) { Self<Rigidbody>(self).SetDrag(value); }
float Rigidbody_Get_Custom_PropAngularDrag(ScriptingObjectPtr self) { return Self<Rigidbody>(self).GetAngularDrag(); }
void Rigidbody_Set_Custom_PropAngularDrag(ScriptingObjectPtr self, float value) { Self<Rigidbody>(self).SetAngularDrag(value); }
bool Rigidbody_Get_Custom_PropIsKinematic(ScriptingObjectPtr self) { return Self<Rigidbody>(self).GetIsKinematic(); }
void Rigidbody_Set_Custom_PropIsKinematic(ScriptingObjectPtr self, bool value) { Self<Rigidbody>(self).SetIsKinematic(value); }
void Rigidbody_Set_Custom_PropFreezeRotation(ScriptingObjectPtr self, bool value) { Self<Rigidbody>(self).SetFreezeRotation(value); }

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, const Vector3f* force, int32_t mode)
{
    Self<Rigidbody>(self).AddForce(*force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(ScriptingObjectPtr self, Vector3f* value) { *value = Self<Rigidbody>(self).GetCenterOfMass(); }
void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, const Vector3f* position) { Self<Rigidbody>(self).MovePosition(*position); }
void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, const Quaternionf* rot) { Self<Rigidbody>(self).MoveRotation(*rot); }

// ---- Joint, SpringJoint

ScriptingObjectPtr Joint_Get_Custom_PropConnectedBody(ScriptingObjectPtr self)
{
    Rigidbody* body = Self<Tevlo::Joint>(self).GetConnectedBody();
    return ObjectToScriptingObject(body);
}

void Joint_Set_Custom_PropConnectedBody(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    Self<Tevlo::Joint>(self).SetConnectedBody(ReferenceFromScripting<Rigidbody>(value));
}

void Joint_CUSTOM_INTERNAL_set_anchor(ScriptingObjectPtr self, const Vector3f* value) { Self<Tevlo::Joint>(self).SetAnchor(*value); }
void SpringJoint_Set_Custom_PropSpring(ScriptingObjectPtr self, float value) { Self<Tevlo::SpringJoint>(self).SetSpring(value); }
void SpringJoint_Set_Custom_PropDamper(ScriptingObjectPtr self, float value) { Self<Tevlo::SpringJoint>(self).SetDamper(value); }
void SpringJoint_Set_Custom_PropMaxDistance(ScriptingObjectPtr self, float value) { Self<Tevlo::SpringJoint>(self).SetMaxDistance(value); }

// ---- Collider and the shape colliders

ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self<Collider>(self).GetRigidbody());
}

bool Collider_Get_Custom_PropIsTrigger(ScriptingObjectPtr self) { return Self<Collider>(self).GetIsTrigger(); }
void Collider_Set_Custom_PropIsTrigger(ScriptingObjectPtr self, bool value) { Self<Collider>(self).SetIsTrigger(value); }

void Collider_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, float* value)
{
    const ColliderBounds bounds = Self<Collider>(self).GetBounds();
    const float values[6] = {bounds.center.x, bounds.center.y, bounds.center.z, bounds.extent.x, bounds.extent.y, bounds.extent.z};
    for (int i = 0; i < 6; ++i)
        value[i] = values[i];
}

void BoxCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value) { *value = Self<BoxCollider>(self).GetCenter(); }
void BoxCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value) { Self<BoxCollider>(self).SetCenter(*value); }
void BoxCollider_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* value) { *value = Self<BoxCollider>(self).GetSize(); }
void BoxCollider_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f* value) { Self<BoxCollider>(self).SetSize(*value); }
void SphereCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value) { *value = Self<SphereCollider>(self).GetCenter(); }
void SphereCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value) { Self<SphereCollider>(self).SetCenter(*value); }
float SphereCollider_Get_Custom_PropRadius(ScriptingObjectPtr self) { return Self<SphereCollider>(self).GetRadius(); }
void SphereCollider_Set_Custom_PropRadius(ScriptingObjectPtr self, float value) { Self<SphereCollider>(self).SetRadius(value); }
void CapsuleCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value) { *value = Self<CapsuleCollider>(self).GetCenter(); }
void CapsuleCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value) { Self<CapsuleCollider>(self).SetCenter(*value); }
float CapsuleCollider_Get_Custom_PropRadius(ScriptingObjectPtr self) { return Self<CapsuleCollider>(self).GetRadius(); }
void CapsuleCollider_Set_Custom_PropRadius(ScriptingObjectPtr self, float value) { Self<CapsuleCollider>(self).SetRadius(value); }
float CapsuleCollider_Get_Custom_PropHeight(ScriptingObjectPtr self) { return Self<CapsuleCollider>(self).GetHeight(); }
void CapsuleCollider_Set_Custom_PropHeight(ScriptingObjectPtr self, float value) { Self<CapsuleCollider>(self).SetHeight(value); }
int32_t CapsuleCollider_Get_Custom_PropDirection(ScriptingObjectPtr self) { return Self<CapsuleCollider>(self).GetDirection(); }
void CapsuleCollider_Set_Custom_PropDirection(ScriptingObjectPtr self, int32_t value) { Self<CapsuleCollider>(self).SetDirection(value); }

// The mesh reference is built from the managed object's instance ID, as
// given: null or an ID of 0 clears it.
ScriptingObjectPtr MeshCollider_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    Mesh* mesh = Self<MeshCollider>(self).GetSharedMesh();
    return ObjectToScriptingObject(mesh);
}

void MeshCollider_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    Self<MeshCollider>(self).SetSharedMesh(ReferenceFromScripting<Mesh>(value));
}

bool MeshCollider_Get_Custom_PropConvex(ScriptingObjectPtr self) { return Self<MeshCollider>(self).GetConvex(); }
void MeshCollider_Set_Custom_PropConvex(ScriptingObjectPtr self, bool value) { Self<MeshCollider>(self).SetConvex(value); }

// ---- CharacterController

int32_t CharacterController_CUSTOM_INTERNAL_CALL_Move(ScriptingObjectPtr self, const Vector3f* motion)
{
    return int32_t(Self<CharacterController>(self).Move(*motion));
}

bool CharacterController_Get_Custom_PropIsGrounded(ScriptingObjectPtr self) { return Self<CharacterController>(self).IsGrounded(); }
void CharacterController_CUSTOM_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f* value) { *value = Self<CharacterController>(self).GetVelocity(); }
float CharacterController_Get_Custom_PropRadius(ScriptingObjectPtr self) { return Self<CharacterController>(self).GetRadius(); }
float CharacterController_Get_Custom_PropHeight(ScriptingObjectPtr self) { return Self<CharacterController>(self).GetHeight(); }
void CharacterController_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value) { *value = Self<CharacterController>(self).GetCenter(); }
float CharacterController_Get_Custom_PropSlopeLimit(ScriptingObjectPtr self) { return Self<CharacterController>(self).GetSlopeLimit(); }
float CharacterController_Get_Custom_PropStepOffset(ScriptingObjectPtr self) { return Self<CharacterController>(self).GetStepOffset(); }

namespace
{
#define PHYSICS_CALL(name, function) BindInternalCall("TevloEngine." name, &function)
const InternalCallEntry kEntries[] = {
    PHYSICS_CALL("Physics::INTERNAL_get_gravity", Physics_CUSTOM_INTERNAL_get_gravity),
    PHYSICS_CALL("Physics::INTERNAL_CALL_Internal_Raycast", Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast),
    PHYSICS_CALL("Physics::INTERNAL_CALL_RaycastAll", Physics_CUSTOM_INTERNAL_CALL_RaycastAll),
    PHYSICS_CALL("Rigidbody::get_drag", Rigidbody_Get_Custom_PropDrag),
    PHYSICS_CALL("Rigidbody::set_drag", Rigidbody_Set_Custom_PropDrag),
    PHYSICS_CALL("Rigidbody::get_angularDrag", Rigidbody_Get_Custom_PropAngularDrag),
    PHYSICS_CALL("Rigidbody::set_angularDrag", Rigidbody_Set_Custom_PropAngularDrag),
    PHYSICS_CALL("Rigidbody::get_isKinematic", Rigidbody_Get_Custom_PropIsKinematic),
    PHYSICS_CALL("Rigidbody::set_isKinematic", Rigidbody_Set_Custom_PropIsKinematic),
    PHYSICS_CALL("Rigidbody::set_freezeRotation", Rigidbody_Set_Custom_PropFreezeRotation),
    PHYSICS_CALL("Rigidbody::INTERNAL_CALL_AddForce", Rigidbody_CUSTOM_INTERNAL_CALL_AddForce),
    PHYSICS_CALL("Rigidbody::INTERNAL_get_centerOfMass", Rigidbody_CUSTOM_INTERNAL_get_centerOfMass),
    PHYSICS_CALL("Rigidbody::INTERNAL_CALL_MovePosition", Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition),
    PHYSICS_CALL("Rigidbody::INTERNAL_CALL_MoveRotation", Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation),
    PHYSICS_CALL("Joint::get_connectedBody", Joint_Get_Custom_PropConnectedBody),
    PHYSICS_CALL("Joint::set_connectedBody", Joint_Set_Custom_PropConnectedBody),
    PHYSICS_CALL("Joint::INTERNAL_set_anchor", Joint_CUSTOM_INTERNAL_set_anchor),
    PHYSICS_CALL("SpringJoint::set_spring", SpringJoint_Set_Custom_PropSpring),
    PHYSICS_CALL("SpringJoint::set_damper", SpringJoint_Set_Custom_PropDamper),
    PHYSICS_CALL("SpringJoint::set_maxDistance", SpringJoint_Set_Custom_PropMaxDistance),
    PHYSICS_CALL("Collider::get_attachedRigidbody", Collider_Get_Custom_PropAttachedRigidbody),
    PHYSICS_CALL("Collider::get_isTrigger", Collider_Get_Custom_PropIsTrigger),
    PHYSICS_CALL("Collider::set_isTrigger", Collider_Set_Custom_PropIsTrigger),
    PHYSICS_CALL("Collider::INTERNAL_get_bounds", Collider_CUSTOM_INTERNAL_get_bounds),
    PHYSICS_CALL("BoxCollider::INTERNAL_get_center", BoxCollider_CUSTOM_INTERNAL_get_center),
    PHYSICS_CALL("BoxCollider::INTERNAL_set_center", BoxCollider_CUSTOM_INTERNAL_set_center),
    PHYSICS_CALL("BoxCollider::INTERNAL_get_size", BoxCollider_CUSTOM_INTERNAL_get_size),
    PHYSICS_CALL("BoxCollider::INTERNAL_set_size", BoxCollider_CUSTOM_INTERNAL_set_size),
    PHYSICS_CALL("SphereCollider::INTERNAL_get_center", SphereCollider_CUSTOM_INTERNAL_get_center),
    PHYSICS_CALL("SphereCollider::INTERNAL_set_center", SphereCollider_CUSTOM_INTERNAL_set_center),
    PHYSICS_CALL("SphereCollider::get_radius", SphereCollider_Get_Custom_PropRadius),
    PHYSICS_CALL("SphereCollider::set_radius", SphereCollider_Set_Custom_PropRadius),
    PHYSICS_CALL("CapsuleCollider::INTERNAL_get_center", CapsuleCollider_CUSTOM_INTERNAL_get_center),
    PHYSICS_CALL("CapsuleCollider::INTERNAL_set_center", CapsuleCollider_CUSTOM_INTERNAL_set_center),
    PHYSICS_CALL("CapsuleCollider::get_radius", CapsuleCollider_Get_Custom_PropRadius),
    PHYSICS_CALL("CapsuleCollider::set_radius", CapsuleCollider_Set_Custom_PropRadius),
    PHYSICS_CALL("CapsuleCollider::get_height", CapsuleCollider_Get_Custom_PropHeight),
    PHYSICS_CALL("CapsuleCollider::set_height", CapsuleCollider_Set_Custom_PropHeight),
    PHYSICS_CALL("CapsuleCollider::get_direction", CapsuleCollider_Get_Custom_PropDirection),
    PHYSICS_CALL("CapsuleCollider::set_direction", CapsuleCollider_Set_Custom_PropDirection),
    PHYSICS_CALL("MeshCollider::get_sharedMesh", MeshCollider_Get_Custom_PropSharedMesh),
    PHYSICS_CALL("MeshCollider::set_sharedMesh", MeshCollider_Set_Custom_PropSharedMesh),
    PHYSICS_CALL("MeshCollider::get_convex", MeshCollider_Get_Custom_PropConvex),
    PHYSICS_CALL("MeshCollider::set_convex", MeshCollider_Set_Custom_PropConvex),
    PHYSICS_CALL("CharacterController::INTERNAL_CALL_Move", CharacterController_CUSTOM_INTERNAL_CALL_Move),
    PHYSICS_CALL("CharacterController::get_isGrounded", CharacterController_Get_Custom_PropIsGrounded),
    PHYSICS_CALL("CharacterController::INTERNAL_get_velocity", CharacterController_CUSTOM_INTERNAL_get_velocity),
    PHYSICS_CALL("CharacterController::get_radius", CharacterController_Get_Custom_PropRadius),
    PHYSICS_CALL("CharacterController::get_height", CharacterController_Get_Custom_PropHeight),
    PHYSICS_CALL("CharacterController::INTERNAL_get_center", CharacterController_CUSTOM_INTERNAL_get_center),
    PHYSICS_CALL("CharacterController::get_slopeLimit", CharacterController_Get_Custom_PropSlopeLimit),
    PHYSICS_CALL("CharacterController::get_stepOffset", CharacterController_Get_Custom_PropStepOffset),
};
#undef PHYSICS_CALL
} // namespace

InternalCallGroup GetPhysicsBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
