#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/Mutex.h"
#include "Runtime/Core/Semaphore.h"
#include "Runtime/Core/Thread.h"
#include "Runtime/Substance/SubstanceTypes.h"

class ProceduralMaterial;
class ProceduralTexture;
class SubstanceArchive;

// One generation request: the material, the input values to apply just
// before its computation, and the outputs the computation produced.
struct SubstanceRequest
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceValue> inputs;
    std::map<ProceduralTexture*, SubstanceOutputData> outputs;
};

// Generates the textures of procedural materials on a thread of its own and
// uploads the results on the main thread. Materials travel from pending
// (waiting to be linked) to queued, current, finished and integrated; input
// changes of linked materials that are not queued wait as parked requests
// until the next Update.
class SubstanceSystem
{
public:
    // How many requests one wake of the generation thread handles, and how
    // many finished requests one Update integrates beyond the first.
    static constexpr int kPassLimit = 40;

    struct ProgressRecord
    {
        float* progress = nullptr;
        float scale = 1.0f;
        float total = 0.0f;
        float done = 0.0f;
    };

    // startThread false leaves the passes to RunPass (tests).
    explicit SubstanceSystem(bool startThread = true);
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // Main thread.
    void Update(bool flushQueued);
    void WaitForCompletion(ProgressRecord* record);
    bool IsIdle();
    bool IsBatchGenerated();
    void BeginLoadBatch() { m_LoadBatchCounter.fetch_add(1); }
    uint32_t GetLoadBatchCounter() const { return m_LoadBatchCounter.load(); }

    // Any thread that holds no system lock.
    void QueueSubstance(ProceduralMaterial* material);
    void QueueForLinking(ProceduralMaterial* material);
    void QueueInput(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value);
    void RegisterAnimated(ProceduralMaterial* material);
    void RemoveMaterial(ProceduralMaterial* material);
    void RemoveTextureMaterial(ProceduralTexture* texture);
    void RemoveArchiveMaterials(SubstanceArchive* archive);

    // Generation thread.
    void SetCachedOutputs(const std::map<ProceduralTexture*, SubstanceOutputData>& outputs);
    void PrioritizeCurrentMaterial();
    void UpdateMemoryBudget(ProceduralMaterial* material, bool prioritized, bool raiseLevel);
    std::map<uint32_t, ProceduralTexture*>& GetOutputMap() { return m_OutputMap; }
    SubstanceRequest* GetCurrentRequest() const { return m_CurrentRequest; }
    ProceduralKit::Context* GetKitContext() const { return m_Context; }
    // One pass of the generation thread: up to kPassLimit requests.
    void RunPass();

    int GetProcessorUsage() const { return m_ProcessorUsage; }
    void SetProcessorUsage(int usage) { m_ProcessorUsage = usage; }
    // The memory budget of a level: prioritized or resting.
    static uint32_t GetBudgetOfLevel(int level, bool prioritized);
    // The processor entries of the resources record for a processor count.
    static void FillProcessorEntries(int usage, int processorCount, uint8_t entries[32]);

    // What tests look at.
    int GetWakeSignalCount() const { return m_WakeSignals.load(); }
    size_t GetPendingCount();
    size_t GetParkedCount();
    size_t GetQueueCount();
    size_t GetFinishedCount();
    bool IsAnimated(ProceduralMaterial* material);
    // Puts a finished request straight into the finished list.
    void AddFinishedForTests(SubstanceRequest* request);

    // The kit's callbacks.
    static void* OnMalloc(size_t size, size_t alignment);
    static void OnFree(void* pointer);
    static void OnInputImage(ProceduralKit::Handle* handle, uint32_t inputIndex, SubstanceInputImageDesc* desc);
    static void* OnPassThrough(void* first) { return first; }
    static void OnMemoryOverflow(ProceduralKit::Handle* handle);
    static void OnOutputCompleted(ProceduralKit::Handle* handle, uint32_t outputIndex);

private:
    static void* ThreadMain(void* self);
    void ProcessNextRequest();
    void LinkAndQueuePending();
    void SignalWake();
    static void FreeRequest(SubstanceRequest* request);

    ProceduralKit::Context* m_Context = nullptr;
    std::map<uint32_t, ProceduralTexture*> m_OutputMap;
    std::atomic<uint32_t> m_LoadBatchCounter{0};
    std::list<SubstanceRequest*> m_Parked;
    std::list<SubstanceRequest*> m_Queue;
    std::list<SubstanceRequest*> m_Finished;
    std::vector<ProceduralMaterial*> m_Pending;
    Thread m_Thread;
    bool m_ThreadStarted = false;
    Mutex m_QueueLock, m_FinishedLock, m_CurrentLock, m_PendingLock, m_ParkedLock;
    SubstanceRequest* m_CurrentRequest = nullptr;
    ProceduralMaterial* m_Prioritized = nullptr;
    Mutex m_PrioritizedLock;
    std::vector<ProceduralMaterial*> m_Animated;
    int m_ProcessorUsage = 1;
    Mutex m_LinkingLock;
    Mutex m_AnimatedLock;
    std::atomic<bool> m_Waiting{false};
    Semaphore m_Wake;
    std::atomic<int> m_WakePending{0};
    std::atomic<int> m_WakeSignals{0};
};

SubstanceSystem* GetSubstanceSystem();
void SetSubstanceSystem(SubstanceSystem* system);
