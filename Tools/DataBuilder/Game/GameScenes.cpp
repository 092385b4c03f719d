#include <map>
#include <string>
#include <vector>
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameBattleRoomBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"
#include "Tools/DataBuilder/Game/GameSprites.h"
#include "Tools/DataBuilder/Game/GameWriters.h"
#include "Tools/DataBuilder/ParticleDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"

namespace GameData
{
namespace
{
// Windows wait below the screen until they open.
const Vector3f kHiddenWindow(0.0f, -5.0f, 0.0f);

FieldWriter FadingFields(const DataFolderBuilder& builder, const Object* texture)
{
    FieldWriter w;
    w.Reference("fadeOutTexture", builder, texture)
        .Float("fadeSpeed", 0.8f)
        .Int("drawDepth", -1000)
        .Float("alpha", 1.0f)
        .Int("fadeDir", -1)
        .Bool("actionsLockedOut", false);
    return w;
}

FieldWriter SelectionFollowerFields(const DataFolderBuilder& builder, const Object* icon)
{
    FieldWriter w;
    w.Reference("selectedIcon", builder, icon).Bool("selected", false);
    return w;
}

FieldWriter MapFigureFields(const DataFolderBuilder& builder, const Object* const parts[4], const Object* sparkles = nullptr,
    const Object* whole = nullptr)
{
    FieldWriter w;
    w.Reference("hood", builder, parts != nullptr ? parts[0] : nullptr)
        .Reference("upperBody", builder, parts != nullptr ? parts[1] : nullptr)
        .Reference("lowerBody", builder, parts != nullptr ? parts[2] : nullptr)
        .Reference("staff", builder, parts != nullptr ? parts[3] : nullptr)
        .Reference("theSparkles", builder, sparkles)
        .Reference("wholeCharacter", builder, whole);
    return w;
}

FieldWriter SpellBookDataFields()
{
    FieldWriter w;
    for (const char* side : {"side1Spell", "side2Spell", "side3Spell", "side4Spell", "side5Spell", "side6Spell", "theSpell"})
        w.String(side, "");
    return w;
}

// A face icon of the spell-book panel: the face it stands for and its
// label; the map and the room are found when it starts.
FieldWriter SpellIconFields(const DataFolderBuilder& builder, int32_t slot, const Object* label)
{
    FieldWriter w;
    w.Bool("draggable", false)
        .Int("slotNumber", slot)
        .Float("homeX", 0.0f)
        .Float("homeY", 0.0f)
        .Bool("dragging", false)
        .Bool("waitForFinish", false)
        .Reference("theMapScript", builder, nullptr)
        .Reference("theEventScript", builder, nullptr)
        .String("mySpellName", "none")
        .Int("spellLevel", 1)
        .Reference("myText", builder, label)
        .Reference("descriptionText", builder, nullptr)
        .Bool("selected", false)
        .String("myDescription", "");
    return w;
}

// The map controller's references after its three flags, in field order.
constexpr const char* kMapSceneLinks[] = {"playerDamageStats", "playerDefenseStats", "enemyDamageStats", "enemyDefenseStats",
    "loadingScreen", "tutorialCallout", "tutorialMarker", "tutorialAttatchedItem", "overworldClouds1", "overworldClouds2",
    "overworldClouds3", "battleClouds1", "battleClouds2", "battleClouds3"};

// The map controller's links and state; on levelSelect a disabled stand-in
// that tells the gambling table the level and the HUD where the gems are.
struct MapLinks
{
    int32_t currentLevel = 1;
    const Object* eventScreen = nullptr;
    const Object* eventScript = nullptr;
    const Object* uiScript = nullptr;
    const Object* spellBookData = nullptr;
    // The figure, buttons, panels, read-outs and clouds, by field name (see
    // kMapSceneLinks); the map's writer names them "map/<field>".
    std::map<std::string, const Object*> scene;
};

FieldWriter MapScreenFields(const DataFolderBuilder& builder, const MapLinks& links)
{
    FieldWriter w;
    w.Int("currentLevel", links.currentLevel)
        .Int("difficultyLevel", 0)
        .Reference("eventScreen", builder, links.eventScreen)
        .Reference("theEventScript", builder, links.eventScript)
        .Reference("theUIscript", builder, links.uiScript)
        .Reference("theSpellBookData", builder, links.spellBookData);
    for (const char* flag : {"lockedForBattle", "playLockedOnNode", "gambleOpen", "shopOpen", "tutorialCalloutReady"})
        w.Bool(flag, false);
    auto linked = [&](const char* name) {
        auto it = links.scene.find(name);
        return it != links.scene.end() ? it->second : nullptr;
    };
    for (const char* object : {"playerNodeLocation", "menuBTN", "inventoryBTN"})
        w.Reference(object, builder, linked(object));
    // The layout settings. The secondary nodes' reach and spacing are the
    // map's own: the larger class defaults leave no room beside the path.
    // The left edge keeps level 1 in the fixed view and the tutorial's first
    // platform within reach of its start.
    w.Float("mapBoundsLeft", -1.6f).Float("mapBoundsRight", 5.0f).Float("mapBoundsTop", 0.7f).Float("mapBoundsBottom", -0.59f)
        .Float("numberOfCriticalNodes", 10.0f).Float("minVertDistanceBetweenCritNodes", 0.35f)
        .Float("maxVertDistanceBetweenCritNodes", 1.5f).Float("minHorizDistanceBetweenCritNodes", 0.2f)
        .Float("maxHorizDistanceBetweenCritNodes", 0.4f).Float("maxDistForSecondaryNodes", 0.8f)
        .Float("minDistanceForSecondaryNodes", 0.3f).Float("maxMoveDist", 1.2f).Float("characterOffset", 0.14f)
        .Float("nodeCounter", 0.0f);
    for (const char* object : {"lastNodeCritNode", "startingNode", "tutorialObject", "tutorialGambleNode"})
        w.Reference(object, builder, nullptr);
    for (const char* object : {"thePlayer", "moveBTN", "selectedNode", "theShopScript", "theGambleScript", "theGambleScreen", "spellBook",
             "spellBookBTN", "menu", "theInventory", "inventoryScript"})
        w.Reference(object, builder, linked(object));
    for (const char* flag : {"spellBookOpen", "inventoryOpen", "canOpenOrCloseSpells"})
        w.Bool(flag, false);
    for (const char* object : kMapSceneLinks)
        w.Reference(object, builder, linked(object));
    return w;
}

// The HUD's links: the ten texts in field order, the three bars, and what
// the battle and the bag's writers give it.
constexpr const char* kHudTexts[10] = {"playerHealthText", "playerDamageText", "playerDefenseText", "enemyHealthText", "enemyDamageText",
    "enemyDefenseText", "manaText", "currencyText", "nodeDifficultyText", "timeText"};
struct HudLinks
{
    const Object* mapScript = nullptr;
    const Object* eventScript = nullptr;
    const Object* inventory = nullptr;
    const Object* playerCharacter = nullptr;
    const Object* bars[3] = {}; // player health, enemy health, mana
    const Object* texts[10] = {};
};

FieldWriter UIscriptFields(const DataFolderBuilder& builder, const HudLinks& links)
{
    FieldWriter w;
    w.Int("playerHealthCurrent", 0).Int("playerHealthMax", 0).Int("playerDamage", 0).Int("playerItemDamage", 0)
        .Float("playerItemDefense", 0).Int("playerBonusDamage", 0).Int("playerTraitDamage", 0).Int("playerTraitRoll", 0)
        .Float("playerTraitDefense", 0).Int("playerDefense", 0).Float("playerDamageMultiplier", 1.0f).Float("playerReflectMult", 0)
        .Int("playerShieldCurrent", 0).Int("playerShieldMax", 0).Reference("playerShield", builder, nullptr).Int("manaCurrent", 0)
        .Int("manaMax", 0).Int("currentCurrency", 0).StringList("equippedPlayerTraits", {}).Int("enemyHealthCurrent", 0)
        .Int("enemyHealthMax", 0).Int("enemyDamage", 0).Int("enemyBonusDamage", 0).Int("enemyTraitDamage", 0).Int("enemyTraitRoll", 0)
        .Float("enemyBaseDefense", 0).Int("enemyDefense", 0).Float("enemyTraitDefense", 0).Float("enemyDamageMultiplier", 1.0f)
        .Float("enemyReflectMult", 0).Int("enemyShieldCurrent", 0).Int("enemyShieldMax", 0).Reference("enemyShield", builder, nullptr)
        .Bool("imAlive", true).Int("currentLevel", 1).Int("runTime", 0).Float("lastDamageDone", 0).Int("shakeTimer", 0)
        .Reference("theMapScript", builder, links.mapScript)
        .Reference("eventScript", builder, links.eventScript)
        .Reference("theInventoryScript", builder, links.inventory)
        .Reference("playerCharacter", builder, links.playerCharacter)
        .Reference("playerHealthBar", builder, links.bars[0])
        .Reference("enemyHealthBar", builder, links.bars[1])
        .Reference("manaBar", builder, links.bars[2]);
    for (int i = 0; i < 10; ++i)
        w.Reference(kHudTexts[i], builder, links.texts[i]);
    return w;
}

// The battle controller as the stand-in map's event screen holds it:
// disabled, no dice, no figures; the room's own writer lays out its fields.
FieldWriter StandInEventFields(const DataFolderBuilder& builder, const Object* map, const Object* ui)
{
    return EventBehaviorFields(builder, {{"theMapScript", map}, {"uiBehavior", ui}});
}

// The scene's main camera, orthographic, with the listener.
GameObject* AddGameCamera(GameBuild& game, const std::string& file, const char* name = "Main Camera")
{
    Transform* t = game.AddObject(file, name, At(nullptr, 0, 0));
    auto* camera = t != nullptr ? dynamic_cast<Camera*>(game.builder.CreateObject(file, Camera::kClassID)) : nullptr;
    if (camera == nullptr)
        return nullptr;
    t->SetLocalPosition(Vector3f(0, 0, kCameraZ));
    GameObject& go = *t->GetGameObjectPtr();
    go.SetTag(TagNumber("MainCamera"));
    camera->Reset();
    camera->SetEnabledFlag(true);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kCameraSize);
    camera->SetBackgroundColor(ColorRGBAf(0.08f, 0.07f, 0.16f, 1.0f));
    go.AppendComponentNoNotify(*camera);
    if (auto* ears = dynamic_cast<AudioListener*>(game.builder.CreateObject(file, AudioListener::kClassID)))
    {
        ears->Reset();
        ears->SetEnabledFlag(true);
        go.AppendComponentNoNotify(*ears);
    }
    game.Name(file, "camera", &go);
    return &go;
}

// The fade's 4×4 black texture lives in the scene's own file: script fields
// refer only within their file.
GameObject* AddFadeHolder(GameBuild& game, const std::string& file)
{
    Texture2D* texture = AddGeneratedTexture(game.builder, file, "fadeBlack", 4, 4, kTexFormatRGBA32, false, [](uint8_t* t, int, int) {
        t[0] = t[1] = t[2] = 0;
        t[3] = 255;
    });
    Transform* holder = game.AddObject(file, "fadeHolder");
    if (holder == nullptr)
        return nullptr;
    game.AddScript(file, *holder->GetGameObjectPtr(), "Fading", FadingFields(game.builder, texture));
    game.Name(file, "fadeHolder", holder->GetGameObjectPtr());
    return holder->GetGameObjectPtr();
}

void AddSounds(GameBuild& game, const std::string& file, const std::vector<const char*>& music, const std::vector<const char*>& effects,
    Transform* musicParent = nullptr)
{
    for (const char* loop : music)
        game.AddSound(file, loop, loop, "audioObject", loop == music.front(), musicParent);
    for (const char* effect : effects)
        game.AddSound(file, effect, effect, "sfxObject", false);
}

// A button: its picture, the label over it, and, where mouse messages reach
// it, a collider of its size.
GameObject* AddButton(GameBuild& game, const std::string& file, const char* name, const char* sprite, const char* label,
    const Placement& at, const char* tag, bool collider, const char* layer = "ui", int16_t order = 10)
{
    SpriteRenderer* plate = game.AddSprite(file, name, sprite, at, Layer(layer, order));
    if (plate == nullptr)
        return nullptr;
    GameObject& go = plate->GetGameObject();
    if (tag != nullptr)
        go.SetTag(TagNumber(tag));
    if (collider)
        game.AddBoxCollider2D(file, go, Vector2f(0.48f, 0.16f));
    if (label != nullptr && label[0] != '\0')
        game.AddText(file, (std::string(name) + "Label").c_str(), At(RootOf(plate), 0, 0), Centred(label, 0.09f, 20));
    game.Name(file, name, &go);
    return &go;
}

// A figure of stacked shapes: legs, body, head and hand, so that dressing
// shows; the four dressed parts are returned in `parts` (hood, upper body,
// lower body, staff).
Transform* AddFigure(GameBuild& game, const std::string& file, const char* name, const Placement& at, const char* layer,
    SpriteRenderer* parts[4])
{
    Transform* root = game.AddObject(file, name, at);
    if (root == nullptr)
        return nullptr;
    parts[2] = game.AddSprite(file, "lowerBody", "dress/mageLower", At(root, 0, -0.05f), Layer(layer, 1));
    parts[1] = game.AddSprite(file, "upperBody", "dress/mageUpper", At(root, 0, 0.01f), Layer(layer, 2));
    game.AddSprite(file, "head", "heroHead", At(root, 0, 0.07f), Layer(layer, 3));
    parts[0] = game.AddSprite(file, "hood", "dress/mageHood", At(root, 0, 0.1f), Layer(layer, 4));
    parts[3] = game.AddSprite(file, "staff", "dress/mageStaff", At(root, 0.07f, 0.0f), Layer(layer, 5));
    game.AddSprite(file, "hand", "heroHand", At(root, 0.06f, -0.01f), Layer(layer, 6));
    return root;
}

ParticleSystem* AddParticles(GameBuild& game, const std::string& file, const char* name, Transform* parent, Vector3f position)
{
    ParticleSystem* system = AddBurstParticleSystem(game.builder, file, position, game.spriteMaterial);
    if (system == nullptr)
        return nullptr;
    system->GetGameObject().SetName(name);
    if (parent != nullptr)
        if (Transform* t = system->GetGameObject().QueryComponentOfType<Transform>())
        {
            t->SetParent(parent);
            t->SetLocalPosition(position);
        }
    return system;
}

void AddFrontEnd(GameBuild& game)
{
    AddGameCamera(game, kFrontEnd);
    game.AddSprite(kFrontEnd, "logo", "logo", At(nullptr, 0, 0.2f));
    AddFadeHolder(game, kFrontEnd);
}

// The windows both levelSelect and the map show: the bag, the gambling
// table, the dungeon list and the shop's panel, each waiting below the
// screen. Their item logic is added by the items' writer through the names.
// A window's header band, drawn just behind it (the windows sort at 30):
// across the whole of a 16:9 view (5.7 wide) from below the HUD's band
// (whose bottom edge is at 1.08) to past the view's top. An open window then
// covers the whole upper part of the screen: no strip of the HUD, no icon of
// it without its number, no cut base title shows above or beside it.
// `spriteHeight` is the cap sprite's height in units.
void AddWindowCap(GameBuild& game, const std::string& file, SpriteRenderer* window, const char* sprite, float spriteHeight)
{
    if (window == nullptr)
        return;
    Placement place = At(RootOf(window), 0, 1.04f);
    place.scale = Vector3f(1.45f, 0.7f / spriteHeight, 1.0f);
    game.AddSprite(file, "windowCap", sprite, place, Layer("ui", 29));
}

void AddWindows(GameBuild& game, const std::string& file)
{
    // The bag and the four equipment slots.
    SpriteRenderer* bag = game.AddSprite(file, "inventoryWindow", "windowBoard", At(nullptr, kHiddenWindow.x, kHiddenWindow.y), Layer("ui", 30));
    if (bag != nullptr)
    {
        bag->GetGameObject().SetTag(TagNumber("inventory"));
        game.Name(file, "inventoryWindow", &bag->GetGameObject());
        AddWindowCap(game, file, bag, "windowCap", 0.3f);
        Transform* window = RootOf(bag);
        game.AddText(file, "inventoryTitle", At(window, 0, 1.1f), Centred("Inventory", 0.16f));
        game.AddText(file, "inventoryStats", At(window, -1.2f, 0.8f), Centred("", 0.1f));
        game.AddText(file, "inventoryGems", At(window, 1.2f, 0.8f), Centred("", 0.1f));
        const char* slots[4] = {"helm", "weapon", "spellbook", "armor"};
        for (int i = 0; i < 4; ++i)
        {
            SpriteRenderer* slot = game.AddSprite(file, slots[i], "slotFrame", At(window, -1.5f + float(i) * 0.35f, 0.4f), Layer("ui", 31));
            if (slot == nullptr)
                continue;
            GameObject& go = slot->GetGameObject();
            go.SetTag(TagNumber("inventorySlot"));
            Transform* t = RootOf(slot);
            SpriteRenderer* ring = game.AddSprite(file, "selectedIcon", "slotSelected", At(t, 0, 0), Layer("ui", 32));
            game.AddText(file, "slotText", At(t, 0, -0.14f), Centred("", 0.06f));
            game.AddSprite(file, "holder", "commonItemBG", At(t, 0, 0), Layer("ui", 32));
            game.AddSprite(file, "item", "bookHidden", At(t, 0, 0), Layer("ui", 33));
            game.AddScript(file, go, "selectionFollowerBehavior",
                SelectionFollowerFields(game.builder, ring != nullptr ? &ring->GetGameObject() : nullptr));
            game.Name(file, std::string("slot/") + slots[i], &go);
        }
        // A window's buttons sort in front of its panel (30), or the panel
        // hides their plates.
        AddButton(game, file, "equipBTN", "equipBTN", nullptr, At(window, 1.0f, -1.0f), "baseBTN", false, "ui", 34);
        AddButton(game, file, "sellBTN", "sellBTN", nullptr, At(window, 1.6f, -1.0f), "baseBTN", false, "ui", 34);
    }
    // The gambling table: two dice, six markers round the board, the
    // player's marker and the two buttons.
    SpriteRenderer* table = game.AddSprite(file, "gambleWindow", "windowBoard", At(nullptr, kHiddenWindow.x, kHiddenWindow.y), Layer("ui", 30));
    if (table != nullptr)
    {
        game.Name(file, "gambleWindow", &table->GetGameObject());
        AddWindowCap(game, file, table, "windowCap", 0.3f);
        Transform* window = RootOf(table);
        for (int d = 1; d <= 2; ++d)
        {
            const std::string name = "gambleDie" + std::to_string(d);
            if (SpriteRenderer* die = game.AddSprite(file, name.c_str(), "dialogDie1", At(window, -0.2f + float(d - 1) * 0.4f, -0.38f), Layer("ui", 33)))
                game.Name(file, name, &die->GetGameObject());
        }
        for (int m = 1; m <= 6; ++m)
        {
            const std::string name = "gambleMarker" + std::to_string(m);
            SpriteRenderer* marker = game.AddSprite(file, name.c_str(), name.c_str(), At(window, -1.25f + float(m - 1) * 0.5f, 0.4f), Layer("ui", 32));
            if (marker == nullptr)
                continue;
            game.AddSprite(file, "itemTypeObject", "gambleTypeGems", At(RootOf(marker), 0, 0.16f), Layer("ui", 33));
            game.Name(file, name, &marker->GetGameObject());
        }
        // The player's halo stands where a chest does: in front of the panel,
        // behind the chests and their icons.
        if (SpriteRenderer* player = game.AddSprite(file, "gamblePlayerMarker", "gamblePlayerMarker", At(window, -1.25f, 0.4f), Layer("ui", 31)))
            game.Name(file, "gamblePlayerMarker", &player->GetGameObject());
        // Plain plates: the table's script words them (Roll, Continue,
        // Keep; Quit, Claim).
        AddButton(game, file, "chanceBTN", "tableRollBTN", nullptr, At(window, -0.6f, -0.9f), "baseBTN", false, "ui", 34);
        AddButton(game, file, "acceptBTN", "tableQuitBTN", nullptr, At(window, 0.6f, -0.9f), "baseBTN", false, "ui", 34);
        // The title on a plate of its own, which the markers fall in behind,
        // high on the panel: the strip between it and the chests' icons is
        // the tutorial bubble's.
        game.AddSprite(file, "gambleTitlePlate", "titlePlate", At(window, 0, 1.2f, 0.6f), Layer("ui", 35));
        game.AddText(file, "gambleTitle", At(window, 0, 1.2f), Centred("Gamble", 0.16f));
        game.AddText(file, "gambleCost", At(window, 0, -0.6f), Centred("", 0.1f));
        // Below the won item's card, whose name reaches down to 0.12.
        game.AddText(file, "gambleResult", At(window, 0, -0.17f), Centred("", 0.1f));
    }
    if (SpriteRenderer* list = game.AddSprite(file, "dungeonListWindow", "windowPanel", At(nullptr, kHiddenWindow.x, kHiddenWindow.y), Layer("ui", 30)))
        game.Name(file, "dungeonListWindow", &list->GetGameObject());
    if (SpriteRenderer* shop = game.AddSprite(file, "shopWindow", "shopPanel", At(nullptr, kHiddenWindow.x, kHiddenWindow.y), Layer("ui", 30)))
    {
        game.Name(file, "shopWindow", &shop->GetGameObject());
        AddWindowCap(game, file, shop, "shopCap", 0.425f);
        game.AddSprite(file, "shopSign", "shopSign", At(RootOf(shop), 0, 1.0f), Layer("ui", 31));
        // Cream on the sign's dark orange, over 6:1.
        GlyphwellTextSettings title = Centred("SHOP", 0.14f);
        title.color[0] = 250;
        title.color[1] = 235;
        title.color[2] = 200;
        game.AddText(file, "shopTitle", At(RootOf(shop), 0, 1.0f), title);
    }
}

// The HUD's words: in front of its band (0) and bars, behind the windows.
constexpr int16_t kHudTextOrder = 5;
GlyphwellTextSettings HudWords()
{
    GlyphwellTextSettings words = Centred("", 0.08f);
    words.sortingOrder = kHudTextOrder;
    return words;
}
// A button that stays in use while a window is open (the map's Spells,
// Items (then Close), Menu and Move, the base screen's Back and Scores) is
// drawn in front of the windows (30 to 41), so that its plate and not only
// its word shows where they meet.
constexpr int16_t kOverWindows = 45;

// The HUD's ten texts under `parent`, spread along its top (hidden ones
// sit wherever their holder does).
float HudColumnX(int column) { return -1.8f + float(column) * 0.9f; }

// Five columns of two rows, each column about one thing: the player's
// health and defence, mana and damage, gems and stage, the enemy's health
// and defence, its damage and the time. The bars sit under the health and
// mana columns.
constexpr int kHudColumn[10] = {0, 1, 0, 3, 4, 3, 1, 2, 2, 4};
constexpr int kHudRow[10] = {0, 1, 1, 0, 0, 1, 0, 0, 1, 1};
float HudRowY(int row) { return row == 0 ? 1.45f : 1.3f; }

void AddHudTexts(GameBuild& game, const std::string& file, Transform* parent, HudLinks& links)
{
    for (int i = 0; i < 10; ++i)
    {
        const float x = HudColumnX(kHudColumn[i]), y = HudRowY(kHudRow[i]);
        // Over the HUD's band and the room, under the map's windows (30 and
        // up), which would otherwise show the second row on their tops.
        MonoBehaviour* text = game.AddText(file, kHudTexts[i], At(parent, x, y), HudWords());
        links.texts[i] = text;
        game.Name(file, kHudTexts[i], text);
    }
}

// The gambling table asks a map controller for the level and the HUD for
// the gems: a disabled controller on the camera, whose event screen is a
// hidden object with a disabled battle controller, and an enabled HUD on a
// hidden holder, whose Start loads the gems.
void AddGambleStandIn(GameBuild& game, const std::string& file)
{
    GameObject* camera = dynamic_cast<GameObject*>(game.Named(file, "camera"));
    Transform* hidden = game.AddObject(file, "gambleStandIn", At(nullptr, kHiddenWindow.x, kHiddenWindow.y));
    if (camera == nullptr || hidden == nullptr)
        return;
    Transform* screen = game.AddObject(file, "eventScreen", At(hidden, 0, 0));
    Transform* hudHolder = game.AddObject(file, "UI", At(hidden, 0, 0));
    if (screen == nullptr || hudHolder == nullptr)
        return;
    MonoBehaviour* map = game.AddScript(file, *camera, "mapScreenBehavior", MapScreenFields(game.builder, MapLinks()));
    HudLinks hud;
    hud.mapScript = map;
    AddHudTexts(game, file, hudHolder, hud);
    MonoBehaviour* ui = game.AddScript(file, *hudHolder->GetGameObjectPtr(), "UIscript", UIscriptFields(game.builder, hud));
    MonoBehaviour* event = game.AddScript(file, *screen->GetGameObjectPtr(), "eventBehavior", StandInEventFields(game.builder, map, ui));
    if (map == nullptr || ui == nullptr || event == nullptr)
        return;
    map->SetEnabledFlag(false);
    event->SetEnabledFlag(false);
    MapLinks links;
    links.eventScreen = screen->GetGameObjectPtr();
    links.eventScript = event;
    links.uiScript = ui;
    game.builder.SetTrailingBytes(*map, MapScreenFields(game.builder, links).Bytes());
    hud.eventScript = event;
    game.builder.SetTrailingBytes(*ui, UIscriptFields(game.builder, hud).Bytes());
    game.Name(file, "mapScreenBehavior", map);
    game.Name(file, "UIscript", ui);
}

void AddLevelSelect(GameBuild& game)
{
    const std::string file = kLevelSelect;
    AddFadeHolder(game, file);
    AddGameCamera(game, file);
    if (Transform* logic = game.AddObject(file, "logicHolder"))
    {
        logic->GetGameObjectPtr()->SetTag(TagNumber("logicHolder"));
        game.Name(file, "logicHolder", logic->GetGameObjectPtr());
    }
    game.AddSprite(file, "title", "titlePlate", At(nullptr, 0, 1.25f), Layer("ui", 5));
    // Behind the windows (the base screen's panels draw at 30), which open
    // over the title.
    GlyphwellTextSettings titleWords = Centred("Dice Dungeon", 0.2f);
    titleWords.sortingOrder = 6;
    game.AddText(file, "titleText", At(nullptr, 0, 1.25f), titleWords);
    // The main buttons and the options, each row in its holder.
    Transform* mainButtons = game.AddObject(file, "mainBTNs");
    struct Button
    {
        const char* name;
        const char* sprite;
        float x, y;
    };
    const Button buttons[] = {{"dungeonBTN", "dungeonBTN", 0.0f, -0.35f}, {"continueBTN", "continueBTN", 0.0f, -0.6f},
        {"gambleBTN", "gambleBTN", -1.1f, -0.35f}, {"shopBTN", "shopBTN", 1.1f, -0.35f}, {"inventoryBTN", "inventoryBTN", -1.1f, -0.6f},
        {"frontEndMenuBTN", "frontEndMenuBTN", 1.1f, -0.6f}, {"backBTN", "backBTN", -1.8f, 1.3f}};
    for (const Button& b : buttons)
        AddButton(game, file, b.name, b.sprite, nullptr, At(mainButtons, b.x, b.y), "baseBTN", false, "ui",
            std::string(b.name) == "backBTN" ? kOverWindows : 10);
    // Scores stays over an open window: wholly on its empty top right
    // corner (the windows reach 2.0 right of the centre and 1.5 above it),
    // not across its edge.
    AddButton(game, file, "leaderBoardBTN", "leaderBoardBTN", nullptr, At(mainButtons, 1.7f, 1.3f), nullptr, true, "ui", kOverWindows);
    Transform* menuButtons = game.AddObject(file, "menuBTNs", At(nullptr, kHiddenWindow.x, kHiddenWindow.y));
    const char* options[7][2] = {{"musicOnBTN", "Music On"}, {"musicOffBTN", "Music Off"}, {"soundOnBTN", "Sound On"},
        {"soundOffBTN", "Sound Off"}, {"tutorialOnBTN", "Tutorial On"}, {"tutorialOffBTN", "Tutorial Off"}, {"optionsBackBTN", "Back"}};
    for (int i = 0; i < 7; ++i)
    {
        const float x = i == 6 ? 0.0f : (i % 2 == 0 ? -0.35f : 0.35f);
        const float y = i == 6 ? -0.9f : 0.6f - float(i / 2) * 0.3f;
        AddButton(game, file, options[i][0], i % 2 == 0 ? "optionGreen" : "optionGrey", options[i][1], At(menuButtons, x, y),
            "frontEndOptionBTNs", true);
    }
    // The vignette: the hero facing the baddie, the hero's die and cast
    // point.
    SpriteRenderer* parts[4] = {};
    if (Transform* hero = AddFigure(game, file, "hero", At(nullptr, -1.4f, 0.35f, 3.0f), "Default", parts))
    {
        game.AddAnimator(file, *hero->GetGameObjectPtr(), "frontEndFigures");
        game.AddObject(file, "playerCastPoint", At(hero, 0.08f, 0.02f));
        if (SpriteRenderer* die = game.AddSprite(file, "playerDie", "dieFace6", At(nullptr, -0.8f, 0.2f)))
            AddParticles(game, file, "playerDieSparkles", RootOf(die), Vector3f(0, 0, 0));
    }
    if (SpriteRenderer* baddie = game.AddSprite(file, "baddie", "enemyDemonBody", At(nullptr, 1.4f, 0.35f, 3.0f)))
    {
        Transform* t = RootOf(baddie);
        game.AddSprite(file, "legs", "enemyDemonLegs", At(t, 0, -0.06f));
        game.AddSprite(file, "head", "enemyDemonHead", At(t, 0, 0.07f), Layer("Default", 1));
        game.AddAnimator(file, baddie->GetGameObject(), "frontEndFigures");
    }
    game.AddSprite(file, "vignette", "vignette", At(nullptr, 0, 0), Layer("event", 0));
    AddWindows(game, file);
    AddGambleStandIn(game, file);
    AddSounds(game, file, {"frontEndLoop", "gambleLoop", "gambleLoopMusi"},
        {"diceHit", "rollClicked", "diceLandingOnPosition", "collectObject", "victoryImpact", "fireHit"});
}

void AddIntro(GameBuild& game)
{
    const std::string file = kIntro;
    AddFadeHolder(game, file);
    AddGameCamera(game, file);
    // Everything under one root, which the story's shakes move.
    Transform* root = game.AddObject(file, "introRoot");
    if (root == nullptr)
        return;
    game.Name(file, "introRoot", root->GetGameObjectPtr());
    game.AddSprite(file, "sky", "introSky", At(root, 0, 0), Layer("Default", -10));
    game.AddSprite(file, "ground", "introGround", At(root, 0, -1.2f), Layer("Default", -5));
    game.AddSprite(file, "world", "introWorld", At(root, 0, 0.5f), Layer("Default", -8));
    for (int h = 1; h <= 2; ++h)
    {
        Transform* clouds = game.AddObject(file, ("cloudHolder" + std::to_string(h)).c_str(), At(root, 0, 1.0f - float(h) * 0.3f));
        for (int c = 0; c < 2; ++c)
            game.AddSprite(file, "cloud", "introCloud", At(clouds, -1.6f + float(c) * 3.2f + float(h) * 0.4f, 0), Layer("Default", -7));
    }
    SpriteRenderer* heroParts[4] = {};
    if (Transform* hero = AddFigure(game, file, "hero", At(root, -1.2f, -0.8f, 3.0f), "Default", heroParts))
    {
        game.AddAnimator(file, *hero->GetGameObjectPtr(), "introHero");
        game.Name(file, "hero", hero->GetGameObjectPtr());
    }
    if (SpriteRenderer* demon = game.AddSprite(file, "demon", "demonBody", At(root, 1.3f, 0.2f, 2.0f)))
    {
        Transform* t = RootOf(demon);
        game.AddSprite(file, "demonHead", "demonHead", At(t, 0, 0.22f), Layer("Default", 1));
        game.AddSprite(file, "demonHand", "demonHand", At(t, -0.2f, 0.0f), Layer("Default", 2));
        game.AddAnimator(file, demon->GetGameObject(), "introDemon");
        game.Name(file, "demon", &demon->GetGameObject());
    }
    // The die of fate: the story pushes it about with forces of its own.
    if (SpriteRenderer* die = game.AddSprite(file, "dieOfFate", "dieOfFate", At(root, -0.6f, -0.7f), Layer("Default", 3)))
    {
        game.AddRigidbody2D(file, die->GetGameObject(), 0.0f);
        game.Name(file, "dieOfFate", &die->GetGameObject());
    }
    for (int s = 1; s <= 2; ++s)
        AddParticles(game, file, ("sparkles" + std::to_string(s)).c_str(), root, Vector3f(-1.2f + float(s - 1) * 0.6f, -0.6f, 0));
    for (int c = 1; c <= 4; ++c)
        AddParticles(game, file, ("clouds" + std::to_string(c)).c_str(), root, Vector3f(-1.5f + float(c - 1) * 1.0f, 1.2f, 0));
    SpriteLook bars = Layer("ui", 50);
    game.AddSprite(file, "letterboxTop", "letterbox", At(nullptr, 0, 1.45f), bars);
    game.AddSprite(file, "letterboxBottom", "letterbox", At(nullptr, 0, -1.45f), bars);
    if (SpriteRenderer* holder = game.AddSprite(file, "storyTextHolder", "storyPanel", At(nullptr, 0, -1.2f), Layer("ui", 51)))
        if (MonoBehaviour* story = game.AddText(file, "storyText", At(RootOf(holder), 0, 0), Centred("", 0.1f)))
            game.Name(file, "storyText", story);
    AddSounds(game, file, {"introLoop"}, {"demonHit", "demonCharge", "worldDestroyed", "teleporting"});
}

void AddMap(GameBuild& game)
{
    const std::string file = kMap;
    AddFadeHolder(game, file);
    // The camera carries the map and its music: travel moves them together.
    GameObject* camera = AddGameCamera(game, file, "CameraAndLoop");
    Transform* cameraTransform = camera != nullptr ? camera->QueryComponentOfType<Transform>() : nullptr;
    AddSounds(game, file, {"battleLoop", "bossLoop", "gambleLoop"}, {}, cameraTransform);
    if (camera != nullptr)
        if (MonoBehaviour* map = game.AddScript(file, *camera, "mapScreenBehavior", MapScreenFields(game.builder, MapLinks())))
        {
            game.Name(file, "mapScreenBehavior", map);
            game.Defer([&game, map, file]() {
                MapLinks links;
                links.eventScreen = game.Named(file, "eventScreen");
                links.eventScript = game.Named(file, "eventBehavior");
                links.uiScript = game.Named(file, "UIscript");
                links.spellBookData = game.Named(file, "spellBookData");
                for (const char* name : {"menuBTN", "inventoryBTN", "thePlayer", "moveBTN", "theShopScript", "theGambleScript", "theGambleScreen", "spellBook",
                         "spellBookBTN", "menu", "theInventory", "inventoryScript"})
                    links.scene[name] = game.Named(file, std::string("map/") + name);
                for (const char* name : kMapSceneLinks)
                    links.scene[name] = game.Named(file, std::string("map/") + name);
                game.builder.SetTrailingBytes(*map, MapScreenFields(game.builder, links).Bytes());
            });
        }
    // The HUD's holder, which the battle's writer fills with its texts and
    // bars under the name "hud".
    if (Transform* hud = game.AddObject(file, "UI", At(cameraTransform, 0, 0)))
    {
        hud->SetLocalPosition(Vector3f(0, 0, 10));
        hud->GetGameObjectPtr()->SetTag(TagNumber("UI"));
        game.Name(file, "hud", hud->GetGameObjectPtr());
        Placement strip = At(hud, 0, 1.35f);
        strip.scale = Vector3f(1.5f, 0.9f, 1.0f);
        // The band, its words, icons and bars spread over the view's width,
        // which at 4:3 is three quarters of the 16:9 one they are laid out
        // on: the row keeps its order and its gaps in proportion, and its
        // ends stay on the screen.
        if (SpriteRenderer* band = game.AddSprite(file, "hudPanel", "hudPanel", strip, Layer("ui", 0)))
            AnchorInView(game, file, band->GetGameObject(), ViewAnchor::Stretch);
        HudLinks links;
        AddHudTexts(game, file, hud, links);
        for (const Object* text : links.texts)
            if (auto* words = dynamic_cast<const MonoBehaviour*>(text))
                AnchorInView(game, file, const_cast<MonoBehaviour*>(words)->GetGameObject(), ViewAnchor::Spread);
        // Each number's icon on its left, clear of the widest of them
        // ("100 / 100"): the enemy's on a red badge. An icon stands only
        // beside a number (the time has none in a run).
        const char* icons[10] = {"hudHealth", "hudDamage", "hudDefense", "hudEnemyHealth", "hudEnemyDamage", "hudEnemyDefense", "hudMana",
            "hudGems", "hudStage", "hudTime"};
        for (int i = 0; i < 10; ++i)
            if (SpriteRenderer* icon = game.AddSprite(file, icons[i], icons[i], At(hud, HudColumnX(kHudColumn[i]) - 0.33f, HudRowY(kHudRow[i])),
                    Layer("ui", kHudTextOrder)))
            {
                AnchorInView(game, file, icon->GetGameObject(), ViewAnchor::Spread);
                game.AddScript(file, icon->GetGameObject(), "textIconBehavior", TextIconFields(&game.builder, links.texts[i]));
            }
        const char* bars[3] = {"playerHealthBar", "enemyHealthBar", "manaBar"};
        const ColorRGBAf colours[3] = {ColorRGBAf(0.85f, 0.25f, 0.25f, 1), ColorRGBAf(0.85f, 0.25f, 0.25f, 1), ColorRGBAf(0.3f, 0.45f, 0.9f, 1)};
        const int barColumns[3] = {0, 3, 1};
        for (int i = 0; i < 3; ++i)
            if (Transform* bar = AddGameStatusBar(game, file, bars[i], At(hud, HudColumnX(barColumns[i]), 1.12f), colours[i]))
            {
                links.bars[i] = bar->GetGameObjectPtr();
                game.Name(file, bars[i], bar->GetGameObjectPtr());
                AnchorInView(game, file, *bar->GetGameObjectPtr(), ViewAnchor::Spread);
            }
        // The four stat read-outs beside the figure, at their distance to
        // the view's left edge.
        const char* readouts[4] = {"healthReadout", "damageReadout", "defenseReadout", "manaReadout"};
        for (int i = 0; i < 4; ++i)
            if (MonoBehaviour* text = game.AddText(file, readouts[i], At(hud, -1.9f, 0.9f - float(i) * 0.15f), HudWords()))
            {
                game.Name(file, readouts[i], text);
                AnchorInView(game, file, text->GetGameObject(), ViewAnchor::Edge);
            }
        if (MonoBehaviour* ui = game.AddScript(file, *hud->GetGameObjectPtr(), "UIscript", UIscriptFields(game.builder, links)))
        {
            game.Name(file, "UIscript", ui);
            // The battle's and the bag's objects come from their writers.
            game.Defer([&game, ui, links, file]() mutable {
                links.mapScript = game.Named(file, "mapScreenBehavior");
                links.eventScript = game.Named(file, "eventBehavior");
                links.inventory = game.Named(file, "inventory");
                links.playerCharacter = game.Named(file, "thePlayer");
                game.builder.SetTrailingBytes(*ui, UIscriptFields(game.builder, links).Bytes());
            });
        }
        struct MapButton
        {
            const char* name;
            float x, y;
        };
        for (const MapButton& b : {MapButton{"spellsBTN", -1.8f, -1.4f}, MapButton{"itemsBTN", -1.3f, -1.4f}, MapButton{"menuBTN", 1.8f, 0.95f}})
            AddButton(game, file, b.name, b.name, nullptr, At(hud, b.x, b.y, 0.8f), nullptr, true, "ui", kOverWindows);
        // Move stays on the screen while a window is open and is drawn over
        // the windows: it stands in the strip below the windows' lower edge
        // (-1.25), not on a panel's corner.
        AddButton(game, file, "moveBTN", "moveBTN", nullptr, At(hud, 1.75f, kMoveButtonY), nullptr, true, "ui", kOverWindows);
        if (SpriteRenderer* menu = game.AddSprite(file, "menuPanel", "windowPanel", At(hud, kHiddenWindow.x, kHiddenWindow.y, 0.5f), Layer("ui", 40)))
        {
            game.Name(file, "menuPanel", &menu->GetGameObject());
            AddButton(game, file, "quitBTN", "quitBTN", nullptr, At(RootOf(menu), 0, 0, 2.0f), nullptr, true, "ui", kOverWindows);
        }
        // The spell book: six icons on their slots. The panel is drawn over
        // every word of the screen it opens on (the room's, the bag's), its
        // icons and their words over it.
        // In front of the screen as well, so that its icons take the taps
        // over what lies under them.
        // Wider than high (2.72 by 1.65): open over the bag it covers the
        // selected item's lines whole (they reach 1.3 right of the centre),
        // and over the room it ends above the room's buttons.
        constexpr float kBookWidthScale = 0.68f, kBookHeightScale = 0.6f;
        Placement bookPlace = At(hud, kHiddenWindow.x, kHiddenWindow.y, kBookHeightScale);
        bookPlace.scale.x = kBookWidthScale;
        bookPlace.position.z = -0.5f;
        if (SpriteRenderer* book = game.AddSprite(file, "spellBookPanel", "windowPanel", bookPlace, Layer("ui", kSpellBookOrder)))
        {
            game.Name(file, "spellBookPanel", &book->GetGameObject());
            const char* spells[6] = {"spellFire", "spellIce", "spellHeal", "spellShield", "spellRollUp", "spellCrit"};
            for (int i = 0; i < 6; ++i)
            {
                // Square on the screen: the panel's stretch undone.
                Placement iconPlace = At(RootOf(book), (-1.25f + float(i) * 0.5f) * kBookHeightScale / kBookWidthScale, 0.2f, 1.6f);
                iconPlace.scale.x = 1.6f * kBookHeightScale / kBookWidthScale;
                if (SpriteRenderer* icon = game.AddSprite(file, ("spellIcon" + std::to_string(i + 1)).c_str(), spells[i], iconPlace,
                        Layer("ui", kSpellBookOrder + 1)))
                {
                    // Each stands for one die face: its label names the
                    // face's spell, a tap selects it.
                    GameObject& go = icon->GetGameObject();
                    go.SetTag(TagNumber("spellIcons"));
                    GlyphwellTextSettings words = Centred("", 0.05f);
                    words.sortingOrder = kSpellBookOrder + 2;
                    MonoBehaviour* label = game.AddText(file, "spellText", At(RootOf(icon), 0, -0.12f), words);
                    game.AddBoxCollider2D(file, go, Vector2f(0.14f, 0.14f));
                    game.AddScript(file, go, "spellIconBehavior", SpellIconFields(game.builder, i + 1, label));
                    game.Name(file, "spellIcon" + std::to_string(i + 1), &go);
                }
            }
        }
    }
    // The map figure, dressed like the battle figure.
    SpriteRenderer* parts[4] = {};
    if (Transform* figure = AddFigure(game, file, "mapCharacter", At(nullptr, 0, 0, 2.0f), "map", parts))
    {
        const Object* linked[4];
        for (int i = 0; i < 4; ++i)
            linked[i] = parts[i];
        ParticleSystem* sparkles = AddParticles(game, file, "mapCharacterSparkles", figure, Vector3f(0, 0, 0));
        game.AddScript(file, *figure->GetGameObjectPtr(), "mapCharacterBehavior",
            MapFigureFields(game.builder, linked, sparkles, figure->GetGameObjectPtr()));
        game.Name(file, "mapCharacter", figure->GetGameObjectPtr());
    }
    if (Transform* books = game.AddObject(file, "spellBookData"))
    {
        game.Name(file, "spellBookData", game.AddScript(file, *books->GetGameObjectPtr(), "spellBookData", SpellBookDataFields()));
    }
    AddWindows(game, file);
    if (SpriteRenderer* loading = game.AddSprite(file, "loadingScreen", "loadingScreen", At(nullptr, kHiddenWindow.x, kHiddenWindow.y), Layer("ui", 90)))
        game.Name(file, "loadingScreen", &loading->GetGameObject());
    for (int c = 1; c <= 6; ++c)
        game.Name(file, "mapClouds" + std::to_string(c),
            AddParticles(game, file, ("mapClouds" + std::to_string(c)).c_str(), nullptr, Vector3f(-2.5f + float(c - 1) * 1.0f, 1.0f, 0)));
    for (int d = 1; d <= 3; ++d)
        if (SpriteRenderer* cloud = game.AddSprite(file, ("animatingBG" + std::to_string(d)).c_str(), "cloud",
                At(nullptr, -2.0f + float(d - 1) * 2.0f, -1.1f + float(d % 2) * 0.3f, 2.0f), Layer("Default", -5)))
        {
            cloud->GetGameObject().SetTag(TagNumber("animatingBG"));
            game.AddAnimator(file, cloud->GetGameObject(), "animatingBG");
        }
    AddSounds(game, file, {},
        {"rollClicked", "victoryImpact", "diceLandingOnPosition", "teleportSound", "collectObject", "fireHit", "chargeSFX",
            "explosionSFX", "iceHit", "lightningHit", "critHit2", "diceHit23", "diceHit", "fireCharge", "iceCharge",
            "lightningCharge", "healCharge", "vampCharge", "reflectCharge", "shieldCharge", "rollUpCharge", "attackUpCharge",
            "critCharge"});
}

// gameOver and postGameScreen: the message, three buttons and the time.
void AddRunEnd(GameBuild& game, const std::string& file, const char* title, const char* music)
{
    AddFadeHolder(game, file);
    AddGameCamera(game, file);
    game.AddSprite(file, "titlePlate", "titlePlate", At(nullptr, 0, 1.0f, 1.5f), Layer("ui", 0));
    game.AddText(file, "title", At(nullptr, 0, 1.0f), Centred(title, 0.3f));
    const char* buttons[3][2] = {{"continueBTN", "continueBTN"}, {"retryBTN", "retryBTN"}, {"quitBTN", "levelSelectBTN"}};
    for (int i = 0; i < 3; ++i)
        AddButton(game, file, buttons[i][0], buttons[i][1], nullptr, At(nullptr, -1.2f + float(i) * 1.2f, -0.7f), nullptr, true);
    if (MonoBehaviour* text = game.AddText(file, "continueText", At(nullptr, -1.2f, -0.95f), Centred("", 0.08f)))
        game.Name(file, "continueText", text);
    // The run's report line, after a death as after the final boss.
    if (MonoBehaviour* text = game.AddText(file, "timeText", At(nullptr, 0, 0.3f), Centred("", 0.12f)))
        game.Name(file, "timeText", text);
    AddSounds(game, file, {music}, {"rollClicked"});
}
} // namespace

void AddGameScenes(GameBuild& game)
{
    AddFrontEnd(game);
    AddLevelSelect(game);
    AddIntro(game);
    AddMap(game);
    AddRunEnd(game, kGameOver, "Game over", "gameOverLoop");
    AddRunEnd(game, kPostGame, "Victory", "postGameLoop");
}

std::vector<std::pair<std::string, std::vector<std::string>>> SceneFieldLists()
{
    DataFolderBuilder none;
    return {
        {"Fading", FadingFields(none, nullptr).Names()},
        {"selectionFollowerBehavior", SelectionFollowerFields(none, nullptr).Names()},
        {"mapCharacterBehavior", MapFigureFields(none, nullptr).Names()},
        {"spellBookData", SpellBookDataFields().Names()},
        {"spellIconBehavior", SpellIconFields(none, 1, nullptr).Names()},
        {"mapScreenBehavior", MapScreenFields(none, MapLinks()).Names()},
        {"UIscript", UIscriptFields(none, HudLinks()).Names()},
        {"eventBehavior", StandInEventFields(none, nullptr, nullptr).Names()},
        {"viewAnchorBehavior", ViewAnchorFields(ViewAnchor::Spread, 0, 1, 0).Names()},
        {"textIconBehavior", TextIconFields(nullptr, nullptr, 0.0f).Names()},
    };
}
} // namespace GameData
