#include "ScriptApi/Physics/PhysicsScriptClasses.h"

#include <cstddef>
#include <limits>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Rendering/MeshScriptClasses.h"
#include "ScriptApi/Physics/PhysicsBindings.h"

namespace TevloEngine
{
namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

#define PHYSICS_SLOT(var, function, name) ScriptInternalCallSlotT<decltype(::function)> var{"TevloEngine." name}
PHYSICS_SLOT(s_GetGravity, Physics_CUSTOM_INTERNAL_get_gravity, "Physics::INTERNAL_get_gravity(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_Raycast, Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast,
    "Physics::INTERNAL_CALL_Internal_Raycast(TevloEngine.Vector3&,TevloEngine.Vector3&,TevloEngine.RaycastHit&,System.Single,System.Int32)");
PHYSICS_SLOT(s_RaycastAll, Physics_CUSTOM_INTERNAL_CALL_RaycastAll,
    "Physics::INTERNAL_CALL_RaycastAll(TevloEngine.Vector3&,TevloEngine.Vector3&,System.Single,System.Int32)");
PHYSICS_SLOT(s_GetDrag, Rigidbody_Get_Custom_PropDrag, "Rigidbody::get_drag()");
PHYSICS_SLOT(s_SetDrag, Rigidbody_Set_Custom_PropDrag, "Rigidbody::set_drag(System.Single)");
PHYSICS_SLOT(s_GetAngularDrag, Rigidbody_Get_Custom_PropAngularDrag, "Rigidbody::get_angularDrag()");
PHYSICS_SLOT(s_SetAngularDrag, Rigidbody_Set_Custom_PropAngularDrag, "Rigidbody::set_angularDrag(System.Single)");
PHYSICS_SLOT(s_GetIsKinematic, Rigidbody_Get_Custom_PropIsKinematic, "Rigidbody::get_isKinematic()");
PHYSICS_SLOT(s_SetIsKinematic, Rigidbody_Set_Custom_PropIsKinematic, "Rigidbody::set_isKinematic(System.Boolean)");
PHYSICS_SLOT(s_SetFreezeRotation, Rigidbody_Set_Custom_PropFreezeRotation, "Rigidbody::set_freezeRotation(System.Boolean)");
PHYSICS_SLOT(s_GetCenterOfMass, Rigidbody_CUSTOM_INTERNAL_get_centerOfMass, "Rigidbody::INTERNAL_get_centerOfMass(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_AddForce, Rigidbody_CUSTOM_INTERNAL_CALL_AddForce,
    "Rigidbody::INTERNAL_CALL_AddForce(TevloEngine.Rigidbody,TevloEngine.Vector3&,TevloEngine.ForceMode)");
PHYSICS_SLOT(s_MovePosition, Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition,
    "Rigidbody::INTERNAL_CALL_MovePosition(TevloEngine.Rigidbody,TevloEngine.Vector3&)");
PHYSICS_SLOT(s_MoveRotation, Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation,
    "Rigidbody::INTERNAL_CALL_MoveRotation(TevloEngine.Rigidbody,TevloEngine.Quaternion&)");
PHYSICS_SLOT(s_GetConnectedBody, Joint_Get_Custom_PropConnectedBody, "Joint::get_connectedBody()");
PHYSICS_SLOT(s_SetConnectedBody, Joint_Set_Custom_PropConnectedBody, "Joint::set_connectedBody(TevloEngine.Rigidbody)");
PHYSICS_SLOT(s_SetAnchor, Joint_CUSTOM_INTERNAL_set_anchor, "Joint::INTERNAL_set_anchor(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_SetSpring, SpringJoint_Set_Custom_PropSpring, "SpringJoint::set_spring(System.Single)");
PHYSICS_SLOT(s_SetDamper, SpringJoint_Set_Custom_PropDamper, "SpringJoint::set_damper(System.Single)");
PHYSICS_SLOT(s_SetMaxDistance, SpringJoint_Set_Custom_PropMaxDistance, "SpringJoint::set_maxDistance(System.Single)");
PHYSICS_SLOT(s_AttachedRigidbody, Collider_Get_Custom_PropAttachedRigidbody, "Collider::get_attachedRigidbody()");
PHYSICS_SLOT(s_GetIsTrigger, Collider_Get_Custom_PropIsTrigger, "Collider::get_isTrigger()");
PHYSICS_SLOT(s_SetIsTrigger, Collider_Set_Custom_PropIsTrigger, "Collider::set_isTrigger(System.Boolean)");
PHYSICS_SLOT(s_GetBounds, Collider_CUSTOM_INTERNAL_get_bounds, "Collider::INTERNAL_get_bounds(TevloEngine.Bounds&)");
PHYSICS_SLOT(s_BoxGetCenter, BoxCollider_CUSTOM_INTERNAL_get_center, "BoxCollider::INTERNAL_get_center(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_BoxSetCenter, BoxCollider_CUSTOM_INTERNAL_set_center, "BoxCollider::INTERNAL_set_center(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_BoxGetSize, BoxCollider_CUSTOM_INTERNAL_get_size, "BoxCollider::INTERNAL_get_size(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_BoxSetSize, BoxCollider_CUSTOM_INTERNAL_set_size, "BoxCollider::INTERNAL_set_size(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_SphereGetCenter, SphereCollider_CUSTOM_INTERNAL_get_center, "SphereCollider::INTERNAL_get_center(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_SphereSetCenter, SphereCollider_CUSTOM_INTERNAL_set_center, "SphereCollider::INTERNAL_set_center(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_SphereGetRadius, SphereCollider_Get_Custom_PropRadius, "SphereCollider::get_radius()");
PHYSICS_SLOT(s_SphereSetRadius, SphereCollider_Set_Custom_PropRadius, "SphereCollider::set_radius(System.Single)");
PHYSICS_SLOT(s_CapsuleGetCenter, CapsuleCollider_CUSTOM_INTERNAL_get_center, "CapsuleCollider::INTERNAL_get_center(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_CapsuleSetCenter, CapsuleCollider_CUSTOM_INTERNAL_set_center, "CapsuleCollider::INTERNAL_set_center(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_CapsuleGetRadius, CapsuleCollider_Get_Custom_PropRadius, "CapsuleCollider::get_radius()");
PHYSICS_SLOT(s_CapsuleSetRadius, CapsuleCollider_Set_Custom_PropRadius, "CapsuleCollider::set_radius(System.Single)");
PHYSICS_SLOT(s_CapsuleGetHeight, CapsuleCollider_Get_Custom_PropHeight, "CapsuleCollider::get_height()");
PHYSICS_SLOT(s_CapsuleSetHeight, CapsuleCollider_Set_Custom_PropHeight, "CapsuleCollider::set_height(System.Single)");
PHYSICS_SLOT(s_CapsuleGetDirection, CapsuleCollider_Get_Custom_PropDirection, "CapsuleCollider::get_direction()");
PHYSICS_SLOT(s_CapsuleSetDirection, CapsuleCollider_Set_Custom_PropDirection, "CapsuleCollider::set_direction(System.Int32)");
PHYSICS_SLOT(s_MeshGetShared, MeshCollider_Get_Custom_PropSharedMesh, "MeshCollider::get_sharedMesh()");
PHYSICS_SLOT(s_MeshSetShared, MeshCollider_Set_Custom_PropSharedMesh, "MeshCollider::set_sharedMesh(TevloEngine.Mesh)");
PHYSICS_SLOT(s_MeshGetConvex, MeshCollider_Get_Custom_PropConvex, "MeshCollider::get_convex()");
PHYSICS_SLOT(s_MeshSetConvex, MeshCollider_Set_Custom_PropConvex, "MeshCollider::set_convex(System.Boolean)");
PHYSICS_SLOT(s_Move, CharacterController_CUSTOM_INTERNAL_CALL_Move,
    "CharacterController::INTERNAL_CALL_Move(TevloEngine.CharacterController,TevloEngine.Vector3&)");
PHYSICS_SLOT(s_IsGrounded, CharacterController_Get_Custom_PropIsGrounded, "CharacterController::get_isGrounded()");
PHYSICS_SLOT(s_ControllerVelocity, CharacterController_CUSTOM_INTERNAL_get_velocity, "CharacterController::INTERNAL_get_velocity(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_ControllerRadius, CharacterController_Get_Custom_PropRadius, "CharacterController::get_radius()");
PHYSICS_SLOT(s_ControllerHeight, CharacterController_Get_Custom_PropHeight, "CharacterController::get_height()");
PHYSICS_SLOT(s_ControllerCenter, CharacterController_CUSTOM_INTERNAL_get_center, "CharacterController::INTERNAL_get_center(TevloEngine.Vector3&)");
PHYSICS_SLOT(s_SlopeLimit, CharacterController_Get_Custom_PropSlopeLimit, "CharacterController::get_slopeLimit()");
PHYSICS_SLOT(s_StepOffset, CharacterController_Get_Custom_PropStepOffset, "CharacterController::get_stepOffset()");
#undef PHYSICS_SLOT

ScriptInternalCallSlot* const kSlots[] = {
    &s_GetGravity, &s_Raycast, &s_RaycastAll, &s_GetDrag, &s_SetDrag, &s_GetAngularDrag, &s_SetAngularDrag, &s_GetIsKinematic,
    &s_SetIsKinematic, &s_SetFreezeRotation, &s_GetCenterOfMass, &s_AddForce, &s_MovePosition, &s_MoveRotation, &s_GetConnectedBody,
    &s_SetConnectedBody, &s_SetAnchor, &s_SetSpring, &s_SetDamper, &s_SetMaxDistance, &s_AttachedRigidbody, &s_GetIsTrigger,
    &s_SetIsTrigger, &s_GetBounds, &s_BoxGetCenter, &s_BoxSetCenter, &s_BoxGetSize, &s_BoxSetSize, &s_SphereGetCenter,
    &s_SphereSetCenter, &s_SphereGetRadius, &s_SphereSetRadius, &s_CapsuleGetCenter, &s_CapsuleSetCenter, &s_CapsuleGetRadius,
    &s_CapsuleSetRadius, &s_CapsuleGetHeight, &s_CapsuleSetHeight, &s_CapsuleGetDirection, &s_CapsuleSetDirection, &s_MeshGetShared,
    &s_MeshSetShared, &s_MeshGetConvex, &s_MeshSetConvex, &s_Move,
    &s_IsGrounded, &s_ControllerVelocity, &s_ControllerRadius, &s_ControllerHeight, &s_ControllerCenter, &s_SlopeLimit, &s_StepOffset,
};

Vector3f* Native(Vector3* v) { return reinterpret_cast<Vector3f*>(v); }
Vector3 Managed(const Vector3f& v) { return Vector3{v.x, v.y, v.z}; }

ScriptClass* g_CollisionClass = nullptr;
ScriptClass* g_ContactPointClass = nullptr;
ScriptClass* g_ControllerColliderHitClass = nullptr;
} // namespace

// ---- Rigidbody

float Rigidbody::get_drag() { return s_GetDrag(this); }
void Rigidbody::set_drag(float value) { s_SetDrag(this, value); }
float Rigidbody::get_angularDrag() { return s_GetAngularDrag(this); }
void Rigidbody::set_angularDrag(float value) { s_SetAngularDrag(this, value); }
bool Rigidbody::get_isKinematic() { return s_GetIsKinematic(this); }
void Rigidbody::set_isKinematic(bool value) { s_SetIsKinematic(this, value); }
void Rigidbody::set_freezeRotation(bool value) { s_SetFreezeRotation(this, value); }

Vector3 Rigidbody::get_centerOfMass()
{
    Vector3 value{};
    INTERNAL_get_centerOfMass(&value);
    return value;
}

void Rigidbody::INTERNAL_get_centerOfMass(Vector3* value) { s_GetCenterOfMass(this, Native(value)); }
void Rigidbody::INTERNAL_CALL_AddForce(Rigidbody* self, Vector3* force, ForceMode mode) { s_AddForce(self, Native(force), int32_t(mode)); }
void Rigidbody::INTERNAL_CALL_MovePosition(Rigidbody* self, Vector3* position) { s_MovePosition(self, Native(position)); }
void Rigidbody::INTERNAL_CALL_MoveRotation(Rigidbody* self, Quaternion* rot)
{
    static_assert(sizeof(Quaternion) == sizeof(Quaternionf), "quaternions cross as four floats");
    s_MoveRotation(self, reinterpret_cast<const Quaternionf*>(rot));
}

// ---- Colliders

Rigidbody* Collider::get_attachedRigidbody() { return static_cast<Rigidbody*>(s_AttachedRigidbody(this)); }
bool Collider::get_isTrigger() { return s_GetIsTrigger(this); }
void Collider::set_isTrigger(bool value) { s_SetIsTrigger(this, value); }

Bounds Collider::get_bounds()
{
    Bounds value{};
    INTERNAL_get_bounds(&value);
    return value;
}

void Collider::INTERNAL_get_bounds(Bounds* value)
{
    static_assert(sizeof(Bounds) == 6 * sizeof(float), "bounds cross as six floats");
    s_GetBounds(this, reinterpret_cast<float*>(value));
}

#define VECTOR_PROPERTY(Class, name, Name, getSlot, setSlot)                                                                               \
    Vector3 Class::get_##name()                                                                                                           \
    {                                                                                                                                     \
        Vector3 value{};                                                                                                                  \
        INTERNAL_get_##name(&value);                                                                                                      \
        return value;                                                                                                                     \
    }                                                                                                                                     \
    void Class::set_##name(Vector3 value) { INTERNAL_set_##name(&value); }                                                                \
    void Class::INTERNAL_get_##name(Vector3* value) { getSlot(this, Native(value)); }                                                    \
    void Class::INTERNAL_set_##name(Vector3* value) { setSlot(this, Native(value)); }
VECTOR_PROPERTY(BoxCollider, center, Center, s_BoxGetCenter, s_BoxSetCenter)
VECTOR_PROPERTY(BoxCollider, size, Size, s_BoxGetSize, s_BoxSetSize)
VECTOR_PROPERTY(SphereCollider, center, Center, s_SphereGetCenter, s_SphereSetCenter)
VECTOR_PROPERTY(CapsuleCollider, center, Center, s_CapsuleGetCenter, s_CapsuleSetCenter)
#undef VECTOR_PROPERTY

Mesh* MeshCollider::get_sharedMesh() { return static_cast<Mesh*>(s_MeshGetShared(this)); }
void MeshCollider::set_sharedMesh(Mesh* value) { s_MeshSetShared(this, value); }
bool MeshCollider::get_convex() { return s_MeshGetConvex(this); }
void MeshCollider::set_convex(bool value) { s_MeshSetConvex(this, value); }
float SphereCollider::get_radius() { return s_SphereGetRadius(this); }
void SphereCollider::set_radius(float value) { s_SphereSetRadius(this, value); }
float CapsuleCollider::get_radius() { return s_CapsuleGetRadius(this); }
void CapsuleCollider::set_radius(float value) { s_CapsuleSetRadius(this, value); }
float CapsuleCollider::get_height() { return s_CapsuleGetHeight(this); }
void CapsuleCollider::set_height(float value) { s_CapsuleSetHeight(this, value); }
int32_t CapsuleCollider::get_direction() { return s_CapsuleGetDirection(this); }
void CapsuleCollider::set_direction(int32_t value) { s_CapsuleSetDirection(this, value); }

// ---- CharacterController

CollisionFlags CharacterController::INTERNAL_CALL_Move(CharacterController* self, Vector3* motion)
{
    return CollisionFlags(s_Move(self, Native(motion)));
}

bool CharacterController::get_isGrounded() { return s_IsGrounded(this); }

Vector3 CharacterController::get_velocity()
{
    Vector3 value{};
    INTERNAL_get_velocity(&value);
    return value;
}

void CharacterController::INTERNAL_get_velocity(Vector3* value) { s_ControllerVelocity(this, Native(value)); }
float CharacterController::get_radius() { return s_ControllerRadius(this); }
float CharacterController::get_height() { return s_ControllerHeight(this); }

Vector3 CharacterController::get_center()
{
    Vector3 value{};
    INTERNAL_get_center(&value);
    return value;
}

void CharacterController::INTERNAL_get_center(Vector3* value) { s_ControllerCenter(this, Native(value)); }
float CharacterController::get_slopeLimit() { return s_SlopeLimit(this); }
float CharacterController::get_stepOffset() { return s_StepOffset(this); }

// ---- Joints

Rigidbody* Joint::get_connectedBody() { return static_cast<Rigidbody*>(s_GetConnectedBody(this)); }
void Joint::set_connectedBody(Rigidbody* value) { s_SetConnectedBody(this, value); }
void Joint::INTERNAL_set_anchor(Vector3* value) { s_SetAnchor(this, Native(value)); }
void SpringJoint::set_spring(float value) { s_SetSpring(this, value); }
void SpringJoint::set_damper(float value) { s_SetDamper(this, value); }
void SpringJoint::set_maxDistance(float value) { s_SetMaxDistance(this, value); }

// ---- Hit records and queries

// The query writes native records straight into managed ones.
static_assert(sizeof(RaycastHit) == sizeof(::RaycastHit) && offsetof(RaycastHit, m_Collider) == offsetof(::RaycastHit, m_Collider),
    "the managed hit record must match the native one");

Rigidbody* RaycastHit::get_rigidbody() { return Object::op_Implicit(m_Collider) ? m_Collider->get_attachedRigidbody() : nullptr; }

Transform* RaycastHit::get_transform()
{
    if (Rigidbody* body = get_rigidbody(); Object::op_Implicit(body))
        return body->get_transform();
    if (Object::op_Implicit(m_Collider))
        return m_Collider->get_transform();
    return nullptr;
}

Vector3 Physics::get_gravity()
{
    Vector3 value{};
    INTERNAL_get_gravity(&value);
    return value;
}

void Physics::INTERNAL_get_gravity(Vector3* value) { s_GetGravity(Native(value)); }

bool Physics::Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit* hitInfo, float distance, int32_t layermask)
{
    return s_Raycast(Native(&origin), Native(&direction), hitInfo, distance, layermask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hitInfo, float distance, int32_t layerMask)
{
    return Internal_Raycast(origin, direction, hitInfo, distance, layerMask);
}

bool Physics::RaycastRay(Ray ray, RaycastHit* hitInfo, float distance, int32_t layerMask)
{
    return Internal_Raycast(ray.m_Origin, ray.m_Direction, hitInfo, distance, layerMask);
}

bool Physics::RaycastRayDistance(Ray ray, RaycastHit* hitInfo, float distance) { return RaycastRay(ray, hitInfo, distance, kDefaultRaycastLayers); }
bool Physics::RaycastRayDefault(Ray ray, RaycastHit* hitInfo) { return RaycastRay(ray, hitInfo, kInfinity, kDefaultRaycastLayers); }

ScriptArrayOf<RaycastHit>* Physics::RaycastAll(Vector3 origin, Vector3 direction, float distance, int32_t layermask)
{
    return static_cast<ScriptArrayOf<RaycastHit>*>(s_RaycastAll(Native(&origin), Native(&direction), distance, layermask));
}

ScriptArrayOf<RaycastHit>* Physics::RaycastAllRay(Ray ray, float distance, int32_t layerMask)
{
    return RaycastAll(ray.m_Origin, ray.m_Direction, distance, layerMask);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit* hitInfo, int32_t layerMask)
{
    Vector3 direction = Vector3::op_Subtraction(end, start);
    return Internal_Raycast(start, direction, hitInfo, direction.get_magnitude(), layerMask);
}

// ---- Messages

Transform* Collision::get_transform()
{
    if (Object::op_Implicit(m_Rigidbody))
        return m_Rigidbody->get_transform();
    return Object::op_Implicit(m_Collider) ? m_Collider->get_transform() : nullptr;
}

GameObject* Collision::get_gameObject()
{
    if (Object::op_Implicit(m_Rigidbody))
        return m_Rigidbody->get_gameObject();
    return Object::op_Implicit(m_Collider) ? m_Collider->get_gameObject() : nullptr;
}

namespace
{
// The messaging layer's maker of a collision message's argument goes
// through the physics interface, as any other user of the module does.
ScriptingObjectPtr MakeCollisionArgument(const MessageData& data)
{
    const ContactRecord* record = reinterpret_cast<const ContactRecord*>(data.data);
    IPhysics* physics = GetPhysicsInterface();
    if (record == nullptr || physics == nullptr)
        return nullptr;
    return static_cast<ScriptingObjectPtr>(physics->ConvertContactToScripting(*record));
}

void RegisterOtherPhysicsClasses(ScriptImage* image, const char* ns, ScriptClass* joint, ScriptClass* collider, ScriptClass* object)
{
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    ScriptClassBuilder<HingeJoint>(image, ns, "HingeJoint", joint, kSealed);
    ScriptClassBuilder<FixedJoint>(image, ns, "FixedJoint", joint, kSealed);
    ScriptClassBuilder<CharacterJoint>(image, ns, "CharacterJoint", joint, kSealed);
    ScriptClassBuilder<ConfigurableJoint>(image, ns, "ConfigurableJoint", joint, kSealed);
    ScriptClassBuilder<WheelCollider>(image, ns, "WheelCollider", collider, kSealed);
    ScriptClassBuilder<PhysicMaterial>(image, ns, "PhysicMaterial", object, kSealed);
}
} // namespace

void RegisterPhysicsScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component)
{
    const char* const ns = "TevloEngine";
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    ScriptRegisterEnum<ForceMode>(image, ns, "ForceMode");
    ScriptRegisterEnum<CollisionFlags>(image, ns, "CollisionFlags");
    ScriptClassBuilder<Rigidbody>(image, ns, "Rigidbody", component, kSealed)
        .Method<&Rigidbody::get_drag>("get_drag")
        .Method<&Rigidbody::set_drag>("set_drag")
        .Method<&Rigidbody::get_angularDrag>("get_angularDrag")
        .Method<&Rigidbody::set_angularDrag>("set_angularDrag")
        .Method<&Rigidbody::get_isKinematic>("get_isKinematic")
        .Method<&Rigidbody::set_isKinematic>("set_isKinematic")
        .Method<&Rigidbody::set_freezeRotation>("set_freezeRotation")
        .Method<&Rigidbody::get_centerOfMass>("get_centerOfMass")
        .Method<&Rigidbody::INTERNAL_get_centerOfMass>("INTERNAL_get_centerOfMass", kScriptMethodPrivate)
        .Method<&Rigidbody::AddForce>("AddForce")
        .Method<&Rigidbody::AddForceWithMode>("AddForce")
        .Method<&Rigidbody::INTERNAL_CALL_AddForce>("INTERNAL_CALL_AddForce", kScriptMethodPrivate)
        .Method<&Rigidbody::MovePosition>("MovePosition")
        .Method<&Rigidbody::INTERNAL_CALL_MovePosition>("INTERNAL_CALL_MovePosition", kScriptMethodPrivate)
        .Method<&Rigidbody::MoveRotation>("MoveRotation")
        .Method<&Rigidbody::INTERNAL_CALL_MoveRotation>("INTERNAL_CALL_MoveRotation", kScriptMethodPrivate);
    ScriptClass* joint = ScriptClassBuilder<Joint>(image, ns, "Joint", component)
        .Method<&Joint::get_connectedBody>("get_connectedBody")
        .Method<&Joint::set_connectedBody>("set_connectedBody")
        .Method<&Joint::set_anchor>("set_anchor")
        .Method<&Joint::INTERNAL_set_anchor>("INTERNAL_set_anchor", kScriptMethodPrivate);
    ScriptClassBuilder<SpringJoint>(image, ns, "SpringJoint", joint, kSealed)
        .Method<&SpringJoint::set_spring>("set_spring")
        .Method<&SpringJoint::set_damper>("set_damper")
        .Method<&SpringJoint::set_maxDistance>("set_maxDistance");
    ScriptClass* collider = ScriptClassBuilder<Collider>(image, ns, "Collider", component)
        .Method<&Collider::get_attachedRigidbody>("get_attachedRigidbody")
        .Method<&Collider::get_isTrigger>("get_isTrigger")
        .Method<&Collider::set_isTrigger>("set_isTrigger")
        .Method<&Collider::get_bounds>("get_bounds")
        .Method<&Collider::INTERNAL_get_bounds>("INTERNAL_get_bounds", kScriptMethodPrivate);
    ScriptClassBuilder<BoxCollider>(image, ns, "BoxCollider", collider, kSealed)
        .Method<&BoxCollider::get_center>("get_center")
        .Method<&BoxCollider::set_center>("set_center")
        .Method<&BoxCollider::INTERNAL_get_center>("INTERNAL_get_center", kScriptMethodPrivate)
        .Method<&BoxCollider::INTERNAL_set_center>("INTERNAL_set_center", kScriptMethodPrivate)
        .Method<&BoxCollider::get_size>("get_size")
        .Method<&BoxCollider::set_size>("set_size")
        .Method<&BoxCollider::INTERNAL_get_size>("INTERNAL_get_size", kScriptMethodPrivate)
        .Method<&BoxCollider::INTERNAL_set_size>("INTERNAL_set_size", kScriptMethodPrivate);
    ScriptClassBuilder<SphereCollider>(image, ns, "SphereCollider", collider, kSealed)
        .Method<&SphereCollider::get_center>("get_center")
        .Method<&SphereCollider::set_center>("set_center")
        .Method<&SphereCollider::INTERNAL_get_center>("INTERNAL_get_center", kScriptMethodPrivate)
        .Method<&SphereCollider::INTERNAL_set_center>("INTERNAL_set_center", kScriptMethodPrivate)
        .Method<&SphereCollider::get_radius>("get_radius")
        .Method<&SphereCollider::set_radius>("set_radius");
    ScriptClassBuilder<CapsuleCollider>(image, ns, "CapsuleCollider", collider, kSealed)
        .Method<&CapsuleCollider::get_center>("get_center")
        .Method<&CapsuleCollider::set_center>("set_center")
        .Method<&CapsuleCollider::INTERNAL_get_center>("INTERNAL_get_center", kScriptMethodPrivate)
        .Method<&CapsuleCollider::INTERNAL_set_center>("INTERNAL_set_center", kScriptMethodPrivate)
        .Method<&CapsuleCollider::get_radius>("get_radius")
        .Method<&CapsuleCollider::set_radius>("set_radius")
        .Method<&CapsuleCollider::get_height>("get_height")
        .Method<&CapsuleCollider::set_height>("set_height")
        .Method<&CapsuleCollider::get_direction>("get_direction")
        .Method<&CapsuleCollider::set_direction>("set_direction");
    ScriptClassBuilder<MeshCollider>(image, ns, "MeshCollider", collider, kSealed)
        .Method<&MeshCollider::get_sharedMesh>("get_sharedMesh")
        .Method<&MeshCollider::set_sharedMesh>("set_sharedMesh")
        .Method<&MeshCollider::get_convex>("get_convex")
        .Method<&MeshCollider::set_convex>("set_convex");
    ScriptClassBuilder<CharacterController>(image, ns, "CharacterController", collider, kSealed)
        .Method<&CharacterController::Move>("Move")
        .Method<&CharacterController::INTERNAL_CALL_Move>("INTERNAL_CALL_Move", kScriptMethodPrivate)
        .Method<&CharacterController::get_isGrounded>("get_isGrounded")
        .Method<&CharacterController::get_velocity>("get_velocity")
        .Method<&CharacterController::INTERNAL_get_velocity>("INTERNAL_get_velocity", kScriptMethodPrivate)
        .Method<&CharacterController::get_radius>("get_radius")
        .Method<&CharacterController::get_height>("get_height")
        .Method<&CharacterController::get_center>("get_center")
        .Method<&CharacterController::INTERNAL_get_center>("INTERNAL_get_center", kScriptMethodPrivate)
        .Method<&CharacterController::get_slopeLimit>("get_slopeLimit")
        .Method<&CharacterController::get_stepOffset>("get_stepOffset");
    RegisterOtherPhysicsClasses(image, ns, joint, collider, object);

    ScriptClassBuilder<RaycastHit>(image, ns, "RaycastHit", nullptr)
        .Field("m_Point", &RaycastHit::m_Point, kScriptFieldPrivate)
        .Field("m_Normal", &RaycastHit::m_Normal, kScriptFieldPrivate)
        .Field("m_FaceID", &RaycastHit::m_FaceID, kScriptFieldPrivate)
        .Field("m_Distance", &RaycastHit::m_Distance, kScriptFieldPrivate)
        .Field("m_UV", &RaycastHit::m_UV, kScriptFieldPrivate)
        .Field("m_Collider", &RaycastHit::m_Collider, kScriptFieldPrivate)
        .Method<&RaycastHit::get_point>("get_point")
        .Method<&RaycastHit::get_normal>("get_normal")
        .Method<&RaycastHit::get_distance>("get_distance")
        .Method<&RaycastHit::get_collider>("get_collider")
        .Method<&RaycastHit::get_rigidbody>("get_rigidbody")
        .Method<&RaycastHit::get_transform>("get_transform");
    ScriptClassBuilder<Physics>(image, ns, "Physics", ScriptGetCorlib().objectClass, kSealed)
        .Method<&Physics::get_gravity>("get_gravity")
        .Method<&Physics::INTERNAL_get_gravity>("INTERNAL_get_gravity", kScriptMethodPrivate)
        .Method<&Physics::Internal_Raycast>("Internal_Raycast", kScriptMethodPrivate)
        .Method<&Physics::Raycast>("Raycast")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 3)
        .MethodRecord(DefaultValueRecord("DefaultRaycastLayers"), 4)
        .Method<&Physics::RaycastRay>("Raycast")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 2)
        .MethodRecord(DefaultValueRecord("DefaultRaycastLayers"), 3)
        .Method<&Physics::RaycastRayDistance>("Raycast")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Physics::RaycastRayDefault>("Raycast")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Physics::RaycastAll>("RaycastAll")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 2)
        .MethodRecord(DefaultValueRecord("DefaultRaycastLayers"), 3)
        .Method<&Physics::RaycastAllRay>("RaycastAll")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 1)
        .MethodRecord(DefaultValueRecord("DefaultRaycastLayers"), 2)
        .Method<&Physics::Linecast>("Linecast")
        .MethodRecord(DefaultValueRecord("DefaultRaycastLayers"), 3);
    g_ContactPointClass = ScriptClassBuilder<ContactPoint>(image, ns, "ContactPoint", nullptr)
        .Field("m_Point", &ContactPoint::m_Point, kScriptFieldPrivate)
        .Field("m_Normal", &ContactPoint::m_Normal, kScriptFieldPrivate)
        .Field("m_ThisCollider", &ContactPoint::m_ThisCollider, kScriptFieldPrivate)
        .Field("m_OtherCollider", &ContactPoint::m_OtherCollider, kScriptFieldPrivate)
        .Method<&ContactPoint::get_point>("get_point")
        .Method<&ContactPoint::get_normal>("get_normal")
        .Method<&ContactPoint::get_thisCollider>("get_thisCollider")
        .Method<&ContactPoint::get_otherCollider>("get_otherCollider");
    g_CollisionClass = ScriptClassBuilder<Collision>(image, ns, "Collision", ScriptGetCorlib().objectClass)
        .Field("m_RelativeVelocity", &Collision::m_RelativeVelocity, kScriptFieldPrivate)
        .Field("m_Rigidbody", &Collision::m_Rigidbody, kScriptFieldPrivate)
        .Field("m_Collider", &Collision::m_Collider, kScriptFieldPrivate)
        .Field("m_Contacts", &Collision::m_Contacts, kScriptFieldPrivate)
        .Method<&Collision::get_relativeVelocity>("get_relativeVelocity")
        .Method<&Collision::get_rigidbody>("get_rigidbody")
        .Method<&Collision::get_collider>("get_collider")
        .Method<&Collision::get_transform>("get_transform")
        .Method<&Collision::get_gameObject>("get_gameObject")
        .Method<&Collision::get_contacts>("get_contacts");
    g_ControllerColliderHitClass = ScriptClassBuilder<ControllerColliderHit>(image, ns, "ControllerColliderHit", ScriptGetCorlib().objectClass)
        .Field("m_Controller", &ControllerColliderHit::m_Controller, kScriptFieldPrivate)
        .Field("m_Collider", &ControllerColliderHit::m_Collider, kScriptFieldPrivate)
        .Field("m_Point", &ControllerColliderHit::m_Point, kScriptFieldPrivate)
        .Field("m_Normal", &ControllerColliderHit::m_Normal, kScriptFieldPrivate)
        .Field("m_MoveDirection", &ControllerColliderHit::m_MoveDirection, kScriptFieldPrivate)
        .Field("m_MoveLength", &ControllerColliderHit::m_MoveLength, kScriptFieldPrivate)
        .Field("m_Push", &ControllerColliderHit::m_Push, kScriptFieldPrivate)
        .Method<&ControllerColliderHit::get_controller>("get_controller")
        .Method<&ControllerColliderHit::get_collider>("get_collider")
        .Method<&ControllerColliderHit::get_point>("get_point")
        .Method<&ControllerColliderHit::get_normal>("get_normal")
        .Method<&ControllerColliderHit::get_moveDirection>("get_moveDirection")
        .Method<&ControllerColliderHit::get_moveLength>("get_moveLength");

    // Script handlers of collision messages get their Collision through the
    // physics interface, which asks back here; the 2D maker stays.
    MonoBehaviourCollisionHooks hooks = GetMonoBehaviourCollisionHooks();
    hooks.createCollision = &MakeCollisionArgument;
    SetMonoBehaviourCollisionHooks(hooks);
    SetCreateScriptingCollisionFunction(&CreateScriptingCollision);
    ::CharacterController::SetHitDispatch(&SendControllerColliderHit);
}

ScriptInternalCallSlot* const* GetPhysicsInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}

} // namespace TevloEngine

void* CreateScriptingCollision(const ContactRecord& record)
{
    namespace TE = TevloEngine;
    ScriptClass* collisionClass = TE::g_CollisionClass;
    ScriptClass* pointClass = TE::g_ContactPointClass;
    if (collisionClass == nullptr || pointClass == nullptr)
        return nullptr;
    // The receiver is the side the flipped flag names; it sees the other
    // side's body and collider, and the other's velocity minus its own.
    const bool flipped = record.flipped;
    ::Rigidbody* body = flipped ? record.rigidbody0 : record.rigidbody1;
    ::Collider* collider = flipped ? record.collider0 : record.collider1;
    const Vector3f relative = flipped ? record.relativeVelocity : -record.relativeVelocity;
    auto* collision = reinterpret_cast<TE::Collision*>(ScriptingObjectNew(collisionClass));
    if (collision == nullptr)
        return nullptr;
    collision->m_RelativeVelocity = TE::Managed(relative);
    collision->m_Rigidbody = reinterpret_cast<TE::Rigidbody*>(ObjectToScriptingObject(body));
    collision->m_Collider = reinterpret_cast<TE::Collider*>(ObjectToScriptingObject(collider));
    const int count = int(record.points.size());
    ScriptingArrayPtr contacts = ScriptingArrayNew(pointClass, int(sizeof(TE::ContactPoint)), count);
    collision->m_Contacts = static_cast<ScriptArrayOf<TE::ContactPoint>*>(contacts);
    for (int i = 0; contacts != nullptr && i < count; ++i)
    {
        const ContactNode& node = record.points[size_t(i)];
        auto* point = static_cast<TE::ContactPoint*>(ScriptingArrayGetElementAddress(contacts, i, int(sizeof(TE::ContactPoint))));
        point->m_Point = TE::Managed(node.point);
        point->m_Normal = TE::Managed(flipped ? -node.normal : node.normal);
        point->m_ThisCollider = reinterpret_cast<TE::Collider*>(ObjectToScriptingObject(flipped ? node.collider1 : node.collider0));
        point->m_OtherCollider = reinterpret_cast<TE::Collider*>(ObjectToScriptingObject(flipped ? node.collider0 : node.collider1));
    }
    return collision;
}

void SendControllerColliderHit(CharacterController& controller, const ControllerHitRecord& hit)
{
    namespace TE = TevloEngine;
    ScriptClass* klass = TE::g_ControllerColliderHitClass;
    if (klass == nullptr)
        return;
    auto* managed = reinterpret_cast<TE::ControllerColliderHit*>(ScriptingObjectNew(klass));
    if (managed == nullptr)
        return;
    managed->m_Controller = reinterpret_cast<TE::CharacterController*>(ObjectToScriptingObject(&controller));
    managed->m_Collider = reinterpret_cast<TE::Collider*>(ObjectToScriptingObject(hit.collider));
    managed->m_Point = TE::Managed(hit.point);
    managed->m_Normal = TE::Managed(hit.normal);
    managed->m_MoveDirection = TE::Managed(hit.moveDirection);
    managed->m_MoveLength = hit.moveLength;
    managed->m_Push = 0;
    MessageData data(kMessageParameterControllerHit, reinterpret_cast<intptr_t>(managed));
    controller.SendMessageToGameObject(kOnControllerColliderHit, data);
}
