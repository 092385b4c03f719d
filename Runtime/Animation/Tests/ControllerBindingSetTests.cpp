/*
 * Checks how BuildControllerBindingSet merges the curves of several clips into one set of bindings
 * for a two-layer controller. Most tests describe clips with the curve helpers, hand them to a
 * Built through Add, then call Build and inspect the returned set. Built owns the allocators and
 * the set, so references into the set hold only while it is in scope. ValueIndex turns a path hash
 * and a type into the index by which curve maps and layer masks are read and parameter bindings
 * are compared.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/Kinetra/ControllerBuilder.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Animation/Tests/AnimationTestConstants.h"

using namespace kinetra;

namespace
{

// A single key gives the channel one value for the whole clip, so it can stay constant if the
// other clips agree.
ClipVector3Curve HeldPosition(const std::string& path, Vector3f value)
{
    ClipVector3Curve curve;
    curve.path = path;
    curve.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, value));
    return curve;
}

// Two keys with different values make the channel animated whatever the other clips hold.
ClipVector3Curve MovingPosition(const std::string& path)
{
    ClipVector3Curve curve;
    curve.path = path;
    curve.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
    curve.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 2, 3)));
    return curve;
}

ClipFloatCurve Float(const std::string& path, const std::string& attribute, int classID)
{
    ClipFloatCurve curve;
    curve.path = path;
    curve.attribute = attribute;
    curve.classID = classID;
    curve.curve.AddKey(Keyframe(0.0f, 0.0f));
    curve.curve.AddKey(Keyframe(1.0f, 1.0f));
    return curve;
}

// Speed is the only parameter, so its binding is entry 0. Layer 0 has no mask; layer 1 lists P and
// Q with different weights, so one test sees both outcomes.
ControllerConstant* TwoLayerController(memory::Allocator& allocator)
{
    ControllerDescription d;
    d.parameters = {{ClipBindingHash("Speed"), kFloatType}};
    StateMachineDescription machine;
    machine.states = {MakeClipState(1, 1, 0, true), MakeClipState(2, 2, 1, true)};
    d.stateMachines = {machine};
    LayerDescription masked;
    masked.hasSkeletonMask = true;
    masked.skeletonMask = {{ClipBindingHash("P"), 0.5f}, {ClipBindingHash("Q"), 0.0f}};
    d.layers = {LayerDescription(), masked};
    return BuildControllerConstant(d, allocator);
}

// The destructor body runs before the members are destroyed, so the set is released while heap,
// blob and the clips' builder still exist.
struct Built
{
    DataFolderBuilder builder;
    memory::ChainedAllocator blob;
    memory::KinetraAllocator heap{kMemAnimation};
    std::vector<AnimationClip*> clips;
    ControllerBindingSet* set = nullptr;

    void Add(const AnimationClipDescription& description)
    {
        clips.push_back(AddAnimationClip(builder, kFile, description));
        // ASSERT_NE returns from Add only; the calling test carries on.
        ASSERT_NE(clips.back(), nullptr);
    }
    // Call it once, after the last Add: the destructor releases only the set stored last. The
    // check is an EXPECT because ASSERT macros need a function returning void.
    ControllerBindingSet& Build()
    {
        set = BuildControllerBindingSet(TwoLayerController(blob), clips.data(), uint32_t(clips.size()), heap);
        EXPECT_NE(set, nullptr);
        return *set;
    }
    ~Built() { DestroyControllerBindingSet(set, heap); }
};

// Matches on both hash and type, then returns the entry's own m_Index rather than its place in the
// list. The result is -1 when nothing matches, so check it before using it as a subscript.
int32_t ValueIndex(const ControllerBindingSet& set, uint32_t id, uint32_t type)
{
    const ValueArrayConstant& values = *set.animationSet->m_ValueConstant;
    for (uint32_t i = 0; i < values.m_Count; ++i)
        if (values.m_ValueArray[i].m_ID == id && values.m_ValueArray[i].m_Type == type)
            return int32_t(values.m_ValueArray[i].m_Index);
    return -1;
}
} // namespace

TEST(ControllerBindingSet, ChannelsEveryClipHoldsAlikeStayConstant)
{
    for (bool sameHeld : {true, false})
    {
        Built built;
        AnimationClipDescription first, second;
        first.name = "first";
        first.positions = {HeldPosition("A", Vector3f(0, 1, 0)), MovingPosition("B")};
        second.name = "second";
        // With sameHeld false, A is held at y = 1 in one clip and y = 2 in the other. No single
        // constant fits both, so A counts as animated beside B: 2 instead of 1.
        second.positions = {HeldPosition("A", Vector3f(0, sameHeld ? 1.0f : 2.0f, 0))};
        built.Add(first);
        built.Add(second);
        ControllerBindingSet& set = built.Build();
        ASSERT_EQ(set.transformBindingCount, 2u);
        EXPECT_EQ(set.animatedTransformCount, sameHeld ? 1u : 2u) << sameHeld;
        if (sameHeld)
        {
            // The animated channel first, the held one last with its values.
            EXPECT_EQ(set.transformBindings[0].path, ClipBindingHash("B"));
            EXPECT_EQ(set.transformBindings[1].path, ClipBindingHash("A"));
            // One held position takes three floats, here 0, 1, 0, so element 1 is its y.
            ASSERT_EQ(set.constantValueCount, 3u);
            EXPECT_EQ(set.constantValues[1], 1.0f);
        }
        else
            EXPECT_EQ(set.constantValueCount, 0u);
        // Each clip's map names the first position curve in its own numbering.
        const int32_t a = ValueIndex(set, ClipBindingHash("A"), kPositionType);
        ASSERT_GE(a, 0);
        // A is the second clip's only position curve, hence number 0; that clip has no curve for
        // B, hence -1 below.
        EXPECT_EQ(set.animationSet->m_Clips[1].m_PositionCurveMap[a], 0);
        const int32_t b = ValueIndex(set, ClipBindingHash("B"), kPositionType);
        EXPECT_EQ(set.animationSet->m_Clips[1].m_PositionCurveMap[b], -1);
        EXPECT_GE(set.animationSet->m_Clips[0].m_PositionCurveMap[b], 0);
    }
}

TEST(ControllerBindingSet, FloatsReferencesParametersAndMasks)
{
    Built built;
    AnimationClipDescription clip;
    clip.name = "mixed";
    clip.positions = {MovingPosition("P"), MovingPosition("Q")};
    clip.floats = {Float("S", "m_Color.a", 212), Float("", "Speed", 95)};
    ClipReferenceCurve sprite;
    sprite.path = "S";
    sprite.attribute = "m_Sprite";
    sprite.classID = 212;
    sprite.keys = {{0.0f, 77}, {0.5f, 78}};
    clip.references = {sprite};
    built.Add(clip);
    // The same description is added twice, yet the counts below are those of one clip: equal
    // bindings are merged.
    built.Add(clip);
    ControllerBindingSet& set = built.Build();
    EXPECT_EQ(set.floatBindingCount, 2u);
    EXPECT_EQ(set.referenceBindingCount, 1u);
    const AnimationSet& animationSet = *set.animationSet;
    // Two positions, two floats and one object reference: 2 + 2 + 1 = 5.
    EXPECT_EQ(animationSet.m_ValueConstant->m_Count, 5u);
    ASSERT_EQ(animationSet.m_Clips[0].m_ReferenceCount, 2u);
    // The table holds one entry per key, so entry 1 is the value of the key at 0.5.
    EXPECT_EQ(animationSet.m_Clips[0].m_ReferenceTable[1], 78);

    // The animator float drives the Speed parameter.
    const int32_t speed = ValueIndex(set, ClipBindingHash("Speed"), kFloatType);
    ASSERT_GE(speed, 0);
    EXPECT_EQ(animationSet.m_ParameterBindings[0], speed);

    // Layer 1's skeleton mask lets P through (weight 0.5), not Q (weight 0),
    // and every float; the object reference carries no path and is out.
    const ValueArrayMask& unmasked = *animationSet.m_LayerMasks[0];
    const ValueArrayMask& masked = *animationSet.m_LayerMasks[1];
    const int32_t p = ValueIndex(set, ClipBindingHash("P"), kPositionType);
    const int32_t q = ValueIndex(set, ClipBindingHash("Q"), kPositionType);
    EXPECT_EQ(unmasked.m_PositionValues[p], 1);
    EXPECT_EQ(unmasked.m_PositionValues[q], 1);
    EXPECT_EQ(masked.m_PositionValues[p], 1);
    EXPECT_EQ(masked.m_PositionValues[q], 0);
    EXPECT_EQ(masked.m_FloatValues[0], 1);
    EXPECT_EQ(masked.m_FloatValues[1], 1);
    EXPECT_EQ(masked.m_IntValues[0], 0);
}

TEST(ControllerBindingSet, AClipWhoseBindingsMissCurvesIsRefused)
{
    Built built;
    AnimationClipDescription good, bad;
    good.name = "good";
    good.positions = {MovingPosition("A")};
    bad.name = "bad";
    bad.positions = {MovingPosition("B")};
    built.Add(good);
    built.Add(bad);
    GenericBinding extra;
    extra.path = ClipBindingHash("C");
    extra.attribute = 2;
    extra.classID = 4;
    // Adds a binding for C that no curve backs. It must go in before Build, which compares
    // bindings with curves.
    built.clips[1]->GetBindingConstant().genericBindings.push_back(extra);
    // Must exist before Build runs to catch its message.
    LogCapture log;
    ControllerBindingSet& set = built.Build();
    EXPECT_NE(log.AllText().find("cannot be played"), std::string::npos) << log.AllText();
    // The refused clip keeps its slot with a null pointer, so the other clips' indices do not
    // shift.
    EXPECT_EQ(set.animationSet->m_Clips[1].m_Clip, nullptr);
    EXPECT_NE(set.animationSet->m_Clips[0].m_Clip, nullptr);
    // The refused clip contributes no bindings.
    EXPECT_EQ(set.transformBindingCount, 1u);
}

TEST(ControllerBindingSet, MissingClipsGiveEmptyRecords)
{
    Built built;
    // Set directly, since Add would fail on a null clip.
    built.clips = {nullptr, nullptr};
    ControllerBindingSet& set = built.Build();
    EXPECT_EQ(set.transformBindingCount + set.floatBindingCount + set.referenceBindingCount, 0u);
    EXPECT_EQ(set.animationSet->m_Clips[0].m_Clip, nullptr);
    // A record without a clip still carries its own index.
    EXPECT_EQ(set.animationSet->m_Clips[1].m_ClipIndex, 1);
    // Without a controller there is no set at all, so nothing needs destroying here.
    EXPECT_EQ(BuildControllerBindingSet(nullptr, nullptr, 0, built.heap), nullptr);
}
