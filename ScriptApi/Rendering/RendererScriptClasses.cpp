#include "ScriptApi/Rendering/RendererScriptClasses.h"

#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Rendering/RendererBindings.h"

namespace TevloEngine
{
namespace
{
static_assert(sizeof(Bounds) == sizeof(AABB), "managed bounds are a centre and an extent");
static_assert(sizeof(Rect) == sizeof(Rectf), "a managed rectangle is four floats");
static_assert(sizeof(Vector4) == sizeof(Vector4f) && sizeof(Vector2) == sizeof(Vector2f) && sizeof(Color) == sizeof(ColorRGBAf));

#define RENDERER_SLOT(var, function, name) ScriptInternalCallSlotT<decltype(::function)> var{"TevloEngine." name}
RENDERER_SLOT(s_SetEnabled, Renderer_Set_Custom_PropEnabled, "Renderer::set_enabled(System.Boolean)");
RENDERER_SLOT(s_SetCastShadows, Renderer_Set_Custom_PropCastShadows, "Renderer::set_castShadows(System.Boolean)");
RENDERER_SLOT(s_SetReceiveShadows, Renderer_Set_Custom_PropReceiveShadows, "Renderer::set_receiveShadows(System.Boolean)");
RENDERER_SLOT(s_GetMaterial, Renderer_Get_Custom_PropMaterial, "Renderer::get_material()");
RENDERER_SLOT(s_SetMaterial, Renderer_Set_Custom_PropMaterial, "Renderer::set_material(TevloEngine.Material)");
RENDERER_SLOT(s_SetSharedMaterial, Renderer_Set_Custom_PropMaterial, "Renderer::set_sharedMaterial(TevloEngine.Material)");
RENDERER_SLOT(s_GetSharedMaterial, Renderer_Get_Custom_PropSharedMaterial, "Renderer::get_sharedMaterial()");
RENDERER_SLOT(s_GetSharedMaterials, Renderer_Get_Custom_PropSharedMaterials, "Renderer::get_sharedMaterials()");
RENDERER_SLOT(s_GetMaterials, Renderer_Get_Custom_PropMaterials, "Renderer::get_materials()");
RENDERER_SLOT(s_GetBounds, Renderer_CUSTOM_get_bounds, "Renderer::get_bounds(TevloEngine.Bounds&)");
RENDERER_SLOT(s_GetSortingLayerName, Renderer_Get_Custom_PropSortingLayerName, "Renderer::get_sortingLayerName()");
RENDERER_SLOT(s_SetSortingLayerName, Renderer_Set_Custom_PropSortingLayerName, "Renderer::set_sortingLayerName(System.String)");
RENDERER_SLOT(s_GetSortingLayerID, Renderer_Get_Custom_PropSortingLayerID, "Renderer::get_sortingLayerID()");
RENDERER_SLOT(s_SetSortingLayerID, Renderer_Set_Custom_PropSortingLayerID, "Renderer::set_sortingLayerID(System.Int32)");
RENDERER_SLOT(s_GetSortingOrder, Renderer_Get_Custom_PropSortingOrder, "Renderer::get_sortingOrder()");
RENDERER_SLOT(s_SetSortingOrder, Renderer_Set_Custom_PropSortingOrder, "Renderer::set_sortingOrder(System.Int32)");
RENDERER_SLOT(s_SetSprite, SpriteRenderer_CUSTOM_SetSprite_INTERNAL, "SpriteRenderer::SetSprite_INTERNAL(TevloEngine.Sprite)");
RENDERER_SLOT(s_SetColor, SpriteRenderer_CUSTOM_INTERNAL_set_color, "SpriteRenderer::INTERNAL_set_color(TevloEngine.Color&)");
RENDERER_SLOT(s_GetColor, SpriteRenderer_CUSTOM_INTERNAL_get_color, "SpriteRenderer::INTERNAL_get_color(TevloEngine.Color&)");
RENDERER_SLOT(s_CreateSprite, Sprite_CUSTOM_INTERNAL_CALL_Create,
    "Sprite::INTERNAL_CALL_Create(TevloEngine.Texture2D,TevloEngine.Rect&,TevloEngine.Vector2&,System.Single,System.UInt32,"
    "TevloEngine.SpriteMeshType,TevloEngine.Vector4&)");
RENDERER_SLOT(s_SpriteBounds, Sprite_Get_Custom_PropBounds, "Sprite::get_bounds()");
RENDERER_SLOT(s_SpriteRect, Sprite_Get_Custom_PropRect, "Sprite::get_rect()");
RENDERER_SLOT(s_SpritePixelsPerUnit, Sprite_Get_Custom_PropPixelsPerUnit, "Sprite::get_pixelsPerUnit()");
RENDERER_SLOT(s_SpriteTexture, Sprite_Get_Custom_PropTexture, "Sprite::get_texture()");
RENDERER_SLOT(s_SpriteTextureRect, Sprite_Get_Custom_PropTextureRect, "Sprite::get_textureRect()");
RENDERER_SLOT(s_SpriteBorder, Sprite_Get_Custom_PropBorder, "Sprite::get_border()");
RENDERER_SLOT(s_InnerUV, DataUtility_CUSTOM_GetInnerUV, "Sprites.DataUtility::GetInnerUV(TevloEngine.Sprite)");
RENDERER_SLOT(s_OuterUV, DataUtility_CUSTOM_GetOuterUV, "Sprites.DataUtility::GetOuterUV(TevloEngine.Sprite)");
RENDERER_SLOT(s_Padding, DataUtility_CUSTOM_GetPadding, "Sprites.DataUtility::GetPadding(TevloEngine.Sprite)");
RENDERER_SLOT(s_MinSize, DataUtility_CUSTOM_Internal_GetMinSize, "Sprites.DataUtility::Internal_GetMinSize(TevloEngine.Sprite,TevloEngine.Vector2&)");
#undef RENDERER_SLOT

ScriptInternalCallSlot* const kSlots[] = {
    &s_SetEnabled, &s_SetCastShadows, &s_SetReceiveShadows, &s_GetMaterial, &s_SetMaterial, &s_SetSharedMaterial, &s_GetSharedMaterial,
    &s_GetSharedMaterials, &s_GetMaterials, &s_GetBounds, &s_GetSortingLayerName, &s_SetSortingLayerName, &s_GetSortingLayerID,
    &s_SetSortingLayerID, &s_GetSortingOrder, &s_SetSortingOrder, &s_SetSprite, &s_SetColor, &s_CreateSprite, &s_SpriteBounds,
    &s_SpriteRect, &s_SpritePixelsPerUnit, &s_SpriteTexture, &s_SpriteTextureRect, &s_SpriteBorder, &s_InnerUV, &s_OuterUV, &s_Padding,
    &s_MinSize,
};

template<class To, class From>
To Same(const From& from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}
} // namespace

void Renderer::set_enabled(bool value) { s_SetEnabled(this, value); }
void Renderer::set_castShadows(bool value) { s_SetCastShadows(this, value); }
void Renderer::set_receiveShadows(bool value) { s_SetReceiveShadows(this, value); }
Material* Renderer::get_material() { return static_cast<Material*>(s_GetMaterial(this)); }
void Renderer::set_material(Material* value) { s_SetMaterial(this, value); }
Material* Renderer::get_sharedMaterial() { return static_cast<Material*>(s_GetSharedMaterial(this)); }
void Renderer::set_sharedMaterial(Material* value) { s_SetSharedMaterial(this, value); }
ScriptArrayOf<Material*>* Renderer::get_sharedMaterials() { return static_cast<ScriptArrayOf<Material*>*>(s_GetSharedMaterials(this)); }
ScriptArrayOf<Material*>* Renderer::get_materials() { return static_cast<ScriptArrayOf<Material*>*>(s_GetMaterials(this)); }
Bounds Renderer::get_bounds()
{
    AABB box;
    s_GetBounds(this, &box);
    return Same<Bounds>(box);
}
ScriptString* Renderer::get_sortingLayerName() { return static_cast<ScriptString*>(s_GetSortingLayerName(this)); }
void Renderer::set_sortingLayerName(ScriptString* value) { s_SetSortingLayerName(this, value); }
int32_t Renderer::get_sortingLayerID() { return s_GetSortingLayerID(this); }
void Renderer::set_sortingLayerID(int32_t value) { s_SetSortingLayerID(this, value); }
int32_t Renderer::get_sortingOrder() { return s_GetSortingOrder(this); }
void Renderer::set_sortingOrder(int32_t value) { s_SetSortingOrder(this, value); }

void SpriteRenderer::SetSprite_INTERNAL(Sprite* sprite) { s_SetSprite(this, sprite); }
void SpriteRenderer::INTERNAL_set_color(Color* value) { s_SetColor(this, reinterpret_cast<const ColorRGBAf*>(value)); }
void SpriteRenderer::INTERNAL_get_color(Color* value) { s_GetColor(this, reinterpret_cast<ColorRGBAf*>(value)); }

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
{
    Vector4 border{0.0f, 0.0f, 0.0f, 0.0f};
    return INTERNAL_CALL_Create(texture, &rect, &pivot, pixelsPerUnit, 0, SpriteMeshType::Tight, &border);
}
Sprite* Sprite::INTERNAL_CALL_Create(Texture2D* texture, Rect* rect, Vector2* pivot, float pixelsPerUnit, uint32_t extrude,
    SpriteMeshType meshType, Vector4* border)
{
    return static_cast<Sprite*>(s_CreateSprite(texture, reinterpret_cast<const Rectf*>(rect), reinterpret_cast<const Vector2f*>(pivot),
        pixelsPerUnit, extrude, int32_t(meshType), reinterpret_cast<const Vector4f*>(border)));
}
Bounds Sprite::get_bounds() { return Same<Bounds>(s_SpriteBounds(this)); }
Rect Sprite::get_rect() { return Same<Rect>(s_SpriteRect(this)); }
float Sprite::get_pixelsPerUnit() { return s_SpritePixelsPerUnit(this); }
Texture2D* Sprite::get_texture() { return static_cast<Texture2D*>(s_SpriteTexture(this)); }
Rect Sprite::get_textureRect() { return Same<Rect>(s_SpriteTextureRect(this)); }
Vector4 Sprite::get_border() { return Same<Vector4>(s_SpriteBorder(this)); }

Vector4 DataUtility::GetInnerUV(Sprite* sprite) { return Same<Vector4>(s_InnerUV(sprite)); }
Vector4 DataUtility::GetOuterUV(Sprite* sprite) { return Same<Vector4>(s_OuterUV(sprite)); }
Vector4 DataUtility::GetPadding(Sprite* sprite) { return Same<Vector4>(s_Padding(sprite)); }
Vector2 DataUtility::GetMinSize(Sprite* sprite)
{
    Vector2 output{0.0f, 0.0f};
    Internal_GetMinSize(sprite, &output);
    return output;
}
void DataUtility::Internal_GetMinSize(Sprite* sprite, Vector2* output) { s_MinSize(sprite, reinterpret_cast<Vector2f*>(output)); }

void RegisterRendererScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component)
{
    const char* const ns = "TevloEngine";
    ScriptRegisterEnum<SpriteMeshType>(image, ns, "SpriteMeshType", {{"FullRect", SpriteMeshType::FullRect}, {"Tight", SpriteMeshType::Tight}});
    ScriptClass* renderer = ScriptClassBuilder<Renderer>(image, ns, "Renderer", component)
        .Method<&Renderer::set_enabled>("set_enabled")
        .Method<&Renderer::set_castShadows>("set_castShadows")
        .Method<&Renderer::set_receiveShadows>("set_receiveShadows")
        .Method<&Renderer::get_material>("get_material")
        .Method<&Renderer::set_material>("set_material")
        .Method<&Renderer::get_sharedMaterial>("get_sharedMaterial")
        .Method<&Renderer::set_sharedMaterial>("set_sharedMaterial")
        .Method<&Renderer::get_sharedMaterials>("get_sharedMaterials")
        .Method<&Renderer::get_materials>("get_materials")
        .Method<&Renderer::get_bounds>("get_bounds")
        .Method<&Renderer::get_sortingLayerName>("get_sortingLayerName")
        .Method<&Renderer::set_sortingLayerName>("set_sortingLayerName")
        .Method<&Renderer::get_sortingLayerID>("get_sortingLayerID")
        .Method<&Renderer::set_sortingLayerID>("set_sortingLayerID")
        .Method<&Renderer::get_sortingOrder>("get_sortingOrder")
        .Method<&Renderer::set_sortingOrder>("set_sortingOrder");
    ScriptClassBuilder<MeshRenderer>(image, ns, "MeshRenderer", renderer, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<SpriteRenderer>(image, ns, "SpriteRenderer", renderer, kScriptClassPublic | kScriptClassSealed)
        .Method<&SpriteRenderer::set_sprite>("set_sprite")
        .Method<&SpriteRenderer::SetSprite_INTERNAL>("SetSprite_INTERNAL", kScriptMethodPrivate)
        .Method<&SpriteRenderer::set_color>("set_color")
        .Method<&SpriteRenderer::INTERNAL_set_color>("INTERNAL_set_color", kScriptMethodPrivate)
        .Method<&SpriteRenderer::get_color>("get_color")
        .Method<&SpriteRenderer::INTERNAL_get_color>("INTERNAL_get_color", kScriptMethodPrivate);
    ScriptClassBuilder<Sprite>(image, ns, "Sprite", object, kScriptClassPublic | kScriptClassSealed)
        .Method<&Sprite::Create>("Create")
        .Method<&Sprite::INTERNAL_CALL_Create>("INTERNAL_CALL_Create", kScriptMethodPrivate)
        .Method<&Sprite::get_bounds>("get_bounds")
        .Method<&Sprite::get_rect>("get_rect")
        .Method<&Sprite::get_pixelsPerUnit>("get_pixelsPerUnit")
        .Method<&Sprite::get_texture>("get_texture")
        .Method<&Sprite::get_textureRect>("get_textureRect")
        .Method<&Sprite::get_border>("get_border");
    ScriptClassBuilder<DataUtility>(image, "TevloEngine.Sprites", "DataUtility", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassSealed)
        .Method<&DataUtility::GetInnerUV>("GetInnerUV")
        .Method<&DataUtility::GetOuterUV>("GetOuterUV")
        .Method<&DataUtility::GetPadding>("GetPadding")
        .Method<&DataUtility::GetMinSize>("GetMinSize")
        .Method<&DataUtility::Internal_GetMinSize>("Internal_GetMinSize");
}

ScriptInternalCallSlot* const* GetRendererInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
