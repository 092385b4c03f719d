#pragma once
// The values the grammar's rules carry and the actions too long to write
// inside the grammar. Internal to the shader language.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Shaders/ParserObjects.h"
#include "Runtime/Shaders/ShaderLanguage/PropertyDeclarations.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderParseContext.h"

// Plain forms of StateValue and StateColor: grammar values must be trivial.
struct GrammarValue
{
    float val;
    int32_t id;
};
struct GrammarColor
{
    GrammarValue components[4];
    int32_t id;
};
struct GrammarVector
{
    float v[4];
};

using ShaderStringList = std::vector<std::string>;
using ParserPropertyList = std::vector<Prismcode::ParserProperty>;
using ParserTextureStageList = std::vector<Prismcode::ParserTextureStage>;
using ParserPassList = std::vector<Prismcode::ParserBasePass*>;

GrammarValue MakeGrammarValue(float value);
// (0, id of the name); the text is given back to the arena.
GrammarValue MakePropertyValue(ShaderParseContext* ctx, char* name);
GrammarColor MakeGrammarColor(const GrammarValue& r, const GrammarValue& g, const GrammarValue& b, const GrammarValue& a);
GrammarColor MakePropertyColor(ShaderParseContext* ctx, char* name);
Prismcode::StateValue ToStateValue(const GrammarValue& value);
Prismcode::StateColor ToStateColor(const GrammarColor& color);

void DestroyPassList(ParserPassList* passes);
void SetShaderName(ShaderParseContext* ctx, const char* name);
// Empties the six program slots, destroying what they hold.
void ClearProgramSlots(ShaderParseContext* ctx);
Prismcode::ParserPass* FinishParserPass(ShaderParseContext* ctx, ParserTextureStageList* stages);
Prismcode::ParserSubShader* FinishParserSubShader(ParserPassList* passes);
void SetPassProgram(ShaderParseContext* ctx, const char* kindText, Prismcode::ParserProgram* program);

// The fields a Fog, Material or Stencil block copies back into the state
// below its scratch copy.
enum ScratchBlock
{
    kScratchFog,
    kScratchMaterial,
    kScratchStencil,
};
void FinishScratchBlock(ScratchBlock block);

// Sub-program entries. A null sub-program (one skipped for another
// platform) reads and drops its entries.
void AddSubProgramVector(ShaderParseContext* ctx, Prismcode::ParserSubProgram* sub, int32_t type, float index, const char* name, float components);
void AddSubProgramMatrix(ShaderParseContext* ctx, Prismcode::ParserSubProgram* sub, int32_t type, float index, const char* name, float rows);
void AddSubProgramTexture(ShaderParseContext* ctx, Prismcode::ParserSubProgram* sub, bool explicitUnit, float unit, const char* name,
    int32_t dimension, bool explicitSampler, float sampler);
void AddSubProgramConstantBuffer(ShaderParseContext* ctx, Prismcode::ParserSubProgram* sub, const char* name, float size);
void AddSubProgramConstantBufferBinding(ShaderParseContext* ctx, Prismcode::ParserSubProgram* sub, const char* name, float slot);
void AddSubProgramBuffer(ShaderParseContext* ctx, Prismcode::ParserSubProgram* sub, float index, const char* name);
void SetSubProgramKeywords(Prismcode::ParserSubProgram* sub, const ShaderStringList& names);

// Combiner packing of a texture stage.
uint32_t PackCombiner(uint32_t a, uint32_t operation, uint32_t b, uint32_t scale);
uint32_t PackCombiner3(uint32_t a, uint32_t operation, uint32_t b, uint32_t c, uint32_t scale);
