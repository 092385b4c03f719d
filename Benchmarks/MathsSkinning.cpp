// Four-bone skinning of 100k vertices with normals: the kernel, the naive
// scalar loop it replaces, and a plain copy of the same vertex bytes.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <cstring>
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/VectorKernels.h"

namespace
{
const int kVertexCount = 100000;
const int kBoneCount = 32;

struct Vertex
{
    Vector3f position;
    Vector3f normal;
};

// The benchmarks only read the inputs and only write to out, so the order they run in does not
// change the work.
struct Fixture
{
    std::vector<Vertex> in;
    std::vector<Vertex> out;
    std::vector<BoneInfluence> influences;
    std::vector<Matrix4x4f> bones;

    Fixture() : in(kVertexCount), out(kVertexCount), influences(kVertexCount), bones(kBoneCount)
    {
        // The fourth component of 1 keeps the quaternion's length above zero, so it can be
        // normalized. Bone 6 gets translation (6, 3, -1) and, before normalizing, rotation (0.1,
        // 0.3, 0.3, 1).
        for (int i = 0; i < kBoneCount; ++i)
            bones[i].SetTranslateRotate(Vector3f(float(i), 0.5f * float(i), -1.0f),
                                        Normalize(Quaternionf(0.1f * float(i % 5), 0.3f, 0.05f * float(i % 7), 1.0f)));
        unsigned state = 1;
        for (int i = 0; i < kVertexCount; ++i)
        {
            in[i].position = Vector3f(float(i % 101) * 0.1f, float(i % 37) - 18.0f, float(i % 13) * 0.5f);
            // The x component is at least 1, so the vector is never zero when it is normalized.
            in[i].normal = Normalize(Vector3f(float(i % 7) + 1.0f, float(i % 5), 1.0f));
            BoneInfluence& b = influences[i];
            for (int k = 0; k < 4; ++k)
            {
                // A fixed start makes the bone choice repeatable. The shift drops the low bits,
                // which have short cycles in this kind of generator. The first state is
                // 1015568748; shifted it is 15496, and modulo 32 that gives bone 8. A vertex may
                // draw the same bone twice, and its weights then add up.
                state = state * 1664525u + 1013904223u;
                b.boneIndex[k] = int32_t((state >> 16) % kBoneCount);
            }
            // The weights sum to 1. NaiveSkin does not rescale them, so another sum would scale
            // the skinned positions.
            b.weight[0] = 0.4f;
            b.weight[1] = 0.3f;
            b.weight[2] = 0.2f;
            b.weight[3] = 0.1f;
        }
    }
};

Fixture& GetFixture()
{
    static Fixture f;
    return f;
}

// Blends the four bone matrices by weight into one, then transforms the position and normal with
// it. Kept out of line so the compiler cannot merge the loop into the benchmark or tailor it to
// the constant count.
__attribute__((noinline)) void NaiveSkin(const Matrix4x4f* bones, const Vertex* in, const BoneInfluence* influences, Vertex* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        Matrix4x4f b;
        for (int e = 0; e < 16; ++e)
        {
            b.m_Data[e] = 0.0f;
            for (int k = 0; k < 4; ++k)
                b.m_Data[e] += influences[i].weight[k] * bones[influences[i].boneIndex[k]].m_Data[e];
        }
        const Vector3f& p = in[i].position;
        const Vector3f& n = in[i].normal;
        for (int r = 0; r < 3; ++r)
        {
            // The position adds the translation column; the normal leaves it out, since a
            // direction does not move. The normal is not normalized again after blending.
            out[i].position[r] = b.Get(r, 0) * p.x + b.Get(r, 1) * p.y + b.Get(r, 2) * p.z + b.Get(r, 3);
            out[i].normal[r] = b.Get(r, 0) * n.x + b.Get(r, 1) * n.y + b.Get(r, 2) * n.z;
        }
    }
}

void BM_SkinVertices4BonesNormal(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
    {
        // The kernel takes the end of the input as a pointer, one past the last vertex, where
        // NaiveSkin takes a count.
        SkinVertices4BonesNormal(f.bones.data(), f.in.data(), f.in.data() + kVertexCount, f.influences.data(), f.out.data());
        // Makes the compiler treat the output as read, so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
    NameBaseline(state, "BM_NaiveScalarSkinning");
}

void BM_NaiveScalarSkinning(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
    {
        NaiveSkin(f.bones.data(), f.in.data(), f.influences.data(), f.out.data(), kVertexCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}

void BM_CopySameBytes(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
    {
        std::memcpy(f.out.data(), f.in.data(), kVertexCount * sizeof(Vertex));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}
}

BENCHMARK(BM_SkinVertices4BonesNormal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NaiveScalarSkinning)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
