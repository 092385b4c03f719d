#pragma once

#include <string>

// Path strings use "/" as the separator on every platform.

// Exactly one "/" between the two parts; an empty part yields the other.
std::string JoinPath(const std::string& directory, const std::string& name);
// path + "." + extension; the path unchanged for an empty extension.
std::string AppendPathExtension(const std::string& path, const std::string& extension);
// The text after the last "." of the last component; empty when it has none.
std::string GetPathExtension(const std::string& path);
// The path cut before its last "." when that "." lies in the last component.
std::string RemovePathExtension(const std::string& path);
std::string GetFileNameFromPath(const std::string& path);
// The text before the last "/"; empty when there is none ("/a" gives "").
std::string GetPathDirectory(const std::string& path);
void ConvertBackslashesToSlashes(std::string& path);
// Removes drive letters, long-path, device and network-share prefixes.
std::string StripPathRoot(const std::string& path);
// Resolves "." and ".." pieces and doubled slashes. With makeRelative the
// result never starts with "/" and never climbs above its root.
std::string CollapsePathDots(const std::string& path, bool makeRelative);

bool CreateDirectoryRecursive(const std::string& path);

// The per-user folders. On this platform the documents folder is
// $XDG_DATA_HOME/tevlo (default ~/.local/share/tevlo) and the caches folder
// $XDG_CACHE_HOME/tevlo (default ~/.cache/tevlo). Both give false with an
// empty path when no home can be found.
bool GetUserDocumentsFolder(std::string& out);
bool GetUserCachesFolder(std::string& out);
// Replaces both folders (tests point them into a scratch directory); empty
// strings restore the defaults.
void OverrideUserFolders(const std::string& documents, const std::string& caches);

// The documents / caches folder, created when missing; empty when the host
// gives none or it cannot be created.
std::string GetPersistentDataPath();
std::string GetTemporaryCachePath();
