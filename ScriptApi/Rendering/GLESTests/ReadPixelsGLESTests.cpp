// Scripts read pixels back into a Texture2D with Texture2D.ReadPixels, found
// by name through the runtime as a script's call finds it, with the texture
// and camera modules installed as the player installs them: the screen is
// read inside the render manager's window rectangle, and a render texture
// the engine made the target outside a frame is read as it is, without the
// message for reading the screen outside one. On the ES 2.0 and ES 3.0 devices, and
// through the threaded client.
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureModule.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"
#include "Tools/TestMain/LogCapture.h"

namespace ScriptReadPixelsPixels
{
constexpr int kScreen = 16;
constexpr int kRead = 8;
const char* const kScreenOutsideFrame =
    "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.";

struct ReadPixelsEnvironment : testing::Environment
{
    void SetUp() override
    {
        // The modules the player installs for render textures and cameras.
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallCameraModule();
        std::string error;
        ASSERT_NE(StartScriptBridgeForTests(nullptr, 0, error), nullptr) << error;
    }
};
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ReadPixelsEnvironment);

ScriptClass* Find(const char* name)
{
    if (ScriptClass* k = ScriptTypeFindByQualifiedName((std::string(name) + ", TevloEngine").c_str()))
        return k;
    return ScriptTypeFindByQualifiedName(name);
}

// The public member by name and parameter types, called through its thunk;
// a script exception fails the test.
ScriptObject* CallByName(const char* klass, const char* member, std::vector<const char*> types, void* self, void** args)
{
    std::vector<ScriptClass*> classes;
    for (const char* t : types)
        classes.push_back(Find(t));
    const ScriptMethod* m = ScriptClassFindMethodByTypes(Find(klass), member, classes.data(), int(classes.size()),
        kScriptBindingInstance | kScriptBindingStatic | kScriptBindingPublic);
    EXPECT_NE(m, nullptr) << klass << "::" << member;
    if (m == nullptr)
        return nullptr;
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(m, self, args, &exception);
    EXPECT_EQ(exception, nullptr) << klass << "::" << member << " raised";
    return result;
}

// new Texture2D(width, height).
ScriptObject* NewTexture2D(int32_t width, int32_t height)
{
    ScriptObject* texture = ScriptObjectNew(Find("TevloEngine.Texture2D"));
    void* args[] = {&width, &height};
    CallByName("TevloEngine.Texture2D", ".ctor", {"System.Int32", "System.Int32"}, texture, args);
    return texture;
}

// A render texture made from code. Scripts see only its size in this
// library: the engine's render-texture system makes it the target.
RenderTexture* NewRenderTexture(int width, int height)
{
    auto* texture = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    texture->SetWidth(width);
    texture->SetHeight(height);
    return texture;
}

// texture.ReadPixels(new Rect(0, 0, kRead, kRead), 0, 0).
void ReadPixels(ScriptObject* texture)
{
    TevloEngine::Rect rect{0, 0, float(kRead), float(kRead)};
    int32_t destX = 0, destY = 0;
    void* args[] = {&rect, &destX, &destY};
    CallByName("TevloEngine.Texture2D", "ReadPixels", {"TevloEngine.Rect", "System.Int32", "System.Int32"}, texture, args);
}

// The colour of the 2 × 2 cell a pixel of the pattern lies in.
void CellColor(int x, int y, uint8_t* rgba)
{
    rgba[0] = uint8_t((x / 2) * 32 + 16);
    rgba[1] = uint8_t((y / 2) * 32 + 16);
    rgba[2] = 128;
    rgba[3] = 255;
}

// The pattern over the current target, size × size, cell by cell through
// the device's scissored clears.
void ClearPattern(GfxDevice& device, int size)
{
    device.SetViewport(0, 0, size, size);
    for (int cy = 0; cy < size / 2; ++cy)
        for (int cx = 0; cx < size / 2; ++cx)
        {
            uint8_t c[4];
            CellColor(cx * 2, cy * 2, c);
            const float color[4] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f};
            device.SetScissorRect(cx * 2, cy * 2, 2, 2);
            device.Clear(kGfxClearColor, color, 1.0f, 0);
        }
    device.DisableScissor();
}

// The read texture's level 0, RGBA bottom row first.
std::vector<uint8_t> Pixels(ScriptObject* texture)
{
    std::vector<uint8_t> pixels(size_t(kRead) * kRead * 4);
    ::Texture2D* native = ScriptingObjectToObjectOrNull<::Texture2D>(texture);
    EXPECT_NE(native, nullptr);
    if (native != nullptr)
    {
        EXPECT_TRUE(native->GetPixels32(0, reinterpret_cast<ColorRGBA32*>(pixels.data()), kRead * kRead));
    }
    return pixels;
}

// The pattern as read from (originX, originY) on.
std::vector<uint8_t> PatternFrom(int originX, int originY)
{
    std::vector<uint8_t> pixels(size_t(kRead) * kRead * 4);
    for (int y = 0; y < kRead; ++y)
        for (int x = 0; x < kRead; ++x)
            CellColor(x + originX, y + originY, &pixels[size_t(y * kRead + x) * 4]);
    return pixels;
}

class ScriptReadPixels : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the software rasteriser's threads are not built for the race detector";
#endif
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kScreen, true);
        ASSERT_NE(m_Scope->device, nullptr);
        ResetPlayerLoopState();
        m_SavedRender = GetPlayerLoopSteps().renderCameras;
        GetRenderManager().SetWindowRect(Rectf(0, 0, kScreen, kScreen));
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        m_Existing.insert(ids.begin(), ids.end());
    }
    void TearDown() override
    {
        if (m_Scope == nullptr)
            return;
        GetPlayerLoopSteps().renderCameras = m_SavedRender;
        g_Body = nullptr;
        RenderTexture::SetActive(nullptr);
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        for (int id : ids)
            if (m_Existing.count(id) == 0)
                if (Object* o = Object::FindObjectByInstanceID(id))
                    Object::DestroyImmediate(o);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kScreen, kScreen));
        m_Scope.reset();
    }
    // One player frame whose rendering is `body`, inside the device's frame.
    void RunFrame(void (*body)())
    {
        g_Body = body;
        GetPlayerLoopSteps().renderCameras = [] {
            if (g_Body != nullptr)
                g_Body();
        };
        ASSERT_TRUE(PlayerLoop(false, true, nullptr));
        GetPlayerLoopSteps().renderCameras = m_SavedRender;
        g_Body = nullptr;
    }
    std::string Base(const char* name) const
    {
        return PixelTestOutputFolder() + "/script-readpixels-" + name + "-ES" + std::to_string(GetParam()) +
               (IsGLESTestDeviceWrapped() ? "-threaded-" : "-") + std::to_string(::getpid());
    }

    static inline void (*g_Body)() = nullptr;
    static inline ScriptObject* g_Texture = nullptr;
    static inline RenderTexture* g_RenderTexture = nullptr;
    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    void (*m_SavedRender)() = nullptr;
    std::set<int> m_Existing;
};

// Inside the frame, with the window rectangle's origin at (3, 1): the script
// reads the screen from there on, not from (0, 0).
TEST_P(ScriptReadPixels, AScreenReadStartsAtTheWindowOrigin)
{
    g_Texture = NewTexture2D(kRead, kRead);
    ASSERT_NE(g_Texture, nullptr);
    LogCapture log;
    RunFrame([] {
        GfxDevice& device = GetGfxDevice();
        EXPECT_TRUE(device.IsInsideFrame());
        ClearPattern(device, kScreen);
        GetRenderManager().SetWindowRect(Rectf(3, 1, kScreen - 3, kScreen - 1));
        ReadPixels(g_Texture);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kScreen, kScreen));
    });
    EXPECT_FALSE(log.Contains(kScreenOutsideFrame));
    EXPECT_TRUE(PixelsMatchWithinTwo(Pixels(g_Texture), PatternFrom(3, 1), kRead, Base("window")));
}

// Outside the frame, a render texture active: it is read from its own
// (0, 0) whatever the window's origin, and nothing is said about the screen;
// with the screen as the target the same read is reported.
TEST_P(ScriptReadPixels, ARenderTextureActiveOutsideAFrameIsReadAsItIs)
{
    g_Texture = NewTexture2D(kRead, kRead);
    g_RenderTexture = NewRenderTexture(kRead, kRead);
    ASSERT_NE(g_Texture, nullptr);
    RunFrame([] {
        RenderTexture::SetActive(g_RenderTexture);
        ClearPattern(GetGfxDevice(), kRead);
        RenderTexture::SetActive(nullptr);
    });
    ASSERT_FALSE(GetGfxDevice().IsInsideFrame());
    GetRenderManager().SetWindowRect(Rectf(3, 1, kScreen - 3, kScreen - 1));
    {
        LogCapture log;
        RenderTexture::SetActive(g_RenderTexture);
        ReadPixels(g_Texture);
        EXPECT_FALSE(log.Contains(kScreenOutsideFrame));
        EXPECT_TRUE(PixelsMatchWithinTwo(Pixels(g_Texture), PatternFrom(0, 0), kRead, Base("rendertexture")));
    }
    {
        LogCapture log;
        RenderTexture::SetActive(nullptr);
        ReadPixels(g_Texture);
        EXPECT_TRUE(log.Contains(kScreenOutsideFrame));
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ScriptReadPixels, ::testing::Values(2, 3),
    [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace ScriptReadPixelsPixels
