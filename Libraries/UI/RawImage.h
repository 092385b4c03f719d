#pragma once
#include "Libraries/UI/Masking.h"

struct ScriptImage;

// TevloEngine.UI.RawImage: one quad of any texture, showing the part of it
// that uvRect names.
namespace TevloEngine::UI
{
struct RawImage : MaskableGraphic
{
    Texture* m_Texture;
    Rect m_UVRect;

    void Construct();
    Texture* get_texture() { return m_Texture; }
    void set_texture(Texture* value);
    Rect get_uvRect() { return m_UVRect; }
    // A rect with a value that is not a number is refused.
    void set_uvRect(Rect value);
    Texture* get_mainTexture();
    void SetNativeSize();
    // Around the pivot over the rect; along an axis whose native size is
    // odd it spans n / (n + 1) of it, and an axis of native size 0 spans
    // the whole rect.
    void OnFillVBO(UIVertexList* vbo);
};

void RegisterRawImageClass(ScriptImage* image);
} // namespace TevloEngine::UI
