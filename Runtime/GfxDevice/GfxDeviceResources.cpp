#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureBinding.h"

namespace
{
TextureIDMap* g_TextureIDMap = nullptr;
BuiltinTexEnvReleaseFunction g_TexEnvRelease = nullptr;

using TextureBytesMap = std::unordered_map<TextureID, uint64_t, std::hash<TextureID>, std::equal_to<TextureID>,
    StlAllocatorWithLabel<std::pair<const TextureID, uint64_t>, kMemGfxDevice>>;
std::mutex g_TextureBytesMutex;
TextureBytesMap* g_TextureBytes = nullptr;
// Signed, since replacing a texture by a smaller one adds a negative difference. Relaxed order is
// enough because readers take only the number and reach no other data through it.
std::atomic<int64_t> g_TextureBytesTotal{0};
}

void RecordTextureMemoryBytes(TextureID id, uint64_t bytes)
{
    if (id == 0)
        return;
    std::lock_guard<std::mutex> lock(g_TextureBytesMutex);
    // Lives until the process ends, like the id map.
    if (g_TextureBytes == nullptr)
        g_TextureBytes = TEVLO_NEW(TextureBytesMap, kMemGfxDevice)();
    // A new id starts at 0, so its whole size is added. An id recorded at 4096 bytes and then at
    // 1024 changes the total by -3072 and is not counted twice.
    uint64_t& slot = (*g_TextureBytes)[id];
    g_TextureBytesTotal.fetch_add(int64_t(bytes) - int64_t(slot), std::memory_order_relaxed);
    slot = bytes;
}

void ForgetTextureMemoryBytes(TextureID id)
{
    std::lock_guard<std::mutex> lock(g_TextureBytesMutex);
    if (g_TextureBytes == nullptr)
        return;
    auto it = g_TextureBytes->find(id);
    // An id never recorded, or already forgotten, leaves the total alone, so a repeated delete
    // subtracts nothing.
    if (it == g_TextureBytes->end())
        return;
    g_TextureBytesTotal.fetch_sub(int64_t(it->second), std::memory_order_relaxed);
    g_TextureBytes->erase(it);
}

int64_t GetTextureMemoryBytes() { return g_TextureBytesTotal.load(std::memory_order_relaxed); }

TextureIDMap& GetTextureIDMap()
{
    // Lives until the process ends: devices come and go, their ids do not.
    if (g_TextureIDMap == nullptr)
    {
        g_TextureIDMap = TEVLO_NEW(TextureIDMap, kMemGfxDevice)();
        g_TextureIDMap->reserve(32);
    }
    return *g_TextureIDMap;
}

void RemoveTextureIDRecord(TextureID id) { GetTextureIDMap().erase(id); }

void SetBuiltinTexEnvReleaseFunction(BuiltinTexEnvReleaseFunction function) { g_TexEnvRelease = function; }

void ReleaseBuiltinTexEnvs(BuiltinShaderParamValues& values)
{
    // Iterates by reference to the pointer so that the slot itself is cleared. A second call then
    // finds only nulls and releases nothing twice.
    for (Prismcode::TexEnv*& texEnv : values.texEnvs)
    {
        if (texEnv != nullptr && g_TexEnvRelease != nullptr)
            g_TexEnvRelease(texEnv);
        texEnv = nullptr;
    }
}

namespace
{
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// No sheets without the shader runtime: every value is the one an unset
// property has.
class NoShaderValues : public ShaderValueSource
{
public:
    float FindFloat(int32_t, const void*& outSource, PropertySource& outKind) const override
    {
        outSource = nullptr;
        outKind = kPropertySourceDefault;
        return 0.0f;
    }
    void FindVector(int32_t, float out[4], const void*& outSource, PropertySource& outKind) const override
    {
        std::fill(out, out + 4, 0.0f);
        outSource = nullptr;
        outKind = kPropertySourceDefault;
    }
    int32_t FindMatrix(int32_t, float* out, int32_t capacity, const void*& outSource, PropertySource& outKind) const override
    {
        // Never writes more than the caller's room: a capacity of 4 yields 1, 0, 0, 0 and returns
        // 4, one of 20 yields all 16 floats, and zero or less writes nothing.
        const int32_t count = std::clamp(capacity, 0, 16);
        std::memcpy(out, kIdentity, sizeof(float) * size_t(count));
        outSource = nullptr;
        outKind = kPropertySourceDefault;
        return count;
    }
    int32_t FindInt(int32_t, const void*& outSource, PropertySource& outKind) const override
    {
        outSource = nullptr;
        outKind = kPropertySourceDefault;
        return 0;
    }
    void FindTextureBinding(int32_t, int32_t, TextureDimension dim, Prismcode::TextureBinding& out, const Prismcode::TexEnv*& outTexEnv,
        PropertySource& outTextureKind, PropertySource& outMatrixKind) const override
    {
        out = Prismcode::TextureBinding{};
        // The binding still carries the requested dimension, masked so that it cannot spill into
        // the other flag bits.
        out.flags = (UInt32(dim) & Prismcode::TextureBinding::kDimensionMask) | Prismcode::TextureBinding::kIdentityMatrixFlag;
        std::memcpy(out.matrix, kIdentity, sizeof(kIdentity));
        outTexEnv = nullptr;
        outTextureKind = kPropertySourceDefault;
        outMatrixKind = kPropertySourceNoName;
    }
};

const NoShaderValues g_NoShaderValues;
const ShaderValueSources* g_ShaderValueSources = nullptr;
const TextureCombinerStageReader* g_StageReader = nullptr;
}

void SetShaderValueSources(const ShaderValueSources* sources) { g_ShaderValueSources = sources; }

const ShaderValueSource& GetSheetValues(const Prismcode::PropertySheet* sheet)
{
    // The sources are looked up on each call, so installing them takes effect at once and setting
    // null brings the defaults back.
    return g_ShaderValueSources != nullptr ? g_ShaderValueSources->ofSheet(sheet) : g_NoShaderValues;
}

const ShaderValueSource& GetGlobalSheetValues()
{
    return g_ShaderValueSources != nullptr ? g_ShaderValueSources->global() : g_NoShaderValues;
}
void SetTextureCombinerStageReader(const TextureCombinerStageReader* reader) { g_StageReader = reader; }
// Null until a reader is installed, so callers must check before using it.
const TextureCombinerStageReader* GetTextureCombinerStageReader() { return g_StageReader; }
