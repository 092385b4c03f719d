/*
 * Keeps a list of points with a width and colour for each end, and turns them into a strip of
 * vertices when it is drawn. Loading and the setters change this state and, where the points or
 * their space are affected, report changed bounds; UpdateTransformInfo then rebuilds the local and
 * world boxes from the points. Render works from the current points on each call and keeps no
 * geometry between draws. A line needs at least two points, and its visibility follows that count
 * after loading or resizing.
 */
#include "Runtime/Meshes/LineRenderer.h"

#include <limits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Runtime/Meshes/LineSerialization.h"

LineRenderer::LineRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererLine, label, mode)
{
    // A new line has no points yet. Reset, AwakeFromLoad or SetVertexCount turns visibility on
    // once there are enough.
    SetVisible(false);
}

// Lets data that names this field m_WorldSpace load into m_UseWorldSpace.
void LineRenderer::InitializeClass() { RegisterFieldNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace"); }

// One body serves loading, saving and type-tree building. The reference remapper goes no further
// than the base class, since the fields below hold no object references.
template<class TransferFunction>
void LineRenderer::TransferFields(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        transfer.Transfer(m_Positions, "m_Positions", 0x800);
        // The point nodes are flagged as compact values; the vector's own
        // description gives its element no flags.
        if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        {
            // back() is the node the m_Positions transfer has just added, so this block has to
            // stay directly after that call.
            TypeTree& positions = transfer.GetActiveNode()->m_Children.back();
            if (!positions.m_Children.empty() && !positions.m_Children.front().m_Children.empty())
                positions.m_Children.front().m_Children.back().m_MetaFlag |= 0x200000;
        }
        // Colours travel as packed integers through this temporary. It is filled from the members
        // first so that saving writes current values, and copied back afterwards so that loading
        // stores what was read; when saving, the copy back changes nothing.
        SerializedLineParameters parameters{m_Parameters.startWidth, m_Parameters.endWidth, {PackColor(m_Parameters.m_StartColor)},
                                            {PackColor(m_Parameters.m_EndColor)}};
        transfer.Transfer(parameters, "m_Parameters", 0x800);
        m_Parameters.startWidth = parameters.startWidth;
        m_Parameters.endWidth = parameters.endWidth;
        m_Parameters.m_StartColor = UnpackColor(parameters.startColor.rgba);
        m_Parameters.m_EndColor = UnpackColor(parameters.endColor.rgba);
        transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    }
}

TEVLO_IMPLEMENT_TRANSFERS(LineRenderer);

void LineRenderer::Reset()
{
    Renderer::Reset();
    m_UseWorldSpace = true;
    // Two points one unit apart along z meet the two-point minimum, so the line can be made
    // visible straight away.
    m_Positions = {Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
    m_Parameters.m_StartColor = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.m_EndColor = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
}

void LineRenderer::AwakeFromLoad(int awakeMode)
{
    Renderer::AwakeFromLoad(awakeMode);
    SetVisible(m_Positions.size() >= 2);
    if ((awakeMode & 1) == 0)
        BoundsChanged();
}

void LineRenderer::UpdateRenderer()
{
    Renderer::UpdateRenderer();
    if (m_BoundsDirty)
        BoundsChanged();
}

void LineRenderer::SetVertexCount(int count)
{
    // Checked before the cast below, where -1 would become an enormous size_t.
    if (count < 0)
    {
        ErrorString("LineRenderer.SetVertexCount: the count may not be negative");
        return;
    }
    // Growing from 2 to 4 keeps points 0 and 1 and appends two at the origin; shrinking drops
    // points from the end.
    m_Positions.resize(size_t(count), Vector3f(0, 0, 0));
    SetVisible(m_Positions.size() >= 2);
    BoundsChanged();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    if (index < 0 || size_t(index) >= m_Positions.size())
    {
        ErrorString(FormatString("LineRenderer.SetPosition index out of bounds! (%d of %d points)", index, int(m_Positions.size())));
        return;
    }
    m_Positions[size_t(index)] = position;
    BoundsChanged();
}

void LineRenderer::SetWidth(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
}

void LineRenderer::SetColors(const ColorRGBA32& start, const ColorRGBA32& end)
{
    m_Parameters.m_StartColor = start;
    m_Parameters.m_EndColor = end;
}

void LineRenderer::SetUseWorldSpace(bool world)
{
    m_UseWorldSpace = world;
    // The same numbers now mean other places, so both boxes have to be rebuilt.
    BoundsChanged();
}

void LineRenderer::UpdateTransformInfo()
{
    Transform& t = GetRenderingTransform();
    if (m_TransformDirty)
    {
        m_InverseScale = 1.0f;
        m_TransformType = t.ComputeLocalToWorldMatrix(m_WorldMatrix);
    }
    if (!m_BoundsDirty)
        return;
    MinMaxAABB box;
    for (const Vector3f& p : m_Positions)
        box.Encapsulate(p);
    // With no points the box was never grown, so a zero box is used instead.
    const AABB points = m_Positions.empty() ? AABB::zero : box.ToAABB();
    // World-space points give the world box directly and the local box through the inverse matrix;
    // local points go the other way round.
    if (m_UseWorldSpace)
    {
        m_WorldAABB = points;
        TransformAABB(points, t.GetWorldToLocalMatrix(), m_LocalAABB);
    }
    else
    {
        m_LocalAABB = points;
        TransformAABB(points, t.GetLocalToWorldMatrix(), m_WorldAABB);
    }
}

void LineRenderer::Render(int, const ChannelBindings& channels)
{
    const int n = int(m_Positions.size());
    if (n < 2)
        return;
    Matrix4x4f worldToCamera, cameraToWorld;
    if (!GetLineCameraMatrices(worldToCamera, cameraToWorld))
        return;
    LinePointScratch points(n);
    Transform& t = *GetGameObject().QueryTransform();
    // BuildLineStrip gets world positions in both modes, so local points are moved by the
    // transform here.
    for (int i = 0; i < n; ++i)
        points.Get()[i] = m_UseWorldSpace ? m_Positions[size_t(i)] : t.TransformPoint(m_Positions[size_t(i)]);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    // Two vertices per point and no indices: 5 points ask for 10 vertices, which a triangle strip
    // turns into 8 triangles.
    if (!vbo.GetChunk(kLineVertexChannels, uint32_t(2 * n), 0, kDrawTriangleStrip, &vertices, nullptr))
        return;
    MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // Working on a copy keeps pointers to the buffer chunk and to the local box out of
    // m_Parameters.
    LineParameters p = m_Parameters;
    p.vertices = static_cast<LineVertex*>(vertices);
    p.bounds = &box;
    p.gradient = nullptr;
    p.viewMatrix = worldToCamera;
    BuildLineStrip(p, points.Get(), n);
    vbo.ReleaseChunk(uint32_t(2 * n), 0);
    // The strip was built with the world-to-camera matrix and lies in camera space, so
    // camera-to-world serves as its world matrix.
    device.SetWorldMatrix(cameraToWorld.GetPtr());
    if (const ShaderPropertyBlock* block = GetCustomProperties())
        device.SetMaterialProperties(*block);
    vbo.DrawChunk(channels);
}
