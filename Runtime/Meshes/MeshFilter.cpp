/*
 * Holds a game object's mesh reference and pushes it into the mesh renderer beside it. Loading and
 * the did-add-component message go through AssignMeshToRenderer, while SetSharedMesh stores a new
 * reference and pushes it itself. Both paths then call one process-wide hook, if set, so other
 * components can follow the mesh. GetInstantiatedMesh goes through the same setter, so the
 * renderer and the hook learn of the filter's own copy too.
 */
#include "Runtime/Meshes/MeshFilter.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GarbageCollectSharedAssets.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
MeshFilterMeshChangedHook g_MeshChangedHook = nullptr;
}

void SetMeshFilterMeshChangedHook(MeshFilterMeshChangedHook hook) { g_MeshChangedHook = hook; }

MeshFilter::MeshFilter(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

template<class TransferFunction>
void MeshFilter::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kSimpleEditorValueMask);
}

TEVLO_IMPLEMENT_TRANSFERS(MeshFilter);

namespace
{
MeshRenderer* RendererOf(const MeshFilter& filter)
{
    // Null when the filter has no game object or the object has no component of exactly this
    // class, so callers test the result. The cast relies on that exact match.
    GameObject* go = filter.GetGameObjectPtr();
    return go != nullptr ? static_cast<MeshRenderer*>(go->QueryComponentExactType(MeshRenderer::kClassID)) : nullptr;
}

void HandleDidAddComponent(Object* receiver, int, MessageData&) { static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer(); }
} // namespace

namespace
{
void MarkMeshFilterReferences(Object& object, UnloadMarkFunction mark, void* collector)
{
    MeshFilter& filter = static_cast<MeshFilter&>(object);
    mark(collector, filter.GetGameObjectInstanceID());
    mark(collector, filter.GetSharedMesh().GetInstanceID());
}
}

void MeshFilter::InitializeClass()
{
    RegisterUnloadReferences(kClassID, &MarkMeshFilterReferences);
    RegisterFieldNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    // Callbacks are added only while the dispatcher is not yet initialized; a later call leaves
    // its table alone.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
            dispatcher->RegisterMessageCallback(kClassID, kOnDidAddComponent, &HandleDidAddComponent, 0);
}

void MeshFilter::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Stored before the pushes, because the hook receives only the filter and reads the mesh back
    // from it.
    m_Mesh = mesh;
    if (MeshRenderer* renderer = RendererOf(*this))
        renderer->SetSharedMesh(m_Mesh);
    if (g_MeshChangedHook != nullptr && GetGameObjectPtr() != nullptr)
        g_MeshChangedHook(*this);
}

void MeshFilter::AssignMeshToRenderer()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    if (MeshRenderer* renderer = RendererOf(*this))
        if (renderer->GetSharedMesh() != m_Mesh)
            renderer->SetSharedMesh(m_Mesh);
    // A mesh emitter added beside the filter (or loaded with it) takes the
    // filter's mesh as well.
    if (g_MeshChangedHook != nullptr)
        g_MeshChangedHook(*this);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = Mesh::GetInstantiatedMesh(m_Mesh, *this);
    // Once the copy is stored, a call that gets the same mesh back skips the setter and the hook
    // stays quiet.
    if (PPtr<Mesh>(mesh) != m_Mesh)
        SetSharedMesh(PPtr<Mesh>(mesh));
    return mesh;
}
