#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Objects/GameManager.h"

class WWW;
class AudioSource;
class AudioListener;
class AudioReverbZone;
class AudioCustomFilter;
class GameObject;

using AudioSourceNode = ListNode<AudioSource>;
using AudioListenerNode = ListNode<AudioListener>;
using AudioReverbZoneNode = ListNode<AudioReverbZone>;

// The managed sample arrays shared by the script callbacks on the mixer
// thread, each kept alive by a collector handle.
struct AudioScriptBuffers
{
    ScriptingGCHandle pcmHandle = 0;
    ScriptingArrayPtr pcmArray = nullptr;
    int pcmLength = 0;
    ScriptingGCHandle filterHandle = 0;
    ScriptingArrayPtr filterArray = nullptr;
    int filterLength = 0;
};

// The project's audio settings and the owner of the audio kit: it starts and
// stops the kit, builds the master groups every sound plays through, keeps
// the enabled listeners, playing and paused sources, pending starts and
// reverb zones, drives them per frame and per fixed step, and follows the
// player's pause.
class AudioManager : public GlobalGameManager
{
public:
    TEVLO_CLASS(AudioManager, GlobalGameManager)
    enum Group
    {
        kGroupFXIgnoreVolume = 0,
        kGroupFXUseVolume,
        kGroupNoFXIgnoreVolume,
        kGroupNoFXUseVolume,
        kGroupCount,
    };

    AudioManager(MemoryLabel label, ObjectCreationMode mode);
    ~AudioManager() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();

    bool InitAudioSystem();
    void CloseAudioSystem();
    void ReloadAudioSystem();

    void SetPause(bool paused);
    bool GetPause() const { return m_Paused; }
    void Update();
    void FixedUpdate();

    void ScheduleSource(AudioSource& source, double time);
    void AddToActiveList(AudioSource& source, bool paused);
    void RemoveSource(AudioSource& source);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    AudioListener* GetActiveListener() const;
    void AddReverbZone(AudioReverbZone& zone);
    void RemoveReverbZone(AudioReverbZone& zone);
    void UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up, const Vector3f& forward);
    // 1 when the game object or an ancestor has a rigid body, else 2.
    static int HasRigidbody(GameObject& gameObject);

    AudioKitChannel PlaySound(AudioKitSound* sound, bool paused);
    // Null without a kit system or when the kit refuses (the last error says why).
    AudioKitSound* CreateSound(const void* nameOrData, uint32_t mode, const AudioKitCreateSoundInfo& info, bool isStream, bool useHardware);
    // A sound read from `download` through the kit's file callbacks: a
    // stream, a compressed sample or a decoded sample of the bytes received.
    AudioKitSound* CreateWebSound(WWW* download, int type, int format, int frequency, int channels, bool threeD, bool stream, bool compressed);
    bool CheckKitResult(int result, const char* context);
    // The text of a failed kit call, logged as an error; false on failure.
    static bool LogKitError(int result, int instanceID = 0);
    AudioScriptBuffers& GetScriptBuffers();

    // Null unless the kit is started (between a successful start and the close).
    AudioKitSystem* GetKitSystem() const { return m_ReadySystem.load(std::memory_order_acquire); }
    AudioKitGroup* GetGroup(Group group) const { return m_Groups[group]; }
    std::string GetLastErrorText() const;
    int GetLastErrorCode() const;

    // Settings.
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetRolloffScale() const { return m_RolloffScale; }
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    void SetDopplerFactor(float factor) { m_DopplerFactor = factor; }
    float GetSpeedOfSound() const { return m_SpeedOfSound; }
    int GetDefaultSpeakerMode() const { return m_DefaultSpeakerMode; }
    void SetDefaultSpeakerMode(int mode) { m_DefaultSpeakerMode = mode; }
    int GetSpeakerMode() const { return m_SpeakerMode; }
    int GetDSPBufferSize() const { return m_DSPBufferSize; }
    void SetDSPBufferSize(int size) { m_DSPBufferSize = size; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }
    uint64_t GetPausedDSPTime() const { return m_PausedDSPTime; }
    // The kit's output rate, 0 without a kit system.
    int GetOutputRate() const;
    uint64_t GetDSPClock() const;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    bool InitOutput(AudioKitSystem& system);
    void ProcessScheduledSources();
    void ReleaseScriptBuffers();
    void StoreLastError(int result);

    // Serialized settings.
    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    float m_SpeedOfSound = 347.0f;
    float m_DopplerFactor = 1.0f;
    int m_DefaultSpeakerMode = kAudioKitSpeakerModeStereo;
    int m_DSPBufferSize = 0;
    bool m_DisableAudio = false;

    float m_AppliedVolume = 1.0f;
    bool m_Paused = false;
    List<AudioSourceNode> m_Playing;
    List<AudioSourceNode> m_PausedSources;
    List<AudioListenerNode> m_Listeners;
    List<AudioSourceNode> m_Scheduled;
    List<AudioReverbZoneNode> m_ReverbZones;
    AudioKitSystem* m_System = nullptr;
    std::atomic<AudioKitSystem*> m_ReadySystem{nullptr};
    AudioKitGroup* m_Master = nullptr;
    AudioKitGroup* m_Groups[kGroupCount] = {};
    int m_SpeakerMode = kAudioKitSpeakerModeStereo;
    int m_DriverCaps = 0;
    int m_DriverSpeakerMode = kAudioKitSpeakerModeStereo;
    // Clips load on the loading thread too.
    mutable std::mutex m_LastErrorMutex;
    std::string m_LastErrorText;
    int m_LastErrorCode = 0;
    AudioScriptBuffers* m_ScriptBuffers = nullptr;
    uint64_t m_PausedDSPTime = 0;
    uint64_t m_LastPauseClock = 0;
};

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();
// The manager whose output runs, for code on the mixer thread (set when its
// output starts, cleared before the output stops); null otherwise.
AudioManager* GetMixerAudioManager();
