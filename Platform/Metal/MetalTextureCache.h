#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/Metal/MetalObjects.h"

// A texture cache of a Metal device: BGRA pixels (rows top first, as video
// frames and camera images come) into 2D textures of the device, uploaded
// upright, so its textures are never flipped. A texture given back may
// still be drawn this frame; its device texture goes at the cache's next
// flush or its last release. Calls answer a status (0 on success). Objects
// are reference counted: each Create or Retain is matched by one Release.

enum MetalTextureCacheStatus
{
    kMetalTextureCacheOK = 0,
    // A null cache, pixel pointer or out parameter, or a plane other than 0.
    kMetalTextureCacheInvalidArgument = -1,
    // No device.
    kMetalTextureCacheNoDevice = -2,
    // A size below 1, above the limit, or a row shorter than the width.
    kMetalTextureCacheInvalidSize = -3,
    // A pixel format other than MTLPixelFormatBGRA8Unorm.
    kMetalTextureCacheInvalidFormat = -4,
};

// Images larger than this in either direction are refused.
constexpr int kMetalTextureCacheMaxSide = 8192;

struct MetalTextureCache;
struct MetalCacheTexture;

int MetalTextureCacheCreate(const MTLRef<MTLDevice>& device, MetalTextureCache** cache);
void MetalTextureCacheRetain(MetalTextureCache* cache);
void MetalTextureCacheRelease(MetalTextureCache* cache);
// A texture of the image's pixels, `bytesPerRow` apart, in `pixelFormat`
// (which must be MTLPixelFormatBGRA8Unorm), plane 0.
int MetalTextureCacheCreateTextureFromImage(MetalTextureCache* cache, const uint8_t* pixels, size_t bytesPerRow, int width, int height,
                                            uint32_t pixelFormat, size_t plane, MetalCacheTexture** texture);
// Drops the device textures of every cache texture already released.
void MetalTextureCacheFlush(MetalTextureCache* cache);
// Textures of the cache still held, released or not, before a flush (tests).
int MetalTextureCacheGetLiveTextureCount(const MetalTextureCache* cache);

void MetalCacheTextureRetain(MetalCacheTexture* texture);
void MetalCacheTextureRelease(MetalCacheTexture* texture);
// Null for a null texture.
MTLTexture* MetalCacheTextureGetTexture(const MetalCacheTexture* texture);
// The reference the cache texture holds, which a device that binds a native
// texture copies (and so keeps the texture as long as it draws it); null
// for a null texture.
const MTLRef<MTLTexture>* MetalCacheTextureGetTextureRef(const MetalCacheTexture* texture);
bool MetalCacheTextureIsFlipped(const MetalCacheTexture* texture);
