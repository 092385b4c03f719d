#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The 128-bit MD5 digest of a byte run (RFC 1321).
struct MD5Digest
{
    uint8_t bytes[16];
};
MD5Digest ComputeMD5(const void* data, size_t size);
// The same digest into `digest`; always true (any length, zero included).
bool ComputeMD5(const void* data, size_t size, MD5Digest& digest);
// The digest as 32 lower-case hexadecimal digits.
std::string MD5ToHex(const MD5Digest& digest);
