#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"

// Glyx.ShaderUtilities: the distance-field material's property identifiers
// and keyword names, and the padding a glyph quad needs for the material's
// outline, glow and underlay.
namespace Glyx
{
// The properties the arithmetic reads and writes, by name.
enum ShaderProperty : int32_t
{
    kPropFaceDilate,
    kPropUnderlayOffsetX,
    kPropUnderlayOffsetY,
    kPropUnderlayDilate,
    kPropUnderlaySoftness,
    kPropWeightNormal,
    kPropWeightBold,
    kPropOutlineWidth,
    kPropOutlineSoftness,
    kPropGradientScale,
    kPropGlowOffset,
    kPropGlowOuter,
    kPropScaleRatioA,
    kPropScaleRatioB,
    kPropScaleRatioC,
    kShaderPropertyCount
};

// One material as the arithmetic sees it. The script class runs it over
// TevloEngine.Material; tests run it over plain values.
class MaterialValues
{
public:
    virtual bool Has(ShaderProperty p) = 0;
    // A missing property reads as 0.
    virtual float Get(ShaderProperty p) = 0;
    virtual void Set(ShaderProperty p, float value) = 0;
    virtual bool HasKeyword(const char* keyword) = 0;

protected:
    ~MaterialValues() = default;
};

// A material is a distance-field material when it has a gradient scale
// above 0 (0 or less would divide by zero and write NaN ratios).
bool IsDistanceFieldMaterial(MaterialValues& m);
void UpdateShaderRatios(MaterialValues& m, bool isBold);
// The padding of glyph quads for all materials of a renderer (count >= 1);
// rewrites each material's ratios first.
float GetPadding(MaterialValues* const* materials, int count, bool enableExtraPadding, bool isBold);
// The uniform extent of the face plus outline (all four components).
float GetFontExtent(MaterialValues& m);

struct ShaderUtilities : ScriptObject
{
    static int32_t ID_MainTex, ID_FaceColor, ID_FaceDilate, ID_Shininess, ID_UnderlayOffsetX, ID_UnderlayOffsetY, ID_UnderlayDilate,
        ID_UnderlaySoftness, ID_WeightNormal, ID_WeightBold, ID_OutlineWidth, ID_OutlineSoftness, ID_OutlineColor, ID_GradientScale,
        ID_ScaleX, ID_ScaleY, ID_PerspectiveFilter, ID_TextureWidth, ID_TextureHeight, ID_BevelAmount, ID_GlowColor, ID_GlowOffset,
        ID_GlowPower, ID_GlowOuter, ID_LightAngle, ID_MaskCoord, ID_MaskSoftnessX, ID_MaskSoftnessY, ID_VertexOffsetX,
        ID_VertexOffsetY, ID_ShaderFlags, ID_ScaleRatio_A, ID_ScaleRatio_B, ID_ScaleRatio_C;
    static ScriptString* Keyword_Bevel;
    static ScriptString* Keyword_Glow;
    static ScriptString* Keyword_Underlay;
    static ScriptString* Keyword_Ratios;
    static float m_clamp;

    // The class initialiser (".cctor"): the identifiers from
    // Shader.PropertyToID and the keyword names; it runs once, when the class
    // is registered, and again only if that failed.
    static void GetShaderPropertyIDs();
    static float GetPaddingOf(ScriptArrayOf<TevloEngine::Material*>* materials, bool enableExtraPadding, bool isBold);
    static TevloEngine::Vector4 GetFontExtentOf(TevloEngine::Material* material);
    static void UpdateShaderRatiosOf(TevloEngine::Material* mat, bool isBold);
};

void RegisterShaderUtilitiesClass(ScriptImage* image);
} // namespace Glyx
