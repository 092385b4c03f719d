// The internal calls of TevloEngine.Renderer, SpriteRenderer, Sprite and
// Sprites.DataUtility over the engine's renderers and sprites, expanded from
// the classes' member lists.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

namespace TevloEngine
{
namespace
{
// These sizes must agree because values cross between script and engine as raw bytes, through Same
// or through a cast pointer.
static_assert(sizeof(Bounds) == sizeof(AABB), "managed bounds are a centre and an extent");
static_assert(sizeof(Rect) == sizeof(Rectf), "a managed rectangle is four floats");
static_assert(sizeof(Vector4) == sizeof(Vector4f) && sizeof(Vector2) == sizeof(Vector2f) && sizeof(Color) == sizeof(ColorRGBAf));

// A value as the record of the same layout on the other side.
template<class To, class From>
To Same(const From& from)
{
    // Checks the size only. The caller must pick two types whose fields also come in the same
    // order, such as Rect and Rectf.
    static_assert(sizeof(To) == sizeof(From));
    To to;
    // Copying the bytes avoids reading one type through a pointer to another, which the language
    // does not allow in general.
    std::memcpy(static_cast<void*>(&to), &from, sizeof(To));
    return to;
}

int WrapperInstanceID(ScriptingObjectPtr wrapper)
{
    // Reads the number stored in the wrapper and does not look up the native object. Null gives 0,
    // which the callers below use as no object.
    return wrapper != nullptr ? static_cast<ScriptEngineObject*>(wrapper)->m_TevloRuntimeReferenceData.instanceID : 0;
}

::Renderer& SelfRenderer(ScriptingObjectPtr self) { return ScriptingObjectToObject<::Renderer>(self); }
::SpriteRenderer& SelfSpriteRenderer(ScriptingObjectPtr self) { return ScriptingObjectToObject<::SpriteRenderer>(self); }
::Sprite& SelfSprite(ScriptingObjectPtr self) { return ScriptingObjectToObject<::Sprite>(self); }

// A reference from whatever object the script passed, without a class check.
PPtr<::Material> MaterialReference(ScriptingObjectPtr material)
{
    PPtr<::Material> reference;
    // Only the id is stored, so null makes an empty reference and the object's class plays no
    // part.
    reference.SetInstanceID(WrapperInstanceID(material));
    return reference;
}

Material* InstantiatedMaterial(ScriptingObjectPtr self)
{
    // Gives the material instantiated for this renderer in the first slot, so changes to it are
    // meant for this renderer alone. SharedMaterial gives the assigned one.
    return static_cast<Material*>(ObjectToScriptingObject(SelfRenderer(self).GetInstantiatedMaterial(0)));
}

Material* SharedMaterial(ScriptingObjectPtr self)
{
    ::Renderer& renderer = SelfRenderer(self);
    // Without a slot there is nothing to read at index 0, so the script gets null.
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    return static_cast<Material*>(ObjectToScriptingObject(static_cast<::Material*>(renderer.GetMaterial(0))));
}

// Both material properties set the first slot, making one if there is none.
void SetFirstMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    ::Renderer& renderer = SelfRenderer(self);
    // Grows the list from 0 to 1 slot but never shrinks it: with 3 slots the maximum stays 3 and
    // the other two are kept. This has to come before SetMaterial, which needs slot 0 to exist.
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), 1));
    renderer.SetMaterial(MaterialReference(material), 0);
}

// The renderer's materials, each instantiated for it or shared.
ScriptArrayOf<Material*>* MaterialArray(ScriptingObjectPtr self, bool instantiated)
{
    ::Renderer& renderer = SelfRenderer(self);
    // The array's length and the loop both use this one count, so every element gets written.
    const int count = renderer.GetMaterialCount();
    ScriptingArrayPtr array = ScriptingArrayNew(ClassIDToScriptingClass(::Material::kClassID), int(sizeof(ScriptingObjectPtr)), count);
    // The loop below would write into a null array, so a failed allocation stops here.
    if (array == nullptr)
        RaiseTevloException("Renderer.materials: no array of %d materials could be made", count);
    for (int i = 0; i < count; ++i)
        ScriptingArraySetPointerElement(array, i,
            ObjectToScriptingObject(instantiated ? renderer.GetInstantiatedMaterial(i) : static_cast<::Material*>(renderer.GetMaterial(i))));
    return static_cast<ScriptArrayOf<Material*>*>(array);
}

Bounds WorldBounds(ScriptingObjectPtr self)
{
    ::Renderer& renderer = SelfRenderer(self);
    // A renderer without a game object answers with this zero box. Otherwise the box is worked out
    // from the game object and not from the renderer itself.
    AABB bounds = AABB::zero;
    if (::GameObject* go = renderer.GetGameObjectPtr())
        CalculateWorldAABB(*go, bounds);
    return Same<Bounds>(bounds);
}

void SetRendererSprite(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    // Built from the id like a material reference, so passing null clears the sprite.
    PPtr<::Sprite> reference;
    reference.SetInstanceID(WrapperInstanceID(sprite));
    SelfSpriteRenderer(self).SetSprite(reference);
}

Sprite* CreateSprite(ScriptingObjectPtr texture, const Rect& scriptRect, const Vector2& pivot, float pixelsPerUnit, uint32_t extrude,
    SpriteMeshType meshType, const Vector4& border)
{
    // A null texture, or a wrapper with id 0, gives a null sprite and no exception. The test must
    // come before the conversion below, which has to have an object.
    if (WrapperInstanceID(texture) == 0)
        return nullptr;
    ::Texture2D& source = ScriptingObjectToObject<::Texture2D>(texture);
    // The far edges are compared with the texture's data size. On a texture 100 wide, x 60 with
    // width 40 ends at 100 and passes, while width 50 ends at 110 and raises the exception. This
    // happens before a sprite is made, so a refused rectangle leaves none behind.
    const Rectf rect = Same<Rectf>(scriptRect);
    // In 64-bit sums: script rectangles can be anything.
    if (double(rect.x) + double(rect.width) > double(source.GetDataWidth()) ||
        double(rect.y) + double(rect.height) > double(source.GetDataHeight()))
        RaiseArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", rect.x, rect.y, rect.width, rect.height,
            source.GetDataWidth(), source.GetDataHeight());
    // The steps build on each other: make the object, fill it from the texture and rectangle, wake
    // it with that data in place, and only then give it to the script.
    auto* sprite = static_cast<::Sprite*>(::Object::Produce(::Sprite::kClassID, 0, kMemSprites, kCreateObjectDefault));
    sprite->CreateSprite(&source, rect, Same<Vector2f>(pivot), pixelsPerUnit, extrude, int32_t(meshType), Same<Vector4f>(border));
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return static_cast<Sprite*>(ObjectToScriptingObject(sprite));
}

Texture2D* SpriteTexture(ScriptingObjectPtr self)
{
    // The inner cast turns the sprite's texture reference into a pointer, the outer one turns the
    // wrapper into the managed type.
    return static_cast<Texture2D*>(ObjectToScriptingObject(static_cast<::Texture2D*>(SelfSprite(self).GetTexture())));
}

Rectf PackedTextureRect(ScriptingObjectPtr self)
{
    const SpriteRenderData& rd = SelfSprite(self).GetRenderData();
    // Only the lowest two bits count, and only the value 1 is refused. A raw value of 5 gives 5 &
    // 3 = 1 and raises, while 4 gives 0 and returns the rectangle.
    if ((rd.settingsRaw & 3u) == 1u)
        RaiseTevloException("Sprite is not rectangle-packed. TextureRect is invalid.");
    return rd.textureRect;
}

// The smallest size that keeps the border: its left and right, its bottom
// and top.
Vector2f BorderMinSize(ScriptingObjectPtr sprite)
{
    const Vector4f& border = SelfSprite(sprite).GetBorder();
    // A border of (4, 6, 8, 10) gives 4 + 8 = 12 wide and 6 + 10 = 16 high.
    return Vector2f(border.x + border.z, border.y + border.w);
}

// The two records share their layout: the sprite writes the script's in place.
static_assert(sizeof(Sprites::SpriteSlicing) == sizeof(::Sprite::SlicingData) &&
    offsetof(Sprites::SpriteSlicing, border) == offsetof(::Sprite::SlicingData, border) &&
    offsetof(Sprites::SpriteSlicing, outerUV) == offsetof(::Sprite::SlicingData, outerUV) &&
    offsetof(Sprites::SpriteSlicing, innerUV) == offsetof(::Sprite::SlicingData, innerUV) &&
    offsetof(Sprites::SpriteSlicing, padding) == offsetof(::Sprite::SlicingData, padding) &&
    offsetof(Sprites::SpriteSlicing, pixelsPerUnit) == offsetof(::Sprite::SlicingData, pixelsToUnits));

void WriteSlicing(ScriptingObjectPtr sprite, Sprites::SpriteSlicing& out)
{
    // No copy is made: the sprite fills the caller's record through a view of it as native slicing
    // data. That is why the checks above compare the offset of each field as well as the size.
    SelfSprite(sprite).GetSlicingData(ScriptValueAs<::Sprite::SlicingData>(&out));
}
} // namespace

// The expansions follow the helpers because the call bodies in the member lists use them, and C++
// needs them declared first.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_RENDERER_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_SPRITE_RENDERER_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_SPRITE_MEMBERS)
namespace Sprites
{
// Expanded inside Sprites so that the definitions match the class declared in that namespace.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_DATA_UTILITY_MEMBERS)
} // namespace Sprites
// The data utility's entries and slots are named from within its namespace.
using namespace Sprites;
// Joins the four member lists into one group of calls. A class whose list is left out here would
// have its calls defined but not be part of the group.
TEVLO_SCRIPT_CALL_GROUP(GetRendererBindings, TEVLO_RENDERER_MEMBERS, TEVLO_SPRITE_RENDERER_MEMBERS, TEVLO_SPRITE_MEMBERS,
    TEVLO_DATA_UTILITY_MEMBERS)
} // namespace TevloEngine
