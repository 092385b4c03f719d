// Managed strings and their UTF-8 conversion.
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"

namespace
{
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point; invalid, overlong or truncated sequences and
// encoded surrogates consume one byte and give U+FFFD.
char32_t DecodeUtf8(const unsigned char* s, size_t length, size_t& i)
{
    unsigned char c = s[i];
    if (c < 0x80)
    {
        ++i;
        return c;
    }
    int extra;
    char32_t cp;
    char32_t minimum;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; minimum = 0x80; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; minimum = 0x800; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; minimum = 0x10000; }
    else
    {
        ++i;
        return kReplacement;
    }
    // The sequence needs extra + 1 bytes, so too few are left when length - i is at most extra: E2
    // 82 at the very end has 2 bytes left and extra 2, and is refused before anything past the end
    // is read. Callers keep i below length, so the subtraction can't wrap.
    if (length - i <= size_t(extra))
    {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k)
    {
        unsigned char cc = s[i + size_t(k)];
        if ((cc & 0xC0) != 0x80)
        {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the two-byte minimum 0x80, so C0 is replaced alone; the
    // 80 left over is then no lead byte and gives a second U+FFFD.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    {
        ++i;
        return kReplacement;
    }
    i += size_t(extra) + 1;
    return cp;
}

ScriptString* AllocateString(size_t units)
{
    // At this limit the units and terminator take 2147483520 bytes, 127 short of INT32_MAX, and
    // the count still fits the int32_t length.
    if (units > size_t(INT32_MAX / 2 - 64))
        return nullptr;
    auto* s = static_cast<ScriptString*>(ScriptAllocateManaged(kStringCharsOffset + (units + 1) * sizeof(char16_t), false));
    if (s == nullptr)
        return nullptr;
    s->klass = ScriptGetCorlib().stringClass;
    s->length = int32_t(units);
    return s;
}
} // namespace

ScriptString* ScriptStringNew(const char* utf8)
{
    return ScriptStringNewWithLength(utf8 ? utf8 : "", utf8 ? strlen(utf8) : 0);
}

ScriptString* ScriptStringNewWithLength(const char* utf8, size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    if (utf8 == nullptr)
        length = 0;
    // Never more units than bytes.
    size_t units = 0;
    // The first pass only counts. The second runs the same decoder over the same bytes, so it
    // writes exactly the units allocated here.
    for (size_t i = 0; i < length;)
        units += DecodeUtf8(s, length, i) >= 0x10000 ? 2 : 1;
    ScriptString* str = AllocateString(units);
    if (str == nullptr)
        return nullptr;
    char16_t* out = ScriptStringChars(str);
    for (size_t i = 0; i < length;)
    {
        char32_t cp = DecodeUtf8(s, length, i);
        if (cp >= 0x10000)
        {
            // U+1F600 leaves 0xF600: the upper ten bits 0x3D give D83D, the lower ten 0x200 give
            // DE00.
            cp -= 0x10000;
            *out++ = char16_t(0xD800 + (cp >> 10));
            *out++ = char16_t(0xDC00 + (cp & 0x3FF));
        }
        else
            *out++ = char16_t(cp);
    }
    *out = 0;
    return str;
}

ScriptString* ScriptStringNewUtf16(const char16_t* units, size_t length)
{
    // A null pointer gives an empty string whatever the length says.
    ScriptString* str = AllocateString(units ? length : 0);
    if (str && units && length)
        memcpy(ScriptStringChars(str), units, length * sizeof(char16_t));
    return str;
}

RtString ScriptStringToUtf8(const ScriptString* s)
{
    RtString out;
    if (s == nullptr)
        return out;
    const char16_t* u = ScriptStringChars(s);
    int32_t n = s->length;
    // At most four bytes per unit: a pair gives four, a lone surrogate three.
    out.reserve(size_t(n) * 3);
    for (int32_t i = 0; i < n; ++i)
    {
        char32_t cp = u[i];
        // i + 1 < n is tested before the next unit is read, so a high surrogate at the end falls
        // through to the replacement branch.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF)
        {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; both units are used up, hence
            // the extra step of i.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = kReplacement;
        if (cp < 0x80)
            out += char(cp);
        else if (cp < 0x800)
        {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
        else
        {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
