/*
 * Checks that encoded sounds come out right, from the bytes handed to CreateSound to the frames
 * the mixer puts out. Audio and tracker modules are encoded or built in memory, opened as a sound,
 * played on a fresh system that captures its output, and measured by level, length and last
 * sounding frame. The same data goes through several creation modes, because a sample and a stream
 * must give the same result. Damaged input is split in two: data that must be refused, and data
 * that must still play as far as it goes. Captures also drive playback, so a voice ends only once
 * enough frames have been captured.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>
#include "Platform/AudioKit/Tests/AudioKitTestModules.h"
#include "Platform/AudioKit/Tests/AudioKitTestSignals.h"

namespace
{
class AudioKitDecodeTest : public ::testing::Test
{
protected:
    void SetUp() override { system = CreateCaptureSystem(); }
    // Each test gets its own system, so clocks and voices do not carry over. The release is itself
    // a check: it must succeed in whatever state the test left the system.
    void TearDown() override { EXPECT_EQ(system->Release(), kAudioKitOK); }

    // Adds the memory flag and the byte count that CreateSound needs with it, so callers pass only
    // the creation mode. A suggestedType of 0 gives no hint, and the type is then found from the
    // bytes. The info lives only for the duration of the call.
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
    // Half a second of stereo at 44100 Hz. The amplitude of 0.5 gives an RMS of 0.5 / sqrt(2) =
    // 0.354, which the check on the captured frames expects.
    const std::vector<float> tone = SineWave(1000.0, 0.5, 22050, 44100, 2);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int type;
        int format;
        // Absolute error allowed in the RMS. Vorbis is lossy and gets 0.02; the two lossless cases
        // get 0.001, enough for rounding to 16 bits.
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
            // FLAC reports the PCM16 it decodes to, while Vorbis reports its own format. The
            // answer has to be the same in all three modes, even where the data was decoded on
            // creation.
            EXPECT_EQ(format, c.format) << c.name;
            EXPECT_EQ(channels, 2);
            uint32_t length = 0;
            EXPECT_EQ(sound->GetLength(&length, kAudioKitTimeUnitPCM), kAudioKitOK);
            // The length is exact for the lossy format too: padding left over from codec blocks
            // would show up here as extra frames.
            EXPECT_EQ(length, 22050u) << c.name << " mode " << mode;
            AudioKitChannel channel;
            ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
            const std::vector<float> out = Capture(system, 22050);
            // Measures channel 1, so a decoder that lost the second channel would fail. The window
            // skips the first 441 frames and spans 17640, which is 400 whole periods of 1 kHz, so
            // a cut period does not disturb the RMS.
            EXPECT_NEAR(ChannelRms(out, 1, 441, 441 * 40), 0.5 / std::sqrt(2.0), c.tolerance) << c.name << " mode " << mode;
            EXPECT_EQ(sound->Release(), kAudioKitOK);
        }
    }
}

// The first table holds data that must be refused with a given error and no sound. The loops after
// it hold data with a usable header but too few bytes behind it, which must open and play what is
// there.
TEST_F(AudioKitDecodeTest, BadDataGivesAnErrorNeverACrash)
{
    const std::vector<uint8_t> wav = EncodeWav16(SineWave(440.0, 0.5, 4410), 1, 44100);
    const std::vector<uint8_t> ogg = EncodeOggVorbis(SineWave(440.0, 0.5, 4410), 1, 44100);
    std::vector<uint8_t> noise(4096);
    // A fixed seed gives the same noise on every run, so a failure can be repeated. The unsigned
    // multiplication wraps modulo 2^32, and the top byte is taken because the low bits of such a
    // generator repeat after short periods.
    uint32_t seed = 7;
    for (uint8_t& b : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    // A header that claims four thousand channels.
    std::vector<uint8_t> manyChannels = wav;
    // The channel count is stored low byte first: 0xA0, 0x0F is 0x0FA0 = 4000.
    manyChannels[22] = 0xA0;
    manyChannels[23] = 0x0F;
    // A data chunk that claims far more bytes than follow.
    std::vector<uint8_t> longData = wav;
    // Little-endian 0x7FFFFFFF, the largest positive signed 32-bit value. Added to an offset in
    // signed 32-bit arithmetic, it would overflow, so this also tests how the bounds are computed.
    longData[40] = 0xFF;
    longData[41] = 0xFF;
    longData[42] = 0xFF;
    longData[43] = 0x7F;
    // Modules: a field that claims more than the file holds, or a song
    // longer than any sound may be.
    auto set16 = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
        // The vector comes in by value, so the source module stays intact and calls can be nested
        // to change several fields. The value is written low byte first, and its upper 16 bits are
        // dropped.
        bytes[at] = uint8_t(value);
        bytes[at + 1] = uint8_t(value >> 8);
        return bytes;
    };
    const std::vector<uint8_t> it = BuildTestModule(TestModuleFormat::kIT);
    const std::vector<uint8_t> mod = BuildTestModule(TestModuleFormat::kMOD);
    const std::vector<uint8_t> s3m = BuildTestModule(TestModuleFormat::kS3M);
    const std::vector<uint8_t> xm = BuildTestModule(TestModuleFormat::kXM);
    // Sets 256 orders, 31 ticks a row, 32 beats a minute and 256 rows in the first pattern. An XM
    // tick lasts 2.5 / 32 s, so with that pattern at every order the 256 × 256 × 31 ticks take
    // 158720 s. That is about 7 thousand million frames at 44100 Hz, more than 32 bits can count.
    std::vector<uint8_t> longSong = set16(set16(set16(set16(xm, 64, 256), 76, 31), 78, 32), 341, 256);
    std::vector<uint8_t> damagedTag = mod;
    // A MOD is recognised by the four-byte tag at offset 1080. With its first byte spoiled, the
    // suggested type alone must not make the file open.
    damagedTag[1080] = 'X';
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
        // Rows that leave this out pass no hint. Where a hint is given, it names the real type of
        // the damaged module and must not soften the result.
        int suggested = 0;
    };
    // The cuts stop inside a header: 1000 bytes of a MOD end before its tag at 1080, and 30 bytes
    // of a WAV end within the format chunk. The oversized module has one byte more than 64 MiB and
    // expects the memory error, which sets the size limit apart from the format checks its zero
    // bytes would also fail.
    const Case cases[] = {
        {"it header cut", std::vector<uint8_t>(it.begin(), it.begin() + 100), kAudioKitErrFormat, kAudioKitSoundTypeIT},
        {"mod header cut", std::vector<uint8_t>(mod.begin(), mod.begin() + 1000), kAudioKitErrFormat, kAudioKitSoundTypeMOD},
        {"s3m header cut", std::vector<uint8_t>(s3m.begin(), s3m.begin() + 100), kAudioKitErrFormat},
        {"xm header cut", std::vector<uint8_t>(xm.begin(), xm.begin() + 40), kAudioKitErrFormat, kAudioKitSoundTypeXM},
        {"mod tag damaged", damagedTag, kAudioKitErrFormat, kAudioKitSoundTypeMOD},
        {"it orders past the end", set16(it, 32, 0xFFFF), kAudioKitErrFormat},
        {"s3m samples past the end", set16(s3m, 34, 0xFFFF), kAudioKitErrFormat, kAudioKitSoundTypeS3M},
        {"xm patterns past the end", set16(xm, 70, 0xFFFF), kAudioKitErrFormat},
        {"xm channels", set16(xm, 68, 0xFFFF), kAudioKitErrFormat},
        {"xm song too long", longSong, kAudioKitErrFormat, kAudioKitSoundTypeXM},
        {"module too large", std::vector<uint8_t>((size_t(64) << 20) + 1, 0), kAudioKitErrMemory, kAudioKitSoundTypeXM},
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
            EXPECT_EQ(Create(c.bytes, mode, &sound, c.suggested), c.result) << c.name;
            // A failed creation must leave the caller with null, so nothing can be played or
            // released by mistake.
            EXPECT_EQ(sound, nullptr);
        }
    }
    // Data cut short or claimed too long plays what is there.
    for (const std::vector<uint8_t>& partial : {std::vector<uint8_t>(wav.begin(), wav.begin() + 44 + 2000), longData})
    {
        // The cut file keeps its 44 header bytes and 2000 bytes of samples, which is 1000 mono
        // 16-bit frames. The other file still has all of its 4410 frames and only overstates them.
        for (uint32_t mode : {uint32_t(kAudioKitModeCreateSample), uint32_t(kAudioKitModeCreateStream)})
        {
            AudioKitSound* sound = nullptr;
            ASSERT_EQ(Create(partial, mode, &sound), kAudioKitOK) << partial.size() << " mode " << mode;
            AudioKitChannel channel;
            ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
            const std::vector<float> out = Capture(system, 50000);
            // With 4410 real frames the last index is 4409, so sound at 4410 or later would come
            // from beyond the data. The lower bound of 100 rules out a sound that opens but stays
            // silent.
            EXPECT_LT(LastNonZeroFrame(out), 4410);
            EXPECT_GT(LastNonZeroFrame(out), 100);
            bool playing = true;
            // A voice that has run out gives up its handle, so the query returns an error instead
            // of OK with false. The 50000 captured frames are far more than the data can fill.
            EXPECT_EQ(channel.IsPlaying(&playing), kAudioKitErrInvalidHandle);
            EXPECT_EQ(sound->Release(), kAudioKitOK);
        }
    }
    // A module cut in its sample data, or whose sample claims more bytes
    // than follow, plays its whole song with what is there.
    std::vector<uint8_t> longSample = mod;
    // In a MOD these two bytes are the length of the first sample, counted in 16-bit words: 0xFFFF
    // words claim 131070 bytes.
    longSample[42] = 0xFF;
    longSample[43] = 0xFF;
    for (const std::vector<uint8_t>& partial : {std::vector<uint8_t>(xm.begin(), xm.end() - 16), std::vector<uint8_t>(it.begin(), it.end() - 16), longSample})
    {
        for (uint32_t mode : {uint32_t(kAudioKitModeCreateSample), uint32_t(kAudioKitModeCreateStream)})
        {
            AudioKitSound* sound = nullptr;
            ASSERT_EQ(Create(partial, mode, &sound), kAudioKitOK) << partial.size() << " mode " << mode;
            uint32_t length = 0;
            EXPECT_EQ(sound->GetLength(&length, kAudioKitTimeUnitMS), kAudioKitOK);
            // The length follows from the song's rows and tempo, not from its sample bytes, so the
            // missing bytes must not shorten it.
            EXPECT_NEAR(double(length), kTestModuleSeconds * 1000.0, 1.0);
            AudioKitChannel channel;
            ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
            const std::vector<float> out = Capture(system, 50000);
            // 0.02 is about -34 dB. It only asks that the song is heard, since the exact level
            // depends on which sample bytes survived.
            EXPECT_GT(ChannelRms(out, 0, 441, 4410), 0.02);
            EXPECT_LT(LastNonZeroFrame(out), 44100);
            EXPECT_EQ(sound->Release(), kAudioKitOK);
        }
    }
    // A memory sound needs its length.
    AudioKitSound* sound = nullptr;
    // With a bare pointer and no info there is nothing to say where the data ends, so the call is
    // refused before a read could run past it.
    EXPECT_EQ(system->CreateSound(wav.data(), kAudioKitModeOpenMemory, nullptr, &sound), kAudioKitErrInvalidParam);
    EXPECT_EQ(system->CreateSound(nullptr, kAudioKitModeOpenMemory, nullptr, &sound), kAudioKitErrInvalidParam);
}

TEST_F(AudioKitDecodeTest, TrackerModulesPlayOnceInEveryMode)
{
    // The conversion to an integer truncates, so adding 0.5 rounds to the nearest frame.
    const uint32_t songFrames = uint32_t(kTestModuleSeconds * 44100.0 + 0.5);
    for (TestModuleFormat format : kTestModuleFormats)
    {
        const std::vector<uint8_t> bytes = BuildTestModule(format);
        // With the type given, and found from the bytes alone.
        for (int suggested : {TestModuleSoundType(format), 0})
            for (uint32_t mode : {uint32_t(kAudioKitModeCreateSample), uint32_t(kAudioKitModeCreateCompressedSample), uint32_t(kAudioKitModeCreateStream)})
            {
                // Names the combination in every failure reported until the end of this loop body,
                // so the checks below need no message of their own.
                SCOPED_TRACE(std::string(TestModuleExtension(format)) + " suggested " + std::to_string(suggested) + " mode " + std::to_string(mode));
                AudioKitSound* sound = nullptr;
                ASSERT_EQ(Create(bytes, mode, &sound, suggested), kAudioKitOK);
                int type = 0, channels = 0;
                EXPECT_EQ(sound->GetFormat(&type, nullptr, &channels, nullptr), kAudioKitOK);
                EXPECT_EQ(type, TestModuleSoundType(format));
                EXPECT_EQ(channels, 2);
                float rate = 0.0f;
                sound->GetDefaults(&rate, nullptr);
                EXPECT_EQ(rate, 44100.0f);
                uint32_t length = 0;
                EXPECT_EQ(sound->GetLength(&length, kAudioKitTimeUnitPCM), kAudioKitOK);
                // Two frames of slack for rounding the song time to whole frames, and one
                // millisecond for the same length below.
                EXPECT_NEAR(double(length), double(songFrames), 2.0);
                EXPECT_EQ(sound->GetLength(&length, kAudioKitTimeUnitMS), kAudioKitOK);
                EXPECT_NEAR(double(length), kTestModuleSeconds * 1000.0, 1.0);

                // Sounding on both sides from the first row to the last, then
                // over: the song plays once.
                AudioKitChannel channel;
                ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
                // Captures a tenth of a second past the song, so that the end and the silence
                // after it lie inside the buffer.
                const std::vector<float> out = Capture(system, songFrames + 4410);
                // The window starts at 441 and so ends 3969 frames before the song does, clear of
                // any fade at the end. The subtraction is unsigned and needs a song longer than
                // 4410 frames.
                const size_t body = songFrames - 4410;
                EXPECT_GT(ChannelRms(out, 0, 441, body), 0.02);
                EXPECT_GT(ChannelRms(out, 1, 441, body), 0.02);
                EXPECT_NEAR(double(LastNonZeroFrame(out)), double(songFrames), 441.0);
                bool playing = true;
                EXPECT_EQ(channel.IsPlaying(&playing), kAudioKitErrInvalidHandle);

                // Looped, the song starts again where it ended.
                EXPECT_EQ(sound->SetMode(kAudioKitModeLoopNormal), kAudioKitOK);
                // Plays the same sound a second time, now looping, after its first voice has
                // ended. The channel is overwritten with the new voice's handle.
                ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
                const std::vector<float> looped = Capture(system, 2 * songFrames);
                // The window lies wholly in the second pass, from songFrames + 441 on, so it is
                // silent unless the song really restarted.
                EXPECT_GT(ChannelRms(looped, 0, songFrames + 441, body), 0.02);
                EXPECT_EQ(channel.IsPlaying(&playing), kAudioKitOK);
                EXPECT_TRUE(playing);
                // A looping voice does not end by itself, so it is stopped before its sound is
                // released.
                EXPECT_EQ(channel.Stop(), kAudioKitOK);
                EXPECT_EQ(sound->Release(), kAudioKitOK);
            }
    }
    // A type is only a hint: a sound file named a module still opens as what
    // it is.
    const std::vector<uint8_t> wav = EncodeWav16(SineWave(440.0, 0.5, 441), 1, 44100);
    AudioKitSound* sound = nullptr;
    ASSERT_EQ(Create(wav, kAudioKitModeCreateSample, &sound, kAudioKitSoundTypeXM), kAudioKitOK);
    int type = 0;
    sound->GetFormat(&type, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, kAudioKitSoundTypeWAV);
    EXPECT_EQ(sound->Release(), kAudioKitOK);
}

TEST_F(AudioKitDecodeTest, FilesAndTheirParts)
{
    const char* folder = std::getenv("TEVLO_TEST_TMP");
    // The null check comes first because building a std::string from a null pointer is undefined.
    const std::string base = std::string(folder != nullptr ? folder : "/tmp");
    std::string mkdir = "mkdir -p '" + base + "'";
    // With -p the command also succeeds when the folder already exists, so repeated runs pass.
    ASSERT_EQ(std::system(mkdir.c_str()), 0);
    const std::string path = base + "/audio_kit_parts.bin";
    // The two parts differ in sign, level, rate and length, so reading the wrong part, or past the
    // end of the right one, fails at least one check.
    const std::vector<uint8_t> a = EncodeWav16(std::vector<float>(1000, 0.25f), 1, 44100);
    const std::vector<uint8_t> b = EncodeWav16(std::vector<float>(3000, -0.5f), 1, 22050);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(a.data(), 1, a.size(), file);
    std::fwrite(b.data(), 1, b.size(), file);
    const std::vector<uint8_t> module = BuildTestModule(TestModuleFormat::kXM);
    std::fwrite(module.data(), 1, module.size(), file);
    // Closing flushes the buffered bytes; the sounds below open the file by its path and must find
    // all of it.
    std::fclose(file);

    for (uint32_t mode : {uint32_t(kAudioKitModeCreateSample), uint32_t(kAudioKitModeCreateStream)})
    {
        // Without the memory flag the first argument is a path, and fileOffset and length pick the
        // part to open. Everything outside that range must stay unread.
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
        // The part holds a constant -0.5, so interpolating up to the output rate does not change
        // it. A read from the start of the file would give 0.25.
        EXPECT_NEAR(out[0], -0.5f, 1e-3f);
        // 3000 frames at half the output rate take 6000 output frames.
        EXPECT_NEAR(double(LastNonZeroFrame(out)), 5999.0, 2.0);
        EXPECT_EQ(sound->Release(), kAudioKitOK);
    }
    // A module in a part of the file, read from there at every play.
    for (uint32_t mode : {uint32_t(kAudioKitModeCreateSample), uint32_t(kAudioKitModeCreateStream)})
    {
        AudioKitCreateSoundInfo info;
        info.fileOffset = uint32_t(a.size() + b.size());
        info.length = uint32_t(module.size());
        AudioKitSound* sound = nullptr;
        ASSERT_EQ(system->CreateSound(path.c_str(), mode, &info, &sound), kAudioKitOK);
        int type = 0;
        sound->GetFormat(&type, nullptr, nullptr, nullptr);
        EXPECT_EQ(type, kAudioKitSoundTypeXM);
        uint32_t length = 0;
        EXPECT_EQ(sound->GetLength(&length, kAudioKitTimeUnitMS), kAudioKitOK);
        EXPECT_NEAR(double(length), kTestModuleSeconds * 1000.0, 1.0);
        for (int play = 0; play < 2; ++play)
        {
            AudioKitChannel channel;
            ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
            EXPECT_GT(ChannelRms(Capture(system, 8820), 0, 441, 8000), 0.02) << "play " << play;
            // The capture covers only 0.2 s, so the voice is stopped here to keep it from sounding
            // over the second play.
            channel.Stop();
        }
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
    // The offset equals the file size, so not one of the 10 bytes exists. The file itself is
    // there, hence a different error from the missing file below.
    beyond.fileOffset = uint32_t(a.size() + b.size() + module.size());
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
        // Each pair of bytes is the little-endian sample 0x4000 = 16384, and 16384 / 32768 = 0.5
        // is the level expected in the output.
        raw[i] = 0x00;
        raw[i + 1] = 0x40;
    }
    // Raw data has no header, so format, channel count and rate must come from here. 2000 bytes at
    // 2 bytes a frame make the 1000 frames checked below.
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
    // Without a channel count there is no frame size to divide the length by, so the otherwise
    // valid info is refused.
    info.numChannels = 0;
    EXPECT_EQ(system->CreateSound(raw.data(), kAudioKitModeOpenRaw | kAudioKitModeCreateSample, &info, &sound), kAudioKitErrInvalidParam);
}
} // namespace
