/*
 * Turns spell books into faces and runs the icons and callouts that show spells. An icon holds a
 * spell, a level and a slot from 1 to 6, and setPlayerSpells copies the first two into that slot
 * of both player dice. Start must fetch the map and event scripts first, since the dice and the
 * description text are reached through them. Dragging an icon onto another swaps their slots and
 * home positions, and a tween then carries both home. The callout classes work separately,
 * matching spells by their shown names.
 */
#include "Game/Battle/SpellBooks.h"
#include <array>
#include <string>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/CombatRules.h"
#include "Game/Battle/dieBehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

// Loads the book's faces into the side fields and returns one of them or a list of the six. The
// answer is also kept in theSpell, so it carries over to the next call.
ScriptString* spellBookData::getSpell(ScriptString* bookName, int32_t bookLevel, int32_t side, bool returnDescription)
{
    // Pointers to the fields let loops and the side number address the six separate members by
    // index.
    ScriptString** faces[] = {&side1Spell, &side2Spell, &side3Spell, &side4Spell, &side5Spell, &side6Spell};
    std::array<const char*, 6> book;
    // An unknown book or mastery leaves the side fields as the last call set them, and the rest of
    // the method works with those.
    if (CombatRules::BookFaces(U(bookName), bookLevel, &book))
        for (int i = 0; i < 6; ++i)
            *faces[i] = S(book[i]);
    // A side outside 1..6 changes nothing, so without a description the method then returns the
    // previous theSpell.
    if (side >= 1 && side <= 6)
        theSpell = *faces[side - 1];
    if (!returnDescription)
        return theSpell;
    std::string list;
    // Builds one line with faces counted from 1; a Tank at mastery 1 begins "1: shield 2: shield
    // 3: none".
    for (int i = 0; i < 6; ++i)
        list += (i == 0 ? "" : " ") + Int(i + 1) + ": " + U(*faces[i]);
    theSpell = S(list);
    return theSpell;
}

void spellIconBehavior::Construct()
{
    MonoBehaviour::Construct();
    slotNumber = 1;
    // The same "none" that the face tables use for an empty face.
    mySpellName = S("none");
    spellLevel = 1;
}

void spellIconBehavior::Start()
{
    theMapScript = mapScreenBehavior::OfMainCamera();
    // Has to come before setSpell, which reaches the dice through theEventScript.
    theEventScript = ScriptNullCheck(ScriptNullCheck(theMapScript)->eventScreen)->GetComponent<eventBehavior>();
    setSpell();
}

void spellIconBehavior::setSpell()
{
    writeLabel();
    setPlayerSpells();
}

void spellIconBehavior::writeLabel()
{
    std::string label = U(mySpellName);
    // Level 1 shows the bare name, so "fire" gets a number from "fire 2" onward.
    if (spellLevel >= 2)
        label += " " + Int(spellLevel);
    ScriptNullCheck(myText)->set_text(S(label));
    // The icon's picture is its face's spell, as its label is; a spell the
    // data draws no picture for keeps the picture it has.
    if (SpriteRenderer* picture = get_gameObject()->GetComponent<SpriteRenderer>(); Object::op_Implicit(picture))
        if (auto* sprite = static_cast<Sprite*>(
                AsClassOrNull(Resources::Load(S("Sprites/spells/" + U(mySpellName)), TypeOf<Sprite>()), ScriptClassSlot<Sprite>::klass)))
            picture->set_sprite(sprite);
}

void spellIconBehavior::showFace(ScriptString* spell, int32_t level)
{
    mySpellName = spell;
    spellLevel = level;
    // An icon whose text isn't set still takes the new spell and level. Either way the player's
    // dice are not touched; that is left to setSpell.
    if (myText != nullptr)
        writeLabel();
}

void spellIconBehavior::setPlayerSpells()
{
    // Guards the table lookups below, which use slotNumber - 1 as an index.
    if (slotNumber < 1 || slotNumber > 6)
        return;
    // Member pointers map a slot to its field: slot 3 uses index 2, which is spell3 here and
    // spell3Level in the table below. Both tables must keep the same order.
    ScriptString* dieBehavior::*const spells[] = {&dieBehavior::spell1, &dieBehavior::spell2, &dieBehavior::spell3,
        &dieBehavior::spell4, &dieBehavior::spell5, &dieBehavior::spell6};
    int32_t dieBehavior::*const levels[] = {&dieBehavior::spell1Level, &dieBehavior::spell2Level, &dieBehavior::spell3Level,
        &dieBehavior::spell4Level, &dieBehavior::spell5Level, &dieBehavior::spell6Level};
    eventBehavior* battle = ScriptNullCheck(theEventScript);
    for (GameObject* object : {battle->playerDie1, battle->playerDie2})
    {
        dieBehavior* die = ScriptNullCheck(ScriptNullCheck(object)->GetComponent<dieBehavior>());
        die->*spells[slotNumber - 1] = mySpellName;
        die->*levels[slotNumber - 1] = spellLevel;
    }
}

void spellIconBehavior::select()
{
    descriptionText = ScriptNullCheck(theEventScript)->spellDescriptionText;
    ScriptArrayOf<GameObject*>* icons = GameObject::FindGameObjectsWithTag(S("spellIcons"));
    // This icon carries the same tag if it is among those found, and deSelect also clears the
    // shared description. Marking this one and writing its text must therefore come after the
    // loop.
    for (uintptr_t i = 0; i < ScriptArrayLength(icons); ++i)
        if (spellIconBehavior* icon = ScriptNullCheck(icons->Data()[i])->GetComponent<spellIconBehavior>())
            icon->deSelect();
    selected = true;
    ScriptNullCheck(descriptionText)->set_text(S(U(mySpellName) + " lvl " + Int(spellLevel)));
}

void spellIconBehavior::deSelect()
{
    descriptionText = ScriptNullCheck(theEventScript)->spellDescriptionText;
    ScriptNullCheck(descriptionText)->set_text(S(""));
    selected = false;
}

void spellIconBehavior::setUpForEquip()
{
    draggable = true;
    const Vector3 here = PositionOf(get_gameObject());
    // The current position becomes the place slideHome returns to, so call this while the icon
    // rests in its slot and not during a drag or tween.
    homeX = here.x;
    homeY = here.y;
}

void spellIconBehavior::OnMouseDown()
{
    Print(std::string("am i draggable ") + (draggable ? "True" : "False"));
    // A press during the slide home starts no new drag, but it still selects the icon.
    if (draggable && !waitForFinish)
    {
        waitForFinish = true;
        dragging = true;
        // Holds the spells' open and close action while icons move; sendAllClearForMenu is the
        // call that allows it again.
        ScriptNullCheck(theMapScript)->preventSpellsOpenClose();
    }
    select();
}

void spellIconBehavior::Update()
{
    if (!dragging)
        return;
    Vector3 touch = Input::get_mousePosition();
    touch.z = 0.0f;
    const Vector3 world = ScriptNullCheck(Camera::get_main())->ScreenToWorldPoint(touch);
    // The icon is put at z 0 whatever depth the camera conversion gives.
    SetPosition(get_gameObject(), Vector3{world.x, world.y, 0.0f});
}

void spellIconBehavior::OnMouseUp()
{
    // A release counts only if OnMouseDown had started a drag on this icon.
    if (!draggable || !dragging)
        return;
    const Vector3 here = PositionOf(get_gameObject());
    ScriptArrayOf<GameObject*>* icons = GameObject::FindGameObjectsWithTag(S("spellIcons"));
    for (uintptr_t i = 0; i < ScriptArrayLength(icons); ++i)
    {
        spellIconBehavior* other = ScriptNullCheck(icons->Data()[i])->GetComponent<spellIconBehavior>();
        // Skips this icon, which would be at distance 0 from itself, and tagged objects that lack
        // the script.
        if (other == nullptr || other == this)
            continue;
        const Vector3 there = PositionOf(icons->Data()[i]);
        // Distance ignores z. An icon 0.2 away is swapped with, while one exactly 0.25 away is
        // not.
        if (Vector2::Distance(Vector2{here.x, here.y}, Vector2{there.x, there.y}) >= 0.25f)
            continue;
        // Slot and home position travel together, so an icon's slot keeps matching its place. The
        // loop goes on after a swap: dragging slot 1 over slots 2 and 3 first takes 2, then 3, and
        // leaves the others with 1 and 2.
        std::swap(slotNumber, other->slotNumber);
        std::swap(homeX, other->homeX);
        std::swap(homeY, other->homeY);
        other->slideHome();
    }
    // Runs with or without a swap, so an icon dropped on empty space returns to its old place.
    slideHome();
}

void spellIconBehavior::slideHome()
{
    dragging = false;
    // Blocks a new drag until finishedTweening clears it.
    waitForFinish = true;
    MoveTo(get_gameObject(), homeX, homeY, 0.25f, nullptr);
    // The delay equals the tween time above, and the two should change together: a shorter delay
    // would snap the icon home before the slide ends.
    Invoke(S("finishedTweening"), 0.25f);
}

void spellIconBehavior::finishedTweening()
{
    waitForFinish = false;
    // Sets the exact home position, so no small error from the tween remains.
    SetPosition(get_gameObject(), Vector3{homeX, homeY, 0.0f});
}

void spellIconBehavior::sendAllClearForMenu() { ScriptNullCheck(theMapScript)->allowSpellsOpenClose(); }

void spellToolTipBTNbehavior::Update()
{
    if (!ScriptNullCheck(toolTipScript)->isSpellbook)
    {
        SetScale(get_gameObject(), Vector3{0.0f, 0.0f, 0.0f});
        canClick = false;
        return;
    }
    // The text is read once, on the first update that finds a spell book. A later change of
    // spellText is not picked up while setup stays true.
    if (setup)
        return;
    setup = true;
    mySpell = ScriptNullCheck(spellText)->get_text();
    // The button appears for a real spell once the stored callout number has reached 12. A missing
    // entry reads as 0 and keeps it hidden.
    const bool shown = !Is(mySpell, "None") && !Is(mySpell, "none") && PlayerPrefs::GetInt(S("currentTutorialCallout"), 0) >= 12;
    SetScale(get_gameObject(), shown ? Vector3{2.0f, 2.0f, 0.0f} : Vector3{0.0f, 0.0f, 0.0f});
    canClick = shown;
}

void spellToolTipBTNbehavior::OnMouseDown()
{
    ScriptNullCheck(toolTipScript)->spellTooltipBTNpressed(mySpell);
    Print("itemClicked");
}

void spellToolTipBehavior::Construct()
{
    MonoBehaviour::Construct();
    // These are fixed texts, not built from CombatRules::SpellMagnitude, so a change to its
    // factors doesn't reach them.
    fireDescription = S("Fire: Launch a fireball that deals 40% of your damage.");
    iceDescription = S("Ice: A shard of ice that deals 18%-80% of your damage, based on roll.");
    lightningDescription = S("Lightning: Summon a bolt that deals randomly deals 12%-120% of your damage.");
    healDescription = S("Heal: Recovers 15% of your maximum health.");
    vampDescription = S("Vamp: Drain 35% of your damage from the enemy and add it as health.");
    reflectDescription = S("Refelct: Returns 90% of damage taken to your enemy.");
    shieldDescription = S("Shield: Adds 20% of damage as defense.");
    rollUpDescription = S("Roll Up: Adds +1 to your roll.");
    attackUpDescription = S("Attack Up: Increase attack damage by 40%.");
    critDescription = S("Crit: Increase damage dice damage by 50%.");
}

void spellToolTipBehavior::openCallOut(ScriptString* name)
{
    const Vector3 camera = MainCameraPosition();
    // Centres the callout on the camera but keeps its own z, so its depth doesn't change.
    SetPosition(get_gameObject(), Vector3{camera.x, camera.y, PositionOf(get_gameObject()).z});
    // Member pointers let one static table serve each callout, while picture and text come from
    // the instance itself.
    struct Entry
    {
        const char* name;
        Sprite* spellToolTipBehavior::*picture;
        ScriptString* spellToolTipBehavior::*description;
    };
    // The names are in shown form and compared by exact case: "Roll Up" is found, while the code
    // name "rollUp" is not.
    static const Entry kEntries[] = {
        {"Fire", &spellToolTipBehavior::fireSprite, &spellToolTipBehavior::fireDescription},
        {"Ice", &spellToolTipBehavior::iceSpricte, &spellToolTipBehavior::iceDescription},
        {"Lightning", &spellToolTipBehavior::lightningSprite, &spellToolTipBehavior::lightningDescription},
        {"Heal", &spellToolTipBehavior::healSprite, &spellToolTipBehavior::healDescription},
        {"Vamp", &spellToolTipBehavior::vampSprite, &spellToolTipBehavior::vampDescription},
        {"Reflect", &spellToolTipBehavior::reflectSprite, &spellToolTipBehavior::reflectDescription},
        {"Shield", &spellToolTipBehavior::shieldSprite, &spellToolTipBehavior::shieldDescription},
        {"Roll Up", &spellToolTipBehavior::rollUpSprite, &spellToolTipBehavior::rollUpDescription},
        {"Attack Up", &spellToolTipBehavior::attackUpSprite, &spellToolTipBehavior::attackUpDescription},
        {"Crit", &spellToolTipBehavior::critSprite, &spellToolTipBehavior::critDescription},
    };
    for (const Entry& entry : kEntries)
    {
        // If no entry matches, the callout has already moved but keeps its earlier picture and
        // text.
        if (!Is(name, entry.name))
            continue;
        ScriptNullCheck(theRenderer)->set_sprite(this->*entry.picture);
        ScriptNullCheck(theText)->set_text(this->*entry.description);
        return;
    }
}

// Destroys the whole object and doesn't just hide it, so this script must not be used after the
// call.
void spellToolTipBehavior::closeCallOut() { Object::DestroyNow(get_gameObject()); }
