#pragma once
#include "Runtime/Core/Vector2.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics2D/Collider2DShapes.h"
#include "Runtime/Physics2D/Physics2DTransfer.h"

#include <cstdint>
#include <vector>

class Sprite;

class PhysicsMaterial2D;
class Rigidbody2D;

// A shape of its game object in the 2D world: one or more fixtures on the
// body of the nearest Rigidbody2D of the object or its ancestors, or on the
// ground body. Fixtures are rebuilt from the serialized description whenever
// the collider, its transform, its body or its hierarchy changes.
class Collider2D : public Behaviour
{
public:
    TEVLO_CLASS(Collider2D, Behaviour)
    Collider2D(MemoryLabel label, ObjectCreationMode mode);
    ~Collider2D() override;

    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    void Deactivate(int deactivateMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();

    // Builds the fixtures on the body that FindAttachedBody picks.
    virtual void Create(const Rigidbody2D* excluded) = 0;

    void Recreate(bool continuity, const Rigidbody2D* excluded);
    void DestroyFixtures(bool continuity);
    Rigidbody2D* GetAttachedRigidbody() const;
    bool OverlapPoint(const b2Vec2& point) const;
    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    // The world went away with the fixtures.
    void ForgetFixtures() { m_Fixtures.clear(); }

    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    PPtr<PhysicsMaterial2D> m_Material;

    void OnTransformChanged(int flags);
    void OnLayersChanged();
    static void InitializeClass();

protected:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    // The body and the matrix from the collider's local space to it; false
    // without a world.
    bool FindAttachedBody(const Rigidbody2D* excluded, b2Body*& body, ShapeMatrix2D& matrix, Rigidbody2D*& rigidbody);
    // Friction, bounciness, sensor flag and user data of new fixtures.
    Fixture2DSetup MakeFixtureSetup() const;
    // Takes the created fixtures (the library applied the body's mass rule as
    // each was made).
    void AdoptFixtures(std::vector<b2Fixture*>& fixtures);
    bool CanCreate() const;

    bool m_IsTrigger = false;
    std::vector<b2Fixture*> m_Fixtures;
};

class BoxCollider2D : public Collider2D
{
public:
    TEVLO_CLASS(BoxCollider2D, Collider2D)
    BoxCollider2D(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void ResetFromContext() override { SmartReset(); }
    // Fits the shape to the game object's local bounds.
    void SmartReset();
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();
    void Create(const Rigidbody2D* excluded) override;

    b2Vec2 m_Size{1.0f, 1.0f};
    b2Vec2 m_Center{0.0f, 0.0f};

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

class CircleCollider2D : public Collider2D
{
public:
    TEVLO_CLASS(CircleCollider2D, Collider2D)
    CircleCollider2D(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void ResetFromContext() override { SmartReset(); }
    // Fits the shape to the game object's local bounds.
    void SmartReset();
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();
    void Create(const Rigidbody2D* excluded) override;

    float m_Radius = 0.5f;
    b2Vec2 m_Center{0.0f, 0.0f};

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

class EdgeCollider2D : public Collider2D
{
public:
    TEVLO_CLASS(EdgeCollider2D, Collider2D)
    EdgeCollider2D(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void ResetFromContext() override { SmartReset(); }
    // Fits the shape to the game object's local bounds.
    void SmartReset();
    TEVLO_DECLARE_TRANSFERS();
    void Create(const Rigidbody2D* excluded) override;
    // Fewer than 2 points change nothing (false).
    bool SetPoints(const b2Vec2* points, int count);

    std::vector<b2Vec2> m_Points;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

// The paths of a polygon collider; overlapping paths cut holes (odd winding).
struct Polygon2D
{
    std::vector<std::vector<b2Vec2>> m_Paths;

    Polygon2D() { Reset(); }
    // The one default path: a 2 x 2 square around the origin.
    void Reset() { m_Paths.assign(1, {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}}); }

    static const char* GetTypeString() { return "Polygon2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Paths, "m_Paths"); }
    void SetPathCount(int count) { m_Paths.resize(count > 0 ? static_cast<size_t>(count) : 0); }
    // Index 0 of an empty list adds the path; another index outside the list
    // is refused with a message.
    void SetPath(int index, std::vector<b2Vec2> points);
    // The sprite's traced outline as the paths, each point moved by offset;
    // false (paths emptied) when the sprite's pixels cannot be read.
    bool GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection);
};

class PolygonColliderBase2D : public Collider2D
{
public:
    TEVLO_CLASS(PolygonColliderBase2D, Collider2D)
    PolygonColliderBase2D(MemoryLabel label, ObjectCreationMode mode);
    void Create(const Rigidbody2D* excluded) override;
    virtual const Polygon2D& GetPolygon() const = 0;
};

class PolygonCollider2D : public PolygonColliderBase2D
{
public:
    TEVLO_CLASS(PolygonCollider2D, PolygonColliderBase2D)
    PolygonCollider2D(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void ResetFromContext() override { SmartReset(); }
    // The outline of the game object's sprite, else a pentagon over its
    // local bounds.
    void SmartReset();
    TEVLO_DECLARE_TRANSFERS();
    const Polygon2D& GetPolygon() const override { return m_Poly; }
    void CreateRegularPolygon(int n, float radiusX, float radiusY, float centerX, float centerY);

    Polygon2D m_Poly;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

// Convex pieces of the paths mapped into body space: odd winding, at most
// eight vertices each, every piece as IsValidPolygon2D kept it.
std::vector<std::vector<b2Vec2>> TessellatePaths2D(const Polygon2D& polygon, const ShapeMatrix2D& matrix);
// The path's points mapped by the matrix, near duplicates dropped; empty when
// a point is not finite or lies beyond 1e6 units.
std::vector<b2Vec2> TransformPath2D(const std::vector<b2Vec2>& path, const ShapeMatrix2D& matrix);
