#pragma once
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Vx2Error.h"
#include "Libraries/Vaultkeep/Vx2Settings.h"

// Existence, deletion, renaming and listing for each save location; the
// settings carry an already parsed identifier.
struct Vx2File
{
    static Vx2Error Exists(const Vx2Settings& settings, bool& exists);
    static Vx2Error Delete(const Vx2Settings& settings);
    static Vx2Error Rename(const Vx2Settings& settings, const Vx2Settings& newSettings);
    static Vx2Error GetFiles(const Vx2Settings& settings, const std::string& pattern, std::vector<std::string>& out);
    static Vx2Error GetFolders(const Vx2Settings& settings, std::vector<std::string>& out);
    static Vx2Error GetTags(const Vx2Settings& settings, std::vector<std::string>& out);

    // A file, or a folder with everything in it; links are removed, never
    // followed, and "/" or an empty path is refused.
    static Vx2Error DeleteFile(const Vx2Settings& settings);
    static Vx2Error Delete(const std::string& identifier) { return Delete(Vx2Settings(identifier)); }
    static Vx2Error CreateFolder(const std::string& path);
    // Never replaces an existing target.
    static Vx2Error MoveFile(const Vx2Settings& settings, const Vx2Settings& newSettings);
    static bool CheckForTagInBytes(const std::string& tag, const uint8_t* bytes, size_t length);
};
