/*
 * Checks that the memory of a running controller can be copied into one relocatable block and
 * stepped on from there. A two-layer controller is stepped into the middle of a blend and cloned
 * to the heap, and that clone is cloned again into a caller's buffer. The source and the second
 * copy are then stepped side by side and compared frame by frame. A second test covers a
 * controller without layers and an allocator that has no memory.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Animation/Kinetra/MemorySnapshot.h"
#include "Runtime/Animation/Kinetra/Tests/ControllerTestSupport.h"

using namespace kinetra;
using namespace kinetra_test;

namespace
{
const uint32_t kIdle = NameToID("Idle");
const uint32_t kWalk = NameToID("Walk");
const uint32_t kGo = NameToID("Go");

// Two layers over one state machine each: Idle (1 s) goes to Walk (2 s)
// on a bool, Walk back on exit time.
ControllerDescription TwoLayers()
{
    ControllerDescription d;
    // kGo is the only bool, so it lands at index 0 of the bool values, which the clone test reads
    // directly.
    d.parameters = {{kGo, kBoolType}, {NameToID("Speed"), kFloatType, 0.25f}};
    StateMachineDescription machine;
    machine.states = {MakeClipState(kIdle, 1, 0, true), MakeClipState(kWalk, 2, 1, true)};
    TransitionDescription go;
    go.destination = 1;
    go.duration = 0.25f;
    go.conditions = {{kConditionIf, kGo}};
    TransitionDescription back;
    back.destination = 0;
    back.conditions = {{kConditionExitTime, 0, 0, 0.9f}};
    machine.states[0].transitions = {go};
    machine.states[1].transitions = {back};
    // Each layer gets its own copy of the machine, so a clone has two state machine records to
    // carry although their content is alike.
    d.stateMachines = {machine, machine};
    LayerDescription second;
    second.stateMachine = 1;
    second.defaultWeight = 0.5f;
    d.layers = {LayerDescription(), second};
    return d;
}

// Tests the start of a record against the half-open range from block to block + size: with size
// 64, offset 63 is inside and offset 64 is not.
bool Inside(const void* p, const void* block, size_t size)
{
    const auto* b = static_cast<const uint8_t*>(block);
    return p >= block && static_cast<const uint8_t*>(p) < b + size;
}

// Allocates nothing.
class NoMemory final : public memory::Allocator
{
public:
    void* Allocate(size_t, size_t) override { return nullptr; }
    void Deallocate(void*) override {}
};
} // namespace

TEST(MemorySnapshot, ACloneIsOneSelfContainedBlockThatEvaluatesLikeItsSource)
{
    TestController source(TwoLayers(), {1.0f, 2.0f});
    source.SetBool(kGo, true);
    // The first step starts the blend from Idle to Walk at 0 and the second brings it to 0.1 s of
    // its 0.25 s, so the clone is taken halfway between two states.
    source.Step(0.1f);
    source.Step(0.1f);
    ASSERT_TRUE(source.Machine().m_InTransition);
    memory::KinetraAllocator heap(kMemAnimation);
    size_t size = 0;
    ControllerMemory* clone = CloneControllerMemory(source.Memory(), source.Constant(), heap, size);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(size % 16, 0u);
    EXPECT_EQ(size, GetControllerMemorySnapshotSize(source.Constant()));
    // Every record lies inside the block, none in the source's.
    ASSERT_EQ(clone->m_StateMachineCount, 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const StateMachineMemory* m = clone->m_StateMachineMemory[i].Get();
        EXPECT_TRUE(Inside(m, clone, size));
        EXPECT_TRUE(Inside(m->m_MotionSetAutoWeightArray.Get(), clone, size));
        EXPECT_NE(m, source.Memory().m_StateMachineMemory[i].Get());
        EXPECT_EQ(m->m_CurrentStateIndex, source.Machine(i).m_CurrentStateIndex);
        EXPECT_EQ(m->m_InTransition, source.Machine(i).m_InTransition);
        EXPECT_FLOAT_EQ(m->m_CurrentStatePreviousTime, source.Machine(i).m_CurrentStatePreviousTime);
        EXPECT_FLOAT_EQ(m->m_TransitionTime, source.Machine(i).m_TransitionTime);
    }
    EXPECT_TRUE(Inside(clone->m_LayerWeights.Get(), clone, size));
    EXPECT_FLOAT_EQ(clone->m_LayerWeights[1], 0.5f);
    EXPECT_TRUE(Inside(clone->m_Values.Get(), clone, size));
    EXPECT_TRUE(Inside(clone->m_Values->m_BoolValues.Get(), clone, size));
    EXPECT_EQ(clone->m_Values->m_BoolValues[0], 1);

    // A copy of the block elsewhere is still whole: its offsets are its own.
    std::vector<uint8_t> moved(size + 16);
    // Rounds the address up to a multiple of 16, which skips at most 15 bytes; the 16 spare bytes
    // in the vector leave room for that.
    void* place = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(moved.data()) + 15) & ~uintptr_t(15));
    ControllerMemory* restored = CloneControllerMemoryInPlace(*clone, source.Constant(), place, size);
    ASSERT_EQ(static_cast<void*>(restored), place);
    EXPECT_TRUE(Inside(restored->m_StateMachineMemory[1].Get(), place, size));
    // A block too small takes nothing.
    EXPECT_EQ(CloneControllerMemoryInPlace(*clone, source.Constant(), place, 32), nullptr);

    // The clone (moved elsewhere, too) goes on exactly as the source.
    for (int frame = 0; frame < 40; ++frame)
    {
        // Both get the same 40 frames of 0.05 s, 2 s in all, so the blend in progress also
        // finishes in both. The refused call above was given this same buffer, so damage done by
        // it can show here too.
        source.Step(0.05f);
        source.StepMemory(0.05f, *restored);
        for (uint32_t i = 0; i < 2; ++i)
        {
            const StateMachineMemory& s = source.Machine(i);
            const StateMachineMemory& r = *restored->m_StateMachineMemory[i];
            ASSERT_EQ(r.m_CurrentStateIndex, s.m_CurrentStateIndex) << frame;
            ASSERT_EQ(r.m_NextStateIndex, s.m_NextStateIndex) << frame;
            ASSERT_EQ(r.m_InTransition, s.m_InTransition) << frame;
            ASSERT_FLOAT_EQ(r.m_CurrentStatePreviousTime, s.m_CurrentStatePreviousTime) << frame;
            ASSERT_FLOAT_EQ(r.m_TransitionTime, s.m_TransitionTime) << frame;
        }
    }
    // One call frees the clone with its nested records, as they share its block. The restored copy
    // belongs to the vector.
    heap.Deallocate(clone);
}

TEST(MemorySnapshot, EmptyControllersAndFailedAllocations)
{
    // No layers and no state machines: the record and the parameters only.
    ControllerDescription empty;
    empty.parameters = {{kGo, kBoolType}};
    TestController none(empty, {});
    memory::KinetraAllocator heap(kMemAnimation);
    size_t size = 0;
    ControllerMemory* clone = CloneControllerMemory(none.Memory(), none.Constant(), heap, size);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->m_StateMachineCount, 0u);
    EXPECT_EQ(clone->m_StateMachineMemory.Get(), nullptr);
    EXPECT_EQ(clone->m_LayerWeights.Get(), nullptr);
    EXPECT_NE(clone->m_Values.Get(), nullptr);
    heap.Deallocate(clone);
    // Out of memory: no clone, the size still told.
    NoMemory nothing;
    // Cleared first, since the successful clone above left its size here and the check below must
    // see what the failed call wrote.
    size = 0;
    EXPECT_EQ(CloneControllerMemory(none.Memory(), none.Constant(), nothing, size), nullptr);
    EXPECT_GT(size, 0u);
}
