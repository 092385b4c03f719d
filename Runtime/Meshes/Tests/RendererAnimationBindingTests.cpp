/*
 * Checks how the name of an animation curve becomes a packed 32-bit attribute and how that
 * attribute then reads and writes a renderer. For material properties the path has two steps:
 * GenerateBinding packs the name's CRC with a kind and a component, then GetValueClassID writes a
 * second curve whose property bits hold the registered index. SetFloatValue and GetFloatValue take
 * that second curve and work on the target's property block. Material slots need no second step,
 * because their attribute is the plain slot index.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Meshes/RendererAnimationBinding.h"
#include "Runtime/Meshes/Tests/RendererTestSupport.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using Material = RendererMaterialAnimationBinding;

TEST(RendererMaterialAnimationBinding, NamesBindAsFloatsVectorOrColourComponents)
{
    const RendererMaterialAnimationBinding binding;
    struct Case
    {
        const char* name;
        bool objectReference;
        bool binds;
        const char* property;
        int kind, component;
    };
    // The letter after the last dot picks both kind and component: ".a" gives colour component 3,
    // ".z" gives vector component 2. A name with no dot suffix is a float with component 0. An
    // unknown, doubled or empty suffix refuses the whole name instead of falling back to a float.
    const Case cases[] = {
        {"material._Color.a", false, true, "_Color", Material::kColorComponent, 3},
        {"material._Color.r", false, true, "_Color", Material::kColorComponent, 0},
        {"material._Offset.z", false, true, "_Offset", Material::kVectorComponent, 2},
        {"material._Offset.w", false, true, "_Offset", Material::kVectorComponent, 3},
        {"material._Shininess", false, true, "_Shininess", Material::kFloat, 0},
        {"material._Color.q", false, false, "", 0, 0},
        {"material._Color.rg", false, false, "", 0, 0},
        {"material._Color.", false, false, "", 0, 0},
        {"material._Color.a", true, false, "", 0, 0}, // object curves never
        {"materials._Color.a", false, false, "", 0, 0},
        {"_Color.a", false, false, "", 0, 0},
        {"", false, false, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        // Starts nonzero so that bits GenerateBinding fails to overwrite show up in the three
        // checks below.
        uint32_t attribute = 0xDEADBEEF;
        EXPECT_EQ(binding.GenerateBinding(c.name, c.objectReference, attribute), c.binds) << c.name;
        // After a refusal the attribute is not checked, so callers must go by the return value;
        // the last three columns of those rows are fillers.
        if (!c.binds)
            continue;
        // The CRC covers the bare property name, without the "material." prefix or the component
        // suffix.
        EXPECT_EQ(Material::PropertyBits(attribute), PropertyNameCRC(c.property)) << c.name;
        EXPECT_EQ(int(Material::KindOf(attribute)), c.kind) << c.name;
        EXPECT_EQ(Material::Component(attribute), c.component) << c.name;
    }
    uint32_t unused = 0;
    EXPECT_FALSE(binding.GenerateBinding(nullptr, false, unused));
}

TEST(RendererAnimationBinding, MaterialSlotsBindOnObjectCurvesWithinRange)
{
    const RendererAnimationBinding binding;
    struct Case
    {
        const char* name;
        bool objectReference;
        bool binds;
        uint32_t index;
    };
    // The index is read from the digits after the bracket up to the first other character, so
    // "[x1]" gives slot 0, not 1. Both brackets must be present, while text after the closing one
    // is ignored, as in "[12]x".
    const Case cases[] = {
        {"m_Materials.Array.data[2]", true, true, 2},
        {"m_Materials.Array.data[0]", true, true, 0},
        {"m_Materials.Array.data[2]", false, false, 0},
        {"m_Materials.Array.data[-1]", true, false, 0},
        {"m_Materials.Array.data[]", true, true, 0},   // no digits: slot 0
        {"m_Materials.Array.data[x1]", true, true, 0},
        {"m_Materials.Array.data[-2]", true, false, 0},
        {"m_Materials.Array.data[12]x", true, true, 12},
        {"m_Materials.Array.data[123456789012345678901234567890]", true, false, 0}, // overflows
        {"m_Materials.Array.data2]", true, false, 0},
        {"m_Materials.Array.data[3", true, false, 0},
        {"m_Other.Array.data[1]", true, false, 0},
    };
    for (const Case& c : cases)
    {
        // 77 is no expected index, so an accepted name that leaves the attribute unwritten fails,
        // even for slot 0.
        uint32_t attribute = 77;
        EXPECT_EQ(binding.GenerateBinding(c.name, c.objectReference, attribute), c.binds) << c.name;
        if (c.binds)
        {
            EXPECT_EQ(attribute, c.index) << c.name;
        }
    }
}

class RendererBindingTest : public RendererTest
{
};

TEST_F(RendererBindingTest, ValuesGoIntoTheRenderersOwnBlock)
{
    BoxRenderer& r = Make("Animated");
    const RendererMaterialAnimationBinding binding;
    // Constructing these registers the names, which has to happen before GetValueClassID looks
    // them up.
    FastPropertyName color("_AnimatedColor"), offset("_AnimatedOffset"), shininess("_AnimatedShininess");
    RendererBoundCurve curve, bound;
    curve.target = &r;
    ASSERT_TRUE(binding.GenerateBinding("material._AnimatedColor.g", false, curve.attribute));
    EXPECT_EQ(binding.GetValueClassID(curve, bound), 100002);
    bound.target = &r;
    EXPECT_EQ(Material::PropertyBits(bound.attribute), uint32_t(color.index));
    // Without a block or a material that has it: 0.
    EXPECT_EQ(binding.GetFloatValue(bound), 0.0f);
    const uint32_t hashBefore = r.GetCustomPropertiesHash();
    binding.SetFloatValue(bound, 0.25f);
    ASSERT_NE(r.GetCustomProperties(), nullptr);
    EXPECT_NE(r.GetCustomPropertiesHash(), hashBefore);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(bound), 0.25f);

    RendererBoundCurve v, vb;
    ASSERT_TRUE(binding.GenerateBinding("material._AnimatedOffset.z", false, v.attribute));
    binding.GetValueClassID(v, vb);
    vb.target = &r;
    binding.SetFloatValue(vb, 7.0f);
    EXPECT_EQ(binding.GetFloatValue(vb), 7.0f);
    // Writing z alone stores a whole vector: component 2 holds 7 and the untouched x reads 0.
    const float* stored = r.GetCustomProperties()->FindVector(offset.index);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored[0], 0.0f);
    EXPECT_EQ(stored[2], 7.0f);

    RendererBoundCurve f, fb;
    ASSERT_TRUE(binding.GenerateBinding("material._AnimatedShininess", false, f.attribute));
    binding.GetValueClassID(f, fb);
    fb.target = &r;
    binding.SetFloatValue(fb, 3.5f);
    EXPECT_EQ(binding.GetFloatValue(fb), 3.5f);

    // A property name nobody registered binds to nothing: reads give 0 and
    // writes change nothing.
    RendererBoundCurve u, ub;
    // Binding still succeeds here, since packing a CRC needs no registered name; the lookup in
    // GetValueClassID is what finds nothing.
    ASSERT_TRUE(binding.GenerateBinding("material._NeverRegisteredAnywhere", false, u.attribute));
    binding.GetValueClassID(u, ub);
    ub.target = &r;
    // The earlier writes have already created the block, so it can be dereferenced here.
    const size_t entries = r.GetCustomProperties()->GetEntryCount();
    binding.SetFloatValue(ub, 1.0f);
    EXPECT_EQ(binding.GetFloatValue(ub), 0.0f);
    EXPECT_EQ(r.GetCustomProperties()->GetEntryCount(), entries);
}

TEST_F(RendererBindingTest, MaterialIndicesPastTheListAreIgnored)
{
    BoxRenderer& r = Make("Swapped");
    r.SetMaterialCount(2);
    const RendererAnimationBinding binding;
    RendererBoundCurve bound;
    bound.target = &r;
    bound.attribute = 1;
    binding.SetPPtrValue(bound, 1234);
    EXPECT_EQ(binding.GetPPtrValue(bound), 1234);
    // With two materials the valid slots are 0 and 1, so 2 is the first one past the end. The
    // write must neither grow the list nor be readable afterwards.
    bound.attribute = 2;
    binding.SetPPtrValue(bound, 99);
    EXPECT_EQ(binding.GetPPtrValue(bound), 0);
    EXPECT_EQ(r.GetMaterialCount(), 2);
}
} // namespace

// The bound form keeps a built-in id's kind tag within its 28 bits.
TEST(RendererMaterialBinding, BoundPropertyKeepsBuiltinTags)
{
    struct Case
    {
        const char* name;
        int32_t id;
        int32_t back;
    };
    const Case cases[] = {
        {"ordinary", 5, 5},
        {"built-in vector", int32_t(kPropertyTagVector | 3u), int32_t(kPropertyTagVector | 3u)},
        {"built-in matrix", int32_t(kPropertyTagMatrix | 7u), int32_t(kPropertyTagMatrix | 7u)},
        {"built-in texture environment", int32_t(kPropertyTagTexEnv | 1u), int32_t(kPropertyTagTexEnv | 1u)},
        {"none", -1, -1},
        {"index past 26 bits", int32_t(kPropertyTagVector | 0x04000000u), -1},
    };
    for (const Case& c : cases)
    {
        const uint32_t bits = RendererMaterialAnimationBinding::BoundPropertyBits(c.id);
        // The top four bits must stay clear because the attribute keeps its kind and component
        // there.
        EXPECT_EQ(bits & 0xF0000000u, 0u) << c.name;
        // Setting some of those upper bits imitates a full attribute; BoundPropertyID has to
        // ignore them and still return the id.
        EXPECT_EQ(RendererMaterialAnimationBinding::BoundPropertyID(bits | 0xB0000000u), c.back) << c.name;
    }
}
