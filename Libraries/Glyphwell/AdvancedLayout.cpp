/*
 * Lays the quads of a sibling text component along a curve. Awake finds the text component and
 * tells it that a layout component is present, Update forces the settings that a single line
 * needs, and OnDestroy clears the flag. DrawMesh does the geometry in two passes, spacing and
 * scaling first and bending second, and then uploads the arrays. It edits the text component's
 * arrays in place, so each call needs freshly generated quads.
 */
#include "Libraries/Glyphwell/AdvancedLayout.h"
#include <cmath>
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/ShaderUtilities.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace Glyx
{
namespace
{
using TevloEngine::Vector3;

// Moves the four corners of one quad; v must point at four consecutive vertices, and z is kept.
void Shift(Vector3* v, float dx, float dy)
{
    for (int k = 0; k < 4; ++k)
        v[k] = {v[k].x + dx, v[k].y + dy, v[k].z};
}
} // namespace

void Glyx_AdvancedLayout::Construct()
{
    TevloEngine::MonoBehaviour::Construct();
    m_isEnabled = true;
}

// Needs Awake to have found the text component; a null one raises.
void Glyx_AdvancedLayout::set_isEnabled(bool value) { ScriptNullCheck(m_glyphwellComponent)->set_isAdvancedLayoutComponentPresent(value); }

void Glyx_AdvancedLayout::Awake()
{
    TevloEngine::Debug::Log(ScriptStringNew("Advanced Layout Component was added."));
    m_renderer = get_gameObject()->GetComponent<TevloEngine::Renderer>();
    m_sharedMaterial = ScriptNullCheck(m_renderer)->get_sharedMaterial();
    m_glyphwellComponent = get_gameObject()->GetComponent<Glyphwell>();
    ScriptNullCheck(m_glyphwellComponent)->set_isAdvancedLayoutComponentPresent(true);
}

void Glyx_AdvancedLayout::OnDestroy()
{
    ScriptNullCheck(m_glyphwellComponent)->set_isAdvancedLayoutComponentPresent(false);
    TevloEngine::Debug::Log(ScriptStringNew("Advanced Layout Component was removed."));
}

void Glyx_AdvancedLayout::Update()
{
    if (!propertiesChanged)
        return;
    Glyphwell* t = ScriptNullCheck(m_glyphwellComponent);
    t->set_isAdvancedLayoutComponentPresent(m_isEnabled);
    if (m_isEnabled)
    {
        // The fields are written directly, so the change flags must be raised by hand; testing
        // first leaves a text that already complies unflagged.
        if (t->m_enableWordWrapping)
        {
            t->m_enableWordWrapping = false;
            t->havePropertiesChanged = t->isAffectingWordWrapping = t->isInputParsingRequired = true;
        }
        if (t->m_lineJustification != kAlignLeft)
        {
            t->m_lineJustification = kAlignLeft;
            t->havePropertiesChanged = true;
        }
        if (t->m_anchor != kAnchorBaseLine)
        {
            t->m_anchor = kAnchorBaseLine;
            t->havePropertiesChanged = true;
        }
    }
    propertiesChanged = false;
}

void Glyx_AdvancedLayout::DrawMesh()
{
    Glyphwell* t = ScriptNullCheck(m_glyphwellComponent);
    TextInfo* info = ScriptNullCheck(t->m_textInfo);
    const int32_t n = info->characterCount;
    ScriptArrayOf<Glyx_CharacterInfo>* records = ScriptNullCheck(info->characterInfo);
    ScriptArrayOf<Vector3>* verticesArray = ScriptNullCheck(t->m_meshInfo.vertices);
    ScriptArrayOf<TevloEngine::Vector2>* uv2Array = ScriptNullCheck(t->m_meshInfo.uv2s);
    const int64_t vertexCount = int64_t(ScriptArrayLength(verticesArray));
    // An empty text raises here as well, because the code below reads V[0] and c[n - 1].
    if (n <= 0 || size_t(n) > ScriptArrayLength(records))
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    Glyx_CharacterInfo* c = records->Data();
    Vector3* V = verticesArray->Data();
    TevloEngine::Vector2* UV2 = uv2Array->Data();
    // Finds a character's four vertices. The sum is 64-bit so that a huge index cannot wrap: with
    // 12 vertices, index 8 passes and 9 raises.
    auto quad = [&](int32_t i) -> Vector3* {
        if (c[i].vertexIndex < 0 || int64_t(c[i].vertexIndex) + 4 > vertexCount)
            ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
        return V + c[i].vertexIndex;
    };
    // Both curves are checked before a vertex moves.
    ScriptNullCheck(ScaleCurve);
    ScriptNullCheck(TranslationCurve);
    GlyphwellFont* font = ScriptNullCheck(t->m_fontAsset);

    // Re-spacing and scaling.
    float pen = 0.0f, s = 0.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        // Invisible characters are looked up too, since their advance still moves the pen.
        GlyphInfo* g = FindGlyph(font->m_characterDictionary, c[i].character);
        if (g == nullptr)
            ScriptRaiseCorlib("System", "Collections.Generic.KeyNotFoundException", "The given key was not present in the dictionary.");
        if (c[i].isVisible)
        {
            Vector3* v = quad(i);
            // Centring on x = 0 first makes the scaling symmetric in x, while y scales from y = 0.
            const float centre = (c[i].bottomLeft.x + c[i].topRight.x) / 2.0f;
            Shift(v, -centre, 0.0f);
            // Spreads the characters over 0 to 1: five give 0, 0.25, 0.5, 0.75 and 1. A single one
            // would divide by zero, so it reads the curve's start.
            const float u = n < 2 ? 0.0f : float(i) / float(n - 1);
            s = ScaleCurve->Evaluate(u);
            for (int k = 0; k < 4; ++k)
                v[k] = {v[k].x * s, v[k].y * s, v[k].z};
            // Puts the scaled quad's left edge at pen plus the scaled offset. With pen 10, s 2,
            // xOffset 1, scale 0.5 and width 4, x is 10 + 1 + 4 = 15 and the quad spans 11 to 19.
            const float x = pen + s * g->xOffset * c[i].scale + s * (c[i].topRight.x - c[i].bottomLeft.x) / 2.0f;
            Shift(v, x, 0.0f);
            for (int k = 0; k < 4; ++k)
                UV2[c[i].vertexIndex + k].y *= s;
        }
        // s keeps the scale of the last visible glyph, so a space is scaled like the glyph before
        // it.
        pen += t->m_characterSpacing + s * g->xAdvance * c[i].scale;
    }

    // Bending along the translation curve.
    const float x0 = V[0].x;
    const int32_t last = c[n - 1].vertexIndex;
    // Only V[last + 2] is read here, so three vertices from last are enough.
    if (int64_t(last) + 3 > vertexCount || last < 0)
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    const float width = V[last + 2].x - x0;
    for (int32_t i = 0; i < n; ++i)
    {
        if (!c[i].isVisible)
            continue;
        Vector3* v = quad(i);
        // Corners 0 and 2 are opposite, so their mean x is the centre.
        const float cx = (v[0].x + v[2].x) / 2.0f;
        Shift(v, -cx, 0.0f);
        // All glyphs at one x leave no width to spread over: the curve is
        // read at its start rather than at a non-finite position.
        const float u = width != 0.0f && std::isfinite(width) ? (cx - x0) / width : 0.0f;
        const float y0 = TranslationCurve->Evaluate(u);
        // A second sample 0.0001 of the width further on gives the slope. With x0 0, width 100 and
        // cx 50, x1 is 50.01; a rise of 0.01 then means 45 degrees.
        const float y1 = TranslationCurve->Evaluate(u + 0.0001f);
        const float x1 = x0 + width * (u + 0.0001f);
        const float dx = x1 - cx, dy = y1 - y0;
        // The engine's normalised vector: a (near) zero tangent becomes the
        // zero vector, whose angle to the x axis reads as acos(0).
        const Vector3 d = Vector3::Normalize(Vector3{dx, dy, 0.0f});
        // Rounding could push d.x just past 1, where acos gives NaN, hence the clamp. acos covers
        // only 0 to 180 degrees, so a falling slope is mirrored: 45 becomes 315.
        float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.x))) * 57.2958f;
        if (dy <= 0.0f)
            angle = 360.0f - angle;
        TevloEngine::Color green = {0.0f, 1.0f, 0.0f, 1.0f};
        TevloEngine::Debug::DrawLine({cx, y0, 0.0f}, {-(y1 - y0), x1 - cx, 0.0f}, green, 60.0f);
        const float radians = angle / 57.2958f;
        const float cs = std::cos(radians), sn = std::sin(radians);
        // The quad is centred on x = 0 here, so it turns about its own centre line at y = 0 before
        // moving to cx and up by y0.
        for (int k = 0; k < 4; ++k)
            v[k] = {v[k].x * cs - v[k].y * sn + cx, v[k].x * sn + v[k].y * cs + y0, v[k].z};
    }

    TevloEngine::Mesh* mesh = ScriptNullCheck(t->m_mesh);
    mesh->set_vertices(t->m_meshInfo.vertices);
    mesh->set_uv(t->m_meshInfo.uv0s);
    mesh->set_uv2(t->m_meshInfo.uv2s);
    mesh->set_colors32(t->m_meshInfo.vertexColors);
    if (ScriptNullCheck(m_sharedMaterial)->HasProperty(ShaderUtilities::ID_Shininess))
    {
        mesh->set_normals(t->m_meshInfo.normals);
        mesh->set_tangents(t->m_meshInfo.tangents);
    }
    // Bounds come last because they depend on the vertices just uploaded.
    mesh->RecalculateBounds();
}

void RegisterAdvancedLayoutClass(ScriptImage* image)
{
    // The parent class is read from the MonoBehaviour slot, which must be filled before this runs.
    ScriptClassBuilder<Glyx_AdvancedLayout>(image, "Glyx", "Glyx_AdvancedLayout", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Record(ExecuteInEditModeRecord())
        .Field("m_isEnabled", &Glyx_AdvancedLayout::m_isEnabled, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("isRedrawRequired", &Glyx_AdvancedLayout::isRedrawRequired, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("TranslationCurve", &Glyx_AdvancedLayout::TranslationCurve)
        .Field("ScaleCurve", &Glyx_AdvancedLayout::ScaleCurve)
        .Field("m_glyphwellComponent", &Glyx_AdvancedLayout::m_glyphwellComponent, kScriptFieldPrivate)
        .Field("m_renderer", &Glyx_AdvancedLayout::m_renderer, kScriptFieldPrivate)
        .Field("m_meshFilter", &Glyx_AdvancedLayout::m_meshFilter, kScriptFieldPrivate)
        .Field("m_sharedMaterial", &Glyx_AdvancedLayout::m_sharedMaterial, kScriptFieldPrivate)
        .Field("m_mesh", &Glyx_AdvancedLayout::m_mesh, kScriptFieldPrivate)
        .Field("propertiesChanged", &Glyx_AdvancedLayout::propertiesChanged, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Method<&Glyx_AdvancedLayout::Construct>(".ctor")
        .Method<&Glyx_AdvancedLayout::get_isEnabled>("get_isEnabled")
        .Method<&Glyx_AdvancedLayout::set_isEnabled>("set_isEnabled")
        .Method<&Glyx_AdvancedLayout::Awake>("Awake", kScriptMethodPrivate)
        .Method<&Glyx_AdvancedLayout::OnDestroy>("OnDestroy", kScriptMethodPrivate)
        .Method<&Glyx_AdvancedLayout::Update>("Update", kScriptMethodPrivate)
        .Method<&Glyx_AdvancedLayout::DrawMesh>("DrawMesh");
}
} // namespace Glyx
