#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Color.h"

// Markup of rich text: tags that change style, colour, size and material of
// the characters they enclose, and self-closing image quads. The parser
// turns a text into a list of format changes; layout and glyph caching walk
// the text with that list and keep a stack of formats.

enum FormatChangeBits
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 16,
    kFormatQuad = 32,
    kFormatClosing = 0x8000,
};

struct FormatChange
{
    int start = 0;
    int length = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    int size = 0;
    int material = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    int flags = 0;
};

struct TextFormat
{
    int style = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    int size = 0;
    int material = 0;
};

typedef std::vector<TextFormat> FormatStack;

// The tag at `position` ('<'): its name index (0..9) or -1; `position` moves
// to the character after the name. `closing` tells "</".
int ParseRichTextTag(const char16_t* text, int length, int& position, bool& closing);
// An attribute name followed by '=' at `position`: its index or -1.
int ParseRichTextAttributeName(const char16_t* text, int length, int& position);
std::string ReadRichTextAttributeValue(const char16_t* text, int length, int& position, bool stopAtSpace);
ColorRGBA32 ParseRichTextColor(const std::string& value);
void ParseQuadAttributes(const char16_t* text, int length, int& position, FormatChange& change);
bool ValidateFormatChanges(const std::vector<FormatChange>& changes);
// Fills `out`, or leaves it empty when the markup does not nest.
void ParseFormatChanges(const char16_t* text, int length, std::vector<FormatChange>& out);

FormatStack MakeFormatStack(ColorRGBA32 color, int size, int style);
// Pushes or pops one level; the first format is never popped.
void ApplyFormatChange(FormatStack& stack, const FormatChange& change);
