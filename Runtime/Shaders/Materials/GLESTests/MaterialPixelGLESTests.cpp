// The road from a material to the screen: shader text parsed into a shader
// asset, a material that sets a colour and a texture, and a quad drawn
// through Material::SetPass on the real ES 2.0 and ES 3.0 devices; what is
// read back is compared with an image built here.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Shaders/Materials/Tests/MaterialTestSupport.h"

using namespace materialtest;

namespace
{
// Half of this is 8, so each texel of the 2x2 texture covers an 8 by 8 block of pixels.
constexpr int kSize = 16;

// The pass multiplies the texture by _Color and writes the product as it is: with culling, depth
// test and blending off, neither winding, depth nor what was on the screen before can alter a
// pixel.
const char* const kTintedTexture = R"shader(
Shader "Test/Tinted Texture" {
  Properties {
    _Color ("Tint", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
  }
  SubShader {
    Pass {
      Cull Off ZTest Always ZWrite Off Blend Off
      SetTexture [_MainTex] { ConstantColor [_Color] combine texture * constant }
    }
  }
}
)shader";

// A 2x2 texture, bottom row first.
const UInt8 kTexels[4][4] = {{200, 100, 50, 255}, {40, 80, 160, 255}, {255, 255, 255, 255}, {0, 128, 64, 255}};
// The red, green and blue factors differ, so a swapped channel shows up in the comparison.
const ColorRGBAf kTint(0.5f, 1.0f, 0.25f, 1.0f);

// The texture as the material sees it: a device texture with its size.
class DeviceTexture : public ShaderTestTexture
{
public:
    DeviceTexture(GfxDevice& device, TextureID id) : m_ID(id) {}
    // The object is a local of the test body while the material keeps what SetMainTexture gave it,
    // so users are detached before the address goes stale.
    ~DeviceTexture() override { DetachAllTexEnvUsers(); }
    TextureID GetTextureID() const override { return m_ID; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    int32_t GetDataWidth() const override { return 2; }
    int32_t GetDataHeight() const override { return 2; }

private:
    // Not owned: the fixture deletes the device texture in TearDown.
    TextureID m_ID;
};

struct Vertex
{
    float x, y, z;
    float u, v;
};

// The two ways of sending the same quad; the material must look alike through both.
enum DrawPath
{
    kVertexBuffer,
    kImmediate
};

struct Param
{
    int version;
    DrawPath path;
};

// Gives names such as ES2VertexBuffer. gtest needs them unique and free of punctuation, and
// MatchesExpected also uses them in its image file names.
std::string ParamName(const ::testing::TestParamInfo<Param>& info)
{
    return "ES" + std::to_string(info.param.version) + (info.param.path == kVertexBuffer ? "VertexBuffer" : "Immediate");
}

// The real device; it outlives every object the test makes.
struct GLESDeviceScope : GLESPixelDeviceScope
{
    explicit GLESDeviceScope(int version) : GLESPixelDeviceScope(version, kSize, false) {}
};

class MaterialPixels : public ::testing::TestWithParam<Param>
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // the device again.
        ASSERT_NE(m_Scope.device, nullptr);
        m_Objects.MakeErrorShader();
    }
    void TearDown() override
    {
        if (m_Texture != 0 && m_Scope.device != nullptr)
            m_Scope.device->DeleteTexture(m_Texture);
    }

    // The ID goes into m_Texture before the upload, so TearDown frees it even if the test stops
    // early.
    TextureID MakeTexture()
    {
        GfxDevice& device = *m_Scope.device;
        m_Texture = device.CreateTextureID();
        device.UploadTexture2D(m_Texture, kTexDim2D, const_cast<UInt8*>(&kTexels[0][0]), int32_t(sizeof(kTexels)), 2, 2,
            kTexFormatRGBA32, 1, 0, 0, 0, 0);
        // Nearest filtering and clamping give each pixel exactly one texel, with no mixing at the
        // borders between quarters.
        device.SetTextureParams(m_Texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
        return m_Texture;
    }

    void Draw(const ChannelBindings& channels)
    {
        GfxDevice& device = *m_Scope.device;
        // The corners span -1 to 1 on both axes, and (0, 0) of the texture lies at the bottom
        // left, in step with kTexels.
        const Vertex quad[4] = {{-1, -1, 0.5f, 0, 0}, {1, -1, 0.5f, 1, 0}, {1, 1, 0.5f, 1, 1}, {-1, 1, 0.5f, 0, 1}};
        // Only the vertex buffer path needs the channel bindings; the immediate path names its
        // channels call by call.
        if (GetParam().path == kImmediate)
        {
            device.ImmediateBegin(kPrimitiveQuads);
            for (const Vertex& v : quad)
            {
                device.ImmediateTexCoordAll(v.u, v.v, 0);
                device.ImmediateVertex(v.x, v.y, v.z);
            }
            device.ImmediateEnd();
            return;
        }
        DrawTexturedQuad(device, channels);
    }

    // Equal within the tolerance, or both images written beside the log.
    ::testing::AssertionResult MatchesExpected(std::vector<UInt8>& actual, std::vector<UInt8>& expected, int tolerance)
    {
        // Keeps the largest difference and the first pixel that shows it, since a tie does not
        // replace it.
        int worst = 0, wx = 0, wy = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    const size_t i = size_t((y * kSize + x) * 4 + c);
                    const int d = std::abs(int(actual[i]) - int(expected[i]));
                    if (d > worst)
                        worst = d, wx = x, wy = y;
                }
        if (worst <= tolerance)
            return ::testing::AssertionSuccess();
        // The index 0 is a filler, as ParamName reads only the parameter.
        const std::string base = PixelTestOutputFolder() + "/material-" + ParamName(::testing::TestParamInfo<Param>(GetParam(), 0));
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, actual.data()), base + "-actual.png");
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, expected.data()), base + "-expected.png");
        return ::testing::AssertionFailure() << "channel off by " << worst << " at (" << wx << ", " << wy << "); images in " << base
                                             << "-actual.png and -expected.png";
    }

    // Declared first, so it is built before the other members and destroyed after them.
    GLESDeviceScope m_Scope{GetParam().version};
    MaterialObjects m_Objects;
    TextureID m_Texture = 0;
    LogCapture m_Log;
};

TEST_P(MaterialPixels, AMaterialsColourAndTextureReachTheScreen)
{
    GfxDevice& device = *m_Scope.device;
    Shader* shader = m_Objects.MakeShader(kTintedTexture);
    ASSERT_TRUE(shader->IsSupported());
    DeviceTexture texture(device, MakeTexture());
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetColor(Id("_Color"), kTint);
    material->SetMainTexture(&texture);

    ClearForScreenQuad(device);
    const ChannelBindings* channels = material->SetPass(0, 0);
    // SetPass answers null when no pass was applied, and Draw needs a real reference.
    ASSERT_NE(channels, nullptr);
    Draw(*channels);

    std::vector<UInt8> actual(size_t(kSize * kSize * 4));
    {
        // The direct GL calls stay inside this block, so the scope ends before the comparison.
        GLESTestDirectScope direct(device);
        gGL.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, actual.data());
        EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
    }
    // Each quarter of the screen shows one texel times the tint.
    std::vector<UInt8> expected(actual.size());
    const float tint[4] = {kTint.r, kTint.g, kTint.b, kTint.a};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // Row 0 of ReadPixels is the bottom of the screen, like row 0 of kTexels. Pixel x =
            // 12, y = 3 takes index 0 + 1, the bottom right texel.
            const UInt8* texel = kTexels[(y < kSize / 2 ? 0 : 2) + (x < kSize / 2 ? 0 : 1)];
            // The first texel becomes 200 * 0.5 = 100, 100 * 1 = 100 and 50 * 0.25 = 12.5, which
            // lround takes to 13; alpha stays 255.
            for (int c = 0; c < 4; ++c)
                expected[size_t((y * kSize + x) * 4 + c)] = UInt8(std::lround(float(texel[c]) * tint[c]));
        }
    // Two steps of 255 leave room for a device that rounds 12.5 down to 12.
    EXPECT_TRUE(MatchesExpected(actual, expected, 2));
    // The first message is fetched only when there is one, because front() on an empty list is
    // undefined.
    EXPECT_EQ(m_Log.Count(), 0u) << (m_Log.Count() ? m_Log.Messages().front() : "");
}

INSTANTIATE_TEST_SUITE_P(Devices, MaterialPixels,
    ::testing::Values(Param{2, kVertexBuffer}, Param{2, kImmediate}, Param{3, kVertexBuffer}, Param{3, kImmediate}), ParamName);
} // namespace
