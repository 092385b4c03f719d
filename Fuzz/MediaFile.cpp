// Media files of arbitrary bytes, or a clip with a tone with bytes written
// over it: opening, reading every frame and decoding the sound never fail
// hard; frames keep the size the file declared, within the bounds, and the
// samples are whole frames of the track's channels in -1..1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "Platform/Video/VideoFile.h"

namespace
{
std::string g_Path;
std::vector<uint8_t> g_Seed;

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}
// The first byte chooses the raw input (even) or the seed clip with the
// input's (position low, position high, value) triples written over it.
std::vector<uint8_t> Shape(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    if ((data[0] & 1) == 0 || g_Seed.empty())
        return std::vector<uint8_t>(data + 1, data + size);
    std::vector<uint8_t> bytes = g_Seed;
    for (size_t i = 1; i + 2 < size; i += 3)
        bytes[(size_t(data[i]) | size_t(data[i + 1]) << 8) % bytes.size()] = data[i + 2];
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    g_Path = std::string(tmp != nullptr ? tmp : "/tmp") + "/fuzz-media-" + std::to_string(getpid()) + ".mkv";
    VideoClipSettings clip;
    clip.width = 16;
    clip.height = 16;
    clip.frameCount = 3;
    clip.toneHz = 440;
    clip.audioRate = 8000;
    std::string error;
    if (WriteVideoClip(g_Path, clip, [](int i, uint8_t* rgba) { rgba[0] = uint8_t(i * 80); }, error))
        g_Seed = ReadFile(g_Path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = Shape(data, size);
    FILE* f = std::fopen(g_Path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::string error;
    VideoFileReader reader;
    if (reader.Open(g_Path, error))
    {
        if (reader.GetWidth() <= 0 || reader.GetWidth() > VideoFileReader::kMaxFrameSide || reader.GetHeight() <= 0 ||
            reader.GetHeight() > VideoFileReader::kMaxFrameSide)
            std::abort();
        VideoFrame frame;
        for (int i = 0; i < 64 && reader.ReadNextFrame(frame, error) == VideoFileReader::kFrameRead; ++i)
            if (frame.width != reader.GetWidth() || frame.height != reader.GetHeight() ||
                frame.pixels.size() != size_t(frame.width) * size_t(frame.height) * 4)
                std::abort();
    }
    else if (error.empty())
        std::abort();
    MediaAudio audio;
    error.clear();
    if (!ReadMediaAudio(g_Path, audio, error))
    {
        if (error.empty() || !audio.samples.empty())
            std::abort();
        return 0;
    }
    if (!audio.samples.empty() && (audio.channels < 1 || audio.samples.size() % size_t(audio.channels) != 0))
        std::abort();
    for (float s : audio.samples)
        if (!(s >= -1.0f && s <= 1.0f))
            std::abort();
    return 0;
}
