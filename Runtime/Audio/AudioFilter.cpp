/*
 * Wraps the kit's built-in effects as components: the base class owns the DSP unit and its bypass
 * state, and the subclasses supply the stored fields, their ranges and the mapping to unit
 * parameters. Values that are loaded or checked pass through ClampFields and stay in the fields;
 * ApplyParameters then pushes them to the unit, if there is one. AddToManager creates the unit on
 * demand, and RemoveFromManager only bypasses it. Since the fields hold the settings, a unit can
 * be released and made again without losing them.
 */
#include "Runtime/Audio/AudioFilter.h"
#include <algorithm>
#include <cmath>
#include <type_traits>
#include "Runtime/Audio/AudioCurveTransfer.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Below the range → its lower end, above → its upper end, NaN → the default.
template<class T>
void Keep(T& value, T low, T high, T fallback)
{
    // NaN has to be caught first: its comparisons are all false, so the min below would return
    // `high` and a broken value would turn into the maximum. Integer types skip the test at
    // compile time.
    if constexpr (std::is_floating_point_v<T>)
        if (std::isnan(value))
        {
            value = fallback;
            return;
        }
    value = std::max(low, std::min(high, value));
}

// Marks the pass for which TransferFields stops after the base class, since the filters' own
// fields are plain values and curves without object references.
template<class T>
constexpr bool kIsRemap = std::is_same_v<T, ReferenceRemapTransfer>;
// Reading brings in values from outside, so the clamp runs in that pass alone; the other passes
// leave the fields as they are.
template<class T>
constexpr bool kIsRead = std::is_same_v<T, BinaryReadTransfer>;
} // namespace

AudioFilter::AudioFilter(MemoryLabel label, ObjectCreationMode mode, int unitType)
    : Behaviour(label, mode)
    , m_UnitType(unitType)
{
}

AudioFilter::~AudioFilter() { ReleaseUnit(); }

AudioKitDSP* AudioFilter::GetOrCreateUnit()
{
    // A failed creation leaves m_Unit null, so the next call tries again. With kNoUnit the result
    // stays null and the kit is not asked.
    if (m_Unit != nullptr || m_UnitType == kNoUnit)
        return m_Unit;
    AudioManager* manager = GetAudioManagerPtr();
    AudioKitSystem* system = manager != nullptr ? manager->GetKitSystem() : nullptr;
    if (system == nullptr)
        return nullptr;
    AudioKitDSP* unit = nullptr;
    if (!AudioManager::LogKitError(system->CreateDSPByType(AudioKitDSPType(m_UnitType), &unit), GetInstanceID()))
        return nullptr;
    m_Unit = unit;
    // The unit may be made while the component is disabled, so its bypass state is taken from the
    // component at once.
    m_Unit->SetBypass(!GetEnabled());
    return m_Unit;
}

void AudioFilter::ReleaseUnit()
{
    if (m_Unit == nullptr)
        return;
    m_Unit->Release();
    m_Unit = nullptr;
}

void AudioFilter::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    // Loading does not create a unit. Without one this sends nothing, and the loaded values wait
    // in the fields until AddToManager.
    ApplyParameters();
}

void AudioFilter::AddToManager()
{
    GetOrCreateUnit();
    // The parameters go in before the bypass is lifted, so the unit does not start processing with
    // its default settings.
    ApplyParameters();
    if (m_Unit != nullptr)
        m_Unit->SetBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    // The unit is kept with its parameters, so adding the component again reuses it.
    if (m_Unit != nullptr)
        m_Unit->SetBypass(true);
}

void AudioFilter::SetUnitParameter(int index, float value)
{
    // Without a unit the value is dropped here, which loses nothing because the callers send from
    // their fields and ApplyParameters sends them again.
    if (m_Unit != nullptr)
        m_Unit->SetParameter(index, value);
}

// ---- Chorus

AudioChorusFilter::AudioChorusFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, kAudioKitDSPTypeChorus)
{
}

// The order of the Transfer calls is the order in which fields are read and written, so moving one
// would break data that is already stored. The same holds for the other filters.
template<class TransferFunction>
void AudioChorusFilter::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (kIsRemap<TransferFunction>)
        return;
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
    if constexpr (kIsRead<TransferFunction>)
        ClampFields();
}
TEVLO_IMPLEMENT_TRANSFERS(AudioChorusFilter);

void AudioChorusFilter::Reset()
{
    // Reset changes the fields only; an existing unit keeps its old values until the next
    // ApplyParameters.
    AudioFilter::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    ClampFields();
}

void AudioChorusFilter::ClampFields()
{
    for (float* mix : {&m_DryMix, &m_WetMix1, &m_WetMix2, &m_WetMix3})
        Keep(*mix, 0.0f, 1.0f, 0.5f);
    Keep(m_Delay, 0.1f, 100.0f, 40.0f);
    Keep(m_Rate, 0.0f, 20.0f, 0.8f);
    Keep(m_Depth, 0.0f, 1.0f, 0.03f);
}

void AudioChorusFilter::ApplyParameters()
{
    // The position in the array is the kit's parameter index, for example 4 for the delay and 6
    // for the depth, so the order must not change.
    const float values[7] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        SetUnitParameter(i, values[i]);
}

// ---- Distortion

AudioDistortionFilter::AudioDistortionFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, kAudioKitDSPTypeDistortion)
{
}

template<class TransferFunction>
void AudioDistortionFilter::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (kIsRemap<TransferFunction>)
        return;
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
    if constexpr (kIsRead<TransferFunction>)
        ClampFields();
}
TEVLO_IMPLEMENT_TRANSFERS(AudioDistortionFilter);

void AudioDistortionFilter::Reset()
{
    AudioFilter::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    ClampFields();
}

void AudioDistortionFilter::ClampFields()
{
    // A stored 1.7 becomes 1, -0.2 becomes 0 and NaN becomes 0.5.
    Keep(m_DistortionLevel, 0.0f, 1.0f, 0.5f);
}

void AudioDistortionFilter::ApplyParameters() { SetUnitParameter(0, m_DistortionLevel); }

// ---- Echo

AudioEchoFilter::AudioEchoFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, kAudioKitDSPTypeEcho)
{
}

template<class TransferFunction>
void AudioEchoFilter::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (kIsRemap<TransferFunction>)
        return;
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
    if constexpr (kIsRead<TransferFunction>)
        ClampFields();
}
TEVLO_IMPLEMENT_TRANSFERS(AudioEchoFilter);

void AudioEchoFilter::Reset()
{
    AudioFilter::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1.0f;
    m_DryMix = 1.0f;
}

void AudioEchoFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    ClampFields();
}

void AudioEchoFilter::ClampFields()
{
    // The delay is an unsigned integer, so the bounds carry the `u` suffix to let the template
    // deduce one type. A value of 5 becomes 10 and 6000 becomes 5000; the fallback matters only
    // for floating-point fields.
    Keep(m_Delay, 10u, 5000u, 500u);
    Keep(m_DecayRatio, 0.0f, 1.0f, 0.5f);
    Keep(m_WetMix, 0.0f, 1.0f, 1.0f);
    Keep(m_DryMix, 0.0f, 1.0f, 1.0f);
}

void AudioEchoFilter::ApplyParameters()
{
    SetUnitParameter(0, float(m_Delay));
    SetUnitParameter(1, m_DecayRatio);
    // Index 2 is not sent and keeps the unit's own value. The dry mix comes before the wet mix
    // here, the reverse of the stored order.
    SetUnitParameter(3, m_DryMix);
    SetUnitParameter(4, m_WetMix);
}

// ---- High-pass

AudioHighPassFilter::AudioHighPassFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, kAudioKitDSPTypeHighPass)
{
}

template<class TransferFunction>
void AudioHighPassFilter::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (kIsRemap<TransferFunction>)
        return;
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
    if constexpr (kIsRead<TransferFunction>)
        ClampFields();
}
TEVLO_IMPLEMENT_TRANSFERS(AudioHighPassFilter);

void AudioHighPassFilter::Reset()
{
    AudioFilter::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    ClampFields();
}

void AudioHighPassFilter::ClampFields()
{
    // A cutoff of 5 becomes 10 and one of 30000 becomes 22000, while a resonance of 0 is raised to
    // 1.
    Keep(m_CutoffFrequency, 10.0f, 22000.0f, 5000.0f);
    Keep(m_HighpassResonanceQ, 1.0f, 10.0f, 1.0f);
}

void AudioHighPassFilter::ApplyParameters()
{
    SetUnitParameter(0, m_CutoffFrequency);
    SetUnitParameter(1, m_HighpassResonanceQ);
}

// ---- Low-pass

AudioLowPassFilter::AudioLowPassFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, kAudioKitDSPTypeLowPass)
{
}

template<class TransferFunction>
void AudioLowPassFilter::TransferFields(TransferFunction& transfer)
{
    // The version is set before the first field is described, and only in the type tree pass;
    // reading and writing do not set it.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(3);
    Behaviour::Transfer(transfer);
    if constexpr (kIsRemap<TransferFunction>)
        return;
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    TransferAudioCurve(transfer, m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    if constexpr (kIsRead<TransferFunction>)
        ClampFields();
}
TEVLO_IMPLEMENT_TRANSFERS(AudioLowPassFilter);

void AudioLowPassFilter::Reset()
{
    AudioFilter::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    // The keys are cleared directly in the curve's container, so the cache must be invalidated by
    // hand to keep it from answering for keys that are gone.
    m_LowpassLevelCustomCurve.GetKeys().clear();
    m_LowpassLevelCustomCurve.InvalidateCache();
    // Unlike the other filters, this one needs the check within Reset: it gives the emptied curve
    // its one key, computed from the cutoff just set.
    CheckConsistency();
}

void AudioLowPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    ClampFields();
}

void AudioLowPassFilter::ClampFields()
{
    Keep(m_CutoffFrequency, 10.0f, 22000.0f, 5000.0f);
    Keep(m_LowpassResonanceQ, 1.0f, 10.0f, 1.0f);
    // An empty curve gets one key derived from the cutoff: 5000 gives 1 - 5000 / 22000, about
    // 0.773. The cutoff must be clamped first, which keeps the result between 0 and just under 1.
    // A curve that has keys is left alone, so a later change of the cutoff does not move this key.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        m_LowpassLevelCustomCurve.AddKey(Keyframe(0.0f, 1.0f - m_CutoffFrequency / 22000.0f));
}

void AudioLowPassFilter::ApplyParameters()
{
    // Only the cutoff and the resonance go to the unit from here; the curve is not sent.
    SetUnitParameter(0, m_CutoffFrequency);
    SetUnitParameter(1, m_LowpassResonanceQ);
}

// ---- Reverb

AudioReverbFilter::AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode, kAudioKitDSPTypeSFXReverb)
{
}

template<class TransferFunction>
void AudioReverbFilter::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (kIsRemap<TransferFunction>)
        return;
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    // The preset number is stored beside the values it can replace. ClampFields leaves it as read,
    // and ApplyPreset copes with a number that has no row.
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    if constexpr (kIsRead<TransferFunction>)
        ClampFields();
}
TEVLO_IMPLEMENT_TRANSFERS(AudioReverbFilter);

void AudioReverbFilter::Reset()
{
    AudioFilter::Reset();
    m_DryLevel = 0.0f;
    m_Room = 0.0f;
    m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    m_ReflectionsDelay = 0.0f;
    m_ReverbPreset = 27;
}

void AudioReverbFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    ClampFields();
}

void AudioReverbFilter::ClampFields()
{
    Keep(m_DryLevel, -10000.0f, 0.0f, 0.0f);
    Keep(m_Room, -10000.0f, 0.0f, 0.0f);
    Keep(m_RoomHF, -10000.0f, 0.0f, 0.0f);
    // The default lies above the range: the first check brings it to 0.
    Keep(m_RoomRolloff, -10000.0f, 0.0f, 0.0f);
    Keep(m_DecayTime, 0.1f, 20.0f, 1.0f);
    Keep(m_DecayHFRatio, 0.1f, 2.0f, 0.5f);
    // The two level fields may rise above 0, to 1000 here and 2000 for the reverb, while the dry
    // and room levels stop at 0.
    Keep(m_ReflectionsLevel, -10000.0f, 1000.0f, -10000.0f);
    Keep(m_ReverbLevel, -10000.0f, 2000.0f, 0.0f);
    Keep(m_ReverbDelay, 0.0f, 0.1f, 0.04f);
    Keep(m_Diffusion, 0.0f, 100.0f, 100.0f);
    Keep(m_Density, 0.0f, 100.0f, 100.0f);
    Keep(m_HFReference, 20.0f, 20000.0f, 5000.0f);
    Keep(m_RoomLF, -10000.0f, 0.0f, 0.0f);
    Keep(m_LFReference, 20.0f, 10000.0f, 250.0f);
    Keep(m_ReflectionsDelay, 0.0f, 0.3f, 0.0f);
}

void AudioReverbFilter::ApplyPreset()
{
    // A number without a row leaves the fields as they are, so the component's own values take
    // effect.
    const AudioKitReverbProperties* row = GetReverbPreset(m_ReverbPreset);
    if (row == nullptr)
        return;
    // The row overwrites the fields themselves, so the earlier values are lost and a later write
    // stores the preset's. The dry level, the room rolloff and the reflections delay are not taken
    // from the row and keep their values.
    m_Room = float(row->room);
    m_RoomHF = float(row->roomHF);
    m_RoomLF = float(row->roomLF);
    m_ReflectionsLevel = float(row->reflections);
    m_ReverbLevel = float(row->reverb);
    m_DecayTime = row->decayTime;
    m_DecayHFRatio = row->decayHFRatio;
    m_ReverbDelay = row->reverbDelay;
    m_HFReference = row->hfReference;
    m_LFReference = row->lfReference;
    m_Diffusion = row->diffusion;
    m_Density = row->density;
}

void AudioReverbFilter::ApplyParameters()
{
    // This test guards more than the sends, which ignore a missing unit anyway: without it
    // ApplyPreset would overwrite the fields even when there is nothing to send to.
    if (GetUnit() == nullptr)
        return;
    ApplyPreset();
    // The preset has to be applied before this copy, or the unit would get the old values. The
    // position is again the parameter index, and it differs from the stored order: the reflections
    // delay is stored next to last but sent as index 6, and the room rolloff has no index here.
    const float values[14] = {m_DryLevel, m_Room, m_RoomHF, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay, m_ReverbLevel,
        m_ReverbDelay, m_Diffusion, m_Density, m_HFReference, m_RoomLF, m_LFReference};
    for (int i = 0; i < 14; ++i)
        SetUnitParameter(i, values[i]);
}
