#pragma once
#include <cstdint>
#include "Platform/GLES/GLESHeaders.h"

// A rectangle to read from a surface and where its first pixel goes in the
// destination. Clipping moves both together, so every pixel that is read
// lands where the unclipped read would have put it.
struct ReadbackRegionGLES
{
    int64_t x = 0, y = 0, width = 0, height = 0;
    int64_t destX = 0, destY = 0;
};

// Clips to the surface [0, surfaceWidth) x [0, surfaceHeight) and to the
// destination [0, destWidth) x [0, destHeight). False when nothing is left.
bool ClipReadbackRegionGLES(ReadbackRegionGLES& region, int64_t surfaceWidth, int64_t surfaceHeight, int64_t destWidth,
                            int64_t destHeight);

// Reads RGBA32 pixels of the bound read framebuffer into rows of rowBytes;
// false (with an error) when GL reports one.
bool ReadPixelsRGBA32GLES(int x, int y, int width, int height, uint8_t* dest, int64_t rowBytes);
