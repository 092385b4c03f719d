#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameBattleRoomBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"

// The data builder writes the item screens' prefabs with every serialized
// field of their classes, in the registered order, and nothing it writes
// for them is a problem of the build.
TEST(ItemsData, ThePrefabsOfTheItemScreensAreWrittenWhole)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    // The rest of the game's content has problems of its own to report.
    for (const std::string& problem : game.Problems())
    {
        EXPECT_EQ(std::string::npos, problem.find("fields written")) << problem;
        EXPECT_EQ(std::string::npos, problem.find("sprite")) << problem;
        EXPECT_EQ(std::string::npos, problem.find("script class")) << problem;
        EXPECT_EQ(std::string::npos, problem.find("different fields")) << problem;
    }
    const auto& written = game.WrittenFields();
    for (const char* name : {"inventorySlotBehavior", "selectionFollowerBehavior", "toolTipBehavior", "toolTipBTNbehavior",
             "spellToolTipBTNbehavior", "gambleItemHolderBehavior", "tapItemCalloutBehavior"})
        EXPECT_TRUE(written.count(name) == 1) << name;
    EXPECT_EQ(28u, written.at("toolTipBehavior").size());
    EXPECT_EQ("whatSlotAmI", written.at("inventorySlotBehavior").front());
}

namespace
{
GameObject* ChildNamed(GameObject* parent, const char* name)
{
    Transform* t = parent != nullptr ? parent->QueryComponentOfType<Transform>() : nullptr;
    for (int i = 0; t != nullptr && i < t->GetChildrenCount(); ++i)
        if (GameObject* child = t->GetChild(i).GetGameObjectPtr(); child != nullptr && std::string(child->GetName()) == name)
            return child;
    return nullptr;
}

std::vector<std::string> ScriptsOf(GameObject& go)
{
    std::vector<std::string> names;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (auto* script = dynamic_cast<MonoBehaviour*>(&go.GetComponentAtIndex(i)))
            names.push_back(script->GetScriptClassName());
    return names;
}

bool Carries(GameObject& go, const char* script)
{
    const std::vector<std::string> names = ScriptsOf(go);
    return std::find(names.begin(), names.end(), script) != names.end();
}
} // namespace

// The pieces of the item screens that their scripts reach for: the bag
// slot's three children (text, the holder whose picture the slot sets and
// the strip measures, the item's picture), each shop offer's buy plate as a
// button with a box for taps, and a label under the bag's sell button for
// the selected item's price, on the base screen and on the map.
TEST(ItemsData, TheBagSlotTheShopsBuyButtonsAndTheSellLabel)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    ASSERT_NE(game.resources, nullptr);
    auto range = game.resources->GetPathRange("inventoryslot");
    ASSERT_NE(range.first, range.second);
    auto* slot = dynamic_cast<GameObject*>(static_cast<Object*>(range.first->second));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(3, slot->QueryComponentOfType<Transform>()->GetChildrenCount());
    for (const char* child : {"slotText", "holder", "item"})
        EXPECT_NE(ChildNamed(slot, child), nullptr) << child;
    for (const char* child : {"holder", "item"})
        if (GameObject* go = ChildNamed(slot, child))
        {
            EXPECT_NE(go->QueryComponentOfType<SpriteRenderer>(), nullptr) << child << " draws the slot's picture";
        }
    EXPECT_TRUE(Carries(*slot, "inventorySlotBehavior"));
    EXPECT_TRUE(Carries(*slot, "selectionFollowerBehavior"));

    // The map's shop sells; the base screen's panel has nothing to buy
    // (no run's gems or level to sell for, and nothing rolls its offers),
    // so it shows where shops are and no offer or button that does nothing.
    {
        auto* shop = dynamic_cast<GameObject*>(game.Named("level2", "shopWindow"));
        ASSERT_NE(shop, nullptr);
        for (int i = 1; i <= 3; ++i)
        {
            const std::string offer = "shopItem" + std::to_string(i);
            GameObject* buy = ChildNamed(ChildNamed(shop, offer.c_str()), "buyBTN");
            ASSERT_NE(buy, nullptr) << offer;
            EXPECT_TRUE(Carries(*buy, "eventBTNbehavior")) << offer;
            EXPECT_NE(buy->QueryComponentOfType<BoxCollider2D>(), nullptr) << offer;
        }
        auto* panel = dynamic_cast<GameObject*>(game.Named("level0", "shopWindow"));
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(Carries(*panel, "shopBehavior"));
        EXPECT_NE(ChildNamed(panel, "shopNotice"), nullptr) << "the base screen's shop says where shops are";
        Transform* t = panel->QueryComponentOfType<Transform>();
        for (int i = 0; i < t->GetChildrenCount(); ++i)
        {
            GameObject* child = t->GetChild(i).GetGameObjectPtr();
            EXPECT_EQ(child->QueryComponentOfType<BoxCollider2D>(), nullptr) << child->GetName() << " waits for a tap that leads nowhere";
            EXPECT_FALSE(Carries(*child, "gambleItemHolderBehavior")) << child->GetName();
        }
    }
    for (const char* file : {"level0", "level2"})
    {
        auto* sell = dynamic_cast<GameObject*>(game.Named(file, "sellBTN"));
        ASSERT_NE(sell, nullptr) << file;
        GameObject* label = ChildNamed(sell, "label");
        ASSERT_NE(label, nullptr) << file << ": the sell button has no label";
        EXPECT_TRUE(Carries(*label, "Glyphwell")) << file;
    }
}

// The map's bag and gambling table are played through their base buttons:
// each of the four carries the base-button behaviour, as the base screen's
// do, or a tap on the table's roll button on the map does nothing.
TEST(ItemsData, TheMapsWindowButtonsTakeTaps)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    for (const std::string& problem : game.Problems())
        EXPECT_EQ(std::string::npos, problem.find("window button")) << problem;
    for (const char* name : {"equipBTN", "sellBTN", "chanceBTN", "acceptBTN"})
    {
        auto* button = dynamic_cast<GameObject*>(game.Named(GameData::kBattleRoomScene, name));
        ASSERT_NE(button, nullptr) << name;
        int scripts = 0;
        for (int i = 0; i < button->GetComponentCount(); ++i)
            if (auto* behaviour = dynamic_cast<MonoBehaviour*>(&button->GetComponentAtIndex(i)))
            {
                const MonoScript* script = behaviour->GetScript();
                scripts += script != nullptr && script->GetScriptClassName() == "baseBTNbehavior" ? 1 : 0;
            }
        EXPECT_EQ(scripts, 1) << name;
    }
}

namespace
{
// Every renderer below `go` with its object's name.
void Renderers(GameObject& go, std::vector<std::pair<std::string, Renderer*>>& out)
{
    if (auto* renderer = go.QueryComponentOfType<Renderer>())
        out.push_back({go.GetName(), renderer});
    Transform* t = go.QueryComponentOfType<Transform>();
    for (int i = 0; t != nullptr && i < t->GetChildrenCount(); ++i)
        if (GameObject* child = t->GetChild(i).GetGameObjectPtr())
            Renderers(*child, out);
}
} // namespace

// The texts of the item screens are read in front of their cards: the
// shop's offer names and prices over the offers and the shop's panel, the
// tooltip's lines over its panel and buttons.
TEST(ItemsData, TheItemScreensTextsAreDrawnInFrontOfTheirCards)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    std::vector<std::pair<std::string, GameObject*>> holders;
    auto* shop = dynamic_cast<GameObject*>(game.Named(GameData::kBattleRoomScene, "shopWindow"));
    ASSERT_NE(shop, nullptr);
    holders.push_back({"shop", shop});
    auto range = game.resources->GetPathRange("itemToolTip");
    ASSERT_NE(range.first, range.second);
    holders.push_back({"tooltip", dynamic_cast<GameObject*>(&*range.first->second)});
    for (const auto& [what, holder] : holders)
    {
        ASSERT_NE(holder, nullptr) << what;
        std::vector<std::pair<std::string, Renderer*>> renderers;
        Renderers(*holder, renderers);
        int cardTop = -1000, texts = 0, textBottom = 1000;
        for (const auto& [name, renderer] : renderers)
        {
            EXPECT_EQ(renderer->GetSortingLayerUniqueID(), GameData::SortingLayerID("ui")) << what << " " << name;
            if (dynamic_cast<SpriteRenderer*>(renderer) != nullptr)
                cardTop = std::max(cardTop, int(renderer->GetSortingOrder()));
            else if (dynamic_cast<MeshRenderer*>(renderer) != nullptr)
            {
                ++texts;
                textBottom = std::min(textBottom, int(renderer->GetSortingOrder()));
            }
        }
        EXPECT_GT(texts, 0) << what;
        EXPECT_GT(textBottom, cardTop) << what;
    }
}

// The player's marker on the gambling table stands at a chest (its x and
// y) and frames it: drawn in front of the table's panel and behind the six
// chests and their prize icons, and at its grown size (twice) wide and tall
// enough to show round the chest and the icon above it. Drawn over them, it
// hid the chest it stood at and the icon of the next one it moved to.
TEST(ItemsData, TheTablesPlayerMarkerFramesItsChestFromBehind)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    for (const char* scene : {GameData::kBattleRoomScene, "level0"})
    {
        auto* window = dynamic_cast<GameObject*>(game.Named(scene, "gambleWindow"));
        auto* player = dynamic_cast<GameObject*>(game.Named(scene, "gamblePlayerMarker"));
        ASSERT_NE(window, nullptr) << scene;
        ASSERT_NE(player, nullptr) << scene;
        const SpriteRenderer* halo = player->QueryComponentOfType<SpriteRenderer>();
        ASSERT_NE(halo, nullptr);
        EXPECT_GT(halo->GetSortingOrder(), window->QueryComponentOfType<SpriteRenderer>()->GetSortingOrder()) << scene;
        const Sprite* picture = halo->GetSprite().operator->();
        ASSERT_NE(picture, nullptr);
        const AABB frame = picture->GetBounds();
        const float left = 2 * (frame.m_Center.x - frame.m_Extent.x), right = 2 * (frame.m_Center.x + frame.m_Extent.x);
        const float bottom = 2 * (frame.m_Center.y - frame.m_Extent.y), top = 2 * (frame.m_Center.y + frame.m_Extent.y);
        for (int m = 1; m <= 6; ++m)
        {
            auto* chest = dynamic_cast<GameObject*>(game.Named(scene, "gambleMarker" + std::to_string(m)));
            ASSERT_NE(chest, nullptr) << scene << " " << m;
            std::vector<std::pair<std::string, Renderer*>> pictures;
            Renderers(*chest, pictures);
            ASSERT_EQ(pictures.size(), 2u) << "the chest and its prize icon";
            for (const auto& [name, renderer] : pictures)
            {
                EXPECT_GT(renderer->GetSortingOrder(), halo->GetSortingOrder()) << scene << " " << name;
                const Sprite* shown = dynamic_cast<SpriteRenderer*>(renderer)->GetSprite().operator->();
                ASSERT_NE(shown, nullptr);
                // Where the picture lies about the chest's centre.
                const float y = name == "itemTypeObject" ? renderer->GetGameObject().QueryComponentOfType<Transform>()->GetLocalPosition().y : 0.0f;
                const AABB b = shown->GetBounds();
                EXPECT_LT(left, b.m_Center.x - b.m_Extent.x) << name;
                EXPECT_GT(right, b.m_Center.x + b.m_Extent.x) << name;
                EXPECT_LT(bottom, y + b.m_Center.y - b.m_Extent.y) << name;
                EXPECT_GT(top, y + b.m_Center.y + b.m_Extent.y) << name;
            }
        }
    }
}
