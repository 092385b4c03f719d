#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Color.h"

class ImageRef;

// Pixel work on the raw data of one texture image (one face, one mip level):
// reading and writing pixels as colours, mip chains, the padding around a
// copied image and block copies between compressed images. x and y count
// pixels from the lower-left corner (row 0 is the bottom row). Errors are
// logged and leave the image untouched; reads that cannot read answer white.

// Where a coordinate outside [0, size) reads: clamped to the edge, or taken
// modulo the size (repeat). A size of 0 or less gives 0.
int WrapImageCoordinate(int64_t coordinate, int size, bool clamp);

void GetImagePixel(ColorRGBA32& out, const uint8_t* data, int width, int height, int format, bool clamp, int x, int y);
void GetImagePixelBilinear(ColorRGBAf& out, const uint8_t* data, int width, int height, int format, bool clamp, float u, float v);
// A rectangle, row y first, each row from column x, into blockWidth ×
// blockHeight colours.
bool GetImagePixels(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                    ColorRGBAf* out);
// Writes a rectangle, consuming the colours in the same order as the read.
bool SetImagePixels(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                    int64_t colorCount, const ColorRGBAf* colors);

// Fills levels 1 and up of a mip chain laid out level after level behind
// level 0 (uncompressed image formats only).
void CreateMipMap(uint8_t* data, int width, int height, int depth, int format);

// Fills the part of the image outside its lower-left sourceWidth ×
// sourceHeight rectangle by repeating that rectangle's last column and row.
void PadImageBorder(ImageRef& image, int sourceWidth, int sourceHeight);

// Bytes of one 4x4 block of a block format: 8 or 16.
int GetCompressedBlockBytes(int format);
// Copies the blocks of a source image (4x4 texels, n x n for ASTC) into the
// lower-left corner of a destination that is at least as large; with
// clearRest the other blocks become zero. False (nothing copied, an error
// logged) when the destination is smaller or the blocks would run past the
// sourceBytes the source holds.
bool CopyCompressedImageBlocks(int format, const uint8_t* source, size_t sourceBytes, int sourceWidth, int sourceHeight,
                               uint8_t* destination, int destinationWidth, int destinationHeight, bool clearRest);
// Writes DXT1 blocks as DXT5 blocks (an opaque alpha block in front of each);
// returns the end of the source.
const uint8_t* ConvertDXT1ToDXT5Blocks(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth);

// One DXT1, DXT3 or DXT5 block into 16 pixels, row-major from the block's
// bottom row (the published block rules). False for other formats.
bool DecodeDXTBlock(int format, const uint8_t* block, ColorRGBA32 out[16]);
// Any compressed image this system can decode (DXT1/3/5, PVRTC, ETC1, ETC2,
// EAC) into RGBA32 pixels, destWidth × destHeight of them, rows destWidth × 4
// bytes apart; sourceSize bounds what is read. False when the format is not
// decodable or the data is too short.
bool DecompressImageToRGBA32(int format, int width, int height, const uint8_t* source, size_t sourceSize, int destWidth,
                             int destHeight, uint8_t* dest);
