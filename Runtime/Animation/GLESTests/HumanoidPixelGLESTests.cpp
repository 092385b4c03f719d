// A skinned humanoid posed by a humanoid clip through its animator: the
// data builder writes the avatar, a clip that raises the arms, bends a
// knee and leans the spine, a controller playing it, and a figure of one
// flat quad per bone. Read back through the persistent manager, the
// animator retargets the clip's muscles onto the bones, the skinned
// renderer deforms the quads and the real ES 2.0 and ES 3.0 devices (and,
// in the rerun, the threaded client) draw them. The expected image is the
// clip's pose at the sampled time put through the avatar's pose steps
// directly and rasterized in the test.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Animation/GLESTests/AnimationPixelTest.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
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
constexpr int kSize = 64;
constexpr const char* kScene = "level1";
constexpr const char* kShared = "sharedassets1.assets";
const ColorRGBAf kSkin{1, 0.5f, 0, 1};
const uint8_t kBackground[4] = {20, 20, 20, 255};
// The view: x -1..1, y -0.15..1.85 over the screen.
constexpr float kLeft = -1.0f, kRight = 1.0f, kBottom = -0.15f, kTop = 1.85f;
const Vector3f kPlace(0.1f, 0.0f, 0.0f);
// Two updates of a quarter second: the clip is sampled half way.
constexpr float kStep = 0.25f;
constexpr float kSampledTime = 0.5f;

int MuscleIndex(const char* name)
{
    const int m = HumanBodyMuscleIndex(name);
    EXPECT_GE(m, 0) << name;
    return std::max(m, 0);
}

// The rest pose, then a second later the arms up and forward, one knee
// bent, the spine leaning and the head turned. The body stays over the
// avatar's root, so the clip moves nothing but the bones.
HumanoidClipDescription RaiseClip()
{
    HumanoidClipDescription d;
    d.name = "raise";
    HumanoidClipKey rest;
    rest.time = 0.0f;
    rest.pose.m_RootX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
    rest.pose.m_GoalArray[kLeftFootGoal].m_X.t = float4(0.1f, -0.95f, 0.0f, 0.0f);
    rest.pose.m_GoalArray[kRightFootGoal].m_X.t = float4(-0.1f, -0.95f, 0.0f, 0.0f);
    HumanoidClipKey raised = rest;
    raised.time = 1.0f;
    const std::pair<const char*, float> muscles[] = {
        {"Left Arm Down-Up", 1.0f}, {"Right Arm Down-Up", -0.8f}, {"Left Forearm Stretch", -0.9f}, {"Right Arm Front-Back", 0.7f},
        {"Spine Left-Right", 0.6f}, {"Left Lower Leg Stretch", -1.0f}, {"Right Upper Leg In-Out", 0.8f}, {"Head Tilt Left-Right", 1.0f},
    };
    for (const auto& [name, value] : muscles)
        raised.pose.m_DoFArray[MuscleIndex(name)] = value;
    d.keys = {rest, raised};
    return d;
}

std::vector<Matrix4x4f> PoseBoneMatrices(const AvatarConstant& avatar, const HumanPose& clipPose)
{
    return HumanoidFigurePoseMatrices(avatar, clipPose, kPlace);
}

// The bones as the scene holds them before any animation: unturned, at
// their rest places.
std::vector<Matrix4x4f> RestBoneMatrices(const AvatarConstant& avatar)
{
    std::vector<Matrix4x4f> matrices(avatar.m_AvatarSkeleton->m_Count);
    for (size_t n = 0; n < matrices.size(); ++n)
        matrices[n].SetTranslate(HumanoidFigureRestPosition(avatar, int(n)) + kPlace);
    return matrices;
}

// Where the rasterizer's sample point of a pixel lies in the view, and the
// screen position of a world point, both in pixels.
Vector3f ToScreen(const Vector3f& p)
{
    return Vector3f((p.x - kLeft) / (kRight - kLeft) * float(kSize), (p.y - kBottom) / (kTop - kBottom) * float(kSize), 0.0f);
}

// The figure's quads drawn with the bones' matrices: a pixel is skin when
// its centre is inside a triangle. Centres within 0.02 pixel of an edge are
// decided by the rasterizer's tie rules and left open (-1 in `open`).
std::vector<uint8_t> ExpectedImage(const AvatarConstant& avatar, const std::vector<Matrix4x4f>& bones, std::vector<int>& open)
{
    std::vector<uint8_t> image(size_t(kSize * kSize * 4));
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = kBackground[i % 4];
    open.assign(size_t(kSize * kSize), 0);
    std::vector<int> inside(size_t(kSize * kSize), 0);
    for (uint32_t n = 1; n < avatar.m_AvatarSkeleton->m_Count; ++n)
    {
        Vector3f corners[4];
        if (!HumanoidFigureBoneQuad(avatar, int(n), corners))
        {
            ADD_FAILURE() << "no quad for node " << n;
            continue;
        }
        const Vector3f rest = HumanoidFigureRestPosition(avatar, int(n));
        Vector3f s[4];
        for (int c = 0; c < 4; ++c)
            s[c] = ToScreen(bones[n].MultiplyPoint3(corners[c] - rest));
        static const int kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const int* t : kTriangles)
        {
            const Vector3f a = s[t[0]], b = s[t[1]], c = s[t[2]];
            const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::fabs(area) < 1e-6f)
                continue;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    const Vector3f p(float(x) + 0.5f, float(y) + 0.5f, 0.0f);
                    float smallest = 1e9f;
                    for (int e = 0; e < 3; ++e)
                    {
                        const Vector3f from = e == 0 ? a : (e == 1 ? b : c), to = e == 0 ? b : (e == 1 ? c : a);
                        const Vector3f edge = to - from;
                        const float side = ((edge.x * (p.y - from.y) - edge.y * (p.x - from.x)) / std::sqrt(edge.x * edge.x + edge.y * edge.y)) *
                                           (area > 0.0f ? 1.0f : -1.0f);
                        smallest = std::min(smallest, side);
                    }
                    const size_t i = size_t(y * kSize + x);
                    if (smallest > 0.02f)
                        inside[i] = 1;
                    else if (smallest > -0.02f)
                        open[i] = 1;
                }
        }
    }
    const ColorRGBA32 skin(kSkin);
    for (size_t i = 0; i < inside.size(); ++i)
    {
        if (inside[i] != 0)
        {
            open[i] = 0;
            image[i * 4 + 0] = skin.r, image[i * 4 + 1] = skin.g, image[i * 4 + 2] = skin.b, image[i * 4 + 3] = skin.a;
        }
    }
    return image;
}

class HumanoidPixels : public animationtest::AnimationPixelTest
{
protected:
    void SetUp() override
    {
        SetUpPixels("humanoid-pixels", kSize);
        if (HasFatalFailure())
            return;
        m_Settings = static_cast<PlayerSettings*>(Object::Produce(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->gpuSkinning = false;
        GetManagerTable().SetManager(kPlayerSettingsSlot, m_Settings);
    }

    void TearDown() override
    {
        GetManagerTable().SetManager(kPlayerSettingsSlot, nullptr);
        Object::DestroyImmediate(m_Settings);
        TearDownPixels({Animator::kClassID, 2, 1, Material::kClassID, 0});
    }

    void BuildData(bool optimized = false)
    {
        DataFolderBuilder builder;
        Shader* shader = AddFlatColorShader(builder, kShared);
        ASSERT_NE(shader, nullptr);
        Material* material = AddFlatColorMaterial(builder, kShared, *shader, "Skin", kSkin);
        ASSERT_NE(material, nullptr);
        Avatar* avatar = AddHumanoidAvatar(builder, kShared, "Figure Avatar");
        ASSERT_NE(avatar, nullptr);
        AnimationClip* clip = AddHumanoidAnimationClip(builder, kShared, RaiseClip());
        ASSERT_NE(clip, nullptr);
        AnimatorController* controller = AddSingleClipController(builder, kShared, "figure", clip, "Raise");
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(AddHumanoidFigure(builder, kScene, "Figure", *avatar, controller, *material, kPlace, optimized), nullptr);
        ASSERT_TRUE(builder.WriteFolder(m_Data.folder));
    }

    // Every object of the scene file read and woken as a level loads.
    void LoadScene()
    {
        std::vector<int32_t> ids;
        LoadSceneObjects(kScene, ids);
        if (HasFatalFailure())
            return;
        renderer = FindLoaded<SkinnedMeshRenderer>(ids);
        ASSERT_NE(renderer, nullptr);
        renderer->BecameVisible();
        animator = renderer->GetGameObject().QueryComponentOfType<Animator>();
        ASSERT_NE(animator, nullptr);
    }

    std::vector<uint8_t> DrawFrame()
    {
        GfxDevice& device = *m_Device;
        device.BeginFrame();
        const float background[4] = {kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f};
        device.Clear(kGfxClearColor, background, 1.0f, 0);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
        Matrix4x4f view = Matrix4x4f::identity(), projection;
        projection.SetOrtho(kLeft, kRight, kBottom, kTop, -10, 10);
        device.SetViewMatrix(view.GetPtr());
        device.SetProjectionMatrix(projection.GetPtr());
        renderer->GetWorldAABB();
        const ChannelBindings* channels = static_cast<Material*>(renderer->GetMaterial(0))->SetPass(0, 0);
        EXPECT_NE(channels, nullptr);
        if (channels != nullptr)
        {
            device.SetObjectInverseScale(renderer->GetInverseScale());
            SetupObjectMatrix(renderer->GetWorldMatrix(), renderer->GetTransformType());
            renderer->Render(0, *channels);
        }
        device.EndFrame();
        return ReadGLESTestScreen(device, kSize);
    }

    ::testing::AssertionResult Matches(std::vector<uint8_t> expected, const std::vector<int>& open, const std::vector<uint8_t>& actual,
        const char* name)
    {
        for (size_t i = 0; i < open.size(); ++i)
            if (open[i] != 0)
                for (int c = 0; c < 4; ++c)
                    expected[i * 4 + size_t(c)] = actual[i * 4 + size_t(c)];
        return PixelsMatchWithinTwo(actual, expected, kSize,
            PixelTestOutputFolder() + "/humanoid-" + name + "-ES" + std::to_string(GetParam()) + (IsGLESTestDeviceWrapped() ? "-threaded" : ""));
    }

    PlayerSettings* m_Settings = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    Animator* animator = nullptr;
};

TEST_P(HumanoidPixels, TheClipPosesTheSkinnedFigure)
{
    BuildData();
    LogCapture log;
    LoadScene();
    const Avatar* avatar = animator->GetAvatar();
    ASSERT_NE(avatar, nullptr);
    ASSERT_TRUE(avatar->IsHuman());
    const AvatarConstant& constant = *avatar->GetAvatarConstant();

    // Before the animator runs, the figure stands in its rest pose.
    std::vector<int> restOpen;
    const std::vector<uint8_t> rest = ExpectedImage(constant, RestBoneMatrices(constant), restOpen);
    EXPECT_TRUE(Matches(rest, restOpen, DrawFrame(), "rest"));

    GetAnimatorManager()->Update(kStep);
    GetAnimatorManager()->Update(kStep);
    ASSERT_TRUE(animator->IsHuman());
    AnimatorStateInfo info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, false, info));
    ASSERT_NEAR(info.normalizedTime, kSampledTime, 1e-5f);
    std::vector<int> open;
    const std::vector<uint8_t> posed =
        ExpectedImage(constant, PoseBoneMatrices(constant, HumanoidClipPoseAt(RaiseClip(), kSampledTime)), open);
    int changed = 0;
    for (size_t i = 0; i < open.size(); ++i)
        changed += (posed[i * 4] != rest[i * 4] && open[i] == 0 && restOpen[i] == 0) ? 1 : 0;
    ASSERT_GT(changed, 40) << "the pose must look unlike the rest pose";
    EXPECT_TRUE(Matches(posed, open, DrawFrame(), "posed"));
    // The clip moved no root: the figure stays where it was placed.
    const Vector3f at = renderer->GetGameObject().QueryTransform()->GetPosition();
    EXPECT_NEAR(at.x, kPlace.x, 1e-5f);
    EXPECT_NEAR(at.y, kPlace.y, 1e-5f);
    EXPECT_NEAR(at.z, kPlace.z, 1e-5f);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}

// The same figure written as a stripped rig: no bone transforms, the mesh
// naming its bones by skeleton path hash. The renderer binds to the
// animator's skeleton and takes the bone matrices from it: the default pose
// at the animator before it runs, then the clip's evaluated pose (through
// the skinning pass's bone-matrix jobs).
TEST_P(HumanoidPixels, TheClipPosesAFigureWithoutBonesThroughTheAnimatorsSkeleton)
{
    BuildData(true);
    LogCapture log;
    LoadScene();
    ASSERT_TRUE(renderer->GetBones().empty());
    ASSERT_FALSE(animator->HasTransformHierarchy());
    ASSERT_EQ(renderer->GetGameObject().QueryTransform()->GetChildrenCount(), 0);
    const Avatar* avatar = animator->GetAvatar();
    ASSERT_NE(avatar, nullptr);
    const AvatarConstant& constant = *avatar->GetAvatarConstant();

    std::vector<int> restOpen;
    const std::vector<uint8_t> rest = ExpectedImage(constant, RestBoneMatrices(constant), restOpen);
    EXPECT_TRUE(Matches(rest, restOpen, DrawFrame(), "stripped-rest"));
    EXPECT_EQ(renderer->GetBoundAnimator(), animator);
    EXPECT_EQ(renderer->GetSkeletonIndices().size(), constant.m_AvatarSkeleton->m_Count - 1);

    GetAnimatorManager()->Update(kStep);
    GetAnimatorManager()->Update(kStep);
    std::vector<int> open;
    const std::vector<uint8_t> posed =
        ExpectedImage(constant, PoseBoneMatrices(constant, HumanoidClipPoseAt(RaiseClip(), kSampledTime)), open);
    EXPECT_TRUE(Matches(posed, open, DrawFrame(), "stripped-posed"));
    // Clearing the animator's bindings drops the renderer's; the next frame
    // binds again.
    animator->ClearBindings();
    EXPECT_EQ(renderer->GetBoundAnimator(), nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}

INSTANTIATE_TEST_SUITE_P(Devices, HumanoidPixels, ::testing::Values(2, 3),
    [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
