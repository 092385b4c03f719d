/*
 * Checks that an animator controller survives being written and read, and that damaged data is
 * refused. Most tests build a controller from one small description, write it to a byte array,
 * sometimes change bytes in that array, and read it into a fresh controller. They then look at the
 * constant, the stored size, the name table or the binding set, and at the captured log. A refused
 * read shows as a null constant plus at least one log line, while a good read keeps the log empty.
 * Two further tests go through the data builder's clips and controllers.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ControllerBuilder.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

using namespace kinetra;

namespace
{
// The parameter in Figure, the condition that tests it and the check after reading back all use
// this ID and have to agree.
const uint32_t kRun = NameToID("Run");

AnimatorController* NewController()
{
    return static_cast<AnimatorController*>(Object::Produce(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// Two looping states on one layer: Idle goes to Walk while Run is set, and Walk has an exit-time
// transition at 0.9. The Idle-to-Walk transition also serves as the any-state one. The tests rely
// on these numbers: two states, one transition each with one condition, and clip IDs 1 and 2.
ControllerDescription Figure()
{
    ControllerDescription d;
    // Run is a bool and Speed the only float, so Speed's default of 0.5 becomes entry 0 of the
    // float values.
    d.parameters = {{kRun, kBoolType}, {NameToID("Speed"), kFloatType, 0.5f}};
    StateMachineDescription machine;
    machine.states = {MakeClipState(NameToID("Idle"), 1, 0, true), MakeClipState(NameToID("Walk"), 2, 1, true)};
    TransitionDescription walk;
    walk.destination = 1;
    walk.duration = 0.25f;
    walk.conditions = {{kConditionIf, kRun}};
    machine.states[0].transitions = {walk};
    TransitionDescription back;
    back.conditions = {{kConditionExitTime, 0, 0, 0.9f}};
    machine.states[1].transitions = {back};
    machine.anyStateTransitions = {walk};
    d.stateMachines = {machine};
    d.layers = {LayerDescription()};
    return d;
}

AnimatorController* BuildController(const ControllerDescription& d, int clipCount)
{
    AnimatorController* controller = NewController();
    // The slots hold no clips; the count is what matters here, as it has to cover the clips the
    // leaves index, two for Figure.
    controller->GetAnimationClips().resize(size_t(clipCount));
    // The text differs from the string that was hashed, so a lookup that returns it must have used
    // this table.
    controller->GetNameTable()[NameToID("Idle")] = "Base Layer.Idle";
    // BeginController's result feeds the build and EndController takes the finished constant. If
    // that fails, the test is marked failed but the controller is still returned, so the caller
    // can destroy it.
    EXPECT_TRUE(controller->EndController(BuildControllerConstant(d, controller->BeginController())));
    return controller;
}

ByteVector Write(AnimatorController& controller)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    controller.Transfer(write);
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

AnimatorController* Read(const ByteVector& bytes)
{
    AnimatorController* controller = NewController();
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(storage, 0, bytes.size());
    controller->Transfer(read);
    read.GetCachedReader().EndRead();
    // Woken even when the transfer refused the bytes. Callers therefore always get a controller,
    // and have to check its constant to learn whether the read worked.
    controller->AwakeFromLoad(kDidLoadFromDisk);
    return controller;
}

// Offset of the first occurrence of a 32-bit word after `from`.
size_t FindWord(const ByteVector& bytes, uint32_t word, size_t from = 0)
{
    // Steps by single bytes, so the word need not be aligned. Testing i + 4 against the size keeps
    // the comparison inside the array, and for arrays shorter than four bytes the loop simply does
    // not run, where subtracting from the unsigned size would wrap.
    for (size_t i = from; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], &word, 4) == 0)
            return i;
    // The array's size stands for not found, so callers compare the result with the size before
    // they index with it.
    return bytes.size();
}
} // namespace

TEST(AnimatorController, WrittenControllersReadBackTheSame)
{
    AnimatorController* source = BuildController(Figure(), 2);
    const ByteVector bytes = Write(*source);
    LogCapture log;
    AnimatorController* copy = Read(bytes);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
    const ControllerConstant* constant = copy->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    ASSERT_EQ(constant->m_LayerCount, 1u);
    const StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    ASSERT_EQ(machine.m_StateConstantCount, 2u);
    const StateConstant& idle = *machine.m_StateConstantArray[0];
    EXPECT_EQ(idle.m_NameID, NameToID("Idle"));
    EXPECT_TRUE(idle.m_Loop);
    ASSERT_EQ(idle.m_TransitionConstantCount, 1u);
    EXPECT_FLOAT_EQ(idle.m_TransitionConstantArray[0]->m_TransitionDuration, 0.25f);
    EXPECT_EQ(idle.m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_EventID, kRun);
    EXPECT_EQ(machine.m_AnyStateTransitionConstantCount, 1u);
    EXPECT_FLOAT_EQ(machine.m_StateConstantArray[1]->m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_ExitTime, 0.9f);
    // The leaf still carries the clip ID given to MakeClipState, which is 1 for Idle.
    EXPECT_EQ(idle.m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID, 1u);
    EXPECT_FLOAT_EQ(constant->m_DefaultValues->m_FloatValues[0], 0.5f);
    EXPECT_EQ(copy->LookupName(NameToID("Idle")), "Base Layer.Idle");
    EXPECT_EQ(copy->LookupName(12345), "");
    // The stored size held the whole constant in one reserved block.
    EXPECT_NE(copy->GetControllerSize(), 0u);
    // Writing the copy gives the same bytes.
    EXPECT_EQ(Write(*copy), bytes);
    DestroyObjectChecked(copy, true);
    DestroyObjectChecked(source, true);
}

// The size written is the size stored, not what the constant took after a
// reserve too small for it.
TEST(AnimatorController, WritesTheConstantSizeItRead)
{
    AnimatorController* source = BuildController(Figure(), 2);
    ByteVector bytes = Write(*source);
    // Finding the field by its value avoids fixing the layout of what is written ahead of it.
    const size_t at = FindWord(bytes, source->GetControllerSize());
    ASSERT_LT(at, bytes.size());
    const uint32_t small = 64;
    std::memcpy(&bytes[at], &small, 4);
    AnimatorController* copy = Read(bytes);
    ASSERT_NE(copy->GetControllerConstant(), nullptr);
    EXPECT_EQ(copy->GetControllerSize(), small);
    const ByteVector again = Write(*copy);
    // With equal lengths, the offset found in the first write marks the same field in the second.
    ASSERT_EQ(again.size(), bytes.size());
    uint32_t written = 0;
    std::memcpy(&written, &again[at], 4);
    EXPECT_EQ(written, small);
    DestroyObjectChecked(copy, true);
    DestroyObjectChecked(source, true);
}

// The binding set is built when the controller loads, once.
TEST(AnimatorController, TheBindingSetIsBuiltOnLoadAndKept)
{
    AnimatorController* source = BuildController(Figure(), 2);
    AnimatorController* copy = Read(Write(*source));
    // Asked before GetBindingSet, which can build a set on demand. A set found here can only come
    // from the load inside Read.
    const ControllerBindingSet* set = copy->GetBuiltBindingSet();
    ASSERT_NE(set, nullptr);
    copy->AwakeFromLoad(kDidLoadFromDisk);
    // The same address after a second wake shows that the set was kept and not built again.
    EXPECT_EQ(copy->GetBuiltBindingSet(), set);
    EXPECT_EQ(copy->GetBindingSet(), set);
    DestroyObjectChecked(copy, true);
    DestroyObjectChecked(source, true);
}

TEST(AnimatorController, ANeverReadControllerWritesAnEmptyConstant)
{
    AnimatorController* empty = NewController();
    AnimatorController* copy = Read(Write(*empty));
    // Having no layers differs from being refused: the constant exists and counts zero layers,
    // where refused bytes leave it null.
    ASSERT_NE(copy->GetControllerConstant(), nullptr);
    EXPECT_EQ(copy->GetControllerConstant()->m_LayerCount, 0u);
    EXPECT_EQ(copy->GetControllerSize(), 0u);
    DestroyObjectChecked(copy, true);
    DestroyObjectChecked(empty, true);
}

// Each case spoils its own copy of one good write, so the cases do not affect each other. A
// refusal has to leave the constant null and log something, and the controller must still be fit
// to be destroyed.
TEST(AnimatorController, DamagedBytesAreRefusedWithAnError)
{
    AnimatorController* source = BuildController(Figure(), 2);
    const ByteVector good = Write(*source);
    DestroyObjectChecked(source, true);
    struct Case
    {
        const char* name;
        std::function<void(ByteVector&)> spoil;
    } cases[] = {
        {"cut after the size", [](ByteVector& b) { b.resize(b.size() / 4); }},
        {"cut in the middle", [](ByteVector& b) { b.resize(b.size() / 2); }},
        {"cut before the clip list", [](ByteVector& b) { b.resize(b.size() - 12); }},
        {"a destination past the states",
            [](ByteVector& b) {
                // The exit-time transition's destination follows its one
                // condition, whose last word is the exit time 0.9.
                const size_t exitTime = FindWord(b, 0x3f666666u);
                ASSERT_LT(exitTime, b.size());
                // Figure's machine has states 0 and 1, so 7 lies outside.
                const uint32_t seven = 7;
                std::memcpy(&b[exitTime + 4], &seven, 4);
            }},
        {"a huge layer count",
            [](ByteVector& b) {
                // The layer count follows the name (length, text, padding) and the size.
                const uint32_t huge = 0x7fffffff;
                std::memcpy(&b[4 + 4 + 4], &huge, 4);
            }},
    };
    for (const Case& c : cases)
    {
        ByteVector bytes = good;
        c.spoil(bytes);
        LogCapture log;
        AnimatorController* copy = Read(bytes);
        EXPECT_EQ(copy->GetControllerConstant(), nullptr) << c.name;
        EXPECT_GE(log.Count(), 1u) << c.name;
        DestroyObjectChecked(copy, true);
    }
}

TEST(AnimatorController, AChangedClipDropsTheBindingSet)
{
    DataFolderBuilder builder;
    AnimationClipDescription d;
    d.name = "idle";
    ClipFloatCurve alpha;
    alpha.path = "S";
    alpha.attribute = "m_Color.a";
    alpha.classID = 212;
    alpha.curve.AddKey(Keyframe(0, 0));
    alpha.curve.AddKey(Keyframe(1, 1));
    d.floats = {alpha};
    AnimationClip* clip = AddAnimationClip(builder, "sharedassets0.assets", d);
    AnimatorController* controller = BuildController(Figure(), 2);
    // Both slots are filled before the first GetBindingSet, because that call builds the set from
    // the clips listed at that moment.
    controller->GetAnimationClips()[0] = clip;
    controller->GetAnimationClips()[1] = clip;
    const ControllerBindingSet* set = controller->GetBindingSet();
    ASSERT_NE(set, nullptr);
    // The set points at the clip's own muscle clip and not at a copy, so it depends on that clip
    // staying as it was.
    EXPECT_EQ(set->animationSet->m_Clips[0].m_Clip, clip->GetMuscleClip());
    clip->NotifyObjectUsers(kOnDidModifyMotion);
    // The earlier pointer is not used again after the notification; the controller is asked anew.
    const ControllerBindingSet* rebuilt = controller->GetBindingSet();
    ASSERT_NE(rebuilt, nullptr);
    // One clip with one float curve gives one binding, although the clip fills two slots.
    EXPECT_EQ(rebuilt->floatBindingCount, 1u);
    DestroyObjectChecked(controller, true);
}

TEST(AnimatorController, TheBuilderWritesAControllerThePlayerReads)
{
    DataFolderBuilder builder;
    AnimatorControllerDescription description;
    description.name = "figure";
    description.controller = Figure();
    // Empty references count as listed clips: Figure's leaves need two slots, not two real clips.
    description.clips = {nullptr, nullptr};
    description.names = {"Idle", "Walk"};
    // The controller gets a file of its own, because ReadBuiltObject returns null unless the file
    // holds exactly one object.
    ASSERT_NE(AddAnimatorController(builder, "sharedassets1.assets", description), nullptr);
    LogCapture log;
    auto* loaded = dynamic_cast<AnimatorController*>(ReadBuiltObject(builder, "sharedassets1.assets"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
    EXPECT_STREQ(loaded->GetName(), "figure");
    ASSERT_NE(loaded->GetControllerConstant(), nullptr);
    EXPECT_EQ(loaded->GetControllerConstant()->m_StateMachineArray[0]->m_StateConstantCount, 2u);
    EXPECT_EQ(loaded->LookupName(NameToID("Walk")), "Walk");
    EXPECT_EQ(loaded->GetAnimationClips().size(), 2u);
    DestroyObjectChecked(loaded, true);

    // A controller whose leaves index clips it does not list is refused.
    description.clips = {nullptr};
    LogCapture refused;
    EXPECT_EQ(AddAnimatorController(builder, "sharedassets2.assets", description), nullptr);
    EXPECT_NE(refused.AllText().find("m_IndexOffset"), std::string::npos) << refused.AllText();
}
