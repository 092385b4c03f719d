/*
 * Turns what the grammar's rules have read into parser objects. Settings gather in the current
 * ParserShaderState, programs in the context's slots and passes in a list; FinishParserPass and
 * FinishParserSubShader then move these into the finished object and free the emptied containers.
 * Sub-program entries are range-checked before they are stored, and an entry that fails is
 * reported and dropped while the rest of its sub-program stays.
 */
#include <climits>
#include <cstdio>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderErrors.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderGrammarSupport.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderParser.h"
#include "Runtime/Shaders/ShaderValueConversion.h"

using namespace Prismcode;

GrammarValue MakeGrammarValue(float value)
{
    // An id of -1 marks a literal; any other id names the property that supplies the value.
    return GrammarValue{value, -1};
}

GrammarValue MakePropertyValue(ShaderParseContext* ctx, char* name)
{
    // The id is looked up before the text goes back to the arena, since the name must still be
    // readable.
    const GrammarValue v{0.0f, FastPropertyName(name).index};
    ShaderFreeTokenText(ctx, name);
    return v;
}

GrammarColor MakeGrammarColor(const GrammarValue& r, const GrammarValue& g, const GrammarValue& b, const GrammarValue& a)
{
    // Each component can still name its own property, as in ([_R], [_G], 1, 1); the -1 says that
    // no single property gives the whole color.
    return GrammarColor{{r, g, b, a}, -1};
}

GrammarColor MakePropertyColor(ShaderParseContext* ctx, char* name)
{
    // One property gives the whole color, so the components are zero literals and only the color's
    // own id is set.
    const GrammarValue zero{0.0f, -1};
    GrammarColor c{{zero, zero, zero, zero}, FastPropertyName(name).index};
    ShaderFreeTokenText(ctx, name);
    return c;
}

StateValue ToStateValue(const GrammarValue& value)
{
    return StateValue(value.val, value.id);
}

StateColor ToStateColor(const GrammarColor& color)
{
    StateColor c;
    for (int i = 0; i < 4; ++i)
        c.components[i] = ToStateValue(color.components[i]);
    c.id = color.id;
    return c;
}

void DestroyPassList(ParserPassList* passes)
{
    if (passes == nullptr)
        return;
    // The list holds plain pointers, so deleting the list alone would leave its passes behind.
    for (ParserBasePass* pass : *passes)
        DestroyParserPass(pass);
    TEVLO_DELETE(passes, kMemShader);
}

void SetShaderName(ShaderParseContext* ctx, const char* name)
{
    CurrentShaderName = name;
    ctx->shader->name = name;
}

void ClearProgramSlots(ShaderParseContext* ctx)
{
    for (ParserProgram*& slot : ctx->programSlots)
    {
        TEVLO_DELETE(slot, kMemShader);
        slot = nullptr;
    }
}

ParserPass* FinishParserPass(ShaderParseContext* ctx, ParserTextureStageList* stages)
{
    // The pass starts from the state as it stands now, so this has to run while the pass's own
    // state is still the current one.
    ParserPass* pass = TEVLO_NEW(ParserPass, kMemShader)(*GetCurrentState());
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
    {
        // The pass takes over the program. Emptying the slot keeps the next pass from sharing it
        // and ClearProgramSlots from deleting it.
        pass->programs[kind] = ctx->programSlots[kind];
        ctx->programSlots[kind] = nullptr;
    }
    pass->stages = std::move(*stages);
    TEVLO_DELETE(stages, kMemShader);
    return pass;
}

ParserSubShader* FinishParserSubShader(ParserPassList* passes)
{
    ParserSubShader* sub = TEVLO_NEW(ParserSubShader, kMemShader)();
    const ParserShaderState& state = *GetCurrentState();
    // Of the subshader's own state only the tags and the LOD are copied here.
    sub->tags = state.tags;
    sub->lod = state.lod;
    sub->passes = std::move(*passes);
    TEVLO_DELETE(passes, kMemShader);
    return sub;
}

// Takes ownership of the program on every path: it is stored in its slot or deleted.
void SetPassProgram(ShaderParseContext* ctx, const char* kindText, ParserProgram* program)
{
    // Kind 0 has no keyword, so its entry is null and the loop starts at 1; "fp" gives kind 2.
    static const char* const kKinds[kShaderTypeCount] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
    int kind = -1;
    for (int k = 1; k < kShaderTypeCount; ++k)
        if (std::string(kindText) == kKinds[k])
            kind = k;
    if (kind == -1)
    {
        // The parse goes on, but the recorded error later makes ParseShader refuse to build a
        // runtime shader.
        ctx->errors->AddShaderError("Shader program had errors", ctx->line, false, false);
        TEVLO_DELETE(program, kMemShader);
        return;
    }
    if (ctx->programSlots[kind] != nullptr)
    {
        // The later program replaces the earlier one, which is deleted so that its slot can be
        // reused.
        ctx->errors->AddShaderError(std::string("Shader program of type '") + kindText + "' already exists", ctx->line, false, false);
        TEVLO_DELETE(ctx->programSlots[kind], kMemShader);
    }
    ctx->programSlots[kind] = program;
}

void FinishScratchBlock(ScratchBlock block)
{
    // A copy is needed, because after the pop GetCurrentState answers the state below.
    const ParserShaderState scratch = *GetCurrentState();
    PopState();
    ParserShaderState& s = *GetCurrentState();
    switch (block)
    {
    case kScratchFog:
        s.fogStart = scratch.fogStart;
        s.fogEnd = scratch.fogEnd;
        s.fogDensity = scratch.fogDensity;
        s.fogColor = scratch.fogColor;
        s.fogMode = scratch.fogMode;
        break;
    case kScratchMaterial:
        s.matDiffuse = scratch.matDiffuse;
        s.matAmbient = scratch.matAmbient;
        s.matSpecular = scratch.matSpecular;
        s.matEmission = scratch.matEmission;
        s.shininess = scratch.shininess;
        break;
    case kScratchStencil:
        s.stencil = scratch.stencil;
        s.stencilFront = scratch.stencilFront;
        s.stencilBack = scratch.stencilBack;
        s.stencilRef = scratch.stencilRef;
        s.stencilReadMask = scratch.stencilReadMask;
        s.stencilWriteMask = scratch.stencilWriteMask;
        break;
    }
}

namespace
{
// Numbers of sub-program entries become integers by truncation, saturated;
// a value outside the entry's range is a parse error for that entry.
bool ToRangedInt(ShaderParseContext* ctx, float value, int32_t lo, int32_t hi, const char* what, int32_t& out)
{
    // The last argument, lo - 1, is itself out of range, so a conversion that yields it fails the
    // test below. With the range 1 to 4, 2.7 becomes 2 and passes, while 0.5 becomes 0 and is
    // refused.
    const int32_t v = FloatToIntSaturated(value, INT32_MIN, INT32_MAX, lo - 1);
    if (v < lo || v > hi)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "%s out of range (%g)", what, double(value));
        ShaderReportParseError(ctx, message);
        return false;
    }
    out = v;
    return true;
}

const int32_t kMaxTextureUnit = 31;
const int32_t kMaxConstantBufferSize = 65536;
}

void AddSubProgramVector(ShaderParseContext* ctx, ParserSubProgram* sub, int32_t type, float index, const char* name, float components)
{
    ParserSubProgram::Parameter p;
    // The null test comes first, so a skipped sub-program reports nothing. The checks also fill
    // index and dimension, and a bad index ends the test before the count is looked at.
    if (sub == nullptr || !ToRangedInt(ctx, index, 0, INT32_MAX, "parameter index", p.index) ||
        !ToRangedInt(ctx, components, 1, 4, "component count", p.dimension))
        return;
    p.name = name;
    p.type = type;
    // Once a ConstBuffer entry has been read, parameters belong to the latest buffer; before that
    // they belong to the sub-program itself. The order of entries in the text therefore matters.
    if (!sub->constantBuffers.empty())
        sub->constantBuffers.back().vectorParams.push_back(std::move(p));
    else
        sub->vectorParams.push_back(std::move(p));
}

void AddSubProgramMatrix(ShaderParseContext* ctx, ParserSubProgram* sub, int32_t type, float index, const char* name, float rows)
{
    ParserSubProgram::Parameter p;
    // For a matrix, dimension holds the row count.
    if (sub == nullptr || !ToRangedInt(ctx, index, 0, INT32_MAX, "parameter index", p.index) ||
        !ToRangedInt(ctx, rows, 1, 4, "row count", p.dimension))
        return;
    p.name = name;
    p.type = type;
    if (!sub->constantBuffers.empty())
        sub->constantBuffers.back().matrixParams.push_back(std::move(p));
    else
        sub->matrixParams.push_back(std::move(p));
}

void AddSubProgramTexture(ShaderParseContext* ctx, ParserSubProgram* sub, bool explicitUnit, float unit, const char* name,
    int32_t dimension, bool explicitSampler, float sampler)
{
    if (sub == nullptr)
        return;
    ParserSubProgram::TextureParam t;
    // Without an explicit unit a texture takes the number of textures already added: the third
    // gets unit 2, and a thirty-third would ask for 32 and be refused.
    if (explicitUnit)
    {
        if (!ToRangedInt(ctx, unit, 0, kMaxTextureUnit, "texture unit", t.index))
            return;
    }
    else if (!ToRangedInt(ctx, float(sub->textureParams.size()), 0, kMaxTextureUnit, "texture unit", t.index))
        return;
    // The sampler follows the texture unit unless the entry names its own.
    t.samplerIndex = t.index;
    if (explicitSampler && !ToRangedInt(ctx, sampler, 0, kMaxTextureUnit, "sampler index", t.samplerIndex))
        return;
    t.name = name;
    t.dimension = dimension;
    sub->textureParams.push_back(std::move(t));
}

void AddSubProgramConstantBuffer(ShaderParseContext* ctx, ParserSubProgram* sub, const char* name, float size)
{
    ParserSubProgram::ConstantBuffer cb;
    if (sub == nullptr || !ToRangedInt(ctx, size, 0, kMaxConstantBufferSize, "constant buffer size", cb.size))
        return;
    cb.name = name;
    sub->constantBuffers.push_back(std::move(cb));
}

void AddSubProgramConstantBufferBinding(ShaderParseContext* ctx, ParserSubProgram* sub, const char* name, float slot)
{
    int32_t index = 0;
    if (sub == nullptr || !ToRangedInt(ctx, slot, 0, INT32_MAX, "constant buffer slot", index))
        return;
    // Bindings are kept by name in text order, apart from the buffers; a second one for the same
    // name is added, not merged.
    sub->constantBufferBindings.emplace_back(name, index);
}

void AddSubProgramBuffer(ShaderParseContext* ctx, ParserSubProgram* sub, float index, const char* name)
{
    int32_t i = 0;
    if (sub == nullptr || !ToRangedInt(ctx, index, 0, INT32_MAX, "buffer index", i))
        return;
    sub->bufferParams.emplace_back(name, i);
}

void SetSubProgramKeywords(ParserSubProgram* sub, const ShaderStringList& names)
{
    if (sub == nullptr)
        return;
    // The set is built afresh and replaces the old one, so an empty list clears the keywords.
    ShaderKeywordSet set;
    for (const std::string& name : names)
        set.Enable(ShaderKeywordMap::FindOrCreate(name));
    sub->keywords = set;
}

uint32_t PackCombiner(uint32_t a, uint32_t operation, uint32_t b, uint32_t scale)
{
    // One byte each, from the top: scale, a, operation, b. With a 1, operation 2, b 3 and scale 4
    // the result is 0x04010203.
    return (scale << 24) | ((a & 0xFF) << 16) | ((operation & 0xFF) << 8) | (b & 0xFF);
}

uint32_t PackCombiner3(uint32_t a, uint32_t operation, uint32_t b, uint32_t c, uint32_t scale)
{
    // Here b shares the operation's byte as its low four bits, so the operation must leave those
    // clear. With a 1, operation 0x20, b 3, c 2 and scale 1 the result is 0x01012302.
    return (scale << 24) | ((a & 0xFF) << 16) | (((operation | (b & 0x0F)) & 0xFF) << 8) | (c & 0xFF);
}
