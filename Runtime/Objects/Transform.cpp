/*
 * Keeps a tree of nodes whose position, rotation and scale are stored relative to the parent, and
 * derives world values by following the parent links. Most setters write a local value and then
 * either call NotifyChanged, which drops cached matrices and sends messages down the subtree, or
 * record a pending bit that a later NotifyChanged delivers. Two settled bits per node let the
 * downward walks stop at a subtree that has nothing left to invalidate or to report, so code that
 * fills a cache or adds a pending change has to clear them up the parent chain. Message handlers
 * may move or destroy nodes, so instance IDs are taken before a send and compared afterwards,
 * before a pointer is used again.
 */
#include "Runtime/Objects/Transform.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/ComponentSetSerial.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <utility>

namespace
{
constexpr float kScaleEpsilon = 1e-4f;
constexpr float kQuaternionEpsilon = 1e-5f;
constexpr float kIfChangedEpsilon = 1e-5f;
constexpr float kSafeReciprocalEpsilon = 1e-5f;
constexpr int kMaxCachedStack = 31;
constexpr int kMaxPathSearchDepth = 2000;

// Bumped before every message the hierarchy code sends. A walk over children
// that sees it unchanged knows no handler ran, so its links are still the ones
// it started with; otherwise it re-checks every step against the instance-ID map.
unsigned g_HierarchyMessageSerial = 0;
// Number of FindDescendantByPath calls currently nested. PathDepthGuard raises and lowers it.
int g_PathSearchDepth = 0;

void SendToGameObject(GameObject& go, const MessageDescriptor& message, MessageData& data)
{
    // The serial goes up whether or not a component listens, so an unchanged serial proves that no
    // handler ran, while a changed one only says that one may have.
    ++g_HierarchyMessageSerial;
    go.SendMessageToComponents(message, data);
}

void SendToGameObject(GameObject& go, const MessageDescriptor& message)
{
    MessageData data;
    SendToGameObject(go, message, data);
}

// Compares the pointer without following it, so it can be asked about an object that is already
// gone. The ID has to be read before the message is sent, since reading it afterwards would touch
// that object.
bool IsAlive(const Object* object, int instanceID)
{
    return object != nullptr && Object::FindObjectByInstanceID(instanceID) == object;
}

Quaternionf NormalizeRotation(const Quaternionf& q)
{
    float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A quaternion too short to give a direction becomes the identity instead of being divided by
    // almost zero. For example (0, 0, 0, 2) gives (0, 0, 0, 1), and so does (0, 0, 0, 0).
    if (length < kQuaternionEpsilon)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// A factor of 0.00001 or less in size yields 0 rather than a huge or infinite number, so an
// inverse taken across a flattened axis gives 0 on that axis. A factor of 4 yields 0.25 and one of
// -2 yields -0.5.
float SafeReciprocal(float s)
{
    return std::fabs(s) > kSafeReciprocalEpsilon ? 1.0f / s : 0.0f;
}

Vector3f SafeInverseScale(const Vector3f& s)
{
    return Vector3f(SafeReciprocal(s.x), SafeReciprocal(s.y), SafeReciprocal(s.z));
}

// OR of two chain types, except that the odd-negative bit is their parity.
int AccumulateTransformType(int a, int b)
{
    // Two mirrored levels cancel out: with the odd-negative bit in both a and b, the XOR clears
    // it, while their non-uniform bits still come through the OR. With the bit in only one of them
    // it stays set.
    return ((a | b) & ~kOddNegativeScaleTransform) | ((a ^ b) & kOddNegativeScaleTransform);
}

float SqrDistance(const Quaternionf& a, const Quaternionf& b)
{
    return SqrMagnitude(a - b);
}

// Calls `visit` for each child of `parent` that is still its child when its
// turn comes. Handlers run by earlier visits may re-parent or destroy children
// or the parent itself; the snapshot of (pointer, instance ID) pairs keeps the
// walk on live objects. Answers false when the parent itself went away.
template<class Visit>
bool VisitChildrenSafely(Transform& parent, Visit visit)
{
    const Transform::TransformList& children = std::as_const(parent).GetChildrenInternal();
    size_t count = children.size();
    if (count == 0)
        return true;

    // The ID is stored next to the pointer because a child destroyed by an earlier visit can no
    // longer be asked for it.
    struct Entry
    {
        Transform* transform;
        int instanceID;
    };
    constexpr size_t kLocal = 32;
    Entry local[kLocal];
    std::vector<Entry, StlAllocatorWithLabel<Entry, kMemTempAlloc>> heap;
    Entry* entries = local;
    // Up to 32 children fit in the stack array. Larger lists use temporary heap memory, and since
    // the walk recurses, each level holds its own snapshot.
    if (count > kLocal)
    {
        heap.resize(count);
        entries = heap.data();
    }
    for (size_t i = 0; i < count; ++i)
    {
        Transform* child = children[i].Get();
        entries[i] = Entry{child, child != nullptr ? child->GetInstanceID() : 0};
    }

    int parentID = parent.GetInstanceID();
    unsigned serial = g_HierarchyMessageSerial;
    for (size_t i = 0; i < count; ++i)
    {
        Transform* child = entries[i].transform;
        if (child == nullptr)
            continue;
        // The saved serial is not refreshed, so after the first message each remaining child is
        // checked again.
        if (serial != g_HierarchyMessageSerial)
        {
            if (!IsAlive(&parent, parentID))
                return false;
            // Liveness is tested first because the second test reads the child. Comparing the raw
            // link word with the parent's address drops children that were moved elsewhere,
            // without resolving the link.
            if (!IsAlive(child, entries[i].instanceID) ||
                std::as_const(*child).GetParentRef().GetRawWord() != reinterpret_cast<uintptr_t>(&parent))
                continue;
        }
        visit(*child);
    }
    return serial == g_HierarchyMessageSerial || IsAlive(&parent, parentID);
}

// Sends to the transform's own game object first and then to the children, handing the same data
// object to all of them. A transform without a game object is passed over, but its children are
// still visited.
void SendMessageToHierarchyRecursive(Transform& transform, const MessageDescriptor& message, MessageData& data)
{
    int id = transform.GetInstanceID();
    if (GameObject* go = transform.GetGameObjectPtr())
    {
        SendToGameObject(*go, message, data);
        // The handler may have destroyed this transform, and its child list would go with it.
        if (!IsAlive(&transform, id))
            return;
    }
    VisitChildrenSafely(transform, [&](Transform& child) { SendMessageToHierarchyRecursive(child, message, data); });
}
}

int ComputeLocalToWorldMatrixDeep(Transform& transform, Matrix4x4f& out);

std::atomic<uint32_t> Transform::s_ChangeSerial{0};

// ---------------------------------------------------------------------------
// Construction and object operations

Transform::Transform(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_CachedTransformType(0)
    , m_CacheValid(0)
    , m_HasChanged(0)
    , m_PendingChangeMask(kPositionRotationScaleChanged)
    , m_LocalScaleClass(0)
    , m_WantsChangeMessage(0)
    , m_SettledSubtree(0)
    , m_LocalPosition(0.0f, 0.0f, 0.0f)
    , m_LocalScale(0.0f, 0.0f, 0.0f)
{
}

Transform::~Transform() = default;

void Transform::Reset()
{
    CountChange();
    Component::Reset();
    m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    RecomputeScaleClass();
    m_CacheValid = 0;
    m_HasChanged = 1;
    // Without a game object there is nobody to notify, so only the fields are reset.
    if (GetGameObjectPtr() != nullptr)
        NotifyChanged(kPositionRotationScaleChanged);
}

void Transform::AwakeFromLoad(int awakeMode)
{
    CountChange();
    Component::AwakeFromLoad(awakeMode);
    InvalidateCachedMatrices();
    // With bit 0 of the mode set, only the matrices are dropped. Otherwise the scale class, which
    // is derived from the scale, is rebuilt before the notification, because handlers may ask for
    // matrices that depend on it.
    if ((awakeMode & 1) == 0)
    {
        RecomputeScaleClass();
        NotifyChanged(kPositionRotationScaleChanged | kLoadedChanged);
    }
}

// The 8 returned here is the bit that SupportedMessagesDidChange looks for in its mask.
int Transform::GetSupportedMessages()
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->WillHandleMessage(kOnTransformChanged) ? 8 : 0;
}

void Transform::SupportedMessagesDidChange(int newMask)
{
    m_WantsChangeMessage = (newMask & 8) != 0 ? 1 : 0;
    // A quiet subtree is one in which no transform wants the message. A new listener breaks that,
    // and without clearing the bit NotifyChanged would stop above it. Losing a listener needs
    // nothing, as a missing quiet bit only costs an extra walk.
    if (m_WantsChangeMessage != 0)
        ForgetSettledSubtree(kSettledQuiet);
}

void Transform::TakeOverFrom(Transform& removed, bool takeLocalValues)
{
    CountChange();
    if (takeLocalValues)
    {
        m_LocalRotation = removed.m_LocalRotation;
        m_LocalPosition = removed.m_LocalPosition;
        m_LocalScale = removed.m_LocalScale;
        RecomputeScaleClass();
        m_CacheValid = 0;
        TakeOverPlanarPosition(m_LocalPosition);
        // No message now: the next notification reports the new values.
        m_PendingChangeMask |= uint8_t(kPositionChanged | kRotationChanged | kScaleChanged);
    }
    // The listener flag is taken over even when the local values are not. Either a pending change
    // or a listener rules out a quiet subtree.
    m_WantsChangeMessage = removed.m_WantsChangeMessage;
    if (m_PendingChangeMask != 0 || m_WantsChangeMessage != 0)
        ForgetSettledSubtree(kSettledQuiet);
}

void Transform::CheckConsistency()
{
    CountChange();
    Component::CheckConsistency();

    float* values[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
        &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x, &m_LocalScale.y, &m_LocalScale.z};
    // Non-finite numbers are zeroed before the rotation is normalised. A rotation made up entirely
    // of NaN becomes (0, 0, 0, 0) here, and NormalizeRotation then turns it into the identity.
    for (float* v : values)
        if (!std::isfinite(*v))
            *v = 0.0f;
    m_LocalRotation = NormalizeRotation(m_LocalRotation);
    RecomputeScaleClass();

    if (Transform* parent = GetParent())
    {
        // Where the two sides disagree, the child's own parent link decides: a parent that does
        // not list this transform gets it appended.
        if (parent->Find(this) == parent->m_Children.end())
        {
            // The settled bits of the parent were worked out without this child, so they are
            // cleared before it joins the list.
            parent->ForgetSettledSubtree(kSettledInvalidated);
            parent->m_Children.push_back(ImmediatePtr<Transform>(this));
        }
    }

    // The index moves on only when an entry is kept, because erasing shifts the next entry into
    // the same place.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i].Get();
        if (child == nullptr)
        {
            LogMessage("CheckConsistency: Transform child can't be loaded", 0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
            m_Children.erase(m_Children.begin() + ptrdiff_t(i));
            continue;
        }
        // The child names a different parent, so the entry is dropped here and the child itself is
        // left alone.
        if (child->GetParent() != this)
        {
            LogMessage("CheckConsistency: Transform child has another parent", 0, "", __LINE__, kLogModeError, child->GetInstanceID(), 0);
            m_Children.erase(m_Children.begin() + ptrdiff_t(i));
            continue;
        }
        bool erased = false;
        // The first entry stays and later copies go: A, B, A, A becomes A, B. One message is
        // logged for the child, however many copies were removed.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j].Get() == child)
            {
                m_Children.erase(m_Children.begin() + ptrdiff_t(j));
                erased = true;
                continue;
            }
            ++j;
        }
        if (erased)
            LogMessage("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent", 0, "",
                __LINE__, kLogModeError, child->GetInstanceID(), 0);
        ++i;
    }
}

// ---------------------------------------------------------------------------
// Scale classification

int Transform::ClassifyScale(const Vector3f& s)
{
    // Comparing x with y and y with z is enough to find unequal axes. (2, 2, 3) is non-uniform.
    // (-1, 1, 1) is also odd-negative because its product is -1, whereas (-1, -1, 1) has product 1
    // and is not.
    if (std::fabs(s.x - s.y) >= kScaleEpsilon || std::fabs(s.y - s.z) >= kScaleEpsilon)
        return kNonUniformScaleTransform | (s.x * s.y * s.z < 0.0f ? kOddNegativeScaleTransform : 0);
    // The axes are equal within the tolerance from here on, so x stands for all three. (1, 1, 1)
    // gives no scale, (2, 2, 2) uniform, and (-2, -2, -2) non-uniform with the odd-negative bit.
    if (std::fabs(s.x - 1.0f) < kScaleEpsilon)
        return kNoScaleTransform;
    // A uniform negative scale mirrors an odd number of axes.
    return s.x < 0.0f ? (kNonUniformScaleTransform | kOddNegativeScaleTransform) : kUniformScaleTransform;
}

// A chain that mixes uniform and non-uniform levels carries both bits after accumulation. The
// non-uniform one wins, and the odd-negative bit is left as it is.
int Transform::CombineTransformType(int type)
{
    if ((type & kNonUniformScaleTransform) != 0)
        type &= ~kUniformScaleTransform;
    return type;
}

// ---------------------------------------------------------------------------
// Change notification

bool Transform::LinksBackTo(const Transform& parent) const
{
    // A resolved link holds the address of the parent and an unresolved one its instance ID.
    // Comparing whichever is there avoids loading an object.
    if (m_Father.IsResolved())
        return m_Father.GetRawWord() == reinterpret_cast<uintptr_t>(&parent);
    return m_Father.GetInstanceID() == parent.GetInstanceID();
}

// Works bottom up: the walk has already visited the children, so their own bits sum up everything
// below them and only the direct children need to be read.
void Transform::RememberSettledSubtree()
{
    // A valid matrix, or a cleared m_HasChanged flag, means that the next invalidation still has
    // work to do here, so the subtree cannot be marked.
    if (m_CacheValid != 0 || m_HasChanged == 0)
        return;
    uint8_t settled = kSettledInvalidated;
    if (m_PendingChangeMask == 0 && m_WantsChangeMessage == 0)
        settled |= kSettledQuiet;
    // The entries as they stand, without resolving anything: an entry the
    // walk could not resolve may name a transform that turns up later.
    for (const ImmediatePtr<Transform>& entry : m_Children)
    {
        if (!entry.IsResolved() || entry.IsNull())
            return;
        const Transform& child = *reinterpret_cast<const Transform*>(entry.GetRawWord());
        if (!child.LinksBackTo(*this))
            return;
        // A child without the quiet bit takes that bit away from this node too. A child without
        // the invalidated bit leaves nothing to record.
        settled &= child.m_SettledSubtree;
        if ((settled & kSettledInvalidated) == 0)
            return;
    }
    m_SettledSubtree = settled;
}

void Transform::ForgetSettledSubtreeUpward(uint8_t bits)
{
    // Clearing the invalidated bit clears the quiet bit with it.
    const uint8_t cleared = (bits & kSettledInvalidated) != 0 ? uint8_t(kSettledInvalidated | kSettledQuiet) : bits;
    Transform* t = this;
    // The climb can stop at the first transform without the bits, because a parent receives a bit
    // only when its children have it. Nothing above would still be set.
    while (t != nullptr && (t->m_SettledSubtree & bits) != 0)
    {
        t->m_SettledSubtree &= uint8_t(~cleared);
        // A transform with the bits set was reached from its parent, so its
        // link names a transform that exists; never load one here.
        const ImmediatePtr<Transform>& father = t->m_Father;
        if (father.IsResolved())
            t = reinterpret_cast<Transform*>(father.GetRawWord());
        else
        {
            Object* object = Object::FindObjectByInstanceID(father.GetInstanceID());
            t = object != nullptr && object->IsDerivedFromClassID(kClassID) ? static_cast<Transform*>(object) : nullptr;
        }
    }
}

void Transform::InvalidateCachedMatrices()
{
    CountChange();
    // Left as it is since the last walk: nothing to do here or below.
    if ((m_SettledSubtree & kSettledInvalidated) != 0)
        return;
    m_CacheValid = 0;
    m_HasChanged = 1;
    // No message is sent here, so the links cannot change during the walk
    // (a child resolved for the first time may still be loaded and woken).
    const unsigned deleted = Object::GetDeletedObjectSerial();
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i].Get())
            child->InvalidateCachedMatrices();
    // A deletion during the walk could have changed the child lists, in which case the result is
    // not recorded and the next call walks again.
    if (deleted == Object::GetDeletedObjectSerial())
        RememberSettledSubtree();
}

void Transform::NotifyChanged(int mask)
{
    CountChange();
    // A quiet subtree sends nothing and changes nothing, unless the parent
    // changed: that message goes to every game object below.
    if ((mask & kParentChanged) == 0 && (m_SettledSubtree & kSettledQuiet) != 0)
        return;
    // Both counters are read before anything is sent, so that the test at the end covers the whole
    // walk below this transform.
    const unsigned messages = g_HierarchyMessageSerial;
    const unsigned deleted = Object::GetDeletedObjectSerial();
    // The pending bits are taken and cleared before any handler runs. A handler that makes a
    // marked change then leaves a new bit behind instead of having it wiped.
    int pending = m_PendingChangeMask;
    m_PendingChangeMask = 0;
    m_CacheValid = 0;
    m_HasChanged = 1;

    int m = mask | pending;
    // Any change here moves the children in the world, so they are told of a position change too.
    // After a plain SetLocalRotation, a child receives rotation, position and changed-by-ancestor.
    int childMask = m | kPositionChanged | kChangedByAncestor;
    // A transform with pending changes of its own did not change through its ancestor alone, so
    // that bit is left out of its report. Its children still receive it.
    int reported = pending != 0 ? (m & ~kChangedByAncestor) : m;

    if (m_WantsChangeMessage != 0 || (reported & kParentChanged) != 0)
    {
        GameObject* go = GetGameObjectPtr();
        if (go != nullptr)
        {
            int selfID = GetInstanceID();
            int goID = go->GetInstanceID();
            if (m_WantsChangeMessage != 0)
            {
                MessageData data(kMessageParameterInt, reported);
                SendToGameObject(*go, kOnTransformChanged, data);
                // Both are checked because the code below uses the game object as well as this
                // transform.
                if (!IsAlive(this, selfID) || !IsAlive(go, goID))
                    return;
            }
            if ((reported & (kParentChanged | kSiblingOrderChanged)) != 0)
            {
                // This call does not go through SendToGameObject, so the serial is raised by hand
                // to make the walks further up check their links again.
                ++g_HierarchyMessageSerial;
                go->UpdateActiveAfterReparent();
                if (!IsAlive(this, selfID) || !IsAlive(go, goID))
                    return;
                SendToGameObject(*go, kOnTransformParentChanged);
                // Only this transform is needed from here on, so the game object is not checked
                // again.
                if (!IsAlive(this, selfID))
                    return;
            }
        }
    }

    // This transform can only disappear during the walk if a message was sent. The serial then
    // differs, and the code after the walk does not touch the object.
    VisitChildrenSafely(*this, [childMask](Transform& child) { child.NotifyChanged(childMask); });
    // Only after a walk that ran no handler: the children are then the ones
    // it started with, all of them alive.
    if (messages == g_HierarchyMessageSerial && deleted == Object::GetDeletedObjectSerial())
        RememberSettledSubtree();
}

void Transform::NotifyChangedIfDirty(Transform& root)
{
    // No pending change anywhere below.
    if ((root.m_SettledSubtree & kSettledQuiet) != 0)
        return;
    // Finds the topmost transforms with pending changes. NotifyChanged covers everything below
    // such a transform and picks up the pending bits of each one it reaches, so the search need
    // not go deeper there.
    if (root.m_PendingChangeMask != 0)
    {
        root.NotifyChanged(root.m_PendingChangeMask);
        return;
    }
    VisitChildrenSafely(root, [](Transform& child) { NotifyChangedIfDirty(child); });
}

void Transform::SendMessageToHierarchy(const MessageDescriptor& message, MessageData& data)
{
    SendMessageToHierarchyRecursive(*this, message, data);
}

// Must run while the old links are still in place. SetParent and RemoveFromParent call it before
// they edit any list, and both check afterwards whether the transforms survived.
void Transform::SendBeforeParentChangedToHierarchy()
{
    MessageData data;
    SendMessageToHierarchyRecursive(*this, kOnBeforeTransformParentChanged, data);
}

// ---------------------------------------------------------------------------
// Local values

void Transform::SetLocalPosition(const Vector3f& v)
{
    CountChange();
    m_LocalPosition = v;
    // Notifies even when the value is the same as before. SetLocalPositionIfChanged is the variant
    // that compares first.
    NotifyChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& q)
{
    CountChange();
    m_LocalRotation = NormalizeRotation(q);
    NotifyChanged(kRotationChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    const float kDegToRad = 0.017453294f;
    // For example 90 degrees becomes 90 * 0.017453294, about 1.5708 radians.
    SetLocalRotation(EulerAnglesToQuaternion(degrees * kDegToRad));
}

Vector3f Transform::GetLocalEulerAngles() const
{
    // Normalised on reading as well, because SetLocalRotationMarked stores its argument unscaled.
    return QuaternionToEulerAngles(NormalizeRotation(m_LocalRotation)) * 57.295776f;
}

void Transform::SetLocalScale(const Vector3f& v)
{
    CountChange();
    m_LocalScale = v;
    // The class has to match the new scale before handlers run, as GetLocalMatrix uses it to
    // decide whether the scale is applied at all.
    RecomputeScaleClass();
    NotifyChanged(kPositionRotationScaleChanged);
}

void Transform::SetLocalPositionRotationScale(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
{
    CountChange();
    // All three values are written before the single notification, so no handler sees a mixture of
    // old and new ones.
    m_LocalPosition = p;
    m_LocalRotation = NormalizeRotation(q);
    m_LocalScale = s;
    RecomputeScaleClass();
    NotifyChanged(kPositionRotationScaleChanged);
}

void Transform::SetLocalPositionIfChanged(const Vector3f& v)
{
    // Compares against the stored value, so small steps are not lost for good. Moving from 0 in
    // steps of 0.000004, the first two targets are ignored and the third, 0.000012, is written. A
    // NaN fails the comparison and is dropped.
    if (SqrMagnitude(v - m_LocalPosition) >= kIfChangedEpsilon * kIfChangedEpsilon)
        SetLocalPositionMarked(v);
    else
        CountChange();
}

void Transform::SetLocalRotationIfChanged(const Quaternionf& q)
{
    const float threshold = kIfChangedEpsilon * kIfChangedEpsilon;
    // q and -q describe the same rotation, so the new value must differ from both. With (0, 0, 0,
    // -1) stored, (0, 0, 0, 1) has a difference of length 2 but a sum of 0, and nothing is
    // written.
    if (SqrDistance(q, m_LocalRotation) >= threshold && SqrMagnitude(q + m_LocalRotation) >= threshold)
        SetLocalRotationMarked(q);
    else
        CountChange();
}

void Transform::SetLocalScaleIfChanged(const Vector3f& v)
{
    if (SqrMagnitude(v - m_LocalScale) >= kIfChangedEpsilon * kIfChangedEpsilon)
        SetLocalScaleMarked(v);
    else
        CountChange();
}

// Sends no message and leaves the cached matrices alone. Both are dealt with when NotifyChanged
// delivers the pending bit, for which the quiet bit must be cleared or NotifyChangedIfDirty would
// skip this subtree.
void Transform::SetLocalPositionMarked(const Vector3f& v)
{
    CountChange();
    m_LocalPosition = v;
    m_PendingChangeMask |= kPositionChanged;
    ForgetSettledSubtree(kSettledQuiet);
}

void Transform::SetLocalRotationMarked(const Quaternionf& q)
{
    CountChange();
    m_LocalRotation = q;
    m_PendingChangeMask |= kRotationChanged;
    // Under a mirrored chain, as found when the matrix was last computed, a rotation is reported
    // as a scale change as well.
    if ((m_CachedTransformType & kOddNegativeScaleTransform) != 0)
        m_PendingChangeMask |= kScaleChanged;
    ForgetSettledSubtree(kSettledQuiet);
}

void Transform::SetLocalScaleMarked(const Vector3f& v)
{
    CountChange();
    m_LocalScale = v;
    m_PendingChangeMask |= kScaleChanged;
    RecomputeScaleClass();
    ForgetSettledSubtree(kSettledQuiet);
}

void Transform::SetLocalScaleWithoutNotification(const Vector3f& v)
{
    CountChange();
    // An exact comparison, unlike the tolerance in SetLocalScaleIfChanged. A value that differs is
    // still recorded as pending, so the next notification reports it.
    if (v == m_LocalScale)
        return;
    m_LocalScale = v;
    m_PendingChangeMask |= kScaleChanged;
    RecomputeScaleClass();
    ForgetSettledSubtree(kSettledQuiet);
}

// ---------------------------------------------------------------------------
// Hierarchy

Transform::TransformList::iterator Transform::Find(const Transform* child)
{
    for (auto it = m_Children.begin(); it != m_Children.end(); ++it)
        if (it->Get() == child)
            return it;
    return m_Children.end();
}

// Edits only the list, and the caller has to set the child's own parent link. The settled bits may
// stay, since what held for all the children still holds for the remaining ones.
void Transform::RemoveChild(const Transform* child)
{
    auto it = Find(child);
    if (it != m_Children.end())
        m_Children.erase(it);
}

// Cuts the links to the parent and to the children without sending a message.
void Transform::DetachHierarchyLinks()
{
    CountChange();
    ComponentSetSerial::CountChange();
    if (Transform* parent = GetParent())
        parent->RemoveChild(this);
    m_Father = nullptr;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        // Only children that point back here are cut loose. Looking at the raw word leaves an
        // unresolved link as it is.
        if (child != nullptr && child->m_Father.GetRawWord() == reinterpret_cast<uintptr_t>(this))
        {
            child->m_Father = nullptr;
            // The child's cached matrices included this transform's, so they are dropped once it
            // has become a root.
            child->InvalidateCachedMatrices();
        }
    }
    // Swapping with a temporary empties the list and releases its storage along with the
    // temporary.
    TransformList().swap(m_Children);
}

// A transform counts as its own descendant. Null gives false, because the loop ends before null is
// compared.
bool Transform::IsSelfOrDescendantOf(const Transform* other) const
{
    for (const Transform* t = this; t != nullptr; t = t->GetParent())
        if (t == other)
            return true;
    return false;
}

// A root has depth 0 and its direct child depth 1.
int Transform::GetHierarchyDepth() const
{
    int depth = 0;
    for (const Transform* t = GetParent(); t != nullptr; t = t->GetParent())
        ++depth;
    return depth;
}

// Returns false when the move is refused, although the before-change message may already have gone
// out by then. A null parent makes this transform a root. Naming the current parent again moves it
// to the end of the child list.
bool Transform::SetParent(Transform* newParent, int flags)
{
    CountChange();
    GameObject* go = GetGameObjectPtr();
    GameObject* newGo = newParent != nullptr ? newParent->GetGameObjectPtr() : nullptr;
    if ((go != nullptr && go->IsBeingDestroyed()) || (newGo != nullptr && newGo->IsBeingDestroyed()))
        return false;

    Transform* oldParent = GetParent();
    GameObject* oldGo = oldParent != nullptr ? oldParent->GetGameObjectPtr() : nullptr;
    if ((oldGo != nullptr && oldGo->IsActivating()) || (newGo != nullptr && newGo->IsActivating()))
    {
        LogMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0, "", __LINE__, kLogModeError,
            GetInstanceID(), 0);
        return false;
    }

    // The walk starts at the new parent itself, so this refuses both the transform as its own
    // parent and any of its descendants. Such a loop would keep the parent walks from ending.
    for (Transform* t = newParent; t != nullptr; t = t->GetParent())
        if (t == this)
            return false;

    const bool notify = (flags & kDisableTransformMessage) == 0;
    const int selfID = GetInstanceID();
    const int newParentID = newParent != nullptr ? newParent->GetInstanceID() : 0;
    if (notify)
    {
        unsigned serial = g_HierarchyMessageSerial;
        SendBeforeParentChangedToHierarchy();
        if (serial != g_HierarchyMessageSerial)
        {
            // The handlers may have destroyed or moved the transforms involved.
            if (!IsAlive(this, selfID) || (newParent != nullptr && !IsAlive(newParent, newParentID)))
                return false;
            // A handler may have moved the new parent below this transform, so the loop test is
            // repeated, and the old parent is read again for the same reason.
            for (Transform* t = newParent; t != nullptr; t = t->GetParent())
                if (t == this)
                    return false;
            oldParent = GetParent();
        }
    }

    // The world values are read while the old links still stand, because they are computed along
    // the parent chain.
    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetPositionAndRotation(worldPosition, worldRotation);
    Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();
    RecordWorldRectForReparent();

    if (oldParent != nullptr)
        oldParent->RemoveChild(this);
    if (newParent != nullptr)
    {
        // The new parent's subtree takes in this one, cached matrices and all.
        newParent->ForgetSettledSubtree(kSettledInvalidated);
        newParent->m_Children.push_back(ImmediatePtr<Transform>(this));
    }
    CountChange();
    ComponentSetSerial::CountChange();
    m_Father = newParent;

    // With messages disabled the world-position flag has no effect: the local values are kept and
    // only the matrices are invalidated.
    if (notify)
    {
        int mask;
        if ((flags & kWorldPositionStays) != 0)
        {
            // The rotation must be in place before SetWorldRotationAndScale, which works out the
            // scale that fits the current local rotation.
            SetPositionAndRotationWithoutNotification(worldPosition, NormalizeRotation(worldRotation));
            SetWorldRotationAndScale(worldRotationAndScale);
            RestoreWorldRectAfterReparent();
            mask = kParentChanged;
        }
        else
        {
            mask = kPositionRotationScaleChanged | kParentChanged;
        }
        // Read before the notification, as the old parent might not exist afterwards.
        const int oldParentID = oldParent != nullptr ? oldParent->GetInstanceID() : 0;
        NotifyChanged(mask);
        if (oldParent != nullptr && IsAlive(oldParent, oldParentID))
            if (GameObject* g = oldParent->GetGameObjectPtr())
                SendToGameObject(*g, kOnTransformChildrenChanged);
        if (newParent != nullptr && IsAlive(newParent, newParentID))
            if (GameObject* g = newParent->GetGameObjectPtr())
                SendToGameObject(*g, kOnTransformChildrenChanged);
        // The move itself has taken place, so this still counts as success.
        if (!IsAlive(this, selfID))
            return true;
    }

    // The only invalidation on the silent path. After a notification that settled the subtree it
    // returns at once.
    InvalidateCachedMatrices();
    return true;
}

void Transform::SetAsFirstSibling()
{
    Transform* parent = GetParent();
    // A root, an only child and a transform that is already first have nothing to change, so no
    // message is sent.
    if (parent == nullptr || parent->m_Children.size() < 2 || parent->m_Children[0].Get() == this)
        return;
    // Moves the entry and keeps the order of the others: calling this on C turns A, B, C into C,
    // A, B.
    parent->RemoveChild(this);
    parent->m_Children.insert(parent->m_Children.begin(), ImmediatePtr<Transform>(this));
    NotifyChanged(kSiblingOrderChanged);
}

void Transform::DetachChildren()
{
    // Handlers may hand children back; each child present now gets one try.
    size_t attempts = m_Children.size();
    int selfID = GetInstanceID();
    // Takes the first entry each time, because a successful SetParent removes it. New children are
    // appended at the end, so with three children to begin with the loop makes at most three
    // moves, even if a handler hands one back.
    while (attempts-- > 0 && !m_Children.empty())
    {
        Transform* child = m_Children[0].Get();
        // A refused or unresolved child would stay first and come up again, so the loop ends here.
        if (child == nullptr || !child->SetParent(nullptr, kWorldPositionStays))
            break;
        if (!IsAlive(this, selfID))
            return;
    }
}

void Transform::RemoveFromParent(int mode, bool clearFather)
{
    CountChange();
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    GameObject* go = GetGameObjectPtr();
    // Messages go out only for mode 1 and with a game object. Other modes just edit the links.
    const bool notify = mode == 1 && go != nullptr;
    const int selfID = GetInstanceID();
    const int parentID = parent->GetInstanceID();
    if (notify)
    {
        SendBeforeParentChangedToHierarchy();
        if (!IsAlive(this, selfID))
            return;
        // The parent disappeared in a handler and its child list with it, so only the link on this
        // side is left to clear.
        if (!IsAlive(parent, parentID))
        {
            if (clearFather)
                m_Father = nullptr;
            ComponentSetSerial::CountChange();
            return;
        }
    }

    TransformList& siblings = parent->m_Children;
    auto it = parent->Find(this);
    if (it != siblings.end())
    {
        // Removing the last entry needs no shifting of the ones behind it.
        if (it + 1 == siblings.end())
            siblings.pop_back();
        else
            siblings.erase(it);
    }
    if (clearFather)
        m_Father = nullptr;
    ComponentSetSerial::CountChange();

    if (notify)
    {
        NotifyChanged(kParentChanged);
        // Only the parent is used after the notification, so this transform's own survival does
        // not matter here.
        if (IsAlive(parent, parentID))
            if (GameObject* g = parent->GetGameObjectPtr())
                SendToGameObject(*g, kOnTransformChildrenChanged);
    }
}

// ---------------------------------------------------------------------------
// World queries

Vector3f Transform::GetPosition() const
{
    // Each ancestor is applied as scale, then rotation, then translation. A local (1, 0, 0) under
    // a parent at (0, 5, 0) with scale 2 and no rotation gives (2, 5, 0).
    Vector3f p = m_LocalPosition;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(p, a->m_LocalScale)) + a->m_LocalPosition;
    return p;
}

Quaternionf Transform::GetRotation() const
{
    // Ancestors are multiplied in from the left, which makes the topmost rotation the outermost.
    // Scales play no part, not even mirrored ones.
    Quaternionf q = m_LocalRotation;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        q = a->m_LocalRotation * q;
    return q;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    GetPositionRotationAndTransformType(position, rotation);
}

// Collects position, rotation and scale type in one climb. The type is combined only at the end,
// after each level has added its bits.
int Transform::GetPositionRotationAndTransformType(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    int type = m_LocalScaleClass;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(p, a->m_LocalScale)) + a->m_LocalPosition;
        q = a->m_LocalRotation * q;
        type = AccumulateTransformType(type, a->m_LocalScaleClass);
    }
    position = p;
    rotation = q;
    return CombineTransformType(type);
}

Vector3f Transform::TransformPoint(const Vector3f& v) const
{
    // The same climb as GetPosition, except that it begins with this transform's own values.
    Vector3f p = v;
    for (const Transform* a = this; a != nullptr; a = a->GetParent())
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(p, a->m_LocalScale)) + a->m_LocalPosition;
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& v) const
{
    // The recursion reaches the root first and undoes the levels on the way back down. Within a
    // level the order is translation, rotation, scale, the reverse of TransformPoint. An axis with
    // scale 0 cannot be undone and gives 0.
    Vector3f p = v;
    if (const Transform* parent = GetParent())
        p = parent->InverseTransformPoint(p);
    p = RotateVectorByQuat(Conjugate(m_LocalRotation), p - m_LocalPosition);
    if (m_LocalScaleClass != kNoScaleTransform)
        p = Scale(p, SafeInverseScale(m_LocalScale));
    return p;
}

Vector3f Transform::TransformDirection(const Vector3f& v) const
{
    // Uses the rotation alone, so neither position nor scale affects the result.
    return RotateVectorByQuat(GetRotation(), v);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& v) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), v);
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f rotation;
    QuaternionToMatrix(m_LocalRotation, rotation);
    Matrix3x3f local = rotation * Matrix3x3f(m_LocalScale);
    // Parents multiply from the left. A rotated child under unequal scales yields skew, which a
    // plain scale vector cannot hold, and that is why a matrix is returned.
    if (const Transform* parent = GetParent())
        return parent->GetWorldRotationAndScale() * local;
    return local;
}

Matrix3x3f Transform::GetWorldScale() const
{
    // Multiplying by the inverse world rotation leaves just the scale and any skew.
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(GetRotation()), inverseRotation);
    return inverseRotation * GetWorldRotationAndScale();
}

Vector3f Transform::GetWorldScaleLossy() const
{
    Matrix3x3f m = GetWorldScale();
    // Keeps the diagonal and drops the skew, so the vector is exact only when the off-diagonal
    // entries are 0.
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

// ---------------------------------------------------------------------------
// World setters

void Transform::SetPositionWithoutNotification(const Vector3f& v)
{
    // Leaves the cache, the pending bits and the listeners untouched, so the caller has to notify
    // once it has written all its values.
    CountChange();
    const Transform* parent = GetParent();
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(v) : v;
}

void Transform::SetPosition(const Vector3f& v)
{
    SetPositionWithoutNotification(v);
    NotifyChanged(kPositionChanged);
}

void Transform::SetRotationWithoutNotification(const Quaternionf& r)
{
    CountChange();
    const Transform* parent = GetParent();
    // Solves parent * local = world for the local rotation. The conjugate stands in for the
    // inverse, which holds for unit quaternions.
    m_LocalRotation = parent != nullptr ? Conjugate(parent->GetRotation()) * r : r;
}

void Transform::SetRotation(const Quaternionf& r)
{
    CountChange();
    SetRotationWithoutNotification(r);
    // The rounding of the product is removed here. SetRotationWithoutNormalize leaves this step
    // out.
    m_LocalRotation = NormalizeRotation(m_LocalRotation);
    NotifyChanged(kRotationChanged);
}

void Transform::SetRotationWithoutNormalize(const Quaternionf& r)
{
    SetRotationWithoutNotification(r);
    NotifyChanged(kRotationChanged);
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& v, const Quaternionf& r)
{
    CountChange();
    SetPositionWithoutNotification(v);
    SetRotationWithoutNotification(r);
    m_LocalRotation = NormalizeRotation(m_LocalRotation);
}

void Transform::SetPositionAndRotation(const Vector3f& v, const Quaternionf& r)
{
    SetPositionAndRotationWithoutNotification(v, r);
    NotifyChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& m)
{
    CountChange();
    // With the local scale at 1, the matrix read next holds just the parent chain and the local
    // rotation. Its inverse times m leaves the wanted scale. For a root without rotation, m with
    // diagonal 2, 3, 4 gives (2, 3, 4). Off-diagonal parts are dropped.
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    Matrix3x3f x = inverse * m;
    m_LocalScale = Vector3f(x.Get(0, 0), x.Get(1, 1), x.Get(2, 2));
    RecomputeScaleClass();
}

Vector3f Transform::GetPositionToMoveLocalPointTo(const Vector3f& localPoint, const Vector3f& target) const
{
    // Adds to the position the offset that the point still lacks. With the transform at the
    // origin, its point at (1, 0, 0) and a target of (5, 0, 0), the answer is (4, 0, 0).
    return target - TransformPoint(localPoint) + GetPosition();
}

void Transform::MoveLocalPointTo(const Vector3f& localPoint, const Vector3f& target)
{
    SetPosition(GetPositionToMoveLocalPointTo(localPoint, target));
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    CountChange();
    // The turn is multiplied on the right of the local rotation, so its axis must be in this
    // transform's own space. Only the rotation changes, the position stays, and the angle is in
    // radians.
    Vector3f axis = InverseTransformDirection(worldAxis);
    // An axis this short has no usable direction, so nothing changes and no notification is sent.
    if (SqrMagnitude(axis) <= 1e-5f)
        return;
    axis = Normalize(axis);
    float half = angle * 0.5f;
    float s = std::sin(half);
    Quaternionf turn(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
    Quaternionf q = m_LocalRotation * turn;
    m_LocalRotation = q / Magnitude(q);
    NotifyChanged(kRotationChanged);
}

// ---------------------------------------------------------------------------
// Matrices

int Transform::GetLocalMatrix(Matrix4x4f& out) const
{
    // Leaves out the scale multiplication when the class says there is none. The class is returned
    // uncombined so that callers can accumulate it along the chain.
    if (m_LocalScaleClass != kNoScaleTransform)
        out.SetTranslateRotateScale(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        out.SetTranslateRotate(m_LocalPosition, m_LocalRotation);
    return m_LocalScaleClass;
}

namespace
{
// parent · local for a child whose parent's matrix is cached: the local matrix
// as GetLocalMatrix builds it (rotation from the quaternion, columns scaled
// unless the scale class is 0, then the position) multiplied as
// MultiplyMatrices3x4 does, with the same operations in the same order, so
// the result is the same to the bit. Done in one pass in registers, without
// the intermediate matrix, its identity fill and the copies.
inline void MultiplyParentByLocal(const Matrix4x4f& a, const Quaternionf& q, const Vector3f& p, const Vector3f* scale, Matrix4x4f& out)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // The upper three rows of the local matrix, indexed by row and then column. The bottom row is
    // left out because it is known to be 0, 0, 0, 1.
    float b[3][4];
    b[0][0] = 1.0f - 2.0f * (y * y + z * z);
    b[1][0] = 2.0f * (x * y + w * z);
    b[2][0] = 2.0f * (x * z - w * y);
    b[0][1] = 2.0f * (x * y - w * z);
    b[1][1] = 1.0f - 2.0f * (x * x + z * z);
    b[2][1] = 2.0f * (y * z + w * x);
    b[0][2] = 2.0f * (x * z + w * y);
    b[1][2] = 2.0f * (y * z - w * x);
    b[2][2] = 1.0f - 2.0f * (x * x + y * y);
    if (scale != nullptr)
    {
        for (int r = 0; r < 3; ++r)
        {
            b[r][0] *= scale->x;
            b[r][1] *= scale->y;
            b[r][2] *= scale->z;
        }
    }
    b[0][3] = p.x;
    b[1][3] = p.y;
    b[2][3] = p.z;
    // Four rows at once, column by column: each lane does the scalar
    // product's multiplications and additions in the scalar order, so the
    // result is the same to the bit; the bottom row is set, not computed.
    const __m128 a0 = _mm_loadu_ps(&a.m_Data[0]);
    const __m128 a1 = _mm_loadu_ps(&a.m_Data[4]);
    const __m128 a2 = _mm_loadu_ps(&a.m_Data[8]);
    const __m128 a3 = _mm_loadu_ps(&a.m_Data[12]);
    // The arguments run from the highest lane down, so the 0 lands in lane 3 and the mask clears
    // the bottom row.
    const __m128 upper = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    for (int c = 0; c < 4; ++c)
    {
        __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, _mm_set1_ps(b[0][c])), _mm_mul_ps(a1, _mm_set1_ps(b[1][c]))),
            _mm_mul_ps(a2, _mm_set1_ps(b[2][c])));
        // Only the last column takes in the parent's translation, as that is where the local
        // bottom row has its 1. The OR then puts a 1 into the cleared bottom lane.
        if (c == 3)
            v = _mm_or_ps(_mm_and_ps(_mm_add_ps(v, a3), upper), _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));
        else
            v = _mm_and_ps(v, upper);
        _mm_storeu_ps(&out.m_Data[c * 4], v);
    }
}
}

// Fills the cache of `transform` alone from the uncached upward product; the
// answer is the uncombined chain type.
int ComputeLocalToWorldMatrixDeep(Transform& transform, Matrix4x4f& out)
{
    if (transform.m_CacheValid != 0)
    {
        out = transform.m_CachedLocalToWorld;
        return transform.m_CachedTransformType;
    }
    // Starts with the local matrix and multiplies ancestors in from the left on the way up,
    // without filling their caches.
    int type = transform.GetLocalMatrix(out);
    for (Transform* b = transform.GetParent(); b != nullptr; b = b->GetParent())
    {
        Matrix4x4f product;
        // A valid cache already contains everything above that ancestor, so one last
        // multiplication finishes the chain.
        if (b->m_CacheValid != 0)
        {
            MultiplyMatrices3x4(b->m_CachedLocalToWorld, out, product);
            out = product;
            type = AccumulateTransformType(type, b->m_CachedTransformType);
            break;
        }
        Matrix4x4f local;
        int localClass = b->GetLocalMatrix(local);
        MultiplyMatrices3x4(local, out, product);
        out = product;
        type = AccumulateTransformType(type, localClass);
    }
    transform.m_CachedLocalToWorld = out;
    transform.m_CachedTransformType = uint8_t(Transform::CombineTransformType(type));
    transform.m_CacheValid = 1;
    // A valid matrix now sits below ancestors that may be marked as fully invalidated. If the bits
    // stayed, a later InvalidateCachedMatrices would stop above and leave this matrix stale.
    transform.ForgetSettledSubtree(Transform::kSettledInvalidated);
    return type;
}

// Returns the cached matrix, or first fills the caches from the nearest valid ancestor down to
// this transform. Because it writes to ancestors as well, concurrent callers on the same hierarchy
// would share that state.
int Transform::ComputeLocalToWorldMatrix(Matrix4x4f& out)
{
    if (m_CacheValid != 0)
    {
        out = m_CachedLocalToWorld;
        return m_CachedTransformType;
    }

    Transform* stack[kMaxCachedStack];
    int count = 0;
    Transform* t = this;
    // Climbs until it finds a valid cache, passes the root or fills the stack. The transform it
    // stops at, if any, is the parent of the last one stored.
    while (t != nullptr && t->m_CacheValid == 0 && count < kMaxCachedStack)
    {
        stack[count++] = t;
        t = t->GetParent();
    }
    // The stack is full and the next ancestor has no matrix yet. In an uncached chain of 40, the
    // stack holds this transform and 30 ancestors, the 32nd is filled here on its own, and the
    // loop below does the other 31.
    if (t != nullptr && t->m_CacheValid == 0)
    {
        Matrix4x4f deep;
        ComputeLocalToWorldMatrixDeep(*t, deep);
    }

    Transform* parent = t;
    // Runs from the topmost entry down, so each parent's matrix is ready when its child needs it.
    for (int i = count - 1; i >= 0; --i)
    {
        Transform* x = stack[i];
        const int localClass = x->m_LocalScaleClass;
        int type;
        if (parent != nullptr)
        {
            MultiplyParentByLocal(parent->m_CachedLocalToWorld, x->m_LocalRotation, x->m_LocalPosition,
                localClass != kNoScaleTransform ? &x->m_LocalScale : nullptr, x->m_CachedLocalToWorld);
            type = AccumulateTransformType(parent->m_CachedTransformType, localClass);
        }
        else
        {
            x->GetLocalMatrix(x->m_CachedLocalToWorld);
            type = localClass;
        }
        x->m_CachedTransformType = uint8_t(CombineTransformType(type));
        x->m_CacheValid = 1;
        // The parent's cache is valid (or there is none), and a transform
        // with a valid cache never keeps the settled bits, so clearing them
        // upward would stop at the parent: clear them here alone.
        if ((x->m_SettledSubtree & kSettledInvalidated) != 0)
            x->m_SettledSubtree &= uint8_t(~(kSettledInvalidated | kSettledQuiet));
        parent = x;
    }
    // This transform was stored first and is therefore filled last, so its cache is valid here.
    out = m_CachedLocalToWorld;
    return m_CachedTransformType;
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f m;
    ComputeLocalToWorldMatrix(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    m.SetTranslateRotateInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalScaleClass != kNoScaleTransform)
    {
        Matrix4x4f s;
        s.SetScale(SafeInverseScale(m_LocalScale));
        // The inverse of translation * rotation * scale applies the inverse scale last, so it goes
        // on the left. For the same reason the parent's inverse goes on the right below. Nothing
        // is cached, and each call recomputes the whole chain.
        m = s * m;
    }
    if (const Transform* parent = GetParent())
        m = m * parent->GetWorldToLocalMatrix();
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f p;
    Quaternionf q;
    // The basis is free of scale, but the position still includes the effect of the ancestors'
    // scales.
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    m.SetTranslateRotate(p, q);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    m.SetTranslateRotateInverse(p, q);
    return m;
}

int Transform::GetWorldScaleMatrix(Matrix4x4f& out)
{
    Matrix4x4f world;
    int type = ComputeLocalToWorldMatrix(world);
    if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0)
    {
        Matrix4x4f inverse = GetWorldToLocalMatrixNoScale();
        // Removing the world rotation and position leaves the scale and any skew. The translation
        // should cancel out, and setting it to 0 removes what rounding leaves behind.
        out = inverse * world;
        out.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    }
    else
    {
        out.SetIdentity();
    }
    return type;
}

int Transform::GetWorldMatrixSplitScale(Matrix4x4f& matrix, Matrix4x4f& scale, float& uniformScale) const
{
    // Multiplies the x factors along the chain, which stand for all axes as long as each level is
    // uniform: 2 under 3 gives 6.
    float u = m_LocalScale.x;
    int type = GetLocalMatrix(matrix);
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        Matrix4x4f local;
        Matrix4x4f product;
        int localClass = a->GetLocalMatrix(local);
        MultiplyMatrices3x4(local, matrix, product);
        matrix = product;
        u *= a->m_LocalScale.x;
        type = AccumulateTransformType(type, localClass);
    }
    type = CombineTransformType(type);
    // A non-uniform chain is split into a matrix without scale and a separate scale matrix, with a
    // uniform factor of 1. Otherwise the matrix keeps its scale, the scale matrix is the identity
    // and the factor tells how large the scale is.
    if ((type & kNonUniformScaleTransform) != 0)
    {
        Vector3f p;
        Quaternionf q;
        GetPositionAndRotation(p, q);
        Matrix4x4f inverse;
        inverse.SetTranslateRotateInverse(p, q);
        scale = inverse * matrix;
        scale.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        matrix.SetTranslateRotate(p, q);
        u = 1.0f;
    }
    else
    {
        scale.SetIdentity();
    }
    uniformScale = u;
    return type;
}

// ---------------------------------------------------------------------------
// Path searches

namespace
{
// The destructor lowers the counter even when the limit was exceeded, so it stays balanced on
// every return path. The 2001st nested search gets ok set to false and gives up.
struct PathDepthGuard
{
    bool ok;
    PathDepthGuard() : ok(++g_PathSearchDepth <= kMaxPathSearchDepth) {}
    ~PathDepthGuard() { --g_PathSearchDepth; }
};

bool NameEquals(const Transform& transform, const char* name, size_t length)
{
    GameObject* go = transform.GetGameObjectPtr();
    if (go == nullptr)
        return false;
    const char* n = go->GetName();
    // The path segment is not terminated at its end, so the lengths are compared first and then
    // exactly that many bytes.
    return std::strlen(n) == length && std::memcmp(n, name, length) == 0;
}
}

Transform* FindDescendantByPath(Transform& transform, const char* path)
{
    PathDepthGuard guard;
    if (!guard.ok)
        return nullptr;
    // An empty rest of the path means the transform itself, so "Arm/" finds the same child as
    // "Arm".
    if (path == nullptr || *path == '\0')
        return &transform;
    if (*path == '/')
        return FindGameObjectByPath(path);

    const char* slash = std::strchr(path, '/');
    size_t length = slash != nullptr ? size_t(slash - path) : std::strlen(path);
    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        Transform* parent = transform.GetParent();
        // A path ending in ".." answers with the parent, which is null for a root. A longer path
        // cannot go on above a root either.
        if (slash == nullptr || parent == nullptr)
            return parent;
        return FindDescendantByPath(*parent, slash + 1);
    }

    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = std::as_const(transform).GetChildrenInternal()[size_t(i)].Get();
        // Siblings may share a name. If the rest of the path fails below the first "Arm", the next
        // "Arm" is tried, so "Arm/Hand" is found even when only the second has a "Hand".
        if (child == nullptr || !NameEquals(*child, path, length))
            continue;
        if (slash == nullptr)
            return child;
        if (Transform* found = FindDescendantByPath(*child, slash + 1))
            return found;
    }
    return nullptr;
}

Transform* FindGameObjectByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    bool rootOnly = false;
    // A leading slash limits the first name to transforms without a parent. Without it, "A/B" may
    // start at an A anywhere in the hierarchy.
    if (*path == '/')
    {
        rootOnly = true;
        ++path;
    }
    if (*path == '\0')
        return nullptr;
    const char* slash = std::strchr(path, '/');
    size_t length = slash != nullptr ? size_t(slash - path) : std::strlen(path);

    // The lists are searched in this order, so a match in the first one wins over a match in the
    // second.
    GameObjectList* lists[2] = {GameObject::GetActiveTaggedList(), GameObject::GetActiveUntaggedList()};
    for (GameObjectList* list : lists)
    {
        if (list == nullptr)
            continue;
        for (auto it = list->begin(); it != list->end(); ++it)
        {
            GameObject* go = it->GetData();
            if (go == nullptr)
                continue;
            const char* name = go->GetName();
            if (std::strlen(name) != length || std::memcmp(name, path, length) != 0)
                continue;
            Transform* transform = go->QueryTransform();
            if (transform == nullptr || (rootOnly && transform->GetParent() != nullptr))
                continue;
            if (slash == nullptr)
            {
                // An inactive match does not end the search, as a later object of the same name
                // may be active.
                if (go->IsActive())
                    return transform;
                continue;
            }
            Transform* found = FindDescendantByPath(*transform, slash + 1);
            // FindDescendantByPath does not look at the active state, so it is tested on the
            // transform it found. If that test fails, the search goes on with the next object in
            // the list.
            if (found != nullptr && found->GetGameObjectPtr() != nullptr && found->GetGameObjectPtr()->IsActive())
                return found;
        }
    }
    return nullptr;
}
