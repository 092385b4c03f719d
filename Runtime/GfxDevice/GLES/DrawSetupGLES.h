#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionShadersGLES.h"

class DynamicVBO;
class DataBufferGLES30;

// The device's immediate-mode record: vertices collected in CPU memory
// between ImmediateBegin and ImmediateEnd.
struct ImmediateModeGLES
{
    enum { kVertexLimit = 2043, kCoords = 8, kStoredCoords = 32 };
    // A vertex as the ES 3.0 device uploads it (32 coordinates, 412 bytes);
    // the ES 2.0 device uploads its first 124 bytes (8 coordinates).
    struct Vertex
    {
        float position[3];
        float normal[3];
        UInt8 color[4];
        float texCoords[kStoredCoords][3];
    };
    static constexpr size_t kVertexBytesES2 = 28 + kCoords * 12;
    static constexpr size_t kVertexBytesES3 = 28 + kStoredCoords * 12;
    // Packed vertices of the device's size.
    std::vector<UInt8, StlAllocatorWithLabel<UInt8, kMemGfxDevice>> vertices;
    Vertex current{};
    int32_t kind = 0;
    GLuint quadBuffer = 0;                   // ES 2.0 element buffer
    DataBufferGLES30* quadBufferES3 = nullptr; // ES 3.0 pooled element buffer
};
static_assert(sizeof(ImmediateModeGLES::Vertex) == ImmediateModeGLES::kVertexBytesES3 && ImmediateModeGLES::kVertexBytesES3 == 412);
static_assert(offsetof(ImmediateModeGLES::Vertex, texCoords) == 28 && ImmediateModeGLES::kVertexBytesES2 == 124);

// A texture-combiner record of the GLES devices.
struct TextureCombinersGLES
{
    int32_t count = 0;
    const TextureCombinerDesc* stages = nullptr;
    UInt32 colorWords[kFixedFunctionStageLimit] = {};
    UInt32 alphaWords[kFixedFunctionStageLimit] = {};
};

// What the draw set-up keeps between two draws, beside the GL state cache.
struct GLESDrawState
{
    FixedFunctionStateGLES ff;
    float worldView[16];
    // The GLSL program set by the shader system, with its list and a copy
    // of its values; none while the fixed-function emulation runs.
    GlslGpuProgramGLES* program = nullptr;
    GpuProgramParameters* params = nullptr;
    std::vector<UInt8, StlAllocatorWithLabel<UInt8, kMemGfxDevice>> values;
    DynamicVBO* dynamicVBO = nullptr;
    ImmediateModeGLES immediate;
    // Attribute arrays enabled by the vertex-buffer code (bit n: array n).
    UInt32 enabledAttribs = 0;
    // The last fixed-function key and its program: consecutive draws of the
    // same state skip the cache lookup.
    FixedFunctionKey lastKey;
    FixedFunctionProgramGLES* lastProgram = nullptr;
};

// Multiplies column-major 4x4 matrices: out = a x b (out may not be b).
void MultiplyMatrices4x4GLES(const float* a, const float* b, float* out);
