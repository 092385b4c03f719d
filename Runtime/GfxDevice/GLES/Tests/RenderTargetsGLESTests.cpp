// Render targets and read-backs on the machine's ES 2.0 and ES 3.0: what is
// drawn into a render texture can be sampled in a second pass and read back,
// and read-backs never write outside the target or the destination.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Platform/GLES/GLESProgram.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"
#include "Runtime/Image/Image.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The side has to stay 16 for the gradient to work: the shader divides by 15.0 and GradientChannel
// multiplies by 17, so the last index, 15, gives exactly 1.0 and 255. Another size means changing
// both.
constexpr int kSize = 16;
using Pixels = std::vector<uint8_t>;

// A failed link is reported with the log and both sources, but does not stop the caller, which
// then carries on with program 0. The name list holds just pos, and Draw feeds the positions
// through attribute 0.
GLuint Link(const char* vs, const char* fs)
{
    std::string log;
    const GLuint program = LinkGLESProgram(vs, fs, {"pos"}, &log);
    EXPECT_NE(program, 0u) << log << vs << "\n" << fs;
    return program;
}

const char* kVS = "attribute vec2 pos; void main() { gl_Position = vec4(pos, 0.0, 1.0); }";
// A distinct colour per pixel: (17x, 17y, 64, 255) on a 16 x 16 target.
const char* kGradientFS =
    "precision highp float; void main() { gl_FragColor = vec4(floor(gl_FragCoord.xy) / 15.0, 0.25, 1.0); }";
// gl_FragCoord lies at pixel centres, so dividing by the size hits texel centres: pixel 3 of 16
// reads at 3.5 / 16, the middle of texel 3. The pass is therefore a one-to-one copy.
const char* kSampleFS = "precision highp float; uniform sampler2D tex; uniform vec2 size;"
                        " void main() { gl_FragColor = texture2D(tex, gl_FragCoord.xy / size); }";
const char* kWhiteFS = "precision highp float; void main() { gl_FragColor = vec4(1.0); }";

// Holds for 0 to 15 only, where 15 gives 255; 16 would be 272 and wrap to 16 in the cast.
uint8_t GradientChannel(int i) { return uint8_t(17 * i); }

// What the gradient puts at (x, y).
const uint8_t* Expected(int x, int y)
{
    // The buffer is shared by all calls, so a returned pointer shows the latest pixel asked for.
    // Use it before calling again.
    static uint8_t pixel[4];
    pixel[0] = GradientChannel(x);
    pixel[1] = GradientChannel(y);
    // The shader's 0.25 is 63.75 in 8 bits, which rounds to 64.
    pixel[2] = 64;
    pixel[3] = 255;
    return pixel;
}

::testing::AssertionResult IsGradient(const uint8_t* p, int x, int y)
{
    const uint8_t* e = Expected(x, y);
    // One step of difference per channel is allowed for rounding in the conversion to 8 bits: at x
    // = 7 red may be 118 to 120.
    for (int c = 0; c < 4; ++c)
        if (std::abs(int(p[c]) - int(e[c])) > 1)
            return ::testing::AssertionFailure() << "(" << x << ", " << y << ") channel " << c << ": " << int(p[c]) << " vs " << int(e[c]);
    return ::testing::AssertionSuccess();
}

// The parameter is the ES major version, 2 or 3. Each test gets its own context and device with a
// 16 x 16 main display, and starts with the back buffer as its target.
class RealRenderTargets : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        GLESContext* context = GLESContext::Create(GetParam());
        // A fatal failure here skips the test body, but gtest still runs TearDown, which is why
        // that checks device for null.
        ASSERT_NE(context, nullptr);
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(kSize, kSize);
        gles = static_cast<GfxDeviceGLES*>(es3() ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20());
        ASSERT_NE(gles, nullptr);
        gradient = Link(kVS, kGradientFS);
        sample = Link(kVS, kSampleFS);
        white = Link(kVS, kWhiteFS);
        // Four corners of clip space in strip order, two floats each; drawn as a triangle strip
        // they cover the whole viewport.
        const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        gGL.GenBuffers(1, &quadBuffer);
        gGL.BindBuffer(GL_ARRAY_BUFFER, quadBuffer);
        gGL.BufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        // Raw GL up to this point runs without a GLESTestDirectScope. Once the device is wrapped,
        // the fixture's raw GL calls sit inside one.
        device = WrapGLESTestDevice(gles);
        device->SetViewport(0, 0, kSize, kSize);
        // Drops what start-up logged, so that tests expecting an empty log see only their own
        // messages.
        log.Take();
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            {
                // The inner block ends the scope before the device it refers to is destroyed.
                GLESTestDirectScope direct(*device);
                gGL.DeleteBuffers(1, &quadBuffer);
            }
            DestroyGLESTestDevice(device);
        }
        // The context goes only after the device, and the global caps are reset so that one test's
        // ES version does not leak into the next.
        SetGLESMainContext(nullptr);
        gGraphicsCaps = GraphicsCaps();
    }
    bool es3() const { return GetParam() == 3; }

    // Draws with raw GL into what the device has bound (the ES 2.0 device
    // binds its deferred target first).
    void Draw(GLuint program, const float* vertices = nullptr, int count = 4, GLenum mode = GL_TRIANGLE_STRIP)
    {
        // With no vertices given, the full-screen quad in quadBuffer is drawn; otherwise vertices
        // must hold count tightly packed pairs of floats in clip space.
        GLESTestDirectScope direct(*device);
        device->BeginExternalRendering();
        // State left by earlier device calls, such as a scissor or a colour mask, could hide
        // pixels the tests compare, so all of it is set here.
        gGL.Disable(GL_BLEND);
        gGL.Disable(GL_DEPTH_TEST);
        gGL.Disable(GL_CULL_FACE);
        gGL.Disable(GL_SCISSOR_TEST);
        gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gGL.UseProgram(program);
        if (vertices != nullptr)
        {
            // The pointer is read as a client address only while no array buffer is bound; with
            // one bound, GL would take it as an offset into that buffer. In the other branch
            // nullptr is such an offset, zero.
            gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
            gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        }
        else
        {
            gGL.BindBuffer(GL_ARRAY_BUFFER, quadBuffer);
            gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        gGL.EnableVertexAttribArray(0);
        gGL.DrawArrays(mode, 0, count);
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        // The raw calls above changed the program, buffers and switches behind the device's back,
        // so its record of GL state can no longer be relied on.
        device->InvalidateState();
    }
    void DrawTexture(TextureID texture)
    {
        // Draw opens a second scope inside this one, so the scopes must be able to nest.
        GLESTestDirectScope direct(*device);
        device->BeginExternalRendering();
        gGL.ActiveTexture(GL_TEXTURE0);
        gGL.BindTexture(GL_TEXTURE_2D, GetGLTextureNameGLES(texture));
        // GL's default minifying filter expects mipmaps, and a texture without them would be
        // incomplete and not give its contents. Nearest filtering also keeps neighbouring texels
        // from blending.
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Uniforms go to the program in use, so it has to be selected before they are set; Draw
        // selects it again.
        gGL.UseProgram(sample);
        gGL.Uniform1i(gGL.GetUniformLocation(sample, "tex"), 0);
        const float size[2] = {float(kSize), float(kSize)};
        gGL.Uniform2fv(gGL.GetUniformLocation(sample, "size"), 1, size);
        Draw(sample);
    }
    // Tests call this before destroying their surfaces, since destroying one that is still the
    // active target is a case of its own, which logs a message on ES 2.0.
    void SetBackBuffer()
    {
        RenderSurfaceHandle color = device->GetBackBufferColorSurface();
        device->SetRenderTargets(1, &color, device->GetBackBufferDepthSurface(), 0, -1);
    }
    Pixels Capture(int x = 0, int y = 0, int w = kSize, int h = kSize)
    {
        // Four bytes per pixel, rows from the bottom up. The 0xCD fill makes pixels the read-back
        // never wrote show up in comparisons instead of passing as zero. Both w and h must not be
        // negative.
        Pixels out(size_t(w) * size_t(h) * 4, 0xCD);
        EXPECT_TRUE(device->CaptureScreenshot(x, y, w, h, out.data()));
        return out;
    }

    GLenum GLError()
    {
        // glGetError clears the flag it returns, so asking also resets it for the next check.
        GLESTestDirectScope direct(*device);
        return gGL.GetError();
    }

    LogCapture log;
    // The real device, and the one the test draws through (the same unless a
    // second run puts another in front of it).
    GfxDeviceGLES* gles = nullptr;
    GfxDevice* device = nullptr;
    GLuint gradient = 0, sample = 0, white = 0, quadBuffer = 0;
};

std::string VersionName(const ::testing::TestParamInfo<int>& info) { return info.param == 3 ? "ES3" : "ES2"; }

TEST_P(RealRenderTargets, RendersToATextureSamplesItInASecondPassAndReadsItBack)
{
    const TextureID texture = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(texture, kSize, kSize, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, kSize, kSize, 1, kTexDim2D, 2, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    device->SetRenderTargets(1, &color, depth, 0, -1);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
    Draw(gradient);

    // The second pass draws the texture over the whole back buffer.
    SetBackBuffer();
    // Black has blue 0 where the gradient has 64, so a pixel the second pass misses fails the
    // comparison.
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    DrawTexture(texture);
    const Pixels screen = Capture();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_TRUE(IsGradient(&screen[size_t(y * kSize + x) * 4], x, y));

    // The same frame through an image of another format, and from the
    // render texture itself.
    Image rgb(kSize, kSize, kTexFormatRGB24);
    ASSERT_TRUE(device->ReadbackImage(rgb, 0, 0, kSize, kSize, 0, 0));
    // Three bytes per pixel here, so byte 21 of row 5 is pixel (7, 5), expected to be 119 in red
    // and 85 in green.
    EXPECT_EQ(rgb.GetRowPtr(5)[3 * 7 + 0], GradientChannel(7));
    EXPECT_EQ(rgb.GetRowPtr(5)[3 * 7 + 1], GradientChannel(5));
    device->SetRenderTargets(1, &color, depth, 0, -1);
    // A 2 x 2 rectangle away from the origin shows that the offset is honoured: byte 12 starts its
    // fourth pixel, which is (4, 5) in the target.
    const Pixels target = Capture(3, 4, 2, 2);
    EXPECT_TRUE(IsGradient(&target[0], 3, 4));
    EXPECT_TRUE(IsGradient(&target[12], 4, 5));

    SetBackBuffer();
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    // Destroying a surface also clears the caller's handle.
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(GLError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(log.Take().empty());
}

TEST_P(RealRenderTargets, ReadBacksClipToTheTargetAndTheDestination)
{
    // No target was set, so this draws into the back buffer, which the reads below use too.
    Draw(gradient);
    struct Case
    {
        int x, y, w, h;
        bool ok;
    };
    const Case cases[] = {
        {2, 3, 4, 5, true},    // inside
        {-2, -3, 6, 6, true},  // over the left and bottom edges
        {12, 13, 8, 8, true},  // over the right and top edges
        {-4, 10, 24, 2, true}, // wider than the target
        {16, 0, 4, 4, false},  // just right of it
        {0, -5, 4, 5, false},  // just below it
        {0, 0, 0, 4, false},   // empty
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        // The 64 extra bytes are a guard zone behind the rectangle: a 4 x 5 read has 80 bytes of
        // pixels and 144 in all.
        Pixels out(size_t(std::max(c.w, 0)) * size_t(c.h) * 4 + 64, 0xCD);
        EXPECT_EQ(device->CaptureScreenshot(c.x, c.y, c.w, c.h, out.data()), c.ok);
        for (int j = 0; j < c.h; ++j)
            for (int i = 0; i < c.w; ++i)
            {
                // Clipping must not shift the pixels: out[(i, j)] stands for target pixel (c.x +
                // i, c.y + j) even when part is cut off. For the rectangle at (-2, -3), target
                // pixel (0, 0) lands at i = 2, j = 3, index 20. In the rejected cases no position
                // is inside, so the whole buffer must keep its fill.
                const int x = c.x + i, y = c.y + j;
                const uint8_t* p = &out[size_t(j * c.w + i) * 4];
                if (x >= 0 && y >= 0 && x < kSize && y < kSize)
                    ASSERT_TRUE(IsGradient(p, x, y));
                else
                    ASSERT_EQ(p[0], 0xCD) << i << "," << j;
            }
        for (size_t i = size_t(std::max(c.w, 0)) * size_t(c.h) * 4; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xCD);
        // The empty rectangle must fail as well, but no message is asked of it.
        if (!c.ok && c.w > 0)
        {
            EXPECT_TRUE(log.Contains("lies outside")) << ::testing::PrintToString(log.Messages());
        }
        // Empties the log so that one case's message cannot satisfy the next.
        log.Take();
    }

    // An image read: the rectangle hangs over the target's right edge and
    // the destination over the image's top edge.
    std::vector<uint8_t> memory(8 * 8 * 4 + 64, 0x5A);
    // The image writes straight into memory, which lets the test look at the bytes around the
    // copied part and at the guard zone behind it.
    ImageRef image(8, 8, 8 * 4, kTexFormatRGBA32, memory.data());
    // Reads from (12, 0) and writes from (1, 4). Only target columns 12 to 15 exist, and only four
    // rows fit in the image, so a 4 x 4 block arrives in columns 1 to 4, rows 4 to 7.
    ASSERT_TRUE(device->ReadbackImage(image, 12, 0, 8, 8, 1, 4));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const uint8_t* p = &memory[size_t(y * 8 + x) * 4];
            // Maps an image pixel back to its source: x = 1 comes from column 12, x = 4 from
            // column 15, and x = 5 would need column 16, which is outside and must stay untouched.
            const int sx = 12 + x - 1, sy = y - 4;
            if (x >= 1 && y >= 4 && sx < kSize)
                ASSERT_TRUE(IsGradient(p, sx, sy)) << x << "," << y;
            else
                ASSERT_EQ(p[0], 0x5A) << x << "," << y;
        }
    for (size_t i = 8 * 8 * 4; i < memory.size(); ++i)
        ASSERT_EQ(memory[i], 0x5A);
    // Column 8 is just past the 8-pixel-wide image, so nothing is left to write and the read must
    // fail.
    EXPECT_FALSE(device->ReadbackImage(image, 0, 0, 4, 4, 8, 0));
}

TEST_P(RealRenderTargets, DestroyingTheActiveTargetFallsBackToTheBackBuffer)
{
    const TextureID texture = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(texture, kSize, kSize, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    ASSERT_NE(color, nullptr);
    device->SetRenderTargets(1, &color, nullptr, 0, -1);
    Draw(white);
    // The surface is still bound here; the device has to switch to the back buffer by itself.
    device->DestroyRenderSurface(color);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    if (!es3())
    {
        EXPECT_TRUE(log.Contains("Destroying active render texture"));
    }
    // Drawing goes on into the back buffer.
    Draw(gradient);
    const Pixels screen = Capture();
    // One pixel with different x and y is enough to show that the gradient reached the back buffer
    // and that the axes are not swapped.
    EXPECT_TRUE(IsGradient(&screen[size_t(9 * kSize + 2) * 4], 2, 9));
    EXPECT_EQ(GLError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(GLES, RealRenderTargets, ::testing::Values(2, 3), VersionName);

// gtest ties a TEST_P to the fixture it names, so this subclass gets its own tests and parameter
// list without running those of the base again.
class RealRenderTargetsES3 : public RealRenderTargets
{
};

TEST_P(RealRenderTargetsES3, MultisampledTargetsResolveForScreenshotsAndIntoTextures)
{
    // The test asks for four samples, so a device with a lower limit fails here.
    ASSERT_GE(gGraphicsCaps.sampleLimit, 4);
    RenderSurfaceHandle msaa = device->CreateRenderColorSurface(0, kSize, kSize, 4, 0, kTexDim2D, kRTFormatARGB32, 0);
    ASSERT_NE(msaa, nullptr);
    EXPECT_EQ(msaa->samples, 4);
    device->SetRenderTargets(1, &msaa, nullptr, 0, -1);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearColor, black, 1.0f, 0);
    // A triangle whose diagonal edge crosses pixels part-way.
    const float triangle[6] = {-1, -1, 1, -1, -1, 1};
    Draw(white, triangle, 3, GL_TRIANGLES);
    const Pixels shot = Capture();
    int partial = 0;
    // Counts greys in the red channel. With four samples, one to three covered ones average to
    // about 64, 128 or 191, well between the bounds; without multisampling there would be only 0
    // and 255.
    for (size_t i = 0; i < shot.size(); i += 4)
        if (shot[i] > 10 && shot[i] < 245)
            ++partial;
    EXPECT_GT(partial, 0) << "no edge pixel was resolved from several samples";
    // The first pixel, (0, 0), is wholly inside the triangle; the last, (15, 15), is wholly
    // outside and keeps the clear colour.
    EXPECT_EQ(shot[0], 255);
    EXPECT_EQ(shot[size_t(kSize * kSize - 1) * 4], 0);

    // The resolve into a texture holds the same pixels.
    const TextureID texture = device->CreateTextureID();
    RenderSurfaceHandle resolved = device->CreateRenderColorSurface(texture, kSize, kSize, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    device->ResolveColorSurface(msaa, resolved);
    device->SetRenderTargets(1, &resolved, nullptr, 0, -1);
    // Compared byte for byte, edge pixels included, since both images come from resolving the same
    // samples.
    EXPECT_EQ(Capture(), shot);

    // A grab from the multisampled target goes through the cache too.
    const TextureID grabbedTexture = device->CreateTextureID();
    RenderSurfaceHandle grabbed = device->CreateRenderColorSurface(grabbedTexture, 8, 8, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    device->SetRenderTargets(1, &msaa, nullptr, 0, -1);
    // Takes the lower right quarter, so grabbed pixel (x, y) must equal (x + 8, y) in the
    // screenshot. That quarter holds eight of the edge pixels, from (15, 0) to (8, 7), so the
    // resolve is tested too.
    device->GrabIntoRenderTexture(grabbed, nullptr, 8, 0, 8, 8);
    device->SetRenderTargets(1, &grabbed, nullptr, 0, -1);
    const Pixels grab = Capture(0, 0, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(grab[size_t(y * 8 + x) * 4], shot[size_t(y * kSize + x + 8) * 4]) << x << "," << y;

    SetBackBuffer();
    device->DestroyRenderSurface(msaa);
    device->DestroyRenderSurface(resolved);
    device->DestroyRenderSurface(grabbed);
    EXPECT_EQ(GLError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(log.Take().empty());
}

TEST_P(RealRenderTargetsES3, ADepthOnlyTargetGivesNoScreenshot)
{
    // With no colour surface bound there is nothing to read: the call must return false, log why
    // and leave the destination as it was.
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, kSize, kSize, 1, kTexDim2D, 2, 0);
    device->SetRenderTargets(0, nullptr, depth, 0, -1);
    // Exactly the 2 x 2 pixels asked for, at four bytes each.
    Pixels out(16, 0xCD);
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, 2, 2, out.data()));
    EXPECT_TRUE(log.Contains("Active FBO is not compatible with screenshots"));
    EXPECT_EQ(out, Pixels(16, 0xCD));
    SetBackBuffer();
    device->DestroyRenderSurface(depth);
}

INSTANTIATE_TEST_SUITE_P(GLES, RealRenderTargetsES3, ::testing::Values(3), VersionName);

class RealRenderTargetsES2 : public RealRenderTargets
{
};

TEST_P(RealRenderTargetsES2, AReadFromAnIncompleteTargetFails)
{
    // Sizes that differ make an ES 2.0 framebuffer incomplete, and reading
    // from it is a GL error, which must not pass for success.
    const TextureID texture = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(texture, kSize, kSize, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    // An 8 x 8 depth surface beside the 16 x 16 colour one makes the mismatch.
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 1, 0);
    device->SetRenderTargets(1, &color, depth, 0, -1);
    Pixels out(16, 0xCD);
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, 2, 2, out.data()));
    EXPECT_TRUE(log.Contains("GL error"));
    SetBackBuffer();
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    // Clears an error flag that may still be set after the failed read; the value does not matter
    // here.
    GLError();
}

INSTANTIATE_TEST_SUITE_P(GLES, RealRenderTargetsES2, ::testing::Values(2), VersionName);
} // namespace
