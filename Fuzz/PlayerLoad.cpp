// The whole player over damaged data: the data builder's default and game
// Data folders are written once, then each input stands in for one file:
// with bit 0 of the first byte clear the default data's "mainData" (the
// global managers and the first scene), with it set the game's "level0",
// loaded as a level once the first scene ran a frame. The player starts on
// the null device as in batch mode, loads and awakes through the persistent
// manager, runs a few frames and shuts down as it does at quit, destroying
// every object. A start-up that the damage stops (the player would end with
// status 1) is cleaned up the same way. The corpus, when empty, is seeded
// with the two files as written.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "Classes/ScriptingStartup.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/TevloEntryPoints.h"
#include "Fuzz/FuzzRuntime.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioPlayLog.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Modules/EngineModuleList.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/PreloadManager.h"
#include "ScriptApi/Player/PlayerBindings.h"

namespace
{
constexpr int kFrames = 3;
const char* const kFuzzedFiles[] = {"mainData", "level0"};
const char* const kBundles[] = {"default", "game"};

std::string g_Root;
std::string g_Originals[2];

std::string DataFolder(int file) { return JoinPath(JoinPath(g_Root, kBundles[file]), "Data"); }

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteWholeFile(const std::string& path, const char* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, std::streamsize(size));
    return bool(out);
}

bool RunDataBuilder(const char* option, const std::string& folder)
{
    const pid_t child = fork();
    if (child == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            dup2(null, 1);
            dup2(null, 2);
        }
        if (option != nullptr)
            execl(TEVLO_DATABUILDER_PATH, TEVLO_DATABUILDER_PATH, option, folder.c_str(), static_cast<char*>(nullptr));
        else
            execl(TEVLO_DATABUILDER_PATH, TEVLO_DATABUILDER_PATH, folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsEmptyFolder(const std::string& path)
{
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return false;
    bool empty = true;
    while (dirent* entry = readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            empty = false;
    closedir(dir);
    return empty;
}

// Each seed is the file as written behind the byte that names it.
void SeedCorpus(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (argv[i][0] == '-' || !IsEmptyFolder(argv[i]))
            continue;
        for (int file = 0; file < 2; ++file)
        {
            std::string seed(1, char(file));
            seed += g_Originals[file];
            WriteWholeFile(JoinPath(argv[i], std::string("seed-") + kFuzzedFiles[file]), seed.data(), seed.size());
        }
        return;
    }
}

// The player's modules and the script API's internal calls, as its session
// installs them.
void InstallPlayerModules()
{
    InstallScriptingStartup();
    SetAudioOutputForcedSilent(true);
    InstallEngineModules();
    InstallPlayerInternalCalls();
}

// The game's first level after the front end, as a script's load of build
// index 1 does it.
void LoadFirstLevel()
{
    std::string levelPath, assetPath;
    int index = -1;
    if (!GetLevelPathAndIndex(std::string(), 1, levelPath, assetPath, index))
        return;
    if (PreloadLevelOperation* load = LoadLevelAsync(levelPath, assetPath, index, kLoadSceneReplace, true))
        load->Release();
    GetPreloadManager().WaitUntilIdle();
}

// One run of the player on a bundle: TevloInitApplicationNoGraphics and
// TevloInitApplicationGraphics without their exit on failure.
void RunPlayerOnce(int file)
{
    std::string program = "player", batch = "-batchmode";
    char* args[] = {program.data(), batch.data(), nullptr};
    TevloInitRuntime(2, args);
    SetConsolePrintIntercept(SilenceConsoleForFuzzing);
    InstallPlayerModules();
    InitializeScriptingRuntime();
    HeadlessHostDriver host(320, 240);
    SetRenderingHostDriver(&host);
    const std::string data = DataFolder(file);
    const std::string managed = JoinPath(data, "Managed");
    if (SetScriptingRuntimePaths(managed.c_str(), managed.c_str()) && PlayerInitEngineNoGraphics(data, JoinPath(g_Root, kBundles[file])) &&
        InitializeGfxDevice() && PlayerInitEngineGraphics())
    {
        TevloLoadApplication();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            if (TevloPlayerLoop())
                break;
            if (frame == 0 && file == 1)
                LoadFirstLevel();
        }
    }
    TevloCleanup();
    SetRenderingHostDriver(nullptr);
}
}

// The player starts and stops once per process; here it does so per input,
// and what lives as long as the runtime (the script heap's handle lists, the
// host driver's queues) is left at each stop as at the process's end. Those
// are no findings of this target: memory errors and undefined behaviour are.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    char folder[] = "/tmp/tevlo-fuzz-player-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        std::abort();
    g_Root = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_Root, ignored);
    });
    // Preferences and save files stay in the fuzzer's own folder.
    setenv("XDG_CONFIG_HOME", JoinPath(g_Root, "config").c_str(), 1);
    setenv("XDG_DATA_HOME", JoinPath(g_Root, "home").c_str(), 1);
    if (!RunDataBuilder(nullptr, DataFolder(0)) || !RunDataBuilder("-game", DataFolder(1)))
    {
        std::fprintf(stderr, "the data builder did not write the data under %s\n", folder);
        std::abort();
    }
    for (int file = 0; file < 2; ++file)
        g_Originals[file] = ReadWholeFile(JoinPath(DataFolder(file), kFuzzedFiles[file]));
    SeedCorpus(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int file = data[0] & 1;
    const std::string path = JoinPath(DataFolder(file), kFuzzedFiles[file]);
    if (!WriteWholeFile(path, reinterpret_cast<const char*>(data + 1), size - 1))
        return 0;
    RunPlayerOnce(file);
    WriteWholeFile(path, g_Originals[file].data(), g_Originals[file].size());
    return 0;
}
