#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <string>
#include <vector>
#include "Game/Battle/Tests/BattleTestScene.h"
#include "Game/Battle/CombatRules.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Battle/dieBehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Map/MapPieces.h"
#include "Game/Map/MapRules.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/TagManager.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace TE = TevloEngine;
using MapRules::Level;
using MapRules::Node;
using MapRules::Point;

namespace
{
// A fast generator with the script maths' two draw forms.
struct TestRandom
{
    std::mt19937 engine;
    static float Float(void* self, float a, float b)
    {
        const float u = std::uniform_real_distribution<float>(0.0f, 1.0f)(static_cast<TestRandom*>(self)->engine);
        return a + (b - a) * u;
    }
    static int32_t Int(void* self, int32_t min, int32_t max)
    {
        return max <= min ? min : std::uniform_int_distribution<int32_t>(min, max - 1)(static_cast<TestRandom*>(self)->engine);
    }
    MapRules::RandomSource Source() { return MapRules::RandomSource{&Float, &Int, this}; }
};

float Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// What every fresh map must hold; `tag` names the level and seed in failures.
void CheckLevel(const Level& map, int32_t level, const MapRules::Settings& s, const std::string& tag)
{
    const int32_t critical = MapRules::CriticalNodesOnLevel(level, 0);
    ASSERT_GE(int32_t(map.nodes.size()), critical) << tag;
    std::vector<const Node*> live;
    int32_t k = 0;
    for (size_t i = 0; i < map.nodes.size(); ++i)
    {
        const Node& n = map.nodes[i];
        const std::string kind = n.kind;
        ASSERT_EQ(n.critical, int32_t(i) < critical) << tag;
        if (i == 0)
        {
            ASSERT_EQ(kind, "start") << tag;
            ASSERT_FLOAT_EQ(n.position.x, s.mapBoundsLeft + 0.1f);
            ASSERT_FLOAT_EQ(n.position.y, 0.0f);
        }
        else if (int32_t(i) == critical - 1)
        {
            ASSERT_EQ(kind, "boss") << tag;
            ASSERT_TRUE(n.boss);
            ASSERT_FLOAT_EQ(map.mapBoundsRight, n.position.x) << tag;
        }
        else
        {
            // Destroyed nodes still take their turn in the kind cycle.
            ASSERT_EQ(kind, MapRules::KindInCycle(k)) << tag << " node " << i;
            ++k;
        }
        if (n.critical)
        {
            ASSERT_EQ(n.number, int32_t(i) + 1) << tag;
            ASSERT_EQ(n.difficulty, int32_t(i) / 2) << tag;
            ASSERT_FALSE(n.destroyed) << tag;
        }
        if (n.critical && i > 0)
        {
            const Point before = map.nodes[i - 1].position;
            const float step = n.position.x - before.x;
            const bool levelOneBoss = level == 1 && int32_t(i) == critical - 1;
            ASSERT_GE(step, levelOneBoss ? -1e-5f : s.minHorizDistanceBetweenCritNodes - 1e-5f) << tag;
            ASSERT_LE(step, levelOneBoss ? 0.2f + 1e-5f : s.maxHorizDistanceBetweenCritNodes + 1e-5f) << tag;
            const float rise = std::fabs(n.position.y - before.y);
            ASSERT_GE(rise, s.minVertDistanceBetweenCritNodes - 1e-5f) << tag;
            ASSERT_LE(rise, s.maxVertDistanceBetweenCritNodes + 1e-5f) << tag;
        }
        if (n.destroyed)
            continue;
        ASSERT_TRUE(MapRules::InBand(n.position, s)) << tag << " node " << i << " y " << n.position.y;
        ASSERT_GE(n.position.x, s.mapBoundsLeft) << tag;
        ASSERT_LE(n.position.x, map.mapBoundsRight) << tag;
        if (!n.critical)
        {
            for (size_t j = 0; j < i; ++j)
                ASSERT_GE(Distance(n.position, map.nodes[j].position), s.minDistanceForSecondaryNodes) << tag;
            ASSERT_GE(n.difficulty, 0) << tag;
        }
        live.push_back(&n);
    }
    if (level == 1)
    {
        ASSERT_EQ(int32_t(map.nodes.size()), critical) << tag << ": level 1 has no nodes beside its path";
    }
    ASSERT_EQ(map.nodeCounter, int32_t(live.size())) << tag << ": the counter counts the nodes left";
    // Reveal reach: from the start, every node left is reached by hops of
    // at most maxMoveDist between nodes, so the boss (and every node beside
    // the path) can be revealed and visited.
    std::vector<bool> reached(live.size(), false);
    std::vector<size_t> open{0};
    reached[0] = true;
    while (!open.empty())
    {
        const size_t at = open.back();
        open.pop_back();
        for (size_t j = 0; j < live.size(); ++j)
            if (!reached[j] && Distance(live[at]->position, live[j]->position) <= s.maxMoveDist)
            {
                reached[j] = true;
                open.push_back(j);
            }
    }
    for (size_t j = 0; j < live.size(); ++j)
        ASSERT_TRUE(reached[j]) << tag << ": node " << live[j]->number << (live[j]->boss ? " (boss)" : "") << " out of reach";
}
} // namespace

TEST(MapRules, ThousandSeedsPerLevelKeepTheLayoutInvariants)
{
    const MapRules::Settings scene; // the map scene's values
    for (int32_t level = 1; level <= 8; ++level)
    {
        int32_t secondary = 0, mostTries = 0;
        float narrowest = 1e9f;
        for (uint32_t seed = 1; seed <= 1000; ++seed)
        {
            // The script generator, so these are the maps the game draws.
            SeedScriptRandomGenerator(seed);
            const Level map = MapRules::GenerateLevel(level, MapRules::CriticalNodesOnLevel(level, 0), scene, MapRules::ScriptRandom());
            CheckLevel(map, level, scene, "level " + std::to_string(level) + " seed " + std::to_string(seed));
            if (HasFatalFailure())
                return;
            secondary += map.nodeCounter - MapRules::CriticalNodesOnLevel(level, 0);
            mostTries = std::max(mostTries, map.maxSecondaryTries);
            narrowest = std::min(narrowest, map.mapBoundsRight - scene.mapBoundsLeft);
        }
        // The camera keeps a drag to the right within a map only when the
        // map is wider than 1.5 (its right clamp stands down below that);
        // past level 1, whose view is fixed, no map comes near.
        if (level > 1)
        {
            EXPECT_GE(narrowest, 2.9f - 1e-4f) << "level " << level;
        }
        // With the scene's spacing a spot is always found well before the cap.
        EXPECT_LT(mostTries, MapRules::kMaxPlacementTries) << "level " << level;
        if (level > 1)
        {
            EXPECT_GT(secondary, 0) << "level " << level;
        }
    }
}

TEST(MapRules, LevelTableAndKindCycle)
{
    const int32_t expected[] = {10, 18, 20, 15, 24, 30, 20, 30};
    for (int32_t level = 1; level <= 8; ++level)
        EXPECT_EQ(MapRules::CriticalNodesOnLevel(level, 7), expected[level - 1]);
    EXPECT_EQ(MapRules::CriticalNodesOnLevel(0, 7), 7);
    EXPECT_EQ(MapRules::CriticalNodesOnLevel(9, 12), 12);
    // Ten critical nodes and nothing beside them: the eight kinds in order.
    TestRandom random{std::mt19937(3)};
    const Level map = MapRules::GenerateLevel(1, 10, MapRules::Settings(), random.Source());
    const char* kinds[10] = {"start", "mana", "attack", "event", "attack", "health", "shop", "mana", "treasure", "boss"};
    ASSERT_EQ(map.nodes.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(map.nodes[i].kind, kinds[i]) << i;
}

// Spacing that leaves no room beside the path: every placement gives up at
// the cap, its node is removed and the counter steps back, and the level
// still finishes with its whole critical path. The class defaults (reach 10,
// spacing 9) hang most maps without the cap.
TEST(MapRules, PlacementGivesUpAtTheCap)
{
    struct Case
    {
        const char* name;
        float reach, spacing;
        bool allFail;
    };
    const Case cases[] = {{"no room at all", 0.8f, 100.0f, true}, {"class defaults", 10.0f, 9.0f, false}};
    for (const Case& c : cases)
    {
        MapRules::Settings s;
        s.maxDistForSecondaryNodes = c.reach;
        s.minDistanceForSecondaryNodes = c.spacing;
        int32_t made = 0, gaveUp = 0;
        for (uint32_t seed = 1; seed <= 200; ++seed)
        {
            TestRandom random{std::mt19937(seed)};
            const Level map = MapRules::GenerateLevel(6, 30, s, random.Source());
            int32_t live = 0;
            for (const Node& n : map.nodes)
                live += n.destroyed ? 0 : 1;
            ASSERT_EQ(map.nodeCounter, live) << c.name << " seed " << seed;
            ASSERT_LE(map.maxSecondaryTries, MapRules::kMaxPlacementTries);
            made += int32_t(map.nodes.size()) - 30;
            gaveUp += map.maxSecondaryTries == MapRules::kMaxPlacementTries ? 1 : 0;
            if (c.allFail)
            {
                ASSERT_EQ(live, 30) << seed;
            }
        }
        EXPECT_GT(made, 0) << c.name;
        EXPECT_GT(gaveUp, 0) << c.name;
    }
}

namespace
{
// The map controller on a headless scene with a "node" prefab.
class MapGeneration : public BattleTestScene
{
protected:
    void SetUp() override
    {
        BattleTestScene::SetUp();
        if (StringToTag("node") == -1)
        {
            std::vector<std::string> layers(32);
            layers[0] = "Default";
            SortingLayerEntry defaultLayer;
            defaultLayer.name = "Default";
            static_cast<TagManager&>(GetManagerTable().GetManager(kTagManagerSlot))
                .ReadTagsLayersAndSortingLayers({"inventory", "spellIcons", "animatingBG", "items", "inventorySlot", "dungeonBTN",
                                                    "sfxObject", "audioObject", "node"},
                    layers, {defaultLayer});
        }
        TE::GameObject* prefab = Prefab("node");
        Add<nodeBehavior>(prefab);
        SetTag(prefab, "node");
        map = Add<mapScreenBehavior>(Make("CameraAndLoop"));
        // Generation is driven by hand here; the level start has its own tests.
        map->set_enabled(false);
        map->maxDistForSecondaryNodes = 0.8f;
        map->minDistanceForSecondaryNodes = 0.3f;
    }

    static std::vector<TE::GameObject*> Nodes() { return Tagged("node"); }
    void ClearNodes()
    {
        for (TE::GameObject* node : Nodes())
            TE::Object::DestroyNow(node);
        Frames(1);
    }

    mapScreenBehavior* map = nullptr;
};
} // namespace

// The controller builds, seed for seed, the map the rules lay out: the same
// nodes in the same places, numbers, difficulties and kinds, with the nodes
// given up or right of the boss gone at the end of the frame.
TEST_F(MapGeneration, TheControllerBuildsTheRulesMap)
{
    TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), 100);
    MapRules::Settings s;
    for (int32_t level = 1; level <= 8; ++level)
        for (uint32_t seed = 1; seed <= 4; ++seed)
        {
            const std::string tag = "level " + std::to_string(level) + " seed " + std::to_string(seed);
            map->currentLevel = level;
            map->numberOfCriticalNodes = float(MapRules::CriticalNodesOnLevel(level, 0));
            SeedScriptRandomGenerator(seed);
            Script([&] {
                map->createCriticalPath();
                map->setNodeTypes();
            });
            SeedScriptRandomGenerator(seed);
            const Level expected = MapRules::GenerateLevel(level, int32_t(map->numberOfCriticalNodes), s, MapRules::ScriptRandom());
            std::vector<TE::GameObject*> nodes = Nodes();
            ASSERT_EQ(nodes.size(), expected.nodes.size()) << tag;
            for (size_t i = 0; i < nodes.size(); ++i)
            {
                nodeBehavior* node = nodes[i]->GetComponent<nodeBehavior>();
                const Node& want = expected.nodes[i];
                const TE::Vector3 at = nodes[i]->get_transform()->get_position();
                EXPECT_FLOAT_EQ(at.x, want.position.x) << tag << " node " << i;
                EXPECT_FLOAT_EQ(at.y, want.position.y) << tag << " node " << i;
                EXPECT_FLOAT_EQ(at.z, 0.0f);
                EXPECT_EQ(U(node->whatAmI), want.kind) << tag << " node " << i;
                EXPECT_EQ(node->isCriticalPath, want.critical) << tag;
                EXPECT_EQ(node->isBoss, want.boss) << tag;
                EXPECT_EQ(node->difficultyLevel, want.difficulty) << tag << " node " << i;
                EXPECT_FLOAT_EQ(node->nodeNumber, float(want.number)) << tag << " node " << i;
            }
            EXPECT_FLOAT_EQ(map->mapBoundsRight, expected.mapBoundsRight) << tag;
            EXPECT_FLOAT_EQ(map->nodeCounter, float(expected.nodeCounter)) << tag;
            EXPECT_EQ(map->startingNode, nodes[0]);
            EXPECT_EQ(map->playerNodeLocation, nodes[0]);
            EXPECT_TRUE(map->playLockedOnNode);
            Frames(1);
            EXPECT_EQ(int32_t(Nodes().size()), expected.nodeCounter) << tag << ": removed nodes are gone after the frame";
            ClearNodes();
        }
}

TEST_F(MapGeneration, NoRoomBesideThePathRemovesTheNodes)
{
    TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), 100);
    map->minDistanceForSecondaryNodes = 100.0f;
    map->currentLevel = 6;
    map->numberOfCriticalNodes = 30.0f;
    SeedScriptRandomGenerator(5);
    Script([&] {
        map->createCriticalPath();
        map->setNodeTypes();
    });
    EXPECT_FLOAT_EQ(map->nodeCounter, 30.0f);
    Frames(1);
    EXPECT_EQ(Nodes().size(), 30u);
}

TEST_F(MapGeneration, TutorialLayout)
{
    TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), 0);
    map->currentLevel = 1;
    Script([&] { map->createCriticalPath(); });
    const struct
    {
        const char* kind;
        float x, y;
    } layout[5] = {{"start", -5.0f, 0.0f}, {"attack", -1.0f, -0.316f}, {"treasure", -0.3f, 0.459f}, {"mana", 0.315f, -0.15f},
        {"boss", 1.2f, 0.138f}};
    std::vector<TE::GameObject*> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        nodeBehavior* node = nodes[i]->GetComponent<nodeBehavior>();
        EXPECT_EQ(U(node->whatAmI), layout[i].kind);
        EXPECT_FLOAT_EQ(nodes[i]->get_transform()->get_position().x, layout[i].x);
        EXPECT_FLOAT_EQ(nodes[i]->get_transform()->get_position().y, layout[i].y);
        EXPECT_TRUE(node->isCriticalPath);
        EXPECT_EQ(node->difficultyLevel, 1);
        EXPECT_FLOAT_EQ(node->nodeNumber, 0.0f);
    }
    EXPECT_TRUE(nodes[4]->GetComponent<nodeBehavior>()->isBoss);
    EXPECT_EQ(map->startingNode, nodes[0]);
    EXPECT_EQ(map->tutorialObject, nodes[1]);
    EXPECT_EQ(map->tutorialGambleNode, nodes[2]);
    EXPECT_EQ(map->lastNodeCritNode, nodes[4]);
    EXPECT_FLOAT_EQ(map->mapBoundsRight, 5.0f);
}

// A level's start from the stored progress: which level, the keys it
// raises or uses up, and whether a fresh map is laid out.
TEST_F(MapGeneration, StartSetupReadsTheProgress)
{
    struct Case
    {
        const char* name;
        int32_t firstLevelPass, loadFromCheckpoint, checkpoint, gameLevel, lastBeaten, resumeSet, tutorial;
        int32_t level, gameLevelAfter, lastBeatenAfter, tutorialAfter, nodes;
    };
    const Case cases[] = {
        {"first level ever runs the tutorial", 0, 0, 0, 1, 0, 0, 100, 1, 1, 0, 0, 5},
        {"level 1 after the tutorial", 1, 0, 0, 1, 0, 0, 100, 1, 1, 0, 100, 10},
        {"level 4 is shorter than level 3", 1, 0, 0, 4, 3, 0, 100, 4, 4, 3, 100, -15},
        {"continue from a checkpoint", 1, 1, 5, 2, 1, 0, 100, 5, 5, 4, 100, -24},
        {"a resumed map is not laid out", 1, 0, 0, 3, 2, 1, 100, 3, 3, 2, 100, 0},
    };
    // The resumed map's save: one start node the figure stands on.
    const std::string folder = testing::TempDir() + "mapgen-progress";
    Vx2FileSystem::CreateFolder(folder);
    Vx2GlobalSettings::persistentDataPath = folder;
    ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<std::string>{"-4.9", "0", "True", "start", "none", "False", "True", "True"}, "nodeSave"));
    for (const Case& c : cases)
    {
        TE::PlayerPrefs::SetInt(T("firstLevelPass"), c.firstLevelPass);
        TE::PlayerPrefs::SetInt(T("loadFromCheckpoint"), c.loadFromCheckpoint);
        TE::PlayerPrefs::SetInt(T("currentCheckpoint"), c.checkpoint);
        TE::PlayerPrefs::SetInt(T("continuesRemaining"), 1);
        TE::PlayerPrefs::SetInt(T("currentGameLevel"), c.gameLevel);
        TE::PlayerPrefs::SetInt(T("lastLevelBeaten"), c.lastBeaten);
        TE::PlayerPrefs::SetInt(T("resumeSet"), c.resumeSet);
        TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), c.tutorial);
        map->lockedForBattle = true;
        SeedScriptRandomGenerator(9);
        Script([&] { map->startSetup(); });
        EXPECT_EQ(map->currentLevel, c.level) << c.name;
        EXPECT_EQ(map->difficultyLevel, c.level) << c.name;
        EXPECT_FALSE(map->lockedForBattle) << c.name;
        EXPECT_EQ(TE::PlayerPrefs::GetInt(T("currentGameLevel"), 0), c.gameLevelAfter) << c.name;
        EXPECT_EQ(TE::PlayerPrefs::GetInt(T("lastLevelBeaten"), 0), c.lastBeatenAfter) << c.name;
        EXPECT_EQ(TE::PlayerPrefs::GetInt(T("currentTutorialCallout"), -1), c.tutorialAfter) << c.name;
        EXPECT_FLOAT_EQ(map->mapBoundsTop, 0.7f);
        EXPECT_FLOAT_EQ(map->mapBoundsBottom, -0.59f);
        if (c.loadFromCheckpoint == 1)
        {
            EXPECT_EQ(TE::PlayerPrefs::GetInt(T("loadFromCheckpoint"), -1), 0) << c.name;
            EXPECT_EQ(TE::PlayerPrefs::GetInt(T("continuesRemaining"), -1), 0) << c.name;
        }
        // A positive count is an exact node count; a negative one is the
        // critical path's length, with nodes beside it allowed.
        const std::vector<TE::GameObject*> nodes = Nodes();
        if (c.nodes >= 0)
            EXPECT_EQ(int32_t(nodes.size()), c.nodes) << c.name;
        else
        {
            EXPECT_FLOAT_EQ(map->numberOfCriticalNodes, float(-c.nodes)) << c.name;
            int32_t critical = 0;
            for (TE::GameObject* node : nodes)
                critical += node->GetComponent<nodeBehavior>()->isCriticalPath ? 1 : 0;
            EXPECT_EQ(critical, -c.nodes) << c.name;
        }
        ClearNodes();
    }
    Vx2FileSystem::DeleteRecursively(folder);
    Vx2GlobalSettings::ResetToBuiltInDefaults();
    Vx2GlobalSettings::persistentDataPath.clear();
}

// Both player dice take the equipped book's faces at its mastery, each at
// spell level 1, whatever they carried before.
TEST_F(MapGeneration, PlayerDiceTakeTheEquippedBook)
{
    TE::GameObject* bagHolder = Make("inventoryHolder");
    SetTag(bagHolder, "inventory");
    inventory* bag = Add<inventory>(bagHolder);
    item* book = nullptr;
    Script([&] { book = item::New(T("spellbook"), 1, 1, 1, 1, true); });
    ASSERT_NE(book, nullptr);
    book->name = T("Prophet");
    book->masteryLevel = 4;
    bag->spellbook = book;
    map->theSpellBookData = Add<spellBookData>(Make("spellBookData"));
    map->theEventScript = Add<eventBehavior>(Make("eventScreen"));
    dieBehavior* dice[2] = {Add<dieBehavior>(Make("playerDie1")), Add<dieBehavior>(Make("playerDie2"))};
    map->theEventScript->playerDie1 = dice[0]->get_gameObject();
    map->theEventScript->playerDie2 = dice[1]->get_gameObject();
    dice[1]->spell3 = T("vamp");
    dice[1]->spell3Level = 4;
    // Two icons of the spell book panel, for faces 3 and 5.
    spellIconBehavior* icons[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        TE::GameObject* object = Make("spellIcon");
        SetTag(object, "spellIcons");
        icons[i] = Add<spellIconBehavior>(object);
        icons[i]->slotNumber = 3 + 2 * i;
        icons[i]->myText = Add<Glyx::Glyphwell>(Make("label", object));
    }
    Script([&] { map->setPlayerSpells(); });
    std::array<const char*, 6> faces;
    ASSERT_TRUE(CombatRules::BookFaces("Prophet", 4, &faces));
    for (dieBehavior* die : dice)
    {
        ScriptString* spells[6] = {die->spell1, die->spell2, die->spell3, die->spell4, die->spell5, die->spell6};
        int32_t levels[6] = {die->spell1Level, die->spell2Level, die->spell3Level, die->spell4Level, die->spell5Level, die->spell6Level};
        for (int k = 0; k < 6; ++k)
        {
            EXPECT_EQ(U(spells[k]), faces[k]) << "face " << k + 1;
            EXPECT_EQ(levels[k], 1) << "face " << k + 1;
        }
    }
    // The panel names the book's faces, not "none" on every one.
    for (spellIconBehavior* icon : icons)
    {
        EXPECT_EQ(U(icon->mySpellName), faces[icon->slotNumber - 1]) << "slot " << icon->slotNumber;
        EXPECT_EQ(U(icon->myText->get_text()), faces[icon->slotNumber - 1]) << "slot " << icon->slotNumber;
    }
}

// The spell book panel opened while the bag that equipped a new book is
// still open names the new book's faces, as the battle's dice carry them;
// and the panel closed in a room leaves the bag's button away until the
// room ends.
TEST_F(MapGeneration, TheSpellBookPanelShowsTheBookJustEquipped)
{
    TE::GameObject* bagHolder = Make("inventoryHolder");
    SetTag(bagHolder, "inventory");
    inventory* bag = Add<inventory>(bagHolder);
    item* books[2] = {};
    Script([&] {
        for (item*& book : books)
            book = item::New(T("spellbook"), 1, 1, 1, 1, true);
    });
    ASSERT_NE(books[1], nullptr);
    books[0]->name = T("Prophet");
    books[0]->masteryLevel = 4;
    books[1]->name = T("Fire Mage");
    books[1]->masteryLevel = 5;
    for (item** slot : {&bag->weapon, &bag->helm, &bag->armor})
        Script([&] { *slot = item::New(T("weapon"), 1, 1, 1, 1, true); });
    bag->spellbook = books[0];
    map->theSpellBookData = Add<spellBookData>(Make("spellBookData"));
    map->theEventScript = Add<eventBehavior>(Make("eventScreen"));
    for (TE::GameObject** die : {&map->theEventScript->playerDie1, &map->theEventScript->playerDie2})
        *die = Add<dieBehavior>(Make("playerDie"))->get_gameObject();
    std::vector<spellIconBehavior*> icons;
    for (int slot = 1; slot <= 6; ++slot)
    {
        TE::GameObject* object = Make("spellIcon");
        SetTag(object, "spellIcons");
        icons.push_back(Add<spellIconBehavior>(object));
        icons.back()->slotNumber = slot;
        icons.back()->myText = Add<Glyx::Glyphwell>(Make("label", object));
    }
    Script([&] { map->setPlayerSpells(); });
    // The bag equips the other book; the panel opens before the bag closes.
    bag->spellbook = books[1];
    map->inventoryBTN = Make("itemsBTN");
    UIbtnBehavior* items = Add<UIbtnBehavior>(map->inventoryBTN);
    items->posY = -1.4f;
    Script([&] { map->openSpellBook(); });
    std::array<const char*, 6> faces;
    ASSERT_TRUE(CombatRules::BookFaces("Fire Mage", 5, &faces));
    for (spellIconBehavior* icon : icons)
        EXPECT_EQ(U(icon->myText->get_text()), faces[icon->slotNumber - 1]) << "slot " << icon->slotNumber;
    EXPECT_EQ(U(map->theEventScript->playerDie1->GetComponent<dieBehavior>()->spell1), faces[0]);

    // Closed in a room: the bag's button stays away; on the map it returns.
    for (bool inRoom : {true, false})
    {
        map->lockedForBattle = inRoom;
        items->hide();
        Script([&] {
            map->openSpellBook();
            map->closeSpellBook();
        });
        EXPECT_EQ(map->inventoryBTN->get_transform()->get_position().y < -4.0f, inRoom) << (inRoom ? "in a room" : "on the map");
    }
}
