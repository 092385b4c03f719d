/*
 * Holds the build's scene list, options and engine version, and answers lookups on them. The
 * transferred fields are the source; AwakeFromLoad then derives the data file names and the packed
 * version number, neither of which is serialized. Data file lookups read that derived table, while
 * name lookups work on the scene paths directly.
 */
#include "Runtime/Player/BuildSettings.h"
#include <type_traits>
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
const char kDefaultVersion[] = "1.6.0";

std::string SceneNameFromPath(const std::string& path)
{
    // "Scenes/Menu.scene" becomes "Menu".
    return RemovePathExtension(GetFileNameFromPath(path));
}
}

template<class T>
void BuildSettings::ClassHash::Transfer(T& transfer)
{
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
}

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    SetVersion(kDefaultVersion);
}

BuildSettings::~BuildSettings() = default;

template<class T>
void BuildSettings::TransferFields(T& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // Only the type tree transfer records a layout version; for the other transfer types this call
    // is not compiled at all.
    if constexpr (std::is_same_v<T, TypeTreeTransfer>)
        transfer.SetVersion(2);
    // The order of these calls is the serialized order, so moving one changes the data layout.
    transfer.Transfer(levels, "levels");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasOculusPlugin, "hasOculusPlugin");
    // Realigns after the run of bools, before the string that follows.
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
}

TEVLO_IMPLEMENT_TRANSFERS(BuildSettings);

void BuildSettings::AwakeFromLoad(int awakeMode)
{
    GlobalGameManager::AwakeFromLoad(awakeMode);
    RebuildLevelDataPaths();
    // The number is not transferred, so after a load it would still describe the previous
    // m_Version without this step.
    m_IntVersion = VersionStringToNumber(m_Version);
}

void BuildSettings::RebuildLevelDataPaths()
{
    // Scene 0 always exists: it is the main data file itself.
    if (levels.empty())
        levels.emplace_back();
    // Three scenes give "mainData", "level0" and "level1".
    m_LevelDataPaths.assign(levels.size(), std::string());
    m_LevelDataPaths[0] = "mainData";
    for (size_t i = 1; i < levels.size(); ++i)
        m_LevelDataPaths[i] = FormatString("level%d", int(i - 1));
}

void BuildSettings::SetVersion(const std::string& version)
{
    m_Version = version;
    m_IntVersion = VersionStringToNumber(m_Version);
}

std::string BuildSettings::GetLevelPathName(int index) const
{
    if (index < 0 || size_t(index) >= m_LevelDataPaths.size())
        return std::string();
    return m_LevelDataPaths[size_t(index)];
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || size_t(index) >= levels.size())
        return std::string();
    return SceneNameFromPath(levels[size_t(index)]);
}

int BuildSettings::GetLevelIndexByName(const std::string& name) const
{
    // Scenes in different folders can share a file name: with "A/Menu.scene" and "B/menu.scene",
    // "MENU" answers 0, and the second is reachable only by index.
    for (size_t i = 0; i < levels.size(); ++i)
        if (StrICmp(SceneNameFromPath(levels[i]), name) == 0)
            return int(i);
    return -1;
}

BuildSettings& GetBuildSettings()
{
    // There is no null check, so the slot must already hold a BuildSettings; callers that cannot
    // be sure use GetBuildSettingsPtr.
    return *GetBuildSettingsPtr();
}

BuildSettings* GetBuildSettingsPtr()
{
    // A build that did not register the player's classes holds a stand-in
    // with the same class ID here.
    return dynamic_cast<BuildSettings*>(GetManagerTable().GetManagerIfExists(kBuildSettingsSlot));
}
