/*
 * Moves a capsule through the scene on request and reports what it ran into. Move sweeps the kit
 * controller, which reports its hits into one shared collector; the hits then go to the registered
 * dispatch, and last the transform is placed where the controller ended. Root motion arrives as a
 * message, is blended with a falling speed kept here, and goes through the same Move. Changes to
 * the transform from elsewhere travel the other way, into the controller. Create must have
 * succeeded first, as Move gives up without a controller.
 */
#include "Runtime/Physics/CharacterController.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RootMotionRecord.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr float kPi = 3.1415927f;

// Collects what one move touched, for the controllers whose game object
// has a receiver.
class ControllerHitReport : public KitControllerHitReport
{
public:
    // Called by the kit during the sweep, so it just records; Move delivers the hits afterwards.
    // Hits on other character controllers are dropped, and nothing is recorded when the game
    // object has no receiver for the message.
    void OnShapeHit(const KitControllerHit& hit) override
    {
        CharacterController* controller = static_cast<CharacterController*>(hit.controller->GetUserData());
        GameObject* go = controller != nullptr ? controller->GetGameObjectPtr() : nullptr;
        if (go == nullptr || hit.shape == nullptr || !go->WillHandleMessage(kOnControllerColliderHit))
            return;
        Collider* collider = static_cast<Collider*>(hit.shape->GetUserData());
        if (collider == nullptr || collider->GetClassID() == CharacterController::kClassID)
            return;
        ControllerHitRecord record;
        record.collider = collider;
        record.point = hit.point;
        record.normal = hit.normal;
        record.moveDirection = hit.direction;
        record.moveLength = hit.length;
        hits.push_back(record);
    }
    std::vector<ControllerHitRecord> hits;
};

// Shared by all controllers: Move empties it before its sweep and takes the contents away right
// after.
ControllerHitReport g_HitReport;
CharacterController::HitDispatch g_HitDispatch = nullptr;
int g_MoveDepth = 0;

void OnAnimatorMoveHandler(Object* receiver, int, MessageData& data)
{
    RootMotionRecord* record = reinterpret_cast<RootMotionRecord*>(data.data);
    // The handled flag keeps a second receiver of the same record from applying the motion again.
    if (record == nullptr || record->handled)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (static_cast<CharacterController*>(receiver)->HandleAnimatorMove(record->deltaPosition, record->targetRotation, record->gravityWeight, dt))
        record->handled = true;
}

Transform* TransformOf(const Component& c)
{
    GameObject* go = c.GetGameObjectPtr();
    return go != nullptr ? go->QueryTransform() : nullptr;
}
} // namespace

void CharacterController::InitializeClass()
{
    if (MessageDispatcher* d = GetMessageDispatcherPtr())
        d->RegisterMessageCallback(kClassID, kOnAnimatorMoveBuiltin, &OnAnimatorMoveHandler, kMessageParameterAnimationInternal);
}

void CharacterController::SetHitDispatch(HitDispatch dispatch) { g_HitDispatch = dispatch; }

CharacterController::CharacterController(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
{
}

CharacterController::~CharacterController() { Cleanup(); }

template<class TransferFunction>
void CharacterController::TransferFields(TransferFunction& transfer)
{
    // Starts from Component, not Collider, so the fields of Collider's own transfer are not in
    // this class's data.
    Component::Transfer(transfer);
    transfer.Transfer(m_Height, "m_Height", 0x800);
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 0x800);
    transfer.Transfer(m_StepOffset, "m_StepOffset", 0x800);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", 0x800);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
}

TEVLO_IMPLEMENT_TRANSFERS(CharacterController);

void CharacterController::Reset()
{
    Collider::Reset();
    m_MinMoveDistance = 0.0f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f();
}

void CharacterController::ResetFromContext()
{
    Collider::ResetFromContext();
    AABB bounds;
    if (GetLocalBoundsOfObject(*this, bounds))
    {
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        // The centre is not moved here, so the sizes are measured from the origin: bounds centred
        // at (0, 1, 0) with extent (0.5, 1, 0.5) give radius 0.5 and height 4.
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::AwakeFromLoad(int awakeMode)
{
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive())
        Create(nullptr);
    Collider::AwakeFromLoad(awakeMode);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    m_IsTrigger = 0;
}

void CharacterController::GetGlobalExtents(float& radius, float& height) const
{
    const Vector3f s = GetColliderScale(*this);
    const float k = std::max(std::fabs(s.x), std::fabs(s.z));
    const float r = m_Radius * k;
    radius = std::isfinite(r) ? std::max(1e-5f, r) : 1e-5f;
    // The radius is taken off both ends: height 2 and radius 0.3 at scale 1 leave a cylinder of
    // 1.4. A NaN ends as 1e-5, because std::max keeps its first argument when the comparison
    // fails.
    const float h = std::max(1e-5f, std::max(1e-5f, std::fabs(m_Height * s.y)) - 2.0f * r);
    height = std::isfinite(h) ? h : 1e-5f;
}

Vector3f CharacterController::GetWorldCenter() const
{
    Transform* t = TransformOf(*this);
    return t != nullptr ? t->TransformPoint(m_Center) : m_Center;
}

ColliderBounds CharacterController::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    float r, h;
    GetGlobalExtents(r, h);
    ColliderBounds b;
    b.center = GetWorldCenter();
    // The round ends add the radius back: 1.4 * 0.5 + 0.3 gives a half height of 1.
    b.extent = Vector3f(r, h * 0.5f + r, r);
    return b;
}

void CharacterController::Create(Rigidbody*)
{
    KitScene* scene = GetDynamicsScene();
    GameObject* go = GetGameObjectPtr();
    if (scene == nullptr || go == nullptr)
        return;
    KitControllerDesc desc;
    desc.position = GetWorldCenter();
    // The limit is passed as a cosine: 45 degrees becomes about 0.707, and angles from 90 to 180
    // are held at 0.
    desc.slopeLimit = std::max(0.0f, std::cos(m_SlopeLimit / 360.0f * 2.0f * kPi));
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.hitReport = &g_HitReport;
    desc.userData = this;
    desc.group = int(go->GetLayer() & 31);
    GetGlobalExtents(desc.radius, desc.height);
    // The old controller goes only once the new description is filled. If creation then fails,
    // both pointers stay null and Move does nothing.
    Cleanup();
    m_Controller = scene->CreateController(desc);
    if (m_Controller == nullptr)
    {
        ErrorStringObject("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.", GetInstanceID());
        return;
    }
    m_Shape = m_Controller->GetShape();
    m_Controller->SetCollision(m_CollisionSwitch);
}

void CharacterController::Cleanup()
{
    if (m_Controller == nullptr)
        return;
    if (KitScene* scene = GetDynamicsScene())
        scene->ReleaseController(m_Controller);
    m_Controller = nullptr;
    m_Shape = nullptr;
}

void CharacterController::ScaleChanged()
{
    if (m_Controller == nullptr)
        return;
    float r, h;
    GetGlobalExtents(r, h);
    m_Controller->SetRadius(r);
    m_Controller->SetHeight(h);
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ScaleChanged();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ScaleChanged();
}

void CharacterController::TransformChanged(int changeMask)
{
    // While Move writes its own result to the transform, that change must not come back as a
    // teleport, which would zero the falling speed.
    if (m_Controller == nullptr || m_MovingSelf)
        return;
    if ((changeMask & kScaleChanged) != 0)
        ScaleChanged();
    if ((changeMask & kPositionChanged) != 0)
    {
        // A teleport from elsewhere.
        m_Controller->SetPosition(GetWorldCenter());
        m_VerticalSpeed = 0.0f;
    }
}

uint32_t CharacterController::Move(const Vector3f& motion)
{
    if (m_Controller == nullptr)
        return 0;
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z))
        return 0;
    // A hit handler may call Move again, and one that does so on every hit would otherwise recurse
    // without end.
    if (g_MoveDepth >= kMaxMoveNesting)
    {
        WarningStringObject("CharacterController.Move called from OnControllerColliderHit nests too deep; this move is ignored.", GetInstanceID());
        return 0;
    }
    const Vector3f p0 = m_Controller->GetPosition();
    m_Controller->ReportSceneChanged();
    GameObject* go = GetGameObjectPtr();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const uint32_t groups = manager != nullptr && go != nullptr ? manager->GetLayerCollisionMask(int(go->GetLayer() & 31)) : 0xFFFFFFFFu;
    g_HitReport.hits.clear();
    const uint32_t flags = m_Controller->Move(motion, groups, m_MinMoveDistance, 1.0f);

    const bool forbidden = GetImmediateDestroyForbidden();
    // The records hold raw collider pointers, so immediate destruction stays off while handlers
    // run. The earlier setting is restored, not simply cleared, because this may be a nested move.
    SetImmediateDestroyForbidden(true);
    std::vector<ControllerHitRecord> hits;
    // Taken out of the shared report, since a nested Move clears and refills it while this loop is
    // running.
    hits.swap(g_HitReport.hits);
    ++g_MoveDepth;
    for (const ControllerHitRecord& hit : hits)
    {
        if (g_HitDispatch != nullptr)
            g_HitDispatch(*this, hit);
        // A handler may have released the controller; the depth and the destroy setting still have
        // to be put back before leaving.
        if (m_Controller == nullptr)
        {
            --g_MoveDepth;
            SetImmediateDestroyForbidden(forbidden);
            return flags;
        }
    }
    --g_MoveDepth;
    SetImmediateDestroyForbidden(forbidden);

    m_LastFlags = flags;
    if ((flags & kKitCollisionDown) != 0 && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    // Read after the handlers, so nested moves count in the velocity and in the final position.
    // Going from x 0 to 0.1 with an inverse delta of 50 gives a velocity of 5.
    const Vector3f p1 = m_Controller->GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    m_LastVelocity = (p1 - p0) * inverseDelta;
    if (Transform* t = TransformOf(*this))
    {
        m_MovingSelf = true;
        t->MoveLocalPointTo(m_Center, p1);
        m_MovingSelf = false;
    }
    return flags;
}

bool CharacterController::HandleAnimatorMove(const Vector3f& delta, const Quaternionf& rotation, float gravityWeight, float deltaTime)
{
    if (!GetEnabled())
        return false;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const float gravity = manager != nullptr ? manager->GetGravity().y : -9.81f;
    m_VerticalSpeed += deltaTime * gravity;
    float w = std::min(gravityWeight, 1.0f);
    // Written as a negation so that a NaN weight also becomes 0.
    if (!(w >= 0.0f))
        w = 0.0f;
    Vector3f motion = delta;
    // Weight 1 takes the height change from falling alone, weight 0 from the animation alone. From
    // rest, a step of 0.02 at -9.81 gives a speed of about -0.196 and, at weight 1, a drop of
    // about 0.0039.
    motion.y = delta.y * (1.0f - w) + deltaTime * m_VerticalSpeed * w;
    Move(motion);
    if (Transform* t = TransformOf(*this))
        t->SetRotation(rotation);
    return true;
}
