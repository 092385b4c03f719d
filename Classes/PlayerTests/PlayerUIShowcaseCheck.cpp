// tevlo_player_ui_showcase <case>: the data builder writes the UI showcase
// (-uiShowcase, Tools/DefaultScripts/UIShowcaseScripts.h: an overlay canvas
// whose renderers a script feeds through CanvasRenderer.SetVertices,
// SetMaterial and SetColor - opaque quads, a half-transparent quad over
// another, a canvas group at half alpha, a nested canvas that overrides
// sorting drawn on top, a mask whose child is clipped to it, a textured
// quad - a world-space canvas in front of the main camera, and a
// camera-space canvas on the camera's plane, partly hidden by an opaque mesh
// in front of it). The real player runs it
// headless, the camera's script saves the fourth frame, and that screenshot
// must equal the image this check builds from the layout within 2 per
// channel. On a difference both images are written into the test folder
// (TEVLO_TEST_TMP) as ui-showcase-<case>-actual.png and -expected.png.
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
#include "Tools/DefaultScripts/ShowcaseScripts.h"
#include "Tools/DefaultScripts/UIShowcaseScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
using L = UIShowcaseLayout;

// The batcher's 8-bit vertex colour of a renderer colour component.
float Quantized(float c)
{
    if (!(c > 0.0f))
        return 0.0f;
    if (c > 1.0f)
        return 1.0f;
    return std::floor(c * 255.0f) / 255.0f;
}

// Alpha blending of `e` over `dst`, with a further factor on its alpha.
void Blend(float dst[3], const UIShowcaseElement& e, float alphaFactor)
{
    const float a = Quantized(e.color[3] * alphaFactor);
    for (int k = 0; k < 3; ++k)
        dst[k] = Quantized(e.color[k]) * a + dst[k] * (1.0f - a);
}

const UIShowcaseElement& Element(const char* name)
{
    for (const UIShowcaseElement& e : L::kElements)
        if (std::strcmp(e.name, name) == 0)
            return e;
    std::abort();
}

// Screen pixels from the lower left; a pixel's centre decides what covers it.
bool Covers(const UIShowcaseElement& e, int x, int y)
{
    const float px = float(x) + 0.5f - float(L::kWidth) / 2;
    const float py = float(y) + 0.5f - float(L::kHeight) / 2;
    return px >= e.rect[0] && px < e.rect[2] && py >= e.rect[1] && py < e.rect[3];
}

RgbImage ExpectedImage()
{
    RgbImage image;
    image.width = L::kWidth;
    image.height = L::kHeight;
    image.rgb.resize(size_t(L::kWidth) * L::kHeight * 3);
    const UIShowcaseElement& mask = Element("UI Mask");
    for (int row = 0; row < L::kHeight; ++row)
        for (int x = 0; x < L::kWidth; ++x)
        {
            const int y = L::kHeight - 1 - row;
            float c[3] = {L::kBackground[0], L::kBackground[1], L::kBackground[2]};
            // The opaque cover first and in front; then the world-space and
            // camera-space canvases with the camera (the camera-space one
            // behind the cover, whose depth hides it); the overlay after the
            // cameras in element order, the nested canvas after the whole
            // overlay.
            const UIShowcaseElement cover{"UI Cover", {L::kCover[0], L::kCover[1], L::kCover[2], L::kCover[3]}, {}, 0};
            const bool covered = Covers(cover, x, y);
            if (covered)
                for (int k = 0; k < 3; ++k)
                    c[k] = L::kCoverColor[k];
            for (const char* name : {"UI Purple", "UI Teal", "UI Red", "UI Green", "UI Blue", "UI Faded", "UI Mask", "UI Clipped", "UI Textured",
                     "UI Yellow"})
            {
                const UIShowcaseElement& e = Element(name);
                if (!Covers(e, x, y) || (e.kind == 2 && !Covers(mask, x, y)) || (covered && std::strcmp(name, "UI Teal") == 0))
                    continue;
                if (e.kind == 3)
                {
                    for (int k = 0; k < 3; ++k)
                        c[k] = L::kTexel[k];
                    continue;
                }
                Blend(c, e, std::strcmp(name, "UI Faded") == 0 ? L::kGroupAlpha : 1.0f);
            }
            for (int k = 0; k < 3; ++k)
                image.rgb[(size_t(row) * L::kWidth + size_t(x)) * 3 + size_t(k)] = static_cast<unsigned char>(c[k] * 255.0f + 0.5f);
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
    const fs::path work = fs::path(root != nullptr ? root : "/tmp") / ("ui-showcase-" + which + "-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work / "documents", error);
    const std::string data = (work / "Data").string();

    std::string built;
    std::vector<std::string> builder = {TEVLO_DATABUILDER_PATH, "-uiShowcase"};
    if (es2)
        builder.insert(builder.end(), {"-targetIOSGraphics", "2"});
    builder.push_back(data);
    if (RunCapturingOutput(builder, {}, built) != 0)
        return Fail("the data builder failed", built);

    std::string output;
    std::vector<std::string> player = {TEVLO_PLAYER_PATH, "-bundle", work.string(), "-frames", "8"};
    if (threaded)
        player.push_back("-threaded-gfx-client");
    const int status = RunCapturingOutput(player, {"XDG_DATA_HOME=" + (work / "documents").string()}, output);
    if (status != 0)
        return Fail("the player ended with status " + std::to_string(status), output);
    const std::string fed = "UI showcase: fed " + std::to_string(sizeof(L::kElements) / sizeof(L::kElements[0])) + " renderers";
    if (output.find(fed) == std::string::npos)
        return Fail("the feeding script did not report \"" + fed + "\"", output);
    if (output.find("Showcase: screenshot requested") == std::string::npos)
        return Fail("the showcase script asked for no screenshot", output);
    for (const char* problem : {"WARNING: Shader", "Unsupported: '", "stencil bits"})
        if (output.find(problem) != std::string::npos)
            return Fail(std::string("a problem in the log: ") + problem, output);

    std::string shot;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work / "documents", error))
        if (entry.path().filename() == kShowcaseScreenshotFile)
            shot = entry.path().string();
    RgbImage actual;
    if (shot.empty() || !ReadRgbPng(shot, actual))
        return Fail("no readable screenshot in the documents folder", output);
    const RgbImage expected = ExpectedImage();
    const std::string base = (work.parent_path() / ("ui-showcase-" + which)).string();
    if (actual.width != expected.width || actual.height != expected.height)
    {
        WriteRgbPng(base + "-actual.png", actual);
        return Fail("the screenshot is " + std::to_string(actual.width) + "x" + std::to_string(actual.height), output);
    }
    for (size_t i = 0; i < actual.rgb.size(); ++i)
        if (std::abs(int(actual.rgb[i]) - int(expected.rgb[i])) > 2)
        {
            WriteRgbPng(base + "-actual.png", actual);
            WriteRgbPng(base + "-expected.png", expected);
            const size_t p = i / 3;
            return Fail("pixel (" + std::to_string(p % size_t(L::kWidth)) + ", " + std::to_string(p / size_t(L::kWidth)) + ") from the top is (" +
                            std::to_string(actual.rgb[p * 3]) + ", " + std::to_string(actual.rgb[p * 3 + 1]) + ", " +
                            std::to_string(actual.rgb[p * 3 + 2]) + "), expected (" + std::to_string(expected.rgb[p * 3]) + ", " +
                            std::to_string(expected.rgb[p * 3 + 1]) + ", " + std::to_string(expected.rgb[p * 3 + 2]) + "); images in " +
                            base + "-actual.png and -expected.png",
                        output);
        }
    fs::remove_all(work, error);
    std::printf("the player's screenshot equals the UI showcase's image (%dx%d)\n", L::kWidth, L::kHeight);
    return 0;
}
