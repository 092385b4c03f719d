// An animated sprite on the screen: the data builder writes textures, four
// sprites, the sprite material, a clip whose object-reference curve steps
// through the sprites, a controller and a scene of one sprite renderer with
// an animator. Read back through the persistent manager, the animator is
// driven by the headless host's clock at its refresh rate and every frame
// is drawn on the real ES 2.0 and ES 3.0 devices (and, in the rerun,
// through the threaded client) and compared with the sprite that the
// frame's time selects, blended in the test from the generated texels.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Animation/GLESTests/AnimationPixelTest.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/Meshes/RendererBatcher.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/SpriteDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"


namespace
{
constexpr int kSize = 32;
constexpr const char* kScene = "level1";
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// One world unit is one pixel: (0, 0) is the bottom left corner.
const float kPixelProjection[16] = {2.0f / kSize, 0, 0, 0, 0, 2.0f / kSize, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
const uint8_t kBackground[4] = {40, 40, 40, 255};
const Vector3f kPlace(8, 8, 0);

// The clip's frames: a texture rectangle each, shown from the key time on.
// The keys and the loop's length fall between the host's frames, so no
// frame sits on an edge.
struct SpriteFrame
{
    const char* texture;
    Rectf rect;
    float key;
};
const SpriteFrame kFrames[] = {
    {"Checker", Rectf(0, 0, 16, 16), 0.0f},
    {"Gradient", Rectf(0, 0, 16, 16), 0.21f},
    {"Checker", Rectf(8, 0, 16, 16), 0.46f},
    {"Gradient", Rectf(32, 32, 16, 16), 0.71f},
};
constexpr float kClipLength = 0.985f;

// The frame the clip shows at time t of its loop.
int FrameAt(double t)
{
    const double inLoop = std::fmod(t, double(kClipLength));
    int frame = 0;
    for (int i = 0; i < int(std::size(kFrames)); ++i)
        if (inLoop >= kFrames[i].key)
            frame = i;
    return frame;
}

// The screen with one sprite frame at its place over the background.
std::vector<uint8_t> ExpectedImage(const SpriteFrame& f)
{
    std::vector<uint8_t> image(size_t(kSize * kSize * 4));
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = kBackground[i % 4];
    for (int y = 0; y < int(f.rect.height); ++y)
        for (int x = 0; x < int(f.rect.width); ++x)
        {
            uint8_t t[4];
            if (std::string(f.texture) == "Checker")
                GetCheckerTexel(int(f.rect.x) + x, int(f.rect.y) + y, t);
            else
                GetGradientTexel(int(f.rect.x) + x, int(f.rect.y) + y, t);
            uint8_t* d = &image[size_t(((int(kPlace.y) + y) * kSize + int(kPlace.x) + x) * 4)];
            const float a = t[3] / 255.0f;
            for (int c = 0; c < 4; ++c)
            {
                const float src = t[c] / 255.0f, dst = d[c] / 255.0f;
                d[c] = uint8_t(std::lround(std::fmin(1.0f, src * a + dst * (1.0f - a)) * 255.0f));
            }
        }
    return image;
}

class AnimatedSpritePixels : public animationtest::AnimationPixelTest
{
protected:
    void SetUp() override
    {
        SetUpPixels("animated-sprite-pixels", kSize);
        if (HasFatalFailure())
            return;
    }

    void TearDown() override
    {
        TearDownPixels({Animator::kClassID, SpriteRenderer::kClassID, Material::kClassID, 0});
    }

    static Texture2D* FindBuilt(DataFolderBuilder& builder, const char* name)
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Texture2D::kClassID, &ids, false);
        for (int id : ids)
        {
            auto* texture = dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(id));
            std::string file;
            int32_t local = 0;
            if (texture != nullptr && std::string(texture->GetName()) == name && builder.GetLocation(id, file, local))
                return texture;
        }
        return nullptr;
    }

    // The textures, the frames' sprites, the material, the clip and the
    // controller in the shared assets; the animated sprite in the scene.
    void BuildData()
    {
        DataFolderBuilder builder;
        AddDefaultTextureData(builder);
        Material* material = AddSpritesDefaultMaterial(builder);
        ASSERT_NE(material, nullptr);
        ClipReferenceCurve steps;
        steps.attribute = "m_Sprite";
        steps.classID = SpriteRenderer::kClassID;
        std::vector<Sprite*> sprites;
        for (const SpriteFrame& f : kFrames)
        {
            Texture2D* texture = FindBuilt(builder, f.texture);
            ASSERT_NE(texture, nullptr) << f.texture;
            Sprite* sprite = AddSpriteAsset(builder, kDefaultTextureFileName, f.texture, *texture, f.rect, Vector2f(0, 0), 1.0f);
            ASSERT_NE(sprite, nullptr);
            sprites.push_back(sprite);
            steps.keys.push_back({f.key, sprite->GetInstanceID()});
        }
        AnimationClipDescription clip;
        clip.name = "flip";
        clip.loopTime = true;
        clip.references = {steps};
        // An opaque tint over the whole clip gives it its length.
        ClipFloatCurve opaque;
        opaque.attribute = "m_Color.a";
        opaque.classID = SpriteRenderer::kClassID;
        opaque.curve.AddKey(Keyframe(0.0f, 1.0f));
        opaque.curve.AddKey(Keyframe(kClipLength, 1.0f));
        clip.floats = {opaque};
        AnimatorControllerDescription description;
        description.name = "flipbook";
        description.clips = {AddAnimationClip(builder, kDefaultTextureFileName, clip)};
        kinetra::StateMachineDescription machine;
        machine.states = {kinetra::MakeClipState(kinetra::NameToID("Flip"), 1, 0, true)};
        description.controller.stateMachines = {machine};
        description.controller.layers = {kinetra::LayerDescription()};
        AnimatorController* controller = AddAnimatorController(builder, kDefaultTextureFileName, description);
        ASSERT_NE(controller, nullptr);

        SpriteSceneObject object;
        object.name = "Flipbook";
        object.sprite = sprites[0];
        object.position = kPlace;
        SpriteRenderer* renderer = AddSpriteSceneObject(builder, kScene, object, material);
        ASSERT_NE(renderer, nullptr);
        auto* animator = dynamic_cast<Animator*>(builder.CreateObject(kScene, Animator::kClassID));
        ASSERT_NE(animator, nullptr);
        animator->Reset();
        animator->SetRuntimeAnimatorController(controller);
        renderer->GetGameObjectPtr()->AppendComponentNoNotify(*animator);
        ASSERT_TRUE(builder.WriteFolder(m_Data.folder));
    }

    // Every object of the scene file read and woken as a level loads.
    void LoadScene()
    {
        std::vector<int32_t> ids;
        LoadSceneObjects(kScene, ids);
        if (HasFatalFailure())
            return;
        renderer = FindLoaded<SpriteRenderer>(ids);
        ASSERT_NE(renderer, nullptr);
        animator = renderer->GetGameObject().QueryComponentOfType<Animator>();
        ASSERT_NE(animator, nullptr);
    }

    std::vector<uint8_t> DrawFrame()
    {
        GfxDevice& device = *m_Device;
        device.BeginFrame();
        const float background[4] = {kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f};
        device.Clear(kGfxClearColor, background, 1.0f, 0);
        device.SetViewMatrix(kIdentity);
        device.SetProjectionMatrix(kPixelProjection);
        RendererBatcher batcher;
        Renderer* renderers[] = {renderer};
        DrawRenderersInSortingOrder(renderers, 1, batcher);
        std::vector<uint8_t> pixels(size_t(kSize * kSize * 4));
        {
            GLESTestDirectScope direct(device);
            gGL.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
        }
        device.EndFrame();
        return pixels;
    }

    SpriteRenderer* renderer = nullptr;
    Animator* animator = nullptr;
};

TEST_P(AnimatedSpritePixels, TheSpriteOfEachFrameTimeIsDrawn)
{
    BuildData();
    LogCapture log;
    LoadScene();
    std::vector<std::vector<uint8_t>> expected;
    for (const SpriteFrame& f : kFrames)
        expected.push_back(ExpectedImage(f));
    for (size_t i = 1; i < expected.size(); ++i)
        ASSERT_NE(expected[i], expected[i - 1]) << "the frames must look different";

    // Before the animator first runs, the scene's own sprite shows.
    EXPECT_TRUE(PixelsMatchWithinTwo(DrawFrame(), expected[0], kSize, PixelTestOutputFolder() + "/animated-sprite-start"));
    HeadlessHostDriver host(kSize, kSize);
    const double interval = 1.0 / host.GetRefreshRate();
    double last = host.GetTime();
    std::vector<int> shown;
    // Past one loop, so the wrap back to the first frame is drawn too.
    for (int frame = 1; frame <= 75; ++frame)
    {
        host.WaitUntil(frame * interval);
        const double now = host.GetTime();
        GetAnimatorManager()->Update(float(now - last));
        last = now;
        const int want = FrameAt(now);
        shown.push_back(want);
        const std::string base = PixelTestOutputFolder() + "/animated-sprite-frame" + std::to_string(frame) + "-ES" +
                                 std::to_string(GetParam()) + (IsGLESTestDeviceWrapped() ? "-threaded" : "");
        ASSERT_TRUE(PixelsMatchWithinTwo(DrawFrame(), expected[size_t(want)], kSize, base))
            << "frame " << frame << " at " << now << " s should show sprite " << want;
    }
    // Every sprite came up, and the loop started over.
    for (int i = 0; i < int(std::size(kFrames)); ++i)
        EXPECT_NE(std::find(shown.begin(), shown.end(), i), shown.end()) << i;
    bool wrapped = false;
    for (size_t i = 1; i < shown.size(); ++i)
        wrapped |= shown[i - 1] == 3 && shown[i] == 0;
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}

INSTANTIATE_TEST_SUITE_P(Devices, AnimatedSpritePixels, ::testing::Values(2, 3),
    [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
