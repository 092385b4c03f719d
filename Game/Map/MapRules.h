#pragma once
#include <cstdint>
#include <vector>

// The map's layout rules as plain functions, shared by the map controller
// (which owns the nodes as scene objects) and checked on their own over many
// seeds. Every draw goes through a random source in the order the map
// controller makes it, so the same seed lays out the same map either way.
namespace MapRules
{
// The two draw forms of the script maths: the float form returns a value
// between its bounds (given in either order), the integer form excludes its
// upper bound.
struct RandomSource
{
    float (*rangeFloat)(void* context, float a, float b);
    int32_t (*rangeInt)(void* context, int32_t min, int32_t max);
    void* context;

    float Float(float a, float b) const { return rangeFloat(context, a, b); }
    int32_t Int(int32_t min, int32_t max) const { return rangeInt(context, min, max); }
};
// The script runtime's generator (what TevloEngine.Random::Range draws).
RandomSource ScriptRandom();

struct Point
{
    float x, y;
};

struct Settings
{
    float mapBoundsLeft = -5.0f;
    float mapBoundsTop = 0.7f;
    float mapBoundsBottom = -0.59f;
    float minVertDistanceBetweenCritNodes = 0.35f;
    float maxVertDistanceBetweenCritNodes = 1.5f;
    float minHorizDistanceBetweenCritNodes = 0.2f;
    float maxHorizDistanceBetweenCritNodes = 0.4f;
    float maxDistForSecondaryNodes = 0.8f;
    float minDistanceForSecondaryNodes = 0.3f;
    float maxMoveDist = 1.2f;
};

// A placement that has not found a spot after this many attempts gives up:
// tight settings would otherwise keep the level from ever starting.
constexpr int32_t kMaxPlacementTries = 1000;

// The critical-path length of levels 1..8; `previous` for any other level.
int32_t CriticalNodesOnLevel(int32_t level, int32_t previous);
// The kind at step k of the cycle that setNodeTypes walks (k taken mod 8).
const char* KindInCycle(int32_t k);
// The difficulty of the critical node at index i (0, 0, 1, 1, ...).
inline int32_t CriticalDifficulty(int32_t i) { return i / 2; }

bool InBand(Point p, const Settings& settings);

// The next critical node after `previous`: a step right and a step up or
// down, redrawn while the node lies outside the band. `tries` receives the
// attempts made.
Point PlaceCriticalNode(Point previous, const Settings& settings, const RandomSource& random, int32_t* tries = nullptr);

// A secondary node beside the critical node at `critical`, at least
// minDistanceForSecondaryNodes from every point of `others`, inside the band
// and not left of the map. False when kMaxPlacementTries attempts found no
// spot; `tries` receives the attempts made and `placed` the last attempt.
bool PlaceSecondaryNode(Point critical, const std::vector<Point>& others, const Settings& settings, const RandomSource& random,
    Point* placed, int32_t* tries = nullptr);

// One generated level as the scene holds it at the end of the generating
// frame: every node made, in creation order, with those destroyed during
// generation still listed (they still count for later distance tests and
// take a turn in the kind cycle).
struct Node
{
    Point position{};
    bool critical = false;
    bool destroyed = false;
    bool boss = false;
    int32_t number = 0;
    int32_t difficulty = 1;
    const char* kind = "none";
};
struct Level
{
    std::vector<Node> nodes;
    float mapBoundsRight = 5.0f;
    int32_t nodeCounter = 0;
    // The most attempts any single secondary placement took.
    int32_t maxSecondaryTries = 0;
};

// A fresh map of `level` outside the tutorial (critical path, secondary
// nodes, kinds), drawing as the map controller does.
Level GenerateLevel(int32_t level, int32_t criticalNodes, const Settings& settings, const RandomSource& random);
// Gives every listed node that is neither start nor boss the next kind of
// the cycle, in list order.
void AssignKinds(std::vector<Node>& nodes);
} // namespace MapRules
