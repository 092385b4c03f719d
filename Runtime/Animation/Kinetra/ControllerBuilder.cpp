/*
 * Builds a controller constant in an allocator from a tree of plain descriptions. One helper per
 * record type constructs the record, copies the plain values and calls down for the records it
 * points to, from layers and state machines to states, transitions, conditions and blend tree
 * nodes. Failure is kept in one flag that is never set back to true; once it is false the array
 * helpers place nothing more, and the entry point returns null in place of a half-filled constant.
 * Nothing is handed back to the allocator on failure.
 */
#include "Runtime/Animation/Kinetra/ControllerBuilder.h"
#include <cstring>

namespace kinetra
{
namespace
{
class Builder
{
public:
    explicit Builder(memory::Allocator& allocator) : m_Allocator(allocator) {}

    // True until an allocation fails. Helpers can still return records after that, so only this
    // flag tells whether the whole tree is complete.
    bool ok = true;

    template<class T>
    T* Record()
    {
        T* record = memory::Construct<T>(m_Allocator);
        // Joined with the old value so that a later success does not hide an earlier failure.
        ok = ok && record != nullptr;
        return record;
    }

    template<class T, class S>
    void Array(const std::vector<S>& source, uint32_t& count, OffsetPtr<T>& pointer)
    {
        // The count is set before the allocation, so after a failure it can be nonzero beside an
        // unset pointer. This relies on the constant being withheld whenever the flag is false.
        count = uint32_t(source.size());
        if (source.empty() || !ok)
            return;
        T* elements = memory::AllocateArray<T>(m_Allocator, source.size(), alignof(T) < 4 ? 4 : alignof(T));
        if (elements == nullptr)
        {
            ok = false;
            return;
        }
        // Converting element by element suits plain values. Records with arrays of their own, such
        // as MotionNeighborList, are filled in place by the helpers that need them.
        for (size_t i = 0; i < source.size(); ++i)
            elements[i] = T(source[i]);
        pointer.Set(elements);
    }

    // An array of pointers to records that `make` builds from each source.
    template<class T, class S, class Make>
    void Pointers(const std::vector<S>& source, uint32_t& count, OffsetPtr<OffsetPtr<T>>& pointer, Make make)
    {
        count = uint32_t(source.size());
        if (source.empty() || !ok)
            return;
        auto* slots = static_cast<OffsetPtr<T>*>(m_Allocator.Allocate(sizeof(OffsetPtr<T>) * source.size(), alignof(OffsetPtr<T>)));
        if (slots == nullptr)
        {
            ok = false;
            return;
        }
        // All slots are constructed before any record is built, since a failure ends the loop
        // below early. With 4 sources and a failure while building the second, slots 2 and 3 are
        // still as constructed here.
        for (size_t i = 0; i < source.size(); ++i)
            new (&slots[i]) OffsetPtr<T>();
        pointer.Set(slots);
        for (size_t i = 0; i < source.size() && ok; ++i)
            slots[i].Set(make(source[i]));
    }

    ConditionConstant* Condition(const ConditionDescription& d)
    {
        ConditionConstant* c = Record<ConditionConstant>();
        if (c != nullptr)
        {
            c->m_ConditionMode = d.mode;
            c->m_EventID = d.eventID;
            c->m_EventThreshold = d.threshold;
            c->m_ExitTime = d.exitTime;
        }
        return c;
    }

    TransitionConstant* Transition(const TransitionDescription& d)
    {
        TransitionConstant* t = Record<TransitionConstant>();
        if (t == nullptr)
            return nullptr;
        Pointers(d.conditions, t->m_ConditionConstantCount, t->m_ConditionConstantArray,
            [this](const ConditionDescription& c) { return Condition(c); });
        t->m_DestinationState = d.destination;
        t->m_ID = d.id;
        t->m_UserID = d.userID;
        t->m_TransitionDuration = d.duration;
        t->m_TransitionOffset = d.offset;
        t->m_Atomic = d.atomic;
        t->m_CanTransitionToSelf = d.canTransitionToSelf;
        return t;
    }

    BlendTreeNodeConstant* Node(const BlendNodeDescription& d)
    {
        BlendTreeNodeConstant* n = Record<BlendTreeNodeConstant>();
        if (n == nullptr)
            return nullptr;
        n->m_BlendType = d.blendType;
        n->m_BlendEventID = d.eventID;
        n->m_BlendEventYID = d.eventYID;
        Array(d.children, n->m_ChildCount, n->m_ChildIndices);
        // The blend data is chosen by which arrays are filled, not by blendType. A leaf without
        // thresholds or positions gets neither record, and magnitudes, pair vectors and neighbors
        // are left out when there are no positions.
        if (!d.thresholds.empty())
        {
            Blend1dDataConstant* data = Record<Blend1dDataConstant>();
            if (data != nullptr)
            {
                Array(d.thresholds, data->m_ChildThresholdCount, data->m_ChildThresholdArray);
                n->m_Blend1dData.Set(data);
            }
        }
        if (!d.positions.empty())
        {
            Blend2dDataConstant* data = Record<Blend2dDataConstant>();
            if (data != nullptr)
            {
                Array(d.positions, data->m_ChildPositionCount, data->m_ChildPositionArray);
                Array(d.magnitudes, data->m_ChildMagnitudeCount, data->m_ChildMagnitudeArray);
                Array(d.pairVectors, data->m_ChildPairVectorCount, data->m_ChildPairVectorArray);
                Array(d.pairAvgMagInv, data->m_ChildPairAvgMagInvCount, data->m_ChildPairAvgMagInvArray);
                // Done by hand and not through Array, because each list owns an array: neighbors
                // {{1}, {0, 2}} give a count of 2 here and lists with counts 1 and 2.
                data->m_ChildNeighborListCount = uint32_t(d.neighbors.size());
                if (!d.neighbors.empty() && ok)
                {
                    MotionNeighborList* lists = memory::AllocateArray<MotionNeighborList>(m_Allocator, d.neighbors.size());
                    ok = lists != nullptr;
                    if (ok)
                    {
                        data->m_ChildNeighborListArray.Set(lists);
                        for (size_t i = 0; i < d.neighbors.size(); ++i)
                        {
                            // Constructed before Array fills in its count and pointer; the other
                            // way round the constructor would run over them.
                            new (&lists[i]) MotionNeighborList();
                            Array(d.neighbors[i], lists[i].m_NeighborCount, lists[i].m_NeighborArray);
                        }
                    }
                }
                n->m_Blend2dData.Set(data);
            }
        }
        n->m_ClipID = d.clipID;
        n->m_ClipIndex = d.clipIndex;
        n->m_Duration = d.duration;
        n->m_CycleOffset = d.cycleOffset;
        n->m_Mirror = d.mirror;
        return n;
    }

    BlendTreeConstant* Tree(const BlendTreeDescription& d)
    {
        BlendTreeConstant* tree = Record<BlendTreeConstant>();
        if (tree != nullptr)
            Pointers(d.nodes, tree->m_NodeCount, tree->m_NodeArray, [this](const BlendNodeDescription& n) { return Node(n); });
        return tree;
    }

    StateConstant* State(const StateDescription& d)
    {
        StateConstant* s = Record<StateConstant>();
        if (s == nullptr)
            return nullptr;
        Pointers(d.transitions, s->m_TransitionConstantCount, s->m_TransitionConstantArray,
            [this](const TransitionDescription& t) { return Transition(t); });
        // Motion sets are split into two arrays that share an index: entry k of the tree indices
        // and entry k of the leaf infos both belong to motion set k. Keep both loops in the order
        // of motionSets.
        std::vector<int32_t> indices;
        for (const MotionSetDescription& set : d.motionSets)
            indices.push_back(set.blendTree);
        Array(indices, s->m_BlendTreeConstantIndexCount, s->m_BlendTreeConstantIndexArray);
        s->m_LeafInfoCount = uint32_t(d.motionSets.size());
        if (!d.motionSets.empty() && ok)
        {
            LeafInfoConstant* infos = memory::AllocateArray<LeafInfoConstant>(m_Allocator, d.motionSets.size());
            ok = infos != nullptr;
            if (ok)
            {
                s->m_LeafInfoArray.Set(infos);
                for (size_t k = 0; k < d.motionSets.size(); ++k)
                {
                    new (&infos[k]) LeafInfoConstant();
                    Array(d.motionSets[k].leafIDs, infos[k].m_Count, infos[k].m_IDArray);
                    infos[k].m_IndexOffset = d.motionSets[k].indexOffset;
                }
            }
        }
        Pointers(d.blendTrees, s->m_BlendTreeCount, s->m_BlendTreeConstantArray,
            [this](const BlendTreeDescription& t) { return Tree(t); });
        s->m_NameID = d.nameID;
        s->m_PathID = d.pathID;
        s->m_TagID = d.tagID;
        s->m_Speed = d.speed;
        s->m_CycleOffset = d.cycleOffset;
        s->m_IKOnFeet = d.ikOnFeet;
        s->m_Loop = d.loop;
        s->m_Mirror = d.mirror;
        return s;
    }

    StateMachineConstant* StateMachine(const StateMachineDescription& d)
    {
        StateMachineConstant* m = Record<StateMachineConstant>();
        if (m == nullptr)
            return nullptr;
        Pointers(d.states, m->m_StateConstantCount, m->m_StateConstantArray, [this](const StateDescription& s) { return State(s); });
        Pointers(d.anyStateTransitions, m->m_AnyStateTransitionConstantCount, m->m_AnyStateTransitionConstantArray,
            [this](const TransitionDescription& t) { return Transition(t); });
        m->m_DefaultState = d.defaultState;
        // Copied as given and not counted from the states, so the description has to keep it in
        // line with the motion sets its states list.
        m->m_MotionSetCount = d.motionSetCount;
        return m;
    }

    LayerConstant* Layer(const LayerDescription& d)
    {
        LayerConstant* l = Record<LayerConstant>();
        if (l == nullptr)
            return nullptr;
        l->m_StateMachineIndex = d.stateMachine;
        l->m_StateMachineMotionSetIndex = d.motionSet;
        l->m_BodyMask = d.bodyMask;
        // An empty mask differs from no mask. With the flag set and no elements, the layer still
        // gets a mask record with count 0; without the flag, any elements are ignored and the
        // pointer stays as constructed.
        if (d.hasSkeletonMask)
        {
            SkeletonMask* mask = Record<SkeletonMask>();
            if (mask != nullptr)
            {
                Array(d.skeletonMask, mask->m_Count, mask->m_Data);
                l->m_SkeletonMask.Set(mask);
            }
        }
        l->m_Binding = d.binding;
        l->m_LayerBlendingMode = d.blendingMode;
        l->m_DefaultWeight = d.defaultWeight;
        l->m_IKPass = d.ikPass;
        l->m_SyncedLayerAffectsTiming = d.syncedLayerAffectsTiming;
        return l;
    }

    void Parameters(const std::vector<ParameterDescription>& parameters, ControllerConstant& c)
    {
        ValueArrayConstant* values = Record<ValueArrayConstant>();
        ValueArray* defaults = Record<ValueArray>();
        // The flag covers the whole build, so an earlier failure among layers or state machines
        // also ends the work here.
        if (!ok)
            return;
        c.m_Values.Set(values);
        c.m_DefaultValues.Set(defaults);
        std::vector<ValueConstant> entries;
        std::vector<uint8_t> bools;
        std::vector<int32_t> ints;
        std::vector<float> floats;
        // Sorts the defaults into one list per slot and gives each entry its place in that list.
        // Parameters in the float, int, float and bool slots get the indices 0, 0, 1 and 0, so an
        // index has meaning only together with the type. Vectors collect them first because the
        // list lengths are known only after the loop.
        for (const ParameterDescription& p : parameters)
        {
            ValueConstant entry;
            entry.m_ID = p.id;
            entry.m_Type = p.type;
            switch (GetValueSlot(p.type))
            {
            case kBoolSlot:
                entry.m_Index = uint32_t(bools.size());
                bools.push_back(p.boolValue ? 1 : 0);
                break;
            case kIntSlot:
                entry.m_Index = uint32_t(ints.size());
                ints.push_back(p.intValue);
                break;
            case kFloatSlot:
                entry.m_Index = uint32_t(floats.size());
                floats.push_back(p.floatValue);
                break;
            // A type outside the three slots keeps the constructed index and adds no default. Its
            // entry is still stored below, so entry i stays parameter i.
            default:
                break;
            }
            entries.push_back(entry);
        }
        Array(entries, values->m_Count, values->m_ValueArray);
        Array(bools, defaults->m_BoolCount, defaults->m_BoolValues);
        Array(ints, defaults->m_IntCount, defaults->m_IntValues);
        Array(floats, defaults->m_FloatCount, defaults->m_FloatValues);
    }

private:
    memory::Allocator& m_Allocator;
};
} // namespace

// The path ID takes the same value as the name ID. The leaf has no children, thresholds or
// positions, so Node gives it no blend data.
StateDescription MakeClipState(uint32_t nameID, uint32_t clipID, uint32_t clipIndex, bool loop, float speed)
{
    StateDescription state;
    state.nameID = nameID;
    state.pathID = nameID;
    state.loop = loop;
    state.speed = speed;
    BlendNodeDescription leaf;
    leaf.clipID = clipID;
    leaf.clipIndex = clipIndex;
    state.blendTrees.push_back(BlendTreeDescription{{leaf}});
    // The 0 selects the tree pushed just above. With clip ID 7 and clip index 2 the set holds tree
    // 0, leaf IDs {7} and offset 2, in agreement with the leaf itself.
    state.motionSets.push_back(MotionSetDescription{0, {clipID}, clipIndex});
    return state;
}

ControllerConstant* BuildControllerConstant(const ControllerDescription& description, memory::Allocator& allocator)
{
    Builder builder(allocator);
    ControllerConstant* constant = builder.Record<ControllerConstant>();
    if (constant == nullptr)
        return nullptr;
    // Layers name their state machine by index, so they can be placed before the state machines
    // exist and no link has to be filled in afterwards.
    builder.Pointers(description.layers, constant->m_LayerCount, constant->m_LayerArray,
        [&](const LayerDescription& l) { return builder.Layer(l); });
    builder.Pointers(description.stateMachines, constant->m_StateMachineCount, constant->m_StateMachineArray,
        [&](const StateMachineDescription& m) { return builder.StateMachine(m); });
    builder.Parameters(description.parameters, *constant);
    // The constant is not null here but may be incomplete: a failure deep in the tree clears the
    // flag while the helpers above it still return their records.
    return builder.ok ? constant : nullptr;
}
} // namespace kinetra
