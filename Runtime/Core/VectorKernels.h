#pragma once
#include <cstddef>
#include <cstdint>

class Matrix4x4f;

// Leaf kernels for the hot loops of rendering: no allocation, no locking and
// no failure paths; callers guarantee the buffer sizes. Every kernel writes
// exactly the bytes of its output and never reads past its input.

// Bone influences of one vertex (two-bone and four-bone skinning).
struct BoneInfluence2
{
    float weight[2] = {0, 0};
    int32_t boneIndex[2] = {0, 0};
};

struct BoneInfluence
{
    float weight[4] = {0, 0, 0, 0};
    int32_t boneIndex[4] = {0, 0, 0, 0};
};

void CopyMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst);
void TransposeMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst);
// out = lhs · rhs; `out` may be either operand.
void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out);
// out[i] = a[i] · b[i]
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
// out[i] = base · (a[i] · b[i])
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);

// Whole streams of positions or directions by one matrix; `in` may equal `out`.
void TransformPoints3x4Strided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count);
void TransformPoints3x3Strided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count);

// Sprite vertices: 20-byte sources (position, uv). Outputs: position, [normal],
// colour, uv, [tangent]: 24, 36 or 52 bytes.
void TransformVerticesPositionOnly(const void* srcBegin, const void* srcEnd, const Matrix4x4f& m, void* dst, uint32_t color);
void TransformVerticesPositionNormal(const void* srcBegin, const void* srcEnd, const Matrix4x4f& m, void* dst, uint32_t color);
void TransformVerticesPositionNormalTangent(const void* srcBegin, const void* srcEnd, const Matrix4x4f& m, void* dst, uint32_t color);

// Strided vertices. Group A: position; B: position and normal; C: position,
// normal and tangent; each with 0..5 extra 32-bit words copied per vertex.
// Index = group * 6 + extra word count. Group A and B ignore `tangentSrc`.
typedef void (*TransformVerticesStridedFunc)(const void* posBegin, const void* posEnd, const void* extraSrc,
                                             const Matrix4x4f& m, void* dst, int stride, const void* tangentSrc);
enum { kTransformVerticesStridedCount = 18 };
extern const TransformVerticesStridedFunc kTransformVerticesStrided[kTransformVerticesStridedCount];

// Skinning. Source and destination share the layout: position (12 bytes),
// position and normal (24) or position, normal and tangent (40), packed.
void SkinVertices1Bone(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const int32_t* influences, void* dst);
void SkinVertices1BoneNormal(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const int32_t* influences, void* dst);
void SkinVertices1BoneNormalTangent(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const int32_t* influences, void* dst);
void SkinVertices2Bones(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const BoneInfluence2* influences, void* dst);
void SkinVertices2BonesNormal(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const BoneInfluence2* influences, void* dst);
void SkinVertices2BonesNormalTangent(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const BoneInfluence2* influences, void* dst);
void SkinVertices4Bones(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const BoneInfluence* influences, void* dst);
void SkinVertices4BonesNormal(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const BoneInfluence* influences, void* dst);
void SkinVertices4BonesNormalTangent(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const BoneInfluence* influences, void* dst);
