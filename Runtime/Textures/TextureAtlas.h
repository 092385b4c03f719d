#pragma once
#include <cstdint>
#include "Runtime/Core/Rect.h"

class Texture2D;

// Packs textures into one atlas texture and answers each input's rectangle
// in texture coordinates. The atlas size and format are chosen here; inputs
// that do not fit shrink. Null inputs get (0, 0, 0, 0); an input given twice
// is packed once. False when nothing fits after 100 shrinking steps: the
// atlas and the rectangles are then left as they were.
bool PackTexturesIntoAtlas(Texture2D& atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* outRects, int padding,
                           bool upload, bool markNoLongerReadable);

// The packing on a list without duplicates or nulls; `initFlags` go to the
// atlas's InitTexture.
bool BuildTextureAtlas(Texture2D& atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* outRects, int padding,
                       int initFlags);
