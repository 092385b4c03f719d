// Grab passes over the pool on the recording null device: a named grab
// copies once per camera, every default grab copies afresh.
#include <gtest/gtest.h>
#include <array>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"

using namespace texturetest;

namespace
{
// Keeps the rectangle of each grab in call order and copies no pixels, so the tests judge a grab
// by its count and rectangle.
struct GrabRecordingDevice : TextureRecordingDevice
{
    std::vector<std::array<int, 4>> grabs;
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        grabs.push_back({x, y, w, h});
    }
};

// The camera hook for the test. The fractional pixelRect of 32.4 by 16.6 and the whole renderRect
// of 32 by 17 agree when rounded to the nearest pixel, which is the size the grabs must have.
// Returning true means that there is a current camera.
bool CurrentGrabCamera(GrabPassCamera& camera)
{
    camera = GrabPassCamera();
    camera.pixelRect[2] = 32.4f;
    camera.pixelRect[3] = 16.6f;
    camera.renderRect[2] = 32;
    camera.renderRect[3] = 17;
    return true;
}
} // namespace

TEST(GrabPass, NamedGrabsCopyOncePerCameraAndDefaultGrabsEveryTime)
{
    TextureDeviceScope scope;
    GrabRecordingDevice* device = TEVLO_NEW(GrabRecordingDevice, kMemGfxDevice)();
    SetGfxDevice(device);
    // The scope has to point at the device just installed, or it would go on naming the one it
    // replaced.
    scope.device = device;
    gGraphicsCaps.hasRenderTexture = true;
    gGraphicsCaps.renderbufferSizeLimit = 2048;
    gGraphicsCaps.npotRenderTextureSupport = 2;
    gGraphicsCaps.renderTextureFormatSupported[0] = true;
    InstallShaderAssetSeams();
    // The hooks are copied and one member is replaced, so the others stay as they were installed.
    GrabPassHooks hooks = GetGrabPassHooks();
    hooks.getCurrentCamera = &CurrentGrabCamera;
    SetGrabPassHooks(hooks);
    CreateTempRenderTexturePool();
    {
        // The inner block ends the life of these objects before the pool is destroyed below.
        TextureObjects objects;
        Shader* error = objects.Make<Shader>();
        error->SetScriptText(R"(Shader "Hidden/Test Error" { SubShader { Pass { Color (1, 0, 1, 1) } } })");
        Shader::SetErrorShader(error);
        Shader* shader = objects.Make<Shader>();
        ASSERT_TRUE(shader->SetScriptText(R"(Shader "Test/Grabs" { SubShader {
          GrabPass { "_Named" } GrabPass { "_Named" } GrabPass { } GrabPass { } Pass { Color (1, 1, 1, 1) } } })"));
        Material* material = Material::CreateMaterial(shader, 0);
        // A grab counts as a pass: indices 0 to 3 are the grabs and 4 is the plain pass.
        ASSERT_EQ(material->GetPassCount(), 5);
        LogCapture log;
        // SetPass gives null for a grab pass. Pass 0 copies into _Named, pass 1 finds it grabbed
        // already, and passes 2 and 3 copy once each, which makes three grabs.
        for (int pass = 0; pass < 4; ++pass)
            EXPECT_EQ(material->SetPass(pass, 0), nullptr) << pass;
        // The named grab once, each default grab, at the camera's size.
        ASSERT_EQ(device->grabs.size(), 3u);
        EXPECT_EQ(device->grabs[0], (std::array<int, 4>{0, 0, 32, 17}));
        TempRenderTexturePool& pool = *GetTempRenderTexturePool();
        // Three copies hold two textures: one for _Named and one for the default grabs, which
        // share the name _GrabTexture.
        EXPECT_EQ(pool.GetInUseCount(), 2u);
        // Grabs are published as global properties, so they are looked up there and not on the
        // material.
        const Prismcode::TexEnv* named = Prismcode::GetGlobalProperties()->GetTexEnv(FastPropertyName("_Named").index);
        const Prismcode::TexEnv* grab = Prismcode::GetGlobalProperties()->GetTexEnv(FastPropertyName("_GrabTexture").index);
        ASSERT_NE(named, nullptr);
        ASSERT_NE(grab, nullptr);
        auto* namedTexture = dynamic_cast<RenderTexture*>(named->GetRegisteredTexture());
        ASSERT_NE(namedTexture, nullptr);
        EXPECT_EQ(namedTexture->GetWidth(), 32);
        EXPECT_EQ(namedTexture->GetHeight(), 17);
        EXPECT_EQ(namedTexture->GetFilterMode(), kTexFilterBilinear);
        EXPECT_EQ(named->GetTexGen(), 3);
        EXPECT_NE(grab->GetRegisteredTexture(), named->GetRegisteredTexture());

        // The camera is done: its textures go back, and the next camera grabs
        // the named texture again.
        Prismcode::ReleaseGrabPassTextures();
        // Releasing moves both textures to the pool's free list instead of destroying them.
        EXPECT_EQ(pool.GetInUseCount(), 0u);
        EXPECT_EQ(pool.GetFreeCount(), 2u);
        // Pass 1 copied nothing before; after the release it is the first to ask for _Named, so
        // the count goes from 3 to 4.
        EXPECT_EQ(material->SetPass(1, 0), nullptr);
        EXPECT_EQ(device->grabs.size(), 4u);
        Prismcode::ReleaseGrabPassTextures();
        EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");

        // Without a camera nothing is grabbed or bound.
        hooks.getCurrentCamera = nullptr;
        // `hooks` is a local copy, so the change takes effect when it is set again.
        SetGrabPassHooks(hooks);
        EXPECT_EQ(material->SetPass(2, 0), nullptr);
        EXPECT_EQ(device->grabs.size(), 4u);
        EXPECT_EQ(pool.GetInUseCount(), 0u);
        pool.ReleaseAll();
        Object::DestroyImmediate(material);
        // The error shader is unset while its object still exists, so the static pointer does not
        // outlive it.
        Shader::SetErrorShader(nullptr);
    }
    DestroyTempRenderTexturePool();
    RenderTexture::ClearActiveRecord();
}

// A grab copies a screen of any size, so it needs render textures of any
// size as well as grab support; without either the shader falls to its next
// subshader.
TEST(GrabPass, SubshadersWithGrabPassesNeedAnySizeRenderTexturesAndGrabSupport)
{
    struct Case
    {
        int32_t npot;
        bool grab;
        int passes;
    };
    // Two passes mean that the first subshader was taken, with its grab and its plain pass; one
    // pass means the fallback. Level 1 is already enough for grabs.
    const Case cases[] = {{2, true, 2}, {1, true, 2}, {0, true, 1}, {2, false, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("level " + std::to_string(c.npot) + (c.grab ? " with grab support" : " without grab support"));
        TextureDeviceScope scope;
        gGraphicsCaps.hasRenderTexture = true;
        gGraphicsCaps.npotRenderTextureSupport = c.npot;
        gGraphicsCaps.hasGrabPass = c.grab;
        InstallShaderAssetSeams();
        TextureObjects objects;
        Shader* shader = objects.Make<Shader>();
        LogCapture log;
        ASSERT_TRUE(shader->SetScriptText(R"(Shader "Test/Grab Or Plain" {
          SubShader { GrabPass { } Pass { Color (1, 1, 1, 1) } }
          SubShader { Pass { Color (1, 0, 0, 1) } } })"));
        Material* material = Material::CreateMaterial(shader, 0);
        EXPECT_EQ(material->GetPassCount(), c.passes);
        Object::DestroyImmediate(material);
    }
}
