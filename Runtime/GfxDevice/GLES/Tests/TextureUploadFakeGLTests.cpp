// Texture upload paths the machine's driver cannot show (formats it lacks,
// extensions it has), checked against the calls made on the fake GL.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
using Calls = std::vector<std::string>;

// Keeps the trace lines that begin with one of three names, in their original order, so a
// comparison against an expected list also checks the order of the calls. `rfind(x, 0) == 0` is a
// starts-with test: "glTexSubImage2D" and "glTexImage3D" do not pass it. Binds and name generation
// drop out, so the expected lists need not mention them.
Calls UploadCalls(const Calls& calls)
{
    Calls out;
    for (const std::string& c : calls)
        if (c.rfind("glTexImage2D", 0) == 0 || c.rfind("glCompressedTexImage2D", 0) == 0 || c.rfind("glTexParameteri", 0) == 0)
            out.push_back(c);
    return out;
}

TEST(TextureUploadTables, CompressedLevelSizesAndFamilies)
{
    struct Case
    {
        int format, width, height;
        uint64_t bytes;
    };
    // Block formats round each side up to whole 4x4 blocks: DXT1 at 5x5 is 2 x 2 blocks of 8
    // bytes, 32 in all. PVRTC has a smallest stored size instead, 16x8 at 2 bits a pixel and 8x8
    // at 4 bits, so a 2x2 level of either still takes 32 bytes.
    const Case cases[] = {
        {kTexFormatPVRTC_RGB2, 2, 2, 32}, {kTexFormatPVRTC_RGB4, 2, 2, 32},  {kTexFormatPVRTC_RGBA2, 32, 16, 128},
        {kTexFormatDXT1, 5, 5, 32},       {kTexFormatDXT5, 8, 4, 32},        {kTexFormatETC_RGB4, 1, 1, 8},
        {kTexFormatATC_RGBA8, 4, 8, 32},  {kTexFormatPVRTC_RGBA4, 16, 8, 64},
    };
    for (const Case& c : cases)
    {
        uint64_t bytes = 0;
        // The GL format is the return value and the byte count comes back through the last
        // argument, which is why both are checked.
        EXPECT_GT(GetCompressedFormatAndSizeGLES2(c.format, false, c.width, c.height, bytes), 0) << c.format;
        EXPECT_EQ(bytes, c.bytes) << c.format << " " << c.width << "x" << c.height;
    }
    uint64_t bytes = 0;
    // A return of 0 is how the function says that the format has no form in the requested colour
    // space. ES2PVRTCHasNoSRGBForm below follows the same case through a whole upload.
    EXPECT_EQ(GetCompressedFormatAndSizeGLES2(kTexFormatPVRTC_RGBA4, true, 8, 8, bytes), 0) << "no sRGB PVRTC";

    // Plain numbers rather than enum names, picked mostly at the ends of the id ranges: 30 and 33
    // bound PVRTC, 45 and 47 bound ETC2. ASTC starts at 48 and has no family name here, so it
    // reads UNKNOWN, as do an uncompressed id and a negative one.
    const std::pair<int, const char*> families[] = {{30, "PVRTC"}, {33, "PVRTC"}, {10, "DXT"}, {12, "DXT"}, {34, "ETC1"}, {35, "ATC"},
                                                    {36, "ATC"},   {41, "EAC"},   {44, "EAC"}, {45, "ETC2"}, {47, "ETC2"}, {48, "UNKNOWN"},
                                                    {4, "UNKNOWN"}, {-1, "UNKNOWN"}};
    for (const auto& [format, name] : families)
        EXPECT_STREQ(GetCompressedFormatFamilyName(format), name) << format;
}

// Caps hook handed to FakeDevice, for tests that need PVRTC on a driver that does not announce it.
void PVRTCAndSRGB(GraphicsCaps& caps)
{
    // Relies on the four PVRTC ids being contiguous, 30 to 33; a format inserted between them
    // would be switched on as well.
    for (int f = kTexFormatPVRTC_RGB2; f <= kTexFormatPVRTC_RGBA4; ++f)
        caps.textureFormatSupported[f] = true;
    caps.hasSRGB = true;
    // With this set the tests expect a GL_TEXTURE_MAX_LEVEL_APPLE call after the levels.
    // ES2ColourSpaceAndBGRA does not use this hook and expects no such call.
    caps.hasMipMaxLevel = true;
}

TEST(FakeGLTextureUpload, ES2PVRTCHasNoSRGBForm)
{
    FakeDevice fake(2, FakeDriver(2), PVRTCAndSRGB);
    // One 8x8 level at 4 bits a pixel is exactly 32 bytes. The content does not matter, because
    // the fake GL is judged by its calls and not by pixels.
    const std::vector<uint8_t> data(32);
    const Calls linear = UploadCalls(fake.Calls([&] {
        fake.device->UploadTexture2D(1001, kTexDim2D, data.data(), 32, 8, 8, kTexFormatPVRTC_RGBA4, 1, 0, 0, 0, 0);
    }));
    // The expected call gets the address of the vector object, not of its bytes, so the lines can
    // match only if the trace does not tell non-null pointers apart. These comparisons therefore
    // say nothing about which bytes were sent; NonPowerOfTwoETCLevelsStartAtWholeBlocks checks
    // real addresses.
    EXPECT_EQ(linear, (Calls{GLESCall("glCompressedTexImage2D", GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 8, 8, 0, 32, &data),
                             GLESCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, 0)}));
    // Drops the messages of the linear upload, so the check for the unsupported format below can
    // be met by the sRGB upload alone.
    fake.log.Take();
    const Calls srgb = UploadCalls(fake.Calls([&] {
        fake.device->UploadTexture2D(1002, kTexDim2D, data.data(), 32, 8, 8, kTexFormatPVRTC_RGBA4, 1, 0, 0, 0, 1);
    }));
    EXPECT_TRUE(fake.log.Contains("Format not supported: 33!"));
    // Refusal has to come before any level or parameter call: the filtered trace must be empty,
    // including the max level.
    EXPECT_EQ(srgb, Calls{});
    fake.device->DeleteTexture(1001);
    fake.device->DeleteTexture(1002);
}

TEST(FakeGLTextureUpload, ES2ColourSpaceAndBGRA)
{
    // Without the sRGB extension the texture stays linear.
    FakeDevice fake(2, FakeDriver(2, "GL_EXT_texture_format_BGRA8888"));
    // Larger than either upload needs; the sizes passed below are the exact ones, 2 * 2 * 3 = 12
    // bytes for RGB24 and 2 * 2 * 4 = 16 for BGRA32.
    const std::vector<uint8_t> data(64);
    // The last argument, 1, asks for sRGB. The driver string offers the BGRA extension alone, so
    // plain GL_RGB is expected and the request is not an error.
    EXPECT_EQ(UploadCalls(fake.Calls([&] {
                  fake.device->UploadTexture2D(1003, kTexDim2D, data.data(), 12, 2, 2, kTexFormatRGB24, 1, 0, 0, 0, 1);
              })),
              Calls{GLESCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, &data)});
    EXPECT_EQ(UploadCalls(fake.Calls([&] {
                  fake.device->UploadTexture2D(1004, kTexDim2D, data.data(), 16, 2, 2, kTexFormatBGRA32, 1, 0, 0, 0, 0);
              })),
              Calls{GLESCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_BGRA_EXT, 2, 2, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, &data)});
    fake.device->DeleteTexture(1003);
    fake.device->DeleteTexture(1004);
}

TEST(FakeGLTextureUpload, ES2SkipsToTheSmallestLevelAndSetsTheMaxLevel)
{
    FakeDevice fake(2, FakeDriver(2), PVRTCAndSRGB);
    // A 128x128 chain down to 1x1 has 8 levels (128, 64, 32, 16, 8, 4, 2, 1), and the buffer holds
    // all of them.
    const std::vector<uint8_t> data(size_t(CalculateMipLevelsSize(128, 128, kTexFormatRGBA32, 8)));
    const Calls calls = UploadCalls(fake.Calls([&] {
        // The 10 is the number of levels to skip, more than the chain has. It is cut to 7, which
        // leaves the 1x1 level.
        fake.device->UploadTexture2D(1005, kTexDim2D, data.data(), int32_t(data.size()), 128, 128, kTexFormatRGBA32, 8, 0, 10, 0, 0);
    }));
    // The surviving level is renumbered to GL level 0, and the max level is 0 too because a single
    // level was sent. Keeping the old number 7 would leave the texture without a base level.
    EXPECT_EQ(calls, (Calls{GLESCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &data),
                            GLESCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, 0)}));
    fake.device->DeleteTexture(1005);
}
} // namespace

namespace
{
TEST(TextureUploadTables, RenderSurfaceFormatsOfES3)
{
    // Indices outside the table, here 20 and -1, fall back to GL_RGBA8. An index inside it that
    // has no ES 3.0 format, such as 1, gives GL_NONE. Callers can tell the two apart by nothing
    // but the value returned.
    EXPECT_EQ(GetRenderTextureInternalFormatGLES3(0), GLenum(GL_RGBA8));
    EXPECT_EQ(GetRenderTextureInternalFormatGLES3(1), GLenum(GL_NONE));
    EXPECT_EQ(GetRenderTextureInternalFormatGLES3(9), GLenum(GL_R11F_G11F_B10F));
    EXPECT_EQ(GetRenderTextureInternalFormatGLES3(19), GLenum(GL_R32I));
    EXPECT_EQ(GetRenderTextureInternalFormatGLES3(20), GLenum(GL_RGBA8));
    EXPECT_EQ(GetRenderTextureInternalFormatGLES3(-1), GLenum(GL_RGBA8));
    EXPECT_EQ(GetDepthInternalFormatGLES3(2), GLenum(GL_DEPTH_COMPONENT24));
    // The depth and depth-stencil lookups differ from the colour one: past their last entry they
    // answer GL_NONE and have no default format.
    EXPECT_EQ(GetDepthInternalFormatGLES3(3), GLenum(GL_NONE));
    EXPECT_EQ(GetDepthStencilInternalFormatGLES3(0), GLenum(GL_STENCIL_INDEX8));
    EXPECT_EQ(GetDepthStencilInternalFormatGLES3(2), GLenum(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(GetDepthStencilInternalFormatGLES3(3), GLenum(GL_NONE));

    // Every colour format the render surfaces use has a transfer pair.
    for (int f = 0; f < 20; ++f)
    {
        const GLenum internal = GetRenderTextureInternalFormatGLES3(f);
        // Starts at 1, a value no row expects, so that a 0 found afterwards must have been written
        // by the call and is not a leftover.
        GLenum format = 1, type = 1;
        GetTransferFormatAndTypeGLES3(internal, format, type);
        // Checks both directions at once: a real internal format must get a transfer format, and
        // GL_NONE must get 0.
        EXPECT_EQ(internal == GL_NONE, format == 0) << f;
    }
    // Internal format, then the format and type that pixel data for it is sent with. The sRGB row
    // shows that the transfer pair does not depend on colour space, and the last row that an
    // unknown value yields zeros for both.
    const GLenum pairs[][3] = {{GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}, {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
                               {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8}, {GL_RG16F, GL_RG, GL_HALF_FLOAT},
                               {GL_R32I, GL_RED_INTEGER, GL_INT}, {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE}, {12345, 0, 0}};
    for (const auto& p : pairs)
    {
        GLenum format = 1, type = 1;
        GetTransferFormatAndTypeGLES3(p[0], format, type);
        EXPECT_EQ(format, p[1]) << p[0];
        EXPECT_EQ(type, p[2]) << p[0];
    }
}

TEST(FakeGLTextureUpload, BackBufferFormatFromChannelBits)
{
    // The last case, 10-10-10-2, matches none of the known layouts, and the expected answer is 0
    // instead of the nearest format.
    const struct
    {
        GLint r, g, b, a;
        GLenum expected;
    } cases[] = {{5, 6, 5, 0, GL_RGB565}, {8, 8, 8, 8, GL_RGBA8}, {4, 4, 4, 4, GL_RGBA4}, {10, 10, 10, 2, 0}};
    for (const auto& c : cases)
    {
        // A fresh set of overrides and a fresh device per case, so no bit count carries over from
        // the case before.
        GLESOverrides o = FakeDriver(3);
        o.integers[GL_RED_BITS] = {c.r};
        o.integers[GL_GREEN_BITS] = {c.g};
        o.integers[GL_BLUE_BITS] = {c.b};
        o.integers[GL_ALPHA_BITS] = {c.a};
        // GetBackBufferInternalFormatGLES3 takes no device; it works on the GL in place at the
        // time. The fake must therefore be built, with its overrides filled in, before the call.
        FakeDevice fake(3, o);
        EXPECT_EQ(GetBackBufferInternalFormatGLES3(), c.expected) << c.r << c.g << c.b << c.a;
    }
}
} // namespace

namespace
{
// A driver that hands a deleted texture name out again at once, as real
// drivers do.
std::vector<GLuint> g_FreeTextureNames;
// Starts above 0, since 0 means "no texture" in GL. The counter runs on across both passes of the
// test below, so fresh names of the second pass do not repeat those of the first.
GLuint g_NextTextureName = 500;
// Takes the most recently deleted name first, and counts up when the list is empty. Delete 500 and
// the next request returns 500 again, which is the situation the test needs.
void GL_APIENTRY ReusingGenTextures(GLsizei n, GLuint* names)
{
    for (GLsizei i = 0; i < n; ++i)
    {
        if (!g_FreeTextureNames.empty())
        {
            names[i] = g_FreeTextureNames.back();
            g_FreeTextureNames.pop_back();
        }
        else
            names[i] = g_NextTextureName++;
    }
}
// Puts the names on the list that ReusingGenTextures pops from, so the last name in is the first
// out.
void GL_APIENTRY ReusingDeleteTextures(GLsizei n, const GLuint* names)
{
    for (GLsizei i = 0; i < n; ++i)
        g_FreeTextureNames.push_back(names[i]);
}
} // namespace

TEST(FakeGLTextureUnits, ATextureThatGetsADeletedTexturesNameIsBoundAgain)
{
    for (int major : {2, 3})
    {
        FakeDevice fake(major, FakeDriver(major));
        // Names left over from an earlier pass would otherwise be handed to the new device, which
        // has no history with them.
        g_FreeTextureNames.clear();
        // Installed after the device exists, so from here on its texture names come from the
        // reusing pair. Both functions have to be replaced together, because they share the free
        // list.
        gGL.GenTextures = &ReusingGenTextures;
        gGL.DeleteTextures = &ReusingDeleteTextures;
        GfxDeviceGLES& d = *fake.device;
        const std::vector<uint8_t> texels(16, 255);
        const TextureID first = d.CreateTextureID();
        d.UploadTexture2D(first, kTexDim2D, texels.data(), 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        // The native pointer carries the GL name itself, not an address, hence the cast back to an
        // integer.
        const GLuint name = GLuint(reinterpret_cast<uintptr_t>(d.GetNativeTexturePointer(first)));
        ASSERT_NE(name, 0u);
        // Makes the device remember that unit 1 holds this name. The deletion that follows has to
        // clear that memory, because GL itself resets the unit to 0 when a bound texture is
        // deleted.
        d.SetTexture(kShaderFragment, 1, 1, first, kTexDim2D, 0.0f);
        d.DeleteTexture(first);

        const TextureID second = d.CreateTextureID();
        d.UploadTexture2D(second, kTexDim2D, texels.data(), 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        // Precondition of the whole test: with a different name the device would bind anyway, and
        // the check below would prove nothing.
        ASSERT_EQ(GLuint(reinterpret_cast<uintptr_t>(d.GetNativeTexturePointer(second))), name) << "the driver reuses the name";
        // Suppose both textures are named 500. A device that still believed 500 to be on unit 1
        // would skip the bind as redundant and the draw would sample nothing, so the trace must
        // contain the bind.
        const Calls calls = fake.Calls([&] { d.SetTexture(kShaderFragment, 1, 1, second, kTexDim2D, 0.0f); });
        EXPECT_NE(std::find(calls.begin(), calls.end(), GLESCall("glBindTexture", GL_TEXTURE_2D, name)), calls.end())
            << "ES" << major << ": unit 1 still claimed the deleted texture";
        d.DeleteTexture(second);
    }
}

namespace
{
// One call as received. `data` is borrowed from the uploader and is compared as an address, not
// read.
struct CompressedLevel
{
    GLint level;
    GLsizei size;
    const void* data;
};
std::vector<CompressedLevel> g_CompressedLevels;
// Stands in for the GL entry and records real pointers, which the text trace cannot provide.
// Nothing is passed on, so these calls are found in g_CompressedLevels and not in the trace.
void GL_APIENTRY RecordCompressedTexImage2D(GLenum, GLint level, GLenum, GLsizei, GLsizei, GLint, GLsizei size, const void* data)
{
    g_CompressedLevels.push_back({level, size, data});
}
} // namespace

// ETC levels are whole 4x4 blocks: a 10x10 level is 72 bytes, so the next
// level starts 72 bytes in, not 50.
TEST(FakeGLTextureUpload, NonPowerOfTwoETCLevelsStartAtWholeBlocks)
{
    FakeDevice fake(2, FakeDriver(2, "GL_OES_compressed_ETC1_RGB8_texture"));
    // Without native ETC1 the device would decode in software, and the replaced entry would not
    // see the levels.
    ASSERT_TRUE(gGraphicsCaps.IsTextureFormatSupported(kTexFormatETC_RGB4));
    g_CompressedLevels.clear();
    gGL.CompressedTexImage2D = &RecordCompressedTexImage2D;
    // Levels 10x10, 5x5, 2x2 and 1x1 take 3x3, 2x2, 1 and 1 blocks of 8 bytes: 72, 32, 8 and 8.
    const std::vector<uint8_t> data(72 + 32 + 8 + 8);
    fake.device->UploadTexture2D(1010, kTexDim2D, data.data(), int32_t(data.size()), 10, 10, kTexFormatETC_RGB4, 4, 0, 0, 0, 0);
    ASSERT_EQ(g_CompressedLevels.size(), 4u) << fake.log.AllText();
    const GLsizei sizes[4] = {72, 32, 8, 8};
    // Running sums of the sizes above. Counting pixels at 4 bits gives 50 for the first level, and
    // every later level would then start inside its predecessor.
    const size_t offsets[4] = {0, 72, 104, 112};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(g_CompressedLevels[i].level, GLint(i));
        EXPECT_EQ(g_CompressedLevels[i].size, sizes[i]) << "level " << i;
        // Exact addresses in the caller's buffer, so a native compressed level must be passed
        // straight through without a copy.
        EXPECT_EQ(g_CompressedLevels[i].data, data.data() + offsets[i]) << "level " << i;
    }
    fake.device->DeleteTexture(1010);
}

namespace
{
// The numbers of a recorded upload call: its name and the arguments in order
// (pointers as the trace prints them).
struct UploadCall
{
    std::string name;
    std::vector<long long> args;
};

// Turns trace lines of the form "name(a, b)" into numbers, keeping those that start with `prefix`
// and have a parenthesis. Arguments without leading digits become 0, so only the numeric ones are
// of use to callers.
std::vector<UploadCall> ParseUploads(const Calls& calls, const char* prefix)
{
    std::vector<UploadCall> out;
    for (const std::string& c : calls)
    {
        const size_t open = c.find('(');
        if (c.rfind(prefix, 0) != 0 || open == std::string::npos)
            continue;
        UploadCall call{c.substr(0, open), {}};
        // Cuts off the name with its opening parenthesis and the closing one at the end. For
        // "glFoo(12, 3)", 12 characters with `open` at 5, this takes 5 characters from 6: "12, 3".
        std::string list = c.substr(open + 1, c.size() - open - 2);
        size_t at = 0;
        // For "12, 3" the first round reads 12 and moves to 4, the second reads 3 and moves past
        // the end. An empty list still passes once and yields a single 0.
        while (at <= list.size())
        {
            // The last argument has no comma after it; `min` turns the npos of that search into
            // the end of the list.
            const size_t comma = std::min(list.find(", ", at), list.size());
            call.args.push_back(std::atoll(list.substr(at, comma - at).c_str()));
            at = comma + 2;
        }
        out.push_back(call);
    }
    return out;
}

// What the first level of a 4 x 4 upload went to GL as: "T internal format
// type" for glTexImage2D, "C internal" for glCompressedTexImage2D, "" for no
// upload.
std::string FirstLevel(const Calls& calls)
{
    // Returns at the first upload call it meets, so later levels are ignored. The prefix "gl" lets
    // all GL calls in, and the names are sorted out below.
    for (const UploadCall& c : ParseUploads(calls, "gl"))
    {
        // The positions follow each GL signature: format and type are arguments 6 and 7 here, but
        // 7 and 8 in glTexImage3D, which has a depth before them. The size checks keep a short
        // line from being indexed past its end.
        if (c.name == "glTexImage2D" && c.args.size() >= 8)
            return "T " + std::to_string(c.args[2]) + " " + std::to_string(c.args[6]) + " " + std::to_string(c.args[7]);
        if (c.name == "glCompressedTexImage2D" && c.args.size() >= 3)
            return "C " + std::to_string(c.args[2]);
        if (c.name == "glTexImage3D" && c.args.size() >= 9)
            return "T " + std::to_string(c.args[2]) + " " + std::to_string(c.args[7]) + " " + std::to_string(c.args[8]);
        if (c.name == "glTexSubImage2D" && c.args.size() >= 8)
            return "S " + std::to_string(c.args[6]) + " " + std::to_string(c.args[7]);
        if (c.name == "glCompressedTexSubImage2D" && c.args.size() >= 7)
            return "CS " + std::to_string(c.args[6]);
    }
    return "";
}

// Builds the same text as FirstLevel gives for a full upload; the two must change together, down
// to the single blanks.
std::string T(GLenum internal, GLenum format, GLenum type)
{
    return "T " + std::to_string(internal) + " " + std::to_string(format) + " " + std::to_string(type);
}
std::string C(GLenum internal) { return "C " + std::to_string(internal); }

// Claims support for all formats, so the tables are tested for their own content and not for what
// a driver lacks. hasMipMaxLevel is left as it was.
void EveryFormatSupported(GraphicsCaps& caps)
{
    for (bool& f : caps.textureFormatSupported)
        f = true;
    caps.hasSRGB = true;
}

// What a format nobody's table names becomes: the blitter's RGBA32 when it
// knows the format, else nothing.
std::string Unnamed(int format, const std::string& rgba32)
{
    return IsAnyImageFormat(format) || IsCompressedTextureFormat(format) ? rgba32 : std::string();
}

// The ES 2.0 table row by row, every format 0 to 59 in both colour spaces,
// on a driver that has every format: the first level's GL call.
TEST(FakeGLTextureUpload, EveryRowOfTheES2Table)
{
    FakeDevice fake(2, FakeDriver(2, "GL_EXT_texture_format_BGRA8888 GL_EXT_sRGB"), EveryFormatSupported);
    const std::string rgba = T(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE), srgba = T(GL_SRGB_ALPHA_EXT, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE);
    const std::string rgb = T(GL_RGB, GL_RGB, GL_UNSIGNED_BYTE), srgb = T(GL_SRGB_EXT, GL_SRGB_EXT, GL_UNSIGNED_BYTE);
    const std::string alpha = T(GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE), rgba4 = T(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    // Format id to the expected call in linear and in sRGB. Equal entries mean that the format has
    // no sRGB form and goes up as linear; an empty second entry means that the sRGB upload is
    // refused.
    std::map<int, std::pair<std::string, std::string>> rows = {
        {1, {alpha, alpha}},
        {2, {rgba4, rgba4}},
        {3, {rgb, srgb}},
        {4, {rgba, srgba}},
        {5, {rgba, srgba}},
        // ARGBFloat is four 32-bit floats: converted to RGBA32, not sent as half floats.
        {6, {rgba, srgba}},
        {7, {T(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5), T(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5)}},
        {8, {rgb, srgb}},
        {9, {alpha, alpha}},
        {10, {C(GL_COMPRESSED_RGB_S3TC_DXT1_EXT), C(GL_COMPRESSED_SRGB_S3TC_DXT1_EXT)}},
        {11, {C(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT), C(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT)}},
        {12, {C(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT), C(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT)}},
        {13, {rgba4, rgba4}},
        // The BGRA extension's internal format is GL_BGRA_EXT too.
        {14, {T(GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE), T(GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE)}},
        {30, {C(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG), ""}},
        {31, {C(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG), ""}},
        {32, {C(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG), ""}},
        {33, {C(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG), ""}},
        {34, {C(GL_ETC1_RGB8_OES), ""}},
        {35, {C(GL_ATC_RGB_AMD), ""}},
        {36, {C(GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD), ""}},
    };
    for (int format = 0; format < 60; ++format)
    {
        const auto row = rows.find(format);
        const std::string linear = row != rows.end() ? row->second.first : Unnamed(format, rgba);
        const std::string srgbRow = row != rows.end() ? row->second.second : Unnamed(format, srgba);
        // Ids that are neither an image nor a compressed format have no size to calculate, so they
        // get 64 bytes, as much as a 4x4 RGBA32 picture.
        const uint64_t size = IsAnyImageFormat(format) || IsCompressedTextureFormat(format) ? CalculateImageSize(4, 4, format) : 64;
        const std::vector<uint8_t> data(size_t(std::max<uint64_t>(size, 64)));
        for (int colorSpace : {0, 1})
        {
            SCOPED_TRACE("format " + std::to_string(format) + " colour space " + std::to_string(colorSpace));
            // Two ids per format, so no upload meets a texture left by another: format 33 uses
            // 2066 for linear and 2067 for sRGB.
            const TextureID id = 2000 + format * 2 + colorSpace;
            const Calls calls = fake.Calls([&] {
                fake.device->UploadTexture2D(id, kTexDim2D, data.data(), int32_t(data.size()), 4, 4, format, 1, 0, 0, 0, colorSpace);
            });
            EXPECT_EQ(FirstLevel(calls), colorSpace == 0 ? linear : srgbRow) << fake.log.AllText();
            // Emptied after the check, so that the text printed on a failure belongs to one
            // upload.
            fake.log.Take();
            fake.device->DeleteTexture(id);
        }
    }
}

// The ES 3.0 table row by row: the first level of a 2D upload in both colour
// spaces, a sub-rectangle of it, and a 3D upload (no sRGB form there).
TEST(FakeGLTextureUpload, EveryRowOfTheES3Table)
{
    FakeDevice fake(3, FakeDriver(3), EveryFormatSupported);
    fake.log.Take();
    const std::string rgba = T(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE), srgba = T(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE);
    const std::string rgba4 = T(GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4), rgb = T(GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    // Same layout as the ES 2.0 map, with other answers: sized internal formats, PVRTC that goes
    // up under its linear format when sRGB is asked for, and ETC1 sent as ETC2 RGB. BGRA sits at
    // 37 here, not at 14.
    std::map<int, std::pair<std::string, std::string>> rows = {
        {1, {T(GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE), T(GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE)}},
        // ARGB4444 keeps alpha in the top nibble: converted to RGBA4444.
        {2, {rgba4, rgba4}},
        {3, {rgb, T(GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE)}},
        {4, {rgba, srgba}},
        {5, {rgba, srgba}},
        // ARGBFloat is four 32-bit floats: converted to RGBA32.
        {6, {rgba, srgba}},
        {7, {T(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5), T(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5)}},
        {8, {rgb, T(GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE)}},
        {9, {T(GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE), T(GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE)}},
        {10, {C(GL_COMPRESSED_RGB_S3TC_DXT1_EXT), C(GL_COMPRESSED_SRGB_S3TC_DXT1_EXT)}},
        {11, {C(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT), C(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT)}},
        {12, {C(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT), C(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT)}},
        {13, {rgba4, rgba4}},
        {30, {C(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG), C(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG)}},
        {31, {C(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG), C(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG)}},
        {32, {C(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG), C(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG)}},
        {33, {C(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG), C(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG)}},
        {34, {C(GL_COMPRESSED_RGB8_ETC2), C(GL_COMPRESSED_RGB8_ETC2)}},
        {35, {C(GL_ATC_RGB_AMD), C(GL_ATC_RGB_AMD)}},
        {36, {C(GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD), C(GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD)}},
        {37, {T(GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE), T(GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE)}},
    };
    const GLenum eac[4] = {GL_COMPRESSED_R11_EAC, GL_COMPRESSED_SIGNED_R11_EAC, GL_COMPRESSED_RG11_EAC, GL_COMPRESSED_SIGNED_RG11_EAC};
    const GLenum etc2[3] = {GL_COMPRESSED_RGB8_ETC2, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, GL_COMPRESSED_RGBA8_ETC2_EAC};
    const GLenum astc[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR, GL_COMPRESSED_RGBA_ASTC_6x6_KHR,
                            GL_COMPRESSED_RGBA_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
    for (int i = 0; i < 4; ++i)
        rows[41 + i] = {C(eac[i]), C(eac[i])};
    for (int i = 0; i < 3; ++i)
        rows[45 + i] = {C(etc2[i]), C(etc2[i])};
    // Ids 48 to 53 and 54 to 59 are two runs over the same six block sizes and share their GL
    // formats, so 48 and 54 both expect the 4x4 one.
    for (int i = 0; i < 6; ++i)
        rows[48 + i] = rows[54 + i] = {C(astc[i]), C(astc[i])};
    for (int format = 0; format < 60; ++format)
    {
        const auto row = rows.find(format);
        // Rows without GL values (BGRA32 among them) go through the blitter to RGBA32.
        const std::string linear = row != rows.end() ? row->second.first : (IsAnyImageFormat(format) ? rgba : "");
        // Unlike `Unnamed` in the ES 2.0 test, a compressed format without a row expects no upload
        // here, not a conversion.
        const std::string srgbRow = row != rows.end() ? row->second.second : (IsAnyImageFormat(format) ? srgba : "");
        const uint64_t size = IsAnyImageFormat(format) || IsCompressedTextureFormat(format) ? CalculateImageSize(4, 4, format) : 64;
        // Twice the size of one picture, because the 3D upload below sends two slices from the
        // same buffer. The 2D calls are told `size` alone.
        const std::vector<uint8_t> data(size_t(std::max<uint64_t>(size, 64)) * 2);
        SCOPED_TRACE("format " + std::to_string(format));
        for (int colorSpace : {0, 1})
        {
            const TextureID id = 3000 + format * 2 + colorSpace;
            const Calls calls = fake.Calls([&] {
                fake.device->UploadTexture2D(id, kTexDim2D, data.data(), int32_t(size), 4, 4, format, 1, 0, 0, 0, colorSpace);
            });
            EXPECT_EQ(FirstLevel(calls), colorSpace == 0 ? linear : srgbRow) << "colour space " << colorSpace;
            // A sub-rectangle needs a texture that already has storage, so formats that uploaded
            // nothing are left out.
            if (colorSpace == 0 && !linear.empty())
            {
                // The rectangle goes with the transfer format and type of the
                // same row, or the compressed internal format.
                const Calls sub = fake.Calls([&] {
                    fake.device->UploadTextureSubData2D(id, data.data(), int32_t(size), 0, 0, 0, 4, 4, format, 0);
                });
                // Starts behind "T " to find the blank after the internal format. "T 32856 6408
                // 5121" leaves "6408 5121", so the rectangle should read "S 6408 5121".
                const size_t first = linear.find(' ', 2);
                const std::string expected = linear[0] == 'C' ? "CS " + linear.substr(2) : "S " + linear.substr(first + 1);
                EXPECT_EQ(FirstLevel(sub), expected) << "sub-rectangle";
            }
            fake.device->DeleteTexture(id);
        }
        // Starts at 4000, clear of the 2D ids, which end at 3000 + 59 * 2 + 1 = 3119.
        const TextureID volume = 4000 + format;
        fake.log.Take();
        const Calls calls3D = fake.Calls([&] {
            fake.device->UploadTexture3D(volume, data.data(), int32_t(size * 2), 4, 4, 2, format, 1, 0);
        });
        if (linear.empty() || linear[0] == 'C')
        {
            // Neither unknown nor compressed formats may reach GL as a volume. The message is
            // demanded for the compressed ones alone.
            EXPECT_EQ(FirstLevel(calls3D), "");
            if (!linear.empty())
            {
                EXPECT_TRUE(fake.log.Contains("Compressed 3D textures are not supported!"));
            }
        }
        else
            EXPECT_EQ(FirstLevel(calls3D), linear) << "3D";
        fake.device->DeleteTexture(volume);
    }
}
} // namespace
