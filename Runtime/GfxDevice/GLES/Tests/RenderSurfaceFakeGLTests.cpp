// The GL calls of the render-surface code on the fake GL: lazy binds,
// framebuffer reuse and removal, pending discards and clears, and the
// refusals of surfaces that cannot be made.
#include <gtest/gtest.h>
#include "Runtime/Image/Image.h"
#include <algorithm>
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESDeviceTestSupport.h"

namespace
{
using Calls = std::vector<std::string>;

// Compares the whole recorded string, arguments included. CountPrefix below is for calls whose
// arguments do not matter or are not known.
bool Has(const Calls& calls, const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
int CountPrefix(const Calls& calls, const std::string& prefix)
{
    return int(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// The sample limit of 4 is what lets the multisampled surface further down keep the 4 samples it
// asks for.
GLESOverrides ES3Driver()
{
    GLESOverrides o = FakeDriver(3);
    o.integers[GL_MAX_SAMPLES] = {4};
    return o;
}

// Handed to FakeDevice to adjust the capabilities, so that a surface request is not turned down
// merely because the fake driver lacks the format.
void AllFormats(GraphicsCaps& caps)
{
    for (bool& f : caps.renderTextureFormatSupported)
        f = true;
}

TEST(RenderSurfaceGLES30, TheBackBufferPairWhileItIsCurrentChangesNothing)
{
    FakeDevice fake(3, ES3Driver());
    GfxDeviceGLES30& d = *static_cast<GfxDeviceGLES30*>(fake.device);
    // The back buffer is already current on a new device. Asking for it again must be recognised
    // before any GL call and before the counter of target changes moves.
    RenderSurfaceHandle color = d.GetBackBufferColorSurface();
    const int before = d.GetFrameStats().GetDrawStats().renderTargetChanges;
    EXPECT_TRUE(fake.Calls([&] { d.SetRenderTargets(1, &color, d.GetBackBufferDepthSurface(), 0, -1); }).empty());
    EXPECT_EQ(d.GetFrameStats().GetDrawStats().renderTargetChanges, before);
}

TEST(RenderSurfaceGLES30, FramebuffersAreMadeOncePerCombinationAndDroppedWithTheirSurfaces)
{
    FakeDevice fake(3, ES3Driver());
    GfxDeviceGLES30& d = *static_cast<GfxDeviceGLES30*>(fake.device);
    FramebufferCacheGLES30& cache = d.GetRenderTargets().cache;
    // Without a texture the surfaces are backed by renderbuffers. The fake GL numbers them in
    // order of creation, so a, b and depth are 1, 2 and 3, which are the names looked for below.
    RenderSurfaceHandle a = d.CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle b = d.CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = d.CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 2, 0);
    RenderSurfaceHandle pair[2] = {a, b};
    // The cache may hold entries of the device's own, so the counts below are taken relative to
    // this one.
    const size_t base = cache.GetFramebufferCount();

    const Calls first = fake.Calls([&] { d.SetRenderTargets(2, pair, depth, 0, -1); });
    EXPECT_EQ(CountPrefix(first, "glFramebufferRenderbuffer"), 4) << ::testing::PrintToString(first); // 2 colours, depth, stencil
    EXPECT_TRUE(Has(first, GLESCall("glFramebufferRenderbuffer", GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER, 2)));
    EXPECT_TRUE(Has(first, GLESCall("glFramebufferRenderbuffer", GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 3)));
    EXPECT_TRUE(Has(first, "glDrawBuffers(2, ptr)"));
    // Switching to another combination forces the next request for the pair to go through the
    // cache instead of being dropped as already current.
    RenderSurfaceHandle single = a;
    d.SetRenderTargets(1, &single, nullptr, 0, -1);
    // Back to the pair: the cached framebuffer is bound, nothing is made.
    const Calls again = fake.Calls([&] { d.SetRenderTargets(2, pair, depth, 0, -1); });
    EXPECT_EQ(CountPrefix(again, "glGenFramebuffers"), 0);
    // The two additions are the pair with depth and the single surface without it.
    EXPECT_EQ(cache.GetFramebufferCount(), base + 2);

    // More than four colour surfaces are not attached past the fourth.
    RenderSurfaceHandle five[5] = {a, b, a, b, a};
    const Calls clamped = fake.Calls([&] { d.SetRenderTargets(5, five, nullptr, 0, -1); });
    EXPECT_EQ(CountPrefix(clamped, "glFramebufferRenderbuffer"), 4);
    EXPECT_TRUE(Has(clamped, "glDrawBuffers(4, ptr)"));

    // Destroying b removes the pair and the five, the single stays.
    d.DestroyRenderSurface(b);
    // The handle is taken by reference and cleared, so the caller is not left with a pointer to a
    // destroyed surface.
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(cache.GetFramebufferCount(), base + 1);
    // The framebuffer with the five surfaces was current and contained b. The device cannot stay
    // on a removed framebuffer, so it falls back to the back buffer.
    EXPECT_EQ(d.GetActiveRenderColorSurface(0), d.GetBackBufferColorSurface());
    d.DestroyRenderSurface(a);
    d.DestroyRenderSurface(depth);
    EXPECT_EQ(cache.GetFramebufferCount(), base);
}

TEST(RenderSurfaceGLES30, CubeFacesAreClampedAndTheCubeTextureDiesWithItsSurface)
{
    FakeDevice fake(3, ES3Driver());
    GfxDeviceGLES30& d = *static_cast<GfxDeviceGLES30*>(fake.device);
    // Passing a texture makes the surface render into that texture instead of a renderbuffer,
    // which is why the attachment call below is glFramebufferTexture2D.
    const TextureID texture = d.CreateTextureID();
    RenderSurfaceHandle cube = d.CreateRenderColorSurface(texture, 8, 8, 1, 0, kTexDimCUBE, 0, 0);
    ASSERT_NE(cube, nullptr);
    const GLuint name = GetGLTextureNameGLES(texture);
    // Faces run from 0 to 5. The request for -1 lands on face 0 (positive X), 9 lands on face 5
    // (negative Z), and 3 is in range and stays negative Y.
    const struct
    {
        int face;
        GLenum target;
    } cases[] = {{-1, GL_TEXTURE_CUBE_MAP_POSITIVE_X}, {3, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y}, {9, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z}};
    for (const auto& c : cases)
    {
        const Calls calls = fake.Calls([&] { d.SetRenderTargets(1, &cube, nullptr, 0, c.face); });
        EXPECT_TRUE(Has(calls, GLESCall("glFramebufferTexture2D", GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, c.target, name, 0))) << c.face;
    }
    // The surface takes the GL texture down with it, and the ID must then map to name 0, so that
    // later users of the ID do not reach a deleted texture.
    const Calls destroy = fake.Calls([&] { d.DestroyRenderSurface(cube); });
    EXPECT_TRUE(Has(destroy, "glDeleteTextures(1, ptr)"));
    EXPECT_EQ(GetGLTextureNameGLES(texture), 0u);
}

TEST(RenderSurfaceGLES30, DiscardsInvalidateAttachedSurfacesAtOnceAndOthersAtTheirNextBind)
{
    FakeDevice fake(3, ES3Driver());
    GfxDeviceGLES30& d = *static_cast<GfxDeviceGLES30*>(fake.device);
    RenderSurfaceHandle a = d.CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle b = d.CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = d.CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 2, 0);
    RenderSurfaceHandle pair[2] = {a, b};
    d.SetRenderTargets(2, pair, depth, 0, -1);
    // b is attached to the framebuffer that is bound now, so the invalidation can be issued at
    // once, for its one attachment.
    EXPECT_EQ(fake.Calls([&] { d.DiscardContents(b); }), (Calls{"glInvalidateFramebuffer(36160, 1, ptr)"}));

    RenderSurfaceHandle other = d.CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle otherDepth = d.CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 2, 0);
    // GL can invalidate only what is attached to a bound framebuffer. These two are not, so the
    // discard is just noted on the surfaces and costs no call yet.
    EXPECT_TRUE(fake.Calls([&] {
                        d.DiscardContents(other);
                        d.DiscardContents(otherDepth);
                    }).empty());
    // Colour, depth and stencil in one call, then never again.
    const Calls bind = fake.Calls([&] { d.SetRenderTargets(1, &other, otherDepth, 0, -1); });
    EXPECT_EQ(CountPrefix(bind, "glInvalidateFramebuffer(36160, 3, ptr)"), 1) << ::testing::PrintToString(bind);
    // Going away and back makes the second request a real rebind. It must carry no invalidation,
    // because the first bind used up the marks; a repeat would throw away what had been drawn
    // since.
    d.SetRenderTargets(2, pair, depth, 0, -1);
    EXPECT_EQ(CountPrefix(fake.Calls([&] { d.SetRenderTargets(1, &other, otherDepth, 0, -1); }), "glInvalidateFramebuffer"), 0);
    // Goes through pointers because DestroyRenderSurface clears the handle it is given, and the
    // variables themselves should be cleared, not copies.
    for (RenderSurfaceHandle* s : {&a, &b, &depth, &other, &otherDepth})
        d.DestroyRenderSurface(*s);
}

TEST(RenderSurfaceGLES30, ResolveTargetsOfManySizesDoNotPileUp)
{
    FakeDevice fake(3, ES3Driver());
    GfxDeviceGLES30& d = *static_cast<GfxDeviceGLES30*>(fake.device);
    RenderSurfaceHandle msaa = d.CreateRenderColorSurface(0, 64, 64, 4, 0, kTexDim2D, 0, 0);
    ASSERT_EQ(msaa->samples, 4);
    d.SetRenderTargets(1, &msaa, nullptr, 0, -1);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    // Each size asks for a resolve target of its own size, so 40 different ones are wanted in
    // turn. The cache must drop old ones to stay at 8 or fewer.
    for (int size = 1; size <= 40; ++size)
        ASSERT_TRUE(d.CaptureScreenshot(0, 0, size, size, pixels.data()));
    EXPECT_LE(d.GetRenderTargets().cache.GetResolveCount(), 8u);
    // A screenshot at (10, 10) of 20 x 12 resolves the 30 x 22 corner.
    const Calls calls = fake.Calls([&] { d.CaptureScreenshot(10, 10, 20, 12, pixels.data()); });
    EXPECT_TRUE(Has(calls, GLESCall("glBlitFramebuffer", 0, 0, 30, 22, 0, 0, 30, 22, GL_COLOR_BUFFER_BIT, GL_NEAREST)));
    EXPECT_TRUE(Has(calls, GLESCall("glReadPixels", 10, 10, 20, 12, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data())));
    d.DestroyRenderSurface(msaa);
}

// The frame end drops the depth of the bound framebuffer only when no
// framebuffer record is current; a frame that ends on the back buffer, or
// on a render texture, keeps it.
TEST(RenderSurfaceGLES30, TheFrameEndInvalidatesDepthOnlyWithoutACurrentRecord)
{
    FakeDevice fake(3, ES3Driver(), &AllFormats);
    GfxDeviceGLES30& d = *static_cast<GfxDeviceGLES30*>(fake.device);
    RenderSurfaceHandle back = d.GetBackBufferColorSurface();
    d.SetRenderTargets(1, &back, d.GetBackBufferDepthSurface(), 0, -1);
    d.BeginFrame();
    EXPECT_EQ(CountPrefix(fake.Calls([&] { d.EndFrame(); }), "glInvalidateFramebuffer"), 0);

    RenderSurfaceHandle color = d.CreateRenderColorSurface(d.CreateTextureID(), 8, 8, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = d.CreateRenderDepthSurface(d.CreateTextureID(), 8, 8, 1, kTexDim2D, 0, 0);
    d.SetRenderTargets(1, &color, depth, 0, -1);
    d.BeginFrame();
    EXPECT_EQ(CountPrefix(fake.Calls([&] { d.EndFrame(); }), "glInvalidateFramebuffer"), 0);

    // With no record current the window's depth buffer goes.
    d.SetRenderTargets(1, &back, d.GetBackBufferDepthSurface(), 0, -1);
    d.BeginFrame();
    FramebufferGLES30* current = d.GetRenderTargets().current;
    // The record is taken out by hand to reach this state, and put back after the frame end,
    // because the device goes on using it when the surfaces are destroyed.
    d.GetRenderTargets().current = nullptr;
    const Calls end = fake.Calls([&] { d.EndFrame(); });
    d.GetRenderTargets().current = current;
    EXPECT_EQ(CountPrefix(end, "glInvalidateFramebuffer"), 1) << ::testing::PrintToString(end);
    // The single attachment in the call is the depth; colour is what the window shows and has to
    // survive the frame end.
    EXPECT_TRUE(Has(end, "glInvalidateFramebuffer(" + std::to_string(GL_FRAMEBUFFER) + ", 1, ptr)")) << ::testing::PrintToString(end);
    d.DestroyRenderSurface(color);
    d.DestroyRenderSurface(depth);
}

TEST(RenderSurfaceGLES30, SurfacesWithoutStorageAreSizeOnlyOrRefused)
{
    FakeDevice fake(3, ES3Driver());
    GfxDeviceGLES30& d = *static_cast<GfxDeviceGLES30*>(fake.device);
    // Neither a texture nor a depth format is given, so there is nothing to allocate. The caller
    // still gets a surface that carries the size and can be paired with a colour target.
    RenderSurfaceHandle none = d.CreateRenderDepthSurface(0, 8, 4, 1, kTexDim2D, 0, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ToSurfaceGLES30(none)->kind, kSurfaceDummyGLES30);
    EXPECT_EQ(none->width, 8);
    d.DestroyRenderSurface(none);
    // Refusal is a null handle. A depth format has no meaning as a colour target here, and a 3D
    // texture is not a dimension this call accepts.
    EXPECT_EQ(d.CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, kRTFormatDepth, 0), nullptr);
    EXPECT_EQ(d.CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim3D, 0, 0), nullptr);
}

// ---- ES 2.0

TEST(RenderSurfaceGLES2, TargetsAreBoundLazilyAndClearedOnFirstUse)
{
    FakeDevice fake(2, FakeDriver(2), &AllFormats);
    GfxDeviceGLES20& d = *static_cast<GfxDeviceGLES20*>(fake.device);
    const TextureID texture = d.CreateTextureID();
    RenderSurfaceHandle color = d.CreateRenderColorSurface(texture, 8, 8, 1, 0, kTexDim2D, 0, 0);
    ASSERT_NE(color, nullptr);
    // The first request makes the device's auxiliary framebuffer name, even
    // when it changes nothing (the back buffer is already current).
    RenderSurfaceHandle back = d.GetBackBufferColorSurface();
    EXPECT_EQ(CountPrefix(fake.Calls([&] { d.SetRenderTargets(1, &back, d.GetBackBufferDepthSurface(), 0, -1); }), "glGenFramebuffers"), 1);
    const int before = d.GetFrameStats().GetDrawStats().renderTargetChanges;
    // The first request changes the active target and counts once; the second finds it active
    // already. Neither reaches GL, since the framebuffer is bound when something needs it.
    EXPECT_TRUE(fake.Calls([&] {
                        d.SetRenderTargets(1, &color, nullptr, 0, -1);
                        d.SetRenderTargets(1, &color, nullptr, 0, -1);
                    }).empty());
    EXPECT_EQ(d.GetFrameStats().GetDrawStats().renderTargetChanges, before + 1);

    // A discard marks the surface; the next bind clears it once.
    d.DiscardContents(color);
    const float red[4] = {1, 0, 0, 1};
    // The clear is that first need. Two clear colours are expected: black for the discarded
    // contents at the bind, then the red that was asked for.
    const Calls bind = fake.Calls([&] { d.Clear(kGfxClearColor, red, 1.0f, 0); });
    EXPECT_EQ(CountPrefix(bind, "glBindFramebuffer"), 2) << ::testing::PrintToString(bind); // made, then bound
    EXPECT_TRUE(Has(bind, "glClearColor(0, 0, 0, 1)"));
    EXPECT_TRUE(Has(bind, "glClearColor(1, 0, 0, 1)"));
    // The target is bound by now and its discard mark is gone, so the same clear needs no further
    // bind.
    EXPECT_EQ(CountPrefix(fake.Calls([&] { d.Clear(kGfxClearColor, red, 1.0f, 0); }), "glBindFramebuffer"), 0);

    // The frame start clears the back buffer once, at its first use.
    d.BeginFrame();
    // The request names colour alone, so the depth clear among these calls comes from the pending
    // clear of the new frame and not from this line. Framebuffer 0 shows that the frame start also
    // made the back buffer the active target.
    const Calls frame = fake.Calls([&] { d.Clear(kGfxClearColor, red, 1.0f, 0); });
    EXPECT_TRUE(Has(frame, GLESCall("glBindFramebuffer", GL_FRAMEBUFFER, 0)));
    EXPECT_TRUE(Has(frame, "glClearDepthf(1)"));
    d.EndFrame();
    d.DestroyRenderSurface(color);
}

TEST(RenderSurfaceGLES2, DestroyingTheActiveSurfaceBindsTheBackBuffer)
{
    FakeDevice fake(2, FakeDriver(2), &AllFormats);
    GfxDeviceGLES20& d = *static_cast<GfxDeviceGLES20*>(fake.device);
    RenderSurfaceHandle color = d.CreateRenderColorSurface(d.CreateTextureID(), 8, 8, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle more[6] = {color, color, color, color, color, color};
    d.SetRenderTargets(6, more, nullptr, 0, -1);
    // SetRenderTargets has left the bind pending. Code outside the device is about to draw, so the
    // active target really has to be bound here.
    const Calls bind = fake.Calls([&] { d.BeginExternalRendering(); });
    EXPECT_EQ(CountPrefix(bind, "glFramebufferTexture2D"), 4); // four slots at most
    // Deleting the texture while its framebuffer is in use would leave the device drawing into
    // nothing, so framebuffer 0 is bound as part of the destruction and a warning is logged.
    const Calls destroy = fake.Calls([&] { d.DestroyRenderSurface(color); });
    EXPECT_TRUE(Has(destroy, GLESCall("glBindFramebuffer", GL_FRAMEBUFFER, 0)));
    EXPECT_TRUE(fake.log.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(d.GetActiveRenderColorSurface(0), d.GetBackBufferColorSurface());
    // The framebuffer made for the destroyed surface is gone from the list as well, which leaves
    // one.
    EXPECT_EQ(d.GetRenderTargets().GetFramebufferCount(), 1u);
}

TEST(RenderSurfaceGLES2, UnsupportedRequestsFallBackOrAreRefused)
{
    FakeDevice fake(2, FakeDriver(2), &AllFormats);
    GfxDeviceGLES20& d = *static_cast<GfxDeviceGLES20*>(fake.device);
    // A precondition for the next step: with the capability present the format in the texture call
    // would be a different one.
    ASSERT_FALSE(gGraphicsCaps.hasSRGB);
    // sRGB without the extension renders linear.
    const TextureID texture = d.CreateTextureID();
    RenderSurfaceHandle srgb = nullptr;
    const Calls calls = fake.Calls([&] { srgb = d.CreateRenderColorSurface(texture, 4, 4, 1, 0, kTexDim2D, 0, kSurfaceCreateSRGB); });
    ASSERT_NE(srgb, nullptr);
    // Plain GL_RGBA as internal format and no initial data: the sRGB flag was dropped and the
    // surface was made all the same.
    EXPECT_TRUE(Has(calls, GLESCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr)))
        << ::testing::PrintToString(calls);
    d.DestroyRenderSurface(srgb);
    // A renderbuffer has no storage for a 4444 surface.
    EXPECT_EQ(d.CreateRenderColorSurface(0, 4, 4, 1, 0, kTexDim2D, kRTFormatARGB4444, 0), nullptr);
    EXPECT_TRUE(fake.log.Contains("cannot back a renderbuffer"));
    // A depth format is a colour surface without storage.
    RenderSurfaceHandle depthFormat = d.CreateRenderColorSurface(0, 4, 4, 1, 0, kTexDim2D, kRTFormatDepth, 0);
    // The ES 3.0 device answers null to the same kind of request, so code shared by both has to
    // cope with either answer.
    EXPECT_NE(depthFormat, nullptr);
    d.DestroyRenderSurface(depthFormat);
}

TEST(RenderSurfaceGLES2, ScreenshotsReadTheActiveTargetClipped)
{
    FakeDevice fake(2, FakeDriver(2), &AllFormats);
    GfxDeviceGLES20& d = *static_cast<GfxDeviceGLES20*>(fake.device);
    RenderSurfaceHandle color = d.CreateRenderColorSurface(d.CreateTextureID(), 8, 8, 1, 0, kTexDim2D, 0, 0);
    d.SetRenderTargets(1, &color, nullptr, 0, -1);
    std::vector<uint8_t> pixels(10 * 10 * 4);
    // The target is 8 x 8. Columns -2 to 7 are cut to 0 to 7, and rows 4 to 13 to 4 to 7, so the
    // read starts at (0, 4) and covers 8 x 4 pixels.
    const Calls calls = fake.Calls([&] { EXPECT_TRUE(d.CaptureScreenshot(-2, 4, 10, 10, pixels.data())); });
    // 8 of 10 columns and 4 of 10 rows exist; they go to row 0, column 2
    // through a buffer, since a row of the destination is wider.
    EXPECT_TRUE(Has(calls, "glReadPixels(0, 4, 8, 4, 6408, 5121, ptr)")) << ::testing::PrintToString(calls);
    d.DestroyRenderSurface(color);
}

// Reading a multisampled target into an image resolves it first into a
// temporary surface, reads that, and rebinds the target's framebuffer.
TEST(RenderSurfaceGLES2, ReadingAMultisampledTargetIntoAnImageResolvesItFirst)
{
    // On ES 2.0 multisampling comes from an extension. It must be in the driver's extension
    // string, with a sample limit above one, before the device offers it.
    GLESOverrides driver = FakeDriver(2, "GL_APPLE_framebuffer_multisample");
    driver.integers[GL_MAX_SAMPLES_APPLE] = {4};
    FakeDevice fake(2, driver, &AllFormats);
    ASSERT_TRUE(gGraphicsCaps.hasAppleMultisample);
    GfxDeviceGLES20& d = *static_cast<GfxDeviceGLES20*>(fake.device);
    RenderSurfaceHandle color = d.CreateRenderColorSurface(0, 8, 8, 4, 0, kTexDim2D, 0, 0);
    ASSERT_NE(color, nullptr);
    d.SetRenderTargets(1, &color, nullptr, 0, -1);
    std::vector<uint8_t> pixels(8 * 8 * 4);
    // The image refers to the pixel vector directly; a row is 8 pixels of 4 bytes, hence 32.
    ImageRef image(8, 8, 32, kTexFormatRGBA32, pixels.data());
    const Calls calls = fake.Calls([&] { EXPECT_TRUE(d.ReadbackImage(image, 0, 0, 8, 8, 0, 0)); });
    const auto resolve = std::find(calls.begin(), calls.end(), "glResolveMultisampleFramebufferAPPLE()");
    const auto read = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("glReadPixels", 0) == 0; });
    ASSERT_NE(resolve, calls.end()) << ::testing::PrintToString(calls);
    ASSERT_NE(read, calls.end());
    // Both are iterators into the same list, so the comparison states the order of the calls:
    // reading before the resolve would fetch unresolved contents.
    EXPECT_LT(resolve, read);
    // The read comes from the temporary surface's framebuffer, and the
    // target's framebuffer is bound again afterwards.
    const auto bindBefore = std::find_if(std::make_reverse_iterator(read), calls.rend(),
                                         [](const std::string& c) { return c.rfind("glBindFramebuffer(36160, ", 0) == 0; });
    // The search above walks backwards from the read, so it stops at the nearest earlier bind, the
    // one in effect when the pixels are fetched.
    ASSERT_NE(bindBefore, calls.rend());
    const auto bindAfter = std::find_if(read, calls.end(), [](const std::string& c) { return c.rfind("glBindFramebuffer(36160, ", 0) == 0; });
    ASSERT_NE(bindAfter, calls.end());
    // Only the calls from the read onwards count here, because the temporary surface must stay
    // alive until its pixels have been fetched.
    const Calls after(read, calls.end());
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const std::string& c) { return c.rfind("glDeleteFramebuffers", 0) == 0 || c.rfind("glDeleteTextures", 0) == 0; }))
        << "the temporary is freed: " << ::testing::PrintToString(after);
    // Without multisampling nothing is resolved.
    RenderSurfaceHandle plain = d.CreateRenderColorSurface(d.CreateTextureID(), 8, 8, 1, 0, kTexDim2D, 0, 0);
    d.SetRenderTargets(1, &plain, nullptr, 0, -1);
    const Calls plainCalls = fake.Calls([&] { EXPECT_TRUE(d.ReadbackImage(image, 0, 0, 8, 8, 0, 0)); });
    EXPECT_FALSE(Has(plainCalls, "glResolveMultisampleFramebufferAPPLE()"));
    d.DestroyRenderSurface(plain);
    d.DestroyRenderSurface(color);
}
} // namespace

TEST(RenderSurfaceGLES2, InvalidatingTheMainDeviceBindsTheDeferredTargetAndAuxiliaryNamesComeOnNeed)
{
    FakeDevice fake(2, FakeDriver(2), &AllFormats);
    GfxDeviceGLES20& d = *static_cast<GfxDeviceGLES20*>(fake.device);
    // As the main device, the process owns it from here.
    SetGfxDevice(&d);
    // Cleared so that the fixture does not delete a device it no longer owns.
    fake.device = nullptr;

    RenderSurfaceHandle color = d.CreateRenderColorSurface(d.CreateTextureID(), 8, 8, 1, 0, kTexDim2D, 0, 0);
    // Name 0 means that the framebuffer has not been made yet. The names are generated when an
    // operation first needs them.
    EXPECT_EQ(d.GetAuxiliaryFramebuffer(0), 0u);
    const Calls set = fake.Calls([&] { d.SetRenderTargets(1, &color, nullptr, 0, -1); });
    EXPECT_EQ(CountPrefix(set, "glBindFramebuffer"), 0) << ::testing::PrintToString(set); // binding stays deferred
    EXPECT_NE(d.GetAuxiliaryFramebuffer(0), 0u);
    EXPECT_EQ(d.GetAuxiliaryFramebuffer(1), 0u); // a target change needs only the first

    // Something outside the device changed GL state: the invalidation binds
    // the active target that nobody had bound yet, once.
    const Calls invalidate = fake.Calls([&] { d.InvalidateState(); });
    EXPECT_GE(CountPrefix(invalidate, "glBindFramebuffer"), 1) << ::testing::PrintToString(invalidate);
    // The first invalidation has bound the target, so there is no deferred bind left for a second
    // one to carry out.
    EXPECT_EQ(CountPrefix(fake.Calls([&] { d.InvalidateState(); }), "glBindFramebuffer"), 0);

    RenderSurfaceHandle other = d.CreateRenderColorSurface(d.CreateTextureID(), 8, 8, 1, 0, kTexDim2D, 0, 0);
    // Resolving from one surface into another needs a second framebuffer besides the first, and
    // this is what brings the second name into being.
    d.ResolveColorSurface(color, other);
    EXPECT_NE(d.GetAuxiliaryFramebuffer(1), 0u);

    // After a context loss the names are forgotten without GL calls.
    const Calls reload = fake.Calls([&] { d.ForgetRenderTargetObjects(); });
    EXPECT_EQ(CountPrefix(reload, "glDeleteFramebuffers"), 0);
    EXPECT_EQ(d.GetAuxiliaryFramebuffer(0), 0u);
    EXPECT_EQ(d.GetAuxiliaryFramebuffer(1), 0u);

    // The handles outlive the forgotten GL names and are still released one by one, while the
    // device they are destroyed through is there.
    d.DestroyRenderSurface(other);
    d.DestroyRenderSurface(color);
    SetGfxDevice(nullptr);
}

namespace
{
// Without a display surface the ES 2.0 device takes the framebuffer bound
// at its first bind as the back buffer, in the colour format its bit counts
// give and the depth format its depth bits give.
TEST(RenderSurfaceGLES20, TheBackBufferFormatsComeFromTheBoundFramebuffersBits)
{
    // The bit counts the driver reports for the bound framebuffer, and the colour and depth format
    // numbers the back buffer must end up with.
    struct Case
    {
        GLint r, g, b, a, depth;
        int format;
        int depthFormat;
    };
    // Alpha separates the 16-bit layouts: 4444 gives 5 and 5551 gives 6. Eight bits per colour
    // give 0 with or without alpha. For depth, no bits give 0, 16 bits give 1, and both 24 and 32
    // bits give 2.
    const Case cases[] = {
        {5, 6, 5, 0, 16, 4, 1}, {4, 4, 4, 4, 24, 5, 2}, {5, 5, 5, 1, 0, 6, 0}, {8, 8, 8, 8, 24, 0, 2}, {8, 8, 8, 0, 32, 0, 2},
    };
    for (const Case& c : cases)
    {
        GLESOverrides o = FakeDriver(2);
        o.integers[GL_RED_BITS] = {c.r};
        o.integers[GL_GREEN_BITS] = {c.g};
        o.integers[GL_BLUE_BITS] = {c.b};
        o.integers[GL_ALPHA_BITS] = {c.a};
        o.integers[GL_DEPTH_BITS] = {c.depth};
        // A new device for each case, since the formats are settled at a device's first bind and
        // the bit counts must be in place before that.
        FakeDevice fake(2, o);
        GfxDevice& d = *fake.device;
        const float black[4] = {0, 0, 0, 1};
        // The clear is there for its side effect: it triggers the first bind, and the formats are
        // read from the bits at that moment.
        d.Clear(kGfxClearColor, black, 1.0f, 0);
        const auto* color = static_cast<const RenderSurfaceGLES2*>(d.GetBackBufferColorSurface());
        const auto* depth = static_cast<const RenderSurfaceGLES2*>(d.GetBackBufferDepthSurface());
        EXPECT_EQ(color->format, c.format) << c.r << c.g << c.b << c.a;
        EXPECT_EQ(depth->depth, c.depthFormat) << c.depth;
    }
}
} // namespace
