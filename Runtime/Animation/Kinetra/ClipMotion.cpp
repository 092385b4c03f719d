/*
 * Turns a clip sampled at one moment into a pose relative to its root motion, the motion step
 * since the previous moment, and a target for matching. EvaluateHumanClip maps the input times
 * through Times, gets motion transforms from motion curves or, without them, from the body root
 * through DerivedMotion, and then divides the body and goals by that motion. Loop correction comes
 * next, and mirroring last. EvaluateRootNodeMotion is the shorter path for a plain root node and
 * uses motion curves only. Both rely on MotionDelta to step correctly across the loop point.
 */
#include "Runtime/Animation/Kinetra/ClipMotion.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animation/Kinetra/Skeleton.h"

namespace kinetra
{
namespace
{
// The rotation is normalized after each product so that the long chains below do not drift away
// from unit length.
xform Mul(const xform& a, const xform& b)
{
    xform r = XformMul(a, b);
    r.q = QuatNormalize(r.q);
    return r;
}

xform Inverse(const xform& a) { return InverseMul(a, xform()); }

// Rotation about the vertical axis by `degrees`.
float4 RotY(float degrees)
{
    // Half the angle in radians, limited to a quarter turn either way, so the rotation stays
    // within 180 degrees. For 90 degrees the tangent is 1 and normalizing gives about (0, 0.707,
    // 0, 0.707).
    const float half = std::clamp(degrees * 0.017453292f * 0.5f, -1.5707962f, 1.5707962f);
    return QuatNormalize(float4(0.0f, std::tan(half), 0.0f, 1.0f));
}

// Reflects across the plane x = 0: the x position and the y and z parts of the rotation change
// sign.
xform Mirror(xform x)
{
    x.t.x = -x.t.x;
    x.q.y = -x.q.y;
    x.q.z = -x.q.z;
    return x;
}

// Mirrored and turned half about y (feet) or z (hands), as a human pose mirrors its goals.
xform GoalMirror(const xform& x, bool foot)
{
    xform m = Mirror(x);
    m.q = QuatNormalize(QuatMul(m.q, foot ? float4(0.0f, 1.0f, 0.0f, 0.0f) : float4(0.0f, 0.0f, 1.0f, 0.0f)));
    return m;
}

// The motion a body root gives, under the clip's root-motion settings. h is
// the body height at that moment and href the height at the start.
xform DerivedMotion(const ClipMuscleConstant& c, const xform& root, const xform& start, float h, float href)
{
    xform m;
    m.t = root.t;
    m.t.w = 0.0f;
    // With h 1.2 and href 1.0, the height is 0 when both flags are set, 1.0 with loop blend alone,
    // 0.2 with keep original alone and 1.2 with neither. A fixed height here leaves the vertical
    // movement in the pose.
    if (c.m_LoopBlendPositionY)
        m.t.y = c.m_KeepOriginalPositionY ? 0.0f : href;
    else
        m.t.y = c.m_KeepOriginalPositionY ? h - href : h;
    if (c.m_LoopBlendPositionXZ)
    {
        m.t.x = c.m_KeepOriginalPositionXZ ? 0.0f : start.t.x;
        m.t.z = c.m_KeepOriginalPositionXZ ? 0.0f : start.t.z;
    }
    else if (c.m_KeepOriginalPositionXZ)
    {
        m.t.x = root.t.x - start.t.x;
        m.t.z = root.t.z - start.t.z;
    }
    // Only the turn about y enters the motion; tilt stays in the body pose. With loop blend the
    // turn is constant, otherwise it follows the root, measured from the start if the original
    // orientation is kept.
    if (c.m_LoopBlendOrientation)
        m.q = c.m_KeepOriginalOrientation ? QuatIdentity() : YawRotation(start.q);
    else
        m.q = c.m_KeepOriginalOrientation ? QuatNormalize(QuatMul(YawRotation(root.q), QuatConj(YawRotation(start.q))))
                                          : YawRotation(root.q);
    m.t.y += c.m_Level;
    m.q = QuatNormalize(QuatMul(m.q, RotY(c.m_OrientationOffsetY)));
    m.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    return m;
}

// The body height: the root's, or with height from feet the lowest of the
// root and the two feet (goals relative to the root).
float BodyHeight(const ClipMuscleConstant& c, const xform& root, const xform& leftFoot, const xform& rightFoot)
{
    if (!c.m_HeightFromFeet)
        return root.t.y;
    return std::min({root.t.y, Mul(root, leftFoot).t.y, Mul(root, rightFoot).t.y});
}


// The delta from the previous to the current motion; a loop that jumped
// more than half a cycle passed the loop point (forward when the time fell).
xform MotionDelta(bool loop, float tN, float tP, const xform& Mp, const xform& Mn, const xform& MS, const xform& ME)
{
    if (loop && std::fabs(tN - tP) > 0.5f)
    {
        // Going from 0.9 to 0.1, the step is previous to end, then start to current; from 0.1 to
        // 0.9 it is previous to start, then end to current. A direct difference would jump back
        // across the whole clip.
        const xform toEnd = tN < tP ? InverseMul(Mp, ME) : InverseMul(Mp, MS);
        const xform fromStart = tN < tP ? InverseMul(MS, Mn) : InverseMul(ME, Mn);
        return Mul(toEnd, fromStart);
    }
    return InverseMul(Mp, Mn);
}

// The suffixes N, P and T stand for the current, previous and target moment. The t values weight
// the loop correction, the difference of two c values counts the cycles between moments, and the
// time values are what the curves are sampled at.
struct LeafTimes
{
    float tN = 0, tP = 0, tT = 0;
    float cN = 0, cP = 0, cT = 0;
    float timeN = 0, timeP = 0, timeT = 0;
};

LeafTimes Times(const ClipMuscleConstant& c, const ClipLeafInput& input)
{
    LeafTimes t;
    // The clip's and the leaf's offsets add up, and all three moments share the sum and the
    // direction, so they stay comparable.
    const float offset = c.m_CycleOffset + input.cycleOffset;
    const bool reverse = input.reverse != 0;
    t.timeN = ClipTimeFromNormalized(input.time, c.m_StartTime, c.m_StopTime, offset, c.m_LoopTime, reverse, t.tN, t.cN);
    t.timeP = ClipTimeFromNormalized(input.previousTime, c.m_StartTime, c.m_StopTime, offset, c.m_LoopTime, reverse, t.tP, t.cP);
    t.timeT = ClipTimeFromNormalized(input.targetTime, c.m_StartTime, c.m_StopTime, offset, c.m_LoopTime, reverse, t.tT, t.cT);
    return t;
}
} // namespace

xform InverseMul(const xform& a, const xform& b) { return LocalFromGlobal(a, b); }

float4 YawRotation(const float4& q) { return QuatNormalize(float4(0.0f, q.y, 0.0f, q.w)); }

void EvaluateHumanClip(const ClipMuscleConstant& c, const ClipLeafInput& input, const float* values, uint32_t count,
    MotionOutput& output, HumanPose& pose, ClipMemory& memory)
{
    const LeafTimes t = Times(c, input);
    HumanPoseFromClipValues(c, values, count, pose);
    // Root and goals are copied because the pose is overwritten below while the sampled values are
    // still needed.
    const xform Rn = pose.m_RootX;
    xform Gn[kHumanGoalCount];
    for (int g = 0; g < kHumanGoalCount; ++g)
        Gn[g] = pose.m_GoalArray[g].m_X;
    // On entry the output must hold the root and feet of the previous moment as sampled, with the
    // feet relative to the root. The feet are replaced further down by values relative to the
    // motion, so they have to be stored afresh before another call.
    const xform Rp = output.m_PrevRootX;
    const xform GpLeft = output.m_PrevLeftFootX, GpRight = output.m_PrevRightFootX;

    const xform& SX = c.m_StartX;
    // The delta pose leads from the stop back to the start, so multiplying the start by its
    // inverse gives the root at the stop. The feet below work the same way.
    const xform SR = Mul(SX, Inverse(c.m_DeltaPose.m_RootX));
    const xform& DG0 = c.m_DeltaPose.m_GoalArray[kLeftFootGoal].m_X;
    const xform& DG1 = c.m_DeltaPose.m_GoalArray[kRightFootGoal].m_X;
    const xform stopLeft = Mul(c.m_LeftFootStartX, Inverse(DG0)), stopRight = Mul(c.m_RightFootStartX, Inverse(DG1));
    const float href = BodyHeight(c, SX, c.m_LeftFootStartX, c.m_RightFootStartX);
    auto derived = [&](const xform& root, const xform& left, const xform& right) {
        return DerivedMotion(c, root, SX, BodyHeight(c, root, left, right), href);
    };

    const bool hasMotion = ClipHasMotionCurves(c);
    xform Mn, Mp, MS, ME;
    if (hasMotion)
    {
        SampleMotionX(Mn, c, memory, t.timeN);
        SampleMotionX(Mp, c, memory, t.timeP);
        MS = c.m_MotionStartX;
        ME = c.m_MotionStopX;
    }
    else
    {
        Mn = derived(Rn, Gn[kLeftFootGoal], Gn[kRightFootGoal]);
        Mp = derived(Rp, GpLeft, GpRight);
        MS = derived(SX, c.m_LeftFootStartX, c.m_RightFootStartX);
        ME = derived(SR, stopLeft, stopRight);
    }

    // The loop pose: a correction that grows over the cycle so the last
    // frame meets the first.
    const bool loopPose = c.m_LoopTime && c.m_LoopBlend;
    // At full weight this cancels the seam: the stop root relative to ME, times X, reduces to
    // Inverse(MS) * SX, which is the body at the start.
    const xform X = Mul(Mul(Mul(c.m_DeltaPose.m_RootX, Inverse(SX)), Mul(ME, Inverse(MS))), SX);
    // Both corrections are identity when the loop pose is off, so the formulas below need no
    // separate case.
    auto C = [&](float w) { return loopPose ? WeightXform(X, w) : xform(); };
    auto CG = [&](int g, float w) { return loopPose ? WeightXform(c.m_DeltaPose.m_GoalArray[g].m_X, w) : xform(); };
    if (loopPose)
    {
        for (int m = 0; m < kHumanMuscleCount; ++m)
            pose.m_DoFArray[m] += t.tN * c.m_DeltaPose.m_DoFArray[m];
        for (int m = 0; m < kHandMuscleCount; ++m)
        {
            pose.m_LeftHandPose.m_DoFArray[m] += t.tN * c.m_DeltaPose.m_LeftHandPose.m_DoFArray[m];
            pose.m_RightHandPose.m_DoFArray[m] += t.tN * c.m_DeltaPose.m_RightHandPose.m_DoFArray[m];
        }
    }

    const xform body = Mul(InverseMul(Mn, Rn), C(t.tN));
    pose.m_RootX = body;
    for (int g = 0; g < kHumanGoalCount; ++g)
        pose.m_GoalArray[g].m_X = Mul(Mul(body, Gn[g]), CG(g, t.tN));
    // The previous feet get the same treatment with the previous motion and weight, so they are
    // expressed like the current goals.
    const xform previousBody = Mul(InverseMul(Mp, Rp), C(t.tP));
    output.m_PrevLeftFootX = Mul(Mul(previousBody, GpLeft), CG(kLeftFootGoal, t.tP));
    output.m_PrevRightFootX = Mul(Mul(previousBody, GpRight), CG(kRightFootGoal, t.tP));
    output.m_MotionX = Mn;
    output.m_DX = MotionDelta(c.m_LoopTime, t.tN, t.tP, Mp, Mn, MS, ME);

    // Target matching: where the chosen part stands at the target time,
    // relative to the current motion.
    xform Rt, Mt, Gt[kHumanGoalCount];
    float wT = t.tT;
    // A target of exactly 1 means the clip's stop, so the stop transforms and full weight are used
    // whatever the mapped time came out as.
    if (input.targetTime == 1.0f)
    {
        Rt = SR;
        for (int g = 0; g < kHumanGoalCount; ++g)
            SampleGoalX(Gt[g], c, memory, c.m_StopTime, g);
        Mt = hasMotion ? ME : derived(SR, Gt[kLeftFootGoal], Gt[kRightFootGoal]);
        wT = 1.0f;
    }
    else
    {
        SampleRootX(Rt, c, memory, t.timeT);
        for (int g = 0; g < kHumanGoalCount; ++g)
            SampleGoalX(Gt[g], c, memory, t.timeT, g);
        if (hasMotion)
            SampleMotionX(Mt, c, memory, t.timeT);
        else
            Mt = derived(Rt, Gt[kLeftFootGoal], Gt[kRightFootGoal]);
        const float loops = t.cT - t.cN;
        if (loopPose && loops > 0.0f)
        {
            // The limit is tested as a float before the conversion, so a huge cycle count cannot
            // overflow the int. From cycle 1 to cycle 3, the loop below runs twice if the limit
            // allows.
            const int k = loops > float(kMaxTargetLoops) ? kMaxTargetLoops : int(loops);
            // L * Mt equals Mt * Inverse(MS) * ME, one more cycle of motion added to the target.
            // Applying L to the root too keeps the body's place relative to the motion; the goals
            // are relative to the root and need no change.
            const xform L = Mul(Mul(Mt, Inverse(MS)), Mul(ME, Inverse(Mt)));
            for (int i = 0; i < k; ++i)
            {
                Mt = Mul(L, Mt);
                Rt = Mul(L, Rt);
            }
        }
    }
    // Index 0 is the motion, 1 the body, and 2 to 5 the goals 0 to 3, feet before hands.
    auto target = [&](int index) {
        if (index <= 0)
            return InverseMul(Mn, Mt);
        const xform bodyT = Mul(InverseMul(Mn, Rt), C(wT));
        if (index == 1)
            return bodyT;
        const int g = index - 2;
        return Mul(Mul(bodyT, Gt[g]), CG(g, wT));
    };
    const int index = std::clamp(input.targetIndex, 0, 5);
    output.m_TargetX = target(index);

    // A clip set to mirror played by a mirrored leaf cancels out. The previous feet swap sides as
    // they are mirrored, so the left one is saved before it is overwritten.
    if (c.m_Mirror != (input.mirror != 0))
    {
        MirrorHumanPose(pose);
        output.m_DX = Mirror(output.m_DX);
        const xform left = output.m_PrevLeftFootX;
        output.m_PrevLeftFootX = GoalMirror(output.m_PrevRightFootX, true);
        output.m_PrevRightFootX = GoalMirror(left, true);
        if (index <= 1)
            output.m_TargetX = Mirror(output.m_TargetX);
        else
        {
            // The mirrored target comes from the other side: 2 and 3 trade places, as do 4 and 5.
            const int opposite = index % 2 == 0 ? index + 1 : index - 1;
            output.m_TargetX = GoalMirror(target(opposite), index < 4);
        }
    }
}

void EvaluateRootNodeMotion(const ClipMuscleConstant& c, const ClipLeafInput& input, MotionOutput& output, ClipMemory& memory)
{
    // Cleared to identity first, so a clip without motion curves reports no movement rather than
    // what the record held before.
    output.m_DX = xform();
    output.m_MotionX = xform();
    output.m_MotionStartX = xform();
    output.m_MotionStopX = xform();
    if (c.m_IndexArray[kMotionSlotBase] < 0)
        return;
    const LeafTimes t = Times(c, input);
    // The node's own height: the feet are not consulted.
    const xform& start = c.m_MotionStartX;
    auto derived = [&](const xform& root) { return DerivedMotion(c, root, start, root.t.y, start.t.y); };
    xform Rn, Rp;
    SampleMotionX(Rn, c, memory, t.timeN);
    SampleMotionX(Rp, c, memory, t.timeP);
    // Unlike the human path, motion curves also pass through the root-motion settings here. Start
    // and stop go through the same conversion, or the step across the loop point would mix two
    // spaces.
    const xform Mn = derived(Rn), Mp = derived(Rp), MS = derived(c.m_MotionStartX), ME = derived(c.m_MotionStopX);
    output.m_MotionX = Mn;
    // The start and stop transforms go with the record too: the root node's
    // values take them for the loop pose and additive layers, which would
    // otherwise read identity or another clip's.
    output.m_MotionStartX = MS;
    output.m_MotionStopX = ME;
    output.m_DX = MotionDelta(c.m_LoopTime, t.tN, t.tP, Mp, Mn, MS, ME);
}

void EvaluateRootNodeMotion(const ClipMuscleConstant& c, const ClipLeafInput& input, xform& deltaX, xform& motionX,
    ClipMemory& memory)
{
    MotionOutput output;
    EvaluateRootNodeMotion(c, input, output, memory);
    deltaX = output.m_DX;
    motionX = output.m_MotionX;
}
} // namespace kinetra
