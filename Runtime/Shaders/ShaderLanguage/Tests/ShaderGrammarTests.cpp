/*
 * Feeds small shader texts to the parser and checks the tree, the reported errors and the line
 * numbers they carry. Tests either run a table of cases through RunCorpus or build a ParsedText
 * themselves, often with InPass to put a fragment inside a pass. ErrorsText turns the error list
 * into one string: E or W, the line, a colon and the message, with entries joined by a bar. An
 * error entry does not imply a missing tree, so the two are checked separately. Many expected
 * numbers are values stored in the tree, so a change to them shows up here.
 */
#include <gtest/gtest.h>
#include <functional>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderLanguage/ProgramBuilding.h"
#include "Runtime/Shaders/ShaderLanguage/Tests/ShaderLanguageTestSupport.h"

using namespace Prismcode;

namespace
{
// Turns a property name into the index that a parsed reference stores in its id field. Fields set
// from a literal hold -1 there, so an id check also proves that a name was stored and not a
// number.
int32_t ID(const char* name) { return FastPropertyName(name).index; }

// One row of a table for RunCorpus: the input, the exact error string and whether a tree is
// expected. A row with a tree can also look inside it through check.
struct CorpusCase
{
    const char* what;
    // A std::string rather than a char pointer, because one case carries a NUL byte inside its
    // text.
    std::string text;
    std::string errors; // ErrorsText of the parse
    bool parsed;        // a tree came back
    // May be null; RunCorpus then checks only the errors and the presence of a tree.
    std::function<void(const ParserShader&)> check;
};

// Runs each row in turn. The ASSERT returns from this function only, so a row with the wrong
// outcome skips the rest of its table while the calling test goes on with its next statement.
void RunCorpus(const std::vector<CorpusCase>& cases)
{
    for (const CorpusCase& c : cases)
    {
        // Adds the row's label to a failure message; without it every row would report the same
        // source line.
        SCOPED_TRACE(c.what);
        ParsedText p(c.text);
        EXPECT_EQ(ErrorsText(p.errors), c.errors);
        ASSERT_EQ(p.shader != nullptr, c.parsed);
        // The null test on the shader stays necessary even after the ASSERT, since a row may
        // expect no tree and the check takes a reference.
        if (c.check && p.shader != nullptr)
            c.check(*p.shader);
    }
}

// The cast is unchecked, so use this only where the first entry of the first subshader is a Pass
// block, not a GrabPass or UsePass. The at calls throw when there is no such entry.
const ParserPass& FirstPass(const ParserShader& s)
{
    return *static_cast<const ParserPass*>(s.subShaders.at(0)->passes.at(0));
}
}

TEST(ShaderGrammar, StructureKeywordsNumbersStringsAndComments)
{
    // The NUL row passes the length 15 explicitly: 12 characters up to the opening brace, the NUL,
    // a blank and the closing brace. Without the length the string would end at the NUL and the
    // scanner would never meet it.
    RunCorpus({
        {"empty shader", "Shader \"A\" { }", "", true,
            [](const ParserShader& s) {
                EXPECT_EQ(s.name, "A");
                EXPECT_TRUE(s.properties.empty());
                EXPECT_TRUE(s.subShaders.empty());
                EXPECT_TRUE(s.fallbackName.empty());
            }},
        {"trailing brace", "Shader \"A\" { } }", "E1:Parse error: syntax error", false, nullptr},
        {"trailing text", "Shader \"A\" { } Shader", "E1:Parse error: syntax error", false, nullptr},
        {"keywords in any case", "sHaDeR \"A\" { SUBSHADER { pass { zwrite OFF } } fallBACK \"B\" }", "", true,
            [](const ParserShader& s) {
                EXPECT_EQ(s.fallbackName, "B");
                // The text says "zwrite OFF", so the 0 shows that keywords and their values are
                // both matched without regard to case.
                EXPECT_EQ(FirstPass(s).state.zWrite.val, 0.0f);
            }},
        {"keyword prefix is an identifier", "Shaders \"A\" { }", "E1:Parse error: syntax error", false, nullptr},
        {"string over lines counts them", "Shader \"A\nB\nC\" { } }", "E3:Parse error: syntax error", false, nullptr},
        {"four line-break forms", "Shader \"A\" {\r\n \n\r \r \n }}", "E5:Parse error: syntax error", false, nullptr},
        {"line comment", "Shader \"A\" { // } nothing here\n }", "", true, nullptr},
        {"nested block comment", "Shader \"A\" { /* a /* b */ } c */ }", "", true, nullptr},
        {"unclosed block comment", "Shader \"A\" { /* a /* b */\n",
            "E2:Parse error: Block comment not closed (EOF in comment)|E2:Parse error: syntax error", false, nullptr},
        {"#LINE sets the next line", "Shader \"A\" {\n#LINE 40\n}}", "E40:Parse error: syntax error", false, nullptr},
        {"#LINE digits saturate", "#line 99999999999999999999\n Shader \"A\" { }}", "E2147483647:Parse error: syntax error", false,
            nullptr},
        {"line count saturates past #LINE", "#line 2147483646\nShader \"A\"\n{\n}\n}", "E2147483647:Parse error: syntax error",
            false, nullptr},
        {"#LINE at the end", "Shader \"A\" { } #LINE 12", "E1:Parse error: EOF in #LINE directive", true, nullptr},
        {"#warning and parsing goes on", "\n\n\n\n\n\n#warning Deprecated\nShader \"A\" { }", "W7:Deprecated", true, nullptr},
        {"#error text is an error entry", "#error Broken here\nShader \"A\" { }", "E1:Broken here", true, nullptr},
        {"#error alone", "#error\nShader \"A\" { }", "E1:Parse error: #error not terminated|E1:Parse error: syntax error", false,
            nullptr},
        {"#warning at the end", "Shader \"A\" { } #warning text",
            "E1:Parse error: #warning not terminated", true, nullptr},
        {"embedded NUL ends the input", std::string("Shader \"A\" {\0 }", 15),
            "E1:Parse error: Unexpected NUL character in shader text|E1:Parse error: syntax error", false, nullptr},
        {"unknown character", "Shader \"A\" { [ }", "E1:Parse error: syntax error", false, nullptr},
        {"number forms", InPass("Offset -3, 1. Fog { Range -.5, .5 }"), "", true,
            [](const ParserShader& s) {
                // Covers a minus sign, a number that ends in its point ("1.") and numbers that
                // begin with it ("-.5", ".5"). The next row shows the limit: "1.5e3" is a syntax
                // error.
                const ParserShaderState& st = FirstPass(s).state;
                EXPECT_EQ(st.offsetFactor.val, -3.0f);
                EXPECT_EQ(st.offsetUnits.val, 1.0f);
                EXPECT_EQ(st.fogStart.val, -0.5f);
                EXPECT_EQ(st.fogEnd.val, 0.5f);
            }},
        {"exponent is not part of a number", InPass("Offset 1.5e3, 1"), "E1:Parse error: syntax error", false, nullptr},
        {"bracketed names", InPass("ZWrite [_Main Tex (RGB)] Cull [_Cull]"), "", true,
            [](const ParserShader& s) {
                // Everything between the brackets is the name, blanks and parentheses included. A
                // number does not qualify, as the row with "[1]" shows.
                EXPECT_EQ(FirstPass(s).state.zWrite.id, ID("_Main Tex (RGB)"));
                EXPECT_EQ(FirstPass(s).state.cullMode.id, ID("_Cull"));
            }},
        {"bracket around a number", InPass("ZWrite [1]"), "E1:Parse error: syntax error", false, nullptr},
        {"tags and LOD, identifiers and strings", "Shader \"A\" { SubShader { Tags { Queue = #abc \"RenderType\"=\"a b\" } LOD 200.9 Pass { } } }",
            "", true,
            [](const ParserShader& s) {
                const ParserSubShader& sub = *s.subShaders[0];
                // LOD is stored as a whole number and the fraction is cut off, not rounded: 200.9
                // gives 200.
                EXPECT_EQ(sub.lod, 200);
                // Tag names and values are both stored as ids from GetTagID. An identifier may
                // start with a hash sign, and quoted and bare words can be mixed in one Tags
                // block.
                EXPECT_EQ(sub.tags.at(GetTagID("Queue")), GetTagID("#abc"));
                EXPECT_EQ(sub.tags.at(GetTagID("RenderType")), GetTagID("a b"));
            }},
        {"Fallback forms", "Shader \"A\" { Fallback \"Diffuse\", 2 CustomEditor \"Ed\" Dependency \"Base\" = \"Other\" }", "", true,
            [](const ParserShader& s) {
                // The number after the comma is accepted and does not become part of the name.
                EXPECT_EQ(s.fallbackName, "Diffuse");
                EXPECT_FALSE(s.fallbackOff);
                EXPECT_EQ(s.customEditorName, "Ed");
                // Guards the index below. Inside a lambda ASSERT leaves just the lambda, so
                // RunCorpus carries on with the next row.
                ASSERT_EQ(s.dependencies.size(), 1u);
                EXPECT_EQ(s.dependencies[0], std::make_pair(std::string("Base"), std::string("Other")));
            }},
        {"Fallback Off sets only the flag", "Shader \"A\" { Fallback \"X\" Fallback Off }", "", true,
            [](const ParserShader& s) {
                EXPECT_TRUE(s.fallbackOff);
                // The earlier name survives Off, so a non-empty fallbackName does not by itself
                // mean that a fallback is wanted; fallbackOff has to be looked at too.
                EXPECT_EQ(s.fallbackName, "X");
            }},
        {"empty subshader", "Shader \"A\" { SubShader { } }", "E1:Parse error: syntax error", false, nullptr},
        {"GrabPass and UsePass", "Shader \"A\" { SubShader { GrabPass { Name \"grab me\" \"_Tex\" Tags { a = b } } UsePass \"Other/PASS\" } }",
            "", true,
            [](const ParserShader& s) {
                const auto& passes = s.subShaders[0]->passes;
                // The casts below rely on the order in the text, GrabPass first and UsePass
                // second, and on both entries being present.
                ASSERT_EQ(passes.size(), 2u);
                const auto& grab = *static_cast<const ParserGrabPass*>(passes[0]);
                EXPECT_EQ(grab.kind, 2);
                // A pass name is raised to upper case, while the texture name and the UsePass path
                // keep their letters.
                EXPECT_EQ(grab.name, "GRAB ME");
                EXPECT_EQ(grab.textureName, "_Tex");
                EXPECT_EQ(grab.tags.size(), 1u);
                EXPECT_EQ(static_cast<const ParserUsePass*>(passes[1])->name, "Other/PASS");
            }},
    });
}

// Each form is one line break wherever it stands; two in a row must stay two
// (CR LF CR LF is not CR, LF CR, LF). Inside a quoted string only LF bytes
// count, so a bare CR there adds nothing. The trailing brace is a syntax error
// that reports the line the scanner reached.
TEST(ShaderGrammar, EveryLineBreakFormCountsOnceInEveryPlace)
{
    // The four spellings of one line break. Outside strings each counts as one; inside a string it
    // adds only its feeds.
    const struct
    {
        const char* name;
        const char* text;
        int feeds; // LF bytes in one break
    } forms[] = {{"CR LF", "\r\n", 1}, {"LF CR", "\n\r", 1}, {"CR", "\r", 0}, {"LF", "\n", 1}};
    for (const auto& form : forms)
    {
        const std::string b = form.text;
        // Two breaks in a row expose wrong pairing. LF CR LF CR has to be read as two pairs, not
        // as LF, CR LF, CR, which would make three.
        const std::string bb = b + b;
        // Used for the rows with breaks inside a string, where the expected line depends on the
        // form. Three breaks in the string and one after it give 2 + 3 * feeds: 5 for LF, but 2
        // for a bare CR.
        const auto line = [](int n) { return "E" + std::to_string(n) + ":Parse error: syntax error"; };
        RunCorpus({
            {"between tokens", "Shader \"A\" {" + bb + "}" + b + "}", "E4:Parse error: syntax error", false, nullptr},
            {"in a block comment", "Shader \"A\" { /* a" + b + "b" + b + "c */ }" + b + "}", "E4:Parse error: syntax error", false,
                nullptr},
            {"closing a block comment", "Shader \"A\" { /*" + bb + "*/" + b + "}}", "E4:Parse error: syntax error", false, nullptr},
            {"after a star in a block comment", "Shader \"A\" { /* *" + b + "/ */" + b + "}}", "E3:Parse error: syntax error",
                false, nullptr},
            {"in a nested block comment", "/* a /*" + b + "*/" + b + "*/ Shader \"A\" { }" + b + "}",
                "E4:Parse error: syntax error", false, nullptr},
            {"in an unclosed block comment", "Shader \"A\" { /* a" + bb,
                "E3:Parse error: Block comment not closed (EOF in comment)|E3:Parse error: syntax error", false, nullptr},
            {"in a string", "Shader \"A" + b + "B" + bb + "C\" { }" + b + "}", line(2 + 3 * form.feeds), false, nullptr},
            {"after a line comment", "// x" + b + "Shader \"A\" { // y" + b + "}" + b + "}", "E4:Parse error: syntax error",
                false, nullptr},
            {"ending a #LINE directive", "#LINE 40" + b + "Shader \"A\" { }" + b + "}", "E41:Parse error: syntax error", false,
                nullptr},
            {"ending a #warning", "#warning Old" + b + "Shader \"A\" {" + b + "}}", "E3:Parse error: syntax error|W1:Old", false,
                nullptr},
            // The last break of the text counts once, as every other does.
            {"ending the text", "Shader \"A\" {" + bb, "E3:Parse error: syntax error", false, nullptr},
            {"ending the text after a #warning", "Shader \"A\" { }" + b + "#warning Old" + b, "W2:Old", true, nullptr},
            {"ending the text in a block comment", "Shader \"A\" { }" + b + "/*" + b,
                "E3:Parse error: Block comment not closed (EOF in comment)", true, nullptr},
            {"ending the text after a line comment", "Shader \"A\" {" + b + "// c" + b, "E3:Parse error: syntax error", false,
                nullptr},
            {"ending the text after a token", "Shader \"A\" {" + b + "SubShader" + b, "E3:Parse error: syntax error", false, nullptr},
            {"ending the text after #LINE", "Shader \"A\" {" + b + "#LINE 9" + b, "E9:Parse error: syntax error", false, nullptr},
            {"ending the text after a string", "Shader \"A" + b + "\"" + b, line(2 + form.feeds), false, nullptr},
        });
    }
}

// One block holds nine declarations, so that each also shows that the one before it left nothing
// behind. The checks go by position, so a declaration added in the middle shifts the indexes.
TEST(ShaderGrammar, PropertiesEveryFormWithAttributes)
{
    ParsedText p("Shader \"P\" { Properties {"
                 " [HideInInspector] [Header(Main, x.y)] _Color (\"Main Color\", Color) = (1, 0.5, 0.25, 0)\n"
                 " _Vec (\"V\", Vector) = (1, 2, 3)\n"
                 " _FloatVec (\"FV\", Float) = (4, 3, 2, 1)\n"
                 " _F (\"F\", Int) = 3\n"
                 " _R (\"R\", Range (0, 1)) = 0.5\n"
                 " _MainTex (\"Tex\", 2D) = \"white\" { TexGen CubeReflect Matrix [_M] LightmapMode 3D }\n"
                 " _Bare (\"Bare\", Cube) = \"gray\"\n"
                 " _AfterBare (\"After\", Float) = 1\n"
                 " _F (\"Again\", Float) = 2\n"
                 "} }");
    ASSERT_NE(p.shader, nullptr) << ErrorsText(p.errors);
    const auto& props = p.shader->properties;
    // Nine, because the second _F is kept beside the first and not merged into it.
    ASSERT_EQ(props.size(), 9u);
    EXPECT_EQ(props[0].kind, kParserPropertyColor);
    // HideInInspector turns into a flag and is not kept as text, so the attribute list below holds
    // only the Header entry, arguments included.
    EXPECT_EQ(props[0].flags, uint32_t(kParserPropertyHideInInspector));
    EXPECT_EQ(props[0].attributes, std::vector<std::string>{"Header(Main, x.y)"});
    EXPECT_EQ(props[0].value[1], 0.5f);
    EXPECT_EQ(props[1].kind, kParserPropertyVector);
    // Three components were given; the fourth is filled in with 1.
    EXPECT_EQ(props[1].value[3], 1.0f);
    // The form of the default value decides here, not the declared word: Float with four
    // components in parentheses becomes a vector.
    EXPECT_EQ(props[2].kind, kParserPropertyVector);
    // Int has no kind of its own in the tree and is stored as a float property.
    EXPECT_EQ(props[3].kind, kParserPropertyFloat);
    EXPECT_EQ(props[3].value[0], 3.0f);
    EXPECT_EQ(props[4].kind, kParserPropertyRange);
    // A range packs three numbers into value: the default first, then the lower and the upper
    // limit. "Range (0, 1)) = 0.5" gives 0.5, 0, 1.
    EXPECT_EQ(std::vector<float>(props[4].value, props[4].value + 3), (std::vector<float>{0.5f, 0.0f, 1.0f}));
    EXPECT_EQ(props[5].kind, kParserPropertyTexture);
    EXPECT_EQ(props[5].dimension, 2); // the declared dimension wins over 3D in the block
    EXPECT_EQ(props[5].texGen, 4);
    EXPECT_EQ(props[5].matrixName, "_M");
    EXPECT_EQ(props[5].defaultTextureName, "white");
    EXPECT_EQ(props[6].dimension, 4);
    // _Bare has no block, so it must not pick up the matrix name _M from the texture declared
    // before it.
    EXPECT_TRUE(props[6].matrixName.empty());
    // Index 8 is the repeated _F, whose own description shows that it did not overwrite entry 3.
    EXPECT_EQ(props[8].description, "Again");
}

TEST(ShaderGrammar, TextureWithoutBracesKeepsTheTextureStageState)
{
    // After a texture declaration without braces only the words known in a
    // texture stage are keywords until the block's closing brace.
    for (const auto& [next, ok] : std::vector<std::pair<std::string, bool>>{{"_C (\"C\", Color) = (1,1,1,1)", false},
             {"_R (\"R\", Range (0, 1)) = 0", false}, {"_F (\"F\", Float) = 1", true}, {"_V (\"V\", Vector) = (1,1,1,1)", true},
             {"_T (\"T\", 2D) = \"\"", true}})
    {
        // The Pass with a Color command comes after the closing brace on purpose: in the rows that
        // parse, it proves that Color is a keyword again there. The rows using Color and Range as
        // property types fail because those words are not known in a texture stage, whereas Float,
        // Vector and 2D are.
        ParsedText p("Shader \"P\" { Properties { _A (\"A\", 2D) = \"white\" " + next + " } SubShader { Pass { Color (1,1,1,1) } } }");
        // EXPECT lets all five declarations run, and the message names the one that failed.
        EXPECT_EQ(p.shader != nullptr, ok) << next << " " << ErrorsText(p.errors);
    }
}

// Each row puts one or more commands into a pass and reads the resulting state. Fields that a row
// does not mention keep their defaults, and some rows check exactly that.
TEST(ShaderGrammar, StateCommandsWriteTheirFields)
{
    struct Case
    {
        const char* text;
        std::function<void(const ParserShaderState&)> check;
    };
    // Word values are stored as numbers, and On and Off can mean different things per command:
    // ZTest On gives 4 and Off gives 0. ColorMask adds up one bit per letter, so RGB is 14 and
    // "ar" is 9, which makes A 1 and R 8. A command with a single value for colour and alpha, such
    // as "BlendOp Max", writes both fields.
    const Case cases[] = {
        {"Blend SrcAlpha OneMinusSrcAlpha", [](const ParserShaderState& s) {
             // With one pair of factors the alpha pair is a copy of the colour pair.
             EXPECT_EQ(s.srcBlend.val, 5); EXPECT_EQ(s.dstBlend.val, 10); EXPECT_EQ(s.srcBlendAlpha.val, 5); EXPECT_EQ(s.dstBlendAlpha.val, 10);
         }},
        {"Blend One One, Zero One", [](const ParserShaderState& s) {
             // After a comma the second pair goes to alpha only: Zero One there gives 0 and 1,
             // while colour keeps 1 and 1.
             EXPECT_EQ(s.srcBlend.val, 1); EXPECT_EQ(s.dstBlend.val, 1); EXPECT_EQ(s.srcBlendAlpha.val, 0); EXPECT_EQ(s.dstBlendAlpha.val, 1);
         }},
        {"Blend ConstantColor OneMinusConstantAlpha", [](const ParserShaderState& s) { EXPECT_EQ(s.srcBlend.val, 1); EXPECT_EQ(s.dstBlend.val, 0); }},
        {"Blend DstColor Zero Blend Off", [](const ParserShaderState& s) {
             // Blend Off is stored as the factors One and Zero, 1 and 0, in both pairs, so nothing
             // of the earlier DstColor Zero remains.
             EXPECT_EQ(s.srcBlend.val, 1); EXPECT_EQ(s.dstBlend.val, 0); EXPECT_EQ(s.srcBlendAlpha.val, 1); EXPECT_EQ(s.dstBlendAlpha.val, 0);
         }},
        {"Blend [_Src] [_Dst]", [](const ParserShaderState& s) { EXPECT_EQ(s.srcBlend.id, ID("_Src")); EXPECT_EQ(s.dstBlendAlpha.id, ID("_Dst")); }},
        {"BlendOp RevSub, LogicalOrInverted", [](const ParserShaderState& s) { EXPECT_EQ(s.blendOp.val, 2); EXPECT_EQ(s.blendOpAlpha.val, 20); }},
        {"BlendOp Max", [](const ParserShaderState& s) { EXPECT_EQ(s.blendOp.val, 4); EXPECT_EQ(s.blendOpAlpha.val, 4); }},
        {"ZTest Always", [](const ParserShaderState& s) { EXPECT_EQ(s.zTest.val, 8); }},
        {"ZTest On", [](const ParserShaderState& s) { EXPECT_EQ(s.zTest.val, 4); }},
        {"ZTest Off", [](const ParserShaderState& s) { EXPECT_EQ(s.zTest.val, 0); }},
        {"ZTest [_ZT]", [](const ParserShaderState& s) { EXPECT_EQ(s.zTest.id, ID("_ZT")); }},
        {"Cull Off", [](const ParserShaderState& s) { EXPECT_EQ(s.cullMode.val, 0); }},
        {"Cull Front", [](const ParserShaderState& s) { EXPECT_EQ(s.cullMode.val, 1); }},
        {"Cull [_Cull]", [](const ParserShaderState& s) { EXPECT_EQ(s.cullMode.val, 0); EXPECT_EQ(s.cullMode.id, ID("_Cull")); }},
        {"ColorMask RGB", [](const ParserShaderState& s) { EXPECT_EQ(s.colorMask.val, 14); }},
        {"ColorMask ar", [](const ParserShaderState& s) { EXPECT_EQ(s.colorMask.val, 9); }},
        {"ColorMask 0", [](const ParserShaderState& s) { EXPECT_EQ(s.colorMask.val, 0); }},
        {"ColorMask Off", [](const ParserShaderState& s) { EXPECT_EQ(s.colorMask.val, 0); }},
        {"AlphaTest Greater [_Cutoff]", [](const ParserShaderState& s) { EXPECT_EQ(s.alphaTest.val, 5); EXPECT_EQ(s.alphaTestRef.id, ID("_Cutoff")); }},
        {"AlphaTest On 0.5", [](const ParserShaderState& s) { EXPECT_EQ(s.alphaTest.val, 4); EXPECT_EQ(s.alphaTestRef.val, 0.5f); }},
        {"AlphaTest Less 0.25 AlphaTest Off", [](const ParserShaderState& s) { EXPECT_EQ(s.alphaTest.val, 0); EXPECT_EQ(s.alphaTestRef.val, 0.25f); }},
        {"AlphaToMask On ZWrite Off Lighting On SeparateSpecular True", [](const ParserShaderState& s) {
             EXPECT_EQ(s.alphaToMask.val, 1); EXPECT_EQ(s.zWrite.val, 0); EXPECT_EQ(s.lighting, 1); EXPECT_EQ(s.separateSpecular, 1);
         }},
        {"ColorMaterial junk\n AmbientAndDiffuse", [](const ParserShaderState& s) { EXPECT_EQ(s.colorMaterial, 2); }},
        {"ColorMaterial Emission", [](const ParserShaderState& s) { EXPECT_EQ(s.colorMaterial, 1); }},
        {"Offset -1, -1", [](const ParserShaderState& s) { EXPECT_EQ(s.offsetFactor.val, -1); EXPECT_EQ(s.offsetUnits.val, -1); }},
        {"GpuProgramID 7.9 Name \"forward base\"", [](const ParserShaderState& s) { EXPECT_EQ(s.gpuProgramID, 7); EXPECT_EQ(s.name, "FORWARD BASE"); }},
        {"Color (1, 0.5, 0)", [](const ParserShaderState& s) { EXPECT_EQ(s.color.components[1].val, 0.5f); EXPECT_EQ(s.color.components[3].val, 1); }},
        {"Color [_TintColor]", [](const ParserShaderState& s) { EXPECT_EQ(s.color.id, ID("_TintColor")); }},
        {"Color ([_R], 1, 1, 1)", [](const ParserShaderState& s) { EXPECT_EQ(s.color.components[0].id, ID("_R")); EXPECT_EQ(s.color.id, -1); }},
        {"Fog { Range 1, 10 }", [](const ParserShaderState& s) {
             // Literal numbers clear the id to -1. Density and colour were not given, so they
             // still refer to the default properties, and the mode is still -1, meaning no mode
             // was set.
             EXPECT_EQ(s.fogStart.val, 1); EXPECT_EQ(s.fogStart.id, -1); EXPECT_EQ(s.fogEnd.val, 10);
             EXPECT_EQ(s.fogDensity.id, ID("tevlo_FogDensity")); EXPECT_EQ(s.fogColor.id, ID("tevlo_FogColor")); EXPECT_EQ(s.fogMode, -1);
         }},
        {"Fog { Mode Exp2 Color (1,1,1,1) Density 0.5 } Fog { Mode Global }", [](const ParserShaderState& s) {
             // A second Fog block changes only what it names: the mode becomes 255, while the
             // density and the literal colour of the first block stay.
             EXPECT_EQ(s.fogMode, 255); EXPECT_EQ(s.fogDensity.val, 0.5f); EXPECT_EQ(s.fogColor.id, -1);
         }},
        {"Material { Diffuse (1,0,0,1) Ambient [_A] Specular (0,1,0,1) Emission (0,0,1) Shininess [_Shininess] }", [](const ParserShaderState& s) {
             EXPECT_EQ(s.matDiffuse.components[0].val, 1); EXPECT_EQ(s.matAmbient.id, ID("_A")); EXPECT_EQ(s.matSpecular.components[1].val, 1);
             EXPECT_EQ(s.matEmission.components[2].val, 1); EXPECT_EQ(s.shininess.id, ID("_Shininess"));
         }},
        {"Stencil { Ref 2 Comp Always Pass Replace }", [](const ParserShaderState& s) {
             // Pass Replace puts 2 into stencil.pass while stencilBack.pass is still 0, so the
             // plain word does not spread to the separate faces.
             EXPECT_EQ(s.stencilRef.val, 2); EXPECT_EQ(s.stencil.comp.val, 8); EXPECT_EQ(s.stencil.pass.val, 2);
             EXPECT_EQ(s.stencilFront.comp.val, 8); EXPECT_EQ(s.stencilBack.pass.val, 0);
         }},
        {"Stencil { ReadMask [_RM] WriteMask 3 CompFront Less PassFront IncrSat FailFront DecrWrap ZFailFront Zero"
         " CompBack NotEqual PassBack Invert FailBack IncrWrap ZFailBack DecrSat Fail Keep ZFail [_ZF] }",
            [](const ParserShaderState& s) {
                // Comparisons and operations are numbered independently, so the same number can
                // mean two things: NotEqual is 6 as a comparison and IncrWrap is 6 as an
                // operation.
                EXPECT_EQ(s.stencilReadMask.id, ID("_RM")); EXPECT_EQ(s.stencilWriteMask.val, 3);
                EXPECT_EQ(s.stencilFront.comp.val, 2); EXPECT_EQ(s.stencilFront.pass.val, 3); EXPECT_EQ(s.stencilFront.fail.val, 7);
                EXPECT_EQ(s.stencilFront.zfail.val, 1); EXPECT_EQ(s.stencilBack.comp.val, 6); EXPECT_EQ(s.stencilBack.pass.val, 5);
                EXPECT_EQ(s.stencilBack.fail.val, 6); EXPECT_EQ(s.stencilBack.zfail.val, 4); EXPECT_EQ(s.stencil.zfail.id, ID("_ZF"));
            }},
        {"BindChannels { Bind \"vertex\", vertex Bind \"Normal\", normal Bind \"COLOR\", color Bind \"texcoord\", texcoord0"
         " Bind \"tangent\", texcoord2 Bind \"texcoord1\", ATTR5 }",
            [](const ParserShaderState& s) {
                // The index is the target and the value is the source. Binding "tangent" to
                // texcoord2 therefore reads sources[7] == 5, and "texcoord1" to ATTR5 reads
                // sources[18] == 4.
                EXPECT_EQ(s.channels.sources[1], 0); EXPECT_EQ(s.channels.sources[3], 1); EXPECT_EQ(s.channels.sources[2], 2);
                EXPECT_EQ(s.channels.sources[5], 3); EXPECT_EQ(s.channels.sources[7], 5); EXPECT_EQ(s.channels.sources[18], 4);
                // Sources 0 to 5 are all in use, one bit each, which gives 0x3F. The row after
                // this one has two BindChannels blocks and expects the bindings of both to be
                // there.
                EXPECT_EQ(s.channels.sourceMask, 0x3Fu);
            }},
        {"BindChannels { Bind \"vertex\", vertex Bind \"color\", color } BindChannels { Bind \"normal\", normal }",
            [](const ParserShaderState& s) { EXPECT_EQ(s.channels.sources[2], 2); EXPECT_EQ(s.channels.sources[3], 1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ParsedText p(InPass(c.text));
        // This ASSERT stands in the test body, so a row that does not parse ends the whole test.
        // It has to come before the check, which reads the pass through the tree.
        ASSERT_NE(p.shader, nullptr) << ErrorsText(p.errors);
        EXPECT_EQ(ErrorsText(p.errors), "");
        c.check(p.Pass().state);
    }
}

// A bad binding is an entry in the error list, not a syntax error: the tree comes back and the
// bindings after it still take effect.
TEST(ShaderGrammar, InvalidChannelBindingsAreReportedAndSkipped)
{
    ParsedText p(InPass("BindChannels { Bind \"tangent\", normal Bind \"texcoord1\", color Bind \"bogus\", vertex Bind \"vertex\", vertex }"));
    ASSERT_NE(p.shader, nullptr);
    EXPECT_EQ(ErrorsText(p.errors), "E0:Invalid channel binding (-1 to 1)|E0:Invalid channel binding (4 to 2)|E0:Invalid channel binding (5 to 3)");
    const ParserChannelBindings& c = p.Pass().state.channels;
    EXPECT_EQ(c.sources[3], -1);
    EXPECT_EQ(c.sources[2], -1);
    EXPECT_EQ(c.sources[1], 0);
    // Only the bit of the vertex target is set, so rejected bindings leave no trace in the mask
    // either.
    EXPECT_EQ(c.targetMask, 1u << 1);
}

// Each combine expression is packed into one word for colour and one for alpha. The rows show how
// parts add up: Double changes the top byte from 01 to 02 and Quad to 04, and in "previous +
// texture", 0x01000201, the lower three bytes are previous 00, the plus 02 and texture 01. The
// word "alpha" after a source adds 4, so primary 03 becomes 07.
TEST(ShaderGrammar, CombinerPacking)
{
    const struct
    {
        const char* combine;
        // Equal when the expression has no comma. In "texture * primary, texture" the part after
        // the comma fills alpha alone and becomes 0x01050004.
        uint32_t color, alpha;
    } cases[] = {
        {"texture", 0x01010000u, 0x01010000u},
        {"texture * primary Double", 0x02010103u, 0x02010103u},
        {"texture * primary, texture", 0x01010103u, 0x01050004u},
        {"texture * primary + constant", 0x0101A302u, 0x0101A302u},
        {"texture * primary + - constant Quad", 0x0401C302u, 0x0401C302u},
        {"texture * primary - constant", 0x0101E302u, 0x0101E302u},
        {"previous lerp (texture) constant", 0x01008102u, 0x01008102u},
        {"one - texture", 0x01090000u, 0x01090000u},
        {"previous + texture", 0x01000201u, 0x01000201u},
        {"previous + - texture", 0x01000301u, 0x01000301u},
        {"previous - texture", 0x01000401u, 0x01000401u},
        {"previous dot3 texture", 0x01000601u, 0x01000601u},
        {"previous dot3rgba primary alpha", 0x01000707u, 0x01000707u},
        {"Previous alpha * constant ALPHA", 0x01040106u, 0x01040106u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.combine);
        // A second stage without a block follows, so that each row also checks the defaults and
        // that the first stage does not affect them.
        ParsedText p(InPass(std::string("SetTexture [_MainTex] { ConstantColor (1,0,0,1) combine ") + c.combine + " } SetTexture [_B]"));
        ASSERT_NE(p.shader, nullptr) << ErrorsText(p.errors);
        const ParserPass& pass = p.Pass();
        ASSERT_EQ(pass.stages.size(), 2u);
        EXPECT_EQ(pass.stages[0].combColor, c.color);
        EXPECT_EQ(pass.stages[0].combAlpha, c.alpha);
        EXPECT_EQ(pass.stages[0].hasConstantColor, 1);
        EXPECT_EQ(pass.stages[0].textureName, ID("_MainTex"));
        // The default stage equals "combine texture, texture": the colour word of a plain texture
        // and the alpha word seen in the row with a comma.
        EXPECT_EQ(pass.stages[1].combColor, 0x01010000u);
        EXPECT_EQ(pass.stages[1].combAlpha, 0x01050004u);
        EXPECT_EQ(pass.stages[1].hasConstantColor, 0);
    }
    // Two blanks between the words make two tokens.
    ParsedText twoSpaces(InPass("SetTexture [_T] { combine previous  alpha }"));
    // With a single blank "previous alpha" is one token, as the table row "Previous alpha *
    // constant ALPHA" shows. Here the loose "alpha" fits nowhere, so no tree is made.
    EXPECT_EQ(twoSpaces.shader, nullptr);
    ParsedText matrix(InPass("SetTexture [_T] { Matrix [_TexMatrix] combine texture }"));
    ASSERT_NE(matrix.shader, nullptr);
    EXPECT_EQ(matrix.Pass().stages[0].matrixName, ID("_TexMatrix"));
}

// State and tags inherit in opposite ways. A state command further in replaces the value from
// outside, while a tag already set by an outer block keeps its value.
TEST(ShaderGrammar, StateInheritanceThroughCategoriesSubShadersAndPasses)
{
    ParsedText p("Shader \"I\" { Category { Tags { Queue = Geometry } Cull Front Category { ZWrite Off"
                 " SubShader { Tags { Queue = Transparent Extra = x } LOD 100 ZTest Less Pass { Tags { Extra = y } }"
                 " ZWrite On Pass { Name \"Second\" } } } } SubShader { Pass { } } }");
    ASSERT_NE(p.shader, nullptr) << ErrorsText(p.errors);
    ASSERT_EQ(p.shader->subShaders.size(), 2u);
    const ParserSubShader& sub = *p.shader->subShaders[0];
    EXPECT_EQ(sub.lod, 100);
    EXPECT_EQ(sub.tags.at(GetTagID("Queue")), GetTagID("Geometry")); // the category's value stays
    const ParserPass& first = p.Pass(0, 0);
    const ParserPass& second = p.Pass(0, 1);
    // The first pass keeps the inner category's ZWrite Off, because ZWrite On comes after it. A
    // command between passes acts only on those that follow.
    EXPECT_EQ(first.state.zWrite.val, 0);
    EXPECT_EQ(first.state.cullMode.val, 1);
    EXPECT_EQ(first.state.zTest.val, 2);
    // The subshader's x wins over the y in the pass's own Tags block, the same rule that keeps
    // Geometry above.
    EXPECT_EQ(first.state.tags.at(GetTagID("Extra")), GetTagID("x"));
    EXPECT_EQ(second.state.zWrite.val, 1);
    EXPECT_EQ(second.state.name, "SECOND");
    // Nothing leaks past the category.
    EXPECT_EQ(p.Pass(1, 0).state.cullMode.val, 2);
    // The second subshader stands outside both categories, so it shows the defaults, cull mode 2
    // and ZWrite 1, and not the 1 and 0 set inside them.
    EXPECT_EQ(p.Pass(1, 0).state.zWrite.val, 1);
    // A repeated tag inside one block keeps the last value.
    ParsedText repeated("Shader \"I\" { SubShader { Tags { A = first A = second } Pass { } } }");
    ASSERT_NE(repeated.shader, nullptr);
    EXPECT_EQ(repeated.shader->subShaders[0]->tags.at(GetTagID("A")), GetTagID("second"));
}

TEST(ShaderGrammar, CommandsAfterTheLastPassAreASyntaxError)
{
    // The grammar allows state commands only before a pass, so a subshader
    // cannot end with them.
    ParsedText p("Shader \"A\" { SubShader { Pass { } ZWrite Off } }");
    EXPECT_EQ(p.shader, nullptr);
    EXPECT_EQ(ErrorsText(p.errors), "E1:Parse error: syntax error");
    // The same text with one more Pass after the command parses, so the position of ZWrite causes
    // the error and not the command itself.
    ParsedText between("Shader \"A\" { SubShader { Pass { } ZWrite Off Pass { } } }");
    EXPECT_NE(between.shader, nullptr);
}

TEST(ShaderGrammar, StickyCompareAndMaskStates)
{
    // After ZTest Off or ColorMask Off the scanner keeps the value words of
    // those commands until Pass, Blend and the like reset it; a tag value
    // spelled like one of them is then no identifier.
    EXPECT_EQ(ParsedText("Shader \"A\" { SubShader { ZTest Off Tags { Q = Always } Pass { } } }").shader, nullptr);
    EXPECT_EQ(ParsedText("Shader \"A\" { SubShader { ColorMask Off Tags { Q = RGB } Pass { } } }").shader, nullptr);
    // Blend Off between ZTest Off and Tags resets the scanner, so Always is read as a plain
    // identifier again.
    EXPECT_NE(ParsedText("Shader \"A\" { SubShader { ZTest Off Blend Off Tags { Q = Always } Pass { } } }").shader, nullptr);
    // LEqual is a compare word and ends the state by itself; Off does not.
    EXPECT_NE(ParsedText("Shader \"A\" { SubShader { ZTest LEqual Tags { Q = Always } Pass { } } }").shader, nullptr);
}

// One text covers the entry forms of a sub-program together, because several of them depend on
// what came before. The renderer is given explicitly, since it decides which sub-programs are
// kept.
TEST(ShaderGrammar, ProgramsAndSubPrograms)
{
    const std::string text = "Shader \"P\" { SubShader { Program \"vp\" { SubProgram \"gles \" { \"dropped\" } }"
                             " Pass { Program \"vp\" { SubProgram \"gles \" { Keywords { \"A\" \"SHADOWS_NATIVE\" } Bind \"vertex\" ATTR0"
                             " Float 0 [_F] Vector 1 [_V] Vector 2 [_V3] 3 ScalarInt 3 [_I] VectorBool 4 [_B] 2 ScalarHalf 5 [_H]"
                             " VectorShort 6 [_S] 4 Matrix 0 [_M] MatrixHalf 4 [_M3] 3 ConstBuffer \"CB\" 20 Vector 0 [_InCB]"
                             " BindCB \"CB\" 1 BindCB \"CB\" 2 SetBuffer 3 [_Buf] SetTexture 0 [_T0] 2D 1 SetTexture 2 [_T2] Cube"
                             " SetTexture [_T3] 3D Float 9 [_AfterTex] \"!!GLES text\" }"
                             " SubProgram \"d3d9 \" { Vector 1 [_Skipped] 9 } SubProgram { \"second\" } }"
                             " Program \"fp\" { } Program \"fp\" { SubProgram { \"frag\" } } Program \"xx\" { } } } }";
    ParsedText p(text, kGfxRendererOpenGLES20);
    ASSERT_NE(p.shader, nullptr) << ErrorsText(p.errors);
    // Neither error costs the tree. The first fp block is empty, so the one fragment sub-program
    // expected at the end comes from the second block, although that block is reported as a
    // duplicate.
    EXPECT_EQ(ErrorsText(p.errors), "E1:Shader program had errors|E1:Shader program of type 'fp' already exists");
    const ParserPass& pass = p.Pass();
    ASSERT_NE(pass.programs[kShaderVertex], nullptr);
    // Two remain: the one named "gles " and the one without a name. The d3d9 one is skipped for
    // this renderer, and the "dropped" one of the subshader does not reach the pass.
    ASSERT_EQ(pass.programs[kShaderVertex]->subPrograms.size(), 2u);
    const ParserSubProgram& sp = *pass.programs[kShaderVertex]->subPrograms[0];
    EXPECT_EQ(sp.programText, "!!GLES text");
    EXPECT_TRUE(sp.keywords.IsEnabled(ShaderKeywordMap::FindOrCreate("A")));
    EXPECT_TRUE(sp.keywords.IsEnabled(ShaderKeywordMap::FindOrCreate("SHADOWS_NATIVE")));
    // ATTR0 is target 13, which agrees with ATTR5 being 18 in the state table, and 0 is the vertex
    // source.
    EXPECT_EQ(sp.channels.sources[13], 0);
    // The Float, Vector, Scalar and Vector-typed entries share one list in text order. Only the
    // seven before ConstBuffer are here; the later ones belong to the buffer.
    ASSERT_EQ(sp.vectorParams.size(), 7u);
    EXPECT_EQ(sp.vectorParams[0].dimension, 1);
    // Vector has four components unless a number follows the name, as the 3 after _V3 does.
    EXPECT_EQ(sp.vectorParams[1].dimension, 4);
    EXPECT_EQ(sp.vectorParams[2].dimension, 3);
    // Int, bool, half and short are stored as types 1 to 4, and a half matrix uses the same 3 as a
    // half scalar.
    EXPECT_EQ(sp.vectorParams[3].type, 1);
    EXPECT_EQ(sp.vectorParams[4].type, 2);
    EXPECT_EQ(sp.vectorParams[4].dimension, 2);
    EXPECT_EQ(sp.vectorParams[5].type, 3);
    EXPECT_EQ(sp.vectorParams[6].type, 4);
    ASSERT_EQ(sp.matrixParams.size(), 2u);
    EXPECT_EQ(sp.matrixParams[0].dimension, 4);
    EXPECT_EQ(sp.matrixParams[1].type, 3);
    EXPECT_EQ(sp.matrixParams[1].dimension, 3);
    ASSERT_EQ(sp.constantBuffers.size(), 1u);
    EXPECT_EQ(sp.constantBuffers[0].size, 20);
    // Parameters after a ConstBuffer go into it, also after SetTexture.
    ASSERT_EQ(sp.constantBuffers[0].vectorParams.size(), 2u);
    EXPECT_EQ(sp.constantBuffers[0].vectorParams[1].name, "_AfterTex");
    // Binding the same buffer name twice gives two entries; the second does not replace the first.
    EXPECT_EQ(sp.constantBufferBindings.size(), 2u);
    ASSERT_EQ(sp.bufferParams.size(), 1u);
    ASSERT_EQ(sp.textureParams.size(), 3u);
    EXPECT_EQ(sp.textureParams[0].samplerIndex, 1);
    // Without a sampler number the texture's own unit is used, here 2. The texture before it names
    // sampler 1 for unit 0.
    EXPECT_EQ(sp.textureParams[1].samplerIndex, 2);
    EXPECT_EQ(sp.textureParams[1].dimension, 4);
    // The third texture gives no unit and gets 2, the same as the entry before it, not the next
    // number 3.
    EXPECT_EQ(sp.textureParams[2].index, 2);
    EXPECT_EQ(sp.textureParams[2].samplerIndex, 2);
    EXPECT_EQ(pass.programs[kShaderVertex]->subPrograms[1]->programText, "second");
    ASSERT_NE(pass.programs[kShaderFragment], nullptr);
    EXPECT_EQ(pass.programs[kShaderFragment]->subPrograms.size(), 1u);
}

TEST(ShaderGrammar, SubProgramPlatformFilterAndEntryScannerStates)
{
    // The name is a list of platforms that ends each entry with a blank or the end of the string.
    // Renderer 8 is kept by "d3d9 gles " but excluded by "gles3", so a word that merely starts
    // with "gles" does not match. A null name excludes nothing.
    EXPECT_TRUE(PlatformExcludedBySubProgramName(8, "gles3"));
    EXPECT_FALSE(PlatformExcludedBySubProgramName(8, "d3d9 gles "));
    EXPECT_FALSE(PlatformExcludedBySubProgramName(11, "d3d9"));
    EXPECT_FALSE(PlatformExcludedBySubProgramName(8, nullptr));
    EXPECT_TRUE(PlatformExcludedBySubProgramName(10, "gles "));
    // After SetTexture the scanner is in the texture-stage state: Bind there
    // takes no vertex channel.
    EXPECT_EQ(ParsedText(InPass("Program \"vp\" { SubProgram { SetTexture 0 [_T] 2D Bind \"vertex\" vertex } }")).shader, nullptr);
    // Matrix is known in the texture-stage state as well, so it may follow SetTexture where Bind
    // may not.
    EXPECT_NE(ParsedText(InPass("Program \"vp\" { SubProgram { SetTexture 0 [_T] 2D Matrix 0 [_M] \"x\" } }")).shader, nullptr);
}

// A number out of range is reported with its value in parentheses, but the parse goes on and the
// tree comes back. Component counts fail on both sides, at 0 and at 5. The last row expects no
// report for a very large parameter index, unlike the -1 above it.
TEST(ShaderGrammar, SubProgramNumbersAreRangeChecked)
{
    const struct
    {
        const char* entry;
        const char* error;
    } cases[] = {
        {"Vector 0 [_V] 5", "E1:Parse error: component count out of range (5)"},
        {"Vector 0 [_V] 0", "E1:Parse error: component count out of range (0)"},
        {"Matrix 0 [_M] 9", "E1:Parse error: row count out of range (9)"},
        {"Float -1 [_F]", "E1:Parse error: parameter index out of range (-1)"},
        {"SetTexture 32 [_T] 2D", "E1:Parse error: texture unit out of range (32)"},
        {"SetTexture 0 [_T] 2D 99", "E1:Parse error: sampler index out of range (99)"},
        {"ConstBuffer \"C\" 70000", "E1:Parse error: constant buffer size out of range (70000)"},
        {"BindCB \"C\" -2", "E1:Parse error: constant buffer slot out of range (-2)"},
        {"SetBuffer -1 [_B]", "E1:Parse error: buffer index out of range (-1)"},
        {"Vector 99999999999999999999 [_V]", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entry);
        ParsedText p(InPass(std::string("Program \"vp\" { SubProgram { ") + c.entry + " } }"));
        ASSERT_NE(p.shader, nullptr);
        EXPECT_EQ(ErrorsText(p.errors), c.error);
    }
    // A sub-program skipped for another platform drops its entries unchecked.
    ParsedText skipped(InPass("Program \"vp\" { SubProgram \"d3d9\" { Vector 0 [_V] 9 } }"), kGfxRendererOpenGLES20);
    // The 9 would be reported as a component count in a sub-program that is kept. Here the vertex
    // program exists but has no sub-programs.
    ASSERT_NE(skipped.shader, nullptr);
    EXPECT_EQ(ErrorsText(skipped.errors), "");
    EXPECT_TRUE(skipped.Pass().programs[kShaderVertex]->subPrograms.empty());
}

// Nested categories use up the parser's stack, which is limited. The test covers both sides: too
// much depth ends in an error, ordinary depth still works.
TEST(ShaderGrammar, DeepNestingExhaustsTheStackWithAnError)
{
    std::string text = "Shader \"Deep\" { ";
    for (int i = 0; i < 10000; ++i)
        text += "Category { ";
    // The text never closes its braces, so it would fail in any case. The exact message below is
    // what shows that the depth stopped the parse and not the end of the input.
    ParsedText p(text);
    EXPECT_EQ(p.shader, nullptr);
    EXPECT_EQ(ErrorsText(p.errors), "E1:Parse error: memory exhausted");
    // Each category saves state on a stack that is read here without going through the parse
    // result. An aborted parse has to empty it, or the next parse would start with leftover
    // entries.
    EXPECT_EQ(GetStateStackDepth(), 0u);

    // A hundred levels must stay within the limit, and each is closed again, so the single
    // subshader has to come out at the end.
    std::string fine = "Shader \"Nested\" { ";
    for (int i = 0; i < 100; ++i)
        fine += "Category { ";
    fine += "SubShader { Pass { } }";
    for (int i = 0; i < 100; ++i)
        fine += " }";
    ParsedText ok(fine + " }");
    ASSERT_NE(ok.shader, nullptr) << ErrorsText(ok.errors);
    EXPECT_EQ(ok.shader->subShaders.size(), 1u);
    // Comments nest by a counter, not by recursion.
    std::string comment = "Shader \"C\" { ";
    // Ten times as many levels as the categories that failed above, so a comment level that took
    // up parser stack would be noticed here.
    for (int i = 0; i < 100000; ++i)
        comment += "/*";
    for (int i = 0; i < 100000; ++i)
        comment += "*/";
    EXPECT_NE(ParsedText(comment + " }").shader, nullptr);
}
