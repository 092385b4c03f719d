/*
 * Plays a local video file against a clock and turns its frames into a texture. LoadVideo only
 * records the request; the next Pump opens the file, and the delegate hears when the player is
 * ready and when it reaches the end. PlayToTexture then opens a second reader for the frames and
 * starts the clock. There is no running position: CurrentTime works it out from a base, a start
 * and a rate, and CurFrameTexture reads frames until it has caught up with that time.
 */
#include "Classes/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
VideoPlayerClock g_Clock = nullptr;
bool g_AudioRouteChanged = false;
// Plain pointers to the living players; the constructor adds and the destructor removes them.
std::vector<VideoPlayer*> g_Players;

double Now() { return g_Clock != nullptr ? g_Clock() : GetTimeSinceStartup(); }

bool IsFileURL(const std::string& url) { return url.rfind("file://", 0) == 0 || url.find("://") == std::string::npos; }

std::string PathOfFileURL(const std::string& url) { return url.rfind("file://", 0) == 0 ? url.substr(7) : url; }

void ReportErrorWithString(const std::string& text, const char* category) { std::printf("[%s]Error: %s\n", category, text.c_str()); }
} // namespace

void SetVideoPlayerClock(VideoPlayerClock clock) { g_Clock = clock; }

VideoPlayer::VideoPlayer() { g_Players.push_back(this); }

VideoPlayer::~VideoPlayer()
{
    UnloadPlayer();
    g_Players.erase(std::remove(g_Players.begin(), g_Players.end(), this), g_Players.end());
}

bool VideoPlayer::CanPlayToTexture(const std::string& url) { return !url.empty() && IsFileURL(url); }

void VideoPlayer::AudioRouteChanged() { g_AudioRouteChanged = true; }
bool VideoPlayer::AudioRouteChangeRecorded() { return g_AudioRouteChanged; }

// True means only that the request was taken. A URL that is no file leaves m_Path empty, and
// PrepareAsset then reports the error at the next Pump.
bool VideoPlayer::LoadVideo(const std::string& url)
{
    if (url.empty())
        return false;
    m_URL = url;
    m_Path = IsFileURL(url) ? PathOfFileURL(url) : std::string();
    m_LoadPending = true;
    return true;
}

void VideoPlayer::Pump()
{
    if (m_LoadPending)
    {
        // Cleared before the call, since the delegate may ask for another load from OnPlayerReady
        // and that request must survive.
        m_LoadPending = false;
        PrepareAsset();
    }
    // CurrentTime is capped at the duration, so a running player meets this test as soon as it
    // gets there. The clock is stopped before the delegate is called, which may therefore seek and
    // play again; a seek or a load lets the end be reported anew.
    if (m_PlayerReady && m_Rate != 0.0 && m_DurationValid && CurrentTime() >= m_Duration)
    {
        // The item played to its end: the player stops there.
        m_ClockBase = m_Duration;
        m_ClockStart = Now();
        m_Rate = 0.0;
        if (!m_EndReported)
        {
            m_EndReported = true;
            if (m_Delegate != nullptr)
                m_Delegate->OnPlayerDidFinishPlayingVideo();
        }
    }
}

void VideoPlayer::PrepareAsset()
{
    // Only local files are playable here: nothing leaves the machine.
    if (m_Path.empty())
    {
        ReportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    // Opened for the size and duration only and closed on return; PrepareReader opens its own for
    // the frames.
    VideoFileReader asset;
    std::string error;
    if (!asset.Open(m_Path, error))
    {
        ReportErrorWithString(error, "prepareAsset");
        return;
    }
    // A new item for the asset; the player made once, or rewound when the
    // item is already its own.
    m_HasItem = true;
    m_EndReported = false;
    if (!m_HasPlayer)
    {
        m_HasPlayer = true;
        m_Rate = 0.0;
    }
    m_ClockBase = 0.0;
    m_ClockStart = Now();
    SetItemReady();
    m_VideoWidth = float(asset.GetWidth());
    m_VideoHeight = float(asset.GetHeight());
    m_Duration = asset.GetDurationSeconds();
    m_DurationValid = m_Duration > 0.0;
    // Last, because on a first load this call tells the delegate, which may ask for the size at
    // once.
    SetAssetReady();
}

// Item and asset must both be ready; whichever comes second makes the player ready and tells the
// delegate. m_PlayerReady then holds until UnloadPlayer, so a further load without an unload is
// not reported again.
void VideoPlayer::SetItemReady()
{
    m_ItemReady = true;
    if (m_AssetReady && !m_PlayerReady)
    {
        m_PlayerReady = true;
        if (m_Delegate != nullptr)
            m_Delegate->OnPlayerReady();
    }
}

void VideoPlayer::SetAssetReady()
{
    m_AssetReady = true;
    if (m_ItemReady && !m_PlayerReady)
    {
        m_PlayerReady = true;
        if (m_Delegate != nullptr)
            m_Delegate->OnPlayerReady();
    }
}

bool VideoPlayer::PlayToTexture()
{
    if (!m_PlayerReady)
        return false;
    PrepareReader();
    m_LastFrameTimestamp = m_CurFrameTimestamp = 0.0;
    Play();
    return true;
}

void VideoPlayer::Play()
{
    if (m_Rate != 0.0)
        return;
    m_ClockBase = CurrentTime();
    m_ClockStart = Now();
    m_Rate = 1.0;
}

void VideoPlayer::PrepareReader()
{
    if (!m_PlayerReady)
        return;
    CleanupAssetReader();
    if (!IsFileURL(m_URL) || m_Path.empty())
    {
        ReportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return;
    }
    auto reader = std::make_unique<VideoFileReader>();
    std::string error;
    if (!reader->Open(m_Path, error))
    {
        ReportErrorWithString(error, "prepareReader");
        return;
    }
    // The reader is kept only once its file is open; after a failure m_Reader stays null and
    // CurFrameTexture gives 0.
    m_Reader = std::move(reader);
    m_Reading = true;
    CleanupVideoSampling();
    CMVideoSampling_Initialize(&m_VideoSampling);
}

double VideoPlayer::CurrentTime() const
{
    if (!m_HasPlayer)
        return 0.0;
    // With a base of 2, a start at clock 10 and rate 1, clock 13 gives 5. At rate 0 the base alone
    // counts.
    double t = m_ClockBase + (Now() - m_ClockStart) * m_Rate;
    if (m_DurationValid)
        t = std::min(t, m_Duration);
    return std::max(t, 0.0);
}

bool VideoPlayer::IsPlaying() const { return m_PlayerReady && m_Rate != 0.0; }

void VideoPlayer::Pause()
{
    if (!m_PlayerReady || m_Rate == 0.0)
        return;
    // The time reached is saved while the old start and rate still stand; zeroing the rate first
    // would lose the time run since the last start.
    m_ClockBase = CurrentTime();
    m_ClockStart = Now();
    m_Rate = 0.0;
}

void VideoPlayer::Resume()
{
    if (m_PlayerReady && m_Rate == 0.0)
        Play();
}

// Whole seconds only: 7.9 seeks to 7. Infinities and NaN go to 0, and SeekToTimestamp raises
// negative times to 0.
void VideoPlayer::SeekTo(float seconds) { SeekToTimestamp(std::isfinite(seconds) ? std::floor(double(seconds)) : 0.0); }

void VideoPlayer::SeekToTimestamp(double seconds)
{
    if (!m_HasPlayer)
        return;
    m_ClockBase = std::max(seconds, 0.0);
    m_ClockStart = Now();
    m_EndReported = false;
    m_LastFrameTimestamp = m_CurFrameTimestamp = m_ClockBase;
    // The reader follows the player from the frame at or before the time.
    if (m_Reader != nullptr)
    {
        std::string error;
        m_Reading = m_Reader->SeekTo(m_ClockBase, error);
        m_HasHeld = false;
        // CurrentTime is never negative, so -1 makes the next CurFrameTexture read a frame even
        // while paused.
        m_CurTime = -1.0;
        if (!m_Reading)
            ReportErrorWithString(error, "prepareReader");
    }
}

bool VideoPlayer::SetAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    // One mix record per audio track; a clip without audio keeps none.
    m_Volume = volume;
    return true;
}

void VideoPlayer::VideoSize(float& width, float& height) const
{
    width = m_VideoWidth;
    height = m_VideoHeight;
}

intptr_t VideoPlayer::SampleHeldFrame()
{
    // The reader's frames are RGBA rows bottom first; the platform's track
    // output gives BGRA rows top first, which is what the sampling takes.
    GLESPixelBuffer* buffer = CreatePixelBufferForCVTextureCache(m_Held.width, m_Held.height);
    if (buffer == nullptr || m_Held.pixels.size() != size_t(m_Held.width) * size_t(m_Held.height) * 4)
    {
        ReleasePixelBuffer(buffer);
        return 0;
    }
    uint8_t* base = GLESPixelBufferGetBaseAddress(buffer);
    const size_t stride = GLESPixelBufferGetBytesPerRow(buffer);
    for (int y = 0; y < m_Held.height; ++y)
    {
        // Rows are taken from the end: with height 3, buffer row 0 comes from source row 2. The
        // buffer's rows are placed by its own stride, which need not be width * 4.
        const uint8_t* src = m_Held.pixels.data() + size_t(m_Held.height - 1 - y) * size_t(m_Held.width) * 4;
        uint8_t* dst = base + size_t(y) * stride;
        for (int x = 0; x < m_Held.width; ++x, src += 4, dst += 4)
        {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    }
    int width = 0, height = 0;
    const intptr_t native = CMVideoSampling_SampleBuffer(&m_VideoSampling, buffer, &width, &height);
    ReleasePixelBuffer(buffer);
    ShowNativeTexture(native, width, height);
    return native;
}

void VideoPlayer::ShowNativeTexture(intptr_t native, int width, int height)
{
    if (native == 0)
    {
        m_Sampled = false;
        return;
    }
    if (m_Texture == nullptr)
    {
        m_Texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (m_Texture == nullptr)
            return;
        m_Texture->Reset();
        m_Texture->SetHideFlags(kHideAndDontSave);
        m_Texture->SetName("Video Frame");
    }
    Texture2D& texture = *m_Texture;
    // Wrapped again only when the native texture or its size changes; otherwise the same engine
    // texture goes on showing the new contents.
    if (native != m_ShownNative || texture.GetDataWidth() != width || texture.GetDataHeight() != height)
    {
        // The engine's texture wraps the sampling's: it never uploads or
        // deletes it.
        if (!texture.InitTexture(width, height, kTexFormatRGBA32, 0, 1, native))
        {
            m_Sampled = false;
            return;
        }
        texture.SetWrapMode(1);
        m_ShownNative = native;
    }
    m_Sampled = true;
}

intptr_t VideoPlayer::CurFrameTexture()
{
    if (m_Reader == nullptr)
        return 0;
    // What is returned when no new frame is due.
    intptr_t result = CMVideoSampling_LastSampledTexture(&m_VideoSampling);
    const double now = CurrentTime();
    if (g_AudioRouteChanged && m_Rate == 0.0 && m_PlayerReady)
        Play();
    if (now != m_CurTime && m_Reading)
    {
        m_CurTime = now;
        // Reads past the current time and keeps only the last frame read. With frames at 0, 0.04
        // and 0.08 and a time of 0.05, the one at 0.08 is held and sampled; at 0.06 nothing is
        // read and the last texture is returned.
        while (m_Reading && m_CurFrameTimestamp <= m_CurTime)
        {
            std::string error;
            const VideoFileReader::ReadResult r = m_Reader->ReadNextFrame(m_Held, error);
            if (r != VideoFileReader::kFrameRead)
            {
                if (r == VideoFileReader::kReadError)
                    ReportErrorWithString(error, "prepareReader");
                m_Reading = false;
                m_HasHeld = false;
                CleanupVideoSampling();
                // The end of the file comes here too, without a message. The sampling has just
                // been taken down, so 0 is returned, not the texture fetched above.
                return 0;
            }
            m_HasHeld = true;
            m_CurFrameTimestamp = m_Held.time;
        }
    }
    if (m_LastFrameTimestamp < m_CurFrameTimestamp && m_HasHeld)
    {
        m_LastFrameTimestamp = m_CurFrameTimestamp;
        result = SampleHeldFrame();
        m_VideoWidth = float(m_Held.width);
        m_VideoHeight = float(m_Held.height);
    }
    return result;
}

void VideoPlayer::CleanupVideoSampling()
{
    m_HasHeld = false;
    CMVideoSampling_Uninitialize(&m_VideoSampling);
    // The engine's texture lets go of the native one before it is gone.
    m_Sampled = false;
    if (m_Texture != nullptr)
    {
        if (IsGfxDevice() && m_Texture->GetTextureID() != 0)
            GetGfxDevice().RegisterNativeTexture(m_Texture->GetTextureID(), nullptr);
        Object::DestroyImmediate(m_Texture);
        m_Texture = nullptr;
    }
    // Forgotten so that a later native texture with the same value is wrapped anew.
    m_ShownNative = 0;
}

void VideoPlayer::CleanupAssetReader()
{
    m_Reader.reset();
    m_Reading = false;
    m_HasHeld = false;
}

void VideoPlayer::CleanupPlayer()
{
    m_HasPlayer = false;
    m_HasItem = false;
    m_Rate = 0.0;
    m_ClockBase = m_ClockStart = 0.0;
}

// Back to the state before a load, dropping one not yet pumped. The URL, path, volume and delegate
// stay, but playing again needs a new LoadVideo and Pump.
void VideoPlayer::UnloadPlayer()
{
    CleanupVideoSampling();
    CleanupAssetReader();
    CleanupPlayer();
    m_VideoWidth = m_VideoHeight = 0.0f;
    m_Duration = 0.0;
    m_DurationValid = false;
    m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = 0.0;
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
    m_LoadPending = false;
    m_EndReported = false;
}

void PumpVideoPlayers()
{
    // A player's delegate may make or destroy players: walk a copy.
    const std::vector<VideoPlayer*> players = g_Players;
    // The search skips players destroyed during the walk; it compares pointers and does not follow
    // them. Players made meanwhile are not in the copy and wait for the next call.
    for (VideoPlayer* p : players)
        if (std::find(g_Players.begin(), g_Players.end(), p) != g_Players.end())
            p->Pump();
}
