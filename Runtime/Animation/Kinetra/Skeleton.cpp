/*
 * Builds and checks skeletons and poses, and converts node transforms between parent space, global
 * space and joint-limited muscle values. The pose passes lean on a rule that ValidateSkeleton
 * checks, that a parent has a lower index than its child: a forward pass, or a walk from the top
 * of a chain down, then finds the parent's global already computed. GlobalFromLocal and
 * LocalFromGlobal carry the full-transform passes, while the rotation passes touch only the
 * quaternions. SetNodeMuscles and GetNodeMuscles mirror each other through the same axes record,
 * so a change to one needs the matching change in the other.
 */
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include <cfloat>
#include <cmath>
#include <cstring>

namespace kinetra
{
namespace
{
// Infinities become the largest finite float of the same sign. A NaN fails both comparisons and
// passes through unchanged.
float ClampFinite(float v) { return v > FLT_MAX ? FLT_MAX : (v < -FLT_MAX ? -FLT_MAX : v); }

float Reciprocal(float v)
{
    // The sign of a zero is kept, so -0.0 gives -FLT_MAX. The clamp below serves tiny non-zero
    // values whose reciprocal would overflow.
    if (v == 0.0f)
        return std::signbit(v) ? -FLT_MAX : FLT_MAX;
    return ClampFinite(1.0f / v);
}

bool Finite(const float4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }

float Lane(const float4& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Each side of the rest angle is scaled by its own limit, so muscle 1 reaches max and muscle -1
// reaches min. With min -0.6 and max 0.8, a muscle of 0.5 gives 0.4 and one of -0.5 gives -0.3. A
// side without a usable limit takes the muscle as radians.
float AngleFromMuscle(float d, float min, float max)
{
    if (d > 0.0f && max > 0.0f)
        return d * max;
    if (d < 0.0f && min < 0.0f)
        return -d * min;
    return d;
}

float MuscleFromAngle(float a, float min, float max)
{
    if (a > 0.0f && max > 0.0f)
        return a / max;
    if (a < 0.0f && min < 0.0f)
        return -a / min;
    return a;
}

// Only the sign of the stored value counts, not its size, and -0.0 counts as negative. The result
// is its own reciprocal, so both muscle directions can multiply by it.
float AxisSign(float s) { return std::signbit(s) ? -1.0f : 1.0f; }

float4 Cross(const float4& a, const float4& b) { return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f); }
float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
} // namespace

Skeleton* CreateSkeleton(uint32_t count, uint32_t axesCount, memory::Allocator& allocator)
{
    Skeleton* skeleton = memory::Construct<Skeleton>(allocator, 16);
    if (skeleton == nullptr)
        return nullptr;
    skeleton->m_Count = count;
    skeleton->m_AxesCount = axesCount;
    if (count > 0)
    {
        Node* nodes = memory::AllocateArray<Node>(allocator, count);
        uint32_t* ids = memory::AllocateArray<uint32_t>(allocator, count);
        if (nodes == nullptr || ids == nullptr)
            return nullptr;
        for (uint32_t i = 0; i < count; ++i)
            nodes[i] = Node();
        skeleton->m_Node.Set(nodes);
        skeleton->m_ID.Set(ids);
    }
    if (axesCount > 0)
    {
        Axes* axes = memory::AllocateArray<Axes>(allocator, axesCount, 16);
        if (axes == nullptr)
            return nullptr;
        for (uint32_t i = 0; i < axesCount; ++i)
            axes[i] = Axes();
        skeleton->m_AxesArray.Set(axes);
    }
    return skeleton;
}

// The arrays go before the record, because the record holds the offset pointers through which they
// are found.
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (skeleton == nullptr)
        return;
    if (Node* nodes = skeleton->m_Node.Get())
        allocator.Deallocate(nodes);
    if (uint32_t* ids = skeleton->m_ID.Get())
        allocator.Deallocate(ids);
    if (Axes* axes = skeleton->m_AxesArray.Get())
        allocator.Deallocate(axes);
    memory::Destroy(allocator, skeleton);
}

// The first broken rule ends the check and is named in `reason`, which stays null when the
// skeleton passes. Array presence is tested before the loops because they index those arrays.
bool ValidateSkeleton(const Skeleton& skeleton, const char*& reason)
{
    reason = nullptr;
    if (skeleton.m_Count > 0 && (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull()))
        return (reason = "a skeleton with nodes has no node or ID array"), false;
    if (skeleton.m_AxesCount > 0 && skeleton.m_AxesArray.IsNull())
        return (reason = "a skeleton with axes has no axes array"), false;
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const Node& node = skeleton.m_Node[i];
        // A parent must come before its child: that rules out loops.
        if (node.m_ParentId < -1 || node.m_ParentId >= int32_t(i))
            return (reason = "a node's parent does not come before it"), false;
        // Node 0 has no lower index to name, so the test above already forces its parent to be -1.
        // Together the two tests leave exactly one root, at index 0.
        if (i > 0 && node.m_ParentId == -1)
            return (reason = "only the first node may be a root"), false;
        if (node.m_AxesId < -1 || (node.m_AxesId >= 0 && uint32_t(node.m_AxesId) >= skeleton.m_AxesCount))
            return (reason = "a node's axes index lies outside the axes array"), false;
    }
    for (uint32_t i = 0; i < skeleton.m_AxesCount; ++i)
    {
        const Axes& axes = skeleton.m_AxesArray[i];
        if (!Finite(axes.m_PreQ) || !Finite(axes.m_PostQ) || !Finite(axes.m_Sgn) || !Finite(axes.m_Limit.m_Min) ||
            !Finite(axes.m_Limit.m_Max) || !std::isfinite(axes.m_Length))
            return (reason = "an axes record holds a value that is not finite"), false;
        // This must follow the finite test, since a NaN would compare false here and slip through.
        // The bound is on the squared length, so it rejects quaternions shorter than about 0.001.
        if (Dot4(axes.m_PreQ, axes.m_PreQ) < 1e-6f || Dot4(axes.m_PostQ, axes.m_PostQ) < 1e-6f)
            return (reason = "an axes record has a zero-length frame rotation"), false;
        // A lane whose minimum lies above its maximum has no range (the
        // default); a range must hold the rest angle 0.
        for (int lane = 0; lane < 3; ++lane)
        {
            const float min = Lane(axes.m_Limit.m_Min, lane), max = Lane(axes.m_Limit.m_Max, lane);
            // A range of 0.1 to 0.5 is refused: its minimum is positive, so AngleFromMuscle would
            // read negative muscles as plain radians instead of scaling them.
            if (min <= max && (min > 0.0f || max < 0.0f))
                return (reason = "a muscle range does not contain its rest angle"), false;
        }
    }
    return true;
}

// The pose starts with default transforms, not with any pose of the skeleton, from which only the
// node count is taken.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonPose* pose = memory::Construct<SkeletonPose>(allocator, 16);
    if (pose == nullptr)
        return nullptr;
    pose->m_Count = skeleton.m_Count;
    if (skeleton.m_Count > 0)
    {
        xform* x = memory::AllocateArray<xform>(allocator, skeleton.m_Count, 16);
        if (x == nullptr)
        {
            memory::Destroy(allocator, pose);
            return nullptr;
        }
        for (uint32_t i = 0; i < skeleton.m_Count; ++i)
            x[i] = xform();
        pose->m_X.Set(x);
    }
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    if (xform* x = pose->m_X.Get())
        allocator.Deallocate(x);
    memory::Destroy(allocator, pose);
}

// Nodes are matched by index, not by ID, and nodes of the destination beyond the shorter count
// keep their transforms.
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    const uint32_t n = source.m_Count < destination.m_Count ? source.m_Count : destination.m_Count;
    for (uint32_t i = 0; i < n; ++i)
        destination.m_X[i] = source.m_X[i];
}

// index[i] is the destination node for source node i; a negative or too large entry skips that
// node. If two sources name the same destination, the later one wins. `index` needs an entry for
// each i below both `count` and the source's node count.
void CopySkeletonPoseByIndex(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* index)
{
    for (uint32_t i = 0; i < count && i < source.m_Count; ++i)
        if (index[i] >= 0 && uint32_t(index[i]) < destination.m_Count)
            destination.m_X[uint32_t(index[i])] = source.m_X[i];
}

// A linear search, so the lowest index wins when an ID occurs twice.
int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return int32_t(i);
    return -1;
}

// `output` must have room for one entry per source node; a node whose ID the target lacks gets -1.
// Each entry costs a search of the target, so the result is worth keeping rather than rebuilding
// for every pose.
void BuildSkeletonIndexArray(int32_t* output, const Skeleton& source, const Skeleton& target)
{
    for (uint32_t i = 0; i < source.m_Count; ++i)
        output[i] = FindSkeletonNode(target, source.m_ID[i]);
}

// Inverts such a table. For index {1, -1, 0} and a target of three nodes the output is {2, 0, -1}:
// target 0 comes from source 2, target 1 from source 0, and target 2 from none.
void BuildSkeletonReverseIndexArray(int32_t* output, const int32_t* index, uint32_t sourceCount, const Skeleton& target)
{
    for (uint32_t i = 0; i < target.m_Count; ++i)
        output[i] = -1;
    for (uint32_t i = 0; i < sourceCount; ++i)
        if (index[i] >= 0 && uint32_t(index[i]) < target.m_Count)
            output[index[i]] = int32_t(i);
}

// The child's offset is scaled, then rotated, then moved by the parent. A parent at x = 1 with
// scale 2 and no rotation puts a child at local x = 3 at 1 + 2 * 3 = 7. Scales multiply per axis
// without regard to rotation, so no shear is represented.
xform GlobalFromLocal(const xform& p, const xform& c)
{
    xform r;
    r.t = p.t + QuatRotate(p.q, p.s * c.t);
    r.t.w = 0.0f;
    r.q = QuatNormalize(QuatMul(p.q, c.q));
    r.s = p.s * c.s;
    return r;
}

// Undoes the steps of GlobalFromLocal in reverse: subtract the translation, rotate back, divide by
// the scale. In the example there, (7 - 1) * 0.5 = 3.
xform LocalFromGlobal(const xform& p, const xform& g)
{
    const float4 reciprocal(Reciprocal(p.s.x), Reciprocal(p.s.y), Reciprocal(p.s.z), 1.0f);
    xform r;
    const float4 t = QuatRotate(QuatConj(p.q), g.t - p.t);
    // With a parent scale of 0 the clamped reciprocal matters: an offset of 0 times FLT_MAX is 0,
    // where 0 times infinity would be NaN. Larger offsets overflow and are clamped back to a
    // finite value.
    r.t = float4(ClampFinite(reciprocal.x * t.x), ClampFinite(reciprocal.y * t.y), ClampFinite(reciprocal.z * t.z), 0.0f);
    r.q = QuatNormalize(QuatMul(QuatConj(p.q), g.q));
    r.s = float4(ClampFinite(reciprocal.x * g.s.x), ClampFinite(reciprocal.y * g.s.y), ClampFinite(reciprocal.z * g.s.z), g.s.w);
    return r;
}

// One forward pass is enough because the parent's global is written before a child reads it.
// `local` and `global` may be the same pose, since a node's local value is read before its slot is
// overwritten.
void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const int32_t parent = skeleton.m_Node[i].m_ParentId;
        global.m_X[i] = parent < 0 ? local.m_X[i] : GlobalFromLocal(global.m_X[uint32_t(parent)], local.m_X[i]);
    }
}

namespace
{
// The nodes from `node` up to `stop` (or the root), top first, without
// recursion (a deep chain must not exhaust the stack) and without
// allocating: the chain is visited in windows of a fixed buffer, the top
// window first, each found again by walking up from `node`.
template<class F>
void WalkDown(const Skeleton& skeleton, int32_t node, int32_t stop, F&& visit)
{
    constexpr size_t kWindow = 256;
    // Ending the chain at `stop` by reporting no parent lets the same loops serve a partial chain
    // and one that runs to the root. If `stop` is not among the ancestors, the walk goes up to the
    // root.
    auto parentOf = [&](int32_t n) { return n == stop ? -1 : skeleton.m_Node[uint32_t(n)].m_ParentId; };
    size_t length = 0;
    for (int32_t n = node; n >= 0; n = parentOf(n))
        ++length;
    int32_t window[kWindow];
    // `done` nodes of the top of the chain are visited; the rest lie below.
    for (size_t done = 0; done < length;)
    {
        // A chain of 600 nodes is visited in windows of 256, 256 and 88. The steps skipped from
        // the bottom before each window are 344, 88 and 0.
        const size_t below = length - done;
        const size_t count = below < kWindow ? below : kWindow;
        int32_t n = node;
        for (size_t skip = below - count; skip > 0; --skip)
            n = parentOf(n);
        for (size_t i = 0; i < count; ++i, n = parentOf(n))
            window[i] = n;
        // The window was filled while climbing, so it is read backwards to visit a parent before
        // its child.
        for (size_t i = count; i > 0; --i)
            visit(window[i - 1]);
        done += count;
    }
}
} // namespace

// The topmost node visited reads its parent's global from the pose, so that entry must be up to
// date unless the node is the root. Nodes off the chain are left as they were, including children
// of `node`.
void ComputeGlobalNode(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop)
{
    WalkDown(skeleton, node, stop, [&](int32_t n) {
        const int32_t parent = skeleton.m_Node[uint32_t(n)].m_ParentId;
        global.m_X[uint32_t(n)] = parent < 0 ? local.m_X[uint32_t(n)] : GlobalFromLocal(global.m_X[uint32_t(parent)], local.m_X[uint32_t(n)]);
    });
}

// Translations and scales in `global` are left untouched, so they may no longer agree with the new
// rotations until a full pass is run.
void ComputeGlobalNodeRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop)
{
    WalkDown(skeleton, node, stop, [&](int32_t n) {
        const int32_t parent = skeleton.m_Node[uint32_t(n)].m_ParentId;
        global.m_X[uint32_t(n)].q =
            parent < 0 ? local.m_X[uint32_t(n)].q : QuatNormalize(QuatMul(global.m_X[uint32_t(parent)].q, local.m_X[uint32_t(n)].q));
    });
}

// Climbs from `node` and includes `stop`, because the exit test comes after the write. Every
// result depends on globals alone, so no top-down order is needed here.
void ComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop)
{
    for (int32_t n = node; n >= 0;)
    {
        const int32_t parent = skeleton.m_Node[uint32_t(n)].m_ParentId;
        local.m_X[uint32_t(n)] = parent < 0 ? global.m_X[uint32_t(n)] : LocalFromGlobal(global.m_X[uint32_t(parent)], global.m_X[uint32_t(n)]);
        if (n == stop || parent < 0)
            break;
        n = parent;
    }
}

void ComputeLocalChainRotation(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop)
{
    for (int32_t n = node; n >= 0;)
    {
        const int32_t parent = skeleton.m_Node[uint32_t(n)].m_ParentId;
        local.m_X[uint32_t(n)].q =
            parent < 0 ? global.m_X[uint32_t(n)].q : QuatNormalize(QuatMul(QuatConj(global.m_X[uint32_t(parent)].q), global.m_X[uint32_t(n)].q));
        if (n == stop || parent < 0)
            break;
        n = parent;
    }
}

// The conjugate stands in for the inverse, which holds for unit quaternions. The parent's rotation
// is read from `global`, so that entry must be current; `global` itself does not receive the new
// rotation.
void SetLocalRotationFromGlobal(const Skeleton& skeleton, const float4& rotation, SkeletonPose& local, const SkeletonPose& global, int32_t node)
{
    const int32_t parent = skeleton.m_Node[uint32_t(node)].m_ParentId;
    const float4 parentQ = parent < 0 ? QuatIdentity() : global.m_X[uint32_t(parent)].q;
    local.m_X[uint32_t(node)].q = QuatNormalize(QuatMul(QuatConj(parentQ), rotation));
}

void SetNodeMuscles(const Skeleton& skeleton, SkeletonPose& local, const float4& d, int32_t node)
{
    const int32_t axesId = skeleton.m_Node[uint32_t(node)].m_AxesId;
    // Without axes the muscles are used directly as the x, y and z of a quaternion whose w is 1
    // before normalising, so each is a tangent of a half angle and no limit applies.
    if (axesId < 0)
    {
        local.m_X[uint32_t(node)].q = QuatNormalize(float4(d.x, d.y, d.z, 1.0f));
        return;
    }
    const Axes& axes = skeleton.m_AxesArray[uint32_t(axesId)];
    float a[3];
    for (int i = 0; i < 3; ++i)
        a[i] = AngleFromMuscle(Lane(d, i), Lane(axes.m_Limit.m_Min, i), Lane(axes.m_Limit.m_Max, i));
    float4 q;
    if (axes.m_Type == 3)
    {
        // Type 3 uses ordinary Euler angles: a quaternion for each axis from its half angle, with
        // the x rotation applied first, then y, then z.
        const float4 qx(std::sin(a[0] * 0.5f), 0.0f, 0.0f, std::cos(a[0] * 0.5f));
        const float4 qy(0.0f, std::sin(a[1] * 0.5f), 0.0f, std::cos(a[1] * 0.5f));
        const float4 qz(0.0f, 0.0f, std::sin(a[2] * 0.5f), std::cos(a[2] * 0.5f));
        q = QuatMul(QuatMul(qz, qy), qx);
    }
    else
    {
        float t[3];
        for (int i = 0; i < 3; ++i)
        {
            float h = a[i] * 0.5f;
            h = h < -1.5707954f ? -1.5707954f : (h > 1.5707973f ? 1.5707973f : h);
            t[i] = std::tan(h) * AxisSign(Lane(axes.m_Sgn, i));
        }
        // The other types work with half-angle tangents. Types 1 and 2 are the product of a swing
        // (0, t1, t2, 1) and a twist (t0, 0, 0, 1), multiplied out: type 1 has the swing on the
        // left, type 2 the twist. The remaining types put the three tangents straight into one
        // quaternion.
        if (axes.m_Type == 1)
            q = QuatNormalize(float4(t[0], t[1] + t[0] * t[2], t[2] - t[0] * t[1], 1.0f));
        else if (axes.m_Type == 2)
            q = QuatNormalize(float4(t[0], t[1] - t[0] * t[2], t[2] + t[0] * t[1], 1.0f));
        else
            q = QuatNormalize(float4(t[0], t[1], t[2], 1.0f));
    }
    local.m_X[uint32_t(node)].q = QuatNormalize(QuatMul(QuatMul(axes.m_PreQ, q), QuatConj(axes.m_PostQ)));
}

float4 GetNodeMuscles(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    float4 r = local.m_X[uint32_t(node)].q;
    const int32_t axesId = skeleton.m_Node[uint32_t(node)].m_AxesId;
    if (axesId < 0)
    {
        if (r.w < 0.0f)
            r = -r;
        if (r.w == 0.0f)
            return float4(0.0f, 0.0f, 0.0f, 0.0f);
        return float4(r.x / r.w, r.y / r.w, r.z / r.w, 0.0f);
    }
    const Axes& axes = skeleton.m_AxesArray[uint32_t(axesId)];
    // Solves the relation used by SetNodeMuscles for the middle factor, by moving the two frame
    // rotations to the other side.
    float4 q = QuatNormalize(QuatMul(QuatMul(QuatConj(axes.m_PreQ), r), axes.m_PostQ));
    if (q.w < 0.0f)
        q = -q;
    float a[3];
    if (axes.m_Type == 3)
    {
        const float sinPitch = 2.0f * (q.w * q.y - q.z * q.x);
        a[0] = std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        // Rounding can push the sine slightly past 1, where asin would return NaN, hence the
        // clamp.
        a[1] = std::asin(sinPitch > 1.0f ? 1.0f : (sinPitch < -1.0f ? -1.0f : sinPitch));
        a[2] = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    }
    else
    {
        float t[3];
        if (q.w == 0.0f)
            t[0] = t[1] = t[2] = 0.0f;
        const float X = q.w != 0.0f ? q.x / q.w : 0.0f, Y = q.w != 0.0f ? q.y / q.w : 0.0f, Z = q.w != 0.0f ? q.z / q.w : 0.0f;
        t[0] = X;
        if (axes.m_Type == 1)
        {
            // Solves Y = t1 + X * t2 and Z = t2 - X * t1. Tangents (1, 2, 3) were stored as Y = 5
            // and Z = 1, and come back as (5 - 1) / 2 = 2 and (1 + 5) / 2 = 3. The divisor is at
            // least 1.
            t[1] = (Y - t[0] * Z) / (1.0f + t[0] * t[0]);
            t[2] = (Z + t[0] * Y) / (1.0f + t[0] * t[0]);
        }
        else if (axes.m_Type == 2)
        {
            t[1] = (Y + t[0] * Z) / (1.0f + t[0] * t[0]);
            t[2] = (Z - t[0] * Y) / (1.0f + t[0] * t[0]);
        }
        else
        {
            t[1] = Y;
            t[2] = Z;
        }
        for (int i = 0; i < 3; ++i)
            a[i] = q.w == 0.0f ? 3.14159265f : 2.0f * std::atan(t[i] * AxisSign(Lane(axes.m_Sgn, i)));
    }
    float m[3];
    for (int i = 0; i < 3; ++i)
        m[i] = MuscleFromAngle(a[i], Lane(axes.m_Limit.m_Min, i), Lane(axes.m_Limit.m_Max, i));
    return float4(m[0], m[1], m[2], 0.0f);
}

float4 AlignBoneAxis(const Skeleton& skeleton, const float4& a, const float4& b, int32_t node)
{
    const int32_t axesId = skeleton.m_Node[uint32_t(node)].m_AxesId;
    if (axesId < 0)
        return b;
    const Axes& axes = skeleton.m_AxesArray[uint32_t(axesId)];
    const float4 unitX(1.0f, 0.0f, 0.0f, 0.0f);
    // The bone axis is the x axis carried through PostQ, so u is where b points the bone and v
    // where a does.
    const float4 u = QuatRotate(QuatMul(b, axes.m_PostQ), unitX);
    const float4 v = QuatRotate(QuatMul(a, axes.m_PostQ), unitX);
    const float4 c = Cross(u, v);
    const float lengths = std::sqrt(Dot3(u, u) * Dot3(v, v));
    // Cross product and dot product plus the lengths give the shortest turn from u to v without
    // trigonometry. For u on x and v on y this is (0, 0, 1, 1) before normalising, a quarter turn
    // about z.
    const float4 arc = QuatNormalize(float4(c.x, c.y, c.z, Dot3(u, v) + lengths));
    return QuatNormalize(QuatMul(arc, b));
}
} // namespace kinetra
