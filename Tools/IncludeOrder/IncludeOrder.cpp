#include "Tools/IncludeOrder/IncludeOrder.h"
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace
{
// ---------------------------------------------------------------------------
// The layer order

// A layer is a folder with everything under it that is not a layer of its
// own; "Parent/*" makes each folder directly under Parent a layer with the
// same rule. `uses` names the layers directly below: a layer may include and
// link those and, in turn, whatever they may. Anything else (a layer above,
// or one beside it in another branch) is refused.
struct LayerRule
{
    const char* layer;
    std::vector<const char*> uses;
};

const LayerRule kLayers[] = {
    // The core is the bottom: memory, threads, logging. The platform layers
    // are our own code over the host and allocate and log through the core,
    // so they sit directly above it and the core reaches none of them.
    {"Runtime/Core", {}},
    {"Platform/*", {"Runtime/Core"}},
    // The network kit binds and looks names up through the host's policy.
    {"Platform/NetworkKit", {"Platform/Host", "Runtime/Core"}},
    // The GLES capabilities ask which device the host emulates.
    {"Platform/GLES", {"Platform/Host", "Runtime/Core"}},
    {"Runtime/Image", {"Platform/*"}},

    // The navigation mesh needs memory and nothing else; the tile builder
    // writes its tiles, for the tests and the data builder alike.
    {"Runtime/Navigation/Core", {"Runtime/Core"}},
    {"Runtime/Navigation/TileBuilder", {"Runtime/Navigation/Core"}},

    // Transfers, the object model, serialized files, the player.
    {"Runtime/Transfer", {"Platform/*"}},
    {"Runtime/Objects", {"Runtime/Transfer"}},
    {"Runtime/Serialize", {"Runtime/Objects"}},
    {"Runtime/Misc", {"Runtime/Serialize"}},

    // The script bridge, beside the serialized files above the object model.
    {"Runtime/Mono/Backend", {"Runtime/Objects"}},
    {"Runtime/Mono/FieldSerialization", {"Runtime/Mono/Backend"}},
    {"Runtime/Mono", {"Runtime/Mono/FieldSerialization"}},
    {"Runtime/Mono/Bindings", {"Runtime/Mono", "Runtime/Misc"}},

    // The graphics device: its CPU skinning below it, its back ends and the
    // threaded client above it, each on its own. The device reaches nothing
    // of the object model, the player or the shader system.
    {"Runtime/GfxDevice/Skinning", {"Platform/*"}},
    {"Runtime/GfxDevice", {"Runtime/GfxDevice/Skinning"}},
    {"Runtime/GfxDevice/GLES", {"Runtime/GfxDevice", "Runtime/Image"}},
    {"Runtime/GfxDevice/Metal", {"Runtime/GfxDevice", "Runtime/Image"}},
    {"Runtime/GfxDevice/Threaded", {"Runtime/GfxDevice"}},

    {"Runtime/Player", {"Runtime/Misc", "Runtime/Mono", "Runtime/GfxDevice", "Runtime/Image"}},
    // Web requests: the download object over the shell's URL connections,
    // which it reaches through an interface the shell installs. Network views
    // synchronise rigid bodies and animations through the modules' interfaces.
    {"Runtime/Network", {"Runtime/Player", "Runtime/Physics", "Runtime/Animation"}},

    // The modules the player reaches through hooks, in the device's chain:
    // shaders, textures, meshes, cameras.
    {"Runtime/Shaders", {"Runtime/GfxDevice", "Runtime/Player"}},
    {"Runtime/Shaders/ShaderLanguage", {"Runtime/Shaders"}},
    {"Runtime/Shaders/Compute", {"Runtime/Shaders"}},
    {"Runtime/Shaders/Assets", {"Runtime/Shaders/ShaderLanguage"}},
    {"Runtime/Shaders/Materials", {"Runtime/Shaders/Assets"}},
    {"Runtime/Textures", {"Runtime/Shaders/Materials"}},
    // Procedural materials generate their textures through the kit.
    {"Runtime/Substance", {"Runtime/Textures"}},
    {"Runtime/Meshes", {"Runtime/Textures"}},
    {"Runtime/Camera", {"Runtime/Meshes"}},
    // Fonts and text over meshes and textures; the GUI elements draw for
    // cameras.
    {"Runtime/Text", {"Runtime/Camera"}},
    // Mesh colliders are made from meshes.
    {"Runtime/Physics", {"Runtime/Player", "Runtime/Meshes"}},
    // Polygon colliders are traced from sprites' outlines; a collider added
    // to a game object fits the bounds of its renderer or the outline of its
    // sprite renderer's sprite.
    {"Runtime/Physics2D", {"Runtime/Player", "Runtime/Meshes"}},
    {"Runtime/Audio", {"Runtime/Player", "Runtime/Physics"}},
    {"Runtime/Animation", {"Runtime/Camera"}},
    // Particle systems draw through the renderers and take the physics gravity.
    {"Runtime/Particles", {"Runtime/Camera", "Runtime/Physics"}},
    // Terrain: the heightmap and its collider over the physics kit; trees take
    // the wind zones' wind.
    {"Runtime/Terrain", {"Runtime/Particles"}},
    // Navigation components: agents walk the navigation core's crowd, and the
    // height query samples terrains.
    {"Runtime/Navigation", {"Runtime/Terrain", "Runtime/Navigation/Core"}},
    // The immediate-mode GUI draws text and textures and calls OnGUI.
    {"Runtime/IMGUI", {"Runtime/Text"}},
    // The canvas layer draws its batches for cameras and over them.
    {"Runtime/UI", {"Runtime/Camera"}},
    // The one list of the engine's modules, over all of them.
    {"Runtime/Modules", {"Runtime/IMGUI", "Runtime/Particles", "Runtime/Animation", "Runtime/Audio", "Runtime/Physics2D", "Runtime/Substance", "Runtime/UI",
                            "Runtime/Terrain", "Runtime/Navigation"}},

    // The script-facing API over every module, then what builds on it.
    {"ScriptApi", {"Runtime/Mono/Bindings", "Runtime/Physics", "Runtime/Physics2D", "Runtime/Camera", "Runtime/Shaders/Compute",
                     "Runtime/Audio", "Runtime/Animation", "Runtime/Text", "Runtime/Particles", "Runtime/IMGUI",
                     "Runtime/Substance", "Runtime/UI", "Runtime/Network", "Runtime/Terrain", "Runtime/Navigation"}},
    {"Libraries/*", {"ScriptApi"}},
    {"Game", {"Libraries/*"}},
    {"Samples", {"Libraries/*"}},

    // Tools. The test main and the script test support serve tests only.
    {"Tools/IncludeOrder", {}},
    {"Tools/TestMain", {"Runtime/Core"}},
    {"Tools/DefaultScripts", {"ScriptApi"}},
    // The data builder writes the game's content from the game's own classes.
    // It bakes navigation meshes with the tile builder.
    {"Tools/DataBuilder", {"Tools/DefaultScripts", "Game", "Runtime/Modules", "Runtime/Navigation/TileBuilder"}},
    {"Tools/ScriptTestSupport", {"ScriptApi", "Tools/TestMain"}},
    // The script surface by name: its tables reach every assembly a game's
    // scripts reach.
    {"Tools/ScriptInventory", {"Samples", "Libraries/*"}},
    // Running a program and comparing its PNG frames, for the checks of
    // whole programs (the shell's among them).
    {"Tools/ProcessCheck", {}},
    // The game's rules as its tests and the checks of the whole game expect
    // them, written apart from the game's code.
    {"Tools/GameExpectations", {}},

    // The host shell owns main and links everything.
    {"Classes", {"Game", "Samples", "Libraries/*", "Tools/DefaultScripts", "Tools/ProcessCheck", "Tools/GameExpectations", "Runtime/Modules",
                    "Runtime/GfxDevice/GLES", "Runtime/GfxDevice/Metal", "Runtime/GfxDevice/Threaded"}},

    // Harnesses: their code is held to the rules of tests.
    {"Benchmarks", {"Classes", "Tools/DataBuilder", "Tools/ScriptTestSupport", "Runtime/Navigation/TileBuilder"}},
    {"Fuzz", {"Classes", "Tools/DataBuilder", "Runtime/Navigation/TileBuilder"}},
    // The whole-system checks run the player and the data builder.
    {"Checks", {"Classes", "Tools/DataBuilder", "Tools/ScriptTestSupport", "Runtime/Navigation/TileBuilder"}},
    // Lists every registered engine class, to compare a class change against.
    {"Tools/ClassDump", {"Classes"}},
};

const char* const kHarnesses[] = {"Benchmarks", "Fuzz", "Checks"};

// Tests may reach further than the code they test, and only this far:
// - the test tools: the test main, the script test support, the data
//   builder, whose code builds the tests' data files, and the game's
//   expected rules;
// - another folder's test support, when they may reach that folder;
// - the device back ends, for tests of the device and of anything above it
//   (they draw on a real device);
// - the reaches listed below, each for the tests of one layer.
const char* const kTestTools[] = {"Tools/TestMain", "Tools/ScriptTestSupport", "Tools/DataBuilder", "Tools/GameExpectations"};
const char* const kDeviceBackEnds[] = {"Runtime/GfxDevice/GLES", "Runtime/GfxDevice/Metal", "Runtime/GfxDevice/Threaded"};

struct TestReach
{
    const char* layer;
    const char* reaches;
};
const TestReach kTestReaches[] = {
    // The threaded client's values come from property sheets; its tests use
    // the shader runtime's own.
    {"Runtime/GfxDevice/Threaded", "Runtime/Shaders"},
    // Which texture stages the device can sample is the shader runtime's
    // answer, installed by the shader assets; the client's refusal is tested
    // against it.
    {"Runtime/GfxDevice/Threaded", "Runtime/Shaders/Assets"},
    // Script audio filters and clip callbacks run script code; the audio
    // tests drive them through the audio script classes.
    {"Runtime/Audio", "ScriptApi"},
    // RPCs arrive on script methods; the tests' scripts take the engine
    // assembly's vectors and behaviours.
    {"Runtime/Network", "ScriptApi"},
    // Lens flares are hidden by colliders through the ray-cast interface; the
    // camera's pixel tests install the physics module and its manager.
    {"Runtime/Camera", "Runtime/Physics"},
    // The mesh's tests build their tiles with the tile builder above it.
    {"Runtime/Navigation/Core", "Runtime/Navigation/TileBuilder"},
    {"Runtime/Navigation", "Runtime/Navigation/TileBuilder"},
    // The navigation agent's script tests walk it over a floor of built tiles.
    {"ScriptApi", "Runtime/Navigation/TileBuilder"},
};

// Test code: a folder named Tests or ending in it (GLTests, GLESTests), and
// GLRerun, the test device that re-runs GL suites through the threaded client.
bool IsTestFolderName(const std::string& name)
{
    const std::string suffix = "Tests";
    return name == "GLRerun" ||
        (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
}

std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '/'))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

std::string JoinPath(const std::vector<std::string>& parts, size_t count)
{
    std::string path;
    for (size_t i = 0; i < count && i < parts.size(); ++i)
        path += (i == 0 ? "" : "/") + parts[i];
    return path;
}

// Where a folder sits: its layer, and whether it holds test code.
struct Place
{
    std::string layer; // empty: the folder has no place in the order
    bool test = false;
};

class LayerOrder
{
public:
    LayerOrder()
    {
        for (const LayerRule& rule : kLayers)
            m_Rules[rule.layer] = &rule;
        for (const LayerRule& rule : kLayers)
            m_Below[rule.layer] = CollectBelow(rule.layer);
    }

    Place Locate(const std::string& folder) const
    {
        const std::vector<std::string> parts = SplitPath(folder);
        size_t production = parts.size();
        for (size_t i = 0; i < parts.size(); ++i)
            if (IsTestFolderName(parts[i]))
            {
                production = i;
                break;
            }
        Place place;
        place.test = production < parts.size();
        // The longest rule that covers the folder's production part;
        // "Parent/*" covers Parent/<child> and the folders under it.
        for (size_t n = production; n > 0; --n)
        {
            const std::string prefix = JoinPath(parts, n);
            if (m_Rules.count(prefix) != 0 || (n >= 2 && m_Rules.count(JoinPath(parts, n - 1) + "/*") != 0))
            {
                place.layer = prefix;
                break;
            }
        }
        for (const char* harness : kHarnesses)
            if (place.layer == harness)
                place.test = true;
        return place;
    }

    // Whether code of `from` may use `to`, both production folders' layers.
    bool MayUse(const std::string& from, const std::string& to) const
    {
        if (from == to)
            return true;
        auto below = m_Below.find(RuleName(from));
        if (below == m_Below.end())
            return false;
        for (const std::string& layer : below->second)
            if (Matches(layer, to))
                return true;
        return false;
    }

    // Whether test code of `from` may use production code of `to`.
    bool TestsMayUse(const std::string& from, const std::string& to) const
    {
        if (MayUse(from, to))
            return true;
        for (const char* tool : kTestTools)
            if (to == tool)
                return true;
        if (MayUse(from, "Runtime/GfxDevice"))
            for (const char* backEnd : kDeviceBackEnds)
                if (to == backEnd)
                    return true;
        for (const TestReach& reach : kTestReaches)
            if (from == reach.layer && to == reach.reaches)
                return true;
        return false;
    }

private:
    // The rule a layer follows ("Platform/GLES" follows "Platform/*").
    std::string RuleName(const std::string& layer) const
    {
        if (m_Rules.count(layer) != 0)
            return layer;
        const size_t slash = layer.rfind('/');
        return slash == std::string::npos ? layer : layer.substr(0, slash) + "/*";
    }

    static bool Matches(const std::string& pattern, const std::string& layer)
    {
        if (pattern == layer)
            return true;
        if (pattern.size() < 2 || pattern.compare(pattern.size() - 2, 2, "/*") != 0)
            return false;
        const std::string parent = pattern.substr(0, pattern.size() - 1);
        return layer.compare(0, parent.size(), parent) == 0 && layer.find('/', parent.size()) == std::string::npos;
    }

    std::set<std::string> CollectBelow(const std::string& layer) const
    {
        std::set<std::string> below;
        std::vector<std::string> pending = {layer};
        while (!pending.empty())
        {
            const std::string current = pending.back();
            pending.pop_back();
            auto rule = m_Rules.find(current);
            if (rule == m_Rules.end())
                continue;
            for (const char* used : rule->second->uses)
                if (below.insert(used).second)
                    pending.push_back(used);
        }
        return below;
    }

    std::map<std::string, const LayerRule*> m_Rules;
    std::map<std::string, std::set<std::string>> m_Below;
};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

const char* const kWhereTheOrderIs = " (the order is in Tools/IncludeOrder/IncludeOrder.cpp)";

// The message for a use of `toFolder`, described by `use` ("includes X.h"),
// or empty when the use is allowed.
std::string RefusalFor(const LayerOrder& order, const std::string& fromFolder, const std::string& toFolder, const std::string& use)
{
    const Place from = order.Locate(fromFolder);
    const Place to = order.Locate(toFolder);
    if (from.layer.empty())
        return "the folder " + fromFolder + " has no place in the layer order" + kWhereTheOrderIs;
    if (to.layer.empty())
        return use + ": the folder " + toFolder + " has no place in the layer order" + kWhereTheOrderIs;
    if (!from.test)
    {
        if (to.test)
            return use + ": production code uses no test code";
        if (!order.MayUse(from.layer, to.layer))
            return use + ", but " + to.layer + " is not below " + from.layer + " in the layer order" + kWhereTheOrderIs;
        return {};
    }
    if (!order.TestsMayUse(from.layer, to.layer))
        return use + ", but the tests of " + from.layer + " may not reach " + to.layer + kWhereTheOrderIs;
    return {};
}

// ---------------------------------------------------------------------------
// Source files

bool IsSourceFile(const std::filesystem::path& path)
{
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp", ".mm", ".y", ".l"};
    return kExtensions.count(path.extension().string()) != 0;
}

bool IsSkippedFolder(const std::string& name) { return name.empty() || name[0] == '.' || name.compare(0, 5, "build") == 0; }

// The path of a `#include "…"` line, or empty.
std::string QuotedInclude(const std::string& line)
{
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
    };
    skipSpace();
    if (i >= line.size() || line[i] != '#')
        return {};
    ++i;
    skipSpace();
    if (line.compare(i, 7, "include") != 0)
        return {};
    i += 7;
    skipSpace();
    if (i >= line.size() || line[i] != '"')
        return {};
    const size_t end = line.find('"', i + 1);
    return end == std::string::npos ? std::string() : line.substr(i + 1, end - i - 1);
}

void CheckSourceFile(const LayerOrder& order, const std::set<std::string>& topFolders, const std::filesystem::path& root,
    const std::string& relative, IncludeOrderReport& report)
{
    std::ifstream in(root / relative);
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        const std::string included = QuotedInclude(line);
        // Includes next to the file (generated scanners and grammars) and
        // of other projects are not the tree's.
        const std::vector<std::string> parts = SplitPath(included);
        if (parts.size() < 2 || topFolders.count(parts[0]) == 0)
            continue;
        const std::string message = RefusalFor(order, FolderOf(relative), FolderOf(included), "includes " + included);
        if (!message.empty())
            report.violations.push_back({relative, number, message});
    }
}

// ---------------------------------------------------------------------------
// CMake link dependencies

struct CMakeCall
{
    std::string name;
    std::vector<std::string> arguments;
    int line = 0;
};

// The calls of a CMakeLists.txt with their whitespace-separated arguments;
// comments dropped, nested parentheses kept inside the arguments.
std::vector<CMakeCall> ReadCMakeCalls(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string text;
    std::string line;
    while (std::getline(in, line))
    {
        const size_t hash = line.find('#');
        text += (hash == std::string::npos ? line : line.substr(0, hash)) + "\n";
    }
    std::vector<CMakeCall> calls;
    int number = 1;
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] == '\n')
        {
            ++number;
            ++i;
            continue;
        }
        if (!(std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            ++i;
        CMakeCall call;
        call.name = text.substr(start, i - start);
        call.line = number;
        size_t j = i;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
            ++j;
        if (j >= text.size() || text[j] != '(')
            continue;
        int depth = 0;
        std::string argument;
        for (i = j; i < text.size(); ++i)
        {
            const char c = text[i];
            if (c == '\n')
                ++number;
            if (c == '(' && depth++ == 0)
                continue;
            if (c == ')' && --depth == 0)
            {
                ++i;
                break;
            }
            if (std::isspace(static_cast<unsigned char>(c)) && depth == 1)
            {
                if (!argument.empty())
                    call.arguments.push_back(argument);
                argument.clear();
            }
            else
                argument += c;
        }
        if (!argument.empty())
            call.arguments.push_back(argument);
        calls.push_back(call);
    }
    return calls;
}

struct CMakeFile
{
    std::string relative;
    std::vector<CMakeCall> calls;
};

// The libraries a call links, and whether for tests. The first argument of
// tevlo_library is the library itself, of target_link_libraries the target;
// targets named through variables belong to functions, whose callers pass
// the libraries.
bool LinkedLibraries(const CMakeCall& call, std::vector<std::string>& outLibraries, bool& outForTests)
{
    outLibraries.clear();
    if (call.arguments.empty())
        return false;
    if (call.name == "tevlo_library" || call.name == "target_link_libraries")
    {
        if (call.arguments[0].find('$') != std::string::npos)
            return false;
        outForTests = false;
    }
    else if (call.name == "tevlo_tests" || call.name == "tevlo_process_test" || call.name == "tevlo_threaded_gl_rerun")
        outForTests = true;
    else
        return false;
    outLibraries.assign(call.arguments.begin() + 1, call.arguments.end());
    return true;
}

void CheckCMakeFiles(const LayerOrder& order, const std::vector<CMakeFile>& files, IncludeOrderReport& report)
{
    std::map<std::string, std::string> libraryFolders;
    for (const CMakeFile& file : files)
        for (const CMakeCall& call : file.calls)
            if (call.name == "tevlo_library" && !call.arguments.empty())
                libraryFolders[call.arguments[0]] = FolderOf(file.relative);
    for (const CMakeFile& file : files)
    {
        const std::string folder = FolderOf(file.relative);
        for (const CMakeCall& call : file.calls)
        {
            std::vector<std::string> libraries;
            bool forTests = false;
            if (!LinkedLibraries(call, libraries, forTests))
                continue;
            // A folder's tests link as its Tests/ folder's code does.
            const std::string from = forTests ? folder + "/Tests" : folder;
            for (const std::string& library : libraries)
            {
                auto found = libraryFolders.find(library);
                if (found == libraryFolders.end())
                    continue;
                const std::string message = RefusalFor(order, from, found->second, "links " + library + " (" + found->second + ")");
                if (!message.empty())
                    report.violations.push_back({file.relative, call.line, message});
            }
        }
    }
}
}

IncludeOrderReport CheckIncludeOrder(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    const LayerOrder order;
    IncludeOrderReport report;
    std::set<std::string> topFolders;
    for (const LayerRule& rule : kLayers)
        topFolders.insert(SplitPath(rule.layer)[0]);

    std::vector<std::string> sources;
    std::vector<CMakeFile> cmakeFiles;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (it->is_directory(error))
        {
            if (IsSkippedFolder(name))
                it.disable_recursion_pending();
            continue;
        }
        const std::string relative = fs::relative(it->path(), root, error).generic_string();
        if (relative.find('/') == std::string::npos)
            continue; // the root's own files: the project's build files
        if (name == "CMakeLists.txt")
            cmakeFiles.push_back({relative, ReadCMakeCalls(it->path())});
        else if (IsSourceFile(it->path()))
            sources.push_back(relative);
    }
    std::sort(sources.begin(), sources.end());
    for (const std::string& source : sources)
    {
        // A folder of sources must have a place, even when it includes nothing.
        const std::string folder = FolderOf(source);
        if (order.Locate(folder).layer.empty())
            report.violations.push_back({source, 0, "the folder " + folder + " has no place in the layer order" + kWhereTheOrderIs});
        else
            CheckSourceFile(order, topFolders, root, source, report);
    }
    CheckCMakeFiles(order, cmakeFiles, report);
    report.sourceFiles = int(sources.size());
    report.cmakeFiles = int(cmakeFiles.size());
    std::sort(report.violations.begin(), report.violations.end(), [](const IncludeOrderViolation& a, const IncludeOrderViolation& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return report;
}
