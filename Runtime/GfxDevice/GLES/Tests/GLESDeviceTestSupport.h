#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Tools/TestMain/LogCapture.h"

// Every GL call `action` makes, queries included.
template<class F>
std::vector<std::string> TraceGLESCalls(F action)
{
    ClearGLESTrace();
    StartGLESTrace();
    action();
    StopGLESTrace();
    return GetGLESTrace();
}

// A test on the fake ES 3.0 table with no device; `Release` frees what the
// test made before the table goes.
struct FakeES3Test : ::testing::Test
{
    void SetUp() override { InstallFakeGLESDispatch(3); }
    void TearDown() override
    {
        Release();
        StopGLESTrace();
        ClearGLESTrace();
        ClearGLESDispatch();
    }
    virtual void Release() {}
    template<class F>
    std::vector<std::string> Trace(F action) { return TraceGLESCalls(action); }
};

// A device on the fake GL: queries answer from the overrides, calls are
// recorded. The capability override, when given, runs after detection.
struct FakeDevice
{
    FakeDevice(int major, const GLESOverrides& overrides, GLESCapsOverride capsOverride = nullptr)
    {
        InstallFakeGLESDispatch(major);
        SetGLESOverrides(overrides);
        SetGLESCapsOverride(capsOverride);
        device = static_cast<GfxDeviceGLES*>(major >= 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20());
        SetGLESCapsOverride(nullptr);
        ClearGLESTrace();
    }
    ~FakeDevice()
    {
        StopGLESTrace();
        ClearGLESTrace();
        if (device != nullptr)
            TEVLO_DELETE(device, kMemGfxDevice);
        ClearGLESOverrides();
        ClearGLESDispatch();
        gGraphicsCaps = GraphicsCaps();
    }
    // The calls made by `action`, queries left out.
    template<class F>
    std::vector<std::string> Calls(F action)
    {
        std::vector<std::string> calls;
        for (const std::string& c : TraceGLESCalls(action))
            if (c.rfind("glGet", 0) != 0)
                calls.push_back(c);
        return calls;
    }

    LogCapture log;
    GfxDeviceGLES* device = nullptr;
};

// Overrides that describe a plain ES driver of the given version.
inline GLESOverrides FakeDriver(int major, const std::string& extensions = std::string())
{
    GLESOverrides o;
    o.strings[GL_RENDERER] = "Fake Renderer";
    o.strings[GL_VENDOR] = "Fake Vendor";
    o.strings[GL_VERSION] = major >= 3 ? "OpenGL ES 3.0 FakeDriver 1.2" : "OpenGL ES 2.0 FakeDriver 1.2";
    o.strings[GL_EXTENSIONS] = extensions;
    o.integers[GL_MAX_VERTEX_ATTRIBS] = {16};
    o.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = {16};
    o.integers[GL_MAX_TEXTURE_SIZE] = {4096};
    o.integers[GL_MAX_COLOR_ATTACHMENTS] = {4};
    return o;
}
