#pragma once
#include <cstdint>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"

// Signals and encoded clips made at test time, and the measurements the
// tests take of what the mixer produced.
std::vector<float> SineWave(double frequency, double amplitude, int frames, int rate = 44100, int channels = 1);
// A 16-bit PCM WAV file of the interleaved samples.
std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int channels, int rate);
// Through the sound file library: `format` is its major|minor format code.
std::vector<uint8_t> EncodeWithLibrary(const std::vector<float>& samples, int channels, int rate, int format);
std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate);
std::vector<uint8_t> EncodeFlac(const std::vector<float>& samples, int channels, int rate);

// RMS of one channel of stereo frames [first, first + count).
double ChannelRms(const std::vector<float>& stereo, int channel, size_t first, size_t count);
double ToDecibels(double amplitude);
// The frequency between `low` and `high` where the Hann-windowed spectrum
// of the channel peaks (Goertzel, in steps of `step` Hz).
double PeakFrequency(const std::vector<float>& stereo, int channel, size_t first, size_t count, double low, double high, double step);
// Index of the first frame whose left or right sample is not zero, or -1.
long FirstNonZeroFrame(const std::vector<float>& stereo);
long LastNonZeroFrame(const std::vector<float>& stereo);

// A system on the capture output, initialised with 100 channels.
AudioKitSystem* CreateCaptureSystem(AudioKitOutputType output = kAudioKitOutputCapture);
AudioKitSound* CreateMemorySound(AudioKitSystem* system, const std::vector<uint8_t>& bytes, uint32_t mode);
std::vector<float> Capture(AudioKitSystem* system, uint32_t frames);
