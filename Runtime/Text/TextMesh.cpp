/*
 * Shows a string as geometry: the component keeps the text and its style, has TextMeshGenerator
 * lay them out, and copies the result, scaled and placed, into a mesh of its own. That mesh is
 * handed to the MeshRenderer on the same game object. Loading on an active object and setters that
 * change a value lead to ApplyToMesh, which rebuilds the whole mesh. The mesh is created on first
 * use and destroyed with the component.
 */
#include "Runtime/Text/TextMesh.h"

#include <type_traits>
#include <vector>

#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/UTF8.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/PackedColorTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// The cast relies on the callback being registered under TextMesh's class ID. It gives the mesh to
// a renderer that was added after the text.
void HandleDidAddComponent(Object* receiver, int, MessageData&) { static_cast<TextMesh*>(receiver)->SetupMeshRenderer(); }

std::u16string ToUtf16(const std::string& text)
{
    std::vector<uint16_t> units;
    Utf8ToUtf16String(text, units);
    return std::u16string(units.begin(), units.end());
}

// Puts red in the lowest byte and alpha in the highest, so two colours can be compared as one
// integer.
uint32_t Pack(ColorRGBA32 c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24; }
}

TextMesh::TextMesh(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

// The component owns the mesh GetMesh created, so it must destroy it; renderers only refer to it.
TextMesh::~TextMesh()
{
    if (m_Mesh != nullptr)
        Object::DestroyImmediate(m_Mesh);
}

// Restores just these layout fields; text, font, colour, font size and style keep their values
// here.
void TextMesh::Reset()
{
    Component::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

// One routine serves the different transfer types, so the order of the fields is the data layout:
// moving one changes how stored data is read. The Align calls follow the string and the bool,
// whose sizes could leave the next field off its boundary.
template<class TransferFunction>
void TextMesh::TransferFields(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(3);
    Component::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    PackedColorTransfer color{m_Color};
    transfer.Transfer(color, "m_Color");
}

TEVLO_IMPLEMENT_TRANSFERS(TextMesh);

void TextMesh::InitializeClass()
{
    // Registers only while the dispatcher is still being set up.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
            dispatcher->RegisterMessageCallback(kClassID, kOnDidAddComponent, &HandleDidAddComponent, 0);
}

// On an inactive object no mesh is built here.
void TextMesh::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive())
    {
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

// Creates the mesh on first use and then returns the same one. If creation fails it returns null
// and the next call tries again, so callers must check.
Mesh* TextMesh::GetMesh()
{
    if (m_Mesh == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (m_Mesh == nullptr)
            return nullptr;
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Mesh->SetHideFlags(13);
    }
    return m_Mesh;
}

// Falls back to the built-in font when none is set or the reference doesn't resolve.
Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    return GetBuiltinFont();
}

// The mesh may still be empty at this point; ApplyToMesh fills the same object later, so the
// renderer's reference stays right.
void TextMesh::SetupMeshRenderer()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    if (auto* renderer = static_cast<MeshRenderer*>(go->QueryComponentExactType(MeshRenderer::kClassID)))
        renderer->SetSharedMesh(PPtr<Mesh>(GetMesh()));
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    Font* font = GetFont();
    if (font == nullptr || mesh == nullptr)
        return;
    // Counts the attempts that had a font and a mesh, including those where the generator then
    // yields nothing.
    ++m_ApplyCount;
    const std::u16string text = ToUtf16(m_Text);
    TextMeshGenerator* record = TextMeshGenerator::Get(text, font, m_Anchor, m_Alignment, 0.0f, m_TabSize, m_LineSpacing, m_RichText,
                                                       false, m_Color, m_FontSize, m_FontStyle);
    if (record == nullptr || record->GetMesh() == nullptr)
        return;
    const float w = record->GetBounds().width, h = record->GetBounds().height;
    Vector2f offset = record->GetTextOffset(Rectf(0.0f, 0.0f, -w, 2.0f * h));
    // TextLayout centres lines around x 0 or ends them there. Adding back half or all of the width
    // puts the left edge at 0 again: for a width of 100, -50 to 50 becomes 0 to 100, before the
    // anchor's own offset.
    if (m_Alignment == 1)
        offset.x += w * 0.5f;
    else if (m_Alignment == 2)
        offset.x += w;
    // Converts layout pixels to local units. The offset is multiplied by k by hand because the
    // scale acts on the vertices before the translation; m_OffsetZ is already in local units.
    const float k = m_CharacterSize * font->GetPixelScale();
    Matrix4x4f translate, scale;
    translate.SetTranslate(Vector3f(offset.x * k, offset.y * k, m_OffsetZ));
    // The negative y turns the layout's downward axis up. With k = 0.1 and an offset of (-50, 20),
    // a vertex at (10, 30) becomes (1, -3) and lands at (-4, -1).
    scale.SetScale(Vector3f(k, -k, k));
    Matrix4x4f matrix = translate;
    matrix.MultiplyInPlace(scale);
    mesh->CopyTransformed(*record->GetMesh(), matrix);
    AABB bounds;
    // The bounds go through the same matrix as the vertices, otherwise they would still describe
    // the unscaled layout.
    TransformAABB(record->GetMesh()->GetBounds(), matrix, bounds);
    mesh->SetBounds(bounds);
    if (GameObject* go = GetGameObjectPtr())
        if (auto* renderer = static_cast<MeshRenderer*>(go->QueryComponentExactType(MeshRenderer::kClassID)))
            renderer->SetSharedMesh(PPtr<Mesh>(mesh));
}

// Setting the same text again returns early and so avoids a full rebuild.
void TextMesh::SetText(const std::string& text)
{
    if (text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::SetFont(PPtr<Font> font)
{
    // Compares instance IDs, so the font needn't be resolved. A font whose contents changed under
    // the same ID isn't noticed here.
    if (font.GetInstanceID() == m_Font.GetInstanceID())
        return;
    m_Font = font;
    ApplyToMesh();
}

// Generates setters that rebuild the mesh only when the value differs, so changing several
// properties costs one rebuild per change.
#define TEXTMESH_SETTER(Name, field, Type)                                                                                             \
    void TextMesh::Set##Name(Type value)                                                                                               \
    {                                                                                                                                  \
        if (field == value)                                                                                                            \
            return;                                                                                                                    \
        field = value;                                                                                                                 \
        ApplyToMesh();                                                                                                                 \
    }
TEXTMESH_SETTER(FontSize, m_FontSize, int)
TEXTMESH_SETTER(FontStyle, m_FontStyle, int)
TEXTMESH_SETTER(CharacterSize, m_CharacterSize, float)
TEXTMESH_SETTER(LineSpacing, m_LineSpacing, float)
TEXTMESH_SETTER(OffsetZ, m_OffsetZ, float)
TEXTMESH_SETTER(TabSize, m_TabSize, float)
TEXTMESH_SETTER(RichText, m_RichText, bool)
#undef TEXTMESH_SETTER

void TextMesh::SetAnchor(int anchor)
{
    if (m_Anchor == anchor)
        return;
    // The field holds 16 bits, so the value has to fit int16_t.
    m_Anchor = int16_t(anchor);
    ApplyToMesh();
}

// ApplyToMesh gives 1 and 2 their own width correction, for centred and right-aligned lines; other
// values get none.
void TextMesh::SetAlignment(int alignment)
{
    if (m_Alignment == alignment)
        return;
    m_Alignment = int16_t(alignment);
    ApplyToMesh();
}

void TextMesh::SetColor(ColorRGBA32 color)
{
    if (Pack(color) == Pack(m_Color))
        return;
    m_Color = color;
    ApplyToMesh();
}

// Rebuilds the text meshes even if no property changed, which the setters would skip. It collects
// IDs first and looks each one up again, so an object that no longer exists by its turn is passed
// over.
void RefreshAllTextMeshes()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(TextMesh::kClassID, &ids, false);
    for (int id : ids)
        if (auto* mesh = dynamic_cast<TextMesh*>(Object::FindObjectByInstanceID(id)))
            mesh->ApplyToMesh();
}
