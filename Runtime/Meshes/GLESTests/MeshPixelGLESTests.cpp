// Mesh renderers from the data builder's files, read back through the
// persistent manager and drawn by the real ES 2.0 and ES 3.0 devices with a
// view and projection set on the device: renderers of a two-sub-mesh grid
// with two materials (non-uniformly scaled, so drawn through scaled copies),
// a statically batched group sharing one combined mesh and a dynamically
// batched group of small quads. Batched and drawn one by one, the screen
// must show the same image, built here from the scene's layout.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace meshtest
{
void RegisterMeshTestClasses();
}

namespace
{
constexpr int kSize = 16;
constexpr const char* kSceneFile = "level0";
const ColorRGBAf kColors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
const UInt8 kBackground[4] = {20, 20, 20, 255};

class MeshPixels : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        static bool s_Classes = (meshtest::RegisterMeshTestClasses(), true);
        ASSERT_TRUE(s_Classes);
        // GLSL programs too: a lit case draws with a shader of its own.
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, true);
        ASSERT_NE(m_Scope->device, nullptr);
        m_Device = m_Scope->device;
        Prismcode::InitPrismcode();
        InstallShaderAssetSeams();
        SetRendererScene(&m_Scene);
        // The hidden transform static batches are drawn in lives across
        // tests, like the engine's other objects.
        Renderer::GetStaticBatchFallbackTransform();
        m_Data.SetUp("mesh-pixels", GetParam());
        m_Build = static_cast<BuildSettings*>(Object::Produce(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerTable().SetManager(kBuildSettingsSlot, m_Build);
    }

    void TearDown() override
    {
        GetManagerTable().SetManager(kBuildSettingsSlot, nullptr);
        m_Data.DestroyNewObjects({2, 1, Material::kClassID, 0});
        Renderer::UpdateAllQueuedRenderers();
        SetRendererScene(nullptr);
        m_Data.TearDown();
        m_Scope.reset();
    }

    // Writes the scene and loads every object of it back, in file order.
    void BuildAndLoad() { BuildAndLoad([](DataFolderBuilder& builder) { ASSERT_EQ(AddMeshRendererScene(builder, kSceneFile, kColors).size(), 4u); }); }
    template<class Scene>
    void BuildAndLoad(Scene scene)
    {
        std::vector<int32_t> locals;
        {
            DataFolderBuilder builder;
            scene(builder);
            if (::testing::Test::HasFatalFailure())
                return;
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
        std::sort(locals.begin(), locals.end());
        for (int32_t local : locals)
            ASSERT_NE(InstanceIDToObject(m_Data.manager->GetInstanceIDFromPathAndFileID(kSceneFile, local)), nullptr) << local;
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
        std::sort(ids.begin(), ids.end());
        for (int id : ids)
            if (auto* r = dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(id)))
                m_Renderers.push_back(r);
    }

    // What a render loop does with the scene: per material slot one queued
    // draw, runs of the same material handed to the batcher or drawn one by
    // one.
    int Draw(bool batching)
    {
        m_Build->enableDynamicBatching = batching;
        GfxDevice& device = *m_Device;
        device.BeginFrame();
        const float background[4] = {kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f};
        device.Clear(kGfxClearColor, background, 1.0f, 0);
        device.GetFrameStats().GetDrawStats().batches = 0;
        Matrix4x4f view = Matrix4x4f::identity(), projection;
        projection.SetOrtho(0, float(kSize), 0, float(kSize), -1, 100);
        device.SetViewMatrix(view.GetPtr());
        device.SetProjectionMatrix(projection.GetPtr());
        std::vector<std::pair<Material*, MeshBatchInstance>> queue;
        for (int pass = 0; pass < 2; ++pass)
            for (MeshRenderer* r : m_Renderers)
            {
                if (pass >= r->GetMaterialCount())
                    continue;
                r->GetWorldAABB();
                MeshBatchInstance instance;
                instance.xform = r->GetWorldMatrix();
                instance.renderer = r;
                instance.subsetIndex = r->GetSubsetIndex(pass);
                instance.transformType = r->GetTransformType();
                queue.emplace_back(static_cast<Material*>(r->GetMaterial(pass)), instance);
            }
        for (size_t start = 0; start < queue.size();)
        {
            size_t end = start + 1;
            while (end < queue.size() && queue[end].first == queue[start].first)
                ++end;
            const ChannelBindings* channels = queue[start].first->SetPass(0, 0);
            EXPECT_NE(channels, nullptr);
            if (channels == nullptr)
                return -1;
            std::vector<MeshBatchInstance> run;
            for (size_t i = start; i < end; ++i)
                run.push_back(queue[i].second);
            if (batching && run.size() >= 2)
                MeshRenderer::DrawBatch(run.data(), run.size(), *channels);
            else
                for (const MeshBatchInstance& i : run)
                {
                    device.SetObjectInverseScale(i.renderer->GetInverseScale());
                    SetupObjectMatrix(i.xform, i.transformType);
                    static_cast<MeshRenderer*>(i.renderer)->Render(i.subsetIndex, *channels);
                }
            start = end;
        }
        const int batches = device.GetFrameStats().GetDrawStats().batches;
        device.EndFrame();
        return batches;
    }

    std::vector<UInt8> ReadScreen() { return ReadGLESTestScreen(*m_Device, kSize); }

    static std::vector<UInt8> Expected()
    {
        std::vector<UInt8> image(size_t(kSize * kSize * 4));
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = kBackground[i % 4];
        for (const MeshSceneLayout::Rect& r : GetMeshSceneLayout().rects)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                {
                    const ColorRGBA32 c(kColors[r.material]);
                    UInt8* p = &image[size_t((y * kSize + x) * 4)];
                    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
                }
        return image;
    }

    ::testing::AssertionResult Matches(const std::vector<UInt8>& actual, const std::vector<UInt8>& expected, const char* name)
    {
        return PixelsMatchWithinTwo(actual, expected, kSize,
                                    PixelTestOutputFolder() + "/mesh-" + name + "-ES" + std::to_string(GetParam()) +
                                 (IsGLESTestDeviceWrapped() ? "-threaded" : ""));
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    GfxDevice* m_Device = nullptr;
    BuildSettings* m_Build = nullptr;
    RendererScene m_Scene;
    PixelTestData m_Data;
    std::vector<MeshRenderer*> m_Renderers;
};

TEST_P(MeshPixels, SubMeshesMaterialsAndBothBatchingsDrawTheScene)
{
    BuildAndLoad();
    ASSERT_EQ(m_Renderers.size(), 9u);
    LogCapture log;
    const int batches = Draw(true);
    const std::vector<UInt8> batched = ReadScreen();
    EXPECT_TRUE(Matches(batched, Expected(), "batched"));
    const int unbatched = Draw(false);
    const std::vector<UInt8> oneByOne = ReadScreen();
    EXPECT_TRUE(Matches(oneByOne, Expected(), "one-by-one"));
    EXPECT_TRUE(Matches(oneByOne, batched, "batched-vs-one-by-one"));
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
    // The grids draw through scaled copies; the static group shares one mesh.
    int scaled = 0;
    for (MeshRenderer* r : m_Renderers)
        scaled += r->HasScaledMesh();
    EXPECT_EQ(scaled, 2);
    // Both grid materials, the static group and the quads went as batches;
    // the client's own counters stay on its side of the stream.
    if (!IsGLESTestDeviceWrapped())
    {
        EXPECT_EQ(batches, 4);
        EXPECT_EQ(unbatched, 0);
    }
}

namespace
{
// Lit by a light shining along +z, with the normal the device's inverse
// transpose gives and no renormalising: a normal that comes out too long
// shows as too bright. Half the colour for a normal of unit length.
std::string UnnormalizedLitShaderText()
{
    std::string s = "Shader \"Test/Unnormalized Lit\" {\n  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n  SubShader {\n"
                    "    Pass {\n      Cull Off ZWrite Off ZTest Always Blend Off\n      Program \"vp\" {\n";
    for (int es3 = 0; es3 < 2; ++es3)
    {
        s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " + (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
        s += "#ifdef VERTEX\n";
        s += es3 ? "in vec4 _glesVertex;\nin vec3 _glesNormal;\nout highp vec3 lit;\n"
                 : "attribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\nvarying highp vec3 lit;\n";
        s += "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 glstate_matrix_invtrans_modelview0;\nuniform highp vec4 _Color;\n"
             "void main() { highp vec3 n = (glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz;\n"
             "  lit = _Color.rgb * 0.5 * max(dot(n, vec3(0.0, 0.0, -1.0)), 0.0); gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
             "#endif\n#ifdef FRAGMENT\n";
        s += es3 ? "in highp vec3 lit;\nout mediump vec4 _glesFragColor;\nvoid main() { _glesFragColor = vec4(lit, 1.0); }\n"
                 : "varying highp vec3 lit;\nvoid main() { gl_FragColor = vec4(lit, 1.0); }\n";
        s += "#endif\n\" }\n";
    }
    s += "      }\n    }\n  }\n  Fallback Off\n}\n";
    return s;
}

const ColorRGBAf kLitColor{0.8f, 0.6f, 0.4f, 1};
// Cells of the unit quad scaled by 2 (uniformly) at these corners.
const int kLitCells[3][2] = {{2, 2}, {8, 2}, {2, 9}};
} // namespace

// Meshes under a uniform scale drawn as one dynamic batch are lit as when
// drawn one by one: the batch's normals keep unit length, so a shader that
// does not renormalise shows the same colour.
TEST_P(MeshPixels, DynamicallyBatchedScaledMeshesAreLitLikeUnbatchedOnes)
{
    BuildAndLoad([](DataFolderBuilder& builder) {
        Shader* shader = AddShaderAsset(builder, kSceneFile, UnnormalizedLitShaderText());
        ASSERT_NE(shader, nullptr);
        Mesh* cell = AddGridMesh(builder, kSceneFile, "Lit Cell", 1, 1, false);
        ASSERT_NE(cell, nullptr);
        Material* material = AddFlatColorMaterial(builder, kSceneFile, *shader, "Lit", kLitColor);
        ASSERT_NE(material, nullptr);
        for (const auto& at : kLitCells)
            ASSERT_NE(AddMeshRendererObject(builder, kSceneFile, "Lit Cell", *cell, Vector3f(float(at[0]), float(at[1]), 0), Vector3f(2, 2, 2),
                          {material}),
                nullptr);
    });
    ASSERT_EQ(m_Renderers.size(), 3u);
    for (MeshRenderer* r : m_Renderers)
    {
        r->GetWorldAABB();
        ASSERT_EQ(r->GetTransformType() & kUniformScaleTransform, int(kUniformScaleTransform));
    }
    std::vector<UInt8> expected(size_t(kSize * kSize * 4));
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = kBackground[i % 4];
    const ColorRGBA32 lit(ColorRGBAf(kLitColor.r * 0.5f, kLitColor.g * 0.5f, kLitColor.b * 0.5f, 1));
    for (const auto& at : kLitCells)
        for (int y = at[1]; y < at[1] + 2; ++y)
            for (int x = at[0]; x < at[0] + 2; ++x)
            {
                UInt8* p = &expected[size_t((y * kSize + x) * 4)];
                p[0] = lit.r, p[1] = lit.g, p[2] = lit.b, p[3] = 255;
            }
    LogCapture log;
    const int batches = Draw(true);
    const std::vector<UInt8> batched = ReadScreen();
    Draw(false);
    const std::vector<UInt8> oneByOne = ReadScreen();
    // The threaded client keeps the object inverse scale on its own side:
    // the worker's device draws one-by-one scaled objects without it, so
    // only the batch (which needs none) is compared there.
    if (!IsGLESTestDeviceWrapped())
    {
        EXPECT_TRUE(Matches(oneByOne, expected, "lit-one-by-one"));
    }
    EXPECT_TRUE(Matches(batched, expected, "lit-batched"));
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
    if (!IsGLESTestDeviceWrapped())
    {
        EXPECT_EQ(batches, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(GLES, MeshPixels, ::testing::Values(2, 3), [](const ::testing::TestParamInfo<int>& info) {
    return "ES" + std::to_string(info.param);
});
} // namespace
