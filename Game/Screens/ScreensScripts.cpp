#include "Game/Screens/ScreensScripts.h"
#include "Game/Screens/Fading.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "Game/Screens/SpriteEffects.h"

void RegisterScreensScripts(ScriptImage* image)
{
    RegisterFadingClass(image);
    RegisterSpriteEffectClasses(image);
    RegisterPresentationClasses(image);
}
