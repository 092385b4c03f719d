/*
 * Supplies names and flags for known system font faces, so that a lookup can answer without
 * opening the file. Each row of a static list says in which system font sets a face exists.
 * BuildSystemFontTable copies the rows of the set in force into a table keyed by file name and
 * face index, and LookupOSFont builds that table on first use before searching it. The set follows
 * from the emulated system version.
 */
#include "Runtime/Text/SystemFontTable.h"
#include "Platform/Host/DeviceInfo.h"

namespace
{
// Set membership, one bit per set.
constexpr uint32_t kA = 1u << kSystemFontsBefore6;
constexpr uint32_t kB = 1u << kSystemFonts6;
constexpr uint32_t kC = 1u << kSystemFonts7;
constexpr uint32_t kD = 1u << kSystemFonts80;
constexpr uint32_t kE = 1u << kSystemFonts81;
constexpr uint32_t kF = 1u << kSystemFonts82;
// For faces that are the same in every set.
constexpr uint32_t kAll = kA | kB | kC | kD | kE | kF;

// Face flags as FreeType reports them.
constexpr uint32_t kSfntKerningNames = 601; // scalable, SFNT, horizontal, kerning, glyph names
// The sum of FreeType's bits: 1 scalable, 8 SFNT, 16 horizontal and 512 glyph names make 537.
// Every value in this group includes bit 1, which the installed font map requires before it
// accepts a face.
constexpr uint32_t kSfntNames = 537;        // scalable, SFNT, horizontal, glyph names
constexpr uint32_t kSfntVertical = 57;      // scalable, SFNT, horizontal, vertical
constexpr uint32_t kHinted = 2073;          // scalable, SFNT, horizontal, hinter
// kHinted plus 4, the fixed-width bit.
constexpr uint32_t kHintedFixedWidth = 2077;
// kHintedFixedWidth plus 2, the bit for embedded bitmap sizes.
constexpr uint32_t kHintedFixedSizesWidth = 2079;
// kHinted plus 32, the bit for vertical metrics.
constexpr uint32_t kHintedVertical = 2105;
// kHinted plus 64, the kerning bit.
constexpr uint32_t kHintedKerning = 2137;

// Style bits in FreeType's order, italic 1 and bold 2. FindOSFont takes them the other way round,
// so these values pass through FontStyleFromFreeTypeFlags before they serve as a map key.
constexpr uint32_t kItalic = 1;
constexpr uint32_t kBold = 2;

// One face of one file, with the sets it belongs to. The same file and face may appear in several
// rows if their set masks do not overlap; with an overlap the later row would overwrite the
// earlier one in the table.
struct Row
{
    uint32_t sets;
    // The file name without folder or extension, spelled as FileKey in OSFonts.cpp produces it,
    // because the table is searched for an exact match.
    const char* file;
    // The index within the file. The highest one listed for a set determines the face count that
    // LookupOSFont reports.
    int32_t face;
    OSFont font;
};

// The faces whose values are known. Later releases moved families between
// files: the faces of "Menlo" and "HelveticaNeueInterface" lived in
// "_H_Menlo" and "_H_HelveticaNeueInterface" before.
const Row kRows[] = {
    {kC | kD | kE | kF, "AlNile", 0, {"Al Nile", "Regular", 0, kHinted}},
    {kC | kD | kE | kF, "AlNile", 1, {"Al Nile", "Bold", kBold, kHinted}},
    {kE | kF, "AlNile", 2, {".Al Nile PUA", "Regular", 0, kHinted}},
    {kE | kF, "AlNile", 3, {".Al Nile PUA", "Bold", kBold, kHinted}},
    {kAll, "Fallback", 0, {".PhoneFallback", "Regular", 0, kHinted}},
    {kAll, "LastResort", 0, {".LastResort", "Regular", 0, kHinted}},
    {kAll, "AppleGothic", 0, {"AppleGothic", "Regular", 0, kSfntNames}},
    {kAll, "CourierNew", 0, {"Courier New", "Regular", 0, kHintedFixedSizesWidth}},
    {kC | kD | kE | kF, "HiraginoKakuGothicW6", 0, {"Hiragino Kaku Gothic ProN", "W6", kBold, kSfntVertical}},
    {kA, "AppleColorEmoji", 0, {"Apple Color Emoji", "Regular", 0, kHintedVertical}},
    {kB | kC | kD | kE, "AppleColorEmoji@2x", 0, {"Apple Color Emoji", "Regular", 0, kHintedVertical}},
    {kF, "AppleColorEmoji_2x", 0, {"Apple Color Emoji", "Regular", 0, kHintedVertical}},
    {kA | kB | kC | kE | kF, "PhoneKeyCaps", 0, {".PhoneKeyCaps", "Regular", kBold, kHintedKerning}},
    {kD, "PhoneKeyCaps", 0, {".PhoneKeyCaps", "Regular", 0, kHintedKerning}},
    {kD, "Kohinoor", 0, {"Kohinoor Devanagari", "Book", 0, kSfntKerningNames}},
    {kE | kF, "Kohinoor", 0, {"Kohinoor Devanagari", "Book", 0, kSfntNames}},
    {kA | kB | kD | kE | kF, "STHeiti-Light", 0, {"Heiti TC", "Light", 0, kHintedVertical}},
    {kA | kB | kD | kE | kF, "STHeiti-Light", 1, {"Heiti SC", "Light", 0, kHintedVertical}},
    {kA | kB | kD | kE | kF, "STHeiti-Light", 2, {".Heiti GB18030PUA", "Light", 0, kHintedVertical}},
    {kA | kB | kD | kE | kF, "STHeiti-Light", 3, {".Heiti K", "Light", 0, kHintedVertical}},
    {kA | kB | kD | kE | kF, "STHeiti-Light", 4, {".Heiti J", "Light", 0, kHintedVertical}},
    {kC, "STHeiti-Light", 0, {".HeitiUI TC", "Light", 0, kHintedVertical}},
    {kC, "STHeiti-Light", 1, {".HeitiUI SC", "Light", 0, kHintedVertical}},
    {kC, "STHeiti-Light", 2, {".HeitiUI GB18030PUA", "Light", 0, kHintedVertical}},
    {kC, "STHeiti-Light", 3, {".HeitiUI K", "Light", 0, kHintedVertical}},
    {kC, "STHeiti-Light", 4, {".HeitiUI J", "Light", 0, kHintedVertical}},
    {kC, "STHeiti-Light", 5, {"Heiti TC", "Light", 0, kHintedVertical}},
    {kC, "STHeiti-Light", 6, {"Heiti SC", "Light", 0, kHintedVertical}},
    {kC, "STHeiti-Light", 7, {".Heiti GB18030PUA", "Light", 0, kHintedVertical}},
    {kC, "STHeiti-Light", 8, {".Heiti K", "Light", 0, kHintedVertical}},
    {kC, "STHeiti-Light", 9, {".Heiti J", "Light", 0, kHintedVertical}},
    {kF, "Menlo", 0, {"Menlo", "Regular", 0, kHintedFixedWidth}},
    {kF, "Menlo", 1, {"Menlo", "Bold", kBold, kHintedFixedWidth}},
    {kF, "Menlo", 2, {"Menlo", "Italic", kItalic, kHintedFixedWidth}},
    {kF, "Menlo", 3, {"Menlo", "Bold Italic", kBold | kItalic, kHintedFixedWidth}},
    {kC | kD | kE, "_H_Menlo", 0, {"Menlo", "Regular", 0, kHintedFixedWidth}},
    {kC | kD | kE, "_H_Menlo", 1, {"Menlo", "Bold", kBold, kHintedFixedWidth}},
    {kC | kD | kE, "_H_Menlo", 2, {"Menlo", "Italic", kItalic, kHintedFixedWidth}},
    {kC | kD | kE, "_H_Menlo", 3, {"Menlo", "Bold Italic", kBold | kItalic, kHintedFixedWidth}},
    {kF, "HelveticaNeueInterface", 0, {".Helvetica Neue Interface", "Regular", 0, kHintedKerning}},
    {kF, "HelveticaNeueInterface", 1, {".Helvetica Neue Interface", "Regular", 0, kHintedKerning}},
    {kF, "HelveticaNeueInterface", 2, {".Helvetica Neue Interface", "Italic", kItalic, kHintedKerning}},
    {kF, "HelveticaNeueInterface", 3, {".Helvetica Neue Interface", "Italic", kItalic, kHintedKerning}},
    {kF, "HelveticaNeueInterface", 4, {".Helvetica Neue Interface", "Medium", 0, kHintedKerning}},
    {kF, "HelveticaNeueInterface", 5, {".Helvetica Neue Interface", "Medium Italic", 0, kHintedKerning}},
    {kC | kD | kE, "_H_HelveticaNeueInterface", 0, {".Helvetica Neue Interface", "Regular", 0, kHintedKerning}},
    {kC | kD | kE, "_H_HelveticaNeueInterface", 1, {".Helvetica Neue Interface", "Regular", 0, kHintedKerning}},
    {kC | kD | kE, "_H_HelveticaNeueInterface", 2, {".Helvetica Neue Interface", "Italic", kItalic, kHintedKerning}},
    {kC | kD | kE, "_H_HelveticaNeueInterface", 3, {".Helvetica Neue Interface", "Italic", kItalic, kHintedKerning}},
    {kC | kD | kE, "_H_HelveticaNeueInterface", 4, {".Helvetica Neue Interface", "Medium", 0, kHintedKerning}},
    {kC | kD | kE, "_H_HelveticaNeueInterface", 5, {".Helvetica Neue Interface", "Medium Italic", 0, kHintedKerning}},
};
} // namespace

// Picks the newest set whose version the emulated system reaches. Version 7.1 fails the tests for
// 8.2, 8.1 and 8.0, passes 7.0 at i = 3 and gives kSystemFonts7.
SystemFontSet SystemFontSetInForce()
{
    // Newest first, because a version that reaches 8.2 also reaches all the older thresholds.
    static const char* const kThresholds[] = {"8.2", "8.1", "8.0", "7.0", "6.0"};
    for (int i = 0; i < 5; ++i)
        if (IsEmulatedVersionAtLeast(kThresholds[i]))
            return SystemFontSet(kSystemFonts82 - i);
    return kSystemFontsBefore6;
}

void BuildSystemFontTable(OSFontTable& table)
{
    // A filled table is left alone, so a change of the emulated version has no effect until the
    // table has been emptied.
    if (!table.empty())
        return;
    // A single bit to test against each row's mask. With the 8.1 set it selects four "AlNile"
    // faces, with the 7.0 set only the first two.
    const uint32_t set = 1u << SystemFontSetInForce();
    for (const Row& row : kRows)
        if ((row.sets & set) != 0)
            table[row.file][row.face] = row.font;
}

// There are three outcomes: false when the file is not listed, true with a null face when the file
// is listed without that index, and true with a face when both are known. The face pointer leads
// into the table and is valid only as long as its entry.
bool LookupOSFont(OSFontTable& table, const std::string& fileKey, int32_t faceIndex, int32_t& faceCount, const OSFont*& face)
{
    BuildSystemFontTable(table);
    faceCount = 0;
    face = nullptr;
    auto file = table.find(fileKey);
    if (file == table.end() || file->second.empty())
        return false;
    // The inner container is ordered by index, so its last key is the highest face: 3 gives a
    // count of 4. A gap in the listed indices still counts as a face.
    faceCount = file->second.rbegin()->first + 1;
    auto found = file->second.find(faceIndex);
    if (found != file->second.end())
        face = &found->second;
    return true;
}
