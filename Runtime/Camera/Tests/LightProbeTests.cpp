// Light-probe interpolation: the cell's weights, the search through
// neighbours, and broken or degenerate data giving no probe light.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Camera/Tests/CameraTestEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Textures/TextureModule.h"

namespace
{
class LightProbeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureCameraTestEngine();
    }
    void SetUp() override
    {
        m_Probes = dynamic_cast<LightProbes*>(Object::Produce(LightProbes::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Probes, nullptr);
    }
    void TearDown() override
    {
        if (m_Probes != nullptr)
            Object::DestroyImmediate(m_Probes);
    }

    // Probes at the unit axes and the origin; probe i has coefficient 0 of
    // red = i + 1 and of blue = 10 (i + 1). One inner cell, whose matrix
    // takes a point to its first three weights directly.
    void MakeUnitCell(std::vector<LightProbes::Tetrahedron> extra = {})
    {
        std::vector<Vector3f> positions = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
        std::vector<LightProbes::Coefficients> coefficients(4);
        for (int i = 0; i < 4; ++i)
        {
            coefficients[size_t(i)].sh[0] = float(i + 1);
            coefficients[size_t(i)].sh[2] = 10.0f * float(i + 1);
        }
        LightProbes::Tetrahedron cell;
        for (int i = 0; i < 4; ++i)
            cell.indices[i] = i;
        for (int r = 0; r < 3; ++r)
            cell.Get(r, r) = 1.0f;
        std::vector<LightProbes::Tetrahedron> cells = {cell};
        cells.insert(cells.end(), extra.begin(), extra.end());
        m_Probes->SetData(positions, coefficients, cells, std::vector<Vector3f>(4, Vector3f(0, 0, 0)));
    }

    LightProbes* m_Probes = nullptr;
};

TEST_F(LightProbeTest, InnerCellInterpolationTable)
{
    MakeUnitCell();
    struct Case
    {
        Vector3f p;
        float w[4];
    };
    const Case cases[] = {
        {Vector3f(0.2f, 0.3f, 0.1f), {0.2f, 0.3f, 0.1f, 0.4f}},
        {Vector3f(0, 0, 0), {0, 0, 0, 1}},
        // On a face: one weight 0, still inside.
        {Vector3f(0.5f, 0.5f, 0), {0.5f, 0.5f, 0, 0}},
        {Vector3f(0.25f, 0.25f, 0.25f), {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        float out[27], w[4];
        int index = -1;
        m_Probes->GetInterpolatedLightProbe(c.p, nullptr, out, index, w);
        EXPECT_EQ(index, 0);
        float red = 0;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(w[i], c.w[i], 1e-6f) << i;
            red += c.w[i] * float(i + 1);
        }
        EXPECT_NEAR(out[0], red, 1e-5f);
        EXPECT_NEAR(out[2], 10 * red, 1e-4f);
        EXPECT_EQ(out[1], 0.0f);
    }
}

TEST_F(LightProbeTest, BrokenDataGivesNoProbeLight)
{
    struct Breakage
    {
        const char* what;
        void (*apply)(LightProbes::Tetrahedron&);
    };
    const Breakage breakages[] = {
        {"probe index past the probes", [](LightProbes::Tetrahedron& t) { t.indices[1] = 9; }},
        {"negative probe index", [](LightProbes::Tetrahedron& t) { t.indices[0] = -4; }},
        {"neighbour past the cells", [](LightProbes::Tetrahedron& t) { t.neighbors[2] = 5; }},
        {"matrix not a number", [](LightProbes::Tetrahedron& t) { t.Get(1, 1) = std::nanf(""); }},
    };
    for (const Breakage& b : breakages)
    {
        MakeUnitCell();
        std::vector<Vector3f> positions = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
        LightProbes::Tetrahedron cell;
        for (int i = 0; i < 4; ++i)
            cell.indices[i] = i;
        b.apply(cell);
        m_Probes->SetData(positions, std::vector<LightProbes::Coefficients>(4), {cell}, std::vector<Vector3f>(4));
        EXPECT_EQ(m_Probes->GetUsableTetrahedronCount(), 0) << b.what;
        float out[27], w[4];
        int index = 0;
        m_Probes->GetInterpolatedLightProbe(Vector3f(0.1f, 0.1f, 0.1f), nullptr, out, index, w);
        EXPECT_EQ(index, -1) << b.what;
        EXPECT_EQ(out[0], 0.0f) << b.what;
    }
    // One coefficient record short.
    m_Probes->SetData({Vector3f(0, 0, 0)}, {}, {LightProbes::Tetrahedron()}, {Vector3f(0, 0, 0)});
    EXPECT_EQ(m_Probes->GetUsableTetrahedronCount(), 0);
}

// An outer cell whose three hull probes coincide has no triangle to weight
// by: no probe light and no NaN. A point above an outer cell's face is
// sent across it.
TEST_F(LightProbeTest, DegenerateOuterCellAndTheSearchAcrossFaces)
{
    std::vector<Vector3f> positions(3, Vector3f(1, 1, 1));
    std::vector<LightProbes::Coefficients> coefficients(3);
    coefficients[0].sh[0] = 1.0f;
    LightProbes::Tetrahedron outer;
    outer.indices[0] = 0;
    outer.indices[1] = 1;
    outer.indices[2] = 2;
    outer.indices[3] = -1;
    m_Probes->SetData(positions, coefficients, {outer}, std::vector<Vector3f>(3, Vector3f(0, 0, 0)));
    ASSERT_EQ(m_Probes->GetUsableTetrahedronCount(), 1);
    float out[27], w[4];
    int index = 0;
    m_Probes->GetInterpolatedLightProbe(Vector3f(3, 4, 5), nullptr, out, index, w);
    EXPECT_EQ(index, -1);
    for (float v : out)
        EXPECT_FALSE(std::isnan(v));
    EXPECT_EQ(out[0], 0.0f);

    // The unit cell and an outer cell over its face x + y + z = 1 (probes 0,
    // 2, 1, wound so the hull's inside is on the positive side): a point
    // inside the hull, looked up from the outer cell, is sent across the
    // face to neighbour 3, the inner cell, which holds it.
    LightProbes::Tetrahedron face;
    face.indices[0] = 0;
    face.indices[1] = 2;
    face.indices[2] = 1;
    face.indices[3] = -1;
    face.neighbors[3] = 0;
    MakeUnitCell({face});
    index = 1;
    m_Probes->GetInterpolatedLightProbe(Vector3f(0.2f, 0.2f, 0.2f), nullptr, out, index, w);
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(w[3], 0.4f, 1e-6f);
}
} // namespace
