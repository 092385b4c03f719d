/*
 * Defines the battle group's registration hook, which leaves the image unchanged.
 */
#include "Game/Battle/BattleScripts.h"

void RegisterBattleScripts(ScriptImage* image)
{
}
