#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

// Short-lived text (messages being built) whose storage comes from the calling
// thread's stack allocator.
using TempString = std::basic_string<char, std::char_traits<char>, StlAllocatorWithLabel<char, kMemTempAlloc>>;

// printf-style formatting through a fixed 10,240-byte stack buffer; longer
// output is cut to 10,239 characters.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatString(const char* format, va_list args);
TempString FormatTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));
TempString VFormatTempString(const char* format, va_list args);

std::string ConcatCStrings(const char* a, const char* b);
std::string ConcatStringAndCString(const std::string& a, const char* b);

std::string IntToString(int value);
// Leading blanks skipped, trailing text ignored, 0 when there are no digits;
// out-of-range values saturate at the int32 limits.
int32_t StringToInt(const char* text);

bool StartsWith(const char* text, const char* prefix);
inline bool StartsWith(const std::string& text, const char* prefix) { return StartsWith(text.c_str(), prefix); }

// Byte-wise comparison: the difference of the first differing bytes (as signed
// characters), 0 when equal. StrICmp folds only 'A'..'Z' to lower case.
int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);
inline int StrICmp(const std::string& a, const std::string& b) { return StrICmp(a.c_str(), b.c_str()); }
inline char ToLowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

// Sign, digits and an optional fraction; no exponent, no blanks. `consumed`
// (may be null) receives the number of characters read.
float SimpleStringToFloat(const char* text, int* consumed);

// Two characters per byte, high nibble first; characters are not validated.
void HexStringToBytes(const char* text, size_t byteCount, void* outBytes);
// Two lower-case digits per byte, high nibble first, no terminator.
void BytesToHexChars(const void* bytes, size_t count, char* outChars);
std::string BytesToHexString(const void* bytes, size_t count);

// Non-empty pieces between separators; empty pieces are dropped.
std::vector<std::string> SplitString(const char* begin, size_t length, char separator);
inline std::vector<std::string> SplitString(const std::string& text, char separator)
{
    return SplitString(text.data(), text.size(), separator);
}

// 16 random bytes as four little-endian 32-bit words.
struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    bool operator==(const GUID& o) const
    {
        return data[0] == o.data[0] && data[1] == o.data[1] && data[2] == o.data[2] && data[3] == o.data[3];
    }
    bool operator!=(const GUID& o) const { return !(*this == o); }
};

// A new random identifier from the system's random source. When that source
// fails, a generator of this process, seeded from the clock and the process
// and moved on by every call, is mixed over the bytes, so identifiers still
// differ.
GUID GenerateGUID();
// Replaces the system's random source of GenerateGUID (getrandom's contract:
// bytes written, or -1 with errno set); null restores it. For tests.
using GUIDRandomSource = long (*)(void* buffer, size_t size);
void SetGUIDRandomSourceForTests(GUIDRandomSource source);
// 32 lower-case digits; each word's nibbles from least to most significant.
std::string GUIDToString(const GUID& guid);

// Packs "major.minor.patch<type><number>" (as in "4.6.6f2") into binary-coded
// decimal nibbles so that versions compare by number: 0x04668002.
uint32_t VersionStringToNumber(const char* version);
inline uint32_t VersionStringToNumber(const std::string& version) { return VersionStringToNumber(version.c_str()); }
