/*
 * Plays one local movie at a time while the engine is paused, drawing it as a screen-sized
 * texture. InitAndPlay only records the request and pauses; the first PumpMoviePlayback opens the
 * file, and later calls advance the frames against the clock. DrawMoviePlayback brings the frame
 * up to date, composes it over the background and blits it. The end of the film, an error, a touch
 * or a stop all meet in Finish, which clears the shared g_Current, resumes the engine and deletes
 * the context. Code that may have reached Finish must therefore not touch the context again, and
 * the free functions go back to g_Current instead.
 */
#include "Classes/MoviePlayer.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/TevloEntryPoints.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Video/VideoFile.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Textures/Texture2D.h"

// What a started movie holds: the decoder with the frame on the screen and
// the one read ahead, the sound, and the texture the frame is drawn from.
struct MoviePlayback
{
    VideoFileReader reader;
    VideoFrame shown;
    // Decoded but not yet due; its time stamp tells Update when to swap it with the shown one.
    VideoFrame next;
    bool hasShown = false;
    bool hasNext = false;
    // Seconds from the start. Begins as the file's stated duration and may be raised when the last
    // frame is known.
    double endTime = 0.0;
    // The sound's samples stay with the kit's copy; the channel plays it.
    AudioKitSound* sound = nullptr;
    AudioKitChannel channel;
    Texture2D* texture = nullptr;
    // The screen image the texture holds: rebuilt when the frame or the
    // screen changes.
    std::vector<unsigned char> screen;
    int screenWidth = 0, screenHeight = 0;
    // Cleared whenever a new frame is swapped in, so refreshes between two frames reuse the
    // texture as it is.
    bool screenValid = false;
};

namespace
{
// Owned: InitAndPlay creates the context, and Finish clears this pointer and deletes it.
MoviePlayerContext* g_Current = nullptr;
bool g_Playing = false;
MoviePauseHooks g_Hooks;
MovieClock g_Clock = nullptr;
std::string g_BundleFolder;

// The start stamp and the movie time both come from here, so they share one clock; without one
// set, the time since startup serves.
double Now() { return g_Clock != nullptr ? g_Clock() : GetTimeSinceStartup(); }

void ReportErrorWithString(const std::string& text, const char* category) { std::printf("[%s]Error: %s\n", category, text.c_str()); }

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

bool IsLocalURL(const std::string& url) { return url.rfind("file://", 0) == 0 || url.find("://") == std::string::npos; }

std::string PathOfURL(const std::string& url)
{
    std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
    if (!path.empty() && path[0] != '/' && !g_BundleFolder.empty())
        path = JoinPath(g_BundleFolder, path);
    return path;
}

unsigned char ToByte(float v)
{
    // Written as a negated comparison so that NaN gives 0 too, along with zero and negatives.
    // Above that the value is rounded: 0.5 gives 128.
    if (!(v > 0.0f))
        return 0;
    return v >= 1.0f ? 255 : static_cast<unsigned char>(v * 255.0f + 0.5f);
}

// The movie's view: the background colour (over black: nothing of the game
// shows through the movie's view), the frame placed by the scaling mode
// over it (nearest pixel), rows bottom first as the texture holds them.
void ComposeScreen(const MoviePlayback& p, const MovieBackgroundColor& background, int scalingMode, std::vector<unsigned char>& screen,
    int width, int height)
{
    // The colour is multiplied by its alpha, which is the same as laying it over black: red 1 at
    // alpha 0.5 fills with 128. The fill itself is opaque.
    const float alpha = std::clamp(background.a, 0.0f, 1.0f);
    const unsigned char fill[4] = {ToByte(background.r * alpha), ToByte(background.g * alpha), ToByte(background.b * alpha), 255};
    screen.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < screen.size(); i += 4)
        std::memcpy(&screen[i], fill, 4);
    // Before the first frame is due the view is the background alone.
    if (!p.hasShown || p.shown.width <= 0 || p.shown.height <= 0)
        return;
    const MovieFrameRect r = PlaceMovieFrame(scalingMode, p.shown.width, p.shown.height, width, height);
    if (r.width <= 0 || r.height <= 0)
        return;
    // The placed frame can overhang the screen. A 400x300 frame in aspect fill on 800x450 becomes
    // 800x600 with r.y at -75, so only rows 0 to 449 are written, and row 0 reads frame row 75 *
    // 300 / 600 = 37.
    const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    const int x1 = std::min(width, r.x + r.width), y1 = std::min(height, r.y + r.height);
    for (int y = y0; y < y1; ++y)
    {
        // Widened to 64 bits before the multiplication so that large sizes cannot overflow an int.
        // The rows are not flipped: the frame's order is taken as the texture's.
        const int fy = std::min(p.shown.height - 1, int((int64_t(y - r.y) * p.shown.height) / r.height));
        for (int x = x0; x < x1; ++x)
        {
            const int fx = std::min(p.shown.width - 1, int((int64_t(x - r.x) * p.shown.width) / r.width));
            const unsigned char* from = &p.shown.pixels[(size_t(fy) * size_t(p.shown.width) + size_t(fx)) * 4];
            unsigned char* to = &screen[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Only the colour is copied; the frame's own alpha is ignored and the pixel stays
            // opaque.
            std::memcpy(to, from, 3);
            to[3] = 255;
        }
    }
}
} // namespace

// A 1280x720 frame on a 1024x768 screen has scales 0.8 and 1.067. The default fit gives 1024x576
// at y 96, aspect fill 1365x768 at x -170, and no scaling 1280x720 at x -128, y 24. Sizes of zero
// or less answer the rectangle as it was constructed.
MovieFrameRect PlaceMovieFrame(int scalingMode, int frameWidth, int frameHeight, int screenWidth, int screenHeight)
{
    MovieFrameRect r;
    if (frameWidth <= 0 || frameHeight <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return r;
    double w = frameWidth, h = frameHeight;
    const double sx = double(screenWidth) / frameWidth, sy = double(screenHeight) / frameHeight;
    switch (scalingMode)
    {
        case kMovieScalingNone: break;
        case kMovieScalingFill: w = screenWidth, h = screenHeight; break;
        case kMovieScalingAspectFill: w *= std::max(sx, sy), h *= std::max(sx, sy); break;
        // Any mode not named above is fitted whole inside the screen as well.
        default: w *= std::min(sx, sy), h *= std::min(sx, sy); break;
    }
    // At least one pixel each way, however thin the scaled frame is; ComposeScreen divides by
    // these sizes.
    r.width = std::max(1, int(std::lround(w)));
    r.height = std::max(1, int(std::lround(h)));
    // Centred; an odd leftover goes to the right and the top.
    r.x = (screenWidth - r.width) / 2;
    r.y = (screenHeight - r.height) / 2;
    return r;
}

void SetMoviePauseHooks(const MoviePauseHooks& hooks) { g_Hooks = hooks; }
void SetMovieClock(MovieClock clock) { g_Clock = clock; }
void SetMovieBundleFolder(const std::string& folder) { g_BundleFolder = folder; }

MoviePlayerContext::MoviePlayerContext(const std::string& url, MovieBackgroundColor background, int controlMode, int scalingMode,
    bool cancelOnTouch)
    : m_URL(url), m_Background(background), m_ControlMode(controlMode), m_ScalingMode(scalingMode), m_CancelOnTouch(cancelOnTouch)
{
}

// A context that never got its first frame has no playback to free. Otherwise the channel stops
// before the sound it plays is released.
MoviePlayerContext::~MoviePlayerContext()
{
    if (m_Playback == nullptr)
        return;
    if (!m_Playback->channel.IsNull())
        m_Playback->channel.Stop();
    if (m_Playback->sound != nullptr)
        m_Playback->sound->Release();
    if (m_Playback->texture != nullptr)
        Object::DestroyImmediate(m_Playback->texture);
    TEVLO_DELETE(m_Playback, kMemManager);
}

void MoviePlayerContext::InitAndPlay(const std::string& url, MovieBackgroundColor background, int controlMode, int scalingMode,
    bool cancelOnTouch)
{
    // One movie at a time: the one playing ends first.
    TevloStopCurrentMovie();
    // The file is not opened here, so a bad path is reported by the first pump and not to this
    // caller.
    g_Current = TEVLO_NEW(MoviePlayerContext, kMemManager)(url, background, controlMode, scalingMode, cancelOnTouch);
    g_Playing = true;
    PauseForMovie();
}

// True from InitAndPlay on, even before the file is opened, until Finish.
bool MoviePlayerContext::IsPlaying() { return g_Playing; }
MoviePlayerContext* MoviePlayerContext::CurrentPlayingContext() { return g_Current; }

// Held at 0 before playback exists, and also if the clock steps back behind the start.
double MoviePlayerContext::GetMovieTime() const { return m_Playback != nullptr ? std::max(0.0, Now() - m_StartTime) : 0.0; }

void MoviePlayerContext::ActuallyStartTheMovie()
{
    m_Started = true;
    // Nothing leaves the machine: only a file of its own plays.
    if (m_URL.empty() || !IsLocalURL(m_URL))
    {
        ReportErrorWithString("\"" + m_URL + "\" is not a local movie file", "actuallyStartTheMovie");
        // No movie view came up: the engine must not stay paused behind a
        // context nobody will finish.
        Finish();
        // Finish has deleted this object, so nothing may follow but the return.
        return;
    }
    const std::string path = PathOfURL(m_URL);
    // Kept in a local until a frame is decoded, so a non-null m_Playback implies an opened reader.
    // The failure path must delete it by hand, as the destructor would not find it.
    MoviePlayback* playback = TEVLO_NEW(MoviePlayback, kMemManager)();
    std::string error;
    VideoFrame first;
    VideoFileReader::ReadResult read = VideoFileReader::kReadError;
    if (playback->reader.Open(path, error))
    {
        read = playback->reader.ReadNextFrame(first, error);
        // Reaching the end at once is no read error and may come without a message, so one is
        // supplied.
        if (read == VideoFileReader::kEndOfVideo && error.empty())
            error = "\"" + path + "\" holds no video frames";
    }
    if (read != VideoFileReader::kFrameRead)
    {
        TEVLO_DELETE(playback, kMemManager);
        ReportErrorWithString(error, "actuallyStartTheMovie");
        Finish();
        return;
    }
    // Goes in as the frame ahead, not the shown one; the Update below then swaps it in by the
    // ordinary path once its time is reached.
    playback->next = std::move(first);
    playback->hasNext = true;
    playback->endTime = playback->reader.GetDurationSeconds();
    m_Playback = playback;
    // Stamped after the opening and the first decode, so the time they took does not skip frames.
    m_StartTime = Now();
    // The cancel view over the window, stamped with the start.
    m_HasCancelView = m_CancelOnTouch;
    StartSound(path);
    // Last on purpose: Update can finish the movie and delete this object.
    Update();
}

// Reads the whole track into memory and starts it once. Every failure here leaves the movie
// running silently.
void MoviePlayerContext::StartSound(const std::string& path)
{
    AudioManager* audio = GetAudioManagerPtr();
    AudioKitSystem* system = audio != nullptr ? audio->GetKitSystem() : nullptr;
    if (system == nullptr || !m_Playback->reader.HasAudioTrack())
        return;
    MediaAudio sound;
    std::string error;
    if (!ReadMediaAudio(path, sound, error))
    {
        // The pictures still play; the sound's fault is told.
        ReportErrorWithString(error, "actuallyStartTheMovie");
        return;
    }
    // The kit takes the length as 32-bit bytes, so a larger track is not played. One minute of
    // stereo floats at 48000 Hz is 48000 * 2 * 4 * 60 = 23,040,000 bytes.
    if (sound.samples.empty() || sound.samples.size() * sizeof(float) > 0xFFFFFFFFull)
        return;
    AudioKitCreateSoundInfo info;
    info.length = uint32_t(sound.samples.size() * sizeof(float));
    info.format = kAudioKitSoundFormatPCMFloat;
    info.defaultFrequency = sound.sampleRate;
    info.numChannels = sound.channels;
    // Raw samples carry no header, which is why the info above must state the format, rate and
    // channels.
    const uint32_t mode = kAudioKitModeOpenMemory | kAudioKitModeOpenRaw | kAudioKitModeCreateSample | kAudioKitMode2D | kAudioKitModeLoopOff;
    // The sound is stored in the playback, so the destructor releases it even when starting the
    // channel fails.
    int result = system->CreateSound(sound.samples.data(), mode, &info, &m_Playback->sound);
    // The movie's sound is not one of the engine's sources: it plays on
    // while the engine's sources are paused for the movie.
    if (result == kAudioKitOK)
        result = system->PlaySound(m_Playback->sound, false, &m_Playback->channel);
    if (result != kAudioKitOK)
        ReportErrorWithString(std::string("the movie's sound cannot play: ") + AudioKitErrorString(result), "actuallyStartTheMovie");
}

void MoviePlayerContext::Update()
{
    if (m_Playback == nullptr)
        return;
    MoviePlayback& p = *m_Playback;
    const double t = GetMovieTime();
    // Catches up in one call, dropping frames that are overdue. With frames at 0, 0.04, 0.08 and
    // 0.12 and t at 0.1, the one at 0.08 ends up shown and 0.12 waits.
    while (p.hasNext && p.next.time <= t)
    {
        // After the swap the old shown frame sits in next, where the read below overwrites it.
        std::swap(p.shown, p.next);
        p.hasShown = true;
        p.screenValid = false;
        std::string error;
        const VideoFileReader::ReadResult read = p.reader.ReadNextFrame(p.next, error);
        if (read == VideoFileReader::kReadError)
        {
            ReportErrorWithString(error, "moviePlayBackDidFinish");
            MoviePlayBackDidFinish();
            // The context is gone by now, so the loop cannot go on.
            return;
        }
        if (read == VideoFileReader::kEndOfVideo)
        {
            p.hasNext = false;
            // The last frame lasts one frame time, when the file does not
            // say how long the movie is.
            const double rate = p.reader.GetFrameRate();
            // A last frame at 9.96 with 25 frames a second ends at 10.0 if the file gave no
            // duration; a longer stated duration is kept.
            p.endTime = std::max(p.endTime, p.shown.time + (rate > 0.0 ? 1.0 / rate : 0.0));
        }
    }
    // Running out of frames is not enough: the last one stays up until its time has passed.
    if (!p.hasNext && t >= p.endTime)
        MoviePlayBackDidFinish();
}

// False means that the movie was not drawn, and the playback goes on regardless; the next refresh
// tries again.
bool MoviePlayerContext::Draw()
{
    if (m_Playback == nullptr || !IsGfxDevice())
        return false;
    MoviePlayback& p = *m_Playback;
    int width = 0, height = 0;
    GetScreenRenderingSize(width, height);
    // The upper bound also keeps the RGBA image within 16384 * 16384 * 4 bytes, or 1 GiB.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    // Made at the first draw, when a graphics device is known to exist, and kept until the
    // destructor.
    if (p.texture == nullptr)
    {
        p.texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (p.texture == nullptr)
            return false;
        p.texture->Reset();
        p.texture->SetHideFlags(kHideAndDontSave);
        p.texture->SetName("Movie");
    }
    if (!p.screenValid || p.screenWidth != width || p.screenHeight != height)
    {
        ComposeScreen(p, m_Background, m_ScalingMode, p.screen, width, height);
        if (p.screenWidth != width || p.screenHeight != height)
        {
            // On failure the recorded size stays unchanged and screenValid unset, so a later draw
            // comes back here.
            if (!p.texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0))
                return false;
            // The image is already at screen size, one texel to a pixel, so filtering could only
            // blur it.
            p.texture->SetFilterMode(kTexFilterNearest);
            p.texture->SetWrapMode(kTexWrapClamp);
            p.screenWidth = width;
            p.screenHeight = height;
        }
        // Needs the texture to hold exactly width * height * 4 bytes, which is why a change of
        // size goes through InitTexture first.
        std::memcpy(p.texture->GetRawImageData(), p.screen.data(), p.screen.size());
        p.texture->Apply(false, false);
        p.screenValid = true;
    }
    GfxDevice& device = GetGfxDevice();
    GetRenderManager().SetWindowRect(Rectf(0, 0, float(width), float(height)));
    device.SetViewport(0, 0, width, height);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearColor, black, 1.0f, 0);
    if (ImageFilters::GetBlitCopyMaterial() == nullptr)
    {
        WarningString("The movie cannot be drawn: the built-in copy shader is missing");
        return false;
    }
    ImageFilters::BlitCopy(p.texture, nullptr);
    return true;
}

void MoviePlayerContext::MoviePlayBackDidFinish()
{
    Finish();
    // The status bar goes back to what the property list asks for; the
    // window has none of its own.
}

void MoviePlayerContext::CancelViewTouched()
{
    if (m_HasCancelView)
        Stop();
}

void MoviePlayerContext::Stop() { Finish(); }

void MoviePlayerContext::Finish()
{
    // A context that is no longer the current one is left alone, so the resume and the delete
    // happen once.
    if (g_Current != this)
        return;
    // Cleared before the engine resumes, so a resume hook sees no movie playing. If it starts
    // another, g_Current names that new context and the delete below still takes only this one.
    g_Current = nullptr;
    g_Playing = false;
    // The movie's view going away resumes the engine.
    ResumeAfterMovie();
    // Pairs with the TEVLO_NEW in InitAndPlay: a context made any other way must not get here.
    TEVLO_DELETE(this, kMemManager);
}

void TevloStopCurrentMovie()
{
    if (g_Current != nullptr)
        g_Current->Stop();
}

// One step per call. The starting call also runs Update itself, so the first frame does not wait
// for the next step.
void PumpMoviePlayback()
{
    if (g_Current == nullptr)
        return;
    if (!g_Current->HasStarted())
        g_Current->ActuallyStartTheMovie();
    else
        g_Current->Update();
}

bool IsMoviePresented() { return g_Current != nullptr && g_Current->IsPresented(); }

bool DrawMoviePlayback()
{
    // The frame for the refresh's own time: the clock moved on since the
    // run loop's step.
    if (g_Current != nullptr && g_Current->IsPresented())
        g_Current->Update();
    // Looked up afresh, since the Update above may have ended the movie and deleted its context.
    return IsMoviePresented() && g_Current->Draw();
}

// True means the touch was taken by the movie. Every phase is swallowed while one is presented,
// even if touches do not cancel it, but only the end of a touch can stop it.
bool MovieHandleTouch(int phase)
{
    if (g_Current == nullptr || !g_Current->IsPresented())
        return false;
    if (phase == kTouchEnded)
        g_Current->CancelViewTouched();
    return true;
}
