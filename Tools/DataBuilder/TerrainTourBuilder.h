#pragma once
#include <cstdint>

class DataFolderBuilder;
class MonoManager;
class TerrainData;

// The terrain tour (Tools/DefaultScripts/TerrainTourScripts.h) in scene 0:
// a terrain data asset of a hill (129 x 129 samples with noise on its
// flank, two texture layers, one kind of tree whose prefab carries a
// capsule collider, forty trees), the "Terrain" game object with the
// built-in Terrain script and a terrain collider over it, a wind zone, the
// dropped "Ball" and the "Roller" (rigid bodies on the layer rays ignore)
// and the tour's script. Nothing without the terrain classes.
void AddTerrainTourData(DataFolderBuilder& builder, MonoManager& manager);
// The tour's hill alone, as the "Terrain" game object at the tour's place
// (the terrain data, the built-in Terrain script, the terrain collider) in
// scene 0: the data, or null without the terrain classes.
TerrainData* AddTerrainTourHill(DataFolderBuilder& builder);

// The terrain showcase, laid out so that its image is known exactly: a
// terrain of 33 x 33 samples one unit apart (kSize units square, its corner
// at (kX, 0, kZ)) whose odd columns stand kBump samples high, so that its
// four finest patches are drawn; one splat of a 2 x 2 texture with point
// sampling, tiled every kTile units; the base map kBaseMapResolution texels
// across. An orthographic "Main Camera" looks straight down from kCameraHeight
// above (kCameraX, kCameraZ), world +x to the right and +z up on the screen,
// kPixelsPerUnit pixels to the unit; the basemap distance reaches the patch
// below the camera only, so the other three draw the base map through
// "Diffuse" under a full ambient light (the device gets half of it, the
// shader doubles it); the splat texture and its weights drop their pixels
// at upload, so the base map comes from the scene's loading thread. A
// perspective "Perspective Camera" drawn after it
// fills the viewport kPerspectiveRect (x, y, width, height of the screen,
// from its lower left corner): from kPerspectiveX/Y/Z it looks along +z,
// pitched down by kPerspectivePitch degrees, with a vertical field of view
// of kPerspectiveFov degrees; its basemap distance cuts between the near
// patches (the splat) and the far ones (the base map). Billboard grass of
// one white texture stands in every kDetailSpacing-th density cell (column
// kDetailColumn, row kDetailRow of each block), kDetailWidth wide and
// kDetailHeight high, its healthy and dry colours both kDetailColor: the
// perspective camera sees it facing it, the top camera sees no quads, since
// a camera looking straight down spreads them over nothing. The grass is
// tinted by kWavingTint and holds still (a waving amount of 0), since its
// sway would follow the player's frame times.
// Far off to the side, where neither camera looks, a second terrain ("Stitch
// Terrain") of 65 x 65 samples one unit apart (kStitchSize units square, its
// corner at (kStitchX, 0, kStitchZ)) with the same splat drawn everywhere:
// its odd columns left of kStitchRidgeColumns stand kStitchBump samples
// high, the rest is flat but for the odd samples of column
// kStitchRidgeColumns, kStitchSeamBump high. With a pixel error of
// kStitchPixelError the patch renderer draws the left half at the finest
// level and the right half one level coarser (its small error stays below
// the pixel error from the camera), the finer patches stitched to the
// coarser ones along column kStitchRidgeColumns: both sides then skip the
// raised samples of that column, and a finer side left unstitched would
// open a crack there. A perspective
// "Stitch Camera" fills the viewport kStitchRect: from kStitchCameraX/Y/Z it
// looks along +z, pitched down by kPerspectivePitch degrees, with a vertical
// field of view of kPerspectiveFov degrees.
struct TerrainShowcaseLayout
{
    static constexpr int kLevels = 1;
    static constexpr float kSize = 32.0f;
    static constexpr float kHeight = 10.0f;
    static constexpr int kBump = 1000;
    static constexpr float kX = 200.0f;
    static constexpr float kZ = 300.0f;
    static constexpr float kTile = 8.0f;
    static constexpr uint8_t kTexels[2][2][3] = {{{200, 40, 40}, {40, 200, 40}}, {{40, 40, 200}, {220, 200, 60}}}; // [row][column]
    static constexpr int kBaseMapResolution = 16;
    static constexpr int kAlphamapResolution = 16;
    static constexpr float kPixelError = 1.0f;
    static constexpr float kBasemapDistance = 20.5f;
    static constexpr float kCameraX = kX + 8.0f;
    static constexpr float kCameraZ = kZ + 8.0f;
    static constexpr float kCameraHeight = 20.0f;
    static constexpr float kPixelsPerUnit = 24.0f;
    static constexpr float kAmbient = 1.0f;
    static constexpr uint8_t kBackground[3] = {30, 30, 60};
    static constexpr float kPerspectiveRect[4] = {0.0f, 0.0f, 0.5f, 0.5f};
    static constexpr float kPerspectiveX = kX + 16.0f;
    static constexpr float kPerspectiveY = 10.0f;
    static constexpr float kPerspectiveZ = kZ - 10.0f;
    static constexpr float kPerspectivePitch = 30.0f;
    static constexpr float kPerspectiveFov = 60.0f;
    static constexpr int kDetailPatches = 4;
    static constexpr int kDetailCells = 8;
    static constexpr int kDetailSpacing = 4;
    static constexpr int kDetailColumn = 1;
    static constexpr int kDetailRow = 2;
    static constexpr float kDetailWidth = 1.0f;
    static constexpr float kDetailHeight = 1.5f;
    static constexpr float kDetailColor[3] = {0.4f, 1.0f, 0.2f};
    static constexpr float kWavingTint[3] = {0.5f, 0.45f, 0.6f};
    static constexpr int kStitchLevels = 2;
    static constexpr float kStitchSize = 64.0f;
    static constexpr int kStitchRidgeColumns = 32;
    static constexpr int kStitchBump = 4000;
    static constexpr int kStitchSeamBump = 500;
    static constexpr float kStitchPixelError = 8.0f;
    static constexpr float kStitchX = kX + 1000.0f;
    static constexpr float kStitchZ = kZ;
    static constexpr float kStitchRect[4] = {0.0f, 0.5f, 0.3125f, 0.5f};
    static constexpr float kStitchCameraX = kStitchX + 33.5f;
    static constexpr float kStitchCameraY = 8.0f;
    static constexpr float kStitchCameraZ = kStitchZ - 6.0f;
    static constexpr float kStitchBasemapDistance = 1000.0f;
    static constexpr bool HasDetail(int cellX, int cellZ) { return cellX % kDetailSpacing == kDetailColumn && cellZ % kDetailSpacing == kDetailRow; }
};

// The terrain showcase in scene 0, with its camera ("Main Camera"): the
// screenshot script goes on it afterwards. Nothing without the terrain
// classes.
void AddTerrainShowcaseData(DataFolderBuilder& builder);
// The script that prints what the showcase's patch renderers drew
// (`TerrainShowcaseSelection`, Tools/DefaultScripts/TerrainTourScripts.h),
// on its own game object in scene 0, with its assembly.
void AddTerrainShowcaseSelectionScript(DataFolderBuilder& builder, MonoManager& manager);

// The terrain's tree field, laid out so that its image is known exactly: a
// flat terrain kSize units square (its corner at (kX, 0, kZ)) of one splat
// colour drawn within the basemap distance everywhere, and kTrees trees of
// two kinds, each the unit "Cube" in one flat colour: a grid of kColumns x
// kRows trees of the first kind, every kColouredRow-th row tinted
// kTreeTint, and kStackedTrees trees of the second kind all on one point
// (one leaf of the partition, more than one billboard mesh holds). The
// trees nearer than kMeshTreeDistance to the camera (horizontally) are
// drawn as their scaled cubes, whose tops are squares kWidthScale across;
// with no cross-fade every other tree is a billboard. Scaled by kWidthScale
// and kHeightScale, each billboard is kBillboardSize across and kHeightScale
// high (along +z, as seen from above), its edges on pixel boundaries, seen by an orthographic "Main Camera" straight
// down from kCameraHeight above (kCameraX, kCameraZ), kPixelsPerUnit pixels
// to the unit, world +x to the right and +z up on the screen.
struct TerrainTreeShowcaseLayout
{
    static constexpr int kLevels = 2;
    static constexpr float kSize = 64.0f;
    static constexpr float kX = 200.0f;
    static constexpr float kZ = 300.0f;
    static constexpr uint8_t kGround[3] = {90, 70, 50};
    static constexpr uint8_t kTreeColors[2][3] = {{40, 160, 60}, {200, 60, 200}};
    static constexpr uint8_t kTreeTint[3] = {255, 128, 0};
    static constexpr int kColumns = 60;
    static constexpr int kRows = 50;
    static constexpr int kColouredRow = 5;
    // Grid tree (i, j) stands at (kX + kFirstX + i, kZ + kFirstZ + j * kStepZ).
    static constexpr float kFirstX = 2.0f;
    static constexpr float kFirstZ = 0.5f;
    static constexpr float kStepZ = 0.9375f;
    static constexpr int kStackedTrees = 17000;
    static constexpr int kTrees = kColumns * kRows + kStackedTrees;
    static constexpr float kStackedX = 1.0f;
    static constexpr float kStackedZ = 47.0f;
    static constexpr float kBillboardSize = 0.5f;
    static constexpr float kMeshTreeDistance = 2.0f;
    // The cube is 1 high and 1.9 x 0.5 wide as a tree: its billboard is
    // 0.95 x width scale across and height scale high.
    static constexpr float kWidthScale = kBillboardSize / 0.95f;
    static constexpr float kHeightScale = 0.25f;
    static constexpr float kCameraX = kX + 32.0f;
    static constexpr float kCameraZ = kZ + 24.0f;
    static constexpr float kCameraHeight = 20.0f;
    static constexpr float kPixelsPerUnit = 16.0f;
    static constexpr uint8_t kBackground[3] = {30, 30, 60};
};

// The tree field in scene 0, with its camera ("Main Camera"). Nothing
// without the terrain classes.
void AddTerrainTreeShowcaseData(DataFolderBuilder& builder);
