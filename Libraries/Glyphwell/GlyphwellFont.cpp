/*
 * Turns a font asset's stored glyph list and kerning pairs into the dictionaries that text layout
 * looks up by character code and by pair key. OnEnable triggers ReadFontDefinition when no
 * character dictionary exists yet, and that fills in the space, line feed, carriage return and tab
 * a font may lack. AddGlyphInfo and the KerningTable methods change only the stored lists, so
 * ReadFontDefinition has to run again before added or removed entries show in the dictionaries.
 * RegisterFontClasses exposes all of it to scripts.
 */
#include "Libraries/Glyphwell/GlyphwellFont.h"
#include <algorithm>
#include <string>
#include <vector>
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace Glyx
{
namespace
{
void Log(const std::string& text) { TevloEngine::Debug::Log(ScriptStringNew(text.c_str())); }

// The id is a parameter so that one glyph's metrics can serve another character, as the line feed
// and tab do with the space. The caller gets its own object and may change it without touching the
// source.
GlyphInfo* CopyGlyph(const GlyphInfo* from, int32_t id)
{
    GlyphInfo* g = NewObject<GlyphInfo>();
    g->id = id;
    g->x = from->x;
    g->y = from->y;
    g->width = from->width;
    g->height = from->height;
    g->xOffset = from->xOffset;
    g->yOffset = from->yOffset;
    g->xAdvance = from->xAdvance;
    return g;
}

// A face without a name gives an empty text, so the log message can still be built.
std::string FaceName(const FaceInfo* face)
{
    return face->Name != nullptr ? std::string(ScriptStringToUtf8(face->Name).c_str()) : std::string();
}
} // namespace

// The key comes from the same KeyOf that ReadFontDefinition files pairs under, so a key made here
// finds them. It is worked out once; changing either code afterwards leaves it stale.
void KerningPairKey::Construct(int32_t left, int32_t right)
{
    ascii_Left = left;
    ascii_Right = right;
    key = KeyOf(left, right);
}

void KerningPair::Construct(int32_t left, int32_t right, float offset)
{
    AscII_Left = left;
    AscII_Right = right;
    XadvanceOffset = offset;
}

// Allocation and construction are separate steps. Scripts reach the same Construct through their
// .ctor.
KerningPair* KerningPair::New(int32_t left, int32_t right, float offset)
{
    KerningPair* p = NewObject<KerningPair>();
    p->Construct(left, right, offset);
    return p;
}

// Starts with an empty list, because the methods below raise a null-reference error on a missing
// one.
void KerningTable::Construct() { kerningPairs = NewList<KerningPair>(); }

KerningTable* KerningTable::New()
{
    KerningTable* t = NewObject<KerningTable>();
    t->Construct();
    return t;
}

// Appends a pair to be edited afterwards: zeros for an empty table, otherwise a copy of the last
// pair. If the last is (65, 86, -1.5), a second (65, 86, -1.5) follows it. There is no duplicate
// check, and until the copy is changed ReadFontDefinition keeps the earlier pair and logs the
// later one.
void KerningTable::AddKerningPair()
{
    ScriptNullCheck(kerningPairs);
    if (kerningPairs->_size == 0)
    {
        ListAdd(kerningPairs, KerningPair::New(0, 0, 0.0f));
        return;
    }
    KerningPair* last = ScriptNullCheck(ListAt(kerningPairs, kerningPairs->_size - 1));
    ListAdd(kerningPairs, KerningPair::New(last->AscII_Left, last->AscII_Right, last->XadvanceOffset));
}

// Returns 0 when the pair was added and -1 when the two codes are already present; in that case
// the existing offset stays as it was, even if the new one differs.
int32_t KerningTable::AddKerningPairWith(int32_t left, int32_t right, float offset)
{
    ScriptNullCheck(kerningPairs);
    for (int32_t i = 0; i < kerningPairs->_size; ++i)
    {
        KerningPair* p = kerningPairs->Items()->Data()[i];
        if (p != nullptr && p->AscII_Left == left && p->AscII_Right == right)
            return -1;
    }
    ListAdd(kerningPairs, KerningPair::New(left, right, offset));
    return 0;
}

void KerningTable::RemoveKerningPairAt(int32_t index)
{
    ListAt(kerningPairs, index); // the list's range check
    KerningPair** items = kerningPairs->Items()->Data();
    // Closes the gap by hand: removing index 1 from a, b, c, d leaves a, c, d and a size of 3.
    for (int32_t i = index; i + 1 < kerningPairs->_size; ++i)
        items[i] = items[i + 1];
    --kerningPairs->_size;
    // Clears the vacated slot, which would otherwise keep an object reachable for the collector.
    items[kerningPairs->_size] = nullptr;
    // An enumeration of the list that is under way notices the change by this number, as with the
    // list's own removals.
    ++kerningPairs->_version;
}

// Removes the first match only and returns at once, so the loop never goes on over the shifted
// items. Without a match the table is unchanged.
void KerningTable::RemoveKerningPair(int32_t left, int32_t right)
{
    ScriptNullCheck(kerningPairs);
    for (int32_t i = 0; i < kerningPairs->_size; ++i)
    {
        KerningPair* p = kerningPairs->Items()->Data()[i];
        if (p != nullptr && p->AscII_Left == left && p->AscII_Right == right)
        {
            RemoveKerningPairAt(i);
            return;
        }
    }
}

// Orders by left code, then right code: (65, 86), (65, 84), (50, 90) becomes (50, 90), (65, 84),
// (65, 86).
void KerningTable::SortKerningPairs()
{
    ScriptNullCheck(kerningPairs);
    if (kerningPairs->_size == 0)
        return;
    std::vector<KerningPair*> pairs(kerningPairs->Items()->Data(), kerningPairs->Items()->Data() + kerningPairs->_size);
    // A null entry raises here, before the comparison would read through it and while the table is
    // still untouched.
    for (KerningPair* p : pairs)
        ScriptNullCheck(p);
    // Stable, so of two pairs with the same codes the earlier one stays first and remains the one
    // ReadFontDefinition keeps.
    std::stable_sort(pairs.begin(), pairs.end(), [](const KerningPair* a, const KerningPair* b) {
        return a->AscII_Left != b->AscII_Left ? a->AscII_Left < b->AscII_Left : a->AscII_Right < b->AscII_Right;
    });
    // The vector is outside the collector's view, but the old list is still held by kerningPairs
    // and keeps the pairs alive while this one is filled. Anyone holding the old list keeps the
    // unsorted order.
    ScriptListOf<KerningPair*>* sorted = NewList<KerningPair>();
    for (KerningPair* p : pairs)
        ListAdd(sorted, p);
    kerningPairs = sorted;
}

void GlyphwellFont::Construct()
{
    NormalStyle = 0.0f;
    BoldStyle = 0.75f;
    ItalicStyle = 35;
}

// When the font has no face info, ReadFontDefinition returns early and the dictionary stays null,
// so the next enable tries again.
void GlyphwellFont::OnEnable()
{
    if (m_characterDictionary == nullptr)
        ReadFontDefinition();
}

// Replaces the glyph list and character set with CharacterCount entries, so the face info must be
// set beforehand. The glyphs are copied, and the caller's objects are not changed.
void GlyphwellFont::AddGlyphInfo(ScriptArrayOf<GlyphInfo*>* glyphInfo)
{
    FaceInfo* face = ScriptNullCheck(m_fontInfo);
    const int32_t count = face->CharacterCount;
    // Checked before anything changes, so a short array leaves the font as
    // it was instead of half replaced.
    if (count < 0)
        ScriptRaiseCorlib("System", "OverflowException", "Arithmetic operation resulted in an overflow.");
    // A longer array is accepted, and the entries past the count are ignored.
    if (uintptr_t(count) > ScriptArrayLength(ScriptNullCheck(glyphInfo)))
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Array index is out of range.");
    for (int32_t i = 0; i < count; ++i)
        ScriptNullCheck(glyphInfo->Data()[i]);
    ScriptListOf<GlyphInfo*>* list = NewList<GlyphInfo>();
    ScriptArrayOf<int32_t>* set = NewArray<int32_t>(count);
    // The copies live in a managed array, where the collector sees them.
    ScriptArrayOf<GlyphInfo*>* copies = NewArray<GlyphInfo*>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const GlyphInfo* source = glyphInfo->Data()[i];
        GlyphInfo* g = CopyGlyph(source, source->id);
        // Only the stored offset includes the padding; the ascender and descender below use the
        // plain one. With padding 5, offset 30 and height 40, the copy gets 35, the ascender is
        // raised to at least 30 and the descender lowered to at most -10.
        g->yOffset = source->yOffset + face->Padding;
        copies->Data()[i] = g;
        // Both limits start from the face's present values and can only widen, so a second call
        // with smaller glyphs does not narrow them.
        face->Ascender = std::max(face->Ascender, source->yOffset);
        face->Descender = std::min(face->Descender, source->yOffset - source->height);
        // The character set keeps the caller's order, while the glyph list is sorted by id.
        set->Data()[i] = g->id;
    }
    // Nothing is allocated from the collector while the sort runs.
    std::stable_sort(copies->Data(), copies->Data() + count, [](const GlyphInfo* a, const GlyphInfo* b) { return a->id < b->id; });
    for (int32_t i = 0; i < count; ++i)
        ListAdd(list, copies->Data()[i]);
    m_glyphInfoList = list;
    m_characterSet = set;
}

// Rebuilds both dictionaries and the face's tab width from the stored lists. Without face info it
// changes nothing; without a glyph list it raises a null-reference error.
void GlyphwellFont::ReadFontDefinition()
{
    FaceInfo* face = m_fontInfo;
    if (face == nullptr)
        return;
    ScriptListOf<GlyphInfo*>* glyphList = ScriptNullCheck(m_glyphInfoList);

    // The character dictionary is built aside and stored only once it is
    // complete; a font whose kerning table is missing still keeps its
    // characters and tab width, and lays out without kerning.
    auto* characters = NewIntDictionary<GlyphInfo>();
    // Null entries are skipped, and of several glyphs with the same id the first in the list is
    // kept.
    for (int32_t i = 0; i < glyphList->_size; ++i)
        if (GlyphInfo* g = glyphList->Items()->Data()[i])
            IntDictionaryTryAdd(characters, g->id, g);

    // Makes a space a quarter of the point size wide in advance: at 36 points it is 9.
    auto addSpace = [&] {
        Log("Adding Character 32 (Space) to Dictionary for Font (" + FaceName(face) + ").");
        GlyphInfo* space = NewObject<GlyphInfo>();
        space->id = 32;
        space->xAdvance = face->PointSize * 0.25f;
        IntDictionaryTryAdd(characters, 32, space);
    };
    // The line feed is a copy of the space, so the space has to be in the dictionary first.
    if (!IntDictionaryContains(characters, 10))
    {
        if (!IntDictionaryContains(characters, 32))
            addSpace();
        GlyphInfo* lineFeed = CopyGlyph(IntDictionaryFind(characters, 32), 10);
        IntDictionaryTryAdd(characters, 10, lineFeed);
        // A font's own carriage return stays (the first wins).
        IntDictionaryTryAdd(characters, 13, lineFeed);
    }
    // The tab is a wide space; it needs the space, which a font with a line
    // feed of its own may lack.
    if (!IntDictionaryContains(characters, 32))
        addSpace();
    const GlyphInfo* space = IntDictionaryFind(characters, 32);
    GlyphInfo* tab = CopyGlyph(space, 9);
    // Ten spaces wide: a space advance of 9 gives 90. When the font brings its own tab, the add
    // below leaves that one in place and this copy is dropped.
    tab->width = space->width * 10.0f;
    tab->xAdvance = space->xAdvance * 10.0f;
    IntDictionaryTryAdd(characters, 9, tab);

    // Without an 'A' the tab width comes from the space.
    const GlyphInfo* a = IntDictionaryFind(characters, 65);
    // This is separate from the tab glyph's advance: with an 'A' advance of 24 the face gets 24,
    // whatever the tab glyph holds.
    const float tabWidth = a != nullptr ? a->xAdvance : space->xAdvance;

    m_characterDictionary = characters;
    face->TabWidth = tabWidth;

    auto* kerning = NewIntDictionary<KerningPair>();
    // Stored while still empty, so if the kerning table turns out to be missing, lookups find an
    // empty dictionary and not a stale or null one. The pairs added below go into this same
    // object.
    m_kerningDictionary = kerning;
    ScriptListOf<KerningPair*>* pairs = ScriptNullCheck(ScriptNullCheck(m_kerningInfo)->kerningPairs);
    for (int32_t i = 0; i < pairs->_size; ++i)
    {
        KerningPair* p = ScriptNullCheck(pairs->Items()->Data()[i]);
        // For a repeated pair the first offset stays in force and the later one is only logged.
        if (!IntDictionaryTryAdd(kerning, KerningPairKey::KeyOf(p->AscII_Left, p->AscII_Right), p))
            Log("Kerning Key for [" + std::to_string(p->AscII_Left) + "] and [" + std::to_string(p->AscII_Right) +
                "] already exists.");
    }
}

GlyphInfo* FindGlyph(ScriptDictionaryOf<int32_t, GlyphInfo*>* dictionary, int32_t code)
{
    return IntDictionaryFind(dictionary, code);
}

// The key must come from KerningPairKey::KeyOf with left and right in that order, as it did when
// the pair was filed.
KerningPair* FindKerningPair(ScriptDictionaryOf<int32_t, KerningPair*>* dictionary, int32_t key)
{
    return IntDictionaryFind(dictionary, key);
}

// The quoted names are what scripts see, so a native member can be renamed freely but its string
// cannot.
void RegisterFontClasses(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    const uint32_t serializable = kScriptClassPublic | kScriptClassSerializable;
    ScriptClassBuilder<FaceInfo>(image, "Glyx", "FaceInfo", corlib.objectClass, serializable)
        .Field("Name", &FaceInfo::Name)
        .Field("PointSize", &FaceInfo::PointSize)
        .Field("Padding", &FaceInfo::Padding)
        .Field("LineHeight", &FaceInfo::LineHeight)
        .Field("Baseline", &FaceInfo::Baseline)
        .Field("Ascender", &FaceInfo::Ascender)
        .Field("Descender", &FaceInfo::Descender)
        .Field("CenterLine", &FaceInfo::CenterLine)
        .Field("Underline", &FaceInfo::Underline)
        .Field("UnderlineThickness", &FaceInfo::UnderlineThickness)
        .Field("TabWidth", &FaceInfo::TabWidth)
        .Field("CharacterCount", &FaceInfo::CharacterCount)
        .Field("AtlasWidth", &FaceInfo::AtlasWidth)
        .Field("AtlasHeight", &FaceInfo::AtlasHeight);
    ScriptClassBuilder<GlyphInfo>(image, "Glyx", "GlyphInfo", corlib.objectClass, serializable)
        .Field("id", &GlyphInfo::id)
        .Field("x", &GlyphInfo::x)
        .Field("y", &GlyphInfo::y)
        .Field("width", &GlyphInfo::width)
        .Field("height", &GlyphInfo::height)
        .Field("xOffset", &GlyphInfo::xOffset)
        .Field("yOffset", &GlyphInfo::yOffset)
        .Field("xAdvance", &GlyphInfo::xAdvance);
    ScriptClassBuilder<Glyph2D>(image, "Glyx", "Glyph2D", corlib.objectClass)
        .Field("bottomLeft", &Glyph2D::bottomLeft)
        .Field("topLeft", &Glyph2D::topLeft)
        .Field("bottomRight", &Glyph2D::bottomRight)
        .Field("topRight", &Glyph2D::topRight)
        .Field("uv0", &Glyph2D::uv0)
        .Field("uv1", &Glyph2D::uv1)
        .Field("uv2", &Glyph2D::uv2)
        .Field("uv3", &Glyph2D::uv3)
        .Method<&Glyph2D::Construct>(".ctor");
    // The only value type of the group; the others are classes handled by reference.
    ScriptClassBuilder<KerningPairKey>(image, "Glyx", "KerningPairKey", corlib.valueTypeClass)
        .Field("ascii_Left", &KerningPairKey::ascii_Left)
        .Field("ascii_Right", &KerningPairKey::ascii_Right)
        .Field("key", &KerningPairKey::key)
        .Method<&KerningPairKey::Construct>(".ctor");
    ScriptClassBuilder<KerningPair>(image, "Glyx", "KerningPair", corlib.objectClass, serializable)
        .Field("AscII_Left", &KerningPair::AscII_Left)
        .Field("AscII_Right", &KerningPair::AscII_Right)
        .Field("XadvanceOffset", &KerningPair::XadvanceOffset)
        .Method<&KerningPair::Construct>(".ctor");
    // Two native methods share each of the names AddKerningPair and RemoveKerningPair. Scripts see
    // them as overloads chosen by their parameters, which is why the native names differ.
    ScriptClassBuilder<KerningTable>(image, "Glyx", "KerningTable", corlib.objectClass, serializable)
        .Field("kerningPairs", &KerningTable::kerningPairs)
        .Method<&KerningTable::Construct>(".ctor")
        .Method<&KerningTable::AddKerningPair>("AddKerningPair")
        .Method<&KerningTable::AddKerningPairWith>("AddKerningPair")
        .Method<&KerningTable::RemoveKerningPair>("RemoveKerningPair")
        .Method<&KerningTable::RemoveKerningPairAt>("RemoveKerningPair")
        .Method<&KerningTable::SortKerningPairs>("SortKerningPairs");
    // The base class is read from its slot at this moment, so ScriptableObject has to be
    // registered earlier. Each FieldRecord marks the private field named just before it for
    // saving; the two dictionaries carry none, which is why OnEnable has to build them.
    ScriptClassBuilder<GlyphwellFont>(image, "Glyx", "GlyphwellFont", ScriptClassSlot<TevloEngine::ScriptableObject>::klass)
        .Field("m_fontInfo", &GlyphwellFont::m_fontInfo, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("atlas", &GlyphwellFont::atlas)
        .Field("material", &GlyphwellFont::material)
        .Field("m_characterDictionary", &GlyphwellFont::m_characterDictionary, kScriptFieldPrivate)
        .Field("m_kerningDictionary", &GlyphwellFont::m_kerningDictionary, kScriptFieldPrivate)
        .Field("m_kerningInfo", &GlyphwellFont::m_kerningInfo, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_glyphInfoList", &GlyphwellFont::m_glyphInfoList, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_kerningPair", &GlyphwellFont::m_kerningPair, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("propertiesChanged", &GlyphwellFont::propertiesChanged)
        .Field("m_characterSet", &GlyphwellFont::m_characterSet, kScriptFieldPrivate)
        .Field("NormalStyle", &GlyphwellFont::NormalStyle)
        .Field("BoldStyle", &GlyphwellFont::BoldStyle)
        .Field("ItalicStyle", &GlyphwellFont::ItalicStyle)
        .Method<&GlyphwellFont::Construct>(".ctor")
        .Method<&GlyphwellFont::get_fontInfo>("get_fontInfo")
        .Method<&GlyphwellFont::get_characterDictionary>("get_characterDictionary")
        .Method<&GlyphwellFont::get_kerningDictionary>("get_kerningDictionary")
        .Method<&GlyphwellFont::get_kerningInfo>("get_kerningInfo")
        .Method<&GlyphwellFont::OnEnable>("OnEnable", kScriptMethodPrivate)
        .Method<&GlyphwellFont::OnDisable>("OnDisable", kScriptMethodPrivate)
        .Method<&GlyphwellFont::ReadFontDefinition>("ReadFontDefinition")
        .Method<&GlyphwellFont::AddFaceInfo>("AddFaceInfo")
        .Method<&GlyphwellFont::AddGlyphInfo>("AddGlyphInfo")
        .Method<&GlyphwellFont::AddKerningInfo>("AddKerningInfo");
}
} // namespace Glyx
