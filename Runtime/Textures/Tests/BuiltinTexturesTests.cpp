// The built-in textures: their texels, the defaults per dimension and the
// device's built-in texture properties they are bound to.
#include <cmath>
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"

using namespace texturetest;

namespace
{
// GetTexture returns the base type, so the casts pick the accessor: a 2D texture hands out its raw
// image data, a volume its image data pointer. A null texture fails both casts and comes out as
// null, so a caller can assert on the result before indexing it.
const uint8_t* Texels(BuiltinTextures::Kind kind)
{
    Texture* texture = BuiltinTextures::GetTexture(kind);
    if (auto* t2 = dynamic_cast<Texture2D*>(texture))
        return t2->GetRawImageData();
    if (auto* t3 = dynamic_cast<Texture3D*>(texture))
        return t3->GetImageDataPointer();
    return nullptr;
}

// Resolves a property name to the index of a built-in slot and returns that slot's texture
// environment, or null for a name the lookup does not find. The index is used only after the
// lookup has succeeded.
const Prismcode::TexEnv* BuiltinEnv(const char* name)
{
    int index = -1;
    return FindBuiltinTexEnvParam(name, index) ? Prismcode::GetBuiltinTexEnv(index) : nullptr;
}
} // namespace

// Samples the falloff in both storage formats. The 8-bit values are the 16-bit ones divided by 257
// and rounded to nearest: column 1 is 63973 / 257 = 248.9, stored as 249, and column 1023 is 7 /
// 257 = 0.03, stored as 0.
TEST(BuiltinTextures, AttenuationColumnsIn8And16Bits)
{
    struct Column
    {
        int x;
        int value8;
        int value16;
    };
    const Column columns[] = {{0, 255, 65535}, {1, 249, 63973}, {100, 74, 19043}, {656, 15, 3845}, {1023, 0, 7}};
    for (bool alpha16 : {false, true})
    {
        // These live inside the loop body so that each pass starts without built-in textures.
        // Create does nothing when the textures are already there, so otherwise the 16-bit pass
        // would still see the Alpha8 texture.
        TextureDeviceScope scope;
        TextureObjects objects;
        gGraphicsCaps.textureFormatSupported[kTexFormatAlpha16] = alpha16;
        BuiltinTextures::Create();
        Texture2D* attenuation = BuiltinTextures::GetAttenuationTexture();
        ASSERT_NE(attenuation, nullptr);
        EXPECT_EQ(attenuation->GetTextureFormat(), alpha16 ? kTexFormatAlpha16 : kTexFormatAlpha8);
        EXPECT_EQ(attenuation->GetWrapMode(), kTexWrapClamp);
        const uint8_t* t = attenuation->GetRawImageData();
        for (const Column& c : columns)
        {
            // A 16-bit texel is stored low byte first. Column 100 is read from bytes 200 and 201:
            // 19043 is 0x4A63, stored as 0x63 followed by 0x4A.
            const int value = alpha16 ? int(t[c.x * 2] | t[c.x * 2 + 1] << 8) : int(t[c.x]);
            EXPECT_EQ(value, alpha16 ? c.value16 : c.value8) << "column " << c.x;
        }
    }
}

TEST(BuiltinTextures, GeneratedTexels)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    BuiltinTextures::Create();

    // One byte a texel, 64 texels a row: the corners are 0, and texel (32, 32), at byte 32 * 64 +
    // 32 = 2080, is at full strength.
    const uint8_t* radial = Texels(BuiltinTextures::kRadialFalloff);
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ(radial[0], 0);
    EXPECT_EQ(radial[63], 0);
    EXPECT_EQ(radial[63 * 64], 0);
    EXPECT_EQ(radial[63 * 64 + 63], 0);
    EXPECT_EQ(radial[32 * 64 + 32], 255);

    // Slice k of the dither mask has k set texels up to 7, then 9 to 16.
    const uint8_t* dither = Texels(BuiltinTextures::kDitherMask);
    ASSERT_NE(dither, nullptr);
    for (int k = 0; k < 16; ++k)
    {
        // A slice is 16 consecutive bytes, so slice 3 covers bytes 48 to 63. Only the number of
        // texels at 255 is checked, not where they lie.
        int set = 0;
        for (int j = 0; j < 16; ++j)
            set += dither[k * 16 + j] == 255 ? 1 : 0;
        EXPECT_EQ(set, k <= 7 ? k : k + 1) << "slice " << k;
    }
    EXPECT_EQ(BuiltinTextures::GetTexture(BuiltinTextures::kDitherMask)->GetFilterMode(), kTexFilterNearest);

    // Four bytes a texel and 256 texels a row, with the column number as the value. Byte 800 is
    // the first channel of column 200 in row 0; byte (256 + 17) * 4 + 3 = 1095 is the fourth
    // channel of column 17 in row 1, so the next row holds the ramp too, and so does alpha.
    const uint8_t* ramp = Texels(BuiltinTextures::kGreyRamp);
    EXPECT_EQ(ramp[200 * 4], 200);
    EXPECT_EQ(ramp[(256 + 17) * 4 + 3], 17);
    const uint8_t* bump = Texels(BuiltinTextures::kBump);
    EXPECT_EQ(ColorRGBA32(bump[0], bump[1], bump[2], bump[3]), ColorRGBA32(127, 127, 255, 127));
    const uint8_t* grey = Texels(BuiltinTextures::kGrey);
    EXPECT_EQ(grey[15 * 4 + 2], 127);
    const uint8_t* black = Texels(BuiltinTextures::kBlack);
    EXPECT_EQ(black[3], 0);

    // The random rotation: the generator's first draw, as a rotation.
    BuiltinTextureRandom random;
    // The sequence is fixed, so the rotation can be worked out below from the first draw. A
    // changed generator fails here, before the texels are compared.
    EXPECT_EQ(random.Next(), 0x714AC516u);
    EXPECT_EQ(random.Next(), 0x714AC336u);
    EXPECT_EQ(random.Next(), 0x215638C0u);
    // The low 23 bits of the draw become a fraction of a full turn: 0x4AC516 is 4900118, which
    // over 8388607 gives 0.584, or 3.67 radians. Cosine and sine are then mapped from -1..1 to
    // 0..255, about 17.4 and 63.2, and the tolerance of 0.5 accepts only the nearest bytes, 17 and
    // 63.
    const float angle = float(0x714AC516u & 0x7FFFFFu) * (1.0f / 8388607.0f) * 6.2831855f;
    const uint8_t* rotation = Texels(BuiltinTextures::kRandomRotation);
    EXPECT_NEAR(rotation[0], (0.5f + 0.5f * std::cos(angle)) * 255.0f, 0.5f);
    EXPECT_NEAR(rotation[2], (0.5f + 0.5f * std::sin(angle)) * 255.0f, 0.5f);
    // The cosine fills both ends of the 2 by 2 matrix's diagonal, bytes 0 and 3.
    EXPECT_EQ(rotation[0], rotation[3]);
}

// A repeated Create must neither make objects nor reach the device, so the texture objects and the
// recorded uploads are counted between the two calls and compared after the second.
TEST(BuiltinTextures, CreateRunsOnce)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    BuiltinTextures::Create();
    std::vector<int> before;
    Object::FindAllDerivedObjectIDs(Texture::kClassID, &before, false);
    const size_t uploads = scope.device->uploads.size();
    BuiltinTextures::Create();
    std::vector<int> after;
    Object::FindAllDerivedObjectIDs(Texture::kClassID, &after, false);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(scope.device->uploads.size(), uploads);
    Texture2D* white = BuiltinTextures::GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetHideFlags(), kHideAndDontSave);
    EXPECT_EQ(white->GetAnisoLevel(), 0);
}

// The 3D default and the dither mask depend on volume support: without it both IDs are 0, while
// the 2D and cube defaults remain.
TEST(BuiltinTextures, DefaultsPerDimensionAndBoundProperties)
{
    for (bool has3D : {true, false})
    {
        TextureDeviceScope scope(2, has3D);
        TextureObjects objects;
        BuiltinTextures::Create();
        const TextureID id2D = BuiltinTextures::GetDefaultTextureID(kTexDim2D);
        EXPECT_NE(id2D, 0u);
        EXPECT_EQ(BuiltinTextures::GetDefaultTextureID(kTexDimAny), id2D);
        EXPECT_NE(BuiltinTextures::GetDefaultTextureID(kTexDimCUBE), 0u);
        EXPECT_EQ(BuiltinTextures::GetDefaultTextureID(kTexDim3D) != 0, has3D);
        // A dimension without a default gives 0; it does not fall back to the 2D texture as
        // kTexDimAny does.
        EXPECT_EQ(BuiltinTextures::GetDefaultTextureID(1), 0u);
        // The texture environments bind what properties without a texture show.
        EXPECT_EQ(GetDefaultTextureID(kTexDim2D), id2D);

        const Prismcode::TexEnv* white = BuiltinEnv("white");
        ASSERT_NE(white, nullptr);
        EXPECT_EQ(white->GetEffectiveTextureID(), BuiltinTextures::GetWhiteTexture()->GetTextureID());
        EXPECT_EQ(BuiltinEnv("tevlo_Lightmap")->GetEffectiveTextureID(), BuiltinTextures::GetBlackTextureID());
        EXPECT_EQ(BuiltinEnv("grey")->GetEffectiveTextureID(), BuiltinEnv("gray")->GetEffectiveTextureID());
        EXPECT_EQ(BuiltinEnv("_DitherMaskLOD")->GetEffectiveTextureID() != 0, has3D);

        // Their texel sizes are the device's built-in vectors.
        int vector = -1;
        // The lookup writes the vector's index into its second argument, which is reused for the
        // ramp below. The components start with 1 / width, 1 / height and width, so a white
        // texture 4 texels wide and high gives 0.25, 0.25 and 4.
        ASSERT_TRUE(FindBuiltinVectorParam("white_TexelSize", vector));
        const float* texel = scope.device->GetBuiltinParamValues().vectors[vector];
        EXPECT_FLOAT_EQ(texel[0], 0.25f);
        EXPECT_FLOAT_EQ(texel[1], 0.25f);
        EXPECT_FLOAT_EQ(texel[2], 4.0f);
        ASSERT_TRUE(FindBuiltinVectorParam("greyscaleRamp_TexelSize", vector));
        EXPECT_FLOAT_EQ(scope.device->GetBuiltinParamValues().vectors[vector][0], 1.0f / 256);
    }
}

// The texture module makes them when the engine's graphics start.
TEST(BuiltinTextures, MadeAtGraphicsStartUp)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    // Nothing may exist yet, or the checks after the callbacks would pass without the callbacks
    // having made anything. The test never calls Create itself, so the textures have to come from
    // a function registered in the list.
    ASSERT_FALSE(BuiltinTextures::IsCreated());
    GetGlobalCallbackList(kDidInitializeGraphicsCallbacks).Invoke();
    EXPECT_TRUE(BuiltinTextures::IsCreated());
    EXPECT_NE(BuiltinTextures::GetWhiteTexture(), nullptr);
}
