/* Grammar of the shader language: LALR(1), no error recovery (the first
   syntax error ends the parse). Generated at build time. */
%define api.pure full
%define api.prefix {shaderlang_yy}
%parse-param {ShaderParseContext* ctx}
%lex-param {ShaderParseContext* ctx}

%code requires {
#include "Runtime/Shaders/ShaderLanguage/ShaderGrammarSupport.h"
}

%code {
#include <csetjmp>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderLanguage/ParserChannelBindingsText.h"
#include "Runtime/Shaders/ShaderLanguage/ProgramBuilding.h"
#include "Runtime/Shaders/ShaderValueConversion.h"

using namespace Prismcode;

// The parser stack starts with room for 200 entries and doubles up to 10000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYMALLOC ShaderScannerAlloc
#define YYFREE ShaderScannerFree

int shaderlang_lex(SHADERLANG_YYSTYPE* value, void* scanner);

namespace
{
int shaderlang_yylex(SHADERLANG_YYSTYPE* value, ShaderParseContext* ctx)
{
    if (ctx->scannerFailed)
        return 0;
    if (setjmp(ctx->scannerFailure) != 0)
    {
        ctx->scannerFailed = true;
        return 0;
    }
    return shaderlang_lex(value, ctx->scanner);
}

void shaderlang_yyerror(ShaderParseContext* ctx, const char* message)
{
    ShaderReportParseError(ctx, message);
}

ParserShaderState& S()
{
    return *GetCurrentState();
}

void FreeText(ShaderParseContext* ctx, char* text)
{
    ShaderFreeTokenText(ctx, text);
}

int32_t TextID(ShaderParseContext* ctx, char* text)
{
    const int32_t id = FastPropertyName(text).index;
    ShaderFreeTokenText(ctx, text);
    return id;
}
}
}

%union {
    char* text;
    float number;
    int32_t code;
    uint32_t combiner;
    bool flag;
    GrammarValue value;
    GrammarColor color;
    GrammarVector vector;
    ShaderStringList* strings;
    ParserPropertyList* properties;
    Prismcode::ParserTextureDefaults* textureDefaults;
    ShaderTagMap* tags;
    Prismcode::ParserChannelBindings* bindings;
    ParserTextureStageList* stages;
    Prismcode::ParserTextureStage* stage;
    Prismcode::ParserProgram* program;
    Prismcode::ParserSubProgram* subProgram;
    Prismcode::ParserSubShader* subShader;
    ParserPassList* passes;
    Prismcode::ParserBasePass* pass;
    Prismcode::ParserGrabPass* grabPass;
}

%token <text> IDENTIFIER STRING BRACKETED_NAME
%token <number> NUMBER
%token ON OFF
%token <code> CULL_MODE BLEND_FACTOR BLEND_OPERATION COMPARE_FUNCTION STENCIL_OPERATION FOG_MODE COLOR_MASK
%token <code> VERTEX_CHANNEL COLOR_MATERIAL_MODE TEXGEN_MODE TEXTURE_DIMENSION COMBINER_SOURCE
%token K_PROPERTIES K_RANGE K_BIND K_BINDCHANNELS K_TAGS K_LOD K_SHADER K_SUBSHADER K_CATEGORY K_FALLBACK
%token K_DEPENDENCY K_CUSTOMEDITOR K_SEPARATESPECULAR K_OFFSET K_NAME K_ZWRITE K_ZTEST K_ALPHATEST K_FOG
%token K_STENCIL K_COLORMASK K_ALPHATOMASK K_CULL K_MATERIAL K_AMBIENT K_DIFFUSE K_SPECULAR K_EMISSION
%token K_SHININESS K_BLEND K_BLENDOP K_COLORMATERIAL K_COLOR K_LIGHTING K_PASS K_GRABPASS K_USEPASS
%token K_PROGRAM K_SUBPROGRAM K_GPUPROGRAMID
%token K_SETTEXTURE K_FLOAT K_VECTOR K_MATRIX K_MATRIXHALF K_KEYWORDS K_CONSTBUFFER K_BINDCB K_SETBUFFER
%token K_VECTORINT K_SCALARINT K_VECTORBOOL K_SCALARBOOL K_VECTORHALF K_SCALARHALF K_VECTORSHORT K_SCALARSHORT
%token K_CONSTANTCOLOR K_COMBINE K_ONE K_QUAD K_DOUBLE K_LERP K_DOT3 K_DOT3RGBA K_LIGHTMAPMODE K_TEXGEN
%token K_MODE K_DENSITY
%token K_REF K_READMASK K_WRITEMASK K_COMP K_COMPFRONT K_COMPBACK K_STENCILPASS K_FAIL K_ZFAIL
%token K_PASSFRONT K_FAILFRONT K_ZFAILFRONT K_PASSBACK K_FAILBACK K_ZFAILBACK

%type <subShader> subshader
%type <passes> pass_list
%type <pass> pass_item
%type <grabPass> grab_pass_body
%type <properties> properties_block property_list
%type <strings> property_attributes keyword_list
%type <textureDefaults> texture_options
%type <tags> tag_list
%type <bindings> bind_list
%type <stages> texture_stage_list
%type <stage> texture_stage texture_stage_body
%type <program> subprogram_list
%type <subProgram> subprogram_body
%type <combiner> combiner combiner_operand combiner_scale combiner_operator
%type <value> value blend_factor_value blend_operation_value color_mask_value compare_value stencil_operation_value
%type <value> cull_value toggle_value
%type <flag> flag_value
%type <color> color_value
%type <vector> vector_literal

/* Values abandoned on a syntax error or an exhausted stack are freed. */
%destructor { FreeText(ctx, $$); } <text>
%destructor { TEVLO_DELETE($$, kMemShader); } <strings> <properties> <textureDefaults> <tags> <bindings> <stages> <stage>
%destructor { TEVLO_DELETE($$, kMemShader); } <program> <subProgram> <subShader>
%destructor { DestroyPassList($$); } <passes>
%destructor { DestroyParserPass($$); } <pass> <grabPass>

%start shader_file

%%

shader_file
    : K_SHADER STRING
        { SetShaderName(ctx, $2); FreeText(ctx, $2); $2 = nullptr; }
      '{' properties_block
        {
            if ($5 != nullptr)
            {
                ctx->shader->properties = std::move(*$5);
                TEVLO_DELETE($5, kMemShader);
                $5 = nullptr;
            }
        }
      shader_body '}'
    ;

shader_body
    : %empty
    | shader_body category
    | shader_body subshader             { ctx->shader->subShaders.push_back($2); }
    | shader_body fallback_item
    | shader_body custom_editor_item
    ;

category
    : K_CATEGORY '{' { PushStateCopy(); } state_list shader_body '}'    { PopState(); }
    ;

subshader
    : K_SUBSHADER '{' { PushStateCopy(); } pass_list '}'
        { $$ = FinishParserSubShader($4); PopState(); }
    ;

fallback_item
    : K_FALLBACK STRING                 { ctx->shader->fallbackName = $2; FreeText(ctx, $2); }
    | K_FALLBACK STRING ',' NUMBER      { ctx->shader->fallbackName = $2; FreeText(ctx, $2); }
    | K_FALLBACK OFF                    { ctx->shader->fallbackOff = true; }
    | K_DEPENDENCY STRING '=' STRING
        { ctx->shader->dependencies.emplace_back($2, $4); FreeText(ctx, $2); FreeText(ctx, $4); }
    ;

custom_editor_item
    : K_CUSTOMEDITOR STRING             { ctx->shader->customEditorName = $2; FreeText(ctx, $2); }
    ;

pass_list
    : state_list pass_item              { $$ = TEVLO_NEW(ParserPassList, kMemShader)(); $$->push_back($2); }
    | pass_list state_list pass_item    { $$ = $1; $$->push_back($3); }
    ;

pass_item
    : K_PASS '{' { PushStateCopy(); ClearProgramSlots(ctx); } state_list texture_stage_list '}'
        { $$ = FinishParserPass(ctx, $5); PopState(); }
    | K_GRABPASS '{' grab_pass_body '}' { $$ = $3; }
    | K_USEPASS STRING                  { $$ = TEVLO_NEW(ParserUsePass, kMemShader)($2); FreeText(ctx, $2); }
    ;

grab_pass_body
    : %empty                            { $$ = TEVLO_NEW(ParserGrabPass, kMemShader)(); }
    | grab_pass_body K_TAGS '{' tag_list '}'
        { $$ = $1; for (const auto& tag : *$4) $$->tags.insert(tag); TEVLO_DELETE($4, kMemShader); }
    | grab_pass_body K_NAME STRING      { $$ = $1; $$->name = ToUpper($3); FreeText(ctx, $3); }
    | grab_pass_body STRING             { $$ = $1; $$->textureName = $2; FreeText(ctx, $2); }
    ;

state_list
    : %empty
    | state_list state_command
    ;

state_command
    : K_LOD NUMBER                      { S().lod = FloatToIntSaturated($2, 0); }
    | K_NAME STRING                     { S().name = ToUpper($2); FreeText(ctx, $2); }
    | K_TAGS '{' tag_list '}'
        { for (const auto& tag : *$3) S().tags.insert(tag); TEVLO_DELETE($3, kMemShader); }
    | K_BINDCHANNELS '{' bind_list '}'
        { MergeParserChannelBindings(S().channels, *$3); TEVLO_DELETE($3, kMemShader); }
    | K_MATERIAL '{' { PushStateCopy(); } material_list '}'    { FinishScratchBlock(kScratchMaterial); }
    | K_FOG '{' { PushStateCopy(); } fog_list '}'              { FinishScratchBlock(kScratchFog); }
    | K_STENCIL '{' { PushStateCopy(); } stencil_list '}'      { FinishScratchBlock(kScratchStencil); }
    | K_COLOR color_value               { S().color = ToStateColor($2); }
    | K_LIGHTING flag_value             { S().lighting = $2 ? 1 : 0; }
    | K_SEPARATESPECULAR flag_value     { S().separateSpecular = $2 ? 1 : 0; }
    | K_ALPHATOMASK toggle_value        { S().alphaToMask = ToStateValue($2); }
    | K_ZWRITE toggle_value             { S().zWrite = ToStateValue($2); }
    | K_ZTEST compare_value             { S().zTest = ToStateValue($2); }
    | K_ZTEST ON                        { S().zTest = StateValue(4.0f); }
    | K_ZTEST OFF                       { S().zTest = StateValue(0.0f); }
    | K_ALPHATEST compare_value value   { S().alphaTest = ToStateValue($2); S().alphaTestRef = ToStateValue($3); }
    | K_ALPHATEST ON value              { S().alphaTest = StateValue(4.0f); S().alphaTestRef = ToStateValue($3); }
    | K_ALPHATEST OFF                   { S().alphaTest = StateValue(0.0f); }
    | K_COLORMATERIAL COLOR_MATERIAL_MODE   { S().colorMaterial = $2; }
    | K_COLORMASK color_mask_value      { S().colorMask = ToStateValue($2); }
    | K_CULL cull_value                 { S().cullMode = ToStateValue($2); }
    | K_CULL OFF                        { S().cullMode = StateValue(0.0f); }
    | K_BLEND blend_factor_value blend_factor_value ',' blend_factor_value blend_factor_value
        {
            S().srcBlend = ToStateValue($2);
            S().dstBlend = ToStateValue($3);
            S().srcBlendAlpha = ToStateValue($5);
            S().dstBlendAlpha = ToStateValue($6);
        }
    | K_BLEND blend_factor_value blend_factor_value
        {
            S().srcBlend = S().srcBlendAlpha = ToStateValue($2);
            S().dstBlend = S().dstBlendAlpha = ToStateValue($3);
        }
    | K_BLEND OFF
        {
            S().srcBlend = S().srcBlendAlpha = StateValue(1.0f);
            S().dstBlend = S().dstBlendAlpha = StateValue(0.0f);
        }
    | K_BLENDOP blend_operation_value ',' blend_operation_value
        { S().blendOp = ToStateValue($2); S().blendOpAlpha = ToStateValue($4); }
    | K_BLENDOP blend_operation_value   { S().blendOp = S().blendOpAlpha = ToStateValue($2); }
    | K_OFFSET value ',' value          { S().offsetFactor = ToStateValue($2); S().offsetUnits = ToStateValue($4); }
    | K_GPUPROGRAMID NUMBER             { S().gpuProgramID = FloatToIntSaturated($2, -1); }
    | K_PROGRAM STRING '{' subprogram_list '}'
        { SetPassProgram(ctx, $2, $4); FreeText(ctx, $2); }
    ;

material_list
    : %empty
    | material_list K_AMBIENT color_value   { S().matAmbient = ToStateColor($3); }
    | material_list K_DIFFUSE color_value   { S().matDiffuse = ToStateColor($3); }
    | material_list K_SPECULAR color_value  { S().matSpecular = ToStateColor($3); }
    | material_list K_EMISSION color_value  { S().matEmission = ToStateColor($3); }
    | material_list K_SHININESS value       { S().shininess = ToStateValue($3); }
    ;

fog_list
    : %empty
    | fog_list K_COLOR color_value          { S().fogColor = ToStateColor($3); }
    | fog_list K_MODE FOG_MODE              { S().fogMode = $3; }
    | fog_list K_DENSITY value              { S().fogDensity = ToStateValue($3); }
    | fog_list K_RANGE value ',' value      { S().fogStart = ToStateValue($3); S().fogEnd = ToStateValue($5); }
    ;

stencil_list
    : %empty
    | stencil_list K_REF value                          { S().stencilRef = ToStateValue($3); }
    | stencil_list K_READMASK value                     { S().stencilReadMask = ToStateValue($3); }
    | stencil_list K_WRITEMASK value                    { S().stencilWriteMask = ToStateValue($3); }
    | stencil_list K_COMP compare_value                 { S().stencil.comp = ToStateValue($3); }
    | stencil_list K_COMPFRONT compare_value            { S().stencilFront.comp = ToStateValue($3); }
    | stencil_list K_COMPBACK compare_value             { S().stencilBack.comp = ToStateValue($3); }
    | stencil_list K_STENCILPASS stencil_operation_value    { S().stencil.pass = ToStateValue($3); }
    | stencil_list K_FAIL stencil_operation_value       { S().stencil.fail = ToStateValue($3); }
    | stencil_list K_ZFAIL stencil_operation_value      { S().stencil.zfail = ToStateValue($3); }
    | stencil_list K_PASSFRONT stencil_operation_value  { S().stencilFront.pass = ToStateValue($3); }
    | stencil_list K_FAILFRONT stencil_operation_value  { S().stencilFront.fail = ToStateValue($3); }
    | stencil_list K_ZFAILFRONT stencil_operation_value { S().stencilFront.zfail = ToStateValue($3); }
    | stencil_list K_PASSBACK stencil_operation_value   { S().stencilBack.pass = ToStateValue($3); }
    | stencil_list K_FAILBACK stencil_operation_value   { S().stencilBack.fail = ToStateValue($3); }
    | stencil_list K_ZFAILBACK stencil_operation_value  { S().stencilBack.zfail = ToStateValue($3); }
    ;

tag_list
    : %empty                            { $$ = TEVLO_NEW(ShaderTagMap, kMemShader)(); }
    | tag_list IDENTIFIER '=' IDENTIFIER
        { $$ = $1; (*$$)[GetTagID($2)] = GetTagID($4); FreeText(ctx, $2); FreeText(ctx, $4); }
    | tag_list STRING '=' STRING
        { $$ = $1; (*$$)[GetTagID($2)] = GetTagID($4); FreeText(ctx, $2); FreeText(ctx, $4); }
    ;

bind_list
    : K_BIND STRING ',' VERTEX_CHANNEL
        {
            $$ = TEVLO_NEW(ParserChannelBindings, kMemShader)();
            BindParserChannel(*$$, GetShaderChannelFromName($2), $4, true, ctx->errors);
            FreeText(ctx, $2);
        }
    | bind_list K_BIND STRING ',' VERTEX_CHANNEL
        {
            $$ = $1;
            BindParserChannel(*$$, GetShaderChannelFromName($3), $5, true, ctx->errors);
            FreeText(ctx, $3);
        }
    ;

properties_block
    : %empty                            { $$ = nullptr; }
    | K_PROPERTIES '{' property_list '}'    { $$ = $3; }
    ;

property_attributes
    : %empty                            { $$ = TEVLO_NEW(ShaderStringList, kMemShader)(); }
    | property_attributes BRACKETED_NAME    { $$ = $1; $$->push_back($2); FreeText(ctx, $2); }
    ;

property_list
    : %empty                            { $$ = TEVLO_NEW(ParserPropertyList, kMemShader)(); }
    | property_list property_attributes IDENTIFIER '(' STRING ',' K_COLOR ')' '=' vector_literal
        {
            $$ = $1;
            AddParserPropertyVector(*$$, $3, $5, *$2, kParserPropertyColor, $10.v);
            TEVLO_DELETE($2, kMemShader); FreeText(ctx, $3); FreeText(ctx, $5);
        }
    | property_list property_attributes IDENTIFIER '(' STRING ',' K_FLOAT ')' '=' vector_literal
        {
            $$ = $1;
            AddParserPropertyVector(*$$, $3, $5, *$2, kParserPropertyVector, $10.v);
            TEVLO_DELETE($2, kMemShader); FreeText(ctx, $3); FreeText(ctx, $5);
        }
    | property_list property_attributes IDENTIFIER '(' STRING ',' K_VECTOR ')' '=' vector_literal
        {
            $$ = $1;
            AddParserPropertyVector(*$$, $3, $5, *$2, kParserPropertyVector, $10.v);
            TEVLO_DELETE($2, kMemShader); FreeText(ctx, $3); FreeText(ctx, $5);
        }
    | property_list property_attributes IDENTIFIER '(' STRING ',' K_FLOAT ')' '=' NUMBER
        {
            $$ = $1;
            AddParserProperty(*$$, $3, $5, *$2, $10);
            TEVLO_DELETE($2, kMemShader); FreeText(ctx, $3); FreeText(ctx, $5);
        }
    | property_list property_attributes IDENTIFIER '(' STRING ',' K_RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
        {
            $$ = $1;
            AddParserPropertyRange(*$$, $3, $5, *$2, $15, $9, $11);
            TEVLO_DELETE($2, kMemShader); FreeText(ctx, $3); FreeText(ctx, $5);
        }
    | property_list property_attributes IDENTIFIER '(' STRING ',' TEXTURE_DIMENSION ')' '=' STRING
        {
            $$ = $1;
            ParserTextureDefaults defaults;
            defaults.textureName = $10;
            defaults.dimension = $7;
            AddParserPropertyTexture(*$$, $3, $5, *$2, defaults);
            TEVLO_DELETE($2, kMemShader); FreeText(ctx, $3); FreeText(ctx, $5); FreeText(ctx, $10);
        }
    | property_list property_attributes IDENTIFIER '(' STRING ',' TEXTURE_DIMENSION ')' '=' STRING '{' texture_options '}'
        {
            $$ = $1;
            $12->textureName = $10;
            // The declared dimension wins over a dimension word in the block.
            $12->dimension = $7;
            AddParserPropertyTexture(*$$, $3, $5, *$2, *$12);
            TEVLO_DELETE($2, kMemShader); FreeText(ctx, $3); FreeText(ctx, $5); FreeText(ctx, $10);
            TEVLO_DELETE($12, kMemShader);
        }
    ;

texture_options
    : %empty                            { $$ = TEVLO_NEW(ParserTextureDefaults, kMemShader)(); }
    | texture_options TEXTURE_DIMENSION { $$ = $1; $$->dimension = $2; }
    | texture_options K_TEXGEN TEXGEN_MODE  { $$ = $1; $$->texGen = $3; }
    | texture_options K_MATRIX BRACKETED_NAME   { $$ = $1; $$->matrixName = $3; FreeText(ctx, $3); }
    | texture_options K_LIGHTMAPMODE    { $$ = $1; }
    ;

texture_stage_list
    : %empty                            { $$ = TEVLO_NEW(ParserTextureStageList, kMemShader)(); }
    | texture_stage_list texture_stage  { $$ = $1; $$->push_back(*$2); TEVLO_DELETE($2, kMemShader); }
    ;

texture_stage
    : K_SETTEXTURE BRACKETED_NAME
        { $$ = TEVLO_NEW(ParserTextureStage, kMemShader)(); $$->textureName = TextID(ctx, $2); }
    | K_SETTEXTURE BRACKETED_NAME '{' texture_stage_body '}'
        { $$ = $4; $$->textureName = TextID(ctx, $2); }
    ;

texture_stage_body
    : %empty                            { $$ = TEVLO_NEW(ParserTextureStage, kMemShader)(); }
    | texture_stage_body K_CONSTANTCOLOR color_value
        { $$ = $1; $$->color = ToStateColor($3); $$->hasConstantColor = 1; }
    | texture_stage_body K_COMBINE combiner
        { $$ = $1; $$->combColor = $3; $$->combAlpha = $3; }
    | texture_stage_body K_COMBINE combiner ',' combiner
        { $$ = $1; $$->combColor = $3; $$->combAlpha = $5 | 0x40004u; }
    | texture_stage_body K_MATRIX BRACKETED_NAME
        { $$ = $1; $$->matrixName = TextID(ctx, $3); }
    ;

combiner
    : combiner_operand combiner_scale   { $$ = PackCombiner($1, 0, 0, $2); }
    | combiner_operand combiner_operator combiner_operand combiner_scale    { $$ = PackCombiner($1, $2, $3, $4); }
    | combiner_operand '*' combiner_operand combiner_scale  { $$ = PackCombiner($1, 1, $3, $4); }
    | combiner_operand '*' combiner_operand '+' combiner_operand combiner_scale     { $$ = PackCombiner3($1, 0xA0, $3, $5, $6); }
    | combiner_operand '*' combiner_operand '+' '-' combiner_operand combiner_scale { $$ = PackCombiner3($1, 0xC0, $3, $6, $7); }
    | combiner_operand '*' combiner_operand '-' combiner_operand combiner_scale     { $$ = PackCombiner3($1, 0xE0, $3, $5, $6); }
    ;

combiner_operand
    : COMBINER_SOURCE                   { $$ = uint32_t($1); }
    | K_ONE '-' COMBINER_SOURCE         { $$ = uint32_t($3) | 8u; }
    ;

combiner_scale
    : %empty                            { $$ = 1; }
    | K_DOUBLE                          { $$ = 2; }
    | K_QUAD                            { $$ = 4; }
    ;

combiner_operator
    : '+'                               { $$ = 2; }
    | '+' '-'                           { $$ = 3; }
    | '-'                               { $$ = 4; }
    | K_DOT3                            { $$ = 6; }
    | K_DOT3RGBA                        { $$ = 7; }
    | K_LERP '(' COMBINER_SOURCE ')'    { $$ = 0x80u | uint32_t($3); }
    ;

subprogram_list
    : %empty                            { $$ = TEVLO_NEW(ParserProgram, kMemShader)(); }
    | subprogram_list K_SUBPROGRAM STRING '{'
        { ctx->skipSubProgram = PlatformExcludedBySubProgramName(ctx->renderer, $3); }
      subprogram_body '}'
        {
            $$ = $1;
            if ($6 != nullptr)
                $$->subPrograms.push_back($6);
            FreeText(ctx, $3);
            ctx->skipSubProgram = false;
        }
    | subprogram_list K_SUBPROGRAM '{' subprogram_body '}'
        {
            $$ = $1;
            if ($4 != nullptr)
                $$->subPrograms.push_back($4);
            ctx->skipSubProgram = false;
        }
    ;

subprogram_body
    : %empty                            { $$ = ctx->skipSubProgram ? nullptr : NewParserSubProgram(); }
    | subprogram_body STRING            { $$ = $1; if ($$ != nullptr) $$->programText = $2; FreeText(ctx, $2); }
    | subprogram_body K_BIND STRING VERTEX_CHANNEL
        {
            $$ = $1;
            if ($$ != nullptr)
                BindParserChannel($$->channels, GetShaderChannelFromName($3), $4, false, nullptr);
            FreeText(ctx, $3);
        }
    | subprogram_body K_FLOAT NUMBER BRACKETED_NAME             { $$ = $1; AddSubProgramVector(ctx, $$, 0, $3, $4, 1); FreeText(ctx, $4); }
    | subprogram_body K_VECTOR NUMBER BRACKETED_NAME            { $$ = $1; AddSubProgramVector(ctx, $$, 0, $3, $4, 4); FreeText(ctx, $4); }
    | subprogram_body K_VECTOR NUMBER BRACKETED_NAME NUMBER     { $$ = $1; AddSubProgramVector(ctx, $$, 0, $3, $4, $5); FreeText(ctx, $4); }
    | subprogram_body K_SCALARINT NUMBER BRACKETED_NAME         { $$ = $1; AddSubProgramVector(ctx, $$, 1, $3, $4, 1); FreeText(ctx, $4); }
    | subprogram_body K_VECTORINT NUMBER BRACKETED_NAME NUMBER  { $$ = $1; AddSubProgramVector(ctx, $$, 1, $3, $4, $5); FreeText(ctx, $4); }
    | subprogram_body K_SCALARBOOL NUMBER BRACKETED_NAME        { $$ = $1; AddSubProgramVector(ctx, $$, 2, $3, $4, 1); FreeText(ctx, $4); }
    | subprogram_body K_VECTORBOOL NUMBER BRACKETED_NAME NUMBER { $$ = $1; AddSubProgramVector(ctx, $$, 2, $3, $4, $5); FreeText(ctx, $4); }
    | subprogram_body K_SCALARHALF NUMBER BRACKETED_NAME        { $$ = $1; AddSubProgramVector(ctx, $$, 3, $3, $4, 1); FreeText(ctx, $4); }
    | subprogram_body K_VECTORHALF NUMBER BRACKETED_NAME NUMBER { $$ = $1; AddSubProgramVector(ctx, $$, 3, $3, $4, $5); FreeText(ctx, $4); }
    | subprogram_body K_SCALARSHORT NUMBER BRACKETED_NAME       { $$ = $1; AddSubProgramVector(ctx, $$, 4, $3, $4, 1); FreeText(ctx, $4); }
    | subprogram_body K_VECTORSHORT NUMBER BRACKETED_NAME NUMBER    { $$ = $1; AddSubProgramVector(ctx, $$, 4, $3, $4, $5); FreeText(ctx, $4); }
    | subprogram_body K_MATRIX NUMBER BRACKETED_NAME            { $$ = $1; AddSubProgramMatrix(ctx, $$, 0, $3, $4, 4); FreeText(ctx, $4); }
    | subprogram_body K_MATRIX NUMBER BRACKETED_NAME NUMBER     { $$ = $1; AddSubProgramMatrix(ctx, $$, 0, $3, $4, $5); FreeText(ctx, $4); }
    | subprogram_body K_MATRIXHALF NUMBER BRACKETED_NAME        { $$ = $1; AddSubProgramMatrix(ctx, $$, 3, $3, $4, 4); FreeText(ctx, $4); }
    | subprogram_body K_MATRIXHALF NUMBER BRACKETED_NAME NUMBER { $$ = $1; AddSubProgramMatrix(ctx, $$, 3, $3, $4, $5); FreeText(ctx, $4); }
    | subprogram_body K_SETTEXTURE NUMBER BRACKETED_NAME TEXTURE_DIMENSION NUMBER
        { $$ = $1; AddSubProgramTexture(ctx, $$, true, $3, $4, $5, true, $6); FreeText(ctx, $4); }
    | subprogram_body K_SETTEXTURE NUMBER BRACKETED_NAME TEXTURE_DIMENSION
        { $$ = $1; AddSubProgramTexture(ctx, $$, true, $3, $4, $5, false, 0); FreeText(ctx, $4); }
    | subprogram_body K_SETTEXTURE BRACKETED_NAME TEXTURE_DIMENSION
        { $$ = $1; AddSubProgramTexture(ctx, $$, false, 0, $3, $4, false, 0); FreeText(ctx, $3); }
    | subprogram_body K_KEYWORDS '{' keyword_list '}'
        { $$ = $1; SetSubProgramKeywords($$, *$4); TEVLO_DELETE($4, kMemShader); }
    | subprogram_body K_CONSTBUFFER STRING NUMBER   { $$ = $1; AddSubProgramConstantBuffer(ctx, $$, $3, $4); FreeText(ctx, $3); }
    | subprogram_body K_BINDCB STRING NUMBER        { $$ = $1; AddSubProgramConstantBufferBinding(ctx, $$, $3, $4); FreeText(ctx, $3); }
    | subprogram_body K_SETBUFFER NUMBER BRACKETED_NAME { $$ = $1; AddSubProgramBuffer(ctx, $$, $3, $4); FreeText(ctx, $4); }
    ;

keyword_list
    : %empty                            { $$ = TEVLO_NEW(ShaderStringList, kMemShader)(); }
    | keyword_list STRING               { $$ = $1; $$->push_back($2); FreeText(ctx, $2); }
    ;

value
    : NUMBER                            { $$ = MakeGrammarValue($1); }
    | BRACKETED_NAME                    { $$ = MakePropertyValue(ctx, $1); }
    ;

blend_factor_value
    : BRACKETED_NAME                    { $$ = MakePropertyValue(ctx, $1); }
    | BLEND_FACTOR                      { $$ = MakeGrammarValue(float($1)); }
    ;

blend_operation_value
    : BRACKETED_NAME                    { $$ = MakePropertyValue(ctx, $1); }
    | BLEND_OPERATION                   { $$ = MakeGrammarValue(float($1)); }
    ;

compare_value
    : BRACKETED_NAME                    { $$ = MakePropertyValue(ctx, $1); }
    | COMPARE_FUNCTION                  { $$ = MakeGrammarValue(float($1)); }
    ;

stencil_operation_value
    : BRACKETED_NAME                    { $$ = MakePropertyValue(ctx, $1); }
    | STENCIL_OPERATION                 { $$ = MakeGrammarValue(float($1)); }
    ;

cull_value
    : BRACKETED_NAME                    { $$ = MakePropertyValue(ctx, $1); }
    | CULL_MODE                         { $$ = MakeGrammarValue(float($1)); }
    ;

color_mask_value
    : BRACKETED_NAME                    { $$ = MakePropertyValue(ctx, $1); }
    | COLOR_MASK                        { $$ = MakeGrammarValue(float($1)); }
    | OFF                               { $$ = MakeGrammarValue(0.0f); }
    ;

toggle_value
    : BRACKETED_NAME                    { $$ = MakePropertyValue(ctx, $1); }
    | ON                                { $$ = MakeGrammarValue(1.0f); }
    | OFF                               { $$ = MakeGrammarValue(0.0f); }
    ;

flag_value
    : ON                                { $$ = true; }
    | OFF                               { $$ = false; }
    ;

color_value
    : '(' value ',' value ',' value ',' value ')'   { $$ = MakeGrammarColor($2, $4, $6, $8); }
    | '(' value ',' value ',' value ')'             { $$ = MakeGrammarColor($2, $4, $6, MakeGrammarValue(1.0f)); }
    | BRACKETED_NAME                                { $$ = MakePropertyColor(ctx, $1); }
    ;

vector_literal
    : '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')'   { $$.v[0] = $2; $$.v[1] = $4; $$.v[2] = $6; $$.v[3] = $8; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ')'              { $$.v[0] = $2; $$.v[1] = $4; $$.v[2] = $6; $$.v[3] = 1.0f; }
    ;

%%

int ParseShaderGrammar(ShaderParseContext* ctx)
{
    return shaderlang_yyparse(ctx);
}
