/*
 * Owns the kit's system object and runs the game's sound from it: start-up, shutdown, reload,
 * global pause, scheduled starts and per-frame updates. AwakeFromLoad brings the system up through
 * InitAudioSystem and InitOutput, and the ready pointer is set only once the channel groups stand.
 * Sources, listeners and reverb zones are linked into the manager's lists, which Update walks. A
 * source given to ScheduleSource waits in its own list until the next Update sets its start and
 * puts it in the playing or paused list. Sounds come from paths, memory or running downloads, the
 * last read through file callbacks under the download's lock.
 */
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioPlayLog.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessageCache.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/WebDownloadAccess.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// The manager whose output runs, for the mixer thread: the manager table
// belongs to the main thread, which may empty its slot while the mixer runs.
std::atomic<AudioManager*> g_MixerAudioManager{nullptr};
} // namespace

namespace
{
constexpr int kRigidbodyClassID = 54;
constexpr int kMaxChannels = 100;
constexpr uint32_t kStreamBufferBytes = 64000;

// The kit's memory types onto the engine's labels.
MemoryLabel KitLabel(uint32_t type)
{
    // Only the low 16 bits choose the label. Freeing works the label out from the type again, so a
    // block must be freed with a type that maps to the label it was allocated under.
    switch (type & 0xFFFFu)
    {
        case 1:
        case 2: return kMemFMODStream;
        case 4: return kMemFMODSample;
        case 8: return kMemFMODExtraDSP;
        default: return kMemFMOD;
    }
}

void* KitAllocateHook(size_t size, uint32_t type) { return AllocateWithLabel(size, 16, KitLabel(type), kAllocateOptionNone, __FILE__, __LINE__); }
void* KitReallocateHook(void* block, size_t size, uint32_t type)
{
    return ReallocateWithLabel(block, size, 16, KitLabel(type), kAllocateOptionNone, __FILE__, __LINE__);
}
void KitFreeHook(void* block, uint32_t type) { FreeWithLabel(block, KitLabel(type)); }

// The mixer thread runs script filters: it is known to the collector from
// its start to its end.
thread_local ScriptingThreadPtr t_MixerScriptThread = nullptr;

void MixerThreadStarted()
{
    if (ScriptRuntimeIsInitialized())
        t_MixerScriptThread = ScriptingThreadAttach();
}

void MixerThreadStopping()
{
    if (t_MixerScriptThread != nullptr)
        ScriptingThreadDetach(t_MixerScriptThread);
    t_MixerScriptThread = nullptr;
}

// Answers only a change of the device list, by selecting driver 0 and logging a failure to do so.
// Other events, and a machine left with no driver, return success and change nothing.
int DeviceListChanged(AudioKitSystem* system, int type, void*)
{
    if (type != kAudioKitCallbackDeviceListChanged)
        return kAudioKitOK;
    int count = 0;
    if (system->GetNumDrivers(&count) != kAudioKitOK || count <= 0)
        return kAudioKitOK;
    const int result = system->SetDriver(0);
    if (result != kAudioKitOK)
    {
        char text[1024];
        std::snprintf(text, sizeof(text),
            "Default audio device was changed, but the audio system failed to initialize it (%s). This may be because the audio device "
            "that Tevlo was started on and the device switched to have different sampling rates or speaker configurations. To get sound "
            "back you can either adjust the sampling rate on the new device (on Windows using the control panel, on Mac via the Audio "
            "MIDI Setup application), switch back to the old device or restart Tevlo.",
            AudioKitErrorString(result));
        ErrorString(text);
    }
    return result;
}

// The platform record handed to the kit's init.
struct AudioSessionRecord
{
    int32_t category;
    uint8_t flags[2];
};

template<class T>
void ForEachObject(int classID, void (*visit)(T&))
{
    // The objects are gathered first and then visited by raw pointer, so a visit must not destroy
    // an object that is still to come.
    std::vector<Object*> objects;
    Object::FindObjectsOfType(classID, &objects, false);
    for (Object* object : objects)
        visit(*static_cast<T*>(object));
}

// A start clock from a time in seconds: non-finite times start now,
// others saturate.
uint64_t ClockFromSeconds(double seconds, int rate)
{
    const double frames = std::floor(seconds * double(rate));
    // Written as a negated test so that NaN, which fails the comparison, gives 0 along with zero
    // and negative times.
    if (!(frames > 0.0))
        return 0;
    // The limit as a double rounds up to 2 to the power 64, so >= also stops the one value the
    // cast below could not hold.
    if (frames >= double(std::numeric_limits<uint64_t>::max()))
        return std::numeric_limits<uint64_t>::max();
    return uint64_t(frames);
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b; }

std::u16string Utf8ToUtf16(const char* text)
{
    std::u16string out;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    while (*s != 0)
    {
        uint32_t c = *s++;
        int extra = 0;
        if (c >= 0xF0)
        {
            c &= 0x07;
            extra = 3;
        }
        else if (c >= 0xE0)
        {
            c &= 0x0F;
            extra = 2;
        }
        else if (c >= 0xC0)
        {
            c &= 0x1F;
            extra = 1;
        }
        // Stops at the first byte that is not a continuation. The closing zero is not one either,
        // so a sequence cut short at the end cannot lead the read past the text.
        for (int i = 0; i < extra && (*s & 0xC0) == 0x80; ++i)
            c = (c << 6) | (*s++ & 0x3F);
        if (c >= 0x10000)
        {
            // Above 0xFFFF a surrogate pair is needed. The bytes F0 9F 98 80 give 0x1F600; less
            // 0x10000 that is 0xF600, whose upper bits make 0xD83D and lower ten bits 0xDE00.
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        }
        else
            out.push_back(char16_t(c));
    }
    return out;
}
} // namespace

AudioManager::AudioManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

AudioManager::~AudioManager()
{
    CloseAudioSystem();
    if (m_System != nullptr)
        m_System->Release();
    m_System = nullptr;
}

template<class TransferFunction>
void AudioManager::TransferFields(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(1);
    // The strings name the fields in the data's type tree, so their spelling and order are part of
    // the format, even where they differ from the members.
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
}
TEVLO_IMPLEMENT_TRANSFERS(AudioManager);

bool AudioManager::CheckKitResult(int result, const char* context)
{
    if (result == kAudioKitOK)
        return true;
    StoreLastError(result);
    ErrorString(std::string(context) + AudioKitErrorString(result));
    return false;
}

bool AudioManager::LogKitError(int result, int instanceID)
{
    if (result == kAudioKitOK)
        return true;
    ErrorStringObject(AudioKitErrorString(result), instanceID);
    return false;
}

void AudioManager::StoreLastError(int result)
{
    std::lock_guard<std::mutex> lock(m_LastErrorMutex);
    m_LastErrorCode = result;
    m_LastErrorText = AudioKitErrorString(result);
}

std::string AudioManager::GetLastErrorText() const
{
    std::lock_guard<std::mutex> lock(m_LastErrorMutex);
    return m_LastErrorText;
}

int AudioManager::GetLastErrorCode() const
{
    std::lock_guard<std::mutex> lock(m_LastErrorMutex);
    return m_LastErrorCode;
}

// Can be called again after a failure or a close: a system already created is kept and set up
// anew. A failing step that goes through CheckKitResult is logged and ends the call with false,
// before the ready pointer is set.
bool AudioManager::InitAudioSystem()
{
    int level = 0;
    if (HasCommandLineArgument("fmoddebuglevel"))
        level = int(std::strtol(GetFirstValueForArgument("fmoddebuglevel").c_str(), nullptr, 10));
    AudioKitSetDebugLevel(level);

    AudioKitSystem* system = m_System;
    if (system == nullptr)
    {
        // The hooks go in before the system is created, so that the creation itself can allocate
        // through the engine's labels. A system kept from an earlier call skips this.
        AudioKitMemoryHooks hooks;
        hooks.allocate = &KitAllocateHook;
        hooks.reallocate = &KitReallocateHook;
        hooks.free = &KitFreeHook;
        AudioKitSetMemoryHooks(hooks);
        if (!CheckKitResult(AudioKitSystem::Create(&system), "FMOD failed to initialize ... "))
            return false;
        m_System = system;
    }
    if (!InitOutput(*system))
        return false;
    if (!CheckKitResult(system->SetStreamBufferSize(kStreamBufferBytes, kAudioKitTimeUnitRawBytes), "FMOD failed to initialize ... "))
        return false;
    if (!CheckKitResult(system->SetCallback(&DeviceListChanged, this), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckKitResult(system->Set3DRolloffCallback(&AudioSource::RolloffCallback), "FMOD failed to setup channel callbacks ... "))
        return false;

    const char* const groupContext = "FMOD failed to setup channel groups ... ";
    if (!CheckKitResult(system->GetMasterChannelGroup(&m_Master), groupContext))
        return false;
    const char* const names[kGroupCount] = {"FX_IgnoreVol", "FX_UseVol", "NoFX_IgnoreVol", "NoFX_UseVol"};
    // Groups of an earlier attempt that failed past this point go before new
    // ones take their places.
    for (AudioKitGroup*& group : m_Groups)
    {
        if (group != nullptr)
            group->Release();
        group = nullptr;
    }
    for (int i = 0; i < kGroupCount; ++i)
        if (!CheckKitResult(system->CreateChannelGroup(names[i], &m_Groups[i]), groupContext))
            return false;
    // The two IgnoreVol groups hang from the master, and each has its UseVol group beneath it. A
    // filter on FX_IgnoreVol, where the listener puts its own, thus processes both FX groups and
    // neither NoFX group, while the volume set on the UseVol groups leaves sounds in the IgnoreVol
    // groups alone.
    if (!CheckKitResult(m_Master->AddGroup(m_Groups[kGroupFXIgnoreVolume]), groupContext) ||
        !CheckKitResult(m_Groups[kGroupFXIgnoreVolume]->AddGroup(m_Groups[kGroupFXUseVolume]), groupContext) ||
        !CheckKitResult(m_Master->AddGroup(m_Groups[kGroupNoFXIgnoreVolume]), groupContext) ||
        !CheckKitResult(m_Groups[kGroupNoFXIgnoreVolume]->AddGroup(m_Groups[kGroupNoFXUseVolume]), groupContext))
        return false;
    // Records the mode the project asked for, replacing the one InitOutput chose for the driver.
    // AwakeFromLoad compares against this value, so a driver with fewer speakers does not cause a
    // reload on each load.
    m_SpeakerMode = m_DefaultSpeakerMode;
    // Published last, with release order: a thread that loads the pointer with acquire also sees
    // the groups set up above.
    m_ReadySystem.store(system, std::memory_order_release);
    g_MixerAudioManager.store(this, std::memory_order_release);
    return true;
}

bool AudioManager::InitOutput(AudioKitSystem& system)
{
    int drivers = 0;
    if (!CheckKitResult(system.GetNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    if (drivers == 0 || m_DisableAudio || IsAudioOutputForcedSilent())
        if (!CheckKitResult(system.SetOutput(kAudioKitOutputNoSound), "FMOD failed to initialize nosound device ... "))
            return false;
    // Only the silent output counts sound itself; a device keeps its own time.
    if (!CheckKitResult(system.SetNoSoundStep(GetAudioSilentFrameStep()), "the silent output refused its frame step ... "))
        return false;
    int driver = 0;
    system.GetDriver(&driver);
    if (!CheckKitResult(system.GetDriverCaps(driver, &m_DriverCaps, &m_DriverSpeakerMode), "FMOD failed to get driver capabilities ... "))
        return false;
    // Takes the lower-numbered of the project's mode and the driver's, except that Prologic is
    // passed on whatever the driver reports. A project asking for a higher-numbered mode on a
    // stereo driver therefore gets stereo.
    const int chosen = (m_DefaultSpeakerMode == kAudioKitSpeakerModePrologic || m_DriverSpeakerMode >= m_DefaultSpeakerMode) ? m_DefaultSpeakerMode
                                                                                                                           : m_DriverSpeakerMode;
    m_SpeakerMode = chosen;
    if (system.SetSpeakerMode(chosen) != kAudioKitOK)
    {
        ErrorString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        if (!CheckKitResult(system.SetSpeakerMode(kAudioKitSpeakerModeStereo), "FMOD failed to set speaker mode ... "))
            return false;
    }
    const uint32_t flags = HasCommandLineArgument("fmodprofiler") ? uint32_t(kAudioKitInitProfile) : uint32_t(kAudioKitInitNormal);
    // These values serve when there are no player settings. With settings, preparing for recording
    // wins over overriding the music: both set give category 4, while flags[1] still follows the
    // override alone.
    AudioSessionRecord session = {1, {0, 1}};
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        session.category = settings->prepareIOSForRecording ? 4 : settings->overrideIPodMusic ? 2 : 1;
        session.flags[1] = settings->overrideIPodMusic ? 0 : 1;
    }
    // 0 leaves the kit's own block size in place; 1024 asks for four blocks of 1024. A negative
    // size is passed on as 0.
    if (m_DSPBufferSize != 0)
        if (!CheckKitResult(system.SetDSPBufferSize(uint32_t(std::max(0, m_DSPBufferSize)), 4), "FMOD failed to set DSP Buffer size ... "))
            return false;
    AudioKitThreadHooks threads;
    threads.threadStarted = &MixerThreadStarted;
    threads.threadStopping = &MixerThreadStopping;
    system.SetThreadHooks(threads);
    // Comes last, so that the output, speaker mode, block size and thread hooks above are in place
    // when the kit starts.
    return CheckKitResult(system.Init(kMaxChannels, flags, &session), "FMOD failed to initialize ... ");
}

void AudioManager::AwakeFromLoad(int awakeMode)
{
    GlobalGameManager::AwakeFromLoad(awakeMode);
    if (GetKitSystem() == nullptr)
    {
        InitAudioSystem();
        m_Paused = false;
        if (GetKitSystem() == nullptr)
            return;
    }
    if (m_SpeakerMode != m_DefaultSpeakerMode)
    {
        ReloadAudioSystem();
        if (GetKitSystem() == nullptr)
            return;
    }
    // Fresh groups after a start or a reload have not been given the volume yet, and a fresh
    // system lacks the 3D settings, so both are applied on each load.
    SetVolume(m_Volume);
    GetKitSystem()->Set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

// NaN and infinity are refused and leave the old volume standing. Without groups the value is only
// remembered, and the next successful AwakeFromLoad hands it to the kit.
void AudioManager::SetVolume(float volume)
{
    if (!std::isfinite(volume))
        return;
    m_Volume = volume;
    m_AppliedVolume = volume;
    if (m_Groups[kGroupFXUseVolume] != nullptr)
        m_Groups[kGroupFXUseVolume]->SetVolume(volume);
    if (m_Groups[kGroupNoFXUseVolume] != nullptr)
        m_Groups[kGroupNoFXUseVolume]->SetVolume(volume);
}

void AudioManager::CloseAudioSystem()
{
    AudioKitSystem* system = m_System;
    if (system != nullptr)
    {
        // Users of kit objects let go before the things they use: sources, listener filters and
        // zones first, then stray units, then the groups they hung in. The clips give up their
        // sounds only after the sources that played them are cleaned up.
        ForEachObject<AudioSource>(AudioSource::kClassID, [](AudioSource& s) { s.Cleanup(); });
        ForEachObject<AudioListener>(AudioListener::kClassID, [](AudioListener& l) { l.ReleaseFilters(); });
        ForEachObject<AudioReverbZone>(AudioReverbZone::kClassID, [](AudioReverbZone& z) { z.ReleaseKitReverb(); });
        // Units on game objects without a source or listener, and script
        // filters the sources did not reach, go too: no object may keep a
        // unit of a closed kit.
        ForEachObject<AudioFilter>(AudioFilter::kClassID, [](AudioFilter& f) { f.ReleaseUnit(); });
        AudioCustomFilter::ReleaseAllUnits();
        for (int group : {kGroupFXIgnoreVolume, kGroupNoFXIgnoreVolume, kGroupFXUseVolume, kGroupNoFXUseVolume})
        {
            if (m_Groups[group] != nullptr)
                m_Groups[group]->Release();
            m_Groups[group] = nullptr;
        }
        m_Master = nullptr;
        ForEachObject<AudioClip>(AudioClip::kClassID, [](AudioClip& c) { c.ReleaseSounds(); });
        // The output stops (the mixer thread is joined) before the script
        // buffers go below.
        m_ReadySystem.store(nullptr, std::memory_order_release);
        AudioManager* self = this;
        // Clears the slot only if it still holds this manager, so closing one manager cannot take
        // away another that has started since.
        g_MixerAudioManager.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
        system->Close();
    }
    // Also reached without a system, since GetScriptBuffers can create the buffers on its own.
    ReleaseScriptBuffers();
}

void AudioManager::ReloadAudioSystem()
{
    CloseAudioSystem();
    InitAudioSystem();
    // The clips reload before the sources wake, so that a source finds its clip already renewed.
    // Listeners then hang fresh filter units into the new groups, and zones create their reverbs
    // before applying settings to them.
    ForEachObject<AudioClip>(AudioClip::kClassID, [](AudioClip& c) { c.Reload(); });
    ForEachObject<MonoBehaviour>(MonoBehaviour::kClassID, [](MonoBehaviour& b) {
        if (b.GetMethod(kScriptOnAudioFilterRead) != nullptr)
            b.SetDSPBypass(!b.GetEnabled());
    });
    ForEachObject<AudioSource>(AudioSource::kClassID, [](AudioSource& s) { s.AwakeFromLoad(kDefaultAwakeFromLoad); });
    for (AudioListenerNode& node : m_Listeners)
        node->ApplyFilters();
    for (AudioReverbZoneNode& node : m_ReverbZones)
    {
        node->CreateKitReverb();
        node->ApplyToKit();
    }
}

void AudioManager::SetPause(bool paused)
{
    // A repeated call does nothing; a second pause would otherwise overwrite the clock taken at
    // the first and lose part of the pause's length.
    if (m_Paused == paused)
        return;
    m_Paused = paused;
    AudioKitSystem* system = GetKitSystem();
    uint64_t clock = 0;
    if (system != nullptr)
        system->GetDSPClock(&clock);
    if (paused)
    {
        m_LastPauseClock = clock;
        // Sources move between the lists while they are visited.
        ListWalker<AudioSourceNode> walker(m_Playing);
        while (AudioSourceNode* node = walker.Next())
        {
            AudioSource& source = **node;
            if (source.IsPlaying())
            {
                source.Pause();
                m_PausedSources.push_back(source.GetListNode());
            }
            source.PauseOneShots();
        }
        return;
    }
    // Clock frames that passed during the pause: paused at 48000 and resumed at 120000 gives
    // 72000. A clock that is now lower, such as the 0 read without a system, counts as no pause.
    const uint64_t pause = clock >= m_LastPauseClock ? clock - m_LastPauseClock : 0;
    // Summed over all pauses because ProcessScheduledSources adds the total to absolute start
    // times, which are counted in unpaused time.
    m_PausedDSPTime = SaturatingAdd(m_PausedDSPTime, pause);
    ListWalker<AudioSourceNode> walker(m_PausedSources);
    while (AudioSourceNode* node = walker.Next())
    {
        AudioSource& source = **node;
        source.Play(0.0);
        // A start already set on the kit's clock would come too early by the length of the pause,
        // so it is moved by as much.
        if (source.HasScheduledStart())
            source.ShiftScheduledDelay(pause);
    }
    ListWalker<AudioSourceNode> playing(m_Playing);
    while (AudioSourceNode* node = playing.Next())
        (*node)->ResumeOneShots();
}

// Queues the source; its channel gets the start time in the next Update. A positive time is an
// absolute start in seconds, a negative one a delay from the moment it is processed, and 0 sets no
// delay.
void AudioManager::ScheduleSource(AudioSource& source, double time)
{
    source.SetScheduledTime(time);
    m_Scheduled.push_back(source.GetScheduleNode());
}

void AudioManager::AddToActiveList(AudioSource& source, bool paused)
{
    if (paused)
        m_PausedSources.push_back(source.GetListNode());
    else
        m_Playing.push_back(source.GetListNode());
}

void AudioManager::RemoveSource(AudioSource& source)
{
    // The schedule uses one node of the source and the playing and paused lists another, so both
    // must be unlinked for the source to be gone from the manager.
    source.GetScheduleNode().RemoveFromList();
    source.GetListNode().RemoveFromList();
}

void AudioManager::AddListener(AudioListener& listener) { m_Listeners.push_back(listener.GetListNode()); }
void AudioManager::RemoveListener(AudioListener& listener) { listener.GetListNode().RemoveFromList(); }

AudioListener* AudioManager::GetActiveListener() const
{
    if (m_Listeners.empty())
        return nullptr;
    // The listener added last wins; when it leaves, the one before it takes over.
    return m_Listeners.back().GetData();
}

void AudioManager::AddReverbZone(AudioReverbZone& zone) { m_ReverbZones.push_back(zone.GetListNode()); }
void AudioManager::RemoveReverbZone(AudioReverbZone& zone) { zone.GetListNode().RemoveFromList(); }

void AudioManager::UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up, const Vector3f& forward)
{
    if (AudioKitSystem* system = GetKitSystem())
        system->Set3DListenerAttributes(0, &position, &velocity, &forward, &up);
}

// Answers in the listener's mode numbers: 1 for a rigid body on the object or one of its parents,
// 2 for none. It does not return 0, which the listener uses for not yet known.
int AudioManager::HasRigidbody(GameObject& gameObject)
{
    for (GameObject* go = &gameObject; go != nullptr;)
    {
        if (go->QueryComponent(kRigidbodyClassID) != nullptr)
            return 1;
        Transform* transform = go->QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        go = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return 2;
}

AudioKitChannel AudioManager::PlaySound(AudioKitSound* sound, bool paused)
{
    AudioKitSystem* system = GetKitSystem();
    AudioKitChannel channel;
    if (system == nullptr || sound == nullptr)
        return channel;
    const int result = system->PlaySound(sound, paused || m_Paused, &channel);
    if (result != kAudioKitOK)
    {
        StoreLastError(result);
        return AudioKitChannel();
    }
    return channel;
}

AudioKitSound* AudioManager::CreateSound(const void* nameOrData, uint32_t mode, const AudioKitCreateSoundInfo& info, bool isStream, bool useHardware)
{
    AudioKitSystem* system = GetKitSystem();
    if (system == nullptr)
        return nullptr;
    AudioKitCreateSoundInfo given = info;
    // Lives at function level because the kit is handed a pointer into it, used by both
    // CreateSound calls.
    std::u16string name;
    if ((mode & (kAudioKitModeOpenMemory | kAudioKitModeOpenRaw)) == 0)
    {
        // A path goes to the kit as UTF-16 ended by two zero units.
        name = Utf8ToUtf16(static_cast<const char*>(nameOrData));
        name.push_back(u'\0');
        nameOrData = name.c_str();
        mode |= kAudioKitModeUnicode;
    }
    if (isStream)
    {
        if (given.suggestedType == kAudioTypeMPEG)
            given.suggestedType = kAudioTypeHardwareMPEG;
        given.codecPolicy = useHardware ? kAudioKitCodecAllowHardware : kAudioKitCodecSoftware;
    }
    AudioKitSound* sound = nullptr;
    int result = system->CreateSound(nameOrData, mode, &given, &sound);
    // A format the kit cannot read under the first suggestion gets one more try as plain MPEG;
    // this also covers a stream offered as hardware MPEG above.
    if (result == kAudioKitErrFormat)
    {
        given.suggestedType = kAudioTypeMPEG;
        result = system->CreateSound(nameOrData, mode, &given, &sound);
    }
    if (result != kAudioKitOK)
    {
        StoreLastError(result);
        return nullptr;
    }
    sound->SetMode(kAudioKitModeLoopOff);
    return sound;
}

namespace
{
// What the kit reads a download through: the bytes received so far, under
// the download's data lock.
struct WebSoundFile
{
    uint32_t position = 0;
    WWW* download = nullptr;
    uint32_t size = 0;
};

int OpenWebSound(const void* name, uint32_t* fileSize, void** handle)
{
    WWW* download = static_cast<WWW*>(const_cast<void*>(name));
    const WebDownloadAccess& access = GetWebDownloadAccess();
    if (download == nullptr || !access.IsInstalled() || fileSize == nullptr || handle == nullptr)
        return kAudioKitErrInvalidParam;
    access.lockData(download);
    const uint64_t received = access.size(download);
    const bool done = access.isDownloadingDone(download);
    const uint64_t declared = access.expectedSize(download);
    access.unlockData(download);
    if (received == 0)
        return kAudioKitErrNotReady;
    // What the whole will be: what has come once it has all come, else the
    // length the response declared, else as much as a sound may hold. (The
    // count over the float progress would come out a byte short about half
    // the time, and the stream would lose its last frame.)
    const uint64_t whole = done ? received : declared > received ? declared : declared == 0 ? uint64_t(UINT32_MAX) : received;
    // By the rule above, a finished 5000 bytes give 5000, and 3000 so far of a declared 5000 give
    // 5000. With 3000 received of a declared 2000 the larger count stands, and nothing declared
    // gives the 32-bit limit.
    const uint32_t size = whole >= uint64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(whole);
    *fileSize = size;
    *handle = TEVLO_NEW(WebSoundFile, kMemAudio){0, download, size};
    return kAudioKitOK;
}

int CloseWebSound(void* handle)
{
    if (handle == nullptr)
        return kAudioKitErrInvalidParam;
    // Frees only the reading record; the download is not owned here and must outlive each sound
    // that reads from it.
    TEVLO_DELETE(static_cast<WebSoundFile*>(handle), kMemAudio);
    return kAudioKitOK;
}

int ReadWebSound(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead)
{
    auto* file = static_cast<WebSoundFile*>(handle);
    if (file == nullptr || bytesRead == nullptr)
        return kAudioKitErrInvalidParam;
    *bytesRead = 0;
    const WebDownloadAccess& access = GetWebDownloadAccess();
    access.lockData(file->download);
    const uint64_t received = access.size(file->download);
    const bool done = access.isDownloadingDone(file->download);
    int result = kAudioKitOK;
    if (received < file->position)
        result = kAudioKitErrNotReady;
    else
    {
        // Copies what is there, up to the request. With 10000 bytes received, position 8192 and
        // 4096 wanted, 1808 are copied, and the result is not ready while the download runs, or
        // end of file once it is done.
        const uint64_t count = std::min<uint64_t>(received - file->position, sizeBytes);
        if (count > 0)
            std::memcpy(buffer, access.data(file->download) + file->position, size_t(count));
        file->position += uint32_t(count);
        *bytesRead = uint32_t(count);
        // Short of a download still arriving: the rest has not come yet.
        if (count < sizeBytes)
            result = done ? kAudioKitErrFileEOF : kAudioKitErrNotReady;
    }
    access.unlockData(file->download);
    return result;
}

int SeekWebSound(void* handle, uint32_t position)
{
    auto* file = static_cast<WebSoundFile*>(handle);
    if (file == nullptr)
        return kAudioKitErrInvalidParam;
    const WebDownloadAccess& access = GetWebDownloadAccess();
    access.lockData(file->download);
    const uint64_t received = access.size(file->download);
    access.unlockData(file->download);
    // Only bytes that have arrived can be sought. A position equal to the received count is
    // allowed; a read from there gets nothing until more has come, or end of file once the
    // download is done.
    if (position > received || position > file->size)
        return kAudioKitErrFileCouldNotSeek;
    file->position = position;
    return kAudioKitOK;
}

const AudioKitFileCallbacks kWebSoundCallbacks = {&OpenWebSound, &CloseWebSound, &ReadWebSound, &SeekWebSound};
} // namespace

AudioKitSound* AudioManager::CreateWebSound(WWW* download, int type, int format, int frequency, int channels, bool threeD, bool stream, bool compressed)
{
    AudioKitSystem* system = GetKitSystem();
    if (system == nullptr || download == nullptr)
        return nullptr;
    AudioKitCreateSoundInfo info;
    info.decodeBufferSize = 16384;
    info.suggestedType = type;
    info.format = format;
    info.defaultFrequency = frequency;
    info.numChannels = channels;
    info.fileCallbacks = &kWebSoundCallbacks;
    uint32_t mode = kAudioKitModeLoopNormal | kAudioKitMode3DCustomRolloff | (threeD ? kAudioKitMode3D : kAudioKitMode2D) | kAudioKitModeSoftware;
    if (type == 16)
        mode |= kAudioKitModeOpenRaw;
    mode |= type == kAudioTypeMPEG ? kAudioKitModeMPEGSearch : kAudioKitModeIgnoreTags;
    if (stream)
        mode |= kAudioKitModeCreateStream;
    else
        mode |= compressed ? kAudioKitModeCreateCompressedSample : kAudioKitModeCreateSample;
    if (type == kAudioTypeMPEG && !stream)
        mode |= kAudioKitModeAccurateTime;
    AudioKitSound* sound = nullptr;
    // The download itself goes in as the name, and the kit passes it to OpenWebSound as its first
    // argument.
    const int result = system->CreateSound(download, mode, &info, &sound);
    if (result != kAudioKitOK)
    {
        StoreLastError(result);
        return nullptr;
    }
    sound->SetMode(kAudioKitModeLoopOff);
    return sound;
}

int AudioManager::GetOutputRate() const
{
    AudioKitSystem* system = GetKitSystem();
    int rate = 0;
    if (system != nullptr)
        system->GetSoftwareFormat(&rate, nullptr, nullptr);
    return rate;
}

uint64_t AudioManager::GetDSPClock() const
{
    AudioKitSystem* system = GetKitSystem();
    uint64_t clock = 0;
    if (system != nullptr)
        system->GetDSPClock(&clock);
    return clock;
}

void AudioManager::ProcessScheduledSources()
{
    AudioKitSystem* system = GetKitSystem();
    uint64_t clock = 0;
    system->GetDSPClock(&clock);
    int rate = 0;
    ListWalker<AudioSourceNode> walker(m_Scheduled);
    while (AudioSourceNode* node = walker.Next())
    {
        AudioSource& source = **node;
        AudioKitChannel channel = source.GetMainChannel();
        const double time = source.GetRequestedStartTime();
        if (time != 0.0)
        {
            if (rate == 0)
                system->GetSoftwareFormat(&rate, nullptr, nullptr);
            uint64_t start = clock;
            // At a rate of 48000, a time of 2.0 with 24000 paused frames starts at 96000 + 24000 =
            // 120000 on the kit's clock. A time of -0.5 starts 24000 frames after the clock read
            // above.
            if (!std::isfinite(time))
                WarningStringObject("A scheduled start time that is not a finite number starts at once.", source.GetInstanceID());
            else if (time > 0.0)
                start = SaturatingAdd(ClockFromSeconds(time, rate), m_PausedDSPTime);
            else
                start = SaturatingAdd(ClockFromSeconds(-time, rate), clock);
            // The delay goes on before the channel is unpaused below; the other way round the
            // sound could start at once.
            channel.SetDelay(start);
            source.MarkScheduledStart();
        }
        if (source.IsPaused())
        {
            channel.SetPaused(true);
            m_PausedSources.push_back(source.GetListNode());
        }
        else if (m_Paused)
        {
            if (!source.GetIgnoreListenerPause())
                channel.SetPaused(true);
            // During a global pause a source that ignores it is listed as playing, while the
            // others wait in the paused list until SetPause resumes them.
            AddToActiveList(source, !source.GetIgnoreListenerPause());
        }
        else
        {
            channel.SetPaused(false);
            m_Playing.push_back(source.GetListNode());
        }
    }
    m_Scheduled.Clear();
}

void AudioManager::Update()
{
    AudioKitSystem* system = GetKitSystem();
    if (system == nullptr)
        return;
    // Comes first, so that a source started here is already in the playing list when the sources
    // are updated in this same frame. The listener moves before the sources, and the kit's own
    // update comes last to take in all the changes.
    ProcessScheduledSources();
    {
        ListWalker<AudioListenerNode> walker(m_Listeners);
        while (AudioListenerNode* node = walker.Next())
            (*node)->UpdateFrame();
    }
    {
        ListWalker<AudioSourceNode> walker(m_Playing);
        while (AudioSourceNode* node = walker.Next())
            (*node)->UpdateFrame();
    }
    {
        ListWalker<AudioReverbZoneNode> walker(m_ReverbZones);
        while (AudioReverbZoneNode* node = walker.Next())
            (*node)->UpdateFrame();
    }
    system->Update();
}

void AudioManager::FixedUpdate()
{
    if (GetKitSystem() == nullptr)
        return;
    {
        ListWalker<AudioListenerNode> walker(m_Listeners);
        while (AudioListenerNode* node = walker.Next())
            (*node)->UpdateFixed();
    }
    ListWalker<AudioSourceNode> walker(m_Playing);
    while (AudioSourceNode* node = walker.Next())
        (*node)->UpdateFixed();
}

// Creates the buffers on the first call and hands back the same ones until ReleaseScriptBuffers.
// Without a system the lengths fall back to blocks of 1024 and two channels; without a script
// runtime the object exists but its arrays are not made.
AudioScriptBuffers& AudioManager::GetScriptBuffers()
{
    if (m_ScriptBuffers != nullptr)
        return *m_ScriptBuffers;
    m_ScriptBuffers = new (AllocateWithLabel(sizeof(AudioScriptBuffers), 16, kMemAudio, kAllocateOptionNone, __FILE__, __LINE__)) AudioScriptBuffers();
    uint32_t blockLength = 1024;
    int blocks = 0;
    int outputChannels = 2, inputChannels = 2;
    if (AudioKitSystem* system = GetKitSystem())
    {
        system->GetDSPBufferSize(&blockLength, &blocks);
        system->GetSoftwareFormat(nullptr, &outputChannels, &inputChannels);
    }
    if (ScriptRuntimeIsInitialized())
    {
        ScriptingClassPtr single = GetCommonScriptingClasses().systemSingle;
        m_ScriptBuffers->pcmLength = 4096;
        m_ScriptBuffers->pcmArray = ScriptingArrayNew(single, sizeof(float), m_ScriptBuffers->pcmLength);
        // The handle keeps the collector from taking the array, which a pointer in native memory
        // alone would not ensure.
        m_ScriptBuffers->pcmHandle = ScriptingGCHandleNew(m_ScriptBuffers->pcmArray);
        // Room for one block over the wider of output and input: 1024 frames with 6 channels out
        // and 2 in need 6144 floats.
        m_ScriptBuffers->filterLength = int(blockLength) * std::max(outputChannels, inputChannels);
        m_ScriptBuffers->filterArray = ScriptingArrayNew(single, sizeof(float), m_ScriptBuffers->filterLength);
        m_ScriptBuffers->filterHandle = ScriptingGCHandleNew(m_ScriptBuffers->filterArray);
    }
    return *m_ScriptBuffers;
}

void AudioManager::ReleaseScriptBuffers()
{
    if (m_ScriptBuffers == nullptr)
        return;
    if (m_ScriptBuffers->pcmHandle != 0)
        ScriptingGCHandleFree(m_ScriptBuffers->pcmHandle);
    if (m_ScriptBuffers->filterHandle != 0)
        ScriptingGCHandleFree(m_ScriptBuffers->filterHandle);
    // Built by placement new in labelled memory, so the destructor is called by hand and the
    // memory freed under the same label.
    m_ScriptBuffers->~AudioScriptBuffers();
    FreeWithLabel(m_ScriptBuffers, kMemAudio);
    m_ScriptBuffers = nullptr;
}

// For callers that know the manager exists; GetAudioManagerPtr is the one that checks the slot and
// the class.
AudioManager& GetAudioManager() { return *static_cast<AudioManager*>(GetManagerTable().GetManagerPtr(kAudioManagerSlot)); }

// Null until start-up has finished and again once CloseAudioSystem is about to stop the output, so
// mixer code must test it on each use.
AudioManager* GetMixerAudioManager() { return g_MixerAudioManager.load(std::memory_order_acquire); }

AudioManager* GetAudioManagerPtr()
{
    Object* manager = GetManagerTable().GetManagerIfExists(kAudioManagerSlot);
    return manager != nullptr && manager->GetClassID() == AudioManager::kClassID ? static_cast<AudioManager*>(manager) : nullptr;
}
