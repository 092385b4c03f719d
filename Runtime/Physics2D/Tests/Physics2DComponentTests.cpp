/*
 * Builds small scenes of bodies and colliders and compares the Box2D fixtures that come out with
 * values worked out by hand. Collider fields are written directly here, which leaves existing
 * fixtures as they were, so a case calls Recreate or Create before it looks at them. Where a shape
 * ended up is asked through AnyFixtureContains, in world coordinates. Objects from Make are taken
 * down by the base fixture together with the world, while objects from Object::Produce have to be
 * destroyed by the case.
 */
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class Physics2DComponentTest : public Physics2DSceneTest
{
};

// The point is in world space, because TestPoint applies the transform of the fixture's body. Edge
// shapes have no inside and answer false for any point, so this helper is of use for boxes,
// circles and polygons only.
bool AnyFixtureContains(const Collider2D& collider, float x, float y)
{
    for (const b2Fixture* f : collider.GetFixtures())
        if (f->TestPoint(b2Vec2(x, y)))
            return true;
    return false;
}
}

TEST_F(Physics2DComponentTest, EveryClassOfTheModuleIsProducedAsItsOwnClass)
{
    // Pairs a class ID with a cast to the C++ type it must produce. A captureless lambda converts
    // to the plain function pointer.
    struct Row
    {
        int classID;
        bool (*isOwn)(Object*);
    };
    const Row rows[] = {
        {50, [](Object* o) { return dynamic_cast<Rigidbody2D*>(o) != nullptr; }},
        {58, [](Object* o) { return dynamic_cast<CircleCollider2D*>(o) != nullptr; }},
        {60, [](Object* o) { return dynamic_cast<PolygonCollider2D*>(o) != nullptr; }},
        {61, [](Object* o) { return dynamic_cast<BoxCollider2D*>(o) != nullptr; }},
        {68, [](Object* o) { return dynamic_cast<EdgeCollider2D*>(o) != nullptr; }},
        {62, [](Object* o) { return dynamic_cast<PhysicsMaterial2D*>(o) != nullptr; }},
        {19, [](Object* o) { return dynamic_cast<Physics2DSettings*>(o) != nullptr; }},
    };
    for (const Row& row : rows)
    {
        Object* object = Object::Produce(row.classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(object, nullptr) << row.classID;
        EXPECT_TRUE(row.isOwn(object)) << row.classID;
        EXPECT_EQ(object->GetClassID(), row.classID);
        // Produced objects are not in the list the base fixture tears down, so each is destroyed
        // here.
        Object::DestroyImmediate(object);
    }
    EXPECT_TRUE(IsDerivedFrom(60, 69));
    EXPECT_TRUE(IsDerivedFrom(232, 229));
    EXPECT_TRUE(IsDerivedFrom(229, 230));
}

TEST_F(Physics2DComponentTest, ColliderFixturesFollowTheBodyAndTheMassRule)
{
    GameObject& go = Make("body", Vector3f(0, 0, 0));
    Rigidbody2D& rb = Add<Rigidbody2D>(go, "Rigidbody2D");
    BoxCollider2D& box = Add<BoxCollider2D>(go, "BoxCollider2D");
    box.m_Center = b2Vec2(1.0f, 0.0f);
    // The fixture made by Add still has the old centre; Recreate builds it again from the fields.
    box.Recreate(false, nullptr);
    rb.GetBody2D().SetMass(2.0f);
    ASSERT_NE(rb.GetBody(), nullptr);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures().front()->GetBody(), rb.GetBody());
    EXPECT_EQ(box.GetAttachedRigidbody(), &rb);
    EXPECT_NEAR(rb.GetBody()->GetMass(), 2.0f, 1e-5f);
    // Inertia is about the body's origin, not its centre of mass. A unit box of mass 2 has 2 * (1
    // + 1) / 12 = 0.3333 about its own centre, and the offset of 1 adds 2 * 1 * 1 = 2, giving
    // 2.3333.
    EXPECT_NEAR(rb.GetBody()->GetInertia(), 2.3333f, 1e-3f);
    // A trigger contributes nothing: inertia 1 about a centre at the origin.
    box.SetIsTrigger(true);
    EXPECT_NEAR(rb.GetBody()->GetInertia(), 1.0f, 1e-4f);
}

// Counts the fixtures on the body itself, not just in the collider's list: a second Create that
// forgot the first fixture without destroying it would still show one in the list but two on the
// body.
TEST_F(Physics2DComponentTest, CreatingAColliderAgainReplacesItsFixtures)
{
    GameObject& go = Make("body", Vector3f(0, 0, 0));
    Rigidbody2D& rb = Add<Rigidbody2D>(go, "Rigidbody2D");
    BoxCollider2D& box = Add<BoxCollider2D>(go, "BoxCollider2D");
    box.m_Size = b2Vec2(4.0f, 4.0f);
    box.Create(nullptr);
    box.Create(nullptr);
    int onBody = 0;
    for (const b2Fixture* f = rb.GetBody()->GetFixtureList(); f != nullptr; f = f->GetNext())
        ++onBody;
    EXPECT_EQ(onBody, 1);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // With a size of 4 the box reaches 2 from its centre, so 1.5 lies inside; the default unit box
    // reaches only 0.5.
    EXPECT_TRUE(AnyFixtureContains(box, 1.5f, 1.5f)) << "the fixture left is the new size";
    DestroyObjectChecked(&box, true);
    EXPECT_EQ(rb.GetBody()->GetFixtureList(), nullptr);
}

// The child has no body of its own, so its fixture goes on the parent's body. Once that body is
// destroyed the fixture has to move to the ground body and still cover the same world point.
TEST_F(Physics2DComponentTest, ChildColliderUsesTheParentBodyAndFallsBackToGroundInWorldSpace)
{
    GameObject& parent = Make("parent", Vector3f(5, 0, 0));
    Rigidbody2D& rb = Add<Rigidbody2D>(parent, "Rigidbody2D");
    GameObject& child = Make("child", Vector3f(6, 1, 0), &parent);
    BoxCollider2D& box = Add<BoxCollider2D>(child, "BoxCollider2D");
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures().front()->GetBody(), rb.GetBody());
    // At its offset in the body's frame.
    EXPECT_TRUE(AnyFixtureContains(box, 6.0f, 1.0f));
    // The body's origin is outside the box, which spans 5.5 to 6.5 in x. A fixture built without
    // the child's offset of (1, 1) would contain this point.
    EXPECT_FALSE(AnyFixtureContains(box, 5.0f, 0.0f));

    // Destroys the component alone; both game objects and the collider live on.
    DestroyObjectChecked(&rb, true);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures().front()->GetBody(), GetPhysics2DGroundBody());
    EXPECT_TRUE(AnyFixtureContains(box, 6.0f, 1.0f));
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
}

TEST_F(Physics2DComponentTest, ScriptMovedTransformRebuildsFixturesAndTheStepWritesPosesBack)
{
    GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
    BoxCollider2D& floor = Add<BoxCollider2D>(ground, "BoxCollider2D");
    floor.m_Size = b2Vec2(20, 1);
    floor.Recreate(false, nullptr);
    GameObject& go = Make("faller", Vector3f(0, 3, 0));
    Add<Rigidbody2D>(go, "Rigidbody2D");
    Add<BoxCollider2D>(go, "BoxCollider2D");
    // 100 steps of 0.02 s are 2 s, while the drop of 2.5 units takes about 0.7 s. The floor's top
    // is at y = 0, so a unit box comes to rest with its centre at 0.5.
    Step(100);
    const Vector3f p = go.QueryTransform()->GetPosition();
    EXPECT_NEAR(p.y, 0.5f, 0.05f);

    ground.QueryTransform()->SetPosition(Vector3f(0, -10.5f, 0));
    // Asked before any step, so the fixture must already be at the new place once the transform is
    // set or the fixtures are read.
    EXPECT_TRUE(AnyFixtureContains(floor, 0.0f, -10.5f));
    Step(200);
    // The floor's top is now at -10, which puts the resting centre at -9.5. The box had been at
    // rest for longer than the default sleep time of 0.5 s, so losing its support also has to set
    // it moving again.
    EXPECT_NEAR(go.QueryTransform()->GetPosition().y, -9.5f, 0.1f);
}

TEST_F(Physics2DComponentTest, OverlappingPathsLeaveAHoleAndConcavePathsBecomeConvexPieces)
{
    GameObject& go = Make("poly", Vector3f(0, 0, 0));
    PolygonCollider2D& poly = Add<PolygonCollider2D>(go, "PolygonCollider2D");
    poly.m_Poly.m_Paths = {
        {b2Vec2(0, 0), b2Vec2(2, 0), b2Vec2(2, 2), b2Vec2(0, 2)},
        {b2Vec2(1, 1), b2Vec2(3, 1), b2Vec2(3, 3), b2Vec2(1, 3)},
    };
    // The squares share the area from (1, 1) to (2, 2). A point covered by both paths counts as
    // outside, so 1.5 is in the hole while 0.5 and 2.5 are each covered by one path.
    poly.Recreate(false, nullptr);
    EXPECT_TRUE(AnyFixtureContains(poly, 0.5f, 0.5f));
    EXPECT_TRUE(AnyFixtureContains(poly, 2.5f, 2.5f));
    EXPECT_FALSE(AnyFixtureContains(poly, 1.5f, 1.5f));

    // An L of six corners, a U of eight.
    poly.m_Poly.m_Paths = {{b2Vec2(0, 0), b2Vec2(3, 0), b2Vec2(3, 1), b2Vec2(1, 1), b2Vec2(1, 3), b2Vec2(0, 3)}};
    poly.Recreate(false, nullptr);
    // A Box2D polygon must be convex, so an L takes at least two. The point (2, 2) below lies in
    // its notch and would be covered if the hull of the whole path were used.
    EXPECT_GE(poly.GetFixtures().size(), 2u);
    EXPECT_TRUE(AnyFixtureContains(poly, 2.5f, 0.5f));
    EXPECT_TRUE(AnyFixtureContains(poly, 0.5f, 2.5f));
    EXPECT_FALSE(AnyFixtureContains(poly, 2.0f, 2.0f));
    // Eight is Box2D's usual limit on the vertices of one polygon.
    for (const b2Fixture* f : poly.GetFixtures())
        EXPECT_LE(static_cast<const b2PolygonShape*>(f->GetShape())->m_count, 8);

    // A first path of two points makes nothing, whatever follows.
    poly.m_Poly.m_Paths = {{b2Vec2(0, 0), b2Vec2(1, 0)}, {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0, 1)}};
    // The second path is a valid triangle, so an empty result shows that the short first path
    // stops the whole collider.
    poly.Recreate(false, nullptr);
    EXPECT_TRUE(poly.GetFixtures().empty());
    // A far or non-finite point drops its whole path.
    poly.m_Poly.m_Paths = {{b2Vec2(0, 0), b2Vec2(2e6f, 0), b2Vec2(0, 1)}};
    poly.Recreate(false, nullptr);
    EXPECT_TRUE(poly.GetFixtures().empty());
    poly.m_Poly.m_Paths = {{b2Vec2(0, 0), b2Vec2(NAN, 0), b2Vec2(0, 1)}};
    poly.Recreate(false, nullptr);
    EXPECT_TRUE(poly.GetFixtures().empty());
}

// Depth counts toward a far path: a polygon whose points lie 2e6 units away
// in depth, in the frame its shapes are built in, makes no piece; the same
// depth under a body as deep is near that body and makes its pieces.
TEST_F(Physics2DComponentTest, APathFarAwayInDepthMakesNoPieces)
{
    const std::vector<std::vector<b2Vec2>> square = {{b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(1, 1), b2Vec2(0, 1)}};
    // With no body above it the collider is built in world space, where its depth of 2e6 counts in
    // full.
    GameObject& deep = Make("deep", Vector3f(0, 0, 2e6f));
    PolygonCollider2D& alone = Add<PolygonCollider2D>(deep, "PolygonCollider2D");
    alone.m_Poly.m_Paths = square;
    alone.Recreate(false, nullptr);
    EXPECT_TRUE(alone.GetFixtures().empty());

    GameObject& carrier = Make("carrier", Vector3f(0, 0, 2e6f));
    Rigidbody2D& body = Add<Rigidbody2D>(carrier, "Rigidbody2D");
    // Position is given in world space, so the part lies at depth 0 relative to its carrier, and
    // its shapes are built in the carrier's frame.
    GameObject& part = Make("part", Vector3f(0, 0, 2e6f), &carrier);
    PolygonCollider2D& carried = Add<PolygonCollider2D>(part, "PolygonCollider2D");
    carried.m_Poly.m_Paths = square;
    carried.Recreate(false, nullptr);
    ASSERT_FALSE(carried.GetFixtures().empty());
    EXPECT_EQ(carried.GetFixtures().front()->GetBody(), body.GetBody());
    EXPECT_TRUE(AnyFixtureContains(carried, 0.5f, 0.5f));
}

TEST_F(Physics2DComponentTest, MaterialOfTheColliderThenOfTheSettingsReachesFixtures)
{
    PhysicsMaterial2D* material = static_cast<PhysicsMaterial2D*>(Object::Produce(62, 0, kMemBaseObject, kCreateObjectDefault));
    material->friction = 0.9f;
    material->bounciness = 0.3f;
    GameObject& go = Make("mat", Vector3f(0, 0, 0));
    CircleCollider2D& circle = Add<CircleCollider2D>(go, "CircleCollider2D");
    // No material is set on the collider yet, so this is the default friction of 0.4.
    EXPECT_FLOAT_EQ(circle.GetFixtures().front()->GetFriction(), 0.4f);
    circle.m_Material = PPtr<PhysicsMaterial2D>(material);
    circle.Recreate(false, nullptr);
    EXPECT_FLOAT_EQ(circle.GetFixtures().front()->GetFriction(), 0.9f);
    EXPECT_FLOAT_EQ(circle.GetFixtures().front()->GetRestitution(), 0.3f);
    // The settings' bounce threshold is each fixture's.
    EXPECT_FLOAT_EQ(circle.GetFixtures().front()->GetRestitutionThreshold(), GetPhysics2DSettings().m_VelocityThreshold);
    Object::DestroyImmediate(material);
    // The collider still refers to the destroyed material. A fixture holds its own copy of the
    // friction, so the fallback to 0.4 shows only after the fixtures are built again.
    circle.Recreate(false, nullptr);
    EXPECT_FLOAT_EQ(circle.GetFixtures().front()->GetFriction(), 0.4f);
}

// The world goes first and takes its bodies and fixtures with it, so the components must have let
// go of their pointers by the time CleanupPhysics2D returns.
TEST_F(Physics2DComponentTest, DestroyingTheWorldUnderLiveComponentsLeavesThemSafe)
{
    GameObject& a = Make("a", Vector3f(0, 0, 0));
    Rigidbody2D& rb = Add<Rigidbody2D>(a, "Rigidbody2D");
    BoxCollider2D& box = Add<BoxCollider2D>(a, "BoxCollider2D");
    CleanupPhysics2D();
    EXPECT_EQ(rb.GetBody(), nullptr);
    EXPECT_TRUE(box.GetFixtures().empty());
    // A new world is in place when the object is destroyed, and the old pointers would not belong
    // to it.
    InitializePhysics2D();
    // Destroying them afterwards touches no freed library memory.
    Destroy(a);
}
