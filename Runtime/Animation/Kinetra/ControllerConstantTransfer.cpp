/*
 * Walks a controller description field by field and uses the same walk to write it, read it and
 * describe its layout. Each Visit function hands the fields of one record type to a visitor and
 * goes down into nested records through lambdas, starting from VisitConstant. The three public
 * functions differ only in the transfer and allocator they give the visitor. Because the order of
 * the calls is the stored order, moving, adding or dropping one changes all three operations
 * together, and data stored earlier no longer matches.
 */
#include "Runtime/Animation/Kinetra/ControllerConstantTransfer.h"
#include "Runtime/Animation/Kinetra/ConstantTransfer.h"

namespace kinetra
{
namespace
{
// Four fields of four bytes each, so unlike the records that end in bools this one needs no
// alignment at its end.
template<class V>
void VisitCondition(V& v, ConditionConstant& c)
{
    v.Value(c.m_ConditionMode, "m_ConditionMode");
    v.Value(c.m_EventID, "m_EventID");
    v.Value(c.m_EventThreshold, "m_EventThreshold");
    v.Value(c.m_ExitTime, "m_ExitTime");
}

// Used for both the transitions of a state and the any-state transitions of a machine, so a change
// here affects both places.
template<class V>
void VisitTransition(V& v, TransitionConstant& t)
{
    // The lambda captures the visitor by reference, so nested records continue on the same visitor
    // and its state instead of a copy.
    v.PointerArray(t.m_ConditionConstantCount, t.m_ConditionConstantArray, "m_ConditionConstantArray", "ConditionConstant",
        [&v](ConditionConstant& c) { VisitCondition(v, c); });
    v.Value(t.m_DestinationState, "m_DestinationState");
    v.Value(t.m_ID, "m_ID");
    v.Value(t.m_UserID, "m_UserID");
    v.Value(t.m_TransitionDuration, "m_TransitionDuration");
    v.Value(t.m_TransitionOffset, "m_TransitionOffset");
    v.Value(t.m_Atomic, "m_Atomic");
    v.Value(t.m_CanTransitionToSelf, "m_CanTransitionToSelf");
    // The two bools before this can leave the position off a boundary. Aligning here makes
    // whatever is stored next start on one.
    v.Align();
}

// Every array brings its own count, and nothing here compares them. That they agree with the
// number of children is established later by ValidateBlend2d.
template<class V>
void VisitBlend2d(V& v, Blend2dDataConstant& d)
{
    v.OffsetArray(d.m_ChildPositionCount, d.m_ChildPositionArray, "m_ChildPositionArray", "Vector2f");
    v.OffsetArray(d.m_ChildMagnitudeCount, d.m_ChildMagnitudeArray, "m_ChildMagnitudeArray", "float");
    v.OffsetArray(d.m_ChildPairVectorCount, d.m_ChildPairVectorArray, "m_ChildPairVectorArray", "Vector2f");
    v.OffsetArray(d.m_ChildPairAvgMagInvCount, d.m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray", "float");
    v.RecordArray(d.m_ChildNeighborListCount, d.m_ChildNeighborListArray, "m_ChildNeighborListArray", "MotionNeighborList",
        [&v](MotionNeighborList& list) { v.OffsetArray(list.m_NeighborCount, list.m_NeighborArray, "m_NeighborArray", "unsigned int"); });
}

// Both blend data pointers are visited whatever m_BlendType says, so the stored layout does not
// depend on the type. ValidateBlendTree is what requires the data matching the type.
template<class V>
void VisitNode(V& v, BlendTreeNodeConstant& n)
{
    v.Value(n.m_BlendType, "m_BlendType");
    v.Value(n.m_BlendEventID, "m_BlendEventID");
    v.Value(n.m_BlendEventYID, "m_BlendEventYID");
    v.OffsetArray(n.m_ChildCount, n.m_ChildIndices, "m_ChildIndices", "unsigned int");
    v.Pointee(n.m_Blend1dData, "m_Blend1dData", "Blend2dDataConstant", [&v](Blend1dDataConstant& d) {
        v.OffsetArray(d.m_ChildThresholdCount, d.m_ChildThresholdArray, "m_ChildThresholdArray", "float");
    });
    v.Pointee(n.m_Blend2dData, "m_Blend2dData", "Blend2dDataConstant", [&v](Blend2dDataConstant& d) { VisitBlend2d(v, d); });
    v.Value(n.m_ClipID, "m_ClipID");
    v.Value(n.m_ClipIndex, "m_ClipIndex");
    v.Value(n.m_Duration, "m_Duration");
    v.Value(n.m_CycleOffset, "m_CycleOffset");
    v.Value(n.m_Mirror, "m_Mirror");
    v.Align();
}

// Stores a state with everything it owns: transitions, the per-motion-set arrays and the blend
// trees come before the plain fields.
template<class V>
void VisitState(V& v, StateConstant& s)
{
    v.PointerArray(s.m_TransitionConstantCount, s.m_TransitionConstantArray, "m_TransitionConstantArray", "TransitionConstant",
        [&v](TransitionConstant& t) { VisitTransition(v, t); });
    v.OffsetArray(s.m_BlendTreeConstantIndexCount, s.m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexArray", "int");
    // The leaf infos lie in the array by value, so RecordArray is used here, whereas the
    // transitions and trees are reached through pointers and go through PointerArray.
    v.RecordArray(s.m_LeafInfoCount, s.m_LeafInfoArray, "m_LeafInfoArray", "LeafInfoConstant", [&v](LeafInfoConstant& info) {
        v.OffsetArray(info.m_Count, info.m_IDArray, "m_IDArray", "unsigned int");
        v.Value(info.m_IndexOffset, "m_IndexOffset");
    });
    v.PointerArray(s.m_BlendTreeCount, s.m_BlendTreeConstantArray, "m_BlendTreeConstantArray", "BlendTreeConstant",
        [&v](BlendTreeConstant& tree) {
            // Nodes are stored as a flat list, and their parent and child links are plain indices.
            // The visit therefore needs no recursion, however deep the tree is.
            v.PointerArray(tree.m_NodeCount, tree.m_NodeArray, "m_NodeArray", "BlendTreeNodeConstant",
                [&v](BlendTreeNodeConstant& node) { VisitNode(v, node); });
        });
    v.Value(s.m_NameID, "m_NameID");
    v.Value(s.m_PathID, "m_PathID");
    v.Value(s.m_TagID, "m_TagID");
    v.Value(s.m_Speed, "m_Speed");
    v.Value(s.m_CycleOffset, "m_CycleOffset");
    v.Value(s.m_IKOnFeet, "m_IKOnFeet");
    v.Value(s.m_Loop, "m_Loop");
    v.Value(s.m_Mirror, "m_Mirror");
    v.Align();
}

// States come before the any-state transitions, and both lists refer to states by index, so no
// link has to be resolved while reading.
template<class V>
void VisitStateMachine(V& v, StateMachineConstant& m)
{
    v.PointerArray(m.m_StateConstantCount, m.m_StateConstantArray, "m_StateConstantArray", "StateConstant",
        [&v](StateConstant& s) { VisitState(v, s); });
    v.PointerArray(m.m_AnyStateTransitionConstantCount, m.m_AnyStateTransitionConstantArray, "m_AnyStateTransitionConstantArray",
        "TransitionConstant", [&v](TransitionConstant& t) { VisitTransition(v, t); });
    v.Value(m.m_DefaultState, "m_DefaultState");
    v.Value(m.m_MotionSetCount, "m_MotionSetCount");
}

template<class V>
void VisitLayer(V& v, LayerConstant& l)
{
    v.Value(l.m_StateMachineIndex, "m_StateMachineIndex");
    v.Value(l.m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
    // The body mask is a record of its own with a name and a type, so its two words are visited
    // inside it and not as fields of the layer.
    v.Record(l.m_BodyMask, "m_BodyMask", "HumanPoseMask", [&v](HumanPoseMask& mask) {
        v.Value(mask.word0, "word0");
        v.Value(mask.word1, "word1");
    });
    v.Pointee(l.m_SkeletonMask, "m_SkeletonMask", "SkeletonMask",
        [&v](SkeletonMask& mask) { v.OffsetArray(mask.m_Count, mask.m_Data, "m_Data", "SkeletonMaskElement"); });
    v.Value(l.m_Binding, "m_Binding");
    // The name is passed on exactly as spelled, cast included. It is data for the visitor, and
    // tidying it would change the field's name.
    v.Value(l.m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    v.Value(l.m_DefaultWeight, "m_DefaultWeight");
    v.Value(l.m_IKPass, "m_IKPass");
    v.Value(l.m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    v.Align();
}

// The root of the walk. Layers precede the state machines they index, which is why the indices can
// be checked only after the whole constant has been read.
template<class V>
void VisitConstant(V& v, ControllerConstant& c)
{
    v.PointerArray(c.m_LayerCount, c.m_LayerArray, "m_LayerArray", "LayerConstant", [&v](LayerConstant& l) { VisitLayer(v, l); });
    v.PointerArray(c.m_StateMachineCount, c.m_StateMachineArray, "m_StateMachineArray", "StateMachineConstant",
        [&v](StateMachineConstant& m) { VisitStateMachine(v, m); });
    v.Pointee(c.m_Values, "m_Values", "ValueArrayConstant",
        [&v](ValueArrayConstant& values) { v.OffsetArray(values.m_Count, values.m_ValueArray, "m_ValueArray", "ValueConstant"); });
    v.Pointee(c.m_DefaultValues, "m_DefaultValues", "ValueArray", [&v](ValueArray& values) {
        v.OffsetArray(values.m_BoolCount, values.m_BoolValues, "m_BoolValues", "bool");
        // The bools can end at any byte, so the position is aligned before the count of the int
        // array.
        v.Align();
        v.OffsetArray(values.m_IntCount, values.m_IntValues, "m_IntValues", "int");
        v.OffsetArray(values.m_FloatCount, values.m_FloatValues, "m_FloatValues", "float");
        v.OffsetArray(values.m_PositionCount, values.m_PositionValues, "m_PositionValues", "float4");
        v.OffsetArray(values.m_QuaternionCount, values.m_QuaternionValues, "m_QuaternionValues", "float4");
        v.OffsetArray(values.m_ScaleCount, values.m_ScaleValues, "m_ScaleValues", "float4");
    });
}
} // namespace

// The constant is taken by non-const reference because the Visit functions are shared with
// reading, which has to fill the fields in.
void WriteControllerConstant(ControllerConstant& constant, BinaryWriteTransfer& transfer, memory::Allocator& allocator)
{
    detail::ConstantTransfer<BinaryWriteTransfer> visitor(transfer, &allocator);
    VisitConstant(visitor, constant);
}

// The whole walk runs before success is judged, so the constant may already be partly filled when
// this returns false. True means only that the data could be read: indices and counts still have
// to pass ValidateControllerConstant.
bool ReadControllerConstant(ControllerConstant& constant, BinaryReadTransfer& transfer, memory::Allocator& allocator)
{
    detail::ConstantTransfer<BinaryReadTransfer> visitor(transfer, &allocator);
    VisitConstant(visitor, constant);
    // Two separate conditions: the visitor must have found nothing invalid, and the reader must
    // not have run past the end of its data.
    return visitor.IsValid() && !transfer.GetCachedReader().IsOutOfBounds();
}

// Needs no real controller. A default record, with zero counts and null pointers, is walked so
// that the visitor receives the field names and types, and no allocator is supplied.
void DescribeControllerConstant(TypeTreeTransfer& transfer)
{
    ControllerConstant sample;
    detail::ConstantTransfer<TypeTreeTransfer> visitor(transfer, nullptr);
    VisitConstant(visitor, sample);
}
} // namespace kinetra
