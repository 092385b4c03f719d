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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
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

int Fail(const std::string& what, const std::string& output)
{
    std::fprintf(stderr, "%s\n--- output (last 4000 bytes) ---\n%s\n", what.c_str(),
        output.substr(output.size() > 4000 ? output.size() - 4000 : 0).c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s es3|es2|es3_threaded\n", argv[0]);
        return 2;
    }
    const std::string which = argv[1];
    const bool es2 = which == "es2";
    const bool threaded = which == "es3_threaded";
    if (which != "es3" && !es2 && !threaded)
        return 2;

    const char* root = std::getenv("TEVLO_TEST_TMP");
    namespace fs = std::filesystem;
    const fs::path work = fs::path(root != nullptr ? root : "/tmp") / ("showcase-" + which + "-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work / "documents", error);
    const std::string data = (work / "Data").string();

    std::string built;
    std::vector<std::string> builder = {TEVLO_DATABUILDER_PATH, "-renderShowcase"};
    if (es2)
        builder.insert(builder.end(), {"-targetIOSGraphics", "2"});
    builder.push_back(data);
    if (RunCapturingOutput(builder, {}, built) != 0)
        return Fail("the data builder failed", built);

    // The screenshot's relative name lands in the documents folder, which
    // follows XDG_DATA_HOME.
    std::string output;
    std::vector<std::string> player = {TEVLO_PLAYER_PATH, "-bundle", work.string(), "-frames", "8"};
    if (threaded)
        player.push_back("-threaded-gfx-client");
    const int status = RunCapturingOutput(player, {"XDG_DATA_HOME=" + (work / "documents").string()}, output);
    if (status != 0)
        return Fail("the player ended with status " + std::to_string(status), output);
    if (output.find("Showcase: screenshot requested") == std::string::npos)
        return Fail("the showcase script asked for no screenshot", output);
    for (const char* problem : {"WARNING: Shader", "Unsupported: '"})
        if (output.find(problem) != std::string::npos)
            return Fail(std::string("a shader problem in the log: ") + problem, output);

    std::string shot;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work / "documents", error))
        if (entry.path().filename() == kShowcaseScreenshotFile)
            shot = entry.path().string();
    RgbImage actual;
    if (shot.empty() || !ReadRgbPng(shot, actual))
        return Fail("no readable screenshot in the documents folder", output);
    const RgbImage expected = ExpectedImage();
    // Beside the other pixel tests' images, in the test folder.
    const std::string base = (work.parent_path() / ("showcase-" + which)).string();
    if (actual.width != expected.width || actual.height != expected.height)
    {
        WriteRgbPng(base + "-actual.png", actual);
        return Fail("the screenshot is " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", the screen " +
                        std::to_string(kWidth) + "x" + std::to_string(kHeight),
                    output);
    }
    for (size_t i = 0; i < actual.rgb.size(); ++i)
        if (std::abs(int(actual.rgb[i]) - int(expected.rgb[i])) > 2)
        {
            WriteRgbPng(base + "-actual.png", actual);
            WriteRgbPng(base + "-expected.png", expected);
            const size_t p = i / 3;
            return Fail("pixel (" + std::to_string(p % size_t(kWidth)) + ", " + std::to_string(p / size_t(kWidth)) + ") from the top is (" +
                            std::to_string(actual.rgb[p * 3]) + ", " + std::to_string(actual.rgb[p * 3 + 1]) + ", " +
                            std::to_string(actual.rgb[p * 3 + 2]) + "), expected (" + std::to_string(expected.rgb[p * 3]) + ", " +
                            std::to_string(expected.rgb[p * 3 + 1]) + ", " + std::to_string(expected.rgb[p * 3 + 2]) + "); images in " +
                            base + "-actual.png and -expected.png",
                        output);
        }
    fs::remove_all(work, error);
    std::printf("the player's screenshot equals the showcase's image (%dx%d)\n", kWidth, kHeight);
    return 0;
}
