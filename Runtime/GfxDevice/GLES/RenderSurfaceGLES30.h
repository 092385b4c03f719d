#pragma once
#include <cstdint>
#include <map>
#include <tuple>
#include "Platform/GLES/GLESHeaders.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDeviceGLES;

// Render surfaces of the ES 3.0 device: each one knows how to attach itself
// to the framebuffer that is bound when it is asked.
enum RenderSurfaceKindGLES30
{
    kSurfaceTexture2DGLES30 = 0,
    kSurfaceTextureCubeGLES30 = 1,
    kSurfaceRenderBufferGLES30 = 2,
    kSurfaceRenderBufferCubeGLES30 = 3,
    kSurfaceDummyGLES30 = 4,
};

enum
{
    kSurfacePendingDiscardGLES30 = 1,
};

class RenderSurfaceGLES30 : public RenderSurfaceBase
{
public:
    ~RenderSurfaceGLES30() override = default;
    virtual void AttachColor(int attachment, int face) {}
    virtual void AttachDepth(int face) {}

    int32_t kind = kSurfaceDummyGLES30;
    GLenum internalFormat = 0;
    uint32_t pendingBits = 0;
};

class RenderTexture2DGLES30 : public RenderSurfaceGLES30
{
public:
    RenderTexture2DGLES30(GfxDeviceGLES& device, TextureID texture, GLenum format, int width, int height, bool noStorage);
    ~RenderTexture2DGLES30() override;
    void AttachColor(int attachment, int face) override;
    void AttachDepth(int face) override;

private:
    GfxDeviceGLES& m_Device;
};

class RenderTextureCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderTextureCubeGLES30(GfxDeviceGLES& device, TextureID texture, GLenum format, int width, int height);
    // Deletes the cube texture as the 2D kind deletes its own: nothing else
    // releases it.
    ~RenderTextureCubeGLES30() override;
    void AttachColor(int attachment, int face) override;
    void AttachDepth(int face) override;

private:
    GfxDeviceGLES& m_Device;
};

class RenderBufferGLES30 : public RenderSurfaceGLES30
{
public:
    // With an existing renderbuffer the surface wraps it and leaves it to its
    // owner (the shell's display buffers).
    RenderBufferGLES30(GLenum format, int width, int height, int samples, GLuint existing);
    ~RenderBufferGLES30() override;
    void AttachColor(int attachment, int face) override;
    void AttachDepth(int face) override;
    GLuint GetName() const { return m_Name; }
    // After a context loss: the name belongs to the lost context.
    void ForgetName() { m_Name = 0; }

private:
    GLuint m_Name = 0;
    bool m_Owned = true;
};

class RenderBufferCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderBufferCubeGLES30(GLenum format, int width, int height, int samples);
    ~RenderBufferCubeGLES30() override;
    void AttachColor(int attachment, int face) override;
    void AttachDepth(int face) override;

private:
    RenderBufferGLES30* m_Faces[6] = {};
};

class DummyRenderSurfaceGLES30 : public RenderSurfaceGLES30
{
};

inline RenderSurfaceGLES30* ToSurfaceGLES30(RenderSurfaceHandle handle) { return static_cast<RenderSurfaceGLES30*>(handle); }

// Whether the internal format carries stencil.
bool HasStencilGLES30(GLenum internalFormat);

struct FramebufferDescGLES30
{
    int32_t colorCount = 0;
    RenderSurfaceGLES30* color[4] = {nullptr, nullptr, nullptr, nullptr};
    RenderSurfaceGLES30* depth = nullptr;
    int32_t face = -1;

    bool Uses(const RenderSurfaceGLES30* surface) const;
};

struct FramebufferGLES30
{
    GLuint name = 0;
    FramebufferDescGLES30 desc;
};

// Framebuffers by the surfaces attached to them, and single-sampled
// renderbuffers for resolves by format and size.
class FramebufferCacheGLES30
{
public:
    FramebufferCacheGLES30() = default;
    ~FramebufferCacheGLES30() { Clear(); }
    FramebufferCacheGLES30(const FramebufferCacheGLES30&) = delete;
    FramebufferCacheGLES30& operator=(const FramebufferCacheGLES30&) = delete;

    // existingName -1: make and complete a framebuffer; otherwise register
    // the given one without GL calls.
    FramebufferGLES30* GetFramebuffer(const FramebufferDescGLES30& desc, int64_t existingName = -1);
    RenderBufferGLES30* GetResolveRenderbuffer(GLenum format, int width, int height);
    FramebufferGLES30* GetResolveFramebuffer(GLenum colorFormat, GLenum depthFormat, int width, int height);
    void RemoveSurfaceFramebuffers(const RenderSurfaceGLES30* surface);
    void Clear();
    // After a context loss: empties the cache without touching GL.
    void Forget();

    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
    size_t GetResolveCount() const { return m_Resolve.size(); }

private:
    struct DescLess
    {
        bool operator()(const FramebufferDescGLES30& a, const FramebufferDescGLES30& b) const;
    };
    using ResolveKey = std::tuple<GLenum, int, int>;
    void TrimResolveTargets();

    std::map<FramebufferDescGLES30, FramebufferGLES30*, DescLess> m_Framebuffers;
    std::map<ResolveKey, RenderBufferGLES30*> m_Resolve;
};

// Binds the record, with its draw buffers, and carries out the contents
// discards left pending on its surfaces.
void BindFramebufferGLES30(const FramebufferGLES30& record);
// "Framebuffer is not complete: %s" names.
const char* FramebufferStatusNameGLES30(GLenum status);

// What the ES 3.0 device keeps of its targets: the cache, the dummies that
// stand for the display's buffers, and the current and default framebuffers.
struct RenderTargetStateGLES30
{
    FramebufferCacheGLES30 cache;
    DummyRenderSurfaceGLES30 dummyColor;
    DummyRenderSurfaceGLES30 dummyDepth;
    FramebufferGLES30* current = nullptr;
    FramebufferGLES30* defaultFramebuffer = nullptr;
    GLenum defaultColorFormat = 0;
};
