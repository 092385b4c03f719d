// tevlo_player_showcase <case>: the data builder writes the render showcase
// (-renderShowcase: a six-sided skybox, an opaque mesh quad, a sprite and a
// half-transparent mesh strip under an orthographic main camera), the real
// player executable runs it headless, the scene's script saves its fourth
// frame as a screenshot, and that screenshot must equal the image this check
// builds from the showcase's layout within 2 per channel. On a difference
// both images are written into the test folder (TEVLO_TEST_TMP) as
// showcase-<case>-actual.png and showcase-<case>-expected.png.
//   es3: the default settings (the ES 3.0 device);
//   es2: settings that allow only ES 2.0;
//   es3_threaded: ES 3.0 through the threaded client.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "Tools/DataBuilder/RenderSceneBuilder.h"
#include "Tools/DefaultScripts/ShowcaseScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
// The player's headless screen.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The showcase as its layout says it looks from the camera: orthographic
// size 1 (world y -1 to 1 over the height, x over the width at the screen's
// aspect), rows from the top. A pixel's centre decides what covers it.
RgbImage ExpectedImage()
{
    using L = RenderShowcaseLayout;
    RgbImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.rgb.resize(size_t(kWidth) * kHeight * 3);
    const float aspect = float(kWidth) / float(kHeight);
    auto inside = [](const float r[4], float x, float y) { return x >= r[0] && x < r[2] && y >= r[1] && y < r[3]; };
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
        {
            const float wx = ((float(x) + 0.5f) / kWidth * 2 - 1) * aspect;
            const float wy = 1 - (float(row) + 0.5f) / kHeight * 2;
            float c[3] = {L::kSkyFaces[0][0] / 255.0f, L::kSkyFaces[0][1] / 255.0f, L::kSkyFaces[0][2] / 255.0f};
            if (inside(L::kRedQuad, wx, wy))
                c[0] = 1, c[1] = 0, c[2] = 0;
            if (inside(L::kGreenSprite, wx, wy))
                c[0] = 0, c[1] = 1, c[2] = 0;
            if (inside(L::kBlueStrip, wx, wy))
                c[0] *= 0.5f, c[1] *= 0.5f, c[2] = c[2] * 0.5f + 0.5f;
            for (int k = 0; k < 3; ++k)
                image.rgb[(size_t(row) * kWidth + size_t(x)) * 3 + size_t(k)] = static_cast<unsigned char>(c[k] * 255.0f + 0.5f);
        }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    ShowcaseRun run;
    if (const int status = RunShowcasePlayer(argc, argv, TEVLO_DATABUILDER_PATH, TEVLO_PLAYER_PATH, "-renderShowcase", "showcase", run); status != 0)
        return status;
    if (run.output.find("Showcase: screenshot requested") == std::string::npos)
        return FailWithOutput("the showcase script asked for no screenshot", run.output);
    for (const char* problem : {"WARNING: Shader", "Unsupported: '"})
        if (run.output.find(problem) != std::string::npos)
            return FailWithOutput(std::string("a shader problem in the log: ") + problem, run.output);
    if (const int status = CompareShowcaseScreenshot(run, kShowcaseScreenshotFile, ExpectedImage(), "showcase"); status != 0)
        return status;
    std::printf("the player's screenshot equals the showcase's image (%dx%d)\n", kWidth, kHeight);
    return 0;
}
