#pragma once

#include <cstddef>
#include <cstdint>

// Walks one attribute of interleaved vertex data as if it were a plain array:
// a pointer to the first element (null for an absent channel) and a stride in
// bytes. Two iterators are equal when their pointers are.
template<class T>
class StrideIterator
{
public:
    StrideIterator() = default;
    StrideIterator(void* pointer, int32_t stride) : m_Pointer(static_cast<uint8_t*>(pointer)), m_Stride(stride) {}

    T& operator*() const { return *reinterpret_cast<T*>(m_Pointer); }
    T* operator->() const { return reinterpret_cast<T*>(m_Pointer); }
    T& operator[](ptrdiff_t index) const { return *reinterpret_cast<T*>(Advance(m_Pointer, index * m_Stride)); }

    StrideIterator& operator++()
    {
        m_Pointer = Advance(m_Pointer, m_Stride);
        return *this;
    }
    StrideIterator operator++(int)
    {
        StrideIterator old = *this;
        m_Pointer = Advance(m_Pointer, m_Stride);
        return old;
    }
    StrideIterator& operator+=(ptrdiff_t count)
    {
        m_Pointer = Advance(m_Pointer, count * m_Stride);
        return *this;
    }
    StrideIterator operator+(ptrdiff_t count) const { return StrideIterator(Advance(m_Pointer, count * m_Stride), m_Stride); }

    bool operator==(const StrideIterator& o) const { return m_Pointer == o.m_Pointer; }
    bool operator!=(const StrideIterator& o) const { return m_Pointer != o.m_Pointer; }

    void* GetPointer() const { return m_Pointer; }
    int32_t GetStride() const { return m_Stride; }
    bool IsNull() const { return m_Pointer == nullptr; }

    // The end of a channel that does not start a vertex lies beyond its data
    // block, so positions are stepped as addresses rather than as pointers
    // into the block.
    static uint8_t* Advance(void* pointer, ptrdiff_t bytes)
    {
        return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(pointer) + uintptr_t(bytes));
    }

private:
    uint8_t* m_Pointer = nullptr;
    int32_t m_Stride = 0;
};

// Begin and end of one vertex channel from the descriptors that a mesh's vertex
// data keeps: the stream's offset within the data block and its stride, the
// channel's offset within a vertex of that stream and its dimension (0 marks
// an absent channel, whose iterators are null but still carry the stride).
template<class T>
StrideIterator<T> MakeChannelStrideIterator(void* dataBlock, uint32_t streamOffset, uint8_t streamStride,
    uint8_t channelOffset, uint8_t channelDimension)
{
    if (channelDimension == 0 || dataBlock == nullptr)
        return StrideIterator<T>(nullptr, streamStride);
    return StrideIterator<T>(StrideIterator<T>::Advance(dataBlock, ptrdiff_t(streamOffset) + channelOffset), streamStride);
}

template<class T>
StrideIterator<T> MakeChannelEndIterator(void* dataBlock, uint32_t streamOffset, uint8_t streamStride,
    uint8_t channelOffset, uint8_t channelDimension, size_t vertexCount)
{
    StrideIterator<T> begin = MakeChannelStrideIterator<T>(dataBlock, streamOffset, streamStride, channelOffset, channelDimension);
    if (begin.IsNull())
        return begin;
    return begin + ptrdiff_t(vertexCount);
}
