// Clip data comes from files: any bytes, suggested as any type (tracker
// modules among them), opened as a decoded sample, a compressed sample or a
// stream and mixed for a while must give an error or sound, never a read
// past the data, a hang or a crash.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/PlayerRuntime.h"

namespace
{
AudioKitSystem* System()
{
    static AudioKitSystem* system = [] {
        InitializePlayerRuntime();
        AudioKitSystem* s = nullptr;
        AudioKitSystem::Create(&s);
        s->SetOutput(kAudioKitOutputCapture);
        s->Init(8, 0, nullptr);
        return s;
    }();
    return system;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // What a clip may suggest: nothing, each tracker module type, and the
    // sound file types.
    static const int kTypes[] = {kAudioKitSoundTypeUnknown, kAudioKitSoundTypeIT, kAudioKitSoundTypeMOD, kAudioKitSoundTypeS3M,
        kAudioKitSoundTypeXM, kAudioKitSoundTypeWAV, kAudioKitSoundTypeOGGVorbis, kAudioKitSoundTypeMPEG};
    const int suggested = kTypes[data[2] % 8];
    static const uint32_t kModes[] = {kAudioKitModeCreateSample, kAudioKitModeCreateCompressedSample, kAudioKitModeCreateStream,
        kAudioKitModeCreateSample | kAudioKitModeOpenRaw};
    const uint32_t mode = kModes[data[0] % 4] | kAudioKitModeOpenMemory | ((data[1] & 1) ? kAudioKitModeLoopNormal : 0u);
    const float frequency = float(1000 + (data[1] >> 1) * 1000);
    data += 3;
    size -= 3;
    // Exactly the bytes given, so that any read past them is caught.
    std::vector<uint8_t> bytes(data, data + size);
    AudioKitSystem* system = System();
    AudioKitCreateSoundInfo info;
    info.length = uint32_t(bytes.size());
    info.format = kAudioKitSoundFormatPCM16;
    info.numChannels = 1 + int(size % 2);
    info.defaultFrequency = 22050;
    info.suggestedType = suggested;
    AudioKitSound* sound = nullptr;
    if (bytes.empty() || system->CreateSound(bytes.data(), mode, &info, &sound) != kAudioKitOK)
        return 0;
    AudioKitChannel channel;
    if (system->PlaySound(sound, false, &channel) == kAudioKitOK)
        channel.SetFrequency(frequency);
    std::vector<float> out(4096 * 2);
    system->CaptureRender(out.data(), 4096);
    sound->Release();
    return 0;
}
