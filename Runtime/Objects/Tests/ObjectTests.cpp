/*
 * Exercises the base object: instance IDs, the packed state word, event listeners, the ID map,
 * loading through hooks, managed wrappers and lookups during work on another thread. Objects are
 * made with Produce, where ID 0 asks for a fresh negative run-time ID, and most are released with
 * DestroyImmediate, which tells listeners and removes the map entry. Hooks, the listener log and
 * the ID counter are process-wide, so tests reset the first two themselves and check exact IDs in
 * a separate process.
 */
#include "Runtime/Core/MainThread.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PersistentObjectHooks.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureObjectModelInitialized(); }
};

Object* NewObject()
{
    return Object::Produce(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
}

// Shared log of the listeners: a letter for the listener, then the event code. ListenerA adds "+"
// if the sender can still be found by its ID during the call and "-" if not.
std::vector<std::string> g_Calls;
void ListenerA(void*, Object* o, int code) { g_Calls.push_back("A" + std::to_string(code) + (Object::FindObjectByInstanceID(o->GetInstanceID()) == o ? "+" : "-")); }
void ListenerB(void*, Object*, int code) { g_Calls.push_back("B" + std::to_string(code)); }
}

// Run-time IDs go down in steps of two from -12. The failed Produce of abstract class 8 must not
// use one up, so the objects around it get -12 and -14. The child reports its result through the
// exit code.
TEST_F(ObjectTest, FirstRunTimeIDsInAFreshProcess)
{
    // Re-executes this test alone, so the counter starts where a process starts.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EnsureObjectModelInitialized();
            Object* a = NewObject();
            Object* b = Object::Produce(8, 0, kMemBaseObject, kCreateObjectDefault); // abstract: no ID used
            Object* c = NewObject();
            Object* d = NewObject();
            bool ok = a->GetInstanceID() == -12 && b == nullptr && c->GetInstanceID() == -14 && d->GetInstanceID() == -16;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Layout checked here: bits 0 to 12 hold the memory label, bit 14 the temporary mark, bits 15 to
// 18 the hide flags, bit 19 the persistent flag, and bits 20 upward the class ID. Bit 13 must stay
// clear when the temporary mark is set.
TEST_F(ObjectTest, PackedWordHoldsLabelFlagsAndClassID)
{
    Object* o = Object::Produce(1, 0, kMemTexture, kCreateObjectDefault);
    EXPECT_EQ(o->GetPackedWord() & 0x1FFFu, uint32_t(kMemTexture));
    EXPECT_EQ(o->GetPackedWord() >> 20, 1u);
    EXPECT_EQ(o->GetHideFlags(), 0);
    EXPECT_FALSE(o->IsPersistent());
    EXPECT_EQ(o->GetManagedWrapper(), nullptr);

    uint32_t before = o->GetPackedWord();
    // Five bits go in and four are kept. Unmasked, the top bit of 0x1F would land on bit 15 + 4 =
    // 19 and mark the object persistent.
    o->SetHideFlags(0x1F);
    EXPECT_EQ(o->GetHideFlags(), 0xF);
    EXPECT_EQ(o->GetPackedWord(), before | (0xFu << 15));
    o->SetIsPersistent(true);
    EXPECT_EQ(o->GetPackedWord() & (1u << 19), 1u << 19);
    o->SetTemporaryMark(true);
    EXPECT_EQ(o->GetPackedWord() & (1u << 14), 1u << 14);
    EXPECT_EQ(o->GetPackedWord() & (1u << 13), 0u);
    EXPECT_EQ(o->GetMemoryLabel(), kMemTexture);
    EXPECT_EQ(o->GetCachedClassID(), 1);
    o->SetIsPersistent(false);
    Object::DestroyImmediate(o);
}

TEST_F(ObjectTest, ListenersRunNewestFirstAndHearDestruction)
{
    Object* o = NewObject();
    g_Calls.clear();
    o->AddEvent(ListenerA, nullptr);
    o->AddEvent(ListenerB, nullptr);
    EXPECT_TRUE(o->HasEvent(ListenerA, nullptr));
    // A listener is identified by function and user data together, so the same function with other
    // data does not match.
    EXPECT_FALSE(o->HasEvent(ListenerA, o));
    o->InvokeEvent(0);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"B0", "A0+"}));
    o->RemoveEvent(ListenerB, nullptr);
    // Removing a listener that is no longer registered is allowed and changes nothing.
    o->RemoveEvent(ListenerB, nullptr);
    g_Calls.clear();
    // Read before destruction, because the object may not be touched afterwards.
    int id = o->GetInstanceID();
    Object::DestroyImmediate(o);
    // Told with code 2 while still findable by ID.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"A2+"}));
    EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
}

// A removal made during a dispatch must count for that same dispatch. InvokeEvent therefore cannot
// work from a list of listeners fixed at the start without checking it again.
TEST_F(ObjectTest, ListenerRemovedByAnEarlierListenerIsNotCalled)
{
    Object* o = NewObject();
    g_Calls.clear();
    o->AddEvent(ListenerA, nullptr);
    // Newest first: this one runs before A and takes A away.
    o->AddEvent([](void*, Object* sender, int) { sender->RemoveEvent(ListenerA, nullptr); }, nullptr);
    o->InvokeEvent(0);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_FALSE(o->HasEvent(ListenerA, nullptr));
    Object::DestroyImmediate(o);
}

TEST_F(ObjectTest, MapLookupsOfReservedAndUnknownIDs)
{
    EXPECT_EQ(Object::FindObjectByInstanceID(-1), nullptr);
    EXPECT_EQ(Object::FindObjectByInstanceID(-2), nullptr);
    EXPECT_EQ(Object::FindObjectByInstanceID(0), nullptr);
    EXPECT_EQ(InstanceIDToObject(0), nullptr);

    Object* loaded = NewObject();
    int ids[2] = {loaded->GetInstanceID(), 123456};
    // Works in place: entries whose object is already loaded become 0, and the others keep their
    // ID and position, so the array still has two entries.
    Object::FilterLoadedInstanceIDs(ids, 2);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 123456);

    // A second object under a taken ID is not findable, and destroying it
    // leaves the first in the map.
    Object* clash = Object::Produce(EditorExtension::kClassID, loaded->GetInstanceID(), kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(Object::FindObjectByInstanceID(loaded->GetInstanceID()), loaded);
    Object::DestroyImmediate(clash);
    EXPECT_EQ(Object::FindObjectByInstanceID(loaded->GetInstanceID()), loaded);
    Object::DestroyImmediate(loaded);
}

TEST_F(ObjectTest, PersistentLoadsGoThroughTheHooks)
{
    // The hook lambdas capture nothing and reach these through static storage. The values outlive
    // a run of the test, hence the clear before use.
    static std::vector<int> asked;
    static Object* fileObject = nullptr;
    asked.clear();
    PersistentObjectHooks hooks;
    hooks.readObject = [](int id) -> Object* {
        asked.push_back(id);
        return id == 20 ? fileObject : nullptr;
    };
    hooks.isObjectAvailable = [](int id) { return id == 22; };
    SetPersistentObjectHooks(hooks);
    // With an explicit ID and this creation mode the object is not entered in the ID map, so
    // looking up 20 has to go through readObject. For the same reason it is released at the end
    // without unregistering.
    fileObject = Object::Produce(EditorExtension::kClassID, 20, kMemBaseObject, kCreateObjectFromNonMainThread);

    EXPECT_EQ(LoadPersistentObject(0), nullptr);
    // Zero and negative IDs are refused before the hook is asked, as the empty list then confirms;
    // negative ones belong to run-time objects, which have no stored form to read.
    EXPECT_EQ(LoadPersistentObject(-40), nullptr);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(InstanceIDToObject(20), fileObject);
    EXPECT_EQ(asked, std::vector<int>{20});
    EXPECT_TRUE(Object::IsInstanceIDAvailable(22));
    EXPECT_FALSE(Object::IsInstanceIDAvailable(24));

    // Setting an ID only stores it. The first Get resolves it to the object, and the ID must read
    // the same before and after that switch.
    ImmediatePtr<EditorExtension> ref;
    ref.SetInstanceID(20);
    EXPECT_FALSE(ref.IsResolved());
    EXPECT_EQ(ref.Get(), fileObject);
    EXPECT_TRUE(ref.IsResolved());
    EXPECT_EQ(ref.GetInstanceID(), 20);

    // The hooks are global, so they are emptied before the object they hand out is deleted; a
    // later load cannot then return a dangling pointer.
    SetPersistentObjectHooks(PersistentObjectHooks());
    Object::DeleteObjectWithoutUnregister(fileObject);
}

// The first reset moves the counter on, so the next ID is -10002. The second finds it already past
// that point and leaves it, giving -10004; going back to -10002 would hand out an ID that is in
// use.
TEST_F(ObjectTest, RunTimeCounterMovesOutOfTheStartupBand)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EnsureObjectModelInitialized();
            NewObject();
            Object::ResetRunTimeInstanceIDCounter();
            int next = NewObject()->GetInstanceID();
            Object::ResetRunTimeInstanceIDCounter();
            int after = NewObject()->GetInstanceID();
            std::exit(next == -10002 && after == -10004 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace
{
struct FakeWrapper
{
    int instanceID;
    void* cached;
};
int g_FreedHandles = 0;
}

// Wrapper equality is decided by instance ID, while a wrapper whose cached pointer is null counts
// as equal to null. Destroying the native object clears that pointer and frees the pinned handle
// once.
TEST_F(ObjectTest, ManagedWrappersAndTheirEquality)
{
    ScriptingObjectHooks hooks;
    hooks.newPinnedHandle = [](void*) -> uint32_t { return 77; };
    hooks.freeHandle = [](uint32_t) { ++g_FreedHandles; };
    hooks.clearCachedPtr = [](void* w) { static_cast<FakeWrapper*>(w)->cached = nullptr; };
    hooks.getCachedPtr = [](void* w) { return static_cast<FakeWrapper*>(w)->cached; };
    hooks.getInstanceID = [](void* w) { return static_cast<FakeWrapper*>(w)->instanceID; };
    // Must be in place before the wrapper is attached and stay until the object is destroyed,
    // since both steps call the hooks.
    SetScriptingObjectHooks(hooks);

    Object* o = NewObject();
    FakeWrapper w{o->GetInstanceID(), o};
    // Has the same ID but no cached pointer, so its equality with w can only come from the ID.
    FakeWrapper same{o->GetInstanceID(), nullptr};
    o->SetManagedWrapper(&w);
    EXPECT_EQ(o->GetGCHandle(), 77u);
    EXPECT_TRUE(CompareBaseObjects(nullptr, nullptr));
    EXPECT_FALSE(CompareBaseObjects(&w, nullptr));
    EXPECT_TRUE(CompareBaseObjects(&w, &same));

    g_FreedHandles = 0;
    Object::DestroyImmediate(o);
    EXPECT_EQ(w.cached, nullptr);
    EXPECT_EQ(g_FreedHandles, 1);
    EXPECT_TRUE(CompareBaseObjects(&w, nullptr));
    // Differs in ID and has a non-null cached pointer, so the wrapper of the destroyed object must
    // not be equal to it.
    FakeWrapper other{-999999, &w};
    EXPECT_FALSE(CompareBaseObjects(&w, &other));
    SetScriptingObjectHooks(ScriptingObjectHooks());
}

TEST_F(ObjectTest, ObjectsMadeOffTheMainThreadDoNotRaceMainThreadLookups)
{
    // The loading thread creates and destroys run-time objects while the main
    // thread keeps dereferencing one object without the mutex.
    Object* anchor = NewObject();
    int anchorID = anchor->GetInstanceID();
    std::atomic<bool> done{false};
    std::atomic<bool> mainLooking{false};
    std::thread worker([&] {
        // Start only once the main thread is inside its lookup loop, so the
        // two really overlap even on a loaded machine.
        while (!mainLooking)
            std::this_thread::yield();
        std::vector<Object*> made;
        for (int i = 0; i < 3000; ++i)
        {
            made.push_back(Object::Produce(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectFromNonMainThread));
            // Keeps 64 objects alive at a time: the 65th triggers the destruction of the oldest.
            // Insertions and removals in the ID map thus alternate throughout the loop.
            if (made.size() > 64)
            {
                Object::DestroyImmediate(made.front());
                made.erase(made.begin());
            }
        }
        for (Object* o : made)
        {
            // Off the main thread the lookup has to take the lock; the unlocked form is for the
            // main thread.
            EXPECT_EQ(Object::FindObjectByInstanceIDLocked(o->GetInstanceID()), o);
            Object::DestroyImmediate(o);
        }
        // Set after the last destruction, so the main thread keeps looking until the worker has
        // finished changing the map.
        done = true;
    });
    size_t hits = 0;
    do
    {
        // The lookup comes before the flag, so at least one is done before the worker starts
        // changing the map.
        hits += Object::FindObjectByInstanceID(anchorID) == anchor;
        mainLooking = true;
    } while (!done);
    worker.join();
    EXPECT_GT(hits, 0u);
    EXPECT_EQ(Object::FindObjectByInstanceID(anchorID), anchor);
    Object::DestroyImmediate(anchor);
}
