#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "ScriptApi/MathTypes.h"
#include "ScriptApi/TevloEngineObjects.h"
#include "ScriptApi/Tests/ScriptComponentFixture.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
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

ScriptClass* FieldSwayClass()
{
    static ScriptClass* klass = nullptr;
    if (klass == nullptr)
    {
        RtString error;
        ScriptRegisterAssembly(
            "AnimatedFields.dll",
            [](ScriptImage* image) {
                klass = ScriptClassBuilder<FieldSway>(image, "AnimatedFields", "FieldSway", ScriptClassSlot<TE::MonoBehaviour>::klass)
                            .Field("m_Amount", &FieldSway::m_Amount, kScriptFieldPublic)
                            .Field("m_Lit", &FieldSway::m_Lit, kScriptFieldPublic)
                            .Field("m_Count", &FieldSway::m_Count, kScriptFieldPublic)
                            .Field("m_Offset", &FieldSway::m_Offset, kScriptFieldPublic);
            },
            &error);
        EXPECT_NE(klass, nullptr) << error.c_str();
    }
    return klass;
}

ClipFloatCurve Ramp(const char* path, const char* attribute, float from, float to)
{
    ClipFloatCurve c;
    c.path = path;
    c.attribute = attribute;
    c.classID = ::MonoBehaviour::kClassID;
    Keyframe a(0.0f, from), b(1.0f, to);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = to - from;
    c.curve.AddKey(a);
    c.curve.AddKey(b);
    return c;
}

class LegacyScriptFields : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        ASSERT_NE(FieldSwayClass(), nullptr);
        root = &Make("Figure");
        child = &Make("Child");
        Parent(*child, *root);
        std::string error;
        animation = static_cast<Animation*>(AddComponentFromName(*root, "Animation", &error));
        ASSERT_NE(animation, nullptr) << error;
        for (GameObject* go : {root, child})
        {
            auto* behaviour = static_cast<::MonoBehaviour*>(AddComponentOfClassOrScript(*go, ::MonoBehaviour::kClassID, FieldSwayClass(), &error));
            ASSERT_NE(behaviour, nullptr) << error;
            ASSERT_TRUE(behaviour->IsInstanceAlive());
            Fields(*behaviour).m_Count = 7;
            scripts.push_back(behaviour);
        }
        // The clip as the data builder writes legacy clips.
        AnimationClipDescription d;
        d.name = "sway";
        d.floats = {Ramp("", "m_Amount", 0.0f, 2.0f), Ramp("", "m_Lit", 1.0f, -1.0f), Ramp("", "m_Count", 0.0f, 100.0f),
            Ramp("Child", "m_Offset.y", 1.0f, 3.0f), Ramp("", "m_Missing", 0.0f, 1.0f), Ramp("Nobody", "m_Amount", 5.0f, 5.0f)};
        AnimationClip* clip = AddLegacyAnimationClip(m_Builder, "sharedassets0.assets", d);
        ASSERT_NE(clip, nullptr);
        animation->SetClips({clip});
        animation->SetClip(clip);
        state = animation->GetState("sway");
        ASSERT_NE(state, nullptr);
        animation->Play(*state, Animation::kStopAll);
    }

    static FieldSway& Fields(::MonoBehaviour& behaviour) { return *static_cast<FieldSway*>(behaviour.GetInstance()); }
    void SampleAt(float time)
    {
        state->SetTime(time);
        animation->SampleInternal();
    }

    GameObject* root = nullptr;
    GameObject* child = nullptr;
    Animation* animation = nullptr;
    AnimationState* state = nullptr;
    std::vector<::MonoBehaviour*> scripts;
    DataFolderBuilder m_Builder;
};
} // namespace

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
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        SampleAt(c.time);
        EXPECT_NEAR(Fields(*scripts[0]).m_Amount, c.amount, 1e-4f);
        EXPECT_EQ(Fields(*scripts[0]).m_Lit, c.lit);
        EXPECT_EQ(Fields(*scripts[0]).m_Count, 7) << "int fields are not animated";
        EXPECT_NEAR(Fields(*scripts[1]).m_Offset.y, c.offsetY, 1e-3f);
        EXPECT_EQ(Fields(*scripts[1]).m_Amount, 0.0f) << "the child's own float has no curve";
        EXPECT_EQ(Fields(*scripts[1]).m_Offset.x, 0.0f);
    }
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}

// A component that gets a new instance is written in its new instance, and
// one left without any is not written at all: the binding never keeps the
// address of an instance the component no longer holds.
TEST_F(LegacyScriptFields, ANewInstanceIsWrittenAndALostOneIsNot)
{
    SampleAt(0.5f);
    ASSERT_NEAR(Fields(*scripts[0]).m_Amount, 1.0f, 1e-4f);
    ScriptingObjectPtr old = scripts[0]->GetInstance();
    ScriptingObjectPtr fresh = ScriptObjectNew(FieldSwayClass());
    ASSERT_NE(fresh, nullptr);
    scripts[0]->RebuildInstance(FieldSwayClass(), fresh);
    ASSERT_EQ(scripts[0]->GetInstance(), fresh);
    SampleAt(0.25f);
    EXPECT_NEAR(Fields(*scripts[0]).m_Amount, 0.5f, 1e-4f);
    EXPECT_NEAR(static_cast<FieldSway*>(old)->m_Amount, 1.0f, 1e-4f) << "the old instance was written";
    scripts[0]->ReleaseInstance();
    ASSERT_FALSE(scripts[0]->IsInstanceAlive());
    SampleAt(0.75f);
    EXPECT_NEAR(Fields(*scripts[1]).m_Offset.y, 2.5f, 1e-3f) << "the other script still plays";
}
