#pragma once
#include <atomic>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Matrix3x3.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/Component.h"

class MessageDescriptor;
struct MessageData;

// Scale classifications of one level or of a whole parent chain are
// TransformType values (Runtime/Core/TransformType.h).

// The int parameter of OnTransformChanged.
enum TransformChangeMask : int
{
    kPositionChanged = 0x1,
    kRotationChanged = 0x2,
    kScaleChanged = 0x8,
    kPositionRotationScaleChanged = 0xB,
    kParentChanged = 0x20,
    kLoadedChanged = 0x40,
    kSiblingOrderChanged = 0x80,
    kChangedByAncestor = 0x100,
};

// SetParent options.
enum SetParentFlags : int
{
    kWorldPositionStays = 1,
    kLocalPositionStays = 2,
    kDisableTransformMessage = 8,
};

// A game object's position, rotation and scale relative to its parent, and
// its place in the scene hierarchy. Only local values are stored; world
// values are derived by walking up the parent chain, with the local-to-world
// matrix cached per transform until a change reaches it.
class Transform : public Component
{
public:
    TEVLO_CLASS(Transform, Component)
    using TransformList = std::vector<ImmediatePtr<Transform>, StlAllocatorWithLabel<ImmediatePtr<Transform>, kMemDynamicArray>>;

    Transform(MemoryLabel label, ObjectCreationMode mode);
    ~Transform() override;

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    int GetSupportedMessages() override;
    void SupportedMessagesDidChange(int newMask) override;
    TEVLO_DECLARE_TRANSFERS();

    // Hierarchy.
    Transform* GetParent() const { return m_Father.Get(); }
    int GetChildrenCount() const { return int(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[size_t(index)].Get(); }
    bool SetParent(Transform* newParent, int flags = kWorldPositionStays);
    void SetAsFirstSibling();
    // Un-parents the first child until none is left; stops at a child whose
    // re-parenting is refused.
    void DetachChildren();
    TransformList::iterator Find(const Transform* child);
    void RemoveChild(const Transform* child);
    // Destruction: takes this transform out of its parent's children. With
    // `clearFather` the parent link is cleared as well, for a transform that
    // survives its parent.
    void RemoveFromParent(int mode, bool clearFather = false);
    // A transform removed on its own (forced) leaves no links behind: it
    // leaves its parent and its children become roots. No messages.
    void DetachHierarchyLinks();
    bool IsSelfOrDescendantOf(const Transform* other) const;
    int GetHierarchyDepth() const;
    void SendMessageToHierarchy(const MessageDescriptor& message, MessageData& data);
    void SendBeforeParentChangedToHierarchy();

    // Direct access to the links for the hierarchy code and the loader. The
    // mutable forms count as a change of the hierarchy around this transform
    // (see m_SettledSubtree); code that only reads uses the const forms.
    ImmediatePtr<Transform>& GetParentRef()
    {
        CountChange();
        ForgetSettledSubtree(kSettledInvalidated);
        return m_Father;
    }
    TransformList& GetChildrenInternal()
    {
        CountChange();
        ForgetSettledSubtree(kSettledInvalidated);
        return m_Children;
    }
    const ImmediatePtr<Transform>& GetParentRef() const { return m_Father; }
    const TransformList& GetChildrenInternal() const { return m_Children; }

    // Called when this transform replaces `removed` on one game object; the
    // local values follow when `takeLocalValues` is set.
    void TakeOverFrom(Transform& removed, bool takeLocalValues);

    // Local values.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& v);
    void SetLocalRotation(const Quaternionf& q);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;
    void SetLocalScale(const Vector3f& v);
    void SetLocalPositionRotationScale(const Vector3f& p, const Quaternionf& q, const Vector3f& s);
    void SetLocalPositionIfChanged(const Vector3f& v);
    void SetLocalRotationIfChanged(const Quaternionf& q);
    void SetLocalScaleIfChanged(const Vector3f& v);
    // Stored as given and marked changed, as the setters above mark a value
    // that differs, without comparing: for writers that set the value every
    // frame and notify once afterwards (NotifyChangedIfDirty).
    void SetLocalPositionMarked(const Vector3f& v);
    void SetLocalRotationMarked(const Quaternionf& q);
    void SetLocalScaleMarked(const Vector3f& v);
    // Exact, for callers that notify the change themselves.
    void SetLocalScaleWithoutNotification(const Vector3f& v);
    static void NotifyChangedIfDirty(Transform& root);

    // Moves on with every change to any transform's local values, parent or
    // (for rect transforms) rectangle, made anywhere: a result worked out
    // from world positions holds while it stays the same. Any thread may read
    // it; it only ever grows (wrapping at 2^32).
    static uint32_t GetChangeSerial() { return s_ChangeSerial.load(std::memory_order_relaxed); }

    // Change notification.
    void NotifyChanged(int mask);
    void InvalidateCachedMatrices();
    bool GetHasChanged() const { return m_HasChanged != 0; }
    void SetHasChanged(bool value)
    {
        if (!value)
            ForgetSettledSubtree(kSettledInvalidated);
        m_HasChanged = value ? 1 : 0;
    }
    int GetPendingChangeMask() const { return m_PendingChangeMask; }
    int GetLocalScaleClass() const { return m_LocalScaleClass; }
    bool IsCacheValid() const { return m_CacheValid != 0; }
    static int ClassifyScale(const Vector3f& s);
    static int CombineTransformType(int type);

    // World queries.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    int GetPositionRotationAndTransformType(Vector3f& position, Quaternionf& rotation) const;
    Vector3f TransformPoint(const Vector3f& v) const;
    Vector3f InverseTransformPoint(const Vector3f& v) const;
    Vector3f TransformDirection(const Vector3f& v) const;
    Vector3f InverseTransformDirection(const Vector3f& v) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale() const;
    Vector3f GetWorldScaleLossy() const;

    // World setters.
    void SetPosition(const Vector3f& v);
    void SetPositionWithoutNotification(const Vector3f& v);
    void SetRotation(const Quaternionf& r);
    void SetRotationWithoutNormalize(const Quaternionf& r);
    void SetRotationWithoutNotification(const Quaternionf& r);
    void SetPositionAndRotation(const Vector3f& v, const Quaternionf& r);
    void SetPositionAndRotationWithoutNotification(const Vector3f& v, const Quaternionf& r);
    void SetWorldRotationAndScale(const Matrix3x3f& m);
    void MoveLocalPointTo(const Vector3f& localPoint, const Vector3f& target);
    Vector3f GetPositionToMoveLocalPointTo(const Vector3f& localPoint, const Vector3f& target) const;
    void RotateAround(const Vector3f& worldAxis, float angle);

    // Matrices.
    int GetLocalMatrix(Matrix4x4f& out) const;
    int GetLocalToWorldMatrix(Matrix4x4f& out) { return ComputeLocalToWorldMatrix(out); }
    Matrix4x4f GetLocalToWorldMatrix();
    int ComputeLocalToWorldMatrix(Matrix4x4f& out);
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    int GetWorldScaleMatrix(Matrix4x4f& out);
    int GetWorldMatrixSplitScale(Matrix4x4f& matrix, Matrix4x4f& scale, float& uniformScale) const;

protected:
    // Every write to the local values, the links or a rectangle counts here
    // first (see GetChangeSerial). A plain load and store rather than a
    // locked add: it runs on every setter, and two threads counting at once
    // may lose one count but still move the value on, which is all a reader
    // compares.
    static void CountChange() { s_ChangeSerial.store(s_ChangeSerial.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

    // A rect transform keeps its world rectangle across a re-parenting.
    virtual void RecordWorldRectForReparent() {}
    virtual void RestoreWorldRectAfterReparent() {}
    // A rect transform that replaces a plain one places itself by the
    // plain one's position (x and y) rather than by its own anchors.
    virtual void TakeOverPlanarPosition(const Vector3f&) {}

private:
    friend int ComputeLocalToWorldMatrixDeep(Transform& transform, Matrix4x4f& out);

    // Bits of m_SettledSubtree.
    static constexpr uint8_t kSettledInvalidated = 1;
    static constexpr uint8_t kSettledQuiet = 2;
    // Sets the bits that the state of this transform and its children allow,
    // after a walk over the subtree.
    void RememberSettledSubtree();
    // Clears `bits` (kSettledInvalidated clears both) here and on every
    // ancestor that has them, before a change that could break them.
    void ForgetSettledSubtree(uint8_t bits)
    {
        if ((m_SettledSubtree & bits) != 0)
            ForgetSettledSubtreeUpward(bits);
    }
    void ForgetSettledSubtreeUpward(uint8_t bits);
    // Whether the parent link names `parent`, resolved or not.
    bool LinksBackTo(const Transform& parent) const;
    void RecomputeScaleClass() { m_LocalScaleClass = uint8_t(ClassifyScale(m_LocalScale)); }
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    // The walk that fills the caches reads the flags and the parent link of
    // each transform first, then its local values, and writes the matrix:
    // those lie together here, in that order, so that a transform costs the
    // walk as few cache lines as the data allows. The walk that invalidates
    // them reads the children and the flags, which lie side by side.
    TransformList m_Children;
    uint8_t m_CachedTransformType;
    uint8_t m_CacheValid;
    uint8_t m_HasChanged;
    uint8_t m_PendingChangeMask;
    uint8_t m_LocalScaleClass;
    uint8_t m_WantsChangeMessage;
    // What the last walk over the subtree left there and nothing has changed
    // since, so that the next walk of the same kind may stop here:
    // kSettledInvalidated: every transform of the subtree has its cache-valid
    // flag clear and hasChanged set; kSettledQuiet: besides, none has pending
    // changes or wants the change message, so a notification without the
    // parent-changed bit would change and send nothing. A bit set here is set
    // on every child, each child's parent link names this transform and every
    // child entry is resolved; so a change anywhere clears the bits from there
    // up through the parent links, and stops at the first transform without
    // them. The awake of every transform of a loaded hierarchy walks its
    // subtree; with these bits the walks together cost one visit per
    // transform instead of one per transform and ancestor.
    uint8_t m_SettledSubtree;
    ImmediatePtr<Transform> m_Father;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    Matrix4x4f m_CachedLocalToWorld;
    static std::atomic<uint32_t> s_ChangeSerial;
};

// Path searches below a transform ("a/b", "../c") and from the roots ("/a/b").
Transform* FindDescendantByPath(Transform& transform, const char* path);
Transform* FindGameObjectByPath(const char* path);
