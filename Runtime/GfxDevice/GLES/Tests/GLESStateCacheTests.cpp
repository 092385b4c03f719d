/*
 * Checks that the device's state cache issues just the GL calls a state change needs, and that GL
 * ends up holding the requested state. The GLESStateCache tests run on FakeDevice, which records
 * calls as text; they create a state object, set it inside a traced lambda and compare the list,
 * order included. Since the cache remembers earlier sets, the steps inside one test depend on each
 * other and can't be reordered. RealStateCache then applies one state object of each kind on a
 * real context and reads the values back with GL queries.
 */
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESDeviceTestSupport.h"

namespace
{
using Calls = std::vector<std::string>;
constexpr GLenum kAlphaTestQCOM = 0x0BC0;

// Colour and alpha get different source factors, so the expected glBlendFuncSeparate lists can
// show that the alpha pair is passed separately.
BlendStateDesc AlphaBlend(int32_t alphaTest = kFuncDisabled)
{
    BlendStateDesc d;
    d.srcBlend = kBlendSrcAlpha;
    d.dstBlend = kBlendOneMinusSrcAlpha;
    d.srcBlendAlpha = kBlendOne;
    d.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    d.alphaTest = alphaTest;
    return d;
}

TEST(GLESStateCache, EqualDescriptionsShareOneObject)
{
    FakeDevice fake(3, FakeDriver(3));
    GfxDeviceGLES& d = *fake.device;
    // Compares pointers: two descriptions with equal contents must give the same object, which
    // lets a repeated set be recognised by its address.
    EXPECT_EQ(d.CreateBlendState(AlphaBlend()), d.CreateBlendState(AlphaBlend()));
    BlendStateDesc other = AlphaBlend();
    other.alphaToMask = true; // the word the GL devices do not read
    // The whole description is the key. A field with no effect on GL still yields a second object.
    EXPECT_NE(d.CreateBlendState(AlphaBlend()), d.CreateBlendState(other));
    DepthStateDesc depth;
    EXPECT_EQ(d.CreateDepthState(depth), d.CreateDepthState(depth));
    RasterStateDesc raster;
    EXPECT_EQ(d.CreateRasterState(raster), d.CreateRasterState(raster));
    StencilStateDesc stencil;
    EXPECT_EQ(d.CreateStencilState(stencil), d.CreateStencilState(stencil));
}

TEST(GLESStateCache, RedundantBlendSetsMakeNoCallsAndAlphaRefAloneOnlyTheAlphaTest)
{
    for (bool qcom : {false, true})
    {
        // The min/max extension is present in both runs because on ES 2.0 the equation call
        // depends on it; only the alpha-test extension varies.
        FakeDevice fake(2, FakeDriver(2, qcom ? "GL_QCOM_alpha_test GL_EXT_blend_minmax" : "GL_EXT_blend_minmax"));
        GfxDeviceGLES& d = *fake.device;
        const DeviceBlendState* s = d.CreateBlendState(AlphaBlend(kFuncGreater));
        Calls first = {
            "glColorMask(1, 1, 1, 1)",
            GLESCall("glBlendFuncSeparate", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA),
            GLESCall("glBlendEquationSeparate", GL_FUNC_ADD, GL_FUNC_ADD),
            GLESCall("glEnable", GL_BLEND),
        };
        if (qcom)
        {
            first.push_back(GLESCall("glAlphaFuncQCOM", GL_GREATER, 0.5f));
            first.push_back(GLESCall("glEnable", kAlphaTestQCOM));
        }
        // The first set issues everything, as a new device has no known blend state to compare
        // with. The second, with the same object and reference, must be silent.
        EXPECT_EQ(fake.Calls([&] { d.SetBlendState(s, 0.5f); }), first) << qcom;
        EXPECT_EQ(fake.Calls([&] { d.SetBlendState(s, 0.5f); }), Calls{}) << qcom;
        // The reference is not part of the state object, so a new value with the same object
        // re-sends the alpha test and nothing else. Without the extension there is no call to
        // make.
        const Calls refOnly = qcom ? Calls{GLESCall("glAlphaFuncQCOM", GL_GREATER, 0.6f), GLESCall("glEnable", kAlphaTestQCOM)} : Calls{};
        EXPECT_EQ(fake.Calls([&] { d.SetBlendState(s, 0.6f); }), refOnly) << qcom;
        // The new reference is remembered even in the run without the extension, where no GL call
        // carried it.
        EXPECT_EQ(d.GetStateCache().alphaRef, 0.6f);
        // After an invalidation GL may hold anything: the same object is
        // applied again in full.
        d.InvalidateState();
        Calls again = first;
        // Entries 0 to 3 are the mask, factors, equation and enable, so index 4 is the alpha
        // function, the only call whose argument differs from the first set (0.6 instead of 0.5).
        if (qcom)
            again[4] = GLESCall("glAlphaFuncQCOM", GL_GREATER, 0.6f);
        EXPECT_EQ(fake.Calls([&] { d.SetBlendState(s, 0.6f); }), again) << qcom;
    }
}

// Pins the threshold from both sides: on ES 2.0 a "greater than 0.01" test is switched off while
// 0.011 is kept, and ES 3.0 keeps 0.01 too.
TEST(GLESStateCache, TinyAlphaTestsAreDroppedOnES2Only)
{
    struct Case
    {
        int major;
        float ref;
        Calls calls;
    } cases[] = {
        {2, 0.01f, {GLESCall("glDisable", kAlphaTestQCOM)}},
        {2, 0.011f, {GLESCall("glAlphaFuncQCOM", GL_GREATER, 0.011f), GLESCall("glEnable", kAlphaTestQCOM)}},
        {3, 0.01f, {GLESCall("glAlphaFuncQCOM", GL_GREATER, 0.01f), GLESCall("glEnable", kAlphaTestQCOM)}},
    };
    for (const Case& c : cases)
    {
        FakeDevice fake(c.major, FakeDriver(c.major, "GL_QCOM_alpha_test"));
        GfxDeviceGLES& d = *fake.device;
        BlendStateDesc desc; // no blending: only the mask and the alpha test
        desc.alphaTest = kFuncGreater;
        const DeviceBlendState* s = d.CreateBlendState(desc);
        Calls expected = {"glColorMask(1, 1, 1, 1)", GLESCall("glDisable", GL_BLEND)};
        // The alpha-test calls come last because the lists are compared in order: colour mask,
        // blend enable, alpha test.
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(fake.Calls([&] { d.SetBlendState(s, c.ref); }), expected) << c.major << " " << c.ref;
    }
}

TEST(GLESStateCache, MinMaxEquationsNeedTheExtensionOnES2)
{
    struct Case
    {
        int major;
        const char* extensions;
        bool equation;
    } cases[] = {{2, "", false}, {2, "GL_EXT_blend_minmax", true}, {3, "", true}};
    for (const Case& c : cases)
    {
        FakeDevice fake(c.major, FakeDriver(c.major, c.extensions));
        GfxDeviceGLES& d = *fake.device;
        BlendStateDesc desc = AlphaBlend();
        // Just the colour operation changes. The alpha operation stays at add, hence the pair
        // GL_MIN_EXT, GL_FUNC_ADD below.
        desc.blendOp = kBlendOpMin;
        const DeviceBlendState* s = d.CreateBlendState(desc);
        Calls expected = {
            "glColorMask(1, 1, 1, 1)",
            GLESCall("glBlendFuncSeparate", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA),
        };
        // Without the extension the equation call is left out altogether, not replaced by an add;
        // the factors and the enable are still sent.
        if (c.equation)
            expected.push_back(GLESCall("glBlendEquationSeparate", GL_MIN_EXT, GL_FUNC_ADD));
        expected.push_back(GLESCall("glEnable", GL_BLEND));
        EXPECT_EQ(fake.Calls([&] { d.SetBlendState(s, 0.0f); }), expected) << c.major << " '" << c.extensions << "'";
    }
}

TEST(GLESStateCache, ClearOnADepthOnlyTargetClearsDepthAndStencil)
{
    FakeDevice fake(2, FakeDriver(2));
    GfxDeviceGLES& d = *fake.device;
    d.BeginExternalRendering(); // binds the deferred target before the traced clear
    // Tells the device that the bound target has no colour, which both the clear and the blend
    // state below must respect.
    d.SetActiveTargetHasColor(false);
    const float color[4] = {1, 0, 0, 1};
    // glClear obeys the depth and stencil write masks, so both are opened before it. Although
    // kGfxClearAll asks for colour as well, neither a clear colour nor the colour bit is expected.
    EXPECT_EQ(fake.Calls([&] { d.Clear(kGfxClearAll, color, 1.0f, 3); }),
        (Calls{
            GLESCall("glDepthFunc", GL_NEVER),
            GLESCall("glDisable", GL_DEPTH_TEST),
            "glDepthMask(1)",
            "glClearDepthf(1)",
            GLESCall("glDisable", GL_STENCIL_TEST),
            "glStencilMask(255)",
            "glClearStencil(3)",
            GLESCall("glClear", GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT),
        }));
    // A depth-only target also writes no colour through a blend state.
    const DeviceBlendState* s = d.CreateBlendState(BlendStateDesc());
    // The default description would write colour, yet the mask goes out as zeros because the
    // target has none.
    EXPECT_EQ(fake.Calls([&] { d.SetBlendState(s, 0.0f); }), (Calls{"glColorMask(0, 0, 0, 0)", GLESCall("glDisable", GL_BLEND)}));
}

TEST(GLESStateCache, AColourClearForgetsTheBlendStateItMasked)
{
    FakeDevice fake(3, FakeDriver(3));
    GfxDeviceGLES& d = *fake.device;
    BlendStateDesc desc;
    // In this mask 8 is red and 1 is alpha, so the value 9 becomes glColorMask(1, 0, 0, 1).
    desc.renderTargetWriteMask = 8 | 1; // red and alpha
    const DeviceBlendState* s = d.CreateBlendState(desc);
    d.SetBlendState(s, 0.0f);
    const float color[4] = {0, 0, 0, 0};
    // glClear also obeys the colour mask, so a mask of red and alpha would leave green and blue
    // uncleared. The clear opens the mask first.
    EXPECT_EQ(fake.Calls([&] { d.Clear(kGfxClearColor, color, 1.0f, 0); }),
        (Calls{"glColorMask(1, 1, 1, 1)", "glClearColor(0, 0, 0, 0)", GLESCall("glClear", GL_COLOR_BUFFER_BIT)}));
    // The same object is set again, but the clear changed the mask behind it, so the set must not
    // be skipped. Only the mask goes out: blending is still known to be off.
    EXPECT_EQ(fake.Calls([&] { d.SetBlendState(s, 0.0f); }), (Calls{"glColorMask(1, 0, 0, 1)"}));
    // No flags: one clear with no bits.
    EXPECT_EQ(fake.Calls([&] { d.Clear(0, color, 1.0f, 0); }), (Calls{"glClear(0)"}));
}

TEST(GLESStateCache, BlendOperationsPastGLsFiveAddWithoutAnError)
{
    FakeDevice fake(2, FakeDriver(2));
    for (int32_t op = 5; op <= 20; ++op)
    {
        BlendStateDesc blend = AlphaBlend();
        blend.blendOp = blend.blendOpAlpha = op;
        // Reads the translated enums straight from the cached object, so the state need not be
        // applied or traced.
        const auto* s = static_cast<const CachedBlendStateGLES*>(fake.device->CreateBlendState(blend));
        EXPECT_EQ(s->colorOp, GLenum(GL_FUNC_ADD)) << op;
        EXPECT_EQ(s->alphaOp, GLenum(GL_FUNC_ADD)) << op;
    }
    // The capture starts before the device is made, so a count of zero covers device creation as
    // well as the sixteen operations.
    EXPECT_EQ(fake.log.Count(), 0u) << fake.log.AllText();
}

TEST(GLESStateCache, OutOfRangeEnumsBecomeNeutralWithAnError)
{
    FakeDevice fake(3, FakeDriver(3));
    GfxDeviceGLES& d = *fake.device;
    BlendStateDesc blend = AlphaBlend();
    blend.srcBlend = 99;
    blend.blendOp = 20;
    blend.blendOpAlpha = -1;
    const DeviceBlendState* s = d.CreateBlendState(blend);
    EXPECT_TRUE(fake.log.Contains("Invalid blend factor 99"));
    // 20 is the interface's last operation: it adds, silently; -1 is no
    // operation at all.
    EXPECT_FALSE(fake.log.Contains("Invalid blend operation 20"));
    EXPECT_TRUE(fake.log.Contains("Invalid blend operation -1"));
    // Only the bad source factor changes, 99 becoming GL_ONE; the other three factors pass through
    // as described. Both operations end as add, whether or not they were logged.
    EXPECT_EQ(fake.Calls([&] { d.SetBlendState(s, 0.0f); }),
        (Calls{
            "glColorMask(1, 1, 1, 1)",
            GLESCall("glBlendFuncSeparate", GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA),
            GLESCall("glBlendEquationSeparate", GL_FUNC_ADD, GL_FUNC_ADD),
            GLESCall("glEnable", GL_BLEND),
        }));

    DepthStateDesc depth;
    // An unknown compare function is not the same as a disabled one: the depth test is still
    // enabled, with GL_ALWAYS, so nothing is rejected.
    depth.depthFunc = 42;
    const DeviceDepthState* ds = d.CreateDepthState(depth);
    EXPECT_TRUE(fake.log.Contains("Invalid compare function 42"));
    EXPECT_EQ(fake.Calls([&] { d.SetDepthState(ds); }),
        (Calls{GLESCall("glEnable", GL_DEPTH_TEST), GLESCall("glDepthFunc", GL_ALWAYS), "glDepthMask(1)"}));

    StencilStateDesc stencil;
    stencil.stencilEnable = true;
    // Three bad values on different sides: function 9 turns into GL_ALWAYS, and operations -3 and
    // 8 turn into GL_KEEP. The reference 1 comes from the set call, not from the description.
    stencil.stencilFuncFront = 9;
    stencil.stencilPassOpFront = -3;
    stencil.stencilFailOpBack = 8;
    const DeviceStencilState* ss = d.CreateStencilState(stencil);
    EXPECT_TRUE(fake.log.Contains("Invalid stencil operation -3"));
    EXPECT_EQ(fake.Calls([&] { d.SetStencilState(ss, 1); }),
        (Calls{
            GLESCall("glEnable", GL_STENCIL_TEST),
            GLESCall("glStencilFuncSeparate", GL_FRONT, GL_ALWAYS, 1, 255),
            GLESCall("glStencilOpSeparate", GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP),
            GLESCall("glStencilFuncSeparate", GL_BACK, GL_ALWAYS, 1, 255),
            GLESCall("glStencilOpSeparate", GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP),
            "glStencilMask(255)",
        }));

    RasterStateDesc raster;
    // Neither glCullFace nor an enable or disable of culling is expected, so culling stays as GL
    // had it. The polygon offset is still sent.
    raster.cullMode = 7; // issues nothing for the cull mode
    const DeviceRasterState* rs = d.CreateRasterState(raster);
    EXPECT_EQ(fake.Calls([&] { d.SetRasterState(rs); }), (Calls{"glPolygonOffset(0, 0)", GLESCall("glDisable", GL_POLYGON_OFFSET_FILL)}));
}

// For a depth state kFuncDisabled turns the test off, but a stencil state has its own enable, so
// the value must map to a real function: GL_NEVER on ES 3.0, which fails each pixel, and GL_ALWAYS
// on ES 2.0, which passes each one.
TEST(GLESStateCache, CompareZeroDiffersBetweenTheVersions)
{
    for (int major : {2, 3})
    {
        // No packed depth-stencil on ES 2.0 here: one-sided stencil calls.
        FakeDevice fake(major, FakeDriver(major));
        GfxDeviceGLES& d = *fake.device;
        StencilStateDesc stencil;
        stencil.stencilEnable = true;
        stencil.stencilFuncFront = kFuncDisabled;
        stencil.stencilFuncBack = kFuncDisabled;
        const DeviceStencilState* ss = d.CreateStencilState(stencil);
        const GLenum func = major == 3 ? GL_NEVER : GL_ALWAYS;
        const Calls calls = fake.Calls([&] { d.SetStencilState(ss, 2); });
        // Stops the test before calls[1] is read from a list that is too short.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[1], major == 3 ? GLESCall("glStencilFuncSeparate", GL_FRONT, func, 2, 255) : GLESCall("glStencilFunc", func, 2, 255));
        // The same object and reference again: nothing.
        EXPECT_EQ(fake.Calls([&] { d.SetStencilState(ss, 2); }), Calls{});
    }
}

TEST(GLESStateCache, DepthStatesIssueOnlyWhatChanged)
{
    FakeDevice fake(2, FakeDriver(2));
    GfxDeviceGLES& d = *fake.device;
    DepthStateDesc lessWrite;
    lessWrite.depthFunc = kFuncLess;
    lessWrite.depthWrite = true;
    DepthStateDesc lessNoWrite = lessWrite;
    lessNoWrite.depthWrite = false;
    DepthStateDesc off;
    off.depthFunc = kFuncDisabled;
    off.depthWrite = false;
    const DeviceDepthState* a = d.CreateDepthState(lessWrite);
    const DeviceDepthState* b = d.CreateDepthState(lessNoWrite);
    const DeviceDepthState* c = d.CreateDepthState(off);
    // After the invalidation the current state is (write off, no test).
    EXPECT_EQ(fake.Calls([&] { d.SetDepthState(a); }),
        (Calls{GLESCall("glEnable", GL_DEPTH_TEST), GLESCall("glDepthFunc", GL_LESS), "glDepthMask(1)"}));
    // The steps run as a chain, each expecting only the difference from the state before it.
    EXPECT_EQ(fake.Calls([&] { d.SetDepthState(a); }), Calls{});
    // Test and function match the previous state, so only the write mask is sent.
    EXPECT_EQ(fake.Calls([&] { d.SetDepthState(b); }), (Calls{"glDepthMask(0)"}));
    // Writes are already off from the step before, and the compare function does not matter once
    // the test is disabled, so one call is enough.
    EXPECT_EQ(fake.Calls([&] { d.SetDepthState(c); }), (Calls{GLESCall("glDisable", GL_DEPTH_TEST)}));
}

TEST(GLESStateCache, RasterBiasCullAndWinding)
{
    FakeDevice fake(3, FakeDriver(3));
    GfxDeviceGLES& d = *fake.device;
    RasterStateDesc biased;
    biased.cullMode = kCullBack;
    // The slope-scaled bias keeps its default, so the expected offset is glPolygonOffset(0, 1):
    // factor 0, units 1.
    biased.depthBias = 1;
    RasterStateDesc flat;
    flat.cullMode = kCullBack;
    const DeviceRasterState* a = d.CreateRasterState(biased);
    const DeviceRasterState* b = d.CreateRasterState(flat);
    EXPECT_EQ(fake.Calls([&] { d.SetRasterState(a); }),
        (Calls{GLESCall("glCullFace", GL_BACK), GLESCall("glEnable", GL_CULL_FACE), "glPolygonOffset(0, 1)",
            GLESCall("glEnable", GL_POLYGON_OFFSET_FILL)}));
    EXPECT_EQ(fake.Calls([&] { d.SetRasterState(a); }), Calls{});
    // Both states cull back faces, so no cull call is repeated; only the offset returns to zero
    // and is disabled.
    EXPECT_EQ(fake.Calls([&] { d.SetRasterState(b); }), (Calls{"glPolygonOffset(0, 0)", GLESCall("glDisable", GL_POLYGON_OFFSET_FILL)}));

    // Invalidation leaves the front face at GL_CW. These steps go to GL_CCW, then change the
    // normalization mode alone, which needs no GL call but must still be recorded, and then flip
    // back to GL_CW through the user's backface mode.
    EXPECT_EQ(fake.Calls([&] { d.SetNormalizationBackface(0, true); }), (Calls{GLESCall("glFrontFace", GL_CCW)}));
    EXPECT_EQ(fake.Calls([&] { d.SetNormalizationBackface(1, true); }), Calls{});
    EXPECT_EQ(d.GetStateCache().normalization, 1);
    EXPECT_EQ(fake.Calls([&] { d.SetUserBackfaceMode(true); }), (Calls{GLESCall("glFrontFace", GL_CW)}));
}

TEST(GLESStateCache, ScissorEnableIsCached)
{
    FakeDevice fake(3, FakeDriver(3));
    GfxDeviceGLES& d = *fake.device;
    EXPECT_EQ(fake.Calls([&] { d.SetScissorRect(1, 2, 3, 4); }), (Calls{GLESCall("glEnable", GL_SCISSOR_TEST), "glScissor(1, 2, 3, 4)"}));
    // The enable is cached, so moving the rectangle sends only the new rectangle.
    EXPECT_EQ(fake.Calls([&] { d.SetScissorRect(5, 6, 7, 8); }), (Calls{"glScissor(5, 6, 7, 8)"}));
    EXPECT_TRUE(d.IsScissorEnabled());
    int32_t rect[4];
    d.GetScissorRect(rect);
    // The third value is the width, 7 from the second call, so the device reports the latest
    // rectangle and not the first one.
    EXPECT_EQ(rect[2], 7);
    EXPECT_EQ(fake.Calls([&] { d.DisableScissor(); }), (Calls{GLESCall("glDisable", GL_SCISSOR_TEST)}));
    EXPECT_EQ(fake.Calls([&] { d.DisableScissor(); }), Calls{});
    EXPECT_FALSE(d.IsScissorEnabled());
}

TEST(GLESStateCache, InvalidateStateResetsToUnknown)
{
    FakeDevice fake(3, FakeDriver(3));
    GfxDeviceGLES& d = *fake.device;
    const Calls calls = fake.Calls([&] { d.InvalidateState(); });
    Calls expected = {GLESCall("glFrontFace", GL_CW)};
    // The count is read from the detected capabilities, so the expected list follows whatever
    // attribute limit the device settled on.
    for (int i = 0; i < gGraphicsCaps.vertexAttribLimit; ++i)
        expected.push_back(GLESCall("glDisableVertexAttribArray", i));
    expected.push_back(GLESCall("glDepthFunc", GL_NEVER));
    expected.push_back(GLESCall("glDisable", GL_DEPTH_TEST));
    expected.push_back("glDepthMask(0)");
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(d.GetFogParams().fogMode, -1);
    // No real colour mask is -1, so the next blend state can't match by accident and has to send
    // its mask.
    EXPECT_EQ(d.GetStateCache().colorMask, -1);
    // 7 is binary 111: three dirty bits, set together.
    EXPECT_EQ(d.GetStateCache().dirtyMatrices, 7u);
}
} // namespace

// ---- the machine's driver: what the cache issued is what GL holds

namespace
{
// The fixture owns only the context. The test creates the device and must delete it before
// TearDown takes the context away.
class RealStateCache : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        GLESContext* context = GLESContext::Create(GetParam());
        ASSERT_NE(context, nullptr);
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(8, 8);
    }
    void TearDown() override
    {
        SetGLESMainContext(nullptr);
        gGraphicsCaps = GraphicsCaps();
    }
    static GLint Get(GLenum name)
    {
        // A failed query leaves the variable untouched, and -1 equals none of the values the test
        // expects, so the failure shows up as a mismatch.
        GLint v = -1;
        gGL.GetIntegerv(name, &v);
        return v;
    }
};

TEST_P(RealStateCache, GLHoldsTheStateObjects)
{
    LogCapture log;
    GfxDevice* device = GetParam() == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20();
    ASSERT_NE(device, nullptr);

    BlendStateDesc blend;
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    // The four factors differ from one another, so swapping two arguments would be noticed.
    blend.srcBlendAlpha = kBlendDstAlpha;
    blend.dstBlendAlpha = kBlendOneMinusDstColor;
    blend.blendOp = kBlendOpRevSub;
    // Maximum is not part of core ES 2.0, so in that run the check relies on the driver offering
    // the min/max extension.
    blend.blendOpAlpha = kBlendOpMax;
    // 8 is red and 2 is blue, which gives the on, off, on, off pattern checked below.
    blend.renderTargetWriteMask = 8 | 2;
    device->SetBlendState(device->CreateBlendState(blend), 0.0f);
    EXPECT_EQ(Get(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(Get(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Get(GL_BLEND_SRC_ALPHA), GL_DST_ALPHA);
    EXPECT_EQ(Get(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_DST_COLOR);
    EXPECT_EQ(Get(GL_BLEND_EQUATION_RGB), GL_FUNC_REVERSE_SUBTRACT);
    EXPECT_EQ(Get(GL_BLEND_EQUATION_ALPHA), GL_MAX_EXT);
    EXPECT_TRUE(gGL.IsEnabled(GL_BLEND));
    bool mask[4] = {};
    // This query returns four values, so Get with its single integer can't be used here.
    GLint maskValues[4] = {};
    gGL.GetIntegerv(GL_COLOR_WRITEMASK, maskValues);
    for (int i = 0; i < 4; ++i)
        mask[i] = maskValues[i] != 0;
    EXPECT_TRUE(mask[0]);
    EXPECT_FALSE(mask[1]);
    EXPECT_TRUE(mask[2]);
    EXPECT_FALSE(mask[3]);

    DepthStateDesc depth;
    depth.depthFunc = kFuncGEqual;
    depth.depthWrite = false;
    device->SetDepthState(device->CreateDepthState(depth));
    EXPECT_TRUE(gGL.IsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Get(GL_DEPTH_FUNC), GL_GEQUAL);
    EXPECT_EQ(Get(GL_DEPTH_WRITEMASK), GL_FALSE);

    StencilStateDesc stencil;
    stencil.stencilEnable = true;
    // The two masks share no bits, so exchanging them would fail both checks.
    stencil.readMask = 0x0F;
    stencil.writeMask = 0xF0;
    stencil.stencilFuncFront = kFuncNotEqual;
    stencil.stencilPassOpFront = kStencilOpIncrWrap;
    stencil.stencilFailOpFront = kStencilOpInvert;
    // The saturating decrement maps to GL_DECR, which stops at zero, while the wrapping increment
    // above needs GL_INCR_WRAP. The queries below return the front-face values, which is why only
    // front fields are set.
    stencil.stencilZFailOpFront = kStencilOpDecrSat;
    device->SetStencilState(device->CreateStencilState(stencil), 5);
    EXPECT_TRUE(gGL.IsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(Get(GL_STENCIL_FUNC), GL_NOTEQUAL);
    EXPECT_EQ(Get(GL_STENCIL_REF), 5);
    EXPECT_EQ(Get(GL_STENCIL_VALUE_MASK), 0x0F);
    EXPECT_EQ(Get(GL_STENCIL_WRITEMASK), 0xF0);
    EXPECT_EQ(Get(GL_STENCIL_PASS_DEPTH_PASS), GL_INCR_WRAP);
    EXPECT_EQ(Get(GL_STENCIL_FAIL), GL_INVERT);
    EXPECT_EQ(Get(GL_STENCIL_PASS_DEPTH_FAIL), GL_DECR);

    RasterStateDesc raster;
    raster.cullMode = kCullFront;
    raster.depthBias = 2;
    raster.slopeScaledDepthBias = 1.5f;
    device->SetRasterState(device->CreateRasterState(raster));
    EXPECT_TRUE(gGL.IsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Get(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_TRUE(gGL.IsEnabled(GL_POLYGON_OFFSET_FILL));
    GLfloat factor = 0.0f, units = 0.0f;
    // Read as floats, because an integer query would round the factor 1.5.
    gGL.GetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    gGL.GetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(factor, 1.5f);
    EXPECT_EQ(units, 2.0f);

    device->SetNormalizationBackface(0, true);
    EXPECT_EQ(Get(GL_FRONT_FACE), GL_CCW);
    // GL keeps an error until it is asked for, so this one check covers the whole sequence of
    // calls above.
    EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The checks on GL state are EXPECTs, which carry on after a failure, so the device is still
    // deleted here while its context is current.
    TEVLO_DELETE(device, kMemGfxDevice);
}

// Names the two runs ES2 and ES3 in the test output instead of by index.
INSTANTIATE_TEST_SUITE_P(Versions, RealStateCache, ::testing::Values(2, 3), [](const auto& info) {
    return "ES" + std::to_string(info.param);
});
} // namespace
