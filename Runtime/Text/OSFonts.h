#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Text/SystemFontTable.h"

// The device's installed fonts, for families a font names but does not
// carry. Main thread only.

struct OSFontFaceInfo
{
    std::string family;
    std::string style;
    uint32_t styleFlags = 0;
    uint32_t faceFlags = 0;
    int32_t faceCount = 0;
};

// The system font table the lookups consult (empty until the first one).
OSFontTable& GetSystemFontTable();

// One face of an installed file: from the system font table when it lists
// the file (by its name without folder and extension; the file is then not
// opened), else from the file. False when the face is not there or has no
// family name; `info.faceCount` is set whenever the file is known.
bool GetOSFontFaceInfo(const std::string& path, int32_t faceIndex, OSFontFaceInfo& info);

// The installed font files (".ttf", ".ttc", ".otf" and ".dfont", any case)
// the machine's font configuration knows, sorted by path so a family's
// faces are met in the same order on every run.
std::vector<std::string> EnumerateOSFontFiles();

struct OSFontLocation
{
    std::string path;
    int32_t faceIndex = 0;
};

// The installed face of (family, style bits: bold 1, italic 2); the map of
// every scalable installed face is built on the first call. Null when no
// installed face has that family and style.
const OSFontLocation* FindOSFont(const std::string& family, int style);

// Frees the table and the map (the font engine's clean-up); the next
// lookup builds them again.
void CleanupOSFonts();
