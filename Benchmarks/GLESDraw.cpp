// 10,000 small mesh draws per frame on the ES 3.0 device (Mesa): through the
// device's draw path (world matrix, set-up, fixed-function program, buffer
// binding, draw) beside the same GL calls issued directly with everything
// prepared beforehand. The goal is a ratio of at most 1.3.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <cstring>
#include <vector>
#include "Benchmarks/GLESBenchScene.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
// The device's draw path is timed against a hand-written GL loop that draws the same quads with
// the same matrices. Scene prepares both sides: it draws once through the device, reads back the
// program that draw selected, then makes its own vertex, index and uniform buffers for the direct
// loop. The direct loop therefore depends on that first draw having happened. Both benchmarks
// finish GL once per frame of 10,000 draws, so their times cover the same span of work.
constexpr int kDraws = 10000;

using devicetest::ColorVertex;

struct Scene
{
    Scene()
    {
        InitializePlayerRuntime();
        device = benchscene::CreateDeviceGLES30(true);

        vbo = benchscene::CreateColorQuadVBO(*device);
        bindings = devicetest::ColorVertexBindings();
        worlds = benchscene::GridWorldMatrices(kDraws);

        // The baseline: the same program, buffers and uniform block, made
        // once.
        vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        // The draw above made the device choose and bind a program, so the current one is what the
        // direct loop must use to run the same shaders.
        GLint current = 0;
        gGL.GetIntegerv(GL_CURRENT_PROGRAM, &current);
        program = GLuint(current);
        gGL.GenBuffers(1, &vertexBuffer);
        gGL.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(ColorVertex) * benchscene::kColorQuad.size()), benchscene::kColorQuad.data(),
            GL_STATIC_DRAW);
        gGL.GenBuffers(1, &indexBuffer);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(benchscene::kQuadIndices), benchscene::kQuadIndices, GL_STATIC_DRAW);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gGL.GenBuffers(1, &uniformBuffer);
        blockSize = 0;
        GLint blocks = 0;
        gGL.GetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        // The size comes from the program's first uniform block. Without a block the buffer falls
        // back to 64 bytes, exactly the 16 floats the loop copies into it.
        if (blocks > 0)
            gGL.GetActiveUniformBlockiv(program, 0, GL_UNIFORM_BLOCK_DATA_SIZE, &blockSize);
        blockData.assign(size_t(blockSize > 0 ? blockSize : 64), 0);
        gGL.Finish();
    }
    ~Scene()
    {
        // These buffers belong to the Scene and not to the device, so they are deleted by hand
        // while the context is still current.
        gGL.DeleteBuffers(1, &vertexBuffer);
        gGL.DeleteBuffers(1, &indexBuffer);
        gGL.DeleteBuffers(1, &uniformBuffer);
        device->DeleteVBO(vbo);
        TEVLO_DELETE(device, kMemGfxDevice);
        SetGLESMainContext(nullptr);
    }

    GfxDeviceGLES* device = nullptr;
    VBO* vbo = nullptr;
    ChannelBindings bindings;
    std::vector<std::vector<float>> worlds;
    GLuint program = 0, vertexBuffer = 0, indexBuffer = 0, uniformBuffer = 0;
    GLint blockSize = 0;
    std::vector<UInt8> blockData;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_DeviceDraws(benchmark::State& state)
{
    Scene& s = GetScene();
    // The frame makes one draw per matrix, and worlds holds kDraws of them, which is why the item
    // count below uses kDraws.
    for (auto _ : state)
        benchscene::DrawDeviceFrame(*s.device, *s.vbo, s.bindings, s.worlds);
    state.SetItemsProcessed(state.iterations() * kDraws);
    NameBaseline(state, "BM_DirectGLDraws", 1.3);
}

// What one draw of the device amounts to in GL: the matrix into the uniform
// block, the block bound, both attributes, the index buffer and the draw.
void BM_DirectGLDraws(benchmark::State& state)
{
    Scene& s = GetScene();
    // Bound once outside the timed loop, as nothing in the loop changes the program; frames drawn
    // by the other benchmark may have left a different one current.
    gGL.UseProgram(s.program);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            const float* m = s.worlds[size_t(i)].data();
            // The matrix fills the first 64 bytes; the rest of a larger block keeps the zeros it
            // was given in the constructor.
            std::memcpy(s.blockData.data(), m, sizeof(float) * 16);
            gGL.BindBuffer(GL_UNIFORM_BUFFER, s.uniformBuffer);
            // Respecifying the whole store lets the driver supply fresh memory while earlier draws
            // still read the old contents, where overwriting in place could make it wait.
            gGL.BufferData(GL_UNIFORM_BUFFER, GLsizeiptr(s.blockData.size()), s.blockData.data(), GL_DYNAMIC_DRAW);
            // Shaders read a block through an indexed binding point, which the plain BindBuffer
            // above does not select by itself.
            gGL.BindBufferBase(GL_UNIFORM_BUFFER, 0, s.uniformBuffer);
            gGL.BindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
            gGL.EnableVertexAttribArray(0);
            gGL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), nullptr);
            gGL.EnableVertexAttribArray(1);
            // The colour starts after three position floats, at byte 12, and GL_TRUE maps its
            // bytes to 0..1, so 255 arrives as 1.0.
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

BENCHMARK(BM_DeviceDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectGLDraws)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
