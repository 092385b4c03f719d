#pragma once
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Objects/Behaviour.h"

// The base of the built-in filters: each puts one kit effect unit into the
// sound of its game object (a source's wet group, or the listener's master
// group). A disabled filter's unit stays in place, bypassed.
class AudioFilter : public Behaviour
{
public:
    TEVLO_CLASS(AudioFilter, Behaviour)
    static constexpr int kNoUnit = 65536;
    AudioFilter(MemoryLabel label, ObjectCreationMode mode, int unitType);
    ~AudioFilter() override;
    void AwakeFromLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    AudioKitDSP* GetOrCreateUnit();
    AudioKitDSP* GetUnit() const { return m_Unit; }
    void ReleaseUnit();
    // Pushes the fields to the unit; nothing without one.
    virtual void ApplyParameters() = 0;

protected:
    void SetUnitParameter(int index, float value);

private:
    int m_UnitType;
    AudioKitDSP* m_Unit = nullptr;
};

class AudioChorusFilter : public AudioFilter
{
public:
    TEVLO_CLASS(AudioChorusFilter, AudioFilter)
    AudioChorusFilter(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void ApplyParameters() override;
    // The kept-in ranges; NaN takes the default.
    void ClampFields();
    TEVLO_DECLARE_TRANSFERS();

    float m_DryMix = 0.5f;
    float m_WetMix1 = 0.5f;
    float m_WetMix2 = 0.5f;
    float m_WetMix3 = 0.5f;
    float m_Delay = 40.0f;
    float m_Rate = 0.8f;
    float m_Depth = 0.03f;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

class AudioDistortionFilter : public AudioFilter
{
public:
    TEVLO_CLASS(AudioDistortionFilter, AudioFilter)
    AudioDistortionFilter(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void ApplyParameters() override;
    // The kept-in ranges; NaN takes the default.
    void ClampFields();
    TEVLO_DECLARE_TRANSFERS();

    float m_DistortionLevel = 0.5f;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

class AudioEchoFilter : public AudioFilter
{
public:
    TEVLO_CLASS(AudioEchoFilter, AudioFilter)
    AudioEchoFilter(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void ApplyParameters() override;
    // The kept-in ranges; NaN takes the default.
    void ClampFields();
    TEVLO_DECLARE_TRANSFERS();

    uint32_t m_Delay = 500;
    float m_DecayRatio = 0.5f;
    float m_WetMix = 1.0f;
    float m_DryMix = 1.0f;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

class AudioHighPassFilter : public AudioFilter
{
public:
    TEVLO_CLASS(AudioHighPassFilter, AudioFilter)
    AudioHighPassFilter(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void ApplyParameters() override;
    // The kept-in ranges; NaN takes the default.
    void ClampFields();
    TEVLO_DECLARE_TRANSFERS();

    float m_CutoffFrequency = 5000.0f;
    float m_HighpassResonanceQ = 1.0f;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

class AudioLowPassFilter : public AudioFilter
{
public:
    TEVLO_CLASS(AudioLowPassFilter, AudioFilter)
    AudioLowPassFilter(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void ApplyParameters() override;
    // The kept-in ranges; NaN takes the default.
    void ClampFields();
    TEVLO_DECLARE_TRANSFERS();

    float m_CutoffFrequency = 5000.0f;
    float m_LowpassResonanceQ = 1.0f;
    AnimationCurve m_LowpassLevelCustomCurve;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

class AudioReverbFilter : public AudioFilter
{
public:
    TEVLO_CLASS(AudioReverbFilter, AudioFilter)
    AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void ApplyParameters() override;
    // The kept-in ranges; NaN takes the default.
    void ClampFields();
    TEVLO_DECLARE_TRANSFERS();
    // Copies the preset's row into the fields (presets 0..26 only).
    void ApplyPreset();

    float m_DryLevel = 0.0f;
    float m_Room = 0.0f;
    float m_RoomHF = 0.0f;
    float m_RoomRolloff = 10.0f;
    float m_DecayTime = 1.0f;
    float m_DecayHFRatio = 0.5f;
    float m_ReflectionsLevel = -10000.0f;
    float m_ReverbLevel = 0.0f;
    float m_ReverbDelay = 0.04f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;
    float m_HFReference = 5000.0f;
    float m_RoomLF = 0.0f;
    float m_LFReference = 250.0f;
    float m_ReflectionsDelay = 0.0f;
    int m_ReverbPreset = 27;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};
