/*
 * Keeps the sound system's objects and turns API calls into changes that the mixer picks up.
 * Channels live in a fixed slot table and are named by handles, while sounds, units, groups and
 * reverbs hang off one system, whose mutex guards them all. Init builds the table and the master
 * group before starting the output, and Close stops the output before freeing anything. Play calls
 * claim a slot and set its gains. Update works out distance, pan and doppler for 3D voices in two
 * locked passes, with user callbacks run between them. Groups and units released during a render
 * are parked instead of freed.
 */
#include <algorithm>
#include <cmath>
#include "Platform/AudioKit/AudioKitInternal.h"

namespace
{
// A channel handle is 32 bits wide: the low 12 hold the slot index plus one, the upper 20 the
// slot's generation.
constexpr int kHandleIndexBits = 12;
constexpr uint32_t kHandleIndexMask = (1u << kHandleIndexBits) - 1;
// The largest index field is 4095, so with the plus one in MakeHandle this many slots just fit.
constexpr int kMaxChannels = 4095;

// The group is neither linked to a parent nor put in a list here; the caller does both. A null
// name leaves the name as KitGroup initialises it.
KitGroup* NewGroup(KitSystem* system, const char* name)
{
    KitGroup* group = KitNew<KitGroup>(kAudioKitMemoryPersistent);
    group->system = system;
    if (name != nullptr)
    {
        // strncpy writes no terminator when the source fills the space, hence the explicit one
        // after it; longer names are cut.
        std::strncpy(group->name, name, sizeof(group->name) - 1);
        group->name[sizeof(group->name) - 1] = '\0';
    }
    return group;
}

void RemoveFrom(KitVector<KitGroup*>& list, KitGroup* group)
{
    list.erase(std::remove(list.begin(), list.end(), group), list.end());
}

void RemoveFrom(KitVector<KitDSP*>& list, KitDSP* dsp)
{
    list.erase(std::remove(list.begin(), list.end(), dsp), list.end());
}
} // namespace

KitSystem::KitSystem()
{
    output = AudioKitGetDefaultOutput();
}

KitSystem::~KitSystem() = default;

// Slot 5 at generation 3 gives (3 << 12) | 6 = 12294. Adding one to the index keeps 0 free to mean
// "no channel", which streamHandle and channelHandle rely on.
uint32_t KitSystem::MakeHandle(int index) const
{
    return (channels[size_t(index)].generation << kHandleIndexBits) | uint32_t(index + 1);
}

// Turns a handle back into its slot, or null if the voice it named is gone. The caller holds the
// mutex and must not keep the pointer past unlocking, since the slot may be given to another
// voice.
KitChannelSlot* KitSystem::FindSlot(uint32_t handle)
{
    const uint32_t index = handle & kHandleIndexMask;
    if (index == 0 || index > channels.size())
        return nullptr;
    KitChannelSlot& slot = channels[index - 1];
    // FreeSlot raises the generation, so an old handle to a reused slot fails here instead of
    // steering the new voice.
    if (!slot.active || slot.generation != (handle >> kHandleIndexBits))
        return nullptr;
    return &slot;
}

// Tells whether the caller is inside a callback made by the renderer. Callers ask this with the
// mutex held, which works only because the renderer gives the mutex up around callbacks: a
// std::mutex cannot be locked twice by one thread.
bool KitSystem::InCallbackOnThisThread() const
{
    return rendering && renderThread == std::this_thread::get_id();
}

// Ends a voice: cuts the links from its sound and unit, frees the decoder and window, and blanks
// the slot. The slot must be an element of channels, as its index comes from pointer arithmetic.
// The sound and the unit themselves live on.
void KitSystem::FreeSlot(KitChannelSlot& slot)
{
    if (slot.sound != nullptr && slot.sound->streamHandle != 0)
    {
        // A stream may already have been taken over by another slot, so its handle is cleared only
        // when it points at this one.
        const uint32_t index = uint32_t(&slot - channels.data()) + 1;
        if ((slot.sound->streamHandle & kHandleIndexMask) == index)
            slot.sound->streamHandle = 0;
    }
    if (slot.dsp != nullptr)
        slot.dsp->channelHandle = 0;
    KitDelete(slot.decoder, kAudioKitMemoryStreamDecode);
    KitFree(slot.window, kAudioKitMemoryStreamDecode);
    // Computed before the slot is blanked, because the reset would lose the old count. The mask
    // keeps 20 bits: 1048575 + 1 wraps to 0, which is then replaced by 1, so a freed slot's
    // generation is not zero.
    uint32_t generation = (slot.generation + 1) & ((1u << (32 - kHandleIndexBits)) - 1);
    if (generation == 0)
        generation = 1;
    slot = KitChannelSlot();
    slot.generation = generation;
}

void KitSystem::StopChannelsOfSound(KitSound* sound)
{
    for (KitChannelSlot& slot : channels)
        if (slot.active && slot.sound == sound)
            FreeSlot(slot);
}

// Finds a slot for a new voice, by stealing one if need be. A larger priority number means a less
// important voice. The slot comes back inactive, and the caller has to fill it and set active
// under the same lock.
int KitSystem::AllocateSlot(int priority, int& index)
{
    index = -1;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        if (!channels[i].active)
        {
            index = int(i);
            return kAudioKitOK;
        }
    }
    // Every slot busy: the least important voice gives way, the oldest of
    // equals first, unless all of them matter more than the new one.
    int victim = -1;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        const KitChannelSlot& s = channels[i];
        if (victim < 0 || s.priority > channels[size_t(victim)].priority ||
            (s.priority == channels[size_t(victim)].priority && s.playOrder < channels[size_t(victim)].playOrder))
            victim = int(i);
    }
    // Equal priority is enough to steal. With a new voice of 128, a busy slot of 200 or 128 gives
    // way, but if the highest number in the table is 100 the call is refused and nothing is
    // stopped.
    if (victim < 0 || channels[size_t(victim)].priority < priority)
        return kAudioKitErrChannelAlloc;
    FreeSlot(channels[size_t(victim)]);
    index = victim;
    return kAudioKitOK;
}

// Derives the two target gains from volume, mute, pan and the stored 3D results. It has to run
// again after any of these inputs change, because the targets are not updated otherwise.
void KitSystem::RecomputeGains(KitChannelSlot& slot)
{
    // The 2D pan is a balance (centre plays both sides at full level); the
    // 3D pan is constant-power from the direction to the listener. Pan
    // level blends the two.
    const float p = slot.pan;
    // A pan of 0.5 gives left 0.5 and right 1: the side panned away from is lowered and the other
    // is not raised.
    const float left2D = p > 0.0f ? 1.0f - p : 1.0f;
    const float right2D = p < 0.0f ? 1.0f + p : 1.0f;
    float left = left2D;
    float right = right2D;
    float gain = slot.mute ? 0.0f : slot.volume;
    if ((slot.mode & kAudioKitMode3D) != 0)
    {
        // Maps pan3D from -1..1 to an angle of 0..pi/2. At -1 left is 1 and right 0; at 0 the
        // angle is pi/4 and both are about 0.707, so the squares add up to 1 throughout.
        const float angle = (slot.pan3D + 1.0f) * 0.25f * 3.14159265358979f;
        const float left3D = std::cos(angle);
        const float right3D = std::sin(angle);
        const float b = slot.panLevel;
        left = (1.0f - b) * left2D + b * left3D;
        right = (1.0f - b) * right2D + b * right3D;
        // Until Update has placed the voice there is no attenuation to use, so a new 3D voice
        // starts at zero gain instead of sounding at full level from nowhere.
        gain *= slot.has3D ? slot.attenuation3D : 0.0f;
    }
    slot.targetLeft = gain * left;
    slot.targetRight = gain * right;
}

// Takes a unit out of wherever it plays, be it a group's chain or a channel of its own. AddDSP and
// PlayDSP call it first, which keeps a unit in one place at a time. The unit stays in the system's
// list and can be used again.
void KitSystem::DetachDSP(KitDSP* dsp)
{
    if (dsp->group != nullptr)
    {
        RemoveFrom(dsp->group->dsps, dsp);
        dsp->group = nullptr;
    }
    if (dsp->channelHandle != 0)
    {
        // A stale handle finds no slot, in which case only the unit's own record is cleared.
        if (KitChannelSlot* slot = FindSlot(dsp->channelHandle))
            FreeSlot(*slot);
        dsp->channelHandle = 0;
    }
}

void KitSystem::FreeGroup(KitGroup* group)
{
    group->~KitGroup();
    KitFree(group, kAudioKitMemoryPersistent);
}

// The effect goes before its unit. Lists and links are left alone, so the unit must already be
// detached, or everything that refers to it must be going too, as in FreeEverything.
void KitSystem::FreeDSP(KitDSP* dsp)
{
    DestroyKitEffect(dsp->effect);
    dsp->~KitDSP();
    KitFree(dsp, kAudioKitMemoryPersistent);
}

// Returns the system to its state before Init; Init calls it on a failed start and Close on
// shutdown. It needs the mutex held and the output stopped, as it frees what a render would read.
void KitSystem::FreeEverything()
{
    // Channels go first because FreeSlot writes to the sound and the unit of each voice, which
    // must still exist.
    for (KitChannelSlot& slot : channels)
        if (slot.active)
            FreeSlot(slot);
    channels.clear();
    channels.shrink_to_fit();
    // The loop ends only because ReleaseSoundLocked takes the sound out of the list.
    while (!sounds.empty())
        ReleaseSoundLocked(sounds.back());
    for (KitDSP* dsp : dsps)
        FreeDSP(dsp);
    dsps.clear();
    // Units released during a render are no longer in dsps, so the deferred list has to be emptied
    // separately. The same holds for groups below.
    for (KitDSP* dsp : deferredDSPs)
        FreeDSP(dsp);
    deferredDSPs.clear();
    for (KitGroup* group : groups)
        FreeGroup(group);
    groups.clear();
    for (KitGroup* group : deferredGroups)
        FreeGroup(group);
    deferredGroups.clear();
    // The master group is not in the groups list and needs its own release.
    if (master != nullptr)
        FreeGroup(master);
    master = nullptr;
    for (KitReverb* reverb : reverbs)
        KitDelete(reverb, kAudioKitMemoryPersistent);
    reverbs.clear();
    DestroyKitEffect(reverbUnit);
    reverbUnit = nullptr;
    appliedReverbWeight = -1.0f;
    plan.clear();
    groupBuffers.clear();
    groupBuffers.shrink_to_fit();
    // clear alone keeps the capacity, so shrink_to_fit is asked for as well to hand the memory
    // back.
    for (auto* buffer : {&unitIn, &unitOut, &reverbBus, &reverbOut, &block, &ring})
    {
        buffer->clear();
        buffer->shrink_to_fit();
    }
}

// ---- System

int AudioKitSystem::Create(AudioKitSystem** system)
{
    if (system == nullptr)
        return kAudioKitErrInvalidParam;
    *system = KitNew<KitSystem>(kAudioKitMemoryPersistent);
    return *system != nullptr ? int(kAudioKitOK) : int(kAudioKitErrMemory);
}

int AudioKitSystem::Release()
{
    KitSystem* s = Kit(this);
    // Close also returns OK for a system that is not initialised, so the leaked flag is tested
    // separately, and an OK is then turned into a "still in use" error. In that case the object is
    // kept and the pointer stays valid.
    const int result = Close();
    // A mixer thread that never came back still uses the system: it stays.
    if (s->leaked)
        return result == kAudioKitOK ? int(kAudioKitErrStillInUse) : result;
    // Close returns early when the system is not initialised, without reaching its own StopOutput,
    // so the output is stopped here too before the object goes.
    s->StopOutput();
    KitDelete(s, kAudioKitMemoryPersistent);
    return kAudioKitOK;
}

namespace
{
// Two overloads let the accessors below serve both the system and its objects. For a KitSystem
// pointer the plain function wins over the template; groups, units and reverbs reach the same
// mutex through their system pointer.
std::mutex& KitMutex(KitSystem* system) { return system->mutex; }
template<class K>
std::mutex& KitMutex(K* kit)
{
    return kit->system->mutex;
}

// The accessors of one field under the system's lock; a null destination is
// refused.
template<class K, class T, class U>
int GetLocked(K* kit, T K::*field, U* out)
{
    if (out == nullptr)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(KitMutex(kit));
    *out = kit->*field;
    return kAudioKitOK;
}

// Stores the value as given, with no range or state check, so it suits only fields where any value
// will do. SetVolume, for instance, checks and clamps by itself.
template<class K, class T, class U>
int SetLocked(K* kit, T K::*field, const U& value)
{
    std::lock_guard<std::mutex> lock(KitMutex(kit));
    kit->*field = value;
    return kAudioKitOK;
}
} // namespace

// The output can be chosen only before Init or after Close, because StartOutput acts on it. The
// range test relies on the enum's values running from the device output to the threaded capture
// without a gap.
int AudioKitSystem::SetOutput(AudioKitOutputType type)
{
    KitSystem* s = Kit(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->state != kKitCreated)
        return kAudioKitErrInitialized;
    if (type < kAudioKitOutputDevice || type > kAudioKitOutputCaptureThreaded)
        return kAudioKitErrInvalidParam;
    s->output = type;
    return kAudioKitOK;
}

int AudioKitSystem::GetOutput(AudioKitOutputType* type)
{
    return GetLocked(Kit(this), &KitSystem::output, type);
}

int AudioKitSystem::GetNumDrivers(int* count)
{
    KitSystem* s = Kit(this);
    if (count == nullptr)
        return kAudioKitErrInvalidParam;
    // Outputs other than the device one have no hardware to count and report a single driver.
    std::lock_guard<std::mutex> lock(s->mutex);
    *count = s->output == kAudioKitOutputDevice ? s->CountDevices() : 1;
    return kAudioKitOK;
}

int AudioKitSystem::GetDriver(int* driver)
{
    return GetLocked(Kit(this), &KitSystem::driver, driver);
}

int AudioKitSystem::SetDriver(int driver)
{
    KitSystem* s = Kit(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    // One device is addressed: the system's default one.
    if (driver != 0)
        return kAudioKitErrInvalidParam;
    s->driver = driver;
    return kAudioKitOK;
}

// Both results are optional: a null pointer is skipped. The answer is fixed, with no capability
// flags and stereo.
int AudioKitSystem::GetDriverCaps(int driver, int* capsFlags, int* speakerMode)
{
    KitSystem* s = Kit(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (driver != 0)
        return kAudioKitErrInvalidParam;
    if (capsFlags != nullptr)
        *capsFlags = 0;
    if (speakerMode != nullptr)
        *speakerMode = kAudioKitSpeakerModeStereo;
    return kAudioKitOK;
}

int AudioKitSystem::SetSpeakerMode(int mode)
{
    KitSystem* s = Kit(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->state != kKitCreated)
        return kAudioKitErrInitialized;
    // The mixer is stereo.
    if (mode != kAudioKitSpeakerModeStereo)
        return kAudioKitErrInvalidParam;
    s->speakerMode = mode;
    return kAudioKitOK;
}

int AudioKitSystem::GetSpeakerMode(int* mode)
{
    return GetLocked(Kit(this), &KitSystem::speakerMode, mode);
}

// Both limits are inclusive, and the length need not be a power of two: 1000 with 4 blocks is
// accepted. Fixed once Init has run.
int AudioKitSystem::SetDSPBufferSize(uint32_t length, int count)
{
    KitSystem* s = Kit(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->state != kKitCreated)
        return kAudioKitErrInitialized;
    if (length < 256 || length > 4096 || count < 2 || count > 16)
        return kAudioKitErrInvalidParam;
    s->blockLength = length;
    s->blockCount = count;
    return kAudioKitOK;
}

int AudioKitSystem::GetDSPBufferSize(uint32_t* length, int* count)
{
    KitSystem* s = Kit(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (length != nullptr)
        *length = s->blockLength;
    if (count != nullptr)
        *count = s->blockCount;
    return kAudioKitOK;
}

// Takes raw bytes only, from 4096 up to 64 << 20 = 67108864. Unlike the block size, it may be
// changed while the system runs.
int AudioKitSystem::SetStreamBufferSize(uint32_t size, uint32_t unit)
{
    KitSystem* s = Kit(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (unit != kAudioKitTimeUnitRawBytes || size < 4096 || size > (64u << 20))
        return kAudioKitErrInvalidParam;
    s->streamBufferBytes = size;
    return kAudioKitOK;
}

int AudioKitSystem::SetThreadHooks(const AudioKitThreadHooks& hooks)
{
    KitSystem* s = Kit(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->state != kKitCreated)
        return kAudioKitErrInitialized;
    s->threadHooks = hooks;
    return kAudioKitOK;
}

// Prepares the state under the lock, then starts the output with the lock released. The state
// already reads initialised at that point, so anything the output starts finds the slot table and
// the master group in place. If the start fails, all of it is undone and Init can be tried again.
int AudioKitSystem::Init(int maxChannels, uint32_t flags, const void* extraDriverData)
{
    KitSystem* s = Kit(this);
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (s->state != kKitCreated)
            return kAudioKitErrInitialized;
        if (maxChannels < 1 || maxChannels > kMaxChannels)
            return kAudioKitErrInvalidParam;
        // The table gets its full size here. Playing a sound reuses slots and does not grow it, so
        // references and indices into it hold until FreeEverything.
        s->channels.assign(size_t(maxChannels), KitChannelSlot());
        s->master = NewGroup(s, "ChannelGroup");
        s->clock = 0;
        s->noSoundStarted = false;
        s->noSoundPending = 0.0;
        s->state = kKitInitialized;
    }
    const int result = s->StartOutput();
    if (result != kAudioKitOK)
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->FreeEverything();
        s->state = kKitCreated;
    }
    return result;
}

// Closing a system that is not initialised is not an error. From inside a render callback it is
// refused, since the caller would be stopping the very render it runs in.
int AudioKitSystem::Close()
{
    KitSystem* s = Kit(this);
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (s->InCallbackOnThisThread())
            return kAudioKitErrInvalidParam;
        if (s->state != kKitInitialized)
            return kAudioKitOK;
    }
    // The output stops first: no callback runs while the buffers go.
    s->StopOutput();
    std::lock_guard<std::mutex> lock(s->mutex);
    // With a mixer thread still out there, nothing is freed and the state stays initialised, so a
    // later Close tries again.
    if (s->leaked)
        return kAudioKitErrStillInUse;
    s->FreeEverything();
    s->state = kKitCreated;
    return kAudioKitOK;
}

int AudioKitSystem::SetCallback(AudioKitSystemCallback callback, void* userData)
{
    KitSystem* s = Kit(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    s->systemCallback = callback;
    s->systemCallbackUserData = userData;
    return kAudioKitOK;
}

int AudioKitSystem::Set3DRolloffCallback(AudioKitRolloffCallback callback)
{
    return SetLocked(Kit(this), &KitSystem::rolloffCallback, callback);
}

// The group exists only between Init and Close. The system owns it, and AudioKitGroup::Release
// refuses it.
int AudioKitSystem::GetMasterChannelGroup(AudioKitGroup** group)
{
    KitSystem* s = Kit(this);
    if (group == nullptr)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->state != kKitInitialized)
        return kAudioKitErrUninitialized;
    *group = s->master;
    return kAudioKitOK;
}

int AudioKitSystem::CreateChannelGroup(const char* name, AudioKitGroup** group)
{
    KitSystem* s = Kit(this);
    if (group == nullptr)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->state != kKitInitialized)
        return kAudioKitErrUninitialized;
    KitGroup* g = NewGroup(s, name);
    // A new group plays into the master group until it is moved.
    g->parent = s->master;
    // The two lists have different jobs: children forms the mixing tree, while groups records
    // ownership, so that FreeEverything finds each group wherever it was moved.
    s->master->children.push_back(g);
    s->groups.push_back(g);
    *group = g;
    return kAudioKitOK;
}

// The distance factor must be above zero because Update scales the speed of sound by it and then
// divides. A doppler scale of 0 turns doppler off, and a rolloff scale of 0 keeps the built-in
// gain at 1 at any distance.
int AudioKitSystem::Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    KitSystem* s = Kit(this);
    if (!KitFinite(dopplerScale) || !KitFinite(distanceFactor) || !KitFinite(rolloffScale) || dopplerScale < 0.0f ||
        distanceFactor <= 0.0f || rolloffScale < 0.0f)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    s->dopplerScale = dopplerScale;
    s->distanceFactor = distanceFactor;
    s->rolloffScale = rolloffScale;
    return kAudioKitOK;
}

int AudioKitSystem::Get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
    KitSystem* s = Kit(this);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (dopplerScale != nullptr)
        *dopplerScale = s->dopplerScale;
    if (distanceFactor != nullptr)
        *distanceFactor = s->distanceFactor;
    if (rolloffScale != nullptr)
        *rolloffScale = s->rolloffScale;
    return kAudioKitOK;
}

namespace
{
// Null passes as finite because callers use it to mean "leave this vector as it is".
bool FiniteVector(const Vector3f* v) { return v == nullptr || (KitFinite(v->x) && KitFinite(v->y) && KitFinite(v->z)); }
} // namespace

// All vectors are checked before the first is stored, so a refused call changes nothing. The new
// values reach the voices at the next Update, and forward and up need not have unit length.
int AudioKitSystem::Set3DListenerAttributes(int listener, const Vector3f* position, const Vector3f* velocity, const Vector3f* forward,
    const Vector3f* up)
{
    KitSystem* s = Kit(this);
    if (listener != 0)
        return kAudioKitErrInvalidParam;
    if (!FiniteVector(position) || !FiniteVector(velocity) || !FiniteVector(forward) || !FiniteVector(up))
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (position != nullptr)
        s->listenerPosition = *position;
    if (velocity != nullptr)
        s->listenerVelocity = *velocity;
    if (forward != nullptr)
        s->listenerForward = *forward;
    if (up != nullptr)
        s->listenerUp = *up;
    return kAudioKitOK;
}

int AudioKitSystem::GetDSPClock(uint64_t* clock)
{
    return GetLocked(Kit(this), &KitSystem::clock, clock);
}

// The values are compile-time constants, so no lock is taken.
int AudioKitSystem::GetSoftwareFormat(int* sampleRate, int* channels, int* maxInputChannels)
{
    if (sampleRate != nullptr)
        *sampleRate = kKitOutputRate;
    if (channels != nullptr)
        *channels = kKitOutputChannels;
    if (maxInputChannels != nullptr)
        *maxInputChannels = kKitOutputChannels;
    return kAudioKitOK;
}

// The result pointer is cleared before the state check, so a caller who ignores an error from here
// on holds null and not a leftover pointer.
int AudioKitSystem::CreateSound(const void* nameOrData, uint32_t mode, const AudioKitCreateSoundInfo* info, AudioKitSound** sound)
{
    KitSystem* s = Kit(this);
    if (sound == nullptr)
        return kAudioKitErrInvalidParam;
    *sound = nullptr;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->state != kKitInitialized)
        return kAudioKitErrUninitialized;
    KitSound* created = nullptr;
    const int result = s->CreateSoundLocked(nameOrData, mode, info, &created);
    *sound = created;
    return result;
}

// Starts a sound on the master group and returns a handle to the voice. The channel is emptied
// first and is filled in only on success. A 3D sound stays at zero gain until Update has placed
// it.
int AudioKitSystem::PlaySound(AudioKitSound* sound, bool paused, AudioKitChannel* channel)
{
    KitSystem* s = Kit(this);
    if (sound == nullptr || channel == nullptr)
        return kAudioKitErrInvalidParam;
    *channel = AudioKitChannel();
    KitSound* ks = Kit(sound);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->state != kKitInitialized)
        return kAudioKitErrUninitialized;
    // A stream has one decoder: playing it again takes it over.
    if (ks->isStream && ks->streamHandle != 0)
        if (KitChannelSlot* old = s->FindSlot(ks->streamHandle))
            s->FreeSlot(*old);
    // The takeover above comes first so that the slot it frees can be reused here. It also means
    // the old voice is gone even if a later step fails.
    int index = -1;
    int result = s->AllocateSlot(ks->priority, index);
    if (result != kAudioKitOK)
        return result;
    KitChannelSlot& slot = s->channels[size_t(index)];
    if (ks->decodesPerChannel)
    {
        // Decoding starts before active is set, so on failure the slot still counts as free and
        // the next AllocateSlot can hand it out.
        result = s->StartDecoding(slot, *ks);
        if (result != kAudioKitOK)
            return result;
    }
    slot.active = true;
    slot.sound = ks;
    slot.group = s->master;
    slot.channels = ks->channels;
    slot.lengthFrames = ks->frames;
    slot.frequency = ks->defaultFrequency;
    slot.priority = ks->priority;
    // Only the loop and the 2D/3D bits are carried over to the voice; other mode bits belong to
    // the sound.
    slot.mode = ks->mode & (kAudioKitModeLoopOff | kAudioKitModeLoopNormal | kAudioKitMode2D | kAudioKitMode3D | kAudioKitMode3DCustomRolloff);
    slot.paused = paused;
    // A higher number means a newer voice, which AllocateSlot uses to pick the oldest among
    // equals.
    slot.playOrder = ++s->playCounter;
    s->RecomputeGains(slot);
    // Recorded so that the next PlaySound of this stream can find and end this voice.
    if (ks->isStream)
        ks->streamHandle = s->MakeHandle(index);
    *channel = AudioKitAccess::MakeChannel(this, s->MakeHandle(index));
    return kAudioKitOK;
}

// Plays a unit as a source on a channel of its own. It leaves its group or earlier channel first,
// and stays detached if no slot can be had. The voice is 2D, does not loop and has the output's
// channel count.
int AudioKitSystem::PlayDSP(AudioKitDSP* dsp, bool paused, AudioKitChannel* channel)
{
    KitSystem* s = Kit(this);
    if (dsp == nullptr || channel == nullptr)
        return kAudioKitErrInvalidParam;
    *channel = AudioKitChannel();
    KitDSP* kd = Kit(dsp);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->state != kKitInitialized)
        return kAudioKitErrUninitialized;
    if (kd->released)
        return kAudioKitErrInvalidHandle;
    s->DetachDSP(kd);
    int index = -1;
    const int result = s->AllocateSlot(128, index);
    if (result != kAudioKitOK)
        return result;
    KitChannelSlot& slot = s->channels[size_t(index)];
    slot.active = true;
    slot.dsp = kd;
    slot.group = s->master;
    slot.channels = kKitOutputChannels;
    slot.mode = kAudioKitModeLoopOff | kAudioKitMode2D;
    slot.paused = paused;
    slot.playOrder = ++s->playCounter;
    s->RecomputeGains(slot);
    // This is how DetachDSP finds the voice later; FreeSlot sets it back to 0 when the voice ends
    // or is stolen.
    kd->channelHandle = s->MakeHandle(index);
    *channel = AudioKitAccess::MakeChannel(this, kd->channelHandle);
    return kAudioKitOK;
}

// Makes one of the built-in effects. Custom units are made by CreateDSP instead. The system owns
// the unit through its dsps list until it is released.
int AudioKitSystem::CreateDSPByType(AudioKitDSPType type, AudioKitDSP** dsp)
{
    KitSystem* s = Kit(this);
    if (dsp == nullptr)
        return kAudioKitErrInvalidParam;
    *dsp = nullptr;
    if (type < kAudioKitDSPTypeLowPass || type > kAudioKitDSPTypeSFXReverb)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->state != kKitInitialized)
        return kAudioKitErrUninitialized;
    KitDSP* d = KitNew<KitDSP>(kAudioKitMemoryPersistent);
    d->system = s;
    d->type = type;
    d->effect = CreateKitEffect(type);
    s->dsps.push_back(d);
    *dsp = d;
    return kAudioKitOK;
}

// The read callback is required. The description is copied, so the caller's struct may go, but
// whatever its pointers refer to has to outlive the unit. No effect object is made for such a
// unit.
int AudioKitSystem::CreateDSP(const AudioKitDSPDescription& description, AudioKitDSP** dsp)
{
    KitSystem* s = Kit(this);
    if (dsp == nullptr || description.read == nullptr)
        return kAudioKitErrInvalidParam;
    *dsp = nullptr;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->state != kKitInitialized)
        return kAudioKitErrUninitialized;
    KitDSP* d = KitNew<KitDSP>(kAudioKitMemoryPersistent);
    d->system = s;
    d->type = kAudioKitDSPTypeCustom;
    d->description = description;
    s->dsps.push_back(d);
    *dsp = d;
    return kAudioKitOK;
}

int AudioKitSystem::CreateReverb(AudioKitReverb** reverb)
{
    KitSystem* s = Kit(this);
    if (reverb == nullptr)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->state != kKitInitialized)
        return kAudioKitErrUninitialized;
    KitReverb* r = KitNew<KitReverb>(kAudioKitMemoryPersistent);
    r->system = s;
    s->reverbs.push_back(r);
    *reverb = r;
    return kAudioKitOK;
}

// Paused voices are left out, although they still hold a slot; the count can be low while
// AllocateSlot already has to steal.
int AudioKitSystem::GetChannelsPlaying(int* count)
{
    KitSystem* s = Kit(this);
    if (count == nullptr)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    int n = 0;
    for (const KitChannelSlot& slot : s->channels)
        if (slot.active && !slot.paused)
            ++n;
    *count = n;
    return kAudioKitOK;
}

// ---- Update: 3D gains on the caller's thread

namespace
{
// One 3D voice's work between the two locked passes of Update. It holds a handle and not a
// pointer, because the slot may be freed or reused while the lock is released. The flag marks
// gains that the user's callback still has to supply.
struct RolloffJob
{
    uint32_t handle;
    float distance;
    float gain;
    bool custom;
};

// Volume factor for a directional source: 1 inside the inner cone, the outside volume beyond the
// outer one, linear in between. A source without an orientation, a listener at the source and two
// full cones all give 1.
float ConeGain(const KitChannelSlot& slot, const Vector3f& toListener, float distance)
{
    const float orientationLength = Magnitude(slot.coneOrientation);
    if (orientationLength < 1e-6f || distance < 1e-6f || (slot.coneInside >= 360.0f && slot.coneOutside >= 360.0f))
        return 1.0f;
    float cosine = Dot(slot.coneOrientation, toListener) / (orientationLength * distance);
    // Rounding can push the quotient slightly past 1, for which acos returns NaN.
    cosine = std::max(-1.0f, std::min(1.0f, cosine));
    // Cone settings are full opening angles, so the angle off the axis is doubled by using 360 /
    // pi: a listener 45 degrees off the axis counts as 90.
    const float angle = std::acos(cosine) * (360.0f / 3.14159265358979f);
    const float inside = std::max(0.0f, std::min(360.0f, slot.coneInside));
    const float outside = std::max(inside, std::min(360.0f, slot.coneOutside));
    if (angle <= inside)
        return 1.0f;
    if (angle >= outside || outside <= inside)
        return slot.coneOutsideVolume;
    // With an inner cone of 60, an outer one of 120 and an outside volume of 0.2, an angle of 90
    // gives t = 0.5 and a gain of 0.6.
    const float t = (angle - inside) / (outside - inside);
    return 1.0f + t * (slot.coneOutsideVolume - 1.0f);
}
} // namespace

// To be called regularly while the system runs: it advances the no-sound output, notices device
// changes and refreshes the 3D voices. User callbacks run with the mutex released so that they may
// call the API themselves. That is why their pointers are copied to locals and the slots are
// looked up afresh afterwards.
int AudioKitSystem::Update()
{
    KitSystem* s = Kit(this);
    KitVector<RolloffJob> jobs;
    bool devicesChanged = false;
    AudioKitSystemCallback systemCallback = nullptr;
    void* systemUserData = nullptr;
    AudioKitRolloffCallback rolloff = nullptr;
    float rolloffScale = 1.0f;
    {
        std::unique_lock<std::mutex> lock(s->mutex);
        if (s->state != kKitInitialized)
            return kAudioKitErrUninitialized;
        if (s->InCallbackOnThisThread())
            return kAudioKitErrInvalidParam;
        // Without a device nothing else pulls audio, so the frames due are rendered here and
        // thrown away, which keeps voices moving. A positive step gives a fixed advance per call;
        // otherwise real time counts, and the first call only notes the time.
        if (s->output == kAudioKitOutputNoSound)
        {
            const auto now = std::chrono::steady_clock::now();
            if (s->noSoundStep > 0.0)
                s->noSoundPending += s->noSoundStep * kKitOutputRate;
            else if (s->noSoundStarted)
            {
                // A long stall is not made up for all at once.
                const double seconds = std::min(0.25, std::chrono::duration<double>(now - s->noSoundLast).count());
                s->noSoundPending += seconds * kKitOutputRate;
            }
            s->noSoundStarted = true;
            s->noSoundLast = now;
            // A step's frames are whole however its seconds round.
            const uint32_t frames = uint32_t(s->noSoundPending + 1e-6);
            // If the pending sum is 479.9999999, the small bias above makes it 480 frames, and the
            // max keeps the remainder from going below zero. Real fractions are carried to the
            // next call.
            s->noSoundPending = std::max(0.0, s->noSoundPending - frames);
            if (frames > 0)
            {
                KitVector<float, kAudioKitMemoryDSPBuffer> sink(size_t(frames) * kKitOutputChannels);
                s->RenderFrames(lock, sink.data(), frames);
            }
        }
        if (s->output == kAudioKitOutputDevice && s->deviceSubsystem)
        {
            const int count = s->CountDevices();
            // A negative last count means there is nothing to compare with yet, so the first count
            // is not reported as a change.
            devicesChanged = s->lastDeviceCount >= 0 && count != s->lastDeviceCount;
            s->lastDeviceCount = count;
        }
        systemCallback = s->systemCallback;
        systemUserData = s->systemCallbackUserData;
        rolloff = s->rolloffCallback;
        rolloffScale = s->rolloffScale;
        for (size_t i = 0; i < s->channels.size(); ++i)
        {
            KitChannelSlot& slot = s->channels[i];
            if (!slot.active || (slot.mode & kAudioKitMode3D) == 0)
                continue;
            const float distance = Magnitude(slot.position3D - s->listenerPosition);
            jobs.push_back(RolloffJob{s->MakeHandle(int(i)), distance, 1.0f, (slot.mode & kAudioKitMode3DCustomRolloff) != 0});
            if (!jobs.back().custom || rolloff == nullptr)
            {
                // Inverse distance from the minimum distance on, held beyond the maximum.
                const float m = std::max(slot.minDistance, 1e-6f);
                const float d = std::min(std::max(distance, m), std::max(slot.maxDistance, m));
                // With a minimum of 1, a maximum of 100 and a scale of 1, distance 4 gives 1 / (1
                // + 3) = 0.25. Distance 500 is held at 100 and gives 0.01, and anything closer
                // than 1 gives full gain.
                jobs.back().gain = m / (m + rolloffScale * (d - m));
                // Also covers a voice that asks for custom rolloff while no callback is set;
                // clearing the flag keeps the loop below from calling null.
                jobs.back().custom = false;
            }
        }
    }

    if (devicesChanged && systemCallback != nullptr)
        systemCallback(this, kAudioKitCallbackDeviceListChanged, systemUserData);
    for (RolloffJob& job : jobs)
    {
        if (!job.custom)
            continue;
        const float gain = rolloff(AudioKitAccess::MakeChannel(this, job.handle), job.distance);
        // The callback's answer is not taken as it comes: NaN and infinity become 0, the rest is
        // held to 0..1.
        job.gain = KitFinite(gain) ? std::max(0.0f, std::min(1.0f, gain)) : 0.0f;
    }

    std::lock_guard<std::mutex> lock(s->mutex);
    // Points to the listener's right. If up and forward are parallel its length is 0, and the
    // voices then stay in the centre.
    const Vector3f right = Cross(s->listenerUp, s->listenerForward);
    const float rightLength = Magnitude(right);
    const float speedOfSound = 340.0f * s->distanceFactor;
    for (const RolloffJob& job : jobs)
    {
        // Voices that ended during the callbacks are skipped. If the system was closed meanwhile,
        // the table is empty and the lookup fails as well.
        KitChannelSlot* slot = s->FindSlot(job.handle);
        if (slot == nullptr || (slot->mode & kAudioKitMode3D) == 0)
            continue;
        const Vector3f toListener = s->listenerPosition - slot->position3D;
        const float distance = Magnitude(toListener);
        float x = 0.0f;
        // toListener runs from the source to the listener, so the minus sign turns it round: a
        // source straight to the right gives 1, one ahead or behind gives 0. Dividing by both
        // lengths makes the size of the vectors irrelevant.
        if (distance > 1e-6f && rightLength > 1e-6f)
            x = -Dot(toListener, right) / (distance * rightLength);
        // Spread widens the source towards the middle.
        x *= 1.0f - std::max(0.0f, std::min(360.0f, slot->spread)) / 360.0f;
        // Spread has already been applied: 0.8 with a spread of 90 becomes 0.8 * 0.75 = 0.6, and a
        // spread of 360 ends in the centre.
        slot->pan3D = std::max(-1.0f, std::min(1.0f, x));
        slot->attenuation3D = job.gain * ConeGain(*slot, toListener, distance);
        float doppler = 1.0f;
        const float scale = s->dopplerScale * slot->dopplerLevel;
        if (distance > 1e-6f && scale > 0.0f)
        {
            const Vector3f u = toListener / distance;
            // Relative speeds along the line, kept below the speed of sound.
            const float limit = 0.99f * speedOfSound;
            const float sourceSpeed = std::max(-limit, std::min(limit, Dot(slot->velocity3D, u) * scale));
            const float listenerSpeed = std::max(-limit, std::min(limit, Dot(s->listenerVelocity, u) * scale));
            // u points from source to listener, so a source coming closer raises the pitch and a
            // listener moving away lowers it. At a distance factor of 1, a source approaching at
            // 34 gives 340 / 306, about 1.11. The limits above keep the divisor above zero.
            doppler = (speedOfSound - listenerSpeed) / (speedOfSound - sourceSpeed);
        }
        slot->doppler = doppler;
        // Set before the gains are computed, since RecomputeGains mutes a 3D voice without it.
        slot->has3D = true;
        s->RecomputeGains(*slot);
    }
    return kAudioKitOK;
}

// ---- Groups

int AudioKitGroup::AddGroup(AudioKitGroup* child)
{
    KitGroup* g = Kit(this);
    KitGroup* c = Kit(child);
    if (child == nullptr || c == g)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(g->system->mutex);
    if (g->released || c->released || c == g->system->master)
        return kAudioKitErrInvalidHandle;
    // No cycles: the new parent must not sit below the child.
    for (KitGroup* p = g; p != nullptr; p = p->parent)
        if (p == c)
            return kAudioKitErrInvalidParam;
    // The child leaves its old parent's list first; otherwise it would be reachable through two
    // parents.
    if (c->parent != nullptr)
        RemoveFrom(c->parent->children, c);
    c->parent = g;
    g->children.push_back(c);
    return kAudioKitOK;
}

int AudioKitGroup::SetVolume(float volume)
{
    KitGroup* g = Kit(this);
    if (!KitFinite(volume))
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(g->system->mutex);
    // Negative volumes become 0. There is no upper limit, so values above 1 amplify.
    g->volume = std::max(0.0f, volume);
    return kAudioKitOK;
}

int AudioKitGroup::GetVolume(float* volume)
{
    return GetLocked(Kit(this), &KitGroup::volume, volume);
}

// Puts a unit at the end of the group's chain, taking it from where it was. Adding it again to the
// same group therefore moves it to the end.
int AudioKitGroup::AddDSP(AudioKitDSP* dsp)
{
    KitGroup* g = Kit(this);
    if (dsp == nullptr)
        return kAudioKitErrInvalidParam;
    KitDSP* d = Kit(dsp);
    std::lock_guard<std::mutex> lock(g->system->mutex);
    if (g->released || d->released)
        return kAudioKitErrInvalidHandle;
    g->system->DetachDSP(d);
    d->group = g;
    g->dsps.push_back(d);
    return kAudioKitOK;
}

int AudioKitGroup::GetNumDSPs(int* count)
{
    KitGroup* g = Kit(this);
    if (count == nullptr)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(g->system->mutex);
    *count = int(g->dsps.size());
    return kAudioKitOK;
}

int AudioKitGroup::GetName(char* name, int capacity)
{
    KitGroup* g = Kit(this);
    if (name == nullptr || capacity <= 0)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(g->system->mutex);
    // A name too long for the buffer is cut, and a capacity of 1 yields an empty string.
    std::strncpy(name, g->name, size_t(capacity) - 1);
    name[capacity - 1] = '\0';
    return kAudioKitOK;
}

// Removes the group but nothing that plays through it: voices and child groups move to the master
// group, while its units are only detached and remain usable.
int AudioKitGroup::Release()
{
    KitGroup* g = Kit(this);
    KitSystem* s = g->system;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (g == s->master || g->released)
        return kAudioKitErrInvalidHandle;
    for (KitChannelSlot& slot : s->channels)
        if (slot.active && slot.group == g)
            slot.group = s->master;
    for (KitGroup* child : g->children)
    {
        child->parent = s->master;
        s->master->children.push_back(child);
    }
    // The children now belong to the master's list. The loop above may walk this list because it
    // only adds to the master's, and the master was refused earlier.
    g->children.clear();
    for (KitDSP* d : g->dsps)
        d->group = nullptr;
    g->dsps.clear();
    if (g->parent != nullptr)
        RemoveFrom(g->parent->children, g);
    g->parent = nullptr;
    g->released = true;
    RemoveFrom(s->groups, g);
    // Holding the mutex while rendering is set means a render is paused part way and may still use
    // this group. It is parked then, and the released flag turns away calls such as AddGroup or a
    // second Release.
    if (s->rendering)
        s->deferredGroups.push_back(g);
    else
        s->FreeGroup(g);
    return kAudioKitOK;
}

// ---- Units

int AudioKitDSP::Remove()
{
    KitDSP* d = Kit(this);
    std::lock_guard<std::mutex> lock(d->system->mutex);
    if (d->released)
        return kAudioKitErrInvalidHandle;
    d->system->DetachDSP(d);
    return kAudioKitOK;
}

int AudioKitDSP::SetBypass(bool bypass)
{
    return SetLocked(Kit(this), &KitDSP::bypass, bypass);
}

int AudioKitDSP::GetBypass(bool* bypass)
{
    return GetLocked(Kit(this), &KitDSP::bypass, bypass);
}

int AudioKitDSP::SetActive(bool active)
{
    return SetLocked(Kit(this), &KitDSP::active, active);
}

int AudioKitDSP::GetActive(bool* active)
{
    return GetLocked(Kit(this), &KitDSP::active, active);
}

int AudioKitDSP::SetParameter(int index, float value)
{
    KitDSP* d = Kit(this);
    if (!KitFinite(value))
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(d->system->mutex);
    // Units made from a user description have no built-in effect and so no parameters here.
    // Whether the index is valid is left to the effect.
    if (d->effect == nullptr)
        return kAudioKitErrInvalidParam;
    return d->effect->SetParameter(index, value);
}

int AudioKitDSP::GetParameter(int index, float* value)
{
    KitDSP* d = Kit(this);
    if (value == nullptr)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(d->system->mutex);
    if (d->effect == nullptr)
        return kAudioKitErrInvalidParam;
    return d->effect->GetParameter(index, value);
}

// Read without the lock because the type is set once, before the unit is handed out, and not
// changed afterwards.
int AudioKitDSP::GetType(AudioKitDSPType* type)
{
    KitDSP* d = Kit(this);
    if (type == nullptr)
        return kAudioKitErrInvalidParam;
    *type = d->type;
    return kAudioKitOK;
}

// Detaches the unit and frees it once no callback uses it. The memory goes at once, or into the
// deferred list if a render is under way.
int AudioKitDSP::Release()
{
    KitDSP* d = Kit(this);
    KitSystem* s = d->system;
    std::unique_lock<std::mutex> lock(s->mutex);
    if (d->released)
        return kAudioKitErrInvalidHandle;
    // A unit releasing itself from its own callback would wait for itself to return, so it is
    // refused. Another unit's callback may release this one; it then takes the deferred path.
    if (d->inCallback && s->InCallbackOnThisThread())
        return kAudioKitErrInvalidParam;
    // The callback may be running on the mixer thread right now: wait for
    // it to return, but not forever; a hung callback keeps the unit.
    const bool returned = s->callbackDone.wait_for(lock, std::chrono::seconds(5), [d] { return !d->inCallback; });
    s->DetachDSP(d);
    d->released = true;
    RemoveFrom(s->dsps, d);
    // On a timeout the unit is already detached and out of the lists, but its memory is left in
    // place because the callback may still be using it.
    if (!returned)
        return kAudioKitErrStillInUse;
    if (s->rendering)
        s->deferredDSPs.push_back(d);
    else
        s->FreeDSP(d);
    return kAudioKitOK;
}

// ---- Reverbs

int AudioKitReverb::SetActive(bool active)
{
    return SetLocked(Kit(this), &KitReverb::active, active);
}

int AudioKitReverb::GetActive(bool* active)
{
    return GetLocked(Kit(this), &KitReverb::active, active);
}

// A null position keeps the old one. Equal distances are allowed, a maximum below the minimum is
// not, and a refused call changes nothing.
int AudioKitReverb::Set3DAttributes(const Vector3f* position, float minDistance, float maxDistance)
{
    KitReverb* r = Kit(this);
    if (!FiniteVector(position) || !KitFinite(minDistance) || !KitFinite(maxDistance) || minDistance < 0.0f || maxDistance < minDistance)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(r->system->mutex);
    if (position != nullptr)
        r->position = *position;
    r->minDistance = minDistance;
    r->maxDistance = maxDistance;
    return kAudioKitOK;
}

// The whole struct is copied under the lock, so a reader that holds it does not see half-written
// properties.
int AudioKitReverb::SetProperties(const AudioKitReverbProperties& properties)
{
    return SetLocked(Kit(this), &KitReverb::properties, properties);
}

int AudioKitReverb::GetProperties(AudioKitReverbProperties* properties)
{
    return GetLocked(Kit(this), &KitReverb::properties, properties);
}

int AudioKitReverb::Release()
{
    KitReverb* r = Kit(this);
    KitSystem* s = r->system;
    std::lock_guard<std::mutex> lock(s->mutex);
    // Taken out of the list before it is deleted, because FreeEverything deletes whatever the list
    // still holds.
    s->reverbs.erase(std::remove(s->reverbs.begin(), s->reverbs.end(), r), s->reverbs.end());
    KitDelete(r, kAudioKitMemoryPersistent);
    return kAudioKitOK;
}
