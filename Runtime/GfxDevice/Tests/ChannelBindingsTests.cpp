/*
 * Checks how ChannelBindings records which shader channel feeds which vertex slot. The tests start
 * from a fresh object and read back sourceMask, with one bit per channel, targetMask, with one bit
 * per slot, and directlyWired, which holds while the bound slots take their natural channels. The
 * last test covers the lookup of channels by name.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Tools/TestMain/LogCapture.h"

TEST(ChannelBindings, StartsEmptyAndDirectlyWired)
{
    ChannelBindings b;
    EXPECT_EQ(b.targetMask, 0u);
    EXPECT_EQ(b.sourceMask, 0u);
    EXPECT_TRUE(b.directlyWired);
    for (int slot = 0; slot < kVertexCompCount; ++slot)
        EXPECT_EQ(b.GetSource(slot), -1);
}

TEST(ChannelBindings, SlotZeroOnlyMarksTheSource)
{
    ChannelBindings b;
    EXPECT_TRUE(b.Bind(kShaderChannelVertex, kVertexCompNone));
    // Channel 0 sets bit 0 here; slot 0 is accepted but not recorded as a target.
    EXPECT_EQ(b.sourceMask, 1u);
    EXPECT_EQ(b.targetMask, 0u);
    EXPECT_EQ(b.GetSource(0), -1);
}

TEST(ChannelBindings, NaturalPairsStayDirectlyWired)
{
    const int pairs[][2] = {{kShaderChannelVertex, 1}, {kShaderChannelNormal, 3}, {kShaderChannelColor, 2},
        {kShaderChannelTexCoord0, 5}, {kShaderChannelTexCoord1, 6}, {kShaderChannelTangent, 7}};
    ChannelBindings b;
    for (const auto& p : pairs)
    {
        EXPECT_TRUE(b.Bind(p[0], p[1]));
        EXPECT_TRUE(b.directlyWired) << p[0] << " -> " << p[1];
    }
    EXPECT_EQ(b.sourceMask, 0x3Fu);
    EXPECT_EQ(b.targetMask, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 6) | (1u << 7));
}

TEST(ChannelBindings, RebindingASlotAndUnbindingIt)
{
    ChannelBindings b;
    b.Bind(kShaderChannelNormal, 3);
    b.Bind(kShaderChannelColor, 3);
    EXPECT_EQ(b.GetSource(3), kShaderChannelColor);
    // Colour's natural slot is 2, so feeding slot 3 from it ends the direct wiring.
    EXPECT_FALSE(b.directlyWired);
    // Once false it stays false until recomputed, even for a natural pair.
    b.Bind(kShaderChannelVertex, 1);
    EXPECT_FALSE(b.directlyWired);
    b.Unbind(3);
    // Unbind recomputes the flag from what is left, here just the natural pair of channel 0 and
    // slot 1.
    EXPECT_TRUE(b.directlyWired);
    EXPECT_EQ(b.targetMask & (1u << 3), 0u);
    EXPECT_NE(b.sourceMask & (1u << kShaderChannelColor), 0u) << "Unbind leaves the source mask";
}

TEST(ChannelBindings, OutOfRangeChannelsAndSlotsAreRefused)
{
    // Channels run from 0 to 5 and slots from 0 to 28, so 6 and 29 are the first values past each
    // end.
    const int bad[][2] = {{-1, 1}, {6, 1}, {200, 3}, {0, -1}, {0, 29}, {3, 5 + 40}};
    for (const auto& p : bad)
    {
        ChannelBindings b;
        LogCapture log;
        EXPECT_FALSE(b.Bind(p[0], p[1])) << p[0] << " -> " << p[1];
        EXPECT_TRUE(log.Contains("Invalid vertex channel binding"));
        EXPECT_EQ(b, ChannelBindings());
    }
    ChannelBindings b;
    EXPECT_TRUE(b.Bind(kShaderChannelTexCoord0, kVertexCompAttrib15));
    EXPECT_EQ(b.targetMask, 1u << 28);
    b.Unbind(64); // ignored
    EXPECT_EQ(b.targetMask, 1u << 28);
}

TEST(ChannelBindings, ChannelNames)
{
    const struct
    {
        const char* name;
        int channel;
    } cases[] = {{"VERTEX", 0}, {"normal", 1}, {"Color", 2}, {"texcoord", 3}, {"texcoord1", 4}, {"TANGENT", 5},
        {"TANGENTS", -1}, {"", -1}, {"TEXCOORD2", -1}, {"t\xe9xcoord", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(GetShaderChannelFromName(c.name), c.channel) << c.name;
    // In ASCII '`' and '{' sit right beside a to z, so they catch a range that is one too wide.
    EXPECT_EQ(ToUpper("aZ\xe9{`"), "AZ\xe9{`");
}
