#pragma once
#include <cstdint>

// A shader property, global shader variable or built-in parameter, addressed
// by a 32-bit id instead of its text. Ordinary names get serial ids from 0;
// built-in names carry their table index in the low 30 bits and a kind tag in
// the top two bits. -1 is a name never initialised.
struct FastPropertyName
{
    int32_t index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    int32_t Init(const char* name);
    const char* GetName() const { return GetName(index); }
    static const char* GetName(int32_t id);
    bool IsValid() const { return index != -1; }
};

enum : uint32_t
{
    kPropertyTagMask = 0xC0000000u,
    kPropertyIndexMask = 0x3FFFFFFFu,
    kPropertyTagVector = 0x40000000u,
    kPropertyTagMatrix = 0x80000000u,
    kPropertyTagTexEnv = 0xC0000000u,
};

// The kind tag of an id: 0 for ordinary names and for -1.
inline uint32_t GetPropertyTag(int32_t id)
{
    return id == -1 ? 0u : (uint32_t(id) & kPropertyTagMask);
}
inline bool IsBuiltinPropertyID(int32_t id) { return GetPropertyTag(id) != 0; }
inline int32_t GetPropertyTableIndex(int32_t id) { return int32_t(uint32_t(id) & kPropertyIndexMask); }

// Frees the name registry; a later Init rebuilds it and keeps counting.
void CleanupFastPropertyNames();

// Low 28 bits of the name's CRC-32.
uint32_t PropertyNameCRC(const char* name);
// The id of a registered name with that checksum (the last in name order
// wins), or -1.
int32_t FindPropertyIDByCRC(uint32_t crc);
