/*
 * Gives collider components their Box2D fixtures and keeps those in step with the game object. A
 * Create override asks FindAttachedBody for a body and for the shape matrix relative to it, builds
 * the fixtures and passes them to AdoptFixtures, which stores them in m_Fixtures. Without a usable
 * rigidbody on the object or an ancestor, the shared ground body is used. Later changes go through
 * Recreate, which destroys before it creates; its continuity flag decides whether the collision
 * listener sees the old contacts as rebuilt or dropped. Polygon paths are first cut into convex
 * pieces, one fixture for each.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/Tessellator.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnTransformChanged(static_cast<int>(data.data));
}

void HandleLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider2D*>(receiver)->OnLayersChanged();
}

// Rz(−θ)·A for the 2×2 part of a matrix.
void RotateBack(float theta, float& m00, float& m01, float& m10, float& m11)
{
    const float c = std::cos(-theta), s = std::sin(-theta);
    // The results go to locals first because both rows need the old values. With theta at 90
    // degrees, the matrix (0, -1; 1, 0) of a pure quarter turn comes back as the identity: the
    // body already carries that turn, so the shape must not repeat it.
    const float a00 = c * m00 - s * m10, a01 = c * m01 - s * m11;
    const float a10 = s * m00 + c * m10, a11 = s * m01 + c * m11;
    m00 = a00;
    m01 = a01;
    m10 = a10;
    m11 = a11;
}

// A remap pass deals with object references, so the transfer functions compile their plain values
// out of it and keep m_Material.
template<class T>
constexpr bool kIsRemap = std::is_same_v<T, ReferenceRemapTransfer>;
}

// ---- Collider2D

Collider2D::Collider2D(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

Collider2D::~Collider2D()
{
    // Once the world is gone its fixtures are freed too, and the pointers in m_Fixtures must not
    // be followed.
    if (!m_Fixtures.empty() && GetPhysics2DWorld() != nullptr)
        DestroyFixtures(false);
    GetCollisionListener2D().RemoveCollider(*this);
}

void Collider2D::InitializeClass()
{
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
        {
            // Callbacks are registered while the dispatcher is still uninitialized; calling this
            // later adds nothing.
            dispatcher->RegisterMessageCallback(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
            dispatcher->RegisterMessageCallback(kClassID, kOnLayersChanged, &HandleLayersChanged, 0);
        }
}

template<class TransferFunction>
void Collider2D::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    if constexpr (!kIsRemap<TransferFunction>)
    {
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
        // Pads the stream after the bool, so the fields of derived colliders start aligned.
        // Removing it would change the serialized layout.
        transfer.Align();
    }
}

TEVLO_IMPLEMENT_TRANSFERS(Collider2D);

namespace
{
// The bounds of the collider's game object in its own space (renderer, else
// mesh); false without either.
bool LocalBoundsOf(Collider2D& collider, AABB& bounds)
{
    GameObject* go = collider.GetGameObjectPtr();
    return go != nullptr && CalculateLocalAABB(*go, bounds);
}

constexpr float kMinFittedRadius = 0.0001f;
constexpr float kMaxFittedRadius = 1000000.0f;
constexpr float kMinEdgeExtent = 5.0249997e-5f;
} // namespace

void Collider2D::Reset()
{
    Behaviour::Reset();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
}

void Collider2D::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    GameObject* go = GetGameObjectPtr();
    // In these modes the fixtures are rebuilt from the loaded fields. Mode 16 alone asks for
    // continuity, so its contacts are marked rebuilt rather than dropped.
    if (go != nullptr && go->IsActive() && (awakeMode == 0 || awakeMode == 4 || awakeMode == 16))
        Recreate(awakeMode == 16, nullptr);
}

void Collider2D::AddToManager()
{
    // AwakeFromLoad may already have built the fixtures; building again would only replace them
    // and drop their contacts.
    if (m_Fixtures.empty())
        Create(nullptr);
}

void Collider2D::RemoveFromManager()
{
    DestroyFixtures(false);
}

void Collider2D::Deactivate(int deactivateMode)
{
    Behaviour::Deactivate(deactivateMode);
    // The fixtures go first, while the listener still has its records of this collider to mark;
    // after that the records are removed.
    DestroyFixtures(false);
    GetCollisionListener2D().RemoveCollider(*this);
}

bool Collider2D::CanCreate() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive() && GetEnabled() && GetPhysics2DWorld() != nullptr;
}

void Collider2D::Recreate(bool continuity, const Rigidbody2D* excluded)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
    {
        DestroyFixtures(false);
        return;
    }
    // A disabled collider gets nothing in place of its old fixtures, so its contacts count as
    // dropped whatever the caller asked for.
    DestroyFixtures(continuity && GetEnabled());
    if (GetEnabled())
        Create(excluded);
}

void Collider2D::DestroyFixtures(bool continuity)
{
    if (m_Fixtures.empty())
        return;
    CollisionListener2D& listener = GetCollisionListener2D();
    // The state is set before the loop because contacts end inside DestroyFixture; set afterwards,
    // it would come too late for them.
    listener.SetColliderContactState(*this, continuity ? kContact2DRebuilt : kContact2DDropped);
    // The library ends the fixtures' contacts and resets the body's mass data
    // (through the mass rule) as each one goes.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->GetBody()->DestroyFixture(fixture);
    m_Fixtures.clear();
}

Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    // One fixture is enough to ask, since a Create puts all its fixtures on the same body. The
    // ground body is static and has no rigidbody to report.
    if (m_Fixtures.empty() || m_Fixtures.front()->GetBody()->GetType() == b2_staticBody)
        return nullptr;
    return GetRigidbody2DOfBody(m_Fixtures.front()->GetBody());
}

bool Collider2D::OverlapPoint(const b2Vec2& point) const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || !IsFinite2D(point))
        return false;
    // TestPoint takes a world position. Edges enclose no area, so an edge collider does not
    // contain a point even when it lies on the line.
    for (const b2Fixture* fixture : m_Fixtures)
        if (fixture->TestPoint(point))
            return true;
    return false;
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (m_IsTrigger == trigger)
        return;
    m_IsTrigger = trigger;
    // The sensor flag is set when fixtures are made, and the mass rule skips sensors, so a rebuild
    // updates contacts and body mass together. Without fixtures, the next Create picks the flag
    // up.
    if (!m_Fixtures.empty())
        Recreate(false, nullptr);
}

// Picks the body for the fixtures and expresses the collider's world matrix in that body's space.
// `excluded` is passed over as if it were absent. When it returns true, `body` is set, but
// `rigidbody` is null if the ground body was chosen.
bool Collider2D::FindAttachedBody(const Rigidbody2D* excluded, b2Body*& body, ShapeMatrix2D& matrix, Rigidbody2D*& rigidbody)
{
    body = nullptr;
    rigidbody = nullptr;
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform == nullptr || GetPhysics2DWorld() == nullptr)
        return false;
    const Matrix4x4f l = transform->GetLocalToWorldMatrix();
    matrix.m00 = l.Get(0, 0);
    matrix.m01 = l.Get(0, 1);
    matrix.m10 = l.Get(1, 0);
    matrix.m11 = l.Get(1, 1);
    matrix.tx = l.Get(0, 3);
    matrix.ty = l.Get(1, 3);
    matrix.m20 = l.Get(2, 0);
    matrix.m21 = l.Get(2, 1);
    matrix.tz = l.Get(2, 3);

    // A rigidbody counts once its body exists and its object is active. One without a body is
    // passed over, and the search carries on up the parents.
    auto usable = [excluded](GameObject* owner) -> Rigidbody2D* {
        if (owner == nullptr || !owner->IsActive())
            return nullptr;
        Rigidbody2D* rb = static_cast<Rigidbody2D*>(owner->QueryComponentExactType(Rigidbody2D::kClassID));
        return rb != nullptr && rb != excluded && rb->GetBody() != nullptr ? rb : nullptr;
    };
    if (Rigidbody2D* own = usable(go))
    {
        // The body sits at this very transform, so no offset is left. Scale and any tilt stay in
        // the matrix, because a body carries just a position and a Z angle.
        RotateBack(ZAngleOfRotation(transform->GetRotation()), matrix.m00, matrix.m01, matrix.m10, matrix.m11);
        matrix.tx = 0.0f;
        matrix.ty = 0.0f;
        matrix.tz = 0.0f;
        rigidbody = own;
        body = own->GetBody();
        return true;
    }
    for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        if (Rigidbody2D* ancestor = usable(parent->GetGameObjectPtr()))
        {
            Vector3f position;
            Quaternionf rotation;
            parent->GetPositionAndRotation(position, rotation);
            const float theta = ZAngleOfRotation(rotation);
            RotateBack(theta, matrix.m00, matrix.m01, matrix.m10, matrix.m11);
            // The world offset is turned back into the ancestor's axes. With the ancestor at (2,
            // 0) turned 90 degrees and the collider at (2, 3), the offset (0, 3) becomes (3, 0).
            const float dx = matrix.tx - position.x, dy = matrix.ty - position.y;
            const float c = std::cos(-theta), s = std::sin(-theta);
            matrix.tx = c * dx - s * dy;
            matrix.ty = s * dx + c * dy;
            // The rotation about z leaves depth alone: only the shift counts.
            matrix.tz -= position.z;
            rigidbody = ancestor;
            body = ancestor->GetBody();
            return true;
        }
    }
    // The matrix stays in world space here, so the shape is placed by its world position on the
    // ground body.
    body = GetPhysics2DGroundBody();
    return body != nullptr;
}

Fixture2DSetup Collider2D::MakeFixtureSetup() const
{
    Fixture2DSetup setup;
    const PhysicsMaterial2D* own = m_Material.Get();
    // The default material is handed over only when the collider has none of its own.
    ApplyMaterial2D(setup, own, own != nullptr ? nullptr : GetPhysics2DDefaultMaterial());
    setup.isSensor = m_IsTrigger;
    // Callbacks and queries get back from a fixture to its collider through this pointer, so the
    // fixtures must not outlive the collider.
    setup.userData = reinterpret_cast<uintptr_t>(this);
    // The bounce threshold and the skin radius come from the library's tuning
    // values (Fixture2DSetup's defaults), which the settings set.
    return setup;
}

void Collider2D::AdoptFixtures(std::vector<b2Fixture*>& fixtures)
{
    // A second Create replaces the shape: the fixtures it held go first, or
    // they would stay in the world after this collider is gone.
    DestroyFixtures(false);
    m_Fixtures = std::move(fixtures);
}

void Collider2D::OnTransformChanged(int flags)
{
    if (!IsAddedToManager())
        return;
    // While the manager has transform messages switched off, moves are ignored and the fixtures
    // stay as they are.
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager != nullptr && !manager->IsTransformMessageEnabled())
        return;
    // The matrix baked into the fixtures depends on all three, so one of them is enough for a
    // rebuild.
    bool rebuild = (flags & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0;
    if (!rebuild && (flags & kParentChanged) != 0)
    {
        GameObject* go = GetGameObjectPtr();
        // A change of parent alone matters if it leads to another rigidbody. Moving between two
        // parents under the same one keeps the fixtures and their contacts.
        rebuild = go != nullptr && GetAttachedRigidbody() != FindRigidbody2D(*go, nullptr);
    }
    if (rebuild)
        Recreate(true, nullptr);
}

void Collider2D::OnLayersChanged()
{
    // Refilter makes Box2D reconsider the existing contacts and look for new pairs, so a layer
    // change needs no rebuild.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

// ---- Box

BoxCollider2D::BoxCollider2D(MemoryLabel label, ObjectCreationMode mode) : Collider2D(label, mode)
{
}

void BoxCollider2D::Reset()
{
    Collider2D::Reset();
    m_Size = b2Vec2(1.0f, 1.0f);
    m_Center = b2Vec2(0.0f, 0.0f);
}

void BoxCollider2D::SmartReset()
{
    AABB bounds;
    if (LocalBoundsOf(*this, bounds))
    {
        // Extents are half sizes: an extent of (1.5, 0.5) gives a 3 by 1 box. Depth is ignored.
        m_Size = b2Vec2(2.0f * bounds.m_Extent.x, 2.0f * bounds.m_Extent.y);
        m_Center = b2Vec2(bounds.m_Center.x, bounds.m_Center.y);
        return;
    }
    m_Size = b2Vec2(1.0f, 1.0f);
    m_Center = b2Vec2(0.0f, 0.0f);
}

void BoxCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    CheckBoxCollider2D(m_Size, m_Center);
}

template<class TransferFunction>
void BoxCollider2D::TransferFields(TransferFunction& transfer)
{
    Collider2D::TransferFields(transfer);
    if constexpr (!kIsRemap<TransferFunction>)
    {
        transfer.Transfer(m_Size, "m_Size", kVector2MetaFlag);
        transfer.Transfer(m_Center, "m_Center", kVector2MetaFlag);
    }
}

TEVLO_IMPLEMENT_TRANSFERS(BoxCollider2D);

void BoxCollider2D::Create(const Rigidbody2D* excluded)
{
    if (!CanCreate())
        return;
    b2Body* body;
    ShapeMatrix2D matrix;
    Rigidbody2D* rigidbody;
    if (!FindAttachedBody(excluded, body, matrix, rigidbody))
        return;
    // A loaded size that skipped the check must not reach the library.
    b2Vec2 size = m_Size, center = m_Center;
    CheckBoxCollider2D(size, center);
    std::vector<b2Fixture*> fixtures;
    if (b2Fixture* fixture = CreateBoxCollider2D(*body, matrix, size, center, MakeFixtureSetup()))
        fixtures.push_back(fixture);
    // If the shape was refused the list is empty, and adopting it leaves the collider without
    // fixtures.
    AdoptFixtures(fixtures);
}

// ---- Circle

CircleCollider2D::CircleCollider2D(MemoryLabel label, ObjectCreationMode mode) : Collider2D(label, mode)
{
}

void CircleCollider2D::Reset()
{
    Collider2D::Reset();
    m_Radius = 0.5f;
    m_Center = b2Vec2(0.0f, 0.0f);
}

void CircleCollider2D::SmartReset()
{
    AABB bounds;
    if (LocalBoundsOf(*this, bounds))
    {
        // The larger extent makes the circle reach the farther sides of the bounds, though not
        // their corners. The clamp keeps the radius positive for flat or empty bounds: extents of
        // (0, 0) give 0.0001.
        m_Radius = std::clamp(std::max(bounds.m_Extent.x, bounds.m_Extent.y), kMinFittedRadius, kMaxFittedRadius);
        m_Center = b2Vec2(bounds.m_Center.x, bounds.m_Center.y);
        return;
    }
    m_Radius = 0.5f;
    m_Center = b2Vec2(0.0f, 0.0f);
}

void CircleCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    CheckCircleCollider2D(m_Radius, m_Center);
}

template<class TransferFunction>
void CircleCollider2D::TransferFields(TransferFunction& transfer)
{
    Collider2D::TransferFields(transfer);
    if constexpr (!kIsRemap<TransferFunction>)
    {
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Center, "m_Center", kVector2MetaFlag);
    }
}

TEVLO_IMPLEMENT_TRANSFERS(CircleCollider2D);

void CircleCollider2D::Create(const Rigidbody2D* excluded)
{
    if (!CanCreate())
        return;
    b2Body* body;
    ShapeMatrix2D matrix;
    Rigidbody2D* rigidbody;
    if (!FindAttachedBody(excluded, body, matrix, rigidbody))
        return;
    float radius = m_Radius;
    b2Vec2 center = m_Center;
    CheckCircleCollider2D(radius, center);
    // The game object and its transform are known to exist here: CanCreate checked the first and
    // FindAttachedBody the second.
    const Vector3f scale = GetGameObject().QueryTransform()->GetWorldScaleLossy();
    std::vector<b2Fixture*> fixtures;
    if (b2Fixture* fixture = CreateCircleCollider2D(*body, matrix, b2Vec2(scale.x, scale.y), radius, center, MakeFixtureSetup()))
        fixtures.push_back(fixture);
    AdoptFixtures(fixtures);
}

// ---- Edge

EdgeCollider2D::EdgeCollider2D(MemoryLabel label, ObjectCreationMode mode) : Collider2D(label, mode)
{
    m_Points = {b2Vec2(-0.5f, 0.0f), b2Vec2(0.5f, 0.0f)};
}

void EdgeCollider2D::Reset()
{
    Collider2D::Reset();
    m_Points = {b2Vec2(-0.5f, 0.0f), b2Vec2(0.5f, 0.0f)};
}

void EdgeCollider2D::SmartReset()
{
    AABB bounds;
    if (!LocalBoundsOf(*this, bounds))
        return;
    // Bounds this narrow would give a segment of almost no length, so the unit line is used
    // instead. With no bounds at all, the return above leaves the points untouched.
    if (bounds.m_Extent.x < kMinEdgeExtent)
    {
        m_Points = {b2Vec2(-0.5f, 0.0f), b2Vec2(0.5f, 0.0f)};
        return;
    }
    // A level line through the middle of the bounds: centre (2, 1) with an extent of 3 in x gives
    // (-1, 1) to (5, 1).
    const b2Vec2 points[2] = {b2Vec2(bounds.m_Center.x - bounds.m_Extent.x, bounds.m_Center.y),
        b2Vec2(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.y)};
    SetPoints(points, 2);
}

template<class TransferFunction>
void EdgeCollider2D::TransferFields(TransferFunction& transfer)
{
    Collider2D::TransferFields(transfer);
    if constexpr (!kIsRemap<TransferFunction>)
        transfer.Transfer(m_Points, "m_Points");
}

TEVLO_IMPLEMENT_TRANSFERS(EdgeCollider2D);

bool EdgeCollider2D::SetPoints(const b2Vec2* points, int count)
{
    // A refused call changes nothing; the old points and fixtures remain.
    if (points == nullptr || count < 2)
        return false;
    m_Points.assign(points, points + count);
    Recreate(true, nullptr);
    return true;
}

void EdgeCollider2D::Create(const Rigidbody2D* excluded)
{
    if (!CanCreate() || m_Points.size() < 2)
        return;
    b2Body* body;
    ShapeMatrix2D matrix;
    Rigidbody2D* rigidbody;
    if (!FindAttachedBody(excluded, body, matrix, rigidbody))
        return;
    std::vector<b2Fixture*> fixtures;
    // One fixture per usable segment can come back, so the list may hold several or, if all
    // segments are too short, none.
    CreateEdgeCollider2D(*body, matrix, m_Points, MakeFixtureSetup(), &fixtures);
    AdoptFixtures(fixtures);
}

// ---- Polygons

void Polygon2D::SetPath(int index, std::vector<b2Vec2> points)
{
    // Path 0 can be set on an empty polygon, which then gains its first path. Other indices must
    // exist already: with one path, index 1 is refused and the polygon stays unchanged.
    if (index == 0 && m_Paths.empty())
        m_Paths.emplace_back();
    if (index < 0 || static_cast<size_t>(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    m_Paths[static_cast<size_t>(index)] = std::move(points);
}

bool Polygon2D::GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection)
{
    // The old paths go before tracing, so a failed trace leaves the polygon empty and the caller
    // has to supply another shape.
    m_Paths.clear();
    std::vector<std::vector<Vector2f>> traced;
    // Extrude 0: the tracer pushes the outline out by one pixel.
    if (!sprite.GenerateOutline(detail, alphaTolerance, holeDetection, traced, 0))
        return false;
    m_Paths.reserve(traced.size());
    for (const std::vector<Vector2f>& path : traced)
    {
        // The reference stays valid while it is filled, because nothing is added to m_Paths until
        // the next turn of the loop.
        std::vector<b2Vec2>& out = m_Paths.emplace_back();
        out.reserve(path.size());
        for (const Vector2f& p : path)
            out.emplace_back(p.x + offset.x, p.y + offset.y);
    }
    return true;
}

std::vector<b2Vec2> TransformPath2D(const std::vector<b2Vec2>& path, const ShapeMatrix2D& matrix)
{
    std::vector<b2Vec2> out;
    out.reserve(path.size());
    for (const b2Vec2& p : path)
    {
        const b2Vec2 q = matrix.Apply(p);
        const float z = matrix.ApplyZ(p);
        // One bad point discards the whole path, as leaving out a corner would change the outline.
        // The limit is on squared distance, so 1e12 means a million units from the body's origin;
        // the negated form also rejects NaN.
        if (!IsFinite2D(q) || !std::isfinite(z) || !(q.x * q.x + q.y * q.y + z * z <= 1e12f))
            return {};
        // Drops a point within 0.005 units (2.5e-5 squared) of the last one kept. Only neighbours
        // in the path are compared, so its first and last points may still coincide.
        if (out.empty() || b2DistanceSquared(q, out.back()) > 2.5e-5f)
            out.push_back(q);
    }
    return out;
}

std::vector<std::vector<b2Vec2>> TessellatePaths2D(const Polygon2D& polygon, const ShapeMatrix2D& matrix)
{
    std::vector<std::vector<b2Vec2>> pieces;
    Tessellator tess;
    if (!tess.IsValid())
        return pieces;
    std::vector<std::vector<b2Vec2>> contours;
    for (const std::vector<b2Vec2>& path : polygon.m_Paths)
    {
        // Two points or fewer enclose nothing. Skipping such a path leaves the others in place.
        if (path.size() <= 2)
            continue;
        std::vector<b2Vec2> mapped = TransformPath2D(path, matrix);
        if (mapped.empty())
            continue;
        // The tessellator is given a raw pointer to these points. When `contours` grows, the inner
        // vectors are moved and keep their heap blocks, so pointers passed earlier stay valid
        // through TessellatePolygons.
        contours.push_back(std::move(mapped));
        tess.AddContour(contours.back().data(), static_cast<int>(sizeof(b2Vec2)), static_cast<int>(contours.back().size()));
    }
    if (contours.empty() || !tess.TessellatePolygons(b2_maxPolygonVertices))
        return pieces;
    const float* vertices = tess.GetVertices();
    const int vertexCount = tess.GetVertexCount();
    const int* elements = tess.GetTriangles();
    const int size = tess.GetPolygonSize();
    // Polygons lie in fixed runs of `size` slots: with a size of 8, polygon 2 starts at slot 16. A
    // negative index ends a polygon that has fewer corners.
    for (int e = 0; e < tess.GetTriangleCount(); ++e)
    {
        std::vector<b2Vec2> gathered;
        for (int k = 0; k < size; ++k)
        {
            const int index = elements[e * size + k];
            if (index < 0)
                break;
            if (index >= vertexCount)
                continue;
            const b2Vec2 v(vertices[2 * index], vertices[2 * index + 1]);
            if (gathered.empty() || b2DistanceSquared(v, gathered.back()) > 2.5e-5f)
                gathered.push_back(v);
        }
        std::vector<b2Vec2> kept;
        // Slivers are dropped here without a word. Passed on, each would make CreatePolygonFixture
        // log an error, though the rest of the shape is usable.
        if (gathered.size() >= 3 && IsValidPolygon2D(gathered.data(), static_cast<int>(gathered.size()), kept))
            pieces.push_back(std::move(kept));
    }
    return pieces;
}

PolygonColliderBase2D::PolygonColliderBase2D(MemoryLabel label, ObjectCreationMode mode) : Collider2D(label, mode)
{
}

void PolygonColliderBase2D::Create(const Rigidbody2D* excluded)
{
    if (!CanCreate())
        return;
    const Polygon2D& polygon = GetPolygon();
    if (polygon.m_Paths.empty() || polygon.m_Paths.front().size() < 3)
        return;
    b2Body* body;
    ShapeMatrix2D matrix;
    Rigidbody2D* rigidbody;
    if (!FindAttachedBody(excluded, body, matrix, rigidbody))
        return;
    const Fixture2DSetup setup = MakeFixtureSetup();
    std::vector<b2Fixture*> fixtures;
    // The pieces are already in the body's space, so the matrix is not applied again. A refused
    // piece is left out and the others still get fixtures.
    for (const std::vector<b2Vec2>& piece : TessellatePaths2D(polygon, matrix))
        if (b2Fixture* fixture = CreatePolygonFixture(*body, piece.data(), static_cast<int>(piece.size()), setup))
            fixtures.push_back(fixture);
    AdoptFixtures(fixtures);
}

PolygonCollider2D::PolygonCollider2D(MemoryLabel label, ObjectCreationMode mode) : PolygonColliderBase2D(label, mode)
{
    CreateRegularPolygon(5, 1.0f, 1.0f, 0.0f, 0.0f);
}

void PolygonCollider2D::Reset()
{
    PolygonColliderBase2D::Reset();
    CreateRegularPolygon(5, 1.0f, 1.0f, 0.0f, 0.0f);
}

void PolygonCollider2D::SmartReset()
{
    GameObject* go = GetGameObjectPtr();
    // The fitted shape comes from the sprite's outline if there is one, else from a pentagon
    // around the local bounds, else from a unit pentagon. A failed trace has emptied m_Poly, and
    // the pentagon below fills it again.
    if (go != nullptr)
        if (const SpriteRenderer* renderer = go->QueryComponentOfType<SpriteRenderer>())
            if (const Sprite* sprite = renderer->GetSprite())
                if (m_Poly.GenerateFromSprite(*sprite, Vector2f(0.0f, 0.0f), 0.25f, 200, true) && !m_Poly.m_Paths.empty())
                    return;
    AABB bounds;
    if (LocalBoundsOf(*this, bounds))
    {
        float radius = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        // Bounds without width or height would put all five corners on one point, so the radius
        // becomes 1.
        if (!(radius > 0.0f))
            radius = 1.0f;
        CreateRegularPolygon(5, radius, radius, bounds.m_Center.x, bounds.m_Center.y);
        return;
    }
    CreateRegularPolygon(5, 1.0f, 1.0f, 0.0f, 0.0f);
}

void PolygonCollider2D::CreateRegularPolygon(int n, float radiusX, float radiusY, float centerX, float centerY)
{
    m_Poly.SetPathCount(1);
    m_Poly.SetPath(0, CreateRegularPolygon2D(n, radiusX, radiusY, centerX, centerY));
}

template<class TransferFunction>
void PolygonCollider2D::TransferFields(TransferFunction& transfer)
{
    Collider2D::TransferFields(transfer);
    if constexpr (!kIsRemap<TransferFunction>)
        transfer.Transfer(m_Poly, "m_Poly");
}

TEVLO_IMPLEMENT_TRANSFERS(PolygonCollider2D);
