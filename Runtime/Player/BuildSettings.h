#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Objects/GameManager.h"

// What the build tool decided: the scenes of the build in their order, the
// build options the run time obeys and the engine version that wrote the data.
class BuildSettings : public GlobalGameManager
{
public:
    TEVLO_CLASS(BuildSettings, GlobalGameManager)
    BuildSettings(MemoryLabel label, ObjectCreationMode mode);
    ~BuildSettings() override;

    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    // The data file of a scene: "mainData" for scene 0, "level<n>" with the
    // scene index minus 1 after it; empty for an index out of range.
    std::string GetLevelPathName(int index) const;
    // The scene's file name without folders and extension; empty out of range.
    std::string GetLevelName(int index) const;
    // The first scene whose file name (without folders and extension) equals
    // `name`, ignoring the case of A to Z; -1 when none does.
    int GetLevelIndexByName(const std::string& name) const;
    int GetLevelCount() const { return int(levels.size()); }

    // The packed engine version of the data; its integer order is the
    // version order.
    uint32_t GetIntVersion() const { return m_IntVersion; }
    const std::string& GetVersion() const { return m_Version; }
    void SetVersion(const std::string& version);

    // Class ID and hash of an engine class the data was built against.
    struct ClassHash
    {
        int32_t first = 0;
        uint32_t second = 0;
        static const char* GetTypeString() { return "pair"; }
        template<class T> void Transfer(T& transfer);
    };
    // Kept in file order; serialized as a map.
    struct ClassHashes
    {
        std::vector<ClassHash> pairs;
        static const char* GetTypeString() { return "map"; }
        template<class T> void Transfer(T& transfer) { transfer.TransferVector(pairs); }
    };

    // The scenes, as the paths the build tool gave them; index = scene index.
    std::vector<std::string> levels;
    ClassHashes runtimeClassHashes;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasOculusPlugin = false;

private:
    void RebuildLevelDataPaths();

    std::vector<std::string> m_LevelDataPaths;
    uint32_t m_IntVersion = 0;
    std::string m_Version;
};

// The manager in its slot of the manager table; the Ptr form answers null
// when the slot is empty or holds no BuildSettings.
BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();
