#pragma once
#include <cstdint>
#include "Platform/GLES/GLESTextureCache.h"

// The shell's video texture caches: pixel buffers of BGRA bytes turned into
// textures of the main display's context, for the rendering surfaces, the
// camera capture and the video player. Every call that reaches GL makes
// the main context current on the calling thread for its length (behind a
// threaded device it takes the device over from the render thread), so
// the main thread may call them at any time. Failures print their message
// and answer null; callers then go on with plain textures.

// Whether texture caches are used; set at start and kept (tests clear it to
// take the plain-texture paths).
extern bool gSupportsTextureCache;

bool CanUseCVTextureCache();
// A cache of the main display's context; null, after "Error at
// CVOpenGLESTextureCacheCreate: %d", without one.
GLESTextureCache* CreateCVTextureCache();
// Null unless both are given; null, after "Error at
// CVOpenGLESTextureCacheCreateTextureFromImage: %d", when the cache refuses
// the image (a size other than the image's among others).
GLESCacheTexture* CreateTextureFromCVTextureCache(GLESTextureCache* cache, GLESPixelBuffer* image, int width, int height);
unsigned GetGLTextureFromCVTextureCache(GLESCacheTexture* texture);
// The native texture of the selected API (a GL texture name here).
intptr_t GetTextureFromCVTextureCache(GLESCacheTexture* texture);
void FlushCVTextureCache(GLESTextureCache* cache);
// A BGRA pixel buffer of the size; null for a size below 1 or too large.
GLESPixelBuffer* CreatePixelBufferForCVTextureCache(int width, int height);
// A pixel buffer of the size into `pixelBuffer` (null when it cannot be
// made) and the cache's texture of it.
GLESCacheTexture* CreateReadableRTFromCVTextureCache(GLESTextureCache* cache, int width, int height, GLESPixelBuffer** pixelBuffer);
bool IsCVTextureFlipped(GLESCacheTexture* texture);

// Releases, each doing nothing for null.
void ReleaseCVTextureCache(GLESTextureCache* cache);
void ReleaseCVTexture(GLESCacheTexture* texture);
void ReleasePixelBuffer(GLESPixelBuffer* buffer);

// Prints "OpenGLES error 0x%04X in %s:%i\n" when GL has an error to report.
void CheckGLError(const char* source, int line);

// Makes the main display's context current on this thread for the scope:
// behind a threaded device the device is taken over from its render thread
// and handed back at the end. Nothing without a device.
class MainContextScope
{
public:
    MainContextScope();
    ~MainContextScope();
    MainContextScope(const MainContextScope&) = delete;
    MainContextScope& operator=(const MainContextScope&) = delete;

private:
    bool m_Owned = false;
};
