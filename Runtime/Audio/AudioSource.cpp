/*
 * Plays a game object's sounds on one main channel plus a list of one-shot channels, and routes
 * them through a dry and a wet kit group. Channels enter the dry group; SetupGroups hangs it under
 * the wet group, which carries the object's filter units, or straight under a manager group when
 * effects are bypassed. The setters store a value and push it to the live channels, and
 * ApplySettings repeats that for a channel that has just started. Channels end through Stop,
 * ChannelEnded or the clean-up in UpdateChannels. Channel user data points back to the source or
 * to a one-shot record, which is how RolloffCallback finds its settings.
 */
#include "Runtime/Audio/AudioSource.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCurveTransfer.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioPlayLog.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr int kRigidbodyClassID = 54;
// Lowest bit of a channel's user data, set for a one-shot record and clear for an AudioSource. It
// is free because PlayOneShot allocates records on 16-byte boundaries: a record at 0x7010 is
// stored as 0x7011 and masked back to 0x7010.
constexpr uintptr_t kOneShotTag = 1;

// NaN comes out as the upper limit, since std::min(high, NaN) returns high: Clamp(NaN, 0, 1) is 1.
// Callers that must not take NaN for a real value test for it first.
float Clamp(float v, float low, float high) { return std::max(low, std::min(high, v)); }
// A clamp that also maps NaN (and other non-finite values) to a default.
float ClampOrDefault(float v, float low, float high, float fallback) { return std::isnan(v) ? fallback : Clamp(v, low, high); }

// Null means the data is untagged: either a plain AudioSource pointer or no data at all. The
// caller has to tell those two apart itself.
AudioSource::OneShot* AsOneShot(void* userData)
{
    const uintptr_t bits = reinterpret_cast<uintptr_t>(userData);
    return (bits & kOneShotTag) != 0 ? reinterpret_cast<AudioSource::OneShot*>(bits & ~kOneShotTag) : nullptr;
}

void* OneShotUserData(AudioSource::OneShot* record) { return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(record) | kOneShotTag); }

// The base rate that pitch multiplies. A channel without a sound, such as one playing a filter
// unit, or a failed query gives 44100.
float SoundFrequency(AudioKitChannel channel)
{
    AudioKitSound* sound = nullptr;
    float frequency = 44100.0f;
    if (channel.GetCurrentSound(&sound) == kAudioKitOK && sound != nullptr)
        sound->GetDefaults(&frequency, nullptr);
    return frequency;
}

// Registered in InitializeClass for added components, so a filter added while the source is
// playing joins the wet group without a restart.
void OnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->ApplyFilters();
}

AudioManager* Manager() { return GetAudioManagerPtr(); }
} // namespace

AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode)
    , m_Node(this)
    , m_ScheduleNode(this)
{
    // One key makes a constant curve: pan level 1 and spread 0 at any distance. The rolloff curve
    // is left empty here and gets its keys in ClampSettings.
    m_PanLevelCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
    m_SpreadCustomCurve.AddKey(Keyframe(0.0f, 0.0f));
}

AudioSource::~AudioSource()
{
    // No channel may outlive the source with its address as user data.
    StopAndClearChannels();
    // The channels sit in the dry group, so they are stopped before the groups are released.
    ReleaseGroups();
    m_Node.RemoveFromList();
    m_ScheduleNode.RemoveFromList();
}

// The destructor's way of stopping: unlike Stop it clears the user data and neither reports an
// event nor calls the manager.
void AudioSource::StopAndClearChannels()
{
    if (!m_Channel.IsNull())
    {
        // Cleared before the stop, so a callback that arrives meanwhile sees null and not a source
        // being destroyed; RolloffCallback answers null with silence.
        m_Channel.SetUserData(nullptr);
        m_Channel.Stop();
        m_Channel = AudioKitChannel();
    }
    for (OneShot* record : m_OneShots)
    {
        record->channel.SetUserData(nullptr);
        record->channel.Stop();
        DeleteObjectWithLabel(record, kMemAudio);
    }
    m_OneShots.clear();
    // The filter holds a pointer back to this source, which would dangle once the source is gone.
    if (m_DirectFilter != nullptr)
        m_DirectFilter->SetPlayingSource(nullptr);
    m_DirectFilter = nullptr;
    m_DirectUnit = nullptr;
}

template<class TransferFunction>
void AudioSource::TransferFields(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(3);
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    // The clip is the one object reference among the source's own fields, so a remap pass ends
    // here.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    // Restores alignment after a run of bools so that the next number starts on a boundary. A new
    // bool belongs inside a run, before its Align, and changes the data layout.
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    // The cone settings and the two ignore-listener flags are not part of the data; they keep
    // whatever the object already holds.
    TransferAudioCurve(transfer, m_RolloffCustomCurve, "rolloffCustomCurve");
    TransferAudioCurve(transfer, m_PanLevelCustomCurve, "panLevelCustomCurve");
    TransferAudioCurve(transfer, m_SpreadCustomCurve, "spreadCustomCurve");
    // Data may hold NaN, swapped distances or empty curves. Fixing them on reading lets the
    // playback code rely on the ranges.
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        ClampSettings();
}
TEVLO_IMPLEMENT_TRANSFERS(AudioSource);

void AudioSource::Reset()
{
    AudioBehaviour::Reset();
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    m_Priority = 128;
    m_Loop = false;
    m_Pan2D = 0.0f;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_ConeInsideAngle = 360.0f;
    m_ConeOutsideAngle = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_IgnoreListenerPause = false;
    m_Mute = false;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    m_PlayOnAwake = true;
    // Emptied on purpose: CheckConsistency below reaches ClampSettings, which refills an empty
    // curve with its default keys. Reset changes the fields alone; live channels hear of it at the
    // next ApplySettings.
    m_RolloffCustomCurve.GetKeys().clear();
    m_PanLevelCustomCurve.GetKeys().clear();
    m_SpreadCustomCurve.GetKeys().clear();
    CheckConsistency();
}

void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    ClampSettings();
}

// Brings the stored fields into range without touching channels. Scalars come first, then the
// distances, then the curves.
void AudioSource::ClampSettings()
{
    m_Volume = ClampOrDefault(m_Volume, 0.0f, 1.0f, 1.0f);
    m_Priority = std::max(0, std::min(255, m_Priority));
    m_Pitch = ClampOrDefault(m_Pitch, -3.0f, 3.0f, 1.0f);
    m_DopplerLevel = ClampOrDefault(m_DopplerLevel, 0.0f, 5.0f, 1.0f);
    m_Pan2D = ClampOrDefault(m_Pan2D, -1.0f, 1.0f, 0.0f);
    // The minimum is settled first, as the maximum is compared with it.
    m_MinDistance = std::isfinite(m_MinDistance) ? std::max(0.0f, m_MinDistance) : 1.0f;
    if (!std::isfinite(m_MaxDistance))
        m_MaxDistance = std::max(500.0f, m_MinDistance + 0.000001f);
    // In float the added 0.000001 is lost once the minimum reaches 32, so the two distances can
    // end up equal. ComputeRolloff therefore tests their difference before dividing by it.
    if (m_MaxDistance < m_MinDistance)
        m_MaxDistance = m_MinDistance + 0.000001f;
    AnimationCurve::KeyframeContainer& rolloff = m_RolloffCustomCurve.GetKeys();
    // Curves run over distance divided by maximum distance, so these two keys fade from full gain
    // at the source to silence at the maximum. Curves of two or more keys are left alone, and
    // their results are clamped where they are used.
    if (rolloff.empty())
    {
        m_RolloffCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
        m_RolloffCustomCurve.AddKey(Keyframe(1.0f, 0.0f));
    }
    else if (rolloff.size() == 1)
        rolloff[0].value = Clamp(rolloff[0].value, 0.0f, 1.0f);
    // The number beside each curve is its value when empty: pan level 1, spread 0.
    for (auto [curve, empty] : {std::pair<AnimationCurve*, float>{&m_PanLevelCustomCurve, 1.0f}, {&m_SpreadCustomCurve, 0.0f}})
    {
        if (curve->GetKeyCount() == 0)
            curve->AddKey(Keyframe(0.0f, empty));
        else if (curve->GetKeyCount() == 1)
            curve->GetKeys()[0].value = Clamp(curve->GetKeys()[0].value, 0.0f, 1.0f);
        // Keys were changed through GetKeys, behind the curve's back, so cached evaluation data
        // must be dropped.
        curve->InvalidateCache();
    }
    m_RolloffCustomCurve.InvalidateCache();
}

void AudioSource::AwakeFromLoad(int awakeMode)
{
    const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    // Groups are made before the settings are applied, for active objects alone.
    if (active)
        SetupGroups();
    ApplySettings();
    // Starts the velocity measurement from where the object is. Otherwise an object loaded at x =
    // 100 with a last position of 0 would, at 60 frames a second, seem to move at 6000 units a
    // second and give a wild Doppler shift.
    if (active && (awakeMode & (1 | 4 | 8)) != 0)
        if (Transform* transform = GetGameObject().QueryTransform())
            m_LastPosition = transform->GetPosition();
    AudioBehaviour::AwakeFromLoad(awakeMode);
}

void AudioSource::AddToManager()
{
    // The IsPlaying test keeps a source that is added again while sounding from starting over.
    if (m_PlayOnAwake && IsPlayMode() && !IsPlaying() && GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled())
        Play(0.0);
}

void AudioSource::RemoveFromManager() { Stop(true); }

// Mode 1 returns at once, leaving the groups in place. Otherwise the base class goes first and the
// groups are released after it; SetupGroups makes them again when next needed.
void AudioSource::Deactivate(int deactivateMode)
{
    if (deactivateMode == 1)
        return;
    AudioBehaviour::Deactivate(deactivateMode);
    ReleaseGroups();
}

void AudioSource::ReleaseGroups()
{
    for (AudioKitGroup** group : {&m_DryGroup, &m_WetGroup})
    {
        if (*group == nullptr)
            continue;
        // The pointer is cleared even when the release fails, so a group is never released twice
        // and SetupGroups can create a fresh one.
        AudioManager::LogKitError((*group)->Release(), GetInstanceID());
        *group = nullptr;
    }
}

// ---- Settings

void AudioSource::ApplyToChannels(void (*apply)(AudioSource& source, AudioKitChannel channel, float volumeScale))
{
    // The main channel has scale 1 and a one-shot its own: with volume 0.5, a one-shot started at
    // 0.4 plays at 0.2. One-shots in the list have a channel, because PlayOneShot drops a record
    // without one.
    if (!m_Channel.IsNull())
        apply(*this, m_Channel, 1.0f);
    for (OneShot* record : m_OneShots)
        apply(*this, record->channel, record->volumeScale);
}

void AudioSource::SetVolume(float volume)
{
    // NaN would reach every sample of the mix.
    if (std::isnan(volume))
        return;
    m_Volume = Clamp(volume, 0.0f, 1.0f);
    ApplyToChannels([](AudioSource& s, AudioKitChannel c, float scale) { c.SetVolume(s.m_Volume * scale); });
}

// Infinite and NaN pitches are refused with an error and the old pitch stays. Finite values are
// limited here for movie clips alone, to 0..3; the -3..3 range is applied by ClampSettings.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        ErrorStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        ErrorStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (const AudioClip* clip = m_AudioClip; clip != nullptr && clip->IsMovieClip())
        pitch = Clamp(pitch, 0.0f, 3.0f);
    m_Pitch = pitch;
    const bool hasClip = !m_AudioClip.IsNull();
    // Pitch scales the sound's own rate: a 44100 sound at pitch 0.5 runs at 22050. A main channel
    // that plays a filter without a clip keeps its frequency.
    if (!m_Channel.IsNull() && hasClip)
        m_Channel.SetFrequency(SoundFrequency(m_Channel) * m_Pitch);
    for (OneShot* record : m_OneShots)
        record->channel.SetFrequency(SoundFrequency(record->channel) * m_Pitch);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ApplyToChannels([](AudioSource& s, AudioKitChannel c, float) { c.SetMute(s.m_Mute); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (!m_Channel.IsNull())
        m_Channel.SetMode(loop ? kAudioKitModeLoopNormal : kAudioKitModeLoopOff);
    // One-shots are kept from looping even when the source loops; a looping one would never end by
    // itself.
    for (OneShot* record : m_OneShots)
        record->channel.SetMode(kAudioKitModeLoopOff);
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::max(0, std::min(255, priority));
    ApplyToChannels([](AudioSource& s, AudioKitChannel c, float) { c.SetPriority(s.m_Priority); });
}

void AudioSource::SetPan(float pan)
{
    // Clamp would turn NaN into 1, a hard pan to one side, so NaN is dropped and the old pan
    // stays.
    if (std::isnan(pan))
        return;
    m_Pan2D = Clamp(pan, -1.0f, 1.0f);
    ApplyToChannels([](AudioSource& s, AudioKitChannel c, float) { c.SetPan(s.m_Pan2D); });
}

void AudioSource::SetDopplerLevel(float level)
{
    if (std::isnan(level))
        return;
    m_DopplerLevel = Clamp(level, 0.0f, 5.0f);
    ApplyToChannels([](AudioSource& s, AudioKitChannel c, float) { c.Set3DDopplerLevel(s.m_DopplerLevel); });
}

namespace
{
void ApplyDistances(AudioSource& s, AudioKitChannel c, float)
{
    // The kit wants the maximum not below the minimum.
    c.Set3DMinMaxDistance(s.GetMinDistance(), std::max(s.GetMinDistance(), s.GetMaxDistance()));
}

void ApplyCone(AudioSource& s, AudioKitChannel c, float)
{
    // Negative angles are stored as given and raised to 0 just for the kit.
    c.Set3DConeSettings(std::max(0.0f, s.GetConeInsideAngle()), std::max(0.0f, s.GetConeOutsideAngle()), s.GetConeOutsideVolume());
}
} // namespace

// May leave the stored maximum below the minimum. With a maximum of 500 and a new minimum of 600
// the channels get 600 for both, while m_MaxDistance stays 500.
void AudioSource::SetMinDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    m_MinDistance = std::max(0.0f, distance);
    ApplyToChannels(&ApplyDistances);
}

void AudioSource::SetMaxDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    // Unlike SetMinDistance, this one corrects the stored value: a maximum below the minimum is
    // raised to it.
    m_MaxDistance = std::max(m_MinDistance, distance);
    ApplyToChannels(&ApplyDistances);
}

void AudioSource::SetConeInsideAngle(float angle)
{
    if (!std::isfinite(angle))
        return;
    m_ConeInsideAngle = angle;
    ApplyToChannels(&ApplyCone);
}

void AudioSource::SetConeOutsideAngle(float angle)
{
    if (!std::isfinite(angle))
        return;
    m_ConeOutsideAngle = angle;
    ApplyToChannels(&ApplyCone);
}

void AudioSource::SetConeOutsideVolume(float volume)
{
    if (std::isnan(volume))
        return;
    m_ConeOutsideVolume = Clamp(volume, 0.0f, 1.0f);
    ApplyToChannels(&ApplyCone);
}

// This flag and the three after it act through routing or the reverb send, so SetupGroups is run
// again and sounds already playing change too.
void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    SetupGroups();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    SetupGroups();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_BypassReverbZones = bypass;
    SetupGroups();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    m_IgnoreListenerVolume = ignore;
    SetupGroups();
}

void AudioSource::SetClip(AudioClip* clip)
{
    // Setting the same clip again must not cut off its playback.
    if (PPtr<AudioClip>(clip) == m_AudioClip)
        return;
    // Stopped before the clip changes, so the stop event names the old clip. One-shots end as
    // well.
    Stop(true);
    m_AudioClip = PPtr<AudioClip>(clip);
}

// ---- Routing

void AudioSource::SetupGroups()
{
    // Can be called repeatedly: it creates missing groups once and then sets the routing again
    // from the current flags. Without an audio system, or before the manager's groups exist, it
    // does nothing, and Play calls it again later.
    AudioManager* manager = Manager();
    AudioKitSystem* system = manager != nullptr ? manager->GetKitSystem() : nullptr;
    if (system == nullptr || manager->GetGroup(AudioManager::kGroupFXUseVolume) == nullptr)
        return;
    if (m_DryGroup == nullptr && !AudioManager::LogKitError(system->CreateChannelGroup("Dry Group", &m_DryGroup), GetInstanceID()))
        m_DryGroup = nullptr;
    if (m_WetGroup == nullptr && !AudioManager::LogKitError(system->CreateChannelGroup("Wet Group", &m_WetGroup), GetInstanceID()))
        m_WetGroup = nullptr;
    // Routing needs both groups. If one could not be made the other is kept, and the next call
    // retries the missing one.
    if (m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    // Two flags choose one of four manager groups; bypassing listener effects while also ignoring
    // listener volume gives kGroupNoFXIgnoreVolume.
    AudioManager::Group target = m_BypassListenerEffects ? AudioManager::kGroupNoFXUseVolume : AudioManager::kGroupFXUseVolume;
    if (m_IgnoreListenerVolume)
        target = m_BypassListenerEffects ? AudioManager::kGroupNoFXIgnoreVolume : AudioManager::kGroupFXIgnoreVolume;
    AudioKitGroup* targetGroup = manager->GetGroup(target);
    // Bypassed, the dry group feeds the target directly and sound never meets the units in the wet
    // group. Otherwise the path is dry, wet, target.
    if (m_BypassEffects)
        AudioManager::LogKitError(targetGroup->AddGroup(m_DryGroup), GetInstanceID());
    else
    {
        AudioManager::LogKitError(m_WetGroup->AddGroup(m_DryGroup), GetInstanceID());
        AudioManager::LogKitError(targetGroup->AddGroup(m_WetGroup), GetInstanceID());
    }
    if (GetGameObjectPtr() != nullptr)
    {
        GameObject& go = GetGameObject();
        // Built-in filter units are also switched on or off to match the flag. The class ID is
        // tested before the cast, as the list holds components of other types.
        for (int i = 0; i < go.GetComponentCount(); ++i)
            if (IsDerivedFrom(go.GetComponentClassIDAtIndex(i), AudioFilter::kClassID))
                if (AudioKitDSP* unit = static_cast<AudioFilter&>(go.GetComponentAtIndex(i)).GetOrCreateUnit())
                    unit->SetActive(!m_BypassEffects);
    }
    AudioKitChannelReverbProperties send;
    // 0 is the full send and -10000 the lowest, the same limits AudioReverbZone uses for its room
    // level. A new channel gets its send when Play or PlayOneShot calls ApplySettings, which runs
    // this method.
    send.room = m_BypassReverbZones ? -10000 : 0;
    if (!m_Channel.IsNull())
        m_Channel.SetReverbProperties(send);
    for (OneShot* record : m_OneShots)
        record->channel.SetReverbProperties(send);
}

// Gathers the DSP units of the object's filters in component order and returns whether there are
// some. firstCustom and firstIsBuiltin describe the first component that yielded a unit, which
// decides whether a source without a clip can play. With create false, a script's filter counts
// only if it already has a unit.
bool AudioSource::CollectFilterUnits(bool create, std::vector<AudioKitDSP*>& units, AudioCustomFilter** firstCustom, bool& firstIsBuiltin)
{
    units.clear();
    firstIsBuiltin = false;
    if (firstCustom != nullptr)
        *firstCustom = nullptr;
    if (GetGameObjectPtr() == nullptr)
        return false;
    GameObject& go = GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        const int classID = go.GetComponentClassIDAtIndex(i);
        Component& component = go.GetComponentAtIndex(i);
        AudioKitDSP* unit = nullptr;
        AudioCustomFilter* custom = nullptr;
        bool builtin = false;
        if (IsDerivedFrom(classID, AudioFilter::kClassID))
        {
            unit = static_cast<AudioFilter&>(component).GetOrCreateUnit();
            builtin = true;
        }
        else if (IsDerivedFrom(classID, MonoBehaviour::kClassID))
        {
            MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
            if (create)
                behaviour.GetOrCreateDSP();
            custom = AudioCustomFilter::FindForOwner(behaviour);
            unit = custom == nullptr ? nullptr : create ? custom->GetOrCreateUnit() : custom->GetUnit();
        }
        // A script without an audio filter lands here and does not count as the first filter.
        if (unit == nullptr)
            continue;
        if (units.empty())
        {
            firstIsBuiltin = builtin;
            if (firstCustom != nullptr)
                *firstCustom = custom;
        }
        units.push_back(unit);
    }
    return !units.empty();
}

// Puts the object's filter units into the wet group; without that group there is nowhere to put
// them. Play and PlayOneShot call it for each new channel.
void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<AudioKitDSP*> units;
    bool builtin = false;
    CollectFilterUnits(true, units, nullptr, builtin);
    for (AudioKitDSP* unit : units)
    {
        // This unit is the sound itself, played on the main channel. Putting it in the wet group
        // would take it from its channel and make it an effect on its own output.
        if (unit == m_DirectUnit)
            continue;
        // Detached first because the unit may still be in the group from an earlier call.
        AudioManager::LogKitError(unit->Remove(), GetInstanceID());
        AudioManager::LogKitError(m_WetGroup->AddDSP(unit), GetInstanceID());
    }
}

// Does not test for idleness itself: Stop and ChannelEnded call it when no main channel or
// one-shot is left. It passes create = false so that script filters are not given a unit just to
// have it removed. The source then leaves the manager's lists.
void AudioSource::RemoveFilterUnitsIfIdle()
{
    std::vector<AudioKitDSP*> units;
    bool builtin = false;
    CollectFilterUnits(false, units, nullptr, builtin);
    for (AudioKitDSP* unit : units)
        AudioManager::LogKitError(unit->Remove(), GetInstanceID());
    if (AudioManager* manager = Manager())
        manager->RemoveSource(*this);
}

// Sends the stored settings to the live channels, going through the setters where there is one. A
// new channel must already be in m_Channel or m_OneShots, or it is missed.
void AudioSource::ApplySettings()
{
    ApplyToChannels(&ApplyCone);
    SetupGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    ApplyToChannels(&ApplyDistances);
    SetPan(m_Pan2D);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    AudioClip* clip = m_AudioClip;
    // Without a clip the mode stays as Play set it for a directly played filter.
    if (clip != nullptr && !m_Channel.IsNull())
        m_Channel.SetMode(clip->Get3D() ? kAudioKitMode3D : kAudioKitMode2D);
}

// ---- Playback

bool AudioSource::CanPlay(bool warn) const
{
    const bool can = GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    if (!can && warn)
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
    return can;
}

// Either resumes a paused main channel, restarts a running one or starts a new one; one-shots are
// left alone. The time argument is handed to the manager's scheduler and has no effect on a
// resume.
void AudioSource::Play(double time)
{
    AudioManager* manager = Manager();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    if (!CanPlay(true))
        return;
    SetupGroups();
    AudioClip* clip = m_AudioClip;
    // Checked before the current channel is touched, so a clip that is still loading does not cut
    // off what is playing.
    if (clip != nullptr && !clip->ReadyToPlay())
        return;
    // While the manager is paused a sound is prepared but held, unless this source ignores the
    // listener's pause.
    const bool holdPaused = manager->GetPause() && !m_IgnoreListenerPause;
    if (!m_Channel.IsNull())
    {
        m_Channel.SetChannelGroup(m_DryGroup);
        bool paused = false;
        if (m_Channel.GetPaused(&paused) == kAudioKitOK && paused)
        {
            // A channel the manager paused resumes where it was.
            ApplySettings();
            m_Channel.SetPaused(holdPaused);
            if (clip != nullptr)
                m_Channel.SetMode(clip->Get3D() ? kAudioKitMode3D : kAudioKitMode2D);
            m_Paused = holdPaused;
            manager->AddToActiveList(*this, holdPaused);
            return;
        }
        // A running channel starts over. One-shots keep playing, and the log gets a stop before
        // the new play.
        Stop(false);
    }

    AudioKitChannel channel;
    if (clip != nullptr)
        channel = clip->CreateChannel(this);
    else
    {
        std::vector<AudioKitDSP*> units;
        AudioCustomFilter* custom = nullptr;
        bool builtin = false;
        // With neither a clip nor a filter there is nothing to sound.
        if (!CollectFilterUnits(true, units, &custom, builtin))
            return;
        // The first filter must be a script's. With a script filter followed by a low-pass, the
        // script is the sound and the low-pass processes it; in the opposite order there is a
        // warning and no channel.
        if (custom != nullptr)
        {
            custom->SetPlayingSource(this);
            m_DirectUnit = units[0];
            m_DirectFilter = custom;
            // The unit may still sit in the wet group as an effect, so it is detached before it
            // becomes a sound.
            m_DirectUnit->Remove();
            AudioManager::LogKitError(manager->GetKitSystem()->PlayDSP(m_DirectUnit, true, &channel), GetInstanceID());
            if (!channel.IsNull())
                AudioManager::LogKitError(channel.SetMode(kAudioKitMode3D), GetInstanceID());
        }
        else if (builtin)
        {
            char text[512];
            std::snprintf(text, sizeof(text),
                "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).",
                GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : "");
            WarningStringObject(text, GetInstanceID());
        }
    }
    if (channel.IsNull())
        return;
    // Stored before the calls below, because ApplySettings reaches channels through m_Channel.
    // m_DirectUnit is set by now as well, so ApplyFilters skips it.
    m_Channel = channel;
    channel.SetChannelGroup(m_DryGroup);
    ApplyFilters();
    channel.SetUserData(this);
    ApplySettings();
    // Gives the channel its position, velocity and distance-based levels before the pause state is
    // decided at the end.
    UpdateChannel(channel);
    channel.SetPosition(m_StartPosition, kAudioKitTimeUnitPCM);
    manager->ScheduleSource(*this, time);
    m_Paused = false;
    // A delayed start waits, paused, for the manager to set its start clock:
    // it must not sound before it.
    channel.SetPaused(holdPaused || time != 0.0);
    manager->AddToActiveList(*this, holdPaused);
    ReportAudioPlayEvent(AudioPlayEvent::kPlay, clip != nullptr ? clip->GetName() : nullptr, GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : nullptr);
}

// Ends the main channel and, if asked, the one-shots. It may be called on an idle source: the stop
// event is reported only when there was a main channel.
void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledDelay = false;
    if (!m_Channel.IsNull())
    {
        m_Channel.Stop();
        m_Channel = AudioKitChannel();
        const AudioClip* clip = m_AudioClip;
        ReportAudioPlayEvent(AudioPlayEvent::kStop, clip != nullptr ? clip->GetName() : nullptr, GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : nullptr);
    }
    if (stopOneShots)
    {
        for (OneShot* record : m_OneShots)
        {
            record->channel.Stop();
            DeleteObjectWithLabel(record, kMemAudio);
        }
        m_OneShots.clear();
    }
    // A directly played filter is released from its role, so that it can serve as an ordinary
    // effect next time.
    if (m_DirectUnit != nullptr)
    {
        m_DirectUnit->Remove();
        if (m_DirectFilter != nullptr)
            m_DirectFilter->SetPlayingSource(nullptr);
        m_DirectUnit = nullptr;
        m_DirectFilter = nullptr;
    }
    // One-shots that are still playing need the filters, so the units stay until the last one is
    // gone.
    if (m_OneShots.empty())
        RemoveFilterUnitsIfIdle();
}

void AudioSource::Pause()
{
    // Remembered even without a channel; IsPlaying uses it to tell a pause asked for here from one
    // imposed by the manager. One-shots are not affected.
    m_Paused = true;
    if (!m_Channel.IsNull())
        m_Channel.SetPaused(true);
}

// Clears up after a channel that has finished, whether main or one-shot. An unknown channel
// changes no record, and unlike Stop this reports no event.
void AudioSource::ChannelEnded(AudioKitChannel channel)
{
    if (!m_Channel.IsNull() && channel == m_Channel)
    {
        m_HasScheduledDelay = false;
        m_Channel.Stop();
        m_Channel = AudioKitChannel();
        if (m_DirectUnit != nullptr)
        {
            m_DirectUnit->Remove();
            if (m_DirectFilter != nullptr)
                m_DirectFilter->SetPlayingSource(nullptr);
            m_DirectUnit = nullptr;
            m_DirectFilter = nullptr;
        }
    }
    else
    {
        for (size_t i = 0; i < m_OneShots.size(); ++i)
        {
            if (m_OneShots[i]->channel != channel)
                continue;
            OneShot* record = m_OneShots[i];
            // Taken out of the list before it is deleted, so the list never holds a dead pointer.
            // The loop then ends, as a channel belongs to one record.
            m_OneShots.erase(m_OneShots.begin() + long(i));
            record->channel.Stop();
            DeleteObjectWithLabel(record, kMemAudio);
            break;
        }
    }
    if (m_Channel.IsNull() && m_OneShots.empty())
        RemoveFilterUnitsIfIdle();
}

// Starts a clip on a channel of its own, beside the main channel and other one-shots. The record
// made here is owned by m_OneShots and freed when the sound ends or the source stops it.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = Manager();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    if (!CanPlay(true))
        return;
    SetupGroups();
    // The 16-byte alignment is needed: it keeps the lowest address bit clear for kOneShotTag.
    OneShot* record = new (AllocateWithLabel(sizeof(OneShot), 16, kMemAudio, kAllocateOptionNone, __FILE__, __LINE__)) OneShot();
    record->channel = clip.CreateChannel(this);
    ApplyFilters();
    if (record->channel.IsNull())
    {
        DeleteObjectWithLabel(record, kMemAudio);
        return;
    }
    record->channel.SetUserData(OneShotUserData(record));
    record->clip = PPtr<AudioClip>(&clip);
    // NaN or infinity would spoil the volume product, so they become 1. Finite scales are kept as
    // they are, above 1 too.
    record->volumeScale = std::isfinite(volumeScale) ? volumeScale : 1.0f;
    record->source = this;
    record->channel.SetChannelGroup(m_DryGroup);
    if (Transform* transform = GetGameObject().QueryTransform())
    {
        const Vector3f position = transform->GetPosition();
        // Places the sound at the object now, with no velocity; UpdateChannels supplies that on
        // later updates.
        record->channel.Set3DAttributes(&position, nullptr);
    }
    // Listed before ApplySettings, which finds one-shots through this list.
    m_OneShots.push_back(record);
    ApplySettings();
    const bool holdPaused = manager->GetPause() && !m_IgnoreListenerPause;
    record->channel.SetPaused(holdPaused);
    manager->AddToActiveList(*this, holdPaused);
    ReportAudioPlayEvent(AudioPlayEvent::kPlayOneShot, clip.GetName(), GetGameObject().GetName());
}

// Speaks of the main channel alone. Unless the source was paused, a valid channel counts as
// playing even when it is held back by the manager's pause or waiting for a delayed start. After a
// pause the kit's own state decides.
bool AudioSource::IsPlaying() const
{
    if (m_Channel.IsNull())
        return false;
    AudioKitChannel channel = m_Channel;
    bool playing = false;
    bool paused = false;
    channel.IsPlaying(&playing);
    if (channel.GetPaused(&paused) != kAudioKitOK)
        return false;
    if (!m_Paused)
        return true;
    return playing && !paused;
}

void AudioSource::PauseOneShots()
{
    for (OneShot* record : m_OneShots)
        record->channel.SetPaused(true);
}

void AudioSource::ResumeOneShots()
{
    AudioManager* manager = Manager();
    // One-shots stay paused as long as the manager's pause applies to this source.
    if (manager != nullptr && manager->GetPause() && !m_IgnoreListenerPause)
        return;
    for (OneShot* record : m_OneShots)
        record->channel.SetPaused(false);
}

void AudioSource::ShiftScheduledDelay(uint64_t samples)
{
    uint64_t delay = 0;
    if (m_Channel.GetDelay(&delay) != kAudioKitOK)
        return;
    // Adds without wrapping round. A delay 5 below UINT64_MAX shifted by 10 would wrap to 4 and
    // start at once; it stays at UINT64_MAX instead.
    const uint64_t shifted = delay > UINT64_MAX - samples ? UINT64_MAX : delay + samples;
    m_Channel.SetDelay(shifted);
}

// Takes down what the source uses in the kit, in order of use: channels first, then the filter
// units they played through, then the groups.
void AudioSource::Cleanup()
{
    Stop(true);
    if (GetGameObjectPtr() != nullptr)
    {
        GameObject& go = GetGameObject();
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            const int classID = go.GetComponentClassIDAtIndex(i);
            Component& component = go.GetComponentAtIndex(i);
            if (IsDerivedFrom(classID, AudioFilter::kClassID))
                static_cast<AudioFilter&>(component).ReleaseUnit();
            else if (IsDerivedFrom(classID, MonoBehaviour::kClassID))
                if (AudioCustomFilter* custom = AudioCustomFilter::FindForOwner(static_cast<MonoBehaviour&>(component)))
                    custom->ReleaseUnit();
        }
    }
    ReleaseGroups();
}

// ---- Updates

void AudioSource::UpdateFrame()
{
    // Mode 0 means not yet asked. HasRigidbody's answer is then kept, and it picks the one update
    // that moves the channels: UpdateFixed for 1, UpdateFrame for 2.
    if (m_RigidbodyMode == 0 && GetGameObjectPtr() != nullptr)
        m_RigidbodyMode = AudioManager::HasRigidbody(GetGameObject());
    if (m_RigidbodyMode == 2)
        UpdateChannels();
}

void AudioSource::UpdateFixed()
{
    if (m_RigidbodyMode == 0 && GetGameObjectPtr() != nullptr)
        m_RigidbodyMode = AudioManager::HasRigidbody(GetGameObject());
    if (m_RigidbodyMode == 1)
        UpdateChannels();
}

void AudioSource::UpdateChannels()
{
    if (!GetEnabled() || GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    // The index moves on only when a record stays, since erasing one shifts the next into its
    // place.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        OneShot* record = m_OneShots[i];
        bool playing = true;
        // A failed query does not end the sound by itself; UpdateChannel decides, and returns
        // false for an invalid handle.
        if (record->channel.IsPlaying(&playing) != kAudioKitOK)
            playing = true;
        if (playing && UpdateChannel(record->channel))
        {
            ++i;
            continue;
        }
        record->channel.Stop();
        DeleteObjectWithLabel(record, kMemAudio);
        m_OneShots.erase(m_OneShots.begin() + long(i));
    }
    if (m_Channel.IsNull())
        return;
    bool paused = false;
    const int result = m_Channel.GetPaused(&paused);
    if (result == kAudioKitErrInvalidHandle)
    {
        // Finished and reused by the kit.
        m_HasScheduledDelay = false;
        m_Channel = AudioKitChannel();
        return;
    }
    // A paused channel is not moved; it catches up once it runs again.
    if (!paused)
        UpdateChannel(m_Channel);
}

// Moves one channel to the object and refreshes its distance-based levels. False means an invalid
// handle or no transform, upon which UpdateChannels drops a one-shot.
bool AudioSource::UpdateChannel(AudioKitChannel channel)
{
    bool playing = false;
    if (channel.IsNull() || channel.IsPlaying(&playing) == kAudioKitErrInvalidHandle)
        return false;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr)
        return false;
    const Vector3f position = transform->GetPosition();
    Vector3f velocity;
    Component* body = GetGameObject().QueryComponent(kRigidbodyClassID);
    IPhysics* physics = GetPhysicsInterface();
    // A rigid body's own velocity is preferred. Otherwise it comes from the movement since the
    // last update: 0.1 units in a step of 0.02 seconds is 5 units a second.
    if (body != nullptr && physics != nullptr)
        // The rigid body's class is the physics module's; its Component
        // base is its first and only base.
        velocity = physics->GetRigidBodyVelocity(*static_cast<Rigidbody*>(static_cast<void*>(body)));
    else if (TimeManager* time = GetTimeManagerPtr())
        velocity = (position - m_LastPosition) * time->GetInvDeltaTime();
    Vector3f orientation = QuaternionToEulerAngles(transform->GetRotation());
    const float length = Magnitude(orientation);
    orientation = length > 0.00001f ? orientation / length : Vector3f();
    channel.Set3DConeOrientation(orientation);
    channel.Set3DAttributes(&position, &velocity);

    AudioManager* manager = Manager();
    AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    if (listener != nullptr)
    {
        const float distance = Magnitude(position - listener->GetLastPosition());
        // A maximum distance of 0 would divide 0 by 0.
        const float x = m_MaxDistance > 0.0f ? distance / m_MaxDistance : 0.0f;
        // At distance 125 with a maximum of 500, x is 0.25. A spread curve value of 0.1 there
        // means 36 degrees.
        channel.Set3DPanLevel(Clamp(EvaluateAudioCurve(m_PanLevelCustomCurve, x), 0.0f, 1.0f));
        if (!m_AudioClip.IsNull())
            channel.Set3DSpread(Clamp(EvaluateAudioCurve(m_SpreadCustomCurve, x) * 360.0f, 0.0f, 360.0f));
        if (AudioLowPassFilter* lowPass = static_cast<AudioLowPassFilter*>(GetGameObject().QueryComponent(AudioLowPassFilter::kClassID)))
        {
            // Only a curve of two or more keys drives the cutoff; with fewer the filter keeps its
            // own value.
            if (lowPass->m_LowpassLevelCustomCurve.GetKeyCount() > 1)
            {
                // Curve value 0 gives 22000, 0.5 gives 11005 and 1 gives 10; NaN becomes 5000.
                const float cutoff = 22000.0f - 21990.0f * EvaluateAudioCurve(lowPass->m_LowpassLevelCustomCurve, x);
                lowPass->m_CutoffFrequency = ClampOrDefault(cutoff, 10.0f, 22000.0f, 5000.0f);
                lowPass->ApplyParameters();
            }
        }
    }
    m_LastPosition = position;
    return true;
}

// Gain from 0 to 1 for a distance, according to the rolloff mode. A mode outside the three cases
// leaves the gain at 1.
float AudioSource::ComputeRolloff(float distance) const
{
    const float m = m_MinDistance;
    const float M = m_MaxDistance;
    float gain = 1.0f;
    switch (m_RolloffMode)
    {
        case kRolloffLogarithmic:
        {
            AudioManager* manager = Manager();
            const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
            // The scale stretches just the part beyond the minimum. With a minimum of 1, distance
            // 11 and scale 2 it becomes 21, so the gain is 1/21 and not 1/11.
            if (distance > m && scale != 1.0f)
                distance = m + scale * (distance - m);
            // Inside the minimum distance the quotient exceeds 1 and is clamped at the end. The
            // small floor avoids dividing by zero.
            gain = m / std::max(distance, 0.000001f);
            break;
        }
        case kRolloffLinear:
            // With distances of 1 and 500, a listener at 250.5 gets 0.5. Equal or reversed
            // distances give full gain.
            gain = M - m > 0.0f ? (M - distance) / (M - m) : 1.0f;
            break;
        case kRolloffCustom:
            gain = M > 0.0f ? EvaluateAudioCurve(m_RolloffCustomCurve, distance / M) : 1.0f;
            break;
        default:
            break;
    }
    // NaN becomes silence here, not full volume.
    return ClampOrDefault(gain, 0.0f, 1.0f, 0.0f);
}

// Finds the source behind a channel from its user data. Data that is missing or already cleared
// gives gain 0, so a channel being torn down goes silent.
float AudioSource::RolloffCallback(AudioKitChannel channel, float distance)
{
    void* userData = nullptr;
    if (channel.GetUserData(&userData) != kAudioKitOK || userData == nullptr)
        return 0.0f;
    const AudioSource* source = nullptr;
    if (OneShot* record = AsOneShot(userData))
        source = record->source;
    else
        source = static_cast<const AudioSource*>(userData);
    return source != nullptr ? source->ComputeRolloff(distance) : 0.0f;
}

void AudioSource::InitializeClass()
{
    // Tools that write data start the classes without a dispatcher.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        dispatcher->RegisterMessageCallback(kClassID, kOnDidAddComponent, &OnDidAddComponent, Component::kClassID);
}
