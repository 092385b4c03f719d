/*
 * Runs simulated cloth: a mesh is welded, cooked and given to a solver, whose output is turned
 * back into arrays for drawing. Cloth holds the settings, pause count and mesh bookkeeping;
 * InteractiveCloth adds building, attachments, collisions and tearing. Setters store the value and
 * ask for a wake-up that the next FixedUpdate carries out. StepAll takes each awake interactive
 * cloth through gathering, simulating and receiving, and ProcessMeshData then brings the drawn
 * arrays up to date. A tear shows as the kit's vertex count running ahead of m_NumVertices until
 * that last step evens them.
 */
#include "Runtime/Physics/Cloth.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace Tevlo
{
namespace
{
constexpr float kWakeCounter = 0.39999998f;
const char* const kGreaterThanZero = "value must be greater than 0";
const char* const kGreaterOrEqualZero = "value must be greater than or equal to 0";
const char* const kAtMostOne = "value must be smaller than or equal to 1";

// Clamps to the setter's range with its message; `positive` refuses 0 too.
float ClampSetting(float value, bool positive, bool upToOne)
{
    // The comparisons are negated so that NaN fails them as well and comes back as 0. Loaded
    // values pass through here too, by way of the setters that AwakeFromLoad calls on a live
    // instance.
    if (positive ? !(value > 0.0f) : !(value >= 0.0f))
    {
        ErrorString(positive ? kGreaterThanZero : kGreaterOrEqualZero);
        return 0.0f;
    }
    if (upToOne && value > 1.0f)
    {
        ErrorString(kAtMostOne);
        return 1.0f;
    }
    return value;
}

struct ClothRandom
{
    uint32_t x = 1, y = 0x6C078966u, z = 0x714ACB3Fu, w = 0xDBFFE6DCu;
};
ClothRandom g_ClothRandom;

bool Finite3(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The solver's view of the flags the components keep.
void ApplyFlags(ClothInstance& instance, const Cloth& cloth)
{
    if (!instance.cloth)
        return;
    // A cleared bit is passed on as a neutral value, for instance a bending stiffness of 0 while
    // kClothBending is off. kClothDisableCollision is not translated here; GatherColliders reads
    // it from the instance.
    KitClothSettings& s = instance.cloth->GetSettings();
    s.useGravity = (instance.flags & kClothGravity) != 0;
    s.bendingStiffness = (instance.flags & kClothBending) != 0 ? cloth.GetBendingStiffness() : 0.0f;
    s.damping = (instance.flags & kClothDamping) != 0 ? cloth.GetDamping() : 0.0f;
    s.stretchingStiffness = cloth.GetStretchingStiffness();
    s.thickness = cloth.GetThickness();
    s.pressure = (instance.flags & kClothPressure) != 0 ? instance.pressure : 0.0f;
    s.friction = instance.friction;
    s.collisionResponse = (instance.flags & kClothTwoWayCollision) != 0 ? instance.collisionResponse : 0.0f;
    s.tearable = (instance.flags & kClothTearable) != 0;
    s.tearFactor = instance.tearFactor;
    // Torn copies go into the room the receive buffers have.
    s.maxVertices = uint32_t(cloth.GetKitPositions().size());
    s.selfCollision = (instance.flags & kClothSelfCollision) != 0;
    s.attachmentTearFactor = instance.attachmentTearFactor;
    s.attachmentResponse = instance.attachmentResponse;
}

// Lists the interactive cloths that have been built at least once. A cloth enters in Create and
// leaves only in its destructor, so an entry may have no instance at the moment and StepAll has to
// check. The function-local static exists from its first use on, whatever the order of static
// initialization.
std::vector<InteractiveCloth*>& InteractiveCloths()
{
    static std::vector<InteractiveCloth*> cloths;
    return cloths;
}
} // namespace

// Puts the seed back. It is registered as a level-load callback, so the random accelerations start
// from the same sequence after each load.
void ResetClothRandomGenerator() { g_ClothRandom = ClothRandom(); }

// Gives a number from 0 to 1, both ends included. One xorshift step makes the new w, and its low
// 23 bits are scaled by a factor just above 2^-23: the bit pattern 0x34000001 is the float 2^-23 *
// (1 + 2^-23). The largest input, 0x7FFFFF, therefore rounds to exactly 1. All cloths draw from
// the same state, so the order in which they update decides which of them gets which number.
float NextClothRandom01()
{
    ClothRandom& r = g_ClothRandom;
    const uint32_t t = r.x ^ (r.x << 11);
    r.x = r.y;
    r.y = r.z;
    r.z = r.w;
    r.w = r.w ^ (r.w >> 19) ^ t ^ (t >> 8);
    uint32_t bits = 0x34000001u;
    float factor;
    std::memcpy(&factor, &bits, sizeof(factor));
    return float(r.w & 0x7FFFFFu) * factor;
}

// ---- Cloth

Cloth::Cloth(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_FixedNode(this)
{
}

// The cloth leaves its scene before the instance that owns it is destroyed, so the scene is not
// left holding a dead cloth.
Cloth::~Cloth()
{
    m_FixedNode.RemoveFromList();
    if (m_Instance && m_Instance->scene != nullptr && m_Instance->cloth)
        m_Instance->scene->RemoveCloth(*m_Instance->cloth);
    m_Instance.reset();
}

template<class TransferFunction>
void Cloth::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
}

TEVLO_IMPLEMENT_TRANSFERS(Cloth);

void Cloth::Reset()
{
    Behaviour::Reset();
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_Damping = 0.0f;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = Vector3f(0, 0, 0);
    m_RandomAcceleration = Vector3f(0, 0, 0);
}

void Cloth::InitializeClass() { GetGlobalCallbackList(kDidLoadLevelCallbacks).Register(&ResetClothRandomGenerator); }
void Cloth::CleanupClass() { GetGlobalCallbackList(kDidLoadLevelCallbacks).Unregister(&ResetClothRandomGenerator); }

// Without an instance the bit is simply dropped. Nothing is lost by that, because Create works the
// bits out again from the stored fields. With an instance the change reaches the solver's settings
// at once through ApplyFlags.
void Cloth::SetFlag(uint32_t flag, bool on)
{
    if (!m_Instance)
        return;
    m_Instance->flags = on ? (m_Instance->flags | flag) : (m_Instance->flags & ~flag);
    ApplyFlags(*m_Instance, *this);
}

// The value is stored and a wake-up asked for only on a change, but ApplyFlags runs in any case:
// AwakeFromLoad passes the field to its own setter, where nothing differs although the solver
// still has the old value. The stiffness and damping setters follow the same pattern.
void Cloth::SetThickness(float value)
{
    value = ClampSetting(value, true, false);
    if (value != m_Thickness)
    {
        m_Thickness = value;
        m_WakeNeeded = true;
    }
    if (m_Instance)
        ApplyFlags(*m_Instance, *this);
}

void Cloth::SetBendingStiffness(float value)
{
    value = ClampSetting(value, false, true);
    if (value != m_BendingStiffness)
    {
        m_BendingStiffness = value;
        m_WakeNeeded = true;
    }
    SetFlag(kClothBending, m_BendingStiffness > 0.0f);
}

void Cloth::SetStretchingStiffness(float value)
{
    value = ClampSetting(value, true, true);
    if (value != m_StretchingStiffness)
    {
        m_StretchingStiffness = value;
        m_WakeNeeded = true;
    }
    if (m_Instance)
        ApplyFlags(*m_Instance, *this);
}

void Cloth::SetDamping(float value)
{
    value = ClampSetting(value, false, true);
    if (value != m_Damping)
    {
        m_Damping = value;
        m_WakeNeeded = true;
    }
    SetFlag(kClothDamping, m_Damping > 0.0f);
}

void Cloth::SetUseGravity(bool value)
{
    if (value != m_UseGravity)
    {
        m_UseGravity = value;
        m_WakeNeeded = true;
    }
    SetFlag(kClothGravity, m_UseGravity);
}

void Cloth::SetSelfCollision(bool value)
{
    if (value != m_SelfCollision)
    {
        m_SelfCollision = value;
        m_WakeNeeded = true;
    }
    SetFlag(kClothSelfCollision, m_SelfCollision);
}

void Cloth::SetExternalAcceleration(const Vector3f& value)
{
    // Only stored here: FixedUpdate adds the random part and hands the sum to the solver each
    // step.
    if (!(value == m_ExternalAcceleration))
    {
        m_ExternalAcceleration = value;
        m_WakeNeeded = true;
    }
}

void Cloth::SetRandomAcceleration(const Vector3f& value)
{
    if (!(value == m_RandomAcceleration))
    {
        m_RandomAcceleration = value;
        m_WakeNeeded = true;
    }
}

void Cloth::AddToManager() { GetFixedBehaviourManager().AddBehaviour(m_FixedNode, kEngineBehaviourQueueIndex); }
void Cloth::RemoveFromManager() { m_FixedNode.RemoveFromList(); }

void Cloth::PauseOrResume()
{
    if (!m_Instance)
        return;
    if (m_PauseCount != 0)
        PauseSimulation();
    else
        ResumeSimulation();
}

// Being disabled counts as one reason to pause among others. The early return keeps the count
// balanced when the same value is set twice. For example, disabling makes it 1,
// ChangePauseCount(true) 2 and enabling again 1, so the cloth stays paused until
// ChangePauseCount(false) brings it to 0.
void Cloth::SetEnabled(bool value)
{
    if (value == GetEnabled())
        return;
    Behaviour::SetEnabled(value);
    m_PauseCount += value ? -1 : 1;
    if (m_PauseCount < 0)
        m_PauseCount = 0;
    PauseOrResume();
}

void Cloth::ChangePauseCount(bool pause)
{
    m_PauseCount += pause ? 1 : -1;
    if (m_PauseCount < 0)
        m_PauseCount = 0;
    PauseOrResume();
}

// Marks the pause as the engine's only when the cloth was awake. One that had already gone to
// sleep by itself keeps m_EnginePaused false, and ResumeSimulation then leaves it asleep.
void Cloth::PauseSimulation()
{
    KitCloth* cloth = GetKitCloth();
    if (cloth == nullptr || cloth->IsSleeping())
        return;
    m_EnginePaused = true;
    cloth->PutToSleep();
}

void Cloth::ResumeSimulation()
{
    KitCloth* cloth = GetKitCloth();
    if (cloth == nullptr || !m_EnginePaused)
        return;
    m_EnginePaused = false;
    cloth->WakeUp();
}

// Builds the acceleration for the coming step. 1 - 2 * r maps the random values 0, 0.5 and 1 to 1,
// 0 and -1, so each axis swings either way within its setting. A cloth with a solver draws three
// numbers even where its setting is 0, so changing a setting does not shift the shared sequence
// for the others.
void Cloth::FixedUpdate()
{
    KitCloth* cloth = GetKitCloth();
    if (cloth != nullptr)
    {
        Vector3f r;
        r.x = m_RandomAcceleration.x * (1.0f - 2.0f * NextClothRandom01());
        r.y = m_RandomAcceleration.y * (1.0f - 2.0f * NextClothRandom01());
        r.z = m_RandomAcceleration.z * (1.0f - 2.0f * NextClothRandom01());
        const Vector3f a = m_ExternalAcceleration + r;
        // A non-finite setting would poison every vertex: the cloth gets none.
        cloth->GetSettings().externalAcceleration = Finite3(a) ? a : Vector3f(0, 0, 0);
        if (m_WakeNeeded && !m_EnginePaused)
            cloth->WakeUp();
    }
    // Cleared even while paused: the request can be dropped then, since ResumeSimulation wakes the
    // cloth anyway.
    m_WakeNeeded = false;
}

// Describes a new cloth from the stored fields. The accelerations start at zero and are filled in
// by the first FixedUpdate, and the flags are built up from 0, so bits from an earlier instance do
// not carry over.
void Cloth::SetupClothDesc(KitClothSettings& settings, uint32_t& flags)
{
    settings.thickness = m_Thickness;
    settings.bendingStiffness = m_BendingStiffness;
    settings.stretchingStiffness = m_StretchingStiffness;
    settings.damping = m_Damping;
    settings.randomAcceleration = Vector3f(0, 0, 0);
    settings.externalAcceleration = Vector3f(0, 0, 0);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        settings.gravity = manager->GetGravity();
    flags = 0;
    if (m_BendingStiffness > 0.0f)
        flags |= kClothBending;
    if (m_Damping > 0.0f)
        flags |= kClothDamping;
    if (m_UseGravity)
        flags |= kClothGravity;
    if (m_SelfCollision)
        flags |= kClothSelfCollision;
}

// Drops the instance and zeroes the vertex and index counts. The pause count is kept, because it
// belongs to the component and has to apply to the next instance as well.
void Cloth::Cleanup()
{
    if (m_Instance)
    {
        if (m_Instance->scene != nullptr && m_Instance->cloth)
            m_Instance->scene->RemoveCloth(*m_Instance->cloth);
        m_Instance.reset();
    }
    m_EnginePaused = false;
    m_NumVertices = m_NumVerticesFromKit = m_NumVerticesForRendering = 0;
    m_NumIndices = m_NumIndicesFromKit = m_NumIndicesForRendering = 0;
    m_NumParentIndices = 0;
}

void Cloth::Deactivate(int deactivateMode)
{
    Behaviour::Deactivate(deactivateMode);
    Cleanup();
}

// With a live instance, the loaded fields go through the setters, which clamp the numbers and push
// them to the solver. Then the game object decides: inactive drops the instance, active without
// one builds it, and active with one just asks for a wake-up.
void Cloth::AwakeFromLoad(int awakeMode)
{
    if (m_Instance)
    {
        SetThickness(m_Thickness);
        SetBendingStiffness(m_BendingStiffness);
        SetStretchingStiffness(m_StretchingStiffness);
        SetDamping(m_Damping);
        if (!Finite3(m_ExternalAcceleration) || !Finite3(m_RandomAcceleration))
            m_WakeNeeded = true;
        SetUseGravity(m_UseGravity);
        SetSelfCollision(m_SelfCollision);
    }
    Behaviour::AwakeFromLoad(awakeMode);
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        Cleanup();
    else if (m_Instance)
        m_WakeNeeded = true;
    else
        Create();
    // A component loaded as disabled has not been through SetEnabled, so its one count is added
    // here, and only while the count is still 0. PauseSimulation follows because a cloth that
    // Create has just built has not been paused yet.
    if (!GetEnabled() && m_PauseCount == 0)
        m_PauseCount = 1;
    if (m_PauseCount != 0)
        PauseSimulation();
}

// ---- mesh data

bool Cloth::SetupMeshData(bool transformToWorld, bool skinned, int multiplier)
{
    // Fills the welded vertices and indices the solver works on, the table m_Remap from mesh
    // vertex to welded vertex, and the arrays that are drawn. The multiplier sets the room for
    // tearing: 2 doubles the vertex and index space, 1 adds none. False means there was no mesh or
    // the extraction failed.
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
        return false;
    std::vector<uint16_t> remap;
    if (!ExtractCollisionMeshData(*mesh, m_Vertices, m_Indices, remap))
        return false;
    m_Remap = remap;
    const uint32_t meshVertices = mesh->GetVertexCount();
    m_NumVertices = uint32_t(m_Vertices.size());
    const uint32_t indexCount = uint32_t(m_Indices.size());
    const uint32_t channels = mesh->GetAvailableChannels();
    const bool hasUV = (channels & ChannelBit(kChannelTexCoord0)) != 0;
    const bool hasUV2 = (channels & ChannelBit(kChannelTexCoord1)) != 0;
    const bool hasColor = (channels & ChannelBit(kChannelColor)) != 0;
    const bool hasNormals = (channels & ChannelBit(kChannelNormal)) != 0;
    const bool hasTangents = (channels & ChannelBit(kChannelTangent)) != 0;
    std::vector<Vector2f> uv(hasUV ? meshVertices : 0), uv2(hasUV2 ? meshVertices : 0);
    std::vector<ColorRGBA32> colors(hasColor ? meshVertices : 0);
    if (hasUV)
        mesh->GetUv(0, uv.data());
    if (hasUV2)
        mesh->GetUv(1, uv2.data());
    if (hasColor)
        mesh->GetColors32(colors.data());
    // Later code indexes the table by mesh vertex, so one of any other length is treated as no
    // table at all.
    if (m_Remap.size() != meshVertices)
        m_Remap.clear();

    // The table stays only where a welded vertex stands for mesh vertices
    // that differ in what is drawn.
    if (!skinned && !m_Remap.empty())
    {
        bool differs = false;
        for (uint32_t i = m_NumVertices; i < meshVertices && !differs; ++i)
        {
            const uint32_t j = m_Remap[i];
            if (hasUV && !(uv[i] == uv[j]))
                differs = true;
            if (hasUV2 && !(uv2[i] == uv2[j]))
                differs = true;
            if (hasColor && std::memcmp(&colors[i], &colors[j], sizeof(ColorRGBA32)) != 0)
                differs = true;
        }
        if (!differs)
            std::vector<uint16_t>().swap(m_Remap);
    }

    // These sizes are room, not content: 100 welded vertices with a multiplier of 2 give arrays of
    // 200, the upper half waiting for torn vertices. The parent table is kept only with such room;
    // an empty one stops ProcessTornVertices at its first test.
    const uint32_t m = uint32_t(std::max(1, multiplier));
    const uint32_t vmax = std::max({m_NumVertices, m_NumVerticesFromKit, m_NumVertices * m});
    const uint32_t imax = std::max(indexCount, indexCount * m);
    m_Vertices.resize(vmax, Vector3f(0, 0, 0));
    m_Normals.assign(vmax, Vector3f(0, 0, 0));
    m_Indices.resize(imax, 0);
    if (m >= 2)
        m_ParentIndices.assign(vmax, 0);
    else
        std::vector<uint16_t>().swap(m_ParentIndices);

    uint32_t renderSize = vmax;
    if (!m_Remap.empty() && !skinned)
    {
        std::vector<int32_t> tris;
        mesh->GetTriangles(tris);
        const uint32_t t = uint32_t(tris.size());
        m_RenderIndices.assign(size_t(m - 1) * indexCount + t, 0);
        for (uint32_t i = 0; i < t; ++i)
            m_RenderIndices[i] = uint16_t(tris[i]);
        // The render vertices are the mesh's own plus tearing room counted in welded vertices: 100
        // welded, 120 in the mesh and a multiplier of 2 give 220.
        renderSize = (m - 1) * m_NumVertices + meshVertices;
        // With lists of equal length, corner i is taken to be the same corner in the kit's and the
        // mesh's triangles. Without that, a moved kit corner cannot be traced to a drawn one.
        m_RenderFollowsKit = t == indexCount;
        m_RenderPositions.assign(renderSize, Vector3f(0, 0, 0));
        m_RenderNormals.assign(renderSize, Vector3f(0, 0, 0));
        m_NumVerticesForRendering = meshVertices;
        m_NumIndicesForRendering = t;
        m_DrawPositions = &m_RenderPositions;
        m_DrawNormals = &m_RenderNormals;
        m_DrawIndices = &m_RenderIndices;
    }
    else
    {
        // Without a table the solver's arrays are drawn directly through the pointers. Swapping
        // with an empty vector gives the memory back, which clear() is not bound to do.
        std::vector<Vector3f>().swap(m_RenderPositions);
        std::vector<Vector3f>().swap(m_RenderNormals);
        std::vector<uint16_t>().swap(m_RenderIndices);
        m_DrawPositions = &m_Vertices;
        m_DrawNormals = &m_Normals;
        m_DrawIndices = &m_Indices;
        m_RenderFollowsKit = false;
        m_NumVerticesForRendering = m_NumVertices;
        m_NumIndicesForRendering = indexCount;
    }
    m_NumIndices = indexCount;
    m_NumIndicesFromKit = indexCount;

    if (!hasNormals)
        WarningStringObject("Cloth simulation requires normals!", GetInstanceID());
    else
    {
        std::vector<Vector3f> normals(meshVertices);
        mesh->GetNormals(normals.data());
        // Several mesh vertices can share one welded vertex; the last of them in mesh order sets
        // its normal.
        if (!m_Remap.empty())
            for (uint32_t i = 0; i < meshVertices; ++i)
                m_Normals[m_Remap[i]] = normals[i];
        else
            std::copy(normals.begin(), normals.begin() + std::min(m_NumVertices, meshVertices), m_Normals.begin());
    }

    const uint32_t copyCount = std::min(m_NumVerticesForRendering, meshVertices);
    auto fill = [&](auto& array, const auto& source, bool has) {
        using Array = std::decay_t<decltype(array)>;
        // Arrays are sized for the torn vertices to come and not just for the mesh, because
        // ProcessTornVertices writes into the spare entries. A skinned cloth or a missing channel
        // leaves the array empty, and the size checks there skip it.
        if (skinned || !has)
        {
            Array().swap(array);
            return;
        }
        array.assign(renderSize, typename Array::value_type());
        std::copy(source.begin(), source.begin() + copyCount, array.begin());
    };
    fill(m_UVs, uv, hasUV);
    fill(m_UV2s, uv2, hasUV2);
    fill(m_Colors, colors, hasColor);
    std::vector<Vector4f> tangents(hasTangents ? meshVertices : 0);
    if (hasTangents)
        mesh->GetTangents(tangents.data());
    fill(m_Tangents, tangents, hasTangents);

    // Here the solver gets its vertices in world space. Positions take the full matrix, while
    // normals and tangents take the one without scale, which would distort their directions. A
    // tangent's w is carried over untouched because it is a handedness sign, not part of the
    // direction.
    if (transformToWorld)
    {
        Transform& t = *GetGameObject().QueryTransform();
        const Matrix4x4f local = t.GetLocalToWorldMatrix();
        const Matrix4x4f rotation = t.GetLocalToWorldMatrixNoScale();
        for (uint32_t i = 0; i < m_NumVertices; ++i)
            m_Vertices[i] = local.MultiplyPoint3(m_Vertices[i]);
        if (hasNormals)
            for (uint32_t i = 0; i < m_NumVertices; ++i)
                m_Normals[i] = rotation.MultiplyVector3(m_Normals[i]);
        for (Vector4f& tangent : m_Tangents)
        {
            Vector3f v = rotation.MultiplyVector3(Vector3f(tangent.x, tangent.y, tangent.z));
            const float length = Magnitude(v);
            v = length > 1e-5f ? v / length : Vector3f(0, 0, 0);
            tangent = Vector4f(v.x, v.y, v.z, tangent.w);
        }
        // Equal counts mean that nothing is torn yet.
        m_NumVerticesFromKit = m_NumVertices;
    }
    return true;
}

// Widens the 16-bit indices into a temporary for the description. The description just points at
// the arrays, so that temporary has to live until the cooking call returns. Only the first
// m_NumIndices entries go in; whatever follows in m_Indices is spare room.
bool Cloth::CookClothMesh(bool tearable, KitClothMesh& out)
{
    std::vector<uint32_t> triangles(m_Indices.begin(), m_Indices.begin() + m_NumIndices);
    KitClothMeshDesc desc;
    desc.points = m_Vertices.data();
    desc.pointCount = m_NumVertices;
    desc.triangles = triangles.data();
    desc.indexCount = m_NumIndices;
    desc.flags = kKitClothMesh16BitIndices | (tearable ? uint32_t(kKitClothMeshTearable) : 0u);
    std::string error;
    if (!CookKitClothMesh(desc, out, error))
    {
        ErrorStringObject("Failed cooking cloth", GetInstanceID());
        return false;
    }
    return true;
}

// Copies the solver's state into arrays of fixed size, each copy cut to the smaller side so that
// it cannot run past the room. m_NumVertices must not be raised here: the gap between it and
// m_NumVerticesFromKit tells the tear handling how many vertices are new.
void Cloth::ReceiveKitOutput()
{
    KitCloth* cloth = GetKitCloth();
    if (cloth == nullptr)
        return;
    const std::vector<Vector3f>& positions = cloth->GetPositions();
    const size_t n = std::min(positions.size(), m_Vertices.size());
    std::copy(positions.begin(), positions.begin() + n, m_Vertices.begin());
    const std::vector<Vector3f> normals = cloth->ComputeNormals();
    std::copy(normals.begin(), normals.begin() + std::min(normals.size(), m_Normals.size()), m_Normals.begin());
    m_NumVerticesFromKit = uint32_t(n);
    // Tearing rewrites triangles in place and names each new vertex's parent.
    const std::vector<uint16_t>& triangles = cloth->GetTriangles();
    const size_t indexCount = std::min(triangles.size(), m_Indices.size());
    std::copy(triangles.begin(), triangles.begin() + indexCount, m_Indices.begin());
    m_NumIndicesFromKit = std::max(uint32_t(indexCount), m_NumIndices);
    if (!m_ParentIndices.empty())
    {
        const std::vector<uint16_t>& parents = cloth->GetParentIndices();
        const size_t parentCount = std::min({parents.size(), m_ParentIndices.size(), n});
        std::copy(parents.begin(), parents.begin() + parentCount, m_ParentIndices.begin());
        m_NumParentIndices = uint32_t(parentCount);
    }
}

// Gives the vertices that tearing added since the last call their drawn attributes, then closes
// the gap between the two counts. With 100 known and 103 from the kit, k is 3 and vertices 100 to
// 102 are filled. If the parent table or the render room is too small, it returns with the counts
// unchanged.
void Cloth::ProcessTornVertices()
{
    if (m_NumVerticesFromKit <= m_NumVertices || m_ParentIndices.size() < m_NumVerticesFromKit)
        return;
    const uint32_t k = m_NumVerticesFromKit - m_NumVertices;
    if (m_Remap.empty())
    {
        auto copyFromParent = [&](auto& array) {
            if (array.size() < m_NumVerticesFromKit)
                return;
            for (uint32_t j = 0; j < k; ++j)
            {
                const uint16_t parent = m_ParentIndices[m_NumVertices + j];
                // A parent can itself be a torn vertex, so it has to come earlier in the array:
                // going upwards, its attributes are already in place. Any other parent is skipped.
                if (parent < m_NumVertices + j)
                    array[m_NumVertices + j] = array[parent];
            }
        };
        copyFromParent(m_UVs);
        copyFromParent(m_UV2s);
        copyFromParent(m_Colors);
        copyFromParent(m_Tangents);
    }
    else
    {
        // A torn vertex takes the attributes the triangles that went with it
        // drew: those of the render vertex that most of the corners the kit
        // moved to it showed (the first of equals). Otherwise (no such
        // corner, or the mesh's triangles are not the kit's) those of the
        // first render vertex that shows the parent. Where a tear takes
        // corners from both sides of a seam, the side with fewer corners
        // draws the other side's attributes: the torn vertex has one render
        // vertex.
        const uint32_t base = uint32_t(m_Remap.size());
        // The table has one entry per render vertex, so its length is also the index of the first
        // new one. The push_back at the end of the loop keeps that true for the next tear.
        if (base + k > m_RenderPositions.size())
            return;
        const size_t corners = !m_RenderFollowsKit ? 0 : std::min<size_t>({m_NumIndices, m_NumIndicesForRendering, m_Indices.size(), m_RenderIndices.size()});
        for (uint32_t j = 0; j < k; ++j)
        {
            const uint16_t parent = m_ParentIndices[m_NumVertices + j];
            const auto it = std::find(m_Remap.begin(), m_Remap.begin() + base, parent);
            size_t source = it != m_Remap.begin() + base ? size_t(it - m_Remap.begin()) : 0;
            std::vector<std::pair<uint16_t, int>> votes;
            for (size_t i = 0; i < corners; ++i)
            {
                // m_RenderIndices still shows the corners as they were before the tear, while
                // m_Indices already names the new vertex. ProcessMeshData rewrites the render side
                // only after this call; doing it earlier would leave nothing to count.
                const uint16_t shown = m_RenderIndices[i];
                if (m_Indices[i] != m_NumVertices + j || shown >= base || m_Remap[shown] != parent)
                    continue;
                auto vote = std::find_if(votes.begin(), votes.end(), [&](const auto& e) { return e.first == shown; });
                if (vote == votes.end())
                    votes.push_back({shown, 1});
                else
                    ++vote->second;
            }
            int best = 0;
            // If the moved corners showed render vertices 7, 12 and 7, then 7 has two votes and
            // becomes the source.
            for (const auto& [shown, count] : votes)
                if (count > best)
                {
                    best = count;
                    source = shown;
                }
            for (auto* array : {&m_UVs, &m_UV2s})
                if (array->size() > base + j)
                    (*array)[base + j] = (*array)[source];
            if (m_Colors.size() > base + j)
                m_Colors[base + j] = m_Colors[source];
            if (m_Tangents.size() > base + j)
                m_Tangents[base + j] = m_Tangents[source];
            m_Remap.push_back(uint16_t(m_NumVertices + j));
        }
    }
    m_NumVertices = m_NumVerticesFromKit;
    m_NumVerticesForRendering += k;
}

// Brings the drawn arrays in line with the solver's. Torn vertices come first, as they extend
// m_Remap, which the rest reads. Without a table the drawn arrays are the solver's own, and only
// the index counts can need an update. With one, render vertex r copies position and normal from
// kit vertex m_Remap[r], so the copies along a seam stay together.
void Cloth::ProcessMeshData()
{
    ProcessTornVertices();
    if (m_Remap.empty())
    {
        if (m_NumIndicesFromKit > m_NumIndices)
            m_NumIndices = m_NumIndicesForRendering = std::min<uint32_t>(m_NumIndicesFromKit, uint32_t(m_Indices.size()));
        return;
    }
    const size_t count = std::min<size_t>({m_Remap.size(), m_RenderPositions.size(), size_t(m_NumVerticesForRendering)});
    for (size_t r = 0; r < count; ++r)
    {
        const uint16_t v = m_Remap[r];
        if (v >= m_Vertices.size())
            continue;
        m_RenderPositions[r] = m_Vertices[v];
        m_RenderNormals[r] = m_Normals[v];
    }
    // The kit's triangles follow the mesh's own, in order: a corner the kit
    // moved to a torn vertex moves to the render vertex that shows it (the
    // last one, the torn vertices' own).
    const size_t corners = !m_RenderFollowsKit ? 0 : std::min<size_t>({m_NumIndices, m_NumIndicesForRendering, m_Indices.size(), m_RenderIndices.size()});
    for (size_t i = 0; i < corners; ++i)
    {
        const uint16_t kit = m_Indices[i];
        const uint16_t shown = m_RenderIndices[i];
        // A corner whose render vertex already shows the right kit vertex stays as it is, and so
        // keeps the side of the seam it was drawn from.
        if (shown < count && m_Remap[shown] == kit)
            continue;
        const auto it = std::find(m_Remap.rbegin(), m_Remap.rend(), kit);
        // Turns the reverse position into a forward index: in a table of 5, a match in the last
        // entry gives 5 - 0 - 1 = 4.
        if (it != m_Remap.rend())
            m_RenderIndices[i] = uint16_t(m_Remap.rend() - it - 1);
    }
    if (m_NumIndicesFromKit > m_NumIndices)
    {
        // New kit triangles name kit vertices: each is drawn with the render
        // vertex that shows it (the first one found), within the room the
        // render index buffer has.
        for (uint32_t i = m_NumIndices; i < m_NumIndicesFromKit && i < m_Indices.size(); ++i)
        {
            if (m_NumIndicesForRendering >= m_RenderIndices.size())
                break;
            const auto it = std::find(m_Remap.begin(), m_Remap.end(), m_Indices[i]);
            const uint16_t render = it != m_Remap.end() ? uint16_t(it - m_Remap.begin()) : 0;
            m_RenderIndices[m_NumIndicesForRendering++] = render;
        }
        m_NumIndices = m_NumIndicesFromKit;
    }
}

// ---- InteractiveCloth

template<class TransferFunction>
void ClothAttachment::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Collider, "m_Collider");
    transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
    transfer.Transfer(m_Tearable, "m_Tearable");
}

InteractiveCloth::InteractiveCloth(MemoryLabel label, ObjectCreationMode mode)
    : Cloth(label, mode)
{
}

// Runs before ~Cloth, so StepAll's list has lost this cloth by the time its instance is destroyed.
InteractiveCloth::~InteractiveCloth()
{
    auto& all = InteractiveCloths();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

template<class TransferFunction>
void InteractiveCloth::TransferFields(TransferFunction& transfer)
{
    Cloth::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}

TEVLO_IMPLEMENT_TRANSFERS(InteractiveCloth);

void InteractiveCloth::Reset()
{
    Cloth::Reset();
    m_Friction = 0.5f;
    m_Density = 1.0f;
    m_Pressure = 0.0f;
    m_CollisionResponse = 0.0f;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
    m_TearFactor = 0.0f;
}

void InteractiveCloth::SetFriction(float value)
{
    value = ClampSetting(value, false, true);
    if (value != m_Friction)
    {
        m_Friction = value;
        m_WakeNeeded = true;
    }
    if (m_Instance)
    {
        m_Instance->friction = m_Friction;
        ApplyFlags(*m_Instance, *this);
    }
}

// A new density is applied by building the cloth again through Create, which also undoes any
// tears. Comparing with the density the instance was built with keeps an unchanged value, as on
// loading, from causing that.
void InteractiveCloth::SetDensity(float value)
{
    value = ClampSetting(value, true, false);
    if (value != m_Density)
    {
        m_Density = value;
        m_WakeNeeded = true;
    }
    if (m_Instance && m_Instance->density != m_Density)
        Create();
}

void InteractiveCloth::SetPressure(float value)
{
    value = ClampSetting(value, false, false);
    if (value != m_Pressure)
    {
        m_Pressure = value;
        m_WakeNeeded = true;
    }
    if (!m_Instance)
        return;
    // A torn cloth no longer holds pressure: the bit stays off, though the field keeps its value,
    // until Create clears m_Torn.
    if (m_Pressure > 0.0f && !m_Torn)
    {
        m_Instance->pressure = m_Pressure;
        SetFlag(kClothPressure, true);
    }
    else
        SetFlag(kClothPressure, false);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    value = ClampSetting(value, false, false);
    if (value != m_CollisionResponse)
    {
        m_CollisionResponse = value;
        m_WakeNeeded = true;
    }
    if (!m_Instance)
        return;
    if (m_CollisionResponse > 0.0f)
        m_Instance->collisionResponse = m_CollisionResponse;
    SetFlag(kClothTwoWayCollision, m_CollisionResponse > 0.0f);
}

// Turning tearing on or off needs a rebuild, because the spare vertex and index room is set aside
// in Create. A change between two non-zero values just updates the solver, which is given the
// factor plus one: 0.5 arrives as 1.5.
void InteractiveCloth::SetTearFactor(float value)
{
    value = ClampSetting(value, false, false);
    if (value != m_TearFactor)
    {
        m_TearFactor = value;
        m_WakeNeeded = true;
    }
    if (!m_Instance)
        return;
    if (((m_Instance->flags & kClothTearable) != 0) != (m_TearFactor > 0.0f))
        Create();
    else if (m_TearFactor > 0.0f)
    {
        m_Instance->tearFactor = m_TearFactor + 1.0f;
        ApplyFlags(*m_Instance, *this);
    }
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    value = ClampSetting(value, false, false);
    if (value != m_AttachmentTearFactor)
    {
        m_AttachmentTearFactor = value;
        m_WakeNeeded = true;
    }
    if (m_Instance && m_AttachmentTearFactor > 0.0f)
    {
        m_Instance->attachmentTearFactor = m_AttachmentTearFactor + 1.0f;
        ApplyFlags(*m_Instance, *this);
    }
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    value = ClampSetting(value, false, true);
    if (value != m_AttachmentResponse)
    {
        m_AttachmentResponse = value;
        m_WakeNeeded = true;
    }
    if (m_Instance)
    {
        m_Instance->attachmentResponse = m_AttachmentResponse;
        ApplyFlags(*m_Instance, *this);
    }
}

// A changed mesh is rebuilt before anything else. The two setters that may themselves rebuild
// stand last, so that Create then copies fields of this class that the others have already
// clamped.
void InteractiveCloth::AwakeFromLoad(int awakeMode)
{
    if (m_Instance)
    {
        if (m_Mesh != PPtr<Mesh>(m_BuiltFrom))
            Create();
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Cloth::AwakeFromLoad(awakeMode);
}

// Builds the solver's cloth from the current mesh and fields. The instance is put together in a
// local and moved into m_Instance only when it is complete, so an early return leaves the
// component with no instance, not with a half-built one.
void InteractiveCloth::Create()
{
    Cleanup();
    m_BuiltFrom = m_Mesh;
    if (m_BuiltFrom == nullptr)
        return;
    m_Torn = false;
    if (!SetupMeshData(true, false, m_TearFactor > 0.0f ? 2 : 1))
        return;
    auto instance = std::make_unique<ClothInstance>();
    if (!CookClothMesh(true, instance->mesh))
        return;
    instance->meshFlags = instance->mesh.flags;
    KitClothSettings settings;
    SetupClothDesc(settings, instance->flags);
    instance->density = m_Density;
    instance->pressure = m_Pressure;
    instance->friction = m_Friction;
    if (m_TearFactor > 0.0f)
        instance->tearFactor = m_TearFactor + 1.0f;
    instance->collisionResponse = m_CollisionResponse;
    instance->attachmentTearFactor = m_AttachmentTearFactor + 1.0f;
    instance->attachmentResponse = m_AttachmentResponse;
    if (m_Pressure > 0.0f)
        instance->flags |= kClothPressure;
    if (m_CollisionResponse > 0.0f)
        instance->flags |= kClothTwoWayCollision;
    if (m_TearFactor > 0.0f)
        instance->flags |= kClothTearable;
    settings.density = m_Density;
    // The cooked rest shape is already in world space.
    instance->cloth = std::make_unique<KitCloth>(instance->mesh, settings);
    m_Instance = std::move(instance);
    ApplyFlags(*m_Instance, *this);
    auto& all = InteractiveCloths();
    if (std::find(all.begin(), all.end(), this) == all.end())
        all.push_back(this);
    // This comes last because AttachToCollider needs the finished instance, both for the vertex
    // positions and to store the pins.
    for (const ClothAttachment& attachment : m_AttachedColliders)
        AttachToCollider(attachment.m_Collider, attachment.m_Tearable, attachment.m_TwoWayInteraction);
}

// Pins each vertex inside the collider's bounding box, widened by the thickness. With an extent of
// 0.5 around the origin and a thickness of 0.2 the limit is 0.7, so a vertex at x 0.6 can be
// pinned and one at 0.8 cannot. The test uses this box and not the surface, so a turned collider
// also catches vertices beside it. True means the collider had a shape, even if no vertex was
// caught.
bool InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
{
    KitCloth* cloth = GetKitCloth();
    if (collider == nullptr || cloth == nullptr)
        return false;
    collider->GetOrCreateShape();
    if (collider->GetShape() == nullptr)
        return false;
    const ColliderBounds bounds = collider->GetBounds();
    const float margin = std::max(m_Thickness, 0.0f);
    const Vector3f mn = bounds.center - bounds.extent - Vector3f(margin, margin, margin);
    const Vector3f mx = bounds.center + bounds.extent + Vector3f(margin, margin, margin);
    const KitPose toShape = InversePose(collider->GetShape()->GetGlobalPose());
    const std::vector<Vector3f>& positions = cloth->GetPositions();
    for (uint32_t i = 0; i < positions.size(); ++i)
    {
        const Vector3f p = positions[i];
        if (p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z)
        {
            const uint32_t flags = (twoWay ? uint32_t(kKitClothAttachmentTwoWay) : 0u) | (tearable ? uint32_t(kKitClothAttachmentTearable) : 0u);
            cloth->AttachVertex(i, p, flags);
            // The place is kept in the shape's own space, so that FollowAttachments can carry the
            // vertex along when the shape moves or turns.
            m_Instance->pins.push_back({PPtr<Collider>(collider), i, TransformPoint(toShape, p), flags});
        }
    }
    m_WakeNeeded = true;
    return true;
}

// Moves the pinned vertices to where their colliders are now. It needs an instance, which StepAll
// has checked, and has to run after GatherColliders, which empties the body list that this adds
// to. Pins without a shape stay in the list, so they are followed again should the collider get a
// new one.
void InteractiveCloth::FollowAttachments()
{
    KitCloth* cloth = GetKitCloth();
    for (const ClothInstance::Pin& pin : m_Instance->pins)
    {
        Collider* collider = pin.collider;
        KitShape* shape = collider != nullptr ? collider->GetShape() : nullptr;
        // A collider that went away lets its vertices go.
        if (shape == nullptr)
        {
            cloth->FreeVertex(pin.vertex);
            continue;
        }
        // A two-way attachment's dynamic body takes the cloth's pull, under
        // the same tags as the bodies of this step's colliders.
        int body = -1;
        if ((pin.flags & kKitClothAttachmentTwoWay) != 0 && shape->GetActor().IsDynamic())
        {
            KitActor* actor = &shape->GetActor();
            // Each body appears once in the list. When it is missing, the search ends past the
            // last entry, so the index worked out from it is the slot the push then fills: with
            // two bodies listed, a new one gets 2.
            const auto it = std::find(m_Instance->bodies.begin(), m_Instance->bodies.end(), actor);
            body = int(it - m_Instance->bodies.begin());
            if (it == m_Instance->bodies.end())
                m_Instance->bodies.push_back(actor);
        }
        if (!cloth->AttachVertex(pin.vertex, TransformPoint(shape->GetGlobalPose(), pin.local), pin.flags, body))
            cloth->FreeVertex(pin.vertex);
    }
}

// Drops the pins whose vertices the solver tore loose; if they were kept, the next
// FollowAttachments would attach them again.
void InteractiveCloth::ReleaseTornAttachments()
{
    const std::vector<uint32_t>& torn = GetKitCloth()->GetTornAttachments();
    if (torn.empty())
        return;
    std::vector<ClothInstance::Pin>& pins = m_Instance->pins;
    pins.erase(std::remove_if(pins.begin(), pins.end(),
                              [&](const ClothInstance::Pin& pin) { return std::find(torn.begin(), torn.end(), pin.vertex) != torn.end(); }),
               pins.end());
}

void InteractiveCloth::FixedUpdate()
{
    Cloth::FixedUpdate();
    if (m_Instance && m_NumVerticesFromKit > m_NumVertices)
    {
        // Pressure goes off at the first tear, and m_Torn keeps SetPressure from turning it on
        // again before a rebuild.
        m_Torn = true;
        SetFlag(kClothPressure, false);
    }
}

void InteractiveCloth::ProcessMeshData()
{
    // Checked before the base call, which raises m_NumVertices and so hides the tear.
    if (m_NumVerticesFromKit > m_NumVertices)
    {
        m_Torn = true;
        SetFlag(kClothPressure, false);
    }
    Cloth::ProcessMeshData();
}

void InteractiveCloth::PauseSimulation()
{
    Cloth::PauseSimulation();
    SetFlag(kClothStatic | kClothDisableCollision, true);
}

void InteractiveCloth::ResumeSimulation()
{
    Cloth::ResumeSimulation();
    SetFlag(kClothStatic | kClothDisableCollision, false);
}

namespace
{
// The hull's face planes carried into the world.
void AddConvexShape(KitCloth& cloth, const KitShape& shape, const KitPose& pose, int body)
{
    const KitConvexMesh* hull = shape.GetConvexMesh();
    if (hull == nullptr)
        return;
    std::vector<Vector3f> normals;
    std::vector<float> offsets;
    for (int k = 0; k < hull->GetPlaneCount(); ++k)
    {
        Vector3f normal;
        float offset = 0.0f;
        if (!hull->GetPlane(k, normal, offset))
            continue;
        const Vector3f world = RotateVectorByQuat(pose.rotation, normal);
        normals.push_back(world);
        // Turning a plane about the origin keeps its offset, and moving it adds the shift along
        // the normal: an offset of 0.5 along x, with the shape at x 3, becomes 3.5.
        offsets.push_back(offset + Dot(world, pose.position));
    }
    cloth.AddConvexCollider(normals.data(), offsets.data(), uint32_t(normals.size()), body);
}

} // namespace

// Hands the solver the colliders near the cloth, converted by shape kind and placed in the world.
// Body numbers index m_Instance->bodies and hold only until the next call; -1 marks a collider
// whose body takes nothing back.
void InteractiveCloth::GatherColliders()
{
    KitCloth* cloth = GetKitCloth();
    // Both lists are emptied before any return, so a cloth with collisions off does not keep
    // colliders or body numbers from an earlier step.
    cloth->ClearColliders();
    m_Instance->bodies.clear();
    KitScene* scene = GetDynamicsScene();
    if (scene == nullptr || (m_Instance->flags & kClothDisableCollision) != 0)
        return;
    const std::vector<Vector3f>& positions = cloth->GetPositions();
    if (positions.empty())
        return;
    Vector3f mn = positions[0], mx = positions[0];
    for (const Vector3f& p : positions)
    {
        mn = Min(mn, p);
        mx = Max(mx, p);
    }
    // Reach what the cloth can meet within a step of free fall.
    const float margin = std::max(m_Thickness, 0.0f) + 1.0f;
    mn -= Vector3f(margin, margin, margin);
    mx += Vector3f(margin, margin, margin);
    if (!Finite3(mn) || !Finite3(mx))
        return;
    uint32_t mask = 0xFFFFFFFFu;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        mask = manager->GetLayerCollisionMask(int(GetGameObject().GetLayer()));
    std::vector<KitShape*> shapes;
    scene->OverlapBounds(mn, mx, mask, kKitQueryAll | kKitQuerySkipTriggers, shapes);
    const bool twoWay = (m_Instance->flags & kClothTwoWayCollision) != 0;
    for (KitShape* shape : shapes)
    {
        const int kind = shape->GetKind();
        // A dynamic body takes back what the cloth gives it.
        int body = -1;
        if (twoWay && shape->GetActor().IsDynamic())
        {
            KitActor* actor = &shape->GetActor();
            const auto it = std::find(m_Instance->bodies.begin(), m_Instance->bodies.end(), actor);
            body = int(it - m_Instance->bodies.begin());
            if (it == m_Instance->bodies.end())
                m_Instance->bodies.push_back(actor);
        }
        const KitPose pose = shape->GetGlobalPose();
        if (kind == kKitShapeSphere)
            cloth->AddSphereCollider(pose.position, shape->GetRadius(), body);
        else if (kind == kKitShapeBox)
            cloth->AddBoxCollider(pose.position, pose.rotation, shape->GetBoxHalfExtents(), body);
        else if (kind == kKitShapeMesh)
        {
            // Only the triangles whose bounds meet the cloth's.
            const KitTriangleMesh* mesh = shape->GetTriangleMesh();
            const int count = mesh != nullptr ? mesh->GetTriangleCount() : 0;
            for (int t = 0; t < count; ++t)
            {
                Vector3f c[3];
                if (!mesh->GetTriangle(t, c))
                    continue;
                for (Vector3f& corner : c)
                    corner = TransformPoint(pose, corner);
                const Vector3f lo = Min(Min(c[0], c[1]), c[2]), hi = Max(Max(c[0], c[1]), c[2]);
                if (lo.x > mx.x || hi.x < mn.x || lo.y > mx.y || hi.y < mn.y || lo.z > mx.z || hi.z < mn.z)
                    continue;
                cloth->AddTriangleCollider(c[0], c[1], c[2], body);
            }
        }
        else if (kind == kKitShapeCapsule)
        {
            const float h = shape->GetHeight() * 0.5f;
            cloth->AddCapsuleCollider(TransformPoint(pose, Vector3f(0, h, 0)), TransformPoint(pose, Vector3f(0, -h, 0)), shape->GetRadius(), body);
        }
        else if (kind == kKitShapeConvex)
            AddConvexShape(*cloth, *shape, pose, body);
        else if (kind == kKitShapeWheel)
        {
            // The tyre as a ball of the wheel's radius where the suspension
            // holds the wheel now.
            Vector3f point, normal;
            float suspension = 0.0f;
            shape->GetWheelContact(point, normal, suspension);
            const Vector3f up = RotateVectorByQuat(pose.rotation, Vector3f(0, 1, 0));
            cloth->AddSphereCollider(pose.position - up * suspension, shape->GetWheel().radius, body);
        }
        else if (kind == kKitShapeHeightField)
            cloth->AddHeightFieldCollider(*shape, body);
    }
}

// Steps the built cloths that are awake. Colliders and pins must be in place before Simulate; torn
// pins are dropped and results copied after it. The impulses are applied while the body list they
// index is still the one from this step.
void InteractiveCloth::StepAll(float deltaTime)
{
    // A copy: a cloth may rebuild itself while the others step.
    const std::vector<InteractiveCloth*> cloths = InteractiveCloths();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    for (InteractiveCloth* cloth : cloths)
    {
        KitCloth* kit = cloth->GetKitCloth();
        // A sleeping cloth is skipped altogether, so its pins do not follow their colliders until
        // something wakes it.
        if (kit == nullptr || kit->IsSleeping())
            continue;
        // The main scene's gravity, as it is now.
        if (manager != nullptr)
            kit->GetSettings().gravity = manager->GetGravity();
        cloth->GatherColliders();
        cloth->FollowAttachments();
        kit->Simulate(deltaTime);
        cloth->ReleaseTornAttachments();
        cloth->ReceiveKitOutput();
        // Entries with a negative number belong to no listed body, and a non-finite impulse is
        // left out because it would spoil the body's motion.
        for (const KitClothBodyImpulse& entry : kit->GetBodyImpulses())
            if (entry.body >= 0 && size_t(entry.body) < cloth->m_Instance->bodies.size() && std::isfinite(SqrMagnitude(entry.impulse)))
                cloth->m_Instance->bodies[size_t(entry.body)]->AddForce(entry.impulse, kKitImpulse);
    }
}
} // namespace Tevlo
