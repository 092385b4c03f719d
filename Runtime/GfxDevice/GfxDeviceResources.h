#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct BuiltinShaderParamValues;
class ShaderValueSource;

// The map from TextureID to a back end's native texture record (for OpenGL
// ES the GL texture name). Made once, at the first device reset, and shared by
// all devices of the process; touched only by the thread that owns the device.
using TextureIDMap = std::unordered_map<TextureID, void*, std::hash<TextureID>, std::equal_to<TextureID>,
    StlAllocatorWithLabel<std::pair<const TextureID, void*>, kMemGfxDevice>>;
TextureIDMap& GetTextureIDMap();
// Drops an id's entry (the back ends' DeleteTexture).
void RemoveTextureIDRecord(TextureID id);

// The bytes the back ends' textures (render textures apart, which their
// owners count) hold, by texture id: an upload records its size, replacing
// the id's earlier one, a delete forgets it. The total is read on any thread:
// the main thread's shadow-map budget reads it while a render thread uploads.
void RecordTextureMemoryBytes(TextureID id, uint64_t bytes);
void ForgetTextureMemoryBytes(TextureID id);
int64_t GetTextureMemoryBytes();

// The bytes of a per-draw property block: its 16-byte property descriptions
// and its float values.
struct GfxPropertyBlockView
{
    const UInt8* descriptions = nullptr;
    size_t descriptionBytes = 0;
    const float* values = nullptr;
    size_t valueCount = 0;
};
bool GetShaderPropertyBlockView(const ShaderPropertyBlock& block, GfxPropertyBlockView& outView);

// The values of the shader system's property sheets, which the threaded
// client resolves state and program values against. `ofSheet` answers a
// material's sheet, or for none an empty sheet whose values come from the
// global one and are reported as global (a display list looks them up again
// when it is played); `global` answers the global sheet. Installed by the
// shader runtime, which owns the sheets; without it every value is a
// default.
struct ShaderValueSources
{
    const ShaderValueSource& (*ofSheet)(const Prismcode::PropertySheet* sheet);
    const ShaderValueSource& (*global)();
};
void SetShaderValueSources(const ShaderValueSources* sources);
const ShaderValueSource& GetSheetValues(const Prismcode::PropertySheet* sheet);
const ShaderValueSource& GetGlobalSheetValues();

// Releases a device's built-in texture environments when it is destroyed;
// installed by the shader runtime that creates them.
using BuiltinTexEnvReleaseFunction = void (*)(Prismcode::TexEnv* texEnv);
void SetBuiltinTexEnvReleaseFunction(BuiltinTexEnvReleaseFunction function);
void ReleaseBuiltinTexEnvs(BuiltinShaderParamValues& values);

// Reads fixed-function texture stages, whose record belongs to the shader
// system: the two combiner words of stage `index`, and (with a sheet) the
// stage's texture binding and constant colour. Installed by the shader
// runtime; without it stages replace the colour by the texture and bind
// nothing.
struct TextureCombinerStageReader
{
    void (*readWords)(const TextureCombinerDesc* stages, int32_t index, UInt32& outColor, UInt32& outAlpha);
    void (*resolve)(const TextureCombinerDesc* stages, int32_t index, const Prismcode::PropertySheet* props,
        Prismcode::TextureBinding& outBinding, float outColor[4]);
    // Whether the device can sample stage `index` as the sheet gives its
    // texture (dimension and tex-gen); none answers yes.
    bool (*isStageSupported)(const TextureCombinerDesc* stages, int32_t index, const Prismcode::PropertySheet* props) = nullptr;
    // The tex-gen mode of stage `index`'s texture property in the sheet; -1
    // when the sheet has no such texture.
    int32_t (*stageTexGen)(const TextureCombinerDesc* stages, int32_t index, const Prismcode::PropertySheet* props) = nullptr;
};
void SetTextureCombinerStageReader(const TextureCombinerStageReader* reader);
const TextureCombinerStageReader* GetTextureCombinerStageReader();
