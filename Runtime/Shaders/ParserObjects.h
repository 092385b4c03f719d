#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/ShaderState.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace Prismcode
{
// Tag texts to small ids, in order of first use; names and values share it.
int32_t GetTagID(const std::string& text);
// "<unknown tag>" for an id never handed out.
std::string GetTagName(int32_t id);

enum ParserPropertyKind
{
    kParserPropertyColor = 0,
    kParserPropertyVector = 1,
    kParserPropertyFloat = 2,
    kParserPropertyRange = 3,
    kParserPropertyTexture = 4,
};

enum ParserPropertyFlags
{
    kParserPropertyHideInInspector = 1,
    kParserPropertyPerRendererData = 2,
};

// One entry of a shader's Properties block.
struct ParserProperty
{
    ParserProperty(const std::string& name, const std::string& description, int32_t kind, const std::vector<std::string>& attributes);

    std::string name;
    std::string description;
    std::vector<std::string> attributes;
    int32_t kind;
    uint32_t flags = 0;
    float value[4] = {0, 0, 0, 0};
    // Texture defaults.
    std::string matrixName;
    std::string defaultTextureName;
    int32_t dimension = kTexDimAny;
    int32_t texGen = 0;
};

// Which source channel feeds which target slot, as written (-1 unbound).
struct ParserChannelBindings
{
    ParserChannelBindings() { Clear(); }
    void Clear();

    int32_t sources[kVertexCompCount];
    uint32_t targetMask;
    uint32_t sourceMask;
};

// One state block: the root of a parse, every SubShader and Pass hold one,
// nested blocks start as a copy of the enclosing one.
struct ParserShaderState
{
    // The root defaults; the fog values refer to the global fog properties.
    ParserShaderState();

    std::string name;
    StateValue zTest{4.0f};
    StateValue zWrite{1.0f};
    StateValue alphaTest{0.0f};
    StateValue alphaTestRef{0.0f};
    StateValue shininess{0.0f};
    StateValue cullMode{2.0f};
    StateValue offsetFactor{0.0f};
    StateValue offsetUnits{0.0f};
    uint8_t lighting = 0;
    StateValue alphaToMask{0.0f};
    StateValue srcBlend{1.0f}, dstBlend{0.0f}, srcBlendAlpha{1.0f}, dstBlendAlpha{0.0f};
    StateValue blendOp{0.0f}, blendOpAlpha{0.0f};
    StateValue colorMask{15.0f};
    StateColor color{0, 0, 0, 1};
    StateColor matDiffuse{0, 0, 0, 1}, matAmbient{0, 0, 0, 1}, matSpecular{0, 0, 0, 1}, matEmission{0, 0, 0, 1};
    uint8_t separateSpecular = 0;
    PassState::StencilOps stencil, stencilFront, stencilBack;
    StateValue stencilReadMask{255.0f};
    StateValue stencilWriteMask{255.0f};
    StateValue stencilRef{0.0f};
    StateValue fogStart, fogEnd, fogDensity;
    StateColor fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    int32_t colorMaterial = 0;
    ParserChannelBindings channels;
    ShaderTagMap tags;
    int32_t lod = 0;
};

// One SetTexture stage as parsed; the same fields as the runtime stage.
using ParserTextureStage = TextureCombinerDesc;

struct ParserSubProgram
{
    struct Parameter
    {
        std::string name;
        int32_t type = 0;
        int32_t index = 0;
        int32_t dimension = 0;
    };
    struct TextureParam
    {
        std::string name;
        int32_t index = 0;
        int32_t samplerIndex = 0;
        int32_t dimension = 0;
    };
    struct ConstantBuffer
    {
        std::string name;
        int32_t size = 0;
        std::vector<Parameter> vectorParams;
        std::vector<Parameter> matrixParams;
    };

    std::string programText;
    ParserChannelBindings channels;
    ShaderKeywordSet keywords;
    std::vector<Parameter> vectorParams;
    std::vector<Parameter> matrixParams;
    std::vector<TextureParam> textureParams;
    std::vector<std::pair<std::string, int32_t>> bufferParams;
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<std::pair<std::string, int32_t>> constantBufferBindings;
};
// Under kMemShader; released with TEVLO_DELETE or by its ParserProgram.
ParserSubProgram* NewParserSubProgram();

// The parsed sub-programs of one program kind, in text order.
struct ParserProgram
{
    ~ParserProgram();
    std::vector<ParserSubProgram*> subPrograms;
};

class ParserBasePass
{
public:
    explicit ParserBasePass(int32_t k) : kind(k) {}
    virtual ~ParserBasePass() = default;
    int32_t kind;
};

class ParserPass : public ParserBasePass
{
public:
    explicit ParserPass(const ParserShaderState& s) : ParserBasePass(kPassNormal), state(s) {}
    ~ParserPass() override;
    ParserShaderState state;
    std::vector<ParserTextureStage> stages;
    ParserProgram* programs[kShaderTypeCount] = {};
};

class ParserUsePass : public ParserBasePass
{
public:
    explicit ParserUsePass(const std::string& n) : ParserBasePass(kPassUsePass), name(n) {}
    std::string name;
};

class ParserGrabPass : public ParserBasePass
{
public:
    ParserGrabPass() : ParserBasePass(kPassGrab) {}
    std::string name;        // upper-cased
    std::string textureName; // as written; empty for the default
    ShaderTagMap tags;
};

// Parser records are allocated with TEVLO_NEW under kMemShader; a pass of
// any kind is destroyed through its virtual destructor here.
void DestroyParserPass(ParserBasePass* pass);

struct ParserSubShader
{
    ~ParserSubShader();
    std::vector<ParserBasePass*> passes;
    ShaderTagMap tags;
    int32_t lod = 0;
};

struct ParserShader
{
    ~ParserShader();
    std::vector<ParserProperty> properties;
    std::vector<ParserSubShader*> subShaders;
    std::string name;
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;
    bool fallbackOff = false;
};

// The stack through which nested blocks inherit state during one parse. The
// bottom entry is the root state, owned by the caller.
void PushRootState(ParserShaderState* root);
void PushStateCopy();
void PopState();
ParserShaderState* GetCurrentState();
size_t GetStateStackDepth();

void CleanupShaderNameRegistries();
void CleanupPrismcode();
}
