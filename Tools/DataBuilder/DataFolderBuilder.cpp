/*
 * Collects live objects under file names, gives each a local identifier, and serializes every
 * file's objects to bytes or to a folder. Adding an object records its location by instance ID,
 * and the resolver reads that record while another object is being written, to turn a pointer into
 * a file ID and path ID. All objects must therefore be added before the first file that refers to
 * them is built. A file's external list starts with the names reserved through ReferenceFileID and
 * grows during the writing.
 */
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/SerializedReferenceResolver.h"

namespace
{
// Maps instance IDs to (file ID, path ID) relative to the file being
// written, adding external entries on first use.
class BuilderReferenceResolver : public SerializedReferenceResolver
{
public:
    BuilderReferenceResolver(const DataFolderBuilder& builder, const std::string& fileName,
        std::vector<SerializedFileIdentifier>& externals)
        : m_Builder(builder), m_FileName(fileName), m_Externals(externals)
    {
    }

    // Writing only needs the opposite direction, so this one always yields 0.
    int32_t FileIDToInstanceID(int32_t, int32_t) override { return 0; }

    void InstanceIDToFileID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        // An object that was never added to the builder keeps 0/0, so a reference to it is written
        // as null.
        fileID = 0;
        pathID = 0;
        std::string file;
        int32_t local = 0;
        if (!m_Builder.GetLocation(instanceID, file, local))
            return;
        pathID = local;
        if (file == m_FileName)
            return;
        for (size_t i = 0; i < m_Externals.size(); ++i)
        {
            if (m_Externals[i].pathName == file)
            {
                // File ID 0 means the file itself, so externals count from 1: the entry at index 0
                // is file ID 1.
                fileID = int32_t(i + 1);
                return;
            }
        }
        SerializedFileIdentifier external;
        external.pathName = file;
        m_Externals.push_back(external);
        fileID = int32_t(m_Externals.size());
    }

private:
    const DataFolderBuilder& m_Builder;
    const std::string& m_FileName;
    std::vector<SerializedFileIdentifier>& m_Externals;
};
}

// Destroys only the objects the builder created, newest first. Those passed to AddObject stay with
// their caller.
DataFolderBuilder::~DataFolderBuilder()
{
    for (auto it = m_Owned.rbegin(); it != m_Owned.rend(); ++it)
        Object::DestroyImmediate(*it);
}

// Returns null, with nothing recorded, when the class can't be produced. Otherwise the builder
// owns the result.
Object* DataFolderBuilder::CreateObject(const std::string& fileName, int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    m_Owned.push_back(object);
    AddObject(fileName, *object);
    return object;
}

Object* DataFolderBuilder::CreateObjectAt(const std::string& fileName, int classID, int32_t localIdentifier)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    m_Owned.push_back(object);
    AddObject(fileName, *object, localIdentifier);
    return object;
}

// Stores a plain pointer, so the object must outlive any later build. Identifier 0 asks for the
// next free one.
int32_t DataFolderBuilder::AddObject(const std::string& fileName, Object& object, int32_t localIdentifier)
{
    File& file = m_Files[fileName];
    if (localIdentifier == 0)
        localIdentifier = file.nextLocalIdentifier;
    // Keeps automatic identifiers above every explicit one: with 5 next, an explicit 9 moves it to
    // 10, while an explicit 3 leaves it at 5.
    if (localIdentifier >= file.nextLocalIdentifier)
        file.nextLocalIdentifier = localIdentifier + 1;
    file.entries.push_back(Entry{&object, localIdentifier});
    m_Locations[object.GetInstanceID()] = std::make_pair(fileName, localIdentifier);
    return localIdentifier;
}

// The bytes follow the object's own serialized data; a second call for the same object replaces
// them.
void DataFolderBuilder::SetTrailingBytes(const Object& object, const ByteVector& bytes)
{
    m_TrailingBytes[object.GetInstanceID()] = bytes;
}

// Leaves both outputs untouched when it returns false.
bool DataFolderBuilder::GetLocation(int32_t instanceID, std::string& fileName, int32_t& localIdentifier) const
{
    auto found = m_Locations.find(instanceID);
    if (found == m_Locations.end())
        return false;
    fileName = found->second.first;
    localIdentifier = found->second.second;
    return true;
}

// Reserves a stable file ID for callers that need the number before the file is built. Repeated
// calls for the same pair return the same ID.
int32_t DataFolderBuilder::ReferenceFileID(const std::string& fileName, const std::string& otherFile)
{
    if (fileName == otherFile)
        return 0;
    std::vector<std::string>& files = m_Files[fileName].referencedFiles;
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i] == otherFile)
            return int32_t(i + 1);
    files.push_back(otherFile);
    return int32_t(files.size());
}

std::vector<std::string> DataFolderBuilder::GetFileNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_Files)
        names.push_back(entry.first);
    return names;
}

bool DataFolderBuilder::BuildFile(const std::string& fileName, ByteVector& bytes, const SerializedFileWriterLayout& layout) const
{
    auto found = m_Files.find(fileName);
    if (found == m_Files.end())
        return false;
    std::vector<SerializedFileIdentifier> externals;
    // Reserved names go in first and in order, so their IDs hold: with two reserved, the first
    // external the resolver adds becomes 3.
    for (const std::string& other : found->second.referencedFiles)
    {
        SerializedFileIdentifier external;
        external.pathName = other;
        externals.push_back(external);
    }
    BuilderReferenceResolver resolver(*this, fileName, externals);
    std::vector<SerializedFileWriterObject> objects;
    for (const Entry& entry : found->second.entries)
    {
        SerializedFileWriterObject written;
        written.localIdentifier = entry.localIdentifier;
        written.classID = int16_t(entry.object->GetClassID());
        written.typeID = entry.object->GetClassID();
        MemoryCacheWriter storage(written.data);
        BinaryWriteTransfer transfer(kReadWriteFromSerializedFile | kSerializedFileTransfer, layout.targetPlatform, 0);
        transfer.SetReferenceResolver(&resolver);
        transfer.GetCachedWriter().InitWrite(storage);
        entry.object->Transfer(transfer);
        // Must come before CompleteWriting, which ends this object's data.
        auto trailing = m_TrailingBytes.find(entry.object->GetInstanceID());
        if (trailing != m_TrailingBytes.end() && !trailing->second.empty())
            transfer.GetCachedWriter().Write(trailing->second.data(), trailing->second.size());
        if (!transfer.GetCachedWriter().CompleteWriting())
            return false;
        objects.push_back(std::move(written));
    }
    // Runs after the loop because any Transfer above may still have appended to the externals.
    BuildSerializedFileBytes(objects, externals, layout, bytes);
    return true;
}

// Stops at the first file that fails; files already written remain in the folder.
bool DataFolderBuilder::WriteFolder(const std::string& folder) const
{
    if (!CreateDirectoryRecursive(folder))
        return false;
    for (const auto& entry : m_Files)
    {
        ByteVector bytes;
        if (!BuildFile(entry.first, bytes) || !WriteBytesToFile(folder + "/" + entry.first, bytes))
        {
            ErrorString("Could not write the data file '" + folder + "/" + entry.first + "'");
            return false;
        }
    }
    return true;
}
