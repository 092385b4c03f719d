/*
 * Runs the null device through the shared conformance suite, then checks what it keeps of the
 * calls made on it. Each fixture test gets a new device held by value, makes a few calls and reads
 * the result back through getters for the last immediate batch, lights, frame statistics, texture
 * records or active surfaces. Refused calls are seen through captured log text. The light test
 * also changes the global gGraphicsCaps, so it has to put the old value back for the tests that
 * follow.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceConformanceTests.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The label given here has to match the one in DestroyNull, since the factory pairs the two
// functions.
GfxDevice* CreateNull() { return TEVLO_NEW(NullGfxDevice, kMemGfxDevice)(); }
void DestroyNull(GfxDevice* device) { TEVLO_DELETE(device, kMemGfxDevice); }
}

INSTANTIATE_TEST_SUITE_P(Null, GfxDeviceConformance, ::testing::Values(GfxDeviceFactory{"Null", CreateNull, DestroyNull}),
    GfxDeviceFactoryName);

class NullGfxDeviceTest : public ::testing::Test
{
protected:
    NullGfxDevice device;
};

TEST_F(NullGfxDeviceTest, WorldMatrixAndTypeDecodesTheTransformType)
{
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Two facts travel in one type value: the kind of scale gives the normalization mode (2 here,
    // 1 for uniform), and the odd-negative bit is reported separately.
    device.SetWorldMatrixAndType(m, kNonUniformScaleTransform | kOddNegativeScaleTransform);
    EXPECT_EQ(device.GetNormalizationMode(), 2);
    EXPECT_TRUE(device.GetOddNegativeScale());
    // This type lacks the odd-negative bit, so the flag set by the previous call must be cleared
    // and not carried over.
    device.SetWorldMatrixAndType(m, kUniformScaleTransform);
    EXPECT_EQ(device.GetNormalizationMode(), 1);
    EXPECT_FALSE(device.GetOddNegativeScale());
}

TEST_F(NullGfxDeviceTest, CubeCornersAreAtPlusMinusScale)
{
    device.ImmediateShape(0, 0, 0, 1, kShapeCube);
    const NullGfxDevice::ImmediateBatch& batch = device.GetLastImmediateBatch();
    EXPECT_EQ(batch.type, kPrimitiveQuads);
    // Six faces of four corners each, with no sharing between faces: 6 * 4 = 24.
    ASSERT_EQ(batch.vertices.size(), 24u);
    for (const auto& v : batch.vertices)
        for (float c : v.position)
            EXPECT_EQ(std::fabs(c), 1.0f);
    // The first face as listed: (+,-,-) (-,-,-) (-,+,-) (+,+,-).
    EXPECT_EQ(batch.vertices[0].position[0], 1.0f);
    EXPECT_EQ(batch.vertices[1].position[0], -1.0f);
    EXPECT_EQ(batch.vertices[2].position[1], 1.0f);
}

TEST_F(NullGfxDeviceTest, DodecahedronFacesPointOutward)
{
    device.ImmediateShape(1, 2, 3, 2, kShapeDodecahedron);
    const NullGfxDevice::ImmediateBatch& batch = device.GetLastImmediateBatch();
    EXPECT_EQ(batch.type, kPrimitiveTriangles);
    // Twelve pentagons, each cut into three triangles of three vertices: 12 * 3 * 3 = 108.
    ASSERT_EQ(batch.vertices.size(), 108u);
    // Distance from the centre to a corner: scale 2 times the unit shape's corner distance, about
    // 2.5168.
    const float radius = 2 * 1.258408f;
    for (size_t t = 0; t < batch.vertices.size(); t += 3)
    {
        float p[3][3];
        // Moves the triangle back to the origin. The shape's centre is (1, 2, 3), which is i + 1
        // for axis i.
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i)
                p[k][i] = batch.vertices[t + k].position[i] - float(i + 1);
        const float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const float e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        // The cross product e1 x e2 gives the normal that the winding order implies.
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        // With the centre at the origin, p[0] itself points outward, so a positive dot product
        // with the normal means the winding faces out. Swapping two vertices of a triangle would
        // flip the sign.
        const float outward = n[0] * p[0][0] + n[1] * p[0][1] + n[2] * p[0][2];
        EXPECT_GT(outward, 0.0f) << "triangle " << t / 3 << " faces inward";
        const float len = std::sqrt(p[0][0] * p[0][0] + p[0][1] * p[0][1] + p[0][2] * p[0][2]);
        EXPECT_NEAR(len, radius, 0.02f);
    }
    // The first face is the top ring in order: (0, 1, 2).
    EXPECT_NEAR(batch.vertices[0].position[0], 1 + radius * 0.607f, 1e-4f);
    // Works out to 2 + 2.5168 * 0.577, about 3.452, for the second vertex of the ring.
    EXPECT_NEAR(batch.vertices[1].position[1], 2 + radius * 0.577f, 1e-4f);
}

TEST_F(NullGfxDeviceTest, ImmediateTexCoordRefusesUnitsFromEight)
{
    LogCapture log;
    device.ImmediateBegin(kPrimitiveTriangles);
    device.ImmediateTexCoord(7, 1, 2, 3);
    // Unit 7 is the last one accepted. The nines are a marker used nowhere else in the test, so a
    // write from this call could be recognised in the batch.
    device.ImmediateTexCoord(8, 9, 9, 9);
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateEnd();
    EXPECT_TRUE(log.Contains("Invalid unit for texcoord"));
    const auto& v = device.GetLastImmediateBatch().vertices.at(0);
    EXPECT_EQ(v.texCoords[7][1], 2.0f);
    // Looks through the whole array, so that a refused unit which had wrapped round to another
    // slot would also be found.
    for (const auto& uv : v.texCoords)
        EXPECT_NE(uv[0], 9.0f);
}

TEST_F(NullGfxDeviceTest, LightsFollowTheLightLimit)
{
    // The caps are shared by the whole process. The checks below are EXPECTs, which carry on after
    // a failure, so the restore at the end is still reached.
    GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.lightLimit = 4;
    GfxVertexLight light;
    light.color[0] = 1;
    // Sets lights 0 to 4 against a limit of 4: index 3 is the last to take effect and index 4 is
    // ignored.
    for (int i = 0; i < 5; ++i)
        device.SetLight(i, light);
    EXPECT_TRUE(device.IsLightEnabled(3));
    EXPECT_FALSE(device.IsLightEnabled(4));
    // The argument is the first index to turn off: 0 and 1 stay on, 2 and 3 go off.
    device.DisableLights(2);
    EXPECT_TRUE(device.IsLightEnabled(0));
    EXPECT_TRUE(device.IsLightEnabled(1));
    EXPECT_FALSE(device.IsLightEnabled(2));
    EXPECT_FALSE(device.IsLightEnabled(3));
    gGraphicsCaps = saved;
}

TEST_F(NullGfxDeviceTest, DynamicChunksAreClampedToTheirReservation)
{
    DynamicVBO& dynamic = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
    EXPECT_NE(vertices, nullptr);
    EXPECT_NE(indices, nullptr);
    // A second chunk before the first is released is refused.
    EXPECT_FALSE(dynamic.GetChunk(1, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
    // Claims far more than was reserved. The counts are cut to the 4 vertices and 6 indices asked
    // for in GetChunk, which is why the draw below reports 4 vertices and 6 / 3 = 2 triangles.
    dynamic.ReleaseChunk(100, 100);
    // Clears the counters so that the figures below come from this one draw.
    device.ResetFrameStats();
    ChannelBindings channels;
    dynamic.DrawChunk(channels);
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().vertices, 4);
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().triangles, 2);

    // Nothing to draw when an indexed chunk has no indices.
    ASSERT_TRUE(dynamic.GetChunk(1, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
    dynamic.ReleaseChunk(4, 0);
    device.ResetFrameStats();
    dynamic.DrawChunk(channels);
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().drawCalls, 0);
}

TEST_F(NullGfxDeviceTest, UploadedTexturesHaveRecordsUntilDeleted)
{
    const TextureID id = device.CreateTextureID();
    // The data pointer is null and the size 0, yet the upload still leaves a record for the ID.
    device.UploadTexture2D(id, kTexDim2D, nullptr, 0, 4, 4, 4, 1, 0, 0, 0, 0);
    EXPECT_NE(device.GetTextureRecord(id), nullptr);
    device.DeleteTexture(id);
    EXPECT_EQ(device.GetTextureRecord(id), nullptr);
}

TEST_F(NullGfxDeviceTest, DestroyingTheActiveTargetFallsBackToTheBackBuffer)
{
    RenderSurfaceHandle color = device.CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, 0);
    device.SetRenderTargets(1, &color, nullptr, 0, 0);
    EXPECT_EQ(device.GetCurrentTargetWidth(), 8);
    // The surface is still bound at this point. Both colour and depth must move to the back
    // buffer, or the device would keep a handle to a destroyed surface.
    device.DestroyRenderSurface(color);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), device.GetBackBufferDepthSurface());
}

TEST_F(NullGfxDeviceTest, SetShadersMainThreadIsRefusedOnThreadableDevices)
{
    LogCapture log;
    GpuProgramSet* programs[kShaderTypeCount] = {};
    // The refusal is observed through the log, as the call gives nothing back to check.
    device.SetShadersMainThread(programs, nullptr);
    EXPECT_TRUE(log.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
}
