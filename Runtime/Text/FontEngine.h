#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Rect.h"

// The process's FreeType library. Faces and glyphs are opened through it;
// every allocation FreeType makes goes through the memory manager under the
// Font label.
struct FT_LibraryRec_;
struct FT_FaceRec_;
typedef FT_FaceRec_* FontFaceHandle;

enum FontStyleBits
{
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
};

// Starts the library; logs "Could not initialize FreeType" and answers false
// when it cannot. A second call does nothing.
bool InitializeFontEngine();
void CleanupFontEngine();
FT_LibraryRec_* GetFontEngineLibrary();

// Opens a face over bytes the caller keeps alive while the face is open;
// null when the bytes are not a font FreeType can read.
FontFaceHandle OpenFontFaceFromMemory(const uint8_t* data, size_t size, int faceIndex);
// Opens a face of a font file; null when the file cannot be read as a font.
FontFaceHandle OpenFontFaceFromFile(const char* path, int faceIndex);
void CloseFontFace(FontFaceHandle face);
// What FreeType reports of a face: its number of faces in the file, its
// names (the style name empty when the face has none) and FreeType's style
// flags (1 italic, 2 bold) and face flags (bit 0 scalable).
int GetFontFaceCountInFile(FontFaceHandle face);
const char* GetFontFaceStyleName(FontFaceHandle face);
uint32_t GetFontFaceStyleFlags(FontFaceHandle face);
uint32_t GetFontFaceFlags(FontFaceHandle face);
// Style bits of the face itself (bold 1, italic 2).
int GetFontFaceStyle(FontFaceHandle face);
// The same bits from FreeType's style flags.
int FontStyleFromFreeTypeFlags(uint32_t styleFlags);
const char* GetFontFaceFamilyName(FontFaceHandle face);
bool FontFaceHasCharacter(FontFaceHandle face, uint32_t code);

// One glyph rendered as 8-bit coverage: rows of `pitch` bytes, top row first.
struct RenderedGlyph
{
    std::vector<uint8_t> pixels;
    int width = 0;
    int rows = 0;
    int pitch = 0;
    // Quad relative to the pen: left, top below the line's ascent, width, -rows.
    Rectf vert;
    int advance = 0;
};

// Renders `code` at `size` pixels with the face; `style` asks for synthetic
// bold (a 1.25 horizontal stretch) and italic (a 0.25 shear) where the face
// lacks them. `renderingMode`: 0 and 3 unhinted, 1 hinted, 2 hinted one-bit.
// False when the face has no such glyph or FreeType refuses the size.
bool RenderFontGlyph(FontFaceHandle face, uint32_t code, int size, int style, int renderingMode, float ascent,
                     RenderedGlyph& out);

// Distance from the top of a line to the baseline at `size` pixels.
float GetFontFaceAscent(FontFaceHandle face, int size);
// The distance between two baselines at `size` pixels.
float GetFontFaceLineHeight(FontFaceHandle face, int size);
