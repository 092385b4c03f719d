#pragma once
#include <string>
#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GfxDeviceMetal;

// Value types of Metal program parameters.
enum MetalParamType
{
    kMetalParamFloat = 0,
    kMetalParamInt = 1,
    kMetalParamBool = 2,
    kMetalParamHalf = 3,
    kMetalParamShort = 4,
};

// A Metal program: its library's entry function per fog mode.
class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal(ShaderType kind, std::string text);
    void ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer) override;

    bool LoadFunction(const MTLLibrary& library, const char* entry, int fogMode);
    // The function for a fog mode, patching and compiling the variant on
    // first use; the plain function when that fails.
    const MTLRef<MTLFunction>& GetFunctionForFog(int fogMode);
    // Writes the parameters' constant-buffer values (from the value stream,
    // or the built-in values without one) into the constant ring's block.
    // Answers where the stream continues.
    const UInt8* WriteConstants(const GpuProgramParameters& params, const UInt8* stream);
    ShaderType GetKind() const { return m_Kind; }
    UInt32 GetFogFailureMask() const { return m_FogFailed; }
    const std::string& GetText() const { return m_Text; }

private:
    MTLRef<MTLFunction> m_Functions[4];
    ShaderType m_Kind;
    std::string m_Text;
    UInt32 m_FogFailed = 0;
};

// Compiles a library on the context's device; errors and the text go to the
// console.
MTLRef<MTLLibrary> MetalCompileLibrary(const std::string& text);
// Program text "metal_vs\n..." or "metal_fs\n..." from the shader pipeline.
GpuProgramMetal* CreateGpuProgramMetal(const std::string& text);
GpuProgramMetal* CreateGpuProgramMetalFromText(ShaderType kind, const std::string& text, const char* entry);
GpuProgramMetal* CreateGpuProgramMetalFromLibrary(ShaderType kind, const MTLLibrary& library, const char* entry);
// The factory installed for renderer 16.
GpuProgram* MetalGpuProgramFactory(const std::string& source, CreateGpuProgramOutput& output);

// Fog patching of program text (the whole text, tag line included); false
// when a marker is missing.
bool PatchVertexShaderFogMetal(std::string& text, int fogMode);
bool PatchFragmentShaderFogMetal(std::string& text);

// Saturating conversions of constant values: NaN gives 0.
int32_t MetalFloatToInt(float v);
int16_t MetalFloatToShort(float v);
