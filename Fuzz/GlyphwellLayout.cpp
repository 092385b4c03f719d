// Fuzzed text through the text component's rebuild: the rich-text tags, the
// layout with word wrap, line limits and the ellipsis, alignment, anchors,
// underlines and the vertex arrays. Byte 0 picks word wrap (bit 0), rich
// text (bit 1), kerning (bit 2), the alignment (bits 3-4), a font with its
// own line feed and no carriage return (bit 5) and a font without 'X'
// (bit 6); byte 1 the anchor, byte 2 the visible lines (-1 to 2), byte 3 the
// line length. The rest is the text as UTF-16 units, mostly from the tag
// alphabet. Every output is checked: finite vertices, indices inside the
// vertex arrays, records inside their arrays.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Libraries/Glyphwell/GlyphwellAssembly.h"
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Glyphwell/TextInputBuffers.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "ScriptApi/Player/PlayerBindings.h"
#include "ScriptApi/Core/TevloEngineAssembly.h"

using namespace Glyx;

namespace
{
GlyphInfo* Glyph(int32_t id, float width, float advance)
{
    GlyphInfo* g = NewObject<GlyphInfo>();
    g->id = id;
    g->x = float(id % 32) * 16.0f;
    g->width = width;
    g->height = width > 0.0f ? 12.0f : 0.0f;
    g->yOffset = 10.0f;
    g->xAdvance = advance;
    return g;
}

GlyphwellFont* Font(bool ownLineFeed, bool withX)
{
    auto* font = NewObject<GlyphwellFont>();
    font->Construct();
    font->m_fontInfo = NewObject<FaceInfo>();
    FaceInfo* f = font->m_fontInfo;
    f->PointSize = 36.0f;
    f->LineHeight = 20.0f;
    f->Ascender = 10.0f;
    f->Descender = -3.0f;
    f->Underline = -2.0f;
    f->AtlasWidth = f->AtlasHeight = 512.0f;
    font->m_glyphInfoList = NewList<GlyphInfo>();
    if (ownLineFeed)
        ListAdd(font->m_glyphInfoList, Glyph(10, 0.0f, 0.0f));
    for (int32_t c = 32; c < 127; ++c)
        if (withX || c != 'X')
            ListAdd(font->m_glyphInfoList, Glyph(c, c == 32 ? 0.0f : 10.0f, c == 32 ? 6.0f : 12.0f));
    font->m_kerningInfo = KerningTable::New();
    ListAdd(font->m_kerningInfo->kerningPairs, KerningPair::New('A', 'V', -3.0f));
    font->ReadFontDefinition();
    font->BoldStyle = 0.75f;
    font->ItalicStyle = 35;
    return font;
}

GlyphwellFont* g_Fonts[4];

void Check(bool ok)
{
    if (!ok)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    RegisterPlayerClasses();
    RegisterScriptingEngineClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    InstallScriptingBridge();
    SetInternalCallRegistrations(&RegisterAllInternalCalls, nullptr);
    InstallPlayerInternalCalls();
    GetMessageDispatcher().Initialize();
    InitializeScriptingRuntime();
    if (RegisterTevloEngineAssembly() == nullptr || RegisterGlyphwellAssembly() == nullptr)
        abort();
    for (int i = 0; i < 4; ++i)
    {
        g_Fonts[i] = Font((i & 1) != 0, (i & 2) == 0);
        ScriptGCHandleNew(g_Fonts[i], false);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    Glyphwell* t = NewObject<Glyphwell>();
    t->Construct();
    t->AllocateBuffers();
    t->m_fontAsset = g_Fonts[((data[0] >> 5) & 1) | (((data[0] >> 6) & 1) << 1)];
    t->m_cached_Underline_GlyphInfo = FindGlyph(t->m_fontAsset->m_characterDictionary, '_');
    t->m_isOrthographic = true;
    t->m_enableWordWrapping = (data[0] & 1) != 0;
    t->m_isRichText = (data[0] & 2) != 0;
    t->m_enableKerning = (data[0] & 4) != 0;
    t->m_lineJustification = Glyx::AlignmentTypes((data[0] >> 3) & 3);
    t->m_anchor = Glyx::AnchorPositions(data[1] % 10);
    t->m_maxVisibleLines = int32_t(data[2] % 4) - 1;
    t->m_lineLength = float(data[3]) * 4.0f;

    std::u16string text;
    static const char kAlphabet[] = "<>/=#.+-0123456789abcdefgiloprsuzAV \n\r\t";
    for (size_t i = 4; i + 1 < size; i += 2)
    {
        const uint16_t unit = uint16_t(data[i] | (data[i + 1] << 8));
        text += (unit & 0x8000) != 0 ? char16_t(unit & 0x7fff) : char16_t(kAlphabet[unit % (sizeof kAlphabet - 1)]);
    }
    t->m_text = ScriptStringNewUtf16(text.data(), text.size());
    t->isInputParsingRequired = t->havePropertiesChanged = t->isAffectingWordWrapping = true;
    t->OnWillRenderObject();

    const int32_t vertices = int32_t(ScriptArrayLength(t->m_vertices));
    for (int32_t i = 0; i < vertices; ++i)
    {
        const TevloEngine::Vector3 v = t->m_vertices->Data()[i];
        Check(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    if (t->m_triangles != nullptr)
        for (size_t i = 0; i < ScriptArrayLength(t->m_triangles); ++i)
            Check(t->m_triangles->Data()[i] >= 0 && t->m_triangles->Data()[i] < vertices);
    TextInfo* info = t->m_textInfo;
    Check(info->characterCount >= 0);
    if (info->characterCount > 0)
    {
        Check(info->characterInfo != nullptr && size_t(info->characterCount) <= ScriptArrayLength(info->characterInfo));
        Check(info->lineCount >= 1 && size_t(info->lineCount) <= ScriptArrayLength(info->lineInfo));
        for (int32_t i = 0; i < info->characterCount; ++i)
        {
            const Glyx_CharacterInfo& c = info->characterInfo->Data()[i];
            if (c.isVisible)
                Check(c.vertexIndex >= 0 && c.vertexIndex + 3 < vertices);
        }
    }
    // The measuring pass over the same text: its records and lines stay
    // inside their arrays (a font without the character and 'X' raises).
    try
    {
        if (TextInfo* measured = t->GetTextInfo(t->m_text))
        {
            Check(measured->characterCount >= 0 && size_t(measured->characterCount) <= ScriptArrayLength(measured->characterInfo));
            Check(measured->lineCount >= 1 && size_t(measured->lineCount) <= ScriptArrayLength(measured->lineInfo));
            for (int32_t n = 0; n < measured->lineCount; ++n)
            {
                const LineInfo& l = measured->lineInfo->Data()[n];
                Check(l.firstCharacterIndex >= 0 && l.lastCharacterIndex >= 0 && l.lastCharacterIndex <= std::max(0, measured->characterCount - 1));
            }
        }
    }
    catch (const ScriptException&)
    {
    }
    return 0;
}
