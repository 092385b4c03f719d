/*
 * Lays out a string with a font and either draws it through the device's matrices or measures its
 * rectangle for hit tests. Both paths go through Layout with the same fields, which keeps the
 * drawn and the measured text in step. No layout is stored in the object, so a changed field takes
 * effect at the next draw or measurement. Placement has two modes: whole pixels with an offset, or
 * viewport units scaled by the transform and the font, and a change to either mode's arithmetic
 * must be made in both paths.
 */
#include "Runtime/Text/GUIText.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/UTF8.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/PackedColorTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
std::u16string ToUtf16(const std::string& text)
{
    std::vector<uint16_t> units;
    Utf8ToUtf16String(text, units);
    return std::u16string(units.begin(), units.end());
}

Transform* TransformOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentOfType<Transform>() : nullptr;
}
}

GUIText::GUIText(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode) {}

// The values match the member initialisers in the class, so a reset object and a newly constructed
// one agree on these fields.
void GUIText::Reset()
{
    GUIElement::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

template<class TransferFunction>
void GUIText::TransferFields(TransferFunction& transfer)
{
    // The version is set for the type tree alone; the other transfers carry the same fields in the
    // same order without this call.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(3);
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text", 2048);
    // The string can end at any byte, so the stream is aligned before the 16-bit fields that
    // follow. The two bools at the end need the same treatment.
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", 2048);
    transfer.Transfer(m_Alignment, "m_Alignment", 2048);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    PackedColorTransfer color{m_Color};
    transfer.Transfer(color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
}

TEVLO_IMPLEMENT_TRANSFERS(GUIText);

// Own references come first, then the font's own material, then the built-in pair. A text with a
// material but no font keeps that material and takes the built-in font. Once the fallback is
// reached, the built-in font and its material must both exist, even if just one of them is needed.
// On false the outputs may be partly filled, so callers must go by the result.
bool GUIText::GetFontAndMaterial(Font*& font, Material*& material)
{
    font = m_Font;
    material = m_Material;
    if (material == nullptr && font != nullptr)
        material = font->GetMaterial();
    if (font != nullptr && material != nullptr)
        return true;
    Font* builtin = GetBuiltinFont();
    if (builtin == nullptr)
    {
        LogString("Couldn't load default font!");
        return false;
    }
    Material* builtinMaterial = builtin->GetMaterial();
    if (builtinMaterial == nullptr)
    {
        LogString("Couldn't load default font material!");
        return false;
    }
    if (font == nullptr)
        font = builtin;
    if (material == nullptr)
        material = builtinMaterial;
    return true;
}

Material* GUIText::GetMaterial() { return m_Material; }

// Returns the laid-out text and its offset from the transform's point, in layout units. On null,
// ox and oy keep the caller's values. Neither caller here releases the record.
TextMeshGenerator* GUIText::Layout(Font& font, float& ox, float& oy)
{
    TextMeshGenerator* record = TextMeshGenerator::Get(ToUtf16(m_Text), &font, m_Anchor, m_Alignment, 0.0f, m_TabSize, m_LineSpacing,
                                                       m_RichText, m_PixelCorrect, m_Color, m_FontSize, m_FontStyle);
    if (record == nullptr)
        return nullptr;
    const float w = record->GetBounds().width, h = record->GetBounds().height;
    const Vector2f offset = record->GetTextOffset(Rectf(0.0f, 0.0f, -w, 2.0f * h));
    ox = offset.x;
    oy = offset.y;
    return record;
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    if (m_Text.empty())
        return;
    Font* font = nullptr;
    Material* material = nullptr;
    if (!GetFontAndMaterial(font, material) || !IsGfxDevice())
        return;
    float ox = 0.0f, oy = 0.0f;
    TextMeshGenerator* record = Layout(*font, ox, oy);
    if (record == nullptr || record->GetMesh() == nullptr || record->GetMesh()->GetVertexCount() == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved(device);
    const float w = record->GetBounds().width;
    // GetScreenRect takes ox as the left edge of the text box. Drawing moves the origin on to the
    // box's middle for alignment 1 and to its right edge for alignment 2. In pixel-correct mode
    // the half width is rounded to stay on whole pixels: a width of 25 adds 13, not 12.5.
    if (m_Alignment == 1)
        ox += m_PixelCorrect ? std::floor(w * 0.5f + 0.5f) : w * 0.5f;
    else if (m_Alignment == 2)
        ox += w;
    const Transform* transform = TransformOf(*this);
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    Matrix4x4f matrix, scale, offset;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true);
        // Adding 0.5 before floor rounds to the nearest pixel: 0.5 of an 800 pixel width plus an
        // offset of 3.3 gives 403.
        const float px = std::floor(p.x * cameraRect.width + m_PixelOffset.x + 0.5f);
        const float py = std::floor(m_PixelOffset.y + cameraRect.height * p.y + 0.5f);
        matrix.SetTranslate(Vector3f(px, py, 0.0f));
        scale.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        // The product applies offset, then flip, then translation, so a vertex (vx, vy) lands at
        // (px + ox + vx, py + oy - vy). The offset's y is negated here because the flip negates it
        // again.
        offset.SetTranslate(Vector3f(ox, -oy, 0.0f));
        matrix.MultiplyInPlace(scale);
        matrix.MultiplyInPlace(offset);
    }
    else
    {
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection.GetPtr());
        const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
        const float k = font->GetPixelScale();
        // The projection spans 0 to 1, so these factors turn layout units into fractions of the
        // view. With a transform scale and pixel scale of 1, a width of 10 covers half of it. The
        // negative sy does the vertical flip.
        const float sx = s.x * k * 0.05f, sy = -0.05f * k * s.y;
        matrix.SetTranslate(Vector3f(p.x + sx * ox, p.y - sy * oy, 0.0f));
        scale.SetScale(Vector3f(sx, sy, 1.0f));
        matrix.MultiplyInPlace(scale);
    }
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity.GetPtr());
    device.SetViewMatrix(matrix.GetPtr());
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelBindings* channels = material->SetPass(pass, 0))
            record->Render(*channels);
}

Rectf GUIText::GetScreenRect(const Rectf& cameraRect)
{
    (void)cameraRect;
    if (m_Text.empty())
        return Rectf();
    // Measuring needs the font only: a missing material leaves hit tests
    // working and logs nothing (drawing reports it).
    Font* font = m_Font;
    if (font == nullptr)
        font = GetBuiltinFont();
    if (font == nullptr)
        return Rectf();
    float ox = 0.0f, oy = 0.0f;
    TextMeshGenerator* record = Layout(*font, ox, oy);
    if (record == nullptr)
        return Rectf();
    const float w = record->GetBounds().width, h = record->GetBounds().height;
    const Rectf& window = GetRenderManager().GetWindowRect();
    const Transform* transform = TransformOf(*this);
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    if (m_PixelCorrect)
    {
        // Worked in window pixels, the same units as the point that GUILayer::HitTest passes on.
        const float x = std::floor(window.width * p.x + m_PixelOffset.x + 0.5f) + ox;
        const float y = std::floor(m_PixelOffset.y + window.height * p.y + 0.5f) + oy;
        // The position is the top of the box, while a rectangle starts at its bottom edge. With y
        // at 300 and a height of 20, the rectangle begins at 280.
        return Rectf(x, y - h, w, h);
    }
    const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
    const float k = font->GetPixelScale();
    const float sx = s.x * k * 0.05f, sy = -0.05f * k * s.y;
    Rectf r((p.x + ox * sx) * window.width, (p.y - oy * sy) * window.height, w * sx * window.width, h * sy * window.height);
    // A positive vertical scale makes sy negative, and HitTest can never succeed on a negative
    // height. With sy -0.05, h 4 and a 600 pixel window, the height is -120; a rectangle at y 300
    // becomes one at 180 with height 120.
    if (r.height < 0.0f)
    {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}
