// One frame of a particle system holding 100,000 live particles: the job of
// the frame (the update through the job scheduler, with gravity, a velocity
// curve and rotation), the render modules (colour over lifetime) and the
// billboard quads written into memory as the renderer writes them into the
// dynamic vertex buffer. Beside it, a plain loop that integrates the same
// particles and writes their quads. The counter "ns_per_particle" is the
// cost of one particle per frame.
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/EngineBench.h"
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
constexpr int kParticles = 100000;

struct Scene
{
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer* renderer = nullptr;
};

Scene& LiveScene()
{
    static Scene scene;
    if (scene.system != nullptr)
        return scene;
    if (GetJobScheduler() == nullptr)
        CreateJobScheduler();
    GameObject& go = CreateGameObject("Particles", "Transform", nullptr);
    scene.system = static_cast<ParticleSystem*>(AddComponentFromName(go, "ParticleSystem", nullptr));
    scene.renderer = static_cast<ParticleSystemRenderer*>(go.QueryComponentOfType<ParticleSystemRenderer>());
    if (scene.renderer == nullptr)
        scene.renderer = static_cast<ParticleSystemRenderer*>(AddComponentFromName(go, "ParticleSystemRenderer", nullptr));
    ParticleSystem& ps = *scene.system;
    ps.initialModule.maxNumParticles = kParticles;
    ps.initialModule.startLifetime.SetScalar(100000.0f);
    ps.emissionModule.rate.SetScalar(0.0f);
    ps.velocityModule.enabled = true;
    ps.velocityModule.y.SetScalar(0.5f);
    ps.rotationModule.enabled = true;
    ps.colorModule.enabled = true;
    ps.colorModule.gradient.minMaxState = kMinMaxGradientGradient;
    ps.Play();
    ps.Emit(kParticles);
    return scene;
}

ParticleRenderParams Params()
{
    ParticleRenderParams p;
    p.view = ParticleIdentityMatrix();
    p.sizeLimitConstant = 1e9f;
    return p;
}

void BM_ParticleFrame100k(benchmark::State& state)
{
    Scene& scene = LiveScene();
    ParticleSystem& ps = *scene.system;
    std::vector<ColorRGBA32> colors(kParticles);
    std::vector<float> sizes(kParticles);
    std::vector<ParticleQuadVertex> quads(size_t(kParticles) * 4);
    const Matrix4x4f identity = ParticleIdentityMatrix();
    const ParticleRenderParams params = Params();
    for (auto _ : state)
    {
        ParticleSystem::BeginUpdateAll(1.0f / 60.0f);
        ParticleSystem::EndUpdateAll();
        ParticleRenderData data;
        data.colors = colors.data();
        data.sizes = sizes.data();
        data.capacity = kParticles;
        const size_t n = ps.GetParticles().GetCount();
        ps.ApplyRenderModules(ps.GetParticles(), data, 0, n);
        scene.renderer->GenerateQuadVertices(params, identity, identity, ps.GetParticles(), data, quads.data(), 0, n);
        benchmark::DoNotOptimize(quads.data());
    }
    state.counters["particles"] = double(ps.GetParticles().GetCount());
    state.counters["ns_per_particle"] =
        benchmark::Counter(double(kParticles) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    NameBaseline(state, "BM_BaselineIntegrateAndWrite100k");
}
BENCHMARK(BM_ParticleFrame100k)->Unit(benchmark::kMillisecond);

// The same particles as plain arrays: one step of gravity-free motion and a
// camera-facing square of four vertices each.
void BM_BaselineIntegrateAndWrite100k(benchmark::State& state)
{
    std::vector<Vector3f> position(kParticles, Vector3f(0, 0, 0)), velocity(kParticles, Vector3f(0, 0, 1));
    std::vector<float> rotation(kParticles, 1.0f);
    std::vector<ParticleQuadVertex> quads(size_t(kParticles) * 4);
    const float dt = 1.0f / 60.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
        {
            position[size_t(i)] += (velocity[size_t(i)] + Vector3f(0, 0.5f, 0)) * dt;
            rotation[size_t(i)] += dt;
            const float s = std::sin(rotation[size_t(i)]), k = std::cos(rotation[size_t(i)]);
            const Vector3f o0(s - k, s + k, 0.0f), o1(s + k, k - s, 0.0f);
            ParticleQuadVertex* v = &quads[size_t(i) * 4];
            const Vector3f offsets[4] = {o0, o1, o0 * -1.0f, o1 * -1.0f};
            for (int j = 0; j < 4; ++j)
            {
                v[j].position = position[size_t(i)] + offsets[j] * 0.5f;
                v[j].normal = Vector3f(0, 0, 1);
                v[j].color = ColorRGBA32(255, 255, 255, 255);
                v[j].uv[0] = float(j == 1 || j == 2);
                v[j].uv[1] = float(j < 2);
            }
        }
        benchmark::DoNotOptimize(quads.data());
    }
}
BENCHMARK(BM_BaselineIntegrateAndWrite100k)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv, [] {
        InstallRendererModule();
        InstallParticleModule();
    });
}
