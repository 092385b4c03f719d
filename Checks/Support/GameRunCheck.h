#pragma once
// What the checks that run the dice game's data in the whole player share:
// a fresh copy of the data, the player in a child process, the scene loads
// and screenshots the child asks for, and the pixels the parent reads back.
// A check names itself (`check`, e.g. "battle room") and every line it
// prints starts with that name, so the parent finds the child's lines.
#include <cstdio>
#include <string>
#include <vector>
#include "Classes/PlayerRun.h"
#include "Runtime/Core/Vector3.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

// The folder a check keeps its files in: the test's own, else /tmp.
std::string CheckRootFolder();

// The cases that run the game on a device: "es3", "es2" (whose data allows
// no other device) and "es3_threaded" (ES 3.0 behind the threaded client).
bool IsDeviceCase(const std::string& which);

// Clears `work` and writes the game's data into <work>/Data with the data
// builder (the ES 2.0 data for the case "es2"). Empty when that went well,
// else the failure with what the builder said.
std::string BuildGameData(const std::string& work, const std::string& which);

// The environment of a child that starts as a first launch: preferences and
// saves in folders of its own below `folder`. The game writes its progress
// keys from the first scene on and resumes a run in progress; every test
// case already starts on an empty home of its own, so only a check that
// runs the game more than once needs this for its later runs.
std::vector<std::string> FirstLaunchEnvironment(const std::string& folder);

// Runs this check's own executable with `args` as the child and passes its
// output on; the child's exit status.
int RunChildShowingOutput(const std::vector<std::string>& args, const std::vector<std::string>& environment, std::string& output);

// The parent's start for the device cases: `which`, the case on the command
// line, and `work`, <root>/<folder>_<which> with a fresh copy of the game's
// data. Empty when that went well, else the failure (`usage` when the case
// is none of the device cases).
std::string StartDeviceCheck(int argc, char** argv, const std::string& usage, const std::string& folder, std::string& which, std::string& work);

// What went wrong in a child's run: its exit status, else the first line
// of its output that tells of a fault, after `reported`. Empty when neither.
std::string ChildRunFailure(int status, const std::string& output, const std::string& reported, const std::vector<std::string>& more = {});

// The first line of a child's output that tells of a fault in the data or
// the game's scripts; `more` adds the signs only one check looks for.
std::string FirstProblemLine(const std::string& output, const std::vector<std::string>& more = {});

// The bytes of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// A screenshot the child saved, large enough to look into.
bool ReadScreenShot(const std::string& path, RgbImage& image);

// The whole player over the bundle in `work` for `frames` frames (through
// the threaded client for the case "es3_threaded"), `observer` called after
// each; the screenshots are on disk when it returns.
int RunGamePlayer(const std::string& work, const std::string& which, long frames, ShellFrameObserver* observer);

// Starts loading a scene of the build by name, as the game's buttons do;
// false when the build has no such scene.
bool StartSceneLoad(const char* scene);

// Asks for a screenshot <prefix><name>.png of the next frame.
void TakeShot(const char* check, const std::string& prefix, const char* name, long frame);

// A world point on the screen through the main camera (bottom row 0).
Vector3f ScreenPointOf(TevloEngine::Vector3 world);

// Prints "<check>: at <what> x y", the screen point of a world point, for
// the parent to look at in the screenshot.
void ReportScreenPoint(const char* check, const char* what, TevloEngine::Vector3 world);

// Script code run from the frame hook as the engine runs it: a managed
// exception is reported as the game reports one.
template<class F>
bool RunScript(const char* check, F&& code)
{
    try
    {
        code();
        return true;
    }
    catch (const ScriptException& e)
    {
        std::printf("%s: Exception %s\n%s\n", check, ScriptExceptionGetMessage(e.Get()).c_str(), ScriptExceptionGetStackTrace(e.Get()).c_str());
        return false;
    }
}

struct Rgb
{
    int r, g, b;
};

// The picture `shot` must show `expected` (or, with `equal` false, no longer
// show it) `dx`, `dy` pixels off the point of `what` the child reported.
// Empty when it does, else what it shows instead.
std::string ExpectPixel(const char* check, const std::string& output, const std::string& shot, const RgbImage& image, const std::string& what,
    int dx, int dy, Rgb expected, bool equal);
