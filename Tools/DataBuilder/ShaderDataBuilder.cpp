/*
 * Writes shader assets into the data folder being built and gives materials their saved values.
 * Shader text is parsed only to check it and to learn its name; the asset keeps the text itself.
 * The built-in shaders come from a small table that sends each one either to the default resources
 * at a fixed identifier or to the shared assets, and only the latter enter the name index in
 * "mainData". That index can be looked up again later through the builder's record of where its
 * objects live.
 */
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/Assets/BuiltinShaders.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderParser.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
struct BuiltinShaderRow
{
    const char* fileName;
    int localIdentifier; // in the default resources; 0: a project shader
};

// Local identifiers as the built-in resource table lists them.
const BuiltinShaderRow kBuiltinShaderRows[] = {
    {"Internal-ErrorShader.shader", 17},
    {"Internal-Clear.shader", 68},
    {"Internal-BlitCopy.shader", 66},
    {"Diffuse.shader", 0},
};

// Makes one throwaway object of each class by its ID and checks its real type. A null or an object
// of another class fails the cast, so the caller can leave before it has written anything.
bool ShaderClassesRegistered()
{
    Object* probe = Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    const bool shader = dynamic_cast<Shader*>(probe) != nullptr;
    Object::DestroyImmediate(probe);
    probe = Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    const bool mapper = dynamic_cast<ScriptMapper*>(probe) != nullptr;
    Object::DestroyImmediate(probe);
    return shader && mapper;
}

// The name the text gives its shader; false when it does not parse.
bool ReadShaderName(const std::string& text, std::string& name)
{
    ShaderErrors errors;
    Prismcode::ParserShader* parsed = Prismcode::ParseShaderText(text.data(), text.size(), kGfxRendererNone, errors);
    // The parser can return a tree and still report errors, so both are checked. The name is
    // copied out before the tree is destroyed, and `name` is left untouched on failure.
    const bool ok = parsed != nullptr && !errors.HasErrors();
    if (ok)
        name = parsed->name;
    Prismcode::DestroyParserShader(parsed);
    return ok;
}
} // namespace

Shader* AddShaderAsset(DataFolderBuilder& builder, const std::string& fileName, const std::string& text, int localIdentifier)
{
    std::string name;
    // Parsing comes before the object is created, so a text that fails leaves no empty asset in
    // the file.
    if (!ReadShaderName(text, name))
    {
        ErrorString("The data builder cannot write a shader whose text does not parse: " + text.substr(0, 80));
        return nullptr;
    }
    Object* object = localIdentifier != 0 ? builder.CreateObjectAt(fileName, Shader::kClassID, localIdentifier)
                                          : builder.CreateObject(fileName, Shader::kClassID);
    auto* shader = dynamic_cast<Shader*>(object);
    if (shader == nullptr)
        return nullptr;
    // Stored as text: the player parses it on load, for the device it runs on.
    shader->SetScript(text);
    shader->SetName(name.c_str());
    return shader;
}

// Builds the ES 2.0 program on the first pass and the ES 3.0 one on the second. Each holds both
// stages in one quoted text, split by the VERTEX and FRAGMENT blocks. `colour` is pasted in as an
// expression: with "tint * TEX(_MainTex, uv)" and sampler "_MainTex", the first program samples
// through texture2D and the second through texture.
std::string TintedSpritePrograms(const std::string& sampler, const std::string& colour)
{
    std::string s;
    for (int es3 = 0; es3 < 2; ++es3)
    {
        const std::string attr = es3 ? "in" : "attribute", out = es3 ? "out" : "varying", in = es3 ? "in" : "varying";
        // The version directive stands ahead of the #ifdef blocks because GLSL ES 3.00 allows only
        // white space and comments before it.
        s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " + (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
        s += "#ifdef VERTEX\n";
        s += attr + " vec4 _glesVertex;\n" + attr + " vec4 _glesColor;\n" + attr + " vec4 _glesMultiTexCoord0;\n";
        s += out + " lowp vec4 tint;\n" + out + " highp vec2 uv;\nuniform highp mat4 glstate_matrix_mvp;\n"
             "void main() { tint = _glesColor; uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
             "#endif\n#ifdef FRAGMENT\n";
        s += es3 ? "#define TEX texture\n" : "#define TEX texture2D\n";
        s += "uniform sampler2D " + sampler + ";\n" + in + " lowp vec4 tint;\n" + in + " highp vec2 uv;\n";
        s += es3 ? "out mediump vec4 _glesFragColor;\nvoid main() { _glesFragColor = " + colour + "; }\n"
                 : "void main() { gl_FragColor = " + colour + "; }\n";
        s += "#endif\n\" }\n";
    }
    return s;
}

void AddBuiltinShaderData(DataFolderBuilder& builder)
{
    if (!ShaderClassesRegistered())
        return;
    // Building data must not replace the index of a running engine.
    Object* inForce = GetManagerTable().GetManagerIfExists(kScriptMapperSlot);
    auto* mapper = dynamic_cast<ScriptMapper*>(builder.CreateObject("mainData", ScriptMapper::kClassID));
    // Puts back whatever held the slot before the creation above, even if that was null. It has to
    // follow the creation and come before anything that might look the index up.
    GetManagerTable().SetManager(kScriptMapperSlot, inForce);
    for (const BuiltinShaderRow& row : kBuiltinShaderRows)
    {
        const std::string text = GetBuiltinShaderText(row.fileName);
        if (row.localIdentifier != 0)
        {
            AddShaderAsset(builder, kDefaultResourcesFileName, text, row.localIdentifier);
            continue;
        }
        Shader* shader = AddShaderAsset(builder, "sharedassets0.assets", text);
        std::string name;
        // AddShaderAsset returns only the shader, so the name is read from the text a second time.
        // Without an index the shader asset is still written, just not listed.
        if (shader != nullptr && mapper != nullptr && ReadShaderName(text, name))
            mapper->AddShader(shader->GetInstanceID(), name);
    }
}

// The direct write comes first, so SetColor then meets a saved property that is already there. The
// float and texture versions keep the same order.
void SetBuiltMaterialColor(Material& material, const char* name, const ColorRGBAf& color)
{
    const int32_t id = FastPropertyName(name).index;
    material.GetSavedProperties().m_Colors[id] = color;
    material.SetColor(id, color);
}

void SetBuiltMaterialFloat(Material& material, const char* name, float value)
{
    const int32_t id = FastPropertyName(name).index;
    material.GetSavedProperties().m_Floats[id] = value;
    material.SetFloat(id, value);
}

void SetBuiltMaterialTexture(Material& material, const char* name, Texture& texture)
{
    const int32_t id = FastPropertyName(name).index;
    // The saved side holds the texture's instance ID and the live side gets the pointer. Only the
    // texture of the entry is set; its other fields stay as they are.
    material.GetSavedProperties().m_TexEnvs[id].m_Texture = texture.GetInstanceID();
    material.SetTexture(id, &texture);
}

// Looks through the ScriptMapper objects of the whole process, which may include a running
// engine's own, and accepts only one that this builder placed in "mainData".
ScriptMapper* FindBuiltShaderIndex(const DataFolderBuilder& builder)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ScriptMapper::kClassID, &ids, false);
    for (int id : ids)
    {
        std::string file;
        int32_t local = 0;
        if (builder.GetLocation(id, file, local) && file == "mainData")
            return dynamic_cast<ScriptMapper*>(Object::FindObjectByInstanceID(id));
    }
    return nullptr;
}
