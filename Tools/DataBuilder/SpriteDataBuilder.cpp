/*
 * Builds the default sprite shader and material, sprites over textures the builder already holds,
 * and scene objects that draw them. The sprite helpers take raw textures and materials from the
 * caller, so the texture has to be in the builder before a sprite is cut from it, and the sprite
 * and material before a scene object shows them. The material and scene functions and the default
 * sprites first ask whether the classes they need can be produced, and stop before creating
 * anything if not. Null from a helper means that its object could not be completed.
 */
#include "Tools/DataBuilder/SpriteDataBuilder.h"
#include <vector>
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/ClassProduces.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/TintedShaderText.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"

namespace
{
const TintedShaderParts kSpritesDefaultShader = {
    R"shader(// Sprites: the sprite's texture times the vertex colour (the renderer's
// tint), blended over what is behind by alpha. Both faces draw, so flipped
// sprites show; depth is neither tested nor written, so sorting order alone
// decides what is in front.
Shader "Tevlo/Sprite" {
  Properties {
    _MainTex ("Sprite Texture", 2D) = "white" { }
  }
  SubShader {
    Tags { "QUEUE" = "Transparent" "RenderType" = "Transparent" }
    Pass {
      Cull Off ZTest Always ZWrite Off Lighting Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
)shader",
    "",
    false,
    "tint = _glesColor; uv = _glesMultiTexCoord0.xy;",
    "FRAG_COLOR = TEXTURE(_MainTex, uv) * tint;",
};
} // namespace

const std::string& GetSpritesDefaultShaderText()
{
    // Assembled on the first call and kept for the life of the program, so the returned reference
    // stays valid and later calls cost nothing.
    static const std::string text = BuildTintedShaderText(kSpritesDefaultShader);
    return text;
}

Material* AddSpritesDefaultMaterial(DataFolderBuilder& builder)
{
    if (!Produces<Shader>() || !Produces<Material>())
        return nullptr;
    // Shader and material go in under fixed local identifiers, because the built-in resource table
    // refers to them by those numbers. Changing one here without the table would break the lookup.
    Shader* shader = AddShaderAsset(builder, kDefaultResourcesFileName, GetSpritesDefaultShaderText(), kSpritesDefaultShaderLocalID);
    auto* material = dynamic_cast<Material*>(builder.CreateObjectAt(kDefaultResourcesFileName, Material::kClassID, kSpritesDefaultMaterialLocalID));
    if (shader == nullptr || material == nullptr)
        return nullptr;
    material->Reset();
    material->SetName("Sprites-Default");
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetShader(shader);
    return material;
}

Sprite* AddSpriteAsset(DataFolderBuilder& builder, const std::string& fileName, const char* name, Texture2D& texture, const Rectf& rect,
    const Vector2f& pivot, float pixelsToUnits, int meshType, const Vector4f& border)
{
    auto* sprite = dynamic_cast<Sprite*>(builder.CreateObject(fileName, Sprite::kClassID));
    if (sprite == nullptr)
        return nullptr;
    sprite->SetName(name);
    if (!sprite->CreateSprite(&texture, rect, pivot, pixelsToUnits, 1, meshType, border))
        return nullptr;
    return sprite;
}

void AddDefaultSpriteData(DataFolderBuilder& builder)
{
    if (!Produces<Sprite>())
        return;
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(Texture2D::kClassID, &ids, false);
    // The identifiers were collected before this loop, so the sprites created inside it do not
    // disturb the iteration.
    for (int id : ids)
    {
        auto* texture = dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(id));
        std::string file;
        int32_t local = 0;
        // The search covers textures from the whole process, so this keeps only those that the
        // builder placed in the default texture file. GetLocation fills in the file name that the
        // last test compares.
        if (texture == nullptr || !builder.GetLocation(id, file, local) || file != kDefaultTextureFileName)
            continue;
        // Compressed textures cannot be read back for tight outlines, and
        // sprites of them would draw the same rectangle anyway.
        if (!texture->IsReadable() || IsCompressedTextureFormat(texture->GetTextureFormat()))
            continue;
        const std::string name = std::string(texture->GetName()) + " Sprite";
        // The rectangle is the full texture in pixels. At 100 pixels per unit, a 64 x 32 texture
        // gives a sprite of 0.64 x 0.32 units, centred on its object by the 0.5, 0.5 pivot.
        AddSpriteAsset(builder, kDefaultTextureFileName, name.c_str(), *texture,
            Rectf(0.0f, 0.0f, float(texture->GetDataWidth()), float(texture->GetDataHeight())), Vector2f(0.5f, 0.5f), 100.0f);
    }
}

SpriteRenderer* AddSpriteSceneObject(DataFolderBuilder& builder, const std::string& sceneFile, const SpriteSceneObject& object,
    Material* material)
{
    if (!Produces<SpriteRenderer>())
        return nullptr;
    Transform* transform = AddSceneGameObject(builder, sceneFile, object.name, nullptr);
    auto* renderer = builder.Create<SpriteRenderer>(sceneFile);
    if (transform == nullptr || renderer == nullptr)
        return nullptr;
    transform->SetLocalPosition(object.position);
    transform->SetLocalScale(object.scale);
    renderer->Reset();
    // The slot count is set first so that index 0 exists when the material is assigned.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material, 0);
    renderer->SetSprite(object.sprite);
    renderer->SetColor(object.color);
    renderer->SetSortingOrder(object.sortingOrder);
    // The renderer joins its game object only after it is fully set up.
    transform->GetGameObjectPtr()->AppendComponentNoNotify(*renderer);
    return renderer;
}
