/*
 * Gives the map's small objects their behaviour, from the travelling figure and the loading screen
 * to the buttons of the map. Showing and hiding is done here by height or scale, not by switching
 * objects off, so a hidden object keeps its script within reach. The buttons hold no panel logic:
 * a tap checks the fade, the open item and the tutorial step, then calls mapScreenBehavior, which
 * moves the panels and calls show and hide back on the buttons. Delayed steps go through Invoke
 * with the method's name as a string, so renaming such a method means changing the string too.
 */
#include "Game/Map/MapPieces.h"
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Map/mapCharacterBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Screens/Fading.h"
#include "Game/Screens/ProgressKeys.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// A null ease leaves the options' default easing in place.
TweenKit::TweenOptions Timed(float time, const char* ease = nullptr)
{
    TweenKit::TweenOptions options;
    options.time = time;
    if (ease != nullptr)
        options.ease = TweenKit::EaseFromName(ease);
    return options;
}

void MoveY(GameObject* object, float y)
{
    const Vector3 at = PositionOf(object);
    SetPosition(object, Vector3{at.x, y, at.z});
}

void PopIn(GameObject* object)
{
    object->get_transform()->set_localScale(Vector3{0.0f, 0.0f, 0.0f});
    TweenKit::ScaleTo(object, Vector3{1.0f, 1.0f, 1.0f}, Timed(0.5f, "easeOutBack"));
}
} // namespace

// Shrinks the figure in 0.2 seconds and has endTeleport bring it back after moveTime. nodeClicked
// passes at least 0.5, so there the shrink is over before the growth starts.
void mapCharacterBehavior::startTeleport(float moveTime)
{
    TweenKit::ScaleTo(get_gameObject(), Vector3{0.0f, 0.0f, 1.0f}, Timed(0.2f));
    if (Object::op_Implicit(theSparkles))
        theSparkles->set_enableEmission(true);
    Invoke(S("endTeleport"), moveTime);
}

void mapCharacterBehavior::endTeleport()
{
    TweenKit::ScaleTo(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f}, Timed(0.2f));
    if (Object::op_Implicit(theSparkles))
        theSparkles->set_enableEmission(false);
}

void pathBehavior::isRevealed()
{
    if (SpriteRenderer* renderer = get_gameObject()->GetComponent<SpriteRenderer>(); Object::op_Implicit(renderer))
        renderer->set_sprite(greenSprite);
}

void loadingScreenBehavior::moveToPlace(int32_t level)
{
    // finishCloseScreen leaves the height scaled to 0, so the full scale has to be restored before
    // the screen can be seen again.
    get_transform()->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
    const Vector3 camera = MainCameraPosition();
    SetPosition(get_gameObject(), Vector3{camera.x, camera.y, 0.0f});
    if (Object::op_Implicit(myText))
        myText->set_text(S("Loading Stage: " + Int(level)));
}

void loadingScreenBehavior::finishCloseScreen() { TweenKit::ScaleTo(get_gameObject(), Vector3{1.0f, 0.0f, 1.0f}, Timed(0.25f)); }

void loadingScreenBehavior::closeScreen() { Invoke(S("finishCloseScreen"), 0.1f); }

void moveBTNscript::Start() { theMapScript = mapScreenBehavior::OfMainCamera(); }

void moveBTNscript::OnMouseDown() { ScriptNullCheck(theMapScript)->moveBTNclicked(); }

void moveBTNscript::show() { MoveY(get_gameObject(), -1.2f); }

void moveBTNscript::hide() { MoveY(get_gameObject(), -4.0f); }

void levelMarkerBehavior::selectThisLevel(GameObject* theLevel)
{
    const Vector3 at = PositionOf(ScriptNullCheck(theLevel));
    SetPosition(get_gameObject(), Vector3{at.x, at.y, 0.0f});
}

void tutorialCalloutBehavior::Start() { PopIn(get_gameObject()); }

void tutorialMarkerBehavior::Start() { PopIn(get_gameObject()); }

void UIbtnBehavior::Construct()
{
    MonoBehaviour::Construct();
    canPress = true;
    posY = -0.992f;
}

void UIbtnBehavior::Start()
{
    // From here on show uses this height; the value from Construct counts only for a show that
    // comes before Start.
    posY = -0.989f;
    theMapScript = mapScreenBehavior::OfMainCamera();
    if (theMapScript != nullptr && Object::op_Implicit(theMapScript->eventScreen))
        theEventScript = theMapScript->eventScreen->GetComponent<eventBehavior>();
}

void UIbtnBehavior::show() { MoveY(get_gameObject(), posY); }

void UIbtnBehavior::hide() { MoveY(get_gameObject(), -5.0f); }

void UIbtnBehavior::loadLevelSelect() { LoadScene("levelSelect"); }

void UIbtnBehavior::OnMouseDown()
{
    using namespace ProgressKeys;
    // Without a fadeHolder and its Fading no button responds, quit included. actionsLockedOut has
    // the same effect, so once quit has set it a second tap cannot start another.
    GameObject* fadeHolder = GameObject::Find(S("fadeHolder"));
    if (!Object::op_Implicit(fadeHolder))
        return;
    Fading* fade = fadeHolder->GetComponent<Fading>();
    if (!Object::op_Implicit(fade) || fade->actionsLockedOut)
        return;
    const std::string name = U(get_gameObject()->get_name());
    mapScreenBehavior* map = ScriptNullCheck(theMapScript);
    const int32_t step = PlayerPrefs::GetInt(S(kCurrentTutorialCallout), 0);
    bool itemOpen = false;
    if (GameObject* holder = GameObject::FindGameObjectWithTag(S("inventory")); Object::op_Implicit(holder))
        if (inventory* bag = holder->GetComponent<inventory>(); Object::op_Implicit(bag))
            itemOpen = bag->anItemIsOpen;
    if (canPress && !itemOpen && step > 3)
    {
        // Shuts the button for 0.1 seconds, until allowPress, so one touch cannot open a panel and
        // close it again.
        canPress = false;
        Invoke(S("allowPress"), 0.1f);
        // Steps 4 to 9 and 11 pass the test above but open nothing; at step 10 the items button
        // alone answers, as that step's callout asks the player to open the item page.
        const bool roleAllowed = step > 11 || (step == 10 && name == "itemsBTN");
        if (roleAllowed && map->tutorialCalloutReady)
        {
            // The text is the button's record of open or closed: "Spells" means the next tap
            // opens, another text that it closes. Each relabel must therefore go with its open or
            // close call.
            const std::string label = Object::op_Implicit(myText) ? U(myText->get_text()) : "";
            auto relabel = [this](const char* text) {
                if (Object::op_Implicit(myText))
                    myText->set_text(S(text));
            };
            // The menu and the spell book share the map's one open flag:
            // either opened over the other and closed again would clear it
            // with the other still open, and let a node's room open under it.
            const bool menuShown = Object::op_Implicit(map->menu) && PositionOf(map->menu).y > -1.0f;
            if (name == "spellsBTN")
            {
                if (label == "Spells" && menuShown)
                    return;
                if (label == "Spells")
                {
                    relabel("Close");
                    map->openSpellBook();
                }
                else
                {
                    relabel("Spells");
                    map->closeSpellBook();
                }
            }
            else if (name == "itemsBTN")
            {
                // Not while the figure travels, nor in the room it reaches:
                // the room would open over the bag, or the bag over the room.
                if (label == "Items" && map->lockedForBattle)
                    return;
                // Only opening is held back by the lock above; an open bag can still be closed
                // while lockedForBattle is set.
                if (label == "Items")
                {
                    relabel("Close");
                    map->openInventory();
                }
                else
                {
                    relabel("Items");
                    map->closeInventory();
                }
            }
            else if (name == "menuBTN")
            {
                // Not while the figure travels: the room, the shop or the
                // table it reaches would open under the menu's buttons.
                if (label == "Menu" && (map->lockedForBattle || map->spellBookOpen))
                    return;
                if (label == "Menu")
                {
                    relabel("Close");
                    map->openMenu();
                }
                else
                {
                    relabel("Menu");
                    map->closeMenu();
                }
            }
        }
    }
    // Stands outside the canPress and tutorial tests, so the player can leave at any step.
    if (name == "quitBTN")
    {
        UIscript* ui = map->theUIscript;
        // Without a UIscript the stored amount is written back unchanged.
        PlayerPrefs::SetInt(S(kCurrentCurrency), ui != nullptr ? ui->currentCurrency : PlayerPrefs::GetInt(S(kCurrentCurrency), 0));
        // finishSetup takes a 1 here as a run to resume, so 0 makes the next map a fresh one.
        PlayerPrefs::SetInt(S(kResumeSet), 0);
        PlayerPrefs::SetInt(S(kFirstLevelPass), 1);
        PlayerPrefs::SetInt(S(kCurrentTutorialCallout), kTutorialFinished);
        fade->actionsLockedOut = true;
        fade->fadeDir = 1;
        Invoke(S("loadLevelSelect"), fade->fadeSpeed);
    }
}
