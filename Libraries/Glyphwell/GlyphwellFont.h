#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

// The distance-field font asset and its records (namespace Glyx of
// "Glyphwell.dll"). Field order is the order of the stored data.
namespace Glyx
{
// Face metrics, in texels of the atlas at the sampling size.
struct FaceInfo : ScriptObject
{
    ScriptString* Name;
    float PointSize;
    float Padding;
    float LineHeight;
    float Baseline;
    float Ascender;
    float Descender;
    float CenterLine;
    float Underline;
    float UnderlineThickness;
    float TabWidth;
    int32_t CharacterCount;
    float AtlasWidth;
    float AtlasHeight;
};

// One glyph: its rectangle in the atlas (y measured from the atlas's top),
// the offsets from the pen and the advance.
struct GlyphInfo : ScriptObject
{
    int32_t id;
    float x;
    float y;
    float width;
    float height;
    float xOffset;
    float yOffset;
    float xAdvance;
};

struct Glyph2D : ScriptObject
{
    TevloEngine::Vector3 bottomLeft;
    TevloEngine::Vector3 topLeft;
    TevloEngine::Vector3 bottomRight;
    TevloEngine::Vector3 topRight;
    TevloEngine::Vector2 uv0;
    TevloEngine::Vector2 uv1;
    TevloEngine::Vector2 uv2;
    TevloEngine::Vector2 uv3;
    void Construct() {}
};

// The dictionary key of a kerning pair: the left code in the low half, the
// right one in the high half.
struct KerningPairKey
{
    int32_t ascii_Left;
    int32_t ascii_Right;
    int32_t key;
    void Construct(int32_t left, int32_t right);
    static int32_t KeyOf(int32_t left, int32_t right) { return int32_t(uint32_t(left) + (uint32_t(right) << 16)); }
};

struct KerningPair : ScriptObject
{
    int32_t AscII_Left;
    int32_t AscII_Right;
    float XadvanceOffset;
    void Construct(int32_t left, int32_t right, float offset);
    static KerningPair* New(int32_t left, int32_t right, float offset);
};

struct KerningTable : ScriptObject
{
    ScriptListOf<KerningPair*>* kerningPairs;

    void Construct();
    static KerningTable* New();
    void AddKerningPair();
    // -1 when the pair is already there (its offset stays), else 0.
    int32_t AddKerningPairWith(int32_t left, int32_t right, float offset);
    void RemoveKerningPair(int32_t left, int32_t right);
    void RemoveKerningPairAt(int32_t index);
    // A new list ordered by left, then right code (stable).
    void SortKerningPairs();
};

struct GlyphwellFont : TevloEngine::ScriptableObject
{
    FaceInfo* m_fontInfo;
    TevloEngine::Texture2D* atlas;
    TevloEngine::Material* material;
    ScriptDictionaryOf<int32_t, GlyphInfo*>* m_characterDictionary;
    ScriptDictionaryOf<int32_t, KerningPair*>* m_kerningDictionary;
    KerningTable* m_kerningInfo;
    ScriptListOf<GlyphInfo*>* m_glyphInfoList;
    KerningPair* m_kerningPair;
    bool propertiesChanged;
    ScriptArrayOf<int32_t>* m_characterSet;
    float NormalStyle;
    float BoldStyle;
    uint8_t ItalicStyle;

    void Construct();
    FaceInfo* get_fontInfo() { return m_fontInfo; }
    ScriptDictionaryOf<int32_t, GlyphInfo*>* get_characterDictionary() { return m_characterDictionary; }
    ScriptDictionaryOf<int32_t, KerningPair*>* get_kerningDictionary() { return m_kerningDictionary; }
    KerningTable* get_kerningInfo() { return m_kerningInfo; }
    void OnEnable();
    void OnDisable() {}
    // Builds the character and kerning dictionaries from the stored lists.
    void ReadFontDefinition();
    void AddFaceInfo(FaceInfo* faceInfo) { m_fontInfo = faceInfo; }
    void AddGlyphInfo(ScriptArrayOf<GlyphInfo*>* glyphInfo);
    void AddKerningInfo(KerningTable* kerningTable) { m_kerningInfo = kerningTable; }
};

// Native lookups for the layout: the glyph of a code or null, the kerning
// pair of a key or null.
GlyphInfo* FindGlyph(ScriptDictionaryOf<int32_t, GlyphInfo*>* dictionary, int32_t code);
KerningPair* FindKerningPair(ScriptDictionaryOf<int32_t, KerningPair*>* dictionary, int32_t key);

// Part of the assembly's registration.
void RegisterFontClasses(ScriptImage* image);
} // namespace Glyx
