#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/Metal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
MTLTexture* TextureOf(GfxDeviceMetal* device, TextureID id) { return static_cast<MTLTexture*>(device->GetNativeTexturePointer(id)); }

std::vector<UInt8> Read(MTLTexture& t, uint64_t level = 0)
{
    std::vector<UInt8> bytes(t.levelRowBytes(level) * t.levelHeight(level));
    t.getBytes(bytes.data(), t.levelRowBytes(level), MTLRegionMake2D(0, 0, t.levelWidth(level), t.levelHeight(level)), level);
    return bytes;
}

TEST(MetalTextureRecordPool, BlocksHold255RecordsAndFreedSlotsAreReused)
{
    MetalTextureRecordPool pool;
    std::vector<MetalTextureRecord*> records;
    for (int i = 0; i < 255; ++i)
        records.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetBlockCount(), 1);
    pool.Free(records[17]);
    EXPECT_EQ(pool.Allocate(), records[17]);
    MetalTextureRecord* extra = pool.Allocate();
    EXPECT_EQ(pool.GetBlockCount(), 2);
    pool.Free(extra);
    EXPECT_EQ(pool.Allocate(), extra);
}

TEST_F(MetalDeviceTest, UploadsReadBackByteForByte)
{
    // RGB24 data becomes an RGBA8 texture with converted rows.
    const TextureID id = device->CreateTextureID();
    const UInt8 rgb[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    device->UploadTexture2D(id, kTexDim2D, rgb, sizeof(rgb), 2, 2, kTexFormatRGB24, 1, 0, 0, 0, 0);
    MTLTexture* t = TextureOf(device, id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelFormat(), MTLPixelFormatRGBA8Unorm);
    EXPECT_EQ(Read(*t), (std::vector<UInt8>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));

    // A second upload of another size gets a new texture.
    std::vector<UInt8> big(4 * 4 * 4 + 2 * 2 * 4 + 4, 7);
    device->UploadTexture2D(id, kTexDim2D, big.data(), int32_t(big.size()), 4, 4, kTexFormatRGBA32, 3, 0, 0, 0, 0);
    MTLTexture* again = TextureOf(device, id);
    EXPECT_EQ(again->width(), 4u);
    EXPECT_EQ(again->mipmapLevelCount(), 3u);
    EXPECT_EQ(Read(*again, 2), (std::vector<UInt8>{7, 7, 7, 7}));

    // Levels that the data does not hold are not uploaded.
    device->UploadTexture2D(id, kTexDim2D, big.data(), 4 * 4 * 4 + 8, 4, 4, kTexFormatRGBA32, 3, 0, 0, 0, 0);
    EXPECT_EQ(TextureOf(device, id)->mipmapLevelCount(), 1u);

    // Sub-images are clipped to the level.
    const UInt8 patch[2 * 2 * 4] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    device->UploadTextureSubData2D(id, patch, sizeof(patch), 0, 3, 3, 2, 2, kTexFormatRGBA32, 0);
    const std::vector<UInt8> after = Read(*TextureOf(device, id));
    EXPECT_EQ(after[(3 * 4 + 3) * 4], 9);
    EXPECT_EQ(after[(3 * 4 + 2) * 4], 7);
    device->DeleteTexture(id);
    EXPECT_EQ(device->GetNativeTexturePointer(id), nullptr);
}

// A native texture is a reference to a Metal texture: registered under an
// id, the id draws the texture it refers to (a later one replaces it), the
// id keeps the texture after the reference's holder lets go, and a null one
// leaves the id with no texture.
TEST_F(MetalDeviceTest, ANativeTextureBindsTheTextureItRefersTo)
{
    const TextureID id = device->CreateTextureID();
    MTLRef<MTLTexture> first = device->GetMTLDevice().newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 4, 4, false));
    MTLRef<MTLTexture> second = device->GetMTLDevice().newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 2, 2, false));
    device->RegisterNativeTexture(id, &first);
    EXPECT_EQ(TextureOf(device, id), first.get());
    device->RegisterNativeTexture(id, &second);
    EXPECT_EQ(TextureOf(device, id), second.get());
    MTLTexture* kept = second.get();
    second.reset();
    EXPECT_EQ(TextureOf(device, id), kept);
    EXPECT_EQ(TextureOf(device, id)->width(), 2u);
    device->RegisterNativeTexture(id, nullptr);
    EXPECT_EQ(TextureOf(device, id), nullptr);
    device->DeleteTexture(id);
}

TEST_F(MetalDeviceTest, SkippedLevelsAndTheSizeLimit)
{
    struct Case
    {
        int size, levels, skip;
        uint64_t top;
    };
    const Case cases[] = {{2048, 12, 3, 256}, {2048, 12, 9, 8}, {64, 7, 0, 64}};
    for (const Case& c : cases)
    {
        const TextureID id = device->CreateTextureID();
        const uint64_t bytes = CalculateMipLevelsSize(c.size, c.size, kTexFormatAlpha8, c.levels);
        std::vector<UInt8> data(bytes, 3);
        device->UploadTexture2D(id, kTexDim2D, data.data(), int32_t(bytes), c.size, c.size, kTexFormatAlpha8, c.levels, 0, c.skip, 0, 0);
        ASSERT_NE(TextureOf(device, id), nullptr);
        EXPECT_EQ(TextureOf(device, id)->width(), c.top) << c.size << " skip " << c.skip;
        device->DeleteTexture(id);
    }
    // A texture that cannot shrink below the limit becomes the 1 x 1 fallback.
    const TextureID id = device->CreateTextureID();
    UInt8 tiny[16] = {};
    device->UploadTexture2D(id, kTexDim2D, tiny, sizeof(tiny), 8192, 8192, kTexFormatAlpha8, 1, 0, 0, 0, 0);
    ASSERT_NE(TextureOf(device, id), nullptr);
    EXPECT_EQ(TextureOf(device, id)->width(), 1u);
    EXPECT_EQ(Read(*TextureOf(device, id)), (std::vector<UInt8>{0x80, 0x80, 0xFF, 0xFF})); // FF 80 80 FF as A, R, G, B
    device->DeleteTexture(id);
}

TEST_F(MetalDeviceTest, CubeAnd3DUploadsFillEverySlice)
{
    const TextureID cube = device->CreateTextureID();
    std::vector<UInt8> faces(6 * 4 * 4 * 4);
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = UInt8(i / 64);
    device->UploadTextureCube(cube, faces.data(), int32_t(faces.size()), 64, 4, kTexFormatRGBA32, 1, 0, 0);
    MTLTexture* c = TextureOf(device, cube);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->textureType(), MTLTextureTypeCube);
    EXPECT_EQ(c->storage(0, 5)[0], 5);

    const TextureID volume = device->CreateTextureID();
    std::vector<UInt8> slices(2 * 2 * 3 * 4);
    for (size_t i = 0; i < slices.size(); ++i)
        slices[i] = UInt8(i / 16);
    device->UploadTexture3D(volume, slices.data(), int32_t(slices.size()), 2, 2, 3, kTexFormatRGBA32, 1, 0);
    MTLTexture* v = TextureOf(device, volume);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->depth(), 3u);
    EXPECT_EQ(v->storage(0, 0)[32], 2);
    // Face data smaller than six faces is refused, not read past.
    const TextureID short6 = device->CreateTextureID();
    device->UploadTextureCube(short6, faces.data(), 100, 64, 4, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_EQ(device->GetNativeTexturePointer(short6), nullptr);
    device->DeleteTexture(cube);
    device->DeleteTexture(volume);
}

TEST_F(MetalDeviceTest, SamplersAreSharedAndUnitsAreChecked)
{
    const UInt8 pixels[16] = {};
    const TextureID a = device->CreateTextureID(), b = device->CreateTextureID();
    for (TextureID id : {a, b})
    {
        device->UploadTexture2D(id, kTexDim2D, pixels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        device->SetTextureParams(id, kTexDim2D, kTexFilterBilinear, kTexWrapRepeat, 0, false, 0);
    }
    const float clear[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearAll, clear, 1, 0);
    ClearLog();
    device->SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0);
    device->SetTexture(kShaderFragment, 1, 1, b, kTexDim2D, 0);
    device->SetTexture(kShaderFragment, 1, 1, b, kTexDim2D, 0); // cached
    const std::vector<MTLCommand> samplers = Commands(kMTLCmdSetFragmentSamplerState);
    ASSERT_EQ(samplers.size(), 2u);
    EXPECT_EQ(samplers[0].object, samplers[1].object);
    device->SetTexture(kShaderFragment, 40, 0, a, kTexDim2D, 0);
    EXPECT_TRUE(log.Contains("texture unit out of range"));
    EXPECT_EQ(Count(kMTLCmdSetFragmentTexture), 2u);
    device->SetTextureName(a, "Hero");
    EXPECT_EQ(TextureOf(device, a)->label(), "Hero");
    device->DeleteTexture(a);
    device->DeleteTexture(b);
}

TEST_F(MetalDeviceTest, SurfacesGetTheirTexturesAndStencil)
{
    RenderSurfaceHandle d2 = device->CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 2, 0);
    RenderSurfaceHandle d1 = device->CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 1, 0);
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(d2)->texture->pixelFormat(), MTLPixelFormatDepth32Float);
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(d2)->secondTexture->pixelFormat(), MTLPixelFormatStencil8);
    EXPECT_FALSE(static_cast<RenderSurfaceMetal*>(d1)->secondTexture);
    RenderSurfaceHandle placeholder = device->CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, kMetalSurfacePlaceholder);
    EXPECT_FALSE(static_cast<RenderSurfaceMetal*>(placeholder)->texture);
    // Destroying the active target leaves no dangling target.
    RenderSurfaceHandle color = device->CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 7, kMetalSurfaceMipMaps | kMetalSurfaceAutoMips);
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(color)->texture->mipmapLevelCount(), 4u);
    device->SetRenderTargets(1, &color, d2, 0, 0);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1, 0);
    ClearLog();
    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    device->SetRenderTargets(1, &back, device->GetBackBufferDepthSurface(), 0, 0);
    EXPECT_EQ(Count(kMTLCmdGenerateMipmaps), 1u); // auto mips after the pass
    device->SetRenderTargets(1, &color, d2, 0, 0);
    device->DestroyRenderSurface(color);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), nullptr);
    for (RenderSurfaceHandle* s : {&d1, &d2, &placeholder})
        device->DestroyRenderSurface(*s);
    // Shell-owned surfaces are left alone.
    RenderSurfaceHandle shellOwned = device->GetBackBufferColorSurface();
    device->DestroyRenderSurface(shellOwned);
    EXPECT_EQ(shellOwned, device->GetBackBufferColorSurface());
}

// The drawable with row r holding the value r in every byte.
void FillRows(MTLTexture& t)
{
    std::vector<UInt8> bytes(t.width() * t.height() * 4);
    for (uint64_t r = 0; r < t.height(); ++r)
        for (uint64_t x = 0; x < t.width(); ++x)
        {
            UInt8* p = &bytes[(r * t.width() + x) * 4];
            p[0] = UInt8(r), p[1] = UInt8(x), p[2] = 200, p[3] = 255; // B, G, R, A
        }
    t.replaceRegion(MTLRegionMake2D(0, 0, t.width(), t.height()), 0, bytes.data(), t.width() * 4);
}

TEST_F(MetalDeviceTest, ScreenshotsReadTheBottomRowsFlipped)
{
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1, 0);
    FillRows(*shell.GetDrawableTexture());
    UInt8 out[2 * 2 * 4];
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 2, 2, out));
    // Bottom row first: texture row 99, then 98; converted to RGBA.
    EXPECT_EQ(std::vector<UInt8>(out, out + 8), (std::vector<UInt8>{200, 0, 99, 255, 200, 1, 99, 255}));
    EXPECT_EQ(out[8 + 2], 98);
    EXPECT_GE(Count(kMTLCmdCommit), 1u);

    // A rectangle partly outside the surface is clipped; the rest is zero.
    UInt8 clipped[4 * 4 * 4];
    std::memset(clipped, 0xAB, sizeof(clipped));
    ASSERT_TRUE(device->CaptureScreenshot(98, -2, 4, 4, clipped));
    EXPECT_EQ(clipped[0], 0);                    // (98, -2) lies outside
    EXPECT_EQ(clipped[(2 * 4 + 0) * 4 + 2], 99); // (98, 0): the bottom row
    EXPECT_EQ(clipped[(2 * 4 + 2) * 4], 0);      // (100, 0) lies outside
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, 0, 2, out));

    // Read-backs into an image stop at its edges.
    Image image(3, 3, kTexFormatRGBA32);
    std::memset(image.GetImageData(), 0, size_t(image.GetRowBytes()) * 3);
    EXPECT_TRUE(device->ReadbackImage(image, 0, 0, 8, 8, 1, 1));
    EXPECT_EQ(image.GetRowPtr(1)[4 + 2], 99);
    EXPECT_EQ(image.GetRowPtr(0)[2], 0);
}

TEST_F(MetalDeviceTest, GpuAndCpuGrabsGiveTheSameImage)
{
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1, 0);
    FillRows(*shell.GetDrawableTexture());
    RenderSurfaceHandle same = device->CreateRenderColorSurface(0, 4, 4, 1, 0, kTexDim2D, 0, 0);  // BGRA8: GPU copy
    RenderSurfaceHandle other = device->CreateRenderColorSurface(0, 4, 4, 1, 0, kTexDim2D, 7, 0); // RGBA8: CPU path
    device->GrabIntoRenderTexture(same, nullptr, 10, 20, 4, 4);
    EXPECT_EQ(Count(kMTLCmdCopyTexture), 1u);
    device->Clear(kGfxClearColor, black, 1, 0);
    FillRows(*shell.GetDrawableTexture());
    device->GrabIntoRenderTexture(other, nullptr, 10, 20, 4, 4);
    EXPECT_EQ(Count(kMTLCmdCopyTexture), 1u);
    const std::vector<UInt8> a = Read(*static_cast<RenderSurfaceMetal*>(same)->texture);
    const std::vector<UInt8> b = Read(*static_cast<RenderSurfaceMetal*>(other)->texture);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i += 4)
    {
        EXPECT_EQ(a[i], b[i + 2]) << i; // BGRA against RGBA
        EXPECT_EQ(a[i + 1], b[i + 1]) << i;
        EXPECT_EQ(a[i + 2], b[i]) << i;
    }
    EXPECT_EQ(a[0], 100 - 20 - 4); // the rectangle's top row in the texture
    EXPECT_EQ(a[1], 10);

    // No open encoder: nothing happens.
    MetalEndCurrentRenderEncoder();
    ClearLog();
    device->GrabIntoRenderTexture(same, nullptr, 0, 0, 4, 4);
    EXPECT_EQ(Count(kMTLCmdCopyTexture), 0u);
    device->DestroyRenderSurface(same);
    device->DestroyRenderSurface(other);
}
}
