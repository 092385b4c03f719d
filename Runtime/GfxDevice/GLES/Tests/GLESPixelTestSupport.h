#pragma once
// What the pixel suites above the device share: the folder their failure
// images go to, a device made as the shell makes it, and a full-screen quad
// with texture coordinates drawn through a pass's channel bindings.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"

// The test's temporary folder (TEVLO_TEST_TMP, else /tmp), made if missing.
inline std::string PixelTestOutputFolder()
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    const std::string folder = root != nullptr ? root : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    return folder;
}

// An ES 2.0 or 3.0 device on a fresh context with a size × size display,
// installed as the current device (through the threaded client when the
// suite runs again through it). `device` stays null without a context.
struct GLESPixelDeviceScope
{
    GLESPixelDeviceScope(int version, int size, bool registerCreators)
    {
        GLESContext* context = GLESContext::Create(version);
        if (context == nullptr)
            return;
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(size, size);
        // What the shell does before it makes a device: the creators and
        // the GLSL program factory.
        if (registerCreators)
            RegisterGLESDeviceCreators();
        GfxDevice* real = version == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20();
        ResetGLProgramCache();
        device = WrapGLESTestDevice(real);
        SetGfxDevice(device);
    }
    ~GLESPixelDeviceScope()
    {
        SetGfxDevice(nullptr); // deletes the device
        SetGLESMainContext(nullptr);
        gGraphicsCaps = GraphicsCaps();
    }
    GLESPixelDeviceScope(const GLESPixelDeviceScope&) = delete;
    GLESPixelDeviceScope& operator=(const GLESPixelDeviceScope&) = delete;
    GfxDevice* device = nullptr;
};

// The size × size RGBA pixels of what the device drew, bottom row first; a
// GL error on the way fails the test.
inline std::vector<UInt8> ReadGLESTestScreen(GfxDevice& device, int size)
{
    std::vector<UInt8> pixels(size_t(size) * size_t(size) * 4);
    GLESTestDirectScope direct(device);
    gGL.ReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
    return pixels;
}

// Clears to opaque black and sets identity view, projection and world
// matrices, so that a quad's corners at −1 and 1 are the screen's.
inline void ClearForScreenQuad(GfxDevice& device)
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearColor, black, 1.0f, 0);
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(identity);
    device.SetWorldMatrix(identity);
}

struct TexturedQuadVertex
{
    float x, y, z;
    float u, v;
};

// The quad −1..1 at depth `z`, texture coordinates 0..1, as two triangles.
inline void DrawTexturedQuad(GfxDevice& device, const ChannelBindings& channels, float z = 0.5f)
{
    const TexturedQuadVertex quad[4] = {{-1, -1, z, 0, 0}, {1, -1, z, 1, 0}, {1, 1, z, 1, 1}, {-1, 1, z, 0, 1}};
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    data.streams[0].stride = sizeof(TexturedQuadVertex);
    data.buffer = reinterpret_cast<UInt8*>(const_cast<TexturedQuadVertex*>(quad));
    data.bufferSize = int32_t(sizeof(quad));
    data.vertexCount = 4;
    VBO* vbo = device.CreateVBO();
    vbo->UpdateVertexData(data);
    UInt16 indices[6] = {0, 1, 2, 0, 2, 3};
    IndexBufferData ib;
    ib.indices = indices;
    ib.count = 6;
    vbo->UpdateIndexData(ib);
    vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    device.DeleteVBO(vbo);
}
