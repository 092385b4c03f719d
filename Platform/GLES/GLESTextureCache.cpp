/*
 * Holds BGRA images in memory and copies them into GL textures, with reference counts tying
 * buffers, caches and textures together. A texture keeps one reference on its buffer and one on
 * its cache, so the caller may release those two first. The upload happens once, at creation;
 * later writes to the buffer's pixels do not reach the texture. A texture's last release only
 * queues its GL name, and the queue is emptied by a flush or by the end of the cache. The counts
 * are plain ints, so callers must not change one from two threads at once.
 */
#include "Platform/GLES/GLESTextureCache.h"
#include <EGL/egl.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/MemoryManager.h"

struct GLESPixelBuffer
{
    // Starts at 1, the creator's own reference.
    int refCount = 1;
    int width = 0;
    int height = 0;
    size_t bytesPerRow = 0;
    uint8_t* pixels = nullptr;
};

struct GLESTextureCache
{
    int refCount = 1;
    // The EGL context the textures live in: the record itself may be gone
    // before the last texture is released.
    void* context = nullptr;
    // Textures created and not yet released, and the GL names of released
    // ones waiting for the next flush.
    int liveTextures = 0;
    std::vector<GLuint, StlAllocatorWithLabel<GLuint, kMemTextureCache>> releasedNames;
    // Rows of one upload, reordered (and swizzled) before they go to GL.
    std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemTextureCache>> scratch;
};

// One uploaded image. The cache and buffer pointers are counted references, taken at creation and
// dropped at the last release; the GL name outlives this record until the cache deletes it.
struct GLESCacheTexture
{
    int refCount = 1;
    GLESTextureCache* cache = nullptr;
    GLESPixelBuffer* buffer = nullptr;
    GLenum target = GL_TEXTURE_2D;
    GLuint name = 0;
    bool bgra = false;
};

namespace
{
using CacheScratch = std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemTextureCache>>;

// Puts the binding of unit 0's 2D target, the active unit and the unpack
// alignment back as they were.
class CacheBindingScope
{
public:
    CacheBindingScope()
    {
        gGL.GetIntegerv(GL_ACTIVE_TEXTURE, &m_ActiveUnit);
        // Unit 0 is made active before the query because GL_TEXTURE_BINDING_2D answers for the
        // active unit: with unit 3 active, unit 3's texture would be saved and later put on unit
        // 0.
        gGL.ActiveTexture(GL_TEXTURE0);
        gGL.GetIntegerv(GL_TEXTURE_BINDING_2D, &m_Texture);
        gGL.GetIntegerv(GL_UNPACK_ALIGNMENT, &m_Alignment);
    }
    ~CacheBindingScope()
    {
        gGL.BindTexture(GL_TEXTURE_2D, GLuint(m_Texture));
        gGL.PixelStorei(GL_UNPACK_ALIGNMENT, m_Alignment);
        // Comes last, since the texture above must be bound back while unit 0 is still active.
        gGL.ActiveTexture(GLenum(m_ActiveUnit));
    }

private:
    GLint m_ActiveUnit = GL_TEXTURE0;
    GLint m_Texture = 0;
    GLint m_Alignment = 4;
};

// EGL's current context belongs to the calling thread, so this is false on a thread where the
// context is not current, even if another thread has it.
bool IsCacheContextCurrent(const GLESTextureCache& cache) { return cache.context != nullptr && eglGetCurrentContext() == cache.context; }

// Three entries stand for a filled dispatch table; calling through a null one would crash.
bool CacheCanUseGL() { return gGL.TexImage2D != nullptr && gGL.GetIntegerv != nullptr && gGL.GenTextures != nullptr; }

bool CacheContextHasBGRA() { return HasGLESExtension("GL_EXT_texture_format_BGRA8888") || HasGLESExtension("GL_APPLE_texture_format_BGRA8888"); }

// The buffer's rows bottom first (GL's order, so the image stands upright),
// tightly packed, swizzled to RGBA unless `bgra`.
void CacheArrangeRows(const GLESPixelBuffer& buffer, bool bgra, CacheScratch& out)
{
    const size_t row = size_t(buffer.width) * 4;
    out.resize(row * size_t(buffer.height));
    for (int y = 0; y < buffer.height; ++y)
    {
        // Output row y reads source row height - 1 - y: with 3 rows, outputs 0, 1, 2 come from
        // sources 2, 1, 0. The source steps by bytesPerRow and the output by the packed row, so
        // the two may differ.
        const uint8_t* src = buffer.pixels + size_t(buffer.height - 1 - y) * buffer.bytesPerRow;
        uint8_t* dst = out.data() + size_t(y) * row;
        if (bgra)
        {
            std::memcpy(dst, src, row);
            continue;
        }
        for (int x = 0; x < buffer.width; ++x, src += 4, dst += 4)
        {
            // Swaps the first and third bytes: B 10, G 20, R 30, A 255 is written as 30, 20, 10,
            // 255.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    }
}

// Fills level 0 only and sets no filter. GL's default minifying filter expects mipmaps, so whoever
// samples a fresh texture has to choose a filter without them. `bgra` is an output, and `scratch`
// may hold anything on entry.
void CacheUpload(const GLESPixelBuffer& buffer, GLuint name, CacheScratch& scratch, bool& bgra)
{
    bgra = CacheContextHasBGRA();
    CacheArrangeRows(buffer, bgra, scratch);
    CacheBindingScope scope;
    gGL.BindTexture(GL_TEXTURE_2D, name);
    // Rows of 4-byte pixels are multiples of 4 at every width, so GL reads them without gaps. An
    // alignment of 8 left by the caller would make it step 16 bytes over the 12-byte rows of a
    // 3-pixel image.
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (bgra)
        gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, buffer.width, buffer.height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, scratch.data());
    else
        gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, buffer.width, buffer.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
}

void CacheDeleteNames(GLESTextureCache& cache)
{
    // Without its context current the names cannot be given back; they
    // go with the context.
    if (!cache.releasedNames.empty() && gGL.DeleteTextures != nullptr && IsCacheContextCurrent(cache))
        gGL.DeleteTextures(GLsizei(cache.releasedNames.size()), cache.releasedNames.data());
    // Cleared even when nothing was deleted, so such names are not tried again by a later flush.
    // After a deletion it keeps a name from being deleted twice, when GL may already have given it
    // to a newer texture.
    cache.releasedNames.clear();
}
} // namespace

// ---- pixel buffers

GLESPixelBuffer* GLESPixelBufferCreate(int width, int height)
{
    // The limit also bounds the byte count below: 8192 * 4 * 8192 is 268435456, which fits a
    // 32-bit size_t.
    if (width < 1 || height < 1 || width > kGLESPixelBufferMaxSide || height > kGLESPixelBufferMaxSide)
        return nullptr;
    const size_t bytesPerRow = size_t(width) * 4;
    const size_t bytes = bytesPerRow * size_t(height);
    // The pixels are allocated before the record, so running out of memory here leaves nothing to
    // undo.
    uint8_t* pixels = static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTextureCache, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (pixels == nullptr)
        return nullptr;
    std::memset(pixels, 0, bytes);
    GLESPixelBuffer* buffer = TEVLO_NEW(GLESPixelBuffer, kMemTextureCache)();
    buffer->width = width;
    buffer->height = height;
    buffer->bytesPerRow = bytesPerRow;
    buffer->pixels = pixels;
    return buffer;
}

void GLESPixelBufferRetain(GLESPixelBuffer* buffer)
{
    if (buffer != nullptr)
        ++buffer->refCount;
}

void GLESPixelBufferRelease(GLESPixelBuffer* buffer)
{
    if (buffer == nullptr || --buffer->refCount > 0)
        return;
    TEVLO_FREE(kMemTextureCache, buffer->pixels);
    TEVLO_DELETE(buffer, kMemTextureCache);
}

int GLESPixelBufferGetWidth(const GLESPixelBuffer* buffer) { return buffer != nullptr ? buffer->width : 0; }
int GLESPixelBufferGetHeight(const GLESPixelBuffer* buffer) { return buffer != nullptr ? buffer->height : 0; }
size_t GLESPixelBufferGetBytesPerRow(const GLESPixelBuffer* buffer) { return buffer != nullptr ? buffer->bytesPerRow : 0; }
uint8_t* GLESPixelBufferGetBaseAddress(GLESPixelBuffer* buffer) { return buffer != nullptr ? buffer->pixels : nullptr; }
const uint8_t* GLESPixelBufferGetBaseAddress(const GLESPixelBuffer* buffer) { return buffer != nullptr ? buffer->pixels : nullptr; }

// ---- the cache

int GLESTextureCacheCreate(GLESContext* context, GLESTextureCache** cache)
{
    if (cache == nullptr)
        return kGLESTextureCacheInvalidArgument;
    *cache = nullptr;
    if (context == nullptr || context->GetEGLContextHandle() == nullptr)
        return kGLESTextureCacheNoContext;
    GLESTextureCache* made = TEVLO_NEW(GLESTextureCache, kMemTextureCache)();
    // Only the EGL handle is kept, and it is what later calls compare with the current context.
    made->context = context->GetEGLContextHandle();
    *cache = made;
    return kGLESTextureCacheOK;
}

void GLESTextureCacheRetain(GLESTextureCache* cache)
{
    if (cache != nullptr)
        ++cache->refCount;
}

void GLESTextureCacheRelease(GLESTextureCache* cache)
{
    if (cache == nullptr || --cache->refCount > 0)
        return;
    // No texture can still be alive here, as each holds a reference on the cache; only queued
    // names are left.
    CacheDeleteNames(*cache);
    TEVLO_DELETE(cache, kMemTextureCache);
}

int GLESTextureCacheCreateTextureFromImage(GLESTextureCache* cache, GLESPixelBuffer* buffer, GLenum target, GLint internalFormat, int width,
                                           int height, GLenum format, GLenum type, size_t plane, GLESCacheTexture** texture)
{
    if (texture == nullptr)
        return kGLESTextureCacheInvalidArgument;
    *texture = nullptr;
    if (cache == nullptr || buffer == nullptr || target != GL_TEXTURE_2D || plane != 0)
        return kGLESTextureCacheInvalidArgument;
    // The upload takes its size from the buffer, so the passed size is only checked against it.
    if (width != buffer->width || height != buffer->height || width < 1 || height < 1)
        return kGLESTextureCacheInvalidSize;
    // These values describe the request, not the storage: where the context has a BGRA extension,
    // the upload uses GL_BGRA_EXT as the internal format too.
    if (internalFormat != GL_RGBA || format != GL_BGRA_EXT || type != GL_UNSIGNED_BYTE)
        return kGLESTextureCacheInvalidFormat;
    // The last check before GL is touched, so a refused call creates no name.
    if (!IsCacheContextCurrent(*cache) || !CacheCanUseGL())
        return kGLESTextureCacheNoContext;
    GLuint name = 0;
    gGL.GenTextures(1, &name);
    if (name == 0)
        return kGLESTextureCacheAllocationFailed;
    bool bgra = false;
    CacheUpload(*buffer, name, cache->scratch, bgra);
    GLESCacheTexture* made = TEVLO_NEW(GLESCacheTexture, kMemTextureCache)();
    made->cache = cache;
    made->buffer = buffer;
    made->name = name;
    made->bgra = bgra;
    // Both references are given back in GLESCacheTextureRelease.
    GLESPixelBufferRetain(buffer);
    GLESTextureCacheRetain(cache);
    ++cache->liveTextures;
    *texture = made;
    return kGLESTextureCacheOK;
}

void GLESTextureCacheFlush(GLESTextureCache* cache)
{
    if (cache != nullptr)
        CacheDeleteNames(*cache);
}

// The count falls at a texture's last release, not at the flush: two made and one released gives 1
// both before and after flushing.
int GLESTextureCacheGetLiveTextureCount(const GLESTextureCache* cache) { return cache != nullptr ? cache->liveTextures : 0; }

// ---- cache textures

void GLESCacheTextureRetain(GLESCacheTexture* texture)
{
    if (texture != nullptr)
        ++texture->refCount;
}

void GLESCacheTextureRelease(GLESCacheTexture* texture)
{
    if (texture == nullptr || --texture->refCount > 0)
        return;
    // Kept in a local because the texture is deleted before the cache is released. That release
    // comes last: it may be the final one, which deletes the name just queued and frees the cache.
    GLESTextureCache* cache = texture->cache;
    cache->releasedNames.push_back(texture->name);
    --cache->liveTextures;
    GLESPixelBufferRelease(texture->buffer);
    TEVLO_DELETE(texture, kMemTextureCache);
    GLESTextureCacheRelease(cache);
}

GLuint GLESCacheTextureGetName(const GLESCacheTexture* texture) { return texture != nullptr ? texture->name : 0; }
GLenum GLESCacheTextureGetTarget(const GLESCacheTexture* texture) { return texture != nullptr ? texture->target : 0; }
bool GLESCacheTextureIsFlipped(const GLESCacheTexture*) { return false; }
bool GLESCacheTextureWasUploadedAsBGRA(const GLESCacheTexture* texture) { return texture != nullptr && texture->bgra; }

// Has no cache to compare contexts with, so the caller must have a context current in which `name`
// exists. True means the upload was issued; GL errors are not read.
bool GLESUploadPixelBufferToTexture(const GLESPixelBuffer* buffer, GLuint name, bool* uploadedAsBGRA)
{
    if (buffer == nullptr || name == 0 || !CacheCanUseGL())
        return false;
    CacheScratch scratch;
    bool bgra = false;
    CacheUpload(*buffer, name, scratch, bgra);
    if (uploadedAsBGRA != nullptr)
        *uploadedAsBGRA = bgra;
    return true;
}
