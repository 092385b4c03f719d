#pragma once
// What the ES 3.0 draw benchmarks share: the device on a fresh 64x64 headless
// context looking through identity matrices, and the world matrices that
// spread their small meshes over a 100 x 100 grid.
#include <cstring>
#include <vector>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"

namespace benchscene
{
inline constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// `plainState` also turns culling and depth testing off and sets default
// blending, for benchmarks that draw without a material.
inline GfxDeviceGLES* CreateDeviceGLES30(bool plainState)
{
    SetGLESMainContext(GLESContext::Create(3));
    SetGLESMainDisplaySize(64, 64);
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES30());
    if (plainState)
    {
        RasterStateDesc raster;
        raster.cullMode = kCullOff;
        device->SetRasterState(device->CreateRasterState(raster));
        DepthStateDesc depth;
        depth.depthFunc = kFuncDisabled;
        device->SetDepthState(device->CreateDepthState(depth));
        device->SetBlendState(device->CreateBlendState(BlendStateDesc()), 0.0f);
    }
    device->SetViewMatrix(kIdentity);
    device->SetProjectionMatrix(kIdentity);
    return device;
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
