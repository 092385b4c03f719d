// What reaches GL before every draw: matrices, fixed-function state, textures
// and the current program's uniforms. Setters only store; BeforeDrawCall
// turns the stored state into GL calls.
#include "Runtime/GfxDevice/GLES/DrawSetupGLES.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"
#include "Runtime/GfxDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/GpuProgramSet.h"

namespace
{
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Reads and writes are interleaved, so m and out must be different arrays; callers in
// BeforeDrawCall pass two separate locals, or the stored worldView and a local.
void Transpose(const float* m, float* out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[r * 4 + c] = m[c * 4 + r];
}

// The inverse of an affine matrix; the zero matrix when it is singular.
void InvertAffine(const float* m, float* out)
{
    // The letters name the upper 3x3 part row by row, a b c / d e f / g h i, read from
    // column-major storage, so b is m[4] and d is m[1].
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // out is cleared before m[12] to m[14] are read for the translation, so out must not overlap
    // m. The clearing also gives the singular case its zero matrix and leaves out[3], out[7] and
    // out[11] at 0.
    std::memset(out, 0, sizeof(float) * 16);
    // The determinant grows with the cube of a uniform scale, hence the tiny limit: a scale of
    // 1e-6 gives about 1e-18 and is still inverted, while 1e-9 gives about 1e-27 and counts as
    // singular.
    if (std::fabs(det) < 1e-25f)
        return;
    const float s = 1.0f / det;
    out[0] = (e * i - f * h) * s;
    out[4] = (c * h - b * i) * s;
    out[8] = (b * f - c * e) * s;
    out[1] = (f * g - d * i) * s;
    out[5] = (a * i - c * g) * s;
    out[9] = (c * d - a * f) * s;
    out[2] = (d * h - e * g) * s;
    out[6] = (b * g - a * h) * s;
    out[10] = (a * e - b * d) * s;
    // The inverse's translation is the old translation taken through the inverted 3x3 part and
    // negated, so the nine elements above must be final by now. With a pure translation of (5, 0,
    // 0) this gives (-5, 0, 0).
    for (int r = 0; r < 3; ++r)
        out[12 + r] = -(out[r] * m[12] + out[4 + r] * m[13] + out[8 + r] * m[14]);
    out[15] = 1.0f;
}

// Touches the upper 3x3 part alone; the translation in m[12] to m[14] and the fourth row keep
// their values.
void Scale3x3(float* m, float s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c * 4 + r] *= s;
}

void CopyColor(float* dst, const float* src) { std::memcpy(dst, src, sizeof(float) * 4); }

bool IsFinitePositive(float v) { return v > 0.0f; }
} // namespace

void MultiplyMatrices4x4GLES(const float* a, const float* b, float* out)
{
    // Column by column, each a sum of a's columns: every element adds its
    // four products in the same order as a row-times-column sum, so the
    // result is the same to the bit, and the four rows go together.
    for (int c = 0; c < 4; ++c)
    {
        // The sum is gathered in a local, so out may be the same array as b: column c of b has
        // been read in full before it is overwritten. out must not be a, whose columns are all
        // read again for each following column.
        float column[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 4; ++k)
        {
            const float s = b[c * 4 + k];
            for (int r = 0; r < 4; ++r)
                column[r] += a[k * 4 + r] * s;
        }
        std::memcpy(out + c * 4, column, sizeof(column));
    }
}

// ---- life cycle

void GfxDeviceGLES::InvalidateDrawState()
{
    // Brings the records back to "nothing known" after GL state may have changed behind them.
    // m_Draw must exist, as there is no null test here.
    GLESDrawState& d = *m_Draw;
    for (TextureUnitStateGLES& unit : d.ff.units)
        unit.Reset();
    // With no unit in use, SetTexture's test for an unchanged binding fails for each unit, so the
    // next texture set on a unit is bound whatever its record says.
    d.ff.unitsInUse = 0;
    d.ff.positionTexGenMask = d.ff.normalTexGenMask = 0;
    d.enabledAttribs = 0;
    // The immediate-mode quad indices are made again on their next use.
    if (d.immediate.quadBuffer != 0 && gGL.DeleteBuffers != nullptr)
        gGL.DeleteBuffers(1, &d.immediate.quadBuffer);
    d.immediate.quadBuffer = 0;
    if (d.immediate.quadBufferES3 != nullptr)
        d.immediate.quadBufferES3->Release();
    // Release hands the buffer back to its pool, where another request may get it, so the pointer
    // has to be dropped here.
    d.immediate.quadBufferES3 = nullptr;
}

void GfxDeviceGLES::DestroyDrawState()
{
    // A second call, or one on a device whose draw state was not made, ends here.
    if (m_Draw == nullptr)
        return;
    if (m_Draw->dynamicVBO != nullptr)
        TEVLO_DELETE(m_Draw->dynamicVBO, kMemGfxDevice);
    m_Draw->dynamicVBO = nullptr;
    if (m_Draw->immediate.quadBuffer != 0 && gGL.DeleteBuffers != nullptr)
        gGL.DeleteBuffers(1, &m_Draw->immediate.quadBuffer);
    if (m_Draw->immediate.quadBufferES3 != nullptr)
        m_Draw->immediate.quadBufferES3->Release();
    // The programs' GL names belong to this device's context, which ends
    // with it: a later device on another context must not meet them.
    ClearFixedFunctionPrograms();
    // The state goes last, because the steps above read it and ClearFixedFunctionPrograms still
    // writes lastProgram into it.
    TEVLO_DELETE(m_Draw, kMemGfxDevice);
    m_Draw = nullptr;
}

void GfxDeviceGLES::ClearFixedFunctionPrograms()
{
    // lastProgram points at a program that came out of this cache. If it stayed set, the next draw
    // with an unchanged key would skip the lookup in BeforeDrawCall and use a program the cache
    // has already dropped.
    GetFixedFunctionCacheGLES(m_IsES3).Clear();
    m_Draw->lastProgram = nullptr;
}

void GfxDeviceGLES::SetVertexColorBound(bool bound) { m_Draw->ff.vertexColorBound = bound; }
void GfxDeviceGLES::SetDrawPrimitiveType(int32_t type) { m_Draw->ff.primitiveType = type; }

// Call it when the unit's GL binding changed outside SetTexture. GL names are unsigned, so -1
// equals no name and the next SetTexture binds again. A unit out of range is ignored.
void GfxDeviceGLES::ForgetTextureUnitBinding(int32_t unit)
{
    if (unit >= 0 && unit < kGLESTextureUnitCount)
        m_Draw->ff.units[unit].boundTexture = -1;
}

// ---- fixed-function state

void GfxDeviceGLES::SetFFLighting(bool on, bool separateSpecular, int32_t colorMaterial)
{
    m_Draw->ff.lighting = on;
    m_Draw->ff.separateSpecular = separateSpecular;
    m_Draw->ff.colorMaterial = colorMaterial;
}

// Copies the four colours into the fixed-function state; they reach the built-in shader vectors in
// BeforeDrawCall, and there only while lighting is on.
void GfxDeviceGLES::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess)
{
    FixedFunctionStateGLES& ff = m_Draw->ff;
    const float* in[4] = {ambient, diffuse, specular, emissive};
    float* out[4] = {ff.matAmbient, ff.matDiffuse, ff.matSpecular, ff.matEmissive};
    for (int i = 0; i < 4; ++i)
    {
        CopyColor(out[i], in[i]);
        // Index 1 is the diffuse colour, the one whose alpha is kept; ambient, specular and
        // emissive get an alpha of 1 whatever the caller passed.
        if (i != 1)
            out[i][3] = 1.0f;
    }
    // Input from 0 to 1 becomes an exponent from 0 to 128: 0.5 gives 64, and 3.0 is clamped to 1
    // and gives 128.
    ff.shininess = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
}

void GfxDeviceGLES::SetColor(const float color[4])
{
    CopyColor(m_Draw->ff.color, color);
    // Neither twin overrides it: the call needs no dispatch.
    GfxDeviceGLES::ImmediateColor(color[0], color[1], color[2], color[3]);
}

// The colour is kept twice: in the fixed-function state and in the built-in vector. Writing one
// without the other would let the two disagree.
void GfxDeviceGLES::SetAmbient(const float ambient[4])
{
    CopyColor(m_Draw->ff.ambient, ambient);
    CopyColor(m_BuiltinParamValues.vectors[kShaderVecLightModelAmbient], ambient);
}

// startLight doubles as the number of lights left on: lights 0 to startLight - 1 stay and the rest
// go dark. A negative value turns all of them off, and one above the limit is cut to the limit.
void GfxDeviceGLES::DisableLights(int32_t startLight)
{
    const int limit = std::clamp(gGraphicsCaps.lightLimit, 0, int(kFixedFunctionLightLimit));
    const int count = std::clamp(startLight, 0, limit);
    m_Draw->ff.lightCount = count;
    // The built-in colours and positions of the lights just turned off are overwritten, so that a
    // program that reads a fixed number of lights gets black ones. With a limit of 8 and
    // startLight 1, entries 1, 2 and 3 are reset.
    for (int i = count; i < std::min(limit, 4); ++i)
    {
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + i, 0, 0, 0, 0);
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + i, 0, 0, 1, 0);
    }
}

// A light outside the limit is ignored. This body leaves lightCount alone, so how many lights are
// on is still decided by DisableLights.
void GfxDeviceGLES::SetLight(int32_t light, const GfxVertexLight& data)
{
    const int limit = std::clamp(gGraphicsCaps.lightLimit, 0, int(kFixedFunctionLightLimit));
    if (light < 0 || light >= limit)
        return;
    // Key types: 0 spot, 1 directional, 2 point.
    m_Draw->ff.lightTypes[light] = data.type == kLightDirectional ? 1 : (data.spotAngle > 0.0f ? 0 : 2);
    SetupVertexLightParams(light, data);
}

void GfxDeviceGLES::EnableFog(const GfxFogParams& fog) { m_FogParams = fog; }

// A mode of -1, left by a reset, also counts as not disabled and is brought to kFogDisabled.
// Colour, start and end keep their old values, which have no effect while the mode is off.
void GfxDeviceGLES::DisableFog()
{
    if (m_FogParams.fogMode != kFogDisabled)
    {
        m_FogParams.fogMode = kFogDisabled;
        m_FogParams.density = 0.0f;
    }
}

// ---- textures

void GfxDeviceGLES::SetTexture(ShaderType, int32_t unit, int32_t, TextureID texture, TextureDimension dim, float bias)
{
    // Both limits matter: the first bounds the units array, the second is what the GL
    // implementation offers.
    if (unit < 0 || unit >= std::min(int(kGLESTextureUnitCount), gGraphicsCaps.textureUnitLimit))
        return;
    FixedFunctionStateGLES& ff = m_Draw->ff;
    TextureUnitStateGLES& u = ff.units[unit];
    const GLuint name = GetGLTextureNameGLES(texture);
    if (m_IsES3 && (name == 0 || dim == 1))
        return;
    // Goes through the recorded active unit, so the GL call is saved when the unit is active
    // already. Code that calls ActiveTexture elsewhere must keep activeTextureUnit in step, or the
    // bind below lands on the wrong unit.
    auto activate = [&] {
        if (m_State.activeTextureUnit != unit)
        {
            gGL.ActiveTexture(GL_TEXTURE0 + GLenum(unit));
            m_State.activeTextureUnit = unit;
        }
    };
    // ES 2.0 makes the unit active even when its binding stays. The
    // dimension is part of the test: name 0 recorded for one target says
    // nothing about what another target of the unit holds.
    if (!m_IsES3)
        activate();
    // A record beyond unitsInUse is not relied on, so such a unit is bound again and then counted
    // as in use below.
    if (unit < ff.unitsInUse && u.boundTexture == int64_t(name) && u.dimension == dim)
        return;
    activate();
    GLenum target = 0;
    if (dim == kTexDim2D)
        target = GL_TEXTURE_2D;
    else if (dim == kTexDimCUBE)
        target = GL_TEXTURE_CUBE_MAP;
    else if (dim == kTexDim3D && m_IsES3)
        target = GL_TEXTURE_3D;
    if (target != 0)
        gGL.BindTexture(target, name);
    // Infinity is the callers' sign for "keep the bias the unit has"; SetTextureParams and the
    // pending property block pass it. On ES 2.0 the bias is not stored at all.
    if (m_IsES3 && bias != std::numeric_limits<float>::infinity())
        u.bias = bias;
    // Setting unit 4 while two units are in use raises the count to 5, so units 2 and 3 count as
    // used from then on too.
    ff.unitsInUse = std::max(ff.unitsInUse, unit + 1);
    u.boundTexture = name;
    u.dimension = dim;
    // Mode -1 turns into 0 once the unit has a texture; the texture-matrix choice in
    // BeforeDrawCall treats both alike.
    if (u.texGen == -1)
        u.texGen = 0;
    const UInt32 bit = 1u << unit;
    // The masks repeat the units' flags, one bit per unit (unit 2 is bit value 4), so that the
    // "Any" queries need not walk the units. Whatever changes a unit's flags has to refresh its
    // bits in both masks.
    ff.positionTexGenMask = u.usesPosition ? ff.positionTexGenMask | bit : ff.positionTexGenMask & ~bit;
    ff.normalTexGenMask = u.usesNormal ? ff.normalTexGenMask | bit : ff.normalTexGenMask & ~bit;
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter, TextureWrapMode wrap,
    int32_t anisoLevel, bool hasMipMap, int32_t)
{
    // A texture without a GL name gets one here and is entered in the ID map. This must come
    // before SetTexture, which looks the name up in order to bind it.
    if (GetGLTextureNameGLES(texture) == 0)
    {
        GLuint name = 0;
        gGL.GenTextures(1, &name);
        GetTextureIDMap()[texture] = reinterpret_cast<void*>(uintptr_t(name));
    }
    // Infinity as the bias leaves the bias of unit 0 as it was, since setting up a texture's
    // parameters should not disturb it.
    SetTexture(kShaderFragment, 0, 0, texture, dim, std::numeric_limits<float>::infinity());
    // The parameters go to the texture of the active unit: unit 0, which
    // holds this texture now (SetTexture leaves another unit active when
    // unit 0 held it already).
    if (m_State.activeTextureUnit != 0)
    {
        gGL.ActiveTexture(GL_TEXTURE0);
        m_State.activeTextureUnit = 0;
    }
    const GLenum target = dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : (dim == kTexDim3D && m_IsES3 ? GL_TEXTURE_3D : GL_TEXTURE_2D);
    // The requested level is cut to what the hardware offers: a level of 16 with a limit of 8 sets
    // 8.
    if (gGraphicsCaps.hasAnisotropy)
        gGL.TexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::min(gGraphicsCaps.anisotropyLimit, anisoLevel)));
    const GLint wrapMode = wrap == kTexWrapClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gGL.TexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    gGL.TexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    if (filter == kTexFilterTrilinear && !hasMipMap)
        filter = kTexFilterBilinear;
    const GLint mag = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    // Without mipmaps the minifying filter has to be a plain one. A mipmap filter on a texture
    // that lacks its mip levels makes the texture incomplete in GL, and it would then sample as
    // black.
    GLint min = mag;
    if (hasMipMap)
        min = filter == kTexFilterNearest ? GL_NEAREST_MIPMAP_NEAREST : filter == kTexFilterBilinear ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    gGL.TexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
    gGL.TexParameteri(target, GL_TEXTURE_MIN_FILTER, min);
    if (!m_IsES3)
    {
        // Leaves unit 0 without a texture, as the draw code expects. The
        // texture's own target is unbound (a cube map from the cube target),
        // so that GL and the unit's record agree that unit 0 is empty.
        if (m_State.activeTextureUnit != 0)
        {
            gGL.ActiveTexture(GL_TEXTURE0);
            m_State.activeTextureUnit = 0;
        }
        gGL.BindTexture(target, 0);
        m_Draw->ff.units[0].boundTexture = 0;
        m_Draw->ff.units[0].dimension = kTexDim2D;
    }
}

// Stores a unit's coordinate generation and matrix without any GL call; BeforeDrawCall sends the
// matrix. A null matrix is stored as the identity.
void GfxDeviceGLES::SetTextureTransform(int32_t unit, TextureDimension dim, int32_t texGen, bool identity, const float matrix[16])
{
    if (unit < 0 || unit >= kGLESTextureUnitCount)
        return;
    FixedFunctionStateGLES& ff = m_Draw->ff;
    TextureUnitStateGLES& u = ff.units[unit];
    // The generation mode goes in first, because the masks at the end are built from the unit's
    // usesPosition and usesNormal flags.
    u.SetTexGen(texGen);
    std::memcpy(u.matrix, identity || matrix == nullptr ? kIdentity : matrix, sizeof(u.matrix));
    u.identity = identity;
    // Elements 3, 7, 11 and 15 are the bottom row of a column-major matrix. While it is 0 0 0 1
    // the matrix is affine: a translation sits in 12 to 14 and stays unprojected. A perspective
    // matrix with -1 in element 11 and 0 in element 15 counts as projected.
    u.projected = dim == kTexDim2D && !identity &&
        (u.matrix[3] != 0.0f || u.matrix[7] != 0.0f || u.matrix[11] != 0.0f || u.matrix[15] != 1.0f);
    const UInt32 bit = 1u << unit;
    ff.positionTexGenMask = u.usesPosition ? ff.positionTexGenMask | bit : ff.positionTexGenMask & ~bit;
    ff.normalTexGenMask = u.usesNormal ? ff.normalTexGenMask | bit : ff.normalTexGenMask & ~bit;
}

// Returns null for a count it can't draw or for stages without an array; zero stages with a null
// array is accepted. The caller owns the record and gives it back through DeleteTextureCombiners.
// The setters below ignore a null handle.
TextureCombinersHandle GfxDeviceGLES::CreateTextureCombiners(int32_t count, const TextureCombinerDesc* texEnvs,
    const Prismcode::PropertySheet*, bool, bool)
{
    // Each stage takes a texture-coordinate attribute after position, normal
    // and colour. The emulation shaders have eight texture-coordinate inputs
    // and the records eight stages: more stages could not be drawn.
    if (count < 0 || count > kFixedFunctionStageLimit || count + 3 >= gGraphicsCaps.vertexAttribLimit || (count > 0 && texEnvs == nullptr))
        return nullptr;
    auto* record = TEVLO_NEW(TextureCombinersGLES, kMemGfxDevice)();
    record->count = count;
    // The pointer is kept and the stages are not copied. SetTextureCombiners hands it to the
    // reader's resolve later, so the caller's array must live as long as this record.
    record->stages = texEnvs;
    const TextureCombinerStageReader* reader = GetTextureCombinerStageReader();
    for (int i = 0; i < count; ++i)
    {
        // Without the shader system's reader a stage shows its texture.
        record->colorWords[i] = record->alphaWords[i] = 0x01010000u;
        if (reader != nullptr && reader->readWords != nullptr)
            reader->readWords(texEnvs, i, record->colorWords[i], record->alphaWords[i]);
    }
    return record;
}

// Takes the handle by reference and sets it to null, so a repeated call with the same variable
// does nothing.
void GfxDeviceGLES::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    if (textureCombiners != nullptr)
        TEVLO_DELETE(static_cast<TextureCombinersGLES*>(textureCombiners), kMemGfxDevice);
    textureCombiners = nullptr;
}

// Resolves each stage's texture, matrix and colour from the property sheet into local arrays, then
// lets SetTextureCombinersThreadable do the state changes from those plain values.
void GfxDeviceGLES::SetTextureCombiners(TextureCombinersHandle handle, const Prismcode::PropertySheet* props)
{
    const auto* record = static_cast<const TextureCombinersGLES*>(handle);
    if (record == nullptr)
        return;
    // The cap by kFixedFunctionStageLimit keeps the loop inside the two local arrays.
    const int count = std::min(record->count, std::min(gGraphicsCaps.textureImageUnitLimit, int(kFixedFunctionStageLimit)));
    Prismcode::TextureBinding bindings[kFixedFunctionStageLimit];
    float colors[kFixedFunctionStageLimit][4];
    const TextureCombinerStageReader* reader = GetTextureCombinerStageReader();
    for (int i = 0; i < count; ++i)
    {
        // Each entry starts as texture ID zero, 2D, identity matrix and a colour of zeros, so it
        // is defined even when there is no reader or its resolve leaves a field alone.
        std::memset(&bindings[i], 0, sizeof(bindings[i]));
        bindings[i].flags = uint32_t(kTexDim2D) | uint32_t(Prismcode::TextureBinding::kIdentityMatrixFlag);
        std::memcpy(bindings[i].matrix, kIdentity, sizeof(kIdentity));
        for (float& c : colors[i])
            c = 0.0f;
        if (reader != nullptr && reader->resolve != nullptr)
            reader->resolve(record->stages, i, props, bindings[i], colors[i]);
    }
    // Entries from count on are uninitialised. The callee must therefore not use more stages than
    // count; it derives its own number from the same record and image unit limit, which keeps it
    // within that.
    SetTextureCombinersThreadable(handle, bindings, colors);
}

// Null texEnvData leaves the units' textures and transforms as they are, and null texColors leaves
// their colours. The combiner words are taken from the record in either case.
void GfxDeviceGLES::SetTextureCombinersThreadable(const TextureCombinersHandle& handle, const Prismcode::TextureBinding* texEnvData,
    const float texColors[][4])
{
    const auto* record = static_cast<const TextureCombinersGLES*>(handle);
    if (record == nullptr)
        return;
    FixedFunctionStateGLES& ff = m_Draw->ff;
    const int limit = std::min(gGraphicsCaps.textureImageUnitLimit, int(kGLESTextureUnitCount));
    const int stages = std::clamp(std::min(record->count, limit), 0, int(kFixedFunctionStageLimit));
    // Has to be set before the loop: SetTexture skips a bind just for units below unitsInUse, so a
    // smaller old count would force needless binds of textures already in place.
    ff.unitsInUse = stages;
    for (int i = 0; i < stages; ++i)
    {
        if (texEnvData != nullptr)
        {
            // What SetTextureFromTexEnv does, without the dispatch: neither
            // twin overrides these, and every stage has a transform.
            static_assert(int(kFixedFunctionStageLimit) <= int(kMaxSupportedTextureUnits));
            const Prismcode::TextureBinding& binding = texEnvData[i];
            GfxDeviceGLES::SetTexture(kShaderFragment, i, i, binding.textureID, binding.GetDimension(), binding.mipBias);
            GfxDeviceGLES::SetTextureTransform(i, binding.GetDimension(), binding.GetTexGen(), binding.IsIdentityMatrix(), binding.matrix);
        }
        TextureUnitStateGLES& u = ff.units[i];
        if (texColors != nullptr)
            CopyColor(u.color, texColors[i]);
        u.colorCombiner = record->colorWords[i];
        u.alphaCombiner = record->alphaWords[i];
    }
    ff.unitsInUse = stages;
    // The units from the last stage up to the limit generate no coordinates.
    auto lowBits = [](int n) { return n <= 0 ? 0u : n >= 32 ? ~0u : (1u << n) - 1u; };
    // With a limit of 8 and 3 stages this is 0xFF without 0x07, so 0xF8, and units 3 to 7 lose
    // their bits. lowBits treats 32 and more apart because shifting a 32-bit value by 32 is
    // undefined.
    const UInt32 unused = lowBits(limit) & ~lowBits(stages);
    ff.positionTexGenMask &= ~unused;
    ff.normalTexGenMask &= ~unused;
    // A null program is what sends BeforeDrawCall down the fixed-function path, so setting
    // combiners also deselects the current GLSL program.
    m_Draw->program = nullptr;
    m_Draw->params = nullptr;
    // The loop may have left a later stage's unit active; the ones who bind or set parameters next
    // find unit 0 active again.
    if (m_State.activeTextureUnit != 0)
    {
        gGL.ActiveTexture(GL_TEXTURE0);
        m_State.activeTextureUnit = 0;
    }
}

// The GL name itself travels in the pointer's bits; it points at no memory and must not be
// dereferenced. Name 0 comes out as null.
void* GfxDeviceGLES::GetNativeTexturePointer(TextureID id)
{
    return reinterpret_cast<void*>(uintptr_t(GetGLTextureNameGLES(id)));
}

// False while a GLSL program is set, since the units' coordinate generation belongs to the
// fixed-function path. A unit out of range or not in use also gives false.
bool GfxDeviceGLES::IsPositionRequiredForTexGen(int32_t unit) const
{
    const FixedFunctionStateGLES& ff = m_Draw->ff;
    return unit >= 0 && unit < ff.unitsInUse && m_Draw->program == nullptr && ff.units[unit].usesPosition;
}

bool GfxDeviceGLES::IsNormalRequiredForTexGen(int32_t unit) const
{
    const FixedFunctionStateGLES& ff = m_Draw->ff;
    return unit >= 0 && unit < ff.unitsInUse && m_Draw->program == nullptr && ff.units[unit].usesNormal;
}

bool GfxDeviceGLES::IsPositionRequiredForTexGenAny() const { return m_Draw->ff.positionTexGenMask != 0 && m_Draw->program == nullptr; }
bool GfxDeviceGLES::IsNormalRequiredForTexGenAny() const { return m_Draw->ff.normalTexGenMask != 0 && m_Draw->program == nullptr; }

// ---- programs

void GfxDeviceGLES::SetShadersThreadable(const ChannelBindings*, GpuProgram* const programs[kShaderTypeCount],
    const GpuProgramParameters* const params[kShaderTypeCount], const UInt8* const paramsBuffer[kShaderTypeCount])
{
    GLESDrawState& d = *m_Draw;
    GpuProgram* vertex = programs != nullptr ? programs[kShaderVertex] : nullptr;
    // The type test has to come before the cast to GlslGpuProgramGLES. A vertex program of another
    // type, or one without parameters, falls through to the fixed-function setup below.
    if (vertex != nullptr && vertex->GetProgramType() == 6 && params != nullptr && params[kShaderVertex] != nullptr)
    {
        d.program = static_cast<GlslGpuProgramGLES*>(vertex);
        d.params = const_cast<GpuProgramParameters*>(params[kShaderVertex]);
        const UInt8* values = paramsBuffer != nullptr ? paramsBuffer[kShaderVertex] : nullptr;
        const size_t size = values != nullptr ? size_t(std::max(d.params->GetValuesSize(), 0)) : 0;
        // The values are copied because they are used later, in BeforeDrawCall, when the caller's
        // buffer may hold something else. A null buffer or a negative size gives an empty copy,
        // and the draw then passes null to the program.
        d.values.assign(values, values + size);
        return;
    }
    // Program, parameters and values are cleared together; BeforeDrawCall needs both pointers to
    // take the GLSL path.
    d.program = nullptr;
    d.params = nullptr;
    d.values.clear();
}

bool GfxDeviceGLES::IsShaderActive(ShaderType) const { return m_Draw->program != nullptr; }

GpuProgram* GfxDeviceGLES::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    GlslProgramCreationScope scope(this);
    return GfxThreadableDevice::CreateGpuProgram(source, output);
}

// Makes the parameters of one fog mode the first time they are asked for. Sets without a program,
// or with one of another type, are ignored.
void GfxDeviceGLES::CreateShaderParameters(GpuProgramSet* set, GfxFogMode fogMode)
{
    if (set == nullptr || set->program == nullptr || set->program->GetProgramType() != 6)
        return;
    GlslGpuProgramGLES* program = static_cast<GlslGpuProgramGLES*>(set->program);
    const int32_t f = fogMode >= kFogLinear && fogMode <= kFogExp2 ? int32_t(fogMode) : 0;
    GpuProgramParameters& params = set->GetParams(f);
    // Any mode outside linear to exp2 maps to 0, for which nothing is made here, and parameters
    // that are ready are not built twice.
    if (f == 0 || params.IsReady())
        return;
    // The fallback applies when no variant came out for this mode and the parameters hold no
    // values, textures or blocks; parameters with any content are left as they are.
    if (program->CreateFogVariant(f, params, set->channels, this) != f && params.GetValueParams().empty() &&
        params.GetTextureParams().empty() && params.GetConstantBuffers().empty())
        program->FillFallbackParams(this, params);
}

// Drops the device's references to a program set that is going away; without this the next draw
// would follow pointers into it. The set itself is not freed here.
void GfxDeviceGLES::DestroySubProgram(GpuProgramSet* set)
{
    if (set == nullptr)
        return;
    GLESDrawState& d = *m_Draw;
    bool current = d.program != nullptr && static_cast<GpuProgram*>(d.program) == set->program;
    // The parameters are compared as well as the program, because d.params points into the set on
    // its own.
    for (GpuProgramParameters* p : set->params)
        current = current || (p != nullptr && p == d.params);
    if (!current)
        return;
    d.program = nullptr;
    d.params = nullptr;
    d.values.clear();
}

// ---- the draw

namespace
{
// Sends a built-in to where the current program reads it: a plain uniform through glUniform, or on
// ES 3.0 a member of a uniform block through that block's buffer. With null params everything is
// treated as a plain uniform.
struct MatrixWriter
{
    bool es3;
    ConstantBuffersGLES* buffers;
    const GpuProgramParameters* params;
    bool wroteBlocks = false;

    // Most programs read few of the built-in matrices: the test is inline.
    void Write(const BuiltinParamIndex& entry, const float* m)
    {
        // A negative gpuIndex marks a built-in the program does not read.
        if (entry.gpuIndex >= 0)
            WriteUsed(entry, m);
    }

    // A vector built-in inside a uniform block goes into the block's buffer;
    // answers false for a plain uniform, which the caller's cache sets.
    bool WriteBlockVector(const BuiltinParamIndex& entry, const float* v, int count)
    {
        // gpuIndex is not tested here, so the caller must have checked that it is not negative
        // before calling.
        if (!es3 || entry.cbID < 0 || params == nullptr)
            return false;
        for (const auto& cb : params->GetConstantBuffers())
        {
            if (cb.name != entry.cbID)
                continue;
            const int32_t buffer = buffers->FindAndBind(cb.name, cb.bindIndex, cb.size);
            if (buffer >= 0)
            {
                buffers->Write(buffer, size_t(entry.gpuIndex), v, sizeof(float) * size_t(count));
                wroteBlocks = true;
            }
            break;
        }
        // True even when the block was not found or has no buffer. gpuIndex is an offset into the
        // block in this case, and the caller would otherwise use it as a uniform location.
        return true;
    }

    void WriteUsed(const BuiltinParamIndex& entry, const float* m)
    {
        if (es3 && entry.cbID >= 0 && params != nullptr)
        {
            for (const auto& cb : params->GetConstantBuffers())
            {
                if (cb.name != entry.cbID)
                    continue;
                const int32_t buffer = buffers->FindAndBind(cb.name, cb.bindIndex, cb.size);
                if (buffer >= 0)
                {
                    if (entry.rows == 3 && entry.cols == 3)
                    {
                        // std140: three columns of four floats.
                        float m3[12] = {m[0], m[1], m[2], 0, m[4], m[5], m[6], 0, m[8], m[9], m[10], 0};
                        buffers->Write(buffer, size_t(entry.gpuIndex), m3, sizeof(m3));
                    }
                    else
                        buffers->Write(buffer, size_t(entry.gpuIndex), m, sizeof(float) * 16);
                    wroteBlocks = true;
                }
                return;
            }
            // The block is not among the parameters, so nothing is written: falling through would
            // treat the block offset as a uniform location.
            return;
        }
        if (entry.rows == 3 && entry.cols == 3)
        {
            // A plain uniform takes nine tightly packed floats, so elements 3, 7 and 11 of the 4x4
            // matrix are left out, unlike the padded columns of a block.
            const float m3[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
            gGL.UniformMatrix3fv(entry.gpuIndex, 1, GL_FALSE, m3);
        }
        else
            gGL.UniformMatrix4fv(entry.gpuIndex, 1, GL_FALSE, m);
    }
};
} // namespace

namespace
{
// Each entry of the device's pending property block that the current GLSL
// program reads, by name and of the same kind: textures to the parameter's
// unit, matrices and vectors to the uniform (or the uniform block's member).
void ApplyPendingMaterialProperties(GfxDeviceGLES& device, UniformCache& cache, const GpuProgramParameters& params, ConstantBuffersGLES* buffers)
{
    const GfxPropertyBlockView view = device.GetMaterialProperties();
    if (view.descriptions == nullptr || view.values == nullptr || !params.IsReady())
        return;
    // An entry takes 16 bytes: name at 0, rows, columns and texture dimension as single bytes at
    // 4, 5 and 6, array size at 8, value offset at 12. An incomplete entry at the end is skipped:
    // 40 bytes hold two entries.
    for (size_t at = 0; at + 16 <= view.descriptionBytes; at += 16)
    {
        const UInt8* e = view.descriptions + at;
        int32_t name, arraySize, offset;
        // Copied with memcpy since a byte pointer promises no alignment for 32-bit reads.
        std::memcpy(&name, e, 4);
        std::memcpy(&arraySize, e + 8, 4);
        std::memcpy(&offset, e + 12, 4);
        const int rows = e[4], cols = e[5], dim = e[6];
        // Computed in 64 bits so a large array size can't overflow. An array size of 0 or less
        // counts as one element.
        const int64_t count = int64_t(rows) * cols * std::max(arraySize, 1);
        // offset counts floats, not bytes. Two 4x4 matrices at offset 8 need 32 floats, so the
        // block must hold at least 40; an entry that reaches past the end is skipped.
        if (offset < 0 || count <= 0 || uint64_t(offset) + uint64_t(count) > view.valueCount)
            continue;
        const float* values = view.values + offset;
        if (dim != 0)
        {
            if (const GpuProgramParameters::TextureParameter* t = params.FindTextureParam(name, TextureDimension(dim)))
            {
                TextureID id;
                static_assert(sizeof(id) == sizeof(float));
                // The float slot carries the bits of a texture ID, so they are copied and not
                // converted as a number.
                std::memcpy(&id, values, sizeof(id));
                device.SetTexture(kShaderFragment, t->index, t->samplerIndex, id, TextureDimension(dim), std::numeric_limits<float>::infinity());
            }
            continue;
        }
        int32_t cbIndex = -1;
        const GpuProgramParameters::ValueParameter* p = params.FindValueParam(name, &cbIndex);
        if (p == nullptr || p->index < 0)
            continue;
        const bool matrix = rows == 4 && cols == 4 && count >= 16;
        // A matrix goes to a parameter with several rows and a single-row entry to one with one
        // row. Everything else is skipped, so a name shared by different kinds does no harm.
        if (matrix != (p->rowCount != 1) || (!matrix && rows != 1))
            continue;
        // Zeros fill what the entry does not supply: a two-component value for a four-component
        // parameter gets 0 in the last two. Longer arrays contribute their first 16 floats.
        float v[16] = {};
        std::memcpy(v, values, sizeof(float) * size_t(std::min<int64_t>(count, 16)));
        // For a block member the index is not a uniform location, so this branch must end with
        // continue whether or not a buffer was found.
        if (cbIndex >= 0)
        {
            const auto& blocks = params.GetConstantBuffers();
            if (buffers == nullptr || size_t(cbIndex) >= blocks.size())
                continue;
            const auto& cb = blocks[size_t(cbIndex)];
            const int32_t buffer = buffers->FindAndBind(cb.name, cb.bindIndex, cb.size);
            if (buffer >= 0)
                WriteUniformBlockMember(*buffers, buffer, *p, v);
            continue;
        }
        if (matrix)
        {
            if (p->rowCount == 3 && p->colCount == 3)
            {
                const float m3[9] = {v[0], v[1], v[2], v[4], v[5], v[6], v[8], v[9], v[10]};
                gGL.UniformMatrix3fv(p->index, 1, GL_FALSE, m3);
            }
            else
                gGL.UniformMatrix4fv(p->index, 1, GL_FALSE, v);
        }
        else if (p->type == kGlslParamFloat)
            cache.SetFloats(p->index, v, p->colCount);
        else
            cache.SetInts(p->index, v, p->colCount);
    }
}
} // namespace

void GfxDeviceGLES::BeforeDrawCall(bool)
{
    // A target chosen since the last draw is bound now (ES 2.0 binds lazily).
    EnsureRenderTargetBound();
    GLESDrawState& d = *m_Draw;
    FixedFunctionStateGLES& ff = d.ff;
    BuiltinShaderParamValues& b = m_BuiltinParamValues;
    // worldView is kept between draws and is worked out again when the world or view matrix
    // changed. Just these two bits are cleared; other dirty bits are left for whoever handles
    // them.
    if (m_State.dirtyMatrices & (kGLESDirtyWorld | kGLESDirtyView))
    {
        MultiplyMatrices4x4GLES(b.matrices[kShaderMatView], m_World, d.worldView);
        m_State.dirtyMatrices &= ~UInt32(kGLESDirtyWorld | kGLESDirtyView);
    }
    if (ff.lighting)
    {
        CopyColor(b.vectors[kShaderVecFFMatEmission], ff.matEmissive);
        CopyColor(b.vectors[kShaderVecFFMatAmbient], ff.matAmbient);
        CopyColor(b.vectors[kShaderVecFFMatDiffuse], ff.matDiffuse);
        CopyColor(b.vectors[kShaderVecFFMatSpecular], ff.matSpecular);
        b.SetVectorParam(kShaderVecFFMatShininess, ff.shininess, ff.shininess, ff.shininess, ff.shininess);
    }
    // A mode of -1 (after a reset) draws without fog.
    const int32_t fogMode = m_FogParams.fogMode >= 1 && m_FogParams.fogMode <= 3 ? m_FogParams.fogMode : 0;
    if (fogMode != 0)
    {
        CopyColor(b.vectors[kShaderVecFFFogColor], m_FogParams.color);
        const float density = m_FogParams.density;
        float z = -0.0f, w = 0.0f;
        const float range = m_FogParams.end - m_FogParams.start;
        if (fogMode == kFogLinear && std::fabs(range) > 0.0001f)
        {
            // z and w make a linear factor z * distance + w, which is (end - distance) / range.
            // With start 10 and end 60, z is -0.02 and w is 1.2: the factor is 1 at distance 10
            // and 0 at 60. A range close to zero skips this and avoids the division.
            z = -1.0f / range;
            w = m_FogParams.end / range;
        }
        if (fogMode != kFogLinear)
            z = w = 0.0f;
        b.SetVectorParam(kShaderVecFFFogParams, density * 1.2011224f, density * 1.442695f, z, w);
    }
    const float alphaRef = m_State.alphaRef;
    b.SetVectorParam(kShaderVecFFAlphaTestRef, alphaRef, alphaRef, alphaRef, alphaRef);

    UniformCache* cache = nullptr;
    const GpuProgramParameters* params = nullptr;
    if (d.program != nullptr && d.params != nullptr)
    {
        // The program picks the variant for the current fog and answers with its number, which
        // then selects the uniform cache. The clamp keeps the index within 0 to 3.
        const int32_t variant = d.program->ApplyGpuProgramES(this, m_FogParams, *d.params, d.values.empty() ? nullptr : d.values.data());
        cache = &d.program->GetUniformCache(std::clamp(variant, 0, 3));
        params = d.params;
    }
    else
    {
        // Colour and stage colours must be in the built-in vectors before
        // ApplyFixedFunctionProgram below, which gets its values from them.
        CopyColor(b.vectors[kShaderVecFFColor], ff.color);
        for (int i = 0; i < std::min(ff.unitsInUse, int(kFixedFunctionStageLimit)); ++i)
            CopyColor(b.vectors[kShaderVecFFTextureEnvColor0 + i], ff.units[i].color);
        FixedFunctionKey key;
        BuildFixedFunctionKey(ff, fogMode, m_State.alphaFunc, key);
        FixedFunctionProgramGLES* program = d.lastProgram;
        // While the state gives the same key as the last draw, the cache lookup is saved. memcmp
        // also compares padding bytes, so each byte of a key has to be set the same way, or equal
        // states would look different.
        if (program == nullptr || std::memcmp(&key, &d.lastKey, sizeof(key)) != 0)
        {
            program = GetFixedFunctionCacheGLES(m_IsES3).Get(key, m_IsES3 ? 300 : 200, this);
            d.lastKey = key;
            d.lastProgram = program;
        }
        ApplyFixedFunctionProgram(*program, b, m_IsES3 ? &m_State.constantBuffers : nullptr);
        cache = &program->GetUniformCache();
        params = &program->GetParams();
    }
    // The device keeps a copy of the current program's built-in table, while the matrices below
    // are written from the program's own.
    if (params != nullptr)
        m_BuiltinParamIndices = params->GetBuiltinParams();
    const BuiltinParamIndex* table = params != nullptr ? params->GetBuiltinParams().entries : nullptr;
    MatrixWriter writer{m_IsES3, &m_State.constantBuffers, params};
    if (table != nullptr)
    {
        const float* wv = d.worldView;
        float m[16], t[16];
        const bool rescale = m_State.normalization == kUniformScaleTransform;
        const float invScale = GetObjectInverseScale();
        // The test is repeated here, although Write has it too, to save the multiplication when
        // the program does not read the matrix.
        if (table[kShaderInstanceMatMVP].gpuIndex >= 0)
        {
            MultiplyMatrices4x4GLES(m_DeviceProjection, wv, m);
            writer.Write(table[kShaderInstanceMatMVP], m);
        }
        writer.Write(table[kShaderInstanceMatMV], wv);
        if (table[kShaderInstanceMatTransMV].gpuIndex >= 0)
        {
            Transpose(wv, m);
            writer.Write(table[kShaderInstanceMatTransMV], m);
        }
        if (table[kShaderInstanceMatInvTransMV].gpuIndex >= 0)
        {
            // Works on a copy because worldView is kept for later draws and must not be scaled.
            // The rescaling comes before the inversion, and t and m then swap roles since neither
            // helper works in place.
            std::memcpy(m, wv, sizeof(m));
            if (rescale)
                Scale3x3(m, invScale);
            InvertAffine(m, t);
            Transpose(t, m);
            writer.Write(table[kShaderInstanceMatInvTransMV], m);
        }
        writer.Write(table[kShaderInstanceMatM], m_World);
        if (table[kShaderInstanceMatInvM].gpuIndex >= 0)
        {
            std::memcpy(m, m_World, sizeof(m));
            if (rescale)
                Scale3x3(m, invScale);
            InvertAffine(m, t);
            writer.Write(table[kShaderInstanceMatInvM], t);
        }
        if (table[kShaderInstanceMatNormalMatrix].gpuIndex >= 0)
        {
            std::memcpy(m, wv, sizeof(m));
            if (rescale)
                Scale3x3(m, invScale);
            // The table is const, so a copy of the entry is set to 3x3; this makes the writer send
            // nine floats (or three padded columns in a block) from the 4x4 matrix in m.
            BuiltinParamIndex entry = table[kShaderInstanceMatNormalMatrix];
            entry.rows = entry.cols = 3;
            writer.Write(entry, m);
        }
        const BuiltinParamIndex& scale = table[kShaderInstanceVecScale];
        if (scale.gpuIndex >= 0)
        {
            const int count = std::clamp<int>(scale.cols, 1, 4);
            // The value sent is lodFade, cut to the number of components the program declares. The
            // cache sets it just when WriteBlockVector answered that it is a plain uniform.
            if (!writer.WriteBlockVector(scale, b.lodFade, count) && cache != nullptr)
                cache->SetFloats(scale.gpuIndex, b.lodFade, count);
        }
        for (int i = 0; i < 8; ++i)
        {
            const BuiltinParamIndex& entry = table[kShaderInstanceMatTexture0 + i];
            if (entry.gpuIndex < 0)
                continue;
            const TextureUnitStateGLES& u = ff.units[i];
            // Units that are not in use get the identity, so a program that reads their matrix
            // does not see one left from an earlier draw.
            const float* out = kIdentity;
            if (i < ff.unitsInUse)
            {
                switch (u.texGen)
                {
                case 3:
                    // The unit's own matrix is applied after worldView, so it acts on view-space
                    // positions.
                    MultiplyMatrices4x4GLES(u.matrix, wv, m);
                    out = m;
                    break;
                case 4:
                case 5:
                {
                    // The length of the world matrix's first column stands for the object's scale,
                    // which is divided out of the 3x3 part: a length of 2 scales it by 0.5. A
                    // length of 0 leaves it unscaled. The unit's own matrix is not used in these
                    // modes.
                    const float len = std::sqrt(m_World[0] * m_World[0] + m_World[1] * m_World[1] + m_World[2] * m_World[2]);
                    std::memcpy(m, wv, sizeof(m));
                    if (IsFinitePositive(len))
                        Scale3x3(m, 1.0f / len);
                    // Without the translation the matrix turns directions and does not move them.
                    m[12] = m[13] = m[14] = 0.0f;
                    out = m;
                    break;
                }
                case -1:
                case 0:
                case 1:
                case 2: out = u.identity ? kIdentity : u.matrix; break;
                default:
                {
                    char text[64];
                    std::snprintf(text, sizeof(text), "Unknown TexGen mode %d", u.texGen);
                    // After the message out is still the identity, so the draw goes on with
                    // untransformed coordinates.
                    ErrorString(text);
                    break;
                }
                }
            }
            writer.Write(entry, out);
        }
    }
    // The pending block overrides the program's values for this draw only.
    if (d.program != nullptr && d.params != nullptr && cache != nullptr)
        ApplyPendingMaterialProperties(*this, *cache, *d.params, m_IsES3 ? &m_State.constantBuffers : nullptr);
    // Cleared on the fixed-function path too, where the block was not applied; otherwise its
    // entries would carry over to a later draw with a GLSL program.
    ClearMaterialProperties();
    if (m_IsES3)
        m_State.constantBuffers.Commit();
}
