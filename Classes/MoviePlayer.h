#pragma once
#include <string>

// A movie played full screen over the game. The engine is paused while it
// plays and resumes when it ends. No decoder exists here: the stand-in
// player shows nothing and reports the movie finished as soon as it starts,
// so the game goes on as after a movie that played to its end.

struct MovieBackgroundColor
{
    float r = 0, g = 0, b = 0, a = 1;
};

// Who pauses and resumes the engine for a movie; by default the player's
// pause (screen updates stopped) and TevloPause.
struct MoviePauseHooks
{
    void (*pauseForMovie)() = nullptr;
    void (*resume)() = nullptr;
};
void SetMoviePauseHooks(const MoviePauseHooks& hooks);

// What plays the movie: the stand-in by default. Start answers false when
// no player could be made; a true answer means the movie runs until
// MoviePlaybackDidFinish.
using MovieStarter = bool (*)(const std::string& url);
void SetMovieStarter(MovieStarter starter);

class MoviePlayerContext
{
public:
    // Pauses the engine and starts the movie at the next turn of the run
    // loop. A movie already playing is finished first.
    static void InitAndPlay(const std::string& url, MovieBackgroundColor background, int controlMode, int scalingMode,
        bool cancelOnTouch);
    static bool IsPlaying();
    static MoviePlayerContext* CurrentPlayingContext();

    // The player reports the end, or the user left full screen.
    void MoviePlayBackDidFinish();
    // A touch on the cancel view (only with cancel-on-touch).
    void CancelViewTouched();
    void Stop();

    const std::string& GetURL() const { return m_URL; }
    bool CancelsOnTouch() const { return m_CancelOnTouch; }
    bool HasStarted() const { return m_Started; }

    // The run-loop turn after InitAndPlay.
    void ActuallyStartTheMovie();

private:
    MoviePlayerContext(const std::string& url, MovieBackgroundColor background, int controlMode, int scalingMode, bool cancelOnTouch);
    void Finish();

    std::string m_URL;
    MovieBackgroundColor m_Background;
    int m_ControlMode;
    int m_ScalingMode;
    bool m_CancelOnTouch;
    bool m_Started = false;
};

// Stops the movie playing, if any (the application resigning active).
void TevloStopCurrentMovie();
// Runs what the run loop owes the movie player: a scheduled start. Called
// once per turn of the run loop, paused or not.
void PumpMoviePlayback();
