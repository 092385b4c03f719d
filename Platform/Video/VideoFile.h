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
};
bool WriteVideoClip(const std::string& path, const VideoClipSettings& settings, const std::function<void(int frame, uint8_t* rgba)>& drawFrame,
                    std::string& error);
