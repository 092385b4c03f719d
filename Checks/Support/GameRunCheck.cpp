/*
 * Builds the game data with an external tool, runs the player over it and judges the run by the
 * child's output and screenshots. The parent starts with StartDeviceCheck, launches the child
 * through RunChildShowingOutput, then asks ChildRunFailure and ExpectPixel for a verdict, where an
 * empty string means success. The child runs RunGamePlayer and uses the scene, shot and point
 * helpers while frames go by. The two sides meet through printed lines and PNG files, so the text
 * ReportScreenPoint prints and the text PointOf parses have to change together.
 */
#include "Checks/Support/GameRunCheck.h"
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/ScreenShot.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"

namespace TE = TevloEngine;

std::string CheckRootFolder()
{
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    return std::string(tmp != nullptr ? tmp : "/tmp");
}

bool IsDeviceCase(const std::string& which) { return which == "es3" || which == "es2" || which == "es3_threaded"; }

std::string BuildGameData(const std::string& work, const std::string& which)
{
    // Whatever an earlier run left in `work` goes first, so stale files cannot pass for this
    // run's.
    RunShowingOutputOnFailure({"/bin/rm", "-rf", work});
    RunShowingOutputOnFailure({"/bin/mkdir", "-p", work});
    std::vector<std::string> build = {TEVLO_DATABUILDER_PATH, "-game"};
    if (which == "es2")
        build.insert(build.end(), {"-targetIOSGraphics", "2"});
    // The output folder stays the last argument, so options for a case are added before it.
    build.push_back(work + "/Data");
    std::string output;
    if (RunCapturingOutput(build, {}, output) != 0)
        return "the data builder failed:\n" + output;
    return std::string();
}

std::vector<std::string> FirstLaunchEnvironment(const std::string& folder)
{
    // An existing folder keeps its contents under mkdir -p, so each run that should count as a
    // first launch needs a `folder` not used before.
    RunShowingOutputOnFailure({"/bin/mkdir", "-p", folder + "/config", folder + "/data"});
    return {"XDG_CONFIG_HOME=" + folder + "/config", "XDG_DATA_HOME=" + folder + "/data"};
}

int RunChildShowingOutput(const std::vector<std::string>& args, const std::vector<std::string>& environment, std::string& output)
{
    const int status = RunCapturingOutput(args, environment, output);
    std::fputs(output.c_str(), stdout);
    // All of it now: a later run that is stopped from outside must not take
    // this one's tail with it.
    std::fflush(stdout);
    return status;
}

std::string FirstProblemLine(const std::string& output, const std::vector<std::string>& more)
{
    // RunScript prints "Exception" when it catches one, so a script fault in the child is found
    // here even if the player ends with status 0.
    std::vector<std::string> signs = {"Exception", "missing", "Missing", "could not", "Could not", "Unable to load", "not found"};
    signs.insert(signs.end(), more.begin(), more.end());
    const std::vector<std::string> lines = OutputLinesContaining(output, signs);
    return lines.empty() ? std::string() : lines.front();
}

std::string ReadFileBytes(const std::string& path)
{
    // An empty file and an unreadable one give the same empty string; binary mode keeps the bytes
    // as they are.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string StartDeviceCheck(int argc, char** argv, const std::string& usage, const std::string& folder, std::string& which, std::string& work)
{
    // Any argument count but one leaves `which` empty, which is no device case, so the usage text
    // comes back before a folder is touched. With `folder` "battle", case "es2" and no
    // TEVLO_TEST_TMP set, `work` becomes /tmp/battle_es2.
    which = argc == 2 ? argv[1] : "";
    if (!IsDeviceCase(which))
        return usage;
    work = CheckRootFolder() + "/" + folder + "_" + which;
    return BuildGameData(work, which);
}

std::string ChildRunFailure(int status, const std::string& output, const std::string& reported, const std::vector<std::string>& more)
{
    // The status comes first: a player that ended badly is reported as such, without `reported`
    // and whatever its output says.
    if (status != 0)
        return "the player ended with status " + std::to_string(status);
    const std::string problem = FirstProblemLine(output, more);
    return problem.empty() ? std::string() : reported + problem;
}

bool ReadScreenShot(const std::string& path, RgbImage& image) { return ReadRgbPng(path, image) && image.width >= 64 && image.height >= 64; }

int RunGamePlayer(const std::string& work, const std::string& which, long frames, ShellFrameObserver* observer)
{
    // Every frame is a sixtieth of a second of game time, however long it
    // took, and the scripts' random numbers start from one seed: what a
    // check sees at a frame must hang neither on the machine's load nor on
    // the dice and rewards of the run.
    std::vector<std::string> args = {"player", "-bundle", work, "-frames", std::to_string(frames), "-fixed-delta", "1/60", "-seed", "2"};
    if (which == "es3_threaded")
        args.push_back("-threaded-gfx-client");
    const int status = RunPlayer(std::move(args), observer);
    // Shots are written on a thread of their own, so the player's return alone does not mean the
    // files are complete.
    ScreenShot::WaitForWriterThread();
    return status;
}

bool StartSceneLoad(const char* scene)
{
    std::string levelPath, assetPath;
    int index = -1;
    if (!GetLevelPathAndIndex(scene, -1, levelPath, assetPath, index))
        return false;
    // The operation is not followed any further, so its reference is given back at once. True
    // means the build knows the scene, not that it has finished loading.
    if (PreloadLevelOperation* load = LoadLevelAsync(levelPath, assetPath, index, kLoadSceneReplace, true))
        load->Release();
    return true;
}

void TakeShot(const char* check, const std::string& prefix, const char* name, long frame)
{
    std::printf("%s: shot %s at frame %ld\n", check, name, frame);
    RequestScreenShot(prefix + name + ".png", 1);
}

// Needs a scene with a main camera to be up, since the camera is used without a test.
Vector3f ScreenPointOf(TE::Vector3 world)
{
    ::Camera* camera = ScriptingObjectToObject<::GameObject>(TE::Camera::get_main()->get_gameObject()).QueryComponentOfType<::Camera>();
    return camera->WorldToScreenPoint(Vector3f(world.x, world.y, world.z));
}

void ReportScreenPoint(const char* check, const char* what, TE::Vector3 world)
{
    const Vector3f point = ScreenPointOf(world);
    // Rounded to whole pixels, because PointOf reads two integers.
    std::printf("%s: at %s %d %d\n", check, what, int(std::lround(point.x)), int(std::lround(point.y)));
}

namespace
{
// The point "<check>: at <what> x y" the child reported, as a picture's
// column and row.
bool PointOf(const std::string& check, const std::string& output, const std::string& what, const RgbImage& image, int& column, int& row)
{
    const std::vector<std::string> lines = OutputLinesContaining(output, {check + ": at " + what + " "});
    if (lines.empty())
        return false;
    // The 5 is " at " plus the space after `what`. In "battle room: at dice 120 45" the match
    // starts at 12, and 12 + 5 + 4 = 21 is where "120" begins.
    std::istringstream in(lines.front().substr(lines.front().find(" at " + what + " ") + 5 + what.size()));
    int x = 0, y = 0;
    if (!(in >> x >> y))
        return false;
    column = x;
    // The child counts rows from the bottom, the picture from the top: at height 720, y 0 is row
    // 719.
    row = image.height - 1 - y;
    return column >= 0 && row >= 0 && column < image.width && row < image.height;
}

Rgb PixelAt(const RgbImage& image, int column, int row)
{
    // Three bytes a pixel, row after row: at width 100, column 2 of row 1 starts at (100 + 2) * 3
    // = 306.
    const size_t at = (size_t(row) * size_t(image.width) + size_t(column)) * 3;
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

bool Near(Rgb a, Rgb b, int tolerance)
{
    // Each channel has to be within the tolerance by itself; the differences are not summed.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(Rgb c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
} // namespace

std::string ExpectPixel(const char* check, const std::string& output, const std::string& shot, const RgbImage& image, const std::string& what,
    int dx, int dy, Rgb expected, bool equal)
{
    int column = 0, row = 0;
    if (!PointOf(check, output, what, image, column, row))
        return "no point of " + what + " on the screen";
    // PointOf has checked the point alone, so `dx` and `dy` must be small enough to stay inside
    // the picture. The row is already flipped, so a positive `dy` looks further down.
    const Rgb seen = PixelAt(image, column + dx, row + dy);
    // With 200 expected in a channel, 212 still counts as the same colour and 213 does not.
    // `equal` false turns the verdict round with the same tolerance.
    if (Near(seen, expected, 12) != equal)
        return shot + ": " + what + " shows " + Describe(seen) + (equal ? ", not " : ", still ") + Describe(expected);
    return std::string();
}
