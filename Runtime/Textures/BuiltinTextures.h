#pragma once
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;
class Texture2D;

// The small textures every scene has without them being assets: plain
// colours for texture properties without a texture, a flat normal map, a
// grey ramp, the light attenuation lookup, a radial falloff, a random
// rotation for shadow sampling, a dither mask for level-of-detail fades and
// one default texture per dimension. Made once at graphics start-up, on the
// main thread.
class BuiltinTextures
{
public:
    enum Kind
    {
        kWhite,
        kBlack,
        kRed,
        kGrey,
        kBump,
        kGreyRamp,
        kRandomRotation,
        kRadialFalloff,
        kAttenuation,
        kDefault2D,
        kDefault3D,
        kDefaultCube,
        kDitherMask,
        kKindCount
    };

    // Creates everything and binds the named ones to the device's built-in
    // texture properties; a second call does nothing.
    static void Create();
    // Destroys the textures (the device they were made for is going away).
    static void Destroy();
    static bool IsCreated();

    static Texture2D* GetWhiteTexture();
    static Texture2D* GetBlackTexture();
    static Texture2D* GetAttenuationTexture();
    static Texture2D* GetRadialFalloffTexture();
    static Texture* GetTexture(Kind kind);
    static TextureID GetBlackTextureID();
    // The default device texture of a dimension: 2, 3, 4 and 5 (any, the 2D
    // one); 0 for other dimensions and before creation.
    static TextureID GetDefaultTextureID(int dimension);
};

// The light attenuation curve over a normalised distance: 1 / (1 + 25 x),
// fading linearly to 0 from 0.64 on, 0 beyond 1.
float LightAttenuateNormalized(float distanceSqr);

// The generator of the random-rotation texels: xorshift128 as seeded with 0.
class BuiltinTextureRandom
{
public:
    uint32_t Next();

private:
    uint32_t m_X = 0, m_Y = 1, m_Z = 0x6C078966u, m_W = 0x714ACB3Fu;
};
