// Parsing shader text into its parsed tree, in bytes per second, beside the
// baseline of reading the same bytes once (a byte sum), so the figure is a
// ratio. The corpus is one shader with properties, categories, several
// subshaders and passes with state commands, texture stages and programs of
// many sub-programs.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <string>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderParser.h"

namespace
{
// Shader text is assembled once by string concatenation, kept in a function-local static, and then
// either parsed into a tree or summed byte by byte. Both benchmarks take the same string and
// report bytes processed by its size, so their rates compare directly. The corpus is built on the
// first call of Corpus, ahead of the timed loop.
std::string MakeCorpus()
{
    std::string s = "Shader \"Bench/Corpus\" {\n Properties {\n";
    // Each turn adds two properties, a range and a texture, so the block holds 80 in all.
    for (int i = 0; i < 40; ++i)
        s += "  [Header(Group)] _Prop" + std::to_string(i) + " (\"Property " + std::to_string(i) +
            "\", Range (0, 1)) = 0.5\n  _Tex" + std::to_string(i) + " (\"Texture\", 2D) = \"white\" { TexGen CubeReflect }\n";
    s += " }\n Category {\n  Tags { \"Queue\" = \"Transparent\" }\n  Blend SrcAlpha OneMinusSrcAlpha\n";
    for (int sub = 0; sub < 6; ++sub)
    {
        // The LOD values run 0, 100, up to 500 over the six subshaders.
        s += "  SubShader {\n   LOD " + std::to_string(100 * sub) + "\n";
        for (int pass = 0; pass < 4; ++pass)
        {
            s += "   Pass {\n    Name \"P" + std::to_string(pass) + "\" /* a comment */ ZWrite Off ZTest LEqual Cull Back\n"
                 "    Fog { Mode Linear Range 1, 10 } Stencil { Ref 2 Comp Always Pass Replace }\n"
                 "    Material { Diffuse (1, 1, 1, 1) Shininess [_Shininess] }\n"
                 "    Program \"vp\" {\n";
            // Eight sub-programs in each of 4 passes in each of 6 subshaders make 192, each with
            // its own quoted GLSL body.
            for (int k = 0; k < 8; ++k)
                s += "     SubProgram \"gles \" { Keywords { \"KW_" + std::to_string(k) + "\" } Bind \"vertex\" Vertex"
                     " Matrix 0 [glstate_matrix_mvp] Vector 4 [_MainTex_ST] \"!!GLES\n"
                     "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n\" }\n";
            s += "    }\n    SetTexture [_MainTex] { combine texture * primary Double, texture }\n"
                 "    SetTexture [_Tex1] { ConstantColor (1, 0, 0, 1) combine previous lerp (texture) constant }\n   }\n";
        }
        s += "  }\n";
    }
    s += " }\n Fallback \"Diffuse\"\n}\n";
    return s;
}

const std::string& Corpus()
{
    // The comma operator starts the runtime before the text is made, and the static makes both
    // happen once.
    static const std::string corpus = (InitializePlayerRuntime(), MakeCorpus());
    return corpus;
}

void BM_ParseShaderText(benchmark::State& state)
{
    const std::string& text = Corpus();
    for (auto _ : state)
    {
        // A fresh list for each parse, so messages cannot pile up from one iteration to the next.
        ShaderErrors errors;
        Prismcode::ParserShader* parsed = Prismcode::ParseShaderText(text.data(), text.size(), kGfxRendererOpenGLES20, errors);
        if (parsed == nullptr)
            state.SkipWithError("corpus did not parse");
        benchmark::DoNotOptimize(parsed);
        // The caller owns the parsed tree. Freeing it sits inside the loop, so the figure covers
        // parsing and destruction together.
        Prismcode::DestroyParserShader(parsed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    NameBaseline(state, "BM_ReadShaderBytes");
}
BENCHMARK(BM_ParseShaderText);

// Baseline: one read of every byte.
void BM_ReadShaderBytes(benchmark::State& state)
{
    const std::string& text = Corpus();
    for (auto _ : state)
    {
        // Unsigned, so wrapping on a long text is well defined; the value matters only as
        // something the compiler must compute.
        uint32_t sum = 0;
        for (unsigned char c : text)
            sum += c;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadShaderBytes);
}

BENCHMARK_MAIN();
