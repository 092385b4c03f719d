/*
 * Keeps one renderer's vertices, colour and materials and copies them into its canvas's elements
 * on sync. Setters store the value, add bits to m_Dirty and call MarkDirty, which queues the
 * renderer with the manager; SyncToCanvas later turns the bits into element writes and clears
 * them. Slot 0 stands for the renderer's own element and slot 1 for its unmask element, and
 * RegisterWithCanvas must fill a slot before a sync can write through it. Changes of parent or
 * sibling order flag the canvas's element list instead. Elements point straight into the vertex
 * buffer, which the renderer owns.
 */
#include "Runtime/UI/CanvasRenderer.h"
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"

namespace UI
{
namespace
{
void HandleRendererTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(int(data.data));
}

void HandleCanvasGroupChanged(Object* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

// Null for a free slot and also for a registered one whose canvas has been destroyed, so callers
// must handle both.
Canvas* CanvasOfRendererSlot(const CanvasRendererSlot& slot)
{
    return slot.IsRegistered() ? dynamic_cast<Canvas*>(Object::FindObjectByInstanceID(slot.canvasID)) : nullptr;
}

Material* ResolveRendererMaterial(int32_t id)
{
    return id != 0 ? dynamic_cast<Material*>(Object::FindObjectByInstanceID(id)) : nullptr;
}

void SetCanvasElementsDirty(Canvas* canvas)
{
    if (canvas != nullptr)
        canvas->GetCanvasData().elementsDirty = 1;
}

// The element's footprint: its local bounds through the matrix, corner-wise, x and y.
Rectf ElementRectThroughMatrix(const Matrix4x4f& m, const Vector3f& min, const Vector3f& max)
{
    // Written as negated comparisons so that NaN bounds are caught along with empty ones. Empty
    // bounds run from +inf to -inf, and their centre would be inf minus inf, which is NaN.
    if (!(min.x <= max.x) || !(min.y <= max.y))
        return Rectf();
    const Vector3f center((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    const Vector3f extent((max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f);
    float lo[2] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    float hi[2] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    // The bits of the counter choose the sign on each axis: corner 5 is +x, -y, +z. All eight are
    // needed because a rotation can make any of them the outermost. Bounds (0,0,0) to (10,20,0)
    // moved by 5 in x give a rect at (5,0) of size 10 by 20.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f p(center.x + ((corner & 1) ? extent.x : -extent.x), center.y + ((corner & 2) ? extent.y : -extent.y),
            center.z + ((corner & 4) ? extent.z : -extent.z));
        const Vector3f q = m.MultiplyPoint3(p);
        lo[0] = std::fmin(lo[0], q.x);
        lo[1] = std::fmin(lo[1], q.y);
        hi[0] = std::fmax(hi[0], q.x);
        hi[1] = std::fmax(hi[1], q.y);
    }
    return Rectf(lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]);
}
} // namespace

bool SurfaceHasStencil()
{
    // Without a device there is no surface to ask, so masks are treated as working and the
    // missing-stencil message is not logged.
    if (!IsGfxDevice())
        return true;
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    // An ES 2.0 display surface has stencil bits only with packed depth and stencil.
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Desktop)
        return gGraphicsCaps.hasPackedDepthStencil;
    return true;
}

int StencilValueFromFloat(float value)
{
    // The negated test sends NaN to 0 as well. Both limits are checked before the cast, since
    // converting a float outside the range of int is undefined. Fractions are cut off: 0.5 gives
    // 0, 254.9 gives 254 and 300 gives 255.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return int(value);
}

CanvasRenderer::CanvasRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_Color(1.0f, 1.0f, 1.0f, 1.0f)
    , m_Vertices(nullptr)
    , m_VertexCount(0)
    , m_Material(0)
    , m_MaskMaterial(0)
    , m_UnmaskMaterial(0)
    , m_Texture(0)
    , m_Dirty(0)
    , m_IsMask(false)
    , m_CanvasMoved(false)
    , m_CanvasID(0)
{
}

CanvasRenderer::~CanvasRenderer()
{
    // The slots leave their canvases before the buffer is freed, because the elements hold raw
    // pointers into it. A slot whose canvas is gone is only detached.
    for (CanvasRendererSlot& slot : m_Slots)
        if (Canvas* canvas = CanvasOfRendererSlot(slot))
            canvas->GetCanvasData().RemoveSlot(slot);
        else
            slot.Detach();
    DestroyStencilMaterials();
    if (m_Vertices != nullptr)
        FreeWithLabel(m_Vertices, GetMemoryLabel());
    m_Vertices = nullptr;
    m_VertexCount = 0;
    // The manager may already have been destroyed, hence the pointer form.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveDirtyRenderer(m_CanvasID, *this);
}

void CanvasRenderer::InitializeClass()
{
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
        {
            dispatcher->RegisterMessageCallback(kClassID, kOnTransformChanged, &HandleRendererTransformChanged, kMessageParameterInt);
            dispatcher->RegisterMessageCallback(kClassID, kOnCanvasGroupChanged, &HandleCanvasGroupChanged, 0);
        }
}

template<class TransferFunction>
void CanvasRenderer::TransferFields(TransferFunction& transfer)
{
    // Only the base component's data is transferred. Vertices, colour, materials and the mask flag
    // are not stored, so a loaded renderer starts with the constructor's values.
    Component::Transfer(transfer);
}

TEVLO_IMPLEMENT_TRANSFERS(CanvasRenderer);

Canvas* CanvasRenderer::GetCanvas() const
{
    return m_CanvasID != 0 ? dynamic_cast<Canvas*>(Object::FindObjectByInstanceID(m_CanvasID)) : nullptr;
}

// Reads the renderer's own element; -1 means that it is not registered with a canvas.
int CanvasRenderer::GetAbsoluteDepth() const
{
    return m_Slots[0].IsRegistered() ? m_Slots[0].absoluteDepth : -1;
}

// Queues the renderer but sets no bits, so callers change m_Dirty first. Without a canvas the bits
// simply stay in m_Dirty, and RegisterWithCanvas queues the renderer once it has one.
void CanvasRenderer::MarkDirty()
{
    // A canvas destroyed since the lookup is none.
    if (m_CanvasID != 0 && GetCanvas() == nullptr)
        m_CanvasID = 0;
    if (CanvasManager* manager = GetCanvasManagerPtr())
        if (m_CanvasID != 0)
            manager->MarkRendererDirty(m_CanvasID, *this);
}

// Flags canvases upwards, up to and including the first one that has elements. With A above B
// above C, where only A has elements, starting at C flags all three; if B has some, A is left
// alone.
void CanvasRenderer::WalkUpElementsDirty(Canvas* canvas)
{
    for (Canvas* c = canvas; c != nullptr; c = c->GetParentCanvas())
    {
        c->GetCanvasData().elementsDirty = 1;
        if (!c->GetCanvasData().elements.empty())
            break;
    }
}

void CanvasRenderer::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    GameObject* go = GetGameObjectPtr();
    // A renderer whose own slot is registered already belongs to a canvas and is left as it is.
    if (go == nullptr || !go->IsActive() || m_Slots[0].IsRegistered() || (awakeMode & 1) != 0)
        return;
    Canvas* canvas = FindCanvasOf(*go);
    m_CanvasID = canvas != nullptr ? canvas->GetInstanceID() : 0;
    if (canvas == nullptr)
        return;
    // No slot is taken here. The canvas is only flagged, and the slot is filled when
    // RegisterWithCanvas is called.
    canvas->GetCanvasData().elementsDirty = 1;
    WalkUpElementsDirty(canvas->GetParentCanvas());
}

void CanvasRenderer::CheckConsistency()
{
    Component::CheckConsistency();
    SetCanvasElementsDirty(CanvasOfRendererSlot(m_Slots[0]));
}

// The source must hold `count` vertices and must not lie in the renderer's own buffer, which is
// freed before the copy when the count changes. A null source counts as zero vertices.
void CanvasRenderer::SetVertices(const UIVertex* vertices, int count)
{
    if (vertices == nullptr)
        count = 0;
    if (UIVertex* out = VerticesToWrite(count))
        std::memcpy(out, vertices, size_t(count) * sizeof(UIVertex));
    VerticesWritten();
}

// Returns room for exactly `count` vertices, or null for zero or less. With an unchanged count it
// is the present buffer with its old content; otherwise it is new memory with no content yet. The
// caller must fill all of it and then call VerticesWritten, as nothing is marked dirty here.
UIVertex* CanvasRenderer::VerticesToWrite(int count)
{
    if (count < 0)
        count = 0;
    if (count != m_VertexCount)
    {
        if (m_Vertices != nullptr)
            FreeWithLabel(m_Vertices, GetMemoryLabel());
        m_Vertices = nullptr;
        if (count > 0)
            m_Vertices = static_cast<UIVertex*>(TEVLO_MALLOC_ALIGNED(GetMemoryLabel(), size_t(count) * sizeof(UIVertex), 16));
        m_VertexCount = count;
        // The elements point at the buffer: a rebuild of the canvas started
        // by another renderer before this one syncs must not read the old one.
        for (CanvasRendererSlot& slot : m_Slots)
            if (Canvas* canvas = CanvasOfRendererSlot(slot))
                if (CanvasElement* element = canvas->GetCanvasData().ElementOf(slot))
                {
                    element->vertices = m_Vertices;
                    element->vertexCount = m_VertexCount;
                }
    }
    return count > 0 ? m_Vertices : nullptr;
}

void CanvasRenderer::VerticesWritten()
{
    // The rect is derived from the bounds and the bounds from the vertices, so all three are
    // redone together.
    m_Dirty |= kMatrixDirtiesBatches | kDirtyVertices | kDirtyBounds | kDirtyRect;
    MarkDirty();
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    // One component that is not finite refuses the whole colour, so m_Color is never partly
    // updated.
    if (!std::isfinite(color.r) || !std::isfinite(color.g) || !std::isfinite(color.b) || !std::isfinite(color.a))
    {
        ErrorStringObject("CanvasRenderer.SetColor was given a colour that is not finite; the renderer keeps its colour.", GetInstanceID());
        return;
    }
    m_Color = color;
    m_Dirty |= kMatrixDirtiesBatches | kDirtyColor;
    MarkDirty();
}

void CanvasRenderer::SetIsMask(bool isMask)
{
    if (isMask == m_IsMask)
        return;
    m_IsMask = isMask;
    // The stencil copies exist only while the renderer is a mask, so they are made or destroyed
    // together with the flag.
    if (isMask)
        CreateStencilMaterials();
    else
        DestroyStencilMaterials();
    const int selfID = GetInstanceID();
    // A mask needs a second element for its unmask, so the canvas's element list is flagged
    // through the sibling-order path.
    OnTransformChanged(kSiblingOrderChanged);
    // OnTransformChanged can send a message, and a handler may destroy this renderer. The ID was
    // read beforehand so that this test touches no member of an object that may be gone.
    if (Object::FindObjectByInstanceID(selfID) != this)
        return;
    m_Dirty |= kMatrixDirtiesBatches | kDirtyMaterial;
    MarkDirty();
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    const int32_t materialID = material != nullptr ? material->GetInstanceID() : 0;
    const int32_t textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    const bool materialChanged = materialID != m_Material;
    // The stencil copies are made from the base material, so the old pair goes before the ID is
    // replaced and a new pair is made after it. They are rebuilt only when the ID changes: setting
    // the same material again keeps the existing copies.
    if (materialChanged)
    {
        DestroyStencilMaterials();
        m_Material = materialID;
        if (m_IsMask)
            CreateStencilMaterials();
    }
    const bool textureChanged = textureID != m_Texture;
    m_Texture = textureID;
    if (!materialChanged && !textureChanged)
        return;
    m_Dirty |= kMatrixDirtiesBatches | kDirtyMaterial;
    MarkDirty();
}

void CanvasRenderer::Clear()
{
    SetVertices(nullptr, 0);
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // m_IsMask is kept, so a material set later on a mask gets its stencil copies again.
    if (m_Material != 0)
    {
        DestroyStencilMaterials();
        m_Material = 0;
    }
    m_Texture = 0;
    m_Dirty |= 0x66d;
    MarkDirty();
}

// Makes the two material copies a mask draws with. Callers have destroyed any earlier pair, so
// both IDs are 0 on entry and stay 0 when the base material does not resolve.
void CanvasRenderer::CreateStencilMaterials()
{
    Material* base = ResolveRendererMaterial(m_Material);
    if (base == nullptr)
        return;
    static const int32_t stencil = FastPropertyName("_Stencil").index;
    static const int32_t stencilOp = FastPropertyName("_StencilOp").index;
    static const int32_t colorMask = FastPropertyName("_ColorMask").index;
    static const int32_t readMask = FastPropertyName("_StencilReadMask").index;
    static const int32_t writeMask = FastPropertyName("_StencilWriteMask").index;
    const bool hasStencil = base->HasProperty(stencil);
    const int v = hasStencil ? StencilValueFromFloat(base->GetFloat(stencil)) : 0;
    // Cut to the stencil buffer's 8 bits: a ninth nested mask writes nothing.
    const float write = float((v + 1) & 0xff);
    // Each nesting level owns one bit, and the reference holds the outer bits plus its own. A base
    // value of 0 gives write 1 and ref 1; 1 gives write 2 and ref 3; 3 gives write 4 and ref 7;
    // 127 gives write 128 and ref 255.
    const float ref = float((v | (v + 1)) & 0xff);

    Material* mask = Material::CreateMaterialCopy(*base, kHideAndDontSave);
    if (mask != nullptr)
    {
        if (base->HasProperty(stencilOp))
            mask->SetFloat(stencilOp, 2.0f);
        // The mask tests only the bits of the masks around it and writes only its own. With a base
        // value of 1 it reads through 1 and writes through 2.
        if (hasStencil && base->HasProperty(readMask))
            mask->SetFloat(readMask, float(v));
        if (hasStencil && base->HasProperty(writeMask))
            mask->SetFloat(writeMask, write);
        if (hasStencil)
            mask->SetFloat(stencil, ref);
        m_MaskMaterial = mask->GetInstanceID();
    }
    // The renderer holds both copies by ID and must destroy them itself through
    // DestroyStencilMaterials.
    Material* unmask = Material::CreateMaterialCopy(*base, kHideAndDontSave);
    if (unmask != nullptr)
    {
        unmask->SetFloat(stencilOp, 1.0f);
        unmask->SetFloat(colorMask, 0.0f);
        // The unmask reads through the full reference, so its test also covers the bit that its
        // own mask wrote. With a base value of 1 that is 3 instead of 1.
        if (hasStencil && base->HasProperty(readMask))
            unmask->SetFloat(readMask, ref);
        if (hasStencil && base->HasProperty(writeMask))
            unmask->SetFloat(writeMask, write);
        if (hasStencil)
            unmask->SetFloat(stencil, ref);
        m_UnmaskMaterial = unmask->GetInstanceID();
    }
}

void CanvasRenderer::DestroyStencilMaterials()
{
    for (int32_t* id : {&m_MaskMaterial, &m_UnmaskMaterial})
    {
        // A copy destroyed elsewhere resolves to null; its ID is zeroed all the same.
        if (Material* material = ResolveRendererMaterial(*id))
            DestroyObjectChecked(material, true);
        *id = 0;
    }
}

// The product is not computed here but at the sync, so several group changes before it cost one
// walk up the hierarchy.
void CanvasRenderer::OnCanvasGroupChanged()
{
    m_Dirty |= kMatrixDirtiesBatches | kDirtyGroupAlpha;
    MarkDirty();
}

void CanvasRenderer::OnTransformChanged(int flags)
{
    Canvas* canvas = GetCanvas();
    // The flag serves one call only. A pixel-perfect canvas does not take the short way, nor does
    // a change that did not come from an ancestor.
    if (m_CanvasMoved)
    {
        m_CanvasMoved = false;
        const bool pixelPerfect = canvas != nullptr && canvas->GetRenderMode() != Canvas::kWorldSpace && canvas->GetPixelPerfect();
        if ((flags & kChangedByAncestor) != 0 && !pixelPerfect)
        {
            // The whole canvas moved: the batches, in canvas space, stay valid.
            m_Dirty |= kDirtyMatrix | kDirtyRect;
            MarkDirty();
            return;
        }
    }
    if ((flags & kParentChanged) != 0)
    {
        // Must come before m_CanvasID is overwritten: the renderer is queued under the old
        // canvas's ID.
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->RemoveDirtyRenderer(m_CanvasID, *this);
        GameObject* go = GetGameObjectPtr();
        canvas = go != nullptr ? FindCanvasOf(*go) : nullptr;
        m_CanvasID = canvas != nullptr ? canvas->GetInstanceID() : 0;
        // The slot can still belong to the old canvas. Both canvases then have to rebuild their
        // elements, the old one to lose this renderer and the new one to gain it.
        Canvas* slotCanvas = CanvasOfRendererSlot(m_Slots[0]);
        if (canvas != nullptr)
        {
            canvas->GetCanvasData().elementsDirty = 1;
            if (slotCanvas != nullptr && slotCanvas != canvas)
                slotCanvas->GetCanvasData().elementsDirty = 1;
            WalkUpElementsDirty(canvas->GetParentCanvas());
        }
        else
        {
            SetCanvasElementsDirty(slotCanvas);
        }
    }
    if ((flags & kSiblingOrderChanged) != 0)
        SetCanvasElementsDirty(CanvasOfRendererSlot(m_Slots[0]));
    if ((flags & kPositionRotationScaleChanged) != 0 && canvas != nullptr && canvas->GetRenderMode() != Canvas::kWorldSpace &&
        canvas->GetPixelPerfect())
    {
        // The handlers of this message may destroy the renderer, so its ID is kept and checked
        // before any member is used again.
        const int selfID = GetInstanceID();
        MessageData data;
        SendMessageToGameObject(kOnRectTransformDimensionsChange, data);
        if (Object::FindObjectByInstanceID(selfID) != this)
            return;
    }
    // Resolved again, since the message above may have changed the slot or its canvas. With a
    // rebuild of the elements pending, no matrix bits are marked here.
    Canvas* slotCanvas = CanvasOfRendererSlot(m_Slots[0]);
    if (slotCanvas != nullptr && slotCanvas->GetCanvasData().elementsDirty != 0)
        return;
    m_Dirty |= kMatrixDirtiesBatches | kDirtyMatrix | kDirtyRect;
    MarkDirty();
}

// Looks up the canvas afresh and takes a slot only if it is the one asking. The caller compares
// the returned canvas with its own: any other, or null, means that no slot was added.
Canvas* CanvasRenderer::RegisterWithCanvas(Canvas& canvas, int kind)
{
    GameObject* go = GetGameObjectPtr();
    Canvas* found = go != nullptr ? FindCanvasOf(*go) : nullptr;
    m_CanvasID = found != nullptr ? found->GetInstanceID() : 0;
    if (found != &canvas)
        return found;
    canvas.GetCanvasData().AddSlot(m_Slots[kind == kElementUnmask ? 1 : 0]);
    // The element behind a newly added slot has none of this renderer's data yet, so every kind of
    // content is marked.
    m_Dirty |= kAllContent | kMatrixDirtiesBatches;
    MarkDirty();
    return found;
}

// Writes the parts named by `bits` into one element. The order matters: the rect reads the matrix
// and the bounds, and the material choice reads the mask kind, so those must be written first.
void CanvasRenderer::ApplyToElement(CanvasData& data, CanvasElement& e, int slotIndex, uint16_t bits)
{
    // An unmask element takes the index of the mask's own element from slot 0, not its own.
    if ((bits & kDirtyOrderAnchors) != 0)
        e.orderAnchor = slotIndex == 0 ? m_Slots[0].elementIndex : (m_Slots[0].IsRegistered() ? m_Slots[0].elementIndex : -1);
    if ((bits & kDirtyMatrix) != 0)
    {
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
        Matrix4x4f local = Matrix4x4f::identity();
        if (transform != nullptr)
            local = transform->GetLocalToWorldMatrix();
        // Without a transform the renderer's part is the identity, and the element gets the
        // canvas's world-to-local matrix alone.
        MultiplyMatrices3x4(data.worldToLocal, local, e.matrix);
    }
    if ((bits & kDirtyVertices) != 0)
    {
        e.vertices = m_Vertices;
        e.vertexCount = m_VertexCount;
    }
    if ((bits & kDirtyBounds) != 0)
    {
        // Starting from inverted infinities lets the first vertex set both ends: x values 3 and 7
        // give 3 to 7. With no vertices the bounds stay empty, and the rect below becomes the
        // default one.
        const float inf = std::numeric_limits<float>::infinity();
        e.boundsMin = Vector3f(inf, inf, inf);
        e.boundsMax = Vector3f(-inf, -inf, -inf);
        for (int i = 0; i < m_VertexCount; ++i)
        {
            const Vector3f& p = m_Vertices[i].position;
            e.boundsMin = Vector3f(std::fmin(e.boundsMin.x, p.x), std::fmin(e.boundsMin.y, p.y), std::fmin(e.boundsMin.z, p.z));
            e.boundsMax = Vector3f(std::fmax(e.boundsMax.x, p.x), std::fmax(e.boundsMax.y, p.y), std::fmax(e.boundsMax.z, p.z));
        }
    }
    if ((bits & kDirtyRect) != 0)
        e.rect = ElementRectThroughMatrix(e.matrix, e.boundsMin, e.boundsMax);
    if ((bits & kDirtyMaskKind) != 0)
        e.maskKind = slotIndex == 1 ? kElementUnmask : (m_IsMask ? kElementMask : kElementPlain);
    if ((bits & kDirtyColor) != 0)
        e.color = m_Color;
    if ((bits & kDirtyGroupAlpha) != 0)
    {
        Canvas* canvas = GetCanvas();
        // The walk stops before the canvas's own object, so a group on that object is not part of
        // this product.
        Transform* stop = canvas != nullptr && canvas->GetGameObjectPtr() != nullptr ? canvas->GetGameObjectPtr()->QueryTransform() : nullptr;
        Transform* own = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
        e.groupAlpha = ComputeGroupAlpha(own, stop, 1.0f);
    }
    if ((bits & kDirtyMaterial) != 0)
    {
        // Mask and unmask elements draw with their stencil copies, whose ID is 0 when no copy
        // could be made; such an element draws nothing.
        e.material = e.maskKind == kElementUnmask ? m_UnmaskMaterial : (e.maskKind == kElementMask ? m_MaskMaterial : m_Material);
        e.texture = m_Texture;
        if (e.maskKind != kElementPlain && !SurfaceHasStencil())
        {
            // Nothing to clip with: the mask draws as a plain graphic, its
            // unmask draws nothing, and what lies below it draws unclipped.
            static bool s_Logged = false;
            if (!s_Logged)
                ErrorString("The display surface has no stencil bits: UI masks do not clip.");
            s_Logged = true;
            e.material = e.maskKind == kElementMask ? m_Material : 0;
        }
    }
}

// Writes the pending changes through both slots, then clears them. Without a registered slot it
// returns with m_Dirty untouched, so the changes are still there for a later call.
void CanvasRenderer::SyncToCanvas()
{
    if (m_Dirty == 0 || (!m_Slots[0].IsRegistered() && !m_Slots[1].IsRegistered()))
        return;
    GameObject* go = GetGameObjectPtr();
    // An inactive renderer syncs only if one of the kApplyWhileInactive bits is pending; otherwise
    // its bits are kept.
    if ((go == nullptr || !go->IsActive()) && (m_Dirty & kApplyWhileInactive) == 0)
        return;
    // Both slots get the same set of bits, so m_Dirty is cleared only after the loop.
    const uint16_t bits = m_Dirty;
    for (int i = 0; i < 2; ++i)
    {
        Canvas* canvas = CanvasOfRendererSlot(m_Slots[i]);
        if (canvas == nullptr)
            continue;
        CanvasData& data = canvas->GetCanvasData();
        CanvasElement* element = data.ElementOf(m_Slots[i]);
        if (element == nullptr)
            continue;
        ApplyToElement(data, *element, i, bits);
        const uint16_t drawing = kDirtyOrderAnchors | kDirtyVertices | kDirtyBounds | kDirtyMaskKind | kDirtyColor | kDirtyGroupAlpha | kDirtyMaterial;
        // A changed matrix or rect alone rebuilds the batches only together with
        // kMatrixDirtiesBatches. When the whole canvas moves, OnTransformChanged leaves that bit
        // out: the element's matrix is updated and the batches are kept. When the renderer itself
        // moves, the bit is set and they are rebuilt.
        if ((bits & drawing) != 0 || ((bits & (kDirtyMatrix | kDirtyRect)) != 0 && (bits & kMatrixDirtiesBatches) != 0))
            data.batchesDirty = 1;
    }
    m_Dirty = 0;
}
} // namespace UI
