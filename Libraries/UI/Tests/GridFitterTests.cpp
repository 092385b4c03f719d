// The grid's cell counts and placement, and the two fitters, through the
// canvas update's layout walk.
#include <cmath>
#include <limits>
#include <vector>
#include "Libraries/UI/GridAndFitters.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Tools/TestMain/LogCapture.h"

namespace TevloEngine::UI
{
struct FixedElement;
}

namespace
{
namespace TE = TevloEngine;
using TE::UI::AspectRatioFitter;
using TE::UI::GridLayoutGroup;

class GridTest : public UILibraryTest
{
protected:
    GridLayoutGroup* MakeGrid(float width, float height, int children)
    {
        m_Group = &MakeUI("grid");
        Size(*m_Group, width, height);
        auto* grid = Add<GridLayoutGroup>(*m_Group);
        m_Children.clear();
        for (int i = 0; i < children; ++i)
            m_Children.push_back(&MakeUI("cell", m_Group));
        return grid;
    }
    // A child's cell: column and row from the group's top-left corner.
    std::pair<int, int> CellOf(int i)
    {
        UI::RectTransform& r = Rect(*m_Children[size_t(i)]);
        const float left = r.GetAnchoredPosition().x - r.GetSizeDelta().x * r.GetPivot().x;
        const float top = -(r.GetAnchoredPosition().y + r.GetSizeDelta().y * (1.0f - r.GetPivot().y));
        return {int(std::lround(left / 100.0f)), int(std::lround(top / 100.0f))};
    }
    static void Update() { TE::Canvas::SendWillRenderCanvases(); }

    GameObject* m_Group = nullptr;
    std::vector<GameObject*> m_Children;
};
} // namespace

TEST_F(GridTest, CellCountsFollowTheConstraint)
{
    GridLayoutGroup* grid = MakeGrid(1000, 1000, 5);
    Update();
    EXPECT_FLOAT_EQ(grid->get_preferredWidth(), 300); // ceil(sqrt 5) columns
    EXPECT_FLOAT_EQ(grid->get_minWidth(), 100);
    EXPECT_FLOAT_EQ(grid->get_flexibleWidth(), -1);

    grid = MakeGrid(1000, 1000, 7);
    grid->set_constraint(GridLayoutGroup::FixedColumnCount);
    grid->set_constraintCount(3);
    Update();
    EXPECT_FLOAT_EQ(grid->get_minHeight(), 300); // 3 rows
    EXPECT_EQ(CellOf(6), std::make_pair(0, 2));

    grid = MakeGrid(1000, 1000, 6);
    grid->set_constraint(GridLayoutGroup::FixedRowCount);
    grid->set_constraintCount(3);
    Update();
    EXPECT_FLOAT_EQ(grid->get_preferredWidth(), 200); // 2 columns
    grid->set_constraintCount(0);
    EXPECT_EQ(grid->m_ConstraintCount, 1);
    // A count loaded as 0 lays out as 1, with no division by it.
    grid->m_ConstraintCount = 0;
    grid->SetDirty();
    Update();
    EXPECT_FLOAT_EQ(grid->get_preferredWidth(), 600);
}

TEST_F(GridTest, AFreeGridFitsWholeCellsAndStartsFromItsCorner)
{
    GridLayoutGroup* grid = MakeGrid(250, 1000, 3);
    Update();
    EXPECT_EQ(CellOf(2), std::make_pair(0, 1)); // 2 columns fit 250
    Size(*m_Group, 300, 1000);
    Update();
    EXPECT_EQ(CellOf(2), std::make_pair(2, 0)); // exactly 3 fit 300
    grid->set_startCorner(GridLayoutGroup::LowerRight);
    Size(*m_Group, 200, 200);
    Update();
    EXPECT_EQ(CellOf(0), std::make_pair(1, 1)); // bottom right, then leftwards
    EXPECT_EQ(CellOf(1), std::make_pair(0, 1));
    EXPECT_EQ(CellOf(2), std::make_pair(1, 0));
    // Cells of no width: one row of every child, whatever the width.
    grid->set_startCorner(GridLayoutGroup::UpperLeft);
    grid->set_cellSize({0, 100});
    Update();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CellOf(i).second, 0) << i;
}

TEST_F(GridTest, FittersSizeTheirOwnRect)
{
    GameObject& parent = MakeUI("parent");
    Size(parent, 400, 200);
    GameObject& go = MakeUI("fitted", &parent);
    Size(go, 300, 10);
    auto* fitter = Add<AspectRatioFitter>(go);
    fitter->set_aspectRatio(2);
    fitter->set_aspectMode(AspectRatioFitter::WidthControlsHeight);
    EXPECT_FLOAT_EQ(Rect(go).GetRect().height, 150);
    fitter->set_aspectRatio(1);
    fitter->set_aspectMode(AspectRatioFitter::FitInParent);
    EXPECT_FLOAT_EQ(Rect(go).GetRect().width, 200);
    EXPECT_FLOAT_EQ(Rect(go).GetRect().height, 200);
    EXPECT_FLOAT_EQ(Rect(go).GetSizeDelta().x, -200);
    fitter->set_aspectMode(AspectRatioFitter::EnvelopeParent);
    EXPECT_FLOAT_EQ(Rect(go).GetRect().width, 400);
    EXPECT_FLOAT_EQ(Rect(go).GetSizeDelta().y, 200);
    // Ratios that give no finite size are refused and said to be; a loaded
    // one changes nothing. A negative ratio is stored and used as it is.
    for (float bad : {0.0f, INFINITY, std::numeric_limits<float>::quiet_NaN()})
    {
        LogCapture log;
        fitter->set_aspectRatio(bad);
        EXPECT_FLOAT_EQ(fitter->m_AspectRatio, 1.0f) << bad;
        EXPECT_TRUE(log.Contains("the aspect ratio must be a finite number other than 0")) << bad;
    }
    {
        LogCapture log;
        fitter->m_AspectRatio = std::numeric_limits<float>::quiet_NaN();
        fitter->set_aspectMode(AspectRatioFitter::HeightControlsWidth);
        EXPECT_FLOAT_EQ(Rect(go).GetRect().width, 400);
        EXPECT_TRUE(log.Contains("the aspect ratio must be a finite number other than 0"));
    }
    fitter->m_AspectRatio = 1.0f;
    fitter->set_aspectMode(AspectRatioFitter::WidthControlsHeight);
    fitter->set_aspectRatio(-2.0f);
    EXPECT_FLOAT_EQ(fitter->m_AspectRatio, -2.0f);
    // Height 400 / -2 = -200 under anchors stretched over a parent 200 high.
    EXPECT_FLOAT_EQ(Rect(go).GetSizeDelta().y, -400);

    // Preferred width over a minimum of 80 and a preferred 50: 80.
    GameObject& content = MakeUI("content", &parent);
    auto* element = Add<TE::UI::LayoutElement>(content);
    element->set_minWidth(80);
    element->set_preferredWidth(50);
    auto* size = Add<TE::UI::ContentSizeFitter>(content);
    size->set_horizontalFit(TE::UI::ContentSizeFitter::PreferredSize);
    Update();
    EXPECT_FLOAT_EQ(Rect(content).GetRect().width, 80);
    // A loaded fit mode outside the three fits the preferred size too.
    Size(content, 10, 10);
    size->m_HorizontalFit = TE::UI::ContentSizeFitter::FitMode(7);
    size->SetDirty();
    Update();
    EXPECT_FLOAT_EQ(Rect(content).GetRect().width, 80);
}
