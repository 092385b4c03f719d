/*
 * Connects animation curves to the transforms and components under a root object and writes
 * animated values back into them. Creation walks the hierarchy into path hashes, resolves the
 * bindings against it, and fills a value array with the scene's or the reference pose's current
 * values. The write functions later copy a value array of that same layout to the bound targets,
 * where a target's slot or index picks its value. A second group ties avatar skeleton nodes to
 * transforms and writes whole poses. Both kinds of binding register destroy callbacks with
 * themselves as user data, so they must be released through their destroy functions, which
 * unregister before freeing.
 */
#include "Runtime/Animation/AnimatorTargets.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <zlib.h>
#include "Runtime/Animation/Kinetra/ControllerMemory.h"
#include "Runtime/Core/StlAllocatorWithRuntimeLabel.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

using namespace kinetra;

namespace
{
// Passed to AwakeFromLoad after curve writes.
constexpr int kAfterLoadFromAnimation = 16;
// Compared with a transform's cached class ID to choose between the two ways of writing channels.
constexpr int kRectTransformClassID = 224;

// One transform with the hash of its path below the walked root. The root has hash 0, the hash of
// the empty path, and its own name is part of no path.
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
    // Both lists use the temporary allocator, so a hierarchy is meant to live only as long as the
    // binding call that walks it.
    Hierarchy entries{StlAllocatorWithRuntimeLabel<HierarchyEntry>(kMemTempAlloc)};
    Hierarchy stack{StlAllocatorWithRuntimeLabel<HierarchyEntry>(kMemTempAlloc)};
    stack.push_back(HierarchyEntry{0, &root});
    while (!stack.empty())
    {
        const HierarchyEntry entry = stack.back();
        stack.pop_back();
        entries.push_back(entry);
        // Children are pushed last to first so that the first child is popped first. This keeps
        // sibling order in the result, which decides which transform FindPath returns when two
        // share a path.
        for (int c = entry.transform->GetChildrenCount(); c-- > 0;)
        {
            Transform& child = entry.transform->GetChild(c);
            GameObject* gameObject = child.GetGameObjectPtr();
            // The hash grows from the parent's by one name, so no path string is ever built. A
            // transform without a game object counts as having an empty name.
            stack.push_back(HierarchyEntry{AppendPathHash(entry.hash, gameObject != nullptr ? gameObject->GetName() : ""), &child});
        }
    }
    return entries;
}

// Linear search where the first match wins: of two siblings with the same name, the earlier one is
// found and the later one cannot be reached by path. Returns null when no entry has the hash.
Transform* FindPath(const Hierarchy& hierarchy, uint32_t path)
{
    for (const HierarchyEntry& entry : hierarchy)
        if (entry.hash == path)
            return entry.transform;
    return nullptr;
}

// Reads the local position for attribute 1, the rotation for 2 and the scale for anything else.
// The buffer must hold four floats for a rotation; the other two leave the fourth untouched.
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

// Clears entries in place instead of removing them, because an entry's index or slot also selects
// its value and moving one would shift the rest. A cleared transform target keeps its attribute
// and slot; a cleared curve target goes back to being unbound and is skipped by the writers.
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

// Several curves often drive the same object, so the callback is added only once per object and
// targets pair. The address of the targets is the callback's user data, so they must stay where
// they are while listening.
void Listen(Object* object, AnimatorCurveTargets& targets)
{
    if (object != nullptr && !object->HasEvent(&OnTargetDestroyed, &targets))
        object->AddEvent(&OnTargetDestroyed, &targets);
}

// Asks HasEvent first, so it may be called again for an object shared by several curves, or for
// one that was never listened to.
void StopListening(Object* object, AnimatorCurveTargets& targets)
{
    if (object != nullptr && object->HasEvent(&OnTargetDestroyed, &targets))
        object->RemoveEvent(&OnTargetDestroyed, &targets);
}

// Writes each bound target and calls AwakeFromLoad once per run of neighbouring changes to the
// same object. With changes to objects A, A, B, A is woken when B's write reports a change and B
// after the loop. With A, B, A, object A is woken twice, so bindings sorted by object cost the
// fewest calls.
template<class Write>
void WriteCurveTargets(const CurveTarget* targets, uint32_t count, Write write)
{
    Object* changed = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (targets[i].targetKind == CurveTarget::kUnbound)
            continue;
        // The write comes first in the condition because it must happen for every bound target,
        // including when the object is the one already being tracked. A write that returns false
        // does not cause a wake-up.
        if (write(targets[i], i) && targets[i].targetObject != changed)
        {
            if (changed != nullptr)
                changed->AwakeFromLoad(kAfterLoadFromAnimation);
            changed = targets[i].targetObject;
        }
    }
    // The last run has no following object to end it, so it is finished here.
    if (changed != nullptr)
        changed->AwakeFromLoad(kAfterLoadFromAnimation);
}

// Copies one channel from the slot of its type's value array. The transform must not be null;
// callers check that. A negative slot becomes a huge unsigned number and fails the range test, as
// does a slot beyond a shorter array, and then nothing is written.
void WriteChannel(const TransformTarget& target, const ValueArray& values, bool changeChecked)
{
    Transform& transform = *target.transform;
    const uint32_t slot = uint32_t(target.slot);
    if (target.attribute == 1 && slot < values.m_PositionCount)
    {
        const float4 p = values.m_PositionValues[slot];
        if (changeChecked)
            transform.SetLocalPositionIfChanged(Vector3f(p.x, p.y, p.z));
        else
            transform.SetLocalPositionMarked(Vector3f(p.x, p.y, p.z));
    }
    else if (target.attribute == 2 && slot < values.m_QuaternionCount)
    {
        // Blended rotation values need not have unit length, so they are normalized before they
        // reach the transform.
        const float4 q = QuatNormalize(values.m_QuaternionValues[slot]);
        if (changeChecked)
            transform.SetLocalRotationIfChanged(Quaternionf(q.x, q.y, q.z, q.w));
        else
            transform.SetLocalRotationMarked(Quaternionf(q.x, q.y, q.z, q.w));
    }
    else if (target.attribute == 3 && slot < values.m_ScaleCount)
    {
        const float4 s = values.m_ScaleValues[slot];
        if (changeChecked)
            transform.SetLocalScaleIfChanged(Vector3f(s.x, s.y, s.z));
        else
            transform.SetLocalScaleMarked(Vector3f(s.x, s.y, s.z));
    }
}
} // namespace

namespace
{
// CRC-32 of the name without its terminator. An empty name gives 0.
uint32_t NameID(const char* name)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
}

// The first node whose name ID is that of the transform's name; -1 when none.
int32_t FindNodeByName(const AvatarConstant& avatar, const Transform& transform)
{
    const uint32_t* names = avatar.m_SkeletonNameIDArray.Get();
    if (names == nullptr || avatar.m_AvatarSkeleton.IsNull())
        return -1;
    const GameObject* gameObject = transform.GetGameObjectPtr();
    const uint32_t id = NameID(gameObject != nullptr ? gameObject->GetName() : "");
    // Takes the smaller count so that the index returned is valid both in the name array and in
    // the skeleton.
    const uint32_t count = std::min(avatar.m_SkeletonNameIDCount, avatar.m_AvatarSkeleton->m_Count);
    for (uint32_t n = 0; n < count; ++n)
        if (names[n] == id)
            return int32_t(n);
    return -1;
}

// The node of a binding path in the avatar skeleton; -1 without one.
int32_t NodeOfPath(const AvatarConstant* avatar, uint32_t path)
{
    if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull())
        return -1;
    return FindSkeletonNode(*avatar->m_AvatarSkeleton, path);
}

// A channel's value in the avatar's reference pose; false when the node has
// no reference transform.
bool ReferenceChannelValue(const AvatarConstant* avatar, int32_t node, uint32_t attribute, float* out)
{
    // Checks the node against the pose's own count, which is separate from the skeleton's. On
    // failure the output buffer is left as it was.
    if (avatar == nullptr || node < 0 || avatar->m_AvatarSkeletonPose.IsNull() || uint32_t(node) >= avatar->m_AvatarSkeletonPose->m_Count)
        return false;
    const xform& x = avatar->m_AvatarSkeletonPose->m_X[uint32_t(node)];
    const float4& v = attribute == 1 ? x.t : attribute == 2 ? x.q : x.s;
    // Always fills four floats, with 0 in the last one for positions and scales, so the buffer
    // must have room for four.
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = attribute == 2 ? v.w : 0.0f;
    return true;
}

// The slot counts only channels of the same attribute: slot 2 with attribute 1 is the third
// position. Negative or out-of-range slots are dropped silently.
void StoreChannelValue(ValueArray& values, uint32_t attribute, int32_t slot, const float* v)
{
    if (slot < 0)
        return;
    const uint32_t s = uint32_t(slot);
    if (attribute == 1 && s < values.m_PositionCount)
        values.m_PositionValues[s] = float4(v[0], v[1], v[2], 0);
    else if (attribute == 2 && s < values.m_QuaternionCount)
        values.m_QuaternionValues[s] = float4(v[0], v[1], v[2], v[3]);
    else if (attribute == 3 && s < values.m_ScaleCount)
        values.m_ScaleValues[s] = float4(v[0], v[1], v[2], 0);
}

// Where the scene (or, without a hierarchy, the avatar's reference pose)
// holds the animated values.
struct TargetSource
{
    // Only referenced, so the hierarchy must outlive this object. Both creators keep it as a local
    // next to the source.
    const Hierarchy& hierarchy;
    // May be null. Lookups through it then fail, and values keep what the array was created with.
    const AvatarConstant* avatar;
    // True when bones are missing from the scene: values then come from the reference pose, and
    // transforms are found through skeleton nodes instead of path hashes.
    bool optimized;
    // Per hierarchy entry its node by name; only without a hierarchy.
    std::vector<int32_t, StlAllocatorWithRuntimeLabel<int32_t>> entryNodes{StlAllocatorWithRuntimeLabel<int32_t>(kMemTempAlloc)};

    // Returns false without touching the buffer when the binding's path has no transform, or no
    // node with a reference transform.
    bool CurrentValue(const TransformBinding& binding, float* out) const
    {
        if (optimized)
            return ReferenceChannelValue(avatar, NodeOfPath(avatar, binding.path), binding.attribute, out);
        Transform* transform = FindPath(hierarchy, binding.path);
        if (transform == nullptr)
            return false;
        ChannelValue(*transform, binding.attribute, out);
        return true;
    }

    // The transform a float or reference binding's target sits on.
    Transform* BindingTransform(uint32_t path) const
    {
        if (!optimized)
            return FindPath(hierarchy, path);
        // Goes from path to skeleton node, then to the first hierarchy entry mapped to that node.
        // This relies on entryNodes having exactly one element per hierarchy entry, in the same
        // order.
        const int32_t node = NodeOfPath(avatar, path);
        if (node < 0)
            return nullptr;
        for (size_t e = 0; e < hierarchy.size(); ++e)
            if (entryNodes[e] == node)
                return hierarchy[e].transform;
        return nullptr;
    }
};

// Does the work for both creators: chooses the channels to keep, allocates, resolves the targets,
// builds the value array, starts listening, and last fills in the defaults. Returns null when an
// allocation fails, after releasing what was already built.
AnimatorCurveTargets* CreateTargets(const ControllerBindingSet& set, Transform& root, const ControllerConstant& constant,
    bool skipConstantChannels, memory::Allocator& allocator, TargetSource& source)
{
    AnimatorCurveTargets* targets = memory::Construct<AnimatorCurveTargets>(allocator);
    if (targets == nullptr)
        return nullptr;
    targets->allocator = &allocator;

    // Constant channels the scene already holds need no writing.
    uint32_t channels = set.transformBindingCount;
    if (skipConstantChannels)
    {
        // Animated channels come first in the bindings and constant ones after them. Only a tail
        // can be cut off, so the last constant channel that differs from the scene keeps every one
        // before it. With 5 animated channels of 9 and a difference at index 7, channels becomes
        // 8: indices 5 and 6 stay as well and only 8 is dropped.
        channels = set.animatedTransformCount;
        uint32_t held = 0;
        for (uint32_t i = set.animatedTransformCount; i < set.transformBindingCount; ++i)
        {
            const TransformBinding& binding = set.transformBindings[i];
            const uint32_t count = binding.attribute == 2 ? 4 : 3;
            float current[4] = {};
            // A constant channel whose current value cannot be read gives no reason to keep it.
            if (held + count <= set.constantValueCount && source.CurrentValue(binding, current))
                for (uint32_t c = 0; c < count; ++c)
                    if (std::fabs(current[c] - set.constantValues[held + c]) >= 1e-5f)
                        channels = i + 1;
            // Advances even when nothing was compared, because the constant values are packed one
            // after another, four for a rotation and three for a position or scale.
            held += count;
        }
        // True only when the whole constant tail was dropped, which includes the case where there
        // was none.
        targets->constantChannelsSkipped = channels == set.animatedTransformCount;
    }
    // Without a hierarchy the channels only feed the pose.
    const uint32_t written = source.optimized ? 0 : channels;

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
    // Counts are set only once the arrays exist, because DestroyAnimatorCurveTargets walks the
    // arrays by these counts.
    targets->transformTargetCount = written;
    targets->channelCount = channels;
    targets->floatTargetCount = set.floatBindingCount;
    targets->referenceTargetCount = set.referenceBindingCount;

    // Next free slot per attribute. Bindings with attributes 1, 2, 1, 3 get slots 0, 0, 1, 0.
    // Attributes must lie between 1 and 3, since they index this array directly.
    int32_t perType[3] = {};
    for (uint32_t i = 0; i < written; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        TransformTarget& target = targets->transformTargets[i];
        new (&target) TransformTarget();
        target.attribute = binding.attribute;
        // The slot is taken before the transform is looked up, so a missing transform still uses
        // one up and later channels stay aligned with the value array.
        target.slot = perType[binding.attribute - 1]++;
        target.transform = FindPath(source.hierarchy, binding.path);
        if (target.transform == nullptr)
            continue;
        // Scale adds one bit to the flags that positions and rotations set: 11 is 3 plus 8. The
        // flags stay unchanged for channels without a transform, which is how
        // NotifyTransformChanges knows there is nothing to announce.
        targets->transformChangeFlags |= binding.attribute == 3 ? 11u : 3u;
        // A single rect transform among the targets switches all channel writes to the
        // change-checked setters.
        targets->hasRectTransform |= target.transform->GetCachedClassID() == kRectTransformClassID;
        // Root channels are noted separately because WriteTransformValues leaves the root out and
        // WriteRootTransform handles it.
        if (target.transform == &root)
        {
            int32_t& rootIndex = binding.attribute == 1 ? targets->rootPositionIndex
                : binding.attribute == 2                ? targets->rootRotationIndex
                                                        : targets->rootScaleIndex;
            rootIndex = target.slot;
        }
    }
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    for (uint32_t i = 0; i < set.floatBindingCount; ++i)
    {
        // The array is raw memory, so each entry is constructed even when nothing binds to it. It
        // then stays unbound and is skipped when reading and writing.
        new (&targets->floatTargets[i]) CurveTarget();
        Transform* transform = source.BindingTransform(set.floatBindings[i].path);
        if (transform != nullptr && cache != nullptr)
            cache->BindFloatCurve(set.floatBindings[i], *transform, targets->floatTargets[i]);
    }
    for (uint32_t i = 0; i < set.referenceBindingCount; ++i)
    {
        new (&targets->referenceTargets[i]) CurveTarget();
        Transform* transform = source.BindingTransform(set.referenceBindings[i].path);
        if (transform != nullptr && cache != nullptr)
            cache->BindReferenceCurve(set.referenceBindings[i], *transform, targets->referenceTargets[i]);
    }

    // The value layout: floats, references, then the channels kept.
    const ValueArrayConstant& all = *set.animationSet->m_ValueConstant;
    // Cuts the dropped channels off the end of the layout, which works because transform channels
    // come last and the kept ones are a prefix. With 20 values, 9 transform bindings and 8
    // channels kept, 19 values remain.
    const uint32_t count = all.m_Count - (set.transformBindingCount - channels);
    targets->valueBinding.valueConstant = CopyValueArrayConstant(all, count, allocator);
    targets->valueBinding.values =
        targets->valueBinding.valueConstant != nullptr ? CreateValueArray(*targets->valueBinding.valueConstant, allocator) : nullptr;
    // Covers a failure of either allocation, since values is null when the constant is. Nothing
    // listens yet, which the destroy function tolerates because it asks HasEvent first.
    if (targets->valueBinding.values == nullptr)
    {
        DestroyAnimatorCurveTargets(targets, allocator);
        return nullptr;
    }

    // Listening starts after the last step that can fail. Targets without an object are ignored by
    // Listen.
    for (uint32_t i = 0; i < written; ++i)
        Listen(targets->transformTargets[i].transform, *targets);
    for (uint32_t i = 0; i < set.floatBindingCount; ++i)
        Listen(targets->floatTargets[i].targetObject, *targets);
    for (uint32_t i = 0; i < set.referenceBindingCount; ++i)
        Listen(targets->referenceTargets[i].targetObject, *targets);

    // The scene's values are the defaults of everything unanimated; without
    // a hierarchy the reference pose stands in for the stripped bones.
    ValueArray& values = *targets->valueBinding.values;
    // Counts slots again in the same way as above. The loop runs over the kept channels and not
    // the written ones, so without a hierarchy the reference pose still fills the array.
    int32_t slots[3] = {};
    for (uint32_t i = 0; i < channels; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        const int32_t slot = slots[binding.attribute - 1]++;
        float v[4] = {0, 0, 0, 0};
        if (source.CurrentValue(binding, v))
            StoreChannelValue(values, binding.attribute, slot, v);
    }
    // Float curve i owns float value i, and below, reference curve i owns integer value i. Unbound
    // curves have nothing to read and keep the array's initial value.
    for (uint32_t i = 0; i < set.floatBindingCount && i < values.m_FloatCount; ++i)
        if (targets->floatTargets[i].targetKind != CurveTarget::kUnbound)
            values.m_FloatValues[i] = ReadCurveTargetFloat(targets->floatTargets[i]);
    for (uint32_t i = 0; i < set.referenceBindingCount && i < values.m_IntCount; ++i)
        if (targets->referenceTargets[i].targetKind != CurveTarget::kUnbound)
            values.m_IntValues[i] = ReadCurveTargetReference(targets->referenceTargets[i]);
    const AnimationSet& animationSet = *set.animationSet;
    // Runs after the scene has been read, so the controller's default parameter values win
    // wherever both supply the same value.
    if (animationSet.m_ParameterBindings != nullptr && constant.m_Values.Get() != nullptr && constant.m_DefaultValues.Get() != nullptr)
        ValueArrayScatter(*constant.m_Values, *constant.m_DefaultValues, *targets->valueBinding.valueConstant, values,
            animationSet.m_ParameterBindings);
    return targets;
}
} // namespace

// Binds against a full hierarchy by path hash. No avatar is needed, and entryNodes stays empty
// because it is read only in the optimized case.
AnimatorCurveTargets* CreateAnimatorCurveTargets(const ControllerBindingSet& set, Transform& root, const ControllerConstant& constant,
    bool skipConstantChannels, memory::Allocator& allocator)
{
    const Hierarchy hierarchy = WalkHierarchy(root);
    TargetSource source{hierarchy, nullptr, false};
    return CreateTargets(set, root, constant, skipConstantChannels, allocator, source);
}

// Binds when the bones are not in the scene: no transform targets are made, and the channels exist
// only as values. Without an avatar each entry maps to -1, so no float or reference curve finds
// its transform.
AnimatorCurveTargets* CreateAnimatorCurveTargetsOptimized(const ControllerBindingSet& set, Transform& root,
    const AvatarConstant* avatar, const ControllerConstant& constant, bool skipConstantChannels, memory::Allocator& allocator)
{
    const Hierarchy hierarchy = WalkHierarchy(root);
    TargetSource source{hierarchy, avatar, true};
    source.entryNodes.reserve(hierarchy.size());
    // The root is the skeleton's root node whatever it is called (its path
    // is empty, and the name the avatar keeps for it is the empty one): by
    // name it would match nothing, and the root's own curves would never
    // bind. The others are known by their names alone.
    for (const HierarchyEntry& entry : hierarchy)
        source.entryNodes.push_back(avatar == nullptr ? -1 : entry.transform == &root ? NodeOfPath(avatar, 0) : FindNodeByName(*avatar, *entry.transform));
    return CreateTargets(set, root, constant, skipConstantChannels, allocator, source);
}

// Accepts null and targets that are only partly built. The allocator must be the one used for
// creation.
void DestroyAnimatorCurveTargets(AnimatorCurveTargets* targets, memory::Allocator& allocator)
{
    if (targets == nullptr)
        return;
    // Callbacks go first: they hold the address of these targets and would otherwise run on freed
    // memory.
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

// Value i belongs to float target i. The smaller count protects against a value array shorter than
// the target list.
void WriteFloatValues(const AnimatorCurveTargets& targets, const ValueArray& values)
{
    const uint32_t count = std::min(targets.floatTargetCount, values.m_FloatCount);
    WriteCurveTargets(targets.floatTargets, count,
        [&](const CurveTarget& target, uint32_t i) { return WriteCurveTargetFloat(target, values.m_FloatValues[i]); });
}

void WriteReferenceValues(const AnimatorCurveTargets& targets, const ValueArray& values)
{
    const uint32_t count = std::min(targets.referenceTargetCount, values.m_IntCount);
    WriteCurveTargets(targets.referenceTargets, count,
        [&](const CurveTarget& target, uint32_t i) { return WriteCurveTargetReference(target, values.m_IntValues[i]); });
}

// Skips the root, which WriteRootTransform writes separately, and targets whose transform was not
// found or has been destroyed. It sends no notification itself; NotifyTransformChanges does that.
void WriteTransformValues(const AnimatorCurveTargets& targets, const ValueArray& values, const Transform& root)
{
    for (uint32_t i = 0; i < targets.transformTargetCount; ++i)
    {
        const TransformTarget& target = targets.transformTargets[i];
        if (target.transform != nullptr && target.transform != &root)
            WriteChannel(target, values, targets.hasRectTransform);
    }
}

// An index of -1 means that no channel of that type drives the root.
bool HasRootTransformTargets(const AnimatorCurveTargets& targets)
{
    return targets.rootPositionIndex != -1 || targets.rootRotationIndex != -1 || targets.rootScaleIndex != -1;
}

void WriteRootTransform(const AnimatorCurveTargets& targets, const ValueArray& values, Transform& root)
{
    if (!HasRootTransformTargets(targets))
        return;
    // Root channels may sit anywhere among the bindings, so the whole list is searched.
    // Notification follows once all of them are written, so listeners see the finished transform.
    for (uint32_t i = 0; i < targets.transformTargetCount; ++i)
        if (targets.transformTargets[i].transform == &root)
            WriteChannel(targets.transformTargets[i], values, targets.hasRectTransform);
    Transform::NotifyChangedIfDirty(root);
}

void NotifyTransformChanges(Transform& root, const AnimatorCurveTargets& targets)
{
    if (targets.transformChangeFlags != 0)
        Transform::NotifyChangedIfDirty(root);
}

namespace
{
// Nulls the pointers and keeps the entries, because nodeTransforms is indexed by skeleton node.
// Both write functions skip null transforms.
void OnSkeletonTransformDestroyed(void* userData, Object* sender, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    auto& binding = *static_cast<SkeletonTransformBinding*>(userData);
    for (uint32_t n = 0; n < binding.nodeTransformCount; ++n)
        if (binding.nodeTransforms[n] == sender)
            binding.nodeTransforms[n] = nullptr;
    for (uint32_t e = 0; e < binding.exposedTransformCount; ++e)
        if (binding.exposedTransforms[e].transform == sender)
            binding.exposedTransforms[e].transform = nullptr;
}

void ListenToSkeletonTransform(Transform& transform, SkeletonTransformBinding& binding)
{
    if (!transform.HasEvent(&OnSkeletonTransformDestroyed, &binding))
        transform.AddEvent(&OnSkeletonTransformDestroyed, &binding);
}

void StopListeningToSkeletonTransform(Transform* transform, SkeletonTransformBinding& binding)
{
    if (transform != nullptr && transform->HasEvent(&OnSkeletonTransformDestroyed, &binding))
        transform->RemoveEvent(&OnSkeletonTransformDestroyed, &binding);
}
} // namespace

// Finds transforms for the human bones and their ancestors by path hash. Returns null when the
// avatar has no skeleton, no human index array, or memory runs out.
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
        // Human bones without a skeleton node have a negative index and are passed over.
        const int32_t node = avatar.m_HumanSkeletonIndexArray[h];
        if (node >= 0 && uint32_t(node) < skeleton.m_Count)
            marked[uint32_t(node)] = 1;
    }
    if (avatar.m_HumanSkeletonIndexCount != 0)
        for (int32_t node = avatar.m_HumanSkeletonIndexArray[0]; node >= 0 && uint32_t(node) < skeleton.m_Count;)
        {
            marked[uint32_t(node)] = 1;
            const int32_t parent = skeleton.m_Node[uint32_t(node)].m_ParentId;
            // Parents are stored before their children, so the index must fall with each step.
            // From node 7 with parent 3 and then parent 0, the walk marks 7, 3 and 0 and stops at
            // 0's parent of -1. A parent that is not lower also ends the walk, so it cannot loop
            // forever.
            node = parent < node ? parent : -1;
        }
    for (const HierarchyEntry& entry : WalkHierarchy(root))
    {
        const int32_t node = FindSkeletonNode(skeleton, entry.hash);
        // Skips transforms outside the skeleton and nodes the pose does not write. When two
        // transforms share a path, the first in hierarchy order keeps the node.
        if (node < 0 || marked[uint32_t(node)] == 0 || binding->nodeTransforms[uint32_t(node)] != nullptr)
            continue;
        binding->nodeTransforms[uint32_t(node)] = entry.transform;
        // Set only once a transform is bound. It is the same value that position and rotation
        // channels give in CreateTargets, as the pose writes no scale.
        binding->changeFlags = 3;
        ListenToSkeletonTransform(*entry.transform, *binding);
    }
    return binding;
}

// Collects the root's direct children that follow a bone in a hierarchy without its bones. If none
// qualifies, the result is an empty binding and not null; null means no skeleton or a failed
// allocation.
SkeletonTransformBinding* BindSkeletonToExposedTransforms(Transform& root, const AvatarConstant& avatar, memory::Allocator& allocator)
{
    if (avatar.m_AvatarSkeleton.IsNull() || avatar.m_AvatarSkeleton->m_Count == 0)
        return nullptr;
    const Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    auto* binding = memory::Construct<SkeletonTransformBinding>(allocator);
    if (binding == nullptr)
        return nullptr;
    std::vector<ExposedTransform, StlAllocatorWithRuntimeLabel<ExposedTransform>> kept{StlAllocatorWithRuntimeLabel<ExposedTransform>(kMemTempAlloc)};
    for (const HierarchyEntry& entry : WalkHierarchy(root))
    {
        // The walk covers the whole hierarchy, but deeper transforms and the root itself are left
        // out here.
        if (entry.transform->GetParent() != &root)
            continue;
        ExposedTransform exposed;
        exposed.transform = entry.transform;
        // Both indices start as the node with the transform's own name. A skinned renderer may
        // then replace the driver alone, so nodeIndex can be -1 while the driver is valid.
        exposed.nodeIndex = exposed.driverNodeIndex = FindNodeByName(avatar, *entry.transform);
        // A skinned renderer follows the bone its skin hangs from.
        if (GameObject* gameObject = entry.transform->GetGameObjectPtr())
            if (auto* skinned = gameObject->QueryComponentOfType<SkinnedMeshRenderer>())
                if (Mesh* mesh = skinned->GetMesh(); mesh != nullptr && mesh->GetRootBoneNameHash() != 0)
                    if (const int32_t node = FindSkeletonNode(skeleton, mesh->GetRootBoneNameHash()); node >= 0)
                        exposed.driverNodeIndex = node;
        // Without a driving node there is no pose entry to follow, so the transform is left alone.
        if (exposed.driverNodeIndex >= 0)
            kept.push_back(exposed);
    }
    if (!kept.empty())
    {
        binding->exposedTransforms = memory::AllocateArray<ExposedTransform>(allocator, uint32_t(kept.size()));
        if (binding->exposedTransforms == nullptr)
        {
            memory::Destroy(allocator, binding);
            return nullptr;
        }
        binding->exposedTransformCount = uint32_t(kept.size());
        for (uint32_t e = 0; e < binding->exposedTransformCount; ++e)
        {
            new (&binding->exposedTransforms[e]) ExposedTransform(kept[e]);
            ListenToSkeletonTransform(*kept[e].transform, *binding);
        }
    }
    return binding;
}

// Accepts null. Callbacks are removed before the arrays are freed because they reach those arrays
// through the binding.
void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding, memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    for (uint32_t n = 0; n < binding->nodeTransformCount; ++n)
        StopListeningToSkeletonTransform(binding->nodeTransforms[n], *binding);
    for (uint32_t e = 0; e < binding->exposedTransformCount; ++e)
        StopListeningToSkeletonTransform(binding->exposedTransforms[e].transform, *binding);
    if (binding->nodeTransforms != nullptr)
        allocator.Deallocate(binding->nodeTransforms);
    if (binding->exposedTransforms != nullptr)
        allocator.Deallocate(binding->exposedTransforms);
    memory::Destroy(allocator, binding);
}

void WriteSkeletonPoseToTransforms(const SkeletonTransformBinding& binding, const SkeletonPose& pose)
{
    const uint32_t count = std::min(binding.nodeTransformCount, pose.m_Count);
    // Starts at 1 because node 0 is the skeleton's root, which this function does not place even
    // though it may be bound.
    for (uint32_t n = 1; n < count; ++n)
        if (Transform* transform = binding.nodeTransforms[n])
        {
            const xform& x = pose.m_X[n];
            const float4 q = QuatNormalize(x.q);
            transform->SetLocalPositionMarked(Vector3f(x.t.x, x.t.y, x.t.z));
            transform->SetLocalRotationMarked(Quaternionf(q.x, q.y, q.z, q.w));
        }
}

// Places each exposed transform at its driving node's entry in a global pose, turning it into the
// parent's space first. Scale is left as it is.
void WriteExposedTransforms(const SkeletonTransformBinding& binding, const SkeletonPose& globalPose)
{
    for (uint32_t e = 0; e < binding.exposedTransformCount; ++e)
    {
        const ExposedTransform& exposed = binding.exposedTransforms[e];
        // The transform is null once destroyed, and the driver may lie beyond a shorter pose.
        if (exposed.transform == nullptr || exposed.driverNodeIndex < 0 || uint32_t(exposed.driverNodeIndex) >= globalPose.m_Count)
            continue;
        const xform& x = globalPose.m_X[uint32_t(exposed.driverNodeIndex)];
        const float4 q = QuatNormalize(x.q);
        // Every transform is placed before anyone hears of a move: a listener
        // may clear the animator's bindings, this binding with them.
        Transform& transform = *exposed.transform;
        const Vector3f position(x.t.x, x.t.y, x.t.z);
        const Quaternionf rotation(q.x, q.y, q.z, q.w);
        if (const Transform* parent = transform.GetParent())
        {
            // Under an unrotated, unscaled parent at (1, 0, 0), a global position of (3, 0, 0)
            // becomes the local position (2, 0, 0). The rotation is likewise taken relative to the
            // parent's and normalized again after the product.
            transform.SetLocalPositionIfChanged(parent->InverseTransformPoint(position));
            transform.SetLocalRotationIfChanged(Normalize(Inverse(parent->GetRotation()) * rotation));
        }
        else
        {
            transform.SetLocalPositionIfChanged(position);
            transform.SetLocalRotationIfChanged(rotation);
        }
    }
}

// Builds a table indexed by skeleton node that tells which value slots hold its position, rotation
// and scale. Nodes without a channel keep the default entry. The targets must come from the same
// binding set, or the slots would point at other values.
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
    // A channel's slot is its index among the kept channels of its type.
    int32_t slots[3] = {};
    // Uses channelCount and not transformTargetCount, which is 0 without a hierarchy although the
    // channels still exist as values.
    for (uint32_t i = 0; i < targets.channelCount && i < set.transformBindingCount; ++i)
    {
        const uint32_t attribute = set.transformBindings[i].attribute;
        if (attribute < 1 || attribute > 3)
            continue;
        // Taken before the node lookup, so a channel whose path is not in the skeleton still uses
        // up its slot. If the first of two position channels has no node, the second still gets
        // slot 1, matching the layout made in CreateTargets.
        const int32_t slot = slots[attribute - 1]++;
        const int32_t node = FindSkeletonNode(skeleton, set.transformBindings[i].path);
        if (node < 0)
            continue;
        SkeletonNodeBinding& binding = bindings[uint32_t(node)];
        if (attribute == 1)
            binding.m_Position = slot;
        else if (attribute == 2)
            binding.m_Rotation = slot;
        else
            binding.m_Scale = slot;
    }
    return bindings;
}
