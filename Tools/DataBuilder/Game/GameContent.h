#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Tools/DataBuilder/Game/GameDataBuilder.h"
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"

class Animator;
class AnimatorController;
class AudioClip;
class AudioSource;
class BoxCollider2D;
class DataFolderBuilder;
class GameObject;
class Material;
class MonoBehaviour;
class MonoManager;
class MonoScript;
class Object;
class ParticleSystem;
class ResourceManager;
class Rigidbody2D;
class Sprite;
class SpriteRenderer;
class Texture2D;
class Transform;

// The shared state of the game's content writers. Each writer adds its part
// of the Data folder through one function taking a GameBuild, called from
// AddGameDataObjects. Scene objects go into the scene's data file (see
// kScenes: "mainData" for frontEnd, "level0" for levelSelect ... "level4");
// prefabs into kResourceAssetsFileName.
//
// A script's serialized references reach only objects of its own file, so
// every helper that writes a script or a sprite for one takes the file.
namespace GameData
{
// The file of the atlases, the sprites renderers draw and the sounds.
constexpr const char* kSharedFile = "sharedassets0.assets";
constexpr const char* kPrefabFile = "resourcefolder.assets";
// The scenes' data files.
constexpr const char* kFrontEnd = "mainData";
constexpr const char* kLevelSelect = "level0";
constexpr const char* kIntro = "level1";
constexpr const char* kMap = "level2";
constexpr const char* kGameOver = "level3";
constexpr const char* kPostGame = "level4";

// The tag's number (user tags from kTags, "MainCamera"); 0 ("Untagged") for
// any other name.
int TagNumber(const char* name);
// The sorting layer's unique identifier (its place in kSortingLayers); 0
// ("Default") for any other name.
uint32_t SortingLayerID(const char* name);
// A label centred on what it names, drawn over the plates and panels in the
// "ui" layer, in the grey given.
GlyphwellTextSettings Centred(const std::string& text, float size, uint8_t grey = 255);
// Where the map's spell book panel sorts in "ui": over every word of the
// screens it opens on (the words sort at 60), its icons and words above it.
constexpr int16_t kSpellBookOrder = 70;
// The map's Move button's height on the view (its plate is 0.16 high): below
// the lower edge of the windows (-1.25), and above the room's backdrop's
// lower edge when a chest's landing lifts the room (by up to an eighth of a
// unit, to -1.475).
constexpr float kMoveButtonY = -1.36f;
// The air's drag on the battle's floating words (damage numbers, chest
// rewards): thrown up at 3 to 5 units a second, they rise about a unit.
constexpr float kFloatingWordsDrag = 4.0f;

// Where a new object goes and how it sits under its parent.
struct Placement
{
    Transform* parent = nullptr;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f scale{1.0f, 1.0f, 1.0f};
};
// At (x, y, 0) under `parent`, scaled evenly in x and y.
inline Placement At(Transform* parent, float x, float y, float scale = 1.0f)
{
    Placement at;
    at.parent = parent;
    at.position = Vector3f(x, y, 0.0f);
    at.scale = Vector3f(scale, scale, 1.0f);
    return at;
}
// The object's transform; null for no object.
Transform* TransformOf(GameObject* object);

// What a sprite renderer shows and where it sorts.
struct SpriteLook
{
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    const char* sortingLayer = "Default";
    int16_t sortingOrder = 0;
};
// Sorted in `layer` at `order`, in the sprite's own colours.
SpriteLook Layer(const char* layer, int16_t order = 0);
// The transform of the renderer's game object; null without a renderer.
Transform* RootOf(SpriteRenderer* renderer);

class GameBuild
{
public:
    explicit GameBuild(DataFolderBuilder& builder) : builder(builder) {}
    GameBuild(const GameBuild&) = delete;
    GameBuild& operator=(const GameBuild&) = delete;

    DataFolderBuilder& builder;
    MonoManager* manager = nullptr;
    ResourceManager* resources = nullptr;
    Material* spriteMaterial = nullptr;
    // The player settings' cap on the rendering API (-1: any).
    int32_t targetIOSGraphics = -1;
    std::map<std::string, AudioClip*> clips;
    std::map<std::string, AnimatorController*> controllers;

    // --- Sprites, by the stand-in catalogue's names (GameSprites.h) ---
    // The sprite in the shared file, for renderers of any file. An unknown
    // name is a problem of the build (see Problem) and gives null.
    Sprite* FindSprite(const std::string& name);
    // The same picture as a sprite of `file`, for a script field of that
    // file (made once per file and name).
    Sprite* SpriteIn(const std::string& file, const std::string& name);
    // A sprite of the shared file over a rectangle of an atlas, under its
    // catalogue name (the catalogue writer makes every one).
    Sprite* AddCatalogueSprite(const std::string& name, Texture2D& atlas, const Rectf& rect, Vector2f pivot, float pixelsPerUnit);

    // --- Objects ---
    // An empty game object (a transform only); null without the classes.
    Transform* AddObject(const std::string& file, const char* name, const Placement& at = Placement());
    // A game object with a sprite renderer drawing catalogue sprite `sprite`.
    SpriteRenderer* AddSprite(const std::string& file, const char* name, const char* sprite, const Placement& at = Placement(),
        const SpriteLook& look = SpriteLook());
    // A script component of the game's assembly on `owner`, storing `fields`
    // (its script asset lives in `file`).
    MonoBehaviour* AddScript(const std::string& file, GameObject& owner, const char* className, const FieldWriter& fields);
    MonoScript* Script(const std::string& file, const char* className);
    // A game object with a Glyx.Glyphwell text (mesh renderer and filter;
    // the text loads "Fonts/ARIAL SDF"), its script asset in `file`, so it
    // works in a prefab as in a scene.
    MonoBehaviour* AddText(const std::string& file, const char* name, const Placement& at, const GlyphwellTextSettings& text);
    // A Rigidbody2D on `owner` with the gravity scale given (0: the scripts
    // move it by velocity and forces alone).
    Rigidbody2D* AddRigidbody2D(const std::string& file, GameObject& owner, float gravityScale);
    // A box collider on `owner` (what mouse messages hit), centred.
    BoxCollider2D* AddBoxCollider2D(const std::string& file, GameObject& owner, Vector2f size);
    // An Animator on `owner` playing the controller named (GameControllers.h).
    Animator* AddAnimator(const std::string& file, GameObject& owner, const char* controller);
    // A named object with an AudioSource of clip `clip`, tagged `tag`; music
    // plays on awake and loops.
    AudioSource* AddSound(const std::string& file, const char* name, const char* clip, const char* tag, bool music,
        Transform* parent = nullptr);

    // --- Prefabs ---
    // A prefab's root in the prefab file, listed in the resources table
    // under `path` (stored in lower case; Resources.Load matches it
    // exactly). The root is named after the path's last part.
    Transform* AddPrefab(const std::string& path, const Placement& at = Placement());
    // The same with a sprite renderer on the root.
    SpriteRenderer* AddSpritePrefab(const std::string& path, const char* sprite, const Placement& at = Placement(),
        const SpriteLook& look = SpriteLook());
    // Lists an asset of the prefab file under `path`.
    void AddResource(const std::string& path, Object& asset);

    // --- Wiring between writers ---
    // Scene objects one writer makes and another refers to, by file and a
    // name of the writers' choosing ("level2", "eventScreen").
    void Name(const std::string& file, const std::string& name, Object* object) { m_Named[file + "/" + name] = object; }
    Object* Named(const std::string& file, const std::string& name) const;
    // Runs `pass` after every writer has added its objects, in the order
    // given: for fields that point at another writer's objects (a script's
    // fields can be set again until the folder is written).
    void Defer(std::function<void()> pass) { m_Deferred.push_back(std::move(pass)); }
    void RunDeferred();
    // A fault of the content (an unknown sprite, clip or controller): the
    // build reports them all and fails.
    void Problem(const std::string& what) { m_Problems.push_back(what); }
    const std::vector<std::string>& Problems() const { return m_Problems; }
    // The field names each class was written with (AddScript records them;
    // every component of a class must list the same).
    const std::map<std::string, std::vector<std::string>>& WrittenFields() const { return m_WrittenFields; }

private:
    struct CatalogueSprite
    {
        Sprite* shared = nullptr;
        Texture2D* atlas = nullptr;
        Rectf rect;
        Vector2f pivot;
        float pixelsPerUnit = 0.0f;
    };
    std::map<std::string, CatalogueSprite> m_Sprites;
    std::map<std::string, Sprite*> m_FileSprites;
    std::map<std::string, MonoScript*> m_Scripts;
    std::map<std::string, Object*> m_Named;
    std::vector<std::function<void()>> m_Deferred;
    std::vector<std::string> m_Problems;
    std::map<std::string, std::vector<std::string>> m_WrittenFields;
};

// A burst of `file` at the origin in the sprites' material, throwing sparks
// the size of a die's pip around the spot at the game's 200 pixels to the
// unit (a burst's own unit squares would cover the room for the two seconds
// it lives); null when it could not be made.
ParticleSystem* AddPipBurst(GameBuild& game, const std::string& file);

// A battle figure's links (characterBehavior): its cast point, animator,
// the four dressed renderers, and for a boss the death charge's holder and
// three particle systems. Null where the figure has none.
struct FigureLinks
{
    const Object* castPoint = nullptr;
    const Object* dressed[4] = {}; // hood, upperBody, lowerBody, staff
    // The 23 dress pictures in field order (mageHood ... rollerStaff), as
    // sprites of the figure's file; all null for an undressed figure.
    const Object* dress[23] = {};
    const Object* holder = nullptr;
    const Object* charges[3] = {};
    const Object* mapCounterpart = nullptr;
    const Object* animator = nullptr;
};
// The names of the 23 dress fields, which are also the dress pictures'
// catalogue names after "dress/".
extern const char* const kDressFields[23];
FieldWriter CharacterFields(const DataFolderBuilder& builder, const FigureLinks& links);
// The dress pictures as sprites of `file`, in kDressFields order.
void DressSprites(GameBuild& game, const std::string& file, FigureLinks& links);

// A status bar (statusBarBehavior, tween time 1): a frame, the trailing
// change bar and the main bar in `colour`, both bars starting at the left
// edge and scaled along x; sorted on the "ui" layer.
Transform* AddGameStatusBar(GameBuild& game, const std::string& file, const char* name, const Placement& at, ColorRGBAf colour);

// How a piece of a screen keeps inside a view narrower than 16:9
// (viewAnchorBehavior): spread with its row, stretched with it, kept at its
// distance to the nearer side edge, or kept `halfWidth` inside the view
// wherever the game puts it.
enum class ViewAnchor : int32_t
{
    Spread = 0,
    Stretch = 1,
    Edge = 2,
    Inside = 3,
};
FieldWriter ViewAnchorFields(ViewAnchor rule, float designX, float designScaleX, float halfWidth);
// The anchor on `go`, its 16:9 place taken from where `go` stands now.
void AnchorInView(GameBuild& game, const std::string& file, GameObject& go, ViewAnchor rule, float halfWidth = 0.0f);
// An icon (textIconBehavior on `icon`) shown only while `text` has words;
// with `fitPadding` above 0 a plate as wide as the words and that much more.
FieldWriter TextIconFields(const DataFolderBuilder* builder, const Object* text, float fitPadding = 0.0f);
// A dark plate under `text` (a child of `parent` at the text's place), as
// wide as its words and shown only while it has some, sorted just before it.
void AddWordsPlate(GameBuild& game, const std::string& file, Transform* parent, Vector3f at, MonoBehaviour* text, float height,
    const char* layer, int16_t order);

// Every part of the game's data in order; the writers' functions are
// called from here.
void BuildGameData(GameBuild& game);
} // namespace GameData
