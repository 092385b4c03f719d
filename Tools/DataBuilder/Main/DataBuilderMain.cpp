// databuilder [-apiTour] [-logTour] [-eventTour] [-physicsTour] [-terrainTour] [-navigationTour|-navigationTerrainTour] [-networkTour] [-terrainShowcase] [-terrainTreeShowcase] [-levelTour] [-sceneSwitchByName|-sceneSwitchByIndex] [-socialTour] [-saveTour] [-webTour <base URL>] [-animatorTour] [-clickTour] [-samplesTour] [-samplesCameras] [-renderShowcase] [-textShowcase] [-uiShowcase] [-textExamples] [-targetIOSGraphics <api>] <folder>:
// writes the files of the project's default Data folder; -targetIOSGraphics
// caps the rendering API the player settings allow (2: OpenGL ES 2.0 only),
// -apiTour adds the script-API tour and its resources folder, -physicsTour
// the physics tour's pushed bodies, -terrainTour the terrain tour (a hill
// with trees, two balls and a script), -navigationTour the navigation tour
// (a baked floor, two agents crossing a gap by an off-mesh link, obstacles
// and a script), -navigationTerrainTour its variant over the terrain
// tour's hill (two agents walking over the terrain), -networkTour the network
// tour (views, RPCs and a network prefab for two players over loopback),
// -levelTour a second scene and the script
// that keeps its object across the load, -sceneSwitchByName and
// -sceneSwitchByIndex two more scenes with a main camera each and a script
// that goes from scene to scene by name or build index, -clickTour a box whose script
// prints the mouse messages it receives, -samplesTour the sample scripts'
// scenes after scene 0, -samplesCameras the samples' cameras scene as scene 0
// with the showcase's screenshot script, -renderShowcase the render showcase
// scene in place of the default camera, with a script saving a screenshot,
// -textShowcase the text showcase in place of the default line of text,
// -uiShowcase the UI showcase as scene 0 with its screenshot script and
// its widgets to touch,
// -textExamples the text library's example scripts, -webTour <base URL> the
// web tour, whose script makes its requests to that server, -brokenLinks <kind>
// objects in scene 0 linked wrongly in that way (BrokenLinksBuilder.h), or with
// -brokenLinksIn sharedassets0.assets in the scene's shared assets instead, or
// with -brokenLinksIn resources.assets in the resource folder, each game
// object under "broken/<name>".
// databuilder -game [-targetIOSGraphics <api>] <folder>: writes the dice
// game's Data folder instead.
// A folder named "Data" is a bundle's: the bundle (the folder above it)
// also gets the launch images.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Modules/EngineModuleList.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Tools/DataBuilder/BrokenLinksBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/Game/GameDataBuilder.h"
#include "Tools/DataBuilder/LaunchImageBuilder.h"

int main(int argc, char** argv)
{
    DefaultDataOptions options;
    int arg = 1;
    const bool game = (argc == 3 || (argc == 5 && std::strcmp(argv[2], "-targetIOSGraphics") == 0)) && std::strcmp(argv[1], "-game") == 0;
    if (game)
    {
        ++argv;
        --argc;
    }
    // The tours first: -apiTour, the script-API tour's bundle; -logTour, the
    // logging tour; -eventTour, the stored-event tour; -physicsTour, the
    // physics tour's pushed bodies; -terrainTour, the terrain tour; -navigationTour, the navigation tour; -navigationTerrainTour, its variant over the hill; -networkTour, the network tour; -terrainShowcase, the terrain showcase; -terrainTreeShowcase, the terrain's tree field; -levelTour, the level tour; -sceneSwitchByName and -sceneSwitchByIndex,
    // the scene switch; -socialTour, the social tour; -saveTour, the save tour; -animatorTour, the animator tour;
    // -clickTour, the click tour; -samplesTour, the sample scripts' tour; -samplesCameras, their cameras scene as scene 0; -renderShowcase, the render showcase as
    // scene 0 with its screenshot script; -textShowcase, the text showcase; -textExamples, the text examples.
    for (;;)
    {
        if (argc >= 3 && std::strcmp(argv[1], "-apiTour") == 0)
            options.apiTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-logTour") == 0)
            options.logTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-eventTour") == 0)
            options.eventTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-physicsTour") == 0)
            options.physicsTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-terrainTour") == 0)
            options.terrainTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-navigationTour") == 0)
            options.navigationTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-networkTour") == 0)
            options.networkTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-navigationTerrainTour") == 0)
            options.navigationTerrainTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-terrainShowcase") == 0)
            options.terrainShowcase = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-terrainTreeShowcase") == 0)
            options.terrainTreeShowcase = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-levelTour") == 0)
            options.levelTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-sceneSwitchByName") == 0)
            options.sceneSwitch = 1;
        else if (argc >= 3 && std::strcmp(argv[1], "-sceneSwitchByIndex") == 0)
            options.sceneSwitch = 2;
        else if (argc >= 3 && std::strcmp(argv[1], "-socialTour") == 0)
            options.socialTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-saveTour") == 0)
            options.saveTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-animatorTour") == 0)
            options.animatorTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-clickTour") == 0)
            options.clickTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-samplesTour") == 0)
            options.samplesTour = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-samplesCameras") == 0)
            options.samplesCameras = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-renderShowcase") == 0)
            options.renderShowcase = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-textShowcase") == 0)
            options.textShowcase = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-uiShowcase") == 0)
            options.uiShowcase = true;
        else if (argc >= 3 && std::strcmp(argv[1], "-textExamples") == 0)
            options.textExamples = true;
        else if (argc >= 4 && std::strcmp(argv[1], "-webTour") == 0 && argv[2][0] != '\0')
        {
            options.webTourUrl = argv[2];
            ++argv;
            --argc;
        }
        else if (argc >= 4 && std::strcmp(argv[1], "-brokenLinks") == 0 && IsBrokenLinksKind(argv[2]))
        {
            options.brokenLinks = argv[2];
            ++argv;
            --argc;
        }
        else if (argc >= 4 && std::strcmp(argv[1], "-brokenLinksIn") == 0
            && (std::strcmp(argv[2], "mainData") == 0 || std::strcmp(argv[2], "sharedassets0.assets") == 0
                || std::strcmp(argv[2], "resources.assets") == 0))
        {
            options.brokenLinksFile = argv[2];
            ++argv;
            --argc;
        }
        else
            break;
        ++argv;
        --argc;
    }
    if (argc == 4 && std::strcmp(argv[1], "-targetIOSGraphics") == 0)
    {
        char* end = nullptr;
        const long api = std::strtol(argv[2], &end, 10);
        if (*argv[2] == '\0' || *end != '\0' || api < -1 || api > 4)
        {
            std::fprintf(stderr, "databuilder: -targetIOSGraphics takes -1 to 4\n");
            return 2;
        }
        options.targetIOSGraphics = static_cast<int32_t>(api);
        arg = 3;
    }
    else if (argc != 2)
    {
        std::fprintf(stderr, "usage: databuilder -game [-targetIOSGraphics <api>] <folder>\n");
        std::fprintf(stderr, "usage: databuilder [-apiTour] [-logTour] [-eventTour] [-physicsTour] [-terrainTour] [-navigationTour|-navigationTerrainTour] [-networkTour] [-terrainShowcase] [-terrainTreeShowcase] [-levelTour] [-sceneSwitchByName|-sceneSwitchByIndex] [-socialTour] [-saveTour] [-webTour <base URL>] [-animatorTour] [-clickTour] [-samplesTour] [-samplesCameras] [-renderShowcase] [-textShowcase] [-uiShowcase] [-textExamples] [-brokenLinks <kind>] [-brokenLinksIn mainData|sharedassets0.assets|resources.assets] [-targetIOSGraphics <api>] <folder>\n");
        return 2;
    }
    InitializePlayerRuntime();
    // Objects are made through the class factory: the class tables come first.
    // The script manager, script assets and script components are written
    // through the bridge's own classes.
    RegisterPlayerClasses();
    RegisterScriptingEngineClasses();
    RegisterNetworkClasses();
    InstallEngineModules();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    bool ok = game ? GameData::BuildGameDataFolder(argv[arg], options.targetIOSGraphics) : BuildDefaultDataFolder(argv[arg], options);
    if (ok)
    {
        std::filesystem::path data = std::filesystem::path(argv[arg]).lexically_normal();
        if (!data.has_filename())
            data = data.parent_path();
        if (data.filename() == "Data")
        {
            const std::filesystem::path bundle = data.has_parent_path() ? data.parent_path() : std::filesystem::path(".");
            if (!WriteLaunchImages(bundle.string()))
            {
                std::fprintf(stderr, "databuilder: could not write the launch images into '%s'\n", bundle.string().c_str());
                ok = false;
            }
            if (ok && game && !GameData::WriteLeaderboardOrders(bundle.string()))
            {
                std::fprintf(stderr, "databuilder: could not write the leaderboard orders into '%s'\n", bundle.string().c_str());
                ok = false;
            }
        }
    }
    Object::CleanupAllClasses();
    ShutdownPlayerRuntime();
    if (!ok)
    {
        std::fprintf(stderr, "databuilder: could not write the data folder '%s'\n", argv[arg]);
        return 1;
    }
    return 0;
}
