#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>
#include "Platform/AudioKit/Tests/AudioKitTestSignals.h"

namespace
{
class AudioKitDecodeTest : public ::testing::Test
{
protected:
    void SetUp() override { system = CreateCaptureSystem(); }
    void TearDown() override { EXPECT_EQ(system->Release(), kAudioKitOK); }

    int Create(const std::vector<uint8_t>& data, uint32_t mode, AudioKitSound** sound, int suggestedType = 0)
    {
        AudioKitCreateSoundInfo info;
        info.length = uint32_t(data.size());
        info.suggestedType = suggestedType;
        return system->CreateSound(data.data(), mode | kAudioKitModeOpenMemory, &info, sound);
    }

    AudioKitSystem* system = nullptr;
};

TEST_F(AudioKitDecodeTest, FormatsDecodeToTheSameTone)
{
    const std::vector<float> tone = SineWave(1000.0, 0.5, 22050, 44100, 2);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int type;
        int format;
        double tolerance;
    };
    const Case cases[] = {
        {"wav", EncodeWav16(tone, 2, 44100), kAudioKitSoundTypeWAV, kAudioKitSoundFormatPCM16, 0.001},
        {"ogg", EncodeOggVorbis(tone, 2, 44100), kAudioKitSoundTypeOGGVorbis, kAudioKitSoundFormatVorbis, 0.02},
        {"flac", EncodeFlac(tone, 2, 44100), kAudioKitSoundTypeFLAC, kAudioKitSoundFormatPCM16, 0.001},
    };
    for (const Case& c : cases)
    {
        for (uint32_t mode : {uint32_t(kAudioKitModeCreateSample), uint32_t(kAudioKitModeCreateCompressedSample), uint32_t(kAudioKitModeCreateStream)})
        {
            AudioKitSound* sound = nullptr;
            ASSERT_EQ(Create(c.bytes, mode, &sound), kAudioKitOK) << c.name;
            int type = 0, format = 0, channels = 0, bits = 0;
            EXPECT_EQ(sound->GetFormat(&type, &format, &channels, &bits), kAudioKitOK);
            EXPECT_EQ(type, c.type) << c.name;
            EXPECT_EQ(format, c.format) << c.name;
            EXPECT_EQ(channels, 2);
            uint32_t length = 0;
            EXPECT_EQ(sound->GetLength(&length, kAudioKitTimeUnitPCM), kAudioKitOK);
            EXPECT_EQ(length, 22050u) << c.name << " mode " << mode;
            AudioKitChannel channel;
            ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
            const std::vector<float> out = Capture(system, 22050);
            EXPECT_NEAR(ChannelRms(out, 1, 441, 441 * 40), 0.5 / std::sqrt(2.0), c.tolerance) << c.name << " mode " << mode;
            EXPECT_EQ(sound->Release(), kAudioKitOK);
        }
    }
}

TEST_F(AudioKitDecodeTest, BadDataGivesAnErrorNeverACrash)
{
    const std::vector<uint8_t> wav = EncodeWav16(SineWave(440.0, 0.5, 4410), 1, 44100);
    const std::vector<uint8_t> ogg = EncodeOggVorbis(SineWave(440.0, 0.5, 4410), 1, 44100);
    std::vector<uint8_t> noise(4096);
    uint32_t seed = 7;
    for (uint8_t& b : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    // A header that claims four thousand channels.
    std::vector<uint8_t> manyChannels = wav;
    manyChannels[22] = 0xA0;
    manyChannels[23] = 0x0F;
    // A data chunk that claims far more bytes than follow.
    std::vector<uint8_t> longData = wav;
    longData[40] = 0xFF;
    longData[41] = 0xFF;
    longData[42] = 0xFF;
    longData[43] = 0x7F;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    };
    const Case cases[] = {
        {"noise", noise, kAudioKitErrFormat},
        {"riff only", std::vector<uint8_t>(wav.begin(), wav.begin() + 12), kAudioKitErrFormat},
        {"header cut", std::vector<uint8_t>(wav.begin(), wav.begin() + 30), kAudioKitErrFormat},
        {"ogg cut", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 40), kAudioKitErrFormat},
        {"channels", manyChannels, kAudioKitErrFormat},
        // The decoder looks for the end of an Ogg stream when it opens it.
        {"ogg without its end", std::vector<uint8_t>(ogg.begin(), ogg.begin() + long(ogg.size() * 2 / 3)), kAudioKitErrFormat},
    };
    for (const Case& c : cases)
    {
        for (uint32_t mode : {uint32_t(kAudioKitModeCreateSample), uint32_t(kAudioKitModeCreateStream)})
        {
            AudioKitSound* sound = nullptr;
            EXPECT_EQ(Create(c.bytes, mode, &sound), c.result) << c.name;
            EXPECT_EQ(sound, nullptr);
        }
    }
    // Data cut short or claimed too long plays what is there.
    for (const std::vector<uint8_t>& partial : {std::vector<uint8_t>(wav.begin(), wav.begin() + 44 + 2000), longData})
    {
        for (uint32_t mode : {uint32_t(kAudioKitModeCreateSample), uint32_t(kAudioKitModeCreateStream)})
        {
            AudioKitSound* sound = nullptr;
            ASSERT_EQ(Create(partial, mode, &sound), kAudioKitOK) << partial.size() << " mode " << mode;
            AudioKitChannel channel;
            ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
            const std::vector<float> out = Capture(system, 50000);
            EXPECT_LT(LastNonZeroFrame(out), 4410);
            EXPECT_GT(LastNonZeroFrame(out), 100);
            bool playing = true;
            EXPECT_EQ(channel.IsPlaying(&playing), kAudioKitErrInvalidHandle);
            EXPECT_EQ(sound->Release(), kAudioKitOK);
        }
    }
    // A memory sound needs its length.
    AudioKitSound* sound = nullptr;
    EXPECT_EQ(system->CreateSound(wav.data(), kAudioKitModeOpenMemory, nullptr, &sound), kAudioKitErrInvalidParam);
    EXPECT_EQ(system->CreateSound(nullptr, kAudioKitModeOpenMemory, nullptr, &sound), kAudioKitErrInvalidParam);
}

TEST_F(AudioKitDecodeTest, TrackerModulesAreUnsupported)
{
    const std::vector<uint8_t> wav = EncodeWav16(SineWave(440.0, 0.5, 441), 1, 44100);
    for (int type : {kAudioKitSoundTypeIT, kAudioKitSoundTypeMOD, kAudioKitSoundTypeS3M, kAudioKitSoundTypeXM})
    {
        AudioKitSound* sound = nullptr;
        EXPECT_EQ(Create(wav, kAudioKitModeCreateSample, &sound, type), kAudioKitErrFormat) << type;
    }
    AudioKitSound* sound = nullptr;
    EXPECT_EQ(Create(wav, kAudioKitModeCreateSample, &sound, kAudioKitSoundTypeMPEG), kAudioKitOK);
}

TEST_F(AudioKitDecodeTest, FilesAndTheirParts)
{
    const char* folder = std::getenv("TEVLO_TEST_TMP");
    const std::string base = std::string(folder != nullptr ? folder : "/tmp");
    std::string mkdir = "mkdir -p '" + base + "'";
    ASSERT_EQ(std::system(mkdir.c_str()), 0);
    const std::string path = base + "/audio_kit_parts.bin";
    const std::vector<uint8_t> a = EncodeWav16(std::vector<float>(1000, 0.25f), 1, 44100);
    const std::vector<uint8_t> b = EncodeWav16(std::vector<float>(3000, -0.5f), 1, 22050);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(a.data(), 1, a.size(), file);
    std::fwrite(b.data(), 1, b.size(), file);
    std::fclose(file);

    for (uint32_t mode : {uint32_t(kAudioKitModeCreateSample), uint32_t(kAudioKitModeCreateStream)})
    {
        AudioKitCreateSoundInfo info;
        info.fileOffset = uint32_t(a.size());
        info.length = uint32_t(b.size());
        AudioKitSound* sound = nullptr;
        ASSERT_EQ(system->CreateSound(path.c_str(), mode, &info, &sound), kAudioKitOK);
        float frequency = 0.0f;
        EXPECT_EQ(sound->GetDefaults(&frequency, nullptr), kAudioKitOK);
        EXPECT_EQ(frequency, 22050.0f);
        uint32_t length = 0;
        EXPECT_EQ(sound->GetLength(&length, kAudioKitTimeUnitPCM), kAudioKitOK);
        EXPECT_EQ(length, 3000u);
        AudioKitChannel channel;
        ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
        const std::vector<float> out = Capture(system, 8000);
        EXPECT_NEAR(out[0], -0.5f, 1e-3f);
        // 3000 frames at half the output rate take 6000 output frames.
        EXPECT_NEAR(double(LastNonZeroFrame(out)), 5999.0, 2.0);
        EXPECT_EQ(sound->Release(), kAudioKitOK);
    }
    // UTF-16 names.
    std::u16string wide(path.begin(), path.end());
    AudioKitCreateSoundInfo whole;
    whole.length = uint32_t(a.size());
    AudioKitSound* sound = nullptr;
    EXPECT_EQ(system->CreateSound(wide.c_str(), kAudioKitModeCreateSample | kAudioKitModeUnicode, &whole, &sound), kAudioKitOK);
    // A part beyond the end of the file, a missing file.
    AudioKitCreateSoundInfo beyond;
    beyond.fileOffset = uint32_t(a.size() + b.size());
    beyond.length = 10;
    EXPECT_EQ(system->CreateSound(path.c_str(), kAudioKitModeCreateSample, &beyond, &sound), kAudioKitErrFileBad);
    EXPECT_EQ(system->CreateSound((base + "/missing.wav").c_str(), kAudioKitModeCreateSample, nullptr, &sound), kAudioKitErrFileNotFound);
    std::remove(path.c_str());
}

TEST_F(AudioKitDecodeTest, RawPcmNeedsItsFormat)
{
    std::vector<uint8_t> raw(2000);
    for (size_t i = 0; i < raw.size(); i += 2)
    {
        raw[i] = 0x00;
        raw[i + 1] = 0x40;
    }
    AudioKitCreateSoundInfo info;
    info.length = uint32_t(raw.size());
    info.format = kAudioKitSoundFormatPCM16;
    info.numChannels = 1;
    info.defaultFrequency = 44100;
    AudioKitSound* sound = nullptr;
    ASSERT_EQ(system->CreateSound(raw.data(), kAudioKitModeOpenRaw | kAudioKitModeCreateSample, &info, &sound), kAudioKitOK);
    uint32_t length = 0;
    EXPECT_EQ(sound->GetLength(&length, kAudioKitTimeUnitPCM), kAudioKitOK);
    EXPECT_EQ(length, 1000u);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
    const std::vector<float> out = Capture(system, 10);
    EXPECT_NEAR(out[0], 0.5f, 1e-4f);
    info.numChannels = 0;
    EXPECT_EQ(system->CreateSound(raw.data(), kAudioKitModeOpenRaw | kAudioKitModeCreateSample, &info, &sound), kAudioKitErrInvalidParam);
}
} // namespace
