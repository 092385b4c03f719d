/*
 * Tests the gGL dispatch layer against a fake table that needs no driver, and then against real
 * contexts on the machine's driver. The fake tests set overrides where they need them, call
 * through gGL and compare answers or the recorded trace. The real ones create a context, query or
 * draw with it, and delete it. The table, trace, overrides and default framebuffer are global, so
 * each test has to clean up what it set.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/MemoryManager.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Gives each test a fake ES 2 table and an empty, running trace.
struct FakeGL : ::testing::Test
{
    void SetUp() override
    {
        InstallFakeGLESDispatch(2);
        ClearGLESTrace();
        StartGLESTrace();
    }
    void TearDown() override
    {
        StopGLESTrace();
        ClearGLESTrace();
        // Overrides and table are cleared so that they cannot answer for the real driver in tests
        // that run later in the same process.
        ClearGLESOverrides();
        ClearGLESDispatch();
    }
};

TEST_F(FakeGL, CallsAreRecordedWithTheirArguments)
{
    gGL.Enable(GL_BLEND);
    gGL.PolygonOffset(0.5f, 1.0f);
    gGL.VertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    GLuint name = 0;
    gGL.GenBuffers(1, &name);
    // The trace is text: GL_FLOAT appears as its number 5126, 1.0f as 1, a null pointer as 0 and
    // another pointer as ptr, so addresses that change between runs stay out of the comparison.
    EXPECT_EQ(GetGLESTrace(), (std::vector<std::string>{
                                  GLESCall("glEnable", GL_BLEND),
                                  "glPolygonOffset(0.5, 1)",
                                  "glVertexAttribPointer(2, 3, 5126, 0, 12, 0)",
                                  "glGenBuffers(1, ptr)",
                              }));
    // The fake has to write a usable name, since 0 is never a generated buffer.
    EXPECT_NE(name, 0u);
    StopGLESTrace();
    gGL.Disable(GL_BLEND);
    // Stopping keeps the four entries already recorded, and the Disable after it adds none.
    EXPECT_EQ(GetGLESTrace().size(), 4u);
}

TEST_F(FakeGL, StringsAndIntegersAnswerFromTheOverrides)
{
    GLESOverrides overrides;
    overrides.strings[GL_RENDERER] = "Test Renderer";
    // An override of nullopt makes the answer null, as for a driver that does not know the string.
    overrides.strings[GL_VENDOR] = std::nullopt;
    overrides.integers[GL_MAX_VERTEX_ATTRIBS] = {16};
    overrides.integers[GL_MAX_VIEWPORT_DIMS] = {4096, 2048};
    SetGLESOverrides(overrides);

    EXPECT_STREQ(reinterpret_cast<const char*>(gGL.GetString(GL_RENDERER)), "Test Renderer");
    EXPECT_EQ(gGL.GetString(GL_VENDOR), nullptr);
    EXPECT_EQ(gGL.GetString(GL_VERSION), nullptr); // the fake answers nothing else
    GLint value = -1;
    gGL.GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &value);
    EXPECT_EQ(value, 16);
    GLint dims[2] = {};
    gGL.GetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    EXPECT_EQ(dims[0], 4096);
    EXPECT_EQ(dims[1], 2048);
    // `value` still holds 16 from the earlier query, so reading 0 shows that the fake wrote an
    // answer and did not leave the variable alone.
    gGL.GetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    EXPECT_EQ(value, 0);
}

TEST_F(FakeGL, ExtensionsMatchWholeNamesOnly)
{
    GLESOverrides overrides;
    // Additions and removals apply on top of this string, which leaves GL_EXT_texture_rg,
    // GL_OES_depth24 and GL_QCOM_alpha_test as the listed names.
    overrides.strings[GL_EXTENSIONS] = "GL_EXT_texture_rg GL_OES_depth24 GL_KHR_debug";
    overrides.addExtensions = {"GL_QCOM_alpha_test"};
    overrides.removeExtensions = {"GL_KHR_debug"};
    SetGLESOverrides(overrides);

    struct Case
    {
        const char* name;
        bool listed;
    } cases[] = {
        {"GL_EXT_texture_rg", true},
        {"GL_EXT_texture", false}, // a prefix of a listed name
        {"GL_EXT_texture_rg_more", false},
        {"EXT_texture_rg", false},  // a suffix
        {"GL_OES_depth24", true},
        {"GL_QCOM_alpha_test", true},
        {"GL_KHR_debug", false},
        {"", false},
        {"GL_EXT_texture_rg GL_OES_depth24", false}, // names never hold spaces
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasGLESExtension(c.name), c.listed) << c.name;
}

TEST_F(FakeGL, NoExtensionStringMeansNoExtensions)
{
    // No override is set here, so the lookup has to cope with a null list.
    EXPECT_EQ(GetGLESExtensionString(), nullptr);
    EXPECT_FALSE(HasGLESExtension("GL_OES_depth24"));
    EXPECT_EQ(gGL.GetString(GL_EXTENSIONS), nullptr);
}

TEST_F(FakeGL, EntryPointsAreGatedByTheirExtensionAndVersion)
{
    GLESOverrides overrides;
    overrides.strings[GL_EXTENSIONS] = "GL_EXT_discard_framebuffer GL_OES_mapbuffer";
    // Both map entries belong to the listed GL_OES_mapbuffer, so only this line can account for
    // the unmap entry being null while its partner is found.
    overrides.missingEntryPoints = {"glUnmapBufferOES"};
    SetGLESOverrides(overrides);

    EXPECT_NE(GetGLESProcAddress("glDiscardFramebufferEXT"), nullptr);
    EXPECT_NE(GetGLESProcAddress("glMapBufferOES"), nullptr);
    EXPECT_EQ(GetGLESProcAddress("glUnmapBufferOES"), nullptr);
    EXPECT_EQ(GetGLESProcAddress("glPushGroupMarkerEXT"), nullptr); // extension not listed
    EXPECT_EQ(GetGLESProcAddress("glInventedEntryEXT"), nullptr);  // unknown to the layer
    EXPECT_EQ(GetGLESProcAddress("glMapBufferRange"), nullptr);     // ES 3.0 core on ES 2.0
    EXPECT_EQ(gGL.MapBufferRange, nullptr);
    EXPECT_NE(GetGLESProcAddress("glClear"), nullptr);

    // The extension entries are recorded like the core ones.
    auto discard = reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(GetGLESProcAddress("glDiscardFramebufferEXT"));
    const GLenum attachments[] = {GL_DEPTH_EXT};
    discard(GL_FRAMEBUFFER, 1, attachments);
    EXPECT_EQ(GetGLESTrace().back(), GLESCall("glDiscardFramebufferEXT", GL_FRAMEBUFFER, 1, attachments));

    // The same overrides on an ES 3 table: the version is the only difference, so it alone
    // explains why glMapBufferRange now appears.
    InstallFakeGLESDispatch(3);
    SetGLESOverrides(overrides);
    EXPECT_NE(GetGLESProcAddress("glMapBufferRange"), nullptr);
    EXPECT_NE(gGL.MapBufferRange, nullptr);
}

TEST_F(FakeGL, FramebufferZeroIsTheDisplayFramebuffer)
{
    SetGLESDefaultFramebuffer(7);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // The call is recorded as the engine made it.
    EXPECT_EQ(GetGLESTrace().back(), GLESCall("glBindFramebuffer", GL_FRAMEBUFFER, 0));
    // TearDown makes no call of its own for this global, so the test resets it.
    SetGLESDefaultFramebuffer(0);
}

// ---- real OpenGL ES on the machine's driver

class RealGL : public ::testing::TestWithParam<int>
{
};

TEST_P(RealGL, ContextOfTheRequestedVersionDrawsIntoTheDisplayFramebuffer)
{
    const int major = GetParam();
    GLESContext* context = GLESContext::Create(major);
    ASSERT_NE(context, nullptr);
    // Create leaves the new context current and gGL filled; the calls below rely on both.
    EXPECT_TRUE(context->IsCurrent());
    const char* version = reinterpret_cast<const char*>(gGL.GetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // The prefix is 10 characters long, so index 10 is the major version's digit: '3' in "OpenGL
    // ES 3.2".
    EXPECT_EQ(std::strncmp(version, "OpenGL ES ", 10), 0) << version;
    EXPECT_EQ(version[10] - '0', major) << version;
    EXPECT_EQ(gGL.MapBufferRange != nullptr, major >= 3);
    // The driver answers for any name; the layer does not.
    EXPECT_EQ(GetGLESProcAddress("glInventedEntryEXT"), nullptr);

    GLESDisplaySurface* surface = GLESDisplaySurface::Create(16, 8);
    ASSERT_NE(surface, nullptr);
    // Creating the surface also registers its framebuffer as the one that 0 stands for.
    EXPECT_EQ(GetGLESDefaultFramebuffer(), surface->GetFramebuffer());

    // "Framebuffer 0" reaches the display: clear it and read it back.
    gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // The query has to answer in the engine's numbering, 0, and not with the surface's own
    // framebuffer name.
    GLint bound = -1;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    gGL.ClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    gGL.Clear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // The point lies inside the 16 by 8 surface. The array starts zeroed, so a read that wrote
    // nothing would fail on red, blue and alpha.
    gGL.ReadPixels(3, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[3], 255);
    GLint bits = 0;
    gGL.GetIntegerv(GL_DEPTH_BITS, &bits);
    EXPECT_GE(bits, 16);
    EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The surface goes before the context, because deleting the context empties the gGL table, as
    // the null Clear entry shows.
    TEVLO_DELETE(surface, kMemGfxDevice);
    EXPECT_EQ(GetGLESDefaultFramebuffer(), 0u);
    TEVLO_DELETE(context, kMemGfxDevice);
    EXPECT_EQ(gGL.Clear, nullptr);
}

// Names the two instances ES2 and ES3 in the test output.
INSTANTIATE_TEST_SUITE_P(Versions, RealGL, ::testing::Values(2, 3), [](const auto& info) {
    return "ES" + std::to_string(info.param);
});

TEST(RealGLContext, BothVersionsOneAfterTheOther)
{
    // Steps down a version and back up, so that anything a deleted context left behind could show
    // in the next one.
    for (int major : {3, 2, 3})
    {
        GLESContext* context = GLESContext::Create(major);
        ASSERT_NE(context, nullptr);
        const char* version = reinterpret_cast<const char*>(gGL.GetString(GL_VERSION));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version[10] - '0', major) << version;
        TEVLO_DELETE(context, kMemGfxDevice);
    }
}

TEST(RealGLContext, UnknownVersionIsRefused)
{
    // Must exist before the call, to catch the message it logs.
    LogCapture log;
    EXPECT_EQ(GLESContext::Create(1), nullptr);
    EXPECT_TRUE(log.Contains("version must be 2 or 3"));
}
} // namespace
