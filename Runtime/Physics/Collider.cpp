/*
 * Keeps a collider component and its shape in the physics scene in step. A collider with an active
 * rigidbody on its object or an ancestor adds its shape to that body's actor, posed relative to
 * the body; otherwise it gets a static actor of its own, posed in world space. m_Shape is the
 * shared state: null means the collider is not in the scene, and setters then just store values
 * for the next creation. Box and sphere supply the geometry and the centre offset, while the base
 * handles creation, release, flags and mass updates. Layer, recreate and transform messages enter
 * through the handlers registered in InitializeClass.
 */
#include "Runtime/Physics/Collider.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GarbageCollectSharedAssets.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
void OnLayersChangedHandler(Object* receiver, int, MessageData&) { static_cast<Collider*>(receiver)->LayerChanged(); }
void OnForceRecreateHandler(Object* receiver, int, MessageData&) { static_cast<Collider*>(receiver)->RecreateIfActive(); }
void OnTransformChangedHandler(Object* receiver, int, MessageData& data)
{
    // Poses the manager writes itself must not move the shapes back.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && !manager->GetColliderTransformMessages())
        return;
    static_cast<Collider*>(receiver)->TransformChanged(int(data.data));
}

// A single NaN or infinite component rejects the whole pose, so callers can stop before handing it
// to the kit.
bool IsFinitePose(const KitPose& p)
{
    for (float v : {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w})
        if (!std::isfinite(v))
            return false;
    return true;
}

Transform* TransformOf(const Component& c)
{
    GameObject* go = c.GetGameObjectPtr();
    return go != nullptr ? go->QueryTransform() : nullptr;
}
} // namespace

// Falls back to unit scale without a transform, so sizes and radii computed from it stay as
// authored.
Vector3f GetColliderScale(const Component& component)
{
    Transform* t = TransformOf(component);
    return t != nullptr ? t->GetWorldScaleLossy() : Vector3f(1, 1, 1);
}

// False leaves the caller to pick its own default; the box and sphere then use a unit cube and a
// radius of 0.5.
bool GetLocalBoundsOfObject(const Component& component, AABB& bounds)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr && CalculateLocalAABB(*go, bounds);
}

namespace
{
// Reports the game object and the material by instance ID, so the collector counts both as
// referenced by a box collider.
void MarkBoxColliderReferences(Object& object, UnloadMarkFunction mark, void* collector)
{
    Collider& collider = static_cast<Collider&>(object);
    mark(collector, collider.GetGameObjectInstanceID());
    mark(collector, collider.GetMaterial().GetInstanceID());
}
}

void Collider::InitializeClass()
{
    // Done before the dispatcher check, so the references are registered even when there is no
    // message dispatcher.
    RegisterUnloadReferences(BoxCollider::kClassID, &MarkBoxColliderReferences);
    MessageDispatcher* d = GetMessageDispatcherPtr();
    if (d == nullptr)
        return;
    d->RegisterMessageCallback(kClassID, kOnLayersChanged, &OnLayersChangedHandler, 0);
    d->RegisterMessageCallback(kClassID, kForceRecreateCollider, &OnForceRecreateHandler, 0);
    // The int parameter is the transform change mask that TransformChanged receives.
    d->RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChangedHandler, kMessageParameterInt);
}

Collider::Collider(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode)
{
}

Collider::~Collider()
{
    // Kinds release their shapes through their own clean-up before this runs
    // (virtual calls do not reach them here); the base releases what is left.
    if (m_Shape != nullptr)
        Collider::Cleanup();
}

template<class TransferFunction>
void Collider::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    // Kinds without material support leave the field out entirely, so the serialized layout
    // depends on the kind.
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", 0x800);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", 0x800);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
    // Loaded data may hold any non-zero value for true; 7, for example, becomes 1, so later code
    // sees only 0 or 1.
    if (transfer.IsReading())
    {
        m_IsTrigger = m_IsTrigger != 0 ? 1 : 0;
        m_Enabled = m_Enabled != 0 ? 1 : 0;
    }
}

TEVLO_IMPLEMENT_TRANSFERS(Collider);

// Can run again on a collider that already has a shape. An inactive or disabled one loses its
// shape; an existing shape has its material and trigger flags refreshed in place; a missing shape
// is created at the end.
void Collider::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || !GetEnabled())
    {
        Cleanup();
        return;
    }
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
            m_Shape->SetMaterial(GetMaterialIndex());
        SetIsTrigger(GetIsTrigger());
    }
    GetOrCreateShape();
}

void Collider::GetOrCreateShape()
{
    if (m_Shape == nullptr)
        Create(nullptr);
}

void Collider::Deactivate(int deactivateMode)
{
    Cleanup();
    Component::Deactivate(deactivateMode);
}

void Collider::SupportedMessagesDidChange(int newMask)
{
    Component::SupportedMessagesDidChange(newMask);
    // Only a static actor takes its report group from this collider. A dynamic actor belongs to
    // the rigidbody and may carry shapes of several colliders, so it is left alone.
    if (m_Shape != nullptr && !m_Shape->GetActor().IsDynamic())
        m_Shape->GetActor().SetContactReportGroup(ContactReportGroupFromMessageMask(newMask));
}

// Gives the body the shape belongs to now, read from the actor's user data. FindAttachedRigidbody
// gives the one the hierarchy calls for; after a reparenting the two can differ until the shape is
// recreated.
Rigidbody* Collider::GetRigidbody() const
{
    if (m_Shape == nullptr || !m_Shape->GetActor().IsDynamic())
        return nullptr;
    return static_cast<Rigidbody*>(m_Shape->GetActor().GetUserData());
}

// Finds the nearest usable body, starting on the own object and then going up through the parents.
// An inactive body or the one passed as ignore does not end the search: the walk goes on to the
// next ancestor. Passing ignore therefore answers as if that body were not there.
Rigidbody* Collider::FindAttachedRigidbody(Rigidbody* ignore) const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    auto usable = [ignore](GameObject& g) -> Rigidbody* {
        Rigidbody* body = static_cast<Rigidbody*>(g.QueryComponent(Rigidbody::kClassID));
        return body != nullptr && body != ignore && g.IsActive() ? body : nullptr;
    };
    if (Rigidbody* own = usable(*go))
        return own;
    Transform* t = go->QueryTransform();
    for (Transform* p = t != nullptr ? t->GetParent() : nullptr; p != nullptr; p = p->GetParent())
        if (GameObject* pg = p->GetGameObjectPtr())
            if (Rigidbody* body = usable(*pg))
                return body;
    return nullptr;
}

// No material, or one with a negative index, maps to index 0.
int Collider::GetMaterialIndex() const
{
    PhysicMaterial* material = m_Material.Get();
    return material != nullptr ? std::max(0, material->GetMaterialIndex()) : 0;
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        ErrorStringObject(std::string("Setting the Material property is not supported for Colliders of type ") + GetClassName() + ".", GetInstanceID());
    m_Material = material;
    // Without a shape the material just waits in m_Material, where the next creation reads it.
    if (m_Shape != nullptr)
        m_Shape->SetMaterial(GetMaterialIndex());
}

// The caller fills in the geometry and must have released any old shape; this adds flags,
// material, layer group and pose, then picks the actor. On failure it returns with m_Shape still
// null, so the collider simply stays out of the scene.
void Collider::CreateShape(KitShapeDesc& desc, bool applyMaterial, Rigidbody* ignore)
{
    KitScene* scene = GetDynamicsScene();
    GameObject* go = GetGameObjectPtr();
    if (scene == nullptr || go == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (GetIsTrigger())
    {
        desc.flags |= kKitTriggerFlags;
        // The same rule as in SetIsTrigger: without a manager, triggers stay visible to raycasts.
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            desc.flags |= kKitShapeRaycastInvisible;
    }
    Rigidbody* body = FindAttachedRigidbody(ignore);
    desc.userData = this;
    if (applyMaterial)
        desc.material = GetMaterialIndex();
    // The mask keeps the group within 0 to 31.
    desc.group = int(go->GetLayer() & 31);
    // Checked before either path below, so an invalid description reaches neither a body's actor
    // nor a new static one.
    if (!IsValidShapeDesc(desc))
    {
        ErrorStringObject("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.", GetInstanceID());
        return;
    }
    if (body != nullptr)
    {
        if (body->GetCollisionDetectionMode() == 2)
            desc.flags |= kKitShapeDynamicCCD;
        // The shape is added to the body's actor, so that actor has to exist first; colliders may
        // get here before the body has one.
        body->CreateActor(true);
        KitActor* actor = body->GetActor();
        if (actor == nullptr)
        {
            ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", GetInstanceID());
            return;
        }
        Transform* self = TransformOf(*this);
        Transform* bodyTransform = TransformOf(*body);
        KitPose pose;
        // The box and sphere overrides add their centre here. A pose that is not finite has
        // already been reported, so this just gives up.
        if (self == nullptr || bodyTransform == nullptr || !GetRelativeToParentPose(*self, *bodyTransform, pose))
            return;
        desc.localPose = pose;
        m_Shape = actor->CreateShape(desc);
        // A trigger does not bring a mass update with it; Cleanup skips it for triggers in the
        // same way.
        if (m_Shape != nullptr && !GetIsTrigger() && GetClassID() != 140)
            body->UpdateMassDistribution();
        // Any mode other than 0 turns continuous collision on for the whole actor, while mode 2
        // also flagged the shape itself above.
        if (m_Shape != nullptr && body->GetCollisionDetectionMode() != 0)
            actor->SetContinuousCollision(true);
        return;
    }
    KitActor* actor = scene->CreateStaticActor(desc);
    if (actor == nullptr)
    {
        ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", GetInstanceID());
        return;
    }
    // The static actor was made from this one description, so its shape is at index 0. m_Shape
    // must be set before SetStaticPose, which returns early without it.
    m_Shape = actor->GetShape(0);
    SetStaticPose();
    actor->SetContactReportGroup(ContactReportGroupFromMessageMask(go->GetSupportedMessages()));
}

// Releases the shape in the way it was created. A shape on a body is taken out of the shared
// actor, which lives on with its other shapes; a static actor exists for this shape alone and goes
// with it. A second call returns at once because m_Shape is null.
void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    KitActor& actor = m_Shape->GetActor();
    if (actor.IsDynamic())
    {
        Rigidbody* body = static_cast<Rigidbody*>(actor.GetUserData());
        // ReleaseShape must come before the mass update, so that the new distribution no longer
        // counts this shape.
        actor.ReleaseShape(m_Shape);
        m_Shape = nullptr;
        if (body != nullptr && !GetIsTrigger())
            body->UpdateMassDistribution();
    }
    else
    {
        // Cleared before the actor goes, since the shape does not outlive its actor.
        m_Shape = nullptr;
        actor.GetScene().ReleaseActor(&actor);
    }
}

// Replaces an existing shape only. RecreateIfActive below also creates one where there was none,
// provided the object is active and the collider enabled.
void Collider::Recreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::SetEnabled(bool enabled)
{
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    // The shape goes in either case; enabling on an inactive object only stores the flag, and the
    // shape follows when the collider awakes on an active one.
    Cleanup();
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive() && GetEnabled())
        Create(nullptr);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger ? 1 : 0;
    if (m_Shape == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool hitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
    // Both trigger bits are cleared first, so turning a trigger back into a solid shape also makes
    // it visible to raycasts again.
    uint32_t flags = m_Shape->GetFlags() & ~uint32_t(kKitTriggerFlags | kKitShapeRaycastInvisible);
    if (trigger)
        flags |= kKitTriggerFlags;
    if (trigger && !hitTriggers)
        flags |= kKitShapeRaycastInvisible;
    m_Shape->SetFlags(flags);
    // Creation and release skip the mass update for triggers, so a switch in either direction has
    // to ask for it here.
    UpdateRigidbodyMass();
}

// Without a shape only the centre is filled in, with the transform's position. With one, corners
// (1, 0, 0) and (3, 4, 2) give centre (2, 2, 1) and half-size extent (1, 2, 1).
ColliderBounds Collider::GetBounds()
{
    ColliderBounds b;
    if (m_Shape == nullptr)
    {
        if (Transform* t = TransformOf(*this))
            b.center = t->GetPosition();
        return b;
    }
    Vector3f mn, mx;
    m_Shape->GetWorldBounds(mn, mx);
    b.center = (mn + mx) * 0.5f;
    b.extent = (mx - mn) * 0.5f;
    return b;
}

void Collider::LayerChanged()
{
    if (m_Shape != nullptr && GetGameObjectPtr() != nullptr)
        m_Shape->SetGroup(int(GetGameObject().GetLayer() & 31));
}

void Collider::RecreateIfActive()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || !GetEnabled())
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::UpdateRigidbodyMass()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

bool Collider::GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose)
{
    return GetRelativeToParentPoseWithCenter(Vector3f(), Quaternionf::identity(), self, body, pose);
}

// The centre passes through the collider's full transform, including scale, while the body
// contributes only position and rotation, so the result is in the body's unscaled space. With no
// rotation and unit scale, a body at (10, 0, 0) and a collider at (12, 0, 0) with centre (0, 1, 0)
// give (2, 1, 0). On false, pose holds the bad value and must not be used.
bool Collider::GetRelativeToParentPoseWithCenter(const Vector3f& center, const Quaternionf& extra, Transform& self, Transform& body, KitPose& pose)
{
    KitPose placement;
    placement.position = self.TransformPoint(center);
    placement.rotation = self.GetRotation() * extra;
    KitPose bodyPose;
    bodyPose.position = body.GetPosition();
    bodyPose.rotation = body.GetRotation();
    pose = InversePose(bodyPose) * placement;
    if (!IsFinitePose(pose))
    {
        ErrorStringObject("Invalid parameter because it was infinity or nan.", GetInstanceID());
        return false;
    }
    return true;
}

void Collider::SetStaticPose() { SetStaticPoseWithCenter(Vector3f(), Quaternionf::identity()); }

void Collider::SetStaticPoseWithCenter(const Vector3f& center, const Quaternionf& extra)
{
    Transform* t = TransformOf(*this);
    if (m_Shape == nullptr || t == nullptr)
        return;
    KitPose pose;
    pose.position = t->TransformPoint(center);
    pose.rotation = t->GetRotation() * extra;
    // A bad pose is dropped, and the shape stays where it last was.
    if (!IsFinitePose(pose))
    {
        ErrorStringObject("Invalid parameter because it was infinity or nan.", GetInstanceID());
        return;
    }
    m_Shape->SetGlobalPose(pose);
}

// Returns whether a shape is left to update. It is tested again at the end because the recreation
// can fail and leave none.
bool Collider::BaseTransformChanged(int changeMask)
{
    // A shape stays with the actor it was created on, so a new parent that leads to a different
    // body, or to none, needs a new shape. Reparenting under the same body keeps the old one.
    if (m_Shape != nullptr && (changeMask & kParentChanged) != 0 && GetRigidbody() != FindAttachedRigidbody(nullptr))
        Recreate();
    return m_Shape != nullptr;
}

void Collider::ApplyPoseChange(int changeMask, bool updateMass)
{
    if (m_Shape == nullptr)
        return;
    if (Rigidbody* body = GetRigidbody())
    {
        Transform* self = TransformOf(*this);
        Transform* bodyTransform = TransformOf(*body);
        KitPose pose;
        if (self != nullptr && bodyTransform != nullptr && GetRelativeToParentPose(*self, *bodyTransform, pose))
            m_Shape->SetLocalPose(pose);
        // A collider on the body's own object moves together with it, so its relative pose, and
        // with it the mass, normally stays the same; a recompute then needs one of these mask
        // bits. The mask 0x80000003 passed by SetCenter shares the top bit, so moving the centre
        // does update the mass. A collider on a child object updates it on any change.
        if (updateMass && (body->GetGameObjectPtr() != GetGameObjectPtr() || (changeMask & int(0x80000008u)) != 0))
            body->UpdateMassDistribution();
    }
    else
        SetStaticPose();
}

// The pose is applied first, after a possible move to another body; the geometry is resized only
// when the mask reports a scale change.
void Collider::TransformChanged(int changeMask)
{
    if (!BaseTransformChanged(changeMask))
        return;
    ApplyPoseChange(changeMask, true);
    if ((changeMask & kScaleChanged) != 0)
        ScaleChanged();
}

// ---------------------------------------------------------------------------
// Box

BoxCollider::BoxCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
{
}

template<class TransferFunction>
void BoxCollider::TransferFields(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Size, "m_Size", 0x800);
    transfer.Transfer(m_Center, "m_Center");
}

TEVLO_IMPLEMENT_TRANSFERS(BoxCollider);

// Writes the fields directly and leaves an existing shape alone, whereas ResetFromContext goes
// through the setters, which also update the shape.
void BoxCollider::Reset()
{
    Collider::Reset();
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f();
}

void BoxCollider::ResetFromContext()
{
    Collider::ResetFromContext();
    AABB bounds;
    if (GetLocalBoundsOfObject(*this, bounds))
    {
        // The bounds hold half sizes, so an extent of 0.5 becomes a size of 1.
        SetSize(bounds.m_Extent * 2.0f);
        SetCenter(bounds.m_Center);
        return;
    }
    SetSize(Vector3f(1, 1, 1));
    SetCenter(Vector3f());
}

void BoxCollider::AwakeFromLoad(int awakeMode)
{
    // Newly loaded size and centre are pushed into an existing shape here, because the base only
    // refreshes its material and trigger flags. If the base then finds the collider disabled, it
    // releases the shape.
    if (m_Shape != nullptr)
    {
        m_Shape->SetBoxHalfExtents(GetGlobalExtents());
        TransformChanged(int(0x80000003u));
    }
    Collider::AwakeFromLoad(awakeMode);
}

// Half extents in world scale, made positive so a mirrored object still gives a valid box. Scale
// (-2, 1, 1) with size (1, 1, 0) gives (1, 0.5, 0.00001).
Vector3f BoxCollider::GetGlobalExtents() const
{
    const Vector3f s = GetColliderScale(*this);
    Vector3f e = Abs(Scale(s, m_Size) * 0.5f);
    // A zero size stays a (very thin) box the kit accepts.
    e = Max(e, Vector3f(1e-5f, 1e-5f, 1e-5f));
    return e;
}

void BoxCollider::Create(Rigidbody* ignore)
{
    // CreateShape overwrites m_Shape, so an old shape has to be released first or it would stay in
    // the scene.
    if (m_Shape != nullptr)
        Cleanup();
    KitShapeDesc desc;
    desc.kind = kKitShapeBox;
    desc.halfExtents = GetGlobalExtents();
    CreateShape(desc, true, ignore);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->SetBoxHalfExtents(GetGlobalExtents());
}

// Supplies the box centre to the shared pose code; without this override the shape would sit at
// the transform's origin.
bool BoxCollider::GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose)
{
    return GetRelativeToParentPoseWithCenter(m_Center, Quaternionf::identity(), self, body, pose);
}

void BoxCollider::SetStaticPose() { SetStaticPoseWithCenter(m_Center, Quaternionf::identity()); }

void BoxCollider::TransformChanged(int changeMask) { Collider::TransformChanged(changeMask); }

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size != m_Size)
        m_Size = size;
    // Without a shape the new size is only stored, and Create reads it later.
    if (m_Shape == nullptr)
        return;
    m_Shape->SetBoxHalfExtents(GetGlobalExtents());
    UpdateRigidbodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (center != m_Center)
        m_Center = center;
    // The centre is part of the shape's pose, not of its geometry, so it is applied as if the
    // transform had changed.
    if (m_Shape != nullptr)
        TransformChanged(int(0x80000003u));
}

// ---------------------------------------------------------------------------
// Sphere

SphereCollider::SphereCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
{
}

template<class TransferFunction>
void SphereCollider::TransferFields(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_Center, "m_Center");
}

TEVLO_IMPLEMENT_TRANSFERS(SphereCollider);

void SphereCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f();
}

void SphereCollider::ResetFromContext()
{
    Collider::ResetFromContext();
    AABB bounds;
    if (GetLocalBoundsOfObject(*this, bounds))
    {
        const Vector3f& e = bounds.m_Extent;
        // The largest half extent becomes the radius: (0.5, 1, 2) gives 2. The sphere spans the
        // longest side, though corners of the bounds may stick out.
        SetRadius(std::max(e.x, std::max(e.y, e.z)));
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f());
}

void SphereCollider::AwakeFromLoad(int awakeMode)
{
    // As with the box, an existing shape takes the loaded radius and centre before the base
    // decides whether it stays.
    if (m_Shape != nullptr)
    {
        m_Shape->SetRadius(GetScaledRadius());
        TransformChanged(int(0x80000003u));
    }
    Collider::AwakeFromLoad(awakeMode);
}

// A sphere cannot be stretched, so the largest absolute axis scale applies to the whole radius:
// 0.5 with scale (1, -3, 2) gives 1.5. A zero, NaN or infinite result becomes 0.00001, so the kit
// gets a positive, finite radius.
float SphereCollider::GetScaledRadius() const
{
    const Vector3f s = Abs(GetColliderScale(*this));
    const float r = std::fabs(m_Radius * std::max(s.x, std::max(s.y, s.z)));
    return std::isfinite(r) ? std::max(r, 1e-5f) : 1e-5f;
}

// Worked out from the transform and radius instead of asking the shape. Rotation does not change a
// sphere's box, so the scaled radius serves as the extent on each axis.
ColliderBounds SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    ColliderBounds b;
    if (Transform* t = GetGameObject().QueryTransform())
        b.center = t->TransformPoint(m_Center);
    const float r = GetScaledRadius();
    b.extent = Vector3f(r, r, r);
    return b;
}

void SphereCollider::Create(Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    KitShapeDesc desc;
    desc.kind = kKitShapeSphere;
    desc.radius = GetScaledRadius();
    CreateShape(desc, true, ignore);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->SetRadius(GetScaledRadius());
}

bool SphereCollider::GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose)
{
    return GetRelativeToParentPoseWithCenter(m_Center, Quaternionf::identity(), self, body, pose);
}

void SphereCollider::SetStaticPose() { SetStaticPoseWithCenter(m_Center, Quaternionf::identity()); }

void SphereCollider::TransformChanged(int changeMask) { Collider::TransformChanged(changeMask); }

void SphereCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
        m_Radius = radius;
    // The radius is kept even without a shape; with one, the mass is updated after the resize so
    // that it reflects the new radius.
    if (m_Shape == nullptr)
        return;
    m_Shape->SetRadius(GetScaledRadius());
    UpdateRigidbodyMass();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (center != m_Center)
        m_Center = center;
    // Goes through TransformChanged for the same reason as the box: the centre only shows up in
    // the pose.
    if (m_Shape != nullptr)
        TransformChanged(int(0x80000003u));
}
