#pragma once
#include <string>

// A movie played full screen over the game: its frames are decoded from the
// file in step with the shell's clock and drawn over the whole back buffer
// (the background colour around them, placed by the scaling mode), its
// sound plays through the audio kit beside the engine's paused sources, and
// the engine is paused while it plays and resumes when it ends.

struct MovieBackgroundColor
{
    float r = 0, g = 0, b = 0, a = 1;
};

// The platform's scaling modes: how the frame fills the screen.
enum MovieScalingMode : int
{
    kMovieScalingNone = 0,
    kMovieScalingAspectFit = 1,
    kMovieScalingAspectFill = 2,
    kMovieScalingFill = 3,
};

// Who pauses and resumes the engine for a movie; by default the player's
// pause (screen updates stopped) and TevloPause.
struct MoviePauseHooks
{
    void (*pauseForMovie)() = nullptr;
    void (*resume)() = nullptr;
};
void SetMoviePauseHooks(const MoviePauseHooks& hooks);

// The seconds movies follow: the shell's time since start-up by default (the
// virtual clock in a headless run); null restores it.
using MovieClock = double (*)();
void SetMovieClock(MovieClock clock);
// Where a relative movie path is looked up (the application bundle).
void SetMovieBundleFolder(const std::string& folder);

// The frame rectangle on a screen of the given size, in pixels from the
// bottom left, for a frame of the given size and a scaling mode (an unknown
// mode counts as aspect fit).
struct MovieFrameRect
{
    int x = 0, y = 0, width = 0, height = 0;
};
MovieFrameRect PlaceMovieFrame(int scalingMode, int frameWidth, int frameHeight, int screenWidth, int screenHeight);

struct MoviePlayback;

class MoviePlayerContext
{
public:
    // Pauses the engine and starts the movie at the next turn of the run
    // loop. A movie already playing is finished first.
    static void InitAndPlay(const std::string& url, MovieBackgroundColor background, int controlMode, int scalingMode,
        bool cancelOnTouch);
    static bool IsPlaying();
    static MoviePlayerContext* CurrentPlayingContext();

    // The movie played to its end, or the user left full screen.
    void MoviePlayBackDidFinish();
    // A touch ended on the cancel view (there only with cancel-on-touch).
    void CancelViewTouched();
    void Stop();

    const std::string& GetURL() const { return m_URL; }
    bool CancelsOnTouch() const { return m_CancelOnTouch; }
    bool HasStarted() const { return m_Started; }
    // The movie is on the screen (started and not finished).
    bool IsPresented() const { return m_Playback != nullptr; }
    bool HasCancelView() const { return m_HasCancelView; }
    // Seconds into the movie on its clock.
    double GetMovieTime() const;

    // The run-loop turn after InitAndPlay.
    void ActuallyStartTheMovie();
    // Decodes up to the movie's clock; the end of the movie, or damaged
    // data, finishes it.
    void Update();
    // The frame for the movie's clock over the whole back buffer of the
    // current device; false when nothing could be drawn.
    bool Draw();

    ~MoviePlayerContext();

private:
    MoviePlayerContext(const std::string& url, MovieBackgroundColor background, int controlMode, int scalingMode, bool cancelOnTouch);
    void Finish();
    void StartSound(const std::string& path);

    std::string m_URL;
    MovieBackgroundColor m_Background;
    int m_ControlMode;
    int m_ScalingMode;
    bool m_CancelOnTouch;
    bool m_Started = false;
    bool m_HasCancelView = false;
    double m_StartTime = 0.0;
    MoviePlayback* m_Playback = nullptr;
};

// Stops the movie playing, if any (the application resigning active).
void TevloStopCurrentMovie();
// Runs what the run loop owes the movie player: a scheduled start, then the
// playing movie's step. Called once per turn of the run loop, paused or not.
void PumpMoviePlayback();
// The display's refresh while a movie is on the screen: its frame drawn over
// the back buffer of the current device. False without a movie shown.
bool DrawMoviePlayback();
bool IsMoviePresented();
// A touch the window received while a movie is shown: the movie's views
// cover the game, so the touch is the movie's (true) and the game does not
// get it; a touch that ends on the cancel view stops the movie.
bool MovieHandleTouch(int phase);
