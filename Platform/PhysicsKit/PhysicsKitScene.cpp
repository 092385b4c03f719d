// The kit's scene over one discrete dynamics world: actors, shapes, the
// group filter, materials, the step and its report records.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include "Platform/PhysicsKit/PhysicsKitInternal.h"
#include "Runtime/Core/MemoryManager.h"

using namespace kit;

namespace
{
// Maps the kit's scenes, actors, shapes, materials, ray queries and wheels onto one Bullet
// discrete dynamics world. Collision objects carry a tag and a back pointer, so filters, contact
// callbacks and rays can get from a library object to its shape or actor. Simulate places
// followers, adds joint and wheel forces, steps the world, then compares touching pairs, keyed by
// serial, with those of the step before to build the reports. The step, scene queries and many
// edits take the scene's query lock, a plain std::mutex, so code that already holds it must call
// functions that do not take it.
KitParameters g_Parameters;
constexpr float kBoxMargin = 0.002f;
// Hulls grow by their margin; a small one keeps their faces close to where
// the cooked planes put them.
constexpr float kHullMargin = 0.005f;
bool g_KitInitialized = false;

// Bullet's vector types need 16-byte alignment, so smaller requests are raised: 4 becomes 16,
// while 32 stays 32. The memory label must stay the one KitFree passes.
void* KitAlloc(size_t size, int alignment)
{
    return AllocateWithLabel(size, alignment < 16 ? 16 : alignment, kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
}

void KitFree(void* ptr)
{
    if (ptr != nullptr)
        FreeWithLabel(ptr, kMemPhysics);
}


// The contact callback is process-wide in the library: it reads only the
// two shapes' scene and writes only the contact point.
// The child index of a body's shape in a contact: a triangle of a mesh child
// carries the triangle's index, and its parent the child's.
int ChildIndexOf(const btCollisionObjectWrapper* wrap, int index)
{
    // Triangle 812 of a mesh that is child 2 of a body arrives with index 812; the parent wrapper
    // of the same object gives 2. For an object tagged as a shape the result does not matter,
    // since ShapeOfObject ignores the index there.
    if (wrap->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE && wrap->m_parent != nullptr &&
        wrap->m_parent->getCollisionObject() == wrap->getCollisionObject())
        return wrap->m_parent->m_index;
    return index;
}

// Mesh shapes with smooth sphere collisions: a contact near an inner edge of
// the mesh gets the normal of the surface it belongs to. The manifold holds
// the mesh second; only meshes of static shapes carry the edge table.
void SmoothMeshContact(btManifoldPoint& cp, const ShapeImpl& mesh, const btCollisionObjectWrapper* meshWrap, const btCollisionObjectWrapper* other,
    int partId, int index)
{
    if (mesh.desc.kind != kKitShapeMesh || (mesh.desc.meshFlags & kKitMeshSmoothSphereCollisions) == 0)
        return;
    // The contact must be on a triangle, and the object's own root shape must be the mesh. A mesh
    // inside a body's compound has the compound as its root and leaves here with its normal
    // unchanged.
    if (meshWrap->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE ||
        meshWrap->getCollisionObject()->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
        return;
    btAdjustInternalEdgeContacts(cp, meshWrap, other, partId, index);
}

// Runs as the library adds a contact point, for objects that carry the custom material flag; both
// MakeShapeObject and CreateDynamicActor set it. It may correct the normal first, then stores the
// pair's friction and restitution in the point, where the solver reads them.
bool CombineMaterialsCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int partId0, int index0, const btCollisionObjectWrapper* wrap1,
    int partId1, int index1)
{
    ShapeImpl* s0 = ShapeOfObject(wrap0->getCollisionObject(), ChildIndexOf(wrap0, index0));
    ShapeImpl* s1 = ShapeOfObject(wrap1->getCollisionObject(), ChildIndexOf(wrap1, index1));
    // An untagged object, or a body without solid children, has no shape to ask. Such a contact
    // keeps the values the library combined itself.
    if (s0 == nullptr || s1 == nullptr)
        return false;
    // Each call acts only if the shape in its mesh place is a mesh or height field of the right
    // kind, so trying both orders covers either side of the contact.
    SmoothMeshContact(cp, *s1, wrap1, wrap0, partId1, index1);
    SmoothMeshContact(cp, *s0, wrap0, wrap1, partId0, index0);
    if (s1->desc.kind == kKitShapeHeightField)
        SmoothHeightFieldContact(cp, s1->collision, wrap1, wrap0, partId1, index1);
    if (s0->desc.kind == kKitShapeHeightField)
        SmoothHeightFieldContact(cp, s0->collision, wrap0, wrap1, partId0, index0);
    SceneImpl& scene = *s0->actor->scene;
    // Slot 0 is the fallback for a negative, out-of-range or released index. It must always exist:
    // Create fills it, and ReleaseMaterial refuses index 0.
    auto material = [&scene](int index) -> const KitMaterialDesc& {
        if (index < 0 || size_t(index) >= scene.materials.size() || !scene.materialUsed[size_t(index)])
            return scene.materials[0];
        return scene.materials[size_t(index)];
    };
    float friction = 0.0f, restitution = 0.0f;
    CombineKitMaterials(material(s0->desc.material), material(s1->desc.material), friction, restitution);
    cp.m_combinedFriction = friction;
    cp.m_combinedRestitution = restitution;
    return false;
}

float ClampAngularSpeed(btRigidBody& body, float maxSpeed)
{
    btVector3 w = body.getAngularVelocity();
    float speed = float(w.length());
    // Scaling the whole vector keeps the spin axis: at a limit of 7, a speed of 14 is multiplied
    // by 0.5. A limit of zero or less turns the clamp off, and the first test also keeps a zero
    // speed out of the division.
    if (maxSpeed > 0.0f && speed > maxSpeed)
        body.setAngularVelocity(w * (maxSpeed / speed));
    return speed;
}
} // namespace

KitParameters& GetKitParameters() { return g_Parameters; }

// Does its work once per process. KitScene::Create calls it before it builds any library object,
// because a block allocated before the hooks are installed would later be handed to KitFree, which
// did not allocate it.
void InitializePhysicsKit()
{
    if (g_KitInitialized)
        return;
    g_KitInitialized = true;
    btAlignedAllocSetCustomAligned(&KitAlloc, &KitFree);
    gContactAddedCallback = &CombineMaterialsCallback;
    // The wake counter the engine gives bodies: 0.4 s of rest before sleep.
    gDeactivationTime = 0.4f;
}

// Applies b first and then a, so parent * child gives the child in the parent's space. With a at
// (10,0,0) turned 90 degrees about Y and b at (0,0,1), the offset turns to (1,0,0) and the result
// is (11,0,0).
KitPose operator*(const KitPose& a, const KitPose& b)
{
    KitPose r;
    r.position = a.position + RotateVectorByQuat(a.rotation, b.position);
    r.rotation = a.rotation * b.rotation;
    return r;
}

// The conjugate equals the inverse only for a unit quaternion, so the pose's rotation must be
// normalised. The inverse rotation is computed first because the position needs it: the old offset
// is negated and then turned back.
KitPose InversePose(const KitPose& p)
{
    KitPose r;
    r.rotation = Conjugate(p.rotation);
    r.position = RotateVectorByQuat(r.rotation, -p.position);
    return r;
}

Vector3f TransformPoint(const KitPose& p, const Vector3f& v) { return p.position + RotateVectorByQuat(p.rotation, v); }

bool kit::IsFinitePose(const KitPose& p)
{
    return IsFiniteVector(p.position) && IsFiniteFloat(p.rotation.x) && IsFiniteFloat(p.rotation.y) && IsFiniteFloat(p.rotation.z) &&
        IsFiniteFloat(p.rotation.w);
}

void CombineKitMaterials(const KitMaterialDesc& a, const KitMaterialDesc& b, float& friction, float& restitution)
{
    // A mode other than the three named ones averages. For 0.4 and 0.8 the results are 0.4 for
    // min, 0.32 for multiply, 0.8 for max and 0.6 for the average.
    auto combine = [](int mode, float x, float y) {
        switch (mode)
        {
            case kKitCombineMin: return std::min(x, y);
            case kKitCombineMultiply: return x * y;
            case kKitCombineMax: return std::max(x, y);
            default: return (x + y) * 0.5f;
        }
    };
    // An anisotropic material enters with the larger of its two values; the
    // friction scale of its object (at most 1) brings each direction down.
    auto base = [](const KitMaterialDesc& m) {
        // A disabled side enters as 0 but does not decide the pair alone: against 0.6 the average
        // is still 0.3, while min and multiply give 0.
        if ((m.flags & kKitMaterialDisableFriction) != 0)
            return 0.0f;
        const float f = std::max(0.0f, m.dynamicFriction);
        return (m.flags & kKitMaterialAnisotropic) != 0 ? std::max(f, m.dynamicFrictionV) : f;
    };
    const float fa = base(a);
    const float fb = base(b);
    // When the two materials ask for different modes, the one with the larger numeric value wins.
    // The outcome therefore does not depend on which body the library lists first, but it does
    // depend on the order of the mode constants.
    friction = combine(std::max(a.frictionCombine, b.frictionCombine), fa, fb);
    if (!IsFiniteFloat(friction))
        friction = 0.0f;
    restitution = combine(std::max(a.restitutionCombine, b.restitutionCombine), a.restitution, b.restitution);
    // Held to 0..1, since a restitution above 1 would send bodies apart faster than they met. A
    // sum or product that is not finite becomes 0, as for friction above.
    restitution = IsFiniteFloat(restitution) ? std::clamp(restitution, 0.0f, 1.0f) : 0.0f;
}

// ---------------------------------------------------------------------------
// Object resolution

ShapeImpl* kit::ShapeOfObject(const btCollisionObject* object, int childIndex)
{
    if (object == nullptr)
        return nullptr;
    if (object->getUserIndex() == kTagShape)
        return static_cast<ShapeImpl*>(object->getUserPointer());
    if (object->getUserIndex() == kTagBody)
    {
        ActorImpl* actor = static_cast<ActorImpl*>(object->getUserPointer());
        // The compound's child order and the children array match, because RebuildCollision fills
        // both in one loop, so the library's child index can be used directly. An index of -1 or
        // one past the end falls back to the first child.
        if (childIndex >= 0 && size_t(childIndex) < actor->children.size())
            return actor->children[size_t(childIndex)];
        return actor->children.empty() ? nullptr : actor->children[0];
    }
    return nullptr;
}

ActorImpl* kit::ActorOfObject(const btCollisionObject* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->getUserIndex() == kTagShape)
        return static_cast<ShapeImpl*>(object->getUserPointer())->actor;
    if (object->getUserIndex() == kTagBody)
        return static_cast<ActorImpl*>(object->getUserPointer());
    return nullptr;
}

namespace
{
bool IsTriggerObject(const btCollisionObject* object)
{
    // A body's own object never counts as a trigger. Trigger shapes on a dynamic actor have
    // separate follower objects, which carry the shape tag.
    return object->getUserIndex() == kTagShape && static_cast<const ShapeImpl*>(object->getUserPointer())->IsTrigger();
}
} // namespace

// A body is filtered by the one group UpdateGroup chose for it, a shape object by its own. The
// mask keeps the value usable as a row index and a bit shift: 33 would become 1. An untagged
// object counts as group 0.
int SceneImpl::GroupOf(const btCollisionObject* object) const
{
    if (object->getUserIndex() == kTagShape)
        return static_cast<const ShapeImpl*>(object->getUserPointer())->desc.group & 31;
    if (object->getUserIndex() == kTagBody)
        return static_cast<const ActorImpl*>(object->getUserPointer())->group & 31;
    return 0;
}

// Decides whether two objects whose bounds overlap may form a pair at all. The cheap tests on
// identity and kind come first and the group matrix last; ContinuousSweep asks the same function,
// so sweeps and contacts agree on who can meet.
bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const btCollisionObject* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const btCollisionObject* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    if (a == nullptr || b == nullptr)
        return false;
    ActorImpl* actorA = ActorOfObject(a);
    ActorImpl* actorB = ActorOfObject(b);
    // Keeps a body apart from its own trigger followers, which sit inside it and would otherwise
    // overlap it all the time.
    if (actorA != nullptr && actorA == actorB)
        return false;
    // An object without an actor counts as fixed, so it can pair only with something that belongs
    // to a dynamic actor. A kinematic body still counts as dynamic here.
    const bool fixedA = !actorA || !actorA->dynamic;
    const bool fixedB = !actorB || !actorB->dynamic;
    // Two static actors never meet.
    if (fixedA && fixedB)
        return false;
    if (IsTriggerObject(a) && IsTriggerObject(b))
        return false;
    const int ga = scene->GroupOf(a);
    const int gb = scene->GroupOf(b);
    // One bit is enough because SetGroupCollisionFlag writes both halves of the matrix. For groups
    // 3 and 5 this reads bit 5 of row 3, which equals bit 3 of row 5.
    return (scene->groupMatrix[ga] & (1u << gb)) != 0;
}

// One solid shape with the flag is enough for the whole body, since the sweep moves a single
// sphere for the body and not one per shape.
bool ActorImpl::SweepsAgainstDynamic() const
{
    for (const ShapeImpl* shape : shapes)
        if (shape->IsSolid() && (shape->desc.flags & kKitShapeDynamicCCD) != 0)
            return true;
    return false;
}

namespace
{
// The sweep of a continuous body: the first surface it would reach this
// step. Without the dynamic flag only static shapes stop it.
struct ContinuousSweep : public btCollisionWorld::ClosestConvexResultCallback
{
    ContinuousSweep(SceneImpl& s, ActorImpl& m, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), scene(s), mover(m), againstDynamic(m.SweepsAgainstDynamic())
    {
    }
    SceneImpl& scene;
    ActorImpl& mover;
    bool againstDynamic;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Triggers carry the no-response flag, so they do not stop a sweep. The body itself is
        // left out because the sweep starts inside it.
        if (other == nullptr || other == mover.body || !other->hasContactResponse())
            return false;
        const ActorImpl* actor = ActorOfObject(other);
        if (actor == &mover || (actor != nullptr && actor->dynamic && !againstDynamic))
            return false;
        // Needs the mover's broadphase handle, which integrateTransforms has checked before it
        // builds the sweep.
        if (!scene.filter.needBroadphaseCollision(proxy, mover.body->getBroadphaseHandle()))
            return false;
        return scene.dispatcher->needsCollision(mover.body, other);
    }

    // The normal is brought to world space and compared with the motion. Moving (0,-1,0) onto a
    // floor with normal (0,1,0) gives -1 and counts; a surface with normal (0,-1,0) gives +1 and
    // is passed by. Returning 1 for those leaves the closest fraction alone, so surfaces farther
    // along can still be found.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces the body moves away from do not hold it back.
        if (normal.dot(m_convexToWorld - m_convexFromWorld) >= 0.0f)
            return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};
} // namespace

void World::integrateTransforms(btScalar timeStep)
{
    // A body whose sweep hits something moves only up to the hit this step
    // (its velocity is scaled for the move and restored after); the contact
    // there stops it in the next step.
    heldBack.clear();
    for (ActorImpl* a : scene->actors)
    {
        // Only awake, dynamic, non-kinematic bodies with a positive threshold are swept.
        // SetContinuousCollision sets the threshold to 0 for a body without solid shapes, which
        // ends its turn here.
        btRigidBody* body = a->body;
        if (!a->dynamic || !a->ccd || body == nullptr || body->getBroadphaseHandle() == nullptr || !body->isActive() ||
            body->isStaticOrKinematicObject() || !(body->getCcdMotionThreshold() > 0.0f))
            continue;
        btTransform predicted;
        body->predictIntegratedTransform(timeStep, predicted);
        const btVector3 from = body->getWorldTransform().getOrigin();
        const btVector3 to = predicted.getOrigin();
        // Short moves cannot pass through anything the threshold was sized for, so most steps of a
        // slow body skip the sweep.
        if ((to - from).length2() <= body->getCcdSquareMotionThreshold())
            continue;
        // The sphere stands in for the body's real shape and starts at the centre of mass.
        // Rotation plays no part, hence the identity rotations in the sweep's end transforms.
        btSphereShape sphere(body->getCcdSweptSphereRadius());
        ContinuousSweep sweep(*scene, *a, from, to);
        convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to), sweep);
        if (!sweep.hasHit() || !(sweep.m_closestHitFraction < 1.0f))
            continue;
        // The full velocity is saved before it is scaled. At 60 units/s and a step of 1/60 s the
        // body would move 1 unit; a hit at fraction 0.3 scales it to 18, it moves 0.3, and 60 is
        // put back afterwards so the contact sees the true speed.
        heldBack.emplace_back(body, body->getLinearVelocity());
        body->setLinearVelocity(body->getLinearVelocity() * sweep.m_closestHitFraction);
    }
    // Moves the bodies only after every sweep is done, so each sweep saw the others where they
    // stood at the start and the order of the actors does not matter.
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    for (const auto& [body, velocity] : heldBack)
        body->setLinearVelocity(velocity);
    heldBack.clear();
}

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b)
{
    // Two resting or static objects cannot change how they touch, so one active side is required.
    // Followers never deactivate, which keeps triggers on sleeping bodies working.
    if (!a->isActive() && !b->isActive())
        return false;
    // The library skips pairs of static and kinematic objects; a trigger
    // that follows a body must still see static shapes.
    // Triggers still meet kinematic bodies and follow bodies onto static shapes.
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject())
    {
        const ActorImpl* actorA = ActorOfObject(a);
        const ActorImpl* actorB = ActorOfObject(b);
        // A follower is kinematic and the ground static, so this branch sees them: the follower's
        // actor is dynamic and one side is a trigger, and the pair stays. Two kinematic bodies
        // without a trigger are dropped.
        const bool oneMoves = (actorA != nullptr && actorA->dynamic) || (actorB != nullptr && actorB->dynamic);
        const bool trigger = IsTriggerObject(a) || IsTriggerObject(b);
        if (!oneMoves || !trigger)
            return false;
    }
    // Each object keeps its own list of others to ignore, so both sides are asked.
    if (!a->checkCollideWith(b) || !b->checkCollideWith(a))
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Scene

KitScene* KitScene::Create(const KitSceneDesc& desc)
{
    InitializePhysicsKit();
    SceneImpl* s = NewKit<SceneImpl>();
    s->configuration = NewKit<btDefaultCollisionConfiguration>();
    s->dispatcher = NewKit<Dispatcher>(s->configuration);
    s->broadphase = NewKit<btDbvtBroadphase>();
    s->solver = NewKit<btSequentialImpulseConstraintSolver>();
    World* world = NewKit<World>(s->dispatcher, s->broadphase, s->solver, s->configuration);
    // The step calls integrateTransforms, which walks the actors through this pointer, so it must
    // be set before the first Simulate.
    world->scene = s;
    s->world = world;
    s->filter.scene = s;
    // The filter judges pairs as they form, so it goes in before any object does. It reads the
    // group matrix through its scene pointer, set just above.
    s->world->getPairCache()->setOverlapFilterCallback(&s->filter);
    s->world->setGravity(ToBt(desc.gravity));
    s->world->getSolverInfo().m_numIterations = 6;
    // The sign is flipped to suit the library, which compares the value with a relative speed.
    // Simulate copies it again on every call, so later changes to the shared parameters reach
    // existing scenes.
    s->world->getSolverInfo().m_restitutionVelocityThreshold = -g_Parameters.bounceThreshold;
    // In a new scene every group meets every other, itself included, until SetGroupCollisionFlag
    // clears a bit.
    for (uint32_t& row : s->groupMatrix)
        row = 0xFFFFFFFFu;
    // The default material takes slot 0, the fallback of every material lookup. The two vectors
    // must keep equal length, since one index serves both.
    s->materials.push_back(KitMaterialDesc());
    s->materialUsed.push_back(true);
    return s;
}

void KitScene::Release(KitScene* scene)
{
    if (scene == nullptr)
        return;
    SceneImpl* s = static_cast<SceneImpl*>(scene);
    // Controllers, joints and actors go while the world still exists, because their release takes
    // objects out of it. Each loop ends only because the release call removes the last entry from
    // its list.
    while (!s->controllers.empty())
        s->ReleaseController(s->controllers.back());
    while (!s->joints.empty())
        s->ReleaseJoint(s->joints.back());
    for (JointImpl* j : s->brokenJoints)
        DeleteKit(j);
    s->brokenJoints.clear();
    while (!s->actors.empty())
        s->ReleaseActor(s->actors.back());
    // The world goes first since it holds pointers to the solver, broadphase, dispatcher and
    // configuration, then these in the reverse order of their creation. The scene is last because
    // it owns the filter and the lists used above.
    DeleteKit(s->world);
    DeleteKit(s->solver);
    DeleteKit(s->broadphase);
    DeleteKit(s->dispatcher);
    DeleteKit(s->configuration);
    DeleteKit(s);
}

void KitScene::SetGravity(const Vector3f& gravity)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    std::lock_guard<std::mutex> lock(s->queryLock);
    // The library passes the new gravity only to bodies that are awake. The loop below reaches
    // sleeping ones too, which would otherwise wake with the old value.
    s->world->setGravity(ToBt(gravity));
    // Bodies take the world's gravity when added; existing ones follow.
    for (ActorImpl* a : s->actors)
        if (a->dynamic && a->body != nullptr && (a->flags & kKitBodyDisableGravity) == 0)
            a->body->setGravity(ToBt(gravity));
}

Vector3f KitScene::GetGravity() const { return FromBt(static_cast<const SceneImpl*>(this)->world->getGravity()); }

void KitScene::SetSolverIterations(int iterations)
{
    // At least one pass is kept, as with none the solver would resolve nothing: 0 becomes 1 and
    // 500 becomes 100.
    static_cast<SceneImpl*>(this)->world->getSolverInfo().m_numIterations = std::clamp(iterations, 1, 100);
}

// A caller that holds this lock must use the Locked variants, such as OverlapBoundsLocked and
// SetGlobalPoseLocked. The others lock it again, which on a std::mutex in the same thread is
// undefined and usually hangs.
std::mutex& KitScene::GetQueryLock() { return static_cast<SceneImpl*>(this)->queryLock; }

// The library's own group and mask bits stay at their broad defaults. With the overlap filter
// installed, the pair cache asks that filter instead of comparing them.
void SceneImpl::AddObject(btCollisionObject* object) { world->addCollisionObject(object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter); }

void SceneImpl::ForgetPairsOf(btCollisionObject* object)
{
    if (object->getBroadphaseHandle() != nullptr)
        world->getPairCache()->cleanProxyFromPairs(object->getBroadphaseHandle(), dispatcher);
}

void SceneImpl::RemoveObject(btCollisionObject* object) { world->removeCollisionObject(object); }

void SceneImpl::PlaceStaticObject(btCollisionObject* object, const btTransform& transform)
{
    // A moved static object enters the broadphase afresh: updating it in
    // place would fatten its bounds by the move, as for a moving body, and
    // every later query would test it needlessly.
    RemoveObject(object);
    // The transform is set between removal and adding because the library computes the new bounds
    // from the transform the object has when it is added.
    object->setWorldTransform(transform);
    AddObject(object);
}

// The library sorts a body into its lists and hands it gravity by the state it has at this moment.
// That is why RebuildCollision and the body flag functions take a body out before they change its
// mass or kind.
void SceneImpl::AddBody(ActorImpl& actor) { world->addRigidBody(actor.body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter); }

void SceneImpl::RemoveBody(ActorImpl& actor) { world->removeRigidBody(actor.body); }

void KitScene::SetGroupCollisionFlag(int group0, int group1, bool collide)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    // Indices outside 0..31 are ignored, as the matrix has 32 rows of 32 bits each.
    if (group0 < 0 || group0 > 31 || group1 < 0 || group1 > 31)
        return;
    const bool before = (s->groupMatrix[group0] & (1u << group1)) != 0;
    if (collide)
    {
        // Both halves are written to keep the matrix symmetric: groups 3 and 5 set bit 5 in row 3
        // and bit 3 in row 5. With equal groups the same bit is written twice, which does no harm.
        s->groupMatrix[group0] |= 1u << group1;
        s->groupMatrix[group1] |= 1u << group0;
    }
    else
    {
        s->groupMatrix[group0] &= ~(1u << group1);
        s->groupMatrix[group1] &= ~(1u << group0);
    }
    if (before && !collide)
    {
        // Pairs that may no longer meet leave the pair cache now.
        std::lock_guard<std::mutex> lock(s->queryLock);
        btCollisionObjectArray& objects = s->world->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
        {
            const int g = s->GroupOf(objects[i]);
            if (g == group0 || g == group1)
                s->ForgetPairsOf(objects[i]);
        }
    }
}

bool KitScene::GetGroupCollisionFlag(int group0, int group1) const
{
    const SceneImpl* s = static_cast<const SceneImpl*>(this);
    if (group0 < 0 || group0 > 31 || group1 < 0 || group1 > 31)
        return false;
    return (s->groupMatrix[group0] & (1u << group1)) != 0;
}

uint32_t KitScene::GetGroupCollisionMask(int group) const
{
    return group < 0 || group > 31 ? 0u : static_cast<const SceneImpl*>(this)->groupMatrix[group];
}

void KitScene::SetActorGroupPairFlags(int group0, int group1, uint32_t flags)
{
    if (group0 < 0 || group0 > 2 || group1 < 0 || group1 > 2)
        return;
    SceneImpl* s = static_cast<SceneImpl*>(this);
    // Stored both ways, so CollectReports may index with the two report groups in either order.
    // Groups run from 0 to 2, the range SetContactReportGroup clamps to.
    s->pairFlags[group0][group1] = flags;
    s->pairFlags[group1][group0] = flags;
}

uint32_t KitScene::GetActorGroupPairFlags(int group0, int group1) const
{
    if (group0 < 0 || group0 > 2 || group1 < 0 || group1 > 2)
        return 0;
    return static_cast<const SceneImpl*>(this)->pairFlags[group0][group1];
}

// ---------------------------------------------------------------------------
// Materials

bool KitScene::IsValidMaterialDesc(const KitMaterialDesc& d)
{
    // The finite tests matter beside the ranges, since infinity would pass a test for zero or
    // more. dynamicFrictionV may be negative here; its readers in this file hold it at zero or
    // above.
    return IsFiniteFloat(d.dynamicFriction) && IsFiniteFloat(d.staticFriction) && IsFiniteFloat(d.restitution) && d.restitution >= 0.0f &&
        d.restitution <= 1.0f && d.dynamicFriction >= 0.0f && d.staticFriction >= 0.0f && IsFiniteFloat(d.dynamicFrictionV) &&
        IsFiniteFloat(d.staticFrictionV) && IsFiniteVector(d.anisotropyDirection) && d.frictionCombine >= 0 && d.frictionCombine <= 3 &&
        d.restitutionCombine >= 0 && d.restitutionCombine <= 3;
}

int KitScene::CreateMaterial(const KitMaterialDesc& desc)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    if (!IsValidMaterialDesc(desc))
        return -1;
    // Released slots are filled before the vector grows, starting at 1 because 0 is the default. A
    // shape that still names a released index uses the default until the slot is taken again, and
    // from then on the new material.
    for (size_t i = 1; i < s->materials.size(); ++i)
        if (!s->materialUsed[i])
        {
            s->materials[i] = desc;
            s->materialUsed[i] = true;
            return int(i);
        }
    // The largest index ever handed out is 65534. A full table and an invalid description both
    // return -1, which callers must not store as a material.
    if (s->materials.size() >= 65535)
        return -1;
    s->materials.push_back(desc);
    s->materialUsed.push_back(true);
    return int(s->materials.size() - 1);
}

bool KitScene::SetMaterial(int index, const KitMaterialDesc& desc)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    if (index < 0 || size_t(index) >= s->materials.size() || !s->materialUsed[size_t(index)] || !IsValidMaterialDesc(desc))
        return false;
    s->materials[size_t(index)] = desc;
    return true;
}

bool KitScene::GetMaterial(int index, KitMaterialDesc& desc) const
{
    const SceneImpl* s = static_cast<const SceneImpl*>(this);
    if (index < 0 || size_t(index) >= s->materials.size() || !s->materialUsed[size_t(index)])
        return false;
    desc = s->materials[size_t(index)];
    return true;
}

void KitScene::ReleaseMaterial(int index)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    // Only the mark is cleared, so the indices of other materials stay valid and shapes that name
    // this one fall back to slot 0. Index 0 is refused because that fallback depends on it.
    if (index > 0 && size_t(index) < s->materials.size())
        s->materialUsed[size_t(index)] = false;
}

// ---------------------------------------------------------------------------
// Shapes

bool IsValidShapeDesc(const KitShapeDesc& d)
{
    // The group must fit the 32-bit masks. A material index only has to be non-negative: one that
    // does not exist is legal and resolves to the default when it is looked up.
    if (!kit::IsFinitePose(d.localPose) || d.group < 0 || d.group > 31 || d.material < 0)
        return false;
    switch (d.kind)
    {
        case kKitShapeBox:
            return IsFiniteVector(d.halfExtents) && d.halfExtents.x > 0.0f && d.halfExtents.y > 0.0f && d.halfExtents.z > 0.0f;
        case kKitShapeSphere:
            return IsFiniteFloat(d.radius) && d.radius > 0.0f;
        case kKitShapeCapsule:
            // A height of 0 is allowed and leaves a capsule that is just a sphere.
            return IsFiniteFloat(d.radius) && d.radius > 0.0f && IsFiniteFloat(d.height) && d.height >= 0.0f;
        case kKitShapeConvex:
        {
            if (d.convexMesh != nullptr)
                return true;
            // Four points are the fewest that can enclose a volume. This test applies only to raw
            // points; a cooked mesh was accepted above without it.
            if (d.points.size() < 4 || d.points.size() > size_t(kKitMaxConvexVertices))
                return false;
            for (const Vector3f& p : d.points)
                if (!IsFiniteVector(p))
                    return false;
            return true;
        }
        case kKitShapeMesh:
            return d.triangleMesh != nullptr;
        case kKitShapeHeightField:
            return d.heightField != nullptr && IsFiniteFloat(d.rowScale) && d.rowScale > 0.0f && IsFiniteFloat(d.columnScale) &&
                d.columnScale > 0.0f && IsFiniteFloat(d.heightScale) && d.heightScale > 0.0f;
        case kKitShapeWheel:
        {
            const KitWheelDesc& w = d.wheel;
            // TireCurve divides by extremumSlip and by the gap between the two slips. The strict
            // order 0 < extremum < asymptote keeps both divisors above zero.
            auto curveOK = [](const KitTireFunction& c) {
                return IsFiniteFloat(c.extremumSlip) && IsFiniteFloat(c.asymptoteSlip) && c.extremumSlip > 0.0f && c.extremumSlip < c.asymptoteSlip &&
                    c.extremumValue > 0.0f && c.asymptoteValue > 0.0f && c.stiffnessFactor >= 0.0f && IsFiniteFloat(c.extremumValue) &&
                    IsFiniteFloat(c.asymptoteValue) && IsFiniteFloat(c.stiffnessFactor);
            };
            return IsFiniteFloat(w.radius) && w.radius > 0.0f && IsFiniteFloat(w.suspensionTravel) && w.suspensionTravel >= 0.0f &&
                IsFiniteFloat(w.inverseWheelMass) && w.inverseWheelMass > 0.0f && IsFiniteFloat(w.motorTorque) && IsFiniteFloat(w.steerAngle) &&
                IsFiniteFloat(w.brakeTorque) && w.brakeTorque >= 0.0f && IsFiniteFloat(w.spring) && w.spring >= 0.0f && IsFiniteFloat(w.damper) &&
                w.damper >= 0.0f && curveOK(w.longitudinal) && curveOK(w.lateral);
        }
    }
    return false;
}

btCollisionShape* kit::CreateCollisionShape(const KitShapeDesc& d)
{
    switch (d.kind)
    {
        case kKitShapeBox:
        {
            btBoxShape* box = NewKit<btBoxShape>(ToBt(d.halfExtents));
            // The library rounds a box's edges by its margin; a small one keeps
            // edges where they are (a step's height is its edge's height).
            const float smallest = std::min(d.halfExtents.x, std::min(d.halfExtents.y, d.halfExtents.z));
            // A thin box gets less than the usual margin, so that the margin cannot eat up the
            // box: with a smallest half extent of 0.001 it is 0.0005 and not 0.002.
            box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
            return box;
        }
        case kKitShapeSphere: return NewKit<btSphereShape>(d.radius);
        case kKitShapeCapsule: return NewKit<btCapsuleShape>(d.radius, d.height);
        case kKitShapeConvex:
        {
            btConvexHullShape* hull = NewKit<btConvexHullShape>();
            // Takes the vertices by reference from the cooked mesh if there is one, otherwise from
            // the description. The hull copies each point, so the source need not outlive this
            // loop for the hull's sake.
            const std::vector<Vector3f>& points = d.convexMesh != nullptr ? static_cast<ConvexMeshImpl*>(d.convexMesh)->vertices : d.points;
            for (const Vector3f& p : points)
                hull->addPoint(ToBt(p), false);
            // Points are added without updating the bounds each time. The single update comes
            // after the margin is set, since the cached bounds include it.
            hull->setMargin(kHullMargin);
            hull->recalcLocalAabb();
            if (d.convexMesh != nullptr)
                RetainMesh(d.convexMesh);
            return hull;
        }
        // The returned shape belongs to the mesh, not to the caller. Each call takes one
        // reference, which DestroyCollisionShape gives back without deleting the shape.
        case kKitShapeMesh:
            // The mesh's own tree serves every shape over it.
            RetainMesh(d.triangleMesh);
            if ((d.meshFlags & kKitMeshSmoothSphereCollisions) != 0)
                PrepareSmoothEdges(d.triangleMesh);
            return static_cast<TriangleMeshImpl*>(d.triangleMesh)->shape;
        case kKitShapeHeightField: return CreateHeightFieldShape(d);
        // A wheel has no collision geometry; ApplyWheelForces casts a ray for it instead. Code
        // that handles shapes in general must therefore accept a null collision shape.
        case kKitShapeWheel: return nullptr;
    }
    return nullptr;
}

// The description must name the same kind and the same mesh the shape was made with, as it alone
// decides how the shape is let go: a shared mesh loses a reference, a height field has its own
// path, and the rest are destroyed here.
void kit::DestroyCollisionShape(btCollisionShape* shape, const KitShapeDesc& d)
{
    if (shape == nullptr)
        return;
    if (d.kind == kKitShapeMesh)
    {
        KitTriangleMesh::Release(d.triangleMesh);
        return;
    }
    if (d.kind == kKitShapeHeightField)
    {
        DestroyHeightFieldShape(shape);
        return;
    }
    // The destructor is virtual, so one call through the base type serves boxes, spheres, capsules
    // and hulls. The hull's mesh reference goes back last, after the shape is gone.
    shape->~btCollisionShape();
    FreeWithLabel(shape, kMemPhysics);
    if (d.kind == kKitShapeConvex && d.convexMesh != nullptr)
        KitConvexMesh::Release(d.convexMesh);
}

KitShapeDesc kit::StoredShapeDesc(const KitShapeDesc& d)
{
    KitShapeDesc stored = d;
    // The cooked vertices are copied into the description so that ShapeVolume can work from the
    // points whichever way the hull was given.
    if (d.kind == kKitShapeConvex && d.convexMesh != nullptr)
        stored.points = static_cast<ConvexMeshImpl*>(d.convexMesh)->vertices;
    // Pointers that do not fit the kind are dropped. No reference is taken for them, so keeping
    // them would leave pointers to meshes that may be released at any time.
    if (d.kind != kKitShapeConvex)
        stored.convexMesh = nullptr;
    if (d.kind != kKitShapeMesh)
        stored.triangleMesh = nullptr;
    if (d.kind != kKitShapeHeightField)
        stored.heightField = nullptr;
    return stored;
}

// Serves as a weight when UpdateMassFromShapes splits a body's mass, so rough values are enough. A
// capsule is its cylinder plus one sphere: radius 0.5 and height 1 give about 0.785 + 0.524 =
// 1.309. Surfaces have no volume and return 0.
float kit::ShapeVolume(const KitShapeDesc& d)
{
    constexpr float kPi = 3.14159265f;
    switch (d.kind)
    {
        case kKitShapeBox: return 8.0f * d.halfExtents.x * d.halfExtents.y * d.halfExtents.z;
        case kKitShapeSphere: return 4.0f / 3.0f * kPi * d.radius * d.radius * d.radius;
        case kKitShapeCapsule: return kPi * d.radius * d.radius * d.height + 4.0f / 3.0f * kPi * d.radius * d.radius * d.radius;
        case kKitShapeWheel: return 4.0f / 3.0f * kPi * d.wheel.radius * d.wheel.radius * d.wheel.radius;
        case kKitShapeMesh:
        case kKitShapeHeightField: return 0.0f;
        case kKitShapeConvex:
        {
            // A hull counts with its bounding box, not its true volume: points spanning 2 by 3 by
            // 4 weigh 24 even if the hull fills less. At least one point must be present, which
            // validation and StoredShapeDesc ensure. The small floor covers points that all lie in
            // one plane.
            Vector3f mn = d.points[0], mx = d.points[0];
            for (const Vector3f& p : d.points)
            {
                mn = Min(mn, p);
                mx = Max(mx, p);
            }
            const Vector3f e = mx - mn;
            return std::max(e.x * e.y * e.z, 1e-9f);
        }
    }
    return 1.0f;
}

namespace
{
btCollisionObject* MakeShapeObject(ShapeImpl& shape, bool follower)
{
    btCollisionObject* object = NewKit<btCollisionObject>();
    object->setCollisionShape(shape.collision);
    object->setUserPointer(&shape);
    object->setUserIndex(kTagShape);
    // Without the callback flag the library would not call CombineMaterialsCallback for this
    // object. The no-response flag below lets triggers still produce contact points, which
    // CollectReports reads, but no forces.
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (shape.IsTrigger())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (follower)
    {
        // A follower is moved by SyncFollowers and not by the solver, hence kinematic. It must
        // never go to sleep, or Dispatcher::needsCollision could drop its pairs once the other
        // side rests.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        object->setActivationState(DISABLE_DEACTIVATION);
    }
    else
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    object->setCollisionFlags(flags);
    object->setFriction(0.5f);
    return object;
}

KitPose ShapeWorldPose(const ShapeImpl& shape)
{
    const ActorImpl& a = *shape.actor;
    // For a kinematic actor GetGlobalPose answers from the target pose, so its shapes count as
    // moved as soon as a move is requested.
    return (a.dynamic ? a.GetGlobalPose() : a.staticPose) * shape.desc.localPose;
}
} // namespace

// Makes the actor together with its shape. CreateShape refuses static actors, so this one is all
// it will ever hold. Wheels are refused because they have no geometry to place in the world, and
// an invalid description returns null before anything is allocated.
KitActor* KitScene::CreateStaticActor(const KitShapeDesc& desc)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    if (!IsValidShapeDesc(desc) || desc.kind == kKitShapeWheel)
        return nullptr;
    std::lock_guard<std::mutex> lock(s->queryLock);
    ActorImpl* a = NewKit<ActorImpl>();
    a->scene = s;
    // Actors and shapes draw from one counter, so serials follow the order of creation. Report
    // keys are built from them and kept across steps; the key of a released object then finds
    // nothing in the maps, where a reused address could match a newer one.
    a->serial = s->nextSerial++;
    s->actors.push_back(a);
    s->actorBySerial[a->serial] = a;
    ShapeImpl* shape = NewKit<ShapeImpl>();
    shape->actor = a;
    shape->desc = StoredShapeDesc(desc);
    shape->serial = s->nextSerial++;
    shape->collision = CreateCollisionShape(shape->desc);
    shape->object = MakeShapeObject(*shape, false);
    shape->object->setWorldTransform(ToBt(desc.localPose));
    a->shapes.push_back(shape);
    s->shapeBySerial[shape->serial] = shape;
    s->AddObject(shape->object);
    ++s->staticShapeCount;
    return a;
}

// Returns a body without shapes; CreateShape adds them later, and the mass data comes from the
// description until one of the mass functions replaces it. A pose that is not finite gives null,
// while a bad mass is only raised to the minimum.
KitActor* KitScene::CreateDynamicActor(const KitPose& pose, const KitBodyDesc& bodyDesc, void* userData)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    if (!kit::IsFinitePose(pose))
        return nullptr;
    std::lock_guard<std::mutex> lock(s->queryLock);
    ActorImpl* a = NewKit<ActorImpl>();
    a->scene = s;
    a->dynamic = true;
    a->userData = userData;
    a->serial = s->nextSerial++;
    a->massLocal = bodyDesc.massLocalPose;
    a->mass = IsFiniteFloat(bodyDesc.mass) && bodyDesc.mass > kKitMinimumMass ? bodyDesc.mass : kKitMinimumMass;
    a->inertia = bodyDesc.inertia;
    a->flags = bodyDesc.flags;
    a->linearDamping = bodyDesc.linearDamping;
    a->angularDamping = bodyDesc.angularDamping;
    // The library wants a shape on every body, so the empty one stands in until the first solid
    // shape arrives and RebuildCollision switches to the compound.
    a->emptyShape = NewKit<btEmptyShape>();
    a->compound = NewKit<btCompoundShape>(false, 0);
    a->motionState = NewKit<KinematicMotionState>();
    // The inertia given here is only a placeholder. ApplyMassToBody sets the real mass and inertia
    // before the body enters the world.
    btRigidBody::btRigidBodyConstructionInfo info(a->mass, nullptr, a->emptyShape, btVector3(1, 1, 1));
    a->body = NewKit<btRigidBody>(info);
    a->body->setUserPointer(a);
    a->body->setUserIndex(kTagBody);
    a->body->setCollisionFlags(a->body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    const KitParameters& p = g_Parameters;
    a->body->setSleepingThresholds(std::sqrt(std::max(0.0f, p.sleepLinearVelocitySquared)), std::sqrt(std::max(0.0f, p.sleepAngularVelocitySquared)));
    // The library places a body by its centre of mass, the kit by the actor's origin. An actor at
    // (0,5,0) with its centre at (0,-1,0) puts the body at (0,4,0).
    a->body->setWorldTransform(ToBt(pose * a->massLocal));
    a->motionState->target = a->body->getWorldTransform();
    a->body->setDamping(std::clamp(a->linearDamping, 0.0f, 1.0e6f), std::clamp(a->angularDamping, 0.0f, 1.0e6f));
    s->actors.push_back(a);
    s->actorBySerial[a->serial] = a;
    a->ApplyMassToBody();
    // Kind, mass and gravity flags must be settled before AddBody, which acts on them.
    a->ApplyFlags();
    s->AddBody(*a);
    // Both velocities belong to the centre of mass, as SaveBodyDesc reads them, so a saved body
    // comes back with the same motion. SetLinearVelocity would instead read the value as that of
    // the actor's origin.
    a->body->setLinearVelocity(ToBt(bodyDesc.linearVelocity));
    a->body->setAngularVelocity(ToBt(bodyDesc.angularVelocity));
    // Has no effect on a kinematic body: the library does not leave the state that forbids
    // deactivation through this call.
    if (bodyDesc.sleeping)
        a->body->setActivationState(ISLAND_SLEEPING);
    return a;
}

// The actor must belong to this scene, as the final erase relies on finding it in the list. Null
// is ignored. Joints go first because they refer to the body, then shapes, then the body itself.
void KitScene::ReleaseActor(KitActor* actor)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    ActorImpl* a = static_cast<ActorImpl*>(actor);
    if (a == nullptr)
        return;
    // Joints on the actor go with it.
    for (size_t i = s->joints.size(); i-- > 0;)
        if (s->joints[i]->desc.actors[0] == a || s->joints[i]->desc.actors[1] == a)
            ReleaseJoint(s->joints[i]);
    // This runs before the lock is taken because ReleaseShape takes it for each shape.
    while (!a->shapes.empty())
        a->ReleaseShape(a->shapes.back());
    std::lock_guard<std::mutex> lock(s->queryLock);
    if (a->body != nullptr)
    {
        // The body leaves the world before it is deleted, and the shapes it points to are deleted
        // after it.
        s->RemoveBody(*a);
        DeleteKit(a->body);
        DeleteKit(a->compound);
        DeleteKit(a->emptyShape);
        DeleteKit(a->motionState);
    }
    // CollectReports looks up kept keys in this map, so a pair that was touching ends without a
    // record once one of its actors is gone.
    s->actorBySerial.erase(a->serial);
    s->actors.erase(std::find(s->actors.begin(), s->actors.end(), a));
    DeleteKit(a);
}

int KitScene::GetActorCount() const { return int(static_cast<const SceneImpl*>(this)->actors.size()); }
int KitScene::GetStaticShapeCount() const { return static_cast<const SceneImpl*>(this)->staticShapeCount; }
int KitScene::GetJointCount() const { return int(static_cast<const SceneImpl*>(this)->joints.size()); }

// ---------------------------------------------------------------------------
// Actors

bool KitActor::IsDynamic() const { return static_cast<const ActorImpl*>(this)->dynamic; }
void* KitActor::GetUserData() const { return static_cast<const ActorImpl*>(this)->userData; }
void KitActor::SetUserData(void* userData) { static_cast<ActorImpl*>(this)->userData = userData; }
KitScene& KitActor::GetScene() const { return *static_cast<const ActorImpl*>(this)->scene; }
int KitActor::GetShapeCount() const { return int(static_cast<const ActorImpl*>(this)->shapes.size()); }
KitShape* KitActor::GetShape(int index) const
{
    const ActorImpl* a = static_cast<const ActorImpl*>(this);
    return index >= 0 && size_t(index) < a->shapes.size() ? a->shapes[size_t(index)] : nullptr;
}

// A kinematic body counts as being at its target as soon as the target is set, even before a step
// has moved it there. Readers thus see the result of MoveGlobalPose at once.
btTransform ActorImpl::BodyTransform() const
{
    return body->isKinematicObject() ? motionState->target : body->getWorldTransform();
}

// The world pose of each shape is derived afresh from the body, so the body must already stand in
// its new place. Simulate calls this before the step, for detection, and again after it, for
// queries.
void ActorImpl::SyncFollowers()
{
    for (ShapeImpl* shape : shapes)
        if (shape->object != nullptr && dynamic)
            shape->object->setWorldTransform(ToBt(ShapeWorldPose(*shape)));
}

// The first solid shape in creation order decides for the whole body: with solid shapes in groups
// 4 and 7 the body filters as 4. Without solid shapes it is 0. Ray and overlap queries still look
// at each shape's own group.
void ActorImpl::UpdateGroup()
{
    group = 0;
    for (ShapeImpl* shape : shapes)
        if (shape->IsSolid())
        {
            group = shape->desc.group;
            break;
        }
}

// Rebuilds the compound from the current shape list and mass frame, so callers change those first.
// Afterwards children[i] and compound child i are the same shape and childIndex points back, a
// match that contact and ray code depends on. The caller's stored mass is applied again, not
// recomputed.
void ActorImpl::RebuildCollision()
{
    // The children sit in the centre-of-mass frame of the body.
    const KitPose toMass = InversePose(massLocal);
    while (compound->getNumChildShapes() > 0)
        compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
    children.clear();
    for (ShapeImpl* shape : shapes)
    {
        if (!shape->IsSolid())
        {
            shape->childIndex = -1;
            continue;
        }
        shape->childIndex = int(children.size());
        children.push_back(shape);
        compound->addChildShape(ToBt(toMass * shape->desc.localPose), shape->collision);
    }
    compound->recalculateLocalAabb();
    UpdateGroup();
    // TestObject tells a body without solid shapes by this choice: if the body's shape is not the
    // compound, there are no children to test.
    btCollisionShape* wanted = children.empty() ? static_cast<btCollisionShape*>(emptyShape) : compound;
    const bool inWorld = body->getBroadphaseHandle() != nullptr;
    // The body is out of the world while its shape changes, because cached pairs hold contact data
    // built for the old children. A body that was not in the world is not added either.
    if (inWorld)
        scene->RemoveBody(*this);
    body->setCollisionShape(wanted);
    ApplyMassToBody();
    if (inWorld)
        scene->AddBody(*this);
    // The sweep's size comes from the children, so it is worked out again for the new set.
    SetContinuousCollision(ccd);
}

// Mass 0 means immovable to the library. The actor keeps its real mass and inertia, so they return
// when the kinematic flag is cleared. The world-space inertia tensor is derived data and has to be
// refreshed after the change.
void ActorImpl::ApplyMassToBody()
{
    const bool kinematic = (flags & kKitBodyKinematic) != 0;
    if (kinematic)
        body->setMassProps(0.0f, btVector3(0, 0, 0));
    else
        body->setMassProps(mass, ToBt(inertia));
    body->updateInertiaTensor();
}

// Brings the library's body in line with the actor's flags. It can be called repeatedly with the
// same result, and the two flag functions do so around a change of kind.
void ActorImpl::ApplyFlags()
{
    const bool kinematic = (flags & kKitBodyKinematic) != 0;
    int cf = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic)
        cf |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(cf);
    // A kinematic body must stay awake for its moves to be noticed. To leave that state the forced
    // call is needed, since the plain setter ignores changes from it.
    if (kinematic)
        body->setActivationState(DISABLE_DEACTIVATION);
    else if (body->getActivationState() == DISABLE_DEACTIVATION)
        body->forceActivationState(ACTIVE_TAG);
    // A factor of 0 blocks an axis and 1 leaves it free: freezing only the Y position gives
    // (1,0,1).
    body->setLinearFactor(btVector3((flags & kKitBodyFreezePositionX) ? 0 : 1, (flags & kKitBodyFreezePositionY) ? 0 : 1, (flags & kKitBodyFreezePositionZ) ? 0 : 1));
    body->setAngularFactor(btVector3((flags & kKitBodyFreezeRotationX) ? 0 : 1, (flags & kKitBodyFreezeRotationY) ? 0 : 1, (flags & kKitBodyFreezeRotationZ) ? 0 : 1));
    int bf = body->getFlags();
    // The library flag stops the world from handing gravity to the body later; the zero vector
    // removes what it has already. When the flag is cleared the body takes the world's present
    // gravity.
    if ((flags & kKitBodyDisableGravity) != 0)
    {
        body->setFlags(bf | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        body->setFlags(bf & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(scene->world->getGravity());
    }
    // Comes last because setting the mass also turns the gravity acceleration chosen above into a
    // force for that mass.
    ApplyMassToBody();
}

// The body keeps the mass it has; a caller that wants it derived from the shapes calls
// UpdateMassFromShapes afterwards. Static actors are refused, since their single shape is made
// with them.
KitShape* KitActor::CreateShape(const KitShapeDesc& desc)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    // A height field is ground: it never moves with a body.
    if (!a->dynamic || !IsValidShapeDesc(desc) || desc.kind == kKitShapeHeightField)
        return nullptr;
    std::lock_guard<std::mutex> lock(a->scene->queryLock);
    ShapeImpl* shape = NewKit<ShapeImpl>();
    shape->actor = a;
    shape->desc = StoredShapeDesc(desc);
    shape->serial = a->scene->nextSerial++;
    shape->collision = CreateCollisionShape(shape->desc);
    // The shape must be in the list before RebuildCollision runs, as that function walks the list.
    a->shapes.push_back(shape);
    a->scene->shapeBySerial[shape->serial] = shape;
    // Triggers live in the world as followers of their own, while solid shapes become children of
    // the body's compound. A wheel has no collision shape and so gets no object here.
    if (shape->IsTrigger() && shape->collision != nullptr)
    {
        shape->object = MakeShapeObject(*shape, true);
        shape->object->setWorldTransform(ToBt(ShapeWorldPose(*shape)));
        a->scene->AddObject(shape->object);
    }
    if (shape->IsSolid())
        a->RebuildCollision();
    return shape;
}

// A shape that is not on this actor, null included, is not found in the list and nothing happens.
void KitActor::ReleaseShape(KitShape* kitShape)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    ShapeImpl* shape = static_cast<ShapeImpl*>(kitShape);
    auto it = std::find(a->shapes.begin(), a->shapes.end(), shape);
    if (it == a->shapes.end())
        return;
    std::lock_guard<std::mutex> lock(a->scene->queryLock);
    SceneImpl* s = a->scene;
    // Taken off the list first, so that the rebuild below leaves it out.
    a->shapes.erase(it);
    if (shape->object != nullptr)
    {
        s->RemoveObject(shape->object);
        DeleteKit(shape->object);
        if (!a->dynamic)
            --s->staticShapeCount;
    }
    const bool solid = a->dynamic && shape->IsSolid();
    if (solid)
        a->RebuildCollision();
    else if (a->dynamic)
        a->UpdateGroup();
    // By now neither the world nor the body's compound refers to the geometry, so it can go. Its
    // description is still needed to choose the way, hence the shape itself is deleted last.
    DestroyCollisionShape(shape->collision, shape->desc);
    s->shapeBySerial.erase(shape->serial);
    DeleteKit(shape);
}

KitPose KitActor::GetGlobalPose() const
{
    const ActorImpl* a = static_cast<const ActorImpl*>(this);
    if (!a->dynamic)
        return a->staticPose;
    // Undoes the shift to the centre of mass: a body at (0,4,0) with its centre at (0,-1,0) gives
    // an actor at (0,5,0).
    return FromBt(a->BodyTransform()) * InversePose(a->massLocal);
}

void KitActor::SetGlobalPose(const KitPose& pose)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!kit::IsFinitePose(pose))
        return;
    // A move is a write that batched queries on worker threads must not see
    // half done: both kinds of actor move under the query lock.
    std::lock_guard<std::mutex> lock(a->scene->queryLock);
    a->SetGlobalPoseLocked(pose);
}

// The caller must hold the query lock. The move is a teleport: velocities stay as they are, and a
// sleeping body is not woken.
void ActorImpl::SetGlobalPoseLocked(const KitPose& pose)
{
    if (!kit::IsFinitePose(pose))
        return;
    if (!dynamic)
    {
        staticPose = pose;
        for (ShapeImpl* shape : shapes)
            scene->PlaceStaticObject(shape->object, ToBt(pose * shape->desc.localPose));
        return;
    }
    const btTransform t = ToBt(pose * massLocal);
    // All three copies of the pose change together. An old interpolation pose would still show the
    // body where it was, and an old target would be read as the pose of a kinematic body.
    body->setWorldTransform(t);
    body->setInterpolationWorldTransform(t);
    motionState->target = t;
    // Refreshes the bounds now, so a ray cast before the next step finds the body in its new
    // place.
    if (body->getBroadphaseHandle() != nullptr)
        scene->world->updateSingleAabb(body);
    SyncFollowers();
}

void KitActor::SetGlobalPosition(const Vector3f& position)
{
    KitPose p = GetGlobalPose();
    p.position = position;
    SetGlobalPose(p);
}

void KitActor::SetGlobalOrientation(const Quaternionf& rotation)
{
    KitPose p = GetGlobalPose();
    p.rotation = rotation;
    SetGlobalPose(p);
}

void KitActor::MoveGlobalPose(const KitPose& pose)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic || !kit::IsFinitePose(pose))
        return;
    // Only a kinematic body has a target to move to; a simulated one is teleported. SetGlobalPose
    // takes the lock itself, so this branch must come before the lock below.
    if (!a->body->isKinematicObject())
    {
        SetGlobalPose(pose);
        return;
    }
    // Batched queries read a kinematic body's pose from its target.
    std::lock_guard<std::mutex> lock(a->scene->queryLock);
    a->motionState->target = ToBt(pose * a->massLocal);
}

void KitActor::MoveGlobalPosition(const Vector3f& position)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    // Starts from the target, so for a kinematic body a call to move the position followed by one
    // to move the orientation keeps both changes.
    KitPose p = a->dynamic ? FromBt(a->motionState->target) * InversePose(a->massLocal) : a->staticPose;
    p.position = position;
    MoveGlobalPose(p);
}

void KitActor::MoveGlobalOrientation(const Quaternionf& rotation)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    KitPose p = a->dynamic ? FromBt(a->motionState->target) * InversePose(a->massLocal) : a->staticPose;
    p.rotation = rotation;
    MoveGlobalPose(p);
}

Vector3f KitActor::GetLinearVelocity() const
{
    const ActorImpl* a = static_cast<const ActorImpl*>(this);
    if (!a->dynamic)
        return Vector3f();
    // Of the actor origin, not of the centre of mass.
    const btVector3 origin = ToBt(GetGlobalPose().position);
    // The origin's velocity is that of the centre plus w x r. With the centre at rest, w = (0,0,2)
    // and the origin 1 unit along X from it, the origin moves at (0,2,0).
    return FromBt(a->body->getVelocityInLocalPoint(origin - a->body->getCenterOfMassPosition()));
}

Vector3f KitActor::GetAngularVelocity() const
{
    const ActorImpl* a = static_cast<const ActorImpl*>(this);
    return a->dynamic ? FromBt(a->body->getAngularVelocity()) : Vector3f();
}

void KitActor::SetLinearVelocity(const Vector3f& v)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic || !IsFiniteVector(v))
        return;
    const btVector3 w = a->body->getAngularVelocity();
    // The reverse of GetLinearVelocity, with r now from the origin to the centre. For v = (0,2,0),
    // w = (0,0,2) and r = (-1,0,0) the added term is (0,-2,0) and the centre gets 0. The present
    // spin counts, so a caller that sets both velocities sets the angular one first.
    const btVector3 r = a->body->getCenterOfMassPosition() - ToBt(GetGlobalPose().position);
    a->body->setLinearVelocity(ToBt(v) + w.cross(r));
    // Setting a zero velocity must not wake a sleeping body.
    if (!v.x && !v.y && !v.z)
        return;
    a->body->activate();
}

void KitActor::SetAngularVelocity(const Vector3f& v)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic || !IsFiniteVector(v))
        return;
    a->body->setAngularVelocity(ToBt(v));
    if (v.x || v.y || v.z)
        a->body->activate();
}

float KitActor::GetLinearDamping() const { return static_cast<const ActorImpl*>(this)->linearDamping; }
float KitActor::GetAngularDamping() const { return static_cast<const ActorImpl*>(this)->angularDamping; }

// The kit's damping is a rate per second; the library's a fraction lost per
// second, so rates above 1 are held there.
void KitActor::SetLinearDamping(float d)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic || !IsFiniteFloat(d))
        return;
    a->linearDamping = std::max(0.0f, d);
    // The stored rate keeps its full value: after setting 3 the getter returns 3 while the library
    // works with 1. Both values are passed because the library sets them as a pair.
    a->body->setDamping(std::min(a->linearDamping, 1.0f), std::min(a->angularDamping, 1.0f));
}

void KitActor::SetAngularDamping(float d)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic || !IsFiniteFloat(d))
        return;
    a->angularDamping = std::max(0.0f, d);
    a->body->setDamping(std::min(a->linearDamping, 1.0f), std::min(a->angularDamping, 1.0f));
}

uint32_t KitActor::GetBodyFlags() const { return static_cast<const ActorImpl*>(this)->flags; }

void KitActor::RaiseBodyFlags(uint32_t flags)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic)
        return;
    const bool wasKinematic = (a->flags & kKitBodyKinematic) != 0;
    a->flags |= flags;
    const bool inWorld = a->body->getBroadphaseHandle() != nullptr;
    const bool kindChanged = wasKinematic != ((a->flags & kKitBodyKinematic) != 0);
    if (kindChanged && inWorld)
        a->scene->RemoveBody(*a);
    // The target may be from long ago, and readers switch to it as soon as the body is kinematic.
    // Copying the present transform keeps the body from jumping.
    if (kindChanged)
        a->motionState->target = a->body->getWorldTransform();
    a->ApplyFlags();
    if (kindChanged && inWorld)
        a->scene->AddBody(*a);
    // Entering the world lets the library touch the body's gravity and activation state, so the
    // flags are applied once more.
    if (kindChanged)
        a->ApplyFlags();
}

void KitActor::ClearBodyFlags(uint32_t flags)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic)
        return;
    const bool wasKinematic = (a->flags & kKitBodyKinematic) != 0;
    a->flags &= ~flags;
    const bool inWorld = a->body->getBroadphaseHandle() != nullptr;
    const bool kindChanged = wasKinematic != ((a->flags & kKitBodyKinematic) != 0);
    if (kindChanged && inWorld)
    {
        a->scene->RemoveBody(*a);
        // Readers have seen the body at its target while it was kinematic, so it goes on from
        // there as a simulated body. Done while it is out of the world, so adding it computes the
        // bounds at the right place.
        a->body->setWorldTransform(a->motionState->target);
    }
    a->ApplyFlags();
    if (kindChanged && inWorld)
        a->scene->AddBody(*a);
    if (kindChanged)
        a->ApplyFlags();
}

namespace
{
// Returns false only for an unknown mode. A static or kinematic actor or a vector that is not
// finite returns true and changes nothing, so the result does not tell whether a force was
// applied.
bool ApplyForceMode(ActorImpl& a, const btVector3& f, int mode, bool torque, bool wake)
{
    if (mode < kKitForce || mode > kKitAcceleration)
        return false;
    if (!a.dynamic || a.body->isKinematicObject() || !IsFiniteFloat(float(f.x())) || !IsFiniteFloat(float(f.y())) || !IsFiniteFloat(float(f.z())))
        return true;
    btRigidBody& b = *a.body;
    const float dt = a.scene->lastStep > 0.0f ? a.scene->lastStep : 0.02f;
    if (!torque)
    {
        // With mass 2 and f = (0,10,0): a force accelerates at 5 during the next step, an impulse
        // adds a speed of 5 at once, a velocity change adds 10 whatever the mass, and an
        // acceleration is applied as a force of 20 to reach 10.
        switch (mode)
        {
            case kKitForce: b.applyCentralForce(f); break;
            case kKitImpulse:
            case kKitSmoothImpulse: b.applyCentralImpulse(f); break;
            // The velocity is written directly, which would bypass frozen axes, so the factor is
            // multiplied in by hand. The library's force and impulse calls do that themselves.
            case kKitVelocityChange:
            case kKitSmoothVelocityChange: b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor()); break;
            case kKitAcceleration: b.applyCentralForce(f / std::max(b.getInvMass(), btScalar(1e-12))); break;
        }
    }
    else
    {
        const btMatrix3x3& invI = b.getInvInertiaTensorWorld();
        switch (mode)
        {
            case kKitForce: b.applyTorque(f); break;
            case kKitImpulse:
            case kKitSmoothImpulse: b.applyTorqueImpulse(f); break;
            case kKitVelocityChange:
            case kKitSmoothVelocityChange: b.setAngularVelocity(b.getAngularVelocity() + f * b.getAngularFactor()); break;
            case kKitAcceleration:
            {
                // τ = I·α; with a singular inverse tensor there is nothing to turn.
                const btScalar det = invI.determinant();
                if (det != btScalar(0))
                    b.applyTorque(invI.inverse() * f);
                break;
            }
        }
    }
    (void)dt;
    if (wake)
        b.activate(true);
    return true;
}
} // namespace

bool KitActor::AddForce(const Vector3f& force, int mode, bool wake)
{
    return ApplyForceMode(*static_cast<ActorImpl*>(this), ToBt(force), mode, false, wake);
}

bool KitActor::AddLocalForce(const Vector3f& force, int mode, bool wake)
{
    return AddForce(RotateVectorByQuat(GetGlobalPose().rotation, force), mode, wake);
}

bool KitActor::AddTorque(const Vector3f& torque, int mode, bool wake)
{
    return ApplyForceMode(*static_cast<ActorImpl*>(this), ToBt(torque), mode, true, wake);
}

bool KitActor::AddLocalTorque(const Vector3f& torque, int mode, bool wake)
{
    return AddTorque(RotateVectorByQuat(GetGlobalPose().rotation, torque), mode, wake);
}

void KitActor::AddForceAtPosition(const Vector3f& force, const Vector3f& position)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic || a->body->isKinematicObject() || !IsFiniteVector(force) || !IsFiniteVector(position))
        return;
    // The lever arm runs from the centre of mass, so the force also turns the body: (0,10,0)
    // applied 2 units along X from the centre adds a torque of (0,0,20).
    a->body->applyForce(ToBt(force), ToBt(position) - a->body->getCenterOfMassPosition());
    a->body->activate(true);
}

float KitActor::GetMass() const { return static_cast<const ActorImpl*>(this)->mass; }

void KitActor::SetMassSpace(float mass, const Vector3f& centerOfMass, const Vector3f& inertia)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic)
        return;
    // Changing the mass frame alone would shift the actor. With the body at the origin and the
    // centre moved to (0,-1,0), the actor would read as (0,1,0). Putting the saved pose back moves
    // the body to (0,-1,0) instead and the actor stays.
    const KitPose pose = GetGlobalPose();
    a->mass = IsFiniteFloat(mass) && mass > kKitMinimumMass ? mass : kKitMinimumMass;
    // The library reads an inertia of 0 on an axis as one that cannot turn, so values are raised
    // to a small positive floor.
    a->inertia = IsFiniteVector(inertia) ? Max(inertia, Vector3f(1e-9f, 1e-9f, 1e-9f)) : Vector3f(1, 1, 1);
    a->massLocal.position = IsFiniteVector(centerOfMass) ? centerOfMass : Vector3f();
    a->massLocal.rotation = Quaternionf::identity();
    a->RebuildCollision();
    SetGlobalPose(pose);
}

bool KitActor::UpdateMassFromShapes(float totalMass)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic)
        return false;
    const float mass = IsFiniteFloat(totalMass) && totalMass > kKitMinimumMass ? totalMass : kKitMinimumMass;
    // A throwaway compound used only to compute the centre of mass and principal axes. Its
    // children sit in the actor's frame, unlike those of the real compound, which sit in the mass
    // frame.
    btCompoundShape probe(false, 0);
    std::vector<btScalar> masses;
    std::vector<btCollisionShape*> temporary;
    float volume = 0.0f;
    // The floor gives shapes without volume, such as meshes, a tiny share if they count at all. If
    // no shape counts, the sum stays 0 and the body is left as it was.
    for (ShapeImpl* shape : a->shapes)
        if (shape->CountsForMass())
            volume += std::max(ShapeVolume(shape->desc), 1e-12f);
    if (volume <= 0.0f)
        return false;
    for (ShapeImpl* shape : a->shapes)
    {
        if (!shape->CountsForMass())
            continue;
        btCollisionShape* geometry = shape->collision;
        // A wheel has no geometry to take an inertia from, so a ball of its radius stands in for
        // the calculation.
        if (geometry == nullptr)
        {
            geometry = NewKit<btSphereShape>(shape->desc.wheel.radius);
            temporary.push_back(geometry);
        }
        probe.addChildShape(ToBt(shape->desc.localPose), geometry);
        // Shares follow volume: volumes 1 and 3 with a total mass of 8 give 2 and 6. The masses
        // must be in the order of the children in the probe.
        masses.push_back(mass * std::max(ShapeVolume(shape->desc), 1e-12f) / volume);
    }
    btTransform principal;
    btVector3 inertia;
    probe.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    for (btCollisionShape* t : temporary)
        DeleteKit(static_cast<btSphereShape*>(t));
    const KitPose pose = GetGlobalPose();
    a->mass = mass;
    a->massLocal = FromBt(principal);
    a->inertia = Max(FromBt(inertia), Vector3f(1e-9f, 1e-9f, 1e-9f));
    a->RebuildCollision();
    SetGlobalPose(pose);
    return true;
}

Vector3f KitActor::GetCenterOfMassLocal() const { return static_cast<const ActorImpl*>(this)->massLocal.position; }
Vector3f KitActor::GetMassSpaceInertia() const { return static_cast<const ActorImpl*>(this)->inertia; }

bool KitActor::IsSleeping() const
{
    const ActorImpl* a = static_cast<const ActorImpl*>(this);
    return a->dynamic && a->body->getActivationState() == ISLAND_SLEEPING;
}

void KitActor::WakeUp(float wakeCounter)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic)
        return;
    a->body->activate(true);
    // The library counts rest time up to 0.4 s, while the wake counter counts down. A counter of
    // 0.1 starts the timer at 0.3 and leaves 0.1 s; anything from 0.4 up starts it at 0. It must
    // follow activate, which resets the timer.
    a->body->setDeactivationTime(std::max(0.0f, 0.4f - wakeCounter));
}

void KitActor::PutToSleep()
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic || a->body->isKinematicObject())
        return;
    // Velocities are cleared so that the body does not carry on with its old motion when something
    // wakes it.
    a->body->setLinearVelocity(btVector3(0, 0, 0));
    a->body->setAngularVelocity(btVector3(0, 0, 0));
    a->body->setActivationState(ISLAND_SLEEPING);
}

void KitActor::SetContactReportGroup(int group) { static_cast<ActorImpl*>(this)->reportGroup = std::clamp(group, 0, 2); }
int KitActor::GetContactReportGroup() const { return static_cast<const ActorImpl*>(this)->reportGroup; }

// Sizes the sweep from the thinnest solid shape. RebuildCollision calls it again with the stored
// setting whenever the set of shapes changes.
void KitActor::SetContinuousCollision(bool enabled)
{
    ActorImpl* a = static_cast<ActorImpl*>(this);
    if (!a->dynamic)
        return;
    a->ccd = enabled;
    // Here 0 means no shape seen yet. A box of half extents (0.5, 0.1, 0.5) gives a threshold of
    // 0.1 and a sphere of radius 0.05. If continuous collision is off or there are no solid shapes
    // it stays 0, which integrateTransforms takes as no sweep.
    float smallest = 0.0f;
    if (enabled)
    {
        for (ShapeImpl* shape : a->children)
        {
            btVector3 mn, mx;
            shape->collision->getAabb(btTransform::getIdentity(), mn, mx);
            const btVector3 e = (mx - mn) * 0.5f;
            const float s = float(std::min(e.x(), std::min(e.y(), e.z())));
            smallest = smallest == 0.0f ? s : std::min(smallest, s);
        }
    }
    a->body->setCcdMotionThreshold(smallest);
    a->body->setCcdSweptSphereRadius(smallest * 0.5f);
}

// The counterpart of CreateDynamicActor. Mass and damping come from the actor and not from the
// library's body, which has mass 0 while kinematic and may hold a capped damping. For a static
// actor the description is left untouched.
void KitActor::SaveBodyDesc(KitBodyDesc& desc) const
{
    const ActorImpl* a = static_cast<const ActorImpl*>(this);
    if (!a->dynamic)
        return;
    desc.mass = a->mass;
    desc.inertia = a->inertia;
    desc.massLocalPose = a->massLocal;
    desc.linearDamping = a->linearDamping;
    desc.angularDamping = a->angularDamping;
    desc.flags = a->flags;
    desc.linearVelocity = FromBt(a->body->getLinearVelocity());
    desc.angularVelocity = FromBt(a->body->getAngularVelocity());
    desc.sleeping = IsSleeping();
}

// ---------------------------------------------------------------------------
// Shapes

KitShapeKind KitShape::GetKind() const { return static_cast<const ShapeImpl*>(this)->desc.kind; }
KitActor& KitShape::GetActor() const { return *static_cast<const ShapeImpl*>(this)->actor; }
void* KitShape::GetUserData() const { return static_cast<const ShapeImpl*>(this)->desc.userData; }
void KitShape::SetUserData(void* userData) { static_cast<ShapeImpl*>(this)->desc.userData = userData; }
int KitShape::GetGroup() const { return static_cast<const ShapeImpl*>(this)->desc.group; }
uint32_t KitShape::GetFlags() const { return static_cast<const ShapeImpl*>(this)->desc.flags; }
int KitShape::GetMaterial() const { return static_cast<const ShapeImpl*>(this)->desc.material; }
// The index need not exist: lookups fall back to the default material. Only negative values are
// raised to 0.
void KitShape::SetMaterial(int index) { static_cast<ShapeImpl*>(this)->desc.material = std::max(0, index); }
KitPose KitShape::GetLocalPose() const { return static_cast<const ShapeImpl*>(this)->desc.localPose; }
KitPose KitShape::GetGlobalPose() const { return ShapeWorldPose(*static_cast<const ShapeImpl*>(this)); }
Vector3f KitShape::GetBoxHalfExtents() const { return static_cast<const ShapeImpl*>(this)->desc.halfExtents; }
float KitShape::GetRadius() const { return static_cast<const ShapeImpl*>(this)->desc.radius; }
float KitShape::GetHeight() const { return static_cast<const ShapeImpl*>(this)->desc.height; }
KitConvexMesh* KitShape::GetConvexMesh() const { return static_cast<const ShapeImpl*>(this)->desc.convexMesh; }
KitTriangleMesh* KitShape::GetTriangleMesh() const { return static_cast<const ShapeImpl*>(this)->desc.triangleMesh; }
uint32_t KitShape::GetMeshFlags() const { return static_cast<const ShapeImpl*>(this)->desc.meshFlags; }
KitWheelDesc KitShape::GetWheel() const { return static_cast<const ShapeImpl*>(this)->desc.wheel; }

void KitShape::SetGroup(int group)
{
    ShapeImpl* s = static_cast<ShapeImpl*>(this);
    if (group < 0 || group > 31 || group == s->desc.group)
        return;
    std::lock_guard<std::mutex> lock(s->actor->scene->queryLock);
    s->desc.group = group;
    // Pairs are filtered again under the new group.
    if (s->object != nullptr)
        s->actor->scene->ForgetPairsOf(s->object);
    if (s->actor->dynamic)
    {
        s->actor->UpdateGroup();
        s->actor->scene->ForgetPairsOf(s->actor->body);
    }
}

namespace
{
// Replaces the geometry of a shape after a change of its description.
void RebuildShape(ShapeImpl& s)
{
    SceneImpl& scene = *s.actor->scene;
    std::lock_guard<std::mutex> lock(scene.queryLock);
    // The caller has already stored the new sizes in the description. The old geometry is kept
    // until the object and the compound refer to the new one, and is destroyed at the end; the
    // kind is unchanged, so the new description still tells how to destroy it.
    btCollisionShape* old = s.collision;
    s.collision = CreateCollisionShape(s.desc);
    if (s.object != nullptr)
    {
        // Taking the object out and adding it back makes the library compute its bounds from the
        // new geometry.
        scene.RemoveObject(s.object);
        s.object->setCollisionShape(s.collision);
        scene.AddObject(s.object);
    }
    if (s.actor->dynamic && s.IsSolid())
        s.actor->RebuildCollision();
    DestroyCollisionShape(old, s.desc);
}
} // namespace

void KitShape::SetFlags(uint32_t flags)
{
    ShapeImpl* s = static_cast<ShapeImpl*>(this);
    const bool wasTrigger = s->IsTrigger();
    s->desc.flags = flags;
    // Only a change between solid and trigger touches library objects. Other flags, such as the
    // one that hides a shape from rays, are read from the description when they are needed.
    if (wasTrigger == s->IsTrigger())
        return;
    ActorImpl* a = s->actor;
    std::lock_guard<std::mutex> lock(a->scene->queryLock);
    if (!a->dynamic)
    {
        // A static shape has its own object either way, so turning it into a trigger only switches
        // the contact response.
        int cf = s->object->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (s->IsTrigger())
            cf |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        s->object->setCollisionFlags(cf);
        a->scene->ForgetPairsOf(s->object);
        return;
    }
    // On a dynamic actor the two kinds live in different places. A new trigger leaves the compound
    // and gets a follower; a shape that stops being one loses its follower and joins the compound,
    // which the rebuild at the end brings about.
    if (s->object != nullptr)
    {
        a->scene->RemoveObject(s->object);
        DeleteKit(s->object);
        s->object = nullptr;
    }
    if (s->IsTrigger() && s->collision != nullptr)
    {
        s->object = MakeShapeObject(*s, true);
        s->object->setWorldTransform(ToBt(ShapeWorldPose(*s)));
        a->scene->AddObject(s->object);
    }
    a->RebuildCollision();
}

void KitShape::SetLocalPose(const KitPose& pose)
{
    ShapeImpl* s = static_cast<ShapeImpl*>(this);
    if (!kit::IsFinitePose(pose))
        return;
    ActorImpl* a = s->actor;
    // Batched queries on worker threads read the pose under this lock.
    std::lock_guard<std::mutex> lock(a->scene->queryLock);
    s->desc.localPose = pose;
    if (!a->dynamic)
    {
        a->scene->PlaceStaticObject(s->object, ToBt(a->staticPose * pose));
        return;
    }
    if (s->object != nullptr)
        s->object->setWorldTransform(ToBt(ShapeWorldPose(*s)));
    if (s->childIndex >= 0)
    {
        // Moves one child in the mass frame without a full rebuild, so the mass and its centre do
        // not follow the shape. The last argument refreshes the compound's own bounds, from which
        // the body's world bounds are then taken.
        a->compound->updateChildTransform(s->childIndex, ToBt(InversePose(a->massLocal) * pose), true);
        if (a->body->getBroadphaseHandle() != nullptr)
            a->scene->world->updateSingleAabb(a->body);
    }
}

// A static actor is moved as a whole so that its shape lands on the pose: local offset (0,1,0) and
// target (5,1,0) place the actor at (5,0,0). On a dynamic actor only the shape moves: with the
// actor at (5,0,0), a target of (5,3,0) gives a local offset of (0,3,0).
void KitShape::SetGlobalPose(const KitPose& pose)
{
    ShapeImpl* s = static_cast<ShapeImpl*>(this);
    if (!kit::IsFinitePose(pose))
        return;
    if (!s->actor->dynamic)
    {
        s->actor->SetGlobalPose(pose * InversePose(s->desc.localPose));
        return;
    }
    SetLocalPose(InversePose(s->actor->GetGlobalPose()) * pose);
}

void KitShape::GetWorldBounds(Vector3f& min, Vector3f& max) const
{
    const ShapeImpl* s = static_cast<const ShapeImpl*>(this);
    const KitPose pose = ShapeWorldPose(*s);
    // A wheel has no collision shape, so a cube with the wheel's radius around its position stands
    // in, whatever way the wheel is turned.
    if (s->collision == nullptr)
    {
        const float r = s->desc.wheel.radius;
        min = pose.position - Vector3f(r, r, r);
        max = pose.position + Vector3f(r, r, r);
        return;
    }
    btVector3 mn, mx;
    s->collision->getAabb(ToBt(pose), mn, mx);
    min = FromBt(mn);
    max = FromBt(mx);
}

void KitShape::SetBoxHalfExtents(const Vector3f& halfExtents)
{
    ShapeImpl* s = static_cast<ShapeImpl*>(this);
    // The change is tried on a copy, so an invalid size leaves the shape as it was. The setters
    // below work the same way.
    KitShapeDesc d = s->desc;
    d.halfExtents = halfExtents;
    if (s->desc.kind != kKitShapeBox || !IsValidShapeDesc(d))
        return;
    s->desc = d;
    RebuildShape(*s);
}

void KitShape::SetRadius(float radius)
{
    ShapeImpl* s = static_cast<ShapeImpl*>(this);
    KitShapeDesc d = s->desc;
    if (d.kind == kKitShapeWheel)
        d.wheel.radius = radius;
    else
        d.radius = radius;
    if (!IsValidShapeDesc(d))
        return;
    s->desc = d;
    // A wheel's radius is read from the description at each step and there is no geometry to
    // replace.
    if (d.kind != kKitShapeWheel)
        RebuildShape(*s);
}

void KitShape::SetHeight(float height)
{
    ShapeImpl* s = static_cast<ShapeImpl*>(this);
    KitShapeDesc d = s->desc;
    d.height = height;
    if (s->desc.kind != kKitShapeCapsule || !IsValidShapeDesc(d))
        return;
    s->desc = d;
    RebuildShape(*s);
}

void KitShape::SetWheel(const KitWheelDesc& wheel)
{
    ShapeImpl* s = static_cast<ShapeImpl*>(this);
    KitShapeDesc d = s->desc;
    d.wheel = wheel;
    if (s->desc.kind != kKitShapeWheel || !IsValidShapeDesc(d))
        return;
    s->desc = d;
}

// Reports what the last step's suspension ray found. Point and normal mean something only when the
// result is true, since without a hit ApplyWheelForces leaves the old ones in place; the
// suspension position is then the full travel.
bool KitShape::GetWheelContact(Vector3f& point, Vector3f& normal, float& suspensionPosition) const
{
    const ShapeImpl* s = static_cast<const ShapeImpl*>(this);
    point = s->wheelPoint;
    normal = s->wheelNormal;
    suspensionPosition = s->wheelSuspension;
    return s->wheelContact;
}

// ---------------------------------------------------------------------------
// Step and reports

const KitMaterialDesc& SceneImpl::MaterialOrDefault(int index) const
{
    if (index < 0 || size_t(index) >= materials.size() || !materialUsed[size_t(index)])
        return materials[0];
    return materials[size_t(index)];
}

namespace
{
// The library scales friction per axis of an object's own frame, so the
// material's direction (in the shape's frame) is spread over those axes: an
// axis along the direction gets the ratio of the friction along it, an axis
// across it the ratio of the friction across, both relative to the larger.
btVector3 AnisotropicScale(const KitMaterialDesc& m, const btQuaternion& shapeInObject)
{
    const btVector3 unit(1, 1, 1);
    if ((m.flags & kKitMaterialAnisotropic) == 0 || (m.flags & kKitMaterialDisableFriction) != 0)
        return unit;
    const float across = std::max(0.0f, m.dynamicFriction);
    const float along = std::max(0.0f, m.dynamicFrictionV);
    const float top = std::max(across, along);
    btVector3 d = quatRotate(shapeInObject, ToBt(m.anisotropyDirection));
    // With no friction in either direction the ratios would divide by zero, and a direction that
    // is nearly zero cannot be normalised. In both cases all axes stay equal.
    if (!(top > 0.0f) || !IsFiniteFloat(top) || !(d.length2() > 1e-12f))
        return unit;
    d.normalize();
    const float sAcross = across / top;
    const float sAlong = along / top;
    // With 0.6 across, 0.3 along and the direction on X, the scale is (0.5, 1, 1).
    // CombineKitMaterials feeds in the larger value, 0.6, so X ends at 0.3. A direction halfway
    // between X and Z gives (0.75, 1, 0.75).
    return btVector3(sAcross + (sAlong - sAcross) * d.x() * d.x(), sAcross + (sAlong - sAcross) * d.y() * d.y(),
        sAcross + (sAlong - sAcross) * d.z() * d.z());
}
} // namespace

void SceneImpl::ApplyAnisotropicFriction()
{
    bool any = false;
    for (size_t i = 0; i < materials.size() && !any; ++i)
        any = materialUsed[i] && (materials[i].flags & kKitMaterialAnisotropic) != 0;
    // The pass over all actors is skipped while no anisotropic material is in use. After the last
    // one goes, the remembered mark allows one more pass, which sets the scales back to 1.
    if (!any && !anisotropyApplied)
        return;
    anisotropyApplied = any;
    for (ActorImpl* a : actors)
    {
        if (a->dynamic)
        {
            if (a->body == nullptr)
                continue;
            // The body is one object: its first solid shape with an
            // anisotropic material decides.
            btVector3 scale(1, 1, 1);
            const KitPose toMass = InversePose(a->massLocal);
            for (ShapeImpl* shape : a->children)
            {
                const KitMaterialDesc& m = MaterialOrDefault(shape->desc.material);
                if ((m.flags & kKitMaterialAnisotropic) == 0)
                    continue;
                // The direction is given in the shape's frame but the body's axes are those of its
                // mass frame, so the rotation between the two is passed along.
                scale = AnisotropicScale(m, ToBt((toMass * shape->desc.localPose).rotation));
                break;
            }
            a->body->setAnisotropicFriction(scale);
            continue;
        }
        for (ShapeImpl* shape : a->shapes)
            if (shape->object != nullptr && shape->IsSolid())
                shape->object->setAnisotropicFriction(AnisotropicScale(MaterialOrDefault(shape->desc.material), btQuaternion::getIdentity()));
    }
}

void KitScene::Simulate(float dt)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    std::lock_guard<std::mutex> lock(s->queryLock);
    // Reports stay readable until the next call. They are cleared first, before the joints that
    // broke in the last step are deleted.
    s->ClearReports();
    for (JointImpl* j : s->brokenJoints)
        DeleteKit(j);
    s->brokenJoints.clear();
    // Zero, negative or non-finite time becomes 0. The call then moves nothing but still detects
    // contacts and collects reports.
    const float step = IsFiniteFloat(dt) && dt > 0.0f ? dt : 0.0f;
    s->world->getSolverInfo().m_restitutionVelocityThreshold = -g_Parameters.bounceThreshold;
    // Followers must stand where their bodies are before detection runs, or triggers would be
    // tested at an old pose.
    for (ActorImpl* a : s->actors)
        if (a->dynamic)
            a->SyncFollowers();
    if (step > 0.0f)
    {
        s->lastStep = step;
        // Joint and wheel forces are added before the step because the library gathers them, uses
        // them once and clears them when the step ends.
        s->ApplyOwnJointForces(step);
        s->ApplyWheelForces(step);
        s->ApplyAnisotropicFriction();
        // With 0 substeps the library takes one step of exactly this length, without splitting it
        // or interpolating poses. A long frame is therefore one long step.
        s->world->stepSimulation(step, 0, step);
        for (ActorImpl* a : s->actors)
            if (a->dynamic)
            {
                ClampAngularSpeed(*a->body, g_Parameters.maxAngularVelocity);
                a->SyncFollowers();
            }
        s->CheckJointBreaks(step);
        s->ProjectJoints();
    }
    else
    {
        s->world->performDiscreteCollisionDetection();
    }
    s->CollectReports();
}

void KitScene::ClearReports()
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    s->contactReports.clear();
    s->triggerReports.clear();
    s->brokenReports.clear();
}

const std::vector<KitContactReport>& KitScene::GetContactReports() const { return static_cast<const SceneImpl*>(this)->contactReports; }
const std::vector<KitTriggerReport>& KitScene::GetTriggerReports() const { return static_cast<const SceneImpl*>(this)->triggerReports; }
const std::vector<KitBrokenJointReport>& KitScene::GetBrokenJointReports() const { return static_cast<const SceneImpl*>(this)->brokenReports; }

void SceneImpl::CollectReports()
{
    // Touching pairs of this step, keyed by creation serials so that the
    // records come in the same order in every run.
    struct PendingContact
    {
        std::vector<KitContactPoint> points;
    };
    std::map<ContactKey, PendingContact> contacts;
    std::set<ContactKey> triggers;
    // The library keeps contact points for shapes that are near but apart. A negative distance is
    // penetration; with a skin of 0.01 a gap of 0.005 counts as touching and one of 0.02 does not.
    const float skin = std::max(g_Parameters.skinWidth, 0.0f);
    const int manifolds = dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            if (pt.getDistance() > skin)
                continue;
            ShapeImpl* s0 = ShapeOfObject(o0, pt.m_index0);
            ShapeImpl* s1 = ShapeOfObject(o1, pt.m_index1);
            if (s0 == nullptr || s1 == nullptr || s0->actor == s1->actor)
                continue;
            if (s0->IsTrigger() || s1->IsTrigger())
            {
                if (s0->IsTrigger() && s1->IsTrigger())
                    continue;
                ShapeImpl* trigger = s0->IsTrigger() ? s0 : s1;
                ShapeImpl* other = s0->IsTrigger() ? s1 : s0;
                // The trigger's serial always comes first, so the lookup below knows which shape's
                // flags to ask. The set merges the several points of one pair into one entry.
                triggers.insert(ContactKey{trigger->serial, other->serial});
                continue;
            }
            ActorImpl* a0 = s0->actor;
            ActorImpl* a1 = s1->actor;
            if (pairFlags[a0->reportGroup][a1->reportGroup] == 0)
                continue;
            // Order by serial, not by the library's choice of first object. For actors 12 and 7
            // the key is (7,12), the shapes trade places and the normal is negated, so it still
            // points from the record's second actor to its first.
            const bool swap = a1->serial < a0->serial;
            KitContactPoint point;
            point.shape0 = swap ? s1 : s0;
            point.shape1 = swap ? s0 : s1;
            point.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // The library's normal points from object 1 to object 0.
            const Vector3f n = FromBt(pt.m_normalWorldOnB);
            point.normal = swap ? -n : n;
            const ContactKey key{std::min(a0->serial, a1->serial), std::max(a0->serial, a1->serial)};
            contacts[key].points.push_back(point);
        }
    }

    // Contacts: enter / stay / exit by comparing with the last step.
    std::set<ContactKey> touching;
    for (auto& [key, pending] : contacts)
        touching.insert(key);
    // The union holds pairs that touch now or touched before; those only in the old set have just
    // parted. Both sets are ordered by key, which fixes the order of the records.
    std::set<ContactKey> all = touching;
    all.insert(touchingActors.begin(), touchingActors.end());
    for (const ContactKey& key : all)
    {
        auto a0 = actorBySerial.find(key.first);
        auto a1 = actorBySerial.find(key.second);
        // An actor released since the last step cannot be named in a record, so its pair is
        // dropped without an end event.
        if (a0 == actorBySerial.end() || a1 == actorBySerial.end())
            continue;
        const bool now = touching.count(key) != 0;
        const bool before = touchingActors.count(key) != 0;
        uint32_t events = now ? (before ? kKitContactTouch : (kKitContactStart | kKitContactTouch)) : kKitContactEnd;
        // A new contact carries both the start and the touch bit, so a pair that listens only for
        // touch gets its first step as well. If no wanted bit remains, no record is made.
        events &= pairFlags[a0->second->reportGroup][a1->second->reportGroup];
        if (events == 0)
            continue;
        KitContactReport report;
        report.actor0 = a0->second;
        report.actor1 = a1->second;
        report.events = events;
        if (now)
            report.points = std::move(contacts[key].points);
        contactReports.push_back(std::move(report));
    }
    // Replaced even where no record was made, so a pair whose start was filtered out is not taken
    // for new in the next step.
    touchingActors = std::move(touching);

    std::set<ContactKey> allTriggers = triggers;
    allTriggers.insert(touchingTriggers.begin(), touchingTriggers.end());
    for (const ContactKey& key : allTriggers)
    {
        auto t = shapeBySerial.find(key.first);
        auto o = shapeBySerial.find(key.second);
        if (t == shapeBySerial.end() || o == shapeBySerial.end())
            continue;
        const bool now = triggers.count(key) != 0;
        const bool before = touchingTriggers.count(key) != 0;
        const int status = now ? (before ? kKitTriggerStay : kKitTriggerEnter) : kKitTriggerLeave;
        // Only the trigger's own flags choose which of enter, stay and leave are recorded; the
        // other shape has no say.
        const uint32_t wanted = status == kKitTriggerEnter ? kKitTriggerOnEnter : status == kKitTriggerLeave ? kKitTriggerOnLeave : kKitTriggerOnStay;
        if ((t->second->desc.flags & wanted) == 0)
            continue;
        triggerReports.push_back(KitTriggerReport{t->second, o->second, status});
    }
    touchingTriggers = std::move(triggers);
}

// ---------------------------------------------------------------------------
// Queries

namespace
{
struct QueryFilter
{
    uint32_t groupMask;
    uint32_t flags;
    const ActorImpl* exclude = nullptr;
    // A cast against one named shape sees it even when scene queries do not.
    bool showInvisible = false;

    bool Accepts(const ShapeImpl& shape) const
    {
        if (shape.actor == exclude)
            return false;
        if ((groupMask & (1u << (shape.desc.group & 31))) == 0)
            return false;
        if (!showInvisible && (shape.desc.flags & kKitShapeRaycastInvisible) != 0)
            return false;
        if ((flags & kKitQuerySkipTriggers) != 0 && shape.IsTrigger())
            return false;
        const uint32_t kind = shape.actor->dynamic ? kKitQueryDynamic : kKitQueryStatic;
        return (flags & kind) != 0;
    }

    // A quick test before a body's children are visited. A body's shapes may lie in different
    // groups, so group and trigger tests wait for Accepts, which TestShape runs for each shape.
    bool MayAccept(const btCollisionObject* object) const
    {
        if (object->getUserIndex() == kTagShape)
            return Accepts(*static_cast<const ShapeImpl*>(object->getUserPointer()));
        if (object->getUserIndex() == kTagBody)
            return (flags & kKitQueryDynamic) != 0 && object->getUserPointer() != exclude;
        return false;
    }
};

// Spheres and capsules are solved in closed form (in double precision): the
// library's convex cast stops short of a rounded surface and tilts its normal
// by up to a few degrees, worst on glancing rays. A ray that starts inside
// one of them does not hit it, as the library's cast does for every convex
// shape.
struct Double3
{
    double x = 0.0, y = 0.0, z = 0.0;
};
Double3 operator+(const Double3& a, const Double3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Double3 operator-(const Double3& a, const Double3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Double3 operator*(const Double3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Double3 ToDouble(const btVector3& v) { return {double(v.x()), double(v.y()), double(v.z())}; }
Vector3f ToFloat(const Double3& v) { return Vector3f(float(v.x), float(v.y), float(v.z)); }

// The first entry of the ray o + t d (d of unit length) into the sphere at c
// of radius r, for an origin outside it.
bool EnterSphere(const Double3& o, const Double3& d, const Double3& c, double r, double& t)
{
    // Solves the quadratic for a unit direction and takes the nearer root. From (0,0,-5) along +Z
    // at a unit sphere at the origin: b = -5, q = 24, disc = 1 and t = 4. A negative root means
    // the sphere lies behind.
    const Double3 oc = o - c;
    const double b = Dot(oc, d);
    const double q = Dot(oc, oc) - r * r;
    const double disc = b * b - q;
    if (disc < 0.0)
        return false;
    t = -b - std::sqrt(disc);
    return t >= 0.0;
}

// The ray in the shape's frame: the pose's rotation is orthonormal, so a unit
// direction stays of unit length and distances are the same in both frames.
struct LocalRay
{
    Double3 origin, direction;
};

// Multiplies by the transpose, which is the inverse for an orthonormal basis. b[i] is a row of the
// matrix, so this reads down the columns, where Rotate reads along the rows.
Double3 RotateInverse(const btMatrix3x3& b, const Double3& v)
{
    return {double(b[0].x()) * v.x + double(b[1].x()) * v.y + double(b[2].x()) * v.z,
        double(b[0].y()) * v.x + double(b[1].y()) * v.y + double(b[2].y()) * v.z,
        double(b[0].z()) * v.x + double(b[1].z()) * v.y + double(b[2].z()) * v.z};
}

Double3 Rotate(const btMatrix3x3& b, const Double3& v)
{
    return {double(b[0].x()) * v.x + double(b[0].y()) * v.y + double(b[0].z()) * v.z,
        double(b[1].x()) * v.x + double(b[1].y()) * v.y + double(b[1].z()) * v.z,
        double(b[2].x()) * v.x + double(b[2].y()) * v.y + double(b[2].z()) * v.z};
}

// The size of a sphere or capsule, read from the library's shape, which is
// replaced under the query lock whenever the shape's size changes.
struct RoundedShape
{
    double radius = 0.0;
    double halfHeight = 0.0; // of the cylinder between the caps; 0 for a sphere
};

bool GetRoundedShape(const btCollisionShape* shape, RoundedShape& out)
{
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
    {
        out.radius = static_cast<const btSphereShape*>(shape)->getRadius();
        out.halfHeight = 0.0;
        return true;
    }
    // Only the capsule along Y: the kit makes no other.
    if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE && static_cast<const btCapsuleShape*>(shape)->getUpAxis() == 1)
    {
        out.radius = static_cast<const btCapsuleShape*>(shape)->getRadius();
        out.halfHeight = static_cast<const btCapsuleShape*>(shape)->getHalfHeight();
        return true;
    }
    return false;
}

// Sphere or capsule (axis along its own Y): the distance along the ray to the
// first entry within `length`, and the outward normal there in the shape's
// frame.
bool RayRoundedShape(const RoundedShape& shape, const LocalRay& ray, double length, double& distance, Double3& normal)
{
    const double r = shape.radius;
    const double halfHeight = shape.halfHeight;
    const Double3& o = ray.origin;
    const Double3& d = ray.direction;
    // Inside (or on) the shape: no hit.
    const Double3 nearestOnAxis{0.0, std::clamp(o.y, -halfHeight, halfHeight), 0.0};
    const Double3 fromAxis = o - nearestOnAxis;
    if (Dot(fromAxis, fromAxis) <= r * r)
        return false;

    bool found = false;
    // Starting at the length of the ray makes each test below reject hits beyond its end as well
    // as those behind a nearer one.
    double best = length;
    Double3 bestNormal;
    // The cylinder's side, between the caps.
    const double a = d.x * d.x + d.z * d.z;
    // A ray parallel to the axis has a = 0 and can enter only through a cap. For a sphere there is
    // no side to test.
    if (halfHeight > 0.0 && a > 0.0)
    {
        const double b = o.x * d.x + o.z * d.z;
        const double q = o.x * o.x + o.z * o.z - r * r;
        const double disc = b * b - a * q;
        if (disc >= 0.0)
        {
            const double t = (-b - std::sqrt(disc)) / a;
            const double y = o.y + t * d.y;
            // The formula treats the cylinder as endless, so the height test leaves entries beyond
            // its ends to the caps. For radius 1 and half height 2, a ray from (-5,0.5,0) along +X
            // has a = 1, b = -5, q = 24, enters at t = 4 and gets the normal (-1,0,0).
            if (t >= 0.0 && t <= best && y >= -halfHeight && y <= halfHeight)
            {
                found = true;
                best = t;
                const Double3 p = o + d * t;
                bestNormal = Double3{p.x, 0.0, p.z} * (1.0 / r);
            }
        }
    }
    // The caps (one sphere when there is no cylinder). The first entry into
    // the union is the nearest entry into any of its parts.
    const int caps = halfHeight > 0.0 ? 2 : 1;
    for (int i = 0; i < caps; ++i)
    {
        const Double3 centre{0.0, i == 0 ? halfHeight : -halfHeight, 0.0};
        double t = 0.0;
        if (EnterSphere(o, d, centre, r, t) && t <= best)
        {
            found = true;
            best = t;
            bestNormal = (o + d * t - centre) * (1.0 / r);
        }
    }
    if (!found)
        return false;
    distance = best;
    normal = bestNormal;
    return true;
}

// One ray against the scene, a body or a single shape. The broadphase finds
// the candidate objects; each shape is then tested on its own, so a body's
// child shapes are known without the library's child indices.
struct RayCallback : public btCollisionWorld::RayResultCallback
{
    QueryFilter filter;
    btVector3 from, to;
    // When set, each accepted hit is appended to hits, which must then not be null, and the
    // closest fraction stays at 1, so shapes behind others are found too.
    bool all = false;
    std::vector<KitRaycastHit>* hits = nullptr;
    KitRaycastHit best;
    const btCollisionObject* bestObject = nullptr;
    ShapeImpl* bestShape = nullptr;
    btTransform bestPose;
    // The shape under test, and its pose, while the library's ray test runs.
    ShapeImpl* current = nullptr;
    btTransform currentPose;

    void Report(ShapeImpl* shape, const btCollisionObject* object, const btTransform& pose, btScalar fraction, const KitRaycastHit& hit)
    {
        if (all)
        {
            hits->push_back(hit);
            return;
        }
        // The first hit is taken even at fraction 1, the very end of the ray. After that only a
        // strictly nearer one replaces it, so of two equal hits the first one tested stays.
        if (bestObject != nullptr && fraction >= m_closestHitFraction)
            return;
        // Lowering the fraction shortens the reach of the tests that follow, in TestShape as well
        // as in the library.
        m_closestHitFraction = fraction;
        m_collisionObject = object;
        bestObject = object;
        bestShape = shape;
        bestPose = pose;
        best = hit;
    }

    void TestShape(ShapeImpl* shape, const btCollisionObject* object, const btTransform& pose)
    {
        if (shape == nullptr || shape->collision == nullptr || !filter.Accepts(*shape))
            return;
        const Double3 origin = ToDouble(from);
        const Double3 span = ToDouble(to) - origin;
        const double length = std::sqrt(Dot(span, span));
        if (!(length > 0.0))
            return;
        if (shape->desc.kind == kKitShapeConvex && shape->desc.convexMesh != nullptr)
        {
            TestConvexMesh(shape, object, pose, origin, span, length);
            return;
        }
        RoundedShape rounded;
        if (!GetRoundedShape(shape->collision, rounded))
        {
            // Boxes, meshes, height fields and hulls made from raw points go through the library's
            // test. It reports to addSingleResult, which learns the shape and pose from the two
            // fields set around the call.
            btTransform tf = btTransform::getIdentity(), tt = btTransform::getIdentity();
            tf.setOrigin(from);
            tt.setOrigin(to);
            current = shape;
            currentPose = pose;
            btCollisionWorld::rayTestSingle(tf, tt, const_cast<btCollisionObject*>(object), shape->collision, pose, *this);
            current = nullptr;
            return;
        }
        const Double3 direction = span * (1.0 / length);
        const btMatrix3x3& basis = pose.getBasis();
        LocalRay ray;
        ray.origin = RotateInverse(basis, origin - ToDouble(pose.getOrigin()));
        ray.direction = RotateInverse(basis, direction);
        // The basis is held in the library's scalar type, so a turned direction can be off unit
        // length by rounding, while RayRoundedShape assumes exactly 1.
        const double dl = std::sqrt(Dot(ray.direction, ray.direction));
        ray.direction = ray.direction * (1.0 / dl);
        // There is no need to look past the nearest hit so far: on a ray of 10 with a best
        // fraction of 0.4, only 4 units are searched.
        const double reach = all ? length : std::min(length, double(m_closestHitFraction) * length);
        double distance = 0.0;
        Double3 localNormal;
        if (!RayRoundedShape(rounded, ray, reach, distance, localNormal))
            return;
        Double3 normal = Rotate(basis, localNormal);
        normal = normal * (1.0 / std::sqrt(Dot(normal, normal)));
        KitRaycastHit hit;
        hit.point = ToFloat(origin + direction * distance);
        hit.normal = ToFloat(normal);
        hit.distance = float(distance);
        hit.shape = shape;
        Report(shape, object, pose, btScalar(distance / length), hit);
    }

    // Hulls are cut by their cooked face planes, so hits lie on the faces
    // and normals are the faces' own, without the library's margin.
    void TestConvexMesh(ShapeImpl* shape, const btCollisionObject* object, const btTransform& pose, const Double3& origin, const Double3& span, double length)
    {
        const Double3 direction = span * (1.0 / length);
        const btMatrix3x3& basis = pose.getBasis();
        const Double3 localOrigin = RotateInverse(basis, origin - ToDouble(pose.getOrigin()));
        Double3 localDirection = RotateInverse(basis, direction);
        localDirection = localDirection * (1.0 / std::sqrt(Dot(localDirection, localDirection)));
        const double reach = all ? length : std::min(length, double(m_closestHitFraction) * length);
        float distance = 0.0f;
        Vector3f localNormal;
        if (!RayConvexMesh(*static_cast<const ConvexMeshImpl*>(shape->desc.convexMesh), ToFloat(localOrigin), ToFloat(localDirection), float(reach),
                distance, localNormal))
            return;
        Double3 normal = Rotate(basis, Double3{localNormal.x, localNormal.y, localNormal.z});
        normal = normal * (1.0 / std::sqrt(Dot(normal, normal)));
        KitRaycastHit hit;
        hit.point = ToFloat(origin + direction * double(distance));
        hit.normal = ToFloat(normal);
        hit.distance = distance;
        hit.shape = shape;
        Report(shape, object, pose, btScalar(double(distance) / length), hit);
    }

    void TestObject(const btCollisionObject* object)
    {
        if (!filter.MayAccept(object))
            return;
        if (object->getUserIndex() == kTagShape)
        {
            TestShape(static_cast<ShapeImpl*>(object->getUserPointer()), object, object->getWorldTransform());
            return;
        }
        const ActorImpl* actor = static_cast<const ActorImpl*>(object->getUserPointer());
        // A body without solid shapes carries the empty shape and has nothing to hit.
        if (object->getCollisionShape() != actor->compound)
            return;
        for (int i = 0; i < actor->compound->getNumChildShapes() && size_t(i) < actor->children.size(); ++i)
            TestShape(actor->children[size_t(i)], object, object->getWorldTransform() * actor->compound->getChildTransform(i));
    }

    // Every object of the world whose bounds the ray crosses.
    void Run(btCollisionWorld& world)
    {
        struct Walker : public btBroadphaseRayCallback
        {
            RayCallback* ray = nullptr;
            bool process(const btBroadphaseProxy* proxy) override
            {
                // A hit at the very start of the ray cannot be beaten, so the remaining candidates
                // are skipped. Candidates are not promised in order of distance, so otherwise each
                // one must be tested.
                if (ray->m_closestHitFraction == btScalar(0))
                    return false;
                ray->TestObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
                return true;
            }
        } walker;
        walker.ray = this;
        btVector3 direction = to - from;
        // The ray must not have zero length, or this would divide by zero. PrepareRay makes sure
        // of it, and a wheel's ray is at least its radius long.
        direction.normalize();
        for (int i = 0; i < 3; ++i)
        {
            // An axis the ray does not move along gets a huge inverse in place of a division by
            // zero, the form the library's box test expects. The signs tell that test which side
            // of a box the ray enters first.
            walker.m_rayDirectionInverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
            walker.m_signs[i] = walker.m_rayDirectionInverse[i] < btScalar(0);
        }
        walker.m_lambda_max = direction.dot(to - from);
        world.getBroadphase()->rayTest(from, to, walker);
    }

    // Results of the library's ray test on the shape under test.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        // A result that arrives outside TestShape has no shape to be credited to and is ignored.
        // Otherwise the returned fraction lets the library cut off everything farther away.
        if (current == nullptr)
            return m_closestHitFraction;
        KitRaycastHit hit;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal : currentPose.getBasis() * r.m_hitNormalLocal;
        hit.point = FromBt(from.lerp(to, r.m_hitFraction));
        hit.normal = FromBt(normal.safeNormalize());
        hit.distance = float(r.m_hitFraction * (to - from).length());
        // Mesh shapes name the triangle they were hit on.
        if (r.m_localShapeInfo != nullptr && current->desc.kind == kKitShapeMesh)
            hit.faceID = r.m_localShapeInfo->m_triangleIndex;
        hit.shape = current;
        Report(current, r.m_collisionObject, currentPose, r.m_hitFraction, hit);
        return m_closestHitFraction;
    }
};

// The distance from `origin` beyond which nothing inside [mn, mx] lies.
float RayReach(const Vector3f& origin, const btVector3& mn, const btVector3& mx)
{
    // Bounds that are inverted or not a number hold nothing, so they ask for no extra reach.
    if (!(mn.x() <= mx.x() && mn.y() <= mx.y() && mn.z() <= mx.z()))
        return 0.0f;
    const btVector3 o = ToBt(origin);
    const double dx = std::max(std::fabs(double(mn.x()) - o.x()), std::fabs(double(mx.x()) - o.x()));
    const double dy = std::max(std::fabs(double(mn.y()) - o.y()), std::fabs(double(mx.y()) - o.y()));
    const double dz = std::max(std::fabs(double(mn.z()) - o.z()), std::fabs(double(mx.z()) - o.z()));
    // Uses the farthest corner, plus a little slack. From the origin, a box whose farthest point
    // is 4 units away along X gives 4 * 1.001 + 1 = 5.004.
    const double reach = std::sqrt(dx * dx + dy * dy + dz * dz) * 1.001 + 1.0;
    return std::isfinite(reach) ? float(std::min(reach, double(std::numeric_limits<float>::max()))) : std::numeric_limits<float>::max();
}

bool PrepareRay(const Vector3f& origin, const Vector3f& direction, float distance, float reach, btVector3& from, btVector3& to, float& length)
{
    if (!IsFiniteVector(origin) || !IsFiniteVector(direction) || !(distance > 0.0f))
        return false;
    const float mag = Magnitude(direction);
    if (!(mag > 1e-20f) || !IsFiniteFloat(mag))
        return false;
    // An endless distance is cut to the larger of the kit's limit and the reach, so the end point
    // stays finite and the ray still passes everything the bounds cover.
    length = std::min(distance, std::max(kKitMaxRayDistance, reach));
    from = ToBt(origin);
    to = from + ToBt(direction / mag) * length;
    return true;
}
float SceneReach(SceneImpl& s, const Vector3f& origin)
{
    if (s.broadphase == nullptr)
        return 0.0f;
    btVector3 mn, mx;
    s.broadphase->getBroadphaseAabb(mn, mx);
    return RayReach(origin, mn, mx);
}
} // namespace

bool KitScene::RaycastClosest(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t groupMask, uint32_t queryFlags, KitRaycastHit& hit)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    btVector3 from, to;
    float length = 0.0f;
    if (!PrepareRay(origin, direction, distance, SceneReach(*s, origin), from, to, length))
        return false;
    RayCallback cb;
    cb.filter = QueryFilter{groupMask, queryFlags};
    cb.from = from;
    cb.to = to;
    std::lock_guard<std::mutex> lock(s->queryLock);
    cb.Run(*s->world);
    if (cb.bestObject == nullptr)
        return false;
    if (length > 1000.0f)
    {
        // Far ends lose precision in the hit fraction: measure once more over
        // a ray that just reaches the hit.
        const float near = std::min(length, cb.best.distance * 1.001f + 1.0f);
        // Tests only the shape already found, at the pose it was found at. A hit 5 units along a
        // ray of 100000 has fraction 0.00005; on the short ray of 6.005 it is about 0.83, where
        // rounding costs far less distance.
        RayCallback refine;
        refine.filter = cb.filter;
        refine.from = from;
        refine.to = from + (to - from).normalized() * near;
        refine.TestShape(cb.bestShape, cb.bestObject, cb.bestPose);
        // If rounding makes the shorter ray miss, the first result stands.
        if (refine.bestObject != nullptr)
            cb.best = refine.best;
    }
    hit = cb.best;
    return true;
}

// Appends to the caller's vector without clearing or sorting it, so hits come in the order in
// which the broadphase offers the objects. An invalid ray adds nothing.
void KitScene::RaycastAll(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t groupMask, uint32_t queryFlags, std::vector<KitRaycastHit>& hits)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    btVector3 from, to;
    float length = 0.0f;
    if (!PrepareRay(origin, direction, distance, SceneReach(*s, origin), from, to, length))
        return;
    RayCallback cb;
    cb.filter = QueryFilter{groupMask, queryFlags};
    cb.from = from;
    cb.to = to;
    cb.all = true;
    cb.hits = &hits;
    std::lock_guard<std::mutex> lock(s->queryLock);
    cb.Run(*s->world);
}

void KitScene::OverlapBounds(const Vector3f& min, const Vector3f& max, uint32_t groupMask, uint32_t queryFlags, std::vector<KitShape*>& shapes)
{
    std::lock_guard<std::mutex> lock(static_cast<SceneImpl*>(this)->queryLock);
    OverlapBoundsLocked(min, max, groupMask, queryFlags, shapes);
}

// The caller must hold the query lock. Visits every shape of the scene and compares bounds only,
// so a returned shape may still miss the box with its real surface. Wheels take part through the
// cube GetWorldBounds gives them.
void KitScene::OverlapBoundsLocked(const Vector3f& min, const Vector3f& max, uint32_t groupMask, uint32_t queryFlags, std::vector<KitShape*>& shapes)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    QueryFilter filter{groupMask, queryFlags};
    for (ActorImpl* a : s->actors)
        for (ShapeImpl* shape : a->shapes)
        {
            if (!filter.Accepts(*shape))
                continue;
            Vector3f mn, mx;
            shape->GetWorldBounds(mn, mx);
            // Touching counts: bounds that end at 1 match a box that starts at 1.
            if (mn.x <= max.x && mx.x >= min.x && mn.y <= max.y && mx.y >= min.y && mn.z <= max.z && mx.z >= min.z)
                shapes.push_back(shape);
        }
}

bool KitShape::Raycast(const Vector3f& origin, const Vector3f& direction, float distance, KitRaycastHit& hit) const
{
    const ShapeImpl* s = static_cast<const ShapeImpl*>(this);
    btVector3 from, to;
    float length = 0.0f;
    if (s->collision == nullptr)
        return false;
    Vector3f shapeMin, shapeMax;
    s->GetWorldBounds(shapeMin, shapeMax);
    if (!PrepareRay(origin, direction, distance, RayReach(origin, ToBt(shapeMin), ToBt(shapeMax)), from, to, length))
        return false;
    RayCallback cb;
    cb.filter = QueryFilter{0xFFFFFFFFu, kKitQueryAll};
    cb.from = from;
    cb.to = to;
    // The library's ray test wants a collision object, but shapes inside a body have none of their
    // own. This one lives on the stack, is never added to a world and borrows the shape's geometry
    // and pose.
    btCollisionObject probe;
    probe.setCollisionShape(s->collision);
    probe.setUserPointer(const_cast<ShapeImpl*>(s));
    probe.setUserIndex(kTagShape);
    probe.setWorldTransform(ToBt(ShapeWorldPose(*s)));
    // Flags that hide the shape from scene queries do not hide it here. The
    // shape itself is left untouched: casts may run on several threads.
    cb.filter.showInvisible = true;
    cb.TestShape(const_cast<ShapeImpl*>(s), &probe, probe.getWorldTransform());
    if (cb.bestObject == nullptr)
        return false;
    hit = cb.best;
    return true;
}

// ---------------------------------------------------------------------------
// Wheels: a ray along the suspension, a spring-damper force and tyre forces
// from the two friction curves.

namespace
{
// Rises in a line to the extremum, falls in a line to the asymptote and stays there. With extremum
// (1,2), asymptote (3,1) and factor 10, slips of 0.5, 2 and 5 give 10, 15 and 10. The sign of the
// slip is dropped, so the caller sets the direction of the force.
float TireCurve(const KitTireFunction& c, float slip)
{
    const float s = std::fabs(slip);
    float value;
    if (s < c.extremumSlip)
        value = c.extremumValue * s / c.extremumSlip;
    else if (s < c.asymptoteSlip)
        value = c.extremumValue + (c.asymptoteValue - c.extremumValue) * (s - c.extremumSlip) / (c.asymptoteSlip - c.extremumSlip);
    else
        value = c.asymptoteValue;
    return value * c.stiffnessFactor;
}
} // namespace

void SceneImpl::ApplyWheelForces(float dt)
{
    for (ActorImpl* a : actors)
    {
        if (!a->dynamic || a->body->isKinematicObject())
            continue;
        // Counted first because each wheel's force limits are based on an equal share of the
        // body's mass.
        int wheelCount = 0;
        for (ShapeImpl* shape : a->shapes)
            if (shape->desc.kind == kKitShapeWheel)
                ++wheelCount;
        if (wheelCount == 0)
            continue;
        const KitPose actorPose = a->GetGlobalPose();
        for (ShapeImpl* shape : a->shapes)
        {
            if (shape->desc.kind != kKitShapeWheel)
                continue;
            const KitWheelDesc& w = shape->desc.wheel;
            const KitPose pose = actorPose * shape->desc.localPose;
            const Vector3f up = RotateVectorByQuat(pose.rotation, Vector3f(0, 1, 0));
            const float reach = w.suspensionTravel + w.radius;
            RayCallback cb;
            // The wheel sees what its group collides with, since a row of the matrix has the
            // layout of a group mask. Triggers and the wheel's own actor are left out, or the ray
            // would hit the vehicle itself.
            cb.filter = QueryFilter{groupMatrix[shape->desc.group & 31], kKitQueryAll | kKitQuerySkipTriggers, a};
            cb.from = ToBt(pose.position);
            cb.to = ToBt(pose.position - up * reach);
            // Runs the ray directly, because Simulate already holds the query lock that
            // RaycastClosest would take again.
            cb.Run(*world);
            shape->wheelContact = cb.bestObject != nullptr;
            if (!shape->wheelContact)
            {
                // In the air the suspension hangs at full travel. Clearing the old compression
                // makes the first rate after landing count from zero.
                shape->wheelSuspension = w.suspensionTravel;
                shape->wheelPreviousCompression = 0.0f;
                continue;
            }
            // Travel 0.3 and radius 0.4 give a reach of 0.7. A hit at 0.6 means a compression of
            // 0.1 and a suspension position of 0.2; if the last compression was 0.08 and the step
            // 0.02 s, the rate is 1.
            const float compression = std::max(0.0f, reach - cb.best.distance);
            const float rate = (compression - shape->wheelPreviousCompression) / dt;
            shape->wheelPreviousCompression = compression;
            shape->wheelPoint = cb.best.point;
            shape->wheelNormal = cb.best.normal;
            shape->wheelSuspension = std::max(0.0f, cb.best.distance - w.radius);
            const float rest = w.suspensionTravel * std::clamp(w.targetValue, 0.0f, 1.0f);
            // The damper removes at most the compression speed in one step:
            // a stiff damper stepped explicitly would otherwise pump energy in.
            const float massShare = a->mass / float(wheelCount);
            // For a mass of 1200 on four wheels the share is 300; at rate 1 and a step of 0.02 s
            // the damper is held within 15000 either way.
            const float damping = std::clamp(w.damper * rate, -massShare * std::fabs(rate) / dt, massShare * std::fabs(rate) / dt);
            // The floor at 0 means the ground can push the body up but never pull it down. With
            // spring 20000, compression 0.1 and rest 0.05 the load without damping is 1000.
            const float load = std::max(0.0f, w.spring * (compression - rest) + damping);
            const btVector3 at = ToBt(cb.best.point) - a->body->getCenterOfMassPosition();
            a->body->applyForce(ToBt(up * load), at);

            // Tyre: rolling direction from the steering angle about the
            // suspension axis; forces oppose the slip across and along it.
            const Quaternionf steer = AxisAngleToQuaternion(Vector3f(0, 1, 0), w.steerAngle);
            Vector3f forward = RotateVectorByQuat(pose.rotation * steer, Vector3f(0, 0, 1));
            const Vector3f n = cb.best.normal;
            // The rolling direction is laid into the contact plane, so tyre forces do not lift the
            // body or press it down. If it runs along the normal nothing is left of it, and the Z
            // axis is used.
            forward = NormalizeSafe(forward - n * Dot(forward, n), Vector3f(0, 0, 1));
            const Vector3f side = Cross(n, forward);
            const Vector3f v = FromBt(a->body->getVelocityInLocalPoint(at));
            const float vf = Dot(v, forward);
            const float vs = Dot(v, side);
            // The floor of 0.1 under the forward speed keeps the angle small near standstill:
            // drifting sideways at 0.01 gives about 0.1 radians and not a quarter turn.
            const float slip = std::atan2(vs, std::max(std::fabs(vf), 0.1f));
            // The force that would stop this wheel's share of the sideways motion in one step: 300
            // at 0.1 with a step of 0.02 s gives 1500. More than that would throw the body back
            // the other way.
            const float lateralCap = massShare * std::fabs(vs) / dt;
            const float lateral = std::min(TireCurve(w.lateral, slip), lateralCap);
            Vector3f tyre = side * (vs > 0.0f ? -lateral : lateral);
            float drive = w.radius > 0.0f ? w.motorTorque / w.radius : 0.0f;
            // Near standstill the brake has no motion to oppose. Above that it is held to the
            // force that stops the wheel's share of the mass in one step, so it cannot drive the
            // body backwards.
            if (w.brakeTorque > 0.0f && std::fabs(vf) > 1e-3f)
            {
                const float brake = std::min(w.brakeTorque / std::max(w.radius, 1e-5f), massShare * std::fabs(vf) / dt);
                drive += vf > 0.0f ? -brake : brake;
            }
            // Motor and brake together are limited by the level the longitudinal curve keeps at
            // large slip, which is its asymptote value times its stiffness factor.
            const float longitudinalCap = TireCurve(w.longitudinal, w.longitudinal.asymptoteSlip);
            drive = std::clamp(drive, -longitudinalCap, longitudinalCap);
            tyre += forward * drive;
            a->body->applyForce(ToBt(tyre), at);
            // Also restarts the rest timer, so a body stays awake while one of its wheels touches
            // the ground.
            a->body->activate();
        }
    }
}
