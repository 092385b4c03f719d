#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Transfer/ByteVector.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

class Object;

// Builds the serialized files of one Data folder from live objects. Objects
// are made through the class factory, placed in files by name ("mainData",
// "sharedassets0.assets"), and written with the engine's binary write
// transfer; references between them become (file ID, path ID) pairs, and a
// reference into another file adds that file, by its name inside the data
// folder, to the referring file's external list.
class DataFolderBuilder
{
public:
    DataFolderBuilder() = default;
    // Destroys the objects the builder created.
    ~DataFolderBuilder();
    DataFolderBuilder(const DataFolderBuilder&) = delete;
    DataFolderBuilder& operator=(const DataFolderBuilder&) = delete;

    // Produces an object of the class and places it in the file; null when
    // the class cannot be produced.
    Object* CreateObject(const std::string& fileName, int classID);
    template<class T>
    T* Create(const std::string& fileName) { return static_cast<T*>(CreateObject(fileName, T::kClassID)); }
    // The same at a given local identifier (built-in resources have fixed ones).
    Object* CreateObjectAt(const std::string& fileName, int classID, int32_t localIdentifier);
    // Places an existing object (not owned); local identifiers count from 1 in
    // each file unless one is given.
    int32_t AddObject(const std::string& fileName, Object& object, int32_t localIdentifier = 0);

    // Bytes written after the object's own transfer: the serialized script
    // fields of a script component or scriptable object, which the object
    // writes itself only while a script instance exists.
    void SetTrailingBytes(const Object& object, const ByteVector& bytes);
    // The file identifier by which objects of `fileName` refer to objects of
    // `otherFile` (0 for the same file): for references written into
    // trailing bytes, which the file's own transfer never sees.
    int32_t ReferenceFileID(const std::string& fileName, const std::string& otherFile);

    // Where an object was placed: false when it is in no file.
    bool GetLocation(int32_t instanceID, std::string& fileName, int32_t& localIdentifier) const;
    std::vector<std::string> GetFileNames() const;

    // The bytes of one file.
    bool BuildFile(const std::string& fileName, ByteVector& bytes,
        const SerializedFileWriterLayout& layout = SerializedFileWriterLayout()) const;
    // Writes every file into the folder (created when missing).
    bool WriteFolder(const std::string& folder) const;

private:
    struct Entry
    {
        Object* object;
        int32_t localIdentifier;
    };
    struct File
    {
        std::vector<Entry> entries;
        int32_t nextLocalIdentifier = 1;
        // Other files that trailing bytes refer to, first in the file's
        // externals in this order.
        std::vector<std::string> referencedFiles;
    };
    std::map<std::string, File> m_Files;
    std::map<int32_t, std::pair<std::string, int32_t>> m_Locations;
    std::vector<Object*> m_Owned;
    std::map<int32_t, ByteVector> m_TrailingBytes;
};

