#pragma once

struct ScriptImage;

// The navigation tour's layout, shared by the data builder, the tour's
// script and the check that reads its log. World units; the floor lies at
// height 0 from the origin.
struct NavigationTourLayout
{
    // A floor of 4 × 4 tiles of 8 units, each cut into 2-unit quads.
    static constexpr int kTiles = 4;
    static constexpr float kTileSize = 8.0f;
    static constexpr float kCell = 2.0f;
    // A wall (no floor) from x kWallX0 to kWallX1 for z below kWallEndZ, and
    // a gap across the whole floor from x kGapX0 to kGapX1.
    static constexpr float kWallX0 = 6.0f;
    static constexpr float kWallX1 = 8.0f;
    static constexpr float kWallEndZ = 24.0f;
    static constexpr float kGapX0 = 14.0f;
    static constexpr float kGapX1 = 18.0f;
    // The off-mesh link across the gap, its ends a quarter unit off the
    // floor's edges.
    static constexpr float kLinkStartX = 13.75f;
    static constexpr float kLinkEndX = 18.25f;
    static constexpr float kLinkZ = 5.0f;
    // The agents: where they start and where the tour sends them.
    static constexpr float kAgentAX = 2.0f, kAgentAZ = 2.0f, kTargetAX = 29.0f, kTargetAZ = 27.0f;
    static constexpr float kAgentBX = 10.0f, kAgentBZ = 28.0f, kTargetBX = 22.0f, kTargetBZ = 2.0f;
    static constexpr float kAgentSpeed = 5.0f;
    static constexpr float kStoppingDistance = 0.5f;
    static constexpr float kAngularSpeed = 120.0f;
    // The carving obstacle (half-sizes kCarveRadius, kCarveHeight,
    // kCarveRadius around its pivot), moved at frame kMoveFrame.
    static constexpr float kCarveX = 26.0f, kCarveZ = 8.0f;
    static constexpr float kCarveMovedX = 24.0f, kCarveMovedZ = 16.0f;
    static constexpr float kCarveRadius = 1.0f;
    static constexpr float kCarveHeight = 1.0f;
    static constexpr int kMoveFrame = 150;
    // The moving crowd obstacle, swept along x about its start.
    static constexpr float kMoverX = 22.0f, kMoverZ = 24.0f;
    static constexpr float kMoverSweep = 2.0f;
    static constexpr float kMoverRadius = 0.5f;
    static constexpr int kFrames = 900;
    // The object the text library's floating label over agent A makes.
    static constexpr const char* kLabelName = "Agent A floating text";
    // The player's frame step (-fixed-delta 1/30).
    static constexpr int kFramesPerSecond = 30;
};

// The navigation tour's variant over the terrain tour's hill
// (TerrainTourLayout): a floor of 4 × 4 tiles of 8 units from (kX0, kZ0),
// cut into 1-unit quads whose corners lie kFloorDrop under the terrain's
// samples, as a coarse bake may leave them; the mesh names the hill's
// terrain, whose heights the height query takes where they are nearer.
struct NavigationTerrainTourLayout
{
    static constexpr int kTiles = 4;
    static constexpr float kTileSize = 8.0f;
    static constexpr float kCell = 1.0f;
    static constexpr float kX0 = -12.0f;
    static constexpr float kZ0 = 10.0f;
    static constexpr float kFloorDrop = 1.0f;
    static constexpr float kWalkableClimb = 1.0f;
    // Agent A climbs over the hill's top, at least kClimbedHeight high;
    // agent B crosses its lower flank.
    static constexpr float kClimbedHeight = 6.0f;
    static constexpr float kAgentAX = -10.0f, kAgentAZ = 12.0f, kTargetAX = 18.0f, kTargetAZ = 40.0f;
    static constexpr float kAgentBX = 18.0f, kAgentBZ = 14.0f, kTargetBX = -10.0f, kTargetBZ = 22.0f;
    // How far an agent may stand from the terrain's height.
    static constexpr float kHeightTolerance = 0.01f;
    static constexpr int kFrames = 450;
};

// Registers "NavigationTourScripts.dll": the script `NavigationTour`, which
// sends the two agents across the gap in its first frame ("NavigationTour:
// destination <name> <1|0>"), sweeps the crowd obstacle, moves the carving
// obstacle at kMoveFrame and reports the next frame whether its new tile
// was carved and how many agents planned again ("NavigationTour: recarved
// <1|0> replanned <n>"). Every frame it watches each agent: off the mesh
// (nearest polygon farther than 1e-3) while not on a link, inside the
// carving obstacle's box, and its heading's turn per second. After kFrames
// frames it prints "NavigationTour: agent <name> arrived <1|0> crossed
// <1|0> distance <d> remaining <r> offsurface <n> inside <n> maxturn <rad/s>"
// for each agent, "NavigationTour: label Agent A frames <n> highest <f> last
// <f> remaining <r>" for the floating label over agent A (the frames it
// showed a finite figure, its highest and last ones, the agent's remaining
// distance at the end) and "NavigationTour: done after <n> frames", then
// asks the player to quit. Registers once.
ScriptImage* RegisterNavigationTourScriptsAssembly();
constexpr const char* kNavigationTourScriptsAssembly = "NavigationTourScripts.dll";
constexpr const char* kNavigationTourClassName = "NavigationTour";
// The terrain variant's script: sends both agents in its first frame
// ("NavigationTerrainTour: destination <name> <1|0>"), measures every frame
// how far each agent stands from the active terrain's SampleHeight under
// it, and after kFrames frames prints "NavigationTerrainTour: agent <name>
// arrived <1|0> distance <d> frames <n> maxheighterror <e> highest <y>" for
// each agent (n: the frames measured, y: the highest it stood) and "NavigationTerrainTour: done after <n>
// frames", then asks the player to quit.
constexpr const char* kNavigationTerrainTourClassName = "NavigationTerrainTour";
