#pragma once
#include <cstdint>
#include <map>
#include "Platform/GLES/GLESHeaders.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDeviceGLES;

// Render surfaces of the ES 2.0 device. The common part is the handle the
// callers hold; the rest says what backs it and what is pending on it.
class RenderSurfaceGLES2 : public RenderSurfaceBase
{
public:
    bool discardPending = false;
    bool clearPending = false;
    GLuint renderbuffer = 0;
    bool stencil = false; // depth surfaces: the buffer also holds stencil
    // depth surfaces keep their depth format (0 none, 1 16-bit, 2 24-bit) in
    // RenderSurfaceBase::depth; colour surfaces their render-texture format in
    // RenderSurfaceBase::format.
};

inline RenderSurfaceGLES2* ToSurfaceGLES2(RenderSurfaceHandle handle) { return static_cast<RenderSurfaceGLES2*>(handle); }

struct RenderTargetGLES2
{
    RenderSurfaceGLES2* color[4] = {nullptr, nullptr, nullptr, nullptr};
    RenderSurfaceGLES2* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t face = -1;

    bool operator==(const RenderTargetGLES2& other) const;
    bool Uses(const RenderSurfaceGLES2* surface) const;
};

// The ES 2.0 device's render targets: the surfaces, the framebuffers made for
// combinations of them, and the active target, which is bound lazily (before
// the next clear, draw or read-back).
class RenderTargetsGLES2
{
public:
    explicit RenderTargetsGLES2(GfxDeviceGLES& device);
    ~RenderTargetsGLES2();
    RenderTargetsGLES2(const RenderTargetsGLES2&) = delete;
    RenderTargetsGLES2& operator=(const RenderTargetsGLES2&) = delete;

    // The display's colour and depth renderbuffers in the display
    // framebuffer become the back buffer.
    void InitBackBuffer(GLuint framebuffer, GLuint colorRenderbuffer, GLuint depthRenderbuffer, int width, int height, bool stencil);
    RenderSurfaceGLES2* GetBackBufferColor() { return &m_BackColor; }
    RenderSurfaceGLES2* GetBackBufferDepth() { return &m_BackDepth; }

    RenderSurfaceGLES2* CreateColorSurface(TextureID texture, GLuint renderbuffer, int width, int height, TextureDimension dim,
                                           UInt32 flags, int format, int samples);
    RenderSurfaceGLES2* CreateDepthSurface(TextureID texture, GLuint renderbuffer, int width, int height, UInt32 flags, int depthFormat,
                                           int samples);
    void DestroySurface(RenderSurfaceHandle& handle);

    // True when the active target changed.
    bool SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, int face);
    void EnsureBound();
    void BeginFrame();
    void EndFrame();
    void DiscardContents(RenderSurfaceGLES2* surface);
    void ResolveColorSurface(RenderSurfaceGLES2* source, RenderSurfaceGLES2* destination);
    void GrabIntoRenderTexture(RenderSurfaceGLES2* destination, int x, int y, int width, int height);
    // A multisampled active colour target is first resolved into a
    // temporary surface whose framebuffer is bound for the read; the end
    // rebinds what was bound and frees the temporary. Without multisampling
    // both do nothing.
    RenderSurfaceGLES2* BeginResolvedRead(GLint& rememberedFramebuffer);
    void EndResolvedRead(RenderSurfaceGLES2* temporary, GLint rememberedFramebuffer);

    RenderSurfaceGLES2* GetActiveColor() const { return m_Active.color[0]; }
    RenderSurfaceGLES2* GetActiveDepth() const { return m_Active.depth; }
    // Size of what reads and draws go to now.
    void GetActiveSize(int& width, int& height) const;
    bool ActiveHasColor() const;
    int ActiveSamples() const;
    bool IsBoundCurrent() const { return m_BoundCurrent; }
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
    // After a context loss: forget every framebuffer without GL calls.
    void ForgetFramebuffers();

private:
    struct TargetLess
    {
        bool operator()(const RenderTargetGLES2& a, const RenderTargetGLES2& b) const;
    };
    GLuint GetFramebuffer(const RenderTargetGLES2& target);
    void BindActiveFramebuffer();
    void DiscardSurfaces(bool color, bool depth);
    void ClearSurfaces(bool color, bool depth);
    void LeaveBound();
    void ReleaseSurface(RenderSurfaceGLES2* surface);
    // Before the first bind when no display handed its buffers over: the
    // framebuffer bound now is the back buffer, in the formats its bit
    // counts give.
    void DetectDefaultFramebuffer();
    void ResolveMultisample(RenderSurfaceGLES2* destination);
    RenderTargetGLES2 BackBufferTarget() const;

    GfxDeviceGLES& m_Device;
    RenderSurfaceGLES2 m_BackColor;
    RenderSurfaceGLES2 m_BackDepth;
    RenderSurfaceGLES2 m_DummyColor;
    RenderSurfaceGLES2 m_DummyDepth;
    RenderTargetGLES2 m_Active;
    RenderTargetGLES2 m_Bound;
    bool m_BoundCurrent = false;
    bool m_DefaultFramebufferDetected = false;
    std::map<RenderTargetGLES2, GLuint, TargetLess> m_Framebuffers;
};
