// tevlo_game_scenes <case>: the dice game's data, written by the data
// builder (-game), run by the whole player headless in a child process: the
// check loads every scene of the build in turn and saves a screenshot of
// each once its fade has cleared. Every scene, the first and each one loaded
// by name after it, must run without a script exception, a missing reference
// or a loading error; the screenshots are kept as game-<case>-<scene>.png in
// the test folder for a person to look at, and a second run must give the
// same bytes for every one of them.
//   es3, es2: the ES 3.0 and ES 2.0 devices (es2 data allows no other);
//   es3_threaded: ES 3.0 behind the threaded client.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "Classes/GameChecks/GameRunCheck.h"
#include "Classes/PlayerRun.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/ScreenShot.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
const char* const kScenes[] = {"frontEnd", "levelSelect", "introCutScene", "map", "gameOver", "postGameScreen"};
constexpr int kSceneCount = 6;
// Frames per scene: a scene fades in over 1.25 s (75 frames at 60 a second);
// the base screen's buttons grow and its vignette slides in by 3.5 s. Each
// shot is taken ten frames before the next scene loads.
constexpr long kSceneFrames[kSceneCount] = {100, 260, 100, 100, 100, 100};
constexpr long kShotBeforeEnd = 10;

long SceneStart(int scene)
{
    long start = 0;
    for (int i = 0; i < scene; ++i)
        start += kSceneFrames[i];
    return start;
}

int Fail(const std::string& what) { return ReportCheckFailure("game scenes", what); }

// Scene 0 is the first scene; each later one is loaded at the start of its
// stretch of frames, and the shot taken near its end.
class VisitScenes : public ShellFrameObserver
{
public:
    explicit VisitScenes(std::string prefix) : m_Prefix(std::move(prefix)) {}
    void AfterFrame(long frame) override
    {
        int scene = 0;
        while (scene < kSceneCount && frame >= SceneStart(scene + 1))
            ++scene;
        if (scene >= kSceneCount)
            return;
        const long within = frame - SceneStart(scene);
        if (within == 0 && scene > 0)
        {
            if (!StartSceneLoad(kScenes[scene]))
            {
                std::printf("game scenes: no scene '%s' in the build\n", kScenes[scene]);
                return;
            }
        }
        if (within == kSceneFrames[scene] - kShotBeforeEnd)
        {
            std::printf("game scenes: showing '%s'\n", GetLoadedLevelName().c_str());
            RequestScreenShot(m_Prefix + kScenes[scene] + ".png", 1);
        }
    }

private:
    std::string m_Prefix;
};

// The child: the player in this process over the given bundle.
int RunChild(const std::string& work, const std::string& prefix, const std::string& which)
{
    VisitScenes observer(prefix);
    // The map lays out a random level: both runs draw the same one.
    SeedScriptRandomGenerator(1);
    return RunGamePlayer(work, which, SceneStart(kSceneCount), &observer);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--child")
        return RunChild(argv[2], argv[3], argv[4]);
    std::string which, work;
    const std::string start = StartDeviceCheck(argc, argv, "usage: tevlo_game_scenes es3|es2|es3_threaded", "game_scenes", which, work);
    if (!start.empty())
        return Fail(start);
    const std::string root = CheckRootFolder();
    std::vector<std::string> shots[2];
    for (int run = 0; run < 2; ++run)
    {
        const std::string prefix = run == 0 ? root + "/game-" + which + "-" : work + "/rerun-";
        // Each run starts as a first launch of its own.
        const std::vector<std::string> environment = FirstLaunchEnvironment(work + "/user" + std::to_string(run));
        std::string output;
        const int status = RunChildShowingOutput({argv[0], "--child", work, prefix, which}, environment, output);
        const std::string failure = ChildRunFailure(status, output, "a scene reported: ", {"activation error", "Stalling Integration"});
        if (!failure.empty())
            return Fail(failure);
        // The base screen and the post-run report each try the leaderboard
        // once a second: a best score goes out once, again only when it
        // changed.
        const std::vector<std::string> reports = OutputLinesContaining(output, {"SCORE REPORTED AS"});
        if (reports.empty())
            return Fail("the best score was never reported");
        for (size_t i = 1; i < reports.size(); ++i)
            if (std::find(reports.begin(), reports.begin() + long(i), reports[i]) != reports.begin() + long(i))
                return Fail("the best score was reported again unchanged: " + reports[i]);
        for (int scene = 0; scene < kSceneCount; ++scene)
        {
            const std::string expected = std::string("game scenes: showing '") + kScenes[scene] + "'";
            if (!OutputHasLine(output, expected))
                return Fail("no line \"" + expected + "\"");
            const std::string png = prefix + kScenes[scene] + ".png";
            RgbImage image;
            if (!ReadScreenShot(png, image))
                return Fail("no screenshot of " + std::string(kScenes[scene]));
            shots[run].push_back(ReadFileBytes(png));
        }
    }
    for (int scene = 0; scene < kSceneCount; ++scene)
        if (shots[0][size_t(scene)] != shots[1][size_t(scene)])
            return Fail(std::string("the screenshot of ") + kScenes[scene] + " differs between two runs");
    std::printf("game scenes: %s: six scenes loaded and shown, screenshots stable\n", which.c_str());
    return 0;
}
