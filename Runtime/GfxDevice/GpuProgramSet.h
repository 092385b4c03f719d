#pragma once
#include <cstdint>
#include <string>
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

// One keyword variant of a program: the device's GPU program, a parameter
// set per fog mode (four distinct ones, or one shared by all four pointers)
// and the channel bindings the program expects.
struct GpuProgramSet
{
    // Asks the current device for the program; device errors go to errors.
    GpuProgramSet(const std::string& programText, GpuProgramErrorSink* errors);
    // Takes a program that already exists (allocated under kMemShader; the
    // set deletes it), with its parameters (null: an empty set) and bindings.
    GpuProgramSet(GpuProgram* program, GpuProgramParameters* params, const ChannelBindings* channels, int32_t perFogMode = 0);
    ~GpuProgramSet();
    GpuProgramSet(const GpuProgramSet&) = delete;
    GpuProgramSet& operator=(const GpuProgramSet&) = delete;

    void AllocateParameterSets(int32_t perFogModeIndicator);
    GpuProgramParameters& GetParams(int fogMode = 0) { return *params[fogMode >= 0 && fogMode < kFogModeCount ? fogMode : 0]; }
    const GpuProgramParameters& GetParams(int fogMode = 0) const
    {
        return *params[fogMode >= 0 && fogMode < kFogModeCount ? fogMode : 0];
    }

    GpuProgramParameters* params[kFogModeCount] = {nullptr, nullptr, nullptr, nullptr};
    ChannelBindings channels;
    GpuProgram* program = nullptr;

private:
    void DeleteParameterSets();
};
