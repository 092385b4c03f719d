/*
 * Runs small recording operations through a PreloadManager and checks when they are performed,
 * integrated, called back and freed. Operations are queued from the test, performed on the loading
 * thread and, if they have a main-thread part, integrated while the test steps, waits for or stops
 * the manager. Each event is added as a string to one shared journal, and most tests compare that
 * list or the entries with one prefix. Queueing does not start the thread, so a test can set up
 * its operations before the first step without racing it.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>
#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Core/StackAllocator.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"

namespace
{
// What the operations did, from both threads.
struct Journal
{
    std::mutex lock;
    std::vector<std::string> entries;
    void Add(const std::string& entry)
    {
        // Perform adds entries on the loading thread while the test thread may be reading, so both
        // sides take the lock.
        std::lock_guard<std::mutex> guard(lock);
        entries.push_back(entry);
    }
    // Returns a copy, so that a caller can walk the entries after the lock is released while the
    // thread goes on adding.
    std::vector<std::string> Copy()
    {
        std::lock_guard<std::mutex> guard(lock);
        return entries;
    }
};

// The journal must outlive the operation, because even the destructor writes to it. With
// integrates set, Perform leaves the operation unfinished and IntegrateMainThread completes it;
// otherwise Perform completes it alone.
class TestOperation : public PreloadManagerOperation
{
public:
    TestOperation(Journal& journal, std::string name, int priority, bool integrates = false)
        : m_Journal(journal), m_Name(std::move(name)), m_Integrates(integrates)
    {
        SetPriority(priority);
    }
    ~TestOperation() override { m_Journal.Add("deleted:" + m_Name); }

    void Perform() override
    {
        m_Journal.Add("perform:" + m_Name);
        // A held operation keeps this value until it is integrated; the activation test reads it
        // back.
        SetProgress(0.9f);
        if (!m_Integrates)
            SetDone();
    }
    void IntegrateMainThread() override
    {
        m_Journal.Add("integrate:" + m_Name);
        SetProgress(1.0f);
        SetDone();
    }
    bool HasIntegrateMainThread() override { return m_Integrates; }
    bool GetMustCompleteNextFrame() override { return mustComplete; }

    // Read by the manager through GetMustCompleteNextFrame. It is not synchronised, so set it
    // before the first step starts the thread.
    bool mustComplete = false;

private:
    Journal& m_Journal;
    std::string m_Name;
    bool m_Integrates;
};

// Allocated once per queued operation and owned by the clean-up, which must therefore run exactly
// once, also when the callback never does.
struct CallbackRecord
{
    Journal* journal;
    std::string name;
};

// Leaves the record alive, since the clean-up receives the same pointer afterwards.
void RecordCallback(Object*, void* userData)
{
    auto* record = static_cast<CallbackRecord*>(userData);
    record->journal->Add("callback:" + record->name);
}

void RecordCleanup(void* userData)
{
    auto* record = static_cast<CallbackRecord*>(userData);
    record->journal->Add("cleanup:" + record->name);
    delete record;
}

class PreloadManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePlayerTestClasses();
        target = Object::Produce(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(target, nullptr);
        manager = TEVLO_NEW(PreloadManager, kMemManager)();
    }
    void TearDown() override
    {
        // Null when a test has already deleted the manager itself.
        if (manager != nullptr)
            TEVLO_DELETE(manager, kMemManager);
        // The target goes after the manager, whose destructor can still stop and integrate
        // operations that carry it in their callback.
        Object::DestroyImmediate(target);
    }

    // Queued with a completion callback; the queue holds the only reference.
    TestOperation* Queue(const std::string& name, int priority, bool integrates = false)
    {
        auto* operation = new TestOperation(journal, name, priority, integrates);
        operation->SetCompletionCallback(&RecordCallback, target, new CallbackRecord{&journal, name}, &RecordCleanup);
        manager->AddToQueue(operation);
        // Drops the creator's reference. The returned pointer dies with the finished operation, so
        // a test that looks at it later must call Retain first.
        operation->Release();
        return operation;
    }

    // Keeps the entries that start with the prefix and cuts it off: "perform:a" filtered by
    // "perform:" gives "a". rfind with position 0 can match only at the start.
    std::vector<std::string> Filter(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& e : journal.Copy())
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e.substr(prefix.size()));
        return out;
    }

    Journal journal;
    Object* target = nullptr;
    PreloadManager* manager = nullptr;
};

TEST_F(PreloadManagerTest, IntegrationBudgetByPriority)
{
    // Priorities without a budget of their own, here 3 and -1, get the 4 ms of priority 1.
    const struct
    {
        int priority;
        float budget;
    } cases[] = {{0, 2.0f}, {1, 4.0f}, {2, 10.0f}, {4, 50.0f}, {3, 4.0f}, {-1, 4.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(PreloadManager::GetIntegrationBudgetMilliseconds(c.priority), c.budget) << c.priority;
}

TEST_F(PreloadManagerTest, ThreadStartsAtTheFirstStepWithWork)
{
    for (int i = 0; i < 3; ++i)
        manager->UpdatePreloadingSingleStep(false);
    EXPECT_FALSE(manager->IsThreadRunning()) << "an empty queue starts nothing";

    Queue("a", 0);
    EXPECT_FALSE(manager->IsThreadRunning()) << "queueing does not start the thread";
    EXPECT_TRUE(manager->IsLoadingOrQueued());
    manager->UpdatePreloadingSingleStep(false);
    EXPECT_TRUE(manager->IsThreadRunning());
    manager->WaitUntilIdle();
    EXPECT_FALSE(manager->IsLoadingOrQueued());
    // The whole life of one operation in order: the callback comes before the clean-up, and the
    // last reference goes after both.
    EXPECT_EQ(journal.Copy(), (std::vector<std::string>{"perform:a", "callback:a", "cleanup:a", "deleted:a"}));
    // The thread stays for later work.
    EXPECT_TRUE(manager->IsThreadRunning());
}

TEST_F(PreloadManagerTest, TheSingleCoreGenerationsYieldToTheLoadingThreadEveryStep)
{
    // The device settings are global, so they are put back at the end for the tests that follow.
    const HostDeviceSettings saved = GetHostDeviceSettings();
    const struct
    {
        const char* model;
        // Two steps are made per case, so 2 means one yield in each, whatever the flag and
        // although the queue is empty.
        uint64_t yields;
    } cases[] = {{"iPhone2,1", 2}, {"iPhone3,1", 2}, {"iPhone3,3", 2}, {"iPhone4,1", 0}, {"iPhone1,2", 0}, {"iPad1,1", 0}};
    for (const auto& c : cases)
    {
        HostDeviceSettings settings = saved;
        settings.model = c.model;
        SetHostDeviceSettings(settings);
        // One manager serves all cases and its counter keeps growing, so only the difference
        // counts.
        const uint64_t before = manager->GetLoadingThreadYieldCount();
        manager->UpdatePreloadingSingleStep(false);
        manager->UpdatePreloadingSingleStep(true);
        EXPECT_EQ(manager->GetLoadingThreadYieldCount() - before, c.yields) << c.model;
    }
    SetHostDeviceSettings(saved);
}

TEST_F(PreloadManagerTest, HighestPriorityFirstAndEqualPrioritiesInQueueOrder)
{
    // All five are queued before the thread exists, which makes the order repeatable: priority 1
    // gives c and d, then a, b and e follow as queued.
    Queue("a", 0);
    Queue("b", 0);
    Queue("c", 1);
    Queue("d", 1);
    Queue("e", 0);
    manager->WaitUntilIdle();
    EXPECT_EQ(Filter("perform:"), (std::vector<std::string>{"c", "d", "a", "b", "e"}));
    EXPECT_EQ(Filter("callback:"), (std::vector<std::string>{"c", "d", "a", "b", "e"}));
}

TEST_F(PreloadManagerTest, PickNextOperationPrefersTheEarliestOfEquals)
{
    // These live on the stack and are never queued, so no reference counting may touch them. The
    // result is an index into the list: b and c share priority 5, and b at index 1 wins.
    TestOperation a(journal, "a", 2), b(journal, "b", 5), c(journal, "c", 5), d(journal, "d", 1);
    EXPECT_EQ(PreloadManager::PickNextOperation({&a, &b, &c, &d}), 1);
    EXPECT_EQ(PreloadManager::PickNextOperation({&a}), 0);
    EXPECT_EQ(PreloadManager::PickNextOperation({&d, &a}), 1);
}

TEST_F(PreloadManagerTest, DisallowedActivationWaitsAtTheHandOver)
{
    TestOperation* op = Queue("scene", 0, true);
    op->Retain();
    op->SetAllowSceneActivation(false);
    Queue("later", 0);
    while (Filter("perform:").empty())
    {
        manager->UpdatePreloadingSingleStep(false);
        Thread::Sleep(0.005);
    }
    // Further steps give a wrong integration, or a start of the second operation, time to show up.
    for (int i = 0; i < 5; ++i)
    {
        manager->UpdatePreloadingSingleStep(false);
        Thread::Sleep(0.005);
    }
    EXPECT_FALSE(op->IsDone());
    EXPECT_FLOAT_EQ(op->GetProgress(), 0.9f);
    EXPECT_EQ(Filter("perform:"), std::vector<std::string>{"scene"}) << "the thread waits for the hand-over";
    EXPECT_TRUE(manager->IsLoadingOrQueued());

    op->SetAllowSceneActivation(true);
    manager->WaitUntilIdle();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(Filter("perform:"), (std::vector<std::string>{"scene", "later"}));
    EXPECT_EQ(Filter("integrate:"), std::vector<std::string>{"scene"});
    op->Release();
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameFinishesTheWholeQueue)
{
    Queue("first", 0, true);
    TestOperation* urgent = Queue("urgent", 0, true);
    urgent->Retain();
    urgent->mustComplete = true;
    // One update finishes both: "first" has equal priority and an earlier place, so it must be
    // completed before "urgent" can be.
    manager->UpdateMainThread();
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(manager->IsLoadingOrQueued());
    EXPECT_EQ(Filter("callback:"), (std::vector<std::string>{"first", "urgent"}));
    urgent->Release();
}

TEST_F(PreloadManagerTest, StopCleansUpQueuedOperations)
{
    // Work that the thread never took: only clean-ups run, and the
    // operations are released.
    Queue("a", 0);
    Queue("b", 0);
    manager->Stop();
    EXPECT_EQ(Filter("callback:"), std::vector<std::string>{});
    EXPECT_EQ(Filter("cleanup:"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Filter("deleted:"), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(manager->IsLoadingOrQueued());
}

TEST_F(PreloadManagerTest, StopIntegratesAnOperationWaitingForActivation)
{
    TestOperation* op = Queue("held", 0, true);
    op->SetAllowSceneActivation(false);
    // The thread must have taken the operation before the stop, however long
    // that takes here.
    while (Filter("perform:").empty())
    {
        manager->UpdatePreloadingSingleStep(false);
        Thread::Sleep(0.002);
    }
    // Activation was never allowed, yet the stop integrates the operation and runs its callback,
    // unlike work still in the queue.
    manager->Stop();
    EXPECT_FALSE(manager->IsThreadRunning());
    EXPECT_EQ(Filter("integrate:"), std::vector<std::string>{"held"});
    EXPECT_EQ(Filter("callback:"), std::vector<std::string>{"held"});
    EXPECT_EQ(Filter("deleted:"), std::vector<std::string>{"held"});
}

TEST_F(PreloadManagerTest, StoppingAnIdleThreadJoinsIt)
{
    Queue("a", 0);
    manager->WaitUntilIdle();
    ASSERT_TRUE(manager->IsThreadRunning());
    manager->Stop();
    EXPECT_FALSE(manager->IsThreadRunning());
    // Work queued after the stop is cleaned up by the destructor's stop.
    Queue("late", 0);
    // Deleted here so that the destructor's effect can be checked; the null pointer then keeps
    // TearDown from deleting it again.
    TEVLO_DELETE(manager, kMemManager);
    manager = nullptr;
    EXPECT_EQ(Filter("cleanup:"), (std::vector<std::string>{"a", "late"}));
    EXPECT_EQ(Filter("callback:"), std::vector<std::string>{"a"});
}
}

namespace
{
// Records the temporary stack size of the thread that runs Perform. A thread without such a stack
// reports 0, which fails the comparison.
class StackProbeOperation : public PreloadManagerOperation
{
public:
    void Perform() override
    {
        StackAllocator* stack = GetMemoryManager().GetThreadTempStack();
        stackSize = stack != nullptr ? stack->GetStackSize() : 0;
        SetProgress(1.0f);
        SetDone();
    }
    void IntegrateMainThread() override {}
    bool HasIntegrateMainThread() override { return false; }
    bool GetMustCompleteNextFrame() override { return false; }

    size_t stackSize = 0;
};
}

// A scene is read with more temporary memory than a worker thread's default.
TEST_F(PreloadManagerTest, TheLoadingThreadHasItsOwnTemporaryStackSize)
{
    // The creator's reference is kept until the end, so the probe can still be read after the
    // queue has let go of it.
    auto* probe = new StackProbeOperation();
    manager->AddToQueue(probe);
    manager->WaitUntilIdle();
    // 0x40000 is 262144 bytes, or 256 KiB.
    EXPECT_EQ(probe->stackSize, size_t(0x40000));
    probe->Release();
}
