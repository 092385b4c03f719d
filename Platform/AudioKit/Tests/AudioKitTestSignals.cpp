/*
 * Makes test clips in memory and measures what the mixer renders from them. Generated float
 * samples go through an encoder into the bytes of a sound file, CreateMemorySound opens those
 * bytes on a system, and Capture pulls rendered frames for the measuring functions. The library
 * encoders write through callbacks onto a MemoryFile, so no disk file is involved. Failed kit
 * calls are reported with EXPECT, which records the failure and lets the helper carry on. The
 * measuring functions expect interleaved stereo, two floats a frame.
 */
#include "Platform/AudioKit/Tests/AudioKitTestSignals.h"
#include <cmath>
#include <cstring>
#include <sndfile.h>
#include <gtest/gtest.h>

namespace
{
constexpr double kPi = 3.14159265358979323846;

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

// Low half first, so the bytes come out little-endian: 0x11223344 is written as 44 33 22 11.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, uint16_t(v & 0xFFFF));
    Put16(out, uint16_t(v >> 16));
}

// The file behind the library's virtual I/O: one position serves both reading and writing, as the
// callbacks share it.
struct MemoryFile
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t Length(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }
// A whence other than SEEK_SET or SEEK_CUR counts from the end: offset -4 in 100 bytes gives 96. A
// negative target fails and leaves the position alone.
sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    sf_count_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f.position + offset : sf_count_t(f.bytes.size()) + offset;
    if (target < 0)
        return -1;
    f.position = target;
    return target;
}
sf_count_t Read(void* out, sf_count_t count, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    const sf_count_t left = sf_count_t(f.bytes.size()) - f.position;
    const sf_count_t n = left < count ? (left > 0 ? left : 0) : count;
    std::memcpy(out, f.bytes.data() + f.position, size_t(n));
    f.position += n;
    return n;
}
// Overwrites in place and grows the file only past its end: 4 bytes at position 40 of 100 leave
// the size at 100. An encoder can therefore go back and patch its header.
sf_count_t Write(const void* data, sf_count_t count, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    if (size_t(f.position + count) > f.bytes.size())
        f.bytes.resize(size_t(f.position + count));
    std::memcpy(f.bytes.data() + f.position, data, size_t(count));
    f.position += count;
    return count;
}
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->position; }
} // namespace

// The phase starts at zero, so frame 0 is silent, and each channel gets the same value.
std::vector<float> SineWave(double frequency, double amplitude, int frames, int rate, int channels)
{
    std::vector<float> out(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[size_t(i) * size_t(channels) + size_t(c)] = float(amplitude * std::sin(2.0 * kPi * frequency * i / rate));
    return out;
}

std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int channels, int rate)
{
    std::vector<uint8_t> out;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte chunk header: 4 for WAVE, 24 for the format chunk, 8
    // for the data header, then the data. For 4410 mono samples that is 36 + 8820 = 8856.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, uint16_t(channels));
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate * channels * 2));
    Put16(out, uint16_t(channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (float s : samples)
    {
        // Without the clamp, 1.5 would scale to 49151 and wrap to -16385 in 16 bits.
        const double clamped = std::fmax(-1.0, std::fmin(1.0, double(s)));
        Put16(out, uint16_t(int16_t(std::lround(clamped * 32767.0))));
    }
    return out;
}

std::vector<uint8_t> EncodeWithLibrary(const std::vector<float>& samples, int channels, int rate, int format)
{
    MemoryFile file;
    SF_VIRTUAL_IO io = {&Length, &Seek, &Read, &Write, &Tell};
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* handle = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    EXPECT_NE(handle, nullptr) << sf_strerror(nullptr);
    if (handle == nullptr)
        return {};
    sf_writef_float(handle, samples.data(), sf_count_t(samples.size() / size_t(channels)));
    // Closing finishes the encoding and writes what is still buffered, so the bytes are complete
    // only after it.
    sf_close(handle);
    return file.bytes;
}

std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate)
{
    return EncodeWithLibrary(samples, channels, rate, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
}

std::vector<uint8_t> EncodeFlac(const std::vector<float>& samples, int channels, int rate)
{
    return EncodeWithLibrary(samples, channels, rate, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

// The count must be at least 1, and the range must lie inside the capture.
double ChannelRms(const std::vector<float>& stereo, int channel, size_t first, size_t count)
{
    double sum = 0.0;
    for (size_t i = first; i < first + count; ++i)
    {
        const double v = stereo[2 * i + size_t(channel)];
        sum += v * v;
    }
    return std::sqrt(sum / double(count));
}

double ToDecibels(double amplitude) { return 20.0 * std::log10(amplitude); }

// Runs one Goertzel filter per candidate, assuming a 44100 Hz capture. The count must be at least
// 2, since the window divides by count - 1, and the step must be positive. On equal power the
// lower frequency wins.
double PeakFrequency(const std::vector<float>& stereo, int channel, size_t first, size_t count, double low, double high, double step)
{
    double best = low;
    double bestPower = -1.0;
    for (double f = low; f <= high; f += step)
    {
        const double w = 2.0 * kPi * f / 44100.0;
        const double coefficient = 2.0 * std::cos(w);
        double s1 = 0.0, s2 = 0.0;
        for (size_t i = 0; i < count; ++i)
        {
            const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(count - 1));
            const double s = stereo[2 * (first + i) + size_t(channel)] * window + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower)
        {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

long FirstNonZeroFrame(const std::vector<float>& stereo)
{
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[2 * i] != 0.0f || stereo[2 * i + 1] != 0.0f)
            return long(i);
    return -1;
}

long LastNonZeroFrame(const std::vector<float>& stereo)
{
    // Testing before the decrement lets the unsigned index reach frame 0 and stop; an empty
    // capture gives -1.
    for (size_t i = stereo.size() / 2; i-- > 0;)
        if (stereo[2 * i] != 0.0f || stereo[2 * i + 1] != 0.0f)
            return long(i);
    return -1;
}

// The output is chosen before Init, which starts the system on it.
AudioKitSystem* CreateCaptureSystem(AudioKitOutputType output)
{
    AudioKitSystem* system = nullptr;
    EXPECT_EQ(AudioKitSystem::Create(&system), kAudioKitOK);
    EXPECT_EQ(system->SetOutput(output), kAudioKitOK);
    EXPECT_EQ(system->Init(100, kAudioKitInitNormal, nullptr), kAudioKitOK);
    return system;
}

AudioKitSound* CreateMemorySound(AudioKitSystem* system, const std::vector<uint8_t>& bytes, uint32_t mode)
{
    AudioKitCreateSoundInfo info;
    info.length = uint32_t(bytes.size());
    AudioKitSound* sound = nullptr;
    EXPECT_EQ(system->CreateSound(bytes.data(), mode | kAudioKitModeOpenMemory, &info, &sound), kAudioKitOK);
    return sound;
}

std::vector<float> Capture(AudioKitSystem* system, uint32_t frames)
{
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_EQ(system->CaptureRender(out.data(), frames), kAudioKitOK);
    return out;
}
