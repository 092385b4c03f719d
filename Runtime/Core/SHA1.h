#pragma once
#include <cstddef>
#include <string>

// The SHA-1 digest of a byte run as 40 lower-case hexadecimal digits.
std::string ComputeSHA1HexString(const void* data, size_t size);
