/*
 * Declares the settings and playback state of one sound source and the calls that drive them.
 * Playback runs on one main channel plus a list of one-shot records, whose addresses double as
 * their channels' user data, so code that is handed nothing but a channel can find the source
 * again. The manager links a source into its lists through two embedded nodes and handles a
 * delayed start from outside, through the requested time and a separate flag. Several small
 * setters just store their value, while the others are defined elsewhere.
 */
#pragma once
#include <vector>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Objects/PPtr.h"

class AudioClip;
class AudioCustomFilter;

// A source keeps its mode as a plain int and SetRolloffMode() stores what it is given, so
// ComputeRolloff() can meet a number outside these three. A mode of 7, for example, has to give a
// gain of 1 at any distance.
enum AudioRolloffMode : int
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2,
};

// A component that plays clips at its game object's position: one main
// channel plus the one-shot channels, routed through its own dry and wet
// groups into the manager's master groups.
class AudioSource : public AudioBehaviour
{
public:
    TEVLO_CLASS(AudioSource, AudioBehaviour)

    // One PlayOneShot channel. Its channel carries the record's address with
    // the lowest bit set as user data; the main channel carries the source.
    struct OneShot
    {
        // The record holds pointers, so its address is even and the lowest bit is free to mark it.
        // Code that reads the user data has to test that bit first and clear it before using the
        // address.
        AudioKitChannel channel;
        PPtr<AudioClip> clip;
        float volumeScale = 1.0f;
        // Leads from a one-shot channel back to its source: the user data gives the record, and
        // the record gives this pointer.
        AudioSource* source = nullptr;
    };

    AudioSource(MemoryLabel label, ObjectCreationMode mode);
    ~AudioSource() override;
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Deactivate(int deactivateMode) override;
    TEVLO_DECLARE_TRANSFERS();

    // ---- Settings
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority);
    float GetPan() const { return m_Pan2D; }
    void SetPan(float pan);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    // The minimum wins over a smaller maximum: with a minimum of 5, asking for 2 leaves the
    // maximum at 5. Set the minimum first when changing both.
    void SetMaxDistance(float distance);
    float GetConeInsideAngle() const { return m_ConeInsideAngle; }
    void SetConeInsideAngle(float angle);
    float GetConeOutsideAngle() const { return m_ConeOutsideAngle; }
    void SetConeOutsideAngle(float angle);
    float GetConeOutsideVolume() const { return m_ConeOutsideVolume; }
    void SetConeOutsideVolume(float volume);
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool bypass);
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    void SetBypassReverbZones(bool bypass);
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    PPtr<AudioClip> GetClip() const { return m_AudioClip; }
    void SetClip(AudioClip* clip);
    // This and the two getters below return the member itself, so keys added by a caller change
    // the source in place, without any setter running.
    AnimationCurve& GetCustomRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }

    // ---- Playback
    void Play(double time = 0.0);
    void Stop(bool stopOneShots);
    void Pause();
    void PlayOneShot(AudioClip& clip, float volumeScale);
    bool IsPlaying() const;
    bool IsPaused() const { return m_Paused; }
    void PauseOneShots();
    void ResumeOneShots();
    void ChannelEnded(AudioKitChannel channel);
    void ShiftScheduledDelay(uint64_t samples);
    void Cleanup();
    void SetupGroups();
    void ApplySettings();
    void ApplyFilters();
    void UpdateFrame();
    void UpdateFixed();
    // The gain of a channel at a distance, by the rolloff mode.
    float ComputeRolloff(float distance) const;

    AudioKitChannel GetMainChannel() const { return m_Channel; }
    // A view of the live list, not a copy. Iterators into it do not survive a call that adds or
    // removes a record.
    const std::vector<OneShot*, StlAllocatorWithLabel<OneShot*, kMemAudio>>& GetOneShots() const { return m_OneShots; }
    bool HasScheduledStart() const { return m_HasScheduledDelay; }
    double GetRequestedStartTime() const { return m_ScheduledTime; }
    AudioKitGroup* GetDryGroup() const { return m_DryGroup; }
    AudioKitGroup* GetWetGroup() const { return m_WetGroup; }

    // The manager's lists, and what its scheduled-start pass needs.
    AudioSourceNode& GetListNode() { return m_Node; }
    AudioSourceNode& GetScheduleNode() { return m_ScheduleNode; }
    // Storing a time does not by itself make HasScheduledStart() true; MarkScheduledStart() sets
    // that flag separately.
    void SetScheduledTime(double time) { m_ScheduledTime = time; }
    void MarkScheduledStart() { m_HasScheduledDelay = true; }

    // The kit's 3D rolloff callback.
    static float RolloffCallback(AudioKitChannel channel, float distance);
    static void InitializeClass();

private:
    // Being a template over the transfer type, it lets reading and writing share one list of
    // fields, which keeps their order the same on both sides.
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    bool CollectFilterUnits(bool create, std::vector<AudioKitDSP*>& units, AudioCustomFilter** firstCustom, bool& firstIsBuiltin);
    void RemoveFilterUnitsIfIdle();
    bool UpdateChannel(AudioKitChannel channel);
    void UpdateChannels();
    // The callback is a plain function pointer, so a lambda passed here cannot capture anything.
    // What it needs has to arrive through the three arguments.
    void ApplyToChannels(void (*apply)(AudioSource& source, AudioKitChannel channel, float volumeScale));
    void ReleaseGroups();
    void StopAndClearChannels();
    bool CanPlay(bool warn) const;
    // The settings' ranges; NaN takes the default.
    void ClampSettings();

    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_RolloffCustomCurve;
    float m_ConeInsideAngle = 360.0f;
    float m_ConeOutsideAngle = 360.0f;
    float m_ConeOutsideVolume = 1.0f;
    int m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    float m_Pitch = 1.0f;
    float m_Volume = 1.0f;
    int m_RolloffMode = kRolloffLogarithmic;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    bool m_IgnoreListenerPause = false;
    // Holds pointers rather than records because the channels keep the records' addresses: when
    // the vector grows, the pointers move but the records stay where they are.
    std::vector<OneShot*, StlAllocatorWithLabel<OneShot*, kMemAudio>> m_OneShots;
    PPtr<AudioClip> m_AudioClip;
    AudioSourceNode m_Node;
    AudioKitChannel m_Channel;
    // A second node beside m_Node, so that the source can stand in the schedule list and in
    // another of the manager's lists at the same time.
    AudioSourceNode m_ScheduleNode;
    double m_ScheduledTime = 0.0;
    // Both groups start as null, so callers of GetDryGroup() and GetWetGroup() have to allow for
    // null.
    AudioKitGroup* m_DryGroup = nullptr;
    AudioKitGroup* m_WetGroup = nullptr;
    bool m_IgnoreListenerVolume = false;
    bool m_PlayOnAwake = true;
    bool m_HasScheduledDelay = false;
    int m_RigidbodyMode = 0;
    Vector3f m_LastPosition;
    uint32_t m_StartPosition = 0;
    // Starts as true, so IsPaused() alone does not tell that a sound was started and then paused.
    bool m_Paused = true;
    AudioKitDSP* m_DirectUnit = nullptr;
    AudioCustomFilter* m_DirectFilter = nullptr;
};
