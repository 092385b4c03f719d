/*
 * Gives each test a fresh recording device and builders for meshes that are cleaned up afterwards.
 * SetUp prepares the renderer fixture first and then installs the device, and TearDown removes the
 * device last.
 */
#pragma once
#include <memory>
#include <vector>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Tests/MeshTestDevice.h"
#include "Runtime/Meshes/Tests/RendererTestSupport.h"

// The renderer fixture with a counting device and meshes made for the test.
class MeshTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        m_DeviceScope = std::make_unique<MeshTestDeviceScope>();
    }
    void TearDown() override
    {
        // Objects of the base fixture go first, then the meshes, and the device last, because the
        // meshes' buffers were created by that device.
        RendererTest::TearDown();
        // IDs are kept instead of pointers, so a mesh that a test has already destroyed is
        // skipped.
        for (int id : m_Meshes)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        m_Meshes.clear();
        m_DeviceScope.reset();
    }
    MeshTestDevice& Device() { return *m_DeviceScope->device; }
    Mesh& NewMesh()
    {
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Meshes.push_back(mesh->GetInstanceID());
        return *mesh;
    }
    // A w x h grid of quads in the xy plane, with normals and uvs when asked.
    Mesh& GridMesh(int w, int h, bool normals = true, bool uvs = true)
    {
        Mesh& m = NewMesh();
        std::vector<Vector3f> p, n;
        std::vector<Vector2f> uv;
        // Vertices are stored row by row, so (x, y) has index y × (w + 1) + x. Both sizes must be
        // at least 1, as the uvs divide by them.
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
            {
                p.emplace_back(float(x), float(y), 0.0f);
                n.emplace_back(0.0f, 0.0f, -1.0f);
                uv.emplace_back(float(x) / float(w), float(y) / float(h));
            }
        std::vector<int32_t> tris;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Here a is the lower left corner, b the lower right, c the upper left and d the
                // upper right. The first cell of a 2 × 1 grid has 0, 1, 3 and 4, which gives
                // triangles 0, 3, 1 and 1, 3, 4.
                const int a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
                tris.insert(tris.end(), {a, c, b, b, c, d});
            }
        m.SetVertices(p.data(), uint32_t(p.size()));
        if (normals)
            m.SetNormals(n.data(), uint32_t(n.size()));
        if (uvs)
            m.SetUv(0, uv.data(), uint32_t(uv.size()));
        m.SetTriangles(tris.data(), uint32_t(tris.size()), 0);
        return m;
    }
    std::vector<int> m_Meshes;
    std::unique_ptr<MeshTestDeviceScope> m_DeviceScope;
};
