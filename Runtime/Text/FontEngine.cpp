/*
 * Runs one FreeType library for the process, with its memory routed through hooks into the
 * engine's allocator, and turns characters into 8-bit coverage bitmaps. InitializeFontEngine must
 * succeed before a face can be opened; a face then carries size and transform state that
 * RenderFontGlyph and the metric functions overwrite, so results never rest on what an earlier
 * call left there. Glyphs FreeType delivers in another pixel format pass through one shared
 * conversion bitmap, made on first need. The library, its memory record and that bitmap are
 * unguarded globals, so calls must not overlap across threads. CleanupFontEngine takes them down
 * in reverse order of dependence.
 */
#include "Runtime/Text/FontEngine.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Text/OSFonts.h"

namespace
{
FT_Library g_Library = nullptr;
FT_Memory g_Memory = nullptr;
FT_Bitmap* g_ConvertBitmap = nullptr;

void* FontAllocate(FT_Memory, long size)
{
    // FreeType counts in signed long, so a negative size must be caught before the cast turns it
    // into a huge size_t.
    if (size <= 0)
        return nullptr;
    return AllocateWithLabel(size_t(size), 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void FontFree(FT_Memory, void* block)
{
    if (block != nullptr)
        FreeWithLabel(block, kMemFont);
}

// The unnamed long is the block's current size, which FreeType passes along and the memory manager
// isn't given. A new size of zero or less acts as a free and returns null.
void* FontReallocate(FT_Memory, long, long newSize, void* block)
{
    if (newSize <= 0)
    {
        FontFree(nullptr, block);
        return nullptr;
    }
    return ReallocateWithLabel(block, size_t(newSize), 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                               __LINE__);
}

FT_Error CreateLibrary()
{
    // The record is allocated here because FreeType keeps the pointer for the library's whole
    // life; a local would dangle. sizeof doesn't evaluate its operand, so the null g_Memory is not
    // dereferenced.
    g_Memory = static_cast<FT_Memory>(
        AllocateWithLabel(sizeof(*g_Memory), 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (g_Memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Out_Of_Memory;
    }
    g_Memory->user = nullptr;
    g_Memory->alloc = &FontAllocate;
    g_Memory->free = &FontFree;
    g_Memory->realloc = &FontReallocate;
    FT_Error error = FT_New_Library(g_Memory, &g_Library);
    if (error != 0)
    {
        // Both globals go back to null, so a later InitializeFontEngine starts afresh instead of
        // taking the engine for initialized.
        FreeWithLabel(g_Memory, kMemFont);
        g_Memory = nullptr;
        g_Library = nullptr;
        return error;
    }
    // FT_New_Library yields a library without any font drivers or renderers. Without this step it
    // would exist, yet no face could be opened.
    FT_Add_Default_Modules(g_Library);
    return 0;
}

// FreeType's load flags for each rendering mode; the render mode sits in
// bits 16..19 of them.
FT_Int32 LoadFlagsForMode(int mode)
{
    switch (mode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}
}

bool InitializeFontEngine()
{
    if (g_Library != nullptr)
        return true;
    if (CreateLibrary() != 0)
    {
        ErrorString("Could not initialize FreeType");
        return false;
    }
    return true;
}

void CleanupFontEngine()
{
    // Runs while g_Library still exists; the steps below end it.
    CleanupOSFonts();
    if (g_ConvertBitmap != nullptr && g_Library != nullptr)
    {
        // FT_Bitmap_Done releases only the pixel buffer, through the library's allocator, so it
        // needs the library alive. The FT_Bitmap struct came from AllocateWithLabel and is freed
        // separately.
        FT_Bitmap_Done(g_Library, g_ConvertBitmap);
        FreeWithLabel(g_ConvertBitmap, kMemFont);
        g_ConvertBitmap = nullptr;
    }
    // FT_Done_Library also discards faces that are still open, so a FontFaceHandle must not be
    // used or closed after this.
    if (g_Library != nullptr)
        FT_Done_Library(g_Library);
    g_Library = nullptr;
    // FreeType frees its own objects through this record, so it has to outlive FT_Done_Library.
    if (g_Memory != nullptr)
        FreeWithLabel(g_Memory, kMemFont);
    g_Memory = nullptr;
}

FT_LibraryRec_* GetFontEngineLibrary() { return g_Library; }

FontFaceHandle OpenFontFaceFromMemory(const uint8_t* data, size_t size, int faceIndex)
{
    // FT_Long is 32 bits wide on some platforms; the upper limit keeps the cast below from going
    // negative.
    if (g_Library == nullptr || data == nullptr || size == 0 || size > size_t(0x7fffffff))
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(g_Library, data, FT_Long(size), faceIndex, &face) != 0)
        return nullptr;
    return face;
}

FontFaceHandle OpenFontFaceFromFile(const char* path, int faceIndex)
{
    // FreeType takes a negative index as a request to probe the file rather than open a usable
    // face, so it is turned away here.
    if (g_Library == nullptr || path == nullptr || faceIndex < 0)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(g_Library, path, faceIndex, &face) != 0)
        return nullptr;
    return face;
}

// The getters from here to GetFontFaceFlags read the face directly and need a non-null handle. The
// strings belong to the face and die with it.
int GetFontFaceCountInFile(FontFaceHandle face) { return int(face->num_faces); }
const char* GetFontFaceStyleName(FontFaceHandle face) { return face->style_name != nullptr ? face->style_name : ""; }
// For variable fonts FreeType keeps the number of named instances in the upper half of
// style_flags; the mask leaves only the style bits.
uint32_t GetFontFaceStyleFlags(FontFaceHandle face) { return uint32_t(face->style_flags & 0xFFFF); }
uint32_t GetFontFaceFlags(FontFaceHandle face) { return uint32_t(face->face_flags); }

void CloseFontFace(FontFaceHandle face)
{
    if (face != nullptr)
        FT_Done_Face(face);
}

// The two numberings are swapped: FreeType's italic is 1 and bold 2, so an input of 1 gives
// kFontStyleItalic, which is 2.
int FontStyleFromFreeTypeFlags(uint32_t styleFlags)
{
    int style = 0;
    if (styleFlags & FT_STYLE_FLAG_BOLD)
        style |= kFontStyleBold;
    if (styleFlags & FT_STYLE_FLAG_ITALIC)
        style |= kFontStyleItalic;
    return style;
}

int GetFontFaceStyle(FontFaceHandle face) { return FontStyleFromFreeTypeFlags(uint32_t(face->style_flags)); }

// May be null when the font carries no family name; unlike the style name, it is not replaced by
// an empty string.
const char* GetFontFaceFamilyName(FontFaceHandle face) { return face->family_name; }

bool FontFaceHasCharacter(FontFaceHandle face, uint32_t code) { return face != nullptr && FT_Get_Char_Index(face, code) != 0; }

bool RenderFontGlyph(FontFaceHandle face, uint32_t code, int size, int style, int renderingMode, float ascent,
                     RenderedGlyph& out)
{
    out = RenderedGlyph();
    if (face == nullptr || g_Library == nullptr || size <= 0)
        return false;
    const int faceStyle = GetFontFaceStyle(face);
    FT_Matrix matrix;
    // The entries are 16.16 fixed point: 65536 is 1.0, 81920 is 1.25 and 16384 is 0.25. A face
    // that is already bold or italic keeps its own shape for that style.
    matrix.xx = ((style & kFontStyleBold) && !(faceStyle & kFontStyleBold)) ? 81920 : 65536;
    matrix.xy = ((style & kFontStyleItalic) && !(faceStyle & kFontStyleItalic)) ? 16384 : 0;
    matrix.yx = 0;
    matrix.yy = 65536;
    // The transform stays on the face, so it is set even when it is the identity; otherwise a
    // plain glyph could inherit an earlier call's shear.
    FT_Set_Transform(face, &matrix, nullptr);
    // A refused size would render at the face's previous size.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72) != 0)
        return false;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0)
        return false;
    const FT_Int32 flags = LoadFlagsForMode(renderingMode);
    if (FT_Load_Glyph(face, index, flags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP)
    {
        // The flags are decoded back into the render mode: FT_LOAD_TARGET_MONO holds 2 in these
        // bits and gives one-bit rendering, while the other modes leave 0, plain antialiasing.
        if (FT_Render_Glyph(slot, FT_Render_Mode((flags >> 16) & 15)) != 0)
            return false;
    }
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (g_ConvertBitmap == nullptr)
        {
            g_ConvertBitmap = static_cast<FT_Bitmap*>(AllocateWithLabel(sizeof(FT_Bitmap), 16, kMemFont,
                                                                        kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
            if (g_ConvertBitmap == nullptr)
                return false;
            FT_Bitmap_Init(g_ConvertBitmap);
        }
        // The 4 aligns the converted rows to four bytes, so a 5-pixel row has a pitch of 8. The
        // target is reused between calls, which is why its pixels are copied into `out` below.
        if (FT_Bitmap_Convert(g_Library, bitmap, g_ConvertBitmap, 4) != 0)
            return false;
        bitmap = g_ConvertBitmap;
    }
    const int pitch = std::abs(bitmap->pitch);
    out.width = int(bitmap->width);
    out.rows = int(bitmap->rows);
    out.pitch = pitch;
    if (out.width > 0 && out.rows > 0 && bitmap->buffer != nullptr)
    {
        out.pixels.resize(size_t(pitch) * size_t(out.rows));
        // A bottom-up bitmap (negative pitch) is turned top row first.
        for (int row = 0; row < out.rows; ++row)
        {
            const int sourceRow = bitmap->pitch < 0 ? out.rows - 1 - row : row;
            std::memcpy(out.pixels.data() + size_t(row) * pitch, bitmap->buffer + size_t(sourceRow) * pitch, size_t(pitch));
        }
        // Converted bitmaps count their levels from 0 to num_grays - 1; a
        // count of 1 or 2 is two-level coverage.
        if (bitmap == g_ConvertBitmap && bitmap->num_grays != 256)
        {
            const int levels = bitmap->num_grays;
            for (uint8_t& value : out.pixels)
            {
                if (levels <= 2)
                    value = value != 0 ? 255 : 0;
                else
                    value = uint8_t(std::min(255, int(value) * 255 / (levels - 1)));
            }
        }
    }
    else
    {
        out.width = out.width > 0 && out.rows > 0 ? out.width : 0;
    }
    // The top is measured from the line's ascent: with bitmap_top 12 and ascent 14.75 it is -2.75.
    // The height is negative because rows run downwards.
    out.vert = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - ascent, float(bitmap->width), -float(bitmap->rows));
    // The advance is in 64ths of a pixel and rounds to the nearest whole one: 608 is 9.5 and gives
    // 10. It includes the bold stretch, since FreeType transforms the advance too.
    out.advance = int(std::floor(double(slot->advance.x) / 64.0 + 0.5));
    return true;
}

float GetFontFaceAscent(FontFaceHandle face, int size)
{
    // At 72 dpi a point is a pixel, and the size is in 64ths: 16 becomes 1024. This changes the
    // face's current size, which RenderFontGlyph sets again for itself.
    if (face == nullptr || size <= 0 || FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72) != 0)
        return 0.0f;
    return float(face->size->metrics.ascender) / 64.0f;
}

float GetFontFaceLineHeight(FontFaceHandle face, int size)
{
    if (face == nullptr || size <= 0 || FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72) != 0)
        return 0.0f;
    return float(face->size->metrics.height) / 64.0f;
}
