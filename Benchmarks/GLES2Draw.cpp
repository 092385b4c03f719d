// 10,000 small mesh draws per frame on the ES 2.0 device (Mesa): through the
// device's draw path (world matrix, set-up, fixed-function program, buffer
// binding, draw) beside the same GL calls issued directly with everything
// prepared beforehand. ES 2.0 has no uniform blocks: the matrices go one by
// one into the program's uniforms. The goal is a ratio of at most 1.3, as on
// ES 3.0.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <vector>
#include "Benchmarks/GLESBenchScene.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
constexpr int kDraws = 10000;

using devicetest::ColorVertex;

struct Scene
{
    Scene()
    {
        InitializePlayerRuntime();
        device = benchscene::CreateDeviceGLES20(true);
        vbo = benchscene::CreateColorQuadVBO(*device);
        bindings = devicetest::ColorVertexBindings();
        worlds = benchscene::GridWorldMatrices(kDraws);

        // The baseline: the program the device chose, its matrix uniforms
        // and the same buffers, found or made once.
        vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        GLint current = 0;
        gGL.GetIntegerv(GL_CURRENT_PROGRAM, &current);
        program = GLuint(current);
        GLint uniforms = 0;
        gGL.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
        for (GLint i = 0; i < uniforms; ++i)
        {
            char name[128];
            GLint size = 0;
            GLenum type = 0;
            gGL.GetActiveUniform(program, GLuint(i), sizeof(name), nullptr, &size, &type, name);
            if (type == GL_FLOAT_MAT4)
                matrixUniforms.push_back(gGL.GetUniformLocation(program, name));
        }
        gGL.GenBuffers(1, &vertexBuffer);
        gGL.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(ColorVertex) * benchscene::kColorQuad.size()), benchscene::kColorQuad.data(),
            GL_STATIC_DRAW);
        gGL.GenBuffers(1, &indexBuffer);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(benchscene::kQuadIndices), benchscene::kQuadIndices, GL_STATIC_DRAW);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gGL.Finish();
    }
    ~Scene()
    {
        gGL.DeleteBuffers(1, &vertexBuffer);
        gGL.DeleteBuffers(1, &indexBuffer);
        device->DeleteVBO(vbo);
        TEVLO_DELETE(device, kMemGfxDevice);
        SetGLESMainContext(nullptr);
    }

    GfxDeviceGLES* device = nullptr;
    VBO* vbo = nullptr;
    ChannelBindings bindings;
    std::vector<std::vector<float>> worlds;
    std::vector<GLint> matrixUniforms;
    GLuint program = 0, vertexBuffer = 0, indexBuffer = 0;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_DeviceDrawsES2(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state)
        benchscene::DrawDeviceFrame(*s.device, *s.vbo, s.bindings, s.worlds);
    state.SetItemsProcessed(state.iterations() * kDraws);
    NameBaseline(state, "BM_DirectGLDrawsES2", 1.3);
}

// What one draw of the device amounts to in GL: the matrix into each matrix
// uniform of the program, both attributes, the index buffer and the draw.
void BM_DirectGLDrawsES2(benchmark::State& state)
{
    Scene& s = GetScene();
    gGL.UseProgram(s.program);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            const float* m = s.worlds[size_t(i)].data();
            for (GLint location : s.matrixUniforms)
                gGL.UniformMatrix4fv(location, 1, GL_FALSE, m);
            gGL.BindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
            gGL.EnableVertexAttribArray(0);
            gGL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), nullptr);
            gGL.EnableVertexAttribArray(1);
            gGL.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ColorVertex), reinterpret_cast<const void*>(12));
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
            gGL.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        gGL.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
} // namespace

BENCHMARK(BM_DeviceDrawsES2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectGLDrawsES2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
