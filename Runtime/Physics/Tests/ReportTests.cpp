/*
 * Checks which objects receive trigger and collision messages, and in what order, by reading the
 * entries that probes leave in the shared log. One test moves a trigger under a parent body
 * through another collider; the other builds the same scene twice and expects identical logs.
 */
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include <algorithm>
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
bool Logged(const std::string& entry) { return std::find(ProbeLog().begin(), ProbeLog().end(), entry) != ProbeLog().end(); }

TEST_F(PhysicsTest, TriggerOnAChildOfABodyTellsAllThreeObjects)
{
    GameObject& rt = Make("RT", Vector3f(0, 3, 0));
    Rigidbody& body = Add<Rigidbody>(rt);
    body.SetUseGravity(false);
    AddProbe(rt);
    GameObject& t = Make("T", Vector3f(0, 3, 0));
    // The trigger has no body of its own and moves with the parent's, which is why the parent is
    // told as well.
    t.QueryTransform()->SetParent(rt.QueryTransform());
    Add<BoxCollider>(t).SetIsTrigger(true);
    AddProbe(t);
    GameObject& o = Make("O", Vector3f(0, 0, 0));
    Add<BoxCollider>(o);
    AddProbe(o);
    // Without gravity the body moves 5 * 0.02 = 0.1 units a step. The unit boxes start 3 apart and
    // touch after about 2 units, near step 20, so 30 steps are enough.
    body.SetVelocity(Vector3f(0, -5, 0));
    Step(30);
    EXPECT_TRUE(Logged("T:OnTriggerEnter:O"));
    EXPECT_TRUE(Logged("O:OnTriggerEnter:T"));
    EXPECT_TRUE(Logged("RT:OnTriggerEnter:O"));
    const auto first = std::find(ProbeLog().begin(), ProbeLog().end(), "T:OnTriggerEnter:O");
    ASSERT_NE(first, ProbeLog().end());
    // Both following entries must exist before they are read.
    ASSERT_LT(first + 2, ProbeLog().end());
    EXPECT_EQ(*(first + 1), "O:OnTriggerEnter:T");
    EXPECT_EQ(*(first + 2), "RT:OnTriggerEnter:O");
}

TEST_F(PhysicsTest, CollisionsReachBothSidesInAFixedOrder)
{
    std::vector<std::string> runs[2];
    for (std::vector<std::string>& run : runs)
    {
        ProbeLog().clear();
        GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
        Add<BoxCollider>(ground).SetSize(Vector3f(10, 1, 10));
        AddProbe(ground, 2);
        for (int i = 0; i < 3; ++i)
        {
            const std::string name = "box" + std::to_string(i);
            // The boxes stand at x = -2, 0 and 2 so that they don't touch each other, and start at
            // y = 1, 1.5 and 2 so that they land at different times.
            GameObject& box = Make(name.c_str(), Vector3f(float(i) * 2.0f - 2.0f, 1.0f + float(i) * 0.5f, 0));
            Add<BoxCollider>(box);
            Add<Rigidbody>(box);
            AddProbe(box, 1);
        }
        Step(80);
        // The log is copied before the objects are destroyed, so messages caused by the
        // destruction stay out of the comparison.
        run = ProbeLog();
        // The next run builds the same scene from scratch.
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        // TearDown walks this list too, so it must not keep objects destroyed here.
        objects.clear();
        PhysicsManager::RecreateSceneIfEmpty();
    }
    EXPECT_EQ(runs[0], runs[1]);
    const std::vector<std::string>& log = runs[0];
    // Gives the index of an entry, or log.size() if it is missing, which is why the results are
    // checked against the size.
    auto at = [&log](const std::string& e) { return std::find(log.begin(), log.end(), e) - log.begin(); };
    const auto enterGround = at("ground:OnCollisionEnter:box0");
    const auto enterBox = at("box0:OnCollisionEnter:ground");
    ASSERT_LT(size_t(enterGround), log.size());
    ASSERT_LT(size_t(enterBox), log.size());
    EXPECT_EQ(enterBox, enterGround + 1);
    // A stay receiver on one side makes the pair report stays to both.
    EXPECT_LT(size_t(at("ground:OnCollisionStay:box0")), log.size());
    EXPECT_LT(size_t(at("box0:OnCollisionStay:ground")), log.size());
}
} // namespace
