#pragma once
#include <memory>
#include <string>
#include "Classes/CMVideoSampling.h"
#include "Platform/Video/VideoFile.h"

class Texture2D;

// Plays a video file into a texture that the engine reads once per frame:
// the player keeps a clock (the shell's time while it plays), and an asset
// reader decodes the video track in step with it. The asset's loading
// completes on the next turn of the run loop (PumpVideoPlayers), as it would
// on a platform queue; everything runs on the main thread.

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    // The item and the player are both ready.
    virtual void OnPlayerReady() = 0;
    // The item played to its end.
    virtual void OnPlayerDidFinishPlayingVideo() = 0;
};

// The seconds the players' clocks follow: the shell's time since start-up
// by default; null restores it.
using VideoPlayerClock = double (*)();
void SetVideoPlayerClock(VideoPlayerClock clock);

class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Not owned.
    void SetDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }

    // Makes the asset for a file URL ("file://...") or path, or another URL;
    // false when no asset can be made of it (an empty URL). Loading ends on
    // the next PumpVideoPlayers.
    bool LoadVideo(const std::string& url);
    bool PlayToTexture();
    // The native texture of the frame for the player's current time (a GL
    // texture name, from the video sampling: the texture cache's, else one
    // of its two plain textures); 0 before the first frame, after the
    // last, or without a reader. A frame is uploaded once.
    intptr_t CurFrameTexture();
    // The engine's texture that shows the frame sampled last (what a
    // material binds); null when there is none.
    Texture2D* GetFrameTexture() const { return m_Sampled ? m_Texture : nullptr; }
    const CMVideoSampling& GetVideoSampling() const { return m_VideoSampling; }
    bool IsPlaying() const;
    void Pause();
    void Resume();
    void Rewind() { SeekToTimestamp(0.0); }
    // Whole seconds: the fraction is dropped.
    void SeekTo(float seconds);
    void SeekToTimestamp(double seconds);
    bool SetAudioVolume(float volume);
    bool ReadyToPlay() const { return m_PlayerReady; }
    void VideoSize(float& width, float& height) const;
    float DurationSeconds() const { return m_DurationValid ? float(m_Duration) : 0.0f; }
    double CurrentTime() const;
    float AudioVolume() const { return m_Volume; }

    static bool CanPlayToTexture(const std::string& url);
    void UnloadPlayer();

    // The platform reported an audio-route change.
    static void AudioRouteChanged();
    static bool AudioRouteChangeRecorded();

    // The run loop's turn: a pending load completes, an item that reached
    // its end tells the delegate.
    void Pump();

private:
    void PrepareAsset();
    void PrepareReader();
    void CleanupVideoSampling();
    void CleanupAssetReader();
    void CleanupPlayer();
    void SetItemReady();
    void SetAssetReady();
    void Play();
    intptr_t SampleHeldFrame();
    void ShowNativeTexture(intptr_t native, int width, int height);

    VideoPlayerDelegate* m_Delegate = nullptr;
    std::string m_URL;
    std::string m_Path;
    bool m_LoadPending = false;
    bool m_HasItem = false;
    bool m_HasPlayer = false;
    // The asset reader and the frame read last.
    std::unique_ptr<VideoFileReader> m_Reader;
    bool m_Reading = false;
    VideoFrame m_Held;
    bool m_HasHeld = false;
    // Frames into native textures, and the engine's texture around the
    // native texture sampled last.
    CMVideoSampling m_VideoSampling;
    Texture2D* m_Texture = nullptr;
    intptr_t m_ShownNative = 0;
    bool m_Sampled = false;
    double m_Duration = 0.0;
    bool m_DurationValid = false;
    double m_CurTime = 0.0;
    double m_CurFrameTimestamp = 0.0;
    double m_LastFrameTimestamp = 0.0;
    float m_VideoWidth = 0.0f;
    float m_VideoHeight = 0.0f;
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
    // The player's clock: base + (clock - start) x rate.
    double m_Rate = 0.0;
    double m_ClockBase = 0.0;
    double m_ClockStart = 0.0;
    bool m_EndReported = false;
    float m_Volume = 1.0f;
};

// Every live player's Pump, once per turn of the run loop.
void PumpVideoPlayers();
