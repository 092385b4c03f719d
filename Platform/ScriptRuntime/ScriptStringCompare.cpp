#include "Platform/ScriptRuntime/ScriptStringCompare.h"
#include "Platform/ScriptRuntime/ScriptCharCategories.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

namespace
{
// The small letter of a capital, for the alphabets whose pairs sit at a
// fixed distance: ASCII, Latin-1, Greek and Cyrillic. Everything else folds
// to itself, so the order never depends on the machine's locale tables.
char16_t FoldCase(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 0x20);
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7)
        return char16_t(c + 0x20);
    if (c >= 0x0391 && c <= 0x03AB && c != 0x03A2)
        return char16_t(c + 0x20);
    if (c >= 0x0410 && c <= 0x042F)
        return char16_t(c + 0x20);
    if (c >= 0x0400 && c <= 0x040F)
        return char16_t(c + 0x50);
    return c;
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }
} // namespace

int32_t ScriptStringCompareInvariant(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB)
{
    const size_t common = lengthA < lengthB ? lengthA : lengthB;
    // Letters without case first; a string that is a prefix of the other
    // comes first.
    for (size_t i = 0; i < common; ++i)
    {
        const char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    // Equal but for case: at the first place they differ, the small letter first.
    for (size_t i = 0; i < common; ++i)
    {
        if (a[i] == b[i])
            continue;
        const bool lowerA = ScriptCharIsLower(a[i]), lowerB = ScriptCharIsLower(b[i]);
        if (lowerA != lowerB)
            return lowerA ? -1 : 1;
        return Sign(int(a[i]) - int(b[i]));
    }
    return 0;
}

int32_t ScriptStringCompare(ScriptString* a, ScriptString* b)
{
    // A null string comes before every string, the empty one included.
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    return ScriptStringCompareInvariant(ScriptStringChars(a), size_t(a->length), ScriptStringChars(b), size_t(b->length));
}
