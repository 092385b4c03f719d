// tevlo_playthrough_check <case>: the dice game played from its first scene
// by a script, the way a person would, on the whole player in a child
// process: 1136x640 headless screen, 1/60 s frames, a seeded script random
// generator, a data home of its own, audio into nothing with a clip log; the
// game's developer keys answer the keys it presses.
//   null: the null device (-batchmode), seed 1 twice and seed 2 once;
//   es3: OpenGL ES 3.0 on Mesa, seed 1 twice and seed 2 once, with
//   screenshots (of seed 1's runs) of the base
//   screen, the map, the landed dice, the shop and the game over (PNGs
//   beside the test's log), and every screen seeds 1 and 2 shoot looked at
//   for what a person cannot read (LayoutCheck.h);
//   harness: the harness's own faults (an overrun budget, a tap on nothing,
//   a missing field, ...) must each fail the run with their step, their
//   cause and the last log lines.
// PLAYTHROUGH_SCREEN=<w>x<h> plays on another screen (1024x768: the 4:3
// view, with the layout rules and the screenshots at that size).
// The same seed twice must give the same transcript (every log, analytics
// and audio line in order), the same save and preference bytes and the same
// screenshots; the second seed must reach every milestone.
//
// The script is a person's first game: the base screen, the options, the
// first level's map from the start to its boss (battles by taps, the
// mystery room, a battle won with the developer's Space, the shop, the
// gambling table), a death on level 2, the continue, and the quit back to
// the base screen. The screens move on by themselves or through taps, never
// through a scene loaded by the harness. While it plays, every hit is
// checked against the combat formula and every chest's entries against the
// reward table and the stats (PlaythroughWatch.h); at the end the 33
// preference keys and the save files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>
#include "Checks/Support/GameRunCheck.h"
#include "Checks/Playthrough/Playthrough.h"
#include "Checks/Playthrough/Check/ChildPlaythrough.h"
#include "Checks/Playthrough/Check/LayoutCheck.h"
#include "Checks/Playthrough/Check/ScreenProbe.h"
#include "Checks/Playthrough/Check/PlaythroughWatch.h"
#include "Game/Battle/BattleCallouts.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/awardBehavior.h"
#include "Game/Battle/enemyBuildList.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Items/item.h"
#include "Game/Items/shopBehavior.h"
#include "Game/Items/toolTipBehavior.h"
#include "Game/Map/MapPieces.h"
#include "Game/Map/MapSave.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Screens/RunEnd.h"
#include "Game/Screens/ScreenCommon.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/Host/FilePreferenceStore.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Libraries/Vaultkeep/Vx2Error.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include <regex>
#include "Runtime/Objects/GameObject.h"
#include "Platform/Host/Preferences.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

using GameExpectations::RoundHalfAway;

namespace
{
// The headless screen: 1136x640, or PLAYTHROUGH_SCREEN's.
struct ScreenSize
{
    int width = 1136;
    int height = 640;
    std::string Text() const { return std::to_string(width) + "x" + std::to_string(height); }
};
ScreenSize PlaythroughScreen()
{
    ScreenSize size;
    const char* text = std::getenv("PLAYTHROUGH_SCREEN");
    int w = 0, h = 0;
    if (text != nullptr && std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192)
    {
        size.width = w;
        size.height = h;
    }
    return size;
}

int Fail(const std::string& what) { return ReportCheckFailure("playthrough", what); }

// The files of a folder by name, with their bytes.
std::map<std::string, std::string> ReadFolder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.' && entry->d_type == DT_REG)
                files[entry->d_name] = ReadFileBytes(folder + "/" + entry->d_name);
        closedir(dir);
    }
    return files;
}

// The game's preference keys: the first-start ones, those written later in
// a run, and the engine's own.
const char* const kPreferenceKeys[] = {"lastLevelBeaten", "continuesRemaining", "currentTutorialCallout", "tutorialEnabled",
    "currentCheckpoint", "currentCurrency", "usePreviousRunStats", "runTime", "musicMuted", "sfxMuted", "firstLevelPass", "resumeSet",
    "bestScore", "dataExists", "dungeonLevel", "currentGameLevel", "loadFromCheckpoint", "totalNodesVisited", "checkPointCurrentHealth",
    "checkPointMaxHealth", "checkPointCurrentMana", "checkPointMaxMana", "checkPointDamage", "resumeHealthCurrent", "resumeMaxHealth",
    "resumeManaCurrent", "resumeMaxMana", "resumeDamage", "resumeLevel", "resumeNodesVisited", "highestCombo", "monstersSlain",
    "fastestRun"};
static_assert(sizeof(kPreferenceKeys) / sizeof(kPreferenceKeys[0]) == 33, "the game keeps 33 keys");

struct RunState
{
    bool shots = false;
    // Every screenshot's screen is looked at for texts a person cannot read
    // (LayoutCheck.h), and what it finds kept here.
    bool layout = false;
    std::vector<std::string> layoutFaults;
    std::string shotPrefix;
    std::string home;
    // Rooms entered (battles and the mystery room), as "totalNodesVisited"
    // counts them.
    int rooms = 0;
    // The bag's save as the run's purchases and wins make it.
    std::vector<std::string> bag;
    // The keys the level-1 boss left.
    std::map<std::string, int> checkpoint;
    // The gems when the run was quit.
    int gems = 0;
    // The map as its set-up saved it, nodes in creation order.
    std::vector<MapSave::NodeRecord> nodes;
};

bool LoadSceneByName(Playthrough& p, const char* name)
{
    if (!StartSceneLoad(name))
        return p.Fail(std::string("no scene \"") + name + "\" in the build"), false;
    return p.RunUntil(std::string("the scene ") + name, [name] { return GetLoadedLevelName() == name; }, 200);
}

bool Shot(Playthrough& p, RunState& run, const char* name)
{
    if (!run.shots)
        return true;
    RequestScreenShot(run.shotPrefix + name + ".png", 1);
    // Taken when the next frame is presented.
    if (!p.RunFrames(2))
        return false;
    if (run.layout)
    {
        ScreenShot::WaitForWriterThread();
        RgbImage frame;
        if (!ReadRgbPng(run.shotPrefix + name + ".png", frame))
            return p.Fail(std::string("the screenshot ") + name + " does not read"), false;
        for (const std::string& fault : CheckLayout(name, frame))
            run.layoutFaults.push_back(fault);
        for (const std::string& fault : CheckButtonPlaces(name, VisibleButtons()))
            run.layoutFaults.push_back(fault);
    }
    return true;
}

// A scene fades in over 1.25 s; input is locked out until it has.
constexpr long kFadeFrames = 90;

// The four starting pieces: the save each is kept in, and its kind.
const char* const kStartingEquipment[4][2] = {{"playerHelm", "helm"}, {"playerWeapon", "weapon"}, {"playerSpellbook", "spellbook"},
    {"playerArmor", "armor"}};

int Key(const char* key) { return GetPreferenceStore().GetInt(key, -1); }

// The map's controller while the map scene is loaded.
mapScreenBehavior* MapScript() { return GetLoadedLevelName() == "map" ? mapScreenBehavior::OfMainCamera() : nullptr; }

// The map the node save holds now, nodes in creation order.
bool ReadNodes(Playthrough& p, std::vector<MapSave::NodeRecord>& nodes, const std::string& when)
{
    std::vector<std::string> saved;
    std::string why;
    nodes.clear();
    const Vx2Error error = Vx2::LoadList(MapSave::kIdentifier, saved);
    return Expect(p, error == kVx2Ok && MapSave::Parse(saved, nodes, why),
        "the node save " + when + " is not a map: " + (error != kVx2Ok ? Vx2ErrorMessage(error) : why));
}

// The key holds `value`; otherwise the run fails naming the key and what it
// holds.
bool ExpectKey(Playthrough& p, const char* key, int value)
{
    PreferenceStore& preferences = GetPreferenceStore();
    const std::string held = preferences.HasKey(key) ? std::to_string(preferences.GetInt(key, 0)) : std::string("absent");
    return Expect(p, held == std::to_string(value), std::string("the key ") + key + " holds " + held + ", not " + std::to_string(value));
}

bool ExpectLogged(Playthrough& p, const std::string& line, size_t from = 0)
{
    return Expect(p, p.Logged(line, from), "the run did not log \"" + line + "\"");
}

// Scene 0 comes up on the 1136x640 screen and moves on by itself to the
// base screen, writing the first-start keys on the way; the base screen's
// bag finds no data and starts from the starting equipment.
bool StepStart(Playthrough& p, RunState& run)
{
    if (!p.RunUntil("the first scene \"frontEnd\"", [] { return GetLoadedLevelName() == "frontEnd"; }, 100))
        return false;
    const ScreenManager* screen = GetScreenManagerPtr();
    const ScreenSize wanted = PlaythroughScreen();
    if (!Expect(p, screen != nullptr && screen->GetWidth() == wanted.width && screen->GetHeight() == wanted.height,
            "the screen is not " + wanted.Text()))
        return false;
    if (!p.RunUntil("the base screen \"levelSelect\"", [] { return GetLoadedLevelName() == "levelSelect"; }, 400))
        return false;
    // What a first start leaves, written here rather than taken from the
    // game so that a changed start value shows.
    const std::pair<const char*, int> firstStart[] = {{"lastLevelBeaten", 0}, {"continuesRemaining", 0}, {"currentTutorialCallout", 0},
        {"tutorialEnabled", 1}, {"currentCheckpoint", 1}, {"currentCurrency", 5}, {"usePreviousRunStats", 0}, {"runTime", 0},
        {"musicMuted", 0}, {"sfxMuted", 0}, {"firstLevelPass", 0}, {"resumeSet", 0}, {"bestScore", 10000}};
    for (const auto& [key, value] : firstStart)
        if (!ExpectKey(p, key, value))
            return false;
    if (!p.RunUntil("the bag's start", [&] { return p.Logged("inventory reset"); }, 20) || !ExpectLogged(p, "0 data exists"))
        return false;
    // The bag starts from the four starting pieces and saves them at once.
    for (const auto& [identifier, kind] : kStartingEquipment)
    {
        std::vector<std::string> list;
        const Vx2Error error = Vx2::LoadList(identifier, list);
        const std::vector<std::string> expected = {kind, "1", "0", "1", "1"};
        std::string held;
        for (const std::string& entry : list)
            held += " \"" + entry + "\"";
        if (!Expect(p, error == kVx2Ok && list == expected,
                std::string("the save ") + identifier + " reads" + held + " (" + Vx2ErrorMessage(error) + "), not the starting " + kind))
            return false;
    }
    return p.RunUntil("the base screen's music", [&] { return p.Logged("audio: play frontEndLoop on frontEndLoop"); }, 20) &&
           p.RunFrames(kFadeFrames) && Shot(p, run, "base-screen");
}

// The buttons grow in a moment after the title slides up; before that
// they have no size a touch could find.
bool WaitForButton(Playthrough& p, const char* name)
{
    return p.RunUntil(std::string("the button ") + name + " at full size", [name] { return ButtonGrown(name); }, 300);
}

// The options: the tutorial turned off, then back to the main buttons.
bool StepOptions(Playthrough& p, RunState& run)
{
    if (!WaitForButton(p, "frontEndMenuBTN") || !p.Tap("frontEndMenuBTN") || !p.RunFrames(5) || !Shot(p, run, "options") ||
        !p.Tap("tutorialOffBTN") ||
        !p.RunFrames(5) || !ExpectKey(p, "currentTutorialCallout", 100) || !ExpectKey(p, "firstLevelPass", 1))
        return false;
    if (!p.Tap("optionsBackBTN") || !p.RunFrames(5))
        return false;
    // Scores opens the leaderboards' view: its text reaches the log.
    const size_t before = p.Transcript().size();
    if (!WaitForButton(p, "leaderBoardBTN") || !p.Tap("leaderBoardBTN") || !p.RunFrames(5))
        return false;
    return ExpectLogged(p, "Leaderboards:", before);
}

// The play button starts a run: the hero's spell, a fade, and the map with
// its music.
bool StepPlay(Playthrough& p, RunState&)
{
    if (!WaitForButton(p, "dungeonBTN") || !p.Tap("dungeonBTN") || !ExpectKey(p, "totalNodesVisited", 0))
        return false;
    if (!p.RunUntil("the run's start keys", [] { return Key("continuesRemaining") == 1 && Key("dungeonLevel") == 1; }, 60) ||
        !ExpectKey(p, "currentGameLevel", 1) || !ExpectKey(p, "runTime", 0))
        return false;
    return p.RunUntil("the scene map", [] { return GetLoadedLevelName() == "map"; }, 200) &&
           p.RunUntil("the map's music", [&] { return p.Logged("audio: play battleLoop on battleLoop"); }, 20);
}

// The map's set-up: the level it is on, its ten nodes from the start to
// the boss left to right within the map's bounds, and the resume point
// saved with them.
bool StepMapSetUp(Playthrough& p, RunState& run)
{
    for (const char* line : {"the current level 1", "I think it is the 1", "analytics: progression start 1 none none 5"})
        if (!ExpectLogged(p, line))
            return false;
    if (!p.RunUntil("the map's resume point", [] { return Key("resumeSet") == 1; }, 60) || !ExpectKey(p, "dataExists", 1))
        return false;
    std::vector<std::string> saved;
    const Vx2Error error = Vx2::LoadList(MapSave::kIdentifier, saved);
    if (!Expect(p, error == kVx2Ok, std::string("the node save does not read: ") + Vx2ErrorMessage(error)) ||
        !Expect(p, saved.size() == 80, "the node save holds " + std::to_string(saved.size()) + " strings, not 80 (ten nodes)"))
        return false;
    std::vector<MapSave::NodeRecord> nodes;
    std::string why;
    if (!Expect(p, MapSave::Parse(saved, nodes, why), "the node save is not a map: " + why))
        return false;
    std::string kinds;
    int players = 0;
    bool placed = false;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const MapSave::NodeRecord& node = nodes[i];
        kinds += (i == 0 ? "" : " ") + node.kind;
        players += node.playerHere ? 1 : 0;
        placed = placed || node.x != 0.0f || node.y != 0.0f;
        if (!Expect(p, node.y >= -0.59f && node.y <= 0.7f, "node " + std::to_string(i + 1) + " lies outside the map's height") ||
            !Expect(p, i == 0 || node.x > nodes[i - 1].x, "node " + std::to_string(i + 1) + " is not right of the one before"))
            return false;
    }
    p.Note("nodes " + kinds);
    run.nodes = nodes;
    // The first level's kinds come in a fixed order whatever the seed; only
    // the places move.
    if (!Expect(p, kinds == "start mana attack event attack health shop mana treasure boss", "the first level's nodes are " + kinds) ||
        !Expect(p, nodes.front().playerHere && nodes.back().isBoss, "the player is not on the start, or the last node is no boss") ||
        !Expect(p, players == 1, std::to_string(players) + " nodes hold the player") ||
        !Expect(p, placed, "every node of the saved map lies at 0,0"))
        return false;
    return p.RunFrames(kFadeFrames) && Shot(p, run, "map");
}

// The room's score line: each side's sum ("??" before its dice land) and a
// bonus when there is one.
bool ExpectScores(Playthrough& p, const std::string& when)
{
    static const std::regex pattern(R"(^(\d+|\?\?)( \+ \d+)? VS (\d+|\?\?)( \+ \d+)?$)");
    const std::string scores = p.Field("rollScores", "m_text");
    p.Note(when + ": " + scores);
    return Expect(p, std::regex_match(scores, pattern), "the room's scores read \"" + scores + "\" " + when);
}

bool WaitForLanding(Playthrough& p)
{
    return p.RunUntil("the dice landing",
        [&] { return p.Field("eventScreen", "rollsLeftBeforeCalc") == "0" && ButtonShown("acceptBTN"); }, 400);
}

// How many of a chest's reward lines are in the air.
int RewardLines() { return int(ScriptInstances("treasureContentsBehavior").size()); }

// The first attack node, reached from the start with a tap: rounds of
// roll and accept until a side dies, the first round re-rolled once for
// mana; the chest the win drops opens by itself, and the node is saved as
// captured with the player on it.
bool StepBattle(Playthrough& p, RunState& run)
{
    if (!Expect(p, run.nodes.size() == 10, "no map from the set-up"))
        return false;
    const MapSave::NodeRecord target = run.nodes[2];
    if (!Expect(p, target.kind == "attack" && target.revealed, "node 2 is not an attack node in reach of the start"))
        return false;
    if (!p.TapAt("node 2", target.x, target.y) ||
        !p.RunUntil("the battle at node 2", [&] { return p.Field("eventScreen", "inBattle") == "true" && ButtonShown("rollBTN"); }, 300) ||
        !ExpectScores(p, "before the roll"))
        return false;
    bool rerolled = false;
    for (int round = 1; p.Field("eventScreen", "victorDetermined") == "false"; ++round)
    {
        if (!Expect(p, round <= 40, "no side died in 40 rounds"))
            return false;
        const std::string r = "round " + std::to_string(round);
        if (!p.Tap("rollBTN") || !WaitForLanding(p) || !ExpectScores(p, r + " landed"))
            return false;
        // The first landing on the screen, once the leader's banner is down.
        if (round == 1 && (!p.RunFrames(30) || !Shot(p, run, "landed-dice")))
            return false;
        if (!rerolled)
        {
            // A re-roll costs 2 mana of the 20 the run starts with, and
            // the next one twice that.
            if (!ExpectKey(p, "resumeManaCurrent", 20) || !Expect(p, p.Field("UI", "manaCurrent") == "20", "the run starts with " +
                                                                 p.Field("UI", "manaCurrent") + " mana, not 20"))
                return false;
            if (!p.Tap("reRollBTN") || !WaitForLanding(p) || !ExpectScores(p, r + " re-rolled"))
                return false;
            const std::string mana = p.Field("UI", "manaCurrent"), cost = p.Field("eventScreen", "rerollCost");
            if (!Expect(p, mana == "18" && cost == "4", "after a re-roll the mana is " + mana + " and the next costs " + cost))
                return false;
            rerolled = true;
        }
        const std::string before = p.Field("UI", "playerHealthCurrent") + " " + p.Field("UI", "enemyHealthCurrent");
        if (!p.Tap("acceptBTN") ||
            !p.RunUntil(r + "'s exchange",
                [&] { return p.Field("eventScreen", "victorDetermined") == "true" || ButtonShown("rollBTN"); }, 600))
            return false;
        p.Note(r + " health " + before + " -> " + p.Field("UI", "playerHealthCurrent") + " " + p.Field("UI", "enemyHealthCurrent"));
    }
    if (!Expect(p, p.Field("UI", "playerHealthCurrent") != "0" && std::atoi(p.Field("UI", "playerHealthCurrent").c_str()) > 0,
            "the player lost the first battle"))
        return false;
    // The chest's first two reward lines in the air at once.
    if (!p.RunUntil("the chest's second reward line", [] { return RewardLines() >= 2; }, 300) || !p.RunFrames(10) ||
        !Shot(p, run, "chest-rewards"))
        return false;
    if (!p.RunUntil("the room's close after the chest", [&] { return p.Field("eventScreen", "eventActive") == "false"; }, 600) ||
        !p.RunFrames(10))
        return false;
    ++run.rooms;
    std::vector<MapSave::NodeRecord> nodes;
    if (!ReadNodes(p, nodes, "after the battle") || !Expect(p, nodes.size() == 10, "the node save after the battle is not a map of ten nodes"))
        return false;
    return Expect(p, nodes[2].captured && nodes[2].playerHere, "the node save does not show node 2 captured with the player on it") &&
           ExpectKey(p, "totalNodesVisited", run.rooms);
}

// How many of the live reward chests have opened.
int OpenedChests()
{
    int count = 0;
    for (const auto& [id, instance] : ScriptInstances("awardBehavior"))
        count += static_cast<const awardBehavior*>(instance)->opened ? 1 : 0;
    return count;
}

// The mystery room at node 3, next along: the two dialog dice rolled and
// accepted open exactly one of its chests, and the room closes with the
// node captured.
bool StepMysteryRoom(Playthrough& p, RunState& run)
{
    const MapSave::NodeRecord target = run.nodes[3];
    if (!Expect(p, target.kind == "event", "node 3 is no mystery room") ||
        !p.RunUntil("the map taking taps again", [&] { return p.Field("eventScreen", "eventActive") == "false"; }, 10) ||
        !p.TapAt("node 3", target.x, target.y) ||
        !p.RunUntil("the mystery room at node 3",
            [&] { return p.Field("eventScreen", "inBattle") == "false" && ButtonShown("rollBTN"); }, 300) ||
        !p.Tap("rollBTN") || !WaitForLanding(p) || !p.RunFrames(30) || !Shot(p, run, "mystery-dice"))
        return false;
    p.Note("the room's dice read " + p.Field("eventScreen", "dialogRoll"));
    if (!p.Tap("acceptBTN") || !p.RunUntil("the mystery chest's reward line", [] { return RewardLines() >= 1; }, 300) || !p.RunFrames(15) ||
        !Shot(p, run, "mystery-chest"))
        return false;
    const int opened = OpenedChests();
    if (!Expect(p, opened == 1, std::to_string(opened) + " chests opened in the mystery room, not one"))
        return false;
    if (!p.RunUntil("the room's close", [&] { return p.Field("eventScreen", "eventActive") == "false"; }, 300) || !p.RunFrames(10))
        return false;
    ++run.rooms;
    std::vector<MapSave::NodeRecord> nodes;
    return ReadNodes(p, nodes, "after the mystery room") &&
           Expect(p, nodes.size() == 10 && nodes[3].captured && nodes[3].playerHere,
               "the node save does not show node 3 captured with the player on it") &&
           ExpectKey(p, "totalNodesVisited", run.rooms);
}

// On the map the developer keys change the gems, and the HUD shows what the
// script holds, a value set from outside included.
bool StepDeveloperKeys(Playthrough& p, RunState&)
{
    std::string before, after, shown;
    if (!p.ReadField("UI", "currentCurrency", before) || !p.PressKey("up") || !p.RunFrames(1) || !p.ReadField("UI", "currentCurrency", after) ||
        !p.ReadField("currencyText", "m_text", shown))
        return false;
    if (!Expect(p, after == std::to_string(std::atoi(before.c_str()) + 5) && shown == after, "\"up\" did not add 5 gems: " + before + " -> " +
                                                                                             after + ", the HUD shows " + shown))
        return false;
    if (!p.PressKey("down") || !p.ReadField("UI", "currentCurrency", after) || !Expect(p, after == "0", "\"down\" left " + after + " gems"))
        return false;
    return p.SetField("UI", "currentCurrency", "7") && p.RunFrames(1) && p.ReadField("currencyText", "m_text", shown) &&
           Expect(p, shown == "7", "the HUD shows " + shown + " gems after they were set to 7");
}

// The map takes taps: no room or panel open, no travel, the fade done.
bool MapIdle()
{
    mapScreenBehavior* map = MapScript();
    return map != nullptr && map->theEventScript != nullptr && !map->theEventScript->eventActive && !map->lockedForBattle &&
           !map->shopOpen && !map->gambleOpen && !map->spellBookOpen && !map->inventoryOpen && map->tutorialCalloutReady &&
           ScreenCommon::InputAllowed();
}

// A tap on the node `index` of the saved map, once the map takes taps;
// the node must be of `kind` and in reach (revealed or captured).
bool TravelTo(Playthrough& p, size_t index, const char* kind)
{
    std::vector<MapSave::NodeRecord> nodes;
    if (!p.RunUntil("the map taking taps", MapIdle, 300) || !ReadNodes(p, nodes, "before the travel"))
        return false;
    const std::string label = "node " + std::to_string(index);
    if (!Expect(p, index < nodes.size() && nodes[index].kind == kind, label + " is no " + kind + " node") ||
        !Expect(p, nodes[index].revealed || nodes[index].captured, label + " is not in reach"))
        return false;
    return p.TapAt(label, nodes[index].x, nodes[index].y);
}

eventBehavior* Room()
{
    mapScreenBehavior* map = MapScript();
    return map != nullptr ? map->theEventScript : nullptr;
}

bool BattleShown()
{
    eventBehavior* room = Room();
    return room != nullptr && room->eventActive && room->inBattle && ButtonShown("rollBTN");
}

// The room closed and the node saved as captured with the player on it;
// one more room counted.
bool RoomClosedOn(Playthrough& p, RunState& run, size_t index)
{
    if (!p.RunUntil("the room's close", [] { return Room() != nullptr && !Room()->eventActive; }, 600) || !p.RunFrames(10))
        return false;
    std::vector<MapSave::NodeRecord> nodes;
    if (!ReadNodes(p, nodes, "after the room"))
        return false;
    return Expect(p, index < nodes.size() && nodes[index].captured && nodes[index].playerHere,
               "the node save does not show node " + std::to_string(index) + " captured with the player on it") &&
           ExpectKey(p, "totalNodesVisited", run.rooms);
}

// The map's spell book opened over the map, its first face selected (the
// panel names it on its own line), shot, and closed: the panel shows the
// faces of the equipped book and takes its selected line away with it.
bool StepSpellBook(Playthrough& p, RunState& run)
{
    if (!p.Tap("spellsBTN") || !p.RunUntil("the spell book", [] { return MapScript() != nullptr && MapScript()->spellBookOpen; }, 30) ||
        !p.RunFrames(20) || !p.Tap("spellIcon1") || !p.RunFrames(10))
        return false;
    spellIconBehavior* first = nullptr;
    for (const auto& [id, found] : ScriptBehaviours("spellIconBehavior"))
        if (static_cast<spellIconBehavior*>(found.second)->slotNumber == 1)
            first = static_cast<spellIconBehavior*>(found.second);
    if (!Expect(p, first != nullptr && first->selected, "a tap on the first spell icon did not select it") || !Shot(p, run, "spell-book") ||
        !p.Tap("spellsBTN") || !p.RunUntil("the spell book's close", [] { return !MapScript()->spellBookOpen; }, 30))
        return false;
    return p.RunFrames(30);
}

// A battle node won at once with the developer's Space, pressed before the
// first roll: the enemy takes 9999, its chest pays out and the room closes.
bool WinBySpace(Playthrough& p, RunState& run, size_t index, const char* kind)
{
    if (!TravelTo(p, index, kind) || !p.RunUntil("the battle at node " + std::to_string(index), BattleShown, 300))
        return false;
    ++run.rooms;
    if (!p.PressKey("space") || !Expect(p, Room()->victorDetermined, "Space did not end the battle at node " + std::to_string(index)))
        return false;
    return RoomClosedOn(p, run, index);
}

// A battle node won by the dice, as a person wins it: rounds of roll and
// accept until a side dies, a losing roll re-rolled while the mana pays for
// it; the player must be the one left standing.
bool WinByRolling(Playthrough& p, RunState& run, size_t index, const char* kind)
{
    const std::string node = "node " + std::to_string(index);
    if (!TravelTo(p, index, kind) || !p.RunUntil("the battle at " + node, BattleShown, 300))
        return false;
    ++run.rooms;
    UIscript* ui = MapScript()->theUIscript;
    for (int round = 1; !Room()->victorDetermined; ++round)
    {
        const std::string r = node + " round " + std::to_string(round);
        if (!Expect(p, round <= 40, "no side died in 40 rounds at " + node) || !p.Tap("rollBTN") || !WaitForLanding(p) ||
            !ExpectScores(p, r + " landed"))
            return false;
        while (Room()->PlayerTotal() < Room()->EnemyTotal() && ui->manaCurrent >= Room()->rerollCost && ButtonShown("reRollBTN"))
            if (!p.Tap("reRollBTN") || !WaitForLanding(p) || !ExpectScores(p, r + " re-rolled"))
                return false;
        if (!p.Tap("acceptBTN") ||
            !p.RunUntil(r + "'s exchange", [] { return Room()->victorDetermined || ButtonShown("rollBTN"); }, 600))
            return false;
    }
    if (!Expect(p, std::atoi(p.Field("UI", "playerHealthCurrent").c_str()) > 0, "the player lost the battle at " + node))
        return false;
    return RoomClosedOn(p, run, index);
}

// An item as its five strings in the save.
std::vector<std::string> ItemStrings(const item* thing)
{
    return {GameText::U(thing->equipType), std::to_string(thing->rarety), std::to_string(thing->itemLevel), std::to_string(thing->powerRoll),
        std::to_string(thing->isStartEquip)};
}

bool ReadBag(Playthrough& p, std::vector<std::string>& bag)
{
    bag.clear();
    const Vx2Error error = Vx2::LoadList("playerInventory", bag);
    return Expect(p, error == kVx2Ok && bag.size() % 5 == 0, std::string("the bag's save does not read: ") + Vx2ErrorMessage(error));
}

// The bag's save holds what it held before and `added` at its end.
bool ExpectBagGrew(Playthrough& p, const std::vector<std::string>& before, const std::vector<std::string>& added, const char* how)
{
    std::vector<std::string> now, expected = before;
    expected.insert(expected.end(), added.begin(), added.end());
    if (!ReadBag(p, now))
        return false;
    std::string held;
    for (const std::string& s : now)
        held += " " + s;
    return Expect(p, now == expected, std::string("after ") + how + " the bag's save holds" + held);
}

// The shop at node 6, after the battles at nodes 4 and 5 won with Space:
// its prices at level 1, health bought for one gem (saved at once), the
// item bought when the gems reach it (the bag's save grows by its five
// strings), and the close, which captures the node.
bool StepShop(Playthrough& p, RunState& run)
{
    if (!WinByRolling(p, run, 4, "attack") || !WinByRolling(p, run, 5, "health"))
        return false;
    // Health sells only below its maximum when the shop opens (a shop that
    // opens on full health refuses it for the visit), and a first battle
    // won unhurt leaves it full.
    UIscript* display = MapScript()->theUIscript;
    if (display->playerHealthCurrent >= display->playerHealthMax &&
        !p.SetField("UI", "playerHealthCurrent", std::to_string(display->playerHealthMax - 10)))
        return false;
    if (!TravelTo(p, 6, "shop"))
        return false;
    if (!p.RunUntil("the shop",
            [] { return MapScript() != nullptr && MapScript()->shopOpen && ButtonShown("shopItem1") && ButtonShown("shopCloseBTN"); }, 300))
        return false;
    shopBehavior* shop = MapScript()->theShopScript;
    UIscript* ui = MapScript()->theUIscript;
    const int prices[3] = {shop->item1Rarity, shop->item2Rarity, shop->item3Rarity};
    std::string shown[3];
    for (int i = 0; i < 3; ++i)
    {
        TevloEngine::GameObject* offer = i == 0 ? shop->item1 : i == 1 ? shop->item2 : shop->item3;
        shopItemBehavior* script = offer->GetComponent<shopItemBehavior>();
        shown[i] = script != nullptr && script->quantityText != nullptr ? GameText::U(script->quantityText->get_text()) : "";
    }
    p.Note("shop prices " + shown[0] + " " + shown[1] + " " + shown[2]);
    if (!Expect(p, prices[0] == 1 && prices[1] == 1 && prices[2] == 10, "the level-1 shop's prices are not 1, 1 and 10") ||
        !Expect(p, shown[0] == "1" && (shown[1] == "1" || shown[1] == "FULL") && shown[2] == "10", "the offers show the prices " + shown[0] +
                                                                                                 " " + shown[1] + " " + shown[2]) ||
        !p.RunFrames(60) || !Shot(p, run, "shop"))
        return false;
    // The offered item's card, as a person looks at it before buying: open,
    // shot, and closed by its X.
    gambleItemHolderBehavior* card =
        TevloEngine::Object::op_Implicit(shop->shopItemHolder) ? shop->shopItemHolder->GetComponent<gambleItemHolderBehavior>() : nullptr;
    auto cardOpen = [] { return FirstScript<toolTipBehavior>("toolTipBehavior") != nullptr; };
    if (!Expect(p, card != nullptr, "the shop has no card for its item"))
        return false;
    const TevloEngine::Vector3 at = shop->shopItemHolder->get_transform()->get_position();
    if (!p.TapAt("the item's card", at.x, at.y) || !p.RunUntil("the item's card", cardOpen, 60) || !p.RunFrames(30) ||
        !Shot(p, run, "item-popup") || !p.Tap("closeBTN") || !p.RunUntil("the card's close", [&] { return !cardOpen(); }, 60) ||
        !p.RunFrames(20))
        return false;
    // The developer's gems make the item affordable.
    while (ui->currentCurrency < prices[0] + prices[2])
        if (!p.PressKey("up"))
            return false;
    const int gems = ui->currentCurrency, health = ui->playerHealthCurrent;
    if (!p.Tap("shopItem1"))
        return false;
    const int healed = std::min(ui->playerHealthMax, health + RoundHalfAway(float(ui->playerHealthMax) * 0.33f));
    if (!Expect(p, ui->currentCurrency == gems - 1 && Key("currentCurrency") == gems - 1,
            "buying health left " + std::to_string(ui->currentCurrency) + " gems shown and " + std::to_string(Key("currentCurrency")) +
                " saved of " + std::to_string(gems)) ||
        !Expect(p, ui->playerHealthCurrent == healed, "buying health healed to " + std::to_string(ui->playerHealthCurrent) + ", not " +
                                                          std::to_string(healed)))
        return false;
    std::vector<std::string> bag;
    if (!ReadBag(p, bag))
        return false;
    const std::vector<std::string> offered = ItemStrings(shop->shopEquipItem);
    // The item's slot shows its card, which a tap opens: the item is
    // bought through its offer's Buy.
    shopItemBehavior* itemOffer =
        TevloEngine::Object::op_Implicit(shop->item3) ? shop->item3->GetComponent<shopItemBehavior>() : nullptr;
    if (!Expect(p, itemOffer != nullptr && TevloEngine::Object::op_Implicit(itemOffer->buyBTN), "the item's offer has no Buy"))
        return false;
    const TevloEngine::Vector3 buy = itemOffer->buyBTN->get_transform()->get_position();
    if (!p.TapAt("the item's Buy", buy.x, buy.y) ||
        !Expect(p, Key("currentCurrency") == gems - 11 && shop->itemPurchased, "the item did not sell for 10 gems") ||
        !ExpectBagGrew(p, bag, offered, "buying the item"))
        return false;
    run.bag.insert(run.bag.end(), offered.begin(), offered.end());
    p.Note("bought " + GameText::U(shop->shopEquipItem->name));
    if (!p.Tap("shopCloseBTN") || !p.RunUntil("the shop's close", [] { return MapScript() != nullptr && !MapScript()->shopOpen; }, 60) ||
        !p.RunFrames(10))
        return false;
    std::vector<MapSave::NodeRecord> nodes;
    return ReadNodes(p, nodes, "after the shop") &&
           Expect(p, nodes[6].captured && nodes[6].playerHere, "the node save does not show the shop captured with the player on it");
}

// The gambling table at node 8, after the battle at node 7 won with Space:
// the first roll for chest 1 is free; a win is claimed (the bag's save
// grows), a miss quits with nothing. Either way the node is captured.
bool StepGamble(Playthrough& p, RunState& run)
{
    if (!WinBySpace(p, run, 7, "mana") || !TravelTo(p, 8, "treasure"))
        return false;
    gambleBehavior* gamble = MapScript()->theGambleScript;
    UIscript* ui = MapScript()->theUIscript;
    if (!p.RunUntil("the gambling table",
            [&] { return MapScript()->gambleOpen && gamble->readyToRoll && ButtonShown("chanceBTN") && ButtonShown("acceptBTN"); }, 400) ||
        !Shot(p, run, "gambling-table"))
        return false;
    const std::string enemy = ui->enemyHealthText != nullptr ? GameText::U(ui->enemyHealthText->get_text()) : "";
    if (!Expect(p, enemy == "??? / ???", "the gambling table's HUD shows the last enemy's health \"" + enemy + "\""))
        return false;
    if (!Expect(p, gamble->rerollCost == 1 && gamble->currentOrderNumber == 1, "the level-1 table does not start at chest 1 with rolls of 1 gem") ||
        !Expect(p, gamble->goalRollHigh - gamble->goalRollLow == 4 && gamble->goalRollLow >= 2 && gamble->goalRollHigh <= 12,
            "chest 1's goal is not five sums wide within 2 to 12"))
        return false;
    const int gems = ui->currentCurrency, saved = Key("currentCurrency");
    if (!p.Tap("chanceBTN") ||
        !p.RunUntil("the gamble dice", [&] { return gamble->totalRolls == 2 && (gamble->readyToRoll || gamble->roundWon); }, 200) ||
        !p.RunFrames(30))
        return false;
    p.Note("the gamble rolled " + std::to_string(gamble->playerRoll) + " for the goal " + std::to_string(gamble->goalRollLow) + " - " +
           std::to_string(gamble->goalRollHigh) + (gamble->roundWon ? ": won" : ": missed"));
    const bool inside = gamble->playerRoll >= gamble->goalRollLow && gamble->playerRoll <= gamble->goalRollHigh;
    if (!Expect(p, ui->currentCurrency == gems && Key("currentCurrency") == saved, "the free roll cost gems") ||
        !Expect(p, inside == gamble->roundWon, "the roll's sum and the win disagree"))
        return false;
    std::vector<std::string> bag, won;
    if (!ReadBag(p, bag))
        return false;
    if (gamble->roundWon)
    {
        gambleItemHolderBehavior* holder = gamble->gambleItem != nullptr ? gamble->gambleItem->GetComponent<gambleItemHolderBehavior>() : nullptr;
        if (!Expect(p, holder != nullptr && holder->myItem != nullptr, "the won chest shows no item"))
            return false;
        won = ItemStrings(holder->myItem);
    }
    if (!p.Tap("acceptBTN") || !p.RunUntil("the table's close", [] { return MapScript() != nullptr && !MapScript()->gambleOpen; }, 60) ||
        !p.RunFrames(10) || !ExpectBagGrew(p, bag, won, won.empty() ? "quitting the table" : "claiming the item"))
        return false;
    run.bag.insert(run.bag.end(), won.begin(), won.end());
    std::vector<MapSave::NodeRecord> nodes;
    return ReadNodes(p, nodes, "after the table") &&
           Expect(p, nodes[8].captured && nodes[8].playerHere, "the node save does not show the table captured with the player on it");
}

int SpriteId(TevloEngine::SpriteRenderer* renderer)
{
    return renderer != nullptr ? ScriptingObjectToObject<::SpriteRenderer>(renderer).GetSprite().GetInstanceID() : 0;
}
int ObjectId(void* scriptObject)
{
    return scriptObject != nullptr ? ScriptingObjectToObject<::Object>(static_cast<ScriptObject*>(scriptObject)).GetInstanceID() : 0;
}

// The level-1 boss at node 9: its backdrop, its music, three times the
// health of its scaled type; won with Space, its chest, then the
// checkpoint of level 2 and the loading screen while level 2 is built.
bool StepBoss(Playthrough& p, RunState& run)
{
    const size_t from = p.Transcript().size();
    if (!TravelTo(p, 9, "boss") || !p.RunUntil("the boss battle", BattleShown, 300))
        return false;
    ++run.rooms;
    // A re-roll makes the Skeleton boss roll again with its taunt, which
    // stands in its bubble and is shot once it has grown to its size; the
    // dice land before the boss is beaten.
    auto taunt = [] {
        traitCalloutBehavior* callout = FirstScript<traitCalloutBehavior>("traitCalloutBehavior");
        return callout != nullptr && callout->get_transform()->get_localScale().x >= 0.99f ? callout : nullptr;
    };
    if (!p.Tap("rollBTN") || !WaitForLanding(p) || !Expect(p, ButtonShown("reRollBTN"), "the boss room offers no re-roll") ||
        !p.Tap("reRollBTN") || !p.RunUntil("the boss's taunt", [&] { return taunt() != nullptr; }, 120) ||
        !Expect(p, GameText::U(taunt()->myText->get_text()) == "We both roll!", "the level-1 boss's taunt is not \"We both roll!\"") ||
        !Shot(p, run, "boss-taunt") || !WaitForLanding(p))
        return false;
    eventBehavior* room = Room();
    UIscript* ui = MapScript()->theUIscript;
    // A Skeleton's health of 5 and damage of 3 grow 20 % per room played
    // on the level (no level growth on level 1); a boss has three times the
    // health.
    const int played = room->numberOfNodesVisited - 1;
    const float growth = 0.2f * float(played) + 1.0f;
    const int health = 3 * RoundHalfAway(5.0f * growth), damage = RoundHalfAway(3.0f * growth);
    p.Note("the boss after " + std::to_string(played) + " rooms: health " + std::to_string(ui->enemyHealthMax) + ", damage " +
           std::to_string(ui->enemyDamage));
    if (!Expect(p, SpriteId(room->battleScreenRenderer) == ObjectId(room->battleScreen1Boss),
                "the boss battle does not show level 1's boss backdrop") ||
        !ExpectLogged(p, "audio: play bossLoop on bossLoop", from) || !ExpectLogged(p, "audio: stop battleLoop on battleLoop", from) ||
        !Expect(p, GameText::U(room->enemySetupScript->enemyType) == "Skeleton" && room->enemySetupScript->isBoss, "level 1's boss is no Skeleton") ||
        !Expect(p, ui->enemyHealthMax == health && ui->enemyHealthCurrent == health,
            "the boss's health is " + std::to_string(ui->enemyHealthMax) + ", not " + std::to_string(health)) ||
        !Expect(p, ui->enemyDamage == damage, "the level-1 boss's damage is " + std::to_string(ui->enemyDamage) + ", not " + std::to_string(damage)))
        return false;
    if (!p.PressKey("space") || !Expect(p, room->victorDetermined, "Space did not beat the boss"))
        return false;
    // The boss's room closes into the checkpoint: the stats as the chest
    // left them become the checkpoint's.
    PlayerStats stats;
    if (!p.RunUntil("the boss room's close", [&] {
            PlayerStats::Read(stats);
            return !room->eventActive;
        }, 600))
        return false;
    run.checkpoint = {{"checkPointDamage", stats.damage}, {"checkPointMaxHealth", stats.healthMax}, {"checkPointMaxMana", stats.manaMax},
        {"checkPointCurrentHealth", stats.health}, {"checkPointCurrentMana", stats.mana}, {"currentCheckpoint", 2}, {"dungeonLevel", 2},
        {"currentGameLevel", 2}, {"resumeSet", 0}, {"firstLevelPass", 1}};
    for (const auto& [key, value] : run.checkpoint)
        if (!ExpectKey(p, key.c_str(), value))
            return false;
    loadingScreenBehavior* loading = FirstScript<loadingScreenBehavior>("loadingScreenBehavior");
    const std::string shown = loading != nullptr && loading->myText != nullptr ? GameText::U(loading->myText->get_text()) : "";
    if (!ExpectLogged(p, "analytics: progression complete 1 none none " + std::to_string(Key("currentCurrency")), from) ||
        !Expect(p, shown == "Loading Stage: 2", "the loading screen reads \"" + shown + "\""))
        return false;
    // Level 2 is built 2 s later, on the same screen.
    const size_t built = p.Transcript().size();
    if (!p.RunUntil("level 2's map", [&] { return p.Logged("the current level 2", built) && Key("resumeSet") == 1; }, 300) ||
        !ReadNodes(p, run.nodes, "of level 2"))
        return false;
    std::string kinds;
    for (const MapSave::NodeRecord& node : run.nodes)
        kinds += " " + node.kind;
    p.Note("level 2's nodes" + kinds);
    int bosses = 0;
    for (const MapSave::NodeRecord& node : run.nodes)
        bosses += node.isBoss && node.kind == "boss" ? 1 : 0;
    return Expect(p, MapScript()->currentLevel == 2 && run.nodes.front().kind == "start" && bosses == 1,
        "level 2's map does not run from a start to one boss");
}

// Death on level 2: the player's health set to 1 before each battle, rounds
// played by taps until the enemy's side wins one (a won battle moves on to
// the next node in reach). The death saves the gems and the run time, and
// the game-over screen offers the continue, which adds 5 gems and starts
// level 2 again with the checkpoint's stats.
bool StepGameOver(Playthrough& p, RunState& run)
{
    UIscript* ui = MapScript()->theUIscript;
    for (int battle = 0; MapScript() != nullptr && ui->playerHealthCurrent > 0; ++battle)
    {
        std::vector<MapSave::NodeRecord> nodes;
        if (!Expect(p, battle < 8, "the player outlived eight battles at 1 health") || !p.RunUntil("the map taking taps", MapIdle, 300) ||
            !ReadNodes(p, nodes, "on level 2"))
            return false;
        size_t target = nodes.size();
        for (size_t i = 0; i < nodes.size() && target == nodes.size(); ++i)
            if (nodes[i].revealed && !nodes[i].captured && (nodes[i].kind == "attack" || nodes[i].kind == "mana" || nodes[i].kind == "health"))
                target = i;
        if (!Expect(p, target < nodes.size(), "no battle node in reach on level 2") || !TravelTo(p, target, nodes[target].kind.c_str()) ||
            !p.RunUntil("the battle at node " + std::to_string(target), BattleShown, 300))
            return false;
        ++run.rooms;
        if (!p.SetField("UI", "playerHealthCurrent", "1"))
            return false;
        eventBehavior* room = Room();
        for (int round = 1; !room->victorDetermined; ++round)
        {
            if (!Expect(p, round <= 40, "no side died in 40 rounds") || !p.Tap("rollBTN") ||
                !p.RunUntil("the dice landing",
                            [&] { return room->victorDetermined || (room->rollsLeftBeforeCalc == 0 && ButtonShown("acceptBTN")); }, 400))
                return false;
            if (room->victorDetermined)
                break;
            if (!p.Tap("acceptBTN") || !p.RunUntil("the exchange", [&] { return room->victorDetermined || ButtonShown("rollBTN"); }, 600))
                return false;
        }
        if (ui->playerHealthCurrent > 0 && !RoomClosedOn(p, run, target))
            return false;
    }
    // The death stores the run's gems and time at once; the game-over scene
    // follows the fade.
    const int gems = ui->currentCurrency, runTime = ui->runTime;
    const size_t from = p.Transcript().size();
    if (!ExpectKey(p, "currentCurrency", gems) || !ExpectKey(p, "runTime", runTime) ||
        !p.RunUntil("the scene gameOver", [] { return GetLoadedLevelName() == "gameOver"; }, 200) || !ExpectKey(p, "resumeSet", 0) ||
        !ExpectLogged(p, "analytics: progression fail 2 none none " + std::to_string(gems), from))
        return false;
    gameOverBehavior* screen = FirstScript<gameOverBehavior>("gameOverBehavior");
    gameOverBTNS* button = screen != nullptr && screen->continueBTN != nullptr ? screen->continueBTN->GetComponent<gameOverBTNS>() : nullptr;
    auto* look = button != nullptr ? &ScriptingObjectToObject<::GameObject>(screen->continueBTN) : nullptr;
    ::SpriteRenderer* renderer = look != nullptr ? look->QueryComponentOfType<::SpriteRenderer>() : nullptr;
    if (!Expect(p, renderer != nullptr && renderer->GetSprite().GetInstanceID() != ObjectId(button->greyBTN) &&
                       GameText::U(screen->continueText->get_text()).find("No continues") == std::string::npos,
            "the game-over screen's continue is grey with one continue left") ||
        !ExpectKey(p, "continuesRemaining", 1) || !p.RunFrames(kFadeFrames) || !Shot(p, run, "game-over"))
        return false;
    if (!p.Tap("continueBTN") || !ExpectKey(p, "currentCurrency", gems + 5) || !ExpectKey(p, "continuesRemaining", 0) ||
        !ExpectKey(p, "loadFromCheckpoint", 1) || !ExpectKey(p, "dungeonLevel", 2) || !ExpectKey(p, "usePreviousRunStats", 1))
        return false;
    const size_t continued = p.Transcript().size();
    if (!p.RunUntil("level 2 again",
                    [&] { return GetLoadedLevelName() == "map" && p.Logged("the current level 2", continued) && Key("resumeSet") == 1; },
            500))
        return false;
    ui = MapScript()->theUIscript;
    const int damage = run.checkpoint["checkPointDamage"], healthMax = run.checkpoint["checkPointMaxHealth"],
              manaMax = run.checkpoint["checkPointMaxMana"];
    return Expect(p, ui->playerDamage == damage && ui->playerHealthMax == healthMax && ui->manaMax == manaMax &&
                         ui->playerHealthCurrent == healthMax &&
                         ui->manaCurrent == manaMax,
               "the continued run does not start with the checkpoint's damage, health and mana at full") &&
           Expect(p, ui->currentCurrency == gems + 5, "the continued run shows " + std::to_string(ui->currentCurrency) + " gems") &&
           ExpectKey(p, "loadFromCheckpoint", 0) && ExpectKey(p, "usePreviousRunStats", 0) && ExpectKey(p, "currentCheckpoint", 2);
}

// The quit: the menu opened and its quit button tapped end the run and go
// back to the base screen, the preferences on disk as the store holds them.
bool StepQuit(Playthrough& p, RunState& run)
{
    if (!p.RunUntil("the map taking taps", MapIdle, 300) || !p.Tap("menuBTN") ||
        !p.RunUntil("the menu", [] { return MapScript()->spellBookOpen && ButtonShown("quitBTN"); }, 120))
        return false;
    run.gems = MapScript()->theUIscript->currentCurrency;
    const size_t back = p.Transcript().size();
    if (!p.Tap("quitBTN") || !ExpectKey(p, "currentCurrency", run.gems) || !ExpectKey(p, "resumeSet", 0) ||
        !ExpectKey(p, "firstLevelPass", 1) || !ExpectKey(p, "currentTutorialCallout", 100) ||
        !p.RunUntil("the base screen \"levelSelect\"", [] { return GetLoadedLevelName() == "levelSelect"; }, 200))
        return false;
    if (!p.RunUntil("the base screen's music", [&] { return p.Logged("audio: play frontEndLoop on frontEndLoop", back); }, 30) ||
        !p.RunFrames(kFadeFrames))
        return false;
    // Every frame that changed a key wrote them all.
    FilePreferenceStore disk(run.home + "/preferences");
    PreferenceStore& store = GetPreferenceStore();
    for (const char* key : kPreferenceKeys)
        if (!Expect(p, disk.HasKey(key) == store.HasKey(key) && disk.GetInt(key, -1) == store.GetInt(key, -1),
                std::string("the preferences file holds another ") + key + " than the store"))
            return false;
    return true;
}

// The bytes the save library writes for `list`, by a scratch save.
std::string EncodedList(const RunState& run, const std::vector<std::string>& list)
{
    const char* scratch = "playthroughScratch";
    if (Vx2::SaveList(list, scratch) != kVx2Ok)
        return std::string();
    const std::string path = run.home + "/documents/" + scratch;
    const std::string bytes = ReadFileBytes(path);
    std::remove(path.c_str());
    return bytes;
}

// What the run left: the 33 keys, and the save files through the save
// library (the equipment and the bag byte for byte, the node save of the
// last map by its structure).
bool StepFinalState(Playthrough& p, RunState& run)
{
    std::map<std::string, int> expected = {{"lastLevelBeaten", 1}, {"continuesRemaining", 0}, {"currentTutorialCallout", 100},
        {"tutorialEnabled", 1}, {"currentCheckpoint", 2}, {"currentCurrency", run.gems}, {"usePreviousRunStats", 0}, {"runTime", 0},
        {"musicMuted", 0}, {"sfxMuted", 0}, {"firstLevelPass", 1}, {"resumeSet", 0}, {"bestScore", 10000}, {"dataExists", 1},
        {"dungeonLevel", 2}, {"currentGameLevel", 0}, {"loadFromCheckpoint", 0}, {"totalNodesVisited", run.rooms}};
    for (const char* key : {"checkPointCurrentHealth", "checkPointMaxHealth", "checkPointCurrentMana", "checkPointMaxMana", "checkPointDamage"})
        expected[key] = run.checkpoint[key];
    // The continued level's set-up saved its resume point last: the
    // checkpoint's stats at full, level 2, no rooms played.
    const std::pair<const char*, const char*> resumed[] = {{"resumeDamage", "checkPointDamage"}, {"resumeMaxHealth", "checkPointMaxHealth"},
        {"resumeHealthCurrent", "checkPointMaxHealth"}, {"resumeMaxMana", "checkPointMaxMana"}, {"resumeManaCurrent", "checkPointMaxMana"}};
    for (const auto& [key, from] : resumed)
        expected[key] = run.checkpoint[from];
    expected["resumeLevel"] = 2;
    expected["resumeNodesVisited"] = 0;
    for (const char* key : kPreferenceKeys)
    {
        auto it = expected.find(key);
        // The leaderboard keys nothing writes stay absent.
        if (it == expected.end() ? !Expect(p, !GetPreferenceStore().HasKey(key), std::string("the key ") + key + " was written")
                                 : !ExpectKey(p, key, it->second))
            return false;
    }
    if (!Expect(p, expected.size() == 30, "the final keys' table does not cover the 30 written keys"))
        return false;
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    for (const auto& [identifier, kind] : kStartingEquipment)
        lists.push_back({identifier, {kind, "1", "0", "1", "1"}});
    lists.push_back({"playerInventory", run.bag});
    for (const auto& [identifier, list] : lists)
    {
        std::vector<std::string> held;
        const Vx2Error error = Vx2::LoadList(identifier, held);
        const std::string bytes = ReadFileBytes(run.home + "/documents/" + identifier);
        if (!Expect(p, error == kVx2Ok && held == list, "the save " + identifier + " does not read as the run left it") ||
            !Expect(p, !bytes.empty() && bytes == EncodedList(run, list), "the save " + identifier + " holds other bytes than its list"))
            return false;
    }
    std::vector<MapSave::NodeRecord> nodes;
    if (!ReadNodes(p, nodes, "at the end"))
        return false;
    int players = 0, bosses = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        players += nodes[i].playerHere ? 1 : 0;
        bosses += nodes[i].isBoss && nodes[i].kind == "boss" ? 1 : 0;
        if (!Expect(p, std::isfinite(nodes[i].x) && std::isfinite(nodes[i].y) && nodes[i].y >= -0.59f && nodes[i].y <= 0.7f,
                "node " + std::to_string(i) + " of the last map lies outside the map's height"))
            return false;
    }
    return Expect(p, nodes.size() >= 2 && nodes.front().kind == "start" && nodes.front().playerHere && players == 1 && bosses == 1,
        "the last map's save does not run from the start, with the player, to its one boss");
}

struct Step
{
    const char* name;
    long budget;
    bool (*run)(Playthrough&, RunState&);
};
const Step kSteps[] = {
    {"start", 450, StepStart},
    {"options", 200, StepOptions},
    {"play", 200, StepPlay},
    {"map set-up", 200, StepMapSetUp},
    {"spell book", 200, StepSpellBook},
    {"battle", 3000, StepBattle},
    {"mystery room", 600, StepMysteryRoom},
    {"developer keys", 60, StepDeveloperKeys},
    {"shop", 7000, StepShop},
    {"gamble", 900, StepGamble},
    {"boss", 1600, StepBoss},
    {"game over", 4000, StepGameOver},
    {"quit", 300, StepQuit},
    {"final state", 10, StepFinalState},
};

// The child: one playthrough; the transcript, the preference keys and a
// verdict are written into the data home.
int RunChild(const std::string& bundle, const std::string& home, const std::string& seed, const std::string& which)
{
    std::vector<std::string> args = {"-bundle", bundle, "-screen", PlaythroughScreen().Text(), "-fixed-delta", "1/60", "-seed", seed,
        "-data-home", home, "-nosound"};
    if (which == "null")
        args.push_back("-batchmode");
    RunState run;
    run.shots = which == "es3";
    run.layout = which == "es3";
    run.shotPrefix = home + "/shot-";
    run.home = home;
    std::string failure;
    std::vector<std::string> transcript;
    {
        Playthrough p(args);
        HitWatch hits(p);
        ChestWatch chests(p);
        p.AddFrameWatch([&] {
            hits.AfterFrame();
            chests.AfterFrame();
        });
        // The generator as scene 0 will find it: the seed's, not the clock's.
        const ScriptRandomState state = GetScriptRandomState();
        p.Note("random state " + std::to_string(state.x) + " " + std::to_string(state.y) + " " + std::to_string(state.z) + " " +
               std::to_string(state.w));
        for (const Step& step : kSteps)
        {
            if (p.Failed())
                break;
            p.RunStep(step.name, step.budget, [&] { return step.run(p, run); });
            p.Note(std::string(step.name) + " took " + std::to_string(p.StepFrames()) + " frames");
            // Every frame of the run is one fixed step long.
            if (!p.Failed() && GetTimeManager().GetDeltaTime() != 1.0f / 60.0f)
                p.Fail("the frame's delta is not 1/60 s");
        }
        p.FailOnProblemLine();
        p.Note(std::to_string(hits.Hits()) + " hits (" + std::to_string(hits.DiceHits()) + " by the dice) and " +
               std::to_string(chests.Chests()) + " chests (" + std::to_string(chests.Pops()) + " entries popped) checked");
        if (!p.Failed() && (hits.DiceHits() == 0 || chests.Pops() == 0))
            p.Fail("the run checked no dice hit or no chest entry");
        // The keys' final values, as the game left them.
        PreferenceStore& preferences = GetPreferenceStore();
        transcript = p.Transcript();
        for (const char* key : kPreferenceKeys)
            transcript.push_back(std::string("key ") + key + " " +
                                 (preferences.HasKey(key) ? std::to_string(preferences.GetInt(key, 0)) : std::string("absent")));
        failure = p.Conclude();
    }
    ScreenShot::WaitForWriterThread();
    std::ofstream out(home + "/transcript.txt", std::ios::binary);
    for (const std::string& line : transcript)
        out << line << '\n';
    if (run.layout)
    {
        std::ofstream faults(home + "/layout.txt", std::ios::binary);
        for (const std::string& fault : run.layoutFaults)
            faults << "seed " << seed << ": " << fault << '\n';
    }
    return ReportVerdict("playthrough", failure, "every step passed");
}
// The harness's own faults, each in a run of its own (a failed run plays no
// further): what the test is told must name the step and the cause, and
// carry the run's last 50 log lines.
struct HarnessFault
{
    const char* name;
    bool (*cause)(Playthrough&);
    const char* told;
};
const HarnessFault kHarnessFaults[] = {
    {"overrun", [](Playthrough& p) { return p.RunUntil("a scene that never comes", [] { return false; }, 1000); },
        "step fault: a scene that never comes: not within the step's budget of 40 frames"},
    {"tap off the screen", [](Playthrough& p) { return p.RunFrames(5) && p.Tap("helm"); }, "step fault: helm: its centre is off the screen"},
    {"tap on nothing", [](Playthrough& p) { return p.RunFrames(5) && p.Tap("no such button"); },
        "step fault: no such button: no active object with a renderer"},
    // The map's objects have plain transforms: nothing a rect tap aims at.
    {"tap rect on a plain transform", [](Playthrough& p) { return p.RunFrames(5) && p.TapRect("helm"); },
        "step fault: helm: no active object with a rect transform"},
    {"drag rect on nothing", [](Playthrough& p) { return p.RunFrames(5) && p.DragRect("no such slider", 0.0f, 0.5f, 1.0f, 0.5f, 5); },
        "step fault: no such slider: no active object with a rect transform"},
    {"missing field", [](Playthrough& p) {
         std::string value;
         return p.RunFrames(5) && p.ReadField("fadeHolder", "noSuchField", value);
     },
        "step fault: ReadField: no script field \"noSuchField\" on \"fadeHolder\""},
    {"bad value", [](Playthrough& p) { return p.RunFrames(5) && p.SetField("UI", "currentCurrency", "many"); },
        "step fault: SetField: \"many\" is not an int"},
    {"unknown key", [](Playthrough& p) { return p.RunFrames(5) && p.PressKey("no such key"); }, "step fault: PressKey: no key \"no such key\""},
    {"unknown held key", [](Playthrough& p) { return p.RunFrames(5) && p.HoldKey("no such key", 3); },
        "step fault: HoldKey: no key \"no such key\""},
    {"step gives up", [](Playthrough& p) { return p.RunStep("gives up", 40, [&] { return p.RunFrames(5) && false; }); },
        "step gives up: the step did not finish"},
    {"problem line", [](Playthrough& p) {
         p.Note("NullReference in a script");
         p.FailOnProblemLine();
         return !p.Failed();
     },
        "step fault: the run reported: playthrough: NullReference in a script"},
};

int RunFault(const std::string& bundle, const std::string& home, const std::string& name)
{
    for (const HarnessFault& fault : kHarnessFaults)
    {
        if (name != fault.name)
            continue;
        Playthrough p({"-bundle", bundle, "-screen", "1136x640", "-fixed-delta", "1/60", "-data-home", home, "-nosound", "-batchmode"});
        // The map has a HUD and a window waiting below the screen.
        if (!LoadSceneByName(p, "map"))
            return Fail(p.Failure());
        p.BeginStep("fault", 40);
        if (fault.cause(p) || !p.Failed())
            return Fail(std::string("\"") + fault.name + "\" went unnoticed");
        std::printf("%s\n", p.Failure().c_str());
        return 0;
    }
    return Fail("no fault " + name);
}

// A run that stops moving: the player started, then the main thread blocks
// for good, as a frame that never ends would.
int RunStuck(const std::string& bundle, const std::string& home)
{
    Playthrough p({"-bundle", bundle, "-screen", "1136x640", "-fixed-delta", "1/60", "-data-home", home, "-nosound", "-batchmode"});
    if (!p.RunFrames(5))
        return Fail(p.Failure());
    for (;;)
        pause();
}

int CheckHarnessFaults(const char* self, const std::string& work)
{
    // The stuck run is stopped and says so, with the stacks of its threads.
    {
        std::string output;
        const int status = RunCapturingOutput({self, "--stuck", work, EmptyHome(work)}, {"TEVLO_STALL_SECONDS=2"}, output);
        if (status == 0 || output.find("playthrough: stuck: nothing moved for 2 s; every thread's stack follows") == std::string::npos)
            return Fail("a stuck run was not stopped with its stacks (status " + std::to_string(status) + "):\n" + output);
        // The stacks, unless the machine has no debugger or lets none attach.
        if (output.find("#0 ") == std::string::npos && output.find("no debugger to show the stacks") == std::string::npos &&
            output.find("ptrace") == std::string::npos)
            return Fail("the stuck run's stacks do not show where it stuck:\n" + output);
    }
    for (const HarnessFault& fault : kHarnessFaults)
    {
        std::string output;
        if (RunCapturingOutput({self, "--fault", work, EmptyHome(work), fault.name}, {}, output) != 0)
            return Fail(std::string(fault.name) + ": " + output);
        if (output.find(fault.told) == std::string::npos)
            return Fail(std::string(fault.name) + ": the failure does not say \"" + fault.told + "\":\n" + output);
        // The transcript's tail follows, ending where the run stopped.
        const size_t tail = output.find("the last 50 log lines:\n");
        if (tail == std::string::npos || output.find("playthrough: step fault\n", tail) == std::string::npos)
            return Fail(std::string(fault.name) + ": the failure carries no log lines up to the step:\n" + output);
    }
    std::printf("playthrough: the harness names each fault with its step and the last log lines\n");
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--child")
        return RunChild(argv[2], argv[3], argv[4], argv[5]);
    if (argc == 5 && std::string(argv[1]) == "--fault")
        return RunFault(argv[2], argv[3], argv[4]);
    if (argc == 4 && std::string(argv[1]) == "--stuck")
        return RunStuck(argv[2], argv[3]);
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "null" && which != "es3" && which != "harness")
        return Fail("usage: tevlo_playthrough_check null|es3|harness");
    const std::string root = CheckRootFolder();
    const std::string work = root + "/playthrough_" + which;
    if (const std::string failure = BuildGameData(work, which); !failure.empty())
        return Fail(failure);
    if (which == "harness")
        return CheckHarnessFaults(argv[0], work);
    // Same seed twice in the same data home (so paths in the log agree),
    // kept apart afterwards; then another seed, on the device as on the
    // null device.
    std::vector<const char*> seeds = {"1", "1", "2"};
    const size_t runs = seeds.size();
    std::vector<std::string> transcripts(runs), preferences(runs);
    std::vector<std::map<std::string, std::string>> documents(runs), shots(runs);
    for (size_t run = 0; run < runs; ++run)
    {
        const std::string home = EmptyHome(work);
        std::string output;
        const int status = RunChildShowingOutput({argv[0], "--child", work, home, seeds[run], which}, {}, output);
        if (status != 0)
            return Fail("run " + std::to_string(run + 1) + " (seed " + seeds[run] + ") did not pass");
        transcripts[run] = ReadFileBytes(home + "/transcript.txt");
        documents[run] = ReadFolder(home + "/documents");
        preferences[run] = ReadFileBytes(home + "/preferences");
        for (const auto& [name, bytes] : ReadFolder(home))
            if (name.compare(0, 5, "shot-") == 0)
                shots[run][name] = bytes;
        RunShowingOutputOnFailure({"/bin/mv", home, work + "/run" + std::to_string(run + 1)});
    }
    if (transcripts[0].empty() || transcripts[0] != transcripts[1])
        return Fail("the same seed gave two different transcripts (" + work + "/run1 and run2/transcript.txt)");
    // Seed 2 starts the generator elsewhere: the first line that differs
    // is the one that tells the generator's state before scene 0.
    if (runs > 2 && transcripts[0] == transcripts[2])
        return Fail("seeds 1 and 2 gave the same transcript: the seed did not reach the script random generator");
    if (documents[0] != documents[1] || preferences[0] != preferences[1])
        return Fail("the same seed left different save or preference bytes (" + work + "/run1 and run2)");
    if (which == "es3")
    {
        for (const char* name : {"shot-base-screen.png", "shot-map.png", "shot-landed-dice.png", "shot-shop.png", "shot-game-over.png"})
        {
            RgbImage image;
            const ScreenSize wanted = PlaythroughScreen();
            if (shots[0].count(name) == 0 || !ReadRgbPng(work + "/run1/" + name, image) || image.width != wanted.width ||
                image.height != wanted.height)
                return Fail("no " + wanted.Text() + " screenshot " + name);
            if (shots[0][name] != shots[1][name])
                return Fail(std::string("the screenshot ") + name + " differs between two runs of the same seed");
            // A screen with something drawn on it, not one colour.
            long unlike = 0;
            for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(image.rgb[i + size_t(c)]) - int(image.rgb[size_t(c)])) > 8)
                    {
                        ++unlike;
                        break;
                    }
            if (unlike < long(image.width) * image.height / 20)
                return Fail(std::string("the screenshot ") + name + " is nearly one colour");
        }
        // Every screen seed 1 shot is kept beside the test's log.
        for (const auto& [name, bytes] : shots[0])
            RunShowingOutputOnFailure({"/bin/cp", work + "/run1/" + name, root + "/playthrough-es3-" + name.substr(5)});
        // The layout of every screen of seed 1 (its first run) and seed 2.
        std::vector<std::string> faults;
        for (const char* run : {"/run1", "/run3"})
        {
            std::ifstream in(work + run + "/layout.txt");
            if (!in)
                return Fail(std::string("the run in ") + work + run + " wrote no layout findings");
            for (std::string line; std::getline(in, line);)
                faults.push_back(line);
        }
        for (const std::string& fault : faults)
            std::printf("playthrough: layout: %s\n", fault.c_str());
        if (!faults.empty())
            return Fail(std::to_string(faults.size()) + " layout faults on the screens of seeds 1 and 2 (shots in " + root + ")");
        std::printf("playthrough: layout: every text of every screen of seeds 1 and 2 is readable\n");
    }
    std::printf("playthrough: %s: every step passed with seed 1 twice%s, which gave the same transcript, saves, preferences%s\n",
        which.c_str(), runs > 2 ? " and seed 2" : "", which == "es3" ? " and screenshots" : "");
    return 0;
}
