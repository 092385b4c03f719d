// Scripts see the cloth components as TevloEngine.Cloth and its kinds, and
// switch a cloth on and off through Behaviour.enabled, which pauses it.
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "ScriptApi/Physics/ClothScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"

namespace
{
// The comma expression runs both installs during static initialisation, ahead of main, and leaves
// true as the value that SetUp asserts.
const bool g_Installed = (InstallPhysicsModule(), InstallRendererModule(), true);

// Gives each test a physics manager of its own, held in the manager table's physics slot from
// SetUp until TearDown.
class ClothScriptClassTest : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        ASSERT_TRUE(g_Installed);
        m_Manager = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->Reset();
        // The manager enters its slot before AwakeFromLoad, so code that looks it up through the
        // table during the awake finds this one.
        GetManagerTable().SetManager(kPhysicsManagerSlot, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        // The base class tears down first, while the manager is still in its slot. The slot is
        // then cleared before the manager is destroyed, so the table does not keep a pointer to a
        // dead object.
        ScriptComponentFixture::TearDown();
        GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
        Object::DestroyImmediate(m_Manager);
        PhysicsManager::RecreateSceneIfEmpty();
    }
    PhysicsManager* m_Manager = nullptr;
};
} // namespace

TEST_F(ClothScriptClassTest, EachComponentHasItsClassUnderClothBehaviourOrRenderer)
{
    ScriptingClassPtr cloth = GetTestClass("TevloEngine", "Cloth");
    ScriptingClassPtr behaviour = GetTestClass("TevloEngine", "Behaviour");
    ScriptingClassPtr renderer = GetTestClass("TevloEngine", "Renderer");
    ASSERT_NE(cloth, nullptr);
    EXPECT_TRUE(ScriptClassIsSubclassOf(cloth, behaviour));
    struct Case
    {
        const char* name;
        ScriptingClassPtr base;
    };
    // The two cloth kinds are held to Cloth, while ClothRenderer is held to Renderer and so stands
    // outside the Behaviour branch.
    for (const Case& c : {Case{"InteractiveCloth", cloth}, Case{"SkinnedCloth", cloth}, Case{"ClothRenderer", renderer}})
    {
        SCOPED_TRACE(c.name);
        GameObject& go = Make(c.name);
        Component* native = AddComponentFromName(go, c.name, nullptr);
        ASSERT_NE(native, nullptr);
        ScriptingObjectPtr wrapper = ObjectToScriptingObject(native);
        ASSERT_NE(wrapper, nullptr);
        // The exact class is compared first; the subclass check that follows would also pass for a
        // wrong class under the same base.
        EXPECT_EQ(ScriptingObjectGetClass(wrapper), GetTestClass("TevloEngine", c.name));
        EXPECT_TRUE(ScriptClassIsSubclassOf(ScriptingObjectGetClass(wrapper), c.base));
    }
}

TEST_F(ClothScriptClassTest, DisablingFromAScriptPausesTheCloth)
{
    GameObject& go = Make("cloth");
    auto* native = dynamic_cast<Tevlo::InteractiveCloth*>(AddComponentFromName(go, "InteractiveCloth", nullptr));
    ASSERT_NE(native, nullptr);
    auto* script = reinterpret_cast<TevloEngine::InteractiveCloth*>(ObjectToScriptingObject(native));
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->get_enabled());
    script->set_enabled(false);
    EXPECT_FALSE(native->GetEnabled());
    // Disabling must add exactly one pause and enabling must take it back, so the count goes 0, 1,
    // 0 and a doubled notification would show.
    EXPECT_EQ(native->GetPauseCount(), 1);
    script->set_enabled(true);
    EXPECT_EQ(native->GetPauseCount(), 0);
}
