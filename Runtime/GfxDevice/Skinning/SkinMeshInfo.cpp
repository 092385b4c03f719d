/*
 * Deforms one mesh stream on the CPU, in the order blend shapes, then bones. SkinMeshJob hands its
 * record to DeformSkinnedMesh, which checks it and picks a path: a plain copy, skinning straight
 * from the source, or blending into a scratch stream that is then copied out or skinned.
 * ApplyBlendShapes turns each channel weight into shares of one or two frames and adds their
 * deltas. SkinVertices sends tightly packed streams to vector kernels and other layouts to a
 * scalar loop. Both read matrices and weights through the record, usually from the block that
 * Allocate sets up and Release frees.
 */
#include "Runtime/GfxDevice/Skinning/SkinMeshInfo.h"
#include <algorithm>
#include <cstring>
#include <xmmintrin.h>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/VectorKernels.h"
#include "Runtime/GfxDevice/Skinning/BlendShapeData.h"

namespace
{
// Weights at or below this add nothing: trailing near-zero weights are noise
// left by animation curves.
constexpr float kBlendWeightEpsilon = 1e-4f;
constexpr size_t kOwnedBlockAlignment = 64;
constexpr size_t kPositionBytes = 3 * sizeof(float);
constexpr size_t kNormalBytes = 3 * sizeof(float);
constexpr size_t kTangentBytes = 4 * sizeof(float);

// Both factors are widened before the multiplication, so the product is not formed in 32-bit int.
size_t StreamBytes(const SkinMeshInfo& info) { return size_t(info.sourceStride) * size_t(info.vertexCount); }

// The stride and offset count bytes, so the step is taken on a char pointer before the cast to
// float.
float* FloatsAt(void* vertices, size_t vertex, size_t stride, size_t offset)
{
    return reinterpret_cast<float*>(static_cast<char*>(vertices) + vertex * stride + offset);
}

// Adds one frame's deltas, scaled by weight, on top of what destination already holds. Frames and
// channels therefore accumulate, and so do two deltas that name the same vertex.
void ApplyBlendShapeFrame(const SkinMeshInfo& info, const BlendShapeData& data, size_t shapeIndex, float weight, void* destination)
{
    // Written as a negated comparison so that NaN is dropped too. Negative shares also end here,
    // which ApplyBlendShapes relies on when a weight lies past the last frame.
    if (!(weight > kBlendWeightEpsilon))
        return;
    weight = std::min(weight, 1.0f);
    const MeshBlendShape& shape = data.shapes[shapeIndex];
    // Shape ranges and target indices come from mesh files: anything outside
    // the deltas or the stream is skipped rather than read or written.
    const size_t first = shape.firstVertex;
    // The count is compared with what remains after first, not added to it, so a huge value cannot
    // wrap. With 1 delta and first 0, a count of 0xFFFFFFFF is larger than 1 and the shape is
    // skipped.
    if (first > data.vertices.size() || shape.vertexCount > data.vertices.size() - first)
        return;
    const bool normals = info.skinNormals && shape.hasNormals;
    // Tangents move only when normals do, the same condition SkinVerticesStrided uses.
    const bool tangents = normals && info.skinTangents && shape.hasTangents;
    const size_t stride = size_t(info.sourceStride);
    for (size_t i = first; i < first + shape.vertexCount; ++i)
    {
        const BlendShapeVertex& delta = data.vertices[i];
        if (delta.index >= uint32_t(info.vertexCount))
            continue;
        float* p = FloatsAt(destination, delta.index, stride, 0);
        p[0] += weight * delta.vertex.x;
        p[1] += weight * delta.vertex.y;
        p[2] += weight * delta.vertex.z;
        if (normals)
        {
            float* n = FloatsAt(destination, delta.index, stride, size_t(info.normalOffset));
            n[0] += weight * delta.normal.x;
            n[1] += weight * delta.normal.y;
            n[2] += weight * delta.normal.z;
        }
        if (tangents)
        {
            // Only x, y and z take the delta; the fourth tangent component keeps its source value.
            float* t = FloatsAt(destination, delta.index, stride, size_t(info.tangentOffset));
            t[0] += weight * delta.tangent.x;
            t[1] += weight * delta.tangent.y;
            t[2] += weight * delta.tangent.z;
        }
    }
}

// The weighted sum of the vertex's bone matrices.
void BlendMatrix(const SkinMeshInfo& info, size_t vertex, float out[16])
{
    const Matrix4x4f* bones = info.skinMatrices;
    switch (info.bonesPerVertex)
    {
    case 1:
        // With one bone there is no weight: the influence array is bare indices and the matrix is
        // copied unscaled.
        std::memcpy(out, bones[static_cast<const int32_t*>(info.influences)[vertex]].m_Data, sizeof(float) * 16);
        break;
    case 2:
    {
        const BoneInfluence2& b = static_cast<const BoneInfluence2*>(info.influences)[vertex];
        const float* m0 = bones[b.boneIndex[0]].m_Data;
        const float* m1 = bones[b.boneIndex[1]].m_Data;
        for (int e = 0; e < 16; ++e)
            out[e] = m0[e] * b.weight[0] + m1[e] * b.weight[1];
        break;
    }
    // IsValid admits only 1, 2 or 4 bones per vertex, so this case means 4. The first bone assigns
    // out and the other three add to it, so out needs no clearing.
    default:
    {
        const BoneInfluence& b = static_cast<const BoneInfluence*>(info.influences)[vertex];
        for (int e = 0; e < 16; ++e)
            out[e] = bones[b.boneIndex[0]].m_Data[e] * b.weight[0];
        for (int k = 1; k < 4; ++k)
        {
            const float* m = bones[b.boneIndex[k]].m_Data;
            for (int e = 0; e < 16; ++e)
                out[e] += m[e] * b.weight[k];
        }
        break;
    }
    }
}

// Any layout: positions always, normals when the stream has them, tangents
// only beside normals. Bytes of other channels are left as they are.
void SkinVerticesStrided(const SkinMeshInfo& info)
{
    const bool normals = info.skinNormals;
    const bool tangents = normals && info.skinTangents;
    const size_t stride = size_t(info.sourceStride);
    const char* src = static_cast<const char*>(info.sourceVertices);
    char* dst = static_cast<char*>(info.destinationVertices);
    for (size_t v = 0; v < size_t(info.vertexCount); ++v, src += stride, dst += stride)
    {
        // Elements are stored by column: m[0..2], m[4..6] and m[8..10] are the axes and m[12..14]
        // the translation.
        float m[16];
        BlendMatrix(info, v, m);
        float in[4];
        // memcpy moves the floats in and out, so the channels need no particular alignment here.
        std::memcpy(in, src, kPositionBytes);
        const float p[3] = {m[0] * in[0] + m[4] * in[1] + m[8] * in[2] + m[12], m[1] * in[0] + m[5] * in[1] + m[9] * in[2] + m[13],
            m[2] * in[0] + m[6] * in[1] + m[10] * in[2] + m[14]};
        std::memcpy(dst, p, kPositionBytes);
        if (normals)
        {
            std::memcpy(in, src + info.normalOffset, kNormalBytes);
            // Directions leave out the translation, and the result is not renormalized: a bone
            // that scales by 2 turns (1, 0, 0) into (2, 0, 0).
            const float n[3] = {m[0] * in[0] + m[4] * in[1] + m[8] * in[2], m[1] * in[0] + m[5] * in[1] + m[9] * in[2],
                m[2] * in[0] + m[6] * in[1] + m[10] * in[2]};
            std::memcpy(dst + info.normalOffset, n, kNormalBytes);
        }
        if (tangents)
        {
            std::memcpy(in, src + info.tangentOffset, kTangentBytes);
            // The tangent's w passes through unchanged as in[3].
            const float t[4] = {m[0] * in[0] + m[4] * in[1] + m[8] * in[2], m[1] * in[0] + m[5] * in[1] + m[9] * in[2],
                m[2] * in[0] + m[6] * in[1] + m[10] * in[2], in[3]};
            std::memcpy(dst + info.tangentOffset, t, kTangentBytes);
        }
    }
}

template<class Influence>
using SkinKernel = void (*)(const Matrix4x4f*, const void*, const void*, const Influence*, void*);

// The kernels take the source as a begin and end pointer and get no vertex count. The channels
// value, 0 to 2, picks the entry for position, plus normal, plus tangent.
template<class Influence>
void RunKernel(const SkinMeshInfo& info, const SkinKernel<Influence> kernels[3], int channels)
{
    const char* src = static_cast<const char*>(info.sourceVertices);
    kernels[channels](info.skinMatrices, src, src + StreamBytes(info), static_cast<const Influence*>(info.influences),
        info.destinationVertices);
}

// Touches at most limit bytes in steps of 32, so a large mesh does not spend its time prefetching.
void Prefetch(const void* data, size_t bytes, size_t limit)
{
    const char* p = static_cast<const char*>(data);
    for (size_t offset = 0; offset < std::min(bytes, limit); offset += 32)
        _mm_prefetch(p + offset, _MM_HINT_T0);
}
}

// An earlier block is not freed here, so a record that holds one must be released first.
bool SkinMeshInfo::Allocate()
{
    if (boneCount < 0 || blendShapeCount < 0)
        return false;
    // The matrices come first and so get the block's 64-byte alignment; the weights follow
    // directly. With no bones matrixBytes is 0 and the weights start the block.
    const size_t matrixBytes = size_t(boneCount) * sizeof(Matrix4x4f);
    const size_t bytes = matrixBytes + size_t(blendShapeCount) * sizeof(float);
    if (bytes == 0)
        return true;
    ownedBlock = TEVLO_MALLOC_ALIGNED(kMemSkinning, bytes, int(kOwnedBlockAlignment));
    char* block = static_cast<char*>(ownedBlock);
    skinMatrices = boneCount > 0 ? reinterpret_cast<Matrix4x4f*>(block) : nullptr;
    blendShapeWeights = blendShapeCount > 0 ? reinterpret_cast<float*>(block + matrixBytes) : nullptr;
    return true;
}

// Copies of a record share the same block, and only the copy released here has its pointers
// cleared. Release just one of them, after the others are no longer used.
void SkinMeshInfo::Release()
{
    if (ownedBlock != nullptr)
        TEVLO_FREE(kMemSkinning, ownedBlock);
    ownedBlock = nullptr;
    skinMatrices = nullptr;
    blendShapeWeights = nullptr;
}

bool SkinMeshInfo::IsValid() const
{
    if (vertexCount < 0 || boneCount < 0 || blendShapeCount < 0)
        return false;
    // An empty mesh is valid even with null pointers; the functions that deform return before they
    // touch them.
    if (vertexCount == 0)
        return true;
    if (sourceVertices == nullptr || destinationVertices == nullptr)
        return false;
    // Blend shapes and skinning both rewrite the stream in place of the
    // source: one layout for both sides.
    if (sourceStride != destinationStride || size_t(sourceStride) < kPositionBytes)
        return false;
    const int64_t stride = sourceStride;
    // The sum is formed in 64 bits so a large offset cannot overflow. With stride 52, a normal at
    // 44 would end at 56 and is refused.
    if (skinNormals && (normalOffset < 0 || int64_t(normalOffset) + int64_t(kNormalBytes) > stride))
        return false;
    // The tangent offset matters only when normals are skinned too, because tangents are otherwise
    // left alone.
    if (skinNormals && skinTangents && (tangentOffset < 0 || int64_t(tangentOffset) + int64_t(kTangentBytes) > stride))
        return false;
    if (boneCount > 0 && (skinMatrices == nullptr || influences == nullptr ||
                             (bonesPerVertex != 1 && bonesPerVertex != 2 && bonesPerVertex != 4)))
        return false;
    if (blendShapeCount > 0 && (blendShapeWeights == nullptr || blendShapes == nullptr))
        return false;
    return true;
}

// userData must point to a SkinMeshInfo that stays alive, with its buffers, until the job has run.
void* SkinMeshJob(void* userData)
{
    DeformSkinnedMesh(*static_cast<const SkinMeshInfo*>(userData));
    return nullptr;
}

void DeformSkinnedMesh(const SkinMeshInfo& info)
{
    if (!info.IsValid() || info.vertexCount == 0)
        return;
    const bool skin = info.boneCount > 0;
    const bool blend = info.blendShapeCount > 0;
    const size_t bytes = StreamBytes(info);
    if (!skin && !blend)
    {
        // memmove allows the destination to overlap the source or be the same memory.
        std::memmove(info.destinationVertices, info.sourceVertices, bytes);
        return;
    }
    if (!blend)
    {
        SkinVertices(info);
        return;
    }
    // Blending goes to scratch memory because the source must stay unchanged and skinning needs a
    // blended stream to read from.
    void* scratch = TEVLO_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16);
    ApplyBlendShapes(info, scratch);
    if (!skin)
    {
        std::memcpy(info.destinationVertices, scratch, bytes);
    }
    else
    {
        // This shallow copy only redirects the source. It shares the owned block with info and
        // must not be released.
        SkinMeshInfo blended = info;
        blended.sourceVertices = scratch;
        SkinVertices(blended);
    }
    TEVLO_FREE(kMemTempAlloc, scratch);
}

void ApplyBlendShapes(const SkinMeshInfo& info, void* destination)
{
    if (!info.IsValid() || info.vertexCount == 0 || destination == nullptr)
        return;
    // The whole stream is copied first: the deltas need the base values under them, and channels
    // that do not blend must arrive unchanged.
    std::memmove(destination, info.sourceVertices, StreamBytes(info));
    if (info.blendShapes == nullptr)
        return;
    const BlendShapeData& data = *info.blendShapes;
    // Weights pair with channels by position; any surplus on either side is ignored.
    const size_t channelCount = std::min(size_t(info.blendShapeCount), data.channels.size());
    for (size_t c = 0; c < channelCount; ++c)
    {
        const float w = info.blendShapeWeights[c];
        if (!(w > kBlendWeightEpsilon))
            continue;
        const MeshBlendShapeChannel& channel = data.channels[c];
        if (channel.frameIndex < 0 || channel.frameCount <= 0)
            continue;
        const size_t first = size_t(channel.frameIndex);
        const size_t count = size_t(channel.frameCount);
        // The frames must lie inside both arrays, since fullWeights is read with the same indices
        // as shapes.
        if (first > data.shapes.size() || count > data.shapes.size() - first || first + count > data.fullWeights.size())
            continue;
        const float* fullWeights = data.fullWeights.data() + first;
        if (count == 1 || w < fullWeights[0])
        {
            // A frame reached at weight 0 (from a file) has no scale to divide by.
            if (fullWeights[0] != 0.0f)
                ApplyBlendShapeFrame(info, data, first, w / fullWeights[0], destination);
            continue;
        }
        // Between the two frames whose full weights enclose w; past the last
        // frame the last pair extrapolates and the clamp keeps the last frame
        // at full strength.
        size_t k = 0;
        // Stops at the last pair at the latest, so k + 1 stays a valid frame. With full weights
        // 20, 60, 100 and w = 80, k ends at 1 and t is (80 - 60) / 40 = 0.5.
        while (k + 1 < count - 1 && fullWeights[k + 1] < w)
            ++k;
        const float span = fullWeights[k + 1] - fullWeights[k];
        // Two frames with the same full weight leave no distance to interpolate over, and the
        // division below would fail.
        if (span == 0.0f)
            continue;
        const float t = (w - fullWeights[k]) / span;
        // With full weights 50 and 100 and w = 120, t is 1.4: this share of -0.4 is dropped and
        // the next is clamped to 1.
        ApplyBlendShapeFrame(info, data, first + k, 1.0f - t, destination);
        ApplyBlendShapeFrame(info, data, first + k + 1, t, destination);
    }
}

void SkinVertices(const SkinMeshInfo& info)
{
    if (!info.IsValid() || info.vertexCount == 0 || info.boneCount == 0)
        return;
    // The vector kernels take packed streams: position, normal, tangent.
    int channels = -1;
    const size_t stride = size_t(info.sourceStride);
    if (!info.skinNormals && !info.skinTangents && stride == kPositionBytes)
        channels = 0;
    else if (info.skinNormals && !info.skinTangents && stride == kPositionBytes + kNormalBytes && info.normalOffset == int32_t(kPositionBytes))
        channels = 1;
    else if (info.skinNormals && info.skinTangents && stride == kPositionBytes + kNormalBytes + kTangentBytes &&
             info.normalOffset == int32_t(kPositionBytes) && info.tangentOffset == int32_t(kPositionBytes + kNormalBytes))
        channels = 2;
    // Padding, extra channels or a different order lead here, and so do tangents without normals,
    // which match none of the packed cases.
    if (channels < 0)
    {
        SkinVerticesStrided(info);
        return;
    }
    Prefetch(info.skinMatrices, size_t(info.boneCount) * sizeof(Matrix4x4f), 4096);
    Prefetch(info.sourceVertices, StreamBytes(info), 512);
    switch (info.bonesPerVertex)
    {
    case 1:
    {
        static const SkinKernel<int32_t> kKernels[3] = {SkinVertices1Bone, SkinVertices1BoneNormal, SkinVertices1BoneNormalTangent};
        RunKernel(info, kKernels, channels);
        break;
    }
    case 2:
    {
        static const SkinKernel<BoneInfluence2> kKernels[3] = {SkinVertices2Bones, SkinVertices2BonesNormal, SkinVertices2BonesNormalTangent};
        RunKernel(info, kKernels, channels);
        break;
    }
    default:
    {
        static const SkinKernel<BoneInfluence> kKernels[3] = {SkinVertices4Bones, SkinVertices4BonesNormal, SkinVertices4BonesNormalTangent};
        RunKernel(info, kKernels, channels);
        break;
    }
    }
}
