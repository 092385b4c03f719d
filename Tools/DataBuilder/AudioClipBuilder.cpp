/*
 * Synthesises short sounds, encodes them in memory through libsndfile and places them in data
 * files as AudioClip objects. Samples go from a generator into a GeneratedClip, through EncodeClip
 * into a byte vector, and from there into the clip. The encoder sees that vector as a file through
 * five callbacks which share one MemoryFile, so no temporary file is written. Ogg output gets one
 * more pass that rewrites the stream serial in each page, which makes repeated builds give equal
 * bytes. The last function uses all of this to fill the default data and to set up a listener and
 * a speaker.
 */
#include "Tools/DataBuilder/AudioClipBuilder.h"
#include <cmath>
#include <cstring>
#include <sndfile.h>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The encoder writes through these into a byte vector.
struct MemoryFile
{
    // Not owned: the vector has to outlive the encoder handle that writes through it.
    ByteVector* bytes;
    // Byte offset of the next read or write. A seek may put it past the end of the vector; it is
    // never set below 0.
    sf_count_t position;
};

sf_count_t FileLength(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes->size()); }

// Returns the new position, or -1 with the position unchanged when the target lies before the
// start. In a 100-byte vector, -10 from the end gives 90.
sf_count_t FileSeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.position : sf_count_t(f.bytes->size());
    if (base + offset < 0)
        return -1;
    f.position = base + offset;
    return f.position;
}

sf_count_t FileRead(void* out, sf_count_t count, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    // Negative after a seek past the end, which the next line turns into a read of 0 bytes. With
    // 100 bytes and position 90, a request for 20 copies the 10 that are left.
    const sf_count_t left = sf_count_t(f.bytes->size()) - f.position;
    const sf_count_t n = count < left ? count : (left > 0 ? left : 0);
    if (n > 0)
        std::memcpy(out, f.bytes->data() + f.position, size_t(n));
    f.position += n;
    return n;
}

sf_count_t FileWrite(const void* data, sf_count_t count, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    // The vector grows only when the write passes its end, so a write after a seek back, as for a
    // header, replaces bytes in place. With 100 bytes, 8 written at 4 keep the size, and 8 written
    // at 96 make it 104.
    if (size_t(f.position + count) > f.bytes->size())
        f.bytes->resize(size_t(f.position + count));
    std::memcpy(f.bytes->data() + f.position, data, size_t(count));
    f.position += count;
    return count;
}

sf_count_t FileTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// The page checksum of the Ogg container: CRC-32 with polynomial 0x04C11DB7,
// most significant bit first, starting at 0 and not inverted.
uint32_t OggPageChecksum(const uint8_t* data, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= uint32_t(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

void WriteLittle32(uint8_t* at, uint32_t value)
{
    // Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// Short linear fades keep clips from clicking where they start and end.
void Fade(std::vector<float>& samples, int channels, int frames, int rate)
{
    // A fade lasts at most 1/200 second, 220 frames at 44100. The cap at half the clip keeps the
    // two ramps from overlapping, and with 0 or 1 frames the fade is 0 and the loop that divides
    // by it does not run.
    const int fade = std::min(frames / 2, rate / 200);
    for (int i = 0; i < fade; ++i)
    {
        // The gain is 0 on the first and the last frame and climbs towards the middle, ending at
        // 219/220 for a fade of 220 frames.
        const float g = float(i) / float(fade);
        for (int c = 0; c < channels; ++c)
        {
            samples[size_t(i) * size_t(channels) + size_t(c)] *= g;
            samples[size_t(frames - 1 - i) * size_t(channels) + size_t(c)] *= g;
        }
    }
}
} // namespace

// Writes the same sine value to every channel of a frame. The phase comes from the frame index,
// not from a running sum, so rounding does not build up over a long tone. No fade is applied, and
// a frame count of 0 or less gives an empty vector.
std::vector<float> GenerateTone(double frequency, double amplitude, int frames, int rate, int channels)
{
    std::vector<float> out(size_t(std::max(0, frames)) * size_t(std::max(1, channels)));
    for (int i = 0; i < frames; ++i)
    {
        const float v = float(amplitude * std::sin(2.0 * kPi * frequency * double(i) / double(rate)));
        for (int c = 0; c < channels; ++c)
            out[size_t(i) * size_t(channels) + size_t(c)] = v;
    }
    return out;
}

std::vector<float> GenerateNoiseBurst(double amplitude, int frames, uint32_t seed, int rate)
{
    std::vector<float> out(size_t(std::max(0, frames)));
    // The xorshift steps below would keep a state of 0 at 0 for good, so seed 0 is replaced and
    // gives the same burst as seed 1.
    uint32_t state = seed != 0 ? seed : 1u;
    // Scaled by the length, so a burst of any usual length falls to about exp(-5), or 0.7 percent
    // of its starting level, by its end.
    const double decay = 5.0 / double(std::max(1, frames));
    for (int i = 0; i < frames; ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to the range between -1 and 1: 2147483648 gives 0, and the largest
        // state gives just under 1.
        const double white = double(state) / 2147483648.0 - 1.0;
        out[size_t(i)] = float(amplitude * white * std::exp(-decay * double(i)));
    }
    (void)rate;
    return out;
}

std::vector<float> GenerateChord(const std::vector<double>& frequencies, double amplitude, int frames, int rate)
{
    std::vector<float> out(size_t(std::max(0, frames)), 0.0f);
    if (frequencies.empty())
        return out;
    // Sharing the level keeps the sum within the amplitude even when all peaks meet: 0.6 over
    // three tones is 0.2 each.
    const double each = amplitude / double(frequencies.size());
    for (double f : frequencies)
        for (int i = 0; i < frames; ++i)
            out[size_t(i)] += float(each * std::sin(2.0 * kPi * f * double(i) / double(rate)));
    Fade(out, 1, frames, rate);
    return out;
}

// Works in place, page by page, so on false the pages ahead of the bad one already carry the new
// serial. EncodeClip clears the whole vector in that case.
bool SetOggStreamSerial(ByteVector& stream, uint32_t serial)
{
    // Page header: "OggS", version, flags, granule position (8), serial (4),
    // sequence (4), checksum (4), segment count, then the segment table.
    constexpr size_t kHeader = 27;
    size_t at = 0;
    while (at < stream.size())
    {
        if (stream.size() - at < kHeader || std::memcmp(stream.data() + at, "OggS", 4) != 0)
            return false;
        uint8_t* page = stream.data() + at;
        const size_t segments = page[26];
        if (stream.size() - at < kHeader + segments)
            return false;
        size_t body = 0;
        // The body length is the sum of the segment table. Two segments of 255 and 10 make a body
        // of 265 and a page of 27 + 2 + 265 = 294 bytes.
        for (size_t i = 0; i < segments; ++i)
            body += page[kHeader + i];
        const size_t length = kHeader + segments + body;
        if (stream.size() - at < length)
            return false;
        WriteLittle32(page + 14, serial);
        // The checksum covers the whole page with its own field set to zero, so the order is
        // fixed: serial, zero, then the computed value.
        WriteLittle32(page + 22, 0);
        WriteLittle32(page + 22, OggPageChecksum(page, length));
        at += length;
    }
    // An empty stream holds no page and counts as a failure.
    return at != 0;
}

bool EncodeClip(const std::vector<float>& samples, int channels, int rate, GeneratedClipFormat format, ByteVector& out)
{
    out.clear();
    // The samples must form whole frames: 5 samples for 2 channels are refused.
    if (channels < 1 || rate < 1 || samples.size() % size_t(channels) != 0)
        return false;
    MemoryFile file{&out, 0};
    SF_VIRTUAL_IO io = {&FileLength, &FileSeek, &FileRead, &FileWrite, &FileTell};
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format == GeneratedClipFormat::kWav16 ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    SNDFILE* handle = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (handle == nullptr)
        return false;
    const sf_count_t frames = sf_count_t(samples.size() / size_t(channels));
    const bool written = sf_writef_float(handle, samples.data(), frames) == frames;
    // Closing lets the encoder finish the file, so the bytes are complete only after it, and the
    // serial pass below has to wait for it. It also runs after a short write, to release the
    // handle.
    const bool closed = sf_close(handle) == 0;
    // The encoder picks a random stream serial; a fixed one keeps the data
    // folder the same from one build to the next.
    if (!written || !closed || (format == GeneratedClipFormat::kOggVorbis && !SetOggStreamSerial(out, kGeneratedOggSerial)))
        out.clear();
    return !out.empty();
}

AudioClip* AddEncodedClip(DataFolderBuilder& builder, const std::string& fileName, const std::string& name, const ByteVector& bytes, int type,
    int loadType, bool threeD)
{
    Object* object = builder.CreateObject(fileName, AudioClip::kClassID);
    AudioClip* clip = dynamic_cast<AudioClip*>(object);
    if (clip == nullptr)
        return nullptr;
    clip->Reset();
    clip->SetName(name.c_str());
    clip->SetAudioData(bytes.data(), bytes.size());
    clip->SetType(type);
    clip->SetLoadType(loadType);
    clip->Set3DFlag(threeD);
    return clip;
}

AudioClip* AddGeneratedClip(DataFolderBuilder& builder, const std::string& fileName, const GeneratedClip& generated)
{
    ByteVector bytes;
    // Encoding comes first, so samples that fail to encode leave no clip object in the builder.
    if (!EncodeClip(generated.samples, generated.channels, generated.rate, generated.format, bytes))
        return nullptr;
    return AddEncodedClip(builder, fileName, generated.name, bytes, generated.format == GeneratedClipFormat::kWav16 ? kAudioTypeWAV : kAudioTypeOGGVorbis,
        generated.loadType, generated.threeD);
}

void AddDefaultAudio(DataFolderBuilder& builder, GameObject* listener)
{
    const std::string file = "sharedassets0.assets";
    const int rate = 44100;
    // Lengths are counted in frames: the tone lasts half a second, the noise a quarter, the chord
    // one second and the streamed chord two.
    GeneratedClip tone{"Tone", GenerateTone(440.0, 0.5, rate / 2), 1, rate, GeneratedClipFormat::kWav16, 0, true};
    GeneratedClip noise{"Noise Burst", GenerateNoiseBurst(0.5, rate / 4, 12345u), 1, rate, GeneratedClipFormat::kWav16, 0, true};
    const std::vector<double> major = {261.63, 329.63, 392.0};
    GeneratedClip chord{"Chord", GenerateChord(major, 0.6, rate), 1, rate, GeneratedClipFormat::kOggVorbis, 1, false};
    GeneratedClip stream{"Chord Stream", GenerateChord(major, 0.6, rate * 2), 1, rate, GeneratedClipFormat::kOggVorbis, 2, false};
    AddGeneratedClip(builder, file, tone);
    AddGeneratedClip(builder, file, noise);
    AudioClip* chordClip = AddGeneratedClip(builder, file, chord);
    AddGeneratedClip(builder, file, stream);
    // The four clips do not depend on a listener; only the scene objects below need it, along with
    // the chord that the speaker plays.
    if (listener == nullptr || chordClip == nullptr)
        return;
    const std::string sceneFile = "mainData";
    auto* ears = dynamic_cast<AudioListener*>(builder.CreateObject(sceneFile, AudioListener::kClassID));
    if (ears == nullptr)
        return;
    ears->Reset();
    ears->SetEnabledFlag(true);
    listener->AppendComponentNoNotify(*ears);
    Transform* speakerTransform = AddSceneGameObject(builder, sceneFile, "Speaker", listener->QueryTransform());
    // The source is created only when the speaker exists, so a missing speaker leaves no source
    // without a game object.
    auto* source = speakerTransform != nullptr ? dynamic_cast<AudioSource*>(builder.CreateObject(sceneFile, AudioSource::kClassID)) : nullptr;
    if (source == nullptr)
        return;
    source->Reset();
    source->SetEnabledFlag(true);
    source->SetClip(chordClip);
    source->SetPlayOnAwake(true);
    source->SetVolume(0.5f);
    speakerTransform->GetGameObjectPtr()->AppendComponentNoNotify(*source);
}
