#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/GLES/GLESHeaders.h"

class GLESContext;

// Video frames as pixel buffers, and a texture cache that turns a pixel
// buffer into a texture of an OpenGL ES context, the way the shell's video
// paths expect of the platform. A pixel buffer holds 32-bit BGRA pixels,
// rows top first (as captured and decoded images come). The cache uploads a
// buffer upright (its top row at the texture's top), in BGRA where the
// context has the BGRA texture extension and swizzled to RGBA where it has
// not, so its textures are never flipped.
//
// The cache's calls answer a status (0 on success) and leave the context's
// texture binding, active unit and unpack alignment as they found them, so
// a device's record of GL state stays true. They run where the cache's
// context is current. Objects are reference counted: each Create or Retain
// is matched by one Release.

enum GLESTextureCacheStatus
{
    kGLESTextureCacheOK = 0,
    // A null cache, buffer or out parameter, or a target other than 2D.
    kGLESTextureCacheInvalidArgument = -1,
    // No context, or it is not current on the calling thread.
    kGLESTextureCacheNoContext = -2,
    // A size below 1, above the limit, or other than the buffer's.
    kGLESTextureCacheInvalidSize = -3,
    // A format other than RGBA textures of BGRA unsigned bytes.
    kGLESTextureCacheInvalidFormat = -4,
    // The buffer's memory or the texture could not be made.
    kGLESTextureCacheAllocationFailed = -5,
};

struct GLESPixelBuffer;
struct GLESTextureCache;
struct GLESCacheTexture;

// Buffers larger than this in either direction are refused.
constexpr int kGLESPixelBufferMaxSide = 8192;

// Null for a size below 1 or above the limit, or when out of memory. The
// pixels start zeroed.
GLESPixelBuffer* GLESPixelBufferCreate(int width, int height);
void GLESPixelBufferRetain(GLESPixelBuffer* buffer);
void GLESPixelBufferRelease(GLESPixelBuffer* buffer);
// 0 (or null) for a null buffer.
int GLESPixelBufferGetWidth(const GLESPixelBuffer* buffer);
int GLESPixelBufferGetHeight(const GLESPixelBuffer* buffer);
size_t GLESPixelBufferGetBytesPerRow(const GLESPixelBuffer* buffer);
uint8_t* GLESPixelBufferGetBaseAddress(GLESPixelBuffer* buffer);
const uint8_t* GLESPixelBufferGetBaseAddress(const GLESPixelBuffer* buffer);

// A cache of `context` (which must outlive it).
int GLESTextureCacheCreate(GLESContext* context, GLESTextureCache** cache);
void GLESTextureCacheRetain(GLESTextureCache* cache);
// The last release deletes the GL textures the cache still holds.
void GLESTextureCacheRelease(GLESTextureCache* cache);
// A texture of `buffer`'s pixels: target GL_TEXTURE_2D, internal format
// GL_RGBA, format GL_BGRA_EXT, type GL_UNSIGNED_BYTE, plane 0, and the
// buffer's own size. The texture keeps the buffer.
int GLESTextureCacheCreateTextureFromImage(GLESTextureCache* cache, GLESPixelBuffer* buffer, GLenum target, GLint internalFormat, int width,
                                           int height, GLenum format, GLenum type, size_t plane, GLESCacheTexture** texture);
// Deletes the GL textures of every cache texture already released.
void GLESTextureCacheFlush(GLESTextureCache* cache);
// Textures of the cache not yet given back to GL (tests).
int GLESTextureCacheGetLiveTextureCount(const GLESTextureCache* cache);

void GLESCacheTextureRetain(GLESCacheTexture* texture);
// The GL texture goes back to GL at the cache's next flush (or its last
// release), as a released texture may still be drawn this frame.
void GLESCacheTextureRelease(GLESCacheTexture* texture);
// 0 for a null texture.
GLuint GLESCacheTextureGetName(const GLESCacheTexture* texture);
GLenum GLESCacheTextureGetTarget(const GLESCacheTexture* texture);
// Whether the texture's rows run top first: never for this cache's uploads.
bool GLESCacheTextureIsFlipped(const GLESCacheTexture* texture);
// Whether uploads went in BGRA (the context has the extension) or were
// swizzled (tests).
bool GLESCacheTextureWasUploadedAsBGRA(const GLESCacheTexture* texture);

// Uploads `buffer` into level 0 of the 2D texture `name` as RGBA, upright,
// in BGRA where the current context can take it, else swizzled; the same
// upload the cache makes, for callers that keep their own texture names.
// Leaves the binding state as it found it. False for a null buffer.
bool GLESUploadPixelBufferToTexture(const GLESPixelBuffer* buffer, GLuint name, bool* uploadedAsBGRA = nullptr);
