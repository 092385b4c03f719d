#pragma once
#include <cstdint>

// The rendering-surface record every display that renders owns, and the rule
// that decides which of its pieces a change of the surface parameters
// rebuilds. The GL objects and the engine surfaces around them are made by
// the display's back end; this is the part both APIs share.
struct TevloDisplaySurfaceBase
{
    // The surfaces the engine renders into (the off-screen target when there
    // is one, else the screen), and the screen's own pair, null when the
    // engine renders straight to the screen.
    void* tevloColorBuffer = nullptr;
    void* tevloDepthBuffer = nullptr;
    void* systemColorBuffer = nullptr;
    void* systemDepthBuffer = nullptr;
    uint32_t renderWidth = 0;
    uint32_t renderHeight = 0;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    // MSAA samples; 0 or 1 = none.
    int32_t sampleCount = 0;
    int32_t useTextureCache = 0;
    int32_t colorDepth32 = 0;
    int32_t depth24 = 0;
    int32_t screenshotEnabled = 0;
    int32_t api = 0;
};

// What a recreation asks for. A render width or height below 1 means the
// screen's.
struct RenderingSurfaceParams
{
    int32_t sampleCount = 0;
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    bool colorDepth32 = true;
    bool depth24 = true;
    bool useTextureCache = false;
};

// The pieces to rebuild, in the order they are made.
struct SurfaceRecreation
{
    bool system = false;
    bool render = false;
    bool depth = false;
    bool engineBuffers = false;
};

// Decides what `params` rebuilds on `surface` for a screen of the measured
// size, then stores the parameters and the size into the record. A record
// without a screen framebuffer yet (`hasSystemSurface` false) rebuilds its
// system surface; a fresh record rebuilds everything. A change of the 32-bit
// colour flag alone rebuilds nothing.
SurfaceRecreation ApplySurfaceParams(TevloDisplaySurfaceBase& surface, const RenderingSurfaceParams& params, float measuredWidth,
                                     float measuredHeight, bool supportsMSAA, bool hasSystemSurface);
