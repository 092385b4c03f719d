// The example scripts' two rules worth a table: the frame-rate counter's
// colour tag and the camera rig's orbital angle kept in 0..360. The scripts
// themselves run in the player's check (tevlo_player_text_examples).
#include <gtest/gtest.h>
#include <string>
#include "Libraries/Glyphwell/ExampleScripts.h"

TEST(ExampleScripts, FrameRateColourTagsAndOrbitalWrap)
{
    const struct
    {
        float fps;
        const char* tag;
    } tags[] = {{8.0f, "<color=red>"}, {9.99f, "<color=red>"}, {10.0f, "<color=yellow>"}, {20.0f, "<color=yellow>"},
        {30.0f, "<color=green>"}, {60.0f, "<color=green>"}};
    for (const auto& c : tags)
        EXPECT_EQ(std::string(Glyx::FrameRateColorTag(c.fps)), c.tag) << c.fps;
    // 359 and a mouse step of 1 at sensitivity 2 make 361, which wraps to 1.
    EXPECT_FLOAT_EQ(Glyx::WrapOrbitalAngle(359.0f + 1.0f * 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(Glyx::WrapOrbitalAngle(-2.0f), 358.0f);
    EXPECT_FLOAT_EQ(Glyx::WrapOrbitalAngle(360.0f), 360.0f);
    EXPECT_FLOAT_EQ(Glyx::WrapOrbitalAngle(180.0f), 180.0f);
}
