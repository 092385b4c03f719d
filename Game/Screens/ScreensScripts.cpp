/*
 * Hands one assembly image to the registration function of each screen module in turn.
 */
#include "Game/Screens/ScreensScripts.h"
#include "Game/Screens/BaseScreen.h"
#include "Game/Screens/Decorations.h"
#include "Game/Screens/Fading.h"
#include "Game/Screens/Leaderboard.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "Game/Screens/RunEnd.h"
#include "Game/Screens/SpriteEffects.h"
#include "Game/Screens/StartUp.h"
#include "Game/Screens/Vx2Init.h"

// A new screen class needs its module's call here, or a registration inside one of these modules,
// to get into the image.
void RegisterScreensScripts(ScriptImage* image)
{
    RegisterFadingClass(image);
    RegisterSpriteEffectClasses(image);
    RegisterPresentationClasses(image);
    RegisterBaseScreenClasses(image);
    RegisterStartUpClasses(image);
    RegisterRunEndClasses(image);
    RegisterLeaderboardClasses(image);
    RegisterDecorationClasses(image);
    RegisterVx2InitClass(image);
}
