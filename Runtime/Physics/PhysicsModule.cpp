#include "Runtime/Physics/PhysicsModule.h"
#include <cmath>
#include <type_traits>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"

namespace
{
PhysicsModule* g_Module = nullptr;
PhysicsRaycast* g_Raycast = nullptr;
CreateScriptingCollisionFunction g_CreateCollision = nullptr;

template<class T>
T* NewPhysics()
{
    void* storage = AllocateWithLabel(sizeof(T), TevloAlignOf(alignof(T)), kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) T();
}

template<class T>
void DeletePhysics(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(object, kMemPhysics);
}

// The module's classes in registration order (the terrain collider, 154,
// stays with the terrain module's list until terrain lands; mesh colliders
// and cloth keep their stand-ins until meshes and skinned meshes exist).
const int kPhysicsModuleClasses[] = {54, 55, 56, 57, 59, 64, 65, 75, 134, 135, 136, 138, 140, 143, 144, 145, 146, 153, 183, 160, 161, 163};

template<class T>
void Implement(ClassCallbackFunction initialize = nullptr, ClassCallbackFunction cleanup = nullptr)
{
    ClassImplementation implementation;
    implementation.classID = T::kClassID;
    if constexpr (!std::is_abstract_v<T>)
    {
        implementation.factory = &ProduceObjectOfClass<T>;
        implementation.size = int(sizeof(T));
    }
    implementation.initialize = initialize;
    implementation.cleanup = cleanup;
    SetClassImplementation(implementation);
}

void InitializeColliderClass()
{
    Collider::InitializeClass();
}
} // namespace

void PhysicsModule::SetRigidBodyState(Rigidbody& body, const RigidBodyState& state)
{
    body.SetPosition(state.position);
    body.SetRotation(state.rotation);
    body.SetVelocity(state.velocity);
    body.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidBodyState(Rigidbody& body, RigidBodyState& state)
{
    state.position = body.GetPosition();
    state.rotation = body.GetRotation();
    state.velocity = body.GetVelocity();
    state.angularVelocity = body.GetAngularVelocity();
}

Vector3f PhysicsModule::GetRigidBodyVelocity(Rigidbody& body) { return body.GetVelocity(); }

Vector3f PhysicsModule::GetGravity()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

void PhysicsModule::SetCapsuleColliderHeight(CapsuleCollider& collider, float height) { collider.SetHeight(height); }

void* PhysicsModule::ConvertContactToScripting(const ContactRecord& record)
{
    return g_CreateCollision != nullptr ? g_CreateCollision(record) : nullptr;
}

PPtr<PhysicMaterial> PhysicsModule::GetColliderMaterial(Collider& collider) { return collider.GetMaterial(); }

void SetCreateScriptingCollisionFunction(CreateScriptingCollisionFunction function) { g_CreateCollision = function; }

void InitializePhysicsModule()
{
    if (g_Module == nullptr)
        g_Module = NewPhysics<PhysicsModule>();
    SetPhysicsInterface(g_Module);
}

void CleanupPhysicsModule()
{
    SetPhysicsInterface(nullptr);
    DeletePhysics(g_Module);
    g_Module = nullptr;
}

void InitializePhysicsRaycast()
{
    if (g_Raycast == nullptr)
        g_Raycast = NewPhysics<PhysicsRaycast>();
    SetRaycastInterface(g_Raycast);
}

void CleanupPhysicsRaycast()
{
    SetRaycastInterface(nullptr);
    DeletePhysics(g_Raycast);
    g_Raycast = nullptr;
}

bool PhysicsRaycast::Raycast(const Ray3& ray, float distance, uint32_t layerMask, RaycastServiceHit& hit)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    RaycastHit found;
    if (manager == nullptr || !manager->Raycast(ray, distance, layerMask, found))
        return false;
    hit.point = found.m_Point;
    hit.normal = found.m_Normal;
    hit.colliderInstanceID = found.m_Collider->GetInstanceID();
    Rigidbody* body = found.m_Collider->GetRigidbody();
    hit.rigidbodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : hit.colliderInstanceID;
    return true;
}

int PhysicsRaycast::BatchIntersect(const RaycastSegment* segments, int count, RaycastSegmentResult* results, uint32_t layerMask, bool staticOnly)
{
    KitScene* scene = GetDynamicsScene();
    if (scene == nullptr || segments == nullptr || results == nullptr || count <= 0)
        return 0;
    // The kit takes its query lock per cast, so scene changes and steps on
    // the main thread never overlap a cast from a worker.
    int written = 0;
    const uint32_t flags = (staticOnly ? uint32_t(kKitQueryStatic) : uint32_t(kKitQueryAll)) | kKitQuerySkipTriggers;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f delta = segments[i].end - segments[i].start;
        const float length = Magnitude(delta);
        if (!(length > 1e-6f) || !std::isfinite(length))
            continue;
        KitRaycastHit hit;
        if (!scene->RaycastClosest(segments[i].start, delta / length, length, layerMask, flags, hit))
            continue;
        Collider* collider = static_cast<Collider*>(hit.shape->GetUserData());
        if (collider == nullptr)
            continue;
        RaycastSegmentResult& out = results[written++];
        out.index = uint32_t(i);
        out.point = hit.point;
        out.normal = hit.normal;
        out.colliderInstanceID = collider->GetInstanceID();
        // The shape's actor names the body without touching the component.
        KitActor& actor = hit.shape->GetActor();
        Rigidbody* body = actor.IsDynamic() ? static_cast<Rigidbody*>(actor.GetUserData()) : nullptr;
        out.rigidbodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : out.colliderInstanceID;
    }
    return written;
}

void RegisterModuleClasses_Physics(void*)
{
    RecordBuiltinClassCallbacks(kPhysicsModuleClasses, int(sizeof(kPhysicsModuleClasses) / sizeof(kPhysicsModuleClasses[0])));
}

void RegisterModule_Physics()
{
    EngineModule module;
    module.registerClasses = &RegisterModuleClasses_Physics;
    RegisterModule(module);
}

void InstallPhysicsModule()
{
    Implement<Rigidbody>(&Rigidbody::InitializeClass);
    Implement<PhysicsManager>(&PhysicsManager::InitializeClass, &PhysicsManager::CleanupClass);
    Implement<Collider>(&InitializeColliderClass);
    Implement<Tevlo::Joint>();
    Implement<Tevlo::HingeJoint>();
    Implement<BoxCollider>();
    Implement<ConstantForce>();
    Implement<PhysicMaterial>(&PhysicMaterial::InitializeClass);
    Implement<SphereCollider>();
    Implement<CapsuleCollider>();
    Implement<Tevlo::FixedJoint>();
    Implement<RaycastCollider>();
    Implement<CharacterController>(&CharacterController::InitializeClass);
    Implement<Tevlo::CharacterJoint>();
    Implement<Tevlo::SpringJoint>();
    Implement<WheelCollider>();
    Implement<Tevlo::ConfigurableJoint>();
    SetStaticModuleRegistration(kPhysicsModule, &RegisterModule_Physics);
}
