// A cloth written by the data builder, drawn by its ClothRenderer from the
// cloth's own output on ES 2.0 and ES 3.0.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Tools/DataBuilder/ClothSceneBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace clothtest
{
void RegisterClothTestClasses();
}

namespace
{
// With the 8-unit view set up in Draw, 32 pixels give 4 pixels per world unit, which the expected
// images rely on.
constexpr int kSize = 32;
constexpr const char* kSceneFile = "level0";
const ColorRGBAf kClothColor{0.2f, 0.4f, 1.0f, 1.0f};
const UInt8 kBackground[4] = {20, 20, 20, 255};

// Fixture run once per ES version, given by the test parameter. It holds the device, the renderer
// scene and the data folder for one test; class registration is shared by the whole process.
class ClothPixels : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // A function-local static is initialised only once, so later tests skip the registration.
        // The comma expression turns the void call into a value to store.
        static bool s_Classes = (clothtest::RegisterClothTestClasses(), true);
        ASSERT_TRUE(s_Classes);
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, false);
        ASSERT_NE(m_Scope->device, nullptr);
        m_Device = m_Scope->device;
        Prismcode::InitPrismcode();
        InstallShaderAssetSeams();
        SetRendererScene(&m_Scene);
        m_Data.SetUp("cloth-pixels", GetParam());
    }

    void TearDown() override
    {
        // Order matters: objects go while the device and the scene still exist, since a renderer
        // holds a vertex buffer, and queued renderer updates are then flushed. The global scene
        // pointer is cleared before the member it points to dies, and the device is released last.
        m_Data.DestroyNewObjects({2, 1, Material::kClassID, 0});
        Renderer::UpdateAllQueuedRenderers();
        SetRendererScene(nullptr);
        m_Data.TearDown();
        m_Scope.reset();
    }

    // Works in two phases: the scene is built and written to the data folder, then loaded back
    // through the persistent manager. The inner block ends the builder's lifetime before loading
    // starts, so only the file-local ids cross over. Returns null if any step fails.
    ClothRenderer* BuildAndLoad()
    {
        std::vector<int32_t> locals;
        {
            DataFolderBuilder builder;
            Shader* shader = AddFlatColorShader(builder, kSceneFile);
            Material* material = shader != nullptr ? AddFlatColorMaterial(builder, kSceneFile, *shader, "Cloth", kClothColor) : nullptr;
            if (material == nullptr || !AddClothScene(builder, kSceneFile, material))
                return nullptr;
            std::vector<int> ids;
            Object::FindAllDerivedObjectIDs(0, &ids, false);
            for (int id : ids)
            {
                std::string file;
                int32_t local = 0;
                // Objects the builder has no location for are skipped, so only ids that can be
                // found again in the written file are collected.
                if (builder.GetLocation(id, file, local))
                    locals.push_back(local);
            }
            if (!builder.WriteFolder(m_Data.folder))
                return nullptr;
        }
        // Sorting makes the load order follow the file ids instead of the order in which the
        // objects were found.
        std::sort(locals.begin(), locals.end());
        std::vector<GameObject*> roots;
        for (int32_t local : locals)
        {
            const int id = m_Data.manager->GetInstanceIDFromPathAndFileID(kSceneFile, local);
            Object* object = InstanceIDToObject(id);
            if (object == nullptr)
                return nullptr;
            auto* go = dynamic_cast<GameObject*>(object);
            // Game objects and components are detached from the file, while assets such as the
            // material and shader stay bound to it.
            if (go != nullptr || dynamic_cast<Component*>(object) != nullptr)
                m_Data.manager->MakeObjectUnpersistent(id, 0);
            if (go != nullptr && go->QueryTransform()->GetParent() == nullptr)
                roots.push_back(go);
        }
        // Activation waits until every object is loaded, so no hierarchy wakes up with parts still
        // to come. Starting from the parentless objects reaches the children through them.
        for (GameObject* go : roots)
            go->ActivateHierarchy(0);
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(ClothRenderer::kClassID, &ids, false);
        for (int id : ids)
            if (auto* r = dynamic_cast<ClothRenderer*>(Object::FindObjectByInstanceID(id)))
                return r;
        return nullptr;
    }

    // Looking down at the cloth: world x across, world z up the screen, an
    // 8 x 8 view around the origin.
    void Draw(ClothRenderer& renderer)
    {
        GfxDevice& device = *m_Device;
        device.BeginFrame();
        const float background[4] = {kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f};
        device.Clear(kGfxClearColor, background, 1.0f, 0);
        Matrix4x4f view = Matrix4x4f::identity(), projection;
        // These four entries swap the axes: view y takes world z and view z takes minus world y.
        // The world point (1, 3, 2) becomes (1, 2, -3), well inside the depth range of -100 to
        // 100.
        view.Get(1, 1) = 0.0f;
        view.Get(1, 2) = 1.0f;
        view.Get(2, 1) = -1.0f;
        view.Get(2, 2) = 0.0f;
        projection.SetOrtho(-4.0f, 4.0f, -4.0f, 4.0f, -100.0f, 100.0f);
        device.SetViewMatrix(view.GetPtr());
        device.SetProjectionMatrix(projection.GetPtr());
        // Must come before the inverse scale, world matrix and transform type are read below, as
        // it brings them up to date.
        renderer.UpdateTransformInfo();
        // Setting the pass also yields the channel bindings that Render needs to know which vertex
        // data the shader reads. A failed assertion here leaves only Draw, not the calling test.
        const ChannelBindings* channels = static_cast<Material*>(renderer.GetMaterial(0))->SetPass(0, 0);
        ASSERT_NE(channels, nullptr);
        device.SetObjectInverseScale(renderer.GetInverseScale());
        SetupObjectMatrix(renderer.GetWorldMatrix(), renderer.GetTransformType());
        renderer.Render(0, *channels);
        device.EndFrame();
    }

    std::vector<UInt8> ReadScreen() { return ReadGLESTestScreen(*m_Device, kSize); }

    // The 4 x 4 square at 4 pixels a unit: pixels 8 to 23 both ways, moved
    // right by `shift` pixels.
    static std::vector<UInt8> Expected(int shift = 0)
    {
        std::vector<UInt8> image(size_t(kSize * kSize * 4));
        const ColorRGBA32 c(kClothColor);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                UInt8* p = &image[size_t((y * kSize + x) * 4)];
                // The cloth spans -2 to 2 in a view from -4 to 4, so its edges fall on (-2 + 4) *
                // 4 = 8 and (2 + 4) * 4 = 24, the latter excluded. A shift of 4 gives columns 12
                // to 27. The rows are symmetric, so it does not matter whether the image is read
                // from the top or the bottom.
                const bool inside = x >= 8 + shift && x < 24 + shift && y >= 8 && y < 24;
                p[0] = inside ? c.r : kBackground[0];
                p[1] = inside ? c.g : kBackground[1];
                p[2] = inside ? c.b : kBackground[2];
                p[3] = inside ? c.a : kBackground[3];
            }
        return image;
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    GfxDevice* m_Device = nullptr;
    RendererScene m_Scene;
    PixelTestData m_Data;
};

// Draws three times with one renderer: first from fresh output, then with nothing new, then after
// the cloth has moved. Comparing pixels and bounds each way shows whether the buffer is filled,
// reused and rewritten correctly.
TEST_P(ClothPixels, TheClothRendererDrawsTheClothWhereItsOutputIs)
{
    ClothRenderer* renderer = BuildAndLoad();
    ASSERT_NE(renderer, nullptr);
    auto* cloth = static_cast<Tevlo::InteractiveCloth*>(renderer->GetGameObject().QueryComponent(Tevlo::InteractiveCloth::kClassID));
    ASSERT_NE(cloth, nullptr);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    // Capturing starts after loading, so the counts below cover messages from drawing and from the
    // cloth update only.
    LogCapture log;
    Draw(*renderer);
    EXPECT_TRUE(PixelsMatchWithinTwo(ReadScreen(), Expected(), kSize,
                                     PixelTestOutputFolder() + "/cloth-ES" + std::to_string(GetParam()) +
                                         (IsGLESTestDeviceWrapped() ? "-threaded" : "")));
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
    // The world bounds are the cloth's, in world space.
    EXPECT_FLOAT_EQ(renderer->GetWorldAABB().m_Center.y, 3.0f);
    EXPECT_FLOAT_EQ(renderer->GetWorldAABB().m_Extent.x, 2.0f);
    // Drawn from the renderer's own buffer, which holds what the pass reads.
    ASSERT_NE(renderer->GetVertexBuffer(), nullptr);
    EXPECT_NE(renderer->GetBufferChannels() & ChannelBit(kChannelVertex), 0u);
    // A grid of 8 by 8 cells with two triangles per cell makes 8 * 8 * 6 = 384 indices.
    EXPECT_EQ(renderer->GetBufferIndexCount(), 8u * 8u * 6u);
    const std::string folder = PixelTestOutputFolder() + "/cloth-moved-ES" + std::to_string(GetParam()) + (IsGLESTestDeviceWrapped() ? "-threaded" : "");
    // Without new output the buffer is drawn again as it is.
    Draw(*renderer);
    EXPECT_TRUE(PixelsMatchWithinTwo(ReadScreen(), Expected(), kSize, folder));
    // New output in the same layout is written into the buffer: the cloth
    // one unit (4 pixels) to the right.
    std::vector<Vector3f> moved(cloth->GetKitCloth()->GetPositions());
    // Only x changes and the number of positions stays the same, which keeps the vertex layout and
    // lets the existing buffer be rewritten.
    for (Vector3f& p : moved)
        p.x += 1.0f;
    ASSERT_TRUE(cloth->GetKitCloth()->SetPositions(moved.data(), uint32_t(moved.size())));
    // Setting positions changes the kit's cloth alone; this call brings them over to the
    // component, whose output the renderer draws, so it has to come before Draw.
    cloth->ReceiveKitOutput();
    Draw(*renderer);
    EXPECT_TRUE(PixelsMatchWithinTwo(ReadScreen(), Expected(4), kSize, folder));
    EXPECT_FLOAT_EQ(renderer->GetWorldAABB().m_Center.x, 1.0f);
    // The same capture has been running since before the first draw, so this also covers the
    // redraw and the move.
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
}

// The values are the ES versions handed to the device scope, and the generator names the cases ES2
// and ES3.
INSTANTIATE_TEST_SUITE_P(GLES, ClothPixels, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
