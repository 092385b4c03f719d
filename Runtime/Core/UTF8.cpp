/*
 * Converts text between UTF-8 and UTF-16. Two pointer-based converters work one sequence at a time
 * on local copies of the positions, check validity and room before writing, and publish the
 * positions at a single exit whatever the result. The buffer functions run them in lenient mode
 * with a target bound that fits the worst case, and the string function sizes and trims a vector
 * around one of these.
 */
#include "Runtime/Core/UTF8.h"
#include <climits>

namespace
{
constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kMaxBMP = 0xFFFF;
constexpr uint32_t kMaxUTF16 = 0x10FFFF;
constexpr uint32_t kSurrogateHighStart = 0xD800, kSurrogateHighEnd = 0xDBFF;
constexpr uint32_t kSurrogateLowStart = 0xDC00, kSurrogateLowEnd = 0xDFFF;

// Looks at the lead byte alone, so a stray continuation byte also reports 0; IsLegalUTF8 then
// refuses it as a one-byte sequence. Results 4 and 5 fail the length check there.
int TrailingBytes(uint8_t lead)
{
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    return lead < 0xFC ? 4 : 5;
}

// Offsets removed from the raw accumulated value, per number of trailing bytes.
const uint32_t kUTF8Offsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};
// Indexed by the whole sequence length, not by the trailing count as kUTF8Offsets is.
const uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

bool IsLegalUTF8(const uint8_t* s, int length)
{
    if (length < 1 || length > 4)
        return false;
    for (int i = 1; i < length; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF)
            return false;
    if (length >= 2)
    {
        uint8_t second = s[1];
        // Four lead bytes narrow the range of the second byte: 0xE0 and 0xF0 would otherwise admit
        // overlong forms, 0xED surrogates, and 0xF4 values above U+10FFFF.
        switch (s[0])
        {
            case 0xE0: if (second < 0xA0) return false; break;
            case 0xED: if (second > 0x9F) return false; break;
            case 0xF0: if (second < 0x90) return false; break;
            case 0xF4: if (second > 0x8F) return false; break;
            default: break;
        }
    }
    // Catches bare continuation bytes, and 0xC0 and 0xC1, which could only start overlong forms of
    // ASCII.
    if (s[0] >= 0x80 && s[0] < 0xC2)
        return false;
    return s[0] <= 0xF4;
}
} // namespace

UTFConversionResult Utf8ToUtf16(const uint8_t*& source, const uint8_t* sourceEnd, uint16_t*& target,
    uint16_t* targetEnd, bool lenient)
{
    UTFConversionResult result = kUTFConversionOK;
    const uint8_t* s = source;
    uint16_t* t = target;
    while (s < sourceEnd)
    {
        const int extra = TrailingBytes(*s);
        // Has to precede IsLegalUTF8, which may read all extra + 1 bytes. A three-byte lead with
        // two bytes left stops here, as 2 >= 2.
        if (extra >= sourceEnd - s)
        {
            result = kUTFSourceExhausted;
            break;
        }
        if (!IsLegalUTF8(s, extra + 1))
        {
            result = kUTFSourceIllegal;
            break;
        }
        // Sums the bytes with their marker bits still set and removes all markers in one
        // subtraction. C3 A9 gives (0xC3 << 6) + 0xA9 = 0x3169; less 0x3080 that is U+00E9.
        uint32_t ch = 0;
        for (int i = 0; i <= extra; ++i)
        {
            ch += s[i];
            if (i != extra)
                ch <<= 6;
        }
        ch -= kUTF8Offsets[extra];

        if (ch <= kMaxBMP)
        {
            if (t >= targetEnd)
            {
                result = kUTFTargetExhausted;
                break;
            }
            if (ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd)
            {
                if (!lenient)
                {
                    result = kUTFSourceIllegal;
                    break;
                }
                ch = kReplacementCharacter;
            }
            *t++ = uint16_t(ch);
        }
        else if (ch <= kMaxUTF16)
        {
            // A pair is written whole or not at all.
            if (targetEnd - t < 2)
            {
                result = kUTFTargetExhausted;
                break;
            }
            // U+1F600 leaves 0xF600, whose upper bits (0x3D) and lower ten (0x200) give the pair
            // D83D DE00.
            ch -= 0x10000;
            *t++ = uint16_t((ch >> 10) + kSurrogateHighStart);
            *t++ = uint16_t((ch & 0x3FF) + kSurrogateLowStart);
        }
        else
        {
            if (!lenient)
            {
                result = kUTFSourceIllegal;
                break;
            }
            if (t >= targetEnd)
            {
                result = kUTFTargetExhausted;
                break;
            }
            *t++ = uint16_t(kReplacementCharacter);
        }
        s += extra + 1;
    }
    source = s;
    target = t;
    return result;
}

UTFConversionResult Utf16ToUtf8(const uint16_t*& source, const uint16_t* sourceEnd, uint8_t*& target,
    uint8_t* targetEnd, bool lenient)
{
    UTFConversionResult result = kUTFConversionOK;
    const uint16_t* s = source;
    uint8_t* t = target;
    while (s < sourceEnd)
    {
        // Kept because s moves past the unit, and perhaps its partner, before room in the target
        // is known; the failure paths go back to it.
        const uint16_t* start = s;
        uint32_t ch = *s++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd)
        {
            if (s < sourceEnd)
            {
                uint32_t low = *s;
                if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd)
                {
                    ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
                    ++s;
                }
                else if (!lenient)
                {
                    s = start;
                    result = kUTFSourceIllegal;
                    break;
                }
            }
        }
        else if (!lenient && ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd)
        {
            s = start;
            result = kUTFSourceIllegal;
            break;
        }

        int bytes = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch <= kMaxBMP ? 3 : 4;
        if (targetEnd - t < bytes)
        {
            s = start;
            result = kUTFTargetExhausted;
            break;
        }
        // Fills the sequence back to front, since the low six bits come off ch first; t ends at
        // the start and is moved forward again below. U+20AC yields AC, 82, then E2.
        t += bytes;
        switch (bytes)
        {
            case 4: *--t = uint8_t((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
            case 3: *--t = uint8_t((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
            case 2: *--t = uint8_t((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
            case 1: *--t = uint8_t(ch | kFirstByteMark[bytes]); break;
            default: break;
        }
        t += bytes;
    }
    source = s;
    target = t;
    return result;
}

bool Utf8ToUtf16Buffer(const char* source, int length, uint16_t* target, int* outLength)
{
    if (length <= 0 || source == nullptr)
    {
        *outLength = 0;
        return true;
    }
    const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
    uint16_t* t = target;
    // One unit per byte is enough: up to three bytes become one unit, and four become two.
    UTFConversionResult result = Utf8ToUtf16(s, s + length, t, target + length, true);
    if (result == kUTFSourceIllegal)
    {
        *outLength = 0;
        return false;
    }
    *outLength = int(t - target);
    return true;
}

bool Utf8ToUtf16String(const std::string& source, std::vector<uint16_t>& out)
{
    // The buffer conversion counts in int; a longer text is refused, not
    // converted as a cut-off (or empty) one that looks like success.
    if (source.size() > size_t(INT_MAX))
    {
        out.clear();
        return false;
    }
    // Worst-case size first, trimmed afterwards; a failed conversion reports length 0, so the trim
    // also empties the result.
    out.resize(source.size());
    int length = 0;
    bool ok = Utf8ToUtf16Buffer(source.data(), int(source.size()), out.data(), &length);
    out.resize(size_t(length));
    return ok;
}

bool Utf16ToUtf8Buffer(const uint16_t* source, int count, char* target, int* outLength)
{
    if (count <= 0 || source == nullptr)
    {
        *outLength = 0;
        return true;
    }
    const uint16_t* s = source;
    uint8_t* t = reinterpret_cast<uint8_t*>(target);
    // A single unit needs at most three bytes and a pair four, so the target cannot run out.
    // Widening count first avoids an int overflow.
    UTFConversionResult result = Utf16ToUtf8(s, s + count, t, t + size_t(count) * 4, true);
    if (result == kUTFSourceIllegal)
    {
        *outLength = 0;
        return false;
    }
    *outLength = int(t - reinterpret_cast<uint8_t*>(target));
    return true;
}
