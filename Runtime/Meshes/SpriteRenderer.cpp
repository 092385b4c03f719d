#include "Runtime/Meshes/SpriteRenderer.h"

#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <cmath>
#include <type_traits>

float SpriteGammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

SpriteRenderer::SpriteRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererSprite, label, mode)
{
    m_CastShadows = false;
    m_ReceiveShadows = false;
}

template<class TransferFunction>
void SpriteRenderer::TransferFields(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        transfer.Transfer(m_Color, "m_Color");
        transfer.Align();
    }
}

TEVLO_IMPLEMENT_TRANSFERS(SpriteRenderer);

void SpriteRenderer::Reset()
{
    Renderer::Reset();
    m_CastShadows = false;
    m_ReceiveShadows = false;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

void SpriteRenderer::AwakeFromLoad(int awakeMode)
{
    Renderer::AwakeFromLoad(awakeMode);
    BoundsChanged();
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    BoundsChanged();
}

ColorRGBA32 SpriteRenderer::GetActiveColor() const
{
    ColorRGBAf c = m_Color;
    if (GetActiveColorSpace() == 1)
    {
        c.r = SpriteGammaToLinear(c.r);
        c.g = SpriteGammaToLinear(c.g);
        c.b = SpriteGammaToLinear(c.b);
    }
    return ColorRGBA32(c);
}

void SpriteRenderer::GetGeometrySizes(uint32_t& indexCount, uint32_t& vertexCount) const
{
    indexCount = 0;
    vertexCount = 0;
    const Sprite* sprite = m_Sprite;
    if (sprite == nullptr || sprite->GetRenderData().indices.empty())
        return;
    indexCount = uint32_t(sprite->GetRenderData().indices.size());
    vertexCount = uint32_t(sprite->GetRenderData().vertices.size());
}

void SpriteRenderer::UpdateLocalAABB()
{
    const Sprite* sprite = m_Sprite;
    m_LocalAABB = sprite != nullptr ? sprite->GetBounds() : AABB::zero;
}

void SpriteRenderer::UpdateTransformInfo()
{
    Transform& t = GetRenderingTransform();
    if (m_TransformDirty)
    {
        const int type = t.ComputeLocalToWorldMatrix(m_WorldMatrix);
        m_InverseScale = 1.0f;
        // Sprites keep their scale in the matrix and are always drawn as if
        // non-uniformly scaled, so the device renormalises their normals.
        m_TransformType = (type & ~int(kNormalizationModeMask)) | kNonUniformScaleTransform;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABBByCorners(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
}
