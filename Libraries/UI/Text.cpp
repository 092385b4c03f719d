/*
 * Turns a string and its font settings into canvas vertices and renews them when the font's
 * texture is rebuilt. A changed setting marks the graphic dirty; OnFillVBO then runs the cached
 * TextGenerator and scales its vertices to canvas units, while preferred sizes come from a second
 * generator. FontUpdateTracker lists texts per font in one shared dictionary, and RebuildTextsOf
 * walks a font's list and calls FontTextureChanged on each text. Tracking and untracking both look
 * up the text's current font, so the font may change only between an untrack and the next track.
 */
#include "Libraries/UI/Text.h"
#include <cmath>
#include <unordered_map>
#include <vector>
#include "Libraries/UI/CanvasUpdateRegistry.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace TevloEngine::UI
{
Material* Text::s_DefaultText = nullptr;
ScriptDictionaryOf<Font*, ScriptListOf<Text*>*>* FontUpdateTracker::m_Tracked = nullptr;

namespace
{
using Support::Virtual;

// Limits a size to the range 0 to kMaxFontSize: -5 becomes 0, and a size above the maximum becomes
// the maximum.
int32_t ClampSize(int32_t size) { return size < 0 ? 0 : (size > kMaxFontSize ? kMaxFontSize : size); }

// Creates the dictionary on first use, so callers never have to test m_Tracked themselves.
ScriptHashedCollection* Tracked()
{
    if (FontUpdateTracker::m_Tracked == nullptr)
        FontUpdateTracker::m_Tracked = static_cast<ScriptDictionaryOf<Font*, ScriptListOf<Text*>*>*>(
            ScriptCollectionNew(ScriptTypeOf<ScriptDictionaryOf<Font*, ScriptListOf<Text*>*>*>::Resolve()));
    return ScriptNullCheck(FontUpdateTracker::m_Tracked);
}

// Returns null for a font that has no entry yet. The key is the font pointer itself, passed by
// address as the hashed collection expects.
ScriptListOf<Text*>* ListOf(Font* f)
{
    const int32_t entry = ScriptHashedFind(Tracked(), &f);
    return entry >= 0 ? *static_cast<ScriptListOf<Text*>**>(ScriptHashedValueAt(Tracked(), entry)) : nullptr;
}

// Calls a one-argument method of the script list by its name, so the list does its own growing and
// shifting. The name has to exist on the list's class, because the method found is used at once; a
// return value, such as that of Remove, is dropped.
void CallListMethod(ScriptList* list, const char* name, ScriptObject* item)
{
    void* args[] = {item};
    ScriptMethod* m = ScriptClassFindMethod(list->klass, name, 1, kScriptFindInstance);
    m->thunk(m, list, args);
}

// The walks in progress, by font: whether another rebuild came during one.
struct Walk
{
    // Set by a nested RebuildTextsOf call for the same font and read by the outer call after each
    // pass.
    bool again = false;
};
std::unordered_map<const Font*, Walk>& Walks()
{
    static std::unordered_map<const Font*, Walk> walks;
    return walks;
}
} // namespace

// ---- FontData

FontData FontData::get_defaultFontData()
{
    // Value-initialisation clears what is not set below, so the defaults have no font and best fit
    // is off.
    FontData d{};
    d.m_FontSize = 14;
    d.m_MinSize = 10;
    d.m_MaxSize = 40;
    d.m_Alignment = TextAnchor(0);
    d.m_RichText = true;
    d.m_LineSpacing = 1.0f;
    return d;
}

// Stored data can hold any number, so sizes are brought into range and a NaN or infinite line
// spacing becomes 1 before the values are used.
void FontData::OnAfterDeserialize()
{
    m_FontSize = ClampSize(m_FontSize);
    m_MinSize = ClampSize(m_MinSize);
    m_MaxSize = ClampSize(m_MaxSize);
    if (!std::isfinite(m_LineSpacing))
        m_LineSpacing = 1.0f;
}

// ---- Text

void Text::Construct()
{
    MaskableGraphic::Construct();
    m_FontData = FontData::get_defaultFontData();
    m_Text = ScriptStringNew("");
}

TextGenerator* Text::get_cachedTextGenerator()
{
    if (m_TextCache == nullptr)
    {
        // The text length serves only as the initial capacity. The generator is kept when the text
        // later grows or shrinks, and a text that is empty at this point gets the plain
        // constructor.
        auto* g = Support::NewObject<TextGenerator>();
        if (ScriptStringLength(m_Text) != 0)
            g->ConstructWithCapacity(ScriptStringLength(m_Text));
        else
            g->Construct();
        m_TextCache = g;
    }
    return m_TextCache;
}

// A separate generator for measuring, so that a layout query with other extents does not disturb
// the one whose vertices OnFillVBO reads.
TextGenerator* Text::get_cachedTextGeneratorForLayout()
{
    if (m_TextCacheForLayout == nullptr)
    {
        auto* g = Support::NewObject<TextGenerator>();
        g->Construct();
        m_TextCacheForLayout = g;
    }
    return m_TextCacheForLayout;
}

Material* Text::get_defaultMaterial()
{
    // The material is shared by all texts. The engine's own test for a live object also catches
    // one that has been destroyed, and then it is fetched again.
    if (!Object::op_Implicit(s_DefaultText))
        s_DefaultText = Canvas::GetDefaultCanvasTextMaterial();
    return s_DefaultText;
}

Texture* Text::get_mainTexture()
{
    // The font's texture comes first, since the generated glyphs are drawn from it. If the font,
    // its material or that material's texture is absent, the text's own material is tried, and the
    // white texture is the last resort.
    Font* font = get_font();
    if (Object::op_Implicit(font))
    {
        Material* m = font->get_material();
        if (Object::op_Implicit(m))
            if (Texture* t = m->get_mainTexture(); Object::op_Implicit(t))
                return t;
    }
    if (Object::op_Implicit(m_Material))
        return m_Material->get_mainTexture();
    return s_WhiteTexture;
}

void Text::FontTextureChanged()
{
    if (IsDestroyed())
    {
        // A destroyed text can still be in the list; it takes itself out here and does nothing
        // more.
        FontUpdateTracker::UntrackText(this);
        return;
    }
    // OnFillVBO sets this flag while it populates the generator. Invalidating the generator in the
    // middle of that work would discard the result being made.
    if (m_DisableFontTextureChangedCallback)
        return;
    // This comes before the activity test, so an inactive text also drops its stale result and
    // generates afresh when it is next used.
    get_cachedTextGenerator()->Invalidate();
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    // During a registry rebuild the geometry is renewed at once; outside one it is enough to mark
    // everything dirty and let the next rebuild do the work.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        Virtual<&Graphic::UpdateGeometry>(this);
    else
        SetAllDirtyVirtual();
}

// Shared by the setters whose value can alter both the glyphs and the preferred size.
void Text::MarkChanged()
{
    Virtual<&Graphic::SetVerticesDirty>(this);
    Virtual<&Graphic::SetLayoutDirty>(this);
}

void Text::set_font(Font* value)
{
    // Engine equality: a destroyed font counts as none.
    if (Object::op_Equality(m_FontData.m_Font, value))
        return;
    // UntrackText finds the list through the text's current font, so it must run before the
    // assignment, and TrackText after it. In another order the text would stay in the old font's
    // list and go on hearing about that font.
    FontUpdateTracker::UntrackText(this);
    m_FontData.m_Font = value;
    FontUpdateTracker::TrackText(this);
    SetAllDirtyVirtual();
}

void Text::set_text(ScriptString* value)
{
    if (ScriptStringLength(value) == 0)
    {
        // Going from empty to empty changes nothing. Otherwise a fresh empty string is stored, and
        // this path marks only the vertices dirty.
        if (ScriptStringLength(m_Text) == 0)
            return;
        m_Text = ScriptStringNew("");
        Virtual<&Graphic::SetVerticesDirty>(this);
        return;
    }
    // Strings are compared by content, not by reference. The lengths are compared first, which
    // also keeps memcmp within both buffers; for \"abc\" it then compares 3 times 2, so 6 bytes.
    if (ScriptStringLength(m_Text) == value->length &&
        std::memcmp(ScriptStringChars(m_Text), ScriptStringChars(value), size_t(value->length) * sizeof(char16_t)) == 0)
        return;
    m_Text = value;
    MarkChanged();
}

void Text::set_fontSize(int32_t value)
{
    // SetStruct stores the value and reports whether it differed, so setting the same size again
    // causes no rebuild. The other setters that use it work the same way.
    if (SetPropertyUtility::SetStruct(m_FontData.m_FontSize, value))
        MarkChanged();
}
void Text::set_alignment(TextAnchor value)
{
    if (SetPropertyUtility::SetStruct(m_FontData.m_Alignment, value))
        MarkChanged();
}
void Text::set_supportRichText(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FontData.m_RichText, value))
        MarkChanged();
}
void Text::set_resizeTextForBestFit(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FontData.m_BestFit, value))
        MarkChanged();
}
void Text::set_resizeTextMinSize(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_FontData.m_MinSize, value))
        MarkChanged();
}
void Text::set_resizeTextMaxSize(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_FontData.m_MaxSize, value))
        MarkChanged();
}
void Text::set_lineSpacing(float value)
{
    // NaN is unequal to everything, itself included, so the equality test alone would let it
    // through. Values that are not finite are ignored and the old spacing stays.
    if (m_FontData.m_LineSpacing == value || !std::isfinite(value))
        return;
    m_FontData.m_LineSpacing = value;
    MarkChanged();
}
void Text::set_horizontalOverflow(HorizontalWrapMode value)
{
    if (SetPropertyUtility::SetStruct(m_FontData.m_HorizontalOverflow, value))
        MarkChanged();
}
void Text::set_verticalOverflow(VerticalWrapMode value)
{
    if (SetPropertyUtility::SetStruct(m_FontData.m_VerticalOverflow, value))
        MarkChanged();
}
void Text::set_fontStyle(FontStyle value)
{
    if (SetPropertyUtility::SetStruct(m_FontData.m_FontStyle, value))
        MarkChanged();
}

// Gives the factor between generator units and canvas units. A dynamic font, or none, uses the
// canvas scale. A fixed font has glyphs of one size only, so the ratio of sizes is used: a font of
// size 20 shown at size 10 gives 2, and OnFillVBO then halves every position. Without a canvas, or
// with a size of zero or less, the factor is 1, which also avoids a division by zero.
float Text::get_pixelsPerUnit()
{
    Canvas* c = get_canvas();
    if (!Object::op_Implicit(c))
        return 1.0f;
    Font* font = get_font();
    if (!Object::op_Implicit(font) || font->get_dynamic())
        return c->get_scaleFactor();
    const int32_t size = m_FontData.m_FontSize;
    if (size <= 0 || font->get_fontSize() <= 0)
        return 1.0f;
    return float(font->get_fontSize()) / float(size);
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents)
{
    // Value-initialised, because the three size fields are filled in only for a dynamic font and
    // must read as 0 for the others.
    TextGenerationSettings s{};
    Font* font = get_font();
    s.font = font;
    s.color = m_Color;
    // Checked again here because the field can also be set without passing through
    // set_lineSpacing.
    s.lineSpacing = std::isfinite(m_FontData.m_LineSpacing) ? m_FontData.m_LineSpacing : 1.0f;
    s.richText = m_FontData.m_RichText;
    s.scaleFactor = get_pixelsPerUnit();
    s.fontStyle = m_FontData.m_FontStyle;
    s.textAnchor = m_FontData.m_Alignment;
    s.resizeTextForBestFit = m_FontData.m_BestFit;
    s.updateBounds = false;
    s.verticalOverflow = m_FontData.m_VerticalOverflow;
    s.horizontalOverflow = m_FontData.m_HorizontalOverflow;
    s.generationExtents = extents;
    s.pivot = get_rectTransform()->get_pivot();
    s.generateOutOfBounds = false;
    // A fixed font cannot be generated at another size; its scaling comes from scaleFactor alone.
    if (Object::op_Implicit(font) && font->get_dynamic())
    {
        s.fontSize = m_FontData.m_FontSize;
        s.resizeTextMinSize = m_FontData.m_MinSize;
        s.resizeTextMaxSize = m_FontData.m_MaxSize;
    }
    return s;
}

// The table runs row by row from the top left, with y pointing up. Anchor 5 is the third column of
// the middle row and gives (1, 0.5). A value outside 0 to 8 gives the bottom left corner.
Vector2 Text::GetTextAnchorPivot(TextAnchor anchor)
{
    static const Vector2 kPivots[9] = {{0, 1}, {0.5f, 1}, {1, 1}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}};
    const int32_t i = int32_t(anchor);
    return i >= 0 && i < 9 ? kPivots[i] : Vector2{0, 0};
}

void Text::UpdateGeometry()
{
    // Without a live font the base update is skipped altogether.
    if (Object::op_Implicit(get_font()))
        Graphic::UpdateGeometry();
}

void Text::OnFillVBO(UIVertexList* vbo)
{
    if (!Object::op_Implicit(get_font()))
        return;
    // Populating can make a dynamic font rebuild its texture, which calls back into
    // FontTextureChanged. The flag makes this text ignore that call until the generator has
    // finished.
    m_DisableFontTextureChangedCallback = true;
    const Rect r = get_rectTransform()->get_rect();
    TextGenerator* generator = get_cachedTextGenerator();
    generator->Populate(m_Text, GetGenerationSettings({r.m_Width, r.m_Height}));
    m_DisableFontTextureChangedCallback = false;
    const Vector2 pivot = GetTextAnchorPivot(m_FontData.m_Alignment);
    // Only the right column takes the right edge and only the bottom row the bottom edge; the rest
    // use left and top. For a rect from (-50, -20) with size 100 by 40, the middle centre anchor
    // gives (-50, 20).
    const Vector2 reference{pivot.x == 1.0f ? r.m_XMin + r.m_Width : r.m_XMin, pivot.y == 0.0f ? r.m_YMin : r.m_YMin + r.m_Height};
    const Vector2 adjusted = PixelAdjustPoint(reference);
    // The distance from the reference point to its pixel-adjusted place. Every vertex is moved by
    // this same amount, so the text shifts as a whole and the glyphs keep their spacing.
    const Vector2 offset{adjusted.x - reference.x, adjusted.y - reference.y};
    const bool snap = !Vector2::op_Equality(offset, {0, 0});
    // Generator positions are in scaled pixels; with a factor of 2, a vertex at 30 ends up at 15.
    // The offset is added after the scaling because it is already in canvas units.
    const float unit = 1.0f / get_pixelsPerUnit();
    ScriptListOf<UIVertex>* verts = generator->get_verts();
    for (int32_t i = 0; verts != nullptr && i < verts->_size; ++i)
    {
        // A copy, so the generator's cached vertices stay unscaled and can be used again for a
        // later fill.
        UIVertex v = verts->Items()->Data()[i];
        v.position = {v.position.x * unit, v.position.y * unit, v.position.z * unit};
        if (snap)
        {
            v.position.x += offset.x;
            v.position.y += offset.y;
        }
        AddVertex(vbo, v);
    }
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // While it was untracked the text heard nothing of texture rebuilds, so its cached result may
    // point at old glyph places and has to be dropped.
    get_cachedTextGenerator()->Invalidate();
    FontUpdateTracker::TrackText(this);
}

void Text::OnDisable()
{
    FontUpdateTracker::UntrackText(this);
    MaskableGraphic::OnDisable();
}

float Text::get_preferredWidth()
{
    // Zero extents set no width to wrap at, and the division turns the generator's result into
    // canvas units: 120 at a factor of 2 gives 60.
    return get_cachedTextGeneratorForLayout()->GetPreferredWidth(m_Text, GetGenerationSettings({0, 0})) / get_pixelsPerUnit();
}

float Text::get_preferredHeight()
{
    // The height depends on where lines wrap, so it is measured at the rect's current width. The
    // width therefore has to be settled before this is asked for.
    const float width = get_rectTransform()->get_rect().m_Width;
    return get_cachedTextGeneratorForLayout()->GetPreferredHeight(m_Text, GetGenerationSettings({width, 0})) / get_pixelsPerUnit();
}

// ---- FontUpdateTracker

void FontUpdateTracker::TrackText(Text* t)
{
    if (t == nullptr || !Object::op_Implicit(t->get_font()))
        return;
    Font* font = t->get_font();
    ScriptListOf<Text*>* list = ListOf(font);
    if (list == nullptr)
    {
        list = static_cast<ScriptListOf<Text*>*>(ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<Text>::klass)));
        // The entry and the callback are added together. UntrackText removes only the text and
        // leaves the entry, even with an empty list, so a font tracked again later does not get a
        // second callback.
        ScriptHashedAdd(Tracked(), &font, &list, true);
        // Combining keeps the listeners already on the font. The result is a new delegate, so it
        // must be stored back.
        auto* combined = static_cast<FontTextureRebuildCallback*>(ScriptDelegateCombine(font->textureRebuildCallback, RebuildForFont(font)));
        font->textureRebuildCallback = combined;
    }
    // A text may be tracked more than once, for example by set_font and then OnEnable. Listing it
    // once means one Remove is enough to take it out.
    for (int32_t i = 0; i < list->_size; ++i)
        if (list->Items()->Data()[i] == t)
            return;
    CallListMethod(list, "Add", t);
}

void FontUpdateTracker::UntrackText(Text* t)
{
    // A text without a live font has no list to look up, so nothing is done.
    if (t == nullptr || !Object::op_Implicit(t->get_font()))
        return;
    if (ScriptListOf<Text*>* list = ListOf(t->get_font()))
        CallListMethod(list, "Remove", t);
}

FontTextureRebuildCallback* FontUpdateTracker::RebuildForFont(Font* f)
{
    auto* listener = Support::NewObject<FontRebuildListener>();
    listener->font = f;
    // Looked up once and kept, so the listener class has to be registered before the first call.
    // The name must match the one given in RegisterTextClasses.
    static const ScriptMethod* rebuilt = ScriptClassFindMethod(ScriptClassSlot<FontRebuildListener>::klass, "Rebuilt", 0, 0);
    return static_cast<FontTextureRebuildCallback*>(ScriptDelegateNew(ScriptClassSlot<FontTextureRebuildCallback>::klass, listener, rebuilt));
}

// Telling a text can itself cause another rebuild of the same font. Such a nested call only sets a
// mark and returns, and the outer call then makes a second pass. Two passes are the limit, so
// fonts that keep rebuilding cannot make this loop or recurse without end; other fonts have walks
// of their own.
void FontUpdateTracker::RebuildTextsOf(Font* f)
{
    auto found = Walks().find(f);
    if (found != Walks().end())
    {
        found->second.again = true;
        return;
    }
    Walks()[f] = Walk{};
    for (int pass = 0; pass < 2; ++pass)
    {
        // Cleared before each pass, so that the test after it sees only requests made during that
        // pass.
        Walks()[f].again = false;
        ScriptListOf<Text*>* list = ListOf(f);
        if (list == nullptr)
            break;
        // A snapshot: texts leave the list (or join it) while they are told.
        std::vector<uint32_t> snapshot;
        for (int32_t i = 0; i < list->_size; ++i)
            snapshot.push_back(ScriptGCHandleNew(list->Items()->Data()[i], true));
        for (uint32_t handle : snapshot)
        {
            auto* text = static_cast<Text*>(ScriptGCHandleGetTarget(handle));
            try
            {
                if (text != nullptr)
                    text->FontTextureChanged();
            }
            catch (const ScriptException& e)
            {
                // An exception from one text is logged and the remaining texts are still told. It
                // also lets the code below free the handles and end the walk; a walk left in the
                // map would turn later rebuilds of this font into mere marks.
                Debug::LogException(static_cast<ScriptExceptionObject*>(e.Get()));
            }
        }
        for (uint32_t handle : snapshot)
            ScriptGCHandleFree(handle);
        if (!Walks()[f].again)
            break;
    }
    Walks().erase(f);
}

// Describes the types to the script runtime. Parent and interface slots are read while the
// builders run, so those classes have to be registered earlier.
void RegisterTextClasses(ScriptImage* image)
{
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    const char* ns = "TevloEngine.UI";
    // The FormerlySerializedAs records let data saved under the older field names still load into
    // the present fields.
    ScriptClassBuilder<FontData>(image, ns, "FontData", ScriptGetCorlib().valueTypeClass, kScriptClassPublic | kScriptClassSerializable)
        .Interface(ScriptClassSlot<ISerializationCallbackReceiver>::klass)
        .Field("m_Font", &FontData::m_Font, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("font"))
        .Field("m_FontSize", &FontData::m_FontSize, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("fontSize"))
        .Field("m_FontStyle", &FontData::m_FontStyle, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("fontStyle"))
        .Field("m_BestFit", &FontData::m_BestFit, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_MinSize", &FontData::m_MinSize, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_MaxSize", &FontData::m_MaxSize, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Alignment", &FontData::m_Alignment, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("alignment"))
        .Field("m_RichText", &FontData::m_RichText, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("richText"))
        .Field("m_HorizontalOverflow", &FontData::m_HorizontalOverflow, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_VerticalOverflow", &FontData::m_VerticalOverflow, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_LineSpacing", &FontData::m_LineSpacing, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Method<&FontData::get_defaultFontData>("get_defaultFontData")
        .Method<&FontData::get_font>("get_font")
        .Method<&FontData::set_font>("set_font")
        .Method<&FontData::get_fontSize>("get_fontSize")
        .Method<&FontData::set_fontSize>("set_fontSize")
        .Method<&FontData::get_fontStyle>("get_fontStyle")
        .Method<&FontData::set_fontStyle>("set_fontStyle")
        .Method<&FontData::get_bestFit>("get_bestFit")
        .Method<&FontData::set_bestFit>("set_bestFit")
        .Method<&FontData::get_minSize>("get_minSize")
        .Method<&FontData::set_minSize>("set_minSize")
        .Method<&FontData::get_maxSize>("get_maxSize")
        .Method<&FontData::set_maxSize>("set_maxSize")
        .Method<&FontData::get_alignment>("get_alignment")
        .Method<&FontData::set_alignment>("set_alignment")
        .Method<&FontData::get_richText>("get_richText")
        .Method<&FontData::set_richText>("set_richText")
        .Method<&FontData::get_horizontalOverflow>("get_horizontalOverflow")
        .Method<&FontData::set_horizontalOverflow>("set_horizontalOverflow")
        .Method<&FontData::get_verticalOverflow>("get_verticalOverflow")
        .Method<&FontData::set_verticalOverflow>("set_verticalOverflow")
        .Method<&FontData::get_lineSpacing>("get_lineSpacing")
        .Method<&FontData::set_lineSpacing>("set_lineSpacing")
        .Method<&FontData::OnBeforeSerialize>("OnBeforeSerialize", kVirtual)
        .Method<&FontData::OnAfterDeserialize>("OnAfterDeserialize", kVirtual);
    // Only m_FontData and m_Text carry the serialize record; the generators and the callback flag
    // are working state that is built again at run time.
    ScriptClassBuilder<Text>(image, ns, "Text", ScriptClassSlot<MaskableGraphic>::klass)
        .Interface(ScriptClassSlot<ILayoutElement>::klass)
        .Record(AddComponentMenuRecord("UI/Text", 11))
        .StaticField("s_DefaultText", &Text::s_DefaultText, kScriptFieldFamily)
        .Field("m_FontData", &Text::m_FontData, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Text", &Text::m_Text, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_TextCache", &Text::m_TextCache, kScriptFieldPrivate)
        .Field("m_TextCacheForLayout", &Text::m_TextCacheForLayout, kScriptFieldPrivate)
        .Field("m_DisableFontTextureChangedCallback", &Text::m_DisableFontTextureChangedCallback, kScriptFieldFamily)
        .Method<&Text::Construct>(".ctor", kScriptMethodFamily)
        .Method<&Text::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", kVirtual)
        .Method<&Text::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", kVirtual)
        .Method<&Text::get_minWidth>("get_minWidth", kVirtual)
        .Method<&Text::get_preferredWidth>("get_preferredWidth", kVirtual)
        .Method<&Text::get_flexibleWidth>("get_flexibleWidth", kVirtual)
        .Method<&Text::get_minHeight>("get_minHeight", kVirtual)
        .Method<&Text::get_preferredHeight>("get_preferredHeight", kVirtual)
        .Method<&Text::get_flexibleHeight>("get_flexibleHeight", kVirtual)
        .Method<&Text::get_layoutPriority>("get_layoutPriority", kVirtual)
        .Method<&Text::get_text>("get_text", kVirtual)
        .Method<&Text::set_text>("set_text", kVirtual)
        .Method<&Text::get_cachedTextGenerator>("get_cachedTextGenerator")
        .Method<&Text::get_cachedTextGeneratorForLayout>("get_cachedTextGeneratorForLayout")
        .Method<&Text::get_defaultMaterial>("get_defaultMaterial", kVirtual)
        .Method<&Text::get_mainTexture>("get_mainTexture", kVirtual)
        .Method<&Text::FontTextureChanged>("FontTextureChanged")
        .Method<&Text::get_font>("get_font")
        .Method<&Text::set_font>("set_font")
        .Method<&Text::get_fontSize>("get_fontSize")
        .Method<&Text::set_fontSize>("set_fontSize")
        .Method<&Text::get_alignment>("get_alignment")
        .Method<&Text::set_alignment>("set_alignment")
        .Method<&Text::get_supportRichText>("get_supportRichText")
        .Method<&Text::set_supportRichText>("set_supportRichText")
        .Method<&Text::get_lineSpacing>("get_lineSpacing")
        .Method<&Text::set_lineSpacing>("set_lineSpacing")
        .Method<&Text::get_horizontalOverflow>("get_horizontalOverflow")
        .Method<&Text::set_horizontalOverflow>("set_horizontalOverflow")
        .Method<&Text::get_verticalOverflow>("get_verticalOverflow")
        .Method<&Text::set_verticalOverflow>("set_verticalOverflow")
        .Method<&Text::get_fontStyle>("get_fontStyle")
        .Method<&Text::set_fontStyle>("set_fontStyle")
        .Method<&Text::get_resizeTextForBestFit>("get_resizeTextForBestFit")
        .Method<&Text::set_resizeTextForBestFit>("set_resizeTextForBestFit")
        .Method<&Text::get_resizeTextMinSize>("get_resizeTextMinSize")
        .Method<&Text::set_resizeTextMinSize>("set_resizeTextMinSize")
        .Method<&Text::get_resizeTextMaxSize>("get_resizeTextMaxSize")
        .Method<&Text::set_resizeTextMaxSize>("set_resizeTextMaxSize")
        .Method<&Text::get_pixelsPerUnit>("get_pixelsPerUnit")
        .Method<&Text::GetGenerationSettings>("GetGenerationSettings")
        .Method<&Text::GetTextAnchorPivot>("GetTextAnchorPivot")
        .Method<&Text::UpdateGeometry>("UpdateGeometry", kHook)
        .Method<&Text::OnFillVBO>("OnFillVBO", kHook)
        .Method<&Text::OnEnable>("OnEnable", kHook)
        .Method<&Text::OnDisable>("OnDisable", kHook);
    // The slash in the name marks a class nested in FontUpdateTracker.
    ScriptClassBuilder<FontRebuildListener>(image, ns, "FontUpdateTracker/RebuildListener", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassSealed)
        .Field("font", &FontRebuildListener::font, kScriptFieldPrivate)
        .Method<&FontRebuildListener::Rebuilt>("Rebuilt");
    // Abstract and sealed together are how .NET describes a static class, one that can be neither
    // created nor derived from.
    ScriptClassBuilder<FontUpdateTracker>(image, ns, "FontUpdateTracker", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed)
        .StaticField("m_Tracked", &FontUpdateTracker::m_Tracked, kScriptFieldPrivate)
        .Method<&FontUpdateTracker::TrackText>("TrackText")
        .Method<&FontUpdateTracker::UntrackText>("UntrackText")
        .Method<&FontUpdateTracker::RebuildForFont>("RebuildForFont", kScriptMethodPrivate);
}
} // namespace TevloEngine::UI
