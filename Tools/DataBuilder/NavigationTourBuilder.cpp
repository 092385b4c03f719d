/*
 * Writes two navigation scenes into "mainData": a flat floor with a wall and a gap, and a floor
 * that follows the terrain tour's hill. Both bake a grid of quads into tile bytes through a
 * callback that gives the corner heights, store the bytes in a NavMesh, and name that asset in the
 * scene's settings. Agents and an object carrying the tour's script follow. The hill variant has
 * to create its terrain before baking, since the floor and the agents' heights are sampled from
 * it.
 */
#include "Tools/DataBuilder/NavigationTourBuilder.h"
#include <vector>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"
#include "Tools/DataBuilder/ScriptFieldBytes.h"
#include "Tools/DataBuilder/TerrainTourBuilder.h"
#include "Tools/DefaultScripts/TerrainTourScripts.h"
#include "Tools/DefaultScripts/NavigationTourScripts.h"

namespace
{
using L = NavigationTourLayout;

// Whether the floor has a quad at the cell from (x0, z0).
bool IsFloor(float x0, float z0)
{
    // Cells are judged by their low corner, and the ranges are half open, so a cell starting
    // exactly at kWallX1 or kGapX1 is floor again. The wall stops at kWallEndZ and can be walked
    // around, but the gap takes out its columns at every z, which is why the tour needs a link
    // across it.
    if (x0 >= L::kWallX0 && x0 < L::kWallX1 && z0 < L::kWallEndZ)
        return false;
    return !(x0 >= L::kGapX0 && x0 < L::kGapX1);
}

// The tour's floor as a stored tile set, tile by tile in slot order.
bool BakeFloor(NavTileBytes& out)
{
    NavQuadGrid grid;
    grid.tilesX = grid.tilesZ = L::kTiles;
    grid.tileSize = L::kTileSize;
    // Cells along one side of a tile. The cast drops any fraction, so kCell has to divide
    // kTileSize evenly for the quads to keep that size.
    grid.cells = int(L::kTileSize / L::kCell);
    // Room for the polygons carving makes of a tile.
    grid.maxPolys = 8192;
    return NavBuildQuadGridTileSet(
        grid,
        [](const void*, float x0, float z0, float, float, float h[4]) {
            // The heights are filled in even for cells that get no quad; the returned value alone
            // decides whether there is one.
            h[0] = h[1] = h[2] = h[3] = 0.0f;
            return IsFloor(x0, z0);
        },
        nullptr, out);
}

// The scene's navigation settings naming `asset`; the manager slot keeps
// what the running builder holds.
void AddSettings(DataFolderBuilder& builder, NavMesh& asset)
{
    // Read before the new settings object is created and put back on every path, even when the
    // cast fails. The object made here is only data for the file and must not stay in force in the
    // running builder.
    Object* inForce = GetManagerTable().GetManagerIfExists(kNavMeshSettingsSlot);
    if (auto* settings = dynamic_cast<NavMeshSettings*>(builder.CreateObject("mainData", NavMeshSettings::kClassID)))
    {
        settings->Reset();
        settings->SetNavMesh(&asset);
    }
    GetManagerTable().SetManager(kNavMeshSettingsSlot, inForce);
}

// Creates a component of class T in the scene file and attaches it to the transform's game object.
// The result is null when the created object is not a T, and nothing is attached then. Reset runs
// before the caller writes its own fields, so those values are not overwritten by it.
template<class T>
T* AddComponent(DataFolderBuilder& builder, Transform& transform)
{
    auto* component = dynamic_cast<T*>(builder.CreateObject("mainData", T::kClassID));
    if (component == nullptr)
        return nullptr;
    component->Reset();
    transform.GetGameObjectPtr()->AppendComponentNoNotify(*component);
    return component;
}

// Places the object at y = 0, the height of the flat floor. The hill tour raises its agents
// afterwards.
Transform* AddAt(DataFolderBuilder& builder, const char* name, float x, float z)
{
    Transform* transform = AddSceneGameObject(builder, "mainData", name, nullptr);
    if (transform != nullptr)
        transform->SetLocalPosition(Vector3f(x, 0.0f, z));
    return transform;
}

// The transform is returned even when the agent component could not be made, so a non-null answer
// promises a placed object but not an agent on it.
Transform* AddAgent(DataFolderBuilder& builder, const char* name, float x, float z)
{
    Transform* transform = AddAt(builder, name, x, z);
    if (transform != nullptr)
        if (auto* agent = AddComponent<NavMeshAgent>(builder, *transform))
        {
            agent->m_Speed = L::kAgentSpeed;
            agent->m_StoppingDistance = L::kStoppingDistance;
            agent->m_AngularSpeed = L::kAngularSpeed;
        }
    return transform;
}

// The tour uses this for both kinds of obstacle: "Carver", which cuts its shape out of the
// navigation mesh, and "Mover", which does not carve.
void AddObstacle(DataFolderBuilder& builder, const char* name, float x, float z, bool carve, float radius, float height)
{
    if (Transform* transform = AddAt(builder, name, x, z))
        if (auto* obstacle = AddComponent<NavMeshObstacle>(builder, *transform))
        {
            obstacle->m_Carve = carve;
            obstacle->SetRadius(radius);
            obstacle->SetHeight(height);
        }
}
} // namespace

// Adds the flat tour to "mainData" and its script assembly to the manager's list. Without the
// baked floor, the asset or the script nothing further is added; after that point a missing object
// only drops its own part of the scene.
void AddNavigationTourData(DataFolderBuilder& builder, MonoManager& manager)
{
    // Baked before any object is created, so a failed bake leaves the file as it was.
    NavTileBytes baked;
    if (!BakeFloor(baked))
        return;
    auto* asset = dynamic_cast<NavMesh*>(builder.CreateObject("mainData", NavMesh::kClassID));
    auto* tourScript = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    if (asset == nullptr || tourScript == nullptr)
        return;
    asset->SetName("Tour Floor");
    asset->GetMeshData().assign(baked.begin(), baked.end());
    AddSettings(builder, *asset);

    manager.GetAssemblyNames().push_back(kNavigationTourScriptsAssembly);
    tourScript->Init(kNavigationTourClassName, kNavigationTourClassName, "", kNavigationTourScriptsAssembly, false);

    // The text library's floating label rides over agent A, showing its
    // remaining distance (SpawnType 0: the library's own text component).
    if (Transform* a = AddAgent(builder, "Agent A", L::kAgentAX, L::kAgentAZ))
    {
        // The component's field data, here a single int32 of 0, appended as raw bytes.
        ByteVector spawnType;
        Append<int32_t>(spawnType, 0);
        AddGlyphwellExampleComponent(builder, manager, *a->GetGameObjectPtr(), "FloatingText", spawnType);
    }
    AddAgent(builder, "Agent B", L::kAgentBX, L::kAgentBZ);
    AddObstacle(builder, "Carver", L::kCarveX, L::kCarveZ, true, L::kCarveRadius, L::kCarveHeight);
    AddObstacle(builder, "Mover", L::kMoverX, L::kMoverZ, false, L::kMoverRadius, 2.0f);

    Transform* start = AddAt(builder, "Link Start", L::kLinkStartX, L::kLinkZ);
    Transform* end = AddAt(builder, "Link End", L::kLinkEndX, L::kLinkZ);
    // The link's own object sits at the start point, but the component takes its ends from the two
    // separate transforms. It is added only when both exist, so a link with a missing end is never
    // written. Being bidirectional, it serves agents on either side of the gap.
    if (Transform* link = AddAt(builder, "Gap Link", L::kLinkStartX, L::kLinkZ); link != nullptr && start != nullptr && end != nullptr)
        if (auto* component = AddComponent<OffMeshLink>(builder, *link))
        {
            component->m_Start = start;
            component->m_End = end;
            component->m_BiDirectional = true;
        }

    if (Transform* tour = AddSceneGameObject(builder, "mainData", "Navigation Tour", nullptr))
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID)))
        {
            // The behaviour finds its class through the MonoScript's instance ID, so that script
            // object had to be created and initialised first.
            behaviour->SetScriptReference(tourScript->GetInstanceID());
            tour->GetGameObjectPtr()->AppendComponentNoNotify(*behaviour);
        }
}

namespace
{
using T = NavigationTerrainTourLayout;

// The hill's floor: 1-unit quads whose corners lie kFloorDrop under the
// terrain's samples, tile by tile in slot order.
bool BakeHillFloor(const TerrainData& hill, NavTileBytes& out)
{
    using Hill = TerrainTourLayout;
    NavQuadGrid grid;
    // The flat floor leaves the origin and the height bounds at their defaults; this grid has to
    // be moved onto the terrain and given bounds that enclose the hill.
    grid.originX = T::kX0;
    grid.originZ = T::kZ0;
    grid.tilesX = grid.tilesZ = T::kTiles;
    grid.tileSize = T::kTileSize;
    grid.cells = int(T::kTileSize / T::kCell);
    // A terrain height of 0 puts a quad corner at kPositionY - kFloorDrop, one unit above this
    // bound. The upper bound needs no such margin, because the corners lie kFloorDrop below the
    // terrain's surface.
    grid.minY = Hill::kPositionY - T::kFloorDrop - 1.0f;
    grid.maxY = Hill::kPositionY + Hill::kHeight;
    grid.walkableClimb = T::kWalkableClimb;
    grid.maxPolys = 1024;
    return NavBuildQuadGridTileSet(
        grid,
        [](const void* context, float x0, float z0, float x1, float z1, float h[4]) {
            // The callback captures nothing and receives the hill through the context pointer
            // passed after it, so the cast must match the type given there.
            const Heightmap& heightmap = static_cast<const TerrainData*>(context)->GetHeightmap();
            auto height = [&heightmap](float x, float z) {
                // World x and z become fractions of the terrain's side: a point at kPositionX +
                // kSize / 2 is sampled at 0.5. The result is lifted to the terrain's world height
                // and then lowered by the drop.
                return Hill::kPositionY +
                    heightmap.GetInterpolatedHeight((x - Hill::kPositionX) / Hill::kSize, (z - Hill::kPositionZ) / Hill::kSize) - T::kFloorDrop;
            };
            // The corners go around the quad: (x0, z0), (x0, z1), (x1, z1), (x1, z0). Swapping two
            // would twist the quad on a slope, which the flat floor would not show.
            h[0] = height(x0, z0);
            h[1] = height(x0, z1);
            h[2] = height(x1, z1);
            h[3] = height(x1, z0);
            return true;
        },
        &hill, out);
}
} // namespace

// Adds the hill tour to "mainData". Unlike the flat tour it creates the asset and the script
// before baking, so a failed hill or bake returns with those two objects already made but unnamed
// and unused by the scene.
void AddNavigationTerrainTourData(DataFolderBuilder& builder, MonoManager& manager)
{
    using Hill = TerrainTourLayout;
    auto* asset = dynamic_cast<NavMesh*>(builder.CreateObject("mainData", NavMesh::kClassID));
    auto* tourScript = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    if (asset == nullptr || tourScript == nullptr)
        return;
    TerrainData* hill = AddTerrainTourHill(builder);
    NavTileBytes baked;
    if (hill == nullptr || !BakeHillFloor(*hill, baked))
        return;
    asset->SetName("Hill Floor");
    asset->GetMeshData().assign(baked.begin(), baked.end());
    // Ties the navigation mesh to the real terrain and its world position. The baked quads know
    // the hill only at their corners and lie kFloorDrop under it, while this record leads to the
    // full heightmap.
    HeightmapData heights;
    heights.position = Vector3f(Hill::kPositionX, Hill::kPositionY, Hill::kPositionZ);
    heights.terrainData = PPtr<Object>(hill);
    asset->GetHeightmaps().push_back(heights);
    AddSettings(builder, *asset);

    manager.GetAssemblyNames().push_back(kNavigationTourScriptsAssembly);
    tourScript->Init(kNavigationTerrainTourClassName, kNavigationTerrainTourClassName, "", kNavigationTourScriptsAssembly, false);
    // The agents stand on the terrain.
    const Heightmap& heightmap = hill->GetHeightmap();
    // AddAgent leaves the agent at y = 0, so the position is set again with the sampled height.
    // The drop is not subtracted here: the agents start on the visible surface, not on the lowered
    // floor.
    auto place = [&](const char* name, float x, float z) {
        if (Transform* agent = AddAgent(builder, name, x, z))
        {
            const float y = Hill::kPositionY +
                heightmap.GetInterpolatedHeight((x - Hill::kPositionX) / Hill::kSize, (z - Hill::kPositionZ) / Hill::kSize);
            agent->SetLocalPosition(Vector3f(x, y, z));
        }
    };
    place("Agent A", T::kAgentAX, T::kAgentAZ);
    place("Agent B", T::kAgentBX, T::kAgentBZ);
    if (Transform* tour = AddSceneGameObject(builder, "mainData", "Navigation Terrain Tour", nullptr))
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID)))
        {
            behaviour->SetScriptReference(tourScript->GetInstanceID());
            tour->GetGameObjectPtr()->AppendComponentNoNotify(*behaviour);
        }
}
