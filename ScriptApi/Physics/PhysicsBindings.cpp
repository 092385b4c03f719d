// Internal calls of the 3D physics classes. Hit records are written in the
// managed layout, collider last: first the native pointer, then its wrapper.
#include "ScriptApi/Physics/PhysicsScriptClasses.h"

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
#include "ScriptApi/Rendering/MeshScriptClasses.h"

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
void WriteColliderBounds(const ColliderBounds& bounds, float* value)
{
    const float values[6] = {bounds.center.x, bounds.center.y, bounds.center.z, bounds.extent.x, bounds.extent.y, bounds.extent.z};
    for (int i = 0; i < 6; ++i)
        value[i] = values[i];
}

Vector3f SceneGravity()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

// `hitInfo` is the managed RaycastHit.
bool Raycast3DInto(const Vector3f* origin, const Vector3f* direction, void* hitInfo, float distance, int32_t layermask)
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

ScriptingArrayPtr Raycast3DAll(const Vector3f* origin, const Vector3f* direction, float distance, int32_t layermask)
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
} // namespace

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_PHYSICS_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_RIGIDBODY_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_JOINT_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_SPRING_JOINT_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_COLLIDER_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_BOX_COLLIDER_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_SPHERE_COLLIDER_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_CAPSULE_COLLIDER_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_MESH_COLLIDER_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_CHARACTER_CONTROLLER_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetPhysicsBindings, TEVLO_PHYSICS_MEMBERS, TEVLO_RIGIDBODY_MEMBERS, TEVLO_JOINT_MEMBERS, TEVLO_SPRING_JOINT_MEMBERS,
    TEVLO_COLLIDER_MEMBERS, TEVLO_BOX_COLLIDER_MEMBERS, TEVLO_SPHERE_COLLIDER_MEMBERS, TEVLO_CAPSULE_COLLIDER_MEMBERS, TEVLO_MESH_COLLIDER_MEMBERS,
    TEVLO_CHARACTER_CONTROLLER_MEMBERS)
} // namespace TevloEngine
