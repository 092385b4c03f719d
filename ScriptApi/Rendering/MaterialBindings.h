#pragma once
#include <cstdint>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

// The internal calls of TevloEngine.Shader and TevloEngine.Material over the
// shader assets and materials, declared once (see RegisterAllInternalCalls.h).

// A property name as a script passes it: a null name is -1.
int32_t ScriptingStringToShaderPropertyID(ScriptingStringPtr name);

// ---- Internal calls (registered in MaterialBindings.cpp)
ScriptingObjectPtr Shader_CUSTOM_Find(ScriptingStringPtr name);
int32_t Shader_CUSTOM_PropertyToID(ScriptingStringPtr name);

void Material_CUSTOM_Internal_CreateWithShader(ScriptingObjectPtr mono, ScriptingObjectPtr shader);
void Material_CUSTOM_Internal_CreateWithMaterial(ScriptingObjectPtr mono, ScriptingObjectPtr source);
ScriptingObjectPtr Material_Get_Custom_PropShader(ScriptingObjectPtr self);
void Material_Set_Custom_PropShader(ScriptingObjectPtr self, ScriptingObjectPtr shader);
void Material_CUSTOM_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int32_t nameID, const ColorRGBAf* color);
ColorRGBAf Material_CUSTOM_GetColor(ScriptingObjectPtr self, int32_t nameID);
// `matrix`: sixteen floats, column by column.
void Material_CUSTOM_INTERNAL_CALL_SetMatrix(ScriptingObjectPtr self, int32_t nameID, const float* matrix);
void Material_CUSTOM_SetFloat(ScriptingObjectPtr self, int32_t nameID, float value);
float Material_CUSTOM_GetFloat(ScriptingObjectPtr self, int32_t nameID);
bool Material_CUSTOM_HasProperty(ScriptingObjectPtr self, int32_t nameID);
void Material_CUSTOM_SetTexture(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr texture);
ScriptingObjectPtr Material_CUSTOM_GetTexture(ScriptingObjectPtr self, int32_t nameID);
void Material_CUSTOM_Internal_GetTextureOffset(ScriptingObjectPtr mat, ScriptingStringPtr name, Vector2f* output);
void Material_CUSTOM_Internal_GetTextureScale(ScriptingObjectPtr mat, ScriptingStringPtr name, Vector2f* output);
void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr propertyName, const Vector2f* offset);
void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr propertyName, const Vector2f* scale);
int32_t Material_Get_Custom_PropPassCount(ScriptingObjectPtr self);
int32_t Material_Get_Custom_PropRenderQueue(ScriptingObjectPtr self);
void Material_Set_Custom_PropRenderQueue(ScriptingObjectPtr self, int32_t value);
void Material_CUSTOM_EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword);
ScriptingArrayPtr Material_Get_Custom_PropShaderKeywords(ScriptingObjectPtr self);
void Material_Set_Custom_PropShaderKeywords(ScriptingObjectPtr self, ScriptingArrayPtr keywords);

InternalCallGroup GetMaterialBindings();
