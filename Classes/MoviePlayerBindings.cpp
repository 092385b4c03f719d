// The internal calls of TevloEngine.FullScreenMovie, declared in the script
// class's member list: a script's movie goes to the shell's movie player.
#include "Classes/MoviePlayer.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "ScriptApi/Services/PlatformServicesApi.h"

namespace
{
void PlayShellFullScreenMovie(ScriptString* path, TevloEngine::Color* background, int32_t controlMode, int32_t scalingMode, bool cancelOnTouch)
{
    MovieBackgroundColor colour;
    if (background != nullptr)
        colour = MovieBackgroundColor{background->r, background->g, background->b, background->a};
    // A null path is the empty one: the player says it cannot play it.
    MoviePlayerContext::InitAndPlay(path != nullptr ? ScriptingStringArgToCpp(path) : std::string(), colour, int(controlMode), int(scalingMode),
        cancelOnTouch);
}

bool IsShellFullScreenMoviePlaying() { return MoviePlayerContext::IsPlaying(); }
void StopShellFullScreenMovie() { TevloStopCurrentMovie(); }
} // namespace

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_ENTRIES(TEVLO_FULL_SCREEN_MOVIE_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetFullScreenMovieBindings, TEVLO_FULL_SCREEN_MOVIE_MEMBERS)
} // namespace TevloEngine
