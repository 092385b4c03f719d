#pragma once
#include <cstdint>
#include <map>
#include <string>

// What FreeType would report for one face of one of the device's own font
// files, so the font system need not open the file to learn it. The texts
// are constants of the program.
struct OSFont
{
    const char* family;
    const char* style;
    // FreeType's style flags: 1 italic, 2 bold.
    uint32_t styleFlags;
    // FreeType's face flags (bit 0 scalable).
    uint32_t faceFlags;
};

// File key (the file name without folder and extension, case kept) → face
// index → face.
using OSFontTable = std::map<std::string, std::map<int32_t, OSFont>>;

// The device's font files differ between OS releases; one row set is in
// force, chosen by the emulated OS version.
enum SystemFontSet
{
    kSystemFontsBefore6,  // below 6.0
    kSystemFonts6,        // 6.0 up to below 7.0
    kSystemFonts7,        // 7.0 up to below 8.0
    kSystemFonts80,       // 8.0 up to below 8.1
    kSystemFonts81,       // 8.1 up to below 8.2
    kSystemFonts82,       // 8.2 and later
    kSystemFontSetCount
};

// The set for the emulated OS version of the device settings.
SystemFontSet SystemFontSetInForce();
// Fills an empty table with the rows of the set in force; a table that
// already holds rows is left as it is (the version cannot change while the
// application runs).
void BuildSystemFontTable(OSFontTable& table);

// The answer for one face of a file. `faceCount` is the largest face index
// listed plus one; `face` is null when that index is not listed. False when
// the file is not in the table (it must then be opened).
bool LookupOSFont(OSFontTable& table, const std::string& fileKey, int32_t faceIndex, int32_t& faceCount, const OSFont*& face);
