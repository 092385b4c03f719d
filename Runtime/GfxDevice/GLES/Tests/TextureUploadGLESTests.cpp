// Texture upload on the machine's ES 2.0 and ES 3.0: what GL samples from an
// uploaded texture is what the engine's image code says the bytes mean.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Platform/GLES/GLESProgram.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/Tests/ETC2ReferenceBlocks.h"
#include "Runtime/Image/TextureFormat.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using Pixels = std::vector<uint8_t>; // RGBA32, row 0 first

// Uses EXPECT because ASSERT needs a void function; on failure the caller gets 0 and the sources
// are in the message. Sampler::Begin feeds attribute 0 without looking it up, so it depends on
// "pos" being placed there by the name list.
GLuint Link(const char* vs, const char* fs)
{
    std::string log;
    const GLuint program = LinkGLESProgram(vs, fs, {"pos"}, &log);
    EXPECT_NE(program, 0u) << log << vs << "\n" << fs;
    return program;
}

// Maps clip space -1..1 to texture space 0..1 without a flip, so texture row 0 lands in
// framebuffer row 0 and glReadPixels returns the rows in upload order.
const char* kQuadVS = "attribute vec2 pos; varying vec2 uv; void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }";
const char* k2DFS = "precision highp float; uniform sampler2D tex; varying vec2 uv; void main() { gl_FragColor = texture2D(tex, uv); }";
// The direction is a uniform and not derived from the position, so the whole draw samples one
// point of one face.
const char* kCubeFS = "precision highp float; uniform samplerCube tex; uniform vec4 dir; void main() { gl_FragColor = textureCube(tex, dir.xyz); }";
const char* k3DVS = "#version 300 es\nin vec2 pos; out vec2 uv; void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }";
// ES 3.0 shaders have no default precision for sampler3D, so it has to be declared for the shader
// to compile.
const char* k3DFS = "#version 300 es\nprecision highp float; precision highp sampler3D; uniform sampler3D tex; uniform float z; in vec2 uv;"
                    " out vec4 color; void main() { color = texture(tex, vec3(uv, z)); }";

// Draws a texture over an RGBA8 target of the sampled size and reads it.
class Sampler
{
public:
    // Needs a current GL context. The 3D program is built for ES 3.0 alone, since its shaders are
    // version 300; on ES 2.0 `m_3D` stays 0 and Sample3D must not be called.
    explicit Sampler(bool es3)
    {
        m_2D = Link(kQuadVS, k2DFS);
        m_Cube = Link(kQuadVS, kCubeFS);
        if (es3)
            m_3D = Link(k3DVS, k3DFS);
        // Corner order for a triangle strip: bottom left, bottom right, top left, top right.
        const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        gGL.GenBuffers(1, &m_Quad);
        gGL.BindBuffer(GL_ARRAY_BUFFER, m_Quad);
        gGL.BufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        gGL.GenFramebuffers(1, &m_Framebuffer);
        gGL.GenTextures(1, &m_Target);
    }
    // Makes GL calls, so the context must still be current; the fixture's Destroy deletes the
    // sampler before it drops the context.
    ~Sampler()
    {
        gGL.DeleteFramebuffers(1, &m_Framebuffer);
        gGL.DeleteTextures(1, &m_Target);
        gGL.DeleteBuffers(1, &m_Quad);
    }

    // Nearest sampling; with mipmaps the size of the draw picks the level.
    Pixels Sample2D(GLuint texture, int width, int height, bool mipmapped = false)
    {
        // Begin has to come first: it binds the render target to the same unit and target. Binding
        // the source afterwards puts it in place and keeps the draw from sampling the texture it
        // renders to.
        Begin(width, height, m_2D);
        gGL.BindTexture(GL_TEXTURE_2D, texture);
        // The level follows from texels per pixel: an 8x8 texture drawn at 2x2 covers 4 texels a
        // pixel, which selects level 2. Drawing at a level's own size therefore shows that level.
        SetNearest(GL_TEXTURE_2D, mipmapped);
        return Draw(width, height);
    }
    // One pixel is enough, as the direction is constant over the draw. The uniform is a vec4 whose
    // last component the shader ignores.
    Pixels SampleCube(GLuint texture, float x, float y, float z)
    {
        Begin(1, 1, m_Cube);
        gGL.BindTexture(GL_TEXTURE_CUBE_MAP, texture);
        SetNearest(GL_TEXTURE_CUBE_MAP, false);
        const GLfloat dir[4] = {x, y, z, 0.0f};
        gGL.Uniform4fv(gGL.GetUniformLocation(m_Cube, "dir"), 1, dir);
        return Draw(1, 1);
    }
    // `z` is the normalised depth coordinate; callers pass the centre of a slice, (slice + 0.5) /
    // depth, so that nearest sampling cannot land on a neighbour.
    Pixels Sample3D(GLuint texture, int width, int height, float z)
    {
        Begin(width, height, m_3D);
        gGL.BindTexture(GL_TEXTURE_3D, texture);
        SetNearest(GL_TEXTURE_3D, false);
        gGL.TexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        gGL.Uniform1fv(gGL.GetUniformLocation(m_3D, "z"), 1, &z);
        return Draw(width, height);
    }
    GLuint Framebuffer() const { return m_Framebuffer; }
    // Leaves the target of the last draw bound for reading.
    void BindTarget(GLuint texture, int width, int height)
    {
        // Public because the read-back test uses it to make an uploaded texture the framebuffer
        // that is read. An ASSERT here ends this function alone, not the calling test; width and
        // height serve the message.
        gGL.BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        ASSERT_EQ(gGL.CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE)) << width << "x" << height;
    }

private:
    void Begin(int width, int height, GLuint program)
    {
        gGL.ActiveTexture(GL_TEXTURE0);
        gGL.BindTexture(GL_TEXTURE_2D, m_Target);
        // Storage of exactly the sampled size, so each output pixel matches one texel of the
        // level. The contents start undefined, which is harmless because the quad covers the whole
        // target.
        gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        BindTarget(m_Target, width, height);
        gGL.Viewport(0, 0, width, height);
        // The device shares this context and may have left blending, tests or a colour mask on,
        // which would change or drop the pixels drawn.
        gGL.Disable(GL_BLEND);
        gGL.Disable(GL_DEPTH_TEST);
        gGL.Disable(GL_CULL_FACE);
        gGL.Disable(GL_SCISSOR_TEST);
        gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gGL.UseProgram(program);
        gGL.Uniform1i(gGL.GetUniformLocation(program, "tex"), 0);
        gGL.BindBuffer(GL_ARRAY_BUFFER, m_Quad);
        // With a buffer bound, the null pointer means offset 0 into that buffer.
        gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        gGL.EnableVertexAttribArray(0);
    }
    static void SetNearest(GLenum target, bool mipmapped)
    {
        // GL's initial minifying filter uses mipmaps, and with it a texture of a single level is
        // incomplete and samples as black. The setting is stored in the texture object, so it is
        // made again for each draw.
        gGL.TexParameteri(target, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        gGL.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // ES 2.0 also calls for clamping when a texture's sides are not powers of two.
        gGL.TexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gGL.TexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    Pixels Draw(int width, int height)
    {
        gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Filled with 0xCD, so that a failed read leaves a recognisable pattern and cannot pass
        // for black or cleared pixels.
        Pixels out(size_t(width) * size_t(height) * 4, 0xCD);
        gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gGL.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        // GL keeps an error flag until it is read, so this also reports errors from earlier calls,
        // the upload included.
        EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
        return out;
    }

    GLuint m_2D = 0, m_Cube = 0, m_3D = 0;
    GLuint m_Quad = 0, m_Framebuffer = 0, m_Target = 0;
};

// Which channels a format defines (the others are GL's own constants).
enum ChannelMask
{
    // Bit i stands for channel i in R, G, B, A order, as `Near` tests it: 15 is all four and 8 is
    // alpha.
    kRGBA = 15,
    kAlphaOnly = 8,
};

::testing::AssertionResult Near(const Pixels& actual, const Pixels& expected, int tolerance, int mask = kRGBA)
{
    // Reports the first differing byte by pixel and channel. A size mismatch is a failure in
    // itself, which also keeps the loop inside both buffers.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.size() << " vs " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i)
        if ((mask >> (i % 4)) & 1)
            if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
                return ::testing::AssertionFailure() << "pixel " << i / 4 << " channel " << i % 4 << ": " << int(actual[i]) << " vs "
                                                     << int(expected[i]);
    return ::testing::AssertionSuccess();
}

Pixels Solid(int count, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    Pixels p;
    for (int i = 0; i < count; ++i)
        p.insert(p.end(), {r, g, b, a});
    return p;
}

// A w x h RGBA32 picture with a distinct colour per pixel.
Pixels Pattern(int width, int height, int seed = 0)
{
    // Channels wrap modulo 256: index 0 is (3, 255, 90, 255) and index 1 is (20, 226, 131, 242).
    // The factors are odd, so no channel repeats a value within 256 pixels, and a swapped row or
    // channel shows. `seed` shifts the index.
    Pixels p;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int i = y * width + x + seed;
            p.insert(p.end(), {uint8_t(17 * i + 3), uint8_t(255 - 29 * i), uint8_t(90 + 41 * i), uint8_t(255 - 13 * i)});
        }
    return p;
}

// The source bytes of `format` for an RGBA32 picture, through the blitter.
std::vector<uint8_t> Encode(const Pixels& rgba, int width, int height, int format)
{
    // 16 spare bytes during the blit, trimmed afterwards so that the size of the result is the
    // exact image size and can be passed on as the upload size.
    std::vector<uint8_t> out(size_t(CalculateImageSize(width, height, format)) + 16);
    // ImageRef takes a mutable pointer even for a source, hence the const_cast.
    ImageRef src(width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(rgba.data()));
    ImageRef dst(width, height, GetRowBytesFromWidthAndFormat(width, format), format, out.data());
    dst.BlitFrom(src);
    out.resize(size_t(CalculateImageSize(width, height, format)));
    return out;
}

// The channel masks of the 16-bit formats, R, G, B, A (0: no channel, reads 255).
bool PackedMasks(int format, uint16_t masks[4])
{
    const uint16_t argb4444[4] = {0x0F00, 0x00F0, 0x000F, 0xF000}, rgba4444[4] = {0xF000, 0x0F00, 0x00F0, 0x000F},
                   rgb565[4] = {0xF800, 0x07E0, 0x001F, 0};
    // Formats other than these three give a null pointer; `masks` is then left untouched and the
    // result is false, so callers must check it before using the masks.
    const uint16_t* m = format == kTexFormatARGB4444 ? argb4444 : format == kTexFormatRGBA4444 ? rgba4444 : format == kTexFormatRGB565 ? rgb565 : nullptr;
    if (m != nullptr)
        std::copy(m, m + 4, masks);
    return m != nullptr;
}

// What the engine says bytes of `format` mean, as RGBA32. Packed channels
// expand to full range (15 and 31 read 255), as GL samples them.
Pixels Decode(const std::vector<uint8_t>& data, int width, int height, int format)
{
    // Takes one of three routes: masks for the 16-bit formats, the blitter for other image
    // formats, the software decoder for compressed ones. ETC1 is decoded as ETC2 RGB, which reads
    // ETC1 blocks the same way. The spare 16 bytes are cut off at the end.
    Pixels out(size_t(width) * size_t(height) * 4 + 16);
    uint16_t masks[4];
    if (PackedMasks(format, masks))
    {
        for (int i = 0; i < width * height; ++i)
        {
            // Puts the little-endian word together byte by byte, so the result does not depend on
            // the machine's byte order or on alignment.
            const unsigned word = unsigned(data[size_t(i) * 2]) | unsigned(data[size_t(i) * 2 + 1]) << 8;
            for (int c = 0; c < 4; ++c)
            {
                // Isolates the lowest set bit: mask 0x07E0 gives 0x0020. Dividing by it moves a
                // channel down to bit 0 and turns the mask into its largest value, 63.
                const unsigned mask = masks[c], low = mask & (~mask + 1);
                // `low` is 0 for a channel the format lacks; the `max` avoids dividing by it.
                const unsigned max = mask / std::max(low, 1u);
                // Scales to 0..255 with rounding: a 6-bit green of 32 becomes (32 * 255 + 31) / 63
                // = 130. Absent channels read 255, which also skips the division by a zero `low`.
                out[size_t(i) * 4 + c] = mask == 0 ? 255 : uint8_t(((word & mask) / low * 255 + max / 2) / max);
            }
        }
    }
    else if (IsAnyImageFormat(format))
    {
        ImageRef src(width, height, GetRowBytesFromWidthAndFormat(width, format), format, const_cast<uint8_t*>(data.data()));
        ImageRef dst(width, height, width * 4, kTexFormatRGBA32, out.data());
        dst.BlitFrom(src);
    }
    else
        EXPECT_TRUE(DecompressPVRTCAndETC2Image(format == kTexFormatETC_RGB4 ? kTexFormatETC2_RGB : format, width, height, data.data(),
                                                data.size(), width, height, out.data()));
    out.resize(size_t(width) * size_t(height) * 4);
    return out;
}

// The C++ standard fixes the output of mt19937, so a seed gives the same bytes on all machines and
// a failure can be repeated.
std::vector<uint8_t> RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> out(count);
    for (uint8_t& b : out)
        b = uint8_t(random());
    return out;
}

// Globals because the caps override is a plain function and cannot carry state. Create sets both
// before it installs the hook; a `g_SizeLimit` of 0 leaves the device's own limit.
bool g_ForceSoftware = false;
int g_SizeLimit = 0;
void OverrideCaps(GraphicsCaps& caps)
{
    // Clears the compressed formats and nothing else, which forces the software decoder while
    // plain formats keep their normal path.
    if (g_ForceSoftware)
        for (int f = 0; f < kTexFormatTotalCount; ++f)
            if (IsCompressedTextureFormat(f))
                caps.textureFormatSupported[f] = false;
    if (g_SizeLimit > 0)
        caps.textureSizeLimit = g_SizeLimit;
}

struct DeviceParam
{
    int version;
    bool forceSoftware;
};

// Runs its tests against a real context. SetUp builds context, device and sampler, and TearDown
// takes them down; a test may call Destroy and Create itself to get a device with another size
// limit. Textures made through NewTexture are deleted by Destroy.
class RealTextureUpload : public ::testing::TestWithParam<DeviceParam>
{
protected:
    void SetUp() override { Create(GetParam().forceSoftware, 0); }
    void TearDown() override { Destroy(); }

    void Create(bool forceSoftware, int sizeLimit)
    {
        // The order matters: the context must be current before the device is created, and the
        // override globals must be set before the hook can run.
        GLESContext* context = GLESContext::Create(GetParam().version);
        ASSERT_NE(context, nullptr);
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(8, 8);
        g_ForceSoftware = forceSoftware;
        g_SizeLimit = sizeLimit;
        SetGLESCapsOverride(OverrideCaps);
        device = static_cast<GfxDeviceGLES*>(es3() ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20());
        // Removed as soon as the device exists, so a device created later without an override is
        // not affected.
        SetGLESCapsOverride(nullptr);
        ASSERT_NE(device, nullptr);
        sampler = new Sampler(es3());
        // Drops the messages of device creation, so that tests see what their own uploads logged.
        log.Take();
    }
    void Destroy()
    {
        // Textures go first, while the device can still delete them, then the sampler with its GL
        // objects, then the device, and the context last. The null check covers a Create that
        // stopped at one of its assertions.
        for (TextureID id : textures)
            device->DeleteTexture(id);
        textures.clear();
        delete sampler;
        sampler = nullptr;
        if (device != nullptr)
            TEVLO_DELETE(device, kMemGfxDevice);
        device = nullptr;
        SetGLESMainContext(nullptr);
        // Puts the caps back to defaults, so forced formats or a small size limit do not leak into
        // the next test.
        gGraphicsCaps = GraphicsCaps();
    }
    bool es3() const { return GetParam().version == 3; }
    // Records the id for Destroy before the caller uses it, so textures are also released when a
    // test fails halfway.
    TextureID NewTexture()
    {
        textures.push_back(device->CreateTextureID());
        return textures.back();
    }
    // Uploads in linear colour space and passes the vector's full size as the data size. Tests
    // that need a wrong size call the device directly.
    TextureID Upload2D(const std::vector<uint8_t>& data, int width, int height, int format, int mipCount = 1, int skip = 0)
    {
        const TextureID id = NewTexture();
        device->UploadTexture2D(id, kTexDim2D, data.data(), int32_t(data.size()), width, height, format, mipCount, 0, skip, 0, 0);
        return id;
    }
    Pixels Sample(TextureID id, int width, int height, bool mipmapped = false)
    {
        // Goes past the device to the raw GL name. A name of 0 means that the id has no GL
        // texture, for example after a refused upload.
        const GLuint name = GetGLTextureNameGLES(id);
        EXPECT_NE(name, 0u);
        return sampler->Sample2D(name, width, height, mipmapped);
    }

    LogCapture log;
    GfxDeviceGLES* device = nullptr;
    Sampler* sampler = nullptr;
    std::vector<TextureID> textures;
};

// Test suffixes must be unique and alphanumeric: the four devices become ES2, ES3, ES2Software and
// ES3Software.
std::string ParamName(const ::testing::TestParamInfo<DeviceParam>& info)
{
    return "ES" + std::to_string(info.param.version) + (info.param.forceSoftware ? "Software" : "");
}

// ---- every format, 2D

struct FormatCase
{
    const char* name;
    int format;
    int width, height;
    std::vector<uint8_t> data;
    // Channels to compare. Alpha8 defines alpha alone, so its colour channels are left out.
    int mask;
    bool decodable; // the software decoder (or the blitter) gives its pixels
};

std::vector<uint8_t> Block(std::initializer_list<uint8_t> bytes) { return std::vector<uint8_t>(bytes); }

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<FormatCase> FormatCases()
{
    std::vector<FormatCase> cases;
    const Pixels picture = Pattern(4, 4);
    const int plain[] = {kTexFormatAlpha8, kTexFormatARGB4444, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB565,
                         kTexFormatBGR24, kTexFormatRGBA4444, kTexFormatBGRA32, kTexFormatARGBFloat, kTexFormatRGBAHalf};
    for (int format : plain)
    {
        // Alpha formats are compared in alpha alone; the rest must match in all four channels.
        const bool alpha = format == kTexFormatAlpha8 || format == kTexFormatAlpha16;
        cases.push_back({"plain", format, 4, 4, Encode(picture, 4, 4, format), alpha ? kAlphaOnly : kRGBA, true});
    }
    // Hand-made solid blocks: red, opaque.
    const std::vector<uint8_t> dxtColor = Block({0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0});
    cases.push_back({"DXT1", kTexFormatDXT1, 4, 4, dxtColor, kRGBA, false});
    // DXT3 puts 4 bits of alpha per pixel before the colour block; all ones mean opaque.
    cases.push_back({"DXT3", kTexFormatDXT3, 4, 4, Concat(Block({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), dxtColor), kRGBA, false});
    // DXT5 starts with two alpha end points, 255 and 0, and zero indices select the first, so the
    // block is opaque.
    cases.push_back({"DXT5", kTexFormatDXT5, 4, 4, Concat(Block({0xFF, 0x00, 0, 0, 0, 0, 0, 0}), dxtColor), kRGBA, false});
    // A void-extent block: one colour (16-bit channels) over the block.
    cases.push_back({"ASTC", kTexFormatASTC_RGBA_4x4, 4, 4,
                     Block({0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF}), kRGBA, false});

    const auto reference = etc2reference::MakeReferenceBlocks();
    // Just these two modes exist in ETC1; the other ETC2 modes use bit patterns that ETC1 does not
    // define.
    for (const auto& block : reference)
        if (block.name == "individual" || block.name == "differential")
            cases.push_back({"ETC1", kTexFormatETC_RGB4, 4, 4, block.data, kRGBA, true});
    // An 8x8 image is four blocks: 32 bytes at 8 bytes a block, 64 for RGBA8 with its extra alpha
    // block.
    cases.push_back({"ETC2 RGB", kTexFormatETC2_RGB, 8, 8, RandomBytes(32, 1), kRGBA, true});
    cases.push_back({"ETC2 RGBA1", kTexFormatETC2_RGBA1, 8, 8, RandomBytes(32, 2), kRGBA, true});
    cases.push_back({"ETC2 RGBA8", kTexFormatETC2_RGBA8, 8, 8, RandomBytes(64, 3), kRGBA, true});
    for (int format = kTexFormatPVRTC_RGB2; format <= kTexFormatPVRTC_RGBA4; ++format)
        cases.push_back({"PVRTC", format, 8, 8, RandomBytes(size_t(CalculateImageSize(8, 8, format)), unsigned(format)), kRGBA, true});
    return cases;
}

Pixels ExpectedFor(const FormatCase& c)
{
    // Relies on the DXT ids being contiguous. These formats have no software decoder to ask, so
    // the expected colour is written out by hand.
    if (c.format >= kTexFormatDXT1 && c.format <= kTexFormatDXT5)
        return Solid(16, 255, 0, 0, 255);
    // The block's 16-bit channels are 0xFFFF, 0x0000, 0x8080 and 0xFFFF, which are 255, 0, 128 and
    // 255 in 8 bits.
    if (c.format == kTexFormatASTC_RGBA_4x4)
        return Solid(16, 255, 0, 128, 255);
    return Decode(c.data, c.width, c.height, c.format);
}

TEST_P(RealTextureUpload, EveryFormatSamplesAsTheEngineReadsIt)
{
    for (const FormatCase& c : FormatCases())
    {
        SCOPED_TRACE(std::string(c.name) + " format " + std::to_string(c.format));
        const TextureID id = Upload2D(c.data, c.width, c.height, c.format);
        // Depends on the device under test: natively supported formats and those the engine can
        // decode must show the right pixels, and the rest must take the refusal branch.
        const bool native = gGraphicsCaps.IsTextureFormatSupported(c.format);
        const Pixels sampled = Sample(id, c.width, c.height);
        // Two steps of tolerance, for drivers that expand packed or compressed channels with
        // slightly different rounding.
        if (native || c.decodable)
            EXPECT_TRUE(Near(sampled, ExpectedFor(c), 2, c.mask));
        else
        {
            // No decoder: the level is refused loudly and uploads as cleared pixels, never as stale memory.
            EXPECT_TRUE(log.Contains("Decompressing level 0 failed!"));
            EXPECT_TRUE(Near(sampled, Solid(c.width * c.height, 0, 0, 0, 0), 0));
        }
        // A message from one format must not satisfy the check of the next.
        log.Take();
    }
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
}

// Alpha16 (16-bit little-endian alpha): ES 3.0 uploads it as luminance-alpha
// bytes and ES 2.0 converts it to Alpha8; both sample the high byte as alpha.
TEST_P(RealTextureUpload, Alpha16SamplesItsHighByteAsAlpha)
{
    std::vector<uint8_t> data;
    Pixels expected;
    for (int i = 0; i < 16; ++i)
    {
        // High bytes run 7, 23, up to 247, while the low byte falls from 255 in steps of 13. The
        // bytes of a pixel differ, so sampling the wrong one fails at zero tolerance.
        const uint8_t high = uint8_t(16 * i + 7);
        data.insert(data.end(), {uint8_t(255 - 13 * i), high});
        expected.insert(expected.end(), {0, 0, 0, high});
    }
    const TextureID id = Upload2D(data, 4, 4, kTexFormatAlpha16);
    EXPECT_TRUE(Near(Sample(id, 4, 4), expected, 0, kAlphaOnly));
    EXPECT_FALSE(log.Contains("Format not supported")) << log.AllText();
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
}

// ---- the console lines of the fallbacks

TEST_P(RealTextureUpload, TheConsoleAnnouncesEachFallback)
{
    const Pixels picture = Pattern(4, 4);
    struct Line
    {
        int format;
        std::string es2, es3; // empty: no line on that device
    };
    // The two devices word their lines differently, and ES 2.0 converts the plain formats without
    // a line. PVRTC is listed for all devices, so the test expects a machine whose driver lacks
    // it.
    std::vector<Line> lines = {
        {kTexFormatPVRTC_RGBA4, "WARNING: PVRTC texture format is not supported, decompressing texture\n",
         "WARNING: PVRTC compressed texture format not supported, decompressing!\n"},
        {kTexFormatARGB32, "", "WARNING: no native support for texture format 5, converting to 4!\n"},
        {kTexFormatBGR24, "", "WARNING: no native support for texture format 8, converting to 3!\n"},
    };
    // Drivers may support these natively, so their lines can be demanded only where the caps were
    // forced off.
    if (GetParam().forceSoftware)
    {
        lines.push_back({kTexFormatETC_RGB4, "WARNING: ETC texture format is not supported, decompressing texture\n",
                         "WARNING: ETC1 compressed texture format not supported, decompressing!\n"});
        lines.push_back({kTexFormatDXT5, "WARNING: DXT texture format is not supported, decompressing texture\n",
                         "WARNING: DXT compressed texture format not supported, decompressing!\n"});
        lines.push_back({kTexFormatETC2_RGBA8, "", "WARNING: ETC2 compressed texture format not supported, decompressing!\n"});
    }
    for (const Line& line : lines)
    {
        SCOPED_TRACE(line.format);
        const std::vector<uint8_t> data = IsCompressedTextureFormat(line.format) ? RandomBytes(size_t(CalculateImageSize(8, 8, line.format)), 7)
                                                                                 : Encode(Pattern(8, 8), 8, 8, line.format);
        log.Take();
        Upload2D(data, 8, 8, line.format);
        const std::string& expected = es3() ? line.es3 : line.es2;
        const std::string text = log.AllText();
        // An empty entry demands silence: no warning of any kind, not just the absence of one
        // text.
        if (expected.empty())
            EXPECT_EQ(text.find("WARNING:"), std::string::npos) << text;
        else
        {
            // Once per upload call.
            EXPECT_NE(text.find(expected), std::string::npos) << text;
            // Looks for a second copy behind the first. If the first is absent, npos + 1 wraps to
            // 0 and this search finds nothing either, so the check above is the one that fails.
            EXPECT_EQ(text.find(expected, text.find(expected) + 1), std::string::npos) << text;
        }
    }
    // A natively supported format says nothing.
    log.Take();
    Upload2D(Encode(picture, 4, 4, kTexFormatRGBA32), 4, 4, kTexFormatRGBA32);
    EXPECT_EQ(log.AllText().find("WARNING:"), std::string::npos);
}

// ---- mip chains

struct MipChain
{
    // Levels back to back, largest first, as the upload expects them. `levels` holds the same
    // pixels one level at a time for comparison.
    std::vector<uint8_t> data;
    std::vector<Pixels> levels;
};

// An 8x8 RGBA32 chain of 4 levels, each level one colour.
MipChain MakeChain()
{
    MipChain chain;
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 128}};
    // Sizes 8, 4, 2 and 1 give 256 + 64 + 16 + 4 = 340 bytes. With one colour per level, a sample
    // tells at once which level it came from.
    for (int level = 0, size = 8; level < 4; ++level, size /= 2)
    {
        const Pixels p = Solid(size * size, colours[level][0], colours[level][1], colours[level][2], colours[level][3]);
        chain.levels.push_back(p);
        chain.data.insert(chain.data.end(), p.begin(), p.end());
    }
    return chain;
}

TEST_P(RealTextureUpload, MipChainsUploadEveryLevelAndSkipFromTheTop)
{
    const MipChain chain = MakeChain();
    const TextureID all = Upload2D(chain.data, 8, 8, kTexFormatRGBA32, 4);
    for (int level = 0, size = 8; level < 4; ++level, size /= 2)
        EXPECT_TRUE(Near(Sample(all, size, size, true), chain.levels[level], 0)) << "level " << level;

    // Skipping two levels makes the 2x2 level GL's level 0.
    const TextureID skipped = Upload2D(chain.data, 8, 8, kTexFormatRGBA32, 4, 2);
    // Drawn at 2x2 the texture shows its level 0, and at 1x1 its level 1. These must be levels 2
    // and 3 of the chain, so the source offset has to move with the renumbering.
    EXPECT_TRUE(Near(Sample(skipped, 2, 2, true), chain.levels[2], 0));
    EXPECT_TRUE(Near(Sample(skipped, 1, 1, true), chain.levels[3], 0));

    // More skipped levels than there are keeps the smallest one.
    const TextureID smallest = Upload2D(chain.data, 8, 8, kTexFormatRGBA32, 4, 10);
    // A skip of 10 in a chain of 4 is cut to 3, leaving the 1x1 level as the whole texture.
    EXPECT_TRUE(Near(Sample(smallest, 1, 1, true), chain.levels[3], 0));
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
}

TEST_P(RealTextureUpload, ConvertedAndDecodedChainsKeepEveryLevel)
{
    // ARGB32 converts, PVRTC decodes; each level's source is its own.
    const MipChain chain = MakeChain();
    std::vector<uint8_t> argb;
    for (int level = 0, size = 8; level < 4; ++level, size /= 2)
    {
        const std::vector<uint8_t> bytes = Encode(chain.levels[level], size, size, kTexFormatARGB32);
        argb.insert(argb.end(), bytes.begin(), bytes.end());
    }
    const TextureID converted = Upload2D(argb, 8, 8, kTexFormatARGB32, 4);
    for (int level = 0, size = 8; level < 4; ++level, size /= 2)
        EXPECT_TRUE(Near(Sample(converted, size, size, true), chain.levels[level], 0)) << "level " << level;

    const int format = kTexFormatETC2_RGBA8;
    std::vector<uint8_t> etc;
    std::vector<Pixels> expected;
    for (int level = 0, size = 8; level < 4; ++level, size /= 2)
    {
        // Another seed per level, so a level decoded from its neighbour's bytes does not match.
        // The sizes are 64, 16, 16 and 16 bytes, since a 2x2 or 1x1 level still takes a whole
        // block.
        const std::vector<uint8_t> bytes = RandomBytes(size_t(CalculateImageSize(size, size, format)), unsigned(40 + level));
        etc.insert(etc.end(), bytes.begin(), bytes.end());
        expected.push_back(Decode(bytes, size, size, format));
    }
    // Levels smaller than a block (2x2, 1x1) take the block's top-left pixels.
    const TextureID decoded = Upload2D(etc, 8, 8, format, 4);
    for (int level = 0, size = 8; level < 4; ++level, size /= 2)
        EXPECT_TRUE(Near(Sample(decoded, size, size, true), expected[level], 0)) << "level " << level;
}

TEST_P(RealTextureUpload, BrokenSizesAndShortDataUploadNothingPastTheData)
{
    const MipChain chain = MakeChain();
    // The data holds only the first two levels: those two go to GL.
    const size_t twoLevels = 8 * 8 * 4 + 4 * 4 * 4;
    // 256 + 64 = 320 bytes, while the upload still announces four levels.
    std::vector<uint8_t> shortData(chain.data.begin(), chain.data.begin() + twoLevels);
    const TextureID truncated = Upload2D(shortData, 8, 8, kTexFormatRGBA32, 4);
    EXPECT_TRUE(log.Contains("Texture data ends before mip level 2"));
    // Sampling with a mipmap filter also shows that the texture is complete with its two levels;
    // an incomplete one would read black.
    EXPECT_TRUE(Near(Sample(truncated, 4, 4, true), chain.levels[1], 0));
    log.Take();

    struct Broken
    {
        const char* name;
        int width, height, mipCount;
        size_t bytes;
    };
    // Each row breaks one rule and has to be caught before any size is relied on. With sides of 1
    // << 30 the byte count of the level would not fit 32 bits.
    const Broken broken[] = {
        {"zero width", 0, 8, 1, 256},
        {"negative height", 8, -8, 1, 256},
        {"overflowing mip count", 8, 8, 40, 256},
        {"over the device limit", 1 << 30, 1 << 30, 1, 256},
    };
    for (const Broken& b : broken)
    {
        SCOPED_TRACE(b.name);
        const TextureID id = NewTexture();
        device->UploadTexture2D(id, kTexDim2D, chain.data.data(), int32_t(b.bytes), b.width, b.height, kTexFormatRGBA32, b.mipCount, 0, 0,
                                0, 0);
        // Name 0 shows that the refusal came before a GL texture was tied to the id; the log must
        // still say something.
        EXPECT_EQ(GetGLTextureNameGLES(id), 0u);
        EXPECT_FALSE(log.Take().empty());
    }
    // Level 0 larger than the data: no level reaches GL.
    const TextureID id = NewTexture();
    // An 8x8 RGBA32 level needs 256 bytes and 100 are offered.
    device->UploadTexture2D(id, kTexDim2D, chain.data.data(), 100, 8, 8, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_TRUE(log.Contains("Texture data ends before mip level 0"));
    // A wrong dimension and an unknown format are refused.
    log.Take();
    device->UploadTexture2D(NewTexture(), kTexDimCUBE, chain.data.data(), 256, 8, 8, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_TRUE(log.Contains("Incorrect texture dimension! (dimension = 4)"));
    device->UploadTexture2D(NewTexture(), kTexDim2D, chain.data.data(), 256, 8, 8, 77, 1, 0, 0, 0, 0);
    EXPECT_TRUE(log.Contains("Format not supported: 77!"));
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
}

TEST_P(RealTextureUpload, LevelsOverTheSizeLimit)
{
    // SetUp has already built a device with the normal limit. It is replaced by one whose limit is
    // 4, half the side of the chain's largest level.
    Destroy();
    Create(GetParam().forceSoftware, 4);
    const MipChain chain = MakeChain();
    const TextureID id = Upload2D(chain.data, 8, 8, kTexFormatRGBA32, 4);
    if (es3())
    {
        // The whole texture is refused.
        EXPECT_EQ(GetGLTextureNameGLES(id), 0u);
        EXPECT_TRUE(log.Contains("device limit 4"));
    }
    else
    {
        // The 8x8 level is dropped; 4x4 becomes GL's level 0.
        EXPECT_TRUE(Near(Sample(id, 4, 4, true), chain.levels[1], 0));
        // The rest of the chain moves down by one: the original level 3 is now GL level 2, found
        // by drawing at 1x1.
        EXPECT_TRUE(Near(Sample(id, 1, 1, true), chain.levels[3], 0));
    }
}

// ---- sub-rectangles

TEST_P(RealTextureUpload, SubRectanglesReplaceOnlyTheirPixels)
{
    // A copy in memory of what the texture should hold. `place` applies each rectangle to it, and
    // the whole texture is compared, so a stray write outside a rectangle is found too.
    Pixels expected = Solid(64, 10, 20, 30, 255);
    const TextureID id = Upload2D(expected, 8, 8, kTexFormatRGBA32);
    const auto place = [&](const Pixels& rgba, int x, int y, int w, int h) {
        for (int row = 0; row < h; ++row)
            std::memcpy(&expected[size_t((y + row) * 8 + x) * 4], &rgba[size_t(row * w) * 4], size_t(w) * 4);
    };

    const Pixels plain = Pattern(3, 2);
    device->UploadTextureSubData2D(id, plain.data(), int32_t(plain.size()), 0, 1, 2, 3, 2, kTexFormatRGBA32, 0);
    place(plain, 1, 2, 3, 2);

    // Seed 5 gives other colours than the first rectangle. The position 6, 6 with size 2x2 ends
    // exactly at the far corner of the 8x8 texture.
    const Pixels converted = Pattern(2, 2, 5);
    const std::vector<uint8_t> argb = Encode(converted, 2, 2, kTexFormatARGB32);
    device->UploadTextureSubData2D(id, argb.data(), int32_t(argb.size()), 0, 6, 6, 2, 2, kTexFormatARGB32, 0);
    place(converted, 6, 6, 2, 2);
    EXPECT_TRUE(Near(Sample(id, 8, 8), expected, 0));

    // An ETC2 block into an ETC2 texture, native or decoded.
    const std::vector<uint8_t> base = RandomBytes(32, 11), block = RandomBytes(8, 12);
    const TextureID etc = Upload2D(base, 8, 8, kTexFormatETC2_RGB);
    // Offset 4, 0 lies on a block boundary, as compressed sub-uploads require; it replaces the
    // second of the four blocks.
    device->UploadTextureSubData2D(etc, block.data(), int32_t(block.size()), 0, 4, 0, 4, 4, kTexFormatETC2_RGB, 0);
    Pixels etcExpected = Decode(base, 8, 8, kTexFormatETC2_RGB);
    const Pixels blockPixels = Decode(block, 4, 4, kTexFormatETC2_RGB);
    // Copies 4 rows of 4 pixels, 16 bytes each, into the right half of the upper rows.
    for (int row = 0; row < 4; ++row)
        std::memcpy(&etcExpected[size_t(row * 8 + 4) * 4], &blockPixels[size_t(row * 4) * 4], 16);
    if (es3() || GetParam().forceSoftware)
    {
        EXPECT_TRUE(Near(Sample(etc, 8, 8), etcExpected, 0));
    }

    // Data shorter than the rectangle, or a rectangle off the texture's origin, is refused.
    log.Take();
    device->UploadTextureSubData2D(id, plain.data(), 8, 0, 0, 0, 3, 2, kTexFormatRGBA32, 0);
    device->UploadTextureSubData2D(id, plain.data(), int32_t(plain.size()), 0, -1, 0, 3, 2, kTexFormatRGBA32, 0);
    // One message per refused call, and the comparison that follows shows that neither call
    // changed a pixel.
    EXPECT_EQ(log.Take().size(), 2u);
    EXPECT_TRUE(Near(Sample(id, 8, 8), expected, 0));
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
}

TEST_P(RealTextureUpload, SubRectangleOfANeverUploadedTexture)
{
    const Pixels plain = Pattern(2, 2);
    const TextureID id = NewTexture();
    // There is no storage to write into, so the call must neither create a GL texture nor raise a
    // GL error.
    device->UploadTextureSubData2D(id, plain.data(), int32_t(plain.size()), 0, 0, 0, 2, 2, kTexFormatRGBA32, 0);
    EXPECT_EQ(GetGLTextureNameGLES(id), 0u);
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
}

// ---- cube maps and 3D textures

TEST_P(RealTextureUpload, CubeMapFacesLandInFaceOrder)
{
    // The centre directions in GL's face order: +X, -X, +Y, -Y, +Z, -Z.
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int format : {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatETC2_RGB})
    {
        SCOPED_TRACE(format);
        // Each face a 4x4 solid picture, two levels, with a padded face stride.
        std::vector<uint8_t> data;
        std::vector<Pixels> faces;
        // The distance between the starts of two faces. The RGBA32 levels fill 64 + 16 = 80 bytes
        // of it, so a device that stepped by the size of the levels would read the next face from
        // the padding.
        const int faceDataSize = 128;
        for (int face = 0; face < 6; ++face)
        {
            std::vector<uint8_t> bytes;
            if (format == kTexFormatETC2_RGB)
            {
                // Individual mode, one colour per block: both sub-blocks the same base, table 0, indices 0.
                const uint8_t c = uint8_t(face * 2 + 1);
                // Each colour byte holds two 4-bit bases, made equal here: face 2 has c = 5 and
                // gives 0x55, 0xAA, 0x55. The zero control byte selects individual mode and table
                // 0.
                bytes = Block({uint8_t(c << 4 | c), uint8_t((15 - c) << 4 | (15 - c)), uint8_t(c << 4 | c), 0, 0, 0, 0, 0});
                faces.push_back(Decode(bytes, 4, 4, format));
                bytes.insert(bytes.end(), bytes.begin(), bytes.end()); // the 2x2 level
            }
            else
            {
                const Pixels solid = Solid(16, uint8_t(40 * face), uint8_t(255 - 40 * face), 77, 255);
                faces.push_back(solid);
                bytes = Encode(solid, 4, 4, format);
                // The small level has a colour found in no face, so sampling it by mistake fails.
                const std::vector<uint8_t> small = Encode(Solid(4, 1, 2, 3, 255), 2, 2, format);
                bytes.insert(bytes.end(), small.begin(), small.end());
            }
            // Fills the gap up to the stride with 0xEE, a value the comparison would notice if it
            // were sampled.
            bytes.resize(faceDataSize, 0xEE);
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        const TextureID id = NewTexture();
        device->UploadTextureCube(id, data.data(), int32_t(data.size()), faceDataSize, 4, format, 2, 0, 0);
        const GLuint name = GetGLTextureNameGLES(id);
        ASSERT_NE(name, 0u);
        for (int face = 0; face < 6; ++face)
        {
            const Pixels sampled = sampler->SampleCube(name, directions[face][0], directions[face][1], directions[face][2]);
            // One sampled pixel against the first pixel of a face of one colour.
            EXPECT_TRUE(Near(sampled, Pixels(faces[face].begin(), faces[face].begin() + 4), 0)) << "face " << face;
        }
    }
    // Six faces that the data cannot hold are refused.
    log.Take();
    const std::vector<uint8_t> few(100);
    const TextureID id = NewTexture();
    // Six faces at a stride of 64 need 384 bytes and the buffer has 100.
    device->UploadTextureCube(id, few.data(), int32_t(few.size()), 64, 4, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_EQ(GetGLTextureNameGLES(id), 0u);
    EXPECT_FALSE(log.Take().empty());
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
}

TEST_P(RealTextureUpload, ThreeDimensionalTextures)
{
    const Pixels slices = Pattern(2, 2 * 4); // 2x2, 4 slices
    if (!es3())
    {
        device->UploadTexture3D(NewTexture(), slices.data(), int32_t(slices.size()), 2, 2, 4, kTexFormatRGBA32, 1, 0);
        EXPECT_TRUE(log.Contains("3D textures are not supported by OpenGLES!"));
        // ES 2.0 has no volume textures, so the refusal is all there is to test on it.
        return;
    }
    for (int format : {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB565})
    {
        SCOPED_TRACE(format);
        // The four 2x2 slices are encoded as one 2x8 picture. This works because slices follow
        // each other without gaps, so the bytes are the same either way.
        const std::vector<uint8_t> data = Encode(slices, 2, 8, format);
        const Pixels expected = Decode(data, 2, 8, format);
        const TextureID id = NewTexture();
        device->UploadTexture3D(id, data.data(), int32_t(data.size()), 2, 2, 4, format, 1, 0);
        for (int z = 0; z < 4; ++z)
        {
            // Slice centres at 0.125, 0.375, 0.625 and 0.875.
            const Pixels sampled = sampler->Sample3D(GetGLTextureNameGLES(id), 2, 2, (z + 0.5f) / 4.0f);
            // A 2x2 slice is 16 bytes of RGBA32, so slice z starts at z * 16. The tolerance is
            // there for the expansion of RGB565.
            EXPECT_TRUE(Near(sampled, Pixels(expected.begin() + z * 16, expected.begin() + z * 16 + 16), 2)) << "slice " << z;
        }
    }
    log.Take();
    const std::vector<uint8_t> block = RandomBytes(8 * 4, 5);
    const TextureID compressed = NewTexture();
    device->UploadTexture3D(compressed, block.data(), int32_t(block.size()), 4, 4, 4, kTexFormatETC2_RGB, 1, 0);
    EXPECT_TRUE(log.Contains("Compressed 3D textures are not supported!"));
    // A depth the data does not hold stops before the level.
    device->UploadTexture3D(NewTexture(), slices.data(), 40, 2, 2, 4, kTexFormatRGBA32, 1, 0);
    EXPECT_TRUE(log.Contains("Texture data ends before mip level 0"));
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
}

// Both API versions, each with the driver's own formats and with the compressed ones forced off,
// so native and software paths run on the same tests.
INSTANTIATE_TEST_SUITE_P(Devices, RealTextureUpload,
                         ::testing::Values(DeviceParam{2, false}, DeviceParam{3, false}, DeviceParam{2, true}, DeviceParam{3, true}),
                         ParamName);

// ---- the GPU as the reference of the ETC2/EAC decoder

class RealETC2Reference : public RealTextureUpload
{
};

TEST_P(RealETC2Reference, SoftwareDecodeEqualsTheGPU)
{
    // Without native support the device would use the software decoder too, and the test would
    // compare that decoder with itself.
    ASSERT_TRUE(gGraphicsCaps.IsTextureFormatSupported(kTexFormatETC2_RGBA8));
    for (const etc2reference::ReferenceBlock& block : etc2reference::MakeReferenceBlocks())
    {
        SCOPED_TRACE(block.name);
        const TextureID id = Upload2D(block.data, 4, 4, block.format);
        EXPECT_TRUE(Near(Sample(id, 4, 4), Decode(block.data, 4, 4, block.format), 0));
    }
    // Random blocks reach every mode of every format many times over.
    for (int format : {kTexFormatETC2_RGB, kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8})
    {
        SCOPED_TRACE(format);
        // A 64x64 image has 256 blocks. The seed depends on the format, so the three formats get
        // different data.
        const std::vector<uint8_t> data = RandomBytes(size_t(CalculateImageSize(64, 64, format)), unsigned(100 + format));
        const TextureID id = Upload2D(data, 64, 64, format);
        // No tolerance, as ETC2 defines its decoded values exactly.
        EXPECT_TRUE(Near(Sample(id, 64, 64), Decode(data, 64, 64, format), 0));
    }
    // The log has been kept since SetUp, so this covers all uploads of the test: a fallback to
    // software decoding would have left a warning.
    EXPECT_EQ(log.AllText().find("WARNING:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(ES3, RealETC2Reference, ::testing::Values(DeviceParam{3, false}), ParamName);

// ---- ES 2.0 read-back into an image

class RealReadback : public RealTextureUpload
{
};

TEST_P(RealReadback, ReadsTheBoundFramebufferIntoTheImage)
{
    // A framebuffer holding a known 4x4 picture.
    const Pixels picture = Pattern(4, 4);
    const TextureID source = Upload2D(picture, 4, 4, kTexFormatRGBA32);
    // The device binds its deferred target first; the test's framebuffer
    // is bound behind it afterwards.
    device->BeginExternalRendering();
    sampler->BindTarget(GetGLTextureNameGLES(source), 4, 4);

    // Covers the format GL reads directly and several that need a conversion afterwards.
    for (int format : {kTexFormatRGBA32, kTexFormatRGB24, kTexFormatAlpha8, kTexFormatARGB32, kTexFormatRGB565})
    {
        SCOPED_TRACE(format);
        Image image(4, 4, format);
        ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 4, 4, 0, 0));
        std::vector<uint8_t> bytes(image.GetImageData(), image.GetImageData() + CalculateImageSize(4, 4, format));
        // The expected side makes the same trip through the format, so what RGB565 or Alpha8 loses
        // is lost on both sides and the match can be exact.
        EXPECT_TRUE(Near(Decode(bytes, 4, 4, format), Decode(Encode(picture, 4, 4, format), 4, 4, format), 0));
    }
    Image bgra(4, 4, kTexFormatBGRA32);
    // A format without a read-back path is reported through the return value.
    EXPECT_FALSE(device->ReadbackImage(bgra, 0, 0, 4, 4, 0, 0));

    // A rectangle hanging over the image's edge writes only inside the image.
    std::vector<uint8_t> memory(6 * 4 * 4 + 64, 0x5A);
    ImageRef image(3, 3, 3 * 4, kTexFormatRGBA32, memory.data());
    // A 4x4 rectangle placed at 1, 1 in a 3x3 image: just 2x2 pixels of it fit, and the rest must
    // be clipped.
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 4, 4, 1, 1));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const uint8_t* p = &memory[size_t(y * 3 + x) * 4];
            // The first row and column lie outside the rectangle and keep the fill. Elsewhere
            // image pixel (x, y) is picture pixel (x - 1, y - 1), compared by its red channel,
            // which is distinct for each pixel.
            if (x == 0 || y == 0)
                EXPECT_EQ(p[0], 0x5A);
            else
                EXPECT_EQ(p[0], picture[size_t((y - 1) * 4 + (x - 1)) * 4]) << x << "," << y;
        }
    for (size_t i = 3 * 3 * 4; i < memory.size(); ++i)
        ASSERT_EQ(memory[i], 0x5A) << i;
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(ES2, RealReadback, ::testing::Values(DeviceParam{2, false}), ParamName);
} // namespace
