/*
 * Turns a blend tree and the current parameter values into a list of weighted clips and a blended
 * duration. EvaluateBlendTree walks the node array once, parents before children: an inner node
 * reads its parameters and splits its own weight over its children by its blend type, and a leaf
 * with weight becomes an output entry. The workspace keeps the node weights for the whole walk,
 * while the child weights and inputs are scratch that the next inner node overwrites. Output and
 * workspace are created beforehand, and their capacities bound what the walk may touch.
 */
#include "Runtime/Animation/Kinetra/BlendTree.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"

namespace kinetra
{
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = memory::Construct<BlendTreeOutput>(allocator);
    // A capacity of zero yields a valid record without leaves; null is returned only when memory
    // runs out.
    if (output == nullptr || capacity == 0)
        return output;
    output->m_Leaves = memory::AllocateArray<BlendTreeLeafOutput>(allocator, capacity);
    if (output->m_Leaves == nullptr)
    {
        memory::Destroy(allocator, output);
        return nullptr;
    }
    // The leaves are constructed in place before the capacity is set, so a nonzero capacity means
    // that many constructed leaves.
    for (uint32_t i = 0; i < capacity; ++i)
        new (&output->m_Leaves[i]) BlendTreeLeafOutput();
    output->m_Capacity = capacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // The array is released without running leaf destructors, so a leaf must not come to own
    // anything.
    if (output->m_Leaves != nullptr)
        allocator.Deallocate(output->m_Leaves);
    memory::Destroy(allocator, output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t capacity, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = memory::Construct<BlendTreeWorkspace>(allocator);
    if (workspace == nullptr || capacity == 0)
        return workspace;
    // One capacity serves two kinds of index, by tree node and by child of a node, so it must
    // cover the larger of both. The arrays start unset; the evaluation fills the entries it reads.
    workspace->m_NodeWeights = memory::AllocateArray<float>(allocator, capacity);
    workspace->m_ChildWeights = memory::AllocateArray<float>(allocator, capacity);
    workspace->m_ChildInputs = memory::AllocateArray<float2>(allocator, capacity);
    workspace->m_Capacity = capacity;
    // The arrays are tested together, and the destroy function skips the missing ones, so a
    // partial allocation is released whole.
    if (workspace->m_NodeWeights == nullptr || workspace->m_ChildWeights == nullptr || workspace->m_ChildInputs == nullptr)
    {
        DestroyBlendTreeWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    if (workspace->m_NodeWeights != nullptr)
        allocator.Deallocate(workspace->m_NodeWeights);
    if (workspace->m_ChildWeights != nullptr)
        allocator.Deallocate(workspace->m_ChildWeights);
    if (workspace->m_ChildInputs != nullptr)
        allocator.Deallocate(workspace->m_ChildInputs);
    memory::Destroy(allocator, workspace);
}

// Gives weight to the two children whose thresholds enclose x, in proportion to nearness.
// Thresholds must be ascending: with 0, 1 and 3 and x at 1.5 the weights are 0, 0.75 and 0.25.
void BlendTree1dWeights(const Blend1dDataConstant& data, float* weights, float x)
{
    const uint32_t n = data.m_ChildThresholdCount;
    if (n == 0)
        return;
    const float* t = data.m_ChildThresholdArray.Get();
    // A NaN parameter has no place between thresholds: it reads 0, and an
    // infinite one the nearest end, so every weight stays a number.
    if (!std::isfinite(x))
        x = std::isnan(x) ? 0.0f : (x > 0.0f ? t[n - 1] : t[0]);
    // Past either end the end child plays alone, because x is moved onto its threshold.
    x = std::min(std::max(x, t[0]), t[n - 1]);
    for (uint32_t i = 0; i < n; ++i)
    {
        float w;
        if (x >= t[i])
        {
            // Of children with equal thresholds only the last takes the share from above, which
            // also avoids a division by zero: thresholds 0, 1, 1 and 2 at x 1 give the third child
            // everything.
            if (i + 1 == n)
                w = 1.0f;
            else if (t[i + 1] < x || t[i + 1] == t[i])
                w = 0.0f;
            else
                w = (x - t[i + 1]) / (t[i] - t[i + 1]);
        }
        else
        {
            // Here x lies below the threshold, so the child has weight only if the previous
            // threshold is not above x; the weight then rises from 0 at that threshold to 1 at its
            // own.
            if (i == 0)
                w = 1.0f;
            else if (t[i - 1] > x)
                w = 0.0f;
            else
                w = (x - t[i - 1]) / (t[i] - t[i - 1]);
        }
        weights[i] = w;
    }
}

namespace
{
bool IsZero(const float2& v) { return v.x == 0.0f && v.y == 0.0f; }
float Length(const float2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
void Share(float* weights, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = 1.0f / float(n);
}
} // namespace

// Picks the child nearest in direction on each side of the input and weighs these two against the
// centre, by the input's place in the triangle they form with the origin.
void BlendTreeSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const uint32_t n = data.m_ChildPositionCount;
    if (n == 0)
        return;
    const float2* p = data.m_ChildPositionArray.Get();
    std::fill(weights, weights + n, 0.0f);
    if (n == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    // An input at the origin has no direction to compare: the first child placed there plays
    // alone, and without one all children share equally.
    if (x == 0.0f && y == 0.0f)
    {
        for (uint32_t i = 0; i < n; ++i)
            if (IsZero(p[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        Share(weights, n);
        return;
    }
    int32_t centre = -1, sideA = -1, sideB = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (IsZero(p[i]))
        {
            if (centre >= 0)
                return;
            centre = int32_t(i);
            continue;
        }
        // Child positions are brought to unit length so that the dot product ranks them by angle
        // alone; a distant child gains nothing over a near one in the same direction.
        const float length = Length(p[i]);
        const float2 d{p[i].x / length, p[i].y / length};
        const float dot = d.x * x + d.y * y;
        const float cross = d.x * y - d.y * x;
        // The sign tells on which side of the child's direction the input lies. A child exactly in
        // line with the input has a cross of zero and goes to side B.
        if (cross > 0.0f)
        {
            if (dot > bestA)
            {
                bestA = dot;
                sideA = int32_t(i);
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            sideB = int32_t(i);
        }
    }
    const float2 a = sideA >= 0 ? p[sideA] : float2{};
    const float2 b = sideB >= 0 ? p[sideB] : float2{};
    const float det = a.x * b.y - a.y * b.x;
    // Two children on one line through the origin span no triangle with
    // the input: fall back as when a side is empty.
    if (sideA < 0 || sideB < 0 || det == 0.0f)
    {
        if (centre >= 0)
            weights[centre] = 1.0f;
        else
            Share(weights, n);
        return;
    }
    // These weights solve wA * a + wB * b = input. With a at (1, 0), b at (0, 1) and the input at
    // (0.25, 0.5) they are 0.25 and 0.5, leaving 0.25 for the centre.
    float wA = (x * b.y - y * b.x) / det;
    float wB = (a.x * y - a.y * x) / det;
    float wC = 1.0f - wA - wB;
    // The input lies beyond the line between the two children, so the centre gets nothing and the
    // pair is scaled back to a sum of one: (1, 1) with the children above gives 0.5 each.
    if (wC < 0.0f)
    {
        const float sum = wA + wB;
        wA /= sum;
        wB /= sum;
        wC = 0.0f;
    }
    else if (wC > 1.0f)
    {
        // The pair's sum is negative here, so the input points away from both children and the
        // centre takes all the weight.
        wA = wB = 0.0f;
        wC = 1.0f;
    }
    weights[sideA] = wA;
    weights[sideB] = wB;
    // With no centre child its share is spread over all children, the two sides included, which
    // keeps the sum at one: a share of 0.25 adds 0.0625 to each of four.
    if (centre >= 0)
        weights[centre] = wC;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += wC / float(n);
}

// Compares the input with each child by angle and by length, and lets the neighbour that restricts
// a child most decide its weight before all are scaled to a sum of one. When the array counts do
// not match, the weights stay as the caller set them.
void BlendTreeFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights, float2* inputs, float x, float y)
{
    const uint32_t n = data.m_ChildPositionCount;
    // The arrays come from the file with counts of their own: shorter ones
    // would be read past their end.
    if (n == 0 || data.m_ChildNeighborListCount != n || data.m_ChildPairVectorCount != n * n)
        return;
    const float2* p = data.m_ChildPositionArray.Get();
    const float* m = data.m_ChildMagnitudeArray.Get();
    const float2* pairs = data.m_ChildPairVectorArray.Get();
    const float* inverse = data.m_ChildPairAvgMagInvArray.Get();
    const float2 v{x, y};
    const float length = Length(v);
    const bool zeroInput = IsZero(v);
    for (uint32_t i = 0; i < n; ++i)
    {
        // Each entry holds the angle from the child to the input and the difference of their
        // lengths. The angle is 0 when either one is at the origin, where it is undefined.
        if (zeroInput || IsZero(p[i]))
            inputs[i] = float2{0.0f, length - m[i]};
        else
        {
            float g = (v.x * p[i].x + v.y * p[i].y) / (length * Length(p[i]));
            // Rounding can push the cosine slightly past 1, and acos would then return NaN.
            g = std::min(std::max(g, -1.0f), 1.0f);
            float angle = std::acos(g);
            // acos yields only the size of the angle; the cross product adds the sign, negative
            // when the input lies clockwise of the child.
            if (p[i].x * y - p[i].y * x < 0.0f)
                angle = -angle;
            inputs[i] = float2{angle, length - m[i]};
        }
    }
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        // The start falls in steps with the whole part of the angle: below 1 radian it is 1, and
        // at 2.5 radians it is about 0.363. The angle never exceeds pi, so the start stays above
        // zero.
        float w = 1.0f + std::fabs(std::trunc(inputs[i].x)) * -0.31830987f;
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < list.m_NeighborCount; ++k)
        {
            const uint32_t j = list.m_NeighborArray[k];
            // The pair tables are laid out as n by n with the neighbour choosing the row, so every
            // listed neighbour must be below n.
            const float2 q = pairs[i + j * n];
            const float factor = inverse[i + j * n];
            float A = inputs[i].x;
            float B = q.x;
            // A is the input's angle from this child and B the neighbour's. A child at the origin
            // has no angle, so an input angle stands in for B; with equal directions or a zero
            // input, A is set to the pair's own angle.
            if (IsZero(p[i]))
                B = inputs[j].x;
            else if (IsZero(p[j]))
                B = inputs[i].x;
            else if (q.x == 0.0f || zeroInput)
                A = q.x;
            // Two children at one place bound no band: it counts as closed
            // rather than divide by zero.
            const float denominator = B * B + q.y * q.y;
            // This is 1 when the input has neither an angle nor a length difference to the child,
            // and falls as the input moves toward the neighbour.
            const float h = denominator != 0.0f ? 1.0f - (A * B + (inputs[i].y * factor) * q.y) / denominator : 0.0f;
            // Written as a negation so that NaN closes the band too. Once a weight is zero no
            // other neighbour can raise it, so the loop ends.
            if (!(h > 0.0f))
            {
                w = 0.0f;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
        sum += w;
    }
    // Scaling keeps the ratios: 0.6 and 0.2 become 0.75 and 0.25. If every band is closed, equal
    // shares avoid dividing by zero.
    if (sum > 0.0f)
        for (uint32_t i = 0; i < n; ++i)
            weights[i] *= 1.0f / sum;
    else
        Share(weights, n);
}

// Works like the directional form but on plain offsets in the parameter plane, so direction and
// length have no separate part. Each weight is again the smallest over the child's neighbours,
// scaled at the end.
void BlendTreeFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights, float2* inputs, float x, float y)
{
    const uint32_t n = data.m_ChildPositionCount;
    // As above: arrays shorter than their counts say are not read.
    if (n == 0 || data.m_ChildNeighborListCount != n || data.m_ChildPairVectorCount != n * n)
        return;
    const float2* p = data.m_ChildPositionArray.Get();
    const float2* pairs = data.m_ChildPairVectorArray.Get();
    const float* inverse = data.m_ChildPairAvgMagInvArray.Get();
    for (uint32_t i = 0; i < n; ++i)
        inputs[i] = float2{x - p[i].x, y - p[i].y};
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        // Starting from 1 caps the weight: an input on the far side of the child from a neighbour
        // makes h larger than 1, and the minimum ignores it.
        float w = 1.0f;
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < list.m_NeighborCount; ++k)
        {
            const uint32_t j = list.m_NeighborArray[k];
            if (j == i)
                continue;
            const float2 q = pairs[i + j * n];
            // The input's offset is projected on the pair vector. For a pair vector of (2, 0) with
            // a factor of 0.25, an offset of (1, 0) gives 0.5 and one of (2, 0) gives 0.
            const float h = 1.0f - inverse[i + j * n] * (inputs[i].x * q.x + inputs[i].y * q.y);
            if (h < 0.0f)
            {
                w = 0.0f;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
        sum += w;
    }
    // With no child in reach (or a non-finite sum) the children share
    // equally, so the tree still plays a pose.
    if (sum > 0.0f && std::isfinite(sum))
        for (uint32_t i = 0; i < n; ++i)
            weights[i] *= 1.0f / sum;
    else
        Share(weights, n);
}

// An unknown blend type or missing data leaves the weights untouched; EvaluateBlendTree has zeroed
// them, so the children of such a node do not play.
void BlendTreeNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y)
{
    switch (node.m_BlendType)
    {
    case kBlend1d:
        if (const Blend1dDataConstant* data = node.m_Blend1dData.Get())
            BlendTree1dWeights(*data, weights, x);
        break;
    case kBlend2dSimpleDirectional:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
            BlendTreeSimpleDirectionalWeights(*data, weights, x, y);
        break;
    case kBlend2dFreeformDirectional:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
            BlendTreeFreeformDirectionalWeights(*data, weights, workspace.m_ChildInputs, x, y);
        break;
    case kBlend2dFreeformCartesian:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
            BlendTreeFreeformCartesianWeights(*data, weights, workspace.m_ChildInputs, x, y);
        break;
    default:
        break;
    }
}

namespace
{
// Every failure, be it an unknown id, missing values, another type or a bad index, reads as 0, so
// a tree with a missing parameter is still evaluated.
float ParameterValue(const BlendTreeInput& input, uint32_t id)
{
    const int32_t index = FindValueIndex(input.m_Constant, id);
    if (index < 0 || input.m_Values == nullptr)
        return 0.0f;
    const ValueConstant& entry = input.m_Constant->m_ValueArray[uint32_t(index)];
    // An int, bool or trigger's index counts in its own array: read from the
    // float array it is another parameter's value or past the end.
    if (GetValueSlot(entry.m_Type) != kFloatSlot || entry.m_Index >= input.m_Values->m_FloatCount)
        return 0.0f;
    const float value = input.m_Values->m_FloatValues[entry.m_Index];
    // The two-dimensional weight functions do not test their input, so NaN and infinity are
    // stopped here.
    return std::isfinite(value) ? value : 0.0f;
}
} // namespace

uint32_t EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
    BlendTreeWorkspace& workspace, const AnimationSetClip* clips, uint32_t clipCount, uint32_t leafOffset)
{
    // All leaves are reset, not just those about to be written, so nothing of the previous
    // evaluation remains past the returned count.
    for (uint32_t i = 0; i < output.m_Capacity; ++i)
        output.m_Leaves[i] = BlendTreeLeafOutput();
    output.m_Duration = 0.0f;
    uint32_t written = 0;
    // The workspace was sized for the controller's largest tree; the walk
    // also refuses children before their parent (they would never be
    // weighed) and leaves past the output, so no index leaves its array.
    if (tree.m_NodeCount != 0 && tree.m_NodeCount <= workspace.m_Capacity)
    {
        std::fill(workspace.m_NodeWeights, workspace.m_NodeWeights + tree.m_NodeCount, 0.0f);
        // The root is node 0 and carries the full weight. Other nodes start at zero, so one that
        // no parent reaches produces no output.
        workspace.m_NodeWeights[0] = 1.0f;
        uint32_t ordinal = 0;
        for (uint32_t k = 0; k < tree.m_NodeCount; ++k)
        {
            const BlendTreeNodeConstant& node = *tree.m_NodeArray[k];
            const float nodeWeight = workspace.m_NodeWeights[k];
            if (!node.IsLeaf())
            {
                // The child scratch arrays hold only the workspace's capacity. A skipped node
                // leaves its children at zero weight.
                if (node.m_ChildCount == 0 || node.m_ChildCount > workspace.m_Capacity)
                    continue;
                const float x = ParameterValue(input, node.m_BlendEventID);
                const float y = node.m_BlendType != kBlend1d ? ParameterValue(input, node.m_BlendEventYID) : 0.0f;
                float* weights = workspace.m_ChildWeights;
                std::fill(weights, weights + node.m_ChildCount, 0.0f);
                BlendTreeNodeWeights(node, workspace, weights, x, y);
                for (uint32_t l = 0; l < node.m_ChildCount; ++l)
                {
                    const uint32_t child = node.m_ChildIndices[l];
                    // Weights multiply down the tree: a child given 0.25 by a node that itself has
                    // 0.5 ends at 0.125. The child must come later in the array, since its weight
                    // is read when the walk gets there.
                    if (child > k && child < tree.m_NodeCount)
                        workspace.m_NodeWeights[child] = weights[l] * nodeWeight;
                }
                continue;
            }
            // The ordinal advances for skipped leaves too, because clips are matched to leaves by
            // position; counting only the written ones would give later leaves the wrong clip.
            const uint32_t position = leafOffset + ordinal++;
            // The negated test also drops a NaN weight.
            if (!(nodeWeight > 0.0f) || written >= output.m_Capacity)
                continue;
            // A leaf without a clip is still written with its weight, but adds no time to the
            // duration.
            float length = 0.0f;
            if (position < clipCount && clips[position].m_Clip != nullptr)
                length = clips[position].m_Clip->m_StopTime - clips[position].m_Clip->m_StartTime;
            // The sign carries the direction: a clip of 2 seconds with a node duration of -0.5
            // gives -1, so the leaf plays in reverse.
            const float duration = length * node.m_Duration;
            BlendTreeLeafOutput& leaf = output.m_Leaves[written++];
            leaf.m_Weight = nodeWeight;
            leaf.m_ID = node.m_ClipID;
            leaf.m_Reverse = duration < 0.0f;
            leaf.m_Mirror = node.m_Mirror;
            leaf.m_CycleOffset = node.m_CycleOffset;
            // The absolute value keeps reversed leaves from cancelling forward ones. Leaves of 2
            // seconds at 0.25 and 1 second at 0.75 give 1.25.
            output.m_Duration += std::fabs(duration) * nodeWeight;
        }
    }
    // Only a result without leaves gets this duration of one; written leaves that all lack clips
    // keep a sum of zero.
    if (written == 0)
        output.m_Duration = 1.0f;
    return written;
}
} // namespace kinetra
