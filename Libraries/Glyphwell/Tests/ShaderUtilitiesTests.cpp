/*
 * Checks how far text quads must be padded for a material's outline, glow and underlay, and that
 * the class's static identifiers are ready for scripts. Most cases use an in-memory material, so
 * the arithmetic runs without a shader. Measuring the padding also writes the scale ratios back
 * into the material, and the font extent later reads the stored ratio, so several tests look at
 * both the result and the property. The remaining tests go through the script runtime: one in a
 * process of its own, one through the invoke path with a null array element.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include "Libraries/Glyphwell/ShaderUtilities.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Libraries/Glyphwell/Tests/ScriptCall.h"

using namespace Glyx;

namespace
{
// A property exists only if it has an entry in the map. Get checks for the entry first, because
// indexing the map would insert one and make Has answer true from then on.
struct FakeMaterial final : MaterialValues
{
    std::map<ShaderProperty, float> values;
    std::set<std::string> keywords;
    bool Has(ShaderProperty p) override { return values.count(p) != 0; }
    float Get(ShaderProperty p) override { return values.count(p) ? values[p] : 0.0f; }
    void Set(ShaderProperty p, float v) override { values[p] = v; }
    bool HasKeyword(const char* k) override { return keywords.count(k) != 0; }
};

FakeMaterial DistanceField(float gradientScale)
{
    // These properties, with a positive gradient scale, make the material count as a
    // distance-field one. Glow and underlay entries are left out, so a test that needs them adds
    // them.
    FakeMaterial m;
    for (ShaderProperty p : {kPropFaceDilate, kPropOutlineWidth, kPropOutlineSoftness, kPropWeightNormal, kPropWeightBold,
             kPropScaleRatioA})
        m.values[p] = 0.0f;
    m.values[kPropGradientScale] = gradientScale;
    return m;
}
} // namespace

TEST(ShaderUtilities, PaddingCases)
{
    {
        SCOPED_TRACE("not a distance-field material: 4 with extra padding, 0 without, no ratio written");
        FakeMaterial plain;
        // The flags after the list and its count are extra padding and bold.
        MaterialValues* list[] = {&plain};
        EXPECT_EQ(GetPadding(list, 1, true, false), 4.0f);
        EXPECT_EQ(GetPadding(list, 1, false, false), 0.0f);
        EXPECT_FALSE(plain.Has(kPropScaleRatioA));
    }
    {
        SCOPED_TRACE("a gradient scale of 0 or below is not a distance-field material");
        for (float g : {0.0f, -3.0f})
        {
            FakeMaterial m = DistanceField(g);
            // A width other than 0 would show up in the result if the scale were accepted. The
            // ratio is divided by the gradient scale, so 0 must be turned away before that step.
            m.values[kPropOutlineWidth] = 0.5f;
            MaterialValues* list[] = {&m};
            EXPECT_EQ(GetPadding(list, 1, false, false), 0.0f);
            EXPECT_EQ(m.values[kPropScaleRatioA], 0.0f); // untouched, no NaN
            EXPECT_EQ(GetFontExtent(m), 0.0f);
            UpdateShaderRatios(m, false);
            EXPECT_FALSE(std::isnan(m.values[kPropScaleRatioA]));
        }
    }
    {
        SCOPED_TRACE("extra padding saturates at the gradient scale plus 0.25");
        FakeMaterial m = DistanceField(6.0f);
        MaterialValues* list[] = {&m};
        // The widths are all 0, so the extra padding alone reaches the limit: 6 + 0.25.
        EXPECT_FLOAT_EQ(GetPadding(list, 1, true, false), 6.25f);
    }
    {
        SCOPED_TRACE("face widths only: min(d + w + s, 1) x G + 0.25 with ratio A");
        FakeMaterial m = DistanceField(6.0f);
        m.values[kPropOutlineWidth] = 0.2f;
        m.values[kPropFaceDilate] = 0.1f;
        MaterialValues* list[] = {&m};
        const float ratioA = (6.0f - 1.0f) / 6.0f; // t = max(1, 0.3) = 1
        // 0.3 * 5/6 * 6 + 0.25 = 1.75. The widths are scaled by the ratio computed in this same
        // call, not by the 0 the material started with.
        EXPECT_FLOAT_EQ(GetPadding(list, 1, false, false), 0.3f * ratioA * 6.0f + 0.25f);
        EXPECT_FLOAT_EQ(m.values[kPropScaleRatioA], ratioA);
    }
    {
        SCOPED_TRACE("RATIOS_OFF sets all three ratios to 1");
        FakeMaterial m = DistanceField(6.0f);
        m.values[kPropGlowOffset] = 0.5f;
        m.values[kPropUnderlayOffsetX] = 0.5f;
        m.keywords = {"RATIOS_OFF"};
        UpdateShaderRatios(m, false);
        // Ratios B and C had no entry before the call, so a value of 1 shows that they were
        // written.
        EXPECT_EQ(m.values[kPropScaleRatioA], 1.0f);
        EXPECT_EQ(m.values[kPropScaleRatioB], 1.0f);
        EXPECT_EQ(m.values[kPropScaleRatioC], 1.0f);
    }
    {
        SCOPED_TRACE("glow and underlay pad only with their keywords");
        FakeMaterial m = DistanceField(6.0f);
        m.values[kPropGlowOffset] = 0.3f;
        m.values[kPropGlowOuter] = 0.3f;
        m.values[kPropUnderlaySoftness] = 0.5f;
        m.values[kPropUnderlayOffsetX] = 0.2f;
        MaterialValues* list[] = {&m};
        // The offsets are set but no keyword is on, so only the constant 0.25 remains.
        EXPECT_FLOAT_EQ(GetPadding(list, 1, false, false), 0.25f);
        m.keywords = {"GLOW_ON"};
        const float glow = GetPadding(list, 1, false, false);
        EXPECT_GT(glow, 0.25f);
        // Assigning replaces the set, so glow is off again and the underlay is measured alone.
        m.keywords = {"UNDERLAY_ON"};
        const float underlay = GetPadding(list, 1, false, false);
        EXPECT_GT(underlay, 0.25f);
        EXPECT_NE(underlay, glow);
    }
    {
        SCOPED_TRACE("bold weight widens the face's ratio");
        FakeMaterial m = DistanceField(6.0f);
        m.values[kPropWeightBold] = 1.5f; // d = 2 * 1.5 / 6 = 0.5
        m.values[kPropOutlineWidth] = 0.7f;
        UpdateShaderRatios(m, true);
        // t = max(1, 0.5 + 0.7) = 1.2, which gives 5 / 7.2, about 0.694. A sum above 1 shrinks the
        // ratio so that the widths still fit the gradient.
        EXPECT_FLOAT_EQ(m.values[kPropScaleRatioA], 5.0f / (6.0f * 1.2f));
    }
}

TEST(ShaderUtilities, FontExtentSaturatesAtTheGradientScale)
{
    FakeMaterial m = DistanceField(6.0f);
    m.values[kPropScaleRatioA] = 0.5f;
    m.values[kPropFaceDilate] = 0.2f;
    m.values[kPropOutlineWidth] = 0.2f;
    // (0.2 + 0.2) * 0.5 = 0.2 of the gradient scale, or 1.2. The stored ratio is used as it is;
    // working it out afresh would give 5/6 and an extent of 2. Unlike the padding, nothing is
    // added on top.
    EXPECT_FLOAT_EQ(GetFontExtent(m), 0.2f * 6.0f);
    m.values[kPropFaceDilate] = 10.0f;
    // 10.2 * 0.5 = 5.1 is held to 1, so the extent is the gradient scale itself.
    EXPECT_FLOAT_EQ(GetFontExtent(m), 6.0f);
    FakeMaterial plain;
    EXPECT_EQ(GetFontExtent(plain), 0.0f);
}

namespace
{
// Exits 0 when every static a script reads holds its value.
[[noreturn]] void ExitWithTheStaticsChecked()
{
    int wrong = 0;
    // A null class is not followed: the lookups below yield null and count as wrong, so the
    // process ends with a failure code instead of crashing.
    ScriptClass* klass = ScriptClassSlot<ShaderUtilities>::klass;
    // Several field names differ from the shader property they stand for, such as ID_Shininess for
    // _FaceShininess, so the pairs are spelled out.
    const struct
    {
        const char* field;
        const char* property;
    } ids[] = {{"ID_MainTex", "_MainTex"}, {"ID_Shininess", "_FaceShininess"}, {"ID_BevelAmount", "_Bevel"},
        {"ID_GlowPower", "_GlowPower"}, {"ID_ScaleRatio_C", "_ScaleRatioC"}};
    for (const auto& row : ids)
    {
        const ScriptField* field = klass != nullptr ? ScriptClassGetFieldFromName(klass, row.field) : nullptr;
        if (field == nullptr || field->staticAddress == nullptr ||
            *static_cast<const int32_t*>(field->staticAddress) !=
                TevloEngine::Shader::PropertyToID(ScriptStringNew(row.property)))
        {
            std::fprintf(stderr, "%s is not the identifier of %s\n", row.field, row.property);
            ++wrong;
        }
    }
    const ScriptField* ratios = klass != nullptr ? ScriptClassGetFieldFromName(klass, "Keyword_Ratios") : nullptr;
    ScriptString* keyword = ratios != nullptr ? *static_cast<ScriptString* const*>(ratios->staticAddress) : nullptr;
    if (keyword == nullptr || std::strcmp(ScriptStringToUtf8(keyword).c_str(), "RATIOS_OFF") != 0)
    {
        std::fprintf(stderr, "Keyword_Ratios is not \"RATIOS_OFF\"\n");
        ++wrong;
    }
    // The exit code is how the outcome reaches the parent process; expectations recorded in the
    // child would not.
    std::exit(wrong == 0 ? 0 : 1);
}
} // namespace

// What a script reads from the class's statics before any text was laid out
// or any padding measured: checked in a process of its own, started afresh,
// where no other test has touched the class.
TEST(ShaderUtilities, TheStaticsAreSetBeforeAnyScriptReadsThem)
{
    // This style runs the test binary again for the child. A plain fork would inherit whatever
    // earlier tests had already set up in the class.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithTheStaticsChecked(), testing::ExitedWithCode(0), "");
}

// A null element raises only when it is reached: behind an element 0 that
// is no distance-field material, it is never read.
TEST(ShaderUtilities, ANullMaterialRaisesOnlyWhenItIsReached)
{
    // A material without a shader has no properties at all.
    auto* plain = static_cast<TevloEngine::Material*>(ObjectToScriptingObject(Material::CreateMaterial(nullptr, 0)));
    ASSERT_NE(plain, nullptr);
    // The element has to count as present under the engine's own equality too, or the first case
    // would not have a usable material in front of the null.
    ASSERT_FALSE(TevloEngine::Object::op_Equality(plain, nullptr));
    ScriptClass* klass = ScriptClassSlot<ShaderUtilities>::klass;
    const struct
    {
        const char* name;
        bool nullFirst;
        const char* raised;
    } cases[] = {{"plain then null", false, ""}, {"null first", true, "NullReferenceException"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* materials = static_cast<ScriptArrayOf<TevloEngine::Material*>*>(
            ScriptArrayNew(ScriptClassSlot<TevloEngine::Material>::klass, 2));
        // One of the two slots is filled and the other stays null: behind the plain material in
        // the first case, ahead of it in the second.
        materials->Data()[c.nullFirst ? 1 : 0] = plain;
        bool extra = true, bold = false;
        // The array goes in as the reference itself, the two booleans by address. The method is
        // static, so the call below passes no instance.
        void* args[] = {materials, &extra, &bold};
        std::string raised;
        ScriptObject* padding = GlyphwellTests::CallByName(klass, nullptr, "GetPadding", 3, args, &raised);
        EXPECT_EQ(raised.rfind(c.raised, 0), 0u) << raised;
        if (*c.raised == '\0')
        {
            ASSERT_NE(padding, nullptr);
            // With extra padding on, a material that is no distance field gives 4, and the null
            // behind it is not read.
            EXPECT_EQ(*static_cast<const float*>(ScriptObjectUnbox(padding)), 4.0f);
        }
    }
}
