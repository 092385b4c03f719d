/*
 * Keeps a byte vector that stores append to and reads walk through from the front, so values come
 * back in the order they were stored. The typed calls all pass through the two buffer calls, which
 * copy raw bytes in the machine's own order.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>
#include "Platform/PhysicsKit/PhysicsKit.h"

namespace kittest
{
// A stream over a byte vector that reads only what was stored.
struct ByteStream : KitStream
{
    std::vector<uint8_t> bytes;
    size_t position = 0;

    template<class T>
    T Read()
    {
        // Zeroed first, so a read past the end returns 0.
        T v{};
        ReadBuffer(&v, sizeof(v));
        return v;
    }
    uint8_t ReadByte() override { return Read<uint8_t>(); }
    uint16_t ReadWord() override { return Read<uint16_t>(); }
    uint32_t ReadDword() override { return Read<uint32_t>(); }
    float ReadFloat() override { return Read<float>(); }
    double ReadDouble() override { return Read<double>(); }
    bool ReadBuffer(void* buffer, size_t size) override
    {
        // position never passes bytes.size(), so the subtraction can't wrap. With 3 bytes left, a
        // 4-byte read fails and leaves position alone.
        if (size > bytes.size() - position)
            return false;
        std::memcpy(buffer, bytes.data() + position, size);
        position += size;
        return true;
    }
    KitStream& StoreByte(uint8_t v) override { return StoreBuffer(&v, sizeof(v)); }
    KitStream& StoreWord(uint16_t v) override { return StoreBuffer(&v, sizeof(v)); }
    KitStream& StoreDword(uint32_t v) override { return StoreBuffer(&v, sizeof(v)); }
    KitStream& StoreFloat(float v) override { return StoreBuffer(&v, sizeof(v)); }
    KitStream& StoreDouble(double v) override { return StoreBuffer(&v, sizeof(v)); }
    KitStream& StoreBuffer(const void* buffer, size_t size) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + size);
        return *this;
    }
};
} // namespace kittest
