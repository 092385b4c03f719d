/*
 * Resolves a controller's hashed binding paths, and an avatar's skeleton nodes, to live transforms
 * and objects below one root, then copies evaluated values onto them. CreateAnimatorCurveTargets
 * walks the hierarchy once, gives every written channel a slot in a value array, and seeds that
 * array from the scene; the Write functions later read an array of the same layout by those slots.
 * The skeleton half does the same for humanoid poses, by node index. Both bindings hold raw
 * pointers, so they register for destroy events, and their Destroy functions must run before the
 * memory goes.
 */
#include "Runtime/Animation/AnimatorBindings.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Animation/Kinetra/ControllerMemory.h"
#include "Runtime/Core/StlAllocatorWithRuntimeLabel.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

using namespace kinetra;

namespace
{
// Mode handed to AwakeFromLoad after animation has changed an object's curve values.
constexpr int kAfterLoadFromAnimation = 16;

// One transform with the hash of its path below the walk's root. The root itself has hash 0, so a
// binding with path 0 resolves to it.
struct HierarchyEntry
{
    uint32_t hash;
    Transform* transform;
};
using Hierarchy = std::vector<HierarchyEntry, StlAllocatorWithRuntimeLabel<HierarchyEntry>>;

// Depth first, a transform before its children, walked with an explicit
// stack so deep hierarchies cannot exhaust the call stack.
Hierarchy WalkHierarchy(Transform& root)
{
    Hierarchy entries{StlAllocatorWithRuntimeLabel<HierarchyEntry>(kMemTempAlloc)};
    Hierarchy stack{StlAllocatorWithRuntimeLabel<HierarchyEntry>(kMemTempAlloc)};
    stack.push_back(HierarchyEntry{0, &root});
    while (!stack.empty())
    {
        const HierarchyEntry entry = stack.back();
        stack.pop_back();
        entries.push_back(entry);
        // Children are pushed last to first so that the first child is popped first. With children
        // A and B, B goes on the stack before A, and A's whole subtree is listed ahead of B.
        for (int c = entry.transform->GetChildrenCount(); c-- > 0;)
        {
            Transform& child = entry.transform->GetChild(c);
            GameObject* gameObject = child.GetGameObjectPtr();
            // The hash extends the parent's hash by the child's name, so no path string is built.
            // A child without a game object counts as having an empty name.
            stack.push_back(HierarchyEntry{AppendPathHash(entry.hash, gameObject != nullptr ? gameObject->GetName() : ""), &child});
        }
    }
    return entries;
}

// Siblings with the same name have equal hashes; the first one in depth-first order wins, and the
// later ones are not reachable by path. Returns null when nothing matches.
Transform* FindPath(const Hierarchy& hierarchy, uint32_t path)
{
    for (const HierarchyEntry& entry : hierarchy)
        if (entry.hash == path)
            return entry.transform;
    return nullptr;
}

// Reads the local channel in the order bindings use: attribute 1 is position, 2 rotation, anything
// else scale. Rotation fills four floats and the others three, so the caller's buffer needs room
// for four.
void ChannelValue(const Transform& transform, uint32_t attribute, float* out)
{
    if (attribute == 1)
    {
        const Vector3f& p = transform.GetLocalPosition();
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
    }
    else if (attribute == 2)
    {
        const Quaternionf& q = transform.GetLocalRotation();
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
    }
    else
    {
        const Vector3f& s = transform.GetLocalScale();
        out[0] = s.x, out[1] = s.y, out[2] = s.z;
    }
}

// Clears the entries that point at a dying object but keeps the arrays' length and order, because
// an entry's index or slot also addresses its value. The writers skip cleared entries.
void OnTargetDestroyed(void* userData, Object* sender, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    auto& targets = *static_cast<AnimatorCurveTargets*>(userData);
    for (uint32_t i = 0; i < targets.transformTargetCount; ++i)
        if (targets.transformTargets[i].transform == sender)
            targets.transformTargets[i].transform = nullptr;
    for (uint32_t i = 0; i < targets.floatTargetCount; ++i)
        if (targets.floatTargets[i].targetObject == sender)
            targets.floatTargets[i] = CurveTarget();
    for (uint32_t i = 0; i < targets.referenceTargetCount; ++i)
        if (targets.referenceTargets[i].targetObject == sender)
            targets.referenceTargets[i] = CurveTarget();
}

// One object is often the target of several channels, for example a transform's position and
// rotation. The HasEvent check keeps it to one registration per object, so the single removal in
// StopListening is enough.
void Listen(Object* object, AnimatorCurveTargets& targets)
{
    if (object != nullptr && !object->HasEvent(&OnTargetDestroyed, &targets))
        object->AddEvent(&OnTargetDestroyed, &targets);
}

void StopListening(Object* object, AnimatorCurveTargets& targets)
{
    if (object != nullptr && object->HasEvent(&OnTargetDestroyed, &targets))
        object->RemoveEvent(&OnTargetDestroyed, &targets);
}

// Writes every bound target and calls AwakeFromLoad once per run of changed targets on the same
// object, not once per value. If targets on A, A, B, A all change, the calls are A, B, A, so
// curves grouped by object cost the fewest calls. The write callback returns whether the value
// changed; an object with no change gets no call.
template<class Write>
void WriteCurveTargets(const CurveTarget* targets, uint32_t count, Write write)
{
    Object* changed = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (targets[i].targetKind == CurveTarget::kUnbound)
            continue;
        if (write(targets[i], i) && targets[i].targetObject != changed)
        {
            if (changed != nullptr)
                changed->AwakeFromLoad(kAfterLoadFromAnimation);
            changed = targets[i].targetObject;
        }
    }
    if (changed != nullptr)
        changed->AwakeFromLoad(kAfterLoadFromAnimation);
}

// The target's transform must not be null; callers check that. A slot outside the value array is
// ignored, and a negative slot becomes a huge unsigned number that fails the same test.
void WriteChannel(const TransformTarget& target, const ValueArray& values)
{
    Transform& transform = *target.transform;
    const uint32_t slot = uint32_t(target.slot);
    if (target.attribute == 1 && slot < values.m_PositionCount)
    {
        const float4 p = values.m_PositionValues[slot];
        transform.SetLocalPositionIfChanged(Vector3f(p.x, p.y, p.z));
    }
    else if (target.attribute == 2 && slot < values.m_QuaternionCount)
    {
        // The stored quaternion need not have unit length, so it is normalized before the
        // transform takes it.
        const float4 q = QuatNormalize(values.m_QuaternionValues[slot]);
        transform.SetLocalRotationIfChanged(Quaternionf(q.x, q.y, q.z, q.w));
    }
    else if (target.attribute == 3 && slot < values.m_ScaleCount)
    {
        const float4 s = values.m_ScaleValues[slot];
        transform.SetLocalScaleIfChanged(Vector3f(s.x, s.y, s.z));
    }
}
} // namespace

// Returns null when an allocation fails, after releasing what was already made. The result must be
// destroyed with the same allocator. Transforms or properties missing from the scene are not
// failures: their entries stay unbound and still keep their place in the value layout.
AnimatorCurveTargets* CreateAnimatorCurveTargets(const ControllerBindingSet& set, Transform& root, const ControllerConstant& constant,
    bool skipConstantChannels, memory::Allocator& allocator)
{
    AnimatorCurveTargets* targets = memory::Construct<AnimatorCurveTargets>(allocator);
    if (targets == nullptr)
        return nullptr;
    targets->allocator = &allocator;
    const Hierarchy hierarchy = WalkHierarchy(root);

    // Constant channels the scene already holds need no writing.
    uint32_t written = set.transformBindingCount;
    if (skipConstantChannels)
    {
        // The bindings list the animated channels first and the constant ones after them, so only
        // a tail can be dropped. The written count ends just past the last constant channel that
        // differs from the scene. With 10 bindings, 6 of them animated, and a difference at index
        // 7, it becomes 8: index 6 is written too although it matches, and 8 and 9 are dropped.
        written = set.animatedTransformCount;
        uint32_t held = 0;
        for (uint32_t i = set.animatedTransformCount; i < set.transformBindingCount; ++i)
        {
            const TransformBinding& binding = set.transformBindings[i];
            const uint32_t count = binding.attribute == 2 ? 4 : 3;
            // A channel whose transform is missing never extends the written range, as there is
            // nothing to write it to.
            if (Transform* transform = FindPath(hierarchy, binding.path); transform != nullptr && held + count <= set.constantValueCount)
            {
                float current[4] = {};
                ChannelValue(*transform, binding.attribute, current);
                for (uint32_t c = 0; c < count; ++c)
                    if (std::fabs(current[c] - set.constantValues[held + c]) >= 1e-5f)
                        written = i + 1;
            }
            // The constant values are packed, four for a rotation and three otherwise, so the
            // offset advances even when the transform was not found. A rotation followed by a
            // position moves it from 0 to 4 to 7.
            held += count;
        }
        // True only when the whole constant tail was dropped, which includes a set without
        // constant channels.
        targets->constantChannelsSkipped = written == set.animatedTransformCount;
    }

    // Empty arrays are not allocated and keep their pointer as constructed, so a missing array
    // counts as a failure only where its count is not zero.
    bool ok = true;
    if (written != 0)
    {
        targets->transformTargets = memory::AllocateArray<TransformTarget>(allocator, written);
        ok = targets->transformTargets != nullptr;
    }
    if (ok && set.floatBindingCount != 0)
    {
        targets->floatTargets = memory::AllocateArray<CurveTarget>(allocator, set.floatBindingCount);
        ok = targets->floatTargets != nullptr;
    }
    if (ok && set.referenceBindingCount != 0)
    {
        targets->referenceTargets = memory::AllocateArray<CurveTarget>(allocator, set.referenceBindingCount);
        ok = targets->referenceTargets != nullptr;
    }
    if (!ok)
    {
        DestroyAnimatorCurveTargets(targets, allocator);
        return nullptr;
    }
    // The counts are set only once all the arrays exist, so the teardown above does not depend on
    // entries that were never filled.
    targets->transformTargetCount = written;
    targets->floatTargetCount = set.floatBindingCount;
    targets->referenceTargetCount = set.referenceBindingCount;

    // Slots count up separately per attribute, matching the separate position, rotation and scale
    // arrays. Attributes 1, 2, 1, 3 get slots 0, 0, 1, 0. The attribute must be 1, 2 or 3, since
    // it indexes this array.
    int32_t perType[3] = {};
    for (uint32_t i = 0; i < written; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        TransformTarget& target = targets->transformTargets[i];
        new (&target) TransformTarget();
        target.attribute = binding.attribute;
        target.slot = perType[binding.attribute - 1]++;
        target.transform = FindPath(hierarchy, binding.path);
        // The slot was taken before this test on purpose: skipping it for a missing transform
        // would shift every later channel of that type onto the wrong value.
        if (target.transform == nullptr)
            continue;
        // The bits are those of TransformChanged: 1 position, 2 rotation, 8 scale. A scale channel
        // sets all three (11); a position or rotation channel sets the first two (3).
        targets->transformChangeFlags |= binding.attribute == 3 ? 11u : 3u;
        if (target.transform == &root)
        {
            int32_t& rootIndex = binding.attribute == 1 ? targets->rootPositionIndex
                : binding.attribute == 2                ? targets->rootRotationIndex
                                                        : targets->rootScaleIndex;
            rootIndex = target.slot;
        }
    }
    // Without a cache, the float and reference targets stay unbound and the transform channels
    // still work.
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    for (uint32_t i = 0; i < set.floatBindingCount; ++i)
    {
        new (&targets->floatTargets[i]) CurveTarget();
        Transform* transform = FindPath(hierarchy, set.floatBindings[i].path);
        if (transform != nullptr && cache != nullptr)
            cache->BindFloatCurve(set.floatBindings[i], *transform, targets->floatTargets[i]);
    }
    for (uint32_t i = 0; i < set.referenceBindingCount; ++i)
    {
        new (&targets->referenceTargets[i]) CurveTarget();
        Transform* transform = FindPath(hierarchy, set.referenceBindings[i].path);
        if (transform != nullptr && cache != nullptr)
            cache->BindReferenceCurve(set.referenceBindings[i], *transform, targets->referenceTargets[i]);
    }

    // The value layout: floats, references, then the written channels.
    const ValueArrayConstant& all = *set.animationSet->m_ValueConstant;
    // The dropped channels are the end of the value list, so shortening the count removes exactly
    // them. With 20 values and 8 of 10 channels written, 18 remain.
    const uint32_t count = all.m_Count - (set.transformBindingCount - written);
    targets->valueBinding.valueConstant = CopyValueArrayConstant(all, count, allocator);
    targets->valueBinding.values =
        targets->valueBinding.valueConstant != nullptr ? CreateValueArray(*targets->valueBinding.valueConstant, allocator) : nullptr;
    if (targets->valueBinding.values == nullptr)
    {
        DestroyAnimatorCurveTargets(targets, allocator);
        return nullptr;
    }

    // Registration waits until nothing below can fail, since the event carries the address of the
    // targets.
    for (uint32_t i = 0; i < written; ++i)
        Listen(targets->transformTargets[i].transform, *targets);
    for (uint32_t i = 0; i < set.floatBindingCount; ++i)
        Listen(targets->floatTargets[i].targetObject, *targets);
    for (uint32_t i = 0; i < set.referenceBindingCount; ++i)
        Listen(targets->referenceTargets[i].targetObject, *targets);

    // The scene's values are the defaults of everything unanimated.
    ValueArray& values = *targets->valueBinding.values;
    for (uint32_t i = 0; i < written; ++i)
    {
        const TransformTarget& target = targets->transformTargets[i];
        if (target.transform == nullptr)
            continue;
        float v[4] = {0, 0, 0, 0};
        ChannelValue(*target.transform, target.attribute, v);
        const uint32_t slot = uint32_t(target.slot);
        if (target.attribute == 1 && slot < values.m_PositionCount)
            values.m_PositionValues[slot] = float4(v[0], v[1], v[2], 0);
        else if (target.attribute == 2 && slot < values.m_QuaternionCount)
            values.m_QuaternionValues[slot] = float4(v[0], v[1], v[2], v[3]);
        else if (target.attribute == 3 && slot < values.m_ScaleCount)
            values.m_ScaleValues[slot] = float4(v[0], v[1], v[2], 0);
    }
    // Values of unbound targets are left as CreateValueArray made them.
    for (uint32_t i = 0; i < set.floatBindingCount && i < values.m_FloatCount; ++i)
        if (targets->floatTargets[i].targetKind != CurveTarget::kUnbound)
            values.m_FloatValues[i] = ReadCurveTargetFloat(targets->floatTargets[i]);
    for (uint32_t i = 0; i < set.referenceBindingCount && i < values.m_IntCount; ++i)
        if (targets->referenceTargets[i].targetKind != CurveTarget::kUnbound)
            values.m_IntValues[i] = ReadCurveTargetReference(targets->referenceTargets[i]);
    // Runs after the scene was read, so where a controller parameter maps onto one of these
    // values, the parameter's default takes the place of the scene's.
    const AnimationSet& animationSet = *set.animationSet;
    if (animationSet.m_ParameterBindings != nullptr && constant.m_Values.Get() != nullptr && constant.m_DefaultValues.Get() != nullptr)
        ValueArrayScatter(*constant.m_Values, *constant.m_DefaultValues, *targets->valueBinding.valueConstant, values,
            animationSet.m_ParameterBindings);
    return targets;
}

// Accepts null and also partly built targets. The events go first, because they carry this address
// as user data; objects that died earlier were already cleared by OnTargetDestroyed and are not
// touched.
void DestroyAnimatorCurveTargets(AnimatorCurveTargets* targets, memory::Allocator& allocator)
{
    if (targets == nullptr)
        return;
    for (uint32_t i = 0; i < targets->transformTargetCount; ++i)
        StopListening(targets->transformTargets[i].transform, *targets);
    for (uint32_t i = 0; i < targets->floatTargetCount; ++i)
        StopListening(targets->floatTargets[i].targetObject, *targets);
    for (uint32_t i = 0; i < targets->referenceTargetCount; ++i)
        StopListening(targets->referenceTargets[i].targetObject, *targets);
    DestroyValueArray(targets->valueBinding.values, allocator);
    DestroyValueArrayConstant(targets->valueBinding.valueConstant, allocator);
    for (void* array : {static_cast<void*>(targets->transformTargets), static_cast<void*>(targets->floatTargets),
             static_cast<void*>(targets->referenceTargets)})
        if (array != nullptr)
            allocator.Deallocate(array);
    memory::Destroy(allocator, targets);
}

// The target index is the value index here, with no slot in between; the smaller count bounds the
// loop when the array is shorter.
void WriteFloatValues(const AnimatorCurveTargets& targets, const ValueArray& values)
{
    const uint32_t count = std::min(targets.floatTargetCount, values.m_FloatCount);
    WriteCurveTargets(targets.floatTargets, count,
        [&](const CurveTarget& target, uint32_t i) { return WriteCurveTargetFloat(target, values.m_FloatValues[i]); });
}

// References travel through the integer values of the array, index for index like the floats.
void WriteReferenceValues(const AnimatorCurveTargets& targets, const ValueArray& values)
{
    const uint32_t count = std::min(targets.referenceTargetCount, values.m_IntCount);
    WriteCurveTargets(targets.referenceTargets, count,
        [&](const CurveTarget& target, uint32_t i) { return WriteCurveTargetReference(target, values.m_IntValues[i]); });
}

// Leaves out the root, whose channels are written by WriteRootTransform, and sends no change
// notice itself; NotifyTransformChanges does that for the hierarchy.
void WriteTransformValues(const AnimatorCurveTargets& targets, const ValueArray& values, const Transform& root)
{
    for (uint32_t i = 0; i < targets.transformTargetCount; ++i)
    {
        const TransformTarget& target = targets.transformTargets[i];
        if (target.transform != nullptr && target.transform != &root)
            WriteChannel(target, values);
    }
}

bool HasRootTransformTargets(const AnimatorCurveTargets& targets)
{
    return targets.rootPositionIndex != -1 || targets.rootRotationIndex != -1 || targets.rootScaleIndex != -1;
}

// Does nothing, and sends no notice, when no channel was bound to the root. The root passed in
// must be the one the targets were created with, as its channels are found by comparing pointers.
void WriteRootTransform(const AnimatorCurveTargets& targets, const ValueArray& values, Transform& root)
{
    if (!HasRootTransformTargets(targets))
        return;
    for (uint32_t i = 0; i < targets.transformTargetCount; ++i)
        if (targets.transformTargets[i].transform == &root)
            WriteChannel(targets.transformTargets[i], values);
    Transform::NotifyChangedIfDirty(root);
}

// The flags stay 0 when no transform channel found its transform, and then there is nothing to
// announce.
void NotifyTransformChanges(Transform& root, const AnimatorCurveTargets& targets)
{
    if (targets.transformChangeFlags != 0)
        Transform::NotifyChangedIfDirty(root);
}

namespace
{
void OnSkeletonTransformDestroyed(void* userData, Object* sender, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    auto& binding = *static_cast<SkeletonTransformBinding*>(userData);
    for (uint32_t n = 0; n < binding.nodeTransformCount; ++n)
        if (binding.nodeTransforms[n] == sender)
            binding.nodeTransforms[n] = nullptr;
}
} // namespace

// Returns null for an avatar without a skeleton or a human index array, or when an allocation
// fails. Hierarchy paths are matched to skeleton nodes by hash, so the root must be the transform
// that the skeleton's paths start from.
SkeletonTransformBinding* BindSkeletonToHierarchy(Transform& root, const AvatarConstant& avatar, memory::Allocator& allocator)
{
    if (avatar.m_AvatarSkeleton.IsNull() || avatar.m_AvatarSkeleton->m_Count == 0 || avatar.m_HumanSkeletonIndexArray.IsNull())
        return nullptr;
    const Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    auto* binding = memory::Construct<SkeletonTransformBinding>(allocator);
    if (binding == nullptr)
        return nullptr;
    binding->nodeTransforms = memory::AllocateArray<Transform*>(allocator, skeleton.m_Count);
    if (binding->nodeTransforms == nullptr)
    {
        memory::Destroy(allocator, binding);
        return nullptr;
    }
    binding->nodeTransformCount = skeleton.m_Count;
    // The nodes the pose writes: every human node, and the chain from the
    // human root up to the skeleton's root.
    std::vector<uint8_t, StlAllocatorWithRuntimeLabel<uint8_t>> marked(skeleton.m_Count, 0, StlAllocatorWithRuntimeLabel<uint8_t>(kMemTempAlloc));
    for (uint32_t h = 0; h < avatar.m_HumanSkeletonIndexCount; ++h)
    {
        const int32_t node = avatar.m_HumanSkeletonIndexArray[h];
        // A human bone may have no skeleton node; a negative or too large index is skipped.
        if (node >= 0 && uint32_t(node) < skeleton.m_Count)
            marked[uint32_t(node)] = 1;
    }
    if (avatar.m_HumanSkeletonIndexCount != 0)
        for (int32_t node = avatar.m_HumanSkeletonIndexArray[0]; node >= 0 && uint32_t(node) < skeleton.m_Count;)
        {
            marked[uint32_t(node)] = 1;
            const int32_t parent = skeleton.m_Node[uint32_t(node)].m_ParentId;
            // Climbing continues only while the parent index is lower than the node's, so the loop
            // ends even if the parent ids form a cycle. Parents 5 to 2 to 0 to -1 mark 5, 2 and 0.
            node = parent < node ? parent : -1;
        }
    for (const HierarchyEntry& entry : WalkHierarchy(root))
    {
        const int32_t node = FindSkeletonNode(skeleton, entry.hash);
        // Transforms outside the skeleton and nodes the human pose does not drive are passed over.
        // A node that already has a transform keeps it when another one has the same path hash.
        if (node < 0 || marked[uint32_t(node)] == 0 || binding->nodeTransforms[uint32_t(node)] != nullptr)
            continue;
        binding->nodeTransforms[uint32_t(node)] = entry.transform;
        // Position and rotation only, because the pose write never touches scale.
        binding->changeFlags = 3;
        if (!entry.transform->HasEvent(&OnSkeletonTransformDestroyed, binding))
            entry.transform->AddEvent(&OnSkeletonTransformDestroyed, binding);
    }
    return binding;
}

// Events are removed before the binding is freed, since they carry its address. Entries of
// destroyed transforms are null by then and are skipped.
void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding, memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    for (uint32_t n = 0; n < binding->nodeTransformCount; ++n)
        if (Transform* transform = binding->nodeTransforms[n])
            if (transform->HasEvent(&OnSkeletonTransformDestroyed, binding))
                transform->RemoveEvent(&OnSkeletonTransformDestroyed, binding);
    if (binding->nodeTransforms != nullptr)
        allocator.Deallocate(binding->nodeTransforms);
    memory::Destroy(allocator, binding);
}

void WriteSkeletonPoseToTransforms(const SkeletonTransformBinding& binding, const SkeletonPose& pose)
{
    const uint32_t count = std::min(binding.nodeTransformCount, pose.m_Count);
    // Starts at 1, so the transform of the skeleton's root node is not moved by the pose, even if
    // it was bound. The pose has to hold local transforms, as they go straight into the local
    // position and rotation.
    for (uint32_t n = 1; n < count; ++n)
        if (Transform* transform = binding.nodeTransforms[n])
        {
            const xform& x = pose.m_X[n];
            const float4 q = QuatNormalize(x.q);
            transform->SetLocalPositionIfChanged(Vector3f(x.t.x, x.t.y, x.t.z));
            transform->SetLocalRotationIfChanged(Quaternionf(q.x, q.y, q.z, q.w));
        }
}

// Maps skeleton nodes to value slots, so a node's channels can be found without a path lookup. A
// position binding with slot 2 whose path is node 4 sets the position index of entry 4 to 2. The
// caller owns the array.
SkeletonNodeBinding* CreateSkeletonNodeBindings(const ControllerBindingSet& set, const AnimatorCurveTargets& targets,
    const AvatarConstant& avatar, memory::Allocator& allocator)
{
    if (avatar.m_AvatarSkeleton.IsNull() || avatar.m_AvatarSkeleton->m_Count == 0)
        return nullptr;
    const Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    auto* bindings = memory::AllocateArray<SkeletonNodeBinding>(allocator, skeleton.m_Count);
    if (bindings == nullptr)
        return nullptr;
    for (uint32_t n = 0; n < skeleton.m_Count; ++n)
        bindings[n] = SkeletonNodeBinding();
    // Targets and bindings run in parallel, index for index, as CreateAnimatorCurveTargets filled
    // them; constant channels it dropped get no slot here. The match uses the binding's path, so a
    // node without a transform in the scene is still mapped.
    for (uint32_t i = 0; i < targets.transformTargetCount && i < set.transformBindingCount; ++i)
    {
        const int32_t node = FindSkeletonNode(skeleton, set.transformBindings[i].path);
        if (node < 0)
            continue;
        const TransformTarget& target = targets.transformTargets[i];
        SkeletonNodeBinding& binding = bindings[uint32_t(node)];
        if (target.attribute == 1)
            binding.m_Position = target.slot;
        else if (target.attribute == 2)
            binding.m_Rotation = target.slot;
        else if (target.attribute == 3)
            binding.m_Scale = target.slot;
    }
    return bindings;
}
