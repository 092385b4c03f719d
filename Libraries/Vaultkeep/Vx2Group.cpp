/*
 * Checks each staged save against the group's rules and writes the collected contents together.
 * Admit runs before a writer is opened for the save; Commit drops the cached records of all
 * members, then hands paths and bytes to CommitGroup in one call.
 */
#include "Libraries/Vaultkeep/Vx2Group.h"
#include "Libraries/Vaultkeep/Vx2Cache.h"
#include "Runtime/Core/LogAssert.h"

Vx2Error Vx2Group::Admit(Vx2Settings& settings) const
{
    const Vx2FilenameData& names = settings.filenameData;
    if (settings.saveLocation != Vx2Settings::File || names.IsURL() || names.IsFolder() || settings.fileMode == Vx2Settings::Append)
    {
        ErrorString("Vaultkeep 2 Error: Only whole files in the file save location can be saved as a group.");
        return kVx2InvalidArgument;
    }
    for (const File& file : m_Files)
    {
        if (file.path == names.filePath)
        {
            ErrorString("Vaultkeep 2 Error: A file can be saved only once in a group.");
            return kVx2InvalidArgument;
        }
        if (Vx2FileSystem::FolderOf(file.path) != Vx2FileSystem::FolderOf(names.filePath))
        {
            ErrorString("Vaultkeep 2 Error: The files of a group must lie in one folder.");
            return kVx2InvalidArgument;
        }
    }
    // The group holds every content until its commit anyway.
    settings.optimizeMode = Vx2Settings::Fast;
    return kVx2Ok;
}

Vx2Error Vx2Group::Commit()
{
    std::vector<File> files;
    // Files and error are taken out first, so each return below leaves the group empty with its
    // error cleared.
    files.swap(m_Files);
    Vx2Error error = m_Error;
    m_Error = kVx2Ok;
    if (error || files.empty())
        return error;
    if (!Vx2FileSystem::CreateFolder(Vx2FileSystem::FolderOf(files[0].path)))
        return kVx2IOError;
    std::vector<Vx2FileSystem::GroupMember> members;
    for (const File& file : files)
    {
        Vx2Cache::DeleteCachedFile(file.path);
        // The members point into `files`, which must stay unchanged until CommitGroup returns.
        members.push_back({file.path, &file.bytes});
    }
    return Vx2FileSystem::CommitGroup(members) ? kVx2Ok : kVx2IOError;
}
