/*
 * Creates, resolves and destroys Metal render surfaces, sets up the records for the app shell's
 * surfaces, and copies rendered pixels to memory or into another texture. A surface record has a
 * main texture and a second one, which holds the resolved image of a multisampled colour surface
 * or the stencil of a depth surface. ReadPixels commits the current command buffer and waits for
 * it, so its callers must supply a new one before drawing goes on. The current target and pass
 * state in the shared Metal context tie these steps together.
 */
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

GfxDeviceMetal* GetMetalDeviceInstance();

namespace
{
int MipCount(int w, int h) { return CalculateMipMapCount3(w, h, 1); }
}

// Returns a heap record that the caller gives back through DestroyRenderSurface. A placeholder
// gets the record but no texture and no entry in the texture map.
RenderSurfaceHandle GfxDeviceMetal::CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
    int32_t depth, TextureDimension dim, int32_t format, UInt32 createFlags)
{
    RenderSurfaceMetal* s = TEVLO_NEW(RenderSurfaceMetal, kMemGfxDevice)();
    s->textureID = textureID;
    s->width = width;
    s->height = height;
    // A request for 0 samples becomes 1 and a request for 8 becomes 4. The texture type below is
    // chosen from this clamped value, not from the argument.
    s->samples = std::clamp(samples, 1, 4);
    s->depth = depth;
    s->format = format;
    s->dim = dim;
    s->flags = s->createFlags = createFlags;
    s->isColor = 1;
    s->colorSurface = true;
    if (createFlags & kMetalSurfacePlaceholder)
    {
        s->samples = 1;
        return s;
    }
    MTLTextureDescriptor d;
    d.textureType = dim == kTexDimCUBE ? MTLTextureTypeCube : s->samples == 1 ? MTLTextureType2D : MTLTextureType2DMultisample;
    // The descriptor gets at least one pixel per side, since Metal refuses an empty texture; the
    // record keeps the size that was asked for.
    d.width = uint64_t(std::max(width, 1));
    d.height = uint64_t(std::max(height, 1));
    d.pixelFormat = GetMetalRenderTextureFormat(format, (createFlags & kMetalSurfaceSRGB) != 0);
    d.mipmapLevelCount = (createFlags & kMetalSurfaceMipMaps) ? uint64_t(MipCount(width, height)) : 1;
    d.sampleCount = uint64_t(s->samples);
    s->texture = GetMTLDevice().newTextureWithDescriptor(d);
    // ID 0 means the surface is not reachable as a texture, and a failed allocation is not
    // registered either.
    if (textureID != 0 && s->texture)
        MetalSetTextureForID(textureID, s->texture, false);
    if (s->samples >= 2)
    {
        // A multisampled texture can't be read like a plain one, so a single-sample twin of the
        // same size and format receives the resolved image. ReadPixels, GrabIntoRenderTexture and
        // ResolveColorSurface take their pixels from it.
        MTLTextureDescriptor resolve = d.copyWithZone();
        resolve.sampleCount = 1;
        resolve.textureType = MTLTextureType2D;
        s->secondTexture = GetMTLDevice().newTextureWithDescriptor(resolve);
    }
    return s;
}

// Here the record's depth field holds the depth format. Format 0 yields a record without textures,
// any other gives a 32-bit float depth texture, and format 2 adds a stencil.
RenderSurfaceHandle GfxDeviceMetal::CreateRenderDepthSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
    TextureDimension dim, int32_t depthFormat, UInt32 createFlags)
{
    RenderSurfaceMetal* s = TEVLO_NEW(RenderSurfaceMetal, kMemGfxDevice)();
    s->textureID = textureID;
    s->width = width;
    s->height = height;
    s->samples = std::clamp(samples, 1, 4);
    s->depth = depthFormat;
    s->dim = dim;
    s->flags = s->createFlags = createFlags;
    s->isColor = 0;
    s->colorSurface = false;
    if ((createFlags & kMetalSurfacePlaceholder) || depthFormat == 0)
        return s;
    MTLTextureDescriptor d;
    d.textureType = dim == kTexDimCUBE ? MTLTextureTypeCube : s->samples == 1 ? MTLTextureType2D : MTLTextureType2DMultisample;
    d.width = uint64_t(std::max(width, 1));
    d.height = uint64_t(std::max(height, 1));
    d.pixelFormat = MTLPixelFormatDepth32Float;
    d.sampleCount = uint64_t(s->samples);
    s->texture = GetMTLDevice().newTextureWithDescriptor(d);
    if (textureID != 0 && s->texture)
        MetalSetTextureForID(textureID, s->texture, false);
    if (depthFormat == 2)
    {
        // Depth and stencil are two separate textures. The copied descriptor keeps size, type and
        // sample count equal, which attachments of one pass need.
        MTLTextureDescriptor stencil = d.copyWithZone();
        stencil.pixelFormat = MTLPixelFormatStencil8;
        s->secondTexture = GetMTLDevice().newTextureWithDescriptor(stencil);
    }
    return s;
}

// Null and shell-owned surfaces are left alone, and in the shell-owned case the caller's handle
// keeps its value. Otherwise the handle is null afterwards.
void GfxDeviceMetal::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    RenderSurfaceMetal* s = static_cast<RenderSurfaceMetal*>(rs);
    if (s == nullptr || s->shellOwned)
        return;
    // A target that names the surface forgets it rather than keep a
    // dangling pointer.
    MetalContext& c = GetMetalContext();
    // The open encoder still draws into this surface, so it ends before the target forgets the
    // record and the textures are released.
    if (c.target.colors[0] == s || c.target.depth == s)
        EndCurrentRenderEncoder();
    for (RenderSurfaceMetal*& color : c.target.colors)
        if (color == s)
            color = nullptr;
    if (c.target.depth == s)
        c.target.depth = nullptr;
    // The texture map holds its own reference under the ID; it goes first, then the record's
    // references below.
    if (s->textureID != 0)
        DeleteTexture(s->textureID);
    s->texture.reset();
    s->secondTexture.reset();
    TEVLO_DELETE(s, kMemGfxDevice);
    rs = nullptr;
}

// Nothing is copied: the destination drops its own texture and shares the source's resolved one,
// also under its texture ID. A source without a second texture leaves the destination unchanged.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    RenderSurfaceMetal* src = static_cast<RenderSurfaceMetal*>(srcHandle);
    RenderSurfaceMetal* dst = static_cast<RenderSurfaceMetal*>(dstHandle);
    if (src == nullptr || dst == nullptr || !src->secondTexture)
        return;
    dst->texture = src->secondTexture;
    if (dst->textureID != 0)
        MetalSetTextureForID(dst->textureID, dst->texture, false);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& rs)
{
    // This only marks the record; no GPU work happens here. ReadPixels and GrabIntoRenderTexture
    // set the hint back to 0 on the current target.
    if (rs != nullptr)
        static_cast<RenderSurfaceMetal*>(rs)->loadHint = kMetalLoadHintDontCare;
}

// ---- Shell surfaces

RenderSurfaceMetal* MetalInitRenderSurface(RenderSurfaceMetal* record, bool isColor, TextureID textureID, UInt32 flags,
    const MetalSurfaceSize& size)
{
    // A null record asks for a new one on the heap; otherwise the caller's record is reset in
    // place and returned.
    if (record == nullptr)
        record = TEVLO_NEW(RenderSurfaceMetal, kMemGfxDevice)();
    // The textures are moved out and back so that the reset clears all other fields but keeps
    // them. A caller that wants different textures assigns them after this call.
    MTLRef<MTLTexture> texture = std::move(record->texture), second = std::move(record->secondTexture);
    *record = RenderSurfaceMetal();
    record->texture = std::move(texture);
    record->secondTexture = std::move(second);
    record->isColor = isColor ? 1 : 0;
    record->colorSurface = isColor;
    record->textureID = textureID;
    record->flags = record->createFlags = flags;
    record->width = size.width;
    record->height = size.height;
    record->samples = std::clamp(size.samples, 1, 4);
    record->shellOwned = size.shellOwned ? 1 : 0;
    return record;
}

RenderSurfaceMetal* MetalCreatePlaceholderSurface(bool isColor, const MetalSurfaceSize& size)
{
    // Works on a copy with one sample, so the caller's size stays as it was. The record has no
    // textures and texture ID 0.
    MetalSurfaceSize one = size;
    one.samples = 1;
    return MetalInitRenderSurface(nullptr, isColor, 0, kMetalSurfacePlaceholder, one);
}

TextureID MetalRegisterSurfaceTexture(RenderSurfaceMetal* record, const MTLRef<MTLTexture>& texture)
{
    // With a record, its own ID is used, and 0 means nothing is registered. Without one, a new ID
    // is created, provided there is a texture and a device. The result is 0 when no ID was
    // available.
    TextureID id = record != nullptr ? record->textureID : 0;
    if (record == nullptr && texture && GetMetalDeviceInstance() != nullptr)
        id = GetMetalDeviceInstance()->CreateTextureID();
    if (id != 0)
        MetalSetTextureForID(id, texture, false);
    return id;
}

// Frees just the record. Unlike DestroyRenderSurface it neither clears the current target nor
// deletes the texture ID, so the caller must have dealt with both.
void DestroyRenderSurfaceMetal(RenderSurfaceMetal* record)
{
    if (record != nullptr)
        TEVLO_DELETE(record, kMemGfxDevice);
}

// ---- Read-backs

bool GfxDeviceMetal::ReadPixels(Image& out, RenderSurfaceMetal* surface, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The hints are reset before the encoder ends, so that a pending discard does not apply to
    // contents that are about to be read and then drawn on.
    MetalContext& c = GetMetalContext();
    for (RenderSurfaceMetal* s : {c.target.colors[0], c.target.depth})
        if (s != nullptr)
            s->loadHint = s->storeHint = 0;
    if (c.passState == kMetalPassOpen)
    {
        // The encoder ends but the target stays: the frame continues in it.
        RenderSurfaceMetal* color = c.target.colors[0];
        RenderSurfaceMetal* depth = c.target.depth;
        EndCurrentRenderEncoder();
        c.target.colors[0] = color;
        c.target.depth = depth;
        c.passState = kMetalPassPending;
    }
    // The CPU may read the texture once the GPU has finished, hence the commit and the wait. This
    // happens before the surface is checked, so even a call that returns false can leave the
    // context without a command buffer.
    if (c.commandBuffer)
    {
        c.commandBuffer->commit();
        c.commandBuffer->waitUntilCompleted();
        c.commandBuffer.reset();
    }
    if (surface == nullptr)
        return false;
    // Only a colour surface's second texture holds the same picture; for a depth surface it is the
    // stencil.
    const MTLRef<MTLTexture>& source = surface->secondTexture && surface->isColor ? surface->secondTexture : surface->texture;
    if (!source || width <= 0 || height <= 0)
        return false;
    // Formats without a match are reported as BGRA32, so the row sizes are compared to catch a
    // wrong width. An RGBA32Float texture 100 pixels wide has rows of 1600 bytes against 400 and
    // is refused.
    const int32_t format = GetTextureFormatForMetalReadback(source->pixelFormat());
    if (uint64_t(GetBytesFromTextureFormat(format)) * source->width() != MTLLevelRowBytes(source->pixelFormat(), int(source->width())))
    {
        ErrorString("Metal: cannot read back pixels of this surface's format");
        return false;
    }
    // The rectangle is clipped to the surface; the engine's y axis points up.
    const int64_t tw = int64_t(source->width()), th = int64_t(source->height());
    // The sums are made in 64 bits, so a large x plus width can't overflow before it is clipped.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, tw), y1 = std::min<int64_t>(int64_t(y) + height, th);
    if (x1 <= x0 || y1 <= y0)
        return false;
    if (!out.SetImage(int(x1 - x0), int(y1 - y0), format, true) || !out.HasPixels())
        return false;
    // Metal counts rows from the top. With a height of 100, y 10 and height 20, y1 is 30 and the
    // region starts at row 70. The image therefore comes out top row first.
    source->getBytes(out.GetImageData(), uint64_t(out.GetRowBytes()),
        MTLRegionMake2D(uint64_t(x0), uint64_t(th - y1), uint64_t(x1 - x0), uint64_t(y1 - y0)), 0);
    return true;
}

// Gives the frame a new command buffer in place of the one ReadPixels committed. The next draw
// opens a new encoder, which starts without bindings, so cached state is dropped too.
void GfxDeviceMetal::AfterReadback()
{
    MetalContext& c = GetMetalContext();
    if (c.commandQueue)
        c.commandBuffer = c.commandQueue->commandBuffer();
    c.passState = kMetalPassPending;
    InvalidateState();
}

bool GfxDeviceMetal::CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, UInt8* rgba32)
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    Image pixels;
    // ReadPixels clips at 0, so its image starts at this corner, not at the requested one. With
    // left at -10, x0 is 0 and the pixels land in column 10 of the output.
    const int32_t x0 = std::max(left, 0), y0 = std::max(bottom, 0);
    const bool ok = ReadPixels(pixels, &GetMetalContext().backBufferColor, left, bottom, width, height);
    if (ok)
    {
        // The flip turns the top-first rows into bottom-first ones for the caller. The buffer is
        // cleared first because the clipped image may not cover it.
        pixels.FlipImageY();
        std::memset(rgba32, 0, size_t(width) * size_t(height) * 4);
        ImageRef destination(width, height, width * 4, kTexFormatRGBA32, rgba32);
        destination.BlitImageAt(x0 - left, y0 - bottom, pixels);
    }
    AfterReadback();
    return ok;
}

bool GfxDeviceMetal::ReadbackImage(ImageRef& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX, int32_t destY)
{
    Image pixels;
    const int32_t x0 = std::max(left, 0), y0 = std::max(bottom, 0);
    const bool ok = ReadPixels(pixels, GetMetalContext().target.colors[0], left, bottom, width, height);
    if (ok)
    {
        pixels.FlipImageY();
        // Clipped to the image: nothing is written outside it.
        image.BlitImageAt(destX + (x0 - left), destY + (y0 - bottom), pixels);
    }
    // Runs after a failed read as well, since ReadPixels may have committed the command buffer
    // before it failed.
    AfterReadback();
    return ok;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle, int32_t x, int32_t y, int32_t width, int32_t height)
{
    MetalContext& c = GetMetalContext();
    RenderSurfaceMetal* current = c.target.colors[0];
    RenderSurfaceMetal* destination = static_cast<RenderSurfaceMetal*>(rs);
    // Works only while a pass is open; otherwise the call returns without touching any state.
    if (c.passState != kMetalPassOpen || current == nullptr || destination == nullptr || !destination->texture)
        return;
    const MTLRef<MTLTexture>& source = current->secondTexture ? current->secondTexture : current->texture;
    const MTLRef<MTLTexture>& target = destination->texture;
    if (!source)
        return;
    // Both paths copy the rectangle with the engine's y axis (up) and keep
    // the texture's row order, so they give the same bytes.
    const int64_t sw = int64_t(source->width()), sh = int64_t(source->height());
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(int64_t(x) + width, sw), y1 = std::min<int64_t>(int64_t(y) + height, sh);
    // The copy goes to the destination's origin, so the rectangle is also cut to the destination's
    // size. Grabbing 200 pixels into a texture 128 wide copies 128.
    x1 = std::min<int64_t>(x1, x0 + int64_t(target->width()));
    y1 = std::min<int64_t>(y1, y0 + int64_t(target->height()));
    if (x1 > x0 && y1 > y0)
    {
        const uint64_t w = uint64_t(x1 - x0), h = uint64_t(y1 - y0);
        if (source->pixelFormat() == target->pixelFormat())
        {
            // Equal formats allow a GPU copy inside the current command buffer. The render encoder
            // has to end first, as Metal allows one open encoder per command buffer, and the saved
            // target is put back so that drawing can resume in it.
            for (RenderSurfaceMetal* s : {c.target.colors[0], c.target.depth})
                if (s != nullptr)
                    s->loadHint = s->storeHint = 0;
            RenderSurfaceMetal* color = c.target.colors[0];
            RenderSurfaceMetal* depth = c.target.depth;
            EndCurrentRenderEncoder();
            c.target.colors[0] = color;
            c.target.depth = depth;
            if (c.commandBuffer)
                if (MTLRef<MTLBlitCommandEncoder> blit = c.commandBuffer->blitCommandEncoder())
                {
                    blit->copyFromTexture(source, 0, 0, MTLOrigin{uint64_t(x0), uint64_t(sh - y1), 0}, MTLSize{w, h, 1}, target, 0, 0,
                        MTLOrigin{0, 0, 0});
                    blit->endEncoding();
                }
        }
        else
        {
            // The destination's own format: converting to any other would
            // write rows of the wrong size into it.
            const int32_t format = GetTextureFormatForMetalReadback(target->pixelFormat());
            Image pixels;
            if (uint64_t(GetBytesFromTextureFormat(format)) * target->width() != MTLLevelRowBytes(target->pixelFormat(), int(target->width())))
                ErrorString("Metal: cannot grab into a render texture of this format");
            else if (ReadPixels(pixels, current, int32_t(x0), int32_t(y0), int32_t(w), int32_t(h)))
            {
                // ReadPixels may deliver another format than the target's, so the pixels are
                // converted before upload. The image is not flipped here, which keeps the row
                // order of the GPU path.
                Image converted(pixels.GetWidth(), pixels.GetHeight(), format);
                converted.BlitFrom(pixels);
                target->replaceRegion(MTLRegionMake2D(0, 0, uint64_t(converted.GetWidth()), uint64_t(converted.GetHeight())), 0, 0,
                    converted.GetImageData(), uint64_t(converted.GetRowBytes()), uint64_t(converted.GetRowBytes()) * uint64_t(converted.GetHeight()));
            }
            // ReadPixels used up the command buffer, and the rest of the frame needs one.
            if (c.commandQueue && !c.commandBuffer)
                c.commandBuffer = c.commandQueue->commandBuffer();
        }
    }
    c.passState = kMetalPassPending;
    InvalidateState();
}
