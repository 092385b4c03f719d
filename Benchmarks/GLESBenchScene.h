#pragma once
// What the draw benchmarks share: the ES 3.0 or ES 2.0 device on a fresh 64x64 headless
// context looking through identity matrices, the small coloured quad they
// draw, and the world matrices that spread it over a 100 x 100 grid.
#include <cstring>
#include <vector>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Tests/ColorVertexLayout.h"
#include "Runtime/GfxDevice/VBO.h"

namespace benchscene
{
inline constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Culling and depth testing off, default blending: for draws without a
// material.
inline void SetPlainState(GfxDevice& device)
{
    RasterStateDesc raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    DepthStateDesc depth;
    depth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetBlendState(device.CreateBlendState(BlendStateDesc()), 0.0f);
}

inline void LookThroughIdentity(GfxDevice& device)
{
    device.SetViewMatrix(kIdentity);
    device.SetProjectionMatrix(kIdentity);
}

// `plainState` also sets the plain state above.
inline GfxDeviceGLES* CreateDeviceGLES30(bool plainState)
{
    SetGLESMainContext(GLESContext::Create(3));
    SetGLESMainDisplaySize(64, 64);
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES30());
    if (plainState)
        SetPlainState(*device);
    LookThroughIdentity(*device);
    return device;
}

inline GfxDeviceGLES* CreateDeviceGLES20(bool plainState)
{
    SetGLESMainContext(GLESContext::Create(2));
    SetGLESMainDisplaySize(64, 64);
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES20());
    if (plainState)
        SetPlainState(*device);
    LookThroughIdentity(*device);
    return device;
}

// The quad, 0.04 across, with a colour at each corner, as two triangles.
inline const std::vector<devicetest::ColorVertex> kColorQuad = {{-0.02f, -0.02f, 0.5f, {255, 0, 0, 255}},
    {0.02f, -0.02f, 0.5f, {0, 255, 0, 255}}, {0.02f, 0.02f, 0.5f, {0, 0, 255, 255}},
    {-0.02f, 0.02f, 0.5f, {255, 255, 255, 255}}};
inline constexpr UInt16 kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

inline IndexBufferData QuadIndexData()
{
    IndexBufferData ib;
    ib.indices = const_cast<UInt16*>(kQuadIndices);
    ib.count = 6;
    return ib;
}

inline VBO* CreateColorQuadVBO(GfxDevice& device)
{
    VBO* vbo = device.CreateVBO();
    vbo->UpdateVertexData(devicetest::ColorVertexLayout(kColorQuad));
    vbo->UpdateIndexData(QuadIndexData());
    return vbo;
}

// One frame of the device's draw path: a world matrix and a draw of the VBO
// per matrix, then the frame's end and a finish, so GL's work is timed too.
inline void DrawDeviceFrame(GfxDevice& device, VBO& vbo, const ChannelBindings& bindings, const std::vector<std::vector<float>>& worlds)
{
    device.BeginFrame();
    for (const std::vector<float>& world : worlds)
    {
        device.SetWorldMatrix(world.data());
        vbo.DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    }
    device.EndFrame();
    gGL.Finish();
}

inline std::vector<std::vector<float>> GridWorldMatrices(int count)
{
    std::vector<std::vector<float>> worlds;
    for (int i = 0; i < count; ++i)
    {
        float m[16];
        std::memcpy(m, kIdentity, sizeof(m));
        m[12] = -0.95f + 1.9f * float(i % 100) / 100.0f;
        m[13] = -0.95f + 1.9f * float(i / 100) / 100.0f;
        worlds.push_back(std::vector<float>(m, m + 16));
    }
    return worlds;
}
}
