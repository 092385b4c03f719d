/*
 * Edits path strings and finds or creates the per-user data and cache folders. The string helpers
 * work on text alone and do not touch the disk; CollapsePathDots builds on StripPathRoot, which
 * relies on EraseRootPrefix. A folder request first looks for an override, then goes through
 * XdgFolder to the environment and the home directory, and EnsureFolder finally creates what is
 * missing. The overrides are the only changing state here, and one mutex guards them.
 */
#include "Runtime/Core/PathUtilities.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/StringUtilities.h"

namespace
{
const char kUserFolderApplicationName[] = "tevlo";

std::mutex g_UserFolderMutex;
std::string g_DocumentsOverride;
std::string g_CachesOverride;

// Erases everything before the character just before the position reached by
// skipping `skip` slashes from `start`, so the remainder begins with "/".
void EraseRootPrefix(std::string& path, size_t start, int skip)
{
    // Clamping covers inputs that end inside the prefix: "//?/" has 4 characters but start 5, so
    // the cut falls at 4 and leaves "/".
    if (start > path.size())
        start = path.size();
    size_t pos = start;
    bool found = false;
    for (int i = 0; i < skip; ++i)
    {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            break;
        pos = slash + 1;
        found = true;
    }
    // Fewer slashes than asked still cut at the last one found. With none, the cut is measured
    // from `start`, so "//server" with start 3 becomes "server".
    if (!found)
        pos = start;
    // For position 0, pos - 1 would wrap to npos and erase the whole string.
    if (pos == 0)
        return;
    path.erase(0, pos - 1);
}

// Takes $HOME when it is absolute, else the password entry of the real user id; empty when neither
// gives an absolute path.
std::string HomeDirectory()
{
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    if (struct passwd* pw = getpwuid(getuid()))
        if (pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
            return pw->pw_dir;
    return std::string();
}

// XDG base directories must be absolute; anything else falls back to the
// default under the home directory.
bool XdgFolder(const char* variable, const char* homeRelativeDefault, std::string& out)
{
    // An absolute variable is used without looking for a home at all: /srv/data gives
    // /srv/data/tevlo. If it is unset and the home is /home/u, the default .cache gives
    // /home/u/.cache/tevlo.
    const char* value = getenv(variable);
    std::string base;
    if (value != nullptr && value[0] == '/')
        base = value;
    else
    {
        std::string home = HomeDirectory();
        if (home.empty())
        {
            out.clear();
            return false;
        }
        base = JoinPath(home, homeRelativeDefault);
    }
    out = JoinPath(base, kUserFolderApplicationName);
    return true;
}

// Folds a failed lookup and a failed creation into one empty string, so callers have a single
// result to test.
std::string EnsureFolder(bool found, const std::string& folder)
{
    if (!found || folder.empty())
        return std::string();
    if (DirectoryExists(folder))
        return folder;
    return CreateDirectoryRecursive(folder) ? folder : std::string();
}
} // namespace

std::string JoinPath(const std::string& directory, const std::string& name)
{
    // These early returns also keep back() and front() below from being called on an empty string,
    // which is undefined.
    if (directory.empty())
        return name;
    if (name.empty())
        return directory;
    bool dirSlash = directory.back() == '/';
    bool nameSlash = name.front() == '/';
    if (dirSlash && nameSlash)
        return directory + name.substr(1);
    if (!dirSlash && !nameSlash)
        return directory + "/" + name;
    return directory + name;
}

std::string AppendPathExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    return path + "." + extension;
}

std::string GetPathExtension(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: in "a.b/c" the dot is at 1 and the name
    // starts at 4, so there is no extension. A leading dot does count, so ".profile" gives
    // "profile".
    if (dot == std::string::npos || dot < nameStart)
        return std::string();
    return path.substr(dot + 1);
}

std::string RemovePathExtension(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string GetFileNameFromPath(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

std::string GetPathDirectory(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

void ConvertBackslashesToSlashes(std::string& path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
}

std::string StripPathRoot(const std::string& input)
{
    std::string path = input;
    ConvertBackslashesToSlashes(path);
    if (path.compare(0, 4, "//?/") == 0)
    {
        // Start lies one past the first character of the server or drive name. "//?/C:/a" skips
        // one slash from 5 and leaves "/a"; "//?/UNC/server/share/a" skips two from 9, past server
        // and share, and also leaves "/a".
        size_t start = path.compare(4, 4, "UNC/") == 0 ? 9 : 5;
        int skip = path.find(':', 4) != std::string::npos ? 1 : 2;
        EraseRootPrefix(path, start, skip);
    }
    if (path.compare(0, 4, "//./") == 0)
        EraseRootPrefix(path, 5, 1);
    // Must follow the two longer forms, which begin with "//" as well: this rule alone would turn
    // "//?/UNC/server/share/a" into "/server/share/a".
    if (path.compare(0, 2, "//") == 0)
        EraseRootPrefix(path, 3, 2);
    size_t colon = path.find(':');
    if (colon != std::string::npos)
        path.erase(0, colon + 1);
    return path;
}

std::string CollapsePathDots(const std::string& input, bool makeRelative)
{
    std::string path = StripPathRoot(input);
    for (size_t pos; (pos = path.find("//")) != std::string::npos;)
        path.erase(pos, 1);
    if (path.empty())
        return path;
    // Both flags are read before the split, because the pieces no longer show where the path began
    // or ended.
    const bool leadingSlash = path.front() == '/';
    const bool trailingSlash = path.back() == '/';

    std::vector<std::string> kept;
    for (std::string& piece : SplitString(path, '/'))
    {
        if (piece == ".")
            continue;
        if (piece == "..")
        {
            // With makeRelative, a ".." that has nothing left to cancel is dropped, so "a/../../b"
            // ends as "b".
            if (kept.empty())
            {
                if (!makeRelative)
                    kept.push_back(std::move(piece));
            }
            else
                kept.pop_back();
            continue;
        }
        kept.push_back(std::move(piece));
    }
    // Everything cancelled out, as in "a/..": the result is empty, not ".".
    if (kept.empty())
        return std::string();

    std::string result;
    if (leadingSlash && !makeRelative)
        result += '/';
    for (size_t i = 0; i < kept.size(); ++i)
    {
        if (i != 0)
            result += '/';
        result += kept[i];
    }
    if (trailingSlash)
        result += '/';
    return result;
}

bool CreateDirectoryRecursive(const std::string& path)
{
    if (path.empty())
        return false;
    // Trailing slashes name the same folder.
    std::string folder = path;
    // The size test keeps "/" itself from being stripped to nothing.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Ends the recursion: parents are made before children, so for /x/y/z with only /x present the
    // calls climb to /x, then create /x/y and /x/y/z.
    if (DirectoryExists(folder))
        return true;
    if (FileExists(folder))
        return false;
    const size_t slash = folder.rfind('/');
    // A relative name without a slash sits in the directory relative paths
    // start from, which exists; a folder directly under the root has the
    // root as its parent.
    if (slash != std::string::npos && !CreateDirectoryRecursive(slash == 0 ? std::string("/") : folder.substr(0, slash)))
        return false;
    // Another process may create it at the same moment.
    return CreateDirectory(folder) || DirectoryExists(folder);
}

bool GetUserDocumentsFolder(std::string& out)
{
    {
        // The override is copied under the lock and returned as given, without the application
        // name. The lock is released before the environment lookup, which uses none of the guarded
        // strings.
        std::lock_guard<std::mutex> lock(g_UserFolderMutex);
        if (!g_DocumentsOverride.empty())
        {
            out = g_DocumentsOverride;
            return true;
        }
    }
    return XdgFolder("XDG_DATA_HOME", ".local/share", out);
}

bool GetUserCachesFolder(std::string& out)
{
    {
        std::lock_guard<std::mutex> lock(g_UserFolderMutex);
        if (!g_CachesOverride.empty())
        {
            out = g_CachesOverride;
            return true;
        }
    }
    return XdgFolder("XDG_CACHE_HOME", ".cache", out);
}

void OverrideUserFolders(const std::string& documents, const std::string& caches)
{
    std::lock_guard<std::mutex> lock(g_UserFolderMutex);
    // Each folder is tested for emptiness on its own, so one may be overridden while the other
    // keeps its default.
    g_DocumentsOverride = documents;
    g_CachesOverride = caches;
}

std::string GetPersistentDataPath()
{
    std::string folder;
    bool found = GetUserDocumentsFolder(folder);
    return EnsureFolder(found, folder);
}

std::string GetTemporaryCachePath()
{
    std::string folder;
    bool found = GetUserCachesFolder(folder);
    return EnsureFolder(found, folder);
}
