// Internal calls of the shader and material classes. A wrapper of anything
// but an engine texture sets no texture.
#include <bit>
#include <string>
#include <vector>
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"

namespace
{
static_assert(sizeof(TevloEngine::Color) == sizeof(ColorRGBAf), "a managed colour is four floats");
static_assert(sizeof(TevloEngine::Vector2) == sizeof(Vector2f), "a managed vector is two floats");

Material& SelfMaterial(ScriptingObjectPtr self) { return ScriptingObjectToObject<Material>(self); }

int32_t ScriptingStringToShaderPropertyID(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    return FastPropertyName(ScriptingStringArgToCpp(name).c_str()).index;
}

ScriptingObjectPtr NativeShaderFind(ScriptingStringPtr name)
{
    return ObjectToScriptingObject(Shader::Find(ScriptingStringArgToCpp(name)));
}


void NativeMaterialCreateWithShader(ScriptingObjectPtr mono, ScriptingObjectPtr shader)
{
    Shader& source = ScriptingObjectToObject<Shader>(shader);
    Material* material = Material::CreateMaterial(&source, 0);
    if (material != nullptr)
        ConnectScriptingWrapper(mono, *material);
}

void NativeMaterialCreateWithMaterial(ScriptingObjectPtr mono, ScriptingObjectPtr source)
{
    Material& original = ScriptingObjectToObject<Material>(source);
    Material* material = Material::CreateMaterialCopy(original, 0);
    if (material != nullptr)
        ConnectScriptingWrapper(mono, *material);
}

ScriptingObjectPtr NativeMaterialGetShader(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(SelfMaterial(self).GetShader());
}

void NativeMaterialSetShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    SelfMaterial(self).SetShader(ScriptingObjectToObjectOrNull<Shader>(shader));
}

void NativeMaterialSetColor(ScriptingObjectPtr self, int32_t nameID, const ColorRGBAf* color)
{
    SelfMaterial(self).SetColor(nameID, *ScriptingNullCheck(color));
}

ColorRGBAf NativeMaterialGetColor(ScriptingObjectPtr self, int32_t nameID) { return SelfMaterial(self).GetColor(nameID); }

void NativeMaterialSetMatrix(ScriptingObjectPtr self, int32_t nameID, const float* matrix)
{
    SelfMaterial(self).SetMatrix(nameID, ScriptingNullCheck(matrix));
}

void NativeMaterialSetFloat(ScriptingObjectPtr self, int32_t nameID, float value) { SelfMaterial(self).SetFloat(nameID, value); }
float NativeMaterialGetFloat(ScriptingObjectPtr self, int32_t nameID) { return SelfMaterial(self).GetFloat(nameID); }
bool NativeMaterialHasProperty(ScriptingObjectPtr self, int32_t nameID) { return SelfMaterial(self).HasProperty(nameID); }

void NativeMaterialSetTexture(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr texture)
{
    SelfMaterial(self).SetTexture(nameID, ScriptingObjectToObjectOrNull<Texture>(texture));
}

ScriptingObjectPtr NativeMaterialGetTexture(ScriptingObjectPtr self, int32_t nameID)
{
    return ObjectToScriptingObject(dynamic_cast<Texture*>(SelfMaterial(self).GetTexture(nameID)));
}

void NativeMaterialGetTextureOffset(ScriptingObjectPtr mat, ScriptingStringPtr name, Vector2f* output)
{
    *ScriptingNullCheck(output) = SelfMaterial(mat).GetTextureOffset(ScriptingStringToShaderPropertyID(name));
}

void NativeMaterialGetTextureScale(ScriptingObjectPtr mat, ScriptingStringPtr name, Vector2f* output)
{
    *ScriptingNullCheck(output) = SelfMaterial(mat).GetTextureScale(ScriptingStringToShaderPropertyID(name));
}

void NativeMaterialSetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr propertyName, const Vector2f* offset)
{
    SelfMaterial(self).SetTextureOffset(ScriptingStringToShaderPropertyID(propertyName), *ScriptingNullCheck(offset));
}

void NativeMaterialSetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr propertyName, const Vector2f* scale)
{
    SelfMaterial(self).SetTextureScale(ScriptingStringToShaderPropertyID(propertyName), *ScriptingNullCheck(scale));
}

int32_t NativeMaterialGetPassCount(ScriptingObjectPtr self) { return SelfMaterial(self).GetPassCount(); }
int32_t NativeMaterialGetRenderQueue(ScriptingObjectPtr self) { return SelfMaterial(self).GetActualRenderQueue(); }

void NativeMaterialSetRenderQueue(ScriptingObjectPtr self, int32_t value)
{
    // Only the queue changes: passes and hashes do not depend on it.
    Material& material = SelfMaterial(self);
    if (material.GetCustomRenderQueue() != value)
        material.SetCustomRenderQueue(value);
}

void NativeMaterialEnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    SelfMaterial(self).EnableKeyword(ScriptingStringArgToCpp(keyword));
}

ScriptingArrayPtr NativeMaterialGetShaderKeywords(ScriptingObjectPtr self)
{
    const std::vector<std::string>& keywords = SelfMaterial(self).GetShaderKeywords();
    const int count = int(keywords.size());
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().systemString, int(sizeof(ScriptingObjectPtr)), count);
    if (array == nullptr)
        RaiseTevloException("Material.shaderKeywords: no array of %d strings could be made", count);
    for (int i = 0; i < count; ++i)
        ScriptingArraySetPointerElement(array, i, ScriptingStringNew(keywords[size_t(i)].c_str()));
    return array;
}

void NativeMaterialSetShaderKeywords(ScriptingObjectPtr self, ScriptingArrayPtr keywords)
{
    Material& material = SelfMaterial(self);
    std::vector<std::string> list;
    const int count = keywords != nullptr ? ScriptingArrayGetLength(keywords) : 0;
    for (int i = 0; i < count; ++i)
    {
        // A null entry names no keyword.
        auto* text = static_cast<ScriptingStringPtr>(ScriptingArrayGetPointerElement(keywords, i));
        if (text != nullptr)
            list.push_back(ScriptingStringArgToCpp(text));
    }
    material.SetShaderKeywords(list);
}
} // namespace

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_SHADER_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_MATERIAL_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetMaterialBindings, TEVLO_SHADER_MEMBERS, TEVLO_MATERIAL_MEMBERS)
} // namespace TevloEngine
