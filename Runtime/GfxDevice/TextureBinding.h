#pragma once
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Prismcode
{
class PropertySheet;
class TexEnv;

// One stage's texture as the device binds it, 80 bytes: the texture part
// (16 bytes) and the texture matrix. Written by the shader runtime from a
// texture environment (Apply, defined there) and copied whole into program
// value buffers and the threaded command stream.
struct TextureBinding
{
    enum
    {
        kDimensionMask = 0xF,
        kTexGenShift = 4,
        kTexGenMask = 0xF0,
        kIdentityMatrixFlag = 0x100,
    };

    TextureID textureID;
    UInt32 flags; // bits 0-3 dimension, 4-7 tex-gen mode, bit 8 identity matrix
    float mipBias;
    UInt32 reserved;
    float matrix[16];

    TextureDimension GetDimension() const { return TextureDimension(flags & kDimensionMask); }
    int GetTexGen() const { return int((flags & kTexGenMask) >> kTexGenShift); }
    bool IsIdentityMatrix() const { return (flags & kIdentityMatrixFlag) != 0; }

    static void Apply(const TexEnv& texEnv, int unit, int matrixOverrideID, const PropertySheet* props, TextureBinding& out);
};
static_assert(sizeof(TextureBinding) == 80);
}
