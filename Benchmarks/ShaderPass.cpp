// Applying one material pass to the null device, each run 100,000 times:
// - with the same material every time (the state key is prepared once);
// - alternating between two materials whose blend factor differs, so the
//   state objects and program values change on every application;
// - beside them, the bare device calls that one application issues, with
//   the state objects and value buffers made beforehand.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <vector>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/RuntimeShader.h"

namespace
{
using namespace Prismcode;
// A static fixture installs a null device and builds one pass, two materials and the state key of
// each, all before timing starts. The two pass benchmarks call ApplyPass with these prepared keys,
// either keeping to one material or switching on every call. The bare benchmark takes the state
// objects, programs and parameters out of the same pass and issues the device calls itself. All
// three count one application as one item, so their times per item can be compared.
const int kApplications = 100000;

// Applying this program does nothing, so the timings hold the cost of the pass and the device path
// and no program work.
class BenchProgram : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const UInt8*) override {}
};

struct Fixture
{
    Fixture()
    {
        InitializePlayerRuntime();
        device = TEVLO_NEW(NullGfxDevice, kMemGfxDevice)();
        SetGfxDevice(device);
        gGraphicsCaps.hasFixedFunction = true;
        // Names are turned into indices once here; the pass, the parameters and the materials then
        // share the same two indices.
        const int32_t color = FastPropertyName("_Color").index;
        const int32_t dst = FastPropertyName("_DstBlend").index;

        pass = TEVLO_NEW(Pass, kMemShader)(kPassNormal);
        PassState& s = pass->GetState();
        s.srcBlend = s.srcBlendAlpha = StateValue(5);
        // The destination blend factors are tied to a property, while the other states here are
        // plain values. This is how two materials can ask for different state from one pass.
        s.dstBlend = s.dstBlendAlpha = StateValue(0, dst);
        s.colorMask = StateValue(15);
        s.zWrite = StateValue(1);
        s.zTest = StateValue(4);
        s.cullMode = StateValue(2);
        GpuProgramParameters params;
        params.AddVectorParam(0, 0, 4, "_Color", color, -1, nullptr);
        // Comes after the last parameter is added and before the parameters are handed to a
        // program set.
        params.MakeReady();
        for (int kind : {int(kShaderVertex), int(kShaderFragment)})
        {
            Program* program = TEVLO_NEW(Program, kMemShader)(1, kind);
            program->AddVariant(TEVLO_NEW(GpuProgramSet, kMemShader)(TEVLO_NEW(BenchProgram, kMemShader)(), &params, nullptr), 0, 0);
            s.SetProgram(kind, program, nullptr);
            // Gives up the creator's reference. The pass state goes on using the program, and
            // BM_BareDeviceCalls later reads it back from there.
            program->Release();
        }
        PropertySheet defaults;
        defaults.SetFloat(dst, 0);
        ShaderArray<int32_t> ids;
        // Gathers the properties the state depends on. The keys below are hashed from these ids
        // only.
        s.CollectStatePropertyRefs(defaults, ids);
        stateIDs.assign(ids.begin(), ids.end());
        s.GetStateForProperties(0, GetGlobalProperties());

        const float values[2] = {10.0f, 1.0f};
        for (int m = 0; m < 2; ++m)
        {
            materials[m] = TEVLO_NEW(PropertySheet, kMemShader)();
            materials[m]->SetFloat(dst, values[m]);
            materials[m]->SetVectorXYZW(color, 0.1f * float(m), 0.2f, 0.3f, 1.0f);
            // The materials hold 10 and 1 for the blend property, so their keys are made from
            // different values. Their colours differ too, with red at 0 and 0.1, which changes the
            // program values.
            keys[m] = ComputePropertyValuesHash(stateIDs.data(), stateIDs.size(), materials[m]);
            // Prepares the state for this key ahead of the timing; BM_BareDeviceCalls looks up the
            // entry for keys[0].
            s.GetStateForProperties(keys[m], materials[m]);
        }
    }
    NullGfxDevice* device;
    Pass* pass;
    PropertySheet* materials[2];
    uint32_t keys[2];
    std::vector<int32_t> stateIDs;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_ApplyPassUnchanged(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
        for (int i = 0; i < kApplications; ++i)
            benchmark::DoNotOptimize(f.pass->ApplyPass(f.keys[0], f.materials[0], nullptr));
    state.SetItemsProcessed(state.iterations() * kApplications);
    NameBaseline(state, "BM_BareDeviceCalls");
}
BENCHMARK(BM_ApplyPassUnchanged)->Unit(benchmark::kMillisecond);

// The low bit of i picks material 0, 1, 0, 1. As the application count is even, a run ends on
// material 1 and the next starts on 0, so the switch also holds across iterations.
void BM_ApplyPassAlternating(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
        for (int i = 0; i < kApplications; ++i)
            benchmark::DoNotOptimize(f.pass->ApplyPass(f.keys[i & 1], f.materials[i & 1], nullptr));
    state.SetItemsProcessed(state.iterations() * kApplications);
    NameBaseline(state, "BM_BareDeviceCalls");
}
BENCHMARK(BM_ApplyPassAlternating)->Unit(benchmark::kMillisecond);

// Baseline: the calls one application makes, state objects and values ready.
void BM_BareDeviceCalls(benchmark::State& state)
{
    Fixture& f = GetFixture();
    const PassState::CacheEntry* entry = f.pass->GetState().FindCacheEntry(f.keys[0]);
    // Indexed by shader type; the kinds that the pass does not use stay null.
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const UInt8* buffers[kShaderTypeCount] = {};
    alignas(16) UInt8 values[2][16] = {};
    for (int kind : {int(kShaderVertex), int(kShaderFragment)})
    {
        GpuProgramSet* variant = f.pass->GetState().programs[kind]->GetVariant(0);
        programs[kind] = variant->program;
        params[kind] = &variant->GetParams(0);
        // The subtraction fits the two rows of values only while the vertex and fragment kinds are
        // numbered 1 and 2.
        buffers[kind] = values[kind - 1];
    }
    const ChannelBindings* channels = &f.pass->GetState().programs[kShaderVertex]->GetVariant(0)->channels;
    const float color[4] = {0, 0, 0, 1};
    GfxThreadableDevice& device = *f.device;
    for (auto _ : state)
        for (int i = 0; i < kApplications; ++i)
        {
            device.DisableFog();
            device.SetShadersThreadable(channels, programs, params, buffers);
            device.SetFFLighting(false, false, 0);
            device.SetMaterial(color, color, color, color, 0.0f);
            device.SetColor(color);
            device.SetBlendState(entry->blend, 0.0f);
            device.SetDepthState(entry->depth);
            device.SetRasterState(entry->raster);
            device.SetStencilState(entry->stencil, 0);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kApplications);
}
BENCHMARK(BM_BareDeviceCalls)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
