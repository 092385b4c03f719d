/*
 * Answers lookups on an animator controller's stored description and decides whether such a
 * description can be used. ValidateControllerConstant descends through the state machines into
 * their states, transitions and blend trees, then turns to the layers, and stops at the first bad
 * field, whose path and reason a Checker writes to the caller's string. Pointers are tested before
 * anything behind them is dereferenced, so the checks depend on their order. The lookups return
 * null or -1 for a key that names nothing. BlendTreeMaxActiveLeaves dereferences nodes untested,
 * so it relies on earlier validation.
 */
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include <algorithm>
#include <vector>

namespace kinetra
{
// Goes through two tables: the motion set picks an entry of the index array, and that entry picks
// the tree. Several motion sets can therefore share one tree. With entries {0, -1, 0}, sets 0 and
// 2 give tree 0, set 1 gives null, and set 3 is past the end and gives null too.
const BlendTreeConstant* StateConstant::GetBlendTree(uint32_t motionSet) const
{
    if (motionSet >= m_BlendTreeConstantIndexCount)
        return nullptr;
    const int32_t index = m_BlendTreeConstantIndexArray[motionSet];
    // The sign is tested before the cast, because the -1 that marks an empty motion set would turn
    // into a huge unsigned number.
    if (index < 0 || uint32_t(index) >= m_BlendTreeCount)
        return nullptr;
    return m_BlendTreeConstantArray[uint32_t(index)].Get();
}

// Linear search in array order, and the first hit wins. Path and name are tested together for each
// state, so an earlier state whose name ID matches is returned ahead of a later one whose path ID
// matches.
int32_t FindStateIndex(const StateMachineConstant& stateMachine, uint32_t id)
{
    for (uint32_t i = 0; i < stateMachine.m_StateConstantCount; ++i)
    {
        const StateConstant* state = stateMachine.m_StateConstantArray[i].Get();
        if (state != nullptr && (state->m_PathID == id || state->m_NameID == id))
            return int32_t(i);
    }
    return -1;
}

// Decodes the identifier by range: below 20000 it indexes the state's own transitions, from 20000
// up to 29999 the machine's any-state transitions, and from 30000 on it names no stored record.
// For example, 5 is the state's sixth transition and 20003 is any-state transition 3.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& stateMachine, const StateConstant& state,
    uint32_t transitionID)
{
    if (transitionID < kAnyStateTransitionBase)
        return transitionID < state.m_TransitionConstantCount ? state.m_TransitionConstantArray[transitionID].Get() : nullptr;
    // Goto identifiers have to be kept out of this branch: 30000 minus the base would otherwise be
    // taken for any-state index 10000.
    if (transitionID < kGotoTransitionID)
    {
        const uint32_t index = transitionID - kAnyStateTransitionBase;
        return index < stateMachine.m_AnyStateTransitionConstantCount ? stateMachine.m_AnyStateTransitionConstantArray[index].Get()
                                                                      : nullptr;
    }
    return nullptr;
}

// Works from the last node to the root, node 0, and keeps one count per node. A leaf counts 1, a
// 1D node takes its best pair of neighbouring children, and the other blend types add up all their
// children. The node pointers must be valid, as they are dereferenced without a test.
uint32_t BlendTreeMaxActiveLeaves(const BlendTreeConstant& tree)
{
    if (tree.m_NodeCount == 0)
        return 0;
    // Children stand after their parents (validated), so one backward pass
    // sees every child's count before its parent's.
    std::vector<uint64_t> counts(tree.m_NodeCount, 0);
    // The decrement sits in the test because k is unsigned: the body sees m_NodeCount - 1 down to
    // 0, and the loop ends without k having to be negative.
    for (uint32_t k = tree.m_NodeCount; k-- > 0;)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[k];
        uint64_t count = node.IsLeaf() ? 1 : 0;
        // A child that does not follow its parent, or lies outside the tree, adds 0. Its count
        // would not be computed yet, or would not exist.
        auto childCount = [&](uint32_t l) {
            const uint32_t child = node.m_ChildIndices[l];
            return child > k && child < tree.m_NodeCount ? counts[child] : 0;
        };
        // Every child of a 2D node may carry weight at the same time, so their counts add up.
        if (node.m_BlendType != kBlend1d)
        {
            for (uint32_t l = 0; l < node.m_ChildCount; ++l)
                count += childCount(l);
        }
        else
        {
            // A 1D blend lies between two adjacent thresholds, so at most two neighbouring
            // children weigh at once. With child counts 1, 3 and 2 the candidates are 1, 1 + 3 = 4
            // and 3 + 2 = 5, which gives 5. A single child is its own candidate.
            uint64_t pair = 0;
            for (uint32_t l = 0; l < node.m_ChildCount; ++l)
                pair = std::max(pair, childCount(l) + (l > 0 ? childCount(l - 1) : 0));
            count = std::max(count, pair);
        }
        // Several parents may name the same child, so counts can double from level to level.
        // Clamping each one keeps the 64-bit sums above from overflowing and makes the final
        // narrowing exact.
        counts[k] = std::min<uint64_t>(count, UINT32_MAX);
    }
    return uint32_t(counts[0]);
}

namespace
{
// Builds the message of the first failing test; every check returns false
// once a field failed so the callers can stop at once.
class Checker
{
public:
    // Keeps a reference to the caller's string, which must outlive the checker. The string is
    // written only on failure, so success leaves its old contents in place.
    explicit Checker(std::string& error) : m_Error(error) {}

    // The constant false result lets a caller report and leave in one statement, as in return
    // check.Fail(...).
    bool Fail(const std::string& where, const std::string& why)
    {
        m_Error = where + ": " + why;
        return false;
    }
    // For arrays of pointers: the array and each entry must be present. Once this returns true,
    // callers dereference the entries without another test. An empty array passes even when its
    // pointer is null.
    template<class T>
    bool Pointers(const std::string& where, uint32_t count, const OffsetPtr<OffsetPtr<T>>& array)
    {
        if (count == 0)
            return true;
        if (array.IsNull())
            return Fail(where, "has " + std::to_string(count) + " entries but no array");
        for (uint32_t i = 0; i < count; ++i)
            if (array[i].IsNull())
                return Fail(where + "[" + std::to_string(i) + "]", "is missing");
        return true;
    }
    // For arrays that hold their elements by value: only the array pointer can be missing. What
    // the elements contain, such as nested arrays or indices, is left to the caller.
    template<class T>
    bool Elements(const std::string& where, uint32_t count, const OffsetPtr<T>& array)
    {
        if (count != 0 && array.IsNull())
            return Fail(where, "has " + std::to_string(count) + " entries but no array");
        return true;
    }

private:
    std::string& m_Error;
};

std::string Index(const std::string& where, uint32_t i) { return where + "[" + std::to_string(i) + "]"; }

// Ties every array of a 2D blend to the number of children. A record with positions alone passes
// here, and ValidateBlendTree decides afterwards whether the node's blend type can do with that.
bool ValidateBlend2d(Checker& check, const std::string& where, const Blend2dDataConstant& data, uint32_t childCount)
{
    // Widened to 64 bits for the n * n test below. With 65536 children the 32-bit product would
    // wrap to 0 and empty pair arrays would be accepted.
    const uint64_t n = childCount;
    if (data.m_ChildPositionCount != n)
        return check.Fail(where + ".m_ChildPositionArray", "has " + std::to_string(data.m_ChildPositionCount) + " entries for " +
            std::to_string(n) + " children");
    if (!check.Elements(where + ".m_ChildPositionArray", data.m_ChildPositionCount, data.m_ChildPositionArray) ||
        !check.Elements(where + ".m_ChildMagnitudeArray", data.m_ChildMagnitudeCount, data.m_ChildMagnitudeArray) ||
        !check.Elements(where + ".m_ChildPairVectorArray", data.m_ChildPairVectorCount, data.m_ChildPairVectorArray) ||
        !check.Elements(where + ".m_ChildPairAvgMagInvArray", data.m_ChildPairAvgMagInvCount, data.m_ChildPairAvgMagInvArray) ||
        !check.Elements(where + ".m_ChildNeighborListArray", data.m_ChildNeighborListCount, data.m_ChildNeighborListArray))
        return false;
    // The directional types read only positions; the freeform ones read
    // every array, so they are checked whenever present.
    const bool anyFreeform = data.m_ChildMagnitudeCount != 0 || data.m_ChildPairVectorCount != 0 ||
        data.m_ChildPairAvgMagInvCount != 0 || data.m_ChildNeighborListCount != 0;
    if (!anyFreeform)
        return true;
    if (data.m_ChildMagnitudeCount != n)
        return check.Fail(where + ".m_ChildMagnitudeArray", "does not have one entry per child");
    // Ordered pairs are counted, a child with itself included, so 3 children need 9 entries in
    // both arrays.
    if (data.m_ChildPairVectorCount != n * n || data.m_ChildPairAvgMagInvCount != n * n)
        return check.Fail(where + ".m_ChildPairVectorArray", "does not have one entry per pair of children");
    if (data.m_ChildNeighborListCount != n)
        return check.Fail(where + ".m_ChildNeighborListArray", "does not have one entry per child");
    for (uint32_t i = 0; i < n; ++i)
    {
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        if (!check.Elements(Index(where + ".m_ChildNeighborListArray", i), list.m_NeighborCount, list.m_NeighborArray))
            return false;
        // Neighbour entries are child numbers, so each must be below n. A child may have no
        // neighbours at all.
        for (uint32_t j = 0; j < list.m_NeighborCount; ++j)
            if (list.m_NeighborArray[j] >= n)
                return check.Fail(Index(where + ".m_ChildNeighborListArray", i), "names child " +
                    std::to_string(list.m_NeighborArray[j]) + " of " + std::to_string(n));
    }
    return true;
}

// Checks the node pointers first, then for each node its child indices and the blend data its type
// calls for. A tree without nodes passes.
bool ValidateBlendTree(Checker& check, const std::string& where, const BlendTreeConstant& tree)
{
    if (!check.Pointers(where + ".m_NodeArray", tree.m_NodeCount, tree.m_NodeArray))
        return false;
    for (uint32_t k = 0; k < tree.m_NodeCount; ++k)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[k];
        const std::string nodeWhere = Index(where + ".m_NodeArray", k);
        if (!check.Elements(nodeWhere + ".m_ChildIndices", node.m_ChildCount, node.m_ChildIndices))
            return false;
        // Weights flow forward in one pass, so a child before its parent
        // would read a stale weight, and a cycle would never end.
        for (uint32_t l = 0; l < node.m_ChildCount; ++l)
        {
            // Node 2 in a tree of 5 may name only 3 or 4. It follows that node 0 is nobody's
            // child, which lets BlendTreeMaxActiveLeaves take its result from there.
            const uint32_t child = node.m_ChildIndices[l];
            if (child <= k || child >= tree.m_NodeCount)
                return check.Fail(nodeWhere + ".m_ChildIndices", "names node " + std::to_string(child) +
                    ", which does not follow it inside the tree of " + std::to_string(tree.m_NodeCount));
        }
        // With a clip of its own or no children there is nothing to blend, so no blend data is
        // demanded.
        if (node.IsLeaf() || node.m_ChildCount == 0)
            continue;
        if (node.m_BlendType == kBlend1d)
        {
            const Blend1dDataConstant* data = node.m_Blend1dData.Get();
            if (data == nullptr || data->m_ChildThresholdCount != node.m_ChildCount)
                return check.Fail(nodeWhere + ".m_Blend1dData", "does not have one threshold per child");
            if (!check.Elements(nodeWhere + ".m_ChildThresholdArray", data->m_ChildThresholdCount, data->m_ChildThresholdArray))
                return false;
        }
        else if (node.m_BlendType <= kBlend2dFreeformCartesian)
        {
            const Blend2dDataConstant* data = node.m_Blend2dData.Get();
            if (data == nullptr)
                return check.Fail(nodeWhere + ".m_Blend2dData", "is missing");
            if (!ValidateBlend2d(check, nodeWhere + ".m_Blend2dData", *data, node.m_ChildCount))
                return false;
            // ValidateBlend2d lets the freeform arrays be absent altogether, which suits only the
            // simple directional type. Testing the neighbour lists is enough: m_ChildCount is not
            // 0 here, so a matching count means the other freeform arrays were checked as well.
            if (node.m_BlendType != kBlend2dSimpleDirectional && data->m_ChildNeighborListCount != node.m_ChildCount)
                return check.Fail(nodeWhere + ".m_Blend2dData", "lacks the freeform arrays");
        }
    }
    return true;
}

// Serves a state's own transitions and the any-state ones alike. The destination is an index into
// the machine's states, so in a machine without states any transition fails.
bool ValidateTransition(Checker& check, const std::string& where, const TransitionConstant& transition, uint32_t stateCount)
{
    if (!check.Pointers(where + ".m_ConditionConstantArray", transition.m_ConditionConstantCount, transition.m_ConditionConstantArray))
        return false;
    if (transition.m_DestinationState >= stateCount)
        return check.Fail(where + ".m_DestinationState", "is " + std::to_string(transition.m_DestinationState) + " of " +
            std::to_string(stateCount) + " states");
    return true;
}

bool ValidateState(Checker& check, const std::string& where, const StateConstant& state, const StateMachineConstant& machine,
    uint32_t clipCount)
{
    // The last own index allowed is 19999. Index 20000 would be read by GetTransitionConstant as
    // the first any-state transition.
    if (state.m_TransitionConstantCount > kMaxOwnTransitions)
        return check.Fail(where + ".m_TransitionConstantArray", "has more transitions than their identifiers can name");
    if (!check.Pointers(where + ".m_TransitionConstantArray", state.m_TransitionConstantCount, state.m_TransitionConstantArray))
        return false;
    for (uint32_t i = 0; i < state.m_TransitionConstantCount; ++i)
        if (!ValidateTransition(check, Index(where + ".m_TransitionConstantArray", i), *state.m_TransitionConstantArray[i],
                machine.m_StateConstantCount))
            return false;
    // This count and the leaf info count must both equal the machine's motion sets. The loop below
    // relies on that, as it walks the two arrays with one index.
    if (state.m_BlendTreeConstantIndexCount != machine.m_MotionSetCount)
        return check.Fail(where + ".m_BlendTreeConstantIndexArray", "has " + std::to_string(state.m_BlendTreeConstantIndexCount) +
            " entries for " + std::to_string(machine.m_MotionSetCount) + " motion sets");
    if (state.m_LeafInfoCount != machine.m_MotionSetCount)
        return check.Fail(where + ".m_LeafInfoArray", "has " + std::to_string(state.m_LeafInfoCount) + " entries for " +
            std::to_string(machine.m_MotionSetCount) + " motion sets");
    if (!check.Elements(where + ".m_BlendTreeConstantIndexArray", state.m_BlendTreeConstantIndexCount,
            state.m_BlendTreeConstantIndexArray) ||
        !check.Elements(where + ".m_LeafInfoArray", state.m_LeafInfoCount, state.m_LeafInfoArray) ||
        !check.Pointers(where + ".m_BlendTreeConstantArray", state.m_BlendTreeCount, state.m_BlendTreeConstantArray))
        return false;
    for (uint32_t k = 0; k < state.m_BlendTreeConstantIndexCount; ++k)
    {
        const int32_t index = state.m_BlendTreeConstantIndexArray[k];
        // Of the negative values only -1 is allowed, for a motion set without a tree. GetBlendTree
        // returns null for it.
        if (index != -1 && (index < 0 || uint32_t(index) >= state.m_BlendTreeCount))
            return check.Fail(Index(where + ".m_BlendTreeConstantIndexArray", k), "names tree " + std::to_string(index) + " of " +
                std::to_string(state.m_BlendTreeCount));
        const LeafInfoConstant& info = state.m_LeafInfoArray[k];
        if (!check.Elements(Index(where + ".m_LeafInfoArray", k) + ".m_IDArray", info.m_Count, info.m_IDArray))
            return false;
        // The sum is made in 64 bits so that a large offset cannot wrap around and pass. With 10
        // clips, offset 6 and count 4 just fit, while offset 7 and count 4 fail.
        if (uint64_t(info.m_IndexOffset) + info.m_Count > clipCount)
            return check.Fail(Index(where + ".m_LeafInfoArray", k) + ".m_IndexOffset", "reaches past the " +
                std::to_string(clipCount) + " clips of the controller");
    }
    for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
        if (!ValidateBlendTree(check, Index(where + ".m_BlendTreeConstantArray", t), *state.m_BlendTreeConstantArray[t]))
            return false;
    return true;
}

// The machine's own arrays and counts come first, because ValidateTransition and ValidateState
// compare against m_StateConstantCount and m_MotionSetCount.
bool ValidateStateMachine(Checker& check, const std::string& where, const StateMachineConstant& machine, uint32_t clipCount,
    uint32_t layerCount)
{
    if (!check.Pointers(where + ".m_StateConstantArray", machine.m_StateConstantCount, machine.m_StateConstantArray))
        return false;
    // Index 9999 becomes identifier 29999, the last one before kGotoTransitionID.
    if (machine.m_AnyStateTransitionConstantCount > kMaxAnyStateTransitions)
        return check.Fail(where + ".m_AnyStateTransitionConstantArray", "has more transitions than their identifiers can name");
    if (!check.Pointers(where + ".m_AnyStateTransitionConstantArray", machine.m_AnyStateTransitionConstantCount,
            machine.m_AnyStateTransitionConstantArray))
        return false;
    // A machine without states has no valid default, so the field is ignored there.
    if (machine.m_StateConstantCount != 0 && machine.m_DefaultState >= machine.m_StateConstantCount)
        return check.Fail(where + ".m_DefaultState", "is " + std::to_string(machine.m_DefaultState) + " of " +
            std::to_string(machine.m_StateConstantCount) + " states");
    // Together with the next test this keeps the count between 1 and the number of layers. One set
    // is still accepted when the controller has no layers.
    if (machine.m_MotionSetCount == 0)
        return check.Fail(where + ".m_MotionSetCount", "is 0");
    // Each motion set beyond the first belongs to a layer synchronised to
    // the machine; more than there are layers sizes memory for nobody.
    if (machine.m_MotionSetCount > std::max(layerCount, 1u))
        return check.Fail(where + ".m_MotionSetCount", "is " + std::to_string(machine.m_MotionSetCount) + " for " +
            std::to_string(layerCount) + " layers");
    for (uint32_t i = 0; i < machine.m_AnyStateTransitionConstantCount; ++i)
        if (!ValidateTransition(check, Index(where + ".m_AnyStateTransitionConstantArray", i),
                *machine.m_AnyStateTransitionConstantArray[i], machine.m_StateConstantCount))
            return false;
    for (uint32_t i = 0; i < machine.m_StateConstantCount; ++i)
        if (!ValidateState(check, Index(where + ".m_StateConstantArray", i), *machine.m_StateConstantArray[i], machine, clipCount))
            return false;
    return true;
}
} // namespace

bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount, std::string& error)
{
    Checker check(error);
    if (!check.Pointers("m_LayerArray", constant.m_LayerCount, constant.m_LayerArray) ||
        !check.Pointers("m_StateMachineArray", constant.m_StateMachineCount, constant.m_StateMachineArray))
        return false;
    const ValueArrayConstant* values = constant.m_Values.Get();
    const ValueArray* defaults = constant.m_DefaultValues.Get();
    if (values == nullptr || defaults == nullptr)
        return check.Fail(values == nullptr ? "m_Values" : "m_DefaultValues", "is missing");
    // The values' own message is collected apart so that Fail can put the field name in front of
    // it.
    std::string valueError;
    if (!ValidateValueArrayConstant(*values, valueError))
        return check.Fail("m_Values", valueError);
    const ValueSlotCounts counts = CountValueSlots(*values);
    // Listed in the order of the value slots, since the loop compares the two count arrays
    // position by position.
    const uint32_t defaultCounts[kValueSlotCount] = {defaults->m_BoolCount, defaults->m_IntCount, defaults->m_FloatCount,
        defaults->m_PositionCount, defaults->m_QuaternionCount, defaults->m_ScaleCount};
    for (int slot = 0; slot < kValueSlotCount; ++slot)
        if (defaultCounts[slot] < counts.counts[slot])
            return check.Fail("m_DefaultValues", "holds fewer values than the parameters need");
    if (!check.Elements("m_DefaultValues.m_BoolValues", defaults->m_BoolCount, defaults->m_BoolValues) ||
        !check.Elements("m_DefaultValues.m_IntValues", defaults->m_IntCount, defaults->m_IntValues) ||
        !check.Elements("m_DefaultValues.m_FloatValues", defaults->m_FloatCount, defaults->m_FloatValues) ||
        !check.Elements("m_DefaultValues.m_PositionValues", defaults->m_PositionCount, defaults->m_PositionValues) ||
        !check.Elements("m_DefaultValues.m_QuaternionValues", defaults->m_QuaternionCount, defaults->m_QuaternionValues) ||
        !check.Elements("m_DefaultValues.m_ScaleValues", defaults->m_ScaleCount, defaults->m_ScaleValues))
        return false;
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
        if (!ValidateStateMachine(check, Index("m_StateMachineArray", i), *constant.m_StateMachineArray[i], clipCount, constant.m_LayerCount))
            return false;
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const LayerConstant& layer = *constant.m_LayerArray[i];
        const std::string where = Index("m_LayerArray", i);
        // kNoIndex marks a layer without a state machine, and it would otherwise fail the range
        // test that follows.
        if (layer.m_StateMachineIndex == kNoIndex)
            continue;
        if (layer.m_StateMachineIndex >= constant.m_StateMachineCount)
            return check.Fail(where + ".m_StateMachineIndex", "is " + std::to_string(layer.m_StateMachineIndex) + " of " +
                std::to_string(constant.m_StateMachineCount) + " state machines");
        // The motion set is measured against the layer's own machine, so this needs the index test
        // above to have passed.
        const StateMachineConstant& machine = *constant.m_StateMachineArray[layer.m_StateMachineIndex];
        if (layer.m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
            return check.Fail(where + ".m_StateMachineMotionSetIndex", "is " + std::to_string(layer.m_StateMachineMotionSetIndex) +
                " of " + std::to_string(machine.m_MotionSetCount) + " motion sets");
        // The skeleton mask is optional, so a null pointer passes.
        const SkeletonMask* mask = layer.m_SkeletonMask.Get();
        if (mask != nullptr && !check.Elements(where + ".m_SkeletonMask", mask->m_Count, mask->m_Data))
            return false;
    }
    return true;
}
} // namespace kinetra
