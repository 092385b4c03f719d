/*
 * Runs the base screen between runs: its opening animation, its windows and options, and the start
 * of a new or continued run. A baseBTNbehavior polls the mouse, tests its own rectangle and,
 * outside the map scene, passes its object to baseBehavior::clickDetected, which asks allowClick
 * and then dispatches on the object's name. The four window flags decide which clicks count, while
 * windows are shown and hidden by moving them and buttons mostly by scaling them. Choices reach
 * the next scene through the stored progress keys, so these have to be written before that scene
 * loads. The file ends by registering the script classes and giving the items code two hooks back
 * into this screen.
 */
#include "Game/Screens/BaseScreen.h"
#include <string>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Items/ItemsHooks.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Items/sliderBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "Game/Screens/ProgressKeys.h"
#include "Game/Screens/ScreenCommon.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Audio/AudioApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "Runtime/Core/LogAssert.h"

using namespace TevloEngine;
using namespace GameText;
using namespace ScreenCommon;
namespace PK = ProgressKeys;

namespace
{
// Height at which closed windows are parked. Openers place a window at 0, 0 and closeWindows sends
// it back here, so a closed window still exists and its components can still be reached.
constexpr float kHiddenY = -5.0f;

// A null ease is allowed: the name lookup then gets an empty string instead of a null pointer.
TweenKit::TweenOptions Over(float time, const char* ease)
{
    TweenKit::TweenOptions options;
    options.time = time;
    options.ease = TweenKit::EaseFromName(ease != nullptr ? ease : "");
    return options;
}

// The vignette's particles are decoration: a scene without them still runs.
void Emit(ParticleSystem* system, bool on)
{
    if (Object::op_Implicit(system))
        system->set_enableEmission(on);
}

void SoundMuted(const char* objectName, bool muted)
{
    GameObject* holder = GameObject::Find(S(objectName));
    if (!Object::op_Implicit(holder))
        return;
    if (auto* source = holder->GetComponent<AudioSource>(); Object::op_Implicit(source))
        source->set_mute(muted);
}

// Turns a missing object, a missing component and one that fails the engine's own validity test
// into a plain null, so callers can rely on an ordinary pointer check.
template<class T>
T* On(GameObject* object)
{
    if (!Object::op_Implicit(object))
        return nullptr;
    T* found = object->GetComponent<T>();
    return Object::op_Implicit(found) ? found : nullptr;
}

bool NameIs(GameObject* object, const char* name) { return Is(ScriptNullCheck(object)->get_name(), name); }

// The callback is a plain function pointer, so a lambda passed here cannot capture anything. A
// null result array counts as no matches.
void ForTagged(const char* tag, void (*each)(GameObject*))
{
    ScriptArrayOf<GameObject*>* found = GameObject::FindGameObjectsWithTag(S(tag));
    for (uintptr_t i = 0; found != nullptr && i < ScriptArrayLength(found); ++i)
        each(found->Data()[i]);
}

// Does nothing when the object is no base button or has no text component. The items code reaches
// this same function through the setBaseButtonText hook.
void SetButtonText(GameObject* button, ScriptString* text)
{
    if (baseBTNbehavior* b = On<baseBTNbehavior>(button); b != nullptr && Object::op_Implicit(b->myText))
        b->myText->set_text(text);
}

// The hook's signature carries a MonoBehaviour, and the cast is unchecked: the caller must pass a
// live baseBehavior.
void CloseBaseWindows(MonoBehaviour* base) { static_cast<baseBehavior*>(base)->closeWindows(); }
} // namespace

// ---- baseBehavior ----

void baseBehavior::Start()
{
    PK::Write(PK::kRunTime, 0);
    PK::Write(PK::kCurrentGameLevel, 0);
    PK::Write(PK::kLoadFromCheckpoint, 0);
    SetButtonText(continueBTN, S("CONTINUE [" + Int(PK::Read(PK::kCurrentCheckpoint)) + "]"));
    ApplySoundOptions();
    // These four start at zero width and height and are brought back one after another by
    // growBTNs, which slideTitleUp calls once the two-second wait below is over.
    for (GameObject* button : {dungeonBTN, optionsBTN, leaderBoardBTN, shopBTN})
        ScaleAt(button, 0.0f, 0.0f, 1.0f);
    Invoke(S("slideTitleUp"), 2.0f);
    PlayState(heroAnimator, "frontEndPlayerCharge");
    ScaleAt(playerDie, 0.0f, 0.0f, 0.0f);
    // An unfinished tutorial drops the stored resume point. This has to come before the check
    // below, which would otherwise go straight back to the map in the middle of the tutorial.
    if (PK::Read(PK::kCurrentTutorialCallout) != PK::kTutorialFinished)
        PK::Write(PK::kResumeSet, 0);
    if (PK::IsSet(PK::kResumeSet))
        LoadScene("map");
}

// Each call turns the die by 10 degrees, so 36 calls make a full turn and the speed follows the
// frame rate.
void baseBehavior::Update()
{
    // A turn per frame, as the vignette was timed.
    if (Object::op_Implicit(playerDie))
        playerDie->get_transform()->Rotate(0.0f, 0.0f, -10.0f);
}

// Decides from the name and the window flags whether a click counts: openers need every window
// closed, the back button needs one open, and a window's own buttons need that window's flag.
bool baseBehavior::allowClick(ScriptString* buttonName)
{
    const std::string name = U(buttonName);
    Print(name + " btn clicked");
    // The options open over the base screen, not over a window: their
    // buttons would lie under the window's card and over its own buttons.
    if (name == "gambleBTN" || name == "shopBTN" || name == "dungeonBTN" || name == "continueBTN" || name == "frontEndMenuBTN")
        return !AnyWindowOpen();
    if (name == "backBTN")
    {
        Print("back btn clicked");
        return AnyWindowOpen();
    }
    if (name == "acceptBTN" || name == "chanceBTN")
    {
        Print("back btn clicked");
        return gambleOpen;
    }
    if (name == "enterBTN")
        return dungeonOpen;
    if (name == "equipBTN" || name == "sellBTN")
        return inventoryOpen;
    // Names without a rule above, inventoryBTN among them, are accepted whatever is open.
    return true;
}

// Dispatch is by the object's name in the scene, so renaming a button object there disconnects it
// from its action. Once openDungeon has set transitioningToGame, further clicks are dropped, which
// keeps a second press from starting the run again.
void baseBehavior::clickDetected(GameObject* button)
{
    ScriptString* name = ScriptNullCheck(button)->get_name();
    if (!allowClick(name) || transitioningToGame)
        return;
    const std::string n = U(name);
    if (n == "gambleBTN")
        openGamble();
    else if (n == "continueBTN")
        loadFromCheckpoint();
    else if (n == "shopBTN")
        openShop();
    else if (n == "dungeonBTN")
        openDungeon();
    else if (n == "inventoryBTN")
        openInventory();
    else if (n == "backBTN")
        closeWindows();
    else if (n == "frontEndMenuBTN")
        openOptions();
    else if (n == "chanceBTN")
        ScriptNullCheck(Table())->rollBTNpressed();
    else if (n == "acceptBTN")
        ScriptNullCheck(Table())->acceptBTNpressed();
    else if (n == "enterBTN")
        ScriptNullCheck(theDungeonScript)->enterBTNclicked();
    else if (n == "equipBTN")
        ScriptNullCheck(Bag())->equipBTNclicked();
    else if (n == "sellBTN")
        ScriptNullCheck(Bag())->sellBTNclicked();
}

// Looked up afresh on each call and null when the window object or its component is missing, so
// callers test the result or null-check it.
inventory* baseBehavior::Bag() { return On<inventory>(theInventory); }

// The directly assigned script wins; the component on the gambling window is the fallback.
gambleBehavior* baseBehavior::Table()
{
    if (Object::op_Implicit(theGamebleScript))
        return theGamebleScript;
    return On<gambleBehavior>(theGambleScreen);
}

void baseBehavior::openGamble()
{
    // The table closes itself: opened without one, the screen could never
    // leave the window.
    if (Table() == nullptr)
    {
        ErrorString("the base screen has no gambling table");
        return;
    }
    // No back button is raised here, unlike for the shop and the inventory, because the table ends
    // its own session. The screen is in place and the flag set before the table is set up.
    gambleOpen = true;
    PlaceAt(theGambleScreen, 0.0f, 0.0f);
    hideBasicBTNs();
    ScriptNullCheck(Table())->setUpGamble(1);
}

void baseBehavior::openShop()
{
    // Covers direct calls to this method; a click on the shop button has already been refused by
    // allowClick while a window is open.
    if (shopOpen)
        return;
    shopOpen = true;
    PlaceAt(theShop, 0.0f, 0.0f);
    showBackBTN();
    hideBasicBTNs();
}

void baseBehavior::openInventory()
{
    // Without its bag the window would open empty, its buttons refused.
    if (Bag() == nullptr)
    {
        ErrorString("the base screen has no inventory");
        return;
    }
    inventoryOpen = true;
    PlaceAt(theInventory, 0.0f, 0.0f);
    showBackBTN();
    hideBasicBTNs();
    ScriptNullCheck(Bag())->inventoryOpened();
}

void baseBehavior::closeWindows()
{
    // Swaps the table's music back for the front-end loop. It must read gambleOpen before the
    // flags are cleared below, or the gambling music would play on.
    if (gambleOpen)
    {
        SoundMuted("gambleLoopMusi", true);
        StopSceneSound("gambleLoop");
        SoundMuted("frontEndLoop", false);
        PlaySceneSound("frontEndLoop");
    }
    shopOpen = dungeonOpen = gambleOpen = inventoryOpen = false;
    hideBackBTN();
    // Whichever window was open, all four are parked; for the closed ones this changes nothing.
    // The bag and the dungeon list are likewise told to close even if they were not the open
    // window.
    for (GameObject* window : {theShop, theInventory, theGambleScreen, theDungeonSelect})
        PlaceAt(window, 0.0f, kHiddenY);
    showBasicBTNs();
    if (inventory* bag = Bag())
        bag->inventoryClosed();
    if (Object::op_Implicit(theDungeonScript))
        theDungeonScript->closeDungeon();
}

void baseBehavior::openOptions()
{
    // Repaints the option buttons from the stored settings before they slide into view, since the
    // keys may have changed since they were last drawn.
    ForTagged("frontEndOptionBTNs", [](GameObject* option) {
        if (auto* b = On<frontEndMenuBTNbehavior>(option))
            b->setButtons();
    });
    // The main and option groups trade places sideways: one stands at x 0 while the other waits at
    // x -5. closeOptions makes the opposite swap.
    PlaceAt(mainBTNs, -5.0f, 0.0f);
    PlaceAt(menuBTNs, 0.0f, 0.0f);
}

void baseBehavior::closeOptions()
{
    PlaceAt(mainBTNs, 0.0f, 0.0f);
    PlaceAt(menuBTNs, -5.0f, 0.0f);
}

void baseBehavior::showBasicBTNs()
{
    for (GameObject* button : {shopBTN, inventoryBTN, gambleBTN, dungeonBTN, continueBTN})
        ScaleAt(button, 1.0f, 1.0f, 1.0f);
}

// Only the width goes to zero, which hides the button and also disables it: Hit needs a distance
// strictly smaller than the half width, and nothing is smaller than zero. showBasicBTNs must
// restore the same five buttons.
void baseBehavior::hideBasicBTNs()
{
    for (GameObject* button : {shopBTN, inventoryBTN, gambleBTN, dungeonBTN, continueBTN})
        ScaleAt(button, 0.0f, 1.0f, 1.0f);
}

// Only the height changes, -1.386 when shown and -3.0 when hidden; x is read back from the button
// so that its place in the scene is kept.
void baseBehavior::showBackBTN() { PlaceAt(backBTN, PositionOf(backBTN).x, -1.386f); }
void baseBehavior::hideBackBTN() { PlaceAt(backBTN, PositionOf(backBTN).x, -3.0f); }

void baseBehavior::loadFromCheckpoint()
{
    const int32_t checkpoint = PK::Read(PK::kCurrentCheckpoint);
    // A checkpoint below 2 has nothing to skip, so it becomes an ordinary new run. With checkpoint
    // 5, both level keys get 5, the previous run's stats are requested and the map loads at once,
    // without the attack animation.
    if (checkpoint < 2)
    {
        openDungeon();
        return;
    }
    PK::Write(PK::kLoadFromCheckpoint, 1);
    PK::Write(PK::kDungeonLevel, checkpoint);
    PK::Write(PK::kCurrentGameLevel, checkpoint);
    PK::Write(PK::kUsePreviousRunStats, 1);
    LoadScene("map");
}

// Starts a new run from level 1 rather than opening a window. Both timers count from now, so
// finishAnimation runs first, at 0.15 seconds, and finishTransitionToGame follows at 0.4.
void baseBehavior::openDungeon()
{
    transitioningToGame = true;
    Invoke(S("finishTransitionToGame"), 0.4f);
    Invoke(S("finishAnimation"), 0.15f);
    PlayState(heroAnimator, "playerSpell1Shoot");
    ScaleAt(playerDie, 1.0f, 1.0f, 0.0f);
    Emit(dieParticles, true);
    Emit(playerParticles, false);
    // The flight is given 0.7 seconds, but finishAnimation shrinks the die to nothing at 0.15, so
    // what the player sees is its first part followed by the impact on the enemy.
    TweenKit::MoveTo(ScriptNullCheck(playerDie), Vector3{PositionOf(baddie).x, 0.0f, 0.0f}, TweenKit::kMoveX, Over(0.7f, nullptr));
    const Vector3 cast = PositionOf(playerCastPoint);
    SetPosition(ScriptNullCheck(InstantiateResource("frontEndShootExplosion")), Vector3{cast.x, cast.y + 0.1f, cast.z});
    PK::Write(PK::kTotalNodesVisited, 0);
}

// The impact half of the attack begun in openDungeon: the effect appears on the enemy as the die
// vanishes and its particles stop.
void baseBehavior::finishAnimation()
{
    MakeSpriteEffect(baddie, false, "frontEndImpact");
    ScaleAt(playerDie, 0.0f, 0.0f, 0.0f);
    Emit(dieParticles, false);
    PlaySceneSound("diceHit");
}

void baseBehavior::finishTransitionToGame()
{
    PlayState(enemyAnimator, "playerHurt");
    PK::Write(PK::kRunTime, 0);
    PK::Write(PK::kContinuesRemaining, 1);
    // The fade's own length is used as the delay, so the scene changes when the fade is done.
    const float fadeTime = StartSceneFade(1);
    // A tutorial step of 0 means it has not begun, and the intro scene comes first; at step 3, for
    // example, the map loads directly. The method is picked now, but the load comes later, after
    // the keys below are written.
    Invoke(S(PK::Read(PK::kCurrentTutorialCallout) != 0 ? "loadDungeon" : "loadIntro"), fadeTime);
    // The opposite of loadFromCheckpoint: a new run takes no stats from the previous one and sets
    // both level keys to 1.
    PK::Write(PK::kUsePreviousRunStats, 0);
    PK::Write(PK::kDungeonLevel, 1);
    PK::Write(PK::kCurrentGameLevel, 1);
}

void baseBehavior::loadDungeon() { LoadScene("map"); }
void baseBehavior::loadIntro() { LoadScene("introCutScene"); }

// The buttons' timers start together with the title's move, not after it: the first button begins
// growing at 0.3 seconds, while the title still has 0.2 to go.
void baseBehavior::slideTitleUp()
{
    TweenKit::MoveTo(ScriptNullCheck(theTitle), Vector3{0.0f, 1.222f, 0.0f}, TweenKit::kMoveY, Over(0.5f, "easeInBack"));
    growBTNs();
}

// Starts are 0.05 seconds apart and each growth takes 0.25, so the buttons overlap in a ripple.
// The battle scene sets off last, at 0.5, and takes a full second. The strings must match the
// names registered at the end of the file.
void baseBehavior::growBTNs()
{
    Invoke(S("growLeaderboardsBTN"), 0.3f);
    Invoke(S("growShopBTN"), 0.35f);
    Invoke(S("growPlayBTN"), 0.4f);
    Invoke(S("growMenuBTN"), 0.45f);
    Invoke(S("slideBattleUp"), 0.5f);
}

void baseBehavior::growLeaderboardsBTN() { ScaleTo(leaderBoardBTN, Vector3{1, 1, 1}, 0.25f, "easeOutBack"); }
void baseBehavior::growShopBTN() { ScaleTo(shopBTN, Vector3{1, 1, 1}, 0.25f, "easeOutBack"); }
void baseBehavior::growPlayBTN() { ScaleTo(dungeonBTN, Vector3{1, 1, 1}, 0.25f, "easeOutBack"); }
void baseBehavior::growMenuBTN() { ScaleTo(optionsBTN, Vector3{1, 1, 1}, 0.25f, "easeOutBack"); }

void baseBehavior::slideBattleUp()
{
    TweenKit::MoveTo(ScriptNullCheck(battleCutScene), Vector3{0.0f, -1.19f, 0.0f}, TweenKit::kMoveY, Over(1.0f, "easeOutBack"));
}

// Ends at the same 0, 0, 1 scale that Start sets, so growBTNs can bring the buttons back
// afterwards.
void baseBehavior::shrinkBTNs()
{
    for (GameObject* button : {dungeonBTN, optionsBTN, shopBTN, leaderBoardBTN})
        ScaleTo(button, Vector3{0, 0, 1}, 0.25f, nullptr);
}

// ---- baseBTNbehavior ----

void baseBTNbehavior::Construct()
{
    // The base constructor runs first, then this class's own default.
    MonoBehaviour::Construct();
    canClick = true;
}

void baseBTNbehavior::Update()
{
    // Every button polls for itself, so one press is tested against each live button; the
    // rectangle test in Hit decides which of them react.
    if (!Input::GetMouseButtonDown(0) || !InputAllowed())
        return;
    const Vector3 world = ScriptNullCheck(Camera::get_main())->ScreenToWorldPoint(Input::get_mousePosition());
    if (Hit(world))
        Pressed();
}

bool baseBTNbehavior::Hit(Vector3 world)
{
    auto* renderer = static_cast<Renderer*>(get_gameObject()->get_renderer());
    if (!Object::op_Implicit(renderer))
        return false;
    const Vector3 centre = PositionOf(get_gameObject());
    const Vector3 half = renderer->get_bounds().get_extents();
    return std::abs(world.x - centre.x) < half.x && std::abs(world.y - centre.y) < half.y;
}

void baseBTNbehavior::Pressed()
{
    Print("equip btn pressed");
    GameObject* button = get_gameObject();
    // canClick controls the pop animation alone; the press is handled below either way.
    if (canClick)
        PopButton(button);
    // On the map, presses go straight to the inventory or the gambling table instead of through
    // baseBehavior. The return that ends this branch keeps them from the logicHolder lookup
    // further down.
    if (SceneIs("map"))
    {
        GameObject* holder = GameObject::FindGameObjectWithTag(S("inventory"));
        theInventoryScript = On<inventory>(holder);
        if (NameIs(button, "equipBTN"))
            ScriptNullCheck(theInventoryScript)->equipBTNclicked();
        else if (NameIs(button, "sellBTN"))
            ScriptNullCheck(theInventoryScript)->sellBTNclicked();
        const bool chance = NameIs(button, "chanceBTN"), accept = NameIs(button, "acceptBTN");
        if (!chance && !accept)
            return;
        const int32_t step = PK::Read(PK::kCurrentTutorialCallout);
        // Up to step 10 the tutorial decides which table button works, and only once the map
        // reports its callout ready. At step 5 or 6 a roll passes and an accept is ignored; at
        // step 9 it is the reverse; from step 11 both work. A camera without a map counts as not
        // ready.
        if (step <= 10)
        {
            auto* map = On<mapScreenBehavior>(ScriptNullCheck(Camera::get_main())->get_gameObject());
            const bool ready = map != nullptr && map->tutorialCalloutReady;
            if (!ready || (chance && step != 5 && step != 6) || (accept && step != 9))
                return;
        }
        if (chance)
            ScriptNullCheck(theGambleScript)->rollBTNpressed();
        else
            ScriptNullCheck(theGambleScript)->acceptBTNpressed();
        return;
    }
    // Fetched again on each press, replacing whatever the field held before.
    theBaseScript = On<baseBehavior>(GameObject::FindGameObjectWithTag(S("logicHolder")));
    ScriptNullCheck(theBaseScript)->clickDetected(button);
}

// ---- frontEndMenuBTNbehavior ----

void frontEndMenuBTNbehavior::Construct()
{
    MonoBehaviour::Construct();
    // A button counts as the "on" half of its on/off pair unless this field is set otherwise.
    isOnBTN = true;
}

void frontEndMenuBTNbehavior::OnMouseDown()
{
    if (isBackBTN)
        ScriptNullCheck(theBaseScript)->closeOptions();
    if (isMusicMute)
    {
        // The key stores muting, the reverse of the button's meaning: the "on" button writes 0 and
        // unmutes the tagged sources, the "off" button writes 1. The key keeps the choice for
        // later, while the tagged call applies it now. Sound effects work the same way.
        PK::Write(PK::kMusicMuted, isOnBTN ? 0 : 1);
        MuteTagged("audioObject", !isOnBTN);
    }
    if (isSFXmute)
    {
        PK::Write(PK::kSfxMuted, isOnBTN ? 0 : 1);
        MuteTagged("sfxObject", !isOnBTN);
    }
    if (isTutorial)
    {
        // Switching the tutorial on rewinds it to step 0, so the next new run goes through the
        // intro and Start discards a stored resume point. Switching it off marks it finished and
        // the first level as passed.
        PK::Write(PK::kCurrentTutorialCallout, isOnBTN ? 0 : PK::kTutorialFinished);
        PK::Write(PK::kFirstLevelPass, isOnBTN ? 0 : 1);
    }
    // All option buttons are repainted, not just this one, because the other half of the pair has
    // to change colour too.
    ForTagged("frontEndOptionBTNs", [](GameObject* option) {
        if (auto* b = On<frontEndMenuBTNbehavior>(option))
            b->setButtons();
    });
}

// Green marks the half that matches the stored setting. With music muted, on is false: the "on"
// button compares false with true and turns grey, and the "off" button turns green. The tutorial
// reads as on only at step 0. A button with none of the three settings, such as the back button,
// leaves before its sprite renderer is needed.
void frontEndMenuBTNbehavior::setButtons()
{
    bool on = false;
    if (isMusicMute)
        on = !PK::IsSet(PK::kMusicMuted);
    else if (isSFXmute)
        on = !PK::IsSet(PK::kSfxMuted);
    else if (isTutorial)
        on = PK::Read(PK::kCurrentTutorialCallout) == 0;
    else
        return;
    auto* picture = ScriptNullCheck(get_gameObject()->GetComponent<SpriteRenderer>());
    picture->set_sprite(on == isOnBTN ? greenBG : greyBG);
}

// ---- the dungeon list ----

void dungeonMenuBehavior::Update()
{
    // The list scrolls only while the base screen's dungeon flag is set, so dragging elsewhere
    // does not move it.
    if (!Object::op_Implicit(theBaseScript) || !theBaseScript->dungeonOpen)
        return;
    if (auto* slider = On<sliderBehavior>(dungeonSelector))
        slider->handleScrolling();
}

void dungeonMenuBehavior::setUpMenu()
{
    auto* slider = ScriptNullCheck(On<sliderBehavior>(dungeonSelector));
    // This tag is how enterBTNclicked and closeDungeon find the entries again, so the three must
    // agree. It is set before the slider creates its objects.
    slider->setActorTag(S("dungeonBTN"));
    slider->createObjects();
}

// Loads the first entry whose follower is selected and stops there; with no entries or no
// selection the press does nothing.
void dungeonMenuBehavior::enterBTNclicked()
{
    ScriptArrayOf<GameObject*>* entries = GameObject::FindGameObjectsWithTag(S("dungeonBTN"));
    for (uintptr_t i = 0; entries != nullptr && i < ScriptArrayLength(entries); ++i)
    {
        auto* follower = On<selectionFollowerBehavior>(entries->Data()[i]);
        if (follower != nullptr && follower->selected)
        {
            ScriptNullCheck(On<dungeonBTNbehavior>(entries->Data()[i]))->loadLevel();
            return;
        }
    }
}

// Each entry is deselected before it is destroyed. closeWindows calls this on every close, and
// without entries it has no effect.
void dungeonMenuBehavior::closeDungeon()
{
    ForTagged("dungeonBTN", [](GameObject* entry) {
        if (auto* follower = On<selectionFollowerBehavior>(entry))
            follower->deSelect();
        if (auto* b = On<dungeonBTNbehavior>(entry))
            b->killMe();
    });
}

void dungeonBTNbehavior::Construct()
{
    MonoBehaviour::Construct();
    dungeonSize = 10;
    dungeonLevel = 10;
    // An entry starts locked, so loadLevel refuses it until finishSetup has compared its level
    // with the player's progress.
    locked = true;
}

void dungeonBTNbehavior::finishSetup(int32_t level)
{
    dungeonSize = level;
    std::string label = Int(level);
    // Open levels run up to one past the last beaten. With 3 beaten, level 4 opens and reads
    // "4(stat bonus)", level 5 reads "Locked", and level 1 shows its bare number. The level itself
    // is kept in dungeonSize, which loadLevel later stores.
    if (PK::Read(PK::kLastLevelBeaten) + 1 < level)
        label = "Locked";
    else
    {
        locked = false;
        if (level >= 2)
            label += "(stat bonus)";
    }
    if (Object::op_Implicit(theText))
        theText->set_text(S(label));
}

void dungeonBTNbehavior::loadLevel()
{
    // A locked level is shown as "Locked": entering it would skip the
    // levels before it.
    if (locked)
    {
        Print("dungeon " + Int(dungeonSize) + " is locked");
        return;
    }
    PK::Write(PK::kDungeonLevel, dungeonSize);
    LoadScene("map");
}

void dungeonBTNbehavior::killMe() { Object::Destroy(get_gameObject(), 0.0f); }

// Binds the C++ members to the script names under which the scene data and the Invoke timers look
// for them. Changing a string here means changing the matching Invoke text above, or the timed
// step loses its target.
void RegisterBaseScreenClasses(ScriptImage* image)
{
    // Read at once as the parent of every class below, so MonoBehaviour has to be registered
    // before this function is called.
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    ScriptClassBuilder<baseBehavior>(image, "", "baseBehavior", monoBehaviour)
        .Field("shopOpen", &baseBehavior::shopOpen)
        .Field("dungeonOpen", &baseBehavior::dungeonOpen)
        .Field("gambleOpen", &baseBehavior::gambleOpen)
        .Field("inventoryOpen", &baseBehavior::inventoryOpen)
        .Field("inventoryBTN", &baseBehavior::inventoryBTN)
        .Field("shopBTN", &baseBehavior::shopBTN)
        .Field("gambleBTN", &baseBehavior::gambleBTN)
        .Field("dungeonBTN", &baseBehavior::dungeonBTN)
        .Field("continueBTN", &baseBehavior::continueBTN)
        .Field("leaderBoardBTN", &baseBehavior::leaderBoardBTN)
        .Field("optionsBTN", &baseBehavior::optionsBTN)
        .Field("backBTN", &baseBehavior::backBTN)
        .Field("theInventory", &baseBehavior::theInventory)
        .Field("theGambleScreen", &baseBehavior::theGambleScreen)
        .Field("theDungeonSelect", &baseBehavior::theDungeonSelect)
        .Field("theShop", &baseBehavior::theShop)
        .Field("mainBTNs", &baseBehavior::mainBTNs)
        .Field("menuBTNs", &baseBehavior::menuBTNs)
        .Field("theGamebleScript", &baseBehavior::theGamebleScript)
        .Field("theDungeonScript", &baseBehavior::theDungeonScript)
        .Field("theTitle", &baseBehavior::theTitle)
        .Field("battleCutScene", &baseBehavior::battleCutScene)
        .Field("hero", &baseBehavior::hero)
        .Field("baddie", &baseBehavior::baddie)
        .Field("heroAnimator", &baseBehavior::heroAnimator)
        .Field("enemyAnimator", &baseBehavior::enemyAnimator)
        .Field("playerDie", &baseBehavior::playerDie)
        .Field("dieParticles", &baseBehavior::dieParticles)
        .Field("playerParticles", &baseBehavior::playerParticles)
        .Field("transitioningToGame", &baseBehavior::transitioningToGame)
        .Field("playerCastPoint", &baseBehavior::playerCastPoint)
        .Method<&baseBehavior::Start>("Start", kScriptMethodPrivate)
        .Method<&baseBehavior::Update>("Update", kScriptMethodPrivate)
        .Method<&baseBehavior::clickDetected>("clickDetected")
        .Method<&baseBehavior::allowClick>("allowClick")
        .Method<&baseBehavior::openGamble>("openGamble")
        .Method<&baseBehavior::openShop>("openShop")
        .Method<&baseBehavior::openInventory>("openInventory")
        .Method<&baseBehavior::openDungeon>("openDungeon")
        .Method<&baseBehavior::loadFromCheckpoint>("loadFromCheckpoint")
        .Method<&baseBehavior::closeWindows>("closeWindows")
        .Method<&baseBehavior::openOptions>("openOptions")
        .Method<&baseBehavior::closeOptions>("closeOptions")
        .Method<&baseBehavior::showBasicBTNs>("showBasicBTNs")
        .Method<&baseBehavior::hideBasicBTNs>("hideBasicBTNs")
        .Method<&baseBehavior::showBackBTN>("showBackBTN")
        .Method<&baseBehavior::hideBackBTN>("hideBackBTN")
        .Method<&baseBehavior::slideTitleUp>("slideTitleUp")
        .Method<&baseBehavior::growBTNs>("growBTNs")
        .Method<&baseBehavior::growPlayBTN>("growPlayBTN")
        .Method<&baseBehavior::growMenuBTN>("growMenuBTN")
        .Method<&baseBehavior::growShopBTN>("growShopBTN")
        .Method<&baseBehavior::growLeaderboardsBTN>("growLeaderboardsBTN")
        .Method<&baseBehavior::slideBattleUp>("slideBattleUp")
        .Method<&baseBehavior::shrinkBTNs>("shrinkBTNs")
        .Method<&baseBehavior::finishAnimation>("finishAnimation")
        .Method<&baseBehavior::finishTransitionToGame>("finishTransitionToGame")
        .Method<&baseBehavior::loadDungeon>("loadDungeon")
        .Method<&baseBehavior::loadIntro>("loadIntro");
    // Classes with their own defaults register Construct as the script constructor, so that
    // instances made by the script runtime also get them.
    ScriptClassBuilder<baseBTNbehavior>(image, "", "baseBTNbehavior", monoBehaviour)
        .Field("theBaseScript", &baseBTNbehavior::theBaseScript)
        .Field("theInventoryScript", &baseBTNbehavior::theInventoryScript)
        .Field("theGambleScript", &baseBTNbehavior::theGambleScript)
        .Field("myText", &baseBTNbehavior::myText)
        .Field("canClick", &baseBTNbehavior::canClick)
        .Method<&baseBTNbehavior::Construct>(".ctor")
        .Method<&baseBTNbehavior::Update>("Update", kScriptMethodPrivate);
    ScriptClassBuilder<frontEndMenuBTNbehavior>(image, "", "frontEndMenuBTNbehavior", monoBehaviour)
        .Field("greyBG", &frontEndMenuBTNbehavior::greyBG)
        .Field("greenBG", &frontEndMenuBTNbehavior::greenBG)
        .Field("matchedBTN", &frontEndMenuBTNbehavior::matchedBTN)
        .Field("isHighlighted", &frontEndMenuBTNbehavior::isHighlighted)
        .Field("isMusicMute", &frontEndMenuBTNbehavior::isMusicMute)
        .Field("isSFXmute", &frontEndMenuBTNbehavior::isSFXmute)
        .Field("isTutorial", &frontEndMenuBTNbehavior::isTutorial)
        .Field("isBackBTN", &frontEndMenuBTNbehavior::isBackBTN)
        .Field("isOnBTN", &frontEndMenuBTNbehavior::isOnBTN)
        .Field("theBaseScript", &frontEndMenuBTNbehavior::theBaseScript)
        .Method<&frontEndMenuBTNbehavior::Construct>(".ctor")
        .Method<&frontEndMenuBTNbehavior::OnMouseDown>("OnMouseDown", kScriptMethodPrivate)
        .Method<&frontEndMenuBTNbehavior::setButtons>("setButtons");
    ScriptClassBuilder<dungeonMenuBehavior>(image, "", "dungeonMenuBehavior", monoBehaviour)
        .Field("enterBTN", &dungeonMenuBehavior::enterBTN)
        .Field("descriptionText", &dungeonMenuBehavior::descriptionText)
        .Field("dungeonSelector", &dungeonMenuBehavior::dungeonSelector)
        .Field("theBaseScript", &dungeonMenuBehavior::theBaseScript)
        .Method<&dungeonMenuBehavior::Update>("Update", kScriptMethodPrivate)
        .Method<&dungeonMenuBehavior::setUpMenu>("setUpMenu")
        .Method<&dungeonMenuBehavior::enterBTNclicked>("enterBTNclicked")
        .Method<&dungeonMenuBehavior::closeDungeon>("closeDungeon")
        .Method<&dungeonMenuBehavior::levelClicked>("levelClicked");
    ScriptClassBuilder<dungeonBTNbehavior>(image, "", "dungeonBTNbehavior", monoBehaviour)
        .Field("dungeonSize", &dungeonBTNbehavior::dungeonSize)
        .Field("dungeonLevel", &dungeonBTNbehavior::dungeonLevel)
        .Field("theText", &dungeonBTNbehavior::theText)
        .Field("positionInSlider", &dungeonBTNbehavior::positionInSlider)
        .Field("locked", &dungeonBTNbehavior::locked)
        .Method<&dungeonBTNbehavior::Construct>(".ctor")
        .Method<&dungeonBTNbehavior::finishSetup>("finishSetup")
        .Method<&dungeonBTNbehavior::loadLevel>("loadLevel")
        .Method<&dungeonBTNbehavior::killMe>("killMe")
        .Method<&dungeonBTNbehavior::selected>("selected");
    // Lets the items code close this screen's windows and relabel its buttons through function
    // pointers, without needing to know baseBehavior's layout.
    GetItemsHooks().closeBaseWindows = &CloseBaseWindows;
    GetItemsHooks().setBaseButtonText = &SetButtonText;
}
