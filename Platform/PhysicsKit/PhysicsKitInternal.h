#pragma once
// The kit's own records over the simulation library. Only the kit's .cpp
// files include this.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <atomic>

#include <cstdint>
#include <map>
#include <new>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>
#include <vector>
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/MemoryManager.h"

namespace kit
{
// The library's objects live under the physics label.
template<class T, class... Args>
T* NewKit(Args&&... args)
{
    void* storage = AllocateWithLabel(sizeof(T), TevloAlignOf(alignof(T)), kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) T(std::forward<Args>(args)...);
}

template<class T>
void DeleteKit(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(object, kMemPhysics);
}

struct SceneImpl;
struct ActorImpl;
struct ShapeImpl;
struct JointImpl;
struct ControllerImpl;

// What a collision object's user index says its user pointer is.
enum ObjectTag : int
{
    kTagShape = 1,
    kTagBody = 2,
};

inline btVector3 ToBt(const Vector3f& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3f FromBt(const btVector3& v) { return Vector3f(float(v.x()), float(v.y()), float(v.z())); }
inline btQuaternion ToBt(const Quaternionf& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternionf FromBt(const btQuaternion& q) { return Quaternionf(float(q.x()), float(q.y()), float(q.z()), float(q.w())); }
inline btTransform ToBt(const KitPose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline KitPose FromBt(const btTransform& t)
{
    KitPose p;
    p.position = FromBt(t.getOrigin());
    p.rotation = FromBt(t.getRotation());
    return p;
}
inline bool IsFiniteFloat(float v) { return v - v == 0.0f; }
inline bool IsFiniteVector(const Vector3f& v) { return IsFiniteFloat(v.x) && IsFiniteFloat(v.y) && IsFiniteFloat(v.z); }
bool IsFinitePose(const KitPose& p);

// The motion state of a body: the target a kinematic body is moved to over
// the next step.
struct KinematicMotionState : public btMotionState
{
    btTransform target = btTransform::getIdentity();
    void getWorldTransform(btTransform& t) const override { t = target; }
    void setWorldTransform(const btTransform&) override {}
};

// Cooked meshes are shared by every shape built over them: each shape and
// the creator hold one reference.
struct TriangleMeshImpl : public KitTriangleMesh
{
    std::atomic<int> references{1};
    std::vector<btVector3> vertices;
    std::vector<int32_t> indices;
    btTriangleIndexVertexArray* array = nullptr;
    btBvhTriangleMeshShape* shape = nullptr;
    btTriangleInfoMap* edges = nullptr;
};

struct ConvexPlane
{
    Vector3f normal;
    float offset = 0.0f; // dot(normal, p) <= offset inside
};

struct ConvexMeshImpl : public KitConvexMesh
{
    std::atomic<int> references{1};
    std::vector<Vector3f> vertices;
    std::vector<ConvexPlane> planes;
};

void RetainMesh(KitTriangleMesh* mesh);
void RetainMesh(KitConvexMesh* mesh);

// The samples of a height field, column major as the library reads them
// (sample (r, c) at c × rows + r). A grid lives as long as a shape over it.
struct HeightFieldGrid
{
    std::atomic<int> references{1};
    int rows = 0;
    int columns = 0;
    int16_t lowest = 0;
    int16_t highest = 0;
    std::vector<int16_t> samples;
};

struct HeightFieldImpl : public KitHeightField
{
    std::atomic<int> references{1};
    std::mutex mutex;
    HeightFieldGrid* grid = nullptr;
};

// The collision shape of a height-field shape: the library's grid, placed so
// that the first sample stands at the shape's origin, with the grid it reads.
struct HeightFieldCollision
{
    btCompoundShape* placed = nullptr;
    btHeightfieldTerrainShape* terrain = nullptr;
    HeightFieldImpl* field = nullptr;
    HeightFieldGrid* grid = nullptr;
    // The grid's inner edges, so that a body rolling over the surface meets
    // the triangles' own normals and not their edges; null for grids larger
    // than kMaxSmoothedHeightFieldSide a side. The library finds the table
    // through a collision object whose shape is the terrain itself.
    btTriangleInfoMap* edges = nullptr;
    btCollisionObject* edgeHolder = nullptr;
};
constexpr int kMaxSmoothedHeightFieldSide = 1025;
// Moves a contact with a height-field triangle off its inner edges.
void SmoothHeightFieldContact(btManifoldPoint& cp, const btCollisionShape* placed, const btCollisionObjectWrapper* triangleWrap,
    const btCollisionObjectWrapper* other, int partId, int index);
btCollisionShape* CreateHeightFieldShape(const KitShapeDesc& desc);
void DestroyHeightFieldShape(btCollisionShape* shape);
// The table of the mesh's inner edges that smooth sphere collisions use,
// made on first need.
void PrepareSmoothEdges(KitTriangleMesh* mesh);

struct ShapeImpl : public KitShape
{
    ActorImpl* actor = nullptr;
    KitShapeDesc desc;
    btCollisionShape* collision = nullptr;
    // Own collision object: shapes of static actors, triggers on bodies
    // (which follow the body) and the controller's capsule.
    btCollisionObject* object = nullptr;
    int childIndex = -1;
    uint64_t serial = 0;
    // Wheel state of the last step.
    bool wheelContact = false;
    Vector3f wheelPoint;
    Vector3f wheelNormal;
    float wheelSuspension = 0.0f;
    float wheelPreviousCompression = 0.0f;

    bool IsTrigger() const { return (desc.flags & kKitTriggerFlags) != 0; }
    bool IsSolid() const { return !IsTrigger() && desc.kind != kKitShapeWheel; }
    // Shapes that count toward the body's mass: a triangle mesh encloses no
    // volume.
    bool CountsForMass() const { return !IsTrigger() && !desc.swept && desc.kind != kKitShapeMesh; }
};

struct ActorImpl : public KitActor
{
    SceneImpl* scene = nullptr;
    bool dynamic = false;
    void* userData = nullptr;
    uint64_t serial = 0;
    std::vector<ShapeImpl*> shapes;
    // Static actors: the actor frame their shapes sit in.
    KitPose staticPose;
    // Dynamic actors.
    btRigidBody* body = nullptr;
    btCompoundShape* compound = nullptr;
    btEmptyShape* emptyShape = nullptr;
    KinematicMotionState* motionState = nullptr;
    std::vector<ShapeImpl*> children;
    KitPose massLocal;
    float mass = 1.0f;
    Vector3f inertia{1.0f, 1.0f, 1.0f};
    uint32_t flags = 0;
    int reportGroup = 0;
    int group = 0;
    bool ccd = false;
    // Continuous collision against other moving bodies too (a solid shape
    // carries the dynamic flag), not only against static shapes.
    bool SweepsAgainstDynamic() const;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    ControllerImpl* controller = nullptr;

    btTransform BodyTransform() const;
    void SyncFollowers();
    // SetGlobalPose for a caller that already holds the scene's query lock.
    void SetGlobalPoseLocked(const KitPose& pose);
    void RebuildCollision();
    void ApplyMassToBody();
    void ApplyFlags();
    void UpdateGroup();
};

struct JointImpl : public KitJoint
{
    SceneImpl* scene = nullptr;
    KitJointDesc desc;
    btTypedConstraint* constraint = nullptr;
    btJointFeedback feedback;
    int state = kKitJointSimulating;
    uint64_t serial = 0;
    // Our own distance joint's last force.
    Vector3f ownForce;
};

struct ControllerImpl : public KitController
{
    SceneImpl* scene = nullptr;
    KitControllerDesc desc;
    ActorImpl* actor = nullptr;
    ShapeImpl* shape = nullptr;
    btVector3 position;
    bool collision = true;
    int moveDepth = 0;

    void RebuildShape();
};

struct ContactKey
{
    uint64_t first;
    uint64_t second;
    bool operator<(const ContactKey& o) const { return first != o.first ? first < o.first : second < o.second; }
    bool operator==(const ContactKey& o) const { return first == o.first && second == o.second; }
};

// Filters pairs by the group collision flags and the kinds of the two
// objects, before any narrow-phase work.
struct OverlapFilter : public btOverlapFilterCallback
{
    SceneImpl* scene = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

struct Dispatcher : public btCollisionDispatcher
{
    explicit Dispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {}
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
};

// The library sweeps only bodies made of one convex shape; ours are
// compounds, so the world sweeps the kit's continuous bodies itself before
// they move.
struct World : public btDiscreteDynamicsWorld
{
    World(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration)
    {
    }
    SceneImpl* scene = nullptr;
    // Bodies held back this step and their full velocities.
    std::vector<std::pair<btRigidBody*, btVector3>> heldBack;

protected:
    void integrateTransforms(btScalar timeStep) override;
};

struct SceneImpl : public KitScene
{
    btDefaultCollisionConfiguration* configuration = nullptr;
    Dispatcher* dispatcher = nullptr;
    btDbvtBroadphase* broadphase = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    btDiscreteDynamicsWorld* world = nullptr;
    OverlapFilter filter;
    std::mutex queryLock;
    // Some object carries a friction scale from an anisotropic material.
    bool anisotropyApplied = false;

    uint32_t groupMatrix[32];
    uint32_t pairFlags[3][3] = {};
    std::vector<KitMaterialDesc> materials;
    std::vector<bool> materialUsed;
    uint64_t nextSerial = 1;
    std::vector<ActorImpl*> actors;
    std::vector<JointImpl*> joints;
    std::vector<JointImpl*> brokenJoints;
    std::vector<ControllerImpl*> controllers;
    int staticShapeCount = 0;
    float lastStep = 0.0f;

    std::vector<KitContactReport> contactReports;
    std::vector<KitTriggerReport> triggerReports;
    std::vector<KitBrokenJointReport> brokenReports;
    // Touching pairs of the last step.
    std::set<ContactKey> touchingActors;
    std::set<ContactKey> touchingTriggers;
    std::map<uint64_t, ShapeImpl*> shapeBySerial;
    std::map<uint64_t, ActorImpl*> actorBySerial;

    void AddObject(btCollisionObject* object);
    void RemoveObject(btCollisionObject* object);
    void PlaceStaticObject(btCollisionObject* object, const btTransform& transform);
    void AddBody(ActorImpl& actor);
    void RemoveBody(ActorImpl& actor);
    void ForgetPairsOf(btCollisionObject* object);
    void CollectReports();
    void CheckJointBreaks(float dt);
    void ApplyAnisotropicFriction();
    void ProjectJoints();
    const KitMaterialDesc& MaterialOrDefault(int index) const;
    void ApplyOwnJointForces(float dt);
    void ApplyWheelForces(float dt);
    void ReleaseJointNow(JointImpl* joint);
    int GroupOf(const btCollisionObject* object) const;
};

// Resolves what a library object stands for: its shape (for compounds the
// child given by `childIndex`), or null.
ShapeImpl* ShapeOfObject(const btCollisionObject* object, int childIndex);
ActorImpl* ActorOfObject(const btCollisionObject* object);
// The library's shape for a description; a mesh shape takes a reference to
// its mesh, which destroying the shape gives back.
btCollisionShape* CreateCollisionShape(const KitShapeDesc& desc);
void DestroyCollisionShape(btCollisionShape* shape, const KitShapeDesc& desc);
// The description a shape keeps: a convex mesh's vertices as its points.
KitShapeDesc StoredShapeDesc(const KitShapeDesc& desc);
// The first entry of a ray (unit direction, in the hull's frame) into a
// convex mesh within `length`, and the outward normal there; an origin
// inside gives no hit.
bool RayConvexMesh(const ConvexMeshImpl& mesh, const Vector3f& origin, const Vector3f& direction, float length, float& distance, Vector3f& normal);
float ShapeVolume(const KitShapeDesc& desc);

// Joints.
bool BuildConstraint(SceneImpl& scene, JointImpl& joint);
void DestroyConstraint(SceneImpl& scene, JointImpl& joint);
} // namespace kit
