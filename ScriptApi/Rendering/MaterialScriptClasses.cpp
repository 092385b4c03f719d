#include "ScriptApi/Rendering/MaterialScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine
{
namespace
{
static_assert(sizeof(Matrix4x4) == 16 * sizeof(float), "a managed matrix is sixteen floats");

int32_t IDOf(const char* name) { return Shader::PropertyToID(ScriptStringNew(name)); }
} // namespace

void Material::ConstructWithShader(Shader* shader) { Internal_CreateWithShader(this, shader); }
void Material::ConstructWithMaterial(Material* source) { Internal_CreateWithMaterial(this, source); }

Color Material::get_color() { return GetColor(IDOf("_Color")); }
void Material::set_color(Color value) { SetColor(IDOf("_Color"), value); }
Texture* Material::get_mainTexture() { return GetTexture(IDOf("_MainTex")); }
void Material::set_mainTexture(Texture* value) { SetTexture(IDOf("_MainTex"), value); }
void Material::set_mainTextureOffset(Vector2 value) { SetTextureOffset(ScriptStringNew("_MainTex"), value); }

Color Material::GetColorByName(ScriptString* propertyName) { return GetColor(Shader::PropertyToID(propertyName)); }
void Material::SetColorByName(ScriptString* propertyName, Color color) { SetColor(Shader::PropertyToID(propertyName), color); }
Vector4 Material::GetVector(int32_t nameID) { return Color::ToVector4(GetColor(nameID)); }
Vector4 Material::GetVectorByName(ScriptString* propertyName) { return GetVector(Shader::PropertyToID(propertyName)); }
void Material::SetVector(int32_t nameID, Vector4 vector) { SetColor(nameID, Color{vector.x, vector.y, vector.z, vector.w}); }
void Material::SetVectorByName(ScriptString* propertyName, Vector4 vector) { SetVector(Shader::PropertyToID(propertyName), vector); }
void Material::SetMatrixByName(ScriptString* propertyName, Matrix4x4 matrix) { SetMatrix(Shader::PropertyToID(propertyName), matrix); }
void Material::SetFloatByName(ScriptString* propertyName, float value) { SetFloat(Shader::PropertyToID(propertyName), value); }
float Material::GetFloatByName(ScriptString* propertyName) { return GetFloat(Shader::PropertyToID(propertyName)); }
bool Material::HasPropertyByName(ScriptString* propertyName) { return HasProperty(Shader::PropertyToID(propertyName)); }

Texture* Material::GetTextureByName(ScriptString* propertyName) { return GetTexture(Shader::PropertyToID(propertyName)); }
void Material::SetTextureByName(ScriptString* propertyName, Texture* texture) { SetTexture(Shader::PropertyToID(propertyName), texture); }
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


void RegisterMaterialScriptClasses(ScriptImage* image, ScriptClass* object)
{
    const char* const ns = "TevloEngine";
    ScriptClassBuilder<Shader>(image, ns, "Shader", object, kScriptClassPublic | kScriptClassSealed)
        TEVLO_SHADER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<Material>(image, ns, "Material", object)
        TEVLO_MATERIAL_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}

ScriptInternalCallSlot* const* GetMaterialInternalCallSlots(size_t& count)
{
    const InternalCallGroup group = GetMaterialBindings();
    count = size_t(group.slotCount);
    return group.slots;
}
} // namespace TevloEngine
