/*
 * Draws a ribbon along the path a game object has taken. A transform message marks the renderer as
 * moved; UpdateRenderer then drops aged points and records the new position, and Render turns the
 * points into a camera-facing strip. Points and times are parallel queues, newest at the front,
 * and must change together. The trail box is shared too: updates only enlarge it, Render replaces
 * it with the exact one, and UpdateTransformInfo derives the bounds from it.
 */
#include "Runtime/Meshes/TrailRenderer.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/LineSerialization.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// The cast relies on the registration below, which ties this callback to this class's ID.
void HandleTransformChanged(Object* receiver, int, MessageData&) { static_cast<TrailRenderer*>(receiver)->OnTransformChangedTrail(); }

struct SerializedGradient
{
    // Five separately named fields, not an array, so the names and their order are part of the
    // stored format.
    SerializedColor32 colors[5];
    static const char* GetTypeString() { return "Gradient"; }
    template<class T>
    void Transfer(T& transfer)
    {
        static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(colors[i], kNames[i]);
    }
};

// Compares bits, not values, so a box holding NaN still equals itself and does not report new
// bounds at every draw.
bool SameBits(const MinMaxAABB& a, const MinMaxAABB& b) { return std::memcmp(&a, &b, sizeof(MinMaxAABB)) == 0; }
} // namespace

TrailRenderer::TrailRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererTrail, label, mode) {}

void TrailRenderer::InitializeClass()
{
    // Callbacks are added only while the dispatcher is not yet initialized; otherwise the call
    // does nothing.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
            dispatcher->RegisterMessageCallback(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
}

template<class TransferFunction>
void TrailRenderer::TransferFields(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        transfer.Transfer(m_Time, "m_Time", 0x800);
        transfer.Transfer(m_StartWidth, "m_StartWidth", 0x800);
        transfer.Transfer(m_EndWidth, "m_EndWidth", 0x800);
        // One path serves reading and writing: the colours are packed into a local, transferred,
        // and unpacked again. A read replaces the local's content in between, which is how loaded
        // colours reach m_Colors.
        SerializedGradient gradient;
        for (int i = 0; i < 5; ++i)
            gradient.colors[i].rgba = PackColor(m_Colors[i]);
        transfer.Transfer(gradient, "m_Colors", 0x800);
        for (int i = 0; i < 5; ++i)
            m_Colors[i] = UnpackColor(gradient.colors[i].rgba);
        transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
        transfer.Transfer(m_Autodestruct, "m_Autodestruct");
        if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
            if (!m_Autodestruct)
                m_HadTrail = false;
    }
}

TEVLO_IMPLEMENT_TRANSFERS(TrailRenderer);

void TrailRenderer::Reset()
{
    Renderer::Reset();
    // Four opaque white colours and a transparent fifth.
    for (int i = 0; i < 4; ++i)
        m_Colors[i] = ColorRGBA32(255, 255, 255, 255);
    m_Colors[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Makes the next update record a first point even if the object never moves.
    m_Moved = true;
    m_Points.clear();
    m_Times.clear();
}

void TrailRenderer::SetColor(int index, const ColorRGBA32& color)
{
    if (index < 0 || index >= 5)
    {
        ErrorString("TrailRenderer colour index out of bounds (0 to 4)");
        return;
    }
    m_Colors[index] = color;
}

void TrailRenderer::OnTransformChangedTrail()
{
    OnTransformChanged();
    m_Moved = true;
}

void TrailRenderer::UpdateRenderer()
{
    Renderer::UpdateRenderer();
    const TimeManager* time = GetTimeManagerPtr();
    const float now = time != nullptr ? float(time->GetCurTime()) : 0.0f;
    // The oldest point is at the back, so the loop can stop at the first one still young enough.
    // With m_Time 5, a point recorded at 2 stays at time 7 and goes just after it.
    while (!m_Times.empty() && now > m_Time + m_Times.back())
    {
        m_Times.pop_back();
        m_Points.pop_back();
    }
    if (m_Moved)
    {
        const Vector3f p = GetGameObject().QueryTransform()->GetPosition();
        // Compares squares to save the root: a distance of 0.1 is tested as 0.01. The empty check
        // comes first and also ensures that front() below has a point.
        if (m_Points.empty() || SqrMagnitude(p - m_Points.front()) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_Points.push_front(p);
            m_Times.push_front(now);
        }
        const float half = std::max(m_StartWidth, m_EndWidth) * 0.5f;
        const Vector3f h(half, half, half);
        m_TrailBox.Encapsulate(m_Points.front() - h);
        m_TrailBox.Encapsulate(m_Points.front() + h);
        BoundsChanged();
    }
    // Two points make a visible trail. Once the object rests, its points age away, and the flag
    // tells a trail that has ended from one that never began.
    if (m_Points.size() > 1)
        m_HadTrail = true;
    else if (m_Autodestruct && m_HadTrail && m_DestroyScheduled == 0)
    {
        // Once: a second delayed destruction of the same object would find
        // it already gone.
        ++m_DestroyScheduled;
        DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
    }
    // Done on every call, moved or not, because points must also expire while the object stands
    // still.
    SetQueuedForUpdate(true);
    m_Moved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    Transform& t = *GetGameObject().QueryTransform();
    m_TransformType = t.ComputeLocalToWorldMatrix(m_WorldMatrix);
    m_InverseScale = 1.0f;
    // The points are already in world space, so the box is taken as it is and the local one is
    // worked back from it, the reverse of deriving world bounds from local ones.
    m_WorldAABB = m_TrailBox.ToAABB();
    InverseTransformAABB(m_WorldAABB, t.GetPosition(), t.GetRotation(), m_LocalAABB);
}

void TrailRenderer::Render(int, const ChannelBindings& channels)
{
    const int n = int(m_Points.size());
    if (n < 2)
        return;
    Matrix4x4f worldToCamera, cameraToWorld;
    if (!GetLineCameraMatrices(worldToCamera, cameraToWorld))
        return;
    LinePointScratch points(n);
    std::copy(m_Points.begin(), m_Points.end(), points.Get());
    // The newest recorded point can lag behind by up to the minimum vertex distance. Only the copy
    // is changed, so the strip reaches the object without adding a point to the history.
    points.Get()[0] = GetGameObject().QueryTransform()->GetPosition();
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    // Two vertices a point and no indices: three points give six vertices, a strip of four
    // triangles.
    if (!vbo.GetChunk(kLineVertexChannels, uint32_t(2 * n), 0, kDrawTriangleStrip, &vertices, nullptr))
        return;
    MinMaxAABB box;
    m_Parameters.vertices = static_cast<LineVertex*>(vertices);
    m_Parameters.gradient = m_Colors;
    m_Parameters.bounds = &box;
    m_Parameters.viewMatrix = worldToCamera;
    m_Parameters.startWidth = m_StartWidth;
    m_Parameters.endWidth = m_EndWidth;
    BuildLineStrip(m_Parameters, points.Get(), n);
    // These point into the chunk and at a local variable, while m_Parameters outlives both.
    m_Parameters.vertices = nullptr;
    m_Parameters.bounds = nullptr;
    vbo.ReleaseChunk(uint32_t(2 * n), 0);
    const float half = std::max(m_StartWidth, m_EndWidth) * 0.5f;
    const Vector3f h(half, half, half);
    box.m_Min = box.m_Min - h;
    box.m_Max = box.m_Max + h;
    // Replacing the box, not enlarging it, is what lets the bounds shrink when old points expire.
    if (!SameBits(box, m_TrailBox))
    {
        m_TrailBox = box;
        BoundsChanged();
    }
    // The strip was built with the world-to-camera matrix, so the camera's matrix takes the place
    // of the object's own for this draw.
    device.SetWorldMatrix(cameraToWorld.GetPtr());
    if (const ShaderPropertyBlock* block = GetCustomProperties())
        device.SetMaterialProperties(*block);
    vbo.DrawChunk(channels);
}
