/*
 * Declares the free functions through which scripts read and change renderers and sprites.
 * Instance calls take the script object as `self`, while the sprite data calls take the sprite as
 * an ordinary argument. Structs cross in two ways, some through pointers that the call reads or
 * fills and others as plain return values, so a caller must follow each signature.
 * GetRendererBindings returns the calls as one group for registration.
 */
#pragma once
#include <cstdint>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector4.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

// The internal calls of TevloEngine.Renderer, TevloEngine.SpriteRenderer,
// TevloEngine.Sprite and TevloEngine.Sprites.DataUtility over the engine's
// renderers and sprites, declared once (see RegisterAllInternalCalls.h).

// ---- Internal calls (registered in RendererBindings.cpp)
void Renderer_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value);
void Renderer_Set_Custom_PropCastShadows(ScriptingObjectPtr self, bool value);
void Renderer_Set_Custom_PropReceiveShadows(ScriptingObjectPtr self, bool value);
// The member list answers this through InstantiatedMaterial and the shared getter through
// SharedMaterial, so the two reads are not interchangeable. Both material setters go to
// SetFirstMaterial.
ScriptingObjectPtr Renderer_Get_Custom_PropMaterial(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material);
ScriptingObjectPtr Renderer_Get_Custom_PropSharedMaterial(ScriptingObjectPtr self);
ScriptingArrayPtr Renderer_Get_Custom_PropSharedMaterials(ScriptingObjectPtr self);
ScriptingArrayPtr Renderer_Get_Custom_PropMaterials(ScriptingObjectPtr self);
void Renderer_CUSTOM_get_bounds(ScriptingObjectPtr self, AABB* bounds);
ScriptingStringPtr Renderer_Get_Custom_PropSortingLayerName(ScriptingObjectPtr self);
void Renderer_Set_Custom_PropSortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr value);
int32_t Renderer_Get_Custom_PropSortingLayerID(ScriptingObjectPtr self);
// The id is signed here but unsigned in the renderer, and the casts keep the bits: -1 goes in as
// 4294967295.
void Renderer_Set_Custom_PropSortingLayerID(ScriptingObjectPtr self, int32_t value);
int32_t Renderer_Get_Custom_PropSortingOrder(ScriptingObjectPtr self);
// The member list narrows the order to int16_t, so values have to stay within -32768 to 32767.
void Renderer_Set_Custom_PropSortingOrder(ScriptingObjectPtr self, int32_t value);

void SpriteRenderer_CUSTOM_SetSprite_INTERNAL(ScriptingObjectPtr self, ScriptingObjectPtr sprite);
void SpriteRenderer_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* color);
void SpriteRenderer_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* color);

// The rect, pivot and border are dereferenced by the call's body, so none of the three may be
// null. For meshType, 0 is FullRect and 1 is Tight.
ScriptingObjectPtr Sprite_CUSTOM_INTERNAL_CALL_Create(ScriptingObjectPtr texture, const Rectf* rect, const Vector2f* pivot, float pixelsPerUnit,
    uint32_t extrude, int32_t meshType, const Vector4f* border);
AABB Sprite_Get_Custom_PropBounds(ScriptingObjectPtr self);
Rectf Sprite_Get_Custom_PropRect(ScriptingObjectPtr self);
float Sprite_Get_Custom_PropPixelsPerUnit(ScriptingObjectPtr self);
ScriptingObjectPtr Sprite_Get_Custom_PropTexture(ScriptingObjectPtr self);
Rectf Sprite_Get_Custom_PropTextureRect(ScriptingObjectPtr self);
Vector4f Sprite_Get_Custom_PropBorder(ScriptingObjectPtr self);

Vector4f DataUtility_CUSTOM_GetInnerUV(ScriptingObjectPtr sprite);
Vector4f DataUtility_CUSTOM_GetOuterUV(ScriptingObjectPtr sprite);
Vector4f DataUtility_CUSTOM_GetPadding(ScriptingObjectPtr sprite);
void DataUtility_CUSTOM_Internal_GetMinSize(ScriptingObjectPtr sprite, Vector2f* output);

InternalCallGroup GetRendererBindings();
