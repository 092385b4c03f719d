#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include <algorithm>
#include <atomic>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/VBO.h"

GfxDeviceWorker::GfxDeviceWorker(StreamBuffer* queue)
    : m_Queue(queue)
    , m_Current(queue)
{
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    Stop();
    // A batch left open: its jobs write into the device's buffers. Those may
    // be gone by now, so they are not unmapped.
    if (m_SkinGroup >= 0 && GetJobScheduler() != nullptr)
        GetJobScheduler()->WaitForGroup(m_SkinGroup);
    for (SkinJob& job : m_SkinJobs)
        job.info.Release();
    for (int i = 0; i < kMaxCallDepth; ++i)
        if (m_PlaybackLists[i] != nullptr)
            m_PlaybackLists[i]->Release(kMemGfxThread);
    if (m_Device == nullptr)
        return;
    if (m_IsProcessRealDevice)
    {
        SetRenderThreadToCurrent();
        DestroyRealGfxDevice();
    }
    else
        TEVLO_DELETE(m_Device, kMemGfxDevice);
    m_Device = nullptr;
}

GfxThreadableDevice* GfxDeviceWorker::StartRealDevice(GfxDeviceRenderer renderer, bool threaded, bool passThrough)
{
    GfxDevice* created = CreateRealGfxDevice(renderer, passThrough);
    GfxThreadableDevice* real = dynamic_cast<GfxThreadableDevice*>(created);
    if (real == nullptr)
    {
        if (created != nullptr)
        {
            ErrorString("GfxDeviceWorker: the renderer's device cannot run behind a client");
            TEVLO_DELETE(created, kMemGfxDevice);
        }
        return nullptr;
    }
    SetRealGfxDevice(real);
    m_IsProcessRealDevice = true;
    Start(real, threaded);
    return real;
}

void GfxDeviceWorker::Start(GfxThreadableDevice* device, bool ownThread)
{
    m_Device = device;
    if (!ownThread || m_Queue == nullptr)
        return;
    m_HasThread = true;
    m_ThreadStopped = false;
    m_Thread.SetName("TevloGfxDeviceWorker");
    // The API context moves to the render thread.
    m_Device->ReleaseThreadOwnership();
    m_Thread.Run(&GfxDeviceWorker::ThreadEntry, this);
    m_Thread.SetPriority(kNormalPriority);
}

void GfxDeviceWorker::Stop()
{
    if (!m_HasThread || m_ThreadStopped)
        return;
    m_Thread.WaitForExit(false);
    m_ThreadStopped = true;
    if (m_Device != nullptr)
        m_Device->AcquireThreadOwnership();
}

void* GfxDeviceWorker::ThreadEntry(void* self)
{
    static_cast<GfxDeviceWorker*>(self)->Loop();
    return nullptr;
}

void GfxDeviceWorker::Loop()
{
    m_Device->AcquireThreadOwnership();
    SetRenderThreadToCurrent();
    m_Device->OnDeviceCreated(true);
    while (RunCommand(*m_Current))
    {
    }
    m_Device->ReleaseThreadOwnership();
    // The quit command is answered only now, when the device is free.
    SignalReply();
}

bool DoesGfxCommandFreeReadSpace(UInt32 id)
{
    // Each release takes the stream's lock; the commands between these ride
    // along (a reader that waits for more gives back what it consumed).
    switch (id)
    {
    case 10004: case 10008: case 10009: case 10010: case 10011: case 10032: case 10036: case 10047: case 10050:
    case 10051: case 10053: case 10054: case 10055: case 10056: case 10057: case 10058: case 10059: case 10060:
    case 10061: case 10062: case 10063: case 10064: case 10065: case 10066: case 10067: case 10068: case 10069:
    case 10070: case 10071: case 10072: case 10075: case 10078: case 10079: case 10080: case 10081: case 10082:
    case 10083: case 10085: case 10086: case 10088: case 10100: case 10101: case 10102: case 10105: case 10116:
    case 10117: case 10139: case 10146: case 10147: case 10150: case 10151:
        return true;
    default:
        return false;
    }
}

bool GfxDeviceWorker::RunCommand(StreamBuffer& stream)
{
    const UInt32 id = gfxstream::Read<UInt32>(stream);
    m_CurrentCommand = id;
    GfxReplayFunction replay = GetGfxReplayFunction(id);
    if (replay == nullptr)
    {
        // Nothing after an unknown id can be read: the render thread stops.
        Fail(FormatString("Gfx command not handled: %d (Last command: %d)", int(id), int(m_PreviousCommand)).c_str());
        return false;
    }
    const bool ok = replay(*this, *m_Device, stream);
    if (!ok && !m_Failed.load(std::memory_order_relaxed) && !m_QuitRequested)
    {
        Fail(FormatString("GfxDeviceWorker: command %u does not match its data; the render thread stops", id).c_str());
        return false;
    }
    m_PreviousCommand = id;
    if (m_QuitRequested)
        return false;
    if (!ok)
        return false;
    if (DoesGfxCommandFreeReadSpace(id))
        stream.ReleaseReadSpace();
    else
        stream.EndReadHold(); // the command is done with its bytes
    return true;
}

void GfxDeviceWorker::Fail(const char* what)
{
    LogMessage(what, 0, "", __LINE__, kLogModeError | kLogModeFatal, 0, 0);
    m_Failed.store(true, std::memory_order_release);
    // Whoever waits for an answer, a fence or a present is let go: nothing
    // will come.
    m_Reply.Signal();
    m_PresentEvent.Signal();
    {
        std::lock_guard<std::mutex> lock(m_FenceMutex);
    }
    m_FenceCondition.notify_all();
}

void GfxDeviceWorker::WaitForReply()
{
    if (!m_HasThread)
        return;
    m_Reply.WaitForSignal();
}

void GfxDeviceWorker::SignalReply() { m_Reply.Signal(); }

void GfxDeviceWorker::WaitForPresent()
{
    if (!m_HasThread || HasFailed())
        return;
    m_PresentEvent.WaitForSignal();
}

void GfxDeviceWorker::NotifyFenceExecuted()
{
    {
        std::lock_guard<std::mutex> lock(m_FenceMutex);
        m_ExecutedFences.fetch_add(1, std::memory_order_acq_rel);
    }
    m_FenceCondition.notify_all();
}

void GfxDeviceWorker::WaitForFence(UInt32 fence)
{
    if (!m_HasThread)
        return;
    std::unique_lock<std::mutex> lock(m_FenceMutex);
    // Wrap-safe: a fence is reached when the executed count is not behind it.
    m_FenceCondition.wait(lock, [&] { return HasFailed() || int32_t(GetExecutedFences() - fence) >= 0; });
}

bool GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    if (m_CallDepth >= kMaxCallDepth)
    {
        Fail("GfxDeviceWorker: display lists nest deeper than 4; the render thread stops");
        return false;
    }
    m_PlaybackLists[m_CallDepth] = list;
    m_ReturnStreams[m_CallDepth] = m_Current;
    m_PlaybackStreams[m_CallDepth].CreateReadOnly(list->GetBytes(), uint32_t(list->GetSize()));
    m_Current = &m_PlaybackStreams[m_CallDepth];
    ++m_CallDepth;
    return true;
}

void GfxDeviceWorker::PopDisplayList()
{
    if (m_CallDepth <= 0)
        return;
    --m_CallDepth;
    m_Current = m_ReturnStreams[m_CallDepth];
    m_PlaybackStreams[m_CallDepth].Destroy();
    if (m_PlaybackLists[m_CallDepth] != nullptr)
    {
        m_PlaybackLists[m_CallDepth]->Release(kMemGfxThread);
        m_PlaybackLists[m_CallDepth] = nullptr;
    }
}

void GfxDeviceWorker::PlayDisplayListNow(ThreadedDisplayList& list)
{
    if (m_Device == nullptr || HasFailed())
        return;
    // The list's reference stays with its owner: this play holds none.
    StreamBuffer* outer = m_Current;
    const int depth = m_CallDepth;
    list.AddRef();
    if (!PushDisplayList(&list))
        return;
    while (m_CallDepth > depth)
        if (!RunCommand(*m_Current))
            break;
    // A failed list leaves its playback streams behind.
    while (m_CallDepth > depth)
        PopDisplayList();
    m_Current = outer;
}

void GfxDeviceWorker::BeginRenderFrameStats(StreamBuffer& stream)
{
    m_Device->GetFrameStats().BeginFrameStats();
    m_FrameStatsStream = &stream;
    m_FrameStartReadWait = stream.GetReadWaitTime();
}

void GfxDeviceWorker::EndRenderFrameStats(StreamBuffer& stream)
{
    GfxDeviceStats& stats = m_Device->GetFrameStats();
    stats.EndRenderThreadStats();
    GfxDeviceStats::DrawStats& draw = stats.GetDrawStats();
    // Only a wait on the stream the clock was started from is known; a
    // list's own stream never waits.
    const double waited = &stream == m_FrameStatsStream ? stream.GetReadWaitTime() - m_FrameStartReadWait : 0.0;
    m_FrameStatsStream = nullptr;
    draw.renderFrameTime = float(double(draw.renderFrameTime) - (waited > 0.0 ? waited : 0.0));
}

void GfxDeviceWorker::PublishFrameStats()
{
    std::lock_guard<std::mutex> lock(m_StatsMutex);
    m_FrameStats = m_Device->GetFrameStats();
}

void GfxDeviceWorker::CopyFrameStats(GfxDeviceStats& out)
{
    std::lock_guard<std::mutex> lock(m_StatsMutex);
    out = m_FrameStats;
}

bool GfxDeviceWorker::WriteReplyIntoStream(StreamBuffer& stream, const void* data, size_t size)
{
    const UInt32 capacity = gfxstream::Read<UInt32>(stream);
    const size_t span = (size_t(capacity) + sizeof(UInt32) + 3) & ~size_t(3);
    if (span > stream.GetBufferSize())
        return false;
    // The writer's reserved space: only this side writes it until the
    // length word says it is done.
    UInt8* block = static_cast<UInt8*>(const_cast<void*>(gfxstream::ReadBytes(stream, span, alignof(UInt32))));
    if (block == nullptr)
        return false;
    const UInt32 length = UInt32(std::min<size_t>(capacity, size));
    if (length > 0)
        memcpy(block + sizeof(UInt32), data, length);
    std::atomic_ref<UInt32>(*reinterpret_cast<UInt32*>(block)).store(length, std::memory_order_seq_cst);
    stream.ReleaseReadSpace();
    return true;
}

void GfxDeviceWorker::BeginSkinning(int32_t maxSkinCount)
{
    if (!m_SkinJobs.empty() || m_SkinGroup >= 0)
    {
        ErrorString("GfxDeviceWorker: the previous skinning was not ended; it is ended now");
        EndSkinning();
    }
    m_SkinReserved = maxSkinCount > 0 ? UInt32(maxSkinCount) : 0;
    m_SkinSubmitted = 0;
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr && m_SkinReserved > 0)
        m_SkinGroup = scheduler->BeginGroup(int(m_SkinReserved));
}

void GfxDeviceWorker::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    // The record is the worker's now: it is released at EndSkinning, skinned
    // or not.
    m_SkinJobs.push_back(SkinJob{skin, nullptr});
    SkinJob& job = m_SkinJobs.back();
    VertexStreamData mapped;
    if (vbo == nullptr || !vbo->MapVertexStream(mapped, 0))
        return;
    job.vbo = vbo;
    job.info.destinationVertices = mapped.buffer;
    // The job writes vertex count x stride bytes in the record's layout.
    if (mapped.buffer == nullptr || mapped.stride != job.info.destinationStride || mapped.vertexCount < job.info.vertexCount || !job.info.IsValid())
    {
        ErrorString("SkinMesh: the vertex buffer's stream 0 does not match the skin record");
        return;
    }
    JobScheduler* scheduler = GetJobScheduler();
    // Past the reserved count the job runs here: the group holds only what
    // BeginSkinning reserved.
    const bool submitted = scheduler != nullptr && m_SkinGroup >= 0 && m_SkinSubmitted < m_SkinReserved &&
                           scheduler->SubmitJob(m_SkinGroup, &SkinMeshJob, &job.info, nullptr);
    if (submitted)
        ++m_SkinSubmitted;
    else
        SkinMeshJob(&job.info);
}

void GfxDeviceWorker::EndSkinning()
{
    if (m_SkinGroup >= 0 && GetJobScheduler() != nullptr)
        GetJobScheduler()->WaitForGroup(m_SkinGroup);
    m_SkinGroup = -1;
    for (SkinJob& job : m_SkinJobs)
    {
        job.info.Release();
        if (job.vbo != nullptr)
            job.vbo->UnmapVertexStream(0);
    }
    m_SkinJobs.clear();
    m_SkinReserved = 0;
    m_SkinSubmitted = 0;
}
