#include "Classes/CVTextureCache.h"
#include <cstdio>
#include "Classes/TevloAppControllerRendering.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"

bool gSupportsTextureCache = true;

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
    const GLenum error = gGL.GetError();
    if (error != GL_NO_ERROR)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", unsigned(error), source, line);
}

bool CanUseCVTextureCache() { return gSupportsTextureCache; }

GLESTextureCache* CreateCVTextureCache()
{
    // Metal is never selected here and has no cache of its own: its
    // surfaces take plain textures.
    GLESTextureCache* cache = nullptr;
    const int status = TevloSelectedRenderingAPI() == apiMetal ? int(kGLESTextureCacheNoContext) : GLESTextureCacheCreate(GetGLESMainContext(), &cache);
    if (status != kGLESTextureCacheOK)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d", status);
        return nullptr;
    }
    return cache;
}

GLESCacheTexture* CreateTextureFromCVTextureCache(GLESTextureCache* cache, GLESPixelBuffer* image, int width, int height)
{
    if (cache == nullptr || image == nullptr)
        return nullptr;
    GLESCacheTexture* texture = nullptr;
    int status = kGLESTextureCacheOK;
    {
        MainContextScope scope;
        status = GLESTextureCacheCreateTextureFromImage(cache, image, GL_TEXTURE_2D, GL_RGBA, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture);
    }
    if (status != kGLESTextureCacheOK)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", status);
        return nullptr;
    }
    return texture;
}

unsigned GetGLTextureFromCVTextureCache(GLESCacheTexture* texture)
{
    if (TevloSelectedRenderingAPI() == apiMetal)
        AssertString("TevloSelectedRenderingAPI() != apiMetal");
    return GLESCacheTextureGetName(texture);
}

intptr_t GetTextureFromCVTextureCache(GLESCacheTexture* texture) { return intptr_t(GetGLTextureFromCVTextureCache(texture)); }

void FlushCVTextureCache(GLESTextureCache* cache)
{
    if (cache == nullptr)
        return;
    MainContextScope scope;
    GLESTextureCacheFlush(cache);
}

GLESPixelBuffer* CreatePixelBufferForCVTextureCache(int width, int height) { return GLESPixelBufferCreate(width, height); }

GLESCacheTexture* CreateReadableRTFromCVTextureCache(GLESTextureCache* cache, int width, int height, GLESPixelBuffer** pixelBuffer)
{
    GLESPixelBuffer* buffer = CreatePixelBufferForCVTextureCache(width, height);
    if (pixelBuffer != nullptr)
        *pixelBuffer = buffer;
    GLESCacheTexture* texture = CreateTextureFromCVTextureCache(cache, buffer, width, height);
    if (pixelBuffer == nullptr)
        ReleasePixelBuffer(buffer);
    return texture;
}

bool IsCVTextureFlipped(GLESCacheTexture* texture) { return GLESCacheTextureIsFlipped(texture); }

void ReleaseCVTextureCache(GLESTextureCache* cache)
{
    if (cache == nullptr)
        return;
    MainContextScope scope;
    GLESTextureCacheRelease(cache);
}

void ReleaseCVTexture(GLESCacheTexture* texture)
{
    if (texture == nullptr)
        return;
    MainContextScope scope;
    GLESCacheTextureRelease(texture);
}

void ReleasePixelBuffer(GLESPixelBuffer* buffer) { GLESPixelBufferRelease(buffer); }
