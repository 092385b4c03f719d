/*
 * Generates procedural textures on a low-priority thread and hands the results to Update for
 * upload. A material without a kit handle goes to the pending list, is linked in a batch and then
 * queued; one with a handle gets a request that passes from parked or queued to current to
 * finished. Each list has its own lock, and a request enters its next place before or while it
 * leaves the last one, so the idle checks, which look in that same order, can't miss it. Kit
 * callbacks find their request through m_CurrentRequest.
 */
#include "Runtime/Substance/SubstanceSystem.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ProcessorCount.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"

namespace
{
SubstanceSystem* g_System = nullptr;
// The system whose kit context the callbacks serve.
std::atomic<SubstanceSystem*> g_CallbackSystem{nullptr};

constexpr uint32_t kMiB = 1024u * 1024u;

bool HasHandle(ProceduralMaterial* material) { return material->GetSubstanceHandle() != nullptr; }
} // namespace

SubstanceSystem* GetSubstanceSystem() { return g_System; }
// Stores the pointer only; the system it replaces isn't destroyed.
void SetSubstanceSystem(SubstanceSystem* system) { g_System = system; }

// Publishes the system for the callbacks and sets up the kit context first, and starts the thread
// last, so the thread never sees a half-built object. Without a thread, WaitForCompletion does the
// generation itself.
SubstanceSystem::SubstanceSystem(bool startThread)
{
    g_CallbackSystem.store(this);
    ProceduralKit::Kit& kit = ProceduralKit::GetKit();
    m_Context = kit.CreateContext(this);
    ProceduralKit::Callbacks callbacks;
    callbacks.allocate = &OnMalloc;
    callbacks.free = &OnFree;
    callbacks.inputImage = &OnInputImage;
    callbacks.passThrough = &OnPassThrough;
    callbacks.memoryOverflow = &OnMemoryOverflow;
    callbacks.outputCompleted = &OnOutputCompleted;
    if (m_Context != nullptr)
        kit.SetCallbacks(m_Context, callbacks);
    // With usage 1, FillProcessorEntries leaves only the first processor entry allowed.
    m_ProcessorUsage = 1;
    if (startThread)
    {
        m_Thread.SetName("TevloSubstanceThread");
        m_Thread.Run(&ThreadMain, this);
        m_Thread.SetPriority(kLowPriority);
        m_ThreadStarted = true;
    }
}

SubstanceSystem::~SubstanceSystem()
{
    if (m_ThreadStarted)
    {
        // Quit must be set before the wake: the thread sleeps on the signal and tests for quit
        // right after it. The context is released only once the thread has ended, as a running
        // computation still uses it.
        m_Thread.SignalQuit();
        m_Wake.Signal();
        m_Thread.WaitForExit(false);
    }
    if (m_Context != nullptr)
    {
        ProceduralKit::GetKit().ReleaseContext(m_Context);
        m_Context = nullptr;
    }
    for (SubstanceRequest* r : m_Parked)
        FreeRequest(r);
    for (SubstanceRequest* r : m_Queue)
        FreeRequest(r);
    for (SubstanceRequest* r : m_Finished)
        FreeRequest(r);
    m_Parked.clear();
    m_Queue.clear();
    m_Finished.clear();
    SubstanceSystem* self = this;
    // Clears the pointer only if it still names this system, so a system constructed later keeps
    // receiving its callbacks.
    g_CallbackSystem.compare_exchange_strong(self, nullptr);
}

// Frees the request together with the pixel buffers its outputs still hold. The material isn't
// touched, so this also works for a request whose material has gone. Callers must take the request
// out of its list themselves.
void SubstanceSystem::FreeRequest(SubstanceRequest* request)
{
    if (request == nullptr)
        return;
    for (auto& entry : request->outputs)
        if (entry.second.pixels != nullptr)
            TEVLO_FREE(kMemSubstance, entry.second.pixels);
    delete request;
}

// Sleeps until signalled, then runs one pass. Quit is tested before the first wait, after each
// wake and after each pass, so shutdown waits for one pass at most.
void* SubstanceSystem::ThreadMain(void* self)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(self);
    if (system.m_Thread.IsQuitSignaled())
        return nullptr;
    for (;;)
    {
        system.m_Wake.WaitForSignal();
        if (system.m_Thread.IsQuitSignaled())
            break;
        system.RunPass();
        // The pending mark is cleared after the pass, so updates during the pass don't pile up
        // signals. The weak exchange may fail without cause and then reloads the expected value,
        // hence the loop.
        int expected = system.m_WakePending.load();
        while (!system.m_WakePending.compare_exchange_weak(expected, 0))
        {
        }
        if (system.m_Thread.IsQuitSignaled())
            break;
    }
    return nullptr;
}

// Handles at most kPassLimit requests per wake. What is left over keeps IsIdle false, so the next
// Update wakes the thread again.
void SubstanceSystem::RunPass()
{
    for (int i = 0; i < kPassLimit; ++i)
        ProcessNextRequest();
}

// Links what is pending, then takes one request from the queue through its computation. Inputs are
// applied here rather than when they are set, so a value that arrives during a computation waits
// for the next request instead of changing the running one.
void SubstanceSystem::ProcessNextRequest()
{
    LinkAndQueuePending();
    SubstanceRequest* request = nullptr;
    {
        Mutex::AutoLock queueLock(m_QueueLock);
        if (m_Queue.empty())
            return;
        // Both locks are held while the request changes from queued to current. Otherwise an idle
        // check or a removal could look in between and find it in neither place.
        Mutex::AutoLock currentLock(m_CurrentLock);
        request = m_Queue.front();
        m_CurrentRequest = request;
        m_Queue.pop_front();
    }
    ProceduralMaterial* material = request->material;
    for (const auto& input : request->inputs)
        material->SetInputValue(input.first, input.second);
    // A relink that an input asked for runs here, never on the thread that
    // set the input, and inside the linking lock like a batch.
    if (material->TakeRelinkRequest() && (material->GetSubstanceFlags() & kSubstanceCannotGenerate) == 0)
    {
        Mutex::AutoLock linking(m_LinkingLock);
        std::vector<ProceduralMaterial*> alone{material};
        PackSubstances(alone);
    }
    // OnOutputCompleted looks textures up in this map, so entries of the previous request must not
    // remain.
    m_OutputMap.clear();
    const int result = material->StartComputation(request->outputs);
    // The last material of a batch returns to its resting budget and gives up its texture inputs
    // once it has been computed.
    if ((material->GetSubstanceFlags() & kSubstanceLastOfBatch) != 0)
    {
        UpdateMemoryBudget(material, false, false);
        material->FreeTextureInputs();
        material->ClearSubstanceFlags(kSubstanceLastOfBatch);
    }
    if (result == 1)
    {
        {
            // The request joins the finished list before it stops being current. In the reverse
            // order IsIdle could report true while results still wait for upload.
            Mutex::AutoLock finishedLock(m_FinishedLock);
            m_Finished.push_back(request);
        }
        Mutex::AutoLock currentLock(m_CurrentLock);
        m_CurrentRequest = nullptr;
    }
    else
    {
        // Any result but 1 discards the request with its outputs. Freeing under the lock keeps
        // other threads from reading it through m_CurrentRequest.
        Mutex::AutoLock currentLock(m_CurrentLock);
        FreeRequest(request);
        m_CurrentRequest = nullptr;
    }
}

// Links all pending materials as one batch and queues those that may generate. The linking lock is
// held throughout, because the batch is a copy of raw pointers: RemoveMaterial takes the same lock
// and so can't let a material go while it is being linked.
void SubstanceSystem::LinkAndQueuePending()
{
    {
        // A first look under the short lock avoids waiting for the linking lock when there is
        // nothing to link.
        Mutex::AutoLock pendingLock(m_PendingLock);
        if (m_Pending.empty())
            return;
    }
    Mutex::AutoLock linking(m_LinkingLock);
    std::vector<ProceduralMaterial*> batch;
    {
        Mutex::AutoLock pendingLock(m_PendingLock);
        batch = m_Pending;
    }
    // The link below serves these requests, so they are dropped first. Taken afterwards, a request
    // made during the link would be lost.
    for (ProceduralMaterial* material : batch)
        material->TakeRelinkRequest();
    PackSubstances(batch);
    for (ProceduralMaterial* material : batch)
    {
        if ((material->GetSubstanceFlags() & kSubstanceCannotGenerate) == 0)
        {
            // In play mode a material set to do nothing is linked but not generated, unless
            // QueueSubstance recorded an explicit request for it. Outside play mode the behaviour
            // is ignored.
            const int32_t behavior = material->GetLoadingBehavior();
            if ((material->GetSubstanceFlags() & kSubstanceGenerationRequested) != 0 || !IsPlayMode() ||
                (behavior != kSubstanceDoNothing && behavior != kSubstanceDoNothingAndCache))
                QueueSubstance(material);
        }
        // Only now does the material leave the pending list, after it was queued, so
        // IsBatchGenerated sees it in at least one of the two.
        Mutex::AutoLock pendingLock(m_PendingLock);
        auto found = std::find(m_Pending.begin(), m_Pending.end(), material);
        if (found != m_Pending.end())
            m_Pending.erase(found);
    }
    if (!batch.empty())
        batch.back()->AddSubstanceFlags(kSubstanceLastOfBatch);
}

void SubstanceSystem::SignalWake()
{
    m_WakeSignals.fetch_add(1);
    m_Wake.Signal();
}

// Wakes the generation thread, discards parked requests, advances animated materials and uploads
// finished outputs. Inputs that were set but not followed by QueueSubstance before this call are
// lost with their parked request. With flushQueued the animation is skipped and the requests still
// queued are dropped.
void SubstanceSystem::Update(bool flushQueued)
{
    int expected = 0;
    // Only the caller that turns the mark from 0 to 1 signals, so there is at most one wake
    // outstanding until ThreadMain clears it.
    if (!IsIdle() && m_WakePending.compare_exchange_strong(expected, 1))
        SignalWake();
    {
        Mutex::AutoLock parkedLock(m_ParkedLock);
        while (!m_Parked.empty())
        {
            FreeRequest(m_Parked.back());
            m_Parked.pop_back();
        }
    }
    // While something waits for completion the animations stand still, so they can't keep adding
    // work to what is waited for.
    if (!m_Waiting.load() && !flushQueued)
    {
        const float time = GetTimeManagerPtr() != nullptr ? float(GetTimeManager().GetCurTime()) : 0.0f;
        Mutex::AutoLock animatedLock(m_AnimatedLock);
        for (size_t i = 0; i < m_Animated.size(); ++i)
            m_Animated[i]->UpdateAnimation(time);
    }
    // Uploads at most kPassLimit + 1 requests per call, which spreads a long list over several
    // updates. The lock covers only the removal from the list, so the generation thread can add
    // results during an upload.
    for (int integrated = 0; integrated <= kPassLimit; ++integrated)
    {
        SubstanceRequest* request = nullptr;
        {
            Mutex::AutoLock finishedLock(m_FinishedLock);
            if (m_Finished.empty())
                break;
            request = m_Finished.front();
            m_Finished.pop_front();
        }
        for (auto& entry : request->outputs)
            if (entry.first != nullptr)
                entry.first->UploadGeneratedData(entry.second);
        FreeRequest(request);
    }
    if (flushQueued)
    {
        Mutex::AutoLock queueLock(m_QueueLock);
        for (SubstanceRequest* r : m_Queue)
            FreeRequest(r);
        m_Queue.clear();
    }
}

// Blocks until the current load batch is generated. On the main thread it runs Update itself,
// since finished requests leave their list only there and the wait would otherwise never end. A
// null record is allowed and means that no progress is kept.
void SubstanceSystem::WaitForCompletion(ProgressRecord* record)
{
    m_Waiting.store(true);
    size_t n = GetPendingCount();
    if (record != nullptr)
        record->total += float(n);
    while (!IsBatchGenerated())
    {
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        if (record != nullptr)
        {
            // Progress counts how far the pending list shrinks between two looks. From 8 to 5
            // materials adds 3, so with a total of 8 and a scale of 1 it shows 0.375. If the list
            // grows nothing is added, and the larger count becomes the new base.
            const size_t m = GetPendingCount();
            record->done = std::min(record->done + float(n > m ? n - m : 0), record->total);
            if (record->progress != nullptr)
                *record->progress = record->total == 0.0f ? 1.0f : record->done * record->scale / record->total;
            n = m;
        }
        // Without a generation thread nobody else would make progress.
        if (!m_ThreadStarted)
            RunPass();
        else
            Thread::Sleep(0.001);
    }
    // With nothing pending at the start the loop may never run, so the progress is completed here.
    if (record != nullptr && record->progress != nullptr && record->total == 0.0f)
        *record->progress = 1.0f;
    m_Waiting.store(false);
}

// The lists are checked one at a time in the order a request passes through them. A request that
// moves on during the check is met again further along; another order could miss it.
bool SubstanceSystem::IsIdle()
{
    {
        Mutex::AutoLock lock(m_PendingLock);
        if (!m_Pending.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_ParkedLock);
        if (!m_Parked.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_QueueLock);
        if (!m_Queue.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_CurrentLock);
        if (m_CurrentRequest != nullptr)
            return false;
    }
    Mutex::AutoLock lock(m_FinishedLock);
    return m_Finished.empty();
}

bool SubstanceSystem::IsBatchGenerated()
{
    // The batch number is read once, so each list is compared with the same value even if a new
    // batch begins meanwhile. The order of the checks matters as in IsIdle.
    const uint32_t batch = m_LoadBatchCounter.load();
    auto inBatch = [batch](const SubstanceRequest* r) { return r != nullptr && r->material->GetBatchTag() == batch; };
    {
        Mutex::AutoLock lock(m_PendingLock);
        for (ProceduralMaterial* m : m_Pending)
            if (m->GetBatchTag() == batch)
                return false;
    }
    {
        Mutex::AutoLock lock(m_ParkedLock);
        if (std::any_of(m_Parked.begin(), m_Parked.end(), inBatch))
            return false;
    }
    {
        Mutex::AutoLock lock(m_QueueLock);
        if (std::any_of(m_Queue.begin(), m_Queue.end(), inBatch))
            return false;
    }
    {
        Mutex::AutoLock lock(m_CurrentLock);
        if (inBatch(m_CurrentRequest))
            return false;
    }
    Mutex::AutoLock lock(m_FinishedLock);
    return std::none_of(m_Finished.begin(), m_Finished.end(), inBatch);
}

// Asks for a generation. A linked material gets at most one queued request: one that is already
// there is enough, and a parked one is moved over with the inputs it has gathered. An unlinked
// material goes to linking first.
void SubstanceSystem::QueueSubstance(ProceduralMaterial* material)
{
    if (material == nullptr || (material->GetSubstanceFlags() & kSubstanceCannotGenerate) != 0)
        return;
    if (HasHandle(material))
    {
        // The parked lock is taken before the queue lock, and both are held for the move, so the
        // request is always in one of the lists.
        Mutex::AutoLock parkedLock(m_ParkedLock);
        Mutex::AutoLock queueLock(m_QueueLock);
        for (SubstanceRequest* r : m_Queue)
            if (r->material == material)
                return;
        for (auto it = m_Parked.begin(); it != m_Parked.end(); ++it)
            if ((*it)->material == material)
            {
                m_Queue.push_back(*it);
                m_Parked.erase(it);
                return;
            }
        SubstanceRequest* request = new SubstanceRequest;
        request->material = material;
        m_Queue.push_back(request);
        return;
    }
    const int32_t behavior = material->GetLoadingBehavior();
    // LinkAndQueuePending would leave such a material without generation after the link; the flag
    // records that this one was asked for.
    if (IsPlayMode() && (behavior == kSubstanceDoNothing || behavior == kSubstanceDoNothingAndCache))
        material->AddSubstanceFlags(kSubstanceGenerationRequested);
    QueueForLinking(material);
}

void SubstanceSystem::QueueForLinking(ProceduralMaterial* material)
{
    if (material == nullptr || (material->GetSubstanceFlags() & kSubstanceCannotGenerate) != 0 || HasHandle(material))
        return;
    // The parked request leaves the list under its lock; its inputs are
    // applied after, so the input lock is never taken inside a system lock.
    SubstanceRequest* parked = nullptr;
    {
        Mutex::AutoLock parkedLock(m_ParkedLock);
        for (auto it = m_Parked.begin(); it != m_Parked.end(); ++it)
            if ((*it)->material == material)
            {
                parked = *it;
                m_Parked.erase(it);
                break;
            }
    }
    // The pending list holds materials and not requests, so the collected inputs are written to
    // the material now or they would be lost.
    if (parked != nullptr)
    {
        for (const auto& input : parked->inputs)
            material->SetInputValue(input.first, input.second);
        FreeRequest(parked);
    }
    Mutex::AutoLock pendingLock(m_PendingLock);
    if (std::find(m_Pending.begin(), m_Pending.end(), material) == m_Pending.end())
        m_Pending.push_back(material);
}

// Sets a value at the first place that will still use it: an unlinked or pending material takes it
// directly, otherwise it joins the queued or the parked request, or starts a new parked one.
// Setting the same name twice keeps the last value. A parked request generates nothing until
// QueueSubstance moves it.
void SubstanceSystem::QueueInput(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value)
{
    if (material == nullptr || (material->GetSubstanceFlags() & kSubstanceCannotGenerate) != 0)
        return;
    if (!HasHandle(material))
    {
        material->SetInputValue(name, value);
        return;
    }
    {
        Mutex::AutoLock queueLock(m_QueueLock);
        for (SubstanceRequest* r : m_Queue)
            if (r->material == material)
            {
                r->inputs[name] = value;
                return;
            }
    }
    {
        Mutex::AutoLock parkedLock(m_ParkedLock);
        for (SubstanceRequest* r : m_Parked)
            if (r->material == material)
            {
                r->inputs[name] = value;
                return;
            }
    }
    bool pending = false;
    {
        Mutex::AutoLock pendingLock(m_PendingLock);
        pending = std::find(m_Pending.begin(), m_Pending.end(), material) != m_Pending.end();
    }
    if (pending)
    {
        material->SetInputValue(name, value);
        return;
    }
    SubstanceRequest* request = new SubstanceRequest;
    request->material = material;
    request->inputs[name] = value;
    Mutex::AutoLock parkedLock(m_ParkedLock);
    m_Parked.push_back(request);
}

void SubstanceSystem::RegisterAnimated(ProceduralMaterial* material)
{
    if (material == nullptr || (material->GetSubstanceFlags() & kSubstanceAnimated) == 0)
        return;
    Mutex::AutoLock animatedLock(m_AnimatedLock);
    if (std::find(m_Animated.begin(), m_Animated.end(), material) == m_Animated.end())
        m_Animated.push_back(material);
}

bool SubstanceSystem::IsAnimated(ProceduralMaterial* material)
{
    Mutex::AutoLock animatedLock(m_AnimatedLock);
    return std::find(m_Animated.begin(), m_Animated.end(), material) != m_Animated.end();
}

// Takes the material out of each list so that it can be destroyed. The steps follow the path of a
// request: pending, queue, current, finished. What slips onward during one step is caught by a
// later one. The flag set at the end makes a second call return at once.
void SubstanceSystem::RemoveMaterial(ProceduralMaterial* material)
{
    if (material == nullptr || (material->GetSubstanceFlags() & kSubstanceRemoved) != 0)
        return;
    {
        Mutex::AutoLock animatedLock(m_AnimatedLock);
        m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), material), m_Animated.end());
        // Waits for a running batch, which works on its own copy of the pending list. The linking
        // lock comes before the pending lock, as in LinkAndQueuePending; the opposite order could
        // deadlock.
        Mutex::AutoLock linking(m_LinkingLock);
        Mutex::AutoLock pendingLock(m_PendingLock);
        m_Pending.erase(std::remove(m_Pending.begin(), m_Pending.end(), material), m_Pending.end());
    }
    {
        Mutex::AutoLock queueLock(m_QueueLock);
        for (auto it = m_Queue.begin(); it != m_Queue.end();)
            if ((*it)->material == material)
            {
                FreeRequest(*it);
                it = m_Queue.erase(it);
            }
            else
                ++it;
    }
    {
        m_CurrentLock.Lock();
        for (;;)
        {
            SubstanceRequest* current = m_CurrentRequest;
            // A different material counts as well if it uses the same linked data, because its
            // computation runs on the engine handle that both share.
            const bool shares = current != nullptr &&
                                (current->material == material ||
                                 (material->GetLinkedData() != nullptr && current->material->GetLinkedData() == material->GetLinkedData()));
            if (!shares)
                break;
            // The lock is given up during the sleep, since the generation thread needs it to
            // finish the current request.
            m_CurrentLock.Unlock();
            Thread::Sleep(0.001);
            m_CurrentLock.Lock();
        }
        m_CurrentLock.Unlock();
    }
    {
        Mutex::AutoLock finishedLock(m_FinishedLock);
        for (auto it = m_Finished.begin(); it != m_Finished.end(); ++it)
            if ((*it)->material == material)
            {
                FreeRequest(*it);
                m_Finished.erase(it);
                break;
            }
    }
    {
        Mutex::AutoLock prioritizedLock(m_PrioritizedLock);
        if (m_Prioritized == material)
            m_Prioritized = nullptr;
    }
    // Parked requests are discarded by the next Update; until then they
    // must not point at a destroyed material.
    {
        Mutex::AutoLock parkedLock(m_ParkedLock);
        for (auto it = m_Parked.begin(); it != m_Parked.end();)
            if ((*it)->material == material)
            {
                FreeRequest(*it);
                it = m_Parked.erase(it);
            }
            else
                ++it;
    }
    material->AddSubstanceFlags(kSubstanceRemoved);
}

void SubstanceSystem::RemoveTextureMaterial(ProceduralTexture* texture)
{
    if (texture != nullptr && texture->GetSubstanceMaterial() != nullptr)
        RemoveMaterial(texture->GetSubstanceMaterial());
}

// Does for all materials of an archive what RemoveMaterial does for one, in the same order of
// steps, but doesn't mark them as removed.
void SubstanceSystem::RemoveArchiveMaterials(SubstanceArchive* archive)
{
    auto ofArchive = [archive](const ProceduralMaterial* m) { return m->GetSubstancePackage() == archive; };
    // The predicate frees the request it reports, which works because list removal tests each
    // element exactly once and doesn't look at the request again.
    auto requestOfArchive = [&](SubstanceRequest* r) {
        if (!ofArchive(r->material))
            return false;
        FreeRequest(r);
        return true;
    };
    {
        Mutex::AutoLock animatedLock(m_AnimatedLock);
        m_Animated.erase(std::remove_if(m_Animated.begin(), m_Animated.end(), ofArchive), m_Animated.end());
        Mutex::AutoLock linking(m_LinkingLock);
        Mutex::AutoLock pendingLock(m_PendingLock);
        m_Pending.erase(std::remove_if(m_Pending.begin(), m_Pending.end(), ofArchive), m_Pending.end());
    }
    {
        Mutex::AutoLock queueLock(m_QueueLock);
        m_Queue.remove_if(requestOfArchive);
    }
    m_CurrentLock.Lock();
    while (m_CurrentRequest != nullptr && ofArchive(m_CurrentRequest->material))
    {
        m_CurrentLock.Unlock();
        Thread::Sleep(0.001);
        m_CurrentLock.Lock();
    }
    m_CurrentLock.Unlock();
    {
        Mutex::AutoLock finishedLock(m_FinishedLock);
        m_Finished.remove_if(requestOfArchive);
    }
    {
        Mutex::AutoLock parkedLock(m_ParkedLock);
        m_Parked.remove_if(requestOfArchive);
    }
    Mutex::AutoLock prioritizedLock(m_PrioritizedLock);
    if (m_Prioritized != nullptr && ofArchive(m_Prioritized))
        m_Prioritized = nullptr;
}

// Replaces the outputs of the current request and takes over the pixel buffers in the map. An old
// buffer is freed unless the new map holds the same pointer for the same texture, which would
// otherwise be left dangling.
void SubstanceSystem::SetCachedOutputs(const std::map<ProceduralTexture*, SubstanceOutputData>& outputs)
{
    if (m_CurrentRequest == nullptr)
        return;
    for (auto& entry : m_CurrentRequest->outputs)
        if (entry.second.pixels != nullptr && outputs.count(entry.first) != 0 && outputs.at(entry.first).pixels != entry.second.pixels)
            TEVLO_FREE(kMemSubstance, entry.second.pixels);
    m_CurrentRequest->outputs = outputs;
}

// Gives the kit's memory budget in bytes for a level: level 1 is 134217728, level 3 is 0, and a
// level outside 0 to 3 gives 1. A prioritized material never gets that 1 but 64 MiB instead.
uint32_t SubstanceSystem::GetBudgetOfLevel(int level, bool prioritized)
{
    uint32_t budget = 1;
    switch (level)
    {
        case 0: budget = 64 * kMiB; break;
        case 1: budget = 128 * kMiB; break;
        case 2: budget = 256 * kMiB; break;
        case 3: budget = 0; break;
        default: budget = 1; break;
    }
    if (prioritized && budget == 1)
        budget = 64 * kMiB;
    return budget;
}

void SubstanceSystem::FillProcessorEntries(int usage, int processorCount, uint8_t entries[32])
{
    // Half of the processors, but at least one. With usage 2 and eight processors entries 0 to 3
    // are allowed and 4 to 31 forbidden; a single processor still leaves entry 0.
    const int half = std::max(processorCount / 2, 1);
    for (int j = 0; j < 32; ++j)
    {
        const bool forbidden = (usage == 1 && j > 0) || (usage == 2 && j >= half);
        entries[j] = forbidden ? 0x01 : 0x09;
    }
}

// Passes processor entries and memory budget to the kit for the material's handle. Prioritized
// materials use their current level, the others their resting level. An unlinked material is
// skipped, as there is no handle to configure.
void SubstanceSystem::UpdateMemoryBudget(ProceduralMaterial* material, bool prioritized, bool raiseLevel)
{
    if (material == nullptr || !HasHandle(material))
        return;
    ProceduralKit::HardwareResources resources;
    FillProcessorEntries(m_ProcessorUsage, GetProcessorCount(), resources.processors);
    if (raiseLevel)
        material->SetBudgetLevel(material->GetBudgetLevel() + 1);
    resources.memoryBudget = prioritized ? GetBudgetOfLevel(material->GetBudgetLevel(), true)
                                         : GetBudgetOfLevel(material->GetRestingBudgetLevel(), false);
    ProceduralKit::Kit& kit = ProceduralKit::GetKit();
    if (kit.SwitchHardware(material->GetSubstanceHandle(), resources) != 0)
        ErrorStringObject("Failed to set substance memory budget", material->GetInstanceID());
    // The overflow callback raises the level while the kit is already computing, so the handle is
    // started only for changes made from outside.
    if (!raiseLevel && kit.Start(material->GetSubstanceHandle()) != 0)
        ErrorStringObject("Failed to update substance memory budget", material->GetInstanceID());
}

void SubstanceSystem::PrioritizeCurrentMaterial()
{
    if (m_CurrentRequest == nullptr)
        return;
    ProceduralMaterial* current = m_CurrentRequest->material;
    Mutex::AutoLock prioritizedLock(m_PrioritizedLock);
    // The budget belongs to the engine handle. If both materials share it, lowering the old one
    // would be pointless, as the call below sets the same handle again.
    if (m_Prioritized != nullptr && m_Prioritized->GetSubstanceHandle() != current->GetSubstanceHandle())
        UpdateMemoryBudget(m_Prioritized, false, false);
    m_Prioritized = current;
    UpdateMemoryBudget(current, true, false);
}

size_t SubstanceSystem::GetPendingCount()
{
    Mutex::AutoLock lock(m_PendingLock);
    return m_Pending.size();
}
size_t SubstanceSystem::GetParkedCount()
{
    Mutex::AutoLock lock(m_ParkedLock);
    return m_Parked.size();
}
size_t SubstanceSystem::GetQueueCount()
{
    Mutex::AutoLock lock(m_QueueLock);
    return m_Queue.size();
}
size_t SubstanceSystem::GetFinishedCount()
{
    Mutex::AutoLock lock(m_FinishedLock);
    return m_Finished.size();
}

void SubstanceSystem::AddFinishedForTests(SubstanceRequest* request)
{
    Mutex::AutoLock lock(m_FinishedLock);
    m_Finished.push_back(request);
}

// ---- kit callbacks

void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    // Alignment is never below 16, so a request for 8 gets 16. ReadCacheFile allocates here too,
    // which gives its buffers the memory label that FreeRequest frees them with.
    void* p = AllocateWithLabel(size, int(std::max<size_t>(alignment, 16)), kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory,
                                __FILE__, __LINE__);
    if (p == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return p;
}

void SubstanceSystem::OnFree(void* pointer)
{
    if (pointer != nullptr)
        TEVLO_FREE(kMemSubstance, pointer);
}

void SubstanceSystem::OnInputImage(ProceduralKit::Handle*, uint32_t inputIndex, SubstanceInputImageDesc* desc)
{
    SubstanceSystem* system = g_CallbackSystem.load();
    if (system == nullptr || system->m_CurrentRequest == nullptr || desc == nullptr)
        return;
    system->m_CurrentRequest->material->ApplyTextureInput(inputIndex, *desc);
}

// Answers an overflow by moving the current material up one level, for example from 64 to 128 MiB.
// Level 3 is the last step, so the callback changes nothing there.
void SubstanceSystem::OnMemoryOverflow(ProceduralKit::Handle*)
{
    SubstanceSystem* system = g_CallbackSystem.load();
    if (system == nullptr || system->m_CurrentRequest == nullptr)
        return;
    ProceduralMaterial* material = system->m_CurrentRequest->material;
    if (material->GetBudgetLevel() == 3)
        return;
    system->UpdateMemoryBudget(material, true, true);
}

void SubstanceSystem::OnOutputCompleted(ProceduralKit::Handle* handle, uint32_t outputIndex)
{
    SubstanceSystem* system = g_CallbackSystem.load();
    if (system == nullptr || system->m_CurrentRequest == nullptr)
        return;
    ProceduralKit::Kit& kit = ProceduralKit::GetKit();
    ProceduralKit::Description description;
    if (kit.GetOutputDescription(handle, outputIndex, &description) != 0)
        return;
    // An output that isn't in the map was not asked for by this request and is ignored.
    auto found = system->m_OutputMap.find(description.uid);
    if (found == system->m_OutputMap.end())
        return;
    ProceduralTexture* texture = found->second;
    if (texture->GetSubstanceTextureUID() != description.uid)
    {
        WarningString(FormatString("Received Substance output %08x with no associated texture", description.uid));
        return;
    }
    SubstanceRequest& request = *system->m_CurrentRequest;
    SubstanceOutputData& entry = request.outputs[texture];
    // The same output can complete more than once for a request; the older pixels are freed before
    // the new ones take their place.
    if (entry.pixels != nullptr)
    {
        TEVLO_FREE(kMemSubstance, entry.pixels);
        entry = SubstanceOutputData();
    }
    if (kit.GrabOutput(request.material->GetSubstanceHandle(), description.uid, &entry) != 0)
    {
        // After a failed grab the entry stays in the request without pixels, so no half-filled
        // description is passed on.
        entry = SubstanceOutputData();
        ErrorStringObject("Failed to retrieve substance texture data", request.material->GetInstanceID());
    }
}
