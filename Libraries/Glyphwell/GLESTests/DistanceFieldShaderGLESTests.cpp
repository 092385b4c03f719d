// The distance-field shader's GLSL on the machine's OpenGL ES 2.0 and 3.0:
// every keyword set compiles and links, and the plain one draws a glyph of
// the data builder's atlas, face and outline, as the same arithmetic done
// here on the atlas's texels says (nearest sampling, so the expectation is
// exact up to the device's rounding).
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Platform/GLES/GLESProgram.h"
#include "Tools/DataBuilder/DistanceFieldFont.h"
#include "Tools/DataBuilder/DistanceFieldShaderText.h"
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"

namespace
{
constexpr int kSize = 48;

// Both stages of one keyword set, linked; 0 with the reason in `log`.
GLuint Link(int version, bool underlay, bool glow, std::string& log)
{
    const bool es3 = version == 3;
    const std::string head = es3 ? "#version 300 es\n" : "";
    const std::string body = GetDistanceFieldProgramText(es3, underlay, glow);
    const std::string vertex = head + "#define VERTEX 1\n" + body;
    const std::string fragment = head + "#define FRAGMENT 1\n" + body;
    return LinkGLESProgram(vertex.c_str(), fragment.c_str(), {"_glesVertex", "_glesColor", "_glesMultiTexCoord0", "_glesMultiTexCoord1"}, &log);
}

class DistanceFieldShader : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = GLESContext::Create(GetParam());
        ASSERT_NE(m_Context, nullptr);
        SetGLESMainContext(m_Context);
    }
    void TearDown() override { SetGLESMainContext(nullptr); }
    GLESContext* m_Context = nullptr;
};

TEST_P(DistanceFieldShader, EveryKeywordSetCompilesAndLinks)
{
    for (int variant = 0; variant < 4; ++variant)
    {
        std::string log;
        EXPECT_NE(Link(GetParam(), (variant & 1) != 0, (variant & 2) != 0, log), 0u) << "variant " << variant << ": " << log;
    }
}

TEST_P(DistanceFieldShader, AGlyphDrawsItsFaceAndOutline)
{
    const DistanceFieldFont* font = GetDefaultDistanceFieldFont();
    ASSERT_NE(font, nullptr);
    std::string log;
    const GLuint program = Link(GetParam(), false, false, log);
    ASSERT_NE(program, 0u) << log;

    // The target: an RGBA texture behind a framebuffer of our own.
    GLuint target = 0, framebuffer = 0, atlas = 0;
    gGL.GenTextures(1, &target);
    gGL.BindTexture(GL_TEXTURE_2D, target);
    gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gGL.GenFramebuffers(1, &framebuffer);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(gGL.CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // The atlas as the data holds it: row 0 at the bottom.
    std::vector<uint8_t> rows(font->atlas.size());
    for (int y = 0; y < font->atlasHeight; ++y)
        std::copy_n(&font->atlas[size_t(font->atlasHeight - 1 - y) * size_t(font->atlasWidth)], size_t(font->atlasWidth),
            &rows[size_t(y) * size_t(font->atlasWidth)]);
    gGL.GenTextures(1, &atlas);
    gGL.ActiveTexture(GL_TEXTURE0);
    gGL.BindTexture(GL_TEXTURE_2D, atlas);
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, font->atlasWidth, font->atlasHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, rows.data());
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // The cell of 'H' (its box and padding) over the whole target.
    const DistanceFieldGlyph& g = font->glyphs['H' - 32];
    const float pad = font->face.padding;
    const float W = float(font->atlasWidth), H = float(font->atlasHeight);
    const float u0 = (g.x - pad) / W, u1 = (g.x + g.width + pad) / W;
    const float v0 = 1.0f - (g.y + g.height + pad) / H, v1 = 1.0f - (g.y - pad) / H;
    const float sharpness = float(kSize) / (g.width + 2 * pad); // screen pixels per texel
    const float vertices[] = {-1, -1, 0, 1, -1, 1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1};
    const float uvs[] = {u0, v0, u0, v1, u1, v0, u1, v1};
    // The glyph's scale: with the identity transform a mesh unit is half the
    // target's height in pixels.
    const float scale = sharpness / (float(kSize) * 0.5f);
    const float uv2s[] = {0, scale, 0, scale, 0, scale, 0, scale};
    // White at full alpha as the text mesh packs it: seven bits, not bold.
    const uint8_t colors[] = {255, 255, 255, 127, 255, 255, 255, 127, 255, 255, 255, 127, 255, 255, 255, 127};
    gGL.UseProgram(program);
    auto set1 = [&](const char* name, float v) { gGL.Uniform1fv(gGL.GetUniformLocation(program, name), 1, &v); };
    auto set4 = [&](const char* name, float r, float g, float b, float a) {
        const float v[4] = {r, g, b, a};
        gGL.Uniform4fv(gGL.GetUniformLocation(program, name), 1, v);
    };
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    gGL.UniformMatrix4fv(gGL.GetUniformLocation(program, "glstate_matrix_mvp"), 1, GL_FALSE, identity);
    gGL.Uniform1i(gGL.GetUniformLocation(program, "_MainTex"), 0);
    set4("_ScreenParams", float(kSize), float(kSize), 1.0f + 1.0f / kSize, 1.0f + 1.0f / kSize);
    set4("_FaceColor", 1, 1, 1, 1);
    set4("_OutlineColor", 1, 0, 0, 1);
    const float outlineWidth = 0.25f, gradient = font->gradientScale;
    set1("_OutlineWidth", outlineWidth);
    set1("_FaceDilate", 0.0f);
    set1("_OutlineSoftness", 0.0f);
    set1("_GradientScale", gradient);
    set1("_ScaleRatioA", 1.0f);
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.EnableVertexAttribArray(0);
    gGL.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, vertices);
    gGL.EnableVertexAttribArray(1);
    gGL.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
    gGL.EnableVertexAttribArray(2);
    gGL.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, uvs);
    gGL.EnableVertexAttribArray(3);
    gGL.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 0, uv2s);
    gGL.Viewport(0, 0, kSize, kSize);
    gGL.Disable(GL_BLEND);
    gGL.ClearColor(0, 0, 0, 0);
    gGL.Clear(GL_COLOR_BUFFER_BIT);
    gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    gGL.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));

    // The same arithmetic on the texel each pixel's centre samples.
    int off = 0, faces = 0, outlines = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const float u = u0 + (u1 - u0) * (float(x) + 0.5f) / kSize;
            const float v = v0 + (v1 - v0) * (float(y) + 0.5f) / kSize;
            const int tx = std::min(font->atlasWidth - 1, int(std::floor(u * W)));
            const int ty = std::min(font->atlasHeight - 1, int(std::floor(v * H)));
            const float a = float(rows[size_t(ty) * size_t(font->atlasWidth) + size_t(tx)]) / 255.0f;
            const float inside = (a - 0.5f) * 2.0f * gradient;
            const float outline = outlineWidth * gradient;
            auto cover = [&](float edge) { return std::clamp((inside + edge) * sharpness + 0.5f, 0.0f, 1.0f); };
            const float faceCover = cover(-outline * 0.5f), lineCover = cover(outline * 0.5f);
            const float expected[4] = {1.0f, faceCover, faceCover, lineCover};
            const uint8_t* p = &pixels[size_t(y * kSize + x) * 4];
            bool same = true;
            for (int c = 0; c < 4; ++c)
                same &= std::abs(int(p[c]) - int(std::lround(expected[c] * 255.0f))) <= 3;
            off += same ? 0 : 1;
            faces += faceCover > 0.99f ? 1 : 0;
            outlines += lineCover > 0.99f && faceCover < 0.01f ? 1 : 0;
        }
    // Both the face and a ring of outline show, and the device agrees with
    // the arithmetic (pixels whose distance lies on a coverage step may
    // round either way).
    EXPECT_GT(faces, kSize * kSize / 10);
    EXPECT_GT(outlines, kSize);
    EXPECT_LE(off, kSize * kSize / 100) << off << " pixels differ";
    gGL.DeleteFramebuffers(1, &framebuffer);
    gGL.DeleteTextures(1, &target);
    gGL.DeleteTextures(1, &atlas);
    gGL.DeleteProgram(program);
}

INSTANTIATE_TEST_SUITE_P(ES, DistanceFieldShader, ::testing::Values(2, 3), [](const auto& info) { return "ES" + std::to_string(info.param) + "0"; });
} // namespace
