// Canvas batches drawn the way a canvas draws them: "UI/Default" read back
// from the data builder's default resources, materials made from it, a mesh
// built by the batcher from an element list (an image, a half-transparent
// text-material quad over it, a second image that joins the first one's run,
// a textured image), each sub-mesh drawn with its material and texture block
// on the real ES 2.0 and ES 3.0 devices (and once more through the threaded
// client). The screen must match the image computed here from the element
// rects and colours.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/Tests/CanvasTestSupport.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/UIDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace canvastest
{
void RegisterCanvasTestClasses();
}

namespace
{
constexpr int kSize = 32;
const UInt8 kBackground[4] = {20, 20, 20, 255};

struct Box
{
    Rectf rect;
    ColorRGBAf color;   // the renderer colour
    bool textMaterial;  // the second material
    bool textured;      // drawn with the yellow texture
};
// A, T over A (half transparent, another material), B beside both (A's
// material: it joins A's run), C with a texture (a run of its own).
const Box kBoxes[] = {
    {Rectf(2, 2, 12, 12), ColorRGBAf(1, 0, 0, 1), false, false},
    {Rectf(8, 8, 12, 12), ColorRGBAf(0, 1, 0, 0.5f), true, false},
    {Rectf(22, 2, 8, 8), ColorRGBAf(0, 0, 1, 1), false, false},
    {Rectf(2, 22, 10, 8), ColorRGBAf(1, 1, 1, 1), false, true},
};
const UInt8 kTexel[4] = {255, 255, 0, 255};

class CanvasPixels : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        static bool s_Classes = (canvastest::RegisterCanvasTestClasses(), true);
        ASSERT_TRUE(s_Classes);
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, true);
        ASSERT_NE(m_Scope->device, nullptr);
        m_Device = m_Scope->device;
        Prismcode::InitPrismcode();
        InstallShaderAssetSeams();
        m_Data.SetUp("canvas-pixels", GetParam());
        {
            DataFolderBuilder builder;
            AddBuiltinShaderData(builder);
            AddUIShaderData(builder);
            // Both names are in the data's shader-name index, where the
            // canvases look their default materials up.
            std::vector<int> indexes;
            Object::FindAllDerivedObjectIDs(ScriptMapper::kClassID, &indexes, false);
            int found = 0;
            for (int id : indexes)
                if (auto* index = dynamic_cast<ScriptMapper*>(Object::FindObjectByInstanceID(id)))
                {
                    Shader* ui = index->FindShader("UI/Default");
                    Shader* font = index->FindShader("UI/Default Font");
                    std::string file;
                    int32_t local = 0;
                    if (ui != nullptr && font != nullptr && builder.GetLocation(ui->GetInstanceID(), file, local) &&
                        local == kUIDefaultShaderLocalID && builder.GetLocation(font->GetInstanceID(), file, local) &&
                        local == kUIDefaultFontShaderLocalID && file == kDefaultResourcesFileName)
                        ++found;
                }
            EXPECT_EQ(found, 1);
            ASSERT_TRUE(builder.WriteFolder(m_Data.folder + "/Library"));
        }
        // What overlays set before they draw: the depth test always passes.
        Prismcode::GetGlobalProperties()->SetFloat(FastPropertyName("tevlo_GUIZTestMode").index, 8.0f);
    }

    void TearDown() override
    {
        UI::ClearCanvasBatches(m_Batches);
        m_Data.DestroyNewObjects({Material::kClassID, 0});
        m_Data.TearDown();
        m_Scope.reset();
    }

    Shader* LoadUIShader(int localID)
    {
        const int id = m_Data.manager->GetInstanceIDFromPathAndFileID(kDefaultResourcesPath, localID);
        return dynamic_cast<Shader*>(InstanceIDToObject(id));
    }

    Texture2D* MakeTexture(const UInt8 texel[4] = kTexel)
    {
        auto* texture = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemBaseObject, kCreateObjectDefault));
        Object::AssignRunTimeInstanceID(texture);
        texture->Reset();
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        uint8_t* t = texture->GetRawImageData();
        for (int i = 0; i < 16; ++i, t += 4)
            std::copy(texel, texel + 4, t);
        texture->UpdateImageDataDontTouchMipmap();
        return texture;
    }

    // What a canvas does with its batches: per sub-mesh its material's pass,
    // its texture block, the draw.
    void Draw()
    {
        GfxDevice& device = *m_Device;
        device.BeginFrame();
        const float background[4] = {kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f};
        device.Clear(kGfxClearColor, background, 1.0f, 0);
        Matrix4x4f view = Matrix4x4f::identity(), projection;
        projection.SetOrtho(0, float(kSize), 0, float(kSize), -100, 100);
        device.SetViewMatrix(view.GetPtr());
        device.SetProjectionMatrix(projection.GetPtr());
        for (auto& entry : m_Batches)
        {
            UI::CanvasBatch& batch = entry.second;
            if (batch.mesh == nullptr)
                continue;
            for (int i = 0; i < batch.mesh->GetSubMeshCount() && size_t(i) < batch.materials.size(); ++i)
            {
                auto* material = dynamic_cast<Material*>(InstanceIDToObject(batch.materials[size_t(i)]));
                if (material == nullptr)
                    continue;
                const ChannelBindings* channels = material->SetPass(0);
                ASSERT_NE(channels, nullptr);
                if (batch.propertyBlocks[size_t(i)] != nullptr)
                    device.SetMaterialProperties(*batch.propertyBlocks[size_t(i)]);
                DrawMeshNow(*channels, *batch.mesh, Matrix4x4f::identity(), i);
            }
        }
        device.EndFrame();
    }

    // Source-alpha blending of each box's colour over what lies below, in
    // draw order; every channel, alpha too, blends the same way.
    static std::vector<UInt8> Expected(const std::vector<size_t>& order)
    {
        std::vector<double> image(size_t(kSize * kSize * 4));
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = kBackground[i % 4] / 255.0;
        for (size_t b : order)
        {
            const Box& box = kBoxes[b];
            // The vertex colour as the batcher writes it: bytes, truncated.
            double c[4] = {std::floor(box.color.r * 255.0) / 255.0, std::floor(box.color.g * 255.0) / 255.0,
                           std::floor(box.color.b * 255.0) / 255.0, std::floor(box.color.a * 255.0) / 255.0};
            if (box.textured)
                for (int k = 0; k < 4; ++k)
                    c[k] *= kTexel[k] / 255.0;
            for (int y = int(box.rect.y); y < int(box.rect.y + box.rect.height); ++y)
                for (int x = int(box.rect.x); x < int(box.rect.x + box.rect.width); ++x)
                {
                    double* p = &image[size_t((y * kSize + x) * 4)];
                    for (int k = 0; k < 4; ++k)
                        p[k] = c[k] * c[3] + p[k] * (1.0 - c[3]);
                }
        }
        std::vector<UInt8> out(image.size());
        for (size_t i = 0; i < image.size(); ++i)
            out[i] = UInt8(std::lround(std::clamp(image[i], 0.0, 1.0) * 255.0));
        return out;
    }

    ::testing::AssertionResult Matches(const std::vector<UInt8>& actual, const std::vector<UInt8>& expected, const char* name)
    {
        return PixelsMatchWithinTwo(actual, expected, kSize,
                                    PixelTestOutputFolder() + "/canvas-" + name + "-ES" + std::to_string(GetParam()) +
                                        (IsGLESTestDeviceWrapped() ? "-threaded" : ""));
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    GfxDevice* m_Device = nullptr;
    PixelTestData m_Data;
    UI::CanvasBatchMap m_Batches;
};

TEST_P(CanvasPixels, BatchesOfTheDefaultUIShaderDrawTheElements)
{
    LogCapture log;
    Shader* shader = LoadUIShader(kUIDefaultShaderLocalID);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetName(), std::string("UI/Default"));
    shader->ParseIfNeeded();
    ASSERT_TRUE(shader->IsSupported()) << (log.Count() ? log.Messages().front() : log.AllText());
    Shader* font = LoadUIShader(kUIDefaultFontShaderLocalID);
    ASSERT_NE(font, nullptr);
    font->ParseIfNeeded();
    EXPECT_TRUE(font->IsSupported());
    Material* image = Material::CreateMaterial(shader, kHideAndDontSave);
    Material* text = Material::CreateMaterial(shader, kHideAndDontSave);
    Texture2D* texture = MakeTexture();

    uitest::ElementList list;
    for (const Box& box : kBoxes)
    {
        UI::CanvasElement& e = list.Quad((box.textMaterial ? text : image)->GetInstanceID(),
                                         box.textured ? texture->GetInstanceID() : 0, box.rect);
        e.color = box.color;
    }
    UI::RebuildCanvasBatches(list.Data(), list.Count(), 1.0f, m_Batches);
    ASSERT_EQ(m_Batches.size(), 1u);
    // A and B share a run, the textured C follows, T (over A) comes last.
    EXPECT_EQ(m_Batches.at(0).mesh->GetSubMeshCount(), 3);
    Draw();
    EXPECT_TRUE(Matches(ReadGLESTestScreen(*m_Device, kSize), Expected({0, 2, 3, 1}), "batches"));

    // The stencil and colour-mask properties are the material's: a colour
    // mask of 0 on the image material leaves only T on the background.
    image->SetFloat(FastPropertyName("_ColorMask").index, 0.0f);
    Draw();
    EXPECT_TRUE(Matches(ReadGLESTestScreen(*m_Device, kSize), Expected({1}), "colour-mask"));
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
    Object::DestroyImmediate(texture);
}

// "UI/Default Font" draws the vertex colour with the glyph texture's
// coverage as alpha: a black texture of alpha 128 under a white-tinted
// quad blends half the quad's colour over the background.
TEST_P(CanvasPixels, TheFontShaderTakesTheGlyphCoverage)
{
    LogCapture log;
    Shader* font = LoadUIShader(kUIDefaultFontShaderLocalID);
    ASSERT_NE(font, nullptr);
    Material* text = Material::CreateMaterial(font, kHideAndDontSave);
    const UInt8 coverage[4] = {0, 0, 0, 128};
    Texture2D* glyphs = MakeTexture(coverage);
    uitest::ElementList list;
    list.Quad(text->GetInstanceID(), glyphs->GetInstanceID(), kBoxes[0].rect).color = ColorRGBAf(0, 0, 1, 1);
    UI::RebuildCanvasBatches(list.Data(), list.Count(), 1.0f, m_Batches);
    Draw();
    std::vector<UInt8> expected = Expected({});
    const double a = 128.0 / 255.0;
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
        {
            UInt8* p = &expected[size_t((y * kSize + x) * 4)];
            const double src[4] = {0, 0, 1, a};
            for (int k = 0; k < 4; ++k)
                p[k] = UInt8(std::lround((src[k] * a + p[k] / 255.0 * (1.0 - a)) * 255.0));
        }
    EXPECT_TRUE(Matches(ReadGLESTestScreen(*m_Device, kSize), expected, "font"));
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
    Object::DestroyImmediate(glyphs);
}

INSTANTIATE_TEST_SUITE_P(GLES, CanvasPixels, ::testing::Values(2, 3), [](const ::testing::TestParamInfo<int>& info) {
    return "ES" + std::to_string(info.param);
});
} // namespace
