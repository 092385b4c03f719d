// Programs linked from shader texts on the machine's driver: a good pair
// draws with its attributes where they were bound, and a faulty stage or a
// failed link answers 0 with the driver's log under the stage's name.
#include <gtest/gtest.h>
#include <string>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESProgram.h"
#include "Runtime/Core/MemoryManager.h"

namespace
{
class GLESProgram : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = GLESContext::Create(GetParam());
        ASSERT_NE(m_Context, nullptr);
        m_Surface = GLESDisplaySurface::Create(4, 4);
        ASSERT_NE(m_Surface, nullptr);
    }
    void TearDown() override
    {
        TEVLO_DELETE(m_Surface, kMemGfxDevice);
        TEVLO_DELETE(m_Context, kMemGfxDevice);
    }
    GLESContext* m_Context = nullptr;
    GLESDisplaySurface* m_Surface = nullptr;
};

// The colour comes in through the second attribute: it reaches the pixels
// only when the names were bound to 0 and 1 in their order.
const char* kVertex = "attribute vec2 corner; attribute vec4 tint; varying vec4 colour;"
                      " void main() { colour = tint; gl_Position = vec4(corner, 0.0, 1.0); }";
const char* kFragment = "precision mediump float; varying vec4 colour; void main() { gl_FragColor = colour; }";

TEST_P(GLESProgram, BindsTheAttributesInTheirOrderAndDraws)
{
    std::string log;
    const GLuint program = LinkGLESProgram(kVertex, kFragment, {"corner", "tint"}, &log);
    ASSERT_NE(program, 0u) << log;
    EXPECT_TRUE(log.empty()) << log;
    EXPECT_EQ(gGL.GetAttribLocation(program, "corner"), 0);
    EXPECT_EQ(gGL.GetAttribLocation(program, "tint"), 1);

    gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gGL.Viewport(0, 0, 4, 4);
    gGL.ClearColor(0, 0, 0, 1);
    gGL.Clear(GL_COLOR_BUFFER_BIT);
    gGL.UseProgram(program);
    static const float kCorners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
    gGL.EnableVertexAttribArray(0);
    static const float kTints[16] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    gGL.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, kTints);
    gGL.EnableVertexAttribArray(1);
    gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gGL.DisableVertexAttribArray(0);
    gGL.DisableVertexAttribArray(1);
    unsigned char pixel[4] = {};
    gGL.ReadPixels(1, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
    gGL.UseProgram(0);
    gGL.DeleteProgram(program);
    EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(GLESProgram, FaultsAnswerZeroWithTheStagesLog)
{
    struct Case
    {
        const char* what;
        const char* vertex;
        const char* fragment;
        const char* logStart;
    };
    const Case cases[] = {
        {"vertex stage", "void main() { gl_Position = undeclared; }", kFragment, "vertex shader: "},
        {"fragment stage", kVertex, "precision mediump float; void main() { gl_FragColor = 1; }", "fragment shader: "},
        {"both stages", "void main() {", "void main() {", "vertex shader: "},
        // Each stage compiles, but the varying the fragment reads is not written.
        {"link", "void main() { gl_Position = vec4(0.0); }",
            "precision mediump float; varying vec4 missing; void main() { gl_FragColor = missing; }", "program: "},
    };
    for (const Case& c : cases)
    {
        std::string log;
        EXPECT_EQ(LinkGLESProgram(c.vertex, c.fragment, {"corner"}, &log), 0u) << c.what;
        EXPECT_EQ(log.rfind(c.logStart, 0), 0u) << c.what << ": " << log;
        // Without a log the same answer.
        EXPECT_EQ(LinkGLESProgram(c.vertex, c.fragment, {"corner"}), 0u) << c.what;
    }
    std::string both;
    LinkGLESProgram("void main() {", "void main() {", {}, &both);
    EXPECT_NE(both.find("fragment shader: "), std::string::npos) << both;
    // Failed compiles and links leave no GL error behind.
    EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Versions, GLESProgram, ::testing::Values(2, 3), [](const auto& info) {
    return "ES" + std::to_string(info.param);
});
} // namespace
