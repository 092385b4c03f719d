#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"

// ---- Memory
void* KitAllocate(size_t size, uint32_t type);
void KitFree(void* block, uint32_t type);

template<class T, uint32_t Type>
class KitAllocator
{
public:
    using value_type = T;
    template<class U> struct rebind { using other = KitAllocator<U, Type>; };
    KitAllocator() noexcept = default;
    template<class U> KitAllocator(const KitAllocator<U, Type>&) noexcept {}
    T* allocate(size_t n)
    {
        void* p = KitAllocate(n * sizeof(T), Type);
        if (p == nullptr)
            std::terminate();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { KitFree(p, Type); }
    template<class U> bool operator==(const KitAllocator<U, Type>&) const noexcept { return true; }
    template<class U> bool operator!=(const KitAllocator<U, Type>&) const noexcept { return false; }
};

template<class T, uint32_t Type = kAudioKitMemoryPersistent>
using KitVector = std::vector<T, KitAllocator<T, Type>>;

template<class T, class... A>
T* KitNew(uint32_t type, A&&... args)
{
    void* p = KitAllocate(sizeof(T), type);
    return p != nullptr ? new (p) T(std::forward<A>(args)...) : nullptr;
}

template<class T>
void KitDelete(T* object, uint32_t type)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object, type);
}

constexpr int kKitOutputRate = 44100;
constexpr int kKitOutputChannels = 2;
constexpr float kKitMaxFrequency = 8.0f * 44100.0f;

struct KitSystem;
struct KitGroup;
struct KitDSP;

// ---- Decoding (AudioKitSound.cpp)
// Where encoded bytes come from: memory the sound owns or borrows, or a part
// of a file.
struct KitByteSource
{
    const uint8_t* memory = nullptr;
    uint64_t size = 0;
    const char* path = nullptr;
    uint64_t fileOffset = 0;
    // The caller's file functions, opened with `name`.
    const AudioKitFileCallbacks* callbacks = nullptr;
    const void* name = nullptr;
};

struct KitRawFormat
{
    bool raw = false;
    int format = kAudioKitSoundFormatPCM16;
    int channels = 1;
    int rate = kKitOutputRate;
};

// One open decoder over a byte source. Reads interleaved floats. Sound
// files go through the sound file library; tracker modules, which hold notes
// and instruments rather than samples, are rendered to stereo at the
// output's rate by the module library.
class KitDecoder
{
public:
    KitDecoder() = default;
    ~KitDecoder();
    KitDecoder(const KitDecoder&) = delete;
    KitDecoder& operator=(const KitDecoder&) = delete;

    // `typeHint` is the type the caller expects (a sound type code, 0 for
    // none): a tracker type goes to the module library first.
    int Open(const KitByteSource& source, const KitRawFormat& raw, int typeHint = 0);
    // Frames read, 0 at the end or on a read error.
    int64_t Read(float* out, int64_t frames);
    bool Seek(int64_t frame);
    int GetChannels() const { return m_Channels; }
    int GetRate() const { return m_Rate; }
    int64_t GetFrameCountHint() const { return m_FramesHint; }
    int GetContainerType() const { return m_Type; }
    int GetSampleFormat() const { return m_Format; }
    int GetBits() const { return m_Bits; }
    // The last read found no bytes yet where more will come (a source read
    // through callbacks): not the end of the data.
    bool IsStalled() const { return m_Stalled; }

    // Virtual IO state (public for the library's callbacks).
    const uint8_t* m_Memory = nullptr;
    void* m_File = nullptr;
    const AudioKitFileCallbacks* m_Callbacks = nullptr;
    void* m_CallbackHandle = nullptr;
    bool m_Stalled = false;
    int64_t m_Base = 0;
    int64_t m_Size = 0;
    int64_t m_Position = 0;

private:
    void Close();
    int OpenModule();
    void* m_Handle = nullptr;
    // The module library's handle, when the source is a tracker module.
    void* m_Module = nullptr;
    int m_Channels = 0;
    int m_Rate = 0;
    int64_t m_FramesHint = 0;
    int m_Type = 0;
    int m_Format = 0;
    int m_Bits = 0;
};

struct KitSound final : AudioKitSound
{
    KitSystem* system = nullptr;
    uint32_t mode = 0;
    int type = 0;
    int format = 0;
    int channels = 0;
    int bits = 0;
    float defaultFrequency = float(kKitOutputRate);
    int priority = 128;
    void* userData = nullptr;
    // Decoded samples (sample mode), interleaved.
    KitVector<float, kAudioKitMemorySample> pcm;
    uint64_t frames = 0;
    // Encoded bytes (compressed samples own a copy, memory streams borrow
    // the caller's), or a file part.
    uint8_t* ownedBytes = nullptr;
    KitByteSource source;
    char* ownedPath = nullptr;
    KitRawFormat raw;
    bool decodesPerChannel = false;
    bool isStream = false;
    // The channel a stream plays on (a stream plays once at a time).
    uint32_t streamHandle = 0;
};

// ---- Effects (AudioKitEffects.cpp)
class KitEffect
{
public:
    virtual ~KitEffect() = default;
    virtual int SetParameter(int index, float value) = 0;
    virtual int GetParameter(int index, float* value) const = 0;
    // Stereo interleaved, `in` and `out` distinct.
    virtual void Process(const float* in, float* out, unsigned frames) = 0;
};
KitEffect* CreateKitEffect(AudioKitDSPType type);
void DestroyKitEffect(KitEffect* effect);
// The send bus's reverb takes a whole property record at once.
void ApplyReverbProperties(KitEffect& reverb, const AudioKitReverbProperties& properties, float weight);

struct KitDSP final : AudioKitDSP
{
    KitSystem* system = nullptr;
    AudioKitDSPType type = kAudioKitDSPTypeUnknown;
    bool bypass = false;
    bool active = true;
    bool released = false;
    AudioKitDSPDescription description;
    KitEffect* effect = nullptr;
    // Where it sits: a group's chain, or a channel it plays as.
    KitGroup* group = nullptr;
    uint32_t channelHandle = 0;
    // Set by the mixer while the read callback runs, outside the lock.
    bool inCallback = false;
};

struct KitGroup final : AudioKitGroup
{
    KitSystem* system = nullptr;
    char name[64] = {};
    float volume = 1.0f;
    KitGroup* parent = nullptr;
    KitVector<KitGroup*> children;
    KitVector<KitDSP*> dsps;
    bool released = false;
    // Position in the mixer's current block plan, −1 when not in it.
    int planIndex = -1;
};

struct KitReverb final : AudioKitReverb
{
    KitSystem* system = nullptr;
    bool active = true;
    bool released = false;
    Vector3f position;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    AudioKitReverbProperties properties;
};

struct KitChannelSlot
{
    uint32_t generation = 1;
    bool active = false;
    KitSound* sound = nullptr;
    KitDSP* dsp = nullptr;
    KitGroup* group = nullptr;
    KitDecoder* decoder = nullptr;
    // Decoded window of a decoding channel: frames [windowStart, windowStart + windowCount).
    float* window = nullptr;
    int64_t windowCapacity = 0;
    int64_t windowStart = 0;
    int64_t windowCount = 0;
    bool decoderAtEnd = false;
    int channels = 1;
    uint64_t lengthFrames = 0;

    double position = 0.0;
    float frequency = float(kKitOutputRate);
    float volume = 1.0f;
    bool mute = false;
    bool paused = false;
    uint32_t mode = 0;
    int priority = 128;
    float pan = 0.0f;
    float dopplerLevel = 1.0f;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float coneInside = 360.0f;
    float coneOutside = 360.0f;
    float coneOutsideVolume = 1.0f;
    Vector3f coneOrientation;
    Vector3f position3D;
    Vector3f velocity3D;
    float panLevel = 1.0f;
    float spread = 0.0f;
    void* userData = nullptr;
    uint64_t delay = 0;
    int reverbRoom = 0;
    uint64_t playOrder = 0;

    // Given by update(): the 3D part of the gain, the 3D pan, the doppler factor.
    bool has3D = false;
    float attenuation3D = 0.0f;
    float pan3D = 0.0f;
    float doppler = 1.0f;
    // What the mixer ramps to, and where it is.
    float targetLeft = 0.0f;
    float targetRight = 0.0f;
    float currentLeft = 0.0f;
    float currentRight = 0.0f;
    bool mixedOnce = false;
};

// How the kit's source files reach the private parts of the public types.
struct AudioKitAccess
{
    static AudioKitChannel MakeChannel(AudioKitSystem* system, uint32_t handle)
    {
        AudioKitChannel c;
        c.m_System = system;
        c.m_Handle = handle;
        return c;
    }
    static KitSystem* System(const AudioKitChannel& c);
    static uint32_t Handle(const AudioKitChannel& c) { return c.m_Handle; }
};

enum KitSystemState
{
    kKitCreated,
    kKitInitialized,
};

struct KitSystem final : AudioKitSystem
{
    KitSystem();
    ~KitSystem();

    std::mutex mutex;
    // Signalled when a custom unit's callback returns and when the mixer
    // finishes a block.
    std::condition_variable callbackDone;
    KitSystemState state = kKitCreated;
    AudioKitOutputType output = kAudioKitOutputDevice;
    int driver = 0;
    int speakerMode = kAudioKitSpeakerModeStereo;
    uint32_t blockLength = 1024;
    int blockCount = 4;
    uint32_t streamBufferBytes = 16384;
    AudioKitThreadHooks threadHooks;

    KitVector<KitChannelSlot> channels;
    KitGroup* master = nullptr;
    KitVector<KitGroup*> groups;
    KitVector<KitSound*> sounds;
    KitVector<KitDSP*> dsps;
    KitVector<KitReverb*> reverbs;
    // Freed at the end of the block that was mixing when they were released.
    KitVector<KitGroup*> deferredGroups;
    KitVector<KitDSP*> deferredDSPs;

    AudioKitSystemCallback systemCallback = nullptr;
    void* systemCallbackUserData = nullptr;
    AudioKitRolloffCallback rolloffCallback = nullptr;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    Vector3f listenerPosition;
    Vector3f listenerVelocity;
    Vector3f listenerForward{0.0f, 0.0f, 1.0f};
    Vector3f listenerUp{0.0f, 1.0f, 0.0f};

    uint64_t clock = 0;
    uint64_t playCounter = 0;
    bool rendering = false;
    std::thread::id renderThread;

    // Mixer scratch, grown on the mixer's side only.
    KitVector<KitGroup*> plan;
    KitVector<float, kAudioKitMemoryDSPBuffer> groupBuffers;
    // Per plan entry: whether anything played into the group's buffer this
    // block (one left silent adds nothing to its parent).
    KitVector<char> groupLive;
    KitVector<float, kAudioKitMemoryDSPBuffer> unitIn;
    KitVector<float, kAudioKitMemoryDSPBuffer> unitOut;
    KitVector<float, kAudioKitMemoryDSPBuffer> reverbBus;
    KitVector<float, kAudioKitMemoryDSPBuffer> reverbOut;
    KitVector<float, kAudioKitMemoryDSPBuffer> block;
    KitEffect* reverbUnit = nullptr;
    AudioKitReverbProperties appliedReverb;
    float appliedReverbWeight = -1.0f;
    float reverbWeight = 0.0f;

    // Threaded outputs.
    std::thread mixerThread;
    bool mixerRunning = false;
    bool stopMixer = false;
    bool mixerExited = true;
    std::condition_variable mixerWake;
    KitVector<float, kAudioKitMemoryDSPBuffer> ring;
    size_t ringRead = 0;
    size_t ringFill = 0;
    uint32_t deviceID = 0;
    bool deviceSubsystem = false;
    int lastDeviceCount = -1;
    bool leaked = false;

    // No-sound output: the virtual clock follows the time between updates.
    bool noSoundStarted = false;
    std::chrono::steady_clock::time_point noSoundLast;
    double noSoundPending = 0.0;
    // Seconds of sound per Update; 0 for the time that went by.
    double noSoundStep = 0.0;

    // ---- Under the lock
    KitChannelSlot* FindSlot(uint32_t handle);
    uint32_t MakeHandle(int index) const;
    void FreeSlot(KitChannelSlot& slot);
    void RecomputeGains(KitChannelSlot& slot);
    void StopChannelsOfSound(KitSound* sound);
    int AllocateSlot(int priority, int& index);
    void DetachDSP(KitDSP* dsp);
    void FreeGroup(KitGroup* group);
    void FreeDSP(KitDSP* dsp);
    void FreeEverything();
    int CreateSoundLocked(const void* nameOrData, uint32_t mode, const AudioKitCreateSoundInfo* info, KitSound** out);
    void ReleaseSoundLocked(KitSound* sound);
    int StartDecoding(KitChannelSlot& slot, KitSound& sound);
    // Mixes up to one block; may unlock around custom callbacks.
    void RenderBlock(std::unique_lock<std::mutex>& lock, float* out, uint32_t frames);
    void RenderFrames(std::unique_lock<std::mutex>& lock, float* out, uint32_t frames);
    bool InCallbackOnThisThread() const;

    // ---- Threads and outputs (AudioKitOutput.cpp)
    int StartOutput();
    void StopOutput();
    void MixerThreadMain();
    int CountDevices();
};

inline KitSystem* AudioKitAccess::System(const AudioKitChannel& c) { return static_cast<KitSystem*>(c.m_System); }

inline KitSystem* Kit(AudioKitSystem* s) { return static_cast<KitSystem*>(s); }
inline KitSound* Kit(AudioKitSound* s) { return static_cast<KitSound*>(s); }
inline KitGroup* Kit(AudioKitGroup* g) { return static_cast<KitGroup*>(g); }
inline KitDSP* Kit(AudioKitDSP* d) { return static_cast<KitDSP*>(d); }
inline KitReverb* Kit(AudioKitReverb* r) { return static_cast<KitReverb*>(r); }

inline bool KitFinite(float v) { return v - v == 0.0f; }
