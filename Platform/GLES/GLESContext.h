#pragma once
#include "Platform/GLES/GLESHeaders.h"

// One OpenGL ES context of the requested major version (2 or 3) on the EGL
// surfaceless platform: there is no window, so rendering goes to a
// framebuffer object (GLESDisplaySurface). A windowed host creates its
// context elsewhere and only needs the dispatch and the display surface.
class GLESContext
{
public:
    // Null (with an error) when EGL or the version is unavailable. On
    // success the context is current and gGL is bound to it.
    static GLESContext* Create(int majorVersion);
    // Takes over a context that a window layer made on its window's EGL
    // surface: it is made current with that surface and swapped on present,
    // and it stays the window layer's to destroy. Null when the context
    // cannot be made current or its GL cannot be bound.
    static GLESContext* AdoptWindowContext(void* eglDisplay, void* eglContext, void* eglSurface, int majorVersion);
    ~GLESContext();
    GLESContext(const GLESContext&) = delete;
    GLESContext& operator=(const GLESContext&) = delete;

    bool MakeCurrent();
    void ReleaseCurrent();
    bool IsCurrent() const;
    // The EGL context's handle, for objects that must tell later whether
    // it is current without keeping this record.
    void* GetEGLContextHandle() const { return m_Context; }
    int GetMajorVersion() const { return m_MajorVersion; }
    bool HasWindowSurface() const { return m_Surface != nullptr; }
    // The window surface's size in pixels; false without one.
    bool GetWindowSurfaceSize(int& width, int& height) const;
    // Shows framebuffer 0 of the window surface; false without one.
    bool SwapBuffers();

private:
    GLESContext() = default;
    void* m_Display = nullptr;
    void* m_Context = nullptr;
    void* m_Surface = nullptr;
    bool m_Owned = true;
    int m_MajorVersion = 0;
};

// The display's colour (RGBA8) and depth/stencil (24/8) renderbuffers in one
// framebuffer, registered as the stand-in for framebuffer 0.
class GLESDisplaySurface
{
public:
    // Needs a current context; null when the framebuffer is incomplete.
    static GLESDisplaySurface* Create(int width, int height);
    // The window's own framebuffer 0 as the display, for a context that
    // cannot copy one framebuffer into another (ES 2.0 without the copy
    // extension): the engine draws into the window directly.
    static GLESDisplaySurface* CreateOnWindow(int width, int height);
    // Colour in a texture (RGBA8, filtered linearly, clamped), for a display
    // copied to the screen by drawing it where framebuffers cannot be
    // copied into each other.
    static GLESDisplaySurface* CreateTextured(int width, int height);
    // The same around a texture made elsewhere (a texture cache's, of the
    // size given), which the surface draws into but never deletes.
    static GLESDisplaySurface* CreateOnTexture(GLuint texture, int width, int height);
    // The engine draws into multisampled colour and depth/stencil
    // renderbuffers of `samples` samples; Resolve copies the colour into a
    // single-sampled renderbuffer, which is what is shown and copied. Needs
    // ES 3.0's multisampled storage and framebuffer copy, or the ES 2.0
    // multisample extension; null without either or when the driver refuses.
    static GLESDisplaySurface* CreateMultisampled(int width, int height, int samples);
    // The same resolving into a texture made elsewhere (a texture cache's,
    // of the size given): after Resolve the texture holds the frame. The
    // texture is never deleted.
    static GLESDisplaySurface* CreateMultisampledOnTexture(GLuint texture, int width, int height, int samples);
    ~GLESDisplaySurface();
    GLESDisplaySurface(const GLESDisplaySurface&) = delete;
    GLESDisplaySurface& operator=(const GLESDisplaySurface&) = delete;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    GLuint GetFramebuffer() const { return m_Framebuffer; }
    GLuint GetColorRenderbuffer() const { return m_Color; }
    GLuint GetColorTexture() const { return m_Texture; }
    GLuint GetDepthRenderbuffer() const { return m_Depth; }
    GLenum GetColorFormat() const { return m_ColorFormat; }
    GLenum GetDepthFormat() const { return m_DepthFormat; }
    // 1 unless the surface is multisampled.
    int GetSampleCount() const { return m_Samples; }
    // The framebuffer holding the finished frame: the resolved one of a
    // multisampled surface, else the one the engine draws into.
    GLuint GetResolvedFramebuffer() const
    {
        return m_TextureFramebuffer != 0 ? m_TextureFramebuffer : m_ResolveFramebuffer != 0 ? m_ResolveFramebuffer : m_Framebuffer;
    }
    // Multisampled: resolves the frame's colour, then lets the driver drop
    // the samples (no memory is written back for them). Nothing otherwise.
    void Resolve();
    // Lets the driver drop the depth and stencil of the framebuffer the
    // engine draws into: nothing reads them after the frame.
    void DiscardDepthAndStencil();
    void Bind();
    // Headless there is nothing to swap: the frame is finished in GL.
    void Present();

private:
    GLESDisplaySurface() = default;
    // Attaches the depth (and stencil) renderbuffer to the bound framebuffer
    // when what was made before is complete, and checks it: the surface,
    // now the display, or null (freed) with a message.
    static GLESDisplaySurface* FinishFramebuffer(GLESDisplaySurface* surface, bool packed, GLenum earlierStatus);
    // The frame copied into `resolveTexture` after each resolve, unless 0.
    static GLESDisplaySurface* MakeMultisampled(int width, int height, int samples, GLuint resolveTexture);
    int m_Width = 0;
    int m_Height = 0;
    GLuint m_Framebuffer = 0;
    GLuint m_Color = 0;
    GLuint m_Texture = 0;
    bool m_OwnsTexture = true;
    GLuint m_Depth = 0;
    GLuint m_ResolveFramebuffer = 0;
    GLuint m_ResolveColor = 0;
    // Around the texture a multisampled surface's frame is copied into.
    GLuint m_TextureFramebuffer = 0;
    int m_Samples = 1;
    GLenum m_ColorFormat = 0;
    GLenum m_DepthFormat = 0;
};
