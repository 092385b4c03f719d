#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/Tests/BuiltLevel.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/DataBuilder/AnimatedScriptSceneBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
const bool g_AnimationInstalled = (InstallAnimationModule(), true);

namespace TE = TevloEngine;

// A script whose fields a legacy clip animates: a float, a bool, an int
// (not animatable by legacy clips) and a nested value's member.
struct FieldSway : TE::MonoBehaviour
{
    float m_Amount;
    bool m_Lit;
    int32_t m_Count;
    TE::Vector3 m_Offset;
};

ScriptingClassPtr FieldSwayClass() { return GetTestClass("AnimatedFields", "FieldSway"); }

// The data builder's animated script scene written to a folder of the
// test's own and read back through a persistent manager as a level loads.
class LegacyScriptFields : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetTestMonoManager();
        ASSERT_NE(FieldSwayClass(), nullptr);
        m_Folder = WriteBuiltLevel("legacy-script-fields", [](DataFolderBuilder& builder) {
            AddAnimatedScriptScene(builder, "level0", "sharedassets0.assets", AnimatedScriptClass{"AnimatedFields", "FieldSway", "Tests.dll"});
        });
        ASSERT_FALSE(m_Folder.empty());
        m_Manager = CreatePersistentManager();
        LogCapture log;
        m_IDs = ReadLevelObjects(*m_Manager, "level0");
        ASSERT_FALSE(HasFailure());
        for (int32_t id : m_IDs)
            if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
            {
                if (go->QueryTransform()->GetParent() == nullptr)
                    go->ActivateHierarchy(0);
                if (::MonoBehaviour* behaviour = go->QueryComponentOfType<::MonoBehaviour>())
                    (std::string(go->GetName()) == "Tip" ? tip : swayer) = behaviour;
                if (Animation* a = go->QueryComponentOfType<Animation>())
                    animation = a;
            }
        EXPECT_EQ(log.Count(), 0u) << log.AllText();
        ASSERT_TRUE(swayer != nullptr && tip != nullptr && animation != nullptr);
        ASSERT_TRUE(swayer->IsInstanceAlive() && tip->IsInstanceAlive());
        state = animation->GetState("sway");
        ASSERT_NE(state, nullptr);
        animation->Play(*state, Animation::kStopAll);
    }
    void TearDown() override
    {
        for (auto it = m_IDs.rbegin(); it != m_IDs.rend(); ++it)
            if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(*it)))
                if (go->QueryTransform() == nullptr || go->QueryTransform()->GetParent() == nullptr)
                    DestroyObjectChecked(go, true);
        for (int classID : {AnimationClip::kClassID, MonoScript::kClassID})
        {
            std::vector<int> ids;
            Object::FindAllDerivedObjectIDs(classID, &ids, false);
            for (int id : ids)
                if (Object* o = Object::FindObjectByInstanceID(id); o != nullptr && o->IsPersistent())
                    Object::DestroyImmediate(o);
        }
        DestroyPersistentManager();
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(m_Folder);
    }

    static FieldSway& Fields(::MonoBehaviour& behaviour) { return *static_cast<FieldSway*>(behaviour.GetInstance()); }
    void SampleAt(float time)
    {
        state->SetTime(time);
        animation->SampleInternal();
    }

    ::MonoBehaviour* swayer = nullptr;
    ::MonoBehaviour* tip = nullptr;
    Animation* animation = nullptr;
    AnimationState* state = nullptr;

private:
    std::string m_Folder;
    PersistentManager* m_Manager = nullptr;
    std::vector<int32_t> m_IDs;
};
} // namespace

void RegisterLegacyScriptFieldTestScripts(ScriptImage* image)
{
    ScriptClassBuilder<FieldSway>(image, "AnimatedFields", "FieldSway", ScriptClassSlot<TE::MonoBehaviour>::klass)
        .Field("m_Amount", &FieldSway::m_Amount)
        .Field("m_Lit", &FieldSway::m_Lit)
        .Field("m_Count", &FieldSway::m_Count)
        .Field("m_Offset", &FieldSway::m_Offset);
}

// Float and bool fields of the instance, and members of its value fields,
// follow the clip (a bool is on away from zero, on either side); an int field, a field the class lacks and a path that
// names nothing stay unbound without a message.
TEST_F(LegacyScriptFields, FloatAndBoolFieldsFollowTheClip)
{
    struct Case
    {
        float time;
        float amount;
        bool lit;
        float offsetY;
    };
    const Case cases[] = {{0.0f, 0.0f, true, 1.0f}, {0.25f, 0.5f, true, 1.5f}, {0.5f, 1.0f, false, 2.0f}, {0.5002f, 1.0004f, false, 2.0004f}, {0.9995f, 1.999f, true, 2.999f}};
    LogCapture log;
    // The values the builder stored, before the clip plays.
    EXPECT_EQ(Fields(*swayer).m_Amount, 0.25f);
    EXPECT_FALSE(Fields(*swayer).m_Lit);
    EXPECT_EQ(Fields(*swayer).m_Count, 7);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        SampleAt(c.time);
        EXPECT_NEAR(Fields(*swayer).m_Amount, c.amount, 1e-4f);
        EXPECT_EQ(Fields(*swayer).m_Lit, c.lit);
        EXPECT_EQ(Fields(*swayer).m_Count, 7) << "int fields are not animated";
        EXPECT_NEAR(Fields(*tip).m_Offset.y, c.offsetY, 1e-3f);
        EXPECT_EQ(Fields(*tip).m_Amount, 0.25f) << "the child's own float has no curve";
        EXPECT_EQ(Fields(*tip).m_Offset.x, 0.0f);
    }
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}

// A component that gets a new instance is written in its new instance, and
// one left without any is not written at all: the binding never keeps the
// address of an instance the component no longer holds.
TEST_F(LegacyScriptFields, ANewInstanceIsWrittenAndALostOneIsNot)
{
    SampleAt(0.5f);
    ASSERT_NEAR(Fields(*swayer).m_Amount, 1.0f, 1e-4f);
    ScriptingObjectPtr old = swayer->GetInstance();
    ScriptingObjectPtr fresh = ScriptObjectNew(FieldSwayClass());
    ASSERT_NE(fresh, nullptr);
    swayer->RebuildInstance(FieldSwayClass(), fresh);
    ASSERT_EQ(swayer->GetInstance(), fresh);
    SampleAt(0.25f);
    EXPECT_NEAR(Fields(*swayer).m_Amount, 0.5f, 1e-4f);
    EXPECT_NEAR(static_cast<FieldSway*>(old)->m_Amount, 1.0f, 1e-4f) << "the old instance was written";
    swayer->ReleaseInstance();
    ASSERT_FALSE(swayer->IsInstanceAlive());
    SampleAt(0.75f);
    EXPECT_NEAR(Fields(*tip).m_Offset.y, 2.5f, 1e-3f) << "the other script still plays";
}

// The animator's binding of the same fields: float and bool fields of the
// script, written in the component's instance of the moment; an int field
// is not animatable and stays unbound.
TEST_F(LegacyScriptFields, TheAnimatorBindsFloatAndBoolFieldsThroughTheCurrentInstance)
{
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    ASSERT_NE(cache, nullptr);
    Transform& transform = *swayer->GetGameObject().QueryTransform();
    const auto bind = [&](const char* attribute, CurveTarget& target) {
        GenericBinding binding;
        binding.attribute = kinetra::NameToID(attribute);
        binding.classID = uint16_t(::MonoBehaviour::kClassID);
        binding.script.SetInstanceID(swayer->GetScript()->GetInstanceID());
        return cache->BindFloatCurve(binding, transform, target);
    };
    CurveTarget amount, lit, count, missing, nested;
    EXPECT_EQ(bind("m_Amount", amount), kBoundFloatValue);
    EXPECT_EQ(bind("m_Lit", lit), kBoundBoolValue);
    EXPECT_EQ(bind("m_Count", count), kBindFailed);
    EXPECT_EQ(count.targetKind, uint32_t(CurveTarget::kUnbound));
    EXPECT_FALSE(WriteCurveTargetFloat(count, 41.6f));
    EXPECT_EQ(Fields(*swayer).m_Count, 7);
    EXPECT_EQ(bind("m_Missing", missing), kBindFailed);
    EXPECT_EQ(missing.targetKind, uint32_t(CurveTarget::kUnbound));
    EXPECT_EQ(ReadCurveTargetFloat(amount), 0.25f) << "the stored value is the default";

    EXPECT_TRUE(WriteCurveTargetFloat(amount, 1.5f));
    EXPECT_TRUE(WriteCurveTargetFloat(lit, -0.5f));
    EXPECT_EQ(Fields(*swayer).m_Amount, 1.5f);
    EXPECT_TRUE(Fields(*swayer).m_Lit);

    ScriptingObjectPtr old = swayer->GetInstance();
    ScriptingObjectPtr fresh = ScriptObjectNew(FieldSwayClass());
    ASSERT_NE(fresh, nullptr);
    swayer->RebuildInstance(FieldSwayClass(), fresh);
    WriteCurveTargetFloat(amount, 0.75f);
    EXPECT_EQ(Fields(*swayer).m_Amount, 0.75f);
    EXPECT_EQ(static_cast<FieldSway*>(old)->m_Amount, 1.5f) << "the old instance was written";
    swayer->ReleaseInstance();
    EXPECT_FALSE(WriteCurveTargetFloat(amount, 2.0f));
    EXPECT_EQ(ReadCurveTargetFloat(amount), 0.0f);
}
