// tevlo_player_movie <case>: the whole player runs the data builder's
// default data headless on a fixed frame step, with the audio kit mixing
// into its capture buffer. After a few frames the check calls the script
// method TevloEngine.FullScreenMovie.Play, found by name through the script
// runtime as a script's call finds it, on a short movie it wrote itself
// through the media libraries (six frames of 32 x 16 at 10 a second, each
// half a colour of its own, and a 440 Hz tone).
//   es3, es2, es3_threaded: the engine pauses (it runs no frame while the
//     movie plays), every refresh presents the movie's frame for the
//     shell's clock aspect-fitted over the 64 x 48 screen on the background
//     colour, within 2 per channel of the image the check builds from the
//     decoded frames; the tone reaches the mixer's capture buffer; after
//     the movie's length the engine runs again;
//   cancel: with cancel-on-touch a touch on the screen ends the movie
//     before its end, and the engine runs again;
//   damaged: the movie's bytes overwritten: the player prints the reason
//     ("[actuallyStartTheMovie]Error: ..."), shows no movie and runs on.
// The presents are written into the test folder (TEVLO_TEST_TMP) as
// movie-<case>-<n>.png (the first present of movie frame n), and the actual and expected images of a difference
// as movie-<case>-actual.png and -expected.png.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include "Classes/MoviePlayer.h"
#include "Classes/PlayerRun.h"
#include "Classes/TevloEntryPoints.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/Video/VideoFile.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/HostInput.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
int Fail(const std::string& what) { return ReportCheckFailure("movie check", what); }

constexpr int kScreenWidth = 64, kScreenHeight = 48;
constexpr int kMovieWidth = 32, kMovieHeight = 16, kMovieRate = 10, kMovieFrames = 6;
constexpr int kToneHz = 440;
constexpr float kBackground[4] = {0.0f, 0.5f, 0.25f, 1.0f};
constexpr long kStartFrame = 3;
constexpr int kCancelAfterPresents = 5;

const unsigned char kLeft[kMovieFrames][3] = {{220, 40, 40}, {40, 200, 60}, {40, 60, 220}, {230, 200, 40}, {200, 60, 200}, {240, 240, 240}};
const unsigned char kRight[kMovieFrames][3] = {{20, 20, 20}, {240, 140, 20}, {120, 120, 120}, {20, 180, 180}, {90, 40, 10}, {60, 20, 120}};

const uint32_t kAnyMember = kScriptBindingInstance | kScriptBindingStatic | kScriptBindingPublic | kScriptBindingNonPublic;

std::string TestFolder()
{
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    return tmp != nullptr ? tmp : "/tmp";
}

ScriptClass* Find(const char* name) { return ScriptTypeFindByQualifiedName(name); }

// What a script's call to the method resolves to: the class by its full
// name, the member by name and parameter types.
const ScriptMethod* ScriptMethodByName(const char* klass, const char* name, std::vector<const char*> parameterTypes)
{
    ScriptClass* owner = Find(klass);
    if (owner == nullptr)
        return nullptr;
    std::vector<ScriptClass*> types;
    for (const char* t : parameterTypes)
    {
        types.push_back(Find(t));
        if (types.back() == nullptr)
            return nullptr;
    }
    return ScriptClassFindMethodByTypes(owner, name, types.data(), int(types.size()), kAnyMember);
}

struct Present
{
    std::vector<unsigned char> pixels; // bottom row first
    double movieTime = 0.0;
    bool paused = false;
};

class MovieObserver : public ShellFrameObserver
{
public:
    MovieObserver(std::string movie, bool cancel) : m_Movie(std::move(movie)), m_Cancel(cancel) {}

    void AfterFrame(long frame) override
    {
        ++frames;
        if (m_MovieAsked && !MoviePlayerContext::IsPlaying() && framesAfter >= 0)
        {
            ++framesAfter;
            pausedAfter = pausedAfter || TevloIsPaused();
        }
        if (frame != kStartFrame)
            return;
        const ScriptMethod* play = ScriptMethodByName("TevloEngine.FullScreenMovie, TevloEngine", "Play",
            {"System.String", "TevloEngine.Color, TevloEngine", "System.Int32", "System.Int32", "System.Boolean"});
        const ScriptMethod* isPlaying = ScriptMethodByName("TevloEngine.FullScreenMovie, TevloEngine", "get_isPlaying", {});
        if (play == nullptr || isPlaying == nullptr)
        {
            problem = "TevloEngine.FullScreenMovie.Play(String, Color, Int32, Int32, Boolean) or get_isPlaying is not found by name";
            return;
        }
        float colour[4] = {kBackground[0], kBackground[1], kBackground[2], kBackground[3]};
        int32_t controlMode = 0, scalingMode = kMovieScalingAspectFit;
        bool cancelOnTouch = m_Cancel;
        void* args[] = {ScriptStringNew(m_Movie.c_str()), colour, &controlMode, &scalingMode, &cancelOnTouch};
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(play, nullptr, args, &exception);
        ScriptObject* answer = ScriptRuntimeInvoke(isPlaying, nullptr, nullptr, &exception);
        if (exception != nullptr)
            problem = "the script call raised an exception";
        playingAfterCall = answer != nullptr && *static_cast<bool*>(ScriptObjectUnbox(answer));
        pausedAfterCall = TevloIsPaused();
        m_MovieAsked = true;
        framesAtStart = frames;
        framesAfter = 0;
    }

    void AfterMovieFrame(bool drawn) override
    {
        if (!drawn)
        {
            ++undrawn;
            return;
        }
        Present p;
        p.pixels.assign(size_t(kScreenWidth) * kScreenHeight * 4, 0);
        if (!GetGfxDevice().CaptureScreenshot(0, 0, kScreenWidth, kScreenHeight, p.pixels.data()))
            problem = "a movie frame could not be read back";
        MoviePlayerContext* context = MoviePlayerContext::CurrentPlayingContext();
        p.movieTime = context != nullptr ? context->GetMovieTime() : -1.0;
        p.paused = TevloIsPaused();
        framesDuringMovie = frames - framesAtStart;
        presents.push_back(std::move(p));
        // The sound of this refresh's time, from the mixer's capture.
        if (AudioManager* audio = GetAudioManagerPtr(); audio != nullptr && audio->GetKitSystem() != nullptr)
        {
            std::vector<float> block(735 * 2);
            if (audio->GetKitSystem()->CaptureRender(block.data(), 735) == kAudioKitOK)
                sound.insert(sound.end(), block.begin(), block.end());
        }
        if (m_Cancel && presents.size() == kCancelAfterPresents && driver != nullptr)
        {
            const double now = driver->GetTime();
            driver->QueuePointer(now, 1, kTouchBegan, 32, 24);
            driver->QueuePointer(now, 1, kTouchEnded, 32, 24);
        }
    }

    bool Finished() const override { return framesAfter >= 3 || frames > 400; }

    HeadlessHostDriver* driver = nullptr;
    std::string problem;
    long frames = 0, framesAtStart = 0, framesAfter = -1, framesDuringMovie = -1;
    bool playingAfterCall = false, pausedAfterCall = false, pausedAfter = false;
    int undrawn = 0;
    std::vector<Present> presents;
    std::vector<float> sound;

private:
    std::string m_Movie;
    bool m_Cancel;
    bool m_MovieAsked = false;
};

void DrawMovieFrame(int frame, uint8_t* rgba)
{
    for (int y = 0; y < kMovieHeight; ++y)
        for (int x = 0; x < kMovieWidth; ++x)
        {
            const unsigned char* c = x < kMovieWidth / 2 ? kLeft[frame] : kRight[frame];
            uint8_t* p = rgba + (size_t(y) * kMovieWidth + size_t(x)) * 4;
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
}

// The screen the movie's view shows for a decoded frame: the background,
// and the frame fitted (twice its size, centred) over it.
std::vector<unsigned char> ExpectedScreen(const VideoFrame& frame)
{
    std::vector<unsigned char> screen(size_t(kScreenWidth) * kScreenHeight * 4);
    const int scale = 2, left = (kScreenWidth - kMovieWidth * scale) / 2, bottom = (kScreenHeight - kMovieHeight * scale) / 2;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
        {
            unsigned char* p = &screen[(size_t(y) * kScreenWidth + size_t(x)) * 4];
            const int fx = (x - left) / scale, fy = (y - bottom) / scale;
            if (x >= left && y >= bottom && fx < kMovieWidth && fy < kMovieHeight)
                std::memcpy(p, &frame.pixels[(size_t(fy) * kMovieWidth + size_t(fx)) * 4], 3);
            else
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<unsigned char>(kBackground[k] * 255.0f + 0.5f);
            p[3] = 255;
        }
    return screen;
}

int Worst(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(int(a[i + size_t(k)]) - int(b[i + size_t(k)])));
    return worst;
}

// The amplitude of one frequency in the captured left channel.
double Amplitude(const std::vector<float>& stereo, double hz)
{
    const size_t n = stereo.size() / 2;
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double phase = 2.0 * M_PI * hz * double(i) / 44100.0;
        re += stereo[i * 2] * std::cos(phase);
        im += stereo[i * 2] * std::sin(phase);
    }
    return n > 0 ? 2.0 * std::sqrt(re * re + im * im) / double(n) : 0.0;
}

// Runs the player on the bundle, with stdout into `output` as well.
int RunSession(const std::vector<std::string>& arguments, MovieObserver& observer, std::string& output)
{
    const std::string capture = TestFolder() + "/movie-stdout-" + std::to_string(getpid()) + ".txt";
    std::fflush(stdout);
    const int saved = dup(1);
    const int file = open(capture.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (saved < 0 || file < 0)
        return -1;
    dup2(file, 1);
    close(file);
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int status = -1;
    {
        PlayerSession session(int(argv.size() - 1), argv.data(), &observer);
        if (session.Started())
        {
            observer.driver = session.Headless();
            while (session.PumpFrame())
                if (observer.Finished())
                    break;
            status = session.Finish();
        }
    }
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    FILE* in = std::fopen(capture.c_str(), "rb");
    if (in != nullptr)
    {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0;)
            output.append(buffer, n);
        std::fclose(in);
    }
    std::remove(capture.c_str());
    std::fputs(output.c_str(), stdout);
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("usage: tevlo_player_movie es3|es2|es3_threaded|cancel|damaged");
    const std::string which = argv[1];
    const bool cancel = which == "cancel", damaged = which == "damaged";
    if (which != "es3" && which != "es2" && which != "es3_threaded" && !cancel && !damaged)
        return Fail("unknown case " + which);
    if (!IsVideoDecoderAvailable())
    {
        std::printf("movie check: this build has no media decoder; skipped\n");
        return 0;
    }
    const std::string work = TestFolder() + "/player_movie_" + which + "_" + std::to_string(getpid());
    RunShowingOutputOnFailure({"/bin/rm", "-rf", work});
    std::vector<std::string> build = {TEVLO_DATABUILDER_PATH};
    if (which == "es2")
        build.insert(build.end(), {"-targetIOSGraphics", "2"});
    build.push_back(work + "/Data");
    if (RunShowingOutputOnFailure(build) != 0)
        return Fail("the data builder failed");

    // The movie, written through the media libraries.
    const std::string movie = work + "/intro.mkv";
    VideoClipSettings clip;
    clip.width = kMovieWidth;
    clip.height = kMovieHeight;
    clip.frameRate = kMovieRate;
    clip.frameCount = kMovieFrames;
    clip.toneHz = kToneHz;
    clip.toneLevel = 0.5f;
    std::string error;
    if (!WriteVideoClip(movie, clip, &DrawMovieFrame, error))
        return Fail("the movie cannot be written: " + error);
    std::vector<VideoFrame> decoded;
    {
        VideoFileReader reader;
        if (!reader.Open(movie, error))
            return Fail("the movie written does not read back: " + error);
        VideoFrame frame;
        while (reader.ReadNextFrame(frame, error) == VideoFileReader::kFrameRead)
            decoded.push_back(frame);
        if (decoded.size() != size_t(kMovieFrames))
            return Fail("the movie written reads back " + std::to_string(decoded.size()) + " frames");
    }
    if (damaged)
    {
        FILE* f = std::fopen(movie.c_str(), "r+b");
        if (f == nullptr)
            return Fail("cannot reopen " + movie);
        const std::vector<unsigned char> junk(4096, 0xA5);
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }

    // The movie's sound goes to the capture buffer the check reads.
    AudioKitSetDefaultOutput(kAudioKitOutputCapture);
    std::vector<std::string> args = {"player", "-bundle", work, "-frames", "600", "-screen", std::to_string(kScreenWidth) + "x" +
        std::to_string(kScreenHeight), "-fixed-delta", "1/60"};
    if (which == "es3_threaded")
        args.push_back("-threaded-gfx-client");
    // The script names the movie by its place in the bundle.
    MovieObserver observer("intro.mkv", cancel);
    std::string output;
    const int status = RunSession(args, observer, output);
    if (status != 0)
        return Fail("the player ended with status " + std::to_string(status));
    if (!observer.problem.empty())
        return Fail(observer.problem);
    if (!observer.playingAfterCall || !observer.pausedAfterCall)
        return Fail("after the script's call the movie is not playing or the engine not paused");
    if (observer.framesAfter < 3 || observer.pausedAfter)
        return Fail("the engine did not run again after the movie (" + std::to_string(observer.framesAfter) + " frames after it)");

    if (damaged)
    {
        const std::vector<std::string> lines = OutputLinesContaining(output, {"[actuallyStartTheMovie]Error: "});
        if (lines.empty() || lines[0].find(movie) == std::string::npos)
            return Fail("the player did not say why the damaged movie cannot play:\n" + output);
        if (!observer.presents.empty())
            return Fail("a damaged movie was shown");
        std::printf("movie check: damaged: %s; the engine ran on\n", lines[0].c_str());
        return 0;
    }

    if (observer.presents.size() < 3)
        return Fail("only " + std::to_string(observer.presents.size()) + " movie frames were presented");
    if (observer.framesDuringMovie > 0)
        return Fail(std::to_string(observer.framesDuringMovie) + " engine frames ran while the movie played");
    size_t lastShown = 0;
    for (size_t i = 0; i < observer.presents.size(); ++i)
    {
        const Present& p = observer.presents[i];
        if (!p.paused)
            return Fail("the engine was not paused at movie frame " + std::to_string(i));
        // The frame for the movie's clock: the last one that has begun.
        size_t shown = 0;
        for (size_t f = 0; f < decoded.size(); ++f)
            if (decoded[f].time <= p.movieTime)
                shown = f;
        const std::vector<unsigned char> expected = ExpectedScreen(decoded[shown]);
        const int worst = Worst(p.pixels, expected);
        // The first present of each movie frame, to look at.
        if (i == 0 || shown != lastShown)
            WriteRgbPng(TestFolder() + "/movie-" + which + "-" + std::to_string(shown) + ".png", RgbImageFromBottomUpRgba(p.pixels, kScreenWidth, kScreenHeight));
        lastShown = shown;
        if (worst > 2)
        {
            WriteRgbPng(TestFolder() + "/movie-" + which + "-actual.png", RgbImageFromBottomUpRgba(p.pixels, kScreenWidth, kScreenHeight));
            WriteRgbPng(TestFolder() + "/movie-" + which + "-expected.png", RgbImageFromBottomUpRgba(expected, kScreenWidth, kScreenHeight));
            return Fail("movie frame " + std::to_string(i) + " at " + std::to_string(p.movieTime) + " s differs from decoded frame " +
                std::to_string(shown) + " by " + std::to_string(worst));
        }
    }
    const double last = observer.presents.back().movieTime;
    const double length = double(kMovieFrames) / kMovieRate;
    if (cancel)
    {
        if (observer.presents.size() != size_t(kCancelAfterPresents) || last >= length - 0.1)
            return Fail("the touch did not end the movie early (" + std::to_string(observer.presents.size()) + " frames, the last at " +
                std::to_string(last) + " s)");
        std::printf("movie check: cancel: ended by the touch after %zu frames at %.3f s\n", observer.presents.size(), last);
        return 0;
    }
    if (last < length - 1.0 / 30.0 || last > length + 1.0 / 30.0)
        return Fail("the movie's last frame was presented at " + std::to_string(last) + " s of " + std::to_string(length));
    const double tone = Amplitude(observer.sound, kToneHz), other = Amplitude(observer.sound, 1000.0);
    if (tone < 0.1 || other > tone * 0.1)
        return Fail("the movie's tone did not reach the mixer: " + std::to_string(tone) + " at 440 Hz, " + std::to_string(other) + " at 1000 Hz");
    std::printf("movie check: %s: %zu frames presented, the last at %.3f s; tone %.3f at 440 Hz, %.4f at 1000 Hz\n", which.c_str(),
        observer.presents.size(), last, tone, other);
    return 0;
}
