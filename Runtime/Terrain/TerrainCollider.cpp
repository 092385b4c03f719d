/*
 * Builds the static physics shapes of a terrain and takes them down again. Create starts with
 * Cleanup, makes the height-field shape, links the collider into the heightmap's list and, in play
 * mode, adds the tree capsules. Cleanup undoes all of this and is also reached from the destructor
 * and from the message that the terrain data is being destroyed. The tree capsules are separate
 * actors, tracked in m_TreeShapes because the base class handles only m_Shape.
 */
#include "Runtime/Terrain/TerrainCollider.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Registered under this class's ID with an int parameter, which is what the unchecked cast and the
// read of data.data rely on.
void OnTerrainChangedHandler(Object* receiver, int, MessageData& data)
{
    static_cast<TerrainCollider*>(receiver)->HandleTerrainChanged(int(data.data));
}
} // namespace

TerrainCollider::TerrainCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode), m_HeightmapNode(this)
{
}

// A node left in the heightmap's list would lead to a destroyed collider, so it must be unlinked
// before the members go.
TerrainCollider::~TerrainCollider()
{
    Cleanup();
    m_HeightmapNode.RemoveFromList();
}

void TerrainCollider::InitializeClass()
{
    if (MessageDispatcher* d = GetMessageDispatcherPtr())
        d->RegisterMessageCallback(kClassID, kOnTerrainChanged, &OnTerrainChangedHandler, kMessageParameterInt);
}

// One template serves reading, writing, reference remapping and type trees, so names and order
// agree among them.
template<class TransferFunction>
void TerrainCollider::TransferFields(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}

TEVLO_IMPLEMENT_TRANSFERS(TerrainCollider);

// Setting the same reference again costs no rebuild. A null one just removes what was there, since
// Create cleans up before it looks at the data.
void TerrainCollider::SetTerrainData(PPtr<TerrainData> data)
{
    if (data == m_TerrainData)
        return;
    m_TerrainData = data;
    Create(nullptr);
}

// Other change values leave the shapes as they are.
void TerrainCollider::HandleTerrainChanged(int flags)
{
    if (flags == kTerrainWillBeDestroyed)
        Cleanup();
}

// May be called repeatedly. An early return leaves the collider with no shape, no list entry and
// no trees.
void TerrainCollider::Create(Rigidbody* ignore)
{
    Cleanup();
    TerrainData* data = m_TerrainData.Get();
    if (data == nullptr)
        return;
    Heightmap& heightmap = data->GetHeightmap();
    KitHeightField* field = heightmap.GetPhysicsHeightField();
    if (field == nullptr)
        return;
    const Vector3f& scale = heightmap.GetScale();
    KitShapeDesc desc;
    desc.kind = kKitShapeHeightField;
    desc.heightField = field;
    // Makes a sample of kMaxSample stand for a height of scale.y. Rows run along x and columns
    // along z.
    desc.heightScale = scale.y / Heightmap::kMaxSample;
    desc.rowScale = scale.x;
    desc.columnScale = scale.z;
    // The whole surface is solid: the field has no hole material.
    desc.material = heightmap.GetDefaultMaterialIndex();
    CreateShape(desc, false, ignore);
    if (m_Shape == nullptr)
        return;
    // Only a collider that has a shape is linked.
    heightmap.AddCollider(m_HeightmapNode);
    if (m_CreateTreeColliders && IsPlayMode())
        CreateTreeColliders();
}

void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    ReleaseTreeColliders();
    m_HeightmapNode.RemoveFromList();
}

// Each capsule has an actor of its own, so the actor is what gets released. Without a scene the
// pointers are merely dropped.
void TerrainCollider::ReleaseTreeColliders()
{
    KitScene* scene = GetDynamicsScene();
    for (KitShape* shape : m_TreeShapes)
        if (scene != nullptr && shape != nullptr)
            scene->ReleaseActor(&shape->GetActor());
    m_TreeShapes.clear();
}

void TerrainCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    if (m_Shape != nullptr)
        FetchPoseFromTransform();
}

void TerrainCollider::FetchPoseFromTransform()
{
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (m_Shape == nullptr || transform == nullptr)
        return;
    KitPose pose;
    pose.position = transform->GetPosition();
    // Trees are placed from the position alone too, so a rotation here would part the ground from
    // its trunks.
    pose.rotation = Quaternionf::identity();
    m_Shape->SetGlobalPose(pose);
}

void TerrainCollider::CreateTreeColliders()
{
    KitScene* scene = GetDynamicsScene();
    TerrainData* data = m_TerrainData.Get();
    GameObject* go = GetGameObjectPtr();
    if (scene == nullptr || data == nullptr || go == nullptr || go->QueryTransform() == nullptr)
        return;
    const Vector3f size = data->GetHeightmap().GetSize();
    const Vector3f origin = go->QueryTransform()->GetPosition();
    const TreeDatabase& trees = data->GetTreeDatabase();
    const std::vector<TreePrototype>& prototypes = trees.GetTreePrototypes();
    const int reportGroup = ContactReportGroupFromMessageMask(go->GetSupportedMessages());
    for (const TreeInstance& tree : trees.GetInstances())
    {
        // The sign is tested first, as a negative index would become a huge size_t.
        if (tree.index < 0 || size_t(tree.index) >= prototypes.size())
            continue;
        GameObject* prefab = prototypes[size_t(tree.index)].prefab.Get();
        // The exact-type query is what makes the static_cast valid.
        CapsuleCollider* capsule = prefab != nullptr ? static_cast<CapsuleCollider*>(prefab->QueryComponentExactType(CapsuleCollider::kClassID)) : nullptr;
        if (capsule == nullptr)
            continue;
        const float w = tree.widthScale;
        const float h = tree.heightScale;
        // A negative width scale still gives a positive radius, while the centre offset below
        // keeps the sign.
        const float radius = std::fabs(w) * capsule->GetRadius();
        KitShapeDesc desc;
        desc.kind = kKitShapeCapsule;
        desc.userData = this;
        desc.material = GetMaterialIndex();
        desc.radius = std::max(kMinimumTreeSize, radius);
        // The kit wants the straight part without the round caps. A height of 4 scaled by 1.5 is
        // 6, and with a radius of 1 that leaves 4. A capsule shorter than its two caps gets the
        // minimum instead of a negative length.
        desc.height = std::max(kMinimumTreeSize, std::max(kMinimumTreeSize, std::fabs(capsule->GetHeight() * h)) - 2.0f * radius);
        desc.group = int(prefab->GetLayer() & 31);
        const Vector3f& c = capsule->GetCenter();
        // Tree positions are fractions of the terrain's size: 0.5 on a 500-unit side with the
        // origin at 100 gives 350, plus the scaled centre.
        desc.localPose.position = Vector3f(origin.x + tree.position.x * size.x + c.x * w, origin.y + tree.position.y * size.y + c.y * h,
                                           origin.z + tree.position.z * size.z + c.z * w);
        KitActor* actor = scene->CreateStaticActor(desc);
        if (actor == nullptr)
        {
            ErrorString("Could not create tree colliders. Maybe there are more Trees then the physics kit can handle?");
            // All or nothing: the capsules made so far are released, while the ground shape stays.
            ReleaseTreeColliders();
            return;
        }
        actor->SetContactReportGroup(reportGroup);
        // The actor's one shape is enough to keep, since ReleaseTreeColliders gets back to the
        // actor through it.
        m_TreeShapes.push_back(actor->GetShape(0));
    }
}
