// The movie player's life cycle without a device: it pauses the engine, the
// movie starts on the run loop's next turn, follows its clock to its end or
// ends by a touch, a stop or a second movie, and a file it cannot play ends
// it at once with the reason printed and the engine resumed. The pixels and
// the sound are proven in the player's movie check (Checks/Player).
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "Classes/MoviePlayer.h"
#include "Platform/Video/VideoFile.h"
#include "Runtime/Player/HostInput.h"

namespace
{
// The hook and clock lambdas below capture nothing, so what they write and read has to live at
// namespace scope. The constructor resets both variables for each test.
std::vector<std::string> g_Events;
double g_Now = 0.0;

// Each test runs with its own pause hooks, which log their calls, and a clock that moves only when
// the test sets `g_Now`, so playback time never depends on how fast the machine is.
struct Movies : ::testing::Test
{
    Movies()
    {
        g_Events.clear();
        g_Now = 0.0;
        MoviePauseHooks hooks;
        hooks.pauseForMovie = [] { g_Events.push_back("pause"); };
        hooks.resume = [] { g_Events.push_back("resume"); };
        SetMoviePauseHooks(hooks);
        SetMovieClock([] { return g_Now; });
        const char* tmp = std::getenv("TEVLO_TEST_TMP");
        // The process ID in the name keeps test processes that run side by side from writing each
        // other's file.
        movie = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie-unit-" + std::to_string(getpid()) + ".mkv";
    }
    ~Movies() override
    {
        // Stopping comes first: a movie left playing by an assertion that ended the test early
        // still ends under the test's own hooks and clock, and before its file is removed.
        TevloStopCurrentMovie();
        SetMoviePauseHooks(MoviePauseHooks());
        SetMovieClock(nullptr);
        std::remove(movie.c_str());
    }
    // Four frames at 10 a second: 0.4 s.
    bool WriteMovie()
    {
        VideoClipSettings clip;
        clip.width = 16;
        clip.height = 16;
        clip.frameRate = 10;
        clip.frameCount = 4;
        std::string error;
        // The frame callback leaves the pixels as they are, since these tests look at timing and
        // events and not at the picture.
        const bool ok = WriteVideoClip(movie, clip, [](int, uint8_t*) {}, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    std::string movie;
};

TEST_F(Movies, AMovieStartsOnTheNextTurnAndEndsAtItsLength)
{
    // Without a decoder the short circuit writes no file. A failed write also skips the rest, but
    // the EXPECT in `WriteMovie` has recorded the failure by then.
    if (!IsVideoDecoderAvailable() || !WriteMovie())
        GTEST_SKIP() << "no media libraries";
    MoviePlayerContext::InitAndPlay(movie, MovieBackgroundColor(), 0, kMovieScalingAspectFit, false);
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(g_Events, std::vector<std::string>{"pause"});
    ASSERT_NE(MoviePlayerContext::CurrentPlayingContext(), nullptr);
    EXPECT_FALSE(MoviePlayerContext::CurrentPlayingContext()->HasStarted());
    EXPECT_FALSE(IsMoviePresented());
    PumpMoviePlayback();
    EXPECT_TRUE(IsMoviePresented());
    // The movie follows its clock, not the time its steps take.
    for (int step = 1; step <= 3; ++step)
    {
        // The steps reach 0.1, 0.2 and 0.3 s, all short of the clip's 4 / 10 = 0.4 s, so the movie
        // must still be playing after each one.
        g_Now = 0.1 * step;
        PumpMoviePlayback();
        EXPECT_TRUE(MoviePlayerContext::IsPlaying()) << g_Now;
    }
    EXPECT_NEAR(MoviePlayerContext::CurrentPlayingContext()->GetMovieTime(), 0.3, 1e-9);
    // Just past the 0.4 s length: the next pump ends the movie, clears the current context and
    // resumes the engine.
    g_Now = 0.41;
    PumpMoviePlayback();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(MoviePlayerContext::CurrentPlayingContext(), nullptr);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(Movies, AMovieThatCannotPlayEndsAtOnceAndResumesTheEngine)
{
    const char* const urls[] = {"/nowhere/missing.mkv", "http://127.0.0.1/intro.mp4", ""};
    for (const char* url : urls)
    {
        // Cleared for each URL, so the check below sees exactly one pause and one resume for this
        // movie.
        g_Events.clear();
        MoviePlayerContext::InitAndPlay(url, MovieBackgroundColor(), 0, 1, false);
        ::testing::internal::CaptureStdout();
        // The capture began after `InitAndPlay`, so the error line found below was printed by this
        // pump: a movie that cannot play is still accepted first and fails on the next turn.
        PumpMoviePlayback();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("[actuallyStartTheMovie]Error: "), std::string::npos) << url << ": " << printed;
        EXPECT_FALSE(MoviePlayerContext::IsPlaying()) << url;
        EXPECT_EQ(g_Events, (std::vector<std::string>{"pause", "resume"})) << url;
    }
}

// The last argument of `InitAndPlay` decides whether a touch cancels. Either way the touch is
// taken from the game while a movie is up.
TEST_F(Movies, ATouchEndsOnlyAMovieThatCancelsOnTouchAndASecondMovieEndsTheFirst)
{
    if (!IsVideoDecoderAvailable() || !WriteMovie())
        GTEST_SKIP() << "no media libraries";
    MoviePlayerContext::InitAndPlay(movie, MovieBackgroundColor(), 0, 1, false);
    PumpMoviePlayback();
    // The movie's views take the touch; without the cancel view it goes on.
    EXPECT_TRUE(MovieHandleTouch(kTouchBegan));
    EXPECT_TRUE(MovieHandleTouch(kTouchEnded));
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
    TevloStopCurrentMovie();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_FALSE(MovieHandleTouch(kTouchEnded)) << "without a movie the game has its touches";

    MoviePlayerContext::InitAndPlay(movie, MovieBackgroundColor(), 0, 1, true);
    PumpMoviePlayback();
    EXPECT_TRUE(MovieHandleTouch(kTouchBegan));
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
    // The end of the touch is what cancels; its beginning, just above, left the movie playing.
    EXPECT_TRUE(MovieHandleTouch(kTouchEnded));
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());

    MoviePlayerContext::InitAndPlay(movie, MovieBackgroundColor(), 0, 1, false);
    // No pump runs between the two calls, so the first movie is ended before it ever started, and
    // its pause is still paired with a resume.
    MoviePlayerContext::InitAndPlay("b.mkv", MovieBackgroundColor(), 0, 1, false);
    EXPECT_EQ(MoviePlayerContext::CurrentPlayingContext()->GetURL(), "b.mkv");
    TevloStopCurrentMovie();
    // Four movies give four pairs: one stopped, one ended by touch, one replaced by "b.mkv", and
    // "b.mkv" itself stopped.
    const std::vector<std::string> expected = {"pause", "resume", "pause", "resume", "pause", "resume", "pause", "resume"};
    EXPECT_EQ(g_Events, expected);
}

TEST(MovieFrame, EachScalingModePlacesTheFrameOnTheScreen)
{
    struct Case
    {
        int mode, frameWidth, frameHeight;
        MovieFrameRect expected;
    };
    // The screen is 64 by 48. For a 32 by 16 frame the scales are 64 / 32 = 2 and 48 / 16 = 3: fit
    // takes the smaller, giving 64 by 32 at y = (48 - 32) / 2 = 8, and fill takes the larger,
    // giving 96 by 48 at x = (64 - 96) / 2 = -16, cropped on both sides. A frame without width
    // gives an empty rectangle.
    const Case cases[] = {
        {kMovieScalingNone, 32, 16, {16, 16, 32, 16}},
        {kMovieScalingAspectFit, 32, 16, {0, 8, 64, 32}},
        {kMovieScalingAspectFill, 32, 16, {-16, 0, 96, 48}},
        {kMovieScalingFill, 32, 16, {0, 0, 64, 48}},
        {99, 16, 32, {20, 0, 24, 48}}, // an unknown mode fits
        {kMovieScalingAspectFit, 0, 16, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const MovieFrameRect r = PlaceMovieFrame(c.mode, c.frameWidth, c.frameHeight, 64, 48);
        EXPECT_EQ(r.x, c.expected.x) << c.mode;
        EXPECT_EQ(r.y, c.expected.y) << c.mode;
        EXPECT_EQ(r.width, c.expected.width) << c.mode;
        EXPECT_EQ(r.height, c.expected.height) << c.mode;
    }
}
} // namespace
