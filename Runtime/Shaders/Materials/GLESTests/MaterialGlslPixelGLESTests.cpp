// GLSL passes from material to screen: shader text with "!!GLES" and
// "!!GLES3" programs parsed into a shader asset, a material that sets the
// programs' uniforms, Material::SetPass and a quad on the real ES 2.0 and
// ES 3.0 devices (and, in the rerun, through the threaded client). Every
// case draws one colour over the whole target, which is read back and
// compared per channel.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Shaders/Materials/Tests/MaterialTestSupport.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

using namespace materialtest;

namespace
{
// Width and height of the target in pixels. One colour fills it, so a small size is enough.
constexpr int kSize = 16;
// Used for view, projection and world alike, which makes vertex positions clip-space positions: a
// quad from -1 to 1 covers the whole target.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The pieces of one GLSL pass: its property block, the fragment stage's
// declarations and colour expression (the vertex stage passes the quad's
// texture coordinates as `uv`), and the pass state in front of the program.
struct PassText
{
    // Lines for the shader's Properties block, each with its own line break, since ShaderText
    // pastes them in unchanged.
    std::string properties;
    // Uniform declarations are kept apart per language version because the two differ, for example
    // where ES 3.0 uses a uniform block.
    std::string declarationsES2;
    std::string declarationsES3;
    std::string color;
    // Comes after the default state line in the pass, so it can add to those settings, as the fog
    // test does.
    std::string state;
    std::string keywords; // a Keywords block, or empty
    std::string colorWithKeyword; // the colour of a second variant under `keywords`
};

// Both stages share one text and are told apart by the VERTEX and FRAGMENT defines. The colour is
// a parameter instead of being taken from `t`, so the keyword variant can reuse the rest.
std::string ProgramES2(const PassText& t, const std::string& color)
{
    return "!!GLES\n"
           "#ifdef VERTEX\n"
           "attribute vec4 _glesVertex;\n"
           "attribute vec4 _glesMultiTexCoord0;\n"
           "uniform mat4 glstate_matrix_mvp;\n"
           "varying vec2 uv;\n"
           "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n" +
        t.declarationsES2 +
        "varying vec2 uv;\n"
        "void main() { gl_FragColor = " +
        color +
        "; }\n"
        "#endif\n";
}

std::string ProgramES3(const PassText& t, const std::string& color)
{
    // The version directive follows the marker with no line break between them, because GLSL ES
    // 3.00 accepts it only at the very start of the source. This version also has no gl_FragColor,
    // hence the declared output.
    return "!!GLES3#version 300 es\n"
           "#ifdef VERTEX\n"
           "in vec4 _glesVertex;\n"
           "in vec4 _glesMultiTexCoord0;\n"
           "uniform mat4 glstate_matrix_mvp;\n"
           "out vec2 uv;\n"
           "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n" +
        t.declarationsES3 +
        "in vec2 uv;\n"
        "out mediump vec4 _glesFragColor;\n"
        "void main() { _glesFragColor = " +
        color +
        "; }\n"
        "#endif\n";
}

std::string ShaderText(const PassText& t)
{
    // Each shader carries a program for both devices, so one test body runs on either and the
    // device's version decides which is used.
    std::string programs = "SubProgram \"gles \" { \"" + ProgramES2(t, t.color) + "\" }\n" + "SubProgram \"gles3 \" { \"" +
        ProgramES3(t, t.color) + "\" }\n";
    // Adds a second pair of programs that is chosen when the keywords are enabled. The pair
    // without keywords stays in place as the choice for a material that enables none.
    if (!t.keywords.empty())
        programs += "SubProgram \"gles \" { Keywords { " + t.keywords + " } \"" + ProgramES2(t, t.colorWithKeyword) + "\" }\n" +
            "SubProgram \"gles3 \" { Keywords { " + t.keywords + " } \"" + ProgramES3(t, t.colorWithKeyword) + "\" }\n";
    // Culling, depth test, depth writes and blending are out of the way, so the colour read back
    // is what the fragment stage wrote.
    return "Shader \"Test/GLSL\" {\n"
           "  Properties {\n" +
        t.properties +
        "  }\n"
        "  SubShader {\n"
        "    Pass {\n"
        "      Cull Off ZTest Always ZWrite Off Blend Off\n" +
        t.state + "      Program \"vp\" {\n" + programs + "      }\n    }\n  }\n}\n";
}

const char* const kColorDecl = "uniform lowp vec4 _Color;\n";

// A 2x2 texture, bottom row first.
const UInt8 kTexels[4][4] = {{200, 100, 50, 255}, {40, 80, 160, 255}, {255, 255, 255, 255}, {0, 128, 64, 255}};

// Gives a texture ID that already exists the interface a material expects. It does not own the ID:
// the fixture deletes the device's texture in TearDown.
class DeviceTexture : public ShaderTestTexture
{
public:
    explicit DeviceTexture(TextureID id) : m_ID(id) {}
    // A material may still refer to this object, so its users are detached before it goes away.
    ~DeviceTexture() override { DetachAllTexEnvUsers(); }
    TextureID GetTextureID() const override { return m_ID; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    int32_t GetDataWidth() const override { return 2; }
    int32_t GetDataHeight() const override { return 2; }

private:
    TextureID m_ID;
};

struct GLESDeviceScope : GLESPixelDeviceScope
{
    explicit GLESDeviceScope(int version) : GLESPixelDeviceScope(version, kSize, true) {}
};

using RGBA = std::array<int, 4>;

// The parameter is the ES major version, 2 or 3. A test makes a material, calls BeginFrame and
// DrawPass, then compares the target with ScreenIs; each further draw repeats the last three
// steps.
class GlslMaterialPixels : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // A failure here ends SetUp and skips the test body, so tests use Device() without a check
        // of their own.
        ASSERT_NE(m_Scope.device, nullptr);
        m_Objects.MakeErrorShader();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the device is still there
        // to delete the texture. An ID of 0 means the test made none.
        if (m_Texture != 0 && m_Scope.device != nullptr)
            m_Scope.device->DeleteTexture(m_Texture);
    }
    GfxDevice& Device() { return *m_Scope.device; }

    Material* MakeMaterial(const PassText& text)
    {
        Shader* shader = m_Objects.MakeShader(ShaderText(text));
        // EXPECT instead of ASSERT, because an ASSERT can't be used in a function that returns a
        // value. On failure the message holds the log and the full shader text.
        EXPECT_TRUE(shader != nullptr && shader->IsSupported()) << m_Log.AllText() << ShaderText(text);
        return Material::CreateMaterial(shader, 0);
    }

    TextureID MakeTexture()
    {
        // The fixture remembers one texture ID, so a test should call this once; a second call
        // would lose the first ID and leave that texture undeleted.
        m_Texture = Device().CreateTextureID();
        Device().UploadTexture2D(m_Texture, kTexDim2D, &kTexels[0][0], int32_t(sizeof(kTexels)), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        // With nearest filtering a sample returns one texel unmixed, which lets the expected
        // colour be worked out from kTexels.
        Device().SetTextureParams(m_Texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
        return m_Texture;
    }

    // Clears to black and sets up the identity transforms.
    void BeginFrame()
    {
        const float black[4] = {0, 0, 0, 1};
        // Clears colour and leaves depth alone, which the pass never tests or writes. A draw that
        // fails to appear leaves black, so it can't pass for an expected colour.
        Device().Clear(kGfxClearColor, black, 1.0f, 0);
        Device().SetViewMatrix(kIdentity);
        Device().SetProjectionMatrix(kIdentity);
        Device().SetWorldMatrix(kIdentity);
    }

    // The pass, then an optional per-draw block, then the quad at depth 0.5.
    void DrawPass(Material& material, const ShaderPropertyBlock* block = nullptr)
    {
        const ChannelBindings* channels = material.SetPass(0, 0);
        // Ends this helper but not the calling test; the comparison that follows then fails as
        // well, on the cleared target.
        ASSERT_NE(channels, nullptr);
        // The block goes in after SetPass and before the quad, so its values replace the ones the
        // material has just set.
        if (block != nullptr)
            Device().SetMaterialProperties(*block);
        DrawTexturedQuad(Device(), *channels);
    }

    // The whole target is `expected` (0-255) within two steps per channel.
    ::testing::AssertionResult ScreenIs(const RGBA& expected, const char* what)
    {
        // Four bytes per pixel, 16 * 16 * 4 = 1024 in all.
        std::vector<UInt8> actual(size_t(kSize * kSize * 4));
        {
            // The read calls GL directly instead of going through the device, so with a threaded
            // client it needs this scope, which is kept to the one call.
            GLESTestDirectScope direct(Device());
            gGL.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, actual.data());
        }
        int worst = 0;
        // The bytes run red, green, blue, alpha for each pixel, so i % 4 picks the channel. The
        // largest difference over the whole target decides, and one wrong pixel is enough to fail.
        for (size_t i = 0; i < actual.size(); ++i)
            worst = std::max(worst, std::abs(int(actual[i]) - expected[i % 4]));
        if (worst <= 2)
            return ::testing::AssertionSuccess();
        std::vector<UInt8> wanted(actual.size());
        for (size_t i = 0; i < wanted.size(); ++i)
            wanted[i] = UInt8(expected[i % 4]);
        // The ES version and `what` make up the file name, so `what` has to differ between
        // comparisons or one failure's images replace another's.
        const std::string base = PixelTestOutputFolder() + "/glsl-material-ES" + std::to_string(GetParam()) + "-" + what;
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, actual.data()), base + "-actual.png");
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, wanted.data()), base + "-expected.png");
        // Prints the first pixel only. If that one matches, the difference is elsewhere and the
        // images show where.
        return ::testing::AssertionFailure() << what << ": read (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2])
                                             << ", " << int(actual[3]) << "), expected (" << expected[0] << ", " << expected[1] << ", "
                                             << expected[2] << ", " << expected[3] << "); images in " << base << "-*.png";
    }

    // Declared first, so it is constructed before the other members and destroyed after them: the
    // materials and shaders in m_Objects go while the device still exists.
    GLESDeviceScope m_Scope{GetParam()};
    MaterialObjects m_Objects;
    TextureID m_Texture = 0;
    LogCapture m_Log;
};

// Channel value of a float colour as the target stores it.
int Byte(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

TEST_P(GlslMaterialPixels, AColourUniformComesFromTheMaterial)
{
    PassText t;
    t.properties = "_Color (\"Color\", Color) = (1, 1, 1, 1)\n";
    t.declarationsES2 = t.declarationsES3 = kColorDecl;
    t.color = "_Color";
    Material* material = MakeMaterial(t);
    // The target stores 0.25 * 255 = 63.75 as 64, 0.5 as 128 and 0.75 as 191. The declared default
    // is white, so a value that never arrived would show as 255.
    material->SetColor(Id("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({64, 128, 191, 255}, "colour"));
    EXPECT_EQ(m_Log.Count(), 0u) << (m_Log.Count() ? m_Log.Messages().front() : "");
}

TEST_P(GlslMaterialPixels, AFloatUniformHasItsDeclaredDefaultUntilTheMaterialSetsIt)
{
    PassText t;
    t.properties = "_Amount (\"Amount\", Float) = 0.25\n";
    t.declarationsES2 = t.declarationsES3 = "uniform highp float _Amount;\n";
    t.color = "vec4(_Amount, 1.0 - _Amount, 0.0, 1.0)";
    Material* material = MakeMaterial(t);
    BeginFrame();
    DrawPass(*material);
    // Nothing has set the value yet, so 0.25 has to come from the Properties block: 64 in red and
    // 191 in green.
    EXPECT_TRUE(ScreenIs({Byte(0.25f), Byte(0.75f), 0, 255}, "float-default"));
    // Changes the value after a draw has used the default, so a program that kept its old uniform
    // would fail. 0.625 gives 159 and 0.375 gives 96.
    material->SetFloat(Id("_Amount"), 0.625f);
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({Byte(0.625f), Byte(0.375f), 0, 255}, "float-set"));
}

TEST_P(GlslMaterialPixels, AValueChangedBetweenTwoFramesReachesTheSecond)
{
    PassText t;
    t.properties = "_Color (\"Color\", Color) = (1, 1, 1, 1)\n";
    t.declarationsES2 = t.declarationsES3 = kColorDecl;
    t.color = "_Color";
    Material* material = MakeMaterial(t);
    material->SetColor(Id("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({255, 0, 0, 255}, "first-frame"));
    // The target is read before this call, since its contents need not survive presenting.
    Device().PresentFrame();
    // Goes from red to blue, so a stale first value differs from the expected one by the full
    // range in two channels.
    material->SetColor(Id("_Color"), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({0, 0, 255, 255}, "second-frame"));
}

TEST_P(GlslMaterialPixels, ASamplerTakesItsTextureTintAndScaleOffset)
{
    PassText t;
    t.properties = "_Color (\"Tint\", Color) = (1, 1, 1, 1)\n_MainTex (\"Base\", 2D) = \"white\" {}\n";
    t.declarationsES2 = t.declarationsES3 = "uniform lowp vec4 _Color;\nuniform sampler2D _MainTex;\nuniform highp vec4 _MainTex_ST;\n";
    t.color = "texture2D(_MainTex, uv * _MainTex_ST.xy + _MainTex_ST.zw) * _Color";
    // GLSL ES 3.00 calls the function `texture`; the define lets both versions share one colour
    // expression.
    t.declarationsES3 += "#define texture2D texture\n";
    Material* material = MakeMaterial(t);
    // A local object, so it is destroyed when the test body ends, before TearDown deletes the ID
    // it wraps.
    DeviceTexture texture(MakeTexture());
    material->SetMainTexture(&texture);
    material->SetColor(Id("_Color"), ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f));
    // The right half of the bottom row only: texel 1 everywhere.
    material->SetTextureScale(Id("_MainTex"), Vector2f(0.5f, 0.5f));
    // uv * 0.5 + (0.5, 0) maps the quad to x from 0.5 to 1 and y from 0 to 0.5. That is texel 1,
    // (40, 80, 160), and the tint (0.5, 1, 0.25) makes it (20, 80, 40).
    material->SetTextureOffset(Id("_MainTex"), Vector2f(0.5f, 0.0f));
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({20, 80, 40, 255}, "sampler"));
}

TEST_P(GlslMaterialPixels, UniformBlockMembersComeFromTheMaterial)
{
    PassText t;
    t.properties = "_Color (\"Color\", Color) = (1, 1, 1, 1)\n_Amount (\"Amount\", Float) = 0.5\n";
    // ES 3.0 reads both through a uniform block; ES 2.0 has plain uniforms.
    t.declarationsES2 = "uniform lowp vec4 _Color;\nuniform highp float _Amount;\n";
    // The float comes first, so std140 places the vector at byte 16, not 4. Values packed without
    // that gap would give a wrong colour.
    t.declarationsES3 = "layout(std140) uniform TestValues { highp float _Amount; lowp vec4 _Color; };\n";
    t.color = "vec4(_Color.rgb * _Amount, 1.0)";
    Material* material = MakeMaterial(t);
    material->SetColor(Id("_Color"), ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    material->SetFloat(Id("_Amount"), 0.5f);
    BeginFrame();
    DrawPass(*material);
    // 1.0 * 0.5 is stored as 128 and 0.5 * 0.5 as 64.
    EXPECT_TRUE(ScreenIs({128, 64, 0, 255}, "uniform-block"));
    // Changes one member of the block; the colour set earlier has to stay in the buffer next to
    // it, which gives (255, 128, 0).
    material->SetFloat(Id("_Amount"), 1.0f);
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({255, 128, 0, 255}, "uniform-block-changed"));
}

TEST_P(GlslMaterialPixels, AGlslPassWithLinearFogBlendsTowardsTheFogColour)
{
    PassText t;
    t.properties = "_Color (\"Color\", Color) = (1, 1, 1, 1)\n";
    t.declarationsES2 = t.declarationsES3 = kColorDecl;
    t.color = "_Color";
    // Depth 0.5 in a 0-1 range: half the colour, half the fog.
    t.state = "      Fog { Mode Linear Range 0, 1 Color (1, 0, 0, 1) }\n";
    Material* material = MakeMaterial(t);
    // The material is blue and the fog red, so the shares can be read apart: (1 - 0.5) / (1 - 0) =
    // 0.5 of each gives 128 in both channels.
    material->SetColor(Id("_Color"), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({128, 0, 128, 255}, "linear-fog"));
    // A program that has no fog code of its own must take the fog without a message.
    EXPECT_EQ(m_Log.Count(), 0u) << (m_Log.Count() ? m_Log.Messages().front() : "");
}

TEST_P(GlslMaterialPixels, APerDrawPropertyBlockOverridesTheMaterialForOneDraw)
{
    PassText t;
    t.properties = "_Color (\"Color\", Color) = (1, 1, 1, 1)\n";
    t.declarationsES2 = t.declarationsES3 = kColorDecl;
    t.color = "_Color";
    Material* material = MakeMaterial(t);
    material->SetColor(Id("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    ShaderPropertyBlock block;
    // The material is red and the block green, so the two sources share no colour channel and a
    // mix of them would show.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    block.AddPropertyVector(Id("_Color"), green);
    BeginFrame();
    DrawPass(*material, &block);
    EXPECT_TRUE(ScreenIs({0, 255, 0, 255}, "property-block"));
    // The next draw without a block shows the material again.
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({255, 0, 0, 255}, "after-property-block"));
}

TEST_P(GlslMaterialPixels, AKeywordSelectsTheGlslVariant)
{
    PassText t;
    t.properties = "_Color (\"Color\", Color) = (1, 1, 1, 1)\n";
    t.declarationsES2 = t.declarationsES3 = kColorDecl;
    t.color = "_Color";
    // The quotes are part of the value, because the text goes into the shader's Keywords block as
    // it is.
    t.keywords = "\"TEST_INVERT\"";
    t.colorWithKeyword = "vec4(1.0 - _Color.rgb, 1.0)";
    Material* material = MakeMaterial(t);
    material->SetColor(Id("_Color"), ColorRGBAf(0.25f, 0.5f, 1.0f, 1.0f));
    BeginFrame();
    DrawPass(*material);
    // With both variants present and no keyword enabled, the plain program has to be picked.
    EXPECT_TRUE(ScreenIs({64, 128, 255, 255}, "without-keyword"));
    material->EnableKeyword("TEST_INVERT");
    BeginFrame();
    DrawPass(*material);
    // Inverting (0.25, 0.5, 1) gives 0.75, 0.5 and 0, stored as 191, 128 and 0. Green is the same
    // in both variants, so red and blue tell them apart.
    EXPECT_TRUE(ScreenIs({191, 128, 0, 255}, "with-keyword"));
}

// The per-object scale vector the render loops leave in the built-in block
// (0, 0, LOD fade, inverse scale) reaches a program that declares it, not the
// device's inverse scale alone.
TEST_P(GlslMaterialPixels, AProgramDeclaringTheScaleVectorReceivesThePerObjectScaleVector)
{
    PassText t;
    t.declarationsES2 = t.declarationsES3 = "uniform highp vec4 tevlo_Scale;\n";
    // Spreads the components over the channels: w in red, z in green, x in blue.
    t.color = "vec4(tevlo_Scale.w, tevlo_Scale.z, tevlo_Scale.x, 1.0)";
    Material* material = MakeMaterial(t);
    // Set to 0.5 so it differs from the 0.75 below. Red has to read 191; a program that received
    // just this value would show 128.
    Device().SetObjectInverseScale(0.5f);
    Device().SetLODFade(0.75f);
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({191, 0, 0, 255}, "scale-vector-lod-fade"));
    // A render loop writes the vector straight into the built-in values (no
    // queued call): through the threaded client too the draw receives it.
    float* vector = Device().GetBuiltinParamValues().lodFade;
    // Here w = 0.25 gives 64 in red and z = 0.5 gives 128 in green, both different from the first
    // draw, so values left over from it would be noticed.
    vector[0] = 0.0f, vector[1] = 0.0f, vector[2] = 0.5f, vector[3] = 0.25f;
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({64, 128, 0, 255}, "scale-vector-render-loop"));
    EXPECT_EQ(m_Log.Count(), 0u) << (m_Log.Count() ? m_Log.Messages().front() : "");
}

// On ES 3.0 the scale vector may be a member of a uniform block: the block's
// buffer receives it like a plain uniform would.
TEST_P(GlslMaterialPixels, AScaleVectorInsideAUniformBlockReceivesThePerObjectScaleVector)
{
    // SetUp has already run at this point, and the skip still goes through TearDown.
    if (GetParam() != 3)
        GTEST_SKIP() << "uniform blocks are ES 3.0's";
    PassText t;
    t.declarationsES2 = "uniform highp vec4 tevlo_Scale;\n";
    // The extra member in front moves the vector away from the start of the block, so it arrives
    // only if its real offset is used.
    t.declarationsES3 = "uniform ObjectScale {\n    highp vec4 unusedBefore;\n    highp vec4 tevlo_Scale;\n};\n";
    // Reading the extra member keeps it in use, and multiplying by zero keeps it from changing the
    // colour.
    t.color = "vec4(tevlo_Scale.w, tevlo_Scale.z, tevlo_Scale.x + unusedBefore.x * 0.0, 1.0)";
    Material* material = MakeMaterial(t);
    Device().SetLODFade(0.75f);
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({191, 0, 0, 255}, "block-scale-vector-lod-fade"));
    // The second value is written without a device call, so the block's buffer has to be brought
    // up to date at the draw itself.
    float* vector = Device().GetBuiltinParamValues().lodFade;
    vector[0] = 0.0f, vector[1] = 0.0f, vector[2] = 0.5f, vector[3] = 0.25f;
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({64, 128, 0, 255}, "block-scale-vector-render-loop"));
    EXPECT_EQ(m_Log.Count(), 0u) << (m_Log.Count() ? m_Log.Messages().front() : "");
}

// The shader system frees a pass's program sets when the shader goes; the
// device must not draw through the program it had current.
TEST_P(GlslMaterialPixels, AfterTheShaderIsDestroyedNoProgramOfItIsDrawnWith)
{
    PassText t;
    t.properties = "_Color (\"Color\", Color) = (1, 1, 1, 1)\n";
    t.declarationsES2 = t.declarationsES3 = kColorDecl;
    t.color = "_Color";
    Material* material = MakeMaterial(t);
    material->SetColor(Id("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Fetched now because the material is destroyed first and can't be asked afterwards.
    Shader* shader = material->GetShader();
    BeginFrame();
    DrawPass(*material);
    EXPECT_TRUE(ScreenIs({255, 0, 0, 255}, "before-destroy"));
    Object::DestroyImmediate(material);
    // The shader goes after the material that refers to it, and its program is still the one the
    // last draw made current.
    Object::DestroyImmediate(shader);
    // The state query is made on the plain device only; with a wrapped one the pixels below are
    // the sole check.
    if (!IsGLESTestDeviceWrapped())
    {
        EXPECT_FALSE(Device().IsShaderActive(kShaderVertex));
    }
    // The next draw goes through the fixed-function emulation.
    BeginFrame();
    Device().ImmediateBegin(kPrimitiveQuads);
    // With identity transforms these corners cover the whole target, so a draw that still used the
    // old program would leave red, and a missing draw black.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
    {
        // Sets the current colour, which the next vertex picks up, so it has to come before
        // ImmediateVertex.
        Device().ImmediateColor(0.0f, 0.0f, 1.0f, 1.0f);
        Device().ImmediateVertex(c[0], c[1], 0.5f);
    }
    Device().ImmediateEnd();
    EXPECT_TRUE(ScreenIs({0, 0, 255, 255}, "after-destroy"));
}

// Runs each test once per device and names the runs ES2 and ES3, matching the image file names
// ScreenIs writes.
INSTANTIATE_TEST_SUITE_P(Devices, GlslMaterialPixels, ::testing::Values(2, 3),
    [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
