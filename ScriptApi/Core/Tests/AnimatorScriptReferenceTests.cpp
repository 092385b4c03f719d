/*
 * Checks that animation curves can drive object reference fields of a script, from a built level
 * down to single bindings. The fixture writes a level, reads it back and keeps the badge script,
 * sprite renderer and animator found there. One test advances the animator manager and looks at
 * the script's fields and, through Show, at the renderer; the other binds curve targets by hand
 * and writes instance IDs through them. Both read the live script instance through Fields, so the
 * fixture has to prove it alive first.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Sprite.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/Tests/BuiltLevel.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "Tools/DataBuilder/AnimatedScriptSceneBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The comma expression runs the install during static initialization, before main and so before
// the tests, and gives the constant its value.
const bool g_ModulesInstalled = (InstallAnimationModule(), true);

namespace TE = TevloEngine;

// A badge script whose icon and look an animator clip swaps; Show puts the
// icon on the badge's sprite renderer, as a game script would.
struct IconSwap : TE::MonoBehaviour
{
    // The engine-object pointers hold script wrappers, not native objects; NameOf and
    // ScriptingObjectToObjectOrNull lead from one to the other.
    TE::Sprite* m_Icon;
    TE::Material* m_Look;
    int32_t m_Count;
    TE::MonoBehaviour* m_Partner;

    void Show() { GetComponent<TE::SpriteRenderer>()->set_sprite(m_Icon); }
};

ScriptingClassPtr IconSwapClass() { return GetTestClass("AnimatedFields", "IconSwap"); }

// A null wrapper, or an object without a name, gives an empty string, so a missing reference shows
// up as a failed name comparison and not as a crash.
std::string NameOf(ScriptingObjectPtr wrapper)
{
    const auto* named = dynamic_cast<const NamedObject*>(ScriptingObjectToObjectOrNull<Object>(wrapper));
    return named != nullptr ? named->GetName() : "";
}

// The data builder's scene written to a folder of the test's own and read
// back through a persistent manager as a level loads.
class AnimatorScriptReferences : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script class can be looked up only once the test environment is up, so this comes
        // first.
        GetTestMonoManager();
        ASSERT_NE(IconSwapClass(), nullptr);
        m_Folder = WriteBuiltLevel("animator-script-references", [](DataFolderBuilder& builder) {
            AddAnimatedScriptReferenceScene(builder, "level0", "sharedassets0.assets", AnimatedScriptClass{"AnimatedFields", "IconSwap", "Tests.dll"});
        });
        ASSERT_FALSE(m_Folder.empty());
        m_Manager = CreatePersistentManager();
        // Captures what loading and activation log; the count of zero below means that both ran
        // without a message.
        LogCapture log;
        m_IDs = ReadLevelObjects(*m_Manager, "level0");
        // ReadLevelObjects reports trouble as a non-fatal failure and still returns, so the setup
        // has to stop here itself.
        ASSERT_FALSE(HasFailure());
        // The IDs cover all objects of the file, and the cast passes over those that are not game
        // objects. Each game object overwrites the three pointers, so the last one in file order
        // must carry all three components.
        for (int32_t id : m_IDs)
            if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
            {
                go->ActivateHierarchy(0);
                badge = go->QueryComponentOfType<::MonoBehaviour>();
                renderer = go->QueryComponentOfType<SpriteRenderer>();
                animator = go->QueryComponentOfType<Animator>();
            }
        EXPECT_EQ(log.Count(), 0u) << log.AllText();
        ASSERT_TRUE(badge != nullptr && renderer != nullptr && animator != nullptr);
        // Fields and Show use the instance without a check of their own.
        ASSERT_TRUE(badge->IsInstanceAlive());
    }
    void TearDown() override
    {
        // Objects are looked up by ID again instead of through kept pointers, because destroying
        // one may already have taken others with it; a failed lookup casts to null and is skipped.
        for (int32_t id : m_IDs)
            if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
                DestroyObjectChecked(go, true);
        // The level's objects were made unpersistent on loading, so the persistent ones left here
        // are assets such as the clip's sprites and materials. They go before the manager they
        // were loaded through, and the folder goes last.
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Object::kClassID, &ids, false);
        for (int id : ids)
            if (Object* o = Object::FindObjectByInstanceID(id); o != nullptr && o->IsPersistent())
                Object::DestroyImmediate(o);
        DestroyPersistentManager();
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(m_Folder);
    }

    // Refers to the script instance's own memory, so a value the animator writes is visible at the
    // next read without fetching anything again.
    IconSwap& Fields() const { return *static_cast<IconSwap*>(badge->GetInstance()); }
    void Show() const
    {
        // Calls Show by name through the scripting layer, as the engine calls a script, and
        // expects no exception to come back.
        ScriptingInvocation invocation;
        invocation.InitWithMethodName(IconSwapClass(), "Show");
        ASSERT_NE(invocation.method, nullptr);
        invocation.object = badge->GetInstance();
        ScriptingObjectPtr exception = nullptr;
        invocation.Invoke(&exception);
        EXPECT_EQ(exception, nullptr);
    }
    std::string SpriteShown() const
    {
        const Sprite* sprite = renderer->GetSprite();
        return sprite != nullptr ? sprite->GetName() : "";
    }

    ::MonoBehaviour* badge = nullptr;
    SpriteRenderer* renderer = nullptr;
    Animator* animator = nullptr;

private:
    std::string m_Folder;
    PersistentManager* m_Manager = nullptr;
    std::vector<int32_t> m_IDs;
};
} // namespace

// The strings given to Field are the names that curves bind by, so they must match the attributes
// used in the clip and in the binding test.
void RegisterAnimatorScriptReferenceTestScripts(ScriptImage* image)
{
    ScriptClassBuilder<IconSwap>(image, "AnimatedFields", "IconSwap", ScriptClassSlot<TE::MonoBehaviour>::klass)
        .Field("m_Icon", &IconSwap::m_Icon)
        .Field("m_Look", &IconSwap::m_Look)
        .Field("m_Count", &IconSwap::m_Count)
        .Field("m_Partner", &IconSwap::m_Partner)
        .Method<&IconSwap::Show>("Show");
}

// The clip's reference curves reach the script's sprite and material fields
// and the script shows what the clip put there; the int field and the
// reference to another script are no animatable fields and stay as stored.
TEST_F(AnimatorScriptReferences, TheClipSwapsTheScriptsSpriteAndMaterial)
{
    ASSERT_NE(animator->GetRuntimeAnimatorController(), nullptr);
    constexpr float kFrame = 1.0f / 30.0f;
    // The updates add up over the steps: the looks come after 3, 18 and 33 updates, which is 0.1,
    // 0.6 and 1.1 seconds of animation time.
    const struct
    {
        int frames; // updates before the look
        const char* icon;
        const char* look;
    } steps[] = {{3, "icon0", "look0"}, {15, "icon1", "look1"}, {15, "icon0", "look0"}};
    for (const auto& step : steps)
    {
        for (int frame = 0; frame < step.frames; ++frame)
            GetAnimatorManager()->Update(kFrame);
        SCOPED_TRACE(step.icon);
        EXPECT_EQ(NameOf(Fields().m_Icon), step.icon);
        EXPECT_EQ(NameOf(Fields().m_Look), step.look);
        // The animator changes the script's field, not the renderer; the renderer follows when
        // Show copies the field over.
        Show();
        EXPECT_EQ(SpriteShown(), step.icon);
        EXPECT_EQ(Fields().m_Count, 7);
        EXPECT_EQ(Fields().m_Partner, nullptr);
    }
}

// Binding directly: a reference curve answers the field's engine class, a
// float curve cannot take a reference field nor a reference curve a float
// one, and a key naming an object of another class clears the field
// instead of handing the script a wrapper of the wrong type.
TEST_F(AnimatorScriptReferences, BindingAnswersTheClassAndKeepsTheFieldsType)
{
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    ASSERT_NE(cache, nullptr);
    Transform& transform = *badge->GetGameObject().QueryTransform();
    // Builds a binding as a clip stores it: the attribute as a hashed name, the class as
    // MonoBehaviour and the script by the instance ID of its MonoScript. The flag sets the curve
    // kind in the binding and also picks the matching bind call.
    const auto bind = [&](const char* attribute, bool reference, CurveTarget& target) {
        GenericBinding binding;
        binding.attribute = kinetra::NameToID(attribute);
        binding.classID = uint16_t(::MonoBehaviour::kClassID);
        binding.isPPtrCurve = reference ? 1 : 0;
        binding.script.SetInstanceID(badge->GetScript()->GetInstanceID());
        return reference ? cache->BindReferenceCurve(binding, transform, target) : cache->BindFloatCurve(binding, transform, target);
    };
    // A successful reference binding answers the class ID of the field's type, which tells the
    // caller what kind of object the curve may deliver.
    const struct
    {
        const char* attribute;
        bool reference;
        int answer;
    } cases[] = {{"m_Icon", true, Sprite::kClassID}, {"m_Look", true, Material::kClassID}, {"m_Icon", false, kBindFailed},
        {"m_Count", false, kBindFailed}, {"m_Count", true, kBindFailed}, {"m_Partner", true, kBindFailed}, {"m_Missing", true, kBindFailed}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.attribute) + (c.reference ? " reference" : " float"));
        CurveTarget target;
        EXPECT_EQ(bind(c.attribute, c.reference, target), c.answer);
        if (c.answer == kBindFailed)
        {
            EXPECT_EQ(target.targetKind, uint32_t(CurveTarget::kUnbound));
        }
    }

    CurveTarget icon;
    ASSERT_EQ(bind("m_Icon", true, icon), Sprite::kClassID);
    EXPECT_EQ(ReadCurveTargetReference(icon), 0) << "the stored value is the default";
    // One animator update loads the clip's sprites and materials.
    GetAnimatorManager()->Update(1.0f / 30.0f);
    std::vector<Object*> sprites, materials;
    Object::FindObjectsOfType(Sprite::kClassID, &sprites, false);
    Object::FindObjectsOfType(Material::kClassID, &materials, false);
    ASSERT_FALSE(sprites.empty());
    ASSERT_FALSE(materials.empty());
    // The result tells whether the write changed something: the second write of the same sprite
    // below gives false.
    EXPECT_TRUE(WriteCurveTargetReference(icon, 0));
    EXPECT_TRUE(WriteCurveTargetReference(icon, sprites[0]->GetInstanceID()));
    EXPECT_FALSE(WriteCurveTargetReference(icon, sprites[0]->GetInstanceID()));
    EXPECT_EQ(ReadCurveTargetReference(icon), sprites[0]->GetInstanceID());
    // The field holds a wrapper that leads back to the very same native sprite, not to a copy.
    EXPECT_EQ(ScriptingObjectToObjectOrNull<Object>(Fields().m_Icon), sprites[0]);
    // The material's ID is valid but of the wrong class. The write still counts as a change, since
    // the sprite that was there is replaced by null.
    EXPECT_TRUE(WriteCurveTargetReference(icon, materials[0]->GetInstanceID()));
    EXPECT_EQ(Fields().m_Icon, nullptr);
    // A refused object does not spoil the target: it takes a sprite again, and ID 0 then clears
    // the field on purpose.
    EXPECT_TRUE(WriteCurveTargetReference(icon, sprites[0]->GetInstanceID()));
    EXPECT_TRUE(WriteCurveTargetReference(icon, 0));
    EXPECT_EQ(Fields().m_Icon, nullptr);
}
