#include "Classes/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
VideoPlayerClock g_Clock = nullptr;
bool g_AudioRouteChanged = false;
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
        m_LoadPending = false;
        PrepareAsset();
    }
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
    SetAssetReady();
}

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
    m_Reader = std::move(reader);
    m_Reading = true;
    CleanupVideoSampling();
}

double VideoPlayer::CurrentTime() const
{
    if (!m_HasPlayer)
        return 0.0;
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
    m_ClockBase = CurrentTime();
    m_ClockStart = Now();
    m_Rate = 0.0;
}

void VideoPlayer::Resume()
{
    if (m_PlayerReady && m_Rate == 0.0)
        Play();
}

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

void VideoPlayer::SampleHeldFrame()
{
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
    if (texture.GetDataWidth() != m_Held.width || texture.GetDataHeight() != m_Held.height || !texture.HasPixels())
    {
        if (!texture.InitTexture(m_Held.width, m_Held.height, kTexFormatRGBA32, 0, 1, 0))
            return;
        // Clamped and unfiltered between texels: a frame shows as decoded.
        texture.SetWrapMode(1);
        texture.SetFilterMode(0);
    }
    ImageRef image;
    if (!texture.GetImageReference(image, 0, 0) || image.GetRowBytes() != m_Held.width * 4)
        return;
    std::memcpy(image.GetImageData(), m_Held.pixels.data(), m_Held.pixels.size());
    texture.Apply(false, false);
    m_Sampled = true;
}

Texture2D* VideoPlayer::CurFrameTexture()
{
    if (m_Reader == nullptr)
        return nullptr;
    Texture2D* result = m_Sampled ? m_Texture : nullptr;
    const double now = CurrentTime();
    if (g_AudioRouteChanged && m_Rate == 0.0 && m_PlayerReady)
        Play();
    if (now != m_CurTime && m_Reading)
    {
        m_CurTime = now;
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
                return nullptr;
            }
            m_HasHeld = true;
            m_CurFrameTimestamp = m_Held.time;
        }
    }
    if (m_LastFrameTimestamp < m_CurFrameTimestamp && m_HasHeld)
    {
        m_LastFrameTimestamp = m_CurFrameTimestamp;
        SampleHeldFrame();
        m_VideoWidth = float(m_Held.width);
        m_VideoHeight = float(m_Held.height);
        result = m_Sampled ? m_Texture : nullptr;
    }
    return result;
}

void VideoPlayer::CleanupVideoSampling()
{
    m_Sampled = false;
    if (m_Texture != nullptr)
    {
        Object::DestroyImmediate(m_Texture);
        m_Texture = nullptr;
    }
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
    for (VideoPlayer* p : players)
        if (std::find(g_Players.begin(), g_Players.end(), p) != g_Players.end())
            p->Pump();
}
