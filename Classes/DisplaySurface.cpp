/*
 * Compares the requested parameters and measured screen with what the record still holds, then
 * overwrites the record, so each comparison has to come before the stores.
 */
#include "Classes/DisplaySurface.h"

SurfaceRecreation ApplySurfaceParams(TevloDisplaySurfaceBase& surface, const RenderingSurfaceParams& params, float measuredWidth,
                                     float measuredHeight, bool supportsMSAA, bool hasSystemSurface)
{
    // Negative or non-finite measurements are no screen.
    const uint32_t width = measuredWidth >= 1.0f && measuredWidth < 65536.0f ? uint32_t(measuredWidth) : 0u;
    const uint32_t height = measuredHeight >= 1.0f && measuredHeight < 65536.0f ? uint32_t(measuredHeight) : 0u;
    const bool screenChanged = surface.screenWidth != width || surface.screenHeight != height;
    const bool msaaChanged = supportsMSAA && surface.sampleCount != params.sampleCount;

    SurfaceRecreation r;
    // A request below 1 is checked against the old screen size: a record rendering 64 wide on a
    // 128 screen rebuilds when 0 is asked for.
    if ((params.renderWidth >= 1 && uint32_t(params.renderWidth) != surface.renderWidth) ||
        (params.renderHeight >= 1 && uint32_t(params.renderHeight) != surface.renderHeight) ||
        (params.renderWidth < 1 && surface.renderWidth != surface.screenWidth))
        r.render = r.depth = true;
    else if (screenChanged || (params.renderHeight < 1 && surface.renderHeight != surface.screenHeight))
        r.render = r.depth = true;
    else
    {
        // With sizes unchanged, a depth format change spares the colour target, and a texture
        // cache change spares the depth buffer.
        r.depth = msaaChanged || (surface.depth24 != 0) != params.depth24;
        r.render = msaaChanged || (surface.useTextureCache != 0) != params.useTextureCache;
    }

    surface.useTextureCache = params.useTextureCache ? 1 : 0;
    surface.colorDepth32 = params.colorDepth32 ? 1 : 0;
    surface.depth24 = params.depth24 ? 1 : 0;
    surface.screenWidth = width;
    surface.screenHeight = height;
    surface.renderWidth = params.renderWidth >= 1 ? uint32_t(params.renderWidth) : width;
    surface.renderHeight = params.renderHeight >= 1 ? uint32_t(params.renderHeight) : height;
    // Stored as 0 without MSAA support, whatever was requested.
    surface.sampleCount = supportsMSAA ? params.sampleCount : 0;

    r.system = screenChanged || !hasSystemSurface;
    // A missing system surface alone remakes these while the render target stays.
    r.engineBuffers = r.system || r.render;
    return r;
}
