/*
 * Creates test fonts and owns them: both makers get their objects from Make, which records each
 * one in a list that the destructor empties of live objects. The makers fill in the font's
 * properties first and call AwakeFromLoad last.
 */
#pragma once
// Fonts for the text tests: a static font of made-up glyph records whose
// widths are easy to add up, and dynamic DejaVu fonts with a glyph texture.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/FontDataBuilder.h"

namespace texttest
{
// Static font: size 10, line height 12, ascent 10. Letters advance 10 and
// draw a 10 × 12 quad; ' ' advances 5; 'W' advances 51.
constexpr float kLetter = 10.0f, kSpace = 5.0f, kWide = 51.0f, kLine = 12.0f;

struct TextFonts
{
    // A fixture's TearDown runs before its members are destroyed, so cached text records can be
    // flushed while their fonts still exist.
    ~TextFonts()
    {
        for (Object* object : made)
            Object::DestroyImmediate(object);
    }
    template<class T>
    T* Make(int classID)
    {
        auto* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        made.push_back(object);
        return object;
    }
    Font* MakeStatic()
    {
        Font* font = Make<Font>(Font::kClassID);
        std::vector<CharacterInfo> rects;
        auto add = [&](int code, float width) {
            CharacterInfo info;
            info.index = code;
            info.width = width;
            // A space gets an empty quad and shows only through its advance; the height of the
            // others is negative, -12.
            info.vert = code == ' ' ? Rectf() : Rectf(0.0f, 0.0f, width, -kLine);
            info.uv = Rectf(0.0f, 0.0f, 0.125f, 0.125f);
            rects.push_back(info);
        };
        for (int c = 'a'; c <= 'z'; ++c)
            add(c, kLetter);
        add(' ', kSpace);
        add('W', kWide);
        font->SetCharacterRects(rects);
        font->SetFontSize(10);
        font->SetLineSpacing(kLine);
        font->SetAscent(10.0f);
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }
    Font* MakeDynamic(int size, int spacing = 1, int padding = 0)
    {
        std::vector<char> bytes;
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(ReadFontFile(kBuiltinFontSourcePath, bytes));
        Texture2D* texture = Make<Texture2D>(Texture2D::kClassID);
        Font* font = Make<Font>(Font::kClassID);
        font->SetConvertCase(Font::kDynamicConvertCase);
        font->SetFontNames({"Arial"});
        font->SetFontSize(size);
        // Size 16 gives a line spacing of 20 and an ascent of 14.4.
        font->SetLineSpacing(float(size) * 1.25f);
        font->SetAscent(float(size) * 0.9f);
        font->SetSpacingAndPadding(spacing, padding);
        font->SetFontData(bytes);
        font->SetTexture(PPtr<Texture>(texture));
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }
    std::vector<Object*> made;
};

// Widens byte by byte without decoding, so it suits ASCII only; an index into the source is the
// same index in the result.
inline std::u16string U(const std::string& text) { return std::u16string(text.begin(), text.end()); }
} // namespace texttest
