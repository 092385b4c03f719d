#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A video file's first video track, read frame by frame as RGBA pixels in
// presentation order. Every file is outside input: a missing, empty,
// truncated or corrupt file, or one without a video track, gives a clear
// error and never a crash; a frame's size is bounded before anything is
// allocated for it. Not thread-safe: one reader per thread.

// Whether this build reads and writes video files at all.
bool IsVideoDecoderAvailable();

struct VideoFrame
{
    int width = 0;
    int height = 0;
    // Presentation time in seconds.
    double time = 0.0;
    // width x height RGBA pixels, bottom row first (as textures hold them).
    std::vector<uint8_t> pixels;
};

class VideoFileReader
{
public:
    // Frames larger than this in either direction are refused.
    static constexpr int kMaxFrameSide = 8192;

    VideoFileReader();
    ~VideoFileReader();
    VideoFileReader(const VideoFileReader&) = delete;
    VideoFileReader& operator=(const VideoFileReader&) = delete;

    // False with `error` set when the file cannot be read as a video.
    bool Open(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // 0 when the file does not tell.
    double GetDurationSeconds() const { return m_Duration; }
    double GetFrameRate() const { return m_FrameRate; }
    bool HasAudioTrack() const { return m_HasAudio; }

    enum ReadResult
    {
        kFrameRead,
        kEndOfVideo,
        kReadError
    };
    // The next frame; at the end kEndOfVideo, on damaged data kReadError
    // with `error` set (the reader then answers kEndOfVideo).
    ReadResult ReadNextFrame(VideoFrame& out, std::string& error);
    // Back to the first frame at or before `seconds` (0 rewinds).
    bool SeekTo(double seconds, std::string& error);

private:
    struct State;
    std::unique_ptr<State> m_State;
    int m_Width = 0;
    int m_Height = 0;
    double m_Duration = 0.0;
    double m_FrameRate = 0.0;
    bool m_HasAudio = false;
};

// A media file's first audio track, decoded whole: interleaved float
// samples in -1..1. A file without an audio track gives no samples and no
// error.
struct MediaAudio
{
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;
};
// Tracks of more samples than this (ten minutes of stereo at 48 kHz), or of
// more channels or a higher rate, are refused before their samples are kept.
constexpr size_t kMaxMediaAudioSamples = size_t(600) * 48000 * 2;
constexpr int kMaxMediaAudioChannels = 8;
constexpr int kMaxMediaAudioRate = 192000;
// False with `error` set when the file or its audio track cannot be read.
bool ReadMediaAudio(const std::string& path, MediaAudio& out, std::string& error);

// Writes a clip of `frameCount` frames of width x height at `frameRate`
// frames a second; the container comes from the file's extension (".mp4",
// ".mkv", ".avi"), the video is MPEG-4 Part 2 at a high quality. `drawFrame`
// fills frame i's RGBA pixels (bottom row first). False with `error` set.
struct VideoClipSettings
{
    int width = 64;
    int height = 64;
    int frameRate = 10;
    int frameCount = 10;
    // Above 0: a sound track as long as the clip, a sine of this frequency
    // at `toneLevel` (0..1), one channel of 16-bit PCM at `audioRate`.
    int toneHz = 0;
    float toneLevel = 0.5f;
    int audioRate = 44100;
};
bool WriteVideoClip(const std::string& path, const VideoClipSettings& settings, const std::function<void(int frame, uint8_t* rgba)>& drawFrame,
                    std::string& error);
