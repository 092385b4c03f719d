/*
 * Keeps engine surface records for the GL objects of a display and turns a colour and depth pair
 * of them into the back buffer of an OpenGL ES device. A record is made first, then a render
 * target call writes the framebuffer name into both halves of the pair, and only after that should
 * the pair become the back buffer, because the name is copied out at that moment. The ES 2.0 and
 * ES 3.0 entry points share the same helpers and differ in the depth formats they pick and the
 * device class they accept. Refusals are logged and come back as null or false.
 */
#include "Runtime/GfxDevice/GLES/ShellSurfacesGLES.h"
#include <algorithm>
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"

namespace
{
// Makes a record, or rewrites an existing one at the same address so that pointers to it stay
// valid. A null `existing` allocates; a surface of another class is refused before anything is
// changed.
ShellRenderSurfaceGLES* MakeRecord(RenderSurfaceBase* existing, bool color, GLuint texture, GLuint renderbuffer, int width,
                                   int height, int samples, GLenum internalFormat, bool shellOwned)
{
    auto* record = dynamic_cast<ShellRenderSurfaceGLES*>(existing);
    if (existing != nullptr && record == nullptr)
    {
        ErrorString("A display surface can only be made again over a display surface");
        return nullptr;
    }
    if (record == nullptr)
        record = TEVLO_NEW(ShellRenderSurfaceGLES, kMemGfxDevice)();
    *record = ShellRenderSurfaceGLES();
    // The assignment above put every field back to its default, framebuffer included, so a remade
    // surface has to be attached to its render target again before it is used as a back buffer.
    record->colorSurface = color;
    record->texture = texture;
    record->renderbuffer = renderbuffer;
    // Sizes below zero become 0 and sample counts below one become 1, so a caller's 0 samples is
    // stored as 1.
    record->width = std::max(width, 0);
    record->height = std::max(height, 0);
    record->samples = std::max(samples, 1);
    record->internalFormat = internalFormat;
    // Any colour format but RGB565 is recorded as ARGB32; a depth record has no colour format and
    // stores 0.
    record->format = color ? (internalFormat == GL_RGB565 ? kRTFormatRGB565 : kRTFormatARGB32) : 0;
    // Colour and 16-bit depth give 1, while both 24-bit depth formats, packed with stencil or not,
    // give 2.
    record->depth = color ? 1 : internalFormat == GL_DEPTH_COMPONENT16 ? 1 : 2;
    record->shellOwned = shellOwned;
    return record;
}

GLenum ColorFormat(bool color32) { return color32 ? GLenum(GL_RGBA8_OES) : GLenum(GL_RGB565); }

// Null and surfaces of other classes fail the cast and are left alone, so callers need no check of
// their own.
void DestroyRecord(RenderSurfaceBase* surface)
{
    auto* record = dynamic_cast<ShellRenderSurfaceGLES*>(surface);
    if (record == nullptr)
        return;
    // GL names are deleted only for records that own them, and a name of 0 means the record has no
    // such object. The record itself is freed in either case.
    if (!record->shellOwned)
    {
        if (record->texture != 0)
            gGL.DeleteTextures(1, &record->texture);
        if (record->renderbuffer != 0)
            gGL.DeleteRenderbuffers(1, &record->renderbuffer);
    }
    TEVLO_DELETE(record, kMemGfxDevice);
}

// Stores the framebuffer name in both records without any GL call. A null half, or one of another
// class, is skipped.
void AttachPair(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer)
{
    for (RenderSurfaceBase* surface : {color, depth})
        if (auto* record = dynamic_cast<ShellRenderSurfaceGLES*>(surface))
            record->framebuffer = framebuffer;
}

bool IsBackBufferAlready(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // A null colour never counts as a match, even on a device whose own colour surface is null, so
    // such a pair goes on to the checks that refuse it.
    return color != nullptr && color == device.GetBackBufferColorSurface() && depth == device.GetBackBufferDepthSurface();
}

// The description the device's back buffer takes from a pair made here.
bool Describe(RenderSurfaceBase* color, RenderSurfaceBase* depth, BackBufferGLES& buffers)
{
    // The casts also turn null into null, so one test covers a missing half, a foreign surface and
    // a pair passed in the wrong order.
    auto* c = dynamic_cast<ShellRenderSurfaceGLES*>(color);
    auto* d = dynamic_cast<ShellRenderSurfaceGLES*>(depth);
    if (c == nullptr || d == nullptr || !c->colorSurface || d->colorSurface)
    {
        ErrorString("The back buffer takes a colour and a depth surface of the shell's display");
        return false;
    }
    // Framebuffer, size and sample count are taken from the colour record; the depth record adds
    // just its renderbuffer and format.
    buffers.framebuffer = c->framebuffer;
    buffers.colorRenderbuffer = c->renderbuffer;
    buffers.depthRenderbuffer = d->renderbuffer;
    buffers.width = c->width;
    buffers.height = c->height;
    buffers.colorFormat = c->internalFormat;
    buffers.depthFormat = d->internalFormat;
    buffers.samples = c->samples;
    return true;
}

template<class Device>
bool SetBackBufferSurfaces(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth, bool bind, const char* version)
{
    // This must come before the cast below: a client that stands in front of the real device would
    // fail the cast, though its pair needs no work. Nothing is bound on this path, whatever `bind`
    // says.
    if (IsBackBufferAlready(device, color, depth))
        return true;
    // By the object's class, not its renderer: a client reports the
    // renderer of the device behind it, and is not where the device draws.
    auto* gles = dynamic_cast<Device*>(&device);
    if (gles == nullptr)
    {
        ErrorString(FormatString("The display's surfaces need the OpenGL ES %s device to be its back buffer", version));
        return false;
    }
    BackBufferGLES buffers;
    // Describe has already logged the reason, and the device's back buffer is still untouched
    // here.
    if (!Describe(color, depth, buffers))
        return false;
    gles->SetBackBuffer(buffers, bind);
    return true;
}
} // namespace

RenderSurfaceBase* CreateRenderColorSurfaceGLES2(RenderSurfaceBase* existing, GLuint texture, GLuint renderbuffer, int width,
                                                 int height, bool color32, int samples, bool shellOwned)
{
    return MakeRecord(existing, true, texture, renderbuffer, width, height, samples, ColorFormat(color32), shellOwned);
}

RenderSurfaceBase* CreateRenderColorSurfaceGLES30(RenderSurfaceBase* existing, GLuint texture, GLuint renderbuffer, int width,
                                                  int height, bool color32, int samples, bool shellOwned)
{
    // The same enums name the same formats on ES 3.0.
    return MakeRecord(existing, true, texture, renderbuffer, width, height, samples, ColorFormat(color32), shellOwned);
}

RenderSurfaceBase* CreateRenderDepthSurfaceGLES2(RenderSurfaceBase* existing, GLuint texture, GLuint renderbuffer, int width,
                                                 int height, bool depth24, int samples, bool shellOwned)
{
    // Packed depth and stencil depends on a capability of the ES 2.0 context, so
    // gSupportsPackedDepthStencil must be filled in before this runs; without it, 24 bits come
    // without stencil.
    const GLenum format = !depth24 ? GLenum(GL_DEPTH_COMPONENT16)
                          : gSupportsPackedDepthStencil ? GLenum(GL_DEPTH24_STENCIL8_OES)
                                                        : GLenum(GL_DEPTH_COMPONENT24_OES);
    return MakeRecord(existing, false, texture, renderbuffer, width, height, samples, format, shellOwned);
}

RenderSurfaceBase* CreateRenderDepthSurfaceGLES30(RenderSurfaceBase* existing, GLuint texture, GLuint renderbuffer, int width,
                                                  int height, bool depth24, int samples, bool shellOwned)
{
    // ES 3.0 has the packed format in its core, so no capability is asked.
    const GLenum format = depth24 ? GLenum(GL_DEPTH24_STENCIL8) : GLenum(GL_DEPTH_COMPONENT16);
    return MakeRecord(existing, false, texture, renderbuffer, width, height, samples, format, shellOwned);
}

// The record knows its kind and its ownership, so all four destroy functions can share one path.
void DestroyRenderColorSurfaceGLES2(RenderSurfaceBase* surface) { DestroyRecord(surface); }
void DestroyRenderColorSurfaceGLES30(RenderSurfaceBase* surface) { DestroyRecord(surface); }
void DestroyRenderDepthSurfaceGLES2(RenderSurfaceBase* surface) { DestroyRecord(surface); }
void DestroyRenderDepthSurfaceGLES30(RenderSurfaceBase* surface) { DestroyRecord(surface); }

void CreateRenderTargetGLES2(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer)
{
    AttachPair(color, depth, framebuffer);
}

void CreateRenderTargetGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer)
{
    AttachPair(color, depth, framebuffer);
}

bool SetBackBufferSurfacesGLES2(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    return SetBackBufferSurfaces<GfxDeviceGLES20>(device, color, depth, false, "2.0");
}

bool SetBackBufferSurfacesGLES30(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    return SetBackBufferSurfaces<GfxDeviceGLES30>(device, color, depth, false, "3.0");
}

bool SetAndBindBackBufferSurfacesGLES2(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    return SetBackBufferSurfaces<GfxDeviceGLES20>(device, color, depth, true, "2.0");
}

bool SetAndBindBackBufferSurfacesGLES30(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    return SetBackBufferSurfaces<GfxDeviceGLES30>(device, color, depth, true, "3.0");
}
