/*
 * Draws a texture as a nine-slice grid placed by the transform plus a pixel inset. Setting the
 * texture or waking from load records its size and mip skip, then builds a property sheet that
 * binds the texture and its UV scale. Drawing compares the recorded values with the texture's
 * current ones and rebuilds the sheet when they differ. CacheTextureSize must run before
 * UpdatePropertySheet, which computes the UV scale from the cached values. The object holds one
 * sheet at a time and releases it on rebuild and destruction.
 */
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/GUITextureMaterial.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// An instance ID and not a pointer, so a destroyed shader is noticed by the failed lookup. Zero
// means that nothing is loaded.
int g_ShaderID = 0;

// The member order follows the channels requested in RenderGUIElement: position, colour, first
// texture coordinate. The size is 12 + 4 + 8 bytes, and padding or a new member would break the
// stride.
struct GUIVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(GUIVertex) == 24, "a GUI vertex is 24 bytes");

// Nine cells of two triangles each, 54 indices over a 4 by 4 grid numbered row * 4 + column. The
// first cell is 0, 4, 1 and 1, 4, 5: its bottom edge is 0 to 1 and its top edge 4 to 5.
const uint16_t kNineSliceIndices[54] = {0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7, 4, 8, 5, 5, 8, 9, 5, 9, 6, 6, 9, 10, 6, 10, 7,
                                        7, 10, 11, 8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15};

// Textures without mip maps report 0, so a change of the global skip does not cause their sheets
// to be rebuilt.
int MipSkipOf(const Texture* texture) { return texture != nullptr && texture->HasMipMap() ? Texture::GetGlobalMipSkip() : 0; }

const Transform* TransformOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentOfType<Transform>() : nullptr;
}

// The v > 0 test matters because 0 would pass the bit test alone.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
}

// A failed load leaves the ID at 0, so the next call tries again. A stale ID falls through to the
// same load.
Shader* GetGUITextureShader()
{
    if (g_ShaderID != 0)
        if (auto* shader = dynamic_cast<Shader*>(Object::FindObjectByInstanceID(g_ShaderID)))
            return shader;
    auto* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, "Internal-GUITexture.shader"));
    g_ShaderID = shader != nullptr ? shader->GetInstanceID() : 0;
    return shader;
}

GUITexture::GUITexture(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode)
{
    m_CachedMipSkip = Texture::GetGlobalMipSkip();
}

GUITexture::~GUITexture()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release(kMemShader);
}

void GUITexture::Reset()
{
    GUIElement::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf();
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
}

template<class TransferFunction>
void GUITexture::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", 2048);
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

TEVLO_IMPLEMENT_TRANSFERS(GUITexture);

void GUITexture::AwakeFromLoad(int awakeMode)
{
    GUIElement::AwakeFromLoad(awakeMode);
    CacheTextureSize();
    UpdatePropertySheet();
}

Texture* GUITexture::GetTexture() const { return m_Texture; }

void GUITexture::CacheTextureSize()
{
    const Texture* texture = m_Texture;
    m_CachedWidth = texture != nullptr ? texture->GetDataWidth() : 0;
    m_CachedHeight = texture != nullptr ? texture->GetDataHeight() : 0;
    m_CachedMipSkip = MipSkipOf(texture);
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = texture;
    CacheTextureSize();
    UpdatePropertySheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdatePropertySheet();
}

// Without a texture or shader the previous sheet stays in place; drawing checks for both again
// before it uses the sheet. The element's colour is not part of the sheet, as it travels in the
// vertices.
void GUITexture::UpdatePropertySheet()
{
    // The shared GUI texture material exists from the first element on, even
    // though the element itself draws with its own sheet.
    GetGUITextureMaterial();
    Texture* texture = m_Texture;
    Shader* shader = GetGUITextureShader();
    if (texture == nullptr || shader == nullptr)
        return;
    if (m_Sheet != nullptr)
        m_Sheet->Release(kMemShader);
    m_Sheet = shader->MakePropertySheet();
    // The released sheet's pointer has been overwritten by now, so a failure leaves null, which
    // the destructor and the draw both check.
    if (m_Sheet == nullptr)
        return;
    static const int32_t mainTex = FastPropertyName("_MainTex").index;
    m_Sheet->SetTexture(mainTex, texture);
    // A texture padded to a power-of-two storage samples its used part only.
    float sx = texture->GetUVScaleX(), sy = texture->GetUVScaleY();
    const int w = m_CachedWidth, h = m_CachedHeight;
    if (texture->GetDimension() == kTexDim2D && (!IsPowerOfTwo(w) || !IsPowerOfTwo(h)) && !texture->HasNPOTSupportForThisTexture() &&
        !(dynamic_cast<Texture2D*>(texture) != nullptr && static_cast<Texture2D*>(texture)->GetTextureFormat() == 6))
    {
        const int skip = m_CachedMipSkip;
        // Both sizes are shifted by the skipped mip levels before dividing. A width of 100 in
        // storage 128 wide with one level skipped gives 50 / 64 = 0.78125. If the shift brings the
        // storage size to 0, the factor is 1, which avoids a division by zero.
        const int W = texture->GetGLWidth() >> skip, H = texture->GetGLHeight() >> skip;
        sx *= W >= 1 ? float(w >> skip) / float(W) : 1.0f;
        sy *= H >= 1 ? float(h >> skip) / float(H) : 1.0f;
    }
    m_Sheet->SetTextureScale(mainTex, sx, sy);
}

// The transform's position is the centre and its scale the size, both as fractions of the camera
// rectangle; the inset then shifts and grows the result in pixels. For a width of 800, position
// 0.5, scale 0.25 and an inset of x 10 and width 20, x is 10 + 300 = 310 and the width 200 + 20 =
// 220. At scale 0 the inset alone gives the size.
Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    const Transform* transform = TransformOf(*this);
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
    const Rectf& r = m_PixelInset;
    const float x = r.x + cameraRect.width * (p.x - s.x / 2.0f);
    const float width = cameraRect.width * (p.x + s.x / 2.0f) + (r.x + r.width) - x;
    const float y = r.y + (p.y - s.y / 2.0f) * cameraRect.height;
    const float height = (p.y + s.y / 2.0f) * cameraRect.height + (r.y + r.height) - y;
    return Rectf(x, y, width, height);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture;
    if (texture == nullptr || !IsGfxDevice())
        return;
    // Catches a texture that was resized, or a global mip skip that changed, without a call to
    // SetTexture.
    if (texture->GetDataWidth() != m_CachedWidth || texture->GetDataHeight() != m_CachedHeight || MipSkipOf(texture) != m_CachedMipSkip)
    {
        CacheTextureSize();
        UpdatePropertySheet();
    }
    Shader* shader = GetGUITextureShader();
    if (shader == nullptr || m_Sheet == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved(device);
    LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true);
    const Rectf rect = GetScreenRect(cameraRect);

    // The nine-slice grid: always 16 vertices; row 0 is the bottom edge, where
    // the texture's first row is (images are stored bottom row first).
    const float tw = float(std::max(texture->GetDataWidth(), 1)), th = float(std::max(texture->GetDataHeight(), 1));
    // The two edges are rounded, not the width, so elements that share an unrounded edge also meet
    // on the same pixel.
    const float X0 = std::floor(rect.x + 0.5f), X1 = std::floor(rect.x + rect.width + 0.5f);
    const float Y0 = std::floor(rect.y + 0.5f), Y1 = std::floor(rect.y + rect.height + 0.5f);
    const float l = float(m_LeftBorder), r = float(m_RightBorder), t = float(m_TopBorder), b = float(m_BottomBorder);
    // Borders keep their pixel size while the middle stretches. With edges at 10 and 110, borders
    // of 10 and a texture 40 wide, the columns are at 10, 20, 100, 110 and their u values are 0,
    // 0.25, 0.75, 1. Zero borders collapse the outer cells to no area, so a plain image needs no
    // separate path.
    const float xs[4] = {X0, X0 + l, X1 - r, X1};
    const float us[4] = {0.0f, l / tw, 1.0f - r / tw, 1.0f};
    const float ys[4] = {Y0, Y0 + b, Y1 - t, Y1};
    const float vs[4] = {0.0f, b / th, 1.0f - t / th, 1.0f};
    const ColorRGBA32 color(m_Color);
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    if (!vbo.GetChunk(mask, 16, 54, kDrawIndexedTriangles, &vertexOut, &indexOut))
        return;
    if (vertexOut == nullptr || indexOut == nullptr)
    {
        // The chunk was granted, so it is handed back, with nothing written, before leaving.
        vbo.ReleaseChunk(0, 0);
        return;
    }
    auto* vertices = static_cast<GUIVertex*>(vertexOut);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[row * 4 + column] = GUIVertex{Vector3f(xs[column], ys[row], 0.0f), color, Vector2f(us[column], vs[row])};
    std::copy(kNineSliceIndices, kNineSliceIndices + 54, static_cast<uint16_t*>(indexOut));
    // Released with the counts actually written, and before the draws. The passes below then reuse
    // the same chunk.
    vbo.ReleaseChunk(16, 54);
    const int passes = shader->GetPassCount(0);
    // A pass that yields no channel bindings is skipped, and the others still draw.
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelBindings* channels = shader->ApplyPass(0, pass, 0, m_Sheet))
            vbo.DrawChunk(*channels);
}
