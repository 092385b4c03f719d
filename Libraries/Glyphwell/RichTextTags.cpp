/*
 * Recognises rich-text tags by arithmetic on their characters and applies them to the text state.
 * ValidateHtmlTag copies the characters up to the '>' into the scratch tag while it adds up two
 * weighted sums, one for the name and one for the value after an '='. The name's sum selects the
 * change to make, and the value is then read either as a number from the scratch copy or as a
 * colour name by its sum. Names are case-sensitive, since the sums use raw character codes.
 */
#include "Libraries/Glyphwell/RichTextTags.h"
#include "Runtime/Core/LogAssert.h"

namespace Glyx
{
namespace
{
struct NamedColor
{
    // The value's characters weighted by their place in the whole tag, '=' included: color=red
    // gives 6*61 + 7*114 + 8*101 + 9*100 = 2872.
    int32_t code;
    TevloEngine::Color32 color;
};
constexpr NamedColor kNamedColors[] = {
    {2872, {255, 0, 0, 255}},     // red
    {3979, {0, 0, 255, 255}},     // blue
    {4956, {0, 0, 0, 255}},       // black
    {5128, {0, 255, 0, 255}},     // green
    {5247, {255, 255, 255, 255}}, // white
    {6373, {255, 128, 0, 255}},   // orange
    {6632, {160, 32, 240, 255}},  // purple
    {6722, {255, 235, 4, 255}},   // yellow
};

// The engine log, as the script log reaches it (no managed string needed).
void Log(const char* text) { LogString(text); }
} // namespace

int32_t HexToInt(char16_t hex)
{
    if (hex >= u'0' && hex <= u'9')
        return hex - u'0';
    if (hex >= u'A' && hex <= u'E')
        return hex - u'A' + 10;
    if (hex >= u'a' && hex <= u'e')
        return hex - u'a' + 10;
    return 15;
}

TevloEngine::Color32 HexCharsToColor(const char16_t* h)
{
    // Two digits make one byte: "80" gives 16 * 8 + 0 = 128.
    auto pair = [&](int i) { return uint8_t(16 * HexToInt(h[i]) + HexToInt(h[i + 1])); };
    return TevloEngine::Color32{pair(1), pair(3), pair(5), pair(7)};
}

float ConvertToFloat(const char16_t* chars, int32_t startIndex, int32_t endIndex, int32_t decimalPointIndex)
{
    float sign = 1.0f;
    if (startIndex <= endIndex && chars[startIndex] == u'-')
    {
        sign = -1.0f;
        ++startIndex;
    }
    if (startIndex <= endIndex && chars[startIndex] == u'+')
        ++startIndex;
    // Without a point, the place just after the last digit stands in for it, so the units digit is
    // one step before p either way.
    const int32_t p = decimalPointIndex > 0 ? decimalPointIndex : endIndex + 1;
    int32_t integer = 0;
    float fraction = 0.0f;
    for (int32_t k = startIndex; k <= endIndex; ++k)
    {
        const int32_t digit = int32_t(chars[k]) - int32_t(u'0');
        // The distance to the point gives the place value. In size=12.5 the point is at 7, so '1'
        // at 5 adds 10, '2' at 6 adds 2 and '5' at 8 adds 0.5. The point itself and digits further
        // out add nothing: 12345 reads as 2345.
        switch (p - k)
        {
        case 1: integer += digit; break;
        case 2: integer += digit * 10; break;
        case 3: integer += digit * 100; break;
        case 4: integer += digit * 1000; break;
        case -1: fraction += float(digit) * 0.1f; break;
        case -2: fraction += float(digit) * 0.01f; break;
        case -3: fraction += float(digit) * 0.001f; break;
        default: break;
        }
    }
    return sign * (float(integer) + fraction);
}

bool ValidateHtmlTag(const int32_t* chars, int32_t length, int32_t startIndex, RichTextState& s, int32_t& endIndex)
{
    // Wipes what an earlier, longer tag left: a six-digit colour reads entries 7 and 8 as its
    // alpha and needs them to be 0.
    for (char16_t& c : s.htmlTag)
        c = 0;
    endIndex = startIndex;
    int32_t tagCode = 0, valueCode = 0, valueStart = 0, decimalPoint = 0;
    bool inValue = false;
    int32_t n = 0;
    for (int32_t k = 0;; ++k)
    {
        const int32_t at = startIndex + k;
        if (at < 0 || at >= length)
            return false;
        const int32_t c = chars[at];
        if (c == 0 || k > 15 || c == '<')
            return false;
        // Tested before the room check below, so a tag of 15 characters can still close at k = 15.
        if (c == '>')
        {
            endIndex = at;
            n = k;
            break;
        }
        if (k >= kHtmlTagLength - 1)
            return false; // no room for the terminator (16 characters)
        s.htmlTag[k] = char16_t(c);
        if (c == '=')
        {
            // Set before the sum below, so the '=' counts towards the value and not the name.
            inValue = true;
            valueStart = k + 1;
        }
        if (c == '.')
            decimalPoint = k;
        (inValue ? valueCode : tagCode) += (k + 1) * c;
    }
    s.htmlTag[n] = 0;
    if (s.htmlTag[0] == u'#' && (n == 7 || n == 9))
    {
        s.htmlColor = HexCharsToColor(s.htmlTag);
        return true;
    }
    auto value = [&] { return ConvertToFloat(s.htmlTag, valueStart, n - 1, decimalPoint); };
    // Each case is a weighted name, as in /b = 1*47 + 2*98 = 243. A value after one of these names
    // is ignored.
    switch (tagCode)
    {
    case 98: s.style = FontStyles(s.style | kFontStyleBold); return true;
    case 105: s.style = FontStyles(s.style | kFontStyleItalic); return true;
    case 117: s.style = FontStyles(s.style | kFontStyleUnderline); return true;
    case 243: s.style = FontStyles(s.style & ~kFontStyleBold); return true;
    case 257: s.style = FontStyles(s.style & ~kFontStyleItalic); return true;
    case 281: s.style = FontStyles(s.style & ~kFontStyleUnderline); return true;
    case 643:
    case 685:
        // This is sub (115 + 2*117 + 3*98 = 643) or sup (685). The size is halved relative to the
        // current one, so nested tags shrink again and each closing tag doubles it back; the
        // baseline offset is simply replaced, and a closing tag sets it to 0.
        s.currentFontSize *= 0.5f;
        s.xAdvance += s.fontScale * 10.0f;
        s.baselineOffset = tagCode == 643 ? -10.0f : s.ascender;
        s.isRecalculateScaleRequired = true;
        return true;
    case 1020:
    case 1076:
        s.currentFontSize *= 2.0f;
        s.baselineOffset = 0.0f;
        s.isRecalculateScaleRequired = true;
        return true;
    case 1585:
        s.currentFontSize = s.fontSize;
        s.isRecalculateScaleRequired = true;
        return true;
    case 2249:
        s.htmlColor = s.fontColor;
        return true;
    case 1118:
        Log("Font Tag used.");
        return true;
    case 2287:
        Log("Sprite Tag used.");
        return true;
    default:
        break;
    }
    // The tags with a value. Without an '=' their letters would be summed
    // into the tag code and read as a size ("<size>" sums to 1095): they
    // are tags only with their '='.
    if (!inValue)
        return false;
    switch (tagCode)
    {
    case 679: s.tabSpacing = value(); return true;
    case 1531: s.spacing = value(); return true;
    case 1095:
    {
        const float v = value();
        // Index 5 is the first character after "size=". With a component size of 36, size=+10
        // gives 46, size=-4 gives 32 and size=10 gives 10, whatever the current size was.
        if (s.htmlTag[5] == u'+' || s.htmlTag[5] == u'-')
            s.currentFontSize = s.fontSize + v;
        else
            s.currentFontSize = v;
        s.isRecalculateScaleRequired = true;
        return true;
    }
    case 1659:
        for (const NamedColor& named : kNamedColors)
            if (named.code == valueCode)
            {
                s.htmlColor = named.color;
                return true;
            }
        return false;
    default:
        return false;
    }
}
} // namespace Glyx
