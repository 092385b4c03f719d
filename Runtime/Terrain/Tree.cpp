/*
 * Feeds wind to a tree's shader just before its renderer draws. A class-wide message callback
 * forwards to the instance, which finds the mesh renderer on the same game object, evaluates the
 * wind zones over its world bounds, turns the direction into local space and stores one vector in
 * the renderer's property block. Nothing is kept between calls, so the wind is computed again for
 * each message.
 */
#include "Runtime/Terrain/Tree.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/WindZone.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
void OnWillRenderObjectHandler(Object* receiver, int, MessageData&)
{
    static_cast<Tree*>(receiver)->OnWillRenderObject();
}
} // namespace

Tree::Tree(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode)
{
}

void Tree::InitializeClass()
{
    if (MessageDispatcher* d = GetMessageDispatcherPtr())
        d->RegisterMessageCallback(kClassID, kOnWillRenderObject, &OnWillRenderObjectHandler, 0);
}

template<class TransferFunction>
void Tree::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
}

TEVLO_IMPLEMENT_TRANSFERS(Tree);

void Tree::OnWillRenderObject()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    auto* renderer = static_cast<MeshRenderer*>(go->QueryComponentExactType(MeshRenderer::kClassID));
    if (renderer == nullptr)
        return;
    const AABB bounds = renderer->GetWorldAABB();
    const Vector4f wind = ComputeTotalWindAt(GetWindZoneList(), bounds);
    Vector3f direction(wind.x, wind.y, wind.z);
    // Only the direction is turned; wind.w goes to the shader as computed. Without a transform the
    // world direction is used as it is.
    if (const Transform* transform = go->QueryTransform())
        direction = transform->InverseTransformDirection(direction);
    static const int32_t windName = FastPropertyName("_Wind").index;
    ShaderPropertyBlock& block = renderer->GetOrCreatePropertyBlock();
    // Clearing drops whatever the block held, so the wind is its only property afterwards. The
    // hash is computed last so that it covers the new value.
    block.Clear();
    const float value[4] = {direction.x, direction.y, direction.z, wind.w};
    block.AddPropertyVector(windName, value);
    renderer->ComputeCustomPropertiesHash();
}
