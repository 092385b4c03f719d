#include "Runtime/Objects/AnimationBinding.h"

uint32_t AnimationAttributeHash(const char* name)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char* p = name != nullptr ? name : ""; *p != '\0'; ++p)
    {
        crc ^= uint8_t(*p);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1u) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}
