#pragma once
#include <cstdint>
#include "Platform/GLES/GLESTextureCache.h"
#include "Platform/Metal/MetalTextureCache.h"

// The shell's video texture caches: pixel buffers of BGRA bytes turned into
// textures of the selected API (of the main display's context under OpenGL
// ES, of the Metal device under Metal), for the rendering surfaces, the
// camera capture and the video player. Every call that reaches GL makes
// the main context current on the calling thread for its length (behind a
// threaded device it takes the device over from the render thread), so
// the main thread may call them at any time. Failures print their message
// and answer null; callers then go on with plain textures.

// Whether texture caches are used; set at start and kept (tests clear it to
// take the plain-texture paths).
extern bool gSupportsTextureCache;

// A cache and its textures, of whichever API was selected when the cache
// was made.
struct CVTextureCache;
struct CVCacheTexture;

bool CanUseCVTextureCache();
// A cache of the main display's context, or of the Metal device; null,
// after "Error at CVOpenGLESTextureCacheCreate: %d" (under either API),
// without one.
CVTextureCache* CreateCVTextureCache();
// Null unless both are given; null, after "Error at
// CVOpenGLESTextureCacheCreateTextureFromImage: %d", when the cache refuses
// the image (a size other than the image's among others).
CVCacheTexture* CreateTextureFromCVTextureCache(CVTextureCache* cache, GLESPixelBuffer* image, int width, int height);
unsigned GetGLTextureFromCVTextureCache(CVCacheTexture* texture);
MTLTexture* GetMetalTextureFromCVTextureCache(CVCacheTexture* texture);
// The native texture of the texture's API, as the device binds one: a GL
// texture name, or the address of the reference to the Metal texture; 0
// for null.
intptr_t GetTextureFromCVTextureCache(CVCacheTexture* texture);
void FlushCVTextureCache(CVTextureCache* cache);
// A BGRA pixel buffer of the size; null for a size below 1 or too large.
GLESPixelBuffer* CreatePixelBufferForCVTextureCache(int width, int height);
// A pixel buffer of the size into `pixelBuffer` (null when it cannot be
// made) and the cache's texture of it.
CVCacheTexture* CreateReadableRTFromCVTextureCache(CVTextureCache* cache, int width, int height, GLESPixelBuffer** pixelBuffer);
bool IsCVTextureFlipped(CVCacheTexture* texture);

// Releases, each doing nothing for null.
void ReleaseCVTextureCache(CVTextureCache* cache);
void ReleaseCVTexture(CVCacheTexture* texture);

// The API's own objects behind the shell's (null when made for the other
// API), for tests and for the paths of one API only.
GLESTextureCache* GLESCacheOfCVTextureCache(CVTextureCache* cache);
GLESCacheTexture* GLESTextureOfCVTexture(CVCacheTexture* texture);
MetalTextureCache* MetalCacheOfCVTextureCache(CVTextureCache* cache);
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
