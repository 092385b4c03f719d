/*
 * Lays out one map level as a list of nodes, drawing random numbers through the supplied source.
 * GenerateLevel runs the whole process: it chains critical nodes with PlaceCriticalNode, each from
 * the one before, then may hang secondary nodes beside them with PlaceSecondaryNode, and finally
 * lets AssignKinds label the list. Both placement functions retry until a position fits or the
 * attempt cap is reached. Order matters throughout, since adding, dropping or moving a single draw
 * changes the rest of the map for a given seed.
 */
#include "Game/Map/MapRules.h"
#include <algorithm>
#include <cmath>
#include <string_view>
#include "ScriptApi/Maths/MathTypes.h"

namespace MapRules
{
namespace
{
float ScriptFloat(void*, float a, float b) { return TevloEngine::Random::RangeFloat(a, b); }
int32_t ScriptInt(void*, int32_t min, int32_t max) { return TevloEngine::Random::Range(min, max); }

float PlanarDistance(Point a, Point b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace

RandomSource ScriptRandom() { return RandomSource{&ScriptFloat, &ScriptInt, nullptr}; }

int32_t CriticalNodesOnLevel(int32_t level, int32_t previous)
{
    // Level 3 reads index 2 and gives 20; level 0 or 9 returns `previous` unchanged.
    static const int32_t kCritical[8] = {10, 18, 20, 15, 24, 30, 20, 30};
    return level >= 1 && level <= 8 ? kCritical[level - 1] : previous;
}

const char* KindInCycle(int32_t k)
{
    static const char* const kCycle[8] = {"mana", "attack", "event", "attack", "health", "shop", "mana", "treasure"};
    // The second modulo keeps negative steps in range: k = -1 gives -1 + 8 = 7, "treasure".
    return kCycle[((k % 8) + 8) % 8];
}

// Both edges count as inside. Only y is tested; the left and right limits are checked by the
// callers.
bool InBand(Point p, const Settings& settings) { return !(p.y < settings.mapBoundsBottom || p.y > settings.mapBoundsTop); }

Point PlaceCriticalNode(Point previous, const Settings& settings, const RandomSource& random, int32_t* tries)
{
    // With the default band, y = -20 lies outside it, so the loop makes at least one real attempt.
    Point placed{previous.x, -20.0f};
    int32_t attempts = 0;
    while (!InBand(placed, settings))
    {
        if (attempts == kMaxPlacementTries)
        {
            // A step up or down always fits the band with the level's values,
            // so this only guards settings that leave no room: the node stays
            // on the map's edge rather than the level never starting.
            placed.y = std::clamp(placed.y, settings.mapBoundsBottom, settings.mapBoundsTop);
            break;
        }
        ++attempts;
        float v = random.Float(settings.minVertDistanceBetweenCritNodes, settings.maxVertDistanceBetweenCritNodes);
        // Int excludes 3, so this is an even choice between up and down. A downward step draws its
        // height again, so it uses four draws where an upward one uses three.
        if (random.Int(1, 3) == 1)
            v = random.Float(-settings.minVertDistanceBetweenCritNodes, -settings.maxVertDistanceBetweenCritNodes);
        const float h = random.Float(settings.minHorizDistanceBetweenCritNodes, settings.maxHorizDistanceBetweenCritNodes);
        placed = Point{previous.x + h, previous.y + v};
    }
    if (tries != nullptr)
        *tries = attempts;
    return placed;
}

bool PlaceSecondaryNode(Point critical, const std::vector<Point>& others, const Settings& settings, const RandomSource& random,
    Point* placed, int32_t* tries)
{
    const float d = settings.maxDistForSecondaryNodes;
    // The results are discarded, but the two draws still advance the generator. Without them,
    // later positions would differ from the map controller's for the same seed.
    random.Float(-d, d);
    random.Float(-d, d);
    Point at{-20.0f, -20.0f};
    bool found = false;
    int32_t attempts = 0;
    while (!found && attempts < kMaxPlacementTries)
    {
        ++attempts;
        // The first draw is the vertical offset and the second the horizontal one; swapping them
        // mirrors the layout.
        const float a = random.Float(-d, d);
        const float b = random.Float(-d, d);
        at = Point{critical.x + b, critical.y + a};
        bool tooClose = false;
        for (const Point& other : others)
            if (PlanarDistance(at, other) < settings.minDistanceForSecondaryNodes)
            {
                tooClose = true;
                break;
            }
        found = !tooClose && InBand(at, settings) && !(at.x < settings.mapBoundsLeft);
    }
    // Written on failure too, so the caller's node then holds the last rejected position.
    if (placed != nullptr)
        *placed = at;
    if (tries != nullptr)
        *tries = attempts;
    return found;
}

void AssignKinds(std::vector<Node>& nodes)
{
    int32_t k = 0;
    for (Node& node : nodes)
    {
        // Compares the text, not the pointer, so `kind` must never be null.
        const std::string_view kind = node.kind;
        if (kind == "boss" || kind == "start")
            continue;
        node.kind = KindInCycle(k);
        // Advances only when a kind is handed out, so start and boss use up no turn.
        k = (k + 1) % 8;
    }
}

Level GenerateLevel(int32_t level, int32_t criticalNodes, const Settings& settings, const RandomSource& random)
{
    Level out;
    out.nodeCounter = 0;
    for (int32_t i = 0; i < criticalNodes; ++i)
    {
        Node node;
        if (i == 0)
        {
            node.position = Point{settings.mapBoundsLeft + 0.1f, 0.0f};
            node.kind = "start";
        }
        else
            node.position = PlaceCriticalNode(out.nodes.back().position, settings, random);
        node.critical = true;
        node.number = ++out.nodeCounter;
        if (i + 1 == criticalNodes)
        {
            // Must come before mapBoundsRight is set, because the right edge follows the boss's
            // final x.
            if (level == 1)
                node.position.x -= 0.2f;
            out.mapBoundsRight = node.position.x;
            node.kind = "boss";
            node.boss = true;
        }
        node.difficulty = CriticalDifficulty(i);
        out.nodes.push_back(node);
    }
    if (level != 1)
    {
        // Fixed before the loop because secondary nodes are appended to the same vector while it
        // runs.
        const size_t listed = out.nodes.size();
        for (size_t c = 0; c < listed; ++c)
        {
            // The critical test comes first so that other nodes cost no draw. Int yields 1 to 9,
            // giving each critical node a one in nine chance.
            if (!out.nodes[c].critical || random.Int(1, 10) != 1)
                continue;
            Node node;
            node.number = ++out.nodeCounter;
            std::vector<Point> others;
            // Includes the critical node itself, so the new node keeps its distance from its
            // parent as well.
            for (const Node& other : out.nodes)
                others.push_back(other.position);
            int32_t tries = 0;
            const bool found = PlaceSecondaryNode(out.nodes[c].position, others, settings, random, &node.position, &tries);
            out.maxSecondaryTries = std::max(out.maxSecondaryTries, tries);
            if (!found || node.position.x > out.mapBoundsRight)
            {
                node.destroyed = true;
                // Hands the number back: after 18 critical nodes a failed secondary holds 19, and
                // the next one is numbered 19 again.
                --out.nodeCounter;
            }
            else
                node.difficulty = out.nodes[c].difficulty;
            out.nodes.push_back(node);
        }
    }
    // Runs last, so critical nodes take the first turns. With 18 of them, the 16 between start and
    // boss use two full cycles and the first secondary gets "mana".
    AssignKinds(out.nodes);
    return out;
}
} // namespace MapRules
