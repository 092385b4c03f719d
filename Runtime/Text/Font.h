#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Rect.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/GlyphPacker.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/SerializeTraits.h"

class Material;
class Texture;

// One glyph of a font: where it lies in the texture (`uv`), where its quad
// lies relative to the pen (`vert`) and its advance before the font's
// kerning factor. `size` 0 is the font's own size; `style` bits 1 bold, 2
// italic. Only index, uv, vert, width and flipped are stored.
struct CharacterInfo
{
    int32_t index = -1;
    Rectf uv;
    Rectf vert;
    float width = 0.0f;
    int32_t size = 0;
    int32_t style = 0;
    int32_t lastUsedFrame = 0;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        uint32_t storedIndex = uint32_t(index);
        transfer.Transfer(storedIndex, "index");
        index = int32_t(storedIndex);
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};

// The pen adjustment between two characters, in pixels at the font's size.
struct KerningEntry
{
    uint16_t first = 0;
    uint16_t second = 0;
    float value = 0.0f;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
        transfer.Transfer(value, "second");
    }
};

// The font asset. A static font carries pre-rendered glyphs in a texture; a
// dynamic font (convert case -2) carries the font file and renders glyphs on
// demand through FreeType.
class Font : public NamedObject
{
public:
    TEVLO_CLASS(Font, NamedObject)
    static constexpr int kDynamicConvertCase = -2;

    Font(MemoryLabel label, ObjectCreationMode mode);
    ~Font() override;
    void Reset() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();

    bool IsDynamic() const { return m_ConvertCase == kDynamicConvertCase; }
    int GetFontSize() const { return m_FontSize; }
    float GetAscent() const { return m_Ascent; }
    float GetLineSpacingRaw() const { return m_LineSpacing; }
    float GetPixelScale() const { return m_PixelScale; }
    int GetDefaultStyle() const { return m_DefaultStyle; }
    int GetRenderingMode() const { return m_FontRenderingMode; }
    int GetCharacterSpacing() const { return m_CharacterSpacing; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    const std::vector<std::string>& GetFontNames() const { return m_FontNames; }
    const std::vector<CharacterInfo>& GetCharacterRects() const { return m_CharacterRects; }
    const std::vector<KerningEntry>& GetKerningValues() const { return m_KerningValues; }
    PPtr<Material> GetMaterial() const { return m_DefaultMaterial; }
    PPtr<Texture> GetTexture() const { return m_Texture; }

    // The font file's bytes a dynamic font renders its glyphs from.
    const std::vector<char>& GetFontData() const { return m_FontData; }
    // Setters for the data builder and tests; AwakeFromLoad applies them.
    void SetFontData(const std::vector<char>& data) { m_FontData = data; }
    void SetFontNames(const std::vector<std::string>& names) { m_FontNames = names; }
    void SetFontSize(int size) { m_FontSize = size; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetConvertCase(int convertCase) { m_ConvertCase = convertCase; }
    void SetAsciiStartOffset(int offset) { m_AsciiStartOffset = offset; }
    void SetKerning(float kerning) { m_Kerning = kerning; }
    void SetRenderingMode(int mode) { m_FontRenderingMode = mode; }
    void SetDefaultStyle(int style) { m_DefaultStyle = style; }
    void SetCharacterRects(const std::vector<CharacterInfo>& rects) { m_CharacterRects = rects; }
    void SetKerningValues(const std::vector<KerningEntry>& values);
    void SetMaterial(PPtr<Material> material) { m_DefaultMaterial = material; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }
    void SetSpacingAndPadding(int spacing, int padding)
    {
        m_CharacterSpacing = std::clamp(spacing, 0, 64);
        m_CharacterPadding = std::clamp(padding, 0, 64);
    }

    // Queries of the layout; `size` 0 and `style` 0 are the font's own.
    void GetCharacterRenderInfo(uint32_t code, int size, int style, Rectf& vert, Rectf& uv, bool& flipped);
    bool HasCharacterInTexture(uint32_t code, int size, int style);
    bool HasCharacter(uint32_t code, int size = 0, int style = 0);
    float GetCharacterAdvance(uint32_t code, int size = 0, int style = 0);
    float GetLineSpacing(float size = 0.0f) const;
    float GetSizeForLineSpacing(float height) const;
    const KerningEntry* FindKerning(uint16_t first, uint16_t second) const;
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, uint32_t code, bool flipped, int size, int style);
    void BuildCharacterTables();

    // Opens the face of the font file; logs "Failed to load font from
    // memory" when the bytes are not a font.
    bool LoadFontFromMemory();
    // Renders one glyph (size 0 is the font's own) with the first face that
    // has it: the font's own, its fallbacks, the installed fonts, then the
    // built-in font.
    bool RenderGlyph(uint32_t code, int size, int style, RenderedGlyph& out);
    // The face cache: (family name, style) → open face.
    FontFaceHandle FindCachedFace(const std::string& name, int style) const;
    size_t GetCachedFaceCount() const { return m_Faces.size(); }

    // The frame stamp glyph lookups record.
    static int GetFrameStamp();
    static void SetFrameStamp(int frame);

    // The glyph texture of a dynamic font. Makes sure every character of
    // the text, at every size and style its format changes give, is in the
    // texture; rebuilds (and grows) the texture when it is full. False only
    // when the texture cannot be (re)built.
    bool CacheCharactersForText(const char16_t* text, int length, int size, int style,
                                const std::vector<FormatChange>& changes);
    bool RebuildDynamicTexture();
    // False when no cell has room for the glyph.
    bool AddCharacterToTexture(uint32_t code, int size, int style);
    void GrowTexture(int largestSize);
    const GlyphPacker& GetPacker() const { return m_Packer; }
    // Runs the script's rebuild callback when the font has a script object.
    void InvokeTextureRebuilt();

    // Whether the device keeps font textures as a CPU copy: glyphs then go
    // into the texture's image, which is uploaded once per request that
    // added glyphs. Otherwise glyphs are uploaded as sub-images.
    static void SetTextureKeepsCpuCopy(bool keep);
    static bool GetTextureKeepsCpuCopy();
    // The script side's rebuild callback.
    typedef void (*TextureRebuiltHandler)(Font& font);
    static void SetTextureRebuiltHandler(TextureRebuiltHandler handler);
    // Nested rebuild notifications in progress.
    static int GetRebuildDepth();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    // Case conversion, the start offset and the override rule.
    int ConvertToIndex(uint32_t code) const;
    void NormalizeOverrides(int& size, int& style) const;
    CharacterInfo* FindRecord(uint32_t code, int size, int style);
    void StoreInTables(const CharacterInfo& info);
    void CloseFaces();
    void SortKerning();
    FontFaceHandle FindFace(const std::string& name, int style, uint32_t code) const;
    FontFaceHandle ResolveFace(const std::vector<std::string>& names, int style, uint32_t code) const;
    int GetMaximumTextureSize() const;
    void WriteGlyphPixels(class Texture2D& texture, const uint8_t* pixels, int x, int y, int width, int rows);
    // The text followed by every glyph stamped this frame, with the size and
    // style for each character (-1: the text's own).
    void CollectUsedCharacters(const char16_t* text, int length, std::u16string& out, std::vector<int>& sizes,
                               std::vector<int>& styles) const;

    int32_t m_AsciiStartOffset = 0;
    float m_Kerning = 1.0f;
    float m_LineSpacing = 0.1f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_ConvertCase = 0;
    PPtr<Material> m_DefaultMaterial;
    std::vector<CharacterInfo> m_CharacterRects;
    PPtr<Texture> m_Texture;
    std::vector<KerningEntry> m_KerningValues;
    float m_PixelScale = 0.1f;
    std::vector<char> m_FontData;
    int32_t m_FontSize = 0;
    float m_Ascent = 0.0f;
    int32_t m_DefaultStyle = 0;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    int32_t m_FontRenderingMode = 0;

    std::vector<CharacterInfo> m_AsciiTable;
    std::vector<CharacterInfo> m_ExtendedTable;
    // Installed faces found for the font's names join the cache on lookup.
    mutable std::map<std::pair<std::string, int>, FontFaceHandle> m_Faces;
    GlyphPacker m_Packer;
};

// Regenerates every live text mesh (after a font texture rebuild).
void RefreshAllTextMeshes();
