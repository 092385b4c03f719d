/*
 * Multiplies matrices and pushes vertex streams through them with SSE, for sprites, interleaved
 * vertices and skinned meshes. The stream kernels share one path: a matrix is loaded as four
 * columns, each position or direction is multiplied by them, and three floats are stored. Template
 * parameters select the vertex layout at compile time, so the public functions and the function
 * table are thin entries to a few shared loops. Skinning differs in building a new blended matrix
 * for each vertex before transforming it. Nothing here keeps state between calls, and no argument
 * is checked.
 */
#include "Runtime/Core/VectorKernels.h"
#include <cstring>
#include <xmmintrin.h>
#include "Runtime/Core/Matrix4x4.h"

// SSE is part of every x86-64 processor. Products are evaluated as
// column0·x + column1·y + column2·z (+ column3), the same order as the
// scalar forms in Matrix4x4.h, so results match them.

namespace
{
// A column-major matrix in registers. BlendBones fills it by index starting from c0, so the four
// members must stay adjacent and in this order.
struct Columns
{
    __m128 c0, c1, c2, c3;
};

// Floats 0 to 3 are the first column and 12 to 15 the translation column. Unaligned loads are
// used, so m needs no 16-byte alignment.
inline Columns LoadColumns(const float* m)
{
    return Columns{ _mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12) };
}

// Treats p as having w = 1, so the translation column is added unscaled, and there is no divide by
// w. Each component is loaded singly: a four-float load would read past the end of a stream that
// finishes with a packed 12-byte position. The fourth lane of the result is dropped by Store3.
inline __m128 MulPoint(const Columns& m, const float* p)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_load1_ps(p));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_load1_ps(p + 1)));
    r = _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_load1_ps(p + 2)));
    return _mm_add_ps(r, m.c3);
}

// Like MulPoint with w = 0. Under a matrix that only translates by (10, 0, 0), the point (1, 2, 3)
// becomes (11, 2, 3) while the direction (1, 2, 3) stays as it is. Scale in the matrix remains in
// the result, which is not normalised.
inline __m128 MulDirection(const Columns& m, const float* d)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_load1_ps(d));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_load1_ps(d + 1)));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_load1_ps(d + 2)));
}

// Three lanes out, nothing written past them.
inline void Store3(void* dst, __m128 v)
{
    // The low half stores x and y; movehl then brings z down to lane 0 for the single store. A
    // plain four-float store would overwrite the first four bytes of whatever follows, which may
    // be the next vertex still to be read when working in place.
    float* f = static_cast<float*>(dst);
    _mm_storel_pi(reinterpret_cast<__m64*>(f), v);
    _mm_store_ss(f + 2, _mm_movehl_ps(v, v));
}

inline void Multiply(const float* lhs, const float* rhs, float* out)
{
    // All of lhs is in registers before the first store, so out may also be the same matrix as
    // lhs.
    Columns a = LoadColumns(lhs);
    for (int c = 0; c < 4; ++c)
    {
        const float* col = rhs + c * 4;
        __m128 r = _mm_mul_ps(a.c0, _mm_load1_ps(col));
        r = _mm_add_ps(r, _mm_mul_ps(a.c1, _mm_load1_ps(col + 1)));
        r = _mm_add_ps(r, _mm_mul_ps(a.c2, _mm_load1_ps(col + 2)));
        r = _mm_add_ps(r, _mm_mul_ps(a.c3, _mm_load1_ps(col + 3)));
        // Column c of rhs has been read in full; storing it cannot affect the
        // columns still to come, even when out aliases rhs.
        _mm_storeu_ps(out + c * 4, r);
    }
}
}

void CopyMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst)
{
    // memmove keeps the copy valid when src and dst are the same matrix or overlap.
    std::memmove(dst->m_Data, src->m_Data, sizeof(float) * 16);
}

void TransposeMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst)
{
    // All sixteen floats are read before the first store, which makes transposing in place work.
    // Element 1 (column 0, row 1) ends up at index 4 (column 1, row 0).
    __m128 c0 = _mm_loadu_ps(src->m_Data), c1 = _mm_loadu_ps(src->m_Data + 4);
    __m128 c2 = _mm_loadu_ps(src->m_Data + 8), c3 = _mm_loadu_ps(src->m_Data + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_storeu_ps(dst->m_Data, c0);
    _mm_storeu_ps(dst->m_Data + 4, c1);
    _mm_storeu_ps(dst->m_Data + 8, c2);
    _mm_storeu_ps(dst->m_Data + 12, c3);
}

void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out)
{
    Multiply(lhs->m_Data, rhs->m_Data, out->m_Data);
}

// out may be the same array as a or b, because element i is finished before i + 1 is read. An
// output starting one matrix later than an input would not work: writing out[0] would replace a[1]
// before its turn.
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Multiply(a[i].m_Data, b[i].m_Data, out[i].m_Data);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // The inner product goes to a local, so out[i] is written once, with the final result.
        // base is loaded again on each pass and must therefore lie outside out, or the remaining
        // elements would use an overwritten base.
        alignas(16) float tmp[16];
        Multiply(a[i].m_Data, b[i].m_Data, tmp);
        Multiply(base->m_Data, tmp, out[i].m_Data);
    }
}

// Strides are in bytes. Each position is read in full before its result is stored, so working in
// place is fine while outStride is no larger than inStride. With in == out, an input stride of 12
// and an output stride of 16, result 1 would cover bytes 16 to 27 and damage source 2, which
// starts at byte 24.
void TransformPoints3x4Strided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count)
{
    Columns cols = LoadColumns(m.m_Data);
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
        Store3(dst, MulPoint(cols, reinterpret_cast<const float*>(src)));
}

// Uses the upper 3x3 as it is, not its inverse transpose, and leaves lengths alone: a uniform
// scale of 2 doubles each direction. Callers that need unit vectors must normalise afterwards.
void TransformPoints3x3Strided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count)
{
    Columns cols = LoadColumns(m.m_Data);
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
        Store3(dst, MulDirection(cols, reinterpret_cast<const float*>(src)));
}

// ---- sprite vertices ----

namespace
{
// The normal and tangent come from the matrix alone, so they are computed once and copied to each
// vertex; they keep the length of the matrix columns. The source range must be a whole number of
// 20-byte vertices, since the loop handles a full vertex whenever src is still below end.
template<bool kNormal, bool kTangent>
void TransformSpriteVertices(const void* srcBegin, const void* srcEnd, const Matrix4x4f& m, void* dstVoid, uint32_t color)
{
    Columns cols = LoadColumns(m.m_Data);
    const float normal[3] = { -m.m_Data[8], -m.m_Data[9], -m.m_Data[10] };
    const float tangent[4] = { m.m_Data[0], m.m_Data[1], m.m_Data[2], -1.0f };
    const char* src = static_cast<const char*>(srcBegin);
    const char* end = static_cast<const char*>(srcEnd);
    char* dst = static_cast<char*>(dstVoid);
    for (; src < end; src += 20)
    {
        Store3(dst, MulPoint(cols, reinterpret_cast<const float*>(src)));
        dst += 12;
        if (kNormal)
        {
            std::memcpy(dst, normal, 12);
            dst += 12;
        }
        std::memcpy(dst, &color, 4);
        // The uv pair sits right after the 12-byte position in the source but after the colour in
        // the output.
        std::memcpy(dst + 4, src + 12, 8);
        dst += 12;
        if (kTangent)
        {
            std::memcpy(dst, tangent, 16);
            dst += 16;
        }
    }
}

// ---- strided vertices ----

// Group 0: position; 1: position, normal; 2: position, normal, tangent.
template<int kGroup, int kExtra>
void TransformVerticesStridedT(const void* posBegin, const void* posEnd, const void* extraSrc,
                               const Matrix4x4f& m, void* dstVoid, int stride, const void* tangentSrc)
{
    // Position, extra words and tangent are read through separate pointers that advance by the
    // same stride, as in one interleaved stream. The output is packed without regard to stride:
    // group 2 with three extra words writes 12 + 12 + 12 + 16 = 52 bytes per vertex. The stride
    // must be positive or the loop would not end.
    Columns cols = LoadColumns(m.m_Data);
    const char* src = static_cast<const char*>(posBegin);
    const char* end = static_cast<const char*>(posEnd);
    const char* extra = static_cast<const char*>(extraSrc);
    const char* tan = static_cast<const char*>(tangentSrc);
    char* dst = static_cast<char*>(dstVoid);
    for (; src < end; src += stride)
    {
        const float* p = reinterpret_cast<const float*>(src);
        Store3(dst, MulPoint(cols, p));
        dst += 12;
        // The template parameters are constants, so these tests cost nothing per vertex. The
        // normal must directly follow the position in the source.
        if (kGroup >= 1)
        {
            Store3(dst, MulDirection(cols, p + 3));
            dst += 12;
        }
        // With no extra words extraSrc is not dereferenced.
        if (kExtra > 0)
        {
            std::memcpy(dst, extra, 4 * kExtra);
            dst += 4 * kExtra;
            extra += stride;
        }
        if (kGroup == 2)
        {
            const float* t = reinterpret_cast<const float*>(tan);
            Store3(dst, MulDirection(cols, t));
            // The tangent's w is copied untransformed, as it is not part of the direction.
            std::memcpy(dst + 12, t + 3, 4);
            dst += 16;
            tan += stride;
        }
    }
}
}

void TransformVerticesPositionOnly(const void* srcBegin, const void* srcEnd, const Matrix4x4f& m, void* dst, uint32_t color)
{
    TransformSpriteVertices<false, false>(srcBegin, srcEnd, m, dst, color);
}

void TransformVerticesPositionNormal(const void* srcBegin, const void* srcEnd, const Matrix4x4f& m, void* dst, uint32_t color)
{
    TransformSpriteVertices<true, false>(srcBegin, srcEnd, m, dst, color);
}

void TransformVerticesPositionNormalTangent(const void* srcBegin, const void* srcEnd, const Matrix4x4f& m, void* dst, uint32_t color)
{
    TransformSpriteVertices<true, true>(srcBegin, srcEnd, m, dst, color);
}

// The order of the entries is the lookup rule: position and normal with three extra words is 1 * 6
// + 3 = 9, which is TransformVerticesStridedT<1, 3>. Inserting or reordering entries would
// silently select a different vertex layout.
const TransformVerticesStridedFunc kTransformVerticesStrided[kTransformVerticesStridedCount] = {
    TransformVerticesStridedT<0, 0>, TransformVerticesStridedT<0, 1>, TransformVerticesStridedT<0, 2>,
    TransformVerticesStridedT<0, 3>, TransformVerticesStridedT<0, 4>, TransformVerticesStridedT<0, 5>,
    TransformVerticesStridedT<1, 0>, TransformVerticesStridedT<1, 1>, TransformVerticesStridedT<1, 2>,
    TransformVerticesStridedT<1, 3>, TransformVerticesStridedT<1, 4>, TransformVerticesStridedT<1, 5>,
    TransformVerticesStridedT<2, 0>, TransformVerticesStridedT<2, 1>, TransformVerticesStridedT<2, 2>,
    TransformVerticesStridedT<2, 3>, TransformVerticesStridedT<2, 4>, TransformVerticesStridedT<2, 5>,
};

// ---- skinning ----

namespace
{
// One bone has an implied weight of 1, so its matrix is used directly. The index is not
// range-checked, here or in the other overloads.
inline Columns BlendBones(const Matrix4x4f* bones, const int32_t* influence)
{
    return LoadColumns(bones[*influence].m_Data);
}

// Weights are applied as given and should add up to 1; any other sum scales the whole matrix,
// translation included. With weights 0.75 and 0.25 and x translations of 4 and 8, the blended
// translation is 3 + 2 = 5.
inline Columns BlendBones(const Matrix4x4f* bones, const BoneInfluence2* influence)
{
    const float* m0 = bones[influence->boneIndex[0]].m_Data;
    const float* m1 = bones[influence->boneIndex[1]].m_Data;
    __m128 w0 = _mm_set1_ps(influence->weight[0]);
    __m128 w1 = _mm_set1_ps(influence->weight[1]);
    Columns r;
    __m128* out = &r.c0;
    for (int c = 0; c < 4; ++c)
        out[c] = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(m0 + c * 4), w0), _mm_mul_ps(_mm_loadu_ps(m1 + c * 4), w1));
    return r;
}

// All four matrices are read even where a weight is 0, so unused slots still need a valid bone
// index.
inline Columns BlendBones(const Matrix4x4f* bones, const BoneInfluence* influence)
{
    const float* m[4];
    __m128 w[4];
    for (int k = 0; k < 4; ++k)
    {
        m[k] = bones[influence->boneIndex[k]].m_Data;
        w[k] = _mm_set1_ps(influence->weight[k]);
    }
    Columns r;
    __m128* out = &r.c0;
    for (int c = 0; c < 4; ++c)
    {
        __m128 v = _mm_mul_ps(_mm_loadu_ps(m[0] + c * 4), w[0]);
        v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(m[1] + c * 4), w[1]));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(m[2] + c * 4), w[2]));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(m[3] + c * 4), w[3]));
        out[c] = v;
    }
    return r;
}

// kChannels: 1 position, 2 position and normal, 3 position, normal and tangent.
template<int kChannels, class Influence>
void SkinVerticesT(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const Influence* influences, void* dstVoid)
{
    // These sizes must match the offsets used below: normal at byte 12, tangent at 24, its w at
    // 36. Both streams use the same size, and influences advances by one entry per vertex, so it
    // needs as many entries as there are vertices.
    const size_t vertexSize = kChannels == 1 ? 12 : kChannels == 2 ? 24 : 40;
    const char* src = static_cast<const char*>(srcBegin);
    const char* end = static_cast<const char*>(srcEnd);
    char* dst = static_cast<char*>(dstVoid);
    for (; src < end; src += vertexSize, dst += vertexSize, ++influences)
    {
        // An address computed as an integer: prefetching past the end is harmless.
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(src) + 8 * vertexSize), _MM_HINT_T0);
        // The matrices are blended once and the result serves position, normal and tangent alike.
        // Directions are not renormalised after blending.
        Columns b = BlendBones(bones, influences);
        const float* v = reinterpret_cast<const float*>(src);
        Store3(dst, MulPoint(b, v));
        if (kChannels >= 2)
            Store3(dst + 12, MulDirection(b, v + 3));
        if (kChannels == 3)
        {
            Store3(dst + 24, MulDirection(b, v + 6));
            std::memcpy(dst + 36, v + 9, 4);
        }
    }
}
}

// The type of the influences pointer selects the BlendBones overload, and the number in angle
// brackets selects the channels; the other skinning entries work the same way.
void SkinVertices1Bone(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const int32_t* influences, void* dst)
{
    SkinVerticesT<1>(bones, srcBegin, srcEnd, influences, dst);
}
void SkinVertices1BoneNormal(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const int32_t* influences, void* dst)
{
    SkinVerticesT<2>(bones, srcBegin, srcEnd, influences, dst);
}
void SkinVertices1BoneNormalTangent(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const int32_t* influences, void* dst)
{
    SkinVerticesT<3>(bones, srcBegin, srcEnd, influences, dst);
}
void SkinVertices2Bones(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const BoneInfluence2* influences, void* dst)
{
    SkinVerticesT<1>(bones, srcBegin, srcEnd, influences, dst);
}
void SkinVertices2BonesNormal(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const BoneInfluence2* influences, void* dst)
{
    SkinVerticesT<2>(bones, srcBegin, srcEnd, influences, dst);
}
void SkinVertices2BonesNormalTangent(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const BoneInfluence2* influences, void* dst)
{
    SkinVerticesT<3>(bones, srcBegin, srcEnd, influences, dst);
}
void SkinVertices4Bones(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const BoneInfluence* influences, void* dst)
{
    SkinVerticesT<1>(bones, srcBegin, srcEnd, influences, dst);
}
void SkinVertices4BonesNormal(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const BoneInfluence* influences, void* dst)
{
    SkinVerticesT<2>(bones, srcBegin, srcEnd, influences, dst);
}
void SkinVertices4BonesNormalTangent(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const BoneInfluence* influences, void* dst)
{
    SkinVerticesT<3>(bones, srcBegin, srcEnd, influences, dst);
}
