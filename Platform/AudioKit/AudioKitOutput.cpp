/*
 * Drives the mixer for the kit's outputs. StartOutput prepares the device or the ring and starts
 * the mixer thread, which calls RenderBlock and passes the samples to SDL or to the ring that
 * CaptureRead empties. Plain capture and no-sound have no thread: there the caller's own thread
 * renders, through CaptureRender or AdvanceNoSound. The system mutex guards the shared state, and
 * the one condition variable mixerWake signals ring space, ring data, stop and exit, so waits on
 * it test their own condition.
 */
#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include "Platform/AudioKit/AudioKitInternal.h"

// The device output queues mixed blocks on the system's audio device from
// our own mixer thread, so that the only thread that runs kit callbacks is
// one the kit started (and told the engine about). The threaded capture runs
// the same thread into a bounded queue that the caller drains.

namespace
{
bool OpenDeviceSubsystem()
{
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0)
        return true;
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}
} // namespace

int KitSystem::CountDevices()
{
    // Takes no lock itself, because StartOutput calls it with the mutex already held and locking
    // again would deadlock.
    if (!deviceSubsystem)
        deviceSubsystem = OpenDeviceSubsystem();
    if (!deviceSubsystem)
        return 0;
    const int count = SDL_GetNumAudioDevices(0);
    // Some backends cannot list their devices but open the default one.
    if (count < 0)
        return SDL_GetCurrentAudioDriver() != nullptr ? 1 : 0;
    return count;
}

int KitSystem::StartOutput()
{
    std::unique_lock<std::mutex> lock(mutex);
    if (output == kAudioKitOutputDevice)
    {
        if (!deviceSubsystem)
            deviceSubsystem = OpenDeviceSubsystem();
        SDL_AudioSpec want = {};
        want.freq = kKitOutputRate;
        want.format = AUDIO_F32SYS;
        want.channels = kKitOutputChannels;
        want.samples = uint16_t(blockLength);
        SDL_AudioSpec have = {};
        // The null name picks the default device, and the unset callback in want selects SDL's
        // queueing mode. With no changes allowed, SDL converts to the hardware's format, so the
        // mixer can go on producing float blocks at the kit's rate.
        deviceID = deviceSubsystem ? SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0) : 0;
        if (deviceID == 0)
        {
            // No device: the system plays into nothing rather than failing.
            output = kAudioKitOutputNoSound;
            return kAudioKitOK;
        }
        lastDeviceCount = CountDevices();
        // SDL opens a device paused; without this the queue would fill up and never drain.
        SDL_PauseAudioDevice(deviceID, 0);
    }
    else if (output == kAudioKitOutputCaptureThreaded)
    {
        // The ring counts single samples, not frames: 4 blocks of 1024 stereo frames would make
        // 8192 floats.
        ring.assign(size_t(blockLength) * size_t(blockCount) * kKitOutputChannels, 0.0f);
        ringRead = 0;
        ringFill = 0;
    }
    else
        return kAudioKitOK;

    block.resize(size_t(blockLength) * kKitOutputChannels);
    stopMixer = false;
    mixerExited = false;
    mixerRunning = true;
    // The buffers and flags are set before the thread starts, and its loop can't begin until this
    // method gives up the mutex.
    mixerThread = std::thread([this] { MixerThreadMain(); });
    return kAudioKitOK;
}

void KitSystem::StopOutput()
{
    std::unique_lock<std::mutex> lock(mutex);
    if (mixerRunning)
    {
        stopMixer = true;
        mixerWake.notify_all();
        // A callback hung in user code must not hang the shutdown: after a
        // bounded wait the thread is given up and everything it may still
        // touch stays allocated.
        const bool exited = mixerWake.wait_for(lock, std::chrono::seconds(5), [this] { return mixerExited; });
        mixerRunning = false;
        lock.unlock();
        // Joined without the mutex, because the thread may still be in its threadStopping hook,
        // and a hook that called a locking kit method would otherwise deadlock against this join.
        if (exited)
            mixerThread.join();
        else
        {
            mixerThread.detach();
            lock.lock();
            leaked = true;
            // Leaves before the device is closed, since the detached thread may still queue blocks
            // on it.
            return;
        }
        lock.lock();
    }
    if (deviceID != 0)
    {
        lock.unlock();
        SDL_CloseAudioDevice(deviceID);
        lock.lock();
        deviceID = 0;
    }
    if (deviceSubsystem)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceSubsystem = false;
    }
}

void KitSystem::MixerThreadMain()
{
    if (threadHooks.threadStarted != nullptr)
        threadHooks.threadStarted();
    std::unique_lock<std::mutex> lock(mutex);
    const size_t blockSamples = size_t(blockLength) * kKitOutputChannels;
    while (!stopMixer)
    {
        if (output == kAudioKitOutputCaptureThreaded)
        {
            // Waits until a whole block fits, so a block is not split between waits. With 8192
            // floats of ring and blocks of 2048, it renders while at most 6144 are filled.
            mixerWake.wait(lock, [&] { return stopMixer || ringFill + blockSamples <= ring.size(); });
            if (stopMixer)
                break;
            RenderBlock(lock, block.data(), blockLength);
            // The first free sample follows the filled ones, wrapping at the end: in a ring of 8
            // with ringRead 6 and ringFill 4, writing starts at 2.
            size_t write = (ringRead + ringFill) % ring.size();
            for (size_t i = 0; i < blockSamples; ++i)
            {
                ring[write] = block[i];
                write = write + 1 == ring.size() ? 0 : write + 1;
            }
            ringFill += blockSamples;
            mixerWake.notify_all();
            continue;
        }
        // The device: keep two blocks queued.
        const uint32_t queued = SDL_GetQueuedAudioSize(deviceID);
        // A stereo block of 1024 frames is 8192 bytes, so at 16384 queued bytes the thread sleeps.
        // The wait gives up the mutex to other callers, and StopOutput's notify cuts it short.
        if (queued >= 2 * blockSamples * sizeof(float))
        {
            mixerWake.wait_for(lock, std::chrono::milliseconds(2));
            continue;
        }
        RenderBlock(lock, block.data(), blockLength);
        // SDL copies the samples into its queue, so the same block can be rendered into again at
        // once.
        SDL_QueueAudio(deviceID, block.data(), uint32_t(blockSamples * sizeof(float)));
    }
    mixerExited = true;
    mixerWake.notify_all();
    lock.unlock();
    if (threadHooks.threadStopping != nullptr)
        threadHooks.threadStopping();
}

int AudioKitSystem::CaptureRender(float* out, uint32_t frames)
{
    KitSystem* s = Kit(this);
    if (out == nullptr && frames > 0)
        return kAudioKitErrInvalidParam;
    std::unique_lock<std::mutex> lock(s->mutex);
    if (s->state != kKitInitialized)
        return kAudioKitErrUninitialized;
    if (s->output != kAudioKitOutputCapture || s->rendering)
        return kAudioKitErrInvalidParam;
    s->RenderFrames(lock, out, frames);
    return kAudioKitOK;
}

int AudioKitSystem::CaptureRead(float* out, uint32_t frames)
{
    KitSystem* s = Kit(this);
    if (out == nullptr && frames > 0)
        return kAudioKitErrInvalidParam;
    std::unique_lock<std::mutex> lock(s->mutex);
    if (s->state != kKitInitialized)
        return kAudioKitErrUninitialized;
    // Refused inside a callback: on the mixer thread the read would wait for samples that the same
    // thread has to render.
    if (s->output != kAudioKitOutputCaptureThreaded || s->InCallbackOnThisThread())
        return kAudioKitErrInvalidParam;
    size_t wanted = size_t(frames) * kKitOutputChannels;
    while (wanted > 0)
    {
        // An empty ring after this wait means that no mixer runs to fill it, so the read fails
        // instead of waiting forever.
        s->mixerWake.wait(lock, [s] { return s->ringFill > 0 || !s->mixerRunning; });
        if (s->ringFill == 0)
            return kAudioKitErrUninitialized;
        // Takes what is there and frees that space at once, so a request larger than the whole
        // ring is served in pieces.
        const size_t n = std::min(wanted, s->ringFill);
        for (size_t i = 0; i < n; ++i)
        {
            *out++ = s->ring[s->ringRead];
            s->ringRead = s->ringRead + 1 == s->ring.size() ? 0 : s->ringRead + 1;
        }
        s->ringFill -= n;
        wanted -= n;
        s->mixerWake.notify_all();
    }
    return kAudioKitOK;
}

int AudioKitSystem::SetNoSoundStep(double seconds)
{
    KitSystem* s = Kit(this);
    // The finite test also turns away NaN, which would pass both range comparisons.
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > 1.0)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    s->noSoundStep = seconds;
    return kAudioKitOK;
}

int AudioKitSystem::AdvanceNoSound(uint32_t frames)
{
    KitSystem* s = Kit(this);
    std::unique_lock<std::mutex> lock(s->mutex);
    if (s->state != kKitInitialized)
        return kAudioKitErrUninitialized;
    if (s->output != kAudioKitOutputNoSound || s->rendering)
        return kAudioKitErrInvalidParam;
    // A sink of its own, because StartOutput does not size the mixer's block for this output. With
    // blocks of 1024, a request for 2500 frames renders 1024, 1024 and 452.
    KitVector<float, kAudioKitMemoryDSPBuffer> sink(size_t(s->blockLength) * kKitOutputChannels);
    while (frames > 0)
    {
        const uint32_t n = std::min(frames, s->blockLength);
        s->RenderBlock(lock, sink.data(), n);
        frames -= n;
    }
    return kAudioKitOK;
}
