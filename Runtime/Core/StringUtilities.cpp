/*
 * Text helpers for formatting, number parsing, comparison, hex conversion and splitting, along
 * with GUID generation and the packing of version strings into integers. The parsers report no
 * errors: malformed text still yields some value. GUID generation holds the shared state, namely a
 * replaceable random source and the counter and seed of a fallback generator. GenerateGUID asks
 * the source first and mixes in the fallback only when fewer than sixteen bytes arrive.
 */
#include "Runtime/Core/StringUtilities.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

namespace
{
constexpr size_t kFormatBufferSize = 10240;
const char kHexDigits[] = "0123456789abcdef";

template<class StringType>
StringType FormatIntoString(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    int written = vsnprintf(buffer, sizeof(buffer), format, args);
    // A negative result is a formatting error; the caller sees an empty string.
    if (written < 0)
        return StringType();
    // vsnprintf returns the length the full text would have had, so it can exceed the buffer.
    // Output of 20000 characters is cut to 10239, the last byte being the terminator.
    size_t length = size_t(written) < sizeof(buffer) ? size_t(written) : sizeof(buffer) - 1;
    return StringType(buffer, length);
}

int HexNibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Keeps a value within one decimal digit even when a character below '0' made it negative, since %
// takes the sign of the dividend: -2 gives 8.
uint32_t Mod10(int value)
{
    int m = value % 10;
    return uint32_t(m < 0 ? m + 10 : m);
}

// The codes rise in the order d, a, b, f, p, so otherwise equal versions compare in that order. A
// missing letter and r both rank as f; an unknown letter ranks lowest.
uint32_t VersionTypeCode(char type)
{
    switch (type)
    {
        case 'a': case 'A': return 4;
        case 'b': case 'B': return 6;
        case 'd': case 'D': return 2;
        case 'f': case 'F': return 8;
        case 'p': case 'P': return 10;
        case 'r': case 'R': case '\0': return 8;
        default: return 0;
    }
}
} // namespace

// Consumes args: a caller that needs the list again must va_copy it beforehand.
std::string VFormatString(const char* format, va_list args)
{
    return FormatIntoString<std::string>(format, args);
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormatString(format, args);
    va_end(args);
    return result;
}

TempString VFormatTempString(const char* format, va_list args)
{
    return FormatIntoString<TempString>(format, args);
}

TempString FormatTempString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TempString result = VFormatTempString(format, args);
    va_end(args);
    return result;
}

std::string ConcatCStrings(const char* a, const char* b)
{
    size_t la = strlen(a), lb = strlen(b);
    std::string result;
    result.reserve(la + lb);
    result.append(a, la);
    result.append(b, lb);
    return result;
}

std::string ConcatStringAndCString(const std::string& a, const char* b)
{
    size_t lb = strlen(b);
    std::string result;
    result.reserve(a.size() + lb);
    result.append(a);
    result.append(b, lb);
    return result;
}

std::string IntToString(int value)
{
    char buffer[16];
    snprintf(buffer, sizeof(buffer), "%i", value);
    return buffer;
}

// Null, or text with no leading number, gives 0. strtoll itself saturates at the 64-bit range, so
// longer digit runs still reach the clamp: "3000000000" gives 2147483647.
int32_t StringToInt(const char* text)
{
    if (text == nullptr)
        return 0;
    long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

bool StartsWith(const char* text, const char* prefix)
{
    size_t lp = strlen(prefix);
    return strncmp(text, prefix, lp) == 0;
}

// Compares as signed chars, so bytes from 0x80 up sort before ASCII, unlike in strcmp. Testing
// only a for the terminator is enough: if b ends first, the characters differ and the loop stops.
int StrCmp(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b)
    {
        ++a;
        ++b;
    }
    return int(static_cast<signed char>(*a)) - int(static_cast<signed char>(*b));
}

int StrICmp(const char* a, const char* b)
{
    while (*a != '\0' && ToLowerASCII(*a) == ToLowerASCII(*b))
    {
        ++a;
        ++b;
    }
    return int(static_cast<signed char>(ToLowerASCII(*a))) - int(static_cast<signed char>(ToLowerASCII(*b)));
}

// Reads a sign, digits and a fraction, but no leading blanks or exponent: "-1.5e3" gives -1.5 with
// 4 characters consumed. The decimal point is '.' whatever the locale.
float SimpleStringToFloat(const char* text, int* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10.0 + double(*p - '0');
        ++p;
    }
    if (*p == '.')
    {
        ++p;
        double weight = 0.1;
        while (*p >= '0' && *p <= '9')
        {
            value += double(*p - '0') * weight;
            weight *= 0.1;
            ++p;
        }
    }
    if (consumed != nullptr)
        *consumed = int(p - text);
    float result = float(value);
    return negative ? -result : result;
}

void HexStringToBytes(const char* text, size_t byteCount, void* outBytes)
{
    unsigned char* out = static_cast<unsigned char*>(outBytes);
    // Text shorter than the byte count asks for ends at its terminator: the
    // rest reads as zero digits rather than past the string.
    bool ended = false;
    // Must be called with rising indexes: once the terminator is met, the flag stops later
    // positions from being read. "abc" for three bytes gives ab c0 00.
    auto next = [&](size_t index) {
        if (!ended && text[index] == '\0')
            ended = true;
        return ended ? 0 : HexNibble(text[index]);
    };
    for (size_t i = 0; i < byteCount; ++i)
    {
        const int high = next(2 * i);
        const int low = next(2 * i + 1);
        out[i] = (unsigned char)((high << 4) | low);
    }
}

// Writes exactly 2 * count characters, high nibble first, and no terminator.
void BytesToHexChars(const void* bytes, size_t count, char* outChars)
{
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        outChars[2 * i] = kHexDigits[in[i] >> 4];
        outChars[2 * i + 1] = kHexDigits[in[i] & 0xF];
    }
}

std::string BytesToHexString(const void* bytes, size_t count)
{
    std::string result(count * 2, '\0');
    BytesToHexChars(bytes, count, result.data());
    return result;
}

std::vector<std::string> SplitString(const char* begin, size_t length, char separator)
{
    std::vector<std::string> pieces;
    if (begin == nullptr)
        return pieces;
    const char* end = begin + length;
    const char* start = begin;
    // Runs up to and including end, so the last piece is closed without a trailing separator. The
    // p == end test comes first because *end need not be readable. Empty pieces are dropped:
    // "a,,b" gives a and b.
    for (const char* p = begin; p <= end; ++p)
    {
        if (p == end || *p == separator)
        {
            if (p > start)
                pieces.emplace_back(start, p);
            start = p + 1;
        }
    }
    return pieces;
}

namespace
{
long SystemRandomBytes(void* buffer, size_t size)
{
    return long(getrandom(buffer, size, 0));
}

std::atomic<GUIDRandomSource> g_GUIDRandomSource{&SystemRandomBytes};

// Each xor-shift and each multiplication by an odd constant can be undone, so distinct inputs give
// distinct outputs.
uint64_t MixBits(uint64_t value)
{
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// Bytes for when the system's source fails: a counter, different for every
// call in this process, spread by a bijective mix, over a seed of the clock,
// the process and an address, so runs differ too.
void FillFromProcessGenerator(unsigned char* bytes, size_t size)
{
    static std::atomic<uint64_t> s_Calls{0};
    // Computed once, on the first fallback; initialisation of a local static is thread-safe.
    static const uint64_t s_Seed = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return MixBits(uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec)) ^
            MixBits(uint64_t(getpid()) << 32 | uint64_t(reinterpret_cast<uintptr_t>(&s_Calls) & 0xFFFFFFFFu));
    }();
    const uint64_t call = s_Calls.fetch_add(1, std::memory_order_relaxed);
    for (size_t i = 0; i < size; i += 8)
    {
        const uint64_t word = MixBits(s_Seed + call * 0x9E3779B97F4A7C15ull + i);
        // XORed in rather than stored, so bytes the system did supply keep their randomness.
        for (size_t b = 0; b < 8 && i + b < size; ++b)
            bytes[i + b] ^= (unsigned char)(word >> (8 * b));
    }
}
} // namespace

void SetGUIDRandomSourceForTests(GUIDRandomSource source)
{
    // Null restores the system source.
    g_GUIDRandomSource.store(source != nullptr ? source : &SystemRandomBytes);
}

GUID GenerateGUID()
{
    unsigned char bytes[16] = {};
    size_t filled = 0;
    const GUIDRandomSource source = g_GUIDRandomSource.load();
    while (filled < sizeof(bytes))
    {
        const long got = source(bytes + filled, sizeof(bytes) - filled);
        // A call interrupted by a signal is repeated, and a short read continues where it stopped.
        // Any other error, or zero bytes, ends the loop, which might otherwise never finish.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += size_t(got);
    }
    // What the system gave stays; the process generator is mixed over all
    // sixteen bytes, so two identifiers differ even where the system's part
    // was the same.
    if (filled < sizeof(bytes))
        FillFromProcessGenerator(bytes, sizeof(bytes));
    // Version 4 / variant 1 marks, as a platform UUID carries them.
    bytes[6] = (unsigned char)((bytes[6] & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to binary 10, so 0xFF becomes 0xBF.
    bytes[8] = (unsigned char)((bytes[8] & 0x3F) | 0x80);
    GUID guid;
    // Assembled by shifts, so the words do not depend on the host's byte order: bytes 78 56 34 12
    // give 0x12345678.
    for (int w = 0; w < 4; ++w)
        guid.data[w] = uint32_t(bytes[w * 4]) | (uint32_t(bytes[w * 4 + 1]) << 8) | (uint32_t(bytes[w * 4 + 2]) << 16) |
            (uint32_t(bytes[w * 4 + 3]) << 24);
    return guid;
}

// Each word is written lowest nibble first, the reverse of ordinary hex printing: 0x12345678
// becomes "87654321".
std::string GUIDToString(const GUID& guid)
{
    std::string result(32, '0');
    for (int w = 0; w < 4; ++w)
    {
        uint32_t word = guid.data[w];
        for (int n = 0; n < 8; ++n)
        {
            result[size_t(w * 8 + n)] = kHexDigits[word & 0xF];
            word >>= 4;
        }
    }
    return result;
}

// Packs one decimal digit per nibble: two for the major version, then minor, patch, type code and
// three for the number. "5.3.4f1" gives 0x05348001.
uint32_t VersionStringToNumber(const char* s)
{
    if (s == nullptr || s[0] == '\0')
        return 0;

    size_t i = 0;
    int majorTens = 0;
    int majorUnits = s[0] - '0';
    i = 1;
    // s[1] is readable because s[0] was not the terminator. The steps below keep to this rule,
    // moving on only past a character known not to be the terminator.
    if (s[1] >= '0' && s[1] <= '9')
    {
        majorTens = majorUnits;
        majorUnits = s[1] - '0';
        i = 2;
    }

    int minor = 0, patch = 0;
    if (s[i] == '.')
    {
        ++i;
        if (s[i] != '\0')
        {
            minor = s[i++] - '0';
            if (s[i] == '.')
            {
                ++i;
                if (s[i] != '\0')
                    patch = s[i++] - '0';
            }
        }
    }

    char type = s[i];
    if (type != '\0')
        ++i;
    int number = 0;
    for (int k = 0; k < 3 && s[i] != '\0'; ++k, ++i)
        number = number * 10 + (s[i] - '0');

    // The most significant field sits highest, so plain integer comparison orders versions:
    // "5.3.4f1" (0x05348001) is below "5.3.4p1" (0x0534A001). A number of 12 fills the last three
    // nibbles as 0, 1, 2.
    return (Mod10(majorTens) << 28) | (Mod10(majorUnits) << 24) | (Mod10(minor) << 20) | (Mod10(patch) << 16) |
        (VersionTypeCode(type) << 12) | (Mod10(number / 100) << 8) | (Mod10(number / 10) << 4) | Mod10(number);
}
