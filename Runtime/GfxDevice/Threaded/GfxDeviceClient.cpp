/*
 * Turns device calls made on the main thread into a byte stream of commands for a render-thread
 * worker, an open recording or a reader in another process, or hands them straight to the real
 * device while m_Serializing is off. State setters first update a copy kept here, so that getters
 * need not ask the worker. BeginCommand picks the stream, and the values written after it must
 * match the reader's sequence exactly. Created objects are handed out as client records whose real
 * counterpart comes later when serializing. BeginRecording and EndRecording redirect the commands
 * into a display list, and taking thread ownership suspends serializing.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include <algorithm>
#include <atomic>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramSet.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderState.h"
#include "Runtime/GfxDevice/Skinning/SkinMeshInfo.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"

namespace
{
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

// Commands the worker must see at once; the others ride along with the next
// of these.
bool IsGfxCommandPublishedAtOnce(UInt32 id)
{
    // The ids are plain numbers and have to be kept in step with GfxCommandID by hand: 10099 is
    // kGfxCmdQuit and 10113 is kGfxCmdVBOCreate. A command that is missing here stays invisible to
    // the reader after EndCommand until something else publishes the same stream, so one that a
    // thread waits for must be listed or be published by the method that writes it.
    switch (id)
    {
    case 10004: case 10008: case 10009: case 10010: case 10011:
    case 10030: case 10032: case 10047: case 10051: case 10053: case 10054: case 10055: case 10061: case 10062:
    case 10071: case 10075: case 10077: case 10078: case 10079: case 10084: case 10085: case 10086: case 10087:
    case 10088: case 10089: case 10099: case 10102: case 10113: case 10116: case 10117: case 10126: case 10127:
    case 10139: case 10157: case 10158: case 10159: case 10160: case 10163:
        return true;
    default:
        return false;
    }
}

namespace
{
// Without a material sheet values come from the global one, reported as
// global: a display list must look them up again when it is played.
const ShaderValueSource& SheetOrGlobal(const Prismcode::PropertySheet* props) { return GetSheetValues(props); }

// Keeps the literal value and the property id together, so that the resolve calls get both along
// with the sheet.
GfxFloatRef AsRef(const Prismcode::StateValue& v) { return GfxFloatRef{v.val, v.id}; }
GfxVectorRef AsRef(const Prismcode::StateColor& c)
{
    GfxVectorRef r;
    for (int i = 0; i < 4; ++i)
        r.components[i] = AsRef(c.components[i]);
    r.nameID = c.id;
    return r;
}

// Computes a * b for matrices stored column by column, so with the view as a and the world as b
// the world is applied first. For example out[13] (column 3, row 1) is a[1]*b[12] + a[5]*b[13] +
// a[9]*b[14] + a[13]*b[15]. The output is written while the inputs are still being read, so out
// must not be the same array as a or b.
void Multiply(const float a[16], const float b[16], float out[16])
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = s;
        }
}
} // namespace

// ---------------------------------------------------------------------------
// Writing commands

StreamBuffer& GfxDeviceClientForwarders::GetCurrentStream()
{
    // The order of these tests matters. A failed worker diverts everything to the sink, a
    // recording included, because nobody would consume it.
    if (m_Worker != nullptr && m_Worker->HasFailed())
        return m_Sink;
    // An open recording comes before the queue, so that its commands are not also executed while
    // they are being recorded. Level 0 of m_Contexts stands for "not recording", so its stream is
    // not chosen here.
    if (m_RecordDepth > 0)
        return m_Contexts[m_RecordDepth].stream;
    if (m_Threaded)
        return m_Queue;
    // A client with no queue and no recording has no reader, so the bytes go where the next
    // command discards them.
    return m_Sink;
}

// Opens a command by writing its id; the caller then writes the arguments to the returned stream.
// Nothing is published here, so the reader does not act on a half-written command. Callers go on
// using the returned reference rather than asking for the stream again.
StreamBuffer& GfxDeviceClientForwarders::BeginCommand(UInt32 command)
{
    StreamBuffer& s = GetCurrentStream();
    // The sink has no reader to free its space. Starting it over with each command keeps it at the
    // size of one command instead of letting it grow without end.
    if (&s == &m_Sink)
        s.Reset();
    gfxstream::WriteCommand(s, command);
    return s;
}

// Like BeginCommand but blind to an open recording: the command goes to the main queue, or to the
// sink when there is no queue or the worker has failed. Skinning uses it, since its commands must
// run once and not with each play of a list.
StreamBuffer& GfxDeviceClientForwarders::BeginQueueCommand(UInt32 command)
{
    StreamBuffer* s = &m_Queue;
    if (!m_Threaded || (m_Worker != nullptr && m_Worker->HasFailed()))
    {
        s = &m_Sink;
        s->Reset();
    }
    gfxstream::WriteCommand(*s, command);
    return *s;
}

// Publishes whatever stream is current at this moment, so it belongs after the last argument and
// before any change of the recording depth. Otherwise another stream than the one written would be
// published.
void GfxDeviceClientForwarders::EndCommand(UInt32 command)
{
    if (IsGfxCommandPublishedAtOnce(command))
        GetCurrentStream().PublishWrites();
}

// Decides whether a command that needs an answer may be sent at all. Inside a recording the
// command would only sit in the list, so the wait would not end; the recording is marked as failed
// instead, which later makes EndRecording return false and give out no list.
bool GfxDeviceClientForwarders::CanWaitForReply(UInt32 command)
{
    if (m_RecordDepth > 0)
    {
        ErrorString(FormatString("GfxDeviceClient: command %u waits for the render thread and cannot be recorded; it was refused", command));
        m_Contexts[m_RecordDepth].recordFailed = true;
        return false;
    }
    // Tested before HasFailed below, which needs a worker. A remote client has none, so commands
    // that wait for a reply this way are refused for it with a message.
    if (m_Worker == nullptr || !m_Worker->HasThread())
    {
        ErrorString(FormatString("GfxDeviceClient: command %u waits for a render thread, and there is none; it was refused", command));
        return false;
    }
    // A failed worker gives false without a further message here.
    return !m_Worker->HasFailed();
}

// Publishes and then waits, in that order: the worker cannot answer a command it has not been
// shown. The sink has no reader, so there is nothing to wait for. m_Worker is used without a test,
// so a command must have passed CanWaitForReply before it ends here.
void GfxDeviceClientForwarders::EndSyncCommand()
{
    StreamBuffer& s = GetCurrentStream();
    s.PublishWrites();
    if (&s != &m_Sink)
        m_Worker->WaitForReply();
}

// ---------------------------------------------------------------------------
// Construction

GfxDeviceClient::GfxDeviceClient(bool threaded, size_t bufferSize, bool remote, void* externalMemory)
{
    // A remote client only ever writes its queue.
    if (remote)
        threaded = true;
    // The two flags start out equal and part later. m_Threaded says that a queue exists and stays
    // as it is; m_Serializing says whether calls are written as commands right now. A client
    // without a queue serializes while it records, and a threaded one stops serializing while the
    // main thread owns the device.
    m_Threaded = threaded;
    m_Serializing = threaded;
    m_Remote = remote;
    // Made for any kind of client, because GetCurrentStream falls back on it, also when a threaded
    // client's worker fails.
    m_Sink.Create(StreamBuffer::kModeGrowable, 0);
    if (threaded)
    {
        // A size of 0 asks for the default of 0x800000 bytes, which is 8 MiB.
        const size_t size = bufferSize != 0 ? bufferSize : kGfxDefaultCommandBufferSize;
        // Caps the request at 0xFFFFFFF0, the largest multiple of 16 that fits 32 bits. Without
        // the cap the cast would wrap: a request of exactly 4 GiB would come out as 0.
        const uint32_t clamped = uint32_t(std::min<size_t>(size, UINT32_MAX & ~size_t(15)));
        if (remote)
            m_Queue.CreateWithMemory(StreamBuffer::kModeCallerMemory, clamped, externalMemory);
        else
            m_Queue.Create(StreamBuffer::kModeThreaded, clamped);
        // Exists only with a queue. Without one GetDynamicVBO hands out the real device's own
        // dynamic buffer.
        m_DynamicVBO = TEVLO_NEW(ThreadedDynamicVBO, kMemGfxThread)(*this);
    }
    memcpy(m_World, kIdentity, sizeof(m_World));
    memcpy(m_Projection, kIdentity, sizeof(m_Projection));
    memcpy(m_WorldView, kIdentity, sizeof(m_WorldView));
    // A remote client keeps m_Worker null, which is why so many methods test the pointer before
    // they use it. A client without threading still gets a worker, but one with no queue to read.
    if (!remote)
        m_Worker = TEVLO_NEW(GfxDeviceWorker, kMemGfxThread)(threaded ? &m_Queue : nullptr);

    // The records for the display's surfaces exist from the start, while their real pointers stay
    // open until AdoptStartedDevice. They are owned here: DestroyRenderSurface leaves them alone
    // and the destructor frees them.
    m_BackColor = TEVLO_NEW(ClientRenderSurface, kMemGfxThread)();
    m_BackColor->colorSurface = true;
    m_BackColor->backBuffer = true;
    m_BackDepth = TEVLO_NEW(ClientRenderSurface, kMemGfxThread)();
    m_BackDepth->colorSurface = false;
    m_BackDepth->backBuffer = true;
    SetBackBufferColorSurface(m_BackColor);
    SetBackBufferDepthSurface(m_BackDepth);
}

// For a device that was made elsewhere. The worker gets a thread of its own only if the client is
// threaded and the caller asks for one. Where the worker made the device itself,
// AdoptStartedDevice is called directly and this step is skipped.
void GfxDeviceClient::AdoptRealDevice(GfxThreadableDevice* device, bool ownThread)
{
    m_Worker->Start(device, m_Threaded && ownThread);
    AdoptStartedDevice(device);
}

// Copies out of the device what the main thread will want to know later, so that it need not ask
// while the render thread is working with it. It has to run before the first command is sent,
// since the methods that bypass the queue depend on m_Real.
void GfxDeviceClient::AdoptStartedDevice(GfxThreadableDevice* device)
{
    // Read before the render thread draws: from here on only it touches
    // the device (outside thread ownership). Set before any command reaches it.
    device->SetDrivenByClient(true);
    m_Real = device;
    m_Renderer = device->GetRenderer();
    m_UsesOpenGLTextureCoords = device->UsesOpenGLTextureCoords();
    m_MaxBufferedFrames = device->GetMaxBufferedFrames();
    m_BackColor->real = device->GetBackBufferColorSurface();
    m_BackDepth->real = device->GetBackBufferDepthSurface();
    // GetDefaultRenderTextureFormat answers from this copy; 0 is kept when the device reports no
    // back-buffer color surface.
    m_BackBufferFormat = m_BackColor->real != nullptr ? m_BackColor->real->format : 0;
    // The client's records stand for the real back buffer: read-backs and
    // screenshots ask them for its size.
    for (ClientRenderSurface* record : {m_BackColor, m_BackDepth})
        if (const RenderSurfaceBase* real = record->real)
        {
            record->width = real->width;
            record->height = real->height;
            record->samples = real->samples;
            record->format = real->format;
            record->depth = real->depth;
        }
    // With a render thread the main thread borrows the device to say so;
    // without one it holds the device already.
    const bool handOver = m_Threaded && m_Worker->HasThread();
    if (handOver)
        AcquireThreadOwnership();
    device->OnDeviceCreated(false);
    if (handOver)
        ReleaseThreadOwnership();
}

// Takes things down in order of use: the worker is told to quit and is stopped first, then the
// proxies and the worker go, and the state and surface records come last. Commands still in the
// queue hold pointers to those records, so freeing them while the worker runs would leave it
// reading freed memory.
GfxDeviceClient::~GfxDeviceClient()
{
    if (m_Threaded && m_Real != nullptr && m_Worker != nullptr && m_Worker->HasThread())
    {
        // A recording left open would swallow the quit command, and the wait below would not end.
        // At depth 0 BeginCommand picks the queue.
        m_RecordDepth = 0;
        if (!m_Worker->HasFailed())
        {
            StreamBuffer& s = BeginCommand(kGfxCmdQuit);
            s.PublishWrites();
            m_Worker->WaitForReply();
        }
    }
    if (m_Worker != nullptr)
        m_Worker->Stop();
    if (m_DynamicVBO != nullptr)
        TEVLO_DELETE(m_DynamicVBO, kMemGfxThread);
    // Buffers still alive belong to the real device, which the worker
    // destroys; their proxies lose it.
    TEVLO_DELETE(m_Worker, kMemGfxThread);
    m_Worker = nullptr;
    m_Real = nullptr;
    // The maps own the records that CreateBlendState and its siblings hand out, so any such
    // pointer still held by a caller ends its life here.
    for (auto& e : m_BlendStates)
        TEVLO_DELETE(e.second, kMemGfxThread);
    for (auto& e : m_DepthStates)
        TEVLO_DELETE(e.second, kMemGfxThread);
    for (auto& e : m_StencilStates)
        TEVLO_DELETE(e.second, kMemGfxThread);
    for (auto& e : m_RasterStates)
        TEVLO_DELETE(e.second, kMemGfxThread);
    TEVLO_DELETE(m_BackColor, kMemGfxThread);
    TEVLO_DELETE(m_BackDepth, kMemGfxThread);
}

// Wraps a device that already exists and gives null for null. The new client is returned to the
// caller and is not made the main device here.
GfxDeviceClient* CreateGfxDeviceClientOver(GfxThreadableDevice* real, bool threaded, size_t bufferSize)
{
    if (real == nullptr)
        return nullptr;
    GfxDeviceClient* client = TEVLO_NEW(GfxDeviceClient, kMemGfxThread)(threaded, bufferSize);
    client->AdoptRealDevice(real, true);
    return client;
}

// Has three outcomes, chosen by the flags: the bare real device without a client, a remote client
// without a real device, or a client that adopts a device its worker has created. It returns null
// when a remote client is given no memory or the real device cannot be made.
GfxDevice* CreateThreadedClientGfxDevice(GfxDeviceRenderer renderer, UInt32 flags, size_t bufferSize, void* externalMemory)
{
    // Tested first, so this flag wins over the threaded and remote ones.
    if (flags & kGfxClientForceReal)
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        return CreateRealGfxDevice(renderer, (flags & kGfxClientPassThrough) != 0);
    }
    const bool remote = (flags & kGfxClientRemote) != 0;
    // The queue of a remote client lies in the caller's memory, where the other process can read
    // it, so there is no default to fall back on.
    if (remote && externalMemory == nullptr)
    {
        ErrorString("GfxDevice: a remote device client needs the memory of its queue");
        return nullptr;
    }
    const bool threaded = (flags & kGfxClientThreaded) != 0;
    ConsolePrintf("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreadedClient);
    GfxDeviceClient* client = TEVLO_NEW(GfxDeviceClient, kMemGfxThread)(threaded, bufferSize, remote, externalMemory);
    if (remote)
    {
        // The client is returned whether or not the reader answered; StartRemote only logs a
        // missing answer.
        client->StartRemote();
        return client;
    }
    // The ES 3.0 device's creation may already draw through the main device.
    if (renderer == kGfxRendererOpenGLES30)
        SetGfxDevice(client);
    // With kGfxClientNoOwnThread the client still writes to a queue, but the worker starts no
    // thread of its own to read it.
    GfxThreadableDevice* real = client->GetWorker().StartRealDevice(
        renderer, threaded && (flags & kGfxClientNoOwnThread) == 0, (flags & kGfxClientPassThrough) != 0);
    if (real == nullptr)
    {
        // The mode was set before the device existed, so a failure has to take it back to direct.
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        // The main device must not be left pointing at it.
        if (GetGfxDevicePtr() == client)
            SetGfxDevice(nullptr);
        else
            TEVLO_DELETE(client, kMemGfxThread);
        return nullptr;
    }
    client->AdoptStartedDevice(real);
    return client;
}

void RegisterThreadedGfxClient() { SetGfxClientCreator(&CreateThreadedClientGfxDevice); }

// ---------------------------------------------------------------------------
// The remote client

namespace
{
constexpr UInt32 kCapabilitiesChunkSize = 16384;
// Stands in a block's length word until the reader replaces it with a byte count. It cannot be
// mistaken for a usable answer, because a length above the chunk size is refused as well.
constexpr UInt32 kReplyPending = 0xFFFFFFFFu;
// About five seconds of a millisecond apart.
std::atomic<UInt32> g_RemoteReplyPollLimit{5000};
} // namespace

// Relaxed order is enough, as the number guards no other data. A wait that is already running
// keeps the limit it loaded. With a limit of 0 the reply word is looked at once and there is no
// sleep.
void SetGfxRemoteReplyPollLimit(UInt32 polls) { g_RemoteReplyPollLimit.store(polls, std::memory_order_relaxed); }

static_assert(std::is_trivially_copyable_v<GraphicsCapsValues>, "the capabilities travel as bytes");

// Takes the place of AdoptStartedDevice for a remote client. No device is adopted, so fixed values
// stand where the others are read from one, and the capabilities are asked for through the queue.
void GfxDeviceClient::StartRemote()
{
    // No back end of this process draws for it.
    m_Renderer = static_cast<GfxDeviceRenderer>(0);
    m_UsesOpenGLTextureCoords = true;
    m_MaxBufferedFrames = 1;
    // The command is left open on purpose: ReadbackFromReader writes its argument, the chunk size,
    // and does the publishing.
    BeginCommand(kGfxCmdCapabilitiesQuery);
    if (!ReadbackFromReader(m_ReplyBytes, kCapabilitiesChunkSize))
    {
        ErrorString("GfxDevice: the remote reader did not answer the capabilities query; the capabilities are left as they were");
        return;
    }
    // A reader built with a longer record sends more than this side knows.
    GraphicsCapsValues& caps = gGraphicsCaps;
    // A reply shorter than the known record fills only the front of it, and the fields behind keep
    // the values they had.
    memcpy(static_cast<void*>(&caps), m_ReplyBytes.data(), std::min(m_ReplyBytes.size(), kGfxRemoteCapabilitiesSize));
}

// Fetches an answer whose length is not known beforehand, for a command the caller has already
// opened. Blocks are reserved in the stream itself, each a length word followed by chunkSize bytes
// for the reader to fill, and a block that is not full ends the answer. With chunks of 16384,
// 40000 bytes arrive as 16384, 16384 and 7232, while 32768 bytes need a third block of length 0.
bool GfxDeviceClient::ReadbackFromReader(GfxDynamicArray<UInt8>& out, UInt32 chunkSize)
{
    out.clear();
    StreamBuffer& s = GetCurrentStream();
    // Nobody reads the sink, so no answer could come. The output stays empty.
    if (&s == &m_Sink)
        return false;
    gfxstream::Write<UInt32>(s, chunkSize);
    // Room for the length word and the data, rounded up to a multiple of 4: a chunk of 16384 gives
    // 16388, and one of 10 gives 16.
    const size_t span = (size_t(chunkSize) + sizeof(UInt32) + 3) & ~size_t(3);
    for (;;)
    {
        UInt8* block = static_cast<UInt8*>(s.GetWriteDataPointer(uint32_t(span), alignof(UInt32)));
        if (block == nullptr)
            return false;
        std::atomic_ref<UInt32> word(*reinterpret_cast<UInt32*>(block));
        // The marker must be in place before the block is published. If the reader saw the block
        // first, its answer could be overwritten by the marker and the wait would miss it.
        word.store(kReplyPending, std::memory_order_seq_cst);
        s.PublishWrites();
        UInt32 length = kReplyPending;
        if (m_Worker != nullptr && m_Worker->HasThread())
        {
            // A local worker signals when it is done, so one look at the word afterwards is
            // enough. If the worker replied without filling the block, the word still holds the
            // marker and the test below fails.
            m_Worker->WaitForReply();
            length = word.load(std::memory_order_acquire);
        }
        else
        {
            // The reader is in another process: nothing signals this side,
            // and the reader may be gone, so the wait has an end.
            const UInt32 limit = g_RemoteReplyPollLimit.load(std::memory_order_relaxed);
            for (UInt32 poll = 0; (length = word.load(std::memory_order_acquire)) == kReplyPending && poll < limit; ++poll)
                Thread::Sleep(0.001);
        }
        // Catches both a wait that ran out and a length that would read past the block. Blocks
        // collected earlier may remain in the output, so after false its contents must not be
        // used.
        if (length == kReplyPending || length > chunkSize)
            return false;
        // Copied out before the next round, because the space of this block may be reused once
        // another one is reserved.
        out.insert(out.end(), block + sizeof(UInt32), block + sizeof(UInt32) + length);
        if (length < chunkSize)
            return true;
    }
}

// ---------------------------------------------------------------------------
// State

void GfxDeviceClient::InvalidateState()
{
    // Puts the client's copies back to their starting values and then passes the call on, so that
    // both sides forget their state together.
    memcpy(m_World, kIdentity, sizeof(m_World));
    memcpy(m_Projection, kIdentity, sizeof(m_Projection));
    memcpy(m_WorldView, kIdentity, sizeof(m_WorldView));
    SetBuiltinViewMatrix(kIdentity);
    SetBuiltinProjectionMatrix(kIdentity);
    // Sets all three dirty bits: SetWorldMatrix raises 1, SetViewMatrix raises 1 and 2, and
    // SetProjectionMatrix raises 4.
    m_TransformDirty = 7;
    // These are values no ordinary fog setting has, so the copy matches nothing that could be set
    // next. SetShadersMainThread clamps the mode into range, so -1 leads to fog index 0 there.
    m_FogParams.fogMode = GfxFogMode(-1);
    for (float& c : m_FogParams.color)
        c = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    GfxDeviceClientForwarders::InvalidateState();
}

void GfxDeviceClient::SetMaxBufferedFrames(int32_t frames)
{
    m_MaxBufferedFrames = frames;
    GfxDeviceClientForwarders::SetMaxBufferedFrames(frames);
}

// With surface tracking on, notes which active surfaces are being cleared before the command goes
// out. Clearing either depth or stencil is enough to mark the depth surface, since one record
// stands for both. Empty color slots are skipped.
void GfxDeviceClient::Clear(UInt32 clearFlags, const float color[4], float depth, int32_t stencil)
{
    if (m_SurfaceTracking)
    {
        if (clearFlags & kGfxClearColor)
            for (RenderSurfaceHandle h : m_ActiveColor)
                if (h != nullptr)
                    static_cast<ClientRenderSurface*>(h)->unresolveState = kUnresolveCleared;
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) && m_ActiveDepth != nullptr)
            static_cast<ClientRenderSurface*>(m_ActiveDepth)->unresolveState = kUnresolveCleared;
    }
    GfxDeviceClientForwarders::Clear(clearFlags, color, depth, stencil);
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    // Setting the same value again costs no command.
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    GfxDeviceClientForwarders::SetInvertProjectionMatrix(enable);
}

// Gives one record per distinct description, so equal descriptions yield the same pointer for as
// long as the client lives. When serializing, only the address of the record goes into the stream:
// the reader finds the description in the record, which must therefore stay alive, and the real
// state is not known yet when this returns. The create callback runs on the direct path alone,
// because it calls the real device.
template<class Record, class Desc, class Map, class Create>
const Record* GfxDeviceClient::FindOrCreateState(Map& map, const Desc& desc, UInt32 command, Create create)
{
    auto found = map.find(desc);
    if (found != map.end())
        return found->second;
    Record* record = TEVLO_NEW(Record, kMemGfxThread)(desc);
    // Stored before the real state exists, so a second request for the same description finds this
    // record and sends no further create command.
    map.emplace(desc, record);
    if (!m_Serializing)
        record->real = create(desc);
    else
    {
        StreamBuffer& s = BeginCommand(command);
        gfxstream::Write<Record*>(s, record);
        s.PublishWrites();
    }
    return record;
}

const DeviceBlendState* GfxDeviceClient::CreateBlendState(const BlendStateDesc& state)
{
    return FindOrCreateState<ClientBlendState>(m_BlendStates, state, kGfxCmdCreateBlendState, [this](const BlendStateDesc& d) { return m_Real->CreateBlendState(d); });
}
const DeviceDepthState* GfxDeviceClient::CreateDepthState(const DepthStateDesc& state)
{
    return FindOrCreateState<ClientDepthState>(m_DepthStates, state, kGfxCmdCreateDepthState, [this](const DepthStateDesc& d) { return m_Real->CreateDepthState(d); });
}
const DeviceStencilState* GfxDeviceClient::CreateStencilState(const StencilStateDesc& state)
{
    return FindOrCreateState<ClientStencilState>(
        m_StencilStates, state, kGfxCmdCreateStencilState, [this](const StencilStateDesc& d) { return m_Real->CreateStencilState(d); });
}
const DeviceRasterState* GfxDeviceClient::CreateRasterState(const RasterStateDesc& state)
{
    return FindOrCreateState<ClientRasterState>(
        m_RasterStates, state, kGfxCmdCreateRasterState, [this](const RasterStateDesc& d) { return m_Real->CreateRasterState(d); });
}

// The record forms resolve their values against the sheet now and note the
// ones a later play must look up again.
void GfxDeviceClient::RecordSetBlendState(const DeviceBlendState* state, const Prismcode::StateValue& alphaRef, const Prismcode::PropertySheet* props)
{
    // On the direct path the value is resolved into a local and used at once. No patch list is
    // passed, since nothing will play this call again.
    if (!m_Serializing)
    {
        float ref;
        ResolveFloatRef(nullptr, AsRef(alphaRef), &ref, nullptr, SheetOrGlobal(props));
        m_Real->SetBlendState(ToReal(state), ref);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdSetBlendState);
    gfxstream::Write<const DeviceBlendState*>(s, state);
    // The slot is reserved in the stream first and the value resolved into it. A patch has to note
    // where in the buffer the value lies, which a temporary could not tell.
    float* dest = static_cast<float*>(s.GetWriteDataPointer(sizeof(float), alignof(float)));
    // Patches are noted only while recording. A command in the main queue is consumed once, with
    // the value it has now.
    if (dest != nullptr)
        ResolveFloatRef(m_RecordDepth > 0 ? &GetCurrentContext().patches : nullptr, AsRef(alphaRef), dest, s.GetBuffer(), SheetOrGlobal(props));
}

void GfxDeviceClient::RecordSetMaterial(const Prismcode::StateColor& ambient, const Prismcode::StateColor& diffuse,
    const Prismcode::StateColor& specular, const Prismcode::StateColor& emissive, const Prismcode::StateValue& shininess,
    const Prismcode::PropertySheet* props)
{
    const ShaderValueSource& sheet = SheetOrGlobal(props);
    if (!m_Serializing)
    {
        // Four colors of four floats at 0, 4, 8 and 12, and the shininess at 16.
        float v[17];
        ResolveVectorRef(nullptr, AsRef(ambient), v, nullptr, sheet);
        ResolveVectorRef(nullptr, AsRef(diffuse), v + 4, nullptr, sheet);
        ResolveVectorRef(nullptr, AsRef(specular), v + 8, nullptr, sheet);
        ResolveVectorRef(nullptr, AsRef(emissive), v + 12, nullptr, sheet);
        ResolveFloatRef(nullptr, AsRef(shininess), v + 16, nullptr, sheet);
        m_Real->SetMaterial(v, v + 4, v + 8, v + 12, v[16]);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdSetMaterial);
    DisplayListPatches* patches = m_RecordDepth > 0 ? &GetCurrentContext().patches : nullptr;
    // The same layout SetMaterial's encoding gives: four float quadruples
    // and the shininess.
    const Prismcode::StateColor* colors[4] = {&ambient, &diffuse, &specular, &emissive};
    // Each slot is filled before the next one is reserved. A recording's stream can grow, and
    // growing may move its buffer, so a pointer taken before another reservation must not be used
    // after it.
    for (const Prismcode::StateColor* c : colors)
        if (float* dest = static_cast<float*>(s.GetWriteDataPointer(4 * sizeof(float), alignof(float))))
            ResolveVectorRef(patches, AsRef(*c), dest, s.GetBuffer(), sheet);
    if (float* dest = static_cast<float*>(s.GetWriteDataPointer(sizeof(float), alignof(float))))
        ResolveFloatRef(patches, AsRef(shininess), dest, s.GetBuffer(), sheet);
}

void GfxDeviceClient::RecordSetColor(const Prismcode::StateColor& color, const Prismcode::PropertySheet* props)
{
    if (!m_Serializing)
    {
        float v[4];
        ResolveVectorRef(nullptr, AsRef(color), v, nullptr, SheetOrGlobal(props));
        m_Real->SetColor(v);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdSetColor);
    if (float* dest = static_cast<float*>(s.GetWriteDataPointer(4 * sizeof(float), alignof(float))))
        ResolveVectorRef(m_RecordDepth > 0 ? &GetCurrentContext().patches : nullptr, AsRef(color), dest, s.GetBuffer(), SheetOrGlobal(props));
}

// Resolves the fog values against the sheet, keeps the result as the client's current fog and, in
// a recording, remembers where the parameters lie. The direct path goes through EnableFog, which
// updates the same copy.
void GfxDeviceClient::RecordEnableFog(GfxFogMode fogMode, const Prismcode::StateValue& fogStart, const Prismcode::StateValue& fogEnd,
    const Prismcode::StateValue& fogDensity, const Prismcode::StateColor& fogColor, const Prismcode::PropertySheet* props)
{
    const ShaderValueSource& sheet = SheetOrGlobal(props);
    if (!m_Serializing)
    {
        GfxFogParams fog;
        fog.fogMode = fogMode;
        ResolveVectorRef(nullptr, AsRef(fogColor), fog.color, nullptr, sheet);
        ResolveFloatRef(nullptr, AsRef(fogStart), &fog.start, nullptr, sheet);
        ResolveFloatRef(nullptr, AsRef(fogEnd), &fog.end, nullptr, sheet);
        ResolveFloatRef(nullptr, AsRef(fogDensity), &fog.density, nullptr, sheet);
        EnableFog(fog);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdEnableFog);
    GfxFogParams* dest = static_cast<GfxFogParams*>(s.GetWriteDataPointer(sizeof(GfxFogParams), alignof(GfxFogParams)));
    if (dest == nullptr)
        return;
    DisplayListPatches* patches = m_RecordDepth > 0 ? &GetCurrentContext().patches : nullptr;
    *dest = GfxFogParams();
    // The block has just been reset to defaults, so a field that is not resolved below still has a
    // defined value in the stream.
    dest->fogMode = fogMode;
    ResolveVectorRef(patches, AsRef(fogColor), dest->color, s.GetBuffer(), sheet);
    ResolveFloatRef(patches, AsRef(fogStart), &dest->start, s.GetBuffer(), sheet);
    ResolveFloatRef(patches, AsRef(fogEnd), &dest->end, s.GetBuffer(), sheet);
    ResolveFloatRef(patches, AsRef(fogDensity), &dest->density, s.GetBuffer(), sheet);
    // The copy takes the values as they resolve today; a play of the list may find others for the
    // patched ones. It is taken here, while the block is still unpublished and in place.
    m_FogParams = *dest;
    // Kept as an offset and not as a pointer, because the buffer may move while the recording
    // grows. A later fog command in the same recording replaces it, so the last one counts.
    if (m_RecordDepth > 0)
        GetCurrentContext().fogParamsOffset = int32_t(reinterpret_cast<UInt8*>(dest) - s.GetBuffer());
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    // While recording, the command is written here and not by the forwarder, because the position
    // of its parameters has to be noted for the list.
    if (m_Serializing && m_RecordDepth > 0)
    {
        StreamBuffer& s = BeginCommand(kGfxCmdEnableFog);
        GfxFogParams* dest = static_cast<GfxFogParams*>(s.GetWriteDataPointer(sizeof(GfxFogParams), alignof(GfxFogParams)));
        if (dest != nullptr)
        {
            *dest = fog;
            GetCurrentContext().fogParamsOffset = int32_t(reinterpret_cast<UInt8*>(dest) - s.GetBuffer());
        }
        return;
    }
    GfxDeviceClientForwarders::EnableFog(fog);
}

void GfxDeviceClient::DisableFog()
{
    m_FogParams.fogMode = kFogDisabled;
    // Replaces any offset noted earlier in the recording: fog enabled and then disabled leaves the
    // list ending with fog off, not with the old parameters.
    if (m_Serializing && m_RecordDepth > 0)
        GetCurrentContext().fogParamsOffset = -2;
    GfxDeviceClientForwarders::DisableFog();
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    GfxDeviceClientForwarders::SetSRGBWrite(enable);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    GfxDeviceClientForwarders::SetWireframe(wire);
}

void GfxDeviceClient::SetWorldMatrix(const float matrix[16])
{
    memcpy(m_World, matrix, sizeof(m_World));
    m_TransformDirty |= 1;
    GfxDeviceClientForwarders::SetWorldMatrix(matrix);
}

void GfxDeviceClient::SetViewMatrix(const float matrix[16])
{
    // A new view resets the world matrix, as every back end does.
    memcpy(m_World, kIdentity, sizeof(m_World));
    SetBuiltinViewMatrix(matrix);
    // Both factors of the world-view product have changed: bit 1 for the world, which was just
    // reset, and bit 2 for the view.
    m_TransformDirty |= 3;
    GfxDeviceClientForwarders::SetViewMatrix(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const float matrix[16])
{
    // Two forms are kept. m_Projection and the command hold the matrix as given, while the
    // built-in value gets the one adjusted for the device's texture convention and the invert flag
    // in force at this moment.
    memcpy(m_Projection, matrix, sizeof(m_Projection));
    float device[16];
    memcpy(device, matrix, sizeof(device));
    CalculateDeviceProjection(device, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    SetBuiltinProjectionMatrix(device);
    m_TransformDirty |= 4;
    GfxDeviceClientForwarders::SetProjectionMatrix(matrix);
}

// Multiplies only when asked and only if the world or the view has changed since the last time, so
// setting many matrices in a row costs no products.
void GfxDeviceClient::GetWorldViewMatrix(float outMatrix[16]) const
{
    // Bit 4, the projection, does not enter this product. After SetProjectionMatrix alone the
    // value is 4, and 4 & 3 is 0, so the cached matrix is used. After InvalidateState it is 7, the
    // product is computed and 4 remains.
    if (m_TransformDirty & 3)
    {
        Multiply(m_BuiltinParamValues.matrices[kShaderMatView], m_World, m_WorldView);
        m_TransformDirty &= ~3u;
    }
    memcpy(outMatrix, m_WorldView, sizeof(m_WorldView));
}

void GfxDeviceClient::SetLODFade(float value)
{
    // The base class keeps the client's own value, and the forwarder passes it on to the device.
    GfxDevice::SetLODFade(value);
    GfxDeviceClientForwarders::SetLODFade(value);
}

void GfxDeviceClient::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    GfxDeviceClientForwarders::SetViewport(x, y, width, height);
}

void GfxDeviceClient::SetScissorRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
    m_ScissorState = 1;
    GfxDeviceClientForwarders::SetScissorRect(x, y, width, height);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    GfxDeviceClientForwarders::DisableScissor();
}

// ---------------------------------------------------------------------------
// Textures, combiners, programs

void GfxDeviceClient::UpdateTexGenMasks(int32_t unit, int32_t texGen)
{
    // The masks have 32 bits, one for each unit, and a shift by 32 or more or by a negative count
    // is undefined, so other units are ignored.
    if (unit < 0 || unit >= 32)
        return;
    const UInt32 bit = 1u << unit;
    // Modes 2 and 3 need the vertex position, modes 1, 4 and 5 the normal, and any other mode
    // neither. A unit is therefore in one mask at most, and its old bit is cleared when the mode
    // changes. Unit 3 with mode 4 sets bit 8 in the normal mask and clears it in the position
    // mask.
    if (texGen == 2 || texGen == 3)
        m_TexGenPositionMask |= bit;
    else
        m_TexGenPositionMask &= ~bit;
    if (texGen == 1 || texGen == 4 || texGen == 5)
        m_TexGenNormalMask |= bit;
    else
        m_TexGenNormalMask &= ~bit;
}

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int32_t count, const TextureCombinerDesc* texEnvs, const Prismcode::PropertySheet* props,
    bool hasVertexColorOrLighting, bool usesAddSpecular)
{
    // The checks up to the allocation refuse the set with null, so nothing has to be undone when
    // one of them fails.
    if (count < 0 || count > gGraphicsCaps.textureImageUnitLimit)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (!m_Real->IsCombinerModeSupported(texEnvs[i]))
            return nullptr;
    // A stage whose texture the device cannot sample (a 3D texture without
    // 3D textures) refuses the whole set, as the direct device's callers do.
    const TextureCombinerStageReader* reader = GetTextureCombinerStageReader();
    if (reader != nullptr && reader->isStageSupported != nullptr)
        for (int32_t i = 0; i < count; ++i)
            if (!reader->isStageSupported(texEnvs, i, props))
                return nullptr;
    ClientTextureCombiners* handle = TEVLO_NEW(ClientTextureCombiners, kMemGfxThread)();
    handle->count = count;
    if (count > 0)
    {
        // The descriptions are copied because the handle outlives this call: SetTextureCombiners
        // reads them again later, when the caller's array may be gone.
        handle->descriptions = static_cast<TextureCombinerDesc*>(TEVLO_MALLOC_ALIGNED(kMemGfxThread, sizeof(TextureCombinerDesc) * count, 16));
        memcpy(static_cast<void*>(handle->descriptions), texEnvs, sizeof(TextureCombinerDesc) * count);
    }
    if (!m_Serializing)
    {
        handle->real = m_Real->CreateTextureCombiners(count, texEnvs, props, hasVertexColorOrLighting, usesAddSpecular);
        return handle;
    }
    // Combiners cannot be created from within a display list, so an open recording is given up.
    MarkRecordFailed();
    // The worker makes the real combiners without a sheet: a stage's
    // texture comes with each SetTextureCombiners.
    StreamBuffer& s = BeginCommand(kGfxCmdCreateTextureCombiners);
    gfxstream::Write<ClientTextureCombiners*>(s, handle);
    // Two flags share one word, the first in bit 0 and the second in bit 8: both set give 0x101.
    gfxstream::Write<UInt32>(s, UInt32(hasVertexColorOrLighting ? 1 : 0) | (usesAddSpecular ? 0x100u : 0u));
    return handle;
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    ClientTextureCombiners* handle = static_cast<ClientTextureCombiners*>(textureCombiners);
    textureCombiners = nullptr;
    if (handle == nullptr)
        return;
    // The handle is not freed here. Commands already in the stream still point at it, so its
    // release has to wait until this command is executed, and the caller's copy has been set to
    // null meanwhile.
    if (m_Serializing)
    {
        StreamBuffer& s = BeginCommand(kGfxCmdDeleteTextureCombiners);
        gfxstream::Write<ClientTextureCombiners*>(s, handle);
        return;
    }
    m_Real->DeleteTextureCombiners(handle->real);
    if (handle->descriptions != nullptr)
        TEVLO_FREE(kMemGfxThread, handle->descriptions);
    TEVLO_DELETE(handle, kMemGfxThread);
}

// Sends the handle, then one binding for each stage and after them four floats for each stage. The
// stages are resolved here, on the calling thread, because the sheet is not sent along.
void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Prismcode::PropertySheet* props)
{
    ClientTextureCombiners* handle = static_cast<ClientTextureCombiners*>(textureCombiners);
    if (handle == nullptr)
        return;
    const TextureCombinerStageReader* reader = GetTextureCombinerStageReader();
    if (!m_Serializing)
    {
        m_Real->SetTextureCombiners(handle->real, props);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdSetTextureCombiners);
    gfxstream::Write<ClientTextureCombiners*>(s, handle);
    DisplayListPatches* patches = m_RecordDepth > 0 ? &GetCurrentContext().patches : nullptr;
    // Starts at zero, so a stage for which no resolver is installed sends zeros rather than
    // leftovers.
    GfxDynamicArray<float> colors(size_t(handle->count) * 4, 0.0f);
    for (int32_t i = 0; i < handle->count; ++i)
    {
        Prismcode::TextureBinding binding;
        // The whole struct travels as bytes, so its padding and any fields left unset are given a
        // fixed content first.
        memset(&binding, 0, sizeof(binding));
        float* color = colors.data() + i * 4;
        if (reader != nullptr && reader->resolve != nullptr)
            reader->resolve(handle->descriptions, i, props, binding, color);
        UpdateTexGenMasks(i, binding.GetTexGen());
        UInt8* dest = static_cast<UInt8*>(s.GetWriteDataPointer(sizeof(binding), alignof(Prismcode::TextureBinding)));
        if (dest == nullptr)
            continue;
        // Fills the slot at once; with no recording open this is the final content.
        memcpy(dest, &binding, sizeof(binding));
        if (patches != nullptr)
        {
            // Stage textures a list cannot refresh make the recording fail.
            // The stage's own matrix property goes with the patch, so a play
            // refreshes the matrix the stage reads (-1: the environment's).
            const TextureCombinerDesc& stage = handle->descriptions[i];
            if (!ResolveTexEnvRef(patches, stage.textureName, stage.matrixName, binding.GetDimension(), dest, s.GetBuffer(),
                    SheetOrGlobal(props)))
                MarkRecordFailed();
            // The slot is filled again after the patch was noted, so that it ends with the
            // reader's result even if the resolve call wrote to it.
            memcpy(dest, &binding, sizeof(binding));
        }
    }
    // Mode 0 clears both mask bits of the units this set does not use. After a set of two stages,
    // units 2 to 31 no longer ask for positions or normals on behalf of an earlier, larger set.
    for (int32_t u = handle->count; u < 32; ++u)
        UpdateTexGenMasks(u, 0);
    gfxstream::WriteBytes(s, colors.data(), colors.size() * sizeof(float), alignof(float));
    s.PublishWrites();
}

void GfxDeviceClient::SetTextureTransform(int32_t unit, TextureDimension dim, int32_t texGen, bool identity, const float matrix[16])
{
    UpdateTexGenMasks(unit, texGen);
    GfxDeviceClientForwarders::SetTextureTransform(unit, dim, texGen, identity, matrix);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serializing)
    {
        m_Real->SetTextureName(texture, name);
        return;
    }
    const char* text = name != nullptr ? name : "";
    // The length counts the terminator, so "sky" is sent as 4 followed by four bytes, and a null
    // name as a lone terminator. The reader can use the bytes as a C string where they lie.
    const size_t n = strlen(text) + 1;
    StreamBuffer& s = BeginCommand(kGfxCmdSetTextureName);
    gfxstream::Write<TextureID>(s, texture);
    gfxstream::Write<uint64_t>(s, n);
    gfxstream::WriteBytes(s, text, n, 1);
}

void GfxDeviceClient::SetMaterialProperties(const ShaderPropertyBlock& block)
{
    if (!m_Serializing)
    {
        m_Real->SetMaterialProperties(block);
        return;
    }
    GfxPropertyBlockView view;
    // Decided before the command is opened. Returning after BeginCommand would leave an id without
    // arguments in the stream, and the reader would take the next command for them.
    if (!GetShaderPropertyBlockView(block, view))
        return;
    // Whole entries only: the reader counts them, not bytes.
    const size_t propertyCount = view.descriptions != nullptr ? view.descriptionBytes / sizeof(ShaderPropertyBlockEntry) : 0;
    const size_t valueCount = view.values != nullptr ? view.valueCount : 0;
    // Both counts come before both arrays, so the reader knows the two lengths before it fetches
    // either. An array that is missing has count 0 and writes no bytes.
    StreamBuffer& s = BeginCommand(kGfxCmdSetMaterialProperties);
    gfxstream::Write<uint64_t>(s, propertyCount);
    gfxstream::Write<uint64_t>(s, valueCount);
    gfxstream::WriteBytes(s, view.descriptions, propertyCount * sizeof(ShaderPropertyBlockEntry), alignof(ShaderPropertyBlockEntry));
    gfxstream::WriteBytes(s, view.values, valueCount * sizeof(float), alignof(float));
}

void GfxDeviceClient::DestroySubProgram(GpuProgramSet* set)
{
    // The caller frees the set when this returns. Without a render thread
    // (or while this thread holds the device) the device is told at once;
    // otherwise on the main queue, even while a recording is open, and the
    // render thread is waited for: it has then played every draw before.
    if (!m_Serializing || !m_Threaded || m_Worker == nullptr || !m_Worker->HasThread())
    {
        if (m_Real != nullptr)
            m_Real->DestroySubProgram(set);
        return;
    }
    if (m_Worker->HasFailed())
        return;
    // Written to the queue directly: BeginCommand would pick an open recording, where nothing
    // would execute it and the wait below would not end.
    gfxstream::WriteCommand(m_Queue, kGfxCmdDestroySubProgram);
    gfxstream::Write<GpuProgramSet*>(m_Queue, set);
    m_Queue.PublishWrites();
    m_Worker->WaitForReply();
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    // Programs are made on the main queue even while a recording is open.
    if (!m_Threaded || m_Worker == nullptr || !m_Worker->HasThread())
        return m_Real->CreateGpuProgram(source, output);
    if (m_Worker->HasFailed())
        return nullptr;
    // Three addresses travel, one of them of this local variable. That works only because this
    // thread stays in WaitForReply until the worker has read the source and written both results;
    // the wait must not be dropped or moved.
    GpuProgram* result = nullptr;
    gfxstream::WriteCommand(m_Queue, kGfxCmdCreateGpuProgram);
    gfxstream::Write<const std::string*>(m_Queue, &source);
    gfxstream::Write<CreateGpuProgramOutput*>(m_Queue, &output);
    gfxstream::Write<GpuProgram**>(m_Queue, &result);
    m_Queue.PublishWrites();
    m_Worker->WaitForReply();
    return result;
}

void GfxDeviceClient::SetShadersMainThread(GpuProgramSet* const programs[kShaderTypeCount], const Prismcode::PropertySheet* props)
{
    DisplayListContext& context = GetCurrentContext();
    // The mode may be -1 after InvalidateState, or another value outside the table; it is clamped
    // so that it picks an existing parameter set.
    const int fogIndex = std::clamp(int(m_FogParams.fogMode), 0, kFogModeCount - 1);
    GpuProgram* gpu[kShaderTypeCount] = {};
    GpuProgramParameters* params[kShaderTypeCount] = {};
    int32_t sizes[kShaderTypeCount] = {};
    for (bool& a : context.activeShaders)
        a = false;
    const bool threadedParams = m_Threaded && m_Worker != nullptr && m_Worker->HasThread() && !m_Worker->HasFailed();
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        GpuProgramSet* set = programs[i];
        if (set == nullptr)
            continue;
        GpuProgramParameters& p = set->GetParams(fogIndex);
        // The parameters for one fog mode are made the first time they are needed, on whichever
        // side has the device. With a render thread the request goes to the main queue even while
        // recording, since the sizes needed below must be known now.
        if (p.GetStatus() != GpuProgramParameters::kStatusReady)
        {
            if (threadedParams && m_Serializing)
            {
                gfxstream::WriteCommand(m_Queue, kGfxCmdCreateShaderParameters);
                gfxstream::Write<GpuProgramSet*>(m_Queue, set);
                gfxstream::Write<int32_t>(m_Queue, int32_t(m_FogParams.fogMode));
                m_Queue.PublishWrites();
                m_Worker->WaitForReply();
            }
            else
                m_Real->CreateShaderParameters(set, GfxFogMode(m_FogParams.fogMode));
            // Done on this thread, after the device side has finished its part.
            p.MakeReady();
        }
        gpu[i] = set->program;
        params[i] = &p;
        sizes[i] = p.GetValuesSize();
        const int32_t type = set->program != nullptr ? set->program->GetProgramType() : -1;
        // A stage counts as active only if its program's type equals its slot; a missing program
        // has type -1 and matches none.
        if (type == i)
            context.activeShaders[i] = true;
        // A program of type 6 covers the vertex and the fragment stage together.
        if (type == 6)
            context.activeShaders[kShaderVertex] = context.activeShaders[kShaderFragment] = true;
    }
    context.shadersSet = true;
    const ChannelBindings* channels = programs[kShaderVertex] != nullptr ? &programs[kShaderVertex]->channels : nullptr;
    const ShaderValueSource& sheet = SheetOrGlobal(props);

    if (m_Serializing)
    {
        // The order is fixed: channels, then the programs, the parameters and the sizes of all
        // stages, and last the value blocks of the stages whose size is above 0. The reader has to
        // skip the same stages. Programs and parameters go as pointers, so they must live until
        // the command is executed, which is why DestroySubProgram waits for the worker.
        StreamBuffer& s = BeginCommand(kGfxCmdSetShadersMainThread);
        gfxstream::Write<const ChannelBindings*>(s, channels);
        for (GpuProgram* g : gpu)
            gfxstream::Write<GpuProgram*>(s, g);
        for (GpuProgramParameters* p : params)
            gfxstream::Write<const GpuProgramParameters*>(s, p);
        for (int32_t size : sizes)
            gfxstream::Write<int32_t>(s, size);
        DisplayListPatches* patches = m_RecordDepth > 0 ? &context.patches : nullptr;
        for (int i = 0; i < kShaderTypeCount; ++i)
        {
            if (sizes[i] <= 0)
                continue;
            UInt8* block = static_cast<UInt8*>(s.GetWriteDataPointer(uint32_t(sizes[i]), 4));
            // Values are prepared straight into the stream, so that patches can refer to their
            // place in it. The failure flag is passed only when recording, as there is no list to
            // spoil otherwise.
            if (block != nullptr)
                params[i]->PrepareValues(sheet, block, s.GetBuffer(), patches, patches != nullptr ? &context.recordFailed : nullptr);
        }
        return;
    }

    UInt8* blocks[kShaderTypeCount] = {};
    for (int i = 0; i < kShaderTypeCount; ++i)
        if (sizes[i] > 0)
        {
            // On the direct path the values live in temporary blocks that are freed as soon as the
            // device call returns.
            blocks[i] = static_cast<UInt8*>(TEVLO_MALLOC_ALIGNED(kMemTempAlloc, size_t(sizes[i]), 16));
            params[i]->PrepareValues(sheet, blocks[i]);
        }
    // Copied into arrays of pointers to const, because C++ does not convert a T** to a const T**
    // by itself.
    const GpuProgramParameters* constParams[kShaderTypeCount];
    const UInt8* constBlocks[kShaderTypeCount];
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        constParams[i] = params[i];
        constBlocks[i] = blocks[i];
    }
    m_Real->SetShadersThreadable(channels, gpu, constParams, constBlocks);
    for (UInt8* b : blocks)
        if (b != nullptr)
            TEVLO_FREE(kMemTempAlloc, b);
}

bool GfxDeviceClient::IsShaderActive(ShaderType type) const
{
    // Answers for the current recording level. A recording starts with a copy of the outer level's
    // flags, so the answer does not change just because a recording was opened.
    return type >= 0 && type < kShaderTypeCount && m_Contexts[m_RecordDepth].activeShaders[type];
}

void GfxDeviceClient::SetActiveShaders(const bool active[kShaderTypeCount])
{
    for (int i = 0; i < kShaderTypeCount; ++i)
        GetCurrentContext().activeShaders[i] = active[i];
}

// ---------------------------------------------------------------------------
// Lights

void GfxDeviceClient::DisableLights(int32_t startLight)
{
    // A start outside 0 to 7 changes no copy here, though the call is still passed on. A start of
    // 2 clears the colors of lights 2 to 7 but resets only positions 2 and 3, as the built-in
    // positions stop at the fourth light.
    if (startLight >= 0 && startLight <= 7)
        for (int32_t i = startLight; i < 8; ++i)
        {
            m_Lights[i] = GfxVertexLight();
            // The built-in values the client hands on with each draw say
            // what the device's own do: no light from here on.
            m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + i, 0.0f, 0.0f, 0.0f, 0.0f);
            if (i < 4)
                m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + i, 0.0f, 0.0f, 1.0f, 0.0f);
        }
    GfxDeviceClientForwarders::DisableLights(startLight);
}

void GfxDeviceClient::SetLight(int32_t light, const GfxVertexLight& data)
{
    // An index out of range is dropped altogether: nothing is stored and no command is sent.
    if (light < 0 || light > 7)
        return;
    m_Lights[light] = data;
    // The light's built-in vectors, as the device computes them under the
    // current view: the client's copy goes with each draw.
    SetupVertexLightParams(light, data);
    GfxDeviceClientForwarders::SetLight(light, data);
}

void GfxDeviceClient::SetAmbient(const float ambient[4])
{
    memcpy(m_Ambient, ambient, sizeof(m_Ambient));
    GfxDeviceClientForwarders::SetAmbient(ambient);
}

// ---------------------------------------------------------------------------
// Vertex buffers, skinning, batching

VBO* GfxDeviceClient::CreateVBO()
{
    ThreadedVBO* vbo = TEVLO_NEW(ThreadedVBO, kMemGfxThread)(*this);
    RegisterVBO(vbo);
    return vbo;
}

void GfxDeviceClient::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Taken off the device's list before it is freed, so that the list holds no dangling pointer.
    UnregisterVBO(vbo);
    TEVLO_DELETE(vbo, kMemGfxThread);
}

DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
    if (m_DynamicVBO != nullptr)
        return *m_DynamicVBO;
    return m_Real->GetDynamicVBO();
}

// Threaded, the render thread skins into the real buffers; the commands go
// to the main queue even while a recording is open, as a list played twice
// would release its records twice. A record that names its own destination
// is skinned here by the base queue.
void GfxDeviceClient::BeginSkinning(int32_t maxSkinCount)
{
    // The test is on m_Threaded and not on m_Serializing: without a render thread, skinning goes
    // straight to the device even while a recording is open.
    if (!m_Threaded)
    {
        m_Real->BeginSkinning(maxSkinCount);
        return;
    }
    StreamBuffer& s = BeginQueueCommand(kGfxCmdBeginSkinning);
    gfxstream::Write<int32_t>(s, maxSkinCount);
    // The base class is started as well, because SkinMesh hands it the records that the render
    // thread does not take.
    GfxDevice::BeginSkinning(maxSkinCount);
}

bool GfxDeviceClient::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    ThreadedVBO* proxy = static_cast<ThreadedVBO*>(vbo);
    if (!m_Threaded)
        return m_Real->SkinMesh(skin, proxy != nullptr ? proxy->GetDirectBuffer() : nullptr);
    if (skin.destinationVertices != nullptr || proxy == nullptr)
        return GfxDevice::SkinMesh(skin, vbo);
    StreamBuffer& s = BeginQueueCommand(kGfxCmdSkinMesh);
    // The record itself is copied, but what its pointers refer to is not, so that memory must stay
    // valid until the worker has skinned the mesh. The buffer is named by its cell, since the real
    // one behind it belongs to the render thread.
    gfxstream::Write<SkinMeshInfo>(s, skin);
    gfxstream::Write<ThreadedVBOCell*>(s, proxy->GetCell());
    s.PublishWrites();
    return true;
}

void GfxDeviceClient::EndSkinning()
{
    if (!m_Threaded)
    {
        m_Real->EndSkinning();
        return;
    }
    BeginQueueCommand(kGfxCmdEndSkinning);
    GfxDevice::EndSkinning();
}

void GfxDeviceClient::BeginStaticBatching(const ChannelBindings& channels, GfxPrimitiveType topology)
{
    if (!m_Threaded)
    {
        m_Real->BeginStaticBatching(channels, topology);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdBeginStaticBatching);
    gfxstream::Write<ChannelBindings>(s, channels);
    gfxstream::Write<GfxPrimitiveType>(s, topology);
}

void GfxDeviceClient::StaticBatchMesh(UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices, int32_t firstIndexByte, int32_t indexCount)
{
    if (!m_Threaded)
    {
        m_Real->StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
        return;
    }
    // The caller's indices are copied: the worker reads them later.
    StreamBuffer& s = BeginCommand(kGfxCmdStaticBatchMesh);
    gfxstream::Write<UInt32>(s, firstVertex);
    gfxstream::Write<UInt32>(s, vertexCount);
    gfxstream::Write<int32_t>(s, firstIndexByte);
    gfxstream::Write<int32_t>(s, indexCount);
    gfxstream::Write<UInt32>(s, indices.hasTopologies);
    // A missing array, a negative offset or an empty range all become a block of 0 bytes. The
    // block is still written, so the sequence of values stays the same for the reader.
    const bool ok = indices.indices != nullptr && firstIndexByte >= 0 && indexCount > 0;
    const size_t bytes = ok ? size_t(indexCount) * sizeof(UInt16) : 0;
    // The offset is in bytes, hence the byte pointer, while the count is in indices of two bytes:
    // 300 indices make 600 bytes. ReadBulk accepts the block only if the reader asks for exactly
    // this number.
    gfxstream::WriteBulk(s, ok ? static_cast<const UInt8*>(indices.indices) + firstIndexByte : nullptr, bytes,
        gfxstream::ChooseChunked(bytes, s, m_RecordDepth > 0));
}

void GfxDeviceClient::EndStaticBatching(VBO& vbo, const float matrix[16], int32_t transformType, int32_t sourceChannels)
{
    ThreadedVBO& proxy = static_cast<ThreadedVBO&>(vbo);
    if (!m_Threaded)
    {
        if (VBO* real = proxy.GetDirectBuffer())
            m_Real->EndStaticBatching(*real, matrix, transformType, sourceChannels);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdEndStaticBatching);
    gfxstream::Write<ThreadedVBOCell*>(s, proxy.GetCell());
    gfxstream::WriteBytes(s, matrix, 16 * sizeof(float), alignof(float));
    gfxstream::Write<int32_t>(s, transformType);
    gfxstream::Write<int32_t>(s, sourceChannels);
    s.PublishWrites();
}

void GfxDeviceClient::BeginDynamicBatching(const ChannelBindings& channels, UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices,
    GfxPrimitiveType topology)
{
    if (!m_Threaded)
    {
        m_Real->BeginDynamicBatching(channels, channelMask, maxVertices, maxIndices, topology);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdBeginDynamicBatching);
    gfxstream::Write<ChannelBindings>(s, channels);
    gfxstream::Write<UInt32>(s, channelMask);
    gfxstream::Write<UInt32>(s, maxVertices);
    gfxstream::Write<UInt32>(s, maxIndices);
    gfxstream::Write<GfxPrimitiveType>(s, topology);
}

void GfxDeviceClient::DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices, UInt32 firstVertex, UInt32 vertexCount,
    const IndexBufferData& indices, UInt32 firstIndexByte, UInt32 indexCount)
{
    if (!m_Threaded)
    {
        m_Real->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte, indexCount);
        return;
    }
    // Vertex and index bytes are copied into the stream: the worker reads
    // them after the caller has moved on.
    StreamBuffer& s = BeginCommand(kGfxCmdDynamicBatchMesh);
    gfxstream::WriteBytes(s, matrix, 16 * sizeof(float), alignof(float));
    // A copy of the description is sent with its pointer set to null, because the caller's address
    // means nothing to the worker by then. The bytes follow as a block of their own, and the size
    // stays in the record.
    VertexBufferData record = vertices;
    const size_t vertexBytes = vertices.buffer != nullptr && vertices.bufferSize > 0 ? size_t(vertices.bufferSize) : 0;
    record.buffer = nullptr;
    gfxstream::Write<VertexBufferData>(s, record);
    gfxstream::Write<UInt32>(s, firstVertex);
    gfxstream::Write<UInt32>(s, vertexCount);
    gfxstream::Write<UInt32>(s, firstIndexByte);
    gfxstream::Write<UInt32>(s, indexCount);
    gfxstream::Write<UInt32>(s, indices.hasTopologies);
    gfxstream::WriteBulk(s, vertices.buffer, vertexBytes, gfxstream::ChooseChunked(vertexBytes, s, m_RecordDepth > 0));
    // Two bytes for each index, and firstIndexByte is already a byte offset. Only the needed range
    // is copied, so in the block the first index lies at position 0.
    const size_t indexBytes = indices.indices != nullptr ? size_t(indexCount) * sizeof(UInt16) : 0;
    gfxstream::WriteBulk(s, indices.indices != nullptr ? static_cast<const UInt8*>(indices.indices) + firstIndexByte : nullptr, indexBytes,
        gfxstream::ChooseChunked(indexBytes, s, m_RecordDepth > 0));
    s.PublishWrites();
}

void GfxDeviceClient::EndDynamicBatching(int32_t transformType)
{
    if (!m_Threaded)
    {
        m_Real->EndDynamicBatching(transformType);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdEndDynamicBatching);
    gfxstream::Write<int32_t>(s, transformType);
    s.PublishWrites();
}

void GfxDeviceClient::DynamicBatchSprite(const float matrix[16], const SpriteVertex* vertices, UInt32 vertexCount, const UInt16* indices,
    UInt32 indexCount, ColorRGBA32 color)
{
    if (!m_Threaded)
    {
        m_Real->DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
        return;
    }
    // The caller's sprite is copied: the worker reads it after the caller
    // has moved on.
    StreamBuffer& s = BeginCommand(kGfxCmdDynamicBatchSprite);
    gfxstream::WriteBytes(s, matrix, 16 * sizeof(float), alignof(float));
    const size_t vertexBytes = vertices != nullptr ? size_t(vertexCount) * kGfxSpriteVertexSize : 0;
    const size_t indexBytes = indices != nullptr ? size_t(indexCount) * sizeof(UInt16) : 0;
    // A count is sent as 0 when its array is missing, so that the counts and the lengths of the
    // two blocks agree and the reader can compute one from the other.
    gfxstream::Write<UInt32>(s, vertexBytes != 0 ? vertexCount : 0);
    gfxstream::Write<UInt32>(s, indexBytes != 0 ? indexCount : 0);
    gfxstream::Write<ColorRGBA32>(s, color);
    gfxstream::WriteBulk(s, vertices, vertexBytes, gfxstream::ChooseChunked(vertexBytes, s, m_RecordDepth > 0));
    gfxstream::WriteBulk(s, indices, indexBytes, gfxstream::ChooseChunked(indexBytes, s, m_RecordDepth > 0));
    s.PublishWrites();
}

void GfxDeviceClient::AddBatchingStats(int32_t batchedTris, int32_t batchedVerts, int32_t batchedCalls)
{
    if (!m_Threaded)
    {
        m_Real->AddBatchingStats(batchedTris, batchedVerts, batchedCalls);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdAddBatchingStats);
    gfxstream::Write<int32_t>(s, batchedTris);
    gfxstream::Write<int32_t>(s, batchedVerts);
    gfxstream::Write<int32_t>(s, batchedCalls);
}

GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    // Asks the real device directly and not through the stream. A device that gives no object
    // yields null and not an empty wrapper.
    GPUSkinningInfo* real = m_Real != nullptr ? m_Real->CreateGPUSkinningInfo() : nullptr;
    return real != nullptr ? TEVLO_NEW(ClientGPUSkinningInfo, kMemGfxThread)(real) : nullptr;
}

void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    if (info == nullptr)
        return;
    if (m_Threaded)
    {
        StreamBuffer& s = BeginCommand(kGfxCmdDeleteGPUSkinningInfo);
        // The real object travels, not the wrapper. The wrapper can therefore be deleted at the
        // end of this method, while the command is still waiting in the queue.
        gfxstream::Write<GPUSkinningInfo*>(s, ToReal(info));
        s.PublishWrites();
    }
    else
        m_Real->DeleteGPUSkinningInfo(ToReal(info));
    TEVLO_DELETE(info, kMemGfxThread);
}

void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (info == nullptr)
        return;
    ThreadedVBO* dest = static_cast<ThreadedVBO*>(info->GetDestVBO());
    if (m_Threaded)
    {
        StreamBuffer& s = BeginCommand(kGfxCmdSkinOnGPU);
        gfxstream::Write<GPUSkinningInfo*>(s, ToReal(info));
        gfxstream::Write<ThreadedVBOCell*>(s, dest != nullptr ? dest->GetCell() : nullptr);
        gfxstream::Write<UInt8>(s, lastThisFrame ? 1 : 0);
        s.PublishWrites();
        return;
    }
    // The destination the caller set is a client proxy, which the real device could not use, so it
    // is replaced by the buffer behind it before the call.
    ToReal(info)->SetDestVBO(dest != nullptr ? dest->GetDirectBuffer() : nullptr);
    m_Real->SkinOnGPU(ToReal(info), lastThisFrame);
}

void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty)
{
    if (info == nullptr)
        return;
    if (!m_Threaded)
    {
        m_Real->UpdateSkinSourceData(ToReal(info), vertData, skinData, dirty);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdUpdateSkinSourceData);
    gfxstream::Write<GPUSkinningInfo*>(s, ToReal(info));
    gfxstream::Write<const void*>(s, vertData);
    gfxstream::Write<const BoneInfluence*>(s, skinData);
    gfxstream::Write<UInt8>(s, dirty ? 1 : 0);
    s.PublishWrites();
    // The worker reads the caller's memory: wait until it has.
    WaitOnCPUFence(InsertCPUFence());
}

void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, int32_t boneCount, const float poses[][16])
{
    if (info == nullptr)
        return;
    if (!m_Threaded)
    {
        m_Real->UpdateSkinBonePoses(ToReal(info), boneCount, poses);
        return;
    }
    // A negative count becomes 0. A pose is 16 floats or 64 bytes, so 50 bones give a block of
    // 3200 bytes, and the reader gets that length back from the count sent before it.
    const int32_t n = std::max(boneCount, 0);
    StreamBuffer& s = BeginCommand(kGfxCmdUpdateSkinBonePoses);
    gfxstream::Write<GPUSkinningInfo*>(s, ToReal(info));
    gfxstream::Write<int32_t>(s, n);
    gfxstream::WriteBulk(s, poses, size_t(n) * 16 * sizeof(float), gfxstream::ChooseChunked(size_t(n) * 64, s, m_RecordDepth > 0));
    s.PublishWrites();
}

// ---------------------------------------------------------------------------
// Render surfaces

namespace
{
// What the device makes of a requested sample count, known before the render
// thread has made the surface: at least one, and no more than the device
// allows where it states a limit.
int32_t ExpectedSurfaceSamples(int32_t requested)
{
    // A limit of 0 or less means that none is stated. With a limit of 4 a request for 8 gives 4;
    // with a limit of 0 it stays 8; a request for 0 gives 1.
    const int32_t limit = gGraphicsCaps.sampleLimit;
    return std::max(1, limit > 0 ? std::min(requested, limit) : requested);
}
} // namespace

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples, int32_t depth,
    TextureDimension dim, int32_t format, UInt32 createFlags)
{
    ClientRenderSurface* rs = TEVLO_NEW(ClientRenderSurface, kMemGfxThread)();
    rs->textureID = textureID;
    rs->width = width;
    rs->height = height;
    rs->samples = ExpectedSurfaceSamples(samples);
    rs->dim = dim;
    rs->format = format;
    rs->flags = createFlags;
    rs->colorSurface = false;
    if (!m_Serializing)
    {
        // Here the real surface exists at once, so its sample count replaces the expected one.
        // When serializing, the record keeps the expectation.
        rs->real = m_Real->CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags);
        if (rs->real != nullptr)
            rs->samples = rs->real->samples;
        return rs;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdCreateRenderColorSurface);
    gfxstream::Write<ClientRenderSurface*>(s, rs);
    // The count goes out as requested, not as expected, so that the device decides for itself. The
    // flags are carried as a signed value with the same bits.
    const int32_t values[] = {textureID, width, height, samples, depth, dim, format, int32_t(createFlags)};
    for (int32_t v : values)
        gfxstream::Write<int32_t>(s, v);
    return rs;
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples, TextureDimension dim,
    int32_t depthFormat, UInt32 createFlags)
{
    ClientRenderSurface* rs = TEVLO_NEW(ClientRenderSurface, kMemGfxThread)();
    rs->textureID = textureID;
    rs->width = width;
    rs->height = height;
    rs->samples = ExpectedSurfaceSamples(samples);
    rs->dim = dim;
    rs->depthFormat = depthFormat;
    rs->flags = createFlags;
    rs->colorSurface = false;
    if (!m_Serializing)
    {
        rs->real = m_Real->CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags);
        if (rs->real != nullptr)
            rs->samples = rs->real->samples;
        return rs;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdCreateRenderDepthSurface);
    gfxstream::Write<ClientRenderSurface*>(s, rs);
    const int32_t values[] = {textureID, width, height, samples, dim, depthFormat, int32_t(createFlags)};
    for (int32_t v : values)
        gfxstream::Write<int32_t>(s, v);
    return rs;
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    ClientRenderSurface* rs = static_cast<ClientRenderSurface*>(handle);
    // The back-buffer records live as long as the client, as the device's
    // own stand-ins for the display do.
    if (rs == m_BackColor || rs == m_BackDepth)
        return;
    // Cleared only after the back-buffer test, so a caller who passes one of those records keeps a
    // usable handle.
    handle = nullptr;
    if (rs == nullptr)
        return;
    // The device falls back to the back buffer when the active target loses
    // a surface (and says so); the client's copy of the targets follows it.
    // Only the bookkeeping changes here: the device must still find the
    // surface active when it destroys it.
    const bool active = m_ActiveDepth == rs || std::find(std::begin(m_ActiveColor), std::end(m_ActiveColor), rs) != std::end(m_ActiveColor);
    if (active)
    {
        std::fill(std::begin(m_ActiveColor), std::end(m_ActiveColor), nullptr);
        m_ActiveColor[0] = m_BackColor;
        m_ActiveDepth = m_BackDepth;
    }
    if (m_Serializing)
    {
        // The record is handed over with the command and not deleted: earlier commands may still
        // refer to it. Only the direct path below frees it here.
        StreamBuffer& s = BeginCommand(kGfxCmdDestroyRenderSurface);
        gfxstream::Write<ClientRenderSurface*>(s, rs);
        // Its warning reaches the log before the call returns, as it does
        // without a render thread: a rare path, worth the wait.
        if (active && m_RecordDepth == 0 && m_Worker != nullptr && m_Worker->HasThread() && !m_Worker->HasFailed())
            WaitOnCPUFence(InsertCPUFence());
        return;
    }
    m_Real->DestroyRenderSurface(rs->real);
    TEVLO_DELETE(rs, kMemGfxThread);
}

// A null handle, or a record without a real surface, stands for the display's own surface. This
// and RealDepth serve the direct path, where the real pointers are already filled in.
RenderSurfaceHandle GfxDeviceClient::RealColor(RenderSurfaceHandle h) const
{
    RenderSurfaceHandle real = ToReal(h);
    return real != nullptr ? real : m_Real->GetBackBufferColorSurface();
}
RenderSurfaceHandle GfxDeviceClient::RealDepth(RenderSurfaceHandle h) const
{
    RenderSurfaceHandle real = ToReal(h);
    return real != nullptr ? real : m_Real->GetBackBufferDepthSurface();
}

// Common to both ways of setting targets. It settles the tracking state of the surfaces being
// left, takes over the new targets and then sends the command or calls the device.
void GfxDeviceClient::SetTargets(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel, int32_t face,
    UInt32 flags, bool withFlags)
{
    count = std::clamp(count, 0, 4);
    if (m_SurfaceTracking)
    {
        // Runs before the active handles are overwritten, because it compares old with new slot by
        // slot. A surface that leaves its slot after being drawn to or cleared has contents worth
        // keeping; one that is marked as holding nothing stays so, and one that stays in its slot
        // keeps its state.
        for (int i = 0; i < 4; ++i)
        {
            ClientRenderSurface* old = static_cast<ClientRenderSurface*>(m_ActiveColor[i]);
            if (old != nullptr && (i >= count || colorHandles[i] != old) && old->unresolveState != kUnresolveNothing)
                old->unresolveState = kUnresolveContents;
        }
        ClientRenderSurface* oldDepth = static_cast<ClientRenderSurface*>(m_ActiveDepth);
        if (oldDepth != nullptr && oldDepth != depthHandle && oldDepth->unresolveState != kUnresolveNothing)
            oldDepth->unresolveState = kUnresolveContents;
    }
    // Slots past the count are emptied, so targets of an earlier, larger set do not linger.
    for (int i = 0; i < 4; ++i)
        m_ActiveColor[i] = i < count ? colorHandles[i] : nullptr;
    m_ActiveDepth = depthHandle;
    // The mismatch is only reported, and the targets are set all the same. The back buffer is
    // exempt from the comparison.
    if (m_ActiveColor[0] != nullptr && !m_ActiveColor[0]->backBuffer && depthHandle != nullptr &&
        (depthHandle->width != m_ActiveColor[0]->width || depthHandle->height != m_ActiveColor[0]->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");

    if (m_Serializing)
    {
        StreamBuffer& s = BeginCommand(withFlags ? kGfxCmdSetRenderTargetsWithFlags : kGfxCmdSetRenderTargets);
        // All four handles are written whatever the count, which keeps the command at a fixed
        // length. The flags at the end are present only under the other command id, so the reader
        // tells from the id whether to expect them.
        for (int i = 0; i < 4; ++i)
            gfxstream::Write<RenderSurfaceHandle>(s, m_ActiveColor[i]);
        gfxstream::Write<RenderSurfaceHandle>(s, depthHandle);
        gfxstream::Write<int32_t>(s, count);
        gfxstream::Write<int32_t>(s, mipLevel);
        gfxstream::Write<int32_t>(s, face);
        if (withFlags)
            gfxstream::Write<UInt32>(s, flags);
        s.PublishWrites();
        return;
    }
    RenderSurfaceHandle colors[4] = {};
    for (int i = 0; i < count; ++i)
        colors[i] = RealColor(colorHandles[i]);
    if (withFlags)
        m_Real->SetRenderTargetsWithFlags(count, colors, RealDepth(depthHandle), mipLevel, face, flags);
    else
        m_Real->SetRenderTargets(count, colors, RealDepth(depthHandle), mipLevel, face);
}

void GfxDeviceClient::SetRenderTargets(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel, int32_t face)
{
    SetTargets(count, colorHandles, depthHandle, mipLevel, face, 0, false);
}

void GfxDeviceClient::SetRenderTargetsWithFlags(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel,
    int32_t face, UInt32 flags)
{
    SetTargets(count, colorHandles, depthHandle, mipLevel, face, flags, true);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& rs)
{
    if (rs == nullptr)
        return;
    static_cast<ClientRenderSurface*>(rs)->unresolveState = kUnresolveNothing;
    if (m_Serializing)
    {
        StreamBuffer& s = BeginCommand(kGfxCmdDiscardContents);
        gfxstream::Write<RenderSurfaceHandle>(s, rs);
        return;
    }
    // A local copy is passed because the device takes the handle by reference; the caller's handle
    // stays as it is, whatever the device does to this one.
    RenderSurfaceHandle real = ToReal(rs);
    m_Real->DiscardContents(real);
}

void GfxDeviceClient::IgnoreNextUnresolveOnActiveTargets()
{
    for (RenderSurfaceHandle h : m_ActiveColor)
        if (h != nullptr)
            static_cast<ClientRenderSurface*>(h)->unresolveState = kUnresolveNothing;
    if (m_ActiveDepth != nullptr)
        static_cast<ClientRenderSurface*>(m_ActiveDepth)->unresolveState = kUnresolveNothing;
}

void GfxDeviceClient::IgnoreNextUnresolveOnSurface(RenderSurfaceHandle rs)
{
    if (rs != nullptr)
        static_cast<ClientRenderSurface*>(rs)->unresolveState = kUnresolveNothing;
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int32_t index) const
{
    return index >= 0 && index < 4 ? m_ActiveColor[index] : nullptr;
}

bool GfxDeviceClient::IsRenderTargetConfigValid(int32_t width, int32_t height, int32_t format) const
{
    return m_Real != nullptr && m_Real->IsRenderTargetConfigValid(width, height, format);
}

// Called ahead of draws, so that the active surfaces count as holding rendered contents from then
// on. This replaces the mark of a clear that came before.
void GfxDeviceClient::MarkSurfacesRendered()
{
    if (!m_SurfaceTracking)
        return;
    for (RenderSurfaceHandle h : m_ActiveColor)
        if (h != nullptr)
            static_cast<ClientRenderSurface*>(h)->unresolveState = kUnresolveRendered;
    if (m_ActiveDepth != nullptr)
        static_cast<ClientRenderSurface*>(m_ActiveDepth)->unresolveState = kUnresolveRendered;
}

void GfxDeviceClient::BeforeDrawCall(bool) { MarkSurfacesRendered(); }

// ---------------------------------------------------------------------------
// Texture storage

void GfxDeviceClient::WriteBulkData(StreamBuffer& stream, const void* data, size_t size)
{
    // Chunks are used only on the threaded ring and only above half its size. With the default 8
    // MiB ring a block of 4194304 bytes still goes in one piece and a larger one in chunks of
    // 4096. A recording keeps it whole, since no worker empties the stream meanwhile.
    gfxstream::WriteBulk(stream, data, size, gfxstream::ChooseChunked(size, stream, m_RecordDepth > 0));
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, const UInt8* srcData, int32_t srcSize, int32_t width,
    int32_t height, int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t skipMipLevels, int32_t usageMode, int32_t colorSpace)
{
    if (!m_Serializing)
    {
        m_Real->UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode,
            colorSpace);
        return;
    }
    // An upload cannot be part of a display list, so it makes an open recording fail; the other
    // uploads below do the same.
    MarkRecordFailed();
    // A null pointer or a size below 1 gives an empty block. This corrected size is also the one
    // written among the values, so the reader asks ReadBulk for the length that is really there.
    const size_t size = srcData != nullptr && srcSize > 0 ? size_t(srcSize) : 0;
    StreamBuffer& s = BeginCommand(kGfxCmdUploadTexture2D);
    const int32_t values[] = {texture, dimension, int32_t(size), width, height, format, mipCount, int32_t(uploadFlags), skipMipLevels, usageMode,
        colorSpace};
    for (int32_t v : values)
        gfxstream::Write<int32_t>(s, v);
    WriteBulkData(s, srcData, size);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t mipLevel, int32_t x, int32_t y,
    int32_t width, int32_t height, int32_t format, int32_t colorSpace)
{
    if (!m_Serializing)
    {
        m_Real->UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace);
        return;
    }
    MarkRecordFailed();
    const size_t size = srcData != nullptr && srcSize > 0 ? size_t(srcSize) : 0;
    StreamBuffer& s = BeginCommand(kGfxCmdUploadTextureSubData2D);
    const int32_t values[] = {texture, int32_t(size), mipLevel, x, y, width, height, format, colorSpace};
    for (int32_t v : values)
        gfxstream::Write<int32_t>(s, v);
    WriteBulkData(s, srcData, size);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t faceDataSize, int32_t size, int32_t format,
    int32_t mipCount, UInt32 uploadFlags, int32_t colorSpace)
{
    if (!m_Serializing)
    {
        m_Real->UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
        return;
    }
    MarkRecordFailed();
    const size_t bytes = srcData != nullptr && srcSize > 0 ? size_t(srcSize) : 0;
    StreamBuffer& s = BeginCommand(kGfxCmdUploadTextureCube);
    const int32_t values[] = {texture, int32_t(bytes), faceDataSize, size, format, mipCount, int32_t(uploadFlags), colorSpace};
    for (int32_t v : values)
        gfxstream::Write<int32_t>(s, v);
    WriteBulkData(s, srcData, bytes);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height, int32_t depth,
    int32_t format, int32_t mipCount, UInt32 uploadFlags)
{
    if (!m_Serializing)
    {
        m_Real->UploadTexture3D(texture, srcData, srcSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    MarkRecordFailed();
    const size_t bytes = srcData != nullptr && srcSize > 0 ? size_t(srcSize) : 0;
    StreamBuffer& s = BeginCommand(kGfxCmdUploadTexture3D);
    const int32_t values[] = {texture, int32_t(bytes), width, height, depth, format, mipCount, int32_t(uploadFlags)};
    for (int32_t v : values)
        gfxstream::Write<int32_t>(s, v);
    WriteBulkData(s, srcData, bytes);
}

GfxIntPair GfxDeviceClient::GetTexturePresentationSizes(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f)
{
    if (m_Serializing)
        MarkRecordFailed();
    return GfxDeviceClientForwarders::GetTexturePresentationSizes(a, b, c, d, e, f);
}

void GfxDeviceClient::UploadTextureRawData(int32_t a, int32_t b, int32_t c, int32_t d, const void* data, int32_t size, int32_t e)
{
    if (!m_Serializing)
    {
        m_Real->UploadTextureRawData(a, b, c, d, data, size, e);
        return;
    }
    MarkRecordFailed();
    const size_t bytes = data != nullptr && size > 0 ? size_t(size) : 0;
    StreamBuffer& s = BeginCommand(kGfxCmdUploadTextureRawData);
    const int32_t values[] = {a, b, c, d, int32_t(bytes), e};
    for (int32_t v : values)
        gfxstream::Write<int32_t>(s, v);
    WriteBulkData(s, data, bytes);
}

// ---------------------------------------------------------------------------
// Frames, fences, ownership

bool GfxDeviceClient::ShouldPresentAtEndOfFrame() const { return m_Threaded ? true : m_Real->ShouldPresentAtEndOfFrame(); }

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (!m_Serializing)
    {
        m_Real->BeginFrame();
        return;
    }
    // Holds the main thread until the worker has answered the last present, which limits how far
    // it can run ahead. There is no wait while recording or without a running worker.
    if (m_PresentPending && m_RecordDepth == 0 && m_Worker != nullptr && m_Worker->HasThread() && !m_Worker->HasFailed())
    {
        m_Worker->WaitForPresent();
        m_PresentPending = false;
    }
    BeginCommand(kGfxCmdBeginFrame);
}

void GfxDeviceClient::EndFrame()
{
    // A second end, or one without a begin, does nothing, so the pairs stay balanced on the other
    // side. HandleInvalidState relies on the flag as well.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    GfxDeviceClientForwarders::EndFrame();
}

void GfxDeviceClient::PresentToTarget(const GfxPresentTarget* target)
{
    // After a present, what was in the back buffer need not be brought back when it is drawn to
    // again.
    m_BackColor->unresolveState = kUnresolveNothing;
    m_BackDepth->unresolveState = kUnresolveNothing;
    if (!m_Serializing)
    {
        // The target goes to the device here as it does from the worker.
        if (target != nullptr)
            m_Real->PresentToTarget(target);
        else
            m_Real->PresentFrame();
        return;
    }
    // Must be read before the flag is set below, since the command reports whether an earlier
    // present was still unanswered.
    const bool wasPending = m_PresentPending;
    // Only a present on the main queue is answered by an event.
    if (m_RecordDepth == 0)
        m_PresentPending = true;
    ++m_PresentCount;
    StreamBuffer& s = BeginCommand(kGfxCmdPresentToTarget);
    // Bit 0 says that no other present was pending and that this one is not recorded, and bit 8
    // that a target follows. A first present with a target sends 0x101; another one before the
    // next BeginFrame, without a target, sends 0. The reader must test bit 8 before it reads the
    // target.
    const UInt32 noneWasPending = (wasPending || m_RecordDepth > 0) ? 0u : 1u;
    const UInt32 targetFollows = target != nullptr ? 1u : 0u;
    gfxstream::Write<UInt32>(s, noneWasPending | (targetFollows << 8));
    gfxstream::Write<UInt32>(s, m_PresentCount);
    if (target != nullptr)
        gfxstream::WriteBytes(s, target, sizeof(GfxPresentTarget), alignof(GfxPresentTarget));
    s.PublishWrites();
}

bool GfxDeviceClient::IsValidState() { return m_Real != nullptr ? m_Real->IsValidState() : true; }

// Brings a lost context back from the main thread. The open frame is ended while commands still go
// through the stream, the device is then borrowed for the repair and given back, and the frame is
// reopened only if that worked. Ending it after ownership has been taken would bypass the worker
// that began it.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    if (m_Renderer == kGfxRendererOpenGLES20 || m_Renderer == kGfxRendererOpenGLES20Desktop)
        MarkAllVBOsLost();
    // The lost context took every render texture's surfaces with it.
    ReloadGfxResources(kGfxReloadRenderTextures);
    const bool wasInside = m_InsideFrame;
    if (wasInside)
        EndFrame();
    AcquireThreadOwnership();
    const bool ok = m_Real->HandleInvalidState();
    ReleaseThreadOwnership();
    if (ok && wasInside)
        BeginFrame();
    return ok;
}

void GfxDeviceClient::ResetDynamicResources()
{
    if (m_Real != nullptr)
        m_Real->ResetDynamicResources();
}

// Only the ES 2.0 device prefers a format: its back buffer's, when render
// textures can take it, whatever target is active. The answer comes from the
// client's record of the back buffer, so that the main thread never reads
// what the render thread owns.
int32_t GfxDeviceClient::GetDefaultRenderTextureFormat() const
{
    if (m_Real == nullptr || m_Renderer != kGfxRendererOpenGLES20)
        return kRTFormatARGB32;
    return gGraphicsCaps.IsRenderTextureFormatSupported(m_BackBufferFormat) ? m_BackBufferFormat : kRTFormatARGB32;
}

int32_t GfxDeviceClient::GetDefaultHDRRenderTextureFormat() const
{
    if (m_Real != nullptr && m_Renderer == kGfxRendererOpenGLES20 && !gGraphicsCaps.IsRenderTextureFormatSupported(kRTFormatARGBHalf))
        return GetDefaultRenderTextureFormat();
    return kRTFormatARGBHalf;
}

UInt32 GfxDeviceClient::InsertCPUFence()
{
    // With no queue there is nothing to wait for, and 0 serves as the fence; WaitOnCPUFence
    // returns at once in that case.
    if (!m_Threaded)
        return 0;
    StreamBuffer& s = BeginCommand(kGfxCmdInsertCPUFence);
    s.PublishWrites();
    // The number is counted on this side and not written into the stream, so it relies on the
    // fence commands being executed in the order they were inserted.
    return ++m_FenceCounter;
}

UInt32 GfxDeviceClient::GetNextCPUFence() { return m_Threaded ? m_FenceCounter + 1 : 0; }

void GfxDeviceClient::WaitOnCPUFence(UInt32 fence)
{
    if (!m_Threaded)
        return;
    // The signed difference keeps the comparison right when the counter wraps. With the counter at
    // 1, fence 0xFFFFFFFF gives -2 and passes as an older one; with the counter at 0xFFFFFFFF,
    // fence 1 gives 2 and is refused as not yet inserted.
    if (int32_t(fence - m_FenceCounter) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    // In a recording the fence may lie in the list and not in the queue, so waiting for it could
    // block for ever.
    if (m_RecordDepth > 0 || m_Worker == nullptr || !m_Worker->HasThread())
        return;
    m_Worker->WaitForFence(fence);
}

// Lets the main thread use the real device itself. Calls nest: only the first asks the worker, and
// the matching last release gives the device back. While it is held, m_Serializing is off and
// calls go straight to the device.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_OwnershipCount++ > 0)
        return;
    // The count stays raised after a refusal, so the caller's release still balances. That release
    // finds m_Serializing on and sends nothing.
    if (!CanWaitForReply(kGfxCmdOwnershipToMain))
        return;
    StreamBuffer& s = BeginCommand(kGfxCmdOwnershipToMain);
    s.PublishWrites();
    if (&s == &m_Sink)
        return;
    // The order is essential: the worker must have let go before this thread takes the device, and
    // serializing stops only once the device is really held here.
    m_Worker->WaitForReply();
    m_Real->AcquireThreadOwnership();
    SetRenderThreadToCurrent();
    m_Serializing = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || m_OwnershipCount <= 0)
        return;
    if (--m_OwnershipCount > 0)
        return;
    // Still serializing means that the acquire did not go through or that a recording is open.
    if (m_Serializing)
        return;
    // The reverse of taking it: this thread lets go first and only then tells the worker, which
    // would otherwise take a device that is still held. The wait makes sure that the worker has it
    // again before the caller goes on.
    m_Real->ReleaseThreadOwnership();
    m_Serializing = true;
    StreamBuffer& s = BeginCommand(kGfxCmdOwnershipToWorker);
    s.PublishWrites();
    if (&s != &m_Sink)
        m_Worker->WaitForReply();
}

void GfxDeviceClient::ImmediateEnd()
{
    // An immediate draw renders into the active targets like any other, so they are marked before
    // it is sent.
    BeforeDrawCall(true);
    GfxDeviceClientForwarders::ImmediateEnd();
}

bool GfxDeviceClient::IsPositionRequiredForTexGen(int32_t unit) const
{
    // With a vertex shader active the texture generation mode asks for no vertex data. The range
    // test guards the shift below, just as in UpdateTexGenMasks.
    if (IsShaderActive(kShaderVertex) || unit < 0 || unit >= 32)
        return false;
    return (m_TexGenPositionMask >> unit) & 1;
}
bool GfxDeviceClient::IsNormalRequiredForTexGen(int32_t unit) const
{
    if (IsShaderActive(kShaderVertex) || unit < 0 || unit >= 32)
        return false;
    return (m_TexGenNormalMask >> unit) & 1;
}
bool GfxDeviceClient::IsPositionRequiredForTexGenAny() const { return !IsShaderActive(kShaderVertex) && m_TexGenPositionMask != 0; }
bool GfxDeviceClient::IsNormalRequiredForTexGenAny() const { return !IsShaderActive(kShaderVertex) && m_TexGenNormalMask != 0; }

// ---------------------------------------------------------------------------
// Statistics and native access

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetClientStats();
    GfxDeviceClientForwarders::ResetFrameStats();
}
void GfxDeviceClient::BeginFrameStats()
{
    m_BackColor->unresolveState = kUnresolveNothing;
    m_BackDepth->unresolveState = kUnresolveNothing;
    m_Stats.BeginFrameStats();
    // -1 means that nothing is being measured, because calls go straight to the device;
    // EndFrameStats then subtracts nothing.
    m_FrameStartWriteWait = m_Serializing ? GetCurrentStream().GetWriteWaitTime() : -1.0;
    GfxDeviceClientForwarders::BeginFrameStats();
}
void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndFrameStats();
    if (m_Serializing && m_FrameStartWriteWait >= 0.0)
    {
        // Time blocked on a full queue is the render thread's, not the
        // main thread's.
        const double waited = GetCurrentStream().GetWriteWaitTime() - m_FrameStartWriteWait;
        float& time = m_Stats.GetClientStats().clientFrameTime;
        // A frame time of 16 with 5 spent blocked is stored as 11. A negative difference counts as
        // 0, so the time is never raised.
        time = float(double(time) - (waited > 0.0 ? waited : 0.0));
    }
    m_FrameStartWriteWait = -1.0;
    GfxDeviceClientForwarders::EndFrameStats();
}
void GfxDeviceClient::SaveStats()
{
    // The destination comes first: saving copies the live numbers aside and RestoreStats copies
    // them back with the arguments swapped.
    GfxDeviceStats::CopyClientStats(m_SavedStats, m_Stats);
    GfxDeviceClientForwarders::SaveStats();
}
void GfxDeviceClient::RestoreStats()
{
    GfxDeviceStats::CopyClientStats(m_Stats, m_SavedStats);
    GfxDeviceClientForwarders::RestoreStats();
}
void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
    {
        GfxDeviceStats::CopyDrawStats(m_Stats, m_Real->GetFrameStats());
        return;
    }
    // What the render thread had drawn at the previous synchronisation;
    // this one is copied there when the worker reaches it. Only the draw
    // part: the client's own frame time and clock stay the main thread's.
    if (m_Worker != nullptr)
    {
        GfxDeviceStats renderThread;
        m_Worker->CopyFrameStats(renderThread);
        GfxDeviceStats::CopyDrawStats(m_Stats, renderThread);
    }
    GfxDeviceClientForwarders::SynchronizeStats();
}

// These touch the real device from the main thread, inside thread ownership.
void* GfxDeviceClient::CreateExternalTextureRecord(void* nativeTexture)
{
    // The pair can be used without a test: it nests, and without a queue both calls do nothing.
    // The release has to follow on each path, or the client would stay unserialized.
    AcquireThreadOwnership();
    void* r = m_Real != nullptr ? m_Real->CreateExternalTextureRecord(nativeTexture) : nullptr;
    ReleaseThreadOwnership();
    return r;
}
void GfxDeviceClient::RegisterNativeTexture(TextureID texture, void* record)
{
    AcquireThreadOwnership();
    if (m_Real != nullptr)
        m_Real->RegisterNativeTexture(texture, record);
    ReleaseThreadOwnership();
}
void* GfxDeviceClient::GetNativeGfxDevice()
{
    AcquireThreadOwnership();
    void* r = m_Real != nullptr ? m_Real->GetNativeGfxDevice() : nullptr;
    ReleaseThreadOwnership();
    return r;
}
void* GfxDeviceClient::GetNativeTexturePointer(TextureID id)
{
    AcquireThreadOwnership();
    void* r = m_Real != nullptr ? m_Real->GetNativeTexturePointer(id) : nullptr;
    ReleaseThreadOwnership();
    return r;
}
void* GfxDeviceClient::GetTextureRecord(TextureID id)
{
    AcquireThreadOwnership();
    void* r = m_Real != nullptr ? m_Real->GetTextureRecord(id) : nullptr;
    ReleaseThreadOwnership();
    return r;
}

// ---------------------------------------------------------------------------
// Compute

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size)
{
    if (!m_Serializing)
    {
        m_Real->SetComputeBufferData(bufferHandle, data, size);
        return;
    }
    MarkRecordFailed();
    const size_t bytes = data != nullptr ? size : 0;
    StreamBuffer& s = BeginCommand(kGfxCmdSetComputeBufferData);
    gfxstream::Write<ComputeBufferID>(s, bufferHandle);
    gfxstream::Write<uint64_t>(s, bytes);
    // Goes out in chunks whatever its size and without the form word that WriteBulk puts first, so
    // the reading side must use ReadChunkedInto and not ReadBulk. The byte count written before it
    // is the size to pass there.
    gfxstream::WriteChunked(s, data, bytes);
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const UInt8* code, size_t codeSize)
{
    // The cell is the handle the caller keeps. When serializing it is returned before the program
    // exists, so it can be named in later commands but its real program must not be read on this
    // thread.
    ComputeProgramCell* cell = TEVLO_NEW(ComputeProgramCell, kMemGfxThread)();
    if (!m_Serializing)
    {
        cell->real = m_Real->CreateComputeProgram(code, codeSize);
        return cell;
    }
    MarkRecordFailed();
    const size_t bytes = code != nullptr ? codeSize : 0;
    StreamBuffer& s = BeginCommand(kGfxCmdCreateComputeProgram);
    gfxstream::Write<ComputeProgramCell*>(s, cell);
    gfxstream::Write<uint64_t>(s, bytes);
    gfxstream::WriteChunked(s, code, bytes);
    return cell;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& cpHandle)
{
    ComputeProgramCell* cell = static_cast<ComputeProgramCell*>(cpHandle);
    cpHandle = nullptr;
    if (cell == nullptr)
        return;
    // The cell is left to the side that executes the command, as dispatches already in the stream
    // still name it.
    if (m_Serializing)
    {
        StreamBuffer& s = BeginCommand(kGfxCmdDestroyComputeProgram);
        gfxstream::Write<ComputeProgramCell*>(s, cell);
        return;
    }
    m_Real->DestroyComputeProgram(cell->real);
    TEVLO_DELETE(cell, kMemGfxThread);
}

namespace
{
// This is also the size of the local arrays below, so a count must pass ComputeCountOK before they
// are indexed: 16 is accepted, 17 is refused with a message.
constexpr unsigned kMaxComputeEntries = 16;
bool ComputeCountOK(unsigned count, const char* what)
{
    if (count <= kMaxComputeEntries)
        return true;
    ErrorString(FormatString("GfxDeviceClient: %s with %u entries; at most %u are supported", what, count, kMaxComputeEntries));
    return false;
}
} // namespace

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const UInt32* sizes, ConstantBufferHandle* outCBs)
{
    if (!ComputeCountOK(count, "CreateComputeConstantBuffers"))
        return;
    ConstantBufferCell* cells[kMaxComputeEntries] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        cells[i] = TEVLO_NEW(ConstantBufferCell, kMemGfxThread)();
        // The size is kept in the cell, so the command needs no more than the count and the cells.
        cells[i]->size = sizes[i];
        outCBs[i] = cells[i];
    }
    if (!m_Serializing)
    {
        ConstantBufferHandle real[kMaxComputeEntries] = {};
        m_Real->CreateComputeConstantBuffers(count, sizes, real);
        for (unsigned i = 0; i < count; ++i)
            cells[i]->real = real[i];
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdCreateComputeConstantBuffers);
    gfxstream::Write<UInt32>(s, count);
    for (unsigned i = 0; i < count; ++i)
        gfxstream::Write<ConstantBufferCell*>(s, cells[i]);
}

void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs)
{
    if (!ComputeCountOK(count, "DestroyComputeConstantBuffers"))
        return;
    // The cells are deleted only on the direct path; here the command carries them to the worker.
    // In both cases the caller's handles are set to null at the end, so they cannot be used twice.
    if (m_Serializing)
    {
        StreamBuffer& s = BeginCommand(kGfxCmdDestroyComputeConstantBuffers);
        gfxstream::Write<UInt32>(s, count);
        for (unsigned i = 0; i < count; ++i)
            gfxstream::Write<ConstantBufferCell*>(s, static_cast<ConstantBufferCell*>(cbs[i]));
    }
    else
    {
        ConstantBufferHandle real[kMaxComputeEntries] = {};
        // A null handle is allowed and leaves a null entry, so the positions still match the count
        // given to the device.
        for (unsigned i = 0; i < count; ++i)
            if (ConstantBufferCell* cell = static_cast<ConstantBufferCell*>(cbs[i]))
            {
                real[i] = cell->real;
                TEVLO_DELETE(cell, kMemGfxThread);
            }
        m_Real->DestroyComputeConstantBuffers(count, real);
    }
    for (unsigned i = 0; i < count; ++i)
        cbs[i] = nullptr;
}

void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, UInt32 cbDirty, size_t dataSize, const UInt8* data,
    const UInt32* cbSizes, const UInt32* cbOffsets, const int32_t* bindPoints)
{
    if (count == 0 || !ComputeCountOK(count, "UpdateComputeConstantBuffers"))
        return;
    if (!m_Serializing)
    {
        ConstantBufferHandle real[kMaxComputeEntries] = {};
        for (unsigned i = 0; i < count; ++i)
            real[i] = cbs[i] != nullptr ? static_cast<ConstantBufferCell*>(cbs[i])->real : nullptr;
        m_Real->UpdateComputeConstantBuffers(count, real, cbDirty, dataSize, data, cbSizes, cbOffsets, bindPoints);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdUpdateComputeConstantBuffers);
    gfxstream::Write<UInt32>(s, count);
    gfxstream::Write<UInt32>(s, cbDirty);
    // Four values for each buffer, with the data of all of them behind the loop as one block. The
    // offsets refer to that block, so it is sent whole even if only some buffers are dirty.
    for (unsigned i = 0; i < count; ++i)
    {
        gfxstream::Write<ConstantBufferCell*>(s, static_cast<ConstantBufferCell*>(cbs[i]));
        gfxstream::Write<UInt32>(s, cbSizes[i]);
        gfxstream::Write<UInt32>(s, cbOffsets[i]);
        gfxstream::Write<int32_t>(s, bindPoints[i]);
    }
    const size_t bytes = data != nullptr ? dataSize : 0;
    gfxstream::Write<uint64_t>(s, bytes);
    gfxstream::WriteChunked(s, data, bytes);
}

void GfxDeviceClient::UpdateComputeResources(unsigned texCount, const TextureID* textures, const int32_t* texBindPoints, unsigned samplerCount,
    const UInt32* samplers, unsigned inBufferCount, const ComputeBufferID* inBuffers, const int32_t* inBufferBindPoints, unsigned outBufferCount,
    const ComputeBufferID* outBuffers, const TextureID* outTextures, const UInt32* outBufferBindPoints)
{
    // All four counts are checked before anything is written: refusing one halfway would leave a
    // broken command in the stream.
    if (!ComputeCountOK(texCount, "UpdateComputeResources") || !ComputeCountOK(samplerCount, "UpdateComputeResources") ||
        !ComputeCountOK(inBufferCount, "UpdateComputeResources") || !ComputeCountOK(outBufferCount, "UpdateComputeResources"))
        return;
    if (!m_Serializing)
    {
        m_Real->UpdateComputeResources(texCount, textures, texBindPoints, samplerCount, samplers, inBufferCount, inBuffers, inBufferBindPoints,
            outBufferCount, outBuffers, outTextures, outBufferBindPoints);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdUpdateComputeResources);
    gfxstream::Write<UInt32>(s, texCount);
    for (unsigned i = 0; i < texCount; ++i)
    {
        gfxstream::Write<TextureID>(s, textures[i]);
        gfxstream::Write<int32_t>(s, texBindPoints[i]);
    }
    gfxstream::Write<UInt32>(s, samplerCount);
    for (unsigned i = 0; i < samplerCount; ++i)
        gfxstream::Write<UInt32>(s, samplers[i]);
    gfxstream::Write<UInt32>(s, inBufferCount);
    for (unsigned i = 0; i < inBufferCount; ++i)
    {
        gfxstream::Write<ComputeBufferID>(s, inBuffers[i]);
        gfxstream::Write<int32_t>(s, inBufferBindPoints[i]);
    }
    gfxstream::Write<UInt32>(s, outBufferCount);
    // An output slot carries both a buffer and a texture id next to its bind point, so the reader
    // takes three values at a time.
    for (unsigned i = 0; i < outBufferCount; ++i)
    {
        gfxstream::Write<ComputeBufferID>(s, outBuffers[i]);
        gfxstream::Write<TextureID>(s, outTextures[i]);
        gfxstream::Write<UInt32>(s, outBufferBindPoints[i]);
    }
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID handle)
{
    // 0 stands for no buffer and sends no command.
    if (handle == 0)
        return;
    GfxDeviceClientForwarders::DestroyComputeBuffer(handle);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle cpHandle, UInt32 threadsX, UInt32 threadsY, UInt32 threadsZ)
{
    ComputeProgramCell* cell = static_cast<ComputeProgramCell*>(cpHandle);
    if (cell == nullptr)
        return;
    if (!m_Serializing)
    {
        m_Real->DispatchComputeProgram(cell->real, threadsX, threadsY, threadsZ);
        return;
    }
    StreamBuffer& s = BeginCommand(kGfxCmdDispatchComputeProgram);
    gfxstream::Write<ComputeProgramCell*>(s, cell);
    gfxstream::Write<UInt32>(s, threadsX);
    gfxstream::Write<UInt32>(s, threadsY);
    gfxstream::Write<UInt32>(s, threadsZ);
}

// ---------------------------------------------------------------------------
// Recording

bool GfxDeviceClient::BeginRecording()
{
    // Only one level can be open, so m_Contexts is used at index 0 for the state outside and at
    // index 1 for the recording.
    if (m_RecordDepth >= 1)
    {
        ErrorString("GfxDeviceClient: recordings do not nest");
        return false;
    }
    const DisplayListContext& outer = m_Contexts[m_RecordDepth];
    ++m_RecordDepth;
    DisplayListContext& context = m_Contexts[m_RecordDepth];
    context.Reset();
    // Reset has just cleared the flags, so the outer ones are copied in after it: shaders set
    // before the recording are still active at its start.
    for (int i = 0; i < kShaderTypeCount; ++i)
        context.activeShaders[i] = outer.activeShaders[i];
    // Switched on even for a client without a queue or while the main thread owns the device,
    // since a call that went straight to the device would be missing from the list.
    m_Serializing = true;
    return true;
}

// Closes the recording, turns its stream into a list and plays that list once. A failed recording
// is played as well, but the list is then released and false is returned. On success the caller
// receives the list to release later, or it is released here if no place for it was given.
bool GfxDeviceClient::EndRecording(GfxDisplayList** outList)
{
    // Cleared first, so that the caller sees null on each failing path.
    if (outList != nullptr)
        *outList = nullptr;
    if (m_RecordDepth == 0)
        return false;
    DisplayListContext& context = m_Contexts[m_RecordDepth];
    // The end mark must be in the stream before its size is taken for the list, or a play would
    // run past the last command.
    gfxstream::WriteCommand(context.stream, kGfxCmdEndOfList);
    const bool failed = context.recordFailed;
    // Takes the bytes, the patches and the other findings of the recording, and must come before
    // the Reset below, which clears them.
    ThreadedDisplayList* list =
        TEVLO_NEW(ThreadedDisplayList, kMemGfxThread)(*this, context.stream.GetBuffer(), context.stream.GetCurrentSize(), context);
    context.Reset();
    --m_RecordDepth;
    // Restored before the list is played, so that the play goes to the outer destination. At depth
    // 0 a client without a queue gets false, a threaded one true, and a threaded one whose main
    // thread holds the device false.
    m_Serializing = m_RecordDepth > 0 || (m_Threaded && m_OwnershipCount == 0);
    // What was recorded takes effect now.
    list->Play();
    if (failed)
    {
        list->Release(kMemGfxThread);
        return false;
    }
    if (outList != nullptr)
        *outList = list;
    else
        list->Release(kMemGfxThread);
    return true;
}
