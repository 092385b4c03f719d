/*
 * Supplies the parameterised fixture that builds a GL device on a new context for each test, puts
 * it into a known state and takes it down again. DrawParam picks the ES version and where dynamic
 * data comes from; SetUp passes the second choice to OverrideCaps through a global. Tests draw
 * through `device`, read pixels back with Read and compare them with Near. The main context, the
 * display size and gGraphicsCaps are shared by the whole process, so only one such fixture can be
 * live at a time.
 */
#pragma once
// A real Mesa device of either version for the drawing tests, with read-back
// of the display and a capability override that picks the buffer path.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Tools/TestMain/LogCapture.h"

namespace drawtest
{
constexpr int kSize = 16;

struct DrawParam
{
    int version;
    bool clientMemory; // dynamic data and indices from client memory
};

// OverrideCaps is handed over as a bare function pointer and can't carry the test parameter, so
// SetUp stores it here before it creates the device.
inline bool g_ClientMemory = false;
inline void OverrideCaps(GraphicsCaps& caps)
{
    caps.useClientArraysForDynamic = g_ClientMemory;
    caps.useClientIndexArrays = g_ClientMemory;
    // Mapped buffers are only ever switched off here. In a "Buffers" run the detected value stays,
    // so that path still depends on the driver.
    if (g_ClientMemory)
        caps.useMappedDynamicBuffers = false;
}

inline std::string DrawParamName(const ::testing::TestParamInfo<DrawParam>& info)
{
    return "ES" + std::to_string(info.param.version) + (info.param.clientMemory ? "Client" : "Buffers");
}

inline const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Pixel
{
    int r, g, b, a;
};

// The tolerance is inclusive and applies to each channel alone: with the default 2, an expected
// 128 accepts 126 to 130 and rejects 131.
inline ::testing::AssertionResult Near(const Pixel& actual, const Pixel& expected, int tolerance = 2)
{
    if (std::abs(actual.r - expected.r) > tolerance || std::abs(actual.g - expected.g) > tolerance ||
        std::abs(actual.b - expected.b) > tolerance || std::abs(actual.a - expected.a) > tolerance)
        return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << ") vs ("
                                             << expected.r << ", " << expected.g << ", " << expected.b << ", " << expected.a << ")";
    return ::testing::AssertionSuccess();
}

class RealDrawTest : public ::testing::TestWithParam<DrawParam>
{
protected:
    void SetUp() override
    {
        GLESContext* context = GLESContext::Create(GetParam().version);
        ASSERT_NE(context, nullptr);
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(kSize, kSize);
        g_ClientMemory = GetParam().clientMemory;
        // The override is installed just around device creation and removed right after, so a
        // device made later in the process does not inherit it.
        SetGLESCapsOverride(&OverrideCaps);
        gles = static_cast<GfxDeviceGLES*>(GetParam().version == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20());
        SetGLESCapsOverride(nullptr);
        ASSERT_NE(gles, nullptr);
        device = WrapGLESTestDevice(gles);
        ResetGLProgramCache();
        // Plain state: no depth, no culling, no blending, identity matrices.
        RasterStateDesc raster;
        raster.cullMode = kCullOff;
        device->SetRasterState(device->CreateRasterState(raster));
        DepthStateDesc depth;
        depth.depthFunc = kFuncDisabled;
        depth.depthWrite = false;
        device->SetDepthState(device->CreateDepthState(depth));
        device->SetBlendState(device->CreateBlendState(BlendStateDesc()), 0.0f);
        device->SetViewMatrix(kIdentity);
        device->SetProjectionMatrix(kIdentity);
        device->SetWorldMatrix(kIdentity);
        ClearScreen();
        log.Take();
    }
    // Text of the errors logged since the set-up.
    std::string Errors() const
    {
        std::string text;
        for (const std::string& m : log.Messages())
            text += m + "\n";
        return text;
    }
    void TearDown() override
    {
        // Goes through the test-device helper because `device` may be a wrapper around `gles`. It
        // must come before the context is cleared, and both pointers are nulled since they refer
        // to the same destroyed device.
        DestroyGLESTestDevice(device);
        device = nullptr;
        gles = nullptr;
        SetGLESMainContext(nullptr);
        gGraphicsCaps = GraphicsCaps();
    }
    bool es3() const { return GetParam().version == 3; }
    void ClearScreen(float r = 0, float g = 0, float b = 0)
    {
        const float color[4] = {r, g, b, 1};
        device->Clear(kGfxClearColor, color, 1.0f, 0);
    }
    // The display pixel at (x, y), row 0 at the bottom.
    Pixel Read(int x, int y)
    {
        // The read calls GL directly instead of going through the device, so the scope has to be
        // open first and stay open until the pixel is copied.
        GLESTestDirectScope direct(*device);
        unsigned char p[4] = {0, 0, 0, 0};
        gGL.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Pixel{p[0], p[1], p[2], p[3]};
    }
    const GfxDeviceStats& Stats() { return GetGLESTestFrameStats(*device); }
    void SetAlphaTest(int func, float reference)
    {
        // The other fields keep their defaults, so this replaces the whole blend state: blending
        // that a test set earlier is lost.
        BlendStateDesc blend;
        blend.alphaTest = func;
        device->SetBlendState(device->CreateBlendState(blend), reference);
    }

    // The real device, and the one the test draws through (the same unless a
    // second run puts another in front of it).
    GfxDeviceGLES* gles = nullptr;
    GfxDevice* device = nullptr;
    LogCapture log;
};
} // namespace drawtest
