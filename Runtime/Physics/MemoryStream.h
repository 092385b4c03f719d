#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/PhysicsKit/PhysicsKit.h"

// The in-memory stream cooked collision meshes pass through. It starts
// empty and grows as it is written (buffers of the "File" label, 16-byte
// aligned), or wraps a caller's buffer of data to read. Reads never go past
// what the stream holds: a read that would copies nothing.
class MemoryStream : public KitStream
{
public:
    // With a buffer: reads its `size` bytes (not owned). Without: an empty
    // stream with room for `size` bytes.
    MemoryStream(uint8_t* buffer, size_t size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint8_t ReadByte() override;
    uint16_t ReadWord() override;
    uint32_t ReadDword() override;
    float ReadFloat() override;
    double ReadDouble() override;
    bool ReadBuffer(void* buffer, size_t size) override;
    KitStream& StoreByte(uint8_t value) override;
    KitStream& StoreWord(uint16_t value) override;
    KitStream& StoreDword(uint32_t value) override;
    KitStream& StoreFloat(float value) override;
    KitStream& StoreDouble(double value) override;
    KitStream& StoreBuffer(const void* buffer, size_t size) override;

    size_t GetWrittenSize() const { return m_WrittenSize; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetReadPosition() const { return m_ReadPosition; }
    const uint8_t* GetBuffer() const { return m_Buffer; }
    // Reading starts over from the first byte.
    void Rewind() { m_ReadPosition = 0; }

private:
    template<class T>
    T ReadValue();

    bool m_OwnsBuffer = false;
    size_t m_ReadPosition = 0;
    size_t m_WrittenSize = 0;
    size_t m_Capacity = 0;
    uint8_t* m_Buffer = nullptr;
};
