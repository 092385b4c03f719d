/*
 * Evaluates small blend trees at chosen parameter values and compares leaf weights, durations and
 * reverse flags with figures worked out by hand. Helpers describe a tree as a flat node list with
 * the root at index 0; TreeFixture builds it into a controller constant and owns the values,
 * output and workspace that evaluation needs. Weights sets X and Y, evaluates, and returns weights
 * indexed by clip ID, leaving the output in the fixture for further checks. The last test
 * evaluates nothing and checks the bound on simultaneously active leaves.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Animation/Kinetra/BlendTree.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ControllerBuilder.h"

using namespace kinetra;

namespace
{
const uint32_t kX = NameToID("X");
const uint32_t kY = NameToID("Y");

// One tree built into a controller with X and Y float parameters, evaluated
// with its own workspace over clips of length 1.
class TreeFixture
{
public:
    explicit TreeFixture(const BlendTreeDescription& tree) : heap(kMemAnimation)
    {
        ControllerDescription d;
        // X has to stay first and Y second, because Weights writes them to float slots 0 and 1 by
        // position, not by ID.
        d.parameters = {{kX, kFloatType}, {kY, kFloatType}};
        StateDescription state;
        state.blendTrees = {tree};
        state.motionSets = {{0, {}, 0}};
        StateMachineDescription machine;
        machine.states = {state};
        d.stateMachines = {machine};
        d.layers = {LayerDescription()};
        constant = BuildControllerConstant(d, blob);
        values = CreateValueArray(*constant->m_Values, heap);
        // 16 is the shared capacity: output, workspace and the clips array all use it, and Weights
        // passes it on. A test tree needing more leaves means raising all of them together.
        output = CreateBlendTreeOutput(16, heap);
        workspace = CreateBlendTreeWorkspace(16, heap);
        // All the clip slots point at this one constant, so changing its stop time later changes
        // the length of each clip. The pointers lead into the fixture itself, so a copied fixture
        // would still refer to the original.
        clipConstant.m_StopTime = 1.0f;
        for (AnimationSetClip& clip : clips)
            clip.m_Clip = &clipConstant;
    }
    // The constant is not destroyed here because it was built in blob. The other three objects go
    // back to heap, which is a member and so still alive while this body runs.
    ~TreeFixture()
    {
        DestroyBlendTreeWorkspace(workspace, heap);
        DestroyBlendTreeOutput(output, heap);
        DestroyValueArray(values, heap);
    }

    const BlendTreeConstant& Tree() { return *constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]; }

    // The weight of each leaf by clip ID, 0 for leaves not written.
    std::vector<float> Weights(float x, float y, uint32_t leafCount)
    {
        values->m_FloatValues[0] = x;
        values->m_FloatValues[1] = y;
        BlendTreeInput input{constant->m_Values.Get(), values};
        const uint32_t written = EvaluateBlendTree(Tree(), input, *output, *workspace, clips, 16, 0);
        std::vector<float> weights(leafCount, 0.0f);
        // Entries from written onward are not read. at() throws for an ID outside leafCount, so a
        // stray leaf fails the test instead of writing past the vector.
        for (uint32_t i = 0; i < written; ++i)
            weights.at(output->m_Leaves[i].m_ID) = output->m_Leaves[i].m_Weight;
        return weights;
    }

    memory::ChainedAllocator blob;
    memory::KinetraAllocator heap;
    ControllerConstant* constant = nullptr;
    ValueArray* values = nullptr;
    BlendTreeOutput* output = nullptr;
    BlendTreeWorkspace* workspace = nullptr;
    ClipMuscleConstant clipConstant;
    AnimationSetClip clips[16];
};

// A node without children. Its clip ID is what the output reports as m_ID, so it also decides
// which element of the Weights result the leaf fills.
BlendNodeDescription Leaf(uint32_t id, float duration = 1.0f)
{
    BlendNodeDescription leaf;
    leaf.clipID = id;
    leaf.duration = duration;
    return leaf;
}

// Threshold i belongs to node i + 1, which plays clip i, so expected weights are listed in
// threshold order. The blend type is left at its default.
BlendTreeDescription OneD(std::vector<float> thresholds, uint32_t parameter = kX)
{
    BlendTreeDescription tree;
    BlendNodeDescription root;
    root.eventID = parameter;
    root.thresholds = thresholds;
    tree.nodes.push_back(root);
    for (uint32_t i = 0; i < thresholds.size(); ++i)
    {
        // The root is reached through the vector on each pass because the push_back below may move
        // the nodes; a reference held across the loop could dangle.
        tree.nodes[0].children.push_back(i + 1);
        tree.nodes.push_back(Leaf(i));
    }
    return tree;
}

// Position i belongs to clip i, as in OneD. The freeform test also starts from this tree and then
// changes the blend type.
BlendTreeDescription SimpleDirectional(std::vector<float2> positions, uint32_t yParameter = kY)
{
    BlendTreeDescription tree;
    BlendNodeDescription root;
    root.blendType = kBlend2dSimpleDirectional;
    root.eventID = kX;
    root.eventYID = yParameter;
    root.positions = positions;
    tree.nodes.push_back(root);
    for (uint32_t i = 0; i < positions.size(); ++i)
    {
        tree.nodes[0].children.push_back(i + 1);
        tree.nodes.push_back(Leaf(i));
    }
    return tree;
}

void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected, const char* name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FALSE(std::isnan(actual[i])) << name << " leaf " << i;
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << name << " leaf " << i;
    }
}
} // namespace

// Between two thresholds the weight is linear: X = 1.5 over {0, 1, 2} lies halfway from 1 to 2,
// giving 0.5 each and nothing to the first child.
TEST(BlendTree, OneDimensionalWeights)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<float> thresholds;
        float x;
        std::vector<float> expected;
        // Cases that read 0 use inputs where clamping would show. Infinity clamped over {0, 1}
        // would give {0, 1}, yet {1, 0} is expected; NaN uses {-1, 1} so that 0 falls in the
        // middle and both children get 0.5.
        uint32_t parameter;
    } cases[] = {
        {"between two", {0, 1}, 0.25f, {0.75f, 0.25f}, kX},
        {"below the first is clamped", {0, 1}, -3.0f, {1, 0}, kX},
        {"above the last is clamped", {0, 1}, 7.0f, {0, 1}, kX},
        {"one child always weighs 1", {0.5f}, -2.0f, {1}, kX},
        {"three children, the middle pair", {0, 1, 2}, 1.5f, {0, 0.5f, 0.5f}, kX},
        {"equal thresholds give the later child the weight", {0, 1, 1, 2}, 1.0f, {0, 0, 1, 0}, kX},
        {"a missing parameter reads 0", {0, 1}, 0.9f, {1, 0}, NameToID("Missing")},
        {"NaN reads 0", {-1, 1}, nan, {0.5f, 0.5f}, kX},
        {"infinity reads 0", {0, 1}, inf, {1, 0}, kX},
    };
    for (const Case& c : cases)
    {
        TreeFixture fixture(OneD(c.thresholds, c.parameter));
        ExpectWeights(fixture.Weights(c.x, 0, uint32_t(c.thresholds.size())), c.expected, c.name);
    }
}

// At (0.25, 0.25) the children at (1, 0) and (0, 1) take 0.25 each, leaving 0.5. A child at the
// origin takes that remainder; without one it is split evenly, so four children add 0.125 each.
// Two children at the origin give all zeros, so a caller can't count on the weights adding up to
// 1.
TEST(BlendTree, SimpleDirectionalWeights)
{
    struct Case
    {
        const char* name;
        std::vector<float2> positions;
        float x, y;
        std::vector<float> expected;
        uint32_t yParameter;
    } cases[] = {
        {"between the axes", {{1, 0}, {0, 1}, {0, 0}}, 0.5f, 0.5f, {0.5f, 0.5f, 0}, kY},
        {"inside the triangle", {{1, 0}, {0, 1}, {0, 0}}, 0.25f, 0.25f, {0.25f, 0.25f, 0.5f}, kY},
        {"origin with a centre child", {{1, 0}, {0, 1}, {0, 0}}, 0, 0, {0, 0, 1}, kY},
        {"origin without a centre child", {{1, 0}, {0, 1}, {-1, 0}}, 0, 0, {1 / 3.0f, 1 / 3.0f, 1 / 3.0f}, kY},
        {"no centre spreads its share", {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, 0.25f, 0.25f,
            {0.25f + 0.125f, 0.25f + 0.125f, 0.125f, 0.125f}, kY},
        {"two children at the origin", {{0, 0}, {0, 0}, {1, 0}}, 0.5f, 0.5f, {0, 0, 0}, kY},
        {"a lone child", {{3, 3}}, -1, 2, {1}, kY},
        {"opposite children only", {{1, 0}, {-1, 0}}, 0.5f, 0.0f, {0.5f, 0.5f}, kY},
        // Y reads 0, so the input lies on the line of the first child: no
        // child is on the other side and the centre takes all.
        {"a missing Y parameter reads 0", {{1, 0}, {0, 1}, {0, 0}}, 0.5f, 0.9f, {0, 0, 1}, NameToID("Missing")},
    };
    for (const Case& c : cases)
    {
        TreeFixture fixture(SimpleDirectional(c.positions, c.yParameter));
        ExpectWeights(fixture.Weights(c.x, c.y, uint32_t(c.positions.size())), c.expected, c.name);
    }
}

TEST(BlendTree, FreeformCartesianWeights)
{
    BlendTreeDescription tree = SimpleDirectional({{0, 0}, {1, 0}});
    BlendNodeDescription& root = tree.nodes[0];
    root.blendType = kBlend2dFreeformCartesian;
    // This type needs tables that the helper doesn't fill. Magnitudes are the lengths of the two
    // positions; the pair tables are 2 by 2 with a zero diagonal, and their other vectors are the
    // differences between the positions, (-1, 0) and (1, 0). Each child lists the other as its
    // neighbour.
    root.magnitudes = {0, 1};
    root.pairVectors = {{0, 0}, {-1, 0}, {1, 0}, {0, 0}};
    root.pairAvgMagInv = {0, 1, 1, 0};
    root.neighbors = {{1}, {0}};
    TreeFixture fixture(tree);
    ExpectWeights(fixture.Weights(0.25f, 0, 2), {0.75f, 0.25f}, "between");
    ExpectWeights(fixture.Weights(2.0f, 0, 2), {0, 1}, "past the second child");
}

TEST(BlendTree, LeavesCarryDurationReverseAndEmptyTreesLastOneSecond)
{
    BlendTreeDescription reversed;
    reversed.nodes = {Leaf(0, -1.0f)};
    TreeFixture fixture(reversed);
    fixture.clipConstant.m_StopTime = 2.0f;
    // Called for its effect on the output; the weights are not needed. The duration of -1 sets the
    // reverse flag and counts by its size: a 2 second clip times 1 gives 2.
    fixture.Weights(0, 0, 1);
    EXPECT_TRUE(fixture.output->m_Leaves[0].m_Reverse);
    EXPECT_FLOAT_EQ(fixture.output->m_Duration, 2.0f);

    // A leaf at weight 0 is not written and adds nothing to the duration.
    BlendTreeDescription silent = OneD({0, 1});
    silent.nodes[0].eventID = kX;
    silent.nodes[1].duration = 3.0f;
    TreeFixture zero(silent);
    // X = 1 puts all the weight on clip 1, so the 3 set on clip 0 must not show in the duration.
    // Written leaves are packed from slot 0, which is why clip 1 appears there and slot 1 holds
    // kNoIndex.
    zero.Weights(1.0f, 0, 2);
    EXPECT_FLOAT_EQ(zero.output->m_Duration, 1.0f);
    EXPECT_EQ(zero.output->m_Leaves[0].m_ID, 1u);
    EXPECT_EQ(zero.output->m_Leaves[1].m_ID, kNoIndex);

    TreeFixture empty(BlendTreeDescription{});
    // A value other than the expected 1 goes in first, so the check proves that evaluating an
    // empty tree writes the duration.
    empty.output->m_Duration = 5.0f;
    empty.Weights(0, 0, 0);
    EXPECT_FLOAT_EQ(empty.output->m_Duration, 1.0f);
}

// The bound comes from the tree's shape: two for a 1D node over leaves, three for the 2D node
// here, and for nested nodes the sum over the children that can be active together, 3 + 3 = 6.
TEST(BlendTree, MaxActiveLeaves)
{
    auto twoD = [](uint32_t first) {
        BlendNodeDescription node;
        node.blendType = kBlend2dSimpleDirectional;
        node.children = {first, first + 1, first + 2};
        node.positions = {{1, 0}, {0, 1}, {0, 0}};
        return node;
    };
    memory::ChainedAllocator blob;
    auto count = [&](const BlendTreeDescription& tree) {
        ControllerDescription d;
        StateDescription state;
        state.blendTrees = {tree};
        state.motionSets = {{0, {}, 0}};
        StateMachineDescription machine;
        machine.states = {state};
        d.stateMachines = {machine};
        d.layers = {LayerDescription()};
        ControllerConstant* c = BuildControllerConstant(d, blob);
        return BlendTreeMaxActiveLeaves(*c->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]);
    };
    EXPECT_EQ(count(OneD({0, 1, 2})), 2u);
    EXPECT_EQ(count(SimpleDirectional({{1, 0}, {0, 1}, {0, 0}})), 3u);
    BlendTreeDescription nested;
    BlendNodeDescription root;
    root.children = {1, 2};
    root.thresholds = {0, 1};
    // Node 0 is the root, nodes 1 and 2 are the 2D nodes, and their leaves take 3 to 5 and 6 to 8.
    // The loop below must append exactly six leaves for these child indices to be valid.
    nested.nodes = {root, twoD(3), twoD(6)};
    for (uint32_t i = 0; i < 6; ++i)
        nested.nodes.push_back(Leaf(i));
    EXPECT_EQ(count(nested), 6u);
    EXPECT_EQ(count(BlendTreeDescription{}), 0u);
}
