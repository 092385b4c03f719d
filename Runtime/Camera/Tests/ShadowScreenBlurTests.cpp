// The screen-space shadow blur's parameters: the viewport scale, the blur
// and fade parameters by the far plane, and the offsets' table.
#include <gtest/gtest.h>
#include "Runtime/Camera/ShadowScreenBlur.h"

namespace
{
TEST(ShadowScreenBlur, ViewportScale)
{
    EXPECT_FLOAT_EQ(ShadowBlurViewportScale(1136, 640), 2.0f);
    EXPECT_FLOAT_EQ(ShadowBlurViewportScale(480, 320), 1.0f);
    EXPECT_FLOAT_EQ(ShadowBlurViewportScale(640, 480), 1.0f);
    EXPECT_FLOAT_EQ(ShadowBlurViewportScale(800, 480), 1.25f);
}

TEST(ShadowScreenBlur, ParamsAndOffsets)
{
    const Vector4f p = ShadowBlurParams(1000.0f, 1.0f);
    EXPECT_FLOAT_EQ(p.x, 0.0002f);
    EXPECT_FLOAT_EQ(p.y, 0.004f);
    EXPECT_EQ(p.z, 0.0f);
    // A far plane of 0 gives no blur rather than an infinity.
    const Vector4f zero = ShadowBlurParams(0.0f, 1.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    Vector4f o[8];
    // Softness 4 through the rotated blur (x 0.8), scale 2, a 100 x 50
    // texture.
    ShadowBlurOffsets(4.0f * 0.8f, 2.0f, 0.01f, 0.02f, o);
    EXPECT_FLOAT_EQ(o[0].x, -0.957152f * 3.2f * 2.0f * 0.01f);
    EXPECT_FLOAT_EQ(o[0].y, -0.387798f * 3.2f * 2.0f * 0.02f);
    EXPECT_FLOAT_EQ(o[7].x, -0.455428f * 3.2f * 2.0f * 0.01f);
    EXPECT_FLOAT_EQ(o[7].y, 0.317178f * 3.2f * 2.0f * 0.02f);
    EXPECT_EQ(o[3].z, 0.0f);
    EXPECT_EQ(o[3].w, 0.0f);
}
} // namespace
