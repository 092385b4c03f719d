/*
 * Turns Box2D's fixture contact callbacks into one Enter, Stay or Exit message per collider pair.
 * During a step, the begin, end and pre-solve callbacks only update the pair's record in
 * m_Records. ReportCollisions then advances the record states, copies what is due into m_Queue and
 * delivers from those copies, so script callbacks may change or erase records meanwhile. Code that
 * disables or removes a collider or body has to update both containers, because both hold raw
 * pointers.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>

namespace
{
// The user data has to have been stored as a Collider2D pointer, since the cast adjusts nothing.
// It is null for a fixture without a collider, so callers test the result.
Collider2D* ColliderOf(const b2Fixture& fixture)
{
    return reinterpret_cast<Collider2D*>(GetFixtureUserData(fixture));
}

// Decides in EndPair whether a finished contact may still produce an Exit message: both the
// component and its game object have to be active.
bool IsLive(const Collider2D* collider)
{
    if (collider == nullptr || !collider->GetEnabled())
        return false;
    GameObject* go = collider->GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

// The body a record's side moves with: its Rigidbody2D's, else the ground.
b2Body* SideBody(Rigidbody2D* rigidbody)
{
    if (rigidbody != nullptr && rigidbody->GetBody() != nullptr)
        return rigidbody->GetBody();
    return GetPhysics2DGroundBody();
}

b2Vec2 PointVelocity(const b2Body* body, const b2Vec2& point)
{
    if (body == nullptr)
        return b2Vec2(0.0f, 0.0f);
    // Linear velocity plus the spin's share at the point: velocity (1, 0), angular velocity 2 and
    // a point one unit above the centre of mass give (1, 0) + (-2, 0) = (-1, 0).
    return body->GetLinearVelocity() + b2Cross(body->GetAngularVelocity(), point - body->GetWorldCenter());
}
}

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const bool dynamicA = fixtureA->GetBody()->GetType() == b2_dynamicBody;
    const bool dynamicB = fixtureB->GetBody()->GetType() == b2_dynamicBody;
    // Without a dynamic body there is nothing to push apart, so such a pair is let through only if
    // a sensor could report it.
    if (!dynamicA && !dynamicB && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    Collider2D* a = ColliderOf(*fixtureA);
    Collider2D* b = ColliderOf(*fixtureB);
    if ((a != nullptr && !a->GetEnabled()) || (b != nullptr && !b->GetEnabled()))
        return false;
    GameObject* goA = a != nullptr ? a->GetGameObjectPtr() : nullptr;
    GameObject* goB = b != nullptr ? b->GetGameObjectPtr() : nullptr;
    // Layers are compared only when both sides have a game object; a fixture without a collider
    // passes here, and BeginPair later ignores it.
    if (goA != nullptr && goB != nullptr &&
        GetPhysics2DSettings().GetIgnoreLayerCollision(static_cast<int>(goA->GetLayer()), static_cast<int>(goB->GetLayer())))
        return false;
    return true;
}

CollisionListener2D::Key CollisionListener2D::MakeKey(const Collider2D& a, const Collider2D& b)
{
    const int idA = a.GetInstanceID(), idB = b.GetInstanceID();
    // Sorting the IDs makes the key independent of fixture order: 12 and 7 give (7, 12) either
    // way. The record's own A and B sides still follow the fixtures, not the key.
    return idA < idB ? Key(idA, idB) : Key(idB, idA);
}

const ContactRecord2D* CollisionListener2D::FindRecord(const Collider2D& a, const Collider2D& b) const
{
    auto it = m_Records.find(MakeKey(a, b));
    return it != m_Records.end() ? &it->second : nullptr;
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    BeginPair(*contact->GetFixtureA(), *contact->GetFixtureB());
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    EndPair(*contact->GetFixtureA(), *contact->GetFixtureB());
}

void CollisionListener2D::BeginPair(b2Fixture& fixtureA, b2Fixture& fixtureB)
{
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    if (a == nullptr || b == nullptr)
        return;
    // A missing pair is inserted here with the default state kContact2DDropped, so it falls
    // through to the full setup below.
    ContactRecord2D& record = m_Records[MakeKey(*a, *b)];
    if (record.state == kContact2DEntered || record.state == kContact2DStaying)
    {
        // A further fixture pair of colliders already touching is only counted; EndPair needs as
        // many ends before the contact is over.
        ++record.touchingCount;
        return;
    }
    const uint8_t old = record.state;
    // A pair whose fixtures were rebuilt and touch again continues as Staying with its old place
    // in the order, so scripts see no second Enter. Otherwise the pair starts as Entered with a
    // new sequence number.
    const bool keepReported = old == kContact2DRebuilt && record.colliderA != nullptr;
    const uint8_t reported = keepReported ? record.reported : 0;
    const uint64_t sequence = keepReported ? record.sequence : ++m_NextSequence;
    // Wipes the old manifold, velocity and counts, which is why the values to keep were read out
    // beforehand.
    record = ContactRecord2D();
    record.sequence = sequence;
    record.rigidbodyA = a->GetAttachedRigidbody();
    record.rigidbodyB = b->GetAttachedRigidbody();
    record.colliderA = a;
    record.colliderB = b;
    record.touchingCount = 1;
    record.trigger = fixtureA.IsSensor() || fixtureB.IsSensor() ? 1 : 0;
    record.state = keepReported ? kContact2DStaying : kContact2DEntered;
    record.reported = reported;
}

void CollisionListener2D::EndPair(b2Fixture& fixtureA, b2Fixture& fixtureB)
{
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    if (a == nullptr || b == nullptr)
        return;
    auto it = m_Records.find(MakeKey(*a, *b));
    if (it == m_Records.end())
        return;
    ContactRecord2D& record = it->second;
    // With two fixture pairs touching, the first end takes the count from 2 to 1 and the contact
    // goes on; the second reaches 0 and ends it.
    if (--record.touchingCount > 0)
        return;
    record.touchingCount = 0;
    if (IsLive(a) && IsLive(b))
    {
        // Rebuilt has to survive the count reaching zero: BeginPair turns it into Staying if the
        // new fixtures touch, and ReportCollisions turns it into Exited if they do not.
        if (record.state == kContact2DDropped || record.state == kContact2DRebuilt)
            return;
        // The pair touched and parted between two reports. No message went out for it, so it
        // disappears without an Exit.
        if (record.reported == 0)
        {
            m_Records.erase(it);
            return;
        }
        record.state = kContact2DExited;
    }
    else
        record.state = kContact2DDropped;
}

// Box2D does not call this for sensors, so trigger records keep no contact points. With several
// fixture pairs, each call overwrites the last, and the record describes the pair solved last.
void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Collider2D* a = ColliderOf(*contact->GetFixtureA());
    Collider2D* b = ColliderOf(*contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    auto it = m_Records.find(MakeKey(*a, *b));
    if (it == m_Records.end())
        return;
    ContactRecord2D& record = it->second;
    if (record.state != kContact2DEntered && record.state != kContact2DStaying && record.state != kContact2DRebuilt)
        return;
    const b2Manifold* manifold = contact->GetManifold();
    record.pointCount = manifold->pointCount;
    const b2Fixture* fa = contact->GetFixtureA();
    const b2Fixture* fb = contact->GetFixtureB();
    record.worldManifold.Initialize(manifold, fa->GetBody()->GetTransform(), fa->GetShape()->m_radius, fb->GetBody()->GetTransform(),
        fb->GetShape()->m_radius);
    if (manifold->pointCount > 0)
    {
        const b2Vec2 p = record.worldManifold.points[0];
        // Velocity of side B as seen from side A, at the first contact point only. It is taken
        // before the solver changes the velocities.
        record.relativeVelocity = PointVelocity(SideBody(record.rigidbodyB), p) - PointVelocity(SideBody(record.rigidbodyA), p);
    }
}

// Records take the given state, except that Dropped ones stay dropped. Queued copies become
// Dropped whatever state is passed, so messages still waiting for this collider are not sent.
void CollisionListener2D::SetColliderContactState(const Collider2D& collider, ContactState2D state)
{
    for (auto& entry : m_Records)
    {
        ContactRecord2D& r = entry.second;
        if ((r.colliderA == &collider || r.colliderB == &collider) && r.state != kContact2DDropped)
            r.state = state;
    }
    for (ContactRecord2D& q : m_Queue)
        if (q.colliderA == &collider || q.colliderB == &collider)
            q.state = kContact2DDropped;
}

void CollisionListener2D::RemoveCollider(const Collider2D& collider)
{
    for (auto it = m_Records.begin(); it != m_Records.end();)
    {
        if (it->second.colliderA == &collider || it->second.colliderB == &collider)
            it = m_Records.erase(it);
        else
            ++it;
    }
    // Copies are marked rather than erased, because Deliver may be running and addresses the queue
    // by index and by reference.
    for (ContactRecord2D& q : m_Queue)
        if (q.colliderA == &collider || q.colliderB == &collider)
            q.state = kContact2DDropped;
}

// Also forgets pairs whose colliders live on, since their records hold a pointer to this body.
void CollisionListener2D::RemoveRigidbody(const Rigidbody2D& body)
{
    for (auto it = m_Records.begin(); it != m_Records.end();)
    {
        if (it->second.rigidbodyA == &body || it->second.rigidbodyB == &body)
            it = m_Records.erase(it);
        else
            ++it;
    }
    for (ContactRecord2D& q : m_Queue)
        if (q.rigidbodyA == &body || q.rigidbodyB == &body)
            q.state = kContact2DDropped;
}

void CollisionListener2D::Clear()
{
    // Numbering starts again at 1 for the next world.
    m_NextSequence = 0;
    m_Records.clear();
    m_Queue.clear();
}

void CollisionListener2D::ReportCollisions()
{
    m_Queue.clear();
    std::vector<std::map<Key, ContactRecord2D>::iterator> order;
    order.reserve(m_Records.size());
    for (auto it = m_Records.begin(); it != m_Records.end(); ++it)
        order.push_back(it);
    // Sequence numbers are unique among the records, so the order is fully determined. Sorting
    // iterators is enough, as erasing one map entry leaves the others valid.
    std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x->second.sequence < y->second.sequence; });
    for (auto it : order)
    {
        ContactRecord2D& r = it->second;
        switch (r.state)
        {
            case kContact2DDropped:
                m_Records.erase(it);
                break;
            case kContact2DExited:
                m_Queue.push_back(r);
                m_Records.erase(it);
                break;
            case kContact2DRebuilt:
                // Still Rebuilt at report time means no new fixture touched. The state is changed
                // before copying so that the queued copy is delivered as an Exit.
                r.state = kContact2DExited;
                m_Queue.push_back(r);
                m_Records.erase(it);
                break;
            case kContact2DEntered:
                r.reported = 1;
                // The copy is taken while the state is still Entered; only the record moves on to
                // Staying for the next report.
                m_Queue.push_back(r);
                r.state = kContact2DStaying;
                break;
            default:
            {
                r.reported = 1;
                // Stay messages pause only when both sides have a rigidbody and both sleep;
                // against a collider without a rigidbody they continue.
                const bool bothSleep = r.rigidbodyA != nullptr && r.rigidbodyB != nullptr && r.rigidbodyA->GetBody2D().IsSleeping() &&
                                       r.rigidbodyB->GetBody2D().IsSleeping();
                if (!bothSleep)
                    m_Queue.push_back(r);
                break;
            }
        }
    }
    // Runs only after the record pass is complete, so callbacks that erase records cannot
    // invalidate the iterators used above.
    for (size_t i = 0; i < m_Queue.size(); ++i)
        Deliver(i);
    m_Queue.clear();
}

void CollisionListener2D::Deliver(size_t index)
{
    const bool stopOnChange = GetPhysics2DSettings().m_ChangeStopsCallbacks;
    struct Receiver
    {
        Component* component;
        bool sideA;
    };
    // Four is the limit: a rigidbody and a collider for each of the two sides.
    Receiver receivers[4];
    int count = 0;
    {
        const ContactRecord2D& q = m_Queue[index];
        // A message goes to the whole game object, so a collider on its rigidbody's own object is
        // skipped to avoid a double delivery. A collider on a child object gets its own message
        // besides the body's.
        auto sameObject = [](Collider2D* c, Rigidbody2D* rb) { return rb != nullptr && c->GetGameObjectPtr() == rb->GetGameObjectPtr(); };
        if (q.rigidbodyA != nullptr)
            receivers[count++] = {q.rigidbodyA, true};
        if (q.colliderA != nullptr && !sameObject(q.colliderA, q.rigidbodyA))
            receivers[count++] = {q.colliderA, true};
        if (q.rigidbodyB != nullptr)
            receivers[count++] = {q.rigidbodyB, false};
        if (q.colliderB != nullptr && !sameObject(q.colliderB, q.rigidbodyB))
            receivers[count++] = {q.colliderB, false};
    }
    const ContactRecord2D& first = m_Queue[index];
    // Read once, so all receivers get the same kind of message even if a callback changes the
    // copy.
    const uint8_t state = first.state;
    // Dropped by an earlier copy's callback (a collider disabled or a body
    // released): such pairs vanish without messages.
    if (state == kContact2DDropped)
        return;
    const bool trigger = first.trigger != 0;
    const MessageDescriptor* message;
    if (trigger)
        message = state == kContact2DEntered ? &kOnTriggerEnter2D : state == kContact2DExited ? &kOnTriggerExit2D : &kOnTriggerStay2D;
    else
        message = state == kContact2DEntered ? &kOnCollisionEnter2D : state == kContact2DExited ? &kOnCollisionExit2D : &kOnCollisionStay2D;
    // Receivers may be destroyed by a callback only later (immediate
    // destruction is forbidden while this runs), so their pointers stay valid.
    for (int i = 0; i < count; ++i)
    {
        ContactRecord2D& q = m_Queue[index];
        // An earlier receiver's callback may have dropped the copy. The remaining receivers are
        // then skipped only if the settings ask for it.
        const bool stillDue = q.state == kContact2DEntered || q.state == kContact2DExited || q.state == kContact2DStaying;
        if (i > 0 && stopOnChange && !stillDue)
            return;
        MessageData data;
        if (trigger)
        {
            Collider2D* other = receivers[i].sideA ? q.colliderB : q.colliderA;
            data = MessageData(Collider2D::kClassID, reinterpret_cast<intptr_t>(static_cast<Object*>(other)));
        }
        else
        {
            // Set anew for each receiver, because all of them are handed the same queue entry and
            // differ only in the side they see it from. The pointer is good only until the queue
            // is cleared.
            q.swapped = receivers[i].sideA ? 1 : 0;
            data = MessageData(kMessageParameterCollision2D, reinterpret_cast<intptr_t>(&q));
        }
        receivers[i].component->SendMessageToGameObject(*message, data);
    }
}

namespace
{
// These instances outlive any single world, so records from an old world remain until Clear is
// called.
CollisionListener2D g_Listener;
ContactFilter2D g_Filter;
}

CollisionListener2D& GetCollisionListener2D() { return g_Listener; }
ContactFilter2D& GetContactFilter2D() { return g_Filter; }
