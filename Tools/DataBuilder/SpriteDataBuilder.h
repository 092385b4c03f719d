#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Core/Vector4.h"

class DataFolderBuilder;
class Material;
class Sprite;
class SpriteRenderer;
class Texture2D;

// Local identifiers of the sprite shader and material in the default
// resources, as the built-in resource table lists them.
constexpr int32_t kSpritesDefaultShaderLocalID = 10753;
constexpr int32_t kSpritesDefaultMaterialLocalID = 10754;

// The text of the engine's own sprite shader ("Tevlo/Sprite"): texture
// times vertex colour, alpha blended, both faces, no depth.
const std::string& GetSpritesDefaultShaderText();

// The sprite shader and "Sprites-Default.mat" in the default resources; the
// material, or null without the shader and material classes.
Material* AddSpritesDefaultMaterial(DataFolderBuilder& builder);

// A sprite over a rectangle of a texture already in the builder, placed in
// the file; null when the sprite refuses the rectangle. The border (left,
// bottom, right, top, in pixels of the rectangle) is what sliced and tiled
// UI images keep unstretched.
Sprite* AddSpriteAsset(DataFolderBuilder& builder, const std::string& fileName, const char* name, Texture2D& texture, const Rectf& rect,
    const Vector2f& pivot, float pixelsToUnits, int meshType = 0, const Vector4f& border = Vector4f(0.0f, 0.0f, 0.0f, 0.0f));

// Sprites of the generated textures, beside them in the shared assets: one
// per texture over the whole of it, pivot in the middle, 100 pixels per
// unit, named after the texture with " Sprite" appended.
void AddDefaultSpriteData(DataFolderBuilder& builder);

// What one game object of a sprite scene shows.
struct SpriteSceneObject
{
    const char* name = "Sprite";
    Sprite* sprite = nullptr;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f scale{1.0f, 1.0f, 1.0f};
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    int16_t sortingOrder = 0;
};

// A game object with a sprite renderer in a scene file, drawing with the
// material given; the renderer, or null without the renderer classes.
SpriteRenderer* AddSpriteSceneObject(DataFolderBuilder& builder, const std::string& sceneFile, const SpriteSceneObject& object,
    Material* material);
