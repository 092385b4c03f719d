#pragma once
#include <cstdint>
#include "ScriptApi/Maths/MathTypes.h"

// The rich-text tag parser of the text component. A tag is recognised by
// the weighted sum of its characters (not by comparing strings); a known
// one changes the current text state, anything else is left to be laid out
// as text. The parser allocates nothing.
namespace Glyx
{
enum FontStyles : int32_t
{
    kFontStyleNormal = 0,
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
    kFontStyleUnderline = 4,
};

constexpr int32_t kHtmlTagLength = 16;

// The component's fields the tags read and write.
struct RichTextState
{
    char16_t htmlTag[kHtmlTagLength]; // scratch copy of the tag, 0 after it
    FontStyles style;                 // a set of bits
    TevloEngine::Color32 htmlColor;   // current colour
    TevloEngine::Color32 fontColor;   // the component's colour (read only)
    float fontSize;                   // the component's size (read only)
    float currentFontSize;
    bool isRecalculateScaleRequired;
    float fontScale; // read only
    float xAdvance;
    float baselineOffset;
    float tabSpacing; // -999 unless a position tag set it
    float spacing;    // -999 unless a space tag set it
    float ascender;   // the font's face ascender (read only)
};

// `chars` holds `length` codes; `startIndex` is just after the '<'. True
// with `endIndex` at the '>' when a known tag was applied; false (no state
// changed) otherwise. The scan stops at a 0, at the end of the buffer, at a
// second '<' and after 15 characters. The position, space and size tags
// need their '='.
bool ValidateHtmlTag(const int32_t* chars, int32_t length, int32_t startIndex, RichTextState& state, int32_t& endIndex);

// One hexadecimal digit; any other code unit (and 'F'/'f') is 15.
int32_t HexToInt(char16_t hex);
// '#RRGGBB' or '#RRGGBBAA' from a 16-entry tag (0 entries read as 15, so a
// six-digit tag has alpha 255).
TevloEngine::Color32 HexCharsToColor(const char16_t* hexChars);
// The decimal number of chars[startIndex..endIndex] with its point at
// decimalPointIndex (0: none): four integer and three decimal places.
float ConvertToFloat(const char16_t* chars, int32_t startIndex, int32_t endIndex, int32_t decimalPointIndex);
} // namespace Glyx
