#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Vector3.h"

class GameObject;
class NavMesh;
class NavMeshAgent;
class NavMeshObstacle;
class OffMeshLink;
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

// Two tiles of 8 × 8 side by side along x, each of 4 × 4 quads, the first
// with a baked connection from (1, 0, 7) to (7, 0, 7).
std::vector<uint8_t> NavTwoTilesWithConnection();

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
    // An obstacle, carving or not, enabled after its settings are made.
    NavMeshObstacle& MakeObstacle(const Vector3f& position, bool carve, float radius = 0.5f, float height = 2.0f);
    // A run-time link between two new end objects.
    OffMeshLink& MakeLink(const Vector3f& start, const Vector3f& end, uint32_t layer = 0, bool follow = false);
    // Frames of the navigation step.
    void Step(int frames, float deltaTime = 1.0f / 30.0f);

    NavMesh* m_Mesh = nullptr;
    NavMeshSettings* m_Settings = nullptr;
    std::vector<int> m_Objects;
};
