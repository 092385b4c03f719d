/*
 * Drives the 2D physics script classes against live native components and checks that both sides
 * agree. Objects get their components by class name, the simulation is advanced by hand in steps
 * of 0.02, and results are read back through the managed wrappers. Wrappers are compared by
 * identity with what ObjectToScriptingObject gives for the native object. The tests cover forces
 * and velocity, ray casts with their hit records, and the collision record built for each of the
 * two parties to a contact.
 */
#include <gtest/gtest.h>
#include <limits>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"

namespace
{
// The 2D module takes its engine slot before the test process starts the
// engine, as the player's start-up does.
const bool g_Physics2DInstalled = (InstallPhysics2DModule(), true);

// Helpers shared by the 2D tests. It sets up no physics manager of its own and steps the one that
// GetPhysics2DManager returns.
class Physics2DBindingTest : public ScriptComponentFixture
{
protected:
    // T must match the class that className creates. On a mismatch the cast gives null, the EXPECT
    // reports the name, and the dereference still follows.
    template<class T>
    T& Add(GameObject& go, const char* className)
    {
        T* component = dynamic_cast<T*>(AddComponentFromName(go, className, nullptr));
        EXPECT_NE(component, nullptr) << className;
        return *component;
    }
    // Advances the simulation by count steps of 0.02, so Steps(10) is 0.2 seconds, whatever the
    // real time.
    static void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            GetPhysics2DManager()->FixedUpdateWith(0.02f);
    }
};
} // namespace

TEST_F(Physics2DBindingTest, ForceAddedThroughTheScriptClassMovesTheBodyOverSteps)
{
    ASSERT_TRUE(g_Physics2DInstalled);
    GameObject& go = Make("pushed");
    ::Rigidbody2D& rb = Add<::Rigidbody2D>(go, "Rigidbody2D");
    // Gravity is turned off so that the velocity comes from the added forces alone and y stays at
    // zero until the impulse.
    rb.GetBody2D().SetGravityScale(0.0f);
    auto* managed = reinterpret_cast<TevloEngine::Rigidbody2D*>(ObjectToScriptingObject(&rb));
    ASSERT_NE(managed, nullptr);

    // A force acts in the next step, an impulse at once.
    managed->AddForce(TevloEngine::Vector2{50.0f, 0.0f});
    // The force has been stored but no step has run, so the velocity is still exactly zero.
    EXPECT_EQ(managed->get_velocity().x, 0.0f);
    Steps(1);
    const float afterForce = managed->get_velocity().x;
    // The force of 50 acts for one step of 0.02, and 50 * 0.02 = 1 for a body of mass 1.
    EXPECT_NEAR(afterForce, 1.0f, 1e-4f);
    managed->AddForce(TevloEngine::Vector2{0.0f, 2.0f}, TevloEngine::ForceMode2D::Impulse);
    // An impulse divides by mass and not by time: 2 on a mass of 1 gives a velocity of 2 with no
    // step between.
    EXPECT_NEAR(managed->get_velocity().y, 2.0f, 1e-5f);
    Steps(10);
    const Vector3f p = go.QueryTransform()->GetPosition();
    // The body moves at 1 along x for the step that took the force and the ten after it, which
    // makes 11 * 0.02 = 0.22.
    EXPECT_NEAR(p.x, 11.0f * 0.02f, 0.01f);
    // Along y it has moved for ten steps at 2, about 0.4, so 0.3 leaves room for rounding.
    EXPECT_GT(p.y, 0.3f);
    managed->set_velocity(TevloEngine::Vector2{0.0f, 0.0f});
    EXPECT_EQ(managed->get_velocity().y, 0.0f);
}

TEST_F(Physics2DBindingTest, RayCastsHandBackRecordsWithManagedColliders)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    GameObject& target = Make("target");
    target.QueryTransform()->SetPosition(Vector3f(5, 0, 0));
    ::Rigidbody2D& rb = Add<::Rigidbody2D>(target, "Rigidbody2D");
    ::BoxCollider2D& box = Add<::BoxCollider2D>(target, "BoxCollider2D");

    TevloEngine::RaycastHit2D hit = TevloEngine::Physics2D::RaycastDefault(TevloEngine::Vector2{0, 0}, TevloEngine::Vector2{1, 0});
    ASSERT_NE(hit.m_Collider, nullptr);
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(hit.get_collider()), ObjectToScriptingObject(&box));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(hit.get_rigidbody()), ObjectToScriptingObject(&rb));
    // The box is one unit wide around x = 5, so the ray from the origin meets its near face at
    // 4.5.
    EXPECT_NEAR(hit.get_point().x, 4.5f, 1e-3f);
    // +infinity: fractions scaled by the cast's finite length.
    EXPECT_NEAR(hit.get_fraction(), 4.5f, 1e-2f);

    // The same cast turned the other way has nothing in its path, and the record comes back with a
    // null collider.
    TevloEngine::RaycastHit2D none = TevloEngine::Physics2D::RaycastDefault(TevloEngine::Vector2{0, 0}, TevloEngine::Vector2{-1, 0});
    EXPECT_EQ(none.m_Collider, nullptr);
    auto* all = TevloEngine::Physics2D::RaycastAll(TevloEngine::Vector2{0, 0}, TevloEngine::Vector2{0, 1}, kInf, -1);
    ASSERT_NE(all, nullptr);
    // A cast without hits gives an empty array and not null, so a script can read its length at
    // once.
    EXPECT_EQ(all->length, 0u);
    all = TevloEngine::Physics2D::RaycastAll(TevloEngine::Vector2{0, 0}, TevloEngine::Vector2{1, 0}, kInf, -1);
    ASSERT_EQ(all->length, 1u);

    // The camera ray: two elements of room, one hit written, a null array none.
    auto* results = static_cast<ScriptArrayOf<TevloEngine::RaycastHit2D>*>(
        ScriptingArrayNew(GetCommonScriptingClasses().raycastHit2D, int(sizeof(TevloEngine::RaycastHit2D)), 2));
    // The ray runs along z through (5, 0), the middle of the box in the 2D plane.
    TevloEngine::Ray ray{TevloEngine::Vector3{5, 0, -10}, TevloEngine::Vector3{0, 0, 1}};
    EXPECT_EQ(TevloEngine::Physics2D::GetRayIntersectionNonAllocDefault(ray, results), 1);
    EXPECT_EQ(TevloEngine::Physics2D::GetRayIntersectionNonAllocDefault(ray, nullptr), 0);
    auto* managedBox = reinterpret_cast<TevloEngine::Collider2D*>(ObjectToScriptingObject(&box));
    // The collider reports the body on its own object, as the same wrapper the hit record gave.
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(managedBox->get_attachedRigidbody()), ObjectToScriptingObject(&rb));
}

TEST_F(Physics2DBindingTest, CollisionRecordShowsEachReceiverTheOtherParty)
{
    GameObject& floor = Make("floor");
    floor.QueryTransform()->SetPosition(Vector3f(0, -0.5f, 0));
    ::BoxCollider2D& ground = Add<::BoxCollider2D>(floor, "BoxCollider2D");
    // The size is written straight to the field, so Recreate must follow for the shape to be built
    // from it. With a height of 1 around y = -0.5, the top of the floor lies at y = 0.
    ground.m_Size = b2Vec2(10, 1);
    ground.Recreate(false, nullptr);
    GameObject& faller = Make("faller");
    faller.QueryTransform()->SetPosition(Vector3f(0, 0.6f, 0));
    ::Rigidbody2D& rb = Add<::Rigidbody2D>(faller, "Rigidbody2D");
    ::BoxCollider2D& box = Add<::BoxCollider2D>(faller, "BoxCollider2D");
    // The faller's lower face starts at 0.1 above the floor. Ten steps are 0.2 seconds, long
    // enough to fall that far and touch.
    Steps(10);
    const ContactRecord2D* found = GetCollisionListener2D().FindRecord(box, ground);
    ASSERT_NE(found, nullptr);
    ASSERT_GT(found->pointCount, 0);
    // The record is copied so that the test can set swapped on its own copy and leave the
    // listener's record as it was.
    ContactRecord2D record = *found;
    // Which collider the engine stores as A is not assumed; the swapped flag below is worked out
    // from the order found.
    const bool boxIsA = record.colliderA == &box;
    auto make = GetMonoBehaviourCollisionHooks().createCollision2D;
    ASSERT_NE(make, nullptr);

    // The faller's side is served swapped when it is A: it sees the floor.
    record.swapped = boxIsA ? 1 : 0;
    // The message carries the address of the local record as an integer, so the record has to stay
    // alive until the call returns.
    auto* seenByFaller = reinterpret_cast<TevloEngine::Collision2D*>(make(MessageData(kMessageParameterCollision2D, intptr_t(&record))));
    ASSERT_NE(seenByFaller, nullptr);
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(seenByFaller->get_collider()), ObjectToScriptingObject(&ground));
    // The floor has a collider but no body, so the rigidbody of the other party is null for the
    // faller.
    EXPECT_EQ(seenByFaller->get_rigidbody(), nullptr);
    ASSERT_EQ(seenByFaller->get_contacts()->length, size_t(record.pointCount));
    record.swapped = boxIsA ? 0 : 1;
    auto* seenByFloor = reinterpret_cast<TevloEngine::Collision2D*>(make(MessageData(kMessageParameterCollision2D, intptr_t(&record))));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(seenByFloor->get_collider()), ObjectToScriptingObject(&box));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(seenByFloor->get_rigidbody()), ObjectToScriptingObject(&rb));
    // The two views see opposite normals and relative velocities.
    TevloEngine::ContactPoint2D* a = seenByFaller->get_contacts()->Data();
    TevloEngine::ContactPoint2D* b = seenByFloor->get_contacts()->Data();
    // The second view differs from the first in sign alone, so the values are compared exactly and
    // without a tolerance.
    EXPECT_EQ(a[0].m_Normal.y, -b[0].m_Normal.y);
    EXPECT_EQ(seenByFaller->get_relativeVelocity().y, -seenByFloor->get_relativeVelocity().y);
    // In the floor's view the contact's other collider is the floor's own, while get_collider on
    // the collision gives the faller's box.
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(b[0].get_otherCollider()), ObjectToScriptingObject(&ground));
}
