#pragma once
#include <vector>
#include "Runtime/GfxDevice/RenderSurface.h"

class Material;
class Object;
class RenderTexture;
class Texture;

// A script component's OnRenderImage as a camera runs it: (component,
// source, destination).
using ImageFilterCallback = void (*)(Object* component, Object* source, Object* destination);

// Surfaces of their own (a display's, not a texture's) that a chain's
// screen stands for: a camera drawing into them gets its filtered image
// there, not on the back buffer.
struct ImageFilterSurfaces
{
    int count = 0;
    RenderSurfaceHandle colors[4] = {nullptr, nullptr, nullptr, nullptr};
    RenderSurfaceHandle depth = nullptr;
};

struct ImageFilter
{
    Object* component = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;
};

// A camera's full-screen post-processing chain: the filters that run after
// the opaque geometry and those that run when the camera is done, and the
// two temporary textures the chain ping-pongs through.
class ImageFilters
{
public:
    ImageFilters() = default;
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Filters run in the order of their components on the game object; one
    // added again for the same component goes after the earlier ones.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    bool HasImageFilter() const { return !m_AfterOpaque.empty() || !m_Final.empty(); }
    bool HasAfterOpaqueFilters() const { return !m_AfterOpaque.empty(); }
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaque; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_Final; }

    // The chain's textures have the size given (below 1: the screen's): a
    // camera on surfaces of its own gives theirs.
    void Prepare(bool needsTarget, bool hdr, int antiAliasing, int width = -1, int height = -1);
    // `screen`, when given, is where a null destination draws while the
    // chain runs: the last filter's output (and any blit to null from the
    // filters) lands in those surfaces, drawn over their whole size.
    void DoRender(RenderTexture* destination, bool needsTarget, bool afterOpaque, bool rendersToBackBuffer, bool hdr,
                  const ImageFilterSurfaces* screen = nullptr);
    RenderTexture* GetFirstTarget() const { return m_First; }
    RenderTexture* GetLastTarget() const { return m_LastTarget; }
    // Drops the temporary textures without running (a camera that did not
    // render after its filters were prepared).
    void ReleaseTextures();

    // A full-screen quad with `material` from `source` into `destination`
    // (null: the screen, or the surfaces the running chain's screen stands
    // for). Pass -1 draws every pass; an invalid pass logs
    // "Invalid pass number for Graphics.Blit" and draws nothing.
    static void Blit(Texture* source, RenderTexture* destination, Material* material, int pass, bool setTarget);
    static void BlitCopy(Texture* source, RenderTexture* destination);
    // The built-in copy material ("Hidden/BlitCopy"), null while missing.
    static Material* GetBlitCopyMaterial();

    // The colour and depth surfaces a filter's drawing into `texture` uses
    // (null: the back buffer's): while a filter runs, the chain's final
    // destination of the source's size takes the source's depth, so what a
    // filter draws there is depth-tested against the camera's scene.
    static void GetFilterTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth);

private:
    // Drops `working` and answers a new LDR working texture: the image of
    // a filter that transforms HDR to LDR.
    RenderTexture* ReplaceWithLDR(RenderTexture* working) const;

    std::vector<ImageFilter> m_AfterOpaque;
    std::vector<ImageFilter> m_Final;
    RenderTexture* m_First = nullptr;
    RenderTexture* m_Second = nullptr;
    RenderTexture* m_LastTarget = nullptr;
    bool m_FirstHDR = false;
    bool m_SecondHDR = false;
    int m_Width = -1;
    int m_Height = -1;
};
