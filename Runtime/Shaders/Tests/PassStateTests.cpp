/*
 * Checks how the loosely typed float values of a pass state become integer device descriptions.
 * Build resolves a state directly, without the cache, and the tables run out-of-range, infinite
 * and NaN values through it, both as literals and as material properties. The later tests go
 * through GetStateForProperties and look at the cache entries per key, at the collection of the
 * property ids that feed the key, and at whether the device supports the resulting blend state.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ParserObjects.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderValueConversion.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

using namespace Prismcode;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Descs
{
    BlendStateDesc blend;
    DepthStateDesc depth;
    RasterStateDesc raster;
    StencilStateDesc stencil;
};

// Resolves the state into four descriptions and returns them by value. The sheet may be null as
// long as the state holds only literals; values with a property id are read from it.
Descs Build(const PassState& s, const PropertySheet* sheet = nullptr)
{
    Descs d;
    BuildStateDescs(s, sheet, d.blend, d.depth, d.raster, d.stencil);
    return d;
}

// A pass state as a parsed pass with default render state gets it.
void SetParsedDefaults(PassState& s)
{
    // Gives the fields a usable start so that a table row disturbs just one of them. The
    // destination factors and the stencil operations keep what the PassState constructor gave
    // them.
    s.srcBlend = s.srcBlendAlpha = StateValue(1);
    s.colorMask = StateValue(15);
    s.zWrite = StateValue(1);
    s.zTest = StateValue(4);
    s.cullMode = StateValue(2);
}
}

TEST(SaturatingConversion, Table)
{
    struct Case
    {
        float value;
        int32_t lo, hi, def, expected;
    };
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN takes the default, and
    // infinities take the nearer bound. 3e9 is above INT32_MAX, where a plain cast would be
    // undefined, so the limits have to be applied before the conversion.
    for (const Case& c : {Case{12.0f, 0, 10, 1, 10}, Case{-3.0f, 0, 20, 0, 0}, Case{31.0f, 0, 15, 15, 15}, Case{2.9f, 0, 10, 1, 2},
             Case{-2.9f, -5, 5, 0, -2}, Case{kNaN, 0, 10, 7, 7}, Case{kInf, 0, 8, 2, 8}, Case{-kInf, 0, 8, 2, 0},
             Case{3e9f, INT32_MIN, INT32_MAX, 0, INT32_MAX}, Case{-3e9f, INT32_MIN, INT32_MAX, 0, INT32_MIN}})
        EXPECT_EQ(FloatToIntSaturated(c.value, c.lo, c.hi, c.def), c.expected) << c.value;
}

TEST(PassState, RenderStateClampTable)
{
    DeviceScope scope;
    struct Case
    {
        const char* what;
        // Setter and getter are function pointers, so one row can name a field and the description
        // member it ends up in. The lambdas must stay without captures.
        void (*set)(PassState&, float);
        float value;
        int32_t (*get)(const Descs&);
        int32_t expected;
    };
    // NaN falls back per field: 1 for the source factor, 0 for the destination, 4 for the depth
    // test, 2 for culling. The stencil masks are not clamped but keep their low eight bits: 256
    // becomes 0, where a clamp would give 255. The depth bias is limited only by the integer
    // range, so 2.7 becomes 2 and infinity INT32_MAX.
    const Case cases[] = {
        {"src factor 12", [](PassState& s, float v) { s.srcBlend = StateValue(v); }, 12, [](const Descs& d) { return d.blend.srcBlend; }, 10},
        {"dst factor NaN", [](PassState& s, float v) { s.dstBlend = StateValue(v); }, kNaN, [](const Descs& d) { return d.blend.dstBlend; }, 0},
        {"src factor NaN", [](PassState& s, float v) { s.srcBlend = StateValue(v); }, kNaN, [](const Descs& d) { return d.blend.srcBlend; }, 1},
        {"blend op -3", [](PassState& s, float v) { s.blendOp = StateValue(v); }, -3, [](const Descs& d) { return d.blend.blendOp; }, 0},
        {"blend op 25", [](PassState& s, float v) { s.blendOp = StateValue(v); }, 25, [](const Descs& d) { return d.blend.blendOp; }, 20},
        {"colour mask 31", [](PassState& s, float v) { s.colorMask = StateValue(v); }, 31, [](const Descs& d) { return d.blend.renderTargetWriteMask; }, 15},
        {"colour mask NaN", [](PassState& s, float v) { s.colorMask = StateValue(v); }, kNaN, [](const Descs& d) { return d.blend.renderTargetWriteMask; }, 15},
        {"alpha test 9", [](PassState& s, float v) { s.alphaTest = StateValue(v); }, 9, [](const Descs& d) { return d.blend.alphaTest; }, 8},
        {"read mask 511", [](PassState& s, float v) { s.stencilReadMask = StateValue(v); }, 511, [](const Descs& d) { return int32_t(d.stencil.readMask); }, 255},
        {"write mask 256", [](PassState& s, float v) { s.stencilWriteMask = StateValue(v); }, 256, [](const Descs& d) { return int32_t(d.stencil.writeMask); }, 0},
        {"read mask NaN", [](PassState& s, float v) { s.stencilReadMask = StateValue(v); }, kNaN, [](const Descs& d) { return int32_t(d.stencil.readMask); }, 255},
        {"ztest 100", [](PassState& s, float v) { s.zTest = StateValue(v); }, 100, [](const Descs& d) { return d.depth.depthFunc; }, 8},
        {"ztest NaN", [](PassState& s, float v) { s.zTest = StateValue(v); }, kNaN, [](const Descs& d) { return d.depth.depthFunc; }, 4},
        {"cull 7", [](PassState& s, float v) { s.cullMode = StateValue(v); }, 7, [](const Descs& d) { return d.raster.cullMode; }, 2},
        {"cull NaN", [](PassState& s, float v) { s.cullMode = StateValue(v); }, kNaN, [](const Descs& d) { return d.raster.cullMode; }, 2},
        {"depth bias 2.7", [](PassState& s, float v) { s.offsetUnits = StateValue(v); }, 2.7f, [](const Descs& d) { return d.raster.depthBias; }, 2},
        {"depth bias inf", [](PassState& s, float v) { s.offsetUnits = StateValue(v); }, kInf, [](const Descs& d) { return d.raster.depthBias; }, INT32_MAX},
        {"depth bias NaN", [](PassState& s, float v) { s.offsetUnits = StateValue(v); }, kNaN, [](const Descs& d) { return d.raster.depthBias; }, 0},
        {"stencil comp 12", [](PassState& s, float v) { s.stencil.comp = StateValue(v); }, 12, [](const Descs& d) { return d.stencil.stencilFuncFront; }, 8},
        {"stencil pass 9", [](PassState& s, float v) { s.stencil.pass = StateValue(v); }, 9, [](const Descs& d) { return d.stencil.stencilPassOpFront; }, 7},
        {"stencil pass NaN", [](PassState& s, float v) { s.stencil.pass = StateValue(v, FastPropertyName("_StencilPassNaN").index); }, kNaN, [](const Descs& d) { return d.stencil.stencilPassOpFront; }, 0},
    };
    for (const Case& c : cases)
    {
        // A fresh state per row keeps an odd value from one row out of the next.
        PassState s;
        SetParsedDefaults(s);
        c.set(s, c.value);
        // Values may also come from a material property.
        PropertySheet sheet;
        // An id of -1 marks a literal. Only the last row binds a property, so only there does the
        // sheet deliver the NaN.
        if (s.stencil.pass.id != -1)
            sheet.SetFloat(s.stencil.pass.id, c.value);
        EXPECT_EQ(c.get(Build(s, &sheet)), c.expected) << c.what;
    }
}

TEST(PassState, MaterialPropertyValuesAreClampedToo)
{
    DeviceScope scope;
    PassState s;
    SetParsedDefaults(s);
    const int32_t id = FastPropertyName("_SrcFactor").index;
    s.srcBlend = StateValue(0, id);
    PropertySheet sheet;
    for (float v : {12.0f, kNaN, -kInf, 3.5f})
    {
        sheet.SetFloat(id, v);
        // NaN is tested first, because its comparisons are all false and would end at 3. The four
        // values give 10, 1, 0 and 3, so a property takes the same limits and the same default as
        // a literal.
        const int32_t expected = std::isnan(v) ? 1 : (v > 10 ? 10 : (v < 0 ? 0 : 3));
        EXPECT_EQ(Build(s, &sheet).blend.srcBlend, expected) << v;
    }
}

TEST(PassState, StencilFacesByCull)
{
    DeviceScope scope;
    struct Case
    {
        float cull;
        bool front, back;
    };
    // Cull mode 1 removes the front faces, 2 the back faces and 0 neither. A removed face gets
    // function 8 and operation 0 in place of the configured 3 and 2, so two states that differ
    // only on an invisible face resolve alike there.
    for (const Case& c : {Case{1, false, true}, Case{0, true, true}, Case{2, true, false}})
    {
        PassState s;
        SetParsedDefaults(s);
        s.cullMode = StateValue(c.cull);
        s.stencil.comp = StateValue(3); // Equal
        s.stencil.pass = StateValue(2); // Replace
        const Descs d = Build(s);
        EXPECT_TRUE(d.stencil.stencilEnable);
        EXPECT_EQ(d.stencil.stencilFuncFront, c.front ? 3 : 8) << c.cull;
        EXPECT_EQ(d.stencil.stencilPassOpFront, c.front ? 2 : 0) << c.cull;
        EXPECT_EQ(d.stencil.stencilFuncBack, c.back ? 3 : 8) << c.cull;
        EXPECT_EQ(d.stencil.stencilPassOpBack, c.back ? 2 : 0) << c.cull;
    }
    // Only Ref and masks: stencil stays off.
    PassState s;
    SetParsedDefaults(s);
    s.stencilRef = StateValue(3);
    s.stencilReadMask = StateValue(7);
    EXPECT_FALSE(Build(s).stencil.stencilEnable);
    // The mask is still carried over while stencil is disabled.
    EXPECT_EQ(Build(s).stencil.readMask, 7);
}

TEST(PassState, TwoMaterialsGetTwoCacheEntries)
{
    DeviceScope scope;
    const int32_t id = FastPropertyName("_BlendDst").index;
    PassState s;
    SetParsedDefaults(s);
    s.dstBlend = StateValue(0, id);
    PropertySheet defaults;
    // The property must be declared as a float here. That puts its id into the list the key is
    // hashed from and leaves stateDependsOnProperties false.
    defaults.SetFloat(id, 0);
    ShaderArray<int32_t> shaderIDs;
    s.CollectStatePropertyRefs(defaults, shaderIDs);
    ASSERT_EQ(shaderIDs.size(), 1u);
    EXPECT_FALSE(s.stateDependsOnProperties);
    s.GetStateForProperties(0, GetGlobalProperties());

    PropertySheet m1, m2;
    m1.SetFloat(id, 10);
    m2.SetFloat(id, 5);
    const uint32_t k1 = ComputePropertyValuesHash(shaderIDs.data(), shaderIDs.size(), &m1);
    const uint32_t k2 = ComputePropertyValuesHash(shaderIDs.data(), shaderIDs.size(), &m2);
    // An ASSERT, since with equal keys both materials would share one entry and the checks below
    // would mean nothing.
    ASSERT_NE(k1, k2);
    s.GetStateForProperties(k1, &m1);
    s.GetStateForProperties(k2, &m2);
    // Asking again for the first key must find its entry. Three entries remain: key 0, k1 and k2.
    s.GetStateForProperties(k1, &m1);
    ASSERT_EQ(s.cache.size(), 3u);
    EXPECT_EQ(s.FindCacheEntry(k1)->blend->sourceState.dstBlend, 10);
    EXPECT_EQ(s.FindCacheEntry(k2)->blend->sourceState.dstBlend, 5);
    // No ids hash to 0, the key of the entry built without material values.
    EXPECT_EQ(ComputePropertyValuesHash(nullptr, 0, &m1), 0u);
    // A property the shader does not declare as a float makes the state
    // depend on the drawn sheet.
    s.srcBlend = StateValue(0, FastPropertyName("_Undeclared").index);
    // The undeclared id is collected as well, and the known one is not listed twice, so the list
    // holds two ids.
    s.CollectStatePropertyRefs(defaults, shaderIDs);
    EXPECT_TRUE(s.stateDependsOnProperties);
    EXPECT_EQ(shaderIDs.size(), 2u);
}

TEST(PassState, BlendSupportFollowsCaps)
{
    DeviceScope scope;
    struct Case
    {
        float src, dst, op;
        bool subtract;
        bool supported;
    };
    // Operation 0 needs no capability, operation 1 depends on hasBlendSubtract, and operation 6
    // stays unsupported even when that flag is set.
    for (const Case& c : {Case{1, 0, 0, false, true}, Case{1, 0, 1, false, false}, Case{1, 0, 1, true, true},
             Case{1, 0, 6, true, false}})
    {
        gGraphicsCaps.hasBlendSubtract = c.subtract;
        PassState s;
        SetParsedDefaults(s);
        // Colour and alpha get the same factors and operation, so the answer cannot depend on
        // support for separate alpha blending.
        s.srcBlend = s.srcBlendAlpha = StateValue(c.src);
        s.dstBlend = s.dstBlendAlpha = StateValue(c.dst);
        s.blendOp = s.blendOpAlpha = StateValue(c.op);
        // Builds the state after the capability and the fields have been set; the support question
        // is asked about the result.
        s.GetStateForProperties(0, nullptr);
        EXPECT_EQ(s.IsBlendStateSupported(), c.supported) << c.op;
    }
}
