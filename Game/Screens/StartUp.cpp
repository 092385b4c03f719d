/*
 * Runs the two scenes shown before play: the logo screen and the story cutscene. Both are chains
 * of delayed calls, in which a step does its part and then schedules the next by method name. In
 * the cutscene Update runs beside that chain and moves the die according to the flags onPlayer,
 * onEnemy and spinning, which the steps switch as the die changes hands. A click cuts the cutscene
 * short; transitionStarted keeps the normal ending from starting a second fade and load. Left
 * alone, the cutscene's delays add up to about 29.5 seconds.
 */
#include "Game/Screens/StartUp.h"
#include <string>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Screens/Fading.h"
#include "Game/Screens/GameServices.h"
#include "Game/Screens/ProgressKeys.h"
#include "Game/Screens/ScreenCommon.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;
using namespace ScreenCommon;

namespace
{
// The ad service's identifier for this game.
constexpr const char* kAdGameId = "40217";

// Turning emission on also calls Play, because the flag alone does not start a stopped system.
// Turning it off ends new particles and lets the living ones run out.
void Emit(ParticleSystem* system, bool on)
{
    ScriptNullCheck(system)->set_enableEmission(on);
    if (on)
        system->Play();
}

// The step is found by its text, so the name must match one given in RegisterStartUpClasses.
void Next(MonoBehaviour* self, const char* step, float delay) { self->Invoke(S(step), delay); }
} // namespace

// ---- introBehavior ----

float introBehavior::LogoX(float aspect)
{
    // The limits are lower bounds, tested from wide to narrow: 16:9 is about 1.78 and gives 2.45,
    // 16:10 is 1.6 and gives 1.98, and 4:3 is about 1.33 and gives 1.75.
    if (aspect >= 1.7f)
        return 2.45f;
    if (aspect >= 1.5f)
        return 1.98f;
    return 1.75f;
}

void introBehavior::Start()
{
    Application::set_targetFrameRate(60);
    GameServices::InitializeAds(kAdGameId);
    ProgressKeys::ApplyStartValues();
    // The order of the two calls does not matter, only their delays: the fade starts at 2 seconds
    // and has 1 second before the scene changes.
    Invoke(S("beginGame"), 3.0f);
    Invoke(S("beginFade"), 2.0f);
    setUpUI();
}

void introBehavior::setUpUI()
{
    const float aspect = ScriptNullCheck(Camera::get_main())->get_aspect();
    // These limits repeat those in LogoX and must be changed together with them, or the printed
    // ratio will not fit the logo's place.
    Print(aspect >= 1.7f ? "16:9" : aspect >= 1.5f ? "3:2" : "4:3");
    const Vector3 at = PositionOf(vornLogo);
    // Only x depends on the screen shape; y stays as placed in the scene and z becomes 0.
    SetPosition(vornLogo, Vector3{LogoX(aspect), at.y, 0.0f});
}

void introBehavior::beginFade() { ScriptNullCheck(get_gameObject()->GetComponent<Fading>())->beginFade(1, true); }

void introBehavior::beginGame() { LoadScene("levelSelect"); }

// ---- introCutsceneBehavior2 ----

void introCutsceneBehavior2::Construct()
{
    MonoBehaviour::Construct();
    onPlayer = true;
}

void introCutsceneBehavior2::Start()
{
    // The resting heights must be saved before the two screens are moved to the middle below,
    // since moveBlackScreens slides them back to these values.
    topBlackScreenYpos = PositionOf(topBlackScreen).y;
    bottomBlackScreenYpos = PositionOf(bottomBlackScreen).y;
    PlayState(playerAnimator, "waitOffScreen");
    // The die is already at the player's hand but has no size, so it stays unseen until growDie.
    ScaleAt(dieOfFate, 0.0f, 0.0f, 0.0f);
    PlaceAt(topBlackScreen, 0.0f, 0.0f);
    PlaceAt(bottomBlackScreen, 0.0f, 0.0f);
    Next(this, "moveBlackScreens", 0.25f);
    ScriptNullCheck(storyText)->set_text(S(""));
    onPlayer = true;
    spinning = false;
    ScriptNullCheck(bossTeleportSparkles)->set_enableEmission(false);
    ApplySoundOptions();
}

void introCutsceneBehavior2::Update()
{
    // The die follows a hand by being placed again in each update, 0.1 above it. If both flags
    // were set, the demon's hand would win because it is written last.
    if (onPlayer)
    {
        const Vector3 hand = PositionOf(playerHand);
        SetPosition(dieOfFate, Vector3{hand.x, hand.y + 0.1f, hand.z});
    }
    if (onEnemy)
    {
        const Vector3 hand = PositionOf(demonHand);
        SetPosition(dieOfFate, Vector3{hand.x, hand.y + 0.1f, hand.z});
    }
    if (spinning)
    {
        ScriptNullCheck(ScriptNullCheck(dieOfFate)->GetComponent<Rigidbody2D>())->AddForce(Vector2{0.0f, -0.15f});
        // Scaled by frame time, so the turn is 600 degrees a second: at 60 frames a second, 10
        // degrees a frame.
        dieOfFate->get_transform()->Rotate(0.0f, 0.0f, -600.0f * Time::get_deltaTime());
    }
    // The first click alone counts. The fade starts after 0.4 seconds and the scene changes after
    // 1, while the story steps go on in between.
    if (!transitionStarted && Input::GetMouseButtonDown(0))
    {
        transitionStarted = true;
        Next(this, "switchToLevel1", 1.0f);
        Next(this, "startFade", 0.4f);
    }
}

// Sets the text and makes its holder pop up from nothing. This also brings the holder back after
// hideText, which just shrinks it to 0.
void introCutsceneBehavior2::Say(const char* line)
{
    ScriptNullCheck(storyText)->set_text(S(line));
    textChanged();
}

void introCutsceneBehavior2::textChanged()
{
    ScaleAt(storyTextHolder, 0.0f, 0.0f, 0.0f);
    ScaleTo(storyTextHolder, Vector3{1, 1, 1}, 0.25f, nullptr);
}

void introCutsceneBehavior2::hideText() { ScaleAt(storyTextHolder, 0.0f, 0.0f, 0.0f); }

void introCutsceneBehavior2::moveBlackScreens()
{
    MoveTo(topBlackScreen, 0.0f, topBlackScreenYpos, 1.0f, nullptr);
    MoveTo(bottomBlackScreen, 0.0f, bottomBlackScreenYpos, 1.0f, nullptr);
    // The delay equals the length of the slide, so the player enters when the screens are fully
    // open.
    Next(this, "movePlayerIn", 1.0f);
}

void introCutsceneBehavior2::movePlayerIn()
{
    PlayState(playerAnimator, "slideIn");
    Say("You are the Orbwright, a powerful wizard.");
    Next(this, "checkPocketPullDie", 3.0f);
}

void introCutsceneBehavior2::checkPocketPullDie()
{
    PlayState(playerAnimator, "revealDie");
    Next(this, "growDie", 1.5f);
}

void introCutsceneBehavior2::growDie()
{
    // Half size is the die's full size in this scene. The hand keeps carrying it while it grows,
    // because onPlayer is still set.
    ScaleTo(dieOfFate, Vector3{0.5f, 0.5f, 1.0f}, 1.0f, nullptr);
    Emit(diceSparkles, true);
    Say("It is up to you to protect the Die of Fate.");
    Next(this, "dieOfFateStory", 4.0f);
}

void introCutsceneBehavior2::dieOfFateStory()
{
    Say("It has the power to change fate itself.");
    Next(this, "slideInDemon", 4.5f);
}

void introCutsceneBehavior2::slideInDemon()
{
    // The move takes 0.5 seconds, the same as the delay below, so the impact comes as the demon
    // arrives. Change the two together.
    MoveTo(theEnemy, 0.46f, PositionOf(theEnemy).y, 0.5f, "easeInCirc");
    Next(this, "shakeScreenFromDemonImpact", 0.5f);
}

void introCutsceneBehavior2::shakeScreenFromDemonImpact()
{
    // Must be cleared before the die is thrown, or Update would put it back at the hand in the
    // next frame.
    onPlayer = false;
    // Puts the player at -0.46, the mirror image of the demon's 0.46, with the die between them at
    // x 0.
    PlaceAt(thePlayer, -0.46f, PositionOf(thePlayer).y);
    PlaceAt(dieOfFate, 0.0f, 0.895f);
    spinning = true;
    // One push upwards; from here Update adds a small downward force and the spin until
    // endDemonGrab.
    ScriptNullCheck(dieOfFate->GetComponent<Rigidbody2D>())->AddForce(Vector2{0.0f, 15.0f});
    PlayState(playerAnimator, "shockedPostImpact");
    ShakePosition(get_gameObject(), Vector3{0.4f, 0.4f, 0.4f}, 0.4f);
    Say("Oh no!");
    ScriptNullCheck(playerHead)->set_sprite(playerShocked);
    PlaySceneSound("demonHit");
    Next(this, "startDemonGrab", 1.0f);
}

void introCutsceneBehavior2::startDemonGrab()
{
    PlayState(demonAnimator, "bossGrab");
    Next(this, "endDemonGrab", 0.5f);
}

void introCutsceneBehavior2::endDemonGrab()
{
    // Hands the die over: Update now sets it at the demon's hand, and with spinning off it adds no
    // more force or turn.
    onEnemy = true;
    spinning = false;
    hideText();
    PlayState(playerAnimator, "playerRecover");
    ScriptNullCheck(playerHead)->set_sprite(playerNormal);
    Next(this, "demonPocketDice", 1.0f);
}

void introCutsceneBehavior2::demonPocketDice()
{
    PlayState(demonAnimator, "bossPocketDie");
    // Two steps are scheduled from here. The die starts to shrink at 0.5 seconds and is gone at 1,
    // before the channel starts at 1.5. shrinkDie schedules nothing, so the chain goes on through
    // startDemonChannel.
    Next(this, "shrinkDie", 0.5f);
    Next(this, "startDemonChannel", 1.5f);
}

void introCutsceneBehavior2::shrinkDie()
{
    // onEnemy stays set, so the die follows the hand while it shrinks out of sight.
    ScaleTo(dieOfFate, Vector3{0.0f, 0.0f, 1.0f}, 0.5f, nullptr);
    ScriptNullCheck(diceSparkles)->set_enableEmission(false);
}

void introCutsceneBehavior2::startDemonChannel()
{
    PlayState(demonAnimator, "bossCurseWorld");
    // A side step that ends by itself; darkenWorld carries the chain on.
    Next(this, "createBossSpellEffect", 0.25f);
    Next(this, "darkenWorld", 1.5f);
}

void introCutsceneBehavior2::createBossSpellEffect()
{
    const Vector3 at = PositionOf(theEnemy);
    SetPosition(ScriptNullCheck(InstantiateResource("enemyChargeUp")), Vector3{at.x, at.y + 0.2f, at.z});
    PlaySceneSound("demonCharge");
}

void introCutsceneBehavior2::darkenWorld()
{
    // The flash is made first, in the same call that swaps the sky and clouds beneath it.
    InstantiateResource("screenFlash");
    ScriptNullCheck(theSky)->set_sprite(graySky);
    Object::Destroy(blueCloudsHolder, 0.0f);
    // The grey clouds wait elsewhere in the scene and are brought in by height alone, keeping
    // their x.
    PlaceAt(greyCloudsHolder, PositionOf(greyCloudsHolder).x, 1.03f);
    PlayState(playerAnimator, "playerBlownBackByDemon");
    Say("The Demon Warluck took the die, find him and get it back!");
    PlaySceneSound("worldDestroyed");
    Next(this, "bossFloatThenFlyAway", 0.2f);
}

void introCutsceneBehavior2::bossFloatThenFlyAway()
{
    Emit(bossTeleportSparkles, true);
    PlayState(demonAnimator, "bossFlyAway");
    Next(this, "bossFlewOffScreen", 3.0f);
}

void introCutsceneBehavior2::bossFlewOffScreen()
{
    ScriptNullCheck(bossTeleportSparkles)->set_enableEmission(false);
    // Called directly, so the teleport starts in the same frame in which the boss's sparkles are
    // turned off.
    playerBeginTeleport();
}

void introCutsceneBehavior2::playerBeginTeleport()
{
    PlayState(playerAnimator, "beginTeleport");
    Next(this, "finishPlayerTeleport", 2.0f);
}

void introCutsceneBehavior2::finishPlayerTeleport()
{
    PlayState(playerAnimator, "finishTeleport");
    Next(this, "flashScreenForPlayer", 0.55f);
}

void introCutsceneBehavior2::flashScreenForPlayer()
{
    InstantiateResource("screenFlash");
    PlayState(playerAnimator, "teleportSparkleMovement");
    // After a click the fade and the load are already on their way, so they are not scheduled
    // again. Otherwise the fade gets 1 second, from 2.5 to 3.5.
    if (!transitionStarted)
    {
        Next(this, "startFade", 2.5f);
        Next(this, "switchToLevel1", 3.5f);
    }
    PlaySceneSound("teleporting");
    hideText();
}

// The fade time that StartSceneFade returns is not used here; the callers' fixed delays decide
// when the scene changes.
void introCutsceneBehavior2::startFade() { StartSceneFade(1); }

void introCutsceneBehavior2::switchToLevel1() { LoadScene("map"); }

void RegisterStartUpClasses(ScriptImage* image)
{
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    ScriptClassBuilder<introBehavior>(image, "", "introBehavior", monoBehaviour)
        .Field("vornLogo", &introBehavior::vornLogo)
        .Method<&introBehavior::Start>("Start", kScriptMethodPrivate)
        .Method<&introBehavior::setUpUI>("setUpUI")
        .Method<&introBehavior::beginFade>("beginFade")
        .Method<&introBehavior::beginGame>("beginGame");
    using C = introCutsceneBehavior2;
    // Steps run through Next have to be listed here under the exact text used there. Say is left
    // out because it is called directly and not by name.
    ScriptClassBuilder<C>(image, "", "introCutsceneBehavior2", monoBehaviour)
        .Field("thePlayer", &C::thePlayer)
        .Field("theEnemy", &C::theEnemy)
        .Field("playerAnimator", &C::playerAnimator)
        .Field("demonAnimator", &C::demonAnimator)
        .Field("playerHand", &C::playerHand)
        .Field("demonHand", &C::demonHand)
        .Field("dieOfFate", &C::dieOfFate)
        .Field("onPlayer", &C::onPlayer)
        .Field("onEnemy", &C::onEnemy)
        .Field("spinning", &C::spinning)
        .Field("diceSparkles", &C::diceSparkles)
        .Field("bossTeleportSparkles", &C::bossTeleportSparkles)
        .Field("topBlackScreen", &C::topBlackScreen)
        .Field("bottomBlackScreen", &C::bottomBlackScreen)
        .Field("topBlackScreenYpos", &C::topBlackScreenYpos)
        .Field("bottomBlackScreenYpos", &C::bottomBlackScreenYpos)
        .Field("storyText", &C::storyText)
        .Field("storyTextHolder", &C::storyTextHolder)
        .Field("theSky", &C::theSky)
        .Field("blueSky", &C::blueSky)
        .Field("graySky", &C::graySky)
        .Field("clouds1", &C::clouds1)
        .Field("clouds2", &C::clouds2)
        .Field("clouds1Grey", &C::clouds1Grey)
        .Field("clouds2Grey", &C::clouds2Grey)
        .Field("blueCloudsHolder", &C::blueCloudsHolder)
        .Field("greyCloudsHolder", &C::greyCloudsHolder)
        .Field("playerShocked", &C::playerShocked)
        .Field("playerNormal", &C::playerNormal)
        .Field("playerHead", &C::playerHead)
        .Field("transitionStarted", &C::transitionStarted)
        .Method<&C::Construct>(".ctor")
        .Method<&C::Start>("Start", kScriptMethodPrivate)
        .Method<&C::Update>("Update", kScriptMethodPrivate)
        .Method<&C::moveBlackScreens>("moveBlackScreens")
        .Method<&C::movePlayerIn>("movePlayerIn")
        .Method<&C::checkPocketPullDie>("checkPocketPullDie")
        .Method<&C::growDie>("growDie")
        .Method<&C::dieOfFateStory>("dieOfFateStory")
        .Method<&C::slideInDemon>("slideInDemon")
        .Method<&C::shakeScreenFromDemonImpact>("shakeScreenFromDemonImpact")
        .Method<&C::startDemonGrab>("startDemonGrab")
        .Method<&C::endDemonGrab>("endDemonGrab")
        .Method<&C::demonPocketDice>("demonPocketDice")
        .Method<&C::shrinkDie>("shrinkDie")
        .Method<&C::startDemonChannel>("startDemonChannel")
        .Method<&C::createBossSpellEffect>("createBossSpellEffect")
        .Method<&C::darkenWorld>("darkenWorld")
        .Method<&C::bossFloatThenFlyAway>("bossFloatThenFlyAway")
        .Method<&C::bossFlewOffScreen>("bossFlewOffScreen")
        .Method<&C::playerBeginTeleport>("playerBeginTeleport")
        .Method<&C::finishPlayerTeleport>("finishPlayerTeleport")
        .Method<&C::flashScreenForPlayer>("flashScreenForPlayer")
        .Method<&C::textChanged>("textChanged")
        .Method<&C::hideText>("hideText")
        .Method<&C::startFade>("startFade")
        .Method<&C::switchToLevel1>("switchToLevel1");
}
