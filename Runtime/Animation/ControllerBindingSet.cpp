/*
 * Merges the bindings of a controller's clips into one list of value slots and records, per clip,
 * which curve feeds each slot. GetBindingCurveCount fixes how many curve numbers a binding takes,
 * so walking a clip's bindings in stored order yields the first curve of each. The builder merges
 * the bindings, hands out slots, then fills the curve maps, value layout, layer masks and
 * parameter links; later steps rely on the slot order settled earlier. One ok flag carries
 * allocation failure through these steps, and once it drops the set goes to
 * DestroyControllerBindingSet and the result is null.
 */
#include "Runtime/Animation/ControllerBindingSet.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Kinetra/ControllerMemory.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StlAllocatorWithRuntimeLabel.h"

using namespace kinetra;

namespace
{
constexpr uint16_t kTransformClassID = 4;
constexpr uint16_t kAnimatorClassID = 95;
constexpr uint8_t kMuscleCustomType = 8;
// The curve maps store int16_t and use -1 for "no curve". A clip of 32767 curves numbers them 0 to
// 32766, so each number fits.
constexpr uint32_t kLargestCurveNumber = 32767;

// What the clips merged so far do with one binding. A state moves from kNew to kConstant or
// kAnimated, and from kConstant to kAnimated, but never back. kNew lasts only from insertion to
// the end of the same loop turn, so the later passes handle just the other two.
enum EntryState
{
    kNew = 0,
    kConstant = 2,
    kAnimated = 3,
};

// Defines which bindings share a map entry: two that do not sort before one another are the same
// property. Changing the compared fields therefore changes what gets merged, not just the order.
struct BindingOrder
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        const bool aTransform = a.classID == kTransformClassID;
        const bool bTransform = b.classID == kTransformClassID;
        if (aTransform != bTransform)
            return aTransform;
        // Attribute before path groups all positions, then rotations, then scales, each sorted by
        // path hash. The other fields are ignored here, so transform bindings that differ only in
        // script or customType merge into one entry.
        if (aTransform)
            return a.attribute != b.attribute ? a.attribute < b.attribute : a.path < b.path;
        if (a.classID != b.classID)
            return a.classID < b.classID;
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script.GetInstanceID() != b.script.GetInstanceID())
            return a.script.GetInstanceID() < b.script.GetInstanceID();
        return a.attribute < b.attribute;
    }
};

// The merged record of one property. kind and slot keep their defaults for a binding that takes up
// curve numbers but feeds no slot.
struct Entry
{
    uint32_t kind = kNoneType;
    int32_t slot = -1;
    uint32_t curveCount = 0;
    int state = kNew;
    // Four floats because a rotation covers four curves; a position or scale fills the first
    // three. Only meaningful while state is kConstant.
    float held[4] = {};
};

using EntryMap = std::map<GenericBinding, Entry, BindingOrder, StlAllocatorWithRuntimeLabel<std::pair<const GenericBinding, Entry>>>;

// Copies temporary data into the allocator's memory. ok is only ever cleared here, so several
// calls can be chained and tested once: after one failure the rest return null without allocating.
// An empty source also gives null but leaves ok alone, so null by itself does not mean failure.
template<class T>
T* CopyToArray(memory::Allocator& allocator, const T* source, size_t count, bool& ok)
{
    if (count == 0 || !ok)
        return nullptr;
    T* target = memory::AllocateArray<T>(allocator, count, alignof(T) < 4 ? 4 : alignof(T));
    if (target == nullptr)
        ok = false;
    else
        std::memcpy(target, source, count * sizeof(T));
    return target;
}

void LogRejectedClip(const AnimationClip& clip, const std::string& why)
{
    const std::string text = "Animation clip '" + std::string(clip.GetName()) + "' cannot be played by its controller: " + why;
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, clip.GetInstanceID(), 0);
}

// The bindings must number exactly the clip's curves, within what the
// 16-bit curve maps hold: the curve maps are built from the bindings and
// index the clip's sampled curves, so a clip from a file whose counts
// disagree would be read past its end (or its curve numbers wrap).
bool ClipBindingsFit(const AnimationClip& clip, const ClipMuscleConstant& constant)
{
    const auto& bindings = const_cast<AnimationClip&>(clip).GetBindingConstant().genericBindings;
    uint64_t covered = 0;
    for (const GenericBinding& binding : bindings)
        covered += GetBindingCurveCount(binding);
    const uint64_t curves = GetClipCurveCount(constant);
    if (covered != curves)
    {
        LogRejectedClip(clip, "its bindings cover " + std::to_string(covered) + " curves of " + std::to_string(curves));
        return false;
    }
    if (curves > kLargestCurveNumber)
    {
        LogRejectedClip(clip, "it has more than " + std::to_string(kLargestCurveNumber) + " curves");
        return false;
    }
    return true;
}

// Points into the clip's constant data, or gives null when the range is not wholly inside it.
// Curves are numbered streamed first, then dense, then constant: with 6 streamed and 4 dense
// curves, curve 12 with count 3 reads data[2] to data[4] and needs a dataSize of at least 5.
const float* ConstantCurveValues(const ClipMuscleConstant& constant, uint32_t first, uint32_t count)
{
    const Clip& clip = *constant.m_Clip;
    const uint32_t firstConstant = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
    // The first test must come first, since it keeps the unsigned subtraction from wrapping. The
    // sum is taken in 64 bits for the same reason.
    if (first < firstConstant || uint64_t(first - firstConstant) + count > clip.m_ConstantClip.dataSize)
        return nullptr;
    return clip.m_ConstantClip.data.Get() + (first - firstConstant);
}
} // namespace

// This count advances every walk over a clip's bindings, so the walks agree only while they all
// use it. Position, rotation, scale and one float start at curves 0, 3, 7 and 10 and cover 11 in
// all.
uint32_t GetBindingCurveCount(const GenericBinding& binding)
{
    if (binding.classID == kTransformClassID)
    {
        if (binding.attribute == 2)
            return 4;
        if (binding.attribute == 1 || binding.attribute == 3)
            return 3;
    }
    return 1;
}

ControllerBindingSet* BuildControllerBindingSet(const ControllerConstant* constant, AnimationClip* const* clips, uint32_t clipCount,
    memory::Allocator& allocator)
{
    if (constant == nullptr)
        return nullptr;
    bool ok = true;
    ControllerBindingSet* set = memory::Construct<ControllerBindingSet>(allocator);
    AnimationSet* animationSet = memory::Construct<AnimationSet>(allocator);
    if (set == nullptr || animationSet == nullptr)
    {
        memory::Destroy(allocator, set);
        memory::Destroy(allocator, animationSet);
        return nullptr;
    }
    // Attached before anything else is allocated, so that a later failure can release both through
    // DestroyControllerBindingSet.
    set->animationSet = animationSet;
    animationSet->m_ClipSlotCount = ComputeClipSlotCount(*constant);
    animationSet->m_LayerCount = constant->m_LayerCount;
    animationSet->m_ClipCount = clipCount;
    if (clipCount != 0)
    {
        animationSet->m_Clips = memory::AllocateArray<AnimationSetClip>(allocator, clipCount);
        ok = animationSet->m_Clips != nullptr;
        for (uint32_t i = 0; ok && i < clipCount; ++i)
        {
            // The array is raw memory, so each record is constructed in place. A clip skipped
            // below keeps this default record, which the curve map pass recognises by its null
            // m_Clip.
            new (&animationSet->m_Clips[i]) AnimationSetClip();
            animationSet->m_Clips[i].m_ClipIndex = int32_t(i);
        }
    }

    // Merge every playable clip's bindings into one ordered map.
    EntryMap entries{BindingOrder(), StlAllocatorWithRuntimeLabel<std::pair<const GenericBinding, Entry>>(kMemTempAlloc)};
    // A skipped clip adds no bindings but keeps its record, so record i still belongs to clips[i].
    for (uint32_t i = 0; ok && i < clipCount; ++i)
    {
        AnimationClip* clip = clips[i];
        const ClipMuscleConstant* clipConstant = clip != nullptr ? clip->GetMuscleClip() : nullptr;
        if (clipConstant == nullptr || clipConstant->m_Clip.IsNull() || !ClipBindingsFit(*clip, *clipConstant))
            continue;
        AnimationSetClip& record = animationSet->m_Clips[i];
        // The record only points at the clip's constant and the destroy function does not free it,
        // so the clip's data has to outlive the set.
        record.m_Clip = clipConstant;
        const auto& mapping = clip->GetBindingConstant().pptrCurveMapping;
        std::vector<int32_t, StlAllocatorWithRuntimeLabel<int32_t>> references{StlAllocatorWithRuntimeLabel<int32_t>(kMemTempAlloc)};
        for (const PPtr<Object>& reference : mapping)
            references.push_back(reference.GetInstanceID());
        record.m_ReferenceTable = CopyToArray(allocator, references.data(), references.size(), ok);
        record.m_ReferenceCount = uint32_t(references.size());
        const Clip& curves = *clipConstant->m_Clip;
        const uint32_t firstConstant = curves.m_StreamedClip.curveCount + curves.m_DenseClip.m_CurveCount;
        // Number of the current binding's first curve. It has to advance for every binding,
        // including those that get no slot.
        uint32_t curve = 0;
        for (const GenericBinding& binding : clip->GetBindingConstant().genericBindings)
        {
            // Inserts a kNew entry the first time a property is met and finds the shared one
            // afterwards.
            Entry& entry = entries[binding];
            const uint32_t count = GetBindingCurveCount(binding);
            const float* held = binding.classID == kTransformClassID ? ConstantCurveValues(*clipConstant, curve, count) : nullptr;
            // Held values that lie outside the clip's constant part cannot
            // be compared: such a channel counts as animated.
            if (binding.classID != kTransformClassID || curve < firstConstant || held == nullptr)
                entry.state = kAnimated;
            else if (entry.state == kNew)
            {
                // The first clip to hold the channel sets the values that later clips are compared
                // with. Two clips holding position (0, 1, 0) leave it constant; a third holding
                // (0, 2, 0) turns it animated. The comparison is by bytes, so 0.0 and -0.0 count
                // as different.
                std::memcpy(entry.held, held, count * sizeof(float));
                entry.state = kConstant;
            }
            else if (entry.state == kConstant && std::memcmp(entry.held, held, count * sizeof(float)) != 0)
                entry.state = kAnimated;
            curve += count;
        }
    }

    // Animated entries first, then the constant ones, each in map order.
    std::vector<std::pair<const GenericBinding*, Entry*>, StlAllocatorWithRuntimeLabel<std::pair<const GenericBinding*, Entry*>>> order{
        StlAllocatorWithRuntimeLabel<std::pair<const GenericBinding*, Entry*>>(kMemTempAlloc)};
    // The pointers stay valid because a std::map does not move its nodes and nothing is inserted
    // from here on. Entries other than transforms are always kAnimated, so they all come in the
    // first pass.
    for (int state : {kAnimated, kConstant})
        for (auto& [binding, entry] : entries)
            if (entry.state == state)
                order.emplace_back(&binding, &entry);
    std::vector<GenericBinding, StlAllocatorWithRuntimeLabel<GenericBinding>> floats{StlAllocatorWithRuntimeLabel<GenericBinding>(kMemTempAlloc)};
    std::vector<GenericBinding, StlAllocatorWithRuntimeLabel<GenericBinding>> references{
        StlAllocatorWithRuntimeLabel<GenericBinding>(kMemTempAlloc)};
    std::vector<TransformBinding, StlAllocatorWithRuntimeLabel<TransformBinding>> transforms{
        StlAllocatorWithRuntimeLabel<TransformBinding>(kMemTempAlloc)};
    std::vector<float, StlAllocatorWithRuntimeLabel<float>> held{StlAllocatorWithRuntimeLabel<float>(kMemTempAlloc)};
    std::vector<uint32_t, StlAllocatorWithRuntimeLabel<uint32_t>> transformTypes{StlAllocatorWithRuntimeLabel<uint32_t>(kMemTempAlloc)};
    // Each channel type numbers its own slots. Since animated entries come first, two animated
    // positions and one constant position get slots 0, 1 and 2, the constant one last.
    int32_t positions = 0, rotations = 0, scales = 0;
    for (auto& [binding, entry] : order)
    {
        // From here each entry gets its kind and slot. Animator bindings with the muscle custom
        // type are passed over further down and keep kNoneType, so no curve map will mention them.
        entry->curveCount = GetBindingCurveCount(*binding);
        if (binding->classID == kTransformClassID)
        {
            // An attribute other than the three channels numbers its curve
            // and takes no slot.
            if (binding->attribute == 1)
            {
                entry->kind = kPositionType;
                entry->slot = positions++;
            }
            else if (binding->attribute == 2)
            {
                entry->kind = kQuaternionType;
                entry->slot = rotations++;
            }
            else if (binding->attribute == 3)
            {
                entry->kind = kScaleType;
                entry->slot = scales++;
            }
            else
                continue;
            transforms.push_back(TransformBinding{binding->path, binding->attribute});
            transformTypes.push_back(entry->kind);
            // transforms therefore starts with animatedTransformCount animated channels, and held
            // lists the values of the rest in the same order, without padding. A constant position
            // followed by a constant rotation gives 7 floats, with the rotation starting at index
            // 3.
            if (entry->state == kAnimated)
                ++set->animatedTransformCount;
            else
                held.insert(held.end(), entry->held, entry->held + entry->curveCount);
        }
        else if (binding->isPPtrCurve != 0)
        {
            entry->kind = kIntType;
            // The size before the push is the index of the new element, so slot and list position
            // stay equal. Floats below work the same way.
            entry->slot = int32_t(references.size());
            references.push_back(*binding);
        }
        else if (binding->classID == kAnimatorClassID && binding->customType == kMuscleCustomType)
            continue;
        else
        {
            entry->kind = kFloatType;
            entry->slot = int32_t(floats.size());
            floats.push_back(*binding);
        }
    }

    // Per clip: which of its curves feeds each slot.
    for (uint32_t i = 0; ok && i < clipCount; ++i)
    {
        AnimationSetClip& record = animationSet->m_Clips[i];
        if (record.m_Clip == nullptr)
            continue;
        // Order: position, rotation, scale, float, reference. The sizes, the switch and the
        // assignments to the record all depend on it. A map stays null when its type has no slots.
        int16_t* maps[5] = {};
        const size_t sizes[5] = {size_t(positions), size_t(rotations), size_t(scales), floats.size(), references.size()};
        for (int m = 0; m < 5 && ok; ++m)
            if (sizes[m] != 0)
            {
                maps[m] = memory::AllocateArray<int16_t>(allocator, sizes[m], 2);
                ok = maps[m] != nullptr;
                if (ok)
                    std::fill(maps[m], maps[m] + sizes[m], int16_t(-1));
            }
        if (!ok)
            break;
        // animatedEnd is one past the last curve whose merged entry is animated.
        uint32_t curve = 0, animatedEnd = 0;
        for (const GenericBinding& binding : clips[i]->GetBindingConstant().genericBindings)
        {
            // The state is that of the merged entry. A curve this clip holds constant still counts
            // as animated when another clip differs, since its value must then be sampled.
            const Entry& entry = entries.at(binding);
            int map = -1;
            switch (entry.kind)
            {
            case kPositionType: map = 0; break;
            case kQuaternionType: map = 1; break;
            case kScaleType: map = 2; break;
            case kFloatType: map = 3; break;
            case kIntType: map = 4; break;
            default: break;
            }
            // Stores only the first curve of the binding; a position at curve 7 also uses 8 and 9.
            // ClipBindingsFit has limited the total, so the cast keeps the number.
            if (map >= 0 && entry.slot >= 0)
                maps[map][entry.slot] = int16_t(curve);
            curve += GetBindingCurveCount(binding);
            if (entry.state == kAnimated)
                animatedEnd = curve;
        }
        // Starting at -1 makes an index array without curves ask for none, as -1 + 1 is 0.
        int32_t largestMuscleCurve = -1;
        for (int32_t index : record.m_Clip->m_IndexArray)
            largestMuscleCurve = std::max(largestMuscleCurve, index);
        // How many leading curves must be sampled. If the last animated curve is 2 and the largest
        // entry of m_IndexArray is 4, the count is max(3, 5) = 5; constant curves past that are
        // left out.
        record.m_NeededCurveCount = std::max<uint32_t>(animatedEnd, uint32_t(largestMuscleCurve + 1));
        record.m_PositionCurveMap = maps[0];
        record.m_RotationCurveMap = maps[1];
        record.m_ScaleCurveMap = maps[2];
        record.m_FloatCurveMap = maps[3];
        record.m_ReferenceCurveMap = maps[4];
    }

    // The value layout: floats, object references, then the channels.
    const size_t valueCount = floats.size() + references.size() + transforms.size();
    if (ok && valueCount != 0)
    {
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, uint32_t(valueCount), allocator);
        ok = values != nullptr;
        if (ok)
        {
            animationSet->m_ValueConstant = values;
            ValueConstant* out = values->m_ValueArray.Get();
            size_t v = 0;
            // The ID of a float or reference value is its attribute, while a channel below uses
            // its path. With 2 floats and 1 reference, the channels start at value 3.
            for (size_t k = 0; k < floats.size(); ++k, ++v)
                out[v] = ValueConstant{floats[k].attribute, 0, kFloatType, uint32_t(k)};
            for (size_t k = 0; k < references.size(); ++k, ++v)
                out[v] = ValueConstant{references[k].attribute, 0, kIntType, uint32_t(k)};
            // Counts each channel type again from zero. transforms kept the order in which slots
            // were handed out, so these numbers equal the entries' slots; reordering either list
            // would send curves to the wrong channel. The subtraction relies on the three channel
            // types having adjacent values.
            uint32_t perType[3] = {};
            for (size_t k = 0; k < transforms.size(); ++k, ++v)
            {
                const uint32_t type = transformTypes[k];
                out[v] = ValueConstant{transforms[k].path, 0, type, perType[type - kPositionType]++};
            }
        }
    }
    else if (ok)
    {
        // An empty layout is still created, because the layer masks and the lookup further down
        // dereference it.
        animationSet->m_ValueConstant = CreateValueArrayConstant(kFloatType, 0, allocator);
        ok = animationSet->m_ValueConstant != nullptr;
    }

    // Layer masks: everything, or what the skeleton mask names (floats are
    // never masked by it).
    if (ok && constant->m_LayerCount != 0)
    {
        animationSet->m_LayerMasks = memory::AllocateArray<ValueArrayMask*>(allocator, constant->m_LayerCount);
        ok = animationSet->m_LayerMasks != nullptr;
        for (uint32_t l = 0; ok && l < constant->m_LayerCount; ++l)
        {
            ValueArrayMask* mask = CreateValueArrayMask(*animationSet->m_ValueConstant, allocator);
            animationSet->m_LayerMasks[l] = mask;
            ok = mask != nullptr;
            if (!ok)
                break;
            // A missing or empty skeleton mask selects everything.
            const SkeletonMask* skeleton = constant->m_LayerArray[l]->m_SkeletonMask.Get();
            const ValueArrayConstant& values = *animationSet->m_ValueConstant;
            for (uint32_t v = 0; v < values.m_Count; ++v)
            {
                const ValueConstant& value = values.m_ValueArray[v];
                uint8_t selected = 1;
                if (skeleton != nullptr && skeleton->m_Count != 0 && value.m_Type != kFloatType)
                {
                    // A channel is selected when an element with its path hash has a weight above
                    // zero. Position, rotation and scale of one transform share that hash, so they
                    // are switched together.
                    selected = 0;
                    for (uint32_t e = 0; e < skeleton->m_Count; ++e)
                        if (skeleton->m_Data[e].m_PathHash == value.m_ID && skeleton->m_Data[e].m_Weight > 0.0f)
                            selected = 1;
                }
                // m_Index counts within the value's own type, so it is checked against the mask
                // array of that type and not against the total value count.
                uint8_t* slot = nullptr;
                switch (GetValueSlot(value.m_Type))
                {
                case kIntSlot: slot = value.m_Index < mask->m_IntCount ? &mask->m_IntValues[value.m_Index] : nullptr; break;
                case kFloatSlot: slot = value.m_Index < mask->m_FloatCount ? &mask->m_FloatValues[value.m_Index] : nullptr; break;
                case kPositionSlot: slot = value.m_Index < mask->m_PositionCount ? &mask->m_PositionValues[value.m_Index] : nullptr; break;
                case kQuaternionSlot:
                    slot = value.m_Index < mask->m_QuaternionCount ? &mask->m_QuaternionValues[value.m_Index] : nullptr;
                    break;
                case kScaleSlot: slot = value.m_Index < mask->m_ScaleCount ? &mask->m_ScaleValues[value.m_Index] : nullptr; break;
                default: break;
                }
                if (slot != nullptr)
                    *slot = selected;
            }
        }
    }

    // Parameters that curves on the animator drive.
    const ValueArrayConstant* parameters = constant->m_Values.Get();
    animationSet->m_ParameterCount = parameters != nullptr ? parameters->m_Count : 0;
    if (ok && animationSet->m_ParameterCount != 0)
    {
        animationSet->m_ParameterBindings = memory::AllocateArray<int32_t>(allocator, animationSet->m_ParameterCount);
        ok = animationSet->m_ParameterBindings != nullptr;
        if (ok)
        {
            // -1 marks a parameter that no curve drives.
            std::fill(animationSet->m_ParameterBindings, animationSet->m_ParameterBindings + animationSet->m_ParameterCount, -1);
            for (size_t k = 0; k < floats.size(); ++k)
                if (floats[k].classID == kAnimatorClassID)
                {
                    // Links a parameter to float slot k when the curve's attribute equals the
                    // parameter's ID. If several floats match one parameter, the last one wins.
                    const int32_t parameter = FindValueIndex(parameters, floats[k].attribute);
                    if (parameter >= 0)
                        animationSet->m_ParameterBindings[parameter] = int32_t(k);
                }
        }
    }
    if (ok)
    {
        const int32_t gravity = FindValueIndex(animationSet->m_ValueConstant, ValueNameID(43));
        // Stores the slot within the value's type, not its position in the value array; -1 when
        // the layout has no such value.
        animationSet->m_GravityWeightSlot = gravity >= 0 ? int32_t(animationSet->m_ValueConstant->m_ValueArray[uint32_t(gravity)].m_Index) : -1;
        set->floatBindingCount = uint32_t(floats.size());
        // The working lists live in temporary memory and end with this function, so the set needs
        // its own copies. An empty list leaves a null pointer beside a count of zero.
        set->floatBindings = CopyToArray(allocator, floats.data(), floats.size(), ok);
        set->referenceBindingCount = uint32_t(references.size());
        set->referenceBindings = CopyToArray(allocator, references.data(), references.size(), ok);
        set->transformBindingCount = uint32_t(transforms.size());
        set->transformBindings = CopyToArray(allocator, transforms.data(), transforms.size(), ok);
        set->constantValueCount = uint32_t(held.size());
        set->constantValues = CopyToArray(allocator, held.data(), held.size(), ok);
    }
    if (!ok)
    {
        DestroyControllerBindingSet(set, allocator);
        return nullptr;
    }
    return set;
}

// Needs the allocator the set was built with. It also accepts a partly built set, as the builder
// calls it after a failure, so pointers may still be null here.
void DestroyControllerBindingSet(ControllerBindingSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    auto release = [&](const void* pointer) {
        if (pointer != nullptr)
            allocator.Deallocate(const_cast<void*>(pointer));
    };
    release(set->floatBindings);
    release(set->referenceBindings);
    release(set->transformBindings);
    release(set->constantValues);
    if (AnimationSet* animationSet = set->animationSet)
    {
        // m_ClipCount is set before the array is allocated, so the count alone does not prove that
        // there are records to visit.
        for (uint32_t i = 0; animationSet->m_Clips != nullptr && i < animationSet->m_ClipCount; ++i)
        {
            const AnimationSetClip& record = animationSet->m_Clips[i];
            for (const void* map : {static_cast<const void*>(record.m_PositionCurveMap), static_cast<const void*>(record.m_RotationCurveMap),
                     static_cast<const void*>(record.m_ScaleCurveMap), static_cast<const void*>(record.m_FloatCurveMap),
                     static_cast<const void*>(record.m_ReferenceCurveMap), static_cast<const void*>(record.m_ReferenceTable)})
                release(map);
        }
        // Released only after the loop, which reads the map pointers out of these records.
        release(animationSet->m_Clips);
        if (animationSet->m_LayerMasks != nullptr)
            for (uint32_t l = 0; l < animationSet->m_LayerCount; ++l)
                DestroyValueArrayMask(animationSet->m_LayerMasks[l], allocator);
        release(animationSet->m_LayerMasks);
        release(animationSet->m_ParameterBindings);
        DestroyValueArrayConstant(animationSet->m_ValueConstant, allocator);
        memory::Destroy(allocator, animationSet);
    }
    memory::Destroy(allocator, set);
}
