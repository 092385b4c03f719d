// The window's size on the screen it opens on: as asked where it fits,
// else the largest of the same shape that fits.
#include <gtest/gtest.h>
#include "Platform/Host/SdlHostDriver.h"

namespace
{
TEST(WindowFit, AWindowKeepsToItsScreenAndItsShape)
{
    struct Case
    {
        const char* what;
        int width, height, screenWidth, screenHeight;
        int wantWidth, wantHeight;
    };
    // The scaled side is cut down, not rounded: 640 * 1024 / 1136 is 576.9 and gives 576, and 1136
    // * 500 / 640 is 887.5 and gives 887. For the sliver, 1 * 100 / 8000 would come to 0, so the
    // height is held at 1.
    const Case cases[] = {
        {"fits as asked", 1136, 640, 1280, 1024, 1136, 640},
        {"exactly the screen", 1136, 640, 1136, 640, 1136, 640},
        {"a 4:3 screen narrower than the window", 1136, 640, 1024, 768, 1024, 576},
        {"an 800x600 screen", 1136, 640, 800, 600, 800, 450},
        {"a screen too short only", 1136, 640, 1920, 500, 887, 500},
        {"a 4:3 window on a wide, low screen", 1024, 768, 1366, 700, 933, 700},
        {"a tall window on a small screen", 640, 1136, 800, 600, 338, 600},
        {"a sliver never goes below a pixel", 8000, 1, 100, 100, 100, 1},
        {"no screen size leaves it", 1136, 640, 0, 0, 1136, 640},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // FitToScreen changes its first two arguments in place, so it works on copies of the row.
        int width = c.width, height = c.height;
        SdlHostDriver::FitToScreen(width, height, c.screenWidth, c.screenHeight);
        EXPECT_EQ(c.wantWidth, width);
        EXPECT_EQ(c.wantHeight, height);
        // With no screen size the window stays 1136x640, which no bound of 0 could hold.
        if (c.screenWidth > 0)
        {
            EXPECT_LE(width, c.screenWidth);
            EXPECT_LE(height, c.screenHeight);
        }
    }
}
} // namespace
