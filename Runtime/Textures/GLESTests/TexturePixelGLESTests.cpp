// Textures from the data builder's files, read back through the persistent
// manager, bound by materials with tiling and offset and drawn on a quad by
// the real ES 2.0 and ES 3.0 devices; what is read back is compared with an
// image built from the generated texels. The ETC2 texture is decoded in
// software on ES 2.0 and by the GPU on ES 3.0, and both must agree with the
// engine's own decoder.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace texturetest
{
void RegisterTextureTestClasses();
}

namespace
{
constexpr int kSize = 16;

int32_t Id(const char* name) { return FastPropertyName(name).index; }

class TexturePixels : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        static bool s_Classes = (texturetest::RegisterTextureTestClasses(), true);
        ASSERT_TRUE(s_Classes);
        GLESContext* context = GLESContext::Create(GetParam());
        ASSERT_NE(context, nullptr);
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(kSize, kSize);
        GfxDevice* real = GetParam() == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20();
        ASSERT_NE(real, nullptr);
        ResetGLProgramCache();
        m_Device = WrapGLESTestDevice(real);
        SetGfxDevice(m_Device);
        Prismcode::InitPrismcode();
        InstallShaderAssetSeams();
        m_Data.SetUp("texture-pixels", GetParam());
    }

    void TearDown() override
    {
        // Everything the test loaded goes with its device: materials first,
        // which release what they hold of their shaders.
        m_Data.DestroyNewObjects({Material::kClassID, 0});
        m_Data.TearDown();
        SetGfxDevice(nullptr);
        SetGLESMainContext(nullptr);
        gGraphicsCaps = GraphicsCaps();
    }

    // The data builder's textures, a shader and a material over the named
    // texture with the tiling given, written into the data folder; answers
    // the material's local identifier.
    int32_t BuildData(const char* textureName, Vector2f scale, Vector2f offset)
    {
        DataFolderBuilder builder;
        AddDefaultTextureData(builder);
        Shader* shader = builder.Create<Shader>(kDefaultTextureFileName);
        EXPECT_TRUE(shader->SetScriptText(kTexturedShader));
        Material* material = builder.Create<Material>(kDefaultTextureFileName);
        material->Reset();
        material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        material->SetShader(shader);
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Texture2D::kClassID, &ids, false);
        for (int id : ids)
        {
            auto* texture = dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(id));
            std::string file;
            int32_t local = 0;
            if (texture != nullptr && std::string(texture->GetName()) == textureName && builder.GetLocation(id, file, local))
                material->SetTexture(Id("_MainTex"), texture);
        }
        material->SetTextureScale(Id("_MainTex"), scale);
        material->SetTextureOffset(Id("_MainTex"), offset);
        std::string file;
        int32_t local = 0;
        EXPECT_TRUE(builder.GetLocation(material->GetInstanceID(), file, local));
        EXPECT_TRUE(builder.WriteFolder(m_Data.folder));
        return local;
    }

    Material* LoadMaterial(int32_t local)
    {
        const int id = m_Data.manager->GetInstanceIDFromPathAndFileID(kDefaultTextureFileName, local);
        Material* material = InstanceIDToObjectOfClass<Material>(id);
        return material;
    }

    // A quad over the whole screen with UVs 0 to 1, through the pass.
    void DrawQuad(Material& material)
    {
        GfxDevice& device = *m_Device;
        ClearForScreenQuad(device);
        const ChannelBindings* channels = material.SetPass(0, 0);
        ASSERT_NE(channels, nullptr);
        DrawTexturedQuad(device, *channels);
    }

    std::vector<UInt8> ReadScreen() { return ReadGLESTestScreen(*m_Device, kSize); }

    // Equal within the tolerance, or both images written beside the log.
    ::testing::AssertionResult Matches(const std::vector<UInt8>& actual, const std::vector<UInt8>& expected, const char* name)
    {
        return PixelsMatchWithinTwo(actual, expected, kSize,
                                    PixelTestOutputFolder() + "/texture-" + name + "-ES" + std::to_string(GetParam()) +
                                 (IsGLESTestDeviceWrapped() ? "-threaded" : ""));
    }

    GfxDevice* m_Device = nullptr;
    PixelTestData m_Data;
};

// Tiled twice and moved a quarter to the right, each screen pixel covers one
// cell of the checker and samples its middle: (8x + 20, 8y + 4) in texels.
TEST_P(TexturePixels, AMaterialShowsTheCheckerWithItsTilingAndOffset)
{
    const int32_t local = BuildData("Checker", Vector2f(2, 2), Vector2f(0.25f, 0));
    LogCapture log;
    Material* material = LoadMaterial(local);
    ASSERT_NE(material, nullptr);
    auto* checker = dynamic_cast<Texture2D*>(material->GetMainTexture());
    ASSERT_NE(checker, nullptr);
    EXPECT_TRUE(checker->IsUploaded());
    m_Device->BeginFrame();
    DrawQuad(*material);
    const std::vector<UInt8> actual = ReadScreen();
    std::vector<UInt8> expected(actual.size());
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            GetCheckerTexel((8 * x + 20) % 64, (8 * y + 4) % 64, &expected[size_t((y * kSize + x) * 4)]);
    EXPECT_TRUE(Matches(actual, expected, "checker"));

    // The same pixels back into a texture through the device's read-back.
    Texture2D* copy = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    copy->Reset();
    ASSERT_TRUE(copy->InitTexture(kSize, kSize, kTexFormatARGB32, 0, 1, 0));
    copy->ReadPixels(0, -4, 0, kSize, kSize, 0, 0, false, false);
    m_Device->EndFrame();
    std::vector<UInt8> readBack(actual.size());
    ASSERT_TRUE(copy->GetPixels32(0, reinterpret_cast<ColorRGBA32*>(readBack.data()), kSize * kSize));
    // Four columns left of the screen are clipped away: screen column x
    // lands in column x.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize - 4; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(readBack[size_t((y * kSize + x) * 4 + c)], actual[size_t((y * kSize + x) * 4 + c)]) << x << "," << y;
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

// The ETC2 checker on the screen at its own scale: each pair of screen
// pixels falls inside one flat block. ES 2.0 has no ETC2 and decodes it in
// software; ES 3.0 samples the blocks; both match the engine's decoder.
TEST_P(TexturePixels, ETC2BlocksDrawTheSameDecodedOrSampled)
{
    const int32_t local = BuildData("ETC2 Checker", Vector2f(1, 1), Vector2f(0, 0));
    LogCapture log;
    Material* material = LoadMaterial(local);
    ASSERT_NE(material, nullptr);
    auto* etc = dynamic_cast<Texture2D*>(material->GetMainTexture());
    ASSERT_NE(etc, nullptr);
    ASSERT_EQ(etc->GetTextureFormat(), kTexFormatETC2_RGB);
    // The two roads this test compares: decoding before the upload, and
    // blocks the GPU samples.
    EXPECT_EQ(gGraphicsCaps.IsTextureFormatSupported(kTexFormatETC2_RGB), GetParam() == 3);
    std::vector<UInt8> decoded(32 * 32 * 4);
    ASSERT_TRUE(DecompressImageToRGBA32(kTexFormatETC2_RGB, 32, 32, etc->GetRawImageData(), size_t(etc->GetCompleteImageSize()), 32, 32,
                                        decoded.data()));
    DrawQuad(*material);
    const std::vector<UInt8> actual = ReadScreen();
    std::vector<UInt8> expected(actual.size());
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            std::memcpy(&expected[size_t((y * kSize + x) * 4)], &decoded[size_t((2 * y * 32 + 2 * x) * 4)], 4);
    EXPECT_TRUE(Matches(actual, expected, "etc2"));
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

INSTANTIATE_TEST_SUITE_P(Devices, TexturePixels, ::testing::Values(2, 3),
    [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
