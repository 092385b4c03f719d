/*
 * Builds the game's shared prefabs into kPrefabFile, from screen flashes and bursts to enemies,
 * bars and spell displays. The usual path is to make a root, hang children under its Transform and
 * then add a script whose fields point at what was made, so the referenced objects have to exist
 * before the script. If a root cannot be made, that prefab is given up and the others go on.
 * AddGamePrefabs runs the builders, AddGameStatusBar lends the two-bar gauge to other files, and
 * PrefabFieldLists runs the same field functions without objects to learn the field names.
 */
#include <cstring>
#include <string>
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"
#include "Tools/DataBuilder/Game/GameSprites.h"
#include "Tools/DataBuilder/Game/GameWriters.h"
#include "Tools/DataBuilder/ParticleDataBuilder.h"

namespace GameData
{
namespace
{
const std::string kFile = kPrefabFile;

// For scripts written without fields. They still go through AddScript and still appear in
// PrefabFieldLists, there with an empty list of names.
FieldWriter EmptyFields() { return FieldWriter(); }

FieldWriter ScreenFlashFields(bool isBlackScreen)
{
    FieldWriter w;
    w.Bool("isBlackScreen", isBlackScreen);
    return w;
}

FieldWriter DieOfFateFields(const DataFolderBuilder& builder)
{
    FieldWriter w;
    w.Reference("theMapScript", builder, nullptr).Float("posX", 0.0f).Float("posY", 0.0f).Bool("spinning", false);
    return w;
}

// The sorting layer and order travel as script fields; AddBursts does not set them on the particle
// system itself.
FieldWriter ParticleFields(const char* sortingLayer, int32_t order)
{
    FieldWriter w;
    w.String("theSortingLayerName", sortingLayer).Int("theSortingOrder", order);
    return w;
}

// The boss passed here is the characterBehavior component on the same object, not the object
// itself.
FieldWriter BossDeathFields(const DataFolderBuilder& builder, const Object* boss)
{
    FieldWriter w;
    w.Reference("theBossScript", builder, boss);
    return w;
}

// Slots 0 and 1 are the two fire pictures, 2 and 3 the two ice ones. They start null, so an empty
// set can be passed when just the field names are wanted.
struct ProjectileSprites
{
    const Object* frames[4] = {};
};

FieldWriter ProjectileFields(const DataFolderBuilder& builder, const ProjectileSprites& s)
{
    FieldWriter w;
    w.Reference("fball1", builder, s.frames[0])
        .Reference("fball2", builder, s.frames[1])
        .Reference("ice1", builder, s.frames[2])
        .Reference("ice2", builder, s.frames[3]);
    return w;
}

// The callout starts with no words, with fadeValue at the top of a byte's range, and with both
// fading and falling switched off.
FieldWriter CalloutFields(const DataFolderBuilder& builder, const Object* text)
{
    FieldWriter w;
    w.Reference("theText", builder, text)
        .Float("fontSize", 2.67f)
        .Byte("fadeValue", 255)
        .Bool("canFade", false)
        .Float("gravityValue", -1.0f)
        .Float("maxDownwardSpeed", -0.5f)
        .Float("upwardSpeed", 3.5f)
        .Bool("isFalling", false)
        .String("writeThis", "")
        .String("theColor", "white");
    return w;
}

FieldWriter ShieldFields(const DataFolderBuilder& builder, const Object* bar)
{
    FieldWriter w;
    w.Reference("myBar", builder, bar);
    return w;
}

// Takes the game objects of the two bars, the main one first. The percentage counts to 100, so a
// new bar starts full.
FieldWriter StatusBarFields(const DataFolderBuilder& builder, const Object* mainBar, const Object* changeBar)
{
    FieldWriter w;
    w.Reference("mainBar", builder, mainBar).Reference("changeBar", builder, changeBar).Float("barPercentage", 100.0f).Float("tweenTime", 1.0f);
    return w;
}

// The effect's frame sets in the order the class stores them.
const char* const kFrameSetNames[] = {"fireCharge", "fireExplosion", "attackUpCharge", "attackUpSpell", "reflectCharge", "reflectSpell",
    "shieldCharge", "shieldSpell", "healCharge", "healSpell", "iceCharge", "iceExplosion", "vampCharge", "vampExplosion",
    "lightningCharge", "rollUpCharge", "rollUpSpell", "critCharge", "critGrow", "critSpi", "normalImpact", "critImpact"};

// The frame sprites by field name; `frame` gives the sprite for a name.
template<class FrameOf>
FieldWriter SpriteEffectFields(const DataFolderBuilder& builder, const Object* animator, const Object* renderer, FrameOf frame)
{
    // After these fields come sprite1 to sprite6 as null, then 22 sets of 4 frames and 6 lightning
    // frames, which makes 94 frame lookups.
    FieldWriter w;
    w.Reference("myAnimator", builder, animator)
        .Reference("mySpriteRenderer", builder, renderer)
        .Bool("followPoint", false)
        .Reference("followThisObject", builder, nullptr)
        .Float("flipMultiplier", 1.0f);
    for (int i = 1; i <= 6; ++i)
        w.Reference(("sprite" + std::to_string(i)).c_str(), builder, nullptr);
    for (const char* set : kFrameSetNames)
        for (int i = 1; i <= 4; ++i)
        {
            // One string serves as field name and picture name: "fireCharge" with i = 3 fills the
            // field fireCharge3 from the picture fireCharge3. Renaming a picture alone would
            // therefore cut it off from its field.
            const std::string name = set + std::to_string(i);
            w.Reference(name.c_str(), builder, frame(name));
        }
    // This set has six frames where the others have four, so it gets a loop of its own; it stands
    // last to keep the field order.
    for (int i = 1; i <= 6; ++i)
    {
        const std::string name = "lightningSpell" + std::to_string(i);
        w.Reference(name.c_str(), builder, frame(name));
    }
    return w;
}

// The effect is the script on the effect's root; the animated child's script reaches it through
// this reference.
FieldWriter SpriteAnimatorFields(const DataFolderBuilder& builder, const Object* effect)
{
    FieldWriter w;
    w.Reference("mySpriteScript", builder, effect);
    return w;
}

// The spell call-out's pictures and the texts it shows for each spell.
const char* const kSpellPictureFields[10] = {"fireSprite", "iceSpricte", "lightningSprite", "healSprite", "vampSprite", "reflectSprite",
    "shieldSprite", "rollUpSprite", "attackUpSprite", "critSprite"};
// The index pairs this list with kSpellPictureFields: 1 is the field iceSpricte with the picture
// spellIce. A new spell needs an entry at the same index in both and a line in kSpellDescriptions,
// and the count of 10 raised in the arrays and in the loops that use them.
const char* const kSpellPictures[10] = {"spellFire", "spellIce", "spellLightning", "spellHeal", "spellVamp", "spellReflect",
    "spellShield", "spellRollUp", "spellAttackUp", "spellCrit"};
// The percentages are plain words in these strings; nothing here ties them to the numbers the
// spells work with.
const std::pair<const char*, const char*> kSpellDescriptions[10] = {
    {"fireDescription", "Fire: Launch a fireball that deals 40% of your damage."},
    {"iceDescription", "Ice: A shard of ice that deals 18%-80% of your damage, based on roll."},
    {"lightningDescription", "Lightning: Summon a bolt that deals randomly deals 12%-120% of your damage."},
    {"healDescription", "Heal: Recovers 15% of your maximum health."},
    {"vampDescription", "Vamp: Drain 35% of your damage from the enemy and add it as health."},
    {"reflectDescription", "Refelct: Returns 90% of damage taken to your enemy."},
    {"shieldDescription", "Shield: Adds 20% of damage as defense."},
    {"rollUpDescription", "Roll Up: Adds +1 to your roll."},
    {"attackUpDescription", "Attack Up: Increase attack damage by 40%."},
    {"critDescription", "Crit: Increase damage dice damage by 50%."}};

// The pictures may be null, which writes ten null references; otherwise the array has to hold ten
// entries.
FieldWriter SpellCalloutFields(const DataFolderBuilder& builder, const Object* const pictures[10], const Object* text, const Object* renderer)
{
    FieldWriter w;
    for (int i = 0; i < 10; ++i)
        w.Reference(kSpellPictureFields[i], builder, pictures != nullptr ? pictures[i] : nullptr);
    // Inside this loop "text" is the description and hides the parameter of that name; after the
    // loop it means the text component again.
    for (const auto& [field, text] : kSpellDescriptions)
        w.String(field, text);
    w.Reference("theText", builder, text).Reference("theRenderer", builder, renderer);
    return w;
}

void AddFlashesAndMarkers(GameBuild& game)
{
    if (SpriteRenderer* marker = game.AddSpritePrefab("selector", "selector"))
        game.AddScript(kFile, marker->GetGameObject(), "selectorBehavior", EmptyFields());
    struct Flash
    {
        const char* name;
        ColorRGBAf color;
        bool black;
    };
    // Both flashes use the same picture and differ by tint: white at 0.8 opacity, black fully
    // opaque. The flag tells the script which of the two it is on.
    for (const Flash& flash : {Flash{"screenFlash", ColorRGBAf(1, 1, 1, 0.8f), false}, Flash{"blackScreenFlash", ColorRGBAf(0, 0, 0, 1), true}})
    {
        SpriteLook look;
        look.color = flash.color;
        look.sortingLayer = "ui";
        // Above the spell call-out, whose parts take 95 to 97 in the same layer, so a flash covers
        // it.
        look.sortingOrder = 100;
        if (SpriteRenderer* quad = game.AddSpritePrefab(flash.name, "screenFlash", Placement(), look))
            game.AddScript(kFile, quad->GetGameObject(), "screenFlashScript", ScreenFlashFields(flash.black));
    }
    // The die of fate the final boss leaves.
    SpriteLook die;
    // Sets just the order; the sorting layer stays at SpriteLook's default.
    die.sortingOrder = 10;
    if (SpriteRenderer* fate = game.AddSpritePrefab("DoFboss", "dieOfFate", Placement(), die))
        game.AddScript(kFile, fate->GetGameObject(), "dieOfFateBehavior", DieOfFateFields(game.builder));
}

// The bursts: one shot of particles each; the dice and chest bursts sit on
// the dice layer behind, the blood follows its path.
void AddBursts(GameBuild& game)
{
    // A null script means that the burst is left without one.
    struct Burst
    {
        const char* name;
        const char* script;
    };
    for (const Burst& burst : {Burst{"diceWinExplosion", "particleBehavior"}, Burst{"chestExplosion", "particleBehavior"},
             Burst{"frontEndShootExplosion", nullptr}, Burst{"bossDeathExplosion", nullptr}, Burst{"enemyChargeUp", nullptr},
             Burst{"bloodObject", "bloodParticleBehavior"}})
    {
        // AddPipBurst is given no name, so the object is named below and then registered as a
        // resource under that same name.
        ParticleSystem* system = AddPipBurst(game, kFile);
        if (system == nullptr)
            continue;
        GameObject& go = system->GetGameObject();
        go.SetName(burst.name);
        // Null is tested first because strcmp must not be given it, and comparing the pointers
        // would compare addresses, not letters. The order of -1 sorts these bursts behind whatever
        // lies at 0 in "eventDice". Another script name falls to the next branch and gets no
        // fields.
        if (burst.script != nullptr && std::strcmp(burst.script, "particleBehavior") == 0)
            game.AddScript(kFile, go, burst.script, ParticleFields("eventDice", -1));
        else if (burst.script != nullptr)
            game.AddScript(kFile, go, burst.script, EmptyFields());
        game.AddResource(burst.name, go);
    }
}

// The sixteen enemies: legs, body and head of the type's pictures on the
// battle controller ("DemonBoss" on its own, whose defeat drives the boss
// death), a cast point, and for bosses the death charge.
void AddEnemies(GameBuild& game)
{
    for (const char* type : kEnemyTypes)
        for (bool boss : {false, true})
        {
            // For the type "Demon" with boss set, the prefab is DemonBoss and its pictures are
            // enemyDemonBossBody, enemyDemonBossLegs and enemyDemonBossHead.
            const std::string name = std::string(type) + (boss ? "Boss" : "");
            const std::string pictures = "enemy" + name;
            // Drawn where the player's figure is, in front of the room's
            // backdrop (the room's layer, at order -10).
            SpriteRenderer* body = game.AddSpritePrefab(name, (pictures + "Body").c_str(), Placement(), Layer("event", 2));
            // The body is the prefab's root, so without it the legs, head and scripts have nothing
            // to hang on and this enemy is skipped.
            if (body == nullptr)
                continue;
            GameObject& go = body->GetGameObject();
            Transform* root = go.QueryComponentOfType<Transform>();
            // Legs sort at 1, the body at 2 and the head at 3, so where they meet the upper part
            // is drawn over the lower one.
            Placement legs;
            legs.parent = root;
            legs.position = Vector3f(0, -0.06f, 0);
            game.AddSprite(kFile, "legs", (pictures + "Legs").c_str(), legs, Layer("event", 1));
            Placement head;
            head.parent = root;
            head.position = Vector3f(0, 0.07f, 0);
            game.AddSprite(kFile, "head", (pictures + "Head").c_str(), head, Layer("event", 3));
            FigureLinks links;
            Placement cast;
            cast.parent = root;
            cast.position = Vector3f(-0.06f, 0.02f, 0);
            // An object with no picture that marks a place slightly up and to the left of the
            // figure's centre. If it cannot be made, the link keeps its default.
            if (Transform* point = game.AddObject(kFile, "castPoint", cast))
                links.castPoint = point->GetGameObjectPtr();
            if (boss)
            {
                Placement at;
                at.parent = root;
                if (Transform* holder = game.AddObject(kFile, "bossChargeDeathChargeHolder", at))
                {
                    links.holder = holder->GetGameObjectPtr();
                    for (int i = 0; i < 3; ++i)
                    {
                        // The burst is made without a parent, so it is named and moved under the
                        // holder afterwards.
                        ParticleSystem* charge = AddBurstParticleSystem(game.builder, kFile, Vector3f(0, 0, 0), nullptr);
                        if (charge == nullptr)
                            continue;
                        charge->GetGameObject().SetName(("chargeUp" + std::to_string(i + 1)).c_str());
                        if (Transform* t = charge->GetGameObject().QueryComponentOfType<Transform>())
                            t->SetParent(holder);
                        // The slot follows i, not the number made so far: if the second charge
                        // fails, the third still goes to charges[2].
                        links.charges[i] = charge;
                    }
                }
            }
            // Comes before the script below, which is written from the links. One figure has its
            // own controller; the others, the plain Demon included, share "battleCharacter".
            links.animator = game.AddAnimator(kFile, go, name == "DemonBoss" ? "DemonBoss" : "battleCharacter");
            // The result is kept because bossDeathBehavior points at this component, so
            // characterBehavior has to be added first.
            MonoBehaviour* figure = game.AddScript(kFile, go, "characterBehavior", CharacterFields(game.builder, links));
            if (name == "DemonBoss")
                game.AddScript(kFile, go, "bossDeathBehavior", BossDeathFields(game.builder, figure));
        }
}

// A spell's projectile: flies by its own velocity, so its body has no
// gravity.
void AddProjectile(GameBuild& game)
{
    SpriteLook look;
    look.sortingLayer = "eventDice";
    SpriteRenderer* ball = game.AddSpritePrefab("projectile", "projectileFire1", Placement(), look);
    if (ball == nullptr)
        return;
    GameObject& go = ball->GetGameObject();
    game.AddRigidbody2D(kFile, go, 0.0f);
    ProjectileSprites frames;
    // Same order as the slots of ProjectileSprites; a swap here would put an ice picture into a
    // fire field.
    const char* names[4] = {"projectileFire1", "projectileFire2", "projectileIce1", "projectileIce2"};
    for (int i = 0; i < 4; ++i)
        frames.frames[i] = game.SpriteIn(kFile, names[i]);
    game.AddScript(kFile, go, "projectileBehavior", ProjectileFields(game.builder, frames));
}

// The figure's floating words: a text that rises and falls by its body.
void AddCharacterCallout(GameBuild& game)
{
    // Small enough that a critical hit's "Crit! 13" over a figure stays
    // clear of the dice's words beside it.
    MonoBehaviour* text = game.AddText(kFile, "characterCallout", Placement(), Centred("", 0.2f));
    // The text's own object is the root of this prefab, not a child of one made earlier.
    if (text == nullptr)
        return;
    GameObject& go = text->GetGameObject();
    // A hit's "- 6" is light red, a heal's green: on a dark plate they read
    // over every room's backdrop.
    AddWordsPlate(game, kFile, go.QueryComponentOfType<Transform>(), Vector3f(0, 0, 0), text, 0.2f, "ui", 59);
    // Slowed by the air: a number rises a little over its figure and is
    // read there, below the HUD, instead of flying up over the HUD's bars.
    if (Rigidbody2D* body = game.AddRigidbody2D(kFile, go, 0.0f))
        body->GetBody2D().m_LinearDrag = kFloatingWordsDrag;
    game.AddScript(kFile, go, "characterCalloutBehavior", CalloutFields(game.builder, text));
    // Made by AddText and not as a prefab, so it is registered as a resource here, once its plate,
    // body and script are on it.
    game.AddResource("characterCallout", go);
}

// A bar of two stacked bars, both scaled along x from their left edge.
Transform* AddStatusBar(GameBuild& game, const std::string& file, const char* name, const Placement& at, ColorRGBAf colour)
{
    // Works in the file it is given, so the same code serves the prefabs and other files. It gives
    // null if the holding object cannot be made; a missing fill is written as a null reference and
    // the bar is still returned.
    Transform* bar = game.AddObject(file, name, at);
    if (bar == nullptr)
        return nullptr;
    Placement left;
    left.parent = bar;
    // The two fills start 0.16 to the left of the bar's centre while the frame stays centred, so
    // shrinking a fill moves its right end.
    left.position = Vector3f(-0.16f, 0, 0);
    // Over the band it lies on (the HUD's sorts at 0 in "ui"): at the same
    // order which of the two is drawn first is left to the order the
    // renderers were loaded in, and a scene loaded again drew the band over
    // the frame.
    SpriteLook frame;
    frame.color = ColorRGBAf(1, 1, 1, 1);
    frame.sortingLayer = "ui";
    frame.sortingOrder = 1;
    Placement middle;
    middle.parent = bar;
    game.AddSprite(file, "barFrame", "barFrame", middle, frame);
    // Copied from the frame, so the layer and the white tint carry over and just the order
    // changes.
    SpriteLook trailing = frame;
    trailing.sortingOrder = 2;
    SpriteLook main = frame;
    main.color = colour;
    // The main bar lies over the trailing one, which is seen where it reaches past the main bar's
    // end.
    main.sortingOrder = 3;
    SpriteRenderer* changeBar = game.AddSprite(file, "changeBar", "barChange", left, trailing);
    SpriteRenderer* mainBar = game.AddSprite(file, "mainBar", "barMain", left, main);
    // The change bar was made first, but the main bar is passed first, as StatusBarFields expects
    // it.
    game.AddScript(file, *bar->GetGameObjectPtr(), "statusBarBehavior",
        StatusBarFields(game.builder, mainBar != nullptr ? &mainBar->GetGameObject() : nullptr,
            changeBar != nullptr ? &changeBar->GetGameObject() : nullptr));
    return bar;
}

void AddShield(GameBuild& game)
{
    SpriteRenderer* icon = game.AddSpritePrefab("shield", "shieldIcon");
    if (icon == nullptr)
        return;
    Placement at;
    at.parent = icon->GetGameObject().QueryComponentOfType<Transform>();
    at.position = Vector3f(0, -0.1f, 0);
    Transform* bar = AddStatusBar(game, kFile, "shieldBar", at, ColorRGBAf(0.35f, 0.5f, 0.9f, 1));
    // The shield points at the bar's object, the same one that carries statusBarBehavior.
    game.AddScript(kFile, icon->GetGameObject(), "shieldBehavior", ShieldFields(game.builder, bar != nullptr ? bar->GetGameObjectPtr() : nullptr));
}

// The effect: the root keeps the frames, the animated child shows them and
// its clip events step them.
void AddSpriteEffect(GameBuild& game)
{
    // The root draws nothing itself. The child's renderer and animator are made first because the
    // root's script refers to both; the child's script comes last because it refers back to the
    // root's.
    Transform* root = game.AddPrefab("spriteEffect");
    if (root == nullptr)
        return;
    Placement at;
    at.parent = root;
    SpriteLook look;
    look.sortingLayer = "eventDice";
    look.sortingOrder = 5;
    SpriteRenderer* shown = game.AddSprite(kFile, "effectSprite", "normalImpact1", at, look);
    if (shown == nullptr)
        return;
    GameObject& child = shown->GetGameObject();
    Animator* animator = game.AddAnimator(kFile, child, "spriteEffect");
    // The lookup captures the game by reference, which is enough because it is called while the
    // fields are being built and is not kept.
    MonoBehaviour* effect = game.AddScript(kFile, *root->GetGameObjectPtr(), "spriteEffectBehavior",
        SpriteEffectFields(game.builder, animator, shown,
            [&game](const std::string& name) -> const Object* { return game.SpriteIn(kFile, name); }));
    // Sits on the child because clip events go to scripts on the animator's own object; from there
    // the reference leads to the script that holds the frames.
    game.AddScript(kFile, child, "spriteAnimatorBehavior", SpriteAnimatorFields(game.builder, effect));
}

// The spell call-out a spell-book tooltip opens: the spell's picture and
// its description.
void AddSpellCallout(GameBuild& game)
{
    // Opened from the item card's spell lines, over the card (80 to 90).
    SpriteLook panel;
    panel.sortingLayer = "ui";
    panel.sortingOrder = 95;
    Placement scaled;
    // The scale also acts on what hangs under this root: the picture's offset of 0.35 becomes 0.35
    // x 0.5 = 0.175, and the text's -0.2 becomes -0.1.
    scaled.scale = Vector3f(0.6f, 0.5f, 1);
    SpriteRenderer* back = game.AddSpritePrefab("spellCallout", "tooltipPanel", scaled, panel);
    if (back == nullptr)
        return;
    Transform* root = back->GetGameObject().QueryComponentOfType<Transform>();
    Placement at;
    at.parent = root;
    at.position = Vector3f(0, 0.35f, 0);
    // Copies the panel's layer; panel at 95, picture at 96 and words at 97 then stack in that
    // order.
    SpriteLook picture = panel;
    picture.sortingOrder = 96;
    // The fire picture is just the starting one; the script gets this renderer together with the
    // ten pictures.
    SpriteRenderer* renderer = game.AddSprite(kFile, "spellPicture", "spellFire", at, picture);
    Placement textAt;
    textAt.parent = root;
    textAt.position = Vector3f(0, -0.2f, 0);
    GlyphwellTextSettings words = Centred("", 0.12f);
    words.wordWrapping = true;
    words.lineLength = 1.6f;
    words.color[0] = words.color[1] = words.color[2] = 30;
    words.sortingOrder = 97;
    MonoBehaviour* text = game.AddText(kFile, "spellText", textAt, words);
    // The array is not initialised, so the loop has to fill all ten slots before the fields are
    // written.
    const Object* pictures[10];
    for (int i = 0; i < 10; ++i)
        pictures[i] = game.SpriteIn(kFile, kSpellPictures[i]);
    game.AddScript(kFile, back->GetGameObject(), "spellToolTipBehavior", SpellCalloutFields(game.builder, pictures, text, renderer));
}

// The save library's registration: the library makes a copy when it
// starts, whose component fills the library's type registry on waking and
// removes the copy on starting.
void AddSaveRegistration(GameBuild& game)
{
    // The prefab is named by a shared constant and not by a literal here, and it carries just its
    // script.
    if (Transform* root = game.AddPrefab(kVx2RegistrationResource))
        game.AddScript(kFile, *root->GetGameObjectPtr(), "Vx2Init", EmptyFields());
}
} // namespace

// The way in for other builders, as AddStatusBar is visible in this file alone. They pass their
// own file and placement and have to expect null.
Transform* AddGameStatusBar(GameBuild& game, const std::string& file, const char* name, const Placement& at, ColorRGBAf colour)
{
    return AddStatusBar(game, file, name, at, colour);
}

// None of these steps takes an object that another one made, so a prefab that is skipped does not
// hold up the rest.
void AddGamePrefabs(GameBuild& game)
{
    AddFlashesAndMarkers(game);
    AddBursts(game);
    AddEnemies(game);
    AddProjectile(game);
    AddCharacterCallout(game);
    AddShield(game);
    AddSpriteEffect(game);
    AddSpellCallout(game);
    AddSaveRegistration(game);
}

// Has one entry for each script class added above; a new class, or a new field function for an old
// one, has to be entered here too.
std::vector<std::pair<std::string, std::vector<std::string>>> PrefabFieldLists()
{
    // The field functions take a builder by reference, so an empty one is passed; the references
    // written with it are null.
    DataFolderBuilder none;
    // The return type is spelled out because a bare nullptr would make the lambda return nullptr_t
    // instead of an object pointer.
    auto noFrame = [](const std::string&) -> const Object* { return nullptr; };
    return {
        {"screenFlashScript", ScreenFlashFields(false).Names()},
        {"selectorBehavior", EmptyFields().Names()},
        {"characterBehavior", CharacterFields(none, FigureLinks()).Names()},
        {"bossDeathBehavior", BossDeathFields(none, nullptr).Names()},
        {"dieOfFateBehavior", DieOfFateFields(none).Names()},
        {"particleBehavior", ParticleFields("", 0).Names()},
        {"bloodParticleBehavior", EmptyFields().Names()},
        {"projectileBehavior", ProjectileFields(none, ProjectileSprites()).Names()},
        {"characterCalloutBehavior", CalloutFields(none, nullptr).Names()},
        {"shieldBehavior", ShieldFields(none, nullptr).Names()},
        {"statusBarBehavior", StatusBarFields(none, nullptr, nullptr).Names()},
        {"spriteEffectBehavior", SpriteEffectFields(none, nullptr, nullptr, noFrame).Names()},
        {"spriteAnimatorBehavior", SpriteAnimatorFields(none, nullptr).Names()},
        {"spellToolTipBehavior", SpellCalloutFields(none, nullptr, nullptr, nullptr).Names()},
        {"Vx2Init", EmptyFields().Names()},
    };
}
} // namespace GameData
