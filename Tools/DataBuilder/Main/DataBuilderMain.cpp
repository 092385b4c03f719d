// databuilder [options] <folder>: writes the project's default Data folder
// into <folder>, with the tours and showcases the options add;
// databuilder -game [-targetIOSGraphics <api>] <folder> writes the dice game's
// instead. `databuilder -h` lists every option. A folder named "Data" is a
// bundle's: the bundle (the folder above it) also gets the launch images and
// the launch nib.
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

namespace
{
// One row per option: its name, the value it takes (null for a flag), what it
// writes, and what it sets.
struct BuilderOption
{
    const char* name;
    // A non-null value makes main take the next argument as the option's value and hand it to
    // apply; PrintUsage shows the same text after the name. With null here, apply is called with a
    // null value and must not read it.
    const char* value;
    const char* help;
    // Returns false to refuse the value, which ends the run with a usage error. The one null entry
    // is -game, which main handles itself because it chooses a builder rather than setting an
    // option.
    bool (*apply)(DefaultDataOptions& options, const char* value);
};

// Taking the member as a template argument gives each flag its own plain function, so one table
// can hold them all without captured state. The unnamed value parameter is null for these rows.
template <bool DefaultDataOptions::*Flag>
bool SetFlag(DefaultDataOptions& options, const char*)
{
    options.*Flag = true;
    return true;
}

bool SetTargetIOSGraphics(DefaultDataOptions& options, const char* value)
{
    char* end = nullptr;
    const long api = std::strtol(value, &end, 10);
    // The whole text must be a number: "2x" leaves end at 'x' and is refused. The empty string
    // needs its own test, because strtol reads it as 0 with end already at the terminator. A
    // number too large for long comes back as the type's limit and fails the range test, so the
    // cast to int32_t below cannot lose anything.
    if (*value == '\0' || *end != '\0' || api < -1 || api > 4)
    {
        // Main adds its own "does not take" line and the usage text after this one, as for other
        // refused values.
        std::fprintf(stderr, "databuilder: -targetIOSGraphics takes -1 to 4\n");
        return false;
    }
    options.targetIOSGraphics = static_cast<int32_t>(api);
    return true;
}

// The order here is the order of the printed help; main finds a row by its exact name. Options are
// applied in the order given, so when both scene switches are passed the later one sets
// sceneSwitch last and wins.
const BuilderOption kOptions[] = {
    {"-game", nullptr, "the dice game's Data folder instead of the default one (with -targetIOSGraphics only)", nullptr},
    {"-targetIOSGraphics", "<api>", "caps the rendering API the player settings allow (-1 any, 2 OpenGL ES 2.0 only, up to 4)", SetTargetIOSGraphics},
    {"-apiTour", nullptr, "the script-API tour and the resources folder it loads", SetFlag<&DefaultDataOptions::apiTour>},
    {"-logTour", nullptr, "the logging tour", SetFlag<&DefaultDataOptions::logTour>},
    {"-eventTour", nullptr, "the stored-event tour", SetFlag<&DefaultDataOptions::eventTour>},
    {"-physicsTour", nullptr, "2D and 3D bodies pushed, dropped and driven by scripts", SetFlag<&DefaultDataOptions::physicsTour>},
    {"-terrainTour", nullptr, "a hill with trees, two balls and a script that reports heights, hits and trees", SetFlag<&DefaultDataOptions::terrainTour>},
    {"-navigationTour", nullptr, "two agents crossing a gap by an off-mesh link past a carved obstacle", SetFlag<&DefaultDataOptions::navigationTour>},
    {"-navigationTerrainTour", nullptr, "two agents walking over the terrain tour's hill", SetFlag<&DefaultDataOptions::navigationTerrainTour>},
    {"-networkTour", nullptr, "views, RPCs and a network prefab for players over loopback", SetFlag<&DefaultDataOptions::networkTour>},
    {"-terrainShowcase", nullptr, "the terrain showcase, whose camera saves its fourth frame", SetFlag<&DefaultDataOptions::terrainShowcase>},
    {"-terrainTreeShowcase", nullptr, "the terrain's tree field as scene 0, with the screenshot script", SetFlag<&DefaultDataOptions::terrainTreeShowcase>},
    {"-levelTour", nullptr, "a second scene and a script that keeps its object across the load", SetFlag<&DefaultDataOptions::levelTour>},
    {"-sceneSwitchByName", nullptr, "two more scenes and a script that goes from scene to scene by name",
        [](DefaultDataOptions& options, const char*) { options.sceneSwitch = 1; return true; }},
    {"-sceneSwitchByIndex", nullptr, "the same, by build index",
        [](DefaultDataOptions& options, const char*) { options.sceneSwitch = 2; return true; }},
    {"-socialTour", nullptr, "a script that reports and reads back scores and achievements", SetFlag<&DefaultDataOptions::socialTour>},
    {"-saveTour", nullptr, "the save library's tour", SetFlag<&DefaultDataOptions::saveTour>},
    {"-webTour", "<base URL>", "a script whose requests and streamed-archive downloads go to the server there",
        [](DefaultDataOptions& options, const char* value) { options.webTourUrl = value; return *value != '\0'; }},
    {"-animatorTour", nullptr, "the animator tour", SetFlag<&DefaultDataOptions::animatorTour>},
    {"-clickTour", nullptr, "a red box whose script prints the mouse messages a click on it sends", SetFlag<&DefaultDataOptions::clickTour>},
    {"-samplesTour", nullptr, "the sample scripts' scenes after scene 0", SetFlag<&DefaultDataOptions::samplesTour>},
    {"-samplesCameras", nullptr, "the sample scripts' cameras scene as scene 0, with the screenshot script", SetFlag<&DefaultDataOptions::samplesCameras>},
    {"-renderShowcase", nullptr, "the render showcase as scene 0, whose script saves \"showcase.png\"", SetFlag<&DefaultDataOptions::renderShowcase>},
    {"-textShowcase", nullptr, "the text showcase in place of the default line of text", SetFlag<&DefaultDataOptions::textShowcase>},
    {"-uiShowcase", nullptr, "the UI showcase as scene 0, with its screenshot script and widgets to touch", SetFlag<&DefaultDataOptions::uiShowcase>},
    {"-textExamples", nullptr, "the text library's example scripts", SetFlag<&DefaultDataOptions::textExamples>},
    {"-brokenLinks", "<kind>", "objects in scene 0 linked wrongly in that way (for the player's checks of bad data)",
        [](DefaultDataOptions& options, const char* value) { options.brokenLinks = value; return IsBrokenLinksKind(value); }},
    {"-brokenLinksIn", "<file>", "with -brokenLinks: puts them in mainData, sharedassets0.assets or resourcefolder.assets",
        [](DefaultDataOptions& options, const char* value) {
            // The name is stored before it is checked. That does no harm, since a false answer
            // makes main return before the options are used.
            options.brokenLinksFile = value;
            return std::strcmp(value, "mainData") == 0 || std::strcmp(value, "sharedassets0.assets") == 0
                || std::strcmp(value, "resourcefolder.assets") == 0;
        }},
};

// The stream is a parameter because help that was asked for goes to stdout and ends with 0, while
// help after a mistake goes to stderr and ends with 2.
void PrintUsage(std::FILE* out)
{
    std::fprintf(out,
        "usage: databuilder [options] <folder>\n"
        "       databuilder -game [-targetIOSGraphics <api>] <folder>\n"
        "Writes a Data folder into <folder>: the default data (its managers, a scene and its scripts),\n"
        "with the tours and showcases the options add. A folder named \"Data\" is a bundle's: the folder\n"
        "above it also gets the launch images and the launch nib.\n"
        "options:\n");
    for (const BuilderOption& option : kOptions)
    {
        // The name and its value are joined first so that the pair can be padded as one column.
        // The longest row, "-targetIOSGraphics <api>", is exactly 24 characters and fills the
        // column; a longer one would push its help text to the right, and one beyond 63 characters
        // would be cut.
        char name[64];
        std::snprintf(name, sizeof name, "%s%s%s", option.name, option.value ? " " : "", option.value ? option.value : "");
        std::fprintf(out, "  %-24s %s\n", name, option.help);
    }
    std::fprintf(out, "  %-24s %s\n", "-h, --help", "prints this and writes nothing");
}

// Returns the exit status so that a caller can print the usage and leave main in one statement.
// Status 2 means a bad command line, as opposed to 1 for a failed write.
int UsageError()
{
    PrintUsage(stderr);
    return 2;
}
}

// Parses the whole command line first, then starts the runtime, writes the folder, adds the
// bundle's files if the folder is named "Data", and shuts down. The exit status is 0 for success
// or help, 1 for a failed write and 2 for a usage error.
int main(int argc, char** argv)
{
    DefaultDataOptions options;
    bool game = false;
    // Set by every applied option except -targetIOSGraphics. It is compared with game only after
    // the loop, so "-game -logTour out" and "-logTour -game out" are refused alike.
    bool defaultOnly = false;
    const char* folder = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        // Help is given as soon as the loop reaches it, so a mistake earlier on the line is
        // reported instead. A "-h" that follows an option taking a value is consumed as that
        // value.
        if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0)
        {
            PrintUsage(stdout);
            return 0;
        }
        // The first argument without a leading dash is taken as the folder. A folder whose own
        // name starts with a dash has to be written with a path, such as "./-out".
        if (argument[0] != '-')
        {
            // The folder comes last.
            if (i != argc - 1)
                return UsageError();
            folder = argument;
            break;
        }
        const BuilderOption* option = nullptr;
        for (const BuilderOption& candidate : kOptions)
            if (std::strcmp(candidate.name, argument) == 0)
                option = &candidate;
        if (option == nullptr)
        {
            std::fprintf(stderr, "databuilder: unknown option '%s'\n", argument);
            return UsageError();
        }
        if (option->apply == nullptr)
        {
            game = true;
            continue;
        }
        const char* value = nullptr;
        if (option->value != nullptr)
        {
            // The last argument is kept for the folder and cannot serve as a value. In
            // "databuilder -webTour url", argc is 3 and i is 1, so i + 1 reaches argc - 1 and the
            // option is reported as lacking its value.
            if (i + 1 >= argc - 1)
            {
                std::fprintf(stderr, "databuilder: %s takes %s\n", option->name, option->value);
                return UsageError();
            }
            value = argv[++i];
        }
        if (!option->apply(options, value))
        {
            std::fprintf(stderr, "databuilder: %s does not take '%s'\n", option->name, value ? value : "");
            return UsageError();
        }
        if (std::strcmp(option->name, "-targetIOSGraphics") != 0)
            defaultOnly = true;
    }
    // Reached without a folder when there are no arguments or when all of them were options.
    if (folder == nullptr)
    {
        std::fprintf(stderr, "databuilder: no folder given\n");
        return UsageError();
    }
    if (game && defaultOnly)
    {
        std::fprintf(stderr, "databuilder: -game takes only -targetIOSGraphics\n");
        return UsageError();
    }
    // The usage errors above return before anything is started. From here on there is no early
    // return, so a failed write still passes through the cleanup and shutdown below.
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
    // The game's builder receives only the graphics setting out of the options, which is why the
    // others are refused together with -game.
    bool ok = game ? GameData::BuildGameDataFolder(folder, options.targetIOSGraphics) : BuildDefaultDataFolder(folder, options);
    if (ok)
    {
        // Normalising keeps a trailing slash, and "App/Data/" then has an empty file name.
        // Stepping to its parent gives "App/Data", so both spellings pass the name test below.
        std::filesystem::path data = std::filesystem::path(folder).lexically_normal();
        if (!data.has_filename())
            data = data.parent_path();
        if (data.filename() == "Data")
        {
            // A bare "Data" has no parent path, so the bundle is then the current directory.
            const std::filesystem::path bundle = data.has_parent_path() ? data.parent_path() : std::filesystem::path(".");
            if (!WriteLaunchImages(bundle.string()))
            {
                std::fprintf(stderr, "databuilder: could not write the launch images into '%s'\n", bundle.string().c_str());
                ok = false;
            }
            // Written for the game only, and skipped once the launch images have failed.
            if (ok && game && !GameData::WriteLeaderboardOrders(bundle.string()))
            {
                std::fprintf(stderr, "databuilder: could not write the leaderboard orders into '%s'\n", bundle.string().c_str());
                ok = false;
            }
        }
    }
    // Teardown runs in the reverse order of the start: the classes go before the runtime they were
    // set up on.
    Object::CleanupAllClasses();
    ShutdownPlayerRuntime();
    // A failed bundle file also ends here, so its own message is followed by this general one and
    // the status is 1 even though the data folder itself was written.
    if (!ok)
    {
        std::fprintf(stderr, "databuilder: could not write the data folder '%s'\n", folder);
        return 1;
    }
    return 0;
}
