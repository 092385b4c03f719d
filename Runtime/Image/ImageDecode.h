#pragma once
#include <cstddef>
#include <cstdint>

class ImageRef;
class EncodedImageBuffer;

// Where a decoder puts its rows. Called once the file's size is known and
// before any row is decoded; returning false (the target refuses the size or
// the format) ends the decode with nothing written.
struct DecodeTarget
{
    bool (*prepare)(void* context, int width, int height, int format, ImageRef& out) = nullptr;
    void* context = nullptr;
    // Larger sides are refused from the header, before the libraries
    // allocate anything the size of the picture.
    int maxSide = 10000;
};

// Decodes a PNG into an ARGB32 target, the file's first row into the
// target's last. False for anything that is not a whole, valid PNG.
bool DecodePNGIntoImage(const uint8_t* data, size_t size, const DecodeTarget& target);
// Decodes a baseline or progressive 8-bit grey or colour JPEG into an RGB24
// target. Data that ends early still decodes: the missing rows are grey.
bool DecodeJPEGIntoImage(const uint8_t* data, size_t size, const DecodeTarget& target);

// Encodes as baseline JPEG of the given quality (clamped to 0..100); false
// for an empty image or when the library fails.
bool EncodeImageToJPG(const ImageRef& image, EncodedImageBuffer& output, int quality);
