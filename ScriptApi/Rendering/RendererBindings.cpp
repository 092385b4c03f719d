#include "ScriptApi/Rendering/RendererBindings.h"
#include <algorithm>
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
int WrapperInstanceID(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? static_cast<ScriptEngineObject*>(wrapper)->m_TevloRuntimeReferenceData.instanceID : 0;
}

Renderer& SelfRenderer(ScriptingObjectPtr self) { return ScriptingObjectToObject<Renderer>(self); }
Sprite& SelfSprite(ScriptingObjectPtr self) { return ScriptingObjectToObject<Sprite>(self); }

// A reference from whatever object the script passed, without a class check.
PPtr<Material> MaterialReference(ScriptingObjectPtr material)
{
    PPtr<Material> reference;
    reference.SetInstanceID(WrapperInstanceID(material));
    return reference;
}

ScriptingArrayPtr NewMaterialArray(int count)
{
    ScriptingArrayPtr array = ScriptingArrayNew(ClassIDToScriptingClass(Material::kClassID), int(sizeof(ScriptingObjectPtr)), count);
    if (array == nullptr)
        RaiseTevloException("Renderer.materials: no array of %d materials could be made", count);
    return array;
}
} // namespace

void Renderer_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value) { SelfRenderer(self).SetEnabled(value); }
void Renderer_Set_Custom_PropCastShadows(ScriptingObjectPtr self, bool value) { SelfRenderer(self).m_CastShadows = value; }
void Renderer_Set_Custom_PropReceiveShadows(ScriptingObjectPtr self, bool value) { SelfRenderer(self).m_ReceiveShadows = value; }

ScriptingObjectPtr Renderer_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(SelfRenderer(self).GetInstantiatedMaterial(0));
}

void Renderer_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer& renderer = SelfRenderer(self);
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), 1));
    renderer.SetMaterial(MaterialReference(material), 0);
}

ScriptingObjectPtr Renderer_Get_Custom_PropSharedMaterial(ScriptingObjectPtr self)
{
    Renderer& renderer = SelfRenderer(self);
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    return ObjectToScriptingObject(static_cast<Material*>(renderer.GetMaterial(0)));
}

ScriptingArrayPtr Renderer_Get_Custom_PropSharedMaterials(ScriptingObjectPtr self)
{
    Renderer& renderer = SelfRenderer(self);
    const int count = renderer.GetMaterialCount();
    ScriptingArrayPtr array = NewMaterialArray(count);
    for (int i = 0; i < count; ++i)
        ScriptingArraySetPointerElement(array, i, ObjectToScriptingObject(static_cast<Material*>(renderer.GetMaterial(i))));
    return array;
}

ScriptingArrayPtr Renderer_Get_Custom_PropMaterials(ScriptingObjectPtr self)
{
    Renderer& renderer = SelfRenderer(self);
    const int count = renderer.GetMaterialCount();
    ScriptingArrayPtr array = NewMaterialArray(count);
    for (int i = 0; i < count; ++i)
        ScriptingArraySetPointerElement(array, i, ObjectToScriptingObject(renderer.GetInstantiatedMaterial(i)));
    return array;
}

void Renderer_CUSTOM_get_bounds(ScriptingObjectPtr self, AABB* bounds)
{
    Renderer& renderer = SelfRenderer(self);
    *bounds = AABB::zero;
    if (GameObject* go = renderer.GetGameObjectPtr())
        CalculateWorldAABB(*go, *bounds);
}

ScriptingStringPtr Renderer_Get_Custom_PropSortingLayerName(ScriptingObjectPtr self)
{
    return ScriptingStringNew(SelfRenderer(self).GetSortingLayerName().c_str());
}

void Renderer_Set_Custom_PropSortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    SelfRenderer(self).SetSortingLayerName(ScriptingStringArgToCpp(value));
}

int32_t Renderer_Get_Custom_PropSortingLayerID(ScriptingObjectPtr self) { return int32_t(SelfRenderer(self).GetSortingLayerUserID()); }
void Renderer_Set_Custom_PropSortingLayerID(ScriptingObjectPtr self, int32_t value) { SelfRenderer(self).SetSortingLayerUserID(uint32_t(value)); }
int32_t Renderer_Get_Custom_PropSortingOrder(ScriptingObjectPtr self) { return SelfRenderer(self).GetSortingOrder(); }
void Renderer_Set_Custom_PropSortingOrder(ScriptingObjectPtr self, int32_t value) { SelfRenderer(self).SetSortingOrder(int16_t(value)); }

void SpriteRenderer_CUSTOM_SetSprite_INTERNAL(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    PPtr<Sprite> reference;
    reference.SetInstanceID(WrapperInstanceID(sprite));
    ScriptingObjectToObject<SpriteRenderer>(self).SetSprite(reference);
}

void SpriteRenderer_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    ScriptingObjectToObject<SpriteRenderer>(self).SetColor(*color);
}

void SpriteRenderer_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* color)
{
    *color = ScriptingObjectToObject<SpriteRenderer>(self).GetColor();
}

ScriptingObjectPtr Sprite_CUSTOM_INTERNAL_CALL_Create(ScriptingObjectPtr texture, const Rectf* rect, const Vector2f* pivot, float pixelsPerUnit,
    uint32_t extrude, int32_t meshType, const Vector4f* border)
{
    if (WrapperInstanceID(texture) == 0)
        return nullptr;
    Texture2D& source = ScriptingObjectToObject<Texture2D>(texture);
    // In 64-bit sums: script rectangles can be anything.
    if (double(rect->x) + double(rect->width) > double(source.GetDataWidth()) ||
        double(rect->y) + double(rect->height) > double(source.GetDataHeight()))
        RaiseArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", rect->x, rect->y, rect->width, rect->height,
            source.GetDataWidth(), source.GetDataHeight());
    auto* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemSprites, kCreateObjectDefault));
    sprite->CreateSprite(&source, *rect, *pivot, pixelsPerUnit, extrude, meshType, *border);
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return ObjectToScriptingObject(sprite);
}

AABB Sprite_Get_Custom_PropBounds(ScriptingObjectPtr self) { return SelfSprite(self).GetBounds(); }
Rectf Sprite_Get_Custom_PropRect(ScriptingObjectPtr self) { return SelfSprite(self).GetRect(); }
float Sprite_Get_Custom_PropPixelsPerUnit(ScriptingObjectPtr self) { return SelfSprite(self).GetPixelsToUnits(); }

ScriptingObjectPtr Sprite_Get_Custom_PropTexture(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(static_cast<Texture2D*>(SelfSprite(self).GetTexture()));
}

Rectf Sprite_Get_Custom_PropTextureRect(ScriptingObjectPtr self)
{
    const SpriteRenderData& rd = SelfSprite(self).GetRenderData();
    if ((rd.settingsRaw & 3u) == 1u)
        RaiseTevloException("Sprite is not rectangle-packed. TextureRect is invalid.");
    return rd.textureRect;
}

Vector4f Sprite_Get_Custom_PropBorder(ScriptingObjectPtr self) { return SelfSprite(self).GetBorder(); }

Vector4f DataUtility_CUSTOM_GetInnerUV(ScriptingObjectPtr sprite) { return SelfSprite(sprite).GetInnerUV(); }
Vector4f DataUtility_CUSTOM_GetOuterUV(ScriptingObjectPtr sprite) { return SelfSprite(sprite).GetOuterUV(); }
Vector4f DataUtility_CUSTOM_GetPadding(ScriptingObjectPtr sprite) { return SelfSprite(sprite).GetPadding(); }

void DataUtility_CUSTOM_Internal_GetMinSize(ScriptingObjectPtr sprite, Vector2f* output)
{
    const Vector4f& border = SelfSprite(sprite).GetBorder();
    *output = Vector2f(border.x + border.z, border.y + border.w);
}

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Renderer::set_enabled", &Renderer_Set_Custom_PropEnabled),
    BindInternalCall("TevloEngine.Renderer::set_castShadows", &Renderer_Set_Custom_PropCastShadows),
    BindInternalCall("TevloEngine.Renderer::set_receiveShadows", &Renderer_Set_Custom_PropReceiveShadows),
    BindInternalCall("TevloEngine.Renderer::get_material", &Renderer_Get_Custom_PropMaterial),
    BindInternalCall("TevloEngine.Renderer::set_material", &Renderer_Set_Custom_PropMaterial),
    BindInternalCall("TevloEngine.Renderer::set_sharedMaterial", &Renderer_Set_Custom_PropMaterial),
    BindInternalCall("TevloEngine.Renderer::get_sharedMaterial", &Renderer_Get_Custom_PropSharedMaterial),
    BindInternalCall("TevloEngine.Renderer::get_sharedMaterials", &Renderer_Get_Custom_PropSharedMaterials),
    BindInternalCall("TevloEngine.Renderer::get_materials", &Renderer_Get_Custom_PropMaterials),
    BindInternalCall("TevloEngine.Renderer::get_bounds", &Renderer_CUSTOM_get_bounds),
    BindInternalCall("TevloEngine.Renderer::get_sortingLayerName", &Renderer_Get_Custom_PropSortingLayerName),
    BindInternalCall("TevloEngine.Renderer::set_sortingLayerName", &Renderer_Set_Custom_PropSortingLayerName),
    BindInternalCall("TevloEngine.Renderer::get_sortingLayerID", &Renderer_Get_Custom_PropSortingLayerID),
    BindInternalCall("TevloEngine.Renderer::set_sortingLayerID", &Renderer_Set_Custom_PropSortingLayerID),
    BindInternalCall("TevloEngine.Renderer::get_sortingOrder", &Renderer_Get_Custom_PropSortingOrder),
    BindInternalCall("TevloEngine.Renderer::set_sortingOrder", &Renderer_Set_Custom_PropSortingOrder),
    BindInternalCall("TevloEngine.SpriteRenderer::SetSprite_INTERNAL", &SpriteRenderer_CUSTOM_SetSprite_INTERNAL),
    BindInternalCall("TevloEngine.SpriteRenderer::INTERNAL_set_color", &SpriteRenderer_CUSTOM_INTERNAL_set_color),
    BindInternalCall("TevloEngine.SpriteRenderer::INTERNAL_get_color", &SpriteRenderer_CUSTOM_INTERNAL_get_color),
    BindInternalCall("TevloEngine.Sprite::INTERNAL_CALL_Create", &Sprite_CUSTOM_INTERNAL_CALL_Create),
    BindInternalCall("TevloEngine.Sprite::get_bounds", &Sprite_Get_Custom_PropBounds),
    BindInternalCall("TevloEngine.Sprite::get_rect", &Sprite_Get_Custom_PropRect),
    BindInternalCall("TevloEngine.Sprite::get_pixelsPerUnit", &Sprite_Get_Custom_PropPixelsPerUnit),
    BindInternalCall("TevloEngine.Sprite::get_texture", &Sprite_Get_Custom_PropTexture),
    BindInternalCall("TevloEngine.Sprite::get_textureRect", &Sprite_Get_Custom_PropTextureRect),
    BindInternalCall("TevloEngine.Sprite::get_border", &Sprite_Get_Custom_PropBorder),
    BindInternalCall("TevloEngine.Sprites.DataUtility::GetInnerUV", &DataUtility_CUSTOM_GetInnerUV),
    BindInternalCall("TevloEngine.Sprites.DataUtility::GetOuterUV", &DataUtility_CUSTOM_GetOuterUV),
    BindInternalCall("TevloEngine.Sprites.DataUtility::GetPadding", &DataUtility_CUSTOM_GetPadding),
    BindInternalCall("TevloEngine.Sprites.DataUtility::Internal_GetMinSize", &DataUtility_CUSTOM_Internal_GetMinSize),
};
} // namespace

InternalCallGroup GetRendererBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
