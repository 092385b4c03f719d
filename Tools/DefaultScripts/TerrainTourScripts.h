#pragma once

struct ScriptImage;

// The terrain tour's layout, shared by the data builder, the tour's script
// and the check that reads its log. Positions on the terrain are normalised
// (0..1 of its width and length).
struct TerrainTourLayout
{
    // The terrain: 129 x 129 samples one unit apart, 20 units high at most,
    // placed away from the origin.
    static constexpr int kLevels = 3;
    static constexpr float kSize = 128.0f;
    static constexpr float kHeight = 20.0f;
    static constexpr float kPositionX = -40.0f;
    static constexpr float kPositionY = -3.0f;
    static constexpr float kPositionZ = -25.0f;
    // The hill: centred at (kHillX, kHillZ), kHillRadius across its flank,
    // with a flat top kTopRadius across at kHillTop of the height; the rest
    // of the terrain is flat at 0. Noise roughens the flank only.
    static constexpr float kHillX = 0.35f;
    static constexpr float kHillZ = 0.4f;
    static constexpr float kHillRadius = 0.25f;
    static constexpr float kTopRadius = 0.04f;
    static constexpr float kHillTop = 0.5f;
    static constexpr float kNoise = 0.02f;
    // Forty trees on a 5 x 8 grid in the flat corner, the first at
    // (kTreeX, kTreeZ), kTreeStep apart; their prefab's capsule has this
    // radius and height.
    static constexpr int kTreeColumns = 5;
    static constexpr int kTreeRows = 8;
    static constexpr float kTreeX = 0.75f;
    static constexpr float kTreeZ = 0.55f;
    static constexpr float kTreeStep = 0.05f;
    static constexpr float kTreeRadius = 0.4f;
    static constexpr float kTreeHeight = 6.0f;
    // The tree the tour adds.
    static constexpr float kAddedTreeX = 0.95f;
    static constexpr float kAddedTreeZ = 0.95f;
    // The balls: one dropped onto the hill's top, one rolled along +x at the
    // first tree from kRollerStart units before it.
    static constexpr float kBallRadius = 0.5f;
    static constexpr float kDropHeight = 3.0f;
    static constexpr float kRollerStart = 6.0f;
    static constexpr float kRollerSpeed = 8.0f;
    static constexpr float kBallDrag = 0.5f;
    static constexpr float kRollerDrag = 0.2f;
    static constexpr float kBallAngularDrag = 1.0f;
    static constexpr float kRollerAngularDrag = 0.3f;
    // The rays: kRays points on a grid over the hill's flank and the plain,
    // away from the balls and the trees.
    static constexpr int kRays = 20;
    static constexpr int kSteps = 300;
};

// Registers "TerrainTourScripts.dll": the script `TerrainTour`, which in
// its first fixed step prints "TerrainTour: active <name> of <n>" for
// Terrain.activeTerrain, casts a ray straight down at each of the tour's
// points and prints "TerrainTour: ray <x> <z> hit <y> sample <y>" (the
// world height the ray met and the terrain's SampleHeight there, in world
// units), rolls the roller at its tree and adds a tree ("TerrainTour: trees
// <before> -> <after>"). After kSteps steps it prints "TerrainTour: ball
// gap <gap> moved <distance>" (the dropped ball's bottom above the terrain
// below it, and how far it went in the last 50 steps) and "TerrainTour: roller <distance> <side>" (the roller's
// horizontal distance to the first tree's axis, and its x less the tree's),
// then asks the player to quit. The script `TerrainShowcaseSelection`
// prints, in its fourth update (the terrain showcase's screenshot frame),
// what the patch renderers drew in the frame before for every camera and
// terrain: "TerrainShowcase: <camera> <terrain> stitched patch <x> <z> level
// <level> mask <edge mask>" for each drawn patch with a stitched side, then
// "TerrainShowcase: <camera> <terrain> stitched patches <count>". Registers
// once.
ScriptImage* RegisterTerrainTourScriptsAssembly();
constexpr const char* kTerrainTourScriptsAssembly = "TerrainTourScripts.dll";
constexpr const char* kTerrainTourClassName = "TerrainTour";
constexpr const char* kTerrainShowcaseSelectionClassName = "TerrainShowcaseSelection";
