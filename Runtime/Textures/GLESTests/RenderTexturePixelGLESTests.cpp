// Render targets from data to screen on the real ES 2.0 and ES 3.0 devices
// (and, in the rerun, through the threaded client): a render texture the data
// builder wrote is drawn into by one material and shown by a second; a
// temporary texture of the pool is drawn into on two frames and is the same
// object both times; a grab pass copies the screen and a GLSL pass shows the
// copy with its channels swapped.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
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
constexpr int kTargetSize = 64;

// A grab of the screen, then a pass that shows the grabbed texels with red
// and blue exchanged.
std::string GrabShaderText()
{
    const std::string es2 = "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                            "uniform mat4 glstate_matrix_mvp;\nvarying vec2 uv;\n"
                            "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                            "#ifdef FRAGMENT\nuniform sampler2D _GrabTexture;\nvarying vec2 uv;\n"
                            "void main() { gl_FragColor = texture2D(_GrabTexture, uv).bgra; }\n#endif\n";
    const std::string es3 = "!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\n"
                            "uniform mat4 glstate_matrix_mvp;\nout vec2 uv;\n"
                            "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                            "#ifdef FRAGMENT\nuniform sampler2D _GrabTexture;\nin vec2 uv;\nout mediump vec4 _glesFragColor;\n"
                            "void main() { _glesFragColor = texture(_GrabTexture, uv).bgra; }\n#endif\n";
    return "Shader \"Test/Grab Swap\" {\n  SubShader {\n    GrabPass { }\n    Pass {\n"
           "      Cull Off ZTest Always ZWrite Off Blend Off\n      Program \"vp\" {\n"
           "SubProgram \"gles \" { \"" + es2 + "\" }\nSubProgram \"gles3 \" { \"" + es3 + "\" }\n      }\n    }\n  }\n}\n";
}

int32_t Id(const char* name) { return FastPropertyName(name).index; }

// The camera a grab copies from: the whole 16 x 16 screen.
bool ScreenCamera(GrabPassCamera& camera)
{
    camera = GrabPassCamera();
    camera.pixelRect[2] = camera.pixelRect[3] = float(kSize);
    camera.renderRect[2] = camera.renderRect[3] = float(kSize);
    return true;
}

void ScreenWindowRect(int& x, int& y, int& width, int& height)
{
    x = y = 0;
    width = height = kSize;
}

using Pixels = std::vector<UInt8>;

class RenderTexturePixels : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        static bool s_Classes = (texturetest::RegisterTextureTestClasses(), true);
        ASSERT_TRUE(s_Classes);
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, true);
        ASSERT_NE(m_Scope->device, nullptr);
        m_Device = m_Scope->device;
        Prismcode::InitPrismcode();
        InstallShaderAssetSeams();
        CreateTempRenderTexturePool();
        RenderTexture::SetWindowRectFunction(&ScreenWindowRect);
        m_Data.SetUp("render-texture-pixels", GetParam());
    }

    void TearDown() override
    {
        if (m_Device != nullptr)
            RenderTexture::SetActive(nullptr);
        Prismcode::ReleaseGrabPassTextures();
        GrabPassHooks hooks = GetGrabPassHooks();
        hooks.getCurrentCamera = nullptr;
        SetGrabPassHooks(hooks);
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->ReleaseAll();
        DestroyTempRenderTexturePool();
        m_Data.DestroyNewObjects({Material::kClassID, 0});
        m_Data.TearDown();
        RenderTexture::SetWindowRectFunction(nullptr);
        RenderTexture::ClearActiveRecord();
        m_Scope.reset();
    }

    Texture2D* FindTexture(const char* name)
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Texture2D::kClassID, &ids, false);
        for (int id : ids)
            if (auto* texture = dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(id)))
                if (std::string(texture->GetName()) == name)
                    return texture;
        return nullptr;
    }

    // A material of the builder over a shader text and a texture.
    Material* AddMaterial(DataFolderBuilder& builder, const std::string& shaderText, ShaderTexture* texture)
    {
        Shader* shader = builder.Create<Shader>(kDefaultTextureFileName);
        EXPECT_TRUE(shader->SetScriptText(shaderText));
        Material* material = builder.Create<Material>(kDefaultTextureFileName);
        material->Reset();
        material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        material->SetShader(shader);
        if (texture != nullptr)
            material->SetTexture(Id("_MainTex"), texture);
        return material;
    }

    int32_t LocalOf(DataFolderBuilder& builder, Object& object)
    {
        std::string file;
        int32_t local = 0;
        EXPECT_TRUE(builder.GetLocation(object.GetInstanceID(), file, local));
        return local;
    }

    template<class T>
    T* Load(int32_t local)
    {
        return InstanceIDToObjectOfClass<T>(m_Data.manager->GetInstanceIDFromPathAndFileID(kDefaultTextureFileName, local));
    }

    // Materials written by the data builder over the default textures (a
    // shader text and a texture name, or none) and loaded back in order; the
    // result is empty when any of them did not load.
    struct MaterialSource
    {
        std::string shaderText;
        const char* texture = nullptr;
    };
    std::vector<Material*> WriteAndLoadMaterials(const std::vector<MaterialSource>& sources)
    {
        std::vector<int32_t> locals;
        {
            DataFolderBuilder builder;
            AddDefaultTextureData(builder);
            for (const MaterialSource& source : sources)
                locals.push_back(LocalOf(builder, *AddMaterial(builder, source.shaderText,
                                                               source.texture ? FindTexture(source.texture) : nullptr)));
            if (!builder.WriteFolder(m_Data.folder))
                return {};
        }
        std::vector<Material*> materials;
        for (int32_t local : locals)
        {
            Material* material = Load<Material>(local);
            if (material == nullptr)
                return {};
            materials.push_back(material);
        }
        return materials;
    }

    // The pass drawn over the whole current target.
    void DrawQuad(Material& material, int pass = 0)
    {
        GfxDevice& device = *m_Device;
        ClearForScreenQuad(device);
        const ChannelBindings* channels = material.SetPass(pass, 0);
        ASSERT_NE(channels, nullptr);
        DrawTexturedQuad(device, *channels);
    }

    Pixels ReadScreen()
    {
        Pixels pixels(size_t(kSize * kSize * 4));
        GLESTestDirectScope direct(*m_Device);
        gGL.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

    // The screen as the texel function shows it: screen pixel x samples
    // texel `scale` × x + scale / 2 of a 64-texel texture.
    static Pixels Expected(void (*texel)(int, int, uint8_t*), int scale, bool swapRedBlue = false)
    {
        Pixels expected(size_t(kSize * kSize * 4));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                UInt8* out = &expected[size_t((y * kSize + x) * 4)];
                texel(scale * x + scale / 2, scale * y + scale / 2, out);
                if (swapRedBlue)
                    std::swap(out[0], out[2]);
            }
        return expected;
    }

    ::testing::AssertionResult Matches(const Pixels& actual, const Pixels& expected, const char* name)
    {
        return PixelsMatchWithinTwo(actual, expected, kSize,
                                    PixelTestOutputFolder() + "/render-texture-" + name + "-ES" + std::to_string(GetParam()) +
                                 (IsGLESTestDeviceWrapped() ? "-threaded" : ""));
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    GfxDevice* m_Device = nullptr;
    PixelTestData m_Data;
};

// The checker drawn into a 64 x 64 render texture of the data folder, then
// shown on the 16 x 16 screen by the material that references the texture.
TEST_P(RenderTexturePixels, AMaterialShowsWhatAnotherDrewIntoTheRenderTexture)
{
    int32_t drawLocal = 0, showLocal = 0, targetLocal = 0;
    {
        DataFolderBuilder builder;
        AddDefaultTextureData(builder);
        RenderTexture* target = builder.Create<RenderTexture>(kDefaultTextureFileName);
        target->Reset();
        target->SetName("Target");
        target->SetWidth(kTargetSize);
        target->SetHeight(kTargetSize);
        target->SetDepthFormat(kRTDepthNone);
        Material* draw = AddMaterial(builder, kTexturedShader, FindTexture("Checker"));
        Material* show = AddMaterial(builder, kTexturedShader, target);
        drawLocal = LocalOf(builder, *draw);
        showLocal = LocalOf(builder, *show);
        targetLocal = LocalOf(builder, *target);
        ASSERT_TRUE(builder.WriteFolder(m_Data.folder));
    }
    LogCapture log;
    Material* draw = Load<Material>(drawLocal);
    Material* show = Load<Material>(showLocal);
    RenderTexture* target = Load<RenderTexture>(targetLocal);
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(show, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(show->GetMainTexture(), target);
    EXPECT_FALSE(target->IsCreated());

    m_Device->BeginFrame();
    ASSERT_TRUE(RenderTexture::SetActive(target));
    EXPECT_TRUE(target->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), target);
    DrawQuad(*draw);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    DrawQuad(*show);
    m_Device->EndFrame();
    EXPECT_TRUE(Matches(ReadScreen(), Expected(&GetCheckerTexel, 4), "sampled"));
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

// A temporary texture drawn into on one frame, released and collected, is
// handed out again on the next and shows what that frame drew.
TEST_P(RenderTexturePixels, ATemporaryTextureIsReusedOnTheNextFrame)
{
    const std::vector<Material*> materials =
        WriteAndLoadMaterials({{kTexturedShader, "Checker"}, {kTexturedShader, "Gradient"}, {kTexturedShader}});
    ASSERT_EQ(materials.size(), 3u);
    LogCapture log;
    Material* sources[2] = {materials[0], materials[1]};
    Material* show = materials[2];
    void (*texels[2])(int, int, uint8_t*) = {&GetCheckerTexel, &GetGradientTexel};
    RenderTexture* first = nullptr;
    for (int frame = 0; frame < 2; ++frame)
    {
        m_Device->BeginFrame();
        RenderTexture* temp = GetTemporaryRenderTexture(kTargetSize, kTargetSize, 0);
        ASSERT_NE(temp, nullptr);
        if (frame == 0)
            first = temp;
        else
            EXPECT_EQ(temp, first);
        ASSERT_TRUE(RenderTexture::SetActive(temp));
        DrawQuad(*sources[frame]);
        RenderTexture::SetActive(nullptr);
        show->SetTexture(Id("_MainTex"), temp);
        DrawQuad(*show);
        m_Device->EndFrame();
        EXPECT_TRUE(Matches(ReadScreen(), Expected(texels[frame], 4), frame == 0 ? "temp-frame0" : "temp-frame1"));
        ReleaseTemporaryRenderTexture(temp);
        CollectTempRenderTextures();
    }
    EXPECT_STREQ(first->GetName(), "TempBuffer 1");
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

// The checker on the screen, grabbed by the first pass of the grab shader and
// shown by its second with red and blue exchanged.
TEST_P(RenderTexturePixels, AGrabPassShowsTheScreenItCopied)
{
    const std::vector<Material*> materials = WriteAndLoadMaterials({{kTexturedShader, "Checker"}, {GrabShaderText()}});
    ASSERT_EQ(materials.size(), 2u);
    GrabPassHooks hooks = GetGrabPassHooks();
    hooks.getCurrentCamera = &ScreenCamera;
    SetGrabPassHooks(hooks);
    LogCapture log;
    Material* checker = materials[0];
    Material* grab = materials[1];
    ASSERT_EQ(grab->GetPassCount(), 2);
    m_Device->BeginFrame();
    DrawQuad(*checker);
    // The grab pass draws nothing itself.
    EXPECT_EQ(grab->SetPass(0, 0), nullptr);
    const ChannelBindings* channels = grab->SetPass(1, 0);
    ASSERT_NE(channels, nullptr);
    DrawTexturedQuad(*m_Device, *channels);
    m_Device->EndFrame();
    EXPECT_TRUE(Matches(ReadScreen(), Expected(&GetCheckerTexel, 4, true), "grab"));
    Prismcode::ReleaseGrabPassTextures();
    EXPECT_EQ(GetTempRenderTexturePool()->GetInUseCount(), 0u);
    EXPECT_EQ(GetTempRenderTexturePool()->GetFreeCount(), 1u);
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

// A texture of the default format asked for while a 16-bit target is
// active still gets the device's default format (the back buffer's): the
// gradient it shows keeps its 8-bit steps.
TEST_P(RenderTexturePixels, TheDefaultFormatIsTheBackBuffersWhateverTargetIsActive)
{
    if (!gGraphicsCaps.IsRenderTextureFormatSupported(kRTFormatARGB4444))
        GTEST_SKIP() << "no 16-bit render textures";
    const std::vector<Material*> materials = WriteAndLoadMaterials({{kTexturedShader, "Gradient"}, {kTexturedShader}});
    ASSERT_EQ(materials.size(), 2u);
    LogCapture log;
    Material* gradient = materials[0];
    Material* show = materials[1];
    const int expectedFormat = m_Device->GetDefaultRenderTextureFormat();
    m_Device->BeginFrame();
    RenderTexture* coarse = GetTemporaryRenderTexture(kTargetSize, kTargetSize, 0, kRTFormatARGB4444);
    ASSERT_NE(coarse, nullptr);
    ASSERT_TRUE(RenderTexture::SetActive(coarse));
    EXPECT_EQ(m_Device->GetDefaultRenderTextureFormat(), expectedFormat);
    RenderTexture* target = GetTemporaryRenderTexture(kTargetSize, kTargetSize, 0, kRTFormatCodeDefault);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetColorFormat(), expectedFormat);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    DrawQuad(*gradient);
    RenderTexture::SetActive(nullptr);
    show->SetTexture(Id("_MainTex"), target);
    DrawQuad(*show);
    m_Device->EndFrame();
    EXPECT_TRUE(Matches(ReadScreen(), Expected(&GetGradientTexel, 4), "default-format"));
    ReleaseTemporaryRenderTexture(target);
    ReleaseTemporaryRenderTexture(coarse);
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

// A multisampled target drawn into shows its pixels when a material reads
// it, when its pixels are copied into a plain texture, and again when the
// pool hands it out on a later frame.
TEST_P(RenderTexturePixels, AMultisampledTargetShowsWhatWasDrawnIntoIt)
{
    if (!gGraphicsCaps.hasMultisample)
        GTEST_SKIP() << "no multisampling";
    const std::vector<Material*> materials =
        WriteAndLoadMaterials({{kTexturedShader, "Checker"}, {kTexturedShader, "Gradient"}, {kTexturedShader}});
    ASSERT_EQ(materials.size(), 3u);
    LogCapture log;
    Material* checker = materials[0];
    Material* gradient = materials[1];
    Material* show = materials[2];
    // Without and with a (multisampled) depth buffer.
    for (int depth : {kRTDepthNone, kRTDepth24Stencil})
    {
        SCOPED_TRACE(depth);
        const int fmt = kRTFormatCodeARGB32;
        m_Device->BeginFrame();
        RenderTexture* msaa = GetTemporaryRenderTexture(kTargetSize, kTargetSize, depth, fmt, 0, 4);
        ASSERT_NE(msaa, nullptr);
        ASSERT_TRUE(RenderTexture::SetActive(msaa));
        DrawQuad(*checker);
        RenderTexture::SetActive(nullptr);
        show->SetTexture(Id("_MainTex"), msaa);
        DrawQuad(*show);
        m_Device->EndFrame();
        EXPECT_TRUE(Matches(ReadScreen(), Expected(&GetCheckerTexel, 4), "msaa-sampled"));

        // The same target's pixels copied into a plain one, which is then shown.
        RenderTexture* plain = GetTemporaryRenderTexture(kTargetSize, kTargetSize, 0, kRTFormatCodeARGB32);
        ASSERT_NE(plain, nullptr);
        m_Device->BeginFrame();
        ASSERT_TRUE(RenderTexture::SetActive(msaa));
        DrawQuad(*checker);
        plain->GrabPixels(0, 0, kTargetSize, kTargetSize);

        RenderTexture::SetActive(nullptr);
        show->SetTexture(Id("_MainTex"), plain);
        DrawQuad(*show);
        m_Device->EndFrame();
        EXPECT_TRUE(Matches(ReadScreen(), Expected(&GetCheckerTexel, 4), "msaa-copied"));
        ReleaseTemporaryRenderTexture(plain);
        ReleaseTemporaryRenderTexture(msaa);
        CollectTempRenderTextures();
        // Handed out again on a later frame, it shows what that frame drew.
        RenderTexture* again = GetTemporaryRenderTexture(kTargetSize, kTargetSize, depth, fmt, 0, 4);
        EXPECT_EQ(again, msaa);
        m_Device->BeginFrame();
        ASSERT_TRUE(RenderTexture::SetActive(again));
        DrawQuad(*gradient);
        RenderTexture::SetActive(nullptr);
        show->SetTexture(Id("_MainTex"), again);
        DrawQuad(*show);
        m_Device->EndFrame();
        EXPECT_TRUE(Matches(ReadScreen(), Expected(&GetGradientTexel, 4), "msaa-reused"));
        ReleaseTemporaryRenderTexture(again);
        CollectTempRenderTextures();
    }
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

INSTANTIATE_TEST_SUITE_P(Devices, RenderTexturePixels, ::testing::Values(2, 3),
    [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
