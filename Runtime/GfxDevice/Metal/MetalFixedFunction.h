/*
 * Describes fixed-function state as a plain-data key, from which vertex and fragment shader source
 * is generated. Two separate orderings over the same key let each stage be sorted or looked up on
 * its own. Combiner words are packed integers that decode into an operation, three source and
 * operand pairs and a scale.
 */
#pragma once
#include <cstdint>
#include <string>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// One fixed-function configuration.
struct MetalFixedFunctionKey
{
    int32_t colorCombiners[8];
    int32_t alphaCombiners[8];
    int32_t texGen[8];
    UInt32 lightTypes;
    UInt32 texMatrixFlags;
    UInt16 flags;
    UInt8 cubeMask;
    UInt8 stageCount;
    UInt8 lightCount;
    UInt8 fogMode;
    UInt8 alphaTest;
    // Fills the last byte: 96 bytes of arrays, 8 of masks, 2 of flags and 6 single bytes give 112
    // with no hidden gap.
    UInt8 padding;
};

// Bit values to be ORed together; 0x100 needs a ninth bit, so they don't fit in a UInt8.
enum
{
    kMetalFFLighting = 0x01,
    kMetalFFSeparateSpecular = 0x02,
    kMetalFFAllDirectional = 0x04,
    kMetalFFNoVertexColor = 0x10,
    kMetalFFColorMaterialAmbientDiffuse = 0x20,
    kMetalFFColorMaterialEmission = 0x40,
    kMetalFFHasNormal = 0x100,
};

struct MetalFixedFunctionVertexLess
{
    bool operator()(const MetalFixedFunctionKey& a, const MetalFixedFunctionKey& b) const;
};
struct MetalFixedFunctionFragmentLess
{
    bool operator()(const MetalFixedFunctionKey& a, const MetalFixedFunctionKey& b) const;
};

// The decoded form of a packed combiner word.
struct MetalCombiner
{
    int32_t operation = 0;
    int32_t sources[3] = {0, 0, 0};
    int32_t operands[3] = {0, 0, 0};
    int32_t scale = 0;
};
MetalCombiner MetalDecodeCombinerCode(UInt32 code);

bool MetalStageUsesTexture(const MetalFixedFunctionKey& key, int stage);
std::string GenerateFixedFunctionVertexProgram(const MetalFixedFunctionKey& key);
std::string GenerateFixedFunctionFragmentProgram(const MetalFixedFunctionKey& key);
std::string GenerateFixedFunctionSource(const MetalFixedFunctionKey& key);
std::string GenerateFixedFunctionVertexSource(const MetalFixedFunctionKey& key);
std::string GenerateFixedFunctionFragmentSource(const MetalFixedFunctionKey& key);

class GpuProgramParameters;
// The two shared parameter layouts of generated programs.
const GpuProgramParameters& GetFixedFunctionVertexParameters();
const GpuProgramParameters& GetFixedFunctionFragmentParameters();
// Sizes in bytes, both whole multiples of 16: 89 and 9 float4 slots.
enum { kMetalFFVertexUniformSize = 1424, kMetalFFFragmentUniformSize = 144 };
