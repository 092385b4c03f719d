/*
 * Puts one interface over the GL ES and Metal texture caches. The API selected when a cache is
 * created decides which of its two pointers is set; later calls branch on that pointer rather than
 * on the current selection. The GL branches that create, flush or release run inside a
 * MainContextScope, while the Metal branches need no context. Wrapper objects are allocated here
 * and must come back through the matching release function, which frees the API object and then
 * the wrapper.
 */
#include "Classes/CVTextureCache.h"
#include <cstdio>
#include "Classes/TevloAppControllerRendering.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"

// Sampling code reads this at every frame, not just at initialization; changing it in between
// would lead to a path whose textures or cache were never made.
bool gSupportsTextureCache = true;

// One of the two is set: the cache of the API selected when it was made.
struct CVTextureCache
{
    GLESTextureCache* gles = nullptr;
    MetalTextureCache* metal = nullptr;
};

struct CVCacheTexture
{
    GLESCacheTexture* gles = nullptr;
    MetalCacheTexture* metal = nullptr;
};

// Scopes may nest: an inner one finds the context current, takes nothing and so hands nothing
// back, which leaves the release to the outermost.
MainContextScope::MainContextScope()
{
    GLESContext* context = GetGLESMainContext();
    if (context == nullptr || context->IsCurrent() || !IsGfxDevice())
        return;
    GetGfxDevice().AcquireThreadOwnership();
    m_Owned = true;
}

MainContextScope::~MainContextScope()
{
    if (m_Owned)
        GetGfxDevice().ReleaseThreadOwnership();
}

void CheckGLError(const char* source, int line)
{
    if (gGL.GetError == nullptr)
        return;
    // Reading the error also resets it, so it is reported once, at the first check after the
    // failing call. GL_INVALID_ENUM prints as 0x0500.
    const GLenum error = gGL.GetError();
    if (error != GL_NO_ERROR)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", unsigned(error), source, line);
}

bool CanUseCVTextureCache() { return gSupportsTextureCache; }

CVTextureCache* CreateCVTextureCache()
{
    auto* cache = new CVTextureCache;
    const int status = TevloSelectedRenderingAPI() == apiMetal ? MetalTextureCacheCreate(GetMetalContext().device, &cache->metal)
                                                               : GLESTextureCacheCreate(GetGLESMainContext(), &cache->gles);
    // Neither API pointer is of use after a failure, so only the wrapper is deleted.
    if (status != 0)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d", status);
        delete cache;
        return nullptr;
    }
    return cache;
}

CVCacheTexture* CreateTextureFromCVTextureCache(CVTextureCache* cache, GLESPixelBuffer* image, int width, int height)
{
    if (cache == nullptr || image == nullptr)
        return nullptr;
    auto* texture = new CVCacheTexture;
    int status = 0;
    // A mismatch in either dimension passes width 0: a 640x480 buffer asked for as 640x360 goes in
    // as 0x360.
    if (cache->metal != nullptr)
        status = MetalTextureCacheCreateTextureFromImage(cache->metal, GLESPixelBufferGetBaseAddress(image), GLESPixelBufferGetBytesPerRow(image),
            // The buffer's own size: a size other than the image's is
            // refused, as the GL cache refuses it.
            width == GLESPixelBufferGetWidth(image) && height == GLESPixelBufferGetHeight(image) ? width : 0, height,
            MTLPixelFormatBGRA8Unorm, 0, &texture->metal);
    else
    {
        // Covers the GL call alone; the status is checked after the context has been handed back.
        MainContextScope scope;
        status = GLESTextureCacheCreateTextureFromImage(cache->gles, image, GL_TEXTURE_2D, GL_RGBA, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0,
            &texture->gles);
    }
    if (status != 0)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", status);
        delete texture;
        return nullptr;
    }
    return texture;
}

unsigned GetGLTextureFromCVTextureCache(CVCacheTexture* texture)
{
    if (TevloSelectedRenderingAPI() == apiMetal)
        AssertString("TevloSelectedRenderingAPI() != apiMetal");
    return texture != nullptr ? GLESCacheTextureGetName(texture->gles) : 0;
}

MTLTexture* GetMetalTextureFromCVTextureCache(CVCacheTexture* texture)
{
    if (TevloSelectedRenderingAPI() != apiMetal)
        AssertString("TevloSelectedRenderingAPI() == apiMetal");
    return texture != nullptr ? MetalCacheTextureGetTexture(texture->metal) : nullptr;
}

// Goes by the texture's own pointer, so callers need not know the API, unlike the two getters
// above, which assert the selected one.
intptr_t GetTextureFromCVTextureCache(CVCacheTexture* texture)
{
    if (texture == nullptr)
        return 0;
    if (texture->metal != nullptr)
        return reinterpret_cast<intptr_t>(MetalCacheTextureGetTextureRef(texture->metal));
    return intptr_t(GLESCacheTextureGetName(texture->gles));
}

void FlushCVTextureCache(CVTextureCache* cache)
{
    if (cache == nullptr)
        return;
    if (cache->metal != nullptr)
    {
        // Returns before the scope below, so a Metal flush never takes the device from its render
        // thread.
        MetalTextureCacheFlush(cache->metal);
        return;
    }
    MainContextScope scope;
    GLESTextureCacheFlush(cache->gles);
}

GLESPixelBuffer* CreatePixelBufferForCVTextureCache(int width, int height) { return GLESPixelBufferCreate(width, height); }

// A caller that passes `pixelBuffer` owns the buffer and must release it, even when the returned
// texture is null. Without that parameter the reference made here is dropped, but only after the
// texture has been created from the buffer.
CVCacheTexture* CreateReadableRTFromCVTextureCache(CVTextureCache* cache, int width, int height, GLESPixelBuffer** pixelBuffer)
{
    GLESPixelBuffer* buffer = CreatePixelBufferForCVTextureCache(width, height);
    if (pixelBuffer != nullptr)
        *pixelBuffer = buffer;
    CVCacheTexture* texture = CreateTextureFromCVTextureCache(cache, buffer, width, height);
    if (pixelBuffer == nullptr)
        ReleasePixelBuffer(buffer);
    return texture;
}

// Null reads as not flipped, which is also what callers on the plain-texture path get.
bool IsCVTextureFlipped(CVCacheTexture* texture)
{
    if (texture == nullptr)
        return false;
    return texture->metal != nullptr ? MetalCacheTextureIsFlipped(texture->metal) : GLESCacheTextureIsFlipped(texture->gles);
}

void ReleaseCVTextureCache(CVTextureCache* cache)
{
    if (cache == nullptr)
        return;
    if (cache->metal != nullptr)
        MetalTextureCacheRelease(cache->metal);
    else
    {
        MainContextScope scope;
        GLESTextureCacheRelease(cache->gles);
    }
    // The wrapper goes last, since its pointer was needed to choose and release the API cache.
    delete cache;
}

void ReleaseCVTexture(CVCacheTexture* texture)
{
    if (texture == nullptr)
        return;
    if (texture->metal != nullptr)
        MetalCacheTextureRelease(texture->metal);
    else
    {
        MainContextScope scope;
        GLESCacheTextureRelease(texture->gles);
    }
    delete texture;
}

// These accessors hand out the inner object without any transfer of ownership; the wrapper still
// releases it.
GLESTextureCache* GLESCacheOfCVTextureCache(CVTextureCache* cache) { return cache != nullptr ? cache->gles : nullptr; }
GLESCacheTexture* GLESTextureOfCVTexture(CVCacheTexture* texture) { return texture != nullptr ? texture->gles : nullptr; }
MetalTextureCache* MetalCacheOfCVTextureCache(CVTextureCache* cache) { return cache != nullptr ? cache->metal : nullptr; }

void ReleasePixelBuffer(GLESPixelBuffer* buffer) { GLESPixelBufferRelease(buffer); }
