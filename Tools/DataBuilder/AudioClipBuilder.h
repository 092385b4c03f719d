#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Transfer/ByteVector.h"

class AudioClip;
class DataFolderBuilder;
class GameObject;

// Sounds made by code for the project's data and for tests: interleaved
// float samples, encoded as the bytes of a WAV or an Ogg Vorbis file.
enum class GeneratedClipFormat
{
    kWav16,
    kOggVorbis,
};

std::vector<float> GenerateTone(double frequency, double amplitude, int frames, int rate = 44100, int channels = 1);
// A decaying burst of white noise from a fixed seed (the same bytes every build).
std::vector<float> GenerateNoiseBurst(double amplitude, int frames, uint32_t seed, int rate = 44100);
// Tones of equal level summed, with short fades in and out.
std::vector<float> GenerateChord(const std::vector<double>& frequencies, double amplitude, int frames, int rate = 44100);
// The stream serial of every Ogg clip the builder writes.
constexpr uint32_t kGeneratedOggSerial = 0x54564C4Fu;

// Gives every page of an Ogg stream the serial and recomputes the page
// checksums. False when the bytes are not a whole sequence of pages.
bool SetOggStreamSerial(ByteVector& stream, uint32_t serial);

// False (with `out` empty) when the encoder refuses the samples. Ogg clips
// carry `kGeneratedOggSerial`, so the same samples give the same bytes.
bool EncodeClip(const std::vector<float>& samples, int channels, int rate, GeneratedClipFormat format, ByteVector& out);

struct GeneratedClip
{
    std::string name;
    std::vector<float> samples;
    int channels = 1;
    int rate = 44100;
    GeneratedClipFormat format = GeneratedClipFormat::kWav16;
    // 0 decompress on load, 1 compressed in memory, 2 stream.
    int loadType = 0;
    bool threeD = false;
};
// A clip object holding the encoded sound, placed in the file; null when
// the audio module's classes are not registered or the encoder fails.
AudioClip* AddGeneratedClip(DataFolderBuilder& builder, const std::string& fileName, const GeneratedClip& clip);

// A clip object holding encoded bytes as they are (a tracker module, or a
// sound file made elsewhere) with its audio type code (0: the kit reports it
// at load), placed in the file; null when the audio module's classes are not
// registered.
AudioClip* AddEncodedClip(DataFolderBuilder& builder, const std::string& fileName, const std::string& name, const ByteVector& bytes, int type,
    int loadType, bool threeD);

// The default data's sounds ("Tone", "Noise Burst", "Chord", "Chord Stream")
// in "sharedassets0.assets", a listener on `listener` and, under it, a
// source that plays the chord once when the scene starts.
void AddDefaultAudio(DataFolderBuilder& builder, GameObject* listener);
