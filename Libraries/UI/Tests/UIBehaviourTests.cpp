/*
 * Checks a minimal concrete UIBehaviour from two sides. IsActive has to follow both the
 * component's own enabled flag and the active state of the parent object, and IsDestroyed has to
 * turn true once the engine object is gone although the script object can still be reached. Add
 * finds ProbeBehaviour through its class slot, so the registration function has to run before
 * either test does.
 */
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/UIBehaviour.h"

namespace TevloEngine::EventSystems
{
// A concrete behaviour of the abstract base.
struct ProbeBehaviour : UIBehaviour
{
};
} // namespace TevloEngine::EventSystems

void RegisterUIBehaviourTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::EventSystems;
    ScriptClassBuilder<ProbeBehaviour>(image, "UITests", "ProbeBehaviour", ScriptClassSlot<UIBehaviour>::klass);
}

using TevloEngine::EventSystems::ProbeBehaviour;

TEST_F(UILibraryTest, UIBehaviourIsActiveOnlyWhenEnabledOnAnActiveObject)
{
    GameObject& parent = MakeUI("parent");
    GameObject& go = MakeUI("child", &parent);
    ProbeBehaviour* b = Add<ProbeBehaviour>(go);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsActive());
    b->set_enabled(false);
    EXPECT_FALSE(b->IsActive());
    b->set_enabled(true);
    // Enabled, but on an object whose parent is inactive.
    parent.SetActive(false);
    EXPECT_TRUE(b->get_enabled());
    EXPECT_FALSE(b->IsActive());
    parent.SetActive(true);
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(b->IsDestroyed());
}

TEST_F(UILibraryTest, UIBehaviourKnowsItsEngineObjectIsGone)
{
    GameObject& go = MakeUI("doomed");
    ProbeBehaviour* b = Add<ProbeBehaviour>(go);
    ASSERT_NE(b, nullptr);
    // The handle keeps the script object reachable after its game object is destroyed, so
    // IsDestroyed can still be called on it.
    const uint32_t handle = ScriptGCHandleNew(b, true);
    DestroyObjectChecked(&go, true);
    EXPECT_TRUE(static_cast<ProbeBehaviour*>(ScriptGCHandleGetTarget(handle))->IsDestroyed());
    ScriptGCHandleFree(handle);
}
