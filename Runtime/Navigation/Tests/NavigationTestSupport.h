#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Vector3.h"

class GameObject;
class NavMesh;
class NavMeshAgent;
class NavMeshSettings;

// The engine without graphics, with the terrain and navigation modules.
class NavigationTest : public ::testing::Test
{
protected:
    void SetUp() override;
};

// A floor of tilesX × tilesZ square tiles of `tileSize` from the origin at
// height y, each tile cut into cells × cells quads, as a stored tile set.
std::vector<uint8_t> NavGridTileSet(int tilesX, int tilesZ, float tileSize, int cells, float y = 0.0f);

// A scene with a navigation mesh loaded through its settings, and game
// objects that the fixture destroys again.
class NavSceneTest : public NavigationTest
{
protected:
    void TearDown() override;
    // Loads the bytes as the scene's mesh; false when nothing was loaded.
    bool LoadScene(std::vector<uint8_t> bytes);
    GameObject& MakeObject(const Vector3f& position);
    NavMeshAgent& MakeAgent(const Vector3f& position);
    // Frames of the navigation step.
    void Step(int frames, float deltaTime = 1.0f / 30.0f);

    NavMesh* m_Mesh = nullptr;
    NavMeshSettings* m_Settings = nullptr;
    std::vector<int> m_Objects;
};
