/*
 * Checks how PersistentManager reads objects on a loading thread and hands them to the main
 * thread. The file-based tests write a data folder of probe objects, read it through the threaded
 * calls, which park the objects in a list, and then integrate that list, which makes them findable
 * by instance ID and awakes them. Results are read from the probes' fields and from AwakeLog,
 * which records instance IDs in awake order. The test body plays the main thread, while
 * LoadingThread runs the other side where two threads are needed. Hooks, the fake clock and the
 * result containers are globals, so a test sets them before the thread that uses them starts and
 * reads the results after it has ended.
 */
#include <thread>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <map>
#include <vector>
#include "Runtime/Core/Thread.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/PersistentObjectHooks.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Serialize/Tests/PersistentManagerFixture.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
// Probes placed at chosen local identifiers; `refs` links a local to
// another local of the same file.
struct ProbeSpec
{
    // Has to be a class derived from AwakeProbe, because AddProbes casts without a check.
    int classID;
    // Distinct within one list: AddProbes keys its map by it, and a repeat would replace the
    // earlier object there.
    int32_t local;
    int32_t value;
    // Zero means no reference. Any other value must be the local of a spec in the same list, or
    // the lookup in AddProbes yields a null object.
    int32_t refLocal = 0;
};

// Works in two passes, so a spec may refer to one that comes later in the list. The references are
// set after AddObject and still reach the file, so the objects have to stay alive until the folder
// is written; the caller destroys them through owned afterwards.
void AddProbes(DataFolderBuilder& builder, const std::string& file, const std::vector<ProbeSpec>& specs, std::vector<Object*>& owned)
{
    std::map<int32_t, Object*> byLocal;
    for (const ProbeSpec& spec : specs)
    {
        Object* object = Object::Produce(spec.classID, 0, kMemBaseObject, kCreateObjectDefault);
        static_cast<AwakeProbe*>(object)->m_Value = spec.value;
        builder.AddObject(file, *object, spec.local);
        byLocal[spec.local] = object;
        owned.push_back(object);
    }
    for (const ProbeSpec& spec : specs)
        if (spec.refLocal != 0)
            static_cast<AwakeProbe*>(byLocal[spec.local])->m_Ref.instanceID = byLocal[spec.refLocal]->GetInstanceID();
}

// Null means either that no object is registered under the ID or that it is not a probe. Objects
// that are read but not yet integrated also give null.
AwakeProbe* FindProbe(int instanceID)
{
    return dynamic_cast<AwakeProbe*>(Object::FindObjectByInstanceID(instanceID));
}

// A loading thread running one body.
class LoadingThread
{
public:
    // The thread starts inside the constructor, when m_Body and m_Done are already initialised, so
    // Entry can use both at once.
    explicit LoadingThread(std::function<void()> body) : m_Body(std::move(body))
    {
        m_Thread.SetName("TevloPreload");
        m_Thread.Run(&Entry, this);
    }
    // Waits for the body, which usually captures locals of the test by reference. Tests also use a
    // plain scope around a LoadingThread to make sure that it has ended.
    ~LoadingThread() { Join(); }
    // Runs a second time from the destructor when a test has already joined by hand.
    void Join() { m_Thread.WaitForExit(false); }
    bool IsDone() const { return m_Done.load(); }

private:
    static void* Entry(void* self)
    {
        LoadingThread& thread = *static_cast<LoadingThread*>(self);
        thread.m_Body();
        // Set only after the body has returned, so a main thread polling IsDone keeps integrating
        // for as long as the body may still be waiting for it.
        thread.m_Done.store(true);
        return nullptr;
    }
    std::function<void()> m_Body;
    std::atomic<bool> m_Done{false};
    Thread m_Thread;
};

// Runs on from test to test; only differences between two readings matter.
double g_FakeTime = 0.0;
// Seconds by which each reading of the clock moves it on. Zero makes time stand still.
double g_FakeStep = 0.0;
// Time passes per call and not by the real clock, so how many objects fit a budget does not depend
// on the speed of the machine.
double FakeClock()
{
    g_FakeTime += g_FakeStep;
    return g_FakeTime;
}

// Integrates until the awake log has grown by `count` or the loading side
// is done, with retries for the moments the loading thread holds the list.
size_t IntegrateUntil(PersistentManager& manager, size_t count, float limit)
{
    // The log may already hold entries from earlier passes, so growth is measured from here.
    size_t before = AwakeLog().size();
    // No attempt limit: on a loaded machine the loading thread may hold the
    // list for long.
    while (AwakeLog().size() < before + count)
    {
        manager.IntegrateThreadedObjects(limit);
        // The loop goes on only while passes achieve nothing. The first pass that awakes something
        // ends it, even with fewer than count objects, so the result tells what a single
        // productive pass did. That is what lets the budget test count objects per pass.
        if (AwakeLog().size() == before)
            Thread::Sleep(0.001);
        else
            break;
    }
    return AwakeLog().size() - before;
}
}

// Asks for preallocated IDs: each local gets an ID computed from the local itself, and the whole
// span up to the highest local is set aside.
TEST_F(PersistentManagerTest, PreallocatedInstanceIDsCoverTheWholeFile)
{
    std::vector<Object*> owned;
    WriteData([&](DataFolderBuilder& builder) {
        AddProbes(builder, "level1",
            {{AssetProbe::kClassID, 1, 10}, {AssetProbe::kClassID, 7, 70, 50}, {AssetProbe::kClassID, 50, 500}}, owned);
    });
    // The source objects go before the load, so whatever the lookups below find was read from the
    // file.
    for (Object* object : owned)
        Object::DestroyImmediate(object);

    m_Manager->EnsureMinimumInstanceID();
    float output = -1.0f;
    LoadProgress progress;
    progress.output = &output;
    progress.total = 3;
    const int32_t locals[3] = {1, 7, 50};
    int32_t ids[3] = {0, 0, 0};
    EXPECT_FALSE(m_Manager->LoadFileCompletelyThreaded("level1", locals, ids, 3, true, progress));
    // The IDs follow 10002 + 2 * local: local 1 gives 10004, local 7 gives 10016 and local 50
    // gives 10102.
    EXPECT_EQ(ids[0], 10004);
    EXPECT_EQ(ids[1], 10016);
    EXPECT_EQ(ids[2], 10102);
    EXPECT_FLOAT_EQ(output, 1.0f);
    // The next regular ID comes right after the one of local 50, so the unused locals in between
    // keep their IDs reserved too.
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID("other", 1), 10104);

    // Read, not yet visible.
    EXPECT_TRUE(m_Manager->HasThreadLoadedObjects());
    EXPECT_TRUE(m_Manager->IsInstanceIDBeingLoaded(10016));
    EXPECT_EQ(Object::FindObjectByInstanceID(10016), nullptr);
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_FALSE(m_Manager->HasThreadLoadedObjects());

    AwakeProbe* middle = FindProbe(10016);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->m_Value, 70);
    // The file's reference to local 50 is turned into the preallocated ID of that object.
    EXPECT_EQ(middle->m_Ref.instanceID, 10102);
    EXPECT_TRUE(middle->m_AwokeOnLoadingThread);
    EXPECT_EQ(middle->m_AwakeMode, int(kDidLoadFromDisk));
    // Not persistent: the IDs do not lead back into the file.
    EXPECT_FALSE(middle->IsPersistent());
    EXPECT_FALSE(m_Manager->IsObjectAvailable(10016));
    // The preallocated ID was not recorded for the path and local, so asking for them hands out a
    // different one.
    EXPECT_NE(m_Manager->GetInstanceIDFromPathAndFileID("level1", 7), 10016);
}

// With two IDs per local, INT32_MAX - 1 would need an offset of about 4.29 billion, which an
// int32_t cannot hold, and -4 would land 8 below the base. In both cases the load has to log the
// problem and still succeed with regular IDs.
TEST_F(PersistentManagerTest, PreallocationThatWouldLeaveTheIDRangeFallsBack)
{
    struct Case
    {
        const char* name;
        int32_t local;
    };
    const Case cases[] = {{"overflowing", INT32_MAX - 1}, {"negative", -4}};
    for (const Case& c : cases)
    {
        std::vector<Object*> owned;
        // Each case has its own file name, so IDs recorded for the first case cannot answer for
        // the second.
        const std::string file = std::string("prealloc-") + c.name;
        WriteData([&](DataFolderBuilder& builder) {
            AddProbes(builder, file, {{AssetProbe::kClassID, 1, 1}, {AssetProbe::kClassID, c.local, 2}}, owned);
        });
        for (Object* object : owned)
            Object::DestroyImmediate(object);

        m_Manager->EnsureMinimumInstanceID();
        LogCapture log;
        LoadProgress progress;
        int32_t ids[2] = {0, 0};
        const int32_t locals[2] = {1, c.local};
        // Draws an ID to learn where the counter stands. The case's index, 0 or 1, serves as the
        // local, because a repeated local would return its recorded ID and not a new one. The
        // subtraction needs c to be a reference into the array.
        const int32_t nextBefore = m_Manager->GetInstanceIDFromPathAndFileID("probe-next", int32_t(&c - cases));
        EXPECT_FALSE(m_Manager->LoadFileCompletelyThreaded(file, locals, ids, 2, true, progress)) << c.name;
        EXPECT_TRUE(log.Contains("preallocated")) << c.name;
        // Regular IDs, recorded, right after the ones handed out before.
        EXPECT_EQ(ids[0], nextBefore + 2) << c.name;
        EXPECT_EQ(ids[1], nextBefore + 4) << c.name;
        // Unlike a preallocated ID, a regular one is found again by path and local.
        EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID(file, c.local), ids[1]) << c.name;
        m_Manager->IntegrateAllThreadedObjects();
        AwakeProbe* far = FindProbe(ids[1]);
        ASSERT_NE(far, nullptr) << c.name;
        EXPECT_EQ(far->m_Value, 2);
        EXPECT_TRUE(far->IsPersistent());
    }
}

// The same six objects would come out in another order by list position or by ID alone, so the
// expected order shows both rules: group first, then ID.
TEST_F(PersistentManagerTest, IntegrateAllAwakesByClassGroupThenAscendingID)
{
    std::vector<Object*> owned;
    WriteData([&](DataFolderBuilder& builder) {
        AddProbes(builder, "level1",
            {{ComponentProbe::kClassID, 1, 0}, {AssetProbe::kClassID, 2, 0}, {ManagerProbe::kClassID, 3, 0},
                {AssetProbe::kClassID, 4, 0}, {ComponentProbe::kClassID, 5, 0}, {ManagerProbe::kClassID, 6, 0}},
            owned);
    });
    for (Object* object : owned)
        Object::DestroyImmediate(object);

    // Indexed by local, which starts at 1; element 0 stays unused.
    int32_t id[7] = {0};
    // Asking in ascending order gives ascending IDs, which the expected order below relies on.
    for (int32_t local = 1; local <= 6; ++local)
        id[local] = m_Manager->GetInstanceIDFromPathAndFileID("level1", local);
    // Read in descending order, so the list order is the reverse of ID order.
    const int32_t locals[6] = {6, 5, 4, 3, 2, 1};
    LoadProgress progress;
    m_Manager->LoadFileCompletelyThreaded("level1", locals, nullptr, 6, false, progress);
    m_Manager->IntegrateAllThreadedObjects();

    // Managers 3 and 6 come first, then assets 2 and 4, then components 1 and 5, although the
    // objects were read from 6 down to 1.
    EXPECT_EQ(AwakeLog(), (std::vector<int>{id[3], id[6], id[2], id[4], id[1], id[5]}));
    for (int local = 1; local <= 6; ++local)
    {
        AwakeProbe* probe = FindProbe(id[local]);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->m_AwakeMode, int(kDidLoadFromDisk));
        EXPECT_TRUE(probe->IsPersistent());
    }
}

// An object can be asked for by a single read, a bulk load, a dereference and an ID list.
// Whichever comes first reads it, and the others must neither read nor awake it again.
TEST_F(PersistentManagerTest, ObjectsRequestedTwiceAreReadOnce)
{
    std::vector<Object*> owned;
    WriteData([&](DataFolderBuilder& builder) {
        AddProbes(builder, "level1", {{AssetProbe::kClassID, 1, 1, 3}, {AssetProbe::kClassID, 2, 2}, {AssetProbe::kClassID, 3, 3}}, owned);
        AddProbes(builder, "level2", {{AssetProbe::kClassID, 1, 21}}, owned);
    });
    for (Object* object : owned)
        Object::DestroyImmediate(object);

    const int32_t id2 = m_Manager->GetInstanceIDFromPathAndFileID("level1", 2);
    Object* early = m_Manager->ReadObjectThreaded(id2);
    ASSERT_NE(early, nullptr);
    // The second request finds the object in the list of loaded ones and returns the same pointer.
    EXPECT_EQ(m_Manager->ReadObjectThreaded(id2), early);
    EXPECT_EQ(m_Manager->FindObjectBeingLoaded(id2), early);

    LoadProgress progress;
    // Filled with -1, so the zero expected below must have been written by the load.
    int32_t ids[3] = {-1, -1, -1};
    // Null locals with a count of -1 load the whole file. The load then fills in progress.total
    // itself, and the object that was already read still counts as a step.
    m_Manager->LoadFileCompletelyThreaded("level1", nullptr, ids, -1, false, progress);
    EXPECT_FLOAT_EQ(progress.total, 3.0f);
    EXPECT_FLOAT_EQ(progress.done, 3.0f);
    EXPECT_EQ(ids[1], 0); // already being loaded

    // Main-thread dereferences integrate thread-loaded objects at once.
    const int32_t id3 = m_Manager->GetInstanceIDFromPathAndFileID("level1", 3);
    AwakeProbe* third = dynamic_cast<AwakeProbe*>(InstanceIDToObject(id3));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->m_AwakeMode, int(kDidLoadFromDisk));
    EXPECT_EQ(InstanceIDToObject(id2), early);

    m_Manager->IntegrateAllThreadedObjects();
    for (int32_t local = 1; local <= 3; ++local)
    {
        AwakeProbe* probe = FindProbe(m_Manager->GetInstanceIDFromPathAndFileID("level1", local));
        ASSERT_NE(probe, nullptr);
        // Objects 2 and 3 were already activated by the dereferences above, and integrating the
        // rest must not awake them again.
        EXPECT_EQ(probe->m_AwakeCount, 1);
    }
    EXPECT_EQ(AwakeLog().size(), 3u);
    EXPECT_FALSE(m_Manager->IsInstanceIDBeingLoaded(id2));

    // A list with zeros, repeats, unknown IDs and missing files: each is one
    // step, and an ID named twice is read once.
    const int32_t again = m_Manager->GetInstanceIDFromPathAndFileID("level2", 1);
    // Five entries make five steps, so the output ends at 5 / 5 = 1 although a single object is
    // read.
    const int32_t list[5] = {again, 0, again, 777777, m_Manager->GetInstanceIDFromPathAndFileID("missing", 1)};
    float output = 0;
    LoadProgress listProgress;
    listProgress.output = &output;
    listProgress.total = 5;
    m_Manager->LoadObjectsThreaded(list, 5, listProgress);
    EXPECT_FLOAT_EQ(output, 1.0f);
    // Drops the three entries from level1, so the log shows just what the list added.
    AwakeLog().clear();
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_EQ(AwakeLog(), (std::vector<int>{again}));
}

// The budget is in seconds and is checked after an object is integrated, so a pass that gets to
// work handles at least one object even with a negative limit.
TEST_F(PersistentManagerTest, PerFrameIntegrationKeepsToItsBudget)
{
    std::vector<Object*> owned;
    std::vector<ProbeSpec> specs;
    // Seven objects are used up exactly by the passes below: 1 + 1 + 3 + 2.
    for (int32_t local = 1; local <= 7; ++local)
        specs.push_back({AssetProbe::kClassID, local, local});
    WriteData([&](DataFolderBuilder& builder) { AddProbes(builder, "level1", specs, owned); });
    for (Object* object : owned)
        Object::DestroyImmediate(object);

    // Nothing is integrated before the loading thread allows it.
    LoadProgress progress;
    m_Manager->LoadFileCompletelyThreaded("level1", nullptr, nullptr, -1, false, progress);
    m_Manager->IntegrateThreadedObjects(10.0f);
    EXPECT_TRUE(AwakeLog().empty());

    // Everything has been read by now; this thread only permits integration, which the test body
    // then carries out pass by pass.
    LoadingThread loader([this] { m_Manager->AllowIntegrationAndWait(); });
    // A negative budget integrates exactly one object per call.
    EXPECT_EQ(IntegrateUntil(*m_Manager, 1, -1.0f), 1u);
    EXPECT_EQ(IntegrateUntil(*m_Manager, 1, -1.0f), 1u);
    // 4 ms per object against 10 ms: the third object crosses the limit.
    g_FakeStep = 0.004;
    // From here on elapsed time depends on g_FakeStep alone, which has to be set before each pass
    // that counts on it.
    PersistentManager::SetTimeFunction(&FakeClock);
    EXPECT_EQ(IntegrateUntil(*m_Manager, 3, 0.01f), 3u);
    // With a clock that stands still a zero budget takes the rest.
    g_FakeStep = 0.0;
    // No time passes, so the limit of zero is reached but not exceeded, while the negative limit
    // above was exceeded from the start.
    EXPECT_EQ(IntegrateUntil(*m_Manager, 2, 0.0f), 2u);
    loader.Join();
    EXPECT_FALSE(m_Manager->HasThreadLoadedObjects());
    // In list order, which is local order here.
    for (size_t i = 0; i < AwakeLog().size(); ++i)
        EXPECT_EQ(FindProbe(AwakeLog()[i])->m_Value, int32_t(i + 1));
}

namespace
{
// Keeps the probe with value 99 inside its awake on the loading thread until the test clears it.
std::atomic<bool> g_HoldInAwake{false};
// Tells the test that the loading thread has reached the held awake.
std::atomic<bool> g_InAwake{false};
void HoldWhileAwaking(AwakeProbe& probe)
{
    if (probe.m_Value != 99)
        return;
    // Set before the wait begins, so that once the test sees it the entry is in the list but not
    // complete.
    g_InAwake.store(true);
    while (g_HoldInAwake.load())
        Thread::Sleep(0.001);
}
}

// One thread reads a normal object and permits integration, while a second one gets stuck awaking
// another. The main thread must take the first and stop at the second until its awake is done.
TEST_F(PersistentManagerTest, IncompleteEntriesStallIntegration)
{
    std::vector<Object*> owned;
    WriteData([&](DataFolderBuilder& builder) {
        AddProbes(builder, "level1", {{AssetProbe::kClassID, 1, 1}, {AssetProbe::kClassID, 2, 99}}, owned);
    });
    for (Object* object : owned)
        Object::DestroyImmediate(object);
    const int32_t first = m_Manager->GetInstanceIDFromPathAndFileID("level1", 1);
    const int32_t held = m_Manager->GetInstanceIDFromPathAndFileID("level1", 2);

    // Hook and flags are in place before either thread starts; otherwise the held object could
    // pass through its awake unhindered.
    SetLoadingThreadAwakeHook(&HoldWhileAwaking);
    g_HoldInAwake.store(true);
    g_InAwake.store(false);
    LoadingThread loader([&] {
        LoadProgress progress;
        m_Manager->LoadObjectsThreaded(&first, 1, progress);
        m_Manager->AllowIntegrationAndWait();
    });
    LoadingThread single([&] {
        // Waits until the first object is in the list, so the held one is queued behind it.
        while (!m_Manager->HasThreadLoadedObjects())
            Thread::Sleep(0.001);
        m_Manager->ReadObjectThreaded(held);
    });
    // Nothing is integrated before this point. If the first object were taken earlier, the second
    // thread could miss it and wait for a filled list without end.
    while (!g_InAwake.load())
        Thread::Sleep(0.001);

    {
        LogCapture log;
        EXPECT_EQ(IntegrateUntil(*m_Manager, 1, 10.0f), 1u);
        // The held entry is next: integration stops there. A pass can also
        // end at once because the loading thread holds the integration lock
        // while it polls, so try until one pass has reached the entry.
        const char* const stalled = "Stalling Integration because ThreadAwake for object is not completed";
        while (!log.Contains(stalled))
        {
            m_Manager->IntegrateThreadedObjects(10.0f);
            std::this_thread::yield();
        }
        EXPECT_EQ(AwakeLog().size(), 1u);
        // Asking for the held object directly must be refused as well, and not return it half
        // finished.
        EXPECT_EQ(m_Manager->ActivateThreadLoadedObject(held), nullptr);
        EXPECT_TRUE(log.Contains("Internal thread activation error. Activating object that has not been fully thread loaded."));
    }
    g_HoldInAwake.store(false);
    // After this join the held object's awake has finished, so the next pass can take it.
    single.Join();
    EXPECT_EQ(IntegrateUntil(*m_Manager, 1, 10.0f), 1u);
    // Joined last, because this thread may wait in AllowIntegrationAndWait until the held object
    // is integrated.
    loader.Join();
    EXPECT_EQ(AwakeLog(), (std::vector<int>{first, held}));
}

// Loading thread and main thread on a data set of four files whose objects
// refer to each other across files; awake code dereferences its references,
// so main-thread loads, activations and per-frame integration interleave with
// the loading thread's bulk loads.
TEST_F(PersistentManagerTest, MultiFileDataSetLoadsOnTwoThreads)
{
    constexpr int kPerFile = 24;
    const char* const files[] = {"mainData", "sharedassets0.assets", "level1", "sharedassets1.assets"};
    {
        DataFolderBuilder builder;
        std::vector<std::vector<Object*>> objects(4);
        for (int f = 0; f < 4; ++f)
            for (int i = 0; i < kPerFile; ++i)
            {
                // Cycles through the three classes, which gives each file eight of each.
                int classID = (i % 3 == 0) ? ManagerProbe::kClassID : (i % 3 == 1) ? AssetProbe::kClassID : ComponentProbe::kClassID;
                AwakeProbe* probe = static_cast<AwakeProbe*>(builder.CreateObject(files[f], classID));
                // Encodes file and index: object 5 of file 2 holds 2005.
                probe->m_Value = f * 1000 + i;
                objects[size_t(f)].push_back(probe);
            }
        // Each object refers to one in the next file, or in its own file.
        for (int f = 0; f < 4; ++f)
            for (int i = 0; i < kPerFile; ++i)
            {
                // Even objects point into the next file, the last file wrapping round to the
                // first, and odd ones stay in their own.
                int target = (i % 2 == 0) ? (f + 1) % 4 : f;
                // 7 and 24 share no factor, so the 24 indices of a file lead to 24 different
                // targets. Object 5 of file 1 refers to index 35 % 24 = 11 of the same file, and
                // object 4 of file 3 to index 28 % 24 = 4 of file 0.
                static_cast<AwakeProbe*>(objects[size_t(f)][size_t(i)])->m_Ref.instanceID =
                    objects[size_t(target)][size_t((i * 7) % kPerFile)]->GetInstanceID();
            }
        ASSERT_TRUE(builder.WriteFolder(m_Folder));
    }
    // Makes each awake follow its reference, which is what sets off loads and activations on the
    // main thread during integration.
    SetProbesDereferenceOnAwake(true);
    m_Manager->EnsureMinimumInstanceID();

    std::vector<int32_t> lastFileIDs;
    // The IDs are drawn before the loader starts, as the loader reads the fourth file by ID list
    // and not as a whole. The builder numbers the objects of a file from 1.
    for (int i = 1; i <= kPerFile; ++i)
        lastFileIDs.push_back(m_Manager->GetInstanceIDFromPathAndFileID(files[3], i));

    LoadingThread loader([&] {
        LoadProgress progress;
        m_Manager->LoadFileCompletelyThreaded(files[0], nullptr, nullptr, -1, false, progress);
        m_Manager->AllowIntegrationAndWait();
        m_Manager->LoadFileCompletelyThreaded(files[1], nullptr, nullptr, -1, false, progress);
        m_Manager->AllowIntegrationAndWait();
        m_Manager->LoadObjectsThreaded(lastFileIDs.data(), int(lastFileIDs.size()), progress);
        m_Manager->AllowIntegrationAndWait();
        // The load must also work while its own thread already holds the manager's lock. The lock
        // is given back before the wait, so the main thread is not shut out while the loader
        // depends on it.
        m_Manager->Lock();
        m_Manager->LoadFileCompletelyThreaded(files[2], nullptr, nullptr, -1, false, progress);
        m_Manager->Unlock();
        m_Manager->AllowIntegrationAndWait();
    });
    // Keeps integrating while the loader runs. Joining right away would stop the integration that
    // each AllowIntegrationAndWait is waiting for.
    while (!loader.IsDone())
    {
        m_Manager->IntegrateThreadedObjects(0.01f);
        Thread::Sleep(0.001);
    }
    loader.Join();
    EXPECT_FALSE(m_Manager->HasThreadLoadedObjects());

    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < kPerFile; ++i)
        {
            const int32_t id = m_Manager->GetInstanceIDFromPathAndFileID(files[f], i + 1);
            AwakeProbe* probe = FindProbe(id);
            ASSERT_NE(probe, nullptr) << files[f] << " " << i;
            EXPECT_EQ(probe->m_Value, f * 1000 + i);
            // Either thread may get to an object first, yet it must be awoken exactly once.
            EXPECT_EQ(probe->m_AwakeCount, 1);
            // The mode depends on who read the object: the loading thread, or the main thread when
            // a dereference needed it first.
            EXPECT_TRUE(probe->m_AwakeMode == int(kDidLoadFromDisk) || probe->m_AwakeMode == kDidLoadFromDiskOnMainThreadAwakeMode);
            // The same formula as in the set-up above; the two have to change together.
            int target = (i % 2 == 0) ? (f + 1) % 4 : f;
            AwakeProbe* referenced = FindProbe(probe->m_Ref.instanceID);
            ASSERT_NE(referenced, nullptr);
            EXPECT_EQ(referenced->m_Value, target * 1000 + (i * 7) % kPerFile);
        }
}

// Runs without any file. One set of objects goes through two queues, which group by class alike
// but order differently inside a group.
TEST_F(PersistentManagerTest, AwakeQueueOrdersLoadedObjectsByIDAndActivationsByInsertion)
{
    // Run-time IDs count down, so insertion order is descending ID order.
    std::vector<Object*> objects;
    for (int classID : {AssetProbe::kClassID, AssetProbe::kClassID, ComponentProbe::kClassID, AssetProbe::kClassID, ManagerProbe::kClassID})
        objects.push_back(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    const int asset1 = objects[0]->GetInstanceID();
    const int asset2 = objects[1]->GetInstanceID();
    const int component = objects[2]->GetInstanceID();
    const int asset3 = objects[3]->GetInstanceID();
    const int manager = objects[4]->GetInstanceID();
    // Insertion order and ascending ID order have to differ, or the two expectations below could
    // not tell them apart.
    ASSERT_GT(asset1, asset3);

    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    for (Object* object : objects)
        queue.Add(*object);
    AwakeLog().clear();
    queue.AwakeAll(kDidLoadFromDisk);
    // The assets come out as 3, 2, 1, since the one created last has the lowest ID.
    EXPECT_EQ(AwakeLog(), (std::vector<int>{manager, asset3, asset2, asset1, component}));

    LoadedObjectAwakeQueue activation(kMemTempAlloc);
    for (Object* object : objects)
        activation.Add(*object);
    AwakeLog().clear();
    activation.AwakeAllInExecutionOrder(kActivateAwakeFromLoad);
    // The groups stay in the same order, but the assets now come out as they were added.
    EXPECT_EQ(AwakeLog(), (std::vector<int>{manager, asset1, asset2, asset3, component}));
    AwakeLog().clear();
    for (Object* object : objects)
        Object::DestroyImmediate(object);
}

namespace
{
// What a reference followed on the loading thread answered while its file
// was read: written there, read after the thread has ended.
struct FollowedReference
{
    int32_t instanceID;
    Object* found;
    // Whether the object was already registered as a live one right after the reference was
    // followed.
    bool registered;
};
// Needs no lock: the loading thread alone appends to it, and the test reads it after that thread
// has ended.
std::vector<FollowedReference> g_Followed;

// Runs as the loading thread's awake hook. Probes without a reference add nothing, so two of the
// test's four objects leave an entry.
void FollowReferenceOnLoadingThread(AwakeProbe& probe)
{
    if (probe.m_Ref.instanceID == 0)
        return;
    // The reference is followed first and the registry asked second, so an integration set off by
    // following it would show up as registered.
    Object* found = InstanceIDToObject(probe.m_Ref.instanceID);
    g_Followed.push_back({probe.m_Ref.instanceID, found, Object::FindObjectByInstanceIDLocked(probe.m_Ref.instanceID) != nullptr});
}
}

// Following a reference on the loading thread may read the target early, but it must not make the
// target live or awake it for the main thread.
TEST_F(PersistentManagerTest, ReferencesFollowedOnTheLoadingThreadLeaveIntegrationToTheMainThread)
{
    // Local 2 names an object read before it, local 3 one read after it.
    std::vector<Object*> owned;
    WriteData([&](DataFolderBuilder& builder) {
        AddProbes(builder, "level1",
            {{AssetProbe::kClassID, 1, 1}, {AssetProbe::kClassID, 2, 2, 1}, {AssetProbe::kClassID, 3, 3, 4}, {AssetProbe::kClassID, 4, 4}},
            owned);
    });
    for (Object* object : owned)
        Object::DestroyImmediate(object);
    int32_t id[5] = {0};
    for (int32_t local = 1; local <= 4; ++local)
        id[local] = m_Manager->GetInstanceIDFromPathAndFileID("level1", local);

    g_Followed.clear();
    LogCapture log;
    SetLoadingThreadAwakeHook(&FollowReferenceOnLoadingThread);
    {
        // The enclosing scope joins the thread at its end, before the hook is removed and
        // g_Followed is read.
        LoadingThread loader([&] {
            LoadProgress progress;
            m_Manager->LoadFileCompletelyThreaded("level1", nullptr, nullptr, -1, false, progress);
        });
    }
    SetLoadingThreadAwakeHook(nullptr);

    // Both answers are the thread-loaded objects, neither live yet nor awake.
    ASSERT_EQ(g_Followed.size(), 2u);
    for (const FollowedReference& followed : g_Followed)
    {
        ASSERT_NE(followed.found, nullptr) << followed.instanceID;
        EXPECT_EQ(followed.found->GetInstanceID(), followed.instanceID);
        EXPECT_FALSE(followed.registered) << followed.instanceID;
    }
    // Entries stand in the order of the awakes: local 2, which names 1, and then local 3, which
    // names 4.
    EXPECT_EQ(g_Followed[0].instanceID, id[1]);
    EXPECT_EQ(g_Followed[1].instanceID, id[4]);
    EXPECT_TRUE(AwakeLog().empty());
    for (int local = 1; local <= 4; ++local)
        EXPECT_EQ(Object::FindObjectByInstanceID(id[local]), nullptr) << local;

    // The main thread integrates each of them once, the followed ones too.
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_EQ(AwakeLog(), (std::vector<int>{id[1], id[2], id[3], id[4]}));
    // The same pointer as the loading thread received, so no second copy was made.
    EXPECT_EQ(FindProbe(id[1]), g_Followed[0].found);
    EXPECT_EQ(FindProbe(id[4]), g_Followed[1].found);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}

namespace
{
// What each probe's reference answered while the probe itself was still
// being read on the loading thread, looked up as a script field's is.
std::map<int32_t, Object*> g_AnsweredWhileReading;

// Runs while the probe is still being read, earlier than the awake hook. It asks the registered
// objects first and then has the target read through the persistent hooks.
void FollowReferenceWhileReading(AwakeProbe& probe)
{
    if (probe.m_Ref.instanceID == 0)
        return;
    Object* found = Object::FindObjectByInstanceIDLocked(probe.m_Ref.instanceID);
    if (found == nullptr && GetPersistentObjectHooks().readObjectThreaded != nullptr)
        found = GetPersistentObjectHooks().readObjectThreaded(probe.m_Ref.instanceID);
    // Stored even when null, so that an empty answer is caught by the test. In its data each
    // object is referred to exactly once, so no answer overwrites another.
    g_AnsweredWhileReading[probe.m_Ref.instanceID] = found;
}
}

// Two objects that refer to each other, read on the loading thread: the
// first one's reference reads the second, whose reference back must find
// the first, still being read, and not come back empty.
TEST_F(PersistentManagerTest, ObjectsReferringToEachOtherFindEachOtherOnTheLoadingThread)
{
    std::vector<Object*> owned;
    WriteData([&](DataFolderBuilder& builder) {
        // Locals 1 and 2 name each other, and local 3 names itself, the shortest such cycle.
        AddProbes(builder, "level1", {{AssetProbe::kClassID, 1, 1, 2}, {AssetProbe::kClassID, 2, 2, 1}, {AssetProbe::kClassID, 3, 3, 3}}, owned);
    });
    for (Object* object : owned)
        Object::DestroyImmediate(object);
    int32_t id[4] = {0};
    for (int32_t local = 1; local <= 3; ++local)
        id[local] = m_Manager->GetInstanceIDFromPathAndFileID("level1", local);

    g_AnsweredWhileReading.clear();
    SetLoadingThreadReadHook(&FollowReferenceWhileReading);
    {
        LoadingThread loader([&] {
            LoadProgress progress;
            m_Manager->LoadFileCompletelyThreaded("level1", nullptr, nullptr, -1, false, progress);
        });
    }
    SetLoadingThreadReadHook(nullptr);
    m_Manager->IntegrateAllThreadedObjects();

    for (int local = 1; local <= 3; ++local)
    {
        SCOPED_TRACE(local);
        ASSERT_EQ(g_AnsweredWhileReading.count(id[local]), 1u);
        EXPECT_EQ(g_AnsweredWhileReading[id[local]], FindProbe(id[local]));
        // Needed beside the comparison above, which would also hold if both sides were null.
        EXPECT_NE(FindProbe(id[local]), nullptr);
    }
    // Each is read once and woken once.
    EXPECT_EQ(AwakeLog(), (std::vector<int>{id[1], id[2], id[3]}));
}
