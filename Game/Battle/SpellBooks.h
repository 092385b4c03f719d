#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}
namespace TevloEngine
{
struct Sprite;
struct SpriteRenderer;
}
struct mapScreenBehavior;
struct eventBehavior;
struct toolTipBehavior;

// The table of the spell books: the spell on each face for a book's name and
// mastery. The six faces keep the last known book between lookups.
struct spellBookData : TevloEngine::MonoBehaviour
{
    ScriptString* side1Spell;
    ScriptString* side2Spell;
    ScriptString* side3Spell;
    ScriptString* side4Spell;
    ScriptString* side5Spell;
    ScriptString* side6Spell;
    ScriptString* theSpell;

    ScriptString* getSpell(ScriptString* bookName, int32_t bookLevel, int32_t side, bool returnDescription);
};

// One face icon of the spell-book panel.
struct spellIconBehavior : TevloEngine::MonoBehaviour
{
    bool draggable;
    int32_t slotNumber;
    float homeX;
    float homeY;
    bool dragging;
    bool waitForFinish;
    mapScreenBehavior* theMapScript;
    eventBehavior* theEventScript;
    ScriptString* mySpellName;
    int32_t spellLevel;
    Glyx::Glyphwell* myText;
    Glyx::Glyphwell* descriptionText;
    bool selected;
    ScriptString* myDescription;

    void Construct();
    void Start();
    void Update();
    void setSpell();
    void setPlayerSpells();
    // The face the player's dice now carry in this icon's slot, named on the
    // icon without writing it back to the dice.
    void showFace(ScriptString* spell, int32_t level);
    void writeLabel();
    void select();
    void deSelect();
    void setUpForEquip();
    void OnMouseDown();
    void OnMouseUp();
    void slideHome();
    void finishedTweening();
    void sendAllClearForMenu();
};

// A tappable spell line of a spell-book tooltip.
struct spellToolTipBTNbehavior : TevloEngine::MonoBehaviour
{
    toolTipBehavior* toolTipScript;
    Glyx::Glyphwell* spellText;
    ScriptString* mySpell;
    bool setup;
    bool canClick;

    void Update();
    void OnMouseDown();
};

// The call-out that explains a spell.
struct spellToolTipBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::Sprite* fireSprite;
    TevloEngine::Sprite* iceSpricte;
    TevloEngine::Sprite* lightningSprite;
    TevloEngine::Sprite* healSprite;
    TevloEngine::Sprite* vampSprite;
    TevloEngine::Sprite* reflectSprite;
    TevloEngine::Sprite* shieldSprite;
    TevloEngine::Sprite* rollUpSprite;
    TevloEngine::Sprite* attackUpSprite;
    TevloEngine::Sprite* critSprite;
    ScriptString* fireDescription;
    ScriptString* iceDescription;
    ScriptString* lightningDescription;
    ScriptString* healDescription;
    ScriptString* vampDescription;
    ScriptString* reflectDescription;
    ScriptString* shieldDescription;
    ScriptString* rollUpDescription;
    ScriptString* attackUpDescription;
    ScriptString* critDescription;
    Glyx::Glyphwell* theText;
    TevloEngine::SpriteRenderer* theRenderer;

    void Construct();
    void openCallOut(ScriptString* name);
    void closeCallOut();
};
