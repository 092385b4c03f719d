/*
 * Loads the font asset, answers layout queries about its glyphs and, for a dynamic font, renders
 * missing glyphs into the font's texture. Glyph records live in m_CharacterRects, and copies of
 * them fill two lookup tables that the queries read. CacheCharactersForText drives the dynamic
 * path: it looks a character up, has a face render it, places it through the packer, writes the
 * pixels and records the result. When the texture is full, records, texture and packer are reset
 * together and the text is processed again. AwakeFromLoad has to run after loading or after the
 * setters, since it builds the tables and opens the faces.
 */
#include "Runtime/Text/Font.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/LogAssert.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Text/OSFonts.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <type_traits>

namespace
{
// Selects the loading branch at compile time. Transfers of another type, such as the writing and
// reference remapping ones, take the other branch and leave the fields unclamped.
template<class T>
constexpr bool kIsReading = std::is_same_v<T, BinaryReadTransfer>;

// Compared for equality, so a change in either direction makes the stamps of earlier frames stale.
int g_FrameStamp = 0;
bool g_KeepsCpuCopy = false;
int g_RebuildDepth = 0;
Font::TextureRebuiltHandler g_RebuiltHandler = nullptr;
constexpr int kFontTextureSizeCap = 4096;

// Families searched after a font's own names.
const char* const kDefaultFamilies[] = {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim",
                                        "MS Gothic", "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic", ".LastResort",
                                        "LastResort"};

// Sizes from data: truncated toward zero, saturated, NaN and negatives 0.
int32_t SizeFromFloat(float value)
{
    // Written as a negated test because comparisons with NaN are false; `value <= 0.0f` would let
    // NaN through to the cast.
    if (!(value > 0.0f))
        return 0;
    // This is the largest float below 2^31. The next one up is 2^31 itself, whose conversion to
    // int32_t is undefined.
    if (value >= 2147483520.0f)
        return 2147483647;
    return int32_t(value);
}

// The sort order of m_ExtendedTable: index, then size, then style. The index compares as unsigned,
// so negative indices sort after the positive ones. FindRecord and StoreInTables both search with
// this order, and a change here affects both.
bool KeyLess(const CharacterInfo& a, uint32_t index, int size, int style)
{
    if (uint32_t(a.index) != index)
        return uint32_t(a.index) < index;
    if (a.size != size)
        return a.size < size;
    return a.style < style;
}

// Orders pairs by first character, then second: (65, 86), (65, 87), (66, 10). SortKerning and
// FindKerning have to share it for the binary search to work.
bool KerningLess(const KerningEntry& a, const KerningEntry& b)
{
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}
}

Font::Font(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // FindRecord indexes this table without checking its size, so the 256 slots must exist before
    // any tables are built.
    m_AsciiTable.resize(256);
}

Font::~Font() { CloseFaces(); }

void Font::Reset()
{
    NamedObject::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    // IsDynamic tests this field for -2, so a reset font is a static one.
    m_ConvertCase = 0;
}

// Loading and saving share this one sequence, so the order of the calls and the alignments is the
// stored layout. Moving a line changes how existing data is read.
template<class TransferFunction>
void Font::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if constexpr (kIsReading<TransferFunction>)
    {
        // The records are read even for a dynamic font, because the stream has to advance past
        // them, and are dropped afterwards. IsDynamic is usable here because m_ConvertCase was
        // read above.
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
        if (IsDynamic())
            m_CharacterRects.clear();
    }
    else
    {
        // A dynamic font's glyphs are rendered again after loading.
        std::vector<CharacterInfo> empty;
        transfer.Transfer(IsDynamic() ? empty : m_CharacterRects, "m_CharacterRects");
    }
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_KerningValues, "m_KerningValues");
    transfer.Transfer(m_PixelScale, "m_PixelScale");
    transfer.Align();
    transfer.Transfer(m_FontData, "m_FontData");
    transfer.Align();
    // The size is an integer in memory but a float in the data, so it travels through a local that
    // is converted back below when reading. The default style does the same as an unsigned value.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize");
    transfer.Transfer(m_Ascent, "m_Ascent");
    uint32_t defaultStyle = uint32_t(m_DefaultStyle);
    transfer.Transfer(defaultStyle, "m_DefaultStyle");
    transfer.Transfer(m_FontNames, "m_FontNames");
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts");
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
    if constexpr (kIsReading<TransferFunction>)
    {
        m_FontSize = SizeFromFloat(fontSize);
        // Keeps the bold and italic bits: a stored 7 becomes 3.
        m_DefaultStyle = int32_t(defaultStyle & 3u);
        // Negative spacing or padding from data would make a glyph's cell
        // smaller than the glyph.
        m_CharacterSpacing = std::clamp(m_CharacterSpacing, 0, 64);
        m_CharacterPadding = std::clamp(m_CharacterPadding, 0, 64);
        SortKerning();
    }
}

TEVLO_IMPLEMENT_TRANSFERS(Font);

void Font::SetKerningValues(const std::vector<KerningEntry>& values)
{
    m_KerningValues = values;
    SortKerning();
}

// Establishes what FindKerning relies on: sorted pairs without duplicates. Run it after each
// change of m_KerningValues.
void Font::SortKerning()
{
    // A stable sort keeps equal pairs in their given order and std::unique keeps the first of each
    // run, so the earliest value wins. Given (65, 86, -1) and then (65, 86, -2), the -1 stays.
    std::stable_sort(m_KerningValues.begin(), m_KerningValues.end(), &KerningLess);
    auto same = [](const KerningEntry& a, const KerningEntry& b) { return a.first == b.first && a.second == b.second; };
    m_KerningValues.erase(std::unique(m_KerningValues.begin(), m_KerningValues.end(), same), m_KerningValues.end());
}

// Binary search for the exact pair, null when there is none. The pointer leads into
// m_KerningValues and is valid until that vector changes.
const KerningEntry* Font::FindKerning(uint16_t first, uint16_t second) const
{
    KerningEntry key;
    key.first = first;
    key.second = second;
    auto found = std::lower_bound(m_KerningValues.begin(), m_KerningValues.end(), key, &KerningLess);
    if (found == m_KerningValues.end() || found->first != first || found->second != second)
        return nullptr;
    return &*found;
}

// The steps depend on each other: legacy units are converted before the tables copy the records,
// faces are opened before glyphs are needed, and meshes are refreshed last so that they see the
// finished state.
void Font::AwakeFromLoad(int awakeMode)
{
    NamedObject::AwakeFromLoad(awakeMode);
    // A negative scale marks the legacy form. The conversion stores a positive one, so waking the
    // font again does not scale the records twice.
    if (m_PixelScale < 0.0f)
    {
        // Legacy data: glyph quads in texels of the texture, which older
        // fonts keep only as their material's main texture.
        Texture* texture = m_Texture;
        if (texture == nullptr)
            if (Material* material = m_DefaultMaterial)
            {
                const TevloPropertySheet::TexEnvMap& envs = material->GetSavedProperties().m_TexEnvs;
                const auto main = envs.find(FastPropertyName("_MainTex").index);
                if (main != envs.end())
                {
                    PPtr<Texture> saved;
                    saved.SetInstanceID(main->second.m_Texture);
                    texture = saved;
                }
            }
        const int width = texture != nullptr ? texture->GetDataWidth() : 0;
        // With a stored scale of -1 and a texture 256 wide, the scale is 1/256: each quad becomes
        // 256 by -256 and an advance of 0.125 becomes 32. Without a usable width the scale is 1,
        // which leaves advances and line spacing as they are.
        const float scale = width > 0 ? -m_PixelScale / float(width) : 1.0f;
        m_PixelScale = scale;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
            info.width /= scale;
        }
        m_LineSpacing /= scale;
    }
    BuildCharacterTables();
    if (IsDynamic())
    {
        // Gives the face search a name to start from. This precedes LoadFontFromMemory, which puts
        // the file's own family name in front of it.
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            m_FontNames.push_back("Arial");
        }
        LoadFontFromMemory();
        RebuildDynamicTexture();
    }
    if ((awakeMode & 1) == 0)
        RefreshAllTextMeshes();
}

int Font::GetFrameStamp() { return g_FrameStamp; }
void Font::SetFrameStamp(int frame) { g_FrameStamp = frame; }

// Maps a character code to the index its record is stored under. Mode 2 folds A-Z to lower case
// and mode 1 folds a-z to upper case; other values, including the dynamic -2, keep the code. With
// mode 2 and a start offset of 32, 'A' (65) becomes 97 and then index 65.
int Font::ConvertToIndex(uint32_t code) const
{
    int converted = int(code);
    if (m_ConvertCase == 2 || m_ConvertCase == 1)
    {
        uint32_t low = code & 0xffu;
        if (m_ConvertCase == 2 && low >= 'A' && low <= 'Z')
            low += 'a' - 'A';
        else if (m_ConvertCase == 1 && low >= 'a' && low <= 'z')
            low -= 'a' - 'A';
        // The folding modes work on the low byte and read it as signed: 0xE9 gives -23, which with
        // offset 0 lies outside the 256-entry table and is searched in the extended one.
        converted = int(int8_t(uint8_t(low)));
    }
    return converted - m_AsciiStartOffset;
}

// Brings a request to the form records are stored in. The font's own size is stored as 0, so on a
// 16 pixel font the sizes 16 and 0 reach the same record. A static font has no other sizes or
// styles, so an override is logged and dropped.
void Font::NormalizeOverrides(int& size, int& style) const
{
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorStringObject("Font size and style overrides are only supported for dynamic fonts.", GetInstanceID());
        size = 0;
        style = 0;
    }
}

// Finds the table copy of a record, not the entry in m_CharacterRects. Indices 0 to 255 at the
// font's own size and plain style are read directly; the rest are found by binary search. Don't
// keep the pointer across an insertion or a table rebuild.
CharacterInfo* Font::FindRecord(uint32_t code, int size, int style)
{
    NormalizeOverrides(size, style);
    const int index = ConvertToIndex(code);
    // This returns a slot even when no glyph was stored there, so a non-null result is no proof
    // that the glyph exists.
    if (index >= 0 && index <= 255 && size == 0 && style == 0)
        return &m_AsciiTable[size_t(index)];
    // The 0 is a placeholder that std::lower_bound demands; the lambda ignores it and compares
    // with the captured key.
    auto found = std::lower_bound(m_ExtendedTable.begin(), m_ExtendedTable.end(), 0,
                                  [&](const CharacterInfo& a, int) { return KeyLess(a, uint32_t(index), size, style); });
    if (found == m_ExtendedTable.end() || uint32_t(found->index) != uint32_t(index) || found->size != size || found->style != style)
        return nullptr;
    return &*found;
}

// A character without a record yields default rectangles and no flip, so callers need no separate
// failure path.
void Font::GetCharacterRenderInfo(uint32_t code, int size, int style, Rectf& vert, Rectf& uv, bool& flipped)
{
    const CharacterInfo* info = FindRecord(code, size, style);
    vert = info != nullptr ? info->vert : Rectf();
    uv = info != nullptr ? info->uv : Rectf();
    flipped = info != nullptr && info->flipped;
}

bool Font::HasCharacterInTexture(uint32_t code, int size, int style)
{
    NormalizeOverrides(size, style);
    const int index = ConvertToIndex(code);
    CharacterInfo* info = FindRecord(code, size, style);
    if (info == nullptr)
        return false;
    // Slots of the 256-entry table exist from the start, so an advance of 0 is what marks an
    // unfilled one. In the extended table, being found is enough.
    const bool ascii = index >= 0 && index <= 255 && size == 0 && style == 0;
    if (ascii && info->width == 0.0f)
        return false;
    info->lastUsedFrame = g_FrameStamp;
    return true;
}

bool Font::HasCharacter(uint32_t code, int size, int style)
{
    // A dynamic font renders on demand, so any code from 32 up counts as present, even if no face
    // has it. CacheCharactersForText skips the codes below 32 in the same way.
    if (IsDynamic())
        return code >= 32;
    return HasCharacterInTexture(code, size, style);
}

// Applies the font-wide factor at query time: an advance of 10 with m_Kerning 1.5 gives 15. The
// stored record stays unscaled, and an unknown extended character advances by 0.
float Font::GetCharacterAdvance(uint32_t code, int size, int style)
{
    const CharacterInfo* info = FindRecord(code, size, style);
    return info != nullptr ? m_Kerning * info->width : 0.0f;
}

float Font::GetLineSpacing(float size) const
{
    // Scales in proportion to the font's own size: spacing 20 at size 16 becomes 40 at size 32.
    // The test on m_FontSize prevents a division by zero.
    if (size != 0.0f && m_FontSize != 0)
        return m_LineSpacing * size / float(m_FontSize);
    return m_LineSpacing;
}

float Font::GetSizeForLineSpacing(float height) const
{
    // A spacing of 0 has no size; the raw height is the best answer.
    if (m_LineSpacing == 0.0f)
        return height;
    // The inverse of GetLineSpacing: at size 16 with spacing 20, a height of 40 gives size 32.
    return height * float(m_FontSize) / m_LineSpacing;
}

// Expects an index with the start offset already taken off and a size of 0 for the font's own. The
// two tables treat duplicates differently: in the 256-entry table the later record replaces the
// earlier, while in the extended table the first one stays.
void Font::StoreInTables(const CharacterInfo& info)
{
    if (info.index >= 0 && info.index <= 255 && info.size == 0 && info.style == 0)
    {
        m_AsciiTable[size_t(info.index)] = info;
        return;
    }
    auto at = std::lower_bound(m_ExtendedTable.begin(), m_ExtendedTable.end(), 0, [&](const CharacterInfo& a, int) {
        return KeyLess(a, uint32_t(info.index), info.size, info.style);
    });
    if (at != m_ExtendedTable.end() && at->index == info.index && at->size == info.size && at->style == info.style)
        return;
    // Inserting at the position found keeps the table sorted, which the binary searches need. It
    // also moves later entries, so pointers from FindRecord become invalid.
    m_ExtendedTable.insert(at, info);
}

// Records a glyph in both places: m_CharacterRects, from which the tables can be built again, and
// the matching table, where lookups find it at once.
void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, uint32_t code, bool flipped, int size, int style)
{
    CharacterInfo info;
    info.index = int32_t(code) - m_AsciiStartOffset;
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    // Must follow the same rule as NormalizeOverrides; a record stored under the explicit size
    // would not be found by later lookups.
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedFrame = g_FrameStamp;
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    StoreInTables(info);
}

// Refills both tables from m_CharacterRects. It has to run after that vector is replaced or
// edited, because the tables hold copies.
void Font::BuildCharacterTables()
{
    m_AsciiTable.assign(256, CharacterInfo());
    m_ExtendedTable.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo info = m_CharacterRects[i];
        // An index of -1 means the record's position is its index: the sixth record gets 5. The
        // change is made to the copy, so the source record keeps its -1.
        if (info.index == -1)
            info.index = int32_t(i);
        StoreInTables(info);
    }
}

// Each map entry owns its own handle. A face borrowed from a fallback font must therefore stay out
// of this map, or it would be closed twice.
void Font::CloseFaces()
{
    for (auto& entry : m_Faces)
        CloseFontFace(entry.second);
    m_Faces.clear();
}

bool Font::LoadFontFromMemory()
{
    // The old faces read the bytes about to be replaced.
    CloseFaces();
    if (m_FontData.empty())
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_FontData.data());
    FontFaceHandle face = OpenFontFaceFromMemory(bytes, m_FontData.size(), 0);
    if (face == nullptr)
    {
        ErrorStringObject("Failed to load font from memory", GetInstanceID());
        return false;
    }
    const char* family = GetFontFaceFamilyName(face);
    const std::string name = family != nullptr ? family : "Unreadeable font name.";
    // ResolveFace tries names in order, so putting the file's family first makes its own face win.
    // The comparison avoids adding the name again on each load.
    if (m_FontNames.empty() || m_FontNames.front() != name)
        m_FontNames.insert(m_FontNames.begin(), name);
    const int style = GetFontFaceStyle(face);
    m_Faces[std::make_pair(name, style)] = face;
    // A file whose face is bold or italic is also registered as plain, so that FindFace's second
    // attempt with style 0 finds it. It is opened a second time because both entries are closed
    // separately.
    if (style != 0)
    {
        if (FontFaceHandle plain = OpenFontFaceFromMemory(bytes, m_FontData.size(), 0))
            m_Faces[std::make_pair(name, 0)] = plain;
    }
    return true;
}

// Looks at open faces and opens nothing. Fallback fonts are asked through this method, so they
// contribute just the faces they already hold, and fonts that list each other as fallbacks cannot
// recurse.
FontFaceHandle Font::FindCachedFace(const std::string& name, int style) const
{
    auto found = m_Faces.find(std::make_pair(name, style));
    return found != m_Faces.end() ? found->second : nullptr;
}

// Tries the requested style, then plain. For each it looks in this font's cache, then the
// fallbacks' caches, then the installed fonts, and the face found must contain the character. A
// face from a fallback remains owned by that font.
FontFaceHandle Font::FindFace(const std::string& name, int style, uint32_t code) const
{
    for (int tryStyle : {style, 0})
    {
        FontFaceHandle face = FindCachedFace(name, tryStyle);
        if (face == nullptr)
        {
            for (const PPtr<Font>& fallback : m_FallbackFonts)
            {
                const Font* font = fallback;
                if (font != nullptr && font != this && (face = font->FindCachedFace(name, tryStyle)) != nullptr)
                    break;
            }
        }
        // An installed face joins the cache before it is checked for the character, so a face that
        // lacks it is not opened again for the next one.
        if (face == nullptr)
            if (const OSFontLocation* installed = FindOSFont(name, tryStyle))
                if ((face = OpenFontFaceFromFile(installed->path.c_str(), installed->faceIndex)) != nullptr)
                    m_Faces[std::make_pair(name, tryStyle)] = face;
        if (face != nullptr && FontFaceHasCharacter(face, code))
            return face;
        // The second attempt would repeat the first when plain was requested.
        if (style == 0)
            break;
    }
    return nullptr;
}

// Goes through the names in order and returns the first face that has the character, then tries
// the default families with the style as requested.
FontFaceHandle Font::ResolveFace(const std::vector<std::string>& names, int style, uint32_t code) const
{
    for (const std::string& original : names)
    {
        if (FontFaceHandle face = FindFace(original, style, code))
            return face;
        // A name may carry its style as a suffix. If "Arial Bold" gives no face with style 0, the
        // search goes on for "Arial" with the bold bit set.
        std::string name = original;
        int widened = style;
        size_t at = name.find(" Bold");
        if (at != std::string::npos)
        {
            name.erase(at, 5);
            widened |= kFontStyleBold;
        }
        at = name.find(" Italic");
        if (at != std::string::npos)
        {
            name.erase(at, 7);
            widened |= kFontStyleItalic;
        }
        if (name != original)
            if (FontFaceHandle face = FindFace(name, widened, code))
                return face;
    }
    for (const char* family : kDefaultFamilies)
        if (FontFaceHandle face = FindFace(family, style, code))
            return face;
    return nullptr;
}

bool Font::RenderGlyph(uint32_t code, int size, int style, RenderedGlyph& out)
{
    if (size == 0)
        size = m_FontSize;
    // Sizes beyond this overflow FreeType's 26.6 size.
    size = std::clamp(size, 1, 500);
    // The font's default style is added to the requested one, so a request for plain text does not
    // remove it.
    style |= m_DefaultStyle;
    FontFaceHandle face = ResolveFace(m_FontNames, style, code);
    if (face == nullptr)
    {
        // Last resort: the built-in font searches this font's names first and then its own, using
        // its own cache and fallbacks. It is skipped when this font is the built-in one, whose
        // search has just failed.
        Font* builtin = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(kClassID, "Arial.ttf"));
        if (builtin != nullptr && builtin != this)
        {
            std::vector<std::string> names = m_FontNames;
            names.insert(names.end(), builtin->m_FontNames.begin(), builtin->m_FontNames.end());
            face = builtin->ResolveFace(names, style, code);
        }
    }
    if (face == nullptr)
        return false;
    return RenderFontGlyph(face, code, size, style, m_FontRenderingMode, m_Ascent, out);
}

void Font::SetTextureKeepsCpuCopy(bool keep) { g_KeepsCpuCopy = keep; }
bool Font::GetTextureKeepsCpuCopy() { return g_KeepsCpuCopy; }
void Font::SetTextureRebuiltHandler(TextureRebuiltHandler handler) { g_RebuiltHandler = handler; }
int Font::GetRebuildDepth() { return g_RebuildDepth; }

void Font::InvokeTextureRebuilt()
{
    if (g_RebuiltHandler != nullptr)
        g_RebuiltHandler(*this);
}

int Font::GetMaximumTextureSize() const
{
    // A device limit of 2048 gives 2048 and one of 16384 gives 4096. Without a device the cap
    // alone applies.
    if (IsGfxDevice() && gGraphicsCaps.textureSizeLimit > 0)
        return std::min(gGraphicsCaps.textureSizeLimit, kFontTextureSizeCap);
    return kFontTextureSizeCap;
}

// Empties a dynamic font's texture together with its records and packer, and adds no glyphs back;
// the caller has to add the ones it needs. The records go first, so a failure further down leaves
// the font without any.
bool Font::RebuildDynamicTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    BuildCharacterTables();
    if (m_Packer.ClampToMaximum(GetMaximumTextureSize()))
    {
        ErrorStringObject("Failed to generate dynamic font texture, because all the needed characters do not fit onto a single "
                          "texture. Try using less text or a smaller font size.",
                          GetInstanceID());
        return false;
    }
    Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(m_Texture));
    if (texture == nullptr)
        return false;
    const int width = m_Packer.GetWidth(), height = m_Packer.GetHeight();
    texture->SetIsReadable(g_KeepsCpuCopy);
    // Storage of another format, or a CPU copy without pixels, would make the
    // one-byte-per-texel clear and glyph writes miss their texels.
    const bool keepStorage = texture->GetDataWidth() == width && texture->GetDataHeight() == height && texture->IsUploaded() &&
        texture->GetTextureFormat() == kTexFormatAlpha8 && (!g_KeepsCpuCopy || texture->HasPixels());
    // New storage is created when the current one does not fit the packer's size and the one-byte
    // format. Otherwise it is reused and just cleared below.
    if (!keepStorage)
    {
        if (!texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1))
            return false;
        if (texture->HasPixels())
            std::memset(texture->GetRawImageData(), 0, size_t(width) * size_t(height));
        texture->UploadTexture(true);
    }
    if (g_KeepsCpuCopy)
    {
        if (texture->HasPixels())
            std::memset(texture->GetRawImageData(), 0, size_t(width) * size_t(height));
        texture->UploadTexture(true);
    }
    else if (IsGfxDevice() && texture->IsUploaded())
    {
        // Without a CPU copy there is no image to clear, so zeros are uploaded over the full area.
        // Otherwise pixels of old glyphs would show up around new ones.
        std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemTempAlloc>> zeros(size_t(width) * size_t(height), 0);
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), zeros.data(), int32_t(zeros.size()), 0, 0, 0, width, height,
                                              kTexFormatAlpha8, texture->GetDeviceColorSpace());
    }
    // The packer takes the texture's size, because AddCharacterToTexture divides by the packer's
    // dimensions to get texture coordinates.
    m_Packer.StartTexture(width, height, m_FontSize);
    return true;
}

void Font::GrowTexture(int largestSize) { m_Packer.Grow(largestSize); }

// Expects tightly packed rows, `width` bytes each, without row padding.
void Font::WriteGlyphPixels(Texture2D& texture, const uint8_t* pixels, int x, int y, int width, int rows)
{
    if (width <= 0 || rows <= 0)
        return;
    if (g_KeepsCpuCopy)
    {
        // The packer keeps every rectangle inside the texture; the write is
        // clipped all the same.
        uint8_t* image = texture.GetRawImageData();
        const int textureWidth = texture.GetDataWidth(), textureHeight = texture.GetDataHeight();
        // A glyph that would cross an edge is dropped whole, not cut.
        if (image == nullptr || x < 0 || y < 0 || x + width > textureWidth || y + rows > textureHeight)
            return;
        // Rows are copied singly because the image's rows are textureWidth apart. In a texture 256
        // wide, row 1 of a glyph at (3, 2) starts at byte 3 * 256 + 3 = 771.
        for (int row = 0; row < rows; ++row)
            std::memcpy(image + size_t(y + row) * size_t(textureWidth) + size_t(x), pixels + size_t(row) * size_t(width), size_t(width));
        return;
    }
    if (IsGfxDevice() && texture.IsUploaded())
        GetGfxDevice().UploadTextureSubData2D(texture.GetTextureID(), pixels, int32_t(width * rows), 0, x, y, width, rows,
                                              kTexFormatAlpha8, texture.GetDeviceColorSpace());
}

// Renders, places, writes and records one glyph. False means the packer found no room; nothing has
// been recorded then, so the caller can rebuild and try again.
bool Font::AddCharacterToTexture(uint32_t code, int size, int style)
{
    RenderedGlyph glyph;
    // A character no face has is no failure: it is recorded as an empty
    // glyph (no pixels, no advance), so that later texts find it and the
    // faces are not searched again for it.
    if (!RenderGlyph(code, size, style, glyph))
        glyph = RenderedGlyph();
    int width = glyph.width, rows = glyph.rows;
    Rectf vert = glyph.vert;
    float advance = float(glyph.advance);
    // Dimensions without pixel data would make the copies below read past an empty buffer, so such
    // a glyph becomes empty and loses its advance. A glyph with zero dimensions skips this and
    // keeps its advance.
    if (glyph.pixels.empty() && width * rows != 0)
    {
        width = rows = 0;
        advance = 0.0f;
    }
    // Tight rows, top first; a glyph wider than tall is stored turned a
    // quarter.
    std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemTempAlloc>> pixels(size_t(width) * size_t(rows));
    bool flipped = false;
    // Turns a 3 by 2 glyph into one 2 wide and 3 tall: the first output byte comes from source row
    // 1, column 2, the next from row 0, column 2. The sizes are swapped after the loops, which
    // still need the original ones.
    if (width > rows)
    {
        flipped = true;
        for (int y2 = 0; y2 < width; ++y2)
            for (int x2 = 0; x2 < rows; ++x2)
                pixels[size_t(y2) * size_t(rows) + size_t(x2)] =
                    glyph.pixels[size_t(rows - 1 - x2) * size_t(glyph.pitch) + size_t(width - 1 - y2)];
        std::swap(width, rows);
    }
    else
    {
        // Source rows are `pitch` bytes apart, which can exceed the width; copying row by row
        // leaves the excess out.
        for (int row = 0; row < rows; ++row)
            std::memcpy(pixels.data() + size_t(row) * size_t(width), glyph.pixels.data() + size_t(row) * size_t(glyph.pitch),
                        size_t(width));
    }
    const int p = m_CharacterPadding, s = m_CharacterSpacing;
    // Padding widens the quad on all sides. The height is negative, so subtracting makes it
    // longer: with padding 1, (0, 10, 8, -12) becomes (-1, 11, 10, -14).
    vert = Rectf(vert.x - float(p), vert.y + float(p), vert.width + 2.0f * float(p), vert.height - 2.0f * float(p));
    int x = 0, y = 0;
    // The cell includes padding on both sides plus the spacing once, while the texture rectangle
    // leaves the spacing out. A glyph 8 wide with padding 1 and spacing 1 takes a cell 11 wide and
    // a rectangle 10 wide.
    if (!m_Packer.Place(width + s + 2 * p, rows + s + 2 * p, x, y))
        return false;
    Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(m_Texture));
    if (texture != nullptr)
        WriteGlyphPixels(*texture, pixels.data(), x + p, y + p, width, rows);
    // Coordinates are fractions of the current texture size, so a record is valid for that size
    // alone; growing the texture means adding the glyphs again.
    const float textureWidth = float(m_Packer.GetWidth()), textureHeight = float(m_Packer.GetHeight());
    const Rectf uv(float(x) / textureWidth, float(y + rows + 2 * p) / textureHeight, float(width + 2 * p) / textureWidth,
                   -float(rows + 2 * p) / textureHeight);
    AddCharacterInfo(uv, vert, advance, code, flipped, size, style);
    return true;
}

// Fills three parallel arrays, with the text first so that the positions of its format changes
// still match. This has to run before RebuildDynamicTexture, which clears the records read here.
void Font::CollectUsedCharacters(const char16_t* text, int length, std::u16string& out, std::vector<int>& sizes,
                                 std::vector<int>& styles) const
{
    out.assign(text, size_t(std::max(length, 0)));
    sizes.assign(out.size(), -1);
    styles.assign(out.size(), -1);
    for (const CharacterInfo& info : m_CharacterRects)
    {
        if (info.lastUsedFrame != g_FrameStamp)
            continue;
        // Undoes the offset taken off by AddCharacterInfo: index 33 with offset 32 is code 65
        // again.
        out.push_back(char16_t(info.index + m_AsciiStartOffset));
        sizes.push_back(info.size);
        styles.push_back(info.style);
    }
}

// Walks the text and adds each missing glyph. When one finds no room, the texture is first rebuilt
// at its present size with this text and the glyphs stamped this frame; if that is still too much,
// it grows. Each rebuild discards all records, so the walk starts over from the first character.
bool Font::CacheCharactersForText(const char16_t* text, int length, int size, int style, const std::vector<FormatChange>& changes)
{
    if (!IsDynamic())
        return true;
    if (dynamic_cast<Texture2D*>(static_cast<Texture*>(m_Texture)) == nullptr && !RebuildDynamicTexture())
        return false;
    std::u16string rebuiltText;
    std::vector<int> sizes, styles;
    const char16_t* current = text;
    int count = std::max(length, 0);
    bool isRebuiltText = false, rebuilt = false, added = false;
    for (bool restart = true; restart;)
    {
        restart = false;
        FormatStack stack = MakeFormatStack(ColorRGBA32(255, 255, 255, 255), size, style);
        size_t next = 0;
        int largest = 0;
        for (int position = 0; position < count; ++position)
        {
            // A change covers `length` characters of markup that are not drawn. For "<b>A</b>",
            // with changes at 0 (length 3) and 4 (length 4), the walk goes from 0 to 3, draws 'A'
            // in bold, then jumps from 4 to 8.
            while (next < changes.size() && position >= changes[next].start)
            {
                ApplyFormatChange(stack, changes[next]);
                position += std::max(changes[next].length, 0);
                ++next;
            }
            // Markup at the end of the text moves the position past the last character.
            if (position >= count)
                break;
            int charSize = stack.back().size, charStyle = stack.back().style;
            // Positions taken from existing records carry their own size and style; -1 marks those
            // of the text, which follow the format stack.
            if (isRebuiltText && sizes[size_t(position)] != -1)
            {
                charSize = sizes[size_t(position)];
                charStyle = styles[size_t(position)];
            }
            if (charSize == 0)
                charSize = m_FontSize;
            largest = std::max(largest, charSize);
            const uint32_t code = current[position];
            if (code < 32 || HasCharacterInTexture(code, charSize, charStyle))
                continue;
            if (AddCharacterToTexture(code, charSize, charStyle))
            {
                added = true;
                continue;
            }
            if (isRebuiltText)
                GrowTexture(largest);
            else
            {
                // Runs at most once per call, as isRebuiltText stays set afterwards. That keeps
                // `current`, which points into rebuiltText, valid through later restarts.
                CollectUsedCharacters(text, count, rebuiltText, sizes, styles);
                current = rebuiltText.data();
                count = int(rebuiltText.size());
                isRebuiltText = true;
            }
            rebuilt = true;
            // Growing ends here at the latest when the packer reports that the maximum size is
            // exceeded.
            if (!RebuildDynamicTexture())
                return false;
            restart = true;
            break;
        }
    }
    if (g_KeepsCpuCopy && added)
        if (Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(m_Texture)))
            texture->UploadTexture(false);
    if (rebuilt)
    {
        // The rebuild moved glyphs, so existing meshes hold outdated texture coordinates and are
        // generated again. If that leads back here and causes another rebuild, the depth is above
        // zero and the handler waits for the outermost call, which runs it once.
        ++g_RebuildDepth;
        TextMeshGenerator::Flush();
        RefreshAllTextMeshes();
        --g_RebuildDepth;
        if (g_RebuildDepth == 0)
            InvokeTextureRebuilt();
    }
    return true;
}
