/*
 * Covers the queries that decide what the graphics hardware can do: whole-word search in the
 * extension list, the bounded format tables and the derived deferred lighting flag. The extension
 * list and the memory size come from replaceable queries whose first useful answer is kept.
 * Setting a query again drops the kept answer, and the tests depend on that to start afresh.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GraphicsCaps.h"

TEST(HasExtensionWord, CountsOnlyWholeNames)
{
    // "GL_FOOGL_FOO" contains GL_FOO twice, once without a space after it and once without one
    // before it, so both ends of a hit must be checked.
    const char* list = "GL_OES_depth_texture GL_EXT_foo GL_FOOGL_FOO GL_BAR_GL_BAZ GL_LAST";
    const struct
    {
        const char* name;
        bool found;
    } cases[] = {
        {"GL_OES_depth_texture", true}, // first in the list
        {"GL_EXT_foo", true},           // in the middle
        {"GL_LAST", true},              // at the end
        {"GL_OES_depth", false},        // the start of a longer name
        {"GL_FOO", false},              // "GL_FOOGL_FOO": neither hit stands alone
        {"GL_BAZ", false},              // the tail of a longer name
        {"depth_texture", false},
        {"GL_EXT_foo GL_FOOGL_FOO", false}, // a name with a space is never found
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasExtensionWord(list, c.name), c.found) << (c.name ? c.name : "(null)");
    EXPECT_FALSE(HasExtensionWord(nullptr, "GL_LAST"));
    // The two false hits come first, so the search has to go on after them to reach the real word.
    EXPECT_TRUE(HasExtensionWord("GL_FOOGL_FOO GL_FOO", "GL_FOO"));
}

TEST(QueryGLExtension, FetchesOnceAndRetriesWithoutAnAnswer)
{
    // Static, so that the captureless lambda can reach them; they are set again below in case the
    // test runs more than once.
    static int calls = 0;
    static const char* answer = nullptr;
    calls = 0;
    answer = nullptr;
    SetGLExtensionStringQuery([]() -> const char* {
        ++calls;
        return answer;
    });
    EXPECT_FALSE(QueryGLExtension("GL_A"));
    EXPECT_FALSE(QueryGLExtension("GL_A"));
    // A null answer is not kept, so both lookups asked again.
    EXPECT_EQ(calls, 2);
    answer = "GL_A GL_B";
    EXPECT_TRUE(QueryGLExtension("GL_B"));
    answer = "GL_C";
    EXPECT_FALSE(QueryGLExtension("GL_C")) << "the list is kept after the first answer";
    // Two unanswered calls and the one that returned "GL_A GL_B"; looking for GL_C asked nothing
    // more.
    EXPECT_EQ(calls, 3);
    SetGLExtensionStringQuery(nullptr);
    // GL_A was in the kept list, so a false here shows that removing the query dropped that list
    // too.
    EXPECT_FALSE(QueryGLExtension("GL_A"));
}

TEST(GraphicsCaps, DefaultsAndFormatTablesAreBounded)
{
    GraphicsCaps caps;
    EXPECT_EQ(caps.shaderLevel, 20);
    EXPECT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.textureSizeLimit, 256);
    EXPECT_EQ(caps.cubeMapSizeLimit, 64);
    EXPECT_EQ(caps.renderbufferSizeLimit, 128);
    EXPECT_TRUE(caps.IsTextureFormatSupported(14));
    EXPECT_FALSE(caps.IsTextureFormatSupported(15));
    EXPECT_TRUE(caps.IsRenderTextureFormatSupported(7));
    EXPECT_TRUE(caps.IsRenderTextureFormatSupported(9));
    EXPECT_FALSE(caps.IsRenderTextureFormatSupported(0));
    // Negative and too large formats must answer false instead of indexing outside the table.
    for (int bad : {-1, 20, 1000, INT32_MIN})
        EXPECT_FALSE(caps.IsRenderTextureFormatSupported(bad)) << bad;
    for (int bad : {-64, 1280, 64000, INT32_MIN})
        EXPECT_FALSE(caps.IsTextureFormatSupported(bad)) << bad;
    EXPECT_TRUE(caps.GetUnsupportedReason().empty());
}

TEST(GraphicsCaps, DeferredLightingNeedsLevelTargetsAndMemory)
{
    static int32_t memory = 0;
    SetPhysicalMemoryQuery([] { return memory; });
    GraphicsCaps caps;
    caps.shaderLevel = 30;
    caps.hasRenderTexture = true;
    caps.renderTextureFormatSupported[kRTFormatDepth] = true;
    caps.hasPackedDepthStencil = true;
    caps.hasDepthStencilTexture = true;
    // 450 MB is the least amount that qualifies. A size of 0 or less means unknown and does not
    // rule deferred lighting out.
    const struct
    {
        int32_t mb;
        bool deferred;
    } cases[] = {{449, false}, {450, true}, {0, true}, {-3, true}, {2048, true}};
    for (const auto& c : cases)
    {
        memory = c.mb;
        SetPhysicalMemoryQuery([] { return memory; }); // a new query is asked afresh
        caps.UpdateDerivedFlags();
        EXPECT_EQ(caps.supportsDeferredLighting, c.deferred) << c.mb;
    }
    memory = 1024;
    SetPhysicalMemoryQuery([] { return memory; });
    // From here one requirement is taken away at a time with enough memory, so each can only fail
    // on its own account.
    caps.shaderLevel = 20;
    caps.UpdateDerivedFlags();
    EXPECT_FALSE(caps.supportsDeferredLighting);
    // Restored first, so the next failure comes from the missing depth-stencil texture and not
    // from the shader level.
    caps.shaderLevel = 30;
    caps.hasDepthStencilTexture = false;
    caps.UpdateDerivedFlags();
    EXPECT_FALSE(caps.supportsDeferredLighting);
    SetPhysicalMemoryQuery(nullptr);
}

// The size is asked for until the system gives one, then kept.
TEST(GraphicsCaps, PhysicalMemoryIsAskedForAgainUntilItIsKnown)
{
    static int32_t memory = 0;
    static int asked = 0;
    SetPhysicalMemoryQuery([] {
        ++asked;
        return memory;
    });
    EXPECT_EQ(GetPhysicalMemoryMB(), 0);
    memory = -5;
    // A negative answer is reported as 0 and, like 0, is not kept.
    EXPECT_EQ(GetPhysicalMemoryMB(), 0);
    memory = 512;
    EXPECT_EQ(GetPhysicalMemoryMB(), 512);
    memory = 2048;
    EXPECT_EQ(GetPhysicalMemoryMB(), 512);
    // Asked for 0, -5 and 512; the fourth call returned the kept 512 without seeing 2048.
    EXPECT_EQ(asked, 3);
    SetPhysicalMemoryQuery(nullptr);
    // With no query and the kept 512 dropped, the size is unknown again.
    EXPECT_EQ(GetPhysicalMemoryMB(), 0);
}
