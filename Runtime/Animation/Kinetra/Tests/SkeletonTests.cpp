/*
 * Checks the skeleton code on chains in which a node's parent is the node before it. The Chain
 * fixture builds three nodes with local transforms; its tests turn these into global ones and
 * back, look nodes up by ID, damage a valid skeleton in one place at a time, and drive joint
 * rotations through muscle values. A separate test recomputes the end of a 600 node chain and
 * compares it with a pass over the whole pose. What a test creates beyond the fixture's objects it
 * gives back to the same heap itself.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include "Runtime/Animation/Kinetra/Skeleton.h"

using namespace kinetra;

namespace
{
float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return QuatNormalize(float4(x * s, y * s, z * s, std::cos(angle * 0.5f)));
}

// Rotations equal up to sign.
void ExpectSameRotation(const float4& a, const float4& b, float tolerance, const char* what)
{
    // For unit quaternions this is the cosine of half the angle between the two rotations, and
    // taking the absolute value makes q and -q equal. A tolerance of 1e-6 therefore allows about
    // 0.003 radians.
    const float d = std::fabs(Dot4(a, b));
    EXPECT_NEAR(d, 1.0f, tolerance) << what;
}

// A small chain: hips (root), spine, chest, with translations, rotations
// and a non-uniform scale on the spine.
class Chain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        skeleton = CreateSkeleton(3, 1, heap);
        ASSERT_NE(skeleton, nullptr);
        for (uint32_t i = 0; i < 3; ++i)
        {
            // Parents become -1, 0 and 1: node 0 is the root and a parent has a lower index than
            // its child, an order that ValidateSkeleton insists on.
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            skeleton->m_ID[i] = 100 + i;
        }
        local = CreateSkeletonPose(*skeleton, heap);
        global = CreateSkeletonPose(*skeleton, heap);
        back = CreateSkeletonPose(*skeleton, heap);
        local->m_X[0].t = float4(0, 1, 0, 0);
        local->m_X[0].q = AxisAngle(0, 1, 0, 0.7f);
        local->m_X[1].t = float4(0, 0.5f, 0.1f, 0);
        local->m_X[1].q = AxisAngle(1, 0, 0, -0.4f);
        local->m_X[1].s = float4(1.5f, 0.5f, 2.0f, 1.0f);
        local->m_X[2].t = float4(0.2f, 0.4f, 0, 0);
        local->m_X[2].q = AxisAngle(0, 0, 1, 0.3f);
    }
    void TearDown() override
    {
        DestroySkeletonPose(back, heap);
        DestroySkeletonPose(global, heap);
        DestroySkeletonPose(local, heap);
        DestroySkeleton(skeleton, heap);
    }
    memory::KinetraAllocator heap{kMemAnimation};
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    SkeletonPose* back = nullptr;
};
} // namespace

TEST_F(Chain, LocalToGlobalAndBackRoundTrips)
{
    ComputeGlobalPose(*skeleton, *local, *global);
    // The chest's world position by hand: hips, then spine, then chest.
    const xform spine = GlobalFromLocal(global->m_X[0], local->m_X[1]);
    EXPECT_NEAR(global->m_X[1].t.y, spine.t.y, 1e-6f);
    // Covers nodes 2 to 0 with both ends included, the root too, which is why the loop can compare
    // three nodes.
    ComputeLocalChain(*skeleton, *global, *back, 2, 0);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(back->m_X[i].t.x, local->m_X[i].t.x, 1e-5f) << i;
        EXPECT_NEAR(back->m_X[i].t.y, local->m_X[i].t.y, 1e-5f) << i;
        EXPECT_NEAR(back->m_X[i].t.z, local->m_X[i].t.z, 1e-5f) << i;
        ExpectSameRotation(back->m_X[i].q, local->m_X[i].q, 1e-6f, "rotation");
        EXPECT_NEAR(back->m_X[i].s.y, local->m_X[i].s.y, 1e-6f) << i;
    }
    // Recomputing one node from its parent's current global.
    SkeletonPose* again = CreateSkeletonPose(*skeleton, heap);
    CopySkeletonPose(*global, *again);
    // Wiped so that the right value can only come from the call below. With node and stop both 2,
    // only the chest is recomputed, from the spine's global already in the copy.
    again->m_X[2] = xform();
    ComputeGlobalNode(*skeleton, *local, *again, 2, 2);
    EXPECT_NEAR(again->m_X[2].t.x, global->m_X[2].t.x, 1e-6f);
    DestroySkeletonPose(again, heap);
}

TEST_F(Chain, AZeroParentScaleGivesAHugeFiniteLocal)
{
    for (uint32_t i = 0; i < 3; ++i)
        local->m_X[i].q = QuatIdentity();
    // Flattens the spine along x, so the way back meets a division by zero on that axis; the
    // identity rotations keep the axes apart.
    local->m_X[1].s = float4(0.0f, 1.0f, 1.0f, 1.0f);
    ComputeGlobalPose(*skeleton, *local, *global);
    // Without this shift the chest lies at the spine's x and the distance is 0. Moving it by 1
    // puts a nonzero distance over a zero scale, which must come out huge but finite.
    global->m_X[2].t.x += 1.0f;
    global->m_X[2].s.x = 2.0f;
    ComputeLocalChain(*skeleton, *global, *back, 2, 2);
    EXPECT_TRUE(std::isfinite(back->m_X[2].t.x));
    EXPECT_TRUE(std::isfinite(back->m_X[2].s.x));
    EXPECT_GT(std::fabs(back->m_X[2].t.x), 1e30f);
    EXPECT_GT(std::fabs(back->m_X[2].s.x), 1e30f);
}

TEST_F(Chain, NodesAreFoundByIdAndMappedBetweenSkeletons)
{
    skeleton->m_ID[2] = 101; // two nodes share an ID: the first wins
    EXPECT_EQ(FindSkeletonNode(*skeleton, 101), 1);
    EXPECT_EQ(FindSkeletonNode(*skeleton, 7), -1);
    Skeleton* small = CreateSkeleton(2, 0, heap);
    small->m_Node[1].m_ParentId = 0;
    small->m_ID[0] = 101;
    small->m_ID[1] = 55;
    int32_t index[2];
    // Fills one entry per node of small with the matching index in skeleton: 101 is found at node
    // 1, and 55 nowhere, which gives -1.
    BuildSkeletonIndexArray(index, *small, *skeleton);
    EXPECT_EQ(index[0], 1);
    EXPECT_EQ(index[1], -1);
    int32_t reverse[3];
    // Turns index round and does not match IDs again: node 2 also has ID 101, but index names only
    // node 1, so node 2 stays at -1.
    BuildSkeletonReverseIndexArray(reverse, index, 2, *skeleton);
    EXPECT_EQ(reverse[0], -1);
    EXPECT_EQ(reverse[1], 0);
    EXPECT_EQ(reverse[2], -1);
    DestroySkeleton(small, heap);
}

TEST_F(Chain, ValidationRefusesLoopsBadIndicesAndBadRanges)
{
    const char* reason = nullptr;
    EXPECT_TRUE(ValidateSkeleton(*skeleton, reason));
    struct Case
    {
        void (*damage)(Skeleton&);
        const char* name;
    };
    // Between them the rows state the rules: a single root, parents before children, an axes index
    // within the array, limits that take in 0 and hold no NaN, and a frame rotation that is not
    // zero.
    const Case cases[] = {
        {[](Skeleton& s) { s.m_Node[1].m_ParentId = 1; }, "self parent"},
        {[](Skeleton& s) { s.m_Node[1].m_ParentId = 2; }, "parent after child (a loop)"},
        {[](Skeleton& s) { s.m_Node[2].m_ParentId = 7; }, "parent outside"},
        {[](Skeleton& s) { s.m_Node[2].m_ParentId = -1; }, "second root"},
        {[](Skeleton& s) { s.m_Node[1].m_AxesId = 1; }, "axes outside"},
        {[](Skeleton& s) { s.m_Node[1].m_AxesId = -2; }, "negative axes"},
        {[](Skeleton& s) { s.m_AxesArray[0].m_Limit.m_Min = float4(0.2f, -1, -1, 0); }, "range above rest"},
        {[](Skeleton& s) { s.m_AxesArray[0].m_Limit.m_Max.y = NAN; }, "NaN limit"},
        {[](Skeleton& s) { s.m_AxesArray[0].m_PreQ = float4(0, 0, 0, 0); }, "zero frame"},
    };
    for (const Case& c : cases)
    {
        Skeleton* copy = CreateSkeleton(3, 1, heap);
        for (uint32_t i = 0; i < 3; ++i)
        {
            copy->m_Node[i] = skeleton->m_Node[i];
            copy->m_ID[i] = skeleton->m_ID[i];
        }
        Axes& axes = copy->m_AxesArray[0];
        // Limits around 0 make the copy valid before c.damage runs. Set afterwards, they would
        // wipe out the two rows that damage a limit.
        axes.m_Limit.m_Min = float4(-1, -1, -1, 0);
        axes.m_Limit.m_Max = float4(1, 1, 1, 0);
        c.damage(*copy);
        EXPECT_FALSE(ValidateSkeleton(*copy, reason)) << c.name;
        EXPECT_NE(reason, nullptr) << c.name;
        DestroySkeleton(copy, heap);
    }
}

TEST_F(Chain, MusclesRoundTripThroughEveryJointKind)
{
    skeleton->m_Node[1].m_AxesId = 0;
    Axes& axes = skeleton->m_AxesArray[0];
    axes.m_PreQ = AxisAngle(0, 1, 0, 0.3f);
    axes.m_PostQ = AxisAngle(1, 0, 0, -0.2f);
    axes.m_Limit.m_Min = float4(-0.4f, -0.6f, -0.7f, 0);
    axes.m_Limit.m_Max = float4(0.8f, 0.9f, 1.2f, 0);
    // The round trip must hold for sign values other than 1 and -1, among them -0.0f, which
    // compares equal to 0 but has its sign bit set.
    axes.m_Sgn = float4(-2.5f, 1.0f, -0.0f, 1.0f);
    const float4 muscles[] = {float4(0.5f, -0.5f, 0, 0), float4(-1, 1, -1, 0), float4(0.2f, 0.3f, 0.9f, 0), float4(0, 0, 0, 0)};
    for (uint32_t kind : {1u, 2u, 3u, 0u})
    {
        axes.m_Type = kind;
        for (const float4& m : muscles)
        {
            SetNodeMuscles(*skeleton, *local, m, 1);
            const float4 back = GetNodeMuscles(*skeleton, *local, 1);
            EXPECT_NEAR(back.x, m.x, 1e-4f) << "kind " << kind;
            EXPECT_NEAR(back.y, m.y, 1e-4f) << "kind " << kind;
            EXPECT_NEAR(back.z, m.z, 1e-4f) << "kind " << kind;
            // A rotation and its negation give the same muscles.
            local->m_X[1].q = -local->m_X[1].q;
            const float4 negated = GetNodeMuscles(*skeleton, *local, 1);
            EXPECT_NEAR(negated.z, m.z, 1e-4f) << "kind " << kind;
        }
        // Zero muscles give PreQ * conj(PostQ).
        SetNodeMuscles(*skeleton, *local, float4(0, 0, 0, 0), 1);
        ExpectSameRotation(local->m_X[1].q, QuatNormalize(QuatMul(axes.m_PreQ, QuatConj(axes.m_PostQ))), 1e-6f, "rest");
    }
    // Kinds 1 and 2 differ in the sign of their cross terms.
    axes.m_PreQ = axes.m_PostQ = QuatIdentity();
    // With equal signs, identity frames and a z muscle of 0, what ends up in q.z comes from the
    // cross term of x and y.
    axes.m_Sgn = float4(1, 1, 1, 1);
    axes.m_Type = 1;
    SetNodeMuscles(*skeleton, *local, float4(0.5f, -0.5f, 0, 0), 1);
    // Has to be read now, as the call for kind 2 overwrites the same rotation.
    const float z1 = local->m_X[1].q.z;
    axes.m_Type = 2;
    SetNodeMuscles(*skeleton, *local, float4(0.5f, -0.5f, 0, 0), 1);
    EXPECT_GT(z1, 0.0f);
    EXPECT_LT(local->m_X[1].q.z, 0.0f);
    // A node without axes takes the plain form.
    SetNodeMuscles(*skeleton, *local, float4(0.1f, 0.2f, 0.3f, 0), 2);
    const float4 plain = GetNodeMuscles(*skeleton, *local, 2);
    EXPECT_NEAR(plain.z, 0.3f, 1e-5f);
}

TEST_F(Chain, AligningABoneKeepsItsRollAndTakesTheOtherDirection)
{
    skeleton->m_Node[1].m_AxesId = 0;
    const float4 a = AxisAngle(0, 0, 1, 1.0f);
    const float4 b = AxisAngle(1, 0, 0, 0.6f); // pure roll about the bone (x)
    const float4 r = AlignBoneAxis(*skeleton, a, b, 1);
    // A roll about x leaves the x axis where it is, so the wanted direction comes from a alone,
    // about (0.540, 0.841, 0).
    const float4 dir = QuatRotate(r, float4(1, 0, 0, 0)), want = QuatRotate(a, float4(1, 0, 0, 0));
    EXPECT_NEAR(dir.x, want.x, 1e-5f);
    EXPECT_NEAR(dir.y, want.y, 1e-5f);
    EXPECT_EQ(AlignBoneAxis(*skeleton, a, b, 2).x, b.x); // no axes: unchanged
}

// A limb chain far deeper than any fixed walk buffer is recomputed from the
// stop node (or the root) down, node by node, as a whole-pose pass would.
TEST(DeepChain, TheWholeChainIsRecomputedDownFromTheStopNode)
{
    memory::KinetraAllocator heap{kMemAnimation};
    constexpr uint32_t kCount = 600;
    Skeleton* skeleton = CreateSkeleton(kCount, 0, heap);
    ASSERT_NE(skeleton, nullptr);
    for (uint32_t i = 0; i < kCount; ++i)
        skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
    SkeletonPose* local = CreateSkeletonPose(*skeleton, heap);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, heap);
    ASSERT_NE(local, nullptr);
    ASSERT_NE(global, nullptr);
    const float4 bend = AxisAngle(0, 0, 1, 0.01f);
    for (uint32_t i = 0; i < kCount; ++i)
    {
        local->m_X[i].t = float4(0, 1, 0, 0);
        local->m_X[i].q = bend;
    }
    SkeletonPose* expected = CreateSkeletonPose(*skeleton, heap);
    ASSERT_NE(expected, nullptr);
    ComputeGlobalPose(*skeleton, *local, *expected);

    struct Case
    {
        const char* name;
        int32_t stop;
    };
    // With -1 there is no stop and all 600 nodes are recomputed. Node 99 is itself recomputed, as
    // the first of 501, from the global of node 98.
    const Case cases[] = {{"up to the root", -1}, {"up to a stop node 500 nodes above", 99}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (uint32_t i = 0; i < kCount; ++i)
            global->m_X[i] = xform();
        // The stop node's parent keeps its current global.
        if (c.stop > 0)
            global->m_X[uint32_t(c.stop) - 1] = expected->m_X[uint32_t(c.stop) - 1];
        ComputeGlobalNode(*skeleton, *local, *global, int32_t(kCount) - 1, c.stop);
        const xform& last = global->m_X[kCount - 1];
        EXPECT_NEAR(last.t.x, expected->m_X[kCount - 1].t.x, 1e-3f);
        EXPECT_NEAR(last.t.y, expected->m_X[kCount - 1].t.y, 1e-3f);
        ExpectSameRotation(last.q, expected->m_X[kCount - 1].q, 1e-5f, "rotation");
        // Nodes above the stop node are left alone.
        if (c.stop > 1)
        {
            // Node 0 was reset above and must still be at y 0, where a recomputation would give
            // its local 1. With a stop of 1 it would be the seeded parent instead, hence the test
            // for more than 1.
            EXPECT_EQ(global->m_X[0].t.y, 0.0f);
        }

        for (uint32_t i = 0; i < kCount; ++i)
            global->m_X[i].q = QuatIdentity();
        if (c.stop > 0)
            global->m_X[uint32_t(c.stop) - 1].q = expected->m_X[uint32_t(c.stop) - 1].q;
        ComputeGlobalNodeRotation(*skeleton, *local, *global, int32_t(kCount) - 1, c.stop);
        ExpectSameRotation(global->m_X[kCount - 1].q, expected->m_X[kCount - 1].q, 1e-5f, "rotation only");
    }
    DestroySkeletonPose(expected, heap);
    DestroySkeletonPose(global, heap);
    DestroySkeletonPose(local, heap);
    DestroySkeleton(skeleton, heap);
}
