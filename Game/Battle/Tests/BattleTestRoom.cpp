/*
 * Builds a complete battle room for each test: the live objects first, then the prefabs that the
 * scripts copy by path. The small makers return an object or behaviour with its own children
 * attached, and SetUp then fills in the references between the scripts by hand, which is why a
 * script is made before the lines that point to it. Objects come from Make or Prefab of the base
 * fixture, whose handles its TearDown releases, so nothing is freed here. The remaining helpers
 * read script state back as plain C++ values for the tests to compare.
 */
#include "Game/Battle/Tests/BattleTestRoom.h"
#include <algorithm>
#include "Game/Battle/BattleCallouts.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/awardBehavior.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/Battle/characterCalloutBehavior.h"
#include "Game/Battle/dieBehavior.h"
#include "Game/Battle/dieOfFateBehavior.h"
#include "Game/Battle/enemyBuildList.h"
#include "Game/Battle/eventBTNbehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Game/Screens/Fading.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "Game/Screens/SpriteEffects.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

namespace TE = TevloEngine;

namespace
{
Glyx::Glyphwell* AddText(TE::GameObject* object) { return object->AddComponent<Glyx::Glyphwell>(); }
} // namespace

// With a null parent the bar becomes a root object. The two child objects are always placed under
// the bar itself, so they move with it.
TE::GameObject* BattleTestRoom::MakeBar(const char* name, TE::GameObject* parent)
{
    TE::GameObject* bar = Make(name, parent);
    statusBarBehavior* behaviour = Add<statusBarBehavior>(bar);
    behaviour->mainBar = Make("mainBar", bar);
    behaviour->changeBar = Make("changeBar", bar);
    return bar;
}

// Reads the fill from the x scale of mainBar, so a scale of 0.25 means a quarter full. The object
// must carry a statusBarBehavior with mainBar set, as MakeBar leaves it; neither is checked.
float BattleTestRoom::BarFraction(TE::GameObject* bar)
{
    return bar->GetComponent<statusBarBehavior>()->mainBar->get_transform()->get_localScale().x;
}

characterBehavior* BattleTestRoom::MakeFigure(const char* name, float x, float y)
{
    TE::GameObject* figure = Make(name);
    Place(figure, x, y);
    // The name has to stay "Body": the clips made by FigureController move the child found under
    // that path.
    Make("Body", figure);
    auto* animator = static_cast<TE::Animator*>(AddEngine(figure, "Animator"));
    // Both figures get the same controller, because FigureController builds it once per test and
    // then returns the stored one.
    ScriptingObjectToObject<::Animator>(animator).SetRuntimeAnimatorController(FigureController());
    characterBehavior* behaviour = Add<characterBehavior>(figure);
    behaviour->myAnimator = animator;
    behaviour->castPoint = Make("castPoint", figure);
    // The cast point lies 0.3 towards the middle of the room, so its side depends on the sign of
    // x. Place takes world positions, hence the full sum: the player at (-1.2, -0.14) gets (-0.9,
    // 0.06), the enemy at (1.5, -0.14) gets (1.2, 0.06).
    Place(behaviour->castPoint, x + (x < 0 ? 0.3f : -0.3f), y + 0.2f);
    return behaviour;
}

// The bubble, shadow, flame and flash are made without a parent, so they are root objects that do
// not follow the die through the hierarchy. The die stores the current value of ui, so the display
// must exist before the first die is made.
dieBehavior* BattleTestRoom::MakeDie(const char* name, bool isGood, float x, float y)
{
    TE::GameObject* object = Make(name);
    Place(object, x, y);
    AddEngine(object, "SpriteRenderer");
    dieBehavior* die = Add<dieBehavior>(object);
    die->isGood = isGood;
    die->uiBehavior = ui;
    die->spellTextHolder = Make("bubble");
    die->spellText = AddText(die->spellTextHolder);
    die->myShadow = Make("shadow");
    die->diceFlame = Make("flame");
    AddEngine(die->diceFlame, "ParticleSystem");
    Add<particleBehavior>(die->diceFlame);
    die->whiteFlash = Make("flash");
    AddEngine(die->whiteFlash, "SpriteRenderer");
    return die;
}

void BattleTestRoom::SetUp()
{
    // The base part comes first: it prepares the managers, the clock and the builder that the
    // makers below depend on.
    BattleTestScene::SetUp();
    TE::GameObject* camera = Make("CameraAndLoop");
    AddEngine(camera, "Camera");
    SetTag(camera, "MainCamera");
    map = Add<mapScreenBehavior>(camera);
    // A stand-in for the room: the map's own level start, taps and camera
    // clamp stay out of the room's tests.
    map->set_enabled(false);
    map->currentLevel = 1;
    map->difficultyLevel = 1;
    TE::GameObject* screen = Make("eventScreen");
    battle = Add<eventBehavior>(screen);
    builder = Add<enemyBuildList>(screen);
    // The map, the room script and the enemy builder refer to each other in both directions, so
    // all three are created before any of these links is set.
    battle->theMapScript = map;
    battle->enemySetupScript = builder;
    builder->theEventScript = battle;
    builder->theMapScript = map;
    map->eventScreen = screen;
    map->theEventScript = battle;

    TE::GameObject* hud = Make("UI");
    ui = Add<UIscript>(hud);
    // The array holds the addresses of the display's fields, so the loop below writes a new text
    // into each field itself. A text field added to the display needs an entry here, or it keeps
    // its old value.
    Glyx::Glyphwell** texts[] = {&ui->playerHealthText, &ui->playerDamageText, &ui->playerDefenseText, &ui->enemyHealthText,
        &ui->enemyDamageText, &ui->enemyDefenseText, &ui->manaText, &ui->currencyText, &ui->nodeDifficultyText, &ui->timeText};
    for (Glyx::Glyphwell** text : texts)
        *text = AddText(Make("text", hud));
    ui->playerHealthBar = MakeBar("playerHealthBar", hud);
    ui->enemyHealthBar = MakeBar("enemyHealthBar", hud);
    ui->manaBar = MakeBar("manaBar", hud);
    ui->eventScript = battle;
    battle->uiBehavior = ui;
    map->theUIscript = ui;

    player = MakeFigure("thePlayer", -1.2f, -0.14f);
    enemy = MakeFigure("Skeleton(Clone)", 1.5f, -0.14f);
    battle->thePlayer = player->get_gameObject();
    battle->theEnemy = enemy->get_gameObject();
    ui->playerCharacter = battle->thePlayer;

    // Indexes 0 and 1 are the player's dice on the left, 2 and 3 the enemy's on the right. Tests
    // that use dice[] rely on this order.
    dice[0] = MakeDie("playerDie1", true, -0.6f, -0.5f);
    dice[1] = MakeDie("playerDie2", true, -0.3f, -0.5f);
    dice[2] = MakeDie("enemyDie1", false, 0.3f, -0.5f);
    dice[3] = MakeDie("enemyDie2", false, 0.6f, -0.5f);
    battle->playerDie1 = dice[0]->get_gameObject();
    battle->playerDie2 = dice[1]->get_gameObject();
    battle->enemyDie1 = dice[2]->get_gameObject();
    battle->enemyDie2 = dice[3]->get_gameObject();

    TE::GameObject* fade = Make("fadeHolder");
    Add<Fading>(fade);

    // The room screen's own parts: its texts, its three buttons waiting
    // above the view, the backdrop with the final victory's sky, and the
    // node being played, which the player's figure stands on.
    battle->myText = AddText(Make("myText", screen));
    battle->rollScores = AddText(Make("rollScores", screen));
    battle->nodeText = AddText(Make("nodeText", screen));
    battle->spellDescriptionText = AddText(Make("spellDescriptionText", screen));
    const char* const buttons[] = {"rollBTN", "reRollBTN", "acceptBTN"};
    const float buttonX[] = {0.0f, -0.8f, 0.8f};
    // Names, x positions and fields are matched by index: for i = 1, "reRollBTN" is placed at x =
    // -0.8 and stored in battle->reRollBTN. The three arrays must be changed together.
    TE::GameObject** slots[] = {&battle->rollBTN, &battle->reRollBTN, &battle->acceptBTN};
    for (int i = 0; i < 3; ++i)
    {
        TE::GameObject* button = Make(buttons[i], screen);
        Place(button, buttonX[i], 4.0f);
        AddEngine(button, "SpriteRenderer");
        Add<eventBTNbehavior>(button)->myText = AddText(Make("label", button));
        *slots[i] = button;
    }
    battle->battleScreenRenderer = static_cast<TE::SpriteRenderer*>(AddEngine(Make("backdrop", screen), "SpriteRenderer"));
    battle->battleClouds = Make("battleClouds", screen);
    TE::ParticleSystem** clouds[] = {&battle->blueClouds1, &battle->blueClouds2, &battle->blueClouds3};
    for (TE::ParticleSystem** cloud : clouds)
        *cloud = static_cast<TE::ParticleSystem*>(AddEngine(Make("blueClouds", screen), "ParticleSystem"));
    battle->dialog = Make("dialog", screen);
    node = Add<nodeBehavior>(Make("node"));
    Place(node->get_gameObject(), -2.0f, 0.5f);
    // The map and the room must point to the same node object, so that both agree on where the
    // player is.
    map->playerNodeLocation = node->get_gameObject();
    battle->nodeEventIsAt = node->get_gameObject();

    // The resource folder's prefabs.
    TE::GameObject* callout = Prefab("characterCallout");
    auto* body = static_cast<TE::Rigidbody2D*>(AddEngine(callout, "Rigidbody2D"));
    // With a gravity scale of zero the world's gravity does not pull this body down, which leaves
    // its motion to the scripts. The projectile and the treasure contents are set up the same way.
    ScriptingObjectToObject<::Rigidbody2D>(body).GetBody2D().SetGravityScale(0.0f);
    Add<characterCalloutBehavior>(callout)->theText = AddText(callout);

    TE::GameObject* projectile = Prefab("projectile");
    AddEngine(projectile, "SpriteRenderer");
    auto* flight = static_cast<TE::Rigidbody2D*>(AddEngine(projectile, "Rigidbody2D"));
    ScriptingObjectToObject<::Rigidbody2D>(flight).GetBody2D().SetGravityScale(0.0f);
    Add<projectileBehavior>(projectile);

    AddSpriteEffectPrefab();

    TE::GameObject* shield = Prefab("shield");
    Add<shieldBehavior>(shield)->myBar = MakeBar("shieldBar", shield);

    for (const char* burst : {"diceWinExplosion", "bossDeathExplosion"})
    {
        // Each burst's path is also its object's name, and both carry the same pair of components,
        // so another burst of this kind needs only its name in the list.
        TE::GameObject* prefab = Prefab(burst);
        AddEngine(prefab, "ParticleSystem");
        Add<particleBehavior>(prefab);
    }
    TE::GameObject* blood = Prefab("bloodObject");
    AddEngine(blood, "ParticleSystem");
    Add<bloodParticleBehavior>(blood);
    Add<dieOfFateBehavior>(Prefab("DoFboss"));

    // The room's own prefabs: banners, the chest and what it pays out.
    Add<winnerCalloutBehavior>(Prefab("winnerBanner"));
    {
        TE::GameObject* banner = Prefab("traitCallout");
        Add<traitCalloutBehavior>(banner)->myText = AddText(Make("text", banner));
    }
    {
        TE::GameObject* chest = Prefab("award");
        Add<awardBehavior>(chest)->myRenderer = static_cast<TE::SpriteRenderer*>(AddEngine(chest, "SpriteRenderer"));
    }
    {
        TE::GameObject* contents = Prefab("treasureContents");
        // This declaration reuses the name of the callout's body above, which is possible only
        // because the block gives it a scope of its own.
        auto* body = static_cast<TE::Rigidbody2D*>(AddEngine(contents, "Rigidbody2D"));
        ScriptingObjectToObject<::Rigidbody2D>(body).GetBody2D().SetGravityScale(0.0f);
        treasureContentsBehavior* text = Add<treasureContentsBehavior>(contents);
        text->myRenderer = static_cast<TE::SpriteRenderer*>(AddEngine(contents, "SpriteRenderer"));
        text->myText = AddText(Make("text", contents));
    }
    for (const char* plain : {"chestShadow", "blackScreenFlash", "screenFlash"})
        AddEngine(Prefab(plain), "SpriteRenderer");
}

// The cast is unchecked, so the component passed in must really be a Glyphwell text.
std::string BattleTestRoom::Text(TE::Component* text) { return U(static_cast<Glyx::Glyphwell*>(text)->get_text()); }

// Returns the texts from oldest to newest. If "5", "7" and "9" were made in that order, the search
// yields "9", "7", "5" and the reversal restores "5", "7", "9". With no callout alive the result
// is empty.
std::vector<std::string> BattleTestRoom::Callouts()
{
    std::vector<std::string> shown;
    ScriptArrayOf<TE::Object*>* all = TE::Object::FindObjectsOfType(TE::TypeOf<characterCalloutBehavior>());
    for (uintptr_t i = 0; i < ScriptArrayLength(all); ++i)
    {
        auto* callout = static_cast<characterCalloutBehavior*>(all->Data()[i]);
        // Inactive callouts are left out. What is collected is the script's writeThis field, not
        // the content of its text component.
        if (callout->get_gameObject()->get_activeInHierarchy())
            shown.push_back(U(callout->writeThis));
    }
    // Objects made at run time count their IDs down: the last made comes first.
    std::reverse(shown.begin(), shown.end());
    return shown;
}
