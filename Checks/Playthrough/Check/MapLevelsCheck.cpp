// tevlo_map_levels_check <case>: the dice game's map scene, written by the
// data builder, started on each of its eight levels by the whole player in
// a child process (three times a level, the script random generator going
// on from one start to the next), with the layout settings the scene
// gives. Each level must lay out what the map's generation promises: its
// own number of nodes on the critical path from the start to the boss, at
// most one node beside each of them and none on level 1, every node where
// the rules put it, the kinds in their cycle, and the resume point holding
// exactly the nodes the level shows. The last start of each level is then
// resumed as after a killed process (the scene loaded again over the saved
// map): every node must come back with its kind, enemy and state.
//   null: the null device (-batchmode), 1136x640 headless, 1/60 s frames.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "Checks/Support/GameRunCheck.h"
#include "Checks/Playthrough/Playthrough.h"
#include "Checks/Playthrough/Check/ChildPlaythrough.h"
#include "Game/Battle/BattleText.h"
#include "Game/Map/MapRules.h"
#include "Game/Map/MapSave.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace TE = TevloEngine;

namespace
{
constexpr const char* kCheck = "map levels";
constexpr int kStartsPerLevel = 3;

int Fail(const std::string& what) { return ReportCheckFailure(kCheck, what); }

// The critical path's length on levels 1 to 8, and the cycle of kinds the
// nodes between the start and the boss take, written here rather than
// taken from the game so that a changed value shows.
const int kCriticalNodes[8] = {10, 18, 20, 15, 24, 30, 20, 30};
const char* const kKindCycle[8] = {"mana", "attack", "event", "attack", "health", "shop", "mana", "treasure"};

// One node as the level shows it once its start has settled.
struct Node
{
    float x = 0, y = 0;
    bool critical = false, boss = false;
    int number = 0;
    std::string kind;
};

struct Layout
{
    std::vector<Node> nodes;
    MapRules::Settings settings;
    float mapBoundsRight = 0;
    int criticalNodes = 0;
    int nodeCounter = 0;
    int level = 0;
};

bool ReadLayout(Layout& layout)
{
    return RunScript(kCheck, [&] {
        mapScreenBehavior* map = mapScreenBehavior::OfMainCamera();
        if (map == nullptr)
            return;
        layout.level = map->currentLevel;
        layout.criticalNodes = int(map->numberOfCriticalNodes);
        layout.nodeCounter = int(map->nodeCounter);
        layout.mapBoundsRight = map->mapBoundsRight;
        MapRules::Settings& s = layout.settings;
        s.mapBoundsLeft = map->mapBoundsLeft;
        s.mapBoundsTop = map->mapBoundsTop;
        s.mapBoundsBottom = map->mapBoundsBottom;
        s.minVertDistanceBetweenCritNodes = map->minVertDistanceBetweenCritNodes;
        s.maxVertDistanceBetweenCritNodes = map->maxVertDistanceBetweenCritNodes;
        s.minHorizDistanceBetweenCritNodes = map->minHorizDistanceBetweenCritNodes;
        s.maxHorizDistanceBetweenCritNodes = map->maxHorizDistanceBetweenCritNodes;
        s.maxDistForSecondaryNodes = map->maxDistForSecondaryNodes;
        s.minDistanceForSecondaryNodes = map->minDistanceForSecondaryNodes;
        ScriptArrayOf<TE::GameObject*>* tagged = TE::GameObject::FindGameObjectsWithTag(GameText::S("node"));
        for (uintptr_t i = 0; i < ScriptArrayLength(tagged); ++i)
        {
            nodeBehavior* script = tagged->Data()[i]->GetComponent<nodeBehavior>();
            Node node;
            // The base a node drifts about, once recorded; until then where
            // it was placed.
            const TE::Vector3 at = tagged->Data()[i]->get_transform()->get_position();
            node.x = script->baseRecorded ? script->posX : at.x;
            node.y = script->baseRecorded ? script->posY : at.y;
            node.critical = script->isCriticalPath;
            node.boss = script->isBoss;
            node.number = int(script->nodeNumber);
            node.kind = GameText::U(script->whatAmI);
            layout.nodes.push_back(node);
        }
    });
}

bool Settled()
{
    bool settled = false;
    RunScript(kCheck, [&] {
        mapScreenBehavior* map = mapScreenBehavior::OfMainCamera();
        settled = map != nullptr && !map->lockedForBattle && map->playLockedOnNode && TE::Object::op_Implicit(map->playerNodeLocation) &&
                  map->playerNodeLocation->GetComponent<nodeBehavior>()->captured;
    });
    return settled;
}

std::string Where(const Node& node) { return "(" + GameText::Real(node.x) + ", " + GameText::Real(node.y) + ")"; }

// What the generation promises of one level's nodes; empty when it holds.
std::string LayoutFault(const Layout& l, int level)
{
    const MapRules::Settings& s = l.settings;
    const int wanted = kCriticalNodes[level - 1];
    std::vector<const Node*> critical, beside;
    for (const Node& node : l.nodes)
        (node.critical ? critical : beside).push_back(&node);
    if (l.level != level)
        return "the map is on level " + std::to_string(l.level);
    if (int(critical.size()) != wanted || l.criticalNodes != wanted)
        return std::to_string(critical.size()) + " nodes on the critical path, not " + std::to_string(wanted);
    if (int(l.nodes.size()) != l.nodeCounter)
        return std::to_string(l.nodes.size()) + " nodes stand, the counter says " + std::to_string(l.nodeCounter);
    if (level == 1 && !beside.empty())
        return "level 1 has " + std::to_string(beside.size()) + " nodes beside its path";
    if (beside.size() > critical.size())
        return std::to_string(beside.size()) + " nodes beside a path of " + std::to_string(critical.size());
    // The critical nodes come first, from the start to the boss.
    for (size_t i = 0; i < critical.size(); ++i)
    {
        const Node& node = *critical[i];
        const std::string at = "critical node " + std::to_string(i + 1) + " at " + Where(node);
        if (&node != &l.nodes[i])
            return at + " does not come before the nodes beside the path";
        if (node.number != int(i) + 1)
            return at + " has the number " + std::to_string(node.number);
        if (node.y < s.mapBoundsBottom || node.y > s.mapBoundsTop)
            return at + " lies outside the band";
        const bool last = i + 1 == critical.size();
        const char* kind = i == 0 ? "start" : last ? "boss" : kKindCycle[(i - 1) % 8];
        if (node.kind != kind || node.boss != last)
            return at + " is a " + node.kind + (node.boss ? " boss" : "") + " node, not " + kind;
        if (i == 0)
        {
            if (std::fabs(node.x - (s.mapBoundsLeft + 0.1f)) > 1e-5f || node.y != 0.0f)
                return at + " is not 0.1 right of the map's left edge";
            continue;
        }
        const Node& previous = *critical[i - 1];
        const float dx = node.x - previous.x, dy = std::fabs(node.y - previous.y);
        // Level 1's boss stands 0.2 left of its step.
        const float shift = last && level == 1 ? 0.2f : 0.0f;
        if (dx < s.minHorizDistanceBetweenCritNodes - shift - 1e-4f || dx > s.maxHorizDistanceBetweenCritNodes - shift + 1e-4f)
            return at + " stands " + GameText::Real(dx) + " right of the node before";
        if (dy < s.minVertDistanceBetweenCritNodes - 1e-4f || dy > s.maxVertDistanceBetweenCritNodes + 1e-4f)
            return at + " stands " + GameText::Real(dy) + " above or below the node before";
    }
    if (std::fabs(l.mapBoundsRight - critical.back()->x) > 1e-5f)
        return "the map's right edge is not the boss's x";
    for (const Node* node : beside)
    {
        const std::string at = "the node beside the path at " + Where(*node);
        if (node->y < s.mapBoundsBottom || node->y > s.mapBoundsTop || node->x < s.mapBoundsLeft || node->x > l.mapBoundsRight)
            return at + " lies outside the map";
        if (node->number <= wanted || node->number > l.nodeCounter)
            return at + " has the number " + std::to_string(node->number);
        bool near = false;
        for (const Node* c : critical)
            near = near || (std::fabs(node->x - c->x) <= s.maxDistForSecondaryNodes + 1e-4f &&
                               std::fabs(node->y - c->y) <= s.maxDistForSecondaryNodes + 1e-4f);
        if (!near)
            return at + " is beside no node of the path";
        for (const Node& other : l.nodes)
            if (&other != node && std::hypot(other.x - node->x, other.y - node->y) < s.minDistanceForSecondaryNodes - 1e-4f)
                return at + " stands within " + GameText::Real(s.minDistanceForSecondaryNodes) + " of the node at " + Where(other);
        if (node->kind == "none" || node->kind == "start" || node->kind == "boss")
            return at + " is a " + node->kind + " node";
    }
    // The resume point holds the level as it stands, node for node.
    std::vector<std::string> saved;
    std::vector<MapSave::NodeRecord> records;
    std::string why;
    if (!MapSave::Fetch(saved, why) || !MapSave::Parse(saved, records, why))
        return "the resume point does not read: " + why;
    if (records.size() != l.nodes.size())
        return "the resume point holds " + std::to_string(records.size()) + " nodes of " + std::to_string(l.nodes.size());
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].kind != l.nodes[i].kind || records[i].isBoss != l.nodes[i].boss || records[i].playerHere != (i == 0))
            return "the resume point's node " + std::to_string(i + 1) + " is not the level's";
    return std::string();
}

// What the player sees of one node: where it stands, what it holds, and
// whether it is hidden, revealed or captured.
struct Seen
{
    float x = 0, y = 0;
    std::string kind, enemy;
    bool revealed = false, captured = false, boss = false;
};

bool ReadSeen(std::vector<Seen>& seen)
{
    seen.clear();
    return RunScript(kCheck, [&] {
        ScriptArrayOf<TE::GameObject*>* tagged = TE::GameObject::FindGameObjectsWithTag(GameText::S("node"));
        for (uintptr_t i = 0; i < ScriptArrayLength(tagged); ++i)
        {
            nodeBehavior* script = tagged->Data()[i]->GetComponent<nodeBehavior>();
            const TE::Vector3 at = tagged->Data()[i]->get_transform()->get_position();
            seen.push_back(Seen{script->baseRecorded ? script->posX : at.x, script->baseRecorded ? script->posY : at.y,
                GameText::U(script->whatAmI), GameText::U(script->enemyType), script->revealed, script->captured, script->isBoss});
        }
    });
}

std::string Describe(const Seen& n)
{
    return n.kind + " node at (" + GameText::Real(n.x) + ", " + GameText::Real(n.y) + ") with " + n.enemy +
        (n.boss ? ", boss" : "") + (n.captured ? ", captured" : n.revealed ? ", revealed" : ", hidden");
}

// The map as it stood before, against the map the resume rebuilt; empty
// when every node came back as it was.
std::string ResumeFault(const std::vector<Seen>& before, const std::vector<Seen>& after)
{
    if (before.size() != after.size())
        return "the resumed map holds " + std::to_string(after.size()) + " nodes of " + std::to_string(before.size());
    for (const Seen& was : before)
    {
        const Seen* now = nullptr;
        for (const Seen& candidate : after)
            if (std::fabs(candidate.x - was.x) < 1e-3f && std::fabs(candidate.y - was.y) < 1e-3f)
                now = &candidate;
        if (now == nullptr)
            return "the " + Describe(was) + " is gone from the resumed map";
        if (now->kind != was.kind || now->enemy != was.enemy || now->boss != was.boss || now->revealed != was.revealed ||
            now->captured != was.captured)
            return "the " + Describe(was) + " came back as a " + Describe(*now);
    }
    return std::string();
}

int RunChild(const std::string& bundle, const std::string& home)
{
    Playthrough p({"-bundle", bundle, "-screen", "1136x640", "-fixed-delta", "1/60", "-seed", "11", "-data-home", home, "-nosound",
        "-batchmode"});
    PreferenceStore& preferences = GetPreferenceStore();
    int beside = 0;
    for (int level = 1; level <= 8 && !p.Failed(); ++level)
        for (int start = 1; start <= kStartsPerLevel && !p.Failed(); ++start)
        {
            const std::string tag = "level " + std::to_string(level) + ", start " + std::to_string(start);
            p.BeginStep(tag, start == kStartsPerLevel ? 1200 : 600);
            // A fresh level: no tutorial, no map in progress.
            preferences.SetInt("firstLevelPass", 1);
            preferences.SetInt("currentTutorialCallout", 100);
            preferences.SetInt("currentGameLevel", level);
            preferences.SetInt("loadFromCheckpoint", 0);
            preferences.SetInt("resumeSet", 0);
            if (!StartSceneLoad("map"))
                return Fail("no scene \"map\" in the build");
            if (!p.RunUntil(tag + ": the level's start", [&] { return preferences.GetInt("resumeSet", 0) == 1 && Settled(); }, 400))
                break;
            Layout layout;
            if (!ReadLayout(layout))
                return Fail(tag + ": the map could not be read");
            if (const std::string fault = LayoutFault(layout, level); !fault.empty())
            {
                p.Fail(tag + ": " + fault);
                break;
            }
            int levelBeside = 0;
            for (const Node& node : layout.nodes)
                levelBeside += node.critical ? 0 : 1;
            beside += levelBeside;
            std::printf("map levels: %s: %zu nodes, %d beside the path\n", tag.c_str(), layout.nodes.size(), levelBeside);
            if (start != kStartsPerLevel)
                continue;
            // Killed here: the preferences and the saved map stay, and the
            // next start of the scene resumes them.
            std::vector<Seen> before, after;
            if (!p.RunFrames(30) || !ReadSeen(before))
                return Fail(tag + ": the map could not be read");
            bool enemyShown = false;
            for (const Seen& node : before)
                enemyShown = enemyShown || (node.revealed && !node.captured && node.enemy != "none");
            if (!enemyShown)
            {
                p.Fail(tag + ": the start revealed no node with an enemy");
                break;
            }
            const size_t mark = p.Transcript().size();
            if (!StartSceneLoad("map"))
                return Fail("no scene \"map\" in the build");
            if (!p.RunUntil(tag + ": the resumed map",
                    [&] { return p.Logged("the current level " + std::to_string(level), mark) && Settled(); }, 400) ||
                !p.RunFrames(30))
                break;
            if (!ReadSeen(after))
                return Fail(tag + ": the resumed map could not be read");
            if (const std::string fault = ResumeFault(before, after); !fault.empty())
            {
                p.Fail(tag + ", resumed: " + fault);
                break;
            }
        }
    // The nodes beside the path come one in nine: over 63 starts of
    // levels 2 to 8 (about 450 critical nodes) some must have come.
    if (!p.Failed() && beside == 0)
        p.Fail("no level laid out a node beside its path");
    return ReportVerdict(kCheck, p.Conclude(), "every level laid out as its generation promises");
}
} // namespace

int main(int argc, char** argv)
{
    return RunChildPlaythrough(argc, argv,
        {kCheck, "map_levels", RunChild, "a level of the built map was not laid out as its generation promises",
            "the built map lays out all eight levels as their generation promises"});
}
