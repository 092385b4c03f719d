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
struct ScriptInternalCallSlot;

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

struct Renderer : Component
{
    void set_enabled(bool value);
    void set_castShadows(bool value);
    void set_receiveShadows(bool value);
    Material* get_material();
    void set_material(Material* value);
    Material* get_sharedMaterial();
    void set_sharedMaterial(Material* value);
    ScriptArrayOf<Material*>* get_sharedMaterials();
    ScriptArrayOf<Material*>* get_materials();
    Bounds get_bounds();
    ScriptString* get_sortingLayerName();
    void set_sortingLayerName(ScriptString* value);
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
};

struct Sprite : Object
{
    // extrude 0, a tight mesh, no border.
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit);
    static Sprite* INTERNAL_CALL_Create(Texture2D* texture, Rect* rect, Vector2* pivot, float pixelsPerUnit, uint32_t extrude,
        SpriteMeshType meshType, Vector4* border);
    Bounds get_bounds();
    Rect get_rect();
    float get_pixelsPerUnit();
    Texture2D* get_texture();
    Rect get_textureRect();
    Vector4 get_border();
};

// A mesh renderer has no members of its own; scripts name it in component
// queries and component requirements.
struct MeshRenderer : Renderer
{
};

struct SpriteRenderer : Renderer
{
    void set_sprite(Sprite* value) { SetSprite_INTERNAL(value); }
    void SetSprite_INTERNAL(Sprite* sprite);
    void set_color(Color value) { INTERNAL_set_color(&value); }
    void INTERNAL_set_color(Color* value);
    Color get_color()
    {
        Color value{};
        INTERNAL_get_color(&value);
        return value;
    }
    void INTERNAL_get_color(Color* value);
};

// TevloEngine.Sprites.DataUtility.
struct DataUtility : ScriptObject
{
    static Vector4 GetInnerUV(Sprite* sprite);
    static Vector4 GetOuterUV(Sprite* sprite);
    static Vector4 GetPadding(Sprite* sprite);
    static Vector2 GetMinSize(Sprite* sprite);
    static void Internal_GetMinSize(Sprite* sprite, Vector2* output);
};

// Registers the classes above; `object` is TevloEngine.Object and
// `component` TevloEngine.Component.
void RegisterRendererScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component);
// The internal-call slots of these classes (tests check that each resolves).
ScriptInternalCallSlot* const* GetRendererInternalCallSlots(size_t& count);
} // namespace TevloEngine
