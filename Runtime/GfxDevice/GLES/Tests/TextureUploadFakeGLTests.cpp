// Texture upload paths the machine's driver cannot show (formats it lacks,
// extensions it has), checked against the calls made on the fake GL.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
using Calls = std::vector<std::string>;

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
    const Case cases[] = {
        {kTexFormatPVRTC_RGB2, 2, 2, 32}, {kTexFormatPVRTC_RGB4, 2, 2, 32},  {kTexFormatPVRTC_RGBA2, 32, 16, 128},
        {kTexFormatDXT1, 5, 5, 32},       {kTexFormatDXT5, 8, 4, 32},        {kTexFormatETC_RGB4, 1, 1, 8},
        {kTexFormatATC_RGBA8, 4, 8, 32},  {kTexFormatPVRTC_RGBA4, 16, 8, 64},
    };
    for (const Case& c : cases)
    {
        uint64_t bytes = 0;
        EXPECT_GT(GetCompressedFormatAndSizeGLES2(c.format, false, c.width, c.height, bytes), 0) << c.format;
        EXPECT_EQ(bytes, c.bytes) << c.format << " " << c.width << "x" << c.height;
    }
    uint64_t bytes = 0;
    EXPECT_EQ(GetCompressedFormatAndSizeGLES2(kTexFormatPVRTC_RGBA4, true, 8, 8, bytes), 0) << "no sRGB PVRTC";

    const std::pair<int, const char*> families[] = {{30, "PVRTC"}, {33, "PVRTC"}, {10, "DXT"}, {12, "DXT"}, {34, "ETC1"}, {35, "ATC"},
                                                    {36, "ATC"},   {41, "EAC"},   {44, "EAC"}, {45, "ETC2"}, {47, "ETC2"}, {48, "UNKNOWN"},
                                                    {4, "UNKNOWN"}, {-1, "UNKNOWN"}};
    for (const auto& [format, name] : families)
        EXPECT_STREQ(GetCompressedFormatFamilyName(format), name) << format;
}

void PVRTCAndSRGB(GraphicsCaps& caps)
{
    for (int f = kTexFormatPVRTC_RGB2; f <= kTexFormatPVRTC_RGBA4; ++f)
        caps.textureFormatSupported[f] = true;
    caps.hasSRGB = true;
    caps.hasMipMaxLevel = true;
}

TEST(FakeGLTextureUpload, ES2PVRTCHasNoSRGBForm)
{
    FakeDevice fake(2, FakeDriver(2), PVRTCAndSRGB);
    const std::vector<uint8_t> data(32);
    const Calls linear = UploadCalls(fake.Calls([&] {
        fake.device->UploadTexture2D(1001, kTexDim2D, data.data(), 32, 8, 8, kTexFormatPVRTC_RGBA4, 1, 0, 0, 0, 0);
    }));
    EXPECT_EQ(linear, (Calls{GLESCall("glCompressedTexImage2D", GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 8, 8, 0, 32, &data),
                             GLESCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, 0)}));
    fake.log.Take();
    const Calls srgb = UploadCalls(fake.Calls([&] {
        fake.device->UploadTexture2D(1002, kTexDim2D, data.data(), 32, 8, 8, kTexFormatPVRTC_RGBA4, 1, 0, 0, 0, 1);
    }));
    EXPECT_TRUE(fake.log.Contains("Format not supported: 33!"));
    EXPECT_EQ(srgb, Calls{});
    fake.device->DeleteTexture(1001);
    fake.device->DeleteTexture(1002);
}

TEST(FakeGLTextureUpload, ES2ColourSpaceAndBGRA)
{
    // Without the sRGB extension the texture stays linear.
    FakeDevice fake(2, FakeDriver(2, "GL_EXT_texture_format_BGRA8888"));
    const std::vector<uint8_t> data(64);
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
    const std::vector<uint8_t> data(size_t(CalculateMipLevelsSize(128, 128, kTexFormatRGBA32, 8)));
    const Calls calls = UploadCalls(fake.Calls([&] {
        fake.device->UploadTexture2D(1005, kTexDim2D, data.data(), int32_t(data.size()), 128, 128, kTexFormatRGBA32, 8, 0, 10, 0, 0);
    }));
    EXPECT_EQ(calls, (Calls{GLESCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &data),
                            GLESCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, 0)}));
    fake.device->DeleteTexture(1005);
}
} // namespace

namespace
{
TEST(TextureUploadTables, RenderSurfaceFormatsOfES3)
{
    EXPECT_EQ(GetRenderTextureInternalFormatGLES3(0), GLenum(GL_RGBA8));
    EXPECT_EQ(GetRenderTextureInternalFormatGLES3(1), GLenum(GL_NONE));
    EXPECT_EQ(GetRenderTextureInternalFormatGLES3(9), GLenum(GL_R11F_G11F_B10F));
    EXPECT_EQ(GetRenderTextureInternalFormatGLES3(19), GLenum(GL_R32I));
    EXPECT_EQ(GetRenderTextureInternalFormatGLES3(20), GLenum(GL_RGBA8));
    EXPECT_EQ(GetRenderTextureInternalFormatGLES3(-1), GLenum(GL_RGBA8));
    EXPECT_EQ(GetDepthInternalFormatGLES3(2), GLenum(GL_DEPTH_COMPONENT24));
    EXPECT_EQ(GetDepthInternalFormatGLES3(3), GLenum(GL_NONE));
    EXPECT_EQ(GetDepthStencilInternalFormatGLES3(0), GLenum(GL_STENCIL_INDEX8));
    EXPECT_EQ(GetDepthStencilInternalFormatGLES3(2), GLenum(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(GetDepthStencilInternalFormatGLES3(3), GLenum(GL_NONE));

    // Every colour format the render surfaces use has a transfer pair.
    for (int f = 0; f < 20; ++f)
    {
        const GLenum internal = GetRenderTextureInternalFormatGLES3(f);
        GLenum format = 1, type = 1;
        GetTransferFormatAndTypeGLES3(internal, format, type);
        EXPECT_EQ(internal == GL_NONE, format == 0) << f;
    }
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
    const struct
    {
        GLint r, g, b, a;
        GLenum expected;
    } cases[] = {{5, 6, 5, 0, GL_RGB565}, {8, 8, 8, 8, GL_RGBA8}, {4, 4, 4, 4, GL_RGBA4}, {10, 10, 10, 2, 0}};
    for (const auto& c : cases)
    {
        GLESOverrides o = FakeDriver(3);
        o.integers[GL_RED_BITS] = {c.r};
        o.integers[GL_GREEN_BITS] = {c.g};
        o.integers[GL_BLUE_BITS] = {c.b};
        o.integers[GL_ALPHA_BITS] = {c.a};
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
GLuint g_NextTextureName = 500;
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
        g_FreeTextureNames.clear();
        gGL.GenTextures = &ReusingGenTextures;
        gGL.DeleteTextures = &ReusingDeleteTextures;
        GfxDeviceGLES& d = *fake.device;
        const std::vector<uint8_t> texels(16, 255);
        const TextureID first = d.CreateTextureID();
        d.UploadTexture2D(first, kTexDim2D, texels.data(), 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        const GLuint name = GLuint(reinterpret_cast<uintptr_t>(d.GetNativeTexturePointer(first)));
        ASSERT_NE(name, 0u);
        d.SetTexture(kShaderFragment, 1, 1, first, kTexDim2D, 0.0f);
        d.DeleteTexture(first);

        const TextureID second = d.CreateTextureID();
        d.UploadTexture2D(second, kTexDim2D, texels.data(), 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        ASSERT_EQ(GLuint(reinterpret_cast<uintptr_t>(d.GetNativeTexturePointer(second))), name) << "the driver reuses the name";
        const Calls calls = fake.Calls([&] { d.SetTexture(kShaderFragment, 1, 1, second, kTexDim2D, 0.0f); });
        EXPECT_NE(std::find(calls.begin(), calls.end(), GLESCall("glBindTexture", GL_TEXTURE_2D, name)), calls.end())
            << "ES" << major << ": unit 1 still claimed the deleted texture";
        d.DeleteTexture(second);
    }
}

namespace
{
struct CompressedLevel
{
    GLint level;
    GLsizei size;
    const void* data;
};
std::vector<CompressedLevel> g_CompressedLevels;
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
    ASSERT_TRUE(gGraphicsCaps.IsTextureFormatSupported(kTexFormatETC_RGB4));
    g_CompressedLevels.clear();
    gGL.CompressedTexImage2D = &RecordCompressedTexImage2D;
    const std::vector<uint8_t> data(72 + 32 + 8 + 8);
    fake.device->UploadTexture2D(1010, kTexDim2D, data.data(), int32_t(data.size()), 10, 10, kTexFormatETC_RGB4, 4, 0, 0, 0, 0);
    ASSERT_EQ(g_CompressedLevels.size(), 4u) << fake.log.AllText();
    const GLsizei sizes[4] = {72, 32, 8, 8};
    const size_t offsets[4] = {0, 72, 104, 112};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(g_CompressedLevels[i].level, GLint(i));
        EXPECT_EQ(g_CompressedLevels[i].size, sizes[i]) << "level " << i;
        EXPECT_EQ(g_CompressedLevels[i].data, data.data() + offsets[i]) << "level " << i;
    }
    fake.device->DeleteTexture(1010);
}
