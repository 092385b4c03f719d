/*
 * Decides when the text mesh must be rebuilt and exposes the component to scripts. Setters store a
 * value and raise flags; OnWillRenderObject reads the flags, reloads the font if needed, has
 * ConvertInput fill m_char_buffer, and then calls GenerateTextMesh. Text comes in through
 * set_text, SetText or SetCharArray, and m_inputSource tells ConvertInput which of them to read
 * from. Awake finds the renderer and creates the mesh and buffers that this path works on. The
 * methods ending in Ref adapt script arguments to the native helpers, and
 * RegisterTextComponentClass publishes fields and methods under their script names.
 */
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Glyphwell/AdvancedLayout.h"
#include <cmath>
#include <cstring>
#include <string>
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/MeshArrays.h"
#include "Libraries/Glyphwell/RichTextTags.h"
#include "Libraries/Glyphwell/ShaderUtilities.h"
#include "Libraries/Glyphwell/TextInputBuffers.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace Glyx
{
namespace
{
using TevloEngine::Color32;
using TevloEngine::Vector3;

// Ordinal comparison of two script strings, with no case folding or normalisation. Null equals
// only null, so a null string and an empty one count as different and set_text treats a switch
// between them as a change.
bool SameString(ScriptString* a, ScriptString* b)
{
    // Covers the same object as well as two nulls, which lets the next test treat a single null as
    // a difference.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->length != b->length)
        return false;
    // The length counts UTF-16 units, so it is scaled to bytes: two strings of 3 units compare 6
    // bytes. The lengths are known to be equal here, so neither string is read past its end.
    return std::memcmp(ScriptStringChars(a), ScriptStringChars(b), size_t(a->length) * sizeof(char16_t)) == 0;
}
// Alpha takes part too, so a change of transparency alone is enough for the colour setters to act.
bool SameColor(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
// Only a pointer to the characters is handed on, so the new string ends at the first zero byte of
// s.
ScriptString* Text(const std::string& s) { return ScriptStringNew(s.c_str()); }
// Gives an object's name as plain ASCII for the log messages in this component. Each UTF-16 unit
// of 128 or more becomes one question mark, so a character stored as a surrogate pair gives two. A
// null object or a null name gives an empty result.
std::string NameOf(TevloEngine::Object* o)
{
    if (o == nullptr)
        return "";
    ScriptString* n = o->get_name();
    std::string out;
    for (int32_t i = 0; n != nullptr && i < n->length; ++i)
        out += char(ScriptStringChars(n)[i] < 128 ? ScriptStringChars(n)[i] : '?');
    return out;
}
// Maps each byte channel from 0..255 to 0..1 for the material calls: 255 becomes 1.0 and 51
// becomes 0.2.
TevloEngine::Color ColorVector(Color32 c)
{
    return {float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, float(c.a) / 255.0f};
}
} // namespace

// Runs as the script constructor and sets the defaults that need no game object. Components, the
// mesh and the character buffer are left to Awake.
void Glyphwell::Construct()
{
    TevloEngine::MonoBehaviour::Construct();
    m_fontColor = m_faceColor = {255, 255, 255, 255};
    m_outlineColor = {0, 0, 0, 255};
    m_fontSize = 36.0f;
    m_lineLength = 72.0f;
    m_wordWrappingRatios = 0.4f;
    m_isRichText = true;
    m_inputSource = kInputText;
    // These arrays start small on purpose of being valid from the first use; their starting length
    // of 8 matches m_max_characters below.
    m_text_buffer = NewArray<int32_t>(8);
    max_LineWrapLength = 999.0f;
    m_spacePositions = NewArray<TevloEngine::Vector2>(8);
    m_htmlTag = NewArray<char16_t>(kHtmlTagLength);
    // AllocateBuffers takes its sizes from this pair: 8 entries for m_char_buffer and 4 line
    // records for the text info.
    m_max_characters = 8;
    m_max_numberOfLines = 4;
    // This is the array SetText formats into and the AddFloat and AddInt entry points write to, so
    // it has to exist before Awake in case a script calls them early.
    m_input_CharArray = NewArray<char16_t>(kInputCharArrayLength);
    m_default_bounds.m_Center = {0.0f, 0.0f, 0.0f};
    m_default_bounds.m_Extents = {500.0f, 500.0f, 0.0f};
    m_ignoreCulling = true;
    m_maxVisibleCharacters = -1;
    m_maxVisibleLines = -1;
    // LoadFontAsset appends to this list, and set_font can reach LoadFontAsset before Awake does,
    // so the list is created here.
    m_sharedMaterials = NewList<TevloEngine::Material>();
    // The whole tag state is cleared first and the colour is set afterwards. In the other order
    // the clear would wipe the white and leave a fully transparent black.
    std::memset(&m_tagState, 0, sizeof(m_tagState));
    m_tagState.htmlColor = {255, 255, 255, 255};
    k_InfinityVector = {INFINITY, INFINITY};
    // Each the float nearest the decimal power: dividing by ten in single
    // precision drifts a few bits by the fourth step.
    static constexpr float kPowers[10] = {5e-1f, 5e-2f, 5e-3f, 5e-4f, 5e-5f, 5e-6f, 5e-7f, 5e-8f, 5e-9f, 5e-10f};
    // Entry i is half a unit of the i-th decimal place: entry 0 is 0.5, entry 1 is 0.05 and entry
    // 2 is 0.005.
    k_Power = NewArray<float>(10);
    for (int i = 0; i < 10; ++i)
        k_Power->Data()[i] = kPowers[i];
}

// Body of a setter that does nothing when the value is unchanged. The return leaves the calling
// setter itself, and the macro expands to several statements, so it must stand alone in a function
// body and not under an if without braces. The extra argument holds further flags to raise, with
// (void)0 where there are none. The field is written last, so code in the extra argument still
// sees the old value. A NaN never compares equal, so assigning one marks a change each time.
#define GLYX_MARK_IF_CHANGED(field, value, ...) \
    if (field == value)                         \
        return;                                 \
    havePropertiesChanged = true;               \
    __VA_ARGS__;                                \
    field = value

// Compares contents and not just pointers, so a script that assigns an equal string every frame
// causes no rebuild.
void Glyphwell::set_text(ScriptString* value)
{
    if (SameString(m_text, value))
        return;
    // The source goes back to m_text, so ConvertInput stops reading what an earlier SetText or
    // SetCharArray left behind.
    m_inputSource = kInputText;
    havePropertiesChanged = isAffectingWordWrapping = isInputParsingRequired = true;
    m_text = value;
}
// Loads the font at once, without testing for a change. Passing null is allowed: LoadFontAsset
// then tries to put the default font in its place.
void Glyphwell::set_font(GlyphwellFont* value)
{
    m_fontAsset = value;
    // Needs m_fontAsset already assigned, since LoadFontAsset reads the field and takes no
    // argument.
    LoadFontAsset();
    havePropertiesChanged = isAffectingWordWrapping = true;
}
// Only marks the text for rebuilding. Unlike the face and outline colours, this one is not written
// to the material.
void Glyphwell::set_color(Color32 value)
{
    if (SameColor(m_fontColor, value))
        return;
    havePropertiesChanged = true;
    m_fontColor = value;
}
// The colour goes straight to the renderer's material as well as into the field, so a renderer
// must be present by the time a different colour is set.
void Glyphwell::set_faceColor(Color32 value)
{
    if (SameColor(m_faceColor, value))
        return;
    SetFaceColor(value);
    havePropertiesChanged = true;
    m_faceColor = value;
}
// Follows the same steps as set_faceColor, for the outline colour of the material.
void Glyphwell::set_outlineColor(Color32 value)
{
    if (SameColor(m_outlineColor, value))
        return;
    SetOutlineColor(value);
    havePropertiesChanged = true;
    m_outlineColor = value;
}
// The material receives the width clamped by SetOutlineThickness, while the field keeps the value
// as given: 1.5 reaches the material as 1.0 and is read back from m_outlineWidth as 1.5. There is
// no test for an unchanged value.
void Glyphwell::set_outlineWidth(float value)
{
    SetOutlineThickness(value);
    havePropertiesChanged = checkPaddingRequired = true;
    m_outlineWidth = value;
}
// The size changes how wide characters are, so line breaks can move. Raising
// isAffectingWordWrapping makes OnWillRenderObject convert the input again when wrapping is on.
void Glyphwell::set_fontSize(float value) { GLYX_MARK_IF_CHANGED(m_fontSize, value, isAffectingWordWrapping = true); }
void Glyphwell::set_characterSpacing(float value)
{
    GLYX_MARK_IF_CHANGED(m_characterSpacing, value, isAffectingWordWrapping = true);
}
// The line length is the limit lines wrap against, so a new value can move every break.
void Glyphwell::set_lineLength(float value) { GLYX_MARK_IF_CHANGED(m_lineLength, value, isAffectingWordWrapping = true); }
// Spacing between lines moves them vertically and leaves their breaks alone, so a rebuild is
// enough and no wrapping flag is raised. Anchor and alignment below behave the same way.
void Glyphwell::set_lineSpacing(float value) { GLYX_MARK_IF_CHANGED(m_lineSpacing, value, (void)0); }
void Glyphwell::set_anchor(AnchorPositions value) { GLYX_MARK_IF_CHANGED(m_anchor, value, (void)0); }
void Glyphwell::set_alignment(AlignmentTypes value) { GLYX_MARK_IF_CHANGED(m_lineJustification, value, (void)0); }
// Kerning changes the distance between pairs of characters and with it the line widths, hence the
// wrapping flag.
void Glyphwell::set_enableKerning(bool value) { GLYX_MARK_IF_CHANGED(m_enableKerning, value, isAffectingWordWrapping = true); }
// Switching tags on or off changes which characters count as text, so input conversion is
// requested along with the rebuild. This happens even when the value is the same as before.
void Glyphwell::set_richText(bool value)
{
    m_isRichText = value;
    havePropertiesChanged = isAffectingWordWrapping = isInputParsingRequired = true;
}
void Glyphwell::set_overrideColorTags(bool value) { GLYX_MARK_IF_CHANGED(m_overrideHtmlColors, value, (void)0); }
// Also raises checkPaddingRequired, because m_enableExtraPadding is one of the inputs of
// MeasurePadding. The setter does not measure by itself.
void Glyphwell::set_extraPadding(bool value)
{
    GLYX_MARK_IF_CHANGED(m_enableExtraPadding, value, checkPaddingRequired = isAffectingWordWrapping = true);
}
// Requests input conversion explicitly. The wrapping flag alone counts only while wrapping is on,
// so turning it off would otherwise skip the conversion.
void Glyphwell::set_enableWordWrapping(bool value)
{
    GLYX_MARK_IF_CHANGED(m_enableWordWrapping, value, isAffectingWordWrapping = isInputParsingRequired = true);
}
void Glyphwell::set_isOrthographic(bool value)
{
    havePropertiesChanged = true;
    m_isOrthographic = value;
}
// A rebuild from the characters already in m_char_buffer is enough here, while set_maxVisibleLines
// below also asks for the input to be converted again.
void Glyphwell::set_maxVisibleCharacters(int32_t value) { GLYX_MARK_IF_CHANGED(m_maxVisibleCharacters, value, (void)0); }
void Glyphwell::set_maxVisibleLines(int32_t value)
{
    GLYX_MARK_IF_CHANGED(m_maxVisibleLines, value, isInputParsingRequired = true);
}
void Glyphwell::set_isOverlay(bool value)
{
    if (m_isOverlay == value)
        return;
    // Must come before SetShaderType, which takes no argument and reads this field to choose the
    // depth test and render queue.
    m_isOverlay = value;
    SetShaderType();
    havePropertiesChanged = true;
}
void Glyphwell::set_anchorDampening(bool value) { GLYX_MARK_IF_CHANGED(m_anchorDampening, value, (void)0); }
void Glyphwell::set_horizontalMapping(TextureMappingOptions value) { GLYX_MARK_IF_CHANGED(m_horizontalMapping, value, (void)0); }
void Glyphwell::set_verticalMapping(TextureMappingOptions value) { GLYX_MARK_IF_CHANGED(m_verticalMapping, value, (void)0); }
void Glyphwell::set_ignoreVisibility(bool value) { GLYX_MARK_IF_CHANGED(m_ignoreCulling, value, (void)0); }
// Always marks the text as changed, since the rectangle is not compared with the old one.
void Glyphwell::set_textRectangle(TevloEngine::Vector4 value)
{
    m_textRectangle = value;
    havePropertiesChanged = isAffectingWordWrapping = true;
}
// The value is stored before the renderer is touched, and Awake applies the stored value to the
// renderer it finds. No rebuild is marked, since sorting does not alter the mesh.
void Glyphwell::set_sortingLayerID(int32_t value)
{
    m_sortingLayerID = value;
    ScriptNullCheck(m_renderer)->set_sortingLayerID(value);
}
void Glyphwell::set_fontMaterial(TevloEngine::Material* value)
{
    // A destroyed material equals none, as scripts compare materials.
    if (TevloEngine::Object::op_Equality(m_fontMaterial, value))
        return;
    // Runs before the field is assigned. SetFontMaterial also updates m_sharedMaterial and the
    // padding, so the rebuild marked below works with the new material's measurements.
    SetFontMaterial(value);
    havePropertiesChanged = true;
    m_fontMaterial = value;
}
// Shared counterpart of set_fontMaterial: it goes through the renderer's shared material and
// leaves m_fontMaterial alone.
void Glyphwell::set_fontSharedMaterial(TevloEngine::Material* value)
{
    if (TevloEngine::Object::op_Equality(m_sharedMaterial, value))
        return;
    SetSharedFontMaterial(value);
    havePropertiesChanged = true;
    m_sharedMaterial = value;
}
// Gives the renderer a material and then remembers what the renderer hands back, not the argument,
// so that both fields name the material actually in use.
void Glyphwell::SetFontMaterial(TevloEngine::Material* mat)
{
    // Looked up on demand because a script can set a material before Awake has found the renderer.
    if (m_renderer == nullptr)
        m_renderer = get_gameObject()->GetComponent<TevloEngine::Renderer>();
    ScriptNullCheck(m_renderer)->set_material(mat);
    m_fontMaterial = m_sharedMaterial = m_renderer->get_material();
    // Has to follow the assignment above, since the alignment padding is taken from
    // m_sharedMaterial.
    MeasurePadding();
}
// Same sequence as SetFontMaterial, but through the shared material accessors and without changing
// m_fontMaterial.
void Glyphwell::SetSharedFontMaterial(TevloEngine::Material* mat)
{
    if (m_renderer == nullptr)
        m_renderer = get_gameObject()->GetComponent<TevloEngine::Renderer>();
    ScriptNullCheck(m_renderer)->set_sharedMaterial(mat);
    m_sharedMaterial = m_renderer->get_sharedMaterial();
    MeasurePadding();
}

// Stored first and then applied, in the same way as the sorting layer; Awake repeats the call with
// the stored value.
void Glyphwell::set_sortingOrder(int32_t value)
{
    m_sortingOrder = value;
    ScriptNullCheck(m_renderer)->set_sortingOrder(value);
}

// The component is looked up only when the flag turns on and is dropped when it turns off, so
// m_advancedLayoutComponent is not kept while the flag is false. Setting the same value again does
// not repeat the lookup.
void Glyphwell::set_isAdvancedLayoutComponentPresent(bool value)
{
    if (m_isAdvanceLayoutComponentPresent == value)
        return;
    m_advancedLayoutComponent = value ? get_gameObject()->GetComponent<Glyx_AdvancedLayout>() : nullptr;
    havePropertiesChanged = true;
    m_isAdvanceLayoutComponentPresent = value;
}

// Creates fresh working storage for Awake and replaces whatever these fields held, including the
// text info and its line records. Calling it later would discard the characters already converted,
// so a new conversion would have to follow.
void Glyphwell::AllocateBuffers()
{
    m_char_buffer = NewArray<int32_t>(m_max_characters);
    m_cached_GlyphInfo = NewObject<GlyphInfo>();
    // An empty array instead of null, so its length can be read before the first mesh is built.
    m_vertices = NewArray<Vector3>(0);
    m_isFirstAllocation = true;
    m_textInfo = NewObject<TextInfo>();
    m_fontAssetArray = NewArray<GlyphwellFont*>(16);
    m_textInfo->lineInfo = NewArray<LineInfo>(m_max_numberOfLines);
    m_textInfo->meshInfo = {};
}

// Prepares the component in a fixed order: renderer and transform, mesh filter and mesh, font,
// buffers, and then a first build. The font step needs the renderer for its material, and the
// build needs everything before it.
void Glyphwell::Awake()
{
    m_advancedLayoutComponent = get_gameObject()->GetComponent<Glyx_AdvancedLayout>();
    max_LineWrapLength = 999.0f;
    m_renderer = get_gameObject()->GetComponent<TevloEngine::Renderer>();
    // A missing renderer is tolerated here; the sorting values stay in their fields and are just
    // not applied.
    if (m_renderer != nullptr)
    {
        m_renderer->set_sortingLayerID(m_sortingLayerID);
        m_renderer->set_sortingOrder(m_sortingOrder);
    }
    m_transform = get_transform();
    m_meshFilter = get_gameObject()->GetComponent<TevloEngine::MeshFilter>();
    // The mesh needs a filter to be shown, so one is added when the object has none.
    if (m_meshFilter == nullptr)
        m_meshFilter = get_gameObject()->AddComponent<TevloEngine::MeshFilter>();
    // An existing mesh is kept, and neither its flags nor the filter's mesh are set again in that
    // case.
    if (m_mesh == nullptr)
    {
        m_mesh = static_cast<TevloEngine::Mesh*>(ScriptObjectNew(ScriptClassSlot<TevloEngine::Mesh>::klass));
        ScriptNullCheck(m_mesh)->Construct();
        m_mesh->set_hideFlags(TevloEngine::HideFlags(13));
        m_meshFilter->set_mesh(m_mesh);
    }
    m_meshFilter->set_hideFlags(TevloEngine::HideFlags(2));
    LoadFontAsset();
    AllocateBuffers();
    // Still null only when LoadFontAsset could not find the default font either. Awake then ends
    // before the first build, with the mesh and buffers already in place, so a font assigned later
    // can be used.
    if (m_fontAsset == nullptr)
    {
        TevloEngine::Debug::LogWarning(Text("Please assign a Font Asset to this " + NameOf(m_transform) + " gameobject."));
        return;
    }
    // Both flags are needed: havePropertiesChanged gets past the early return in
    // OnWillRenderObject, and isInputParsingRequired makes it fill the newly allocated
    // m_char_buffer. The direct call builds the text now and does not wait for the first render.
    isInputParsingRequired = havePropertiesChanged = true;
    OnWillRenderObject();
}

// Only raises flags; the work is done by the next OnWillRenderObject.
void Glyphwell::Reset() { isInputParsingRequired = havePropertiesChanged = true; }

// Rebuilds before returning, so a caller can read the new mesh information straight away. Input is
// converted again only if another flag asks for it, which makes this cheaper than assigning the
// text anew.
void Glyphwell::ForceMeshUpdate()
{
    havePropertiesChanged = true;
    OnWillRenderObject();
}

// Refreshes both padding values from the materials in use. The first depends on all the renderer's
// shared materials, the extra padding option and whether bold is used; the second depends on
// m_sharedMaterial alone. Callers therefore update m_sharedMaterial first. Without a renderer both
// values stay as they were.
void Glyphwell::MeasurePadding()
{
    if (m_renderer == nullptr)
        return;
    m_padding = ShaderUtilities::GetPaddingOf(m_renderer->get_sharedMaterials(), m_enableExtraPadding, m_isUsingBold);
    if (m_sharedMaterial != nullptr)
        m_alignmentPadding = ShaderUtilities::GetFontExtentOf(m_sharedMaterial);
}

// For use after a material was edited from outside: measures again and marks a rebuild, which
// MeasurePadding does not do by itself.
void Glyphwell::UpdateMeshPadding()
{
    MeasurePadding();
    havePropertiesChanged = true;
}

// Makes sure there is a font with its tables built, settles which material the renderer uses, and
// refreshes the padding and the underline glyph. With no font assigned it loads a default one and
// always takes that font's material. With a font assigned it may keep the renderer's present
// material. It does not mark a rebuild, so callers such as set_font do that.
void Glyphwell::LoadFontAsset()
{
    // Only the branch for an assigned font can turn this on; text using the default font casts no
    // shadows.
    bool castShadows = false;
    if (m_fontAsset == nullptr)
    {
        m_fontAsset = static_cast<GlyphwellFont*>(TevloEngine::AsClassOrNull(
            TevloEngine::Resources::Load(Text("Fonts/ARIAL SDF"), TevloEngine::TypeOf<GlyphwellFont>()),
            ScriptClassSlot<GlyphwellFont>::klass));
        // Nothing below can work without a font, so the renderer, the padding and the material
        // list are left untouched.
        if (m_fontAsset == nullptr)
        {
            TevloEngine::Debug::LogWarning(Text("There is no Font Asset assigned to " + NameOf(get_gameObject()) + "."));
            return;
        }
        if (m_fontAsset->m_characterDictionary == nullptr)
        {
            TevloEngine::Debug::Log(Text("Dictionary is Null!"));
            // Without its tables the font draws nothing; build them.
            m_fontAsset->ReadFontDefinition();
        }
        // The default font brings its own material, which replaces the renderer's without any
        // comparison.
        if (m_renderer != nullptr)
            m_renderer->set_sharedMaterial(m_fontAsset->material);
        m_sharedMaterial = m_fontAsset->material;
        // The same value SetShaderType writes for text that is not an overlay.
        if (m_sharedMaterial != nullptr)
            m_sharedMaterial->SetFloatByName(Text("_ZTestMode"), 4.0f);
    }
    else
    {
        // The tables are built on first use and kept on the font, so later loads of the same font
        // skip this step.
        if (m_fontAsset->m_characterDictionary == nullptr)
            m_fontAsset->ReadFontDefinition();
        TevloEngine::Material* current = m_renderer != nullptr ? m_renderer->get_sharedMaterial() : nullptr;
        // The present material is kept when its texture is this font's atlas, so a material
        // customised for the font survives a reload. With atlas id 40 and texture id 40 it stays;
        // with texture id 41 it is replaced by the font's own. Any missing piece, be it renderer,
        // material, texture or atlas, also leads to the font's own material. The null tests come
        // before the calls that rely on them.
        const bool keep = current != nullptr && current->get_mainTexture() != nullptr && m_fontAsset->atlas != nullptr &&
            current->GetTexture(ShaderUtilities::ID_MainTex) != nullptr &&
            m_fontAsset->atlas->GetInstanceID() == current->GetTexture(ShaderUtilities::ID_MainTex)->GetInstanceID();
        if (!keep && m_renderer != nullptr)
            m_renderer->set_sharedMaterial(m_fontAsset->material);
        // Set even without a renderer, in which case keep is false and the field takes the font's
        // material.
        m_sharedMaterial = keep ? current : m_fontAsset->material;
        if (m_sharedMaterial != nullptr)
        {
            m_sharedMaterial->SetFloatByName(Text("_ZTestMode"), 4.0f);
            // More than one pass turns shadow casting on: a material with 2 passes casts shadows,
            // one with a single pass does not.
            castShadows = m_sharedMaterial->get_passCount() > 1;
        }
    }
    if (m_renderer != nullptr)
    {
        m_renderer->set_receiveShadows(false);
        m_renderer->set_castShadows(castShadows);
    }
    // Placed after the material has been chosen, because both the renderer's materials and
    // m_sharedMaterial feed the measurement.
    MeasurePadding();
    // 95 is the character code of the underscore, whose glyph is used for underlines. A font
    // without it still loads, and the log entry is the only sign.
    if (GlyphInfo* underline = FindGlyph(m_fontAsset->m_characterDictionary, 95))
        m_cached_Underline_GlyphInfo = underline;
    else
        TevloEngine::Debug::Log(
            Text("Underscore character wasn't found in the current Font Asset. No characters assigned for Underline."));
    ListAdd(m_sharedMaterials, m_sharedMaterial);
}

// Writes the outline width to the renderer's material, limited to 0..1: -0.2 becomes 0, 0.3 stays
// and 1.7 becomes 1. It neither stores the width nor marks a rebuild; set_outlineWidth does both.
void Glyphwell::SetOutlineThickness(float thickness)
{
    thickness = thickness < 0.0f ? 0.0f : (thickness > 1.0f ? 1.0f : thickness);
    TevloEngine::Material* m = ScriptNullCheck(m_renderer)->get_material();
    if (m != nullptr)
        m->SetFloat(ShaderUtilities::ID_OutlineWidth, thickness);
    // Replaced on every call, whereas the two colour methods below fill m_fontMaterial only when
    // it is empty.
    m_fontMaterial = m;
}

// Writes to the material only; set_faceColor keeps the field and marks the rebuild. A script
// calling this directly changes what is drawn without changing the value get_faceColor works from.
void Glyphwell::SetFaceColor(Color32 color)
{
    TevloEngine::Material* m = ScriptNullCheck(m_renderer)->get_material();
    if (m != nullptr)
        m->SetColorByName(Text("_FaceColor"), ColorVector(color));
    // A material remembered earlier, for example by SetFontMaterial, is kept.
    if (m_fontMaterial == nullptr)
        m_fontMaterial = m;
}

void Glyphwell::SetOutlineColor(Color32 color)
{
    TevloEngine::Material* m = ScriptNullCheck(m_renderer)->get_material();
    if (m != nullptr)
        m->SetColorByName(Text("_OutlineColor"), ColorVector(color));
    if (m_fontMaterial == nullptr)
        m_fontMaterial = m;
}

// Applies m_isOverlay to the renderer's material by switching the depth test mode and the render
// queue together. Overlay text gets 8 and 4000, other text 4 and -1.
void Glyphwell::SetShaderType()
{
    TevloEngine::Material* m = ScriptNullCheck(m_renderer)->get_material();
    if (m != nullptr)
    {
        m->SetFloatByName(Text("_ZTestMode"), m_isOverlay ? 8.0f : 4.0f);
        m->set_renderQueue(m_isOverlay ? 4000 : -1);
    }
    // Remembers the material that was just changed, so later reads of m_sharedMaterial, such as
    // those in MeasurePadding, refer to the same one.
    m_sharedMaterial = m;
}

// Writes 0 as the perspective filter for orthographic text and 0.875 otherwise. It works on
// m_sharedMaterial, so a font or material must have been loaded first.
void Glyphwell::SetPerspectiveCorrection()
{
    ScriptNullCheck(m_sharedMaterial)->SetFloat(ShaderUtilities::ID_PerspectiveFilter, m_isOrthographic ? 0.0f : 0.875f);
}

// Script by-reference parameters arrive as pointers, so the pointer is checked and then
// dereferenced for the native version. The other entry points with pointer parameters follow the
// same pattern.
void Glyphwell::StringToCharArrayRef(ScriptString* text, ScriptArrayOf<int32_t>** chars)
{
    StringToCharArray(text, *ScriptNullCheck(chars));
}

void Glyphwell::SetTextArrayToCharArrayRef(ScriptArrayOf<char16_t>* charArray, ScriptArrayOf<int32_t>** charBuffer)
{
    // The count comes from m_charArray_Length, which SetText maintains, and not from the length of
    // the array passed in.
    SetTextArrayToCharArray(charArray, m_charArray_Length, *ScriptNullCheck(charBuffer));
}

// Writes into the component's own m_input_CharArray. The native helper gets a bare pointer, so the
// array's length is passed beside it as the limit.
void Glyphwell::AddFloatToCharArrayRef(float number, int32_t* index, int32_t precision)
{
    ScriptNullCheck(m_input_CharArray);
    AddFloatToCharArray(number, m_input_CharArray->Data(), int32_t(ScriptArrayLength(m_input_CharArray)), *ScriptNullCheck(index), precision);
}

// The unnamed last parameter is accepted and ignored; it keeps the script signature in line with
// that of the float version.
void Glyphwell::AddIntToCharArrayRef(int32_t number, int32_t* index, int32_t)
{
    ScriptNullCheck(m_input_CharArray);
    AddIntToCharArray(number, m_input_CharArray->Data(), int32_t(ScriptArrayLength(m_input_CharArray)), *ScriptNullCheck(index));
}

// Checks the start position before the tag parser sees the raw data, and returns the parser's
// verdict.
bool Glyphwell::ValidateHtmlTagRef(ScriptArrayOf<int32_t>* chars, int32_t startIndex, int32_t* endIndex)
{
    ScriptNullCheck(chars);
    int32_t& end = *ScriptNullCheck(endIndex);
    // Set before the range test, so a rejected start still gives the caller a defined end: with 5
    // entries and a start of 5, the result is false and the end is 5.
    end = startIndex;
    const int32_t length = int32_t(ScriptArrayLength(chars));
    if (startIndex < 0 || startIndex >= length)
        return false;
    return AcceptTag(chars->Data(), length, startIndex, end);
}

int32_t Glyphwell::HexToIntRef(char16_t hex) { return HexToInt(hex); }

// Nine entries, indexes 0 to 8, are the least accepted; an array of 8 raises the exception
// whatever it holds.
TevloEngine::Color32 Glyphwell::HexCharsToColorRef(ScriptArrayOf<char16_t>* hexChars)
{
    // The digits stand at entries 1 to 8 after the '#'.
    if (ScriptArrayLength(ScriptNullCheck(hexChars)) < 9)
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Array index is out of range.");
    return HexCharsToColor(hexChars->Data());
}

// Both ends of the range are inclusive. In an array of 5 entries, 0 to 4 is accepted and 0 to 5
// raises. A range whose start lies after its end is empty and passes unchecked.
float Glyphwell::ConvertToFloatRef(ScriptArrayOf<char16_t>* chars, int32_t startIndex, int32_t endIndex,
    int32_t decimalPointIndex)
{
    // Widened to a signed 64-bit value so that the comparison with the signed endIndex is not done
    // in unsigned arithmetic.
    const int64_t length = int64_t(ScriptArrayLength(ScriptNullCheck(chars)));
    if (startIndex <= endIndex && (startIndex < 0 || endIndex >= length))
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Array index is out of range.");
    return ConvertToFloat(chars->Data(), startIndex, endIndex, decimalPointIndex);
}

TevloEngine::Vector2 Glyphwell::PackUVRef(float x, float y, float scale) { return PackUV(x, y, scale); }

void Glyphwell::DrawUnderlineMeshRef(Vector3 start, Vector3 end, int32_t* index)
{
    // When the native call returns false the whole mesh is generated again. A script gets no sign
    // of which of the two happened, as the method returns nothing.
    if (!DrawUnderlineMesh(start, end, *ScriptNullCheck(index)))
        GenerateTextMesh();
}

// Formats text with up to three numbers into m_input_CharArray and makes that array the input.
// Formatting receives the text and arguments recorded from the previous call through the record.
void Glyphwell::SetText(ScriptString* text, float arg0, float arg1, float arg2)
{
    // The record reaches the component also when formatting raises: what
    // was recorded before the failure stays recorded.
    struct WriteBack
    {
        Glyphwell& self;
        TextFormatRecord record;
        // Being a destructor, it runs on every way out: success, the early return, and an
        // exception passing through.
        ~WriteBack()
        {
            self.old_text = record.old_text;
            self.old_arg0 = record.old_arg0;
            self.old_arg1 = record.old_arg1;
            self.old_arg2 = record.old_arg2;
        }
    } back{*this, {old_text, old_arg0, old_arg1, old_arg2}};
    // Formatting works on a copy of the length, so m_charArray_Length changes only after it has
    // succeeded.
    int32_t length = m_charArray_Length;
    const bool formatted = FormatTextWithArguments(text, arg0, arg1, arg2, back.record, m_input_CharArray, length);
    // The length, the input source and the flags stay as they were, so no rebuild is asked for.
    // The record is still written back.
    if (!formatted)
        return;
    m_charArray_Length = length;
    m_inputSource = kInputSetText;
    isInputParsingRequired = havePropertiesChanged = true;
}

// Converts straight into m_char_buffer, with no copy kept elsewhere. When the conversion reports
// false, the source and flags are left alone.
void Glyphwell::SetCharArray(ScriptArrayOf<char16_t>* charArray)
{
    if (!CharArrayToCharBuffer(charArray, m_char_buffer))
        return;
    m_inputSource = kInputSetCharArray;
    isInputParsingRequired = havePropertiesChanged = true;
}

// Refills m_char_buffer from the current source. For kInputSetCharArray there is nothing to do,
// because SetCharArray has already put the characters there; that input therefore lasts only as
// long as the buffer does.
void Glyphwell::ConvertInput()
{
    switch (m_inputSource)
    {
    case kInputText:
        StringToCharArray(m_text, m_char_buffer);
        break;
    case kInputSetText:
        SetTextArrayToCharArray(m_input_CharArray, m_charArray_Length, m_char_buffer);
        break;
    default:
        break;
    }
}

// Does the pending work before the object is drawn. With no flag raised and no change of scale it
// returns early, so calling it every frame costs little. ForceMeshUpdate and Awake also call it
// directly.
void Glyphwell::OnWillRenderObject()
{
    if (m_transform != nullptr && m_transform->get_hasChanged())
    {
        // Cleared before the scale is compared, so a mere move or rotation is acknowledged without
        // a rebuild. Going from scale (1, 1, 1) to (2, 2, 2) does cause one.
        m_transform->set_hasChanged(false);
        const Vector3 scale = m_transform->get_lossyScale();
        if (Vector3::op_Inequality(scale, m_lossyScale))
        {
            havePropertiesChanged = true;
            m_lossyScale = scale;
        }
    }
    // The font carries its own change flag, so editing a font rebuilds the text even when no
    // property of the component was touched.
    const bool fontChanged = m_fontAsset != nullptr && m_fontAsset->propertiesChanged;
    // hasFontAssetChanged is not tested here: code that raises it must raise havePropertiesChanged
    // too for the reload to happen.
    if (!havePropertiesChanged && !fontChanged)
        return;
    if (hasFontAssetChanged || fontChanged)
    {
        LoadFontAsset();
        hasFontAssetChanged = false;
        // Without a font, renderer or material there is nothing to draw. The return comes before
        // havePropertiesChanged and the font's flag are cleared, so the next call tries again.
        if (m_fontAsset == nullptr || m_renderer == nullptr || m_renderer->get_sharedMaterial() == nullptr)
            return;
        m_fontAsset->propertiesChanged = false;
    }
    // Conversion is skipped for changes such as colour or alignment, which reuse the characters
    // already in the buffer. A wrapping change counts only while wrapping is on, whereas an
    // explicit request always counts.
    if ((m_enableWordWrapping && isAffectingWordWrapping) || isInputParsingRequired)
    {
        isInputParsingRequired = false;
        ConvertInput();
    }
    GenerateTextMesh();
    // Cleared after generation, so a flag raised while the mesh is being generated is cleared with
    // it.
    havePropertiesChanged = false;
}

// Describes the enums and then the component class to the script runtime. The quoted names are
// what scripts look up, so they must stay the same when a C++ member is renamed.
void RegisterTextComponentClass(ScriptImage* image)
{
    // Stored as their integers, as an int field was before them.
    ScriptRegisterEnum<AlignmentTypes>(image, "Glyx", "AlignmentTypes",
        {{"Left", kAlignLeft}, {"Center", kAlignCenter}, {"Right", kAlignRight}, {"Justified", kAlignJustified}});
    ScriptRegisterEnum<AnchorPositions>(image, "Glyx", "AnchorPositions",
        {{"TopLeft", kAnchorTopLeft}, {"Top", kAnchorTop}, {"TopRight", kAnchorTopRight}, {"Left", kAnchorLeft},
            {"Center", kAnchorCenter}, {"Right", kAnchorRight}, {"BottomLeft", kAnchorBottomLeft}, {"Bottom", kAnchorBottom},
            {"BottomRight", kAnchorBottomRight}, {"BaseLine", kAnchorBaseLine}});
    // The three style flags give seven combinations, and each has a name of its own beside Normal,
    // so a combined style can also be picked by name.
    ScriptRegisterEnum<FontStyles>(image, "Glyx", "FontStyles",
        {{"Normal", kFontStyleNormal}, {"Bold", kFontStyleBold}, {"Italic", kFontStyleItalic}, {"Underline", kFontStyleUnderline},
            {"BoldItalic", FontStyles(kFontStyleBold | kFontStyleItalic)},
            {"BoldUnderline", FontStyles(kFontStyleBold | kFontStyleUnderline)},
            {"ItalicUnderline", FontStyles(kFontStyleItalic | kFontStyleUnderline)},
            {"BoldItalicUnderline", FontStyles(kFontStyleBold | kFontStyleItalic | kFontStyleUnderline)}});
    ScriptRegisterEnum<TextureMappingOptions>(image, "Glyx", "TextureMappingOptions",
        {{"Character", kMappingCharacter}, {"Line", kMappingLine}, {"Paragraph", kMappingParagraph},
            {"MatchAspect", kMappingMatchAspect}});
    // The slash marks the enum as nested in the Glyphwell class. m_inputSource is a serialized
    // field of this type, so renumbering the constants would change the meaning of stored values.
    ScriptRegisterEnum<TextInputSources>(image, "Glyx", "Glyphwell/TextInputSources",
        {{"Text", kInputText}, {"SetText", kInputSetText}, {"SetCharArray", kInputSetCharArray}});
    ScriptRegisterEnum<MaskingTypes>(image, "Glyx", "MaskingTypes", {{"MaskOff", kMaskOff}, {"MaskHard", kMaskHard}, {"MaskSoft", kMaskSoft}});
    ScriptRegisterEnum<MaskingOffsetMode>(image, "Glyx", "MaskingOffsetMode",
        {{"Percentage", kMaskOffsetPercentage}, {"Pixel", kMaskOffsetPixel}});
    // Each FieldRecord belongs to the Field just before it, so moving a field means moving its
    // record too; fields such as m_anchorDampening have none. Fields given with two member
    // pointers, such as m_xAdvance, live inside m_tagState but appear to scripts as direct fields
    // of the component. The Ref methods are registered without that suffix, and the three SetText
    // versions share one name as overloads that differ in their parameters.
    ScriptClassBuilder<Glyphwell>(image, "Glyx", "Glyphwell", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<TevloEngine::MeshRenderer>))
        .Record(RequireComponentRecord(&ScriptClassOf<TevloEngine::MeshFilter>))
        .Record(AddComponentMenuRecord("Mesh/Glyphwell"))
        .Record(ExecuteInEditModeRecord())
        .Field("m_text", &Glyphwell::m_text, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_fontAsset", &Glyphwell::m_fontAsset, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_fontColor", &Glyphwell::m_fontColor, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_faceColor", &Glyphwell::m_faceColor, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_outlineColor", &Glyphwell::m_outlineColor, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_fontSize", &Glyphwell::m_fontSize, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_characterSpacing", &Glyphwell::m_characterSpacing, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_lineLength", &Glyphwell::m_lineLength, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_textRectangle", &Glyphwell::m_textRectangle, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_lineSpacing", &Glyphwell::m_lineSpacing, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_anchor", &Glyphwell::m_anchor, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_lineJustification", &Glyphwell::m_lineJustification, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_enableKerning", &Glyphwell::m_enableKerning, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_anchorDampening", &Glyphwell::m_anchorDampening, kScriptFieldPrivate)
        .Field("m_overrideHtmlColors", &Glyphwell::m_overrideHtmlColors, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_enableExtraPadding", &Glyphwell::m_enableExtraPadding, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("checkPaddingRequired", &Glyphwell::checkPaddingRequired, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_enableWordWrapping", &Glyphwell::m_enableWordWrapping, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_wordWrappingRatios", &Glyphwell::m_wordWrappingRatios, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_horizontalMapping", &Glyphwell::m_horizontalMapping, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_verticalMapping", &Glyphwell::m_verticalMapping, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("isAffectingWordWrapping", &Glyphwell::isAffectingWordWrapping, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("isInputParsingRequired", &Glyphwell::isInputParsingRequired, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("havePropertiesChanged", &Glyphwell::havePropertiesChanged, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("hasFontAssetChanged", &Glyphwell::hasFontAssetChanged, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_isRichText", &Glyphwell::m_isRichText, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_inputSource", &Glyphwell::m_inputSource, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_fontMaterial", &Glyphwell::m_fontMaterial, kScriptFieldPrivate)
        .Field("m_sharedMaterial", &Glyphwell::m_sharedMaterial, kScriptFieldPrivate)
        .Field("m_isOverlay", &Glyphwell::m_isOverlay, kScriptFieldPrivate)
        .Field("m_outlineWidth", &Glyphwell::m_outlineWidth, kScriptFieldPrivate)
        .Field("m_currentFontSize", &Glyphwell::m_currentFontSize, kScriptFieldPrivate)
        .Field("old_text", &Glyphwell::old_text, kScriptFieldPrivate)
        .Field("old_arg0", &Glyphwell::old_arg0, kScriptFieldPrivate)
        .Field("old_arg1", &Glyphwell::old_arg1, kScriptFieldPrivate)
        .Field("old_arg2", &Glyphwell::old_arg2, kScriptFieldPrivate)
        .Field("m_fontIndex", &Glyphwell::m_fontIndex, kScriptFieldPrivate)
        .Field("m_fontScale", &Glyphwell::m_fontScale, kScriptFieldPrivate)
        .Field("m_isRecalculateScaleRequired", &Glyphwell::m_tagState, &RichTextState::isRecalculateScaleRequired, kScriptFieldPrivate)
        .Field("m_lossyScale", &Glyphwell::m_lossyScale, kScriptFieldPrivate)
        .Field("m_xAdvance", &Glyphwell::m_tagState, &RichTextState::xAdvance, kScriptFieldPrivate)
        .Field("m_text_buffer", &Glyphwell::m_text_buffer, kScriptFieldPrivate)
        .Field("max_LineWrapLength", &Glyphwell::max_LineWrapLength, kScriptFieldPrivate)
        .Field("m_anchorOffset", &Glyphwell::m_anchorOffset, kScriptFieldPrivate)
        .Field("m_textInfo", &Glyphwell::m_textInfo, kScriptFieldPrivate)
        .Field("m_htmlTag", &Glyphwell::m_htmlTag, kScriptFieldPrivate)
        .Field("m_renderer", &Glyphwell::m_renderer, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_meshFilter", &Glyphwell::m_meshFilter, kScriptFieldPrivate)
        .Field("m_mesh", &Glyphwell::m_mesh, kScriptFieldPrivate)
        .Field("m_transform", &Glyphwell::m_transform, kScriptFieldPrivate)
        .Field("m_htmlColor", &Glyphwell::m_tagState, &RichTextState::htmlColor, kScriptFieldPrivate)
        .Field("m_style", &Glyphwell::m_tagState, &RichTextState::style, kScriptFieldPrivate)
        .Field("m_tabSpacing", &Glyphwell::m_tagState, &RichTextState::tabSpacing, kScriptFieldPrivate)
        .Field("m_spacing", &Glyphwell::m_tagState, &RichTextState::spacing, kScriptFieldPrivate)
        .Field("m_spacePositions", &Glyphwell::m_spacePositions, kScriptFieldPrivate)
        .Field("m_baselineOffset", &Glyphwell::m_tagState, &RichTextState::baselineOffset, kScriptFieldPrivate)
        .Field("m_padding", &Glyphwell::m_padding, kScriptFieldPrivate)
        .Field("m_alignmentPadding", &Glyphwell::m_alignmentPadding, kScriptFieldPrivate)
        .Field("m_isUsingBold", &Glyphwell::m_isUsingBold, kScriptFieldPrivate)
        .Field("k_InfinityVector", &Glyphwell::k_InfinityVector, kScriptFieldPrivate)
        .Field("m_isFirstAllocation", &Glyphwell::m_isFirstAllocation, kScriptFieldPrivate)
        .Field("m_max_characters", &Glyphwell::m_max_characters, kScriptFieldPrivate)
        .Field("m_max_numberOfLines", &Glyphwell::m_max_numberOfLines, kScriptFieldPrivate)
        .Field("m_char_buffer", &Glyphwell::m_char_buffer, kScriptFieldPrivate)
        .Field("m_input_CharArray", &Glyphwell::m_input_CharArray, kScriptFieldPrivate)
        .Field("m_charArray_Length", &Glyphwell::m_charArray_Length, kScriptFieldPrivate)
        .Field("k_Power", &Glyphwell::k_Power, kScriptFieldPrivate)
        .Field("m_cached_GlyphInfo", &Glyphwell::m_cached_GlyphInfo, kScriptFieldPrivate)
        .Field("m_cached_Underline_GlyphInfo", &Glyphwell::m_cached_Underline_GlyphInfo, kScriptFieldPrivate)
        .Field("m_SaveWordWrapState", &Glyphwell::m_SaveWordWrapState, kScriptFieldPrivate)
        .Field("m_vertices", &Glyphwell::m_vertices, kScriptFieldPrivate)
        .Field("m_normals", &Glyphwell::m_normals, kScriptFieldPrivate)
        .Field("m_tangents", &Glyphwell::m_tangents, kScriptFieldPrivate)
        .Field("m_uvs", &Glyphwell::m_uvs, kScriptFieldPrivate)
        .Field("m_uv2s", &Glyphwell::m_uv2s, kScriptFieldPrivate)
        .Field("m_vertColors", &Glyphwell::m_vertColors, kScriptFieldPrivate)
        .Field("m_triangles", &Glyphwell::m_triangles, kScriptFieldPrivate)
        .Field("m_default_bounds", &Glyphwell::m_default_bounds, kScriptFieldPrivate)
        .Field("m_ignoreCulling", &Glyphwell::m_ignoreCulling, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_isOrthographic", &Glyphwell::m_isOrthographic, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_sortingLayerID", &Glyphwell::m_sortingLayerID, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_sortingOrder", &Glyphwell::m_sortingOrder, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_maxVisibleCharacters", &Glyphwell::m_maxVisibleCharacters, kScriptFieldPrivate)
        .Field("m_maxVisibleLines", &Glyphwell::m_maxVisibleLines, kScriptFieldPrivate)
        .Field("m_fontAssetArray", &Glyphwell::m_fontAssetArray, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_sharedMaterials", &Glyphwell::m_sharedMaterials, kScriptFieldPrivate)
        .Field("m_selectedFontAsset", &Glyphwell::m_selectedFontAsset, kScriptFieldPrivate)
        .Field("m_advancedLayoutComponent", &Glyphwell::m_advancedLayoutComponent, kScriptFieldPrivate)
        .Field("m_isAdvanceLayoutComponentPresent", &Glyphwell::m_isAdvanceLayoutComponentPresent, kScriptFieldPrivate)
        .Field("m_meshInfo", &Glyphwell::m_meshInfo, kScriptFieldPrivate)
        .Method<&Glyphwell::get_text>("get_text")
        .Method<&Glyphwell::set_text>("set_text")
        .Method<&Glyphwell::get_font>("get_font")
        .Method<&Glyphwell::set_font>("set_font")
        .Method<&Glyphwell::get_color>("get_color")
        .Method<&Glyphwell::set_color>("set_color")
        .Method<&Glyphwell::get_faceColor>("get_faceColor")
        .Method<&Glyphwell::set_faceColor>("set_faceColor")
        .Method<&Glyphwell::get_outlineColor>("get_outlineColor")
        .Method<&Glyphwell::set_outlineColor>("set_outlineColor")
        .Method<&Glyphwell::get_outlineWidth>("get_outlineWidth")
        .Method<&Glyphwell::set_outlineWidth>("set_outlineWidth")
        .Method<&Glyphwell::get_fontSize>("get_fontSize")
        .Method<&Glyphwell::set_fontSize>("set_fontSize")
        .Method<&Glyphwell::get_characterSpacing>("get_characterSpacing")
        .Method<&Glyphwell::set_characterSpacing>("set_characterSpacing")
        .Method<&Glyphwell::get_lineLength>("get_lineLength")
        .Method<&Glyphwell::set_lineLength>("set_lineLength")
        .Method<&Glyphwell::get_lineSpacing>("get_lineSpacing")
        .Method<&Glyphwell::set_lineSpacing>("set_lineSpacing")
        .Method<&Glyphwell::get_anchor>("get_anchor")
        .Method<&Glyphwell::set_anchor>("set_anchor")
        .Method<&Glyphwell::get_alignment>("get_alignment")
        .Method<&Glyphwell::set_alignment>("set_alignment")
        .Method<&Glyphwell::get_enableKerning>("get_enableKerning")
        .Method<&Glyphwell::set_enableKerning>("set_enableKerning")
        .Method<&Glyphwell::get_richText>("get_richText")
        .Method<&Glyphwell::set_richText>("set_richText")
        .Method<&Glyphwell::get_overrideColorTags>("get_overrideColorTags")
        .Method<&Glyphwell::set_overrideColorTags>("set_overrideColorTags")
        .Method<&Glyphwell::get_extraPadding>("get_extraPadding")
        .Method<&Glyphwell::set_extraPadding>("set_extraPadding")
        .Method<&Glyphwell::get_enableWordWrapping>("get_enableWordWrapping")
        .Method<&Glyphwell::set_enableWordWrapping>("set_enableWordWrapping")
        .Method<&Glyphwell::get_isOrthographic>("get_isOrthographic")
        .Method<&Glyphwell::set_isOrthographic>("set_isOrthographic")
        .Method<&Glyphwell::get_maxVisibleCharacters>("get_maxVisibleCharacters")
        .Method<&Glyphwell::set_maxVisibleCharacters>("set_maxVisibleCharacters")
        .Method<&Glyphwell::get_maxVisibleLines>("get_maxVisibleLines")
        .Method<&Glyphwell::set_maxVisibleLines>("set_maxVisibleLines")
        .Method<&Glyphwell::get_isOverlay>("get_isOverlay")
        .Method<&Glyphwell::set_isOverlay>("set_isOverlay")
        .Method<&Glyphwell::get_sortingOrder>("get_sortingOrder")
        .Method<&Glyphwell::set_sortingOrder>("set_sortingOrder")
        .Method<&Glyphwell::set_isAdvancedLayoutComponentPresent>("set_isAdvancedLayoutComponentPresent")
        .Method<&Glyphwell::get_anchorDampening>("get_anchorDampening")
        .Method<&Glyphwell::set_anchorDampening>("set_anchorDampening")
        .Method<&Glyphwell::get_horizontalMapping>("get_horizontalMapping")
        .Method<&Glyphwell::set_horizontalMapping>("set_horizontalMapping")
        .Method<&Glyphwell::get_verticalMapping>("get_verticalMapping")
        .Method<&Glyphwell::set_verticalMapping>("set_verticalMapping")
        .Method<&Glyphwell::get_ignoreVisibility>("get_ignoreVisibility")
        .Method<&Glyphwell::set_ignoreVisibility>("set_ignoreVisibility")
        .Method<&Glyphwell::get_textRectangle>("get_textRectangle")
        .Method<&Glyphwell::set_textRectangle>("set_textRectangle")
        .Method<&Glyphwell::get_sortingLayerID>("get_sortingLayerID")
        .Method<&Glyphwell::set_sortingLayerID>("set_sortingLayerID")
        .Method<&Glyphwell::get_fontMaterial>("get_fontMaterial")
        .Method<&Glyphwell::set_fontMaterial>("set_fontMaterial")
        .Method<&Glyphwell::get_fontSharedMaterial>("get_fontSharedMaterial")
        .Method<&Glyphwell::set_fontSharedMaterial>("set_fontSharedMaterial")
        .Method<&Glyphwell::get_characterInfo>("get_characterInfo")
        .Method<&Glyphwell::get_meshInfo>("get_meshInfo")
        .Method<&Glyphwell::get_bounds>("get_bounds")
        .Method<&Glyphwell::get_spacePositions>("get_spacePositions")
        .Method<&Glyphwell::SetFontMaterial>("SetFontMaterial")
        .Method<&Glyphwell::SetSharedFontMaterial>("SetSharedFontMaterial")
        .Method<&Glyphwell::get_textInfo>("get_textInfo")
        .Method<&Glyphwell::get_mesh>("get_mesh")
        .Method<&Glyphwell::Construct>(".ctor")
        .Method<&Glyphwell::Awake>("Awake", kScriptMethodPrivate)
        .Method<&Glyphwell::OnEnable>("OnEnable", kScriptMethodPrivate)
        .Method<&Glyphwell::OnDisable>("OnDisable", kScriptMethodPrivate)
        .Method<&Glyphwell::OnDestroy>("OnDestroy", kScriptMethodPrivate)
        .Method<&Glyphwell::Reset>("Reset", kScriptMethodPrivate)
        .Method<&Glyphwell::OnWillRenderObject>("OnWillRenderObject", kScriptMethodPrivate)
        .Method<&Glyphwell::SetText>("SetText")
        .Method<&Glyphwell::SetText1>("SetText")
        .Method<&Glyphwell::SetText2>("SetText")
        .Method<&Glyphwell::SetCharArray>("SetCharArray")
        .Method<&Glyphwell::ForceMeshUpdate>("ForceMeshUpdate")
        .Method<&Glyphwell::ScheduleUpdate>("ScheduleUpdate")
        .Method<&Glyphwell::UpdateMask>("UpdateMask")
        .Method<&Glyphwell::UpdateMeshPadding>("UpdateMeshPadding")
        .Method<&Glyphwell::SetOutlineThickness>("SetOutlineThickness")
        .Method<&Glyphwell::SetFaceColor>("SetFaceColor")
        .Method<&Glyphwell::SetOutlineColor>("SetOutlineColor")
        .Method<&Glyphwell::SetShaderType>("SetShaderType")
        .Method<&Glyphwell::GenerateTextMesh>("GenerateTextMesh")
        .Method<&Glyphwell::SetMeshArrays>("SetMeshArrays")
        .Method<&Glyphwell::GetTextInfo>("GetTextInfo")
        .Method<&Glyphwell::UpdateMeshData>("UpdateMeshData")
        .Method<&Glyphwell::UpdateFontAsset>("UpdateFontAsset")
        .Method<&Glyphwell::LoadFontAsset>("LoadFontAsset", kScriptMethodPrivate)
        .Method<&Glyphwell::SetPerspectiveCorrection>("SetPerspectiveCorrection")
        .Method<&Glyphwell::StringToCharArrayRef>("StringToCharArray")
        .Method<&Glyphwell::SetTextArrayToCharArrayRef>("SetTextArrayToCharArray")
        .Method<&Glyphwell::AddFloatToCharArrayRef>("AddFloatToCharArray", kScriptMethodPrivate)
        .Method<&Glyphwell::AddIntToCharArrayRef>("AddIntToCharArray", kScriptMethodPrivate)
        .Method<&Glyphwell::ValidateHtmlTagRef>("ValidateHtmlTag")
        .Method<&Glyphwell::HexToIntRef>("HexToInt")
        .Method<&Glyphwell::HexCharsToColorRef>("HexCharsToColor")
        .Method<&Glyphwell::ConvertToFloatRef>("ConvertToFloat")
        .Method<&Glyphwell::SetArraySizes>("SetArraySizes")
        .Method<&Glyphwell::GetArraySizes>("GetArraySizes")
        .Method<&Glyphwell::ResizeLineExtents>("ResizeLineExtents")
        .Method<&Glyphwell::PackUVRef>("PackUV")
        .Method<&Glyphwell::DrawUnderlineMeshRef>("DrawUnderlineMesh");
}
} // namespace Glyx
