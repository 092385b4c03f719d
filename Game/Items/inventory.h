#pragma once
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/TevloEngineObjects.h"

// One piece of equipment. The combat stats read its stat, trait and mastery;
// the item catalogue builds it.
struct item : ScriptObject
{
    ScriptString* name;
    ScriptString* stat;
    float statNumberics;
    ScriptString* trait;
    float traitStrength;
    int32_t masteryLevel;
};

// The player's equipment on the object tagged "inventory".
struct inventory : TevloEngine::MonoBehaviour
{
    item* weapon;
    item* helm;
    item* spellbook;
    item* armor;
};

// The item tooltip; its spell lines call back with the tapped spell.
struct toolTipBehavior : TevloEngine::MonoBehaviour
{
    bool isSpellbook;

    void spellTooltipBTNpressed(ScriptString* spellName);
};
