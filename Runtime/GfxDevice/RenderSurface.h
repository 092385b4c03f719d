#pragma once
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The part of a render surface every back end shares; back ends derive their
// surfaces from it and hand them out as RenderSurfaceHandle.
class RenderSurfaceBase
{
public:
    virtual ~RenderSurfaceBase() = default;

    TextureID textureID = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    int32_t depth = 0;     // colour surfaces: depth slices; depth surfaces: the depth format
    int32_t format = 0;    // render-texture format of a colour surface
    TextureDimension dim = kTexDim2D;
    UInt32 flags = 0;
    bool colorSurface = true;
    bool backBuffer = false;
};

enum SurfaceCreateFlags
{
    kSurfaceCreateSRGB = 4,
    kSurfaceCreateShadowMap = 8,
    kSurfaceCreateNeverUsed = 0x40, // a size-only surface without an API object
};
