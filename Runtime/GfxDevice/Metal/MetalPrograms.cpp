/*
 * Compiles Metal shader text into functions, derives fog variants by editing that text, and feeds
 * programs their constants and textures. Slot 0 of a program holds the function without fog; slots
 * 1 to 3 are filled on first request from a patched copy of the stored text, with slot 0 as the
 * fallback. Applying a program reads one value stream front to back, constants first and textures
 * after, so its layout must match the parameter lists item for item.
 */
#include "Runtime/GfxDevice/Metal/MetalPrograms.h"
#include <cmath>
#include <cstring>
#include "Runtime/Core/Half.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/TextureBinding.h"

GfxDeviceMetal* GetMetalDeviceInstance();

namespace
{
const char kEntryName[] = "xlatMtlMain";
// "metal_vs\n": the tag and its line break.
const size_t kTagLength = 9;

// Acts on the first match only, and leaves the text untouched when the marker is missing.
bool InsertBefore(std::string& text, const char* marker, const std::string& insert)
{
    const size_t at = text.find(marker);
    if (at == std::string::npos)
        return false;
    text.insert(at, insert);
    return true;
}

// The new member goes last, ahead of the first "};" after the struct's start.
bool InsertIntoStruct(std::string& text, const char* structStart, const char* insert)
{
    const size_t at = text.find(structStart);
    if (at == std::string::npos)
        return false;
    const size_t end = text.find("};", at);
    if (end == std::string::npos)
        return false;
    text.insert(end, insert);
    return true;
}

// The trailing comma is needed because the argument is placed in front of an existing one.
std::string FogBufferArgument(int index)
{
    char buffer[96];
    snprintf(buffer, sizeof(buffer), "constant metalFogStruct& _mtl_fog [[buffer(%d)]], ", index);
    return buffer;
}

// Bytes one parameter item takes in a value stream.
size_t StreamItemSize(const GpuProgramParameters::ValueParameter& p)
{
    // A matrix or array has a 4-byte header and at least 16 floats: a 3x3 matrix takes 4 + 64 = 68
    // bytes, ten float4 take 4 + 160 = 164. The minimum also keeps the fixed 64-byte copy in
    // WriteConstants inside the item.
    if (p.rowCount != 1 || p.arraySize > 1)
        return sizeof(int32_t) + size_t(std::max(int32_t(p.rowCount) * p.arraySize * int32_t(p.colCount), 16)) * sizeof(float);
    return 16;
}
}

int32_t MetalFloatToInt(float v)
{
    // NaN fails both range tests below, and converting it to an integer is undefined, so it is
    // caught first.
    if (std::isnan(v))
        return 0;
    // As a float this limit rounds up to 2147483648, the first value that no longer fits, hence >=
    // and not >.
    if (v >= 2147483647.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(v);
}

int16_t MetalFloatToShort(float v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 32767.0f)
        return INT16_MAX;
    if (v <= -32768.0f)
        return INT16_MIN;
    // Truncates toward zero, so -2.7 becomes -2.
    return int16_t(v);
}

// Edits the text in place, step by step. A false return can leave it half patched, so callers must
// pass a copy they can discard.
bool PatchVertexShaderFogMetal(std::string& text, int fogMode)
{
    if (fogMode < 1 || fogMode > 3)
        return false;
    if (!InsertBefore(text, "vertex xlatMtlShaderOutput", "struct metalFogStruct { float4 fogParams; };\n"))
        return false;
    if (!InsertBefore(text, "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]", FogBufferArgument(6)))
        return false;
    if (!InsertIntoStruct(text, "struct xlatMtlShaderOutput {", "  half fogVar;\n"))
        return false;
    // The fog code reads gl_Position from the output struct, so a shader without it can't be
    // patched.
    if (text.find("float4 gl_Position [[position]]") == std::string::npos)
        return false;
    // Indexed by fog mode: linear, exponential, exponential squared. The result is the share of
    // shader colour kept, 1 meaning no fog. In mode 2 a product of 1 gives exp2(-1) = 0.5; in mode
    // 3 a product of 2 is squared to 4 and gives 0.0625.
    static const char* const kFogCode[4] = {"",
        "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n",
        "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n",
        ("  float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
         "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n")};
    return InsertBefore(text, "return _mtl_o;", kFogCode[fogMode]);
}

// The text doesn't depend on the fog mode. The fogVar member must keep the name and type used in
// the vertex patch, since the two stages are linked through it.
bool PatchFragmentShaderFogMetal(std::string& text)
{
    if (!InsertBefore(text, "fragment xlatMtlShaderOutput", "struct metalFogStruct { half4 fogColor; };\n"))
        return false;
    if (!InsertBefore(text, "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]", FogBufferArgument(1)))
        return false;
    if (!InsertIntoStruct(text, "struct xlatMtlShaderInput {", "  half fogVar;\n"))
        return false;
    // The mix below works on half values, so the colour output has to be a half4.
    if (text.find("half4 _glesFragData_0 [[color(0)]]") == std::string::npos)
        return false;
    // Factor 1 keeps the shader colour and 0 gives pure fog colour; alpha is unchanged.
    return InsertBefore(text, "return _mtl_o;",
        "  _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, _mtl_i.fogVar);\n");
}

MTLRef<MTLLibrary> MetalCompileLibrary(const std::string& text)
{
    MetalContext& context = GetMetalContext();
    if (!context.device)
        return nullptr;
    std::unique_ptr<MTLError> error;
    MTLRef<MTLLibrary> library = context.device->newLibraryWithSource(text, nullptr, &error);
    // An error object doesn't by itself mean failure, as Metal can report warnings this way;
    // callers test the returned library instead.
    if (error)
    {
        ConsolePrintf("%s\n%s\n\n", error->localizedDescription().empty() ? "<unknown>" : error->localizedDescription().c_str(),
            error->localizedFailureReason().c_str());
        ConsolePrintLines(text.c_str());
    }
    return library;
}

GpuProgramMetal::GpuProgramMetal(ShaderType kind, std::string text) : m_Kind(kind), m_Text(std::move(text))
{
    m_ProgramType = kind;
    m_Reserved = 3;
}

// Slots run from 0 to 3. A failed lookup leaves the slot null, which GetFunctionForFog reads as
// not yet built.
bool GpuProgramMetal::LoadFunction(const MTLLibrary& library, const char* entry, int fogMode)
{
    if (fogMode < 0 || fogMode > 3)
        return false;
    m_Functions[fogMode] = library.newFunctionWithName(entry);
    if (!m_Functions[fogMode])
    {
        ConsolePrintf("Metal: Failed to get shader entry point '%s'\n", entry);
        return false;
    }
    return true;
}

// Returns a reference into this program's slots, so it must not outlive the program.
const MTLRef<MTLFunction>& GpuProgramMetal::GetFunctionForFog(int fogMode)
{
    if (fogMode < 1 || fogMode > 3)
        return m_Functions[0];
    if (m_Functions[fogMode])
        return m_Functions[fogMode];
    // One bit per mode, for example 4 for mode 2, stops a failed variant from being patched and
    // compiled again on every request.
    if (m_FogFailed & (1u << fogMode))
        return m_Functions[0];
    std::string text = m_Text;
    const bool patched = m_Kind == kShaderVertex ? PatchVertexShaderFogMetal(text, fogMode) : PatchFragmentShaderFogMetal(text);
    // The stored text still carries its tag, which is cut off only here. The length test keeps
    // substr from throwing on text shorter than the tag.
    MTLRef<MTLLibrary> library = patched && text.size() >= kTagLength ? MetalCompileLibrary(text.substr(kTagLength)) : nullptr;
    if (!library || !LoadFunction(*library, kEntryName, fogMode))
    {
        m_FogFailed |= 1u << fogMode;
        return m_Functions[0];
    }
    return m_Functions[fogMode];
}

// Returns the stream position just past the constants, where the texture bindings start, or null
// when no stream was given. In that case values come from the device's builtin parameters.
const UInt8* GpuProgramMetal::WriteConstants(const GpuProgramParameters& params, const UInt8* stream)
{
    GfxDeviceMetal* device = GetMetalDeviceInstance();
    int32_t blockSize = 0;
    UInt8* block = device != nullptr ? device->GetConstantRing().StageData(m_Kind, blockSize) : nullptr;
    const BuiltinShaderParamValues* builtins = device != nullptr ? &device->GetBuiltinParamValues() : nullptr;

    auto write = [&](const GpuProgramParameters::ValueParameter& p, const float* values, int count) {
        const int32_t type = p.type;
        const int32_t unit = (type == kMetalParamBool) ? 1 : (type == kMetalParamHalf || type == kMetalParamShort) ? 2 : 4;
        // Offsets and counts come from shader text: a write outside the
        // block reserved for this program is refused.
        if (block == nullptr || p.index < 0 || int64_t(p.index) + int64_t(count) * unit > blockSize)
        {
            if (block != nullptr)
                ErrorString("Metal: shader constant lies outside its constant buffer");
            return;
        }
        // The range test covers the whole value: in a 64-byte block a float4 fits at offset 48 (48
        // + 16 = 64) but is dropped at 52. Elements are packed at their own size and copied with
        // memcpy, so the offset needs no alignment.
        UInt8* dst = block + p.index;
        for (int i = 0; i < count; ++i)
        {
            const float v = values[i];
            switch (type)
            {
            case kMetalParamInt:
            {
                const int32_t x = MetalFloatToInt(v);
                std::memcpy(dst + i * 4, &x, 4);
                break;
            }
            // NaN compares unequal to zero, so it needs its own test to count as false.
            case kMetalParamBool: dst[i] = (v != 0.0f && !std::isnan(v)) ? 1 : 0; break;
            case kMetalParamHalf:
            {
                uint16_t h;
                ConvertFloatsToHalves(&v, &h, 1);
                std::memcpy(dst + i * 2, &h, 2);
                break;
            }
            case kMetalParamShort:
            {
                const int16_t x = MetalFloatToShort(v);
                std::memcpy(dst + i * 2, &x, 2);
                break;
            }
            default: std::memcpy(dst + i * 4, &v, 4); break;
            }
        }
    };

    // The stream holds the global list, then every constant buffer's list;
    // Metal programs read constant buffer 0.
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
        if (stream != nullptr)
            stream += StreamItemSize(p);
    const auto& buffers = params.GetConstantBuffers();
    for (size_t cb = 0; cb < buffers.size(); ++cb)
        for (const GpuProgramParameters::ValueParameter& p : buffers[cb].valueParams)
        {
            const bool matrix = p.rowCount != 1 || p.arraySize > 1;
            float values[16] = {};
            if (stream != nullptr)
            {
                // Skips the item's 4-byte header to reach the floats.
                if (matrix)
                    std::memcpy(values, stream + sizeof(int32_t), sizeof(values));
                else
                    std::memcpy(values, stream, 16);
                // Advances for buffers other than 0 too; otherwise the texture bindings would be
                // read from the wrong place.
                stream += StreamItemSize(p);
            }
            else
            {
                // The top two bits of the name are a tag and the low 30 an index, so the vector
                // tag plus 5 selects vectors[5]. A name that matches neither table leaves the
                // values zero, and those zeros are still written.
                const int32_t index = p.name & 0x3FFFFFFF;
                if (builtins != nullptr && !matrix && int32_t(uint32_t(p.name) & 0xC0000000u) == kBuiltinVectorNameTag && index < kShaderVecCount)
                    std::memcpy(values, builtins->vectors[index], 16);
                else if (builtins != nullptr && matrix && int32_t(uint32_t(p.name) & 0xC0000000u) == kBuiltinMatrixNameTag && index < kShaderMatCount)
                    std::memcpy(values, builtins->matrices[index], 64);
            }
            // A vector writes one to four components, so a half vector of three columns fills 6
            // bytes.
            if (cb == 0)
                write(p, values, matrix ? 16 : std::clamp<int>(p.colCount, 1, 4));
        }
    return stream;
}

void GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer)
{
    const UInt8* stream = WriteConstants(params, buffer);
    GfxDeviceMetal* device = GetMetalDeviceInstance();
    // Without a stream there are no bindings to read, so textures stay as they were.
    if (stream == nullptr || device == nullptr)
        return;
    for (const GpuProgramParameters::TextureParameter& t : params.GetTextureParams())
    {
        Prismcode::TextureBinding binding;
        // Copied out because the preceding items can leave the stream at an address not aligned
        // for the struct.
        std::memcpy(&binding, stream, sizeof(binding));
        stream += sizeof(binding);
        device->SetTexture(m_Kind, t.index, t.samplerIndex, binding.textureID, binding.GetDimension(),
            m_Kind == kShaderFragment ? binding.mipBias : 0.0f);
        // The unit range is checked here only for the transform; SetTexture above gets the index
        // as it is.
        if (m_Kind == kShaderFragment && t.index >= 0 && t.index < kMaxSupportedTextureUnits)
            device->SetTextureTransform(t.index, binding.GetDimension(), binding.GetTexGen(), binding.IsIdentityMatrix(), binding.matrix);
    }
}

// Returns a program even when compiling fails, marked as not supported. Text that doesn't start
// with "metal_vs" is taken as a fragment shader.
GpuProgramMetal* CreateGpuProgramMetal(const std::string& text)
{
    const ShaderType kind = text.compare(0, 8, "metal_vs") == 0 ? kShaderVertex : kShaderFragment;
    GpuProgramMetal* program = TEVLO_NEW(GpuProgramMetal, kMemShader)(kind, text);
    MTLRef<MTLLibrary> library = text.size() >= kTagLength ? MetalCompileLibrary(text.substr(kTagLength)) : nullptr;
    if (!library || !program->LoadFunction(*library, kEntryName, 0))
        program->SetNotSupported(true);
    return program;
}

// Expects text without a tag and returns null on failure, unlike CreateGpuProgramMetal.
GpuProgramMetal* CreateGpuProgramMetalFromText(ShaderType kind, const std::string& text, const char* entry)
{
    MTLRef<MTLLibrary> library = MetalCompileLibrary(text);
    return library ? CreateGpuProgramMetalFromLibrary(kind, *library, entry) : nullptr;
}

GpuProgramMetal* CreateGpuProgramMetalFromLibrary(ShaderType kind, const MTLLibrary& library, const char* entry)
{
    // No source text is kept, so patching for fog fails and such a program uses its slot 0
    // function for every fog mode.
    GpuProgramMetal* program = TEVLO_NEW(GpuProgramMetal, kMemShader)(kind, std::string());
    if (!program->LoadFunction(library, entry, 0))
    {
        TEVLO_DELETE(program, kMemShader);
        return nullptr;
    }
    return program;
}

GpuProgram* MetalGpuProgramFactory(const std::string& source, CreateGpuProgramOutput&) { return CreateGpuProgramMetal(source); }
