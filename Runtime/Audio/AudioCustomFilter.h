#pragma once
#include <atomic>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

class MonoBehaviour;
class AudioSource;
struct ScriptDomain;

// The kit unit of one script component whose script has OnAudioFilterRead.
// The kit calls it on its mixer thread; everything the call reads is fixed
// when the unit is made (the managed instance, pinned by a collector handle,
// and the method) or atomic (the enabled state), so the mixer thread never
// reads the component itself while the main thread changes or destroys it.
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour& owner);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    void CreateUnit();
    AudioKitDSP* GetOrCreateUnit();
    AudioKitDSP* GetUnit() const { return m_Unit; }
    // Stops a source that plays the unit directly, then releases the unit
    // (waiting for a callback in progress to return).
    void ReleaseUnit();
    void SetEnabled(bool enabled);
    MonoBehaviour& GetOwner() const { return m_Owner; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    bool IsInCallback() const { return m_InCallback.load(); }

    static int ReadCallback(void* userData, const float* in, float* out, unsigned frames, int channels);
    // The filter of a script component, null when it has none.
    static AudioCustomFilter* FindForOwner(const MonoBehaviour& owner);
    // Every filter's unit goes (the kit shuts down); the filters stay.
    static void ReleaseAllUnits();

private:
    int Read(const float* in, float* out, unsigned frames, int channels);

    ScriptDomain* m_Domain = nullptr;
    AudioKitDSP* m_Unit = nullptr;
    MonoBehaviour& m_Owner;
    std::atomic<bool> m_InCallback{false};
    AudioSource* m_PlayingSource = nullptr;
    std::atomic<bool> m_Enabled{false};
    ScriptingGCHandle m_InstanceHandle = 0;
    ScriptingObjectPtr m_Instance = nullptr;
    ScriptingMethodPtr m_Method = nullptr;
    int m_OwnerInstanceID = 0;
    // Set when a release gave up waiting for a callback that never
    // returned: the filter is then left allocated.
    bool m_Abandoned = false;

public:
    bool IsAbandoned() const { return m_Abandoned; }
};
