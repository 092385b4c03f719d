#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationInterface.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Tests/LoadedLevelFixture.h"
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/HumanoidAvatarBuilder.h"
#include "Tools/DataBuilder/HumanoidClipBuilder.h"
#include "Tools/DataBuilder/HumanoidFigureBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

using namespace kinetra;

namespace
{
const Vector3f kPlace(0.5f, 0.0f, -0.25f);
constexpr float kStep = 0.25f;

int MuscleIndex(const char* name)
{
    const int m = HumanBodyMuscleIndex(name);
    EXPECT_GE(m, 0) << name;
    return std::max(m, 0);
}

// Over one second the arms and a knee bend while the body walks `walk`
// along x, feet under it.
HumanoidClipDescription Clip(float walk)
{
    HumanoidClipDescription d;
    d.name = "stride";
    HumanoidClipKey start;
    start.pose.m_RootX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
    start.pose.m_GoalArray[kLeftFootGoal].m_X.t = float4(0.1f, -0.95f, 0.0f, 0.0f);
    start.pose.m_GoalArray[kRightFootGoal].m_X.t = float4(-0.1f, -0.95f, 0.0f, 0.0f);
    HumanoidClipKey end = start;
    end.time = 1.0f;
    end.pose.m_RootX.t.x = walk;
    end.pose.m_DoFArray[MuscleIndex("Left Arm Down-Up")] = 0.9f;
    end.pose.m_DoFArray[MuscleIndex("Right Forearm Stretch")] = -0.7f;
    end.pose.m_DoFArray[MuscleIndex("Left Lower Leg Stretch")] = -0.8f;
    end.pose.m_DoFArray[MuscleIndex("Chest Front-Back")] = 0.5f;
    d.keys = {start, end};
    return d;
}

// The data builder's humanoid figure, with its avatar, the clip and a
// controller of one state playing it, read back as a level.
// The loaded level's animator among its objects (the last one when there
// are several).
template<class IDs>
Animator* LevelAnimator(const IDs& levelIDs)
{
    Animator* found = nullptr;
    for (int32_t id : levelIDs)
        if (auto* a = dynamic_cast<Animator*>(Object::FindObjectByInstanceID(id)))
            found = a;
    return found;
}

class HumanoidAnimator : public LoadedLevelFixture
{
protected:
    void Load(float walk)
    {
        LoadLevel("HumanoidAnimator", [walk](DataFolderBuilder& builder) {
            Shader* shader = AddFlatColorShader(builder, "sharedassets0.assets");
            Material* material = AddFlatColorMaterial(builder, "sharedassets0.assets", *shader, "Skin", ColorRGBAf(1, 1, 1, 1));
            Avatar* avatar = AddHumanoidAvatar(builder, "sharedassets0.assets", "Figure Avatar");
            AnimationClip* clip = AddHumanoidAnimationClip(builder, "sharedassets0.assets", Clip(walk));
            ASSERT_TRUE(avatar != nullptr && clip != nullptr && material != nullptr);
            AnimatorController* controller = AddSingleClipController(builder, "sharedassets0.assets", "figure", clip, "Stride");
            ASSERT_NE(controller, nullptr);
            ASSERT_NE(AddHumanoidFigure(builder, "level0", "Figure", *avatar, controller, *material, kPlace), nullptr);
        });
        ASSERT_FALSE(HasFatalFailure());
        animator = LevelAnimator(levelIDs);
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->GetAvatar(), nullptr);
        constant = animator->GetAvatar()->GetAvatarConstant();
        ASSERT_NE(constant, nullptr);
        root = animator->GetGameObject().QueryTransform();
        // Avatar node n is the n-th transform of the hierarchy, depth first.
        bones.clear();
        std::vector<Transform*> stack{root};
        while (!stack.empty())
        {
            Transform* t = stack.back();
            stack.pop_back();
            bones.push_back(t);
            for (int c = t->GetChildrenCount(); c-- > 0;)
                stack.push_back(&t->GetChild(c));
        }
        ASSERT_EQ(bones.size(), size_t(kHumanoidNodeCount));
    }

    // Each bone's world position against the node's expected matrix.
    void ExpectBonesAt(const std::vector<Matrix4x4f>& expected, float tolerance, const char* what)
    {
        ASSERT_EQ(expected.size(), bones.size());
        for (size_t n = 1; n < bones.size(); ++n)
        {
            const Vector3f at = bones[n]->GetPosition(), want = expected[n].GetPosition();
            EXPECT_LT(Magnitude(at - want), tolerance) << what << ": node " << n << " " << HumanoidNodePath(int(n)) << " at " << at.x << " "
                                                       << at.y << " " << at.z << " for " << want.x << " " << want.y << " " << want.z;
            const Vector3f axis = bones[n]->TransformDirection(Vector3f(1, 0, 0)), wantAxis = expected[n].MultiplyVector3(Vector3f(1, 0, 0));
            EXPECT_LT(Magnitude(axis - wantAxis), tolerance) << what << ": turn of node " << n;
        }
    }

    Animator* animator = nullptr;
    const AvatarConstant* constant = nullptr;
    Transform* root = nullptr;
    std::vector<Transform*> bones;
};

// An additive layer measures its pose from the clip's start pose, mirrored
// as the state mirrors the clip: a mirrored state of a clip that holds still
// adds nothing, as the same state unmirrored does.
TEST_F(HumanoidAnimator, AnAdditiveMirroredStateOfAStillClipAddsNothing)
{
    const int left = MuscleIndex("Left Arm Down-Up"), right = MuscleIndex("Right Arm Down-Up");
    auto held = [](const char* name, int muscle, float value) {
        HumanoidClipDescription d;
        d.name = name;
        HumanoidClipKey key;
        key.pose.m_RootX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
        key.pose.m_GoalArray[kLeftFootGoal].m_X.t = float4(0.1f, -0.95f, 0.0f, 0.0f);
        key.pose.m_GoalArray[kRightFootGoal].m_X.t = float4(-0.1f, -0.95f, 0.0f, 0.0f);
        if (muscle >= 0)
            key.pose.m_DoFArray[muscle] = value;
        HumanoidClipKey end = key;
        end.time = 1.0f;
        d.keys = {key, end};
        return d;
    };
    const HumanoidClipDescription still = held("still", -1, 0.0f), lean = held("lean", left, 0.6f);
    LoadLevel("HumanoidAdditive", [&](DataFolderBuilder& builder) {
        Shader* shader = AddFlatColorShader(builder, "sharedassets0.assets");
        Material* material = AddFlatColorMaterial(builder, "sharedassets0.assets", *shader, "Skin", ColorRGBAf(1, 1, 1, 1));
        Avatar* avatar = AddHumanoidAvatar(builder, "sharedassets0.assets", "Figure Avatar");
        AnimationClip* base = AddHumanoidAnimationClip(builder, "sharedassets0.assets", still);
        AnimationClip* added = AddHumanoidAnimationClip(builder, "sharedassets0.assets", lean);
        ASSERT_TRUE(avatar != nullptr && base != nullptr && added != nullptr && material != nullptr);
        AnimatorControllerDescription description;
        description.name = "figure";
        description.clips = {base, added};
        StateMachineDescription baseMachine, addedMachine;
        baseMachine.states = {MakeClipState(NameToID("Still"), 1, 0, true)};
        addedMachine.states = {MakeClipState(NameToID("Lean"), 2, 1, true)};
        addedMachine.states[0].mirror = true;
        description.controller.stateMachines = {baseMachine, addedMachine};
        LayerDescription additive;
        additive.stateMachine = 1;
        additive.blendingMode = 1;
        description.controller.layers = {LayerDescription(), additive};
        AnimatorController* controller = AddAnimatorController(builder, "sharedassets0.assets", description);
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(AddHumanoidFigure(builder, "level0", "Figure", *avatar, controller, *material, kPlace), nullptr);
    });
    ASSERT_FALSE(HasFatalFailure());
    animator = LevelAnimator(levelIDs);
    ASSERT_NE(animator, nullptr);
    LogCapture log;
    GetAnimatorManager()->Update(kStep);
    const HumanPose& pose = animator->GetAvatarOutput().m_HumanPose;
    // The state plays the lean mirrored (the right arm up) and its start is
    // mirrored with it: the held lean adds no motion to either arm. Measured
    // from the unmirrored start, it would add -0.6 and +0.6.
    EXPECT_NEAR(pose.m_DoFArray[left], 0.0f, 1e-4f);
    EXPECT_NEAR(pose.m_DoFArray[right], 0.0f, 1e-4f);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}

// Two quarter-second updates sample the clip half way: every bone stands
// where the clip's pose puts it, and the figure stays at its place. The
// passes' jobs run on workers.
TEST_F(HumanoidAnimator, TheBonesTakeTheClipsPose)
{
    Load(0.0f);
    LogCapture log;
    JobScheduler scheduler(2, 8, 0);
    GetAnimatorManager()->SetJobScheduler(&scheduler);
    struct Restore
    {
        ~Restore() { GetAnimatorManager()->SetJobScheduler(nullptr); }
    } restore;
    GetAnimatorManager()->Update(kStep);
    GetAnimatorManager()->Update(kStep);
    ASSERT_TRUE(animator->IsHuman());
    ExpectBonesAt(HumanoidFigurePoseMatrices(*constant, HumanoidClipPoseAt(Clip(0.0f), 0.5f), kPlace), 1e-4f, "half way");
    EXPECT_LT(Magnitude(root->GetPosition() - kPlace), 1e-5f);
    // A clip past its end holds the last pose.
    GetAnimatorManager()->Update(1.0f);
    ExpectBonesAt(HumanoidFigurePoseMatrices(*constant, HumanoidClipPoseAt(Clip(0.0f), 1.0f), kPlace), 1e-4f, "the end");
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}

// The body's walk becomes root motion: the game object moves by it and the
// bones stay over the root, as if the clip stood in place; once root
// motion is no longer applied the object stays where it got to.
TEST_F(HumanoidAnimator, TheWalkMovesTheGameObject)
{
    Load(1.0f);
    LogCapture log;
    GetAnimatorManager()->Update(kStep);
    GetAnimatorManager()->Update(kStep);
    const Vector3f moved = kPlace + Vector3f(0.5f, 0, 0);
    EXPECT_LT(Magnitude(root->GetPosition() - moved), 1e-4f);
    // The pose is that of the clip with its walk taken out.
    HumanPose pose = HumanoidClipPoseAt(Clip(1.0f), 0.5f);
    pose.m_RootX.t.x = 0.0f;
    ExpectBonesAt(HumanoidFigurePoseMatrices(*constant, pose, moved), 1e-4f, "walked");
    animator->SetApplyRootMotion(false);
    GetAnimatorManager()->Update(kStep);
    EXPECT_LT(Magnitude(root->GetPosition() - moved), 1e-4f);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}

// The last name of a node's path: what its exposed transform is called.
std::string NodeName(int node)
{
    const std::string path = HumanoidNodePath(node);
    return path.substr(path.rfind('/') + 1);
}

// A transform's world placement against a node's matrix.
void ExpectPlacedAt(const Transform& transform, const Matrix4x4f& want, const char* what)
{
    const Vector3f at = transform.GetPosition(), wantAt = want.GetPosition();
    EXPECT_LT(Magnitude(at - wantAt), 1e-4f) << what << " at " << at.x << " " << at.y << " " << at.z << " for " << wantAt.x << " "
                                             << wantAt.y << " " << wantAt.z;
    const Vector3f axis = transform.TransformDirection(Vector3f(1, 0, 0)), wantAxis = want.MultiplyVector3(Vector3f(1, 0, 0));
    EXPECT_LT(Magnitude(axis - wantAxis), 1e-4f) << what << ": turn";
}

// An animator without transform hierarchy writes no bones: its evaluated
// global pose is what skinned meshes take, through the animation module,
// and the root's children named as skeleton nodes (the exposed bones of a
// stripped hierarchy) are placed from it. Here the bones are taken off the
// figure, as stripping leaves them, so any write to them would show.
TEST_F(HumanoidAnimator, WithoutHierarchyTheEvaluatedPoseFeedsSkinningAndExposedTransforms)
{
    Load(0.0f);
    IAnimation* animation = GetAnimationInterface();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetEvaluatedSkeletonPose(*animator), nullptr);
    animator->SetHasTransformHierarchy(false);
    animator->ClearBindings();
    ASSERT_TRUE(bones[1]->SetParent(nullptr));
    constexpr int kHand = 14;
    GameObject& hand = CreateGameObject(NodeName(kHand).c_str(), "Transform", nullptr);
    GameObject& prop = CreateGameObject("Prop", "Transform", nullptr);
    ASSERT_TRUE(hand.QueryTransform()->SetParent(root));
    ASSERT_TRUE(prop.QueryTransform()->SetParent(root));
    prop.QueryTransform()->SetLocalPosition(Vector3f(0.3f, 0.2f, 0.1f));
    const Vector3f propAt = prop.QueryTransform()->GetPosition();
    // Skinned before its first update, the animator binds first.
    {
        const uint16_t hips[1] = {0};
        Matrix4x4f matrix;
        ASSERT_EQ(animator->GetBoundAvatarConstant(), nullptr);
        ASSERT_TRUE(animation->CalculateSkinMatrices(*animator, hips, 1, &matrix));
        EXPECT_EQ(animator->GetBoundAvatarConstant(), constant);
    }
    std::vector<Vector3f> rest;
    for (Transform* bone : bones)
        rest.push_back(bone->GetPosition());
    LogCapture log;
    // The pose is made on a worker; the exposed transforms are placed after.
    JobScheduler scheduler(2, 8, 0);
    GetAnimatorManager()->SetJobScheduler(&scheduler);
    struct Restore
    {
        ~Restore() { GetAnimatorManager()->SetJobScheduler(nullptr); }
    } restore;
    for (float time : {0.5f, 1.0f})
    {
        GetAnimatorManager()->Update(kStep);
        GetAnimatorManager()->Update(kStep);
        const SkeletonPose* pose = animation->GetEvaluatedSkeletonPose(*animator);
        ASSERT_NE(pose, nullptr);
        const std::vector<Matrix4x4f> expected = HumanoidFigurePoseMatrices(*constant, HumanoidClipPoseAt(Clip(0.0f), time), kPlace);
        ASSERT_EQ(pose->m_Count, expected.size());
        std::vector<uint16_t> indices;
        for (uint32_t n = 0; n < pose->m_Count; ++n)
        {
            const Vector3f want = expected[n].GetPosition();
            EXPECT_LT(Magnitude(Vector3f(pose->m_X[n].t.x, pose->m_X[n].t.y, pose->m_X[n].t.z) - want), 1e-4f) << n;
            indices.push_back(uint16_t(n));
            EXPECT_LT(Magnitude(bones[n]->GetPosition() - rest[n]), 1e-6f) << "bone " << n << " was written";
        }
        std::vector<Matrix4x4f> skin(indices.size());
        ASSERT_TRUE(animation->CalculateSkinMatrices(*animator, indices.data(), int32_t(indices.size()), skin.data()));
        for (size_t n = 0; n < skin.size(); ++n)
            EXPECT_LT(Magnitude(skin[n].GetPosition() - expected[n].GetPosition()), 1e-4f) << n;
        ExpectPlacedAt(*hand.QueryTransform(), expected[kHand], "exposed hand");
        EXPECT_LT(Magnitude(prop.QueryTransform()->GetPosition() - propAt), 1e-6f) << "a transform of no node was written";
        EXPECT_LT(Magnitude(root->GetPosition() - kPlace), 1e-6f);
    }
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}
} // namespace

namespace
{
// A generic clip whose motion curve walks the root-motion node one unit
// along x in a second.
bool BuildMotionClip(AnimationClip& clip) { return BuildRootMotionSlideClip(clip, "slide"); }

// The figure's avatar with its human taken out: a generic avatar over the
// same skeleton.
AvatarConstant* BuildGenericAvatarConstant(memory::Allocator& allocator)
{
    AvatarConstant* constant = BuildHumanoidAvatarConstant(allocator);
    constant->m_Human.Set(nullptr);
    constant->m_HumanSkeletonIndexCount = 0;
    constant->m_HumanSkeletonIndexArray.Set(nullptr);
    constant->m_HumanSkeletonReverseIndexCount = 0;
    constant->m_HumanSkeletonReverseIndexArray.Set(nullptr);
    return constant;
}

class GenericRootMotion : public LoadedLevelFixture
{
};
} // namespace

// An avatar without a human but with a root-motion node takes the clip's
// motion curves as root motion: the game object slides with them, as far as
// its scale makes them reach, whether the scale came with the file or was
// given after the load.
TEST_F(GenericRootMotion, TheMotionCurvesMoveTheGameObjectByItsScale)
{
    const struct
    {
        const char* name;
        float fileScale;
        float laterScale;
        float moved;
    } cases[] = {
        {"unscaled", 1.0f, 0.0f, 0.5f},
        {"scaled in the file", 2.0f, 0.0f, 1.0f},
        {"scaled after the load", 1.0f, 2.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Animator* animator = nullptr;
        const float fileScale = c.fileScale;
        LoadLevel("GenericRootMotion", [fileScale](DataFolderBuilder& builder) {
            Shader* shader = AddFlatColorShader(builder, "sharedassets0.assets");
            Material* material = AddFlatColorMaterial(builder, "sharedassets0.assets", *shader, "Skin", ColorRGBAf(1, 1, 1, 1));
            auto* avatar = dynamic_cast<Avatar*>(builder.CreateObject("sharedassets0.assets", Avatar::kClassID));
            ASSERT_NE(avatar, nullptr);
            memory::ChainedAllocator& allocator = avatar->BeginAvatar();
            AvatarConstant* constant = BuildGenericAvatarConstant(allocator);
            ASSERT_TRUE(avatar->EndAvatar(constant));
            auto* clip = dynamic_cast<AnimationClip*>(builder.CreateObject("sharedassets0.assets", AnimationClip::kClassID));
            ASSERT_TRUE(clip != nullptr && BuildMotionClip(*clip));
            AnimatorController* controller = AddSingleClipController(builder, "sharedassets0.assets", "slider", clip, "Slide");
            ASSERT_NE(controller, nullptr);
            SkinnedMeshRenderer* figure = AddHumanoidFigure(builder, "level0", "Slider", *avatar, controller, *material, kPlace);
            ASSERT_NE(figure, nullptr);
            figure->GetGameObject().QueryTransform()->SetLocalScale(Vector3f(fileScale, fileScale, fileScale));
        });
        ASSERT_FALSE(HasFatalFailure());
        animator = LevelAnimator(levelIDs);
        ASSERT_NE(animator, nullptr);
        Transform& transform = *animator->GetGameObject().QueryTransform();
        if (c.laterScale != 0.0f)
            transform.SetLocalScale(Vector3f(c.laterScale, c.laterScale, c.laterScale));
        LogCapture log;
        GetAnimatorManager()->Update(kStep);
        GetAnimatorManager()->Update(kStep);
        EXPECT_FALSE(animator->IsHuman());
        EXPECT_TRUE(animator->HasRootSource());
        const Vector3f at = transform.GetPosition();
        EXPECT_LT(Magnitude(at - (kPlace + Vector3f(c.moved, 0, 0))), 1e-4f) << at.x << " " << at.y << " " << at.z;
        EXPECT_EQ(log.Count(), 0u) << log.AllText();
        TearDown();
    }
}

// Played back, a frame puts the game object where its avatar stood when the
// frame was recorded, not where the live motion last left it.
TEST_F(GenericRootMotion, APlayedBackFrameStandsTheObjectWhereItsAvatarStood)
{
    LoadLevel("GenericPlayback", [](DataFolderBuilder& builder) {
        Shader* shader = AddFlatColorShader(builder, "sharedassets0.assets");
        Material* material = AddFlatColorMaterial(builder, "sharedassets0.assets", *shader, "Skin", ColorRGBAf(1, 1, 1, 1));
        auto* avatar = dynamic_cast<Avatar*>(builder.CreateObject("sharedassets0.assets", Avatar::kClassID));
        ASSERT_NE(avatar, nullptr);
        memory::ChainedAllocator& allocator = avatar->BeginAvatar();
        ASSERT_TRUE(avatar->EndAvatar(BuildGenericAvatarConstant(allocator)));
        auto* clip = dynamic_cast<AnimationClip*>(builder.CreateObject("sharedassets0.assets", AnimationClip::kClassID));
        ASSERT_TRUE(clip != nullptr && BuildMotionClip(*clip));
        AnimatorController* controller = AddSingleClipController(builder, "sharedassets0.assets", "slider", clip, "Slide");
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(AddHumanoidFigure(builder, "level0", "Slider", *avatar, controller, *material, kPlace), nullptr);
    });
    ASSERT_FALSE(HasFatalFailure());
    Animator* animator = nullptr;
    animator = LevelAnimator(levelIDs);
    ASSERT_NE(animator, nullptr);
    Transform& transform = *animator->GetGameObject().QueryTransform();
    LogCapture log;
    GetAnimatorManager()->Update(kStep);
    animator->GetRecorder().SetFrameLimit(0);
    animator->SetRecorderMode(2);
    GetAnimatorManager()->Update(kStep);
    const Vector3f recorded = transform.GetPosition();
    animator->SetRecorderMode(0);
    GetAnimatorManager()->Update(kStep);
    ASSERT_GT(transform.GetPosition().x, recorded.x + 0.1f) << "the motion moved on";
    animator->SetRecorderMode(1);
    animator->SeekPlayback(0.0f);
    GetAnimatorManager()->Update(kStep);
    EXPECT_LT(Magnitude(transform.GetPosition() - recorded), 1e-4f);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}

namespace
{
// A stripped generic figure: the hips slide one unit along x in a second
// and the left hand's game object and the root's renderer are switched off
// as the clip ends; "Prop" gets a switch-off curve too, but names no
// skeleton node.
bool BuildStrippedClip(AnimationClip& clip)
{
    AnimationClipDescription d;
    d.name = "slide";
    ClipVector3Curve hips;
    hips.path = HumanoidNodePath(1);
    hips.storage = ClipCurveStorage::kDense;
    KeyframeTpl<Vector3f> from(0.0f, Vector3f(0.0f, 1.0f, 0.0f)), to(1.0f, Vector3f(1.0f, 1.0f, 0.0f));
    from.inSlope = from.outSlope = to.inSlope = to.outSlope = Vector3f(1.0f, 0.0f, 0.0f);
    hips.curve.AddKey(from);
    hips.curve.AddKey(to);
    d.positions = {hips};
    // The root's own skinned renderer is switched off as the clip ends.
    const std::pair<std::string, int> switches[] = {
        {HumanoidNodePath(14), 1}, {"Prop", 1}, {"", SkinnedMeshRenderer::kClassID}};
    for (const auto& [path, classID] : switches)
    {
        ClipFloatCurve active;
        active.path = path;
        active.attribute = classID == 1 ? "m_IsActive" : "m_Enabled";
        active.classID = classID;
        active.storage = ClipCurveStorage::kDense;
        Keyframe on(0.0f, 1.0f), off(1.0f, 0.0f);
        on.inSlope = on.outSlope = off.inSlope = off.outSlope = -1.0f;
        active.curve.AddKey(on);
        active.curve.AddKey(off);
        d.floats.push_back(active);
    }
    return BuildAnimationClip(clip, d);
}
} // namespace

// Without a hierarchy a generic avatar's channels take their defaults from
// the avatar's reference pose and their values from the clip; the exposed
// hand follows the sliding hips through the reference chain, a skinned
// renderer follows its root bone, and curves of other properties bind
// through the node their path names.
TEST_F(GenericRootMotion, WithoutHierarchyTheExposedTransformsFollowTheChannels)
{
    Animator* animator = nullptr;
    const AvatarConstant* constant = nullptr;
    LoadLevel("StrippedGeneric", [](DataFolderBuilder& builder) {
        Shader* shader = AddFlatColorShader(builder, "sharedassets0.assets");
        Material* material = AddFlatColorMaterial(builder, "sharedassets0.assets", *shader, "Skin", ColorRGBAf(1, 1, 1, 1));
        auto* avatar = dynamic_cast<Avatar*>(builder.CreateObject("sharedassets0.assets", Avatar::kClassID));
        ASSERT_NE(avatar, nullptr);
        memory::ChainedAllocator& allocator = avatar->BeginAvatar();
        AvatarConstant* built = BuildGenericAvatarConstant(allocator);
        // No root-motion node: the hips' slide stays in the pose.
        built->m_RootMotionBoneIndex = -1;
        ASSERT_TRUE(avatar->EndAvatar(built));
        auto* clip = dynamic_cast<AnimationClip*>(builder.CreateObject("sharedassets0.assets", AnimationClip::kClassID));
        ASSERT_TRUE(clip != nullptr && BuildStrippedClip(*clip));
        AnimatorController* controller = AddSingleClipController(builder, "sharedassets0.assets", "slider", clip, "Slide");
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(AddHumanoidFigure(builder, "level0", "Slider", *avatar, controller, *material, kPlace), nullptr);
    });
    ASSERT_FALSE(HasFatalFailure());
    animator = LevelAnimator(levelIDs);
    ASSERT_NE(animator, nullptr);
    constant = animator->GetAvatar()->GetAvatarConstant();
    ASSERT_NE(constant, nullptr);
    animator->SetApplyRootMotion(false);
    animator->SetHasTransformHierarchy(false);
    animator->ClearBindings();
    Transform* root = animator->GetGameObject().QueryTransform();
    // Stripped: only the exposed hips and hand and an unrelated prop stay.
    ASSERT_EQ(root->GetChildrenCount(), 1);
    Transform& strippedBones = root->GetChild(0);
    ASSERT_TRUE(strippedBones.SetParent(nullptr));
    const Vector3f bonesAt = strippedBones.GetPosition();
    GameObject& hips = CreateGameObject(NodeName(1).c_str(), "Transform", nullptr);
    GameObject& hand = CreateGameObject(NodeName(14).c_str(), "Transform", nullptr);
    GameObject& prop = CreateGameObject("Prop", "Transform", nullptr);
    // A skinned renderer named for no node follows its skin's root bone.
    GameObject& skin = CreateGameObject("Skin", "Transform", "SkinnedMeshRenderer", nullptr);
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(mesh, nullptr);
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetRootBoneNameHash(NameToID(HumanoidNodePath(1).c_str()));
    skin.QueryComponentOfType<SkinnedMeshRenderer>()->SetMesh(PPtr<Mesh>(mesh));
    for (GameObject* go : {&hips, &hand, &prop, &skin})
        ASSERT_TRUE(go->QueryTransform()->SetParent(root));
    const Vector3f propAt = prop.QueryTransform()->GetPosition();
    LogCapture log;
    const Vector3f handFromHips = HumanoidFigureRestPosition(*constant, 14) - HumanoidFigureRestPosition(*constant, 1);
    for (float time : {0.5f, 1.0f})
    {
        GetAnimatorManager()->Update(kStep);
        GetAnimatorManager()->Update(kStep);
        const Vector3f hipsAt = kPlace + Vector3f(time, 1.0f, 0.0f);
        EXPECT_LT(Magnitude(hips.QueryTransform()->GetPosition() - hipsAt), 1e-4f) << time;
        EXPECT_LT(Magnitude(hand.QueryTransform()->GetPosition() - (hipsAt + handFromHips)), 1e-4f) << time;
        EXPECT_LT(Magnitude(skin.QueryTransform()->GetPosition() - hipsAt), 1e-4f) << time;
        EXPECT_EQ(hand.IsSelfActive(), time < 1.0f) << time;
        EXPECT_EQ(root->GetGameObject().QueryComponentOfType<SkinnedMeshRenderer>()->GetEnabled(), time < 1.0f) << time;
        EXPECT_TRUE(prop.IsSelfActive()) << "a curve of no node bound at " << time;
        EXPECT_LT(Magnitude(prop.QueryTransform()->GetPosition() - propAt), 1e-6f);
        EXPECT_LT(Magnitude(strippedBones.GetPosition() - bonesAt), 1e-6f);
        EXPECT_LT(Magnitude(root->GetPosition() - kPlace), 1e-6f);
    }
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
    DestroyObjectChecked(&skin, true);
    Object::DestroyImmediate(mesh);
}
