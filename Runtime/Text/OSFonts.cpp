/*
 * Finds the installed font file and face for a family and style. The first FindOSFont call walks
 * the files Fontconfig lists, asks GetOSFontFaceInfo about each face and fills a map keyed by
 * family and style. Face details come from the system font table when it lists the file, and from
 * opening the file otherwise. Table and map are built lazily, shared by all callers, and live
 * until CleanupOSFonts.
 */
#include "Runtime/Text/OSFonts.h"
#include <algorithm>
#include <map>
#include <memory>
#include <fontconfig/fontconfig.h>
#include "Runtime/Text/FontEngine.h"

namespace
{
using OSFontMap = std::map<std::pair<std::string, int>, OSFontLocation>;

std::unique_ptr<OSFontTable> g_Table;
std::unique_ptr<OSFontMap> g_Map;

// Reduces a path to the key the system font table uses: "fonts/Menlo.ttc" becomes "Menlo". Only
// the last extension is cut.
std::string FileKey(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool HasFontExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name, as in "fonts.d/readme", and is no
    // extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont";
}

// Whether a style name is the plain one for its style bits. A regular face
// is also often called "Book" (and a light or thin face of the same family
// carries the same bits), so that name counts as plain as well.
bool IsCanonicalStyleName(const std::string& name, int style)
{
    switch (style)
    {
    case 0: return name == "Regular" || name == "Book";
    case kFontStyleBold: return name == "Bold";
    case kFontStyleItalic: return name == "Italic";
    default: return name == "Bold Italic";
    }
}

void BuildOSFontMap(OSFontMap& map)
{
    for (const std::string& path : EnumerateOSFontFiles())
    {
        // The count comes from whichever face last reported it: a face that
        // cannot be opened reports none, and must not end the walk through
        // the rest of its collection.
        int32_t faceCount = 1;
        for (int32_t face = 0; face < faceCount; ++face)
        {
            OSFontFaceInfo info;
            const bool found = GetOSFontFaceInfo(path, face, info);
            if (info.faceCount > 0)
                faceCount = info.faceCount;
            // Bit 0 of the face flags is FreeType's scalable flag; bitmap-only faces stay out of
            // the map.
            if (!found || (info.faceFlags & 1u) == 0)
                continue;
            const int style = FontStyleFromFreeTypeFlags(info.styleFlags);
            // The first face met for a family and style takes the slot, and a later one replaces
            // it only if its style name is plain. If "Light" and "Regular" both have style 0,
            // "Regular" ends up in the map whichever comes first.
            auto [it, inserted] = map.emplace(std::make_pair(info.family, style), OSFontLocation{path, face});
            if (!inserted && (it->second.path != path || it->second.faceIndex != face) && IsCanonicalStyleName(info.style, style))
                it->second = OSFontLocation{path, face};
        }
    }
}
} // namespace

OSFontTable& GetSystemFontTable()
{
    if (g_Table == nullptr)
        g_Table = std::make_unique<OSFontTable>();
    return *g_Table;
}

bool GetOSFontFaceInfo(const std::string& path, int32_t faceIndex, OSFontFaceInfo& info)
{
    info = OSFontFaceInfo();
    const OSFont* listed = nullptr;
    if (LookupOSFont(GetSystemFontTable(), FileKey(path), faceIndex, info.faceCount, listed))
    {
        // The table knows the file but not this face. The face count is already set, so a caller
        // walking the collection can go on to the next index.
        if (listed == nullptr)
            return false;
        info.family = listed->family;
        info.style = listed->style;
        info.styleFlags = listed->styleFlags;
        info.faceFlags = listed->faceFlags;
        return true;
    }
    FontFaceHandle face = OpenFontFaceFromFile(path.c_str(), faceIndex);
    if (face == nullptr)
        return false;
    info.faceCount = GetFontFaceCountInFile(face);
    const char* family = GetFontFaceFamilyName(face);
    const bool found = family != nullptr;
    if (found)
    {
        // The names are copied into strings here, before the face that supplied them is closed.
        info.family = family;
        info.style = GetFontFaceStyleName(face);
        info.styleFlags = GetFontFaceStyleFlags(face);
        info.faceFlags = GetFontFaceFlags(face);
    }
    CloseFontFace(face);
    return found;
}

std::vector<std::string> EnumerateOSFontFiles()
{
    std::vector<std::string> files;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return files;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = pattern != nullptr && objects != nullptr ? FcFontList(config, pattern, objects) : nullptr;
    for (int i = 0; set != nullptr && i < set->nfont; ++i)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
        {
            // Fontconfig keeps ownership of the string, so the path is copied before the font set
            // is destroyed.
            std::string path(reinterpret_cast<const char*>(file));
            if (HasFontExtension(path))
                files.push_back(std::move(path));
        }
    }
    if (set != nullptr)
        FcFontSetDestroy(set);
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // std::unique drops only adjacent duplicates, so the sort must come first. The order also
    // decides which face reaches the map first.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

// The match is exact, with no fallback to another style. The pointer leads into the shared map and
// is valid until CleanupOSFonts.
const OSFontLocation* FindOSFont(const std::string& family, int style)
{
    if (g_Map == nullptr)
    {
        g_Map = std::make_unique<OSFontMap>();
        BuildOSFontMap(*g_Map);
    }
    auto found = g_Map->find(std::make_pair(family, style));
    return found != g_Map->end() ? &found->second : nullptr;
}

void CleanupOSFonts()
{
    g_Table.reset();
    g_Map.reset();
}
