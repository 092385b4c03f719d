#pragma once
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

enum ParticleShapeType : int
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemiSphere = 2,
    kShapeHemiSphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,
};

// The mesh shape's own copy of its mesh, so that the update jobs never read
// the mesh itself.
struct ShapeMeshVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

struct ShapeMeshTriangle
{
    float area;
    uint16_t indices[3];
};

// Where new particles start and in which direction they set off.
class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule();
    static const char* GetTypeString() { return "ShapeModule"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
            transfer.SetVersion(2);
        TransferBase(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
    }
    void CheckConsistency();
    void ResetSeed(const ParticleSystemMainSettings& settings);
    void AwakeFromLoad(const ParticleSystemMainSettings& settings) { ResetSeed(settings); }
    // Rebuilds the mesh cache from `mesh` (null: no mesh emission). Main
    // thread, while no job of the system runs.
    void UpdateMeshCache(const Mesh* mesh);
    void ClearMesh() { m_HasMesh = false; }
    bool HasMeshCache() const { return m_HasMesh && !m_Vertices.empty() && !m_Triangles.empty(); }
    using TriangleList = std::vector<ShapeMeshTriangle, StlAllocatorWithLabel<ShapeMeshTriangle, kMemDynamicArray>>;
    const TriangleList& GetMeshTriangles() const { return m_Triangles; }
    float GetMeshArea() const { return m_TotalArea; }

    void Start(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps,
        const Matrix4x4f& emission, size_t first, float t);
    // The box of the shape and its directions over the reaches a and b.
    void CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, const Vector3f& scale, float a, float b) const;

    int32_t type = kShapeCone;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f;
    float boxY = 1.0f;
    float boxZ = 1.0f;
    int32_t placementMode = 0;
    PPtr<Mesh> m_Mesh;
    bool randomDirection = false;
    XorshiftRandom random;

private:
    void StartOnMesh(ParticleBuffer& ps, const ParticleSystemPlaybackState& state, const Matrix4x4f& emission, size_t first);
    std::vector<ShapeMeshVertex, StlAllocatorWithLabel<ShapeMeshVertex, kMemDynamicArray>> m_Vertices;
    TriangleList m_Triangles;
    float m_TotalArea = 0.0f;
    bool m_HasMesh = false;
    // The first sub-mesh's local box, for the bounds of procedural systems.
    AABB m_MeshBounds = AABB::zero;

    Vector3f RandomUnitVector();
    void PlaceParticle(const ParticleSystemPlaybackState& state, ParticleBuffer& ps, const Matrix4x4f& emission, size_t i,
        const Vector3f& p, Vector3f d, bool randomFlag);
};
