#pragma once
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Objects/Behaviour.h"

constexpr int kReverbPresetCount = 27;
constexpr int kReverbUserPreset = 27;
// Row `preset` of the preset table (0..26); null for any other value.
const AudioKitReverbProperties* GetReverbPreset(int preset);

// An environmental reverb around a point: one kit 3D reverb with an inner
// and an outer radius, fed a preset row or the user's values.
class AudioReverbZone : public Behaviour
{
public:
    TEVLO_CLASS(AudioReverbZone, Behaviour)
    AudioReverbZone(MemoryLabel label, ObjectCreationMode mode);
    ~AudioReverbZone() override;
    void Reset() override;
    void CheckConsistency() override;
    // The kept-in ranges; NaN takes the default.
    void ClampFields();
    void AwakeFromLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();

    AudioKitReverbProperties GetProperties(int preset) const;
    void ApplyPresetToFields();
    void CreateKitReverb();
    void ApplyToKit();
    void ReleaseKitReverb();
    void UpdateFrame();
    AudioKitReverb* GetKitReverb() const { return m_KitReverb; }
    AudioReverbZoneNode& GetListNode() { return m_Node; }

    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    int m_ReverbPreset = 1;
    int m_Room = 0;
    int m_RoomHF = 0;
    float m_DecayTime = 1.0f;
    float m_DecayHFRatio = 0.5f;
    int m_Reflections = 0;
    float m_ReflectionsDelay = 0.0f;
    int m_Reverb = 0;  // millibels
    float m_ReverbDelay = 0.0f;
    float m_HFReference = 5000.0f;
    float m_RoomRolloffFactor = 0.0f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;
    float m_LFReference = 250.0f;
    int m_RoomLF = 0;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    AudioReverbZoneNode m_Node;
    AudioKitReverb* m_KitReverb = nullptr;
};
