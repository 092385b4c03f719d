/*
 * Exercises the live process-wide memory manager through its labels: a request names a label, the
 * label picks an allocator, and a release or move finds the block's real owner. Helpers above the
 * tests turn an address or a label into an allocator name, so that routing can be compared as
 * text. Because the tests share one manager, they mostly compare allocation counts before and
 * after, and give back what they take. Temporary memory belongs to a thread, so worker threads
 * bind a stack first and drop it before they end. Shutdown is exercised last, in a child process,
 * because the other tests need the manager active.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Core/BaseAllocator.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Core/StackAllocator.h"
#include "Runtime/Core/TLSAllocator.h"
#include "Runtime/Core/LogAssert.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Allocated by a static initialiser, before the runtime starts.
struct StaticInitAllocation
{
    // Requested under Default, yet the test further down finds it in the fall-back heap, because
    // the manager is not active during static initialisation.
    void* block = TEVLO_MALLOC(kMemDefault, 48);
    // Lands in the fall-back heap only in builds that replace global operator new. Elsewhere it
    // belongs to another runtime, which is why the release test counts it conditionally.
    int* object = new int(7);
};
StaticInitAllocation g_StaticInitAllocation;

// A size no allocator can serve.
constexpr size_t kHugeSize = SIZE_MAX / 4;

// Instrumented builds stop the process on impossible requests instead of
// answering null.
bool RealOutOfMemoryIsTestable()
{
#if defined(__SANITIZE_ADDRESS__)
    // GCC and MSVC announce AddressSanitizer with this macro, while Clang answers through
    // __has_feature, so both ways are probed.
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#endif
#endif
    // Without the sanitizer the answer follows the replacement of global new. A build that leaves
    // operator new alone skips the exhaustion tests as well.
    return TEVLO_REPLACES_GLOBAL_NEW != 0;
}

// Searches by address and ignores the label the block was requested under. It answers "none"
// rather than null, so a failed string comparison still prints something readable.
const char* OwnerName(const void* ptr)
{
    BaseAllocator* owner = GetMemoryManager().FindAllocatorContainingPtr(ptr);
    return owner ? owner->GetName() : "none";
}

// The routing table the tests hold the manager to. A label not listed is expected in
// ALLOC_DEFAULT, so a new label with its own allocator needs a case here, or the routing test
// fails.
const char* ExpectedAllocatorName(int label)
{
    switch (label)
    {
        // Holds only on a thread with a bound temp stack. Without one the request is served under
        // Default.
        case kMemTempAlloc: return "ALLOC_TEMP_THREAD";
        case kMemNewDelete: return "IOS new_delete";
        case kMemBaseObject: return "ALLOC_GAMEOBJECT";
        case kMemDynamicGeometry:
        case kMemVertexData:
        case kMemImmediateGeometry:
        case kMemGeometry:
        case kMemBatchedGeometry:
        case kMemTexture: return "ALLOC_GFX";
        case kMemProfiler:
        case kMemMemoryProfiler:
        case kMemMemoryProfilerString: return "ALLOC_PROFILER";
        case kMemStaticString: return "ALLOC_FALLBACK";
        default: return "ALLOC_DEFAULT";
    }
}
}

TEST(MemoryManagerTest, RegistersTheFiveAllocatorsInOrder)
{
    MemoryManager& manager = GetMemoryManager();
    ASSERT_TRUE(manager.IsActive());
    // Asserted rather than expected, because the loop below indexes 0 to 4 and dereferences each
    // result.
    ASSERT_EQ(manager.GetAllocatorCount(), 5);
    const char* expected[] = {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(manager.GetRegisteredAllocator(i)->GetName(), expected[i]);
    // The fall-back heap is reached through its own getter and is not among the five counted
    // allocators.
    EXPECT_STREQ(manager.GetFallbackAllocator()->GetName(), "ALLOC_FALLBACK");
    // Valid labels run from 0 to kMemLabelCount - 1. The first value past the end and a negative
    // one must both answer null instead of indexing outside the table.
    EXPECT_EQ(manager.GetAllocator(MemoryLabel(kMemLabelCount)), nullptr);
    EXPECT_EQ(manager.GetAllocator(MemoryLabel(-1)), nullptr);
}

TEST(MemoryManagerTest, EveryLabelRoutesToItsAllocator)
{
    MemoryManager& manager = GetMemoryManager();
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        BaseAllocator* allocator = manager.GetAllocator(MemoryLabel(label));
        ASSERT_NE(allocator, nullptr) << label;
        EXPECT_STREQ(allocator->GetName(), ExpectedAllocatorName(label)) << GetMemoryLabelName(label);

        // Checks the route with a real block as well: the allocator that the label names must also
        // claim the address handed out.
        void* ptr = AllocateWithLabel(64, 16, MemoryLabel(label), kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(ptr, nullptr) << label;
        EXPECT_TRUE(allocator->Owns(ptr)) << GetMemoryLabelName(label);
        EXPECT_STREQ(OwnerName(ptr), ExpectedAllocatorName(label)) << GetMemoryLabelName(label);
        FreeWithLabel(ptr, MemoryLabel(label));
        // The stack and the heap answer by address range, the others by block.
        if (label != kMemTempAlloc && label != kMemStaticString)
        {
            // Nothing may allocate between the release and this check, since a reused address
            // would count as owned again.
            EXPECT_FALSE(allocator->Owns(ptr)) << GetMemoryLabelName(label);
        }
    }
}

TEST(MemoryManagerTest, AlignmentIsRoundedUpToSixteen)
{
    // Pairs of requested and served alignment. The result is the next power of two, never below
    // 16: 0 and 1 give 16, 32 stays 32, and 48 gives 64.
    const std::pair<int, int> cases[] = {{1, 16}, {2, 16}, {4, 16}, {8, 16}, {16, 16}, {32, 32}, {64, 64}, {4096, 4096}, {0, 16}, {48, 64}};
    for (const auto& [requested, served] : cases)
    {
        EXPECT_EQ(MemoryManager::RoundAlignment(requested), served) << requested;
        // Each of these five labels leads to a different allocator, so the rounding is checked in
        // each implementation and not just in the shared helper.
        for (MemoryLabel label : {kMemDefault, kMemNewDelete, kMemTempAlloc, kMemStaticString, kMemTexture})
        {
            void* ptr = AllocateWithLabel(40, requested, label, kAllocateOptionNone, __FILE__, __LINE__);
            ASSERT_NE(ptr, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % uintptr_t(served), 0u) << requested << " " << GetMemoryLabelName(label);
            // Growing from 40 to 400 bytes may move the block, and the new address has to keep the
            // alignment too. The old pointer is dead after this call, hence the reassignment.
            ptr = ReallocateWithLabel(ptr, 400, requested, label, kAllocateOptionNone, __FILE__, __LINE__);
            ASSERT_NE(ptr, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % uintptr_t(served), 0u) << requested << " " << GetMemoryLabelName(label);
            FreeWithLabel(ptr, label);
        }
    }
}

TEST(MemoryManagerTest, GlobalNewGoesThroughTheNewDeleteLabel)
{
    if (!TEVLO_REPLACES_GLOBAL_NEW)
        GTEST_SKIP() << "the sanitizer runtime owns operator new in this build";
    BaseAllocator* newDelete = GetMemoryManager().GetAllocator(kMemNewDelete);

    // C++ requires a non-null pointer even for zero bytes. The block behind it must be a real one
    // of at least 4 bytes, known to the allocator until it is deleted.
    void* zero = ::operator new(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(newDelete->Owns(zero));
    EXPECT_GE(newDelete->GetBlockSize(zero), 4u);
    ::operator delete(zero);
    EXPECT_FALSE(newDelete->Owns(zero));

    void* zeroNothrow = ::operator new(0, std::nothrow);
    ASSERT_NE(zeroNothrow, nullptr);
    EXPECT_TRUE(newDelete->Owns(zeroNothrow));
    ::operator delete(zeroNothrow, std::nothrow);

    // An alignment of 128 is above what plain operator new promises, so the compiler selects the
    // overloads that take an alignment. The size is padded from 300 to 384 bytes, which keeps
    // array elements aligned as well.
    struct alignas(128) Wide
    {
        char bytes[300];
    };
    Wide* wide = new Wide();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 128, 0u);
    EXPECT_TRUE(newDelete->Owns(wide));
    delete wide;
    Wide* wides = new Wide[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wides) % 128, 0u);
    delete[] wides;

    // At 100 characters a string does not fit its internal buffer, so the vector's storage and
    // each string's text are separate blocks from global new.
    std::vector<std::string> strings(100, std::string(100, 'x'));
    EXPECT_TRUE(newDelete->Owns(strings.data()));
    EXPECT_TRUE(newDelete->Owns(strings[5].data()));
}

TEST(MemoryManagerTest, GlobalNewAnswersNullAfterTheReport)
{
    // Both conditions matter: operator new must be the replaced one, and the huge request must
    // come back as a failure instead of stopping the process.
    if (!TEVLO_REPLACES_GLOBAL_NEW || !RealOutOfMemoryIsTestable())
        GTEST_SKIP() << "the sanitizer runtime owns operator new in this build";
    LogCapture capture;
    // This is the plain form, not the nothrow one, and it still answers null where the standard
    // operator would throw std::bad_alloc.
    void* ptr = ::operator new(kHugeSize);
    EXPECT_EQ(ptr, nullptr);
    EXPECT_NE(capture.AllText().find("MemoryLabel: NewDelete\n"), std::string::npos);
    EXPECT_NE(capture.AllText().find("Allocation happend at: Line:0 in Overloaded New\n"), std::string::npos);
    void* array = ::operator new[](kHugeSize, std::nothrow);
    EXPECT_EQ(array, nullptr);
    // The capture still holds the first report, but that one ends in "New" without brackets, so
    // only the array form can satisfy this search.
    EXPECT_NE(capture.AllText().find("in Overloaded New[]\n"), std::string::npos);
}

TEST(MemoryManagerTest, StaticInitialisationAllocationsComeFromTheFallbackHeap)
{
    // The blocks exist once per process. With repeated test runs the second pass finds the null
    // stored below and skips.
    if (g_StaticInitAllocation.block == nullptr)
        GTEST_SKIP() << "the static allocations were released by an earlier repetition";
    EXPECT_STREQ(OwnerName(g_StaticInitAllocation.block), "ALLOC_FALLBACK");
    if (TEVLO_REPLACES_GLOBAL_NEW)
    {
        EXPECT_STREQ(OwnerName(g_StaticInitAllocation.object), "ALLOC_FALLBACK");
    }
    // Released under their labels now that the manager is active, they still
    // reach the heap that holds them.
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    // Taken immediately before the releases, so the difference reflects these blocks alone.
    const int before = fallback->GetNumberOfAllocations();
    TEVLO_FREE(kMemDefault, g_StaticInitAllocation.block);
    delete g_StaticInitAllocation.object;
    // Prevents a second release of the same blocks when the test is repeated in one process.
    g_StaticInitAllocation = {nullptr, nullptr};
    // Two blocks leave the heap when global new is replaced, otherwise only the one from
    // TEVLO_MALLOC does.
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before - (TEVLO_REPLACES_GLOBAL_NEW ? 2 : 1));
}

TEST(MemoryManagerTest, TempStacksAre512KOnTheMainThreadAnd64KElsewhere)
{
    StackAllocator* mainStack = GetMemoryManager().GetThreadTempStack();
    ASSERT_NE(mainStack, nullptr);
    EXPECT_EQ(mainStack->GetStackSize(), 512u * 1024u);

    // The worker only records its findings in these locals. They are checked after join, which
    // makes its writes visible here.
    size_t workerSize = 0;
    bool cleanedUp = false;
    const char* unboundOwner = nullptr;
    std::thread worker([&] {
        ThreadInitializeMemory();
        StackAllocator* stack = GetMemoryManager().GetThreadTempStack();
        workerSize = stack ? stack->GetStackSize() : 0;
        void* temp = TEVLO_MALLOC(kMemTempAlloc, 100);
        // A missing stack or a block outside it overwrites the size with 1, so the 64K comparison
        // after the join fails in either case.
        if (stack == nullptr || !stack->IsInStack(temp))
            workerSize = 1;
        TEVLO_FREE(kMemTempAlloc, temp);
        // Unbinds the stack of this thread only, and comes after the temp block has been given
        // back to it.
        ThreadCleanupMemory();
        cleanedUp = GetMemoryManager().GetThreadTempStack() == nullptr;
        // Without a stack, temporary memory is served under label Default.
        void* unbound = TEVLO_MALLOC(kMemTempAlloc, 100);
        // The owner must be looked up while the block is still live.
        unboundOwner = OwnerName(unbound);
        TEVLO_FREE(kMemTempAlloc, unbound);
    });
    worker.join();
    EXPECT_EQ(workerSize, 64u * 1024u);
    EXPECT_TRUE(cleanedUp);
    EXPECT_STREQ(unboundOwner, "ALLOC_DEFAULT");
    // The end of a worker must not take the shared manager down with it.
    EXPECT_TRUE(GetMemoryManager().IsActive());

    bool resized = false;
    size_t resizedSize = 0;
    std::thread loader([&] {
        ThreadInitializeMemory();
        // Called while no temp block is outstanding, on a stack that started at 64K. The stack is
        // then fetched again instead of reusing a pointer from before the resize.
        resized = ResizeThreadTempStack(256 * 1024);
        resizedSize = GetMemoryManager().GetThreadTempStack()->GetStackSize();
        ThreadCleanupMemory();
    });
    loader.join();
    EXPECT_TRUE(resized);
    EXPECT_EQ(resizedSize, 256u * 1024u);
}

TEST(MemoryManagerTest, TempRequestsBeyondTheStackUseItsOverflow)
{
    StackAllocator* stack = GetMemoryManager().GetThreadTempStack();
    ASSERT_NE(stack, nullptr);
    const uint64_t overflowBefore = stack->GetOverflowBytes();
    // On the main thread this is 524288 + 1000 = 525288 bytes, more than even an empty stack could
    // hold.
    const size_t big = stack->GetStackSize() + 1000;
    void* ptr = TEVLO_MALLOC(kMemTempAlloc, big);
    ASSERT_NE(ptr, nullptr);
    EXPECT_FALSE(stack->IsInStack(ptr));
    // The counter grows by exactly the requested size, without headers or padding, and the release
    // must subtract the same amount.
    EXPECT_EQ(stack->GetOverflowBytes(), overflowBefore + big);
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemTempOverflow)->Owns(ptr));
    // Released under the temp label although another allocator holds the block, so the stack has
    // to recognise its own overflow.
    TEVLO_FREE(kMemTempAlloc, ptr);
    EXPECT_EQ(stack->GetOverflowBytes(), overflowBefore);
    EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemTempOverflow)->Owns(ptr));
}

// Each pair is the label used to allocate, then the label used to release. The count of the first
// label's allocator must return to its old value, which shows that the release followed the
// address and not the label.
TEST(MemoryManagerTest, FreeUnderAnotherLabelReachesTheOwner)
{
    const MemoryLabel pairs[][2] = {
        {kMemBaseObject, kMemTexture}, {kMemTexture, kMemDefault}, {kMemNewDelete, kMemDefault},
        {kMemDefault, kMemNewDelete}, {kMemStaticString, kMemProfiler}, {kMemTempAlloc, kMemDefault},
        {kMemDefault, kMemTempAlloc}, {kMemNewDelete, kMemTempAlloc}, {kMemProfiler, kMemStaticString},
    };
    MemoryManager& manager = GetMemoryManager();
    for (const auto& pair : pairs)
    {
        BaseAllocator* owner = manager.GetAllocator(pair[0]);
        ASSERT_NE(owner, nullptr);
        const int countBefore = owner->GetNumberOfAllocations();
        void* ptr = AllocateWithLabel(200, 16, pair[0], kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_TRUE(owner->Owns(ptr));
        FreeWithLabel(ptr, pair[1]);
        EXPECT_EQ(owner->GetNumberOfAllocations(), countBefore) << GetMemoryLabelName(pair[0]) << " -> " << GetMemoryLabelName(pair[1]);
        // The stack and the fall-back heap own whole address ranges, so they still claim a
        // released address. For them the count above is the only proof.
        if (pair[0] != kMemTempAlloc && pair[0] != kMemStaticString)
        {
            EXPECT_FALSE(owner->Owns(ptr)) << GetMemoryLabelName(pair[0]) << " -> " << GetMemoryLabelName(pair[1]);
        }
    }
    // A temp block released under another label is popped from the stack.
    StackAllocator* stack = manager.GetThreadTempStack();
    void* temp = TEVLO_MALLOC(kMemTempAlloc, 64);
    FreeWithLabel(temp, kMemGeometry);
    // Had the release gone to the geometry allocator, this block would still be on top of the
    // stack.
    EXPECT_NE(stack->GetTopBlock(), temp);
}

// Within each pair the old and the new block sit in different allocators, so the reallocation has
// to allocate, copy and release across two owners.
TEST(MemoryManagerTest, ReallocateUnderAnotherLabelMovesTheBlockToTheNewLabel)
{
    const MemoryLabel pairs[][2] = {
        {kMemBaseObject, kMemTexture}, {kMemStaticString, kMemDefault}, {kMemNewDelete, kMemProfiler},
        {kMemTempAlloc, kMemBaseObject}, {kMemDefault, kMemNewDelete}, {kMemTexture, kMemTempAlloc},
    };
    MemoryManager& manager = GetMemoryManager();
    for (const auto& pair : pairs)
    {
        BaseAllocator* oldOwner = manager.GetAllocator(pair[0]);
        ASSERT_NE(oldOwner, nullptr);
        const int countBefore = oldOwner->GetNumberOfAllocations();
        // The 24 bytes are filled with 1 to 24, so a lost or shifted byte shows up as a wrong
        // value at its index.
        unsigned char* ptr = static_cast<unsigned char*>(AllocateWithLabel(24, 16, pair[0], kAllocateOptionNone, __FILE__, __LINE__));
        for (int i = 0; i < 24; ++i)
            ptr[i] = static_cast<unsigned char>(i + 1);
        // The new block is far bigger than the old one: only the old block's
        // recorded bytes may be copied.
        unsigned char* moved = static_cast<unsigned char*>(ReallocateWithLabel(ptr, 4000, 16, pair[1], kAllocateOptionNone, __FILE__, __LINE__));
        ASSERT_NE(moved, nullptr);
        for (int i = 0; i < 24; ++i)
            ASSERT_EQ(moved[i], i + 1) << GetMemoryLabelName(pair[0]) << " -> " << GetMemoryLabelName(pair[1]);
        // A block that is not the thread's own temp block is moved under Default.
        const MemoryLabel servedLabel = pair[1] == kMemTempAlloc ? kMemDefault : pair[1];
        EXPECT_STREQ(OwnerName(moved), ExpectedAllocatorName(servedLabel)) << GetMemoryLabelName(pair[0]) << " -> " << GetMemoryLabelName(pair[1]);
        if (pair[0] != kMemTempAlloc)
        {
            // The source allocator is back at its earlier count, so the old block was released by
            // the move and not leaked.
            EXPECT_EQ(oldOwner->GetNumberOfAllocations(), countBefore);
        }
        // For the pair that ends in kMemTempAlloc the block really lives in Default, so this
        // release also has to find the owner by address.
        FreeWithLabel(moved, pair[1]);
    }
}

TEST(MemoryManagerTest, OutOfMemoryPrintsTheReportAndLogsItWithLine920)
{
    if (!RealOutOfMemoryIsTestable())
        GTEST_SKIP() << "instrumented allocators stop the process instead";
    {
        // The inner scope ends this capture before the next one begins.
        LogCapture capture;
        // With the return-null option the failure stays silent: neither console text nor a log
        // entry.
        EXPECT_EQ(AllocateWithLabel(kHugeSize, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, "quiet.cpp", 1), nullptr);
        EXPECT_EQ(capture.AllText(), "");
        EXPECT_TRUE(capture.LogEntries().empty());
    }

    LogCapture capture;
    // Alignment 4 is requested, but the report below names 16, so rounding happens before the
    // failure is described.
    EXPECT_EQ(AllocateWithLabel(kHugeSize, 4, kMemTexture, kAllocateOptionNone, "Texture.cpp", 123), nullptr);
    const std::string expectedHead = "Could not allocate memory: System out of memory!\n"
        "Trying to allocate: " + std::to_string(kHugeSize) + "B with 16 alignment. MemoryLabel: Texture\n"
        "Allocation happend at: Line:123 in Texture.cpp\n"
        "Memory overview\n\n";
    // Only the head is compared, because the usage figures after it vary from run to run.
    EXPECT_EQ(capture.AllText().compare(0, expectedHead.size(), expectedHead), 0) << capture.AllText();
    for (const char* name : {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"})
        EXPECT_NE(capture.AllText().find(std::string("\n[ ") + name + " ] used: "), std::string::npos) << name;
    EXPECT_NE(capture.AllText().find("B | peak: "), std::string::npos);
    EXPECT_NE(capture.AllText().find("B | reserved: "), std::string::npos);
    ASSERT_EQ(capture.LogEntries().size(), 1u);
    // The logged line is a fixed number, not the 123 passed by the caller, which appears only
    // inside the text.
    EXPECT_EQ(capture.LogEntries()[0].line, 920);
    EXPECT_EQ(capture.LogEntries()[0].mode, 0x8011);
    EXPECT_EQ(capture.LogEntries()[0].text.compare(0, expectedHead.size(), expectedHead), 0);

    // Temporary requests fall back to Default before anything is reported;
    // a label without an allocator is named Custom.
    capture.Clear();
    EXPECT_EQ(AllocateWithLabel(kHugeSize, 16, kMemTempAlloc, kAllocateOptionNone, "t.cpp", 5), nullptr);
    EXPECT_NE(capture.AllText().find("MemoryLabel: Default\n"), std::string::npos);
    capture.Clear();
    // 64 bytes could easily be served. The request fails only because label 200 has no allocator,
    // and it still goes through the same report.
    EXPECT_EQ(AllocateWithLabel(64, 16, MemoryLabel(200), kAllocateOptionNone, "c.cpp", 6), nullptr);
    EXPECT_NE(capture.AllText().find("MemoryLabel: Custom\n"), std::string::npos);

    // A failed reallocation keeps the old block.
    void* ptr = TEVLO_MALLOC(kMemDefault, 32);
    // A known pattern lets the checks below tell an untouched block from one that was released or
    // overwritten by the failed call.
    memset(ptr, 0x5a, 32);
    EXPECT_EQ(ReallocateWithLabel(ptr, kHugeSize, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, "", 0), nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(ptr)[31], 0x5a);
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemDefault)->Owns(ptr));
    TEVLO_FREE(kMemDefault, ptr);

    // Products that overflow are refused, not wrapped.
    EXPECT_EQ(AllocateZeroedWithLabel(SIZE_MAX / 2, 4, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, "", 0), nullptr);
}

namespace
{
// The console hook is a plain function without a context argument, so its findings travel through
// these globals.
int g_ReportsSeen = 0;
// Starts as a non-null marker, so the later null check also proves that the nested allocation ran.
void* g_NestedResult = reinterpret_cast<void*>(1);

// A console hook that itself runs out of memory while the report prints.
int ExhaustingIntercept(int, const char* format, va_list args)
{
    // Longer output is cut at 255 characters, which does no harm because the phrase searched for
    // opens the report.
    char buffer[256];
    vsnprintf(buffer, sizeof(buffer), format, args);
    if (strstr(buffer, "Could not allocate memory") != nullptr)
    {
        ++g_ReportsSeen;
        // Runs while the outer report is still printing. If it were reported too, its text would
        // enter this hook again and raise the count beyond the expected 2.
        g_NestedResult = AllocateWithLabel(kHugeSize, 16, kMemDefault, kAllocateOptionNone, "nested.cpp", 1);
    }
    return 0;
}
}

TEST(MemoryManagerTest, ExhaustionInsideTheReportIsNotReportedAgain)
{
    if (!RealOutOfMemoryIsTestable())
        GTEST_SKIP() << "instrumented allocators stop the process instead";
    // Reset so that a repeated run starts counting from zero.
    g_ReportsSeen = 0;
    SetConsolePrintIntercept(ExhaustingIntercept);
    void* result = AllocateWithLabel(kHugeSize, 16, kMemDefault, kAllocateOptionNone, "outer.cpp", 2);
    // Removed before the later allocation that fails on purpose, so that report does not run the
    // hook again.
    SetConsolePrintIntercept(nullptr);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(g_NestedResult, nullptr);
    // Once through ConsolePrintf, once through the log entry's printer.
    EXPECT_EQ(g_ReportsSeen, 2);
    // The guard is lifted once the report is done.
    LogCapture capture;
    // An ordinary failure after the nested one must be reported in full. It would stay silent if
    // the guard were still set.
    EXPECT_EQ(AllocateWithLabel(kHugeSize, 16, kMemDefault, kAllocateOptionNone, "after.cpp", 3), nullptr);
    EXPECT_NE(capture.AllText().find("Line:3 in after.cpp"), std::string::npos);
}

TEST(MemoryManagerTest, ZeroedAllocationClearsTheBlock)
{
    // Leaves 0xff bytes in the temp stack before the zeroed request. Fresh memory is often zero
    // already and could hide a missing clear.
    void* dirty = TEVLO_MALLOC(kMemTempAlloc, 256);
    memset(dirty, 0xff, 256);
    TEVLO_FREE(kMemTempAlloc, dirty);
    // 16 elements of 16 bytes make 256, the size just released, so the request is meant to land on
    // the dirtied bytes.
    unsigned char* zeroed = static_cast<unsigned char*>(TEVLO_CALLOC(kMemTempAlloc, 16, 16));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(zeroed[i], 0) << i;
    TEVLO_FREE(kMemTempAlloc, zeroed);
}

TEST(MemoryManagerTest, DuplicateExternalRegistrationIsLoggedAndKeepsTheFirstRecord)
{
    // Only the address matters, as the key of the record. Registration does not allocate this
    // memory, and static storage keeps the address valid throughout.
    static int resource;
    void* address = &resource;
    LogCapture capture;
    RegisterExternalAllocation(address, 100, nullptr, "first.cpp", 10);
    EXPECT_TRUE(capture.LogEntries().empty());
    RegisterExternalAllocation(address, 200, nullptr, "second.cpp", 20);
    ASSERT_EQ(capture.LogEntries().size(), 1u);
    char expected[256];
    // The expected text is built with the same %p conversion, so it follows whatever pointer
    // format the platform prints.
    snprintf(expected, sizeof(expected), "allocation 0x%p already registered @ first.cpp:l10 size 100; now calling from second.cpp:l20 size 200?", address);
    // Compares only as many characters as were built, so anything logged after the question mark
    // is ignored.
    EXPECT_EQ(capture.LogEntries()[0].text.substr(0, strlen(expected)), expected);
    EXPECT_EQ(capture.LogEntries()[0].line, 1151);
    EXPECT_EQ(capture.LogEntries()[0].mode, int(kLogModeError));
    // The first record is still the one that answers.
    RegisterExternalAllocation(address, 300, nullptr, "third.cpp", 30);
    ASSERT_EQ(capture.LogEntries().size(), 2u);
    EXPECT_NE(capture.LogEntries()[1].text.find("@ first.cpp:l10 size 100;"), std::string::npos);

    UnregisterExternalAllocation(address);
    // Unregistering null must be harmless and must not log.
    UnregisterExternalAllocation(nullptr);
    // The address was unregistered, so it is free for a new record and the entry count stays at 2.
    RegisterExternalAllocation(address, 100, nullptr, "again.cpp", 40);
    EXPECT_EQ(capture.LogEntries().size(), 2u);
    // Clears the record so that a repeated run does not find the address already registered.
    UnregisterExternalAllocation(address);
}

TEST(MemoryManagerTest, ThreadsAllocateAndReleaseEachOthersBlocks)
{
    constexpr int kThreads = 4;
    constexpr int kBlocks = 2000;
    const MemoryLabel labels[] = {kMemDefault, kMemNewDelete, kMemTempAlloc, kMemBaseObject, kMemTexture, kMemStaticString};
    // Sized before the threads start, and each worker appends only to its own element, so no lock
    // is needed.
    std::vector<std::vector<std::pair<void*, MemoryLabel>>> produced(kThreads);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The index is captured by value because the loop changes it while threads are starting.
        // The shared containers are captured by reference and outlive the joins.
        threads.emplace_back([&, t] {
            ThreadInitializeMemory();
            for (int i = 0; i < kBlocks; ++i)
            {
                // The offset t makes the workers start on different labels: thread 0 with
                // kMemDefault, thread 3 with kMemBaseObject.
                const MemoryLabel label = labels[(i + t) % 6];
                // Sizes run from 16 to 715 and jump around: i = 1 gives 53, i = 18 gives 682, and
                // i = 19 wraps to 19.
                const size_t size = 16 + size_t((i * 37) % 700);
                void* ptr = AllocateWithLabel(size, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
                if (ptr == nullptr)
                {
                    failures++;
                    continue;
                }
                // Writes the full requested size, so overlapping or undersized blocks have a
                // chance to do visible damage.
                memset(ptr, t, size);
                // Temp blocks belong to this thread's stack, which goes away with the cleanup
                // below, so they are never handed to the main thread.
                if (label == kMemTempAlloc)
                    FreeWithLabel(ptr, label);
                else
                    produced[t].push_back({ptr, label});
            }
            ThreadCleanupMemory();
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The main thread releases what the workers kept, under swapped labels.
    for (int t = 0; t < kThreads; ++t)
    {
        for (size_t i = 0; i < produced[t].size(); ++i)
        {
            const auto& [ptr, label] = produced[t][i];
            BaseAllocator* owner = GetMemoryManager().FindAllocatorContainingPtr(ptr);
            ASSERT_NE(owner, nullptr);
            ASSERT_EQ(owner, GetMemoryManager().GetAllocator(label));
            // The index counts kept blocks, so it drifts away from the allocating label. Thread
            // 0's third kept block comes from kMemBaseObject and is released under kMemTempAlloc.
            FreeWithLabel(ptr, labels[i % 6]);
            // The fall-back heap answers by address range and would still claim the released
            // block.
            if (owner != GetMemoryManager().GetFallbackAllocator())
            {
                ASSERT_FALSE(owner->Owns(ptr));
            }
        }
    }
    EXPECT_EQ(failures.load(), 0);
}

TEST(MemoryManagerTest, OverviewListsEveryRegisteredAllocator)
{
    char text[2048] = "head\n";
    // Appends after the text already in the buffer. The size passed is that of the whole buffer,
    // not of the space left.
    GetMemoryManager().AppendMemoryOverview(text, sizeof(text));
    const std::string overview = text;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(overview.rfind("head\nMemory overview\n\n", 0), 0u);
    EXPECT_NE(overview.find("\n[ ALLOC_PROFILER ] used: "), std::string::npos);
    // The heading alone takes 17 characters, so the list is cut off early. The result must fill 23
    // characters and keep the terminator.
    char tiny[24] = "";
    GetMemoryManager().AppendMemoryOverview(tiny, sizeof(tiny));
    EXPECT_EQ(strlen(tiny), sizeof(tiny) - 1);
}

// Runs in a child process: shutting the runtime down cannot be undone.
TEST(MemoryManagerDeathTest, AfterShutdownTheFallbackHeapServesAndOldBlocksAreLeftAlone)
{
    // In this style the child is forked and goes straight on with the statement, inheriting the
    // runtime that is already started.
    testing::FLAGS_gtest_death_test_style = "fast";
    // Each failed check leaves with its own code, 2 to 6, so the exit status tells which step
    // broke, and 0 means all passed. Blocks are taken before the shutdown so that their late
    // release can be tried afterwards. The shutdown is called twice because a second call must do
    // nothing. Using _exit skips static destructors and exit handlers in the child.
    EXPECT_EXIT(
        {
            void* fromDefault = TEVLO_MALLOC(kMemDefault, 100);
            void* fromTemp = TEVLO_MALLOC(kMemTempAlloc, 100);
            int* fromNew = new int(3);
            void* toMove = TEVLO_MALLOC(kMemTexture, 100);
            memset(toMove, 1, 100);
            ShutdownPlayerRuntime();
            ShutdownPlayerRuntime();
            MemoryManager& manager = GetMemoryManager();
            if (manager.IsActive() || manager.GetAllocatorCount() != 0)
                _exit(2);
            for (int label = 0; label < kMemLabelCount; ++label)
            {
                // No label may still point at a destroyed allocator, and this includes the temp
                // label, whose stack is gone too.
                if (manager.GetAllocator(MemoryLabel(label)) != manager.GetFallbackAllocator())
                    _exit(3);
            }
            // Blocks of the destroyed allocators, released by late destructors.
            TEVLO_FREE(kMemDefault, fromDefault);
            TEVLO_FREE(kMemTempAlloc, fromTemp);
            delete fromNew;
            // New requests, whatever the label, go to the fall-back heap.
            void* late = TEVLO_MALLOC(kMemTexture, 1000);
            int* lateNew = new int(4);
            if (!manager.GetFallbackAllocator()->Owns(late))
                _exit(4);
            late = TEVLO_REALLOC(kMemTexture, late, 5000);
            if (!manager.GetFallbackAllocator()->Owns(late))
                _exit(5);
            TEVLO_FREE(kMemTexture, late);
            delete lateNew;
            // A block without a live owner cannot be moved: null, nothing touched.
            if (TEVLO_REALLOC(kMemTexture, toMove, 200) != nullptr)
                _exit(6);
            ThreadInitializeMemory();
            ThreadCleanupMemory();
            FrameMaintenanceMemory(true);
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}
