/*
 * Emits particles from a one-triangle mesh and checks where they land, what colour they take, and
 * what happens when the mesh is edited or destroyed. The fixture builds the triangle, and the test
 * hands it to a system's shape module, builds the mesh cache and emits under three placement
 * modes. One mesh and one system serve the whole test, so the steps depend on their order, with
 * the destruction last.
 */
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

class ParticleMeshShapeTest : public ParticleTest
{
protected:
    Mesh* MakeTriangle(float z, ColorRGBA32 color)
    {
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_NE(mesh, nullptr);
        SetTriangle(*mesh, z, color);
        return mesh;
    }
    static void SetTriangle(Mesh& mesh, float z, ColorRGBA32 color)
    {
        // A right triangle with legs of 2: its area is 2 · 2 / 2 = 2 and its long side is the line
        // x + y = 2.
        const Vector3f vertices[3] = {{0, 0, z}, {2, 0, z}, {0, 2, z}};
        const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        const ColorRGBA32 colors[3] = {color, color, color};
        const int32_t indices[3] = {0, 1, 2};
        mesh.SetVertices(vertices, 3);
        mesh.SetNormals(normals, 3);
        mesh.SetColors32(colors, 3);
        mesh.SetTriangles(indices, 3, 0);
    }
};

TEST_F(ParticleMeshShapeTest, ParticlesStartOnTheMeshAndFollowItsChanges)
{
    Mesh* mesh = MakeTriangle(1.0f, ColorRGBA32(255, 0, 255, 255));
    ParticleSystem& ps = MakeSystem();
    ps.shapeModule.enabled = true;
    ps.shapeModule.type = kShapeMesh;
    ps.shapeModule.m_Mesh = PPtr<Mesh>(mesh);
    ps.initialModule.startLifetime.SetScalar(100.0f);
    ps.initialModule.startSpeed.SetScalar(0.0f);
    ps.UpdateMeshCache();
    ASSERT_TRUE(ps.shapeModule.HasMeshCache());
    EXPECT_NEAR(ps.shapeModule.GetMeshArea(), 2.0f, 1e-5f);
    for (int mode : {0, 1, 2})
    {
        ps.shapeModule.placementMode = mode;
        // Emptying the buffer first makes the 50 particles counted below belong to this mode
        // alone.
        ps.GetParticles().Resize(0);
        ps.Emit(50);
        const ParticleBuffer& b = ps.GetParticles();
        ASSERT_EQ(b.GetCount(), 50u);
        for (size_t i = 0; i < b.GetCount(); ++i)
        {
            const Vector3f p = b.position[i];
            EXPECT_NEAR(p.z, 1.0f, 1e-5f) << mode;
            EXPECT_GE(p.x, -1e-5f);
            EXPECT_GE(p.y, -1e-5f);
            EXPECT_LE(p.x + p.y, 2.0f + 1e-4f);
            if (mode == 1)
            {
                // Mode 1 must land on an edge, so one of the three side equations has to hold;
                // (0.5, 1.5) passes by the third.
                EXPECT_TRUE(std::fabs(p.x) < 1e-4f || std::fabs(p.y) < 1e-4f || std::fabs(p.x + p.y - 2.0f) < 1e-4f) << p.x << " " << p.y;
            }
            // The mesh's magenta tints the white start colour.
            EXPECT_EQ(b.color[i], ColorRGBA32(255, 0, 255, 255));
        }
    }
    // A changed mesh tells the system, which rebuilds its copy.
    SetTriangle(*mesh, 3.0f, ColorRGBA32(255, 255, 255, 255));
    // The cache is not rebuilt by hand here, so depth 3 has to come from the edit itself.
    ps.GetParticles().Resize(0);
    ps.Emit(5);
    EXPECT_NEAR(ps.GetParticles().position[0].z, 3.0f, 1e-5f);
    // A destroyed mesh: no mesh emission any more.
    Object::DestroyImmediate(mesh);
    EXPECT_FALSE(ps.shapeModule.HasMeshCache());
    ps.GetParticles().Resize(0);
    ps.Emit(1);
    EXPECT_EQ(ps.GetParticles().position[0].z, 0.0f);
    ps.Stop();
    ps.Clear(false);
}
