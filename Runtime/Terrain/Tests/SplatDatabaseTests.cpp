/*
 * Drives a SplatDatabase through small terrains and checks the base map it paints, the alpha
 * textures it creates and the messages it logs. A fixture builds the terrain, its splat prototypes
 * and one shared splat texture, then hands the database to the test. Tests recalculate the base
 * map and read its pixels back, or ask for the weights, and compare them with values worked out by
 * hand. Log lines reach the running test through a file-level pointer that a hook fills, so tests
 * clear the list before the step whose messages they count.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The log hook is a plain function without a context argument, so this pointer leads it to the
// running test's list. It is null outside a test.
std::vector<std::string>* g_Messages = nullptr;

void RecordMessage(const char* text, int, const char*, int, int, int, int)
{
    if (g_Messages == nullptr)
        return;
    // Trailing newlines are dropped so that tests can compare whole messages with ==.
    std::string line(text);
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    g_Messages->push_back(line);
}

class SplatDatabaseTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        // The list is in place before the hook is installed, and TearDown undoes the two in
        // reverse, so the hook never runs with a pointer to a dead fixture.
        g_Messages = &m_Messages;
        SetFinalLogHook(RecordMessage);
    }
    void TearDown() override
    {
        SetFinalLogHook(nullptr);
        g_Messages = nullptr;
        TerrainTest::TearDown();
    }

    // A 4 × 4 texture whose texel (x, y) is (40x + 10, 50y + 5, 7, 200).
    Texture2D* MakeSplatTexture()
    {
        auto* texture = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTerrain, kCreateObjectDefault));
        Object::AssignRunTimeInstanceID(texture);
        texture->Reset();
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Objects.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        std::vector<ColorRGBAf> colors;
        // Red depends only on x and green only on y, so a base map pixel tells which texel it came
        // from. Texel (3, 2) is (130, 105, 7, 200). Rows follow each other with x running fastest.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                colors.push_back(ColorRGBAf((40 * x + 10) / 255.0f, (50 * y + 5) / 255.0f, 7 / 255.0f, 200 / 255.0f));
        texture->SetPixels(0, 0, 4, 4, 16, colors.data(), 0, 0);
        texture->Apply(false, false);
        return texture;
    }

    // A terrain 32 × 32 world units with `splats` copies of one splat.
    SplatDatabase& MakeSplatted(int splats, Vector2f tileSize, Vector2f tileOffset, int baseMapResolution)
    {
        TerrainData& data = MakeTerrain("splatted", 0, Vector3f(2, 10, 2), [](int, int) { return 0; });
        SplatDatabase& db = data.GetSplatDatabase();
        // All prototypes share this one texture. With no splats none is made.
        Texture2D* texture = splats > 0 ? MakeSplatTexture() : nullptr;
        for (int s = 0; s < splats; ++s)
        {
            SplatPrototype splat;
            splat.texture = PPtr<Texture2D>(texture);
            splat.tileSize = tileSize;
            splat.tileOffset = tileOffset;
            db.GetSplatPrototypes().push_back(splat);
        }
        // Prototypes and both resolutions are set before AfterLoad, and the alpha textures are
        // collected after it.
        db.SetAlphamapResolution(16);
        db.SetBaseMapResolution(baseMapResolution);
        db.AfterLoad(0);
        for (int i = 0; i < int(db.GetAlphaTextures().size()); ++i)
            if (Texture2D* alpha = db.GetAlphaTexture(i))
                m_Objects.push_back(alpha->GetInstanceID());
        return db;
    }

    // Returns the pixels row by row, pixel (x, y) at y * width + x. Without a base map the result
    // is empty, which a size check in the test catches.
    static std::vector<ColorRGBA32> BasePixels(SplatDatabase& db)
    {
        std::vector<ColorRGBA32> pixels;
        Texture2D* base = db.GetBaseMap();
        if (base == nullptr)
            return pixels;
        pixels.resize(size_t(base->GetDataWidth()) * base->GetDataHeight());
        EXPECT_TRUE(base->GetPixels32(0, pixels.data(), int64_t(pixels.size())));
        return pixels;
    }

    std::vector<std::string> m_Messages;
};
} // namespace

TEST_F(SplatDatabaseTest, WithoutSplatsTheBaseMapIsOpaqueWhite)
{
    SplatDatabase& db = MakeSplatted(0, Vector2f(15, 15), Vector2f(0, 0), 16);
    EXPECT_TRUE(db.GetAlphaTextures().empty());
    EXPECT_TRUE(db.IsBaseMapStale());
    // The return value tells whether work was done: the first call repaints and clears the stale
    // state, so the second returns false.
    EXPECT_TRUE(db.RecalculateBaseMapIfStale());
    EXPECT_FALSE(db.RecalculateBaseMapIfStale());
    const auto pixels = BasePixels(db);
    ASSERT_EQ(pixels.size(), 256u);
    for (const ColorRGBA32& p : pixels)
        ASSERT_TRUE(p.r == 255 && p.g == 255 && p.b == 255 && p.a == 255);
    EXPECT_NE(db.GetBaseMap()->GetInstanceID(), 0);
}

// One splat at full weight: its texels, once per tile, shifted by the tile
// offset, alpha 0. The expected texel comes from the pixel centre's place
// in the tile.
TEST_F(SplatDatabaseTest, OneSplatShowsItsTexelsPerTile)
{
    // The cases are one whole tile, two repeats along x, and two repeats along y with an offset.
    // The offset (8, 4) is a quarter of the 32 × 16 tile, one texel each way.
    const struct
    {
        Vector2f tile, offset;
    } cases[] = {
        {Vector2f(32, 32), Vector2f(0, 0)},
        {Vector2f(16, 32), Vector2f(0, 0)},
        {Vector2f(32, 16), Vector2f(8, 4)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tile.x << "x" << c.tile.y << " +" << c.offset.x << "," << c.offset.y);
        SplatDatabase& db = MakeSplatted(1, c.tile, c.offset, 16);
        ASSERT_EQ(db.GetAlphaTextures().size(), 1u);
        db.RecalculateBaseMap(false);
        EXPECT_FALSE(db.IsBaseMapStale());
        const auto pixels = BasePixels(db);
        ASSERT_EQ(pixels.size(), 256u);
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Pixel 0 of the third case has its centre at 1 unit: (1 + 8) / 32 = 0.28125,
                // times 4 is 1.125, so texel 1. Along y, pixel 6 gives (13 + 4) / 16 = 1.0625,
                // which wraps to texel 0. No centre in these cases falls on a texel border, so the
                // floor is unambiguous.
                const double u = ((x + 0.5) / 16 * 32 + c.offset.x) / c.tile.x;
                const double v = ((y + 0.5) / 16 * 32 + c.offset.y) / c.tile.y;
                const int tx = int(std::floor((u - std::floor(u)) * 4)), ty = int(std::floor((v - std::floor(v)) * 4));
                // Full weight is 255: each channel loses a little in (c × 255) >> 8.
                const ColorRGBA32& p = pixels[size_t(y) * 16 + x];
                // Adds at most 1 per pixel, so a bad map gives one failure with a count. Red 50
                // becomes 12750 >> 8 = 49 and blue 7 becomes 6.
                wrong += p.r != ((40 * tx + 10) * 255) >> 8 || p.g != ((50 * ty + 5) * 255) >> 8 || p.b != (7 * 255) >> 8 || p.a != 0;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Five splats need two alpha textures; the second starts empty, so splat 4
// has no weight anywhere.
TEST_F(SplatDatabaseTest, FiveSplatsGetTwoAlphaTextures)
{
    SplatDatabase& db = MakeSplatted(5, Vector2f(15, 15), Vector2f(0, 0), 16);
    ASSERT_EQ(db.GetAlphaTextures().size(), 2u);
    EXPECT_EQ(std::string(db.GetAlphaTexture(0)->GetName()), "SplatAlpha 1");
    EXPECT_EQ(std::string(db.GetAlphaTexture(1)->GetName()), "SplatAlpha 2");
    std::vector<uint8_t> weights;
    db.GetAlphamaps(weights);
    ASSERT_EQ(weights.size(), 5u * 16 * 16);
    // Weights are interleaved by texel: splat s of texel t is at t * 5 + s. Splat 0 starts with
    // the full weight.
    for (size_t t = 0; t < 256; ++t)
        ASSERT_TRUE(weights[t * 5] == 255 && weights[t * 5 + 1] == 0 && weights[t * 5 + 4] == 0) << t;
    EXPECT_TRUE(m_Messages.empty());
}

// Tile sizes that would divide by zero or carry a non-number draw as the
// default tile size; resolutions from the asset stay within 16..2048; a
// missing splat texture draws white with an error.
TEST_F(SplatDatabaseTest, BadInputFromTheAssetIsClamped)
{
    SplatDatabase& reference = MakeSplatted(1, Vector2f(15, 15), Vector2f(0, 0), 16);
    reference.RecalculateBaseMap(false);
    const auto expected = BasePixels(reference);
    for (float bad : {0.0f, -3.0f, NAN, INFINITY})
    {
        SplatDatabase& db = MakeSplatted(1, Vector2f(bad, bad), Vector2f(0, 0), 16);
        db.RecalculateBaseMap(false);
        const auto pixels = BasePixels(db);
        ASSERT_EQ(pixels.size(), expected.size()) << bad;
        // The size check above must come first, as memcmp reads both buffers over the full length.
        EXPECT_EQ(std::memcmp(pixels.data(), expected.data(), pixels.size() * sizeof(ColorRGBA32)), 0) << bad;
    }

    // No splats are needed here, since only the size of the texture made is checked.
    for (const auto& [given, used] : {std::pair{0, 16}, std::pair{-5, 16}, std::pair{9999, 2048}})
    {
        SplatDatabase& db = MakeSplatted(0, Vector2f(15, 15), Vector2f(0, 0), given);
        db.RecalculateBaseMap(false);
        EXPECT_EQ(db.GetBaseMap()->GetDataWidth(), used) << given;
    }

    SplatDatabase& missing = MakeSplatted(1, Vector2f(15, 15), Vector2f(0, 0), 16);
    // The texture is removed after setup and the messages are cleared, so the first one left comes
    // from the repaint.
    missing.GetSplatPrototypes()[0].texture = PPtr<Texture2D>();
    m_Messages.clear();
    missing.RecalculateBaseMap(false);
    const auto white = BasePixels(missing);
    // White at full weight ends as 254, unlike the 255 of a terrain without splats.
    EXPECT_EQ(white[0].r, (255 * 255) >> 8);
    EXPECT_EQ(white[0].a, 0);
    ASSERT_FALSE(m_Messages.empty());
    EXPECT_EQ(m_Messages[0], "Terrain splat 0 is null.");
}

// An alpha texture of another size than the setting: the first corrects the
// setting after a warning, a later one is an error and weighs nothing.
TEST_F(SplatDatabaseTest, AlphaTextureSizesAreChecked)
{
    SplatDatabase& db = MakeSplatted(5, Vector2f(15, 15), Vector2f(0, 0), 16);
    // Only the setting moves to 32; the textures stay at 16.
    db.SetAlphamapResolution(32);
    std::vector<uint8_t> weights;
    m_Messages.clear();
    db.GetAlphamaps(weights);
    EXPECT_EQ(db.GetAlphamapResolution(), 16);
    // One message only: once the setting is back at 16, the second texture matches it.
    ASSERT_EQ(m_Messages.size(), 1u);
    EXPECT_EQ(m_Messages[0], "splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: please resave the terrain asset.");

    db.GetAlphaTexture(1)->Resize(8, 8);
    m_Messages.clear();
    db.GetAlphamaps(weights);
    ASSERT_EQ(m_Messages.size(), 2u);
    EXPECT_EQ(m_Messages[0], "splatdatabase alphamap 1 texture size doesn't match to other alphamap textures.");
    EXPECT_EQ(m_Messages[1], "splatdatabase alphamap 1 is invalid");
    // Splat 0 lies in the first alpha texture, so its weight survives the rejection of the second.
    EXPECT_EQ(weights[0], 255);
}
