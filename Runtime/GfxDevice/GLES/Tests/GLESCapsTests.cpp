/*
 * Checks how creating a GLES device turns driver strings, limits and extensions into the global
 * gGraphicsCaps record. Most tests script a driver with FakeDriver and GLESOverrides, build a
 * FakeDevice from it and then read the record; an optional hook can edit the record after
 * detection. Creating a device refills gGraphicsCaps, so a test must build its device before
 * reading and cannot compare two devices through that record. RealDevice repeats the check against
 * the machine's own driver, asking GL directly for the expected values. Two tests go further and
 * look at behaviour that follows from the record: the colour mask on multisampled targets and the
 * default render texture formats.
 */
#include <algorithm>
#include <cstring>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Platform/Host/DeviceInfo.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESDeviceTestSupport.h"

namespace
{
TEST(GLESCaps, DriverVersionFromTheVersionString)
{
    // The driver text is what follows the third word, spaces included, so "Mesa 22.3.6" stays
    // whole. Nothing after the third word, or a prefix that does not match, gives "n/a".
    struct Case
    {
        const char* version;
        const char* driver;
    } cases[] = {
        {"OpenGL ES 2.0 IMGSGX543-73.16", "IMGSGX543-73.16"},
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6"},
        {"OpenGL ES 2.0", "n/a"},
        {"OpenGL ES 2.0 ", "n/a"},
        {"WebGL 1.0 x", "n/a"},
        {"OpenGL ES-CM 1.1 x", "x"},        // words compare by their beginnings
        {"OpenGL ES X.0 driver", "n/a"},   // the third word starts with a digit
        {"OpenGL  ES 2.0 driver", "n/a"},  // single spaces split words
        {"", "n/a"},
        {"<unknown>", "n/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseGLESDriverVersion(c.version), c.driver) << c.version;
}

TEST(GLESCaps, VideoMemoryRoundsUpToAPowerOfTwo)
{
    // The size is rounded up to a power of two and a quarter of it is taken: 1025 becomes 2048 and
    // yields 512, while 1024 stays and yields 256. Zero and negative sizes yield 0. The results
    // are exact in a float, so plain equality works.
    struct Case
    {
        int physical;
        float video;
    } cases[] = {{1000, 256.0f}, {1024, 256.0f}, {1025, 512.0f}, {1, 0.25f}, {0, 0.0f}, {-5, 0.0f}, {65536, 16384.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(VideoMemoryFromPhysicalMB(c.physical), c.video) << c.physical;
}

TEST(GLESCaps, LimitsAreClampedAsTheDevicesUseThem)
{
    // Units are clamped to 1 to 32 on ES 2.0 and 1 to 16 on ES 3.0, so a reported 192 becomes 32
    // or 16. Vertex attributes are capped at 11 on ES 3.0 alone, and attachments there are clamped
    // to 1 to 4.
    struct Case
    {
        int major;
        GLint units, attribs, attachments;
        int32_t expectedUnits, expectedAttribs, expectedAttachments;
    } cases[] = {
        {2, 0, 16, 8, 1, 16, 1},   // no draw buffers on ES 2.0: one attachment
        {2, 192, 8, 8, 32, 8, 1},
        {2, 48, 16, 8, 32, 16, 1},
        {3, 192, 16, 8, 32, 11, 4},
        {3, 16, 8, 2, 16, 8, 2},
        {3, 0, 16, 0, 1, 11, 1},
    };
    for (const Case& c : cases)
    {
        GLESOverrides o = FakeDriver(c.major);
        // These are the raw answers of the scripted driver; they must be in place before the
        // FakeDevice is built, because the limits are read during creation.
        o.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = {c.units};
        o.integers[GL_MAX_VERTEX_ATTRIBS] = {c.attribs};
        o.integers[GL_MAX_COLOR_ATTACHMENTS] = {c.attachments};
        FakeDevice fake(c.major, o);
        ASSERT_NE(fake.device, nullptr);
        EXPECT_EQ(gGraphicsCaps.textureUnitLimit, c.expectedUnits) << c.major << " " << c.units;
        EXPECT_EQ(gGraphicsCaps.textureCoordLimit, c.expectedUnits);
        EXPECT_EQ(gGraphicsCaps.textureImageUnitLimit, c.expectedUnits);
        EXPECT_EQ(gGraphicsCaps.vertexAttribLimit, c.expectedAttribs) << c.major << " " << c.attribs;
        EXPECT_EQ(gGraphicsCaps.colorAttachmentLimit, c.expectedAttachments) << c.major << " " << c.attachments;
    }
}

TEST(GLESCaps, DrawBuffersNeedBothExtensionsAndTheEntryPoint)
{
    struct Case
    {
        const char* extensions;
        bool missingEntry;
        int32_t attachments;
    } cases[] = {
        {"GL_NV_draw_buffers GL_NV_fbo_color_attachments", false, 4},
        {"GL_NV_draw_buffers", false, 1},
        {"GL_NV_draw_buffers GL_NV_fbo_color_attachments", true, 1},
    };
    for (const Case& c : cases)
    {
        GLESOverrides o = FakeDriver(2, c.extensions);
        // The driver offers 8 draw buffers, yet the first case expects 4, so the attachment cap
        // applies to the extension path too. The other two cases fall back to one attachment
        // despite this number.
        o.integers[GL_MAX_DRAW_BUFFERS_NV] = {8};
        if (c.missingEntry)
            o.missingEntryPoints = {"glDrawBuffersNV"};
        FakeDevice fake(2, o);
        EXPECT_EQ(gGraphicsCaps.hasDrawBuffers, c.attachments > 1) << c.extensions;
        EXPECT_EQ(gGraphicsCaps.colorAttachmentLimit, c.attachments) << c.extensions;
    }
}

TEST(GLESCaps, ExtensionsMatchWholeNames)
{
    // Prefixes of listed names must not switch features on.
    FakeDevice fake(2, FakeDriver(2, "GL_EXT_texture_rgb GL_OES_depth24_more GL_EXT_blend_minmax_x GL_OES_depth_texture_cube_map"));
    // A plain substring search would find GL_EXT_texture_rg inside GL_EXT_texture_rgb and wrongly
    // enable this format; the same trap is set for the other three.
    EXPECT_FALSE(gGraphicsCaps.renderTextureFormatSupported[kRTFormatR8]); // GL_EXT_texture_rg
    EXPECT_FALSE(gGraphicsCaps.hasDepth24);
    EXPECT_FALSE(gGraphicsCaps.hasBlendMinMax);
    EXPECT_FALSE(gGraphicsCaps.hasDepthTexture); // GL_OES_depth_texture
}

TEST(GLESCaps, TheTableOnAFakeES2Driver)
{
    FakeDevice fake(2, FakeDriver(2,
                           "GL_EXT_texture_compression_dxt1 GL_OES_compressed_ETC1_RGB8_texture GL_OES_packed_depth_stencil "
                           "GL_OES_depth_texture GL_EXT_texture_rg GL_OES_texture_npot GL_EXT_discard_framebuffer "
                           "GL_QCOM_alpha_test GL_OES_mapbuffer"));
    const GraphicsCaps& caps = gGraphicsCaps;
    EXPECT_EQ(caps.rendererName, "Fake Renderer");
    EXPECT_EQ(caps.driverVersion, "FakeDriver 1.2");
    // With the scripted version string the full version is the version string itself, with nothing
    // added.
    EXPECT_EQ(caps.fullVersion, caps.versionName);
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_EQ(caps.lightLimit, 4);
    EXPECT_TRUE(caps.isPowerVR); // whatever the renderer says
    EXPECT_TRUE(caps.dropTinyAlphaTest);
    EXPECT_TRUE(caps.useClientArraysForDynamic);
    EXPECT_TRUE(caps.useClientIndexArrays);
    EXPECT_FALSE(caps.isMali || caps.isAdreno || caps.isTegra || caps.isIntel);
    EXPECT_TRUE(caps.textureFormatSupported[10]);  // DXT1
    EXPECT_FALSE(caps.textureFormatSupported[11]); // DXT3 needs s3tc
    EXPECT_TRUE(caps.textureFormatSupported[34]);  // ETC
    EXPECT_FALSE(caps.textureFormatSupported[2]);
    EXPECT_FALSE(caps.textureFormatSupported[5]);
    // Code 45 depends on the API version: it is unsupported here but expected on ES 3.0 without a
    // matching extension in the list.
    EXPECT_FALSE(caps.textureFormatSupported[45]);
    EXPECT_TRUE(caps.hasPackedDepthStencil);
    EXPECT_TRUE(caps.hasTwoSidedStencil);
    EXPECT_TRUE(caps.hasDepthStencilTexture);
    // The value 2 goes with GL_OES_texture_npot, which this driver lists.
    EXPECT_EQ(caps.npotTextureSupport, 2);
    EXPECT_TRUE(caps.hasDiscardFramebuffer);
    EXPECT_TRUE(caps.hasAlphaTestQCOM);
    EXPECT_TRUE(caps.hasMapBuffer);
    // GL_OES_mapbuffer allows mapping a whole buffer; mapping a range is a separate capability, so
    // one flag must not imply the other.
    EXPECT_FALSE(caps.hasMapBufferRange);
    EXPECT_EQ(caps.halfFloatType, static_cast<uint32_t>(GL_HALF_FLOAT_OES));
    // The query name has a default even when no multisample extension is listed, so it says
    // nothing about support; hasMultisample does.
    EXPECT_EQ(caps.sampleLimitQuery, static_cast<uint32_t>(GL_MAX_SAMPLES));
    EXPECT_FALSE(caps.hasMultisample);
    EXPECT_TRUE(caps.renderLoopFlagB);
    EXPECT_FALSE(caps.shadowCollectorFlag);
    EXPECT_TRUE(caps.renderTextureFormatSupported[kRTFormatRGB565]); // the fake framebuffer is complete
    EXPECT_TRUE(caps.renderTextureFormatSupported[kRTFormatR8]);
    EXPECT_FALSE(caps.renderTextureFormatSupported[kRTFormatARGBFloat]);
    EXPECT_EQ(fake.device->GetRenderer(), kGfxRendererOpenGLES20);
    EXPECT_TRUE(fake.log.Contains("Creating OpenGLES2.0 graphics device\n"));
}

TEST(GLESCaps, MultisampleDetectionPicksTheFirstCompletePair)
{
    // When the Apple and IMG extensions are both present, both flags are set but the sample limit
    // is queried through the IMG name. The render-to-texture pair therefore wins over the Apple
    // one for the query.
    struct Case
    {
        const char* extensions;
        bool apple, renderToTexture;
        uint32_t query;
    } cases[] = {
        {"", false, false, GL_MAX_SAMPLES},
        {"GL_APPLE_framebuffer_multisample", true, false, GL_MAX_SAMPLES_APPLE},
        {"GL_IMG_multisampled_render_to_texture", false, true, GL_MAX_SAMPLES_IMG},
        {"GL_EXT_multisampled_render_to_texture", false, true, GL_MAX_SAMPLES_EXT},
        {"GL_APPLE_framebuffer_multisample GL_IMG_multisampled_render_to_texture", true, true, GL_MAX_SAMPLES_IMG},
    };
    for (const Case& c : cases)
    {
        GLESOverrides o = FakeDriver(2, c.extensions);
        o.integers[GL_MAX_SAMPLES_IMG] = {4};
        FakeDevice fake(2, o);
        EXPECT_EQ(gGraphicsCaps.hasAppleMultisample, c.apple) << c.extensions;
        EXPECT_EQ(gGraphicsCaps.hasRenderToTextureMultisample, c.renderToTexture) << c.extensions;
        // Multisampled textures come with render-to-texture support alone; the Apple extension by
        // itself leaves this flag off while still turning hasMultisample on.
        EXPECT_EQ(gGraphicsCaps.hasMultisampleTexture, c.renderToTexture) << c.extensions;
        EXPECT_EQ(gGraphicsCaps.hasMultisample, c.apple || c.renderToTexture) << c.extensions;
        EXPECT_EQ(gGraphicsCaps.sampleLimitQuery, c.query) << c.extensions;
    }
}

TEST(GLESCaps, MissingStringsAndTheWholeExtensionList)
{
    {
        GLESOverrides o;
        // An empty optional stands for a string the driver fails to return. The record must then
        // hold readable placeholders, and "<unknown>" in turn parses to the driver version "n/a".
        o.strings[GL_RENDERER] = std::nullopt;
        o.strings[GL_VENDOR] = std::nullopt;
        o.strings[GL_VERSION] = std::nullopt;
        o.strings[GL_EXTENSIONS] = std::nullopt;
        FakeDevice fake(3, o);
        EXPECT_EQ(gGraphicsCaps.rendererName, "<unknown>");
        EXPECT_EQ(gGraphicsCaps.vendorName, "<unknown>");
        EXPECT_EQ(gGraphicsCaps.versionName, "<unknown>");
        EXPECT_EQ(gGraphicsCaps.driverVersion, "n/a");
        EXPECT_TRUE(fake.log.Contains("glGetString(GL_EXTENSIONS) - failure"));
        // With no extension string the list counts as empty, so features that depend on an
        // extension stay off.
        EXPECT_FALSE(gGraphicsCaps.hasAnisotropy);
    }
    {
        // A list far longer than one console line is printed to its last
        // name, with no name cut.
        std::string list;
        // The names and their separating spaces add up to 5690 characters, so with at most 1024 in
        // an entry the list needs six entries or more.
        for (int i = 0; i < 200; ++i)
            list += "GL_TEST_extension_number_" + std::to_string(i) + " ";
        FakeDevice fake(3, FakeDriver(3, list));
        const std::string text = fake.log.AllText();
        // The first, a middle and the last name are looked up. None of these three is the
        // beginning of another name in the list, so find cannot stop at the wrong one.
        for (int i : {0, 57, 199})
        {
            const std::string name = "GL_TEST_extension_number_" + std::to_string(i);
            const size_t at = text.find(name);
            ASSERT_NE(at, std::string::npos) << name;
            // A name must be followed by its separator or a line end; any other character would
            // mean that text was cut or run together at a line boundary.
            const char after = text[at + name.size()];
            EXPECT_TRUE(after == ' ' || after == '\n') << name;
        }
        for (const LogCapture::Entry& e : fake.log.Entries())
            EXPECT_LE(e.text.size(), 1024u);
    }
}

TEST(GLESCaps, FormatCodesOutsideTheTablesAreUnsupported)
{
    FakeDevice fake(3, FakeDriver(3, "GL_KHR_texture_compression_astc_ldr GL_EXT_color_buffer_half_float"));
    const GraphicsCaps& caps = gGraphicsCaps;
    // The query functions must check the range themselves, since these codes would index outside
    // the arrays. The count is the first value past the end, and -1 catches a check against the
    // upper bound alone.
    for (int code : {-1, int(kTexFormatSupportCount), 1000, -1000000})
        EXPECT_FALSE(caps.IsTextureFormatSupported(code)) << code;
    for (int code : {-1, int(kRenderTextureFormatCount), 255})
        EXPECT_FALSE(caps.IsRenderTextureFormatSupported(code)) << code;
    EXPECT_TRUE(caps.IsTextureFormatSupported(48));
    EXPECT_TRUE(caps.IsTextureFormatSupported(59));
    EXPECT_TRUE(caps.IsTextureFormatSupported(45));
    EXPECT_TRUE(caps.IsRenderTextureFormatSupported(kRTFormatRGHalf));
    // The half-float extension enables the half formats but not the full float one, which depends
    // on GL_EXT_color_buffer_float.
    EXPECT_FALSE(caps.IsRenderTextureFormatSupported(kRTFormatARGBFloat));
    EXPECT_FALSE(caps.IsRenderTextureFormatSupported(10));
}

// Turns off three flags that detection sets on a fake ES 2.0 driver, which is what makes the order
// visible: if the hook ran first, detection would set them back to true.
void ForceBufferPaths(GraphicsCaps& caps)
{
    caps.useClientArraysForDynamic = false;
    caps.useClientIndexArrays = false;
    caps.isPowerVR = false;
}

TEST(GLESCaps, TheOverrideRunsAfterDetection)
{
    FakeDevice fake(2, FakeDriver(2), &ForceBufferPaths);
    EXPECT_FALSE(gGraphicsCaps.useClientArraysForDynamic);
    EXPECT_FALSE(gGraphicsCaps.useClientIndexArrays);
    EXPECT_FALSE(gGraphicsCaps.isPowerVR);
}

// The second tablet generation on a system from 4.3 up to 5.0 blends a
// partial colour mask into a multisampled target wrongly: the ES 2.0 device
// writes every channel there. The device is the one the host emulates;
// every other device, or that tablet on another system, keeps the mask.
TEST(GLESCaps, AnEmulatedOldTabletGetsTheMaskedMultisampleWorkaround)
{
    // The version range includes 4.3 and excludes 5.0: 4.3.5 and 4.9.9 qualify, 4.2.1 does not.
    // Models iPad2,1 and iPad2,4 qualify and iPad2,5 does not, so matching on the "iPad2," prefix
    // would be too wide.
    struct Case
    {
        const char* model;
        const char* version;
        bool workaround;
    } cases[] = {
        {"iPad2,1", "4.3", true},
        {"iPad2,4", "4.3.5", true},
        {"iPad2,2", "4.9.9", true},
        {"iPad2,1", "5.0", false},
        {"iPad2,1", "4.2.1", false},
        {"iPad2,5", "4.3", false}, // the first small tablet
        {"iPad3,1", "4.3", false},
        {"iPhone7,2", "8.2", false},
    };
    // The host settings outlive the test, so they are kept here and put back after the loop; later
    // tests would otherwise run as the last device in the table.
    const HostDeviceSettings saved = GetHostDeviceSettings();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.model) + " " + c.version);
        HostDeviceSettings device = saved;
        device.model = c.model;
        device.systemVersion = c.version;
        // The settings must be changed before the FakeDevice is created, because the workaround
        // flag is decided during creation.
        SetHostDeviceSettings(device);
        GLESOverrides driver = FakeDriver(2, "GL_APPLE_framebuffer_multisample");
        // Matches the 4 samples asked for in both surfaces below, so that the target is a
        // multisampled one.
        driver.integers[GL_MAX_SAMPLES_APPLE] = {4};
        FakeDevice fake(2, driver);
        EXPECT_EQ(gGraphicsCaps.maskedMultisampleWorkaround, c.workaround);
        GfxDeviceGLES& d = *fake.device;
        RenderSurfaceHandle color = d.CreateRenderColorSurface(d.CreateTextureID(), 8, 8, 4, 1, kTexDim2D, kRTFormatARGB32, 0);
        RenderSurfaceHandle depth = d.CreateRenderDepthSurface(0, 8, 8, 4, kTexDim2D, 2, 0); // 24-bit depth, stencil
        ASSERT_NE(color, nullptr);
        d.SetRenderTargets(1, &color, depth, 0, -1);
        d.BeginExternalRendering(); // binds the deferred target
        BlendStateDesc blend;
        // The bits 8, 4 and 2 stand for red, green and blue, and the missing 1 for alpha.
        // Unchanged, the mask reaches GL as (1, 1, 1, 0); with the workaround it becomes (1, 1, 1,
        // 1).
        blend.renderTargetWriteMask = 8 | 4 | 2; // no alpha
        blend.srcBlend = kBlendSrcAlpha;
        blend.dstBlend = kBlendOneMinusSrcAlpha;
        const DeviceBlendState* s = d.CreateBlendState(blend);
        const std::vector<std::string> calls = fake.Calls([&] { d.SetBlendState(s, 0.0f); });
        // Looks for the one mask call anywhere in the trace, so other state set by SetBlendState
        // does not affect the result.
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.workaround ? "glColorMask(1, 1, 1, 1)" : "glColorMask(1, 1, 1, 0)"), calls.end())
            << testing::PrintToString(calls);
        // Depth is detached first and the back buffer is then made current, so neither surface is
        // still a render target when it is destroyed.
        d.SetRenderTargets(1, &color, nullptr, 0, -1);
        RenderSurfaceHandle back = d.GetBackBufferColorSurface();
        d.SetRenderTargets(1, &back, d.GetBackBufferDepthSurface(), 0, -1);
        d.DestroyRenderSurface(color);
        d.DestroyRenderSurface(depth);
    }
    SetHostDeviceSettings(saved);
}

// ---- the machine's driver

class RealDevice : public ::testing::TestWithParam<int>
{
protected:
    // A failed assertion here makes GoogleTest skip the test body but still run TearDown, which
    // must therefore cope with no context having been set.
    void SetUp() override
    {
        GLESContext* context = GLESContext::Create(GetParam());
        ASSERT_NE(context, nullptr);
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(64, 32);
    }
    void TearDown() override
    {
        SetGLESMainContext(nullptr);
        // The record is global, so it goes back to its defaults; otherwise this driver's
        // capabilities would stay visible to whatever runs next.
        gGraphicsCaps = GraphicsCaps();
    }

    static GLint Query(GLenum name)
    {
        // GL leaves the variable untouched when a query fails, so an unknown name reads as 0
        // instead of an undefined value.
        GLint value = 0;
        gGL.GetIntegerv(name, &value);
        return value;
    }
    static std::string String(GLenum name)
    {
        const GLubyte* s = gGL.GetString(name);
        // Uses the same placeholder as the record, so the comparisons below also hold for a driver
        // that returns no string.
        return s != nullptr ? reinterpret_cast<const char*>(s) : "<unknown>";
    }
};

TEST_P(RealDevice, CreationFillsTheRecordFromTheDriver)
{
    const bool es3 = GetParam() == 3;
    LogCapture log;
    GfxDevice* device = es3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20();
    ASSERT_NE(device, nullptr);
    const GraphicsCaps& caps = gGraphicsCaps;

    EXPECT_EQ(device->GetRenderer(), es3 ? kGfxRendererOpenGLES30 : kGfxRendererOpenGLES20);
    // The two messages are spelled differently, with spaces around "ES" in the 3.0 one alone, and
    // are matched to the character.
    EXPECT_TRUE(log.Contains(es3 ? "Creating OpenGL ES 3.0 graphics device\n" : "Creating OpenGLES2.0 graphics device\n"));
    EXPECT_TRUE(log.Contains("Renderer: " + String(GL_RENDERER) + "\n"));
    EXPECT_TRUE(log.Contains("Vendor:   " + String(GL_VENDOR) + "\n"));
    EXPECT_TRUE(log.Contains("Version:  " + String(GL_VERSION) + "\n"));
    EXPECT_EQ(caps.rendererName, String(GL_RENDERER));
    EXPECT_EQ(caps.versionName, String(GL_VERSION));
    EXPECT_EQ(caps.driverVersion, ParseGLESDriverVersion(caps.versionName));
    // rfind with position 0 can match only at the start, so this is a prefix test. An ES 3 context
    // may report any 3.x version, while the ES 2 one has to say 2.0.
    EXPECT_EQ(caps.versionName.rfind(es3 ? "OpenGL ES 3" : "OpenGL ES 2.0", 0), 0u) << caps.versionName;

    // The driver's own value goes through the same clamp as detection. The upper bound of 32 is
    // used for both versions here, although the scripted ES 3.0 cases above show a cap of 16.
    const int32_t units = std::clamp(Query(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 1, 32);
    EXPECT_EQ(caps.textureUnitLimit, units);
    EXPECT_EQ(caps.textureSizeLimit, Query(GL_MAX_TEXTURE_SIZE));
    EXPECT_EQ(caps.cubeMapSizeLimit, Query(GL_MAX_CUBE_MAP_TEXTURE_SIZE));
    EXPECT_EQ(caps.renderbufferSizeLimit, Query(GL_MAX_RENDERBUFFER_SIZE));
    EXPECT_EQ(caps.varyingVectorLimit, Query(GL_MAX_VARYING_VECTORS));
    EXPECT_EQ(caps.vertexTextureUnitLimit, Query(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS));
    const GLint attribs = Query(GL_MAX_VERTEX_ATTRIBS);
    EXPECT_EQ(caps.vertexAttribLimit, es3 ? std::min(attribs, 11) : attribs);
    EXPECT_EQ(caps.hasAnisotropy, HasGLESExtension("GL_EXT_texture_filter_anisotropic"));
    if (caps.hasAnisotropy)
    {
        EXPECT_EQ(caps.anisotropyLimit, Query(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT));
    }
    // Either extension is enough for this format: the s3tc one covers it along with others, the
    // dxt1 one covers it alone.
    EXPECT_EQ(caps.textureFormatSupported[10], HasGLESExtension("GL_EXT_texture_compression_s3tc") ||
                                                   HasGLESExtension("GL_EXT_texture_compression_dxt1"));
    EXPECT_EQ(caps.textureFormatSupported[30], HasGLESExtension("GL_IMG_texture_compression_pvrtc"));
    EXPECT_TRUE(caps.isPowerVR);
    EXPECT_TRUE(caps.clearOnDiscard);
    // An entry point without any binary format would be useless, so the count must be above zero
    // as well. ES 3.0 has program binaries in its core; ES 2.0 needs the extension.
    EXPECT_EQ(caps.hasProgramBinary, Query(GL_NUM_PROGRAM_BINARY_FORMATS) > 0 &&
                                         (es3 || HasGLESExtension("GL_OES_get_program_binary")));
    EXPECT_EQ(caps.hasDebugMarker, HasGLESExtension("GL_EXT_debug_marker"));
    EXPECT_EQ(caps.hasKhrDebug, HasGLESExtension("GL_KHR_debug"));
    EXPECT_EQ(caps.hasAlphaTestQCOM, HasGLESExtension("GL_QCOM_alpha_test"));
    if (es3)
    {
        EXPECT_EQ(caps.colorAttachmentLimit, std::clamp(Query(GL_MAX_COLOR_ATTACHMENTS), 1, 4));
        EXPECT_EQ(caps.uniformBlockSizeLimit, Query(GL_MAX_UNIFORM_BLOCK_SIZE));
        EXPECT_EQ(caps.vertexUniformComponentLimit, Query(GL_MAX_VERTEX_UNIFORM_COMPONENTS));
        EXPECT_EQ(caps.sampleLimit, Query(GL_MAX_SAMPLES));
        EXPECT_TRUE(caps.hasMultisample && caps.has3DTexture && caps.usesGLSL300 && caps.hasTwoSidedStencil);
        EXPECT_EQ(caps.renderTextureFormatSupported[kRTFormatARGBFloat], HasGLESExtension("GL_EXT_color_buffer_float"));
        EXPECT_EQ(caps.textureFormatSupported[48], HasGLESExtension("GL_KHR_texture_compression_astc_ldr"));
        EXPECT_TRUE(caps.textureFormatSupported[45]);
        EXPECT_FALSE(caps.useClientArraysForDynamic);
    }
    else
    {
        EXPECT_EQ(caps.hasMultisample, HasGLESExtension("GL_APPLE_framebuffer_multisample") ||
                                           HasGLESExtension("GL_IMG_multisampled_render_to_texture") ||
                                           HasGLESExtension("GL_EXT_multisampled_render_to_texture"));
        EXPECT_EQ(caps.hasPackedDepthStencil, HasGLESExtension("GL_OES_packed_depth_stencil"));
        EXPECT_EQ(caps.hasSRGB, HasGLESExtension("GL_EXT_sRGB") && HasGLESExtension("GL_NV_sRGB_formats"));
        EXPECT_EQ(caps.hasShadowSamplers, HasGLESExtension("GL_EXT_shadow_samplers"));
        EXPECT_EQ(caps.renderTextureFormatSupported[kRTFormatR8], HasGLESExtension("GL_EXT_texture_rg"));
        // Every ES 2.0 driver renders into 5-6-5; the probe must say so and
        // leave the display framebuffer bound.
        EXPECT_TRUE(caps.renderTextureFormatSupported[kRTFormatRGB565]);
        // Starts at -1 so that a query that fails cannot pass for the display framebuffer, which
        // is 0.
        GLint bound = -1;
        gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
        EXPECT_TRUE(caps.useClientArraysForDynamic && caps.useClientIndexArrays);
        EXPECT_EQ(caps.halfFloatType, static_cast<uint32_t>(GL_HALF_FLOAT_OES));
    }
    // Reading the error before anything is drawn separates mistakes made during creation and the
    // queries from those of the clear below.
    EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The device draws into the display: a clear reaches its pixels.
    const float color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // Zero and one convert exactly at any channel depth, so the pixel can be compared with 0 and
    // 255 without a tolerance.
    device->Clear(kGfxClearAll, color, 1.0f, 0);
    unsigned char pixel[4] = {};
    gGL.ReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    int32_t viewport[4] = {};
    device->GetViewport(viewport);
    // Width and height follow the 64 by 32 display size given in SetUp, with no SetViewport call
    // in between.
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 32);
    // Deleted within the test, while the main context is still set; TearDown takes the context
    // away.
    TEVLO_DELETE(device, kMemGfxDevice);
}

// Runs the suite once for ES 2 and once for ES 3. The suffix is limited to letters and digits
// because GoogleTest accepts no other characters there except underscores.
INSTANTIATE_TEST_SUITE_P(Versions, RealDevice, ::testing::Values(2, 3), [](const auto& info) {
    return "ES" + std::to_string(info.param);
});
} // namespace

namespace
{
// The hook below receives nothing but the record, so the test passes its varying input through
// this variable and must set it before creating the device.
bool g_HalfRenderTextures = false;
void RenderTextureFormats(GraphicsCaps& caps)
{
    // Clearing every format first makes the result independent of what detection found; only the
    // formats named below can then be supported.
    for (bool& supported : caps.renderTextureFormatSupported)
        supported = false;
    caps.renderTextureFormatSupported[kRTFormatARGB32] = true;
    caps.renderTextureFormatSupported[kRTFormatRGB565] = true;
    caps.renderTextureFormatSupported[kRTFormatARGBHalf] = g_HalfRenderTextures;
}
} // namespace

// ES 2.0 answers from the back buffer and the formats it can render to;
// ES 3.0 keeps the base answers.
TEST(GLESCaps, DefaultRenderTextureFormatsFollowTheBackBufferOnES2)
{
    for (bool half : {false, true})
    {
        g_HalfRenderTextures = half;
        FakeDevice fake(2, FakeDriver(2), RenderTextureFormats);
        GfxDeviceGLES& d = *fake.device;
        EXPECT_EQ(d.GetDefaultRenderTextureFormat(), kRTFormatARGB32);
        // The format is changed on the surface in place and the device is asked again, so the
        // answer has to be worked out at the time of the call and not fixed at creation.
        d.GetBackBufferColorSurface()->format = kRTFormatRGB565;
        EXPECT_EQ(d.GetDefaultRenderTextureFormat(), kRTFormatRGB565);
        // The HDR default prefers the half-float format when it can be rendered to and otherwise
        // falls back to the ordinary default, here the 5-6-5 format of the back buffer.
        EXPECT_EQ(d.GetDefaultHDRRenderTextureFormat(), half ? kRTFormatARGBHalf : kRTFormatRGB565);
        d.GetBackBufferColorSurface()->format = kRTFormatARGB4444;
        EXPECT_EQ(d.GetDefaultRenderTextureFormat(), kRTFormatARGB32) << "a format it cannot render to";
        d.GetBackBufferColorSurface()->format = kRTFormatARGB32;
    }
    // The loop ended with g_HalfRenderTextures true, so the hook reports half-float support for
    // this device as well.
    FakeDevice es3(3, FakeDriver(3), RenderTextureFormats);
    EXPECT_EQ(es3.device->GetDefaultRenderTextureFormat(), kRTFormatARGB32);
    EXPECT_EQ(es3.device->GetDefaultHDRRenderTextureFormat(), kRTFormatARGBHalf);
}
