#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

struct ScriptClass;
struct ScriptImage;

// The renderers and sprites a script reaches in "TevloEngine.dll": the
// renderer base (enabled state, shadows, materials, bounds, sorting), the
// sprite renderer's sprite and tint, sprites made from a texture region, and
// the texture-space data of a sprite.
namespace TevloEngine
{
enum class SpriteMeshType : int32_t
{
    FullRect = 0,
    Tight = 1,
};

// The classes' members in the order of their method rows; the bodies of
// their internal calls are expanded in RendererBindings.cpp over the engine's
// renderers and sprites. A renderer's bounds reach the engine through an
// out-parameter call registered under the property's own name.
#define TEVLO_RENDERER_MEMBERS(X) \
    X(Renderer, Call, Public, void, set_enabled, (bool value), (value), { SelfRenderer(self).SetEnabled(value); }) \
    X(Renderer, Call, Public, void, set_castShadows, (bool value), (value), { SelfRenderer(self).m_CastShadows = value; }) \
    X(Renderer, Call, Public, void, set_receiveShadows, (bool value), (value), { SelfRenderer(self).m_ReceiveShadows = value; }) \
    X(Renderer, Call, Public, Material*, get_material, (), (), { return InstantiatedMaterial(self); }) \
    X(Renderer, Call, Public, void, set_material, (Material* value), (value), { SetFirstMaterial(self, value); }) \
    X(Renderer, Call, Public, Material*, get_sharedMaterial, (), (), { return SharedMaterial(self); }) \
    X(Renderer, Call, Public, void, set_sharedMaterial, (Material* value), (value), { SetFirstMaterial(self, value); }) \
    X(Renderer, Call, Public, ScriptArrayOf<Material*>*, get_sharedMaterials, (), (), { return MaterialArray(self, false); }) \
    X(Renderer, Call, Public, ScriptArrayOf<Material*>*, get_materials, (), (), { return MaterialArray(self, true); }) \
    X(Renderer, NativeCall, Public, void, get_bounds, (Bounds* bounds), (bounds), { *bounds = WorldBounds(self); }) \
    X(Renderer, Row, Public, Bounds, get_bounds, (), ()) \
    X(Renderer, Call, Public, ScriptString*, get_sortingLayerName, (), (), \
        { return ScriptingStringNew(SelfRenderer(self).GetSortingLayerName().c_str()); }) \
    X(Renderer, Call, Public, void, set_sortingLayerName, (ScriptString* value), (value), \
        { SelfRenderer(self).SetSortingLayerName(ScriptingStringArgToCpp(value)); }) \
    X(Renderer, Call, Public, int32_t, get_sortingLayerID, (), (), { return int32_t(SelfRenderer(self).GetSortingLayerUserID()); }) \
    X(Renderer, Call, Public, void, set_sortingLayerID, (int32_t value), (value), { SelfRenderer(self).SetSortingLayerUserID(uint32_t(value)); }) \
    X(Renderer, Call, Public, int32_t, get_sortingOrder, (), (), { return SelfRenderer(self).GetSortingOrder(); }) \
    X(Renderer, Call, Public, void, set_sortingOrder, (int32_t value), (value), { SelfRenderer(self).SetSortingOrder(int16_t(value)); })

struct Renderer : Component
{
    TEVLO_RENDERER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Bounds get_bounds() { return ScriptOutValue(this, &Renderer::get_bounds); }
};
TEVLO_RENDERER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_SPRITE_MEMBERS(X) \
    X(Sprite, StaticRow, Public, Sprite*, Create, (Texture2D * texture, Rect rect, Vector2 pivot, float pixelsPerUnit), \
        (texture, rect, pivot, pixelsPerUnit)) \
    X(Sprite, StaticCall, Private, Sprite*, INTERNAL_CALL_Create, \
        (Texture2D * texture, Rect * rect, Vector2 * pivot, float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType, Vector4 * border), \
        (texture, rect, pivot, pixelsPerUnit, extrude, meshType, border), \
        { return CreateSprite(texture, *rect, *pivot, pixelsPerUnit, extrude, meshType, *border); }) \
    X(Sprite, Call, Public, Bounds, get_bounds, (), (), { return Same<Bounds>(SelfSprite(self).GetBounds()); }) \
    X(Sprite, Call, Public, Rect, get_rect, (), (), { return Same<Rect>(SelfSprite(self).GetRect()); }) \
    X(Sprite, Call, Public, float, get_pixelsPerUnit, (), (), { return SelfSprite(self).GetPixelsToUnits(); }) \
    X(Sprite, Call, Public, Texture2D*, get_texture, (), (), { return SpriteTexture(self); }) \
    X(Sprite, Call, Public, Rect, get_textureRect, (), (), { return Same<Rect>(PackedTextureRect(self)); }) \
    X(Sprite, Call, Public, Vector4, get_border, (), (), { return Same<Vector4>(SelfSprite(self).GetBorder()); })

struct Sprite : Object
{
    // extrude 0, a tight mesh, no border.
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit);
    TEVLO_SPRITE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_SPRITE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// A mesh renderer has no members of its own; scripts name it in component
// queries and component requirements.
struct MeshRenderer : Renderer
{
};

#define TEVLO_SPRITE_RENDERER_MEMBERS(X) \
    X(SpriteRenderer, Row, Public, void, set_sprite, (Sprite * value), (value)) \
    X(SpriteRenderer, Call, Private, void, SetSprite_INTERNAL, (Sprite * sprite), (sprite), { SetRendererSprite(self, sprite); }) \
    X(SpriteRenderer, Row, Public, void, set_color, (Color value), (value)) \
    X(SpriteRenderer, Call, Private, void, INTERNAL_set_color, (Color * value), (value), \
        { SelfSpriteRenderer(self).SetColor(Same<ColorRGBAf>(*value)); }) \
    X(SpriteRenderer, Row, Public, Color, get_color, (), ()) \
    X(SpriteRenderer, Call, Private, void, INTERNAL_get_color, (Color * value), (value), \
        { *value = Same<Color>(SelfSpriteRenderer(self).GetColor()); })

struct SpriteRenderer : Renderer
{
    void set_sprite(Sprite* value) { SetSprite_INTERNAL(value); }
    void set_color(Color value) { INTERNAL_set_color(&value); }
    Color get_color() { return ScriptOutValue(this, &SpriteRenderer::INTERNAL_get_color); }
    TEVLO_SPRITE_RENDERER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_SPRITE_RENDERER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

namespace Sprites
{
#define TEVLO_DATA_UTILITY_MEMBERS(X) \
    X(DataUtility, StaticCall, Public, Vector4, GetInnerUV, (Sprite * sprite), (sprite), { return Same<Vector4>(SelfSprite(sprite).GetInnerUV()); }) \
    X(DataUtility, StaticCall, Public, Vector4, GetOuterUV, (Sprite * sprite), (sprite), { return Same<Vector4>(SelfSprite(sprite).GetOuterUV()); }) \
    X(DataUtility, StaticCall, Public, Vector4, GetPadding, (Sprite * sprite), (sprite), { return Same<Vector4>(SelfSprite(sprite).GetPadding()); }) \
    X(DataUtility, StaticRow, Public, Vector2, GetMinSize, (Sprite * sprite), (sprite)) \
    X(DataUtility, StaticCall, Public, void, Internal_GetMinSize, (Sprite * sprite, Vector2 * output), (sprite, output), \
        { *output = Same<Vector2>(BorderMinSize(sprite)); }) \
    X(DataUtility, NativeStaticCall, Private, void, Internal_GetSlicing, (Sprite * sprite, SpriteSlicing * output), (sprite, output), \
        { WriteSlicing(sprite, *output); })

// What a UI image reads of a sprite to cut it (its rect, border, outer and
// inner UVs, padding and pixels per unit), fetched in one call.
struct SpriteSlicing
{
    Rect rect;
    Vector4 border;
    Vector4 outerUV;
    Vector4 innerUV;
    Vector4 padding;
    float pixelsPerUnit;
};

struct DataUtility : ScriptObject
{
    static Vector2 GetMinSize(Sprite* sprite);
    TEVLO_DATA_UTILITY_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_DATA_UTILITY_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
} // namespace Sprites

// The internal calls of the classes above, derived from their member lists.
InternalCallGroup GetRendererBindings();

// Registers the classes above; `object` is TevloEngine.Object and
// `component` TevloEngine.Component.
void RegisterRendererScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component);
} // namespace TevloEngine
