// Clips written with the media libraries read back frame by frame, their
// tone sample by sample, and damaged or foreign files refused with a
// message, never a crash or hang.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "Platform/Video/VideoFile.h"

namespace
{
std::string TempPath(const std::string& name)
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    const std::string folder = root != nullptr ? root : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    return folder + "/video-" + std::to_string(::getpid()) + "-" + name;
}

// Frame i: a flat colour that steps with i, and a white square whose
// column moves with i.
void DrawTestFrame(int i, int width, int height, uint8_t* rgba)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = rgba + (size_t(y) * size_t(width) + size_t(x)) * 4;
            const bool square = x >= 4 * i && x < 4 * i + 8 && y >= 8 && y < 16;
            p[0] = square ? 255 : uint8_t(20 * i);
            p[1] = square ? 255 : 128;
            p[2] = square ? 255 : uint8_t(200 - 10 * i);
            p[3] = 255;
        }
}

std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

class VideoFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!IsVideoDecoderAvailable())
            GTEST_SKIP() << "this build has no video decoder";
        m_Clip = TempPath("clip.mp4");
        VideoClipSettings settings;
        settings.width = 48;
        settings.height = 32;
        settings.frameRate = 10;
        settings.frameCount = 8;
        std::string error;
        ASSERT_TRUE(WriteVideoClip(m_Clip, settings, [&](int i, uint8_t* rgba) { DrawTestFrame(i, settings.width, settings.height, rgba); }, error))
            << error;
    }
    void TearDown() override
    {
        for (const std::string& f : m_Files)
            std::remove(f.c_str());
        std::remove(m_Clip.c_str());
    }
    std::string Made(const std::string& name, const std::vector<char>& bytes)
    {
        const std::string path = TempPath(name);
        WriteBytes(path, bytes);
        m_Files.push_back(path);
        return path;
    }
    std::string m_Clip;
    std::vector<std::string> m_Files;
};

// The clip's size, rate and length come back, its frames in order at a
// tenth of a second apart, each close to what was drawn (the codec loses a
// little) with the square where frame i put it.
TEST_F(VideoFiles, AWrittenClipReadsBackFrameByFrame)
{
    VideoFileReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(m_Clip, error)) << error;
    EXPECT_EQ(reader.GetWidth(), 48);
    EXPECT_EQ(reader.GetHeight(), 32);
    EXPECT_NEAR(reader.GetFrameRate(), 10.0, 0.01);
    EXPECT_NEAR(reader.GetDurationSeconds(), 0.8, 0.11);
    EXPECT_FALSE(reader.HasAudioTrack());
    std::vector<uint8_t> drawn(48 * 32 * 4);
    int count = 0;
    VideoFrame frame;
    while (reader.ReadNextFrame(frame, error) == VideoFileReader::kFrameRead)
    {
        ASSERT_LT(count, 8);
        EXPECT_NEAR(frame.time, 0.1 * count, 0.001) << count;
        ASSERT_EQ(frame.pixels.size(), drawn.size());
        DrawTestFrame(count, 48, 32, drawn.data());
        int worst = 0;
        // Away from the square's edges (where the codec blurs).
        for (int y = 2; y < 30; ++y)
            for (int x = 0; x < 48; ++x)
            {
                const bool nearEdge = (x >= 4 * count - 2 && x < 4 * count + 2) || (x >= 4 * count + 6 && x < 4 * count + 10) || (y >= 6 && y < 10) ||
                                      (y >= 14 && y < 18);
                if (nearEdge)
                    continue;
                for (int c = 0; c < 3; ++c)
                {
                    const size_t i = (size_t(y) * 48 + size_t(x)) * 4 + size_t(c);
                    worst = std::max(worst, std::abs(int(frame.pixels[i]) - int(drawn[i])));
                }
            }
        EXPECT_LE(worst, 12) << "frame " << count;
        ++count;
    }
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(count, 8);
    // Rewound, the first frame comes again.
    ASSERT_TRUE(reader.SeekTo(0.0, error)) << error;
    ASSERT_EQ(reader.ReadNextFrame(frame, error), VideoFileReader::kFrameRead);
    EXPECT_NEAR(frame.time, 0.0, 0.001);
}

// Files that are not whole clips: each is refused when opened or ends its
// frames early with an error, never more frames than the clip has.
TEST_F(VideoFiles, DamagedAndForeignFilesGiveClearErrors)
{
    const std::vector<char> clip = ReadBytes(m_Clip);
    ASSERT_GT(clip.size(), 400u);
    std::vector<char> corrupt = clip;
    for (size_t i = clip.size() / 3; i < clip.size() * 2 / 3; i += 7)
        corrupt[i] = char(0xA5 ^ corrupt[i]);
    std::vector<char> junk(4096);
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 2654435761u) >> 13);
    const std::string text = "this is not a video\n";
    // A whole clip in a container movies are not made in, and a name that
    // asks the media libraries for another protocol than a plain file.
    const std::string foreign = TempPath("clip.avi");
    m_Files.push_back(foreign);
    {
        VideoClipSettings settings;
        settings.width = 16;
        settings.height = 16;
        settings.frameCount = 2;
        std::string error;
        ASSERT_TRUE(WriteVideoClip(foreign, settings, [](int, uint8_t*) {}, error)) << error;
    }
    struct Case
    {
        const char* name;
        std::string path;
        bool mustFailToOpen;
    };
    const Case cases[] = {
        {"missing", TempPath("missing.mp4"), true},
        {"empty", Made("empty.mp4", {}), true},
        {"header only", Made("header.mp4", std::vector<char>(clip.begin(), clip.begin() + 64)), true},
        {"cut in half", Made("half.mp4", std::vector<char>(clip.begin(), clip.begin() + std::ptrdiff_t(clip.size() / 2))), false},
        {"corrupt middle", Made("corrupt.mp4", corrupt), false},
        {"text", Made("text.mp4", std::vector<char>(text.begin(), text.end())), true},
        {"noise", Made("noise.mp4", junk), true},
        {"foreign container", foreign, true},
        {"another protocol", "concat:" + m_Clip + "|" + m_Clip, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VideoFileReader reader;
        std::string error;
        const bool opened = reader.Open(c.path, error);
        if (c.mustFailToOpen)
        {
            EXPECT_FALSE(opened);
            EXPECT_FALSE(error.empty());
            VideoFrame frame;
            EXPECT_EQ(reader.ReadNextFrame(frame, error), VideoFileReader::kEndOfVideo);
            continue;
        }
        if (!opened)
        {
            EXPECT_FALSE(error.empty());
            continue;
        }
        int frames = 0;
        VideoFrame frame;
        VideoFileReader::ReadResult r;
        while ((r = reader.ReadNextFrame(frame, error)) == VideoFileReader::kFrameRead)
        {
            ASSERT_LE(++frames, 8);
            EXPECT_EQ(frame.pixels.size(), size_t(frame.width) * size_t(frame.height) * 4);
        }
        if (r == VideoFileReader::kReadError)
        {
            EXPECT_FALSE(error.empty());
        }
        // Once ended, it stays ended.
        EXPECT_EQ(reader.ReadNextFrame(frame, error), VideoFileReader::kEndOfVideo);
    }
    // The sound reader takes the same files: a refusal says why, and a file
    // without a sound track gives no samples.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MediaAudio audio;
        std::string error;
        const bool read = ReadMediaAudio(c.path, audio, error);
        if (c.mustFailToOpen)
        {
            EXPECT_FALSE(read);
        }
        if (!read)
        {
            EXPECT_FALSE(error.empty());
        }
        EXPECT_TRUE(audio.samples.empty());
    }
}

double Amplitude(const std::vector<float>& mono, int rate, double hz)
{
    double re = 0, im = 0;
    for (size_t i = 0; i < mono.size(); ++i)
    {
        const double phase = 2.0 * M_PI * hz * double(i) / double(rate);
        re += mono[i] * std::cos(phase);
        im += mono[i] * std::sin(phase);
    }
    return mono.empty() ? 0.0 : 2.0 * std::sqrt(re * re + im * im) / double(mono.size());
}

// A clip with a tone: the sound track is as long as the pictures, one
// channel at the rate asked for, the tone's frequency and level; the
// pictures read as before. A container that takes no PCM sound is refused.
TEST_F(VideoFiles, AClipsToneReadsBackWhole)
{
    const std::string path = TempPath("tone.mkv");
    m_Files.push_back(path);
    VideoClipSettings settings;
    settings.width = 16;
    settings.height = 16;
    settings.frameRate = 10;
    settings.frameCount = 5;
    settings.toneHz = 440;
    settings.toneLevel = 0.5f;
    settings.audioRate = 22050;
    std::string error;
    ASSERT_TRUE(WriteVideoClip(path, settings, [](int, uint8_t*) {}, error)) << error;
    VideoFileReader reader;
    ASSERT_TRUE(reader.Open(path, error)) << error;
    EXPECT_TRUE(reader.HasAudioTrack());
    int frames = 0;
    VideoFrame frame;
    while (reader.ReadNextFrame(frame, error) == VideoFileReader::kFrameRead)
        ++frames;
    EXPECT_EQ(frames, 5);
    MediaAudio audio;
    ASSERT_TRUE(ReadMediaAudio(path, audio, error)) << error;
    EXPECT_EQ(audio.sampleRate, 22050);
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.samples.size(), 22050u / 2);
    EXPECT_NEAR(Amplitude(audio.samples, 22050, 440.0), 0.5, 0.01);
    EXPECT_LT(Amplitude(audio.samples, 22050, 1000.0), 0.01);

    settings.toneHz = 12000;
    EXPECT_FALSE(WriteVideoClip(TempPath("high.mkv"), settings, [](int, uint8_t*) {}, error)) << "above half the rate";
    settings.toneHz = 440;
    EXPECT_FALSE(WriteVideoClip(TempPath("tone.mp4"), settings, [](int, uint8_t*) {}, error));
    EXPECT_NE(error.find("PCM"), std::string::npos) << error;
    std::remove(TempPath("tone.mp4").c_str());
}
} // namespace
