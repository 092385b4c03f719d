#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A companion file of a serialized file that holds bulk data ("resG", "res"
// and "resS"); object data stores (offset, size) pairs into it.
class ResourceImage
{
public:
    // With loadWhole the file is read into memory at once; a streamed image
    // keeps only its path and size. IsValid() tells whether loading succeeded.
    ResourceImage(const std::string& path, bool loadWhole);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    bool IsValid() const { return m_Valid; }
    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }
    // True when [offset, offset + size) lies inside the image.
    bool ContainsRange(size_t offset, size_t size) const;

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    std::string m_Path;
    bool m_Valid = false;
};

enum ResourceImageGroupIndex
{
    kResourceImageGPU = 0,       // "resG"
    kResourceImageResource = 1,  // "res"
    kResourceImageStreamed = 2,  // "resS"
    kResourceImageCount = 3,
};

// The resource images of one serialized file, "resG", "res", "resS" order;
// null where the file does not exist.
struct ResourceImageGroup
{
    ResourceImage* images[kResourceImageCount] = {nullptr, nullptr, nullptr};
};

// The file-name extension of each image kind.
const char* GetResourceImageExtension(ResourceImageGroupIndex index);
// Opens the images that exist next to `serializedFilePath`. The caller owns
// them and releases them with ReleaseResourceImages.
ResourceImageGroup OpenResourceImages(const std::string& serializedFilePath);
void ReleaseResourceImages(ResourceImageGroup& group);

// Where streamed data lies in its resource file, read later by its user.
struct StreamedResourceLocation
{
    size_t offset = 0;
    size_t size = 0;
    std::string path;
};
