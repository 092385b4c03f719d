/*
 * Starts the engine once per process without graphics, builds small tile sets as bytes, and runs a
 * scene made from them. LoadScene turns such bytes into a mesh and settings that the navigation
 * manager picks up, and Step then advances that manager, so a test must load before it steps.
 * Agents, obstacles and links all get their game objects from MakeObject, which notes the instance
 * IDs that TearDown later uses to destroy them ahead of the settings and the mesh.
 */
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

namespace
{
void EnsureNavigationEngine()
{
    // SetUp runs before every test, but the modules and classes are to be installed a single time
    // per process.
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    InstallPhysicsModule();
    InstallTerrainModule();
    InstallNavigationModule();
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallRendererModule();
    InstallParticleModule();
    Prismcode::InitPrismcode();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    InstallShaderAssetSeams();
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
}
} // namespace

void NavigationTest::SetUp() { EnsureNavigationEngine(); }

std::vector<uint8_t> NavGridTileSet(int tilesX, int tilesZ, float tileSize, int cells, float y)
{
    NavTileBytes set;
    // A fatal ASSERT needs a function returning void, so a failed build is only recorded here and
    // the caller still gets the bytes.
    EXPECT_TRUE(NavBuildGridTileSet(tilesX, tilesZ, tileSize, cells, y, set));
    return std::vector<uint8_t>(set.begin(), set.end());
}

std::vector<uint8_t> NavTwoTilesWithConnection()
{
    NavTileBytes set;
    {
        const NavMeshParams params{{0, 0, 0}, 8, 8, 2, 8192};
        // The probe never receives a tile. It is initialised with the same params as the set so
        // that it can encode the tile references stored below.
        dtNavMesh probe;
        EXPECT_EQ(probe.init(params, 4), kNavSuccess);
        std::vector<NavTileSetEntry> entries;
        for (int tx = 0; tx < 2; ++tx)
        {
            NavTileBuildParams p;
            // Tile 0 spans x from 0 to 8 and tile 1 from 8 to 16; the floor at height 0 lies
            // between the bounds -1 and 1.
            p.x = tx;
            p.bmin[0] = 8.0f * float(tx);
            p.bmin[1] = -1;
            p.bmax[0] = 8.0f * float(tx + 1);
            p.bmax[1] = 1;
            p.bmax[2] = 8;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                {
                    const float x0 = p.bmin[0] + 2.0f * float(i), z0 = 2.0f * float(j);
                    NavBuildPolygon quad;
                    // Every quad lists its corners in the same winding. For tx = 1 and i = 3, x0
                    // is 8 + 6 = 14, so the last column ends at 16, exactly on the tile's side.
                    quad.points = {x0, 0, z0, x0, 0, z0 + 2, x0 + 2, 0, z0 + 2, x0 + 2, 0, z0};
                    p.polygons.push_back(quad);
                }
            if (tx == 0)
            {
                NavBuildOffMeshConnection con;
                con.start[0] = 1;
                con.start[2] = 7;
                con.end[0] = 7;
                con.end[2] = 7;
                p.offMeshConnections.push_back(con);
            }
            NavTileSetEntry entry;
            // Salt 1, tile slot tx, polygon 0: the reference names the tile as a whole.
            entry.tileRef = probe.encodePolyId(1, unsigned(tx), 0);
            EXPECT_TRUE(NavBuildTile(p, entry.data));
            entries.push_back(std::move(entry));
        }
        NavBuildTileSet(params, entries, set);
    }
    return std::vector<uint8_t>(set.begin(), set.end());
}

void NavSceneTest::TearDown()
{
    // Newest first, so a link's object goes before the two end objects it points to. Looking each
    // one up by ID skips objects that the test has already destroyed.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::FindObjectByInstanceID(*it))
            DestroyObjectChecked(object, true);
    m_Objects.clear();
    if (m_Settings != nullptr)
    {
        // The slot is cleared before the settings are destroyed, so the table is not left with a
        // dangling pointer, and only if it still holds this fixture's settings.
        if (GetManagerTable().GetManagerIfExists(kNavMeshSettingsSlot) == m_Settings)
            GetManagerTable().SetManager(kNavMeshSettingsSlot, nullptr);
        Object::DestroyImmediate(m_Settings);
    }
    if (m_Mesh != nullptr)
        Object::DestroyImmediate(m_Mesh);
    m_Settings = nullptr;
    m_Mesh = nullptr;
    // The manager outlives the fixture, so it has to drop its mesh here or the next test would
    // start with it.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnloadNavMesh();
}

bool NavSceneTest::LoadScene(std::vector<uint8_t> bytes)
{
    m_Mesh = static_cast<NavMesh*>(Object::Produce(NavMesh::kClassID, 0, kMemNavigation, kCreateObjectDefault));
    m_Mesh->GetMeshData() = std::move(bytes);
    m_Mesh->AwakeFromLoad(0);
    m_Settings = static_cast<NavMeshSettings*>(Object::Produce(NavMeshSettings::kClassID, 0, kMemNavigation, kCreateObjectDefault));
    // The settings need their mesh, and their place in the manager table, before they awake.
    m_Settings->SetNavMesh(m_Mesh);
    // The scene's settings, as a loaded level installs them.
    GetManagerTable().SetManager(kNavMeshSettingsSlot, m_Settings);
    m_Settings->AwakeFromLoad(0);
    return GetNavMeshManager() != nullptr && GetNavMeshManager()->GetNavMeshQuery() != nullptr;
}

GameObject& NavSceneTest::MakeObject(const Vector3f& position)
{
    GameObject& go = CreateGameObject("Navigator", "Transform", nullptr);
    m_Objects.push_back(go.GetInstanceID());
    go.QueryTransform()->SetPosition(position);
    return go;
}

NavMeshAgent& NavSceneTest::MakeAgent(const Vector3f& position)
{
    GameObject& go = MakeObject(position);
    std::string error;
    auto* agent = static_cast<NavMeshAgent*>(AddComponentFromName(go, "NavMeshAgent", &error));
    EXPECT_NE(agent, nullptr) << error;
    return *agent;
}

void NavSceneTest::Step(int frames, float deltaTime)
{
    // The step is fixed, not measured: at the default 1/30, 400 frames simulate about 13.3
    // seconds. A deltaTime of 0 still runs the manager's step.
    for (int i = 0; i < frames; ++i)
        GetNavMeshManager()->Step(deltaTime);
}

NavMeshObstacle& NavSceneTest::MakeObstacle(const Vector3f& position, bool carve, float radius, float height)
{
    GameObject& go = MakeObject(position);
    // On an active object the component would be enabled as soon as it was added, still with its
    // default carving switch and size.
    go.SetActive(false);
    std::string error;
    auto* obstacle = static_cast<NavMeshObstacle*>(AddComponentFromName(go, "NavMeshObstacle", &error));
    EXPECT_NE(obstacle, nullptr) << error;
    obstacle->m_Carve = carve;
    obstacle->SetRadius(radius);
    obstacle->SetHeight(height);
    go.SetActive(true);
    return *obstacle;
}

OffMeshLink& NavSceneTest::MakeLink(const Vector3f& start, const Vector3f& end, uint32_t layer, bool follow)
{
    // The ends are objects of their own, so a test can move one without moving the link's object.
    GameObject& a = MakeObject(start);
    GameObject& b = MakeObject(end);
    GameObject& go = MakeObject(start);
    go.SetActive(false);
    std::string error;
    auto* link = static_cast<OffMeshLink*>(AddComponentFromName(go, "OffMeshLink", &error));
    EXPECT_NE(link, nullptr) << error;
    link->m_NavMeshLayer = layer;
    link->m_AutoUpdatePositions = follow;
    link->SetStart(a.QueryTransform());
    link->SetEnd(b.QueryTransform());
    // Layer and follow switch are written straight to the fields, so the link is awakened by hand
    // once both ends are set, and enabled only after that.
    link->AwakeFromLoad(0);
    go.SetActive(true);
    return *link;
}
