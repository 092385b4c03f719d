#include <algorithm>
#include <cmath>
#include "Platform/AudioKit/AudioKitInternal.h"

namespace
{
// Gain changes are spread over this many frames, so they do not click.
constexpr int kRampFrames = 128;

inline float MillibelsToGain(float millibels) { return millibels <= -10000.0f ? 0.0f : std::pow(10.0f, millibels / 2000.0f); }

// Makes sure frame `index` and the one after it are in the decoding
// channel's window; false when the data has ended before `index`, or (with
// `stalled` set) when its bytes have not come yet.
bool FillWindow(KitChannelSlot& slot, int64_t index, bool& stalled)
{
    stalled = false;
    const int ch = slot.channels;
    if (index >= slot.windowStart && index + 1 < slot.windowStart + slot.windowCount)
        return true;
    if (slot.decoderAtEnd)
        return index >= slot.windowStart && index < slot.windowStart + slot.windowCount;
    // Keep the frames from `index` on, decode after them.
    int64_t keep = 0;
    if (index >= slot.windowStart && index < slot.windowStart + slot.windowCount)
    {
        keep = slot.windowStart + slot.windowCount - index;
        std::memmove(slot.window, slot.window + (index - slot.windowStart) * ch, size_t(keep * ch) * sizeof(float));
    }
    slot.windowStart = index;
    slot.windowCount = keep;
    const bool loop = (slot.mode & kAudioKitModeLoopNormal) != 0;
    int emptyRewinds = 0;
    while (slot.windowCount < slot.windowCapacity)
    {
        const int64_t got = slot.decoder->Read(slot.window + slot.windowCount * ch, slot.windowCapacity - slot.windowCount);
        slot.windowCount += got;
        if (got > 0)
        {
            emptyRewinds = 0;
            continue;
        }
        // Bytes still to come: the window waits for them.
        if (slot.decoder->IsStalled())
        {
            stalled = index >= slot.windowStart + slot.windowCount;
            break;
        }
        // At the end of the data: a loop goes on from the start, so the
        // seam is read like any other pair of frames.
        if (!loop || ++emptyRewinds > 1 || !slot.decoder->Seek(0))
        {
            slot.decoderAtEnd = true;
            break;
        }
    }
    return index < slot.windowStart + slot.windowCount;
}

struct Gains
{
    float left;
    float right;
};

// One stereo frame into the mix, and its share into the reverb send.
inline void AddFrame(float* out, float* send, float sendGain, uint32_t i, float left, float right)
{
    out[2 * i] += left;
    out[2 * i + 1] += right;
    if (send != nullptr)
    {
        send[2 * i] += left * sendGain;
        send[2 * i + 1] += right * sendGain;
    }
}

// A position moved past the end or the start of a clip of `length` frames:
// a looping channel wraps around; false when a one-shot channel has ended,
// with `pos` where it stopped. Called only for a position out of the clip.
bool WrapPosition(double& pos, double length, bool loop)
{
    if (pos >= length)
    {
        if (!loop)
            return false;
        pos = std::fmod(pos, length);
    }
    else if (pos < 0.0)
    {
        if (!loop)
        {
            pos = 0.0;
            return false;
        }
        pos = std::fmod(pos, length) + length;
        if (pos >= length)
            pos = 0.0;
    }
    return true;
}

// A clip held in memory whose gains have settled, the common case: the
// slot's fields live in locals, so the stores into the mix do not make the
// loop read them again. The same arithmetic as the general loop below.
bool MixSettledMemoryChannel(KitChannelSlot& slot, double step, float* out, float* send, float sendGain, uint32_t first, uint32_t frames)
{
    const int ch = slot.channels;
    const bool loop = (slot.mode & kAudioKitModeLoopNormal) != 0;
    const float* pcm = slot.sound->pcm.data();
    const int64_t count = int64_t(slot.lengthFrames);
    const double length = double(slot.lengthFrames);
    const float gl = slot.currentLeft;
    const float gr = slot.currentRight;
    double pos = slot.position;
    for (uint32_t i = first; i < frames; ++i)
    {
        const int64_t idx = int64_t(std::floor(pos));
        const float frac = float(pos - double(idx));
        const float* a = pcm + size_t(idx) * size_t(ch);
        int64_t next = idx + 1;
        if (next >= count)
            next = loop ? 0 : idx;
        const float* b = pcm + size_t(next) * size_t(ch);
        const float l0 = a[0];
        const float r0 = ch > 1 ? a[1] : a[0];
        const float l1 = b[0];
        const float r1 = ch > 1 ? b[1] : b[0];
        const float outL = (l0 + (l1 - l0) * frac) * gl;
        const float outR = (r0 + (r1 - r0) * frac) * gr;
        AddFrame(out, send, sendGain, i, outL, outR);
        pos += step;
        if ((pos >= length || pos < 0.0) && !WrapPosition(pos, length, loop))
        {
            slot.position = pos;
            return false;
        }
    }
    slot.position = pos;
    return true;
}

// Mixes one sound channel into `out` (stereo) from frame `first`; false
// when the channel ended.
bool MixSoundChannel(KitChannelSlot& slot, float* out, float* send, float sendGain, uint32_t first, uint32_t frames)
{
    const int ch = slot.channels;
    const bool loop = (slot.mode & kAudioKitModeLoopNormal) != 0;
    const double step = double(slot.frequency) / double(kKitOutputRate) * double(slot.has3D && (slot.mode & kAudioKitMode3D) ? slot.doppler : 1.0f);
    const float* pcm = slot.sound->pcm.data();
    const double length = double(slot.lengthFrames);
    if (!slot.mixedOnce)
    {
        slot.currentLeft = slot.targetLeft;
        slot.currentRight = slot.targetRight;
        slot.mixedOnce = true;
    }
    float gl = slot.currentLeft;
    float gr = slot.currentRight;
    const float dl = (slot.targetLeft - gl) / float(kRampFrames);
    const float dr = (slot.targetRight - gr) / float(kRampFrames);
    int ramp = (gl != slot.targetLeft || gr != slot.targetRight) ? kRampFrames : 0;
    if (ramp == 0 && slot.decoder == nullptr && length > 0.0)
    {
        const bool alive = MixSettledMemoryChannel(slot, step, out, send, sendGain, first, frames);
        slot.currentLeft = slot.targetLeft;
        slot.currentRight = slot.targetRight;
        return alive;
    }
    bool alive = true;
    for (uint32_t i = first; i < frames; ++i)
    {
        double pos = slot.position;
        float l0, l1, r0, r1;
        int64_t idx = int64_t(std::floor(pos));
        float frac = float(pos - double(idx));
        if (slot.decoder != nullptr)
        {
            bool stalled = false;
            if (!FillWindow(slot, idx, stalled))
            {
                // A stream whose bytes are late plays silence until they come.
                alive = stalled;
                break;
            }
            const float* a = slot.window + (idx - slot.windowStart) * ch;
            const bool hasNext = idx + 1 < slot.windowStart + slot.windowCount;
            const float* b = hasNext ? a + ch : a;
            l0 = a[0];
            r0 = ch > 1 ? a[1] : a[0];
            l1 = b[0];
            r1 = ch > 1 ? b[1] : b[0];
        }
        else
        {
            if (length <= 0.0)
            {
                alive = false;
                break;
            }
            const float* a = pcm + size_t(idx) * size_t(ch);
            int64_t next = idx + 1;
            if (next >= int64_t(slot.lengthFrames))
                next = loop ? 0 : idx;
            const float* b = pcm + size_t(next) * size_t(ch);
            l0 = a[0];
            r0 = ch > 1 ? a[1] : a[0];
            l1 = b[0];
            r1 = ch > 1 ? b[1] : b[0];
        }
        const float left = l0 + (l1 - l0) * frac;
        const float right = r0 + (r1 - r0) * frac;
        if (ramp > 0)
        {
            gl += dl;
            gr += dr;
            if (--ramp == 0)
            {
                gl = slot.targetLeft;
                gr = slot.targetRight;
            }
        }
        const float outL = left * gl;
        const float outR = right * gr;
        AddFrame(out, send, sendGain, i, outL, outR);
        pos += step;
        if (slot.decoder != nullptr)
        {
            if (pos < 0.0)
                pos = 0.0;
        }
        else if ((pos >= length || pos < 0.0) && !WrapPosition(pos, length, loop))
        {
            slot.position = pos;
            alive = false;
            break;
        }
        slot.position = pos;
    }
    slot.currentLeft = ramp > 0 ? gl : slot.targetLeft;
    slot.currentRight = ramp > 0 ? gr : slot.targetRight;
    return alive;
}

// Adds a generated stereo signal (a unit played as a channel) with the
// channel's gains.
void MixGenerated(KitChannelSlot& slot, const float* signal, float* out, float* send, float sendGain, uint32_t first, uint32_t frames)
{
    if (!slot.mixedOnce)
    {
        slot.currentLeft = slot.targetLeft;
        slot.currentRight = slot.targetRight;
        slot.mixedOnce = true;
    }
    for (uint32_t i = first; i < frames; ++i)
    {
        const float l = signal[2 * (i - first)] * slot.targetLeft;
        const float r = signal[2 * (i - first) + 1] * slot.targetRight;
        AddFrame(out, send, sendGain, i, l, r);
    }
    slot.currentLeft = slot.targetLeft;
    slot.currentRight = slot.targetRight;
}

// `to` += `from` * `gain`; the two never overlap (one group's buffer into
// its parent's), which lets the loop run several samples at a time.
void AddScaled(float* __restrict to, const float* __restrict from, float gain, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        to[k] += from[k] * gain;
}

void AppendPostOrder(KitGroup* group, KitVector<KitGroup*>& plan)
{
    for (KitGroup* child : group->children)
        AppendPostOrder(child, plan);
    group->planIndex = int(plan.size());
    plan.push_back(group);
}
} // namespace

void KitSystem::RenderFrames(std::unique_lock<std::mutex>& lock, float* out, uint32_t frames)
{
    while (frames > 0)
    {
        const uint32_t n = std::min(frames, blockLength);
        RenderBlock(lock, out, n);
        out += size_t(n) * kKitOutputChannels;
        frames -= n;
    }
}

void KitSystem::RenderBlock(std::unique_lock<std::mutex>& lock, float* out, uint32_t frames)
{
    rendering = true;
    renderThread = std::this_thread::get_id();
    const size_t samples = size_t(frames) * kKitOutputChannels;

    // The plan: every group under the master, children first.
    plan.clear();
    AppendPostOrder(master, plan);
    if (groupBuffers.size() < plan.size() * samples)
        groupBuffers.resize(plan.size() * samples);
    std::fill(groupBuffers.begin(), groupBuffers.begin() + long(plan.size() * samples), 0.0f);
    groupLive.assign(plan.size(), 0);
    for (auto* buffer : {&unitIn, &unitOut, &reverbBus, &reverbOut})
        if (buffer->size() < samples)
            buffer->resize(samples);
    std::fill(reverbBus.begin(), reverbBus.begin() + long(samples), 0.0f);

    // The reverb bus follows the listener: the heaviest zone around it.
    const KitReverb* heaviest = nullptr;
    float weight = 0.0f;
    for (const KitReverb* r : reverbs)
    {
        if (!r->active)
            continue;
        const float d = Magnitude(listenerPosition - r->position);
        float w = 0.0f;
        if (d <= r->minDistance)
            w = 1.0f;
        else if (d < r->maxDistance && r->maxDistance > r->minDistance)
            w = (r->maxDistance - d) / (r->maxDistance - r->minDistance);
        if (w > weight)
        {
            weight = w;
            heaviest = r;
        }
    }
    reverbWeight = heaviest != nullptr && heaviest->properties.room > -10000 ? weight : 0.0f;
    if (reverbWeight > 0.0f)
    {
        if (reverbUnit == nullptr)
            reverbUnit = CreateKitEffect(kAudioKitDSPTypeSFXReverb);
        if (appliedReverbWeight != reverbWeight || std::memcmp(&appliedReverb, &heaviest->properties, sizeof(appliedReverb)) != 0)
        {
            ApplyReverbProperties(*reverbUnit, heaviest->properties, reverbWeight);
            appliedReverb = heaviest->properties;
            appliedReverbWeight = reverbWeight;
        }
    }

    auto groupBuffer = [&](KitGroup* g) -> float* {
        if (g == nullptr || g->released || g->planIndex < 0)
            return nullptr;
        return groupBuffers.data() + size_t(g->planIndex) * samples;
    };
    // The buffer a channel plays into, marked as holding sound.
    auto playedInto = [&](KitGroup* g) -> float* {
        KitGroup* target = groupBuffer(g) != nullptr ? g : master;
        float* buffer = groupBuffer(target);
        if (buffer != nullptr)
            groupLive[size_t(target->planIndex)] = 1;
        return buffer;
    };
    auto startOffset = [&](const KitChannelSlot& slot, uint32_t& first) {
        first = 0;
        if (slot.delay > clock)
        {
            if (slot.delay >= clock + frames)
                return false;
            first = uint32_t(slot.delay - clock);
        }
        return true;
    };

    // Units played as channels generate their signal first (their read
    // callbacks run outside the lock).
    for (size_t i = 0; i < channels.size(); ++i)
    {
        KitChannelSlot& slot = channels[i];
        uint32_t first = 0;
        if (!slot.active || slot.dsp == nullptr || slot.paused || !startOffset(slot, first))
            continue;
        KitDSP* dsp = slot.dsp;
        const uint32_t handle = MakeHandle(int(i));
        const uint32_t n = frames - first;
        std::fill(unitIn.begin(), unitIn.begin() + long(size_t(n) * 2), 0.0f);
        std::fill(unitOut.begin(), unitOut.begin() + long(size_t(n) * 2), 0.0f);
        if (!dsp->bypass && dsp->active)
        {
            if (dsp->effect != nullptr)
                dsp->effect->Process(unitIn.data(), unitOut.data(), n);
            else if (dsp->description.read != nullptr)
            {
                const AudioKitDSPDescription description = dsp->description;
                dsp->inCallback = true;
                lock.unlock();
                description.read(description.userData, unitIn.data(), unitOut.data(), n, kKitOutputChannels);
                lock.lock();
                dsp->inCallback = false;
                callbackDone.notify_all();
            }
        }
        KitChannelSlot* still = FindSlot(handle);
        if (still == nullptr || still->dsp != dsp || dsp->released)
            continue;
        float* target = playedInto(still->group);
        const float sendGain = reverbWeight > 0.0f ? MillibelsToGain(float(still->reverbRoom)) : 0.0f;
        MixGenerated(*still, unitOut.data(), target, sendGain > 0.0f ? reverbBus.data() : nullptr, sendGain, first, frames);
    }

    for (size_t i = 0; i < channels.size(); ++i)
    {
        KitChannelSlot& slot = channels[i];
        uint32_t first = 0;
        if (!slot.active || slot.sound == nullptr || slot.paused || !startOffset(slot, first))
            continue;
        float* target = playedInto(slot.group);
        const float sendGain = reverbWeight > 0.0f ? MillibelsToGain(float(slot.reverbRoom)) : 0.0f;
        if (!MixSoundChannel(slot, target, sendGain > 0.0f ? reverbBus.data() : nullptr, sendGain, first, frames))
            FreeSlot(slot);
    }

    // Groups, children first: each runs its chain, then plays into its parent.
    KitVector<KitDSP*> chain;
    for (size_t p = 0; p < plan.size(); ++p)
    {
        KitGroup* g = plan[p];
        if (g->released)
            continue;
        float* buffer = groupBuffers.data() + p * samples;
        bool live = groupLive[p] != 0;
        if (g == master && reverbWeight > 0.0f && reverbUnit != nullptr)
        {
            reverbUnit->Process(reverbBus.data(), reverbOut.data(), frames);
            for (size_t k = 0; k < samples; ++k)
                buffer[k] += reverbOut[k];
        }
        chain.assign(g->dsps.begin(), g->dsps.end());
        for (KitDSP* dsp : chain)
        {
            if (dsp->released || dsp->group != g || dsp->bypass || !dsp->active)
                continue;
            // A unit may make sound out of silence.
            live = true;
            if (dsp->effect != nullptr)
            {
                dsp->effect->Process(buffer, unitOut.data(), frames);
                std::copy(unitOut.begin(), unitOut.begin() + long(samples), buffer);
                continue;
            }
            if (dsp->description.read == nullptr)
                continue;
            std::copy(buffer, buffer + samples, unitIn.begin());
            std::copy(buffer, buffer + samples, unitOut.begin());
            const AudioKitDSPDescription description = dsp->description;
            dsp->inCallback = true;
            lock.unlock();
            const int result = description.read(description.userData, unitIn.data(), unitOut.data(), frames, kKitOutputChannels);
            lock.lock();
            dsp->inCallback = false;
            callbackDone.notify_all();
            if (result == kAudioKitOK && !dsp->released)
                std::copy(unitOut.begin(), unitOut.begin() + long(samples), buffer);
        }
        if (g->released)
            continue;
        if (g == master)
        {
            for (size_t k = 0; k < samples; ++k)
                out[k] = buffer[k] * g->volume;
            continue;
        }
        float* parent = groupBuffer(g->parent);
        if (parent == nullptr || !live)
            continue;
        groupLive[size_t(g->parent->planIndex)] = 1;
        AddScaled(parent, buffer, g->volume, samples);
    }
    if (master->released)
        std::fill(out, out + samples, 0.0f);

    clock += frames;
    rendering = false;
    for (KitDSP* dsp : deferredDSPs)
        FreeDSP(dsp);
    deferredDSPs.clear();
    // Groups released meanwhile are in the plan no longer.
    for (KitGroup* g : plan)
        g->planIndex = -1;
    plan.clear();
    for (KitGroup* g : deferredGroups)
        FreeGroup(g);
    deferredGroups.clear();
    callbackDone.notify_all();
}
