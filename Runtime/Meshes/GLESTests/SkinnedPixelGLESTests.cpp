// Skinned mesh renderers and a line renderer from the data builder's files,
// read back through the persistent manager, skinned by the per-frame pass
// (on the CPU through the device's skinning queue, or on ES 3.0 by transform
// feedback) and drawn by the real devices: a strip bent by its bones and a
// camera-facing ribbon must give the expected image. On ES 3.0 the CPU and
// the GPU deformation of a four-bone mesh must give the same vertices.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/GfxDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/VertexBufferGLES.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Meshes/LineBuilder.h"
#include "Runtime/Meshes/LineRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/SkinnedSceneBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace meshtest
{
void RegisterMeshTestClasses();
}

namespace
{
constexpr int kSize = 32;
constexpr const char* kSceneFile = "level0";
const ColorRGBAf kSkin{1, 0.5f, 0, 1};
const ColorRGBAf kLine{0, 1, 0, 1};
// The scene draws opaque colours over this, so its bytes appear unchanged wherever no expected
// rectangle lies.
const UInt8 kBackground[4] = {20, 20, 20, 255};

// The camera the ribbons face: 10 in front of the plane z = 0, looking
// along -z (the device's view stays the identity; the ribbon comes back to
// world space through the camera-to-world matrix).
bool TestCamera(Matrix4x4f& worldToCamera, Matrix4x4f& cameraToWorld)
{
    // The two matrices must stay inverses of each other: a point on the plane z = 0 goes to z =
    // -10 in camera space, and the second matrix brings it back to 0.
    worldToCamera.SetTranslate(Vector3f(0, 0, -10));
    cameraToWorld.SetTranslate(Vector3f(0, 0, 10));
    return true;
}

// (ES version, GPU skinning allowed)
class SkinnedPixels : public ::testing::TestWithParam<std::tuple<int, bool>>
{
protected:
    int Version() const { return std::get<0>(GetParam()); }
    bool GPU() const { return std::get<1>(GetParam()); }

    void SetUp() override
    {
        // The comma expression runs the registration once per process, when the first parameter's
        // SetUp reaches the static; later tests find it already initialised.
        static bool s_Classes = (meshtest::RegisterMeshTestClasses(), true);
        ASSERT_TRUE(s_Classes);
        m_Scope = std::make_unique<GLESPixelDeviceScope>(Version(), kSize, false);
        ASSERT_NE(m_Scope->device, nullptr);
        m_Device = m_Scope->device;
        Prismcode::InitPrismcode();
        InstallShaderAssetSeams();
        SetRendererScene(&m_Scene);
        SetLineCameraFunction(&TestCamera);
        m_Data.SetUp("skinned-pixels", Version());
        // The pointer is kept as well as installed in the manager table, so a test can change
        // gpuSkinning between two frames of the same loaded scene.
        m_Settings = static_cast<PlayerSettings*>(Object::Produce(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->gpuSkinning = GPU();
        GetManagerTable().SetManager(kPlayerSettingsSlot, m_Settings);
    }

    void TearDown() override
    {
        // The slot is emptied before the settings object is destroyed, so the table never holds a
        // dead pointer. The scene's objects then go while the renderer scene is still set, and the
        // queued renderer updates are run before it is unset. The device scope is released last,
        // after everything that was made while the device existed.
        GetManagerTable().SetManager(kPlayerSettingsSlot, nullptr);
        Object::DestroyImmediate(m_Settings);
        SetLineCameraFunction(nullptr);
        m_Data.DestroyNewObjects({2, 1, Material::kClassID, 0});
        Renderer::UpdateAllQueuedRenderers();
        SetRendererScene(nullptr);
        m_Data.TearDown();
        m_Scope.reset();
    }

    void BuildAndLoad()
    {
        // Declared outside the builder's block because these file-local numbers are all that the
        // loading half takes over from the building half.
        std::vector<int32_t> locals;
        {
            DataFolderBuilder builder;
            ASSERT_EQ(AddSkinnedLineScene(builder, kSceneFile, kSkin, kLine).size(), 2u);
            std::vector<int> ids;
            Object::FindAllDerivedObjectIDs(0, &ids, false);
            for (int id : ids)
            {
                std::string file;
                int32_t local = 0;
                if (builder.GetLocation(id, file, local))
                    locals.push_back(local);
            }
            ASSERT_TRUE(builder.WriteFolder(m_Data.folder));
        }
        // Loading follows ascending local numbers, whatever order the object search returned them
        // in.
        std::sort(locals.begin(), locals.end());
        std::vector<GameObject*> roots;
        for (int32_t local : locals)
        {
            const int id = m_Data.manager->GetInstanceIDFromPathAndFileID(kSceneFile, local);
            Object* object = InstanceIDToObject(id);
            ASSERT_NE(object, nullptr) << local;
            // As a level load finishes: the scene's objects leave their
            // file, and the active hierarchy is awoken.
            auto* go = dynamic_cast<GameObject*>(object);
            if (go != nullptr || dynamic_cast<Component*>(object) != nullptr)
                m_Data.manager->MakeObjectUnpersistent(id, 0);
            if (go != nullptr && go->QueryTransform()->GetParent() == nullptr)
                roots.push_back(go);
        }
        // Activation waits until the loop above has loaded every object, so no hierarchy is awoken
        // while some of its objects are still unread.
        for (GameObject* go : roots)
            go->ActivateHierarchy(0);
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Renderer::kClassID, &ids, false);
        // Draw walks m_Renderers in this order, so sorting by instance ID fixes the drawing order.
        std::sort(ids.begin(), ids.end());
        for (int id : ids)
            if (auto* r = dynamic_cast<Renderer*>(Object::FindObjectByInstanceID(id)))
            {
                m_Renderers.push_back(r);
                if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(r))
                {
                    // What culling tells a renderer that comes into view.
                    s->BecameVisible();
                    // The key is the game object's name. Tests look renderers up with operator[],
                    // which inserts a null pointer for an unknown name, so the names they use must
                    // match the builder's exactly. Two skinned renderers sharing a name would
                    // leave one entry, which the size check in the first test would show.
                    m_Skinned[s->GetGameObject().GetName()] = s;
                }
            }
    }

    void Draw()
    {
        GfxDevice& device = *m_Device;
        device.BeginFrame();
        const float background[4] = {kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f};
        device.Clear(kGfxClearColor, background, 1.0f, 0);
        // Skinning comes before the renderer loop, because the draws below read the deformed
        // vertices it produces.
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
        Matrix4x4f view = Matrix4x4f::identity(), projection;
        // One world unit is one pixel: x = 8 becomes 2 * 8 / 32 - 1 = -0.5 in clip space, which is
        // the left edge of pixel column 8. The near value of -1 keeps the plane z = 0 inside the
        // view volume.
        projection.SetOrtho(0, float(kSize), 0, float(kSize), -1, 100);
        device.SetViewMatrix(view.GetPtr());
        device.SetProjectionMatrix(projection.GetPtr());
        for (Renderer* r : m_Renderers)
        {
            r->GetWorldAABB();
            // SetPass comes before Render because it returns the channel bindings that Render
            // takes.
            const ChannelBindings* channels = static_cast<Material*>(r->GetMaterial(0))->SetPass(0, 0);
            ASSERT_NE(channels, nullptr);
            device.SetObjectInverseScale(r->GetInverseScale());
            SetupObjectMatrix(r->GetWorldMatrix(), r->GetTransformType());
            r->Render(0, *channels);
        }
        device.EndFrame();
    }

    std::vector<UInt8> ReadScreen() { return ReadGLESTestScreen(*m_Device, kSize); }

    static std::vector<UInt8> Expected()
    {
        std::vector<UInt8> image(size_t(kSize * kSize * 4));
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = kBackground[i % 4];
        // Rectangles are painted in list order without blending, so a later one covers an earlier
        // one. They are half open: x = 4 with w = 3 fills columns 4 to 6. There is no clipping, so
        // each must lie inside the 32 by 32 image.
        for (const SkinnedSceneLayout::Rect& r : GetSkinnedSceneLayout().rects)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                {
                    const ColorRGBA32 c(r.material == 0 ? kSkin : kLine);
                    // Four bytes per pixel, row by row: pixel (3, 2) starts at (2 * 32 + 3) * 4 =
                    // 268. The row order has to agree with that of ReadScreen.
                    UInt8* p = &image[size_t((y * kSize + x) * 4)];
                    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
                }
        return image;
    }

    ::testing::AssertionResult Matches(const std::vector<UInt8>& actual, const char* name)
    {
        // The version, skinning route and threading all go into the output name, so the variants
        // do not overwrite each other's images.
        return PixelsMatchWithinTwo(actual, Expected(), kSize,
                                    PixelTestOutputFolder() + "/skinned-" + name + "-ES" + std::to_string(Version()) +
                                        (GPU() ? "-gpu" : "") + (IsGLESTestDeviceWrapped() ? "-threaded" : ""));
    }

    // Stream 0 of a renderer's buffer as the GL buffer holds it.
    std::vector<float> ReadStream0(SkinnedMeshRenderer& r)
    {
        // This calls GL directly, so callers hold a GLESTestDirectScope around it.
        const Mesh& mesh = *r.GetCachedMesh();
        // The stride is in bytes: 40 bytes are 10 floats, so 9 vertices would give 90 floats.
        const size_t floats = size_t(mesh.GetVertexData().GetStream(0).stride) / 4 * mesh.GetVertexCount();
        std::vector<float> out(floats, -1234.0f);
        // The cast holds only for the unwrapped ES 3.0 device, which is why the equality test has
        // a single ES 3.0 parameter and skips the threaded run. Without a vertex buffer or a
        // stream the result is empty, and the test's check for an empty vector fails.
        auto* vbo = static_cast<GLES3VBO*>(r.GetVertexBuffer());
        DataBufferGLES30* buffer = vbo != nullptr ? vbo->GetStreamBuffer(0) : nullptr;
        if (buffer == nullptr)
            return {};
        gGL.BindBuffer(GL_ARRAY_BUFFER, buffer->GetName());
        if (const void* p = gGL.MapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(floats * 4), GL_MAP_READ_BIT))
        {
            std::memcpy(out.data(), p, floats * 4);
            gGL.UnmapBuffer(GL_ARRAY_BUFFER);
        }
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    // Belongs to m_Scope and is valid only until TearDown resets it.
    GfxDevice* m_Device = nullptr;
    PlayerSettings* m_Settings = nullptr;
    RendererScene m_Scene;
    PixelTestData m_Data;
    // Not owned: BuildAndLoad fills this list and the map below with pointers to loaded objects.
    std::vector<Renderer*> m_Renderers;
    std::map<std::string, SkinnedMeshRenderer*> m_Skinned;
};

TEST_P(SkinnedPixels, ABentStripAndARibbonDrawTheExpectedImage)
{
    BuildAndLoad();
    ASSERT_EQ(m_Renderers.size(), 3u);
    ASSERT_EQ(m_Skinned.size(), 2u);
    // Capture starts after loading, so the count covers the messages of the two frames alone.
    LogCapture log;
    Draw();
    EXPECT_TRUE(Matches(ReadScreen(), "frame1"));
    // A second frame skins again into the same buffers.
    Draw();
    EXPECT_TRUE(Matches(ReadScreen(), "frame2"));
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
    SkinnedMeshRenderer& grid = *m_Skinned["Blend Grid"];
    // Stored as 3 in the file: skinned with four bones.
    EXPECT_EQ(grid.GetQuality(), 3);
    EXPECT_EQ(grid.GetBonesPerVertex(), 4);
    const bool gpuExpected = GPU() && Version() == 3;
    // The skinning info depends on the version, its use on the setting too: ES 2.0 has none, ES
    // 3.0 with the setting off has it but skins on the CPU, and ES 3.0 with it on uses it.
    EXPECT_EQ(grid.GetGPUSkinningInfo() != nullptr, Version() == 3);
    EXPECT_EQ(grid.IsSkinnedOnGPU(), gpuExpected);
    EXPECT_EQ(m_Skinned["Bent Strip"]->IsSkinnedOnGPU(), gpuExpected);
}

// Transform feedback exists on ES 3.0 only.
class SkinnedEquality : public SkinnedPixels
{
};

TEST_P(SkinnedEquality, CpuAndTransformFeedbackSkinningGiveTheSameVertices)
{
    if (IsGLESTestDeviceWrapped())
        GTEST_SKIP() << "reads the real device's buffers; the threaded run proves the image";
    BuildAndLoad();
    SkinnedMeshRenderer& grid = *m_Skinned["Blend Grid"];
    // Both routes run on one loaded scene, so the mesh and bones are the same and only the setting
    // differs.
    m_Settings->gpuSkinning = false;
    Draw();
    ASSERT_FALSE(grid.IsSkinnedOnGPU());
    std::vector<float> cpu;
    {
        GLESTestDirectScope direct(*m_Device);
        // Copied out now, because the next Draw skins this renderer again.
        cpu = ReadStream0(grid);
    }
    m_Settings->gpuSkinning = true;
    Draw();
    ASSERT_TRUE(grid.IsSkinnedOnGPU());
    std::vector<float> gpu;
    {
        GLESTestDirectScope direct(*m_Device);
        // Waits until GL has completed the transform feedback commands, so the read below sees
        // finished vertices.
        gGL.Finish();
        gpu = ReadStream0(grid);
    }
    ASSERT_EQ(cpu.size(), gpu.size());
    ASSERT_FALSE(cpu.empty());
    const int stride = grid.GetCachedMesh()->GetVertexData().GetStream(0).stride / 4;
    ASSERT_EQ(stride, 10); // position, normal, tangent
    // Positions as they are; normals and tangents by direction, since the
    // GPU route renormalises what the CPU route leaves scaled by the bones;
    // the tangent's sign is copied by both.
    auto direction = [](const float* v, float* out) {
        // Lengths drop out: (0, 0, 2) and (0, 0, 1) both give (0, 0, 1). A zero vector stays zero
        // instead of being divided by zero, so it matches only another vector that is zero.
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int k = 0; k < 3; ++k)
            out[k] = length > 0 ? v[k] / length : 0.0f;
    };
    const size_t vertices = cpu.size() / size_t(stride);
    for (size_t v = 0; v < vertices; ++v)
    {
        const float* c = &cpu[v * size_t(stride)];
        const float* g = &gpu[v * size_t(stride)];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c[k], g[k], 1e-4f) << "position of vertex " << v;
        // Float offsets within a vertex: the normal is at 3 to 5, the tangent at 6 to 8 and its
        // sign at 9.
        for (int channel : {3, 6})
        {
            float dc[3], dg[3];
            direction(c + channel, dc);
            direction(g + channel, dg);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(dc[k], dg[k], 1e-4f) << (channel == 3 ? "normal" : "tangent") << " of vertex " << v;
        }
        // Compared exactly, since a copied value has no rounding to allow for.
        EXPECT_EQ(c[9], g[9]) << "tangent sign of vertex " << v;
    }
    // The mesh really moved: its first vertex is not where the file put it.
    EXPECT_GT(std::abs(cpu[0]) + std::abs(cpu[1]) + std::abs(cpu[2]), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(GLES, SkinnedPixels, ::testing::Values(std::make_tuple(2, false), std::make_tuple(3, false), std::make_tuple(3, true)),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             // Gives ES2CPU, ES3CPU and ES3GPU; googletest requires these names to
                             // be unique within a suite.
                             return "ES" + std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "GPU" : "CPU");
                         });
// A constant name is enough for one parameter; adding a second means building the name from the
// parameter as above.
INSTANTIATE_TEST_SUITE_P(GLES, SkinnedEquality, ::testing::Values(std::make_tuple(3, true)),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>&) { return std::string("ES3GPU"); });
} // namespace
