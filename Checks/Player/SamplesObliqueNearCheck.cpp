// tevlo_player_oblique_near <case>: the data builder writes the sample
// scripts' cameras scene as scene 0 (-samplesCameras: the main camera above
// the ground looking straight down, its ObliqueNear moving the near plane
// onto the "Water Plane" height, a red quad between the camera and that
// plane and a green one beyond it), the real player executable runs it
// headless and the showcase's script saves its fourth frame. The red quad
// must be cut away and the green one drawn: the screenshot equals the image
// this check builds from the layout within 2 per channel. On a difference
// both images are written into the test folder as oblique-near-<case>-
// actual.png and -expected.png.
//   es3: the default settings (the ES 3.0 device);
//   es2: settings that allow only ES 2.0;
//   es3_threaded: ES 3.0 through the threaded client.
#include <cmath>
#include <cstdio>
#include <string>
#include "Tools/DataBuilder/SamplesTourBuilder.h"
#include "Tools/DefaultScripts/ShowcaseScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
// The player's headless screen.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The scene as the camera sees it: a pixel's centre, cast down through a
// 60 degree view, lands on the green quad's top face or shows the clear
// colour (the red quad lies above the plane and is cut away). The camera's
// right is world x, its up world z.
RgbImage ExpectedImage()
{
    using L = SamplesCamerasLayout;
    RgbImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.rgb.resize(size_t(kWidth) * kHeight * 3);
    const float aspect = float(kWidth) / float(kHeight);
    const float halfHeight = std::tan(30.0f * 3.14159265f / 180.0f);
    const float depth = L::kCameraHeight - (L::kFarQuadHeight + L::kQuadThickness * 0.5f);
    const float half = L::kQuadSize * 0.5f;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
        {
            const float nx = (float(x) + 0.5f) / kWidth * 2 - 1;
            const float ny = 1 - (float(row) + 0.5f) / kHeight * 2;
            const float wx = nx * halfHeight * aspect * depth, wz = ny * halfHeight * depth;
            const bool green = std::fabs(wx - L::kFarQuadX) < half && std::fabs(wz) < half;
            const float c[3] = {green ? 0.0f : L::kBackground[0], green ? 1.0f : L::kBackground[1], green ? 0.0f : L::kBackground[2]};
            for (int k = 0; k < 3; ++k)
                image.rgb[(size_t(row) * kWidth + size_t(x)) * 3 + size_t(k)] = static_cast<unsigned char>(c[k] * 255.0f + 0.5f);
        }
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    ShowcaseRun run;
    if (const int status = RunShowcasePlayer(argc, argv, TEVLO_DATABUILDER_PATH, TEVLO_PLAYER_PATH, "-samplesCameras", "oblique-near", run);
        status != 0)
        return status;
    if (run.output.find("Showcase: screenshot requested") == std::string::npos)
        return FailWithOutput("the showcase script asked for no screenshot", run.output);
    for (const char* problem : {"WARNING: Shader", "Unsupported: '", "Exception", "could not be"})
        if (run.output.find(problem) != std::string::npos)
            return FailWithOutput(std::string("a problem in the log: ") + problem, run.output);
    if (const int status = CompareShowcaseScreenshot(run, kShowcaseScreenshotFile, ExpectedImage(), "oblique-near"); status != 0)
        return status;
    std::printf("the oblique near plane cuts the near quad away and keeps the far one (%dx%d)\n", kWidth, kHeight);
    return 0;
}
