/*
 * Takes shader text to a runtime shader in two stages: ParseShaderText makes a parsed tree, and
 * BuildRuntimeShader makes default properties, subshaders, fallback and dependencies from it.
 * ParseShader runs both, but stops after the first when an error, as opposed to a warning, is
 * held. The current name, the root parser state and the lookup scope are shared globals.
 */
#include "Runtime/Shaders/ShaderLanguage/ShaderParser.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StackAllocator.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderParseContext.h"

int ParseShaderGrammar(ShaderParseContext* ctx);

namespace Prismcode
{
std::string CurrentShaderName;

namespace
{
// The lookup for fallbacks and dependencies goes through RuntimeShader's
// name-only function; the list and flag of the build in progress ride here
// (saved and restored around nested builds).
struct LookupScope
{
    ShaderDependencyList* dependencies = nullptr;
    bool baked = false;
};
LookupScope g_Lookup;

const RuntimeShader* LookupForRuntime(const std::string& name)
{
    // Outside a build there is no list to search, so no name is found.
    if (g_Lookup.dependencies == nullptr)
        return nullptr;
    return FindShaderForParser(name, *g_Lookup.dependencies, g_Lookup.baked);
}
}

void DestroyParserShader(ParserShader* parsed)
{
    TEVLO_DELETE(parsed, kMemShader);
}

ParserShader* ParseShaderText(const char* text, size_t length, int32_t renderer, ShaderErrors& errors)
{
    // The length test comes first so that shorter text is not read past its end; text of exactly
    // three bytes may become empty.
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    ShaderParseContext ctx;
    ctx.renderer = renderer;
    ParserShaderState root;
    // The root state lives in this frame, so it must be taken out again before the function
    // returns.
    PushRootState(&root);
    ctx.errors = &errors;
    CurrentShaderName.clear();
    ctx.shader = TEVLO_NEW(ParserShader, kMemShader)();
    StackAllocator strings(32768, "ALLOC_TEMP_STRINGS");
    ctx.strings = &strings;

    // Zero means success; starting at 1 makes a scan that could not begin count as a failure.
    int status = 1;
    if (BeginShaderScan(&ctx, text, length))
        status = ParseShaderGrammar(&ctx);
    EndShaderScan(&ctx);

    ctx.strings = nullptr;
    // Programs written outside any pass are dropped with the next pass or here.
    for (ParserProgram*& slot : ctx.programSlots)
    {
        TEVLO_DELETE(slot, kMemShader);
        slot = nullptr;
    }
    ParserShader* parsed = ctx.shader;
    ctx.shader = nullptr;
    ctx.errors = nullptr;
    PushRootState(nullptr);

    if (status != 0)
    {
        // A failed parse may have filled part of the tree, which is of no use to the caller.
        DestroyParserShader(parsed);
        return nullptr;
    }
    return parsed;
}

RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, ShaderDependencyList& dependencies, bool baked, ShaderErrors& errors,
    Shader* shader)
{
    // A baked build searches the list it is given, so only an unbaked one may empty it and let the
    // lookups refill it.
    if (!baked)
        dependencies.clear();
    // Nested parses from inside the lookups change CurrentShaderName.
    const std::string shaderName = parsed.name;
    RuntimeShader* runtime = TEVLO_NEW(RuntimeShader, kMemShader)();
    // The first test keeps a shader with neither name nor fallback from being warned about. A
    // shader naming itself only gets a warning and goes on without a fallback.
    if (parsed.fallbackName.empty() || parsed.fallbackName != parsed.name)
        runtime->GetFallbackName() = parsed.fallbackName;
    else
        errors.AddShaderError("can't fallback to the same shader name '" + parsed.fallbackName + "'", 0, true, false);
    runtime->GetCustomEditorName() = parsed.customEditorName;
    runtime->GetDependencies() = parsed.dependencies;

    PropertySheet* sheet = TEVLO_NEW(PropertySheet, kMemShader)();
    for (const ParserProperty& p : parsed.properties)
    {
        const int32_t id = FastPropertyName(p.name.c_str()).index;
        switch (p.kind)
        {
        case kParserPropertyColor:
            // The mark is what sets a color apart from a vector, which stores its four floats the
            // same way.
            sheet->AddColorProperty(id);
            sheet->SetVector(id, p.value);
            break;
        case kParserPropertyVector: sheet->SetVector(id, p.value); break;
        case kParserPropertyFloat:
        // Only the default value is stored; the limits of a range do not reach the sheet.
        case kParserPropertyRange: sheet->SetFloat(id, p.value[0]); break;
        case kParserPropertyTexture:
            sheet->AddTexEnvFromDeclaration(id, p.matrixName.c_str(), p.defaultTextureName.c_str(), p.dimension, p.texGen);
            break;
        default: break;
        }
    }
    runtime->SetDefaultProperties(sheet);

    const LookupScope saved = g_Lookup;
    g_Lookup.dependencies = &dependencies;
    g_Lookup.baked = baked;
    for (const ParserSubShader* parsedSub : parsed.subShaders)
        if (SubShader* sub = BuildSubShader(*parsedSub, dependencies, baked, errors, shader))
            runtime->AddSubShader(sub);
    // Both calls must run before g_Lookup is restored, since LookupForRuntime reads this build's
    // list and flag from it.
    runtime->ResolveFallback(LookupForRuntime, shaderName);
    runtime->CheckDependenciesAndPrune(LookupForRuntime, shaderName);
    g_Lookup = saved;
    return runtime;
}

RuntimeShader* ParseShader(const char* text, size_t length, ShaderDependencyList& dependencies, bool baked, ParserShader*& outParsed,
    ShaderErrors& errors, int32_t renderer, Shader* shader)
{
    // Persistent messages stay, so a persistent error still stops the build at the HasErrors test
    // below.
    errors.ClearNonPersistent();
    ParserShader* parsed = ParseShaderText(text, length, renderer, errors);
    outParsed = parsed;
    if (parsed == nullptr || errors.HasErrors())
        return nullptr;
    RuntimeShader* runtime = BuildRuntimeShader(*parsed, dependencies, baked, errors, shader);
    if (runtime->GetSubShaderCount() > 0)
        return runtime;
    // With Fallback Off, having nothing to run is accepted in silence; otherwise it is a warning
    // tied to no line.
    if (!parsed->fallbackOff)
        errors.AddShaderError("No subshaders can run on this graphics card", -1, true, false);
    TEVLO_DELETE(runtime, kMemShader);
    return nullptr;
}
}
