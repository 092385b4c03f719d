/*
 * Checks that controller validation accepts a well-formed controller and names the field at fault
 * in a damaged one, and that new controller memory and clip slot counts follow from the
 * description. Most tests begin with GoodController, build it into a blob of their own and change
 * one thing before or after building. The slot count test describes small controllers of its own,
 * because it needs trees of known width.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "Runtime/Animation/Kinetra/ControllerBuilder.h"
#include "Runtime/Animation/Kinetra/ControllerMemory.h"

using namespace kinetra;

namespace
{
const uint32_t kRun = NameToID("Run");
const uint32_t kSpeed = NameToID("Speed");

// Two layers on one state machine (the second synchronised), three states
// of which one plays a 1D tree of two clips, own and any-state transitions
// with conditions, and parameters of each kind.
ControllerDescription GoodController()
{
    ControllerDescription d;
    // One parameter of each type, so each has index 0 within its own type's values. The float
    // defaults to 0.5 and the int to 3.
    d.parameters = {{kRun, kBoolType}, {kSpeed, kFloatType, 0.5f}, {NameToID("Count"), kIntType, 0, 3}};
    StateMachineDescription machine;
    machine.motionSetCount = 2;
    StateDescription idle = MakeClipState(NameToID("Idle"), 10, 0, true);
    StateDescription walk = MakeClipState(NameToID("Walk"), 11, 1, true);
    StateDescription blend;
    blend.nameID = NameToID("Blend");
    BlendTreeDescription tree;
    BlendNodeDescription root;
    root.eventID = kSpeed;
    // Children are positions in tree.nodes, and a parent must come before its children: the root
    // is 0 and its leaves are 1 and 2.
    root.children = {1, 2};
    root.thresholds = {0.0f, 1.0f};
    BlendNodeDescription a, b;
    a.clipID = 10;
    b.clipID = 11;
    tree.nodes = {root, a, b};
    blend.blendTrees = {tree};
    // Two leaves starting at offset 0 use clips 0 and 1, exactly the two clips the tests declare
    // when validating.
    blend.motionSets = {{0, {10, 11}, 0}};
    // Each state needs as many motion sets as the machine's motionSetCount of 2, so its first set
    // is repeated for the synchronised layer.
    for (StateDescription* state : {&idle, &walk, &blend})
        state->motionSets.push_back(MotionSetDescription{state->motionSets[0].blendTree, state->motionSets[0].leafIDs,
            state->motionSets[0].indexOffset});
    TransitionDescription toWalk;
    toWalk.destination = 1;
    toWalk.conditions = {{kConditionIf, kRun}};
    idle.transitions = {toWalk};
    machine.states = {idle, walk, blend};
    TransitionDescription anyToBlend;
    anyToBlend.destination = 2;
    // Speed defaults to 0.5, so this condition does not hold until the parameter is raised above
    // 0.9.
    anyToBlend.conditions = {{kConditionGreater, kSpeed, 0.9f}};
    machine.anyStateTransitions = {anyToBlend};
    d.stateMachines = {machine};
    LayerDescription base, synced;
    // Picks the second of the two motion sets; the base layer uses the first.
    synced.motionSet = 1;
    synced.hasSkeletonMask = true;
    synced.skeletonMask = {{1, 1.0f}};
    d.layers = {base, synced};
    return d;
}

// One way to damage a good controller: name describes the case when a check fails, field is text
// the error must contain, and spoil makes the change in the built constant.
struct BadField
{
    const char* name;
    const char* field;
    std::function<void(ControllerConstant&)> spoil;
};

StateMachineConstant& Machine(ControllerConstant& c) { return *c.m_StateMachineArray[0]; }
StateConstant& State(ControllerConstant& c, uint32_t i) { return *Machine(c).m_StateConstantArray[i]; }
// Fixed to state 2, the blend state, whose tree has the 1D root as node 0 and its leaves as nodes
// 1 and 2.
BlendTreeNodeConstant& Node(ControllerConstant& c, uint32_t i) { return *State(c, 2).m_BlendTreeConstantArray[0]->m_NodeArray[i]; }
} // namespace

TEST(ControllerValidation, AWellFormedControllerPasses)
{
    memory::ChainedAllocator blob;
    ControllerConstant* constant = BuildControllerConstant(GoodController(), blob);
    ASSERT_NE(constant, nullptr);
    std::string error;
    EXPECT_TRUE(ValidateControllerConstant(*constant, 2, error)) << error;
}

TEST(ControllerValidation, EachBadFieldIsRejectedByName)
{
    // Many cases sit just past a limit. With three states, 3 is the first bad default state or
    // destination; with two motion sets, 2 is the first bad set. A state with one tree accepts
    // tree index 0, or -1 for none, so 1 and -2 both fail. Leaf offset 1 makes two leaves reach
    // clip 2, though only clips 0 and 1 exist. Child index 0 points the root back at itself, which
    // would never end when the tree is walked.
    const BadField cases[] = {
        {"layer names a missing state machine", "m_StateMachineIndex", [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineIndex = 1; }},
        {"layer names a missing motion set", "m_StateMachineMotionSetIndex",
            [](ControllerConstant& c) { c.m_LayerArray[1]->m_StateMachineMotionSetIndex = 2; }},
        {"layer array entry missing", "m_LayerArray[1]", [](ControllerConstant& c) { c.m_LayerArray[1].Set(nullptr); }},
        {"layer count beyond the array", "m_LayerArray", [](ControllerConstant& c) { c.m_LayerArray.Set(nullptr); }},
        {"skeleton mask without data", "m_SkeletonMask", [](ControllerConstant& c) { c.m_LayerArray[1]->m_SkeletonMask->m_Data.Set(nullptr); }},
        {"state machine entry missing", "m_StateMachineArray[0]", [](ControllerConstant& c) { c.m_StateMachineArray[0].Set(nullptr); }},
        {"default state out of range", "m_DefaultState", [](ControllerConstant& c) { Machine(c).m_DefaultState = 3; }},
        {"no motion sets", "m_MotionSetCount", [](ControllerConstant& c) { Machine(c).m_MotionSetCount = 0; }},
        {"more motion sets than layers", "m_MotionSetCount", [](ControllerConstant& c) { Machine(c).m_MotionSetCount = 600000000; }},
        {"motion-set count differs from the state's", "m_BlendTreeConstantIndexArray",
            [](ControllerConstant& c) { State(c, 1).m_BlendTreeConstantIndexCount = 1; }},
        {"the two stored motion-set counts differ", "m_LeafInfoArray", [](ControllerConstant& c) { State(c, 1).m_LeafInfoCount = 3; }},
        {"destination out of range", "m_DestinationState",
            [](ControllerConstant& c) { State(c, 0).m_TransitionConstantArray[0]->m_DestinationState = 3; }},
        {"any-state destination out of range", "m_AnyStateTransitionConstantArray[0].m_DestinationState",
            [](ControllerConstant& c) { Machine(c).m_AnyStateTransitionConstantArray[0]->m_DestinationState = 9; }},
        {"condition entry missing", "m_ConditionConstantArray[0]",
            [](ControllerConstant& c) { State(c, 0).m_TransitionConstantArray[0]->m_ConditionConstantArray[0].Set(nullptr); }},
        {"too many own transitions", "m_TransitionConstantArray",
            [](ControllerConstant& c) { State(c, 0).m_TransitionConstantCount = kMaxOwnTransitions + 1; }},
        {"too many any-state transitions", "m_AnyStateTransitionConstantArray",
            [](ControllerConstant& c) { Machine(c).m_AnyStateTransitionConstantCount = kMaxAnyStateTransitions + 1; }},
        {"blend-tree index out of range", "m_BlendTreeConstantIndexArray[0]",
            [](ControllerConstant& c) { State(c, 0).m_BlendTreeConstantIndexArray[0] = 1; }},
        {"blend-tree index negative but not -1", "m_BlendTreeConstantIndexArray[1]",
            [](ControllerConstant& c) { State(c, 0).m_BlendTreeConstantIndexArray[1] = -2; }},
        {"leaf infos reach past the clips", "m_IndexOffset", [](ControllerConstant& c) { State(c, 2).m_LeafInfoArray[0].m_IndexOffset = 1; }},
        {"child before its parent (a cycle)", "m_ChildIndices", [](ControllerConstant& c) { Node(c, 0).m_ChildIndices[1] = 0; }},
        {"child outside the tree", "m_ChildIndices", [](ControllerConstant& c) { Node(c, 0).m_ChildIndices[1] = 7; }},
        {"thresholds do not match the children", "m_Blend1dData",
            [](ControllerConstant& c) { Node(c, 0).m_Blend1dData->m_ChildThresholdCount = 1; }},
        {"1D node without data", "m_Blend1dData", [](ControllerConstant& c) { Node(c, 0).m_Blend1dData.Set(nullptr); }},
        {"2D node without data", "m_Blend2dData", [](ControllerConstant& c) { Node(c, 0).m_BlendType = kBlend2dSimpleDirectional; }},
        {"parameter index beyond its type", "m_Values", [](ControllerConstant& c) { c.m_Values->m_ValueArray[1].m_Index = 4; }},
        {"defaults hold fewer values", "m_DefaultValues", [](ControllerConstant& c) { c.m_DefaultValues->m_FloatCount = 0; }},
        {"no parameter constant", "m_Values", [](ControllerConstant& c) { c.m_Values.Set(nullptr); }},
    };
    for (const BadField& bad : cases)
    {
        // Each case gets a newly built constant, so the damage from one cannot cause the rejection
        // expected from the next.
        memory::ChainedAllocator blob;
        ControllerConstant* constant = BuildControllerConstant(GoodController(), blob);
        ASSERT_NE(constant, nullptr);
        bad.spoil(*constant);
        std::string error;
        // The clip count of 2 is the one the undamaged controller passes with, which leaves the
        // spoiled field as the only cause of failure.
        EXPECT_FALSE(ValidateControllerConstant(*constant, 2, error)) << bad.name;
        // Looks for the field anywhere in the message, so a case may give just the last part of a
        // longer path.
        EXPECT_NE(error.find(bad.field), std::string::npos) << bad.name << ": " << error;
    }
}

TEST(ControllerValidation, ALayerWithoutStateMachineIsAllowed)
{
    memory::ChainedAllocator blob;
    ControllerConstant* constant = BuildControllerConstant(GoodController(), blob);
    // kNoIndex marks a layer that has no state machine, unlike index 1, which names a machine that
    // does not exist and is refused.
    constant->m_LayerArray[1]->m_StateMachineIndex = kNoIndex;
    std::string error;
    EXPECT_TRUE(ValidateControllerConstant(*constant, 2, error)) << error;
}

TEST(ControllerMemory, ANewMemoryHoldsTheDefaults)
{
    ControllerDescription d = GoodController();
    // Set before building, because the memory takes its starting weights from the built constant.
    d.layers[1].defaultWeight = 0.25f;
    memory::ChainedAllocator blob;
    ControllerConstant* constant = BuildControllerConstant(d, blob);
    memory::KinetraAllocator heap(kMemAnimation);
    ControllerMemory* memory = CreateControllerMemory(*constant, heap);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_LayerWeights[0], 1.0f);
    EXPECT_EQ(memory->m_LayerWeights[1], 0.25f);
    // Index 0 in each of these arrays is the first parameter of that type: Speed, Count and Run.
    EXPECT_EQ(memory->m_Values->m_FloatValues[0], 0.5f);
    EXPECT_EQ(memory->m_Values->m_IntValues[0], 3);
    EXPECT_EQ(memory->m_Values->m_BoolValues[0], 0);
    EXPECT_EQ(memory->m_StateMachineMemory[0]->m_CurrentStateIndex, 0u);
    // The second motion set, used by the synchronised layer, starts with no automatic weight.
    EXPECT_EQ(memory->m_StateMachineMemory[0]->m_MotionSetAutoWeightArray[1], 0.0f);
    DestroyControllerMemory(memory, heap);
}

TEST(ControllerMemory, ClipSlotsCoverTwoStatesOfTheWidestTree)
{
    ControllerDescription plain;
    plain.parameters = {};
    StateMachineDescription machine;
    machine.states = {MakeClipState(1, 1, 0, true), MakeClipState(2, 2, 1, true)};
    plain.stateMachines = {machine};
    plain.layers = {LayerDescription()};
    memory::ChainedAllocator blob;
    // Each state plays one clip, and two states can be active at once during a transition: 2 * 1 =
    // 2.
    EXPECT_EQ(ComputeClipSlotCount(*BuildControllerConstant(plain, blob)), 2u);

    // A 1D tree of four leaves weighs at most two at once; a 2D tree of
    // five weighs all five.
    StateDescription oneD, twoD;
    BlendTreeDescription tree1, tree2;
    BlendNodeDescription root1, root2;
    root1.children = {1, 2, 3, 4};
    // Only the two thresholds around the parameter get weight: at 1.5 these are the leaves at 1
    // and 2.
    root1.thresholds = {0, 1, 2, 3};
    root2.blendType = kBlend2dSimpleDirectional;
    root2.children = {1, 2, 3, 4, 5};
    // One position per child: the centre and four points around it.
    root2.positions = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    tree1.nodes = {root1};
    tree2.nodes = {root2};
    // Leaf i becomes node i + 1 in both trees, matching the child lists above, and its clip ID
    // matches entry i of the motion sets below. The fifth leaf goes to the 2D tree alone.
    for (uint32_t i = 0; i < 5; ++i)
    {
        BlendNodeDescription leaf;
        leaf.clipID = i;
        if (i < 4)
            tree1.nodes.push_back(leaf);
        tree2.nodes.push_back(leaf);
    }
    oneD.blendTrees = {tree1};
    oneD.motionSets = {{0, {0, 1, 2, 3}, 0}};
    twoD.blendTrees = {tree2};
    twoD.motionSets = {{0, {0, 1, 2, 3, 4}, 0}};
    ControllerDescription trees = plain;
    trees.stateMachines[0].states = {oneD, twoD};
    memory::ChainedAllocator blob2;
    // Twice the widest state, 2 * 5 = 10. Adding the two states' own needs would give 2 + 5 = 7,
    // too few when the 2D state is on both sides of a transition.
    EXPECT_EQ(ComputeClipSlotCount(*BuildControllerConstant(trees, blob2)), 10u);
}
