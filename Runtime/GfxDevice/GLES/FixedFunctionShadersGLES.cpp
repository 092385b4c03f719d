/*
 * Turns the fixed-function state of the GLES device (lights, texture stages, fog, alpha test) into
 * GLSL programs and keeps them for reuse. BuildFixedFunctionKey packs the state into a
 * FixedFunctionKey. FixedFunctionCacheGLES::Get looks that key up and, on a miss, generates the
 * vertex and fragment text, compiles what it lacks and links a FixedFunctionProgramGLES.
 * ApplyFixedFunctionProgram then binds the program and uploads its uniforms. The two text
 * generators must agree on varying names and types, and whatever changes their text has to be in
 * the key and in the matching comparison functor, or states would share a wrong shader.
 */
#include "Runtime/GfxDevice/GLES/FixedFunctionShadersGLES.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/ConstantBuffersGLES.h"


namespace
{
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The index in this table is the attribute location that the program constructor binds: position
// 0, colour 1, normal 2, texture coordinates 0 to 7 at 3 to 10. Reordering it moves the vertex
// inputs of every program linked here.
const char* const kAttributeNames[] = {"_glesVertex", "_glesColor", "_glesNormal", "_glesMultiTexCoord0", "_glesMultiTexCoord1",
    "_glesMultiTexCoord2", "_glesMultiTexCoord3", "_glesMultiTexCoord4", "_glesMultiTexCoord5", "_glesMultiTexCoord6",
    "_glesMultiTexCoord7"};

// cubeMask holds one bit per stage, while texMatrixFlags holds two: bit 2i for "has a matrix" and
// bit 2i+1 for "projected". Stage 3 with both set contributes 0xC0.
bool IsCube(const FixedFunctionKey& k, int i) { return (k.cubeMask >> i) & 1; }
bool HasMatrix(const FixedFunctionKey& k, int i) { return (k.texMatrixFlags >> (2 * i)) & 1; }
bool IsProjected(const FixedFunctionKey& k, int i) { return (k.texMatrixFlags >> (2 * i + 1)) & 1; }
// A cube stage multiplies its coordinate by its matrix, so it always
// declares it; otherwise an identity cube stage refers to an undeclared name.
bool DeclaresMatrix(const FixedFunctionKey& k, int i) { return HasMatrix(k, i) || IsCube(k, i); }

std::string Num(int v) { return std::to_string(v); }
std::string TexMatrix(int i) { return "glstate_matrix_texture" + Num(i); }

enum { kTargetRGBA = 0, kTargetRGB = 1, kTargetAlpha = 2 };

// Builds the GLSL expression for one combiner argument. Modifier 0 takes the colour, 1 the alpha,
// 2 and 3 their complements; the swizzle then fits the result to the target's width. For example
// source 1, modifier 3 and an rgb target give "(vec4(1.0) - texture).aaa".
std::string Operand(int stage, int target, int modifier, int source)
{
    // The parentheses make the swizzle apply to the whole difference and not just to the source
    // name after the minus sign.
    std::string s = "(";
    if (modifier == 2 || modifier == 3)
        s += "vec4(1.0) - ";
    switch (source)
    {
    case 0: s += "prev"; break;
    case 1: s += "texture"; break;
    case 2: s += "_glesTextureEnvColor" + Num(stage); break;
    default: s += "v_color"; break;
    }
    s += ")";
    // A bare source is whole: an rgb or alpha target still takes its part,
    // or the statement does not compile.
    if (modifier > 3 && target != kTargetRGBA)
        s += target == kTargetRGB ? ".rgb" : ".a";
    if (modifier <= 3)
    {
        const bool alpha = modifier == 1 || modifier == 3;
        if (target == kTargetAlpha)
            s += ".a";
        else if (target == kTargetRGB)
            s += alpha ? ".aaa" : ".rgb";
        else
            s += alpha ? ".aaaa" : ".rgba";
    }
    return s;
}

void WriteCombiner(std::string& out, int stage, UInt32 word, int target)
{
    const int bSource = word & 3, bModifier = (word >> 2) & 0x3F;
    const int aSource = (word >> 16) & 3, aModifier = (word >> 18) & 0x3F;
    const int scale = int(word >> 24);
    int cSource = 0, cModifier = 1;
    int op;
    // Bit 15 marks a three-argument operation. The operation byte is then split: bits 8-9 are the
    // source of C, bits 11-12 go into its modifier, and bits 13-14 select lerp, multiply-add or
    // multiply-subtract.
    if (word & 0x8000)
    {
        cSource = (word >> 8) & 3;
        // Or-ing in 1 keeps the modifier odd, so for values 1 and 3 C is read from the alpha
        // channel, plain or complemented.
        cModifier = int(((word >> 10) & 6) | 1);
        switch ((word >> 13) & 3)
        {
        case 1: op = 8; break;
        case 3: op = 9; break;
        case 2:
            ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
            op = 5;
            break;
        default: op = 5; break;
        }
    }
    else
    {
        op = int((word >> 8) & 0xFF);
        if (op == 6 || op == 7)
        {
            // A dot3 operation writes all four channels through its colour statement, so the alpha
            // pass emits nothing and the colour pass is widened to RGBA. This must happen before A
            // and B are built below, because the lambda reads target by reference.
            if (target == kTargetAlpha)
                return;
            target = kTargetRGBA;
        }
    }
    auto X = [&](int source, int modifier) { return Operand(stage, target, modifier, source); };
    const std::string A = X(aSource, aModifier), B = X(bSource, bModifier);
    const char* type = target == kTargetRGBA ? "vec4" : target == kTargetRGB ? "vec3" : "float";
    out += "        color";
    out += target == kTargetRGB ? ".rgb" : target == kTargetAlpha ? ".a" : "";
    out += " = ";
    switch (op)
    {
    case 0: out += A; break;
    case 1: out += A + " * " + B; break;
    case 2: out += "(" + A + " + " + B + ")"; break;
    case 3: out += "(" + A + " + " + B + " - " + type + "(0.5)" + ")"; break;
    case 4: out += "(" + A + " - " + B + ")"; break;
    // GLSL mix(x, y, a) returns y at a = 1, so B comes first and the result is A * C + B * (1 -
    // C). C is taken as a scalar alpha whatever the target is. A two-argument word with operation
    // 5 keeps the defaults above and blends by the alpha of prev.
    case 5: out += "mix(" + B + ", " + A + ", " + Operand(stage, kTargetAlpha, cModifier, cSource) + ")"; break;
    // Operation 6 puts the dot product in rgb and keeps the alpha of A, while operation 7 puts it
    // in all four channels. Subtracting 0.5 and multiplying by 4 expands both vectors from 0..1 to
    // -1..1: two inputs of (1.0, 0.5, 0.5) give 4 * 0.25 = 1.
    case 6:
        out += std::string("vec4") + "(vec3(4.0 * dot(" + Operand(stage, kTargetRGB, aModifier, aSource) + " - vec3(0.5), " +
            Operand(stage, kTargetRGB, bModifier, bSource) + " - vec3(0.5))), " + Operand(stage, kTargetAlpha, aModifier, aSource) + ")";
        break;
    case 7:
        out += std::string("vec4") + "(4.0 * dot(" + Operand(stage, kTargetRGB, aModifier, aSource) + " - vec3(0.5), " +
            Operand(stage, kTargetRGB, bModifier, bSource) + " - vec3(0.5)))";
        break;
    case 8: out += "(" + A + " * " + X(cSource, cModifier) + " + " + B + ")"; break;
    case 9: out += "(" + A + " * " + X(cSource, cModifier) + " - " + B + ")"; break;
    default:
    {
        char text[64];
        std::snprintf(text, sizeof(text), "Error: Unsupported combiner operation %d\n", op);
        ErrorString(text);
        // An unknown operation still has to leave a valid statement, so a constant one of the
        // target's type is written and the shader compiles.
        out += std::string(type) + "(1.0)";
        break;
    }
    }
    // The scale multiplies the whole expression, which is why the sums and differences above are
    // wrapped in parentheses.
    if (scale != 1)
        out += " * float(" + Num(scale) + ".0)";
    out += ";\n";
}

template<class T>
int Compare(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares the per-stage fields of the stages in use, so leftovers beyond stageCount have no
// influence. The loop is bounded by a's count alone; callers must already have found both counts
// equal, or the ordering would not be symmetric.
int CompareStages(const FixedFunctionKey& a, const FixedFunctionKey& b)
{
    for (int i = 0; i < a.stageCount && i < 8; ++i)
    {
        if (int c = Compare(a.texGenModes[i], b.texGenModes[i]))
            return c;
        if (int c = Compare(a.colorCombiners[i], b.colorCombiners[i]))
            return c;
        if (int c = Compare(a.alphaCombiners[i], b.alphaCombiners[i]))
            return c;
    }
    return 0;
}

// Compares the fields that shape the vertex text apart from flags and the per-stage data, which
// callers add. The order of the comparisons is arbitrary but must be the same for both arguments,
// as std::map needs a strict weak ordering.
int CompareVertexPart(const FixedFunctionKey& a, const FixedFunctionKey& b)
{
    if (int c = Compare(a.lightTypes, b.lightTypes)) return c;
    if (int c = Compare(a.texMatrixFlags, b.texMatrixFlags)) return c;
    if (int c = Compare(a.cubeMask, b.cubeMask)) return c;
    if (int c = Compare(a.stageCount, b.stageCount)) return c;
    if (int c = Compare(a.lightCount, b.lightCount)) return c;
    if (int c = Compare(a.fogMode, b.fogMode)) return c;
    return 0;
}
} // namespace

// ---- texture units

void TextureUnitStateGLES::Reset()
{
    std::memcpy(matrix, kIdentity, sizeof(matrix));
    for (float& c : color)
        c = -1.0f;
    bias = 1000000.0f;
    boundTexture = -1;
    colorCombiner = alphaCombiner = 0xFFFFFFFFu;
    dimension = 0;
    texGen = -1;
    // BuildFixedFunctionKey reads this flag and never looks at the matrix itself, so code that
    // writes the matrix has to keep the flag in step.
    identity = true;
    projected = false;
    usesPosition = usesNormal = false;
}

// Records the generation mode and which vertex input it depends on: object position for modes 2
// and 3, the normal for 1, 4 and 5. Any other value, such as the -1 of a reset unit, clears both
// flags.
void TextureUnitStateGLES::SetTexGen(int32_t mode)
{
    texGen = mode;
    usesPosition = mode == 2 || mode == 3;
    usesNormal = mode == 1 || mode == 4 || mode == 5;
}

// ---- the key

FixedFunctionKey::FixedFunctionKey()
{
    // Fields that a state does not set keep this fill, so equal states yield equal keys. The
    // constructor may write raw bytes like this just as long as the key holds plain data.
    std::memset(this, 0xFF, sizeof(*this));
    std::memset(texGenModes, 0, sizeof(texGenModes));
    texMatrixFlags = 0;
    cubeMask = 0;
}

// Reduces the state to what changes the generated text; values such as light colours or matrix
// contents stay out and travel as uniforms. Counts and modes are clamped here, and the generators
// index their tables with them on that basis.
void BuildFixedFunctionKey(const FixedFunctionStateGLES& s, int32_t fogMode, int32_t alphaFunc, FixedFunctionKey& k)
{
    new (&k) FixedFunctionKey(); // every byte, padding included, for comparisons by bytes
    if (s.lighting)
    {
        const int count = std::clamp(s.lightCount, 0, int(kFixedFunctionLightLimit));
        k.lightCount = UInt8(count);
        bool allDirectional = true;
        for (int i = 0; i < count; ++i)
        {
            const UInt32 type = UInt32(s.lightTypes[i]) & 0xF;
            // Each light replaces its own nibble and the rest stay 0xF. A spot light (0) followed
            // by a directional one (1) gives 0xFFFFFF10.
            k.lightTypes = (k.lightTypes & ~(0xFu << (4 * i))) | (type << (4 * i));
            allDirectional = allDirectional && type == 1;
        }
        // This is a plain assignment, as is the zero in the other branch, because the flags still
        // hold the 0xFF fill. The bits or-ed in further down rely on it having run first.
        k.flags = kFFKeyLighting;
        if (allDirectional)
            k.flags |= kFFKeyAllDirectional;
        if (s.separateSpecular)
            k.flags |= kFFKeySeparateSpecular;
        if (s.colorMaterial == 1)
            k.flags |= kFFKeyColorMaterialEmission;
        else if (s.colorMaterial == 2)
            k.flags |= kFFKeyColorMaterialAmbientDiffuse;
        else if (s.colorMaterial != 0)
            ErrorString("Unsupported color material mode");
    }
    else
    {
        k.lightCount = 0;
        k.flags = 0;
    }
    if (!s.vertexColorBound)
        k.flags |= kFFKeyNoVertexColor;
    const int stages = std::clamp(s.unitsInUse, 0, int(kFixedFunctionStageLimit));
    k.stageCount = UInt8(stages);
    for (int i = 0; i < stages; ++i)
    {
        const TextureUnitStateGLES& u = s.units[i];
        if (u.dimension == kTexDimCUBE)
            k.cubeMask |= UInt8(1u << i);
        k.colorCombiners[i] = u.colorCombiner;
        k.alphaCombiners[i] = u.alphaCombiner;
        // Modes outside 0-5 (a reset unit's -1) generate nothing.
        k.texGenModes[i] = u.texGen >= 0 && u.texGen <= 5 ? u.texGen : 0;
        // Generated coordinates always pass through the stage matrix, so an active mode sets the
        // matrix bit even when the matrix is identity. The vertex text for modes 1 and 2 names the
        // matrix without checking.
        if (!u.identity || k.texGenModes[i] > 0)
            k.texMatrixFlags |= 1u << (2 * i);
        if (u.projected)
            k.texMatrixFlags |= 2u << (2 * i);
    }
    // -1 after a reset, and anything outside 1-3 from data, is no fog.
    k.fogMode = int8_t(fogMode >= 1 && fogMode <= 3 ? fogMode : 0);
    int func = alphaFunc;
    // Zero means no test in the shader. That is the choice where the QCOM alpha test extension can
    // do it, and for any function outside 1 to 7, which also keeps the index into kNegated within
    // its eight entries.
    if (gGraphicsCaps.hasAlphaTestQCOM || func < 1 || func > 7)
        func = 0;
    k.alphaFunc = UInt8(func);
    if (s.primitiveType == kPrimitivePoints)
        k.flags |= kFFKeyPoints;
}

bool FixedFunctionProgramLess::operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const
{
    // Equal stage counts are established here, which CompareStages below depends on.
    if (int c = CompareVertexPart(a, b)) return c < 0;
    if (int c = Compare(a.alphaFunc, b.alphaFunc)) return c < 0;
    if (int c = Compare(a.flags, b.flags)) return c < 0;
    return CompareStages(a, b) < 0;
}

// Leaves out alphaFunc, as the vertex text does not use it. Two states that differ just in their
// alpha test therefore get two programs but share one vertex shader.
bool FixedFunctionVertexLess::operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const
{
    if (int c = CompareVertexPart(a, b)) return c < 0;
    if (int c = Compare(a.flags, b.flags)) return c < 0;
    return CompareStages(a, b) < 0;
}

// Lights, flags and matrix bits do not reach the fragment text and are left out, so a lit and an
// unlit state can share a fragment shader. If the generator starts to read another key field, it
// has to be added here.
bool FixedFunctionFragmentLess::operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const
{
    if (int c = Compare(a.cubeMask, b.cubeMask)) return c < 0;
    if (int c = Compare(a.stageCount, b.stageCount)) return c < 0;
    if (int c = Compare(a.fogMode, b.fogMode)) return c < 0;
    if (int c = Compare(a.alphaFunc, b.alphaFunc)) return c < 0;
    return CompareStages(a, b) < 0;
}

// ---- text

void GenerateFixedFunctionVertexText(std::string& out, const FixedFunctionKey& k, int version)
{
    const bool v300 = version > 299;
    // With blocks, the matrices move into uniform blocks, where members carry no "uniform"
    // qualifier of their own; U is blank for that reason.
    const bool blocks = v300 && gGraphicsCaps.usesGLSL300;
    const std::string A = v300 ? "in " : "attribute ";
    const std::string O = v300 ? "out " : "varying ";
    const std::string U = blocks ? " " : "uniform ";
    const bool lighting = (k.flags & kFFKeyLighting) != 0;
    const int stages = std::min<int>(k.stageCount, 8);
    bool sphere = false, eyeTexGen = false, anyMatrix = false;
    for (int i = 0; i < stages; ++i)
    {
        sphere = sphere || k.texGenModes[i] == 1;
        eyeTexGen = eyeTexGen || k.texGenModes[i] == 1 || k.texGenModes[i] == 4;
        anyMatrix = anyMatrix || DeclaresMatrix(k, i);
    }
    // The eye-space position is computed just where something reads it: a light that is not
    // directional, or texture generation mode 1 or 4. The same flag controls the matrix
    // declaration and the line in main, so the two cannot drift apart.
    const bool eye = (lighting && k.lightCount > 0 && (k.flags & kFFKeyAllDirectional) == 0) || eyeTexGen;
    const std::string DIF = (k.flags & kFFKeyColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.diffuse";
    const std::string AMB = (k.flags & kFFKeyColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.ambient";
    const std::string EMI = (k.flags & kFFKeyColorMaterialEmission) ? "vertexColor" : "_glesFrontMaterial.emission";

    out.clear();
    // GLSL ES requires the version directive ahead of everything else in the text.
    if (v300)
        out += "#version " + Num(version) + " es\n";
    if (blocks)
        out += "uniform _ffTransform {\n";
    out += "    " + U + "highp mat4 glstate_matrix_mvp;\n";
    if (eye)
        out += "    " + U + "highp mat4 glstate_matrix_modelview0;\n";
    if (sphere)
        out += "    " + U + "highp mat4 glstate_matrix_invtrans_modelview0;\n";
    if (blocks)
        out += "};\n";
    out += A + "highp vec4 _glesVertex;\n";
    out += A + "mediump vec3 _glesNormal;\n";
    if (k.flags & kFFKeyNoVertexColor)
        out += "uniform lowp vec4 _glesFFColor;\n";
    else
        out += A + "lowp vec4 _glesColor;\n";
    out += O + "lowp vec4 v_color;\n";
    if (k.fogMode > 0)
        out += "uniform highp vec4 _glesFogParams;\nuniform lowp vec4 _glesFogColor;\n" + O + "lowp vec4 _glesFogColorPreMul;\n" + O +
            "lowp vec4 _glesFogVar;\n";
    for (int i = 0; i < stages; ++i)
    {
        // The coordinate attribute is declared for every stage; the varying's type depends on the
        // stage: vec3 for cube maps, vec4 for mode 2, which is divided per pixel, and vec2
        // otherwise. The fragment generator tests the same conditions in the same order, since
        // mismatched varyings fail to link.
        out += A + (HasMatrix(k, i) ? "highp" : "mediump") + " vec4 _glesMultiTexCoord" + Num(i) + ";\n";
        if (IsCube(k, i))
            out += O + "highp vec3 v_texCoord" + Num(i) + ";\n";
        else if (k.texGenModes[i] == 2)
            out += O + "highp vec4 v_texGenObjCoord" + Num(i) + ";\n";
        else
            out += O + "mediump vec2 v_texCoord" + Num(i) + ";\n";
    }
    if (anyMatrix)
    {
        if (blocks)
            out += "uniform _ffUVTransform {\n";
        for (int i = 0; i < stages; ++i)
            if (DeclaresMatrix(k, i))
                out += U + "highp mat4 " + TexMatrix(i) + ";\n";
        if (blocks)
            out += "};\n";
    }
    if (lighting)
    {
        out += "struct LightModelParameters {\n    vec4 ambient;\n};\n";
        out += "struct MaterialParameters {\n    vec4 emission;\n    vec4 ambient;\n    vec4 diffuse;\n    vec4 specular;\n    float shininess;\n};\n";
        out += "uniform LightModelParameters _glesLightModel;\nuniform MaterialParameters _glesFrontMaterial;\n";
        if (k.lightCount > 0)
        {
            out += "struct LightSourceParameters {\n    vec4 diffuse;\n    vec4 position;\n    vec3 spotDirection;\n    vec4 atten;\n};\n";
            out += "uniform vec4 glstate_lightmodel_ambient;\n";
            // All four lights' uniforms are declared whatever the count; main reads those of the
            // lights in use.
            for (int i = 0; i < 4; ++i)
                for (const char* name : {"tevlo_LightColor", "tevlo_LightPosition", "tevlo_SpotDirection", "tevlo_LightAtten"})
                    out += std::string("uniform vec4 ") + name + Num(i) + ";\n";
            out += "uniform mat3 _glesNormalMatrix;\n";
            // Subtracts homogeneous points without dividing. With both w equal to 1 it is simply
            // to - from, and a target with w = 0 yields a pure direction.
            out += "\nvec3 direction(vec4 from, vec4 to)\n{\n    return (to.xyz * from.w - from.xyz * to.w);\n}\n";
            out += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n{\n";
            out += "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
            out += "    vec3 color = NdotL * " + DIF + ".rgb * light.diffuse.rgb;\n";
            // The half vector uses a fixed viewer direction of +z and not the real one, so
            // specular needs no eye position and works with purely directional lights.
            if (k.flags & kFFKeySeparateSpecular)
                out += "    if (NdotL > 0.0)\n    {\n        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
                       "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
                       "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * light.diffuse.rgb;\n    }\n";
            out += "    return color;\n}\n";
            // The position is used directly as the direction towards the light and is not
            // normalized here, so a unit vector has to be supplied.
            out += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n{\n"
                   "    vec3 dirToLight = light.position.xyz;\n"
                   "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
            // Attenuation is 1 / (1 + atten.z * d * d): with atten.z = 1 and a squared distance of
            // 3 the light is at a quarter. The squared distance is taken before the vector is
            // normalized by it.
            const char* pointBody = "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                    "    float distSqr = dot(dirToLight, dirToLight);\n"
                                    "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                    "    dirToLight *= inversesqrt(distSqr);\n";
            out += "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n{\n";
            out += pointBody;
            out += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
            out += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n{\n";
            out += pointBody;
            // The cone fades linearly in the cosine, from 0 at atten.x to 1 at atten.x + 1 /
            // atten.y. With atten.x = 0.5 and atten.y = 4, a rho of 0.625 gives 0.5. spotDirection
            // is compared with the direction to the light, so it has to point back towards the
            // source.
            out += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
                   "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
                   "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
                   "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
        }
    }
    out += "\nvoid main()\n{\n    gl_Position = glstate_matrix_mvp * _glesVertex;\n";
    // In OpenGL ES the point size is undefined unless the vertex shader writes it.
    if (k.flags & kFFKeyPoints)
        out += "    gl_PointSize = 1.0;\n";
    out += (k.flags & kFFKeyNoVertexColor) ? "    vec4 vertexColor = _glesFFColor;\n" : "    vec4 vertexColor = _glesColor;\n";
    if (eye)
        out += "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n";
    for (int i = 0; i < stages; ++i)
    {
        const std::string n = Num(i), M = TexMatrix(i);
        if (IsCube(k, i))
        {
            out += "    v_texCoord" + n + " = vec3(" + M + " * _glesMultiTexCoord" + n + ");\n";
            // Reflection mode treats the transformed texture coordinate as the normal and mirrors
            // the eye-space position about it. The extra braces keep the local n from clashing
            // with that of another stage.
            if (k.texGenModes[i] == 4)
                out += "{\n    vec3 n = v_texCoord" + n + ".xyz;\n    v_texCoord" + n + " = reflect(eyePosition.xyz * eyePosition.w, n);\n}\n";
        }
        else if (k.texGenModes[i] == 1)
        {
            // Sphere mapping also reads a normal from the texture coordinate attribute. A
            // reflection of (0,0,1) makes refl (0,0,2) and m = 0.25, which lands on the centre of
            // the map, (0.5, 0.5).
            out += "{\n    vec3 n = vec3(glstate_matrix_invtrans_modelview0 * _glesMultiTexCoord" + n + ");\n";
            out += "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n";
            out += "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n";
            out += "    v_texCoord" + n + " = vec2(" + M + " * vec4(texCoord, 0,0));\n}\n";
        }
        else if (k.texGenModes[i] == 2)
            out += "    v_texGenObjCoord" + n + " = (" + M + " * _glesMultiTexCoord" + n + ").xyzw;\n";
        else if (HasMatrix(k, i))
        {
            out += "    vec4 tmpTexCoord" + n + " = (" + M + " * _glesMultiTexCoord" + n + ").xyzw;\n";
            out += "    v_texCoord" + n + " = tmpTexCoord" + n + (IsProjected(k, i) ? ".xy / tmpTexCoord" + n + ".w;\n" : ".xy;\n");
        }
        else
            out += "    v_texCoord" + n + " = _glesMultiTexCoord" + n + ".xy;\n";
    }
    // _glesFogVar is the share of the surface colour that remains: in mode 2 an exponent of 1
    // leaves 0.5, and in mode 3 a product of 2 is squared to 4 and leaves 0.0625. Its alpha is
    // forced to 1, which makes the premultiplied fog alpha 0, so fog leaves the fragment's alpha
    // unchanged.
    const char* F1 = "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
    const char* F2 = "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
    if (k.fogMode == 3)
        out += std::string("    float _patchFog = _glesFogParams.x * gl_Position.z;\n    _patchFog = _patchFog * _patchFog;\n") + F1 + F2;
    else if (k.fogMode == 2)
        out += std::string("    float _patchFog = _glesFogParams.y * gl_Position.z;\n") + F1 + F2;
    else if (k.fogMode == 1)
        out += std::string("    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); _glesFogVar.a = 1.0;\n") + F2;
    if (lighting)
    {
        out += "    vec3 color        = " + EMI + ".rgb + " + AMB + ".rgb * _glesLightModel.ambient.rgb;\n";
        if (k.lightCount > 0)
        {
            out += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            for (int i = 0; i < std::min<int>(k.lightCount, 4); ++i)
            {
                const std::string n = Num(i);
                out += "    LightSourceParameters light" + n + ";\n";
                out += "    light" + n + ".diffuse = tevlo_LightColor" + n + ";\n";
                out += "    light" + n + ".position = tevlo_LightPosition" + n + ";\n";
                out += "    light" + n + ".spotDirection = tevlo_SpotDirection" + n + ".xyz;\n";
                out += "    light" + n + ".atten = tevlo_LightAtten" + n + ";\n";
                // Type 1 is directional and 0 is spot; any other nibble is lit as a point light.
                const UInt32 type = (k.lightTypes >> (4 * i)) & 0xF;
                if (type == 1)
                    out += "    color += computeDirLight(light" + n + ", eyeNormal, vertexColor);\n";
                else if (type == 0)
                    out += "    color += computeSpotLight(light" + n + ", eyePosition, eyeNormal, vertexColor);\n";
                else
                    out += "    color += computePointLight(light" + n + ", eyePosition, eyeNormal, vertexColor);\n";
            }
        }
        // Lights add to rgb alone; the alpha comes from the diffuse source, which is the vertex
        // colour when colour material covers ambient and diffuse.
        out += "    float alpha = " + DIF + ".a;\n    v_color = vec4(color, alpha);\n";
    }
    else
        out += "    v_color = vertexColor;\n";
    out += "}\n";
}

void GenerateFixedFunctionFragmentText(std::string& out, const FixedFunctionKey& k, int version)
{
    const bool v300 = version >= 300;
    const std::string V = v300 ? "in " : "varying ";
    // GLSL ES 3.00 has no gl_FragColor, so the text declares its own output there.
    const std::string OUT = v300 ? "_glesFragColor" : "gl_FragColor";
    const int stages = std::min<int>(k.stageCount, 8);
    const bool alphaTest = k.alphaFunc != 0 && k.alphaFunc != 8;
    out.clear();
    if (v300)
        out += "#version " + Num(version) + " es\n";
    out += V + "lowp vec4 v_color;\n";
    if (alphaTest)
        out += "uniform lowp float _glesAlphaTestReference;\n";
    if (k.fogMode > 0)
        out += V + "lowp vec4 _glesFogColorPreMul;\n" + V + "lowp vec4 _glesFogVar;\n";
    for (int i = 0; i < stages; ++i)
    {
        const std::string n = Num(i);
        if (IsCube(k, i))
            out += V + "highp vec3 v_texCoord" + n + ";\nuniform samplerCube u_sampler" + n + ";\n";
        else
            out += V + (k.texGenModes[i] == 2 ? "highp vec4 v_texGenObjCoord" : "mediump vec2 v_texCoord") + n + ";\nuniform sampler2D u_sampler" + n + ";\n";
        out += "uniform lowp vec4 _glesTextureEnvColor" + n + ";\n";
    }
    if (v300)
        out += "out lowp vec4 _glesFragColor;\n";
    out += "\nvoid main()\n{\n    lowp vec4 color = v_color;\n";
    // Mode 2 is divided by w per pixel, as dividing at the vertices would interpolate wrongly. The
    // result takes the name v_texCoord, which lets the sampling code below treat the stage like
    // any other 2D one.
    for (int i = 0; i < stages; ++i)
        if (!IsCube(k, i) && k.texGenModes[i] == 2)
            out += "\thighp vec2 v_texCoord" + Num(i) + " = v_texGenObjCoord" + Num(i) + ".xy / v_texGenObjCoord" + Num(i) + ".w;\n";
    for (int i = 0; i < stages; ++i)
    {
        const std::string n = Num(i);
        const char* T = v300 ? "texture" : IsCube(k, i) ? "textureCube" : "texture2D";
        // Each stage needs its own braces. texture and prev are declared again per stage, and the
        // variable texture hides the built-in function of that name until its scope ends.
        out += "    {\n        /* Combiner " + n + " */\n";
        out += std::string("        lowp vec4 texture = ") + T + "(u_sampler" + n + ", v_texCoord" + n + ");\n";
        // prev is a copy taken before the stage writes color, so the alpha statement still sees
        // the previous stage's value after the rgb statement has run.
        out += std::string("        lowp vec4 prev = ") + (i == 0 ? "v_color" : "color") + ";\n";
        if (k.colorCombiners[i] == k.alphaCombiners[i])
            WriteCombiner(out, i, k.colorCombiners[i], kTargetRGBA);
        else
        {
            WriteCombiner(out, i, k.colorCombiners[i], kTargetRGB);
            // A dot3 colour statement already wrote all four channels.
            const UInt32 op = (k.colorCombiners[i] >> 8) & 0xFF;
            // With bit 15 set the same byte holds argument C, so a 6 or 7 there is not a dot3 and
            // the alpha statement is still needed.
            if ((k.colorCombiners[i] & 0x8000) != 0 || (op != 6 && op != 7))
                WriteCombiner(out, i, k.alphaCombiners[i], kTargetAlpha);
        }
        out += "    }\n";
    }
    out += "    " + OUT + (k.fogMode > 0 ? " = color * _glesFogVar + _glesFogColorPreMul;\n" : " = color;\n");
    if (alphaTest)
    {
        // Indexed by alphaFunc, these are the opposites of the pass conditions, because the shader
        // discards on failure. Function 5 passes on greater, so its entry is "<=". Function 1
        // never passes and is handled by the unconditional discard.
        static const char* const kNegated[8] = {"", "", ">=", "!=", ">", "<=", "==", "<"};
        if (k.alphaFunc == 1)
            out += "        discard;\n";
        else
            out += std::string("    if (color.a ") + kNegated[k.alphaFunc] + "_glesAlphaTestReference)\n        discard;\n";
    }
    out += "}\n";
}

// ---- programs

FixedFunctionProgramGLES::FixedFunctionProgramGLES(GLuint vertexShader, GLuint fragmentShader, GfxDevice* device)
    : m_VertexShader(vertexShader), m_FragmentShader(fragmentShader)
{
    GLuint program = gGL.CreateProgram();
    // Attribute locations take effect at link time, so they are bound before LinkProgram. Names
    // past the vertex attribute limit are skipped, as GL rejects such an index.
    for (int location = 0; location < int(sizeof(kAttributeNames) / sizeof(kAttributeNames[0])); ++location)
        if (location < gGraphicsCaps.vertexAttribLimit)
            gGL.BindAttribLocation(program, GLuint(location), kAttributeNames[location]);
    gGL.AttachShader(program, vertexShader);
    gGL.AttachShader(program, fragmentShader);
    gGL.LinkProgram(program);
    GLint linked = 0;
    gGL.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0)
    {
        LogGlslInfoLog(program, 2, nullptr);
        gGL.DeleteProgram(program);
        return;
    }
    m_Program = program;
    // Uniform1i writes to the program in use, so the program has to be bound before the sampler
    // loop.
    UseGLProgram(program);
    FillParamsFromGlslProgram(program, m_Params, nullptr, false);
    for (int i = 0; i < 8; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "u_sampler%d", i);
        const GLint location = gGL.GetUniformLocation(program, name);
        // Sampler i reads texture unit i for the life of the program. A location of -1 means the
        // program has no such active sampler.
        if (location != -1)
            gGL.Uniform1i(location, i);
    }
    if (device != nullptr)
        for (const auto& cb : m_Params.GetConstantBuffers())
            device->SetConstantBufferInfo(cb.name, cb.size);
    m_Params.MakeReady();
    // The uniform cache is laid out from m_Params, so the parameters must be complete by now.
    m_Cache.Create(m_Params, -1, -1);
}

FixedFunctionProgramGLES::~FixedFunctionProgramGLES()
{
    if (m_Program != 0)
    {
        // GL may hand a deleted name out again, so the remembered current program is dropped
        // before the deletion. The two shaders are not deleted here: they belong to the cache and
        // other programs may use them.
        ResetGLProgramCache();
        gGL.DeleteProgram(m_Program);
    }
    m_Cache.Free();
}

// Version and device matter on a miss alone, and version is not part of the key, so one cache must
// serve a single shader version. The returned program stays owned by the cache and is valid until
// Clear.
FixedFunctionProgramGLES* FixedFunctionCacheGLES::Get(const FixedFunctionKey& key, int version, GfxDevice* device)
{
    auto found = m_Programs.find(key);
    if (found != m_Programs.end())
        return found->second;
    GLuint vertex = 0, fragment = 0;
    auto v = m_VertexShaders.find(key);
    if (v != m_VertexShaders.end())
        vertex = v->second;
    else
    {
        vertex = gGL.CreateShader(GL_VERTEX_SHADER);
        std::string text;
        GenerateFixedFunctionVertexText(text, key, version);
        CompileGlslShader(vertex, 0, text);
        m_VertexShaders.emplace(key, vertex);
    }
    auto f = m_FragmentShaders.find(key);
    if (f != m_FragmentShaders.end())
        fragment = f->second;
    else
    {
        fragment = gGL.CreateShader(GL_FRAGMENT_SHADER);
        std::string text;
        GenerateFixedFunctionFragmentText(text, key, version);
        // GLSL ES fragment shaders have no default float precision, and the generated text uses
        // unqualified constants and constructors, so a precision has to be inserted before
        // compiling.
        CompileGlslShader(fragment, 1, InsertFragmentPrecision(text, gGraphicsCaps.useHighpInFragment));
        m_FragmentShaders.emplace(key, fragment);
    }
    auto* program = TEVLO_NEW(FixedFunctionProgramGLES, kMemShader)(vertex, fragment, device);
    // A program that failed to link is stored too, so the same key does not trigger another build
    // on each draw.
    m_Programs.emplace(key, program);
    return program;
}

void FixedFunctionCacheGLES::Clear()
{
    // Programs go before shaders: GL keeps a deleted shader alive while it is attached to a
    // program, so this order lets the shaders be freed at once.
    for (auto& entry : m_Programs)
        TEVLO_DELETE(entry.second, kMemShader);
    m_Programs.clear();
    if (gGL.DeleteShader != nullptr)
    {
        for (auto& entry : m_VertexShaders)
            gGL.DeleteShader(entry.second);
        for (auto& entry : m_FragmentShaders)
            gGL.DeleteShader(entry.second);
    }
    m_VertexShaders.clear();
    m_FragmentShaders.clear();
}

// Keeps separate caches for ES 2 and ES 3, since the same key yields different text for the two.
// Each is created on first use and the same object is returned afterwards, even after a Clear.
FixedFunctionCacheGLES& GetFixedFunctionCacheGLES(bool es3)
{
    static FixedFunctionCacheGLES* caches[2] = {nullptr, nullptr};
    FixedFunctionCacheGLES*& cache = caches[es3 ? 1 : 0];
    if (cache == nullptr)
        cache = TEVLO_NEW(FixedFunctionCacheGLES, kMemShader)();
    return *cache;
}

void ApplyFixedFunctionProgram(FixedFunctionProgramGLES& program, const BuiltinShaderParamValues& builtins, ConstantBuffersGLES* buffers)
{
    UseGLProgram(program.GetGLProgram());
    // After a failed link there are no uniforms to upload, so nothing beyond the bind is done.
    if (program.GetGLProgram() == 0)
        return;
    if (gGraphicsCaps.usesGLSL300 && buffers != nullptr)
        buffers->ResetBindings();
    ApplyUniformValues(program.GetUniformCache(), program.GetParams(), &builtins, nullptr);
}
