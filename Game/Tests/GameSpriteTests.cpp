#include <gtest/gtest.h>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"
#include "Tools/DataBuilder/Game/GameSprites.h"
#include "Tools/DataBuilder/ResourceFolderBuilder.h"

namespace
{
struct GameSprites : testing::Test
{
    DataFolderBuilder builder;
    GameData::GameBuild game{builder};

    void SetUp() override
    {
        game.resources = AddResourceManager(builder);
        ASSERT_NE(game.resources, nullptr);
        GameData::AddGameSprites(game);
        for (const std::string& problem : game.Problems())
            ADD_FAILURE() << problem;
    }

    // The dark blobs (4-connected) inside the sprite's picture, its outline
    // left out: the pips of a die face.
    int DarkBlobs(const std::string& name)
    {
        Sprite* sprite = game.FindSprite(name);
        Texture2D* texture = sprite != nullptr ? sprite->GetTexture() : nullptr;
        if (texture == nullptr)
            return -1;
        const Rectf& rect = sprite->GetRect();
        const int x0 = int(rect.x) + 1, y0 = int(rect.y) + 1, w = int(rect.width) - 2, h = int(rect.height) - 2;
        const uint8_t* pixels = texture->GetRawImageData();
        const int stride = texture->GetDataWidth();
        auto dark = [&](int x, int y) {
            const uint8_t* p = pixels + (size_t(y0 + y) * size_t(stride) + size_t(x0 + x)) * 4;
            return p[3] > 128 && (int(p[0]) + int(p[1]) + int(p[2])) < 3 * 128;
        };
        std::vector<bool> seen(size_t(w * h), false);
        int blobs = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                if (seen[size_t(y * w + x)] || !dark(x, y))
                    continue;
                ++blobs;
                std::vector<std::pair<int, int>> stack = {{x, y}};
                seen[size_t(y * w + x)] = true;
                while (!stack.empty())
                {
                    const auto [cx, cy] = stack.back();
                    stack.pop_back();
                    const int next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                    for (const auto& n : next)
                        if (n[0] >= 0 && n[1] >= 0 && n[0] < w && n[1] < h && !seen[size_t(n[1] * w + n[0])] && dark(n[0], n[1]))
                        {
                            seen[size_t(n[1] * w + n[0])] = true;
                            stack.push_back({n[0], n[1]});
                        }
                }
            }
        return blobs;
    }

    // The share of the pixels of two sprites of one size that look alike
    // (each channel within 24); -1 when either is missing or the sizes differ.
    double Alike(const std::string& a, const std::string& b)
    {
        Sprite* first = game.FindSprite(a);
        Sprite* second = game.FindSprite(b);
        if (first == nullptr || second == nullptr || first->GetTexture().IsNull() || second->GetTexture().IsNull() ||
            first->GetRect().width != second->GetRect().width || first->GetRect().height != second->GetRect().height)
            return -1;
        const int w = int(first->GetRect().width), h = int(first->GetRect().height);
        auto at = [](Sprite* sprite, int x, int y) {
            const uint8_t* pixels = sprite->GetTexture()->GetRawImageData();
            const int stride = sprite->GetTexture()->GetDataWidth();
            return pixels + (size_t(int(sprite->GetRect().y) + y) * size_t(stride) + size_t(int(sprite->GetRect().x) + x)) * 4;
        };
        int same = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint8_t* p = at(first, x, y);
                const uint8_t* q = at(second, x, y);
                bool alike = true;
                for (int c = 0; c < 4; ++c)
                    alike = alike && std::abs(int(p[c]) - int(q[c])) <= 24;
                same += alike ? 1 : 0;
            }
        return double(same) / double(w * h);
    }
};
} // namespace

// The plates of the buttons whose words are texts (the map's buttons, the
// Items button reading Close while the bag is open; the re-roll with its
// price; the gambling table's two) show no word of their own under them:
// inside the outline every pixel is the fill.
TEST_F(GameSprites, PlatesOfWordedButtonsArePlain)
{
    for (const char* name : {"spellsBTN", "itemsBTN", "menuBTN", "quitBTN", "reRollBTN", "tableRollBTN", "tableQuitBTN"})
    {
        Sprite* sprite = game.FindSprite(name);
        ASSERT_TRUE(sprite != nullptr && !sprite->GetTexture().IsNull()) << name;
        const Rectf& rect = sprite->GetRect();
        const uint8_t* pixels = sprite->GetTexture()->GetRawImageData();
        const int stride = sprite->GetTexture()->GetDataWidth();
        auto at = [&](int x, int y) { return pixels + (size_t(int(rect.y) + y) * size_t(stride) + size_t(int(rect.x) + x)) * 4; };
        const uint8_t* fill = at(int(rect.width) / 2, 3);
        int other = 0;
        for (int y = 3; y < int(rect.height) - 3; ++y)
            for (int x = 3; x < int(rect.width) - 3; ++x)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(at(x, y)[c]) - int(fill[c])) > 24)
                    {
                        ++other;
                        break;
                    }
        EXPECT_EQ(other, 0) << name;
    }
}

// A revealed boss node shows its monster's boss icon: that icon keeps the
// boss marker's look (the red disc, ring and crown), so the boss is still
// told from the others once the map has shown it; the monster's ordinary
// icon looks less like the marker.
TEST_F(GameSprites, ARevealedBossKeepsTheBossMarkersLook)
{
    for (const char* type : GameData::kEnemyTypes)
    {
        const double boss = Alike(std::string("icon") + type + "Boss", "bossIcon");
        EXPECT_GE(boss, 0.9) << type;
        EXPECT_LT(Alike(std::string("icon") + type, "bossIcon"), boss - 0.1) << type;
        EXPECT_LT(Alike(std::string("icon") + type + "Elite", "bossIcon"), boss - 0.1) << type;
    }
}

// A node shows its kind: the treasure, the mystery room, the shop, the boss
// and a battle each look unlike the others; and each of the HUD's ten
// numbers has an icon unlike the other nine.
TEST_F(GameSprites, NodeKindsAndHudNumbersEachHaveTheirOwnPicture)
{
    const std::vector<std::vector<std::string>> sets = {{"treasureIcon", "eventIcon", "spellIcon", "bossIcon", "iconSkeleton"},
        {"hudHealth", "hudDamage", "hudDefense", "hudEnemyHealth", "hudEnemyDamage", "hudEnemyDefense", "hudMana", "hudGems", "hudStage",
            "hudTime"}};
    for (const auto& set : sets)
        for (size_t i = 0; i < set.size(); ++i)
            for (size_t j = i + 1; j < set.size(); ++j)
            {
                const double alike = Alike(set[i], set[j]);
                EXPECT_GE(alike, 0.0) << set[i] << " " << set[j];
                EXPECT_LT(alike, 0.9) << set[i] << " " << set[j];
            }
}

// The tutorial's pointer stands 0.2 below the middle of what it points at,
// so its tip is its top: the opaque rows narrow towards the top, and the
// widest row lies in the upper half (the base of the tip).
TEST_F(GameSprites, TheTutorialPointerPointsUpAtWhatItStandsUnder)
{
    Sprite* sprite = game.FindSprite("tutorialMarker");
    ASSERT_TRUE(sprite != nullptr && !sprite->GetTexture().IsNull());
    const Rectf& rect = sprite->GetRect();
    const uint8_t* pixels = sprite->GetTexture()->GetRawImageData();
    const int stride = sprite->GetTexture()->GetDataWidth();
    const int w = int(rect.width), h = int(rect.height);
    auto opaque = [&](int y) {
        int n = 0;
        for (int x = 0; x < w; ++x)
            n += pixels[(size_t(int(rect.y) + y) * size_t(stride) + size_t(int(rect.x) + x)) * 4 + 3] > 128 ? 1 : 0;
        return n;
    };
    int widest = 0;
    for (int y = 0; y < h; ++y)
        widest = opaque(y) > opaque(widest) ? y : widest;
    EXPECT_GE(widest, h / 2) << "rows count from the bottom";
    EXPECT_LT(opaque(h - 2), opaque(widest) / 3) << "the top is the tip";
    EXPECT_GT(opaque(1), 0) << "the shaft reaches the bottom";
    EXPECT_LT(opaque(1), opaque(widest));
}

// Every die face, plain, grey and of the dialog dice, shows its number as
// separate pips.
TEST_F(GameSprites, DieFacesShowTheirNumberInPips)
{
    for (const char* set : {"dieFace", "dieFaceGrey", "dialogDie"})
        for (int face = 1; face <= 6; ++face)
            EXPECT_EQ(DarkBlobs(set + std::to_string(face)), face) << set << face;
}

// The scripts load pictures by exact path (a space and an apostrophe
// included): each of them is in the resources folder under that path, and
// the sprites the scenes and prefabs use by name are all there.
TEST_F(GameSprites, LoadedPicturesAreListedUnderTheirPaths)
{
    const auto paths = GameData::ResourceSpritePaths();
    // The items' 49 and the spell book panel's face icons (ten spells and
    // none).
    EXPECT_EQ(paths.size(), 60u);
    std::set<std::string> listed;
    for (const auto& [path, name] : paths)
        listed.insert(path);
    for (const char* path : {"Sprites/attacker", "Sprites/nullHood", "Sprites/deflecterStaff", "Sprites/hiddenItemBG", "Sprites/bookHidden",
             "Sprites/spellbooks/Mage's", "Sprites/spellbooks/Lightning Knight", "Sprites/spellbooks/Slar", "Sprites/spells/rollUp",
             "Sprites/spells/none"})
        EXPECT_EQ(listed.count(path), 1u) << path;
    EXPECT_EQ(listed.count("Sprites/attackerHood"), 0u);
    const auto& container = game.resources->GetContainer();
    for (const auto& [path, name] : paths)
    {
        std::string lower = path;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const auto range = container.equal_range(lower);
        ASSERT_NE(range.first, range.second) << lower;
        Object* picture = range.first->second;
        EXPECT_TRUE(picture != nullptr && picture->IsDerivedFromClassID(Sprite::kClassID)) << lower;
    }
    // A name outside the catalogue is a fault of the build, not a null
    // picture drawn silently.
    EXPECT_EQ(game.FindSprite("noSuchPicture"), nullptr);
    EXPECT_FALSE(game.Problems().empty());
}
