// tevlo_player_terrain_tree_showcase <case>: the data builder writes the
// terrain's tree field (-terrainTreeShowcase, Tools/DataBuilder/
// TerrainTourBuilder.h: 20,000 trees of two kinds on a flat terrain, 17,000
// of them on one point, every one a billboard, seen straight down by an
// orthographic camera), the real player runs it headless, the camera's
// script saves the fourth frame, and that screenshot must equal the image
// this check builds within 2 per channel: the ground's splat colour with one
// rectangle per tree in its kind's colour (the imposter atlas's picture of a
// flat-coloured cube) times the tree's colour, and the few trees nearest the
// camera as their own scaled cubes seen from above. Every billboard edge
// lies on a pixel boundary and no cube edge passes near a pixel centre, so
// no pixel is decided by the rasteriser's rounding. On a difference both
// images are written into the test folder (TEVLO_TEST_TMP) as
// terrain-tree-showcase-<case>-actual.png and -expected.png.
//   es3: the default settings (the ES 3.0 device);
//   es2: settings that allow only ES 2.0;
//   es3_threaded: ES 3.0 through the threaded client.
#include <cmath>
#include <cstdio>
#include <string>
#include "Tools/DataBuilder/TerrainTourBuilder.h"
#include "Tools/DefaultScripts/ShowcaseScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
using S = TerrainTreeShowcaseLayout;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

RgbImage ExpectedImage()
{
    RgbImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.rgb.resize(size_t(kWidth) * kHeight * 3);
    auto put = [&](int x, int row, const float color[3]) {
        if (x < 0 || x >= kWidth || row < 0 || row >= kHeight)
            return;
        for (int k = 0; k < 3; ++k)
            image.rgb[(size_t(row) * kWidth + size_t(x)) * 3 + size_t(k)] = static_cast<unsigned char>(color[k] * 255.0f + 0.5f);
    };
    const float ground[3] = {S::kGround[0] / 255.0f, S::kGround[1] / 255.0f, S::kGround[2] / 255.0f};
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
            put(x, row, ground);
    // A billboard centred on (wx, wz), laid flat by the view from above:
    // its edges fall on pixel boundaries.
    auto square = [&](float wx, float wz, const float color[3]) {
        const float halfX = S::kBillboardSize * 0.5f;
        const float halfZ = S::kHeightScale * 0.5f;
        const int left = int(std::lround((wx - halfX - S::kCameraX) * S::kPixelsPerUnit + kWidth / 2.0f));
        const int right = int(std::lround((wx + halfX - S::kCameraX) * S::kPixelsPerUnit + kWidth / 2.0f));
        const int top = int(std::lround(kHeight / 2.0f - (wz + halfZ - S::kCameraZ) * S::kPixelsPerUnit));
        const int bottom = int(std::lround(kHeight / 2.0f - (wz - halfZ - S::kCameraZ) * S::kPixelsPerUnit));
        for (int row = top; row < bottom; ++row)
            for (int x = left; x < right; ++x)
                put(x, row, color);
    };
    // A near tree's cube from above: the pixels whose centres lie on its
    // top (no edge passes closer than a quarter pixel to a centre).
    auto meshTree = [&](float wx, float wz, const float color[3]) {
        const float half = S::kWidthScale * 0.5f;
        for (int row = 0; row < kHeight; ++row)
            for (int x = 0; x < kWidth; ++x)
            {
                const float px = S::kCameraX + (float(x) + 0.5f - kWidth / 2.0f) / S::kPixelsPerUnit;
                const float pz = S::kCameraZ + (kHeight / 2.0f - float(row) - 0.5f) / S::kPixelsPerUnit;
                if (std::fabs(px - wx) < half && std::fabs(pz - wz) < half)
                    put(x, row, color);
            }
    };
    int meshTrees = 0;
    for (int j = 0; j < S::kRows; ++j)
        for (int i = 0; i < S::kColumns; ++i)
        {
            // The tree's colour, 8 bits, times the picture's texel or the
            // material's colour.
            const bool tinted = j % S::kColouredRow == 0;
            float color[3];
            for (int k = 0; k < 3; ++k)
                color[k] = S::kTreeColors[0][k] / 255.0f * (tinted ? S::kTreeTint[k] / 255.0f : 1.0f);
            const float wx = S::kX + S::kFirstX + float(i);
            const float wz = S::kZ + S::kFirstZ + float(j) * S::kStepZ;
            const float dx = wx - S::kCameraX, dz = wz - S::kCameraZ;
            if (dx * dx + dz * dz < S::kMeshTreeDistance * S::kMeshTreeDistance)
            {
                meshTree(wx, wz, color);
                ++meshTrees;
            }
            else
                square(wx, wz, color);
        }
    std::printf("%d mesh trees expected\n", meshTrees);
    const float stacked[3] = {S::kTreeColors[1][0] / 255.0f, S::kTreeColors[1][1] / 255.0f, S::kTreeColors[1][2] / 255.0f};
    square(S::kX + S::kStackedX, S::kZ + S::kStackedZ, stacked);
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    ShowcaseRun run;
    if (const int status =
            RunShowcasePlayer(argc, argv, TEVLO_DATABUILDER_PATH, TEVLO_PLAYER_PATH, "-terrainTreeShowcase", "terrain-tree-showcase", run);
        status != 0)
        return status;
    if (run.output.find("Showcase: screenshot requested") == std::string::npos)
        return FailWithOutput("the showcase script asked for no screenshot", run.output);
    for (const char* problem : {"WARNING: Shader", "Unsupported: '", "Unable to find shaders used for the terrain engine", "must use the Nature/Soft Occlusion shader"})
        if (run.output.find(problem) != std::string::npos)
            return FailWithOutput(std::string("a shader problem in the log: ") + problem, run.output);
    if (const int status = CompareShowcaseScreenshot(run, kShowcaseScreenshotFile, ExpectedImage(), "terrain-tree-showcase"); status != 0)
        return status;
    std::printf("the player's screenshot equals the tree field's image (%dx%d)\n", kWidth, kHeight);
    return 0;
}
