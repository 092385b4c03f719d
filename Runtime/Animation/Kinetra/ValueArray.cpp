/*
 * Keeps animation values in up to six typed arrays, called slots, and moves them between arrays
 * with different layouts. A constant lists the entries; an entry's type selects the slot and its
 * m_Index the element within it. CountValueSlots turns a constant into array sizes, from which
 * value arrays and byte masks are created. Copies either run over whole slots or go entry by entry
 * through an index map, and they clamp or skip whatever does not fit both sides. Names are
 * identified by their CRC-32, cached on first use.
 */
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include <zlib.h>

namespace kinetra
{
namespace
{
// Both tables are indexed by slot in the order bool, int, float, position, quaternion, scale.
// GetSlots lists its members in the same order, and a mismatch would make the untyped copies use
// the wrong element size.
constexpr size_t kSlotElementSize[kValueSlotCount] = {1, 4, 4, 16, 16, 16};
constexpr size_t kSlotAlignment[kValueSlotCount] = {1, 4, 4, 16, 16, 16};

// The arrays of a value array or mask by slot, so the element-type-blind
// operations (copies, creation) run one loop over the six slots.
template<class Record>
struct Slots
{
    // The counts point into the record and stay live, but the data pointers are copies taken when
    // the view is made. After a slot pointer is set, a new view is needed to see it.
    uint32_t* counts[kValueSlotCount];
    void* data[kValueSlotCount];
};

Slots<ValueArray> GetSlots(ValueArray& v)
{
    return {{&v.m_BoolCount, &v.m_IntCount, &v.m_FloatCount, &v.m_PositionCount, &v.m_QuaternionCount, &v.m_ScaleCount},
        {v.m_BoolValues.Get(), v.m_IntValues.Get(), v.m_FloatValues.Get(), v.m_PositionValues.Get(), v.m_QuaternionValues.Get(),
            v.m_ScaleValues.Get()}};
}

Slots<ValueArrayMask> GetSlots(ValueArrayMask& m)
{
    return {{&m.m_BoolCount, &m.m_IntCount, &m.m_FloatCount, &m.m_PositionCount, &m.m_QuaternionCount, &m.m_ScaleCount},
        {m.m_BoolValues.Get(), m.m_IntValues.Get(), m.m_FloatValues.Get(), m.m_PositionValues.Get(), m.m_QuaternionValues.Get(),
            m.m_ScaleValues.Get()}};
}

// Stores an untyped allocation in the member with the matching type. Writing to Slots::data would
// change only the view, not the record.
void SetSlotPointer(ValueArray& v, int slot, void* data)
{
    switch (slot)
    {
    case kBoolSlot: v.m_BoolValues.Set(static_cast<uint8_t*>(data)); break;
    case kIntSlot: v.m_IntValues.Set(static_cast<int32_t*>(data)); break;
    case kFloatSlot: v.m_FloatValues.Set(static_cast<float*>(data)); break;
    case kPositionSlot: v.m_PositionValues.Set(static_cast<float4*>(data)); break;
    case kQuaternionSlot: v.m_QuaternionValues.Set(static_cast<float4*>(data)); break;
    case kScaleSlot: v.m_ScaleValues.Set(static_cast<float4*>(data)); break;
    default: break;
    }
}

// Every mask array holds bytes whatever the value type, so one reference type serves all slots.
// Anything unlisted falls through to the scale array, so the slot must be a valid one.
OffsetPtr<uint8_t>& MaskSlotPointer(ValueArrayMask& m, int slot)
{
    switch (slot)
    {
    case kBoolSlot: return m.m_BoolValues;
    case kIntSlot: return m.m_IntValues;
    case kFloatSlot: return m.m_FloatValues;
    case kPositionSlot: return m.m_PositionValues;
    case kQuaternionSlot: return m.m_QuaternionValues;
    default: return m.m_ScaleValues;
    }
}

void* AllocateSlot(memory::Allocator& allocator, int slot, uint32_t count)
{
    // Null also means an empty slot here, so callers compare the count to tell that from a failed
    // allocation.
    if (count == 0)
        return nullptr;
    // The product is formed in size_t. In 32 bits, 0x10000000 elements of 16 bytes would wrap to
    // zero.
    const size_t bytes = size_t(count) * kSlotElementSize[slot];
    void* data = allocator.Allocate(bytes, kSlotAlignment[slot]);
    if (data != nullptr)
        std::memset(data, 0, bytes);
    return data;
}

// Copies element `from` of a slot to element `to` when both lie inside.
void CopyElement(Slots<ValueArray>& destination, Slots<ValueArray>& source, int slot, uint32_t to, uint32_t from)
{
    // The two indices come from different constants, so each is checked against its own array. An
    // empty slot has count zero, which also keeps its null pointer from being used.
    if (to >= *destination.counts[slot] || from >= *source.counts[slot])
        return;
    const size_t size = kSlotElementSize[slot];
    std::memcpy(static_cast<uint8_t*>(destination.data[slot]) + size_t(to) * size,
        static_cast<const uint8_t*>(source.data[slot]) + size_t(from) * size, size);
}

// Copies source entry s into destination entry d when their types agree.
void CopyEntry(const ValueConstant& s, Slots<ValueArray>& source, const ValueConstant& d, Slots<ValueArray>& destination)
{
    // A bool and a trigger share the array but are different values.
    const ValueSlot slot = GetValueSlot(s.m_Type);
    if (slot == kNoValueSlot || s.m_Type != d.m_Type)
        return;
    // Each m_Index counts within its slot, not within the entry list, so the third entry of a
    // constant may well hold element 1 of the float array.
    CopyElement(destination, source, slot, d.m_Index, s.m_Index);
}

// Replaces each destination byte with operation(out, in), over the bytes both masks have.
// Destination bytes beyond a shorter source stay as they were.
template<class Operation>
void ForEachMaskByte(ValueArrayMask& destination, const ValueArrayMask* source, Operation operation)
{
    Slots<ValueArrayMask> d = GetSlots(destination);
    // Without a source the mask is paired with itself, which keeps the loop free of null checks.
    // The const_cast serves only to build the view; the source bytes are just read.
    Slots<ValueArrayMask> s = GetSlots(const_cast<ValueArrayMask&>(source != nullptr ? *source : destination));
    for (int slot = 0; slot < kValueSlotCount; ++slot)
    {
        const uint32_t count = std::min(*d.counts[slot], *s.counts[slot]);
        auto* out = static_cast<uint8_t*>(d.data[slot]);
        const auto* in = static_cast<const uint8_t*>(s.data[slot]);
        for (uint32_t i = 0; i < count; ++i)
            out[i] = operation(out[i], in[i]);
    }
}

// A name's position is the index taken by ValueName and ValueNameID, so inserting or reordering
// entries renumbers those after them. Changing the spelling changes the ID.
const char* const kValueNames[kValueNameCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin", "MinMax", "MaxMin",
    "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB", "WeightC", "WeightD", "WeightE",
    "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem", "DampTime", "DeltaTime", "PreviousValue", "GravityWeight",
    "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight", "XI", "XO", "Condition", "StateTime",
    "StateSpeed", "StateExitTime", "DoTransition", "NextStateStartTime", "TransitionDuration", "TransitionOffset",
    "TransitionStartTime", "StateMachineWeight", "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX",
    "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource", "LookAt", "LeftFootX",
    "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ", "LeftFootStableT",
    "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ", "RootStableT", "RootStableQ",
    "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX", "RightFootSafeX", "PositionX", "PositionY", "PositionZ",
    "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW", "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve",
};

// Filled under g_ValueNameOnce and read only after that call returns, so readers need no further
// lock.
uint32_t g_ValueNameIDs[kValueNameCount];
std::once_flag g_ValueNameOnce;
} // namespace

// Bool and trigger map to one slot, so code that must keep them apart has to compare the types
// too. A type without storage yields kNoValueSlot, which must be tested for before it is used as
// an array index.
ValueSlot GetValueSlot(uint32_t type)
{
    switch (type)
    {
    case kBoolType:
    case kTriggerType: return kBoolSlot;
    case kIntType: return kIntSlot;
    case kFloatType: return kFloatSlot;
    case kPositionType: return kPositionSlot;
    case kQuaternionType: return kQuaternionSlot;
    case kScaleType: return kScaleSlot;
    default: return kNoValueSlot;
    }
}

ValueSlotCounts CountValueSlots(const ValueArrayConstant& constant)
{
    ValueSlotCounts result;
    const ValueConstant* entries = constant.m_ValueArray.Get();
    // A missing entry array counts as no entries, whatever m_Count says.
    for (uint32_t i = 0; entries != nullptr && i < constant.m_Count; ++i)
    {
        const ValueSlot slot = GetValueSlot(entries[i].m_Type);
        if (slot != kNoValueSlot)
            ++result.counts[slot];
    }
    return result;
}

// Gives entry i the index i, which is right when all entries share one slot. For mixed types the
// caller has to set the types and renumber per slot. A count of zero returns a constant without an
// array; null means that an allocation failed.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = memory::Construct<ValueArrayConstant>(allocator);
    if (constant == nullptr || count == 0)
        return constant;
    ValueConstant* entries = memory::AllocateArray<ValueConstant>(allocator, count);
    if (entries == nullptr)
    {
        // Releases the header as well, so a failed call leaves nothing allocated.
        memory::Destroy(allocator, constant);
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        entries[i] = ValueConstant();
        entries[i].m_Type = type;
        entries[i].m_Index = i;
    }
    constant->m_Count = count;
    constant->m_ValueArray.Set(entries);
    return constant;
}

// Copies the leading entries, and asking for 5 out of 3 gives 3. The entries keep their m_Index
// and are not renumbered for the shorter list.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count, memory::Allocator& allocator)
{
    count = std::min(count, source.m_Count);
    ValueArrayConstant* constant = CreateValueArrayConstant(kNoneType, count, allocator);
    // With no entries the array pointers may be null, which memcpy does not accept even for zero
    // bytes.
    if (constant != nullptr && count > 0)
        std::memcpy(constant->m_ValueArray.Get(), source.m_ValueArray.Get(), size_t(count) * sizeof(ValueConstant));
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The entries go first, since their address is held in the constant. The allocator must be the
    // one that created both.
    if (ValueConstant* entries = constant->m_ValueArray.Get())
        allocator.Deallocate(entries);
    memory::Destroy(allocator, constant);
}

// Needs the constant only for its counts and keeps no reference to it. Either all slots are
// allocated or null is returned.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArray* values = memory::Construct<ValueArray>(allocator);
    if (values == nullptr)
        return nullptr;
    const ValueSlotCounts counts = CountValueSlots(constant);
    for (int slot = 0; slot < kValueSlotCount; ++slot)
    {
        const uint32_t count = counts.counts[slot];
        void* data = AllocateSlot(allocator, slot, count);
        if (count != 0 && data == nullptr)
        {
            // Slots already stored are released here, while those not yet reached are still null
            // and get skipped.
            DestroyValueArray(values, allocator);
            return nullptr;
        }
        *GetSlots(*values).counts[slot] = count;
        SetSlotPointer(*values, slot, data);
    }
    // The zero fill is a usable start for the other slots, but a zero quaternion is no rotation
    // and a zero scale would collapse the object, so these two get neutral values.
    for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
        values->m_QuaternionValues[i] = QuatIdentity();
    for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
        values->m_ScaleValues[i] = float4(1.0f);
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    // The view has to be taken before the record is destroyed, as it reads the array pointers from
    // it.
    Slots<ValueArray> slots = GetSlots(*values);
    for (int slot = 0; slot < kValueSlotCount; ++slot)
        if (slots.data[slot] != nullptr)
            allocator.Deallocate(slots.data[slot]);
    memory::Destroy(allocator, values);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArrayMask* mask = memory::Construct<ValueArrayMask>(allocator);
    if (mask == nullptr)
        return nullptr;
    const ValueSlotCounts counts = CountValueSlots(constant);
    // Starts after the bool slot, so a mask made here has a bool count of zero.
    // ValueArrayMaskedCopy therefore copies no bool or trigger through it.
    for (int slot = kIntSlot; slot < kValueSlotCount; ++slot)
    {
        const uint32_t count = counts.counts[slot];
        auto* data = memory::AllocateArray<uint8_t>(allocator, count);
        if (count != 0 && data == nullptr)
        {
            // Works on a half-built mask for the same reason as in CreateValueArray: unset slots
            // are null.
            DestroyValueArrayMask(mask, allocator);
            return nullptr;
        }
        *GetSlots(*mask).counts[slot] = count;
        MaskSlotPointer(*mask, slot).Set(data);
    }
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    Slots<ValueArrayMask> slots = GetSlots(*mask);
    // Includes the bool slot, so bool bytes are released too if a mask has them.
    for (int slot = 0; slot < kValueSlotCount; ++slot)
        if (slots.data[slot] != nullptr)
            allocator.Deallocate(slots.data[slot]);
    memory::Destroy(allocator, mask);
}

void SetValueArrayMask(ValueArrayMask& mask, uint8_t value)
{
    ForEachMaskByte(mask, nullptr, [value](uint8_t, uint8_t) { return value; });
}

void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachMaskByte(destination, &source, [](uint8_t, uint8_t in) { return in; });
}

void OrValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachMaskByte(destination, &source, [](uint8_t out, uint8_t in) { return uint8_t(out | in); });
}

void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachMaskByte(destination, &source, [](uint8_t out, uint8_t in) { return uint8_t(out & in); });
}

// Flips the lowest bit only, so mask bytes have to be 0 or 1. A byte of 2 would become 3 and still
// select its value.
void InvertValueArrayMask(ValueArrayMask& mask)
{
    ForEachMaskByte(mask, nullptr, [](uint8_t out, uint8_t) { return uint8_t(out ^ 1u); });
}

// Pairs elements by slot and position without looking at entry types or IDs, so it suits arrays
// whose constants lay out their values alike. Elements beyond the smaller count are left alone.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    Slots<ValueArray> s = GetSlots(const_cast<ValueArray&>(source));
    Slots<ValueArray> d = GetSlots(destination);
    for (int slot = 0; slot < kValueSlotCount; ++slot)
    {
        const uint32_t count = std::min(*s.counts[slot], *d.counts[slot]);
        // Copying an array onto itself is skipped, and memmove allows the two ranges to overlap.
        if (count > 0 && d.data[slot] != s.data[slot])
            std::memmove(d.data[slot], s.data[slot], size_t(count) * kSlotElementSize[slot]);
    }
}

// The map holds one source entry number per destination entry and must have
// destinationConstant.m_Count elements. One source entry may feed several destinations.
void ValueArrayGather(const ValueArrayConstant& sourceConstant, const ValueArray& source,
    const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    const ValueConstant* sourceEntries = sourceConstant.m_ValueArray.Get();
    const ValueConstant* destinationEntries = destinationConstant.m_ValueArray.Get();
    Slots<ValueArray> s = GetSlots(const_cast<ValueArray&>(source));
    Slots<ValueArray> d = GetSlots(destination);
    for (uint32_t i = 0; i < destinationConstant.m_Count; ++i)
    {
        const int32_t from = map[i];
        // A negative or too large number means no source, and the destination value then keeps
        // what it had.
        if (from < 0 || uint32_t(from) >= sourceConstant.m_Count)
            continue;
        CopyEntry(sourceEntries[from], s, destinationEntries[i], d);
    }
}

// The reverse of the gather: the map is indexed by source entry and must have
// sourceConstant.m_Count elements. If two source entries name the same destination, the later one
// wins.
void ValueArrayScatter(const ValueArrayConstant& sourceConstant, const ValueArray& source,
    const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    const ValueConstant* sourceEntries = sourceConstant.m_ValueArray.Get();
    const ValueConstant* destinationEntries = destinationConstant.m_ValueArray.Get();
    Slots<ValueArray> s = GetSlots(const_cast<ValueArray&>(source));
    Slots<ValueArray> d = GetSlots(destination);
    for (uint32_t i = 0; i < sourceConstant.m_Count; ++i)
    {
        const int32_t to = map[i];
        if (to < 0 || uint32_t(to) >= destinationConstant.m_Count)
            continue;
        CopyEntry(sourceEntries[i], s, destinationEntries[to], d);
    }
}

void ValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    Slots<ValueArray> s = GetSlots(const_cast<ValueArray&>(source));
    Slots<ValueArray> d = GetSlots(destination);
    Slots<ValueArrayMask> m = GetSlots(const_cast<ValueArrayMask&>(mask));
    // The float4 arrays, the floats and ints, then the bools.
    for (int slot : {kPositionSlot, kQuaternionSlot, kScaleSlot, kFloatSlot, kIntSlot, kBoolSlot})
    {
        // The mask limits the range as well, so a value without a mask byte counts as not
        // selected.
        const uint32_t count = std::min({*d.counts[slot], *s.counts[slot], *m.counts[slot]});
        const auto* selected = static_cast<const uint8_t*>(m.data[slot]);
        for (uint32_t i = 0; i < count; ++i)
            if (selected[i] != 0)
                CopyElement(d, s, slot, i, i);
    }
}

// Searches linearly and returns the entry's position in the constant, not its m_Index. The first
// match wins, and -1 reports no match or no constant.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; entries != nullptr && i < constant->m_Count; ++i)
        if (entries[i].m_ID == id)
            return int32_t(i);
    return -1;
}

uint32_t NameToID(const char* name)
{
    if (name == nullptr)
        return 0;
    // Called with a null buffer, zlib returns the starting value for a CRC. The checksum then
    // covers the name's characters without the terminator.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)));
    return uint32_t(crc);
}

uint32_t ValueNameID(int index)
{
    // The first caller hashes the whole table while concurrent callers wait, so no thread sees a
    // partly filled cache.
    std::call_once(g_ValueNameOnce, [] {
        for (int i = 0; i < kValueNameCount; ++i)
            g_ValueNameIDs[i] = NameToID(kValueNames[i]);
    });
    return index >= 0 && index < kValueNameCount ? g_ValueNameIDs[index] : 0;
}

const char* ValueName(int index)
{
    // The result points to static text, which the caller must not free. A bad index gives an empty
    // string, so the result can be printed without a null check.
    return index >= 0 && index < kValueNameCount ? kValueNames[index] : "";
}

// Writes error only on refusal, so after a success the string still holds whatever it held before.
bool ValidateValueArrayConstant(const ValueArrayConstant& constant, std::string& error)
{
    if (constant.m_Count != 0 && constant.m_ValueArray.IsNull())
    {
        error = "value constant has entries but no array";
        return false;
    }
    // These are the sizes CreateValueArray would allocate for this constant, so an index below
    // them lies inside the created array.
    const ValueSlotCounts counts = CountValueSlots(constant);
    const ValueConstant* entries = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        const ValueSlot slot = GetValueSlot(entries[i].m_Type);
        // With one int entry, index 1 is refused because 1 >= 1. If that is entry 1, the message
        // reads "value 1 has index 1 beyond the 1 values of its type". Entries without a slot may
        // hold any index, and two entries sharing an index are accepted.
        if (slot != kNoValueSlot && entries[i].m_Index >= counts.counts[slot])
        {
            error = "value " + std::to_string(i) + " has index " + std::to_string(entries[i].m_Index) + " beyond the " +
                std::to_string(counts.counts[slot]) + " values of its type";
            return false;
        }
    }
    return true;
}
} // namespace kinetra
