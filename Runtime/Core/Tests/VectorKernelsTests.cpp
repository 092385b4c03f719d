/*
 * Compares the matrix, vertex transform and skinning kernels with plain scalar results. Inputs
 * come from SomeMatrix and from Rnd with fixed seeds, so each run sees the same data. Expected
 * values come from RefMultiply, from the matrix class's own point and vector methods, or from a
 * simpler kernel whose result must agree. Many output buffers end in a marker value, which shows
 * that a kernel stopped after its last vertex.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/VectorKernels.h"

namespace
{
// The plain scalar meaning of the kernels.
void RefMultiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // The result is written while the inputs are still being read, so out must not be a or b.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.Get(r, k) * b.Get(k, c);
            out.Get(r, c) = s;
        }
}

Matrix4x4f SomeMatrix(float seed)
{
    Matrix4x4f m;
    // Rotation, translation and unequal scale together make a swapped row and column or a wrong
    // product order visible. A seed of -1 would make the x scale zero.
    m.SetTranslateRotateScale(Vector3f(seed, -2 * seed, 0.5f), Normalize(Quaternionf(seed, 0.3f, -0.2f, 0.9f)), Vector3f(1 + seed, 2, 0.5f));
    return m;
}

void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, float eps = 1e-5f)
{
    // With eps 0 the elements must compare equal, which suits copies and products with the
    // identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m_Data[i], b.m_Data[i], eps) << i;
}

float Rnd(unsigned& state)
{
    // Unsigned arithmetic wraps, which the generator relies on. The low eight bits are dropped,
    // leaving 24 that a float holds exactly, so the result lies in [-1, 1).
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24) * 2.0f - 1.0f;
}
}

TEST(VectorKernels, MatrixProducts)
{
    Matrix4x4f a = SomeMatrix(0.4f), b = SomeMatrix(-0.7f), id, out, ref;
    id.SetIdentity();
    MultiplyMatrices4x4(&id, &a, &out);
    ExpectMatrixNear(out, a, 0);
    MultiplyMatrices4x4(&a, &id, &out);
    ExpectMatrixNear(out, a, 0);

    Matrix4x4f t, s;
    t.SetTranslate(Vector3f(1, 2, 3));
    s.SetScale(Vector3f(2, 2, 2));
    MultiplyMatrices4x4(&t, &s, &out);
    // The right-hand matrix acts first: (1, 1, 1) is scaled to (2, 2, 2), then moved to (3, 4, 5).
    // The opposite order would give (4, 6, 8).
    EXPECT_EQ(out.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(3, 4, 5));

    b.Get(3, 0) = 0.25f;   // a projective row as well
    RefMultiply(a, b, ref);
    MultiplyMatrices4x4(&a, &b, &out);
    ExpectMatrixNear(out, ref);
    // The output may be the left or the right operand, so a kernel must not overwrite elements it
    // has still to read.
    Matrix4x4f aliased = a;
    MultiplyMatrices4x4(&aliased, &b, &aliased);
    ExpectMatrixNear(aliased, ref);
    aliased = b;
    MultiplyMatrices4x4(&a, &aliased, &aliased);
    ExpectMatrixNear(aliased, ref);

    Matrix4x4f as[3] = { a, b, t }, bs[3] = { b, s, a }, outs[3], base = SomeMatrix(1.1f);
    MultiplyMatrixArray4x4(as, bs, outs, 3);
    for (int i = 0; i < 3; ++i)
    {
        RefMultiply(as[i], bs[i], ref);
        ExpectMatrixNear(outs[i], ref);
    }
    // The expected order is base * (a * b). Two products in a row accumulate more rounding, hence
    // the wider tolerance below.
    MultiplyMatrixArrayWithBase4x4(&base, as, bs, outs, 3);
    for (int i = 0; i < 3; ++i)
    {
        Matrix4x4f ab;
        RefMultiply(as[i], bs[i], ab);
        RefMultiply(base, ab, ref);
        ExpectMatrixNear(outs[i], ref, 1e-4f);
    }

    Matrix4x4f tr;
    TransposeMatrix4x4(&a, &tr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(tr.Get(r, c), a.Get(c, r));
    CopyMatrix4x4(&b, &tr);
    ExpectMatrixNear(tr, b, 0);
}

TEST(VectorKernels, PointStreamsInPlaceAndStrided)
{
    Matrix4x4f m = SomeMatrix(0.3f);
    unsigned seed = 7;
    // 37 is not a multiple of 2 or 4, so a kernel working in such groups also has to handle a
    // remainder.
    std::vector<Vector3f> pts(37);
    for (Vector3f& p : pts)
        p = Vector3f(Rnd(seed), Rnd(seed), Rnd(seed));
    std::vector<Vector3f> expectedPoints(pts.size()), expectedDirs(pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
    {
        expectedPoints[i] = m.MultiplyPoint3(pts[i]);
        expectedDirs[i] = m.MultiplyVector3(pts[i]);
    }
    std::vector<Vector3f> inPlace = pts;
    TransformPoints3x4(m, inPlace.data(), inPlace.data(), int(inPlace.size()));
    std::vector<Vector3f> dirs(pts.size());
    TransformPoints3x3(m, pts.data(), dirs.data(), int(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i)
    {
        EXPECT_EQ(inPlace[i], expectedPoints[i]);
        EXPECT_EQ(dirs[i], expectedDirs[i]);
    }

    // Strided output leaves the gaps alone.
    std::vector<float> strided(pts.size() * 4, 42.0f);
    // Strides are in bytes: the output advances 16 for each 12-byte vector, leaving every fourth
    // float untouched.
    TransformPoints3x4(m, pts.data(), sizeof(Vector3f), reinterpret_cast<Vector3f*>(strided.data()), 16, int(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i)
    {
        EXPECT_EQ(strided[i * 4 + 0], expectedPoints[i].x);
        EXPECT_EQ(strided[i * 4 + 2], expectedPoints[i].z);
        EXPECT_EQ(strided[i * 4 + 3], 42.0f);
    }
}

TEST(VectorKernels, SpriteVertices)
{
    Matrix4x4f m = SomeMatrix(0.6f);
    const float src[2][5] = { { 1, 2, 3, 0.25f, 0.75f }, { -1, 0.5f, 0, 1, 0 } };
    const uint32_t color = 0x11223344u;
    // A vertex takes 52 bytes: position 12, normal 12, colour 4, texture coordinates 8 and tangent
    // 16. The four extra bytes are the marker.
    unsigned char dst[2 * 52 + 4];
    std::memset(dst, 0xCD, sizeof(dst));
    TransformVerticesPositionNormalTangent(src, src + 2, m, dst, color);
    for (int v = 0; v < 2; ++v)
    {
        float f[13];
        std::memcpy(f, dst + v * 52, 52);
        Vector3f p = m.MultiplyPoint3(Vector3f(src[v]));
        EXPECT_EQ(Vector3f(f), p);
        EXPECT_EQ(Vector3f(f + 3), -m.GetAxisZ());   // same normal for every vertex
        uint32_t c;
        // The colour is compared as raw bits, since it is an integer stored between floats.
        std::memcpy(&c, f + 6, 4);
        EXPECT_EQ(c, color);
        EXPECT_EQ(f[7], src[v][3]);
        EXPECT_EQ(f[8], src[v][4]);
        EXPECT_EQ(Vector3f(f + 9), m.GetAxisX());
        EXPECT_EQ(f[12], -1.0f);
    }
    EXPECT_EQ(dst[104], 0xCD);   // nothing beyond the last vertex

    std::memset(dst, 0xCD, sizeof(dst));
    TransformVerticesPositionOnly(src, src + 2, m, dst, color);
    // Without normal and tangent a vertex is 24 bytes, so two of them end at 48.
    EXPECT_EQ(dst[48], 0xCD);
    float uv[2];
    // Skips the first vertex, then the second one's position and colour, to reach its texture
    // coordinates.
    std::memcpy(uv, dst + 24 + 16, 8);
    EXPECT_EQ(uv[0], 1.0f);

    std::memset(dst, 0xCD, sizeof(dst));
    TransformVerticesPositionNormal(src, src + 2, m, dst, color);
    // Adding the normal makes 36 bytes per vertex, so two end at 72.
    EXPECT_EQ(dst[72], 0xCD);
}

TEST(VectorKernels, StridedTable)
{
    Matrix4x4f m = SomeMatrix(-0.2f);
    // Source: position, normal, tangent, then five extra words; stride 64.
    const int kStride = 64;
    // Floats 0-2 are the position, 3-5 the normal, 6-9 the tangent and 10-14 the extra words; the
    // last one only pads the stride.
    float src[3][16];
    unsigned seed = 3;
    for (auto& v : src)
        for (float& f : v)
            f = Rnd(seed);
    // Group 0 writes the position, group 1 adds the normal and group 2 adds normal and tangent.
    // Each group has six table entries, for zero to five extra words.
    for (int group = 0; group < 3; ++group)
    {
        for (int extra = 0; extra <= 5; ++extra)
        {
            // Group 1 with two extras takes 12 + 12 + 8 = 32 bytes. The largest vertex, group 2
            // with five extras, takes 60 and still fits the 64 bytes of f.
            int size = 12 + (group >= 1 ? 12 : 0) + 4 * extra + (group == 2 ? 16 : 0);
            std::vector<unsigned char> dst(3 * size + 8, 0xCD);
            // Extras and tangent get their own pointers, but the normal does not: it is read right
            // after the position.
            kTransformVerticesStrided[group * 6 + extra](src, reinterpret_cast<const char*>(src) + 3 * kStride, &src[0][10], m,
                                                         dst.data(), kStride, &src[0][6]);
            for (int v = 0; v < 3; ++v)
            {
                const unsigned char* d = dst.data() + v * size;
                float f[16];
                std::memcpy(f, d, size_t(size));
                EXPECT_EQ(Vector3f(f), m.MultiplyPoint3(Vector3f(src[v])));
                int at = 3;
                if (group >= 1)
                {
                    EXPECT_EQ(Vector3f(f + 3), m.MultiplyVector3(Vector3f(src[v] + 3)));
                    at = 6;
                }
                for (int k = 0; k < extra; ++k)
                    EXPECT_EQ(f[at + k], src[v][10 + k]);
                // The extras sit between normal and tangent, so the tangent's place depends on
                // their number.
                at += extra;
                if (group == 2)
                {
                    EXPECT_EQ(Vector3f(f + at), m.MultiplyVector3(Vector3f(src[v] + 6)));
                    EXPECT_EQ(f[at + 3], src[v][9]);
                }
            }
            EXPECT_EQ(dst[size_t(3 * size)], 0xCD) << group << " " << extra;
        }
    }
}

TEST(VectorKernels, Skinning)
{
    Matrix4x4f bones[3] = { SomeMatrix(0.1f), SomeMatrix(0.5f), SomeMatrix(-0.4f) };
    const int n = 5;
    float src[n][10];
    unsigned seed = 11;
    for (auto& v : src)
        for (float& f : v)
            f = Rnd(seed);

    // Two bones with weights (1, 0) equal one bone.
    int32_t one[n];
    BoneInfluence2 two[n];
    BoneInfluence four[n];
    for (int i = 0; i < n; ++i)
    {
        one[i] = i % 3;
        // The second index names a different bone, so a kernel that ignored the zero weight would
        // give a visibly different result.
        two[i] = BoneInfluence2{ { 1.0f, 0.0f }, { i % 3, (i + 1) % 3 } };
        // The last index repeats one of the others, whose weights must add up: for vertex 0, bone
        // 0 counts 0.1 + 0.4 = 0.5.
        four[i] = BoneInfluence{ { 0.1f, 0.2f, 0.3f, 0.4f }, { 0, 1, 2, i % 3 } };
    }
    float a[n * 10 + 1], b[n * 10 + 1];
    a[n * 10] = b[n * 10] = 42.0f;
    SkinVertices1BoneNormalTangent(bones, src, src + n, one, a);
    SkinVertices2BonesNormalTangent(bones, src, src + n, two, b);
    for (int i = 0; i < n * 10; ++i)
        EXPECT_EQ(a[i], b[i]) << i;
    EXPECT_EQ(a[n * 10], 42.0f);   // exactly n vertices written
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ(Vector3f(a + i * 10), bones[i % 3].MultiplyPoint3(Vector3f(src[i])));
        // The tangent's fourth component is copied, not transformed.
        EXPECT_EQ(a[i * 10 + 9], src[i][9]);
    }

    // Four bones against the scalar meaning.
    float packed[n][6];
    for (int i = 0; i < n; ++i)
        std::memcpy(packed[i], src[i], sizeof(packed[i]));
    // Weights (0.5, 0.5) of two identical matrices equal that matrix.
    Matrix4x4f same[2] = { bones[1], bones[1] };
    BoneInfluence2 halves[n];
    for (int i = 0; i < n; ++i)
        halves[i] = BoneInfluence2{ { 0.5f, 0.5f }, { 0, 1 } };
    float halfOut[n * 6];
    SkinVertices2BonesNormal(same, packed, packed + n, halves, halfOut);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ(Vector3f(halfOut + i * 6), bones[1].MultiplyPoint3(Vector3f(packed[i])));
        EXPECT_EQ(Vector3f(halfOut + i * 6 + 3), bones[1].MultiplyVector3(Vector3f(packed[i] + 3)));
    }

    float out4[n * 6 + 1];
    out4[n * 6] = 42.0f;
    SkinVertices4BonesNormal(bones, packed, packed + n, four, out4);
    EXPECT_EQ(out4[n * 6], 42.0f);
    for (int i = 0; i < n; ++i)
    {
        // The expected result blends the matrices by weight first and transforms once. The normal
        // is not brought back to unit length.
        Matrix4x4f blend;
        for (int k = 0; k < 16; ++k)
        {
            blend.m_Data[k] = 0;
            for (int j = 0; j < 4; ++j)
                blend.m_Data[k] += four[i].weight[j] * bones[four[i].boneIndex[j]].m_Data[k];
        }
        Vector3f p = blend.MultiplyPoint3(Vector3f(packed[i]));
        Vector3f nrm = blend.MultiplyVector3(Vector3f(packed[i] + 3));
        for (int c = 0; c < 3; ++c)
        {
            // The kernel may add the terms in another order, so rounding can differ slightly.
            EXPECT_NEAR(out4[i * 6 + c], p[c], 1e-5f);
            EXPECT_NEAR(out4[i * 6 + 3 + c], nrm[c], 1e-5f);
        }
    }

    float posOnly[n * 3 + 1];
    posOnly[n * 3] = 42.0f;
    float srcPos[n][3];
    for (int i = 0; i < n; ++i)
        std::memcpy(srcPos[i], src[i], 12);
    SkinVertices4Bones(bones, srcPos, srcPos + n, four, posOnly);
    EXPECT_EQ(posOnly[n * 3], 42.0f);
    // Both values are the x of vertex 0, from the same position and influences, so dropping the
    // normal must not change it.
    EXPECT_NEAR(posOnly[0], out4[0], 1e-6f);
}
