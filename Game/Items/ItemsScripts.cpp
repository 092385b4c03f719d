/*
 * Binds the items group's C++ classes to script classes, giving each listed member the string name
 * the runtime knows it by. That string is separate from the C++ name, so renaming a member does
 * not change it.
 */
#include "Game/Items/ItemsScripts.h"
#include "Game/Items/inventory.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

using namespace TevloEngine;

void RegisterItemsScripts(ScriptImage* image)
{
    ScriptClassBuilder<item>(image, "", "item", ScriptGetCorlib().objectClass)
        .Field("name", &item::name)
        .Field("stat", &item::stat)
        .Field("statNumberics", &item::statNumberics)
        .Field("trait", &item::trait)
        .Field("traitStrength", &item::traitStrength)
        .Field("masteryLevel", &item::masteryLevel);
    // The base class is read from MonoBehaviour's slot, so that slot has to be filled before this
    // runs.
    ScriptClassBuilder<inventory>(image, "", "inventory", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("weapon", &inventory::weapon)
        .Field("helm", &inventory::helm)
        .Field("spellbook", &inventory::spellbook)
        .Field("armor", &inventory::armor);
    ScriptClassBuilder<toolTipBehavior>(image, "", "toolTipBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("isSpellbook", &toolTipBehavior::isSpellbook)
        .Method<&toolTipBehavior::spellTooltipBTNpressed>("spellTooltipBTNpressed");
}
