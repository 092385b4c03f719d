#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include "Libraries/Glyphwell/ShaderUtilities.h"

using namespace Glyx;

namespace
{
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
        EXPECT_FLOAT_EQ(GetPadding(list, 1, true, false), 6.25f);
    }
    {
        SCOPED_TRACE("face widths only: min(d + w + s, 1) x G + 0.25 with ratio A");
        FakeMaterial m = DistanceField(6.0f);
        m.values[kPropOutlineWidth] = 0.2f;
        m.values[kPropFaceDilate] = 0.1f;
        MaterialValues* list[] = {&m};
        const float ratioA = (6.0f - 1.0f) / 6.0f; // t = max(1, 0.3) = 1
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
        EXPECT_FLOAT_EQ(GetPadding(list, 1, false, false), 0.25f);
        m.keywords = {"GLOW_ON"};
        const float glow = GetPadding(list, 1, false, false);
        EXPECT_GT(glow, 0.25f);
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
        EXPECT_FLOAT_EQ(m.values[kPropScaleRatioA], 5.0f / (6.0f * 1.2f));
    }
}

TEST(ShaderUtilities, FontExtentSaturatesAtTheGradientScale)
{
    FakeMaterial m = DistanceField(6.0f);
    m.values[kPropScaleRatioA] = 0.5f;
    m.values[kPropFaceDilate] = 0.2f;
    m.values[kPropOutlineWidth] = 0.2f;
    EXPECT_FLOAT_EQ(GetFontExtent(m), 0.2f * 6.0f);
    m.values[kPropFaceDilate] = 10.0f;
    EXPECT_FLOAT_EQ(GetFontExtent(m), 6.0f);
    FakeMaterial plain;
    EXPECT_EQ(GetFontExtent(plain), 0.0f);
}
