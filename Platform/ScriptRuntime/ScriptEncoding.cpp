// System.Text.Encoding over the few character sets scripts name.
#include "Platform/ScriptRuntime/ScriptEncoding.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
// One supported encoding: the code page that identifies it, the names scripts can read from it and
// the extra names they can ask for it by.
struct CharacterSet
{
    int32_t codePage;
    const char* webName;
    const char* headerName;
    const char* displayName;
    // Other names GetEncoding answers to, ending with null.
    const char* aliases[12];
};

// A position in this table is also the position in `g_Shared`. Alias lists must end with null,
// since the name search stops only there or at a match, so a row has room for eleven aliases at
// most.
const CharacterSet kSets[] = {
    {kScriptCodePageUtf8, "utf-8", "utf-8", "Unicode (UTF-8)",
        {"utf8", "unicode-1-1-utf-8", "unicode-2-0-utf-8", "x-unicode20utf8", nullptr}},
    {kScriptCodePageAscii, "us-ascii", "us-ascii", "US-ASCII",
        {"ascii", "us", "ansi_x3.4-1968", "ansi_x3.4-1986", "cp367", "csascii", "ibm367", "iso-ir-6", "iso646-us",
            "iso_646.irv:1991", nullptr}},
    {kScriptCodePageLatin1, "iso-8859-1", "iso-8859-1", "Western European (ISO)",
        {"latin1", "l1", "iso_8859-1", "iso_8859-1:1987", "iso-ir-100", "cp819", "ibm819", "csisolatin1", "iso8859-1",
            nullptr}},
    {kScriptCodePageUtf16, "utf-16", "utf-16", "Unicode", {"utf-16le", "unicode", "ucs-2", "iso-10646-ucs-2", nullptr}},
    {kScriptCodePageUtf16BigEndian, "utf-16BE", "utf-16BE", "Unicode (Big-Endian)", {"utf-16be", "unicodefffe", nullptr}},
};
constexpr size_t kSetCount = sizeof(kSets) / sizeof(kSets[0]);
constexpr char16_t kReplacement = 0xFFFD;

// Set by ScriptRegisterEncodingClass, which has to run before the first encoding is asked for, as
// Shared creates its objects from this class.
ScriptClass* g_EncodingClass = nullptr;
// Collector handles, one per row of `kSets`; 0 means that the object has not been made yet.
uint32_t g_Shared[kSetCount] = {};

const CharacterSet* SetOf(int32_t codePage)
{
    for (const CharacterSet& set : kSets)
        if (set.codePage == codePage)
            return &set;
    return nullptr;
}

// Makes the encoding of a row on first use and returns the same object afterwards, so scripts can
// compare encodings by reference. If the allocation fails the handle stays 0 and the next call
// tries again.
ScriptEncoding* Shared(size_t index)
{
    if (g_Shared[index] == 0)
    {
        auto* e = static_cast<ScriptEncoding*>(ScriptObjectNew(g_EncodingClass));
        if (e == nullptr)
            return nullptr;
        e->m_CodePage = kSets[index].codePage;
        g_Shared[index] = ScriptGCHandleNew(e, true);
    }
    return static_cast<ScriptEncoding*>(ScriptGCHandleGetTarget(g_Shared[index]));
}

// Folds only A to Z, whatever the machine's language; other characters stay as they are and must
// match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool SameName(const char16_t* name, size_t length, const char* known)
{
    // The length is compared first, which keeps the loop below inside both texts; `name` comes
    // with a length and needs no terminator.
    if (std::strlen(known) != length)
        return false;
    // Both sides are folded because the table has capitals too: "UTF-16be" matches "utf-16BE".
    for (size_t i = 0; i < length; ++i)
        if (Lower(name[i]) != Lower(char16_t(static_cast<unsigned char>(known[i]))))
            return false;
    return true;
}

// A code point of the text at `i` (advanced past it); lone halves of a
// surrogate pair come back as themselves.
char32_t NextCodePoint(const char16_t* text, size_t length, size_t& i)
{
    char32_t c = text[i++];
    // A high half joins only with a low half right after it. For D83D DE00 the parts are 0x3D <<
    // 10 = 0xF400 and 0x200, which with 0x10000 give U+1F600, and `i` moves by two; otherwise it
    // moves by one.
    if (c >= 0xD800 && c <= 0xDBFF && i < length && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    return c;
}
bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

ScriptArrayOf<uint8_t>* NewBytes(size_t n)
{
    return static_cast<ScriptArrayOf<uint8_t>*>(ScriptArrayNew(ScriptGetCorlib().byteClass, intptr_t(n)));
}

// Must agree byte for byte with the UTF-8 branch of ScriptEncodingGetBytes, which allocates this
// size and then writes without bounds checks. A lone surrogate falls under 0x10000 and counts 3,
// the same as the U+FFFD written in its place.
size_t Utf8Length(const char16_t* text, size_t length)
{
    size_t n = 0;
    for (size_t i = 0; i < length;)
    {
        char32_t c = NextCodePoint(text, length, i);
        n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    return n;
}

// ---- The script members

ScriptEncoding* CheckedSelf(ScriptEncoding* self) { return ScriptNullCheck(self); }

// The wrappers from here on are what script code calls. They turn null arguments and null results
// into script exceptions where the engine functions further down just return null or expect valid
// input.
ScriptEncoding* GetUtf8() { return ScriptEncodingUtf8(); }
ScriptEncoding* GetAscii() { return ScriptEncodingAscii(); }
ScriptEncoding* GetUnicode() { return ScriptEncodingForCodePage(kScriptCodePageUtf16); }
ScriptEncoding* GetBigEndianUnicode() { return ScriptEncodingForCodePage(kScriptCodePageUtf16BigEndian); }

ScriptEncoding* GetEncodingByName(ScriptString* name)
{
    if (name == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: name");
    // The string's own length is passed on, so a name with a zero character inside is compared in
    // full and not cut short there.
    ScriptEncoding* e = ScriptEncodingForName(ScriptStringChars(name), size_t(name->length));
    if (e == nullptr)
    {
        RtString message = "'" + ScriptStringToUtf8(name) + "' is not a supported encoding name.\nParameter name: name";
        ScriptRaiseCorlib("System", "ArgumentException", message.c_str());
    }
    return e;
}

ScriptString* GetWebName(ScriptEncoding* self) { return ScriptStringNew(ScriptEncodingWebName(CheckedSelf(self))); }
ScriptString* GetHeaderName(ScriptEncoding* self)
{
    // An object whose code page is not in the table gives an empty name instead of an error.
    const CharacterSet* set = SetOf(CheckedSelf(self)->m_CodePage);
    return ScriptStringNew(set != nullptr ? set->headerName : "");
}
ScriptString* GetEncodingName(ScriptEncoding* self)
{
    const CharacterSet* set = SetOf(CheckedSelf(self)->m_CodePage);
    return ScriptStringNew(set != nullptr ? set->displayName : "");
}
int32_t GetCodePage(ScriptEncoding* self) { return CheckedSelf(self)->m_CodePage; }

ScriptArrayOf<uint8_t>* GetBytes(ScriptEncoding* self, ScriptString* text)
{
    CheckedSelf(self);
    if (text == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: s");
    // The lines after a raise use the checked pointer directly, so they depend on the raise not
    // returning.
    ScriptArrayOf<uint8_t>* bytes = ScriptEncodingGetBytes(self, ScriptStringChars(text), size_t(text->length));
    if (bytes == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the encoded text does not fit into an array");
    return bytes;
}

// Does no range check of its own: both callers must pass an index and count that lie inside
// `bytes`.
ScriptString* Decoded(ScriptEncoding* self, ScriptArrayOf<uint8_t>* bytes, size_t index, size_t count)
{
    ScriptString* s = ScriptEncodingGetString(self, bytes->Data() + index, count);
    if (s == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the decoded text does not fit into a string");
    return s;
}

ScriptString* GetString(ScriptEncoding* self, ScriptArrayOf<uint8_t>* bytes)
{
    CheckedSelf(self);
    if (bytes == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: bytes");
    return Decoded(self, bytes, 0, size_t(ScriptArrayLength(bytes)));
}

ScriptString* GetStringRange(ScriptEncoding* self, ScriptArrayOf<uint8_t>* bytes, int32_t index, int32_t count)
{
    CheckedSelf(self);
    if (bytes == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: bytes");
    // Negative values are ruled out first, as the casts would turn them into huge numbers. The sum
    // is made in 64 bits, so two values of 2147483647 add up to 4294967294 instead of wrapping.
    // For 4 bytes, index 4 with count 0 is accepted and decodes to empty text.
    if (index < 0 || count < 0 || uint64_t(index) + uint64_t(count) > ScriptArrayLength(bytes))
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Index and count must refer to a location within the buffer.");
    return Decoded(self, bytes, size_t(index), size_t(count));
}

int32_t GetByteCount(ScriptEncoding* self, ScriptString* text)
{
    CheckedSelf(self);
    if (text == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: s");
    const size_t units = size_t(text->length);
    switch (self->m_CodePage)
    {
    // Surrogate pairs make the UTF-8 size differ from any fixed multiple of the units, so the text
    // has to be walked.
    case kScriptCodePageUtf8: return int32_t(Utf8Length(ScriptStringChars(text), units));
    case kScriptCodePageUtf16:
    // Each unit takes two bytes, paired or not, because a lone half is replaced by U+FFFD, which
    // is also one unit.
    case kScriptCodePageUtf16BigEndian: return int32_t(units * 2);
    default: return int32_t(units);
    }
}

// The text is the full name of the object's class, not the name of its character set.
ScriptString* EncodingToString(ScriptEncoding* self) { return ScriptStringNew(CheckedSelf(self)->klass->fullName.c_str()); }
} // namespace

ScriptEncoding* ScriptEncodingForCodePage(int32_t codePage)
{
    for (size_t i = 0; i < kSetCount; ++i)
        if (kSets[i].codePage == codePage)
            return Shared(i);
    return nullptr;
}

// Compares the web name and then the aliases of each row, and the first row that fits wins. The
// header and display names are not searched.
ScriptEncoding* ScriptEncodingForName(const char16_t* name, size_t length)
{
    for (size_t i = 0; i < kSetCount; ++i)
    {
        bool match = SameName(name, length, kSets[i].webName);
        for (size_t a = 0; !match && kSets[i].aliases[a] != nullptr; ++a)
            match = SameName(name, length, kSets[i].aliases[a]);
        if (match)
            return Shared(i);
    }
    return nullptr;
}

ScriptEncoding* ScriptEncodingUtf8() { return ScriptEncodingForCodePage(kScriptCodePageUtf8); }
ScriptEncoding* ScriptEncodingAscii() { return ScriptEncodingForCodePage(kScriptCodePageAscii); }

const char* ScriptEncodingWebName(const ScriptEncoding* encoding)
{
    // Null and unknown encodings both give an empty string, so the result can be used as text
    // without a check.
    const CharacterSet* set = encoding != nullptr ? SetOf(encoding->m_CodePage) : nullptr;
    return set != nullptr ? set->webName : "";
}

ScriptArrayOf<uint8_t>* ScriptEncodingGetBytes(const ScriptEncoding* encoding, const char16_t* text, size_t length)
{
    switch (encoding->m_CodePage)
    {
    case kScriptCodePageUtf8:
    {
        // The text is walked twice, first to size the array exactly and then to fill it, since a
        // script array's length is set when it is made.
        ScriptArrayOf<uint8_t>* out = NewBytes(Utf8Length(text, length));
        if (out == nullptr)
            return nullptr;
        uint8_t* p = out->Data();
        for (size_t i = 0; i < length;)
        {
            char32_t c = NextCodePoint(text, length, i);
            // A joined pair is already above 0xFFFF here, so what is still in the surrogate range
            // is a lone half, which UTF-8 cannot carry.
            if (IsSurrogate(c))
                c = kReplacement;
            // The first byte tells the length of the sequence and each later one carries six bits.
            // U+20AC takes the three-byte form: 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C, that is
            // E2 82 AC.
            if (c < 0x80)
                *p++ = uint8_t(c);
            else if (c < 0x800)
            {
                *p++ = uint8_t(0xC0 | (c >> 6));
                *p++ = uint8_t(0x80 | (c & 0x3F));
            }
            else if (c < 0x10000)
            {
                *p++ = uint8_t(0xE0 | (c >> 12));
                *p++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
                *p++ = uint8_t(0x80 | (c & 0x3F));
            }
            else
            {
                *p++ = uint8_t(0xF0 | (c >> 18));
                *p++ = uint8_t(0x80 | ((c >> 12) & 0x3F));
                *p++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
                *p++ = uint8_t(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    case kScriptCodePageUtf16:
    case kScriptCodePageUtf16BigEndian:
    {
        ScriptArrayOf<uint8_t>* out = NewBytes(length * 2);
        if (out == nullptr)
            return nullptr;
        const bool big = encoding->m_CodePage == kScriptCodePageUtf16BigEndian;
        for (size_t i = 0; i < length; ++i)
        {
            // A lone half is not text: it goes out as the replacement.
            char16_t u = text[i];
            const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
            // A high half looks ahead and a low half looks back, so both halves of a pair pass
            // unchanged. In high, high, low only the first unit has no partner and is replaced.
            const bool paired = (high && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ||
                (low && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF);
            if ((high || low) && !paired)
                u = kReplacement;
            // `big` swaps the two positions: U+0041 is stored as 41 00 in little-endian order and
            // as 00 41 in big-endian order. No byte order mark is written.
            out->Data()[2 * i + (big ? 1 : 0)] = uint8_t(u & 0xFF);
            out->Data()[2 * i + (big ? 0 : 1)] = uint8_t(u >> 8);
        }
        return out;
    }
    default:
    {
        // Code pages without a case above end up here, and all but ASCII get the Latin-1 limit.
        const char16_t limit = encoding->m_CodePage == kScriptCodePageAscii ? 0x7F : 0xFF;
        // One byte per character: a surrogate pair is one character.
        size_t n = 0;
        // Counts with the same stepping as the loop that fills the array, so `k` ends exactly at
        // `n`.
        for (size_t i = 0; i < length; ++n)
            NextCodePoint(text, length, i);
        ScriptArrayOf<uint8_t>* out = NewBytes(n);
        if (out == nullptr)
            return nullptr;
        size_t k = 0;
        for (size_t i = 0; i < length;)
        {
            char32_t c = NextCodePoint(text, length, i);
            // Latin-1 bytes equal the first 256 code points, so a value within the limit is stored
            // as it is. A joined pair is above either limit and becomes a single '?'.
            out->Data()[k++] = c <= limit ? uint8_t(c) : uint8_t('?');
        }
        return out;
    }
    }
}

ScriptString* ScriptEncodingGetString(const ScriptEncoding* encoding, const uint8_t* bytes, size_t length)
{
    switch (encoding->m_CodePage)
    {
    // The bytes go on unconverted, as this string constructor takes UTF-8 itself.
    case kScriptCodePageUtf8: return ScriptStringNewWithLength(reinterpret_cast<const char*>(bytes), length);
    case kScriptCodePageUtf16:
    case kScriptCodePageUtf16BigEndian:
    {
        const bool big = encoding->m_CodePage == kScriptCodePageUtf16BigEndian;
        // Rounds up so that an odd last byte has a unit of its own: 5 bytes give 3 units, two
        // decoded by the loop and the third set to U+FFFD.
        const size_t units = length / 2 + length % 2;
        ScriptString* s = ScriptStringNewUtf16(nullptr, 0);
        if (units == 0)
            return s;
        RtVector<char16_t> text(units);
        // The condition `i + 1 < length` keeps the second byte of each pair inside the buffer when
        // the length is odd.
        for (size_t i = 0; i + 1 < length; i += 2)
            text[i / 2] = big ? char16_t((bytes[i] << 8) | bytes[i + 1]) : char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (length % 2 != 0)
            text[units - 1] = kReplacement;
        return ScriptStringNewUtf16(text.data(), units);
    }
    default:
    {
        RtVector<char16_t> text(length);
        const bool ascii = encoding->m_CodePage == kScriptCodePageAscii;
        // Each byte becomes one unit, so the text is as long as the input. The ASCII test matters
        // because bytes above 0x7F would otherwise come out as Latin-1 characters.
        for (size_t i = 0; i < length; ++i)
            text[i] = ascii && bytes[i] > 0x7F ? char16_t('?') : char16_t(bytes[i]);
        return ScriptStringNewUtf16(text.data(), length);
    }
    }
}

// Ties the native functions to the script class. The object class of the core library must already
// be set, as it is passed as the base. `Method` entries take no object, while `SelfMethod` entries
// receive it as their first parameter. The two GetString entries share a name and differ only in
// their parameters, so script code sees them as overloads.
void ScriptRegisterEncodingClass(ScriptImage* image)
{
    const uint32_t virt = kScriptMethodPublic | kScriptMethodVirtual;
    g_EncodingClass = ScriptClassBuilder<ScriptEncoding>(image, "System.Text", "Encoding", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassSerializable)
                          .Field("m_CodePage", &ScriptEncoding::m_CodePage, kScriptFieldPrivate)
                          .Method<&GetUtf8>("get_UTF8")
                          .Method<&GetAscii>("get_ASCII")
                          .Method<&GetUnicode>("get_Unicode")
                          .Method<&GetBigEndianUnicode>("get_BigEndianUnicode")
                          .Method<&GetEncodingByName>("GetEncoding")
                          .SelfMethod<&GetWebName>("get_WebName", virt)
                          .SelfMethod<&GetHeaderName>("get_HeaderName", virt)
                          .SelfMethod<&GetEncodingName>("get_EncodingName", virt)
                          .SelfMethod<&GetCodePage>("get_CodePage", virt)
                          .SelfMethod<&GetBytes>("GetBytes", virt)
                          .SelfMethod<&GetByteCount>("GetByteCount", virt)
                          .SelfMethod<&GetString>("GetString", virt)
                          .SelfMethod<&GetStringRange>("GetString", virt)
                          .SelfMethod<&EncodingToString>("ToString", virt);
}
