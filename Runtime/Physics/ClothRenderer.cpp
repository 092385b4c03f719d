/*
 * Turns the cloth's output vertices, which are already in world space, into one interleaved vertex
 * buffer and draws it with an identity world matrix. A non-zero kit vertex count marks fresh
 * output: whichever of UpdateTransformInfo and Render sees it first has the cloth process it,
 * clears the count and refits the bounds. Since that consumes the mark, m_VerticesChanged carries
 * the news on to the next buffer write in Render. The visibility callbacks add one pause to the
 * cloth and take it back, with m_RendererPaused remembering whether this renderer holds one.
 */
#include "Runtime/Physics/ClothRenderer.h"
#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

ClothRenderer::ClothRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererCloth, label, mode) {}

ClothRenderer::~ClothRenderer()
{
    if (m_VBO != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
}

// Does nothing once a buffer exists, so both AwakeFromLoad and Render can call it; a renderer
// loaded before there was a device gets its buffer at the first draw. The zeroed channel mask and
// layout stand for a buffer that holds nothing, which sends the first write down the rebuild path.
void ClothRenderer::CreateVertexBuffer()
{
    if (m_VBO != nullptr || !IsGfxDevice())
        return;
    m_VBO = GetGfxDevice().CreateVBO();
    if (m_VBO == nullptr)
        return;
    m_VBO->SetVertexStreamMode(0, kStreamModeWritePersist);
    m_VBO->SetIndicesDynamic(true);
    m_ChannelMask = 0;
    m_BufferVertexCount = m_BufferStride = 0;
}

// The base fields come first, and this order is the order in the serialized data.
template<class TransferFunction>
void ClothRenderer::TransferFields(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}

TEVLO_IMPLEMENT_TRANSFERS(ClothRenderer);

void ClothRenderer::Reset()
{
    Renderer::Reset();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::AwakeFromLoad(int awakeMode)
{
    Renderer::AwakeFromLoad(awakeMode);
    m_ClothBoundsDirty = true;
    CreateVertexBuffer();
}

// Looked up on each call rather than cached, so callers must handle null: there may be no game
// object, or no cloth on it.
Tevlo::InteractiveCloth* ClothRenderer::GetCloth() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Tevlo::InteractiveCloth*>(go->QueryComponent(Tevlo::InteractiveCloth::kClassID)) : nullptr;
}

void ClothRenderer::RendererBecameInvisible()
{
    Renderer::RendererBecameInvisible();
    // The pause is counted on the cloth, so a repeated invisible callback must not add a second
    // one.
    if (!m_PauseWhenNotVisible || m_RendererPaused)
        return;
    if (Tevlo::InteractiveCloth* cloth = GetCloth())
    {
        m_RendererPaused = true;
        cloth->ChangePauseCount(true);
    }
}

void ClothRenderer::RendererBecameVisible()
{
    Renderer::RendererBecameVisible();
    // Tests only whether a pause is held, not m_PauseWhenNotVisible, so a pause taken earlier is
    // still given back after that setting is turned off.
    if (!m_RendererPaused)
        return;
    m_RendererPaused = false;
    if (Tevlo::InteractiveCloth* cloth = GetCloth())
        cloth->ChangePauseCount(false);
}

void ClothRenderer::UpdateAABB()
{
    Tevlo::InteractiveCloth* cloth = GetCloth();
    // The count is held to the positions really stored. With none, the bounds become the zero box,
    // because a min/max box that enclosed no point has no usable centre or extent.
    const uint32_t n = cloth != nullptr ? std::min<uint32_t>(cloth->GetVertexCount(), uint32_t(cloth->GetKitPositions().size())) : 0;
    if (n == 0)
        m_ClothBounds = AABB::zero;
    else
    {
        MinMaxAABB box;
        for (uint32_t i = 0; i < n; ++i)
            box.Encapsulate(cloth->GetKitPositions()[i]);
        m_ClothBounds = box.ToAABB();
    }
    BoundsChanged();
    m_ClothBoundsDirty = false;
}

void ClothRenderer::UpdateClothVertices()
{
    if (Tevlo::InteractiveCloth* cloth = GetCloth())
    {
        cloth->ProcessMeshData();
        // Cleared after processing, so the same output is not taken again by a later cull or draw.
        cloth->ClearKitVertexCount();
    }
    m_VerticesChanged = true;
    UpdateAABB();
}

// The vertices carry their world placement already, so the object's own transform must not be
// applied a second time: the matrix is identity and the world bounds are the cloth bounds as they
// stand. Only the local bounds need the transform, to bring the world box back into object space
// without scale.
void ClothRenderer::UpdateTransformInfo()
{
    m_WorldMatrix = Matrix4x4f::identity();
    m_InverseScale = 1.0f;
    m_TransformType = 0;
    Tevlo::InteractiveCloth* cloth = GetCloth();
    // The dirty flag set at load forces a first fit even when the kit has reported nothing yet.
    if (m_ClothBoundsDirty || (cloth != nullptr && cloth->GetKitVertexCount() != 0))
        UpdateClothVertices();
    m_WorldAABB = m_ClothBounds;
    if (Transform* t = GetGameObject().QueryTransform())
        TransformAABB(m_ClothBounds, t->GetWorldToLocalMatrixNoScale(), m_LocalAABB);
}

bool ClothRenderer::UpdateVertexBuffer(uint32_t requested)
{
    Tevlo::InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return false;
    const std::vector<Vector3f>& positions = cloth->GetDrawPositions();
    const std::vector<Vector3f>& normals = cloth->GetDrawNormals();
    const std::vector<uint16_t>& indices = cloth->GetDrawIndices();
    const size_t size = positions.size();
    std::vector<ColorRGBA32>& colors = cloth->GetColors();
    // Filling up with white makes the colour channel available for any cloth. This resizes the
    // cloth's own array.
    if (colors.size() != size)
        colors.resize(size, ColorRGBA32(255, 255, 255, 255));
    // Positions and normals are read with the same index, so the shorter array sets the limit.
    const uint32_t vertexCount = std::min<uint32_t>(cloth->GetRenderVertexCount(), uint32_t(std::min(size, normals.size())));
    const uint32_t indexCount = std::min<uint32_t>(cloth->GetRenderIndexCount(), uint32_t(indices.size()));

    uint32_t available = ChannelBit(kChannelVertex) | ChannelBit(kChannelNormal) | ChannelBit(kChannelColor);
    // Optional channels count as available only when they have one entry per position; a shorter
    // array would be read past its end in the loop below.
    if (cloth->GetUVs().size() == size)
        available |= ChannelBit(kChannelTexCoord0);
    if (cloth->GetUV2s().size() == size)
        available |= ChannelBit(kChannelTexCoord1);
    if (cloth->GetTangents().size() == size)
        available |= ChannelBit(kChannelTangent);
    m_MissingChannels = requested & ~available;
    const uint32_t used = requested & available;

    // One interleaved stream in the channel order, default formats.
    VertexBufferData layout;
    // Each channel starts where the previous one ended. With position, normal, colour and first UV
    // (12, 12, 4 and 8 bytes) the offsets are 0, 12, 24 and 28 and the stride is 36. All six
    // channels written below add up to 60, which fits the 8-bit stride.
    uint32_t stride = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if ((used & ChannelBit(channel)) == 0)
            continue;
        ChannelInfo& info = layout.channels[channel];
        info.stream = 0;
        info.offset = UInt8(stride);
        info.format = UInt8(VBO::GetDefaultChannelFormat(channel));
        info.dimension = UInt8(VBO::GetDefaultChannelDimension(channel));
        stride += uint32_t(VBO::GetDefaultChannelSize(channel));
    }
    layout.streams[0].channelMask = used;
    layout.streams[0].stride = UInt8(stride);
    layout.vertexCount = int32_t(vertexCount);

    // Must put channels in the same order and sizes as the layout above. The position is written
    // without a test, which relies on Render adding the vertex channel to each request.
    auto write = [&](uint8_t* out) {
        for (uint32_t i = 0; i < vertexCount; ++i)
        {
            auto put = [&out](const void* data, size_t bytes) {
                std::memcpy(out, data, bytes);
                out += bytes;
            };
            put(&positions[i], 12);
            if (used & ChannelBit(kChannelNormal))
                put(&normals[i], 12);
            if (used & ChannelBit(kChannelColor))
                put(&colors[i], 4);
            if (used & ChannelBit(kChannelTexCoord0))
                put(&cloth->GetUVs()[i], 8);
            if (used & ChannelBit(kChannelTexCoord1))
                put(&cloth->GetUV2s()[i], 8);
            if (used & ChannelBit(kChannelTangent))
                put(&cloth->GetTangents()[i], 16);
        }
    };

    // With channels, count and stride unchanged and the contents not lost, the bytes can be
    // overwritten in place through a mapping; otherwise the whole layout is handed over again.
    const bool sameLayout = used == m_ChannelMask && vertexCount == m_BufferVertexCount && stride == m_BufferStride && !m_VBO->IsVertexBufferLost();
    if (sameLayout)
    {
        VertexStreamData mapped;
        if (!m_VBO->MapVertexStream(mapped, 0) || mapped.buffer == nullptr || uint32_t(mapped.stride) != stride ||
            uint32_t(mapped.vertexCount) < vertexCount)
        {
            if (m_VBO->IsVertexStreamMapped(0))
                m_VBO->UnmapVertexStream(0);
            // The output was consumed but never written: no channel counts as held, so the next draw rebuilds.
            m_ChannelMask = 0;
            return false;
        }
        write(mapped.buffer);
        m_VBO->UnmapVertexStream(0);
    }
    else
    {
        m_VertexBytes.resize(size_t(vertexCount) * stride);
        write(m_VertexBytes.data());
        // The layout points into m_VertexBytes, so that member must not be resized before
        // UpdateVertexData has run.
        layout.buffer = m_VertexBytes.data();
        layout.bufferSize = int32_t(m_VertexBytes.size());
        m_VBO->SetVertexStreamMode(0, kStreamModeDynamic);
        m_VBO->UpdateVertexData(layout);
        m_BufferVertexCount = vertexCount;
        m_BufferStride = stride;
    }
    m_ChannelMask = used;

    // Only whole triangles naming vertices the buffer holds are drawn.
    m_IndexData.clear();
    // Written as i + 2 < indexCount so a trailing partial triangle is dropped without unsigned
    // underflow: with 7 indices the loop takes 0 and 3 and stops at 6.
    for (uint32_t i = 0; i + 2 < indexCount; i += 3)
        if (indices[i] < vertexCount && indices[i + 1] < vertexCount && indices[i + 2] < vertexCount)
            m_IndexData.insert(m_IndexData.end(), {indices[i], indices[i + 1], indices[i + 2]});
    IndexBufferData indexData;
    indexData.indices = m_IndexData.empty() ? nullptr : m_IndexData.data();
    indexData.count = int32_t(m_IndexData.size());
    indexData.hasTopologies = 1u << unsigned(kPrimitiveTriangles);
    m_VBO->UpdateIndexData(indexData);
    return true;
}

void ClothRenderer::Render(int, const ChannelBindings& channels)
{
    Tevlo::InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr || (cloth->GetVertexCount() == 0 && cloth->GetKitVertexCount() == 0))
        return;
    CreateVertexBuffer();
    if (m_VBO == nullptr)
        return;
    const uint32_t requested = channels.GetSourceMask() | ChannelBit(kChannelVertex);
    const bool newOutput = cloth->GetKitVertexCount() != 0;
    // Any one reason is enough to write the buffer: a requested channel it does not hold, fresh
    // output, output processed earlier during culling, or lost contents.
    if ((requested & ~m_ChannelMask) != 0 || newOutput || m_VerticesChanged || m_VBO->IsVertexBufferLost())
    {
        if (newOutput)
            UpdateClothVertices();
        if (!UpdateVertexBuffer(requested))
            return;
        // Reached only after a successful write; a failed one leaves the flag set for the next
        // draw.
        m_VerticesChanged = false;
    }
    if (m_IndexData.empty() || m_BufferVertexCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
    if (const ShaderPropertyBlock* block = GetCustomProperties())
        device.SetMaterialProperties(*block);
    m_VBO->DrawVBO(channels, 0, uint32_t(m_IndexData.size()), kPrimitiveTriangles, 0, m_BufferVertexCount);
}
