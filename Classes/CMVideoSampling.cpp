/*
 * Makes each video frame available as a texture by one of two paths, chosen anew at each call by
 * CanUseCVTextureCache. The cache path wraps the frame's buffer in a cache texture; the plain path
 * copies it into the texture not sampled last and swaps the pair. A sampling must be initialized
 * before its first frame and uninitialized at the end, and between those it holds a reference to
 * the latest buffer.
 */
#include "Classes/CMVideoSampling.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Platform/GLES/GLESDispatch.h"

namespace
{
constexpr const char* kSamplingSource = "Classes/CMVideoSampling";

bool HasGLTextures() { return gGL.GenTextures != nullptr && gGL.DeleteTextures != nullptr; }

// Linear filters and clamped edges, put on without disturbing the binding
// the device last made.
void SetVideoTextureSampling(GLuint name)
{
    GLint active = GL_TEXTURE0, bound = 0;
    gGL.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // The binding query answers for the active unit, so unit 0 is selected before its binding is
    // read. At the end the binding is put back while unit 0 is still active, and the caller's unit
    // last.
    gGL.ActiveTexture(GL_TEXTURE0);
    gGL.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    gGL.BindTexture(GL_TEXTURE_2D, name);
    CheckGLError(kSamplingSource, __LINE__);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    CheckGLError(kSamplingSource, __LINE__);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    CheckGLError(kSamplingSource, __LINE__);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    CheckGLError(kSamplingSource, __LINE__);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    CheckGLError(kSamplingSource, __LINE__);
    gGL.BindTexture(GL_TEXTURE_2D, GLuint(bound));
    gGL.ActiveTexture(GLenum(active));
}
} // namespace

// Overwrites the struct without releasing what it held, so a sampling in use must go through
// CMVideoSampling_Uninitialize first.
void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    if (sampling == nullptr)
        return;
    *sampling = CMVideoSampling();
    if (CanUseCVTextureCache())
    {
        sampling->cvTextureCache = CreateCVTextureCache();
        return;
    }
    MainContextScope scope;
    if (!HasGLTextures())
        return;
    gGL.GenTextures(2, sampling->glTex);
    CheckGLError(kSamplingSource, __LINE__);
}

// Each handle is cleared once released, so a second call does not release it again. The cache
// texture goes before the cache it came from.
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    if (sampling == nullptr)
        return;
    ReleasePixelBuffer(sampling->cvImageBuffer);
    sampling->cvImageBuffer = nullptr;
    ReleaseCVTexture(sampling->cvTextureCacheTexture);
    sampling->cvTextureCacheTexture = nullptr;
    ReleaseCVTextureCache(sampling->cvTextureCache);
    sampling->cvTextureCache = nullptr;
    if (sampling->glTex[0] != 0)
    {
        MainContextScope scope;
        if (HasGLTextures())
        {
            gGL.DeleteTextures(2, sampling->glTex);
            CheckGLError(kSamplingSource, __LINE__);
        }
        sampling->glTex[0] = sampling->glTex[1] = 0;
    }
}

intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, GLESPixelBuffer* buffer, int* width, int* height)
{
    const int w = GLESPixelBufferGetWidth(buffer);
    const int h = GLESPixelBufferGetHeight(buffer);
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    // The size has been reported by now, even without a sampling.
    if (sampling == nullptr)
        return 0;
    // One hand-over of the context for the whole frame (the calls below
    // find it current).
    MainContextScope scope;
    // The new frame is held before the old one goes: a caller may sample
    // the buffer it sampled last.
    GLESPixelBufferRetain(buffer);
    ReleasePixelBuffer(sampling->cvImageBuffer);
    sampling->cvImageBuffer = nullptr;

    intptr_t result = 0;
    if (CanUseCVTextureCache())
    {
        // Last frame's texture is let go before the flush, so this sampling no longer holds it
        // when the cache is flushed.
        ReleaseCVTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
        sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, buffer, w, h);
        if (sampling->cvTextureCacheTexture != nullptr)
            result = GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
    }
    else if (buffer != nullptr && sampling->glTex[1] != 0)
    {
        // With names {5, 6} the first frame fills 6 and the pair becomes {6, 5}; the next fills 5.
        // A failed upload leaves the order as it was and the result 0.
        if (GLESUploadPixelBufferToTexture(buffer, sampling->glTex[1]))
        {
            CheckGLError(kSamplingSource, __LINE__);
            const GLuint filled = sampling->glTex[1];
            sampling->glTex[1] = sampling->glTex[0];
            sampling->glTex[0] = filled;
            result = intptr_t(filled);
        }
    }
    // Takes over the reference retained above; the next sample or the uninitialize releases it.
    sampling->cvImageBuffer = buffer;

    // Every device here but Metal samples GL textures.
    if (result != 0 && TevloSelectedRenderingAPI() != apiMetal)
        SetVideoTextureSampling(GLuint(result));
    return result;
}

intptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling)
{
    if (sampling == nullptr)
        return 0;
    if (sampling->cvTextureCacheTexture != nullptr)
        return GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
    // The names exist from initialization on, so the held buffer tells whether a frame was sampled
    // at all.
    return sampling->cvImageBuffer != nullptr ? intptr_t(sampling->glTex[0]) : 0;
}
