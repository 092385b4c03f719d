// tevlo_player_terrain_showcase <case>: the data builder writes the terrain
// showcase (-terrainShowcase, Tools/DataBuilder/TerrainTourBuilder.h: a
// terrain of four patches with one splat, seen straight down by an
// orthographic camera whose basemap distance reaches the patch below it
// only), the real player runs it headless, the camera's script saves the
// fourth frame, and that screenshot must equal the image this check builds
// within 2 per channel: the splat's texels, point-sampled, on the patch
// below the camera, and the base map the terrain computes on the CPU,
// filtered linearly, on the other three. On a difference both images are
// written into the test folder (TEVLO_TEST_TMP) as
// terrain-showcase-<case>-actual.png and -expected.png.
//   es3: the default settings (the ES 3.0 device);
//   es2: settings that allow only ES 2.0;
//   es3_threaded: ES 3.0 through the threaded client.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include "Tools/DataBuilder/TerrainTourBuilder.h"
#include "Tools/DefaultScripts/ShowcaseScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
using S = TerrainShowcaseLayout;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The base map's texel: the splat texel the CPU blend samples at full
// weight, which keeps 255/256 of it.
float BaseTexel(int bx, int by, int k)
{
    const int R = S::kBaseMapResolution;
    bx = std::clamp(bx, 0, R - 1);
    by = std::clamp(by, 0, R - 1);
    // Two splat texels per tile of kTile units: a splat texel spans this
    // many base-map texels.
    const int span = int(float(R) * S::kTile / S::kSize / 2.0f);
    const int value = S::kTexels[(by / span) & 1][(bx / span) & 1][k];
    return float((value * 255) >> 8) / 255.0f;
}

RgbImage ExpectedImage()
{
    RgbImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.rgb.resize(size_t(kWidth) * kHeight * 3);
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
        {
            for (int k = 0; k < 3; ++k)
                image.rgb[(size_t(row) * kWidth + size_t(x)) * 3 + size_t(k)] = S::kBackground[k];
            // Screen rows from the top; +z is up on the screen.
            const float wx = S::kCameraX + (float(x) + 0.5f - kWidth / 2.0f) / S::kPixelsPerUnit;
            const float wz = S::kCameraZ + (kHeight / 2.0f - float(row) - 0.5f) / S::kPixelsPerUnit;
            const float u = (wx - S::kX) / S::kSize;
            const float v = (wz - S::kZ) / S::kSize;
            if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f))
                continue;
            float c[3];
            if (u < 0.5f && v < 0.5f)
            {
                // The patch below the camera: the splat, point-sampled.
                const float tiles = S::kSize / S::kTile;
                const int tx = int(std::floor(u * tiles * 2.0f)) & 1;
                const int ty = int(std::floor(v * tiles * 2.0f)) & 1;
                for (int k = 0; k < 3; ++k)
                    c[k] = S::kTexels[ty][tx][k] / 255.0f;
            }
            else
            {
                // The base map, filtered linearly with its edges clamped,
                // lit by the ambient light: the device gets half of it and
                // the shader doubles that.
                const float su = u * S::kBaseMapResolution - 0.5f;
                const float sv = v * S::kBaseMapResolution - 0.5f;
                const int x0 = int(std::floor(su)), y0 = int(std::floor(sv));
                const float fx = su - float(x0), fy = sv - float(y0);
                for (int k = 0; k < 3; ++k)
                {
                    const float bottom = BaseTexel(x0, y0, k) * (1 - fx) + BaseTexel(x0 + 1, y0, k) * fx;
                    const float top = BaseTexel(x0, y0 + 1, k) * (1 - fx) + BaseTexel(x0 + 1, y0 + 1, k) * fx;
                    c[k] = std::min(1.0f, (bottom * (1 - fy) + top * fy) * S::kAmbient * 0.5f * 2.0f);
                }
            }
            for (int k = 0; k < 3; ++k)
                image.rgb[(size_t(row) * kWidth + size_t(x)) * 3 + size_t(k)] = static_cast<unsigned char>(c[k] * 255.0f + 0.5f);
        }
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    ShowcaseRun run;
    if (const int status = RunShowcasePlayer(argc, argv, TEVLO_DATABUILDER_PATH, TEVLO_PLAYER_PATH, "-terrainShowcase", "terrain-showcase", run);
        status != 0)
        return status;
    if (run.output.find("Showcase: screenshot requested") == std::string::npos)
        return FailWithOutput("the showcase script asked for no screenshot", run.output);
    for (const char* problem : {"WARNING: Shader", "Unsupported: '", "Unable to find shaders used for the terrain engine"})
        if (run.output.find(problem) != std::string::npos)
            return FailWithOutput(std::string("a shader problem in the log: ") + problem, run.output);
    if (const int status = CompareShowcaseScreenshot(run, kShowcaseScreenshotFile, ExpectedImage(), "terrain-showcase"); status != 0)
        return status;
    std::printf("the player's screenshot equals the terrain showcase's image (%dx%d)\n", kWidth, kHeight);
    return 0;
}
