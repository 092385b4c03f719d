/*
 * Turns catalogue sprites, texts, sounds and game scripts into objects of the data files, and
 * hands back pointers so that callers can hang more on them. Sprites enter the catalogue first;
 * scene objects, prefabs and script fields then look them up by name. Scripts and sprite copies
 * are cached per file, so repeated requests in one file share one object. A failed step gives a
 * null pointer, and a missing sprite, clip or animator controller is also recorded through
 * Problem. Work put off until other objects exist waits in a list that RunDeferred empties.
 */
#include "Tools/DataBuilder/Game/GameContent.h"
#include <algorithm>
#include <cstdint>
#include "Game/GameAssembly.h"
#include "Libraries/Glyphwell/GlyphwellAssembly.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ParticleDataBuilder.h"
#include "Tools/DataBuilder/ResourceFolderBuilder.h"
#include "Tools/DataBuilder/SpriteDataBuilder.h"

namespace GameData
{
Transform* TransformOf(GameObject* object) { return object != nullptr ? object->QueryComponentOfType<Transform>() : nullptr; }

namespace
{
// TagNumber answers this for "MainCamera" before it searches kTags, whose entries are numbered
// from kFirstUserTag instead.
constexpr int kMainCameraTag = 5;

// "a/b/c" gives "c", and a path without a slash comes back whole. The prefab methods use it to
// name the root object, while the resource entry keeps the full path.
std::string LastPart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// A tag's number is its place in kTags plus kFirstUserTag, so the third entry gets kFirstUserTag +
// 2 and reordering the list renumbers the tags. A null, empty or unknown name gives 0.
int TagNumber(const char* name)
{
    const std::string wanted = name != nullptr ? name : "";
    if (wanted == "MainCamera")
        return kMainCameraTag;
    for (size_t i = 0; i < kTags.size(); ++i)
        if (kTags[i] == wanted)
            return TagManager::kFirstUserTag + int(i);
    return 0;
}

// The identifier is the name's index in kSortingLayers, so the order of that list is also the
// drawing order of the layers. A null or unknown name gives 0, the same answer as for the first
// entry.
uint32_t SortingLayerID(const char* name)
{
    const std::string wanted = name != nullptr ? name : "";
    for (size_t i = 0; i < kSortingLayers.size(); ++i)
        if (kSortingLayers[i] == wanted)
            return uint32_t(i);
    return 0;
}

SpriteLook Layer(const char* layer, int16_t order)
{
    SpriteLook look;
    look.sortingLayer = layer;
    look.sortingOrder = order;
    return look;
}

// Gives the transform of the renderer's own object, which need not be the topmost one in its
// hierarchy.
Transform* RootOf(SpriteRenderer* renderer) { return renderer != nullptr ? renderer->GetGameObject().QueryComponentOfType<Transform>() : nullptr; }

// The order of the calls is the order of the fields in the written bytes, so it has to stay in
// step with what the script class reads.
FieldWriter ViewAnchorFields(ViewAnchor rule, float designX, float designScaleX, float halfWidth)
{
    FieldWriter w;
    w.Int("anchorRule", int32_t(rule)).Float("designX", designX).Float("designScaleX", designScaleX).Float("halfWidth", halfWidth);
    return w;
}

// Takes the design position and scale from the object's transform as it stands now, so the object
// must be placed before this call; moving it later leaves the written values behind. Without a
// transform, x 0 and scale 1 are written.
void AnchorInView(GameBuild& game, const std::string& file, GameObject& go, ViewAnchor rule, float halfWidth)
{
    const Transform* t = go.QueryComponentOfType<Transform>();
    const float x = t != nullptr ? t->GetLocalPosition().x : 0.0f, scaleX = t != nullptr ? t->GetLocalScale().x : 1.0f;
    game.AddScript(file, go, "viewAnchorBehavior", ViewAnchorFields(rule, x, scaleX, halfWidth));
}

FieldWriter TextIconFields(const DataFolderBuilder* builder, const Object* text, float fitPadding)
{
    FieldWriter w;
    w.Reference("forText", builder, text).Float("fitPadding", fitPadding);
    return w;
}

void AddWordsPlate(GameBuild& game, const std::string& file, Transform* parent, Vector3f at, MonoBehaviour* text, float height,
    const char* layer, int16_t order)
{
    if (text == nullptr)
        return;
    // "wordsPlate" is 40 x 10 pixels at 100 to the unit.
    Placement place;
    // At 100 pixels to the unit the picture is 0.1 units high, so the y scale is the wanted height
    // divided by 0.1: a height of 0.3 gives a scale of 3. The width stays at its own size here.
    place.parent = parent;
    place.position = at;
    place.scale = Vector3f(1.0f, height / 0.1f, 1.0f);
    if (SpriteRenderer* plate = game.AddSprite(file, "wordsPlate", "wordsPlate", place, Layer(layer, order)))
        game.AddScript(file, plate->GetGameObject(), "textIconBehavior", TextIconFields(&game.builder, text, 0.05f));
}

ParticleSystem* AddPipBurst(GameBuild& game, const std::string& file)
{
    // The defaults of the burst come from the helper; the lines below override just size, speed,
    // lifetime and radius.
    ParticleSystem* system = AddBurstParticleSystem(game.builder, file, Vector3f(0, 0, 0), game.spriteMaterial);
    if (system == nullptr)
        return nullptr;
    system->initialModule.startSize.SetScalar(0.04f);
    system->initialModule.startSpeed.SetScalar(0.8f);
    // Half a second of flight: the sparks end within half a unit of their
    // spot, so that a die's burst stays below the room's score line (0.7
    // above the dice) rather than crossing its words.
    system->initialModule.startLifetime.SetScalar(0.5f);
    // At speed 0.8 for 0.5 seconds a spark flies 0.4 units, and starting up to 0.1 from the middle
    // brings it to the half unit named above. Raising speed, lifetime or radius alone breaks that
    // limit.
    system->shapeModule.radius = 0.1f;
    return system;
}

// Gives a starting point that callers may adjust before AddText, which can still raise the layer
// and order when the text sits on a picture.
GlyphwellTextSettings Centred(const std::string& text, float size, uint8_t grey)
{
    GlyphwellTextSettings settings;
    settings.text = text;
    settings.fontSize = size;
    settings.anchor = 4; // the centre
    settings.orthographic = true;
    settings.sortingLayerID = int32_t(SortingLayerID("ui"));
    settings.sortingOrder = 60;
    // Only the three colour channels are set; the fourth entry keeps the default of the settings.
    settings.color[0] = settings.color[1] = settings.color[2] = grey;
    return settings;
}

Sprite* GameBuild::AddCatalogueSprite(const std::string& name, Texture2D& atlas, const Rectf& rect, Vector2f pivot, float pixelsPerUnit)
{
    Sprite* sprite = AddSpriteAsset(builder, kSharedFile, name.c_str(), atlas, rect, pivot, pixelsPerUnit);
    if (sprite == nullptr)
    {
        Problem("the sprite '" + name + "' does not fit its atlas");
        return nullptr;
    }
    // Atlas, rectangle, pivot and scale are kept beside the shared sprite because SpriteIn needs
    // them to build the same picture in another file. The atlas is held by address, so it must
    // outlive every later SpriteIn call.
    m_Sprites[name] = CatalogueSprite{sprite, &atlas, rect, pivot, pixelsPerUnit};
    return sprite;
}

Sprite* GameBuild::FindSprite(const std::string& name)
{
    auto found = m_Sprites.find(name);
    if (found != m_Sprites.end())
        return found->second.shared;
    Problem("no sprite '" + name + "'");
    return nullptr;
}

// Gives a sprite that lives in the named file itself, for script fields that refer to objects of
// their own file. The first request builds a copy from the catalogue entry and later ones return
// it; for the shared file the catalogue sprite itself is the answer.
Sprite* GameBuild::SpriteIn(const std::string& file, const std::string& name)
{
    if (file == kSharedFile)
        return FindSprite(name);
    const std::string key = file + "/" + name;
    auto made = m_FileSprites.find(key);
    if (made != m_FileSprites.end())
        return made->second;
    auto found = m_Sprites.find(name);
    if (found == m_Sprites.end())
    {
        Problem("no sprite '" + name + "'");
        return nullptr;
    }
    const CatalogueSprite& from = found->second;
    Sprite* sprite = AddSpriteAsset(builder, file, name.c_str(), *from.atlas, from.rect, from.pivot, from.pixelsPerUnit);
    // Stored even when the copy could not be made, so a later request for the same name and file
    // returns null without another attempt.
    m_FileSprites[key] = sprite;
    return sprite;
}

Transform* GameBuild::AddObject(const std::string& file, const char* name, const Placement& at)
{
    Transform* t = AddSceneGameObject(builder, file, name, nullptr);
    if (t == nullptr)
        return nullptr;
    if (at.parent != nullptr)
        t->SetParent(at.parent);
    // Position and scale are set after the parent, so they count from the parent whatever
    // SetParent does to the local values.
    t->SetLocalPosition(at.position);
    t->SetLocalScale(at.scale);
    return t;
}

SpriteRenderer* GameBuild::AddSprite(const std::string& file, const char* name, const char* sprite, const Placement& at, const SpriteLook& look)
{
    // Looked up before anything is created, so an unknown sprite name leaves no object behind. The
    // renderer uses the shared sprite, not a copy in the scene's file.
    Sprite* picture = FindSprite(sprite);
    if (picture == nullptr)
        return nullptr;
    SpriteSceneObject object;
    object.name = name;
    object.sprite = picture;
    object.position = at.position;
    object.scale = at.scale;
    object.color = look.color;
    object.sortingOrder = look.sortingOrder;
    SpriteRenderer* renderer = AddSpriteSceneObject(builder, file, object, spriteMaterial);
    if (renderer == nullptr)
        return nullptr;
    // The layer is not part of the scene object's description above, so it has to be set on the
    // finished renderer.
    renderer->SetSortingLayerUniqueID(SortingLayerID(look.sortingLayer));
    renderer->SetSortingOrder(look.sortingOrder);
    if (at.parent != nullptr)
        if (Transform* t = renderer->GetGameObject().QueryComponentOfType<Transform>())
        {
            // The object was first made without a parent, with these values as its place; they are
            // applied again once it hangs under the parent, so that they are read as local ones.
            t->SetParent(at.parent);
            t->SetLocalPosition(at.position);
            t->SetLocalScale(at.scale);
        }
    return renderer;
}

// Each class has one script object per file, which all components of that class in the file refer
// to. The result is cached even when it is null.
MonoScript* GameBuild::Script(const std::string& file, const char* className)
{
    const std::string key = file + "/" + className;
    auto found = m_Scripts.find(key);
    if (found != m_Scripts.end())
        return found->second;
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject(file, MonoScript::kClassID));
    if (script != nullptr)
        script->Init(className, className, "", kGameAssembly, false);
    m_Scripts[key] = script;
    return script;
}

// Appends the component in call order and attaches the field values as raw bytes behind it. The
// writer's names are not in those bytes' checks by the builder here; they serve the comparison
// below.
MonoBehaviour* GameBuild::AddScript(const std::string& file, GameObject& owner, const char* className, const FieldWriter& fields)
{
    MonoScript* script = Script(file, className);
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject(file, MonoBehaviour::kClassID));
    if (script == nullptr || behaviour == nullptr)
        return nullptr;
    behaviour->SetScriptReference(script->GetInstanceID());
    owner.AppendComponentNoNotify(*behaviour);
    builder.SetTrailingBytes(*behaviour, fields.Bytes());
    // The first component of a class fixes its list of field names, across all files; a later one
    // must give the same names in the same order, though its values may differ. A mismatch is
    // recorded as a problem, and the component is still returned.
    auto written = m_WrittenFields.find(className);
    if (written == m_WrittenFields.end())
        m_WrittenFields[className] = fields.Names();
    else if (written->second != fields.Names())
        Problem(std::string("two components of '") + className + "' are written with different fields");
    return behaviour;
}

namespace
{
// A text never sorts under the nearest picture it sits on: one given a
// place at or below it is raised just above it, so that a label stays
// readable on its plate, card or bubble. Layers sort in the order of their
// identifiers.
GlyphwellTextSettings SortedOverItsPicture(const Placement& at, GlyphwellTextSettings text)
{
    // The walk starts at the parent and goes upwards, so pictures that are siblings of the text
    // are not considered.
    for (Transform* t = at.parent; t != nullptr; t = t->GetParent())
    {
        GameObject* owner = t->GetGameObjectPtr();
        const SpriteRenderer* picture = owner != nullptr ? owner->QueryComponentOfType<SpriteRenderer>() : nullptr;
        if (picture == nullptr)
            continue;
        const int32_t layer = int32_t(picture->GetSortingLayerUniqueID()), order = picture->GetSortingOrder();
        // With a picture on layer 2 at order 60, a text on layer 2 at order 60 moves to 61, and
        // one on layer 1 moves to layer 2 at 61. A text on layer 3 keeps its values, whatever its
        // order.
        if (text.sortingLayerID < layer || (text.sortingLayerID == layer && text.sortingOrder <= order))
        {
            text.sortingLayerID = layer;
            // The cap matters because AddText narrows the order to 16 bits, where a larger number
            // would wrap.
            text.sortingOrder = std::min<int32_t>(order + 1, INT16_MAX);
        }
        // Only the nearest picture counts; those further up are ignored even if they sort higher.
        break;
    }
    return text;
}
} // namespace

MonoBehaviour* GameBuild::AddText(const std::string& file, const char* name, const Placement& at, const GlyphwellTextSettings& given)
{
    // Settled before anything is written, because the same layer and order go into both the
    // renderer and the text's own fields.
    const GlyphwellTextSettings text = SortedOverItsPicture(at, given);
    Transform* t = AddObject(file, name, at);
    if (t == nullptr || manager == nullptr)
        return nullptr;
    GameObject& go = *t->GetGameObjectPtr();
    auto* renderer = dynamic_cast<MeshRenderer*>(builder.CreateObject(file, MeshRenderer::kClassID));
    auto* filter = dynamic_cast<MeshFilter*>(builder.CreateObject(file, MeshFilter::kClassID));
    const std::string key = file + "/Glyx.Glyphwell";
    // A reference to the map's slot, so the script made below is stored for the next text in this
    // file. The "Glyx." in the key keeps it apart from a game class of the same short name made by
    // Script.
    MonoScript*& script = m_Scripts[key];
    if (script == nullptr)
    {
        script = dynamic_cast<MonoScript*>(builder.CreateObject(file, MonoScript::kClassID));
        if (script != nullptr)
            script->Init("Glyphwell", "Glyphwell", "Glyx", kGlyphwellAssembly, false);
    }
    auto* component = dynamic_cast<MonoBehaviour*>(builder.CreateObject(file, MonoBehaviour::kClassID));
    if (renderer == nullptr || filter == nullptr || script == nullptr || component == nullptr)
        return nullptr;
    renderer->Reset();
    // As a component added in a scene: its one empty material slot.
    renderer->SetMaterialCount(1);
    // Where the text draws is in the data as the text sets it when it wakes.
    renderer->SetSortingLayerUniqueID(uint32_t(text.sortingLayerID));
    renderer->SetSortingOrder(int16_t(text.sortingOrder));
    filter->Reset();
    go.AppendComponentNoNotify(*renderer);
    go.AppendComponentNoNotify(*filter);
    // The assembly is listed once, when the first text needs it; the search keeps later texts from
    // adding it again.
    auto& assemblies = manager->GetAssemblyNames();
    if (std::find(assemblies.begin(), assemblies.end(), kGlyphwellAssembly) == assemblies.end())
        assemblies.push_back(kGlyphwellAssembly);
    component->SetScriptReference(script->GetInstanceID());
    go.AppendComponentNoNotify(*component);
    // Written directly rather than through AddScript, so text fields take no part in the
    // comparison of field names.
    builder.SetTrailingBytes(*component, GlyphwellTextFields(text));
    return component;
}

Rigidbody2D* GameBuild::AddRigidbody2D(const std::string& file, GameObject& owner, float gravityScale)
{
    auto* body = dynamic_cast<Rigidbody2D*>(builder.CreateObject(file, Rigidbody2D::kClassID));
    if (body == nullptr)
        return nullptr;
    // Reset comes before the gravity scale, so that it cannot overwrite the value asked for.
    body->Reset();
    body->GetBody2D().SetGravityScale(gravityScale);
    owner.AppendComponentNoNotify(*body);
    return body;
}

BoxCollider2D* GameBuild::AddBoxCollider2D(const std::string& file, GameObject& owner, Vector2f size)
{
    auto* box = dynamic_cast<BoxCollider2D*>(builder.CreateObject(file, BoxCollider2D::kClassID));
    if (box == nullptr)
        return nullptr;
    box->Reset();
    box->m_Size = b2Vec2(size.x, size.y);
    owner.AppendComponentNoNotify(*box);
    return box;
}

Animator* GameBuild::AddAnimator(const std::string& file, GameObject& owner, const char* controller)
{
    // The controllers must be registered before this call; a missing name and a null entry are
    // treated alike.
    auto found = controllers.find(controller);
    if (found == controllers.end() || found->second == nullptr)
    {
        Problem(std::string("no animator controller '") + controller + "'");
        return nullptr;
    }
    auto* animator = dynamic_cast<Animator*>(builder.CreateObject(file, Animator::kClassID));
    if (animator == nullptr)
        return nullptr;
    animator->Reset();
    animator->SetRuntimeAnimatorController(found->second);
    owner.AppendComponentNoNotify(*animator);
    return animator;
}

AudioSource* GameBuild::AddSound(const std::string& file, const char* name, const char* clip, const char* tag, bool music, Transform* parent)
{
    // Checked before the object is made, so a missing clip leaves no silent object in the scene.
    auto found = clips.find(clip);
    if (found == clips.end() || found->second == nullptr)
    {
        Problem(std::string("no sound '") + clip + "'");
        return nullptr;
    }
    Placement at;
    at.parent = parent;
    Transform* t = AddObject(file, name, at);
    auto* source = t != nullptr ? dynamic_cast<AudioSource*>(builder.CreateObject(file, AudioSource::kClassID)) : nullptr;
    if (source == nullptr)
        return nullptr;
    source->Reset();
    source->SetEnabledFlag(true);
    source->SetClip(found->second);
    // One flag decides both: music starts by itself and loops, while an effect plays once and only
    // when something starts it.
    source->SetPlayOnAwake(music);
    source->SetLoop(music);
    GameObject& go = *t->GetGameObjectPtr();
    go.SetTag(TagNumber(tag));
    go.AppendComponentNoNotify(*source);
    return source;
}

void GameBuild::AddResource(const std::string& path, Object& asset)
{
    if (resources == nullptr)
    {
        Problem("no resource manager for '" + path + "'");
        return;
    }
    AddResourceAsset(*resources, path, asset);
}

// The root always goes into the prefab file and is entered under its full path at once; children
// can be hung on the returned transform afterwards.
Transform* GameBuild::AddPrefab(const std::string& path, const Placement& at)
{
    const std::string name = LastPart(path);
    Transform* root = AddObject(kPrefabFile, name.c_str(), at);
    if (root != nullptr)
        AddResource(path, *root->GetGameObjectPtr());
    return root;
}

SpriteRenderer* GameBuild::AddSpritePrefab(const std::string& path, const char* sprite, const Placement& at, const SpriteLook& look)
{
    const std::string name = LastPart(path);
    SpriteRenderer* renderer = AddSprite(kPrefabFile, name.c_str(), sprite, at, look);
    if (renderer != nullptr)
        AddResource(path, renderer->GetGameObject());
    return renderer;
}

// The order is shared by FigureLinks::dress, CharacterFields and DressSprites: 0 to 5 are hoods, 6
// to 11 upper parts, 12 to 17 lower parts and 18 to 22 staffs, so dress[7] is "defenderUpper".
// Each name is both a field name and, after "dress/", a catalogue sprite name, so renaming one
// affects both uses.
const char* const kDressFields[23] = {"mageHood", "defenderHood", "chargerHood", "medicHood", "attackerHood", "nullHood",
    "mageUpper", "defenderUpper", "chargerUpper", "medicUpper", "attackerUpper", "nullUpper", "mageLower", "defenderLower",
    "chargerLower", "medicLower", "attackerLower", "nullLower", "mageStaff", "casterStaff", "brawlerStaff", "deflectingStaff",
    "rollerStaff"};

// The links must be filled in before this call, the dress sprites by DressSprites, since the
// references are written at once and in exactly this order.
FieldWriter CharacterFields(const DataFolderBuilder& builder, const FigureLinks& links)
{
    FieldWriter w;
    w.Reference("castPoint", builder, links.castPoint)
        .Reference("hood", builder, links.dressed[0])
        .Reference("upperBody", builder, links.dressed[1])
        .Reference("lowerBody", builder, links.dressed[2])
        .Reference("staff", builder, links.dressed[3]);
    for (int i = 0; i < 23; ++i)
        w.Reference(kDressFields[i], builder, links.dress[i]);
    w.Reference("bossChargeDeathChargeHolder", builder, links.holder)
        .Reference("bossChargeDeathChargeUp1", builder, links.charges[0])
        .Reference("bossChargeDeathChargeUp2", builder, links.charges[1])
        .Reference("bossChargeDeathChargeUp3", builder, links.charges[2])
        .Reference("mapCounterpart", builder, links.mapCounterpart)
        .Reference("myAnimator", builder, links.animator);
    return w;
}

// Overwrites all 23 entries with sprites of the given file; a name the catalogue lacks becomes
// null and is recorded as a problem.
void DressSprites(GameBuild& game, const std::string& file, FigureLinks& links)
{
    for (int i = 0; i < 23; ++i)
        links.dress[i] = game.SpriteIn(file, std::string("dress/") + kDressFields[i]);
}

// Returns null quietly when nothing is registered under that file and name, so the caller has to
// check.
Object* GameBuild::Named(const std::string& file, const std::string& name) const
{
    auto found = m_Named.find(file + "/" + name);
    return found != m_Named.end() ? found->second : nullptr;
}

void GameBuild::RunDeferred()
{
    // A pass may defer another: run until none is left.
    for (size_t i = 0; i < m_Deferred.size(); ++i)
    {
        // Copied out before it runs, because a pass that defers another can make the list grow and
        // move its elements.
        std::function<void()> pass = m_Deferred[i];
        pass();
    }
    m_Deferred.clear();
}
} // namespace GameData
