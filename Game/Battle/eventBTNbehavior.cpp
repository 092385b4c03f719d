/*
 * Handles presses, placement and colours of the room and shop buttons. One class serves several
 * buttons and chooses its action by the object's name, so renaming an object in the scene changes
 * what its button does. A press has to pass the fade lock and then the tutorial gate before it
 * reaches the room, the shop or the map. Showing and hiding work by moving the button along y; the
 * object itself stays active.
 */
#include "Game/Battle/eventBTNbehavior.h"
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/shopBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Screens/Fading.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// The room screen of the main camera's map; null in a scene without one
// (the buttons then report when pressed, not when they start).
eventBehavior* RoomOf(mapScreenBehavior* map)
{
    if (map == nullptr || !Object::op_Implicit(map->eventScreen))
        return nullptr;
    return map->eventScreen->GetComponent<eventBehavior>();
}

bool NamedAs(Component* component, const char* name) { return Is(component->get_gameObject()->get_name(), name); }

void ShowSprite(Component* button, Sprite* sprite)
{
    ScriptNullCheck(button->get_gameObject()->GetComponent<SpriteRenderer>())->set_sprite(sprite);
}

// A scene change in progress locks every button.
bool ActionsLockedOut()
{
    GameObject* holder = GameObject::Find(S("fadeHolder"));
    if (!Object::op_Implicit(holder))
        return false;
    // A holder without a Fading script counts as unlocked, just like a missing holder.
    Fading* fade = holder->GetComponent<Fading>();
    return Object::op_Implicit(fade) && fade->actionsLockedOut;
}

void MoveToY(Component* button, float x, float y)
{
    // The present z is read back and kept, so that moving a button does not change its depth.
    const Vector3 here = PositionOf(button->get_gameObject());
    SetPosition(button->get_gameObject(), Vector3{x, y, here.z});
}
} // namespace

void eventBTNbehavior::Construct()
{
    MonoBehaviour::Construct();
    posY = -1.035f;
}

void eventBTNbehavior::Start()
{
    theMapScript = mapScreenBehavior::OfMainCamera();
    theEventScript = RoomOf(theMapScript);
    // Construct's height of -1.035 stays for the two shop buttons; the others come to rest at
    // -0.943. show() moves the button to this height.
    if (!NamedAs(this, "buyBTN") && !NamedAs(this, "shopCloseBTN"))
        posY = -0.943f;
    if (NamedAs(this, "rollBTN"))
        flashLight();
}

void eventBTNbehavior::OnMouseDown()
{
    if (ActionsLockedOut())
        return;
    mapScreenBehavior* map = ScriptNullCheck(theMapScript);
    // The callout gate belongs to the tutorial's button steps; later steps
    // leave it unset until a capture, which must not lock a battle's roll.
    const int32_t step = PlayerPrefs::GetInt(S("currentTutorialCallout"), 0);
    if (step >= 1 && step <= 3 && !map->tutorialCalloutReady)
        return;
    if (NamedAs(this, "rollBTN"))
        ScriptNullCheck(theEventScript)->rollBTNclicked();
    else if (NamedAs(this, "reRollBTN"))
        ScriptNullCheck(theEventScript)->reRollBTNclicked();
    else if (NamedAs(this, "acceptBTN"))
        ScriptNullCheck(theEventScript)->acceptBTNclicked();
    else if (NamedAs(this, "buyBTN"))
        ScriptNullCheck(theShopScript)->buyBTNpressedOn(get_gameObject());
    else if (NamedAs(this, "shopCloseBTN"))
        map->closeShop();
}

// A y of 4 parks the button while x stays, so show() can bring it back in the same column.
void eventBTNbehavior::hide() { MoveToY(this, PositionOf(get_gameObject()).x, 4.0f); }

void eventBTNbehavior::show(int32_t cost)
{
    MoveToY(this, PositionOf(get_gameObject()).x, posY);
    // The price is part of the label just for a non-zero cost: 4 gives "ReRoll(4)", 0 gives
    // "ReRoll". The other buttons ignore the argument.
    if (NamedAs(this, "reRollBTN"))
        ScriptNullCheck(myText)->set_text(S(cost != 0 ? "ReRoll(" + Int(cost) + ")" : std::string("ReRoll")));
    // The scale is set to zero first so that the quarter-second growth starts from nothing each
    // time the button appears.
    SetScale(get_gameObject(), Vector3{0.0f, 0.0f, 0.0f});
    ScaleTo(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f}, 0.25f, nullptr);
}

void eventBTNbehavior::flashLight()
{
    ShowSprite(this, lightGreenBTN);
    // flashLight and flashDark schedule each other by name, which gives a blink with a full cycle
    // of half a second. Renaming either method means changing these strings too.
    Invoke(S("flashDark"), 0.25f);
}

void eventBTNbehavior::flashDark()
{
    ShowSprite(this, darkGreenBTN);
    Invoke(S("flashLight"), 0.25f);
}

void eventBTNbehavior::makeGray() { ShowSprite(this, grayBTN); }
void eventBTNbehavior::makeBlue() { ShowSprite(this, blueBTN); }
void eventBTNbehavior::makeYellow() { ShowSprite(this, yellowBTN); }

void rollBTNbehavior::Start()
{
    theMapScript = mapScreenBehavior::OfMainCamera();
    theEventScript = RoomOf(theMapScript);
}

void rollBTNbehavior::OnMouseDown() { ScriptNullCheck(theEventScript)->rollBTNclicked(); }
void rollBTNbehavior::hide() { MoveToY(this, PositionOf(get_gameObject()).x, 4.0f); }
void rollBTNbehavior::show() { MoveToY(this, PositionOf(get_gameObject()).x, -1.2f); }
