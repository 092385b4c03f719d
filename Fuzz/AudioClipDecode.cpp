// Clip data comes from files: any bytes, suggested as any type, opened as a
// decoded sample, a compressed sample or a stream and mixed for a while must
// give an error or sound, never a read past the data, a hang or a crash.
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
    if (size < 2)
        return 0;
    static const uint32_t kModes[] = {kAudioKitModeCreateSample, kAudioKitModeCreateCompressedSample, kAudioKitModeCreateStream,
        kAudioKitModeCreateSample | kAudioKitModeOpenRaw};
    const uint32_t mode = kModes[data[0] % 4] | kAudioKitModeOpenMemory | ((data[1] & 1) ? kAudioKitModeLoopNormal : 0u);
    const float frequency = float(1000 + (data[1] >> 1) * 1000);
    data += 2;
    size -= 2;
    // Exactly the bytes given, so that any read past them is caught.
    std::vector<uint8_t> bytes(data, data + size);
    AudioKitSystem* system = System();
    AudioKitCreateSoundInfo info;
    info.length = uint32_t(bytes.size());
    info.format = kAudioKitSoundFormatPCM16;
    info.numChannels = 1 + int(size % 2);
    info.defaultFrequency = 22050;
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
