// The canvas scaler's factors by mode, its refusals of unusable values, and
// what it writes to a real canvas.
#include <cmath>
#include <limits>
#include "Libraries/UI/CanvasScaler.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Runtime/UI/Canvas.h"

namespace
{
using TevloEngine::UI::CanvasScaler;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(UICanvasScaler, FactorsOfAScreenAgainstItsReference)
{
    const struct
    {
        int32_t mode;
        float match;
        float factor;
    } rows[] = {
        {CanvasScaler::MatchWidthOrHeight, 0.0f, 2.0f},
        {CanvasScaler::MatchWidthOrHeight, 1.0f, 1.0f},
        {CanvasScaler::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)},
        {CanvasScaler::Expand, 0.0f, 1.0f},
        {CanvasScaler::Shrink, 0.0f, 2.0f},
        {CanvasScaler::MatchWidthOrHeight, kNaN, 2.0f}, // a weight that is not a number counts as 0
        {17, 1.0f, 1.0f},                                // a loaded mode out of range matches width or height
    };
    for (const auto& row : rows)
        EXPECT_NEAR(CanvasScaler::ScreenSizeFactor({1600, 600}, {800, 600}, row.mode, row.match), row.factor, 1e-5)
            << row.mode << " " << row.match;
    EXPECT_FLOAT_EQ(CanvasScaler::UsableDPI(144, 96) / CanvasScaler::UnitsPerInch(CanvasScaler::Points), 2.0f);
    EXPECT_FLOAT_EQ(100.0f * CanvasScaler::UnitsPerInch(CanvasScaler::Points) / 96.0f, 75.0f);
    // An unknown dpi: 0 from the base screen, -1 from the host for an unknown model.
    for (float dpi : {0.0f, -1.0f, kNaN})
        EXPECT_FLOAT_EQ(CanvasScaler::UsableDPI(dpi, 96), 96.0f) << dpi;
    EXPECT_FLOAT_EQ(CanvasScaler::UsableDPI(0, kNaN), 96.0f);
    EXPECT_FLOAT_EQ(CanvasScaler::UnitsPerInch(CanvasScaler::Centimeters), 2.54f);
    EXPECT_FLOAT_EQ(CanvasScaler::UnitsPerInch(9), 72.0f);
}

TEST_F(UILibraryTest, TheScalerWritesOnlyFiniteChangesToItsRootCanvas)
{
    GameObject& go = MakeUI("canvas");
    AddNative(go, "Canvas");
    auto& canvas = *go.QueryComponentOfType<::UI::Canvas>();
    canvas.SetRenderMode(::UI::Canvas::kScreenSpaceOverlay);
    CanvasScaler* scaler = Add<CanvasScaler>(go);
    ASSERT_NE(scaler, nullptr);
    scaler->m_ScaleFactor = 3.0f;
    scaler->Handle();
    EXPECT_FLOAT_EQ(canvas.GetScaleFactor(), 3.0f);
    // A factor that is not a number is never written, nor remembered.
    scaler->m_ScaleFactor = kNaN;
    scaler->Handle();
    EXPECT_FLOAT_EQ(canvas.GetScaleFactor(), 3.0f);
    EXPECT_FLOAT_EQ(scaler->m_PrevScaleFactor, 3.0f);
    // A world-space canvas takes the dynamic pixels per unit.
    scaler->m_DynamicPixelsPerUnit = 4.0f;
    canvas.SetRenderMode(::UI::Canvas::kWorldSpace);
    scaler->Handle();
    EXPECT_FLOAT_EQ(canvas.GetScaleFactor(), 4.0f);
    // Disabled: back to 1 and 100.
    scaler->m_ReferencePixelsPerUnit = 50.0f;
    scaler->Handle();
    EXPECT_FLOAT_EQ(canvas.GetReferencePixelsPerUnit(), 50.0f);
    scaler->set_enabled(false);
    EXPECT_FLOAT_EQ(canvas.GetScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(canvas.GetReferencePixelsPerUnit(), 100.0f);
    // A scaler on a nested canvas changes nothing.
    GameObject& nested = MakeUI("nested", &go);
    AddNative(nested, "Canvas");
    CanvasScaler* inner = Add<CanvasScaler>(nested);
    inner->m_ScaleFactor = 7.0f;
    inner->Handle();
    EXPECT_FLOAT_EQ(nested.QueryComponentOfType<::UI::Canvas>()->GetScaleFactor(), 1.0f);
}
