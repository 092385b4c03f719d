#pragma once
#include <cstdint>
#include "Classes/CVTextureCache.h"

// Turns video frames (pixel buffers) into textures, through a texture cache
// when the shell uses them, else into two plain textures used in turn (the
// one drawn last frame is not written while it may still be drawn). Shared
// by the camera capture and the video player; main thread only.
struct CMVideoSampling
{
    CVTextureCache* cvTextureCache = nullptr;
    CVCacheTexture* cvTextureCacheTexture = nullptr;
    // The last frame's image, retained.
    GLESPixelBuffer* cvImageBuffer = nullptr;
    GLuint glTex[2] = {0, 0};
};

void CMVideoSampling_Initialize(CMVideoSampling* sampling);
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// The frame's texture (0 when none could be made); its size into the out
// parameters that are not null (0 x 0 for a null buffer).
intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, GLESPixelBuffer* buffer, int* width, int* height);
// The texture of the frame sampled last; 0 before the first.
intptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);
