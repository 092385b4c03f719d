#include "Classes/MoviePlayer.h"
#include "Classes/TevloEntryPoints.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Player/PlayerStartup.h"

namespace
{
MoviePlayerContext* g_Current = nullptr;
bool g_Playing = false;
MoviePauseHooks g_Hooks;
MovieStarter g_Starter = nullptr;

void PauseForMovie()
{
    if (g_Hooks.pauseForMovie != nullptr)
        g_Hooks.pauseForMovie();
    else
        SetPlayerPause(kPlayerPausedInBackground);
}

void ResumeAfterMovie()
{
    if (g_Hooks.resume != nullptr)
        g_Hooks.resume();
    else
        TevloPause(false);
}

// The desktop has no movie player: the movie ends as it starts.
bool StartNothing(const std::string&) { return true; }
} // namespace

void SetMoviePauseHooks(const MoviePauseHooks& hooks) { g_Hooks = hooks; }
void SetMovieStarter(MovieStarter starter) { g_Starter = starter; }

MoviePlayerContext::MoviePlayerContext(const std::string& url, MovieBackgroundColor background, int controlMode, int scalingMode,
    bool cancelOnTouch)
    : m_URL(url), m_Background(background), m_ControlMode(controlMode), m_ScalingMode(scalingMode), m_CancelOnTouch(cancelOnTouch)
{
}

void MoviePlayerContext::InitAndPlay(const std::string& url, MovieBackgroundColor background, int controlMode, int scalingMode,
    bool cancelOnTouch)
{
    // One movie at a time: the one playing ends first.
    TevloStopCurrentMovie();
    g_Current = TEVLO_NEW(MoviePlayerContext, kMemManager)(url, background, controlMode, scalingMode, cancelOnTouch);
    g_Playing = true;
    PauseForMovie();
}

bool MoviePlayerContext::IsPlaying() { return g_Playing; }
MoviePlayerContext* MoviePlayerContext::CurrentPlayingContext() { return g_Current; }

void MoviePlayerContext::ActuallyStartTheMovie()
{
    MovieStarter starter = g_Starter != nullptr ? g_Starter : &StartNothing;
    // A movie that cannot start must not leave the engine paused with a
    // context nobody will finish.
    if (!starter(m_URL))
    {
        Finish();
        return;
    }
    m_Started = true;
    if (g_Starter == nullptr)
        MoviePlayBackDidFinish();
}

void MoviePlayerContext::MoviePlayBackDidFinish() { Finish(); }
void MoviePlayerContext::CancelViewTouched()
{
    if (m_CancelOnTouch)
        Stop();
}
void MoviePlayerContext::Stop() { Finish(); }

void MoviePlayerContext::Finish()
{
    if (g_Current != this)
        return;
    g_Current = nullptr;
    g_Playing = false;
    // The movie's view going away resumes the engine.
    ResumeAfterMovie();
    TEVLO_DELETE(this, kMemManager);
}

void TevloStopCurrentMovie()
{
    if (g_Current != nullptr)
        g_Current->Stop();
}

void PumpMoviePlayback()
{
    if (g_Current != nullptr && !g_Current->HasStarted())
        g_Current->ActuallyStartTheMovie();
}
