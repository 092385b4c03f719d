/*
 * Starts the engine once per process and gives each test its own renderer scene. SetUp makes
 * m_Scene the current scene, and MakeObject and MakeSprite record the instance ID of what they
 * create. TearDown uses those IDs to destroy the objects, runs the renderer queue, and only then
 * unsets the scene.
 */
#include "Runtime/Meshes/Tests/RendererTestSupport.h"

#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/TextureModule.h"

namespace
{
void EnsureRendererEngine()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    InstallRendererModule();
    InstallTextureModule();
    RegisterEngineClasses({EngineClass<BoxRenderer>()});
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
}
}

void RendererTest::SetUp()
{
    EnsureRendererEngine();
    SetRendererScene(&m_Scene);
}

void RendererTest::TearDown()
{
    // Newest first, and looked up by ID, so an object that the test already destroyed is skipped
    // and not reached through a stale pointer.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::FindObjectByInstanceID(*it))
            DestroyObjectChecked(object, true);
    m_Objects.clear();
    // Runs while m_Scene is still the current scene, which is unset on the next line.
    Renderer::UpdateAllQueuedRenderers();
    SetRendererScene(nullptr);
}

GameObject& RendererTest::MakeObject(const char* name)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    m_Objects.push_back(go.GetInstanceID());
    return go;
}

Component* RendererTest::AddComponentNamed(GameObject& go, const char* className)
{
    std::string error;
    // A failure here does not stop the test; AddTo reports a null or wrongly typed result.
    Component* component = AddComponentFromName(go, className, &error);
    EXPECT_TRUE(error.empty()) << error;
    return component;
}

Sprite& RendererTest::MakeSprite(int width, int height)
{
    auto* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(sprite->GetInstanceID());
    // The pivot is the centre: 200 x 100 pixels give 2 x 1 units.
    sprite->CreateSprite(nullptr, Rectf(0, 0, float(width), float(height)), Vector2f(0.5f, 0.5f), 100.0f, 0,
                         kSpriteMeshFullRect, Vector4f(0, 0, 0, 0));
    return *sprite;
}
