/*
 * Answers existence queries and deletes, renames, moves and lists saved data, choosing the route
 * by save location and by whether the identifier carries a tag. Work on a tag goes through a
 * reader or writer, while whole files go to the file system and whole preference keys to the
 * preference store. Deleting or moving a whole file first drops its cached tag record, because the
 * positions in it describe bytes that are about to go. Deleting or moving a file that is missing
 * returns success, so callers cannot tell it from a real change by the result.
 */
#include "Libraries/Vaultkeep/Vx2File.h"
#include <cerrno>
#include <dirent.h>
#include <fnmatch.h>
#include <unistd.h>
#include <algorithm>
#include <sys/stat.h>
#include "Libraries/Vaultkeep/Vx2Cache.h"
#include "Libraries/Vaultkeep/Vx2Reader.h"
#include "Platform/Host/Preferences.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
Vx2Error ListFolder(const std::string& folder, bool wantFolders, const std::string& pattern, std::vector<std::string>& out)
{
    out.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return errno == ENOENT ? kVx2NotFound : kVx2IOError;
    while (dirent* entry = ::readdir(dir))
    {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        // stat follows links, so a link to a folder counts as a folder, and a link whose target is
        // gone fails here and is left out.
        if (::stat((folder + "/" + name).c_str(), &st) != 0)
            continue;
        // When files are wanted, anything that is neither a folder nor a regular file, such as a
        // socket, is left out too.
        if (bool(S_ISDIR(st.st_mode)) != wantFolders || (!wantFolders && !S_ISREG(st.st_mode)))
            continue;
        if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            out.push_back(name);
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return kVx2Ok;
}
}

Vx2Error Vx2File::Exists(const Vx2Settings& settings, bool& exists)
{
    // Set before any early return, so each path that leaves with kVx2Ok and finds nothing answers
    // no.
    exists = false;
    const Vx2FilenameData& names = settings.filenameData;
    switch (settings.saveLocation)
    {
    case Vx2Settings::PlayerPrefs:
    {
        if (!GetPreferenceStore().HasKey(names.playerPrefsPath))
            return kVx2Ok;
        if (!names.HasTag())
        {
            exists = true;
            return kVx2Ok;
        }
        Vx2Reader reader(settings);
        exists = reader.TagExists(names.tag);
        return reader.Status();
    }
    case Vx2Settings::Resources:
    {
        if (names.extension != ".bytes")
            ErrorString("Vaultkeep 2 Error: Can only check existence of files from Resources with the extension '.bytes'.");
        Vx2Bytes bytes;
        Vx2ResourcesStream::Loader loader = Vx2ResourcesStream::GetLoader();
        // A missing resource simply does not exist, with or without a tag.
        if (!loader || !loader(names.resourcesPath(), bytes))
            return kVx2Ok;
        exists = !names.HasTag() || CheckForTagInBytes(names.tag, bytes.data(), bytes.size());
        return kVx2Ok;
    }
    default:
        // A URL is not probed; it answers no without an error.
        if (names.IsURL())
            return kVx2Ok;
        if (names.HasTag())
        {
            if (!Vx2FileSystem::IsFile(names.filePath))
                return kVx2Ok;
            Vx2Reader reader(settings);
            exists = reader.TagExists(names.tag);
            return reader.Status();
        }
        exists = names.IsFolder() ? Vx2FileSystem::IsFolder(names.directoryPath()) : Vx2FileSystem::IsFile(names.filePath);
        return kVx2Ok;
    }
}

Vx2Error Vx2File::Delete(const Vx2Settings& settings)
{
    const Vx2FilenameData& names = settings.filenameData;
    if (settings.saveLocation == Vx2Settings::Resources)
    {
        ErrorString("Vaultkeep 2 Error: You can not delete from Resources.");
        // Going on would only open a writer the resources refuse.
        return kVx2Ok;
    }
    if (names.HasTag())
    {
        Vx2Writer writer(settings);
        writer.Delete(names.tag);
        return writer.Save(true);
    }
    Vx2Cache::DeleteCachedFile(names.filePath);
    if (settings.saveLocation == Vx2Settings::File)
        return DeleteFile(settings);
    if (settings.saveLocation == Vx2Settings::PlayerPrefs)
    {
        if (names.IsFolder())
            ErrorString("Vaultkeep 2 Error: You cannot delete folders using Vaultkeep 2 for PlayerPrefs.");
        else
            GetPreferenceStore().DeleteKey(names.playerPrefsPath);
    }
    return kVx2Ok;
}

Vx2Error Vx2File::DeleteFile(const Vx2Settings& settings)
{
    const Vx2FilenameData& names = settings.filenameData;
    std::string path = names.filePath;
    // "saves/" becomes "saves", while "/" alone stays as it is because the loop stops at one
    // character.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st;
    // lstat on the path without its trailing '/', which would follow a link.
    if (names.IsURL() || ::lstat(path.c_str(), &st) != 0)
        return kVx2Ok;
    // The kind on disk must agree with the kind the identifier names: a folder identifier that
    // finds a regular file, or a file identifier that finds a folder, deletes nothing and returns
    // kVx2Ok.
    if (names.IsFolder())
    {
        if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
            return kVx2Ok;
        return Vx2FileSystem::DeleteRecursively(path) ? kVx2Ok : kVx2IOError;
    }
    if (S_ISDIR(st.st_mode))
        return kVx2Ok;
    return ::unlink(path.c_str()) == 0 ? kVx2Ok : kVx2IOError;
}

Vx2Error Vx2File::CreateFolder(const std::string& path)
{
    return Vx2FileSystem::CreateFolder(path) ? kVx2Ok : kVx2IOError;
}

Vx2Error Vx2File::MoveFile(const Vx2Settings& settings, const Vx2Settings& newSettings)
{
    const Vx2FilenameData& from = settings.filenameData;
    const Vx2FilenameData& to = newSettings.filenameData;
    Vx2Cache::DeleteCachedFile(from.filePath);
    Vx2Cache::DeleteCachedFile(to.filePath);
    if (from.IsFolder())
    {
        if (!Vx2FileSystem::IsFolder(from.filePath))
            return kVx2Ok;
        return Vx2FileSystem::MoveNoReplace(from.directoryPath(), to.directoryPath()) ? kVx2Ok : kVx2IOError;
    }
    if (!from.IsFile() || !Vx2FileSystem::IsFile(from.filePath))
        return kVx2Ok;
    // The target's folder is created first, so a file can move into a folder that does not exist
    // yet.
    if (!Vx2FileSystem::CreateFolder(to.directoryPath()))
        return kVx2IOError;
    return Vx2FileSystem::MoveNoReplace(from.filePath, to.filePath) ? kVx2Ok : kVx2IOError;
}

// Scans bytes already in memory with default settings apart from the location; false means either
// that the tag is absent or that the bytes cannot be read up to it.
bool Vx2File::CheckForTagInBytes(const std::string& tag, const uint8_t* bytes, size_t length)
{
    Vx2Settings settings;
    settings.saveLocation = Vx2Settings::Memory;
    Vx2Reader reader(bytes, length, settings);
    return reader.TagExists(tag);
}

Vx2Error Vx2File::Rename(const Vx2Settings& settings, const Vx2Settings& newSettings)
{
    const Vx2FilenameData& names = settings.filenameData;
    if (settings.saveLocation == Vx2Settings::Resources)
    {
        ErrorString("Vaultkeep 2 Error: You can not rename a file in Resources.");
        // Going on would only open a writer the resources refuse.
        return kVx2Ok;
    }
    // Only the tag of the new settings counts here: the entry is renamed inside the file it lies
    // in, and any other file name given is ignored.
    if (names.HasTag())
    {
        Vx2Writer writer(settings);
        bool renamed = false;
        if (Vx2Error error = writer.Rename(names.tag, newSettings.filenameData.tag, renamed))
            return error;
        // When nothing was renamed the writer is not saved, and the call still succeeds.
        return renamed ? writer.Save(false) : kVx2Ok;
    }
    if (settings.saveLocation == Vx2Settings::File)
        return MoveFile(settings, newSettings);
    if (settings.saveLocation == Vx2Settings::PlayerPrefs)
    {
        if (names.IsFolder())
        {
            ErrorString("Vaultkeep 2 Error: You cannot rename folders using Vaultkeep 2 for PlayerPrefs.");
            return kVx2Ok;
        }
        // The old key's text (empty when there is none) moves to the new key.
        PreferenceStore& store = GetPreferenceStore();
        std::string value = store.GetString(names.playerPrefsPath, std::string());
        // Deleted before the new key is set, so renaming a key to itself keeps its text: "a" is
        // read, removed and written again. The reverse order would lose it.
        store.DeleteKey(names.playerPrefsPath);
        store.SetString(newSettings.filenameData.playerPrefsPath, value);
    }
    return kVx2Ok;
}

Vx2Error Vx2File::GetFiles(const Vx2Settings& settings, const std::string& pattern, std::vector<std::string>& out)
{
    // Both misuses are only logged; the listing still runs on whatever directory path the settings
    // yield.
    if (settings.saveLocation == Vx2Settings::PlayerPrefs || settings.saveLocation == Vx2Settings::Resources)
        ErrorString("Vaultkeep 2 Error: You can only use GetFiles when using the File save location.");
    if (!settings.filenameData.IsFolder())
        ErrorString("Vaultkeep 2 Error: You should only provide GetFiles with a path to a folder, not a file or tag.");
    return ListFolder(settings.filenameData.directoryPath(), false, pattern, out);
}

Vx2Error Vx2File::GetFolders(const Vx2Settings& settings, std::vector<std::string>& out)
{
    if (settings.saveLocation == Vx2Settings::PlayerPrefs || settings.saveLocation == Vx2Settings::Resources)
        ErrorString("Vaultkeep 2 Error: You can only use GetFolders when using the File save location.");
    if (!settings.filenameData.IsFolder())
        ErrorString("Vaultkeep 2 Error: You should only provide GetFolders with a path to a folder, not a file or tag.");
    return ListFolder(settings.filenameData.directoryPath(), true, "*", out);
}

Vx2Error Vx2File::GetTags(const Vx2Settings& settings, std::vector<std::string>& out)
{
    Vx2Reader reader(settings);
    // A fresh reader starts at the first entry. If the walk fails midway, `out` holds the tags met
    // before that point and the returned status tells the caller.
    out = reader.GetTags();
    return reader.Status();
}
