// The character controller: a capsule moved by convex sweeps in three
// passes (up by the step offset, across with sliding, down onto the
// ground), with a kinematic capsule in the scene for everyone else.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include "Platform/PhysicsKit/PhysicsKitInternal.h"
#include "Runtime/Core/MemoryManager.h"

using namespace kit;

namespace
{

// A step exactly the step offset high is climbed: the up pass rises this
// much further.
constexpr float kStepTolerance = 2.0e-3f;
constexpr float kGrazeTolerance = 4.0e-3f;
// A sweep stops up to a millimetre short of what it meets, so a capsule
// resting on the ground floats that much above it, and a move that comes
// down by just what it rose (a level walk) ends without touching. The down
// pass looks this much further for ground, never moving further than asked.
constexpr float kGroundProbe = 2.0e-3f;
constexpr int kSlideIterations = 4;

struct SweepHit
{
    bool hit = false;
    float fraction = 1.0f;
    btVector3 normal;
    btVector3 point;
    ShapeImpl* shape = nullptr;
};

struct SweepCallback : public btCollisionWorld::ConvexResultCallback
{
    const ActorImpl* self = nullptr;
    uint32_t groupMask = 0xFFFFFFFFu;
    btVector3 motion;
    // Hits at or below this height are grazes of the floor under the
    // capsule's foot (across moves only).
    float grazeHeight = -std::numeric_limits<float>::infinity();
    SweepHit best;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (ActorOfObject(object) == self)
            return false;
        if (object->getUserIndex() == kTagShape)
        {
            const ShapeImpl* shape = static_cast<const ShapeImpl*>(object->getUserPointer());
            return !shape->IsTrigger() && (groupMask & (1u << (shape->desc.group & 31))) != 0;
        }
        return object->getUserIndex() == kTagBody;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        ShapeImpl* shape = ShapeOfObject(r.m_hitCollisionObject, child);
        if (shape == nullptr || shape->IsTrigger() || (groupMask & (1u << (shape->desc.group & 31))) == 0)
            return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (normal.length2() < 1e-12f)
            return m_closestHitFraction;
        normal.normalize();
        // Touching surfaces that the motion leaves or slides along do not stop it.
        if (normal.dot(motion) >= -1e-6f * motion.length())
            return m_closestHitFraction;
        if (float(r.m_hitPointLocal.y()) <= grazeHeight)
            return m_closestHitFraction;
        if (r.m_hitFraction >= best.fraction)
            return m_closestHitFraction;
        best.hit = true;
        best.fraction = float(r.m_hitFraction);
        best.normal = normal;
        best.point = r.m_hitPointLocal;
        best.shape = shape;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};
} // namespace

void ControllerImpl::RebuildShape()
{
    if (shape != nullptr)
    {
        shape->SetRadius(desc.radius);
        shape->SetHeight(desc.height);
    }
}

KitController* KitScene::CreateController(const KitControllerDesc& desc)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    if (!IsFiniteVector(desc.position) || !(desc.radius > 0.0f) || !(desc.height >= 0.0f) || !IsFiniteFloat(desc.radius) ||
        !IsFiniteFloat(desc.height) || !IsFiniteFloat(desc.skinWidth) || !IsFiniteFloat(desc.stepOffset) || !IsFiniteFloat(desc.slopeLimit))
        return nullptr;
    KitBodyDesc body;
    body.flags = kKitBodyKinematic | kKitBodyDisableGravity;
    KitPose pose;
    pose.position = desc.position;
    ControllerImpl* c = NewKit<ControllerImpl>();
    c->scene = s;
    c->desc = desc;
    c->desc.skinWidth = std::max(0.0f, desc.skinWidth);
    c->desc.stepOffset = std::max(0.0f, desc.stepOffset);
    c->position = ToBt(desc.position);
    c->actor = static_cast<ActorImpl*>(CreateDynamicActor(pose, body, nullptr));
    if (c->actor == nullptr)
    {
        DeleteKit(c);
        return nullptr;
    }
    c->actor->controller = c;
    KitShapeDesc capsule;
    capsule.kind = kKitShapeCapsule;
    capsule.radius = desc.radius;
    capsule.height = desc.height;
    capsule.group = std::clamp(desc.group, 0, 31);
    capsule.userData = desc.userData;
    c->shape = static_cast<ShapeImpl*>(c->actor->CreateShape(capsule));
    s->controllers.push_back(c);
    return c;
}

void KitScene::ReleaseController(KitController* controller)
{
    SceneImpl* s = static_cast<SceneImpl*>(this);
    ControllerImpl* c = static_cast<ControllerImpl*>(controller);
    if (c == nullptr)
        return;
    auto it = std::find(s->controllers.begin(), s->controllers.end(), c);
    if (it != s->controllers.end())
        s->controllers.erase(it);
    ReleaseActor(c->actor);
    DeleteKit(c);
}

Vector3f KitController::GetPosition() const { return FromBt(static_cast<const ControllerImpl*>(this)->position); }
void* KitController::GetUserData() const { return static_cast<const ControllerImpl*>(this)->desc.userData; }
KitShape* KitController::GetShape() const { return static_cast<const ControllerImpl*>(this)->shape; }
KitActor* KitController::GetActor() const { return static_cast<const ControllerImpl*>(this)->actor; }
float KitController::GetRadius() const { return static_cast<const ControllerImpl*>(this)->desc.radius; }
float KitController::GetHeight() const { return static_cast<const ControllerImpl*>(this)->desc.height; }
void KitController::SetCollision(bool enabled) { static_cast<ControllerImpl*>(this)->collision = enabled; }

void KitController::SetPosition(const Vector3f& position)
{
    ControllerImpl* c = static_cast<ControllerImpl*>(this);
    if (!IsFiniteVector(position))
        return;
    c->position = ToBt(position);
    KitPose pose;
    pose.position = position;
    c->actor->SetGlobalPose(pose);
}

void KitController::SetRadius(float radius)
{
    ControllerImpl* c = static_cast<ControllerImpl*>(this);
    if (!(radius > 0.0f) || !IsFiniteFloat(radius))
        return;
    c->desc.radius = radius;
    c->RebuildShape();
}

void KitController::SetHeight(float height)
{
    ControllerImpl* c = static_cast<ControllerImpl*>(this);
    if (!(height >= 0.0f) || !IsFiniteFloat(height))
        return;
    c->desc.height = height;
    c->RebuildShape();
}

uint32_t KitController::Move(const Vector3f& motion, uint32_t activeGroups, float minDistance, float sharpness)
{
    ControllerImpl* c = static_cast<ControllerImpl*>(this);
    if (!IsFiniteVector(motion))
        return 0;
    if (Magnitude(motion) < std::max(0.0f, minDistance))
        return 0;
    SceneImpl& scene = *c->scene;
    const float skin = c->desc.skinWidth;
    // The sweeps use the capsule grown by the skin, so the controller rests
    // one skin width away from what it touches.
    btCapsuleShape sweepShape(c->desc.radius + skin, c->desc.height);
    uint32_t flags = 0;
    std::vector<ShapeImpl*> reported;

    const float footOffset = c->desc.height * 0.5f + c->desc.radius + skin;
    auto sweep = [&](const btVector3& from, const btVector3& delta, bool across = false) {
        SweepCallback cb;
        if (across)
            cb.grazeHeight = float(from.y()) - footOffset + kGrazeTolerance;
        cb.self = c->actor;
        cb.groupMask = activeGroups;
        cb.motion = delta;
        if (!c->collision || delta.length2() < 1e-14f)
            return cb.best;
        btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
        a.setOrigin(from);
        b.setOrigin(from + delta);
        std::lock_guard<std::mutex> lock(scene.queryLock);
        scene.world->convexSweepTest(&sweepShape, a, b, cb, 0);
        return cb.best;
    };
    auto report = [&](const SweepHit& hit, const btVector3& delta) {
        if (c->desc.hitReport == nullptr || hit.shape == nullptr)
            return;
        if (std::find(reported.begin(), reported.end(), hit.shape) != reported.end())
            return;
        reported.push_back(hit.shape);
        KitControllerHit out;
        out.controller = c;
        out.shape = hit.shape;
        out.point = FromBt(hit.point);
        out.normal = FromBt(hit.normal);
        const float length = float(delta.length());
        out.direction = length > 0.0f ? FromBt(delta / length) : Vector3f();
        out.length = length;
        c->desc.hitReport->OnShapeHit(out);
    };

    const btVector3 up(0, 1, 0);
    const btVector3 start = c->position;
    btVector3 pos = start;
    const btVector3 horizontal(motion.x, 0, motion.z);
    const bool moving = horizontal.length2() > 1e-12f;
    const float stepUp = moving ? c->desc.stepOffset + kStepTolerance : 0.0f;
    const float rise = std::max(0.0f, motion.y);

    // Up: the step offset, then any upward part of the motion.
    float climbed = 0.0f;
    const float upTotal = stepUp + rise;
    if (upTotal > 0.0f)
    {
        const btVector3 delta = up * upTotal;
        SweepHit hit = sweep(pos, delta);
        const float travelled = upTotal * hit.fraction;
        pos += up * travelled;
        climbed = std::min(travelled, stepUp);
        if (hit.hit)
        {
            report(hit, delta);
            if (travelled > stepUp - 1e-6f || rise > 0.0f)
                flags |= kKitCollisionUp;
        }
    }

    // Across: slide along what is hit; every obstacle acts as a wall, so
    // nothing higher than the step is climbed from the side.
    btVector3 remaining = horizontal;
    for (int i = 0; i < kSlideIterations && remaining.length2() > 1e-12f; ++i)
    {
        SweepHit hit = sweep(pos, remaining, true);
        pos += remaining * hit.fraction;
        if (!hit.hit)
            break;
        report(hit, remaining);
        flags |= kKitCollisionSides;
        btVector3 wall(hit.normal.x(), 0, hit.normal.z());
        if (wall.length2() < 1e-10f)
            break;
        wall.normalize();
        remaining *= (1.0f - hit.fraction);
        remaining -= wall * remaining.dot(wall);
    }

    // Down: back by what the step added, then any downward motion.
    const float fall = std::max(0.0f, -motion.y);
    const float downTotal = climbed + fall;
    if (downTotal > 0.0f)
    {
        const btVector3 delta = -up * downTotal;
        SweepHit hit = sweep(pos, -up * (downTotal + kGroundProbe));
        const float drop = std::min((downTotal + kGroundProbe) * hit.fraction, downTotal);
        // A steep contact is still ground when it is the edge of a step the
        // controller may climb.
        const float startFoot = float(start.y()) - footOffset;
        const bool stepEdge = hit.hit && float(hit.point.y()) <= startFoot + c->desc.stepOffset + kStepTolerance;
        const bool tooSteep = !stepEdge && float(hit.normal.y()) < c->desc.slopeLimit &&
            float((pos - up * drop).y()) > float(start.y()) + 1e-4f;
        // Nothing higher than the step offset is stood on in one move.
        const bool tooHigh = !stepEdge;
        if (hit.hit && moving && (tooSteep || tooHigh))
        {
            // Landed on a slope too steep to stand on, above where the move
            // started: the horizontal part does not happen.
            pos = start;
            SweepHit vertical = sweep(pos, -up * (fall + kGroundProbe));
            pos += -up * std::min((fall + kGroundProbe) * vertical.fraction, fall);
            if (vertical.hit)
            {
                report(vertical, -up * fall);
                flags |= kKitCollisionDown;
            }
            flags |= kKitCollisionSides;
        }
        else
        {
            pos += -up * drop;
            if (hit.hit)
            {
                report(hit, delta);
                flags |= kKitCollisionDown;
            }
        }
    }
    else if (!moving && motion.y == 0.0f)
    {
        // A zero move still tells whether the controller stands on something.
        SweepHit hit = sweep(pos, -up * (skin + 1e-3f));
        if (hit.hit)
            flags |= kKitCollisionDown;
    }

    c->position = pos;
    KitPose pose;
    pose.position = FromBt(pos);
    c->actor->MoveGlobalPose(pose);
    (void)sharpness;
    return flags;
}
