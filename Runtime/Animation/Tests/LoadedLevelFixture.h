#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Meshes/RendererScene.h"

class DataFolderBuilder;
class PersistentManager;

// A data folder the data builder writes at test time, read back through the
// persistent manager as the player reads a level: every object of "level0"
// read in file order, made unpersistent and its root game objects activated,
// with nothing logged on the way. Tear-down destroys every object the test
// made and restores the global state.
class LoadedLevelFixture : public ::testing::Test
{
protected:
    // `folderName` names the folder below the test temp folder; `addLevel`
    // adds "level0" (and the assets it names) to the builder. The level's
    // instance ids, in file order, land in `levelIDs`.
    void LoadLevel(const std::string& folderName, const std::function<void(DataFolderBuilder&)>& addLevel);
    void TearDown() override;

    std::vector<int32_t> levelIDs;

private:
    RendererScene m_RendererScene;
    std::string m_Folder;
    std::vector<int> m_Existing;
    PersistentManager* m_Manager = nullptr;
};
