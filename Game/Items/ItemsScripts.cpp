#include "Game/Items/ItemsScripts.h"

void RegisterItemsScripts(ScriptImage* image)
{
}
