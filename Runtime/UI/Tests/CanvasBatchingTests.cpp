// The canvas batcher over element arrays built here: the depth sort that
// keeps what covers what, the material and texture runs, the packing into
// meshes below 65,536 vertices, the filled vertices (canvas space, colours,
// alphas, linear decoding), whole-quad indices, bounds, materials, texture
// blocks and nested-canvas markers.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/Tests/CanvasTestSupport.h"
#include "Tools/TestMain/LogCapture.h"

using namespace UI;
using uitest::ElementList;

namespace
{
constexpr int32_t kImage = 101;
constexpr int32_t kText = 202;
constexpr int32_t kOther = 303;

class CanvasBatching : public uitest::CanvasBatchTest
{
};

std::vector<int32_t> Materials(const CanvasElement* sorted, int32_t n)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < n; ++i)
        out.push_back(sorted[i].material);
    return out;
}

// Sorting keeps covering elements after what they cover and gathers the
// rest by material; the groups follow.
TEST_F(CanvasBatching, SortGathersMaterialsWithoutChangingWhatCoversWhat)
{
    struct Case
    {
        const char* name;
        Rectf t;
        std::vector<int32_t> order;
        size_t subMeshes;
    };
    const Case cases[] = {
        // A, then T drawn over A, then B (A's material) overlapping neither.
        {"T over A", Rectf(10, 10, 20, 20), {kImage, kImage, kText}, 2},
        // Nothing overlaps: the order stays and every element is a run.
        {"no overlap", Rectf(200, 0, 20, 20), {kImage, kText, kImage}, 3},
    };
    for (const Case& c : cases)
    {
        ElementList list;
        list.Quad(kImage, 0, Rectf(0, 0, 50, 50));
        list.Quad(kText, 0, c.t);
        list.Quad(kImage, 0, Rectf(100, 0, 50, 50));
        std::vector<CanvasElement> sorted(3);
        const int32_t n = SortCanvasElements(list.Data(), 3, sorted.data());
        ASSERT_EQ(n, 3) << c.name;
        EXPECT_EQ(Materials(sorted.data(), n), c.order) << c.name;

        CanvasBatchMap batches;
        RebuildCanvasBatches(list.Data(), 3, 1.0f, batches);
        ASSERT_EQ(batches.size(), 1u);
        const CanvasBatch& batch = batches.at(0);
        ASSERT_NE(batch.mesh, nullptr);
        EXPECT_EQ(size_t(batch.mesh->GetSubMeshCount()), c.subMeshes) << c.name;
        EXPECT_EQ(batch.materials.size(), c.subMeshes) << c.name;
        if (c.subMeshes == 2)
        {
            EXPECT_EQ(batch.materials, (std::vector<int32_t>{kImage, kText}));
            EXPECT_EQ(batch.mesh->GetSubMesh(0).indexCount, 12u);
            EXPECT_EQ(batch.mesh->GetSubMesh(1).indexCount, 6u);
        }
        ClearCanvasBatches(batches);
    }
}

// The depths themselves: one above the anchor of the layer an element must
// cover, 1 behind a nested canvas (anchor 0), 0 over nothing.
TEST_F(CanvasBatching, DepthIsOneAboveTheCoveredLayersAnchor)
{
    ElementList list;
    list.Placeholder(Rectf(0, 0, 10, 10));
    list.Quad(kImage, 0, Rectf(5, 5, 10, 10));
    list.Quad(kImage, 0, Rectf(500, 500, 10, 10));
    std::vector<DepthLayer> layers(1);
    layers[0].members = {0};
    layers[0].anchor = 0;
    layers[0].x = layers[0].y = -1.7014117e38f;
    layers[0].width = layers[0].height = 3.4028235e38f;
    layers.emplace_back(); // a newest, unmixed layer is left out of the scan
    layers[1].members = {1};
    layers[1].anchor = 1;
    EXPECT_EQ(ComputeElementDepth(list.Data(), 1, layers), 1);
    // Outside the nested canvas's own rect nothing is covered.
    EXPECT_EQ(ComputeElementDepth(list.Data(), 2, layers), 0);

    // Elements 0 (image) and 1 (text over it) in one mixed layer anchored at
    // 1: an image over the text gets depth 2.
    ElementList mixed;
    mixed.Quad(kImage, 0, Rectf(0, 0, 50, 50));
    mixed.Quad(kText, 0, Rectf(10, 10, 10, 10));
    mixed.Quad(kImage, 0, Rectf(15, 15, 10, 10));
    DepthLayer layer;
    layer.members = {0, 1};
    layer.anchor = 1;
    layer.width = layer.height = 50;
    layer.mixed = true;
    EXPECT_EQ(LayerOverlapDepth(layer, mixed.Data(), 2), 1);
    EXPECT_EQ(ComputeElementDepth(mixed.Data(), 2, {layer}), 2);
    // An anchor beyond the element, or no overlap, gives -1.
    layer.anchor = 5;
    EXPECT_EQ(LayerOverlapDepth(layer, mixed.Data(), 2), -1);
    layer.anchor = 1;
    mixed.At(2).rect = Rectf(60, 60, 5, 5);
    EXPECT_EQ(LayerOverlapDepth(layer, mixed.Data(), 2), -1);
    // Touching edges overlap.
    mixed.At(2).rect = Rectf(50, 50, 5, 5);
    mixed.At(1).rect = Rectf(40, 40, 10, 10);
    EXPECT_EQ(LayerOverlapDepth(layer, mixed.Data(), 2), 1);
}

// Elements that draw nothing leave the batches; a nested canvas's
// placeholder stays as a marker with material 0.
TEST_F(CanvasBatching, DropsWhatDrawsNothingAndKeepsPlaceholders)
{
    ElementList list;
    list.Quad(kImage, 0, Rectf(0, 0, 10, 10));
    list.Quad(0, 0, Rectf(0, 0, 10, 10));            // no material
    list.Quad(kImage, 0, Rectf(0, 0, 10, 10), 0);    // no vertices
    list.Quad(kOther, 0, Rectf(0, 0, 10, 10), 3);    // less than a quad
    list.Placeholder(Rectf(0, 0, 10, 10));
    list.Quad(kImage, 0, Rectf(2, 2, 4, 4));
    CanvasBatchMap batches;
    RebuildCanvasBatches(list.Data(), list.Count(), 1.0f, batches);
    const CanvasBatch& batch = batches.at(0);
    EXPECT_EQ(batch.materials, (std::vector<int32_t>{kImage, 0, kImage}));
    EXPECT_EQ(batch.nestedMarkers, (std::vector<uint8_t>{0, 1, 0}));
    ASSERT_EQ(batch.mesh->GetSubMeshCount(), 3);
    EXPECT_EQ(batch.mesh->GetVertexCount(), 8u);
    EXPECT_EQ(batch.mesh->GetSubMesh(1).indexCount, 0u);
    std::vector<int32_t> last;
    batch.mesh->GetTrianglesForSubMesh(last, 2);
    EXPECT_EQ(last, (std::vector<int32_t>{4, 5, 6, 6, 7, 4}));
    ClearCanvasBatches(batches);
}

// 100 runs of 700 vertices: batch 0 takes 93 (65,100 vertices), batch 1
// the other 7. A single run of 65,536 leaves batch 0 empty and makes batch 1
// log the error and stay empty.
TEST_F(CanvasBatching, MeshesStayBelow65536Vertices)
{
    ElementList list;
    for (int i = 0; i < 100; ++i)
        list.Quad(1000 + i, 0, Rectf(float(i) * 20.0f, 0, 10, 10), 700);
    CanvasBatchMap batches;
    RebuildCanvasBatches(list.Data(), list.Count(), 1.0f, batches);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches.at(0).mesh->GetSubMeshCount(), 93);
    EXPECT_EQ(batches.at(0).mesh->GetVertexCount(), 65100u);
    EXPECT_EQ(batches.at(1).mesh->GetSubMeshCount(), 7);
    EXPECT_EQ(batches.at(1).mesh->GetVertexCount(), 4900u);
    EXPECT_EQ(batches.at(1).materials.front(), 1093);

    ElementList big;
    big.Quad(kImage, 0, Rectf(0, 0, 10, 10), 32768);
    big.Quad(kImage, 0, Rectf(20, 0, 10, 10), 32768);
    LogCapture log;
    RebuildCanvasBatches(big.Data(), big.Count(), 1.0f, batches);
    EXPECT_TRUE(log.Contains("Canvas element contains more than 65535 vertices. This is not supported"));
    EXPECT_EQ(batches.at(0).mesh->GetSubMeshCount(), 0);
    EXPECT_EQ(batches.at(0).mesh->GetVertexCount(), 0u);
    EXPECT_EQ(batches.at(1).mesh->GetVertexCount(), 0u);
    EXPECT_EQ(batches.at(1).mesh->GetTotalIndexCount(), 0u);
    EXPECT_EQ(batches.at(1).materials, (std::vector<int32_t>{kImage}));
    // The empty batch 1 is rebuilt to nothing on the next, small content.
    RebuildCanvasBatches(list.Data(), 3, 1.0f, batches);
    EXPECT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches.at(1).mesh, nullptr);
    EXPECT_TRUE(batches.at(1).materials.empty());
    ClearCanvasBatches(batches);
}

// The filled vertex: colour times renderer colour times group alpha times
// the canvas alpha byte, decoded from sRGB in linear space (alpha never).
TEST_F(CanvasBatching, VertexColourCarriesEveryFactor)
{
    struct Case
    {
        const char* name;
        bool linear;
        float canvasAlpha;
        ColorRGBAf color;
        float groupAlpha;
        ColorRGBA32 vertex;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {"canvas alpha 0.5 is 128", false, 0.5f, {1, 1, 1, 1}, 1.0f, {255, 255, 255, 255}, {255, 255, 255, 128}},
        {"linear 0.5 is x0.21404", true, 1.0f, {0.5f, 0.5f, 0.5f, 1}, 1.0f, {255, 255, 255, 255}, {54, 54, 54, 255}},
        {"linear vertex 128", true, 1.0f, {1, 1, 1, 0.5f}, 1.0f, {128, 0, 10, 255}, {55, 0, 0, 127}},
        {"gamma products", false, 1.0f, {0.5f, 1, 0.25f, 0.5f}, 0.5f, {200, 100, 255, 255}, {100, 100, 63, 63}},
        {"NaN alpha gives 0", false, 1.0f, {1, 1, 1, std::nanf("")}, 1.0f, {255, 255, 255, 255}, {255, 255, 255, 0}},
        {"NaN group alpha gives 0", false, 1.0f, {1, 1, 1, 1}, std::nanf(""), {255, 255, 255, 255}, {255, 255, 255, 0}},
        {"above one is 255", false, 1.0f, {4, 1, 1, 1}, 1.0f, {128, 255, 255, 255}, {255, 255, 255, 255}},
        {"negative is 0", false, 1.0f, {-1, 1, 1, 1}, 1.0f, {128, 255, 255, 255}, {0, 255, 255, 255}},
        {"canvas alpha NaN is 0", false, std::nanf(""), {1, 1, 1, 1}, 1.0f, {255, 255, 255, 255}, {255, 255, 255, 0}},
    };
    for (const Case& c : cases)
    {
        uitest::ColorSpaceScope space(c.linear);
        ElementList list;
        CanvasElement& e = list.Quad(kImage, 0, Rectf(0, 0, 10, 10));
        e.color = c.color;
        e.groupAlpha = c.groupAlpha;
        list.SetVertexColor(0, c.vertex);
        CanvasBatchMap batches;
        RebuildCanvasBatches(list.Data(), 1, c.canvasAlpha, batches);
        std::vector<ColorRGBA32> colors(4);
        batches.at(0).mesh->GetColors32(colors.data());
        EXPECT_EQ(colors[0].r, c.expected.r) << c.name;
        EXPECT_EQ(colors[0].g, c.expected.g) << c.name;
        EXPECT_EQ(colors[0].b, c.expected.b) << c.name;
        EXPECT_EQ(colors[0].a, c.expected.a) << c.name;
        ClearCanvasBatches(batches);
    }
}

// Positions through the element matrix, normals and tangents through its
// upper 3x3 divided by the first column's length; uvs and tangent w copied;
// bounds over what was written.
TEST_F(CanvasBatching, VerticesGoIntoCanvasSpace)
{
    ElementList list;
    CanvasElement& e = list.Quad(kImage, 0, Rectf(0, 0, 10, 10));
    e.matrix.SetScale(Vector3f(2, 2, 2));
    e.matrix.Get(0, 3) = 100;
    e.matrix.Get(1, 3) = 50;
    list.Quad(kImage, 0, Rectf(0, 0, 10, 10)).matrix.SetScale(Vector3f(0, 0, 0));
    // A quarter turn about z at scale 3: directions turn, unscaled.
    Matrix4x4f& turn = list.Quad(kImage, 0, Rectf(0, 0, 10, 10)).matrix;
    turn.SetZero();
    turn.Get(0, 1) = -3;
    turn.Get(1, 0) = 3;
    turn.Get(2, 2) = 3;
    turn.Get(3, 3) = 1;
    CanvasBatchMap batches;
    RebuildCanvasBatches(list.Data(), 3, 1.0f, batches);
    const Mesh& mesh = *batches.at(0).mesh;
    ASSERT_EQ(mesh.GetVertexCount(), 12u);
    std::vector<Vector3f> p(12), n(12);
    std::vector<Vector4f> t(12);
    std::vector<Vector2f> uv0(12), uv1(12);
    mesh.GetVertices(p.data());
    mesh.GetNormals(n.data());
    mesh.GetTangents(t.data());
    mesh.GetUv(0, uv0.data());
    mesh.GetUv(1, uv1.data());
    // The quad is (0,0)-(10,10) in bottom-left, top-left, top-right,
    // bottom-right order.
    EXPECT_EQ(p[0].x, 100.0f);
    EXPECT_EQ(p[0].y, 50.0f);
    EXPECT_EQ(p[2].x, 120.0f);
    EXPECT_EQ(p[2].y, 70.0f);
    EXPECT_FLOAT_EQ(n[0].z, -1.0f);
    EXPECT_FLOAT_EQ(t[0].x, 1.0f);
    EXPECT_EQ(t[0].w, -1.0f);
    EXPECT_EQ(uv0[2].x, 1.0f);
    EXPECT_EQ(uv1[2].y, 0.5f);
    // A zero scale keeps the unscaled (here zero) normal rather than dividing by 0.
    EXPECT_EQ(n[4].z, 0.0f);
    EXPECT_EQ(p[6].x, 0.0f);
    EXPECT_FLOAT_EQ(t[8].x, 0.0f);
    EXPECT_FLOAT_EQ(t[8].y, 1.0f);
    EXPECT_EQ(t[8].w, -1.0f);
    EXPECT_FLOAT_EQ(n[8].z, -1.0f);
    EXPECT_FLOAT_EQ(p[10].x, -30.0f); // (10, 10) turned and scaled
    EXPECT_FLOAT_EQ(p[10].y, 30.0f);
    const AABB& bounds = mesh.GetBounds();
    EXPECT_EQ(bounds.m_Center.x, 45.0f); // x from -30 to 120
    EXPECT_EQ(bounds.m_Extent.x, 75.0f);
    EXPECT_EQ(bounds.m_Center.y, 35.0f); // y from 0 to 70
    ClearCanvasBatches(batches);

    // No vertex written: bounds at the origin with no extent.
    ElementList only;
    only.Placeholder(Rectf(0, 0, 10, 10));
    RebuildCanvasBatches(only.Data(), 1, 1.0f, batches);
    EXPECT_EQ(batches.at(0).mesh->GetBounds().m_Extent.x, 0.0f);
    EXPECT_EQ(batches.at(0).mesh->GetBounds().m_Center.x, 0.0f);
    ClearCanvasBatches(batches);
}

// A count that is not a multiple of four draws its whole quads only: every
// index stays below the vertex count and later quads keep their corners.
TEST_F(CanvasBatching, TailsBeyondWholeQuadsAreDropped)
{
    ElementList list;
    list.Quad(kImage, 0, Rectf(0, 0, 10, 10), 6);
    list.Quad(kImage, 0, Rectf(20, 0, 10, 10), 4);
    list.Quad(kImage, 0, Rectf(40, 0, 10, 10), 7);
    CanvasBatchMap batches;
    RebuildCanvasBatches(list.Data(), 3, 1.0f, batches);
    const Mesh& mesh = *batches.at(0).mesh;
    EXPECT_EQ(mesh.GetVertexCount(), 12u);
    ASSERT_EQ(mesh.GetSubMeshCount(), 1);
    std::vector<int32_t> indices;
    mesh.GetTrianglesForSubMesh(indices, 0);
    ASSERT_EQ(indices.size(), 18u);
    for (int32_t i : indices)
        EXPECT_LT(i, 12);
    std::vector<Vector3f> p(12);
    mesh.GetVertices(p.data());
    EXPECT_EQ(p[4].x, 20.0f); // the second element's first corner
    EXPECT_EQ(p[8].x, 40.0f);
    std::string reason;
    EXPECT_TRUE(mesh.ValidateMeshData(reason)) << reason;
    ClearCanvasBatches(batches);
}

// Textures go into one "_MainTex" block per textured run; the mesh is a
// hidden "BatchedMesh" that the clear destroys.
TEST_F(CanvasBatching, TextureBlocksAndTheMeshesLifetime)
{
    Texture2D& texture = NewTexture();
    ElementList list;
    list.Quad(kImage, texture.GetInstanceID(), Rectf(0, 0, 10, 10));
    list.Quad(kText, 0, Rectf(20, 0, 10, 10));
    list.Quad(kText, 987654, Rectf(40, 0, 10, 10)); // does not resolve
    CanvasBatchMap batches;
    RebuildCanvasBatches(list.Data(), 3, 1.0f, batches);
    CanvasBatch& batch = batches.at(0);
    ASSERT_EQ(batch.propertyBlocks.size(), 3u);
    ASSERT_NE(batch.propertyBlocks[0], nullptr);
    EXPECT_EQ(batch.propertyBlocks[1], nullptr);
    EXPECT_EQ(batch.propertyBlocks[2], nullptr);
    const ShaderPropertyBlock& block = *batch.propertyBlocks[0];
    ASSERT_EQ(block.GetEntryCount(), 1u);
    EXPECT_EQ(block.GetEntries()[0].nameID, FastPropertyName("_MainTex").index);
    EXPECT_EQ(block.GetEntries()[0].texDim, kTexDim2D);

    Mesh* mesh = batch.mesh;
    EXPECT_EQ(mesh->GetName(), std::string("BatchedMesh"));
    EXPECT_EQ(mesh->GetHideFlags(), kHideAndDontSave);
    const int meshID = mesh->GetInstanceID();
    RebuildCanvasBatches(list.Data(), 3, 1.0f, batches);
    EXPECT_EQ(Object::FindObjectByInstanceID(meshID), nullptr);
    ClearCanvasBatches(batches);
    EXPECT_EQ(batch.mesh, nullptr);
    EXPECT_TRUE(batch.materials.empty());
    EXPECT_TRUE(batch.propertyBlocks.empty());
}

// An alpha of 0 or less reaches the batcher as an empty list: batch 0 with
// an empty mesh.
TEST_F(CanvasBatching, EmptyListsGiveAnEmptyFirstBatch)
{
    CanvasBatchMap batches;
    RebuildCanvasBatches(nullptr, 0, 1.0f, batches);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_NE(batches.at(0).mesh, nullptr);
    EXPECT_EQ(batches.at(0).mesh->GetVertexCount(), 0u);
    EXPECT_EQ(batches.at(0).mesh->GetSubMeshCount(), 0);
    EXPECT_TRUE(batches.at(0).materials.empty());
    ElementList list;
    list.Quad(kImage, 0, Rectf(0, 0, 10, 10), -5);
    RebuildCanvasBatches(list.Data(), 1, 1.0f, batches);
    EXPECT_EQ(batches.at(0).mesh->GetVertexCount(), 0u);
    EXPECT_EQ(batches.at(0).mesh->GetSubMeshCount(), 0);
    ClearCanvasBatches(batches);
}
} // namespace
