// Reads fuzzed bytes as the stream of a controller constant. Whatever the
// reader accepts is validated; whatever passes validation is played for a
// few frames with parameter values, goto requests and delta times the
// input chooses, as an animator would, so validation must cover everything
// the state machines and blend trees rely on. An even first byte takes the
// rest as the whole stream; an odd one as (offset, byte) patches over the
// stream of a well-formed controller, so that nearly valid indices and
// counts are reached quickly.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ControllerBuilder.h"
#include "Runtime/Animation/Kinetra/ControllerConstantTransfer.h"
#include "Runtime/Animation/Kinetra/ControllerMemory.h"
#include "Fuzz/FuzzInput.h"
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"

namespace
{

constexpr uint32_t kClipCount = 4;
ByteVector g_Seed;

// Two state machines (the second played by a synchronised layer), a 1D and
// a 2D tree, own, any-state and exit-time transitions and every parameter
// kind.
void BuildSeed()
{
    using namespace kinetra;
    ControllerDescription d;
    const uint32_t x = NameToID("X"), y = NameToID("Y"), go = NameToID("Go"), jump = NameToID("Jump"), count = NameToID("Count");
    d.parameters = {{x, kFloatType}, {y, kFloatType}, {go, kBoolType}, {jump, kTriggerType}, {count, kIntType}};
    StateMachineDescription machine;
    machine.motionSetCount = 2;
    StateDescription idle = MakeClipState(1, 10, 0, true);
    StateDescription blend;
    blend.nameID = 2;
    BlendTreeDescription tree;
    BlendNodeDescription root, twoD;
    root.eventID = x;
    root.children = {1, 2};
    root.thresholds = {0, 1};
    twoD.blendType = kBlend2dSimpleDirectional;
    twoD.eventID = x;
    twoD.eventYID = y;
    twoD.children = {3, 4, 5};
    twoD.positions = {{1, 0}, {0, 1}, {0, 0}};
    BlendNodeDescription a, b, c, e;
    a.clipID = 10;
    b.clipID = 11;
    c.clipID = 12;
    e.clipID = 13;
    e.duration = -1.0f;
    tree.nodes = {root, a, twoD, b, c, e};
    blend.blendTrees = {tree};
    blend.motionSets = {{0, {10, 11, 12, 13}, 0}, {-1, {}, 0}};
    idle.motionSets.push_back({0, {10}, 0});
    TransitionDescription toBlend;
    toBlend.destination = 1;
    toBlend.duration = 0.3f;
    toBlend.atomic = false;
    toBlend.conditions = {{kConditionIf, go}, {kConditionGreater, x, 0.1f}};
    TransitionDescription back;
    back.destination = 0;
    back.duration = 0.2f;
    back.conditions = {{kConditionExitTime, 0, 0, 0.75f}, {kConditionNotEqual, count, 3.0f}};
    idle.transitions = {toBlend};
    blend.transitions = {back};
    machine.states = {idle, blend};
    TransitionDescription any;
    any.destination = 0;
    any.canTransitionToSelf = true;
    any.conditions = {{kConditionIf, jump}};
    machine.anyStateTransitions = {any};
    StateMachineDescription second;
    second.states = {MakeClipState(3, 12, 2, false, -1.0f)};
    d.stateMachines = {machine, second};
    LayerDescription base, synced, other;
    synced.motionSet = 1;
    synced.syncedLayerAffectsTiming = true;
    other.stateMachine = 1;
    other.blendingMode = 1;
    d.layers = {base, synced, other};
    memory::ChainedAllocator blob;
    ControllerConstant* constant = BuildControllerConstant(d, blob);
    MemoryCacheWriter storage(g_Seed);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    WriteControllerConstant(*constant, write, blob);
    write.GetCachedWriter().CompleteWriting();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    BuildSeed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kinetra;
    if (size == 0)
        return 0;
    ByteVector bytes = FuzzBytesOverSeed(data, size, g_Seed);
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(storage, 0, bytes.size());
    memory::ChainedAllocator blob;
    ControllerConstant* constant = memory::Construct<ControllerConstant>(blob);
    const bool accepted = ReadControllerConstant(*constant, read, blob);
    read.GetCachedReader().EndRead();
    std::string error;
    if (!accepted || !ValidateControllerConstant(*constant, kClipCount, error))
        return 0;

    ClipMuscleConstant lengths[kClipCount];
    AnimationSetClip clips[kClipCount];
    for (uint32_t i = 0; i < kClipCount; ++i)
    {
        lengths[i].m_StopTime = float(i + 1) * 0.5f;
        clips[i].m_Clip = i == 3 ? nullptr : &lengths[i];
        clips[i].m_ClipIndex = int32_t(i);
    }
    memory::KinetraAllocator heap(kMemAnimation);
    ControllerMemory* memory = CreateControllerMemory(*constant, heap);
    // Clip slots are sized from the trees; cap them so a fuzzed tree of a
    // million leaves does not make the run about allocation.
    const uint32_t slots = ComputeClipSlotCount(*constant);
    ControllerWorkspace* workspace = slots <= 4096 ? CreateControllerWorkspace(*constant, slots, heap) : nullptr;
    std::vector<GotoStateRequest> requests(constant->m_LayerCount);
    if (memory != nullptr && workspace != nullptr)
    {
        ValueArray& values = *memory->m_Values;
        for (size_t frame = 0; frame < 8; ++frame)
        {
            for (uint32_t f = 0; f < values.m_FloatCount; ++f)
                values.m_FloatValues[f] = FuzzFloatAt(data, size, frame * 131 + f * 17);
            for (uint32_t b = 0; b < values.m_BoolCount; ++b)
                values.m_BoolValues[b] = uint8_t(data[(frame * 7 + b) % size] & 1);
            if (!requests.empty() && memory->m_StateMachineCount != 0 && (data[frame % size] & 6) == 6)
            {
                requests[0].m_StateID = uint32_t(data[(frame + 3) % size] & 3);
                requests[0].m_NormalizedTime = FuzzFloatAt(data, size, frame * 29);
                memory->m_StateMachineMemory[0]->m_ActiveGotoState = true;
            }
            const ClipRecords records{clips, kClipCount};
            EvaluateStateMachines(*constant, FuzzFloatAt(data, size, frame * 977), requests.data(), *memory, *workspace, records);
        }
    }
    DestroyControllerWorkspace(workspace, heap);
    DestroyControllerMemory(memory, heap);
    return 0;
}
