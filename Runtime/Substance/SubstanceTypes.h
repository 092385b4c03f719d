#pragma once
#include <cfloat>
#include <cstdint>
#include <set>
#include <string>
#include <vector>
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/Objects/PPtr.h"

class Texture2D;
class ProceduralTexture;

// One generated output as the kit hands it back (pixels in kit memory).
using SubstanceOutputData = ProceduralKit::OutputData;
// The kit's record of one image input.
using SubstanceInputImageDesc = ProceduralKit::InputImageDesc;

// The bytes of a generated output's description as the generation cache
// stores them: a 4-byte pixels field (always 0 in a file), width and height
// (16-bit), pixel format, channel order, mip count and one spare byte.
constexpr size_t kOutputDataFileHeaderSize = 12;
void WriteOutputDataHeader(const SubstanceOutputData& data, uint8_t out[kOutputDataFileHeaderSize]);
void ReadOutputDataHeader(const uint8_t in[kOutputDataFileHeaderSize], SubstanceOutputData& data);

// A value for an input: up to four components (enumerations and integers
// are held as floats) or a texture.
struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    std::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Input flag bits.
enum : uint32_t
{
    kSubstanceInputNoHint = 0x1,
    kSubstanceInputChanged = 0x2,
    kSubstanceInputHintAlways = 0x4,
    kSubstanceInputResend = 0x8,
    kSubstanceInputClamp = 0x10,
};

// Value kinds (internalType).
enum : int32_t
{
    kSubstanceFloat1 = 0,
    kSubstanceFloat4 = 3,
    kSubstanceInteger1 = 4,
    kSubstanceImage = 5,
    kSubstanceInteger2 = 8,
    kSubstanceInteger4 = 10,
};
// The components of a value kind; 0 for kinds without components.
int SubstanceComponentCount(int32_t internalType);
bool IsSubstanceIntegerKind(int32_t internalType);

struct SubstanceInput
{
    std::string name;
    std::string label;
    std::string group;
    int32_t type = 1;
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    // Not stored: the identifier in the linked graph.
    uint32_t linkedIdentifier = 0;
    std::vector<std::string> componentLabels;
    float minimum = -FLT_MAX;
    float maximum = FLT_MAX;
    float step = 0.0f;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = kSubstanceInputResend;
    std::set<uint32_t> alteredTexturesUID;

    static const char* GetTypeString() { return "SubstanceInput"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The 16 bytes that identify a material's authored state.
struct SubstanceHash128
{
    uint8_t bytes[16] = {};

    static const char* GetTypeString() { return "Hash128"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Material flags.
enum : uint32_t
{
    kSubstanceStoredBit = 0x1,
    kSubstanceAnimated = 0x4,
    kSubstanceSharedOutputs = 0x8,
    kSubstanceFixedOutputSizeAndSeed = 0x20,
    kSubstanceGenerationRequested = 0x40,
    kSubstancePackageOwnsLinkedData = 0x80,
    kSubstanceCannotGenerate = 0x800,
    kSubstanceKeepGeneratedPixels = 0x1000,
    kSubstanceLastOfBatch = 0x2000,
    kSubstanceRemoved = 0x4000,
    kSubstanceCached = 0x8000,
    kSubstanceInputsChangedSinceLoad = 0x10000,
};

// Loading behaviours.
enum : int32_t
{
    kSubstanceDoNothing = 0,
    kSubstanceGenerate = 1,
    kSubstanceBakeAndKeep = 3,
    kSubstanceCache = 4,
    kSubstanceDoNothingAndCache = 5,
};
