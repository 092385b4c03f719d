#pragma once
#include "Platform/GLES/GLESHeaders.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDevice;

// Engine render surfaces over GL objects the host shell made for a display:
// its colour texture or renderbuffer, or its depth renderbuffer, and the
// framebuffer they are attached to once a render target names the pair.
// The device never draws through these records; making a pair the back
// buffer hands their GL objects to the device's own back-buffer surfaces,
// which keep their identity for every holder of them.
class ShellRenderSurfaceGLES : public RenderSurfaceBase
{
public:
    GLuint texture = 0;
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
    GLenum internalFormat = 0;
    // The shell keeps the GL objects (always so for the shell's displays);
    // otherwise destroying the record deletes them.
    bool shellOwned = true;
};

// `existing` (a record made here before, or null) is made again in place.
// Colour: RGBA8 with `color32`, else RGB565. Depth: 24 bits with `depth24`
// (packed with stencil where the context offers it), else 16. The ES 2.0 and
// ES 3.0 forms differ in the formats they name.
RenderSurfaceBase* CreateRenderColorSurfaceGLES2(RenderSurfaceBase* existing, GLuint texture, GLuint renderbuffer, int width,
                                                 int height, bool color32, int samples, bool shellOwned);
RenderSurfaceBase* CreateRenderColorSurfaceGLES30(RenderSurfaceBase* existing, GLuint texture, GLuint renderbuffer, int width,
                                                  int height, bool color32, int samples, bool shellOwned);
RenderSurfaceBase* CreateRenderDepthSurfaceGLES2(RenderSurfaceBase* existing, GLuint texture, GLuint renderbuffer, int width,
                                                 int height, bool depth24, int samples, bool shellOwned);
RenderSurfaceBase* CreateRenderDepthSurfaceGLES30(RenderSurfaceBase* existing, GLuint texture, GLuint renderbuffer, int width,
                                                  int height, bool depth24, int samples, bool shellOwned);
void DestroyRenderColorSurfaceGLES2(RenderSurfaceBase* surface);
void DestroyRenderColorSurfaceGLES30(RenderSurfaceBase* surface);
void DestroyRenderDepthSurfaceGLES2(RenderSurfaceBase* surface);
void DestroyRenderDepthSurfaceGLES30(RenderSurfaceBase* surface);
// The pair is attached to `framebuffer` (0: the window's own).
void CreateRenderTargetGLES2(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer);
void CreateRenderTargetGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer);

// Makes the pair the device's back buffer, bound when next drawn into; the
// SetAndBind forms bind it now with a viewport over all of it. Run where the
// device draws. A pair that is the device's back buffer already (its own
// handles, or a threaded client's records of them) is left as it is. False,
// with a message, for a device of the other version or records not made
// here.
bool SetBackBufferSurfacesGLES2(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);
bool SetBackBufferSurfacesGLES30(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);
bool SetAndBindBackBufferSurfacesGLES2(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);
bool SetAndBindBackBufferSurfacesGLES30(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);
