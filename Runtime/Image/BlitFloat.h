#pragma once
#include <cstdint>
#include "Runtime/Image/ImageBlitter.h"

// The floating-point half of Blit: every request where either side is a float
// or half layout.
void BlitFloatImage(BlitImage& destination, const BlitImage& source, int mode);
void ConvertImageToFloat(BlitImage& destination, const BlitImage& source);
void ConvertImageFromFloat(BlitImage& destination, const BlitImage& source);
void ScaleFloatImageBilinear(BlitImage& destination, const BlitImage& source);
void ScaleHalfImageBilinear(BlitImage& destination, const BlitImage& source);

// Row converters between images of equal size: the source is a direct byte
// layout (BGRA32, ARGB32, BGR24, RGB24) where bytes are involved.
void ConvertBytesToFloat(BlitImage& destination, const BlitImage& source);
void ConvertBytesToHalf(BlitImage& destination, const BlitImage& source);
void ConvertFloatToBytes(BlitImage& destination, const BlitImage& source);
void ConvertHalfToBytes(BlitImage& destination, const BlitImage& source);
void ConvertHalfToHalf(BlitImage& destination, const BlitImage& source);
void ConvertHalfToFloat(BlitImage& destination, const BlitImage& source);
void ConvertFloatToHalf(BlitImage& destination, const BlitImage& source);
void ConvertFloatToFloat(BlitImage& destination, const BlitImage& source);

// Read-only after start-up: the float of every half, and for every sign and
// float exponent (the float's top nine bits) the half's sign and exponent
// bits, 0 where the value needs FloatToHalfSlow.
struct HalfTables
{
    float halfToFloat[65536];
    uint16_t exponent[512];
};
const HalfTables& GetHalfTables();

// Round to nearest, ties away from zero. The common range costs one lookup in
// the exponent table; the rest goes through FloatToHalfSlow.
uint16_t FloatToHalf(float x);
uint16_t FloatToHalfSlow(uint32_t floatBits);
float HalfToFloat(uint16_t h);
void InitHalfTables();
