#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/GameContent.h"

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

    for (const char* file : {"level0", "level2"})
    {
        auto* shop = dynamic_cast<GameObject*>(game.Named(file, "shopWindow"));
        ASSERT_NE(shop, nullptr) << file;
        for (int i = 1; i <= 3; ++i)
        {
            const std::string offer = "shopItem" + std::to_string(i);
            GameObject* buy = ChildNamed(ChildNamed(shop, offer.c_str()), "buyBTN");
            ASSERT_NE(buy, nullptr) << file << " " << offer;
            EXPECT_TRUE(Carries(*buy, "eventBTNbehavior")) << file << " " << offer;
            EXPECT_NE(buy->QueryComponentOfType<BoxCollider2D>(), nullptr) << file << " " << offer;
        }
        auto* sell = dynamic_cast<GameObject*>(game.Named(file, "sellBTN"));
        ASSERT_NE(sell, nullptr) << file;
        GameObject* label = ChildNamed(sell, "label");
        ASSERT_NE(label, nullptr) << file << ": the sell button has no label";
        EXPECT_TRUE(Carries(*label, "Glyphwell")) << file;
    }
}
