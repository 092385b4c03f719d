/*
 * Combines whole humanoid poses value by value to clear, copy, add, weight, mirror and blend them.
 * Most operations hand a small lambda to private walkers that decide which parts are visited: one
 * pair covers the whole pose, the other follows a mask. Muscles are plain floats and combine
 * linearly, while the root and goals are transforms whose rotations need quaternion steps.
 */
#include "Runtime/Animation/Kinetra/HumanPose.h"

namespace kinetra
{
namespace
{
constexpr int kGoalBit = 53;
constexpr int kLeftHandBit = 57;
constexpr int kRightHandBit = 58;

bool IsFull(const HumanPoseMask& mask) { return mask.word0 == 0xFFFFFFFFu && (mask.word1 & 0x07FFFFFFu) == 0x07FFFFFFu; }

// Each element is read before the same element of out is written, so out may also be a or b.
// BlendHumanPoses accumulates in place this way.
template<class Op>
void Muscles(HumanPose& out, const HumanPose& a, const HumanPose& b, Op op)
{
    for (int m = 0; m < kHumanMuscleCount; ++m)
        out.m_DoFArray[m] = op(a.m_DoFArray[m], b.m_DoFArray[m]);
    for (int m = 0; m < kHandMuscleCount; ++m)
    {
        out.m_LeftHandPose.m_DoFArray[m] = op(a.m_LeftHandPose.m_DoFArray[m], b.m_LeftHandPose.m_DoFArray[m]);
        out.m_RightHandPose.m_DoFArray[m] = op(a.m_RightHandPose.m_DoFArray[m], b.m_RightHandPose.m_DoFArray[m]);
    }
}

template<class Op>
void Transforms(HumanPose& out, const HumanPose& a, const HumanPose& b, Op op)
{
    out.m_RootX = op(a.m_RootX, b.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
        out.m_GoalArray[g].m_X = op(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
}

// Reflects across the plane x = 0. A turn of 30 degrees about y becomes one of -30 degrees, while
// a turn about x stays as it is.
void MirrorXform(xform& x)
{
    x.t.x = -x.t.x;
    x.q.y = -x.q.y;
    x.q.z = -x.q.z;
}

template<class T>
void Swap(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}

// The muscle selection of a layer: body muscles by bit m + 1, hands by 57/58.
template<class F>
void ForMaskedMuscles(HumanPose& d, const HumanPose& s, const HumanPoseMask& mask, F f)
{
    for (int m = 0; m < kHumanMuscleCount; ++m)
        if (mask.Test(m + 1))
            f(d.m_DoFArray[m], s.m_DoFArray[m]);
    for (int m = 0; m < kHandMuscleCount; ++m)
    {
        if (mask.Test(kLeftHandBit))
            f(d.m_LeftHandPose.m_DoFArray[m], s.m_LeftHandPose.m_DoFArray[m]);
        if (mask.Test(kRightHandBit))
            f(d.m_RightHandPose.m_DoFArray[m], s.m_RightHandPose.m_DoFArray[m]);
    }
}

template<class F>
void ForMaskedTransforms(HumanPose& d, const HumanPose& s, const HumanPoseMask& mask, F f)
{
    for (int g = 0; g < kHumanGoalCount; ++g)
        if (mask.Test(kGoalBit + g))
            f(d.m_GoalArray[g].m_X, s.m_GoalArray[g].m_X);
    if (mask.Test(kHumanPoseMaskRootBit))
        f(d.m_RootX, s.m_RootX);
}
} // namespace

// Muscle m sits at bit m + 1, so these bits are muscles 18 to 33, the two runs of eight that
// MirrorHumanPose exchanges.
bool HumanPoseMaskHasLegs(const HumanPoseMask& mask)
{
    for (int bit = 19; bit <= 34; ++bit)
        if (!mask.Test(bit))
            return false;
    return true;
}

void ClearHumanPose(HumanPose& pose)
{
    pose.m_RootX = xform();
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = xform();
    for (float& m : pose.m_DoFArray)
        m = 0.0f;
    for (int m = 0; m < kHandMuscleCount; ++m)
        pose.m_LeftHandPose.m_DoFArray[m] = pose.m_RightHandPose.m_DoFArray[m] = 0.0f;
}

void CopyHandMuscles(const HandPose& source, HandPose& destination)
{
    for (int m = 0; m < kHandMuscleCount; ++m)
        destination.m_DoFArray[m] = source.m_DoFArray[m];
}

void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    if (!musclesOnly)
        Transforms(destination, source, source, [](const xform& a, const xform&) { return a; });
    Muscles(destination, source, source, [](float a, float) { return a; });
}

void MaskedCopyHumanPose(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (IsFull(mask))
    {
        CopyHumanPose(destination, source, false);
        return;
    }
    // Clearing first leaves the unselected parts at identity or 0. With a partial mask the two
    // poses must be different objects, or the source would be wiped before it is read.
    ClearHumanPose(destination);
    ForMaskedMuscles(destination, source, mask, [](float& d, float s) { d = s; });
    ForMaskedTransforms(destination, source, mask, [](xform& d, const xform& s) { d = s; });
}

void AddHumanPose(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    Muscles(out, a, b, [](float x, float y) { return x + y; });
    Transforms(out, a, b, [](const xform& x, const xform& y) { return XformMul(x, y); });
}

void SubtractHumanPose(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    Muscles(out, a, b, [](float x, float y) { return x - y; });
    // Gives x relative to y: the offset is turned into y's frame. The conjugate serves as the
    // inverse, which needs y.q to be of unit length. Scale is not compared and comes out as 1.
    Transforms(out, a, b, [](const xform& x, const xform& y) {
        xform r;
        const float4 inverse = QuatConj(y.q);
        r.t = QuatRotate(inverse, x.t - y.t);
        r.t.w = 0.0f;
        r.q = QuatNormalize(QuatMul(inverse, x.q));
        r.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
        return r;
    });
}

void WeightHumanPose(HumanPose& out, const HumanPose& pose, float w)
{
    Muscles(out, pose, pose, [w](float x, float) { return x * w; });
    Transforms(out, pose, pose, [w](const xform& x, const xform&) { return WeightXform(x, w); });
}

void MirrorHumanPose(HumanPose& pose)
{
    // The first 18 muscles have no twin on the other side, so they stay in place and only change
    // sign where marked -1. The later ones change sides and keep their sign.
    static const float kSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    float* dof = pose.m_DoFArray;
    for (int m = 0; m < 18; ++m)
        dof[m] *= kSigns[m];
    for (int m = 0; m < 8; ++m)
        Swap(dof[18 + m], dof[26 + m]);
    for (int m = 0; m < 9; ++m)
        Swap(dof[34 + m], dof[43 + m]);
    Swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    Swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        MirrorXform(x);
        // The half turn is multiplied on the right, so it acts about the goal's own axis: y for
        // feet, z for hands. Mirroring twice restores the rotation, because the two half turns
        // cancel.
        const float4 halfTurn = g < 2 ? float4(0.0f, 1.0f, 0.0f, 0.0f) : float4(0.0f, 0.0f, 1.0f, 0.0f);
        x.q = QuatNormalize(QuatMul(x.q, halfTurn));
    }
    MirrorXform(pose.m_RootX);
    for (int m = 0; m < kHandMuscleCount; ++m)
        Swap(pose.m_LeftHandPose.m_DoFArray[m], pose.m_RightHandPose.m_DoFArray[m]);
}

void BlendHumanPoses(HumanPose& out, const HumanPose* poses, const float* weights, uint32_t count)
{
    // The sums must start from zero quaternions, since an identity start would count as an extra
    // pose. This wipes out before the poses are read, so out must not be one of them.
    const xform zero{float4(), float4(), float4()};
    Transforms(out, out, out, [&zero](const xform&, const xform&) { return zero; });
    Muscles(out, out, out, [](float, float) { return 0.0f; });
    float sum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        const float w = weights[k];
        sum += w;
        Muscles(out, out, poses[k], [w](float acc, float v) { return acc + w * v; });
        Transforms(out, out, poses[k], [w](const xform& acc, const xform& v) {
            xform r;
            r.t = acc.t + v.t * w;
            r.s = acc.s + v.s * w;
            // q and -q are the same rotation, so a pose on the opposite side is subtracted; adding
            // it would cancel the sum instead of reinforcing it.
            r.q = Dot4(acc.q, v.q) < 0.0f ? acc.q - v.q * w : acc.q + v.q * w;
            return r;
        });
    }
    // Weights 0.25 and 0.5 leave a rest of 0.25 for the identity. With no poses the rest is 1, so
    // normalising gets an identity and not a zero quaternion.
    const float rest = sum >= 1.0f ? 0.0f : (sum <= 0.0f ? 1.0f : 1.0f - sum);
    const float4 fill(0.0f, 0.0f, 0.0f, rest);
    out.m_RootX.q = QuatNormalize(out.m_RootX.q + fill);
    for (HumanGoal& goal : out.m_GoalArray)
        goal.m_X.q = QuatNormalize(goal.m_X.q + fill);
}

void LayerBlendHumanPose(HumanPose& destination, const HumanPose& source, float w, const HumanPoseMask& mask)
{
    // Written as a negated test so that a NaN weight also leaves the destination unchanged.
    if (!(w > 0.0f))
        return;
    // From weight 1 upward the source is copied exactly, with no extrapolation. Below that, d = 2,
    // s = 4 and w = 0.25 give 1.5 + 1 = 2.5.
    ForMaskedMuscles(destination, source, mask, [w](float& d, float s) { d = w < 1.0f ? (1.0f - w) * d + w * s : s; });
    ForMaskedTransforms(destination, source, mask, [w](xform& d, const xform& s) { d = w < 1.0f ? BlendXform(d, s, w) : s; });
}

void AddHumanPoseLayer(HumanPose& destination, const HumanPose& source, float w, const HumanPoseMask& mask)
{
    if (!(w > 0.0f))
        return;
    ForMaskedMuscles(destination, source, mask, [w](float& d, float s) { d += w * s; });
    ForMaskedTransforms(destination, source, mask, [w](xform& d, const xform& s) { d = XformMul(d, WeightXform(s, w)); });
}

float4 HumanGoalAxis(int goal)
{
    static const float4 kAxes[kHumanGoalCount] = {
        float4(0.5f, -0.5f, 0.5f, 0.5f),
        float4(0.5f, -0.5f, 0.5f, 0.5f),
        float4(0.707107f, 0.0f, 0.707107f, 0.0f),
        float4(0.0f, 0.707107f, 0.0f, 0.707107f),
    };
    return goal >= 0 && goal < kHumanGoalCount ? kAxes[goal] : QuatIdentity();
}
} // namespace kinetra
