#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Semaphore.h"
#include "Runtime/Core/StreamBuffer.h"
#include "Runtime/Core/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Skinning/SkinMeshInfo.h"

class ThreadedDisplayList;

// The render-thread half: owns the real device, reads commands from the
// client's queue and performs them (GfxCommandReplay.cpp), answers
// synchronous commands, counts executed fences and plays display lists.
// Without a thread of its own it only plays display lists, on the caller's
// thread.
class GfxDeviceWorker
{
public:
    static constexpr int kMaxCallDepth = 4;

    // The queue may be null (a client that is not threaded).
    explicit GfxDeviceWorker(StreamBuffer* queue);
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Creates the renderer's real device (passThrough goes to its creation)
    // and makes it the process's real device; threaded, the calling thread
    // gives up its API context and the render thread takes it. Null, with no
    // thread, when the renderer has no device.
    GfxThreadableDevice* StartRealDevice(GfxDeviceRenderer renderer, bool threaded, bool passThrough);
    // The same over a device the caller made, which the worker owns from now on.
    void Start(GfxThreadableDevice* device, bool ownThread);
    // After the thread has left its loop (the quit command, or a fatal
    // stream error): joins it and takes the API context back, so that the
    // device can be destroyed on the calling thread.
    void Stop();
    bool HasThread() const { return m_HasThread; }

    GfxThreadableDevice* GetRealDevice() const { return m_Device; }

    // Synchronous commands: the writer blocks here until the answer is
    // stored. Returns at once when the worker has failed.
    void WaitForReply();
    void SignalReply();
    void WaitForPresent();
    UInt32 GetExecutedFences() const { return m_ExecutedFences.load(std::memory_order_acquire); }
    void WaitForFence(UInt32 fence);
    // The render thread's statistics as of its last synchronisation command
    // (client side).
    void CopyFrameStats(GfxDeviceStats& out);
    // A command the reader cannot place stops the worker for good.
    bool HasFailed() const { return m_Failed.load(std::memory_order_acquire); }

    // A capabilities query is answered from this record: the process's own
    // unless set (an in-process peer answers for a device of its own).
    void SetCapabilities(const GraphicsCapsValues* caps) { m_Capabilities = caps; }
    const GraphicsCapsValues& GetCapabilities() const { return m_Capabilities != nullptr ? *m_Capabilities : gGraphicsCaps; }
    // Answers a read-back whose space the writer reserved in the stream: the
    // capacity word, then the block, whose first word (-1 until now) becomes
    // the length of what follows it, at most the capacity. False when the
    // stream does not hold the reserved space.
    static bool WriteReplyIntoStream(StreamBuffer& stream, const void* data, size_t size);

    // The render thread's CPU skinning batch: each record is skinned by a
    // job straight into stream 0 of its buffer, mapped until EndSkinning,
    // which waits for the jobs, releases the records and unmaps.
    void BeginSkinning(int32_t maxSkinCount);
    void SkinMesh(const SkinMeshInfo& skin, VBO* vbo);
    void EndSkinning();

    // Plays a list on the calling thread (a client that is not threaded).
    void PlayDisplayListNow(ThreadedDisplayList& list);

    // Replays one command from `stream`; false when the worker must stop
    // reading (quit, or a command it cannot place, which it reports).
    bool RunCommand(StreamBuffer& stream);

    // Used by the replay functions.
    StreamBuffer& CurrentStream() { return *m_Current; }
    GfxDynamicArray<UInt8>& Scratch() { return m_Scratch; }
    void Fail(const char* what);
    void NotifyFenceExecuted();
    void NotifyPresented() { m_PresentEvent.Signal(); }
    // The frame clock of the device's statistics on the render thread; the
    // time the worker waited for commands meanwhile is not render time.
    void BeginRenderFrameStats(StreamBuffer& stream);
    void EndRenderFrameStats(StreamBuffer& stream);
    void PublishFrameStats();
    void RequestQuit() { m_QuitRequested = true; }
    bool PushDisplayList(ThreadedDisplayList* list);
    void PopDisplayList();
    int GetCallDepth() const { return m_CallDepth; }
    UInt32 GetPreviousCommand() const { return m_PreviousCommand; }
    UInt32 GetCurrentCommand() const { return m_CurrentCommand; }

private:
    static void* ThreadEntry(void* self);
    void Loop();

    StreamBuffer* m_Queue;
    GfxThreadableDevice* m_Device = nullptr;
    bool m_HasThread = false;
    bool m_ThreadStopped = true;
    // The device is the process's real device, cleared when it is destroyed.
    bool m_IsProcessRealDevice = false;
    const GraphicsCapsValues* m_Capabilities = nullptr;
    Thread m_Thread;
    Semaphore m_Reply;
    Semaphore m_PresentEvent;
    std::atomic<UInt32> m_ExecutedFences{0};
    std::mutex m_FenceMutex;
    std::condition_variable m_FenceCondition;
    std::atomic<bool> m_Failed{false};
    std::mutex m_StatsMutex;
    GfxDeviceStats m_FrameStats;
    const StreamBuffer* m_FrameStatsStream = nullptr;
    double m_FrameStartReadWait = 0.0;
    bool m_QuitRequested = false;

    StreamBuffer* m_Current;
    StreamBuffer m_PlaybackStreams[kMaxCallDepth];
    StreamBuffer* m_ReturnStreams[kMaxCallDepth] = {};
    ThreadedDisplayList* m_PlaybackLists[kMaxCallDepth] = {};
    int m_CallDepth = 0;
    UInt32 m_PreviousCommand = 0;
    UInt32 m_CurrentCommand = 0;
    GfxDynamicArray<UInt8> m_Scratch;

    struct SkinJob
    {
        SkinMeshInfo info;
        VBO* vbo = nullptr; // mapped; null when the mapping failed
    };
    // Jobs point at their records while more are added: a deque never moves
    // the ones it holds.
    std::deque<SkinJob, StlAllocatorWithLabel<SkinJob, kMemDynamicArray>> m_SkinJobs;
    int m_SkinGroup = -1;
    UInt32 m_SkinReserved = 0;
    UInt32 m_SkinSubmitted = 0;
};

// The replay function of every command id, for tests that walk the list.
// Whether the worker gives the stream space it has read back to the writer
// after the command; after any other command the space stays held until
// the next such command or until the worker waits for more.
bool DoesGfxCommandFreeReadSpace(UInt32 commandID);

using GfxReplayFunction = bool (*)(GfxDeviceWorker& worker, GfxThreadableDevice& device, StreamBuffer& stream);
GfxReplayFunction GetGfxReplayFunction(UInt32 commandID);
