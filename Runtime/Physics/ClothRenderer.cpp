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
}

Tevlo::InteractiveCloth* ClothRenderer::GetCloth() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Tevlo::InteractiveCloth*>(go->QueryComponent(Tevlo::InteractiveCloth::kClassID)) : nullptr;
}

void ClothRenderer::RendererBecameInvisible()
{
    Renderer::RendererBecameInvisible();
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
    if (!m_RendererPaused)
        return;
    m_RendererPaused = false;
    if (Tevlo::InteractiveCloth* cloth = GetCloth())
        cloth->ChangePauseCount(false);
}

void ClothRenderer::UpdateAABB()
{
    Tevlo::InteractiveCloth* cloth = GetCloth();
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
        cloth->ClearKitVertexCount();
    }
    UpdateAABB();
}

void ClothRenderer::UpdateTransformInfo()
{
    m_WorldMatrix = Matrix4x4f::identity();
    m_InverseScale = 1.0f;
    m_TransformType = 0;
    Tevlo::InteractiveCloth* cloth = GetCloth();
    if (m_ClothBoundsDirty || (cloth != nullptr && cloth->GetKitVertexCount() != 0))
        UpdateClothVertices();
    m_WorldAABB = m_ClothBounds;
    if (Transform* t = GetGameObject().QueryTransform())
        TransformAABB(m_ClothBounds, t->GetWorldToLocalMatrixNoScale(), m_LocalAABB);
}

void ClothRenderer::Render(int, const ChannelBindings& channels)
{
    Tevlo::InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr || (cloth->GetVertexCount() == 0 && cloth->GetKitVertexCount() == 0))
        return;
    if (cloth->GetKitVertexCount() != 0)
        UpdateClothVertices();
    const std::vector<Vector3f>& positions = cloth->GetDrawPositions();
    const std::vector<Vector3f>& normals = cloth->GetDrawNormals();
    const std::vector<uint16_t>& indices = cloth->GetDrawIndices();
    const size_t size = positions.size();
    std::vector<ColorRGBA32>& colors = cloth->GetColors();
    if (colors.size() != size)
        colors.resize(size, ColorRGBA32(255, 255, 255, 255));
    const uint32_t vertexCount = std::min<uint32_t>(cloth->GetRenderVertexCount(), uint32_t(std::min(size, normals.size())));
    const uint32_t indexCount = std::min<uint32_t>(cloth->GetRenderIndexCount(), uint32_t(indices.size()));
    if (vertexCount == 0 || indexCount == 0)
        return;

    uint32_t available = ChannelBit(kChannelVertex) | ChannelBit(kChannelNormal) | ChannelBit(kChannelColor);
    if (cloth->GetUVs().size() == size)
        available |= ChannelBit(kChannelTexCoord0);
    if (cloth->GetUV2s().size() == size)
        available |= ChannelBit(kChannelTexCoord1);
    if (cloth->GetTangents().size() == size)
        available |= ChannelBit(kChannelTangent);
    const uint32_t requested = channels.GetSourceMask() | ChannelBit(kChannelVertex);
    m_MissingChannels = requested & ~available;
    const uint32_t used = requested & available;

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    if (!vbo.GetChunk(used, vertexCount, indexCount, kDrawIndexedTriangles, &vertexOut, &indexOut))
        return;
    uint8_t* out = static_cast<uint8_t*>(vertexOut);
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
    uint16_t* indexData = static_cast<uint16_t*>(indexOut);
    uint32_t written = 0;
    for (uint32_t i = 0; i + 2 < indexCount; i += 3)
    {
        // Every index drawn must name a vertex written above.
        if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
            continue;
        indexData[written++] = indices[i];
        indexData[written++] = indices[i + 1];
        indexData[written++] = indices[i + 2];
    }
    vbo.ReleaseChunk(vertexCount, written);
    device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
    if (const ShaderPropertyBlock* block = GetCustomProperties())
        device.SetMaterialProperties(*block);
    vbo.DrawChunk(channels);
}
