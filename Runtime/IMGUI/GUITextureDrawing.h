#pragma once
#include <cstdint>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Text/GUITextureMaterial.h"

class Material;
class Texture;

// Every textured rectangle of the immediate-mode GUI: a quad, or a nine-slice
// grid when borders are given, drawn in the current projection with a
// material whose "_MainTex" is the texture (the GUI texture material when
// none is given). Borders are screen pixels and texture pixels at once.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder, int topBorder,
    int bottomBorder, ColorRGBA32 color, Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material = nullptr);
// The tint goes to bytes and the borders to whole pixels (NaN as 0); drawn
// through the GUI clip material.
void DrawClippedGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBAf& tint, float leftBorder = 0, float rightBorder = 0,
    float topBorder = 0, float bottomBorder = 0);

// The built-in GUI materials, made on first use from their shaders and kept
// for the process (the three clip materials also make the clip texture).
// The GUI texture material, GetGUITextureMaterial, comes from the text
// library, whose screen-space GUI textures make it too.
Material* GetGUIBlitMaterial();
Material* GetGUIClipMaterial();
Material* GetGUIClipTextMaterial();

// The truncating byte conversion of script colours: (int)(channel * 255)
// kept to 0..255, NaN as 0.
ColorRGBA32 GUIColorToBytes(const ColorRGBAf& color);
// Rounded conversion (max(v, 0) * 255 + 0.5, capped), NaN as 0.
ColorRGBA32 GUIColorFromColorRGBAf(const ColorRGBAf& color);
