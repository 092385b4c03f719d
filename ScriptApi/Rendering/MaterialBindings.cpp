// Internal calls of the shader and material classes. A wrapper of anything
// but an engine texture sets no texture.
#include "ScriptApi/Rendering/MaterialBindings.h"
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

namespace
{
Material& SelfMaterial(ScriptingObjectPtr self) { return ScriptingObjectToObject<Material>(self); }
} // namespace

int32_t ScriptingStringToShaderPropertyID(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    return FastPropertyName(ScriptingStringArgToCpp(name).c_str()).index;
}

ScriptingObjectPtr Shader_CUSTOM_Find(ScriptingStringPtr name)
{
    return ObjectToScriptingObject(Shader::Find(ScriptingStringArgToCpp(name)));
}

int32_t Shader_CUSTOM_PropertyToID(ScriptingStringPtr name) { return ScriptingStringToShaderPropertyID(name); }

void Material_CUSTOM_Internal_CreateWithShader(ScriptingObjectPtr mono, ScriptingObjectPtr shader)
{
    Shader& source = ScriptingObjectToObject<Shader>(shader);
    Material* material = Material::CreateMaterial(&source, 0);
    if (material != nullptr)
        ConnectScriptingWrapper(mono, *material);
}

void Material_CUSTOM_Internal_CreateWithMaterial(ScriptingObjectPtr mono, ScriptingObjectPtr source)
{
    Material& original = ScriptingObjectToObject<Material>(source);
    Material* material = Material::CreateMaterialCopy(original, 0);
    if (material != nullptr)
        ConnectScriptingWrapper(mono, *material);
}

ScriptingObjectPtr Material_Get_Custom_PropShader(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(SelfMaterial(self).GetShader());
}

void Material_Set_Custom_PropShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    SelfMaterial(self).SetShader(ScriptingObjectToObjectOrNull<Shader>(shader));
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int32_t nameID, const ColorRGBAf* color)
{
    SelfMaterial(self).SetColor(nameID, *ScriptingNullCheck(color));
}

ColorRGBAf Material_CUSTOM_GetColor(ScriptingObjectPtr self, int32_t nameID) { return SelfMaterial(self).GetColor(nameID); }

void Material_CUSTOM_INTERNAL_CALL_SetMatrix(ScriptingObjectPtr self, int32_t nameID, const float* matrix)
{
    SelfMaterial(self).SetMatrix(nameID, ScriptingNullCheck(matrix));
}

void Material_CUSTOM_SetFloat(ScriptingObjectPtr self, int32_t nameID, float value) { SelfMaterial(self).SetFloat(nameID, value); }
float Material_CUSTOM_GetFloat(ScriptingObjectPtr self, int32_t nameID) { return SelfMaterial(self).GetFloat(nameID); }
bool Material_CUSTOM_HasProperty(ScriptingObjectPtr self, int32_t nameID) { return SelfMaterial(self).HasProperty(nameID); }

void Material_CUSTOM_SetTexture(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr texture)
{
    SelfMaterial(self).SetTexture(nameID, ScriptingObjectToObjectOrNull<Texture>(texture));
}

ScriptingObjectPtr Material_CUSTOM_GetTexture(ScriptingObjectPtr self, int32_t nameID)
{
    return ObjectToScriptingObject(dynamic_cast<Texture*>(SelfMaterial(self).GetTexture(nameID)));
}

void Material_CUSTOM_Internal_GetTextureOffset(ScriptingObjectPtr mat, ScriptingStringPtr name, Vector2f* output)
{
    *ScriptingNullCheck(output) = SelfMaterial(mat).GetTextureOffset(ScriptingStringToShaderPropertyID(name));
}

void Material_CUSTOM_Internal_GetTextureScale(ScriptingObjectPtr mat, ScriptingStringPtr name, Vector2f* output)
{
    *ScriptingNullCheck(output) = SelfMaterial(mat).GetTextureScale(ScriptingStringToShaderPropertyID(name));
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr propertyName, const Vector2f* offset)
{
    SelfMaterial(self).SetTextureOffset(ScriptingStringToShaderPropertyID(propertyName), *ScriptingNullCheck(offset));
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr propertyName, const Vector2f* scale)
{
    SelfMaterial(self).SetTextureScale(ScriptingStringToShaderPropertyID(propertyName), *ScriptingNullCheck(scale));
}

int32_t Material_Get_Custom_PropPassCount(ScriptingObjectPtr self) { return SelfMaterial(self).GetPassCount(); }
int32_t Material_Get_Custom_PropRenderQueue(ScriptingObjectPtr self) { return SelfMaterial(self).GetActualRenderQueue(); }

void Material_Set_Custom_PropRenderQueue(ScriptingObjectPtr self, int32_t value)
{
    // Only the queue changes: passes and hashes do not depend on it.
    Material& material = SelfMaterial(self);
    if (material.GetCustomRenderQueue() != value)
        material.SetCustomRenderQueue(value);
}

void Material_CUSTOM_EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    SelfMaterial(self).EnableKeyword(ScriptingStringArgToCpp(keyword));
}

ScriptingArrayPtr Material_Get_Custom_PropShaderKeywords(ScriptingObjectPtr self)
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

void Material_Set_Custom_PropShaderKeywords(ScriptingObjectPtr self, ScriptingArrayPtr keywords)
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

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Shader::Find", &Shader_CUSTOM_Find),
    BindInternalCall("TevloEngine.Shader::PropertyToID", &Shader_CUSTOM_PropertyToID),
    BindInternalCall("TevloEngine.Material::Internal_CreateWithShader", &Material_CUSTOM_Internal_CreateWithShader),
    BindInternalCall("TevloEngine.Material::Internal_CreateWithMaterial", &Material_CUSTOM_Internal_CreateWithMaterial),
    BindInternalCall("TevloEngine.Material::get_shader", &Material_Get_Custom_PropShader),
    BindInternalCall("TevloEngine.Material::set_shader", &Material_Set_Custom_PropShader),
    BindInternalCall("TevloEngine.Material::INTERNAL_CALL_SetColor", &Material_CUSTOM_INTERNAL_CALL_SetColor),
    BindInternalCall("TevloEngine.Material::GetColor", &Material_CUSTOM_GetColor),
    BindInternalCall("TevloEngine.Material::INTERNAL_CALL_SetMatrix", &Material_CUSTOM_INTERNAL_CALL_SetMatrix),
    BindInternalCall("TevloEngine.Material::SetFloat", &Material_CUSTOM_SetFloat),
    BindInternalCall("TevloEngine.Material::GetFloat", &Material_CUSTOM_GetFloat),
    BindInternalCall("TevloEngine.Material::HasProperty", &Material_CUSTOM_HasProperty),
    BindInternalCall("TevloEngine.Material::SetTexture", &Material_CUSTOM_SetTexture),
    BindInternalCall("TevloEngine.Material::GetTexture", &Material_CUSTOM_GetTexture),
    BindInternalCall("TevloEngine.Material::Internal_GetTextureOffset", &Material_CUSTOM_Internal_GetTextureOffset),
    BindInternalCall("TevloEngine.Material::Internal_GetTextureScale", &Material_CUSTOM_Internal_GetTextureScale),
    BindInternalCall("TevloEngine.Material::INTERNAL_CALL_SetTextureOffset", &Material_CUSTOM_INTERNAL_CALL_SetTextureOffset),
    BindInternalCall("TevloEngine.Material::INTERNAL_CALL_SetTextureScale", &Material_CUSTOM_INTERNAL_CALL_SetTextureScale),
    BindInternalCall("TevloEngine.Material::get_passCount", &Material_Get_Custom_PropPassCount),
    BindInternalCall("TevloEngine.Material::get_renderQueue", &Material_Get_Custom_PropRenderQueue),
    BindInternalCall("TevloEngine.Material::set_renderQueue", &Material_Set_Custom_PropRenderQueue),
    BindInternalCall("TevloEngine.Material::EnableKeyword", &Material_CUSTOM_EnableKeyword),
    BindInternalCall("TevloEngine.Material::get_shaderKeywords", &Material_Get_Custom_PropShaderKeywords),
    BindInternalCall("TevloEngine.Material::set_shaderKeywords", &Material_Set_Custom_PropShaderKeywords),
};
} // namespace

InternalCallGroup GetMaterialBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
