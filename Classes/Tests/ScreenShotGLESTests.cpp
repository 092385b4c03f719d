// A script asks for a screenshot while the player runs frames on the ES 3.0
// and ES 2.0 devices, directly and through the threaded client; the PNG
// written at the end of that frame decodes to the pixels the frame read back.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "Classes/ScriptMessageQueue.h"
#include "Classes/Tests/ShellScriptTestEnvironment.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Platform/GLES/GLESProgram.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/Image/Tests/PNGTestDecode.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenShot.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace
{
// Runs four 16 x 16 frames through the player loop and checks that the screenshot asked for by a
// script before frame 2 holds the pixels of frame 2. RenderFrame is installed as the loop's camera
// step; it draws a picture that depends on g_Frame and stores its own read-back in g_FramePixels.
// The test sends the file path through the script message queue, the script's hook requests the
// shot, and the next PlayerLoop call serves it. The PNG comes from a writer thread, so the test
// waits for that thread before decoding.
constexpr int kSize = 16;
int g_Frame = 0;
GLuint g_Program = 0;
// Behind the threaded client the main thread has no GL context: the frame is
// drawn through the device instead.
bool g_ThroughClient = false;
// One read-back per rendered frame, so the index is the frame number. SetUp empties it, as the
// globals outlive each parameter's run.
std::vector<std::vector<uint8_t>> g_FramePixels;

GLuint CompileProgram()
{
    const char* vs = "attribute vec2 pos; void main() { gl_Position = vec4(pos, 0.0, 1.0); }";
    // Red and green step by 1/15 per pixel, which is exactly 17 in a byte: x = 5 gives 85. No
    // rounding is involved, so the values can be compared for equality.
    const char* fs = "precision highp float; uniform float frame;"
                     " void main() { gl_FragColor = vec4(floor(gl_FragCoord.xy) / 15.0, frame / 8.0, 1.0); }";
    return LinkGLESProgram(vs, fs, {"pos"});
}

// The frame's rendering: a picture that differs per frame, then the frame's
// own read-back of it.
void RenderFrame()
{
    GfxDevice& device = GetGfxDevice();
    if (g_ThroughClient)
    {
        // Red rises and blue falls with the frame, so neighbouring frames differ: frame 2 clears
        // to 0.25, 0.5, 0.75.
        const float color[4] = {float(g_Frame) / 8.0f, 0.5f, 1.0f - float(g_Frame) / 8.0f, 1.0f};
        device.Clear(kGfxClearColor, color, 1.0f, 0);
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        g_FramePixels.push_back(pixels);
        return;
    }
    device.BeginExternalRendering();
    // The draw goes straight to GL, so state left by earlier rendering that could hide or alter
    // pixels is set here first.
    gGL.Disable(GL_BLEND);
    gGL.Disable(GL_DEPTH_TEST);
    gGL.Disable(GL_SCISSOR_TEST);
    gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gGL.Viewport(0, 0, kSize, kSize);
    gGL.UseProgram(g_Program);
    gGL.Uniform1fv(gGL.GetUniformLocation(g_Program, "frame"), 1, std::vector<float>{float(g_Frame)}.data());
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // With no buffer bound, the pointer given next is read as client memory, so quad has to live
    // until the draw call.
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    gGL.EnableVertexAttribArray(0);
    gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gGL.DisableVertexAttribArray(0);
    // The calls above changed GL state without the device, so its record of that state has to be
    // dropped before it is used again.
    device.InvalidateState();
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    g_FramePixels.push_back(pixels);
}

struct ShotParam
{
    int version;
    bool threaded;
};

class ScreenShotPlayerGLES : public ::testing::TestWithParam<ShotParam>
{
protected:
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs
    // and has to cope with a partial set-up.
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the software rasteriser's threads are not built for the race detector";
#endif
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        GLESContext* context = GLESContext::Create(GetParam().version);
        ASSERT_NE(context, nullptr);
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(kSize, kSize);
        GfxDevice* device = GetParam().version == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20();
        ASSERT_NE(device, nullptr);
        g_ThroughClient = GetParam().threaded;
        // Linking needs the GL context on this thread, so the program is made only when no client
        // is put over the device.
        if (!g_ThroughClient)
            g_Program = CompileProgram();
        else
            device = CreateGfxDeviceClientOver(static_cast<GfxThreadableDevice*>(device), true);
        SetGfxDevice(device);
        g_FramePixels.clear();
        g_Frame = 0;
        ResetPlayerLoopState();
        GetPlayerLoopSteps().renderCameras = &RenderFrame;
        const char* root = std::getenv("TEVLO_TEST_TMP");
        folder = std::string(root != nullptr ? root : "/tmp");
        ::mkdir(folder.c_str(), 0755);
        // The version, the client mark and the process id keep the variants and parallel runs from
        // sharing a file, as in shot-es3-threaded-123.png.
        path = folder + "/shot-es" + std::to_string(GetParam().version) + (GetParam().threaded ? "-threaded-" : "-") +
            std::to_string(::getpid()) + ".png";
        // A file left by an earlier run must not pass for this run's screenshot.
        std::remove(path.c_str());
    }
    void TearDown() override
    {
        // The test body can leave early on a failed assertion, before its own wait, so the writer
        // is waited for here before the device is taken away.
        ScreenShot::WaitForWriterThread();
        GetPlayerLoopSteps().renderCameras = nullptr;
        SetReceiverHook(nullptr);
        if (receiver != nullptr)
            DestroyObjectChecked(receiver, true);
        SetGfxDevice(nullptr);
        SetGLESMainContext(nullptr);
        // The capabilities are global; without this, those of one ES version would carry over to
        // the next parameter.
        gGraphicsCaps = GraphicsCaps();
        g_ThroughClient = false;
    }
    std::string folder, path;
    GameObject* receiver = nullptr;
};

TEST_P(ScreenShotPlayerGLES, AScriptCallWritesThePNGOfThatFrame)
{
    // The script's method calls the internal call Application.CaptureScreenshot
    // uses, resolved by name as the managed side resolves it.
    receiver = &NewShellTestObject("ScreenShotTaker");
    AddReceiver(*receiver, ReceiverKind::First);
    // The message text is the file path, which the hook hands on to the internal call. The slot is
    // static, so it is constructed on the first message only.
    SetReceiverHook([](const std::string& text) {
        static ScriptInternalCallSlotT<decltype(TevloEngine::Application_CUSTOM_CaptureScreenshot)> slot{
            "TevloEngine.Application::CaptureScreenshot(System.String,System.Int32)"};
        slot(ScriptingStringNew(text.c_str()), 0);
    });
    const int shotFrame = 2;
    for (g_Frame = 0; g_Frame < 4; ++g_Frame)
    {
        if (g_Frame == shotFrame)
        {
            // Sending only queues the message. The dispatch runs the script's method, so the
            // request is pending before the frame starts.
            PluginSendMessage("ScreenShotTaker", "Hear", path.c_str());
            DispatchScriptMessage(GetScriptMessageQueue());
            ASSERT_TRUE(IsScreenShotRequested());
        }
        ASSERT_TRUE(PlayerLoop(false, true, nullptr));
        // Holds for each frame: none was asked for in frames 0, 1 and 3, and frame 2 has used up
        // its request by the time the loop returns.
        EXPECT_FALSE(IsScreenShotRequested());
    }
    ScreenShot::WaitForWriterThread();
    ASSERT_EQ(g_FramePixels.size(), 4u);
    const DecodedPNG png = DecodePNGFileForTest(path);
    ASSERT_EQ(png.width, kSize);
    ASSERT_EQ(png.height, kSize);
    const std::vector<uint8_t>& frame = g_FramePixels[shotFrame];
    for (int row = 0; row < kSize; ++row)
        for (int x = 0; x < kSize; ++x)
        {
            const uint8_t* p = &png.rgba[size_t(row * kSize + x) * 4];
            // The PNG's rows run from the top and the read-back's from the bottom, so PNG row 0 is
            // compared with frame row 15. Alpha is left out of the comparison.
            const uint8_t* e = &frame[size_t((kSize - 1 - row) * kSize + x) * 4];
            ASSERT_EQ(p[0], e[0]) << x << "," << row;
            ASSERT_EQ(p[1], e[1]) << x << "," << row;
            ASSERT_EQ(p[2], e[2]) << x << "," << row;
        }
    // And the frame is the one asked for, not a neighbour.
    EXPECT_NE(g_FramePixels[shotFrame][2], g_FramePixels[shotFrame - 1][2]);
    // Pixel (5, 3) of the shader's picture has red 5/15, which is 85. The client's clear fills the
    // whole picture with 0.25, so its first pixel will do: 63.75 rounds to 64.
    if (!GetParam().threaded)
        EXPECT_EQ(frame[size_t((3 * kSize) + 5) * 4], 17 * 5);
    else
        EXPECT_EQ(frame[0], 64); // red 2/8 of the frame's clear
}

// The generator names the variants ES3, ES2, ES3ThreadedClient and ES2ThreadedClient; names within
// a suite have to be unique.
INSTANTIATE_TEST_SUITE_P(GLES, ScreenShotPlayerGLES,
    ::testing::Values(ShotParam{3, false}, ShotParam{2, false}, ShotParam{3, true}, ShotParam{2, true}),
    [](const ::testing::TestParamInfo<ShotParam>& info) {
        return std::string(info.param.version == 3 ? "ES3" : "ES2") + (info.param.threaded ? "ThreadedClient" : "");
    });
} // namespace
