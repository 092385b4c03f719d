#include "ScriptApi/Rendering/MaterialScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Rendering/MaterialBindings.h"

namespace TevloEngine
{
namespace
{
static_assert(sizeof(Color) == sizeof(ColorRGBAf), "a managed colour is four floats");
static_assert(sizeof(Vector2) == sizeof(Vector2f), "a managed vector is two floats");
static_assert(sizeof(Matrix4x4) == 16 * sizeof(float), "a managed matrix is sixteen floats");

ScriptInternalCallSlotT<decltype(::Shader_CUSTOM_Find)> s_Find{"TevloEngine.Shader::Find(System.String)"};
ScriptInternalCallSlotT<decltype(::Shader_CUSTOM_PropertyToID)> s_PropertyToID{"TevloEngine.Shader::PropertyToID(System.String)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_Internal_CreateWithShader)> s_CreateWithShader{
    "TevloEngine.Material::Internal_CreateWithShader(TevloEngine.Material,TevloEngine.Shader)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_Internal_CreateWithMaterial)> s_CreateWithMaterial{
    "TevloEngine.Material::Internal_CreateWithMaterial(TevloEngine.Material,TevloEngine.Material)"};
ScriptInternalCallSlotT<decltype(::Material_Get_Custom_PropShader)> s_GetShader{"TevloEngine.Material::get_shader()"};
ScriptInternalCallSlotT<decltype(::Material_Set_Custom_PropShader)> s_SetShader{"TevloEngine.Material::set_shader(TevloEngine.Shader)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_INTERNAL_CALL_SetColor)> s_SetColor{
    "TevloEngine.Material::INTERNAL_CALL_SetColor(TevloEngine.Material,System.Int32,TevloEngine.Color&)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_GetColor)> s_GetColor{"TevloEngine.Material::GetColor(System.Int32)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_INTERNAL_CALL_SetMatrix)> s_SetMatrix{
    "TevloEngine.Material::INTERNAL_CALL_SetMatrix(TevloEngine.Material,System.Int32,TevloEngine.Matrix4x4&)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_SetFloat)> s_SetFloat{"TevloEngine.Material::SetFloat(System.Int32,System.Single)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_GetFloat)> s_GetFloat{"TevloEngine.Material::GetFloat(System.Int32)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_HasProperty)> s_HasProperty{"TevloEngine.Material::HasProperty(System.Int32)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_SetTexture)> s_SetTexture{
    "TevloEngine.Material::SetTexture(System.Int32,TevloEngine.Texture)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_GetTexture)> s_GetTexture{"TevloEngine.Material::GetTexture(System.Int32)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_Internal_GetTextureOffset)> s_GetTextureOffset{
    "TevloEngine.Material::Internal_GetTextureOffset(TevloEngine.Material,System.String,TevloEngine.Vector2&)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_Internal_GetTextureScale)> s_GetTextureScale{
    "TevloEngine.Material::Internal_GetTextureScale(TevloEngine.Material,System.String,TevloEngine.Vector2&)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_INTERNAL_CALL_SetTextureOffset)> s_SetTextureOffset{
    "TevloEngine.Material::INTERNAL_CALL_SetTextureOffset(TevloEngine.Material,System.String,TevloEngine.Vector2&)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_INTERNAL_CALL_SetTextureScale)> s_SetTextureScale{
    "TevloEngine.Material::INTERNAL_CALL_SetTextureScale(TevloEngine.Material,System.String,TevloEngine.Vector2&)"};
ScriptInternalCallSlotT<decltype(::Material_Get_Custom_PropPassCount)> s_GetPassCount{"TevloEngine.Material::get_passCount()"};
ScriptInternalCallSlotT<decltype(::Material_Get_Custom_PropRenderQueue)> s_GetRenderQueue{"TevloEngine.Material::get_renderQueue()"};
ScriptInternalCallSlotT<decltype(::Material_Set_Custom_PropRenderQueue)> s_SetRenderQueue{
    "TevloEngine.Material::set_renderQueue(System.Int32)"};
ScriptInternalCallSlotT<decltype(::Material_CUSTOM_EnableKeyword)> s_EnableKeyword{"TevloEngine.Material::EnableKeyword(System.String)"};
ScriptInternalCallSlotT<decltype(::Material_Get_Custom_PropShaderKeywords)> s_GetShaderKeywords{
    "TevloEngine.Material::get_shaderKeywords()"};
ScriptInternalCallSlotT<decltype(::Material_Set_Custom_PropShaderKeywords)> s_SetShaderKeywords{
    "TevloEngine.Material::set_shaderKeywords(System.String[])"};

ScriptInternalCallSlot* const kSlots[] = {
    &s_Find, &s_PropertyToID, &s_CreateWithShader, &s_CreateWithMaterial, &s_GetShader, &s_SetShader, &s_SetColor, &s_GetColor,
    &s_SetMatrix, &s_SetFloat, &s_GetFloat, &s_HasProperty, &s_SetTexture, &s_GetTexture, &s_GetTextureOffset, &s_GetTextureScale,
    &s_SetTextureOffset, &s_SetTextureScale, &s_GetPassCount, &s_GetRenderQueue, &s_SetRenderQueue, &s_EnableKeyword,
    &s_GetShaderKeywords, &s_SetShaderKeywords,
};

int32_t IDOf(const char* name) { return Shader::PropertyToID(ScriptStringNew(name)); }
Color ToManaged(const ColorRGBAf& c) { return Color{c.r, c.g, c.b, c.a}; }
} // namespace

Shader* Shader::Find(ScriptString* name) { return static_cast<Shader*>(s_Find(name)); }
int32_t Shader::PropertyToID(ScriptString* name) { return s_PropertyToID(name); }

void Material::ConstructWithShader(Shader* shader) { Internal_CreateWithShader(this, shader); }
void Material::ConstructWithMaterial(Material* source) { Internal_CreateWithMaterial(this, source); }
void Material::Internal_CreateWithShader(Material* mono, Shader* shader) { s_CreateWithShader(mono, shader); }
void Material::Internal_CreateWithMaterial(Material* mono, Material* source) { s_CreateWithMaterial(mono, source); }

Shader* Material::get_shader() { return static_cast<Shader*>(s_GetShader(this)); }
void Material::set_shader(Shader* value) { s_SetShader(this, value); }
Color Material::get_color() { return GetColor(IDOf("_Color")); }
void Material::set_color(Color value) { SetColor(IDOf("_Color"), value); }
Texture* Material::get_mainTexture() { return GetTexture(IDOf("_MainTex")); }
void Material::set_mainTexture(Texture* value) { SetTexture(IDOf("_MainTex"), value); }
void Material::set_mainTextureOffset(Vector2 value) { SetTextureOffset(ScriptStringNew("_MainTex"), value); }

Color Material::GetColor(int32_t nameID) { return ToManaged(s_GetColor(this, nameID)); }
Color Material::GetColorByName(ScriptString* propertyName) { return GetColor(Shader::PropertyToID(propertyName)); }
void Material::SetColorByName(ScriptString* propertyName, Color color) { SetColor(Shader::PropertyToID(propertyName), color); }
void Material::INTERNAL_CALL_SetColor(Material* self, int32_t nameID, Color* color)
{
    s_SetColor(self, nameID, reinterpret_cast<const ColorRGBAf*>(color));
}
Vector4 Material::GetVector(int32_t nameID) { return Color::ToVector4(GetColor(nameID)); }
Vector4 Material::GetVectorByName(ScriptString* propertyName) { return GetVector(Shader::PropertyToID(propertyName)); }
void Material::SetVector(int32_t nameID, Vector4 vector) { SetColor(nameID, Color{vector.x, vector.y, vector.z, vector.w}); }
void Material::SetVectorByName(ScriptString* propertyName, Vector4 vector) { SetVector(Shader::PropertyToID(propertyName), vector); }
void Material::SetMatrixByName(ScriptString* propertyName, Matrix4x4 matrix) { SetMatrix(Shader::PropertyToID(propertyName), matrix); }
void Material::INTERNAL_CALL_SetMatrix(Material* self, int32_t nameID, Matrix4x4* matrix)
{
    s_SetMatrix(self, nameID, reinterpret_cast<const float*>(matrix));
}
void Material::SetFloat(int32_t nameID, float value) { s_SetFloat(this, nameID, value); }
void Material::SetFloatByName(ScriptString* propertyName, float value) { SetFloat(Shader::PropertyToID(propertyName), value); }
float Material::GetFloat(int32_t nameID) { return s_GetFloat(this, nameID); }
float Material::GetFloatByName(ScriptString* propertyName) { return GetFloat(Shader::PropertyToID(propertyName)); }
bool Material::HasProperty(int32_t nameID) { return s_HasProperty(this, nameID); }
bool Material::HasPropertyByName(ScriptString* propertyName) { return HasProperty(Shader::PropertyToID(propertyName)); }

Texture* Material::GetTexture(int32_t nameID) { return static_cast<Texture*>(s_GetTexture(this, nameID)); }
Texture* Material::GetTextureByName(ScriptString* propertyName) { return GetTexture(Shader::PropertyToID(propertyName)); }
void Material::SetTexture(int32_t nameID, Texture* texture) { s_SetTexture(this, nameID, texture); }
void Material::SetTextureByName(ScriptString* propertyName, Texture* texture) { SetTexture(Shader::PropertyToID(propertyName), texture); }
void Material::INTERNAL_CALL_SetTextureOffset(Material* self, ScriptString* propertyName, Vector2* offset)
{
    s_SetTextureOffset(self, propertyName, reinterpret_cast<const Vector2f*>(offset));
}
void Material::INTERNAL_CALL_SetTextureScale(Material* self, ScriptString* propertyName, Vector2* scale)
{
    s_SetTextureScale(self, propertyName, reinterpret_cast<const Vector2f*>(scale));
}
Vector2 Material::GetTextureOffset(ScriptString* propertyName)
{
    Vector2 value{};
    Internal_GetTextureOffset(this, propertyName, &value);
    return value;
}
Vector2 Material::GetTextureScale(ScriptString* propertyName)
{
    Vector2 value{};
    Internal_GetTextureScale(this, propertyName, &value);
    return value;
}
void Material::Internal_GetTextureOffset(Material* mat, ScriptString* name, Vector2* output)
{
    s_GetTextureOffset(mat, name, reinterpret_cast<Vector2f*>(output));
}
void Material::Internal_GetTextureScale(Material* mat, ScriptString* name, Vector2* output)
{
    s_GetTextureScale(mat, name, reinterpret_cast<Vector2f*>(output));
}

int32_t Material::get_passCount() { return s_GetPassCount(this); }
int32_t Material::get_renderQueue() { return s_GetRenderQueue(this); }
void Material::set_renderQueue(int32_t value) { s_SetRenderQueue(this, value); }
void Material::EnableKeyword(ScriptString* keyword) { s_EnableKeyword(this, keyword); }
ScriptArrayOf<ScriptString*>* Material::get_shaderKeywords()
{
    return static_cast<ScriptArrayOf<ScriptString*>*>(s_GetShaderKeywords(this));
}
void Material::set_shaderKeywords(ScriptArrayOf<ScriptString*>* value) { s_SetShaderKeywords(this, value); }

void RegisterMaterialScriptClasses(ScriptImage* image, ScriptClass* object)
{
    const char* const ns = "TevloEngine";
    ScriptClassBuilder<Shader>(image, ns, "Shader", object, kScriptClassPublic | kScriptClassSealed)
        .Method<&Shader::Find>("Find")
        .Method<&Shader::PropertyToID>("PropertyToID");
    ScriptClassBuilder<Material>(image, ns, "Material", object)
        .Method<&Material::ConstructWithShader>(".ctor")
        .Method<&Material::ConstructWithMaterial>(".ctor")
        .Method<&Material::Internal_CreateWithShader>("Internal_CreateWithShader", kScriptMethodPrivate)
        .MethodRecord(WritableRecord(), 0)
        .Method<&Material::Internal_CreateWithMaterial>("Internal_CreateWithMaterial", kScriptMethodPrivate)
        .MethodRecord(WritableRecord(), 0)
        .Method<&Material::get_shader>("get_shader")
        .Method<&Material::set_shader>("set_shader")
        .Method<&Material::get_color>("get_color")
        .Method<&Material::set_color>("set_color")
        .Method<&Material::get_mainTexture>("get_mainTexture")
        .Method<&Material::set_mainTexture>("set_mainTexture")
        .Method<&Material::set_mainTextureOffset>("set_mainTextureOffset")
        .Method<&Material::GetColor>("GetColor")
        .Method<&Material::GetColorByName>("GetColor")
        .Method<&Material::SetColor>("SetColor")
        .Method<&Material::SetColorByName>("SetColor")
        .Method<&Material::INTERNAL_CALL_SetColor>("INTERNAL_CALL_SetColor", kScriptMethodPrivate)
        .Method<&Material::GetVector>("GetVector")
        .Method<&Material::GetVectorByName>("GetVector")
        .Method<&Material::SetVector>("SetVector")
        .Method<&Material::SetVectorByName>("SetVector")
        .Method<&Material::SetMatrix>("SetMatrix")
        .Method<&Material::SetMatrixByName>("SetMatrix")
        .Method<&Material::INTERNAL_CALL_SetMatrix>("INTERNAL_CALL_SetMatrix", kScriptMethodPrivate)
        .Method<&Material::SetFloat>("SetFloat")
        .Method<&Material::SetFloatByName>("SetFloat")
        .Method<&Material::GetFloat>("GetFloat")
        .Method<&Material::GetFloatByName>("GetFloat")
        .Method<&Material::SetIntByName>("SetInt")
        .Method<&Material::HasProperty>("HasProperty")
        .Method<&Material::HasPropertyByName>("HasProperty")
        .Method<&Material::GetTexture>("GetTexture")
        .Method<&Material::GetTextureByName>("GetTexture")
        .Method<&Material::SetTexture>("SetTexture")
        .Method<&Material::SetTextureByName>("SetTexture")
        .Method<&Material::SetTextureOffset>("SetTextureOffset")
        .Method<&Material::INTERNAL_CALL_SetTextureOffset>("INTERNAL_CALL_SetTextureOffset", kScriptMethodPrivate)
        .Method<&Material::SetTextureScale>("SetTextureScale")
        .Method<&Material::INTERNAL_CALL_SetTextureScale>("INTERNAL_CALL_SetTextureScale", kScriptMethodPrivate)
        .Method<&Material::GetTextureOffset>("GetTextureOffset")
        .Method<&Material::Internal_GetTextureOffset>("Internal_GetTextureOffset", kScriptMethodPrivate)
        .Method<&Material::GetTextureScale>("GetTextureScale")
        .Method<&Material::Internal_GetTextureScale>("Internal_GetTextureScale", kScriptMethodPrivate)
        .Method<&Material::get_passCount>("get_passCount")
        .Method<&Material::get_renderQueue>("get_renderQueue")
        .Method<&Material::set_renderQueue>("set_renderQueue")
        .Method<&Material::EnableKeyword>("EnableKeyword")
        .Method<&Material::get_shaderKeywords>("get_shaderKeywords")
        .Method<&Material::set_shaderKeywords>("set_shaderKeywords");
}

ScriptInternalCallSlot* const* GetMaterialInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
