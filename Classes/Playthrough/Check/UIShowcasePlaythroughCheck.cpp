// tevlo_ui_showcase_playthrough_check <case>: the UI showcase (the data
// builder's -uiShowcase) played in this process on the whole player,
// 1024x768 headless at 1/60 s frames.
//   rects: where the harness aims at rect transforms: an element of the
//     scaled overlay canvas, one of the camera canvas and one of the
//     world-space canvas, each against the rectangle its layout gives.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "Classes/GameChecks/GameRunCheck.h"
#include "Classes/Playthrough/Check/ChildPlaythrough.h"
#include "Classes/Playthrough/Playthrough.h"
#include "Tools/DefaultScripts/UIShowcaseScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
constexpr const char* kCheck = "ui showcase playthrough";
using L = UIShowcaseLayout;

std::string Text(float v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", double(v));
    return text;
}

// The named element's view rectangle is (left, top, right, bottom) within
// a hundredth of a point.
bool ExpectViewRect(Playthrough& p, const char* name, const float expected[4])
{
    float got[4] = {};
    if (!p.ViewRectOf(name, got[0], got[1], got[2], got[3]))
        return false;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(got[i] - expected[i]) > 0.01f)
            return Expect(p, false,
                std::string(name) + ": view rectangle " + Text(got[0]) + ", " + Text(got[1]) + ", " + Text(got[2]) + ", " + Text(got[3]) +
                    ", expected " + Text(expected[0]) + ", " + Text(expected[1]) + ", " + Text(expected[2]) + ", " + Text(expected[3]));
    return true;
}

// An element of a canvas that maps one unit to one pixel, at its centre by
// default (100 x 100): around the screen's centre.
void CentredSquare(float r[4])
{
    r[0] = L::kWidth / 2 - 50.0f, r[1] = L::kHeight / 2 - 50.0f, r[2] = L::kWidth / 2 + 50.0f, r[3] = L::kHeight / 2 + 50.0f;
}

bool StepRects(Playthrough& p)
{
    if (!p.RunFrames(3))
        return false;
    // The scaled overlay: canvas point (x, y) at pixel (512 + s x, 384 + s y)
    // from the lower left.
    using B = UIShowcaseLibraryLayout;
    const float s = B::kScaleFactor;
    const float red[4] = {L::kWidth / 2 + s * B::kRed[0], L::kHeight / 2 - s * B::kRed[3], L::kWidth / 2 + s * B::kRed[2],
        L::kHeight / 2 - s * B::kRed[1]};
    float square[4];
    CentredSquare(square);
    // "UI Teal" through the camera canvas's camera, "UI Purple" through the
    // main camera, which the world-space canvas draws with.
    return ExpectViewRect(p, "Lib Red", red) && ExpectViewRect(p, "UI Teal", square) && ExpectViewRect(p, "UI Purple", square);
}

std::vector<std::string> PlayerArguments(const std::string& bundle, const std::string& home, const std::string& which)
{
    std::vector<std::string> args = {"-bundle", bundle, "-screen", std::to_string(L::kWidth) + "x" + std::to_string(L::kHeight),
        "-fixed-delta", "1/60", "-data-home", home, "-nosound"};
    if (which == "es3_threaded")
        args.push_back("-threaded-gfx-client");
    return args;
}

int Play(const std::string& work, const std::string& which)
{
    std::string failure;
    {
        Playthrough p(PlayerArguments(work, work + "/home", which));
        if (which == "rects")
            p.RunStep("rects", 10, [&] { return StepRects(p); });
        p.FailOnProblemLine();
        failure = p.Conclude();
    }
    return ReportVerdict(kCheck, failure, which == "rects" ? "the rect transforms' screen rectangles are where the layout puts them" : "");
}
} // namespace

int main(int argc, char** argv)
{
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "rects")
        return ReportCheckFailure(kCheck, "usage: tevlo_ui_showcase_playthrough_check rects");
    namespace fs = std::filesystem;
    const std::string work = CheckRootFolder() + "/ui_showcase_playthrough_" + which;
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work + "/home", error);
    std::vector<std::string> builder = {TEVLO_DATABUILDER_PATH, "-uiShowcase"};
    if (which == "es2")
        builder.insert(builder.end(), {"-targetIOSGraphics", "2"});
    builder.push_back(work + "/Data");
    std::string built;
    if (RunCapturingOutput(builder, {}, built) != 0)
        return FailWithOutput("the data builder failed", built);
    return Play(work, which);
}
