#pragma once
#include <cstdint>
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Kinetra/AvatarSteps.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"

class Object;
class Transform;

// One transform channel an animator writes: its slot among the values of
// its type, 1 position, 2 rotation or 3 scale, and the transform (null when
// the path names none, or once the transform is destroyed).
struct TransformTarget
{
    int32_t slot = -1;
    uint32_t attribute = 0;
    Transform* transform = nullptr;
};

// The animator's own copy of the value layout (the floats, the object
// references and the transform channels it writes) and its values.
struct AnimatorValueBinding
{
    kinetra::ValueArrayConstant* valueConstant = nullptr;
    kinetra::ValueArray* values = nullptr;
};

// Every value of a controller's binding set tied to its target in one
// animator's hierarchy.
struct AnimatorCurveTargets
{
    uint32_t transformTargetCount = 0;
    TransformTarget* transformTargets = nullptr;
    uint32_t floatTargetCount = 0;
    CurveTarget* floatTargets = nullptr;
    uint32_t referenceTargetCount = 0;
    CurveTarget* referenceTargets = nullptr;
    uint32_t transformChangeFlags = 0;
    // A channel's transform is a RectTransform: every channel is then
    // written through the change-checking setters (a layout reacts to each
    // change); otherwise each write is stored and marked.
    bool hasRectTransform = false;
    // The transform channels that have value slots: the first ones of the
    // binding set (all of them unless constant channels were dropped). Equal
    // to the target count with a hierarchy; without one there are no
    // transform targets, the channels feed the skeleton pose instead.
    uint32_t channelCount = 0;
    AnimatorValueBinding valueBinding;
    bool constantChannelsSkipped = false;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
    kinetra::memory::Allocator* allocator = nullptr;
};

// Finds the targets below the root (the first transform in depth-first
// order wins a shared path), reads the scene's current values as the
// defaults and listens for the destruction of every target. With
// `skipConstantChannels`, channels that every clip holds at the values the
// scene already has are neither written nor sampled. Null when memory runs
// out.
AnimatorCurveTargets* CreateAnimatorCurveTargets(const ControllerBindingSet& set, Transform& root,
    const kinetra::ControllerConstant& constant, bool skipConstantChannels, kinetra::memory::Allocator& allocator);
// For an animator whose bones were stripped from the hierarchy: no
// transform targets; the channels' defaults and the constant-channel test
// come from the avatar's reference pose, and floats and object references
// bind to the transform (found by name) of the skeleton node their path
// names. Without an avatar skeleton nothing binds to nodes.
AnimatorCurveTargets* CreateAnimatorCurveTargetsOptimized(const ControllerBindingSet& set, Transform& root,
    const kinetra::AvatarConstant* avatar, const kinetra::ControllerConstant& constant, bool skipConstantChannels,
    kinetra::memory::Allocator& allocator);
void DestroyAnimatorCurveTargets(AnimatorCurveTargets* targets, kinetra::memory::Allocator& allocator);

// Main thread: floats and object references reach components and game
// objects. A run of changed reflected fields on one object notifies it once.
void WriteFloatValues(const AnimatorCurveTargets& targets, const kinetra::ValueArray& values);
void WriteReferenceValues(const AnimatorCurveTargets& targets, const kinetra::ValueArray& values);
// Touches only the channels' own transforms (never the root) and marks them
// changed without notifying, so it may run on a worker for this animator.
void WriteTransformValues(const AnimatorCurveTargets& targets, const kinetra::ValueArray& values, const Transform& root);
// The root's own channels; main thread, then notifies the root.
void WriteRootTransform(const AnimatorCurveTargets& targets, const kinetra::ValueArray& values, Transform& root);
bool HasRootTransformTargets(const AnimatorCurveTargets& targets);
// Sends the pending change notifications of the hierarchy.
void NotifyTransformChanges(Transform& root, const AnimatorCurveTargets& targets);

// The transforms a humanoid pose writes: per avatar skeleton node the
// first transform of the hierarchy with the node's path (null for nodes
// the pose does not drive, or once the transform is destroyed).
// A transform left below the root of a stripped hierarchy, placed in world
// space from the evaluated pose of its driver node: its own node, or for a
// skinned renderer the node of its mesh's root bone.
struct ExposedTransform
{
    Transform* transform = nullptr;
    int32_t nodeIndex = -1;
    int32_t driverNodeIndex = -1;
};

struct SkeletonTransformBinding
{
    uint32_t nodeTransformCount = 0;
    Transform** nodeTransforms = nullptr;
    uint32_t changeFlags = 0;
    uint32_t exposedTransformCount = 0;
    ExposedTransform* exposedTransforms = nullptr;
};

// The human nodes and the chain above the human root are bound. Null when
// memory runs out or the avatar has no human.
SkeletonTransformBinding* BindSkeletonToHierarchy(Transform& root, const kinetra::AvatarConstant& avatar,
    kinetra::memory::Allocator& allocator);
// The root's children that have a driver node. Null when memory runs out or
// the avatar has no skeleton.
SkeletonTransformBinding* BindSkeletonToExposedTransforms(Transform& root, const kinetra::AvatarConstant& avatar,
    kinetra::memory::Allocator& allocator);
void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding, kinetra::memory::Allocator& allocator);
// Local position and rotation of every bound node but the root (node 0);
// marks the transforms changed without notifying, so it may run on a worker.
void WriteSkeletonPoseToTransforms(const SkeletonTransformBinding& binding, const kinetra::SkeletonPose& pose);
// World position and rotation of every exposed transform from the global
// pose, marked changed without notifying (the root's dirty notification
// follows). Main thread only: the parents' world placement is read.
void WriteExposedTransforms(const SkeletonTransformBinding& binding, const kinetra::SkeletonPose& globalPose);

// Where each avatar skeleton node's channels lie among the values the
// targets write (-1 where the node has none); null without a skeleton or
// memory.
kinetra::SkeletonNodeBinding* CreateSkeletonNodeBindings(const ControllerBindingSet& set, const AnimatorCurveTargets& targets,
    const kinetra::AvatarConstant& avatar, kinetra::memory::Allocator& allocator);
