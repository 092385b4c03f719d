#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;

// The rendering assets a script reaches in "TevloEngine.dll": shaders by name
// and property IDs, and materials with their properties, keywords and queue.
namespace TevloEngine
{
// The members of Shader and Material in the order of their method rows; the
// bodies of their internal calls are expanded in MaterialBindings.cpp. The
// same name always gives the same property ID during a run; null gives -1.
#define TEVLO_SHADER_MEMBERS(X) \
    X(Shader, StaticCall, Public, Shader*, Find, (ScriptString* name), (name), { return static_cast<Shader*>(NativeShaderFind(name)); }) \
    X(Shader, StaticCall, Public, int32_t, PropertyToID, (ScriptString* name), (name), { return ScriptingStringToShaderPropertyID(name); })

struct Shader : Object
{
    TEVLO_SHADER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_SHADER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// A render queue of -1 returns the material to its shader's queue.
#define TEVLO_MATERIAL_MEMBERS(X) \
    X(Material, NamedRow, Public, void, ConstructWithShader, (Shader* shader), (shader), .ctor) \
    X(Material, NamedRow, Public, void, ConstructWithMaterial, (Material* source), (source), .ctor) \
    X(Material, StaticCall, Private, void, Internal_CreateWithShader, (Material* mono, Shader* shader), (mono, shader), { NativeMaterialCreateWithShader(mono, shader); }) \
    X(Material, Record, , , , , , WritableRecord(), 0) \
    X(Material, StaticCall, Private, void, Internal_CreateWithMaterial, (Material* mono, Material* source), (mono, source), { NativeMaterialCreateWithMaterial(mono, source); }) \
    X(Material, Record, , , , , , WritableRecord(), 0) \
    X(Material, Call, Public, Shader*, get_shader, (), (), { return static_cast<Shader*>(NativeMaterialGetShader(self)); }) \
    X(Material, Call, Public, void, set_shader, (Shader* value), (value), { NativeMaterialSetShader(self, value); }) \
    X(Material, Row, Public, Color, get_color, (), ()) \
    X(Material, Row, Public, void, set_color, (Color value), (value)) \
    X(Material, Row, Public, Texture*, get_mainTexture, (), ()) \
    X(Material, Row, Public, void, set_mainTexture, (Texture* value), (value)) \
    X(Material, Row, Public, void, set_mainTextureOffset, (Vector2 value), (value)) \
    X(Material, Call, Public, Color, GetColor, (int32_t nameID), (nameID), { return std::bit_cast<Color>(NativeMaterialGetColor(self, nameID)); }) \
    X(Material, NamedRow, Public, Color, GetColorByName, (ScriptString* propertyName), (propertyName), GetColor) \
    X(Material, Row, Public, void, SetColor, (int32_t nameID, Color color), (nameID, color)) \
    X(Material, NamedRow, Public, void, SetColorByName, (ScriptString* propertyName, Color color), (propertyName, color), SetColor) \
    X(Material, StaticCall, Private, void, INTERNAL_CALL_SetColor, (Material* self, int32_t nameID, Color* color), (self, nameID, color), { NativeMaterialSetColor(self, nameID, reinterpret_cast<const ColorRGBAf*>(color)); }) \
    X(Material, Row, Public, Vector4, GetVector, (int32_t nameID), (nameID)) \
    X(Material, NamedRow, Public, Vector4, GetVectorByName, (ScriptString* propertyName), (propertyName), GetVector) \
    X(Material, Row, Public, void, SetVector, (int32_t nameID, Vector4 vector), (nameID, vector)) \
    X(Material, NamedRow, Public, void, SetVectorByName, (ScriptString* propertyName, Vector4 vector), (propertyName, vector), SetVector) \
    X(Material, Row, Public, void, SetMatrix, (int32_t nameID, Matrix4x4 matrix), (nameID, matrix)) \
    X(Material, NamedRow, Public, void, SetMatrixByName, (ScriptString* propertyName, Matrix4x4 matrix), (propertyName, matrix), SetMatrix) \
    X(Material, StaticCall, Private, void, INTERNAL_CALL_SetMatrix, (Material* self, int32_t nameID, Matrix4x4* matrix), (self, nameID, matrix), { NativeMaterialSetMatrix(self, nameID, reinterpret_cast<const float*>(matrix)); }) \
    X(Material, Call, Public, void, SetFloat, (int32_t nameID, float value), (nameID, value), { NativeMaterialSetFloat(self, nameID, value); }) \
    X(Material, NamedRow, Public, void, SetFloatByName, (ScriptString* propertyName, float value), (propertyName, value), SetFloat) \
    X(Material, Call, Public, float, GetFloat, (int32_t nameID), (nameID), { return NativeMaterialGetFloat(self, nameID); }) \
    X(Material, NamedRow, Public, float, GetFloatByName, (ScriptString* propertyName), (propertyName), GetFloat) \
    X(Material, NamedRow, Public, void, SetIntByName, (ScriptString* propertyName, int32_t value), (propertyName, value), SetInt) \
    X(Material, Call, Public, bool, HasProperty, (int32_t nameID), (nameID), { return NativeMaterialHasProperty(self, nameID); }) \
    X(Material, NamedRow, Public, bool, HasPropertyByName, (ScriptString* propertyName), (propertyName), HasProperty) \
    X(Material, Call, Public, Texture*, GetTexture, (int32_t nameID), (nameID), { return static_cast<Texture*>(NativeMaterialGetTexture(self, nameID)); }) \
    X(Material, NamedRow, Public, Texture*, GetTextureByName, (ScriptString* propertyName), (propertyName), GetTexture) \
    X(Material, Call, Public, void, SetTexture, (int32_t nameID, Texture* texture), (nameID, texture), { NativeMaterialSetTexture(self, nameID, texture); }) \
    X(Material, NamedRow, Public, void, SetTextureByName, (ScriptString* propertyName, Texture* texture), (propertyName, texture), SetTexture) \
    X(Material, Row, Public, void, SetTextureOffset, (ScriptString* propertyName, Vector2 offset), (propertyName, offset)) \
    X(Material, StaticCall, Private, void, INTERNAL_CALL_SetTextureOffset, (Material* self, ScriptString* propertyName, Vector2* offset), (self, propertyName, offset), { NativeMaterialSetTextureOffset(self, propertyName, reinterpret_cast<const Vector2f*>(offset)); }) \
    X(Material, Row, Public, void, SetTextureScale, (ScriptString* propertyName, Vector2 scale), (propertyName, scale)) \
    X(Material, StaticCall, Private, void, INTERNAL_CALL_SetTextureScale, (Material* self, ScriptString* propertyName, Vector2* scale), (self, propertyName, scale), { NativeMaterialSetTextureScale(self, propertyName, reinterpret_cast<const Vector2f*>(scale)); }) \
    X(Material, Row, Public, Vector2, GetTextureOffset, (ScriptString* propertyName), (propertyName)) \
    X(Material, StaticCall, Private, void, Internal_GetTextureOffset, (Material* mat, ScriptString* name, Vector2* output), (mat, name, output), { NativeMaterialGetTextureOffset(mat, name, reinterpret_cast<Vector2f*>(output)); }) \
    X(Material, Row, Public, Vector2, GetTextureScale, (ScriptString* propertyName), (propertyName)) \
    X(Material, StaticCall, Private, void, Internal_GetTextureScale, (Material* mat, ScriptString* name, Vector2* output), (mat, name, output), { NativeMaterialGetTextureScale(mat, name, reinterpret_cast<Vector2f*>(output)); }) \
    X(Material, Call, Public, int32_t, get_passCount, (), (), { return NativeMaterialGetPassCount(self); }) \
    X(Material, Call, Public, int32_t, get_renderQueue, (), (), { return NativeMaterialGetRenderQueue(self); }) \
    X(Material, Call, Public, void, set_renderQueue, (int32_t value), (value), { NativeMaterialSetRenderQueue(self, value); }) \
    X(Material, Call, Public, void, EnableKeyword, (ScriptString* keyword), (keyword), { NativeMaterialEnableKeyword(self, keyword); }) \
    X(Material, Call, Public, ScriptArrayOf<ScriptString*>*, get_shaderKeywords, (), (), { return static_cast<ScriptArrayOf<ScriptString*>*>(NativeMaterialGetShaderKeywords(self)); }) \
    X(Material, Call, Public, void, set_shaderKeywords, (ScriptArrayOf<ScriptString*>* value), (value), { NativeMaterialSetShaderKeywords(self, value); })


struct Material : Object
{
    TEVLO_MATERIAL_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    // new Material(shader), new Material(source).
    void ConstructWithShader(Shader* shader);
    void ConstructWithMaterial(Material* source);

    // "_Color" and "_MainTex".
    Color get_color();
    void set_color(Color value);
    Texture* get_mainTexture();
    void set_mainTexture(Texture* value);
    void set_mainTextureOffset(Vector2 value);

    Color GetColorByName(ScriptString* propertyName);
    void SetColor(int32_t nameID, Color color) { INTERNAL_CALL_SetColor(this, nameID, &color); }
    void SetColorByName(ScriptString* propertyName, Color color);
    // Vectors are stored as colours.
    Vector4 GetVector(int32_t nameID);
    Vector4 GetVectorByName(ScriptString* propertyName);
    void SetVector(int32_t nameID, Vector4 vector);
    void SetVectorByName(ScriptString* propertyName, Vector4 vector);
    void SetMatrix(int32_t nameID, Matrix4x4 matrix) { INTERNAL_CALL_SetMatrix(this, nameID, &matrix); }
    void SetMatrixByName(ScriptString* propertyName, Matrix4x4 matrix);
    void SetFloatByName(ScriptString* propertyName, float value);
    float GetFloatByName(ScriptString* propertyName);
    void SetIntByName(ScriptString* propertyName, int32_t value) { SetFloatByName(propertyName, float(value)); }
    bool HasPropertyByName(ScriptString* propertyName);

    Texture* GetTextureByName(ScriptString* propertyName);
    void SetTextureByName(ScriptString* propertyName, Texture* texture);
    void SetTextureOffset(ScriptString* propertyName, Vector2 offset) { INTERNAL_CALL_SetTextureOffset(this, propertyName, &offset); }
    void SetTextureScale(ScriptString* propertyName, Vector2 scale) { INTERNAL_CALL_SetTextureScale(this, propertyName, &scale); }
    Vector2 GetTextureOffset(ScriptString* propertyName);
    Vector2 GetTextureScale(ScriptString* propertyName);

};
TEVLO_MATERIAL_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// The internal calls of Shader and Material, derived from their member lists.
InternalCallGroup GetMaterialBindings();

// Registers the classes above; `object` is TevloEngine.Object.
void RegisterMaterialScriptClasses(ScriptImage* image, ScriptClass* object);
// The internal-call slots of these classes (tests check that each resolves).
ScriptInternalCallSlot* const* GetMaterialInternalCallSlots(size_t& count);
} // namespace TevloEngine
