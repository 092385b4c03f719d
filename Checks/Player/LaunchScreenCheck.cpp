// tevlo_player_launch_screen <case>: the data builder writes the default
// data and the bundle's launch images; the whole player runs on them in this
// process, and the back buffer is read back through the device at the moment
// the launch screen is drawn, before the first frame.
//   es3, es2, es3_threaded: a 320 x 480 portrait screen picks
//     "LaunchImage-700.png" (the builder's 320 x 480 image) and shows it pixel
//     for pixel, the loading indicator the property list asks for (style 1)
//     over its centre; within 2 per channel of the image this check builds
//     from the builder's art and the indicator's sprite;
//   landscape: a 480 x 320 screen shows the same portrait image turned a
//     quarter, filling the screen: its light band runs down one short side;
//   missing, damaged: without the image, or with it cut in half, the player
//     says so in its log, shows a black screen (the indicator still on it)
//     and goes on to run its frames;
//   nib, nib_es2, nib_threaded: the property list names the launch
//     storyboard "LaunchScreen": the player shows the builder's launch nib,
//     its view's colour over the whole screen (no launch image), with the
//     indicator over it;
//   damaged_nib: the nib cut short: the player says why in its log and shows
//     a black screen;
//   spinning: the first scene loads slowly (its reading waits until the
//     check has seen two more presents of the launch screen): the launch
//     screen is drawn again while it loads, and two of those presents
//     differ inside the indicator's square, with the head spoke one step
//     on, and nowhere else.
// The first draw (before the load) is the one compared in the other cases;
// a load that takes long enough may show more.
// On a difference the actual and expected images are written into the test
// folder (TEVLO_TEST_TMP) as launch-<case>-actual.png and -expected.png.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>
#include "Classes/AppProperties.h"
#include "Classes/LaunchScreen.h"
#include "Classes/PlayerRun.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataBuilder/LaunchImageBuilder.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
int Fail(const std::string& what) { return ReportCheckFailure("launch screen check", what); }

class ReadLaunchScreen : public ShellFrameObserver
{
public:
    ReadLaunchScreen(int width, int height, bool slowLoad) : m_Width(width), m_Height(height), m_SlowLoad(slowLoad) {}
    void AfterFrame(long) override {}
    void AfterLaunchScreen(bool drawn) override
    {
        ++calls;
        std::vector<unsigned char> pixels(size_t(m_Width) * size_t(m_Height) * 4, 0);
        const bool ok = GetGfxDevice().CaptureScreenshot(0, 0, m_Width, m_Height, pixels.data());
        this->drawn = calls == 1 ? drawn : this->drawn && drawn;
        read = calls == 1 ? ok : read && ok;
        shots.push_back(std::move(pixels));
        heads.push_back(GetActivityIndicatorHeadSpoke());
        if (!m_SlowLoad)
            return;
        // The first draw comes before the first scene's load starts: the
        // loading thread finds the files locked until two more were seen
        // (the lock is the main thread's own, so it never waits for it).
        PersistentManager* persistent = GetPersistentManager();
        if (calls == 1 && persistent != nullptr)
        {
            persistent->Lock();
            m_Locked = true;
        }
        else if (calls == 3 && m_Locked)
        {
            persistent->Unlock();
            m_Locked = false;
        }
    }
    int calls = 0;
    bool drawn = false, read = false;
    std::vector<std::vector<unsigned char>> shots; // bottom row first
    std::vector<int> heads;

private:
    int m_Width, m_Height;
    bool m_SlowLoad;
    bool m_Locked = false;
};


// The indicator's sprite blended over the screen's centre.
void OverlayIndicator(std::vector<unsigned char>& rgba, int width, int height, int style, int headSpoke)
{
    const int size = ActivityIndicatorSize(style);
    std::vector<unsigned char> sprite(size_t(size) * size_t(size) * 4);
    DrawActivityIndicatorSprite(style, headSpoke, sprite.data());
    const int left = width / 2 - size / 2, bottom = height / 2 - size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const unsigned char* s = &sprite[(size_t(y) * size_t(size) + size_t(x)) * 4];
            unsigned char* d = &rgba[(size_t(bottom + y) * size_t(width) + size_t(left + x)) * 4];
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<unsigned char>((s[k] * s[3] + d[k] * (255 - s[3]) + 127) / 255);
        }
}

bool WithinTwo(const RgbImage& actual, const RgbImage& expected, const std::string& name)
{
    int worst = 0;
    for (size_t i = 0; i < actual.rgb.size(); ++i)
        worst = std::max(worst, std::abs(int(actual.rgb[i]) - int(expected.rgb[i])));
    if (worst <= 2)
        return true;
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string folder = tmp != nullptr ? tmp : "/tmp";
    WriteRgbPng(folder + "/launch-" + name + "-actual.png", actual);
    WriteRgbPng(folder + "/launch-" + name + "-expected.png", expected);
    std::fprintf(stderr, "largest difference %d; images in %s\n", worst, folder.c_str());
    return false;
}

// The slow load's two presents: the same picture but for the indicator's
// square at the screen's centre, where the head spoke moved on by one.
int CheckSpinning(const ReadLaunchScreen& observer, int width, int height)
{
    if (observer.calls < 3)
        return Fail("the launch screen was presented " + std::to_string(observer.calls) + " times during a slow load, not again");
    const std::vector<unsigned char>& a = observer.shots[1];
    const std::vector<unsigned char>& b = observer.shots[2];
    if (observer.heads[1] != 1 || observer.heads[2] != 2)
        return Fail("the head spoke was " + std::to_string(observer.heads[1]) + " and " + std::to_string(observer.heads[2]) + ", not 1 and 2");
    const int size = ActivityIndicatorSize(1);
    const int left = width / 2 - size / 2, bottom = height / 2 - size / 2;
    int inside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
            const bool differs = a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
            const bool inSquare = x >= left && x < left + size && y >= bottom && y < bottom + size;
            if (differs && !inSquare)
                return Fail("the presents differ at (" + std::to_string(x) + ", " + std::to_string(y) + "), outside the indicator");
            inside += differs ? 1 : 0;
        }
    if (inside == 0)
        return Fail("the indicator did not turn between two presents");
    // Each present is the launch image with the indicator at its head spoke.
    for (int shot = 1; shot <= 2; ++shot)
    {
        std::vector<unsigned char> expected(size_t(width) * size_t(height) * 4, 0);
        DrawLaunchImage(width, height, expected.data());
        OverlayIndicator(expected, width, height, 1, observer.heads[size_t(shot)]);
        if (!WithinTwo(RgbImageFromBottomUpRgba(observer.shots[size_t(shot)], width, height), RgbImageFromBottomUpRgba(expected, width, height), "spinning-" + std::to_string(shot)))
            return Fail("present " + std::to_string(shot + 1) + " differs from the expected image");
    }
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string folder = tmp != nullptr ? tmp : "/tmp";
    WriteRgbPng(folder + "/launch-spinning-1.png", RgbImageFromBottomUpRgba(a, width, height));
    WriteRgbPng(folder + "/launch-spinning-2.png", RgbImageFromBottomUpRgba(b, width, height));
    std::printf("launch screen check: spinning: %d presents; %d pixels of the indicator changed between two\n", observer.calls, inside);
    return 0;
}

const unsigned char* At(const RgbImage& image, int x, int row) { return &image.rgb[(size_t(row) * size_t(image.width) + size_t(x)) * 3]; }
bool Light(const unsigned char* p) { return p[0] >= 230 && p[1] >= 230 && p[2] >= 220; }
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("usage: tevlo_player_launch_screen es3|es2|es3_threaded|landscape|missing|damaged|nib|nib_es2|nib_threaded|damaged_nib|spinning");
    const std::string which = argv[1];
    const bool spinning = which == "spinning";
    const bool landscape = which == "landscape", missing = which == "missing", damaged = which == "damaged";
    const bool damagedNib = which == "damaged_nib";
    const bool nib = which == "nib" || which == "nib_es2" || which == "nib_threaded" || damagedNib;
    if (which != "es3" && which != "es2" && which != "es3_threaded" && !landscape && !missing && !damaged && !nib && !spinning)
        return Fail("unknown case " + which);
    const int width = landscape ? 480 : 320, height = landscape ? 320 : 480;
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string work = std::string(tmp != nullptr ? tmp : "/tmp") + "/player_launch_" + which + "_" + std::to_string(getpid());
    RunShowingOutputOnFailure({"/bin/rm", "-rf", work});
    std::vector<std::string> build = {TEVLO_DATABUILDER_PATH};
    if (which == "es2" || which == "nib_es2")
        build.insert(build.end(), {"-targetIOSGraphics", "2"});
    build.push_back(work + "/Data");
    if (RunShowingOutputOnFailure(build) != 0)
        return Fail("the data builder failed");
    const std::string image = work + "/LaunchImage-700.png";
    if (missing && std::remove(image.c_str()) != 0)
        return Fail("the data builder wrote no " + image);
    if (damaged)
    {
        std::string bytes;
        FILE* f = std::fopen(image.c_str(), "rb");
        if (f == nullptr)
            return Fail("the data builder wrote no " + image);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
        f = std::fopen(image.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size() / 2, f);
        std::fclose(f);
    }
    const std::string nibPath = work + "/LaunchScreen.nib";
    if (damagedNib)
    {
        FILE* f = std::fopen(nibPath.c_str(), "wb");
        if (f == nullptr)
            return Fail("cannot write " + nibPath);
        std::fputs("tevlo-launch-nib 1\nview 0.125 0.", f);
        std::fclose(f);
    }
    if (nib)
        SetAppProperty("UILaunchStoryboardName", "LaunchScreen");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height);
    if (missing || damaged)
    {
        // What a user sees in the log, from the player executable itself.
        std::string output;
        if (RunCapturingOutput({TEVLO_PLAYER_PATH, "-bundle", work, "-frames", "3", "-screen", screen}, {}, output) != 0)
            return Fail("the player did not run its frames:\n" + output);
        const std::string line = missing ? "Launch image '" + image + "' was not found: the launch screen shows nothing"
                                         : "Launch image '" + image + "' is not a readable PNG: the launch screen shows nothing";
        if (output.find(line) == std::string::npos)
            return Fail("no line '" + line + "' in:\n" + output);
    }

    SetAppProperty("Tevlo_LoadingActivityIndicatorStyle", "1");
    std::vector<std::string> args = {"player", "-bundle", work, "-frames", "3", "-screen", screen};
    if (which == "es3_threaded" || which == "nib_threaded")
        args.push_back("-threaded-gfx-client");
    ReadLaunchScreen observer(width, height, spinning);
    const int status = RunPlayer(std::move(args), &observer);
    if (status != 0)
        return Fail("the player ended with status " + std::to_string(status));
    if (observer.calls < 1 || !observer.drawn || !observer.read)
        return Fail("the launch screen was not drawn and read back (" + std::to_string(observer.calls) + " draws)");
    if (spinning)
        return CheckSpinning(observer, width, height);
    const RgbImage actual = RgbImageFromBottomUpRgba(observer.shots[0], width, height);

    if (landscape)
    {
        // Turned a quarter: the band that ran along the image's top edge
        // runs down one short side of the screen, and the other side not.
        const bool leftBand = Light(At(actual, 2, height / 4)) && Light(At(actual, 2, height * 3 / 4));
        const bool rightBand = Light(At(actual, width - 3, height / 4)) && Light(At(actual, width - 3, height * 3 / 4));
        if (leftBand == rightBand || Light(At(actual, width / 4, 2)) || Light(At(actual, width / 4, height - 3)))
            return Fail("the portrait image is not turned a quarter over the landscape screen");
        std::printf("launch screen check: landscape band on the %s side\n", leftBand ? "left" : "right");
        return 0;
    }
    std::vector<unsigned char> expected(size_t(width) * size_t(height) * 4, 0);
    if (nib && !damagedNib)
    {
        for (size_t i = 0; i < expected.size(); i += 4)
            for (int k = 0; k < 3; ++k)
                expected[i + size_t(k)] = static_cast<unsigned char>(kLaunchNibColour[k] * 255.0f + 0.5f);
    }
    else if (!missing && !damaged && !nib)
        DrawLaunchImage(width, height, expected.data());
    OverlayIndicator(expected, width, height, 1, 0);
    if (!WithinTwo(actual, RgbImageFromBottomUpRgba(expected, width, height), which))
        return Fail("the launch screen differs from the expected image");
    std::printf("launch screen check: %s matches\n", which.c_str());
    return 0;
}
