#pragma once
#include "Runtime/Physics2D/Box2DAdapter.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class Collider2D;
class Rigidbody2D;

enum ContactState2D : uint8_t
{
    kContact2DDropped = 0,
    kContact2DEntered = 1,
    kContact2DExited = 2,
    kContact2DStaying = 3,
    kContact2DRebuilt = 4,
};

// One record per pair of colliders, however many fixture pairs touch.
struct ContactRecord2D
{
    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int pointCount = 0;
    int touchingCount = 0;
    b2WorldManifold worldManifold{};
    b2Vec2 relativeVelocity{0.0f, 0.0f};
    uint8_t state = kContact2DDropped;
    uint8_t swapped = 0;
    uint8_t trigger = 0;
    uint8_t reported = 0;
    // When the pair first touched: records are reported in this order, which
    // follows the simulation alone and so is the same in every run.
    uint64_t sequence = 0;
};

// Which fixture pairs may touch. The library asks for every pair of bodies
// that are not both static (kinematic pairs included); the layer matrix of
// the settings decides, the library's category and mask bits are not used.
class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// Folds fixture contacts into collider-pair records and sends the messages
// after each step. Records are found by their colliders' instance IDs and
// reported in the order the pairs first touched, so every run queues and
// sends them in the same order (never in an order of addresses).
class CollisionListener2D : public b2ContactListener
{
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    void SetColliderContactState(const Collider2D& collider, ContactState2D state);
    void RemoveCollider(const Collider2D& collider);
    void RemoveRigidbody(const Rigidbody2D& body);
    void ReportCollisions();

    // Everything, for a world that goes away.
    void Clear();

    size_t GetRecordCount() const { return m_Records.size(); }
    const ContactRecord2D* FindRecord(const Collider2D& a, const Collider2D& b) const;

private:
    using Key = std::pair<int, int>;
    static Key MakeKey(const Collider2D& a, const Collider2D& b);
    void BeginPair(b2Fixture& fixtureA, b2Fixture& fixtureB);
    void EndPair(b2Fixture& fixtureA, b2Fixture& fixtureB);
    void Deliver(size_t index);

    std::map<Key, ContactRecord2D> m_Records;
    std::vector<ContactRecord2D> m_Queue;
    uint64_t m_NextSequence = 0;
};

CollisionListener2D& GetCollisionListener2D();
ContactFilter2D& GetContactFilter2D();
