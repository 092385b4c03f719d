// A burst written by the data builder, loaded as a level, simulated by the
// particle jobs and drawn as billboards by its renderer through the camera's
// render loop on ES 2.0 and ES 3.0, and read back.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/GLESTests/ScenePixelTestEngine.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/LegacyParticles.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ParticleDataBuilder.h"

namespace
{
constexpr int kSize = 32;
constexpr const char* kScene = "level0";

const char* const kParticleColorShader = R"shader(
Shader "Test/Particle Color" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader { Tags { "Queue" = "Transparent" } Pass { Cull Off ZTest Always ZWrite Off Color [_Color] } }
}
)shader";

class ParticlePixels : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        static bool s_Installed = false;
        if (!s_Installed)
            InstallParticleModule();
        s_Installed = true;
        EnsureScenePixelTestEngine();
    }

    void SetUp() override
    {
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, true);
        ASSERT_NE(m_Scope->device, nullptr);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        InstallForwardRenderLoop();
        BuiltinTextures::Create();
        m_Folder = PixelTestOutputFolder() + "/particles-" + std::to_string(::getpid()) + "-es" + std::to_string(GetParam()) +
                   (IsGLESTestDeviceWrapped() ? "-threaded" : "");
        DeleteFileOrDirectory(m_Folder);
        ASSERT_TRUE(CreateDirectoryRecursive(m_Folder));
        SetBaseDirectoryForRelativePaths(m_Folder);
        m_Manager = CreatePersistentManager();
    }

    void TearDown() override
    {
        ParticleSystem::SyncJobs();
        for (auto it = m_Loaded.rbegin(); it != m_Loaded.rend(); ++it)
            if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(*it)))
                DestroyObjectChecked(go, true);
        for (int id : m_Assets)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        Renderer::UpdateAllQueuedRenderers();
        if (m_Manager != nullptr)
            DestroyPersistentManager();
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(m_Folder);
        BuiltinTextures::Destroy();
        m_Scope.reset();
    }

    // An orthographic camera at the origin looking along +z (8 units of
    // view over 32 pixels) and the data builder's burst 5 units ahead.
    // With `meshParticles` the burst draws a unit cube per particle.
    // With `greenFar` the bursts after the first are green and farther.
    void BuildAndLoad(int bursts = 1, bool meshParticles = false, bool legacy = false, bool greenFar = false)
    {
        std::vector<int32_t> locals;
        {
            DataFolderBuilder builder;
            Camera* camera = AddMainCamera(builder, kScene);
            ASSERT_NE(camera, nullptr);
            camera->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, 0, 0));
            camera->SetClearFlags(Camera::kSolidColor);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(4.0f);
            Shader* shader = builder.Create<Shader>(kScene);
            ASSERT_NE(shader, nullptr);
            ASSERT_TRUE(shader->SetScriptText(kParticleColorShader));
            Material* red = AddFlatColorMaterial(builder, kScene, *shader, "Red", ColorRGBAf(1, 0, 0, 1));
            ASSERT_NE(red, nullptr);
            if (meshParticles)
            {
                Mesh* cube = AddCubeMesh(builder, kScene);
                ASSERT_NE(cube, nullptr);
                ASSERT_NE(AddMeshParticleBurst(builder, kScene, Vector3f(0, 0, 5.0f), *cube, red), nullptr);
            }
            if (legacy)
            {
                ASSERT_NE(AddLegacyParticleBurst(builder, kScene, Vector3f(0, 0, 5.0f), red), nullptr);
            }
            Material* green = greenFar ? AddFlatColorMaterial(builder, kScene, *shader, "Green", ColorRGBAf(0, 1, 0, 1)) : red;
            ASSERT_NE(green, nullptr);
            if (greenFar)
            {
                // Both in the transparent queue, drawn back to front.
                red->SetCustomRenderQueue(3000);
                green->SetCustomRenderQueue(3000);
            }
            for (int i = 0; i < bursts && !meshParticles && !legacy; ++i)
                ASSERT_NE(AddBurstParticleSystem(builder, kScene, Vector3f(0, 0, 5.0f + float(i) * (greenFar ? 4.0f : 1.0f)), i == 0 ? red : green),
                    nullptr);
            std::vector<int> ids;
            Object::FindAllDerivedObjectIDs(0, &ids, false);
            for (int id : ids)
            {
                std::string file;
                int32_t local = 0;
                if (builder.GetLocation(id, file, local) && file == kScene)
                    locals.push_back(local);
            }
            ASSERT_TRUE(builder.WriteFolder(m_Folder));
        }
        std::sort(locals.begin(), locals.end());
        std::vector<GameObject*> roots;
        for (int32_t local : locals)
        {
            Object* object = InstanceIDToObject(m_Manager->GetInstanceIDFromPathAndFileID(kScene, local));
            ASSERT_NE(object, nullptr) << local;
            if (auto* go = dynamic_cast<GameObject*>(object))
                roots.push_back(go);
            else if (dynamic_cast<Transform*>(object) == nullptr && dynamic_cast<Component*>(object) == nullptr)
                m_Assets.push_back(object->GetInstanceID());
        }
        for (int32_t local : locals)
            m_Manager->MakeObjectUnpersistent(m_Manager->GetInstanceIDFromPathAndFileID(kScene, local), 0);
        for (GameObject* go : roots)
        {
            m_Loaded.push_back(go->GetInstanceID());
            go->ActivateHierarchy(0);
        }
    }

    // The frame's particle slots, then the renderers and the cameras.
    void RunFrame(float dt)
    {
        PlayerLoopSteps& steps = GetPlayerLoopSteps();
        ParticleSystem::BeginUpdateAll(dt);
        ParticleEmitter::UpdateAllParticleEmitters(dt);
        ParticleSystem::EndUpdateAll();
        steps.updateAllRenderers();
        m_Scope->device->BeginFrame();
        steps.renderOffscreenCameras();
        steps.renderCameras();
        m_Scope->device->EndFrame();
    }

    struct Square
    {
        Vector3f world;
        float size;
        float rotation;
        // A rectangle: the side along the screen's x and y as multiples of
        // the size.
        float stretchX = 1.0f;
        float stretchY = 1.0f;
    };

    void ExpectSquares(const ParticleSystem& system, const std::string& name)
    {
        const ParticleBuffer& buffer = system.GetParticles();
        std::vector<Square> squares;
        for (size_t i = 0; i < buffer.GetCount(); ++i)
            squares.push_back(Square{buffer.position[i] + Vector3f(0, 0, 5), buffer.size[i], buffer.rotation[i]});
        ExpectSquares(squares, name);
    }

    // Red over each particle's square (side = its size, turned clockwise
    // by its rotation), black elsewhere; pixels whose centre lies within a
    // quarter pixel of a square's edge may go either way.
    void ExpectSquares(const std::vector<Square>& squares, const std::string& name)
    {
        const std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
        ASSERT_EQ(cameras.size(), 1u);
        const Camera& camera = *cameras[0];
        std::vector<int> expected(size_t(kSize * kSize), 0); // 0 black, 1 red, 2 either
        for (const Square& square : squares)
        {
            const Vector3f screen = camera.WorldToScreenPoint(square.world);
            const float cx = screen.x, cy = screen.y;
            const float k = std::cos(square.rotation), s = std::sin(square.rotation);
            const float halfX = square.size * square.stretchX * 0.5f * (kSize / 8.0f);
            const float halfY = square.size * square.stretchY * 0.5f * (kSize / 8.0f);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                    const float ox = px - cx, oy = py - cy;
                    const float dx = std::fabs(ox * k - oy * s) - halfX, dy = std::fabs(ox * s + oy * k) - halfY;
                    int& e = expected[size_t(y * kSize + x)];
                    if (dx < -0.25f && dy < -0.25f)
                        e = 1;
                    else if (dx <= 0.25f && dy <= 0.25f && e == 0)
                        e = 2;
                }
        }
        const std::vector<uint8_t> pixels = ReadGLESTestScreen(*m_Scope->device, kSize);
        int wrong = 0, red = 0;
        std::vector<uint8_t> image(pixels.size());
        for (int i = 0; i < kSize * kSize; ++i)
        {
            const uint8_t* p = &pixels[size_t(i) * 4];
            const bool isRed = p[0] >= 253 && p[1] <= 2 && p[2] <= 2;
            const bool isBlack = p[0] <= 2 && p[1] <= 2 && p[2] <= 2;
            red += isRed;
            const int e = expected[size_t(i)];
            if ((e == 1 && !isRed) || (e == 0 && !isBlack) || (e == 2 && !isRed && !isBlack))
                ++wrong;
            image[size_t(i) * 4] = e == 0 ? 0 : 255;
            image[size_t(i) * 4 + 1] = e == 2 ? 128 : 0;
            image[size_t(i) * 4 + 3] = 255;
        }
        EXPECT_GT(red, 16);
        if (wrong > 0)
        {
            const std::string base = PixelTestOutputFolder() + "/particles-" + name + "-ES" + std::to_string(GetParam()) +
                                     (IsGLESTestDeviceWrapped() ? "-threaded" : "");
            WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, const_cast<uint8_t*>(pixels.data())), base + "-actual.png");
            WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, image.data()), base + "-expected.png");
        }
        EXPECT_EQ(wrong, 0) << "images in " << PixelTestOutputFolder();
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    PersistentManager* m_Manager = nullptr;
    std::string m_Folder;
    std::vector<int> m_Loaded;
    std::vector<int> m_Assets;
};

ParticleSystem* FindBurst()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ParticleSystem::kClassID, &ids, false);
    for (int id : ids)
        if (auto* ps = dynamic_cast<ParticleSystem*>(Object::FindObjectByInstanceID(id)))
            return ps;
    return nullptr;
}
} // namespace

TEST_P(ParticlePixels, ABillboardBurstDrawsASquarePerParticle)
{
    BuildAndLoad();
    ParticleSystem* ps = FindBurst();
    ASSERT_NE(ps, nullptr);
    // The level's system played on awake; one frame emits the burst.
    ASSERT_TRUE(ps->IsPlaying());
    RunFrame(0.02f);
    ASSERT_EQ(ps->GetParticles().GetCount(), 30u);
    ParticleSystemRenderer* renderer = ps->GetGameObject().QueryComponentOfType<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetLastChunkCount(), 1);

    ExpectSquares(*ps, "burst");

    // An unknown render mode draws nothing and takes no chunk.
    renderer->m_RenderMode = 9;
    RunFrame(0.02f);
    EXPECT_EQ(renderer->GetLastChunkCount(), 0);
    const std::vector<uint8_t> none = ReadGLESTestScreen(*m_Scope->device, kSize);
    for (size_t i = 0; i < none.size(); i += 4)
        ASSERT_LE(none[i], 2) << i / 4;
}

INSTANTIATE_TEST_SUITE_P(Devices, ParticlePixels, ::testing::Values(2, 3), [](const auto& info) { return "ES" + std::to_string(info.param) + "0"; });

// 12000 billboards go through three chunks of at most 5333 particles.
TEST_P(ParticlePixels, LargeSystemsAreDrawnInChunks)
{
    BuildAndLoad();
    ParticleSystem* ps = FindBurst();
    ASSERT_NE(ps, nullptr);
    ps->initialModule.maxNumParticles = 20000;
    ps->Emit(12000);
    ASSERT_EQ(ps->GetParticles().GetCount(), 12000u);
    RunFrame(0.001f);
    ParticleSystemRenderer* renderer = ps->GetGameObject().QueryComponentOfType<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetLastChunkCount(), 3);
    const std::vector<uint8_t> pixels = ReadGLESTestScreen(*m_Scope->device, kSize);
    // The middle of the burst is covered.
    const uint8_t* centre = &pixels[size_t((kSize / 2) * kSize + kSize / 2) * 4];
    EXPECT_GE(centre[0], 253);
}

// Three renderers of 2000, 3000 and 1000 quads queued one after another: the
// first two share one chunk and one draw, the third starts a new run.
TEST_P(ParticlePixels, QueuedRenderersShareChunksUpToTheLimit)
{
    BuildAndLoad(3);
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ParticleSystem::kClassID, &ids, false);
    std::vector<ParticleSystem*> systems;
    for (int id : ids)
        if (auto* ps = dynamic_cast<ParticleSystem*>(Object::FindObjectByInstanceID(id)))
            systems.push_back(ps);
    ASSERT_EQ(systems.size(), 3u);
    // Drawn back to front: the farthest first.
    std::sort(systems.begin(), systems.end(), [](ParticleSystem* a, ParticleSystem* b) {
        return a->GetGameObject().QueryTransform()->GetPosition().z > b->GetGameObject().QueryTransform()->GetPosition().z;
    });
    const int counts[3] = {2000, 3000, 1000};
    for (int i = 0; i < 3; ++i)
    {
        systems[size_t(i)]->initialModule.maxNumParticles = 10000;
        systems[size_t(i)]->Emit(counts[i]);
    }
    m_Scope->device->ResetFrameStats();
    RunFrame(0.001f);
    EXPECT_EQ(ParticleSystemRenderer::GetLastBatchRunCount(), 2);
    // One shared draw of two renderers counts in the batching statistic;
    // the third renderer's run is a plain draw.
    const GfxDeviceStats::DrawStats& stats = GetGLESTestFrameStats(*m_Scope->device).GetDrawStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedDrawCalls, 2);
    // The shared run holds the middle renderer and one neighbour (each
    // also drew the level's burst of 30): two triangles and four vertices
    // per particle of the run.
    const int n[3] = {int(systems[0]->GetParticles().GetCount()), int(systems[1]->GetParticles().GetCount()),
        int(systems[2]->GetParticles().GetCount())};
    EXPECT_TRUE(stats.batchedTriangles == 2 * (n[0] + n[1]) || stats.batchedTriangles == 2 * (n[1] + n[2])) << stats.batchedTriangles;
    EXPECT_EQ(stats.batchedVertices, 2 * stats.batchedTriangles);
    const std::vector<uint8_t> pixels = ReadGLESTestScreen(*m_Scope->device, kSize);
    EXPECT_GE(pixels[size_t((kSize / 2) * kSize + kSize / 2) * 4], 253);
}

// The burst drawn as unit cubes, one copy of the mesh per particle in one
// chunk of its own (mesh particles never share a batch): seen along +z each
// unturned cube covers the square of its particle.
TEST_P(ParticlePixels, MeshParticlesDrawTheMeshPerParticle)
{
    BuildAndLoad(1, true);
    ParticleSystem* ps = FindBurst();
    ASSERT_NE(ps, nullptr);
    ParticleSystemRenderer* renderer = ps->GetGameObject().QueryComponentOfType<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->m_RenderMode, kParticleRenderMesh);
    ASSERT_NE(renderer->GetCachedMesh(0), nullptr);
    EXPECT_EQ(renderer->GetCachedIndices(0).size(), 36u);
    m_Scope->device->ResetFrameStats();
    RunFrame(0.02f);
    ASSERT_EQ(ps->GetParticles().GetCount(), 30u);
    for (size_t i = 0; i < 30; ++i)
        ASSERT_EQ(ps->GetParticles().rotation[i], 0.0f);
    EXPECT_EQ(renderer->GetLastChunkCount(), 1);
    const GfxDeviceStats::DrawStats& stats = GetGLESTestFrameStats(*m_Scope->device).GetDrawStats();
    EXPECT_EQ(stats.batches, 0);
    EXPECT_GE(stats.triangles, 30 * 12);
    ExpectSquares(*ps, "mesh");

    // Without a usable mesh nothing is drawn.
    renderer->m_Meshes[0] = PPtr<Mesh>();
    renderer->UpdateCachedMeshes();
    RunFrame(0.02f);
    EXPECT_EQ(renderer->GetLastChunkCount(), 0);
    const std::vector<uint8_t> none = ReadGLESTestScreen(*m_Scope->device, kSize);
    for (size_t i = 0; i < none.size(); i += 4)
        ASSERT_LE(none[i], 2) << i / 4;

    // 100 particles of a 700-vertex, 1200-index mesh: 26 fit the index
    // budget of a chunk (31,200 indices), so four chunks.
    auto* big = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(big, nullptr);
    m_Assets.push_back(big->GetInstanceID());
    std::vector<Vector3f> vertices(700);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = Vector3f(0.001f * float(i % 10), 0.001f * float(i / 10), 0.0f);
    std::vector<int32_t> indices(1200);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = int32_t((i / 3 + i % 3) % 700);
    big->SetVertices(vertices.data(), 700);
    big->SetTriangles(indices.data(), 1200, 0);
    renderer->m_Meshes[0] = PPtr<Mesh>(big);
    renderer->UpdateCachedMeshes();
    ps->Emit(70);
    ASSERT_EQ(ps->GetParticles().GetCount(), 100u);
    RunFrame(0.001f);
    EXPECT_EQ(renderer->GetLastChunkCount(), 4);
}

// A renderer-less system below a mesh-mode renderer is drawn with it: each
// copy turns about its particle's own axis, taken into world space when the
// system moves with its transform. A cube of side 2 turned by 45° about y
// shows 2√2 wide and 2 high; about x, 2 wide and 2√2 high; about the view
// axis it would show as a diamond.
TEST_P(ParticlePixels, RendererLessChildrenDrawTheirMeshesAboutTheirOwnAxes)
{
    BuildAndLoad(1, true);
    ParticleSystem* root = FindBurst();
    ASSERT_NE(root, nullptr);
    RunFrame(0.02f);
    root->Stop();
    root->Clear(false);
    struct Case
    {
        const char* name;
        bool local;
        float turnZ; // the child's own rotation about z
        float stretchX, stretchY;
    };
    const float wide = std::sqrt(2.0f);
    const Case cases[] = {
        {"child-world", false, 0.0f, wide, 1.0f},
        {"child-local-turned", true, 1.5707964f, 1.0f, wide},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& go = CreateGameObject("Child", "Transform", nullptr);
        m_Loaded.push_back(go.GetInstanceID());
        std::string error;
        auto* child = static_cast<ParticleSystem*>(AddComponentToGameObject(go, ParticleSystem::kClassID, nullptr, nullptr, &error));
        ASSERT_NE(child, nullptr) << error;
        if (auto* own = go.QueryComponentOfType<ParticleSystemRenderer>())
            DestroyObjectChecked(own, true);
        Transform& t = *go.QueryTransform();
        t.SetParent(root->GetGameObject().QueryTransform());
        t.SetLocalPosition(Vector3f(0, 0, 0));
        t.SetLocalRotation(Quaternionf(0.0f, 0.0f, std::sin(c.turnZ * 0.5f), std::cos(c.turnZ * 0.5f)));
        child->GetSettings().moveWithTransform = c.local;
        child->shapeModule.enabled = false;
        child->emissionModule.rate.SetScalar(0.0f);
        child->emissionModule.m_BurstCount = 0;
        child->initialModule.startSpeed.SetScalar(0.0f);
        child->initialModule.startLifetime.SetScalar(100.0f);
        child->initialModule.startSize.SetScalar(2.0f);
        child->initialModule.startRotation.SetScalar(0.7853982f);
        child->Emit(1);
        ASSERT_EQ(child->GetParticles().GetCount(), 1u);
        child->GetParticles().position[0] = c.local ? Vector3f(0, 0, 0) : Vector3f(0, 0, 5.0f);
        RunFrame(0.001f);
        ASSERT_EQ(ParticleSystemRenderer::CountRenderedParticles(*root, true), 1u);
        ExpectSquares({Square{Vector3f(0, 0, 5.0f), 2.0f, 0.0f, c.stretchX, c.stretchY}}, c.name);
        DestroyObjectChecked(&go, true);
        m_Loaded.pop_back();
    }
}

// The data builder's legacy one-shot emitter: its ten particles drawn by the
// legacy renderer as red billboards where they were spawned.
TEST_P(ParticlePixels, LegacyRendererDrawsABillboardPerParticle)
{
    BuildAndLoad(0, false, true);
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ParticleEmitter::kClassID, &ids, false);
    ASSERT_EQ(ids.size(), 1u);
    auto* emitter = dynamic_cast<ParticleEmitter*>(Object::FindObjectByInstanceID(ids[0]));
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->IsInEmitterList());
    ParticleRenderer* renderer = emitter->GetGameObject().QueryComponentOfType<ParticleRenderer>();
    ASSERT_NE(renderer, nullptr);
    RunFrame(0.02f);
    ASSERT_EQ(emitter->GetParticles().size(), 10u);
    EXPECT_TRUE(renderer->GetVisible());
    std::vector<Square> squares;
    for (const Particle& p : emitter->GetParticles())
    {
        EXPECT_EQ(p.m_Color, ColorRGBA32(255, 255, 255, 255));
        squares.push_back(Square{p.m_Position, p.m_Size, p.m_Rotation});
    }
    ExpectSquares(squares, "legacy");

    // Once the particles are gone the renderer is hidden: a black frame.
    emitter->ClearParticles();
    emitter->m_Emit = false;
    RunFrame(0.02f);
    EXPECT_FALSE(renderer->GetVisible());
    const std::vector<uint8_t> none = ReadGLESTestScreen(*m_Scope->device, kSize);
    for (size_t i = 0; i < none.size(); i += 4)
        ASSERT_LE(none[i], 2) << i / 4;
}

// Two bursts in the transparent queue, the near one red, the far one green
// (same seed, so the same squares on screen): the far one is drawn first and
// the near one covers it. Their materials differ, so they do not share a
// draw.
TEST_P(ParticlePixels, TransparentSystemsAreDrawnBackToFront)
{
    BuildAndLoad(2, false, false, true);
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ParticleSystem::kClassID, &ids, false);
    ASSERT_EQ(ids.size(), 2u);
    RunFrame(0.02f);
    const std::vector<uint8_t> pixels = ReadGLESTestScreen(*m_Scope->device, kSize);
    int red = 0, green = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        red += pixels[i] >= 253 && pixels[i + 1] <= 2;
        green += pixels[i + 1] >= 253 && pixels[i] <= 2;
    }
    EXPECT_GT(red, 16);
    EXPECT_EQ(green, 0);
}
