#include "Game/Items/inventory.h"

// The tooltip opens the spell's call-out; the tooltip's own flow completes it.
void toolTipBehavior::spellTooltipBTNpressed(ScriptString*) {}
