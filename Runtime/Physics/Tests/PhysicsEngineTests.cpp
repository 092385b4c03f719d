/*
 * Produces objects from a list of class IDs and checks that each reports the ID it was made from,
 * then drops a box onto a floor and compares its resting height in both the transform and the
 * body.
 */
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include <cmath>
#include <limits>
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
TEST_F(PhysicsTest, ModuleClassesAreTheRealOnes)
{
    const int concrete[] = {54, 55, 59, 65, 75, 134, 135, 136, 138, 140, 143, 144, 145, 146, 153};
    for (int id : concrete)
    {
        Object* o = Object::Produce(id, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(o, nullptr) << id;
        EXPECT_EQ(o->GetClassID(), id);
        Object::DestroyImmediate(o);
    }
    EXPECT_TRUE(Object::IsClassAbstract(56));
    EXPECT_TRUE(Object::IsClassAbstract(57));
    EXPECT_TRUE(IsDerivedFrom(65, 56));
    EXPECT_TRUE(IsDerivedFrom(144, 57));
}

TEST_F(PhysicsTest, BoxFallsOntoTheGroundAndWritesItsTransform)
{
    // The floor is 1 unit tall and centred at y = -0.5, so its top lies at y = 0 and the box comes
    // to rest with its centre at 0.5.
    GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
    GameObject& box = Make("box", Vector3f(0, 3, 0));
    Add<BoxCollider>(box);
    Rigidbody& body = Add<Rigidbody>(box);
    ASSERT_NE(body.GetActor(), nullptr);
    Step(100);
    EXPECT_NEAR(box.QueryTransform()->GetPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(body.GetPosition().y, 0.5f, 0.02f);
}
} // namespace
