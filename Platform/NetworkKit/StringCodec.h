#pragma once
#include <cstddef>
#include <string>

namespace NetKit
{
class BitStream;

// The kit's string coding: a 16-bit byte count, then the bytes, at the
// current bit position. A decoded string fits a buffer of `maxBytes`
// bytes with its terminator; the coder writes at most 4095 bytes.
inline constexpr size_t kMaxEncodedStringBytes = 4096;

void EncodeString(const std::string& text, BitStream& stream, size_t maxBytes = kMaxEncodedStringBytes);
// Fails, leaving the read position as it was, when the count leaves no room
// for the terminator in `maxBytes` or passes the bytes left; a zero byte
// inside the string is refused too.
bool DecodeString(BitStream& stream, std::string& out, size_t maxBytes = kMaxEncodedStringBytes);
// The same into `buffer` (room for `maxBytes` bytes), the byte count in
// `length`; nothing is written past the string's bytes.
bool DecodeString(BitStream& stream, char* buffer, size_t& length, size_t maxBytes = kMaxEncodedStringBytes);
} // namespace NetKit
