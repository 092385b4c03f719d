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
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

namespace
{
void EnsureNavigationEngine()
{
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
    EXPECT_TRUE(NavBuildGridTileSet(tilesX, tilesZ, tileSize, cells, y, set));
    return std::vector<uint8_t>(set.begin(), set.end());
}

void NavSceneTest::TearDown()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::FindObjectByInstanceID(*it))
            DestroyObjectChecked(object, true);
    m_Objects.clear();
    if (m_Settings != nullptr)
        Object::DestroyImmediate(m_Settings);
    if (m_Mesh != nullptr)
        Object::DestroyImmediate(m_Mesh);
    m_Settings = nullptr;
    m_Mesh = nullptr;
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnloadNavMesh();
}

bool NavSceneTest::LoadScene(std::vector<uint8_t> bytes)
{
    m_Mesh = static_cast<NavMesh*>(Object::Produce(NavMesh::kClassID, 0, kMemNavigation, kCreateObjectDefault));
    m_Mesh->GetMeshData() = std::move(bytes);
    m_Mesh->AwakeFromLoad(0);
    m_Settings = static_cast<NavMeshSettings*>(Object::Produce(NavMeshSettings::kClassID, 0, kMemNavigation, kCreateObjectDefault));
    m_Settings->SetNavMesh(m_Mesh);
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
    for (int i = 0; i < frames; ++i)
        GetNavMeshManager()->Step(deltaTime);
}
