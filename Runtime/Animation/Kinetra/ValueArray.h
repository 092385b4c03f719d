#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Animation/Kinetra/Maths.h"
#include "Runtime/Animation/Kinetra/Memory.h"

namespace kinetra
{
// Value type codes of a ValueConstant.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kNoneType = 10,
};

// The arrays of a ValueArray, in their order there.
enum ValueSlot : int
{
    kBoolSlot = 0,
    kIntSlot,
    kFloatSlot,
    kPositionSlot,
    kQuaternionSlot,
    kScaleSlot,
    kValueSlotCount,
    kNoValueSlot = -1,
};

// The array a value type lives in (triggers share the bools); kNoValueSlot
// for codes without one.
ValueSlot GetValueSlot(uint32_t type);

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = kNoneType;
    uint32_t m_Index = 0;
};
static_assert(sizeof(ValueConstant) == 4 * sizeof(uint32_t), "a value constant is four packed words");

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;
};

// The values of one constant, one array per type. Bools are one byte, 0 or 1.
struct ValueArray
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<uint8_t> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<float4> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float4> m_ScaleValues;
};

// One selection byte per value; the bool slot of a mask made from a
// constant stays empty (bools and triggers are never masked).
struct ValueArrayMask
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<uint8_t> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<uint8_t> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<uint8_t> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<uint8_t> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<uint8_t> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<uint8_t> m_ScaleValues;
};

// Entries of each slot of the constant.
struct ValueSlotCounts
{
    uint32_t counts[kValueSlotCount] = {};
};
ValueSlotCounts CountValueSlots(const ValueArrayConstant& constant);

// The creating operations return null when the allocator runs out (nothing
// is left allocated then); destroying null does nothing.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& constant, uint32_t count, memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);

ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);

void SetValueArrayMask(ValueArrayMask& mask, uint8_t value);
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void OrValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void InvertValueArrayMask(ValueArrayMask& mask);

// Each array copied up to the smaller of the two counts.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
// For each destination entry i whose map entry is not -1, the value of
// source entry map[i] when both entries have the same type. Map entries and
// value indices outside their arrays copy nothing.
void ValueArrayGather(const ValueArrayConstant& sourceConstant, const ValueArray& source,
    const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);
// For each source entry i whose map entry is not -1: into destination entry map[i].
void ValueArrayScatter(const ValueArrayConstant& sourceConstant, const ValueArray& source,
    const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);
// Each element copied where the mask selects it. Bools follow the mask's
// bool slot, so a mask made from a constant (whose bool slot is empty)
// copies no bool.
void ValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);

// Index of the first entry with the ID, or -1 (also for null).
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// The value-name table: 103 names, each identified by its CRC-32.
constexpr int kValueNameCount = 103;
uint32_t ValueNameID(int index);
const char* ValueName(int index);
// The CRC-32 of a text: the ID of parameter and value names.
uint32_t NameToID(const char* name);

// Every entry whose type has an array indexes inside that array's count.
// False with the reason.
bool ValidateValueArrayConstant(const ValueArrayConstant& constant, std::string& error);
} // namespace kinetra
