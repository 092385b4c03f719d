/*
 * Keeps a tree of UI canvases, places screen-space roots, and turns renderers into batches that
 * are drawn directly or queued for a camera. Canvases refer to each other by instance ID, resolved
 * at use. A canvas is listed in the manager or, when nested without its own sorting, in its
 * parent's child list. Content changes set dirty flags; PrepareForRendering then rebuilds the
 * element list first and the batches second, before DrawOverlay or SubmitToRenderQueue walks them.
 * Calls that notify other objects may destroy the canvas, so several methods take the ID
 * beforehand and check it afterwards.
 */
#include "Runtime/UI/Canvas.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"

namespace UI
{
namespace
{
// Lower limit in the setters; it also keeps the division by the scale factor in
// UpdateCanvasRectTransform away from zero.
constexpr float kMinimumScale = 0.0001f;
// Lower limit that CheckConsistency applies, ten times the one of the setters.
constexpr float kMinimumLoadedScale = 0.001f;

// Gives null for ID 0, for an object that no longer exists and for one that is not a canvas.
Canvas* ResolveCanvas(int32_t id)
{
    return id != 0 ? dynamic_cast<Canvas*>(Object::FindObjectByInstanceID(id)) : nullptr;
}

// Tells whether the pointer may still be used after a call that can destroy objects. It compares
// addresses without touching the canvas, so the ID has to be read before that call.
bool IsAliveCanvas(const Canvas* canvas, int32_t id)
{
    return canvas != nullptr && Object::FindObjectByInstanceID(id) == canvas;
}

Transform* TransformOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->QueryTransform() : nullptr;
}

void HandleCanvasTransformChanged(Object* receiver, int, MessageData& data)
{
    // The message's integer holds the change flags that OnTransformChanged tests.
    static_cast<Canvas*>(receiver)->OnTransformChanged(int(data.data));
}

void HandleHierarchyChanged(Object* receiver, int, MessageData&)
{
    // A canvas that is not added stays unlinked; it looks for its parent when AddToManager sends
    // this message.
    Canvas* canvas = static_cast<Canvas*>(receiver);
    if (canvas->IsAddedToManager())
        canvas->UpdateParentCanvas();
}

// Child comparator: layer values (outside overlays), then sorting orders,
// then the order index, where -1 (not yet placed) goes last.
bool ChildGoesBefore(const Canvas& a, const Canvas& b)
{
    // Asking one side for the mode is enough for siblings, since GetRenderMode answers for their
    // common root.
    if (a.GetRenderMode() != Canvas::kScreenSpaceOverlay && a.GetCachedSortingLayerValue() != b.GetCachedSortingLayerValue())
        return a.GetCachedSortingLayerValue() < b.GetCachedSortingLayerValue();
    if (a.GetSortingOrder() != b.GetSortingOrder())
        return a.GetSortingOrder() < b.GetSortingOrder();
    // Two unplaced canvases compare as equal, which the sort needs for a consistent order: -1
    // against -1 gives false both ways, and -1 against 3 puts the 3 first.
    if (a.GetOrderIndex() == -1.0f)
        return false;
    if (b.GetOrderIndex() == -1.0f)
        return true;
    return a.GetOrderIndex() < b.GetOrderIndex();
}

// Corner-wise bounding box of a local box under a matrix, x and y only.
Rectf TransformBoxXY(const Matrix4x4f& m, const Vector3f& min, const Vector3f& max)
{
    float lo[2] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    float hi[2] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of the corner number choose min or max per axis: corner 5 takes max x,
        // min y and max z. All eight are needed because a rotation can make any of them the
        // outermost.
        const Vector3f p((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z);
        const Vector3f q = m.MultiplyPoint3(p);
        // fmin and fmax pass over a NaN coordinate instead of letting it spoil the box.
        lo[0] = std::fmin(lo[0], q.x);
        lo[1] = std::fmin(lo[1], q.y);
        hi[0] = std::fmax(hi[0], q.x);
        hi[1] = std::fmax(hi[1], q.y);
    }
    return Rectf(lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]);
}

// Looks up or makes a shared material. The caller keeps its ID and not a pointer, so a material
// that has been destroyed is made again at the next call.
Material* MakeDefaultMaterial(const char* shaderName, const char* materialName, int32_t& cachedID, bool& logged)
{
    if (Material* material = cachedID != 0 ? dynamic_cast<Material*>(Object::FindObjectByInstanceID(cachedID)) : nullptr)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
    {
        // A missing shader is searched for again at each call, but the flag limits the error to
        // one message.
        if (!logged)
            ErrorString((std::string("The UI shader \"") + shaderName + "\" is missing; canvases using it draw nothing.").c_str());
        logged = true;
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, kHideAndDontSave);
    if (material == nullptr)
        return nullptr;
    material->SetName(materialName);
    cachedID = material->GetInstanceID();
    return material;
}
} // namespace

// The static cast relies on the lookup matching the exact class ID.
Canvas* FindCanvasOf(GameObject& gameObject)
{
    return static_cast<Canvas*>(GetComponentInParentsExactType(gameObject, Canvas::kClassID));
}

Material* GetDefaultCanvasMaterial()
{
    // The text material has its own ID and flag, so that one missing shader does not silence the
    // message about the other.
    static int32_t s_ID = 0;
    static bool s_Logged = false;
    return MakeDefaultMaterial("UI/Default", "Default UI Material", s_ID, s_Logged);
}

Material* GetDefaultCanvasTextMaterial()
{
    static int32_t s_ID = 0;
    static bool s_Logged = false;
    return MakeDefaultMaterial("UI/Default Font", "Default Text Material", s_ID, s_Logged);
}

// The bounds start as an empty box, with min at plus and max at minus infinity, and are marked
// dirty so that the first query computes them.
Canvas::Canvas(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_RenderMode(kWorldSpace)
    , m_PlaneDistance(100.0f)
    , m_PixelPerfect(false)
    , m_ReceivesEvents(true)
    , m_OverrideSorting(false)
    , m_OverridePixelPerfect(false)
    , m_SortingLayerID(0)
    , m_SortingOrder(0)
    , m_CachedSortingLayerValue(0)
    , m_ParentCanvasID(0)
    , m_OrderIndex(0.0f)
    , m_ScaleFactor(1.0f)
    , m_ReferencePixelsPerUnit(100.0f)
    , m_BoundsMin(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity())
    , m_BoundsMax(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity())
    , m_BoundsDirty(true)
{
    m_Data.canvasID = GetInstanceID();
}

// Children are not visited. They name this canvas by ID, so once the lookup fails GetParentCanvas
// gives them null.
Canvas::~Canvas()
{
    // Nothing may keep naming a dead canvas: its manager entries, its place
    // among its parent's children, the slots of its renderers.
    const int32_t id = GetInstanceID();
    // The manager can be gone already, as CleanupClass destroys it, hence the null test.
    if (CanvasManager* manager = GetCanvasManagerPtr())
    {
        manager->RemoveCanvas(*this);
        manager->DropDirtyRenderers(id);
    }
    if (Canvas* parent = GetParentCanvas())
        parent->RemoveChildCanvas(*this);
    ClearCanvasBatches(m_Batches);
    m_Data.canvasID = id;
    m_Data.Release();
}

void Canvas::InitializeClass()
{
    CanvasManager::Create();
    // Callbacks are registered only while the dispatcher is not yet initialized. The hierarchy
    // message is the one that AddToManager and RemoveFromManager send to re-link canvases.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
        {
            dispatcher->RegisterMessageCallback(kClassID, kOnTransformChanged, &HandleCanvasTransformChanged, kMessageParameterInt);
            dispatcher->RegisterMessageCallback(kClassID, kOnCanvasHierarchyChanged, &HandleHierarchyChanged, 0);
        }
}

void Canvas::CleanupClass()
{
    CanvasManager::Destroy();
}

// The order of the calls is the stored layout, so writing, reading and describing have to share
// it. Scale factor and reference pixels are not stored.
template<class TransferFunction>
void Canvas::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // No field is open inside the object, so the version goes to the node of the canvas itself.
    // Coming after the base class, it replaces a version set there.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera");
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    // Closes the run of small flags, so that the sorting layer ID starts on an aligned position in
    // the stored data.
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID");
    transfer.Transfer(m_SortingOrder, "m_SortingOrder");
}

TEVLO_IMPLEMENT_TRANSFERS(Canvas);

// Restores the stored fields alone. Scale factor, parent link and child list keep their values.
void Canvas::Reset()
{
    Behaviour::Reset();
    m_RenderMode = kWorldSpace;
    m_Camera = PPtr<Camera>();
    m_PlaneDistance = 100.0f;
    m_PixelPerfect = false;
    m_ReceivesEvents = true;
    m_OverrideSorting = false;
    m_OverridePixelPerfect = false;
    m_SortingLayerID = 0;
    m_SortingOrder = 0;
}

// ---------------------------------------------------------------------------
// Properties

Camera* Canvas::GetCamera() const
{
    return m_Camera;
}

void Canvas::SetCamera(Camera* camera)
{
    m_Camera = PPtr<Camera>(camera);
}

// The root decides for the whole tree: a nested canvas set to world space below an overlay root
// reports overlay. A camera canvas without a camera also counts as overlay.
int Canvas::GetRenderMode() const
{
    const Canvas* root = GetRootCanvas();
    if (root->m_RenderMode == kScreenSpaceCamera && root->GetCamera() == nullptr)
        return kScreenSpaceOverlay;
    return root->m_RenderMode;
}

void Canvas::SetRenderMode(int mode)
{
    // An unknown mode is ignored silently, and setting the present mode again causes no
    // re-registration.
    if (mode < kScreenSpaceOverlay || mode > kWorldSpace || mode == m_RenderMode)
        return;
    m_RenderMode = mode;
    // Leaving and entering again files the canvas under its new mode and makes the canvases below
    // it re-link.
    if (IsAddedToManager())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Canvas::SetPlaneDistance(float distance)
{
    // A distance that is not finite is dropped and the old one stays. The rect does not move until
    // it is next placed.
    if (std::isfinite(distance))
        m_PlaneDistance = distance;
}

void Canvas::SetOverrideSorting(bool value)
{
    if (value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    // Moves the canvas between its parent's child list and the manager's list to match the new
    // flag.
    CheckConsistency();
}

void Canvas::SetSortingOrder(int order)
{
    // Limited to 16 bits because GetSortingKey packs the order into one half of a word: 40000
    // becomes 32767.
    m_SortingOrder = int16_t(std::clamp(order, int(std::numeric_limits<int16_t>::min()), int(std::numeric_limits<int16_t>::max())));
    if (CanvasManager* manager = GetCanvasManagerPtr())
        if (GetRenderMode() == kScreenSpaceOverlay)
            manager->SortCanvases();
}

void Canvas::SetSortingLayerID(uint32_t id)
{
    m_SortingLayerID = id;
    // Siblings are sorted by this cached value, while GetSortingKey looks the layer up again.
    m_CachedSortingLayerValue = int16_t(TagManager::GetSortingLayerIndexFromUniqueID(id));
}

// The nearest canvas that overrides the setting decides, counting this one; if none does, the
// root's value is used.
bool Canvas::GetPixelPerfect() const
{
    const Canvas* c = this;
    while (!c->m_OverridePixelPerfect)
    {
        const Canvas* parent = c->GetParentCanvas();
        if (parent == nullptr)
            break;
        c = parent;
    }
    return c->m_PixelPerfect;
}

float Canvas::GetScaleFactor() const { return GetRootCanvas()->m_ScaleFactor; }
float Canvas::GetReferencePixelsPerUnit() const { return GetRootCanvas()->m_ReferencePixelsPerUnit; }

void Canvas::SetScaleFactor(float value)
{
    // Only a root keeps a scale factor, so a nested canvas hands the value up until it reaches
    // one.
    if (Canvas* parent = GetParentCanvas())
    {
        parent->SetScaleFactor(value);
        return;
    }
    // Tested before the limit below, since std::max would let a NaN through.
    if (!std::isfinite(value))
    {
        ErrorStringObject("Canvas.scaleFactor was given a value that is not finite; it keeps its value.", GetInstanceID());
        return;
    }
    value = std::max(value, kMinimumScale);
    // An unchanged value returns here, so that setting it each frame causes neither placement nor
    // messages.
    if (value == m_ScaleFactor)
        return;
    m_ScaleFactor = value;
    // Placing the rect notifies other objects, which may destroy this canvas; the ID is read while
    // it surely exists.
    const int32_t id = GetInstanceID();
    UpdateCanvasRectTransform(true);
    if (IsAliveCanvas(this, id))
        SendHierarchyMessage(kOnRectTransformDimensionsChange);
}

// Works like SetScaleFactor, with the value kept by the root, but leaves the rect alone: only the
// message goes out, to tell the objects below that their dimensions have to be worked out again.
void Canvas::SetReferencePixelsPerUnit(float value)
{
    if (Canvas* parent = GetParentCanvas())
    {
        parent->SetReferencePixelsPerUnit(value);
        return;
    }
    if (!std::isfinite(value))
    {
        ErrorStringObject("Canvas.referencePixelsPerUnit was given a value that is not finite; it keeps its value.", GetInstanceID());
        return;
    }
    value = std::max(value, kMinimumScale);
    if (value == m_ReferencePixelsPerUnit)
        return;
    m_ReferencePixelsPerUnit = value;
    SendHierarchyMessage(kOnRectTransformDimensionsChange);
}

Canvas* Canvas::GetParentCanvas() const { return ResolveCanvas(m_ParentCanvasID); }

Canvas* Canvas::GetRootCanvas() const
{
    const Canvas* c = this;
    // A chain longer than the number of objects is a cycle: stop there.
    for (int guard = 0; guard < 100000; ++guard)
    {
        const Canvas* parent = c->GetParentCanvas();
        // A cycle that leads back here ends at once. One that does not contain this canvas is left
        // to the guard.
        if (parent == nullptr || parent == this)
            break;
        c = parent;
    }
    return const_cast<Canvas*>(c);
}

// Returns a list of its own, so callers can loop over it while child lists change. IDs that no
// longer resolve are skipped.
std::vector<Canvas*> Canvas::GetChildCanvases() const
{
    std::vector<Canvas*> children;
    children.reserve(m_ChildCanvasIDs.size());
    for (int32_t id : m_ChildCanvasIDs)
        if (Canvas* child = ResolveCanvas(id))
            children.push_back(child);
    return children;
}

// Takes order and layer from the nearest canvas with its own sorting, or from the root. The order
// fills the upper 16 bits and the layer the lower: order 2 on layer 1 gives 131073.
int32_t Canvas::GetSortingKey() const
{
    const Canvas* c = this;
    while (!c->m_OverrideSorting && c->GetParentCanvas() != nullptr)
        c = c->GetParentCanvas();
    const int layer = TagManager::GetSortingLayerIndexFromUniqueID(c->m_SortingLayerID);
    // The casts to unsigned keep a negative number inside its own half: order -1 on layer 1 gives
    // 0xffff0001.
    return int32_t((uint32_t(uint16_t(c->m_SortingOrder)) << 16) | (uint32_t(layer) & 0xffffu));
}

RectTransform* Canvas::GetRectTransform() const
{
    return AsRectTransform(TransformOf(*this));
}

bool Canvas::HasSubMeshes() const
{
    // Slots that stand for nested canvases are part of the materials list, so they count here too.
    for (const auto& entry : m_Batches)
        if (!entry.second.materials.empty())
            return true;
    return false;
}

// Receivers may destroy this canvas. Callers that go on using it afterwards check IsAliveCanvas.
void Canvas::SendHierarchyMessage(const MessageDescriptor& message)
{
    if (Transform* transform = TransformOf(*this))
    {
        MessageData data;
        transform->SendMessageToHierarchy(message, data);
    }
}

// ---------------------------------------------------------------------------
// Life cycle

void Canvas::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    m_Data.canvasID = GetInstanceID();
    // Both flags are set so that the first rendering after a load builds elements and batches.
    m_Data.batchesDirty = 1;
    m_Data.elementsDirty = 1;
    if (IsAddedToManager() && awakeMode == kDefaultAwakeFromLoad)
    {
        const int32_t id = GetInstanceID();
        UpdateCanvasRectTransform(true);
        if (IsAliveCanvas(this, id))
            SendHierarchyMessage(kOnRectTransformDimensionsChange);
    }
    if ((awakeMode & 0xd) != 0)
        m_CachedSortingLayerValue = int16_t(TagManager::GetSortingLayerIndexFromUniqueID(m_SortingLayerID));
}

void Canvas::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // What a damaged file may hold.
    if (m_RenderMode < kScreenSpaceOverlay || m_RenderMode > kWorldSpace)
        m_RenderMode = kWorldSpace;
    if (!std::isfinite(m_PlaneDistance))
        m_PlaneDistance = 100.0f;
    // Written as a negated comparison so that NaN fails it as well and is replaced.
    if (!(m_ScaleFactor >= kMinimumLoadedScale))
        m_ScaleFactor = kMinimumLoadedScale;
    // NaN goes back to the default of 100, while a number that is too small is only raised to the
    // limit.
    if (!(m_ReferencePixelsPerUnit >= kMinimumLoadedScale))
        m_ReferencePixelsPerUnit = std::isnan(m_ReferencePixelsPerUnit) ? 100.0f : kMinimumLoadedScale;

    CanvasManager* manager = GetCanvasManagerPtr();
    Canvas* parent = GetParentCanvas();
    if (parent != nullptr && manager != nullptr)
    {
        const int32_t id = GetInstanceID();
        auto& siblings = parent->m_ChildCanvasIDs;
        const bool listed = std::find(siblings.begin(), siblings.end(), id) != siblings.end();
        // A canvas with its own sorting leaves the child list for the manager's but keeps its
        // parent ID, so it still takes scale and mode from the root.
        if (listed && m_OverrideSorting)
        {
            parent->RemoveChildCanvas(*this);
            manager->AddCanvas(*this);
        }
        else if (!listed && !m_OverrideSorting)
        {
            // The reverse move: without its own sorting the canvas is drawn at its place inside
            // the parent, whose element list then needs a placeholder for it.
            manager->RemoveCanvas(*this);
            siblings.push_back(id);
            parent->m_Data.elementsDirty = 1;
        }
    }
    if (manager != nullptr && GetRenderMode() == kScreenSpaceOverlay)
        manager->SortCanvases();
}

void Canvas::AddToManager()
{
    m_Data.canvasID = GetInstanceID();
    const int32_t id = GetInstanceID();
    // The canvas enters the manager's list first, as if it were a root. The message below then
    // makes UpdateParentCanvas move it under a parent, if it finds one.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddCanvas(*this);
    // Every canvas below re-links, and so does this one.
    SendHierarchyMessage(kOnCanvasHierarchyChanged);
    if (!IsAliveCanvas(this, id))
        return;
    UpdateWorldToLocalMatrix();
    m_Data.batchesDirty = 1;
    m_Data.elementsDirty = 1;
    // The parent is known only after the message has linked this canvas, so marking it has to wait
    // until here.
    if (Canvas* parent = GetParentCanvas())
    {
        parent->m_Data.batchesDirty = 1;
        parent->m_Data.elementsDirty = 1;
    }
}

void Canvas::RemoveFromManager()
{
    const int32_t id = GetInstanceID();
    Canvas* parent = GetParentCanvas();
    CanvasManager* manager = GetCanvasManagerPtr();
    // The same rule that filed the canvas decides which list it is taken from: roots and canvases
    // with their own sorting are in the manager's, others in the parent's.
    if (parent == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->RemoveCanvas(*this);
    }
    else
    {
        parent->RemoveChildCanvas(*this);
    }
    // A nested canvas has its own dirty set too.
    if (manager != nullptr)
        manager->DropDirtyRenderers(id);
    SendHierarchyMessage(kOnCanvasHierarchyChanged);
    if (!IsAliveCanvas(this, id))
        return;
    // Cleared only now, because the parent is needed above to take the canvas off its list.
    m_ParentCanvasID = 0;
    ClearCanvasBatches(m_Batches);
    m_Data.Release();
    // The drawing data is gone, so adding the canvas again has to build everything anew.
    m_Data.batchesDirty = 1;
    m_Data.elementsDirty = 1;
}

// Removes the entry on the parent's side only; the child's own parent ID is left to the caller.
// The element list is rebuilt to lose the placeholder.
void Canvas::RemoveChildCanvas(Canvas& child)
{
    const int32_t id = child.GetInstanceID();
    m_ChildCanvasIDs.erase(std::remove(m_ChildCanvasIDs.begin(), m_ChildCanvasIDs.end(), id), m_ChildCanvasIDs.end());
    m_Data.elementsDirty = 1;
}

// A canvas's cached bounds include those of its children, so a change has to reach all ancestors.
// The walk ends if it would come back to its start.
void Canvas::SetBoundsDirtyUpward()
{
    for (Canvas* c = this; c != nullptr; c = c->GetParentCanvas())
    {
        c->m_BoundsDirty = true;
        if (c->GetParentCanvas() == this)
            break;
    }
}

void Canvas::UpdateParentCanvas()
{
    Canvas* newParent = nullptr;
    Transform* transform = TransformOf(*this);
    // Starts at the parent transform, so a canvas cannot choose itself. The nearest added canvas
    // wins and others are passed over: with A above B above C, C moves to A when B is no longer
    // added.
    for (Transform* t = transform != nullptr ? transform->GetParent() : nullptr; t != nullptr; t = t->GetParent())
    {
        GameObject* go = t->GetGameObjectPtr();
        Canvas* candidate = go != nullptr ? static_cast<Canvas*>(go->QueryComponentExactType(kClassID)) : nullptr;
        if (candidate != nullptr && candidate->IsAddedToManager())
        {
            newParent = candidate;
            break;
        }
    }
    Canvas* oldParent = GetParentCanvas();
    if (newParent == oldParent)
        return;
    // Done while the parent ID still names the old parent, so that the old ancestors are marked;
    // the new chain is marked separately.
    SetBoundsDirtyUpward();
    if (newParent != nullptr)
        newParent->SetBoundsDirtyUpward();

    CanvasManager* manager = GetCanvasManagerPtr();
    // This test reads the link as it was, so it has to run before the parent ID changes.
    if (oldParent == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->RemoveCanvas(*this);
    }
    else
    {
        oldParent->RemoveChildCanvas(*this);
    }
    if (newParent == nullptr || m_OverrideSorting)
    {
        // The list keeps canvases that are listed, whichever parent they have.
        m_ParentCanvasID = newParent != nullptr ? newParent->GetInstanceID() : 0;
        if (manager != nullptr)
            manager->AddCanvas(*this);
    }
    else
    {
        // Placed at the end for now; rebuilding the parent's elements sorts the list.
        newParent->m_ChildCanvasIDs.push_back(GetInstanceID());
        newParent->m_Data.elementsDirty = 1;
    }
    m_ParentCanvasID = newParent != nullptr ? newParent->GetInstanceID() : 0;
}

void Canvas::OnTransformChanged(int flags)
{
    if (!IsAddedToManager())
        return;
    const int32_t id = GetInstanceID();
    // The parent link comes first, because the sibling case below marks whichever parent the
    // canvas has afterwards.
    if ((flags & kParentChanged) != 0)
        UpdateParentCanvas();
    // The parent's elements follow the order of the hierarchy, so a changed sibling order moves
    // this canvas's placeholder.
    if ((flags & kSiblingOrderChanged) != 0)
        if (Canvas* parent = GetParentCanvas())
            parent->m_Data.elementsDirty = 1;
    // The renderers below, up to nested canvases, learn that their canvas moved.
    if (GameObject* go = GetGameObjectPtr())
    {
        std::vector<Component*> renderers;
        GetComponentsOfExactClassInHierarchy(*go, CanvasRenderer::kClassID, renderers);
        for (Component* component : renderers)
        {
            CanvasRenderer* renderer = static_cast<CanvasRenderer*>(component);
            GameObject* owner = renderer->GetGameObjectPtr();
            // The search also returns renderers below nested canvases; those belong to another
            // canvas and are left out.
            if (owner != nullptr && FindCanvasOf(*owner) == this)
                renderer->SetCanvasMoved();
        }
    }
    if (IsAliveCanvas(this, id))
        UpdateWorldToLocalMatrix();
}

void Canvas::UpdateWorldToLocalMatrix()
{
    // Without a transform the last matrix is kept.
    if (Transform* transform = TransformOf(*this))
        m_Data.worldToLocal = transform->GetWorldToLocalMatrix();
}

// ---------------------------------------------------------------------------
// Screen-space placement

void Canvas::UpdateCanvasRectTransform(bool force)
{
    // Only a root in a screen-space mode has its rect driven; the rect of a nested or world-space
    // canvas is left as it is.
    if (GetParentCanvas() != nullptr || (m_RenderMode != kScreenSpaceOverlay && m_RenderMode != kScreenSpaceCamera))
        return;
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr)
        return;
    const int32_t id = GetInstanceID();
    const int32_t rectID = rect->GetInstanceID();
    // The setters below can notify other objects, so both canvas and rect are looked up again
    // before they are used further.
    auto alive = [&] { return IsAliveCanvas(this, id) && Object::FindObjectByInstanceID(rectID) == rect; };
    // Both anchors sit in the lower left corner and the pivot in the middle, so the anchored
    // position set below for overlays, half the width and height, centres the rect on the screen.
    rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
    rect->SetPivot(Vector2f(0.5f, 0.5f));
    if (!alive())
        return;

    const int mode = GetRenderMode();
    const float s = m_ScaleFactor;
    float w = 0.0f;
    float h = 0.0f;
    float g = s;
    if (mode == kScreenSpaceCamera)
    {
        // Cannot be null here: GetRenderMode reports the camera mode only when the root, which is
        // this canvas, has a camera.
        Camera* camera = GetCamera();
        const Rectf pixels = camera->GetCameraRect(true);
        w = pixels.width;
        h = pixels.height;
        float unitsPerPixel = 1.0f;
        // A camera without height would mean dividing by zero, so one unit per pixel stays in
        // force.
        if (h != 0.0f && !std::isnan(h))
        {
            // World height seen by the camera, divided by pixels: an orthographic size of 5 on
            // 1000 pixels gives 0.01. In perspective the height depends on the plane distance: 60
            // degrees at distance 100 see about 115.47 units, so 0.11547 per pixel.
            if (camera->GetOrthographic())
                unitsPerPixel = (2.0f * camera->GetOrthographicSize()) / h;
            else
                unitsPerPixel = (2.0f * m_PlaneDistance * std::tan(camera->GetFov() * 0.5f / 360.0f * 2.0f * 3.1415927f)) / h;
        }
        g = unitsPerPixel * s;
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        w = float(screen->GetWidth());
        h = float(screen->GetHeight());
    }
    // Size and scale cancel out: 1920 pixels at a scale factor of 2 make a rect 960 wide, which
    // the scale then brings back to 1920.
    rect->SetSizeDelta(Vector2f(w / s, h / s));
    if (!alive())
        return;
    int flags = 0;
    if (rect->GetLocalScale() != Vector3f(g, g, g))
    {
        // Exact: a scale factor a hair from the last one still moves the rect.
        rect->SetLocalScaleWithoutNotification(Vector3f(g, g, g));
        flags |= kScaleChanged;
    }
    if (mode == kScreenSpaceOverlay)
    {
        rect->SetAnchoredPosition(Vector2f(w * 0.5f, h * 0.5f));
        if (!alive())
            return;
        // An overlay always faces the screen, so a rotation given to it is undone.
        if (!(rect->GetRotation() == Quaternionf::identity()))
        {
            rect->SetRotationWithoutNotification(Quaternionf::identity());
            flags |= kRotationChanged;
        }
    }
    else if (force)
    {
        flags |= PlaceOnCameraPlane();
    }
    if (flags != 0)
    {
        // The setters without notification only gathered flags, so scale, rotation and camera
        // placement are announced together in one message.
        rect->NotifyChanged(flags);
        if (!alive())
            return;
    }
    for (int32_t childID : std::vector<int32_t>(m_ChildCanvasIDs))
        if (Canvas* child = ResolveCanvas(childID))
            child->UpdateCanvasRectTransform(true);
}

// Moves the rect to the plane in front of the camera and returns flags for what changed, or 0. It
// does not announce the change itself; the caller must.
int Canvas::PlaceOnCameraPlane()
{
    if (GetParentCanvas() != nullptr || GetRenderMode() != kScreenSpaceCamera)
        return 0;
    Camera* camera = GetCamera();
    RectTransform* rect = GetRectTransform();
    Transform* cameraTransform = camera != nullptr ? TransformOf(*camera) : nullptr;
    // A camera at or below the canvas would be carried along by the move, so the target would
    // shift each time.
    if (rect == nullptr || cameraTransform == nullptr || cameraTransform->IsSelfOrDescendantOf(rect))
        return 0;
    int flags = 0;
    Vector3f cameraPosition;
    Quaternionf cameraRotation;
    cameraTransform->GetPositionAndRotation(cameraPosition, cameraRotation);
    // The plane lies along the camera's positive z axis: a camera at z -10 without rotation and a
    // distance of 100 put the canvas at z 90.
    const Vector3f target = cameraPosition + RotateVectorByQuat(cameraRotation, Vector3f(0.0f, 0.0f, m_PlaneDistance));
    if (rect->GetPosition() != target)
    {
        rect->SetPositionWithoutNotification(target);
        flags |= kPositionChanged;
    }
    if (!(rect->GetRotation() == cameraRotation))
    {
        rect->SetRotationWithoutNotification(cameraRotation);
        flags |= kRotationChanged;
    }
    return flags;
}

// ---------------------------------------------------------------------------
// The element list

void Canvas::MakeNestedCanvasElement(Canvas& nested, CanvasElement& e)
{
    e = CanvasElement();
    e.nestedCanvas = true;
    e.nestedCanvasID = nested.GetInstanceID();
    RectTransform* rect = nested.GetRectTransform();
    Matrix4x4f localToWorld = Matrix4x4f::identity();
    Rectf r;
    if (rect != nullptr)
    {
        localToWorld = rect->GetLocalToWorldMatrix();
        r = rect->GetRect();
    }
    MultiplyMatrices3x4(nested.m_Data.worldToLocal, localToWorld, e.matrix);
    // A rect may have a negative size, so the lower corner has to be worked out: x 5 with width -2
    // spans 3 to 5. The box is flat, with z 0.
    const Vector3f min(std::fmin(r.x, r.x + r.width), std::fmin(r.y, r.y + r.height), 0.0f);
    const Vector3f max(std::fmax(r.x, r.x + r.width), std::fmax(r.y, r.y + r.height), 0.0f);
    e.boundsMin = min;
    e.boundsMax = max;
    e.rect = TransformBoxXY(e.matrix, min, max);
}

void Canvas::SortChildCanvases()
{
    std::vector<Canvas*> children = GetChildCanvases();
    // A stable sort keeps children that compare as equal in their present order. Writing the list
    // back also drops IDs that no longer resolve.
    std::stable_sort(children.begin(), children.end(), [](const Canvas* a, const Canvas* b) { return ChildGoesBefore(*a, *b); });
    m_ChildCanvasIDs.clear();
    for (Canvas* child : children)
        m_ChildCanvasIDs.push_back(child->GetInstanceID());
}

void Canvas::RebuildElementList()
{
    if (m_Data.elementsDirty == 0)
        return;
    GameObject* go = GetGameObjectPtr();
    m_Data.canvasID = GetInstanceID();
    std::vector<Component*> components;
    if (go != nullptr)
        GetComponentsOfExactClassInHierarchy(*go, CanvasRenderer::kClassID, components);
    // The old elements have to go before the renderers register again, or they would be listed
    // twice.
    m_Data.Reset();
    // Marks the children as not yet placed; the loop below gives a number to those that get a
    // placeholder.
    for (Canvas* child : GetChildCanvases())
        child->m_OrderIndex = -1.0f;

    // Masks whose subtree is still being walked, the innermost last. This relies on the search
    // returning a parent before its children.
    std::vector<CanvasRenderer*> maskStack;
    int placeholders = 0;
    for (Component* component : components)
    {
        CanvasRenderer& renderer = *static_cast<CanvasRenderer*>(component);
        Transform* own = renderer.GetGameObjectPtr() != nullptr ? renderer.GetGameObjectPtr()->QueryTransform() : nullptr;
        // Closes the masks that the walk has left. With a child A below mask M and B beside M, the
        // order is M, A, unmask M, B.
        while (!maskStack.empty())
        {
            CanvasRenderer* mask = maskStack.back();
            Transform* maskTransform = mask->GetGameObjectPtr()->QueryTransform();
            bool ancestor = false;
            for (Transform* t = own != nullptr ? own->GetParent() : nullptr; t != nullptr; t = t->GetParent())
                if (t == maskTransform)
                {
                    ancestor = true;
                    break;
                }
            if (ancestor)
                break;
            mask->RegisterWithCanvas(*this, kElementUnmask);
            maskStack.pop_back();
        }
        Canvas* found;
        if (renderer.GetIsMask())
        {
            maskStack.push_back(&renderer);
            found = renderer.RegisterWithCanvas(*this, kElementMask);
        }
        else
        {
            found = renderer.RegisterWithCanvas(*this, kElementPlain);
        }
        if (found == nullptr || found == this)
            continue;
        // Below a nested canvas: its placeholder stands where its first
        // renderer stands. Only canvases in the child list have one.
        Canvas* nested = found;
        // The renderer may sit several canvases down, so this climbs to the one directly below
        // this canvas.
        for (int guard = 0; guard < 100000 && nested->GetParentCanvas() != nullptr && nested->GetParentCanvas() != this; ++guard)
            nested = nested->GetParentCanvas();
        if (nested->GetParentCanvas() != this)
            continue;
        if (std::find(m_ChildCanvasIDs.begin(), m_ChildCanvasIDs.end(), nested->GetInstanceID()) == m_ChildCanvasIDs.end())
            continue;
        // The first renderer has already placed this canvas; later ones must not add a second
        // placeholder.
        if (nested->m_OrderIndex != -1.0f)
            continue;
        m_Data.elements.emplace_back();
        MakeNestedCanvasElement(*nested, m_Data.elements.back());
        // Placeholders are numbered from 0 in hierarchy order, which breaks ties between equal
        // sorting orders.
        nested->m_OrderIndex = float(placeholders++);
    }
    while (!maskStack.empty())
    {
        // The hierarchy has ended, so the masks still open are closed, innermost first.
        maskStack.back()->RegisterWithCanvas(*this, kElementUnmask);
        maskStack.pop_back();
    }
    // Has to come after the loop, since the comparison uses the order indices set there, and
    // before the depths, which follow the sorted children.
    SortChildCanvases();
    AssignAbsoluteDepthsFromSortingRoot();
    m_Data.batchesDirty = 1;
    m_Data.elementsDirty = 0;
}

// Depths run on across nested canvases, so a change in one of them renumbers everything from the
// canvas that starts the sorting.
void Canvas::AssignAbsoluteDepthsFromSortingRoot()
{
    Canvas* c = this;
    while (c->GetParentCanvas() != nullptr && !c->m_OverrideSorting)
        c = c->GetParentCanvas();
    int counter = 0;
    c->AssignAbsoluteDepths(counter);
}

// Numbers the renderers in drawing order, going into a child wherever the element indices leave a
// gap. With slots for elements 0 and 2 and one child holding one renderer, the first slot gets 0,
// the child's renderer 1 and the second slot 2.
void Canvas::AssignAbsoluteDepths(int& counter)
{
    const std::vector<Canvas*> children = GetChildCanvases();
    size_t p = 0;
    size_t c = 0;
    for (CanvasRendererSlot* slot : m_Data.slots)
    {
        if (slot == nullptr)
        {
            ++p;
            continue;
        }
        // A negative element index is read as 0, since the conversion to size_t would turn it into
        // a huge number.
        while (p < size_t(std::max(slot->elementIndex, 0)) && c < children.size())
        {
            children[c++]->AssignAbsoluteDepths(counter);
            ++p;
        }
        slot->absoluteDepth = counter++;
        ++p;
    }
    // Children for which no gap was found come after all of this canvas's own renderers.
    for (; c < children.size(); ++c)
        children[c]->AssignAbsoluteDepths(counter);
}

// ---------------------------------------------------------------------------
// Drawing

float Canvas::ComputeInheritedAlpha() const
{
    // Works from the root down: the parent's alpha is the starting value, and its transform is
    // where the search for groups stops, so that the levels above are not counted again.
    Canvas* parent = GetParentCanvas();
    const float start = parent != nullptr ? parent->ComputeInheritedAlpha() : 1.0f;
    Transform* stop = parent != nullptr ? TransformOf(*parent) : nullptr;
    return ComputeGroupAlpha(TransformOf(*this), stop, start);
}

bool Canvas::PrepareForRendering()
{
    const float alpha = ComputeInheritedAlpha();
    // Comes before the batch test, because a rebuilt list also marks the batches dirty; the
    // renderers' own changes are then brought in before batching.
    RebuildElementList();
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->SyncDirtyRenderers(*this);
    if (m_Data.batchesDirty != 0)
    {
        // An invisible canvas is batched with no elements, so no geometry is built for it. A NaN
        // alpha fails the comparison and counts as invisible.
        RebuildCanvasBatches(m_Data.elements.data(), alpha > 0.0f ? int32_t(m_Data.elements.size()) : 0, alpha, m_Batches);
        m_Data.batchesDirty = 0;
        // New meshes may have other bounds, so the cached ones are dropped here and in the
        // ancestors.
        SetBoundsDirtyUpward();
    }
    return HasSubMeshes();
}

Matrix4x4f Canvas::GetOverlayMatrix() const
{
    float width = 0.0f;
    float height = 0.0f;
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        width = float(screen->GetWidth());
        height = float(screen->GetHeight());
    }
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
    Transform* transform = TransformOf(*this);
    const Matrix4x4f local = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity();
    // Applied from right to left: from the canvas to world space, where an overlay measures in
    // pixels, and then to clip space.
    return ortho * local;
}

void Canvas::SetOverlayMatrices() const
{
    // The product is the overlay matrix; the device takes the projection part
    // as a projection, so that its own clip-space conventions apply to it.
    // Setting the view resets the world matrix, so the world comes last.
    GfxDevice& device = GetGfxDevice();
    float width = 0.0f;
    float height = 0.0f;
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        width = float(screen->GetWidth());
        height = float(screen->GetHeight());
    }
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
    Transform* transform = TransformOf(*this);
    const Matrix4x4f local = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity();
    device.SetViewMatrix(Matrix4x4f::identity().GetPtr());
    device.SetProjectionMatrix(ortho.GetPtr());
    device.SetWorldMatrix(local.GetPtr());
}

void Canvas::DrawBatchSubMesh(const CanvasBatch& batch, int subMesh) const
{
    // The conversion to size_t turns a negative index into a huge one, so this test catches it as
    // well.
    if (batch.mesh == nullptr || size_t(subMesh) >= batch.materials.size())
        return;
    // Batches hold material IDs, so a material destroyed since batching leads to nothing being
    // drawn.
    Material* material = dynamic_cast<Material*>(Object::FindObjectByInstanceID(batch.materials[size_t(subMesh)]));
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Prismcode::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return;
    Prismcode::SubShader& sub = runtime->GetActiveSubShader();
    GfxDevice& device = GetGfxDevice();
    for (int pass = 0; pass < sub.GetPassCount(); ++pass)
    {
        // Passes for any other light mode are left out of an overlay.
        if (sub.GetPass(pass)->GetLightMode() != Prismcode::kLightModeAlways)
            continue;
        const ChannelBindings* channels = material->SetPass(pass, runtime->GetActiveSubShaderIndex());
        if (channels == nullptr)
            continue;
        // The list of property blocks may be shorter than the materials, and an entry may be null;
        // both mean that there are no extra properties.
        if (subMesh < int(batch.propertyBlocks.size()) && batch.propertyBlocks[size_t(subMesh)] != nullptr)
            device.SetMaterialProperties(*batch.propertyBlocks[size_t(subMesh)]);
        DrawMeshSubset(*channels, *batch.mesh, subMesh);
    }
}

void Canvas::DrawOverlay()
{
    const int32_t id = GetInstanceID();
    const bool drawn = PrepareForRendering();
    if (!IsAliveCanvas(this, id))
        return;
    // A canvas without content of its own still goes on if it has children to draw.
    if (!drawn && m_ChildCanvasIDs.empty())
        return;
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(IsActiveColorSpaceLinear());
    const std::vector<Canvas*> children = GetChildCanvases();
    size_t cursor = 0;
    // Without sub-meshes there are no markers to say where the children go, so they are drawn one
    // after the other in sorted order.
    if (!children.empty() && !HasSubMeshes())
    {
        for (Canvas* child : children)
            child->DrawOverlay();
    }
    else
    {
        for (const auto& entry : m_Batches)
        {
            const CanvasBatch& batch = entry.second;
            for (size_t i = 0; i < batch.materials.size(); ++i)
            {
                const bool marker = i < batch.nestedMarkers.size() && batch.nestedMarkers[i] != 0;
                // A marker takes the next child in sorted order, which draws it between the
                // parent's own sub-meshes. If no child is left, the slot is drawn like any other.
                if (marker && cursor < children.size())
                {
                    children[cursor++]->DrawOverlay();
                    continue;
                }
                // Set again for each sub-mesh, because a nested canvas drawn in between leaves its
                // own matrices on the device.
                SetOverlayMatrices();
                DrawBatchSubMesh(batch, int(i));
            }
        }
    }
    device.SetSRGBWrite(false);
}

void Canvas::QueueBatchSubMesh(const CanvasBatch& batch, int subMesh, const Matrix4x4f& matrix, int layer, Camera* camera, uint16_t order)
{
    if (batch.mesh == nullptr || size_t(subMesh) >= batch.materials.size())
        return;
    Material* material = dynamic_cast<Material*>(Object::FindObjectByInstanceID(batch.materials[size_t(subMesh)]));
    if (material == nullptr)
        return;
    // The bounds passed on are those of the whole canvas tree, not of this one mesh.
    IntermediateRenderer* queued = AddMeshIntermediateRendererWithSortingOrder(matrix, batch.mesh, int(order),
        GetRootCanvas()->GetHierarchyBounds(), PPtr<Material>(material), layer, false, false, subMesh, camera);
    MeshIntermediateRenderer* renderer = static_cast<MeshIntermediateRenderer*>(queued);
    if (renderer == nullptr)
        return;
    if (size_t(subMesh) < batch.propertyBlocks.size() && batch.propertyBlocks[size_t(subMesh)] != nullptr)
        renderer->SetCustomProperties(*batch.propertyBlocks[size_t(subMesh)]);
    // The key comes from the nearest canvas with its own sorting, so nested parts sort together
    // with it.
    renderer->SetSortingKey(GetSortingKey());
}

void Canvas::SubmitToRenderQueue(Camera* camera, uint16_t& orderCounter)
{
    // Null is let through, but a given camera that is not added gets nothing.
    if (camera != nullptr && !camera->IsAddedToManager())
        return;
    const int32_t id = GetInstanceID();
    const bool drawn = PrepareForRendering();
    if (!IsAliveCanvas(this, id))
        return;
    if (!drawn && m_ChildCanvasIDs.empty())
        return;
    // The counter is shared by reference with nested canvases, so the order rises through the
    // whole tree. From 0, a sub-mesh gets 1, a nested canvas with two gets 2 and 3, and the
    // parent's next one 4.
    const std::vector<Canvas*> children = GetChildCanvases();
    if (!children.empty() && !HasSubMeshes())
    {
        for (Canvas* child : children)
            child->SubmitToRenderQueue(camera, orderCounter);
        return;
    }
    GameObject* go = GetGameObjectPtr();
    const int layer = go != nullptr ? go->GetLayer() : 0;
    Transform* transform = TransformOf(*this);
    // Taken once for all sub-meshes: unlike an overlay, a queued canvas is drawn at its place in
    // the world.
    const Matrix4x4f matrix = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity();
    size_t cursor = 0;
    for (const auto& entry : m_Batches)
    {
        const CanvasBatch& batch = entry.second;
        for (size_t i = 0; i < batch.materials.size(); ++i)
        {
            const bool marker = i < batch.nestedMarkers.size() && batch.nestedMarkers[i] != 0;
            if (marker && cursor < children.size())
            {
                children[cursor++]->SubmitToRenderQueue(camera, orderCounter);
                continue;
            }
            // Saturates: past the last order everything else draws last.
            if (orderCounter < std::numeric_limits<uint16_t>::max())
                ++orderCounter;
            QueueBatchSubMesh(batch, int(i), matrix, layer, camera, orderCounter);
        }
    }
}

MinMaxAABB Canvas::GetLocalBounds() const
{
    MinMaxAABB bounds;
    for (const auto& entry : m_Batches)
    {
        // A batch without a mesh counts as a box at the origin.
        const AABB box = entry.second.mesh != nullptr ? entry.second.mesh->GetBounds() : AABB::zero;
        UnionAABBMinMax(bounds, MinMaxAABB(box), bounds);
    }
    // No batches: empty, so that a parent's union is not pulled to this
    // canvas's origin.
    return bounds;
}

MinMaxAABB Canvas::GetHierarchyMinMaxBounds()
{
    // The result is kept until SetBoundsDirtyUpward marks it. Children use their own cached
    // bounds, so only changed branches are computed again.
    if (m_BoundsDirty)
    {
        MinMaxAABB bounds = GetLocalBounds();
        for (Canvas* child : GetChildCanvases())
            if (child != this)
                UnionAABBMinMax(bounds, child->GetHierarchyMinMaxBounds(), bounds);
        // Without any batches in the tree this stores the empty box, which a union with other
        // bounds leaves unchanged.
        m_BoundsMin = bounds.m_Min;
        m_BoundsMax = bounds.m_Max;
        m_BoundsDirty = false;
    }
    return MinMaxAABB(m_BoundsMin, m_BoundsMax);
}

AABB Canvas::GetHierarchyBounds()
{
    return GetHierarchyMinMaxBounds().ToAABB();
}
} // namespace UI
