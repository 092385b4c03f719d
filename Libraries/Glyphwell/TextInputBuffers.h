#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

// The text component's three inputs and their conversion into the integer
// character buffer the layout reads (one code per element, 0 after the
// last); backslash-n and backslash-t become a line feed and a tab. The
// component keeps the fields these functions take by reference.
namespace Glyx
{
// Elements of the formatting output array; at most one less are characters.
constexpr int32_t kInputCharArrayLength = 256;

// The smallest power of two not below n (1 for n <= 1).
int32_t NextPowerOfTwo(int32_t n);

// What the last formatting call recorded; a repeat with the same text and
// arguments changes nothing.
struct TextFormatRecord
{
    ScriptString* old_text;
    float old_arg0;
    float old_arg1;
    float old_arg2;
};

// Formats `text` with "{n}" and "{n:p}" placeholders (n 0 to 2, p the
// number of decimals, 0 to 9) into `out` (kInputCharArrayLength elements)
// and sets `length` to the characters written (a 0 follows them). Returns
// false, changing nothing, when text and arguments equal the recorded ones.
// A '{' without room for its placeholder is a plain character. The record
// is written as the walk goes (text and the unused arguments first), so a
// failure keeps what was recorded before it: a null text raises the
// runtime's null-reference error, output past kInputCharArrayLength - 1
// characters and a negative precision its index-out-of-range error.
bool FormatTextWithArguments(ScriptString* text, float arg0, float arg1, float arg2, TextFormatRecord& record,
    ScriptArrayOf<char16_t>* out, int32_t& length);

// Prints into out[index...] and advances index; a write at or past
// `capacity` raises the index-out-of-range error. Floats round half up at
// the last printed decimal, at the ninth for a precision above 9 (a
// negative precision raises); values beyond the 32-bit range print
// saturated, NaN prints as 0.
void AddFloatToCharArray(float number, char16_t* out, int32_t capacity, int32_t& index, int32_t precision);
void AddIntToCharArray(int32_t number, char16_t* out, int32_t capacity, int32_t& index);

// A string into the buffer, replaced by a larger one when too small (by 256
// elements past 1,024 characters, else the next power of two). A null text
// leaves the buffer as it is.
void StringToCharArray(ScriptString* text, ScriptArrayOf<int32_t>*& chars);
// The first `length` characters of `charArray` (at most its length) the
// same way; nothing happens for a null array or a length of 0.
void SetTextArrayToCharArray(ScriptArrayOf<char16_t>* charArray, int32_t length, ScriptArrayOf<int32_t>*& charBuffer);
// A whole caller's array; false (nothing changed) for a null or empty one.
bool CharArrayToCharBuffer(ScriptArrayOf<char16_t>* charArray, ScriptArrayOf<int32_t>*& charBuffer);
} // namespace Glyx
