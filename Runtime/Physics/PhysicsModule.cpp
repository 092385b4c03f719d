/*
 * Serves the engine's physics and raycast interfaces from the physics manager, the colliders and
 * the kit scene. Two heap objects, one for each interface, are created and published by their
 * initialise functions and withdrawn by the matching cleanup functions. Single rays go through
 * PhysicsManager, while batches of segments query the dynamics scene directly: one overlap query
 * gathers candidate shapes, then each usable segment is cast against them under the scene's query
 * lock. The last functions hand the physics classes and the module's registration callback to the
 * engine.
 */
#include "Runtime/Physics/PhysicsModule.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include <algorithm>
#include <cmath>
#include <mutex>
#include <type_traits>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"

namespace
{
// Null outside the span between initialise and cleanup; the initialise functions rely on that to
// create at most one object each.
PhysicsModule* g_Module = nullptr;
PhysicsRaycast* g_Raycast = nullptr;
// Set from outside through SetCreateScriptingCollisionFunction. The cleanup functions here leave
// it alone, so it outlives g_Module.
CreateScriptingCollisionFunction g_CreateCollision = nullptr;

// Objects made here must be released with DeletePhysics: the storage comes from the labelled
// allocator under kMemPhysics, so a plain delete would hand it to the wrong heap.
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
    // Placement new needs an explicit destructor call, and it has to run while the storage is
    // still allocated.
    object->~T();
    FreeWithLabel(object, kMemPhysics);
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
    // Without a manager the answer is the same vector that m_Gravity starts with, so callers get
    // the default gravity instead of a failure.
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

void PhysicsModule::SetCapsuleColliderHeight(CapsuleCollider& collider, float height) { collider.SetHeight(height); }

void* PhysicsModule::ConvertContactToScripting(const ContactRecord& record)
{
    // Yields null until a creation function has been set, so callers have to accept a null result.
    return g_CreateCollision != nullptr ? g_CreateCollision(record) : nullptr;
}

PPtr<PhysicMaterial> PhysicsModule::GetColliderMaterial(Collider& collider) { return collider.GetMaterial(); }

KitHeightField* PhysicsModule::CreateHeightField(int rows, int columns, const int16_t* samples)
{
    return KitHeightField::Create(rows, columns, samples);
}

void PhysicsModule::ReleaseHeightField(KitHeightField* field) { KitHeightField::Release(field); }

void SetCreateScriptingCollisionFunction(CreateScriptingCollisionFunction function) { g_CreateCollision = function; }

void InitializePhysicsModule()
{
    // A repeated call keeps the existing object and merely publishes it again.
    if (g_Module == nullptr)
        g_Module = NewPhysics<PhysicsModule>();
    SetPhysicsInterface(g_Module);
}

void CleanupPhysicsModule()
{
    // The interface is withdrawn before the object dies, so it never points at freed memory.
    // Clearing g_Module afterwards makes a second cleanup harmless and lets a later initialise
    // build a new object.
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

// On a miss, or without a manager, this returns false and leaves `hit` as the caller passed it.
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
    // A collider without a rigidbody reports its own ID here, so both ID fields are then equal.
    hit.rigidbodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : hit.colliderInstanceID;
    return true;
}

namespace
{
// An axis-aligned box; Overlaps gives meaningful answers only while min is not above max on each
// axis.
struct Bounds
{
    Vector3f min;
    Vector3f max;

    void Widen(float by)
    {
        min -= Vector3f(by, by, by);
        max += Vector3f(by, by, by);
    }
    bool Overlaps(const Bounds& o) const
    {
        // The comparisons are inclusive, so boxes that just touch count: x ranges 0..1 and 1..2
        // overlap.
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z && max.z >= o.min.z;
    }
};

Bounds SegmentBounds(const Vector3f& a, const Vector3f& b)
{
    return Bounds{Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)), Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z))};
}

bool IntersectsAnyAABB(const Bounds& box, const std::vector<Bounds>& boxes)
{
    for (const Bounds& b : boxes)
        if (box.Overlaps(b))
            return true;
    return false;
}

// The closest hit of one ray among the batch's candidates, by the squared
// distance of the hit point from the start; shapes without a collider and
// trigger colliders are passed.
bool RaycastShapes(const Vector3f& start, const Vector3f& direction, float length, const std::vector<KitShape*>& shapes, const std::vector<Bounds>& boxes,
    KitRaycastHit& out)
{
    const Vector3f halfReach = direction * (length * 0.5f);
    const Vector3f centre = start + halfReach;
    // fabs keeps min below max when the direction is negative. For direction (-1, 0, 0) and length
    // 10, halfReach.x is -5 and the extent 5.00001, so the box spans the ray from start.x - 10 to
    // start.x plus the small margin.
    const Vector3f extent(std::fabs(halfReach.x) + 1e-5f, std::fabs(halfReach.y) + 1e-5f, std::fabs(halfReach.z) + 1e-5f);
    const Bounds rayBox{centre - extent, centre + extent};
    bool found = false;
    float best = 0.0f;
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        if (!rayBox.Overlaps(boxes[i]))
            continue;
        const Collider* collider = static_cast<const Collider*>(shapes[i]->GetUserData());
        if (collider == nullptr || collider->GetIsTrigger())
            continue;
        KitRaycastHit hit;
        if (!shapes[i]->Raycast(start, direction, length, hit))
            continue;
        // Squared distances order hits just as distances do, without a square root. The strict
        // comparison below keeps the earlier shape on a tie.
        const float d = SqrMagnitude(hit.point - start);
        if (!found || d < best)
        {
            found = true;
            best = d;
            out = hit;
            // The caller reads the collider and actor through this pointer, so it is set
            // explicitly to the shape that was cast against.
            out.shape = shapes[i];
        }
    }
    return found;
}
} // namespace

// Results are packed, not parallel to the input: if only segment 2 of three hits, the return value
// is 1 and results[0].index is 2. `results` needs room for `count` entries, since every segment
// may hit.
int PhysicsRaycast::BatchIntersect(const RaycastSegment* segments, int count, RaycastSegmentResult* results, uint32_t layerMask, bool staticOnly)
{
    KitScene* scene = GetDynamicsScene();
    if (scene == nullptr || segments == nullptr || results == nullptr || count <= 0)
        return 0;
    // One query box for every finite segment.
    bool any = false;
    Bounds query{};
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = segments[i].start;
        const Vector3f& b = segments[i].end;
        // A single NaN or infinity makes the sum non-finite, so one test covers six coordinates.
        // Such a segment would otherwise spoil the shared box.
        if (!std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z))
            continue;
        const Bounds box = SegmentBounds(a, b);
        // The first usable segment replaces the zeroed box; merging into it would stretch the
        // query to the origin. Segments spanning x 5..6 and 8..9 give 5..9, not 0..9.
        if (!any)
            query = box;
        query.min = Vector3f(std::min(query.min.x, box.min.x), std::min(query.min.y, box.min.y), std::min(query.min.z, box.min.z));
        query.max = Vector3f(std::max(query.max.x, box.max.x), std::max(query.max.y, box.max.y), std::max(query.max.z, box.max.z));
        any = true;
    }
    if (!any)
        return 0;
    // A segment along an axis has a box with no thickness on the other two; the margin gives it
    // some.
    query.Widen(1e-5f);
    // The candidates are asked for once for the whole batch, and every one
    // found is tested (a fixed cap would let segments pass through shapes in
    // crowded places). The query lock is held for the whole batch, so no
    // candidate goes away under a cast from a worker thread.
    std::lock_guard<std::mutex> lock(scene->GetQueryLock());
    std::vector<KitShape*> shapes;
    shapes.reserve(256);
    const uint32_t flags = (staticOnly ? uint32_t(kKitQueryStatic) : uint32_t(kKitQueryAll)) | kKitQuerySkipTriggers;
    // The lock is already held here, and std::mutex is not recursive, so nothing called under it
    // may lock it again.
    scene->OverlapBoundsLocked(query.min, query.max, layerMask, flags, shapes);
    std::vector<Bounds> boxes(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        // boxes[i] belongs to shapes[i], a pairing RaycastShapes relies on. Reading the bounds
        // once spares asking every shape again for each segment.
        shapes[i]->GetWorldBounds(boxes[i].min, boxes[i].max);
        boxes[i].Widen(1e-5f);
    }
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f delta = segments[i].end - segments[i].start;
        const float length = Magnitude(delta);
        // Written as a negation so that a NaN length is skipped too. Segments rejected by the
        // first loop come round again here, and a zero length must not reach the division below.
        if (!(length > 1e-6f) || !std::isfinite(length))
            continue;
        // A cheap rejection that spares segments far from every candidate the per-shape work.
        if (!IntersectsAnyAABB(SegmentBounds(segments[i].start, segments[i].end), boxes))
            continue;
        KitRaycastHit hit;
        if (!RaycastShapes(segments[i].start, delta / length, length, shapes, boxes, hit))
            continue;
        // Not null, because RaycastShapes passes over shapes without a collider.
        const Collider* collider = static_cast<const Collider*>(hit.shape->GetUserData());
        RaycastSegmentResult& out = results[written++];
        out.index = uint32_t(i);
        out.point = hit.point;
        out.normal = hit.normal;
        out.colliderInstanceID = collider->GetInstanceID();
        // The shape's actor names the body without touching the component.
        KitActor& actor = hit.shape->GetActor();
        // Only a dynamic actor's user data is read as a Rigidbody; for other actors the collider's
        // ID stands in.
        Rigidbody* body = actor.IsDynamic() ? static_cast<Rigidbody*>(actor.GetUserData()) : nullptr;
        out.rigidbodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : out.colliderInstanceID;
    }
    return written;
}

void RegisterModuleClasses_Physics(void*)
{
    RecordModuleClasses(kPhysicsModule);
}

void RegisterModule_Physics()
{
    EngineModule module;
    module.registerClasses = &RegisterModuleClasses_Physics;
    RegisterModule(module);
}

// Classes listed without braces have no hooks. Registration runs in two stages: the engine is
// given RegisterModule_Physics, which in turn supplies the callback that records the module's
// classes.
void InstallPhysicsModule()
{
    RegisterEngineClasses({
        EngineClass<Rigidbody>({.initialize = &Rigidbody::InitializeClass}),
        EngineClass<PhysicsManager>({.initialize = &PhysicsManager::InitializeClass, .cleanup = &PhysicsManager::CleanupClass}),
        EngineClass<Collider>({.initialize = &InitializeColliderClass}),
        EngineClass<Tevlo::Joint>(),
        EngineClass<Tevlo::HingeJoint>(),
        EngineClass<MeshCollider>({.initialize = &MeshCollider::InitializeClass}),
        EngineClass<BoxCollider>(),
        EngineClass<ConstantForce>(),
        EngineClass<PhysicMaterial>({.initialize = &PhysicMaterial::InitializeClass}),
        EngineClass<SphereCollider>(),
        EngineClass<CapsuleCollider>(),
        EngineClass<Tevlo::FixedJoint>(),
        EngineClass<RaycastCollider>(),
        EngineClass<CharacterController>({.initialize = &CharacterController::InitializeClass}),
        EngineClass<Tevlo::CharacterJoint>(),
        EngineClass<Tevlo::SpringJoint>(),
        EngineClass<WheelCollider>(),
        EngineClass<Tevlo::ConfigurableJoint>(),
        EngineClass<Tevlo::Cloth>({.initialize = &Tevlo::Cloth::InitializeClass, .cleanup = &Tevlo::Cloth::CleanupClass}),
        EngineClass<Tevlo::InteractiveCloth>(),
        EngineClass<ClothRenderer>(),
        EngineClass<Tevlo::SkinnedCloth>(),
    });
    SetStaticModuleRegistration(kPhysicsModule, &RegisterModule_Physics);
}
