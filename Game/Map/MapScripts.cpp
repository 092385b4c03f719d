#include "Game/Map/MapScripts.h"

void RegisterMapScripts(ScriptImage* image)
{
}
