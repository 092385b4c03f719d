#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "Game/Battle/BattleText.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Battle/Tests/BattleTestRoom.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/Battle/eventBTNbehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Items/item.h"
#include "Game/Map/MapPieces.h"
#include "Game/Map/MapSave.h"
#include "Game/Map/MapScripts.h"
#include "Game/Map/mapCharacterBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Game/Screens/Fading.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Platform/Host/FilePreferenceStore.h"
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Player/SendMouseEvents.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
constexpr float kScreenWidth = 1136.0f, kScreenHeight = 640.0f;

void SetPref(const char* key, int value) { TE::PlayerPrefs::SetInt(T(key), value); }
int Pref(const char* key) { return TE::PlayerPrefs::GetInt(T(key), -1); }

// The map scene over the battle room: the main camera's map controller with
// its figure, the "node" and tutorial prefabs, the equipment the dice take
// their spells from, and a save folder of its own.
class MapPlay : public BattleTestRoom
{
protected:
    void SetUp() override
    {
        BattleTestRoom::SetUp();
        InstallMapItemsSeams();
        const char* given = std::getenv("TEVLO_MAP_SAVE_FOLDER");
        if (given != nullptr)
            m_Folder = given;
        else
        {
            const char* root = std::getenv("TEVLO_TEST_TMP");
            const std::string base = root != nullptr ? root : "/tmp";
            Vx2FileSystem::CreateFolder(base);
            std::string pattern = base + "/map-XXXXXX";
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            const char* made = ::mkdtemp(buffer.data());
            ASSERT_NE(made, nullptr) << pattern;
            m_Folder = made;
        }
        UseFolder(m_Folder);
        GetPreferenceStore().DeleteAll();

        TE::GameObject* cameraObject = map->get_gameObject();
        cameraObject->get_transform()->set_position(TE::Vector3{0.0f, 0.0f, -10.0f});
        ::Camera& camera = *ScriptingObjectToObject<::GameObject>(cameraObject).QueryComponentOfType<::Camera>();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.6f);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kScreenWidth, kScreenHeight));

        TE::GameObject* prefab = Prefab("node");
        Add<nodeBehavior>(prefab);
        SetTag(prefab, "node");
        TE::GameObject* bubble = Prefab("tutorialCallout");
        Add<tutorialCalloutBehavior>(bubble)->myText = Add<Glyx::Glyphwell>(Make("myText", bubble));
        Add<tutorialMarkerBehavior>(Prefab("tutorialMarker"));
        Prefab("screenFlash");
        // The enemies a room copies by type.
        for (const char* type : {"Skeleton", "Ghost", "Goo", "Ogre", "Mummy", "Ghoul", "Armor", "Demon"})
            for (const std::string& name : {std::string(type), std::string(type) + "Boss"})
            {
                TE::GameObject* enemyFigure = Prefab(name.c_str());
                Make("Body", enemyFigure);
                auto* animator = static_cast<TE::Animator*>(AddEngine(enemyFigure, "Animator"));
                ScriptingObjectToObject<::Animator>(animator).SetRuntimeAnimatorController(FigureController());
                characterBehavior* behaviour = Add<characterBehavior>(enemyFigure);
                behaviour->myAnimator = animator;
                behaviour->castPoint = Make("castPoint", enemyFigure);
            }

        figure = Add<mapCharacterBehavior>(Make("mapCharacter"));
        map->thePlayer = figure->get_gameObject();
        map->theSpellBookData = Add<spellBookData>(Make("spellBookData"));
        map->maxDistForSecondaryNodes = 0.8f;
        map->minDistanceForSecondaryNodes = 0.3f;

        TE::GameObject* bag = Make("inventoryWindow");
        SetTag(bag, "inventory");
        equipment = Add<inventory>(bag);
        // Only the equipped items count here: the bag's own start would
        // bring its save files in.
        equipment->set_enabled(false);
        Script([&] {
            equipment->helm = item::New(T("helm"), 1, 1, 1, 1, true);
            equipment->armor = item::New(T("armor"), 1, 1, 1, 1, true);
            equipment->weapon = item::New(T("weapon"), 1, 1, 1, 1, true);
            equipment->spellbook = item::New(T("spellbook"), 1, 1, 1, 1, true);
        });
        for (item* piece : {equipment->helm, equipment->armor, equipment->weapon, equipment->spellbook})
            m_ItemHandles.push_back(ScriptGCHandleNew(piece, true));
        ui->theInventoryScript = equipment;
        battle->inventoryScript = equipment;
        // Both figures are dressed from the equipment at every level start.
        TE::SpriteRenderer** parts[] = {&player->hood, &player->upperBody, &player->lowerBody, &player->staff, &figure->hood,
            &figure->upperBody, &figure->lowerBody, &figure->staff};
        for (TE::SpriteRenderer** part : parts)
            *part = static_cast<TE::SpriteRenderer*>(AddEngine(Make("part", player->get_gameObject()), "SpriteRenderer"));
        player->mapCounterpart = figure->get_gameObject();
        Frames(1);
    }
    void TearDown() override
    {
        BattleTestScene::TearDown();
        for (uint32_t handle : m_ItemHandles)
            ScriptGCHandleFree(handle);
        SetPreferenceStore(nullptr);
        m_Store.reset();
        if (std::getenv("TEVLO_MAP_SAVE_FOLDER") == nullptr)
            Vx2FileSystem::DeleteRecursively(m_Folder);
        Vx2GlobalSettings::ResetToBuiltInDefaults();
        Vx2GlobalSettings::persistentDataPath.clear();
        GetPreferenceStore().DeleteAll();
    }

    static void UseFolder(const std::string& folder)
    {
        Vx2GlobalSettings::ResetToBuiltInDefaults();
        Vx2GlobalSettings::persistentDataPath = folder;
    }
    // Preferences kept in the folder, as the player keeps them across runs.
    void UseFilePreferences(const std::string& folder)
    {
        SetPreferenceStore(nullptr);
        m_Store = std::make_unique<FilePreferenceStore>(folder + "/prefs");
        SetPreferenceStore(m_Store.get());
    }

    static void FreshRunPrefs(int level)
    {
        SetPref("firstLevelPass", 1);
        SetPref("currentTutorialCallout", 100);
        SetPref("currentGameLevel", level);
        SetPref("resumeSet", 0);
    }

    static std::vector<TE::GameObject*> Nodes() { return Tagged("node"); }
    // The map's loading screen with its stage text.
    loadingScreenBehavior* AddLoadingScreen()
    {
        TE::GameObject* screen = Make("loadingScreen");
        map->loadingScreen = screen;
        loadingScreenBehavior* loading = Add<loadingScreenBehavior>(screen);
        loading->myText = Add<Glyx::Glyphwell>(Make("text", screen));
        return loading;
    }
    static nodeBehavior* NodeOf(TE::GameObject* node) { return node->GetComponent<nodeBehavior>(); }
    static TE::Vector3 At(TE::GameObject* object) { return object->get_transform()->get_position(); }

    bool RunUntil(const std::function<bool()>& done, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (done())
                return true;
            Frames(1);
            if (HasFatalFailure())
                return false;
        }
        return done();
    }
    // A level's start settles once the figure stands captured on its node
    // and the map takes taps again.
    bool Settled()
    {
        return !map->lockedForBattle && map->playLockedOnNode && TE::Object::op_Implicit(map->playerNodeLocation) &&
            NodeOf(map->playerNodeLocation)->captured;
    }
    // Starts the map again as a new visit to the scene does.
    void StartMap()
    {
        for (TE::GameObject* node : Nodes())
            TE::Object::DestroyNow(node);
        Frames(1);
        map->lockedForBattle = false;
        if (m_MapStarted)
            Script([&] { map->Start(); });
        else
        {
            // The engine starts the map on its first enabled frame.
            map->set_enabled(true);
            Frames(1);
        }
        m_MapStarted = true;
    }

    // The screen point of a world position through the main camera.
    Vector2f ScreenPoint(TE::Vector3 world)
    {
        ::Camera& camera = *ScriptingObjectToObject<::GameObject>(map->get_gameObject()).QueryComponentOfType<::Camera>();
        const Vector3f point = camera.WorldToScreenPoint(Vector3f(world.x, world.y, world.z));
        return Vector2f(point.x, point.y);
    }
    // The button goes down over the point for a frame and comes up the next.
    void TapAt(TE::Vector3 world)
    {
        TapScreenAt(ScreenPoint(world));
    }

    // What a player needs of a map: one node marked as the figure's, captured,
    // the figure on it, nodes where the generator puts them (none stacked on
    // another) and a revealed node that a tap sends the figure to.
    void ExpectPlayable(const std::string& tag)
    {
        ASSERT_TRUE(RunUntil([&] { return Settled(); }, 240)) << tag << ": the map never settles on a captured node";
        const std::vector<TE::GameObject*> nodes = Nodes();
        ASSERT_GE(nodes.size(), 5u) << tag;
        for (size_t i = 0; i < nodes.size(); ++i)
            for (size_t j = i + 1; j < nodes.size(); ++j)
            {
                const TE::Vector3 a = At(nodes[i]), b = At(nodes[j]);
                ASSERT_GT(std::hypot(a.x - b.x, a.y - b.y), 0.1f) << tag << ": nodes " << i << " and " << j << " share a place";
            }
        // The figure stands where its node was; the node drifts up to 0.05
        // about its place.
        const TE::Vector3 here = At(map->playerNodeLocation);
        const TE::Vector3 stands = At(figure->get_gameObject());
        EXPECT_NEAR(stands.x, here.x, 0.051f) << tag;
        EXPECT_NEAR(stands.y, here.y + map->characterOffset, 0.051f) << tag;
        TE::GameObject* next = nullptr;
        for (TE::GameObject* node : nodes)
            if (NodeOf(node)->revealed && !NodeOf(node)->captured)
                next = node;
        ASSERT_NE(next, nullptr) << tag << ": no node to travel to";
        // The target is marked visited so the arrival opens no room.
        NodeOf(next)->captured = true;
        TapAt(At(next));
        EXPECT_EQ(map->playerNodeLocation, next) << tag << ": the tap sends the figure";
        EXPECT_TRUE(map->lockedForBattle) << tag;
        ASSERT_TRUE(RunUntil([&] { return Settled(); }, 240)) << tag << ": the figure never arrives";
        const TE::Vector3 there = At(next);
        EXPECT_NEAR(At(figure->get_gameObject()).x, there.x, 0.051f) << tag;
    }

    std::vector<uint32_t> m_ItemHandles;
    bool m_MapStarted = false;
    std::string m_Folder;
    std::unique_ptr<FilePreferenceStore> m_Store;
    mapCharacterBehavior* figure = nullptr;
    inventory* equipment = nullptr;
};

std::vector<std::string> SavedList()
{
    std::vector<std::string> list;
    std::string why;
    MapSave::Fetch(list, why);
    return list;
}
} // namespace

// A level starts by itself: the loading screen folds away, the map is laid
// out, the figure hops onto the start node, which is captured and reveals
// what lies in reach, and the resume point holds every node where it stands
// (bases not recorded yet included) with the start as the figure's.
TEST_F(MapPlay, ALevelStartCapturesTheStartAndSavesEveryNode)
{
    FreshRunPrefs(2);
    SeedScriptRandomGenerator(21);
    loadingScreenBehavior* loading = AddLoadingScreen();
    TE::GameObject* screen = loading->get_gameObject();
    Script([&] { loading->moveToPlace(2); });
    EXPECT_EQ(U(loading->myText->get_text()), "Loading Stage: 2");
    map->set_enabled(true);
    Frames(1);
    // The save at the end of set-up, before any node has its base position.
    ASSERT_TRUE(RunUntil([&] { return Pref("resumeSet") == 1; }, 30));
    std::vector<std::string> saved = SavedList();
    const std::vector<TE::GameObject*> nodes = Nodes();
    ASSERT_EQ(saved.size(), nodes.size() * 8);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_EQ(saved[i * 8], GameText::Real(At(nodes[i]).x)) << "node " << i;
        EXPECT_EQ(saved[i * 8 + 1], GameText::Real(At(nodes[i]).y)) << "node " << i;
        EXPECT_EQ(saved[i * 8 + 3], U(NodeOf(nodes[i])->whatAmI));
        EXPECT_EQ(saved[i * 8 + 6], i == 0 ? "True" : "False") << "node " << i;
    }
    EXPECT_EQ(saved[7], "True") << "the start is saved captured";
    EXPECT_EQ(Pref("resumeLevel"), 2);
    EXPECT_EQ(Pref("dataExists"), 1);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
    EXPECT_NEAR(screen->get_transform()->get_localScale().y, 0.0f, 1e-4f) << "the loading screen folded away";
    for (TE::GameObject* node : nodes)
    {
        const float d = std::hypot(At(node).x - At(nodes[0]).x, At(node).y - At(nodes[0]).y);
        if (node != nodes[0])
        {
            EXPECT_EQ(NodeOf(node)->revealed, d <= map->maxMoveDist) << "distance " << d;
        }
    }
    EXPECT_NEAR(map->get_transform()->get_position().y, 0.0f, 1e-5f);
    EXPECT_GE(map->get_transform()->get_position().x, map->mapBoundsLeft + 1.5f - 1e-4f);

    // A shop or a gambling table hides the map's three buttons; its capture
    // brings all three back, the spell book's too.
    UIbtnBehavior* buttons[3] = {};
    TE::GameObject** links[3] = {&map->spellBookBTN, &map->inventoryBTN, &map->menuBTN};
    for (int i = 0; i < 3; ++i)
    {
        *links[i] = Make("mapButton");
        buttons[i] = Add<UIbtnBehavior>(*links[i]);
    }
    Frames(1);
    for (UIbtnBehavior* button : buttons)
        Script([&] { button->hide(); });
    Script([&] { map->nodeCaptured(); });
    for (UIbtnBehavior* button : buttons)
        EXPECT_FLOAT_EQ(button->get_transform()->get_position().y, button->posY) << "shown again";
    // The bag opened and closed leaves the spell book's button where it is.
    Script([&] { map->openInventory(); });
    Frames(30);
    Script([&] { map->closeInventory(); });
    Frames(30);
    EXPECT_FLOAT_EQ(buttons[0]->get_transform()->get_position().y, buttons[0]->posY) << "Spells after the bag";
    EXPECT_FLOAT_EQ(buttons[2]->get_transform()->get_position().y, buttons[2]->posY) << "Menu after the bag";
}

// A tap within 0.2 of a revealed node sends the figure along its path in
// at least half a second; the room opens 1.1 times the travel time after
// the tap; a tap beside every node does nothing.
TEST_F(MapPlay, ATapMovesTheFigureToARevealedNodeAndOpensItsRoom)
{
    FreshRunPrefs(1);
    SeedScriptRandomGenerator(5);
    map->set_enabled(true);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
    TapAt(TE::Vector3{At(map->playerNodeLocation).x, 1.4f, 0.0f});
    EXPECT_FALSE(map->lockedForBattle) << "a tap on no node";
    TE::GameObject* target = Nodes()[1];
    ASSERT_TRUE(NodeOf(target)->revealed);
    ASSERT_EQ(U(NodeOf(target)->whatAmI), "mana");
    const float travel = std::max(0.5f, NodeOf(target)->distanceFromNode * 0.5f);
    TE::Vector3 touch = At(target);
    touch.x += 0.15f;
    const float fromX = At(figure->get_gameObject()).x;
    TapAt(touch);
    const double tapped = Now() - 1.0 / 60.0;
    EXPECT_EQ(map->playerNodeLocation, target);
    EXPECT_TRUE(map->lockedForBattle);
    EXPECT_FALSE(map->playLockedOnNode);
    // The walk bends through a point near the middle of the way, drawn
    // between 0.75 and 1.25 of the middle's x; it never swings out to the
    // world's origin.
    const float toX = At(target).x;
    const float nearest = std::min({fromX, toX, 0.75f * (fromX + toX) * 0.5f}) - 0.3f;
    const float farthest = std::max({fromX, toX, 1.25f * (fromX + toX) * 0.5f}) + 0.3f;
    float leftmost = At(figure->get_gameObject()).x, rightmost = leftmost;
    ASSERT_TRUE(RunUntil([&] {
        leftmost = std::min(leftmost, At(figure->get_gameObject()).x);
        rightmost = std::max(rightmost, At(figure->get_gameObject()).x);
        return battle->eventActive;
    }, 120)) << "the mana node opens a battle";
    EXPECT_GE(leftmost, nearest) << "from x " << fromX << " to x " << toX;
    EXPECT_LE(rightmost, farthest) << "from x " << fromX << " to x " << toX;
    EXPECT_NEAR(Now() - tapped, travel * 1.1, 1.5 / 60.0);
    const TE::Vector3 stands = At(figure->get_gameObject());
    EXPECT_NEAR(stands.x, At(target).x, 0.06f);
    EXPECT_NEAR(stands.y, At(target).y + 0.14f, 0.06f);
    EXPECT_EQ(Pref("resumeSet"), 1);
    // The room hands the node back: captured, the save holds it.
    Script([&] { map->nodeCaptured(); });
    EXPECT_TRUE(NodeOf(target)->captured);
    EXPECT_FALSE(map->lockedForBattle);
    const std::vector<std::string> saved = SavedList();
    ASSERT_EQ(saved.size(), Nodes().size() * 8);
    EXPECT_EQ(saved[8 + 6], "True");
    EXPECT_EQ(saved[8 + 7], "True");
}

// A saved map that cannot be rebuilt is refused with a log line: a fresh
// map of the saved level is laid out and played with the saved stats, and
// a sound save replaces the bad one.
TEST_F(MapPlay, ADamagedNodeSaveGivesAFreshMapOfTheSavedLevel)
{
    auto record = [](const char* x, const char* kind, const char* player, const char* captured) {
        return std::vector<std::string>{x, "0", "True", kind, "none", "False", player, captured};
    };
    auto join = [](std::initializer_list<std::vector<std::string>> records) {
        std::vector<std::string> all;
        for (const auto& r : records)
            all.insert(all.end(), r.begin(), r.end());
        return all;
    };
    struct Case
    {
        const char* name;
        std::function<void(const std::string& folder)> damage;
    };
    const Case cases[] = {
        {"missing", [](const std::string&) {}},
        {"truncated to less than a record",
            [&](const std::string&) { Vx2::SaveList(std::vector<std::string>{"-4.9", "0", "True"}, "nodeSave"); }},
        {"no record is the player's", [&](const std::string&) {
             Vx2::SaveList(join({record("-4.9", "start", "False", "True"), record("-4.5", "mana", "False", "False")}), "nodeSave");
         }},
        {"two records are the player's", [&](const std::string&) {
             Vx2::SaveList(join({record("-4.9", "start", "True", "True"), record("-4.5", "mana", "True", "False")}), "nodeSave");
         }},
        {"a coordinate that does not read", [&](const std::string&) {
             Vx2::SaveList(join({record("-4.9", "start", "True", "True"), record("west", "mana", "False", "False")}), "nodeSave");
         }},
        {"an unknown kind", [&](const std::string&) {
             Vx2::SaveList(join({record("-4.9", "start", "True", "True"), record("-4.5", "dragon", "False", "False")}), "nodeSave");
         }},
        {"oversized", [&](const std::string&) {
             std::vector<std::string> many = record("-4.9", "start", "True", "True");
             for (int i = 0; i < 600; ++i)
             {
                 const std::vector<std::string> r = record("1", "mana", "False", "False");
                 many.insert(many.end(), r.begin(), r.end());
             }
             Vx2::SaveList(many, "nodeSave");
         }},
        {"bytes that are not a save", [&](const std::string& folder) {
             Vx2::SaveList(join({record("-4.9", "start", "True", "True")}), "nodeSave");
             const int fd = ::open((folder + "/nodeSave").c_str(), O_WRONLY | O_TRUNC);
             ASSERT_GE(fd, 0);
             const char junk[] = "\x53\xFF\x01garbage";
             ASSERT_EQ(::write(fd, junk, sizeof(junk)), ssize_t(sizeof(junk)));
             ::close(fd);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vx2FileSystem::DeleteRecursively(m_Folder);
        Vx2FileSystem::CreateFolder(m_Folder);
        c.damage(m_Folder);
        FreshRunPrefs(1);
        SetPref("resumeSet", 1);
        SetPref("resumeLevel", 3);
        SetPref("resumeDamage", 7);
        SetPref("resumeMaxHealth", 40);
        SetPref("resumeHealthCurrent", 33);
        SetPref("resumeMaxMana", 12);
        SetPref("resumeManaCurrent", 9);
        SetPref("resumeNodesVisited", 4);
        SeedScriptRandomGenerator(3);
        LogCapture log;
        StartMap();
        ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
        EXPECT_NE(log.AllText().find("the saved map cannot be resumed"), std::string::npos) << log.AllText();
        EXPECT_EQ(map->currentLevel, 3);
        int critical = 0;
        for (TE::GameObject* node : Nodes())
            critical += NodeOf(node)->isCriticalPath ? 1 : 0;
        EXPECT_EQ(critical, 20) << "level 3's critical path";
        EXPECT_EQ(ui->playerDamage, 7);
        EXPECT_EQ(ui->playerHealthMax, 40);
        EXPECT_EQ(ui->playerHealthCurrent, 33);
        EXPECT_EQ(battle->numberOfNodesVisited, 4);
        EXPECT_EQ(Pref("currentTutorialCallout"), 100);
        std::vector<MapSave::NodeRecord> records;
        std::string why;
        EXPECT_TRUE(MapSave::Parse(SavedList(), records, why)) << why;
        EXPECT_EQ(records.size(), Nodes().size());
        Frames(30);
    }
}

// A stored level outside the dungeon's eight, with or without a resume point
// whose map cannot be read, builds the first level, whose rooms in reach
// have their enemies.
TEST_F(MapPlay, AStoredLevelOutsideTheDungeonBuildsTheFirstLevel)
{
    struct Case
    {
        const char* name;
        int level;
        bool resume;
    };
    const Case cases[] = {{"level 0", 0, false}, {"level 9", 9, false}, {"level -3", -3, false}, {"a resume point of level 0", 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vx2FileSystem::DeleteRecursively(m_Folder);
        Vx2FileSystem::CreateFolder(m_Folder);
        FreshRunPrefs(c.level);
        if (c.resume)
        {
            SetPref("resumeSet", 1);
            SetPref("resumeLevel", 0);
        }
        SeedScriptRandomGenerator(5);
        LogCapture log;
        StartMap();
        ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
        EXPECT_NE(log.AllText().find("is none of the dungeon's levels 1 to 8; level 1 is built"), std::string::npos) << log.AllText();
        EXPECT_EQ(map->currentLevel, 1);
        int critical = 0, fights = 0;
        for (TE::GameObject* node : Nodes())
        {
            nodeBehavior* n = NodeOf(node);
            critical += n->isCriticalPath ? 1 : 0;
            const std::string kind = U(n->whatAmI);
            // A room draws its enemy when it comes into reach.
            if ((kind == "attack" || kind == "boss") && n->revealed)
            {
                ++fights;
                EXPECT_NE(U(n->enemyType), "none") << "a " << kind << " room without an enemy";
            }
        }
        EXPECT_EQ(critical, 10) << "the first level's critical path";
        EXPECT_GT(fights, 0);
        Frames(30);
    }
}

// A resumed map writes back the list it was built from until its nodes have
// their own state (captured flags a moment later, bases later still), and
// rebuilds nodes, kinds, the boss and the figure's node from it.
TEST_F(MapPlay, AResumedMapRebuildsTheSaveAndWritesItBackUnchanged)
{
    FreshRunPrefs(2);
    SeedScriptRandomGenerator(8);
    StartMap();
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
    const std::vector<std::string> before = SavedList();
    std::vector<MapSave::NodeRecord> records;
    std::string why;
    ASSERT_TRUE(MapSave::Parse(before, records, why)) << why;

    StartMap();
    Frames(7); // past the end of set-up, before the captured flags return
    EXPECT_EQ(SavedList(), before);
    EXPECT_EQ(Pref("currentTutorialCallout"), 100);
    const std::vector<TE::GameObject*> nodes = Nodes();
    ASSERT_EQ(nodes.size(), records.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_FLOAT_EQ(At(nodes[i]).x, records[i].x) << i;
        EXPECT_EQ(U(NodeOf(nodes[i])->whatAmI), records[i].kind) << i;
        EXPECT_EQ(NodeOf(nodes[i])->isBoss, records[i].isBoss) << i;
        if (records[i].playerHere)
        {
            EXPECT_EQ(map->playerNodeLocation, nodes[i]);
        }
    }
    ExpectPlayable("resumed");
}

// A player killed at any frame after a level start or after a resume comes
// back to a map that can be played: the saved map and the preferences on
// disk are whole at every frame's end.
TEST_F(MapPlay, AKillAtAnyFrameAfterAStartOrAResumeResumesIntoAPlayableMap)
{
    auto runChild = [&](const std::string& folder, const char* mode, int killFrame, int seed) {
        pid_t child = ::fork();
        if (child == 0)
        {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            // The child runs its one case whichever shard of the cases the
            // parent runs: under the shard's settings it would run none.
            ::unsetenv("GTEST_TOTAL_SHARDS");
            ::unsetenv("GTEST_SHARD_INDEX");
            ::setenv("TEVLO_MAP_SAVE_FOLDER", folder.c_str(), 1);
            ::setenv("TEVLO_MAP_MODE", mode, 1);
            ::setenv("TEVLO_MAP_KILL_FRAME", std::to_string(killFrame).c_str(), 1);
            ::setenv("TEVLO_MAP_SEED", std::to_string(seed).c_str(), 1);
            ::execl("/proc/self/exe", "map-run-child", "--gtest_also_run_disabled_tests",
                "--gtest_filter=MapPlay.DISABLED_RunInAChildProcess", "--gtest_brief=1", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        EXPECT_EQ(child, ::waitpid(child, &status, 0));
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };
    auto copyFolder = [](const std::string& from, const std::string& to) {
        Vx2FileSystem::DeleteRecursively(to);
        Vx2FileSystem::CreateFolder(to);
        for (const char* file : {"nodeSave", "prefs"})
        {
            Vx2Bytes bytes;
            int error = 0;
            if (Vx2FileSystem::ReadWholeFile(from + "/" + file, bytes, error))
            {
                const int fd = ::open((to + "/" + file).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
                ::close(fd);
            }
        }
    };
    // A map in progress to resume from: a level started and left standing.
    const std::string resumable = m_Folder + "/resumable";
    ASSERT_TRUE(runChild(resumable, "start", 150, 1));

    std::mt19937 random(77);
    for (int kill = 0; kill < 50; ++kill)
    {
        const bool resume = kill % 2 == 1;
        const int killFrame = 1 + int(random() % 60);
        const std::string folder = m_Folder + "/kill" + std::to_string(kill);
        const std::string tag = std::string(resume ? "resume" : "start") + ", killed at frame " + std::to_string(killFrame);
        SCOPED_TRACE(tag);
        if (resume)
            copyFolder(resumable, folder);
        ASSERT_TRUE(runChild(folder, resume ? "resume" : "start", killFrame, 100 + kill)) << "the child stops itself";
        // The next launch over what the killed player left.
        UseFolder(folder);
        UseFilePreferences(folder);
        SeedScriptRandomGenerator(uint32_t(500 + kill));
        StartMap();
        ExpectPlayable(tag);
        if (HasFatalFailure())
            return;
        Frames(2);
        SetPreferenceStore(nullptr);
        m_Store.reset();
        UseFolder(m_Folder);
    }
}

// The child of the test above: a level start (or a resume of what the
// folder holds) that stops itself at the frame given.
TEST_F(MapPlay, DISABLED_RunInAChildProcess)
{
    const char* mode = std::getenv("TEVLO_MAP_MODE");
    const char* killAt = std::getenv("TEVLO_MAP_KILL_FRAME");
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(killAt, nullptr);
    Vx2FileSystem::CreateFolder(m_Folder);
    UseFilePreferences(m_Folder);
    if (std::string(mode) == "start")
        FreshRunPrefs(2);
    SeedScriptRandomGenerator(uint32_t(std::atoi(std::getenv("TEVLO_MAP_SEED"))));
    map->set_enabled(true);
    const int frames = std::atoi(killAt);
    for (int frame = 1; frame <= frames; ++frame)
        Frames(1);
    ::kill(::getpid(), SIGKILL);
}

// The tutorial's first steps through taps: the callout at the attack node a
// second after the map is laid out, a tap on that node ends the step and
// sends the figure; the battle's callout at the roll button, and the roll
// ends it; at step 10 only the items button acts, and opening the bag ends
// the tutorial for good.
TEST_F(MapPlay, TheTutorialCalloutsStepThroughTaps)
{
    SetPref("firstLevelPass", 0);
    SetPref("currentGameLevel", 1);
    SetPref("resumeSet", 0);
    // The scene's left edge, which keeps the tutorial's first platform in
    // reach of the start.
    map->mapBoundsLeft = -1.6f;
    for (TE::GameObject* button : {battle->rollBTN, battle->reRollBTN, battle->acceptBTN})
        AddBox(button, 0.5f, 0.25f);
    Place(map->eventScreen, 0.0f, 5.0f);
    map->set_enabled(true);
    Frames(2);
    EXPECT_EQ(Pref("currentTutorialCallout"), 0);
    ASSERT_EQ(Nodes().size(), 5u);
    EXPECT_FALSE(map->tutorialCalloutReady);
    ASSERT_TRUE(RunUntil([&] { return TE::Object::op_Implicit(map->tutorialCallout); }, 90)) << "step 0's callout";
    EXPECT_TRUE(map->tutorialCalloutReady);
    auto calloutText = [&] { return U(map->tutorialCallout->GetComponent<tutorialCalloutBehavior>()->myText->get_text()); };
    EXPECT_EQ(calloutText(), "You must defeat the Demon's minions! Tap a platform to move.");
    // The marker is put where the platform was when the callout came up;
    // the platform has drifted on since, by a few frames at most.
    const TE::Vector3 attack = At(map->tutorialObject);
    EXPECT_NEAR(At(map->tutorialMarker).x, attack.x, 2e-3f);
    EXPECT_NEAR(At(map->tutorialMarker).y, attack.y - 0.2f, 2e-3f);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
    ASSERT_TRUE(NodeOf(map->tutorialObject)->revealed);

    TapAt(attack);
    EXPECT_EQ(Pref("currentTutorialCallout"), 1);
    EXPECT_FALSE(map->tutorialCalloutReady);
    EXPECT_EQ(map->playerNodeLocation, map->tutorialObject);
    Frames(1);
    EXPECT_FALSE(TE::Object::op_Implicit(map->tutorialCallout)) << "the step's callout goes";
    ASSERT_TRUE(RunUntil([&] { return TE::Object::op_Implicit(map->tutorialCallout); }, 240)) << "step 1's callout";
    EXPECT_EQ(calloutText(), "Roll Dice to battle! Tap the ROLL button.");
    EXPECT_NEAR(At(map->tutorialMarker).x, At(battle->rollBTN).x, 1e-5f);
    TapAt(At(battle->rollBTN));
    EXPECT_EQ(Pref("currentTutorialCallout"), 2) << "the roll ends step 1";
    EXPECT_FALSE(map->tutorialCalloutReady);

    // Step 10: the map's buttons.
    TE::GameObject* items = Make("itemsBTN");
    TE::GameObject* spells = Make("spellsBTN");
    UIbtnBehavior* itemsButton = Add<UIbtnBehavior>(items);
    UIbtnBehavior* spellsButton = Add<UIbtnBehavior>(spells);
    itemsButton->myText = Add<Glyx::Glyphwell>(Make("label", items));
    spellsButton->myText = Add<Glyx::Glyphwell>(Make("label", spells));
    Frames(1);
    Script([&] {
        itemsButton->myText->set_text(T("Items"));
        spellsButton->myText->set_text(T("Spells"));
    });
    map->inventoryBTN = items;
    // Back on the map: the bag's button takes no press in a room.
    map->lockedForBattle = false;
    SetPref("currentTutorialCallout", 10);
    map->tutorialCalloutReady = true;
    TE::GameObject::Find(T("fadeHolder"))->GetComponent<Fading>()->actionsLockedOut = false;
    Script([&] { spellsButton->OnMouseDown(); });
    EXPECT_FALSE(map->spellBookOpen) << "at step 10 only the items button acts";
    Script([&] { itemsButton->OnMouseDown(); });
    EXPECT_TRUE(map->inventoryOpen);
    EXPECT_EQ(U(itemsButton->myText->get_text()), "Close");
    EXPECT_EQ(Pref("currentTutorialCallout"), 100);
    EXPECT_TRUE(map->tutorialCalloutReady);
    Script([&] { itemsButton->OnMouseDown(); });
    EXPECT_TRUE(map->inventoryOpen) << "a second press within 0.1 s is ignored";
}

// The tutorial switched on again from the front end runs on the level the
// player goes on from, whose second path lays out platforms beside the
// tutorial's five. Step 0 takes only the attack platform: a battle on a
// platform of the second path would leave step 4's treasure platform out of
// reach, and the map would hold every platform back for good.
TEST_F(MapPlay, OnALaterLevelTheTutorialsFirstStepTakesOnlyTheAttackPlatform)
{
    SetPref("firstLevelPass", 0);
    SetPref("currentGameLevel", 2);
    SetPref("resumeSet", 0);
    map->mapBoundsLeft = -1.6f;
    Place(map->eventScreen, 0.0f, 5.0f);
    map->set_enabled(true);
    Frames(2);
    ASSERT_EQ(Pref("currentTutorialCallout"), 0);
    // The second path draws its platforms by chance: it is drawn again
    // until it has laid out one.
    for (int i = 0; i < 100 && Nodes().size() <= 5u; ++i)
        Script([&] { map->createSecondaryPath(); });
    const std::vector<TE::GameObject*> nodes = Nodes();
    ASSERT_GT(nodes.size(), 5u) << "the second path's platforms";
    ASSERT_TRUE(RunUntil([&] { return TE::Object::op_Implicit(map->tutorialCallout); }, 90)) << "step 0's callout";
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
    TE::GameObject* beside = nodes[5];
    NodeOf(beside)->revealed = true;
    TapAt(At(beside));
    EXPECT_EQ(Pref("currentTutorialCallout"), 0) << "a platform of the second path does not end step 0";
    EXPECT_EQ(map->playerNodeLocation, map->startingNode);
    EXPECT_FALSE(map->lockedForBattle);
    TapAt(At(map->tutorialObject));
    EXPECT_EQ(Pref("currentTutorialCallout"), 1);
    EXPECT_EQ(map->playerNodeLocation, map->tutorialObject);
}

// The camera keeps to the level: level 1 never moves sideways, a map
// narrower than 3 rests at its left edge plus 1.5 (one narrower than 1.5,
// which no level lays out, keeps a drag to the right), and a drag moves the
// view only while no panel but the shop is open and the map is not locked.
TEST_F(MapPlay, TheCameraDragsWithinTheLevelAndOnlyWhenNothingBlocksIt)
{
    TE::Transform* camera = map->get_transform();
    InputManager& input = static_cast<InputManager&>(GetManagerTable().GetManager(kInputManagerSlot));
    FreshRunPrefs(2);
    map->set_enabled(true);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
    Frames(30); // the camera's own travel tween is over
    map->mapBoundsLeft = -5.0f;
    auto drag = [&](float fromX, float toX) {
        input.SetMousePosition(Vector2f(fromX, kScreenHeight / 2));
        input.SetKeyState(kMouseButtonKeyCode, true);
        Frames(1);
        input.SetMousePosition(Vector2f(toX, kScreenHeight / 2));
        Frames(2);
        input.SetKeyState(kMouseButtonKeyCode, false);
        Frames(1);
    };
    struct Case
    {
        const char* name;
        int level;
        float right;
        bool locked, spellBook, shop;
        float startX, expectedX;
        float pixels = -200.0f;
    };
    // A drag of 200 pixels to the left moves the view 200 / 200 = 1 unit
    // right, one to the right 1 unit left.
    const Case cases[] = {
        {"level 1 stays at its fixed view", 1, 5.0f, false, false, false, 0.0f, -0.27f},
        {"a drag moves the view on level 2", 2, 5.0f, false, false, false, 0.0f, 1.0f},
        {"a drag stops at the right edge less 1.5", 2, 5.0f, false, false, false, 3.2f, 3.5f},
        {"a narrow map rests at the left edge plus 1.5", 2, -4.0f, false, false, false, -3.5f, -3.5f, 200.0f},
        // Between 1.5 and 3 units wide the right clamp takes a drag to the
        // right back to the right edge less 1.5, and the left clamp then
        // wins: the view rests at the left edge plus 1.5 either way.
        {"a map 2.5 wide rests at the left edge plus 1.5 after a drag to the right", 2, -2.5f, false, false, false, -3.5f, -3.5f},
        {"a map 2.5 wide rests at the left edge plus 1.5 after a drag to the left", 2, -2.5f, false, false, false, -3.5f, -3.5f, 200.0f},
        // Under 1.5 units the right clamp stands down (the left edge is not
        // left of the right edge less 1.5), so a drag to the right is kept.
        // No level lays out a map that narrow: every level past the first
        // has at least 15 nodes on its path, 0.2 or more apart, which makes
        // it at least 2.9 wide, and level 1's view never moves.
        {"a map 1 wide keeps a drag to the right", 2, -4.0f, false, false, false, -3.5f, -2.5f},
        {"no drag while travelling", 2, 5.0f, true, false, false, 0.0f, 0.0f},
        {"no drag with the spell book open", 2, 5.0f, false, true, false, 0.0f, 0.0f},
        {"a drag with the shop open", 2, 5.0f, false, false, true, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        map->currentLevel = c.level;
        map->mapBoundsRight = c.right;
        map->lockedForBattle = c.locked;
        map->spellBookOpen = c.spellBook;
        map->shopOpen = c.shop;
        camera->set_position(TE::Vector3{c.startX, 0.4f, -10.0f});
        drag(kScreenWidth / 2, kScreenWidth / 2 + c.pixels);
        EXPECT_NEAR(camera->get_position().x, c.expectedX, 1e-3f) << c.name;
        EXPECT_NEAR(camera->get_position().y, 0.0f, 1e-5f) << c.name;
    }
}

// The quit button ends the run at any tutorial step: the gems are kept,
// the resume point dropped, the tutorial marked done, and the base screen
// follows the fade.
TEST_F(MapPlay, TheQuitButtonEndsTheRunAtEveryStep)
{
    TE::GameObject* quit = Make("quitBTN");
    UIbtnBehavior* button = Add<UIbtnBehavior>(quit);
    Frames(1);
    Fading* fade = TE::GameObject::Find(T("fadeHolder"))->GetComponent<Fading>();
    for (int step : {0, 3, 7, 100})
    {
        SetPref("currentTutorialCallout", step);
        SetPref("resumeSet", 1);
        SetPref("firstLevelPass", 0);
        ui->currentCurrency = 40 + step;
        fade->actionsLockedOut = false;
        Script([&] { button->OnMouseDown(); });
        EXPECT_EQ(Pref("currentCurrency"), 40 + step) << step;
        EXPECT_EQ(Pref("resumeSet"), 0) << step;
        EXPECT_EQ(Pref("firstLevelPass"), 1) << step;
        EXPECT_EQ(Pref("currentTutorialCallout"), 100) << step;
        EXPECT_TRUE(fade->actionsLockedOut) << step;
        EXPECT_EQ(fade->fadeDir, 1) << step;
        // A locked fade ignores the press.
        SetPref("resumeSet", 1);
        Script([&] { button->OnMouseDown(); });
        EXPECT_EQ(Pref("resumeSet"), 1) << step;
        Frames(7);
    }
}

// Beating the seventh boss writes the checkpoint from the combat stats,
// drops the resume point, shows "Loading Stage: 8" while the old nodes go,
// and builds level 8 two seconds later in the same scene.
TEST_F(MapPlay, TheSeventhBossSavesTheCheckpointAndBuildsLevelEight)
{
    FreshRunPrefs(7);
    SeedScriptRandomGenerator(17);
    loadingScreenBehavior* loading = AddLoadingScreen();
    TE::GameObject* screen = loading->get_gameObject();
    map->set_enabled(true);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
    EXPECT_EQ(map->currentLevel, 7);
    ui->playerDamage = 9;
    ui->playerHealthMax = 50;
    ui->playerHealthCurrent = 31;
    ui->manaMax = 14;
    ui->manaCurrent = 8;
    TE::GameObject* boss = nullptr;
    for (TE::GameObject* node : Nodes())
        if (NodeOf(node)->isBoss)
            boss = node;
    ASSERT_NE(boss, nullptr);
    map->playerNodeLocation = boss;
    const double beaten = Now();
    Script([&] { map->bossBeaten(); });
    EXPECT_EQ(map->currentLevel, 8);
    EXPECT_TRUE(NodeOf(boss)->captured);
    for (const char* key : {"dungeonLevel", "currentGameLevel", "currentCheckpoint"})
        EXPECT_EQ(Pref(key), 8) << key;
    EXPECT_EQ(Pref("checkPointDamage"), 9);
    EXPECT_EQ(Pref("checkPointMaxHealth"), 50);
    EXPECT_EQ(Pref("checkPointCurrentHealth"), 31);
    EXPECT_EQ(Pref("checkPointMaxMana"), 14);
    EXPECT_EQ(Pref("checkPointCurrentMana"), 8);
    EXPECT_EQ(Pref("resumeSet"), 0);
    EXPECT_EQ(Pref("firstLevelPass"), 1);
    EXPECT_EQ(U(loading->myText->get_text()), "Loading Stage: 8");
    EXPECT_NEAR(screen->get_transform()->get_localScale().y, 1.0f, 1e-5f);
    Frames(1);
    EXPECT_TRUE(Nodes().empty()) << "the old level's nodes are gone";
    ASSERT_TRUE(RunUntil([&] { return !Nodes().empty(); }, 180));
    EXPECT_NEAR(Now() - beaten, 2.0, 1.5 / 60.0);
    int critical = 0;
    for (TE::GameObject* node : Nodes())
        critical += NodeOf(node)->isCriticalPath ? 1 : 0;
    EXPECT_EQ(critical, 30) << "level 8's critical path";
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
    EXPECT_EQ(Pref("resumeSet"), 1);
    EXPECT_EQ(Pref("resumeLevel"), 8);
    EXPECT_NEAR(screen->get_transform()->get_localScale().y, 0.0f, 1e-4f) << "the loading screen folded away";
}
