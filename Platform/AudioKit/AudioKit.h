#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Vector3.h"

// Our audio kit: a software mixer (float stereo at 44.1 kHz, fixed-size
// channel slots with generation-checked handles, a tree of channel groups
// with chains of effect units, one reverb send bus), clip decoding, and three
// outputs: the machine's audio device (optional: without one the system
// plays into nothing), no sound (the virtual clock advances with update()),
// and a capture buffer that the caller renders itself, sample-exact.
//
// Every operation returns a result code, 0 for success. All operations may
// be called from any thread; the mixer thread (device and threaded capture
// outputs) takes the same lock, except while it runs a custom unit's read
// callback, so a callback may call the kit. The 3D rolloff and device-change
// callbacks run inside update(), on the caller's thread, outside the lock.

enum AudioKitResult : int
{
    kAudioKitOK = 0,
    kAudioKitErrChannelAlloc = 3,
    kAudioKitErrFileBad = 19,
    kAudioKitErrFileCouldNotSeek = 20,
    kAudioKitErrFileEOF = 22,
    kAudioKitErrFileNotFound = 23,
    kAudioKitErrFormat = 25,
    kAudioKitErrInitialized = 33,
    kAudioKitErrUninitialized = 35,
    kAudioKitErrInvalidHandle = 36,
    kAudioKitErrInvalidParam = 37,
    kAudioKitErrMemory = 43,
    kAudioKitErrNotReady = 54,
    kAudioKitErrOutputInit = 60,
    kAudioKitErrStillInUse = 61,
};
// Texts of the result codes 0..95; any other code reads "Unknown error.".
constexpr int kAudioKitResultCount = 96;
const char* AudioKitErrorString(int result);

// ---- Memory: every block the kit allocates goes through these hooks, with
// one of the memory types below; without hooks the kit uses the engine's
// memory manager under the audio kit labels.
enum AudioKitMemoryType : uint32_t
{
    kAudioKitMemoryStreamFile = 1,
    kAudioKitMemoryStreamDecode = 2,
    kAudioKitMemorySample = 4,
    kAudioKitMemoryDSPBuffer = 8,
    kAudioKitMemoryPersistent = 0x200000,
};
struct AudioKitMemoryHooks
{
    void* (*allocate)(size_t size, uint32_t type) = nullptr;
    void* (*reallocate)(void* block, size_t size, uint32_t type) = nullptr;
    void (*free)(void* block, uint32_t type) = nullptr;
};
// Installed before a system is created; null members restore the default.
int AudioKitSetMemoryHooks(const AudioKitMemoryHooks& hooks);
// Process-wide debug level (stored; the kit logs nothing itself).
int AudioKitSetDebugLevel(int level);
int AudioKitGetDebugLevel();

enum AudioKitOutputType : int
{
    // The machine's audio device; a system without one reports no drivers.
    kAudioKitOutputDevice = 0,
    kAudioKitOutputNoSound = 1,
    // The caller renders with CaptureRender: no thread, exact clock.
    kAudioKitOutputCapture = 2,
    // A mixer thread renders blocks ahead into a bounded queue that
    // CaptureRead drains; the thread waits while the queue is full.
    kAudioKitOutputCaptureThreaded = 3,
};
// The output a new system starts with (tests choose capture once for the
// whole process). Default: the device.
void AudioKitSetDefaultOutput(AudioKitOutputType type);
AudioKitOutputType AudioKitGetDefaultOutput();

enum AudioKitSpeakerMode : int
{
    kAudioKitSpeakerModeRaw = 0,
    kAudioKitSpeakerModeMono = 1,
    kAudioKitSpeakerModeStereo = 2,
    kAudioKitSpeakerModeQuad = 3,
    kAudioKitSpeakerModeSurround = 4,
    kAudioKitSpeakerMode5Point1 = 5,
    kAudioKitSpeakerMode7Point1 = 6,
    kAudioKitSpeakerModePrologic = 7,
};

enum AudioKitInitFlags : uint32_t
{
    kAudioKitInitNormal = 0,
    kAudioKitInitProfile = 1,
};

enum AudioKitTimeUnit : uint32_t
{
    kAudioKitTimeUnitMS = 1,
    kAudioKitTimeUnitPCM = 2,
    kAudioKitTimeUnitRawBytes = 4,
};

// Sound and channel modes (bits).
enum AudioKitMode : uint32_t
{
    kAudioKitModeDefault = 0,
    kAudioKitModeLoopOff = 1u << 0,
    kAudioKitModeLoopNormal = 1u << 1,
    kAudioKitMode2D = 1u << 3,
    kAudioKitMode3D = 1u << 4,
    kAudioKitModeSoftware = 1u << 6,
    // Decoded while it plays, one decoder; a second play stops the first.
    kAudioKitModeCreateStream = 1u << 7,
    // Decoded fully when created.
    kAudioKitModeCreateSample = 1u << 8,
    // Kept encoded; each channel that plays it decodes it.
    kAudioKitModeCreateCompressedSample = 1u << 9,
    kAudioKitModeOpenMemory = 1u << 11,
    // The data is raw PCM in the creation info's format.
    kAudioKitModeOpenRaw = 1u << 12,
    // The name is UTF-16, ended by a zero unit.
    kAudioKitModeUnicode = 1u << 13,
    kAudioKitModeAccurateTime = 1u << 14,
    kAudioKitModeMPEGSearch = 1u << 15,
    kAudioKitModeIgnoreTags = 1u << 16,
    // The gain of a 3D channel by distance comes from the rolloff callback.
    kAudioKitMode3DCustomRolloff = 1u << 26,
};

// Container types a sound reports and a creator may suggest. A suggested
// type says which decoder to try first; the bytes decide. A tracker module
// (IT, MOD, S3M, XM) reports two channels at the mixer's rate and the length
// of its song played once, and is kept as the module and rendered as it
// plays, even when created as a decoded sample.
enum AudioKitSoundType : int
{
    kAudioKitSoundTypeUnknown = 0,
    kAudioKitSoundTypeFLAC = 6,
    kAudioKitSoundTypeIT = 10,
    kAudioKitSoundTypeMOD = 12,
    kAudioKitSoundTypeMPEG = 13,
    kAudioKitSoundTypeOGGVorbis = 14,
    kAudioKitSoundTypeRaw = 16,
    kAudioKitSoundTypeS3M = 17,
    kAudioKitSoundTypeWAV = 20,
    kAudioKitSoundTypeXM = 21,
    kAudioKitSoundTypeHardwareMPEG = 24,
};

enum AudioKitSoundFormat : int
{
    kAudioKitSoundFormatNone = 0,
    kAudioKitSoundFormatPCM8 = 1,
    kAudioKitSoundFormatPCM16 = 2,
    kAudioKitSoundFormatPCM24 = 3,
    kAudioKitSoundFormatPCM32 = 4,
    kAudioKitSoundFormatPCMFloat = 5,
    kAudioKitSoundFormatVorbis = 6,
    kAudioKitSoundFormatFLAC = 7,
    kAudioKitSoundFormatMPEG = 8,
};

enum AudioKitCodecPolicy : int
{
    kAudioKitCodecSoftware = 0,
    kAudioKitCodecAllowHardware = 1,
};

// A sound read through the caller's own file functions, `nameOrData`
// passed to `open` as it stands (a download still arriving, say). Each
// answers a kit result. A read may answer kAudioKitErrNotReady when the bytes
// have not come yet: a stream then plays silence and reads again on the next
// block, a sample or a compressed sample fails to load. The functions are
// called under the kit's lock, from the mixer's thread too.
struct AudioKitFileCallbacks
{
    int (*open)(const void* name, uint32_t* fileSize, void** handle);
    int (*close)(void* handle);
    int (*read)(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead);
    int (*seek)(void* handle, uint32_t position);
};

struct AudioKitCreateSoundInfo
{
    // Bytes of the data (memory and raw modes: required), or of the part of
    // the file that holds the sound (0: to the end).
    uint32_t length = 0;
    uint32_t fileOffset = 0;
    int suggestedType = kAudioKitSoundTypeUnknown;
    int format = kAudioKitSoundFormatNone;
    int defaultFrequency = 0;
    int numChannels = 0;
    uint32_t decodeBufferSize = 0;
    int codecPolicy = kAudioKitCodecSoftware;
    void* userData = nullptr;
    // Set: the data come through these, not from memory or a path.
    const AudioKitFileCallbacks* fileCallbacks = nullptr;
};

enum AudioKitDSPType : int
{
    kAudioKitDSPTypeUnknown = 0,
    kAudioKitDSPTypeLowPass = 1,
    kAudioKitDSPTypeHighPass = 2,
    kAudioKitDSPTypeEcho = 3,
    kAudioKitDSPTypeDistortion = 4,
    kAudioKitDSPTypeChorus = 5,
    kAudioKitDSPTypeSFXReverb = 6,
    kAudioKitDSPTypeCustom = 7,
};

// A custom unit's block: `frames` frames of `channels` interleaved floats in
// and out (distinct buffers). A result other than 0 makes the kit pass the
// input through unchanged.
using AudioKitDSPReadCallback = int (*)(void* userData, const float* in, float* out, unsigned frames, int channels);
struct AudioKitDSPDescription
{
    const char* name = "";
    AudioKitDSPReadCallback read = nullptr;
    void* userData = nullptr;
};

// The reverb property record, passed whole.
struct AudioKitReverbProperties
{
    int instance = 0;
    int environment = -1;
    float envDiffusion = 1.0f;
    int room = -10000;
    int roomHF = 0;
    int roomLF = 0;
    float decayTime = 1.0f;
    float decayHFRatio = 0.5f;
    float decayLFRatio = 1.0f;
    int reflections = -10000;
    float reflectionsDelay = 0.02f;
    int reverb = 0;
    float reverbDelay = 0.04f;
    float modulationTime = 0.25f;
    float modulationDepth = 0.0f;
    float hfReference = 5000.0f;
    float lfReference = 250.0f;
    float diffusion = 100.0f;
    float density = 100.0f;
    uint32_t flags = 0;
};

// A channel's send to the reverb bus: room level in millibels, −10000 none.
struct AudioKitChannelReverbProperties
{
    int direct = 0;
    int room = 0;
    uint32_t flags = 0;
};

enum AudioKitSystemCallbackType : int
{
    kAudioKitCallbackDeviceListChanged = 1,
};

class AudioKitSystem;
class AudioKitSound;
class AudioKitGroup;
class AudioKitDSP;
class AudioKitReverb;

// A playing voice, named by its slot and the slot's generation: once the
// voice ends or is taken over, every old handle answers "invalid handle".
class AudioKitChannel
{
public:
    AudioKitChannel() = default;
    bool IsNull() const { return m_System == nullptr; }
    bool operator==(const AudioKitChannel& o) const { return m_System == o.m_System && m_Handle == o.m_Handle; }
    bool operator!=(const AudioKitChannel& o) const { return !(*this == o); }
    uint32_t GetHandle() const { return m_Handle; }

    int Stop();
    int SetPaused(bool paused);
    int GetPaused(bool* paused);
    int IsPlaying(bool* playing);
    int SetVolume(float volume);
    int GetVolume(float* volume);
    // Hz; negative plays backwards; |frequency| at most 8 × 44100.
    int SetFrequency(float frequency);
    int GetFrequency(float* frequency);
    int GetCurrentSound(AudioKitSound** sound);
    int SetMute(bool mute);
    int GetMute(bool* mute);
    // Loop and 2D/3D bits of AudioKitMode.
    int SetMode(uint32_t mode);
    int GetMode(uint32_t* mode);
    // 0 most important .. 256 least.
    int SetPriority(int priority);
    int GetPriority(int* priority);
    // 2D pan, −1 left .. 1 right.
    int SetPan(float pan);
    int Set3DDopplerLevel(float level);
    int Set3DMinMaxDistance(float minDistance, float maxDistance);
    int Get3DMinMaxDistance(float* minDistance, float* maxDistance);
    int Set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    int Set3DConeOrientation(const Vector3f& orientation);
    // Either pointer may be null (left unchanged).
    int Set3DAttributes(const Vector3f* position, const Vector3f* velocity);
    int Get3DAttributes(Vector3f* position, Vector3f* velocity);
    // 0: the 2D pan only .. 1: the 3D pan only.
    int Set3DPanLevel(float level);
    // Degrees 0..360.
    int Set3DSpread(float angle);
    int SetChannelGroup(AudioKitGroup* group);
    int GetChannelGroup(AudioKitGroup** group);
    int SetUserData(void* userData);
    int GetUserData(void** userData);
    int SetPosition(uint32_t position, uint32_t unit);
    int GetPosition(uint32_t* position, uint32_t unit);
    // The channel starts when the DSP clock reaches `clock` (0: at once).
    int SetDelay(uint64_t clock);
    int GetDelay(uint64_t* clock);
    int SetReverbProperties(const AudioKitChannelReverbProperties& properties);
    int GetReverbProperties(AudioKitChannelReverbProperties* properties);
    // The gains the mixer is given, for tests: left, right.
    int GetMixGains(float* left, float* right);

private:
    friend struct AudioKitAccess;
    AudioKitSystem* m_System = nullptr;
    uint32_t m_Handle = 0;
};

using AudioKitSystemCallback = int (*)(AudioKitSystem* system, int type, void* userData);
// Gain 0..1 of a 3D channel at `distance`, asked for in update().
using AudioKitRolloffCallback = float (*)(AudioKitChannel channel, float distance);
// Called on a mixer thread when it starts and before it ends.
struct AudioKitThreadHooks
{
    void (*threadStarted)() = nullptr;
    void (*threadStopping)() = nullptr;
};

class AudioKitSystem
{
public:
    static int Create(AudioKitSystem** system);
    // Closes when needed and frees the system.
    int Release();

    // ---- Before Init
    int SetOutput(AudioKitOutputType type);
    int GetOutput(AudioKitOutputType* type);
    int GetNumDrivers(int* count);
    int GetDriver(int* driver);
    int SetDriver(int driver);
    int GetDriverCaps(int driver, int* capsFlags, int* speakerMode);
    int SetSpeakerMode(int mode);
    int GetSpeakerMode(int* mode);
    // Block length 256..4096 frames, 2..16 blocks.
    int SetDSPBufferSize(uint32_t length, int count);
    int GetDSPBufferSize(uint32_t* length, int* count);
    int SetStreamBufferSize(uint32_t size, uint32_t unit);
    int SetThreadHooks(const AudioKitThreadHooks& hooks);
    // `extraDriverData` is a platform record the kit ignores here.
    int Init(int maxChannels, uint32_t flags, const void* extraDriverData);
    // Stops the output (joins the mixer thread) and frees every object the
    // system still holds; the system may be initialised again.
    int Close();

    // ---- Running
    int SetCallback(AudioKitSystemCallback callback, void* userData);
    int Set3DRolloffCallback(AudioKitRolloffCallback callback);
    int GetMasterChannelGroup(AudioKitGroup** group);
    int CreateChannelGroup(const char* name, AudioKitGroup** group);
    int Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    int Get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
    int Set3DListenerAttributes(int listener, const Vector3f* position, const Vector3f* velocity, const Vector3f* forward,
        const Vector3f* up);
    int GetDSPClock(uint64_t* clock);
    int GetSoftwareFormat(int* sampleRate, int* channels, int* maxInputChannels);
    // `nameOrData`: a path (UTF-8, or UTF-16 with kAudioKitModeUnicode), or
    // the bytes with kAudioKitModeOpenMemory/kAudioKitModeOpenRaw.
    int CreateSound(const void* nameOrData, uint32_t mode, const AudioKitCreateSoundInfo* info, AudioKitSound** sound);
    int PlaySound(AudioKitSound* sound, bool paused, AudioKitChannel* channel);
    // Plays a unit (removed from wherever it was) as the channel's signal.
    int PlayDSP(AudioKitDSP* dsp, bool paused, AudioKitChannel* channel);
    int CreateDSPByType(AudioKitDSPType type, AudioKitDSP** dsp);
    int CreateDSP(const AudioKitDSPDescription& description, AudioKitDSP** dsp);
    int CreateReverb(AudioKitReverb** reverb);
    // The main thread's per-frame step: 3D gains, ended channels, device
    // changes, and for the no-sound output the frames of the elapsed time.
    int Update();
    int GetChannelsPlaying(int* count);

    // ---- Capture outputs
    // Mixes exactly `frames` frames into `out` (stereo interleaved).
    int CaptureRender(float* out, uint32_t frames);
    // Threaded capture: waits until `frames` frames were mixed, then takes them.
    int CaptureRead(float* out, uint32_t frames);
    // No-sound output: advances the virtual clock by `frames`, mixing into nothing.
    int AdvanceNoSound(uint32_t frames);
    // No-sound output: each Update advances the clock by `seconds` of sound
    // instead of the time that went by, so a run whose frames are of a fixed
    // length hears its clips end on the same frames however fast it runs.
    // 0 goes back to the time that went by.
    int SetNoSoundStep(double seconds);

protected:
    AudioKitSystem() = default;
    ~AudioKitSystem() = default;
};

class AudioKitSound
{
public:
    // Stops every channel playing it, then frees it.
    int Release();
    int GetFormat(int* type, int* format, int* channels, int* bits);
    int GetDefaults(float* frequency, int* priority);
    int GetLength(uint32_t* length, uint32_t unit);
    int GetMode(uint32_t* mode);
    int SetMode(uint32_t mode);
    int GetUserData(void** userData);

protected:
    AudioKitSound() = default;
    ~AudioKitSound() = default;
};

class AudioKitGroup
{
public:
    // Moves the group (out of its old parent) under this one.
    int AddGroup(AudioKitGroup* child);
    int SetVolume(float volume);
    int GetVolume(float* volume);
    // Appends the unit (removed from wherever it was) to the chain.
    int AddDSP(AudioKitDSP* dsp);
    int GetNumDSPs(int* count);
    int GetName(char* name, int capacity);
    // Its channels and child groups move to the master group.
    int Release();

protected:
    AudioKitGroup() = default;
    ~AudioKitGroup() = default;
};

class AudioKitDSP
{
public:
    // Out of the chain or channel it sits in.
    int Remove();
    int SetBypass(bool bypass);
    int GetBypass(bool* bypass);
    int SetActive(bool active);
    int GetActive(bool* active);
    int SetParameter(int index, float value);
    int GetParameter(int index, float* value);
    int GetType(AudioKitDSPType* type);
    // Waits until its read callback has returned; called from inside the
    // callback it answers "invalid parameter".
    int Release();

protected:
    AudioKitDSP() = default;
    ~AudioKitDSP() = default;
};

class AudioKitReverb
{
public:
    int SetActive(bool active);
    int GetActive(bool* active);
    int Set3DAttributes(const Vector3f* position, float minDistance, float maxDistance);
    int SetProperties(const AudioKitReverbProperties& properties);
    int GetProperties(AudioKitReverbProperties* properties);
    int Release();

protected:
    AudioKitReverb() = default;
    ~AudioKitReverb() = default;
};
