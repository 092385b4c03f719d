/*
 * Starts the engine without graphics once for all terrain tests and makes the objects they use.
 * Each object made here is listed by instance ID in m_Objects, and TearDown destroys what is still
 * alive. WriteTerrain and ReadTerrain pass a terrain data through the binary transfer code and
 * back by way of a byte vector.
 */
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"

namespace
{
void EnsureTerrainEngine()
{
    // The engine is global to the process, so later tests find it already running and return at
    // once.
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    InstallPhysicsModule();
    InstallTerrainModule();
    // Tree prototypes copy the materials of their prefabs' renderers.
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallRendererModule();
    // Tree renderers make render textures and a hidden camera, and draw
    // for cameras; the detail renderers queue for cameras; the data builder
    // makes textures through the class factory.
    InstallTextureModule();
    InstallCameraModule();
    // Trees feel the wind zones.
    InstallParticleModule();
    Prismcode::InitPrismcode();
    // The modules above are installed before the classes are registered and the engine is
    // initialised.
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    InstallShaderAssetSeams();
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
}
} // namespace

void TerrainTest::SetUp() { EnsureTerrainEngine(); }

void TerrainTest::TearDown()
{
    // Newest objects go first. Looking each one up by ID skips those a test, or the destruction of
    // another object, has already removed.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::FindObjectByInstanceID(*it))
            DestroyObjectChecked(object, true);
    m_Objects.clear();
}

TerrainData& TerrainTest::MakeEmptyTerrain(const char* name)
{
    // A produced object is still raw: it is reset, named and awakened in that order before a test
    // may use it.
    auto* data = static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault));
    EXPECT_NE(data, nullptr);
    data->Reset();
    data->SetName(name);
    data->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_Objects.push_back(data->GetInstanceID());
    return *data;
}

GameObject& TerrainTest::MakeGameObject(const char* name)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    m_Objects.push_back(go.GetInstanceID());
    return go;
}

ByteVector WriteTerrain(TerrainData& data)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    data.Transfer(write);
    // Completes the cached writer's output before the bytes are returned; until then some of it
    // may still be in the cache.
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

bool ReadTerrain(TerrainData& data, const ByteVector& bytes)
{
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(reader, 0, bytes.size());
    data.Transfer(read);
    // The bounds flag is read before EndRead closes the reader. Data that is too short still goes
    // through Transfer, so on false the terrain may be partly filled.
    const bool ok = !read.GetCachedReader().IsOutOfBounds();
    read.GetCachedReader().EndRead();
    return ok;
}
