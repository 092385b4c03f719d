#include "Game/Screens/ScreensScripts.h"

void RegisterScreensScripts(ScriptImage* image)
{
}
