/*
 * Checks the engine's module list against the source tree. A scan of the headers below Runtime
 * collects the names found in install declarations, and the test compares that set with the listed
 * names in both directions. The scan reads the sources at run time, so the tree at
 * TEVLO_SOURCE_DIR has to be present where the test runs.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include "Runtime/Modules/EngineModuleList.h"

namespace
{
// The name of every module whose install function the engine declares
// (`void Install<Name>Module();` in a header below Runtime/).
std::set<std::string> DeclaredModules()
{
    std::set<std::string> names;
    // The captured word lies between Install and Module: `void InstallAudioModule();` yields
    // "Audio", while InstallEngineModules does not match because of its final s.
    const std::regex declaration(R"(\bvoid Install(\w+)Module\(\);)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(TEVLO_SOURCE_DIR) / "Runtime"))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".h")
            continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it)
            names.insert((*it)[1].str());
    }
    return names;
}
}

TEST(EngineModuleList, ListsEveryDeclaredModuleOnce)
{
    int count = 0;
    const EngineModuleEntry* modules = GetEngineModuleList(count);
    std::set<std::string> listed;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_NE(modules[i].install, nullptr) << modules[i].name;
        EXPECT_TRUE(listed.insert(modules[i].name).second) << modules[i].name << " is listed twice";
    }
    const std::set<std::string> declared = DeclaredModules();
    // With no declarations found, the next loop would pass without checking anything.
    ASSERT_FALSE(declared.empty());
    for (const std::string& name : declared)
        EXPECT_TRUE(listed.count(name) == 1) << "Install" << name << "Module is not in the engine's module list";
    for (const std::string& name : listed)
        EXPECT_TRUE(declared.count(name) == 1) << name << " names no declared module";
}
