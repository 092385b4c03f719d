// The layout groups' two passes, measured and placed in both directions:
// rows and columns, with and without a style, with margins, padding,
// spacing, flexible and fixed children and a nested group. The expected
// rectangles were taken from the groups' behaviour before the two
// directions shared one pass, so a change in either direction shows here.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/IMGUI/IMGUILayoutScriptClasses.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"

namespace
{
namespace TE = TevloEngine;

template<class T>
T* New()
{
    return static_cast<T*>(ScriptObjectNew(ScriptClassSlot<T>::klass));
}

TE::GUIStyle* Style(int left, int right, int top, int bottom, int marginLeft, int marginRight, int marginTop, int marginBottom)
{
    auto* s = New<TE::GUIStyle>();
    s->Construct();
    TE::RectOffset* p = s->get_padding();
    p->set_left(left), p->set_right(right), p->set_top(top), p->set_bottom(bottom);
    TE::RectOffset* m = s->get_margin();
    m->set_left(marginLeft), m->set_right(marginRight), m->set_top(marginTop), m->set_bottom(marginBottom);
    return s;
}

TE::GUILayoutGroup* Group(bool vertical, TE::GUIStyle* style, float spacing)
{
    auto* g = New<TE::GUILayoutGroup>();
    g->Construct();
    g->Init(0, 0, 0, 0, style);
    g->isVertical = vertical;
    g->spacing = spacing;
    return g;
}

TE::GUILayoutEntry* Entry(float minW, float maxW, float minH, float maxH, TE::GUIStyle* style, int stretchW, int stretchH)
{
    auto* e = New<TE::GUILayoutEntry>();
    e->Init(minW, maxW, minH, maxH, style);
    e->stretchWidth = stretchW;
    e->stretchHeight = stretchH;
    return e;
}

std::string Describe(TE::GUILayoutGroup* g, const std::vector<TE::GUILayoutEntry*>& children)
{
    char line[160];
    std::snprintf(line, sizeof line, "group %g-%g x %g-%g;", g->minWidth, g->maxWidth, g->minHeight, g->maxHeight);
    std::string s = line;
    for (TE::GUILayoutEntry* c : children)
    {
        std::snprintf(line, sizeof line, " %g,%g %gx%g;", c->rect.m_XMin, c->rect.m_YMin, c->rect.m_Width, c->rect.m_Height);
        s += line;
    }
    return s;
}

struct LayoutCase
{
    const char* name;
    bool vertical;
    bool styled;
    float width, height;
    const char* expected;
};

class GUILayoutGroupTest : public testing::TestWithParam<LayoutCase>
{
protected:
    void SetUp() override { GetTestMonoManager(); }
};
} // namespace

TEST_P(GUILayoutGroupTest, MeasuresAndPlacesItsChildren)
{
    const LayoutCase& c = GetParam();
    TE::GUIStyle* none = TE::GUIStyle::get_none();
    TE::GUIStyle* margins = Style(0, 0, 0, 0, 4, 1, 2, 3);
    TE::GUILayoutGroup* g = Group(c.vertical, c.styled ? Style(2, 3, 1, 4, 0, 0, 0, 0) : none, 2);
    TE::GUILayoutGroup* inner = Group(!c.vertical, margins, 1);
    inner->Add(Entry(6, 6, 3, 9, none, 0, 1));
    inner->Add(Entry(4, 12, 5, 5, margins, 1, 0));
    // Each child joins its group as it is made: only managed memory keeps
    // managed objects alive.
    g->Add(Entry(10, 20, 8, 16, margins, 0, 0));
    g->Add(Entry(5, 30, 4, 40, none, 1, 1));
    g->Add(inner);
    g->Add(Entry(7, 7, 7, 7, margins, 0, 0));
    g->CalcWidth();
    g->SetHorizontal(1, c.width);
    g->CalcHeight();
    g->SetVertical(2, c.height);
    EXPECT_EQ(Describe(g, {g->entries->Items()->Data()[0], g->entries->Items()->Data()[1], g->entries->Items()->Data()[2], g->entries->Items()->Data()[3],
                  inner->entries->Items()->Data()[0], inner->entries->Items()->Data()[1]}),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(Groups, GUILayoutGroupTest,
    testing::Values(
        LayoutCase{"RowStyled", false, true, 120, 60, "group 53-96 x 19-45; 5,4 20x16; 28,3 35x55; 69,4 31x54; 105,4 7x7; 69,4 6x42; 73,49 26x5;"},
        LayoutCase{"RowStyledNarrow", false, true, 30, 10, "group 53-96 x 19-45; 5,4 10x8; 18,3 5x5; 29,4 9x4; 44,4 7x7; 29,4 6x3; 33,10 4x5;"},
        LayoutCase{"RowPlain", false, false, 120, 60, "group 46-89 x 14-40; 1,4 20x16; 24,2 36x60; 66,4 36x55; 108,4 7x7; 66,4 6x43; 70,50 31x5;"},
        LayoutCase{"ColumnStyled", true, true, 50, 150, "group 26-35 x 44-92; 5,4 20x16; 3,25 45x66; 5,95 43x35; 5,135 7x7; 5,95 6x35; 16,97 30x5;"},
        LayoutCase{"ColumnStyledNarrow", true, true, 8, 20, "group 26-35 x 44-92; 5,4 10x8; 3,17 3x4; 5,25 1x5; 5,35 7x7; 5,25 6x5; 16,27 4x5;"},
        LayoutCase{"ColumnPlain", true, false, 50, 150, "group 21-30 x 38-86; 5,2 20x16; 1,23 50x69; 5,96 45x38; 5,139 7x7; 5,96 6x38; 16,98 32x5;"}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

namespace
{
struct ScrollCase
{
    const char* name;
    float width, height;
    float minWidth, maxWidth; // the group's own sizes before measuring
    const char* expected;
};

class GUIScrollGroupTest : public testing::TestWithParam<ScrollCase>
{
protected:
    void SetUp() override { GetTestMonoManager(); }
};
} // namespace

// A scroll view over a column: the bars' room comes from their styles'
// margins; a view smaller than its contents places them at full size and
// notes the bar, and a vertical bar makes the contents measure again in the
// width left.
TEST_P(GUIScrollGroupTest, AsksForLittleAndPlacesTheContentsAtFullSize)
{
    const ScrollCase& c = GetParam();
    TE::GUIStyle* none = TE::GUIStyle::get_none();
    auto* g = New<TE::GUIScrollGroup>();
    g->Construct();
    g->Init(c.minWidth, c.maxWidth, 0, 0, Style(1, 1, 1, 1, 0, 0, 0, 0));
    g->isVertical = true;
    g->horizontalScrollbar = Style(0, 0, 0, 0, 0, 0, 6, 0);
    g->verticalScrollbar = Style(0, 0, 0, 0, 5, 0, 0, 0);
    g->Add(Entry(40, 80, 30, 30, none, 1, 0));
    g->Add(Entry(10, 10, 50, 90, none, 0, 1));
    g->CalcWidth();
    g->SetHorizontal(0, c.width);
    g->CalcHeight();
    g->SetVertical(0, c.height);
    char line[200];
    std::snprintf(line, sizeof line, " calc %g-%g x %g-%g client %gx%g bars %d%d", g->calcMinWidth, g->calcMaxWidth, g->calcMinHeight,
        g->calcMaxHeight, g->clientWidth, g->clientHeight, int(g->needsHorizontalScrollbar), int(g->needsVerticalScrollbar));
    EXPECT_EQ(Describe(g, {g->entries->Items()->Data()[0], g->entries->Items()->Data()[1]}) + line, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Views, GUIScrollGroupTest,
    testing::Values(
        ScrollCase{"Roomy", 200, 300, 0, 0,
            "group 42-82 x 82-122; 1,1 198x30; 1,31 10x268; calc 42-82 x 82-122 client 200x300 bars 00"},
        ScrollCase{"Narrow", 20, 300, 0, 0,
            "group 42-82 x 82-122; 1,1 40x30; 1,31 10x262; calc 42-82 x 82-122 client 42x294 bars 10"},
        ScrollCase{"Short", 200, 40, 0, 0,
            "group 42-82 x 32-122; 1,1 193x30; 1,31 10x50; calc 42-82 x 82-122 client 195x82 bars 00"},
        ScrollCase{"Small", 20, 40, 0, 0,
            "group 42-82 x 32-128; 1,1 40x30; 1,31 10x50; calc 42-82 x 82-122 client 42x82 bars 10"},
        ScrollCase{"SizedByOptions", 60, 40, 50, 70,
            "group 42-82 x 32-122; 1,1 53x30; 1,31 10x50; calc 42-82 x 82-122 client 55x82 bars 00"}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

// The group's own text dump as a script's ToString() reaches it: declared by
// the group class, its line, margin figure and braces around each child's
// line indented by four, a nested group printed through its own override
// (entries made without a style hold the unnamed empty style).
TEST(GUILayoutGroupText, ToStringFoundByNameOnTheGroupPrintsItsChildrenIndented)
{
    GetTestMonoManager();
    ScriptClass* groupClass = ScriptClassSlot<TE::GUILayoutGroup>::klass;
    const ScriptMethod* m = ScriptClassFindMethodByTypes(groupClass, "ToString", nullptr, 0, kScriptBindingInstance | kScriptBindingPublic);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->klass, groupClass);
    EXPECT_NE(m->flags & kScriptMethodVirtual, 0u);

    TE::GUILayoutGroup* outer = Group(true, nullptr, 0);
    outer->rect = {0, 0, 100, 50};
    outer->minWidth = outer->maxWidth = 100;
    outer->minHeight = outer->maxHeight = 50;
    outer->stretchWidth = 1;
    outer->stretchHeight = 0;
    TE::GUILayoutEntry* leaf = Entry(10, 10, 20, 20, nullptr, 0, 1);
    leaf->rect = {2, 3, 10, 20};
    TE::GUILayoutGroup* inner = Group(false, nullptr, 0);
    inner->rect = {0, 25, 40, 5};
    inner->minWidth = inner->maxWidth = 40;
    inner->minHeight = inner->maxHeight = 5;
    inner->stretchWidth = inner->stretchHeight = 0;
    outer->Add(leaf);
    outer->Add(inner);

    ScriptObject* exception = nullptr;
    ScriptObject* text = ScriptRuntimeInvoke(m, outer, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(ScriptStringToUtf8(static_cast<ScriptString*>(text)).c_str()),
        "TevloEngine.GUILayoutGroup- (x:0-100, y:0-50)   -   W: 100-100+, H: 50-50 Margins: 0 {\n"
        "    TevloEngine.GUILayoutEntry- (x:2-12, y:3-23)   -   W: 10-10, H: 20-20+\n"
        "    TevloEngine.GUILayoutGroup- (x:0-40, y:25-30)   -   W: 40-40, H: 5-5 Margins: 0 {\n"
        "    }\n"
        "}");
    EXPECT_EQ(TE::GUILayoutEntry::indent, 0);
}
