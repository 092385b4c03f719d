// Batched draws put the same pixels on the screen as the same meshes drawn
// one by one: dynamic batches through the dynamic buffer, static batches
// through one shared buffer and a merged index list.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/Tests/ColorVertexLayout.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
using namespace drawtest;

using Vertex = devicetest::ColorVertex;
// The helpers are shared with other device tests; the layout points into `vertices`, so the vector
// has to outlive the call that takes it.
inline VertexBufferData Layout(const std::vector<Vertex>& vertices) { return devicetest::ColorVertexLayout(vertices); }
inline ChannelBindings Bindings() { return devicetest::ColorVertexBindings(); }

// The unit square [0, 1]^2 in one colour, corners in strip order.
std::vector<Vertex> Square(UInt8 r, UInt8 g, UInt8 b)
{
    // Strip order means 0 bottom left, 1 bottom right, 2 top left, 3 top right. The quad case
    // therefore lists 0, 1, 3, 2 to walk round the edge.
    return {{0, 0, 0.5f, {r, g, b, 255}}, {1, 0, 0.5f, {r, g, b, 255}}, {0, 1, 0.5f, {r, g, b, 255}}, {1, 1, 0.5f, {r, g, b, 255}}};
}

// Scale s, then move by (x, y).
std::vector<float> Placement(float s, float x, float y) { return {s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, x, y, 0, 1}; }

// One mesh of the dynamic test: its own vertices, and the world matrix that puts them in place.
struct Placed
{
    std::vector<Vertex> vertices;
    std::vector<float> matrix;
};

const UInt32 kMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);

// Fixture that draws the same meshes batched and singly, reads the whole screen after each pass
// and compares the two.
class BatchingPixels : public RealDrawTest
{
protected:
    VBO* MakeMesh(const std::vector<Vertex>& vertices, const std::vector<UInt16>& indices)
    {
        VBO* vbo = device->CreateVBO();
        vbo->UpdateVertexData(Layout(vertices));
        IndexBufferData ib;
        // IndexBufferData takes a pointer to non-const data, hence the cast.
        ib.indices = const_cast<UInt16*>(indices.data());
        ib.count = int32_t(indices.size());
        vbo->UpdateIndexData(ib);
        return vbo;
    }
    std::vector<Pixel> Screen()
    {
        std::vector<Pixel> pixels;
        // Rows outside, columns inside: pixel (x, y) lands at y * kSize + x, which
        // ExpectSameScreens relies on to name a pixel.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                pixels.push_back(Read(x, y));
        return pixels;
    }
    static void ExpectSameScreens(const std::vector<Pixel>& batched, const std::vector<Pixel>& single)
    {
        ASSERT_EQ(batched.size(), single.size());
        int differing = 0;
        // The count goes up for every differing pixel, but only the first four are printed, so a
        // wholly wrong screen does not flood the log.
        for (size_t i = 0; i < batched.size(); ++i)
            if (!Near(batched[i], single[i]) && ++differing <= 4)
                ADD_FAILURE() << "pixel (" << i % kSize << ", " << i / kSize << "): " << Near(batched[i], single[i]).message();
        EXPECT_EQ(differing, 0);
    }
    // Covered pixels: the screen is not simply black.
    static int Lit(const std::vector<Pixel>& pixels)
    {
        int lit = 0;
        for (const Pixel& p : pixels)
            lit += (p.r | p.g | p.b) != 0 ? 1 : 0;
        return lit;
    }
};

// Runs each topology twice, as one dynamic batch and as separate meshes with their own world
// matrix, and expects equal screens.
TEST_P(BatchingPixels, DynamicBatchOfTwoMeshesMatchesThemDrawnOneByOne)
{
    struct Case
    {
        const char* name;
        GfxPrimitiveType topology;
        std::vector<UInt16> indices;
    };
    const Case cases[] = {
        {"triangles", kPrimitiveTriangles, {0, 1, 3, 0, 3, 2}},
        {"strips", kPrimitiveTriangleStrip, {0, 1, 2, 3}},
        {"quads", kPrimitiveQuads, {0, 1, 3, 2}},
    };
    // In world space the first square covers [-0.875, -0.125] x [-0.5, 0.25] and the second [0.25,
    // 0.75] x [0.125, 0.625], so they do not overlap and draw order cannot hide a fault.
    const Placed meshes[] = {
        {Square(250, 40, 40), Placement(0.75f, -0.875f, -0.5f)},
        {Square(40, 250, 90), Placement(0.5f, 0.25f, 0.125f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearScreen();
        device->ResetFrameStats();
        // Two squares need 2 x 4 = 8 vertices, and as triangle lists 2 x 6 = 12 indices.
        device->BeginDynamicBatching(Bindings(), kMask, 8, 12, c.topology);
        for (const Placed& m : meshes)
        {
            IndexBufferData ib;
            ib.indices = const_cast<UInt16*>(c.indices.data());
            ib.count = int32_t(c.indices.size());
            // The matrix goes in with each mesh, as one draw call cannot change the world matrix
            // between them.
            device->DynamicBatchMesh(m.matrix.data(), Layout(m.vertices), 0, 4, ib, 0, UInt32(c.indices.size()));
        }
        device->EndDynamicBatching(0);
        const std::vector<Pixel> batched = Screen();
        // Equal pixels alone would also pass if the batch fell apart into single draws; one call
        // standing for two meshes shows that it was merged.
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().drawCalls, 1);
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().batchedDrawCalls, 2);

        ClearScreen();
        for (const Placed& m : meshes)
        {
            VBO* vbo = MakeMesh(m.vertices, c.indices);
            device->SetWorldMatrix(m.matrix.data());
            vbo->DrawVBO(Bindings(), 0, UInt32(c.indices.size()), c.topology, 0, 4);
            device->DeleteVBO(vbo);
        }
        // The loop leaves the last mesh's matrix set; it is put back before the next topology
        // starts.
        device->SetWorldMatrix(kIdentity);
        const std::vector<Pixel> single = Screen();
        // Two black screens would compare equal, so the reference must show something first.
        EXPECT_GT(Lit(single), 20);
        ExpectSameScreens(batched, single);
    }
    EXPECT_EQ(Errors(), "");
}

// Merges index ranges of one shared buffer into a single draw and compares it with a draw for each
// range.
TEST_P(BatchingPixels, StaticBatchMatchesItsMeshesDrawnOneByOne)
{
    // Three squares already placed in one shared buffer, as static batching
    // finds them: each mesh indexes its own range of vertices.
    std::vector<Vertex> shared;
    const Placed meshes[] = {
        {Square(250, 200, 40), Placement(0.5f, -1.0f, -1.0f)},
        {Square(40, 90, 250), Placement(0.75f, 0.0f, -0.75f)},
        {Square(200, 40, 220), Placement(0.5f, -0.5f, 0.25f)},
    };
    for (const Placed& m : meshes)
        for (Vertex v : m.vertices)
        {
            const float* t = m.matrix.data();
            // Placement holds only scale and translation, so elements 0, 5, 12 and 13 are enough.
            // For the second square, corner x = 1 becomes 0.75 * 1 + 0 = 0.75.
            v.x = t[0] * v.x + t[12];
            v.y = t[5] * v.y + t[13];
            shared.push_back(v);
        }
    struct Case
    {
        const char* name;
        GfxPrimitiveType topology;
        std::vector<UInt16> local; // of one square
    };
    // An odd strip makes the joins repeat indices: degenerate triangles must
    // draw nothing between the squares.
    const Case cases[] = {
        {"triangles", kPrimitiveTriangles, {0, 1, 3, 0, 3, 2}},
        {"strips", kPrimitiveTriangleStrip, {0, 1, 2, 3}},
        {"odd strips", kPrimitiveTriangleStrip, {0, 1, 2}},
    };
    // One winding culled, the one these squares are not drawn with: a join
    // that flipped the winding of the strips after it would lose them.
    RasterStateDesc raster;
    raster.cullMode = kCullFront;
    // The state stays set for both passes of each case, so culling affects them alike.
    device->SetRasterState(device->CreateRasterState(raster));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<UInt16> all;
        // Each square owns four vertices: local index 3 of mesh 2 becomes 3 + 4 * 2 = 11, the last
        // of the 12 shared ones.
        for (UInt16 m = 0; m < 3; ++m)
            for (UInt16 i : c.local)
                all.push_back(UInt16(i + 4 * m));
        VBO* vbo = MakeMesh(shared, all);
        IndexBufferData ib;
        ib.indices = all.data();
        ib.count = int32_t(all.size());
        // Offsets into the index data are in bytes: an odd strip takes 3 * 2 = 6, so mesh 2 starts
        // at byte 12.
        const int32_t bytesPerMesh = int32_t(c.local.size() * sizeof(UInt16));

        ClearScreen();
        device->ResetFrameStats();
        device->BeginStaticBatching(Bindings(), c.topology);
        for (int m = 0; m < 3; ++m)
            device->StaticBatchMesh(UInt32(4 * m), 4, ib, m * bytesPerMesh, int32_t(c.local.size()));
        // The vertices were moved into place on the CPU, so the batch is drawn with the identity
        // matrix.
        device->EndStaticBatching(*vbo, kIdentity, 0, 0);
        const std::vector<Pixel> batched = Screen();
        // Three meshes in one call, read before the single draws below add to the same counters.
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().drawCalls, 1);
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().batchedDrawCalls, 3);

        ClearScreen();
        for (int m = 0; m < 3; ++m)
            vbo->DrawVBO(Bindings(), UInt32(m * bytesPerMesh), UInt32(c.local.size()), c.topology, UInt32(4 * m), 4);
        const std::vector<Pixel> single = Screen();
        EXPECT_GT(Lit(single), 20);
        ExpectSameScreens(batched, single);
        device->DeleteVBO(vbo);
    }
    EXPECT_EQ(Errors(), "");
}

// Four runs of each test, one for each combination of the two DrawParam fields.
INSTANTIATE_TEST_SUITE_P(Paths, BatchingPixels,
    ::testing::Values(DrawParam{2, false}, DrawParam{2, true}, DrawParam{3, false}, DrawParam{3, true}), DrawParamName);
} // namespace
