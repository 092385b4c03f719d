// Sprites from the data builder's files on the screen: textures, sprites,
// the sprite material and a scene of sprite renderers are written, read back
// through the persistent manager and drawn by the renderers and the batcher
// on the real ES 2.0 and ES 3.0 devices (and, in the rerun, through the
// threaded client). Tints, flips by negative scale, sorting orders and an
// alpha-only texture are compared with an image blended in the test from the
// generated texels; the frame drawn with batching off must match too.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Meshes/RendererBatcher.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/SpriteDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace spritetest
{
void RegisterSpriteTestClasses();
}

namespace
{
constexpr int kSize = 64;
constexpr const char* kScene = "level1";
// One world unit is one pixel: (0, 0) is the bottom left corner.
const float kPixelProjection[16] = {2.0f / kSize, 0, 0, 0, 0, 2.0f / kSize, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
const uint8_t kBackground[4] = {40, 40, 40, 255};

// A sprite of the scene as the test draws it: which texture and rectangle,
// and the renderer's placement, tint and order.
struct SceneSprite
{
    const char* texture;
    Rectf rect;
    Vector3f position;
    Vector3f scale;
    ColorRGBAf color;
    int16_t order;
};

// In data order; sorting puts the flipped checker under the first one and
// the alpha ramp on top of everything.
const SceneSprite kSprites[] = {
    {"Checker", Rectf(0, 0, 32, 32), Vector3f(4, 4, 0), Vector3f(1, 1, 1), ColorRGBAf(1, 1, 1, 1), 0},
    {"Checker", Rectf(0, 0, 32, 32), Vector3f(60, 4, 0), Vector3f(-1, 1, 1), ColorRGBAf(0.5f, 1, 1, 1), -1},
    {"Gradient", Rectf(8, 0, 32, 24), Vector3f(16, 60, 0), Vector3f(1, -1, 1), ColorRGBAf(1, 1, 1, 0.5f), 2},
    {"Alpha Ramp", Rectf(64, 0, 48, 1), Vector3f(8, 20, 0), Vector3f(1, 8, 1), ColorRGBAf(1, 1, 1, 1), 3},
};

// The texel of a generated texture, R, G, B, A.
void Texel(const char* texture, int x, int y, float out[4])
{
    uint8_t t[4] = {0, 0, 0, 0};
    if (std::string(texture) == "Checker")
        GetCheckerTexel(x, y, t);
    else if (std::string(texture) == "Gradient")
        GetGradientTexel(x, y, t);
    else
        t[3] = uint8_t(x); // the ramp: alpha only
    for (int c = 0; c < 4; ++c)
        out[c] = t[c] / 255.0f;
}

// The frame blended in the test: each sprite in sorting order over the
// background, texel times tint, by the result's alpha.
std::vector<uint8_t> ExpectedImage()
{
    std::vector<float> image(size_t(kSize * kSize * 4));
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = kBackground[i % 4] / 255.0f;
    std::vector<const SceneSprite*> order;
    for (const SceneSprite& s : kSprites)
        order.push_back(&s);
    std::stable_sort(order.begin(), order.end(), [](const SceneSprite* a, const SceneSprite* b) { return a->order < b->order; });
    for (const SceneSprite* s : order)
    {
        const ColorRGBA32 tint(s->color);
        const float t[4] = {tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f, tint.a / 255.0f};
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                // The pixel's centre in the sprite's own pixels (pivot at
                // the rectangle's corner, one pixel per unit).
                const float lx = (x + 0.5f - s->position.x) / s->scale.x;
                const float ly = (y + 0.5f - s->position.y) / s->scale.y;
                if (lx < 0 || ly < 0 || lx >= s->rect.width || ly >= s->rect.height)
                    continue;
                float texel[4];
                Texel(s->texture, int(s->rect.x) + int(std::floor(lx)), int(s->rect.y) + int(std::floor(ly)), texel);
                float* d = &image[size_t((y * kSize + x) * 4)];
                float src[4];
                for (int c = 0; c < 4; ++c)
                    src[c] = texel[c] * t[c];
                for (int c = 0; c < 4; ++c)
                    d[c] = src[c] * src[3] + d[c] * (1.0f - src[3]);
            }
    }
    std::vector<uint8_t> out(image.size());
    for (size_t i = 0; i < image.size(); ++i)
        out[i] = uint8_t(std::lround(std::fmin(std::fmax(image[i], 0.0f), 1.0f) * 255.0f));
    return out;
}

int s_BatchesDrawn = 0;
int s_SpritesInBatches = 0;
void CountingSpriteBatchDrawer(const BatchInstanceData* instances, size_t count, const ChannelBindings& channels)
{
    ++s_BatchesDrawn;
    s_SpritesInBatches += int(count);
    SpriteRenderer::DrawBatch(instances, count, channels);
}

class SpritePixels : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        static bool s_Classes = (spritetest::RegisterSpriteTestClasses(), true);
        ASSERT_TRUE(s_Classes);
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, true);
        ASSERT_NE(m_Scope->device, nullptr);
        m_Device = m_Scope->device;
        Prismcode::InitPrismcode();
        InstallShaderAssetSeams();
        m_Data.SetUp("sprite-pixels", GetParam());
    }

    void TearDown() override
    {
        SetRendererBatchDrawer(kRendererSprite, &SpriteRenderer::DrawBatch);
        m_Data.DestroyNewObjects({SpriteRenderer::kClassID, Material::kClassID, 0});
        m_Data.TearDown();
        m_Scope.reset();
    }

    // The generated textures, a sprite per scene entry, the sprite material
    // and the scene, written into the data folder; answers the renderers'
    // local identifiers in the scene file.
    std::vector<int32_t> BuildData()
    {
        DataFolderBuilder builder;
        AddDefaultTextureData(builder);
        Material* material = AddSpritesDefaultMaterial(builder);
        EXPECT_NE(material, nullptr);
        std::vector<int32_t> locals;
        for (const SceneSprite& s : kSprites)
        {
            Texture2D* texture = FindBuilt(builder, s.texture);
            EXPECT_NE(texture, nullptr) << s.texture;
            if (texture == nullptr)
                return {};
            Sprite* sprite = AddSpriteAsset(builder, kDefaultTextureFileName, s.texture, *texture, s.rect, Vector2f(0, 0), 1.0f);
            EXPECT_NE(sprite, nullptr);
            SpriteSceneObject object;
            object.name = s.texture;
            object.sprite = sprite;
            object.position = s.position;
            object.scale = s.scale;
            object.color = s.color;
            object.sortingOrder = s.order;
            SpriteRenderer* renderer = AddSpriteSceneObject(builder, kScene, object, material);
            EXPECT_NE(renderer, nullptr);
            std::string file;
            int32_t local = 0;
            EXPECT_TRUE(renderer != nullptr && builder.GetLocation(renderer->GetInstanceID(), file, local));
            locals.push_back(local);
        }
        EXPECT_TRUE(builder.WriteFolder(m_Data.folder));
        return locals;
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

    std::vector<Renderer*> LoadRenderers(const std::vector<int32_t>& locals)
    {
        std::vector<Renderer*> renderers;
        for (int32_t local : locals)
        {
            const int id = m_Data.manager->GetInstanceIDFromPathAndFileID(kScene, local);
            auto* renderer = InstanceIDToObjectOfClass<SpriteRenderer>(id);
            EXPECT_NE(renderer, nullptr);
            if (renderer != nullptr)
                renderers.push_back(renderer);
        }
        return renderers;
    }

    std::vector<uint8_t> DrawFrame(const std::vector<Renderer*>& renderers, bool batching)
    {
        GfxDevice& device = *m_Device;
        device.BeginFrame();
        const float background[4] = {kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f};
        device.Clear(kGfxClearColor, background, 1.0f, 0);
        device.SetViewMatrix(kIdentity);
        device.SetProjectionMatrix(kPixelProjection);
        RendererBatcher batcher;
        batcher.SetBatchingEnabled(batching);
        DrawRenderersInSortingOrder(renderers.data(), renderers.size(), batcher);
        std::vector<uint8_t> pixels(size_t(kSize * kSize * 4));
        {
            GLESTestDirectScope direct(device);
            gGL.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
        }
        device.EndFrame();
        return pixels;
    }

    // Equal within the tolerance, or both images written beside the log.
    ::testing::AssertionResult Matches(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, const char* name)
    {
        return PixelsMatchWithinTwo(actual, expected, kSize,
                                    PixelTestOutputFolder() + "/sprites-" + name + "-ES" + std::to_string(GetParam()) +
                                 (IsGLESTestDeviceWrapped() ? "-threaded" : ""));
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    GfxDevice* m_Device = nullptr;
    PixelTestData m_Data;
};

TEST_P(SpritePixels, SpriteRenderersDrawTheSceneBatchedAndOneByOne)
{
    const std::vector<int32_t> locals = BuildData();
    ASSERT_EQ(locals.size(), std::size(kSprites));
    LogCapture log;
    const std::vector<Renderer*> renderers = LoadRenderers(locals);
    ASSERT_EQ(renderers.size(), std::size(kSprites));
    for (Renderer* r : renderers)
    {
        ASSERT_NE(r->GetMaterial(0).operator Material*(), nullptr);
        Shader* shader = static_cast<Material*>(r->GetMaterial(0))->GetShader();
        EXPECT_EQ(shader->GetShaderName(), "Tevlo/Sprite");
        EXPECT_TRUE(shader->IsSupported());
        // Sprites blend, so they draw in the transparent queue, ordered by
        // sorting layer and order.
        EXPECT_EQ(static_cast<Material*>(r->GetMaterial(0))->GetActualRenderQueue(), 3000);
        EXPECT_NE(r->GetCustomProperties(), nullptr) << "the sprite's texture is in the renderer's block after loading";
    }
    const std::vector<uint8_t> expected = ExpectedImage();

    s_BatchesDrawn = s_SpritesInBatches = 0;
    SetRendererBatchDrawer(kRendererSprite, &CountingSpriteBatchDrawer);
    const std::vector<uint8_t> batched = DrawFrame(renderers, true);
    // The two checkers follow each other in sorting order with one texture:
    // one batch of two; the others differ in texture and draw alone.
    EXPECT_EQ(s_BatchesDrawn, 1);
    EXPECT_EQ(s_SpritesInBatches, 2);
    EXPECT_TRUE(Matches(batched, expected, "batched"));

    s_BatchesDrawn = s_SpritesInBatches = 0;
    const std::vector<uint8_t> single = DrawFrame(renderers, false);
    EXPECT_EQ(s_BatchesDrawn, 0);
    EXPECT_TRUE(Matches(single, expected, "one-by-one"));
    EXPECT_TRUE(Matches(single, batched, "batching-off-against-on"));
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

INSTANTIATE_TEST_SUITE_P(Devices, SpritePixels, ::testing::Values(2, 3),
    [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
