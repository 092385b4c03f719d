// tevlo_player_ui_showcase <case>: the data builder writes the UI showcase
// (-uiShowcase, Tools/DefaultScripts/UIShowcaseScripts.h: an overlay canvas
// whose renderers a script feeds through CanvasRenderer.SetVertices,
// SetMaterial and SetColor - opaque quads, a half-transparent quad over
// another, a canvas group at half alpha, a nested canvas that overrides
// sorting drawn on top, a mask whose child is clipped to it, a textured
// quad - a world-space canvas in front of the main camera, and a
// camera-space canvas on the camera's plane, partly hidden by an opaque mesh
// in front of it; and a second overlay canvas of the UI library's components,
// which the data builder writes with their fields: a plain image, a sliced
// image of a bordered sprite, a radial fill at a quarter, a raw image of half
// a texture, a mask clipping its child, an image with a shadow, a tiled
// image, a vertical layout group of three images and a three-column grid
// of six, a text "Hello UI" in the built-in font with an outline, and the
// widgets in their initial states - a button with its label "Clicked 0", a
// slider at 0, a group of three toggles with the first on, a scroll view
// part way down its masked list with its scrollbar beside it, and a button
// animated by its transition, and an empty input field showing its
// placeholder "Type" - all on a canvas scaled with the screen size;
// the texts' pixels are the font engine's own glyph coverage for the
// strings at their pixel size). The feeding script also declares a handler
// interface of its own, puts a receiver of it on the mask and another on the
// canvas above, and dispatches it with ExecuteEvents.ExecuteHierarchy from
// the mask's child, all reached by name: only the mask's receiver hears it,
// and the dispatch answers the mask. The real player runs it headless, the
// camera's script saves the fourth frame, and that screenshot must equal
// the image UIShowcaseImage.cpp builds from the layout within 2 per
// channel. On a difference both images are written into the test folder
// (TEVLO_TEST_TMP) as ui-showcase-<case>-actual.png and -expected.png.
//   es3: the default settings (the ES 3.0 device);
//   es2: settings that allow only ES 2.0;
//   es3_threaded: ES 3.0 through the threaded client.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "Checks/Support/UIShowcaseImage.h"
#include "Tools/DataBuilder/FontDataBuilder.h"
#include "Tools/DefaultScripts/ShowcaseScripts.h"
#include "Tools/DefaultScripts/UIShowcaseScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

using L = UIShowcaseLayout;

int main(int argc, char** argv)
{
    ShowcaseRun run;
    if (const int status = RunShowcasePlayer(argc, argv, TEVLO_DATABUILDER_PATH, TEVLO_PLAYER_PATH, "-uiShowcase", "ui-showcase", run);
        status != 0)
        return status;
    const std::string fed = "UI showcase: fed " + std::to_string(sizeof(L::kElements) / sizeof(L::kElements[0])) + " renderers";
    if (run.output.find(fed) == std::string::npos)
        return FailWithOutput("the feeding script did not report \"" + fed + "\"", run.output);
    const std::string reached = "UI showcase: ping reached ";
    if (run.output.find(reached + "UI Mask") == std::string::npos || run.output.find(reached) != run.output.rfind(reached))
        return FailWithOutput("the script's own event did not reach the mask's receiver, and it alone", run.output);
    if (run.output.find("UI showcase: ExecuteHierarchy answered UI Mask") == std::string::npos)
        return FailWithOutput("ExecuteHierarchy did not answer the mask", run.output);
    if (run.output.find("Showcase: screenshot requested") == std::string::npos)
        return FailWithOutput("the showcase script asked for no screenshot", run.output);
    for (const char* problem : {"WARNING: Shader", "Unsupported: '", "stencil bits"})
        if (run.output.find(problem) != std::string::npos)
            return FailWithOutput(std::string("a problem in the log: ") + problem, run.output);
    // The file the data builder took the built-in font's bytes from.
    std::ifstream in(kBuiltinFontSourcePath, std::ios::binary);
    const std::vector<char> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RgbImage expected;
    if (!BuildUIShowcaseImage(InitialUIShowcaseState(), font, expected))
        return FailWithOutput("the font engine could not render the text's glyphs", run.output);
    if (const int status = CompareShowcaseScreenshot(run, kShowcaseScreenshotFile, expected, "ui-showcase"); status != 0)
        return status;
    std::printf("the player's screenshot equals the UI showcase's image (%dx%d)\n", L::kWidth, L::kHeight);
    return 0;
}
