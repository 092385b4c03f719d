/*
 * Computes each UI rectangle from its anchors, anchored position, size delta and pivot against the
 * parent's rectangle, and writes the pivot point into the transform's local position. A setter
 * stores its value and runs UpdateRectTransform, which recomputes this rectangle, then those below
 * it, then announces the new dimensions. OnTransformChanged covers the opposite direction: a plain
 * move of the local position becomes a new anchored position. The messages sent on the way can run
 * handlers that destroy objects, so instance IDs are taken beforehand and checked before an object
 * is touched again.
 */
#include "Runtime/UI/RectTransform.h"
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Runtime/UI/UIScriptCalls.h"

namespace UI
{
namespace
{
// The change flag a rect transform's own update carries, so that its handler
// tells its own moves from a script's (the loader's awake sends the same bit).
constexpr int kChangedByRectTransform = kLoadedChanged;

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Each component is replaced on its own: (NaN, 3) with fallback (0.5, 0.5) gives (0.5, 3).
// Infinities are replaced too.
Vector2f FiniteOr(const Vector2f& v, const Vector2f& fallback)
{
    return Vector2f(std::isfinite(v.x) ? v.x : fallback.x, std::isfinite(v.y) ? v.y : fallback.y);
}

// The pointer is only compared with the ID's current owner, never dereferenced, so it may already
// dangle. The ID must therefore be read before the call that might destroy the object.
bool IsAliveRectObject(const Object* object, int instanceID)
{
    return object != nullptr && Object::FindObjectByInstanceID(instanceID) == object;
}

void SendDimensionsChange(Transform& transform)
{
    if (GameObject* go = transform.GetGameObjectPtr())
    {
        MessageData data;
        go->SendMessageToComponents(kOnRectTransformDimensionsChange, data);
    }
}

void HandleRectTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(int(data.data));
}
} // namespace

bool CompareApproximatelyUI(float a, float b)
{
    // Up to a magnitude of 80 the fixed bound of 0.00008 holds; above that the bound grows with
    // the value, so at 1000 it is 0.001. A NaN on either side compares as different.
    const float bound = std::fmax(0.000001f * std::fmax(std::fabs(a), std::fabs(b)), 0.00008f);
    return std::fabs(b - a) < bound;
}

bool CompareApproximatelyUI(const Vector2f& a, const Vector2f& b)
{
    return CompareApproximatelyUI(a.x, b.x) && CompareApproximatelyUI(a.y, b.y);
}

// Matches the exact class ID, so a null or a plain Transform gives null and callers can pass
// GetParent() unchecked.
RectTransform* AsRectTransform(Transform* transform)
{
    if (transform == nullptr || transform->GetCachedClassID() != RectTransform::kClassID)
        return nullptr;
    return static_cast<RectTransform*>(transform);
}

RectTransform::RectTransform(MemoryLabel label, ObjectCreationMode mode)
    : Transform(label, mode)
    , m_AnchorMin(0.5f, 0.5f)
    , m_AnchorMax(0.5f, 0.5f)
    , m_SizeDelta(100.0f, 100.0f)
    , m_Pivot(0.5f, 0.5f)
{
    // A rect transform always hears its own changes.
    Transform::SupportedMessagesDidChange(8);
}

RectTransform::~RectTransform() = default;

void RectTransform::InitializeClass()
{
    // Data that names the field "m_Position" is read into m_AnchoredPosition.
    RegisterFieldNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
            dispatcher->RegisterMessageCallback(kClassID, kOnTransformChanged, &HandleRectTransformChanged, kMessageParameterInt);
}

// Bit 8 is added here and in SupportedMessagesDidChange, so a recomputed mask can't switch off the
// change messages that OnTransformChanged depends on.
int RectTransform::GetSupportedMessages()
{
    return Transform::GetSupportedMessages() | 8;
}

void RectTransform::SupportedMessagesDidChange(int newMask)
{
    Transform::SupportedMessagesDidChange(newMask | 8);
}

template<class TransferFunction>
void RectTransform::TransferFields(TransferFunction& transfer)
{
    CountChange();
    Transform::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
    // An empty m_Rect means "not computed yet": after a read, the next GetRect or update derives
    // it from the loaded fields.
    if (transfer.IsReading())
        m_Rect = Rectf();
}

TEVLO_IMPLEMENT_TRANSFERS(RectTransform);

void RectTransform::CheckConsistency()
{
    CountChange();
    Transform::CheckConsistency();
    // Loaded fields that are not numbers take their defaults.
    m_AnchorMin = FiniteOr(m_AnchorMin, Vector2f(0.5f, 0.5f));
    m_AnchorMax = FiniteOr(m_AnchorMax, Vector2f(0.5f, 0.5f));
    m_AnchoredPosition = FiniteOr(m_AnchoredPosition, Vector2f(0.0f, 0.0f));
    m_SizeDelta = FiniteOr(m_SizeDelta, Vector2f(100.0f, 100.0f));
    m_Pivot = FiniteOr(m_Pivot, Vector2f(0.5f, 0.5f));
}

void RectTransform::Reset()
{
    CountChange();
    Transform::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_Rect = Rectf();
}

void RectTransform::ResetFromContext()
{
    Transform::ResetFromContext();
    SizeToSprite();
}

void RectTransform::AwakeFromLoad(int awakeMode)
{
    CountChange();
    Transform::AwakeFromLoad(awakeMode);
    // Taken before the update, whose messages may destroy this object; nothing of it is used
    // afterwards unless the ID still finds it.
    const int selfID = GetInstanceID();
    UpdateRectTransform();
    if (!IsAliveRectObject(this, selfID))
        return;
    // Mode 16 follows an animation's write-back: the update above is what
    // shows the animated values.
    ReapplyDrivenProperties();
}

void RectTransform::Deactivate(int deactivateMode)
{
    // 2: this component alone is being destroyed while its object stays.
    if (deactivateMode == 2)
        SendRectTransformRemoved();
    Transform::Deactivate(deactivateMode);
    ReapplyDrivenProperties();
}

void RectTransform::SendRectTransformRemoved()
{
    MessageData data;
    SendMessageToHierarchy(kOnRectTransformRemoved, data);
}

void RectTransform::ReapplyDrivenProperties()
{
    SendReapplyDrivenPropertiesToScripts(*this);
}

// Not a plain getter: while the cached rectangle is empty it runs UpdateRect, which may move the
// local position and send change messages. It doesn't update children or announce new dimensions.
Rectf RectTransform::GetRect()
{
    if (m_Rect == Rectf())
        UpdateRect();
    return m_Rect;
}

// Answers true only when the field was really written, which is the setters' signal to update. A
// non-finite value is logged and dropped; a nearly equal one is dropped silently, so setting the
// same value again costs no layout pass.
bool RectTransform::StoreIfChanged(Vector2f& field, const Vector2f& value, const char* name)
{
    if (!IsFinite(value))
    {
        ErrorStringObject((std::string("RectTransform.") + name + " was given a value that is not a finite number; it keeps its value.").c_str(),
            GetInstanceID());
        return false;
    }
    if (CompareApproximatelyUI(field, value))
        return false;
    CountChange();
    field = value;
    return true;
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    if (StoreIfChanged(m_AnchorMin, value, "anchorMin"))
        UpdateRectTransform();
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    if (StoreIfChanged(m_AnchorMax, value, "anchorMax"))
        UpdateRectTransform();
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    if (StoreIfChanged(m_AnchoredPosition, value, "anchoredPosition"))
        UpdateRectTransform();
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    if (StoreIfChanged(m_SizeDelta, value, "sizeDelta"))
        UpdateRectTransform();
}

// When both anchors are at the same point, the local position stays and the rectangle shifts
// around it: at width 100, going from pivot 0.5 to 0 changes m_Rect.x from -50 to 0.
void RectTransform::SetPivot(const Vector2f& value)
{
    if (StoreIfChanged(m_Pivot, value, "pivot"))
        UpdateRectTransform();
}

// The result is in the parent's space. For a parent with x -100 and width 200, anchors 0 and 1,
// size delta -20, pivot 0.5 and anchored position 0, x is -100 + 10 = -90 and the width is -20 +
// 200 = 180, an inset of 10 on both sides. Without a rect transform as parent, the anchors add
// nothing to the size.
Rectf RectTransform::ComputeParentSpaceRect()
{
    Rectf parent;
    if (RectTransform* p = AsRectTransform(GetParent()))
        parent = p->GetRect();
    Rectf r;
    const float ax0 = parent.x + parent.width * m_AnchorMin.x;
    const float ax1 = parent.x + parent.width * m_AnchorMax.x;
    const float ay0 = parent.y + parent.height * m_AnchorMin.y;
    const float ay1 = parent.y + parent.height * m_AnchorMax.y;
    r.x = ax0 + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    r.width = m_SizeDelta.x + (ax1 - ax0);
    r.y = ay0 + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    r.height = m_SizeDelta.y + (ay1 - ay0);
    return r;
}

// The local position is the pivot point of the rectangle: x -90, width 180 and pivot 0.5 give 0.
// Layout is planar, so z is kept.
Vector3f RectTransform::ComputeLocalPosition(const Rectf& r) const
{
    return Vector3f(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, GetLocalPosition().z);
}

// Updates this transform alone and answers what changed; passing the change on to children is the
// caller's job.
int RectTransform::UpdateRect()
{
    int result = 0;
    const Rectf r = ComputeParentSpaceRect();
    const Vector3f p = ComputeLocalPosition(r);
    if (p != GetLocalPosition())
    {
        const int selfID = GetInstanceID();
        SetLocalPositionIfChanged(p);
        // Without kChangedByRectTransform, OnTransformChanged would take this for a script's move
        // and work out an anchored position from it.
        NotifyChanged(kPositionChanged | kChangedByRectTransform);
        // With 0 the callers see no kRectUpdated and leave the destroyed object alone.
        if (!IsAliveRectObject(this, selfID))
            return 0;
        result |= kLocalPositionUpdated;
    }
    // Stored relative to the pivot, so a move that keeps size and pivot doesn't count as a
    // rectangle change.
    const Rectf own(r.x - p.x, r.y - p.y, r.width, r.height);
    if (own != m_Rect)
    {
        CountChange();
        m_Rect = own;
        result |= kRectUpdated;
    }
    return result;
}

void RectTransform::UpdateRectTransform()
{
    const int selfID = GetInstanceID();
    const int bits = UpdateRect();
    // Children depend on this rectangle but not on the local position, so a pure move ends here.
    if ((bits & kRectUpdated) == 0 || !IsAliveRectObject(this, selfID))
        return;
    // Children go first, so that handlers of this object's dimensions message find the rectangles
    // below already updated.
    UpdateChildRects(*this);
    if (IsAliveRectObject(this, selfID))
        SendDimensionsChange(*this);
}

void RectTransform::UpdateChildRects(Transform& transform)
{
    // Handlers of the messages below may re-parent or destroy children: walk
    // a snapshot of IDs and skip whoever died or left.
    const int parentID = transform.GetInstanceID();
    std::vector<int> children;
    children.reserve(size_t(transform.GetChildrenCount()));
    // Only direct children that are rect transforms are collected; a plain Transform in between
    // ends the walk on its branch.
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (RectTransform* child = AsRectTransform(&transform.GetChild(i)))
            children.push_back(child->GetInstanceID());
    for (int childID : children)
    {
        if (!IsAliveRectObject(&transform, parentID))
            return;
        RectTransform* child = AsRectTransform(dynamic_cast<Transform*>(Object::FindObjectByInstanceID(childID)));
        if (child == nullptr || child->GetParent() != &transform)
            continue;
        // A child whose anchors coincide keeps its size when the parent grows and is merely moved,
        // so its own subtree needs no visit.
        if ((child->UpdateRect() & kRectUpdated) == 0 || !IsAliveRectObject(child, childID))
            continue;
        UpdateChildRects(*child);
        if (IsAliveRectObject(child, childID))
            SendDimensionsChange(*child);
    }
}

void RectTransform::OnTransformChanged(int flags)
{
    // After a change of parent the anchors and offsets stay as they are and are applied to the new
    // parent's rectangle.
    if ((flags & kParentChanged) != 0)
    {
        UpdateRectTransform();
        return;
    }
    // Passes only for moves that come from elsewhere: the rect transform's own updates and sibling
    // reorders are filtered out.
    if ((flags & (kPositionChanged | kChangedByRectTransform | kSiblingOrderChanged)) == kPositionChanged)
    {
        const Vector3f current = ComputeLocalPosition(ComputeParentSpaceRect());
        const Vector3f& local = GetLocalPosition();
        // Shifts the anchored position by the distance between the actual and the computed
        // position. With anchored x 10, computed x 30 and a script's x of 50 it becomes 50 + 10 -
        // 30 = 30, and the update then arrives at 50 again.
        SetAnchoredPosition(Vector2f(local.x + m_AnchoredPosition.x - current.x, local.y + m_AnchoredPosition.y - current.y));
    }
}

void RectTransform::TakeOverPlanarPosition(const Vector3f& position)
{
    // Under a parent without a rectangle the local position already holds
    // these values: the update that follows moves nothing.
    SetAnchoredPosition(Vector2f(position.x, position.y));
}

// Call before the parent changes; RestoreWorldRectAfterReparent reads both recorded values. The
// size is in local units, the position in world space.
void RectTransform::RecordWorldRectForReparent()
{
    m_RecordedRect = GetRect();
    m_RecordedWorldPosition = GetPosition();
}

void RectTransform::RestoreWorldRectAfterReparent()
{
    UpdateRect();
    const Rectf now = GetRect();
    CountChange();
    // If the recorded width was 100 and the new parent's anchors make it 140, the size delta drops
    // by 40 and the width is 100 again.
    m_SizeDelta.x += m_RecordedRect.width - now.width;
    m_SizeDelta.y += m_RecordedRect.height - now.height;
    UpdateRect();
    const Vector3f d = m_RecordedWorldPosition - GetPosition();
    const Transform* frame = GetParent() != nullptr ? GetParent() : this;
    // The offset is a direction, not a point, so only the frame's rotation and scale may act on it
    // before it is added to the anchored position.
    const Vector3f local = frame->GetWorldToLocalMatrix().MultiplyVector3(d);
    CountChange();
    m_AnchoredPosition.x += local.x;
    m_AnchoredPosition.y += local.y;
    UpdateRectTransform();
}

// Without a sprite renderer nothing changes; a renderer without a sprite gives a size of 1 by 1.
void RectTransform::SizeToSprite()
{
    GameObject* go = GetGameObjectPtr();
    SpriteRenderer* renderer = go != nullptr ? go->QueryComponentOfType<SpriteRenderer>() : nullptr;
    if (renderer == nullptr)
        return;
    Sprite* sprite = renderer->GetSprite();
    if (sprite == nullptr)
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    const float ppu = sprite->GetPixelsToUnits();
    // A sprite of 200 by 100 pixels at 100 pixels per unit becomes 2 by 1.
    const Vector2f size(sprite->GetRect().width / ppu, sprite->GetRect().height / ppu);
    SetSizeDelta(size);
    // The pivot below divides by the size.
    if (size.x == 0.0f || size.y == 0.0f)
        return;
    const AABB bounds = sprite->GetBounds();
    const Vector3f min = bounds.GetMin();
    // The pivot is the fraction of the size that lies before the origin: a bounds minimum of -0.5
    // on a width of 2 gives 0.25.
    SetPivot(Vector2f(-min.x / size.x, -min.y / size.y));
}
} // namespace UI
