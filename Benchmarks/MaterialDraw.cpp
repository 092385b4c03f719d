// 10,000 draws per frame of a small textured mesh with one material on the
// ES 3.0 device (Mesa): each draw applies the material's pass through
// Material::SetPass and draws through the device, as a renderer does. Beside
// it, the GL calls one such draw amounts to, written by hand with everything
// prepared beforehand: the pass (its program, render state, texture and
// loose uniforms) set again for every draw, as a render loop applies each
// renderer's material, the object's matrix times the camera's into the
// uniform block, then the draw. The goal is a ratio of at most 1.3.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/GLESBenchScene.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureModule.h"

// The class registry's own header cannot sit beside the graphics headers
// (they name some of the same constants).
void RegisterAllClasses();

namespace
{
constexpr int kDraws = 10000;
using benchscene::kIdentity;

const char* const kShaderText = R"shader(
Shader "Bench/Tinted" {
  Properties { _Color ("Tint", Color) = (1, 1, 1, 1) _MainTex ("Base", 2D) = "white" {} }
  SubShader { Pass { Cull Off ZTest Always ZWrite Off
    SetTexture [_MainTex] { ConstantColor [_Color] combine texture * constant } } }
}
)shader";

// Column-major 4x4 matrices: out = a x b.
void Multiply4x4(const float* a, const float* b, float* out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}

struct Vertex
{
    float x, y, z;
    float u, v;
};

struct Scene
{
    Scene()
    {
        InitializePlayerRuntime();
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        RegisterAllClasses();
        Object::RegisterClassesAndBuildTables();
        Prismcode::InitPrismcode();
        InstallShaderAssetSeams();

        device = benchscene::CreateDeviceGLES30(false);
        SetGfxDevice(device);

        errorShader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        errorShader->SetScriptText("Shader \"Hidden/Bench Error\" { SubShader { Pass { Color (1, 0, 1, 1) } } }");
        Shader::SetErrorShader(errorShader);
        shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(kShaderText);

        const UInt8 texels[16] = {200, 100, 50, 255, 40, 80, 160, 255, 255, 255, 255, 255, 0, 128, 64, 255};
        texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0);
        std::memcpy(texture->GetRawImageData(), texels, sizeof(texels));
        texture->GetSettingsNoApply().m_FilterMode = kTexFilterNearest;
        texture->GetSettingsNoApply().m_WrapMode = kTexWrapClamp;
        texture->UpdateImageDataDontTouchMipmap();
        material = Material::CreateMaterial(shader, 0);
        material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f));
        material->SetMainTexture(texture);

        const std::vector<Vertex> vertices = {{-0.02f, -0.02f, 0.5f, 0, 0}, {0.02f, -0.02f, 0.5f, 1, 0}, {0.02f, 0.02f, 0.5f, 1, 1},
            {-0.02f, 0.02f, 0.5f, 0, 1}};
        const UInt16 indices[6] = {0, 1, 2, 0, 2, 3};
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
        data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        data.streams[0].stride = sizeof(Vertex);
        data.buffer = reinterpret_cast<UInt8*>(const_cast<Vertex*>(vertices.data()));
        data.bufferSize = int32_t(sizeof(Vertex) * vertices.size());
        data.vertexCount = 4;
        vbo = device->CreateVBO();
        vbo->UpdateVertexData(data);
        IndexBufferData ib;
        ib.indices = const_cast<UInt16*>(indices);
        ib.count = 6;
        vbo->UpdateIndexData(ib);
        worlds = benchscene::GridWorldMatrices(kDraws);

        // The baseline's GL objects, taken from what one device draw leaves
        // bound: the program and its uniform block.
        const ChannelBindings* channels = material->SetPass(0, 0);
        vbo->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
        GLint current = 0;
        gGL.GetIntegerv(GL_CURRENT_PROGRAM, &current);
        program = GLuint(current);
        GLint boundTexture = 0;
        gGL.GetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
        glTexture = GLuint(boundTexture);
        for (PassToggle& t : toggles)
            t.on = gGL.IsEnabled(t.capability) == GL_TRUE;
        gGL.GetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        gGL.GetIntegerv(GL_DEPTH_WRITEMASK, &depthWrite);
        // The program's uniforms outside its block, with the values the pass
        // left in them (the stage's constant colour among them).
        GLint uniformCount = 0;
        gGL.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
        for (GLint u = 0; u < uniformCount; ++u)
        {
            char name[128];
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            gGL.GetActiveUniform(program, GLuint(u), sizeof(name), &length, &size, &type, name);
            const GLint location = gGL.GetUniformLocation(program, name);
            if (location < 0 || type != GL_FLOAT_VEC4)
                continue;
            LooseUniform loose;
            loose.location = location;
            gGL.GetUniformfv(program, location, loose.value);
            looseUniforms.push_back(loose);
        }
        Multiply4x4(device->GetDeviceProjectionMatrix(), device->GetViewMatrix(), viewProjection);
        gGL.GenBuffers(1, &vertexBuffer);
        gGL.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Vertex) * vertices.size()), vertices.data(), GL_STATIC_DRAW);
        gGL.GenBuffers(1, &indexBuffer);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gGL.GenBuffers(1, &uniformBuffer);
        GLint blocks = 0;
        gGL.GetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        if (blocks > 0)
            gGL.GetActiveUniformBlockiv(program, 0, GL_UNIFORM_BLOCK_DATA_SIZE, &blockSize);
        blockData.assign(size_t(blockSize > 0 ? blockSize : 64), 0);
        if (const char* trace = std::getenv("TEVLO_BENCH_TRACE"))
        {
            (void)trace;
            ClearGLESTrace();
            StartGLESTrace();
            for (int i = 0; i < 2; ++i)
            {
                device->SetWorldMatrix(worlds[size_t(i)].data());
                const ChannelBindings* c = material->SetPass(0, 0);
                vbo->DrawVBO(*c, 0, 6, kPrimitiveTriangles, 0, 4);
            }
            StopGLESTrace();
            for (const std::string& call : GetGLESTrace())
                std::printf("%s\n", call.c_str());
            for (const LooseUniform& u : looseUniforms)
                std::printf("uniform %d = (%g, %g, %g, %g)\n", u.location, u.value[0], u.value[1], u.value[2], u.value[3]);
        }
        // One frame of each kind first, so neither side pays for the driver's
        // first-use work.
        for (int i = 0; i < kDraws; ++i)
        {
            device->SetWorldMatrix(worlds[size_t(i)].data());
            vbo->DrawVBO(*material->SetPass(0, 0), 0, 6, kPrimitiveTriangles, 0, 4);
        }
        gGL.Finish();
    }

    GfxDeviceGLES* device = nullptr;
    Shader* errorShader = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
    Texture2D* texture = nullptr;
    VBO* vbo = nullptr;
    std::vector<std::vector<float>> worlds;
    GLuint program = 0, glTexture = 0, vertexBuffer = 0, indexBuffer = 0, uniformBuffer = 0;
    GLint blockSize = 0;
    std::vector<UInt8> blockData;
    // The render state the engine's pass leaves on, the program's vec4
    // uniforms and the camera: what the hand-written draws set for each draw.
    struct PassToggle
    {
        GLenum capability;
        bool on;
    };
    PassToggle toggles[4] = {{GL_BLEND, false}, {GL_CULL_FACE, false}, {GL_DEPTH_TEST, false}, {GL_STENCIL_TEST, false}};
    GLint depthFunc = GL_ALWAYS, depthWrite = 0;
    struct LooseUniform
    {
        GLint location;
        float value[4];
    };
    std::vector<LooseUniform> looseUniforms;
    float viewProjection[16];
};

// Made once and kept for the process: the benchmarks share one context.
Scene& GetScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

void BM_MaterialSetPassDraws(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state)
    {
        s.device->BeginFrame();
        for (int i = 0; i < kDraws; ++i)
        {
            s.device->SetWorldMatrix(s.worlds[size_t(i)].data());
            const ChannelBindings* channels = s.material->SetPass(0, 0);
            s.vbo->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        s.device->EndFrame();
        gGL.Finish();
    }
    NameBaseline(state, "BM_HandWrittenGLDraws", 1.3);
    state.SetItemsProcessed(state.iterations() * kDraws);
}

// What one draw of the material amounts to in GL: the pass (program, render
// state, texture on unit 0 and the program's loose uniforms), the object's
// matrix times the camera's into the uniform block, both attribute pointers,
// the index buffer and the draw.
void BM_HandWrittenGLDraws(benchmark::State& state)
{
    Scene& s = GetScene();
    gGL.EnableVertexAttribArray(0);
    gGL.EnableVertexAttribArray(3);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            gGL.UseProgram(s.program);
            for (const Scene::PassToggle& t : s.toggles)
                (t.on ? gGL.Enable : gGL.Disable)(t.capability);
            gGL.DepthFunc(GLenum(s.depthFunc));
            gGL.DepthMask(s.depthWrite != 0 ? GL_TRUE : GL_FALSE);
            gGL.ActiveTexture(GL_TEXTURE0);
            gGL.BindTexture(GL_TEXTURE_2D, s.glTexture);
            for (const Scene::LooseUniform& u : s.looseUniforms)
                gGL.Uniform4fv(u.location, 1, u.value);
            float mvp[16];
            Multiply4x4(s.viewProjection, s.worlds[size_t(i)].data(), mvp);
            std::memcpy(s.blockData.data(), mvp, sizeof(mvp));
            gGL.BindBuffer(GL_UNIFORM_BUFFER, s.uniformBuffer);
            gGL.BufferData(GL_UNIFORM_BUFFER, GLsizeiptr(s.blockData.size()), s.blockData.data(), GL_DYNAMIC_DRAW);
            gGL.BindBufferBase(GL_UNIFORM_BUFFER, 0, s.uniformBuffer);
            gGL.BindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
            gGL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
            gGL.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(12));
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
            gGL.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        gGL.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
} // namespace

BENCHMARK(BM_MaterialSetPassDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandWrittenGLDraws)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
