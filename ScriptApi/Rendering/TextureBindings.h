#pragma once
#include <cstdint>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

// The internal calls of TevloEngine.Texture, TevloEngine.Texture2D and
// TevloEngine.RenderTexture over
// the engine's textures, declared once (see RegisterAllInternalCalls.h). The
// calls that need a texture's pixel memory raise TevloException when the
// texture is not readable.

// ---- Internal calls (registered in TextureBindings.cpp)
int32_t Texture_CUSTOM_Internal_GetWidth(ScriptingObjectPtr mono);
int32_t Texture_CUSTOM_Internal_GetHeight(ScriptingObjectPtr mono);
int32_t Texture_Get_Custom_PropFilterMode(ScriptingObjectPtr self);
void Texture_Set_Custom_PropFilterMode(ScriptingObjectPtr self, int32_t value);
int32_t Texture_Get_Custom_PropAnisoLevel(ScriptingObjectPtr self);
void Texture_Set_Custom_PropAnisoLevel(ScriptingObjectPtr self, int32_t value);
int32_t Texture_Get_Custom_PropWrapMode(ScriptingObjectPtr self);
void Texture_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int32_t value);
float Texture_Get_Custom_PropMipMapBias(ScriptingObjectPtr self);
void Texture_Set_Custom_PropMipMapBias(ScriptingObjectPtr self, float value);

void Texture2D_CUSTOM_Internal_Create(ScriptingObjectPtr mono, int32_t width, int32_t height, int32_t format, bool mipmap, bool linear,
                                      void* nativeTex);
ScriptingObjectPtr Texture2D_Get_Custom_PropWhiteTexture();
ColorRGBAf Texture2D_CUSTOM_GetPixel(ScriptingObjectPtr self, int32_t x, int32_t y);
ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(ScriptingObjectPtr self, float u, float v);
void Texture2D_CUSTOM_SetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                ScriptingArrayPtr colors, int32_t miplevel);
void Texture2D_CUSTOM_Apply(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable);
void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, const Rectf* source, int32_t destX, int32_t destY,
                                              bool recalculateMipMaps);
ScriptingArrayPtr Texture2D_CUSTOM_EncodeToPNG(ScriptingObjectPtr self);
bool Texture2D_CUSTOM_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data);
ScriptingArrayPtr Texture2D_CUSTOM_EncodeToJPG(ScriptingObjectPtr self, int32_t quality);

// Rect[] of each texture's place in the atlas, or null when the packing gave up.
ScriptingArrayPtr Texture2D_CUSTOM_PackTextures(ScriptingObjectPtr self, ScriptingArrayPtr textures, int32_t padding, int32_t maximumAtlasSize,
                                                bool makeNoLongerReadable);
int32_t RenderTexture_CUSTOM_Internal_GetWidth(ScriptingObjectPtr mono);
int32_t RenderTexture_CUSTOM_Internal_GetHeight(ScriptingObjectPtr mono);

InternalCallGroup GetTextureBindings();
