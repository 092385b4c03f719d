/*
 * Exercises the garbage-collected heap and the runtime services around it: finalizers, handles,
 * liveness walks, strings, arrays, lists, boxes, threads and start-up settings. Native structs are
 * registered field by field as script classes, which tells the runtime where their references lie.
 * The fixture registers them once and notes the main thread, and later tests reuse the same
 * classes and heap. Since the scan is conservative, allocation is kept in separate functions and
 * old stack is overwritten before collecting. Finalizers report through atomic globals, with a
 * generation number that separates one run's objects from another's.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptShutdown.h"

namespace
{
// Atomic because a finalizer on a wrong thread is one of the things being tested, and it would
// update these counters from there.
std::atomic<int> g_Finalized{0};
std::atomic<int> g_FinalizedOffMain{0};
std::thread::id g_MainThread;

// Stamped into each Finalizable when it is made; raising it makes finalizers of older objects
// return without counting.
std::atomic<int> g_Generation{0};
std::atomic<bool> g_KeptFinalized{false};

struct Finalizable : ScriptObject
{
    // In the handle test 0 marks the object that must survive, so its finalizer sets
    // g_KeptFinalized.
    int32_t id;
    int32_t generation;
    void Finalize()
    {
        // Objects of earlier runs of the test may be finalized late.
        if (generation != g_Generation.load())
            return;
        if (id == 0)
            g_KeptFinalized = true;
        ++g_Finalized;
        if (std::this_thread::get_id() != g_MainThread)
            ++g_FinalizedOffMain;
    }
};

// Adds no fields; the number the tests tell wrappers apart by is the instanceID in the inherited
// reference data.
struct Wrapper : ScriptEngineObject
{
};

// A value type with a reference inside. Embedded in a field, an array element or a static, it
// makes the runtime look for references within values, not just in reference fields.
struct Pair
{
    Wrapper* item;
    int32_t weight;
};

// A node of a graph: references through fields, embedded values, arrays and lists.
struct Node : ScriptObject
{
    Node* next;
    Wrapper* wrapper;
    Pair pair;
    ScriptArrayOf<ScriptObject*>* objects;
    ScriptArrayOf<Pair>* pairs;
    ScriptListOf<Wrapper*>* list;
};

// Registered as static fields of Node, so a walk from statics starts here. A test that fills them
// has to null them again, or their objects stay reachable for the tests after it.
Node* s_StaticRoot;
Pair s_StaticPair;

ScriptClass* g_Finalizable;
ScriptClass* g_Wrapper;
ScriptClass* g_Node;

// Types are registered before those that embed or derive from them: ReferenceData before Object,
// Object before Wrapper, Pair before Node. A field added to one of the structs needs its Field
// call here too.
void RegisterHeapClasses(ScriptImage* image)
{
    g_Finalizable = ScriptClassBuilder<Finalizable>(image, "Tests", "Finalizable", nullptr)
                        .Field("id", &Finalizable::id)
                        .Field("generation", &Finalizable::generation)
                        .Method<&Finalizable::Finalize>("Finalize", kScriptMethodFamily | kScriptMethodVirtual);
    ScriptClassBuilder<ScriptReferenceData>(image, "TevloEngine", "ReferenceData", nullptr)
        .Field("instanceID", &ScriptReferenceData::instanceID)
        .Field("cachedPtr", &ScriptReferenceData::cachedPtr);
    ScriptClass* base = ScriptClassBuilder<ScriptEngineObject>(image, "TevloEngine", "Object", nullptr)
                            .Field("m_TevloRuntimeReferenceData", &ScriptEngineObject::m_TevloRuntimeReferenceData);
    g_Wrapper = ScriptClassBuilder<Wrapper>(image, "Tests", "Wrapper", base);
    ScriptClassBuilder<Pair>(image, "Tests", "Pair", nullptr).Field("item", &Pair::item).Field("weight", &Pair::weight);
    g_Node = ScriptClassBuilder<Node>(image, "Tests", "Node", nullptr)
                 .Field("next", &Node::next)
                 .Field("wrapper", &Node::wrapper)
                 .Field("pair", &Node::pair)
                 .Field("objects", &Node::objects)
                 .Field("pairs", &Node::pairs)
                 .Field("list", &Node::list)
                 .StaticField("s_StaticRoot", &s_StaticRoot, kScriptFieldPrivate)
                 .StaticField("s_StaticPair", &s_StaticPair, kScriptFieldPrivate);
}

// g_Node is the last class pointer set during registration, so it serves as the mark that the work
// is done; later SetUp calls return at once. A fatal assertion here leaves just this function, but
// GoogleTest then skips the body of the test being set up.
void RegisterHeapTests()
{
    if (g_Node)
        return;
    // Taken on the thread that runs the tests, and compared in Finalize to catch finalizers run
    // elsewhere.
    g_MainThread = std::this_thread::get_id();
    RtString error;
    ScriptImage* image = ScriptRegisterAssembly("HeapTests.dll", RegisterHeapClasses, &error);
    ASSERT_NE(image, nullptr) << error;
    ASSERT_TRUE(ScriptImageCheckLayouts(image, &error)) << error;
}

class ScriptHeap : public testing::Test
{
protected:
    void SetUp() override { RegisterHeapTests(); }
};

// The id ends up in the list that CollectFound fills, so each wrapper of a graph should get its
// own.
Wrapper* NewWrapper(int32_t id)
{
    auto* w = static_cast<Wrapper*>(ScriptObjectNew(g_Wrapper));
    w->m_TevloRuntimeReferenceData.instanceID = id;
    return w;
}

// Kept out of line so that no register or stack slot of the test keeps the
// objects alive.
__attribute__((noinline)) void AllocateGarbage(int count, uint32_t* keptHandle)
{
    for (int i = 0; i < count; ++i)
    {
        auto* f = static_cast<Finalizable*>(ScriptObjectNew(g_Finalizable));
        f->id = i;
        f->generation = g_Generation.load();
        // Object 0 alone gets a handle; the other objects have no root once this function has
        // returned.
        if (i == 0)
            *keptHandle = ScriptGCHandleNew(f, true);
    }
}

// Zeroes 16 KiB of stack below the caller, where the frames of finished calls lay, so that old
// pointers there don't keep objects alive. Out of line so that the buffer gets a frame of its own.
__attribute__((noinline)) void ClobberStack()
{
    volatile char buffer[16384];
    memset(const_cast<char*>(buffer), 0, sizeof(buffer));
}

TEST_F(ScriptHeap, DroppedObjectsAreFinalizedOnTheMainThreadAndHandlesKeepTheirs)
{
    // Raised before the new objects are made, so that a leftover object finalized after the reset
    // below can't add to the counters.
    ++g_Generation;
    g_Finalized = 0;
    g_FinalizedOffMain = 0;
    g_KeptFinalized = false;
    uint32_t kept = 0;
    const int kCount = 200;
    AllocateGarbage(kCount, &kept);
    ClobberStack();
    for (int i = 0; i < 3; ++i)
        ScriptGCCollect();
    // Finalizers wait for the end-of-frame call.
    EXPECT_EQ(g_Finalized.load(), 0);
    // Counts every finalizer that ran, including those of older generations, which g_Finalized
    // leaves out; hence "at least" and not "equal".
    int ran = ScriptRunPendingFinalizers();
    EXPECT_GE(ran, g_Finalized.load());
    // A conservative collector may keep a few through stale words; most go.
    EXPECT_GT(g_Finalized.load(), kCount / 2);
    EXPECT_FALSE(g_KeptFinalized.load()); // the handle's object stays
    EXPECT_EQ(g_FinalizedOffMain.load(), 0);

    // Class and id are checked as well as the pointer, since reclaimed and reused memory would no
    // longer hold both.
    auto* survivor = static_cast<Finalizable*>(ScriptGCHandleGetTarget(kept));
    ASSERT_NE(survivor, nullptr);
    EXPECT_EQ(survivor->klass, g_Finalizable);
    EXPECT_EQ(survivor->id, 0);
    ScriptGCHandleFree(kept);
    EXPECT_EQ(ScriptGCHandleGetTarget(kept), nullptr);
    ScriptGCHandleFree(kept); // a second free is ignored
    // Even a null target takes a handle of its own. Coming right after the double free, this also
    // shows that the freed handle was not put up for reuse twice, which could make a and b equal.
    uint32_t a = ScriptGCHandleNew(nullptr, false);
    uint32_t b = ScriptGCHandleNew(nullptr, false);
    EXPECT_NE(a, b);
    ScriptGCHandleFree(a);
    ScriptGCHandleFree(b);
}

// Held where a conservative scan finds it: plain static data.
Finalizable* g_StaleWord;

// Ids start at 1, so no object made here counts as the kept one.
__attribute__((noinline)) void AllocateHeldAndDropped(int count)
{
    for (int i = 0; i < count; ++i)
    {
        auto* f = static_cast<Finalizable*>(ScriptObjectNew(g_Finalizable));
        f->id = i + 1;
        f->generation = g_Generation.load();
        if (i == 0)
            g_StaleWord = f;
    }
}

// Runs in a child process: finalizing everything must not disturb the
// other tests of this binary.
TEST_F(ScriptHeap, AtExitEveryFinalizerRunsEvenForObjectsAStaleWordStillReaches)
{
    // In this style the child starts the binary afresh and runs just this test, instead of forking
    // a process whose other threads would be missing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's own state is lost to the parent, so the verdict travels as the exit code: 0 if
    // all 50 objects were finalized, none of them off the main thread. The count must be exact
    // here, as the object held by g_StaleWord may not be missed either.
    EXPECT_EXIT(
        {
            ++g_Generation;
            g_Finalized = 0;
            const int kCount = 50;
            AllocateHeldAndDropped(kCount);
            ClobberStack();
            ScriptRunAllFinalizersAtExit();
            std::_Exit(g_Finalized.load() == kCount && g_FinalizedOffMain.load() == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

struct Found
{
    std::vector<int32_t> ids;
    int batches = 0;
};

// Called once for each batch. The cast holds because the walk is begun with the engine base class
// as its filter, so the objects handed over derive from it.
void CollectFound(ScriptObject** objects, int count, void* userData)
{
    auto* found = static_cast<Found*>(userData);
    ++found->batches;
    for (int i = 0; i < count; ++i)
        found->ids.push_back(static_cast<ScriptEngineObject*>(objects[i])->m_TevloRuntimeReferenceData.instanceID);
}

TEST_F(ScriptHeap, LivenessReachesThroughCyclesValuesArraysListsAndStatics)
{
    // The image was registered as "HeapTests.dll" and is found by its name without the extension.
    ScriptClass* engineBase = ScriptClassFromName(ScriptImageFind("HeapTests"), "TevloEngine", "Object");
    auto* a = static_cast<Node*>(ScriptObjectNew(g_Node));
    auto* b = static_cast<Node*>(ScriptObjectNew(g_Node));
    a->next = b;
    b->next = a; // a cycle
    a->wrapper = NewWrapper(1);
    b->wrapper = a->wrapper; // reported once
    b->pair.item = NewWrapper(2);
    // Slots 0 and 2 stay null, so the walk also has to pass over empty elements.
    a->objects = static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptArrayNew(ScriptGetCorlib().objectClass, 3));
    a->objects->Data()[1] = NewWrapper(3);
    a->pairs = static_cast<ScriptArrayOf<Pair>*>(ScriptArrayNew(ScriptClassSlot<Pair>::klass, 2));
    a->pairs->Data()[1].item = NewWrapper(4);
    a->list = static_cast<ScriptListOf<Wrapper*>*>(ScriptObjectNew(ScriptGetGenericListClass(g_Wrapper)));
    ScriptObject* exception = nullptr;
    // A reference argument goes in as the object pointer itself, unlike a value argument, whose
    // address is passed.
    void* addArgs[] = {NewWrapper(5)};
    ScriptRuntimeInvoke(ScriptClassFindMethod(a->list->klass, "Add", 1, 0), a->list, addArgs, &exception);
    ASSERT_EQ(exception, nullptr);
    // Linked to nothing, so 99 must not appear among the ids.
    Wrapper* unreachable = NewWrapper(99);

    Found found;
    // With room for 2 objects per batch, the 5 wrappers need at least three calls: 2, 2 and 1.
    ScriptLivenessState* state = ScriptLivenessBegin(engineBase, 2, CollectFound, &found);
    ScriptLivenessFromRoot(a, state);
    ScriptLivenessFromRoot(b, state); // already seen
    ScriptLivenessEnd(state);
    // The order in which the walk finds objects is not part of the check.
    std::sort(found.ids.begin(), found.ids.end());
    EXPECT_EQ(found.ids, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_GE(found.batches, 3); // batches of the given capacity

    // Statics: a reference field and an embedded value.
    s_StaticRoot = static_cast<Node*>(ScriptObjectNew(g_Node));
    s_StaticRoot->wrapper = NewWrapper(6);
    s_StaticPair.item = NewWrapper(7);
    Found statics;
    state = ScriptLivenessBegin(engineBase, 16, CollectFound, &statics);
    ScriptLivenessFromStatics(state);
    ScriptLivenessEnd(state);
    std::sort(statics.ids.begin(), statics.ids.end());
    EXPECT_EQ(statics.ids, (std::vector<int32_t>{6, 7}));
    // Lets go of both objects, so that later collections and walks from statics don't meet them.
    s_StaticRoot = nullptr;
    s_StaticPair.item = nullptr;
    (void)unreachable;
}

TEST_F(ScriptHeap, StringsConvertBetweenUtf8AndUtf16)
{
    struct Case
    {
        const char* utf8;
        // Passed along explicitly, because "a\0b" has 3 bytes while a search for the final zero
        // would stop after 1.
        size_t length;
        std::u16string units;
        // Null skips the way back; for the text with a zero byte, comparing with a C string would
        // end at that byte.
        const char* back;
    };
    // Four bytes above U+FFFF become two units. In the truncated E2 82 and the overlong C0 AF each
    // byte is replaced by itself, so two bytes give two U+FFFD.
    const Case cases[] = {
        {"", 0, u"", ""},
        {"abc", 3, u"abc", "abc"},
        {"\xC3\xA9t\xC3\xA9", 5, u"\u00e9t\u00e9", "\xC3\xA9t\xC3\xA9"},
        {"\xF0\x9F\x8E\xB2", 4, u"\U0001F3B2", "\xF0\x9F\x8E\xB2"}, // a surrogate pair
        {"a\0b", 3, std::u16string(u"a\0b", 3), nullptr},              // zero bytes kept with a length
        {"\xFF" "x", 2, u"\uFFFDx", "\xEF\xBF\xBDx"},                 // invalid byte
        {"\xE2\x82", 2, u"\uFFFD\uFFFD", nullptr},                     // truncated sequence
        {"\xC0\xAF", 2, u"\uFFFD\uFFFD", nullptr},                     // overlong
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        ScriptString* s = ScriptStringNewWithLength(c.utf8, c.length);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->klass, ScriptGetCorlib().stringClass);
        ASSERT_EQ(size_t(ScriptStringLength(s)), c.units.size());
        EXPECT_EQ(std::u16string(ScriptStringChars(s), size_t(s->length)), c.units);
        // A zero unit follows the text but is not part of its length.
        EXPECT_EQ(ScriptStringChars(s)[s->length], u'\0');
        if (c.back)
        {
            EXPECT_EQ(ScriptStringToUtf8(s), c.back);
        }
    }
    EXPECT_EQ(ScriptStringLength(ScriptStringNew("a\0b")), 1); // zero-terminated text ends early
    EXPECT_EQ(ScriptStringToUtf8(nullptr), "");
    const char16_t lone[] = {u'a', char16_t(0xD800)};
    EXPECT_EQ(ScriptStringToUtf8(ScriptStringNewUtf16(lone, 2)), "a\xEF\xBF\xBD");
}

TEST_F(ScriptHeap, ArraysListsAndBoxes)
{
    ScriptArray* ints = ScriptArrayNew(ScriptGetCorlib().int32Class, 5);
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(ScriptArrayLength(ints), 5u);
    EXPECT_EQ(ints->klass->elementClass, ScriptGetCorlib().int32Class);
    auto* data = static_cast<ScriptArrayOf<int32_t>*>(ints)->Data();
    EXPECT_EQ(data[4], 0); // zeroed
    EXPECT_EQ(ScriptArrayElementAddress(ints, 2, sizeof(int32_t)), &data[2]);
    EXPECT_EQ(ScriptArrayNew(ScriptGetCorlib().int32Class, -1), nullptr);
    // At 8 bytes each, this many doubles need about twice INTPTR_MAX bytes, so the size must be
    // refused with null and not wrap to a small allocation.
    EXPECT_EQ(ScriptArrayNew(ScriptGetCorlib().doubleClass, INTPTR_MAX / 4), nullptr);
    EXPECT_EQ(ScriptArrayLength(ScriptArrayNew(ScriptGetCorlib().stringClass, 0)), 0u);
    ScriptArray* objects = ScriptArrayNew(ScriptGetCorlib().objectClass, 2);
    ScriptObject* s = ScriptStringNew("x");
    ScriptArraySetReference(objects, 1, s);
    ScriptArraySetReference(objects, 2, s); // past the end: ignored
    EXPECT_EQ(reinterpret_cast<ScriptObject**>(ScriptArrayData(objects))[1], s);

    ScriptClass* listClass = ScriptGetGenericListClass(ScriptGetCorlib().int32Class);
    auto* list = static_cast<ScriptListOf<int32_t>*>(ScriptObjectNew(listClass));
    ScriptObject* exception = nullptr;
    // Allocation and construction are separate steps; the list is constructed before its first
    // Add.
    ASSERT_TRUE(ScriptObjectRunDefaultConstructor(list, &exception));
    ScriptMethod* add = ScriptClassFindMethod(listClass, "Add", 1, 0);
    for (int32_t i = 0; i < 10; ++i)
    {
        int32_t v = i * i;
        // An int is passed by address. The list must copy it, as v is gone after each round;
        // element 9 later reads 81.
        void* args[] = {&v};
        ScriptRuntimeInvoke(add, list, args, &exception);
        ASSERT_EQ(exception, nullptr);
    }
    EXPECT_EQ(list->_size, 10);
    // The backing array may have spare room, so _size and not the array length tells how many
    // elements are in use.
    EXPECT_GE(ScriptArrayLength(list->_items), 10u);
    EXPECT_EQ(list->Items()->Data()[9], 81);
    int32_t index = 3;
    void* itemArgs[] = {&index};
    ScriptObject* item = ScriptRuntimeInvoke(ScriptClassFindMethod(listClass, "get_Item", 1, 0), list, itemArgs, &exception);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(item)), 9);
    // itemArgs holds the address of index, so changing the variable is enough for the next call.
    // With ten elements, 10 is the first index outside.
    index = 10;
    ScriptRuntimeInvoke(ScriptClassFindMethod(listClass, "get_Item", 1, 0), list, itemArgs, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_TRUE(ScriptClassIsSubclassOf(exception->klass, ScriptGetCorlib().argumentExceptionClass));

    // RemoveAt closes the gap, the freed slot is cleared, and an index
    // outside the list raises.
    ScriptMethod* removeAt = ScriptClassFindMethod(listClass, "RemoveAt", 1, 0);
    ASSERT_NE(removeAt, nullptr);
    // The cases run on one list, each starting from what the last one left: index 0 drops 0, index
    // 8 drops 81 at the end, and index 3 drops 16 from the middle.
    struct Removal
    {
        int32_t index;
        std::vector<int32_t> left;
    };
    for (const Removal& r : {Removal{0, {1, 4, 9, 16, 25, 36, 49, 64, 81}}, Removal{8, {1, 4, 9, 16, 25, 36, 49, 64}},
             Removal{3, {1, 4, 9, 25, 36, 49, 64}}})
    {
        index = r.index;
        exception = nullptr;
        ScriptRuntimeInvoke(removeAt, list, itemArgs, &exception);
        ASSERT_EQ(exception, nullptr) << r.index;
        EXPECT_EQ(std::vector<int32_t>(list->Items()->Data(), list->Items()->Data() + list->_size), r.left) << r.index;
        // Reads one past the used part. This stays inside the array, as _size is 9, 8 and 7 here
        // and the array was seen to hold at least 10.
        EXPECT_EQ(list->Items()->Data()[list->_size], 0) << r.index;
    }
    // 7 equals the current _size, the first index past the end; a refused call must leave the size
    // alone.
    for (int32_t outside : {-1, 7})
    {
        index = outside;
        exception = nullptr;
        ScriptRuntimeInvoke(removeAt, list, itemArgs, &exception);
        ASSERT_NE(exception, nullptr) << outside;
        EXPECT_TRUE(ScriptClassIsSubclassOf(exception->klass, ScriptGetCorlib().argumentExceptionClass));
        EXPECT_EQ(list->_size, 7);
    }

    double d = 2.5;
    ScriptObject* box = ScriptValueBox(ScriptGetCorlib().doubleClass, &d);
    EXPECT_EQ(*static_cast<double*>(ScriptObjectUnbox(box)), 2.5);
    // A string is a reference type and can't be boxed, and an interface can't be instantiated;
    // both requests give null.
    EXPECT_EQ(ScriptValueBox(ScriptGetCorlib().stringClass, &d), nullptr);
    EXPECT_EQ(ScriptObjectNew(ScriptGetCorlib().disposableInterface), nullptr);

    ScriptObject* type = ScriptClassGetTypeObject(g_Node);
    // A class has one type object, so types can be compared by pointer. Going the other way, an
    // object that is not a type object, such as the boxed double, gives null.
    EXPECT_EQ(type, ScriptClassGetTypeObject(g_Node));
    EXPECT_EQ(ScriptTypeObjectGetClass(type), g_Node);
    EXPECT_EQ(ScriptTypeObjectGetClass(box), nullptr);
}

// Worker threads allocate and keep managed pointers on their stacks while the
// main thread collects; the collector must see those stacks.
TEST_F(ScriptHeap, AttachedThreadsAllocateWhileTheMainThreadCollects)
{
    std::atomic<bool> ok{true};
    std::atomic<int> done{0};
    auto work = [&]
    {
        ScriptThread* thread = ScriptThreadAttach();
        // Attaching again returns the same ScriptThread and does not nest: the one detach below is
        // enough to leave the thread without a current one.
        if (thread == nullptr || ScriptThreadCurrent() != thread || ScriptThreadAttach() != thread)
            ok = false;
        for (int round = 0; round < 50; ++round)
        {
            // Nothing but this thread's stack or registers refers to the node, and the wrapper
            // hangs on the node alone. If a collection missed either, the memory could be reused
            // by the strings below and the class or number check would fail.
            auto* a = static_cast<Node*>(ScriptObjectNew(g_Node));
            a->wrapper = NewWrapper(round);
            for (int i = 0; i < 20; ++i)
                ScriptStringNew("garbage to trigger collections");
            if (a->klass != g_Node || a->wrapper->klass != g_Wrapper || a->wrapper->m_TevloRuntimeReferenceData.instanceID != round)
                ok = false;
        }
        ScriptThreadDetach(thread);
        if (ScriptThreadCurrent() != nullptr)
            ok = false;
        // Counted after detaching, so the main thread keeps collecting through each worker's whole
        // attached life.
        ++done;
    };
    std::thread t1(work), t2(work);
    // Collect first and join afterwards; joining at once would leave the workers without
    // collections forced by the main thread.
    while (done.load() < 2)
        ScriptGCCollect();
    t1.join();
    t2.join();
    EXPECT_TRUE(ok.load());
    // A thread that is not attached cannot allocate: its stack is not scanned.
    ScriptObject* fromUnattached = reinterpret_cast<ScriptObject*>(1);
    RtString raised;
    std::thread([&] {
        // The variable starts at the non-null value 1, so null afterwards must be the answer of
        // this call.
        fromUnattached = ScriptObjectNew(g_Node);
        try
        {
            // Raising needs an exception object, which this thread can't allocate either, so the
            // class caught is not the one asked for.
            ScriptRaiseCorlib("System", "ArgumentException", "x");
        }
        catch (const ScriptException& e)
        {
            raised = e.Get() ? e.Get()->klass->name : RtString("none");
        }
    }).join();
    EXPECT_EQ(fromUnattached, nullptr);
    EXPECT_EQ(raised, "OutOfMemoryException"); // the one made at start-up
    EXPECT_NE(ScriptThreadCurrent(), nullptr); // the main thread stays attached
    ScriptThreadDetach(ScriptThreadCurrent()); // and cannot be detached
    EXPECT_NE(ScriptThreadCurrent(), nullptr);
}

struct LateNode : ScriptObject
{
    ScriptString* text;
};

// A class used before its image is finished is finished on first use, so its
// references are scanned.
TEST_F(ScriptHeap, AllocationFinishesAnUnfinishedClass)
{
    // Created directly rather than through ScriptRegisterAssembly, and the class is still
    // unfinished when the first object is requested.
    ScriptImage* image = ScriptImageCreate("LateTests.dll");
    ScriptClass* late = ScriptClassBuilder<LateNode>(image, "Tests", "LateNode", nullptr).Field("text", &LateNode::text);
    EXPECT_FALSE(late->finished.load());
    auto* node = static_cast<LateNode*>(ScriptObjectNew(late));
    ASSERT_NE(node, nullptr);
    // Worked out when the class is finished; without it the collector would not look inside the
    // node, and the text could be reclaimed.
    EXPECT_TRUE(late->hasReferences);
    node->text = ScriptStringNew("kept through the field");
    ClobberStack();
    ScriptGCCollect();
    // Gives the heap a thousand chances to reuse the string's memory if it was wrongly freed,
    // which would change the text read below.
    for (int i = 0; i < 1000; ++i)
        ScriptStringNew("churn churn churn churn");
    EXPECT_EQ(ScriptStringToUtf8(node->text), "kept through the field");
}

TEST_F(ScriptHeap, DomainPathsAndCommandLine)
{
    // Creating the domain also makes it the current one.
    ScriptDomain* domain = ScriptDomainCreate("KESTRUN Root Domain");
    EXPECT_EQ(ScriptDomainGetCurrent(), domain);
    EXPECT_STREQ(ScriptDomainGetName(domain), "KESTRUN Root Domain");
    EXPECT_TRUE(ScriptRuntimeSetPaths("Data/Managed", "Data/Managed"));
    EXPECT_STREQ(ScriptRuntimeGetConfigFolder(), "Data/Managed");
    const char* argv[] = {"player", "batchmode"};
    ScriptRuntimeSetCommandLine(2, argv);
    EXPECT_EQ(ScriptRuntimeGetCommandLineCount(), 2);
    EXPECT_STREQ(ScriptRuntimeGetCommandLineArgument(1), "batchmode");
    // An index equal to the count is answered with null.
    EXPECT_EQ(ScriptRuntimeGetCommandLineArgument(2), nullptr);
}
// A few MiB of short-lived objects pass without a collection; with a small
// live heap the collector used to run every thousand allocations or so.
TEST_F(ScriptHeap, CollectionsWaitForAQuarterOfTheReservedHeap)
{
    // Kept from before the attempted change, so the comparisons below show that the values stayed
    // as they were.
    const ScriptHeapSettings settings = ScriptRuntimeGetHeapSettings();
    EXPECT_GE(settings.markerThreads, 1u);

    // Settings given after start-up change nothing.
    ScriptRuntimeSetHeapSettings({size_t(1) << 20, 8});
    EXPECT_EQ(ScriptRuntimeGetHeapSettings().initialHeapBytes, settings.initialHeapBytes);
    EXPECT_EQ(ScriptRuntimeGetHeapSettings().markerThreads, settings.markerThreads);

    // At 8 MiB a quarter is 2 MiB. With a smaller heap the nodes allocated here could by
    // themselves make several collections due.
    if (settings.initialHeapBytes < (size_t(8) << 20))
        GTEST_SKIP() << "heap reserved below 8 MiB through TEVLO_SCRIPT_HEAP_MB";
    // Unset, zero or text that is not a number leaves the test running.
    if (const char* stress = getenv("TEVLO_SCRIPT_GC_STRESS"); stress != nullptr && atoi(stress) > 0)
        GTEST_SKIP() << "every allocation collects under TEVLO_SCRIPT_GC_STRESS";
    // The count covers the whole process, so the difference is what matters.
    const size_t before = ScriptRuntimeGetCollectionCount();
    for (int i = 0; i < 20000; ++i)
        ASSERT_NE(ScriptObjectNew(g_Node), nullptr);
    // One collection may fall due from what earlier tests allocated.
    EXPECT_LE(ScriptRuntimeGetCollectionCount() - before, 1u);
}

} // namespace
