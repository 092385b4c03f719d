// tevlo_player_text_check <case>: the default data's line of text, drawn by
// the whole player. The data builder writes the default data (for es2 with
// settings that allow only ES 2.0), the player runs it headless in this
// process and its 4th frame is saved as PNG. The text component laid out
// "Tevlo <#FF8000>dice</color> <u>dungeon</u>" in the upper half of the view:
// the frame must show white glyphs, then the orange of the colour tag, then
// white glyphs with an underline below them, as one line centred across the
// frame and above its middle, with nothing else but the camera's
// background.
//   es3, es2: the ES 3.0 and ES 2.0 devices;
//   es3_threaded: ES 3.0 behind the threaded client.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "Classes/PlayerRun.h"
#include "Runtime/Player/ScreenShot.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
int Fail(const std::string& what) { return ReportCheckFailure("text check", what); }
int Spawn(const std::vector<std::string>& args) { return RunShowingOutputOnFailure(args); }

const unsigned char* At(const RgbImage& image, int x, int y)
{
    return &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
}

class SaveFourthFrame : public ShellFrameObserver
{
public:
    explicit SaveFourthFrame(std::string path) : m_Path(std::move(path)) {}
    void AfterFrame(long frame) override
    {
        if (frame == 3)
            RequestScreenShot(m_Path, 1);
    }

private:
    std::string m_Path;
};

bool Near(const unsigned char* p, int r, int g, int b, int tolerance)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("usage: tevlo_player_text_check es3|es2|es3_threaded");
    const std::string which = argv[1];
    if (which != "es3" && which != "es2" && which != "es3_threaded")
        return Fail("unknown case " + which);
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string work = std::string(tmp != nullptr ? tmp : "/tmp") + "/player_text_" + which;
    Spawn({"/bin/rm", "-rf", work});
    std::vector<std::string> build = {TEVLO_DATABUILDER_PATH};
    if (which == "es2")
    {
        build.push_back("-targetIOSGraphics");
        build.push_back("2");
    }
    build.push_back(work + "/Data");
    if (Spawn(build) != 0)
        return Fail("the data builder failed");

    const std::string png = work + "/frame.png";
    std::vector<std::string> args = {"player", "-bundle", work, "-frames", "6"};
    if (which == "es3_threaded")
        args.push_back("-threaded-gfx-client");
    SaveFourthFrame observer(png);
    const int status = RunPlayer(std::move(args), &observer);
    ScreenShot::WaitForWriterThread();
    RgbImage image;
    if (status != 0)
        return Fail("the player ended with status " + std::to_string(status));
    if (!ReadRgbPng(png, image) || image.width < 64 || image.height < 64)
        return Fail("the player saved no frame");

    // The background is the corner's colour; everything else is text.
    const unsigned char* bg = At(image, 0, 0);
    int minX = image.width, maxX = -1, minY = image.height, maxY = -1;
    int orangeMin = image.width, orangeMax = -1, whiteLeft = 0, whiteRight = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const unsigned char* p = At(image, x, y);
            if (Near(p, bg[0], bg[1], bg[2], 3))
                continue;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
            if (Near(p, 255, 128, 0, 6))
                orangeMin = std::min(orangeMin, x), orangeMax = std::max(orangeMax, x);
        }
    if (maxX < 0)
        return Fail("the frame shows no text");
    if (orangeMax < 0)
        return Fail("no glyph has the colour tag's orange");
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x)
            if (Near(At(image, x, y), 255, 255, 255, 6))
            {
                whiteLeft += x < orangeMin ? 1 : 0;
                whiteRight += x > orangeMax ? 1 : 0;
            }
    const int width = maxX - minX + 1, height = maxY - minY + 1;
    std::printf("text check: %s frame %dx%d, text %d..%d x %d..%d, orange %d..%d\n", which.c_str(), image.width, image.height, minX,
        maxX, minY, maxY, orangeMin, orangeMax);
    // One line, much wider than high, centred where its anchor projects:
    // the text's centre at (0, 3.5, 0), the camera at (0, 1, -10) looking
    // along +Z with a vertical field of view of 60 degrees, so 2.5 units
    // above the view's centre at a distance of 10 (rows count downwards).
    const double expectedY = image.height / 2.0 - 2.5 / (10.0 * std::tan(30.0 * 3.14159265358979 / 180.0)) * (image.height / 2.0);
    if (std::abs((minX + maxX) / 2 - image.width / 2) > image.width / 20 || std::abs((minY + maxY) / 2.0 - expectedY) > height / 2.0)
        return Fail("the text is not where its anchor projects (row " + std::to_string(int(expectedY)) + ")");
    if (width < 4 * height || width > image.width)
        return Fail("the text is not one line across the frame");
    if (whiteLeft == 0 || whiteRight == 0)
        return Fail("white glyphs do not stand on both sides of the orange word");
    if (orangeMin < minX + width / 5 || orangeMax > maxX - width / 5)
        return Fail("the orange word is not in the middle of the line");
    // The underline: near the bottom, a row of white running unbroken under
    // most of the last word, and under no other word.
    int underlineRow = -1, underlineRun = 0;
    for (int y = maxY; y >= maxY - height / 2; --y)
    {
        int run = 0, best = 0, firstOfBest = 0, start = 0;
        for (int x = minX; x <= maxX; ++x)
            if (Near(At(image, x, y), 255, 255, 255, 40))
            {
                if (run++ == 0)
                    start = x;
                if (run > best)
                    best = run, firstOfBest = start;
            }
            else
                run = 0;
        if (best > width / 4 && firstOfBest > orangeMax)
        {
            underlineRow = y;
            underlineRun = best;
            break;
        }
    }
    if (underlineRow < 0)
        return Fail("no underline under the last word");
    std::printf("text check: underline at row %d, %d pixels long\n", underlineRow, underlineRun);
    return 0;
}
