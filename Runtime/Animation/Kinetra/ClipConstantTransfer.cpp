#include "Runtime/Animation/Kinetra/ClipConstantTransfer.h"
#include <algorithm>
#include <type_traits>
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace kinetra
{
namespace
{
// One walk over the constant's fields for all three transfer kinds, so the
// stream order is written down once.
template<class TransferFunction>
class ConstantTransfer
{
public:
    static constexpr bool kReading = std::is_same_v<TransferFunction, BinaryReadTransfer>;
    static constexpr bool kWriting = std::is_same_v<TransferFunction, BinaryWriteTransfer>;
    static constexpr bool kDescribing = std::is_same_v<TransferFunction, TypeTreeTransfer>;

    ConstantTransfer(TransferFunction& transfer, memory::Allocator* allocator) : m_Transfer(transfer), m_Allocator(allocator) {}

    bool IsValid() const { return m_Valid; }

    template<class T>
    void Value(T& value, const char* name)
    {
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
            int32_t count = int32_t(Capacity);
            m_Transfer.Transfer(count, "size");
            for (T& item : data)
                element(item);
        }
        else
        {
            int32_t count = 0;
            m_Transfer.Transfer(count, "size");
            if (ConsumeResourceImageArray())
                return;
            if (!m_Transfer.CheckCount(count, MinimumElementBytes<T>()))
            {
                Stop();
                return;
            }
            const size_t stored = size_t(count);
            for (size_t i = 0; i < std::min(stored, Capacity); ++i)
                element(data[i]);
            if (stored > Capacity)
            {
                m_Valid = false;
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
            int32_t size = data.IsNull() ? 0 : int32_t(count);
            m_Transfer.Transfer(size, "size");
            if (size > 0)
                m_Transfer.GetCachedWriter().Write(data.Get(), size_t(size) * sizeof(T));
        }
        else
        {
            int32_t size = 0;
            m_Transfer.Transfer(size, "size");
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
        if constexpr (std::is_arithmetic_v<T>)
            return sizeof(T);
        else
            return 1;
    }

    template<class T, class Element>
    void DescribeElement(T& sample, const char* elementType, Element element)
    {
        if constexpr (std::is_arithmetic_v<T>)
            m_Transfer.Transfer(sample, "data");
        else
        {
            m_Transfer.BeginField("data", elementType, &sample, 0);
            element(sample);
            m_Transfer.EndField();
        }
    }

    void DescribePlain(uint32_t& sample, const char*) { m_Transfer.Transfer(sample, "data"); }
    void DescribePlain(float& sample, const char*) { m_Transfer.Transfer(sample, "data"); }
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
        m_Valid = false;
        m_Stopped = true;
    }

    TransferFunction& m_Transfer;
    memory::Allocator* m_Allocator;
    bool m_Valid = true;
    bool m_Stopped = false;
};

template<class V>
void VisitHandPose(V& v, HandPose& hand, const char* name)
{
    v.Record(hand, name, "HandPose", [&v](HandPose& h) {
        v.Xform(h.m_GrabX, "m_GrabX");
        v.FixedArray(h.m_DoFArray, "m_DoFArray", "float", [&v](float& value) { v.Value(value, "data"); });
        v.Value(h.m_Override, "m_Override");
        v.Value(h.m_CloseOpen, "m_CloseOpen");
        v.Value(h.m_InOut, "m_InOut");
        v.Value(h.m_Grab, "m_Grab");
    });
}

template<class V>
void VisitHumanPose(V& v, HumanPose& pose, const char* name)
{
    v.Record(pose, name, "HumanPose", [&v](HumanPose& p) {
        v.Xform(p.m_RootX, "m_RootX");
        v.Float4(p.m_LookAtPosition, "m_LookAtPosition");
        v.Float4(p.m_LookAtWeight, "m_LookAtWeight");
        v.FixedArray(p.m_GoalArray, "m_GoalArray", "HumanGoal", [&v](HumanGoal& goal) {
            v.Xform(goal.m_X, "m_X");
            v.Value(goal.m_WeightT, "m_WeightT");
            v.Value(goal.m_WeightR, "m_WeightR");
        });
        VisitHandPose(v, p.m_LeftHandPose, "m_LeftHandPose");
        VisitHandPose(v, p.m_RightHandPose, "m_RightHandPose");
        v.FixedArray(p.m_DoFArray, "m_DoFArray", "float", [&v](float& value) { v.Value(value, "data"); });
    });
}

template<class V>
void VisitClip(V& v, Clip& clip)
{
    v.Record(clip.m_StreamedClip, "m_StreamedClip", "StreamedClip", [&v](StreamedClip& s) {
        v.OffsetArray(s.dataSize, s.data, "data", "unsigned int");
        v.Value(s.curveCount, "curveCount");
    });
    v.Record(clip.m_DenseClip, "m_DenseClip", "DenseClip", [&v](DenseClip& d) {
        v.Value(d.m_FrameCount, "m_FrameCount");
        v.Value(d.m_CurveCount, "m_CurveCount");
        v.Value(d.m_SampleRate, "m_SampleRate");
        v.Value(d.m_BeginTime, "m_BeginTime");
        v.OffsetArray(d.m_SampleArraySize, d.m_SampleArray, "m_SampleArray", "float");
    });
    v.Record(clip.m_ConstantClip, "m_ConstantClip", "ConstantClip", [&v](ConstantClip& c) {
        v.OffsetArray(c.dataSize, c.data, "data", "float");
    });
    v.Pointee(clip.m_Binding, "m_Binding", "ValueArrayConstant", [&v](ValueArrayConstant& binding) {
        v.OffsetArray(binding.m_Count, binding.m_ValueArray, "m_ValueArray", "ValueConstant");
    });
}

template<class V>
void VisitConstant(V& v, ClipMuscleConstant& c)
{
    VisitHumanPose(v, c.m_DeltaPose, "m_DeltaPose");
    v.Xform(c.m_StartX, "m_StartX");
    v.Xform(c.m_LeftFootStartX, "m_LeftFootStartX");
    v.Xform(c.m_RightFootStartX, "m_RightFootStartX");
    v.Xform(c.m_MotionStartX, "m_MotionStartX");
    v.Xform(c.m_MotionStopX, "m_MotionStopX");
    v.Float4(c.m_AverageSpeed, "m_AverageSpeed");
    v.Pointee(c.m_Clip, "m_Clip", "Clip", [&v](Clip& clip) { VisitClip(v, clip); });
    v.Value(c.m_StartTime, "m_StartTime");
    v.Value(c.m_StopTime, "m_StopTime");
    v.Value(c.m_OrientationOffsetY, "m_OrientationOffsetY");
    v.Value(c.m_Level, "m_Level");
    v.Value(c.m_CycleOffset, "m_CycleOffset");
    v.Value(c.m_AverageAngularSpeed, "m_AverageAngularSpeed");
    v.FixedArray(c.m_IndexArray, "m_IndexArray", "int", [&v](int32_t& value) { v.Value(value, "data"); });
    v.OffsetArray(c.m_ValueArrayDeltaCount, c.m_ValueArrayDelta, "m_ValueArrayDelta", "ValueDelta");
    v.Value(c.m_Mirror, "m_Mirror");
    v.Value(c.m_LoopTime, "m_LoopTime");
    v.Value(c.m_LoopBlend, "m_LoopBlend");
    v.Value(c.m_LoopBlendOrientation, "m_LoopBlendOrientation");
    v.Value(c.m_LoopBlendPositionY, "m_LoopBlendPositionY");
    v.Value(c.m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    v.Value(c.m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    v.Value(c.m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    v.Value(c.m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    v.Value(c.m_HeightFromFeet, "m_HeightFromFeet");
    v.Align();
}
} // namespace

void WriteClipMuscleConstant(ClipMuscleConstant& constant, BinaryWriteTransfer& transfer, memory::Allocator& allocator)
{
    ConstantTransfer<BinaryWriteTransfer> visitor(transfer, &allocator);
    VisitConstant(visitor, constant);
}

bool ReadClipMuscleConstant(ClipMuscleConstant& constant, BinaryReadTransfer& transfer, memory::Allocator& allocator)
{
    ConstantTransfer<BinaryReadTransfer> visitor(transfer, &allocator);
    VisitConstant(visitor, constant);
    return visitor.IsValid() && !transfer.GetCachedReader().IsOutOfBounds();
}

void DescribeClipMuscleConstant(TypeTreeTransfer& transfer)
{
    ClipMuscleConstant sample;
    ConstantTransfer<TypeTreeTransfer> visitor(transfer, nullptr);
    VisitConstant(visitor, sample);
}

size_t GetClipMuscleConstantBlobSize(const ClipMuscleConstant& constant)
{
    // The order in which the clip and the reader allocate.
    memory::BlockSizeCounter counter;
    counter.Add(sizeof(ClipMuscleConstant), 16);
    counter.Add(sizeof(Clip), alignof(Clip));
    if (const Clip* clip = constant.m_Clip.Get())
    {
        counter.Add(size_t(clip->m_StreamedClip.dataSize) * sizeof(uint32_t), 4);
        counter.Add(size_t(clip->m_DenseClip.m_SampleArraySize) * sizeof(float), 4);
        counter.Add(size_t(clip->m_ConstantClip.dataSize) * sizeof(float), 4);
        counter.Add(sizeof(ValueArrayConstant), alignof(ValueArrayConstant));
        if (const ValueArrayConstant* binding = clip->m_Binding.Get())
            counter.Add(size_t(binding->m_Count) * sizeof(ValueConstant), 4);
    }
    else
        counter.Add(sizeof(ValueArrayConstant), alignof(ValueArrayConstant));
    counter.Add(size_t(constant.m_ValueArrayDeltaCount) * sizeof(ValueDelta), 4);
    return counter.GetSize();
}
} // namespace kinetra
