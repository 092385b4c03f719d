// Graphics, the canvas update registry and the graphic registry, through
// real game objects, canvases and canvas renderers.
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "Libraries/UI/CanvasUpdateRegistry.h"
#include "Libraries/UI/Graphic.h"
#include "Libraries/UI/GraphicRegistry.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/UIAssembly.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "Tools/TestMain/LogCapture.h"

namespace TevloEngine::UI
{
// Runs graphics through real canvas updates and checks the vertices, registry contents and rebuild
// order they leave behind. Small script classes take part: graphics that fill a quad, modifiers
// that shift its vertices, and probes that act from inside a rebuild. Modifiers and probes add a
// line to one static call list, which the fixture empties before each test, so the order and
// number of calls can be checked. Other tests need no scene: they compare the sliced quad writers
// and the colour conversion with reference results, and check the fields and attributes registered
// for the library's classes.
std::vector<std::string>& Record()
{
    static std::vector<std::string> calls;
    return calls;
}

// A plain graphic: the base class's quad.
struct PlainGraphic : Graphic
{
};

// A graphic that resizes its own rect inside its fill before the base quad
// is made: the quad must span the new rect.
struct ResizingGraphic : Graphic
{
    // The size is set before the base call because the base makes its quad from the rect as it
    // then stands: 40 by 20 puts the corners 20 to either side and 10 up and down, whatever size
    // the object had.
    void OnFillVBO(UIVertexList* vbo)
    {
        get_rectTransform()->set_sizeDelta({40.0f, 20.0f});
        Graphic::OnFillVBO(vbo);
    }
};

// A vertex modifier that records its turn and moves every vertex by its
// offset.
struct Nudge : EventSystems::UIBehaviour
{
    float offset;
    void ModifyVertices(UIVertexList* verts)
    {
        // The count is taken before the move and the offset is cut to a whole number, so an offset
        // of 10 on a plain quad gives "nudge 10 of 4". Positions change in place, so the offsets
        // of several modifiers add up.
        Record().push_back("nudge " + std::to_string(int(offset)) + " of " + std::to_string(verts->_size));
        for (int32_t i = 0; i < verts->_size; ++i)
            verts->Items()->Data()[i].position.x += offset;
    }
};

// An element of the update registry that records its stages and can act
// from inside them.
struct Probe : ScriptObject
{
    ScriptString* name;
    Transform* place;
    int32_t action; // 1: mark itself for a graphic rebuild in PreRender; 2: register `other` in Layout; 3: throw in Layout;
                    // 4: run the update again from PreRender
    Probe* other;

    void Rebuild(CanvasUpdate update)
    {
        // Recorded before any action, so a stage that then throws still shows in the list, as
        // "thrower 1" does. The number is the stage's enum value: Layout is 1 and PreRender is 3.
        Record().push_back(std::string(ScriptStringToUtf8(name).c_str()) + " " + std::to_string(int(update)));
        // Probe does not derive from ICanvasElement in C++. Its script class gets the interface at
        // registration, so the pointer is only reinterpreted, here and in the tests.
        if (action == 1 && update == CanvasUpdate::PreRender)
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(reinterpret_cast<ICanvasElement*>(this));
        if (action == 2 && update == CanvasUpdate::Layout)
            CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(reinterpret_cast<ICanvasElement*>(other));
        if (action == 3 && update == CanvasUpdate::Layout)
            ScriptRaiseCorlib("System", "InvalidOperationException", "probe failed");
        if (action == 4 && update == CanvasUpdate::PreRender)
            CanvasUpdateRegistry::get_instance()->PerformUpdate();
    }
    Transform* get_transform() { return place; }
    bool IsDestroyed() { return false; }
};
} // namespace TevloEngine::UI

// The class slots of Graphic, UIBehaviour and the two interfaces are read while building, so the
// UI library's own classes must be registered before this runs.
void RegisterGraphicTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::UI;
    ScriptClassBuilder<PlainGraphic>(image, "UITests", "PlainGraphic", ScriptClassSlot<Graphic>::klass);
    // OnFillVBO is registered as virtual so that a fill going through the script class reaches
    // this version. PlainGraphic registers no method and keeps the base fill.
    ScriptClassBuilder<ResizingGraphic>(image, "UITests", "ResizingGraphic", ScriptClassSlot<Graphic>::klass)
        .Method<&ResizingGraphic::OnFillVBO>("OnFillVBO", kScriptMethodFamily | kScriptMethodVirtual);
    ScriptClassBuilder<Nudge>(image, "UITests", "Nudge", ScriptClassSlot<TevloEngine::EventSystems::UIBehaviour>::klass)
        .Interface(ScriptClassSlot<IVertexModifier>::klass)
        .Field("offset", &Nudge::offset)
        .Method<&Nudge::ModifyVertices>("ModifyVertices");
    ScriptClassBuilder<Probe>(image, "UITests", "Probe", ScriptGetCorlib().objectClass)
        .Interface(ScriptClassSlot<ICanvasElement>::klass)
        .Field("name", &Probe::name)
        .Field("place", &Probe::place)
        .Field("action", &Probe::action)
        .Field("other", &Probe::other)
        .Method<&Probe::Rebuild>("Rebuild")
        .Method<&Probe::get_transform>("get_transform")
        .Method<&Probe::IsDestroyed>("IsDestroyed");
}

namespace
{
namespace TE = TevloEngine;
using TE::UI::CanvasUpdateRegistry;
using TE::UI::Graphic;
using TE::UI::GraphicRegistry;
using TE::UI::PlainGraphic;
using TE::UI::Record;

class GraphicTest : public UILibraryTest
{
protected:
    void SetUp() override
    {
        Record().clear();
        // The registry is asked for before any test runs an update, since Update() below only
        // sends the canvas event and never names the registry.
        CanvasUpdateRegistry::get_instance();
    }
    GameObject& MakeCanvas(const char* name, GameObject* parent = nullptr)
    {
        GameObject& go = MakeUI(name, parent);
        AddNative(go, "Canvas");
        return go;
    }
    // One canvas update, as the player runs it before the canvases draw.
    static void Update() { TE::Canvas::SendWillRenderCanvases(); }
    static ::UI::CanvasRenderer& Renderer(GameObject& go) { return *go.QueryComponentOfType<::UI::CanvasRenderer>(); }
    // Returns a copy, so a test can hold the vertices while later updates rewrite the renderer's
    // own. A count of zero gives an empty vector.
    static std::vector<::UI::UIVertex> Vertices(GameObject& go)
    {
        const ::UI::CanvasRenderer& r = Renderer(go);
        return std::vector<::UI::UIVertex>(r.GetVertices(), r.GetVertices() + r.GetVertexCount());
    }
    static TE::Canvas* ScriptCanvas(GameObject& go) { return Managed<TE::Canvas>(go.QueryComponentOfType<::UI::Canvas>()); }
    // A canvas without a set counts as not holding the graphic, so false does not tell a missing
    // set from one that lacks g. A test that needs the difference looks at the set itself.
    static bool Registered(GameObject& canvas, Graphic* g)
    {
        TE::UI::IndexedSet* set = GraphicRegistry::FindGraphicsForCanvas(ScriptCanvas(canvas));
        return set != nullptr && set->Contains(g);
    }
};
} // namespace

TEST_F(GraphicTest, AGraphicAddsItsRequiredComponentsAndFillsAQuadOverItsRect)
{
    GameObject& canvas = MakeCanvas("canvas");
    GameObject& go = MakeUI("graphic", &canvas);
    Size(go, 100, 50);
    PlainGraphic* g = Add<PlainGraphic>(go);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(go.QueryComponentOfType<::UI::CanvasRenderer>(), nullptr); // added with the graphic
    g->set_color({1.0f, 0.5f, 0.0f, 1.0f});
    Update();
    const std::vector<::UI::UIVertex> v = Vertices(go);
    ASSERT_EQ(v.size(), 4u);
    // Position and uv of each corner, in the order bottom left, top left, top right, bottom right.
    // The 100 by 50 rect is centred on its pivot, hence -50 to 50 and -25 to 25.
    const float expected[4][4] = {{-50, -25, 0, 0}, {-50, 25, 0, 1}, {50, 25, 1, 1}, {50, -25, 1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[size_t(i)].position.x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[size_t(i)].position.y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[size_t(i)].uv0.x, expected[i][2]);
        EXPECT_FLOAT_EQ(v[size_t(i)].uv0.y, expected[i][3]);
        EXPECT_EQ(v[size_t(i)].color.r, 255);
        // Channels are cut, not rounded: 0.5 * 255 = 127.5 becomes 127.
        EXPECT_EQ(v[size_t(i)].color.g, 127);
        EXPECT_EQ(v[size_t(i)].color.b, 0);
        EXPECT_EQ(v[size_t(i)].normal.z, -1.0f); // from the template vertex
    }
    // The white texture went to the renderer (no data folder here, so the
    // default material's shader is missing and logged).
    EXPECT_EQ(Graphic::s_WhiteTexture, TE::Texture2D::get_whiteTexture());
    EXPECT_EQ(Renderer(go).GetTextureID(), Graphic::s_WhiteTexture != nullptr ? Graphic::s_WhiteTexture->GetInstanceID() : 0);

    // A zero rect gives four vertices on one point, a negative one none.
    Size(go, 0, 0);
    Update();
    ASSERT_EQ(Vertices(go).size(), 4u);
    for (const ::UI::UIVertex& p : Vertices(go))
        EXPECT_EQ(p.position, Vector3f(0, 0, 0));
    Size(go, -10, 20);
    Update();
    EXPECT_EQ(Vertices(go).size(), 0u);

    // A fill that resizes the rect first draws over the new rect, not the
    // one read before the fill.
    GameObject& resizing = MakeUI("resizing", &canvas);
    Size(resizing, 100, 50);
    Add<TE::UI::ResizingGraphic>(resizing);
    Update();
    ASSERT_EQ(Vertices(resizing).size(), 4u);
    EXPECT_FLOAT_EQ(Vertices(resizing)[0].position.x, -20.0f);
    EXPECT_FLOAT_EQ(Vertices(resizing)[2].position.y, 10.0f);

    // A huge cell placed far out (as an overflowing layout leaves it): its
    // corners pass the float range, and the graphic draws nothing rather
    // than vertices that are not finite.
    ::UI::RectTransform& r = *::UI::AsRectTransform(go.QueryTransform());
    // Both anchors lie on one point, so the size delta is the whole size. With the pivot in the
    // middle, the bottom edge falls at -2.57439e38 - 0.85813e38 = -3.43252e38, past the largest
    // finite float of about 3.40282e38, although the size and the position are each finite.
    r.SetAnchorMin(Vector2f(0, 1));
    r.SetAnchorMax(Vector2f(0, 1));
    r.SetSizeDelta(Vector2f(10.0f, 1.71626e38f));
    r.SetAnchoredPosition(Vector2f(0.0f, -2.57439e38f));
    g->SetVerticesDirty();
    Update();
    EXPECT_EQ(Vertices(go).size(), 0u);
}

TEST_F(GraphicTest, OnlyARealChangeMarksAndModifiersRunInComponentOrder)
{
    GameObject& canvas = MakeCanvas("canvas");
    GameObject& go = MakeUI("graphic", &canvas);
    Size(go, 10, 10);
    PlainGraphic* g = Add<PlainGraphic>(go);
    // The offsets are read when the fill runs, so it is enough to set them after Add and before
    // Update. Both modifiers see the same four vertices, and the left edge of the 10 wide rect
    // ends at -5 + 1 + 100 = 96.
    Add<TE::UI::Nudge>(go)->offset = 1;
    Add<TE::UI::Nudge>(go)->offset = 100;
    Update();
    EXPECT_EQ(Record(), (std::vector<std::string>{"nudge 1 of 4", "nudge 100 of 4"}));
    EXPECT_FLOAT_EQ(Vertices(go)[0].position.x, -5.0f + 101.0f);
    EXPECT_FALSE(g->m_VertsDirty);

    Record().clear();
    g->set_color({1, 1, 1, 1}); // unchanged
    EXPECT_FALSE(g->m_VertsDirty);
    g->set_color({1, 1, 1, 0.5f}); // alpha only
    EXPECT_TRUE(g->m_VertsDirty);
    Update();
    EXPECT_EQ(Record().size(), 2u);
    EXPECT_EQ(Vertices(go)[0].color.a, 127);

    // A disabled graphic marks nothing; enabling it queues it once.
    g->set_enabled(false);
    EXPECT_EQ(Renderer(go).GetVertexCount(), 0); // cleared
    g->SetAllDirty();
    EXPECT_FALSE(g->m_VertsDirty);
    Record().clear();
    g->set_enabled(true);
    EXPECT_TRUE(g->m_VertsDirty);
    Update();
    // Two lines mean one fill, with each of the two modifiers run once. A graphic filled twice in
    // the update would leave four.
    EXPECT_EQ(Record().size(), 2u);
    EXPECT_EQ(Renderer(go).GetVertexCount(), 4);
}

// The modifiers are looked up again for every fill: one added, disabled or
// destroyed since the last fill is seen by the next.
TEST_F(GraphicTest, AModifierAddedOrRemovedBetweenTwoFillsIsSeen)
{
    GameObject& canvas = MakeCanvas("canvas");
    GameObject& go = MakeUI("graphic", &canvas);
    Size(go, 10, 10);
    PlainGraphic* g = Add<PlainGraphic>(go);
    // x is where the left edge of the 10 wide rect must end: -5 plus the offsets of the modifiers
    // that ran, so 10 and 100 together give 105.
    struct Step
    {
        const char* what;
        std::vector<std::string> calls;
        float x;
    };
    // Marks the vertices itself so that each step gets a fill, and clears the record so that only
    // this fill's calls are compared. An ASSERT inside a lambda leaves only the lambda, so a
    // failed step does not stop the steps after it.
    auto fill = [&](const Step& step) {
        SCOPED_TRACE(step.what);
        Record().clear();
        g->SetVerticesDirty();
        Update();
        EXPECT_EQ(Record(), step.calls);
        ASSERT_EQ(Vertices(go).size(), 4u);
        EXPECT_FLOAT_EQ(Vertices(go)[0].position.x, step.x);
    };
    fill({"none", {}, -5.0f});
    TE::UI::Nudge* first = Add<TE::UI::Nudge>(go);
    first->offset = 10;
    fill({"one added", {"nudge 10 of 4"}, 5.0f});
    TE::UI::Nudge* second = Add<TE::UI::Nudge>(go);
    second->offset = 100;
    fill({"a second after it", {"nudge 10 of 4", "nudge 100 of 4"}, 105.0f});
    first->set_enabled(false);
    fill({"the first disabled: still a component of the object", {"nudge 10 of 4", "nudge 100 of 4"}, 105.0f});
    // The script object is mapped to its native component, and that is what gets destroyed. The
    // pointer must not be used as a live modifier after this.
    DestroyObjectChecked(ScriptingObjectToObjectOrNull<::Component>(first), true);
    fill({"the first destroyed", {"nudge 100 of 4"}, 95.0f});
    DestroyObjectChecked(ScriptingObjectToObjectOrNull<::Component>(second), true);
    fill({"both gone", {}, -5.0f});
}

// Both forms of the sliced writer give every byte of the vertices built one
// by one from the template, and nothing past them.
TEST(SlicedQuadWriters, BothFormsWriteTheCellsVerticesAndNothingPast)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    using TE::UI::SlicedCells;
    // The first row is an ordinary border with its centre: 9 cells, 36 vertices. The second drops
    // the centre, leaving 8 cells and 32 vertices, and has xs out of order, which the writers must
    // keep as given. The third holds NaN, infinities and a negative zero, which must come through
    // bit for bit.
    const SlicedCells rows[] = {
        {{-100, -84, 84, 100}, {-50, -34, 34, 50}, {0, 0.25f, 0.75f, 1}, {0, 0.25f, 0.75f, 1}, {255, 255, 255, 255}, true},
        {{-1e30f, 3, -7, 1e-30f}, {5, 6, 7, 8}, {1, 0.5f, 0.25f, 0}, {0.125f, 2, -3, 4}, {10, 20, 30, 40}, false},
        {{nan, inf, -inf, 0}, {0, -0.0f, nan, 1}, {inf, 0, 0, nan}, {1, 1, 1, 1}, {0, 128, 255, 1}, true},
    };
    const TE::UIVertex savedTemplate = TE::UIVertex::simpleVert;
    TE::UIVertex changed = savedTemplate;
    changed.normal = {0.5f, 1.5f, 2.5f};
    changed.uv1 = {0.25f, 0.75f};
    changed.tangent = {3, 4, 5, 6};
    // The braced list holds copies, so assigning simpleVert in the loop does not alter the values
    // being walked. The changed template shows whether normal, uv1 and tangent are taken from
    // simpleVert at the time of the call and not from fixed values.
    for (const TE::UIVertex& stampSource : {savedTemplate, changed})
    {
        TE::UIVertex::simpleVert = stampSource;
        for (const SlicedCells& cells : rows)
        {
            SCOPED_TRACE(cells.xs[0]);
            std::vector<TE::UIVertex> want;
            // Columns run outside and rows inside, and cell (1, 1) is the centre. Cell (0, 0) of
            // the first row spans x from -100 to -84 and y from -50 to -34. The writers must give
            // cells and corners in this same order, since the bytes are compared as one block.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                {
                    if (i == 1 && j == 1 && !cells.centre)
                        continue;
                    const int corners[4][2] = {{i, j}, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}};
                    for (const auto& c : corners)
                    {
                        TE::UIVertex v = stampSource;
                        v.position = {cells.xs[c[0]], cells.ys[c[1]], 0.0f};
                        v.color = cells.color;
                        v.uv0 = {cells.us[c[0]], cells.vs[c[1]]};
                        want.push_back(v);
                    }
                }
            ASSERT_EQ(int(want.size()), cells.VertexCount());
            const size_t bytes = want.size() * sizeof(TE::UIVertex);
            auto check = [&](const char* form, auto write) {
                SCOPED_TRACE(form);
                // Output starts 4 bytes into the buffer, which leaves 60 filler bytes behind it.
                // It also puts the address off the 16-byte boundary that such storage usually
                // starts on, so a writer may not rely on aligned stores.
                std::vector<unsigned char> out(bytes + 64, 0xA5);
                // False means that the writer wrote nothing because the processor lacks the wider
                // stores, so there is nothing to compare.
                if (!write(reinterpret_cast<TE::UIVertex*>(out.data() + 4), cells))
                    return;
                // Bytes are compared and not floats, because NaN is unequal to itself and -0.0
                // equals 0.0.
                EXPECT_EQ(std::memcmp(out.data() + 4, want.data(), bytes), 0);
                // These are the first and last filler bytes on each side of the output. A last
                // store that runs even one byte too far changes the one at bytes + 4.
                for (size_t k : {size_t(0), size_t(3), bytes + 4, bytes + 63})
                    EXPECT_EQ(out[k], 0xA5) << "byte " << k;
            };
            // The narrow form has no result to report, so the lambda answers true for it and
            // check() can treat both forms alike.
            check("16-byte stores", [](TE::UIVertex* o, const SlicedCells& c) {
                TE::UI::WriteSlicedQuadsNarrow(o, c);
                return true;
            });
            check("32-byte stores, where the processor has them", &TE::UI::WriteSlicedQuadsWide);
        }
    }
    // simpleVert is static and outlives this test. Others depend on its usual content, such as the
    // quad test that expects a normal z of -1.
    TE::UIVertex::simpleVert = savedTemplate;
}

// The vertex writers' colour conversion answers as Color32.FromColor for
// every kind of channel value.
TEST(GraphicVertexColor, ConvertsAsColor32FromColor)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, -0.0f, 1.0f, 0.5f, 0.999999f, 1.000001f, 1e-8f, -1e-8f, 2.0f, -3.0f, nan, -nan, inf, -inf, 0.2f, 0.4f};
    for (float r : values)
        for (float a : {0.0f, 0.5f, 1.0f, nan})
        {
            SCOPED_TRACE(std::to_string(r) + " " + std::to_string(a));
            // One value feeds three channels in different ways: 2 gives 2, -1 and 1, while -3
            // gives -3, 4 and -1.5, so values beyond both ends of the range are covered. A NaN
            // reaches all three.
            const TE::Color c{r, 1.0f - r, r * 0.5f, a};
            const TE::Color32 want = TE::Color32::FromColor(c), got = TE::UI::VertexColor(c);
            // Widened to int so that a failure prints the channels as numbers, and all four are
            // compared at once.
            EXPECT_EQ(std::vector<int>({got.r, got.g, got.b, got.a}), std::vector<int>({want.r, want.g, want.b, want.a}));
        }
}

TEST_F(GraphicTest, TheRegistryFollowsTheGraphicBetweenCanvasesAndOutOfThem)
{
    GameObject& first = MakeCanvas("first");
    GameObject& second = MakeCanvas("second");
    GameObject& holder = MakeUI("no canvas");
    GameObject& go = MakeUI("graphic", &first);
    PlainGraphic* g = Add<PlainGraphic>(go);
    EXPECT_TRUE(Registered(first, g));
    // Taken while the second canvas has no set yet. After the move the count is one higher,
    // because the emptied first set stays beside the new one. Comparing with this start value
    // keeps sets from elsewhere out of the result.
    const int32_t canvases = GraphicRegistry::CanvasCount();

    // Only the native transform is moved and the test tells the graphic nothing, so the change of
    // parent itself has to bring the graphic from one set to the other.
    go.QueryTransform()->SetParent(second.QueryTransform());
    EXPECT_FALSE(Registered(first, g));
    EXPECT_TRUE(Registered(second, g));
    EXPECT_EQ(g->get_canvas(), ScriptCanvas(second));
    // The first canvas's set is empty and stays, handed out live: a list
    // taken now sees the graphic when it comes back.
    TE::UI::IndexedSet* firstSet = GraphicRegistry::FindGraphicsForCanvas(ScriptCanvas(first));
    ASSERT_NE(firstSet, nullptr);
    EXPECT_EQ(firstSet->get_Count(), 0);
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(ScriptCanvas(first)), firstSet);
    EXPECT_EQ(GraphicRegistry::CanvasCount(), canvases + 1);
    go.QueryTransform()->SetParent(first.QueryTransform());
    EXPECT_EQ(firstSet->get_Count(), 1);
    EXPECT_TRUE(Registered(first, g));
    go.QueryTransform()->SetParent(second.QueryTransform());

    // Out of every canvas: no canvas, and no canvas keeps the graphic.
    go.QueryTransform()->SetParent(holder.QueryTransform());
    EXPECT_EQ(g->m_Canvas, nullptr);
    EXPECT_FALSE(Registered(second, g));
    EXPECT_EQ(GraphicRegistry::FindGraphicsForCanvas(ScriptCanvas(second))->get_Count(), 0);

    // A canvas that dies with graphics in its set leaves the map too.
    GameObject& doomed = MakeCanvas("doomed");
    GameObject& child = MakeUI("child", &doomed);
    Add<PlainGraphic>(child);
    // Fetched while the canvas lives, because its game object cannot be asked once it is
    // destroyed. From then on the pointer serves only as a key for the lookup.
    TE::Canvas* dead = ScriptCanvas(doomed);
    EXPECT_NE(GraphicRegistry::FindGraphicsForCanvas(dead), nullptr);
    DestroyObjectChecked(&doomed, true);
    MakeCanvas("later");
    // Another graphic registers before the lookup, so the dead canvas's entry may stay until that
    // registration but no longer.
    Add<PlainGraphic>(MakeUI("other", &second));
    EXPECT_EQ(GraphicRegistry::FindGraphicsForCanvas(dead), nullptr);
}

TEST_F(GraphicTest, RaycastAsksEveryFilterUpToTheRoot)
{
    GameObject& canvas = MakeCanvas("canvas");
    GameObject& outer = MakeUI("outer", &canvas);
    GameObject& inner = MakeUI("inner", &outer);
    GameObject& go = MakeUI("graphic", &inner);
    PlainGraphic* g = Add<PlainGraphic>(go);
    // With no group on the way up, nothing refuses the ray, so the later answers come from the
    // groups alone.
    EXPECT_TRUE(g->Raycast({0, 0}, nullptr));
    auto* blocking = static_cast<::UI::CanvasGroup*>(AddNative(outer, "CanvasGroup"));
    blocking->SetBlocksRaycasts(false);
    EXPECT_FALSE(g->Raycast({0, 0}, nullptr));
    // A nearer group that ignores its parents stops the question at it.
    auto* nearer = static_cast<::UI::CanvasGroup*>(AddNative(inner, "CanvasGroup"));
    // A new group lets rays through until told otherwise, so with its parents cut off the answer
    // turns true although the outer group still refuses. Ignoring parents does not excuse the
    // group itself: its own refusal below counts.
    nearer->SetIgnoreParentGroups(true);
    EXPECT_TRUE(g->Raycast({0, 0}, nullptr));
    nearer->SetBlocksRaycasts(false);
    EXPECT_FALSE(g->Raycast({0, 0}, nullptr));
}

TEST_F(GraphicTest, UpdateRegistryRunsEachQueueThroughItsStages)
{
    using TE::UI::Probe;
    // Fields are filled straight after allocation, without a constructor call. The transform
    // passed in is the native one, and the probe stores its script object, which is what
    // get_transform must return.
    auto probe = [](const char* name, Transform* place, int32_t action = 0) {
        auto* p = static_cast<Probe*>(ScriptObjectNew(ScriptClassSlot<Probe>::klass));
        p->name = ScriptStringNew(name);
        p->place = reinterpret_cast<TE::Transform*>(ObjectToScriptingObject(place));
        p->action = action;
        return p;
    };
    auto element = [](Probe* p) { return reinterpret_cast<TE::UI::ICanvasElement*>(p); };
    GameObject& root = MakeUI("root");
    GameObject& mid = MakeUI("mid", &root);
    GameObject& leaf = MakeUI("leaf", &mid);
    Probe* deep = probe("deep", leaf.QueryTransform());
    Probe* top = probe("top", root.QueryTransform(), 2);
    Probe* late = probe("late", mid.QueryTransform());
    top->other = late;
    Probe* graphic = probe("graphic", root.QueryTransform(), 1);
    // Keep them alive across the update.
    std::vector<uint32_t> handles;
    for (Probe* p : {deep, top, late, graphic})
        handles.push_back(ScriptGCHandleNew(p, true));

    // The deepest probe is registered first, yet top, at the root, must run before it: the order
    // comes from depth in the hierarchy and not from registration.
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(element(deep));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(element(top));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(element(deep)); // once per stage all the same
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(element(graphic));
    LogCapture log;
    Update();
    // Parents first; `late`, added during Layout, runs the rest of Layout
    // and PostLayout; the graphic's own mark in PreRender is refused.
    EXPECT_EQ(Record(), (std::vector<std::string>{"top 0", "deep 0", "top 1", "deep 1", "late 1", "top 2", "deep 2", "late 2", "graphic 3",
                            "graphic 4"}));
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("for graphic rebuild while we are already inside a graphic rebuild loop"), std::string::npos);

    // A throwing element is logged and the others still run; a second
    // update from inside the first is refused.
    Record().clear();
    Probe* thrower = probe("thrower", root.QueryTransform(), 3);
    Probe* again = probe("again", root.QueryTransform(), 4);
    handles.push_back(ScriptGCHandleNew(thrower, true));
    handles.push_back(ScriptGCHandleNew(again, true));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(element(thrower));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(element(deep));
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(element(again));
    // A new capture, so the one message of the first update stays out of the count below.
    LogCapture second;
    Update();
    // The thrower loses only the stage it threw in and is back for stage 2. There is no line from
    // top, late or graphic, so the first update left both queues empty. The refused inner update
    // adds no lines either.
    EXPECT_EQ(Record(), (std::vector<std::string>{"thrower 0", "deep 0", "thrower 1", "deep 1", "thrower 2", "deep 2", "again 3", "again 4"}));
    // One message is the exception from the thrower, the other the refusal of the inner update.
    EXPECT_EQ(second.Messages().size(), 2u);
    EXPECT_NE(second.AllText().find("probe failed"), std::string::npos);
    EXPECT_NE(second.AllText().find("already being rebuilt"), std::string::npos);
    // Both flags must be down after an exception in a layout stage and a nested call in a graphic
    // stage. A flag left up would make the registry refuse marks, as it refused the graphic's own
    // mark above.
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingGraphics());
    for (uint32_t h : handles)
        ScriptGCHandleFree(h);
}

TEST(UILibraryClasses, FieldsAreRegisteredInSerializedOrder)
{
    // Each row lists the instance fields that a class declares itself, so an empty row means that
    // it adds none. Whole vectors are compared: a field renamed, moved, added or removed fails its
    // row, and a new field must be entered here at its own position.
    const struct
    {
        const char* nameSpace;
        const char* name;
        std::vector<std::string> fields;
    } rows[] = {
        {"TevloEngine.EventSystems", "UIBehaviour", {}},
        {"TevloEngine.UI", "Graphic",
            {"m_Material", "m_Color", "m_RectTransform", "m_CanvasRender", "m_Canvas", "m_VertsDirty", "m_MaterialDirty",
                "m_OnDirtyLayoutCallback", "m_OnDirtyVertsCallback", "m_OnDirtyMaterialCallback", "m_ColorTweenRunner",
                // Run-time only: whether the object has vertex modifiers.
                "m_ModifierSerial", "m_ModifiersKnown", "m_HasModifiers"}},
        {"TevloEngine.UI", "MaskableGraphic", {"m_Maskable", "m_MaskMaterial", "m_IncludeForMasking", "m_StencilValue", "m_ShouldRecalculate"}},
        {"TevloEngine.UI", "Image",
            {"m_Sprite", "m_OverrideSprite", "m_Type", "m_PreserveAspect", "m_FillCenter", "m_FillMethod", "m_FillAmount", "m_FillClockwise",
                "m_FillOrigin", "m_EventAlphaThreshold"}},
        {"TevloEngine.UI", "RawImage", {"m_Texture", "m_UVRect"}},
        {"TevloEngine.UI", "Text", {"m_FontData", "m_Text", "m_TextCache", "m_TextCacheForLayout", "m_DisableFontTextureChangedCallback"}},
        {"TevloEngine.UI", "FontData",
            {"m_Font", "m_FontSize", "m_FontStyle", "m_BestFit", "m_MinSize", "m_MaxSize", "m_Alignment", "m_RichText", "m_HorizontalOverflow",
                "m_VerticalOverflow", "m_LineSpacing"}},
        {"TevloEngine.UI", "Mask", {"m_ShowMaskGraphic", "m_RenderMaterial", "m_Graphic", "m_RectTransform"}},
        {"TevloEngine.UI", "BaseVertexEffect", {"m_Graphic"}},
        {"TevloEngine.UI", "Shadow", {"m_EffectColor", "m_EffectDistance", "m_UseGraphicAlpha"}},
        {"TevloEngine.UI", "Outline", {}},
        {"TevloEngine.UI", "CanvasScaler",
            {"m_UiScaleMode", "m_ReferencePixelsPerUnit", "m_ScaleFactor", "m_ReferenceResolution", "m_ScreenMatchMode", "m_MatchWidthOrHeight",
                "m_PhysicalUnit", "m_FallbackScreenDPI", "m_DefaultSpriteDPI", "m_DynamicPixelsPerUnit", "m_Canvas", "m_PrevScaleFactor",
                "m_PrevReferencePixelsPerUnit"}},
        {"TevloEngine.UI", "LayoutElement",
            {"m_IgnoreLayout", "m_MinWidth", "m_MinHeight", "m_PreferredWidth", "m_PreferredHeight", "m_FlexibleWidth", "m_FlexibleHeight"}},
        {"TevloEngine.UI", "LayoutGroup",
            {"m_Padding", "m_ChildAlignment", "m_Rect", "m_Tracker", "m_TotalMinSize", "m_TotalPreferredSize", "m_TotalFlexibleSize",
                "m_RectChildren"}},
        {"TevloEngine.UI", "HorizontalOrVerticalLayoutGroup", {"m_Spacing", "m_ChildForceExpandWidth", "m_ChildForceExpandHeight"}},
        {"TevloEngine.UI", "GridLayoutGroup",
            {"m_StartCorner", "m_StartAxis", "m_CellSize", "m_Spacing", "m_Constraint", "m_ConstraintCount"}},
        {"TevloEngine.UI", "ContentSizeFitter", {"m_HorizontalFit", "m_VerticalFit", "m_Rect", "m_Tracker"}},
        {"TevloEngine.UI", "AspectRatioFitter", {"m_AspectMode", "m_AspectRatio", "m_Rect", "m_Tracker"}},
        {"TevloEngine.UI.CoroutineTween", "ColorTween",
            {"m_Target", "m_StartColor", "m_TargetColor", "m_TweenMode", "m_Duration", "m_IgnoreTimeScale"}},
    };
    ScriptImage* image = ScriptImageFind(kUIAssembly);
    ASSERT_NE(image, nullptr);
    RtString error;
    EXPECT_TRUE(ScriptImageCheckLayouts(image, &error)) << error.c_str();
    for (const auto& row : rows)
    {
        ScriptClass* k = ScriptClassFromName(image, row.nameSpace, row.name);
        // This ends the test because k is read next, while a mismatch of fields below lets the
        // remaining rows report too.
        ASSERT_NE(k, nullptr) << row.name;
        std::vector<std::string> fields;
        // Static fields are passed over, so adding one to a class needs no change in the rows.
        for (const ScriptField* f : k->fields)
            if (!(f->flags & kScriptFieldStatic))
                fields.push_back(f->name.c_str());
        EXPECT_EQ(fields, row.fields) << row.name;
    }
}

TEST(UILibraryClasses, AttributeRecordsNameRequiredComponentsAndSingleInstances)
{
    ScriptClass* graphic = ScriptClassSlot<Graphic>::klass;
    auto* type = static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(graphic));
    ScriptArrayOf<ScriptTypeObject*>* required = TE::AttributeHelperEngine::GetRequiredComponents(type);
    ASSERT_NE(required, nullptr);
    std::vector<std::string> names;
    for (uintptr_t i = 0; i < ScriptArrayLength(required); ++i)
        names.push_back(ScriptTypeObjectGetClass(required->Data()[i])->name.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"CanvasRenderer", "RectTransform"}));
    // A subclass is still one graphic per object.
    auto* plain = static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(ScriptClassSlot<PlainGraphic>::klass));
    // The question is asked of the subclass and answered with the base that carries the mark. Two
    // different graphic types on one object therefore conflict as well, not only two of the same
    // type.
    EXPECT_EQ(ScriptTypeObjectGetClass(TE::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(plain)), graphic);
}
