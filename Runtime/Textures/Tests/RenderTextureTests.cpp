// Render textures and the temporary pool on the recording null device.
#include <gtest/gtest.h>
#include <array>
#include <climits>
#include <functional>
#include <string>
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"

using namespace texturetest;

namespace
{
// A device that renders into textures up to 2048 pixels a side.
struct RenderTextureScope
{
    // The members are constructed before this body runs, so these capabilities are written over
    // whatever the device scope set up.
    RenderTextureScope()
    {
        gGraphicsCaps.hasRenderTexture = true;
        gGraphicsCaps.renderbufferSizeLimit = 2048;
        gGraphicsCaps.npotRenderTextureSupport = 2;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.hasRenderTextureMipMaps = true;
        for (int format : {0, 1, 2, 3})
            gGraphicsCaps.renderTextureFormatSupported[format] = true;
    }
    // The body of the destructor runs before the members go, so no texture is still recorded as
    // active when the objects are destroyed.
    ~RenderTextureScope() { RenderTexture::ClearActiveRecord(); }
    // Order matters: members are destroyed in reverse, so the objects go while the device scope
    // still exists.
    TextureDeviceScope scope;
    TextureObjects objects;
};

// Sizes are set before the awake call, as for a texture made from code. The surfaces do not exist
// yet; Create or SetActive makes them.
RenderTexture* MakeRT(TextureObjects& objects, int width, int height)
{
    RenderTexture* rt = objects.Make<RenderTexture>("rt");
    rt->SetWidth(width);
    rt->SetHeight(height);
    rt->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return rt;
}

// Installs a camera of the given size for the pool. The pool takes a plain function pointer, so
// the size travels through statics, and one scope can be alive at a time: a second would overwrite
// the size, and its end would remove the function.
struct CameraSizeScope
{
    CameraSizeScope(int width, int height)
    {
        s_Width = width;
        s_Height = height;
        TempRenderTexturePool::SetCameraSizeFunction(&Size);
    }
    ~CameraSizeScope() { TempRenderTexturePool::SetCameraSizeFunction(nullptr); }
    static bool Size(int& width, int& height)
    {
        width = s_Width;
        height = s_Height;
        return true;
    }
    static inline int s_Width = 0;
    static inline int s_Height = 0;
};
} // namespace

TEST(RenderTexture, CreateFitsTheDeviceOrRefusesWithItsMessage)
{
    struct Case
    {
        int width, height, dimension;
        bool created;
        int createdWidth, createdHeight;
        const char* message;
    };
    // A 4096 square is halved once to meet the limit of 2048, while 3000 is no power of two and is
    // refused instead of scaled. After a refusal the texture keeps the size that was asked for.
    const Case cases[] = {
        {4096, 4096, kTexDim2D, true, 2048, 2048, nullptr},
        {512, 256, kTexDim2D, true, 512, 256, nullptr},
        {3000, 3000, kTexDim2D, false, 3000, 3000, "RenderTexture.Create failed: requested size is too large."},
        {256, 128, kTexDimCUBE, false, 256, 128, "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {0, 64, kTexDim2D, false, 0, 64, "RenderTexture.Create failed: width & height must be larger than 0"},
    };
    for (const Case& c : cases)
    {
        RenderTextureScope env;
        RenderTexture* rt = env.objects.Make<RenderTexture>("rt");
        rt->SetWidth(c.width);
        rt->SetHeight(c.height);
        rt->SetDimension(c.dimension);
        // Capturing starts after the setters, so the messages counted come from Create.
        LogCapture log;
        EXPECT_EQ(rt->Create(), c.created) << c.width;
        EXPECT_EQ(rt->IsCreated(), c.created);
        EXPECT_EQ(rt->GetWidth(), c.createdWidth);
        EXPECT_EQ(rt->GetHeight(), c.createdHeight);
        if (c.message == nullptr)
            EXPECT_EQ(log.Count(), 0u) << c.width;
        else
            EXPECT_TRUE(log.Contains(c.message)) << c.width;
    }
}

// Awake repairs what Create refuses: a cube of 256 by 128 takes its width for the height, and
// sides of -5 and 0 become 1.
TEST(RenderTexture, AwakeMakesALoadedCubeSquareAndRaisesBadSizes)
{
    RenderTextureScope env;
    RenderTexture* cube = env.objects.Make<RenderTexture>("cube");
    cube->SetWidth(256);
    cube->SetHeight(128);
    cube->SetDimension(kTexDimCUBE);
    cube->SetAntiAliasing(8);
    cube->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(cube->GetHeight(), 256);
    RenderTexture* flat = env.objects.Make<RenderTexture>("flat");
    flat->SetWidth(-5);
    flat->SetHeight(0);
    flat->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(flat->GetWidth(), 1);
    EXPECT_EQ(flat->GetHeight(), 1);
}

TEST(RenderTexture, SettersAreRefusedOnceCreatedAndAntiAliasingIsChecked)
{
    RenderTextureScope env;
    RenderTexture* rt = MakeRT(env.objects, 64, 64);
    {
        LogCapture log;
        // The value is checked before the texture is created too, and the old sample count stays.
        rt->SetAntiAliasing(3);
        EXPECT_TRUE(log.Contains("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
        EXPECT_EQ(rt->GetAntiAliasing(), 1);
    }
    ASSERT_TRUE(rt->Create());
    struct Case
    {
        std::function<void()> call;
        const char* message;
    };
    // SetWidth(64) asks for the width the texture already has and is still refused, so the size
    // setters do not compare first. The last case shows that a bad sample count is reported as
    // such even on a created texture.
    const Case cases[] = {
        {[&] { rt->SetWidth(64); }, "Resizing of render texture that is loaded not supported!"},
        {[&] { rt->SetHeight(32); }, "Resizing of render texture that is loaded not supported!"},
        {[&] { rt->SetDepthFormat(0); }, "Setting depth of render texture that is loaded not supported!"},
        {[&] { rt->SetColorFormat(2); }, "Changing format of render texture that is loaded not supported!"},
        {[&] { rt->SetSRGBReadWrite(true); }, "Changing srgb mode of render texture that is loaded not supported!"},
        {[&] { rt->SetDimension(kTexDimCUBE); }, "Setting dimension of already created render texture is not supported!"},
        {[&] { rt->SetAntiAliasing(4); }, "Setting anti-aliasing of already created render texture is not supported!"},
        {[&] { rt->SetMipMap(true); }, "Setting mipmap mode of render texture that is loaded not supported!"},
        {[&] { rt->SetAntiAliasing(3); }, "Invalid antiAliasing value (must be 1, 2, 4 or 8)"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        c.call();
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
    // The refused values were not stored: the height is not 32 and the format is not 2.
    EXPECT_EQ(rt->GetHeight(), 64);
    EXPECT_EQ(rt->GetColorFormat(), 0);
    EXPECT_EQ(rt->GetDimension(), kTexDim2D);
    // Unchanged values of the quiet setters say nothing.
    LogCapture quiet;
    rt->SetDimension(kTexDim2D);
    rt->SetAntiAliasing(1);
    rt->SetMipMap(false);
    EXPECT_EQ(quiet.Count(), 0u);
    // Released, the description may change again.
    rt->Release();
    rt->SetHeight(32);
    EXPECT_EQ(rt->GetHeight(), 32);
}

TEST(RenderTexture, MemoryEstimatesAreSixtyFourBit)
{
    RenderTextureScope env;
    // 65536 pixels at 4 bytes of colour and 4 of depth make 524288.
    EXPECT_EQ(RenderTexture::EstimateMemorySize(256, 256, 1, 0, 2, kTexDim2D, false), 524288);
    // Mip levels add a third to the colour part alone: 262144 * 4 / 3 is 349525 rounded down, and
    // the depth adds 262144, giving 611669.
    EXPECT_EQ(RenderTexture::EstimateMemorySize(256, 256, 1, 0, 2, kTexDim2D, true), 611669);
    // Six faces of 4096 pixels at 4 bytes, without depth, make 98304.
    EXPECT_EQ(RenderTexture::EstimateMemorySize(64, 64, 1, 0, 0, kTexDimCUBE, false), 64 * 64 * 4 * 6);
    // 16384² of 32-bit float RGBA with a 24-bit depth buffer: past 4 GiB.
    EXPECT_EQ(RenderTexture::EstimateMemorySize(16384, 16384, 1, 11, 2, kTexDim2D, false), int64_t(16384) * 16384 * 20);
    gGraphicsCaps.hasNativeDepthTexture = true;
    // The result is 2 bytes a pixel, 131072 in all, so colour format 1 adds no colour bytes beside
    // the 16-bit depth.
    EXPECT_EQ(RenderTexture::EstimateMemorySize(256, 256, 1, 1, 1, kTexDim2D, false), 256 * 256 * 2);

    // The device's total counts a created texture's samples until release.
    RenderTexture* rt = MakeRT(env.objects, 256, 256);
    // The sample count has to be set before Create, which would lock it.
    rt->SetAntiAliasing(4);
    gGraphicsCaps.hasMultisample = true;
    const int64_t before = env.scope.device->GetFrameStats().GetRenderTextureBytes();
    ASSERT_TRUE(rt->Create());
    // Four samples of 8 bytes for 65536 pixels make 2097152. The resolve surface checked next is
    // not part of this sum.
    EXPECT_EQ(env.scope.device->GetFrameStats().GetRenderTextureBytes() - before, 4 * 524288);
    EXPECT_NE(rt->GetResolveSurface(), nullptr);
    rt->Release();
    EXPECT_EQ(env.scope.device->GetFrameStats().GetRenderTextureBytes(), before);
}

TEST(RenderTexture, ADepthTextureWithoutDepthBufferGetsSixteenBits)
{
    RenderTextureScope env;
    gGraphicsCaps.hasNativeDepthTexture = true;
    RenderTexture* rt = env.objects.Make<RenderTexture>("depth");
    rt->SetColorFormat(kRTFormatCodeDepth);
    // Depth format 0 asks for no depth buffer, which a depth texture cannot do without. Create
    // raises it and stores the new value, as the getter shows afterwards.
    rt->SetDepthFormat(0);
    rt->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    LogCapture log;
    ASSERT_TRUE(rt->Create());
    EXPECT_TRUE(log.Contains("requested without a depth buffer. Changing to a 16 bit depth buffer."));
    EXPECT_EQ(rt->GetDepthFormat(), kRTDepth16);
    // The depth surface is what is sampled.
    EXPECT_EQ(rt->GetDepthSurface()->textureID, rt->GetTextureID());
    EXPECT_EQ(rt->GetColorSurface()->textureID, 0);
    EXPECT_EQ(rt->GetWrapMode(), kTexWrapClamp);
}

TEST(RenderTexture, ActivationRecordsTheTargetAndReleasingItIsAnError)
{
    RenderTextureScope env;
    RenderTexture* rt = MakeRT(env.objects, 128, 64);
    EXPECT_FALSE(rt->IsCreated());
    // Activating creates the texture on demand. The result says whether the target changed, so the
    // repeated call below gives false.
    EXPECT_TRUE(RenderTexture::SetActive(rt));
    EXPECT_TRUE(rt->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), rt);
    EXPECT_EQ(env.scope.device->GetActiveRenderColorSurface(0), rt->GetColorSurface());
    int32_t viewport[4];
    env.scope.device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 128);
    EXPECT_EQ(viewport[3], 64);
    // The second activation changes nothing, the viewport included.
    env.scope.device->SetViewport(1, 2, 3, 4);
    // The odd viewport set just before is a marker: had this call applied the target again, it
    // would read 128 by 64.
    EXPECT_FALSE(RenderTexture::SetActive(rt));
    env.scope.device->GetViewport(viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[3], 4);
    {
        LogCapture log;
        rt->Release();
        EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    }
    // The error does not stop the release: the active record is cleared and the surfaces are gone.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(rt->IsCreated());
    // The back buffer again.
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST(RenderTexture, GrabPixelsClipsTheRectangle)
{
    // Keeps the rectangles that reach the device, so a grab clipped to nothing shows as a missing
    // entry.
    struct GrabDevice : TextureRecordingDevice
    {
        std::vector<std::array<int, 4>> grabs;
        void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int32_t x, int32_t y, int32_t w, int32_t h) override
        {
            grabs.push_back({x, y, w, h});
        }
    };
    RenderTextureScope env;
    GrabDevice* device = TEVLO_NEW(GrabDevice, kMemGfxDevice)();
    SetGfxDevice(device);
    {
        // A list of its own, instead of the one in env, so that the texture is destroyed while the
        // grabbing device is still installed.
        TextureObjects objects;
        RenderTexture* rt = MakeRT(objects, 100, 50);
        // The span from -10 to 40 loses its negative part: x becomes 0 and the width 40. The
        // second grab comes down to 100 by 50, the texture's own size. The third ends at -50, has
        // nothing left, and does not reach the device.
        rt->GrabPixels(-10, 5, 50, 20);
        rt->GrabPixels(0, 0, 400, 400);
        rt->GrabPixels(-100, 0, 50, 20);
        ASSERT_EQ(device->grabs.size(), 2u);
        EXPECT_EQ(device->grabs[0], (std::array<int, 4>{0, 5, 40, 20}));
        EXPECT_EQ(device->grabs[1], (std::array<int, 4>{0, 0, 100, 50}));
    }
    // Puts a plain recording device back and points the scope at it in one step, so both agree
    // when env is torn down.
    SetGfxDevice(env.scope.device = TEVLO_NEW(TextureRecordingDevice, kMemGfxDevice)());
}

TEST(TempRenderTexturePool, HandsOutReusesAndNamesTextures)
{
    RenderTextureScope env;
    TempRenderTexturePool pool;
    // Two equal requests while the first is still out must give two textures, numbered in the
    // order they were made.
    RenderTexture* a = pool.GetTempBuffer(64, 64, 0, 7, 0, 0, 1);
    RenderTexture* b = pool.GetTempBuffer(64, 64, 0, 7, 0, 0, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_STREQ(a->GetName(), "TempBuffer 1");
    EXPECT_STREQ(b->GetName(), "TempBuffer 2");
    EXPECT_EQ(a->GetHideFlags(), kDontSave);
    pool.Release(a);
    // An equal request after a release gets the free texture back instead of a new one.
    EXPECT_EQ(pool.GetTempBuffer(64, 64, 0, 7, 0, 0, 1), a);
    pool.Release(a);
    // The sample count is part of the match: `a` is free and equal in all else, but it is not
    // handed out.
    RenderTexture* aa = pool.GetTempBuffer(64, 64, 0, 7, 0, 0, 2);
    EXPECT_NE(aa, a);
    EXPECT_EQ(aa->GetAntiAliasing(), 2);
    // Refused requests give null: 3 is no valid sample count, a cube needs equal sides, and 48 is
    // no power of two.
    EXPECT_EQ(pool.GetTempBuffer(64, 64, 0, 7, 0, 0, 3), nullptr);
    EXPECT_EQ(pool.GetTempBuffer(64, 32, 0, 7, kTempBufferCube, 0, 1), nullptr);
    EXPECT_EQ(pool.GetTempBuffer(48, 48, 0, 7, kTempBufferCube, 0, 1), nullptr);
    RenderTexture* cube = pool.GetTempBuffer(64, 64, 0, 7, kTempBufferCube, 0, 1);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);
    // Releasing twice, or a texture the pool did not hand out.
    pool.Release(b);
    {
        LogCapture log;
        pool.Release(b);
        EXPECT_TRUE(log.Contains("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    }
    // At this point `aa` and `cube` are still handed out while `a` and `b` are free; both lists
    // have to end empty.
    pool.ReleaseAll();
    EXPECT_EQ(pool.GetInUseCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
}

TEST(TempRenderTexturePool, CameraRelativeSizes)
{
    RenderTextureScope env;
    TempRenderTexturePool pool;
    // This runs before the camera scope exists, since a relative size has nothing to relate to
    // without it.
    EXPECT_EQ(pool.GetTempBuffer(-2, -2, 0, 7, 0, 0, 1), nullptr); // no camera
    CameraSizeScope camera(1024, 768);
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // If either side is zero or negative, both follow the camera: a negative side divides it, so
    // -2 gives 1024 / 2 = 512 and -4 gives 768 / 4 = 192, while zero or a positive side takes it
    // whole, so 100 becomes 1024. INT_MIN has no positive counterpart in an int and is refused; an
    // expected width of 0 marks that case.
    const Case cases[] = {{-2, -2, 512, 384}, {0, 100, 1024, 768}, {100, -4, 1024, 192}, {INT_MIN, 64, 0, 0}};
    for (const Case& c : cases)
    {
        RenderTexture* rt = pool.GetTempBuffer(c.width, c.height, 0, 7, 0, 0, 1);
        if (c.expectedWidth == 0)
        {
            EXPECT_EQ(rt, nullptr) << c.width;
            continue;
        }
        ASSERT_NE(rt, nullptr) << c.width;
        EXPECT_EQ(rt->GetWidth(), c.expectedWidth);
        EXPECT_EQ(rt->GetHeight(), c.expectedHeight);
    }
    // The camera's 1024 by 768 is not square, so it cannot size a cube.
    EXPECT_EQ(pool.GetTempBuffer(0, 0, 0, 7, kTempBufferCube, 0, 1), nullptr);
    pool.ReleaseAll();
}

TEST(TempRenderTexturePool, UnusedTexturesGoAtTheSixteenthCollection)
{
    RenderTextureScope env;
    TempRenderTexturePool pool;
    RenderTexture* rt = pool.GetTempBuffer(32, 32, 0, 7, 0, 0, 1);
    // The ID is kept because the pointer dangles once the texture is collected; looking up the ID
    // tells whether the object still exists.
    const int id = rt->GetInstanceID();
    pool.Release(rt);
    // With a limit of 15 a free texture survives fifteen collections, and the sixteenth takes it
    // past the limit.
    for (int frame = 1; frame <= 15; ++frame)
    {
        pool.GarbageCollect(15);
        ASSERT_NE(Object::FindObjectByInstanceID(id), nullptr) << frame;
    }
    pool.GarbageCollect(15);
    EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    // A free texture destroyed elsewhere is never handed out again.
    RenderTexture* other = pool.GetTempBuffer(32, 32, 0, 7, 0, 0, 1);
    // The texture is in the free list when it is destroyed from outside, so the next equal request
    // has to notice that it is gone. The name proves a new object: numbers 1 and 2 were used above
    // and are not given out again.
    pool.Release(other);
    Object::DestroyImmediate(other);
    RenderTexture* fresh = pool.GetTempBuffer(32, 32, 0, 7, 0, 0, 1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->GetName(), "TempBuffer 3");
    pool.ReleaseAll();
}

TEST(TempRenderTexturePool, SRGBRequestsMatchWhatTheTextureHolds)
{
    RenderTextureScope env;
    TempRenderTexturePool pool;
    {
        // Gamma space: an sRGB request makes a texture without the flag, and
        // the next one reuses it instead of making another.
        ColorSpaceScope gamma(false);
        RenderTexture* rt = pool.GetTempBuffer(32, 32, 0, 7, 0, kTempBufferReadWriteSRGB, 1);
        EXPECT_FALSE(rt->GetSRGBReadWrite());
        pool.Release(rt);
        EXPECT_EQ(pool.GetTempBuffer(32, 32, 0, 7, 0, kTempBufferReadWriteSRGB, 1), rt);
        pool.Release(rt);
    }
    {
        ColorSpaceScope linear(true);
        // In linear space the default request means sRGB, so the free texture left from the gamma
        // block, which lacks the flag, does not match.
        RenderTexture* srgb = pool.GetTempBuffer(32, 32, 0, 7, 0, kTempBufferReadWriteDefault, 1);
        EXPECT_TRUE(srgb->GetSRGBReadWrite());
        RenderTexture* plain = pool.GetTempBuffer(32, 32, 0, 7, 0, kTempBufferReadWriteLinear, 1);
        EXPECT_FALSE(plain->GetSRGBReadWrite());
        // HDR stays linear.
        RenderTexture* hdr = pool.GetTempBuffer(32, 32, 0, 9, 0, kTempBufferReadWriteSRGB, 1);
        // Request code 9 ends as half-float colour, and the sRGB request is dropped for it even in
        // linear space.
        EXPECT_EQ(hdr->GetColorFormat(), kRTFormatCodeARGBHalf);
        EXPECT_FALSE(hdr->GetSRGBReadWrite());
    }
    pool.ReleaseAll();
}

TEST(TempRenderTexturePool, ThePlayerStepCollectsTheEnginePool)
{
    RenderTextureScope env;
    CreateTempRenderTexturePool();
    ASSERT_NE(GetTempRenderTexturePool(), nullptr);
    // The free functions work on the engine's pool, which has to be created first.
    RenderTexture* rt = GetTemporaryRenderTexture(16, 16);
    ASSERT_NE(rt, nullptr);
    const int id = rt->GetInstanceID();
    ReleaseTemporaryRenderTexture(rt);
    // Sixteen steps are enough to destroy the released texture, the same age as in the test with a
    // limit of 15.
    for (int i = 0; i < 16; ++i)
        CollectTempRenderTextures();
    EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
    // Destroying the pool also resets the global pointer, so later tests start without one.
    DestroyTempRenderTexturePool();
    EXPECT_EQ(GetTempRenderTexturePool(), nullptr);
}
