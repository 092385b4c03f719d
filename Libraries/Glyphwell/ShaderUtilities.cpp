/*
 * Works out how far a distance-field material's effects reach past the glyph shape and offers the
 * results to script code. The calculations read and write properties through the MaterialValues
 * interface, which ScriptMaterialValues implements over an engine material by means of static
 * property identifiers. GetShaderPropertyIDs must fill those identifiers first, so each script
 * entry point calls it before it wraps a material. UpdateShaderRatios stores scale ratios in the
 * material; GetPadding refreshes them before it measures, while GetFontExtent uses the stored one
 * as it finds it.
 */
#include "Libraries/Glyphwell/ShaderUtilities.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Runtime/Core/LogAssert.h"

namespace Glyx
{
namespace
{
// These spellings serve both the native keyword tests and the managed Keyword_ strings, so the two
// cannot drift apart. The comparison is exact, including case.
constexpr const char* kKeywordBevel = "BEVEL_ON";
constexpr const char* kKeywordGlow = "GLOW_ON";
constexpr const char* kKeywordUnderlay = "UNDERLAY_ON";
constexpr const char* kKeywordRatios = "RATIOS_OFF";
// Taken off the gradient scale in each ratio. The arithmetic here uses this constant; the script
// field m_clamp only starts from it, so writing that field changes no ratio.
constexpr float kClamp = 1.0f;

// The ratio expression of glow and underlay: what is left of the spread
// beyond the dilate, over the effect's reach.
float RemainingRatio(float g, float d, float t) { return std::max(0.0f, (g - kClamp) - d * (g - kClamp)) / (g * t); }
} // namespace

// Has is asked first so that a material without the property is never read. A NaN scale fails the
// comparison and counts as no distance field.
bool IsDistanceFieldMaterial(MaterialValues& m) { return m.Has(kPropGradientScale) && m.Get(kPropGradientScale) > 0.0f; }

// Writes ratio A to the material in any case, and ratios B and C only when it has the glow or
// underlay properties. With the RATIOS_OFF keyword set, each ratio written is 1.
void UpdateShaderRatios(MaterialValues& m, bool isBold)
{
    // Without a positive gradient scale the ratios would be divisions by
    // zero; such a material keeps the ratios it has.
    const float g = m.Get(kPropGradientScale);
    // Written as a negation so that a NaN scale returns as well; g <= 0 would let it through.
    if (!(g > 0.0f))
        return;
    const bool ratiosOff = m.HasKeyword(kKeywordRatios);
    const float k = m.Get(isBold ? kPropWeightBold : kPropWeightNormal);
    // The weight is turned into dilate units by 2 / g and added to the face's own dilate: a weight
    // of 0.5 at g = 10 adds 0.1. The sum d also feeds the glow and underlay ratios below.
    const float d = m.Get(kPropFaceDilate) + 2.0f * k / g;
    // The floor of 1 means that effects which fit are not scaled up. At g = 10, a reach of 0.6
    // gives t = 1 and a ratio of 9 / 10 = 0.9, while a reach of 1.5 gives 9 / 15 = 0.6.
    float t = std::max(1.0f, d + m.Get(kPropOutlineWidth) + m.Get(kPropOutlineSoftness));
    m.Set(kPropScaleRatioA, ratiosOff ? 1.0f : (g - kClamp) / (g * t));
    if (m.Has(kPropGlowOffset))
    {
        t = std::max(1.0f, m.Get(kPropGlowOffset) + m.Get(kPropGlowOuter));
        // With g = 10, d = 0.5 and t = 1 this is (9 - 4.5) / 10 = 0.45. From d = 1 upwards the
        // dilate has used up the whole spread and the ratio is 0.
        m.Set(kPropScaleRatioB, ratiosOff ? 1.0f : RemainingRatio(g, d, t));
    }
    if (m.Has(kPropUnderlayOffsetX))
    {
        // The larger offset counts by its absolute value, since a shift either way uses the same
        // spread. The presence of the X offset stands for the whole underlay set, so the other
        // three are read without a check.
        t = std::max(1.0f, std::max(std::fabs(m.Get(kPropUnderlayOffsetX)), std::fabs(m.Get(kPropUnderlayOffsetY))) +
                               m.Get(kPropUnderlayDilate) + m.Get(kPropUnderlaySoftness));
        m.Set(kPropScaleRatioC, ratiosOff ? 1.0f : RemainingRatio(g, d, t));
    }
}

// Gives one padding that is enough for all the materials and all four sides, in the units of the
// gradient scale. As a side effect it rewrites the scale ratios of the materials it measures.
// Entries after the first must not be null.
float GetPadding(MaterialValues* const* materials, int count, bool enableExtraPadding, bool isBold)
{
    const float extra = enableExtraPadding ? 4.0f : 0.0f;
    // Only the first material decides whether the text is a distance field. Otherwise the extra
    // amount is itself the padding, 4 or 0.
    if (count < 1 || materials[0] == nullptr || !IsDistanceFieldMaterial(*materials[0]))
        return extra;
    // One reach for each side, kept as a fraction of the gradient scale and carried from material
    // to material. It can only grow, up to the cap of 1.
    float p[4] = {0, 0, 0, 0};
    // These outlive a pass of the loop: a material that lacks a property or keyword is measured
    // with the value left by the one before it, or with 0 if none has set it.
    float ratioA = 0, ratioB = 0, ratioC = 0, dilate = 0, softness = 0, thickness = 0, glowOffset = 0, glowOuter = 0;
    for (int i = 0; i < count; ++i)
    {
        MaterialValues& m = *materials[i];
        // Must come before the reads below, which scale each property by the ratio that this call
        // stores.
        UpdateShaderRatios(m, isBold);
        if (m.Has(kPropScaleRatioA))
            ratioA = m.Get(kPropScaleRatioA);
        if (m.Has(kPropFaceDilate))
            dilate = m.Get(kPropFaceDilate) * ratioA;
        if (m.Has(kPropOutlineSoftness))
            softness = m.Get(kPropOutlineSoftness) * ratioA;
        if (m.Has(kPropOutlineWidth))
            thickness = m.Get(kPropOutlineWidth) * ratioA;
        // Reach of the face with its outline, the same on all sides. The glow can raise it further
        // down, and the greater of the two is used because they overlap rather than add up.
        float u = thickness + softness + dilate;
        if (m.Has(kPropGlowOffset) && m.HasKeyword(kKeywordGlow))
        {
            if (m.Has(kPropScaleRatioB))
                ratioB = m.Get(kPropScaleRatioB);
            glowOffset = m.Get(kPropGlowOffset) * ratioB;
            glowOuter = m.Get(kPropGlowOuter) * ratioB;
        }
        // The glow starts from the dilated face edge, so the dilate is part of its reach but the
        // outline is not.
        u = std::max(u, dilate + glowOffset + glowOuter);
        if (m.Has(kPropUnderlaySoftness) && m.HasKeyword(kKeywordUnderlay))
        {
            if (m.Has(kPropScaleRatioC))
                ratioC = m.Get(kPropScaleRatioC);
            const float ox = m.Get(kPropUnderlayOffsetX) * ratioC;
            const float oy = m.Get(kPropUnderlayOffsetY) * ratioC;
            const float s = dilate + m.Get(kPropUnderlayDilate) * ratioC + m.Get(kPropUnderlaySoftness) * ratioC;
            // The underlay is shifted, so its reach differs by side: with s = 0.3 and ox = 0.1,
            // one side needs 0.2 and the opposite one 0.4.
            p[0] = std::max(p[0], s - ox);
            p[1] = std::max(p[1], s - oy);
            p[2] = std::max(p[2], s + ox);
            p[3] = std::max(p[3], s + oy);
        }
        // Lifts each side to at least u, then adds the extra and caps the sum at 1. As the extra
        // is 4 when enabled, it always brings a finite side to the cap: at g = 5 the padding is
        // then 5 * 1 + 0.25 = 5.25.
        for (float& c : p)
            c = std::min(std::max(c, u) + extra, 1.0f);
    }
    // The first material's scale turns the fraction into a distance for the whole set. A largest
    // side of 0.4 at g = 10 gives 4.25.
    const float g = materials[0]->Get(kPropGradientScale);
    const float padding = std::max(std::max(p[0], p[1]), std::max(p[2], p[3])) * g + 0.25f;
    // Never hand a NaN on to the layout (a NaN property would give one).
    return std::isfinite(padding) ? padding : extra;
}

// Counts only the dilate and the outline width, without softness, glow or underlay. It does not
// refresh ratio A, so after a property change UpdateShaderRatios has to run first for the result
// to follow it.
float GetFontExtent(MaterialValues& m)
{
    if (!IsDistanceFieldMaterial(m))
        return 0.0f;
    const float a = m.Get(kPropScaleRatioA);
    // With a ratio of 0.9, no dilate, an outline of 0.2 and a scale of 10 this gives 0.18 * 10 =
    // 1.8. The cap keeps the extent from exceeding the gradient scale.
    const float e = std::min(1.0f, a * m.Get(kPropFaceDilate) + a * m.Get(kPropOutlineWidth)) * m.Get(kPropGradientScale);
    return std::isfinite(e) ? e : 0.0f;
}

// All are 0 until GetShaderPropertyIDs has run. A new identifier needs a definition here, a row in
// kPropertyNames and a StaticField line in the registration.
int32_t ShaderUtilities::ID_MainTex, ShaderUtilities::ID_FaceColor, ShaderUtilities::ID_FaceDilate, ShaderUtilities::ID_Shininess,
    ShaderUtilities::ID_UnderlayOffsetX, ShaderUtilities::ID_UnderlayOffsetY, ShaderUtilities::ID_UnderlayDilate,
    ShaderUtilities::ID_UnderlaySoftness, ShaderUtilities::ID_WeightNormal, ShaderUtilities::ID_WeightBold,
    ShaderUtilities::ID_OutlineWidth, ShaderUtilities::ID_OutlineSoftness, ShaderUtilities::ID_OutlineColor,
    ShaderUtilities::ID_GradientScale, ShaderUtilities::ID_ScaleX, ShaderUtilities::ID_ScaleY, ShaderUtilities::ID_PerspectiveFilter,
    ShaderUtilities::ID_TextureWidth, ShaderUtilities::ID_TextureHeight, ShaderUtilities::ID_BevelAmount, ShaderUtilities::ID_GlowColor,
    ShaderUtilities::ID_GlowOffset, ShaderUtilities::ID_GlowPower, ShaderUtilities::ID_GlowOuter, ShaderUtilities::ID_LightAngle,
    ShaderUtilities::ID_MaskCoord, ShaderUtilities::ID_MaskSoftnessX, ShaderUtilities::ID_MaskSoftnessY,
    ShaderUtilities::ID_VertexOffsetX, ShaderUtilities::ID_VertexOffsetY, ShaderUtilities::ID_ShaderFlags,
    ShaderUtilities::ID_ScaleRatio_A, ShaderUtilities::ID_ScaleRatio_B, ShaderUtilities::ID_ScaleRatio_C;
ScriptString* ShaderUtilities::Keyword_Bevel;
ScriptString* ShaderUtilities::Keyword_Glow;
ScriptString* ShaderUtilities::Keyword_Underlay;
ScriptString* ShaderUtilities::Keyword_Ratios;
float ShaderUtilities::m_clamp = kClamp;

namespace
{
// Ties the static that receives an identifier to the shader's name for the property.
struct PropertyName
{
    int32_t* id;
    const char* name;
};
// The two names do not always match: ID_Shininess stands for _FaceShininess and ID_BevelAmount for
// _Bevel.
const PropertyName kPropertyNames[] = {{&ShaderUtilities::ID_MainTex, "_MainTex"}, {&ShaderUtilities::ID_FaceColor, "_FaceColor"},
    {&ShaderUtilities::ID_FaceDilate, "_FaceDilate"}, {&ShaderUtilities::ID_Shininess, "_FaceShininess"},
    {&ShaderUtilities::ID_UnderlayOffsetX, "_UnderlayOffsetX"}, {&ShaderUtilities::ID_UnderlayOffsetY, "_UnderlayOffsetY"},
    {&ShaderUtilities::ID_UnderlayDilate, "_UnderlayDilate"}, {&ShaderUtilities::ID_UnderlaySoftness, "_UnderlaySoftness"},
    {&ShaderUtilities::ID_WeightNormal, "_WeightNormal"}, {&ShaderUtilities::ID_WeightBold, "_WeightBold"},
    {&ShaderUtilities::ID_OutlineWidth, "_OutlineWidth"}, {&ShaderUtilities::ID_OutlineSoftness, "_OutlineSoftness"},
    {&ShaderUtilities::ID_OutlineColor, "_OutlineColor"}, {&ShaderUtilities::ID_GradientScale, "_GradientScale"},
    {&ShaderUtilities::ID_ScaleX, "_ScaleX"}, {&ShaderUtilities::ID_ScaleY, "_ScaleY"},
    {&ShaderUtilities::ID_PerspectiveFilter, "_PerspectiveFilter"}, {&ShaderUtilities::ID_TextureWidth, "_TextureWidth"},
    {&ShaderUtilities::ID_TextureHeight, "_TextureHeight"}, {&ShaderUtilities::ID_BevelAmount, "_Bevel"},
    {&ShaderUtilities::ID_GlowColor, "_GlowColor"}, {&ShaderUtilities::ID_GlowOffset, "_GlowOffset"},
    {&ShaderUtilities::ID_GlowPower, "_GlowPower"}, {&ShaderUtilities::ID_GlowOuter, "_GlowOuter"},
    {&ShaderUtilities::ID_LightAngle, "_LightAngle"}, {&ShaderUtilities::ID_MaskCoord, "_MaskCoord"},
    {&ShaderUtilities::ID_MaskSoftnessX, "_MaskSoftnessX"}, {&ShaderUtilities::ID_MaskSoftnessY, "_MaskSoftnessY"},
    {&ShaderUtilities::ID_VertexOffsetX, "_VertexOffsetX"}, {&ShaderUtilities::ID_VertexOffsetY, "_VertexOffsetY"},
    {&ShaderUtilities::ID_ShaderFlags, "_ShaderFlags"}, {&ShaderUtilities::ID_ScaleRatio_A, "_ScaleRatioA"},
    {&ShaderUtilities::ID_ScaleRatio_B, "_ScaleRatioB"}, {&ShaderUtilities::ID_ScaleRatio_C, "_ScaleRatioC"}};

// Turns true only after a complete run of GetShaderPropertyIDs.
bool g_IDsReady = false;

// The keyword strings live in static fields, out of the collector's sight:
// a pinned handle keeps each alive.
ScriptString* PinnedString(const char* text)
{
    ScriptString* s = ScriptStringNew(text);
    // The handle is not kept, so nothing here ever releases it and the string stays for good. A
    // null string gets no handle.
    if (s != nullptr)
        ScriptGCHandleNew(s, true);
    return s;
}

// A TevloEngine.Material seen through the identifiers above.
class ScriptMaterialValues final : public MaterialValues
{
public:
    // A null material raises only when it is first read, so the materials
    // before it in an array are already rewritten.
    explicit ScriptMaterialValues(TevloEngine::Material* material) : m_Material(material) {}
    bool Has(ShaderProperty p) override { return ScriptNullCheck(m_Material)->HasProperty(Id(p)); }
    float Get(ShaderProperty p) override { return ScriptNullCheck(m_Material)->GetFloat(Id(p)); }
    void Set(ShaderProperty p, float value) override { ScriptNullCheck(m_Material)->SetFloat(Id(p), value); }
    bool HasKeyword(const char* keyword) override
    {
        // Read each time and kept on the stack, where the collector sees it.
        ScriptArrayOf<ScriptString*>* keywords = ScriptNullCheck(m_Material)->get_shaderKeywords();
        // Null entries are skipped. The UTF-8 text is a temporary that lives until strcmp has
        // returned.
        for (uintptr_t i = 0; i < ScriptArrayLength(keywords); ++i)
            if (ScriptString* k = keywords->Data()[i])
                if (std::strcmp(ScriptStringToUtf8(k).c_str(), keyword) == 0)
                    return true;
        return false;
    }

private:
    static int32_t Id(ShaderProperty p)
    {
        // Indexed by ShaderProperty, so the order must follow that enumeration. It holds addresses
        // rather than values: the table is built once, yet still gives identifiers that are
        // assigned later.
        static int32_t* const ids[kShaderPropertyCount] = {&ShaderUtilities::ID_FaceDilate, &ShaderUtilities::ID_UnderlayOffsetX,
            &ShaderUtilities::ID_UnderlayOffsetY, &ShaderUtilities::ID_UnderlayDilate, &ShaderUtilities::ID_UnderlaySoftness,
            &ShaderUtilities::ID_WeightNormal, &ShaderUtilities::ID_WeightBold, &ShaderUtilities::ID_OutlineWidth,
            &ShaderUtilities::ID_OutlineSoftness, &ShaderUtilities::ID_GradientScale, &ShaderUtilities::ID_GlowOffset,
            &ShaderUtilities::ID_GlowOuter, &ShaderUtilities::ID_ScaleRatio_A, &ShaderUtilities::ID_ScaleRatio_B,
            &ShaderUtilities::ID_ScaleRatio_C};
        return *ids[p];
    }
    // Also held by the caller's array, which the collector sees.
    TevloEngine::Material* m_Material;
};
} // namespace

// Does its work once and returns at once on later calls, so each entry point can call it freely.
void ShaderUtilities::GetShaderPropertyIDs()
{
    if (g_IDsReady)
        return;
    // The name strings are needed only for the call and are not pinned, unlike the keywords below,
    // which stay in static fields.
    for (const PropertyName& p : kPropertyNames)
        *p.id = TevloEngine::Shader::PropertyToID(ScriptStringNew(p.name));
    Keyword_Bevel = PinnedString(kKeywordBevel);
    Keyword_Glow = PinnedString(kKeywordGlow);
    Keyword_Underlay = PinnedString(kKeywordUnderlay);
    Keyword_Ratios = PinnedString(kKeywordRatios);
    // Set last, so that a raise part of the way through leaves it false and the next call starts
    // over.
    g_IDsReady = true;
}

// Script entry to GetPadding. A null array raises, and so does an empty one, as indexing its first
// element would in script code.
float ShaderUtilities::GetPaddingOf(ScriptArrayOf<TevloEngine::Material*>* materials, bool enableExtraPadding, bool isBold)
{
    GetShaderPropertyIDs();
    const uintptr_t n = ScriptArrayLength(ScriptNullCheck(materials));
    if (n == 0)
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Array index is out of range.");
    std::vector<ScriptMaterialValues> values;
    values.reserve(n);
    for (uintptr_t i = 0; i < n; ++i)
        values.emplace_back(materials->Data()[i]);
    // Pointers are taken only after the last emplace_back, because a growing vector would move its
    // elements and leave them dangling. The wrappers are never null themselves, so a null material
    // raises at its first read instead of taking GetPadding's null path.
    std::vector<MaterialValues*> pointers;
    for (ScriptMaterialValues& v : values)
        pointers.push_back(&v);
    return GetPadding(pointers.data(), int(pointers.size()), enableExtraPadding, isBold);
}

TevloEngine::Vector4 ShaderUtilities::GetFontExtentOf(TevloEngine::Material* material)
{
    GetShaderPropertyIDs();
    ScriptMaterialValues m(material);
    const float e = GetFontExtent(m);
    // The same extent goes into all four components, as dilate and outline reach equally far on
    // each side.
    return TevloEngine::Vector4{e, e, e, e};
}

// Script entry to UpdateShaderRatios; the changes stay in the material that is passed in.
void ShaderUtilities::UpdateShaderRatiosOf(TevloEngine::Material* mat, bool isBold)
{
    GetShaderPropertyIDs();
    ScriptMaterialValues m(mat);
    UpdateShaderRatios(m, isBold);
}

void RegisterShaderUtilitiesClass(ScriptImage* image)
{
    // Abstract and sealed together are how a static class is marked in managed metadata.
    auto builder = ScriptClassBuilder<ShaderUtilities>(image, "Glyx", "ShaderUtilities", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed);
    // The fields are bound by address, so script and native code share one storage. The Of methods
    // are published without that suffix, which sets them apart from the native functions only on
    // this side. GetShaderPropertyIDs also serves as the static constructor, and its ready flag
    // makes a second run harmless.
    builder.StaticField("ID_MainTex", &ShaderUtilities::ID_MainTex)
        .StaticField("ID_FaceColor", &ShaderUtilities::ID_FaceColor)
        .StaticField("ID_FaceDilate", &ShaderUtilities::ID_FaceDilate)
        .StaticField("ID_Shininess", &ShaderUtilities::ID_Shininess)
        .StaticField("ID_UnderlayOffsetX", &ShaderUtilities::ID_UnderlayOffsetX)
        .StaticField("ID_UnderlayOffsetY", &ShaderUtilities::ID_UnderlayOffsetY)
        .StaticField("ID_UnderlayDilate", &ShaderUtilities::ID_UnderlayDilate)
        .StaticField("ID_UnderlaySoftness", &ShaderUtilities::ID_UnderlaySoftness)
        .StaticField("ID_WeightNormal", &ShaderUtilities::ID_WeightNormal)
        .StaticField("ID_WeightBold", &ShaderUtilities::ID_WeightBold)
        .StaticField("ID_OutlineWidth", &ShaderUtilities::ID_OutlineWidth)
        .StaticField("ID_OutlineSoftness", &ShaderUtilities::ID_OutlineSoftness)
        .StaticField("ID_OutlineColor", &ShaderUtilities::ID_OutlineColor)
        .StaticField("ID_GradientScale", &ShaderUtilities::ID_GradientScale)
        .StaticField("ID_ScaleX", &ShaderUtilities::ID_ScaleX)
        .StaticField("ID_ScaleY", &ShaderUtilities::ID_ScaleY)
        .StaticField("ID_PerspectiveFilter", &ShaderUtilities::ID_PerspectiveFilter)
        .StaticField("ID_TextureWidth", &ShaderUtilities::ID_TextureWidth)
        .StaticField("ID_TextureHeight", &ShaderUtilities::ID_TextureHeight)
        .StaticField("ID_BevelAmount", &ShaderUtilities::ID_BevelAmount)
        .StaticField("ID_GlowColor", &ShaderUtilities::ID_GlowColor)
        .StaticField("ID_GlowOffset", &ShaderUtilities::ID_GlowOffset)
        .StaticField("ID_GlowPower", &ShaderUtilities::ID_GlowPower)
        .StaticField("ID_GlowOuter", &ShaderUtilities::ID_GlowOuter)
        .StaticField("ID_LightAngle", &ShaderUtilities::ID_LightAngle)
        .StaticField("ID_MaskCoord", &ShaderUtilities::ID_MaskCoord)
        .StaticField("ID_MaskSoftnessX", &ShaderUtilities::ID_MaskSoftnessX)
        .StaticField("ID_MaskSoftnessY", &ShaderUtilities::ID_MaskSoftnessY)
        .StaticField("ID_VertexOffsetX", &ShaderUtilities::ID_VertexOffsetX)
        .StaticField("ID_VertexOffsetY", &ShaderUtilities::ID_VertexOffsetY)
        .StaticField("ID_ShaderFlags", &ShaderUtilities::ID_ShaderFlags)
        .StaticField("ID_ScaleRatio_A", &ShaderUtilities::ID_ScaleRatio_A)
        .StaticField("ID_ScaleRatio_B", &ShaderUtilities::ID_ScaleRatio_B)
        .StaticField("ID_ScaleRatio_C", &ShaderUtilities::ID_ScaleRatio_C)
        .StaticField("Keyword_Bevel", &ShaderUtilities::Keyword_Bevel)
        .StaticField("Keyword_Glow", &ShaderUtilities::Keyword_Glow)
        .StaticField("Keyword_Underlay", &ShaderUtilities::Keyword_Underlay)
        .StaticField("Keyword_Ratios", &ShaderUtilities::Keyword_Ratios)
        .StaticField("m_clamp", &ShaderUtilities::m_clamp, kScriptFieldPrivate)
        .Method<&ShaderUtilities::GetShaderPropertyIDs>(".cctor", kScriptMethodPrivate)
        .Method<&ShaderUtilities::GetPaddingOf>("GetPadding")
        .Method<&ShaderUtilities::GetFontExtentOf>("GetFontExtent")
        .Method<&ShaderUtilities::UpdateShaderRatiosOf>("UpdateShaderRatios");
    // Script code reads the identifiers and keywords as plain statics, with
    // no managed access to run the initialiser first: they are made with
    // the class, before any script runs. A failure here leaves them to the
    // first padding or extent call.
    try
    {
        ShaderUtilities::GetShaderPropertyIDs();
    }
    catch (const ScriptException& e)
    {
        // Logged and not passed on, so the class stays registered and the caller's registration
        // can continue.
        ErrorString(std::string("Glyx.ShaderUtilities could not be initialised: ") +
            ScriptExceptionGetMessage(e.Get()).c_str());
    }
}
} // namespace Glyx
