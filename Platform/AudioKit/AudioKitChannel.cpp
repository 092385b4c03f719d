/*
 * Controls one channel through its handle. Every method ends in WithSlot, which finds the handle's
 * KitChannelSlot and runs a lambda on it while the system mutex is held, so the state that is read
 * and written sits in the slot. Results are kAudioKit codes returned as int, and values go out
 * through pointers. The setters for volume, mute, mode, pan and pan level call RecomputeGains
 * right after the write and under the same lock. Checks that depend on the slot, such as a decoder
 * refusing a negative frequency, sit inside the lambda; the others come before the lookup.
 */
#include <algorithm>
#include <cmath>
#include "Platform/AudioKit/AudioKitInternal.h"

namespace
{
// Runs `body` on the channel's slot under the system lock; a null or stale
// handle answers "invalid handle".
template<class Body>
int WithSlot(const AudioKitChannel& channel, Body&& body)
{
    // The mutex belongs to the system, so a missing system has to be ruled out before there is
    // anything to lock.
    KitSystem* s = AudioKitAccess::System(channel);
    if (s == nullptr)
        return kAudioKitErrInvalidHandle;
    // std::mutex is not recursive: a body that called another AudioKitChannel method on the same
    // system would try to lock it twice. Bodies therefore work on the slot directly.
    std::lock_guard<std::mutex> lock(s->mutex);
    // The lookup comes after the lock because a slot found earlier could be freed by Stop on
    // another thread before the body ran. The pointer must not be kept once the lock is gone.
    KitChannelSlot* slot = s->FindSlot(AudioKitAccess::Handle(channel));
    if (slot == nullptr)
        return kAudioKitErrInvalidHandle;
    // The body's result becomes the method's result, so a lambda can still refuse a request after
    // the handle has proved good.
    return body(*s, *slot);
}

// A null vector counts as finite because Set3DAttributes treats null as "leave this one alone". A
// true result therefore does not mean the pointer can be dereferenced.
bool Finite(const Vector3f* v) { return v == nullptr || (KitFinite(v->x) && KitFinite(v->y) && KitFinite(v->z)); }
} // namespace

int AudioKitChannel::Stop()
{
    return WithSlot(*this, [](KitSystem& s, KitChannelSlot& slot) {
        s.FreeSlot(slot);
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::SetPaused(bool paused)
{
    return WithSlot(*this, [paused](KitSystem&, KitChannelSlot& slot) {
        slot.paused = paused;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::GetPaused(bool* paused)
{
    if (paused == nullptr)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [paused](KitSystem&, KitChannelSlot& slot) {
        *paused = slot.paused;
        return int(kAudioKitOK);
    });
}

// A channel is playing as long as its handle still finds a slot. The paused flag is not consulted,
// so a paused channel reports true. The output is set to false before the lookup, which means a
// stale handle gives false as well as an error code.
int AudioKitChannel::IsPlaying(bool* playing)
{
    if (playing == nullptr)
        return kAudioKitErrInvalidParam;
    *playing = false;
    return WithSlot(*this, [playing](KitSystem&, KitChannelSlot&) {
        *playing = true;
        return int(kAudioKitOK);
    });
}

// Negative volumes are raised to 0 and there is no upper limit: -0.5 is stored as 0, 1.5 stays
// 1.5. GetVolume returns the stored value, not the one passed in.
int AudioKitChannel::SetVolume(float volume)
{
    if (!KitFinite(volume))
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [volume](KitSystem& s, KitChannelSlot& slot) {
        slot.volume = std::max(0.0f, volume);
        s.RecomputeGains(slot);
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::GetVolume(float* volume)
{
    if (volume == nullptr)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [volume](KitSystem&, KitChannelSlot& slot) {
        *volume = slot.volume;
        return int(kAudioKitOK);
    });
}

// The limit applies to the magnitude, so negative frequencies pass this first test and are refused
// only for a slot with a decoder. That second test needs the slot and so runs under the lock. Zero
// is accepted.
int AudioKitChannel::SetFrequency(float frequency)
{
    if (!KitFinite(frequency) || std::fabs(frequency) > kKitMaxFrequency)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [frequency](KitSystem&, KitChannelSlot& slot) {
        // A decoder reads forwards only.
        if (frequency < 0.0f && slot.decoder != nullptr)
            return int(kAudioKitErrInvalidParam);
        slot.frequency = frequency;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::GetFrequency(float* frequency)
{
    if (frequency == nullptr)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [frequency](KitSystem&, KitChannelSlot& slot) {
        *frequency = slot.frequency;
        return int(kAudioKitOK);
    });
}

// The output is cleared first, so after a failed lookup the caller holds null and not an old
// pointer.
int AudioKitChannel::GetCurrentSound(AudioKitSound** sound)
{
    if (sound == nullptr)
        return kAudioKitErrInvalidParam;
    *sound = nullptr;
    return WithSlot(*this, [sound](KitSystem&, KitChannelSlot& slot) {
        *sound = slot.sound;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::SetMute(bool mute)
{
    return WithSlot(*this, [mute](KitSystem& s, KitChannelSlot& slot) {
        slot.mute = mute;
        s.RecomputeGains(slot);
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::GetMute(bool* mute)
{
    if (mute == nullptr)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [mute](KitSystem&, KitChannelSlot& slot) {
        *mute = slot.mute;
        return int(kAudioKitOK);
    });
}

// Changes only the loop pair and the 2D/3D pair; other bits in the argument are ignored, and a
// pair with neither flag given keeps its setting. Setting one flag clears its opposite, so the two
// never stay set together by this route.
int AudioKitChannel::SetMode(uint32_t mode)
{
    return WithSlot(*this, [mode](KitSystem& s, KitChannelSlot& slot) {
        if ((mode & kAudioKitModeLoopOff) != 0)
            slot.mode = (slot.mode & ~uint32_t(kAudioKitModeLoopNormal)) | kAudioKitModeLoopOff;
        // The tests run in sequence, so if both flags of a pair are passed the later one wins:
        // LoopNormal over LoopOff, and below, 3D over 2D.
        if ((mode & kAudioKitModeLoopNormal) != 0)
            slot.mode = (slot.mode & ~uint32_t(kAudioKitModeLoopOff)) | kAudioKitModeLoopNormal;
        if ((mode & kAudioKitMode2D) != 0)
            slot.mode = (slot.mode & ~uint32_t(kAudioKitMode3D)) | kAudioKitMode2D;
        if ((mode & kAudioKitMode3D) != 0)
            slot.mode = (slot.mode & ~uint32_t(kAudioKitMode2D)) | kAudioKitMode3D;
        s.RecomputeGains(slot);
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::GetMode(uint32_t* mode)
{
    if (mode == nullptr)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [mode](KitSystem&, KitChannelSlot& slot) {
        *mode = slot.mode;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::SetPriority(int priority)
{
    // Both ends are included, which makes 257 values; 256 is accepted and 257 refused.
    if (priority < 0 || priority > 256)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [priority](KitSystem&, KitChannelSlot& slot) {
        slot.priority = priority;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::GetPriority(int* priority)
{
    if (priority == nullptr)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [priority](KitSystem&, KitChannelSlot& slot) {
        *priority = slot.priority;
        return int(kAudioKitOK);
    });
}

// An out-of-range pan is refused and the old one kept, unlike SetVolume, which clamps.
int AudioKitChannel::SetPan(float pan)
{
    if (!KitFinite(pan) || pan < -1.0f || pan > 1.0f)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [pan](KitSystem& s, KitChannelSlot& slot) {
        slot.pan = pan;
        s.RecomputeGains(slot);
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::Set3DDopplerLevel(float level)
{
    if (!KitFinite(level) || level < 0.0f || level > 5.0f)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [level](KitSystem&, KitChannelSlot& slot) {
        slot.dopplerLevel = level;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::Set3DMinMaxDistance(float minDistance, float maxDistance)
{
    // Equal distances are allowed, so (1, 1) passes while (5, 2) fails. Both values are checked
    // before either is stored, so a refused call leaves the old pair intact.
    if (!KitFinite(minDistance) || !KitFinite(maxDistance) || minDistance < 0.0f || maxDistance < minDistance)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [minDistance, maxDistance](KitSystem&, KitChannelSlot& slot) {
        slot.minDistance = minDistance;
        slot.maxDistance = maxDistance;
        return int(kAudioKitOK);
    });
}

// Either pointer may be null when the caller wants just one of the values.
int AudioKitChannel::Get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
    return WithSlot(*this, [minDistance, maxDistance](KitSystem&, KitChannelSlot& slot) {
        if (minDistance != nullptr)
            *minDistance = slot.minDistance;
        if (maxDistance != nullptr)
            *maxDistance = slot.maxDistance;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::Set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    if (!KitFinite(insideAngle) || !KitFinite(outsideAngle) || !KitFinite(outsideVolume) || insideAngle < 0.0f || outsideAngle < 0.0f ||
        outsideVolume < 0.0f || outsideVolume > 1.0f)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [=](KitSystem&, KitChannelSlot& slot) {
        slot.coneInside = insideAngle;
        slot.coneOutside = outsideAngle;
        slot.coneOutsideVolume = outsideVolume;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::Set3DConeOrientation(const Vector3f& orientation)
{
    if (!Finite(&orientation))
        return kAudioKitErrInvalidParam;
    // Capturing by reference is sound because WithSlot runs the lambda before it returns; the slot
    // receives its own copy of the vector.
    return WithSlot(*this, [&orientation](KitSystem&, KitChannelSlot& slot) {
        slot.coneOrientation = orientation;
        return int(kAudioKitOK);
    });
}

// Null leaves that attribute as it was. Both vectors are checked before the slot is touched, so a
// bad velocity also keeps a good position from being applied.
int AudioKitChannel::Set3DAttributes(const Vector3f* position, const Vector3f* velocity)
{
    if (!Finite(position) || !Finite(velocity))
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [position, velocity](KitSystem&, KitChannelSlot& slot) {
        if (position != nullptr)
            slot.position3D = *position;
        if (velocity != nullptr)
            slot.velocity3D = *velocity;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::Get3DAttributes(Vector3f* position, Vector3f* velocity)
{
    return WithSlot(*this, [position, velocity](KitSystem&, KitChannelSlot& slot) {
        if (position != nullptr)
            *position = slot.position3D;
        if (velocity != nullptr)
            *velocity = slot.velocity3D;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::Set3DPanLevel(float level)
{
    if (!KitFinite(level) || level < 0.0f || level > 1.0f)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [level](KitSystem& s, KitChannelSlot& slot) {
        slot.panLevel = level;
        s.RecomputeGains(slot);
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::Set3DSpread(float angle)
{
    if (!KitFinite(angle) || angle < 0.0f || angle > 360.0f)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [angle](KitSystem&, KitChannelSlot& slot) {
        slot.spread = angle;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::SetChannelGroup(AudioKitGroup* group)
{
    return WithSlot(*this, [group](KitSystem& s, KitChannelSlot& slot) {
        // Null means the master group, so this is also the way to take a channel out of its group.
        // A released group is refused and the channel stays where it was.
        KitGroup* g = group != nullptr ? Kit(group) : s.master;
        if (g->released)
            return int(kAudioKitErrInvalidHandle);
        slot.group = g;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::GetChannelGroup(AudioKitGroup** group)
{
    if (group == nullptr)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [group](KitSystem&, KitChannelSlot& slot) {
        *group = slot.group;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::SetUserData(void* userData)
{
    return WithSlot(*this, [userData](KitSystem&, KitChannelSlot& slot) {
        slot.userData = userData;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::GetUserData(void** userData)
{
    if (userData == nullptr)
        return kAudioKitErrInvalidParam;
    *userData = nullptr;
    return WithSlot(*this, [userData](KitSystem&, KitChannelSlot& slot) {
        *userData = slot.userData;
        return int(kAudioKitOK);
    });
}

// Moves the channel to a position given in frames or milliseconds. The requested place is turned
// into frames, checked against the length, and only then applied, with the decoder moved before
// the slot's own fields.
int AudioKitChannel::SetPosition(uint32_t position, uint32_t unit)
{
    return WithSlot(*this, [position, unit](KitSystem&, KitChannelSlot& slot) {
        // Kept as a double because milliseconds rarely fall on whole frames: at 44100 Hz, 1500 ms
        // is 66150 frames but 1 ms is 44.1.
        double frames = 0.0;
        if (unit == kAudioKitTimeUnitPCM)
            frames = double(position);
        else if (unit == kAudioKitTimeUnitMS && slot.sound != nullptr)
            frames = double(position) * double(slot.sound->defaultFrequency) / 1000.0;
        else
            return int(kAudioKitErrInvalidParam);
        if (slot.sound == nullptr)
            return int(kAudioKitErrInvalidParam);
        // The end itself is out of range: with 1000 frames, 999 is the last valid position. A
        // lengthFrames of 0 switches the test off.
        if (slot.lengthFrames > 0 && frames >= double(slot.lengthFrames))
            return int(kAudioKitErrInvalidParam);
        if (slot.decoder != nullptr)
        {
            // The seek comes first so that a failure returns with the window fields and the
            // position unchanged.
            if (!slot.decoder->Seek(int64_t(frames)))
                return int(kAudioKitErrFileCouldNotSeek);
            // The decoded window belongs to the old position, so it is emptied and restarted at
            // the new frame. Clearing decoderAtEnd matters too, or a channel that had reached its
            // end would still be marked as finished after seeking back.
            slot.windowStart = int64_t(frames);
            slot.windowCount = 0;
            slot.decoderAtEnd = false;
        }
        slot.position = frames;
        return int(kAudioKitOK);
    });
}

// Uses the conversions of SetPosition in reverse. With a length of 1000, a running count of 2500
// is reported as 500. Fractions are cut off, so 100 frames at 44100 Hz reads as 2 ms. Milliseconds
// need a sound to supply the rate; frames do not.
int AudioKitChannel::GetPosition(uint32_t* position, uint32_t unit)
{
    if (position == nullptr)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [position, unit](KitSystem&, KitChannelSlot& slot) {
        double frames = slot.position;
        // A looping decoder counts on; the position is within the sound.
        if (slot.lengthFrames > 0)
            frames = std::fmod(frames, double(slot.lengthFrames));
        if (unit == kAudioKitTimeUnitPCM)
            *position = uint32_t(frames);
        else if (unit == kAudioKitTimeUnitMS && slot.sound != nullptr)
            *position = uint32_t(frames * 1000.0 / double(slot.sound->defaultFrequency));
        else
            return int(kAudioKitErrInvalidParam);
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::SetDelay(uint64_t clock)
{
    return WithSlot(*this, [clock](KitSystem&, KitChannelSlot& slot) {
        slot.delay = clock;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::GetDelay(uint64_t* clock)
{
    if (clock == nullptr)
        return kAudioKitErrInvalidParam;
    return WithSlot(*this, [clock](KitSystem&, KitChannelSlot& slot) {
        *clock = slot.delay;
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::SetReverbProperties(const AudioKitChannelReverbProperties& properties)
{
    return WithSlot(*this, [&properties](KitSystem&, KitChannelSlot& slot) {
        // Only room is taken from the properties, held within -10000 to 1000; 2000 would be stored
        // as 1000.
        slot.reverbRoom = std::max(-10000, std::min(1000, properties.room));
        return int(kAudioKitOK);
    });
}

int AudioKitChannel::GetReverbProperties(AudioKitChannelReverbProperties* properties)
{
    if (properties == nullptr)
        return kAudioKitErrInvalidParam;
    // The structure is reset to its defaults before room is filled in, so whatever the caller had
    // in it is overwritten.
    return WithSlot(*this, [properties](KitSystem&, KitChannelSlot& slot) {
        *properties = AudioKitChannelReverbProperties();
        properties->room = slot.reverbRoom;
        return int(kAudioKitOK);
    });
}

// Reports the slot's target gains as they stand, without recomputing them. Either pointer may be
// null.
int AudioKitChannel::GetMixGains(float* left, float* right)
{
    return WithSlot(*this, [left, right](KitSystem&, KitChannelSlot& slot) {
        if (left != nullptr)
            *left = slot.targetLeft;
        if (right != nullptr)
            *right = slot.targetRight;
        return int(kAudioKitOK);
    });
}
