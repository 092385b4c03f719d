#pragma once
#include <cstddef>
#include <cstdint>

class Image;

// Decodes PVRTC (2 and 4 bits per pixel) and ETC2/EAC images into 32-bit
// pixels R, G, B, A, rows destWidth × 4 bytes apart; dest must hold
// destWidth × destHeight pixels. Only the pixels inside destWidth × destHeight
// are written and no byte past sourceSize is read: a source too short for its
// block count, or a PVRTC size that is not a power of two, is refused with an
// error. Returns false for formats it does not decode (dest untouched) and for
// refused input; true otherwise, also when there is nothing to decode.
bool DecompressPVRTCAndETC2Image(int format, int width, int height, const uint8_t* source, size_t sourceSize, int destWidth,
                                 int destHeight, uint8_t* dest);
// mipLevel is not used: the caller hands the level's own data.
bool DecompressTextureImageToRGBA(int format, int width, int height, int mipLevel, const uint8_t* source, size_t sourceSize,
                                  int destWidth, int destHeight, uint8_t* dest);

// Sizes dest to width × height RGBA32 first, then decodes into it; on refusal
// dest keeps its new size with undefined contents and false is returned.
bool DecompressTextureImage(Image& dest, int format, int width, int height, const uint8_t* source, size_t sourceSize);

// Bytes of compressed data the decoder reads for an image of this size (the
// whole block grid), or 0 when the format or size is not decodable.
uint64_t GetDecompressionSourceSize(int format, int width, int height);

// One 4x4 block into 16 pixels (row-major, RGBA): the units the image
// decoders are made of, also used to check blocks against other decoders.
void DecodeETC2Block(const uint8_t block[8], bool punchThrough, uint8_t out[16][4]);
void DecodeEACAlphaBlock(const uint8_t block[8], uint8_t out[16][4]);
