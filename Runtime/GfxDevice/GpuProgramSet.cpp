/*
 * Builds and frees one program variant together with its parameter sets. Both constructors
 * allocate the sets before copying the given parameters into slot 0, because params[0] is null
 * until then. The destructor and each reallocation go through DeleteParameterSets, which copes
 * with one set shared by several slots.
 */
#include "Runtime/GfxDevice/GpuProgramSet.h"
#include "Runtime/GfxDevice/GfxDevice.h"

GpuProgramSet::GpuProgramSet(const std::string& programText, GpuProgramErrorSink* errors)
{
    CreateGpuProgramOutput output;
    output.SetErrorSink(errors);
    if (IsGfxDevice())
        program = GetGfxDevice().CreateGpuProgram(programText, output);
    AllocateParameterSets(output.perFogModeParamsEnabled);
    if (GpuProgramParameters* created = output.GetParams())
        *params[0] = *created;
    if (ChannelBindings* bindings = output.GetChannelBindings())
        channels = *bindings;
}

GpuProgramSet::GpuProgramSet(GpuProgram* prog, GpuProgramParameters* initial, const ChannelBindings* bindings, int32_t perFogMode)
    : program(prog)
{
    AllocateParameterSets(perFogMode);
    if (initial != nullptr)
        *params[0] = *initial;
    if (bindings != nullptr)
        channels = *bindings;
}

GpuProgramSet::~GpuProgramSet()
{
    if (program != nullptr)
    {
        // Program factories allocate under the shader label; the set owns it.
        TEVLO_DELETE(program, kMemShader);
        program = nullptr;
    }
    DeleteParameterSets();
}

void GpuProgramSet::DeleteParameterSets()
{
    for (int i = 0; i < kFogModeCount; ++i)
    {
        GpuProgramParameters* p = params[i];
        if (p == nullptr)
            continue;
        // Clearing each later slot with the same pointer keeps a shared set from being deleted
        // more than once: with one set in slots 0 to 3, i = 0 empties all four, and i = 1 to 3
        // then find null and go on.
        for (int j = i; j < kFogModeCount; ++j)
            if (params[j] == p)
                params[j] = nullptr;
        TEVLO_DELETE(p, kMemShader);
    }
}

void GpuProgramSet::AllocateParameterSets(int32_t perFogModeIndicator)
{
    DeleteParameterSets();
    if (perFogModeIndicator == 1)
        for (GpuProgramParameters*& p : params)
            p = TEVLO_NEW(GpuProgramParameters, kMemShader)();
    else
    {
        GpuProgramParameters* shared = TEVLO_NEW(GpuProgramParameters, kMemShader)();
        for (GpuProgramParameters*& p : params)
            p = shared;
    }
}
