/*
 * Builds small scenes whose objects disagree about how they are linked, one scene per named kind.
 * Most of the objects are first made in the regular way by the shared helpers, and then one side
 * of a link is written directly through internal lists, parent references or bare instance IDs.
 * Most kinds also carry a renderer and an audio listener, so that the broken link is used when the
 * scene runs.
 */
#include "Tools/DataBuilder/BrokenLinksBuilder.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
GameObject* AddNamedGameObject(DataFolderBuilder& builder, const std::string& fileName, const char* name)
{
    Transform* transform = AddSceneGameObject(builder, fileName, name, nullptr);
    return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
}

// A renderer that would draw (its game object's transform is read every
// frame) and a listener whose filters are gathered as it wakes.
void AddRendererAndListener(DataFolderBuilder& builder, const std::string& fileName, GameObject* owner, bool listed)
{
    MeshRenderer* renderer = builder.Create<MeshRenderer>(fileName);
    AudioListener* listener = builder.Create<AudioListener>(fileName);
    if (renderer == nullptr || listener == nullptr || owner == nullptr)
        return;
    renderer->Reset();
    // As a component added in a scene: its one empty material slot.
    renderer->SetMaterialCount(1);
    listener->Reset();
    if (listed)
    {
        owner->AppendComponentNoNotify(*renderer);
        owner->AppendComponentNoNotify(*listener);
        return;
    }
    // Only the component's side of the link is written here; the owner's component list gets no
    // entry for either one.
    renderer->SetGameObjectInternal(owner);
    listener->SetGameObjectInternal(owner);
}

// Adds a list entry from two bare numbers. The class ID and the instance ID are not compared, so
// the entry can claim one class while its ID belongs to an object of another.
void ListAsComponent(GameObject& go, int classID, int instanceID)
{
    ImmediatePtr<Component> entry;
    entry.SetInstanceID(instanceID);
    go.GetComponentContainerInternal().push_back(GameObject::ComponentPair{classID, entry});
}
}

// These names have to match the branches of AddBrokenLinksScene; a new kind goes in both places.
bool IsBrokenLinksKind(const std::string& kind)
{
    for (const char* known : {"unlisted-component", "foreign-component", "listed-non-component", "missing-transform", "parent-cycle",
             "foreign-child", "wrong-class-reference"})
        if (kind == known)
            return true;
    return false;
}

// The result tells only whether the kind is known. A known kind returns true even when some of its
// objects could not be made, and then part of the scene is left out.
bool AddBrokenLinksScene(DataFolderBuilder& builder, const std::string& fileName, const std::string& kind)
{
    if (kind == "unlisted-component")
    {
        AddRendererAndListener(builder, fileName, AddNamedGameObject(builder, fileName, "Unlisting"), false);
        return true;
    }
    if (kind == "foreign-component")
    {
        GameObject* owner = AddNamedGameObject(builder, fileName, "Owner");
        GameObject* other = AddNamedGameObject(builder, fileName, "Borrower");
        AddRendererAndListener(builder, fileName, owner, true);
        if (owner != nullptr && other != nullptr)
            for (int i = 1; i < owner->GetComponentCount(); ++i)
                other->GetComponentContainerInternal().push_back(owner->GetComponentContainer()[size_t(i)]);
        return true;
    }
    if (kind == "listed-non-component")
    {
        GameObject* go = AddNamedGameObject(builder, fileName, "Lister");
        GameObject* other = AddNamedGameObject(builder, fileName, "Listed");
        // Looked up among the loaded objects, so the default meshes have to be added before this
        // scene. Without the mesh, only the entry for the other game object is written.
        Mesh* mesh = FindObjectNamed<Mesh>("Cube");
        if (go != nullptr && other != nullptr)
        {
            ListAsComponent(*go, MeshRenderer::kClassID, other->GetInstanceID());
            if (mesh != nullptr)
                ListAsComponent(*go, AudioListener::kClassID, mesh->GetInstanceID());
        }
        return true;
    }
    if (kind == "missing-transform")
    {
        // Created directly, since AddSceneGameObject would attach a transform. The name and the
        // active flag that the helper sets are therefore set here by hand.
        GameObject* go = builder.Create<GameObject>(fileName);
        if (go == nullptr)
            return true;
        go->Reset();
        go->SetName("Without Transform");
        go->SetSelfActiveFlag(true);
        AddRendererAndListener(builder, fileName, go, true);
        return true;
    }
    if (kind == "parent-cycle")
    {
        Transform* a = AddSceneGameObject(builder, fileName, "Loop A", nullptr);
        Transform* b = AddSceneGameObject(builder, fileName, "Loop B", a);
        if (a != nullptr && b != nullptr)
        {
            // B is already a child of A from its creation. Making B the parent of A, and listing A
            // among the children of B, closes the loop from both sides.
            a->GetParentRef() = b;
            b->GetChildrenInternal().push_back(ImmediatePtr<Transform>(a));
            AddRendererAndListener(builder, fileName, b->GetGameObjectPtr(), true);
        }
        return true;
    }
    if (kind == "foreign-child")
    {
        Transform* parent = AddSceneGameObject(builder, fileName, "Parent", nullptr);
        Transform* other = AddSceneGameObject(builder, fileName, "Other Parent", nullptr);
        Transform* child = AddSceneGameObject(builder, fileName, "Child Of Other", other);
        if (parent != nullptr && child != nullptr)
        {
            // The child's own parent reference stays on "Other Parent", so two transforms list it
            // and it names just one of them.
            parent->GetChildrenInternal().push_back(ImmediatePtr<Transform>(child));
            ImmediatePtr<Transform> notATransform;
            // The pointer is typed as a transform but carries the ID of a game object, which puts
            // an entry of the wrong class in the child list.
            notATransform.SetInstanceID(parent->GetGameObjectPtr()->GetInstanceID());
            parent->GetChildrenInternal().push_back(notATransform);
        }
        return true;
    }
    if (kind == "wrong-class-reference")
    {
        Transform* transform = AddSceneGameObject(builder, fileName, "Wrong References", nullptr);
        MeshFilter* filter = builder.Create<MeshFilter>(fileName);
        MeshRenderer* renderer = builder.Create<MeshRenderer>(fileName);
        if (transform == nullptr || filter == nullptr || renderer == nullptr)
            return true;
        filter->Reset();
        renderer->Reset();
        GameObject* go = transform->GetGameObjectPtr();
        go->AppendComponentNoNotify(*filter);
        go->AppendComponentNoNotify(*renderer);
        PPtr<Mesh> mesh;
        // As with the child list above, the typed pointer gets the ID of another class: a
        // transform here, and a game object for the material below.
        mesh.SetInstanceID(transform->GetInstanceID());
        filter->SetSharedMesh(mesh);
        // The slot has to exist before a material is put at index 0.
        renderer->SetMaterialCount(1);
        PPtr<Material> material;
        material.SetInstanceID(go->GetInstanceID());
        renderer->SetMaterial(material, 0);
        return true;
    }
    return false;
}
