#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace Tevlo
{
namespace
{
struct ClothSceneSlots
{
    std::vector<std::unique_ptr<KitClothScene>> scenes;
    std::vector<SkinnedMeshRenderer*> skinned;
    // Skinned cloths whose scene was released while they lived on: they go
    // into a new scene at the next cloth step.
    std::vector<int> detached;
    float smoothedDelta = 0.0f;
};

ClothSceneSlots& Slots()
{
    static ClothSceneSlots slots;
    return slots;
}

KitClothScene* GetClothScene()
{
    ClothSceneSlots& slots = Slots();
    if (slots.scenes.empty())
    {
        const unsigned processors = std::thread::hardware_concurrency();
        slots.scenes.resize(processors < 2 ? 1 : std::min<size_t>(size_t(processors) * 4, 32));
    }
    KitClothScene* best = nullptr;
    size_t bestCount = 0;
    for (auto& slot : slots.scenes)
    {
        if (!slot)
            slot = std::make_unique<KitClothScene>();
        const size_t count = slot->GetClothCount();
        if (count == 0)
            return slot.get();
        if (best == nullptr || count < bestCount)
        {
            best = slot.get();
            bestCount = count;
        }
    }
    return best;
}
} // namespace

template<class TransferFunction>
void ClothConstrainCoefficients::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(maxDistance, "maxDistance");
    transfer.Transfer(maxDistanceBias, "maxDistanceBias");
    transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
    transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
}

SkinnedCloth::SkinnedCloth(MemoryLabel label, ObjectCreationMode mode)
    : Cloth(label, mode), m_LateNode(this)
{
}

// The other components of the game object may be gone already: the
// renderer's link is cleared before destruction, in WillDestroyComponent.
SkinnedCloth::~SkinnedCloth() { m_LateNode.RemoveFromList(); }

void SkinnedCloth::WillDestroyComponent()
{
    Cloth::WillDestroyComponent();
    if (SkinnedMeshRenderer* renderer = GetRenderer())
        if (renderer->GetAttachedCloth() == this)
            renderer->SetAttachedCloth(nullptr);
}

template<class TransferFunction>
void SkinnedCloth::TransferFields(TransferFunction& transfer)
{
    Cloth::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
}

TEVLO_IMPLEMENT_TRANSFERS(SkinnedCloth);

void SkinnedCloth::Reset()
{
    Cloth::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

SkinnedMeshRenderer* SkinnedCloth::GetRenderer() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<SkinnedMeshRenderer*>(go->QueryComponent(SkinnedMeshRenderer::kClassID)) : nullptr;
}

void SkinnedCloth::AddToManager() { GetLateBehaviourManager().AddBehaviour(m_LateNode, kEngineBehaviourQueueIndex); }
void SkinnedCloth::RemoveFromManager() { m_LateNode.RemoveFromList(); }

void SkinnedCloth::Cleanup()
{
    Cloth::Cleanup();
    m_OutPositions = m_OutNormals = m_OutTangents = nullptr;
    m_OutVertexCount = 0;
    if (SkinnedMeshRenderer* renderer = GetRenderer())
        if (renderer->GetAttachedCloth() == this)
            renderer->SetAttachedCloth(nullptr);
}

void SkinnedCloth::Create()
{
    Cleanup();
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr || renderer->GetMesh() == nullptr)
        return;
    m_LastRootPosition = renderer->GetRootBoneTransform().GetPosition();
    m_LastRootVelocity = Vector3f(0, 0, 0);
    renderer->SetAttachedCloth(this);
    m_Mesh = PPtr<Mesh>(renderer->GetMesh());
    if (!SetupMeshData(false, true, 1) || m_Remap.size() != renderer->GetMesh()->GetVertexCount())
        return;
    auto instance = std::make_unique<ClothInstance>();
    if (!CookClothMesh(false, instance->mesh))
        return;
    KitClothSettings settings;
    SetupClothDesc(settings, instance->flags);
    instance->flags |= kClothDisableCollision;
    instance->meshFlags = instance->mesh.flags;
    instance->cloth = std::make_unique<KitCloth>(instance->mesh, settings);
    instance->scene = GetClothScene();
    if (instance->scene != nullptr)
        instance->scene->AddCloth(*instance->cloth);
    m_Instance = std::move(instance);
    KitClothSettings& s = m_Instance->cloth->GetSettings();
    s.useGravity = (m_Instance->flags & kClothGravity) != 0;
    s.bendingStiffness = (m_Instance->flags & kClothBending) != 0 ? m_BendingStiffness : 0.0f;
    s.damping = (m_Instance->flags & kClothDamping) != 0 ? m_Damping : 0.0f;
    ApplyCoefficients();
}

void SkinnedCloth::ApplyCoefficients()
{
    m_Coefficients.resize(m_NumVertices);
    KitCloth* cloth = GetKitCloth();
    if (cloth == nullptr)
        return;
    // Only the maximum distances follow the blend; the bias and the
    // collision sphere go to the kit as stored.
    std::vector<KitClothConstrainCoefficients> coefficients(m_Coefficients.size());
    for (size_t i = 0; i < coefficients.size(); ++i)
    {
        const ClothConstrainCoefficients& c = m_Coefficients[i];
        coefficients[i] = {c.maxDistance * m_BlendCurrent, c.maxDistanceBias, c.collisionSphereRadius, c.collisionSphereDistance};
    }
    cloth->SetConstrainCoefficients(coefficients.data(), uint32_t(coefficients.size()));
}

void SkinnedCloth::SetUpSkinnedBuffers(uint8_t* positions, uint8_t* normals, uint8_t* tangents, int stride, uint32_t vertexCount)
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr || positions == nullptr || stride < int(sizeof(Vector3f)))
        return;
    Mesh* mesh = renderer->GetMesh();
    if (mesh == nullptr)
        return;
    if (mesh != static_cast<Mesh*>(m_Mesh) || m_Remap.size() != mesh->GetVertexCount())
        Create();
    KitCloth* cloth = GetKitCloth();
    // The remap table indexes the buffer by mesh vertex: a buffer of another count would be read past its end.
    if (cloth == nullptr || vertexCount != m_Remap.size())
        return;
    m_InverseRootRotation = Conjugate(renderer->GetRootBoneTransform().GetRotation());
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const uint16_t v = m_Remap[i];
        if (v >= m_NumVertices)
            continue;
        std::memcpy(&m_Vertices[v], positions + size_t(i) * size_t(stride), sizeof(Vector3f));
        if (normals != nullptr)
            std::memcpy(&m_Normals[v], normals + size_t(i) * size_t(stride), sizeof(Vector3f));
    }
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        cloth->SetPositions(m_Vertices.data(), m_NumVertices);
    }
    cloth->SetConstrainPositions(m_Vertices.data(), m_NumVertices);
    if (normals != nullptr)
        cloth->SetConstrainNormals(m_Normals.data(), m_NumVertices);
    m_OutPositions = positions;
    m_OutNormals = normals;
    m_OutTangents = tangents;
    m_OutStride = stride;
    m_OutVertexCount = vertexCount;
}

void SkinnedCloth::ReadBackSkinnedBuffers()
{
    KitCloth* cloth = GetKitCloth();
    if (m_OutPositions == nullptr || cloth == nullptr)
        return;
    // The cloth pass skins with the root's translation only, so the solver
    // and the skinned output are world-oriented; the renderer draws that
    // output with the root's rotation, which is taken out here once.
    Matrix3x3f toRoot;
    QuaternionToMatrix(m_InverseRootRotation, toRoot);
    std::vector<Vector3f> positions = cloth->GetPositions();
    std::vector<Vector3f> normals = cloth->ComputeNormals();
    for (Vector3f& p : positions)
        p = toRoot.MultiplyVector3(p);
    for (Vector3f& n : normals)
        n = toRoot.MultiplyVector3(n);
    for (uint32_t i = 0; i < m_OutVertexCount && i < m_Remap.size(); ++i)
    {
        const uint16_t v = m_Remap[i];
        if (v >= positions.size())
            continue;
        std::memcpy(m_OutPositions + size_t(i) * size_t(m_OutStride), &positions[v], sizeof(Vector3f));
        if (m_OutNormals != nullptr && v < normals.size())
            std::memcpy(m_OutNormals + size_t(i) * size_t(m_OutStride), &normals[v], sizeof(Vector3f));
    }
    if (m_OutTangents != nullptr)
        for (uint32_t i = 0; i < m_OutVertexCount; ++i)
        {
            uint8_t* at = m_OutTangents + size_t(i) * size_t(m_OutStride);
            Vector3f t;
            std::memcpy(&t, at, sizeof(t));
            t = toRoot.MultiplyVector3(t);
            std::memcpy(at, &t, sizeof(t));
        }
    m_OutPositions = m_OutNormals = m_OutTangents = nullptr;
}

void SkinnedCloth::LateUpdate()
{
    KitCloth* cloth = GetKitCloth();
    if (cloth != nullptr)
    {
        Vector3f r;
        r.x = m_RandomAcceleration.x * (1.0f - 2.0f * NextClothRandom01());
        r.y = m_RandomAcceleration.y * (1.0f - 2.0f * NextClothRandom01());
        r.z = m_RandomAcceleration.z * (1.0f - 2.0f * NextClothRandom01());
        Vector3f a = m_ExternalAcceleration + r;
        if (SkinnedMeshRenderer* renderer = GetRenderer())
        {
            TimeManager* time = GetTimeManagerPtr();
            const float f = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
            const Vector3f p = renderer->GetRootBoneTransform().GetPosition();
            const Vector3f v = (m_LastRootPosition - p) * f;
            a += v * Magnitude(v) * m_WorldVelocityScale - (m_LastRootVelocity - v) * f * m_WorldAccelerationScale;
            m_LastRootPosition = p;
            m_LastRootVelocity = v;
        }
        m_FrameAcceleration = std::isfinite(a.x + a.y + a.z) ? a : Vector3f(0, 0, 0);
    }
    if (m_BlendCurrent == m_BlendTarget)
        return;
    TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (m_BlendTime != 0.0f)
    {
        const float step = dt / m_BlendTime;
        m_BlendCurrent = m_BlendCurrent < m_BlendTarget ? std::min(m_BlendTarget, m_BlendCurrent + step) : std::max(m_BlendTarget, m_BlendCurrent - step);
    }
    else
        m_BlendCurrent = m_BlendTarget;
    ApplyCoefficients();
    if (m_BlendCurrent == 0.0f && m_BlendTarget == 0.0f)
        SetEnabled(false);
}

void SkinnedCloth::SetEnabled(bool value)
{
    if (value == GetEnabled())
        return;
    Cloth::SetEnabled(value);
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (!value)
    {
        if (renderer != nullptr && renderer->GetAttachedCloth() == this)
            renderer->SetAttachedCloth(nullptr);
        return;
    }
    m_BlendCurrent = 0.0f;
    m_BlendTarget = 1.0f;
    m_BlendTime = 0.1f;
    m_FirstFrame = true;
    if (renderer != nullptr)
    {
        renderer->SetAttachedCloth(this);
        m_LastRootPosition = renderer->GetRootBoneTransform().GetPosition();
        m_LastRootVelocity = Vector3f(0, 0, 0);
    }
}

int SkinnedCloth::GetClothSceneCount()
{
    int n = 0;
    for (auto& slot : Slots().scenes)
        n += slot != nullptr ? 1 : 0;
    return n;
}

void SkinnedCloth::ReleaseClothScenes()
{
    ClothSceneSlots& slots = Slots();
    if (slots.scenes.empty())
        return;
    // A cloth that outlives its scene forgets it before the scene goes.
    std::vector<Object*> cloths;
    Object::FindObjectsOfType(SkinnedCloth::kClassID, &cloths, false);
    for (Object* o : cloths)
    {
        auto* cloth = static_cast<SkinnedCloth*>(o);
        if (!cloth->m_Instance || cloth->m_Instance->scene == nullptr)
            continue;
        cloth->m_Instance->scene->RemoveCloth(*cloth->m_Instance->cloth);
        cloth->m_Instance->scene = nullptr;
        slots.detached.push_back(cloth->GetInstanceID());
    }
    std::vector<std::unique_ptr<KitClothScene>>().swap(slots.scenes);
}

void SkinnedCloth::BeginClothSimulation()
{
    ClothSceneSlots& slots = Slots();
    for (int id : slots.detached)
    {
        auto* cloth = dynamic_cast<SkinnedCloth*>(Object::FindObjectByInstanceID(id));
        if (cloth == nullptr || !cloth->m_Instance || cloth->m_Instance->scene != nullptr || !cloth->m_Instance->cloth)
            continue;
        cloth->m_Instance->scene = GetClothScene();
        if (cloth->m_Instance->scene != nullptr)
            cloth->m_Instance->scene->AddCloth(*cloth->m_Instance->cloth);
    }
    slots.detached.clear();
    TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    slots.smoothedDelta = slots.smoothedDelta == 0.0f ? delta : 0.99f * slots.smoothedDelta + 0.01f * delta;
    if (slots.scenes.empty())
        return;
    // The scenes step by the smoothed frame time: gravity and the cloths'
    // accelerations are scaled from the fixed step to it.
    const float fixed = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    const float k = slots.smoothedDelta > 0.0f ? fixed / slots.smoothedDelta : 1.0f;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, &slots.skinned);
    for (SkinnedMeshRenderer* renderer : slots.skinned)
    {
        SkinnedCloth* cloth = dynamic_cast<SkinnedCloth*>(renderer->GetAttachedCloth());
        std::vector<uint8_t>& buffer = renderer->GetOwnBufferForCloth();
        const int stride = renderer->GetOwnBufferStride();
        if (cloth == nullptr || buffer.empty() || stride <= 0)
            continue;
        const uint32_t count = uint32_t(buffer.size() / size_t(stride));
        uint8_t* normals = renderer->GetOwnBufferNormalOffset() >= 0 ? buffer.data() + renderer->GetOwnBufferNormalOffset() : nullptr;
        uint8_t* tangents = renderer->GetOwnBufferTangentOffset() >= 0 ? buffer.data() + renderer->GetOwnBufferTangentOffset() : nullptr;
        cloth->SetUpSkinnedBuffers(buffer.data(), normals, tangents, stride, count);
        if (KitCloth* kit = cloth->GetKitCloth())
            kit->GetSettings().externalAcceleration = cloth->GetFrameAcceleration() * k;
    }
    std::vector<KitClothScene*> scenes;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    for (auto& slot : slots.scenes)
    {
        if (!slot)
            continue;
        if (slot->IsEmpty())
        {
            slot.reset();
            continue;
        }
        if (manager != nullptr)
            slot->SetGravity(manager->GetGravity());
        scenes.push_back(slot.get());
    }
    SimulateKitClothScenes(scenes, slots.smoothedDelta, k);
}

void SkinnedCloth::EndClothSimulation()
{
    ClothSceneSlots& slots = Slots();
    for (SkinnedMeshRenderer* renderer : slots.skinned)
        if (SkinnedCloth* cloth = dynamic_cast<SkinnedCloth*>(renderer->GetAttachedCloth()))
            cloth->ReadBackSkinnedBuffers();
    SkinnedMeshRenderer::UploadClothVertices(slots.skinned);
    slots.skinned.clear();
}
} // namespace Tevlo
