/*
 * Turns a human pose of muscles, root and goals into local and global skeleton poses, then bends
 * the result toward look-at and limb targets and shifts limb twist. HumanPoseToSkeleton builds the
 * pose and leaves the goals in global space in its scratch; HumanIKPass works on such goals, first
 * looking, then placing hands and feet, then turning them; HumanTwistPass moves twist between
 * neighbouring bones. The local and global poses are kept in step by hand: a step changes one,
 * derives the other and refreshes only the chain it needs, so a step that reads another branch
 * recomputes it first.
 */
#include "Runtime/Animation/Kinetra/HumanIK.h"
#include <cfloat>
#include <cmath>
#include "Runtime/Animation/Kinetra/HumanSkeleton.h"

namespace kinetra
{
namespace
{
float4 Cross3(const float4& a, const float4& b)
{
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A length of 0 when its square is 0 (no square root of a denormal zero).
float Length3(const float4& v)
{
    const float square = Dot3(v, v);
    return square > 0.0f ? std::sqrt(square) : 0.0f;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// Keeps acos in its domain: rounding can push a cosine just past 1, and an unreachable goal pushes
// it far below -1.
float ClampUnit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

// Positions and directions carry w = 0 here; a stray w would otherwise enter the four-lane sums
// and products.
float4 Point(float4 v)
{
    v.w = 0.0f;
    return v;
}

// The shortest rotation taking u to v; a zero vector gives the identity and
// opposite vectors a half turn about an axis across u.
float4 Arc(const float4& u, const float4& v)
{
    // The cross product has length |u||v| sin and w is |u||v| (1 + cos), which normalises to the
    // half-angle quaternion without any trigonometry. From x to y, c = (0, 0, 1) and w = 1: a
    // quarter turn about z.
    const float4 c = Cross3(u, v);
    const float lengths = Length3(u) * Length3(v);
    const float w = Dot3(u, v) + lengths;
    // For nearly opposite vectors c and w both fade to nothing and leave no axis. The threshold
    // scales with the lengths, so it tests the angle alone.
    if (lengths > 0.0f && !(w > 1e-6f * lengths))
    {
        // Crossing with x or y, whichever u leans on less, keeps the result away from zero.
        float4 across = std::fabs(u.x) < std::fabs(u.y) ? Cross3(u, float4(1.0f, 0.0f, 0.0f, 0.0f)) : Cross3(u, float4(0.0f, 1.0f, 0.0f, 0.0f));
        if (!(Length3(across) > 0.0f))
            across = Cross3(u, float4(0.0f, 0.0f, 1.0f, 0.0f));
        return QuatNormalize(float4(across.x, across.y, across.z, 0.0f));
    }
    return QuatNormalize(float4(c.x, c.y, c.z, w));
}

float4 AxisAngle(const float4& unitAxis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return float4(unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(angle * 0.5f));
}

// normalise(a + t (s b - a)), s the sign that takes the shorter way.
float4 Nlerp(const float4& a, const float4& b, float t)
{
    const float4 bs = Dot4(a, b) < 0.0f ? -b : b;
    return QuatNormalize(a + (bs - a) * t);
}

// May be -1 for a bone the model lacks, so the node is tested with NodeIn before it is used as an
// index.
int32_t BoneNode(const Human& human, int bone) { return human.m_HumanBoneIndex[bone]; }

bool NodeIn(const Skeleton& skeleton, int32_t node) { return node >= 0 && uint32_t(node) < skeleton.m_Count; }

int32_t Parent(const Skeleton& skeleton, int32_t node) { return skeleton.m_Node[uint32_t(node)].m_ParentId; }

const Axes* NodeAxes(const Skeleton& skeleton, int32_t node)
{
    // The node itself must be valid. Null means it has no joint frame; callers then use the bone's
    // own rotation or a length of 0.
    const int32_t axes = skeleton.m_Node[uint32_t(node)].m_AxesId;
    return axes >= 0 && uint32_t(axes) < skeleton.m_AxesCount ? &skeleton.m_AxesArray[uint32_t(axes)] : nullptr;
}

// The unit x axis of the node's joint frame in the global pose: its bone axis.
float4 BoneAxis(const Skeleton& skeleton, const SkeletonPose& global, int32_t node)
{
    const Axes* axes = NodeAxes(skeleton, node);
    const float4 frame = axes != nullptr ? QuatMul(global.m_X[uint32_t(node)].q, axes->m_PostQ) : global.m_X[uint32_t(node)].q;
    return QuatRotate(QuatNormalize(frame), float4(1.0f, 0.0f, 0.0f, 0.0f));
}

// Turns `node` by the global rotation r, recomputes its local rotation and
// the globals down to `down` (a descendant, or the node itself).
void TurnNode(const Skeleton& skeleton, const float4& r, int32_t node, int32_t down, SkeletonPose& local, SkeletonPose& global)
{
    // r is a rotation in global space and so multiplies from the left. The local rotation is
    // derived from the new global before the chain is rebuilt from the locals; the other way round
    // the turn would be overwritten.
    global.m_X[uint32_t(node)].q = QuatNormalize(QuatMul(r, global.m_X[uint32_t(node)].q));
    ComputeLocalChainRotation(skeleton, global, local, node, node);
    ComputeGlobalNode(skeleton, local, global, down, node);
}

// A look target beyond the clamp angle pulled back toward the look
// direction: the rotation from the look direction to the target is limited
// to the angle and blends toward the identity as the target turns further away.
float4 ClampLookTarget(const float4& origin, const float4& lookDirection, const float4& target, float clamp)
{
    const float4 toTarget = Point(target - origin);
    const float distance = Length3(toTarget);
    const float4 q = Arc(lookDirection, toTarget);
    // q.w is the cosine of half the turn, so the limit is a half-angle cosine too. A clamp of 0.5
    // gives c = 0.707 and allows 90 degrees; a clamp of 1 allows no turn at all.
    const float c = std::cos((1.0f - clamp) * 1.5707964f);
    if (q.w >= c || distance == 0.0f)
        return target;
    const float4 vector(q.x, q.y, q.z, 0.0f);
    const float vectorLength = Length3(vector);
    float4 limited = QuatIdentity();
    if (vectorLength > 0.0f)
    {
        // The axis stays, with the sine that belongs to the cosine c, so this rotation ends
        // exactly on the limit.
        const float s = std::sqrt(std::fmax(0.0f, 1.0f - c * c)) / vectorLength;
        limited = float4(q.x * s, q.y * s, q.z * s, c);
    }
    // Zero at the limit and 1 for a target straight behind. With clamp 0.5 and a target 120
    // degrees away, q.w is 0.5 and t = (0.707 - 0.5) / 0.707 = 0.29. Fading to straight ahead
    // keeps the look from jumping between sides when a target passes behind.
    const float t = c > 0.0f ? Clamp01((c - q.w) / c) : 1.0f;
    const float4 pulled = QuatNormalize(limited * (1.0f - t) + QuatIdentity() * t);
    const float lookLength = Length3(lookDirection);
    const float4 unitLook = lookLength > 0.0f ? lookDirection * (1.0f / lookLength) : float4();
    // Only the direction is clamped; the distance to the target is kept.
    return Point(origin + QuatRotate(pulled, unitLook) * distance);
}

// Given in the joint frame. The look direction is its negative, hence the minus signs where it is
// used.
const float4 kLookAxis(0.0f, 1.0f, 0.0f, 0.0f);

void LookAtPass(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t head = BoneNode(human, kHead);
    if (!NodeIn(skeleton, head))
        return;
    // The four lanes are separate weights: x limits the angle, y turns spine and chest, z neck and
    // head, w the eyes.
    const float clampWeight = Clamp01(pose.m_LookAtWeight.x);
    const float bodyWeight = Clamp01(pose.m_LookAtWeight.y);
    const float headWeight = Clamp01(pose.m_LookAtWeight.z);
    const float eyesWeight = Clamp01(pose.m_LookAtWeight.w);
    const int32_t spine = BoneNode(human, kSpine), chest = BoneNode(human, kChest), neck = BoneNode(human, kNeck);
    const int32_t leftEye = BoneNode(human, kLeftEye), rightEye = BoneNode(human, kRightEye);
    const bool eyes = NodeIn(skeleton, leftEye) && NodeIn(skeleton, rightEye);

    // Functions rather than stored values: each turn moves the head, so its axes and the look
    // origins must be read anew for the next one.
    auto headAxes = [&]() { return BoneToAxesRotation(human, head, global.m_X[uint32_t(head)].q); };
    auto headOrigin = [&]() { return Point(global.m_X[uint32_t(head)].t); };
    auto eyesOrigin = [&]() {
        if (!eyes)
            return headOrigin();
        // The eye offsets from the head come from the reference pose, so animated eyes do not
        // shift the origin. Without both eyes the head's own position serves.
        const SkeletonPose& reference = *human.m_SkeletonPose;
        const xform& headX = global.m_X[uint32_t(head)];
        const float4 l = GlobalFromLocal(headX, reference.m_X[uint32_t(leftEye)]).t;
        const float4 r = GlobalFromLocal(headX, reference.m_X[uint32_t(rightEye)]).t;
        return Point((l + r) * 0.5f);
    };

    float4 target = Point(pose.m_LookAtPosition);
    // Clamped once, before any bone turns; later the limit would be measured from a head that has
    // already moved.
    if (clampWeight > 0.0f)
    {
        const float4 lookDirection = -QuatRotate(headAxes(), kLookAxis);
        target = ClampLookTarget(headOrigin(), lookDirection, target, clampWeight);
    }
    auto turn = [&](int32_t node, float weight, const float4& origin) {
        if (!NodeIn(skeleton, node) || weight <= 0.0f)
            return;
        const float4 r = LookAtRotation(global.m_X[uint32_t(node)].t, origin, headAxes(), kLookAxis, target, weight);
        TurnNode(skeleton, r, node, head, local, global);
    };
    if (bodyWeight > 0.0f)
    {
        // The spine turns with half the weight, then the chest, measured afresh, with the full
        // weight toward what is left. Without a chest the spine gets the full weight.
        turn(spine, NodeIn(skeleton, chest) ? bodyWeight * 0.5f : bodyWeight, headOrigin());
        turn(chest, bodyWeight, headOrigin());
    }
    if (headWeight > 0.0f)
    {
        // Neck and head split the turn the same way, now aimed from the point between the eyes.
        turn(neck, headWeight * 0.5f, eyesOrigin());
        turn(head, headWeight, eyesOrigin());
    }
    if (eyesWeight > 0.0f)
        for (const int32_t eye : {leftEye, rightEye})
            if (NodeIn(skeleton, eye))
            {
                // The turns above refreshed globals down to the head only, so the eye's global is
                // stale until it is recomputed. Pivot and origin are both the eye itself, and a
                // single present eye still turns.
                ComputeGlobalNode(skeleton, local, global, eye, head);
                const xform& x = global.m_X[uint32_t(eye)];
                const float4 r = LookAtRotation(x.t, x.t, BoneToAxesRotation(human, eye, x.q), kLookAxis, target, eyesWeight);
                TurnNode(skeleton, r, eye, eye, local, global);
            }
}

// A human without one of a limb's bones (a model lacking it) has no chain
// for that goal: its nodes would be -1.
bool LimbPresent(const Human& human, int goal)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const HumanGoalLimb& limb = kHumanGoalLimb[goal];
    return NodeIn(skeleton, BoneNode(human, kHips)) && NodeIn(skeleton, BoneNode(human, limb.m_TopBone)) &&
           NodeIn(skeleton, BoneNode(human, limb.m_MiddleBone)) && NodeIn(skeleton, BoneNode(human, limb.m_EndBone));
}
} // namespace

void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* second, const xform& avatarRoot,
                         HumanPose& scratch, SkeletonPose& local, SkeletonPose& global)
{
    if (human.m_Skeleton.IsNull() || human.m_SkeletonPose.IsNull())
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t hips = BoneNode(human, kHips);
    if (!NodeIn(skeleton, hips) || local.m_Count < skeleton.m_Count || global.m_Count < skeleton.m_Count)
        return;

    CopyHumanPose(scratch, pose);
    // The look-at position is copied as it stands, neither scaled nor moved by avatarRoot as the
    // root and goals are; LookAtPass compares it directly with global positions.
    scratch.m_LookAtPosition = pose.m_LookAtPosition;
    scratch.m_LookAtWeight = pose.m_LookAtWeight;
    const float4 scale(human.m_Scale, human.m_Scale, human.m_Scale, 1.0f);
    // The translation is scaled first and then placed under the avatar root; in the other order
    // the avatar's own position would be scaled as well.
    scratch.m_RootX.t = Point(scratch.m_RootX.t * scale);
    scratch.m_RootX = GlobalFromLocal(avatarRoot, scratch.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        HumanGoal& goal = scratch.m_GoalArray[g];
        goal.m_WeightT = pose.m_GoalArray[g].m_WeightT;
        goal.m_WeightR = pose.m_GoalArray[g].m_WeightR;
        goal.m_X.t = Point(goal.m_X.t * scale);
        goal.m_X = GlobalFromLocal(avatarRoot, goal.m_X);
        if (g == kLeftFootGoal || g == kRightFootGoal)
        {
            const int32_t foot = BoneNode(human, kHumanGoalLimb[g].m_EndBone);
            const Axes* axes = NodeIn(skeleton, foot) ? NodeAxes(skeleton, foot) : nullptr;
            const float length = axes != nullptr ? axes->m_Length : 0.0f;
            // The foot goal sits one axis length along its x axis from the bone's origin, and that
            // origin is what TwoBoneIK places, so the goal is moved back. A length of 0.1 under an
            // avatar scale of 2 shifts it by 0.2; without axes nothing shifts.
            const float4 back = QuatRotate(goal.m_X.q, float4(1.0f, 0.0f, 0.0f, 0.0f)) * avatarRoot.s * length;
            goal.m_X.t = Point(goal.m_X.t - back);
        }
    }

    // Starting from the reference pose gives nodes without muscles their transforms. The muscles
    // are applied before the body is placed, because its centre of mass and rotation are measured
    // on the resulting global pose.
    CopySkeletonPose(*human.m_SkeletonPose, local);
    FoldMissingBoneMuscles(human, scratch);
    HumanMusclesToSkeleton(human, scratch, local);
    ComputeGlobalPose(skeleton, local, global);
    const float4 center = HumanCenterOfMass(human, global);
    const float4 body = HumanBodyRotation(human, global);

    // The body moves rigidly with the hips: turn it by the rotation that
    // takes the body rotation to the root's and move it so that the centre
    // of mass lands on the root.
    if (hips > 0)
    {
        const xform hipsGlobal = global.m_X[uint32_t(hips)];
        const float4 turn = QuatNormalize(QuatMul(scratch.m_RootX.q, QuatConj(body)));
        xform placed = hipsGlobal;
        placed.q = QuatNormalize(QuatMul(turn, hipsGlobal.q));
        // Without a turn, hips at height 1.0, a centre at 1.1 and a root at 1.3 put the hips at
        // 1.3 - 0.1 = 1.2, and so the centre at 1.3.
        placed.t = Point(scratch.m_RootX.t - QuatRotate(turn, Point(center - hipsGlobal.t)));
        // The hips' parent needs its new global, under the root just written, before the placed
        // hips can be expressed relative to it. Hips that are node 0 skip this block and take the
        // root transform at the end.
        local.m_X[0] = scratch.m_RootX;
        const int32_t parent = Parent(skeleton, hips);
        ComputeGlobalNode(skeleton, local, global, parent, 0);
        const xform placedLocal = LocalFromGlobal(global.m_X[uint32_t(parent)], placed);
        local.m_X[uint32_t(hips)].t = placedLocal.t;
        local.m_X[uint32_t(hips)].q = placedLocal.q;
        local.m_X[uint32_t(hips)].s = hipsGlobal.s;
    }

    if (second != nullptr)
    {
        // The second pose's muscles go in after the body was placed, so the hips stay where the
        // first pose's centre of mass put them.
        CopyHumanPose(scratch, *second, true);
        FoldMissingBoneMuscles(human, scratch);
        HumanMusclesToSkeleton(human, scratch, local);
    }
    local.m_X[0] = scratch.m_RootX;
    ComputeGlobalPose(skeleton, local, global);
}

bool HumanPoseHasIK(const HumanPose& pose)
{
    const float4& w = pose.m_LookAtWeight;
    // One positive weight is enough, the clamp weight in x included.
    bool any = w.x > 0.0f || w.y > 0.0f || w.z > 0.0f || w.w > 0.0f;
    for (const HumanGoal& goal : pose.m_GoalArray)
        any = any || goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f;
    return any;
}

void ClearHumanPoseIK(HumanPose& pose)
{
    // Only weights are reset; the target positions and rotations stay in the pose.
    pose.m_LookAtWeight = float4();
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = 0.0f;
}

bool HumanIKPass(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    // With no skeleton, or poses too small for it, nothing is changed and the result is true;
    // false is kept for a goal that was tried at full weight and missed.
    if (human.m_Skeleton.IsNull() || human.m_SkeletonPose.IsNull())
        return true;
    const Skeleton& skeleton = *human.m_Skeleton;
    if (local.m_Count < skeleton.m_Count || global.m_Count < skeleton.m_Count)
        return true;
    // Looking comes first because turning the spine and chest can carry the arms along; arms
    // solved earlier would be dragged off their goals.
    LookAtPass(human, pose, local, global);

    bool reached = true;
    const int32_t hips = BoneNode(human, kHips);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        // The negated comparison skips a NaN weight as well.
        if (!(goal.m_WeightT > 0.0f) || !LimbPresent(human, g))
            continue;
        const HumanGoalLimb& limb = kHumanGoalLimb[g];
        const int32_t top = BoneNode(human, limb.m_TopBone), middle = BoneNode(human, limb.m_MiddleBone), end = BoneNode(human, limb.m_EndBone);
        // The look-at pass refreshed only part of the skeleton, so the limb's globals are rebuilt
        // from the hips before they are measured.
        ComputeGlobalNode(skeleton, local, global, end, hips);
        const float k = Clamp01(goal.m_WeightT);
        const float4 endPosition = Point(global.m_X[uint32_t(end)].t);
        // Stretch is judged by a target k of the way to the goal and is itself scaled by k, so it
        // fades in with the weight. TwoBoneIK below gets the full goal and does its own blending.
        const float4 target = Point(endPosition + (Point(goal.m_X.t) - endPosition) * k);
        const float stretch = g == kLeftFootGoal || g == kRightFootGoal ? human.m_LegStretch : human.m_ArmStretch;
        LimbStretch(top, middle, end, target, k * stretch, local, global);
        ComputeGlobalNode(skeleton, local, global, end, top);
        const bool met = TwoBoneIK(skeleton, top, middle, end, Point(goal.m_X.t), goal.m_WeightT, local, global);
        // A partly weighted goal is not expected to arrive, so only a miss at full weight makes
        // the result false.
        reached = reached && (met || k < 1.0f);
    }
    // Rotations wait until the positions are solved, since TwoBoneIK turns the bones above the
    // hand or foot and would carry an earlier rotation along.
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        if (!(goal.m_WeightR > 0.0f) || !LimbPresent(human, g))
            continue;
        const int32_t end = BoneNode(human, kHumanGoalLimb[g].m_EndBone);
        ComputeGlobalNode(skeleton, local, global, end, hips);
        // The goal rotation is compared and blended in the joint frame; AxesToBoneRotation leads
        // back to the bone's own rotation before it is set.
        const float4 q0 = BoneToAxesRotation(human, end, global.m_X[uint32_t(end)].q);
        // A script's goal rotation need not be unit: the hemisphere test and
        // the blend take it as a rotation.
        float4 wanted = QuatNormalize(goal.m_X.q);
        if (Dot4(wanted, q0) < 0.0f)
            wanted = -wanted;
        const float4 q = QuatNormalize(q0 + (wanted - q0) * Clamp01(goal.m_WeightR));
        SetGoalEndRotation(human, AxesToBoneRotation(human, end, q), g, local, global);
    }
    return reached;
}

void LimbStretch(int32_t top, int32_t middle, int32_t end, const float4& target, float stretch, SkeletonPose& local,
                 const SkeletonPose& global)
{
    if (!(stretch > 0.0f))
        return;
    const float4 t = Point(global.m_X[uint32_t(top)].t);
    const float a = Length3(Point(global.m_X[uint32_t(middle)].t) - t);
    const float b = Length3(Point(global.m_X[uint32_t(end)].t - global.m_X[uint32_t(middle)].t));
    const float d = Length3(Point(target) - t);
    // Zero-length bones give FLT_MAX instead of a division by zero, and the product is capped
    // again, so the ratio stays finite.
    const float reciprocal = a + b > 0.0f ? std::fmin(1.0f / (a + b), FLT_MAX) : FLT_MAX;
    const float ratio = std::fmin(d * reciprocal, FLT_MAX);
    if (!(ratio > 1.0f - stretch))
        return;
    // Stretch sets in before the limb is straight and grows with the square. With length 1,
    // stretch 0.1 and distance 1.0, u = 0.1 / 0.2 = 0.5 and factor = 1 + 0.1 * 0.25 = 1.025; from
    // distance 1.1 on it stays at 1.1.
    const float u = Clamp01((ratio - (1.0f - stretch)) / (2.0f * stretch));
    const float factor = 1.0f + stretch * u * u;
    // Scaling both local offsets lengthens the two bones alike. The globals are left as they were,
    // so the caller recomputes them before solving.
    for (const int32_t node : {middle, end})
        local.m_X[uint32_t(node)].t = Point(local.m_X[uint32_t(node)].t * factor);
}

bool TwoBoneIK(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& goalPosition, float weight,
               SkeletonPose& local, SkeletonPose& global)
{
    const float w = Clamp01(weight);
    const float4 p = Point(goalPosition);
    // The starting rotations are kept because both weight blends below need them after the locals
    // have been overwritten.
    const float4 qTop0 = local.m_X[uint32_t(top)].q;
    const float4 qMid0 = local.m_X[uint32_t(middle)].q;

    // Keep the twist, drop the side freedom and take the bend back a little,
    // so the joint bends in its main plane from a slightly bent start.
    const float4 muscles = GetNodeMuscles(skeleton, local, middle);
    SetNodeMuscles(skeleton, local, float4(muscles.x, 0.0f, 0.9f * muscles.z, 0.0f), middle);
    ComputeGlobalNode(skeleton, local, global, end, middle);

    const float4 topT = Point(global.m_X[uint32_t(top)].t);
    const float4 midT = Point(global.m_X[uint32_t(middle)].t);
    const float4 endT = Point(global.m_X[uint32_t(end)].t);
    const float a = Length3(midT - topT), b = Length3(endT - midT), c = Length3(endT - topT), d = Length3(p - topT);
    const float twoAB = 2.0f * a * b;
    // Bones of zero length span no triangle: the law of cosines would
    // divide by zero, so the bend is left as it is.
    if (twoAB > 0.0f)
    {
        // Both are inner angles at the middle joint, for the present distance and the wanted one.
        // Bones of length 1 and a goal at distance 1 need acos(0.5) = 60 degrees; from a present
        // 90 the joint closes by delta = 30. A goal out of reach clamps to 180 degrees, a straight
        // limb.
        const float current = std::acos(ClampUnit((a * a + b * b - c * c) / twoAB));
        const float wanted = std::acos(ClampUnit((a * a + b * b - d * d) / twoAB));
        const float delta = current - wanted;
        float4 n = Cross3(midT - topT, endT - midT);
        float nLength = Length3(n);
        // The cross product grows with a * b, so this tests the sine of the bend and not the size
        // of the model.
        if (!(nLength > 1e-6f * a * b))
        {
            // A straight limb has no bend plane: bend about the joint's own
            // main bend axis (z of its frame), else any axis across the bone.
            const Axes* axes = NodeAxes(skeleton, middle);
            const float4 frame = axes != nullptr ? QuatMul(global.m_X[uint32_t(middle)].q, axes->m_PostQ) : global.m_X[uint32_t(middle)].q;
            const float4 bone = (midT - topT) * (1.0f / a);
            n = QuatRotate(QuatNormalize(frame), float4(0.0f, 0.0f, 1.0f, 0.0f));
            // The part along the bone is removed, as turning about it would not bend the joint. If
            // next to nothing remains, an axis across the bone is built from x, or from y when the
            // bone lies close to x.
            n = Point(n - bone * Dot3(n, bone));
            nLength = Length3(n);
            if (!(nLength > 1e-6f))
            {
                n = std::fabs(bone.x) < 0.9f ? Cross3(bone, float4(1.0f, 0.0f, 0.0f, 0.0f)) : Cross3(bone, float4(0.0f, 1.0f, 0.0f, 0.0f));
                nLength = Length3(n);
            }
        }
        n = n * (1.0f / nLength);
        // A positive delta about n swings the lower bone further from the line of the upper one,
        // which closes the joint.
        global.m_X[uint32_t(middle)].q = QuatNormalize(QuatMul(AxisAngle(n, delta), global.m_X[uint32_t(middle)].q));
        ComputeLocalChainRotation(skeleton, global, local, middle, middle);
    }
    local.m_X[uint32_t(middle)].q = Nlerp(qMid0, local.m_X[uint32_t(middle)].q, w);
    ComputeGlobalNode(skeleton, local, global, end, middle);

    // At full weight with a goal in reach, the end is now as far from the top joint as the goal,
    // so matching the directions also matches the positions. Beyond reach the limb just points at
    // the goal.
    const float4 aim = Arc(Point(global.m_X[uint32_t(end)].t) - topT, p - topT);
    global.m_X[uint32_t(top)].q = QuatNormalize(QuatMul(aim, global.m_X[uint32_t(top)].q));
    ComputeLocalChainRotation(skeleton, global, local, top, top);
    // The old top rotation fades with the fourth power: at weight 0.5 only 0.0625 of it is kept,
    // at 0 all of it and at 1 none.
    const float keep = (1.0f - w) * (1.0f - w) * (1.0f - w) * (1.0f - w);
    local.m_X[uint32_t(top)].q = Nlerp(local.m_X[uint32_t(top)].q, qTop0, keep);
    ComputeGlobalNode(skeleton, local, global, end, top);
    // Measured against the full goal, not a weighted one, so a partial weight can report a miss;
    // HumanIKPass allows for that.
    return Length3(Point(global.m_X[uint32_t(end)].t) - p) <= 1e-3f;
}

void SetGoalEndRotation(const Human& human, const float4& q, int goal, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const HumanGoalLimb& limb = kHumanGoalLimb[goal];
    const int32_t middle = BoneNode(human, limb.m_MiddleBone), end = BoneNode(human, limb.m_EndBone);
    SetLocalRotationFromGlobal(skeleton, q, local, global, end);
    // TransferEndRoll reads this global as the rotation to preserve, so it must be up to date
    // before the call.
    global.m_X[uint32_t(end)].q = QuatNormalize(q);
    TransferEndRoll(skeleton, middle, end, local, global);
}

void TransferEndRoll(const Skeleton& skeleton, int32_t middle, int32_t end, SkeletonPose& local, SkeletonPose& global)
{
    const float4 q = global.m_X[uint32_t(end)].q;
    // The end bone's roll: the twist about x of its rotation in its joint
    // frame (the muscle lane x when the frames are identity).
    const Axes* axes = NodeAxes(skeleton, end);
    float4 joint = local.m_X[uint32_t(end)].q;
    if (axes != nullptr)
        joint = QuatMul(QuatMul(QuatConj(axes->m_PreQ), joint), axes->m_PostQ);
    joint = QuatNormalize(joint);
    // Using x and w alone isolates the turn about x: x = w = 0.707 gives 90 degrees. With both at
    // 0 the twist has no defined angle and counts as none.
    const float roll = (joint.x == 0.0f && joint.w == 0.0f) ? 0.0f : 2.0f * std::atan2(joint.x, joint.w);

    // A pure roll of the middle bone about its own axis, then the end bone
    // keeps its global rotation.
    const int32_t parent = Parent(skeleton, end);
    const float4 axis = BoneAxis(skeleton, global, middle);
    global.m_X[uint32_t(middle)].q = QuatNormalize(QuatMul(AxisAngle(axis, roll), global.m_X[uint32_t(middle)].q));
    ComputeLocalChainRotation(skeleton, global, local, middle, middle);
    // The end's parent may be a node below the middle bone, so its global is refreshed first;
    // deriving the end's local rotation from it then takes the transferred roll back out of the
    // end.
    ComputeGlobalNode(skeleton, local, global, parent, middle);
    SetLocalRotationFromGlobal(skeleton, q, local, global, end);
    ComputeGlobalNode(skeleton, local, global, end, end);
}

float4 LookAtRotation(const float4& pivot, const float4& origin, const float4& q, const float4& axis, const float4& target,
                      float weight)
{
    const float distance = Length3(Point(target - origin));
    // The point looked at now, as far from the origin as the target is. Turning it toward the
    // target about the pivot also works for a spine or neck that sits away from the look origin.
    const float4 lookPoint = Point(origin - QuatRotate(q, Point(axis) * distance));
    const float4 r = Arc(lookPoint - Point(pivot), Point(target - pivot));
    // Scaling only the vector part scales the tangent of the half angle, not the angle itself:
    // weight 0.5 on a 90 degree turn gives about 53 degrees.
    return QuatNormalize(float4(r.x * weight, r.y * weight, r.z * weight, r.w));
}

void DistributeTwist(const Skeleton& skeleton, int32_t a, int32_t b, float factor, SkeletonPose& local, SkeletonPose& global)
{
    // Holding b's global rotation makes the twist taken from a reappear in b. With factor 0.5, an
    // x muscle of 0.6 on a drops to 0.3; with factor 1 the twist stays where it was.
    const float4 keep = global.m_X[uint32_t(b)].q;
    float4 muscles = GetNodeMuscles(skeleton, local, a);
    muscles.x *= factor;
    SetNodeMuscles(skeleton, local, muscles, a);
    const int32_t parent = Parent(skeleton, b);
    // The chain from a to b's parent must be current before b's local rotation is derived from the
    // kept global.
    ComputeGlobalNode(skeleton, local, global, parent, a);
    SetLocalRotationFromGlobal(skeleton, keep, local, global, b);
    ComputeGlobalNode(skeleton, local, global, b, b);
}

void HumanTwistPass(const Human& human, SkeletonPose& local, SkeletonPose& global)
{
    if (human.m_Skeleton.IsNull())
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    if (local.m_Count < skeleton.m_Count || global.m_Count < skeleton.m_Count)
        return;
    struct Pair
    {
        int a, b;
        // A pointer to member lets one static table serve the factors of whichever human is passed
        // in.
        float Human::*factor;
    };
    // Within a limb the outer pair comes before the inner one. Upper arm twist handed to the
    // forearm would otherwise be scaled again by the forearm's factor and passed on in part to the
    // hand.
    static const Pair kPairs[] = {
        {kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},   {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
        {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist}, {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},       {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},     {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist},
    };
    for (const Pair& pair : kPairs)
    {
        const int32_t a = BoneNode(human, pair.a), b = BoneNode(human, pair.b);
        // A pair with a missing bone is skipped and the others still run.
        if (NodeIn(skeleton, a) && NodeIn(skeleton, b))
            DistributeTwist(skeleton, a, b, human.*pair.factor, local, global);
    }
}
} // namespace kinetra
