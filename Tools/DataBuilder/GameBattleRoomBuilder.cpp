/*
 * Builds the battle room screen of the map scene and the prefabs the room copies, as objects,
 * components and serialized field bytes made through a DataFolderBuilder. Field functions such as
 * EventFields list one script class's fields in serialized order; AddRoomPrefabs and AddRoomScreen
 * use their bytes, and BattleRoomWrittenFieldLists uses their names. Both builders share one
 * RoomBuild, which creates pictures, texts, colliders and scripts and remembers the script objects
 * already made. Objects come first and the fields that point at them afterwards, because a
 * reference needs its target. The room controller and its dialog point at each other, so the
 * controller's bytes are written twice.
 */
#include "Tools/DataBuilder/GameBattleRoomBuilder.h"
#include <map>
#include "Game/GameAssembly.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"
#include "Tools/DataBuilder/ResourceFolderBuilder.h"
#include "Tools/DataBuilder/ScriptFieldBytes.h"
#include "Tools/DataBuilder/SpriteDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"

namespace GameData
{
namespace
{
// A 16 pixel picture at this density is 16 / 200 = 0.08 units wide. The backdrop's scale of 80 by
// 40 therefore gives 6.4 by 3.2 units, so a change here needs new scales there.
constexpr float kPixelsPerUnit = 200.0f;

// The game's field writer for the room's components: references point into
// the component's own file, and without a builder (for the names alone)
// every reference is written as none.
class Fields : public FieldWriter
{
public:
    // The builder is kept as a plain pointer and not owned; it may be null when only the field
    // names are wanted.
    explicit Fields(const DataFolderBuilder* builder) : m_Builder(builder) {}
    // Returns Fields rather than the base type, so Ref and EmptyList can follow each other in one
    // chain.
    Fields& Ref(const char* name, const Object* object)
    {
        Reference(name, m_Builder, object);
        return *this;
    }
    // A list of strings stored empty: its count only.
    Fields& EmptyList(const char* name)
    {
        StringList(name, {});
        return *this;
    }

private:
    const DataFolderBuilder* m_Builder;
};

// The objects a room's fields point at, by role; null where the scene has
// none (the figures, dice and combat display are the rest of the map's).
struct RoomLinks
{
    // Keyed by the serialized field name, so the spelling must match the one EventFields asks for;
    // a misspelled key is never looked up and its field is written as none.
    std::map<std::string, const Object*> refs;
    const Object* Get(const char* name) const
    {
        // Uses find because the map is const here; a missing name and a stored null both come back
        // as null, so callers may store failed results without checking them.
        auto found = refs.find(name);
        return found != refs.end() ? found->second : nullptr;
    }
};

// Lists the room controller's fields. The order of the calls is the serialized order, which is why
// single values stand between the loops of references; moving a line moves the field in the data.
// Passing a null builder and empty links gives the same names with every reference none.
Fields EventFields(const DataFolderBuilder* builder, const RoomLinks& links)
{
    Fields w(builder);
    // One name serves both as the field's name and as the key of the link, so a reference cannot
    // end up under another field.
    auto ref = [&](const char* name) { w.Ref(name, links.Get(name)); };
    for (const char* name : {"myText", "rollScores", "rollBTN", "reRollBTN", "acceptBTN"})
        ref(name);
    w.Bool("eventActive", false);
    for (const char* name : {"theMapScript", "enemySetupScript", "uiBehavior", "dialogScript"})
        ref(name);
    w.Bool("inBattle", false);
    for (const char* name : {"nodeEventIsAt", "playerDie1", "playerDie2", "enemyDie1", "enemyDie2"})
        ref(name);
    // Counters and rolls all start at zero; the loop only saves repetition, and the names must
    // stay in this order.
    for (const char* name : {"rollsLeftBeforeCalc", "playerRoll", "enemyRoll", "playerBonusRoll", "enemyBonusRoll", "playerTraitRoll",
             "enemyTraitRoll", "playerRerollCount"})
        w.Int(name, 0);
    // These are starting values for a fresh room: a re-roll costs 2, and nothing has been won or
    // is owed yet.
    w.Int("rerollCost", 2).Bool("victorDetermined", false).Int("rewardsLeftToReveice", 0);
    ref("dialog");
    w.Int("dialogRoll", 0).Float("delayTime", 0.5f).Float("delayIncrement", 0.5f).Int("numberOfNodesVisited", 0);
    ref("thePlayer");
    ref("theEnemy");
    w.EmptyList("gTraitCallouts").EmptyList("bTraitCallouts").Bool("goodTraitCalloutUp", false).Bool("badTraitCalloutUp", false);
    ref("winnerBanner");
    w.Int("winnerState", 0).Bool("playerCritting", false).Bool("enemyCritting", false);
    ref("inventoryScript");
    w.Bool("rollAccepted", false);
    // AddRoomScreen links only battleScreenRenderer of this group, so the sixteen screens before
    // it are none there. Callers of EventBehaviorFields can supply them by name.
    for (const char* name : {"battleScreen1", "battleScreen2", "battleScreen3", "battleScreen4", "battleScreen5", "battleScreen6",
             "battleScreen7", "battleScreen8", "battleScreen1Boss", "battleScreen2Boss", "battleScreen3Boss", "battleScreen4Boss",
             "battleScreen5Boss", "battleScreen6Boss", "battleScreen7Boss", "battleScreen8Boss", "battleScreenRenderer"})
        ref(name);
    w.Bool("isFinalBoss", false).Bool("playingFinalBossDeath", false);
    for (const char* name : {"blueSky", "battleClouds", "blueClouds1", "blueClouds2", "blueClouds3"})
        ref(name);
    w.Bool("battleHasFinished", false).Bool("canDropChest", true).Bool("increaseEnemyTraitRoll", false);
    ref("nodeText");
    ref("spellDescriptionText");
    return w;
}

// What one button shows: its label component and its five plate sprites, in the order dark green,
// light green, gray, blue, yellow that ButtonFields writes.
struct ButtonLooks
{
    const Object* label = nullptr;
    const Object* sprites[5] = {};
};

// Lists a button script's fields. The three script references are none, and only the label and the
// sprites differ from button to button.
Fields ButtonFields(const DataFolderBuilder* builder, const ButtonLooks& looks)
{
    Fields w(builder);
    w.Ref("theMapScript", nullptr).Ref("theEventScript", nullptr).Ref("theShopScript", nullptr).Float("posX", 0.0f).Float("posY", -1.035f);
    w.Ref("myText", looks.label);
    // Parallel to looks.sprites: entry i names the field that receives sprite i, so both orders
    // must change together.
    const char* names[] = {"darkGreenBTN", "lightGreenBTN", "grayBTN", "blueBTN", "yellowBTN"};
    for (int i = 0; i < 5; ++i)
        w.Ref(names[i], looks.sprites[i]);
    return w;
}

// The objects the dialog script points at. Everything defaults to null, so a part that could not
// be made is simply written as none.
struct DialogLinks
{
    // Holds the dice's game objects, not their scripts.
    const Object* dice[2] = {};
    const Object* story = nullptr;
    // Text components for the three results, index 0 being result1.
    const Object* results[3] = {};
    // Game objects that carry the labels below; a label is made only when its anchor exists.
    const Object* anchors[3] = {};
    const Object* labels[3] = {};
    // AddRoomScreen leaves this null, so theMapScript is written as none in the dialog.
    const Object* map = nullptr;
    // The room controller, which must exist before the dialog's fields are written.
    const Object* room = nullptr;
};

// Lists the dialog script's fields in serialized order. Index 0 of each array in links goes to the
// field numbered 1, and currentResult starts at 1 to match that numbering.
Fields DialogFields(const DataFolderBuilder* builder, const DialogLinks& links)
{
    Fields w(builder);
    w.Ref("die1", links.dice[0]).Ref("die2", links.dice[1]).Ref("storyText", links.story);
    w.Ref("result1", links.results[0]).Ref("result2", links.results[1]).Ref("result3", links.results[2]);
    w.String("result1Award", "").String("result2Award", "").String("result3Award", "").String("theAward", "");
    w.Float("spellNumberics", 0.0f);
    w.String("result1SecondaryAward", "").String("result2SecondaryAward", "").String("result3SecondaryAward", "");
    w.Int("result2StartPoint", 0).Int("result3StartPoint", 0).Int("currentResult", 1);
    w.Ref("eventPicker", nullptr);
    w.Ref("result1Object", links.anchors[0]).Ref("result2Object", links.anchors[1]).Ref("result3Object", links.anchors[2]);
    // The field names are data and are written exactly as spelled here, unusual spelling included.
    w.Ref("result1ObejctText", links.labels[0]).Ref("result2ObejctText", links.labels[1]).Ref("result3ObejctText", links.labels[2]);
    w.Ref("evilTreasure", nullptr).Ref("basicTreasure", nullptr).Ref("bestTreasure", nullptr);
    w.Ref("theMapScript", links.map).Ref("theEventScript", links.room);
    return w;
}

// Lists a dialog die's fields. The parameter is a reference to an array of exactly six, so the
// compiler rejects a face list of another length.
Fields DialogDieFields(const DataFolderBuilder* builder, const Object* const (&faces)[6])
{
    Fields w(builder);
    w.Int("currentSide", 1).Int("rollValue", 0).Int("dieNumber", 1);
    const char* sides[] = {"side1", "side2", "side3", "side4", "side5", "side6"};
    // The normal faces receive the same six sprites as the sides, in the same order.
    const char* normals[] = {"normal1", "normal2", "normal3", "normal4", "normal5", "normal6"};
    for (int i = 0; i < 6; ++i)
        w.Ref(sides[i], faces[i]);
    for (int i = 0; i < 6; ++i)
        w.Ref(normals[i], faces[i]);
    // Writes twelve empty references in a fixed order: loss1 to loss6, then win1 to win6.
    for (const char* set : {"loss", "win"})
        for (int i = 1; i <= 6; ++i)
        {
            static std::string name;
            name = std::string(set) + std::to_string(i);
            w.Ref(name.c_str(), nullptr);
        }
    w.Bool("rolling", false);
    w.Ref("theMapScript", nullptr).Ref("theEventScript", nullptr).Ref("theGambleScript", nullptr).Bool("isGambleDie", false);
    return w;
}

// Lists a trait callout's fields; text may be null, in which case myText is written as none.
Fields TraitCalloutFields(const DataFolderBuilder* builder, const Object* text)
{
    Fields w(builder);
    w.Ref("myText", text).Bool("isGood", false);
    w.Ref("theEventScript", nullptr).Ref("theMapScript", nullptr).String("traitTitle", "");
    return w;
}

Fields WinnerCalloutFields(const DataFolderBuilder* builder)
{
    Fields w(builder);
    w.Ref("theMapScript", nullptr).Ref("theEventScript", nullptr);
    return w;
}

// Lists a chest's fields. closed[i] and open[i] are the two looks of chest i + 1, and renderer is
// the chest's own sprite renderer, so the script can swap the picture.
Fields AwardFields(const DataFolderBuilder* builder, const Object* renderer, const Object* const (&closed)[7], const Object* const (&open)[7])
{
    Fields w(builder);
    w.Ref("myText", nullptr).Ref("theMapScript", nullptr).Ref("theEventScript", nullptr).String("whatAmI", "").Bool("opened", false);
    w.Ref("uiBehavior", nullptr).Int("currentRewardLevel", 0).Int("currentDungeonLevel", 0).Bool("amIBattleChest", true);
    w.Ref("myRenderer", renderer).Int("chestNumber", 1);
    // Both name tables run parallel to the sprite arrays: index 0 is chest1, index 6 is chest7.
    static const char* const closedNames[] = {"chest1Closed", "chest2Closed", "chest3Closed", "chest4Closed", "chest5Closed", "chest6Closed", "chest7Closed"};
    static const char* const openNames[] = {"chest1Opened", "chest2Opened", "chest3Opened", "chest4Opened", "chest5Opened", "chest6Opened", "chest7Opened"};
    for (int i = 0; i < 7; ++i)
        w.Ref(closedNames[i], closed[i]);
    for (int i = 0; i < 7; ++i)
        w.Ref(openNames[i], open[i]);
    w.Ref("myShadow", nullptr).Bool("killAfterOpened", true).Float("finalX", 0.0f).Float("finalY", 0.0f).Bool("landed", false);
    w.EmptyList("chestContents").Float("delayBetweenRewards", 0.5f);
    return w;
}

// Lists the fields of the floating reward. The icons must arrive in the order damage, health,
// mana, currency, since they are told apart by index alone.
Fields TreasureFields(const DataFolderBuilder* builder, const Object* text, const Object* renderer, const Object* const (&icons)[4])
{
    Fields w(builder);
    w.Ref("myText", text).Ref("myRenderer", renderer);
    w.Ref("damageIcon", icons[0]).Ref("healthIcon", icons[1]).Ref("manaIcon", icons[2]).Ref("currencyIcon", icons[3]);
    // The downward pull is kept in the script's own values, which is why AddRoomPrefabs sets the
    // body's gravity scale to zero.
    w.Byte("fadeValue", 255).Bool("canFade", false).Float("gravityValue", -1.0f).Float("maxDownwardSpeed", -0.5f);
    w.Float("upwardSpeed", 5.0f).Bool("isFalling", false).String("writeThis", "").String("theColor", "green").Float("maxScale", 3.0f);
    return w;
}

// The room's flat pictures, 16 pixels square each, in one atlas per file
// (a script field refers only within its file).
enum Picture
{
    // Each value is also the picture's cell in the atlas and its index in Atlas::sprites.
    // Inserting a value shifts the later cells, which stays consistent as long as code uses the
    // names.
    kWhite,
    kDarkGreen,
    kLightGreen,
    kGray,
    kBlue,
    kYellow,
    kChestClosed1,
    // Reserves seven cells for the closed chests, numbers 6 to 12; the opened ones follow at 13 to
    // 19, in the same chest order.
    kChestOpened1 = kChestClosed1 + 7,
    // The six faces take cells 20 to 25, so the damage icon starts at 26.
    kFace1 = kChestOpened1 + 7,
    kIconDamage = kFace1 + 6,
    kIconHealth,
    kIconMana,
    kIconCurrency,
    kShadow,
    // Comes to 31 and must stay last, since it sets the atlas's row count and the number of
    // sprites cut from it.
    kPictureCount
};

struct Rgb
{
    uint8_t r, g, b;
};

// Gives a picture's base colour, before outline and pips. Any number is accepted: single pictures
// are matched by the switch, chests by range, and the rest gets the die colour.
Rgb PictureColour(int picture)
{
    static const Rgb chests[7] = {{150, 100, 50}, {120, 120, 130}, {200, 160, 60}, {90, 60, 140}, {230, 200, 80}, {200, 40, 40}, {70, 70, 70}};
    switch (picture)
    {
    case kWhite: return {255, 255, 255};
    case kDarkGreen: return {20, 110, 40};
    case kLightGreen: return {80, 210, 100};
    case kGray: return {128, 128, 128};
    case kBlue: return {60, 110, 220};
    case kYellow: return {240, 210, 60};
    case kIconDamage: return {220, 60, 40};
    case kIconHealth: return {230, 60, 120};
    case kIconMana: return {60, 120, 240};
    case kIconCurrency: return {250, 220, 60};
    case kShadow: return {0, 0, 0};
    default: break;
    }
    if (picture >= kChestClosed1 && picture < kChestOpened1)
        return chests[picture - kChestClosed1];
    if (picture >= kChestOpened1 && picture < kFace1)
    {
        const Rgb c = chests[picture - kChestOpened1];
        // An opened chest is its closed colour moved halfway to white: 150, 100, 50 becomes 202,
        // 177, 152. The largest result is 127 + 127 = 254, so the byte cannot overflow.
        return {uint8_t(c.r / 2 + 127), uint8_t(c.g / 2 + 127), uint8_t(c.b / 2 + 127)};
    }
    // Reached by the die faces and by the spare cell after the last picture, which AddRoomAtlas
    // makes fully transparent.
    return {240, 236, 220};
}

// A die face shows its pips: n dark dots in a 3 × 3 grid of the square.
bool Pip(int face, int x, int y)
{
    // One row per face, counted from zero, with the nine grid places listed row by row; row 0 has
    // only the centre dot.
    static const int kPips[6][9] = {{0, 0, 0, 0, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1},
        {1, 0, 1, 0, 0, 0, 1, 0, 1}, {1, 0, 1, 0, 1, 0, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 1, 0, 1}};
    // Grid places are 5 pixels apart and dots 3 wide: x 1 to 3 is column 0, 6 to 8 column 1, 11 to
    // 13 column 2, and the pixels between are gaps. At x 0 the remainder is -1, which passes the
    // test as column 0, but that pixel belongs to the dark outline anyway.
    const int cx = (x - 1) / 5, cy = (y - 1) / 5;
    if (cx > 2 || cy > 2 || (x - 1) % 5 > 2 || (y - 1) % 5 > 2)
        return false;
    return kPips[face][cy * 3 + cx] != 0;
}

// The sprites of one atlas in one file, indexed by Picture. It is empty when the texture could not
// be made; each lookup then gives null, and Picture makes no object from a null sprite.
struct Atlas
{
    std::vector<Sprite*> sprites;
    // Only the upper bound is checked, so the index must not be negative.
    Sprite* operator[](int picture) const { return picture < int(sprites.size()) ? sprites[size_t(picture)] : nullptr; }
};

// `pixelsPerUnit` sets the pictures' size: 16 makes each one unit square,
// so a scaled button's sprite and its unit box collider stay the same size.
Atlas AddRoomAtlas(DataFolderBuilder& builder, const std::string& file, const char* name, float pixelsPerUnit)
{
    constexpr int kColumns = 8, kSize = 16;
    // Rounds up to whole rows: (31 + 7) / 8 = 4, which makes the texture 128 by 64 pixels with one
    // spare cell.
    constexpr int kRows = (kPictureCount + kColumns - 1) / kColumns;
    Atlas atlas;
    Texture2D* texture = AddGeneratedTexture(builder, file, name, kColumns * kSize, kRows * kSize, kTexFormatRGBA32, false,
        [](uint8_t* t, int x, int y) {
            // Finds the cell from the pixel. For x 70, y 40 this is row 2, column 4, so picture
            // 20, the first face; inside the cell the pixel is 6, 8, which falls in the centre dot
            // and is painted dark.
            const int picture = (y / kSize) * kColumns + x / kSize;
            const int px = x % kSize, py = y % kSize;
            const bool outline = px == 0 || py == 0 || px == kSize - 1 || py == kSize - 1;
            const Rgb c = PictureColour(picture);
            // The spare cell beyond the last picture stays invisible.
            uint8_t alpha = picture < kPictureCount ? 255 : 0;
            if (picture == kShadow)
                alpha = 110;
            // Each picture gets a one pixel dark border except the shadow, which stays plain and
            // translucent, and the white square.
            bool dark = outline && picture != kShadow && picture != kWhite;
            if (picture >= kFace1 && picture < kFace1 + 6 && Pip(picture - kFace1, px, py))
                dark = true;
            t[0] = dark ? 20 : c.r;
            t[1] = dark ? 16 : c.g;
            t[2] = dark ? 40 : c.b;
            t[3] = alpha;
        });
    if (texture == nullptr)
        return atlas;
    // Sprites are added in cell order and a result is stored whatever it is, so an index in the
    // list stays equal to its Picture value.
    for (int i = 0; i < kPictureCount; ++i)
    {
        // Repeats the row and column arithmetic of the painting above; the two must agree. Picture
        // 20 gets the square at 64, 32.
        const Rectf rect(float((i % kColumns) * kSize), float((i / kColumns) * kSize), float(kSize), float(kSize));
        const std::string sprite = std::string(name) + std::to_string(i);
        atlas.sprites.push_back(AddSpriteAsset(builder, file, sprite.c_str(), *texture, rect, Vector2f(0.5f, 0.5f), pixelsPerUnit));
    }
    return atlas;
}

// Shared helpers for building the room. It holds the builder by reference, so the builder must
// outlive it, and it can serve several files because each call names its own.
class RoomBuild
{
public:
    RoomBuild(DataFolderBuilder& builder, MonoManager* manager, Material* material) : m_Builder(builder), m_Manager(manager), m_Material(material) {}

    // Adds a script component with the given field bytes to owner. Returns null, with nothing
    // attached, if the script object or the component could not be created.
    MonoBehaviour* Script(const std::string& file, GameObject& owner, const char* className, const Fields& fields)
    {
        // One script object is kept per file and class, as a component refers to one in its own
        // file. The second dialog die finds the entry level2/dialogDieBehavior made by the first.
        // Taking the map slot by reference stores the new object at once, and a slot left null by
        // a failure is tried again next time.
        MonoScript*& script = m_Scripts[file + "/" + className];
        if (script == nullptr)
        {
            script = dynamic_cast<MonoScript*>(m_Builder.CreateObject(file, MonoScript::kClassID));
            if (script != nullptr)
                script->Init(className, className, "", kGameAssembly, false);
        }
        auto* behaviour = dynamic_cast<MonoBehaviour*>(m_Builder.CreateObject(file, MonoBehaviour::kClassID));
        if (script == nullptr || behaviour == nullptr)
            return nullptr;
        behaviour->SetScriptReference(script->GetInstanceID());
        owner.AppendComponentNoNotify(*behaviour);
        // The fields go in as ready bytes after the component's own data, so their order and types
        // must match the class exactly.
        m_Builder.SetTrailingBytes(*behaviour, fields.Bytes());
        return behaviour;
    }

    // Makes a game object with a sprite renderer, or returns null if there is no sprite. The
    // position is given before the object is put under parent; without a parent it stays a root,
    // as the prefabs need.
    SpriteRenderer* Picture(const std::string& file, const char* name, Sprite* sprite, Vector3f position, Transform* parent, int16_t order = 0)
    {
        SpriteSceneObject object;
        object.name = name;
        object.sprite = sprite;
        object.position = position;
        object.sortingOrder = order;
        SpriteRenderer* renderer = sprite != nullptr ? AddSpriteSceneObject(m_Builder, file, object, m_Material) : nullptr;
        if (renderer != nullptr && parent != nullptr)
            if (Transform* t = renderer->GetGameObject().QueryComponentOfType<Transform>())
                t->SetParent(parent);
        return renderer;
    }

    // A text of the default font under `parent`; its component, or null.
    MonoBehaviour* Text(const std::string& file, const char* name, const char* text, Vector3f position, float size, Transform* parent)
    {
        // Texts need the manager; without one the room is still built, and each text field is
        // written as none.
        if (m_Manager == nullptr)
            return nullptr;
        GlyphwellTextSettings settings;
        settings.text = text;
        settings.fontSize = size;
        settings.anchor = 4;
        settings.orthographic = true;
        const float at[3] = {position.x, position.y, position.z};
        MonoBehaviour* component = AddGlyphwellTextObject(m_Builder, *m_Manager, file, name, at, settings);
        if (component != nullptr && parent != nullptr)
            if (Transform* t = component->GetGameObject().QueryComponentOfType<Transform>())
                t->SetParent(parent);
        return component;
    }

    // A unit box: the object's scale gives it the size of its picture.
    BoxCollider2D* Box(const std::string& file, GameObject& owner)
    {
        auto* box = dynamic_cast<BoxCollider2D*>(m_Builder.CreateObject(file, BoxCollider2D::kClassID));
        if (box == nullptr)
            return nullptr;
        // Reset comes before the size so that the defaults do not replace it.
        box->Reset();
        box->m_Size = b2Vec2(1.0f, 1.0f);
        owner.AppendComponentNoNotify(*box);
        return box;
    }

    DataFolderBuilder& m_Builder;
    // May be null, which turns off texts only.
    MonoManager* m_Manager;
    Material* m_Material;
    // Script objects by file and class name; the pointers are not owned here.
    std::map<std::string, MonoScript*> m_Scripts;
};

// Builds the five prefabs in the resources file and registers each under the name it is loaded by.
// Each stands alone: if its picture fails, it is skipped and the others are still made. The
// sorting orders stack them from the back as shadow 14, chest 15, contents 16, banner 20, callout
// 21.
void AddRoomPrefabs(RoomBuild& room, ResourceManager& resources)
{
    const std::string file = kResourceAssetsFileName;
    const Atlas atlas = AddRoomAtlas(room.m_Builder, file, "battleRoomAtlas", kPixelsPerUnit);
    // The winner banner: a yellow plate, three times its size once landed.
    if (SpriteRenderer* banner = room.Picture(file, "winnerBanner", atlas[kYellow], Vector3f(0, 0, 0), nullptr, 20))
    {
        room.Script(file, banner->GetGameObject(), "winnerCalloutBehavior", WinnerCalloutFields(&room.m_Builder));
        AddResourceAsset(resources, "winnerBanner", banner->GetGameObject());
    }
    if (SpriteRenderer* plate = room.Picture(file, "traitCallout", atlas[kBlue], Vector3f(0, 0, 0), nullptr, 21))
    {
        Transform* root = plate->GetGameObject().QueryComponentOfType<Transform>();
        // The text is made before the script because the script's fields refer to it.
        MonoBehaviour* text = room.Text(file, "text", "", Vector3f(0, 0, 0), 0.12f, root);
        room.Script(file, plate->GetGameObject(), "traitCalloutBehavior", TraitCalloutFields(&room.m_Builder, text));
        AddResourceAsset(resources, "traitCallout", plate->GetGameObject());
    }
    if (SpriteRenderer* chest = room.Picture(file, "award", atlas[kChestClosed1], Vector3f(0, 0, 0), nullptr, 15))
    {
        const Object* closed[7] = {};
        const Object* open[7] = {};
        for (int i = 0; i < 7; ++i)
        {
            closed[i] = atlas[kChestClosed1 + i];
            open[i] = atlas[kChestOpened1 + i];
        }
        // The chest starts with the first closed picture, matching the chestNumber of 1 that
        // AwardFields writes.
        room.Script(file, chest->GetGameObject(), "awardBehavior", AwardFields(&room.m_Builder, chest, closed, open));
        AddResourceAsset(resources, "award", chest->GetGameObject());
    }
    if (SpriteRenderer* icon = room.Picture(file, "treasureContents", atlas[kIconCurrency], Vector3f(0, 0, 0), nullptr, 16))
    {
        GameObject& go = icon->GetGameObject();
        // The floating text flies by its body and its script's own pull.
        if (auto* body = dynamic_cast<Rigidbody2D*>(room.m_Builder.CreateObject(file, Rigidbody2D::kClassID)))
        {
            body->Reset();
            // With a scale of zero the physics world adds no gravity of its own to the pull held
            // in the script's fields.
            body->GetBody2D().SetGravityScale(0.0f);
            go.AppendComponentNoNotify(*body);
        }
        MonoBehaviour* text = room.Text(file, "text", "", Vector3f(0.12f, 0, 0), 0.1f, go.QueryComponentOfType<Transform>());
        const Object* icons[4] = {atlas[kIconDamage], atlas[kIconHealth], atlas[kIconMana], atlas[kIconCurrency]};
        room.Script(file, go, "treasureContentsBehavior", TreasureFields(&room.m_Builder, text, icon, icons));
        AddResourceAsset(resources, "treasureContents", go);
    }
    if (SpriteRenderer* shadow = room.Picture(file, "chestShadow", atlas[kShadow], Vector3f(0, 0, 0), nullptr, 14))
        AddResourceAsset(resources, "chestShadow", shadow->GetGameObject());
}

// Builds the room screen in the scene file and returns what the rest of the scene points at.
// Failing to make the screen returns both pointers null; failing to make the dialog panel returns
// the screen without a controller. Other parts may fail singly and leave their reference as none.
BattleRoomObjects AddRoomScreen(RoomBuild& room)
{
    BattleRoomObjects made;
    const std::string file = kBattleRoomScene;
    const Atlas atlas = AddRoomAtlas(room.m_Builder, file, "battleRoomAtlas", kPixelsPerUnit);
    // The same pictures again at 16 pixels per unit, so a plate is one unit square and matches the
    // unit box from Box.
    const Atlas plates = AddRoomAtlas(room.m_Builder, file, "battleRoomButtons", 16.0f);
    Transform* screen = AddSceneGameObject(room.m_Builder, file, kEventScreenName, nullptr);
    if (screen == nullptr)
        return made;
    made.screen = screen->GetGameObjectPtr();
    // Closed, the room waits above the map.
    screen->SetLocalPosition(Vector3f(0, 5, 0));
    // Collects the controller's targets while they are made; it must be complete before the
    // controller's final bytes are written near the end.
    RoomLinks links;
    if (SpriteRenderer* backdrop = room.Picture(file, "battleScreen", atlas[kGray], Vector3f(0, 5, 1), screen, -10))
    {
        // The backdrop covers the view: 16 pixels stretched over 6.4 × 3.2 units.
        if (Transform* t = backdrop->GetGameObject().QueryComponentOfType<Transform>())
            t->SetLocalScale(Vector3f(80.0f, 40.0f, 1.0f));
        links.refs["battleScreenRenderer"] = backdrop;
    }
    links.refs["myText"] = room.Text(file, "myText", "", Vector3f(0, 6.3f, 0), 0.2f, screen);
    links.refs["rollScores"] = room.Text(file, "rollScores", "", Vector3f(0, 5.2f, 0), 0.18f, screen);
    links.refs["nodeText"] = room.Text(file, "nodeText", "Nodes: 0", Vector3f(-2.4f, 6.4f, 0), 0.12f, screen);
    links.refs["spellDescriptionText"] = room.Text(file, "spellDescriptionText", "", Vector3f(0, 4.0f, 0), 0.1f, screen);

    // One row per button; name serves as both the object's name and the controller's field name.
    struct ButtonPlace
    {
        const char* name;
        const char* label;
        float x;
        Picture look;
    };
    // Hidden at y 4 until the room shows them; roll and accept share no
    // ground with re-roll, so a tap meets one box.
    for (const ButtonPlace& place : {ButtonPlace{"rollBTN", "Roll", 0.0f, kLightGreen}, ButtonPlace{"reRollBTN", "ReRoll", -0.8f, kYellow},
             ButtonPlace{"acceptBTN", "Accept", 0.8f, kDarkGreen}})
    {
        SpriteRenderer* plate = room.Picture(file, place.name, plates[place.look], Vector3f(place.x, 4, 0), screen, 30);
        if (plate == nullptr)
            continue;
        GameObject& go = plate->GetGameObject();
        Transform* t = go.QueryComponentOfType<Transform>();
        if (t != nullptr)
            t->SetLocalScale(Vector3f(0.5f, 0.25f, 1.0f));
        ButtonLooks looks;
        // The plate is scaled by 0.5 and 0.25, and the label by 2 and 4 below, so the label's
        // total scale is 1 in both directions.
        auto* label = dynamic_cast<MonoBehaviour*>(room.Text(file, "label", place.label, Vector3f(place.x, 4, -0.01f), 0.1f, t));
        looks.label = label;
        // The label keeps its shape inside the button's scale.
        if (label != nullptr)
            if (Transform* lt = label->GetGameObject().QueryComponentOfType<Transform>())
                lt->SetLocalScale(Vector3f(2.0f, 4.0f, 1.0f));
        // Must follow the order of the names in ButtonFields, which differs in meaning from a
        // plain run of indices only by that agreement.
        const Picture sprites[] = {kDarkGreen, kLightGreen, kGray, kBlue, kYellow};
        for (int i = 0; i < 5; ++i)
            looks.sprites[i] = plates[sprites[i]];
        // The box takes the plate's scale and becomes 0.5 by 0.25. Centred at -0.8, 0 and 0.8, the
        // buttons span -1.05 to -0.55, -0.25 to 0.25 and 0.55 to 1.05, so they do not overlap.
        room.Box(file, go);
        room.Script(file, go, "eventBTNbehavior", ButtonFields(&room.m_Builder, looks));
        // The controller refers to the button's game object, not to its script.
        links.refs[place.name] = &go;
    }

    // The mystery room's dialog, kept out of view left of the map.
    Transform* panel = AddSceneGameObject(room.m_Builder, file, "dialog", screen);
    if (panel == nullptr)
        return made;
    panel->SetLocalPosition(Vector3f(-7, 0, 0));
    links.refs["dialog"] = panel->GetGameObjectPtr();
    DialogLinks dialog;
    dialog.story = room.Text(file, "storyText", "", Vector3f(-7, 1.0f, 0), 0.14f, panel);
    const float xs[3] = {-7.8f, -7.0f, -6.2f};
    for (int i = 0; i < 3; ++i)
    {
        const std::string anchorName = "result" + std::to_string(i + 1) + "Object";
        Transform* anchor = AddSceneGameObject(room.m_Builder, file, anchorName.c_str(), panel);
        if (anchor != nullptr)
        {
            // The anchor's x is relative to the panel at -7, so -7.8 becomes -0.8, while the texts
            // are given the full -7.8.
            anchor->SetLocalPosition(Vector3f(xs[i] + 7.0f, 0.1f, 0));
            dialog.anchors[i] = anchor->GetGameObjectPtr();
            dialog.labels[i] = room.Text(file, "label", "", Vector3f(xs[i], 0.0f, 0), 0.1f, anchor);
        }
        const std::string resultName = "result" + std::to_string(i + 1);
        // The result text hangs from the panel rather than the anchor, so it is made even when the
        // anchor is not.
        dialog.results[i] = room.Text(file, resultName.c_str(), "", Vector3f(xs[i], -0.3f, 0), 0.12f, panel);
    }
    const Object* faces[6] = {};
    for (int i = 0; i < 6; ++i)
        faces[i] = atlas[kFace1 + i];
    for (int i = 0; i < 2; ++i)
    {
        // Both dice start on the first face, as currentSide 1 in their fields says.
        SpriteRenderer* die = room.Picture(file, i == 0 ? "dialogDie1" : "dialogDie2", atlas[kFace1], Vector3f(i == 0 ? -7.2f : -6.8f, -0.8f, 0), panel, 25);
        if (die == nullptr)
            continue;
        if (Transform* t = die->GetGameObject().QueryComponentOfType<Transform>())
            t->SetLocalScale(Vector3f(1.5f, 1.5f, 1.0f));
        room.Script(file, die->GetGameObject(), "dialogDieBehavior", DialogDieFields(&room.m_Builder, faces));
        dialog.dice[i] = &die->GetGameObject();
    }
    // The room's controller sits on the room screen; the dialog refers back.
    GameObject& screenObject = *screen->GetGameObjectPtr();
    // The controller is created with all references none, because the dialog's fields need it as a
    // target and its own fields need the dialog's script. The real bytes follow once both exist.
    MonoBehaviour* controller = room.Script(file, screenObject, "eventBehavior", EventFields(nullptr, RoomLinks()));
    dialog.room = controller;
    MonoBehaviour* dialogScript = room.Script(file, *panel->GetGameObjectPtr(), "dialogBehavior", DialogFields(&room.m_Builder, dialog));
    links.refs["dialogScript"] = dialogScript;
    // Second pass: the same fields with the collected links. Only reference values differ from the
    // first pass; names, order and plain values come from the same function.
    if (controller != nullptr)
        room.m_Builder.SetTrailingBytes(*controller, EventFields(&room.m_Builder, links).Bytes());
    made.controller = controller;
    return made;
}
} // namespace

// Names in refs that the controller does not have are ignored, and fields not named there are
// none. The result is returned as the plain FieldWriter part; the extra builder pointer of Fields
// is dropped.
FieldWriter EventBehaviorFields(const DataFolderBuilder& builder, const std::map<std::string, const Object*>& refs)
{
    RoomLinks links;
    links.refs = refs;
    return EventFields(&builder, links);
}

// Entry point for the room. A null resources skips the prefabs, and a null manager leaves out the
// texts; the screen is built either way.
BattleRoomObjects AddBattleRoomData(DataFolderBuilder& builder, MonoManager* manager, ResourceManager* resources, Material* spriteMaterial)
{
    RoomBuild room(builder, manager, spriteMaterial);
    if (resources != nullptr)
        AddRoomPrefabs(room, *resources);
    return AddRoomScreen(room);
}

// Runs the same field functions that produce the bytes, with no builder and no objects, and keeps
// only the names. The lists therefore follow the written order by themselves; a new script class
// needs its own entry here.
std::vector<std::pair<std::string, std::vector<std::string>>> BattleRoomWrittenFieldLists()
{
    // The field functions take arrays by reference, so a null cannot be passed; arrays full of
    // nulls stand in for the missing sprites.
    const Object* none6[6] = {};
    const Object* none7[7] = {};
    const Object* none4[4] = {};
    return {
        {"eventBehavior", EventFields(nullptr, RoomLinks()).Names()},
        {"eventBTNbehavior", ButtonFields(nullptr, ButtonLooks()).Names()},
        {"dialogBehavior", DialogFields(nullptr, DialogLinks()).Names()},
        {"dialogDieBehavior", DialogDieFields(nullptr, none6).Names()},
        {"traitCalloutBehavior", TraitCalloutFields(nullptr, nullptr).Names()},
        {"winnerCalloutBehavior", WinnerCalloutFields(nullptr).Names()},
        {"awardBehavior", AwardFields(nullptr, nullptr, none7, none7).Names()},
        {"treasureContentsBehavior", TreasureFields(nullptr, nullptr, nullptr, none4).Names()},
    };
}
} // namespace GameData
