/*
 * Runs small controllers over constant clips and checks the values, played clips and parameters
 * that come out. LayerFixture builds what an animator needs, and its Step evaluates the state
 * machines first and the layers second, since the layers read the states and blend factors the
 * first call leaves in memory and workspace. Tests set bool parameters, step and compare with
 * hand-computed mixes; because the clips do not change over time, a changed value comes from the
 * weights. Two tests call CopyClipValues directly, and the last compares stepping one by one with
 * a single EvaluateControllers call.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>
#include <cstring>
#include "Runtime/Animation/Kinetra/ControllerBuilder.h"
#include "Runtime/Animation/Kinetra/ControllerEvaluation.h"
#include "Runtime/Animation/Kinetra/LayerEvaluation.h"
#include "Runtime/Animation/Kinetra/Tests/ClipTestSupport.h"

using namespace kinetra;
using namespace kinetra_test;

namespace
{
const uint32_t kGo = NameToID("Go");
const uint32_t kFire = NameToID("Fire");
const uint32_t kSpeed = NameToID("Speed");

// Every clip has five constant curves: a position (0..2), a float (3) and
// an object-reference number (4). The values are one position, two floats
// (the second never animated) and one object reference.
const int16_t kPositionMap[] = {0};
// A map entry is the number of the value's first curve, and -1 means no curve drives it, so the
// second float takes its default.
const int16_t kFloatMap[] = {3, -1};
const int16_t kReferenceMap[] = {4};
// Three distinct numbers, none equal to the default 999 or to 0, so a result tells which entry was
// picked.
const int32_t kReferences[] = {501, 502, 503};

// MakeClip(5, 1.5f, 2) gives position (5, 6, 7), float 1.5 and table entry 2, which is 503.
std::unique_ptr<TestClip> MakeClip(float x, float f, float reference)
{
    TestClipCurves curves;
    curves.constants = {x, x + 1, x + 2, f, reference};
    return std::make_unique<TestClip>(curves);
}

// Owns one animator with its controller, clips and working memory. The set holds raw pointers into
// the vectors below, so those vectors must keep their size once the constructor is done.
class LayerFixture
{
public:
    // States A, B, C play clips 0, 1, 2; layer 1 (when given) plays clip 3.
    LayerFixture(const ControllerDescription& description, std::vector<std::unique_ptr<TestClip>> clips)
        : heap(kMemAnimation), m_Clips(std::move(clips))
    {
        // Built inside blob, which is why the destructor has no destroy call for it.
        constant = BuildControllerConstant(description, blob);
        std::string error;
        // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(ValidateControllerConstant(*constant, uint32_t(m_Clips.size()), error)) << error;
        for (size_t i = 0; i < m_Clips.size(); ++i)
        {
            AnimationSetClip record;
            // The clips sit behind unique_ptr, so this address holds even when the vector that
            // owns them moves.
            record.m_Clip = &m_Clips[i]->Constant();
            record.m_ClipIndex = int32_t(i);
            record.m_PositionCurveMap = kPositionMap;
            record.m_FloatCurveMap = kFloatMap;
            record.m_ReferenceCurveMap = kReferenceMap;
            record.m_ReferenceTable = kReferences;
            record.m_ReferenceCount = 3;
            m_Records.push_back(record);
        }
        // Taken after the loop, since push_back may have moved the records while they were being
        // added.
        set.m_ClipCount = uint32_t(m_Records.size());
        set.m_Clips = m_Records.data();
        set.m_LayerCount = constant->m_LayerCount;
        set.m_ClipSlotCount = ComputeClipSlotCount(*constant);
        values = CreateValueArrayConstant(kFloatType, 4, heap);
        const uint32_t types[] = {kPositionType, kFloatType, kFloatType, kIntType};
        // m_Index counts within the array of the entry's own type. Entries 1 and 2 are floats 0
        // and 1, while entry 3 is integer 0.
        const uint32_t indices[] = {0, 0, 1, 0};
        for (uint32_t i = 0; i < 4; ++i)
        {
            values->m_ValueArray[i].m_ID = 100 + i;
            values->m_ValueArray[i].m_Type = types[i];
            values->m_ValueArray[i].m_Index = indices[i];
        }
        set.m_ValueConstant = values;
        // -1 leaves a parameter without a curve. The array has one element per parameter, and a
        // test binds one by writing a value entry number into it.
        m_ParameterBindings.assign(constant->m_Values->m_Count, -1);
        set.m_ParameterCount = constant->m_Values->m_Count;
        set.m_ParameterBindings = m_ParameterBindings.data();
        defaults = CreateValueArray(*values, heap);
        // No test clip produces these values, so a default in the output cannot be mistaken for an
        // animated value.
        defaults->m_PositionValues[0] = float4(-1, -1, -1, 0);
        defaults->m_FloatValues[0] = -2.0f;
        defaults->m_FloatValues[1] = 7.0f;
        defaults->m_IntValues[0] = 999;
        // From here the order matters: the value arrays are laid out from the typed entries above,
        // and the layer workspace is created from the completed set.
        output = CreateValueArray(*values, heap);
        memory = CreateControllerMemory(*constant, heap);
        workspace = CreateControllerWorkspace(*constant, set.m_ClipSlotCount, heap);
        layers = CreateLayerWorkspace(*constant, set, heap);
        m_Requests.resize(constant->m_LayerCount);
    }
    ~LayerFixture()
    {
        // The reverse of the order of creation. heap is a member, so it is still alive while this
        // body runs.
        DestroyLayerWorkspace(layers, heap);
        DestroyControllerWorkspace(workspace, heap);
        DestroyControllerMemory(memory, heap);
        DestroyValueArray(output, heap);
        DestroyValueArray(defaults, heap);
        DestroyValueArrayConstant(values, heap);
    }

    // Advances the animator by one frame; the result stays in output, memory and layers for the
    // test to read.
    void Step(float deltaTime)
    {
        ClipRecords clips{m_Records.data(), uint32_t(m_Records.size())};
        EvaluateStateMachines(*constant, deltaTime, m_Requests.data(), *memory, *workspace, clips);
        EvaluateLayers(*constant, set, *defaults, *memory, *workspace, *layers, *output);
    }
    // Finds the parameter's entry by id, then follows m_Index into the bool array. The id has to
    // belong to a bool parameter the controller declares, because the index found is used as it
    // is.
    void SetBool(uint32_t id, bool value)
    {
        memory->m_Values->m_BoolValues[constant->m_Values->m_ValueArray[uint32_t(FindValueIndex(constant->m_Values.Get(), id))].m_Index] =
            value;
    }
    // The first float of the output, driven by curve 3 and the value most tests follow.
    float F() const { return output->m_FloatValues[0]; }

    // The allocators are declared before the pointers and vectors, so they are ready when the
    // constructor body runs and are destroyed last.
    memory::ChainedAllocator blob;
    memory::KinetraAllocator heap;
    ControllerConstant* constant = nullptr;
    AnimationSet set;
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* output = nullptr;
    ControllerMemory* memory = nullptr;
    ControllerWorkspace* workspace = nullptr;
    LayerWorkspace* layers = nullptr;

private:
    std::vector<std::unique_ptr<TestClip>> m_Clips;
    std::vector<AnimationSetClip> m_Records;
    std::vector<int32_t> m_ParameterBindings;
    std::vector<GotoStateRequest> m_Requests;

public:
    // Change elements but not the size: set.m_ParameterBindings points at this storage.
    std::vector<int32_t>& ParameterBindings() { return m_ParameterBindings; }
    // An edit here is seen by the next Step, which reads the same records.
    AnimationSetClip& Record(size_t i) { return m_Records[i]; }
    GotoStateRequest* Requests() { return m_Requests.data(); }
};

// Leaves the state while a bool parameter is true. The destination is an index into the machine's
// states, so 2 means C.
TransitionDescription On(uint32_t parameter, uint32_t destination, float duration)
{
    TransitionDescription t;
    t.conditions = {{kConditionIf, parameter}};
    t.destination = destination;
    t.duration = duration;
    // Not atomic, so another transition may cut in while this one runs, as the interruption tests
    // need.
    t.atomic = false;
    return t;
}

ControllerDescription ThreeStates()
{
    ControllerDescription d;
    d.parameters = {{kGo, kBoolType}, {kFire, kBoolType}, {kSpeed, kFloatType}};
    StateMachineDescription machine;
    machine.states = {MakeClipState(1, 10, 0, true), MakeClipState(2, 11, 1, true), MakeClipState(3, 12, 2, true)};
    // The order sets the priority. Fire stands at 0 and can interrupt the running Go transition at
    // 1; swapping them would break the interruption tests. B and C have no transitions of their
    // own.
    machine.states[0].transitions = {On(kFire, 2, 0.5f), On(kGo, 1, 0.5f)};
    d.stateMachines = {machine};
    d.layers = {LayerDescription()};
    return d;
}

// Positions start at 1, 5 and 9, the floats are 0.5, 1.5 and 4, and the references resolve to 501,
// 503 and 502.
std::vector<std::unique_ptr<TestClip>> ThreeClips()
{
    std::vector<std::unique_ptr<TestClip>> clips;
    clips.push_back(MakeClip(1, 0.5f, 0));
    clips.push_back(MakeClip(5, 1.5f, 2));
    clips.push_back(MakeClip(9, 4.0f, 1));
    return clips;
}
} // namespace

TEST(LayerEvaluation, OneClipIsCopiedStraightAndTheRestTakesDefaults)
{
    LayerFixture fixture(ThreeStates(), ThreeClips());
    // Layer 0 plays in full whatever its weight says.
    fixture.memory->m_LayerWeights[0] = 0.3f;
    fixture.Step(0.1f);
    // Exact equality, because a single clip at full weight is copied and not run through a
    // weighted sum.
    EXPECT_EQ(fixture.output->m_PositionValues[0], float4(1, 2, 3, 0));
    EXPECT_FLOAT_EQ(fixture.F(), 0.5f);
    // No curve drives the second float, so it shows the default.
    EXPECT_FLOAT_EQ(fixture.output->m_FloatValues[1], 7.0f);
    EXPECT_EQ(fixture.output->m_IntValues[0], 501);
    // ASSERT, since the lines below read the first played entry.
    ASSERT_EQ(fixture.layers->m_PlayedCount, 1u);
    EXPECT_EQ(fixture.layers->m_Played[0].m_ClipIndex, 0);
    EXPECT_FLOAT_EQ(fixture.layers->m_Played[0].m_Weight, 1.0f);
    EXPECT_NEAR(fixture.layers->m_Played[0].m_Time, 0.1f, 1e-6f);
}

TEST(LayerEvaluation, ATransitionWeighsTheTwoStatesByTheBlendFactor)
{
    LayerFixture fixture(ThreeStates(), ThreeClips());
    fixture.SetBool(kGo, true);
    // The transition begins in this frame with no time spent in it, so the pose is still that of
    // A.
    fixture.Step(0.1f); // starts: blend 0
    EXPECT_NEAR(fixture.F(), 0.5f, 1e-6f);
    fixture.Step(0.1f); // 0.1 of a 1 s state over 0.5: blend 0.2
    EXPECT_NEAR(fixture.workspace->m_StateMachineOutput[0]->m_BlendFactor, 0.2f, 1e-6f);
    // 0.8 * 0.5 + 0.2 * 1.5 = 0.7, and for the position 0.8 + 1.0 = 1.8.
    EXPECT_NEAR(fixture.F(), 0.8f * 0.5f + 0.2f * 1.5f, 1e-5f);
    EXPECT_NEAR(fixture.output->m_PositionValues[0].x, 0.8f * 1 + 0.2f * 5, 1e-5f);
    // Integers are not mixed: the heavier state's reference wins.
    EXPECT_EQ(fixture.output->m_IntValues[0], 501);
    // Both the state being left and the one being entered report their clip.
    EXPECT_EQ(fixture.layers->m_PlayedCount, 2u);
}

// The interrupted blend starts from the pose shown when the interruption
// came, and goes on saving what it shows: each frame blends from the last.
TEST(LayerEvaluation, AnInterruptedTransitionBlendsFromThePoseLastShown)
{
    LayerFixture fixture(ThreeStates(), ThreeClips());
    fixture.SetBool(kGo, true);
    fixture.Step(0.1f);
    fixture.Step(0.1f);
    // 0.7, the value at blend factor 0.2.
    const float frozen = fixture.F();
    fixture.SetBool(kFire, true); // own transition 0 outranks the running 1
    fixture.Step(0.1f);
    ASSERT_TRUE(fixture.memory->m_StateMachineMemory[0]->m_InInterruptedTransition);
    // Had the old transition gone on to blend factor 0.4, this would be 0.9. The new one starts at
    // factor 0 from the saved pose, so 0.7 is shown again.
    EXPECT_NEAR(fixture.F(), frozen, 1e-6f);
    fixture.Step(0.1f);
    // 0.8 * 0.7 + 0.2 * 4 = 1.36.
    const float second = 0.8f * frozen + 0.2f * 4.0f;
    EXPECT_NEAR(fixture.F(), second, 1e-5f);
    fixture.Step(0.1f);
    // 0.6 * 1.36 + 0.4 * 4 = 2.416. Blending from the first saved pose each time would give 2.02
    // instead.
    EXPECT_NEAR(fixture.F(), 0.6f * second + 0.4f * 4.0f, 1e-5f);
}

// A value only the interrupted pose animated is not one of the layer's:
// while the interrupted blend runs it takes its default.
TEST(LayerEvaluation, AValueOnlyTheFrozenPoseHeldTakesItsDefault)
{
    LayerFixture fixture(ThreeStates(), ThreeClips());
    // The record stores just the pointer, so the array has to outlive the steps that read it.
    static const int16_t kNoFloat[] = {-1, -1};
    fixture.Record(2).m_FloatCurveMap = kNoFloat; // C animates no float
    fixture.SetBool(kGo, true);
    fixture.Step(0.1f);
    fixture.Step(0.1f);
    EXPECT_NEAR(fixture.F(), 0.8f * 0.5f + 0.2f * 1.5f, 1e-5f);
    fixture.SetBool(kFire, true);
    fixture.Step(0.1f);
    ASSERT_TRUE(fixture.memory->m_StateMachineMemory[0]->m_InInterruptedTransition);
    // The saved pose held 0.7 here, but C has no curve for this float, so the default wins even at
    // blend factor 0.
    EXPECT_FLOAT_EQ(fixture.F(), -2.0f);
    // The position, which C animates too, still blends from the frozen pose.
    EXPECT_NEAR(fixture.output->m_PositionValues[0].x, 0.8f * 1 + 0.2f * 5, 1e-5f);
}

TEST(LayerEvaluation, AnAdditiveLayerAddsItsWeightedDifference)
{
    ControllerDescription d = ThreeStates();
    StateMachineDescription overlay;
    overlay.states = {MakeClipState(4, 13, 3, true)};
    d.stateMachines.push_back(overlay);
    LayerDescription additive;
    additive.stateMachine = 1;
    // Mode 1 makes the layer additive: it adds to what layer 0 produced instead of replacing it.
    // Its weight counts, unlike that of layer 0.
    additive.blendingMode = 1;
    additive.defaultWeight = 0.5f;
    d.layers.push_back(additive);
    std::vector<std::unique_ptr<TestClip>> clips = ThreeClips();
    clips.push_back(MakeClip(0, 2.5f, 0));
    // The additive clip's float starts at 0.5: its difference is 2.
    clips[3]->Constant().m_ValueArrayDelta[3].m_Start = 0.5f;
    LayerFixture fixture(d, std::move(clips));
    fixture.Step(0.1f);
    // 0.5 from A plus half of 2.5 - 0.5 gives 1.5.
    EXPECT_NEAR(fixture.F(), 0.5f + 0.5f * 2.0f, 1e-5f);
}

TEST(LayerEvaluation, CurvesDriveParameters)
{
    LayerFixture fixture(ThreeStates(), ThreeClips());
    // Parameter 2 (Speed) takes value entry 1, the animated float.
    fixture.ParameterBindings()[2] = 1;
    fixture.Step(0.1f);
    // Speed is the controller's one float parameter, so it sits at float index 0, although it is
    // parameter 2.
    EXPECT_FLOAT_EQ(fixture.memory->m_Values->m_FloatValues[0], 0.5f);
}

// A controller without state machines plays nothing: the output keeps what
// it held and no curve value reaches a parameter.
TEST(LayerEvaluation, WithoutStateMachinesTheOutputAndParametersStayAsTheyWere)
{
    ControllerDescription d;
    d.parameters = {{kSpeed, kFloatType}};
    LayerFixture fixture(d, ThreeClips());
    fixture.ParameterBindings()[0] = 1;
    fixture.memory->m_Values->m_FloatValues[0] = 3.0f;
    // 5 differs from the default 7, so this also shows that defaults are not written when nothing
    // plays.
    fixture.output->m_FloatValues[1] = 5.0f;
    fixture.Step(0.1f);
    EXPECT_FLOAT_EQ(fixture.output->m_FloatValues[1], 5.0f);
    EXPECT_FLOAT_EQ(fixture.memory->m_Values->m_FloatValues[0], 3.0f);
}

TEST(LayerEvaluation, ObjectReferenceCurvesIndexOnlyInsideTheirTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float curve;
        int32_t expected;
        bool animated;
    } cases[] = {
        // The value is cut to a whole entry number, not rounded.
        {0.0f, 501, true},
        {0.9999f, 501, true},
        {1.0f, 502, true},
        {2.4f, 503, true},
        {2.6f, 503, true},
        {3.0f, 999, false},
        {-1.0f, 999, false},
        {-0.4f, 501, true},
        {std::numeric_limits<float>::quiet_NaN(), 999, false},
        {inf, 999, false},
        {1e10f, 999, false},
    };
    LayerFixture fixture(ThreeStates(), ThreeClips());
    // The curve values are written straight into the clip output, so values such as NaN can be
    // tried without building a clip for each.
    ClipOutput& clipOutput = *fixture.layers->m_ClipOutput;
    for (const Case& c : cases)
    {
        for (uint32_t i = 0; i < clipOutput.m_ValueCount; ++i)
            clipOutput.m_Values[i] = 0.0f;
        clipOutput.m_Values[4] = c.curve;
        AnimationSetClip record;
        record.m_ReferenceCurveMap = kReferenceMap;
        record.m_ReferenceTable = kReferences;
        record.m_ReferenceCount = 3;
        // Cleared to a number that no case expects, so a result left over from the case before
        // cannot pass.
        fixture.output->m_IntValues[0] = 0;
        CopyClipValues(clipOutput, record, *fixture.defaults, *fixture.output, *fixture.layers->m_ClipMask);
        EXPECT_EQ(fixture.output->m_IntValues[0], c.expected) << c.curve;
        // The mask records whether the clip supplied the value, and stays 0 when the default was
        // used.
        EXPECT_EQ(fixture.layers->m_ClipMask->m_IntValues[0] != 0, c.animated) << c.curve;
    }
}

TEST(LayerEvaluation, CurveMapsPastTheClipTakeTheDefault)
{
    LayerFixture fixture(ThreeStates(), ThreeClips());
    // Curves 3 and 4 exist and 5 does not, so testing the first curve alone would read past the
    // end. A vector takes its default unless its three curves fit.
    const int16_t beyond[] = {3}; // a position needs curves 3..5 of 5
    AnimationSetClip record;
    record.m_PositionCurveMap = beyond;
    CopyClipValues(*fixture.layers->m_ClipOutput, record, *fixture.defaults, *fixture.output, *fixture.layers->m_ClipMask);
    EXPECT_EQ(fixture.output->m_PositionValues[0], float4(-1, -1, -1, 0));
    EXPECT_EQ(fixture.layers->m_ClipMask->m_PositionValues[0], 0);
}

// A crowd updated as one run gives, animator by animator and frame by frame,
// the bits the same crowd gives updated one at a time: runs shorter and
// longer than the distance the records are fetched ahead, with the
// animators spread over their states and set off into transitions and
// interruptions at different frames.
TEST(LayerEvaluation, ARunOfUpdatesGivesWhatTheUpdatesOneByOneGive)
{
    // Counted over the whole test, to prove at the end that the comparison met both situations.
    int transitions = 0, interruptions = 0;
    for (size_t count : {size_t(1), size_t(2), size_t(3), size_t(4), size_t(37)})
    {
        std::vector<std::unique_ptr<LayerFixture>> single, run;
        // The first half goes to single and the second to run. i % count gives twins the same
        // start: with count 3, fixtures 1 and 4 both begin at 0.13.
        for (size_t i = 0; i < 2 * count; ++i)
        {
            auto fixture = std::make_unique<LayerFixture>(ThreeStates(), ThreeClips());
            fixture->memory->m_StateMachineMemory[0]->m_CurrentStatePreviousTime = float(i % count) * 0.13f;
            (i < count ? single : run).push_back(std::move(fixture));
        }
        for (int frame = 0; frame < 12; ++frame)
        {
            // Cycles through 0.05, 0.08 and 0.11, so the frames are not evenly spaced.
            const float deltaTime = 0.05f + 0.03f * float(frame % 3);
            std::vector<ControllerEvaluation> evaluations;
            for (size_t i = 0; i < count; ++i)
            {
                for (LayerFixture* f : {single[i].get(), run[i].get()})
                {
                    // The offset by i spreads the events over the crowd. Animator 0 gets Go on
                    // frame 1 and Fire on frame 3, while its first transition is still running.
                    f->SetBool(kGo, (frame + int(i)) % 5 == 1);
                    f->SetBool(kFire, (frame + 2 * int(i)) % 7 == 3);
                }
                // The single twin is updated here, while the other is merely queued and waits for
                // the one call below.
                single[i]->Step(deltaTime);
                LayerFixture& f = *run[i];
                ControllerEvaluation e;
                // The evaluation holds pointers into the fixture and copies no state, so the
                // fixture must stay alive until EvaluateControllers returns.
                e.constant = f.constant;
                e.set = &f.set;
                e.defaults = f.defaults;
                e.deltaTime = deltaTime;
                e.requests = f.Requests();
                e.memory = f.memory;
                e.workspace = f.workspace;
                e.layers = f.layers;
                e.output = f.output;
                e.records = f.layers;
                // This is the size of the LayerWorkspace struct itself, without the memory its
                // pointers lead to.
                e.recordsSize = sizeof(LayerWorkspace);
                evaluations.push_back(e);
            }
            EvaluateControllers(evaluations.data(), evaluations.size());
            for (size_t i = 0; i < count; ++i)
            {
                const LayerFixture& a = *single[i];
                const LayerFixture& b = *run[i];
                SCOPED_TRACE(testing::Message() << "count " << count << ", animator " << i << ", frame " << frame);
                // Bytes are compared and not float values: 0 and -0 would count as different, and
                // a NaN would match an identical NaN.
                EXPECT_EQ(std::memcmp(&a.output->m_PositionValues[0], &b.output->m_PositionValues[0], sizeof(float4)), 0);
                EXPECT_EQ(std::memcmp(&a.output->m_FloatValues[0], &b.output->m_FloatValues[0], 2 * sizeof(float)), 0);
                EXPECT_EQ(a.output->m_IntValues[0], b.output->m_IntValues[0]);
                const StateMachineMemory& ma = *a.memory->m_StateMachineMemory[0];
                const StateMachineMemory& mb = *b.memory->m_StateMachineMemory[0];
                EXPECT_EQ(ma.m_CurrentStateIndex, mb.m_CurrentStateIndex);
                EXPECT_EQ(ma.m_NextStateIndex, mb.m_NextStateIndex);
                EXPECT_EQ(ma.m_InTransition, mb.m_InTransition);
                EXPECT_EQ(ma.m_InInterruptedTransition, mb.m_InInterruptedTransition);
                // Adds one for each animator and frame spent in a transition, not one per
                // transition.
                transitions += mb.m_InTransition ? 1 : 0;
                interruptions += mb.m_InInterruptedTransition ? 1 : 0;
                EXPECT_EQ(std::memcmp(&ma.m_CurrentStatePreviousTime, &mb.m_CurrentStatePreviousTime, sizeof(float)), 0);
                EXPECT_EQ(std::memcmp(&ma.m_TransitionTime, &mb.m_TransitionTime, sizeof(float)), 0);
                // ASSERT, because the loop below indexes both lists with the count of one.
                ASSERT_EQ(a.layers->m_PlayedCount, b.layers->m_PlayedCount);
                for (uint32_t p = 0; p < a.layers->m_PlayedCount; ++p)
                {
                    EXPECT_EQ(a.layers->m_Played[p].m_ClipIndex, b.layers->m_Played[p].m_ClipIndex);
                    EXPECT_EQ(std::memcmp(&a.layers->m_Played[p].m_Weight, &b.layers->m_Played[p].m_Weight, sizeof(float)), 0);
                    EXPECT_EQ(std::memcmp(&a.layers->m_Played[p].m_Time, &b.layers->m_Played[p].m_Time, sizeof(float)), 0);
                }
            }
        }
    }
    // The crowd went through what the comparison is meant to cover.
    EXPECT_GT(transitions, 0);
    EXPECT_GT(interruptions, 0);
}
