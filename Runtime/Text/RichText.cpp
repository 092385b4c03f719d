/*
 * Turns rich text markup into a flat list of format changes and applies such changes to a stack of
 * formats. ParseFormatChanges scans for '<', lets ParseRichTextTag identify the tag, reads its
 * value or quad attributes, and keeps the list only if ValidateFormatChanges finds it properly
 * nested. Text that forms no known tag is passed over and stays ordinary text. A user of the list
 * starts with MakeFormatStack and hands each change to ApplyFormatChange in order.
 */
#include "Runtime/Text/RichText.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/StringUtilities.h"

namespace
{
// A tag or attribute name with its format bit. The position in the table is the index the parsers
// return, and the code below compares it with literal numbers, so entries must not be reordered.
// Bit 0 marks names that have meaning only as quad attributes.
struct TagName
{
    const char* name;
    int bit;
};
const TagName kTagNames[] = {{"b", kFormatBold},     {"i", kFormatItalic},      {"color", kFormatColor},
                             {"size", kFormatSize},  {"material", kFormatMaterial}, {"quad", kFormatQuad},
                             {"x", 0},               {"y", 0},                  {"width", 0},
                             {"height", 0}};
constexpr int kTagCount = int(sizeof(kTagNames) / sizeof(kTagNames[0]));
// Must stay the position of "quad" in kTagNames.
constexpr int kQuadIndex = 5;

struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};
const NamedColor kNamedColors[] = {
    {"red", {255, 0, 0, 255}},        {"cyan", {0, 255, 255, 255}},      {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},   {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},   {"lime", {0, 255, 0, 255}},        {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}},  {"silver", {192, 192, 192, 255}},  {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},        {"orange", {255, 165, 0, 255}},    {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},     {"green", {0, 128, 0, 255}},       {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},       {"teal", {0, 128, 128, 255}},      {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},
};

bool LetterMatches(char16_t c, char letter)
{
    // Without this test the cast to char would drop the high byte, and U+0162 would pass for 'b'
    // (0x62).
    if (c > 127)
        return false;
    return ToLowerASCII(char(c)) == letter;
}

// Matches `name` at `position`; the end index of the name or -1.
int MatchName(const char16_t* text, int length, int position, const char* name)
{
    for (const char* p = name; *p != 0; ++p, ++position)
        if (position >= length || !LetterMatches(text[position], *p))
            return -1;
    return position;
}
}

// On success the position moves to the character that ended the name: for "<color=red>" at 0 that
// is the '=' at 6. On failure the position is unchanged, though closing may already be set.
int ParseRichTextTag(const char16_t* text, int length, int& position, bool& closing)
{
    closing = false;
    if (position < 0 || position + 1 >= length || text[position] != u'<')
        return -1;
    int nameStart = position + 1;
    if (text[nameStart] == u'/')
    {
        closing = true;
        ++nameStart;
    }
    for (int index = 0; index < kTagCount; ++index)
    {
        const int end = MatchName(text, length, nameStart, kTagNames[index].name);
        if (end < 0 || end >= length)
            continue;
        const char16_t next = text[end];
        // Checking the character after the name keeps a short name from matching the start of a
        // longer word. A value is accepted only on an opening tag, and a space only after "quad",
        // whose attributes follow it.
        if (next == u'>' || (next == u'=' && !closing) || (next == u' ' && index == kQuadIndex))
        {
            position = end;
            return index;
        }
    }
    return -1;
}

int ParseRichTextAttributeName(const char16_t* text, int length, int& position)
{
    for (int index = 0; index < kTagCount; ++index)
    {
        const int end = MatchName(text, length, position, kTagNames[index].name);
        if (end >= 0 && end < length && text[end] == u'=')
        {
            position = end;
            return index;
        }
    }
    return -1;
}

// Leaves the position on the character that ended the value, or at the end of the text. Each
// character is cut to its low byte. A '>' ends the value even inside quotes, and so does a space
// when stopAtSpace is set.
std::string ReadRichTextAttributeValue(const char16_t* text, int length, int& position, bool stopAtSpace)
{
    if (position < length && text[position] == u'=')
        ++position;
    std::string value;
    while (position < length && text[position] != u'>' && !(stopAtSpace && text[position] == u' '))
        value.push_back(char(text[position++] & 0xff));
    // Only a matching pair around at least one character is removed; an empty pair of quotes stays
    // in the value.
    if (value.size() > 2 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

ColorRGBA32 ParseRichTextColor(const std::string& value)
{
    // White is the answer for unknown names and for a '#' value with an unsupported number of
    // digits.
    ColorRGBA32 color(255, 255, 255, 255);
    if (!value.empty() && value[0] == '#')
    {
        std::string digits = value;
        // Short forms double each digit: "#f80" becomes "#ff8800", and a fourth digit becomes the
        // alpha.
        if (digits.size() == 4 || digits.size() == 5)
        {
            std::string wide = "#";
            for (size_t i = 1; i < digits.size(); ++i)
                wide += std::string(2, digits[i]);
            digits = wide;
        }
        if (digits.size() == 7 || digits.size() == 9)
        {
            uint8_t bytes[4] = {255, 255, 255, 255};
            HexStringToBytes(digits.c_str() + 1, (digits.size() - 1) / 2, bytes);
            color = ColorRGBA32(bytes[0], bytes[1], bytes[2], digits.size() == 9 ? bytes[3] : 255);
        }
        return color;
    }
    for (const NamedColor& named : kNamedColors)
        if (StrICmp(value.c_str(), named.name) == 0)
            return named.color;
    return color;
}

// Reads "name=value" pairs up to the closing '>' and leaves the position on it, or at the end of
// the text if there is none. Anything that is not a known name followed by '=' is skipped one
// character at a time.
void ParseQuadAttributes(const char16_t* text, int length, int& position, FormatChange& change)
{
    while (position < length && text[position] != u'>')
    {
        int at = position;
        const int index = ParseRichTextAttributeName(text, length, at);
        if (index < 0)
        {
            ++position;
            continue;
        }
        position = at;
        const std::string value = ReadRichTextAttributeValue(text, length, position, true);
        float number = 0.0f;
        // If the value does not start with a number, the geometry fields keep their defaults: 0
        // for x and y, 1 for width and height.
        const bool isFloat = std::sscanf(value.c_str(), "%f", &number) == 1;
        // The cases are positions in kTagNames: 2 is "color", 3 "size", 4 "material", and 6 to 9
        // are "x", "y", "width" and "height".
        switch (index)
        {
            case 2:
                change.flags |= kFormatColor;
                change.color = ParseRichTextColor(value);
                break;
            case 3:
                change.flags |= kFormatSize;
                change.size = StringToInt(value.c_str());
                break;
            case 4:
                change.flags |= kFormatMaterial;
                change.material = StringToInt(value.c_str());
                break;
            case 6: if (isFloat) change.x = number; break;
            case 7: if (isFloat) change.y = number; break;
            case 8: if (isFloat) change.width = number; break;
            case 9: if (isFloat) change.height = number; break;
            default: break;
        }
    }
}

bool ValidateFormatChanges(const std::vector<FormatChange>& changes)
{
    std::vector<int> open;
    for (const FormatChange& change : changes)
    {
        if ((change.flags & kFormatClosing) == 0)
        {
            open.push_back(change.flags);
            continue;
        }
        // A closing change must carry exactly the flags of the innermost open one, so
        // "<b><i></b></i>" fails at "</b>".
        if (open.empty() || open.back() != (change.flags & ~kFormatClosing))
            return false;
        open.pop_back();
    }
    return open.empty();
}

void ParseFormatChanges(const char16_t* text, int length, std::vector<FormatChange>& out)
{
    out.clear();
    int position = 0;
    while (position < length)
    {
        int at = position;
        bool closing = false;
        const int index = ParseRichTextTag(text, length, at, closing);
        if (index < 0)
        {
            ++position;
            continue;
        }
        FormatChange change;
        change.start = position;
        const int bit = kTagNames[index].bit;
        // An attribute name used as a tag, such as "<x>", gets the closing bit alone. That matches
        // no open change, so validation rejects the whole list.
        change.flags = bit == 0 ? kFormatClosing : (closing ? kFormatClosing | bit : bit);
        if (!closing)
        {
            if (index == 2)
                change.color = ParseRichTextColor(ReadRichTextAttributeValue(text, length, at, false));
            else if (index == 3)
                change.size = StringToInt(ReadRichTextAttributeValue(text, length, at, false).c_str());
            else if (index == 4)
                change.material = StringToInt(ReadRichTextAttributeValue(text, length, at, false).c_str());
            else if (index == kQuadIndex)
                ParseQuadAttributes(text, length, at, change);
        }
        // Here the position is on the final '>', so the length covers the whole tag: "<b>" at 0
        // ends at 2 and has length 3.
        change.length = at - change.start + 1;
        out.push_back(change);
        if (index == kQuadIndex && !closing)
        {
            // A quad closes itself. The closing change copies the flags after the attributes have
            // added theirs, so the pair matches in validation, and its zero length covers no text.
            // A written "</quad>" therefore finds nothing to close and invalidates the list.
            FormatChange close = change;
            close.flags |= kFormatClosing;
            close.length = 0;
            out.push_back(close);
        }
        position = at + 1;
    }
    // One badly nested tag discards every change, so the caller sees the text as having no markup.
    if (!ValidateFormatChanges(out))
        out.clear();
}

// The stack starts with the base format, which gives ApplyFormatChange a top entry to copy.
FormatStack MakeFormatStack(ColorRGBA32 color, int size, int style)
{
    TextFormat format;
    format.style = style;
    format.color = color;
    format.size = size;
    format.material = 0;
    return FormatStack(1, format);
}

void ApplyFormatChange(FormatStack& stack, const FormatChange& change)
{
    if ((change.flags & kFormatClosing) != 0)
    {
        // Which tag is closing is not checked here; that relies on the list having passed
        // validation.
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    // The new level starts as a copy of the current one, so nested tags add up: italic inside bold
    // gives style 3. Colour, size and material replace the inherited value.
    TextFormat format = stack.back();
    if (change.flags & kFormatBold)
        format.style |= 1;
    if (change.flags & kFormatItalic)
        format.style |= 2;
    if (change.flags & kFormatColor)
        format.color = change.color;
    if (change.flags & kFormatSize)
        format.size = change.size;
    if (change.flags & kFormatMaterial)
        format.material = change.material;
    stack.push_back(format);
}
