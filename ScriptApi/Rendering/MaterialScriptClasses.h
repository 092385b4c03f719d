#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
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
struct Shader : Object
{
    static Shader* Find(ScriptString* name);
    // The same name always gives the same ID during a run; null gives -1.
    static int32_t PropertyToID(ScriptString* name);
};

struct Material : Object
{
    // new Material(shader), new Material(source).
    void ConstructWithShader(Shader* shader);
    void ConstructWithMaterial(Material* source);
    static void Internal_CreateWithShader(Material* mono, Shader* shader);
    static void Internal_CreateWithMaterial(Material* mono, Material* source);

    Shader* get_shader();
    void set_shader(Shader* value);
    // "_Color" and "_MainTex".
    Color get_color();
    void set_color(Color value);
    Texture* get_mainTexture();
    void set_mainTexture(Texture* value);
    void set_mainTextureOffset(Vector2 value);

    Color GetColor(int32_t nameID);
    Color GetColorByName(ScriptString* propertyName);
    void SetColor(int32_t nameID, Color color) { INTERNAL_CALL_SetColor(this, nameID, &color); }
    void SetColorByName(ScriptString* propertyName, Color color);
    static void INTERNAL_CALL_SetColor(Material* self, int32_t nameID, Color* color);
    // Vectors are stored as colours.
    Vector4 GetVector(int32_t nameID);
    Vector4 GetVectorByName(ScriptString* propertyName);
    void SetVector(int32_t nameID, Vector4 vector);
    void SetVectorByName(ScriptString* propertyName, Vector4 vector);
    void SetMatrix(int32_t nameID, Matrix4x4 matrix) { INTERNAL_CALL_SetMatrix(this, nameID, &matrix); }
    void SetMatrixByName(ScriptString* propertyName, Matrix4x4 matrix);
    static void INTERNAL_CALL_SetMatrix(Material* self, int32_t nameID, Matrix4x4* matrix);
    void SetFloat(int32_t nameID, float value);
    void SetFloatByName(ScriptString* propertyName, float value);
    float GetFloat(int32_t nameID);
    float GetFloatByName(ScriptString* propertyName);
    void SetIntByName(ScriptString* propertyName, int32_t value) { SetFloatByName(propertyName, float(value)); }
    bool HasProperty(int32_t nameID);
    bool HasPropertyByName(ScriptString* propertyName);

    Texture* GetTexture(int32_t nameID);
    Texture* GetTextureByName(ScriptString* propertyName);
    void SetTexture(int32_t nameID, Texture* texture);
    void SetTextureByName(ScriptString* propertyName, Texture* texture);
    void SetTextureOffset(ScriptString* propertyName, Vector2 offset) { INTERNAL_CALL_SetTextureOffset(this, propertyName, &offset); }
    void SetTextureScale(ScriptString* propertyName, Vector2 scale) { INTERNAL_CALL_SetTextureScale(this, propertyName, &scale); }
    static void INTERNAL_CALL_SetTextureOffset(Material* self, ScriptString* propertyName, Vector2* offset);
    static void INTERNAL_CALL_SetTextureScale(Material* self, ScriptString* propertyName, Vector2* scale);
    Vector2 GetTextureOffset(ScriptString* propertyName);
    Vector2 GetTextureScale(ScriptString* propertyName);
    static void Internal_GetTextureOffset(Material* mat, ScriptString* name, Vector2* output);
    static void Internal_GetTextureScale(Material* mat, ScriptString* name, Vector2* output);

    int32_t get_passCount();
    // -1 returns the material to its shader's queue.
    int32_t get_renderQueue();
    void set_renderQueue(int32_t value);
    void EnableKeyword(ScriptString* keyword);
    ScriptArrayOf<ScriptString*>* get_shaderKeywords();
    void set_shaderKeywords(ScriptArrayOf<ScriptString*>* value);
};

// Registers the classes above; `object` is TevloEngine.Object.
void RegisterMaterialScriptClasses(ScriptImage* image, ScriptClass* object);
// The internal-call slots of these classes (tests check that each resolves).
ScriptInternalCallSlot* const* GetMaterialInternalCallSlots(size_t& count);
} // namespace TevloEngine
