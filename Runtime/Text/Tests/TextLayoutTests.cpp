// The text mesh generator: wrapping, tabs, alignment and its rounding, the
// cursor, the character cap, markup in the layout, and the cache with its
// collection after unused frames.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextLayout.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/Tests/TextTestFonts.h"
#include "Tools/TestMain/LogCapture.h"

using namespace texttest;

namespace
{
const ColorRGBA32 kWhite(255, 255, 255, 255);

class TextLayoutTest : public ::testing::Test
{
protected:
    void TearDown() override { TextMeshGenerator::Flush(); }

    TextMeshGenerator* Get(const std::string& text, int alignment = 0, float wrap = 0.0f, bool pixelCorrect = false, Font* font = nullptr,
                           float tab = 4.0f)
    {
        return TextMeshGenerator::Get(U(text), font != nullptr ? font : m_Static, 0, alignment, wrap, tab, 1.0f, true, pixelCorrect,
                                      kWhite, 0, 0);
    }
    static std::vector<Vector3f> Vertices(const TextMeshGenerator& record)
    {
        std::vector<Vector3f> out(record.GetMesh()->GetVertexCount());
        record.GetMesh()->GetVertices(out.data());
        return out;
    }
    static std::vector<ColorRGBA32> Colors(const TextMeshGenerator& record)
    {
        std::vector<ColorRGBA32> out(record.GetMesh()->GetVertexCount());
        record.GetMesh()->GetColors32(out.data());
        return out;
    }
    static size_t IndexCount(const TextMeshGenerator& record, int subMesh)
    {
        std::vector<int32_t> indices;
        record.GetMesh()->GetTrianglesForSubMesh(indices, subMesh);
        return indices.size();
    }

    TextFonts m_Fonts;
    Font* m_Static = m_Fonts.MakeStatic();
};
}

TEST_F(TextLayoutTest, WrappingTabsAndAlignment)
{
    struct Case
    {
        const char* name;
        std::string text;
        int alignment;
        float wrap;
        bool pixelCorrect;
        int index;     // a character whose cursor and left edge are checked
        float cursorX, cursorY, left;
    };
    const Case cases[] = {
        // The second word moves to the second line at x 0.
        {"wrap at a space", "aaaaaa aaaaaa", 0, 100.0f, false, 7, 0.0f, kLine, 0.0f},
        // The first line is centred on its width without the space (60).
        {"centred wrapped line", "aaaaaa aaaaaa", 1, 100.0f, false, 0, -30.0f, 0.0f, -30.0f},
        // A word wider than the wrap width splits before the overflowing letter.
        {"split word", "aaaaaaaaaaaa", 0, 100.0f, false, 10, 0.0f, kLine, 0.0f},
        // A tab goes to the next multiple of 4 spaces (20) after the letter.
        {"tab stop", "a\tb", 0, 0.0f, false, 2, 20.0f, 0.0f, 20.0f},
        {"tab stop exactly at the wrap width fits", "a\t", 0, 20.0f, false, 2, 20.0f, 0.0f, 20.0f},
        // The letter after it does not, and wraps.
        {"letter after a tab at the wrap width", "a\tb", 0, 20.0f, false, 2, 0.0f, kLine, 0.0f},
        // A tab whose stop lies beyond the wrap width starts a new line.
        {"tab past the wrap width", "a\tb", 0, 15.0f, false, 2, 0.0f, kLine, 0.0f},
        {"newline", "ab\nc", 0, 0.0f, false, 3, 0.0f, kLine, 0.0f},
        // A centred line of width 50 spans -25..25.
        {"centre", "aaaaa", 1, 0.0f, false, 0, -25.0f, 0.0f, -25.0f},
        {"right", "aaaaa", 2, 0.0f, false, 4, -10.0f, 0.0f, -10.0f},
        // Width 51, pixel correct: the line starts at floor(-25.5 + 0.5).
        {"centre rounding", "W", 1, 0.0f, true, 0, -25.0f, 0.0f, -25.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextMeshGenerator* record = Get(c.text, c.alignment, c.wrap, c.pixelCorrect);
        ASSERT_NE(record, nullptr);
        const auto& cursor = record->GetCursorPositions();
        ASSERT_EQ(cursor.size(), c.text.size() + 1);
        EXPECT_FLOAT_EQ(cursor[size_t(c.index)].x, c.cursorX);
        EXPECT_FLOAT_EQ(cursor[size_t(c.index)].y, c.cursorY);
        const std::vector<Vector3f> vertices = Vertices(*record);
        EXPECT_FLOAT_EQ(vertices[size_t(c.index) * 4].x, c.left);
    }
    // The right end of the centred 50-wide line.
    EXPECT_FLOAT_EQ(Vertices(*Get("aaaaa", 1))[4 * 4 + 1].x, 25.0f);
    // Bounds of the pixel-correct 51-wide line start at -floor(25.5 + 0.5).
    EXPECT_FLOAT_EQ(Get("W", 1, 0.0f, true)->GetBounds().x, -26.0f);
    EXPECT_FLOAT_EQ(Get("W", 1, 0.0f, true)->GetBounds().width, 51.0f);
    // Two lines: the height of both.
    EXPECT_FLOAT_EQ(Get("aaaaaa aaaaaa", 0, 100.0f)->GetBounds().height, 2 * kLine);
}

TEST_F(TextLayoutTest, EmptyTextCursorClampAndTheCharacterCap)
{
    TextMeshGenerator* empty = Get("");
    EXPECT_EQ(empty->GetMesh()->GetVertexCount(), 4u);
    EXPECT_EQ(IndexCount(*empty, 0), 0u);
    EXPECT_FLOAT_EQ(empty->GetBounds().height, kLine);
    EXPECT_EQ(empty->GetCursorPositions().size(), 1u);

    TextMeshGenerator* ab = Get("ab");
    const Rectf rect(5.0f, 7.0f, 0.0f, 0.0f);
    EXPECT_EQ(ab->GetCursorPosition(rect, -1).x, 5.0f);
    EXPECT_EQ(ab->GetCursorPosition(rect, 1).x, 15.0f);
    EXPECT_EQ(ab->GetCursorPosition(rect, 99).x, 25.0f);
    EXPECT_EQ(ab->GetCursorPosition(rect, 99).y, 7.0f);
    EXPECT_EQ(IndexCount(*ab, 0), 12u);

    TextMeshGenerator* huge = Get(std::string(20000, 'a'));
    EXPECT_EQ(huge->GetMesh()->GetVertexCount(), uint32_t(4 * kMaxTextCharacters + 4));
    EXPECT_EQ(huge->GetCursorPositions().size(), size_t(kMaxTextCharacters + 1));
    EXPECT_EQ(huge->GetCursorPosition(rect, 20000).x, 5.0f + kLetter * kMaxTextCharacters);
}

TEST_F(TextLayoutTest, MarkupInTheLayout)
{
    LogCapture log;
    // Tags hide themselves: the letters follow each other; colours apply.
    TextMeshGenerator* colored = Get("<color=red>ab</color>c");
    const auto& cursor = colored->GetCursorPositions();
    EXPECT_FLOAT_EQ(cursor[11].x, 0.0f);
    EXPECT_FLOAT_EQ(cursor[21].x, 20.0f);
    const std::vector<ColorRGBA32> colors = Colors(*colored);
    EXPECT_EQ(colors[11 * 4].r, 255);
    EXPECT_EQ(colors[11 * 4].g, 0);
    EXPECT_EQ(colors[21 * 4].g, 255);
    EXPECT_EQ(IndexCount(*colored, 0), 18u);

    // Materials: one sub-mesh per index up to the largest; 8 and above,
    // and negative indices, use material 0 with a warning.
    TextMeshGenerator* materials = Get("<material=2>a</material>b");
    EXPECT_EQ(materials->GetMesh()->GetSubMeshCount(), 3);
    EXPECT_EQ(IndexCount(*materials, 2), 6u);
    EXPECT_EQ(IndexCount(*materials, 0), 6u);
    for (const char* text : {"<material=9>a</material>", "<material=-3>a</material>"})
    {
        log.Clear();
        TextMeshGenerator* record = Get(text);
        EXPECT_TRUE(log.Contains("Only 8 materials are allowed per TextMesh.")) << text;
        EXPECT_EQ(record->GetMesh()->GetSubMeshCount(), 1) << text;
        EXPECT_EQ(IndexCount(*record, 0), 6u) << text;
    }

    // A quad: ascent-high, as wide as its aspect says; the pen moves past it.
    TextMeshGenerator* quad = Get("<quad width=2 height=1>a");
    const std::vector<Vector3f> q = Vertices(*quad);
    const int last = 22;
    EXPECT_FLOAT_EQ(q[last * 4].x, 0.0f);
    EXPECT_FLOAT_EQ(q[last * 4 + 1].x, 20.0f);
    // The line grows to the quad's width (20), which moves it down by the
    // difference to the default line height (12).
    EXPECT_FLOAT_EQ(q[last * 4].y, 8.0f);
    EXPECT_FLOAT_EQ(q[last * 4 + 2].y, 18.0f);
    EXPECT_FLOAT_EQ(quad->GetCursorPositions()[23].x, 20.0f);
    // A quad without height, or with a height that is not a number, stays
    // degenerate.
    for (const char* text : {"<quad height=0>a", "<quad height=nan>a", "<quad width=inf>a"})
    {
        TextMeshGenerator* flat = Get(text);
        const std::vector<Vector3f> v = Vertices(*flat);
        const size_t a = flat->GetCursorPositions().size() - 2;
        EXPECT_FLOAT_EQ(flat->GetCursorPositions()[a].x, 0.0f) << text;
        for (const Vector3f& p : v)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << text;
    }
}

TEST_F(TextLayoutTest, KerningMovesThePen)
{
    m_Static->SetKerningValues({KerningEntry{uint16_t('a'), uint16_t('b'), 3.0f}});
    TextMeshGenerator* record = Get("abc");
    const std::vector<Vector3f> v = Vertices(*record);
    EXPECT_FLOAT_EQ(v[4].x, 13.0f);
    EXPECT_FLOAT_EQ(v[8].x, 23.0f);
}

TEST_F(TextLayoutTest, TheCacheReturnsRecordsAndCollectsUnusedOnes)
{
    auto* time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    GetManagerTable().SetManager(kTimeManagerSlot, time);
    TextMeshGenerator* first = Get("abc");
    EXPECT_EQ(Get("abc"), first);
    // Only the alpha differs: another record.
    TextMeshGenerator* other = TextMeshGenerator::Get(U("abc"), m_Static, 0, 0, 0.0f, 4.0f, 1.0f, true, false,
                                                      ColorRGBA32(255, 255, 255, 254), 0, 0);
    EXPECT_NE(other, first);
    // Anchor 9 matches any anchor.
    EXPECT_EQ(TextMeshGenerator::Get(U("abc"), m_Static, 9, 0, 0.0f, 4.0f, 1.0f, true, false, kWhite, 0, 0), first);
    // Alignment 3 takes the anchor's column.
    TextMeshGenerator* right = TextMeshGenerator::Get(U("abc"), m_Static, 5, 3, 0.0f, 4.0f, 1.0f, true, false, kWhite, 0, 0);
    EXPECT_EQ(right->GetAlignment(), 2);
    // Overrides on a static font are dropped with a warning when the record
    // is made, and the record is keyed without them.
    {
        LogCapture log;
        TextMeshGenerator* sized = TextMeshGenerator::Get(U("xyz"), m_Static, 0, 0, 0.0f, 4.0f, 1.0f, true, false, kWhite, 20, 1);
        EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
        EXPECT_EQ(Get("xyz"), sized);
    }
    TextMeshGenerator::Flush();
    const int start = time->GetFrameCount();
    Get("abc");
    ASSERT_EQ(TextMeshGenerator::GetCacheSize(), 1u);
    for (int frame = 1; frame <= 6; ++frame)
    {
        time->Update();
        ASSERT_EQ(time->GetFrameCount(), start + frame);
        TextMeshGenerator::GarbageCollect();
        EXPECT_EQ(TextMeshGenerator::GetCacheSize(), frame <= 5 ? 1u : 0u) << frame;
    }
    TextMeshGenerator::Flush();
    GetManagerTable().SetManager(kTimeManagerSlot, nullptr);
    Object::DestroyImmediate(time);
}

TEST_F(TextLayoutTest, LayoutStopsAtTheMaximumHeight)
{
    TextArray<TextVertex> vertices(4 * 8 + 4);
    TextLayoutSettings settings;
    settings.font = m_Static;
    settings.maxWidth = 30.0f;
    settings.maxHeight = 20.0f;
    const std::u16string text = U("aaaaaaaa");
    TextLayout layout(text.data(), int(text.size()), settings, vertices);
    EXPECT_TRUE(layout.Prepare());
    EXPECT_FALSE(layout.Layout());
    // The first line holds three letters; the fourth starts a line that
    // does not fit, so it and everything after it draw nothing.
    EXPECT_EQ(layout.GetIndices(0).size(), 18u);
    ASSERT_EQ(layout.GetLines().size(), 1u);
    EXPECT_EQ(layout.GetLines()[0].start, 0);
}

TEST_F(TextLayoutTest, AFlushAfterTheEnginesTeardownDestroyedTheMeshLeavesItAlone)
{
    // The engine destroys every object before its classes clean up, and the
    // font engine's cleanup flushes the cache: a record whose mesh is gone
    // must not destroy it again.
    TextMeshGenerator* record = Get("gone");
    ASSERT_NE(record->GetMesh(), nullptr);
    const int id = record->GetMesh()->GetInstanceID();
    Object::DestroyImmediate(record->GetMesh());
    ASSERT_EQ(Object::FindObjectByInstanceID(id), nullptr);
    // A new object may take the freed memory; it stays alive.
    Mesh* other = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const int otherID = other->GetInstanceID();
    TextMeshGenerator::Flush();
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u);
    EXPECT_EQ(Object::FindObjectByInstanceID(otherID), other);
    Object::DestroyImmediate(other);
}
