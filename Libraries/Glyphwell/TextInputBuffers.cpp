/*
 * Converts text into the integer buffer that the layout reads, and formats numbers into a bounded
 * character array. Strings and character arrays take one path: the buffer is first made large
 * enough, then the escapes are converted without further checks, so that order must hold.
 * Formatting takes another: text and digits are written one character at a time through a checked
 * write that moves a shared index on, and a record of the last call lets an equal one end early.
 */
#include "Libraries/Glyphwell/TextInputBuffers.h"
#include <cmath>
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"

namespace Glyx
{
namespace
{
// Rounding offsets: 5 x 10^-(i+1) in single precision.
constexpr float kPower[10] = {5e-1f, 5e-2f, 5e-3f, 5e-4f, 5e-5f, 5e-6f, 5e-7f, 5e-8f, 5e-9f, 5e-10f};

bool SameText(const ScriptString* a, const ScriptString* b)
{
    // Two nulls are equal, and a null equals no string, not even an empty one.
    if (a == nullptr || b == nullptr)
        return a == b;
    if (ScriptStringLength(a) != ScriptStringLength(b))
        return false;
    const char16_t* pa = ScriptStringChars(a);
    const char16_t* pb = ScriptStringChars(b);
    for (int32_t i = 0; i < ScriptStringLength(a); ++i)
        if (pa[i] != pb[i])
            return false;
    return true;
}

// The formatting array is never grown: writing past it is the caller's
// index-out-of-range error.
void Put(char16_t* out, int32_t capacity, int32_t& index, char16_t c)
{
    if (index < 0 || index >= capacity)
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Array index is out of range.");
    out[index++] = c;
}

// The buffer for `length` characters and a 0.
void EnsureBuffer(ScriptArrayOf<int32_t>*& chars, int32_t length, bool stepPast1024)
{
    ScriptNullCheck(chars);
    // An array of exactly `length` is too small, since the 0 needs a place. The old codes are not
    // carried over; the conversion writes them afresh.
    if (uintptr_t(length) < ScriptArrayLength(chars))
        return;
    // With the step, 2000 characters get 2256 elements; without it they get 2048.
    int64_t size = stepPast1024 && length > 1024 ? int64_t(length) + 256 : int64_t(NextPowerOfTwo(length + 1));
    chars = NewArray<int32_t>(size);
}

// Copies with the two escapes; `chars` holds at least length + 1 elements.
void ConvertEscapes(const char16_t* source, int32_t length, ScriptArrayOf<int32_t>* chars)
{
    int32_t* out = chars->Data();
    int32_t w = 0;
    for (int32_t i = 0; i < length;)
    {
        // Other escapes and a backslash at the end are copied as they stand. Two characters become
        // one, so the output cannot outgrow the input.
        if (source[i] == u'\\' && i + 1 < length)
        {
            if (source[i + 1] == u'n')
            {
                out[w++] = 10;
                i += 2;
                continue;
            }
            if (source[i + 1] == u't')
            {
                out[w++] = 9;
                i += 2;
                continue;
            }
        }
        out[w++] = source[i++];
    }
    out[w] = 0;
}
} // namespace

int32_t NextPowerOfTwo(int32_t n)
{
    if (n <= 1)
        return 1;
    if (n > (1 << 30))
        return INT32_MAX; // the largest array the runtime may still make
    // Filling all bits below the highest one and adding 1 gives the next power: 5 goes to 4, 7 and
    // then 8. Subtracting first keeps 8 at 8.
    uint32_t v = uint32_t(n) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return int32_t(v + 1);
}

void AddIntToCharArray(int32_t number, char16_t* out, int32_t capacity, int32_t& index)
{
    // In 64 bits, so the most negative value has a magnitude too.
    int64_t value = number;
    if (value < 0)
    {
        Put(out, capacity, index, u'-');
        value = -value;
    }
    // Taken after the sign, so the reversal leaves the minus in front. Digits are produced from
    // the last one: 120 is written as "021" and then turned round.
    const int32_t start = index;
    do
    {
        Put(out, capacity, index, char16_t(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    for (int32_t a = start, b = index - 1; a < b; ++a, --b)
    {
        char16_t t = out[a];
        out[a] = out[b];
        out[b] = t;
    }
}

void AddFloatToCharArray(float number, char16_t* out, int32_t capacity, int32_t& index, int32_t precision)
{
    if (std::isnan(number))
        number = 0.0f;
    if (number < 0.0f)
    {
        Put(out, capacity, index, u'-');
        number = -number;
    }
    // A negative precision has no rounding offset; above 9 the last offset
    // rounds and the further decimals are printed as they come.
    if (precision < 0)
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Array index is out of range.");
    // Added before the split, so a carry reaches the integer part: 2.996 with two decimals becomes
    // 3.001 and prints 3.00.
    number += kPower[precision < 9 ? precision : 9];
    // Truncation beyond the 32-bit range would be undefined: saturate, and
    // print no fraction for such values.
    const bool inRange = number < 2147483648.0f;
    const int32_t integer = inRange ? int32_t(number) : INT32_MAX;
    AddIntToCharArray(integer, out, capacity, index);
    if (precision == 0)
        return;
    Put(out, capacity, index, u'.');
    number = inRange ? number - float(integer) : 0.0f;
    for (int32_t p = 0; p < precision; ++p)
    {
        number *= 10.0f;
        int32_t d = int32_t(number);
        if (d < 0 || d > 9)
            d = d < 0 ? 0 : 9;
        Put(out, capacity, index, char16_t(u'0' + d));
        number -= float(d);
    }
}

bool FormatTextWithArguments(ScriptString* text, float arg0, float arg1, float arg2, TextFormatRecord& record,
    ScriptArrayOf<char16_t>* out, int32_t& length)
{
    // A NaN argument equals nothing, itself included, so such a call is formatted again.
    if (SameText(text, record.old_text) && arg0 == record.old_arg0 && arg1 == record.old_arg1 && arg2 == record.old_arg2)
        return false;
    record.old_text = text;
    // These stay at 255 unless the text uses the argument; a repeat of a text without "{1}"
    // matches only when arg1 is 255.
    record.old_arg1 = 255.0f;
    record.old_arg2 = 255.0f;
    ScriptNullCheck(text);
    ScriptNullCheck(out);
    const int32_t capacity = int32_t(ScriptArrayLength(out) < uintptr_t(kInputCharArrayLength) ? ScriptArrayLength(out)
                                                                                                 : uintptr_t(kInputCharArrayLength));
    const char16_t* s = ScriptStringChars(text);
    const int32_t n = ScriptStringLength(text);
    char16_t* o = out->Data();
    int32_t index = 0;
    // Carried over from one placeholder to the next: "{0:2} {1}" prints both with two decimals.
    int32_t precision = 0;
    for (int32_t i = 0; i < n;)
    {
        // "{d}" needs three characters, "{d:p}" five; a '{' without them is
        // a plain character rather than a read past the text's end.
        const bool placeholder = s[i] == u'{' && i + 2 < n && (s[i + 2] != u':' || i + 4 < n);
        if (!placeholder)
        {
            Put(o, capacity, index, s[i]);
            ++i;
            continue;
        }
        const bool withPrecision = s[i + 2] == u':';
        // A character below '0' gives a negative precision, which AddFloatToCharArray refuses.
        if (withPrecision)
            precision = int32_t(s[i + 3]) - int32_t(u'0');
        switch (s[i + 1])
        {
        case u'0':
            record.old_arg0 = arg0;
            AddFloatToCharArray(arg0, o, capacity, index, precision);
            break;
        case u'1':
            record.old_arg1 = arg1;
            AddFloatToCharArray(arg1, o, capacity, index, precision);
            break;
        case u'2':
            record.old_arg2 = arg2;
            AddFloatToCharArray(arg2, o, capacity, index, precision);
            break;
        default:
            // An unknown index prints nothing and its placeholder is skipped.
            break;
        }
        i += withPrecision ? 5 : 3;
    }
    const int32_t written = index;
    // Needs one free element; when there is none this raises and `length` keeps its old value.
    Put(o, capacity, index, 0);
    length = written;
    return true;
}

void StringToCharArray(ScriptString* text, ScriptArrayOf<int32_t>*& chars)
{
    if (text == nullptr)
        return;
    const int32_t n = ScriptStringLength(text);
    // An empty string still needs one element, and its 0 makes the buffer read as empty.
    EnsureBuffer(chars, n, true);
    ConvertEscapes(ScriptStringChars(text), n, chars);
}

void SetTextArrayToCharArray(ScriptArrayOf<char16_t>* charArray, int32_t length, ScriptArrayOf<int32_t>*& charBuffer)
{
    if (charArray == nullptr || length <= 0)
        return;
    if (uintptr_t(length) > ScriptArrayLength(charArray))
        length = int32_t(ScriptArrayLength(charArray));
    EnsureBuffer(charBuffer, length, true);
    ConvertEscapes(charArray->Data(), length, charBuffer);
}

bool CharArrayToCharBuffer(ScriptArrayOf<char16_t>* charArray, ScriptArrayOf<int32_t>*& charBuffer)
{
    if (charArray == nullptr || ScriptArrayLength(charArray) == 0)
        return false;
    const int32_t n = int32_t(ScriptArrayLength(charArray));
    // Asks for the power of two at any size, unlike the other two inputs.
    EnsureBuffer(charBuffer, n, false);
    ConvertEscapes(charArray->Data(), n, charBuffer);
    return true;
}
} // namespace Glyx
