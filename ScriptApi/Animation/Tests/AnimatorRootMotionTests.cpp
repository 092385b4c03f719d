#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/TestFiles.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RootMotionRecord.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/TimeManager.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/HumanoidAvatarBuilder.h"
#include "Tools/DataBuilder/HumanoidClipBuilder.h"
#include "Tools/DataBuilder/HumanoidFigureBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"

namespace
{
// The modules take their engine slots before the test process starts the
// engine, as the player's start-up does.
const bool g_ModulesInstalled = (InstallAnimationModule(), InstallPhysicsModule(), InstallPhysics2DModule(), true);

namespace TE = TevloEngine;

uint32_t Hash(const char* name) { return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)))); }

// A host clock the test moves by hand.
class SteppedClock : public HostClock
{
public:
    uint64_t ticks = 1'000'000'000ull;
    uint64_t GetTicks() const override { return ticks; }
    void GetTimebase(uint32_t& n, uint32_t& d) const override { n = d = 1; }
};

// "OnAnimatorIK" as a script hears it: the object's name and the layer.
std::vector<std::string> g_IKCalls;

struct IKProbe : TE::MonoBehaviour
{
    void OnAnimatorIK(int32_t layer)
    {
        TE::GameObject* go = get_gameObject();
        g_IKCalls.push_back(std::string(go != nullptr ? ScriptStringToUtf8(go->get_name()).c_str() : "?") + ":" + std::to_string(layer));
    }
};

// Where the watched bone stands when "OnAnimatorIK" reaches a script, per
// layer.
Transform* g_WatchedBone = nullptr;
std::vector<Vector3f> g_BoneInIK;

struct BoneReader : TE::MonoBehaviour
{
    void OnAnimatorIK(int32_t)
    {
        if (g_WatchedBone != nullptr)
            g_BoneInIK.push_back(g_WatchedBone->GetPosition());
    }
};

ScriptClass* BoneReaderClass()
{
    static ScriptClass* klass = nullptr;
    if (klass == nullptr)
    {
        RtString error;
        ScriptRegisterAssembly(
            "AnimatorBoneReaders.dll",
            [](ScriptImage* image) {
                klass = ScriptClassBuilder<BoneReader>(image, "AnimatorBoneReaders", "BoneReader", ScriptClassSlot<TE::MonoBehaviour>::klass)
                            .Method<&BoneReader::OnAnimatorIK>("OnAnimatorIK");
            },
            &error);
    }
    return klass;
}

ScriptClass* IKProbeClass()
{
    static ScriptClass* klass = nullptr;
    if (klass == nullptr)
    {
        RtString error;
        ScriptRegisterAssembly(
            "AnimatorProbes.dll",
            [](ScriptImage* image) {
                klass = ScriptClassBuilder<IKProbe>(image, "AnimatorProbes", "IKProbe", ScriptClassSlot<TE::MonoBehaviour>::klass)
                            .Method<&IKProbe::OnAnimatorIK>("OnAnimatorIK");
            },
            &error);
    }
    return klass;
}

enum class Body
{
    None,
    Kinematic3D,
    Dynamic3D,
    Kinematic2D,
    Dynamic2D,
    Controller,
    ControllerAgainstWall,
};

// Animators over the physics of their game objects, stepped in fixed steps
// on a clock of the test's own: 3D and 2D physics, the time manager, and a
// one-layer controller whose clip moves nothing.
class AnimatorRootMotion : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        ASSERT_TRUE(g_ModulesInstalled);
        g_IKCalls.clear();
        SetHostClock(&m_Clock);
        m_PreviousTime = GetManagerTable().GetManagerIfExists(kTimeManagerSlot);
        m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerTable().SetManager(kTimeManagerSlot, m_Time);
        m_Time->ResetTime();
        m_Physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Physics->Reset();
        GetManagerTable().SetManager(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Controllers[0] = Controller("one", {true});
        m_Controllers[1] = Controller("three", {true, false, true});
    }
    void TearDown() override
    {
        ScriptComponentFixture::TearDown();
        GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
        Object::DestroyImmediate(m_Physics);
        PhysicsManager::RecreateSceneIfEmpty();
        GetManagerTable().SetManager(kTimeManagerSlot, m_PreviousTime);
        Object::DestroyImmediate(m_Time);
        SetHostClock(nullptr);
    }

    // A controller with one layer per flag (the layer's IK pass), every
    // layer playing the same still state.
    AnimatorController* Controller(const char* name, const std::vector<bool>& ikPasses)
    {
        AnimationClipDescription still;
        still.name = std::string(name) + "-still";
        still.loopTime = true;
        ClipVector3Curve curve;
        curve.path = "Unused";
        curve.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        curve.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(0, 0, 0)));
        still.positions = {curve};
        AnimatorControllerDescription description;
        description.name = name;
        description.clips = {AddAnimationClip(m_Builder, "sharedassets0.assets", still)};
        kinetra::StateMachineDescription machine;
        machine.states = {kinetra::MakeClipState(Hash("Still"), 1, 0, true)};
        description.controller.stateMachines = {machine};
        for (bool ik : ikPasses)
        {
            kinetra::LayerDescription layer;
            layer.ikPass = ik;
            description.controller.layers.push_back(layer);
        }
        AnimatorController* controller = AddAnimatorController(m_Builder, "sharedassets0.assets", description);
        EXPECT_NE(controller, nullptr);
        return controller;
    }

    Animator& AnimatorOn(GameObject& go, AnimatorController* controller)
    {
        std::string error;
        auto* animator = static_cast<Animator*>(AddComponentFromName(go, "Animator", &error));
        EXPECT_NE(animator, nullptr) << error;
        animator->SetUpdateMode(1);
        animator->SetRuntimeAnimatorController(controller);
        return *animator;
    }

    GameObject& MakeAt(const char* name, const Vector3f& position)
    {
        GameObject& go = Make(name);
        go.QueryTransform()->SetPosition(position);
        return go;
    }

    void AddBody(GameObject& go, Body body)
    {
        std::string error;
        switch (body)
        {
        case Body::None:
            break;
        case Body::Kinematic3D:
        case Body::Dynamic3D:
        {
            auto* rb = static_cast<Rigidbody*>(AddComponentFromName(go, "Rigidbody", &error));
            ASSERT_NE(rb, nullptr) << error;
            rb->SetIsKinematic(body == Body::Kinematic3D);
            break;
        }
        case Body::Kinematic2D:
        case Body::Dynamic2D:
        {
            auto* rb = static_cast<Rigidbody2D*>(AddComponentFromName(go, "Rigidbody2D", &error));
            ASSERT_NE(rb, nullptr) << error;
            rb->GetBody2D().SetIsKinematic(body == Body::Kinematic2D);
            break;
        }
        case Body::Controller:
        case Body::ControllerAgainstWall:
            ASSERT_NE(AddComponentFromName(go, "CharacterController", &error), nullptr) << error;
            if (body == Body::ControllerAgainstWall)
            {
                // The controller fits a bare object at radius 0.5: the wall
                // leaves it a short way to go.
                GameObject& wall = MakeAt("wall", go.QueryTransform()->GetPosition() + Vector3f(1.2f, 0, 0));
                ASSERT_NE(AddComponentFromName(wall, "BoxCollider", &error), nullptr) << error;
            }
            break;
        }
    }

    // One frame of the clock with its fixed steps, as the player loop runs
    // them: the physics list's pass A, where the animator's root motion
    // goes to the object, then the physics steps and pass B.
    template<class RootMotion>
    void Frame(RootMotion rootMotion)
    {
        m_Clock.ticks += 20'000'000ull;
        m_Time->Update();
        while (m_Time->StepFixedTime())
        {
            GetAnimatorManager()->FixedUpdateFirstPass();
            rootMotion();
            m_Physics->FixedUpdateWith(m_Time->GetFixedDeltaTime());
            GetPhysics2DManager()->FixedUpdateWith(m_Time->GetFixedDeltaTime());
            GetAnimatorManager()->FixedUpdateSecondPass();
            ++m_Steps;
        }
    }

    SteppedClock m_Clock;
    Object* m_PreviousTime = nullptr;
    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Physics = nullptr;
    DataFolderBuilder m_Builder;
    AnimatorController* m_Controllers[2] = {};
    int m_Steps = 0;
};

float AngleAboutZ(const Quaternionf& q) { return 2.0f * std::atan2(q.z, q.w); }

Quaternionf TurnAboutZ(float angle) { return Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)); }
} // namespace

// Every kind of body ends where the root motion leads, each by its own
// means: rigid bodies take the motion (and consume it, so the animator
// leaves the transform to the physics step), a controller moves itself, and
// without any of them the animator moves the transform.
TEST_F(AnimatorRootMotion, EachBodyTakesTheMotionAndTheTransformFollowsWithoutOne)
{
    struct Case
    {
        const char* name;
        Body body;
        bool consumedByBody;
    };
    const Case cases[] = {
        {"none", Body::None, false},
        {"kinematic rigid body", Body::Kinematic3D, true},
        {"dynamic rigid body", Body::Dynamic3D, true},
        {"kinematic 2D rigid body", Body::Kinematic2D, true},
        {"dynamic 2D rigid body", Body::Dynamic2D, true},
        {"character controller", Body::Controller, false},
    };
    const Vector3f step(0.05f, 0.0f, 0.0f);
    const float turn = 0.1f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& go = MakeAt(c.name, Vector3f(0, 1, 0));
        AddBody(go, c.body);
        Animator& animator = AnimatorOn(go, m_Controllers[0]);
        Transform& transform = *go.QueryTransform();
        const int before = m_Steps;
        bool firstStep = true;
        while (m_Steps - before < 10)
            Frame([&] {
                const Vector3f at = transform.GetPosition();
                animator.ApplyBuiltinRootMotion(step, TurnAboutZ(turn), 0.0f);
                // A body that consumed the motion moves in the physics step:
                // the animator wrote nothing into the transform.
                if (firstStep && c.consumedByBody)
                {
                    EXPECT_EQ(transform.GetPosition().x, at.x);
                }
                firstStep = false;
            });
        const int steps = m_Steps - before;
        const Vector3f p = transform.GetPosition();
        EXPECT_NEAR(p.x, steps * step.x, 0.02f);
        // The gravity weight 0 keeps the bodies level under gravity.
        EXPECT_NEAR(p.y, 1.0f, 0.02f);
        EXPECT_NEAR(p.z, 0.0f, 1e-3f);
        EXPECT_NEAR(AngleAboutZ(transform.GetRotation()), steps * turn, 0.02f);
        DestroyObjectChecked(&go, true);
    }
}

// Gravity weight 1: the bodies fall as they would without the animator,
// while the motion carries them along.
TEST_F(AnimatorRootMotion, FullGravityWeightLeavesTheFallToGravity)
{
    for (Body body : {Body::Dynamic3D, Body::Dynamic2D})
    {
        SCOPED_TRACE(int(body));
        GameObject& go = MakeAt("faller", Vector3f(0, 1, 0));
        AddBody(go, body);
        Animator& animator = AnimatorOn(go, m_Controllers[0]);
        const int before = m_Steps;
        while (m_Steps - before < 10)
            Frame([&] { animator.ApplyBuiltinRootMotion(Vector3f(0.05f, 0, 0), Quaternionf(), 1.0f); });
        const float t = float(m_Steps - before) * m_Time->GetFixedDeltaTime();
        const Vector3f p = go.QueryTransform()->GetPosition();
        EXPECT_NEAR(p.x, float(m_Steps - before) * 0.05f, 0.02f);
        // About half g t squared below the start (the integrators differ a little).
        EXPECT_NEAR(p.y, 1.0f - 0.5f * 9.81f * t * t, 0.05f);
        DestroyObjectChecked(&go, true);
    }
}

// A clip without a gravity curve hands on its height flag as the gravity
// weight: a clip that keeps the root's height in its pose leaves the fall to
// gravity, one that moves the root vertically holds the body level.
TEST_F(AnimatorRootMotion, TheClipsHeightFlagIsTheGravityWeightTheBodyGets)
{
    auto* avatar = dynamic_cast<Avatar*>(m_Builder.CreateObject("sharedassets0.assets", Avatar::kClassID));
    ASSERT_NE(avatar, nullptr);
    {
        // The humanoid figure's skeleton without its human: a generic
        // avatar with a root-motion node.
        kinetra::AvatarConstant* constant = BuildHumanoidAvatarConstant(avatar->BeginAvatar());
        ASSERT_NE(constant, nullptr);
        constant->m_Human.Set(nullptr);
        constant->m_HumanSkeletonIndexCount = 0;
        constant->m_HumanSkeletonIndexArray.Set(nullptr);
        constant->m_HumanSkeletonReverseIndexCount = 0;
        constant->m_HumanSkeletonReverseIndexArray.Set(nullptr);
        ASSERT_TRUE(avatar->EndAvatar(constant));
    }
    for (bool heightInPose : {false, true})
    {
        SCOPED_TRACE(heightInPose ? "height kept in the pose" : "height as root motion");
        // The root slides along x at one unit a second and has no gravity curve.
        const char* name = heightInPose ? "slide-kept" : "slide";
        auto* clip = dynamic_cast<AnimationClip*>(m_Builder.CreateObject("sharedassets0.assets", AnimationClip::kClassID));
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(BuildRootMotionSlideClip(
            *clip, name, [heightInPose](kinetra::ClipMuscleConstant& c) { c.m_LoopBlendPositionY = heightInPose; }, true));
        AnimatorController* controller = AddSingleClipController(m_Builder, "sharedassets0.assets", name, clip, "Slide");
        ASSERT_NE(controller, nullptr);

        GameObject& go = MakeAt(name, Vector3f(0, 1, 0));
        AddBody(go, Body::Dynamic3D);
        Animator& animator = AnimatorOn(go, controller);
        animator.SetAvatar(avatar);
        animator.SetApplyRootMotion(true);
        animator.ClearBindings(); // bound again, with the avatar, on the next frame
        const int before = m_Steps;
        while (m_Steps - before < 10)
            Frame([] {});
        ASSERT_TRUE(animator.HasRootSource());
        const float t = float(m_Steps - before) * m_Time->GetFixedDeltaTime();
        const Vector3f p = go.QueryTransform()->GetPosition();
        EXPECT_GT(p.x, 0.1f) << "the clip moves the body";
        EXPECT_NEAR(p.y, heightInPose ? 1.0f - 0.5f * 9.81f * t * t : 1.0f, 0.05f);
        DestroyObjectChecked(&go, true);
    }
}

// A controller moves with collisions: its move is kept, so the character
// stops at the wall instead of being put where the motion alone leads.
TEST_F(AnimatorRootMotion, AControllerStopsAtAWallAndTheAnimatorKeepsItThere)
{
    GameObject& go = MakeAt("walker", Vector3f(0, 1, 0));
    AddBody(go, Body::ControllerAgainstWall);
    Animator& animator = AnimatorOn(go, m_Controllers[0]);
    for (int i = 0; i < 10; ++i)
        Frame([&] { animator.ApplyBuiltinRootMotion(Vector3f(0.2f, 0, 0), Quaternionf(), 0.0f); });
    const Vector3f p = go.QueryTransform()->GetPosition();
    EXPECT_GT(p.x, 0.0f);
    EXPECT_LT(p.x, 0.5f);
}

// A payload some earlier component consumed moves no body.
TEST_F(AnimatorRootMotion, AConsumedPayloadMovesNoBody)
{
    const Body bodies[] = {Body::Kinematic3D, Body::Dynamic3D, Body::Kinematic2D, Body::Dynamic2D, Body::Controller};
    for (Body body : bodies)
    {
        SCOPED_TRACE(int(body));
        GameObject& go = MakeAt("body", Vector3f(0, 1, 0));
        AddBody(go, body);
        if (Rigidbody* rb = go.QueryComponentOfType<Rigidbody>())
            rb->SetUseGravity(false);
        if (Rigidbody2D* rb = go.QueryComponentOfType<Rigidbody2D>())
            rb->GetBody2D().SetGravityScale(0.0f);
        for (int i = 0; i < 5; ++i)
            Frame([&] {
                RootMotionRecord record;
                record.deltaPosition = Vector3f(0.5f, 0.5f, 0.0f);
                record.targetRotation = TurnAboutZ(1.0f);
                record.handled = true;
                MessageData data(kMessageParameterAnimationInternal, reinterpret_cast<intptr_t>(&record));
                go.SendMessageToComponents(kOnAnimatorMoveBuiltin, data);
                EXPECT_TRUE(record.handled);
            });
        const Vector3f p = go.QueryTransform()->GetPosition();
        EXPECT_NEAR(p.x, 0.0f, 1e-4f);
        EXPECT_NEAR(p.y, 1.0f, 1e-4f);
        EXPECT_NEAR(AngleAboutZ(go.QueryTransform()->GetRotation()), 0.0f, 1e-4f);
        DestroyObjectChecked(&go, true);
    }
}

// A humanoid figure from the data builder, loaded as a level, whose
// controller has two layers with IK passes: a script reading a bone in
// "OnAnimatorIK" finds it where this frame's pose put it, in both layers.
TEST_F(AnimatorRootMotion, AnIKScriptSeesThisFramesPoseInEveryLayer)
{
    const std::string folder = TestTempFolder() + "/ik-order";
    DeleteFileOrDirectory(folder);
    CreateDirectoryRecursive(folder);
    {
        DataFolderBuilder builder;
        Shader* shader = AddFlatColorShader(builder, "sharedassets0.assets");
        Material* material = AddFlatColorMaterial(builder, "sharedassets0.assets", *shader, "Skin", ColorRGBAf(1, 1, 1, 1));
        Avatar* avatar = AddHumanoidAvatar(builder, "sharedassets0.assets", "Figure Avatar");
        HumanoidClipDescription raise;
        raise.name = "raise";
        HumanoidClipKey key;
        key.pose.m_RootX.t = kinetra::float4(0.0f, 1.0f, 0.0f, 0.0f);
        key.pose.m_GoalArray[kinetra::kLeftFootGoal].m_X.t = kinetra::float4(0.1f, -0.95f, 0.0f, 0.0f);
        key.pose.m_GoalArray[kinetra::kRightFootGoal].m_X.t = kinetra::float4(-0.1f, -0.95f, 0.0f, 0.0f);
        key.pose.m_DoFArray[HumanBodyMuscleIndex("Left Arm Down-Up")] = 0.9f;
        key.pose.m_DoFArray[HumanBodyMuscleIndex("Left Forearm Stretch")] = -0.7f;
        HumanoidClipKey end = key;
        end.time = 1.0f;
        raise.keys = {key, end};
        AnimationClip* clip = AddHumanoidAnimationClip(builder, "sharedassets0.assets", raise);
        ASSERT_TRUE(avatar != nullptr && clip != nullptr && material != nullptr);
        AnimatorControllerDescription description;
        description.name = "raiser";
        description.clips = {clip};
        kinetra::StateMachineDescription machine;
        machine.states = {kinetra::MakeClipState(Hash("Raise"), 1, 0, true)};
        description.controller.stateMachines = {machine};
        for (int layer = 0; layer < 2; ++layer)
        {
            kinetra::LayerDescription ik;
            ik.ikPass = true;
            description.controller.layers.push_back(ik);
        }
        AnimatorController* controller = AddAnimatorController(builder, "sharedassets0.assets", description);
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(AddHumanoidFigure(builder, "level0", "Figure", *avatar, controller, *material, Vector3f(0, 0, 0)), nullptr);
        ASSERT_TRUE(builder.WriteFolder(folder));
    }
    SetBaseDirectoryForRelativePaths(folder);
    PersistentManager* manager = CreatePersistentManager();
    SerializedFile* scene = manager->GetSerializedFile("level0");
    ASSERT_NE(scene, nullptr);
    std::vector<int32_t> ids;
    for (const SerializedObjectInfo& info : scene->GetObjects())
        ids.push_back(manager->GetInstanceIDFromPathAndFileID("level0", info.localIdentifier));
    for (int32_t id : ids)
        ASSERT_NE(manager->ReadObject(id), nullptr);
    for (int32_t id : ids)
        manager->MakeObjectUnpersistent(id, 1);
    Animator* animator = nullptr;
    for (int32_t id : ids)
        if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)); go != nullptr && go->QueryTransform()->GetParent() == nullptr)
        {
            go->ActivateHierarchy(0);
            animator = go->QueryComponentOfType<Animator>();
        }
    ASSERT_NE(animator, nullptr);
    GameObject& figure = animator->GetGameObject();
    std::string error;
    ASSERT_NE(AddComponentOfClassOrScript(figure, ::MonoBehaviour::kClassID, BoneReaderClass(), &error), nullptr) << error;
    g_WatchedBone = FindDescendantByPath(*figure.QueryTransform(), HumanoidNodePath(14).c_str());
    ASSERT_NE(g_WatchedBone, nullptr);
    g_BoneInIK.clear();
    const Vector3f rest = g_WatchedBone->GetPosition();

    GetAnimatorManager()->Update(1.0f / 30.0f);
    const Vector3f posed = g_WatchedBone->GetPosition();
    EXPECT_GT(Magnitude(posed - rest), 0.05f) << "the clip moves the hand";
    ASSERT_EQ(g_BoneInIK.size(), 2u);
    for (const Vector3f& seen : g_BoneInIK)
        EXPECT_LT(Magnitude(seen - posed), 1e-4f) << seen.x << " " << seen.y << " " << seen.z;
    g_WatchedBone = nullptr;

    for (int32_t id : ids)
        if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)); go != nullptr && go->QueryTransform()->GetParent() == nullptr)
            DestroyObjectChecked(go, true);
    for (int32_t id : ids)
        if (Object* o = Object::FindObjectByInstanceID(id))
            Object::DestroyImmediate(o);
    DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
}

// Scripts hear "OnAnimatorIK" layer by layer up to the most layers of the
// pass, each only for its own layers whose IK pass is on.
TEST_F(AnimatorRootMotion, IKLayersReachScriptsLayerByLayerForTheirIKPasses)
{
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    GameObject& c = Make("c");
    std::string error;
    for (GameObject* go : {&a, &b})
        ASSERT_NE(AddComponentOfClassOrScript(*go, ::MonoBehaviour::kClassID, IKProbeClass(), &error), nullptr) << error;
    Animator* animators[] = {&AnimatorOn(a, m_Controllers[0]), &AnimatorOn(b, m_Controllers[1]), &AnimatorOn(c, m_Controllers[1])};
    for (Animator* animator : animators)
        ASSERT_TRUE(animator->IsBound());
    GetAnimatorManager()->SendIKLayers(animators, 3, 3);
    EXPECT_EQ(g_IKCalls, (std::vector<std::string>{"a:0", "b:0", "b:2"}));

    // An animator unbound by then hears nothing; a bound one without a
    // receiver is passed over.
    g_IKCalls.clear();
    animators[0]->ClearBindings();
    GetAnimatorManager()->SendIKLayers(animators, 3, 3);
    EXPECT_EQ(g_IKCalls, (std::vector<std::string>{"b:0", "b:2"}));

    // Pass B sends them to human animators only: none without avatars.
    g_IKCalls.clear();
    for (int i = 0; i < 3; ++i)
        Frame([] {});
    EXPECT_TRUE(g_IKCalls.empty());
}
