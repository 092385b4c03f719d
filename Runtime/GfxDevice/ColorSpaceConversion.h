#pragma once
#include <cmath>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/ModuleInterfaces.h"

// Colours are kept in gamma space where users see them (saved material
// properties, script values) and turned into linear space on their way to the
// shaders when the project renders in linear space.
inline bool IsActiveColorSpaceLinear() { return GetActiveColorSpace() == 1; }

inline float GammaToLinearSpace(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

inline float LinearToGammaSpace(float c)
{
    if (c <= 0.0f)
        return 0.0f;
    if (c <= 0.0031308f)
        return 12.92f * c;
    const float p = std::pow(c, 0.41666f);
    return c <= 1.0f ? 1.055f * p - 0.055f : p;
}

// Red, green and blue; alpha is a coverage value and stays as it is.
inline ColorRGBAf GammaToLinearSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}
inline ColorRGBAf LinearToGammaSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
}
