#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Classes/MoviePlayer.h"

namespace
{
std::vector<std::string> g_Events;
bool g_StartSucceeds = true;

struct Movies : ::testing::Test
{
    Movies()
    {
        g_Events.clear();
        g_StartSucceeds = true;
        MoviePauseHooks hooks;
        hooks.pauseForMovie = [] { g_Events.push_back("pause"); };
        hooks.resume = [] { g_Events.push_back("resume"); };
        SetMoviePauseHooks(hooks);
    }
    ~Movies() override
    {
        TevloStopCurrentMovie();
        SetMoviePauseHooks(MoviePauseHooks());
        SetMovieStarter(nullptr);
    }
};

TEST_F(Movies, TheStandInEndsTheMovieAtItsStartAndTheEngineGoesOn)
{
    MoviePlayerContext::InitAndPlay("intro.mp4", MovieBackgroundColor(), 0, 1, false);
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(g_Events, std::vector<std::string>{"pause"});
    // Nothing starts before the run loop's next turn.
    ASSERT_NE(MoviePlayerContext::CurrentPlayingContext(), nullptr);
    EXPECT_FALSE(MoviePlayerContext::CurrentPlayingContext()->HasStarted());
    PumpMoviePlayback();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(MoviePlayerContext::CurrentPlayingContext(), nullptr);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(Movies, AMovieThatCannotStartResumesTheEngine)
{
    SetMovieStarter([](const std::string&) { return false; });
    MoviePlayerContext::InitAndPlay("missing.mp4", MovieBackgroundColor(), 0, 1, false);
    PumpMoviePlayback();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(g_Events, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(Movies, APlayingMovieEndsByItsEndATouchOrAStop)
{
    SetMovieStarter([](const std::string& url) {
        g_Events.push_back("start " + url);
        return true;
    });
    MoviePlayerContext::InitAndPlay("a.mp4", MovieBackgroundColor(), 0, 1, false);
    PumpMoviePlayback();
    PumpMoviePlayback();
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
    // Without cancel-on-touch a touch does nothing.
    MoviePlayerContext::CurrentPlayingContext()->CancelViewTouched();
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
    MoviePlayerContext::CurrentPlayingContext()->MoviePlayBackDidFinish();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());

    MoviePlayerContext::InitAndPlay("b.mp4", MovieBackgroundColor(), 0, 1, true);
    PumpMoviePlayback();
    MoviePlayerContext::CurrentPlayingContext()->CancelViewTouched();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());

    // A second movie ends the first; resigning active ends any.
    MoviePlayerContext::InitAndPlay("c.mp4", MovieBackgroundColor(), 0, 1, false);
    MoviePlayerContext::InitAndPlay("d.mp4", MovieBackgroundColor(), 0, 1, false);
    EXPECT_EQ(MoviePlayerContext::CurrentPlayingContext()->GetURL(), "d.mp4");
    TevloStopCurrentMovie();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    const std::vector<std::string> expected = {"pause", "start a.mp4", "resume", "pause", "start b.mp4", "resume", "pause", "resume",
        "pause", "resume"};
    EXPECT_EQ(g_Events, expected);
}
} // namespace
