#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum UTFConversionResult
{
    kUTFConversionOK = 0,
    kUTFSourceExhausted = 1, // the source ends inside a multi-byte sequence
    kUTFTargetExhausted = 2,
    kUTFSourceIllegal = 3,
};

// Convert as far as possible, advancing both positions. On any result but OK
// both positions stand at the start of the sequence that was not converted.
// Lenient mode writes U+FFFD for decoded surrogates and out-of-range values
// (UTF-8 source) or encodes unpaired surrogates by themselves (UTF-16 source).
// The UTF-8 target must hold one unit per source byte.
UTFConversionResult Utf8ToUtf16(const uint8_t*& source, const uint8_t* sourceEnd, uint16_t*& target,
    uint16_t* targetEnd, bool lenient);
UTFConversionResult Utf16ToUtf8(const uint16_t*& source, const uint16_t* sourceEnd, uint8_t*& target,
    uint8_t* targetEnd, bool lenient);

// Lenient conversions into caller buffers: `target` holds one UTF-16 unit per
// source byte, or four bytes per source unit. False with length 0 when the
// source is illegal; a sequence cut off at the end of the source is dropped.
bool Utf8ToUtf16Buffer(const char* source, int length, uint16_t* target, int* outLength);
// False with an empty result for an illegal text or one over INT_MAX bytes.
bool Utf8ToUtf16String(const std::string& source, std::vector<uint16_t>& out);
bool Utf16ToUtf8Buffer(const uint16_t* source, int count, char* target, int* outLength);
