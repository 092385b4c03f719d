/*
 * Walks the records of an animation constant field by field and, depending on the transfer type,
 * reads them from a stream, writes them to one or describes their layout as a type tree. Callers
 * pass callbacks that name a record's fields, and nested records and arrays recurse through them.
 * Arrays and missing records are placed in the caller's allocator and are not freed here. Two
 * flags cover the whole walk: one refuses the constant, the other also turns later calls into
 * no-ops once the stream position is lost. Callers check IsValid after the walk rather than after
 * each call.
 */
#pragma once
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/Memory.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace kinetra
{
namespace detail
{
// One walk over the constant's fields for all three transfer kinds, so the
// stream order is written down once.
template<class TransferFunction>
class ConstantTransfer
{
public:
    // The mode is picked at compile time. A transfer type that is neither writing nor describing
    // falls into the last else of the array methods, so that branch is the reading one and may use
    // reader calls the other types lack.
    static constexpr bool kReading = std::is_same_v<TransferFunction, BinaryReadTransfer>;
    static constexpr bool kWriting = std::is_same_v<TransferFunction, BinaryWriteTransfer>;
    static constexpr bool kDescribing = std::is_same_v<TransferFunction, TypeTreeTransfer>;

    // The allocator is needed for writing as well as reading, because Pointee and PointerArray
    // create records that are missing. It is used without a null test, so only a walk that
    // allocates nothing, such as a describing one, can go without it.
    ConstantTransfer(TransferFunction& transfer, memory::Allocator* allocator) : m_Transfer(transfer), m_Allocator(allocator) {}

    // False means the constant must not be used, even though some of its fields, counts and
    // pointers may already be filled.
    bool IsValid() const { return m_Valid; }
    // Fixed-capacity arrays stored with a surplus keep their first elements
    // instead of refusing the constant (the surplus is consumed either way).
    void KeepFixedArraySurplus() { m_RefuseSurplus = false; }

    template<class T>
    void Value(T& value, const char* name)
    {
        // After Stop the field keeps the value it had, since a read would take bytes that belong
        // to some other field.
        if (m_Stopped)
            return;
        m_Transfer.Transfer(value, name);
    }

    // A record of fields: a node of its own in the description.
    template<class T, class Fields>
    void Record(T& record, const char* name, const char* typeName, Fields fields)
    {
        if (m_Stopped)
            return;
        // Only the description has nodes for records; in the stream the fields follow each other
        // with nothing around them. Begin and End stay paired because Stop is never called while
        // describing.
        if constexpr (kDescribing)
            m_Transfer.BeginField(name, typeName, &record, 0);
        fields(record);
        if constexpr (kDescribing)
            m_Transfer.EndField();
    }

    void Float4(float4& value, const char* name)
    {
        Record(value, name, "float4", [this](float4& v) {
            Value(v.x, "x");
            Value(v.y, "y");
            Value(v.z, "z");
            Value(v.w, "w");
        });
    }

    void Xform(xform& value, const char* name)
    {
        Record(value, name, "xform", [this](xform& x) {
            Float4(x.t, "t");
            Float4(x.q, "q");
            Float4(x.s, "s");
        });
    }

    // A fixed-capacity array: a count and that many elements. Writing
    // stores the capacity; reading fills at most the capacity and consumes
    // any surplus so the stream stays in step, but refuses the constant.
    template<class T, size_t Capacity, class Element>
    void FixedArray(T (&data)[Capacity], const char* name, const char* elementType, Element element)
    {
        if (m_Stopped)
            return;
        if constexpr (kDescribing)
        {
            m_Transfer.BeginField(name, "staticvector", &data, 0);
            int32_t count = 0;
            m_Transfer.BeginArrayField("Array", "Array", &count, 0);
            T sample{};
            DescribeElement(sample, elementType, element);
            m_Transfer.EndArrayField();
            m_Transfer.EndField();
        }
        else if constexpr (kWriting)
        {
            // The full capacity is stored even if fewer elements are in use: an array of 3 writes
            // the count 3 and then 3 elements.
            int32_t count = int32_t(Capacity);
            m_Transfer.Transfer(count, "size");
            for (T& item : data)
                element(item);
        }
        else
        {
            int32_t count = 0;
            m_Transfer.Transfer(count, "size");
            // The count has to be taken before this test, as the offset follows it in
            // resource-image mode. The fixed array then keeps its earlier contents.
            if (ConsumeResourceImageArray())
                return;
            // A refused count stops the walk, since the number of elements to pass over is
            // unknown.
            if (!m_Transfer.CheckCount(count, MinimumElementBytes<T>()))
            {
                Stop();
                return;
            }
            const size_t stored = size_t(count);
            // With capacity 4 and a stored count of 2, items 0 and 1 are read and items 2 and 3
            // keep what they held. With a stored count of 6, items 0 to 3 are read and the loop
            // below consumes the other two.
            for (size_t i = 0; i < std::min(stored, Capacity); ++i)
                element(data[i]);
            if (stored > Capacity)
            {
                // Refused but not stopped: the surplus can still be parsed, so the fields after it
                // are read in step.
                if (m_RefuseSurplus)
                    m_Valid = false;
                // The bounds test ends the loop when the data runs out, because a record count is
                // checked against only one byte per element and may promise more than the stream
                // holds.
                for (size_t i = Capacity; i < stored && !m_Transfer.GetCachedReader().IsOutOfBounds(); ++i)
                {
                    T surplus{};
                    element(surplus);
                }
            }
        }
    }

    // An offset-pointer array of plain elements: a count and the elements
    // in one block, placed in the allocator when read.
    template<class T>
    void OffsetArray(uint32_t& count, OffsetPtr<T>& data, const char* name, const char* elementType)
    {
        // Elements move as one block of raw bytes, so a type with offset pointers of its own
        // belongs in RecordArray.
        static_assert(std::is_trivially_copyable_v<T>, "plain elements only");
        if (m_Stopped)
            return;
        if constexpr (kDescribing)
        {
            m_Transfer.BeginField(name, "vector", &data, 0);
            int32_t size = 0;
            m_Transfer.BeginArrayField("Array", "Array", &size, 0);
            T sample{};
            DescribePlain(sample, elementType);
            m_Transfer.EndArrayField();
            m_Transfer.EndField();
        }
        else if constexpr (kWriting)
        {
            // A null array is written as empty whatever its count says, so the stored count
            // matches the bytes after it.
            int32_t size = data.IsNull() ? 0 : int32_t(count);
            m_Transfer.Transfer(size, "size");
            if (size > 0)
                m_Transfer.GetCachedWriter().Write(data.Get(), size_t(size) * sizeof(T));
        }
        else
        {
            int32_t size = 0;
            m_Transfer.Transfer(size, "size");
            // Cleared before the early returns, so an empty, refused or resource-image array ends
            // as count 0 with a null pointer. Both are set again only once the elements are in
            // place.
            count = 0;
            data.Set(nullptr);
            if (ConsumeResourceImageArray())
                return;
            if (!m_Transfer.CheckCount(size, sizeof(T)))
            {
                Stop();
                return;
            }
            if (size == 0)
                return;
            T* elements = memory::AllocateArray<T>(*m_Allocator, size_t(size), alignof(T) < 4 ? 4 : alignof(T));
            if (elements == nullptr)
            {
                // The bytes are passed over so the fields after them are
                // still read in step; the constant is refused.
                m_Transfer.GetCachedReader().Skip(size_t(size) * sizeof(T));
                // No Stop here, unlike in RecordArray: the length in the stream is known, for
                // example 40 bytes for 10 uint32_t elements, so the walk can go on after the skip.
                m_Valid = false;
                return;
            }
            m_Transfer.ReadDirect(elements, size_t(size) * sizeof(T));
            data.Set(elements);
            count = uint32_t(size);
        }
    }

    // A record behind an offset pointer: only its fields are in the stream;
    // a missing record is created, zeroed, before reading or writing it.
    template<class T, class Fields>
    void Pointee(OffsetPtr<T>& pointer, const char* name, const char* typeName, Fields fields)
    {
        if (m_Stopped)
            return;
        if constexpr (kDescribing)
        {
            m_Transfer.BeginField(name, "OffsetPtr", &pointer, 0);
            T sample;
            Record(sample, "data", typeName, fields);
            m_Transfer.EndField();
        }
        else
        {
            // The stream has no marker for a null pointer, so reading and writing both have to go
            // through the fields. Writing therefore changes a constant with a missing record: the
            // new record stays in it. A record already present is read into in place.
            if (pointer.IsNull())
            {
                T* record = memory::Construct<T>(*m_Allocator);
                if (record == nullptr)
                {
                    // Nothing to read into: the rest of the stream cannot
                    // be placed.
                    Stop();
                    return;
                }
                pointer.Set(record);
            }
            fields(*pointer.Get());
        }
    }

    void Align()
    {
        if (!m_Stopped)
            m_Transfer.Align();
    }

private:
    template<class T>
    static constexpr size_t MinimumElementBytes()
    {
        // An arithmetic element has a fixed size, so 8 floats are checked at 4 bytes each. A
        // record's size can depend on arrays inside it, so 1 serves as a lower bound.
        if constexpr (std::is_arithmetic_v<T>)
            return sizeof(T);
        else
            return 1;
    }

    template<class T, class Element>
    void DescribeElement(T& sample, const char* elementType, Element element)
    {
        // Arithmetic elements need no callback here. For records the node is opened by this
        // method, so the callback should name only the fields and not open a node for the element
        // itself.
        if constexpr (std::is_arithmetic_v<T>)
            m_Transfer.Transfer(sample, "data");
        else
        {
            m_Transfer.BeginField("data", elementType, &sample, 0);
            element(sample);
            m_Transfer.EndField();
        }
    }

    // OffsetArray copies whole elements by sizeof(T), so the overloads below have to list the
    // fields in the order they have in memory. An element type without an overload fails to
    // compile once a describing walk uses it.
    void DescribePlain(uint32_t& sample, const char*) { m_Transfer.Transfer(sample, "data"); }
    void DescribePlain(int32_t& sample, const char*) { m_Transfer.Transfer(sample, "data"); }
    void DescribePlain(uint8_t& sample, const char*) { m_Transfer.Transfer(sample, "data"); }
    void DescribePlain(float& sample, const char*) { m_Transfer.Transfer(sample, "data"); }
    void DescribePlain(float2& sample, const char* elementType)
    {
        m_Transfer.BeginField("data", elementType, &sample, 0);
        m_Transfer.Transfer(sample.x, "x");
        m_Transfer.Transfer(sample.y, "y");
        m_Transfer.EndField();
    }
    void DescribePlain(float4& sample, const char* elementType)
    {
        m_Transfer.BeginField("data", elementType, &sample, 0);
        m_Transfer.Transfer(sample.x, "x");
        m_Transfer.Transfer(sample.y, "y");
        m_Transfer.Transfer(sample.z, "z");
        m_Transfer.Transfer(sample.w, "w");
        m_Transfer.EndField();
    }
    void DescribePlain(SkeletonMaskElement& sample, const char* elementType)
    {
        m_Transfer.BeginField("data", elementType, &sample, 0);
        m_Transfer.Transfer(sample.m_PathHash, "m_PathHash");
        m_Transfer.Transfer(sample.m_Weight, "m_Weight");
        m_Transfer.EndField();
    }
    void DescribePlain(ValueConstant& sample, const char* elementType)
    {
        m_Transfer.BeginField("data", elementType, &sample, 0);
        m_Transfer.Transfer(sample.m_ID, "m_ID");
        m_Transfer.Transfer(sample.m_TypeID, "m_TypeID");
        m_Transfer.Transfer(sample.m_Type, "m_Type");
        m_Transfer.Transfer(sample.m_Index, "m_Index");
        m_Transfer.EndField();
    }
    void DescribePlain(ValueDelta& sample, const char* elementType)
    {
        m_Transfer.BeginField("data", elementType, &sample, 0);
        m_Transfer.Transfer(sample.m_Start, "m_Start");
        m_Transfer.Transfer(sample.m_Stop, "m_Stop");
        m_Transfer.EndField();
    }

    // In resource-image mode an array is a count and an offset that the
    // constant does not take: both are consumed and the array stays empty.
    bool ConsumeResourceImageArray()
    {
        if constexpr (kReading)
        {
            CachedReader& reader = m_Transfer.GetCachedReader();
            if (!reader.IsInResourceImageMode())
                return false;
            int32_t offset = 0;
            reader.Read(offset);
            reader.ClearActiveResourceImage();
            return true;
        }
        return false;
    }

    void Stop()
    {
        // Stopped implies not valid, but not the other way round: a surplus or a failed plain
        // allocation refuses the constant and lets the walk go on.
        m_Valid = false;
        m_Stopped = true;
    }

public:
    // An array of records that hold arrays or pointers of their own: a
    // count, then each record's fields; read records are built in place.
    template<class T, class Fields>
    void RecordArray(uint32_t& count, OffsetPtr<T>& data, const char* name, const char* typeName, Fields fields)
    {
        if (m_Stopped)
            return;
        if constexpr (kDescribing)
        {
            m_Transfer.BeginField(name, "vector", &data, 0);
            int32_t size = 0;
            m_Transfer.BeginArrayField("Array", "Array", &size, 0);
            T sample{};
            Record(sample, "data", typeName, fields);
            m_Transfer.EndArrayField();
            m_Transfer.EndField();
        }
        else if constexpr (kWriting)
        {
            int32_t size = data.IsNull() ? 0 : int32_t(count);
            m_Transfer.Transfer(size, "size");
            // Writing can stop as well, when a record missing further down cannot be created.
            for (int32_t i = 0; i < size && !m_Stopped; ++i)
                fields(data.Get()[i]);
        }
        else
        {
            int32_t size = 0;
            m_Transfer.Transfer(size, "size");
            count = 0;
            data.Set(nullptr);
            if (ConsumeResourceImageArray())
                return;
            // Every record holds at least one 4-byte field.
            if (!m_Transfer.CheckCount(size, 4))
            {
                Stop();
                return;
            }
            if (size == 0)
                return;
            T* elements = static_cast<T*>(m_Allocator->Allocate(size_t(size) * sizeof(T), alignof(T) < 4 ? 4 : alignof(T)));
            if (elements == nullptr)
            {
                // These records cannot be skipped as in OffsetArray, because arrays inside them
                // leave their length in the stream unknown until they are parsed.
                Stop();
                return;
            }
            // All records are constructed before the first is read. If the walk stops inside
            // record 2 of 5, records 3 and 4 hold defaults and not raw memory.
            for (int32_t i = 0; i < size; ++i)
                new (&elements[i]) T();
            data.Set(elements);
            count = uint32_t(size);
            for (int32_t i = 0; i < size && !m_Stopped; ++i)
                fields(elements[i]);
        }
    }

    // An array of offset pointers to records: a count, then each record's
    // fields; read records start from their defaults.
    template<class T, class Fields>
    void PointerArray(uint32_t& count, OffsetPtr<OffsetPtr<T>>& data, const char* name, const char* typeName, Fields fields)
    {
        if (m_Stopped)
            return;
        if constexpr (kDescribing)
        {
            m_Transfer.BeginField(name, "vector", &data, 0);
            int32_t size = 0;
            m_Transfer.BeginArrayField("Array", "Array", &size, 0);
            // An element is described as two nested nodes, the pointer and the record in it,
            // though the stream holds only the record's fields.
            OffsetPtr<T> samplePointer;
            m_Transfer.BeginField("data", "OffsetPtr", &samplePointer, 0);
            T sample{};
            Record(sample, "data", typeName, fields);
            m_Transfer.EndField();
            m_Transfer.EndArrayField();
            m_Transfer.EndField();
        }
        else if constexpr (kWriting)
        {
            int32_t size = data.IsNull() ? 0 : int32_t(count);
            m_Transfer.Transfer(size, "size");
            for (int32_t i = 0; i < size && !m_Stopped; ++i)
            {
                // The count is already written, so each slot has to be followed by a record's
                // fields. An empty slot gets a new record, which stays in the constant.
                OffsetPtr<T>& slot = data.Get()[i];
                if (slot.IsNull())
                {
                    T* record = memory::Construct<T>(*m_Allocator);
                    if (record == nullptr)
                    {
                        Stop();
                        return;
                    }
                    slot.Set(record);
                }
                fields(*slot.Get());
            }
        }
        else
        {
            int32_t size = 0;
            m_Transfer.Transfer(size, "size");
            count = 0;
            data.Set(nullptr);
            if (ConsumeResourceImageArray())
                return;
            if (!m_Transfer.CheckCount(size, 4))
            {
                Stop();
                return;
            }
            if (size == 0)
                return;
            auto* slots = static_cast<OffsetPtr<T>*>(m_Allocator->Allocate(size_t(size) * sizeof(OffsetPtr<T>), alignof(OffsetPtr<T>)));
            if (slots == nullptr)
            {
                Stop();
                return;
            }
            // Slots start null, so if a record cannot be created, that slot and those after it
            // stay null although the count is already the full size.
            for (int32_t i = 0; i < size; ++i)
                new (&slots[i]) OffsetPtr<T>();
            data.Set(slots);
            count = uint32_t(size);
            for (int32_t i = 0; i < size && !m_Stopped; ++i)
            {
                T* record = memory::Construct<T>(*m_Allocator);
                if (record == nullptr)
                {
                    Stop();
                    return;
                }
                slots[i].Set(record);
                fields(*record);
            }
        }
    }

private:
    TransferFunction& m_Transfer;
    memory::Allocator* m_Allocator;
    bool m_Valid = true;
    bool m_Stopped = false;
    // Looked at when a fixed array is read, so KeepFixedArraySurplus has to be called before the
    // walk.
    bool m_RefuseSurplus = true;
};

} // namespace detail
} // namespace kinetra
