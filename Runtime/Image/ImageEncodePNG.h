#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class ImageRef;

// A growable byte buffer the encoders append to: the capacity grows to the
// larger of twice the old capacity and what is needed.
class EncodedImageBuffer
{
public:
    EncodedImageBuffer() = default;
    ~EncodedImageBuffer();
    EncodedImageBuffer(const EncodedImageBuffer&) = delete;
    EncodedImageBuffer& operator=(const EncodedImageBuffer&) = delete;

    bool Reserve(size_t capacity);
    bool Append(const void* data, size_t size);
    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    size_t GetCapacity() const { return m_Capacity; }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

// Encodes the image as an 8-bit PNG, RGB for the three-channel formats and
// RGBA otherwise, top row of the picture first. True when bytes were written.
bool EncodeImageToPNG(const ImageRef& image, EncodedImageBuffer& output);
// Encodes and writes the bytes as the whole file.
bool WriteImageToPNGFile(const ImageRef& image, const std::string& path);
