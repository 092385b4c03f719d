#pragma once
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

class Mesh;

// Names the mesh a game object shows; pushes it into the object's mesh
// renderer whenever either is added or the mesh changes.
class MeshFilter : public Component
{
public:
    TEVLO_CLASS(MeshFilter, Component)
    MeshFilter(MemoryLabel label, ObjectCreationMode mode);
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    // The filter's own copy of its mesh, made on first use (scripts' `mesh`).
    Mesh* GetInstantiatedMesh();
    void AssignMeshToRenderer();

    static void InitializeClass();
    static void CleanupClass() {}

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    PPtr<Mesh> m_Mesh;
};

// Told after a filter's mesh is changed, for components beside it that spawn
// from the mesh themselves; the module that has them sets it (null: none).
using MeshFilterMeshChangedHook = void (*)(MeshFilter& filter);
void SetMeshFilterMeshChangedHook(MeshFilterMeshChangedHook hook);
