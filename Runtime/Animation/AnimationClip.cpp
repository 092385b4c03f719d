/*
 * Holds the life of one clip: its curves and events are read or written through the transfer
 * templates, repaired after a binary read, and then queried for their time range or fired as
 * events. TransferFields sets the stored order and hands rotation curves and the clip constant to
 * helpers that branch on the kind of transfer; a read ends in FinishRead, and AwakeFromLoad then
 * resets the cached range and tells legacy playback. The constant lives in the clip's own
 * allocator and is visible through GetMuscleClip only while m_MuscleClipSize is not 0. Two
 * process-wide function slots connect the clip to legacy playback and to event dispatch.
 */
#include "Runtime/Animation/AnimationClip.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Animation/Kinetra/ClipConstantTransfer.h"
#include "Runtime/Animation/Kinetra/ClipConstantValidation.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
AnimationClipChangedCallback g_ClipChanged = nullptr;
AnimationEventFunction g_FireEvent = nullptr;

// The pair (kNotComputed, -kNotComputed) marks a cached range as stale. It is also the neutral
// start for a min/max search, since the first finite time replaces both ends.
constexpr float kNotComputed = std::numeric_limits<float>::infinity();
constexpr float kDefaultSampleRate = 60.0f;

template<class T>
constexpr bool kReading = std::is_same_v<T, BinaryReadTransfer>;
template<class T>
constexpr bool kWriting = std::is_same_v<T, BinaryWriteTransfer>;
// Transfers that match none of these three traits take the plain else branch in
// TransferRotationCurves and do nothing in TransferMuscleClip.
template<class T>
constexpr bool kDescribing = std::is_same_v<T, TypeTreeTransfer>;

// The clip's bounds as their stored record "AABB".
struct BoundsField
{
    // A reference, so a read through this short-lived wrapper lands directly in the clip's
    // m_Bounds.
    AABB& box;
    static const char* GetTypeString() { return "AABB"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(box.m_Center, "m_Center");
        transfer.Transfer(box.m_Extent, "m_Extent");
    }
};

// A list read never keeps more room than its elements.
template<class Vector>
void TrimToSize(Vector& list)
{
    // The copy is made only when there is spare room. It uses the list's own allocator, so the
    // swap exchanges buffers that either side may free.
    if (list.capacity() != list.size())
        Vector(list.begin(), list.end(), list.get_allocator()).swap(list);
}

std::string ClipName(const AnimationClip& clip) { return std::string("'") + clip.GetName() + "'"; }
} // namespace

AnimationClipChangedCallback SetAnimationClipChangedCallback(AnimationClipChangedCallback callback)
{
    return std::exchange(g_ClipChanged, callback);
}
void SetAnimationEventFunction(AnimationEventFunction function) { g_FireEvent = function; }
bool DispatchAnimationEvent(AnimationEvent& event, Component& target) { return g_FireEvent != nullptr && g_FireEvent(event, target); }

void AnimationClip::InitializeClass()
{
    // TransferFields passes m_Compressed as the field's name, so this pair has to follow if that
    // name changes.
    RegisterFieldNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

AnimationClip::AnimationClip(MemoryLabel label, ObjectCreationMode mode)
    : Motion(label, mode), m_Allocator(kinetra::memory::ChainedAllocator::kDefaultBlockSize)
{
}

AnimationClip::~AnimationClip()
{
    // Runs first, while the states are still linked, so the callback can walk the list. The null
    // clip tells it that the clip is going away.
    if (g_ClipChanged != nullptr)
        g_ClipChanged(nullptr, m_LegacyStates);
    ReleaseMuscleClip();
    ClearBindings();
    NotifyObjectUsers(kOnDidModifyMotion);
    // States still linked lose their link; the nodes are theirs.
    while (!m_LegacyStates.empty())
        m_LegacyStates.begin()->RemoveFromList();
}

void AnimationClip::ReleaseMuscleClip()
{
    // The constant is placed in m_Allocator, so releasing the allocator ends its storage. Pointer
    // and size are cleared together with it, or GetMuscleClip would hand out a dangling pointer.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_Allocator.Release();
}

void AnimationClip::ClearBindings()
{
    // Swapping with an empty temporary gives up the storage as well as the elements.
    DynamicArray<GenericBinding>().swap(m_ClipBindingConstant.genericBindings);
    DynamicArray<PPtr<Object>>().swap(m_ClipBindingConstant.pptrCurveMapping);
}

const kinetra::ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    // The size doubles as the "ready" flag: a constant still being filled after BeginMuscleClip,
    // or a default one made for writing, exists with size 0 and stays hidden.
    return m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

kinetra::ClipMuscleConstant* AnimationClip::BeginMuscleClip()
{
    // Everything placed in the clip's allocator goes here, so pointers into an earlier constant
    // are invalid after this call.
    ReleaseMuscleClip();
    m_MuscleClip = kinetra::memory::Construct<kinetra::ClipMuscleConstant>(m_Allocator, 16);
    return m_MuscleClip;
}

bool AnimationClip::EndMuscleClip()
{
    if (m_MuscleClip == nullptr)
        return false;
    std::string error;
    if (!kinetra::ValidateClipMuscleConstant(*m_MuscleClip, error))
    {
        ErrorStringObject("AnimationClip " + ClipName(*this) + " has an invalid clip constant: " + error, GetInstanceID());
        ReleaseMuscleClip();
        return false;
    }
    // Setting the size is what publishes the constant. The clamp matters because a plain cast
    // could wrap: 4294967296 would become 0 and hide a valid constant.
    m_MuscleClipSize = uint32_t(std::min<size_t>(kinetra::GetClipMuscleConstantBlobSize(*m_MuscleClip), UINT32_MAX));
    return true;
}

void AnimationClip::CheckConsistency()
{
    Motion::CheckConsistency();
    // Types 1 to 3 pass unchanged. Any other value, such as 0 or 7, turns the clip into a legacy
    // one without a constant or bindings.
    if (m_AnimationType >= kLegacyClip && m_AnimationType <= kHumanoidClip)
        return;
    ReleaseMuscleClip();
    ClearBindings();
    m_AnimationType = kLegacyClip;
}

void AnimationClip::AwakeFromLoad(int awakeMode)
{
    Motion::AwakeFromLoad(awakeMode);
    NotifyObjectUsers(kOnDidModifyMotion);
    // Marked stale before the callback runs, so a callback that asks for the range gets one
    // computed from the loaded data.
    m_CachedRange = {kNotComputed, -kNotComputed};
    if (g_ClipChanged != nullptr)
        g_ClipChanged(this, m_LegacyStates);
}

std::pair<float, float> AnimationClip::GetRange()
{
    // Both ends must hold the marker; any other pair is returned as it stands, without looking at
    // the curves.
    if (!(m_CachedRange.first == kNotComputed && m_CachedRange.second == -kNotComputed))
        return m_CachedRange;
    float start = kNotComputed;
    float stop = -kNotComputed;
    auto include = [&start, &stop](std::pair<float, float> range) {
        start = std::min(start, range.first);
        stop = std::max(stop, range.second);
    };
    for (const QuaternionCurve& c : m_RotationCurves)
        include(c.curve.GetTimeRange());
    for (const Vector3Curve& c : m_PositionCurves)
        include(c.curve.GetTimeRange());
    for (const Vector3Curve& c : m_ScaleCurves)
        include(c.curve.GetTimeRange());
    for (const FloatCurve& c : m_FloatCurves)
        include(c.curve.GetTimeRange());
    // An object-reference curve holds its last value for one frame; a rate
    // that is not positive would make that frame endless.
    const float rate = m_SampleRate > 0.0f && std::isfinite(m_SampleRate) ? m_SampleRate : kDefaultSampleRate;
    // Keys at 0 and 2 seconds at 60 frames per second give (0, 2.0167). Taking front and back
    // relies on the keys being in time order.
    for (const PPtrCurve& c : m_PPtrCurves)
        if (!c.curve.empty())
            include({c.curve.front().time, c.curve.back().time + 1.0f / rate});
    // First and last event bound the list only while it is in time order, which FinishRead
    // establishes after a read.
    if (!m_Events.empty())
        include({m_Events.front().time, m_Events.back().time});
    if (start == kNotComputed && stop == -kNotComputed)
    {
        start = 0.0f;
        stop = 1.0f;
    }
    m_CachedRange = {start, stop};
    return m_CachedRange;
}

int AnimationClip::FireAnimationEvents(float from, float to, Component& target)
{
    // Equal ends make an empty interval, even with an event exactly there. The empty-list test
    // also guards the front() call below.
    if (from == to || m_Events.empty())
        return 0;
    int fired = 0;
    // The count goes up for each event reached, whether or not a function is installed and
    // whatever that function returns.
    auto fire = [&](AnimationEvent& event) {
        ++fired;
        if (g_FireEvent != nullptr)
            g_FireEvent(event, target);
    };
    // Handlers may change the list; indices are re-checked each step.
    if (from < to)
    {
        // The loop below excludes `from` itself, so an event at 0 needs this extra step. With
        // events at 0, 0.5 and 1, the interval 0 to 0.5 fires 0 here and 0.5 in the loop; 0.5 to 1
        // then fires only 1, so nothing repeats.
        if (from == 0.0f && m_Events.front().time == 0.0f)
            fire(m_Events.front());
        for (size_t i = 0; i < m_Events.size(); ++i)
            if (m_Events[i].time > from && m_Events[i].time <= to)
                fire(m_Events[i]);
        return fired;
    }
    // The tail of the clip goes before its beginning, in playing order. From 0.9 to 0.2 with
    // events at 0.1 and 0.95, the one at 0.95 fires first, then 0.1.
    for (size_t i = 0; i < m_Events.size(); ++i)
        if (m_Events[i].time > from)
            fire(m_Events[i]);
    // The next interval starts after `to`, so an event exactly there fires
    // now or never; at 0 the next interval's start rule fires it instead.
    for (size_t i = 0; i < m_Events.size(); ++i)
        if (m_Events[i].time < to || (m_Events[i].time == to && to != 0.0f))
            fire(m_Events[i]);
    return fired;
}

void AnimationClip::CompressRotationCurves(AnimationVector<CompressedAnimationCurve>& output) const
{
    output.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        output[i].CompressQuatCurve(m_RotationCurves[i]);
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        // Only the first key is tested, with a small tolerance: -0.000005 passes silently, -0.5 is
        // reported. The curve has been compressed either way.
        if (!warned && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            warned = true;
            const std::string text = std::string("Animation Clip ") + GetName() +
                " contains negative time keys. This may cause your animation to look wrong, as negative time keys are not supported in compressed animation clips!";
            LogMessage(text.c_str(), 0, "", __LINE__, kLogModeLog, GetInstanceID(), 0);
        }
    }
}

bool AnimationClip::DecompressRotationCurves(const AnimationVector<CompressedAnimationCurve>& input)
{
    m_RotationCurves.resize(input.size());
    bool intact = true;
    // The call stands left of &&, so later curves are still decompressed after one has failed.
    for (size_t i = 0; i < input.size(); ++i)
        intact = input[i].DecompressQuatCurve(m_RotationCurves[i]) && intact;
    return intact;
}

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    AnimationVector<QuaternionCurve> noRotations;
    AnimationVector<CompressedAnimationCurve> compressed;
    if constexpr (kWriting<TransferFunction>)
    {
        if (m_Compressed)
            CompressRotationCurves(compressed);
        // Both lists are always stored and the one not in use is empty, so the layout does not
        // depend on the flag.
        transfer.Transfer(m_Compressed ? noRotations : m_RotationCurves, "m_RotationCurves", 1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
    }
    else if constexpr (kReading<TransferFunction>)
    {
        // m_Compressed has already been read by TransferFields and picks the destination. The
        // compressed list is read even when the flag is off, to keep the stream in step.
        transfer.Transfer(m_Compressed ? noRotations : m_RotationCurves, "m_RotationCurves", 1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
        if (m_Compressed && !DecompressRotationCurves(compressed))
            ErrorStringObject("AnimationClip " + ClipName(*this) + " has compressed rotation curves whose data is cut short; they are dropped",
                GetInstanceID());
    }
    else
    {
        // Neither list holds references; the description needs only their
        // element types.
        transfer.Transfer(noRotations, "m_RotationCurves", 1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
    }
}

template<class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    if constexpr (kWriting<TransferFunction>)
    {
        // A clip without a constant is given a default one, which is
        // written; it stays hidden while the clip's size says 0.
        if (m_MuscleClip == nullptr)
        {
            m_Allocator.Reserve(m_MuscleClipSize);
            m_MuscleClip = kinetra::memory::Construct<kinetra::ClipMuscleConstant>(m_Allocator, 16);
        }
        if (m_MuscleClip != nullptr)
            kinetra::WriteClipMuscleConstant(*m_MuscleClip, transfer, m_Allocator);
    }
    else if constexpr (kReading<TransferFunction>)
    {
        if (m_MuscleClip == nullptr)
        {
            // The stored size is a hint for one exact block; a size beyond
            // the file it came from cannot be right and is not reserved.
            CachedReader& reader = transfer.GetCachedReader();
            // Without a cacher the length counts as 0, so no nonzero size is reserved. A stored
            // size of 5000 in a 4000-byte file skips the reservation too, and reading goes on
            // without it.
            const size_t fileLength = reader.GetCacher() != nullptr ? reader.GetCacher()->GetFileLength() : 0;
            if (m_MuscleClipSize <= fileLength)
                m_Allocator.Reserve(m_MuscleClipSize);
            m_MuscleClip = kinetra::memory::Construct<kinetra::ClipMuscleConstant>(m_Allocator, 16);
        }
        if (m_MuscleClip == nullptr || !kinetra::ReadClipMuscleConstant(*m_MuscleClip, transfer, m_Allocator))
        {
            ErrorStringObject("AnimationClip " + ClipName(*this) + " has a clip constant that cannot be read; the clip plays nothing",
                GetInstanceID());
            ReleaseMuscleClip();
        }
    }
    else if constexpr (kDescribing<TransferFunction>)
    {
        // Describing needs only the layout, so no constant is created when the clip has none.
        transfer.BeginField("m_MuscleClip", "ClipMuscleConstant", m_MuscleClip, 0);
        kinetra::DescribeClipMuscleConstant(transfer);
        transfer.EndField();
    }
}

template<class TransferFunction>
void AnimationClip::TransferFields(TransferFunction& transfer)
{
    Motion::Transfer(transfer);
    if constexpr (kDescribing<TransferFunction>)
        transfer.SetVersion(4);
    // The order of these calls is the stored order, and two fields must precede their users:
    // m_Compressed before the rotation curves, m_MuscleClipSize before the clip constant.
    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed", 16);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", 16);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", 1);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", 1);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", 1);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", 1);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    BoundsField bounds{m_Bounds};
    transfer.Transfer(bounds, "m_Bounds");
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    TransferMuscleClip(transfer);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_Events, "m_Events", 1);
    // Comes last because the checks need every field, and an overrun in any of them shows in the
    // reader's state by now.
    if constexpr (kReading<TransferFunction>)
        FinishRead(!transfer.GetCachedReader().IsOutOfBounds());
}

TEVLO_IMPLEMENT_TRANSFERS(AnimationClip);

void AnimationClip::FinishRead(bool streamIntact)
{
    for (auto* list : {&m_PositionCurves, &m_ScaleCurves})
        TrimToSize(*list);
    TrimToSize(m_RotationCurves);
    TrimToSize(m_FloatCurves);
    TrimToSize(m_PPtrCurves);
    if (!streamIntact)
    {
        // Counts or offsets beyond the data: whatever the clip holds now is
        // not what was stored, so the Animator gets nothing from it.
        ErrorStringObject("AnimationClip " + ClipName(*this) + " is cut short or corrupt; the clip plays nothing", GetInstanceID());
        ReleaseMuscleClip();
        ClearBindings();
    }
    else if (m_MuscleClip != nullptr)
    {
        // A constant that failed to read is already released, so only one that was read gets here.
        // If it passes, the size from the stream is kept; EndMuscleClip measures it instead.
        std::string error;
        if (!kinetra::ValidateClipMuscleConstant(*m_MuscleClip, error))
        {
            ErrorStringObject("AnimationClip " + ClipName(*this) + " has an invalid clip constant: " + error, GetInstanceID());
            ReleaseMuscleClip();
        }
    }

    // Events are fired by range and in list order: one that has no time
    // cannot be placed, and the list must be in time order.
    const size_t before = m_Events.size();
    // Must come before the sort: a NaN time compares false with everything, which breaks the
    // ordering that is_sorted and stable_sort require.
    m_Events.erase(std::remove_if(m_Events.begin(), m_Events.end(), [](const AnimationEvent& e) { return !std::isfinite(e.time); }),
        m_Events.end());
    if (m_Events.size() != before)
        WarningStringObject("AnimationClip " + ClipName(*this) + " has events without a valid time; they are dropped", GetInstanceID());
    auto earlier = [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; };
    if (!std::is_sorted(m_Events.begin(), m_Events.end(), earlier))
    {
        // Stable, so events sharing a time keep their stored order: 0.5 (A), 0.2, 0.5 (B) becomes
        // 0.2, A, B.
        std::stable_sort(m_Events.begin(), m_Events.end(), earlier);
        WarningStringObject("AnimationClip " + ClipName(*this) + " has events out of time order; they are sorted", GetInstanceID());
    }
    // Trimmed here and not with the curve lists, since the erase above may leave spare room.
    TrimToSize(m_Events);
    CheckConsistency();
}
