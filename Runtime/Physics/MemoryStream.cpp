/*
 * Implements a growable byte stream with separate read and write positions over one buffer. The
 * typed reads and stores all go through ReadBuffer and StoreBuffer, which hold the bounds check
 * and the growth. m_OwnsBuffer decides whether the destructor frees the memory.
 */
#include "Runtime/Physics/MemoryStream.h"
#include <cstring>
#include "Runtime/Core/MemoryManager.h"

namespace
{
uint8_t* AllocateStreamBuffer(size_t size)
{
    // An empty stream still asks for one byte, so the allocator is not asked for a block of size
    // zero.
    return static_cast<uint8_t*>(AllocateWithLabel(size == 0 ? 1 : size, 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__));
}
} // namespace

MemoryStream::MemoryStream(uint8_t* buffer, size_t size)
{
    if (buffer != nullptr)
    {
        m_Buffer = buffer;
        m_Capacity = size;
        // The wrapped bytes count as written, which makes them readable. It also means the stream
        // is full, so a first store moves to an own buffer and leaves the caller's untouched.
        m_WrittenSize = size;
        return;
    }
    m_Buffer = AllocateStreamBuffer(size);
    m_OwnsBuffer = true;
    m_Capacity = size;
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        FreeWithLabel(m_Buffer, kMemFile);
}

bool MemoryStream::ReadBuffer(void* buffer, size_t size)
{
    // Bounded by what was written: the bytes past it were never filled.
    if (size > m_WrittenSize - m_ReadPosition)
        return false;
    if (size != 0)
        std::memcpy(buffer, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += size;
    return true;
}

template<class T>
T MemoryStream::ReadValue()
{
    // Zeroed first, so a read past the end yields 0.
    T value{};
    ReadBuffer(&value, sizeof(value));
    return value;
}

uint8_t MemoryStream::ReadByte() { return ReadValue<uint8_t>(); }
uint16_t MemoryStream::ReadWord() { return ReadValue<uint16_t>(); }
uint32_t MemoryStream::ReadDword() { return ReadValue<uint32_t>(); }
float MemoryStream::ReadFloat() { return ReadValue<float>(); }
double MemoryStream::ReadDouble() { return ReadValue<double>(); }

KitStream& MemoryStream::StoreBuffer(const void* buffer, size_t size)
{
    if (size == 0)
        return *this;
    // An exact fit grows too: with capacity 16 and 12 bytes written, storing 4 raises the capacity
    // to 4112. A store of 5000 bytes adds 10000.
    if (m_WrittenSize + size >= m_Capacity)
    {
        const size_t capacity = m_Capacity + (size <= 4096 ? 4096 : 2 * size);
        uint8_t* grown = AllocateStreamBuffer(capacity);
        if (m_WrittenSize != 0)
            std::memcpy(grown, m_Buffer, m_WrittenSize);
        if (m_OwnsBuffer)
            FreeWithLabel(m_Buffer, kMemFile);
        m_Buffer = grown;
        m_OwnsBuffer = true;
        m_Capacity = capacity;
    }
    std::memcpy(m_Buffer + m_WrittenSize, buffer, size);
    m_WrittenSize += size;
    return *this;
}

KitStream& MemoryStream::StoreByte(uint8_t value) { return StoreBuffer(&value, sizeof(value)); }
KitStream& MemoryStream::StoreWord(uint16_t value) { return StoreBuffer(&value, sizeof(value)); }
KitStream& MemoryStream::StoreDword(uint32_t value) { return StoreBuffer(&value, sizeof(value)); }
KitStream& MemoryStream::StoreFloat(float value) { return StoreBuffer(&value, sizeof(value)); }
KitStream& MemoryStream::StoreDouble(double value) { return StoreBuffer(&value, sizeof(value)); }
