#include "Runtime/Text/Font.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/LogAssert.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <type_traits>

namespace
{
template<class T>
constexpr bool kIsReading = std::is_same_v<T, BinaryReadTransfer>;

int g_FrameStamp = 0;

// Families searched after a font's own names.
const char* const kDefaultFamilies[] = {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim",
                                        "MS Gothic", "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic", ".LastResort",
                                        "LastResort"};

// Sizes from data: truncated toward zero, saturated, NaN and negatives 0.
int32_t SizeFromFloat(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 2147483520.0f)
        return 2147483647;
    return int32_t(value);
}

bool KeyLess(const CharacterInfo& a, uint32_t index, int size, int style)
{
    if (uint32_t(a.index) != index)
        return uint32_t(a.index) < index;
    if (a.size != size)
        return a.size < size;
    return a.style < style;
}

bool KerningLess(const KerningEntry& a, const KerningEntry& b)
{
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}
}

Font::Font(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    m_AsciiTable.resize(256);
}

Font::~Font() { CloseFaces(); }

void Font::Reset()
{
    NamedObject::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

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

void Font::SortKerning()
{
    std::stable_sort(m_KerningValues.begin(), m_KerningValues.end(), &KerningLess);
    auto same = [](const KerningEntry& a, const KerningEntry& b) { return a.first == b.first && a.second == b.second; };
    m_KerningValues.erase(std::unique(m_KerningValues.begin(), m_KerningValues.end(), same), m_KerningValues.end());
}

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

void Font::AwakeFromLoad(int awakeMode)
{
    NamedObject::AwakeFromLoad(awakeMode);
    if (m_PixelScale < 0.0f)
    {
        // Legacy data: glyph quads in texels of the texture.
        Texture* texture = m_Texture;
        const int width = texture != nullptr ? texture->GetDataWidth() : 0;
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
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            m_FontNames.push_back("Arial");
        }
        LoadFontFromMemory();
    }
}

int Font::GetFrameStamp() { return g_FrameStamp; }
void Font::SetFrameStamp(int frame) { g_FrameStamp = frame; }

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
        converted = int(int8_t(uint8_t(low)));
    }
    return converted - m_AsciiStartOffset;
}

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

CharacterInfo* Font::FindRecord(uint32_t code, int size, int style)
{
    NormalizeOverrides(size, style);
    const int index = ConvertToIndex(code);
    if (index >= 0 && index <= 255 && size == 0 && style == 0)
        return &m_AsciiTable[size_t(index)];
    auto found = std::lower_bound(m_ExtendedTable.begin(), m_ExtendedTable.end(), 0,
                                  [&](const CharacterInfo& a, int) { return KeyLess(a, uint32_t(index), size, style); });
    if (found == m_ExtendedTable.end() || uint32_t(found->index) != uint32_t(index) || found->size != size || found->style != style)
        return nullptr;
    return &*found;
}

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
    const bool ascii = index >= 0 && index <= 255 && size == 0 && style == 0;
    if (ascii && info->width == 0.0f)
        return false;
    info->lastUsedFrame = g_FrameStamp;
    return true;
}

bool Font::HasCharacter(uint32_t code, int size, int style)
{
    if (IsDynamic())
        return code >= 32;
    return HasCharacterInTexture(code, size, style);
}

float Font::GetCharacterAdvance(uint32_t code, int size, int style)
{
    const CharacterInfo* info = FindRecord(code, size, style);
    return info != nullptr ? m_Kerning * info->width : 0.0f;
}

float Font::GetLineSpacing(float size) const
{
    if (size != 0.0f && m_FontSize != 0)
        return m_LineSpacing * size / float(m_FontSize);
    return m_LineSpacing;
}

float Font::GetSizeForLineSpacing(float height) const
{
    // A spacing of 0 has no size; the raw height is the best answer.
    if (m_LineSpacing == 0.0f)
        return height;
    return height * float(m_FontSize) / m_LineSpacing;
}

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
    m_ExtendedTable.insert(at, info);
}

void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, uint32_t code, bool flipped, int size, int style)
{
    CharacterInfo info;
    info.index = int32_t(code) - m_AsciiStartOffset;
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedFrame = g_FrameStamp;
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    StoreInTables(info);
}

void Font::BuildCharacterTables()
{
    m_AsciiTable.assign(256, CharacterInfo());
    m_ExtendedTable.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo info = m_CharacterRects[i];
        if (info.index == -1)
            info.index = int32_t(i);
        StoreInTables(info);
    }
}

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
    if (m_FontNames.empty() || m_FontNames.front() != name)
        m_FontNames.insert(m_FontNames.begin(), name);
    const int style = GetFontFaceStyle(face);
    m_Faces[std::make_pair(name, style)] = face;
    if (style != 0)
    {
        if (FontFaceHandle plain = OpenFontFaceFromMemory(bytes, m_FontData.size(), 0))
            m_Faces[std::make_pair(name, 0)] = plain;
    }
    return true;
}

FontFaceHandle Font::FindCachedFace(const std::string& name, int style) const
{
    auto found = m_Faces.find(std::make_pair(name, style));
    return found != m_Faces.end() ? found->second : nullptr;
}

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
        if (face != nullptr && FontFaceHasCharacter(face, code))
            return face;
        if (style == 0)
            break;
    }
    return nullptr;
}

FontFaceHandle Font::ResolveFace(const std::vector<std::string>& names, int style, uint32_t code) const
{
    for (const std::string& original : names)
    {
        if (FontFaceHandle face = FindFace(original, style, code))
            return face;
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
    style |= m_DefaultStyle;
    FontFaceHandle face = ResolveFace(m_FontNames, style, code);
    if (face == nullptr)
    {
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
